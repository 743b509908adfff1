/*
 * Holds two vibration views side by side, one per plane, and passes the window's events on to
 * them. Changes to one plane reach its view by plane number through View(), and a number without a
 * view is ignored. The start and stop of a measurement go only to the planes of the current job,
 * found through the order of the channels. A new stage resets both views; a stage read back as
 * done or interrupted has its vibration shown again.
 */
#include "TFrame_MainPanelBalanceMeasurement.h"

#include "Buttons.h"
#include "EquonChannel.h"
#include "RunManager.h"
#include "TForm_Equon.h"
#include "TFrame_Speed.h"
#include "TFrame_Vibration.h"
#include "Workflow.h"

#include <vector>

namespace {

// The views of the job's planes in their active order: a job that goes on
// with plane B alone has B first.
std::vector<TFrame_Vibration*> JobViews(const TFrame_MainPanelBalanceMeasurement& panel) {
    const TForm_Equon* window = panel.Window;
    // Without a window the first view alone takes the start and stop, so a run can be driven
    // without channels.
    if (!window)
        return {panel.View(0)};
    std::vector<TFrame_Vibration*> views;
    const int n = window->Frame_RunManager ? window->Frame_RunManager->PlaneCount : 1;
    // The index counts channels, not planes: with a plane count of 1 and plane B's channel in
    // front, only the second view is returned. The channel count limits the loop too, so a job of
    // two planes with one channel gives one view.
    for (int i = 0; i < n && i < window->GetVibChannelCount(); ++i)
        if (const EquonChannel* channel = window->GetVibChannel(i))
            if (TFrame_Vibration* view = panel.View(channel->GetPlane()))
                views.push_back(view);
    return views;
}

// Each plane's view at least as laid out.
constexpr int kViewWidth = 300;

} // namespace

TFrame_MainPanelBalanceMeasurement::TFrame_MainPanelBalanceMeasurement(TComponent* AOwner,
                                                                       TForm_Equon* window)
    : TFrame_MainPanel(AOwner, window), Window(window) {
    SetBounds(0, 0, 600, 342);
    Frame_Vibration1 = new TFrame_Vibration(this);
    Frame_Vibration1->SetName("Frame_Vibration1");
    Frame_Vibration1->SetParent(this);
    Frame_Vibration1->SetBounds(0, 0, kViewWidth, 342);
    Frame_Vibration1->SetAlign(alLeft);
    Frame_Vibration2 = new TFrame_Vibration(this);
    Frame_Vibration2->SetName("Frame_Vibration2");
    Frame_Vibration2->SetParent(this);
    Frame_Vibration2->SetBounds(kViewWidth, 0, kViewWidth, 342);
    Frame_Vibration2->SetAlign(alLeft);
    OnResize = [this](TObject*) {
        SplitPlaneViews(Frame_Vibration1, Frame_Vibration2, kViewWidth);
    };
    // Views and resize handler exist by now, so the panel can be laid out without a window; only
    // the channels are left out.
    if (!window)
        return;
    for (int plane = 0; plane < 2; ++plane)
        View(plane)->SetChannel(window->ChannelOfPlane(plane));
    // A plane that has no channel isn't touched here and keeps the visibility its view was made
    // with.
    for (const auto& channel : window->Channels)
        if (channel)
            SetPlaneVisible(channel->GetPlane(), channel->IsMeasured());
}

TFrame_Vibration* TFrame_MainPanelBalanceMeasurement::View(int plane) const {
    if (plane == 0)
        return Frame_Vibration1;
    if (plane == 1)
        return Frame_Vibration2;
    return nullptr;
}

void TFrame_MainPanelBalanceMeasurement::Show() {
    // Monitoring against the reference once one is known.
    if (Window && Window->Frame_Speed)
        Window->Frame_Speed->SetMonitorMode(Window->Frame_Speed->HasReference() ? 2 : 1);
    SetVisible(true);
}

void TFrame_MainPanelBalanceMeasurement::SetStage(RunStageT* stage) {
    TFrame_MainPanel::SetStage(stage);
    // Both views take the stage, a hidden one too, so that a plane made visible later doesn't
    // still hold the stage before.
    for (TFrame_Vibration* view : {Frame_Vibration1, Frame_Vibration2}) {
        view->SetStage(stage);
        view->Reset();
    }
}

void TFrame_MainPanelBalanceMeasurement::UpdateSettings() {
    for (TFrame_Vibration* view : {Frame_Vibration1, Frame_Vibration2})
        view->cxButton_Spread->SetEnabled(true);
}

void TFrame_MainPanelBalanceMeasurement::SetPlaneVisible(int plane, bool visible) {
    if (TFrame_Vibration* view = View(plane))
        view->SetVisible(visible);
}

void TFrame_MainPanelBalanceMeasurement::AngleConventionChanged(int plane) {
    if (TFrame_Vibration* view = View(plane)) {
        // The new convention is set before the vibration is shown again, so the value isn't left
        // standing for the old direction.
        view->SetAngleConvention();
        view->ShowVibration();
    }
}

void TFrame_MainPanelBalanceMeasurement::FixedPositionCountChanged(int plane, int count) {
    if (TFrame_Vibration* view = View(plane))
        view->SetAngleIncrement(count);
}

void TFrame_MainPanelBalanceMeasurement::FixedPositionsOff(int plane) {
    if (TFrame_Vibration* view = View(plane))
        view->SetAngleIncrement(0);
}

void TFrame_MainPanelBalanceMeasurement::UnitsChanged() {
    RefreshPlanes();
}

void TFrame_MainPanelBalanceMeasurement::MeasurementStarted() {
    for (TFrame_Vibration* view : JobViews(*this))
        view->MeasurementStarted();
}

void TFrame_MainPanelBalanceMeasurement::MeasurementStopped() {
    for (TFrame_Vibration* view : JobViews(*this))
        view->MeasurementStopped();
}

void TFrame_MainPanelBalanceMeasurement::SetConfiguration(ConfigIOT*, const UnicodeString&) {
    // Nothing is read from the file here. Only a stage that is done or was interrupted has its
    // vibration shown again; in another state the views stay as they are.
    if (Stage && (Stage->State == ProcedureItemStateT::Done ||
                  Stage->State == ProcedureItemStateT::Interrupted))
        RefreshPlanes();
}

void TFrame_MainPanelBalanceMeasurement::RefreshPlanes() {
    if (!Window)
        return;
    // Goes over the window's channels, not only those of the job as JobViews does, so a plane
    // outside the current job is refreshed too. Empty channel slots are skipped.
    for (const auto& channel : Window->Channels)
        if (channel)
            if (TFrame_Vibration* view = View(channel->GetPlane()))
                view->ShowVibration();
}

void TFrame_MainPanelBalanceMeasurement::SetPlaneValue(int plane, int code) {
    if (TFrame_Vibration* view = View(plane))
        view->SetPlaneValue(code);
}
