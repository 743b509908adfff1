// The base of the second front-end family: two-channel USB devices with 16-bit
// samples on one bulk pipe, an I2C bus with port expanders and a configuration
// EEPROM mirrored in memory. Acquisition starts on a known USB frame, so
// inputs of several devices can be aligned. The concrete class of each model
// sets the channel and gain counts, the EEPROM geometry, the section offsets
// and the highest sample rate, then calls Init.
#pragma once

#include "RingBuffer.h"
#include "Thread.h"
#include "ZDUSB.h"
#include "ZDUSBPipeStream.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

// A worker that calls its device's AcquireData at most every 50 ms.
class ZDDeviceDAQ : public TThread {
public:
    ZDDeviceDAQ();
    ~ZDDeviceDAQ() override;

    // -100 for null; -104 once the thread runs (the device is kept).
    int SetDevice(ZDDevice* device);
    // Asks the loop to end and cuts its pause short.
    void Terminate();

protected:
    void Execute() override;

private:
    // Waits for the rest of a pass; returns early when terminated.
    void Pause(std::int64_t microseconds);

    ZDDevice* device = nullptr;
    std::mutex pauseMutex;
    std::condition_variable pauseWake;
};

class ZDR5Base : public ZDUSBDevice {
public:
    // The value EraseEEProm asks for.
    static constexpr std::uint32_t EraseConfirmation = 0x45524153u;

    ZDR5Base();
    ~ZDR5Base() override;

    // Opens the driver, selects the streaming interface, stops the converter,
    // finds the port expanders, reads the EEPROM into the mirror (repairing a
    // damaged half) and sets the converter type. 0 or -120 to -131.
    int DoOpenDevice(const AnsiString& path) override;
    int CloseDevice() { return DoCloseDriver(); }

    // ---- ZDDevice ----
    int SyncChannel(unsigned char ch, unsigned char referenceChannel) override;
    int StartDAQ(unsigned char ch, double sampleRate, bool ownThread) override;
    int StopDAQ(unsigned char ch) override;
    int GetData(unsigned char ch, short* dst, unsigned int& count) override;
    int GetData(unsigned char ch, float* dst, unsigned int& count,
                FrameDataPropertiesT& props) override;
    using ZDDevice::GetData;
    int AcquireData() override;
    int SetVersion(std::uint32_t v) override;
    int SetSN(std::uint32_t sn) override;
    int SetCompany(unsigned char code) override;
    int SetYear(unsigned char y) override;

    // ---- Device requests: out requests give -102, in requests -103 while
    // the driver is closed ----
    int StopADC();
    int StartADC();
    // frame below 2048, else -100.
    int StartADCSynchronized(std::uint16_t frame);
    int SetSampleRate(double rate);
    int GetSampleRate(double& rate);
    // The request's error, else that of the acknowledge query, else the
    // acknowledge status byte (non-zero: acknowledged).
    int WriteI2C(std::uint16_t address, const std::uint8_t* data, std::uint32_t n);
    int ReadI2C(std::uint16_t address, std::uint8_t* buffer, std::uint32_t n);
    int SetTestMode(std::uint8_t mode);
    int GetTestMode(std::uint8_t& mode);
    // At most 256 bytes inside the EEPROM, else -100.
    int ReadEEPromBlock(std::uint32_t address, std::uint8_t* buffer, std::uint32_t n);
    int WriteEEPromBlock(std::uint32_t address, const std::uint8_t* data, std::uint32_t n);
    int WriteRAM(std::uint16_t address, const std::uint8_t* data, std::uint32_t n);
    int ReadRAM(std::uint16_t address, std::uint8_t* buffer, std::uint32_t n);
    int SetEETypeAddr();
    int GetEETypeAddr();
    int GetBufferFull(std::uint8_t& full);
    int LastI2CAck(std::uint8_t& ack);
    int SetADBurstMode(std::uint8_t m);
    int GetADBurstMode(std::uint8_t& m);
    int SetADSyncMode(std::uint8_t m);
    int GetADSyncMode(std::uint8_t& m);
    int GetFrameNr(std::uint16_t& frame);
    // a above 1 gives -100.
    int SetADC(std::uint8_t a);

    // ---- Ports and RAM bits (bit above 7: -100) ----
    int GetPortByte(std::uint16_t port, std::uint8_t& value);
    int SetPortByte(std::uint16_t port, std::uint8_t value);
    int GetPortBit(std::uint16_t port, std::uint8_t bit, std::uint8_t& value);
    int SetPortBit(std::uint16_t port, std::uint8_t bit, bool on);
    int GetRAMByte(std::uint16_t address, std::uint8_t& value);
    int SetRAMByte(std::uint16_t address, std::uint8_t value);
    int GetRAMBit(std::uint16_t address, std::uint8_t bit, std::uint8_t& value);
    int SetRAMBit(std::uint16_t address, std::uint8_t bit, bool on);
    int SetLED(bool on);

