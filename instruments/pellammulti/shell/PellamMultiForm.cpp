// The common window: construction of its controls, binding of the axis
// channels and destruction.
#include "PellamMultiForm.h"

#include "Frame_Config_Create.h"

#include "Timehelper.h"

#include "PellamMultiChannel.h"

#include <cstdio>
#include <string>
#include <vector>
#include <iterator>

#include "Frame_Config_Assessment.h"
#include "Frame_Config_Instrument.h"
#include "Frame_Config_MeasurementStorage.h"
#include "Frame_Config_MemoChoice.h"
#include "Frame_Config_Report.h"
#include "Frame_Config_Sensors.h"
#include "Frame_Config_SiteName.h"

namespace {

// The storage file's path on one read-only line: a path too long for the
// box shows its first folder and as many of its last parts as fit, with
// "..." between, so that the file name stays readable; its text stays the
// whole path.
class PathLineT : public TEdit {
public:
    using TEdit::TEdit;

protected:
    // Shortens only what is drawn, and works on the base class's display text. The shortened line
    // grows from the file name backwards, one folder at a time, until the next folder would no
    // longer fit. For "C:\Data\Site\run.csv" the candidates are "C:/.../run.csv", then
    // "C:/.../Site/run.csv", and the last one that fits is shown.
    UnicodeString DisplayText() const override {
        const UnicodeString text = TEdit::DisplayText();
        TextMeasurer& m = TextMeasurer::Instance();
        // The text has to fit in the box width less six pixels. The same limit serves both the
        // whole path and the shortened candidates, all measured in the box's own font.
        const int room = Width() - 6;
        if (m.TextWidth(Font(), text) <= room)
            return text;
        // Starts with one empty part so that parts.back() is valid for the first character. Both
        // kinds of slash split the path, and a leading slash leaves the first part empty, which
        // makes the head simply "/...".
        std::vector<std::u16string> parts{std::u16string()};
        for (char16_t c : text.u16()) {
            if (c == u'/' || c == u'\\')
                parts.emplace_back();
            else
                parts.back() += c;
        }
        // A text without any slash has no folder to leave out, so it goes back whole even though
        // it is too wide.
        if (parts.size() < 2)
            return text;
        // Shortened lines are joined with forward slashes whichever kind the path itself uses, so
        // the result is for reading and cannot serve as a path to open.
        const std::u16string head = parts.front() + u"/...";
        std::u16string tail;
        // The fallback for a very narrow box: if even the first folder plus the file name is too
        // wide, the loop breaks on its first pass and ".../run.csv" stays, whether or not that
        // fits.
        UnicodeString shown = UnicodeString(u".../" + parts.back());
        // The index is unsigned, so the loop must end at 1. Part 0 is already in the head, and
        // counting on below 0 would wrap round to a huge index.
        for (std::size_t i = parts.size() - 1; i >= 1; --i) {
            tail = u"/" + parts[i] + tail;
            const UnicodeString candidate(head + tail);
            // Each further folder lengthens the candidate, so the first one that is too wide ends
            // the search, and the previous fit is kept in shown.
            if (m.TextWidth(Font(), candidate) > room)
                break;
            shown = candidate;
        }
        return shown;
    }
};

// Client size of the window in pixels. The page control gets what the footer leaves, 575 - 22 =
// 553 pixels of height, and the fixed coordinates in CreateControls are laid out for these sizes.
constexpr int kClientWidth = 593;
constexpr int kClientHeight = 575;
constexpr int kFooterHeight = 22;
// Indexed by axis number 0 to 2. The letter is the group box caption and also the suffix of every
// axis control's name, by which InitAxes looks the controls up, so both places must go on using
// this one table.
constexpr const char* kAxisLetters[3] = {"X", "Y", "Z"};
constexpr TColor kAxisCaptionColours[3] = {clNavy, clPurple, clGreen};

// The limits are passed here in rising order, minimum, value, maximum, whereas SetupValues takes
// the maximum first. Swapping the two ends in either place would turn the permitted range round.
// The height is fixed at 21 pixels.
VrNumEdit* PlaceNumEdit(TComponent* owner, TWinControl* parent, const char* name, int left, int top,
                        int width, int decimals, double minValue, double value, double maxValue) {
    VrNumEdit* edit = PlaceControl<VrNumEdit>(owner, parent, name, left, top, width, 21);
    edit->SetDecimals(decimals);
    edit->SetupValues(maxValue, value, minValue);
    return edit;
}

// Builds a bar from pairs of text and panel width. The order of the pairs is the order of the
// panels, so code that addresses a panel by index depends on the order in the caller's list.
TStatusBar* PlaceStatusBar(TComponent* owner, TWinControl* parent, const UnicodeString& name,
                           int left, int top, int width,
                           std::initializer_list<std::pair<const char*, int>> panels) {
    auto* bar = PlaceControl<TStatusBar>(owner, parent, name, left, top, width, 19);
    bar->SizeGrip = false;
    // A status bar aligns itself to the bottom of its parent by default, which overrides the
    // position given at creation. Alignment is therefore switched off first and the bounds are set
    // a second time.
    bar->SetAlign(alNone);
    bar->SetBounds(left, top, width, 19);
    for (const auto& [text, panelWidth] : panels) {
        TStatusPanel* panel = bar->Panels()->Add();
        panel->SetText(text);
        panel->SetWidth(panelWidth);
        // With owner drawing the bar does not paint the panel's text itself. It raises OnDrawPanel
        // for the panel, which CreateAxisControls connects to StatusBar_DrawPanel for the axis
        // bars.
        panel->Style = psOwnerDraw;
    }
    return bar;
}

// Attaching the page to the control appends it as the last tab, so the order of the calls is the
// order of the tabs from left to right.
TTabSheet* PlacePage(TComponent* owner, TPageControl* pages, const char* name,
                     const char* caption) {
    auto* page = new TTabSheet(owner);
    page->SetName(name);
    page->SetPageControl(pages);
    page->SetCaption(caption);
    return page;
}

// The stored-result detail: a panel that writes its caption into its top
// edge, as a group box does, so that the caption stands above the grids and
// not half hidden between them.
class TCaptionEdgePanel : public TPanel {
public:
    using TPanel::TPanel;
    // The order of painting matters: background first, then the frame, then the caption over the
    // frame's top line. The frame starts at half the text height, so with text 13 pixels high it
    // begins at y = 6 and runs behind the middle of the caption.
    void Paint(TCanvas& canvas) override {
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = Color();
        canvas.FillRect(ClientRect());
        canvas.Font = Font();
        const int half = canvas.TextHeight("0") / 2;
        // FrameRect draws its line with the brush and not with the pen, which is why the brush
        // colour is changed here.
        canvas.Brush.Color = clGray;
        canvas.FrameRect(TRect{0, half, Width(), Height()});
        // Without a caption the top line stays unbroken.
        if (Caption().IsEmpty())
            return;
        // The text is written on a background in the brush colour. Setting the panel's colour back
        // blanks the frame line behind the letters; left grey, the caption would stand on a grey
        // bar.
        canvas.Brush.Color = Color();
        if (!Enabled())
            canvas.Font.Color = clGrayText;
        canvas.TextOut(8, 0, Caption());
    }
};

// Moves the detail's controls below the caption line, shortening those that
// would then reach past the panel's bottom.
void ClearCaptionLine(TPanel* panel) {
    // The caption takes one text height from the top edge, and one pixel more keeps the controls
    // off it.
    const int below = TextMeasurer::Instance().TextHeight(panel->Font(), "0") + 1;
    // Starting the minimum at the wanted position means the shift is never negative. A panel
    // without controls, or one whose controls already lie low enough, gets a shift of 0, so a
    // repeated call does not push the controls down again.
    int top = below;
    for (int i = 0; i < panel->ControlCount(); ++i)
        top = std::min(top, panel->Controls(i)->Top());
    // All controls move by the same amount, which keeps their positions relative to one another.
    // With text 13 pixels high the line ends at 14; the highest control at 2 gives a shift of 12,
    // and a control at 20 goes to 32.
    const int dy = below - top;
    for (int i = 0; i < panel->ControlCount(); ++i) {
        TControl* c = panel->Controls(i);
        const int newTop = c->Top() + dy;
        // The height shrinks only where the control would pass two pixels above the panel's
        // bottom. In a client height of 170 a memo moved to 32 with a height of 146 gets 170 - 2 -
        // 32 = 136. The outer limit keeps a control pushed below the bottom from getting a
        // negative height.
        c->SetBounds(c->Left(), newTop, c->Width(),
                     std::max(0, std::min(c->Height(), panel->ClientHeight() - 2 - newTop)));
    }
}

} // namespace

