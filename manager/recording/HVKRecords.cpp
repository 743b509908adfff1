#include "HVKRecords.h"

#include <algorithm>
#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "record bodies hold the coder's words in memory order");

namespace {

// Texts end at their first zero byte: the zero terminates them on file.
std::string_view UpToZero(std::string_view s) {
    const std::size_t z = s.find('\0');
    return z == std::string_view::npos ? s : s.substr(0, z);
}

class BodyWriterT {
public:
    void Byte(std::uint8_t v) { bytes_.push_back(v); }
    void U32(std::uint32_t v) {
        std::uint8_t b[4];
        HVK::PutU32(b, v);
        bytes_.insert(bytes_.end(), b, b + 4);
    }
    void U64(std::uint64_t v) {
        std::uint8_t b[8];
        HVK::PutU64(b, v);
        bytes_.insert(bytes_.end(), b, b + 8);
    }
    void F64(double v) {
        std::uint8_t b[8];
        HVK::PutF64(b, v);
        bytes_.insert(bytes_.end(), b, b + 8);
    }
    void Bytes(const void* p, std::size_t n) {
        const auto* c = static_cast<const std::uint8_t*>(p);
        bytes_.insert(bytes_.end(), c, c + n);
    }
    void Text(const std::string& s) {
        Bytes(s.data(), s.size());
        Byte(0);
    }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

void FillRecord(HVKPacketHeaderT& record, const std::vector<std::uint8_t>& body) {
    std::uint8_t* p = record.AllocBody(static_cast<int>(body.size()));
    if (!body.empty()) {
        std::memcpy(p, body.data(), body.size());
    }
}

} // namespace

// ---------------------------------------------------------------- sensor

void HVKSensorT::SetQuantity(std::int32_t number) {
    if (number == quantity_) {
        return;
    }
    if (number == 0) {
        scale_ = 1.0;
        type_.clear();
        serial_.clear();
        config_.clear();
        mask_ = 0;
    }
    quantity_ = number;
    mask_ |= smQuantity;
}

void HVKSensorT::SetScale(double sensitivity) {
    // Compared bit for bit, so that a NaN does not count as a change forever.
    if (quantity_ != 0 &&
        std::bit_cast<std::uint64_t>(sensitivity) != std::bit_cast<std::uint64_t>(scale_)) {
        scale_ = sensitivity;
        mask_ |= smScale;
    }
}

void HVKSensorT::SetType(std::string_view text) {
    text = UpToZero(text);
    if (quantity_ != 0 && text != type_) {
        type_ = text;
        mask_ |= smTexts;
    }
}

void HVKSensorT::SetSerial(std::string_view text) {
    text = UpToZero(text);
    if (quantity_ != 0 && text != serial_) {
        serial_ = text;
        mask_ |= smTexts;
    }
}

void HVKSensorT::SetConfigText(std::string_view text) {
    text = UpToZero(text);
    if (quantity_ != 0 && text != config_) {
        config_ = text;
        mask_ |= smConfig;
    }
}

std::vector<std::uint8_t> HVKSensorT::RecordBody(std::uint32_t s) const {
    BodyWriterT w;
    w.Byte(static_cast<std::uint8_t>(s & smAll));
    if (s & smQuantity) {
        w.Byte(static_cast<std::uint8_t>(quantity_));
    }
    if (s & smScale) {
        w.F64(scale_);
    }
    if (s & smTexts) {
        w.Text(type_);
        w.Text(serial_);
    }
    if (s & smConfig) {
        w.Text(config_);
    }
    return w.Take();
}

void HVKSensorT::AddRecord(PacketPoolT& pool, HVKChannelT& channel, std::uint32_t s) const {
    auto& r = pool.AddRecord(HVK::rtSensor, channel.GetChannelNumber(), channel.NextRecordNumber());
    FillRecord(r, RecordBody(s));
}

void HVKSensorT::Send(PacketPoolT& pool, HVKChannelT& channel) const {
    AddRecord(pool, channel, mask_);
}

void HVKSensorT::SendFull(PacketPoolT& pool, HVKChannelT& channel) const {
    AddRecord(pool, channel, smAll);
}

// ---------------------------------------------------------------- channel

HVKChannelT::HVKChannelT(std::uint32_t channelNumber) : channelNumber_(channelNumber) {}

void HVKChannelT::SetDevice(std::uint32_t deviceWord, std::uint32_t serialNumber) {
    if (deviceWord != deviceWord_ || serialNumber != serial_) {
        deviceWord_ = deviceWord;
        serial_ = serialNumber;
        mask_ |= cmDevice;
        if ((deviceWord & 0xFFFF) > 2) {
            sampleWidth_ = 4;
        }
    }
}

void HVKChannelT::SetChannelIndex(std::uint8_t index) {
    if (index != channelIndex_) {
        channelIndex_ = index;
        mask_ |= cmChannelIndex;
    }
}

void HVKChannelT::SetSampleRate(std::uint32_t rate) {
    if (rate != sampleRate_) {
        sampleRate_ = rate;
        mask_ |= cmSampleRate;
    }
}

void HVKChannelT::SetReady(std::uint8_t ready) {
    if (ready != ready_) {
        ready_ = ready;
        mask_ |= cmReady;
    }
}

void HVKChannelT::SetGain(std::uint8_t code, std::uint32_t value) {
    if (code != gain_) {
        gain_ = code;
        rangeValue_ = value;
        mask_ |= cmGain;
    }
}

void HVKChannelT::SetHighPass(std::uint8_t code, std::uint32_t value) {
    if (code != highPass_) {
        highPass_ = code;
        rangeValue_ = value;
        mask_ |= cmHighPass;
    }
}

void HVKChannelT::SetDescriptionText(std::string_view text) {
    text = UpToZero(text);
    if (text != text_) {
        text_ = text;
        mask_ |= cmText;
    }
}

void HVKChannelT::SetDeviceData(const ScatterBufferT<char>& pieces) {
    std::vector<std::uint8_t> joined;
    const std::size_t n = std::min(pieces.Buffers.size(), pieces.Sizes.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (pieces.Buffers[i] != nullptr && pieces.Sizes[i] > 0) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(pieces.Buffers[i]);
            joined.insert(joined.end(), p, p + pieces.Sizes[i]);
        }
    }
    if (joined != deviceData_) {
        deviceData_ = std::move(joined);
        mask_ |= cmDeviceData;
    }
}