    // ---- Identity and channel data, kept in the mirror and the EEPROM ----
    int SetMemLayoutVersion(std::uint8_t v);
    std::uint8_t GetMemLayoutVersion() const { return header[10]; }
    // t above 3 gives -100.
    int SetADCType(std::uint8_t t);
    std::uint8_t GetADCType() const { return header[11] & 3u; }
    int SetChCalDate(unsigned char ch, double date);
    int SetChDCCoupling(unsigned char ch, bool dc);
    int SetChOffset(unsigned char ch, unsigned char gain, std::int16_t offset);
    int GetChOffset(unsigned char ch, unsigned char gain, std::int16_t& offset);
    // The channel multiplies by 10000/32768; the image keeps f itself.
    int SetChMultiplier(unsigned char ch, unsigned char gain, float f);
    // The high-pass corner of the kind for the current high-pass setting.
    int SetChf_HP(unsigned char ch, unsigned char kind, float f);
    int SetChf_LP(unsigned char ch, unsigned char kind, float f);
    // The USB frame on which the converters started.
    unsigned int GetStartFrame() const { return startFrame; }

    // ---- EEPROM ----
    int ReadEEProm(std::uint32_t address, std::uint8_t* buffer, std::uint32_t n);
    int WriteEEProm(std::uint32_t address, const std::uint8_t* data, std::uint32_t n, bool fast);
    // Copies data into the mirror, then writes it to both halves.
    int UpdateMems(std::uint32_t address, const void* data, std::uint32_t n);
    // Writes mirror bytes to the first half with its CRC, then to the second.
    int WriteEEPromSafe(std::uint32_t address, std::uint32_t n);
    // Whole pages with acknowledge polling.
    int WriteEEPromFast(std::uint32_t address, const std::uint8_t* data, std::uint32_t n);
    // Rewrites the pages of the other half that differ from the good one
    // (0: first half good); the first failing page write's code, else 0.
    int Repair(int goodHalf);
    int EraseEEProm(std::uint32_t confirmation);
    int InitEEPromMirror();
    const std::vector<std::uint8_t>& GetMirror() const { return mirror; }

protected:
    // Base Init, channel table on the two channel records, channel defaults,
    // mirror of eepromLength bytes and header zeroed.
    int Init();
    // Ends the acquisition thread if there is one: asks it to stop and joins
    // it, holding no mutex. A concrete class calls it first in its destructor.
    void EndAcquisitionThread();
    int DoSetGain(unsigned char ch, unsigned char gain) override;

    using ChannelT = AnalogChannelT<short, 4>;
    ChannelT* R5Channel(unsigned char ch);

    std::uint8_t portAddressOffset = 0;
    std::uint8_t eepromAddressMode = 0;
    std::uint8_t eepromI2CAddress = 0;
    std::uint32_t eepromPageSize = 0;
    std::uint32_t eepromLength = 0;
    std::uint32_t offsetsAt = 0;
    std::uint32_t multipliersAt = 0;
    std::uint32_t calDatesAt = 0;
    std::uint32_t couplingAt = 0;
    std::uint32_t cornersAt = 0;
    // maxSampleRate of ZDDevice is the limit StartDAQ applies.
    unsigned int startFrame = 0;
    std::vector<std::uint8_t> mirror;
    std::uint8_t header[32] = {};
    bool ownThread = false;
    ZDUSB_PipeStream stream{this, 0, 640, 6400};
    ChannelT channelRecords[2];

private:
    int Out(std::uint8_t request, std::uint16_t value, std::uint16_t index,
            const std::uint8_t* data = nullptr, std::uint32_t n = 0);
    int In(std::uint8_t request, std::uint16_t value, std::uint16_t index, std::uint8_t* data,
           std::uint32_t n);
    bool ChannelOk(unsigned char ch) const;
    // Writes image bytes of the first half (mirror and EEPROM); -100 when they
    // leave the data part of the half.
    int UpdateImage(std::uint32_t address, const void* data, std::uint32_t n);
    // Puts the corner block of channel ch into effect when its values are usable.
    void LoadCorners(unsigned char ch, const std::uint8_t* block);
    // Stores the channel's values of the work array in its ring; ring mutex held.
    int StoreFrames(unsigned char ch, const std::uint8_t* work, std::uint32_t frames);
    // Calls visit(ch) for every channel under its ring mutex, sending busy
    // channels to the back; at most ten visits per channel. True when every
    // channel was visited.
    template <class F> bool VisitChannels(F&& visit);
    // Copies up to count values of the channel's ring, converted, in at most
    // two pieces.
    template <class T, class F>
    int ReadRing(unsigned char ch, T* dst, unsigned int& count, F convert);

    // Values read from the stream that a channel could not take in time, kept
    // for the next pass.
    std::vector<std::uint16_t> pendingValues[2];
    std::mutex pendingGuard;
};
