// Recordings for the reader's tests, written by the stream writer from
// scripted front ends: every sample byte, description, sensor, comment and
// wall clock that went in is kept, so that reading back can be compared
// value by value. The stream keys are the test keys.
#pragma once

#include "HVKOutStreamer.h"
#include "QuantityDB.h"
#include "Sensor.h"
#include "TempDir.h"
#include "WriterTestKit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace replaytest {

using packettest::Bytes;
using writertest::RecDeviceT;

// Writes bytes as the whole content of a file.
inline void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A sensor on an input; quantity 0 means none.
struct KitSensorT {
    int quantity = 0;
    std::string type;
    std::string serial;
    double sensitivity = 1.0;
};

struct KitCommentAtT {
    // Added before this cycle; the number of cycles or more: after the last
    // cycle, so it goes out with the closing packets.
    int cycle = 0;
    std::string text;
    // Kind in bits 0-1, 4 asks for an identifier (as the writer's AddComment).
    int flags = 0;
};

struct KitOptionsT {
    // One or two front ends, both inputs of each in use.
    int frontEnds = 1;
    // 32-bit front ends (product code 3, float transfer: four bytes a
    // sample) instead of 16-bit ones.
    bool wide = false;
    bool compress = true;
    double sampleRate = 16000.0;
    // Cycles of 1/16 s.
    int cycles = 16;
    // A file reaching this size goes on in the next one (names base-0.hvk,
    // base-1.hvk, ...); 0 keeps one file. The writer's first file of 16
    // cycles of one 16-bit front end is about 70 kB raw.
    std::uint64_t splitSize = 0;
    std::string baseName = "rec";
    // Per input (front end * 2 + channel); missing ones stay empty / none.
    std::vector<std::string> descriptions;
    std::vector<KitSensorT> sensors;
    std::vector<KitCommentAtT> comments;
    // Cycles that hand the writer a wall clock (wallClockStart + cycle time,
    // as a date time in days); the others pass -1 as the main loop does.
    std::vector<int> wallClockCycles;
    double wallClockStart = 46023.25;
    // Cycles in which the front ends deliver nothing: the inputs are not
    // ready, and the cycle after them resumes with a gap in the stream time.
    std::vector<int> starvedCycles;
    // Extra seconds of cycle time before a cycle (a longer pause).
    std::vector<std::pair<int, double>> pauses;
    // Per front end its product code (the recorded device type number); a
    // code above 2 makes it a 32-bit front end. Missing ones follow `wide`.
    std::vector<int> productIds;
};

struct KitChannelT {
    int frontEnd = 0;
    int channel = 0;
    // The stream's channel number (1, 2, ... in order of the inputs).
    std::uint32_t number = 0;
    std::uint32_t deviceWord = 0;
    std::uint32_t serial = 0;
    // Bytes a sample: 2 or 4.
    unsigned sampleWidth = 2;
    std::uint32_t sampleRate = 0;
    std::string description;
    KitSensorT sensor;
    // Every sample byte handed to the writer, in order, as the front end
    // gave it (16-bit words with the trigger line in bit 0, or floats).
    Bytes samples;
    // Samples handed over in each cycle (0 in a starved one).
    std::vector<std::size_t> cycleSamples;

    std::size_t Count() const { return samples.size() / sampleWidth; }
    // Sample k: 16-bit words sign-extended, 32-bit words as stored.
    std::int32_t Sample(std::size_t k) const {
        if (sampleWidth == 2) {
            std::int16_t v;
            std::memcpy(&v, samples.data() + 2 * k, 2);
            return v;
        }
        std::int32_t v;
        std::memcpy(&v, samples.data() + 4 * k, 4);
        return v;
    }
    float FloatSample(std::size_t k) const {
        float v = 0.0f;
        if (sampleWidth == 4)
            std::memcpy(&v, samples.data() + 4 * k, 4);
        return v;
    }
};

struct KitCommentT {
    std::string text;
    int flags = 0;
    // What AddComment answered (0 without identifier).
    std::uint64_t id = 0;
    // Writer stream time (8000 ticks a second) when it was added.
    std::uint64_t streamTime = 0;
    // File it was added during.
    unsigned file = 0;
};

