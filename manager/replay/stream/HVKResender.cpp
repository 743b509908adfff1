#include "HVKResender.h"

#include "AES128.h"
#include "ConfigChain.h"
#include "HVKCipher.h"
#include "HVKPacketCheck.h"
#include "HVKReceiver.h"
#include "HVKRecords.h"
#include "Rawstream.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace {

bool IsIndexRecord(std::uint8_t type) {
    return type == HVK::rtDescriptionIndex || type == HVK::rtDataIndex ||
           type == HVK::rtOtherIndex || type == HVK::rtIndexTrailer;
}

void FillBody(HVKPacketHeaderT& record, const std::vector<std::uint8_t>& body) {
    std::uint8_t* p = record.AllocBody(static_cast<int>(body.size()));
    if (!body.empty())
        std::memcpy(p, body.data(), body.size());
    record.Length = static_cast<std::uint32_t>(record.TotalLength());
}

// Flags, device word and serial, channel index, rate and gain: where the
// configuration bytes go in a full record 8.
constexpr std::size_t kConfigOffset = 1 + 8 + 1 + 4 + 1;
constexpr std::uint8_t kConfigFlag = 0x10;

} // namespace

// ---------------------------------------------------------------------------
// Full records

void FillFullDescription(HVKPacketHeaderT& record, const HVKChannelT& channel) {
    std::vector<std::uint8_t> body = channel.DescriptionBody(HVKChannelT::cmAll);
    const std::vector<std::uint8_t>& config = channel.GetConfigBytes();
    const StreamCryptoT* crypto = StreamCrypto();
    // The reading side keeps configuration bytes as whole deciphered blocks;
    // anything shorter is "none".
    const std::size_t blocks = config.size() / 16;
    if (blocks > 0 && crypto != nullptr && body.size() >= kConfigOffset) {
        const Aes128T aes(crypto->ConfigurationKey().data());
        std::uint8_t chain[16];
        ConfigChainStart(record, chain);
        std::vector<std::uint8_t> sealed(blocks * 16);
        for (std::size_t b = 0; b < blocks; ++b) {
            std::uint8_t block[16];
            for (int i = 0; i < 16; ++i)
                block[i] = static_cast<std::uint8_t>(config[b * 16 + static_cast<std::size_t>(i)] ^ chain[i]);
            aes.Encrypt(block, chain);
            std::memcpy(sealed.data() + b * 16, chain, 16);
        }
        body[0] |= kConfigFlag;
        body.insert(body.begin() + static_cast<std::ptrdiff_t>(kConfigOffset), sealed.begin(),
                    sealed.end());
    }
    FillBody(record, body);
}

void FillFullSettings(HVKPacketHeaderT& record, const HVKChannelT& channel) {
    FillBody(record, channel.GainFilterBody(HVKChannelT::cmAll));
}

void FillFullSensor(HVKPacketHeaderT& record, const HVKChannelT& channel) {
    FillBody(record, channel.Sensor().RecordBody(HVKSensorT::smAll));
}

// ---------------------------------------------------------------------------
// The write-back sender

HVKSenderT::HVKSenderT(RawByteFileT* file, HVKReceiverT& receiver, std::uint64_t writePosition)
    : HVKSenderT(file) {
    ContinueHeader(receiver);
    packetCount_ = receiver.GetLastSequence();
    streamRecordCount_ = receiver.GetLastStreamCounter();
    streamPosition_ = file != nullptr ? file->GetPosition() : 0;
    commentSet_ = &receiver.Comments();
    writePosition_ = writePosition;
    SetPreviousIndexPosition(writePosition);
}

void HVKSenderT::ContinueHeader(const HVKReceiverT& receiver) {
    formatVersion_ = receiver.GetVersion();
    header_.Version = receiver.GetVersion();
    header_.Type = receiver.GetPacketType();
    header_.Sequence = receiver.GetSequence();
    header_.Length = receiver.GetPacketLength();
    header_.Time = receiver.GetPacketTime();
    header_.SegmentId = receiver.GetStreamId();
    streamTime_ = receiver.GetPacketTime();
    streamStartTime_ = streamTime_;
}

int HVKSenderT::SendCommitPacket() {
    BeginPacket(HVK::ptCommit);
    pending_.AddRecord(HVK::rtStreamStartText, 0, 0);
    PacketPoolT none;
    return SendPacket(none, 0, false);
}

