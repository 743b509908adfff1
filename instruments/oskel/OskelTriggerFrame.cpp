// The window's trigger page: mode, source, level and slope, the pre- and
// post-trigger times and the options that shape the record, and how a change
// reaches the acquisition. Mode and level go to a running trigger directly;
// every other change restarts a running instrument so that its chains are
// built anew.
#include "OskelChannel.h"
#include "OskelForm.h"
#include "OskelMemoryDepth.h"
#include "OskelPanels.h"
#include "OskelSignalFrame.h"
#include "OskelTiming.h"
#include "OskelTrigger.h"
#include "RemoteInstrument.h"
#include "VAZTrig.h"

#include <algorithm>

namespace {

using oskel::T;

// Whether an exit handler has a new value to act on: the value differs from
// the one it last acted on (before the first time, the edit's own test
// decides). Repeated calls with the same value thus do nothing.
bool TakeChange(const VrNumEdit* edit, bool& known, double& seen) {
    if (edit == nullptr)
        return false;
    const double value = edit->Value();
    // Once a value is known, repeats are filtered by comparison: after 5 was seen, another 5 gives
    // false, 7 gives true and a second 7 false again. The value is recorded even if the first call
    // reports no change, so later calls have something to compare with.
    const bool changed = known ? value != seen : edit->Changed();
    known = true;
    seen = value;
    return changed;
}

} // namespace

// Finds the analog channel behind triggerChannel by comparing base class pointers, the type in
// which the window keeps its source. The result is null while the digital channel is the source,
// which is what makes the level marker's mouse handlers do nothing then.
OskelChannel* TForm_Oskel::TriggerSourceChannel() const {
    for (const auto& channel : channels)
        if (channel != nullptr && triggerChannel == static_cast<TriggerChannelT*>(channel.get()))
            return channel.get();
    return nullptr;
}

// Prepares the marker images and connects the page's controls to their handlers. Controls that do
// not exist are skipped, so the form may lack any of them.
void TForm_Oskel::InitTrigger() {
    for (const auto& channel : channels) {
        if (channel == nullptr)
            continue;
        // The images are drawn once per channel. Colouring runs at every call, so a changed
        // channel colour is taken over without drawing again.
        if (channel->markerImages == nullptr) {
            channel->markerImages = std::make_unique<TriggerBitmapCollectionT>();
            channel->markerImages->DrawDefaultImages();
        }
        channel->markerImages->Colourize(channel->colour);
    }
    // The control's type is left open because radio buttons, check boxes, panels and status bars
    // all go through here, having OnClick in common.
    auto bindClick = [this](auto* control, void (TForm_Oskel::*handler)(TObject*)) {
        if (control != nullptr)
            control->OnClick = [this, handler](TObject* sender) { (this->*handler)(sender); };
    };
    bindClick(RadioButton_TriggerFree, &TForm_Oskel::RadioButton_TriggerModeClick);
    bindClick(RadioButton_TriggerNormal, &TForm_Oskel::RadioButton_TriggerModeClick);
    bindClick(RadioButton_TriggerSingle, &TForm_Oskel::RadioButton_TriggerModeClick);
    bindClick(RadioButton_Rising, &TForm_Oskel::RadioButton_TriggerClick);
    bindClick(RadioButton_Falling, &TForm_Oskel::RadioButton_TriggerClick);
    bindClick(RadioButton_analog, &TForm_Oskel::RadioButton_analogClick);
    bindClick(RadioButton_digital, &TForm_Oskel::RadioButton_digitalClick);
    bindClick(CheckBox_Posttrigger, &TForm_Oskel::CheckBox_PosttriggerClick);
    bindClick(CheckBox_2n, &TForm_Oskel::CheckBox_2nClick);
    bindClick(CheckBox_OneTriggerPerFrame, &TForm_Oskel::CheckBox_OneTriggerPerFrameClick);
    bindClick(Panel_DTrigger, &TForm_Oskel::Panel_DTriggerClick);
    for (TStatusBar* bar : StatusBars) {
        bindClick(bar, &TForm_Oskel::StatusBar_Click);
        // OnClick carries no coordinates, so the mouse-down handler records the position that
        // StatusBar_Click looks at afterwards.
        if (bar != nullptr)
            bar->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
                StatusBar_MouseDown(s, b, sh, x, y);
            };
    }
    auto bindExit = [this](VrNumEdit* edit, void (TForm_Oskel::*handler)(TObject*)) {
        if (edit != nullptr)
            edit->OnExit = [this, handler](TObject* sender) { (this->*handler)(sender); };
    };
    bindExit(VrNumEdit_TriggerLevel, &TForm_Oskel::VrNumEdit_TriggerLevelExit);
    bindExit(VrNumEdit_Pretrigger, &TForm_Oskel::VrNumEdit_PretriggerExit);
    bindExit(VrNumEdit_Posttrigger, &TForm_Oskel::VrNumEdit_PosttriggerExit);
    if (ComboBox_TriggerSource != nullptr) {
        // The list draws its own entries so that each can appear in its channel's colour.
        ComboBox_TriggerSource->SetStyle(csOwnerDrawFixed);
        ComboBox_TriggerSource->ItemHeight = 15;
        ComboBox_TriggerSource->OnChange = [this](TObject* s) { ComboBox_TriggerSourceChange(s); };
        ComboBox_TriggerSource->OnDrawItem = [this](TWinControl* c, int i, TRect& r,
                                                    TOwnerDrawState st) {
            ComboBox_TriggerSourceDrawItem(c, i, r, st);
        };
    }
    if (ComboBox_dTriggerSource != nullptr)
        ComboBox_dTriggerSource->OnChange = [this](TObject* s) { ComboBox_dTriggerSourceChange(s); };
    if (Image_Trigger_Y != nullptr) {
        Image_Trigger_Y->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x,
                                              int y) { Image_Trigger_YMouseDown(s, b, sh, x, y); };
        Image_Trigger_Y->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) {
            Image_Trigger_YMouseMove(s, sh, x, y);
        };
        Image_Trigger_Y->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x,
                                            int y) { Image_Trigger_YMouseUp(s, b, sh, x, y); };
    }
}

