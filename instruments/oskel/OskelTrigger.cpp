/*
 * Turns a level and a slope into an engine trigger module and turns what that module reports into
 * a status text. Connect arms the channel, builds the module at the end of the signal chain and
 * keeps a pointer to it until Detach. In between, UpdateProgress and PollModule set the flags, and
 * RefreshStatus shows the status again only if one of them marked a change. The analog channel
 * converts its level from display to engine units and places a marker beside the axis. The digital
 * channel can put a decimator ahead of its trigger and, in x-y mode, a speed measurement beside
 * it.
 */
#include "OskelTrigger.h"

#include "ExtCtrls.h"
#include "Inihelper.h"
#include "OskelChannel.h"
#include "OskelForm.h"
#include "OskelMemoryDepth.h"
#include "OskelPanels.h"
#include "OskelSignalFrame.h"
#include "VAZDecimator.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"
#include "VAZSpeed.h"
#include "VAZTrig.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using oskel::T;

// Multiplier from the engine unit to the display unit; 1 where the panel
// has none that could divide a level.
double DisplayFactorOf(const OskelChannel& channel) {
    const double f = channel.signalFrame != nullptr ? channel.signalFrame->UnitFactor() : 1.0;
    // Zero, infinity and NaN all become 1, so Connect and ApplyLevel can divide by the result
    // without a test of their own.
    return std::isfinite(f) && f != 0.0 ? f : 1.0;
}

} // namespace

// ------------------------------------------------------------ trigger part

TriggerChannelT::TriggerChannelT() = default;

TriggerChannelT::~TriggerChannelT() = default;

// The empty bodies are defaults for channels without a level display. OskelDChannelT overrides
// ConnectDisplay but keeps the empty ApplyLevel, EdgeChanged and DrawMarker, so the window can
// call these on whichever channel is its source.
void TriggerChannelT::ApplyLevel() {}

void TriggerChannelT::ConnectDisplay() {}

void TriggerChannelT::EdgeChanged() {}

void TriggerChannelT::DrawMarker() {}

// The status flags and the progress are left alone, so the last status can still be shown after a
// stop; ResetStatus is what clears them.
void TriggerChannelT::Detach() {
    armed = false;
    triggerModule = nullptr;
}

// The flag changed is cleared with the others because the status is shown right here, which leaves
// nothing for the next RefreshStatus.
void TriggerChannelT::ResetStatus() {
    found = collecting = toggled = changed = seen = complete = false;
    progress = 0;
    ShowStatus();
}

void TriggerChannelT::Arm() {
    armed = true;
    ShowStatus();
}

// Stores the slope and lets the channel update its display. A module already connected keeps its
// slope, since Connect is where risingEdge is handed over; a running instrument has to be
// restarted for it.
void TriggerChannelT::SetRisingEdge(bool rising) {
    risingEdge = rising;
    EdgeChanged();
}

// Only stores the number. ApplyLevel has to follow if a running trigger is to use it.
void TriggerChannelT::SetLevel(double value) {
    level = value;
}

// Clears complete even without a module, so the finished state is gone in every case. The status
// is not redrawn; that is left to the caller.
void TriggerChannelT::Rearm() {
    complete = false;
    if (armed && triggerModule != nullptr)
        triggerModule->SetTriggerCount(1);
}

void TriggerChannelT::MarkComplete() {
    complete = true;
}

void TriggerChannelT::UpdateProgress(int total, int done) {
    if (total == 0)
        return;
    // Equal counts skip the calculation and give exactly 100.
    int value = 100;
    if (done != total) {
        // In floating point: done × 100 leaves int for records of millions
        // of samples. A fill outside the record shows as its nearest end.
        const double share = std::floor(static_cast<double>(done) * 100.0 / total);
        value = static_cast<int>(std::clamp(share, 0.0, 100.0));
    }
    if (value != progress)
        changed = true;
    progress = value;
    // A smaller value later on does not take complete back; Rearm and ResetStatus do that.
    if (progress == 100)
        complete = true;
}

// Compares the busy state left by the previous call with the new one, so it is meant to run once
// per cycle. The flag collecting follows progress, so an UpdateProgress made before this call
// counts in the same cycle.
bool TriggerChannelT::PollModule() {
    const bool wasBusy = found || collecting;
    found = triggerModule != nullptr && triggerModule->GetOBNumValuesAvailable() != 0;
    collecting = progress > 0;
    const bool busy = found || collecting;
    // wasBusy is included so that the cycle in which the channel falls idle still marks a change.
    // Without it the last percentage would stay on display.
    if (busy || wasBusy)
        changed = true;
    // True just in the cycle in which the channel turns busy or idle, false while it stays as it
    // was.
    toggled = wasBusy != busy;
    // Stays set once a trigger has been found, until ResetStatus. TriggerStatusText reports
    // "ready" as long as it is false.
    if (found)
        seen = true;
    return found;
}

