/*
 * Lets the user choose source, gain, measurand, unit and amplitude value per channel, and checks
 * whether the choices suit the analysis mode. TFrame_SignalsFyx makes a page with its frames for
 * each channel, hands out the transfer-function roles and keeps the results of Validate, which
 * SignalsValid reads. In a TFrame_SignalFyx a change runs downwards: the source decides the
 * sensor, the sensor the measurands, the measurand the units, and ApplyUnit passes factor and text
 * to the channel. A frame must be bound to its channel before Initialize, and units of responses
 * depend on the input frame's unit.
 */
#include "FennicSignalFrames.h"

#include "Formathelper.h"
#include "Formhelper.h"
#include "Inihelper.h"
#include "InstrumentChannel.h"
#include "QuantityDB.h"
#include "Sensor.h"
#include "SignalFrameRules.h"
#include "Translate.h"
#include "VAZInput.h"
#include "VAZInstrument.h"

#include <algorithm>
#include <array>

namespace {

using fennic::T;

// Gain list positions and the gain codes they set at the engine input.
constexpr std::array<unsigned char, 4> kGainCodes = {0, 1, 2, 4};
// Position and code differ for the automatic entry: the list has it at 3, the engine knows it as
// 4. For the fixed gains 0 to 2 both numbers agree, which the notification handlers rely on.
constexpr int kAutoGainPosition = 3;
constexpr int kAutoGainCode = 4;
// Characteristic value "Echter Effektivwert".
constexpr int kTrueRmsPosition = 1;
// The transfer-function input is the fourth channel.
constexpr int kReferenceChannel = 3;
// Number of transfer-function modes and estimators.
constexpr int kFrfModes = 9;
constexpr int kEstimators = 5;

const UnicodeString kDb("dB");
// Breaks a unit text into two lines, numerator above and divisor below. GetUnitTextSingleLine
// takes it out again.
const UnicodeString kCarriageReturn(u'\r', 1);

// Height a group box may take while a frame has a transfer-function role.
constexpr int kRoleGroupHeight = 100;

// Owner and parent are separate on purpose: the owner frees the control and needs unique names
// among what it owns, while the parent only displays it. A list can thus belong to the frame and
// sit in a group box.
template <class C> C* MakeControl(TComponent* owner, TWinControl* parent, const char* name) {
    auto* control = new C(owner);
    control->SetName(name);
    control->SetParent(parent);
    return control;
}

// The transfer-function row: caption, list, five estimator buttons.
constexpr int kFrfLabelWidth = 62;
constexpr int kFrfListLeft = 70;
constexpr int kFrfListWidth = 240;
// 70 + 240 + 4 puts the first button at 314; five buttons of 20 end at 414.
constexpr int kFrfButtonsLeft = kFrfListLeft + kFrfListWidth + 4;
constexpr int kFrfButtonWidth = 20;

TLabel* MakeLabel(TComponent* owner, TWinControl* parent, const char* name, const char* caption,
                  int left, int top) {
    auto* label = MakeControl<TLabel>(owner, parent, name);
    label->SetCaption(caption);
    label->SetBounds(left, top, 90, 16);
    return label;
}

TComboBox* MakeList(TComponent* owner, TWinControl* parent, const char* name, int left, int top) {
    auto* box = MakeControl<TComboBox>(owner, parent, name);
    box->SetStyle(csDropDownList);
    box->SetBounds(left, top, 180, 21);
    return box;
}

// A group box across the top of the frame.
TGroupBox* MakeGroup(TComponent* owner, TWinControl* parent, const char* name, const char* caption,
                     int height) {
    auto* box = MakeControl<TGroupBox>(owner, parent, name);
    box->SetCaption(caption);
    box->SetAlign(alTop);
    box->SetHeight(height);
    return box;
}

// Side by side (the profile's choice): the input group takes the left
// half, the measurement group the rest; the lists narrow to fit a half.
constexpr int kSideGroupWidth = 248;
// Lists start at 100, so a width of 140 ends at 240 and leaves 8 pixels in the group of 248. The
// normal width of 180 would run past its edge.
constexpr int kSideListWidth = 140;

void NarrowLists(TGroupBox* box) {
    for (int i = 0; i < box->ControlCount(); ++i)
        if (auto* list = dynamic_cast<TComboBox*>(box->Controls(i)))
            list->SetWidth(kSideListWidth);
}

int Clamped(int value, int low, int high) {
    return value < low ? low : (value > high ? high : value);
}

} // namespace

// ===========================================================================
// TFrame_SignalFyx

TFrame_SignalFyx::TFrame_SignalFyx(TComponent* AOwner, TFrame_SignalsFyx* pages)
    : TFennicFrame(AOwner), pages(pages),
      profile(pages != nullptr ? pages->GetProfile() : SignalFramesProfileT{}) {
    SetBounds(0, 0, 300, 220);

    GroupBox_Input = MakeGroup(this, this, "GroupBox_Input", " Signaleingang ", 80);
    Label_Inputs = MakeLabel(this, GroupBox_Input, "Label_Inputs", "Signalquelle", 8, 20);
    ComboBox_Inputs = MakeList(this, GroupBox_Input, "ComboBox_Inputs", 100, 18);
    Label_Gain = MakeLabel(this, GroupBox_Input, "Label_Gain", "Verstärkung", 8, 48);
    ComboBox_Gain = MakeList(this, GroupBox_Input, "ComboBox_Gain", 100, 46);
    // The owner-drawn style is what brings OnDrawItem into play, where the gains are drawn
    // right-justified.
    ComboBox_Gain->SetStyle(csOwnerDrawFixed);

    GroupBox_Measuring = MakeGroup(this, this, "GroupBox_Measuring", " Messung ", 110);
    Label_Measurand = MakeLabel(this, GroupBox_Measuring, "Label_Measurand", "Messgröße", 8, 20);
    ComboBox_Measurand = MakeList(this, GroupBox_Measuring, "ComboBox_Measurand", 100, 18);
    Label_Unit = MakeLabel(this, GroupBox_Measuring, "Label_Unit", "Einheit", 8, 48);
    ComboBox_Unit = MakeList(this, GroupBox_Measuring, "ComboBox_Unit", 100, 46);
    Label_Parameter = MakeLabel(this, GroupBox_Measuring, "Label_Parameter", "Kennwert", 8, 76);
    ComboBox_Parameter = MakeList(this, GroupBox_Measuring, "ComboBox_Parameter", 100, 74);
    // The input group gets a fixed width on the left and the measurement group fills what remains.
    // ShowPages repeats the left alignment whenever it moves the input group to another frame.
    if (profile.GroupsSideBySide) {
        GroupBox_Input->SetAlign(alLeft);
        GroupBox_Input->SetWidth(kSideGroupWidth);
        GroupBox_Measuring->SetAlign(alClient);
        NarrowLists(GroupBox_Input);
        NarrowLists(GroupBox_Measuring);
    }

    // The handlers are attached after the controls are built and laid out, so nothing done above
    // can run them on a frame that has no channel yet.
    ComboBox_Inputs->OnChange = [this](TObject* s) { ComboBox_InputsChange(s); };
    ComboBox_Gain->OnChange = [this](TObject* s) { ComboBox_GainChange(s); };
    ComboBox_Measurand->OnChange = [this](TObject* s) { ComboBox_MeasurandChange(s); };
    ComboBox_Unit->OnChange = [this](TObject* s) { ComboBox_UnitChange(s); };
    ComboBox_Parameter->OnChange = [this](TObject* s) { ComboBox_ParameterChange(s); };
    ComboBox_Gain->OnDrawItem = [this](TWinControl* c, int i, TRect& r, TOwnerDrawState st) {
        ComboBox_GainDrawItem(c, i, r, st);
    };
    EndLoading();
}

TFrame_SignalFyx::~TFrame_SignalFyx() = default;

// Connects the frame to its channel and looks up the channel's input selections. The pointers are
// borrowed. With a null channel, or one without an instrument channel, the selections become null,
// and the methods below treat that as having no input.
void TFrame_SignalFyx::BindChannel(FennicChannelHost* ch) {
    channel = ch;
    analyzer = ch != nullptr ? ch->GetWindowHost() : nullptr;
    InstrumentChannelT* base = ch != nullptr ? ch->GetInstrumentChannel() : nullptr;
    input = base != nullptr ? base->GetSelection(InputKind::In24) : nullptr;
    input2 = base != nullptr ? base->GetSelection(InputKind::In10) : nullptr;
    digitalInput = base != nullptr ? base->GetSelection(InputKind::In1) : nullptr;
}