// ------------------------------------------------------------------- mode

void TForm_Oskel::RadioButton_TriggerModeClick(TObject* /*Sender*/) {
    if (RadioButton_TriggerFree != nullptr && RadioButton_TriggerFree->Checked())
        triggerMode = 0;
    else if (RadioButton_TriggerNormal != nullptr && RadioButton_TriggerNormal->Checked())
        triggerMode = 1;
    else if (RadioButton_TriggerSingle != nullptr && RadioButton_TriggerSingle->Checked())
        triggerMode = 2;
    else
        return;
    if (triggerChannel == nullptr)
        return;
    if (triggerMode == 2) {
        // Rearm checks for itself whether the channel is armed and has a module; if not, just the
        // finished state is cleared.
        triggerChannel->Rearm();
        return;
    }
    // Outside single mode the count is set to -1 in place of the 1 that Rearm sends. Until the
    // instrument runs, is synchronised and has settled, the module is left alone.
    if (IsRunning() && synchronised && settled && triggerChannel->triggerModule != nullptr)
        triggerChannel->triggerModule->SetTriggerCount(-1);
}

// Releases the next single record. A click in another mode, or before the current record is
// complete, does nothing.
void TForm_Oskel::Panel_DTriggerClick(TObject* /*Sender*/) {
    if (triggerMode != 2 || triggerChannel == nullptr || !triggerChannel->complete)
        return;
    triggerChannel->Rearm();
    // Rearm neither redraws nor marks a change, so the status has to be shown here.
    triggerChannel->ShowStatus();
}

void TForm_Oskel::Label_DTriggerClick(TObject* Sender) {
    Panel_DTriggerClick(Sender);
}

void TForm_Oskel::StatusBar_MouseDown(TObject* /*Sender*/, TMouseButton /*Button*/,
                                      TShiftState /*Shift*/, int X, int Y) {
    statusBarMouse = TPoint{X, Y};
}

void TForm_Oskel::StatusBar_Click(TObject* Sender) {
    auto* bar = dynamic_cast<TStatusBar*>(Sender);
    if (bar == nullptr || bar->Tag < 0 || bar->Tag > 3)
        return;
    OskelChannel* channel = GetChannel(static_cast<int>(bar->Tag));
    // Only the status bar of the channel that is the trigger source reacts. While the digital
    // channel is the source, none of them does.
    if (channel == nullptr || static_cast<TriggerChannelT*>(channel) != triggerChannel)
        return;
    // The trigger panel is taken to be the rightmost part of the bar. With a client width of 600
    // and a panel width of 120, clicks left of 480 are ignored.
    if (statusBarMouse.X < bar->ClientWidth() - triggerPanelWidth)
        return;
    Panel_DTriggerClick(Sender);
}