// Both flags are static, so all windows of this class and its derived classes share them. A value
// set through one window also holds for the next one opened; neither the constructor nor InitAxes
// resets them.
bool TForm_PellamMulti::manualKFactorsShown = false;
bool TForm_PellamMulti::printerSetupOffered = false;

// Builds the window without channels. The order counts: CreateControls fills the control pointers
// that the later steps work with, and ClearCaptionLine needs the storage panel's children in
// place. InitAxes completes the set-up later, once the channels have been entered in the array.
TForm_PellamMulti::TForm_PellamMulti(TComponent* AOwner, int instrumentType)
    : TForm_VAZInstrument(AOwner) {
    CreateControls();
    CreateSettingsFrames(*this);
    BindTreeHandlers();
    SetupEvaluationPage();
    BindStorageHandlers();
    ClearCaptionLine(Panel_Memo_Storage);
    Localize();

    storageFolder = UnicodeString();
    currentStorageFile = UnicodeString();
    TypeNumber = instrumentType;
    // This value is provisional for a window made through _CreateInstrument, which sets both
    // version numbers again as soon as the constructor has returned.
    SetMinorVersion(MinorVersion);
    // Null marks an axis without a channel. InitAxes and the destructor both skip such entries, so
    // the array has to be cleared before anyone fills it.
    for (PellamMultiChannel*& channel : channels)
        channel = nullptr;
    keepExtraChains = false;
    MaxMeasuringTime = 1000000000.0;
}

// Runs after the destructors of the derived windows and before the base class frees the controls
// owned by the form. The tree view is therefore still usable here, but nothing of a derived window
// is.
TForm_PellamMulti::~TForm_PellamMulti() {
    // Set before anything is taken down, so that code reached during the steps below can tell that
    // the window is going away.
    Destroying = true;
    // The mode tree's nodes own their catalogue entries; a tree view that
    // goes with the form frees no node data.
    TreeView_Choice->Items()->Clear();
    historyList.reset();
    for (PellamMultiChannel*& channel : channels) {
        if (!channel)
            continue;
        // The window owns its channels. Each one is taken out of the base class's list before it
        // is deleted, the counterpart of AddChannel in InitAxes; the other order would leave a
        // freed pointer registered. Clearing the entry afterwards marks the axis as empty.
        RemoveChannel(channel);
        delete channel;
        channel = nullptr;
    }
    measurementStorage.clear();
}