void HVKChannelT::MarkStreamStart() {
    recordCount_ = 0;
    mask_ = cmAll;
    sensor_.SetMask(HVKSensorT::smAll);
}

std::vector<std::uint8_t> HVKChannelT::DescriptionBody(std::uint32_t m) const {
    BodyWriterT w;
    w.Byte(static_cast<std::uint8_t>((m & 0x6F) | (ready_ ? 0x80 : 0)));
    if (m & cmDevice) {
        w.U32(deviceWord_);
        w.U32(serial_);
    }
    if (m & cmChannelIndex) {
        w.Byte(channelIndex_);
    }
    if (m & cmSampleRate) {
        w.U32(sampleRate_);
    }
    if (m & cmGain) {
        w.Byte(gain_);
    }
    if (m & cmText) {
        w.Text(text_);
    }
    if (m & cmDeviceData) {
        w.Bytes(deviceData_.data(), deviceData_.size());
    }
    return w.Take();
}

std::vector<std::uint8_t> HVKChannelT::GainFilterBody(std::uint32_t m) const {
    // The full mask 511 carries 0x100 rather than 0x200; both select the
    // high-pass part, so that a full record is the complete 7 bytes.
    std::uint8_t b = static_cast<std::uint8_t>(((m & cmGain) ? 2 : 0) |
                                               ((m & (cmGainFilter | cmHighPass)) ? 3 : 0));
    if (b != 0 && rangeValue_ != 0) {
        b |= 1;
    }
    BodyWriterT w;
    w.Byte(b);
    if (b & 1) {
        w.U32(rangeValue_);
    }
    if (b & 2) {
        w.Byte(gain_);
    }
    if (b != 0) {
        w.Byte(highPass_);
    }
    return w.Take();
}

