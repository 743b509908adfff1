// The timeline window on writer-made recordings for the timeline's tests:
// a replay channel manager as the chain's tests set it up, a fake main
// window, the manual clock and scripted dialog answers.
#pragma once

#include "Clock.h"
#include "DAQManagerTestAccess.h"
#include "Dialogs.h"
#include "FakeDAQHost.h"
#include "HVKInStreamer.h"
#include "LogCapture.h"
#include "ReplayManagerRig.h"
#include "ReplayTestKit.h"
#include "TempDir.h"
#include "TimelineHost.h"
#include "daqmanager.h"
#include "timelinereplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace timelinetest {

using replaytest::KitOptionsT;
using replaytest::KitRecordingT;

// Seconds per day: the chart's time axis counts in days.
inline constexpr double Day = 86400.0;

// The main window's side: answers set by the test, calls counted.
class FakeTimelineHostT : public TimelineHostT {
public:
    bool IsReplayPageShown() override { return replayPageShown; }
    void ShowReplayPage() override {
        ++replayPageOpened;
        replayPageShown = true;
    }
    UnicodeString GetLanguage() override { return language; }
    void StopRunningInstruments() override { ++stops; }
    void RestartStoppedInstruments() override { ++restarts; }
    ReplayHostT* GetReaderHost() override { return readerHost; }

    bool replayPageShown = false;
    int replayPageOpened = 0;
    UnicodeString language;
    int stops = 0;
    int restarts = 0;
    ReplayHostT* readerHost = nullptr;
};

// A user at the screen while the window works: each time the window lets
// pending messages run, `act` runs once (with the number of the round) and
// asks for the next round by returning true.
class UserAtScreenT : public TControl {
public:
    static constexpr UINT kRound = WM_USER + 0x4C7;
    explicit UserAtScreenT(std::function<bool(int)> act) : TControl(nullptr), act_(std::move(act)) {
        PostMessage(Handle(), kRound, 0, 0);
    }
    void Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        if (msg != kRound)
            return TControl::Dispatch(msg, wParam, lParam, result);
        if (act_(rounds_++))
            PostMessage(Handle(), kRound, 0, 0);
    }

private:
    std::function<bool(int)> act_;
    int rounds_ = 0;
};

// Cuts a file to its first `size` bytes.
inline void CutFile(const std::string& file, std::uint64_t size) {
    std::filesystem::resize_file(file, size);
}

// Where the packets of a written file start: the first one of a type and the
// last one of a type (the file's size when there is none).
inline std::uint64_t FirstPacketAt(const std::string& file, int type) {
    const writertest::RecordingT written = writertest::ReadRecording(file);
    const std::size_t i = written.Find(type);
    return i < written.Count() ? written.Position(i) : std::filesystem::file_size(file);
}
inline std::uint64_t LastPacketAt(const std::string& file, int type) {
    const writertest::RecordingT written = writertest::ReadRecording(file);
    for (std::size_t i = written.Count(); i-- > 0;)
        if (written.Packet(i).Header.Type == type)
            return written.Position(i);
    return std::filesystem::file_size(file);
}

// A test fixture base: the channel manager (replay edition), the window with
// the fake host, recordings in a temporary folder.
class TimelineRigT : public ::testing::Test {
protected:
    void SetUp() override {
        SetProgramEdition(2);
        DialogService().Reset();
        daqHost.DisplayRate = 8;
        manager = new TForm_DAQManager(nullptr, &daqHost);
        window = new TForm_TimeLine(nullptr);
        window->SetHost(&host);
        window->SetBounds(0, 0, 640, 360);
        Form_TimeLine = window;
    }
    void TearDown() override {
        if (window) {
            Form_TimeLine = nullptr;
            window->Free();
            window = nullptr;
        }
        FreeReplayManager(manager);
        DialogService().Reset();
    }

    // A recording of the kit; its first file's name.
    std::string Record(const KitOptionsT& options, const std::string& base = "rec") {
        KitOptionsT o = options;
        o.baseName = base;
        // Front ends the replay build has devices for: R5 (16-bit) or Q7.
        if (o.productIds.empty())
            o.productIds.assign(static_cast<std::size_t>(o.frontEnds), o.wide ? 3 : 2);
        kit = replaytest::WriteRecording(dir, o);
        EXPECT_FALSE(kit.failed);
        return kit.files.empty() ? std::string() : kit.files.front();
    }
    // One recording of a second or so at 8 cycles a second.
    std::string SmallRecording(const std::string& base = "rec") {
        KitOptionsT o;
        o.cycles = 8;
        return Record(o, base);
    }
    // Opens through the window's open button and its dialog.
    void OpenByButton(const std::string& file) {
        DialogService().PushFile(UnicodeString(file));
        window->VrMediaButton_OnOff->Click();
    }
    // One event of the channel manager's acquisition timer.
    void Tick() { manager->Timer1Timer(manager->Timer1); }
    // Ticks until the play state leaves the running states (at most n).
    int PlayOut(int n = 1000) {
        int ticks = 0;
        while (ticks < n && window->GetState() >= ReplayTimelineT::stSingleStep &&
               window->GetState() <= ReplayTimelineT::stMaximum) {
            Tick();
            ++ticks;
        }
        return ticks;
    }
    std::string Message() const { return window->Label_ErrorMessage->Caption().ToUtf8(); }
    // The folder for pictures of the window (PX_SCREEN_DIR or the temporary
    // folder).
    UnicodeString PicturePath(const std::string& name) const {
        const char* screens = std::getenv("PX_SCREEN_DIR");
        return UnicodeString(screens && *screens ? std::string(screens) + "/" + name
                                                 : dir.file(name));
    }

    // Declared first: the manager's timers run on it.
    ScopedManualClock clock;
    LogCaptureT log;
    TempDirT dir{"timeline"};
    FakeDAQHostT daqHost;
    FakeTimelineHostT host;
    KitRecordingT kit;
    TForm_DAQManager* manager = nullptr;
    TForm_TimeLine* window = nullptr;
};

} // namespace timelinetest
