/*
 * Keeps one correction display per plane in the same area and passes panel events on to the
 * display concerned. The constructor ties both displays to the window's channels and to each
 * other, then decides which planes can be reached. SetStage binds the displays to a stage and sets
 * Run; from then on GetPlaneFrame lets plane-specific events through just for planes that run
 * measures. Lock, Unlock and UnitsChanged go by the window's channels instead and need no run.
 */
#include "TFrame_MainPanelCorrectionSetup.h"

#include "Classes.h"
#include "IniFiles.h"
#include "Inihelper.h"
#include "RunManager.h"
#include "Runs.h"
#include "TForm_Equon.h"
#include "Translate.h"
#include "Workflow.h"

TFrame_MainPanelCorrectionSetup::TFrame_MainPanelCorrectionSetup(TComponent* AOwner,
                                                                 TForm_Equon* window)
    : TFrame_MainPanel(AOwner, window), Window(window) {
    SetBounds(0, 0, 640, 420);
    Frame_CorrectionPerRun1 = new TFrame_CorrectionPerRun(this);
    Frame_CorrectionPerRun1->SetName("Frame_CorrectionPerRun1");
    Frame_CorrectionPerRun2 = new TFrame_CorrectionPerRun(this);
    Frame_CorrectionPerRun2->SetName("Frame_CorrectionPerRun2");
    for (TFrame_CorrectionPerRun* frame : {Frame_CorrectionPerRun1, Frame_CorrectionPerRun2}) {
        frame->SetParent(this);
        frame->SetAlign(alClient);
    }
    TranslateComponent(this, "Balancer");
    if (window) {
        Frame_CorrectionPerRun1->ShowCorrection(window->Channels[0].get());
        Frame_CorrectionPerRun2->ShowCorrection(window->Channels[1].get());
    }
    Frame_CorrectionPerRun1->OtherPlaneFrame = Frame_CorrectionPerRun2;
    Frame_CorrectionPerRun2->OtherPlaneFrame = Frame_CorrectionPerRun1;

    // A plane the job does not use stays hidden; the first channel's plane
    // is in front.
    bool used[2] = {false, false};
    // Stays 0 when there is no window or no channel with a valid plane; both frames are then
    // hidden below.
    int first = 0;
    for (int i = 0; window && i < window->GetVibChannelCount(); ++i)
        if (EquonChannel* channel = window->GetVibChannel(i)) {
            const int plane = channel->GetPlane();
            if (plane >= 0 && plane <= 1) {
                // True just for the first valid plane, while both flags are still false. Channels
                // on planes 1 and 0, in that order, leave first at 1 and mark both planes as used.
                if (!used[0] && !used[1])
                    first = plane;
                used[plane] = true;
            }
        }
    for (int plane = 0; plane < 2; ++plane)
        SetPlaneVisible(plane, used[plane]);
    // Has to follow SetPlaneVisible, which shows both frames when both planes are used. The frame
    // alone is hidden here, so the button on the front frame that leads to it keeps its state.
    FrameOf(1 - first)->SetVisible(false);
    FrameOf(first)->BringToFront();
}

// Any number other than 1 gives the first frame, so a caller that must reject a plane checks the
// range itself or goes through GetPlaneFrame.
TFrame_CorrectionPerRun* TFrame_MainPanelCorrectionSetup::FrameOf(int plane) const {
    return plane == 1 ? Frame_CorrectionPerRun2 : Frame_CorrectionPerRun1;
}

TFrame_CorrectionPerRun* TFrame_MainPanelCorrectionSetup::GetPlaneFrame(int plane) const {
    if (!Run || plane < 0 || plane > 1 || !Run->IsPlaneMeasured(plane))
        return nullptr;
    return FrameOf(plane);
}

void TFrame_MainPanelCorrectionSetup::SetStage(RunStageT* stage) {
    TFrame_MainPanel::SetStage(stage);
    // Goes by the window's channels because Run still belongs to the previous stage until the last
    // line. A null stage is handed to the frames as well and leaves Run null, after which
    // GetPlaneFrame returns no frame.
    for (int i = 0; Window && i < Window->GetVibChannelCount(); ++i) {
        EquonChannel* channel = Window->GetVibChannel(i);
        if (!channel || channel->GetPlane() < 0 || channel->GetPlane() > 1)
            continue;
        TFrame_CorrectionPerRun* frame = FrameOf(channel->GetPlane());
        frame->SetRun(stage);
        frame->ApplyRunSettings();
        frame->RunChanged();
    }
    Run = stage ? dynamic_cast<BalanceRunT*>(stage->Run) : nullptr;
}