UnicodeString TFrame_SignalFyx::Tr(const char* text) const {
    return dgettext(profile.Domain, text);
}

// Needs BindChannel first, because ApplyParameter and SetRole write to the channel.
void TFrame_SignalFyx::Initialize() {
    TranslateComponent(this, profile.Domain);
    ComboBox_Gain->Items()->Clear();
    for (const char* gain : {"1", "10", "100", "Auto"})
        ComboBox_Gain->Items()->Add(gain);
    // Only the list is set here; the gain at the engine input stays as it is until ApplyGain runs
    // with a sender.
    ComboBox_Gain->SetItemIndex(0);
    ComboBox_Parameter->Items()->Clear();
    // These entries are added after TranslateComponent has run, so each one is translated on its
    // own. The position is the number that ApplyParameter hands to the channel and that
    // WriteConfig stores.
    for (const char* parameter : {"Spitzenwert", "Echter Effektivwert", "Spitze-Spitze-Wert"})
        ComboBox_Parameter->Items()->Add(Tr(parameter));
    ComboBox_Parameter->SetItemIndex(kTrueRmsPosition);
    ApplyParameter();
    SetRole(0);
}

// Switches the frame between plain use (0), transfer-function input (1) and response (2). Controls
// are adapted first, then colour and page of the channel, and finally the unit, whose text and
// factor depend on the new role.
void TFrame_SignalFyx::SetRole(int role) {
    // More than a shortcut: a second call with role 1 would save the black shown by the input
    // frame as the second colour, and the channel's own colour would be lost.
    if (role == Role)
        return;
    // Has to be read before Role is overwritten; the colour is brought back below only when the
    // input role is being left.
    const bool wasInput = Role == 1;
    Role = role;
    const bool plain = role == 0;
    Label_Parameter->SetVisible(plain);
    ComboBox_Parameter->SetVisible(plain);
    if (!plain) {
        // In a role the list is hidden, so the value is forced to true RMS and written to the
        // channel. It remains chosen when the role ends.
        ComboBox_Parameter->SetItemIndex(kTrueRmsPosition);
        ApplyParameter();
    }
    // 0 lifts the limit. With a role, the measurement group shrinks from 110 to 100, its third row
    // being hidden.
    const int maxHeight = plain ? 0 : kRoleGroupHeight;
    GroupBox_Input->Constraints.MaxHeight = maxHeight;
    GroupBox_Measuring->Constraints.MaxHeight = maxHeight;

    if (channel != nullptr) {
        const int index = channel->GetInstrumentChannel()->GetIndex();
        // The second colour keeps the channel colour while the input frame
        // shows black; leaving that role brings it back.
        if (plain && wasInput)
            channel->SetColor(channel->GetColor2());
        else
            channel->SetColor2(channel->GetColor());
        // Comes after SetColor2 above, which has just stored the colour that black replaces.
        if (role == 1)
            channel->SetColor(clBlack);
        if (TColorTabSheet* page = channel->GetSignalPage()) {
            const bool input = role == 1;
            // The input page moves to the front and, once its channel is no longer the input, back
            // to fourth place. Page positions therefore do not identify channels; ChannelOfPage
            // compares page pointers instead.
            if (input)
                page->SetPageIndex(0);
            else if (index == kReferenceChannel)
                page->SetPageIndex(kReferenceChannel);
            // Channel indices count from 0, captions from 1: index 3 is shown as 4, or as "In"
            // while it is the input.
            page->SetCaption(input ? T("In") : IntToStr(index + 1));
            page->AllowColorChange = !input;
            page->AllowCopy = !input;
        }
        if (role == 1)
            channel->UpdateInputStatus(EngineInput());
    }
    ApplyUnit();
}

// ---------------------------------------------------------------- choices

VAZInput* TFrame_SignalFyx::EngineInput() const {
    // A result other than null implies that input is set as well. Callers that have checked the
    // engine input or its sensor use input without a further test.
    return input != nullptr ? input->GetCurrentInput() : nullptr;
}

Sensor* TFrame_SignalFyx::EngineSensor() const {
    VAZInput* engine = EngineInput();
    return engine != nullptr ? engine->GetSensor() : nullptr;
}

const QuantityT* TFrame_SignalFyx::Measurand() const {
    Sensor* sensor = EngineSensor();
    if (sensor == nullptr)
        return nullptr;
    // The active time index selects which of the sensor's quantities is meant, so the result
    // changes with the chosen measurand.
    return sensor->GetQuantity(input->GetActiveTimeIndex());
}

UnicodeString TFrame_SignalFyx::GetMeasurandSign() const {
    const QuantityT* quantity = Measurand();
    return quantity != nullptr ? quantity->Sign : UnicodeString();
}

// Finds the input side by channel index through the analyzer, not through the pages. The result is
// null as long as the frame has no analyzer or the fourth channel does not exist.
TFrame_SignalFyx* TFrame_SignalFyx::ReferenceFrame() const {
    FennicChannelHost* reference =
        analyzer != nullptr ? analyzer->GetChannel(kReferenceChannel) : nullptr;
    return reference != nullptr ? reference->GetSignalFrame() : nullptr;
}

bool TFrame_SignalFyx::CoherenceShown() const {
    return pages != nullptr && pages->SpeedButton_Coh != nullptr && pages->SpeedButton_Coh->Down();
}

// Switches the input selection to a list position and reports whether that counts as a change.
// With force, as in ReadConfig, a source that was already active also passes, so that status and
// picture are refreshed for it.
bool TFrame_SignalFyx::ApplyInputPosition(int position, bool force) {
    if (input == nullptr || position < 0)
        return false;
    const int result = input->ChangeInput(position);
    // A negative result ends the call even with force; zero means the selection stayed where it
    // was.
    if (result < 0 || (result == 0 && !force))
        return false;
    // Only this input type is asked about filter corners. The instrument hears of a new frequency
    // range when the source really changed and one of the corners moved with it.
    if (auto* analog = dynamic_cast<InstrumentInput24T*>(input)) {
        if (result > 0 && (analog->HPCornerChanged() || analog->LPCornerChanged()) &&
            input->GetInstrument() != nullptr)
            input->GetInstrument()->NotifyFrequencyRange();
    }
    if (channel != nullptr)
        channel->UpdateInputStatus(EngineInput());
    RedrawWhenStopped();
    return true;
}

bool TFrame_SignalFyx::ApplyInputChoice(bool force) {
    return ApplyInputPosition(ComboBox_Inputs->ItemIndex(), force);
}

void TFrame_SignalFyx::AfterInputChange(bool changed) {
    if (!changed)
        return;
    // A new source can clash with the other side of the pair even when the
    // measurand stays the same.
    if (Role != 0 && pages != nullptr) {
        pages->Validate();
        if (analyzer != nullptr)
            analyzer->UpdateStartEnabled();
    }
    // A running analyzer is switched on anew with the changed source; a stopped one only needs its
    // picture redrawn.
    if (analyzer != nullptr && analyzer->IsRunning())
        analyzer->SwitchOn();
    else
        RedrawWhenStopped();
}

// Does two jobs, told apart by sender. With a sender the list position is written to the engine
// input; with null the engine is left alone and only the status text follows it. The notification
// handlers pass null, so a reported gain is not written back.
bool TFrame_SignalFyx::ApplyGain(TObject* sender) {
    VAZInput* engine = EngineInput();
    if (engine == nullptr)
        return false;
    if (sender != nullptr) {
        const int position = ComboBox_Gain->ItemIndex();
        // Position 2 writes code 2, position 3 writes code 4. No choice (-1) writes nothing.
        if (position >= 0 && position < static_cast<int>(kGainCodes.size()))
            engine->SetGain(kGainCodes[static_cast<std::size_t>(position)]);
    }
    // Codes above 3 never stand for an amplification of their own.
    const int code = Clamped(engine->GetGain(), 0, 3);
    // Each code step is a factor of ten: code 2 shows "V: 100". The code is read back from the
    // engine, so the text tells what is set there and not what the list says.
    long long amplification = 1;
    for (int i = 0; i < code; ++i)
        amplification *= 10;
    if (channel != nullptr)
        channel->SetStatusText(4, Tr("V: ") + IntToStr(amplification));
    return true;
}

