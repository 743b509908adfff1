// A front-end device for tests that delivers scripted samples: a sine, steps,
// an overloading signal or any function of the sample index, per channel, as
// 16-bit samples (trigger line in bit 0) or as float frames (transfer methods
// 1 and 2). Samples become available only when the test produces them, so a
// test decides exactly what each GetData call finds.
//
// ScriptedDeviceT<ZDDevice> is a plain device; over ZDQ7 it is recognised as
// the USB front end (two channels, transfer method from the firmware), over
// ZDR5Base as the second front-end family (start frame and frame counter).
//
// Every channel reads the same device-wide sample clock: sample i of channel 0
// and sample i of channel 1 were taken at the same instant, so two inputs of
// one device are aligned exactly when they hand out equal sample indexes.
#pragma once

#include "ZDDevice.h"
#include "ZDQ7.h"
#include "ZDR5Base.h"
#include "ZDUSB.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace scripted_detail {
// Over the USB front end there is no hardware to ask: the device's own
// switch requests are accepted as the hardware would.
template <class B, bool Q7 = std::is_base_of_v<ZDQ7, B>> class DeviceHooksT : public B {};
template <class B> class DeviceHooksT<B, true> : public B {
public:
    int SetChannelICP(int, std::uint8_t) override { return 0; }
};
} // namespace scripted_detail

template <class Base = ZDDevice>
class ScriptedDeviceT : public scripted_detail::DeviceHooksT<Base> {
public:
    // A signal in counts at gain index 0, as a function of the device's
    // sample index and its sample rate.
    using SignalT = std::function<double(std::int64_t index, double sampleRate)>;

    static constexpr bool IsQ7 = std::is_base_of_v<ZDQ7, Base>;
    static constexpr bool IsR5 = std::is_base_of_v<ZDR5Base, Base>;
    static constexpr bool IsUSB = std::is_base_of_v<ZDUSB, Base>;

    // channels: number of channels (the USB front end keeps its own two).
    explicit ScriptedDeviceT(unsigned char channels = 2, std::uint32_t serial = 1234) {
        this->serialNumber = serial;
        this->shortDescr = "SCR";
        this->internalName = UnicodeString("scripted-") + IntToStr(serial);
        this->aaCutOffFrequency = 20000.0;
        if (this->channelCount == 0) {
            this->channelCount = channels;
            this->gainCount = 4;
            this->Init();
            for (unsigned char ch = 0; ch < channels; ++ch) {
                own_.push_back(std::make_unique<AnalogChannelBaseT>(4));
                this->channels[ch] = own_.back().get();
            }
        }
        state_.resize(this->channelCount);
        for (unsigned char ch = 0; ch < this->channelCount; ++ch)
            Record(ch)->gainMultipliers.assign(Record(ch)->gainCount, 0.30517578125f);
    }

    // ---- Script ----
    void SetSignal(unsigned char ch, SignalT signal) {
        ChannelState& s = state_.at(ch);
        s.signal = std::move(signal);
        s.periodSamples = nullptr;
        s.period.clear();
    }
    // A signal that repeats after periodSamples(sampleRate) samples (at most
    // kMaxPeriod; 0 where it does not repeat in whole samples): one period is
    // computed when the channel first reads at a sample rate, and the reads
    // hand it out again and again, so that reading costs next to nothing.
    // Sample i is signal(i mod period), not signal(i): equal up to the
    // rounding of the larger argument.
    static constexpr std::int64_t kMaxPeriod = std::int64_t{1} << 22;
    void SetPeriodicSignal(unsigned char ch, SignalT signal,
                           std::function<std::int64_t(double sampleRate)> periodSamples) {
        SetSignal(ch, std::move(signal));
        state_.at(ch).periodSamples = std::move(periodSamples);
    }
    // Samples in the precomputed period of ch (0: computed per sample).
    std::size_t PeriodLength(unsigned char ch) const { return state_.at(ch).period.size(); }
    void SetSine(unsigned char ch, double amplitude, double frequency) {
        SetSignal(ch, [amplitude, frequency](std::int64_t i, double rate) {
            return amplitude *
                   std::sin(2.0 * 3.141592653589793 * frequency * static_cast<double>(i) / rate);
        });
    }
    void SetConstant(unsigned char ch, double value) {
        SetSignal(ch, [value](std::int64_t, double) { return value; });
    }
    // Steps: from each sample index on, the value paired with it (sorted by index).
    void SetSteps(unsigned char ch, std::vector<std::pair<std::int64_t, double>> steps) {
        SetSignal(ch, [steps](std::int64_t i, double) {
            double v = 0.0;
            for (const auto& s : steps)
                if (i >= s.first)
                    v = s.second;
            return v;
        });
    }
    // A sine far beyond the converter's full scale.
    void SetOverload(unsigned char ch) { SetSine(ch, 4.0 * 32768.0, 50.0); }
    // The sample index itself: every value tells where it came from.
    void SetRamp(unsigned char ch) {
        SetSignal(ch, [](std::int64_t i, double) { return static_cast<double>(i % 30000); });
    }
    // Trigger line (bit 0 of the 16-bit samples) as a function of the index.
    void SetTrigger(unsigned char ch, std::function<bool(std::int64_t)> trigger) {
        state_.at(ch).trigger = std::move(trigger);
    }

