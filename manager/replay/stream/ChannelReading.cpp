// Reading side of the recorded channel and sensor: description, settings and
// sensor records, configuration bytes, sample blocks and taking samples out
// in step with the receiver's read-end time.
#include "HVKRecords.h"

#include "AES128.h"
#include "ConfigChain.h"
#include "HVKCipher.h"
#include "HVKReceiver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr std::uint64_t FineTicksPerSecond = HVK::TicksPerSecond * HVKRx::FineTicksPerTick;

// Front-to-back reader of one record payload; every read is checked against
// the payload end.
class PayloadReaderT {
public:
    explicit PayloadReaderT(const HVKPacketHeaderT& record)
        : p_(record.Body()), n_(record.Body() != nullptr ? std::size_t(record.BodyLength()) : 0) {}

    std::size_t Left() const { return n_ - pos_; }
    const std::uint8_t* Here() const { return p_ + pos_; }
    bool Byte(std::uint8_t& v) {
        if (Left() < 1) {
            return false;
        }
        v = p_[pos_++];
        return true;
    }
    bool U32(std::uint32_t& v) {
        if (Left() < 4) {
            return false;
        }
        v = HVK::GetU32(p_ + pos_);
        pos_ += 4;
        return true;
    }
    bool F64(double& v) {
        if (Left() < 8) {
            return false;
        }
        std::memcpy(&v, p_ + pos_, 8);
        pos_ += 8;
        return true;
    }
    bool Skip(std::size_t k) {
        if (Left() < k) {
            return false;
        }
        pos_ += k;
        return true;
    }
    // A text up to its 0 byte (consumed); false when the payload holds none.
    bool Text(std::string_view& text) {
        const void* z = Left() > 0 ? std::memchr(p_ + pos_, 0, Left()) : nullptr;
        if (z == nullptr) {
            return false;
        }
        const std::size_t len = static_cast<std::size_t>(static_cast<const std::uint8_t*>(z) - Here());
        text = std::string_view(reinterpret_cast<const char*>(Here()), len);
        pos_ += len + 1;
        return true;
    }

private:
    const std::uint8_t* p_;
    std::size_t n_;
    std::size_t pos_ = 0;
};

} // namespace

// ---------------------------------------------------------------- sensor

int HVKSensorT::ReadSensorRecord(const HVKPacketHeaderT& record, int version) {
    if (record.Type != HVK::rtSensor) {
        return HVKRx::rcOk;
    }
    PayloadReaderT r(record);
    std::uint8_t flags = 0;
    if (!r.Byte(flags)) {
        return HVKRx::rcPayloadShort;
    }
    if (flags & smQuantity) {
        std::uint8_t q = 0;
        if (!r.Byte(q)) {
            return HVKRx::rcPayloadShort;
        }
        SetQuantity(version == 0 && q > 1 ? 255 : q);
    }
    if (flags & smScale) {
        double scale = 0;
        if (!r.F64(scale)) {
            return HVKRx::rcPayloadShort;
        }
        SetScale(scale);
    }
    if (flags & smTexts) {
        std::string_view type;
        std::string_view serial;
        if (!r.Text(type)) {
            return HVKRx::rcPayloadShort;
        }
        SetType(type);
        if (!r.Text(serial)) {
            return HVKRx::rcPayloadShort;
        }
        SetSerial(serial);
    }
    if (flags & smConfig) {
        std::string_view text;
        if (!r.Text(text)) {
            return HVKRx::rcPayloadShort;
        }
        SetConfigText(text);
    }
    return HVKRx::rcOk;
}

// ---------------------------------------------------------------- channel records

