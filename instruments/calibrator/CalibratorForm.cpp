// The calibrator window: construction, views, inputs, settings and brand.
#include "CalibratorForm.h"

#include "Dialogs.h"
#include "FrameControls.h"
#include "Inihelper.h"
#include "InstrumentFormParts.h"
#include "Sensor.h"
#include "SysUtils.h"
#include "Translate.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"

#include <cmath>
#include <limits>

namespace {

using calibrator::T;

// Client width in pixels. The window, both status bars, the brand panel and the line above it
// share this width, so they change together, while the controls in between have fixed positions
// laid out for it.
constexpr int kWidth = 186;
// The year the calibrator first shipped, for the brand's notice.
constexpr int kFirstYear = 2004;
// The position is the meaning: ComboBox_GainChange passes entries 0 to 2 to the input as they are
// and turns entry 3 into 4. A new or moved entry needs that mapping and the one in
// SetConfiguration changed with it.
constexpr const char* kGainSteps[] = {" :       1", " :     10", " :   100", " : Auto"};

// Panels are told apart by the order they are added in, since StatusBar_DrawPanel chooses colours
// by panel index. With psOwnerDraw the bar paints no text itself; the text set here shows up only
// through that handler.
void AddPanel(TStatusBar* bar, int width, const char* text) {
    TStatusPanel* panel = bar->Panels()->Add();
    panel->SetWidth(width);
    panel->SetText(text);
    panel->Style = psOwnerDraw;
}

TStatusBar* PlaceStatusBar(TForm_Calibrator* form, const char* name, int top) {
    auto* bar = PlaceControl<TStatusBar>(form, form, name, 0, top, kWidth, 20);
    bar->SizeGrip = false;
    // Status bars dock to the bottom edge by default, so the docking has to go before the bounds
    // are set, or the bar would not stay at the given top.
    bar->SetAlign(alNone);
    bar->SetBounds(0, top, kWidth, 20);
    // The captured form outlives the bar, which is its child, so the pointer stays valid for as
    // long as the bar can paint.
    bar->OnDrawPanel = [form](TStatusBar* b, TStatusPanel* p, const TRect& r) {
        form->StatusBar_DrawPanel(b, p, r);
    };
    return bar;
}

} // namespace

// ---------------------------------------------------------------- channel

CalibratorChannelT::CalibratorChannelT(TForm_Calibrator* form)
    : InstrumentChannelT(form), form(form) {}

CalibratorChannelT::~CalibratorChannelT() = default;

// The state is only stored here. The repaint it asks for reaches StatusBar_DrawPanel, which reads
// flash to colour the input panel; the null tests cover a call while the bar does not exist.
void CalibratorChannelT::FlashCallback(bool on) {
    flash = on;
    if (form && form->StatusBar_SignalSource)
        form->StatusBar_SignalSource->Invalidate();
}

// ---------------------------------------------------------------- window

TForm_Calibrator::TForm_Calibrator(TComponent* AOwner) : TForm_VAZInstrument(AOwner) {
    // The controls come first: Localize translates the components it finds, and the rest of the
    // constructor fills controls that must already exist.
    CreateControls();
    Localize();
    TypeNumber = CalibratorType;

    channel = new CalibratorChannelT(this);
    AddChannel(channel);
    // The endpoint pointers start as null and are used right after this call, so each endpoint has
    // to be added before it is set up. The data types given here are the ones TakeRMS and
    // TakeSpectrum later ask GetOutBuffer for.
    channel->AddEndpoint(channel->rmsEndpoint);
    channel->rmsEndpoint->SetInstrument(this, VAZ_DT_FRAME_DOUBLE);
    channel->AddEndpoint(channel->spectrumEndpoint);
    channel->spectrumEndpoint->SetInstrument(this, VAZ_DT_FLOAT);
    channel->spectrumEndpoint->SetType(999);

    updateCounter = 0;
    sensorSensitivity = 1.0;
    unitMultiplier = 1.0;
    // TakeRMS divides by this value, so it starts at 1 and not at 0. The edit gets the same number
    // below, so that VrNumEdit_CalRMSExit finds no difference between the two at first.
    referenceRMS = 1.0;
    VrNumEdit_CalRMS->SetValue(1.0);
    for (const char* step : kGainSteps)
        ComboBox_Gain->Items()->Add(T("Verstärkung") + step);
    ComboBox_Gain->SetItemIndex(0);
    ComboBox_SignalSource->SetItemIndex(0);
    // The null sender asks for the display to be refreshed without setting a gain. While no input
    // is selected the call returns early and the panel keeps its plain "V:".
    ComboBox_GainChange(nullptr);
    CompressView();
    hasValue = false;
    Application->ShowHint = true;
}

