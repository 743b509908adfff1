// The radio transmitter of the switched sockets as the system finds and
// drives it: the serial adapters the kernel lists (tty names, drivers and
// USB product texts of a sysfs tree), the open by product text, and the
// telegrams of queued tasks, written to the transmitter's simulator on a pty
// (which answers nothing, as the transmitter does).
//
// Input: byte 0 gives the adapters (1 + bits 0-1) and which of them leads to
// the pty (bits 2-3); then per adapter three lines: its tty name, its
// driver and its product text; then tasks, each a length byte (payloads of
// 0 to 20 bytes) and the payload.
// Whatever the tree holds, the open finds at most the pty and fails with one
// of its codes otherwise; each task comes back once, sent (its telegram
// reaches the simulator with a right checksum and its payload) or refused.
#include "FuzzFiles.h"
#include "ByteStream.h"

#include "Clock.h"
#include "D2xx.h"
#include "Dialogs.h"
#include "FHZ1000.h"
#include "FHZSimulator.h"
#include "PtyPair.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// The pty and the transmitter's simulator on its master, for the process.
struct LineT {
    PtyPairT pty;
    FHZSimulatorT simulator{pty.MasterFd()};
};

class TaskT : public FHZComTaskT {
public:
    explicit TaskT(std::vector<int>& results) : results_(results) {}
    void HandBack() override {
        results_.push_back(GetResult());
        delete this;
    }

private:
    std::vector<int>& results_;
};

// A line of the input up to '\n' (or its end).
std::string Line(fuzz::ByteStreamT& in) {
    std::string line;
    while (!in.Empty()) {
        const char c = static_cast<char>(in.Byte());
        if (c == '\n')
            break;
        line += c;
    }
    return line;
}

// A name the tree can hold as one file name inside its folder, else the
// fallback.
std::string FileName(const std::string& name, const std::string& fallback) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == ".." ||
        name.find('\0') != std::string::npos || name.size() > 64)
        return fallback;
    return name;
}

// The sysfs tree of the adapters under root; the system looks there.
void BuildTree(fuzz::ByteStreamT& in, const std::string& root, const std::string& slave) {
    std::filesystem::remove_all(root);
    FakeSerialTreeT tree(root);
    const std::uint8_t head = in.Byte();
    const int adapters = 1 + (head & 3);
    const int onPty = (head >> 2) & 3;
    for (int i = 0; i < adapters; ++i) {
        const std::string name = FileName(Line(in), "ttyUSB" + std::to_string(i));
        const std::string driver = FileName(Line(in), "ftdi_sio");
        const std::string product = Line(in);
        if (std::filesystem::exists(tree.SysfsRoot() + "/class/tty/" + name))
            continue;
        tree.AddUsbSerial(name, product, i == onPty ? slave : "/dev/null", driver);
    }
    D2xxSetRoots(tree.SysfsRoot(), tree.DevDir());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static LineT* line = new LineT;
    // The open's rate check counts on this clock.
    static ManualClockT clock;
    SetClock(&clock);
    clock.AdvanceMs(2000);
    DialogService().Reset();
    DialogService().OnUnanswered = [](const UnicodeString&) {};

    fuzz::ByteStreamT in(data, size);
    BuildTree(in, fuzz::Folder().file("tree"), line->pty.SlavePath());
    std::vector<int> results;
    int queued = 0;
    std::vector<std::vector<unsigned char>> payloads;
    {
        FHZ1000T transmitter;
        transmitter.SetTelegramPauseMs(0);
        const int opened = transmitter.Open();
        Check(opened == 0 || opened == -106 || opened == -110 || opened == -111 || opened == -112);
        const std::size_t before = line->simulator.Telegrams().size();
        for (int task = 0; task < 8 && opened == 0 && !in.Empty(); ++task) {
            const int length = in.Byte() % 21;
            auto* t = new TaskT(results);
            t->PayloadLength = length;
            std::vector<unsigned char> payload(static_cast<std::size_t>(length));
            in.Take(payload.data(), payload.size());
            for (int i = 0; i < length && i < 16; ++i)
                t->Payload[i] = payload[static_cast<std::size_t>(i)];
            if (transmitter.ProcessTask(t) != 0) {
                delete t;
                continue;
            }
            ++queued;
            payloads.push_back(payload);
        }
        // Every queued task comes back (real time: the worker writes). Each
        // takes microseconds; a sleep between the looks would take longer
        // than the writes, all the more on a busy machine.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (transmitter.ResultQueueSize() < queued &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        transmitter.OnComTimer(nullptr);
        transmitter.Close();
        Check(static_cast<int>(results.size()) == queued);
        // What was sent reached the simulator whole, in order; payloads of
        // no telegram's length are refused.
        std::vector<std::vector<unsigned char>> sent;
        for (std::size_t i = 0; i < results.size(); ++i) {
            const std::size_t length = payloads[i].size();
            const int r = results[i];
            if (length >= 1 && length <= 16)
                Check(r == 0 || r == -102 || r == -103 || r == -105);
            else
                Check(r == -100 || r == -103 || r == -105);
            if (results[i] == 0)
                sent.push_back(payloads[i]);
        }
        if (!sent.empty()) {
            Check(line->simulator.WaitForTelegrams(before + sent.size(), 5000));
            const auto telegrams = line->simulator.Telegrams();
            for (std::size_t i = 0; i < sent.size(); ++i) {
                const auto& t = telegrams[before + i];
                Check(t.checksumOk);
                Check(std::vector<unsigned char>(t.payload.begin(), t.payload.end()) == sent[i]);
            }
        }
    }
    D2xxSetRoots("/sys", "/dev");
    DialogService().Reset();
    SetClock(nullptr);
    return 0;
}