int HVKChannelT::ReadDescriptionRecord(const HVKPacketHeaderT& record) {
    if (record.Type != HVK::rtChannelDescription) {
        return HVKRx::rcOk;
    }
    PayloadReaderT r(record);
    std::uint8_t flags = 0;
    if (!r.Byte(flags)) {
        return HVKRx::rcPayloadShort;
    }
    SetReady((flags & 0x80) != 0 ? 1 : 0);
    if (flags & 0x01) {
        std::uint32_t device = 0;
        std::uint32_t serial = 0;
        if (!r.U32(device) || !r.U32(serial)) {
            return HVKRx::rcPayloadShort;
        }
        SetDevice(device, serial);
    }
    if (flags & 0x02) {
        std::uint8_t index = 0;
        if (!r.Byte(index)) {
            return HVKRx::rcPayloadShort;
        }
        SetChannelIndex(index);
    }
    if (flags & 0x04) {
        std::uint32_t rate = 0;
        if (!r.U32(rate)) {
            return HVKRx::rcPayloadShort;
        }
        SetSampleRate(rate);
    }
    if (flags & 0x08) {
        std::uint8_t gain = 0;
        if (!r.Byte(gain)) {
            return HVKRx::rcPayloadShort;
        }
        SetGain(gain, 0);
    }
    if (flags & 0x10) {
        const StreamCryptoT* crypto = StreamCrypto();
        if (crypto == nullptr) {
            return HVKRx::rcFormatError;
        }
        const Aes128T aes(crypto->ConfigurationKey().data());
        std::uint8_t chain[16];
        ConfigChainStart(record, chain);
        int n = -1;
        bool differs = false;
        std::size_t offset = 0;
        for (;;) {
            if (r.Left() < 16) {
                return HVKRx::rcPayloadShort;
            }
            std::uint8_t plain[16];
            aes.Decrypt(r.Here(), plain);
            for (int i = 0; i < 16; ++i) {
                plain[i] ^= chain[i];
            }
            std::memcpy(chain, r.Here(), 16);
            r.Skip(16);
            if (n < 0) {
                n = plain[0] >> 4;
                if (n >= 13) {
                    n = 32;
                }
            }
            if (!differs && (offset + 16 > configBytes_.size() ||
                             std::memcmp(configBytes_.data() + offset, plain, 16) != 0)) {
                configBytes_.resize(offset);
                mask_ |= cmConfigBytes;
                differs = true;
            }
            if (differs) {
                configBytes_.insert(configBytes_.end(), plain, plain + 16);
            }
            offset += 16;
            const std::uint32_t tail = (std::uint32_t(plain[12]) << 24) |
                                       (std::uint32_t(plain[13]) << 16) |
                                       (std::uint32_t(plain[14]) << 8) | plain[15];
            const std::uint32_t low = n >= 32 ? tail : (tail & ((std::uint32_t(1) << n) - 1));
            if (low == 0) {
                break;
            }
        }
    }
    if (flags & 0x20) {
        std::string_view text;
        if (r.Left() == 0) {
            SetDescriptionText(std::string_view());
        } else if (!r.Text(text)) {
            return HVKRx::rcPayloadShort;
        } else {
            SetDescriptionText(text);
        }
    }
    if (flags & 0x40) {
        std::vector<std::uint8_t> extra(r.Here(), r.Here() + r.Left());
        if (extra != deviceData_) {
            deviceData_ = std::move(extra);
            mask_ |= cmDeviceData;
        }
    }
    return HVKRx::rcOk;
}

int HVKChannelT::ReadSettingsRecord(const HVKPacketHeaderT& record) {
    if (record.Type != HVK::rtGainFilter) {
        return HVKRx::rcWrongState;
    }
    PayloadReaderT r(record);
    std::uint8_t flags = 0;
    if (!r.Byte(flags)) {
        return HVKRx::rcPayloadShort;
    }
    std::uint32_t value = 0;
    if ((flags & 0x01) && !r.U32(value)) {
        return HVKRx::rcPayloadShort;
    }
    if (flags & 0x02) {
        std::uint8_t gain = 0;
        if (!r.Byte(gain)) {
            return HVKRx::rcPayloadShort;
        }
        SetGain(gain, value);
    }
    if (flags & 0x03) {
        std::uint8_t highPass = 0;
        if (!r.Byte(highPass)) {
            return HVKRx::rcPayloadShort;
        }
        SetHighPass(highPass, value);
    }
    return HVKRx::rcOk;
}

int HVKChannelT::AddAmplitudeRecord(const HVKPacketHeaderT& record) {
    return AmplitudeSummary::AddRecord(amplitudes_, record);
}

// ---------------------------------------------------------------- sample blocks

std::uint64_t HVKChannelT::TimeToSamples(std::uint64_t time) const {
    if (sampleRate_ == 0) {
        return 0;
    }
    // 128 bits: a 64-bit time times a 32-bit rate must not wrap.
    const unsigned __int128 s =
        static_cast<unsigned __int128>(time) * sampleRate_ / FineTicksPerSecond;
    return s < (static_cast<unsigned __int128>(1) << 31) ? static_cast<std::uint64_t>(s) : 0;
}