// The channel is taken out of the base's list before it is deleted, so the base keeps no pointer
// to a dead object. The member is then nulled because SignalInput, ProcessEndpointData and
// StatusBar_DrawPanel test it before use.
TForm_Calibrator::~TForm_Calibrator() {
    Destroying = true;
    if (channel) {
        RemoveChannel(channel);
        delete channel;
        channel = nullptr;
    }
}

// Builds every control in its switched-off look: grey texts, save disabled, "Start" on the power
// button. SwitchOn and SwitchOff later change only colours, captions and states, so a control
// added here that should follow the switching needs a line in both.
void TForm_Calibrator::CreateControls() {
    BorderStyle = bsSingle;
    SetCaption("Calibrator");
    SetBounds(100, 100, kWidth, 370);
    SetClientWidth(kWidth);
    SetClientHeight(370);

    // Value display: the number, and "mV" over the calibration unit.
    Label_Messwert = PlaceControl<TLabel>(this, this, "Label_Messwert", 4, 6, 118, 36, "0");
    // An auto-sized label shrinks to its text, which would leave right alignment without effect.
    // Turning it off and setting the bounds again keeps the box at 118 pixels whatever number is
    // shown.
    Label_Messwert->SetAutoSize(false);
    Label_Messwert->SetBounds(4, 6, 118, 36);
    Label_Messwert->Alignment = taRightJustify;
    Label_Messwert->Font().Size = 20;
    Label_Messwert->Font().Style = TFontStyles{fsBold};
    Label_Messwert->Font().Color = clGrayText;
    Label_Unit1 = PlaceControl<TLabel>(this, this, "Label_Unit1", 128, 6, 54, 16, "mV");
    Label_Unit1->SetAutoSize(false);
    Label_Unit1->SetBounds(128, 6, 54, 16);
    Label_Unit1->Alignment = taCenter;
    Shape_FractionLine = PlaceControl<TShape>(this, this, "Shape_FractionLine", 128, 23, 54, 1);
    Label_Unit2 = PlaceControl<TLabel>(this, this, "Label_Unit2", 128, 25, 54, 16, "mm/s");
    Label_Unit2->SetAutoSize(false);
    Label_Unit2->SetBounds(128, 25, 54, 16);
    Label_Unit2->Alignment = taCenter;
    for (TLabel* label : {Label_Unit1, Label_Unit2})
        label->Font().Color = clGrayText;
    Shape_FractionLine->Pen.Color = clGrayText;

    StatusBar_SignalSource = PlaceStatusBar(this, "StatusBar_SignalSource", 46);
    // The sensor's name in the first panel; the input's name, the longer
    // one, has the rest of the narrow window.
    AddPanel(StatusBar_SignalSource, 86, "");
    AddPanel(StatusBar_SignalSource, 50, "");
    // The bar has one hint for its whole width, so the handler sets it anew on each mouse move
    // according to the panel under the pointer.
    StatusBar_SignalSource->OnMouseMove = [this](TObject* s, TShiftState shift, int x, int y) {
        StatusBar_SignalSourceMouseMove(s, shift, x, y);
    };
    StatusBar_SignalSource->ShowHint = true;
    StatusBar_Settings = PlaceStatusBar(this, "StatusBar_Settings", 68);
    // Index 0 shows the gain, index 1 lights up on underload and index 2 on overload.
    // ComboBox_GainChange and StatusBar_DrawPanel rely on this order.
    AddPanel(StatusBar_Settings, 50, "V:");
    // Wide enough for "<1%" in the system's type.
    AddPanel(StatusBar_Settings, 31, "<1%");
    AddPanel(StatusBar_Settings, 30, ">95%");
    for (TStatusBar* bar : {StatusBar_SignalSource, StatusBar_Settings})
        bar->Font().Color = clGrayText;

    Label_SignalQuality = PlaceControl<TLabel>(this, this, "Label_SignalQuality", 8, 94, 120, 14,
                                               "Anregungsqualität:");
    Label_SignalQualityPercent =
        PlaceControl<TLabel>(this, this, "Label_SignalQualityPercent", 130, 94, 48, 14, "0%");
    Label_SignalQualityPercent->SetAutoSize(false);
    Label_SignalQualityPercent->SetBounds(130, 94, 48, 14);
    Label_SignalQualityPercent->Alignment = taRightJustify;
    for (TLabel* label : {Label_SignalQuality, Label_SignalQualityPercent})
        label->Font().Color = clGrayText;
    VrLevelBar_SignalQuality =
        PlaceControl<TVrLevelBar>(this, this, "VrLevelBar_SignalQuality", 8, 110, 170, 10);
    // Red up to 60 %, yellow to 90 %, green above.
    VrLevelBar_SignalQuality->Percent1 = 60;
    // A share of the bar and not a limit: 60 + 30 = 90, and the remaining 10 percent take
    // Palette3.
    VrLevelBar_SignalQuality->Percent2 = 30;
    VrLevelBar_SignalQuality->Palette1 = TVrPalette{clMaroon, clRed};
    VrLevelBar_SignalQuality->Palette2 = TVrPalette{clOlive, clYellow};
    VrLevelBar_SignalQuality->Palette3 = TVrPalette{clGreen, clLime};

    Label_Note = PlaceControl<TLabel>(
        this, this, "Label_Note", 8, 126, 170, 56,
        "Hinweis: Der Sensor muss mit einem mechanischen, sinusförmigen Signal (30 .. 800 Hz) "
        "angeregt werden.");
    Label_Note->SetAutoSize(false);
    Label_Note->WordWrap = true;
    Label_Note->SetBounds(8, 126, 170, 56);

    Button_Save = PlaceControl<TButton>(this, this, "Button_Save", 8, 186, 82, 24, "Speichern");
    // Stays off until CanOfferSave holds; SwitchOn, ReconfigureInput and ReferenceGiven are the
    // places that turn it on.
    Button_Save->SetEnabled(false);
    Button_Save->OnClick = [this](TObject* s) { Button_SaveClick(s); };
    VrPowerButton1 =
        PlaceControl<TVrPowerButton>(this, this, "VrPowerButton1", 98, 186, 80, 24, "Start");
    VrPowerButton1->OnClick = [this](TObject* s) { VrPowerButton1Click(s); };
    Button_Settings =
        PlaceControl<TButton>(this, this, "Button_Settings", 8, 214, 170, 22, "Erweitert >>");
    Button_Settings->OnClick = [this](TObject* s) { Button_SettingsClick(s); };

    GroupBox_Input =
        PlaceControl<TGroupBox>(this, this, "GroupBox_Input", 4, 242, 178, 124, " Signaleingang ");
    ComboBox_SignalSource =
        PlaceControl<TComboBox>(this, GroupBox_Input, "ComboBox_SignalSource", 8, 16, 162, 21);
    ComboBox_SignalSource->SetStyle(csDropDownList);
    // Entry 0 is the user's own value and must stay first. ReconfigureInput keeps it when it
    // rebuilds the list, and entry k above it belongs to referenceValues[k - 1].
    ComboBox_SignalSource->Items()->Add("Eigener Wert");
    ComboBox_SignalSource->OnChange = [this](TObject* s) { ComboBox_SignalSourceChange(s); };
    VrNumEdit_CalRMS =
        PlaceControl<VAzNumEdit>(this, GroupBox_Input, "VrNumEdit_CalRMS", 8, 42, 80, 21);
    VrNumEdit_CalRMS->SetDecimals(3);
    VrNumEdit_CalRMS->SetupValues(1000.0, 1.0, 0.001);
    VrNumEdit_CalRMS->OnExit = [this](TObject* s) { VrNumEdit_CalRMSExit(s); };
    Label_FeedUnit =
        PlaceControl<TLabel>(this, GroupBox_Input, "Label_FeedUnit", 94, 46, 76, 14, "m/s²");
    ComboBox_Inputs =
        PlaceControl<TComboBox>(this, GroupBox_Input, "ComboBox_Inputs", 8, 68, 162, 21);
    ComboBox_Inputs->SetStyle(csDropDownList);
    ComboBox_Inputs->OnChange = [this](TObject* s) { ComboBox_InputsChange(s); };
    ComboBox_Gain = PlaceControl<TComboBox>(this, GroupBox_Input, "ComboBox_Gain", 8, 94, 162, 21);
    ComboBox_Gain->SetStyle(csDropDownList);
    ComboBox_Gain->OnChange = [this](TObject* s) { ComboBox_GainChange(s); };

    // Has to run before the lines below, which use Label_Copyright and VrWebLabel1; both are null
    // until the brand panel has been placed.
    Image_Logo = PlaceBrandPanelOf(*this, this, 350, kWidth, "Image_Logo");
    Image_Logo->Hide();
    // The narrow window's brand texts in a small type, so that the notice
    // fits its width.
    Label_Copyright->Font().Size = 6;
    VrWebLabel1->Font().Size = 6;
    Shape_CopyrightLine =
        PlaceControl<TShape>(this, this, "Shape_CopyrightLine", 0, 349, kWidth, 1);
    Shape_CopyrightLine->Pen.Color = clGray;
}

