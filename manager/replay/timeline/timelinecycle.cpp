// The timeline's part of the replay loop: reading up to the target, the
// devices brought in line with the stream, moving on after a cycle, and the
// jumps of the replay position.
#include "timelinereplay.h"

#include "daqmanager.h"

namespace {

constexpr double kCommentTolerance = 1e-6;

} // namespace

void TForm_TimeLine::AfterCycleRead(int result) {
    if (result != 0)
        ShowFileState(result);
    if (reader && reader->PacketAvailable() == 0)
        SetState(stEnd);
}

void TForm_TimeLine::PrepareCycle() {
    if (!reader)
        return;
    AfterCycleRead(reader->ReadUntil(false, false));
}

void TForm_TimeLine::ContinueCycle() {
    if (!reader)
        return;
    reader->UpdateTarget();
    AfterCycleRead(reader->ReadUntil(true, false));
}

void TForm_TimeLine::SyncReplayDevices() {
    if (!Form_DAQManager)
        return;
    Form_DAQManager->CreateDevicesFromStream();
    if (reader)
        reader->ApplyRecordedSettings(false);
    Form_DAQManager->ApplyDeviceChanges();
}

void TForm_TimeLine::FinishCycle(int cyclesPerSecond, bool anyInputActive) {
    if (state == stSingleStep)
        SetState(stPaused);
    if (!reader)
        return;
    if (reader->IsAtEnd())
        SetState(stEnd);
    if (anyInputActive) {
        reader->UpdateTarget();
    } else if (cyclesPerSecond > 0) {
        const auto step =
            static_cast<std::uint64_t>(HVKInStreamerT::FineTicksPerSecond / cyclesPerSecond);
        reader->AdvanceTo(reader->target + step, false);
        if (reader->status > 3)
            ShowFileState(reader->status);
    }
    const double now = GetPositionSeconds();
    ShowReplayTime(now, true);
    PauseAtComment(now, cyclesPerSecond);
}

void TForm_TimeLine::SeekTo(double seconds, bool updateInstruments) {
    if (!reader)
        return;
    reader->SeekToTime(seconds, false);
    ShowReplayTime(GetPositionSeconds(), true);
    if (updateInstruments)
        SyncWithInstruments();
}

void TForm_TimeLine::SeekToPosition(double seconds) {
    if (state != stEnd && state != stPaused)
        return;
    const int before = state;
    SetState(stSeeking);
    SeekTo(seconds, true);
    SetState(before);
}

int TForm_TimeLine::RewindAndShowStart() {
    if (!reader)
        return HVKInStreamerT::rcNotAllowed;
    reader->Rewind();
    reader->ReadUntil(false, false);
    ShowReplayTime(GetPositionSeconds(), true);
    SyncWithInstruments();
    return reader->status;
}

void TForm_TimeLine::SyncWithInstruments() {
    if (host)
        host->StopRunningInstruments();
    SyncReplayDevices();
    if (host)
        host->RestartStoppedInstruments();
}

void TForm_TimeLine::PauseAtComment(double now, int cyclesPerSecond) {
    if ((state != stNormal && state != stMaximum) || cyclesPerSecond <= 0 ||
        !MenuItem_AbortPlayAtNotes || !MenuItem_AbortPlayAtNotes->Checked())
        return;
    const double cycle = 1.0 / cyclesPerSecond;
    for (const auto& row : comments) {
        const double begin = row->GetBegin().seconds;
        if (begin - kCommentTolerance < 0)
            continue;
        if (begin - kCommentTolerance > now)
            break;
        if (begin - kCommentTolerance > now - cycle) {
            SetState(stPaused);
            break;
        }
    }
}
