// Reading side of the packet framing, shared by tests and the replay reader:
// sync-word search, header decipher and check byte, tag check and the walk
// over record heads. No packet type is refused; record bodies are left to the
// reader (except record 11, whose segment identifier the next sample data
// packets' tags need).
#pragma once

#include "HVKCipher.h"
#include "HVKPacket.h"
#include "StreamKeys.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class PacketStatusT {
    Ok,
    // Header passed, but the packet runs past the bytes given.
    Truncated,
    // Fewer than 20 bytes, or no sync word where the packet should start.
    NoSync,
    BadCheckByte,
    // Above 5, or not the version of the previous packet.
    BadVersion,
    BadType,
    // Shorter than a header and a closing record.
    BadLength,
    BadTag,
    BadClosingRecord,
    // Record heads that do not tile the packet exactly.
    BadRecords,
};

const char* PacketStatusText(PacketStatusT status);

struct HVKRecordHeadT {
    std::uint8_t Type = 0;
    std::uint32_t FirstTag = 0;
    std::uint32_t SecondTag = 0;
    std::uint32_t Length = 0;
    // Offset of the record head from the packet's sync word.
    std::uint32_t Offset = 0;
};

struct CheckedPacketT {
    HVKHeaderT Header;
    // The records without the closing one.
    std::vector<HVKRecordHeadT> Records;
    // Sequence not the previous + 1 (or 0), time below the previous one:
    // reported, the packet is used all the same.
    bool SequenceWarning = false;
    bool TimeWarning = false;
    // Bytes from the sync word to the end of the tag.
    std::size_t Size() const { return HVK::SyncSize + Header.Length; }
};

// Splits the records area (from offset 20 up to the closing record) into
// record heads; false when a length is below 12 or the heads do not end
// exactly at the area's end.
bool WalkRecordHeads(const std::uint8_t* area, std::size_t size, std::uint32_t firstOffset,
                     std::vector<HVKRecordHeadT>& heads);

// One byte of a sync-word search: how many sync characters are matched after
// byte b when matched were before it (4: found). An "H" after a mismatch
// starts a new match.
int SyncMatchStep(int matched, std::uint8_t b);

// The closing record's 12-byte head for a packet of this sequence number.
bool ClosingHeadOk(const std::uint8_t* head, std::uint32_t sequence);

class HVKPacketCheckT {
public:
    // With a copy of the process keys (StreamKeysBuilt must hold; without
    // keys every packet is BadCheckByte or BadTag).
    HVKPacketCheckT();
    explicit HVKPacketCheckT(const StreamKeysT& keys);
    ~HVKPacketCheckT();
    HVKPacketCheckT(const HVKPacketCheckT&) = delete;
    HVKPacketCheckT& operator=(const HVKPacketCheckT&) = delete;

    // Position of the next "HvkF" at or after from, byte by byte; size when
    // there is none.
    static std::size_t FindSync(const std::uint8_t* data, std::size_t size, std::size_t from);

    // Checks the packet whose sync word is at data[0], size bytes available.
    // Only an Ok packet moves the stream state on (version, sequence, time,
    // segment identifier of record 11).
    PacketStatusT Check(const std::uint8_t* data, std::size_t size, CheckedPacketT& out);

    // A new stream: forgets version, sequence, time and segment identifier.
    void Reset();
    std::uint32_t SegmentId() const { return segmentId_; }

private:
    std::unique_ptr<StreamCryptoT> ownCrypto_;
    StreamCryptoT* crypto_ = nullptr;
    bool havePrevious_ = false;
    std::uint8_t version_ = 0;
    std::uint32_t sequence_ = 0;
    std::uint64_t time_ = 0;
    std::uint32_t segmentId_ = 0;
};

// A whole stream (or what is left of it) checked packet by packet: after a
// rejected packet the search goes on one byte behind its sync word.
struct StreamScanT {
    struct PacketT {
        std::uint64_t Position = 0;
        CheckedPacketT Packet;
    };
    struct RejectT {
        std::uint64_t Position = 0;
        PacketStatusT Status = PacketStatusT::NoSync;
    };
    std::vector<PacketT> Packets;
    std::vector<RejectT> Rejects;
    // Where the last accepted packet ends (0 without any).
    std::uint64_t GoodEnd = 0;
    // Bytes after GoodEnd: a torn or damaged tail.
    bool TornTail = false;
};

StreamScanT ScanStream(const std::uint8_t* data, std::size_t size, HVKPacketCheckT& checker);
