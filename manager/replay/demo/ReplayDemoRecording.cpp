#include "ReplayDemoRecording.h"

#include "CommentRows.h"
#include "DeviceMapT.h"
#include "HVKInStreamer.h"
#include "HVKCipher.h"
#include "HVKOutStreamer.h"
#include "Quantity.h"
#include "RingBuffer.h"
#include "Sensor.h"
#include "StreamKeys.h"
#include "VAZInput.h"
#include "VAZModule.h"
#include "ZDDemo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace {

// Within both kinds' rates (the R5 runs at most 10240 Hz).
constexpr double SampleRate = 8000.0;
constexpr double CyclesPerSecond = 16.0;
// 2025-01-01 06:00 as a date time in days.
constexpr double WallClockStart = 45658.25;

// mV per count of the two forms at every gain step: the R5's 16-bit and the
// Q7's 24-bit converter (its multiplier without calibration records).
constexpr float R5MVPerCount = 10000.0f / 32768.0f;
constexpr float Q7MVPerCount = 0.0018371992f;
constexpr std::int32_t Q7FullScale = 8388608;

// Both front ends take their sines from the simulated front end of the
// training build; they differ in the form of their samples only.
class DemoFrontEndT : public ZDDemo {
protected:
    DemoFrontEndT(std::uint32_t serial, int productId, double maxRate, float mvPerCount,
                  std::int32_t fullScale) {
        maxSampleRate = maxRate;
        aaCutOffFrequency = maxRate / 2.56;
        // The sines step at the rate in force when they are set: the
        // recording's.
        adcSampleRate = SampleRate;
        cachedProductID = productId;
        company = 2;
        serialNumber = serial;
        for (unsigned char ch = 0; ch < 2; ++ch) {
            AnalogChannelT<int, 4>& c = records_[ch];
            channels[ch] = &c;
            c.maxInput = 10000.0f;
            c.fullScaleDigits = fullScale;
            c.underloadFraction = 0.01f;
            c.gainMultipliers.assign(4, mvPerCount);
            c.valid = true;
        }
        InitChannels();
        for (unsigned char ch = 0; ch < 2; ++ch) {
            SetSineGenerator(ch, 0, ReplayDemoSines[ch].peakMV, ReplayDemoSines[ch].hz);
            SetPulseSync(ch, NoPulse, 0.0);
        }
    }

private:
    AnalogChannelT<int, 4> records_[2];
};

// 16-bit samples (transfer method 0).
class DemoR5FrontEndT : public DemoFrontEndT {
public:
    explicit DemoR5FrontEndT(std::uint32_t serial)
        : DemoFrontEndT(serial, 2, 10240.0, R5MVPerCount, 32768) {}
};

// The USB front end's form: float frames of the converter counts, the gain
// still in them (transfer method 1), and for the writer the raw words of the
// frame, each count in the upper 24 bits of a 32-bit word.
class DemoQ7FrontEndT : public DemoFrontEndT {
public:
    explicit DemoQ7FrontEndT(std::uint32_t serial)
        : DemoFrontEndT(serial, 3, 96000.0, Q7MVPerCount, Q7FullScale) {}

    int GetTransferMethod() override { return 1; }
    using ZDDemo::GetData;
    int GetData(unsigned char ch, float* dst, unsigned int& count,
                FrameDataPropertiesT&) override {
        const unsigned int n = count;
        count = 0;
        AnalogChannelBaseT* c = Channel(ch);
        if (!c || ch >= 2)
            return -100;
        if (!c->active)
            return -110;
        if (!dst)
            return -112;
        counts_.resize(n);
        if (const int r = GenerateSignal(ch, 1.0 / Q7MVPerCount, counts_.data(), n); r != 0)
            return r;
        std::vector<std::int32_t>& words = words_[ch];
        words.resize(n);
        constexpr double top = Q7FullScale - 1;
        for (unsigned int k = 0; k < n; ++k) {
            const double v = std::clamp(std::nearbyint(counts_[k]), -top - 1.0, top);
            const auto counts = static_cast<std::int32_t>(v);
            words[k] = static_cast<std::int32_t>(static_cast<std::uint32_t>(counts) << 8);
            dst[k] = static_cast<float>(counts);
        }
        count = n;
        return 0;
    }
    // Both channels start together and are read frame by frame alike.
    int GetData(unsigned char ch, float* dst, unsigned int& count, FrameDataPropertiesT& props,
                ZDDevice*, unsigned char) override {
        return GetData(ch, dst, count, props);
    }
    // No trigger line: zeros for the samples of the last frame.
    int GetData(unsigned char ch, short* dst, unsigned int& count) override {
        if (ch >= 2)
            return -100;
        if (!dst)
            return -112;
        count = std::min<unsigned int>(count, static_cast<unsigned int>(words_[ch].size()));
        std::fill_n(dst, count, short(0));
        return 0;
    }
    // A new cycle: the writer has taken the last frame's words.
    int SyncAllChannels(unsigned char ch) override {
        if (ch >= 2)
            return -100;
        words_[ch].clear();
        return 0;
    }
    int GetHVKBuffer(unsigned char ch, ScatterBufferT<char>& out) override {
        out.Clear();
        if (ch >= 2)
            return -100;
        std::vector<std::int32_t>& words = words_[ch];
        if (!words.empty())
            out.Add(reinterpret_cast<char*>(words.data()), static_cast<int>(words.size() * 4));
        return 0;
    }

private:
    std::vector<double> counts_;
    std::vector<std::int32_t> words_[2];
};