    // Makes n more samples available on every running channel.
    void Produce(std::int64_t n) { produced_ += n; }
    std::int64_t Produced() const { return produced_; }

    // Device behaviour.
    void SetTransferMethod(int method) { transferMethod_ = method; }
    void SetAllOrNothing(bool on) { allOrNothing_ = on; }
    void SetCanChangeGain(bool on) { this->canChangeGain = on; }
    void SetChannelValid(unsigned char ch, bool valid) { Record(ch)->valid = valid; }
    void SetDCCoupling(unsigned char ch, bool dc) { Record(ch)->dcCoupling = dc; }
    // The next GetData of ch (any form) fails with code.
    void FailNextGetData(unsigned char ch, int code) { state_.at(ch).failCode = code; }
    // The next 16-bit read of ch in a float mode delivers this many fewer.
    void ShortenNextTriggerRead(unsigned char ch, unsigned int by) {
        state_.at(ch).triggerShortfall = by;
    }
    void SetFirmware(unsigned int major, unsigned int minor, unsigned int build) {
        if constexpr (IsUSB) {
            this->fwMajor = major;
            this->fwMinor = minor;
            this->fwBuild = build;
        }
    }
    void SetStartFrame(unsigned int frame) {
        if constexpr (IsR5)
            this->startFrame = frame;
    }
    // Frame counter: read k (counted from 0) answers counter(k).
    void SetFrameCounter(std::function<unsigned int(int)> counter) {
        frameCounter_ = std::move(counter);
        frameReads_ = 0;
    }
    int FrameReads() const { return frameReads_; }
    AnalogChannelBaseT* Record(unsigned char ch) const { return this->channels.at(ch); }

    // ---- What the engine did ----
    struct CallsT {
        int startDAQ = 0, stopDAQ = 0, syncAll = 0, syncChannel = 0, setGain = 0, setHP = 0;
        bool lastThreadMode = false;
    };
    const CallsT& Calls(unsigned char ch) const { return state_.at(ch).calls; }
    bool IsRunning(unsigned char ch) const { return Record(ch)->active; }
    // Device index of the next sample the channel hands out (float stream).
    std::int64_t ReadPosition(unsigned char ch) const { return state_.at(ch).readPos; }