void TFrame_MainPanelCorrectionSetup::Lock() {
    for (int i = 0; Window && i < Window->GetVibChannelCount(); ++i)
        if (EquonChannel* channel = Window->GetVibChannel(i))
            FrameOf(channel->GetPlane())->cxButton_EditMeasure->SetEnabled(false);
}

void TFrame_MainPanelCorrectionSetup::Unlock() {
    for (int i = 0; Window && i < Window->GetVibChannelCount(); ++i)
        if (EquonChannel* channel = Window->GetVibChannel(i))
            FrameOf(channel->GetPlane())->cxButton_EditMeasure->SetEnabled(true);
}

void TFrame_MainPanelCorrectionSetup::UnitsChanged() {
    for (int i = 0; Window && i < Window->GetVibChannelCount(); ++i)
        if (EquonChannel* channel = Window->GetVibChannel(i))
            FrameOf(channel->GetPlane())->UnitsChanged();
}

void TFrame_MainPanelCorrectionSetup::AngleConventionChanged(int plane) {
    if (TFrame_CorrectionPerRun* frame = GetPlaneFrame(plane))
        frame->SetAngleConvention();
}

void TFrame_MainPanelCorrectionSetup::FixedPositionsOn(int plane) {
    if (TFrame_CorrectionPerRun* frame = GetPlaneFrame(plane)) {
        // This event carries no count, so the frame gets the channel's own count once it works
        // with positions.
        frame->UseFixedPositions();
        frame->SetFixedPositionCount(frame->Channel->GetFixedPositionCount());
    }
}

void TFrame_MainPanelCorrectionSetup::FixedPositionsOff(int plane) {
    if (TFrame_CorrectionPerRun* frame = GetPlaneFrame(plane))
        frame->Recalculate();
}

void TFrame_MainPanelCorrectionSetup::FixedPositionCountChanged(int plane, int count) {
    if (TFrame_CorrectionPerRun* frame = GetPlaneFrame(plane))
        frame->SetFixedPositionCount(count);
}

void TFrame_MainPanelCorrectionSetup::SetPlaneVisible(int plane, bool visible) {
    if (plane < 0 || plane > 1)
        return;
    FrameOf(plane)->SetVisible(visible);
    // The button that leads to a plane sits on the other plane's frame: hiding plane 1 hides the
    // second frame and the button on the first.
    FrameOf(1 - plane)->cxButton_NextPlane->SetVisible(visible);
}

void TFrame_MainPanelCorrectionSetup::RefreshPlane(int plane) {
    if (TFrame_CorrectionPerRun* frame = GetPlaneFrame(plane))
        frame->Recalculate();
}

void TFrame_MainPanelCorrectionSetup::GetConfiguration(TStringList* lines,
                                                       const UnicodeString& prefix) {
    if (!Run || !lines)
        return;
    // Keys follow the plane number, not the measuring order: a run that measures plane 1 first
    // writes the _Pl1 keys before the _Pl0 keys.
    for (int i = 0; i < Run->MeasuredPlanes && i < 2; ++i) {
        const int plane = Run->PlaneMapping[i];
        if (plane < 0 || plane > 1)
            continue;
        FrameOf(plane)->WriteConfig(lines, "_Pl" + IntToStr(plane), prefix);
    }
}

void TFrame_MainPanelCorrectionSetup::SetConfiguration(ConfigIOT* config,
                                                       const UnicodeString& prefix) {
    if (!Run || !config)
        return;
    const TMemIniFile* file =
        Window && Window->Frame_RunManager ? Window->Frame_RunManager->LoadingFile : nullptr;
    // The fallback of 9999 applies when no file is being loaded or the file has no Version entry,
    // so nothing but an explicit 1 selects the longer keys. Plane 1 then reads with _Pl1_Ch1
    // instead of _Pl1.
    const int version = file ? file->ReadInteger("General", "Version", 9999) : 9999;
    for (int i = 0; i < Run->MeasuredPlanes && i < 2; ++i) {
        const int plane = Run->PlaneMapping[i];
        if (plane < 0 || plane > 1)
            continue;
        UnicodeString suffix = "_Pl" + IntToStr(plane);
        if (version == 1)
            suffix = suffix + "_Ch" + IntToStr(plane);
        FrameOf(plane)->ReadConfig(config, suffix, prefix);
    }
}