void TriggerChannelT::RefreshStatus() {
    if (!changed)
        return;
    ShowStatus();
    changed = false;
}

// The tests depend on their order. Without any trigger seen the text is "ready", whatever the
// progress. Then a finished single record shows "100%" even if progress has moved since. After
// that a busy channel with progress 42 gives "42%" and an idle one "ready" again. A mode outside 0
// ... 2 leaves the bare prefix.
UnicodeString TriggerStatusText(const TriggerChannelT& trigger, int mode) {
    UnicodeString text = T("Trigger") + ": ";
    if (!trigger.seen)
        return text + T("Bereit");
    if (mode == 2 && trigger.complete)
        return text + "100%";
    if (mode >= 0 && mode <= 2) {
        if (trigger.found || trigger.collecting)
            return text + UnicodeString(std::to_string(trigger.progress).c_str()) + "%";
        return text + T("Bereit");
    }
    return text;
}

// ------------------------------------------------------------ marker images

TriggerBitmapCollectionT::TriggerBitmapCollectionT() {
    // All four bitmaps exist from here on, so Get returns null only for indices out of range,
    // never for a missing image.
    for (auto& b : bitmaps)
        b = std::make_unique<TBitmap>();
}

TriggerBitmapCollectionT::~TriggerBitmapCollectionT() = default;

TBitmap* TriggerBitmapCollectionT::Get(int kind, int falling) const {
    if (kind < 0 || kind > 1 || falling < 0 || falling > 1)
        return nullptr;
    // Kind 1 with falling 1 gives 1 * 2 + 1 = 3, the last of the four.
    return bitmaps[static_cast<std::size_t>(kind * 2 + falling)].get();
}

// Can be repeated with other colours, since it reads the present colour at (5, 7) and replaces the
// connected area of that colour. The images must have been drawn before, or there is no arrow to
// fill.
void TriggerBitmapCollectionT::Colourize(TColor colour) {
    for (auto& b : bitmaps) {
        TCanvas& canvas = b->Canvas();
        const TColor area = b->Pixel(5, 7);
        if (area == clNone || area == colour)
            continue;
        canvas.Brush.Color = colour;
        canvas.Brush.Style = bsSolid;
        // fsSurface fills as long as the colour equals area, so the fill stops at the white sign
        // and the white background.
        canvas.FloodFill(5, 7, area, fsSurface);
    }
}

void TriggerBitmapCollectionT::DrawDefaultImages() {
    // A filled arrow pointing at the axis (kind 0: at a vertical axis from
    // the right; kind 1: at a horizontal axis from below) with a slope sign
    // in white inside: up for rising, down for falling. The arrow's body,
    // which holds pixel (5, 7), takes the channel colour.
    for (int kind = 0; kind < 2; ++kind) {
        for (int falling = 0; falling < 2; ++falling) {
            TBitmap& b = *Get(kind, falling);
            b.SetSize(kSize, kSize);
            TCanvas& c = b.Canvas();
            c.Brush.Color = clWhite;
            c.FillRect(TRect{0, 0, kSize, kSize});
            c.Brush.Color = clBlack;
            c.Pen.Color = clBlack;
            if (kind == 0)
                c.Polygon({TPoint{0, 5}, TPoint{4, 0}, TPoint{10, 0}, TPoint{10, 10}, TPoint{4, 10}});
            else
                c.Polygon({TPoint{5, 0}, TPoint{10, 4}, TPoint{10, 10}, TPoint{0, 10}, TPoint{0, 4}});
            // The slope sign: a step up or down, in white, away from (5, 7).
            const int low = 8, high = 3;
            // Rows count downwards, so 8 is the lower end of the step. Rising draws (4..5, 8),
            // column 6 from row 8 up to row 3, then (7..8, 3); falling swaps the two rows. Neither
            // touches (5, 7), and as column 6 stays black in row 9, the fill in Colourize also
            // reaches the right half of the arrow.
            const int first = falling != 0 ? high : low;
            const int last = falling != 0 ? low : high;
            for (int x = 4; x <= 5; ++x)
                b.SetPixel(x, first, clWhite);
            for (int y = std::min(first, last); y <= std::max(first, last); ++y)
                b.SetPixel(6, y, clWhite);
            for (int x = 7; x <= 8; ++x)
                b.SetPixel(x, last, clWhite);
        }
    }
}