int HVKChannelT::DecodeCompressedBlock(const std::uint8_t* payload, int length,
                                       std::uint64_t duration) {
    if (duration == 0) {
        return HVKRx::rcFormatError;
    }
    if (sampleWidth_ != 2 && sampleWidth_ != 4) {
        return HVKRx::rcNewerFormat;
    }
    // Duration is a 16-bit field on file; larger values cannot come from it.
    const std::uint64_t wanted =
        duration <= 0xFFFF ? TimeToSamples(duration * HVKRx::FineTicksPerTick) : 0;
    const std::uint64_t bytes = wanted * sampleWidth_;
    // The writer never puts more samples into one packet than it can hold.
    if (bytes > HVK::MaxLength) {
        return HVKRx::rcFormatError;
    }
    const std::size_t words = static_cast<std::size_t>((bytes + 3) / 4);
    if (decodeBuffer_.size() < words) {
        decodeBuffer_ = std::vector<std::uint32_t>(words);
    }
    const int count = static_cast<int>(wanted);
    const int body = payload != nullptr ? std::max(length, 0) : 0;
    int got = 0;
    if (sampleWidth_ == 4) {
        got = coder32_.DecompressBytes(payload, body, reinterpret_cast<int*>(decodeBuffer_.data()),
                                       count);
    } else {
        got = coder16_.DecompressBytes(payload, body, reinterpret_cast<short*>(decodeBuffer_.data()),
                                       count);
    }
    if (got >= 0) {
        blockKind_ = BlockKind::Decoded;
        block_ = nullptr;
        blockBytes_ = static_cast<std::uint64_t>(std::min(got, count)) * sampleWidth_;
        consumed_ = 0;
        remaining_ = static_cast<std::uint32_t>(std::min(got, count));
    }
    return got == count ? HVKRx::rcOk : HVKRx::rcShortDecode;
}

void HVKChannelT::SetBlockPosition(const std::uint8_t* data, int bytes) {
    const std::uint64_t n = (data != nullptr && bytes > 0) ? std::uint64_t(bytes) : 0;
    blockKind_ = BlockKind::Outside;
    block_ = data;
    blockBytes_ = n;
    consumed_ = 0;
    remaining_ = static_cast<std::uint32_t>(n / sampleWidth_);
}

void HVKChannelT::ClearBlock() {
    blockKind_ = BlockKind::None;
    block_ = nullptr;
    blockBytes_ = 0;
    consumed_ = 0;
    remaining_ = 0;
}

void HVKChannelT::ReadSamples(void* destination, int& count, bool& hasData) {
    std::uint32_t n = count > 0 ? std::min<std::uint32_t>(std::uint32_t(count), remaining_) : 0;
    const std::uint64_t width = sampleWidth_;
    hasData = blockKind_ != BlockKind::None;
    if (hasData) {
        // Never past the block, whatever the counts say.
        const std::uint64_t left = blockBytes_ > consumed_ ? blockBytes_ - consumed_ : 0;
        n = static_cast<std::uint32_t>(std::min<std::uint64_t>(n, left / width));
        if (destination != nullptr && n > 0) {
            const std::uint8_t* base = blockKind_ == BlockKind::Decoded
                ? reinterpret_cast<const std::uint8_t*>(decodeBuffer_.data())
                : block_;
            std::memcpy(destination, base + consumed_, n * width);
        }
    } else if (destination != nullptr && n > 0) {
        std::memset(destination, 0, n * width);
    }
    consumed_ += n * width;
    remaining_ -= n;
    count = static_cast<int>(n);
    if (receiver_ != nullptr && n != 0 && sampleRate_ != 0) {
        const double t = std::floor(static_cast<double>(consumed_ / width) /
                                    static_cast<double>(sampleRate_) *
                                    static_cast<double>(FineTicksPerSecond));
        // Far beyond any stream time: the comparison in double keeps it safe.
        if (t > static_cast<double>(receiver_->GetReadEndTime()) && t < 1.8e19) {
            receiver_->SetReadEndTime(static_cast<std::uint64_t>(t));
        }
    }
}

void HVKChannelT::SetPacketEnd(std::uint64_t time) {
    if (blockKind_ == BlockKind::None) {
        remaining_ = static_cast<std::uint32_t>(TimeToSamples(time));
    }
}

std::uint64_t HVKChannelT::GetRemainingTime() const {
    if (sampleRate_ == 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(std::floor(static_cast<double>(remaining_) /
                                                 static_cast<double>(sampleRate_) *
                                                 static_cast<double>(FineTicksPerSecond)));
}

void HVKChannelT::SkipTo(std::uint64_t time) {
    int n = static_cast<int>(TimeToSamples(time));
    bool hasData = false;
    ReadSamples(nullptr, n, hasData);
}

void HVKChannelT::CatchUpToReadEnd() {
    if (receiver_ == nullptr) {
        return;
    }
    const std::uint64_t width = sampleWidth_;
    const std::uint64_t target = TimeToSamples(receiver_->GetReadEndTime()) * width;
    if (consumed_ >= target) {
        return;
    }
    const std::uint64_t drop = std::min<std::uint64_t>(target - consumed_, remaining_ * width);
    consumed_ += drop;
    remaining_ -= static_cast<std::uint32_t>(drop / width);
}