    // ---- ZDDevice ----
    int GetTransferMethod() override {
        if constexpr (IsQ7)
            return Base::GetTransferMethod();
        return transferMethod_;
    }
    int StartDAQ(unsigned char ch, double sampleRate, bool ownThread) override {
        if (ch >= this->channelCount)
            return -100;
        ChannelState& s = state_[ch];
        ++s.calls.startDAQ;
        s.calls.lastThreadMode = ownThread;
        bool anyRunning = false;
        for (unsigned char c = 0; c < this->channelCount; ++c)
            anyRunning = anyRunning || Record(c)->active;
        if (anyRunning && sampleRate != rate_)
            return -104;
        rate_ = sampleRate;
        Record(ch)->active = true;
        s.readPos = s.readPos16 = produced_;
        s.handedOut = 0;
        return 0;
    }
    int StopDAQ(unsigned char ch) override {
        if (ch >= this->channelCount)
            return -100;
        ++state_[ch].calls.stopDAQ;
        Record(ch)->active = false;
        return 0;
    }
    int SyncAllChannels(unsigned char ch) override {
        if (ch >= this->channelCount)
            return -100;
        ++state_[ch].calls.syncAll;
        if (!Record(ch)->active)
            return -110;
        state_[ch].handedOut = 0;
        return 0;
    }
    int GetHVKBuffer(unsigned char ch, ScatterBufferT<char>& out) override {
        out.Clear();
        if (ch >= this->channelCount)
            return -100;
        std::vector<float>& raw = state_[ch].lastFloats;
        if (!raw.empty())
            out.Add(reinterpret_cast<char*>(raw.data()), static_cast<int>(raw.size() * 4));
        return 0;
    }
    int GetData(unsigned char ch, short* dst, unsigned int& count) override {
        unsigned int want = count;
        count = 0;
        int r = Check(ch, dst != nullptr);
        if (r != 0)
            return r;
        ChannelState& s = state_[ch];
        bool floats = GetTransferMethod() != 0;
        std::int64_t& pos = floats ? s.readPos16 : s.readPos;
        unsigned int n = Available(pos, want);
        if (floats && s.triggerShortfall) {
            n -= std::min(n, s.triggerShortfall);
            s.triggerShortfall = 0;
        }
        const double gainFactor = std::pow(10.0, Record(ch)->gainIndex);
        CursorT samples = Samples(ch, pos);
        for (unsigned int k = 0; k < n; ++k) {
            std::int64_t i = pos + k;
            double v = std::round(samples.Next() * gainFactor);
            v = std::clamp(v, -32768.0, 32767.0);
            auto word = static_cast<std::uint16_t>(static_cast<std::int16_t>(v)) & 0xFFFEu;
            if (s.trigger && s.trigger(i))
                word |= 1u;
            // In a float mode the 16-bit read hands out the trigger words.
            dst[k] = floats ? static_cast<short>(word & 1u)
                            : static_cast<short>(static_cast<std::int16_t>(word));
        }
        pos += n;
        if (!floats)
            s.handedOut += n;
        count = n;
        return 0;
    }
    int GetData(unsigned char ch, float* dst, unsigned int& count,
                FrameDataPropertiesT& props) override {
        unsigned int want = count;
        count = 0;
        int r = Check(ch, dst != nullptr);
        if (r != 0)
            return r;
        ChannelState& s = state_[ch];
        unsigned int n = Available(s.readPos, want);
        if (n == 0)
            return 0;
        double fullScale = Record(ch)->fullScaleDigits;
        double gainFactor = std::pow(10.0, Record(ch)->gainIndex);
        bool scaled = GetTransferMethod() == 2;
        float peakRaw = 0.0f, peakScaled = 0.0f;
        s.lastFloats.resize(n);
        CursorT samples = Samples(ch, s.readPos);
        for (unsigned int k = 0; k < n; ++k) {
            double converter = std::clamp(samples.Next() * gainFactor, -fullScale, fullScale);
            float v = static_cast<float>(scaled ? converter / gainFactor : converter);
            dst[k] = v;
            s.lastFloats[k] = v;
            peakRaw = std::max(peakRaw, static_cast<float>(std::fabs(converter)));
            peakScaled =
                std::max(peakScaled, static_cast<float>(std::fabs(converter / gainFactor)));
        }
        if (scaled) {
            props.PeakRaw = peakRaw;
            props.PeakScaled = peakScaled;
        }
        s.readPos += n;
        s.handedOut += n;
        count = n;
        return 0;
    }
    // Aligns the channel to the start of the partner channel's current frame
    // before delivering; nothing while the partner channel is not running.
    int GetData(unsigned char ch, float* dst, unsigned int& count, FrameDataPropertiesT& props,
                ZDDevice* syncDevice, unsigned char syncChannel) override {
        if (!syncDevice)
            return GetData(ch, dst, count, props);
        if constexpr (IsQ7) {
            if (!dynamic_cast<ZDQ7*>(syncDevice)) {
                count = 0;
                return -113;
            }
        }
        auto* partner = dynamic_cast<ScriptedDeviceT*>(syncDevice);
        if (!partner || syncChannel >= partner->channelCount ||
            !partner->Record(syncChannel)->active) {
            count = 0;
            return 0;
        }
        if (ch < this->channelCount && Record(ch)->active) {
            const ChannelState& p = partner->state_[syncChannel];
            state_[ch].readPos = state_[ch].readPos16 = p.readPos - p.handedOut;
            state_[ch].handedOut = 0;
        }
        return GetData(ch, dst, count, props);
    }
    int SyncChannel(unsigned char ch, unsigned char referenceChannel) override {
        if (ch >= this->channelCount || referenceChannel >= this->channelCount)
            return -100;
        ++state_[ch].calls.syncChannel;
        if (!Record(ch)->active || !Record(referenceChannel)->active)
            return -110;
        const ChannelState& ref = state_[referenceChannel];
        state_[ch].readPos = ref.readPos;
        state_[ch].readPos16 = ref.readPos16;
        state_[ch].handedOut = ref.handedOut;
        return static_cast<int>(produced_ - ref.readPos);
    }