void HVKChannelT::SendDescription(PacketPoolT& pool) {
    FillRecord(pool.AddRecord(HVK::rtChannelDescription, channelNumber_, NextRecordNumber()),
               DescriptionBody(mask_));
}

void HVKChannelT::SendFullDescription(PacketPoolT& pool) {
    FillRecord(pool.AddRecord(HVK::rtChannelDescription, channelNumber_, NextRecordNumber()),
               DescriptionBody(cmAll));
}

void HVKChannelT::SendGainFilter(PacketPoolT& pool) {
    FillRecord(pool.AddRecord(HVK::rtGainFilter, channelNumber_, NextRecordNumber()),
               GainFilterBody(mask_));
}

void HVKChannelT::SendFullGainFilter(PacketPoolT& pool) {
    FillRecord(pool.AddRecord(HVK::rtGainFilter, channelNumber_, NextRecordNumber()),
               GainFilterBody(cmAll));
}

bool HVKChannelT::AddFullDescription(PacketPoolT& pool, int formatVersion, bool clearMasks) {
    const bool changed = mask_ != 0 || sensor_.GetMask() != 0;
    SendFullDescription(pool);
    if (formatVersion > 0) {
        SendFullGainFilter(pool);
    }
    sensor_.SendFull(pool, *this);
    if (clearMasks) {
        mask_ = 0;
        sensor_.SetMask(0);
    }
    return changed;
}

void HVKChannelT::AddChanges(PacketPoolT& pool, int formatVersion, bool clearMasks) {
    if (mask_ != 0) {
        if (mask_ & 0xFF) {
            SendDescription(pool);
        }
        if (formatVersion > 0 && (mask_ & (cmGainFilter | cmHighPass)) != 0) {
            SendGainFilter(pool);
        }
        if (clearMasks) {
            mask_ = 0;
        }
    }
    if (sensor_.GetMask() != 0) {
        sensor_.Send(pool, *this);
        if (clearMasks) {
            sensor_.SetMask(0);
        }
    }
}

void HVKChannelT::AddAmplitude(const CycleRecordT& cycle, std::uint8_t level) {
    if (!amplitudes_.empty()) {
        AmplitudeArrayT& last = amplitudes_.back();
        if (last.CycleLength == cycle.Length && last.EndTime == cycle.Start) {
            last.Values.push_back(level);
            last.EndTime = cycle.End;
            return;
        }
    }
    AmplitudeArrayT a;
    a.StartTime = cycle.Start;
    a.CycleLength = cycle.Length;
    a.EndTime = cycle.End;
    a.Values.push_back(level);
    amplitudes_.push_back(std::move(a));
}

void HVKChannelT::AddAmplitudeRecords(PacketPoolT& pool) {
    for (const auto& a : amplitudes_) {
        auto& r = pool.AddRecord(HVK::rtAmplitude, channelNumber_, NextRecordNumber());
        a.WriteRecordBody(r.AllocBody(static_cast<int>(a.RecordBodySize())));
    }
}

void HVKChannelT::AddRawData(PacketPoolT& pool) {
    auto& r = pool.AddRecord(HVK::rtRawSamples, channelNumber_, NextRecordNumber());
    r.SetBody(nullptr, 0);
    r.SampleBuffer = &samples_;
}

