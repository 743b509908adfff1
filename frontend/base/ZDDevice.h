// The abstract front-end device an engine input is bound to, and the channel
// records every device keeps for its inputs.
//
// All operations return 0 for success or a negative code: -100 bad argument,
// -104 mutex time-out, -107 not handled by this device, -110 channel not
// started.
#pragma once

#include "Buffers.h"
#include "Sync.h"
#include "UnicodeString.h"

#include <cstdint>
#include <vector>

class ZDDeviceDAQ;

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

    // Makes the sample buffer hold n samples, keeping the unread ones. A record
    // without a buffer of its own has nothing to resize.
    virtual void Resize(std::uint32_t n);
    // Takes over the other channel's read and write positions and returns the
    // number of samples available, or -1 when the other channel is not of the
    // same class (always, for a record without a buffer).
    virtual int SyncWith(AnalogChannelBaseT* other);

    bool dcCoupling = false;
    // High-pass corner in Hz by corner kind (0 = -3 dB, 1, 2) and setting.
    float hpCorners[3][2] = {{0.3f, 0.0f}, {0.6f, 0.6f}, {0.9f, 0.9f}};
    float lpCorners[3] = {2000.0f, 1600.0f, 1400.0f};
    unsigned char hpSettingCount = 1;
    unsigned char hpSetting = 0;
    unsigned char gainIndex = 0;
    // Sample position at which the last gain change took effect; all ones
    // when the device did not report it.
    std::uint32_t gainChangePosition = 0xFFFFFFFFu;
    // Days since 1899-12-30; negative when no calibration is recorded.
    double calibrationDate = -1.0;
    std::vector<float> gainMultipliers; // one per gain
    float maxInput = 10000.0f;          // compared with a sensor's overload level x 1000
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

    // Records the path as the internal name.
    virtual int OpenDevice(const AnsiString& path);
    // 0: 16-bit samples with the trigger line in bit 0; 1: float frames that
    // still carry the gain; 2: float frames scaled to gain 1.
    virtual int GetTransferMethod();
    virtual int StartDAQ(unsigned char ch, double sampleRate, bool ownThread);
    virtual int StopDAQ(unsigned char ch);
    virtual int SyncAllChannels(unsigned char ch);
    // Raw stream blocks and device configuration for the raw-data writer.
    virtual int GetHVKBuffer(unsigned char ch, ScatterBufferT<char>& out);
    virtual int GetConfigData(unsigned char ch, ScatterBufferT<char>& out);
    // The count is in-out: values wanted (dst has room), values delivered.
    // Reads in step with syncChannel of syncDevice; without a partner it is the
    // plain float form.
    virtual int GetData(unsigned char ch, float* dst, unsigned int& count,
                        FrameDataPropertiesT& props, ZDDevice* syncDevice,
                        unsigned char syncChannel);
    virtual int GetData(unsigned char ch, short* dst, unsigned int& count);
    virtual int GetData(unsigned char ch, float* dst, unsigned int& count,
                        FrameDataPropertiesT& props);
    virtual int GetData10(unsigned char ch, short* dst, unsigned int& count);
    // Moves newly arrived data from the hardware into the channel buffers.
    virtual int AcquireData();
    // Gives ch the positions of referenceChannel; the samples now available
    // to both, or a negative code.
    virtual int SyncChannel(unsigned char ch, unsigned char referenceChannel);
    // Sizes the channel's buffer to adcSampleRate x bufferSeconds samples.
    virtual int ResizeBuffer(unsigned char ch);
    virtual int SetVersion(std::uint32_t v);
    virtual int SetSN(std::uint32_t sn);
    // Company codes 0 to 2.
    virtual int SetCompany(unsigned char code);
    virtual int SetYear(unsigned char y);

    // Buffer length of every channel in seconds (at least 0.001); the buffers
    // of active channels are resized at once.
    int SetBufferSize(double seconds);

    int GetChCalDate(unsigned char ch, double& date);
    int GetChDCCoupling(unsigned char ch, bool& dc);
    int GetChf_HP_3db_Current(unsigned char ch, unsigned int& setting);
    int SetChf_HP_3db_Current(unsigned char ch, unsigned int setting, bool force);
    int GetChf_HP_3db_Data(unsigned char ch, const float*& corners, unsigned int& count);
    int GetChf_HP(unsigned char ch, unsigned char kind, float& f);
    int GetChf_LP(unsigned char ch, unsigned char kind, float& f);
    // Unforced: stored only when the hardware accepted it, its result returned.
    // Forced: always stored, 1 returned.
    int SetGain(unsigned char ch, unsigned char gain, bool force);
    int GetGain(unsigned char ch, unsigned char& gain);
    int GetGain(unsigned char ch, unsigned char& gain, std::uint32_t& position);
    bool CanChangeGain() const { return canChangeGain; }
    // True for a channel number beyond the table.
    bool IsChannelValid(unsigned char ch) const;
    int GetChMultiplier(unsigned char ch, unsigned char gain, float& multiplier);
    int GetChDynamicRange(unsigned char ch, double& fullScale, double& maxInputMV,
                          double& underload);
    double GetAATPCutOffFreq() const { return aaCutOffFrequency; }
    unsigned char GetNumCh() const { return channelCount; }
    std::uint32_t GetVersion() const { return version; }
    std::uint32_t GetSN() const { return serialNumber; }
    unsigned char GetCompany() const { return company; }
    unsigned char GetYear() const { return year; }
    std::int32_t GetCachedProductID() const { return cachedProductID; }
    bool IsDeviceActive() const { return deviceActive; }
    double GetADCSampleRate() const { return adcSampleRate; }
    AnsiString GetShortDescr() const { return shortDescr; }
    AnsiString GetDescr() const { return descr; }
    // Short description, " #" and the serial number in decimal.
    UnicodeString GetDeviceDescr() const;
    AnsiString GetInternalName() const;

protected:
    // The hardware switches; the stored settings change only when they succeed
    // (or when the caller forces them).
    virtual int DoSetGain(unsigned char ch, unsigned char gain);
    virtual int DoSetChf_HP(unsigned char ch, unsigned int setting);

    // Creates both mutexes and the channel table with channelCount empty
    // entries; the concrete class sets channelCount first and then fills the
    // table with its records.
    int Init();
    // The record of ch, null when ch is out of range or the entry is empty.
    AnalogChannelBaseT* Channel(unsigned char ch) const;

    UnicodeString internalName = "invalid";
    unsigned char channelCount = 0;
    unsigned char gainCount = 0;
    std::int32_t cachedProductID = 0;
    AnsiString shortDescr;
    AnsiString descr;
    bool canChangeGain = true;
    double maxSampleRate = 0.0;
    double aaCutOffFrequency = 0.0;
    std::uint32_t version = 0;
    std::uint32_t serialNumber = 0;
    unsigned char company = 0;
    unsigned char year = 0;
    // Serialises acquisition against starting and stopping.
    HANDLE acquisitionMutex = nullptr;
    bool deviceActive = false;
    double adcSampleRate = 0.0; // shared by all channels
    double bufferSeconds = 0.0;
    // The table belongs to the device, the records to the concrete class.
    std::vector<AnalogChannelBaseT*> channels;
    // Held while two channels are synchronised.
    HANDLE syncMutex = nullptr;
    ZDDeviceDAQ* acquisitionThread = nullptr;
};
