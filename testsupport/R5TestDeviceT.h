// A device of the second front-end family for tests, in two parts:
//
// R5DeviceModelT is the hardware behind the driver: it answers the driver's
// control codes (device descriptor, versions, interface selection, frame
// number, vendor requests, the bulk-in stream) for one device path, keeps an
// EEPROM image with page writes and acknowledge polling, RAM, port expanders
// on the I2C bus, and delivers the sample stream as the converters do:
// frames of interleaved 16-bit samples, the bits of every byte reversed.
//
// R5TestDeviceT is a concrete device class of the family (the real ones live
// outside the system): two channels, four gains, a 512-byte EEPROM in 16-byte
// pages and the section offsets below.
//
//   auto model = std::make_shared<R5DeviceModelT>();
//   ZDUSB::AttachDriverLink(path, model);
//   R5TestDeviceT dev;
//   dev.OpenDevice(path);
//
// The model is thread-safe: the device's acquisition thread may talk to it
// while a test produces samples and waits (WaitFor) for what it expects.
#pragma once

#include "HVKCryptoBox.h"
#include "ZDR5Base.h"
#include "ZDUSB.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <vector>

class R5DeviceModelT : public ZDUSBDriverLinkT {
public:
    struct VendorCallT {
        bool in;
        std::uint8_t request;
        std::uint16_t value;
        std::uint16_t index;
        std::vector<std::uint8_t> data; // what an out request sent
    };

    explicit R5DeviceModelT(std::uint32_t eepromLength = 512, std::uint8_t eepromI2CAddress = 0xA0,
                            std::uint8_t addressMode = 1)
        : eeprom_(eepromLength, 0), ram_(65536, 0), eeI2C_(eepromI2CAddress),
          addressMode_(addressMode) {}