void TForm_Calibrator::Localize() {
    // The base switches to the instrument language when one is set.
    TForm_VAZInstrument::Localize();
    TranslateComponent(this, CalibratorDomain);
}

// Accepts only the calibrator's own type number, 500, and then activates the input. Another number
// returns -100 and changes nothing.
int TForm_Calibrator::ApplyTypeNumber(unsigned typeNumber) {
    if (typeNumber != static_cast<unsigned>(CalibratorType))
        return -100;
    return ActivateInputs();
}

int TForm_Calibrator::ActivateInputs() {
    ActivateInput(channel->GetInput24());
    return SetCaption();
}

// Disabling the group box locks the controls inside it: source, reference, input and gain. Start,
// save and the view button lie outside and stay usable, and SetConfiguration can still set the
// locked controls from code.
void TForm_Calibrator::SetSettingsReadOnly(bool readOnly) {
    GroupBox_Input->SetEnabled(!readOnly);
}

int TForm_Calibrator::SetInputList24(const std::vector<VAZInput*>& inputs) {
    // The base takes over the new list first; the box is then refilled from the channel's
    // selection. In the other order it would still show the old inputs.
    const int result = TForm_VAZInstrument::SetInputList24(inputs);
    channel->GetInput24()->UpdateInputBox(ComboBox_Inputs);
    return result;
}