// Creates every control with the form as owner, so the form frees them, while the second argument
// is the parent that shows them. Coordinates are relative to that parent. Axis controls come from
// CreateAxisControls, and lists such as the exposure times stay empty until InitAxes.
void TForm_PellamMulti::CreateControls() {
    SetUniqueName("Form_PellamMulti");
    SetCaption("PellamMulti Basis");
    BorderStyle = bsSingle;
    // SetBounds sets the outer size, including border and title bar. The client size is set after
    // it and after the border style, so that the inner area comes out at exactly 593 by 575
    // pixels.
    SetBounds(100, 100, kClientWidth, kClientHeight);
    SetClientWidth(kClientWidth);
    SetClientHeight(kClientHeight);

    PageControl1 = PlaceControl<TPageControl>(this, this, "PageControl1", 0, 0, kClientWidth,
                                              kClientHeight - kFooterHeight);
    TabSheet_Choice = PlacePage(this, PageControl1, "TabSheet_Choice", "Messverfahren");
    TabSheet_Measurement = PlacePage(this, PageControl1, "TabSheet_Measurement", "Messung");
    TabSheet_Storage = PlacePage(this, PageControl1, "TabSheet_Storage", "Messwertspeicher");
    TabSheet_Evaluation = PlacePage(this, PageControl1, "TabSheet_Evaluation", "Auswertung");
    TabSheet_Output = PlacePage(this, PageControl1, "TabSheet_Output", "Melder");

    // ---- measurement page: one panel per axis ----
    for (int axis = 0; axis < 3; ++axis)
        CreateAxisControls(axis);

    // Placed under the three axis panels: the third one starts at 4 + 2 * 120 = 244, is 116 high
    // and ends at 360, ten pixels above this panel.
    Panel_TotalValue =
        PlaceControl<TPanel>(this, TabSheet_Measurement, "Panel_TotalValue", 4, 370, 250, 60, "");
    Label_Result = PlaceControl<TLabel>(this, Panel_TotalValue, "Label_Result", 6, 2, 240, 16,
                                        " Schwingungsgesamtwert ");
    Label_Value = PlaceFixedLabel(this, Panel_TotalValue, "Label_Value", 6, 18, 160, 38, "0");
    Label_Value->Alignment = taRightJustify;
    Label_Value->Font().Name = "Arial";
    Label_Value->Font().Size = 24;
    Label_Value->Font().Style = TFontStyles{fsBold};
    Label_Value->Font().Color = clGrayText;
    Label_Unit =
        PlaceControl<TLabel>(this, Panel_TotalValue, "Label_Unit", 172, 30, 60, 16, "m/s²");
    Label_Unit->Font().Color = clGrayText;

    VrPowerButton1 = PlaceControl<VrPowerButton>(this, TabSheet_Measurement, "VrPowerButton1", 264,
                                                 374, 80, 28, "Start");
    // The button starts disabled, so a click cannot begin a measurement right after construction.
    VrPowerButton1->SetEnabled(false);
    VrPowerButton1->OnClick = [this](TObject* s) { VrPowerButton1Click(s); };
    Label_TimeRemaining = PlaceControl<TLabel>(this, TabSheet_Measurement, "Label_TimeRemaining",
                                               354, 370, 140, 14, "Verbleibende Messdauer");
    Panel_TimeRemaining = PlaceControl<TPanel>(this, TabSheet_Measurement, "Panel_TimeRemaining",
                                               494, 368, 84, 20, "00:00:00");
    Label_TimeGone = PlaceControl<TLabel>(this, TabSheet_Measurement, "Label_TimeGone", 354, 394,
                                          140, 14, "Abgelaufene Messdauer");
    Panel_TimeGone = PlaceControl<TPanel>(this, TabSheet_Measurement, "Panel_TimeGone", 494, 392,
                                          84, 20, "00:00:00");
    Label_Command =
        PlaceFixedLabel(this, TabSheet_Measurement, "Label_Command", 4, 436, 576, 44, "");
    Label_Command->WordWrap = true;
    Label_Command->Font().Color = clBlue;
    Label_Command->Font().Style = TFontStyles{fsBold};
    Label_Measurement = PlaceControl<TLabel>(this, TabSheet_Measurement, "Label_Measurement", 264,
                                             414, 200, 16, "");
    Button_EraseMeasurement =
        PlaceControl<TButton>(this, TabSheet_Measurement, "Button_EraseMeasurement", 470, 480, 110,
                              24, "Messung löschen");
    Button_EraseMeasurement->SetVisible(false);
    Label_SensorQuestion1 = PlaceControl<TLabel>(this, TabSheet_Measurement,
                                                 "Label_SensorQuestion1", 4, 484, 380, 16, "");
    Label_SensorQuestion2 =
        PlaceControl<TLabel>(this, TabSheet_Measurement, "Label_SensorQuestion2", 390, 484, 180, 16,
                             "Zurück zur Sensor-Einstellung.");

    // ---- mode page ----
    TreeView_Choice =
        PlaceControl<TTreeView>(this, TabSheet_Choice, "TreeView_Choice", 4, 4, 300, 400);
    // This stops the user from renaming nodes in place; selecting and expanding them still works.
    TreeView_Choice->ReadOnly = true;
    // An image list is a component without a window, so it has no parent or position and its name
    // is set by hand. The form owns it like the controls.
    ImageList_TreeIcon = new TImageList(this);
    ImageList_TreeIcon->SetName("ImageList_TreeIcon");
    TreeView_Choice->Images = ImageList_TreeIcon;
    Label_Choice = PlaceControl<TLabel>(this, TabSheet_Choice, "Label_Choice", 311, 4, 270, 16, "");
    Label_ChoiceCommand =
        PlaceControl<TLabel>(this, TabSheet_Choice, "Label_ChoiceCommand", 4, 500, 576, 16, "");
    Button_TreeExpand = PlaceControl<TButton>(this, TabSheet_Choice, "Button_TreeExpand", 4, 408,
                                              148, 22, "Alle Messverfahren anzeigen");
    Button_TreeCollaps = PlaceControl<TButton>(this, TabSheet_Choice, "Button_TreeCollaps", 156,
                                               408, 148, 22, "Nur Normen anzeigen");
    // Both captions whole, side by side within the tree's width.
    {
        // Makes a button as wide as its caption in the button's own font plus 10 pixels. The
        // second button must be placed after both are fitted: a first button 160 wide puts it at 4
        // + 160 + 4 = 168.
        auto fit = [](TButton* b) {
            b->SetWidth(TextMeasurer::Instance().TextWidth(b->Font(), b->Caption()) + 10);
        };
        fit(Button_TreeExpand);
        fit(Button_TreeCollaps);
        Button_TreeCollaps->SetLeft(Button_TreeExpand->Left() + Button_TreeExpand->Width() + 4);
    }
    Button_Clone =
        PlaceControl<TButton>(this, TabSheet_Choice, "Button_Clone", 4, 434, 70, 22, "Klonen");
    Button_kManual = PlaceControl<TButton>(this, TabSheet_Choice, "Button_kManual", 80, 434, 150,
                                           22, "k-Faktoren eingeben");
    Button_kManual->SetVisible(false);
    Button_kManual->OnClick = [this](TObject* s) { Button_ChangeKFactors(s); };

    // The run settings beside the tree: captions, fields from x 460, units
    // and buttons after them, all inside the page's 585 pixels.
    Label_AveragingTime = PlaceControl<TLabel>(this, TabSheet_Choice, "Label_AveragingTime", 311,
                                               300, 146, 16, "Geplante Messdauer");
    MaskEdit_Duration =
        PlaceControl<TMaskEdit>(this, TabSheet_Choice, "MaskEdit_Duration", 460, 296, 64, 21);
    // The mask asks for two digits each for minutes and seconds and lets the first hour digit be
    // left out. The "1" keeps the colons in the text that is read back. The mask checks digits and
    // not ranges, so "00:75:00" passes it.
    MaskEdit_Duration->SetEditMask("!90:00:00;1;");
    MaskEdit_Duration->SetText("00:01:00");
    Label1 = PlaceControl<TLabel>(this, TabSheet_Choice, "Label1", 528, 300, 54, 16, "hh:mm:ss");
    SpeedButton_InfDuration = PlaceControl<TSpeedButton>(
        this, TabSheet_Choice, "SpeedButton_InfDuration", 460, 320, 64, 20, "endlos");
    // A speed button stays down only if it belongs to a group. Alone in its group and with all
    // buttons allowed up, it works as an on/off switch; without the second setting it could not be
    // released by a click.
    SpeedButton_InfDuration->SetGroupIndex(7);
    SpeedButton_InfDuration->SetAllowAllUp(true);
    SpeedButton_InfDuration->SetVisible(false);
    Button_ISO =
        PlaceControl<TButton>(this, TabSheet_Choice, "Button_ISO", 528, 320, 44, 20, "ISO");
    Button_ISO->SetVisible(false);
    Button_ISO2 =
        PlaceControl<TButton>(this, TabSheet_Choice, "Button_ISO2", 538, 346, 44, 20, "ISO");
    Button_ISO2->SetVisible(false);
    // Two lines beside its field.
    Label_IntegrationTimeConstant =
        PlaceFixedLabel(this, TabSheet_Choice, "Label_IntegrationTimeConstant", 311, 342, 146, 28,
                        "Integrationszeit für gleitenden Effektivwert");
    Label_IntegrationTimeConstant->WordWrap = true;
    // Three decimals, from 0.01 to 10 with 1 as the starting value.
    VrNumEdit_IntegrationTimeConstant = PlaceNumEdit(
        this, TabSheet_Choice, "VrNumEdit_IntegrationTimeConstant", 460, 346, 64, 3, 0.01, 1, 10);
    Label_Seconds =
        PlaceControl<TLabel>(this, TabSheet_Choice, "Label_Seconds", 527, 350, 10, 16, "s");
    Label_HealthEstimateTime =
        PlaceControl<TLabel>(this, TabSheet_Choice, "Label_HealthEstimateTime", 311, 384, 146, 16,
                             "Tägliche Einwirkungsdauer");
    // The list of daily exposures, and below it the field for any other.
    ComboBox_HealthEstimateTime = PlaceControl<TComboBox>(
        this, TabSheet_Choice, "ComboBox_HealthEstimateTime", 460, 380, 84, 21);
    ComboBox_HealthEstimateTime->Hint = "Tägliche Einwirkungsdauer";
    ComboBox_HealthEstimateTime->OnChange = [this](TObject* s) { SetHealthEstimateTime(s); };
    MaskEdit_ExposureTime =
        PlaceControl<TMaskEdit>(this, TabSheet_Choice, "MaskEdit_ExposureTime", 460, 404, 64, 21);
    MaskEdit_ExposureTime->SetEditMask("!90:00:00;1;");
    MaskEdit_ExposureTime->OnChange = [this](TObject* s) { MaskEdit_ExposureTimeChange(s); };
    Label12 = PlaceControl<TLabel>(this, TabSheet_Choice, "Label12", 311, 400, 146, 16, "");
    Label_DelayStart = PlaceControl<TLabel>(this, TabSheet_Choice, "Label_DelayStart", 311, 420,
                                            146, 16, "Startverzögerung");
    VrNumEdit_DelayStart =
        PlaceNumEdit(this, TabSheet_Choice, "VrNumEdit_DelayStart", 460, 416, 64, 0, 2, 2, 300);
    Label_seconds2 =
        PlaceControl<TLabel>(this, TabSheet_Choice, "Label_seconds2", 527, 420, 10, 16, "s");
    CheckBox_SequentialMeasurements =
        PlaceControl<TCheckBox>(this, TabSheet_Choice, "CheckBox_SequentialMeasurements", 311, 444,
                                270, 17, "Automatische Folgemessungen aktivieren");
    CheckBox_SequentialMeasurements->SetVisible(false);
    // These two fields share their enter and exit handlers with the manual factor fields of the
    // axes, so a change in those handlers affects all five fields. The sender passed along tells
    // which field it was.
    for (VrNumEdit* edit : {VrNumEdit_IntegrationTimeConstant, VrNumEdit_DelayStart}) {
        edit->OnEnter = [this](TObject* s) { VrNumEdit_Enter(s); };
        edit->OnExit = [this](TObject* s) { VrNumEdit_kManualExit(s); };
    }

    // Fills the strip to the right of the axis panels, which end at x = 394. It starts hidden, and
    // all images inside it hide or show with it.
    Panel_Pictures =
        PlaceControl<TPanel>(this, TabSheet_Measurement, "Panel_Pictures", 400, 4, 180, 360, "");
    Panel_Pictures->SetVisible(false);
    Image_Posture = PlaceControl<TImage>(this, Panel_Pictures, "Image_Posture", 2, 2, 176, 300);
    Image_Place = PlaceControl<TImage>(this, Panel_Pictures, "Image_Place", 2, 2, 176, 300);
    SpeedButton_Detail = PlaceControl<TSpeedButton>(this, Panel_Pictures, "SpeedButton_Detail", 2,
                                                    330, 86, 24, "Sensorpositionierung");
    SpeedButton_Total = PlaceControl<TSpeedButton>(this, Panel_Pictures, "SpeedButton_Total", 92,
                                                   330, 86, 24, "Gesamtansicht");
    // Both buttons are in one group that does not allow all of them up, so one stays pressed and
    // pressing the other releases it. The overall view is the one pressed at the start.
    SpeedButton_Detail->SetGroupIndex(3);
    SpeedButton_Total->SetGroupIndex(3);
    SpeedButton_Total->SetDown(true);
    // Addresses of the image members, so that one loop can create the images and store each
    // pointer. The order has to match positionNames entry by entry, since the loop pairs them by
    // index.
    TImage** positions[] = {&Image_MainBearing1,
                            &Image_MainBearing2,
                            &Image_Base_Back1,
                            &Image_Base_Back2,
                            &Image_Tower,
                            &Image_2P_RotorBearing_Front,
                            &Image_2P_RotorBearing_Back,
                            &Image_RotorBearing1,
                            &Image_Gearbox,
                            &Image_GearboxGenerator_Front,
                            &Image_GearboxGenerator_Back,
                            &Image_Generator_Front,
                            &Image_Generator_Back};
    const char* positionNames[] = {"Image_MainBearing1",
                                   "Image_MainBearing2",
                                   "Image_Base_Back1",
                                   "Image_Base_Back2",
                                   "Image_Tower",
                                   "Image_2P_RotorBearing_Front",
                                   "Image_2P_RotorBearing_Back",
                                   "Image_RotorBearing1",
                                   "Image_Gearbox",
                                   "Image_GearboxGenerator_Front",
                                   "Image_GearboxGenerator_Back",
                                   "Image_Generator_Front",
                                   "Image_Generator_Back"};
    // The count comes from positions alone. A new image needs an entry in both arrays, otherwise
    // the loop would read past the end of the names. All images lie on the same spot and start
    // hidden, so showing one means hiding the one before.
    for (std::size_t i = 0; i < std::size(positions); ++i) {
        *positions[i] =
            PlaceControl<TImage>(this, Panel_Pictures, positionNames[i], 2, 2, 176, 300);
        (*positions[i])->SetVisible(false);
    }

    // ---- storage page ----
    StringGrid_Storage =
        PlaceControl<TStringGrid>(this, TabSheet_Storage, "StringGrid_Storage", 4, 4, 576, 260);
    // Seven columns, matching the titles and widths that InitAxes fills in. Row 0 is the fixed
    // heading. A grid needs at least one row that is not fixed, so an empty store still has two
    // rows and an empty row is no sign of a result.
    StringGrid_Storage->SetColCount(7);
    StringGrid_Storage->SetRowCount(2);
    StringGrid_Storage->SetFixedRows(1);
    StringGrid_Storage->SetFixedCols(0);
    StringGrid_Storage->ScrollBars = ssVertical;
    StringGrid_Storage->OnClick = [this](TObject* s) { StringGrid_StorageClick(s); };
    Panel_Memo_Storage = PlaceControl<TCaptionEdgePanel>(
        this, TabSheet_Storage, "Panel_Memo_Storage", 4, 268, 576, 170, "");
    StringGrid_Memo_Storage = PlaceControl<TStringGrid>(this, Panel_Memo_Storage,
                                                        "StringGrid_Memo_Storage", 2, 2, 300, 166);
    StringGrid_Memo_Storage->SetColCount(2);
    // The three detail grids occupy the same rectangle and only the first starts visible. Whoever
    // shows another one has to hide the current one.
    StringGrid_Memo_Storage2 = PlaceControl<TStringGrid>(
        this, Panel_Memo_Storage, "StringGrid_Memo_Storage2", 2, 2, 300, 166);
    StringGrid_Memo_Storage2->SetColCount(2);
    StringGrid_Memo_Storage2->SetVisible(false);
    StringGrid_Memo_Storage3 = PlaceControl<TStringGrid>(
        this, Panel_Memo_Storage, "StringGrid_Memo_Storage3", 2, 2, 300, 166);
    StringGrid_Memo_Storage3->SetVisible(false);
    Label_Comment_Storage = PlaceControl<TLabel>(this, Panel_Memo_Storage, "Label_Comment_Storage",
                                                 308, 2, 260, 16, "Bemerkung");
    Memo_Comment_Storage =
        PlaceControl<TMemo>(this, Panel_Memo_Storage, "Memo_Comment_Storage", 308, 20, 264, 146);
    // A PathLineT, so what the box shows may be shortened. Code that needs the file must take its
    // text and not what is drawn.
    Edit_CurrentFile =
        PlaceControl<PathLineT>(this, TabSheet_Storage, "Edit_CurrentFile", 4, 444, 576, 21);
    Edit_CurrentFile->ReadOnly = true;
    ComboBox_History =
        PlaceControl<TComboBox>(this, TabSheet_Storage, "ComboBox_History", 4, 470, 576, 21);
    // Only the listed storage files can be chosen; nothing is typed in.
    ComboBox_History->SetStyle(csDropDownList);
    Button_ProtocolRead = PlaceControl<TButton>(this, TabSheet_Storage, "Button_ProtocolRead", 4,
                                                496, 90, 24, "Einlesen");
    BitBtn_Save =
        PlaceControl<TBitBtn>(this, TabSheet_Storage, "BitBtn_Save", 98, 496, 90, 24, "Speichern");
    // Both save buttons start disabled while reading is possible from the start, as a new window
    // has no results to write.
    BitBtn_Save->SetEnabled(false);
    Button_SaveUnder = PlaceControl<TButton>(this, TabSheet_Storage, "Button_SaveUnder", 192, 496,
                                             110, 24, "Speichern unter ...");
    Button_SaveUnder->SetEnabled(false);
    // Reading, saving and saving under another name go through one handler, which gets the clicked
    // button as sender to tell them apart.
    Button_ProtocolRead->OnClick = [this](TObject* s) { Button_ProtocolClick(s); };
    BitBtn_Save->OnClick = [this](TObject* s) { Button_ProtocolClick(s); };
    Button_SaveUnder->OnClick = [this](TObject* s) { Button_ProtocolClick(s); };
    ComboBox_History->OnChange = [this](TObject* s) { ComboBox_HistoryChange(s); };
    OpenDialog_Protocol = new TOpenDialog(this);
    OpenDialog_Protocol->SetName("OpenDialog_Protocol");
    OpenDialog_Protocol->Title = "Messwertdatei";
    OpenDialog_Protocol->DefaultExt = "csv";
    // Pairs of description and pattern separated by bars, three pairs in all. The first pair is
    // the one preselected, and a pattern may hold several endings separated by semicolons, as the
    // second does.
    OpenDialog_Protocol->Filter =
        "CSV (*.csv) (wiedereinlesbar)|*.csv|CSV/ASD(*.csv/asd)|*.csv;*.asd|"
        "Alle Dateien (*.*)|*.*";
    BitBtn_Print_Storage = PlaceControl<TBitBtn>(this, TabSheet_Storage, "BitBtn_Print_Storage",
                                                 490, 496, 90, 24, "Drucken");
    ComboBox_ReportTree1 =
        PlaceControl<TComboBox>(this, TabSheet_Storage, "ComboBox_ReportTree1", 306, 498, 180, 21);
    PopupMenu_Storage = new TPopupMenu(this);
    PopupMenu_Storage->SetName("PopupMenu_Storage");

    // ---- evaluation page ----
    cxTreeList_Values =
        PlaceControl<TcxTreeList>(this, TabSheet_Evaluation, "cxTreeList_Values", 4, 4, 576, 200);
    cxTreeList_Eval =
        PlaceControl<TcxTreeList>(this, TabSheet_Evaluation, "cxTreeList_Eval", 4, 208, 576, 220);
    StatusBar_EvalTreeList = PlaceStatusBar(this, TabSheet_Evaluation, "StatusBar_EvalTreeList", 4,
                                            430, 576, {{"", 576}});
    PopupMenu_EvalTree = new TPopupMenu(this);
    PopupMenu_EvalTree->SetName("PopupMenu_EvalTree");
    Label_UseReport =
        PlaceControl<TLabel>(this, TabSheet_Evaluation, "Label_UseReport", 4, 456, 576, 16, "");
    ComboBox_ReportTree2 =
        PlaceControl<TComboBox>(this, TabSheet_Evaluation, "ComboBox_ReportTree2", 4, 474, 300, 21);
    ComboBox_ReportTree2->SetEnabled(false);
    BitBtn_Print_Evaluation = PlaceControl<TBitBtn>(
        this, TabSheet_Evaluation, "BitBtn_Print_Evaluation", 490, 472, 90, 24, "Drucken");
    BitBtn_Print_Evaluation->SetEnabled(false);

    // ---- outputs page ----
    GroupBox_OutputTotal = PlaceControl<TGroupBox>(this, TabSheet_Output, "GroupBox_OutputTotal", 4,
                                                   4, 576, 300, " Schwingungsgesamtwert ");
    TreeView_OutputsValue = PlaceControl<TTreeView>(this, GroupBox_OutputTotal,
                                                    "TreeView_OutputsValue", 8, 18, 560, 252);
    Label_SendData4 =
        PlaceControl<TLabel>(this, GroupBox_OutputTotal, "Label_SendData4", 8, 276, 560, 16,
                             "Sendet aktuellen Gesamtwert und Zustandsänderungen.");

    // ---- footer ----
    Panel_Copyright =
        PlaceControl<TPanel>(this, this, "Panel_Copyright", 0, kClientHeight - kFooterHeight,
                             kClientWidth, kFooterHeight, "");
    Panel_Copyright->SetAlign(alBottom);
    Image_Brand = PlaceControl<TImage>(this, Panel_Copyright, "Image_Brand", 2, 2, 80, 18);
    Image_Brand->SetAlign(alLeft);
    VrWebLabel1 =
        PlaceControl<TVrWebLabel>(this, Panel_Copyright, "VrWebLabel1", 84, 3, 200, 16, "");
    VrWebLabel1->SetAlign(alClient);
    Label_Copyright =
        PlaceControl<TLabel>(this, Panel_Copyright, "Label_Copyright", 300, 3, 290, 16, "");
    Label_Copyright->SetAlign(alRight);
}

