// The replay device of the eight-channel units of the other device line:
// float frames of the analog values and 16-bit frames of the trigger bits,
// with the trigger inputs and the unit kind read from the recorded
// configuration block.
#pragma once

#include "HVKExporter.h"
#include "RingBuffer.h"
#include "ZDReplay.h"

#include <cstdint>
#include <memory>
#include <string>

class SRXReplay : public ZDReplay, public ReplayCalibrationT {
public:
    static constexpr unsigned char ChannelCount = 8;
    static constexpr unsigned char GainCount = 2;
    static constexpr unsigned char NoTrigger = 255;

    static constexpr std::uint16_t ciTriggerInput = 0x801B;
    static constexpr std::uint16_t ciKind = 0x801C;
    static constexpr std::uint16_t ciChannelFactor = 0x801D;

    using ChannelRecordT = AnalogChannelWithRB_T<int, GainCount, RingBufferWithMutexT<int>>;

    // Every type code gives the same unit.
    explicit SRXReplay(std::uint32_t code);
    ~SRXReplay() override;

    int GetTransferMethod() override;
    int StartDAQ(unsigned char ch, double sampleRate, bool ownThread) override;
    using ZDDevice::GetData;
    // Analog values less the gain's offset; the properties stay.
    int GetData(unsigned char ch, float* dst, unsigned int& count,
                FrameDataPropertiesT& props) override;
    // Trigger bits of the last analog frame.
    int GetData(unsigned char ch, short* dst, unsigned int& count) override;
    int ApplyConfigData(unsigned char ch, const std::uint8_t* data, std::size_t n) override;

    // Texts by kind; -100 (and the unit's own texts) for an unknown kind.
    int SetKindNames();
    int GetTriggerEdge(unsigned char ch, unsigned char& falling) const;
    int SetTriggerEdge(unsigned char ch, unsigned char falling);
    // "Trig<n>" with the input's name in brackets, or "Kein".
    std::string TriggerChannelName(unsigned char ch) const;
    int GetChannelCalibration(unsigned char ch, unsigned char gain, float& factor,
                              float& offset) override;

    unsigned char GetKind() const { return kind; }
    unsigned char GetTriggerAssignment(unsigned char ch) const {
        return ch < ChannelCount ? triggerAssignment[ch] : NoTrigger;
    }

protected:
    int ReadPass(unsigned char ch, float* out, unsigned int wanted, unsigned int& got,
                 bool& hasData) override;
    void BeginFrame(unsigned char ch) override;

private:
    unsigned char triggerAssignment[ChannelCount];
    unsigned char kind = 0;
    std::unique_ptr<ChannelRecordT> records[ChannelCount];
    float offsets[ChannelCount][GainCount] = {};
    unsigned char triggerFalling[ChannelCount] = {};
    std::string triggerNames[ChannelCount];
};
