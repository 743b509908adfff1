// The real-time program on a desktop while it records raw data: KorvelRT (its
// own entry, on a front end of the USB stand-in) started as a process of its
// own under the test's own Xvfb, in a program folder with a workspace that
// measures on the front end; a controller in another process has it record
// through the remote control, the X server is killed under it, and the
// controller closes it. The recording is then read back packet by packet with
// the replay build's receiver.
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
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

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

    // The program tells its controller of its start.
    const std::string hello = controller.Line("copydata");
    ASSERT_FALSE(hello.empty()) << Output();
    HWND manager = 0;
    std::uint32_t code = 0;
    std::istringstream(hello.substr(9)) >> manager >> code;
    ASSERT_EQ(code, 1000u) << hello;
    ASSERT_NE(manager, 0u);

    // Its main window and the workspace's meter show on the desktop.
    const auto shown = SteadyClock::now() + std::chrono::seconds(30);
    while (SteadyClock::now() < shown && program.Running() &&
           (WindowsNamed("^Korvel - RT").empty() || WindowsNamed("^Pellam").empty()))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_FALSE(WindowsNamed("^Korvel - RT").empty()) << Output();
    ASSERT_FALSE(WindowsNamed("^Pellam").empty()) << Output();

    // The controller names the file and ticks the recording.
    auto command = [&](std::uint32_t c, const std::string& hex = "") {
        const std::vector<std::string> lines = controller.Send("self", manager, c, hex);
        return lines.empty() ? std::string() : lines.back();
    };
    const std::string file = tmp.file("rec/lauf.hvk");
    EXPECT_EQ(command(1015, TextHex(tmp.file("rec/lauf"))), "result 0");
    EXPECT_EQ(command(1016), "result 0");
    const auto started = SteadyClock::now();
    const auto writing = started + std::chrono::seconds(10);
    std::error_code ec;
    while (SteadyClock::now() < writing && fs::file_size(file, ec) < 100000)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_GE(fs::file_size(file, ec), 100000u) << Output();

    // The X server dies while the program records: its connection breaks.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const std::uintmax_t before = fs::file_size(file, ec);
    ASSERT_EQ(kill(server->Pid(), SIGKILL), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(program.Running()) << Output();
    const std::string said = "Die Verbindung zur Anzeige \"" + server->Display() +
                             "\" ist verloren; das Programm läuft ohne Fenster weiter.\n";
    const std::string output = Output();
    const size_t at = output.find(said);
    EXPECT_NE(at, std::string::npos) << output;
    EXPECT_EQ(output.find(said, at + 1), std::string::npos) << "said more than once:\n" << output;
    // Headless it goes on recording.
    EXPECT_GT(fs::file_size(file, ec), before);

    // The controller closes it: status 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(command(1010), "result 0");
    const double recorded = std::chrono::duration<double>(SteadyClock::now() - started).count();
    ASSERT_TRUE(program.Wait(std::chrono::seconds(20))) << Output();
    EXPECT_TRUE(WIFEXITED(program.Status())) << Output();
    EXPECT_EQ(WEXITSTATUS(program.Status()), 0) << Output();

    // Every packet of the recording reads back, one after the other, up to
    // the file's end. The program wrote with the shipped keys: it has no key file of its own.
    BuildStreamKeys(ShippedStreamKeys());
    struct KeysGoT {
        ~KeysGoT() { FreeStreamKeys(); }
    } keysGo;
    RawByteFileT in;
    ASSERT_EQ(in.Open(UnicodeString(file), RawByteFileT::ModeRead), 0);
    HVKReceiverT rx(&in);
    int packets = 0, data = 0, warnings = 0, end = 0;
    std::uint8_t lastType = 0;
    std::uint64_t first = 0, reached = 0, gaps = 0;
    for (;;) {
        int r = rx.NextHeader();
        if (r >= HVKRx::rcFirstError) {
            end = r;
            break;
        }
        r |= rx.DispatchCurrentPacket();
        ASSERT_LT(r, HVKRx::rcFirstError)
            << "packet " << packets << " of type " << int(rx.GetPacketType());
        warnings |= r;
        ++packets;
        lastType = rx.GetPacketType();
        if (lastType != HVK::ptData)
            continue;
        // Each data packet takes up where the one before it ended.
        if (data++ == 0)
            first = rx.GetPacketTime();
        else if (rx.GetPacketTime() != reached)
            ++gaps;
        reached = rx.GetPacketTime() + rx.GetPacketDuration();
    }
    // The file ends where its last packet ends, and that is the index the
    // writer puts last when it closes a file.
    EXPECT_EQ(end, HVKRx::rcNoPacket);
    EXPECT_FALSE(rx.IsTornTail());
    EXPECT_EQ(lastType, HVK::ptIndex);
    EXPECT_EQ(warnings & (HVKRx::rcSequenceGap | HVKRx::rcCounterGap), 0) << warnings;
    // The measured channel is in it, its data packets one after the other
    // without a gap, together as long as the recording ran (stream time in ticks of 1/8000 s): from
    // the tick to the close, less the start of the first cycle and the part of the last.
    EXPECT_EQ(rx.GetChannelCount(), 1u);
    EXPECT_EQ(gaps, 0u);
    ASSERT_GT(data, 0);
    const double seconds = static_cast<double>(reached - first) / 8000.0;
    EXPECT_GT(seconds, recorded - 1.0) << data << " data packets";
    EXPECT_LT(seconds, recorded + 0.25) << data << " data packets";
}

} // namespace