// ------------------------------------------------------------ level, slope

void TForm_Oskel::RadioButton_TriggerClick(TObject* /*Sender*/) {
    if (triggerChannel == nullptr)
        return;
    const bool rising = RadioButton_Rising != nullptr && RadioButton_Rising->Checked();
    // Like the level, the slope is every channel's, so that a channel that
    // becomes the source later triggers on the slope the page shows.
    for (const auto& channel : channels)
        if (channel != nullptr)
            channel->risingEdge = rising;
    if (digitalChannel != nullptr)
        digitalChannel->risingEdge = rising;
    // The source already has the value from the loop above; this call is for EdgeChanged, which
    // exchanges the marker image.
    triggerChannel->SetRisingEdge(rising);
    // The slope reaches the engine when the trigger is connected, so a running instrument is
    // switched on anew to rebuild its chain.
    if (IsRunning())
        SwitchOn();
}

void TForm_Oskel::VrNumEdit_TriggerLevelExit(TObject* /*Sender*/) {
    if (!TakeChange(VrNumEdit_TriggerLevel, levelSeenKnown, levelSeen))
        return;
    // The edit is known to exist at this point, because TakeChange returns false for null.
    const double value = VrNumEdit_TriggerLevel->Value();
    for (const auto& channel : channels)
        if (channel != nullptr)
            channel->SetLevel(value);
    // Every channel stores the level but only the source applies it, so a channel chosen later
    // starts with the level the page shows.
    if (triggerChannel != nullptr)
        triggerChannel->ApplyLevel();
}

// Converts a chart row to an axis value, moves the helper line there and puts the value into the
// edit. Calling the edit's exit handler sends dragged and typed levels the same way, and mouse
// moves that do not alter the value end in TakeChange.
void TForm_Oskel::DragTriggerLevel(int y) {
    OskelChannel* channel = TriggerSourceChannel();
    if (channel == nullptr || channel->axis == nullptr || ChartTool_TriggerLine == nullptr ||
        VrNumEdit_TriggerLevel == nullptr)
        return;
    ChartTool_TriggerLine->Value = channel->axis->CalcPosPoint(y);
    VrNumEdit_TriggerLevel->SetValue(ChartTool_TriggerLine->Value);
    VrNumEdit_TriggerLevelExit(VrNumEdit_TriggerLevel);
}

void TForm_Oskel::Image_Trigger_YMouseDown(TObject* /*Sender*/, TMouseButton Button,
                                           TShiftState /*Shift*/, int /*X*/, int Y) {
    if (Button != mbLeft)
        return;
    OskelChannel* channel = TriggerSourceChannel();
    if (channel == nullptr || ChartTool_TriggerLine == nullptr || Image_Trigger_Y == nullptr)
        return;
    // The line is tied to the source's axis before it is shown, since its value is read on that
    // axis.
    ChartTool_TriggerLine->SetAxis(channel->axis);
    ChartTool_TriggerLine->Pen.Color = channel->colour;
    ChartTool_TriggerLine->SetActive(true);
    // Y counts from the image's top edge, the axis from the chart's: an image at 115 clicked at 5
    // means row 120. Top has to be read anew for every event, because DrawMarker moves the image
    // during the drag.
    DragTriggerLevel(Image_Trigger_Y->Top() + Y);
}

void TForm_Oskel::Image_Trigger_YMouseMove(TObject* /*Sender*/, TShiftState Shift, int /*X*/,
                                           int Y) {
    if (!Shift.Contains(ssLeft) || Image_Trigger_Y == nullptr || TriggerSourceChannel() == nullptr)
        return;
    DragTriggerLevel(Image_Trigger_Y->Top() + Y);
}

void TForm_Oskel::Image_Trigger_YMouseUp(TObject* /*Sender*/, TMouseButton /*Button*/,
                                         TShiftState /*Shift*/, int /*X*/, int /*Y*/) {
    // Only the helper line goes away; the level was applied with each move, so nothing remains to
    // be stored.
    if (ChartTool_TriggerLine != nullptr)
        ChartTool_TriggerLine->SetActive(false);
}