// A consumer of the input's frames: the writer records active inputs only.
class DemoSinkT : public VAZModule {
public:
    DemoSinkT() {
        SetType(VAZModuleType::VAZEndpointTime);
        SetRBUsage(RB_NONE);
    }
};

struct DemoRigT {
    DemoRigT() {
        db = std::make_unique<QuantityDBT>();
        AddFrontEnd("/dev/demo-r5", std::make_unique<DemoR5FrontEndT>(5101), "R5");
        AddFrontEnd("/dev/demo-q7", std::make_unique<DemoQ7FrontEndT>(7101), "Q7");
        SetOpenDeviceMap(&devices);
    }
    ~DemoRigT() {
        SetOpenDeviceMap(nullptr);
        // Inputs go before the sensors they point to.
        devices.clear();
    }
    DemoRigT(const DemoRigT&) = delete;
    DemoRigT& operator=(const DemoRigT&) = delete;

    void AddFrontEnd(const char* path, std::unique_ptr<DemoFrontEndT> device,
                     const char* family) {
        DeviceInfo& info = devices[UnicodeString(path)];
        DemoFrontEndT& dev = *device;
        const std::uint32_t serial = dev.GetSN();
        info.name = UnicodeString(family) + " #" + IntToStr(static_cast<int>(serial));
        info.device = std::move(device);
        for (unsigned char ch = 0; ch < 2; ++ch) {
            auto input = std::make_unique<VAZInput>();
            input->SetDevice(&dev);
            input->SetChannel(ch);
            input->SetFrameRate(CyclesPerSecond);
            input->SetSampleRate(SampleRate);
            UnicodeString name = UnicodeString(family) + (ch == 0 ? " Lager" : " Gehäuse");
            input->SetChannelDescr(name);
            auto sensor = std::make_unique<Sensor>();
            sensor->SetQuantityDB(db.get());
            sensor->SetType(UnicodeString("DA-") + family);
            sensor->SetSerial(IntToStr(static_cast<int>(serial * 10 + ch)));
            sensor->SetSensitivity(ReplayDemoSensitivity, true);
            sensor->SetQuantityID(1, true);
            input->ConnectSensor(sensor.get());
            sensors.push_back(std::move(sensor));
            input->ConnectChildModule(new DemoSinkT, VAZDataTypeBit(VAZ_DT_FLOAT));
            info.inputs.push_back(std::move(input));
        }
    }

    std::unique_ptr<QuantityDBT> db;
    std::vector<std::unique_ptr<Sensor>> sensors;
    DeviceMapT devices;
    std::int64_t sampleClock = 0;
};

// Blanked ranges are comments the replay build writes back: one over a
// second of the middle of the recording. 0, or -1 when it was not written.
int AddBlankedRange(const UnicodeString& fileName, int seconds) {
    HVKInStreamerT reader(fileName);
    if (reader.LoadNavigation() != 0)
        return -1;
    std::deque<std::unique_ptr<CommentDataT>> rows;
    reader.GetCommentRows(rows);
    const double begin = seconds / 4.0;
    BlankedRangeDataT range(begin, begin + 1.0);
    range.kind = CommentDataT::BlankedKind;
    range.SetText("Ausgeblendeter Bereich");
    range.changes = CommentDataT::chNew;
    reader.AddComment(&range);
    reader.SaveComments();
    return reader.saveResult == 0 ? 0 : -1;
}

} // namespace

int WriteReplayDemoRecording(const UnicodeString& fileName, int seconds) {
    // The program reads with the shipped keys when no key file is set up.
    BuildStreamKeys(ShippedStreamKeys());
    SetWriterDisplayRate(16);
    DemoRigT rig;
    HVKOutStreamerT writer(fileName);
    writer.SetCompression(true);
    writer.SetSplitAt2GB(false);

    const int cycles = (seconds < 1 ? 1 : seconds) * static_cast<int>(CyclesPerSecond);
    const int noiseCycles = ReplayDemoNoiseSeconds * static_cast<int>(CyclesPerSecond);
    // The bearing noise on or off on the "Lager" channel of both front ends.
    const auto noise = [&](bool on) {
        for (auto& [path, info] : rig.devices)
            if (auto* demo = dynamic_cast<ZDDemo*>(info.device.get()))
                demo->SetSineGenerator(0, 1, on ? ReplayDemoNoise.peakMV : 0.0, ReplayDemoNoise.hz);
    };
    for (int cycle = 0; cycle < cycles; ++cycle) {
        if (cycle == cycles / 2) {
            // Notes are stored in the system code page, as the manager writes them.
            writer.AddComment(AnsiString(UnicodeString("Demo: Lagergeräusch")).c_str(), 4);
            noise(true);
        }
        if (cycle == cycles / 2 + noiseCycles)
            noise(false);
        for (auto& [path, info] : rig.devices) {
            for (auto& in : info.inputs)
                in->DistributeSynchronize();
            for (auto& in : info.inputs)
                if (in->AcquireData(rig.sampleClock) == 0 && in->IsReady())
                    in->SignalProcessing();
        }
        const double cycleTime = cycle / CyclesPerSecond;
        // A wall clock once a second, as the acquisition loop hands it over.
        const double wallClock =
            cycle % 16 == 0 ? WallClockStart + cycleTime / 86400.0 : -1.0;
        if (writer.WriteCycle(wallClock, 100.0 + cycleTime) < 0)
            break;
    }
    const bool failed = writer.Failed();
    writer.Close();
    if (failed)
        return -1;
    return AddBlankedRange(fileName, seconds);
}
