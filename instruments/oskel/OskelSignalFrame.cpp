/*
 * Builds the settings panel of one scope channel and carries each choice made there to the input
 * selection, the window, the x-y orbit settings and the remote analyzers. Most handlers call a
 * worker that reports whether something changed, and ApplyChange then either switches a running
 * window on again or drops the stopped channel's data. Changes of unit and inversion just redraw,
 * since the records stay valid. SetChannel has to come before Init, and SetConfiguration restores
 * input, gain, band, measurand and unit in that order because later steps build on earlier ones.
 * Playback runs in a thread owned by the panel, whose end comes back as a window message.
 */
#include "OskelSignalFrame.h"

#include "FennicRemote.h"
#include "Formhelper.h"
#include "FrameControls.h"
#include "Heartbeat.h"
#include "Inihelper.h"
#include "InstrumentChannel.h"
#include "Numinputhelper.h"
#include "OskelChannel.h"
#include "OskelForm.h"
#include "OskelMemoryDepth.h"
#include "OskelPanels.h"
#include "RemoteInstrument.h"
#include "Sensor.h"
#include "Translate.h"
#include "VAZInput.h"
#include "Vr.h"
#include "VrMediaButton.h"
#include "wave.h"

#include <array>
#include <cmath>

namespace {

using oskel::T;

// The position of the first three texts is also the gain code and the power of ten: item 2 is code
// 2, a factor of 100. "Auto" breaks the pattern, being item 3 here but code 4 at the input.
constexpr std::array<const char*, 4> kGainTexts = {"1", "10", "100", "Auto"};
constexpr int kAutoGainItem = 3;
// Instruments that store the automatic ranging as its code write 4.
constexpr int kAutoGainCode = 4;
// Smallest distance in Hz kept between fmin and fmax.
constexpr double kBandGap = 1.0;
// Above this configuration version the inversion is stored as "Invert".
constexpr int kInvertKeyVersion = 107;
constexpr UINT kPlaybackEnded = WM_USER + 1;

// Level units are not offered: the scope shows time signals.
bool IsLevelUnit(const UnicodeString& unit) {
    // The comparison is exact, so a level unit spelled in another way would be offered.
    return unit == "dB" || unit == "dBs" || unit == "dBs²";
}

TLabel* MakeLabel(TComponent* owner, TWinControl* parent, const char* name, const char* caption,
                  int left, int top) {
    return PlaceControl<TLabel>(owner, parent, name, left, top, 120, 16, caption);
}

} // namespace