// ------------------------------------------------------ analog trigger part

void OskelChannel::Connect(double deadTime) {
    Arm();
    // The factor leads from engine to display unit, so the way back is a division: with a factor
    // of 1000, a level of 250 on display becomes 0.25 for the engine.
    const double engineLevel = level / DisplayFactorOf(*this);
    TVRATrig* trigger = nullptr;
    if (chainEnd != nullptr)
        VAZAutoConnect(trigger, chainEnd, risingEdge, deadTime, engineLevel);
    // Also stored when it is null, as without a chain end, so that no pointer from an earlier run
    // remains.
    triggerModule = trigger;
}

void OskelChannel::ShowStatus() {
    if (statusBar == nullptr || window == nullptr)
        return;
    if (TStatusPanel* panel = statusBar->Panels()->Items(kPanelTrigger))
        panel->SetText(TriggerStatusText(*this, window->triggerMode));
    statusBar->Invalidate();
}

void OskelChannel::EdgeChanged() {
    if (window == nullptr)
        return;
    // In x-y mode the orbit chart places the marker itself, so the image beside the y-t axis is
    // not touched.
    if (window->displayMode == 1) {
        if (window->orbitChartFrame != nullptr)
            window->orbitChartFrame->PlaceTriggerImage(index);
        return;
    }
    DrawMarker();
}

// Chooses the picture by slope and sets it beside the axis at the level. A level outside the axis
// range puts the marker at the nearest end, so it stays within reach of the mouse.
void OskelChannel::DrawMarker() {
    if (window == nullptr || markerImages == nullptr)
        return;
    TImage* image = window->Image_Trigger_Y;
    const TBitmap* picture = markerImages->Get(0, risingEdge ? 0 : 1);
    if (image == nullptr || picture == nullptr)
        return;
    image->Picture.Assign(*picture);
    // The axis and the level are both in the display unit.
    int top = 0;
    if (axis == nullptr || level > axis->Maximum())
        top = 0;
    else if (level < axis->Minimum())
        top = (window->Chart1 != nullptr ? window->Chart1->Height() : 0) - image->Height();
    else
        top = axis->CalcPosValue(level) - image->Height() / 2;
    image->SetTop(top);
    image->Show();
    image->Repaint();
}

// The marker moves even while the instrument is stopped or another channel is the source. The
// engine is told only for the running source; in the other cases Connect passes the level on
// later.
void OskelChannel::ApplyLevel() {
    EdgeChanged();
    if (window == nullptr || !window->IsRunning() || window->triggerChannel != this)
        return;
    // The cast gives null both for no module and for one that is not an analog trigger, and then
    // nothing is sent.
    if (auto* analog = dynamic_cast<TVRATrig*>(triggerModule))
        analog->SetTriggerLevel(level / DisplayFactorOf(*this));
}

// ---------------------------------------------------------- digital channel

OskelDChannelT::OskelDChannelT(TForm_Oskel* owner) : InstrumentChannelT(owner), window(owner) {
    AddEndpoint(signalEndpoint);
    AddEndpoint(speedEndpoint);
    if (signalEndpoint != nullptr)
        signalEndpoint->SetInstrument(owner, VAZ_DT_FRAME_DOUBLE);
    if (speedEndpoint != nullptr)
        speedEndpoint->SetInstrument(owner, VAZ_DT_FRAME_DOUBLE);
}

OskelDChannelT::~OskelDChannelT() = default;

void OskelDChannelT::Init() {}

VAZModule* OskelDChannelT::ActiveSource() const {
    return GetInput1() != nullptr ? GetInput1()->GetCurrentInput() : nullptr;
}

void OskelDChannelT::ConnectDisplay() {
    // An endpoint that already has a parent is left alone, so repeated calls do not attach it
    // twice.
    if (GetInput1() != nullptr && signalEndpoint != nullptr && signalEndpoint->GetParent() == nullptr)
        GetInput1()->ConnectToActiveInput(signalEndpoint);
}