// ----------------------------------------------------------------- source

void TForm_Oskel::ComboBox_TriggerSourceChange(TObject* /*Sender*/) {
    // While the digital input triggers, the analog list only keeps its
    // choice; the window never refers to an analog trigger part then.
    if (RadioButton_digital != nullptr && RadioButton_digital->Checked())
        return;
    const int index = ComboBox_TriggerSource != nullptr ? ComboBox_TriggerSource->ItemIndex() : -1;
    OskelChannel* channel = GetChannel(index);
    if (channel == nullptr)
        return;
    // Must be read before SwitchOff, or the restart at the end would not take place.
    const bool restart = IsRunning();
    // The old source's trigger is detached while it still is the source:
    // stopping detaches only the trigger channel and the shown channels, and
    // an old source no longer shown would keep its module after the engine
    // freed it.
    if (restart && static_cast<TriggerChannelT*>(channel) != triggerChannel)
        SwitchOff();
    triggerChannel = channel;
    if (Label_TriggerLevel != nullptr && channel->signalFrame != nullptr &&
        channel->signalFrame->ComboBox_Unit != nullptr)
        Label_TriggerLevel->SetCaption(channel->signalFrame->ComboBox_Unit->Text());
    // Redraws the marker for the new source with its own colour and against its own axis.
    triggerChannel->EdgeChanged();
    if (restart)
        SwitchOn();
}

void TForm_Oskel::ComboBox_TriggerSourceDrawItem(TWinControl* /*Control*/, int Index, TRect& Rect,
                                                 TOwnerDrawState /*State*/) {
    if (ComboBox_TriggerSource == nullptr)
        return;
    TCanvas& canvas = ComboBox_TriggerSource->Canvas();
    const OskelChannel* channel = GetChannel(Index);
    canvas.Brush.Color = channel != nullptr ? channel->colour : clWhite;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(Rect);
    canvas.Font.Color = clWhite;
    const TListItems* items = ComboBox_TriggerSource->Items();
    // The index is checked against the list, so an entry outside it gets a background but no text.
    if (Index >= 0 && Index < items->Count())
        canvas.TextOut(Rect.Left, Rect.Top, items->Strings(Index));
}

void TForm_Oskel::ComboBox_dTriggerSourceChange(TObject* /*Sender*/) {
    if (digitalChannel == nullptr || ComboBox_dTriggerSource == nullptr)
        return;
    const int index = ComboBox_dTriggerSource->ItemIndex();
    // No selection, no input object or a refused change (a negative result) ends here, and a
    // running instrument goes on undisturbed.
    if (index < 0 || digitalChannel->GetInput1() == nullptr ||
        digitalChannel->GetInput1()->ChangeInput(index) < 0)
        return;
    // The input is changed in any case; the restart is needed only if the digital channel is the
    // one that triggers.
    if (IsRunning() && triggerChannel == static_cast<TriggerChannelT*>(digitalChannel.get()))
        SwitchOn();
}

// Stops the instrument while the digital channel still is the source, so that its trigger part is
// detached, then exchanges the controls and starts again.
void TForm_Oskel::RadioButton_analogClick(TObject* /*Sender*/) {
    if (RadioButton_analog == nullptr || !RadioButton_analog->Checked())
        return;
    const bool wasRunning = IsRunning();
    if (wasRunning)
        SwitchOff();
    if (digitalChannel != nullptr) {
        DeactivateInput(digitalChannel->GetInput1());
        digitalChannel->HidePanel();
    }
    if (orbitChartFrame != nullptr)
        orbitChartFrame->SetDigitalTrigger(false);
    if (signalOrbitFrame != nullptr)
        signalOrbitFrame->EnableFilterMode(false);
    if (ComboBox_dTriggerSource != nullptr)
        ComboBox_dTriggerSource->Hide();
    if (ComboBox_TriggerSource != nullptr)
        ComboBox_TriggerSource->Show();
    // The instrument is stopped by now, so this call sets source, unit label and marker without a
    // restart of its own. It relies on the digital button being unchecked, as it would return at
    // once otherwise.
    ComboBox_TriggerSourceChange(nullptr);
    if (Label_TriggerLevel != nullptr)
        Label_TriggerLevel->Show();
    if (VrNumEdit_TriggerLevel != nullptr)
        VrNumEdit_TriggerLevel->Show();
    if (Image_Trigger_Y != nullptr)
        Image_Trigger_Y->Show();
    if (wasRunning)
        SwitchOn();
}