// Creates the controls and binds their handlers. The gain texts, the unit list and the band range
// follow in Init, the channel in SetChannel.
TFrame_SignalOsk::TFrame_SignalOsk(TComponent* AOwner) : TFrame(AOwner) {
    SetBounds(0, 0, 480, 232);
    // Two columns at the top, as the y-t layout puts the controls back after
    // the x-y mode had them: the input group left, the measuring group right,
    // the filter group below them; the rest below that, where the frame
    // scrolls to it. Narrow enough for the page beside the frame's bar.
    GroupBox_Input =
        PlaceControl<TGroupBox>(this, this, "GroupBox_Input", 4, 2, 220, 79, " Signaleingang ");
    Label_Input = MakeLabel(this, GroupBox_Input, "Label_Input", "Signalquelle", 8, 22);
    ComboBox_Inputs = PlaceDropDownList(this, GroupBox_Input, "ComboBox_Inputs", 88, 20);
    ComboBox_Inputs->SetWidth(124);
    Label_Gain = MakeLabel(this, GroupBox_Input, "Label_Gain", "Verstärkung", 8, 50);
    ComboBox_Gain = PlaceDropDownList(this, GroupBox_Input, "ComboBox_Gain", 132, 48);
    ComboBox_Gain->SetWidth(68);
    // The list must be owner-drawn, or OnDrawItem below would not be called and the texts would
    // not be right-justified.
    ComboBox_Gain->SetStyle(csOwnerDrawFixed);

    GroupBox_Measuring =
        PlaceControl<TGroupBox>(this, this, "GroupBox_Measuring", 228, 2, 250, 79, " Messung ");
    Label_Measurand = MakeLabel(this, GroupBox_Measuring, "Label_Measurand", "Messgröße", 8, 22);
    ComboBox_Measurand = PlaceDropDownList(this, GroupBox_Measuring, "ComboBox_Measurand", 92, 20);
    Label_Unit = MakeLabel(this, GroupBox_Measuring, "Label_Unit", "Einheit", 8, 50);
    // This list stores a number with each item. ApplyMeasurand needs that, because leaving out
    // level units makes an item's position differ from its unit number.
    ComboBox_Unit = PlaceControl<TComboBoxWithIndex>(this, GroupBox_Measuring, "ComboBox_Unit", 92,
                                                     48, 150, 21);
    ComboBox_Unit->SetStyle(csDropDownList);

    // The band edits 70 pixels apart, each label on its outer side.
    GroupBox_Filter =
        PlaceControl<TGroupBox>(this, this, "GroupBox_Filter", 4, 84, 280, 54, " Filter ");
    Label_fMin = MakeLabel(this, GroupBox_Filter, "Label_fMin", "fmin [Hz]", 8, 26);
    VrNumEdit_fmin =
        PlaceNumberEdit(this, GroupBox_Filter, "VrNumEdit_fmin", 3, 0.1, 10.0, 999.0, 72, 24);
    VrNumEdit_fmin->SetWidth(66);
    VrNumEdit_fmax =
        PlaceNumberEdit(this, GroupBox_Filter, "VrNumEdit_fmax", 3, 11.0, 1000.0, 40000.0, 142, 24);
    VrNumEdit_fmax->SetWidth(66);
    Label_fMax = MakeLabel(this, GroupBox_Filter, "Label_fMax", "fmax [Hz]", 214, 26);

    CheckBox_Invert = PlaceControl<TCheckBox>(this, this, "CheckBox_Invert", 12, 144, 200, 17,
                                              "Signal invertieren");
    CheckBox_Stat =
        PlaceControl<TCheckBox>(this, this, "CheckBox_Stat", 12, 168, 140, 17, "Signalstatistik");
    VrNumEdit_Stat = PlaceNumberEdit(this, this, "VrNumEdit_Stat", 0, 2, 2, 1000, 160, 166);
    Label_StatCountUnit = MakeLabel(this, this, "Label_StatCountUnit", "x", 236, 168);
    Bevel_Play = PlaceControl<TBevel>(this, this, "Bevel_Play", 4, 194, 300, 2);
    MediaButton = PlaceControl<VrMediaButton>(this, this, "VrMediaButton", 12, 202, 25, 25);
    Label_Play = MakeLabel(this, this, "Label_Play", "Abspielen", 44, 207);

    // Handlers are bound after all controls exist, as some reach for others: CheckBox_StatClick,
    // for one, enables the count edit and its label.
    ComboBox_Inputs->OnChange = [this](TObject* s) { ComboBox_InputsChange(s); };
    ComboBox_Gain->OnChange = [this](TObject* s) { ComboBox_GainChange(s); };
    ComboBox_Gain->OnDrawItem = [](TWinControl* c, int i, TRect& r, TOwnerDrawState) {
        ComboBox_DrawItemRightJustified(c, i, r);
    };
    ComboBox_Measurand->OnChange = [this](TObject* s) { ComboBox_MeasurandChange(s); };
    ComboBox_Unit->OnChange = [this](TObject* s) { ComboBox_UnitChange(s); };
    VrNumEdit_fmin->OnExit = [this](TObject* s) { VrNumEdit_fminExit(s); };
    VrNumEdit_fmax->OnExit = [this](TObject* s) { VrNumEdit_fmaxExit(s); };
    VrNumEdit_Stat->OnExit = [this](TObject* s) { VrNumEdit_StatExit(s); };
    CheckBox_Stat->OnClick = [this](TObject* s) { CheckBox_StatClick(s); };
    CheckBox_Invert->OnClick = [this](TObject* s) { CheckBox_InvertClick(s); };
    MediaButton->OnClick = [this](TObject* s) { VrMediaButtonClick(s); };

    // The play thread posts its end to this hidden window. A posted message is handled in the
    // thread that created the window, so PlaybackFinished can touch the controls and delete the
    // play thread.
    notice = AllocateHWnd([this](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
        if (msg == kPlaybackEnded)
            PlaybackFinished();
        return 0;
    });
}