// The null test on the channel makes this usable during construction and destruction. Callers must
// expect null, both without a channel and without a selected input.
VAZInput* TForm_Calibrator::SignalInput() const {
    return channel ? channel->GetInput24()->GetCurrentInput() : nullptr;
}

Sensor* TForm_Calibrator::SignalSensor() const {
    VAZInput* input = SignalInput();
    return input ? input->GetSensor() : nullptr;
}

// ---------------------------------------------------------------- views

int TForm_Calibrator::ExpandView() {
    // The height is computed from the controls and not stored, because the footer can grow. With a
    // footer of 20 pixels it is 242 + 124 + 20 + 5 = 391.
    Button_Settings->SetCaption(T("<< Nur Anzeige"));
    GroupBox_Input->Show();
    SetClientHeight(GroupBox_Input->Top() + GroupBox_Input->Height() + Panel_Copyright->Height() +
                    5);
    Shape_CopyrightLine->Hide();
    Expanded = true;
    return 0;
}

// The counterpart of ExpandView: the footer moves up to where the input group starts. With a
// footer of 20 pixels the height is 242 + 20 + 1 - 5 = 258. Safe to repeat in the same view, which
// ApplyCompany does after a change of footer height.
int TForm_Calibrator::CompressView() {
    Button_Settings->SetCaption(T("Erweitert >>"));
    SetClientHeight(GroupBox_Input->Top() + Panel_Copyright->Height() +
                    Shape_CopyrightLine->Height() - 5);
    // Set after the height, since the line is placed from the brand panel's current top, which
    // depends on the window's height.
    Shape_CopyrightLine->SetTop(Panel_Copyright->Top() - Shape_CopyrightLine->Height());
    Shape_CopyrightLine->Show();
    // The settings stay out of the display-only view, not half covered by
    // the brand panel.
    GroupBox_Input->Hide();
    Expanded = false;
    return 0;
}