    // Writes the CRC-32 of the first half's data into both halves and copies
    // the first half into the second.
    static void SealImage(std::vector<std::uint8_t>& image) {
        const std::size_t half = image.size() / 2;
        std::uint32_t crc =
            HVKCryptoBox::CalculateCRC32(image.data(), static_cast<std::uint32_t>(half - 4));
        for (int i = 0; i < 4; ++i)
            image[half - 4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
        std::copy(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(half),
                  image.begin() + static_cast<std::ptrdiff_t>(half));
    }

    // ---- Script ----
    void SetEEProm(std::vector<std::uint8_t> image) {
        std::lock_guard<std::mutex> l(m_);
        image.resize(eeprom_.size(), 0);
        eeprom_ = std::move(image);
    }
    std::vector<std::uint8_t> EEProm() const {
        std::lock_guard<std::mutex> l(m_);
        return eeprom_;
    }
    // The next `attempts` driver attempts of the control code fail (-1: all).
    void FailAttempts(DWORD code, int attempts) {
        std::lock_guard<std::mutex> l(m_);
        failCode_[code] = attempts;
    }
    // The next `attempts` attempts of the vendor request fail (-1: all).
    void FailVendorRequest(std::uint8_t request, int attempts) {
        std::lock_guard<std::mutex> l(m_);
        failRequest_[request] = attempts;
    }
    // A device on the I2C bus that acknowledges its address (port expanders).
    void AddI2CDevice(std::uint16_t address, std::uint8_t value = 0) {
        std::lock_guard<std::mutex> l(m_);
        i2c_[address] = value;
    }
    std::uint8_t I2CByte(std::uint16_t address) const {
        std::lock_guard<std::mutex> l(m_);
        auto it = i2c_.find(address);
        return it == i2c_.end() ? 0 : it->second;
    }
    // Acknowledge polls the EEPROM ignores after each page write.
    void SetBusyPolls(int polls) {
        std::lock_guard<std::mutex> l(m_);
        busyPolls_ = polls;
    }
    // The USB frame number; every read advances it by step.
    void SetFrameNumber(std::uint32_t frame, std::uint32_t step = 0) {
        std::lock_guard<std::mutex> l(m_);
        frame_ = frame;
        frameStep_ = step;
    }
    // The converter value of sample index of a channel (default: a ramp).
    void SetSamples(std::function<std::uint16_t(int ch, std::int64_t index)> f) {
        std::lock_guard<std::mutex> l(m_);
        sample_ = std::move(f);
    }
    // Sends n more frames while the stream runs and the converters were
    // started; a full driver ring drops them and raises the overflow flag.
    // The number of frames taken.
    std::uint32_t Produce(std::uint32_t n) {
        std::lock_guard<std::mutex> l(m_);
        std::uint32_t taken = 0;
        if (!streamRunning_ || adcState_ == 0)
            return 0;
        for (std::uint32_t f = 0; f < n; ++f) {
            if (stream_.size() + 2u * channels_ > streamRing_) {
                overflow_ = true;
                break;
            }
            for (int ch = 0; ch < channels_; ++ch) {
                std::uint16_t v = sample_ ? sample_(ch, produced_) : Ramp(ch, produced_);
                stream_.push_back(Reverse(static_cast<std::uint8_t>(v)));
                stream_.push_back(Reverse(static_cast<std::uint8_t>(v >> 8)));
            }
            ++produced_;
            ++taken;
        }
        cv_.notify_all();
        return taken;
    }
    void SetChannels(int channels) {
        std::lock_guard<std::mutex> l(m_);
        channels_ = channels;
    }
    void SetTestMode(std::uint8_t mode) {
        std::lock_guard<std::mutex> l(m_);
        testMode_ = mode;
    }

    static std::uint16_t Ramp(int ch, std::int64_t index) {
        return static_cast<std::uint16_t>(ch * 10000 + index * 2);
    }
    static std::uint8_t Reverse(std::uint8_t b) {
        std::uint8_t r = 0;
        for (int i = 0; i < 8; ++i)
            if (b & (1u << i))
                r = static_cast<std::uint8_t>(r | (0x80u >> i));
        return r;
    }

    // ---- What the device saw ----
    int Count(std::uint8_t request) const {
        std::lock_guard<std::mutex> l(m_);
        return static_cast<int>(
            std::count_if(calls_.begin(), calls_.end(),
                          [&](const VendorCallT& c) { return c.request == request; }));
    }
    std::vector<VendorCallT> Calls() const {
        std::lock_guard<std::mutex> l(m_);
        return calls_;
    }
    void ClearCalls() {
        std::lock_guard<std::mutex> l(m_);
        calls_.clear();
    }
    std::int16_t SampleRateCode() const {
        std::lock_guard<std::mutex> l(m_);
        return rateCode_;
    }
    // 0 stopped, 1 started, 2 started on a frame.
    int ADCState() const {
        std::lock_guard<std::mutex> l(m_);
        return adcState_;
    }
    std::uint16_t SyncFrame() const {
        std::lock_guard<std::mutex> l(m_);
        return syncFrame_;
    }
    std::uint8_t RAM(std::uint16_t address) const {
        std::lock_guard<std::mutex> l(m_);
        return ram_[address];
    }
    bool StreamRunning() const {
        std::lock_guard<std::mutex> l(m_);
        return streamRunning_;
    }
    std::uint32_t StreamRingSize() const {
        std::lock_guard<std::mutex> l(m_);
        return streamRing_;
    }
    std::size_t StreamBytes() const {
        std::lock_guard<std::mutex> l(m_);
        return stream_.size();
    }
    int StreamStarts() const {
        std::lock_guard<std::mutex> l(m_);
        return streamStarts_;
    }
    std::pair<int, int> SelectedInterface() const {
        std::lock_guard<std::mutex> l(m_);
        return interface_;
    }
    std::uint8_t ADCType() const {
        std::lock_guard<std::mutex> l(m_);
        return adcType_;
    }
    std::uint8_t SyncMode() const {
        std::lock_guard<std::mutex> l(m_);
        return syncMode_;
    }
    std::pair<std::uint8_t, std::uint8_t> EETypeAddr() const {
        std::lock_guard<std::mutex> l(m_);
        return eeType_;
    }
    int PageWrites() const {
        std::lock_guard<std::mutex> l(m_);
        return pageWrites_;
    }
    // Waits (real time) until pred holds; the model is locked while pred runs.
    bool WaitFor(const std::function<bool(const R5DeviceModelT&)>& pred,
                 std::chrono::milliseconds timeout = std::chrono::milliseconds(2000)) const {
        std::unique_lock<std::mutex> l(m_);
        return cv_.wait_for(l, timeout, [&] { return pred(*this); });
    }
    // For predicates of WaitFor (the lock is already held).
    std::size_t StreamBytesLocked() const { return stream_.size(); }
    int StreamReadsLocked() const { return streamReads_; }

    // ---- Driver side ----
    bool DeviceIoControl(DWORD code, const void* in, DWORD inLength, void* out, DWORD outLength,
                         DWORD& returned) override {
        std::lock_guard<std::mutex> l(m_);
        returned = 0;
        bool ok =
            Fail(failCode_, code) ? false : Dispatch(code, in, inLength, out, outLength, returned);
        cv_.notify_all();
        return ok;
    }

private:
    template <class K> static bool Fail(std::map<K, int>& fails, K key) {
        auto it = fails.find(key);
        if (it == fails.end() || it->second == 0)
            return false;
        if (it->second > 0)
            --it->second;
        return true;
    }
    static std::uint32_t U32(const void* p) {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }

    bool Dispatch(DWORD code, const void* in, DWORD inLength, void* out, DWORD outLength,
                  DWORD& returned) {
        auto* o = static_cast<std::uint8_t*>(out);
        switch (code) {
        case IOCTL_ZDUSB_GET_DEVICE_DESCRIPTOR: {
            if (outLength < 18)
                return false;
            std::uint8_t d[18] = {18,   1,    0,    2,    0xFF, 0, 0, 64, 0x34,
                                  0x12, 0x52, 0x52, 0x00, 0x01, 1, 2, 3,  1};
            std::memcpy(o, d, 18);
            returned = 18;
            return true;
        }
        case IOCTL_ZDUSB_GET_DRIVER_VERSION: {
            if (outLength < 332)
                return false;
            std::memset(o, 0, 332);
            o[0] = o[328] = 2; // major
            o[2] = o[330] = 1; // minor
            std::uint32_t build = 4007;
            std::memcpy(o + 4, &build, 4);
            std::memcpy(o + 8, "2.1.4007", 8);
            std::memcpy(o + 264, "19.01.11", 8);
            returned = 332;
            return true;
        }
        case IOCTL_ZDUSB_SELECT_INTERFACE:
            if (inLength != 2)
                return false;
            interface_ = {static_cast<const std::uint8_t*>(in)[0],
                          static_cast<const std::uint8_t*>(in)[1]};
            return true;
        case IOCTL_ZDUSB_GET_FRAME_NUMBER:
            if (outLength < 4)
                return false;
            std::memcpy(o, &frame_, 4);
            frame_ += frameStep_;
            returned = 4;
            return true;
        case IOCTL_ZDUSB_START_STREAM:
            if (inLength < 16 || streamRunning_)
                return false;
            streamRing_ = U32(static_cast<const std::uint8_t*>(in) + 12);
            streamRunning_ = true;
            overflow_ = false;
            stream_.clear();
            ++streamStarts_;
            return true;
        case IOCTL_ZDUSB_STOP_STREAM:
            streamRunning_ = false;
            return true;
        case IOCTL_ZDUSB_STREAM_OVERFLOW:
        case IOCTL_ZDUSB_STREAM_DATA_COUNT: {
            if (!streamRunning_ || outLength < 4)
                return false;
            std::uint32_t v = code == IOCTL_ZDUSB_STREAM_OVERFLOW
                                  ? overflow_
                                  : static_cast<std::uint32_t>(stream_.size());
            std::memcpy(o, &v, 4);
            returned = 4;
            return true;
        }
        case IOCTL_ZDUSB_READ_STREAM: {
            if (!streamRunning_ || !o)
                return false;
            std::size_t n = std::min<std::size_t>(outLength, stream_.size());
            std::copy_n(stream_.begin(), n, o);
            stream_.erase(stream_.begin(), stream_.begin() + static_cast<std::ptrdiff_t>(n));
            returned = static_cast<DWORD>(n);
            ++streamReads_;
            return true;
        }
        case IOCTL_ZDUSB_VENDOR_REQUEST: {
            if (inLength != 10)
                return false;
            _VENDOR_OR_CLASS_REQUEST_CONTROL c;
            std::memcpy(&c, in, 10);
            if (Fail(failRequest_, c.request))
                return false;
            bool isIn = c.direction == 1;
            VendorCallT call{isIn, c.request, c.value, c.index, {}};
            if (!isIn && o)
                call.data.assign(o, o + outLength);
            calls_.push_back(call);
            return Vendor(isIn, c.request, c.value, c.index, o, o ? outLength : 0, returned);
        }
        default:
            return false;
        }
    }

    bool Vendor(bool isIn, std::uint8_t request, std::uint16_t value, std::uint16_t index,
                std::uint8_t* data, DWORD length, DWORD& returned) {
        auto answer = [&](const void* src, std::size_t n) {
            n = std::min<std::size_t>(n, length);
            if (n)
                std::memcpy(data, src, n);
            returned = static_cast<DWORD>(n);
            return true;
        };
        switch (request) {
        case 208:
            return !isIn;
        case 209:
            if (isIn)
                return false;
            adcState_ = value;
            if (value == 2)
                syncFrame_ = index;
            return true;
        case 210:
            if (isIn)
                return answer(&rateCode_, 2);
            rateCode_ = static_cast<std::int16_t>(value);
            return true;
        case 211:
            return isIn ? I2CRead(value, data, length, returned) : I2CWrite(value, data, length);
        case 213:
            if (isIn)
                return answer(&testMode_, 1);
            testMode_ = static_cast<std::uint8_t>(value);
            return true;
        case 162:
            if (value + static_cast<std::size_t>(length) > eeprom_.size())
                return false;
            if (isIn)
                return answer(eeprom_.data() + value, length);
            std::copy_n(data, length, eeprom_.begin() + value);
            return true;
        case 163:
            if (value + static_cast<std::size_t>(length) > ram_.size())
                return false;
            if (isIn)
                return answer(ram_.data() + value, length);
            std::copy_n(data, length, ram_.begin() + value);
            return true;
        case 164:
            eeType_ = {static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(value)};
            return true;
        case 165: {
            const std::uint8_t v[2] = {eeType_.first, eeType_.second};
            return answer(v, 2);
        }
        case 223: // 0xDF: firmware versions and device status
            switch (value) {
            case 1: {
                const std::uint8_t v[7] = {0x39, 0x30, 0, 0, 1, 4, 0}; // build 12345, 1.4
                return answer(v, sizeof v);
            }
            case 3:
                return answer("2024-05-01", 11);
            case 4:
                return answer("R5 test firmware", 17);
            case 2: {
                std::uint8_t full = stream_.size() >= streamRing_;
                return answer(&full, 1);
            }
            case 5:
                return answer(&ack_, 1);
            case 6:
                if (isIn)
                    return answer(&burstMode_, 1);
                burstMode_ = static_cast<std::uint8_t>(index);
                return true;
            case 7:
                if (isIn)
                    return answer(&syncMode_, 1);
                syncMode_ = static_cast<std::uint8_t>(index);
                return true;
            case 8: {
                auto f = static_cast<std::uint16_t>(frame_);
                return answer(&f, 2);
            }
            case 9:
                adcType_ = static_cast<std::uint8_t>(index);
                return true;
            default:
                return false;
            }
        default:
            return false;
        }
    }

    bool I2CWrite(std::uint16_t address, const std::uint8_t* data, DWORD length) {
        if (address == eeI2C_) {
            if (length == 0) {
                ack_ = busy_ > 0 ? 0 : 1;
                if (busy_ > 0)
                    --busy_;
                return true;
            }
            std::size_t addrBytes = addressMode_ == 1 ? 2 : 1;
            if (length < addrBytes)
                return false;
            std::size_t at = addressMode_ == 1 ? (data[0] << 8 | data[1]) : data[0];
            for (std::size_t i = addrBytes; i < length && at + i - addrBytes < eeprom_.size(); ++i)
                eeprom_[at + i - addrBytes] = data[i];
            ++pageWrites_;
            busy_ = busyPolls_;
            ack_ = 1;
            return true;
        }
        auto it = i2c_.find(address);
        ack_ = it != i2c_.end();
        if (it != i2c_.end() && length > 0)
            it->second = data[0];
        return true;
    }
    bool I2CRead(std::uint16_t address, std::uint8_t* data, DWORD length, DWORD& returned) {
        auto it = i2c_.find(address);
        if (it == i2c_.end())
            return false;
        if (length > 0) {
            data[0] = it->second;
            returned = 1;
        }
        return true;
    }

    mutable std::mutex m_;
    mutable std::condition_variable cv_;
    std::vector<std::uint8_t> eeprom_;
    std::vector<std::uint8_t> ram_;
    std::uint8_t eeI2C_;
    std::uint8_t addressMode_;
    std::map<DWORD, int> failCode_;
    std::map<std::uint8_t, int> failRequest_;
    std::map<std::uint16_t, std::uint8_t> i2c_;
    std::vector<VendorCallT> calls_;
    int busyPolls_ = 2;
    int busy_ = 0;
    int pageWrites_ = 0;
    std::uint8_t ack_ = 0;
    std::uint32_t frame_ = 1000;
    std::uint32_t frameStep_ = 0;
    std::pair<int, int> interface_{-1, -1};
    std::pair<std::uint8_t, std::uint8_t> eeType_{0, 0};
    std::int16_t rateCode_ = 0;
    int adcState_ = 0;
    std::uint16_t syncFrame_ = 0;
    std::uint8_t testMode_ = 0;
    std::uint8_t burstMode_ = 0;
    std::uint8_t syncMode_ = 0;
    std::uint8_t adcType_ = 0;
    int channels_ = 2;
    bool streamRunning_ = false;
    bool overflow_ = false;
    std::uint32_t streamRing_ = 0;
    int streamStarts_ = 0;
    int streamReads_ = 0;
    std::deque<std::uint8_t> stream_;
    std::int64_t produced_ = 0;
    std::function<std::uint16_t(int, std::int64_t)> sample_;
};

class R5TestDeviceT : public ZDR5Base {
public:
    // EEPROM geometry and image layout of the test family.
    static constexpr std::uint32_t Length = 512;
    static constexpr std::uint32_t PageSize = 16;
    static constexpr std::uint8_t I2CAddress = 0xA0;
    static constexpr std::uint32_t OffsetsAt = 32;
    static constexpr std::uint32_t MultipliersAt = 64;
    static constexpr std::uint32_t CalDatesAt = 96;
    static constexpr std::uint32_t CouplingAt = 112;
    static constexpr std::uint32_t CornersAt = 128;
    static constexpr double MaxRate = 50000.0;

    explicit R5TestDeviceT(unsigned char channels = 2) {
        channelCount = channels;
        gainCount = 4;
        eepromAddressMode = 1;
        eepromI2CAddress = I2CAddress;
        eepromPageSize = PageSize;
        eepromLength = Length;
        offsetsAt = OffsetsAt;
        multipliersAt = MultipliersAt;
        calDatesAt = CalDatesAt;
        couplingAt = CouplingAt;
        cornersAt = CornersAt;
        maxSampleRate = MaxRate;
        shortDescr = "R5T";
        Init();
    }
    ~R5TestDeviceT() override { EndAcquisitionThread(); }

    ChannelT& Record(unsigned char ch) { return channelRecords[ch]; }
    std::uint8_t PortAddressOffset() const { return portAddressOffset; }
    const std::uint8_t* Header() const { return header; }
    const ZDUSB_PipeStream& Stream() const { return stream; }
    bool HasThread() const { return acquisitionThread != nullptr; }
};