TFrame_SignalOsk::~TFrame_SignalOsk() {
    // No end notice may reach a panel that is gone; the thread itself is
    // stopped and waited for by its owner pointer.
    DeallocateHWnd(notice);
    if (playThread)
        playThread->Terminate();
    playThread.reset();
}

// ---------------------------------------------------------------- helpers

VAZInput* TFrame_SignalOsk::EngineInput() const {
    // Null until a channel with a selected input is set; the methods below take that as "nothing
    // to do".
    return analogInput != nullptr ? analogInput->GetCurrentInput() : nullptr;
}

bool TFrame_SignalOsk::Running() const {
    return window != nullptr && window->IsRunning();
}

int TFrame_SignalOsk::Variant() const {
    return window != nullptr ? window->variant : variantWithoutWindow;
}

bool TFrame_SignalOsk::XYMode() const {
    return window != nullptr && window->displayMode == 1;
}

// In x-y mode the orbit's signal settings follow channels 1 and 2.
TFrame_SignalOrbit* TFrame_SignalOsk::OrbitSettings(int highestIndex) const {
    // OrbitSettings(1) answers for channel indexes 0 and 1, OrbitSettings(0) for index 0 alone.
    // XYMode has already ruled out a null window, but the frame returned may itself be null, so
    // callers test the result.
    if (!XYMode() || channel == nullptr || channel->index > highestIndex)
        return nullptr;
    return window->signalOrbitFrame;
}

bool TFrame_SignalOsk::Inverted() const {
    return CheckBox_Invert->Checked();
}

// The box's click handler runs once, whether the state changes or not.
void TFrame_SignalOsk::SetStatChecked(bool on) {
    // Setting Checked fires OnClick just on a real change, hence the direct call otherwise. Init
    // relies on it: the box is already off there, yet the count edit still has to be disabled.
    if (CheckBox_Stat->Checked() != on)
        CheckBox_Stat->SetChecked(on);
    else
        CheckBox_StatClick(nullptr);
}

void TFrame_SignalOsk::SetStatus(int panel, const UnicodeString& text) {
    if (channel == nullptr || channel->statusBar == nullptr)
        return;
    TStatusPanels* panels = channel->statusBar->Panels();
    if (panel >= 0 && panel < panels->Count())
        panels->Items(panel)->SetText(text);
}

// ------------------------------------------------------------- life cycle

void TFrame_SignalOsk::SetChannel(OskelChannel* ch) {
    // The window and the three selections are cached from the channel and not deleted by this
    // panel. A null channel clears them all, after which most methods return early.
    channel = ch;
    window = ch != nullptr ? ch->window : nullptr;
    analogInput = ch != nullptr ? ch->GetSelection(InputKind::In24) : nullptr;
    input10 = ch != nullptr ? ch->GetSelection(InputKind::In10) : nullptr;
    digitalInput = ch != nullptr ? ch->GetSelection(InputKind::In1) : nullptr;
}

void TFrame_SignalOsk::Init() {
    // The limits keep the gap free at both ends: fmin goes up to 1000 - 1 = 999 and fmax down to
    // 10 + 1 = 11. The edits must have their limits before the range object takes them over.
    VrNumEdit_fmin->SetupValues(1000.0 - kBandGap, 10.0, 0.1);
    VrNumEdit_fmax->SetupValues(40000.0, 1000.0, 10.0 + kBandGap);
    range = std::make_unique<RangeInputT>();
    range->SetValues(VrNumEdit_fmin, VrNumEdit_fmax, kBandGap);
    fmin = VrNumEdit_fmin->Value();
    fmax = VrNumEdit_fmax->Value();

    ComboBox_Gain->Items()->Clear();
    for (const char* gain : kGainTexts)
        ComboBox_Gain->Items()->Add(gain);
    ComboBox_Gain->SetItemIndex(0);
    // The null sender refreshes the status text without writing item 0 to the input as its gain.
    GainChanged(nullptr);

    // ApplyMeasurand clears and refills the active unit list, so one has to be appended and
    // activated before any measurand is applied.
    ComboBox_Unit->AppendList();
    ComboBox_Unit->ActivateList(ComboBox_Unit->ListCount() - 1);

    SetStatChecked(false);

    MediaButton->SetEnabled(true);
    // State 0 means nothing to play, 1 playing and 2 ready. A click in state 0 does nothing,
    // although the button is enabled here.
    playState = 0;
}