// Translates a unit number of the sensor into a list position. The two differ once a unit was left
// out: if unit 1 of three is skipped, unitOfEntry holds 0 and 2, unit 2 is found at position 1,
// and unit 1 gives -1.
int TFrame_SignalFyx::EntryOfUnit(int unit) const {
    for (std::size_t i = 0; i < unitOfEntry.size(); ++i)
        if (unitOfEntry[i] == unit)
            return static_cast<int>(i);
    return -1;
}

// The reverse of EntryOfUnit. Both a list without a choice and a position beyond the table give
// -1, on which ApplyUnit does nothing.
int TFrame_SignalFyx::ChosenUnit() const {
    const int entry = ComboBox_Unit->ItemIndex();
    if (entry < 0 || entry >= static_cast<int>(unitOfEntry.size()))
        return -1;
    return unitOfEntry[static_cast<std::size_t>(entry)];
}

// Carries the chosen measurand to the input, rebuilds the unit list for it and applies a unit.
// Returns true only if the input reports a different measurand; false also stands for a missing
// sensor.
bool TFrame_SignalFyx::ApplyMeasurand() {
    Sensor* sensor = EngineSensor();
    if (sensor == nullptr)
        return false;
    // Must come before the time index is read, because everything that follows asks the sensor
    // about the quantity of the newly active index.
    const bool changed = input->SetActiveMeasurandIndex(ComboBox_Measurand->ItemIndex()) == 1;
    const int t = input->GetActiveTimeIndex();
    if (channel != nullptr)
        channel->SetStatusText(2, sensor->GetQuantityShortName(t));

    const int mode = analyzer != nullptr ? analyzer->GetAnalysisMode() : 0;
    ComboBox_Unit->Items()->Clear();
    unitOfEntry.clear();
    const int count = sensor->GetUnitCount(t);
    for (int unit = 0; unit < count; ++unit) {
        // The decibel test uses the sensor's own text, before the density form is put around it.
        const UnicodeString text = sensor->GetQuantityUnit(t, static_cast<unsigned>(unit));
        if (changed && Role != 0 && text == kDb)
            continue;
        // In the density mode "g" is listed as "(g)²/Hz". ApplyUnit relies on the last three
        // characters being "/Hz" when it breaks the text in two, so both places must change
        // together.
        ComboBox_Unit->Items()->Add(
            mode == profile.DensityMode && text != kDb ? "(" + text + ")²/Hz" : text);
        // Pushed together with each added entry; a skipped unit reaches neither, which keeps list
        // and table parallel.
        unitOfEntry.push_back(unit);
    }
    int entry = EntryOfUnit(input->GetActiveUnit(t));
    // A transfer function has no decibel unit: fall back to the default one.
    if (entry < 0)
        entry = EntryOfUnit(sensor->GetCalUnitIndex(t));
    // If neither the active nor the default unit is listed, the position is -1 and ApplyUnit below
    // leaves the channel unchanged.
    ComboBox_Unit->SetItemIndex(entry);
    // For a microphone decibel replaces the unit found above. The comparison works in the density
    // mode too, since "dB" is listed there without brackets.
    if ((profile.MicrophoneDbAlways || profile.IsAcoustics(mode)) && IsMicrophone()) {
        for (int i = 0; i < ComboBox_Unit->Items()->Count(); ++i)
            if (ComboBox_Unit->Items()->Strings(i) == kDb)
                ComboBox_Unit->SetItemIndex(i);
    }
    ApplyUnit();
    RedrawWhenStopped();
    // In a transfer function a new quantity can break or repair the pairing of input and response,
    // so the checks run again and the start button follows.
    if (changed && Role != 0 && pages != nullptr) {
        pages->Validate();
        if (analyzer != nullptr)
            analyzer->UpdateStartEnabled();
    }
    return changed;
}

// Turns the chosen unit into factor and text for the channel. Density squares the factor, a
// response is divided by the input's factor, and in the other cases the sensor's factor is used as
// it is. Without a sensor or a chosen unit, the previous factor and text stay.
void TFrame_SignalFyx::ApplyUnit() {
    Sensor* sensor = EngineSensor();
    const int unit = ChosenUnit();
    if (sensor == nullptr || unit < 0)
        return;
    const int t = input->GetActiveTimeIndex();
    input->SetActiveUnit(t, unit);
    double factor = sensor->GetQuantityMultiplier(t, static_cast<unsigned>(unit));
    if (channel != nullptr) {
        // Both factors start out as the plain one. The unit factor is replaced further down by
        // that of the mode, while the level factor keeps this value.
        channel->SetUnitFactor(factor);
        channel->SetLevelFactor(factor);
    }
    // PlainUnitText keeps the text as the list shows it; only UnitText is reworked below.
    UnitText = PlainUnitText = ComboBox_Unit->Text();

    const int mode = analyzer != nullptr ? analyzer->GetAnalysisMode() : 0;
    if (mode == profile.DensityMode) {
        // The squared unit needs the squared factor: a factor of 1000 becomes 1000000.
        factor *= factor;
        // "(g)²/Hz" loses its last three characters and becomes "(g)²", a line break and "/Hz".
        // SubString counts from 1, and the length test keeps the count from going negative.
        if (UnitText != kDb && UnitText.Length() >= 3)
            UnitText = UnitText.SubString(1, UnitText.Length() - 3) + kCarriageReturn + "/Hz";
    } else if (Role == 2) {
        TFrame_SignalFyx* reference = ReferenceFrame();
        FennicChannelHost* referenceChannel = reference != nullptr ? reference->channel : nullptr;
        const UnicodeString referenceText =
            reference != nullptr ? reference->ComboBox_Unit->Text() : UnicodeString();
        const bool coherence = CoherenceShown();
        if (coherence) {
            // Coherence has no unit, so no scaling may remain from either side.
            factor = 1.0;
        } else if (referenceChannel != nullptr && referenceChannel->GetUnitFactor() != 0.0) {
            // A response factor of 1000 over an input factor of 10 gives 100. An input factor of
            // zero is left out of the division.
            factor /= referenceChannel->GetUnitFactor();
        }
        // Equal units cancel in the text only. The factors above have still been divided.
        if (coherence || referenceText == UnitText)
            UnitText = "(1)";
        else
            UnitText = UnitText + kCarriageReturn + "/" + referenceText;
    }

    if (channel != nullptr) {
        channel->SetUnitFactor(factor);
        // Judged by the finished text, so a quotient that contains decibel does not count as a
        // decibel display. OnDbReferenceChange reads this flag back.
        channel->SetShowsDB(UnitText == kDb);
        channel->SetAnnotationText(UnitText);
        channel->SetPeakListUnitCaption(GetUnitTextSingleLine());
    }
    if (analyzer != nullptr)
        analyzer->UpdateTriggerLevelCaption();
    // Comes last for the channel, when factor, decibel flag and texts already agree with each
    // other.
    if (channel != nullptr)
        channel->UpdateSpectrumSeries();

    // The responses are relative to the input: they follow its unit.
    if (Role == 1 && pages != nullptr) {
        // Updates the other frames after this frame's factor has reached its channel, because they
        // divide by it. Only role 1 passes the call on, so the nested calls end with the
        // responses.
        for (const auto& record : pages->GetChannels())
            if (record.SignalFrame != nullptr && record.SignalFrame != this)
                record.SignalFrame->ApplyUnit();
    }
}

void TFrame_SignalFyx::ApplyParameter() {
    if (channel != nullptr && ComboBox_Parameter->ItemIndex() >= 0)
        channel->SetAmplitudeParameter(ComboBox_Parameter->ItemIndex());
}

// Does nothing while the analyzer runs. A frame without an analyzer counts as stopped.
void TFrame_SignalFyx::RedrawWhenStopped() {
    if (channel != nullptr && (analyzer == nullptr || !analyzer->IsRunning()))
        channel->Redraw();
}

// Requires a connected sensor as well as the sound pressure quantity; a configured but unplugged
// one does not count here.
bool TFrame_SignalFyx::IsMicrophone() {
    if (input == nullptr || !input->IsSensorConnected())
        return false;
    Sensor* sensor = EngineSensor();
    return sensor != nullptr && sensor->GetQuantityID() == SignalQuantity::SoundPressure;
}

// ------------------------------------------------------------- mode locks

void TFrame_SignalFyx::EnableMeasurand() {
    ComboBox_Measurand->SetEnabled(true);
}

void TFrame_SignalFyx::EnableUnit() {
    ComboBox_Unit->SetEnabled(true);
}

void TFrame_SignalFyx::EnableParameter() {
    ComboBox_Parameter->SetEnabled(true);
}