void TForm_Calibrator::Button_SettingsClick(TObject*) {
    if (Expanded)
        CompressView();
    else
        ExpandView();
}

// ---------------------------------------------------------------- handlers

void TForm_Calibrator::VrPowerButton1Click(TObject*) {
    if (SwitchedOn)
        SwitchOff();
    else
        SwitchOn();
}

// Puts the chosen excitation's value into the edit and locks it, or unlocks it for the own value.
// A null Sender means the choice comes from a stored configuration.
void TForm_Calibrator::ComboBox_SignalSourceChange(TObject* Sender) {
    const int item = ComboBox_SignalSource->ItemIndex();
    bool named = false;
    // Also catches -1, no selection, which is treated like the own value.
    if (item <= 0) {
        VrNumEdit_CalRMS->SetEnabled(true);
    } else if (static_cast<std::size_t>(item) <= referenceValues.size()) {
        VrNumEdit_CalRMS->SetEnabled(false);
        // Entry 0 has no stored value, hence the offset: item 2 reads referenceValues[1]. The test
        // above keeps an index past the list from being read.
        VrNumEdit_CalRMS->SetValue(referenceValues[static_cast<std::size_t>(item) - 1]);
        named = true;
    }
    // Carries the edit's value into referenceRMS, which is what TakeRMS uses. Passing Sender on
    // keeps a loaded own value from counting as one the user has confirmed.
    VrNumEdit_CalRMSExit(Sender);
    // A named excitation is a known reference, whoever chose it.
    if (named)
        ReferenceGiven();
}

void TForm_Calibrator::VrNumEdit_CalRMSExit(TObject* Sender) {
    // Kept before the overwrite; the comparison below needs the old value.
    const double previous = referenceRMS;
    referenceRMS = VrNumEdit_CalRMS->Value();
    // A reference chosen from the list changes the value without the user
    // entering the field; it counts as a change as well.
    const bool changed = VrNumEdit_CalRMS->Changed() || referenceRMS != previous;
    // A stopped display would go on showing a sensitivity worked out with the old reference, for
    // example 10 after the user has typed 9.81, so it is cleared and saving is turned off. While
    // running, the next reading uses the new reference and nothing needs clearing.
    if (changed && hasValue && !SwitchedOn)
        ResetDisplay();
    // Leaving the field, the user vouches for the number it shows.
    if (Sender)
        ReferenceGiven();
}

// The connected flag is the one ReconfigureInput keeps up to date. The sensor is tested for null
// before IsTEDS is called, so the order of the terms matters. Callers use the answer only to turn
// the button on; turning it off is done elsewhere, as in ResetDisplay.
bool TForm_Calibrator::CanOfferSave() const {
    const Sensor* sensor = SignalSensor();
    return SwitchedOn && channel->GetInput24()->IsSensorConnected() && sensor &&
           !sensor->IsTEDS() && unreadReference.IsEmpty();
}