struct KitCycleT {
    unsigned file = 0;
    // Writer stream time at the cycle's start (before any gap of it).
    std::uint64_t streamTime = 0;
    // Writer stream time after the cycle.
    std::uint64_t streamTimeAfter = 0;
    bool starved = false;
    // The wall clock handed over, or -1.
    double wallClock = -1.0;
    // The cycle ended its file: the next cycle is written to the next one.
    bool rolledOver = false;
};

struct KitRecordingT {
    std::vector<std::string> files;
    std::vector<KitChannelT> channels;
    std::vector<KitCommentT> comments;
    std::vector<KitCycleT> cycles;
    // The clock's time (Now()) while writing: the writer puts it into full
    // descriptions when the cycle brings no wall clock.
    double describedWallClock = 0.0;
    // Writer stream time when the stream of each file started.
    std::vector<std::uint64_t> fileStartTimes;
    // The writer refused something; the files are not to be trusted.
    bool failed = false;

    const KitChannelT* Channel(std::uint32_t number) const {
        for (const auto& c : channels)
            if (c.number == number)
                return &c;
        return nullptr;
    }
};

inline std::string KitFileName(const TempDirT& dir, const std::string& base, unsigned n) {
    return dir.file(base + "-" + std::to_string(n) + ".hvk");
}

namespace kitdetail {

// The device map, sensors and inputs of a recording.
struct KitRigT {
    explicit KitRigT(const KitOptionsT& o) {
        db.reset(new QuantityDBT);
        for (int f = 0; f < o.frontEnds; ++f) {
            std::uint32_t serial = 4100u + static_cast<std::uint32_t>(f);
            const bool chosen = static_cast<std::size_t>(f) < o.productIds.size();
            const int product = chosen ? o.productIds[static_cast<std::size_t>(f)] : (o.wide ? 3 : 1);
            const bool wide = chosen ? product > 2 : o.wide;
            RecDeviceT& dev =
                writertest::AddDevice(devices, "/dev/kit-" + std::to_string(f), serial, product,
                                      o.sampleRate, wide ? 1 : 0);
            DeviceInfo& info = devices[UnicodeString("/dev/kit-" + std::to_string(f))];
            for (unsigned char ch = 0; ch < 2; ++ch) {
                VAZInput* input = info.inputs[ch].get();
                std::size_t k = static_cast<std::size_t>(f * 2 + ch);
                if (k < o.descriptions.size() && !o.descriptions[k].empty()) {
                    UnicodeString d(o.descriptions[k]);
                    input->SetChannelDescr(d);
                }
                if (k < o.sensors.size() && o.sensors[k].quantity != 0) {
                    auto s = std::make_unique<Sensor>();
                    s->SetQuantityDB(db.get());
                    s->SetType(UnicodeString(o.sensors[k].type));
                    s->SetSerial(UnicodeString(o.sensors[k].serial));
                    s->SetSensitivity(o.sensors[k].sensitivity, true);
                    s->SetQuantityID(o.sensors[k].quantity == 255 ? 0 : o.sensors[k].quantity,
                                     true);
                    input->ConnectSensor(s.get());
                    sensors.push_back(std::move(s));
                }
            }
            // Distinct, recognisable signals per input.
            dev.SetRamp(0);
            dev.SetSine(1, 3000.0 + 1000.0 * f, 50.0 + 25.0 * f);
            fronts.push_back(&dev);
        }
        for (auto& [path, info] : devices)
            for (auto& in : info.inputs)
                writertest::Activate(*in);
        SetOpenDeviceMap(&devices);
    }
    ~KitRigT() {
        SetOpenDeviceMap(nullptr);
        // Inputs go before the sensors they point to.
        devices.clear();
    }
    KitRigT(const KitRigT&) = delete;
    KitRigT& operator=(const KitRigT&) = delete;