// Builds the chain from the active input onwards: the decimator if there is one, then the trigger
// and, if wanted, the speed measurement. Both of the latter start from the same source pointer, so
// they work on the same decimated signal.
void OskelDChannelT::Connect(double deadTime) {
    Arm();
    VAZModule* source = ActiveSource();
    if (source == nullptr || window == nullptr)
        return;
    const int decimation =
        window->memSizeFrame != nullptr ? window->memSizeFrame->GetDecimation() : 1;
    // A factor of 1 needs no module, so the trigger is connected to the input directly.
    if (decimation > 1) {
        VAZDigitalDown* down = nullptr;
        VAZAutoConnect(down, source, decimation);
        source = down;
        if (source == nullptr)
            return;
    }
    digitalTrigger = nullptr;
    VAZAutoConnect(digitalTrigger, source, risingEdge, deadTime);
    // Both pointers refer to the same module: the base class works through triggerModule, while
    // digitalTrigger keeps the exact type. Detach has to clear both.
    triggerModule = digitalTrigger;
    LeaveGraph(signalEndpoint);
    if (window->displayMode == 1 && window->signalOrbitFrame != nullptr &&
        window->signalOrbitFrame->filterMode == 1) {
        VAZSpeed* speed = nullptr;
        VAZAutoConnect(speed, source, 10.0, 0.0);
        ConnectEndpointUnder(speed, speedEndpoint);
        // A negative value marks that no frequency has been measured since this connect;
        // ProcessEndpointData replaces it with the first finite value.
        rotationFrequency = -1.0;
    }
}

// Takes both endpoints out of the graph before the module pointers are dropped. The base class
// then clears armed and triggerModule.
void OskelDChannelT::Detach() {
    LeaveGraph(signalEndpoint);
    LeaveGraph(speedEndpoint);
    digitalTrigger = nullptr;
    TriggerChannelT::Detach();
}

void OskelDChannelT::ShowPanelText(const UnicodeString& state, TColor colour, TColor fontColour) {
    if (panel == nullptr)
        return;
    panel->SetCaption(T("Digitaltrigger") + ": " + state);
    panel->SetColor(colour);
    panel->Font().Color = fontColour;
    panel->Invalidate();
}

void OskelDChannelT::ShowStatus() {
    if (panel == nullptr || window == nullptr)
        return;
    const int mode = window->triggerMode;
    // A finished single record counts as busy, so the panel stays white on black until Rearm
    // clears complete and the status is shown again.
    const bool busy = found || collecting || (mode == 2 && complete);
    panel->SetCaption(TriggerStatusText(*this, mode));
    panel->SetColor(busy ? clBlack : clBtnFace);
    panel->Font().Color = busy ? clWhite : clBlack;
    panel->Invalidate();
}

void OskelDChannelT::ShowPanel() {
    panelShown = true;
    if (panel != nullptr)
        panel->Show();
    ShowPanelText(T("Bereit"), clBtnFace, clBlack);
}

void OskelDChannelT::HidePanel() {
    panelShown = false;
    if (panel == nullptr)
        return;
    panel->Hide();
    panel->SetColor(clBtnFace);
    panel->Font().Color = clBlack;
}

void OskelDChannelT::ShowReady() {
    ShowPanelText(T("Bereit"), clBtnFace, clBlack);
}

void OskelDChannelT::ShowInactive() {
    ShowPanelText(T("Inaktiv"), clBtnFace, clGray);
}

// Data of other endpoints is ignored. An empty buffer, or a first value that is NaN or infinite,
// leaves the previous rotationFrequency in place.
int OskelDChannelT::ProcessEndpointData(VAZEndpoint* endpoint) {
    if (endpoint == nullptr || endpoint != speedEndpoint)
        return 0;
    unsigned int count = 0;
    const auto* values = static_cast<const double*>(endpoint->GetOutBuffer(VAZ_DT_FRAME_DOUBLE, count));
    if (values != nullptr && count > 0 && std::isfinite(values[0]))
        rotationFrequency = values[0];
    return 0;
}

void OskelDChannelT::GetConfiguration(TStringList* list) {
    if (list == nullptr)
        return;
    const UnicodeString id = GetInput1() != nullptr ? GetInput1()->GetActiveChannelID() : "";
    list->Add("DInput 0=" + id);
}

// Reads the same key that GetConfiguration writes. An identifier that is not among the present
// inputs leaves the current selection as it is.
void OskelDChannelT::SetConfiguration(ConfigIOT& config) {
    const UnicodeString id = config.Read("DInput 0", "");
    if (GetInput1() == nullptr || window == nullptr)
        return;
    const int found = GetInput1()->IndexOfInputID(id);
    if (found < 0 || window->ComboBox_dTriggerSource == nullptr)
        return;
    window->ComboBox_dTriggerSource->SetItemIndex(found);
    // Selecting the entry only moves the list; the handler is called here to pass the index on to
    // ChangeInput.
    window->ComboBox_dTriggerSourceChange(nullptr);
}