int HVKSenderT::SendUncommittedComments() {
    if (commentSet_ == nullptr)
        return 0;
    BeginPacket(HVK::ptComments);
    commentSet_->WriteUncommitted(pending_, streamTime_);
    PacketPoolT none;
    return SendPacket(none, 0, false);
}

void HVKSenderT::SetPreviousIndexPosition(std::uint64_t position) {
    navigation_.AddEntry(HVK::ptIndex, streamTime_, position, 0);
}

// ---------------------------------------------------------------------------
// The export sender

HVKExportSenderT::HVKExportSenderT(RawByteFileT* file, HVKReceiverT& receiver)
    : HVKSenderT(file), receiver_(receiver) {
    formatVersion_ = receiver.GetVersion();
    commentSet_ = &receiver.Comments();
}

HVKExportSenderT::~HVKExportSenderT() = default;

HVKChannelT* HVKExportSenderT::SenderChannel(std::uint32_t channel) {
    for (HVKChannelT& c : channels_)
        if (c.GetChannelNumber() == channel)
            return &c;
    return nullptr;
}

void HVKExportSenderT::PrepareFromReceiver() {
    receiver_.ScanRecords();

    channels_.clear();
    for (const auto& c : receiver_.Channels())
        channels_.push_back(*c);

    StartStream(true);
    ContinueHeader(receiver_);
    packetCount_ = receiver_.GetSequence() - 1;

    std::uint32_t counter = receiver_.GetLastStreamCounter();
    if (haveStartCounter_) {
        // The preset counter holds only when the packet brings none of its own.
        bool ownStreamRecord = false;
        const std::vector<std::uint8_t>* data = receiver_.GetPacketData();
        std::vector<HVKRecordHeadT> heads;
        if (data != nullptr && data->size() >= HVK::HeaderSize) {
            const std::size_t body =
                std::min<std::size_t>(receiver_.GetBodyLength(), data->size() - HVK::HeaderSize);
            WalkRecordHeads(data->data() + HVK::HeaderSize, body, HVK::SyncSize + HVK::HeaderSize,
                            heads);
        }
        for (const HVKRecordHeadT& h : heads)
            ownStreamRecord = ownStreamRecord || h.FirstTag == 0;
        if (!ownStreamRecord)
            counter = startCounter_;
    }
    streamRecordCount_ = counter - 1;

    pendingChannels_.clear();
    for (HVKChannelT& c : channels_) {
        c.SetChangeMask(HVKChannelT::cmAll);
        c.Sensor().SetMask(HVKSensorT::smAll);
        if (c.IsReady()) {
            // A counter of 0 stays: the channel then gets no start description.
            if (c.GetRecordCount() > 0)
                c.SetRecordCount(c.GetRecordCount() - 1);
        } else {
            c.SetChangeMask(HVKChannelT::cmAll & ~HVKChannelT::cmReady);
            pendingChannels_[c.GetChannelNumber()] = &c;
        }
    }
}

void HVKExportSenderT::ExcludeUnselected(const std::deque<HVKChannelT*>* chosen) {
    if (chosen == nullptr)
        return;
    std::set<std::uint32_t> ids;
    for (const HVKChannelT* c : *chosen)
        if (c != nullptr)
            ids.insert(c->GetChannelNumber());
    for (HVKChannelT& c : channels_)
        if (ids.count(c.GetChannelNumber()) == 0)
            excludedChannels_[c.GetChannelNumber()] = &c;
}

int HVKExportSenderT::SendStartDescriptions() {
    --packetCount_;
    streamRecordCount_ -= 2;
    BeginPacket(HVK::ptDescription);
    PacketPoolT pool;
    for (HVKChannelT& c : channels_) {
        const std::uint32_t id = c.GetChannelNumber();
        if (IsExcluded(id) || !c.IsReady())
            continue;
        const std::uint32_t e = c.GetRecordCount();
        if (e >= 3 && formatVersion_ >= 1)
            c.SetRecordCount(e - 3);
        else if (e > 1)
            c.SetRecordCount(e - 2);
        else if (e == 1)
            c.SetRecordCount(0);
        if (e >= 1)
            FillFullDescription(pool.AddRecord(HVK::rtChannelDescription, id, c.NextRecordNumber()), c);
        if (e > 1)
            FillFullSensor(pool.AddRecord(HVK::rtSensor, id, c.NextRecordNumber()), c);
        if (e > 2 && formatVersion_ > 0)
            FillFullSettings(pool.AddRecord(HVK::rtGainFilter, id, c.NextRecordNumber()), c);
        if (e >= 1) {
            c.SetChangeMask(0);
            c.Sensor().SetMask(0);
        }
    }
    HVKPacketHeaderT& segment = pending_.AddRecord(HVK::rtSegmentId, 0, 0);
    HVK::PutU32(segment.AllocBody(4), header_.SegmentId);
    return SendPacket(pool, 3, false);
}