// Sets the input's base measurand and bars the list. ApplyMeasurand is called directly because the
// new list position still has to reach the input and rebuild the units. EnableMeasurand only frees
// the list and does not bring back the earlier choice.
void TFrame_SignalFyx::LockBaseMeasurand() {
    if (input != nullptr)
        ComboBox_Measurand->SetItemIndex(input->GetBaseMeasurandIndex());
    ComboBox_Measurand->SetEnabled(false);
    ApplyMeasurand();
}

// Sets the list first, since ApplyParameter takes its value from there.
void TFrame_SignalFyx::LockTrueRms() {
    ComboBox_Parameter->SetItemIndex(kTrueRmsPosition);
    ApplyParameter();
    ComboBox_Parameter->SetEnabled(false);
}

// ---------------------------------------------------------- notifications

void TFrame_SignalFyx::OnAutoRangeChange(VAZInput* changed) {
    // Reports can concern inputs other than the one this frame has selected; those must not move
    // its list.
    if (changed == nullptr || changed != EngineInput())
        return;
    // Only the list moves to "Auto". The amplification shown in the status text is left to
    // OnGainChange.
    if (changed->IsAutoRanged()) {
        ComboBox_Gain->SetItemIndex(kAutoGainPosition);
        return;
    }
    // Limited to positions 0 to 2, because position 3 would show "Auto" for an input that is no
    // longer ranging by itself.
    ComboBox_Gain->SetItemIndex(Clamped(changed->GetGain(), 0, kAutoGainPosition - 1));
    ApplyGain(nullptr);
}

void TFrame_SignalFyx::OnGainChange(VAZInput* changed) {
    if (changed == nullptr || changed != EngineInput())
        return;
    // With automatic ranging the list stays on "Auto" while the status text below follows the gain
    // that the engine has picked.
    if (!changed->IsAutoRanged())
        ComboBox_Gain->SetItemIndex(Clamped(changed->GetGain(), 0, kAutoGainPosition - 1));
    ApplyGain(nullptr);
}

// Splits the newline-separated names into list entries. "a\nb" gives two entries, the last one
// being added after the loop. An empty name between two newlines keeps its entry, so later
// positions do not shift; a newline at the end adds nothing.
void TFrame_SignalFyx::FillMeasurands() {
    ComboBox_Measurand->Items()->Clear();
    if (input == nullptr)
        return;
    const UnicodeString names = input->GetMeasurandStrings();
    UnicodeString name;
    // UnicodeString counts its characters from 1.
    for (int i = 1; i <= names.Length(); ++i) {
        if (names[i] == u'\n') {
            ComboBox_Measurand->Items()->Add(name);
            name = UnicodeString();
        } else {
            name += names[i];
        }
    }
    if (!name.IsEmpty())
        ComboBox_Measurand->Items()->Add(name);
    ComboBox_Measurand->SetItemIndex(input->GetActiveMeasurandIndex());
}

void TFrame_SignalFyx::OnSensorChange(VAZInput* changed) {
    if (changed == nullptr || changed != EngineInput())
        return;
    if (channel != nullptr)
        channel->UpdateSensorStatus();
    // Must be taken before FillMeasurands empties the list. The texts are compared, as the same
    // position can mean another quantity with the new sensor.
    const UnicodeString before = ComboBox_Measurand->Text();
    // True without an analyzer and at any feature level other than 2.
    const bool onlyOwn = analyzer == nullptr || analyzer->GetFeatureLevel() != 2;
    input->NotifySensorChange(onlyOwn);
    FillMeasurands();
    // Comes after FillMeasurands because it reads the position which that call has just selected,
    // and it rebuilds the units for the new sensor.
    ApplyMeasurand();
    if (ComboBox_Measurand->Text() != before && pages != nullptr) {
        pages->Validate();
        if (analyzer != nullptr)
            analyzer->UpdateStartEnabled();
    }
}

void TFrame_SignalFyx::OnDbReferenceChange(int quantityID) {
    if (EngineInput() == nullptr || channel == nullptr)
        return;
    // A new decibel reference matters only if this channel shows that quantity in decibel.
    // ApplyUnit then fetches the multiplier again.
    if (input->GetActiveQuantityID() == quantityID && channel->GetShowsDB())
        ApplyUnit();
}

// --------------------------------------------------------------- settings

void TFrame_SignalFyx::WriteConfig(TStringList* lines, const UnicodeString& suffix) {
    if (lines == nullptr)
        return;
    VAZInput* engine = EngineInput();
    // The source is stored by its ID and not by its position, and ReadConfig searches for that ID.
    // With suffix "1" the line begins with "Input1=".
    lines->Add("Input" + suffix + "=" +
               (engine != nullptr ? engine->GetChannelID() : UnicodeString()));
    lines->Add("Gain" + suffix + "=" + IntToStr(ComboBox_Gain->ItemIndex()));
    if (input != nullptr)
        input->GetTimeIndexConfiguration(lines, suffix + "=");
    // The sensor's unit number is stored, because list positions shift when decibel is left out.
    // Gain and parameter are stored as list positions.
    lines->Add("Unit" + suffix + "=" + IntToStr(ChosenUnit()));
    lines->Add("Parameter" + suffix + "=" + IntToStr(ComboBox_Parameter->ItemIndex()));
}

// Restores the settings in the order in which they depend on each other: source, gain, measurand,
// unit, parameter. ApplyMeasurand rebuilds the unit list, so a unit restored before it would be
// lost. Keys that are absent leave source, gain, unit and parameter alone.
void TFrame_SignalFyx::ReadConfig(ConfigIOT& reader, const UnicodeString& suffix) {
    if (input == nullptr)
        return;
    if (reader.Contains("Input" + suffix)) {
        const int position = input->IndexOfInputID(reader.Read("Input" + suffix, ""));
        // An ID that the selection does not know keeps the present source, and the remaining
        // settings are applied to that one.
        if (position >= 0) {
            ComboBox_Inputs->SetItemIndex(position);
            ApplyInputPosition(position, true);
        }
    }
    if (reader.Contains("Gain" + suffix)) {
        int gain = reader.Read("Gain" + suffix, ComboBox_Gain->ItemIndex());
        // Accepts the engine's code 4 for the automatic gain besides the list position 3 that
        // WriteConfig stores.
        if (gain == kAutoGainCode)
            gain = kAutoGainPosition;
        if (gain >= 0 && gain < ComboBox_Gain->Items()->Count()) {
            ComboBox_Gain->SetItemIndex(gain);
            // The list is passed as sender so that the gain is really written to the engine; null
            // would only refresh the status text.
            ApplyGain(ComboBox_Gain);
        }
    }
    if (EngineInput() != nullptr) {
        const int measurand = input->SetTimeIndexConfiguration(reader, suffix);
        ComboBox_Measurand->SetItemIndex(measurand);
        ApplyMeasurand();
    }
    if (reader.Contains("Unit" + suffix)) {
        // A unit that the rebuilt list does not offer gives -1 and is ignored. The unit chosen by
        // ApplyMeasurand then stays.
        const int entry = EntryOfUnit(reader.Read("Unit" + suffix, ChosenUnit()));
        if (entry >= 0) {
            ComboBox_Unit->SetItemIndex(entry);
            ApplyUnit();
        }
    }
    if (reader.Contains("Parameter" + suffix)) {
        const int parameter = reader.Read("Parameter" + suffix, ComboBox_Parameter->ItemIndex());
        if (parameter >= 0 && parameter < ComboBox_Parameter->Items()->Count()) {
            ComboBox_Parameter->SetItemIndex(parameter);
            ApplyParameter();
        }
    }
}

// ----------------------------------------------------------- result texts

UnicodeString TFrame_SignalFyx::GetUnitText() const {
    return UnitText;
}

UnicodeString TFrame_SignalFyx::GetUnitTextSingleLine() const {
    return replace_chars(UnitText, L"\r", L"");
}

UnicodeString TFrame_SignalFyx::GetPlainUnitText() const {
    return PlainUnitText;
}

// For a response the text is the quotient of both short names, for example "a/F" for "a" at the
// response and "F" at the input. Other roles give the chosen list text.
UnicodeString TFrame_SignalFyx::GetMeasurandText() const {
    if (Role != 2)
        return ComboBox_Measurand->Text();
    const TFrame_SignalFyx* reference = ReferenceFrame();
    const QuantityT* own = Measurand();
    const QuantityT* in = reference != nullptr ? reference->Measurand() : nullptr;
    // Without engine inputs on both sides there is no quotient to name.
    if (own == nullptr || in == nullptr)
        return ComboBox_Measurand->Text();
    return own->ShortName + "/" + in->ShortName;
}