// Builds the panel of one axis, 0 to 2, and makes its controls reachable in three ways: by the
// member pointers set at the end, by name with the axis letter as suffix, and by the axis number
// in Tag. The stems used here have to match those InitAxes searches for.
void TForm_PellamMulti::CreateAxisControls(int axis) {
    const UnicodeString letter = kAxisLetters[axis];
    const auto name = [&](const char* stem) { return UnicodeString(stem) + "_" + letter; };
    // Panels of 116 pixels at steps of 120 leave gaps of four: the three start at 4, 124 and 244.
    const int top = 4 + axis * 120;

    auto* panel =
        PlaceControl<TPanel>(this, TabSheet_Measurement, name("Panel"), 4, top, 390, 116, "");
    auto* value = PlaceFixedLabel(this, panel, name("Label_Value"), 4, 4, 150, 36, "0");
    value->Alignment = taRightJustify;
    value->Font().Name = "Arial";
    // A negative height gives the size of the characters in pixels without the extra leading. At
    // 96 dots per inch 32 pixels equal the 24 points of the total value's label, 24 * 96 / 72 =
    // 32.
    value->Font().SetHeight(-32);
    value->Font().Style = TFontStyles{fsBold};
    value->Font().Color = clGrayText;
    auto* unit = PlaceControl<TLabel>(this, panel, name("Label_Unit"), 158, 18, 40, 16, "m/s²");
    // The four bars stack without gaps and fill the panel; the second value
    // bar's row goes when that bar is hidden.
    auto* source = PlaceStatusBar(this, panel, name("StatusBar_SignalSource"), 2, 40, 200,
                                  {{"Sensor", 96}, {"Input", 104}});
    // ">95%" whole at the bar's end.
    auto* settings =
        PlaceStatusBar(this, panel, name("StatusBar_Settings"), 2, 59, 200,
                       {{"Acc", 40}, {"pk (+)", 44}, {"V: ", 48}, {"<1%", 28}, {">95%", 40}});
    // The panel widths add up to the bar's width, 40 + 120 + 226 = 386, and the rows follow each
    // other at 19 pixels: 40, 59, 78 and 97, ending at 116, the panel's height. A change to one
    // row or width has to be carried through the others.
    auto* extra = PlaceStatusBar(this, panel, name("StatusBar_ExtraValues"), 2, 78, 386,
                                 {{"Wk", 40}, {"Sf: 999", 120}, {"MTVV: 999,99 m/s²", 226}});
    auto* extra2 = PlaceStatusBar(this, panel, name("StatusBar_ExtraValues2"), 2, 97, 386,
                                  {{"", 160}, {"VDV: 999", 226}});
    // The box ends at 2 + 76 = 78, just where the first full-width bar begins. The converted
    // caption is a temporary that lives until the end of this whole statement, so its character
    // pointer is valid during the call but must not be stored for later.
    auto* group = PlaceControl<TGroupBox>(this, panel, name("GroupBox_Input"), 206, 2, 180, 76,
                                          (UnicodeString(" ") + letter + " ").ToUtf8().c_str());
    group->Font().Color = kAxisCaptionColours[axis];
    auto* inputs = PlaceControl<TComboBox>(this, group, name("ComboBox_Inputs"), 6, 16, 168, 21);
    inputs->SetStyle(csDropDownList);
    auto* gains = PlaceControl<TComboBox>(this, group, name("ComboBox_Gains"), 6, 44, 100, 21);
    gains->SetStyle(csDropDownList);
    auto* active =
        PlaceControl<TCheckBox>(this, group, name("CheckBox_Active"), 112, 46, 60, 17, " Aktiv");
    active->SetVisible(false);
    active->SetEnabled(false);
    auto* kEdit =
        PlaceNumEdit(this, panel, name("VrNumEdit").ToUtf8().c_str(), 158, 2, 44, 3, 0, 1, 100000);
    kEdit->SetVisible(false);

    // Every control of the axis gets the axis number as its tag, because the handlers below are
    // shared by all three axes and can read from the sender which one is meant. A new control with
    // a shared handler belongs in this list too.
    TComponent* const tagged[] = {panel,  value, unit,   source, settings, extra,
                                  extra2, group, inputs, gains,  active,   kEdit};
    for (TComponent* c : tagged)
        c->Tag = axis;
    for (TStatusBar* bar : {source, settings, extra, extra2})
        bar->OnDrawPanel = [this](TStatusBar* b, TStatusPanel* p, const TRect& r) {
            StatusBar_DrawPanel(b, p, r);
        };
    active->OnClick = [this](TObject* s) { CheckBox_ActiveClick(s); };
    inputs->OnChange = [this](TObject* s) { ComboBox_InputsChange(s); };
    gains->OnChange = [this](TObject* s) { ComboBox_GainsChange(s); };
    kEdit->OnEnter = [this](TObject* s) { VrNumEdit_Enter(s); };
    kEdit->OnExit = [this](TObject* s) { VrNumEdit_kManualExit(s); };

    // Each table holds the addresses of the three member pointers of one kind, in the order X, Y,
    // Z. The axis number picks the member that receives the control just created, so this order
    // must agree with kAxisLetters.
    TPanel** panels[3] = {&Panel_X, &Panel_Y, &Panel_Z};
    TLabel** values[3] = {&Label_Value_X, &Label_Value_Y, &Label_Value_Z};
    TLabel** units[3] = {&Label_Unit_X, &Label_Unit_Y, &Label_Unit_Z};
    TStatusBar** sources[3] = {&StatusBar_SignalSource_X, &StatusBar_SignalSource_Y,
                               &StatusBar_SignalSource_Z};
    TStatusBar** settingBars[3] = {&StatusBar_Settings_X, &StatusBar_Settings_Y,
                                   &StatusBar_Settings_Z};
    TStatusBar** extras[3] = {&StatusBar_ExtraValues_X, &StatusBar_ExtraValues_Y,
                              &StatusBar_ExtraValues_Z};
    TStatusBar** extras2[3] = {&StatusBar_ExtraValues2_X, &StatusBar_ExtraValues2_Y,
                               &StatusBar_ExtraValues2_Z};
    TGroupBox** groups[3] = {&GroupBox_Input_X, &GroupBox_Input_Y, &GroupBox_Input_Z};
    TComboBox** inputBoxes[3] = {&ComboBox_Inputs_X, &ComboBox_Inputs_Y, &ComboBox_Inputs_Z};
    TComboBox** gainBoxes[3] = {&ComboBox_Gains_X, &ComboBox_Gains_Y, &ComboBox_Gains_Z};
    TCheckBox** actives[3] = {&CheckBox_Active_X, &CheckBox_Active_Y, &CheckBox_Active_Z};
    VrNumEdit** kEdits[3] = {&VrNumEdit_X, &VrNumEdit_Y, &VrNumEdit_Z};
    *panels[axis] = panel;
    *values[axis] = value;
    *units[axis] = unit;
    *sources[axis] = source;
    *settingBars[axis] = settings;
    *extras[axis] = extra;
    *extras2[axis] = extra2;
    *groups[axis] = group;
    *inputBoxes[axis] = inputs;
    *gainBoxes[axis] = gains;
    *actives[axis] = active;
    *kEdits[axis] = kEdit;
}