void HVKExportSenderT::SetStartTime() {
    startTime_ = receiver_.GetPacketTime();
    amplitudeMark_ = startTime_;
}

int HVKExportSenderT::HandlePacket() {
    const std::uint8_t type = receiver_.GetPacketType();
    if (type == 0)
        return 0;
    const std::uint64_t packetTime = receiver_.GetPacketTime();
    streamTime_ = packetTime;
    BeginPacket(type);

    PacketPoolT collected;
    if (receiver_.CollectChannelRecords(collected) >= HVKRx::rcFirstError)
        return 0;

    const std::uint64_t end = packetTime + receiver_.GetPacketDuration();
    streamTime_ = end;
    packetCount_ = receiver_.GetSequence();
    streamRecordCount_ = receiver_.GetLastStreamCounter();
    for (HVKChannelT& c : channels_)
        if (const HVKChannelT* r = receiver_.FindChannel(c.GetChannelNumber()))
            c.SetRecordCount(r->GetRecordCount());

    std::uint8_t kind = 0;
    if (type == HVK::ptDescription) {
        header_.SegmentId = receiver_.GetStreamId();
        kind = 2;
        for (const HVKPacketHeaderT& r : collected)
            if (r.FirstTag == 0 && r.Type == HVK::rtSegmentId)
                kind = 3;
    }
    endTime_ = end;

    bool changed = false;
    PacketPoolT pool;
    for (const HVKPacketHeaderT& r : collected) {
        if (r.FirstTag != 0 && IsExcluded(r.FirstTag)) {
            changed = true;
            continue;
        }
        pool.AddRecord(r.Type, r.FirstTag, r.SecondTag) = r;
    }
    if (type == HVK::ptDescription && !pendingChannels_.empty() && MergePendingDescriptions(pool))
        changed = true;
    if (!pendingChannels_.empty()) {
        PacketPoolT ready;
        for (const HVKPacketHeaderT& r : pool) {
            if (r.FirstTag != 0 && IsPending(r.FirstTag)) {
                changed = true;
                continue;
            }
            ready.AddRecord(r.Type, r.FirstTag, r.SecondTag) = r;
        }
        pool = std::move(ready);
    }

    if (!changed && (type == HVK::ptDescription || type == HVK::ptData))
        return CopyRawPacket(kind);

    switch (type) {
    case HVK::ptIndex:
        RebuildIndexRecords(pool);
        break;
    case HVK::ptAmplitude:
        for (HVKPacketHeaderT& r : pool)
            if (r.Type == HVK::rtAmplitude)
                TrimAmplitudeRecord(r, amplitudeMark_);
        amplitudeMark_ = streamTime_;
        break;
    case HVK::ptComments:
        // Comments are written once, at the end.
        for (HVKPacketHeaderT& r : pool) {
            r.Type = HVK::rtStreamStartText;
            r.SetBody(nullptr, 0);
        }
        break;
    default:
        break;
    }
    if (pool.Empty())
        header_.Type = HVK::ptEmpty;
    --packetCount_;
    const int sent = SendPacket(pool, kind, false);
    if (sent != 0 && type == HVK::ptIndex)
        navigation_.ClearEntries();
    return sent;
}

void HVKExportSenderT::RebuildIndexRecords(PacketPoolT& pool) {
    PacketPoolT rebuilt;
    std::uint64_t leading = pending_.TotalLength();
    for (const HVKPacketHeaderT& r : pool) {
        // The new file goes on in no other file: a follow-on name stays behind.
        if (r.FirstTag == 0 && (IsIndexRecord(r.Type) || r.Type == HVK::rtContinuationName))
            continue;
        rebuilt.AddRecord(r.Type, r.FirstTag, r.SecondTag) = r;
        leading += r.TotalLength();
    }
    navigation_.AddIndexRecords(rebuilt, header_.Time, streamPosition_, leading);
    // The stream records end at the recording's counter after this packet,
    // so that the recording's next stream record follows on.
    std::uint32_t n = 0;
    for (const HVKPacketHeaderT& r : rebuilt)
        n += r.FirstTag == 0 ? 1u : 0u;
    std::uint32_t counter = streamRecordCount_ - n;
    for (HVKPacketHeaderT& r : rebuilt)
        if (r.FirstTag == 0)
            r.SecondTag = ++counter;
    pool = std::move(rebuilt);
}

