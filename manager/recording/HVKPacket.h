// Framing of raw stream files: the sync word, the 16-byte packet header with
// its check byte, the 12-byte record head and the pool of records that one
// packet carries. All integers are little-endian and byte-packed.
#pragma once

#include "Buffers.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace HVK {

// "HvkF" in front of every packet.
inline constexpr std::uint8_t SyncWord[4] = {'H', 'v', 'k', 'F'};
inline constexpr int SyncSize = 4;
inline constexpr int HeaderSize = 16;
inline constexpr int RecordHeadSize = 12;
inline constexpr int TagSize = 16;
inline constexpr int ClosingRecordSize = RecordHeadSize + TagSize;
// Largest packet or record length the 24-bit length fields can hold.
inline constexpr std::uint32_t MaxLength = 0xFFFFFF;
// Version the writer writes and the highest one a reader accepts.
inline constexpr std::uint8_t FormatVersion = 4;
inline constexpr std::uint8_t MaxFormatVersion = 5;
// Stream time runs in ticks of 1/8000 s; comment times in ticks * 65536.
inline constexpr std::uint64_t TicksPerSecond = 8000;
inline constexpr std::uint64_t CommentTimeFactor = 65536;

enum PacketType : std::uint8_t {
    ptStreamStart = 1,
    // Sent in front of comments written back into a recording.
    ptCommit = 2,
    ptIndex = 3,
    ptDescription = 4,
    ptData = 5,
    ptAmplitude = 18,
    ptEmpty = 19,
    ptComments = 20,
};

enum RecordType : std::uint8_t {
    rtClosing = 6,
    rtRawSamples = 7,
    rtChannelDescription = 8,
    rtGainFilter = 9,
    rtSensor = 10,
    rtSegmentId = 11,
    rtWallClock = 12,
    rtIndexTrailer = 13,
    rtDataIndex = 14,
    rtDescriptionIndex = 15,
    rtOtherIndex = 16,
    rtContinuationName = 17,
    rtAmplitude = 22,
    rtStreamStartText = 23,
    rtComment = 24,
    rtCycleDuration = 25,
    rtCompressedSamples = 26,
};

// Little-endian stores and loads; 24 and 48 bits are the value's low bytes.
void PutU16(std::uint8_t* p, std::uint16_t v);
void PutU24(std::uint8_t* p, std::uint32_t v);
void PutU32(std::uint8_t* p, std::uint32_t v);
void PutU48(std::uint8_t* p, std::uint64_t v);
void PutU64(std::uint8_t* p, std::uint64_t v);
void PutF64(std::uint8_t* p, double v);
std::uint16_t GetU16(const std::uint8_t* p);
std::uint32_t GetU24(const std::uint8_t* p);
std::uint32_t GetU32(const std::uint8_t* p);
std::uint64_t GetU48(const std::uint8_t* p);
std::uint64_t GetU64(const std::uint8_t* p);
double GetF64(const std::uint8_t* p);

} // namespace HVK

// XOR of the first count bytes; the header's check byte covers bytes 0 to 14.
std::uint8_t HeaderChecksum(const std::uint8_t* bytes, int count);

// The header of the packet being built or read, plus the segment identifier
// that enters the nonce of sample data packets (it is not serialised).
struct HVKHeaderT {
    std::uint8_t Version = HVK::FormatVersion;
    std::uint8_t Type = 0;
    std::uint32_t Sequence = 0;
    // 16 plus all records including the closing one; 24 bits on file.
    std::uint32_t Length = 0;
    // Ticks of 1/8000 s; 48 bits on file.
    std::uint64_t Time = 0;
    std::uint32_t SegmentId = 0;

    // The 16 header bytes in clear, check byte included.
    void Serialize(std::uint8_t out[16]) const;
    // Reads the fields of 16 deciphered bytes (the check byte is not checked
    // here; SegmentId stays 0).
    static HVKHeaderT Parse(const std::uint8_t in[16]);
};

// One record waiting to be written: its head fields and a body that the
// record owns or borrows; records of raw samples also point to the channel's
// sample pieces, which follow the body.
class HVKPacketHeaderT {
public:
    HVKPacketHeaderT() = default;
    HVKPacketHeaderT(std::uint8_t type, std::uint32_t firstTag, std::uint32_t secondTag);
    HVKPacketHeaderT(const HVKPacketHeaderT& o);
    HVKPacketHeaderT& operator=(const HVKPacketHeaderT& o);
    HVKPacketHeaderT(HVKPacketHeaderT&& o) noexcept;
    HVKPacketHeaderT& operator=(HVKPacketHeaderT&& o) noexcept;
    ~HVKPacketHeaderT() = default;

    std::uint8_t Type = 0;
    std::uint32_t FirstTag = 0;
    std::uint32_t SecondTag = 0;
    // Set by SerializeHead (and by TotalLength's caller when it wants it).
    std::uint32_t Length = 0;
    // Raw sample pieces written after the body, or none.
    ScatterBufferT<char>* SampleBuffer = nullptr;

    // Borrows n bytes at p (drops an owned body and the sample pieces).
    void SetBody(const std::uint8_t* p, int n);
    // Owns n zeroed bytes and returns them (drops the sample pieces).
    std::uint8_t* AllocBody(int n);
    const std::uint8_t* Body() const;
    int BodyLength() const { return bodyLength_; }
    bool OwnsBody() const { return owned_; }
    // 12 + body + sample bytes, in 64 bits so that oversize shows.
    std::uint64_t TotalLength() const;
    // Writes the 12-byte head with Length = TotalLength() (low 24 bits).
    void SerializeHead(std::uint8_t out[12]);

private:
    const std::uint8_t* borrowed_ = nullptr;
    std::vector<std::uint8_t> ownedBytes_;
    int bodyLength_ = 0;
    bool owned_ = false;
};

// The ordered records of one packet. References returned by AddRecord stay
// valid while records are appended.
class PacketPoolT {
public:
    HVKPacketHeaderT& AddRecord(std::uint8_t type, std::uint32_t firstTag, std::uint32_t secondTag);
    // Sum of the records' TotalLength.
    std::uint64_t TotalLength() const;
    void Clear() { records_.clear(); }
    bool Empty() const { return records_.empty(); }
    std::size_t Count() const { return records_.size(); }
    HVKPacketHeaderT& operator[](std::size_t i) { return records_[i]; }
    const HVKPacketHeaderT& operator[](std::size_t i) const { return records_[i]; }
    HVKPacketHeaderT& Back() { return records_.back(); }
    std::deque<HVKPacketHeaderT>::iterator begin() { return records_.begin(); }
    std::deque<HVKPacketHeaderT>::iterator end() { return records_.end(); }
    std::deque<HVKPacketHeaderT>::const_iterator begin() const { return records_.begin(); }
    std::deque<HVKPacketHeaderT>::const_iterator end() const { return records_.end(); }

private:
    std::deque<HVKPacketHeaderT> records_;
};