void TForm_Calibrator::ReferenceGiven() {
    if (unreadReference.IsEmpty())
        return;
    // Cleared before CanOfferSave is asked, because that refuses as long as the text is set.
    unreadReference = UnicodeString();
    if (CanOfferSave())
        Button_Save->SetEnabled(true);
}

UnicodeString TForm_Calibrator::UnreadReferenceText() const {
    return T("Der gespeicherte Referenzwert \"AccRMS\" ist keine Zahl:") + " " + unreadReference +
           "\n" +
           T("Bitte geben Sie den Referenzwert ein; bis dahin wird die Empfindlichkeit nicht "
             "gespeichert.");
}

void TForm_Calibrator::ComboBox_InputsChange(TObject* Sender) {
    // A result of 1 together with a real sender rebuilds the running chain. SetConfiguration
    // passes null, so loading does not restart here but switches on at its own end if the
    // configuration says so.
    const int result = channel->GetInput24()->ChangeInput(ComboBox_Inputs->ItemIndex());
    NotifyInputDescriptionChange(SignalInput());
    // A running chain stays under the input it was built on; it moves along.
    if (result == 1 && Sender && SwitchedOn)
        SwitchOn();
}

// With a sender the selected entry is written to the input; with null only the panel text is
// refreshed. The text is taken from the gain the input reports: entry 2 sets gain 2, and 10 to the
// power of 2 gives "V:100".
void TForm_Calibrator::ComboBox_GainChange(TObject* Sender) {
    VAZInput* input = SignalInput();
    if (!input)
        return;
    if (Sender) {
        const int item = ComboBox_Gain->ItemIndex();
        // An index outside 0 to 3, such as -1 for no selection, leaves the input's gain as it is.
        if (item >= 0 && item <= 3)
            input->SetGain(static_cast<unsigned char>(item == 3 ? 4 : item));
    }
    StatusBar_Settings->Panels()->Items(0)->SetText(T("V:") +
                                                    FloatToStr(std::pow(10.0, input->GetGain())));
}

void TForm_Calibrator::StatusBar_SignalSourceMouseMove(TObject*, TShiftState, int X, int) {
    UnicodeString hint;
    // Only the first panel, 86 pixels wide, has a hint: X = 85 is still inside, X = 86 is not.
    // Elsewhere the empty text removes the hint set before.
    if (X < StatusBar_SignalSource->Panels()->Items(0)->Width()) {
        Sensor* sensor = SignalSensor();
        if (sensor && sensor->GetQuantityID() != 1)
            hint = T("Kein Beschleunigungssensor");
    }
    StatusBar_SignalSource->Hint = hint;
}

// ---------------------------------------------------------------- settings

int TForm_Calibrator::GetConfiguration(TStringList* list) {
    if (!list)
        return -100;
    TForm_VAZInstrument::GetConfiguration(list);
    VAZInput* input = SignalInput();
    list->Add("SignalSource=" + IntToStr(ComboBox_SignalSource->ItemIndex()));
    // A reference still unread goes back as it was, not as the number the
    // edit happens to show.
    list->Add("AccRMS=" + (unreadReference.IsEmpty() ? VrNumEdit_CalRMS->Text() : unreadReference));
    // The channel ID is stored and not the position in the box, so the input is found again when
    // the list has a different order. Without an input the entry is written empty.
    list->Add("Input 0=" + (input ? input->GetChannelID() : UnicodeString()));
    list->Add("Gain=" + IntToStr(ComboBox_Gain->ItemIndex()));
    return 0;
}