// ------------------------------------------------ transfer-function checks

namespace {
// Quantity each side must deliver in the transfer-function modes 0 to 5, by
// mode: input (role 1) and output (role 2).
constexpr std::array<int, 6> kRequiredInput = {
    SignalQuantity::Force,        SignalQuantity::Force,    SignalQuantity::Force,
    SignalQuantity::Acceleration, SignalQuantity::Velocity, SignalQuantity::Displacement};
// Read together with kRequiredInput by position: mode 0 pairs force at the input with acceleration
// at the response, mode 3 the other way round. The order has to follow the entries that Init adds
// to the mode list.
constexpr std::array<int, 6> kRequiredOutput = {
    SignalQuantity::Acceleration, SignalQuantity::Velocity, SignalQuantity::Displacement,
    SignalQuantity::Force,        SignalQuantity::Force,    SignalQuantity::Force};
// These three continue the numbering of the mode list after the six fixed pairs. They judge the
// relation of two channels instead of one fixed quantity each.
constexpr int kEqualMode = 6;
constexpr int kProportionalMode = 7;
constexpr int kAnyMode = 8;
} // namespace

// Tells whether this side delivers the quantity its role needs in modes 0 to 5, and puts that
// quantity's name into name for the warning. A missing engine input fails; a missing sensor or
// role 0 passes.
bool TFrame_SignalFyx::CheckRequiredMeasurand(int frfMode, UnicodeString& name) const {
    Sensor* sensor = EngineSensor();
    if (EngineInput() == nullptr)
        return false;
    if (sensor == nullptr || Role == 0)
        return true;
    const QuantityT* measurand = Measurand();
    // Without a required quantity the comparison runs against the empty one.
    QuantityT required;
    name = UnicodeString();
    if (frfMode >= 0 && frfMode < static_cast<int>(kRequiredInput.size()) &&
        (Role == 1 || Role == 2)) {
        const auto mode = static_cast<std::size_t>(frfMode);
        const int id = Role == 1 ? kRequiredInput[mode] : kRequiredOutput[mode];
        // LoadQuantity returns 0 on success. Without a catalogue, required stays empty, and so
        // does the name.
        if (QuantityDBT* catalogue = sensor->GetQuantityDB())
            if (catalogue->LoadQuantity(id, 0, required) == 0)
                name = required.FullName;
    }
    // A missing measurand takes the ID of an empty quantity, so it passes only where nothing is
    // required.
    const int measured = measurand != nullptr ? measurand->ID : QuantityT().ID;
    return measured == required.ID;
}

// Compares this frame's measurand with that of another channel. CheckTransferFunction calls it on
// the input frame for each shown channel, which can include the input's own channel.
bool TFrame_SignalFyx::MatchesChannelMeasurand(int frfMode, int channelIndex) const {
    if (Role == 0)
        return true;
    FennicChannelHost* other = analyzer != nullptr ? analyzer->GetChannel(channelIndex) : nullptr;
    InstrumentChannelT* otherBase = other != nullptr ? other->GetInstrumentChannel() : nullptr;
    InstrumentInputT* otherInput =
        otherBase != nullptr ? otherBase->GetSelection(InputKind::In24) : nullptr;
    VAZInput* otherEngine = otherInput != nullptr ? otherInput->GetCurrentInput() : nullptr;
    // Both sides need an engine input; no sensor of a missing input is read.
    if (EngineInput() == nullptr || otherEngine == nullptr)
        return false;
    Sensor* otherSensor = otherEngine->GetSensor();
    const QuantityT* a = Measurand();
    const int tB = otherInput->GetActiveTimeIndex();
    const QuantityT* b = otherSensor != nullptr ? otherSensor->GetQuantity(tB) : nullptr;
    // Holds for the mode of arbitrary quantities as well: both sides must deliver some quantity.
    if (a == nullptr || b == nullptr)
        return false;
    switch (frfMode) {
    case kEqualMode:
        return a->ID == b->ID;
    case kProportionalMode:
        return a->IsProportionalTo(*b, tB);
    case kAnyMode:
        return true;
    // Also reached with -1, when no mode is chosen in the list; such a setting does not match.
    default:
        return false;
    }
}

// --------------------------------------------------------------- warnings

void TFrame_SignalFyx::SetWarning(TGroupBox* box, TComboBox* list, const UnicodeString& hint) {
    signalrules::ShowSettingsWarning(box, {list}, hint);
}

void TFrame_SignalFyx::ClearWarning(TGroupBox* box, TComboBox* list) {
    // Same-source and microphone warnings use the same box and list, so hiding one also removes
    // the other. The order of the checks in Validate depends on this.
    signalrules::HideSettingsWarning(box, {list});
}

void TFrame_SignalFyx::ShowSameSourceWarning() {
    SetWarning(GroupBox_Input, ComboBox_Inputs,
               T("Signalquelle für Ein- und Ausgang dürfen nicht gleich sein."));
}

void TFrame_SignalFyx::HideSameSourceWarning() {
    ClearWarning(GroupBox_Input, ComboBox_Inputs);
}

void TFrame_SignalFyx::ShowMicrophoneWarning() {
    SetWarning(GroupBox_Input, ComboBox_Inputs,
               Tr("Ein Mikrofon muss für diesen Kanal konfiguriert werden."));
}

void TFrame_SignalFyx::HideMicrophoneWarning() {
    ClearWarning(GroupBox_Input, ComboBox_Inputs);
}

void TFrame_SignalFyx::ShowRequiredMeasurandWarning(const UnicodeString& name) {
    SetWarning(GroupBox_Measuring, ComboBox_Measurand,
               T("Die Messgröße ") + name + T(" muss verwendet werden."));
}

namespace {
// How the output must relate to the input in a channel-match mode.
UnicodeString MismatchWord(int frfMode) {
    return frfMode == kEqualMode ? T("gleich") : T("proportional");
}
} // namespace

void TFrame_SignalFyx::ShowInputMismatchWarning(int frfMode) {
    SetWarning(GroupBox_Measuring, ComboBox_Measurand,
               T("Die Messgröße dieses Kanals ist nicht ") + MismatchWord(frfMode) +
                   T(" zum Eingangssignal."));
}

// Names the failing channels in the warning at the input. The indices count from 0: 0 and 2 give "
// auf den Kanälen 1,3 ". The spaces on both sides belong to this part, because the texts around it
// have none.
void TFrame_SignalFyx::ShowChannelMismatchWarning(int frfMode, const std::vector<int>& channels) {
    if (channels.empty())
        return;
    UnicodeString where = channels.size() == 1 ? T(" auf dem Kanal ") : T(" auf den Kanälen ");
    where += IntToStr(channels.front() + 1);
    for (std::size_t i = 1; i < channels.size(); ++i)
        where += "," + IntToStr(channels[i] + 1);
    where += " ";
    SetWarning(GroupBox_Measuring, ComboBox_Measurand,
               T("Die Messgröße") + where + T("ist nicht ") + MismatchWord(frfMode) + ".");
}

void TFrame_SignalFyx::HideMeasurandWarning() {
    ClearWarning(GroupBox_Measuring, ComboBox_Measurand);
}

// --------------------------------------------------------------- handlers

void TFrame_SignalFyx::ComboBox_InputsChange(TObject* /*Sender*/) {
    // Without force, choosing the active source again has no effect.
    AfterInputChange(ApplyInputChoice(false));
}

void TFrame_SignalFyx::ComboBox_GainChange(TObject* Sender) {
    // A null sender is replaced by the list, otherwise ApplyGain would only report the gain and
    // not set it.
    ApplyGain(Sender != nullptr ? Sender : ComboBox_Gain);
}

void TFrame_SignalFyx::ComboBox_MeasurandChange(TObject* /*Sender*/) {
    // An unchanged measurand needs no new start of the analyzer; its units have been refreshed by
    // ApplyMeasurand all the same.
    if (!ApplyMeasurand())
        return;
    if (analyzer != nullptr && analyzer->IsRunning())
        analyzer->SwitchOn();
    else
        RedrawWhenStopped();
}

void TFrame_SignalFyx::ComboBox_UnitChange(TObject* /*Sender*/) {
    ApplyUnit();
}

void TFrame_SignalFyx::ComboBox_ParameterChange(TObject* /*Sender*/) {
    ApplyParameter();
    if (analyzer != nullptr)
        analyzer->RedrawAllChannels();
}

