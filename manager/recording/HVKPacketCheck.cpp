#include "HVKPacketCheck.h"

#include <cstring>

const char* PacketStatusText(PacketStatusT status) {
    switch (status) {
    case PacketStatusT::Ok:
        return "ok";
    case PacketStatusT::Truncated:
        return "truncated";
    case PacketStatusT::NoSync:
        return "no sync word";
    case PacketStatusT::BadCheckByte:
        return "bad check byte";
    case PacketStatusT::BadVersion:
        return "bad version";
    case PacketStatusT::BadType:
        return "bad packet type";
    case PacketStatusT::BadLength:
        return "bad packet length";
    case PacketStatusT::BadTag:
        return "bad tag";
    case PacketStatusT::BadClosingRecord:
        return "bad closing record";
    case PacketStatusT::BadRecords:
        return "bad record heads";
    }
    return "?";
}

bool WalkRecordHeads(const std::uint8_t* area, std::size_t size, std::uint32_t firstOffset,
                     std::vector<HVKRecordHeadT>& heads) {
    heads.clear();
    std::size_t pos = 0;
    while (pos < size) {
        if (size - pos < static_cast<std::size_t>(HVK::RecordHeadSize)) {
            return false;
        }
        const std::uint8_t* p = area + pos;
        HVKRecordHeadT h;
        h.Type = p[0];
        h.FirstTag = HVK::GetU32(p + 1);
        h.SecondTag = HVK::GetU32(p + 5);
        h.Length = HVK::GetU24(p + 9);
        h.Offset = static_cast<std::uint32_t>(firstOffset + pos);
        if (h.Length < static_cast<std::uint32_t>(HVK::RecordHeadSize) || h.Length > size - pos) {
            return false;
        }
        heads.push_back(h);
        pos += h.Length;
    }
    return true;
}

HVKPacketCheckT::HVKPacketCheckT() {
    // A copy of the process keys, so that checking never disturbs a packet
    // that the writer is authenticating.
    if (StreamCryptoT* c = StreamCrypto()) {
        ownCrypto_ = std::make_unique<StreamCryptoT>(*c);
        crypto_ = ownCrypto_.get();
    }
}

HVKPacketCheckT::HVKPacketCheckT(const StreamKeysT& keys)
    : ownCrypto_(std::make_unique<StreamCryptoT>(keys)), crypto_(ownCrypto_.get()) {}

HVKPacketCheckT::~HVKPacketCheckT() = default;

std::size_t HVKPacketCheckT::FindSync(const std::uint8_t* data, std::size_t size,
                                      std::size_t from) {
    int matched = 0;
    for (std::size_t i = from; i < size; ++i) {
        matched = SyncMatchStep(matched, data[i]);
        if (matched == HVK::SyncSize) {
            return i - 3;
        }
    }
    return size;
}

int SyncMatchStep(int matched, std::uint8_t b) {
    if (matched >= 0 && matched < HVK::SyncSize && b == HVK::SyncWord[matched]) {
        return matched + 1;
    }
    return b == HVK::SyncWord[0] ? 1 : 0;
}

bool ClosingHeadOk(const std::uint8_t* head, std::uint32_t sequence) {
    return head[0] == HVK::rtClosing && HVK::GetU32(head + 1) == 0 &&
           HVK::GetU32(head + 5) == sequence &&
           HVK::GetU24(head + 9) == static_cast<std::uint32_t>(HVK::ClosingRecordSize);
}

void HVKPacketCheckT::Reset() {
    havePrevious_ = false;
    version_ = 0;
    sequence_ = 0;
    time_ = 0;
    segmentId_ = 0;
}

PacketStatusT HVKPacketCheckT::Check(const std::uint8_t* data, std::size_t size,
                                     CheckedPacketT& out) {
    out = CheckedPacketT();
    constexpr std::size_t lead = HVK::SyncSize + HVK::HeaderSize;
    if (data == nullptr || size < lead || std::memcmp(data, HVK::SyncWord, 4) != 0) {
        return PacketStatusT::NoSync;
    }
    if (crypto_ == nullptr) {
        return PacketStatusT::BadCheckByte;
    }
    std::uint8_t head[16];
    std::memcpy(head, data + HVK::SyncSize, 16);
    crypto_->DecipherHeader(head);
    if (HeaderChecksum(head, 15) != head[15]) {
        return PacketStatusT::BadCheckByte;
    }
    HVKHeaderT h = HVKHeaderT::Parse(head);
    if (h.Version > HVK::MaxFormatVersion || (havePrevious_ && h.Version != version_)) {
        return PacketStatusT::BadVersion;
    }
    if (h.Type == 0) {
        return PacketStatusT::BadType;
    }
    if (h.Length < static_cast<std::uint32_t>(HVK::HeaderSize + HVK::ClosingRecordSize)) {
        return PacketStatusT::BadLength;
    }
    const std::size_t total = HVK::SyncSize + static_cast<std::size_t>(h.Length);
    if (total > size) {
        out.Header = h;
        return PacketStatusT::Truncated;
    }

    // The tag covers the records and the closing record's head.
    h.SegmentId = segmentId_;
    const std::uint8_t* records = data + lead;
    const std::size_t covered = total - lead - HVK::TagSize;
    std::uint8_t nonce[8];
    PacketNonce(h, nonce);
    std::uint8_t tag[16];
    crypto_->Mac().Tag(records, covered, nonce, tag);
    if (std::memcmp(tag, data + total - HVK::TagSize, HVK::TagSize) != 0) {
        return PacketStatusT::BadTag;
    }
    const std::uint8_t* closing = data + total - HVK::ClosingRecordSize;
    if (!ClosingHeadOk(closing, h.Sequence)) {
        return PacketStatusT::BadClosingRecord;
    }
    if (!WalkRecordHeads(records, covered - HVK::RecordHeadSize, static_cast<std::uint32_t>(lead),
                         out.Records)) {
        out.Records.clear();
        return PacketStatusT::BadRecords;
    }

    out.Header = h;
    if (havePrevious_) {
        out.SequenceWarning = h.Sequence == 0 || h.Sequence != sequence_ + 1;
        out.TimeWarning = h.Time < time_;
    } else {
        out.SequenceWarning = h.Sequence == 0;
    }
    havePrevious_ = true;
    version_ = h.Version;
    sequence_ = h.Sequence;
    time_ = h.Time;
    // A segment identifier record keys the following sample data packets.
    for (const auto& r : out.Records) {
        if (r.Type == HVK::rtSegmentId && r.Length == HVK::RecordHeadSize + 4) {
            segmentId_ = HVK::GetU32(data + r.Offset + HVK::RecordHeadSize);
        }
    }
    return PacketStatusT::Ok;
}

StreamScanT ScanStream(const std::uint8_t* data, std::size_t size, HVKPacketCheckT& checker) {
    StreamScanT scan;
    if (data == nullptr) {
        return scan;
    }
    std::size_t pos = HVKPacketCheckT::FindSync(data, size, 0);
    while (pos < size) {
        CheckedPacketT packet;
        const PacketStatusT status = checker.Check(data + pos, size - pos, packet);
        if (status == PacketStatusT::Ok) {
            const std::size_t end = pos + packet.Size();
            scan.Packets.push_back({pos, std::move(packet)});
            scan.GoodEnd = end;
            pos = HVKPacketCheckT::FindSync(data, size, end);
        } else {
            scan.Rejects.push_back({pos, status});
            pos = HVKPacketCheckT::FindSync(data, size, pos + 1);
        }
    }
    scan.TornTail = scan.GoodEnd < size;
    return scan;
}