    std::unique_ptr<QuantityDBT> db;
    std::vector<std::unique_ptr<Sensor>> sensors;
    DeviceMapT devices;
    std::vector<RecDeviceT*> fronts;
    std::int64_t sampleClock = 0;
};

inline bool Contains(const std::vector<int>& v, int x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

} // namespace kitdetail

// Writes a recording into dir (the stream keys are built from the test
// keys, the display rate set to 16) and tells what went in.
inline KitRecordingT WriteRecording(const TempDirT& dir, const KitOptionsT& o) {
    BuildStreamKeys(packettest::TestKeys());
    SetWriterDisplayRate(16);
    KitRecordingT out;
    kitdetail::KitRigT rig(o);
    out.describedWallClock = static_cast<double>(Now());

    unsigned file = 0;
    out.files.push_back(KitFileName(dir, o.baseName, file));
    HVKOutStreamerT w(UnicodeString(out.files.back()));
    w.SetCompression(o.compress);
    if (o.splitSize > 0)
        w.SetSplitSize(o.splitSize);
    else
        w.SetSplitAt2GB(false);
    out.fileStartTimes.push_back(w.Sender().GetStreamStartTime());

    for (auto& [path, info] : rig.devices) {
        for (auto& in : info.inputs) {
            KitChannelT c;
            const HVKChannelT* rec = w.RecordOf(in.get());
            if (rec != nullptr) {
                c.number = rec->GetChannelNumber();
                c.deviceWord = rec->GetDeviceWord();
                c.serial = rec->GetSerialNumber();
                c.sampleWidth = rec->GetSampleWidth();
                c.sampleRate = rec->GetSampleRate();
                c.description = rec->GetDescriptionText();
            }
            c.channel = in->GetChannel();
            c.frontEnd = static_cast<int>(out.channels.size() / 2);
            std::size_t k = out.channels.size();
            if (k < o.sensors.size())
                c.sensor = o.sensors[k];
            out.channels.push_back(c);
        }
    }

    auto addComments = [&](int cycle) {
        for (const auto& at : o.comments) {
            if (at.cycle != cycle && !(cycle == o.cycles && at.cycle > o.cycles))
                continue;
            KitCommentT c;
            c.text = at.text;
            c.flags = at.flags;
            c.streamTime = w.Sender().GetStreamTime();
            c.file = file;
            c.id = w.AddComment(at.text.c_str(), at.flags);
            out.comments.push_back(c);
        }
    };

    const std::int64_t perCycle = static_cast<std::int64_t>(o.sampleRate / 16.0);
    double cycleTime = 100.0;
    for (int cycle = 0; cycle < o.cycles; ++cycle) {
        addComments(cycle);
        for (const auto& [at, seconds] : o.pauses)
            if (at == cycle)
                cycleTime += seconds;
        KitCycleT info;
        info.file = file;
        info.streamTime = w.Sender().GetStreamTime();
        info.starved = kitdetail::Contains(o.starvedCycles, cycle);
        if (kitdetail::Contains(o.wallClockCycles, cycle))
            info.wallClock = o.wallClockStart + (cycleTime - 100.0) / 86400.0;

        std::size_t k = 0;
        for (auto& [path, info2] : rig.devices) {
            auto* dev = static_cast<RecDeviceT*>(info2.device.get());
            for (auto& in : info2.inputs)
                in->DistributeSynchronize();
            if (!info.starved)
                dev->Produce(perCycle);
            for (auto& in : info2.inputs) {
                KitChannelT& c = out.channels[k++];
                std::size_t before = c.samples.size();
                if (in->IsActive() && in->AcquireData(rig.sampleClock) == 0 && in->IsReady()) {
                    in->SignalProcessing();
                    // The bytes the writer fetches in this cycle.
                    ScatterBufferT<char> blocks;
                    in->GetHVKBuffer(blocks);
                    for (int b = 0; b < blocks.Count(); ++b) {
                        const auto* p = reinterpret_cast<const std::uint8_t*>(blocks.Buffers[b]);
                        c.samples.insert(c.samples.end(), p, p + blocks.Sizes[b]);
                    }
                }
                c.cycleSamples.push_back((c.samples.size() - before) / c.sampleWidth);
            }
        }
        int r = w.WriteCycle(info.wallClock, cycleTime);
        info.streamTimeAfter = w.Sender().GetStreamTime();
        cycleTime += 1.0 / 16.0;
        if (r < 0) {
            out.failed = true;
            out.cycles.push_back(info);
            break;
        }
        if (r == 1) {
            info.rolledOver = true;
            out.files.push_back(KitFileName(dir, o.baseName, ++file));
            if (w.Open(UnicodeString(out.files.back())) != 0)
                out.failed = true;
            out.fileStartTimes.push_back(w.Sender().GetStreamStartTime());
        }
        out.cycles.push_back(info);
    }
    addComments(o.cycles);
    out.failed = out.failed || w.Failed();
    w.Close();
    return out;
}

} // namespace replaytest