// The order counts. The input comes before the gain, which is applied to the selected input, and
// the reference before the signal source, whose named value may replace it. Showing and switching
// on come last, when the settings are in place. With kind 2 only the base part is applied.
void TForm_Calibrator::SetConfiguration(ConfigIOT* config, unsigned kind) {
    TForm_VAZInstrument::SetConfiguration(config, kind);
    if (!config || kind == 2)
        return;
    InstrumentInput24T* selection = channel->GetInput24();
    const int index = selection->IndexOfInputID(config->Read("Input 0", ""));
    // An ID that is not in the list keeps the current input.
    if (index >= 0) {
        selection->UpdateInputBox(ComboBox_Inputs);
        ComboBox_Inputs->SetItemIndex(index);
        ComboBox_InputsChange(nullptr);
    }
    if (config->Contains("Gain")) {
        // A text that is no number keeps the selection as well.
        int gain = config->Read("Gain", ComboBox_Gain->ItemIndex());
        // SetGain's value for Auto is accepted too and becomes the position of that entry in the
        // box.
        if (gain == 4)
            gain = 3;
        SelectStoredIndex(ComboBox_Gain, gain);
        // The box is passed as sender on purpose: with null the gain would be shown but not set on
        // the input.
        ComboBox_GainChange(ComboBox_Gain);
    }
    // The reference in either decimal separator: a workspace keeps the
    // edit's text in the number format it was saved with. A text that is no
    // number keeps the edit's value, but is no reference to save with.
    if (config->Contains("AccRMS")) {
        // Not-a-number serves as the mark for unreadable text, since no real reference can equal
        // it; an infinite value is turned down by the same test.
        const double rms = config->Read("AccRMS", std::numeric_limits<double>::quiet_NaN());
        if (std::isfinite(rms)) {
            unreadReference = UnicodeString();
            VrNumEdit_CalRMS->SetValue(rms);
            VrNumEdit_CalRMSExit(nullptr);
        } else {
            unreadReference = config->Read("AccRMS", UnicodeString());
        }
    }
    if (config->Contains("SignalSource")) {
        SelectStoredIndex(ComboBox_SignalSource,
                          config->Read("SignalSource", ComboBox_SignalSource->ItemIndex()));
        ComboBox_SignalSourceChange(nullptr);
    }
    // Still unknown after the signal source (a named excitation gives one):
    // the user is told, and saving waits for a reference.
    if (!unreadReference.IsEmpty()) {
        // SwitchOn at the end of this method cannot turn the button back on, because CanOfferSave
        // tests the same pending text.
        Button_Save->SetEnabled(false);
        MessageDlg(UnreadReferenceText(), mtWarning, TMsgDlgButtons{mbOK}, 0);
    }
    InitializeCompany();
    Show();
    if (config->Read("SwitchedOn", false))
        SwitchOn();
}

// ---------------------------------------------------------------- brand

int TForm_Calibrator::ApplyCompany(int brand) {
    const auto b = static_cast<unsigned>(brand);
    Label_Copyright->SetCaption(GetCompanyCopyright(b, kFirstYear));
    Label_Copyright->Alignment = taRightJustify;
    // The notice takes its place at the right first; the web address, aligned to the client area
    // further down, then gets the width that is left.
    Label_Copyright->SetAlign(alRight);
    VrWebLabel1->SetCaption(GetCompanyWebAddress(b));
    VrWebLabel1->URL = GetCompanyURL(b);
    VrWebLabel1->SetAlign(alClient);
    const TColor color = GetCompanyColor(b);
    Label_Copyright->Font().Color = color;
    VrWebLabel1->Font().Color = color;
    // The narrow window may need a second footer row; the views follow.
    const int height = Panel_Copyright->Height();
    // Both views work out the window height from the brand panel, so when the footer height
    // changes the current view is applied again. With an unchanged height the window is left
    // alone.
    if (LayOutBrandFooterOf(*this, nullptr) != height) {
        if (Expanded)
            ExpandView();
        else
            CompressView();
    }
    return 0;
}

void TForm_Calibrator::FormClose(TObject* Sender, TCloseAction& Action) {
    // Stops before the base handles the closing, so the endpoints are detached and the switch-off
    // notification is sent while the window is still whole.
    if (SwitchedOn)
        SwitchOff();
    TForm_VAZInstrument::FormClose(Sender, Action);
}
