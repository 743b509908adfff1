// Helpers of the writer tests: a front end with product code, company and
// configuration bytes, a consumer module that makes an input active, a
// channel manager's device map with its inputs, a recorded file read back
// through the packet checker, and a recording process killed at a random
// moment.
#pragma once

#include "DeviceMapT.h"
#include "HVKOutStreamer.h"
#include "HVKPacketCheck.h"
#include "PacketTestKit.h"
#include "ScriptedDeviceT.h"
#include "TempDir.h"
#include "VAZInput.h"

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace writertest {

using packettest::Bytes;

// A 16-bit front end (product code below 3) whose configuration bytes per
// channel the test sets.
class RecDeviceT : public ScriptedDeviceT<ZDDevice> {
public:
    explicit RecDeviceT(std::uint32_t serial, int productId = 1, unsigned char companyCode = 2)
        : ScriptedDeviceT<ZDDevice>(2, serial) {
        cachedProductID = productId;
        company = companyCode;
    }
    int GetConfigData(unsigned char ch, ScatterBufferT<char>& out) override {
        out.Clear();
        if (ch >= channelCount)
            return -100;
        if (configResult < 0)
            return configResult;
        if (!config[ch].empty())
            out.Add(config[ch].data(), static_cast<int>(config[ch].size()));
        return 0;
    }
    std::string config[2];
    int configResult = 0;
};

// A consumer of the input's float frames: connecting one makes the input
// active.
class SinkT : public VAZModule {
public:
    SinkT() {
        SetType(VAZModuleType::VAZEndpointTime);
        SetRBUsage(RB_NONE);
    }
};

inline void Activate(VAZInput& input) {
    input.ConnectChildModule(new SinkT, VAZDataTypeBit(VAZ_DT_FLOAT));
}

// Adds an open front end with its two inputs (16000 samples per second
// unless given, frames of 1/16 s) under path; returns the device. A transfer
// method of 1 hands the samples over as floats (32-bit recordings).
inline RecDeviceT& AddDevice(DeviceMapT& map, const std::string& path, std::uint32_t serial,
                             int productId = 1, double sampleRate = 16000.0,
                             int transferMethod = 0) {
    DeviceInfo& info = map[UnicodeString(path)];
    auto device = std::make_unique<RecDeviceT>(serial, productId);
    RecDeviceT& dev = *device;
    // The inputs learn the transfer method when they attach.
    dev.SetTransferMethod(transferMethod);
    info.name = UnicodeString("REC #") + IntToStr(serial);
    info.device = std::move(device);
    for (unsigned char ch = 0; ch < 2; ++ch) {
        auto input = std::make_unique<VAZInput>();
        input->SetDevice(&dev);
        input->SetChannel(ch);
        input->SetFrameRate(16.0);
        input->SetSampleRate(sampleRate);
        info.inputs.push_back(std::move(input));
    }
    dev.SetRamp(0);
    dev.SetSine(1, 3000.0, 50.0);
    return dev;
}

// A stream file read back: every packet the checker accepted, with the file
// bytes for the record bodies.
struct RecordingT {
    Bytes bytes;
    StreamScanT scan;

    std::size_t Count() const { return scan.Packets.size(); }
    const CheckedPacketT& Packet(std::size_t i) const { return scan.Packets.at(i).Packet; }
    std::uint64_t Position(std::size_t i) const { return scan.Packets.at(i).Position; }
    std::vector<int> PacketTypes() const {
        std::vector<int> out;
        for (const auto& p : scan.Packets)
            out.push_back(p.Packet.Header.Type);
        return out;
    }
    std::vector<int> RecordTypes(std::size_t i) const {
        std::vector<int> out;
        for (const auto& r : Packet(i).Records)
            out.push_back(r.Type);
        return out;
    }
    // Body of record r of packet i.
    Bytes Body(std::size_t i, std::size_t r) const {
        const HVKRecordHeadT& head = Packet(i).Records.at(r);
        std::size_t at = Position(i) + head.Offset + HVK::RecordHeadSize;
        return Bytes(bytes.begin() + static_cast<long>(at),
                     bytes.begin() + static_cast<long>(at + head.Length - HVK::RecordHeadSize));
    }
    // Index of the first packet of type at or after from; Count() when none.
    std::size_t Find(int type, std::size_t from = 0) const {
        for (std::size_t i = from; i < Count(); ++i)
            if (Packet(i).Header.Type == type)
                return i;
        return Count();
    }
    // Every byte belongs to an accepted packet.
    bool Clean() const {
        return scan.Rejects.empty() && !scan.TornTail && scan.GoodEnd == bytes.size();
    }
};

inline RecordingT ReadRecording(const std::string& path) {
    RecordingT r;
    r.bytes = packettest::ReadBytes(path);
    HVKPacketCheckT checker(packettest::TestKeys());
    r.scan = ScanStream(r.bytes.data(), r.bytes.size(), checker);
    return r;
}

// One front end with both inputs in use, run as the acquisition loop does.
struct KillRigT {
    KillRigT() {
        dev = &AddDevice(devices, "/dev/kill", 77);
        for (auto& in : devices.begin()->second.inputs)
            Activate(*in);
        SetOpenDeviceMap(&devices);
    }
    ~KillRigT() { SetOpenDeviceMap(nullptr); }
    KillRigT(const KillRigT&) = delete;
    KillRigT& operator=(const KillRigT&) = delete;
    int Cycle(OutStreamerT& w) {
        auto& inputs = devices.begin()->second.inputs;
        for (auto& in : inputs)
            in->DistributeSynchronize();
        dev->Produce(1000);
        for (auto& in : inputs)
            if (in->AcquireData(sampleClock) == 0 && in->IsReady())
                in->SignalProcessing();
        return w.WriteCycle(-1.0, static_cast<double>(cycles++) / 16.0);
    }

    DeviceMapT devices;
    RecDeviceT* dev = nullptr;
    std::int64_t sampleClock = 0;
    int cycles = 0;
};

// File n of a killed recording.
inline std::string KillFileName(const TempDirT& dir, unsigned n) {
    return dir.file("rec-" + std::to_string(n) + ".hvk");
}

// How far the recording is complete: the current file and its length.
struct KillReportT {
    std::uint32_t file = 0;
    std::uint64_t position = 0;
};

// The child: records (files of about 40000 bytes, each following on from
// the one before) until it is killed, reporting after every cycle.
[[noreturn]] inline void RecordUntilKilled(const TempDirT& dir, int fd, bool compress) {
    KillRigT rig;
    unsigned file = 0;
    HVKOutStreamerT w(UnicodeString(KillFileName(dir, file)));
    w.SetSplitSize(40000);
    w.SetCompression(compress);
    for (int i = 0; i < 100000; ++i) {
        int r = rig.Cycle(w);
        if (r == 1)
            w.Open(UnicodeString(KillFileName(dir, ++file)));
        if (r < 0)
            break;
        std::uint8_t report[12];
        HVK::PutU32(report, file);
        HVK::PutU64(report + 4, w.Sender().GetStreamPosition());
        if (::write(fd, report, sizeof report) != static_cast<ssize_t>(sizeof report))
            break;
    }
    ::_exit(3);
}

inline bool ReadKillReport(int fd, KillReportT& out) {
    std::uint8_t report[12];
    std::size_t have = 0;
    while (have < sizeof report) {
        ssize_t n = ::read(fd, report + have, sizeof report - have);
        if (n <= 0)
            return false;
        have += static_cast<std::size_t>(n);
    }
    out.file = HVK::GetU32(report);
    out.position = HVK::GetU64(report + 4);
    return true;
}

// What a killed recording left behind.
struct KilledRecordingT {
    // Empty when the run went as planned, else what went wrong.
    std::string error;
    // The last report before the kill.
    KillReportT last;
    // rec-0.hvk, rec-1.hvk, ... as far as they exist.
    std::vector<std::string> files;
};

// Records in a child process (the stream keys must be built) and kills it
// after a number of cycles drawn from the seed (2 to 25); compression on for
// even seeds.
inline KilledRecordingT RecordAndKill(const TempDirT& dir, int seed) {
    KilledRecordingT out;
    std::mt19937 rng(static_cast<unsigned>(seed));
    const bool compress = seed % 2 == 0;
    const int reports = std::uniform_int_distribution<int>(2, 25)(rng);
    int fds[2];
    if (::pipe(fds) != 0) {
        out.error = "no pipe";
        return out;
    }
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        out.error = "no fork";
        return out;
    }
    if (pid == 0) {
        ::close(fds[0]);
        RecordUntilKilled(dir, fds[1], compress);
    }
    ::close(fds[1]);
    bool reading = true;
    for (int i = 0; i < reports && reading; ++i)
        reading = ReadKillReport(fds[0], out.last);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(fds[0]);
    if (!reading)
        out.error = "the recording stopped by itself, status " + std::to_string(status);
    else if (!WIFSIGNALED(status))
        out.error = "the recording was not killed";
    for (unsigned n = 0; std::filesystem::exists(KillFileName(dir, n)); ++n)
        out.files.push_back(KillFileName(dir, n));
    return out;
}

} // namespace writertest
