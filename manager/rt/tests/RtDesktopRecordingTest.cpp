// The real-time program on a desktop while it records raw data: KorvelRT (its
// own entry, on a front end of the USB stand-in) started as a process of its
// own under the test's own Xvfb, in a program folder with a workspace that
// measures on the front end; a controller in another process has it record
// through the remote control, the X server is killed under it, and the
// controller closes it. The recording is then read back packet by packet with
// the replay build's receiver.
//
// On a loaded machine the program may lag behind the clock: what the front
// end took waits in the driver's ring until the program gets the processor.
// So the recording is judged on what the program received (its packets one
// after the other, nothing reported lost by the program or by the front end)
// and on its stream time, never on the time the test waited.
#include "ChildProgram.h"
#include "CopyDataPeer.h"
#include "CopyDataPeerText.h"
#include "HVKCipher.h"
#include "HVKPacket.h"
#include "HVKReceiver.h"
#include "Rawstream.h"
#include "StreamKeys.h"
#include "TempDir.h"
#include "XServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;
using std::chrono::seconds;

// UTF-16LE with its zero character, as the controller sends a text.
std::string TextHex(const std::string& utf8) {
    std::u16string text = UnicodeString(utf8).u16();
    text.push_back(u'\0');
    return copydata_text::Hex(text.data(), text.size() * 2);
}

// The windows whose caption matches the pattern (xdotool's search).
std::vector<std::string> WindowsNamed(const std::string& pattern) {
    std::vector<std::string> ids;
    std::istringstream lines(RunXCommand("xdotool search --name '" + pattern + "' 2>/dev/null"));
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty())
            ids.push_back(line);
    return ids;
}