void TFrame_SignalOsk::ApplyVariant() {
    const bool full = Variant() == 2;
    // The boxes are cleared before they are hidden; otherwise a statistics or inversion setting
    // would stay in force with no control to switch it off.
    if (!full) {
        CheckBox_Stat->SetChecked(false);
        CheckBox_Invert->SetChecked(false);
    }
    for (TControl* control :
         {static_cast<TControl*>(CheckBox_Stat), static_cast<TControl*>(VrNumEdit_Stat),
          static_cast<TControl*>(Label_StatCountUnit), static_cast<TControl*>(CheckBox_Invert)})
        control->SetVisible(full);
    // Playback stays as it was in the full variant.
    if (!full) {
        for (TControl* control : {static_cast<TControl*>(MediaButton),
                                  static_cast<TControl*>(Label_Play),
                                  static_cast<TControl*>(Bevel_Play)})
            control->SetVisible(false);
    }
}

// ---------------------------------------------------------------- choices

bool TFrame_SignalOsk::ApplyInput(bool forced) {
    if (analogInput == nullptr)
        return false;
    const int position = ComboBox_Inputs->ItemIndex();
    // A negative result means the input was not changed, and 0 that it was already the current
    // one. The forced flag overrides just the 0, so a refused choice ends here in either case.
    const int result = position >= 0 ? analogInput->ChangeInput(position) : -100;
    if (result < 0 || (result == 0 && !forced))
        return false;
    VAZInput* input = EngineInput();
    if (channel != nullptr)
        channel->InputChanged(input);
    if (window != nullptr && input != nullptr)
        window->UpdateCorners(range.get(), input);
    ClearIfStopped();
    // Both memory frames get the new table, whichever display mode is showing, so that the other
    // one is up to date when the mode changes.
    if (window != nullptr && input != nullptr) {
        for (TFrame_MemSize* frame : {window->memSizeFrameYt, window->memSizeFrameXy})
            if (frame != nullptr)
                frame->BuildFrequencyTable(input);
    }
    if (TFrame_SignalOrbit* orbit = OrbitSettings(1))
        orbit->CheckQuantities();
    SendInput();
    return true;
}

bool TFrame_SignalOsk::GainChanged(TObject* sender) {
    VAZInput* input = EngineInput();
    if (input == nullptr)
        return false;
    // With a sender the chosen item is written to the input; with null the gain already set there
    // is just displayed.
    if (sender != nullptr) {
        const int item = ComboBox_Gain->ItemIndex();
        if (item == kAutoGainItem)
            input->SetGain(kAutoGainCode);
        else if (item >= 0 && item < kAutoGainItem)
            input->SetGain(static_cast<unsigned char>(item));
    }
    // The automatic code carries no amplification of its own.
    const int code = std::min<int>(input->GetGain(), 2);
    // The code counts the factors of ten: 0 gives 1, 1 gives 10 and 2 gives 100. The cap above
    // keeps the automatic code 4 from showing as 10000.
    int factor = 1;
    for (int i = 0; i < code; ++i)
        factor *= 10;
    SetStatus(OskelChannel::kPanelGain, T("V: ") + IntToStr(factor));
    return true;
}