void HVKChannelT::AddCompressedData(PacketPoolT& pool) {
    auto& r = pool.AddRecord(HVK::rtCompressedSamples, channelNumber_, NextRecordNumber());
    const std::size_t total = samples_.TotalSize > 0 ? std::size_t(samples_.TotalSize) : 0;
    const std::size_t needed = (total + 3) / 4 * 4 + 16;
    if (compressed_.size() * 4 < needed) {
        compressed_.resize(needed / 4);
    }
    const int capacity = static_cast<int>(needed / 4);
    bool ok = false;
    int words = -1;
    if ((deviceWord_ & 0xFFFF) < 3) {
        words = coder16_.Compress(samples_, compressed_.data(), capacity);
        ok = words >= 0 && coder16_.Verify(samples_, compressed_.data(), words);
    } else {
        words = coder32_.Compress(samples_, compressed_.data(), capacity);
        ok = words >= 0 && coder32_.Verify(samples_, compressed_.data(), words);
    }
    if (ok) {
        r.SetBody(reinterpret_cast<const std::uint8_t*>(compressed_.data()), words * 4);
    } else {
        r.Type = HVK::rtRawSamples;
        r.SetBody(nullptr, 0);
        r.SampleBuffer = &samples_;
    }
}

// ---------------------------------------------------------------- comments

HVKCommentT::HVKCommentT(std::string_view text, std::uint8_t kind, std::uint8_t secondByte)
    : flags_(kind & cfKindMask), second_(secondByte), text_(UpToZero(text)) {}

HVKCommentT::HVKCommentT(std::string_view text, std::uint8_t kind, std::uint8_t secondByte,
                         std::uint64_t id)
    : HVKCommentT(text, kind, secondByte) {
    id_ = id;
    flags_ |= cfId;
}

void HVKCommentT::SetText(std::string_view text) {
    text_ = UpToZero(text);
}

void HVKCommentT::SetTime(std::uint64_t time) {
    time_ = time;
    flags_ |= cfTime;
}

void HVKCommentT::SetEndTime(std::uint64_t time) {
    endTime_ = time;
    flags_ |= cfEndTime;
}

void HVKCommentT::SetReference(std::uint32_t reference) {
    reference_ = reference;
    flags_ |= cfReference;
}

void HVKCommentT::SetAttachment(std::string_view bytes) {
    attachment_ = bytes;
}

std::uint64_t HVKCommentT::RecordSize() const {
    std::uint64_t n = 2;
    if (flags_ & cfId) {
        n += 8;
    }
    if (flags_ & cfReference) {
        n += 4;
    }
    if (flags_ & cfTime) {
        n += (flags_ & cfEndTime) ? 16 : 8;
    }
    n += text_.size();
    if (!text_.empty() || !attachment_.empty()) {
        n += 1;
    }
    return n + attachment_.size();
}

std::vector<std::uint8_t> HVKCommentT::RecordBody(std::uint64_t packetTime) const {
    const std::uint64_t t = packetTime * HVK::CommentTimeFactor;
    BodyWriterT w;
    w.Byte(flags_);
    w.Byte(second_);
    if (flags_ & cfId) {
        w.U64(id_);
    }
    if (flags_ & cfReference) {
        w.U32(reference_);
    }
    if (flags_ & cfTime) {
        w.U64(t - time_);
        if (flags_ & cfEndTime) {
            w.U64(t - endTime_);
        }
    }
    w.Bytes(text_.data(), text_.size());
    if (!text_.empty() || !attachment_.empty()) {
        w.Byte(0);
    }
    w.Bytes(attachment_.data(), attachment_.size());
    return w.Take();
}

HVKPacketHeaderT& HVKCommentT::AddRecord(PacketPoolT& pool, std::uint64_t packetTime) const {
    auto& r = pool.AddRecord(HVK::rtComment, 0, 0);
    FillRecord(r, RecordBody(packetTime));
    return r;
}

void HVKCommentSetT::Append(std::unique_ptr<HVKCommentT> comment) {
    if (comment) {
        // Record ids ascend through the set; the highest id stays put.
        if (!comments_.empty() && comments_.back()->recordId_ >= comment->recordId_) {
            const std::uint32_t last = comments_.back()->recordId_;
            comment->recordId_ = last == UINT32_MAX ? last : last + 1;
        }
        comments_.push_back(std::move(comment));
    }
}

void HVKCommentSetT::AddRecords(PacketPoolT& pool, std::uint64_t packetTime) const {
    for (const auto& c : comments_) {
        c->AddRecord(pool, packetTime);
    }
}