    // ---- ZDUSB ----
    int GetCurrentFrameNumber(unsigned int& frame) {
        if (!frameCounter_) {
            if constexpr (IsUSB)
                return Base::GetCurrentFrameNumber(frame);
            return -107;
        }
        frame = frameCounter_(frameReads_++);
        return 0;
    }

protected:
    int DoSetGain(unsigned char ch, unsigned char gain) override {
        ++state_.at(ch).calls.setGain;
        if constexpr (IsQ7)
            return 0;
        else
            return Base::DoSetGain(ch, gain);
    }
    int DoSetChf_HP(unsigned char ch, unsigned int setting) override {
        ++state_.at(ch).calls.setHP;
        if constexpr (IsQ7)
            return 0;
        else
            return Base::DoSetChf_HP(ch, setting);
    }

private:
    struct ChannelState {
        SignalT signal;
        // Period in samples of a periodic signal, and the precomputed period
        // at periodRate.
        std::function<std::int64_t(double)> periodSamples;
        std::vector<double> period;
        double periodRate = 0.0;
        std::function<bool(std::int64_t)> trigger;
        std::int64_t readPos = 0;   // float stream, or the 16-bit samples
        std::int64_t readPos16 = 0; // trigger words in a float mode
        std::int64_t handedOut = 0; // since the last SyncAllChannels
        int failCode = 0;
        unsigned int triggerShortfall = 0;
        std::vector<float> lastFloats;
        CallsT calls;
    };

    int Check(unsigned char ch, bool haveDestination) {
        if (ch >= this->channelCount)
            return -100;
        ChannelState& s = state_[ch];
        if (s.failCode) {
            int r = s.failCode;
            s.failCode = 0;
            return r;
        }
        if (!Record(ch)->active)
            return -110;
        return haveDestination ? 0 : -112;
    }
    unsigned int Available(std::int64_t pos, unsigned int want) const {
        std::int64_t have = std::max<std::int64_t>(0, produced_ - pos);
        if (allOrNothing_ && have < want)
            return 0;
        return static_cast<unsigned int>(std::min<std::int64_t>(have, want));
    }
    double Value(unsigned char ch, std::int64_t i) const {
        const SignalT& f = state_[ch].signal;
        return f ? f(i, rate_) : 0.0;
    }
    // Consecutive samples of a channel from sample index `from` on.
    class CursorT {
    public:
        CursorT(const ScriptedDeviceT& device, unsigned char ch, std::int64_t from)
            : device_(device), ch_(ch), index_(from), period_(device.state_[ch].period) {
            if (!period_.empty())
                at_ = static_cast<std::size_t>(from % static_cast<std::int64_t>(period_.size()));
        }
        double Next() {
            if (period_.empty())
                return device_.Value(ch_, index_++);
            const double v = period_[at_];
            if (++at_ == period_.size())
                at_ = 0;
            return v;
        }

    private:
        const ScriptedDeviceT& device_;
        unsigned char ch_;
        std::int64_t index_;
        const std::vector<double>& period_;
        std::size_t at_ = 0;
    };
    // The cursor of a read; computes the period of a periodic signal first
    // when the sample rate is new to it.
    CursorT Samples(unsigned char ch, std::int64_t from) {
        ChannelState& s = state_[ch];
        if (s.periodSamples && s.periodRate != rate_) {
            s.period.clear();
            s.periodRate = rate_;
            const std::int64_t length = rate_ > 0.0 ? s.periodSamples(rate_) : 0;
            if (length > 0 && length <= kMaxPeriod) {
                s.period.resize(static_cast<std::size_t>(length));
                for (std::int64_t k = 0; k < length; ++k)
                    s.period[static_cast<std::size_t>(k)] = Value(ch, k);
            }
        }
        return CursorT(*this, ch, from);
    }

    std::vector<std::unique_ptr<AnalogChannelBaseT>> own_;
    std::vector<ChannelState> state_;
    std::int64_t produced_ = 0;
    double rate_ = 0.0;
    int transferMethod_ = 0;
    bool allOrNothing_ = false;
    std::function<unsigned int(int)> frameCounter_;
    int frameReads_ = 0;
};