bool TFrame_SignalOsk::ApplyMeasurand() {
    VAZInput* input = EngineInput();
    Sensor* sensor = input != nullptr ? input->GetSensor() : nullptr;
    if (sensor == nullptr)
        return false;
    // The result tells the caller whether to restart, but the steps below run even without a
    // change, because SetConfiguration uses this method to bring the unit list and status text in
    // line.
    const bool changed = analogInput->SetActiveMeasurandIndex(ComboBox_Measurand->ItemIndex()) == 1;
    const int t = analogInput->GetActiveTimeIndex();
    SetStatus(OskelChannel::kPanelQuantity, sensor->GetQuantityShortName(t));

    // Each item keeps the sensor's own unit number. If unit 1 of three is a level unit, the list
    // has two items with the values 0 and 2.
    ComboBox_Unit->ClearList(ComboBox_Unit->ActiveList());
    const int count = sensor->GetUnitCount(t);
    for (int unit = 0; unit < count; ++unit) {
        const UnicodeString name = sensor->GetQuantityUnit(t, static_cast<unsigned>(unit));
        if (!IsLevelUnit(name))
            ComboBox_Unit->AppendItem(name, unit);
    }
    ComboBox_Unit->ActivateList(ComboBox_Unit->ActiveList());
    // ApplyUnit reads the unit from the box, so the one stored for this measurand must be selected
    // first.
    ComboBox_Unit->SetItemIndexOf(analogInput->GetActiveUnit(t));
    ApplyUnit();
    ClearIfStopped();
    if (TFrame_SignalOrbit* orbit = OrbitSettings(0))
        orbit->FollowMeasurand();
    SendTimeIndex();
    return changed;
}

void TFrame_SignalOsk::ApplyUnit() {
    VAZInput* input = EngineInput();
    Sensor* sensor = input != nullptr ? input->GetSensor() : nullptr;
    if (sensor == nullptr)
        return;
    // With no item selected the previous unit and factor stay in force.
    const int unit = ComboBox_Unit->GetValue();
    if (unit < 0)
        return;
    const int t = analogInput->GetActiveTimeIndex();
    analogInput->SetActiveUnit(t, unit);
    unitFactor = sensor->GetQuantityMultiplier(t, static_cast<unsigned>(unit));
    if (channel != nullptr)
        channel->UpdateUnitText();
    // A new unit changes the display, not the samples, so the traces are redrawn and the records
    // kept. The trigger level is then processed again, now with the new unit in place.
    RedrawIfData();
    if (window != nullptr && window->VrNumEdit_TriggerLevel != nullptr)
        window->VrNumEdit_TriggerLevelExit(nullptr);
    if (TFrame_SignalOrbit* orbit = OrbitSettings(0))
        orbit->FollowMeasurand();
}

bool TFrame_SignalOsk::FminChanged(bool forced) {
    if (!range)
        return false;
    // A result below 1 means that the limit did not move. The window forces the call when it
    // connects a remote analyzer, so that the limit is sent although nobody changed it.
    if (range->ChangeLo() < 1 && !forced)
        return false;
    if (window != nullptr && EngineInput() != nullptr)
        window->CheckCorners(range.get(), EngineInput());
    ClearIfStopped();
    fmin = VrNumEdit_fmin->Value();
    if (window != nullptr)
        window->SendHighPassMinimum();
    if (TFrame_SignalOrbit* orbit = OrbitSettings(0))
        orbit->FollowBandLimits();
    return true;
}

bool TFrame_SignalOsk::FmaxChanged(bool forced) {
    if (!range)
        return false;
    if (range->ChangeHi() < 1 && !forced)
        return false;
    ClearIfStopped();
    // The member is renewed before the window and the orbit are told, so either of them reads the
    // new limit. The same order holds for fmin.
    fmax = VrNumEdit_fmax->Value();
    if (window != nullptr)
        window->SendLowPassMaximum();
    if (TFrame_SignalOrbit* orbit = OrbitSettings(0))
        orbit->FollowBandLimits();
    return true;
}

bool TFrame_SignalOsk::SetLimits(double highestFmax, double highestStatCount) {
    // Lowering a maximum can pull the entered value down with it. For the count this shows by
    // comparing the text before and after; the result is true if either the band or the count
    // changed.
    bool changed = range && range->ChangeHiMax(highestFmax) > 0;
    if (changed)
        range->FillValues();
    const UnicodeString before = VrNumEdit_Stat->Text();
    VrNumEdit_Stat->SetMaxValue(highestStatCount);
    changed = VrNumEdit_Stat->Text() != before || changed;
    fmax = VrNumEdit_fmax->Value();
    return changed;
}

int TFrame_SignalOsk::GetRecordCount() const {
    if (!CheckBox_Stat->Checked())
        return 1;
    // Rounds to the nearest whole number, halves upwards: 4.5 + 0.5 gives 5.
    return static_cast<int>(std::floor(VrNumEdit_Stat->Value() + 0.5));
}

