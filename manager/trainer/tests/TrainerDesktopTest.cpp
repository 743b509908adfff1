// The training program itself on a desktop: KorvelTrainer started as a
// process of its own under the test's own Xvfb, in a program folder laid out
// as the headless program test lays it out (the demo workspace with the
// meter plug-in beside the program, so that it starts in a few seconds under
// the sanitizers), and driven from outside as a person would: its windows
// looked up by caption, read back with xwd and closed through the window
// manager's close request.
#include "ChildProgram.h"
#include "ProgramRunFixture.h"
#include "XServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace program_run_test;
using SteadyClock = std::chrono::steady_clock;

const char* const MainCaption = "Korvel - RT    Trainer    1.9.0";
// The first meter measures a steady signal; the second one's channel beats
// (75 and 75.25 Hz), so its value changes from second to second.
const char* const SteadyMeter = "Pellam® 1.9 (1)";
const char* const BeatingMeter = "Pellam® 1.9 (2)";

// The top-level windows of the server with a caption: caption to window id.
std::map<std::string, std::uint64_t> NamedWindows() {
    std::map<std::string, std::uint64_t> windows;
    std::istringstream lines(RunXCommand("xwininfo -root -tree 2>/dev/null"));
    std::string line;
    while (std::getline(lines, line)) {
        const size_t id = line.find("0x");
        const size_t open = line.find(" \"");
        if (id == std::string::npos || open == std::string::npos || open < id)
            continue;
        const size_t close = line.find("\":", open + 2);
        if (close == std::string::npos)
            continue;
        windows[line.substr(open + 2, close - open - 2)] =
            std::stoull(line.substr(id, open - id), nullptr, 16);
    }
    return windows;
}

std::string ListedWindows(const std::map<std::string, std::uint64_t>& windows) {
    std::string listed;
    for (const auto& [caption, id] : windows)
        listed += "\"" + caption + "\" ";
    return listed;
}

// Whether the pixels of two reads of a window are the same inside the
// rectangle (window coordinates, clipped to both reads).
bool SameIn(const XWindowImageT& a, const XWindowImageT& b, int left, int top, int right,
            int bottom) {
    right = std::min({right, a.Width, b.Width});
    bottom = std::min({bottom, a.Height, b.Height});
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (a.At(x, y) != b.At(x, y))
                return false;
    return true;
}

// Two reads of a meter window: whether its value (the upper left, beside the
// start button) changed between them while its lower part (channel, sensor,
// footer) stayed as it was.
struct MeterReadsT {
    std::optional<XWindowImageT> first, second;
    bool valueChanged = false, restKept = false;
};