// Second stage of the set-up, run after the channels have been stored in the array: binds them to
// their controls and gives the pages their starting state. It is meant to run once per window,
// since a second run would hand over the channels again and append the output kinds twice.
void TForm_PellamMulti::InitAxes() {
    // The settings frames go in the column beside the mode tree, which ends at x = 304, in line
    // with the captions at 311. A frame that was not created is null and is skipped.
    TFrame* const frames[] = {Frame_Config_MemoChoice,        Frame_Config_Report,
                              Frame_Config_Assessment,        Frame_Config_SiteName,
                              Frame_Config_Sensors,           Frame_Config_Instrument,
                              Frame_Config_MeasurementStorage};
    for (TFrame* frame : frames)
        if (frame)
            frame->SetLeft(311);
    // The call has to stay ahead of the next line, which reads the clock from the variable and not
    // from the call's result.
    GetCentralWallClock();
    centralClock = CentralWallClock;

    for (int axis = 0; axis < 3; ++axis) {
        PellamMultiChannel* channel = channels[axis];
        if (!channel)
            continue;
        // Registers the channel with the base class; the destructor takes it out again before
        // deleting it. An axis without a channel keeps its controls but gets no binding.
        AddChannel(channel);
        axisChannelBases[axis] = channel;
        channel->AxisIndex = static_cast<unsigned char>(axis);
        channel->Window = this;
        const UnicodeString letter = kAxisLetters[axis];
        // Looks a control up by the name CreateAxisControls gave it, for example "Label_Value_Y"
        // for axis 1. An unknown name or a control of another type makes the cast yield null
        // without any message, so a renamed control shows up only as a missing pointer in the
        // channel.
        const auto find = [&](const char* stem) {
            return FindComponent(UnicodeString(stem) + "_" + letter);
        };
        channel->Panel = dynamic_cast<TPanel*>(find("Panel"));
        channel->StatusBar_SignalSource = dynamic_cast<TStatusBar*>(find("StatusBar_SignalSource"));
        channel->StatusBar_Settings = dynamic_cast<TStatusBar*>(find("StatusBar_Settings"));
        channel->StatusBar_ExtraValues = dynamic_cast<TStatusBar*>(find("StatusBar_ExtraValues"));
        channel->StatusBar_ExtraValues2 = dynamic_cast<TStatusBar*>(find("StatusBar_ExtraValues2"));
        channel->Label_Value = dynamic_cast<TLabel*>(find("Label_Value"));
        channel->Label_Unit = dynamic_cast<TLabel*>(find("Label_Unit"));
        channel->GroupBox_Input = dynamic_cast<TGroupBox*>(find("GroupBox_Input"));
        channel->CheckBox_Active = dynamic_cast<TCheckBox*>(find("CheckBox_Active"));
        channel->ComboBox_Inputs = dynamic_cast<TComboBox*>(find("ComboBox_Inputs"));
        channel->ComboBox_Gains = dynamic_cast<TComboBox*>(find("ComboBox_Gains"));
        channel->k = 1.0;
        channel->Weighting = 0;
        // Comes last because the channel should find its window, axis number and all control
        // pointers already set.
        channel->InitControls();
    }

    refreshCounter = 0;
    // Storage grid titles and widths; the last column takes what is left.
    const char* titles[7] = {"Messverfahren", "",       "X-Wert",   "Y-Wert",
                             "Z-Wert",        "Gesamt", "Bewertung"};
    // Each head whole: "Z(m/s²)", "Gesamt" and "Bewertung" in the system's type.
    const int widths[7] = {262, 10, 54, 54, 54, 52, 58};
    // Adds up the first six columns, each with one pixel for its grid line: 486 + 6 = 492. The
    // last column then gets 576 - 492 - 4 = 80 pixels in place of the 58 in the table, which apply
    // only if nothing is left over.
    int others = 0;
    for (int c = 0; c < 7; ++c) {
        // A title without characters is written directly as an empty heading and not passed to the
        // translation.
        StringGrid_Storage->SetCell(c, 0, titles[c][0] ? MultiTr(titles[c]) : UnicodeString());
        StringGrid_Storage->ColWidths[c] = (widths[c]);
        if (c < 6)
            others += widths[c] + 1;
    }
    if (others > 0) {
        const int rest = StringGrid_Storage->Width() - others - 4;
        if (rest > 0)
            StringGrid_Storage->ColWidths[6] = (rest);
    }
    // The labels take what the three axis columns leave.
    StringGrid_Memo_Storage->ColWidths[0] =
        std::max(60, StringGrid_Memo_Storage->Width() - 3 * (60 + 1) - 5);
    // Two columns that fill the grid: 140 for the labels and 300 - 144 = 156 for the values, with
    // four pixels left for lines and border.
    StringGrid_Memo_Storage2->ColWidths[0] = (140);
    StringGrid_Memo_Storage2->ColWidths[1] = (StringGrid_Memo_Storage2->Width() - 144);

    // Until a mode is chosen, selectedMode points to a built-in substitute and can be used without
    // a null check. currentMode is null in the same state and has to be checked.
    selectedMode = &fallbackMode;
    currentMode = nullptr;

    // Daily exposure times from one minute to one day; 8 h taken.
    const int minutes[10] = {1, 5, 10, 30, 60, 120, 240, 480, 960, 1440};
    // Emptied first so that the list holds each time once. The table is in minutes and the text is
    // made from seconds, so 480 becomes 28800.
    ComboBox_HealthEstimateTime->Items()->Clear();
    for (int m : minutes)
        ComboBox_HealthEstimateTime->Items()->Add(SecondsToTimeString(m * 60.0));
    // Counted from 0, entry 7 is 480 minutes. Inserting a time ahead of it in the table means
    // changing this index as well.
    ComboBox_HealthEstimateTime->SetItemIndex(7);
    // Selecting an entry from code does not raise OnChange, so the handler is called directly to
    // take over the time. It gets null as sender here and must not rely on one.
    SetHealthEstimateTime(nullptr);

    PageControl1->SetActivePage(TabSheet_Choice);
    // Puts the label's right edge seven pixels from its parent's, whatever the width of its text:
    // 180 pixels in a page of 585 give 585 - 180 - 7 = 398.
    if (TWinControl* parent = Label_SensorQuestion2->Parent())
        Label_SensorQuestion2->SetLeft(parent->ClientWidth() - Label_SensorQuestion2->Width() - 7);
    MaskEdit_ExposureTime->Hint = ComboBox_HealthEstimateTime->Hint;
    MaskEdit_Duration->SetText("00:01:00");
    // The window takes its height from the pages and the footer, 553 + 22 = 575. This has to come
    // before the page control is aligned, because from then on its height follows the window's and
    // no longer determines it.
    SetClientHeight(PageControl1->Height() + Panel_Copyright->Height());
    PageControl1->SetAlign(alClient);
    ExpandView();
    finishedByDuration = false;
    historyList.reset();
    treeClicksBlocked = false;

    InitTree(TreeView_OutputsValue, levelOutputsNode, usedLevelOutputsNode);

    // The kinds are appended in just this order, 2, 3, 1, 4, which is not numerical; code that
    // goes through the list meets them this way.
    for (int kind : {2, 3, 1, 4})
        SupportedOutputKinds.push_back(kind);
    reportStoredResults = false;
    calibrationPrecision = false;
}