void TFrame_SignalOsk::ApplyChange(bool changed) {
    if (!changed)
        return;
    // A running window is switched on again instead of being cleared; when it is stopped, records
    // taken with the old settings would no longer match the panel and are dropped.
    if (Running())
        window->SwitchOn();
    else
        ClearIfStopped();
}

void TFrame_SignalOsk::ClearIfStopped() {
    if (channel != nullptr && !Running())
        channel->ClearData();
}

void TFrame_SignalOsk::RedrawIfData() {
    if (window != nullptr && channel != nullptr && channel->completeRecords > 0)
        window->RedrawTraces();
}

void TFrame_SignalOsk::SendTimeIndex() {
    if (window == nullptr || channel == nullptr || !window->RemoteInstruments || analogInput == nullptr)
        return;
    // The record lives on the stack, so receivers can use the pointer just during the call.
    FennicChannelRecordT record;
    record.HostChannel = channel->index;
    record.Argument = analogInput->GetActiveTimeIndex();
    window->RemoteInstruments->SendMessageToRIs(kRemoteTimeIndex, &record);
}

void TFrame_SignalOsk::SendInput() {
    // Unlike SendTimeIndex this goes out without a selected input as well; Object is then null.
    if (window == nullptr || channel == nullptr || !window->RemoteInstruments)
        return;
    FennicChannelRecordT record;
    record.HostChannel = channel->index;
    record.Object = EngineInput();
    window->RemoteInstruments->SendMessageToRIs(kRemoteInput, &record);
}

// --------------------------------------------------------------- playback

void TFrame_SignalOsk::ShowPlaySymbol(bool enabled) {
    MediaButton->SetSymbol(msPlay);
    MediaButton->SetEnabled(enabled);
}

void TFrame_SignalOsk::EnablePlayback() {
    ShowPlaySymbol(true);
    playState = 2;
}

void TFrame_SignalOsk::ResetPlayback() {
    // Stopping merely asks the thread to end, and the state becomes 0 at once. The thread object
    // remains until its notice arrives, and StartPlayback refuses to start another one meanwhile.
    if (playState == 1)
        StopPlayback();
    ShowPlaySymbol(false);
    playState = 0;
}

void TFrame_SignalOsk::StopPlayback() {
    if (playState != 1)
        return;
    if (playThread) {
        // Its end arrives as a posted notice (PlaybackFinished).
        playThread->Terminate();
    } else {
        MediaButton->SetSymbol(msPlay);
        playState = 2;
    }
}

void TFrame_SignalOsk::StartPlayback() {
    if (playState == 1 || playThread || channel == nullptr || window == nullptr ||
        window->memSizeFrame == nullptr)
        return;
    const double rate = window->memSizeFrame->GetSampleRate();
    // The smaller of the two counts is used, so the thread is not given more samples than the
    // buffer holds.
    const int n = std::min<int>(channel->displayCount, static_cast<int>(channel->displayBuffer.size()));
    // Written as a negation so that a NaN rate is refused too. Rates below 1 would be cut to 0 by
    // the conversion to unsigned.
    if (n <= 0 || !(rate >= 1.0))
        return;
    // Created suspended, so that the sound data and the end notice are in place before Start. If
    // CreateWav fails, the local pointer deletes the thread and the panel's state is unchanged.
    auto thread = std::make_unique<PlayThreadT>(true);
    // The panel owns the thread and deletes it once the end notice arrived.
    thread->SetFreeOnTerminate(false);
    if (thread->CreateWav(channel->displayBuffer.data(), static_cast<unsigned>(n),
                          static_cast<unsigned>(rate)) != 0)
        return;
    thread->PostTerminationNotice(notice, kPlaybackEnded);
    playThread = std::move(thread);
    playThread->Start();
    MediaButton->SetSymbol(msStop);
    playState = 1;
}

void TFrame_SignalOsk::PlaybackFinished() {
    if (playThread) {
        // The notice can arrive while the thread is still finishing, so its end is awaited before
        // the object is deleted.
        playThread->WaitFor();
        playThread.reset();
    }
    playState = 2;
    MediaButton->SetSymbol(msPlay);
    // Starting playback has reset the buttons of all channels; here those with complete records
    // become playable again.
    if (window != nullptr)
        window->EnableAllPlayback();
}

