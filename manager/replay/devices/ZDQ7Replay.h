// The replay device of the two-channel USB front ends (models Q7, K6, P3,
// W8): float frames of the 24-bit analog values, optionally through the
// 5-tap correction filters the live device applies, trigger or digital bits
// (with the analog comparator on the 10-bit auxiliary values) and the 10-bit
// values themselves, all taken from the recorded raw words.
#pragma once

#include "Dsp.h"
#include "HVKExporter.h"
#include "RingBuffer.h"
#include "ZDReplay.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ZDQ7Replay : public ZDReplay, public ReplayCalibrationT {
public:
    using ChannelRecordT = AnalogChannelWithRB_T<int, 4, RingBufferWithMutexT<int>>;

    static constexpr unsigned char Channels = 2;
    static constexpr unsigned char Gains = 4;

    explicit ZDQ7Replay(std::uint32_t code);
    ~ZDQ7Replay() override;

    // 1: float frames that still carry the gain.
    int GetTransferMethod() override;
    // As the base; a started channel's comparator begins at 0.
    int StartDAQ(unsigned char ch, double sampleRate, bool ownThread) override;
    using ZDDevice::GetData;
    // ADC counts less the gain's offset, filtered when the correction filter
    // is on; the properties are left as they are.
    int GetData(unsigned char ch, float* dst, unsigned int& count,
                FrameDataPropertiesT& props) override;
    // Trigger bits (0 or 1) of the samples of the channel's last float frame.
    int GetData(unsigned char ch, short* dst, unsigned int& count) override;
    // 10-bit auxiliary values, one per pair of samples of the last float frame.
    int GetData10(unsigned char ch, short* dst, unsigned int& count) override;
    // Identity, gain table and scale items; other items are passed over.
    int ApplyConfigData(unsigned char ch, const std::uint8_t* data, std::size_t n) override;

    // Volts the comparator threshold may take on the channel.
    int GetAnalogTriggerRange(unsigned char ch, double& lower, double& upper);
    int GetTriggerSettings(unsigned char ch, bool& analog, bool& falling, double& threshold,
                           double& hysteresis);
    // The threshold is held inside the channel's range; the levels follow on
    // the 10-bit scale. -100 for a channel above 1 or a value that is no number.
    int SetTriggerSettings(int ch, unsigned char analog, unsigned char falling, double threshold,
                           double hysteresis);
    // Multiplier (with the scale) and offset of a gain index, for the exporters.
    int GetChannelCalibration(unsigned char ch, unsigned char gain, float& factor,
                              float& offset) override;

    bool IsCorrectionFilterOn() const { return correctionFilter; }
    bool IsNoCorrection() const { return noCorrection; }

protected:
    using ZDReplay::ReadPass;
    int ReadPass(unsigned char ch, float* out, unsigned int wanted, unsigned int& got,
                 bool& hasData) override;
    void BeginFrame(unsigned char ch) override;

    // Checks of a trigger or 10-bit read; then the raw words of the
    // channel's last float frame and their count. 1 goes on; otherwise the
    // read is done with that result (zeros for a channel without samples).
    int BeginSecondRead(unsigned char ch, short* dst, unsigned int& count,
                        const std::int32_t*& words, std::uint32_t& n) const;
    // Puts values (indexed like the frame's samples) through the frame's
    // blanking and hands at most count of them to dst.
    void DeliverFrameValues(unsigned char ch, short* dst, unsigned int& count);

    ChannelRecordT channelRecords[Channels];
    float offsets[Channels][Gains] = {};
    bool noCorrection = false;
    bool correctionFilter = false;
    // A serves gain indexes 0 and 1, B 2 and 3; set up only with the filter.
    DspFIRState filterA[Channels];
    DspFIRState filterB[Channels];
    double triggerThreshold[Channels] = {};
    double triggerHysteresis[Channels] = {};
    int upperLevel[Channels] = {};
    int lowerLevel[Channels] = {};
    bool triggerFalling[Channels] = {};
    bool triggerAnalog[Channels] = {};
    unsigned char comparatorState[Channels] = {};

private:
    std::vector<double> filterWork_;
    std::vector<short> valueWork_;
};