// Counterpart of RadioButton_analogClick: stop with the old source still set, activate the digital
// input, make its channel the source, exchange the controls and restart if the instrument was
// running.
void TForm_Oskel::RadioButton_digitalClick(TObject* /*Sender*/) {
    if (RadioButton_digital == nullptr || !RadioButton_digital->Checked() || digitalChannel == nullptr)
        return;
    const bool wasRunning = IsRunning();
    if (wasRunning)
        SwitchOff();
    ActivateInput(digitalChannel->GetInput1());
    triggerChannel = digitalChannel.get();
    if (ComboBox_TriggerSource != nullptr)
        ComboBox_TriggerSource->Hide();
    if (ComboBox_dTriggerSource != nullptr)
        ComboBox_dTriggerSource->Show();
    // Passes the list's selection on to the input. With the instrument stopped, the handler does
    // not start it, so there is one start at the end.
    ComboBox_dTriggerSourceChange(nullptr);
    // The analog channels write the status bars through their own ShowStatus. With the digital
    // channel as source, the text in those panels is replaced by "inactive" so that no old
    // percentage remains.
    const UnicodeString inactive = T("Trigger") + ": " + T("Inaktiv");
    for (TStatusBar* bar : StatusBars) {
        if (bar == nullptr)
            continue;
        if (TStatusPanel* panel = bar->Panels()->Items(OskelChannel::kPanelTrigger))
            panel->SetText(inactive);
        bar->Invalidate();
    }
    if (Label_TriggerLevel != nullptr)
        Label_TriggerLevel->Hide();
    if (VrNumEdit_TriggerLevel != nullptr)
        VrNumEdit_TriggerLevel->Hide();
    if (Image_Trigger_Y != nullptr)
        Image_Trigger_Y->Hide();
    digitalChannel->ShowPanel();
    if (orbitChartFrame != nullptr)
        orbitChartFrame->SetDigitalTrigger(true);
    if (signalOrbitFrame != nullptr)
        signalOrbitFrame->EnableFilterMode(true);
    if (wasRunning)
        SwitchOn();
}

// Brings the page to the wanted source from code. Either path ends in the same click handler, so
// inputs, controls and source are set up even if the button already had the right state.
void TForm_Oskel::SetDigitalTrigger(bool digital) {
    TRadioButton* button = digital ? RadioButton_digital : RadioButton_analog;
    if (button == nullptr)
        return;
    if (button->Checked()) {
        // Checking an already checked button runs no handler.
        if (digital)
            RadioButton_digitalClick(nullptr);
        else
            RadioButton_analogClick(nullptr);
        return;
    }
    button->SetChecked(true);
}

// ----------------------------------------------------------- record times

namespace {

// The time axis may cover -pre ... max ms, no wider than their sum.
void ConstrainTimeAxis(AxisConstraintsT* constraints, double preMs, double maxMs) {
    if (constraints == nullptr)
        return;
    // With 20 ms before and 80 ms after the trigger, the axis may show -20 ... 80 ms and at most
    // 100 ms at once.
    constraints->set_minmax(-preMs, maxMs);
    constraints->set_max_range(maxMs + preMs);
}

// The rest of a record-time change: in y-t mode the time axis may cover the
// record, -pre ... +post ms, and keeps its visible range within that (a
// stopped scope redraws); a running scope restarts.
void FinishRecordTimeChange(TForm_Oskel& w, bool constrainAxis) {
    if (constrainAxis && w.displayMode != 1 && w.VrNumEdit_Pretrigger != nullptr &&
        w.VrNumEdit_Posttrigger != nullptr) {
        ConstrainTimeAxis(w.timeConstraints.get(), w.VrNumEdit_Pretrigger->Value(),
                          w.VrNumEdit_Posttrigger->Value());
        // Comes after the new limits are set, because the visible range is to be fitted into them.
        if (w.timeNavigator != nullptr && w.timeAxis != nullptr)
            w.timeNavigator->auto_scale(w.timeAxis->Minimum(), w.timeAxis->Maximum());
        // A running instrument is not redrawn here; the restart below takes care of it.
        if (!w.IsRunning()) {
            w.RefreshTimeAxis();
            w.RedrawTraces();
        }
    }
    if (w.IsRunning())
        w.SwitchOn();
}

} // namespace