void TFrame_SignalFyx::ComboBox_GainDrawItem(TWinControl* Control, int Index, TRect& Rect,
                                             TOwnerDrawState /*State*/) {
    ComboBox_DrawItemRightJustified(Control, Index, Rect);
}

// ===========================================================================
// TFrame_SignalAcousticsFyx

TFrame_SignalAcousticsFyx::TFrame_SignalAcousticsFyx(TComponent* AOwner, int mode,
                                                     TFrame_SignalsFyx* pages)
    : TFennicFrame(AOwner), Mode(mode), pages(pages),
      profile(pages != nullptr ? pages->GetProfile() : SignalFramesProfileT{}) {
    SetBounds(0, 0, 300, 220);
    GroupBox_Measuring = MakeGroup(this, this, "GroupBox_Measuring", " Messung ", 56);
    Label_Weighing =
        MakeLabel(this, GroupBox_Measuring, "Label_Weighing", "Bewertungsfilter", 8, 20);
    // Its text is wider than the other labels': up to the list beside it.
    Label_Weighing->SetWidth(92);
    ComboBox_Weighing =
        MakeControl<TComboBoxWithIndex>(this, GroupBox_Measuring, "ComboBox_Weighing");
    ComboBox_Weighing->SetStyle(csDropDownList);
    ComboBox_Weighing->SetBounds(100, 18, 180, 21);
    if (profile.GroupsSideBySide)
        NarrowLists(GroupBox_Measuring);
    ComboBox_Weighing->OnChange = [this](TObject* s) { ComboBox_WeighingChange(s); };
    EndLoading();
}

// Has to run before the frame reacts to changes. A null channel clears the pointers, and
// AfterWeightingChange then has nothing to redraw.
void TFrame_SignalAcousticsFyx::BindChannel(FennicChannelHost* ch) {
    channel = ch;
    analyzer = ch != nullptr ? ch->GetWindowHost() : nullptr;
    InstrumentChannelT* base = ch != nullptr ? ch->GetInstrumentChannel() : nullptr;
    input = base != nullptr ? base->GetSelection(InputKind::In24) : nullptr;
}

void TFrame_SignalAcousticsFyx::Initialize() {
    TranslateComponent(this, profile.Domain);
    // Takes the existing list if there is one and empties it, so a repeated Initialize does not
    // pile up lists or entries.
    const int list = ComboBox_Weighing->ListCount() > 0 ? 0 : ComboBox_Weighing->AppendList();
    ComboBox_Weighing->ClearList(list);
    if (Mode == profile.AcousticsMode) {
        const char* const names[] = {"lin", "A", "B", "C", "D"};
        // The position in names is the stored weighting number: 0 is lin, 1 is A, 3 is C.
        // Reordering the names would change the meaning of saved settings.
        for (int value = 0; value < 5; ++value)
            ComboBox_Weighing->AppendItem(names[value], value);
        // B and D stay in the list for stored settings but are not offered.
        ComboBox_Weighing->SetVisibility(list, 2, false);
        ComboBox_Weighing->SetVisibility(list, 4, false);
    } else {
        // In any mode other than the acoustics mode of the profile, the unweighted entry is the
        // only choice.
        ComboBox_Weighing->AppendItem("lin", 0);
    }
    ComboBox_Weighing->ActivateList(list);
    ComboBox_Weighing->SetVisible(true);
    ComboBox_Weighing->SetItemIndex(0);
}

bool TFrame_SignalAcousticsFyx::TakeWeighting() {
    const int value = ComboBox_Weighing->GetValue();
    // Without a chosen entry the previous weighting stays, and no change is reported.
    if (value < 0)
        return false;
    const bool changed = value != Weighting;
    Weighting = value;
    return changed;
}

// Switches a running analyzer on anew so that it works with the new weighting, and redraws the
// channel if it is stopped.
void TFrame_SignalAcousticsFyx::AfterWeightingChange(bool changed) {
    if (!changed)
        return;
    if (analyzer != nullptr && analyzer->IsRunning())
        analyzer->SwitchOn();
    else if (channel != nullptr)
        channel->Redraw();
}

void TFrame_SignalAcousticsFyx::ComboBox_WeighingChange(TObject* /*Sender*/) {
    AfterWeightingChange(TakeWeighting());
}

void TFrame_SignalAcousticsFyx::WriteConfig(TStringList* lines, const UnicodeString& suffix) {
    if (lines != nullptr)
        lines->Add("AcousticWeighing" + suffix + "=" + IntToStr(Weighting));
}

void TFrame_SignalAcousticsFyx::ReadConfig(ConfigIOT& reader, const UnicodeString& suffix) {
    // A missing key yields the present weighting, so nothing changes then.
    const int value = reader.Read("AcousticWeighing" + suffix, Weighting);
    // Only a weighting the list holds is taken.
    if (ComboBox_Weighing->GetItem(ComboBox_Weighing->ActiveList(), value) == nullptr)
        return;
    // Set directly, without AfterWeightingChange: loading settings neither starts the analyzer nor
    // redraws.
    Weighting = value;
    ComboBox_Weighing->SetItemIndex(value);
}

// ===========================================================================
// TFrame_SignalsFyx

TFrame_SignalsFyx::TFrame_SignalsFyx(TComponent* AOwner, const SignalFramesProfileT& profile)
    : TFennicFrame(AOwner), Profile(profile) {
    SetName("Frame_Signals");
    SetBounds(0, 0, 340, 260);
    PageControl_Signal = MakeControl<TColorTabPageControl>(this, this, "PageControl_Signal");
    PageControl_Signal->SetAlign(alClient);
    PageControl_Signal->TabWidth = 25;
    PageControl_Signal->OwnerDraw = true;
    PageControl_Signal->OnUpdateTabColor = [this](TObject* s, int i) {
        PageControl_SignalUpdateTabColor(s, i);
    };
    // The handler exists only if the profile permits copying settings between channels.
    if (Profile.CopySettings)
        PageControl_Signal->OnCopySettings = [this](TObject* s, int i) {
            PageControl_SignalCopySettings(s, i);
        };

    Panel_FRFMode = MakeControl<TPanel>(this, this, "Panel_FRFMode");
    Panel_FRFMode->SetAlign(alBottom);
    Panel_FRFMode->SetHeight(32);
    Panel_FRFMode->SetCaption("");
    // One row: the caption, the list and the estimator buttons after it, each
    // button wide enough for its two characters.
    Label_FRFMode = MakeLabel(this, Panel_FRFMode, "Label_FRFMode", "FRF-Modus", 4, 8);
    Label_FRFMode->SetWidth(kFrfLabelWidth);
    ComboBox_FRFMode = MakeList(this, Panel_FRFMode, "ComboBox_FRFMode", kFrfListLeft, 5);
    ComboBox_FRFMode->SetWidth(kFrfListWidth);
    ComboBox_FRFMode->OnChange = [this](TObject* s) { ComboBox_FRFModeChange(s); };
    const char* const names[] = {"SpeedButton_H0", "SpeedButton_H1", "SpeedButton_H2",
                                 "SpeedButton_H4", "SpeedButton_Coh"};
    const char* const captions[] = {"H0", "H1", "H2", "H4", "\u03b3\u00b2"};
    // Holds the addresses of the member pointers, so the loop can create the buttons and store
    // each in its member. The order is the estimator number used by GetEstimator and
    // SetConfiguration: H4 is 3 and coherence is 4.
    TSpeedButton** const buttons[] = {&SpeedButton_H0, &SpeedButton_H1, &SpeedButton_H2,
                                      &SpeedButton_H4, &SpeedButton_Coh};
    for (int i = 0; i < kEstimators; ++i) {
        TSpeedButton* button = MakeControl<TSpeedButton>(this, Panel_FRFMode, names[i]);
        button->SetCaption(captions[i]);
        button->SetBounds(kFrfButtonsLeft + kFrfButtonWidth * i, 5, kFrfButtonWidth, 22);
        // A common group index other than 0 lets only one of the buttons be down at a time.
        button->SetGroupIndex(1);
        button->OnClick = [this](TObject* s) { SpeedButton_HxClick(s); };
        *buttons[i] = button;
    }
    EndLoading();
}