// Waits until the condition holds, at most the time given; whether it held.
bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds within) {
    const auto until = SteadyClock::now() + within;
    while (!condition()) {
        if (SteadyClock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// A recording read packet by packet with the replay build's receiver, up to
// its end or the first packet that does not read.
struct RecordingT {
    int packets = 0;
    int data = 0;
    int warnings = 0;
    int end = 0;       // the code that ended the reading
    int failedAt = -1; // the packet that did not read, or -1
    std::uint8_t lastType = 0;
    bool tornTail = false;
    std::size_t channels = 0;
    std::uint64_t first = 0, reached = 0, gaps = 0;

    // Stream time in ticks of 1/8000 s from the first data packet to the
    // end of the last.
    double Seconds() const { return data > 0 ? static_cast<double>(reached - first) / 8000.0 : 0; }
};

RecordingT ReadRecording(const std::string& file) {
    RecordingT rec;
    RawByteFileT in;
    if (in.Open(UnicodeString(file), RawByteFileT::ModeRead) != 0) {
        rec.end = -1;
        return rec;
    }
    HVKReceiverT rx(&in);
    for (;;) {
        int r = rx.NextHeader();
        if (r >= HVKRx::rcFirstError) {
            rec.end = r;
            break;
        }
        r |= rx.DispatchCurrentPacket();
        if (r >= HVKRx::rcFirstError) {
            rec.end = r;
            rec.failedAt = rec.packets;
            break;
        }
        rec.warnings |= r;
        ++rec.packets;
        rec.lastType = rx.GetPacketType();
        if (rec.lastType != HVK::ptData)
            continue;
        // Each data packet takes up where the one before it ended.
        if (rec.data++ == 0)
            rec.first = rx.GetPacketTime();
        else if (rx.GetPacketTime() != rec.reached)
            ++rec.gaps;
        rec.reached = rx.GetPacketTime() + rx.GetPacketDuration();
    }
    rec.tornTail = rx.IsTornTail();
    rec.channels = rx.GetChannelCount();
    return rec;
}

// How far a recording that is being written has come: the stream time from
// its first data packet to the start of its last whole one, from the packet
// headers alone (cheap enough to ask often while the program writes).
double StreamSecondsWritten(const std::string& file) {
    RawByteFileT in;
    if (in.Open(UnicodeString(file), RawByteFileT::ModeRead) != 0)
        return 0.0;
    HVKReceiverT rx(&in);
    bool any = false;
    std::uint64_t first = 0, last = 0;
    while (rx.NextHeader() < HVKRx::rcFirstError) {
        if (rx.GetPacketType() != HVK::ptData)
            continue;
        last = rx.GetPacketTime();
        if (!any)
            first = last;
        any = true;
    }
    return static_cast<double>(last - first) / 8000.0;
}

// The lines of the text that contain one of the words.
std::string LinesWith(const std::string& text, const std::vector<std::string>& words) {
    std::istringstream lines(text);
    std::string line, found;
    while (std::getline(lines, line))
        for (const std::string& word : words)
            if (line.find(word) != std::string::npos) {
                found += line + "\n";
                break;
            }
    return found;
}

// A folder below the temp directory that only its owner may enter.
std::string OwnerOnlyDir(const TempDirT& tmp, const std::string& name) {
    fs::create_directory(tmp.file(name));
    fs::permissions(tmp.file(name), fs::perms::owner_all, fs::perm_options::replace);
    return tmp.file(name);
}

class RtDesktopRecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program and its libraries in a program folder of its own (its
        // libraries by $ORIGIN), beside the meter plug-in; the base
        // directory below it, the real-time edition's settings, sensors and
        // workspace in its configuration folder.
        fs::create_directories(Prog());
        const fs::path bin = fs::path(PX_RT_PROGRAM).parent_path().parent_path();
        auto link = [this](const fs::path& from) {
            std::error_code ec;
            fs::create_hard_link(from, fs::path(Prog()) / from.filename(), ec);
            if (ec)
                fs::copy_file(from, fs::path(Prog()) / from.filename());
        };
        link(PX_RT_PROGRAM);
        link(PX_METER_PLUGIN);
        for (const auto& entry : fs::directory_iterator(bin))
            if (entry.path().extension() == ".so")
                link(entry.path());
        tmp.write("prog/Pexaro.ini", "[General]\r\nBaseDir=base\r\n");
        fs::create_directories(Config());
        for (const char* name : {"Pexaro.ini", "Sensors.Template.ini", "Aufnahme.pws"})
            fs::copy_file(fs::path(PX_TEST_DATA_DIR) / name, fs::path(Config()) / name);
        fs::create_directories(tmp.file("rec"));
        // The session-bus library that SDL loads keeps its connection's
        // allocations until the process ends; only that is let through the
        // leak check of the sanitizer build.
        tmp.write("lsan.supp", "leak:libdbus-1.so\n");
    }

    std::string Prog() const { return tmp.file("prog"); }
    std::string Config() const { return tmp.file("prog/base/1.9.0/ConfigRT"); }
    std::string Output() const { return tmp.read("output.txt"); }

    TempDirT tmp{"rtdesktoprec"};
    ScopedEnvT home{"HOME", tmp.file("home").c_str()};
    // Program and controller find each other in one private run-time folder.
    ScopedEnvT runtime{"XDG_RUNTIME_DIR", OwnerOnlyDir(tmp, "runtime").c_str()};
    ScopedEnvT noExitAfter{"PX_EXIT_AFTER", nullptr};
};

TEST_F(RtDesktopRecordingTest, KillingTheXServerWhileRecordingLeavesTheRecordingComplete) {
    std::unique_ptr<XServerT> server;
    try {
        server = std::make_unique<XServerT>(1600, 1200);
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    CopyDataPeerT controller;
    ASSERT_NE(controller.Window(), 0u);
    ChildProgramT program(Prog() + "/" + fs::path(PX_RT_PROGRAM).filename().string(),
                          {"LSAN_OPTIONS=suppressions=" + tmp.file("lsan.supp")},
                          tmp.file("output.txt"),
                          {"-RemoteHandle", std::to_string(controller.Window())});
    ASSERT_TRUE(program.Started());
    // The program wrote with the shipped keys: it has no key file of its own.
    BuildStreamKeys(ShippedStreamKeys());
    struct KeysGoT {
        ~KeysGoT() { FreeStreamKeys(); }
    } keysGo;

    // The program tells its controller of its start.
    const std::string hello = controller.Line("copydata", seconds(60));
    ASSERT_FALSE(hello.empty()) << Output();
    HWND manager = 0;
    std::uint32_t code = 0;
    std::istringstream(hello.substr(9)) >> manager >> code;
    ASSERT_EQ(code, 1000u) << hello;
    ASSERT_NE(manager, 0u);

    // Its main window and the workspace's meter show on the desktop.
    EXPECT_TRUE(WaitFor(
        [&] {
            return !program.Running() ||
                   (!WindowsNamed("^Korvel - RT").empty() && !WindowsNamed("^Pellam").empty());
        },
        seconds(60)));
    ASSERT_FALSE(WindowsNamed("^Korvel - RT").empty()) << Output();
    ASSERT_FALSE(WindowsNamed("^Pellam").empty()) << Output();

    // The controller names the file and ticks the recording; it records.
    auto command = [&](std::uint32_t c, const std::string& hex = "") {
        const std::vector<std::string> lines = controller.Send("self", manager, c, hex);
        return lines.empty() ? std::string() : lines.back();
    };
    const std::string file = tmp.file("rec/lauf.hvk");
    EXPECT_EQ(command(1015, TextHex(tmp.file("rec/lauf"))), "result 0");
    EXPECT_EQ(command(1016), "result 0");
    EXPECT_TRUE(WaitFor([&] { return StreamSecondsWritten(file) >= 1.0; }, seconds(60)))
        << Output();

    // The X server dies while the program records: its connection breaks,
    // and the program says so once and goes on without windows.
    ASSERT_EQ(kill(server->Pid(), SIGKILL), 0);
    const std::string said = "Die Verbindung zur Anzeige \"" + server->Display() +
                             "\" ist verloren; das Programm läuft ohne Fenster weiter.\n";
    EXPECT_TRUE(
        WaitFor([&] { return !program.Running() || Output().find(said) != std::string::npos; },
                seconds(60)));
    ASSERT_TRUE(program.Running()) << Output();
    ASSERT_NE(Output().find(said), std::string::npos) << Output();

    // Headless it goes on recording: two seconds of stream more than the
    // file held when the program said so.
    const double whenLost = StreamSecondsWritten(file);
    EXPECT_TRUE(WaitFor([&] { return StreamSecondsWritten(file) >= whenLost + 2.0; }, seconds(60)))
        << "recorded " << whenLost << " s before the display went";
    const std::string output = Output();
    EXPECT_EQ(output.find(said, output.find(said) + 1), std::string::npos)
        << "said more than once:\n"
        << output;

    // The controller closes it: status 0.
    EXPECT_EQ(command(1010), "result 0");
    ASSERT_TRUE(program.Wait(seconds(60))) << Output();
    EXPECT_TRUE(WIFEXITED(program.Status())) << Output();
    EXPECT_EQ(WEXITSTATUS(program.Status()), 0) << Output();

    // Every packet of the recording reads back, one after the other, up to
    // the file's end, and that is the index the writer puts last when it
    // closes a file.
    const RecordingT rec = ReadRecording(file);
    EXPECT_EQ(rec.failedAt, -1) << "packet " << rec.failedAt << ": code " << rec.end;
    EXPECT_EQ(rec.end, HVKRx::rcNoPacket);
    EXPECT_FALSE(rec.tornTail);
    EXPECT_EQ(rec.lastType, HVK::ptIndex);
    EXPECT_EQ(rec.warnings & (HVKRx::rcSequenceGap | HVKRx::rcCounterGap), 0) << rec.warnings;
    // The measured channel is in it, its data packets one after the other
    // without a gap: nothing the program received is missing. It holds what
    // the file showed headless, and no more than the front end sent.
    EXPECT_EQ(rec.channels, 1u);
    EXPECT_EQ(rec.gaps, 0u);
    ASSERT_GT(rec.data, 0);
    EXPECT_GE(rec.Seconds(), whenLost + 2.0) << rec.data << " data packets";
    const std::string after = Output();
    const std::string sentText = "the front end sent ";
    const size_t sentAt = after.find(sentText);
    ASSERT_NE(sentAt, std::string::npos) << after;
    const double sent = std::stod(after.substr(after.find('(', sentAt) + 1));
    EXPECT_LT(rec.Seconds(), sent) << after;
    // Nothing was lost on the way: the front end had room for every block
    // (the rig's bus worker kept up), and the program reported no data jump,
    // overflow or restart of its processing.
    EXPECT_NE(after.find("; 0 blocks found no room"), std::string::npos) << after;
    EXPECT_EQ(LinesWith(tmp.read("prog/base/Data/px_log.txt"),
                        {"Data jump", "Buffer overflow", "Processing stopped"}),
              "");
}

} // namespace
