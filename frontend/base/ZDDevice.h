// The abstract front-end device an engine input is bound to, and the channel
// records every device keeps for its inputs.
#pragma once

#include "Buffers.h"
#include "UnicodeString.h"

#include <cstdint>
#include <vector>

// Flags every device channel carries.
struct ChannelBaseT {
    bool active = false;  // started by StartDAQ, cleared by StopDAQ
    bool valid = true;    // the channel delivers valid data
    bool overrun = false; // samples were lost since the last read
};

// Calibration and settings of one analog input.
struct AnalogChannelBaseT : ChannelBaseT {
    explicit AnalogChannelBaseT(unsigned char gains);
    virtual ~AnalogChannelBaseT() = default;

    bool dcCoupling = false;
    // High-pass corner in Hz by corner kind (0 = -3 dB, 1, 2) and setting.
    float hpCorners[3][2] = {{0.3f, 0.0f}, {0.6f, 0.6f}, {0.9f, 0.9f}};
    float lpCorners[3] = {2000.0f, 1600.0f, 1400.0f};
    unsigned char hpSettingCount = 1;
    unsigned char hpSetting = 0;
    unsigned char gainIndex = 0;
    std::vector<float> gainMultipliers; // millivolts per count, one per gain
    float maxInput = 10000.0f;          // input range in millivolts
    float underloadFraction = 0.01f;
    std::int32_t fullScaleDigits = 32768;
    float scale = 1.0f; // applied to every multiplier and divisor of full scale
    unsigned char gainCount;
};

class ZDDevice {
public:
    ZDDevice();
    virtual ~ZDDevice();
    ZDDevice(const ZDDevice&) = delete;
    ZDDevice& operator=(const ZDDevice&) = delete;

    // 0: 16-bit samples with the trigger line in bit 0; 1: float frames that
    // still carry the gain; 2: float frames scaled to gain 1.
    virtual int GetTransferMethod();
    virtual int StartDAQ(unsigned char ch, double sampleRate, bool ownThread);
    virtual int StopDAQ(unsigned char ch);
    virtual int SyncAllChannels(unsigned char ch);
    virtual int GetHVKBuffer(unsigned char ch, ScatterBufferT<char>& out);
    // Reads in step with syncChannel of syncDevice; without a partner it is the
    // plain float form.
    virtual int GetData(unsigned char ch, float* dst, unsigned int& count,
                        FrameDataPropertiesT& props, ZDDevice* syncDevice,
                        unsigned char syncChannel);
    virtual int GetData(unsigned char ch, short* dst, unsigned int& count);
    virtual int GetData(unsigned char ch, float* dst, unsigned int& count,
                        FrameDataPropertiesT& props);
    virtual int SyncChannel(unsigned char ch, unsigned char referenceChannel);

    int GetChDCCoupling(unsigned char ch, bool& dc);
    int GetChf_HP_3db_Current(unsigned char ch, unsigned int& setting);
    int SetChf_HP_3db_Current(unsigned char ch, unsigned int setting, bool force);
    int GetChf_HP_3db_Data(unsigned char ch, const float*& corners, unsigned int& count);
    int GetChf_HP(unsigned char ch, unsigned char kind, float& f);
    int GetChf_LP(unsigned char ch, unsigned char kind, float& f);
    int SetGain(unsigned char ch, unsigned char gain, bool force);
    int GetGain(unsigned char ch, unsigned char& gain);
    bool CanChangeGain() const { return canChangeGain; }
    bool IsChannelValid(unsigned char ch) const;
    int GetChMultiplier(unsigned char ch, unsigned char gain, float& multiplier);
    int GetChDynamicRange(unsigned char ch, double& fullScale, double& maxInputMV,
                          double& underload);
    double GetAATPCutOffFreq() const { return aaCutOffFrequency; }
    unsigned char GetNumCh() const { return channelCount; }
    std::uint32_t GetSN() const { return serialNumber; }
    AnsiString GetShortDescr() const { return shortDescr; }
    // Short description, " #" and the serial number in decimal.
    UnicodeString GetDeviceDescr() const;
    AnsiString GetInternalName() const;

protected:
    // The hardware switches; the stored settings change only when they succeed
    // (or when the caller forces them).
    virtual int DoSetGain(unsigned char ch, unsigned char gain);
    virtual int DoSetChf_HP(unsigned char ch, unsigned int setting);

    // Allocates the channel table with channelCount empty entries; the concrete
    // class sets channelCount first and then fills the table with its records.
    int Init();
    // The record of ch, null when ch is out of range or the entry is empty.
    AnalogChannelBaseT* Channel(unsigned char ch) const;

    UnicodeString internalName = "invalid";
    unsigned char channelCount = 0;
    unsigned char gainCount = 0;
    AnsiString shortDescr;
    bool canChangeGain = true;
    double aaCutOffFrequency = 0.0;
    std::uint32_t serialNumber = 0;
    // The table belongs to the device, the records to the concrete class.
    std::vector<AnalogChannelBaseT*> channels;
};