void TFrame_SignalsFyx::Init() {
    TranslateComponent(this, Profile.Domain);
    // The row stays hidden until EnterTransferFunctionMode shows it.
    Panel_FRFMode->Hide();
    SpeedButton_H0->SetDown(true);
    ComboBox_FRFMode->Items()->Clear();
    // A negative mode means that the profile has no transfer function; the list then stays empty.
    if (Profile.TransferMode < 0)
        return;
    // The position of an entry is its mode number. It indexes the tables of required quantities
    // and is saved in the settings, so entries must not be reordered alone.
    for (const char* mode :
         {"a/F: Akzeleranz, Inertanz", "v/F: Mobilität, Mechanische Admittanz",
          "x/F: Dynamische Nachgiebigkeit", "F/a: Dynamische Masse", "F/v: Mechanische Impedanz",
          "F/x: Dynamische Steifigkeit", "=: Gleiche Messgrößen", "~: Proportionale Messgrößen",
          " : Beliebige Messgrößen"})
        ComboBox_FRFMode->Items()->Add(fennic::T(mode));
    ComboBox_FRFMode->SetItemIndex(0);
}

// Creates page and frames for one channel and appends their record. Order matters across calls:
// the transfer function takes the last record as its input, while ReferenceFrame looks for the
// fourth channel, so that channel has to be added last.
void TFrame_SignalsFyx::AddChannel(FennicChannelHost* channel) {
    if (channel == nullptr)
        return;
    // The frames belong to the window, as the page does to the page control.
    TComponent* owner = Owner() != nullptr ? Owner() : this;
    const UnicodeString caption = IntToStr(channel->GetInstrumentChannel()->GetIndex() + 1);
    ChannelT record;
    record.Channel = channel;
    record.Page = PageControl_Signal->AppendPage(channel->GetColorRef(), true, true);
    record.Page->SetCaption(caption);

    record.SignalFrame = new TFrame_SignalFyx(owner, this);
    // All frames share one owner, so the channel number is needed to keep their names apart.
    record.SignalFrame->SetName("Frame_Signal_" + caption);
    record.SignalFrame->SetParent(record.Page);
    record.SignalFrame->SetAlign(alClient);
    // The page and frames are known to the channel before the frames are
    // initialised: the role set there moves the channel's page.
    record.AcousticsFrame = new TFrame_SignalAcousticsFyx(owner, Profile.AcousticsMode, this);
    if (Profile.AcousticsLFMode >= 0)
        record.AcousticsLFFrame =
            new TFrame_SignalAcousticsFyx(owner, Profile.AcousticsLFMode, this);
    channel->SetSignalPage(record.Page, record.SignalFrame, record.AcousticsFrame,
                           record.AcousticsLFFrame);
    // Binding first gives Initialize the channel it writes parameter and role to.
    record.SignalFrame->BindChannel(channel);
    record.SignalFrame->Initialize();
    const struct {
        TFrame_SignalAcousticsFyx* frame;
        const char* prefix;
    } acoustics[] = {{record.AcousticsFrame, "Frame_SignalAcoustics_"},
                     {record.AcousticsLFFrame, "Frame_SignalAcousticsLF_"}};
    for (const auto& item : acoustics) {
        // The low-frequency frame is missing if the profile has no mode for it.
        if (item.frame == nullptr)
            continue;
        item.frame->SetName(item.prefix + caption);
        item.frame->SetParent(record.Page);
        item.frame->SetAlign(alClient);
        item.frame->BindChannel(channel);
        item.frame->Initialize();
        // Only the signal frame is visible at first; ShowPages exchanges the frames later.
        item.frame->Hide();
    }
    Channels.push_back(record);
    // Taken from the first channel that can name a window host, and kept from then on.
    if (Analyzer == nullptr)
        Analyzer = channel->GetWindowHost();
}

// Makes the last channel the input and the others its responses, then refreshes estimator, units
// and checks through the same handlers the controls use.
void TFrame_SignalsFyx::EnterTransferFunctionMode() {
    Panel_FRFMode->Show();
    if (Channels.empty())
        return;
    const ChannelT& in = Channels.back();
    if (in.Page != nullptr)
        in.Page->SetTabVisible(true);
    // The input takes its role first, so each response finds the input's factor in place when its
    // own SetRole applies the unit.
    in.SignalFrame->SetRole(1);
    // Written as i + 1 so that the bound does not subtract from an unsigned size.
    for (std::size_t i = 0; i + 1 < Channels.size(); ++i)
        Channels[i].SignalFrame->SetRole(2);
    // SetRole has moved the input's page to the front, so this opens the input page.
    PageControl_Signal->SetActivePageIndex(0);
    SpeedButton_HxClick(nullptr);
    ComboBox_FRFModeChange(nullptr);
}

void TFrame_SignalsFyx::LeaveTransferFunctionMode() {
    Panel_FRFMode->Hide();
    for (const ChannelT& record : Channels)
        record.SignalFrame->SetRole(0);
    // The channel that served as input is hidden again. Its role was ended before, which has
    // restored its colour and caption.
    if (!Channels.empty())
        Channels.back().Channel->Hide();
    PageControl_Signal->SetActivePageIndex(0);
    // Runs the checks once more. With all roles at 0, no two frames differ in role, so the
    // same-source warnings disappear.
    ComboBox_FRFModeChange(nullptr);
}

// Shows one kind of frame on each page: 0 for signal, 1 for acoustics, 2 for low-frequency
// acoustics. The checks at the end read the analyzer's mode, so the mode must be set before this
// call.
void TFrame_SignalsFyx::ShowPages(int which) {
    for (const ChannelT& record : Channels) {
        TFennicFrame* const frames[] = {record.SignalFrame, record.AcousticsFrame,
                                        record.AcousticsLFFrame};
        // Without a frame of the wanted kind the page is left as it is, instead of going blank.
        if (frames[which] == nullptr)
            continue;
        for (int i = 0; i < 3; ++i)
            if (frames[i] != nullptr)
                frames[i]->SetVisible(i == which);
        // One input selection serves all three frames.
        TGroupBox* box = record.SignalFrame->GroupBox_Input;
        // The signal frame still owns the group and handles its events; only the place where it is
        // displayed changes.
        box->SetParent(frames[which]);
        box->SetAlign(Profile.GroupsSideBySide ? alLeft : alTop);
        box->SendToBack();
    }
    Validate();
    if (Analyzer != nullptr)
        Analyzer->UpdateStartEnabled();
}

void TFrame_SignalsFyx::ShowSignalPages() {
    ShowPages(0);
}

void TFrame_SignalsFyx::ShowAcousticsPages() {
    ShowPages(1);
}

void TFrame_SignalsFyx::ShowAcousticsLFPages() {
    ShowPages(2);
}

// Runs the checks and leaves their results in flags for SignalsValid. The microphone check comes
// second because both use the same warning marks and the first one may clear them.
void TFrame_SignalsFyx::Validate() {
    if (Profile.TransferMode >= 0)
        CheckTransferFunction();
    CheckMicrophones();
}