bool HVKExportSenderT::MergePendingDescriptions(PacketPoolT& pool) {
    // The pending channels' records, grouped by channel in pool order.
    std::vector<std::uint32_t> order;
    std::map<std::uint32_t, std::vector<HVKPacketHeaderT*>> groups;
    for (HVKPacketHeaderT& r : pool) {
        if (r.FirstTag == 0 || !IsPending(r.FirstTag))
            continue;
        auto& group = groups[r.FirstTag];
        if (group.empty())
            order.push_back(r.FirstTag);
        group.push_back(&r);
    }
    bool merged = false;
    for (std::uint32_t id : order) {
        HVKChannelT* channel = pendingChannels_[id];
        std::vector<HVKPacketHeaderT*>& records = groups[id];
        bool has8 = false, has9 = false, has10 = false;
        for (HVKPacketHeaderT* r : records) {
            switch (r->Type) {
            case HVK::rtChannelDescription:
                channel->ReadDescriptionRecord(*r);
                has8 = true;
                break;
            case HVK::rtGainFilter:
                channel->ReadSettingsRecord(*r);
                has9 = true;
                break;
            case HVK::rtSensor:
                channel->Sensor().ReadSensorRecord(*r, formatVersion_);
                has10 = true;
                break;
            default:
                break;
            }
        }
        if (!channel->IsReady())
            continue;
        pendingChannels_.erase(id);
        merged = true;

        const std::uint32_t c0 = records.front()->SecondTag;
        std::uint32_t i = 0;
        if (!has8 && c0 > 1) {
            records.push_back(&pool.AddRecord(HVK::rtChannelDescription, id, 0));
            i = 1;
        }
        if (!has10 && i + 1 < c0) {
            records.push_back(&pool.AddRecord(HVK::rtSensor, id, 0));
            ++i;
        }
        if (formatVersion_ > 0 && !has9 && i + 1 < c0) {
            records.push_back(&pool.AddRecord(HVK::rtGainFilter, id, 0));
            ++i;
        }
        if (i > 0) {
            std::uint32_t counter = c0 - i;
            for (HVKPacketHeaderT* r : records)
                r->SecondTag = counter++;
        }
        // Bodies last: the configuration bytes are enciphered under the
        // record's final counter.
        for (HVKPacketHeaderT* r : records) {
            if (r->Type == HVK::rtChannelDescription)
                FillFullDescription(*r, *channel);
            else if (r->Type == HVK::rtGainFilter)
                FillFullSettings(*r, *channel);
            else if (r->Type == HVK::rtSensor)
                FillFullSensor(*r, *channel);
        }
        channel->SetChangeMask(0);
        channel->Sensor().SetMask(0);
    }
    return merged;
}

int HVKExportSenderT::CopyRawPacket(std::uint8_t kind) {
    const std::vector<std::uint8_t>* data = receiver_.GetPacketData();
    if (data == nullptr || data->empty())
        return 0;
    const std::uint64_t start = streamPosition_;
    WriteCounted(HVK::SyncWord, HVK::SyncSize);
    WriteCounted(data->data(), data->size());
    FlushGathered();
    navigation_.AddEntry(receiver_.GetPacketType(), receiver_.GetPacketTime(), start, kind);
    return 1;
}

int HVKExportSenderT::SendAmplitudeSummaries() {
    BeginPacket(HVK::ptAmplitude);
    PacketPoolT pool;
    for (HVKChannelT& c : channels_) {
        if (IsExcluded(c.GetChannelNumber()))
            continue;
        // The summary is the recording's: the receiver's channel holds it.
        const HVKChannelT* source = receiver_.FindChannel(c.GetChannelNumber());
        AmplitudeSummary::WriteRange(source != nullptr ? source->GetAmplitudes() : c.GetAmplitudes(),
                                     pool, c, amplitudeMark_, endTime_);
    }
    return SendPacket(pool, 0, true);
}

int HVKExportSenderT::SendComments() {
    BeginPacket(HVK::ptComments);
    StreamPacketPoolT pool(streamRecordCount_);
    if (commentSet_ != nullptr)
        commentSet_->WriteRange(pool, pool.recordCounter, streamTime_, startTime_, endTime_);
    return SendPacket(pool, 0, true);
}