void TForm_Oskel::VrNumEdit_PretriggerExit(TObject* /*Sender*/) {
    if (!TakeChange(VrNumEdit_Pretrigger, pretriggerSeenKnown, pretriggerSeen))
        return;
    if (CheckBox_2n != nullptr && CheckBox_2n->Checked() && VrNumEdit_Posttrigger != nullptr) {
        // With the 2n option the post-trigger time depends on the pre-trigger time, so it has to
        // be extended again whenever the latter changes.
        VrNumEdit_Posttrigger->SetValue(ExtendPosttriggerTo2n());
        // The new post-trigger time is acted on here, with the restart below.
        posttriggerSeenKnown = true;
        // Recorded as seen so that leaving the post-trigger edit later does not count as a change
        // and restart the instrument a second time.
        posttriggerSeen = VrNumEdit_Posttrigger->Value();
    }
    // Sent before the restart, so that the new length is out by the time the chains are built.
    SendRecordLength();
    FinishRecordTimeChange(*this, true);
}

void TForm_Oskel::VrNumEdit_PosttriggerExit(TObject* /*Sender*/) {
    if (!TakeChange(VrNumEdit_Posttrigger, posttriggerSeenKnown, posttriggerSeen))
        return;
    if (CheckBox_2n != nullptr && CheckBox_2n->Checked()) {
        VrNumEdit_Posttrigger->SetValue(ExtendPosttriggerTo2n());
        // TakeChange has stored the value as typed. The extended one must replace it, or the next
        // exit would find a difference no one entered.
        posttriggerSeen = VrNumEdit_Posttrigger->Value();
    }
    SendRecordLength();
    // Following the right edge, the axis limits are the edit's upper limit.
    FinishRecordTimeChange(*this,
                           CheckBox_Posttrigger == nullptr || !CheckBox_Posttrigger->Checked());
}

void TForm_Oskel::CheckBox_PosttriggerClick(TObject* /*Sender*/) {
    if (CheckBox_Posttrigger == nullptr || VrNumEdit_Posttrigger == nullptr)
        return;
    const bool followsEdge = CheckBox_Posttrigger->Checked();
    // While the post-trigger time follows the right edge of the axis, it cannot be typed.
    VrNumEdit_Posttrigger->SetEnabled(!followsEdge);
    if (!followsEdge) {
        VrNumEdit_PosttriggerExit(VrNumEdit_Posttrigger);
        return;
    }
    const double pre = VrNumEdit_Pretrigger != nullptr ? VrNumEdit_Pretrigger->Value() : 0.0;
    // The edit's maximum takes the place of its value as the right limit, so the axis can be
    // widened beyond the present record.
    ConstrainTimeAxis(timeConstraints.get(), pre, VrNumEdit_Posttrigger->MaxValue());
    if (IsRunning()) {
        SwitchOn();
        return;
    }
    RefreshTimeAxis();
    RedrawTraces();
}

// Acts only when the option is ticked; clearing it leaves the extended time in the edit.
void TForm_Oskel::CheckBox_2nClick(TObject* /*Sender*/) {
    if (CheckBox_2n == nullptr || !CheckBox_2n->Checked() || VrNumEdit_Posttrigger == nullptr)
        return;
    VrNumEdit_Posttrigger->SetValue(ExtendPosttriggerTo2n());
    // The exit handler compares the extended time with the last one acted on. If the time already
    // fitted, nothing is sent and nothing restarts.
    VrNumEdit_PosttriggerExit(VrNumEdit_Posttrigger);
}

void TForm_Oskel::CheckBox_OneTriggerPerFrameClick(TObject* /*Sender*/) {
    if (IsRunning())
        SwitchOn();
}

// The 2n option is offered with remote instruments, following the right edge without them and in
// display mode 0 only, so the two boxes are never visible together. Only visibility changes here;
// the check marks stay as they are.
void TForm_Oskel::UpdateTriggerTimingOptions() {
    const bool remotes = RemoteInstruments != nullptr && RemoteInstruments->GetFirstRI() != nullptr;
    if (CheckBox_2n != nullptr)
        CheckBox_2n->SetVisible(remotes);
    if (CheckBox_Posttrigger != nullptr)
        CheckBox_Posttrigger->SetVisible(!remotes && displayMode == 0);
}