// Reads the meter window until its value changes with the rest kept (at
// most timeout). The window may not be on the screen yet, and its first
// value and labels may take a moment: a read whose lower part differs, or
// one of another window, starts over from that read. The window is looked
// up each round, as a caption may still move while the workspace opens.
MeterReadsT WaitForValueChange(const std::function<std::uint64_t()>& windowOf,
                               SteadyClock::duration timeout) {
    MeterReadsT reads;
    std::uint64_t firstOf = 0;
    const auto until = SteadyClock::now() + timeout;
    while (!(reads.valueChanged && reads.restKept) && SteadyClock::now() < until) {
        const std::uint64_t meter = windowOf();
        std::optional<XWindowImageT> read = ReadXWindow(meter);
        if (read && reads.first && meter == firstOf) {
            reads.second = std::move(read);
            const XWindowImageT& a = *reads.first;
            const XWindowImageT& b = *reads.second;
            reads.valueChanged = !SameIn(a, b, 0, 0, 220, 60);
            reads.restKept = SameIn(a, b, 0, 112, a.Width, a.Height);
            if (!reads.restKept)
                reads.first = reads.second;
        } else if (read) {
            reads.first = std::move(read);
            firstOf = meter;
        }
        if (!(reads.valueChanged && reads.restKept))
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return reads;
}

class TrainerDesktopTest : public ProgramRunFixtureT {
protected:
    TrainerDesktopTest()
        : ProgramRunFixtureT("trainerdesktop", "ConfigTrainer", PX_TRAINER_DEMO_DIR,
                             {"Pexaro.ini", "Sensors.Template.ini", "TrainerDemo.pws"}) {}

    void SetUp() override {
        ProgramRunFixtureT::SetUp();
        // The program and its libraries beside the meter plug-in: it finds
        // its settings and plug-ins where it lives (its libraries by
        // $ORIGIN). Hard links where the file system allows.
        const fs::path bin = fs::path(PX_TRAINER_PROGRAM).parent_path();
        for (const auto& entry : fs::directory_iterator(bin)) {
            const fs::path& p = entry.path();
            if (p.extension() != ".so" && p.filename() != "KorvelTrainer")
                continue;
            std::error_code ec;
            fs::create_hard_link(p, fs::path(Prog()) / p.filename(), ec);
            if (ec)
                fs::copy_file(p, fs::path(Prog()) / p.filename());
        }
        // The session-bus library that SDL loads keeps its connection's
        // allocations until the process ends; only that is let through the
        // leak check of the sanitizer build.
        tmp.write("lsan.supp", "leak:libdbus-1.so\n");
    }

    // Waits until every caption has a window (at most timeout); the windows.
    static std::map<std::string, std::uint64_t>
    WaitForWindows(const std::vector<std::string>& captions, ChildProgramT& program,
                   SteadyClock::duration timeout) {
        const auto until = SteadyClock::now() + timeout;
        std::map<std::string, std::uint64_t> windows;
        while (SteadyClock::now() < until && program.Running()) {
            windows = NamedWindows();
            bool all = true;
            for (const std::string& c : captions)
                all = all && windows.count(c);
            if (all)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return windows;
    }

    std::string Output() const { return tmp.read("output.txt"); }

    // Safety net only: the test closes the program itself.
    ScopedEnvT noExitAfter{"PX_EXIT_AFTER", nullptr};
};

TEST_F(TrainerDesktopTest, ShowsItsWindowsLiveAndEndsWithStatusZeroWhenTheMainWindowCloses) {
    std::unique_ptr<XServerT> server;
    try {
        server = std::make_unique<XServerT>(1600, 1200);
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    ChildProgramT program(Prog() + "/KorvelTrainer",
                          {"LSAN_OPTIONS=suppressions=" + tmp.file("lsan.supp")},
                          tmp.file("output.txt"));
    ASSERT_TRUE(program.Started());

    // The main window, the channel manager the workspace shows and the
    // workspace's meter windows, each with its caption.
    const std::vector<std::string> captions = {MainCaption, "Messkanäle", SteadyMeter, BeatingMeter,
                                               "Pellam® Pro 1.9 (1)"};
    std::map<std::string, std::uint64_t> windows =
        WaitForWindows(captions, program, std::chrono::seconds(30));
    for (const std::string& c : captions)
        ASSERT_TRUE(windows.count(c)) << c << " not among " << ListedWindows(windows) << "\n"
                                      << Output();
    // Only the meter plug-in is beside the program: the summary that names
    // the workspace's other instruments shows as a window of its own, and
    // the program goes on once it is closed.
    windows = WaitForWindows({"Info"}, program, std::chrono::seconds(30));
    ASSERT_TRUE(windows.count("Info")) << ListedWindows(windows) << "\n" << Output();
    const std::uint64_t summary = windows["Info"];
    ASSERT_TRUE(CloseXWindow(summary));
    const auto answered = SteadyClock::now() + std::chrono::seconds(10);
    while (NamedWindows().count("Info") && SteadyClock::now() < answered)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_FALSE(NamedWindows().count("Info")) << ListedWindows(NamedWindows());
    EXPECT_NE(
        Output().find("KorvelTrainer: windows show on the desktop (" + server->Display() + ")"),
        std::string::npos)
        << Output();

    // The beating meter live: its value changes while the lower part stays
    // as it was.
    const MeterReadsT live =
        WaitForValueChange([] { return NamedWindows()[BeatingMeter]; }, std::chrono::seconds(60));
    ASSERT_TRUE(live.first && live.second) << "xwd could not read the meter window";
    EXPECT_EQ(live.first->Width, 300);
    EXPECT_EQ(live.first->Height, 179);
    EXPECT_TRUE(live.valueChanged) << "the meter's value did not change";
    EXPECT_TRUE(live.restKept) << "the meter's lower part changed too";

    // Closing a meter through the window manager closes that window only
    // (the meters left renumber their captions, so windows are told apart
    // by id).
    windows = NamedWindows();
    ASSERT_TRUE(windows.count(SteadyMeter) && windows.count(BeatingMeter))
        << ListedWindows(windows);
    const std::uint64_t closed = windows[SteadyMeter];
    const std::uint64_t kept = windows[BeatingMeter];
    auto hasId = [](const std::map<std::string, std::uint64_t>& named, std::uint64_t id) {
        for (const auto& [caption, window] : named)
            if (window == id)
                return true;
        return false;
    };
    ASSERT_TRUE(CloseXWindow(closed));
    const auto gone = SteadyClock::now() + std::chrono::seconds(5);
    while (hasId(NamedWindows(), closed) && SteadyClock::now() < gone)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    windows = NamedWindows();
    EXPECT_FALSE(hasId(windows, closed)) << ListedWindows(windows);
    // The program goes on: the meter kept still measures.
    const MeterReadsT after = WaitForValueChange([kept] { return kept; }, std::chrono::seconds(60));
    EXPECT_TRUE(after.valueChanged) << "the kept meter stopped";
    ASSERT_TRUE(program.Running()) << Output();
    windows = NamedWindows();
    EXPECT_TRUE(windows.count(MainCaption)) << ListedWindows(windows);
    EXPECT_TRUE(hasId(windows, kept)) << ListedWindows(windows);
    EXPECT_EQ(windows.count("Pellam® 1.9 (2)"), 0u) << ListedWindows(windows);

    // Closing the main window ends the program with status 0.
    ASSERT_TRUE(CloseXWindow(windows[MainCaption]));
    ASSERT_TRUE(program.Wait(std::chrono::seconds(20))) << Output();
    EXPECT_TRUE(WIFEXITED(program.Status())) << Output();
    EXPECT_EQ(WEXITSTATUS(program.Status()), 0) << Output();
    EXPECT_TRUE(NamedWindows().empty()) << ListedWindows(NamedWindows());
    // The shut-down wrote the settings back as it does headless.
    EXPECT_NE(
        tmp.read("prog/base/1.9.0/ConfigTrainer/Pexaro.ini").find("LastWorkspace=TrainerDemo.pws"),
        std::string::npos);
}

} // namespace

namespace {

TEST_F(TrainerDesktopTest, GoesOnHeadlessWhenTheXServerGoesAndEndsCleanly) {
    std::unique_ptr<XServerT> server;
    try {
        server = std::make_unique<XServerT>(1600, 1200);
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    // It closes itself a few seconds after its start, as a headless run.
    const auto started = SteadyClock::now();
    ChildProgramT program(Prog() + "/KorvelTrainer",
                          {"LSAN_OPTIONS=suppressions=" + tmp.file("lsan.supp"), "PX_EXIT_AFTER=6"},
                          tmp.file("output.txt"));
    ASSERT_TRUE(program.Started());
    // Every window of the start shown, the summary of the instruments left
    // out last: the server goes while the program waits in its loop, not
    // while it shows a window (the X library would wait for that window's
    // map without end).
    const std::map<std::string, std::uint64_t> windows =
        WaitForWindows({MainCaption, BeatingMeter, "Info"}, program, std::chrono::seconds(30));
    ASSERT_TRUE(windows.count(MainCaption) && windows.count(BeatingMeter) && windows.count("Info"))
        << ListedWindows(windows) << "\n"
        << Output();

    // The X server goes while the meters run: the program says so and runs
    // on.
    ASSERT_EQ(kill(server->Pid(), SIGTERM), 0);
    const std::string said = "Die Verbindung zur Anzeige \"" + server->Display() +
                             "\" ist verloren; das Programm läuft ohne Fenster weiter.\n";
    const auto told = SteadyClock::now() + std::chrono::seconds(60);
    while (program.Running() && Output().find(said) == std::string::npos &&
           SteadyClock::now() < told)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(program.Running()) << Output();

    // Headless it closes itself as it would have on the desktop: status 0,
    // the settings written back. Its own timer ends it, which cannot be
    // before its time has passed since the start (a load can only make the
    // run longer).
    ASSERT_TRUE(program.Wait(std::chrono::seconds(60))) << Output();
    EXPECT_GE(SteadyClock::now() - started, std::chrono::seconds(6))
        << "it ended before its time:\n"
        << Output();
    EXPECT_TRUE(WIFEXITED(program.Status())) << Output();
    EXPECT_EQ(WEXITSTATUS(program.Status()), 0) << Output();
    const std::string output = Output();
    const size_t at = output.find(said);
    EXPECT_NE(at, std::string::npos) << output;
    EXPECT_EQ(output.find(said, at + 1), std::string::npos) << "said more than once:\n" << output;
    // Nothing of Xlib's own fatal message.
    EXPECT_EQ(output.find("XIO"), std::string::npos) << output;
    EXPECT_NE(
        tmp.read("prog/base/1.9.0/ConfigTrainer/Pexaro.ini").find("LastWorkspace=TrainerDemo.pws"),
        std::string::npos);
}

} // namespace