// --------------------------------------------------------------- settings

void TFrame_SignalOsk::GetConfiguration(TStringList* list, const UnicodeString& suffix) {
    if (list == nullptr)
        return;
    const UnicodeString id = analogInput != nullptr ? analogInput->GetActiveChannelID() : UnicodeString();
    // Each line is key, suffix and value joined with nothing added between them. The input is
    // stored by its ID, not its list position, so it is still found when the list is ordered
    // differently.
    list->Add("Input" + suffix + id);
    list->Add("Gain" + suffix + IntToStr(ComboBox_Gain->ItemIndex()));
    list->Add("fmin" + suffix + VrNumEdit_fmin->Text());
    list->Add("fmax" + suffix + VrNumEdit_fmax->Text());
    if (analogInput != nullptr)
        analogInput->GetTimeIndexConfiguration(list, suffix);
    // The unit number is stored, not the position in the list, which matches SetItemIndexOf when
    // reading.
    list->Add("Unit" + suffix + IntToStr(ComboBox_Unit->GetValue()));
    if (Variant() != 2)
        return;
    list->Add("StatisticsOn" + suffix + IntToStr(CheckBox_Stat->Checked() ? 1 : 0));
    list->Add("StatCount" + suffix + VrNumEdit_Stat->Text());
    list->Add("Invert" + suffix + IntToStr(CheckBox_Invert->Checked() ? 1 : 0));
}

void TFrame_SignalOsk::ReadBandLimits(ConfigIOT& reader, const UnicodeString& suffix) {
    if (!range)
        return;
    // A missing key falls back to the present value. Both limits go to the range in one call, so
    // that moving the band from 10-100 to 500-2000 Hz does not set the new fmin against the old
    // fmax.
    const double low = reader.Read("fmin" + suffix, VrNumEdit_fmin->Value());
    const double high = reader.Read("fmax" + suffix, VrNumEdit_fmax->Value());
    if (range->ChangeLoHi(low, high) > 0) {
        range->FillValues();
        if (window != nullptr && EngineInput() != nullptr)
            window->CheckCorners(range.get(), EngineInput());
        fmin = VrNumEdit_fmin->Value();
        fmax = VrNumEdit_fmax->Value();
    }
}

void TFrame_SignalOsk::SetConfiguration(ConfigIOT& reader, const UnicodeString& suffix, int kind) {
    // Kind 3 reads the band limits alone and remembers in bandLimitsFound whether the settings
    // held any. Kind 1 reads everything, and other kinds are ignored.
    if (kind == 3) {
        bandLimitsFound = reader.Contains("fmin" + suffix) || reader.Contains("fmax" + suffix);
        if (bandLimitsFound)
            ReadBandLimits(reader, suffix);
        return;
    }
    if (kind != 1)
        return;

    const UnicodeString id = reader.Read("Input" + suffix, UnicodeString());
    const int position = analogInput != nullptr && !id.IsEmpty() ? analogInput->IndexOfInputID(id) : -1;
    if (position >= 0 && position < ComboBox_Inputs->Items()->Count()) {
        ComboBox_Inputs->SetItemIndex(position);
        // Forced, because the stored input may already be the current one and the channel, tables
        // and analyzers must be updated all the same.
        ApplyInput(true);
    }

    int gain = reader.Read("Gain" + suffix, ComboBox_Gain->ItemIndex());
    // A stored 4 selects item 3, and GainChanged turns that back into code 4 for the input.
    if (gain == kAutoGainCode)
        gain = kAutoGainItem;
    SelectStoredIndex(ComboBox_Gain, gain);
    GainChanged(ComboBox_Gain);

    // Comes after the input, since ApplyInput adjusts the corners of this same range and would
    // otherwise work on the restored limits.
    ReadBandLimits(reader, suffix);

    if (analogInput != nullptr && EngineInput() != nullptr) {
        SelectStoredIndex(ComboBox_Measurand,
                          analogInput->SetTimeIndexConfiguration(reader, suffix));
        ApplyMeasurand();
    }

    // ApplyMeasurand has just refilled the list and selected that measurand's unit; read any
    // earlier, the stored unit would be overwritten.
    ComboBox_Unit->SetItemIndexOf(reader.Read("Unit" + suffix, ComboBox_Unit->GetValue()));
    ApplyUnit();

    if (Variant() != 2)
        return;
    SetStatChecked(reader.Read("StatisticsOn" + suffix, CheckBox_Stat->Checked() ? 1 : 0) != 0);
    VrNumEdit_Stat->SetText(reader.Read("StatCount" + suffix, VrNumEdit_Stat->Text()));
    // Setting the text does not leave the edit, so its exit handler is called by hand to take the
    // count over.
    VrNumEdit_StatExit(nullptr);
    // Read as the window reads it: without a version the settings count as new.
    const int version = window != nullptr ? window->GetConfigVersion(&reader)
                                          : GetIntVersion(reader.Read("Version", "99.99"));
    const bool recent = version > kInvertKeyVersion;
    // Version 107 still reads "Reverse", version 108 reads "Invert". GetConfiguration writes the
    // newer key.
    const UnicodeString invertKey = recent ? "Invert" : "Reverse";
    CheckBox_Invert->SetChecked(reader.Read(invertKey + suffix, CheckBox_Invert->Checked() ? 1 : 0) != 0);
}