// Checks in two steps: first that input and responses have different sources, then that their
// quantities suit the chosen mode. Warnings are set and removed along the way.
void TFrame_SignalsFyx::CheckTransferFunction() {
    InputsDistinct = true;
    MeasurandsFit = true;
    if (Channels.empty())
        return;
    TFrame_SignalFyx* reference = Channels.back().SignalFrame;
    // Holds pointers into Channels, which is not changed while they are in use.
    std::vector<const ChannelT*> shown;
    for (const ChannelT& record : Channels)
        if (record.Channel->IsShown())
            shown.push_back(&record);

    // Input and output must not share one engine input; frames without an
    // engine input share nothing.
    InstrumentInputT* referenceInput = reference->GetInput();
    VAZInput* source = referenceInput != nullptr ? referenceInput->GetCurrentInput() : nullptr;
    bool conflict = false;
    if (source != nullptr) {
        for (const ChannelT* record : shown) {
            InstrumentInputT* input = record->SignalFrame->GetInput();
            // The input frame finds its own source here as well, but it has the same role as
            // itself and so causes no conflict.
            if (input != nullptr && input->GetCurrentInput() == source &&
                record->SignalFrame->GetRole() != reference->GetRole())
                conflict = true;
        }
    }
    if (conflict) {
        reference->ShowSameSourceWarning();
        // Every shown frame is marked, not just the one that shares the source.
        for (const ChannelT* record : shown)
            record->SignalFrame->ShowSameSourceWarning();
        InputsDistinct = false;
    } else {
        // Goes over all records, including hidden ones, so that a channel hidden since the last
        // check does not keep an old warning.
        for (const ChannelT& record : Channels)
            record.SignalFrame->HideSameSourceWarning();
    }

    // Modes 0 to 5 prescribe a quantity for each side, so each frame is judged by itself. The
    // input leads the list even if its channel is not shown, and is not added twice.
    if (TransferMode >= 0 && TransferMode < kEqualMode) {
        std::vector<TFrame_SignalFyx*> frames{reference};
        for (const ChannelT* record : shown)
            if (record->SignalFrame != reference)
                frames.push_back(record->SignalFrame);
        for (TFrame_SignalFyx* frame : frames) {
            // Fresh for each frame, as the check returns early without setting it if there is no
            // engine input.
            UnicodeString name;
            if (frame->CheckRequiredMeasurand(TransferMode, name)) {
                frame->HideMeasurandWarning();
            } else {
                MeasurandsFit = false;
                frame->ShowRequiredMeasurandWarning(name);
            }
        }
        return;
    }

    // In the remaining modes the responses are compared with the input. If channel indices 0 and 1
    // are responses and only 1 fails, the input's warning names channel 2, frame 1 is marked and
    // frame 0 is cleared.
    std::vector<int> failed;
    for (const ChannelT* record : shown) {
        const int index = record->Channel->GetInstrumentChannel()->GetIndex();
        if (!reference->MatchesChannelMeasurand(TransferMode, index))
            failed.push_back(index);
    }
    MeasurandsFit = failed.empty();
    if (failed.empty()) {
        for (const ChannelT& record : Channels)
            record.SignalFrame->HideMeasurandWarning();
        return;
    }
    reference->ShowChannelMismatchWarning(TransferMode, failed);
    // Each failing output names its own fault; the passing ones are clear.
    for (const ChannelT* record : shown) {
        if (record->SignalFrame == reference)
            continue;
        const int index = record->Channel->GetInstrumentChannel()->GetIndex();
        if (std::find(failed.begin(), failed.end(), index) != failed.end())
            record->SignalFrame->ShowInputMismatchWarning(TransferMode);
        else
            record->SignalFrame->HideMeasurandWarning();
    }
}

void TFrame_SignalsFyx::CheckMicrophones() {
    const int mode = Analyzer != nullptr ? Analyzer->GetAnalysisMode() : 0;
    // Returning before any warning is hidden matters: the marks are shared, and clearing them here
    // would wipe a same-source warning that CheckTransferFunction has just set.
    if (!Profile.IsAcoustics(mode)) {
        MicrophonesFit = true;
        return;
    }
    std::vector<TFrame_SignalFyx*> collected;
    for (const ChannelT& record : Channels) {
        if (!record.Channel->IsShown())
            continue;
        InstrumentInputT* input = record.SignalFrame->GetInput();
        VAZInput* engine = input != nullptr ? input->GetCurrentInput() : nullptr;
        Sensor* sensor = engine != nullptr ? engine->GetSensor() : nullptr;
        // A sound pressure sensor is put on its first measurand and the decibel unit directly at
        // the input. Channels with another sensor, or with none, are collected for the warning.
        if (sensor != nullptr && sensor->GetQuantityID() == SignalQuantity::SoundPressure) {
            input->SetActiveMeasurandIndex(0);
            input->SetActiveUnit(0, SignalQuantity::SoundPressureDbUnit);
        } else {
            collected.push_back(record.SignalFrame);
        }
    }
    MicrophonesFit = collected.empty();
    // First cleared everywhere, then set for the collected frames, so a channel that has gained a
    // microphone or was hidden loses its mark.
    for (const ChannelT& record : Channels)
        record.SignalFrame->HideMicrophoneWarning();
    for (TFrame_SignalFyx* frame : collected)
        frame->ShowMicrophoneWarning();
}

// Answers from the flags of the last Validate and checks nothing itself. Modes other than transfer
// function and acoustics have no conditions.
bool TFrame_SignalsFyx::SignalsValid() const {
    const int mode = Analyzer != nullptr ? Analyzer->GetAnalysisMode() : 0;
    // The first test keeps a profile without a transfer function, whose mode is negative, from
    // matching a negative analyzer mode.
    if (mode >= 0 && mode == Profile.TransferMode)
        return MeasurandsFit && InputsDistinct;
    if (Profile.IsAcoustics(mode))
        return MicrophonesFit;
    return true;
}

int TFrame_SignalsFyx::GetEstimator() const {
    const TSpeedButton* const buttons[] = {SpeedButton_H0, SpeedButton_H1, SpeedButton_H2,
                                           SpeedButton_H4, SpeedButton_Coh};
    for (int i = 0; i < kEstimators; ++i)
        if (buttons[i]->Down())
            return i;
    // Falls back to H0 if no button is down.
    return 0;
}

void TFrame_SignalsFyx::GetConfiguration(TStringList* lines) {
    if (lines == nullptr)
        return;
    lines->Add("FRFMode=" + IntToStr(ComboBox_FRFMode->ItemIndex()));
    // Taken from the first channel and not from the buttons; without channels 0 is stored.
    const int estimator = Channels.empty() ? 0 : Channels.front().Channel->GetEstimator();
    lines->Add("FRFEstimator=" + IntToStr(estimator));
}

void TFrame_SignalsFyx::SetConfiguration(ConfigIOT& reader, int part) {
    // Only part 1 of the settings concerns these pages.
    if (part != 1)
        return;
    const int mode = reader.Read("FRFMode", ComboBox_FRFMode->ItemIndex());
    // A number outside the nine modes leaves the present choice.
    if (mode >= 0 && mode < kFrfModes)
        ComboBox_FRFMode->SetItemIndex(mode);
    // A missing key stands for H0 here, whereas a missing mode keeps the present one.
    const int estimator = reader.Read("FRFEstimator", 0);
    TSpeedButton* const buttons[] = {SpeedButton_H0, SpeedButton_H1, SpeedButton_H2, SpeedButton_H4,
                                     SpeedButton_Coh};
    if (estimator >= 0 && estimator < kEstimators) {
        buttons[estimator]->SetDown(true);
        // Called directly so that units, channels and picture follow the button just pressed down.
        SpeedButton_HxClick(buttons[estimator]);
    }
}

void TFrame_SignalsFyx::ComboBox_FRFModeChange(TObject* /*Sender*/) {
    // The checks work with this copy and not with the list, so it must be taken before Validate.
    TransferMode = ComboBox_FRFMode->ItemIndex();
    Validate();
    if (Analyzer != nullptr)
        Analyzer->UpdateStartEnabled();
}

void TFrame_SignalsFyx::SpeedButton_HxClick(TObject* /*Sender*/) {
    const int estimator = GetEstimator();
    // The last channel is the input, and in that role its ApplyUnit also updates the responses.
    // They need it because coherence drops their unit while the other estimators show a quotient.
    if (!Channels.empty())
        Channels.back().SignalFrame->ApplyUnit();
    if (Analyzer == nullptr)
        return;
    // The channels are told the estimator only in the transfer-function mode; the redraw follows
    // in every mode.
    if (Analyzer->GetAnalysisMode() == Profile.TransferMode)
        for (const ChannelT& record : Channels)
            record.Channel->ShowEstimator(estimator);
    Analyzer->RedrawAllChannels();
}

// Searches by page pointer, since the input page changes its position. The result is null for an
// index without a page or a page without a record.
FennicChannelHost* TFrame_SignalsFyx::ChannelOfPage(int pageIndex) const {
    TTabSheet* page = PageControl_Signal->Pages(pageIndex);
    if (page == nullptr)
        return nullptr;
    for (const ChannelT& record : Channels)
        if (record.Page == page)
            return record.Channel;
    return nullptr;
}

void TFrame_SignalsFyx::PageControl_SignalUpdateTabColor(TObject* /*Sender*/, int Index) {
    if (FennicChannelHost* channel = ChannelOfPage(Index))
        channel->ApplyColor();
    if (Analyzer != nullptr && Analyzer->GetForm() != nullptr)
        Analyzer->GetForm()->BringToFront();
}

void TFrame_SignalsFyx::PageControl_SignalCopySettings(TObject* /*Sender*/, int Index) {
    FennicChannelHost* source = ChannelOfPage(Index);
    if (source == nullptr || Analyzer == nullptr)
        return;
    // Goes through the analyzer's channels, not the pages, and leaves out the source itself and
    // empty places.
    for (int i = 0; i < Analyzer->GetNumChannels(); ++i) {
        FennicChannelHost* target = Analyzer->GetChannel(i);
        if (target != nullptr && target != source)
            source->CopySignalSettingsTo(target);
    }
}