// ---------------------------------------------------------------- handlers

void TFrame_SignalOsk::ComboBox_InputsChange(TObject*) {
    ApplyChange(ApplyInput(false));
}

void TFrame_SignalOsk::ComboBox_GainChange(TObject*) {
    // The result is ignored: a new gain neither restarts the measurement nor clears data.
    GainChanged(ComboBox_Gain);
}

void TFrame_SignalOsk::ComboBox_MeasurandChange(TObject*) {
    ApplyChange(ApplyMeasurand());
}

void TFrame_SignalOsk::ComboBox_UnitChange(TObject*) {
    ApplyUnit();
}

void TFrame_SignalOsk::VrNumEdit_fminExit(TObject*) {
    ApplyChange(FminChanged(false));
}

void TFrame_SignalOsk::VrNumEdit_fmaxExit(TObject*) {
    ApplyChange(FmaxChanged(false));
}

void TFrame_SignalOsk::VrNumEdit_StatExit(TObject*) {
    // Leaving the edit untouched must not restart a running measurement or clear a stopped one.
    if (!VrNumEdit_Stat->Changed())
        return;
    if (channel != nullptr)
        channel->UpdateStatisticsMode();
    ApplyChange(true);
}

void TFrame_SignalOsk::CheckBox_StatClick(TObject*) {
    const bool on = CheckBox_Stat->Checked();
    VrNumEdit_Stat->SetEnabled(on);
    Label_StatCountUnit->SetEnabled(on);
    if (channel != nullptr)
        channel->UpdateStatisticsMode();
    // The box decides whether GetRecordCount gives 1 or the entered count, so the records taken so
    // far no longer fit.
    ApplyChange(true);
}

void TFrame_SignalOsk::CheckBox_InvertClick(TObject*) {
    // Inversion needs no new measurement, so the existing records are just drawn again.
    RedrawIfData();
}

void TFrame_SignalOsk::VrMediaButtonClick(TObject*) {
    if (playState == 1) {
        StopPlayback();
    } else if (playState == 2) {
        // The reset covers this channel too and puts it into state 0 with its button disabled, so
        // it has to be enabled again before it starts.
        if (window != nullptr)
            window->ResetAllPlayback();
        EnablePlayback();
        StartPlayback();
    }
}

// ------------------------------------------------ window side of playback

void TForm_Oskel::ResetAllPlayback() {
    // Channels without a panel are skipped; one that is playing is told to stop.
    for (const auto& ch : channels)
        if (ch && ch->signalFrame != nullptr)
            ch->signalFrame->ResetPlayback();
}

void TForm_Oskel::EnableAllPlayback() {
    // Without a complete record there is nothing to play, so such a channel keeps its present
    // state.
    for (const auto& ch : channels)
        if (ch && ch->signalFrame != nullptr && ch->completeRecords > 0)
            ch->signalFrame->EnablePlayback();
}
