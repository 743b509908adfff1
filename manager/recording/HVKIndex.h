// Navigation index of raw streams (where each packet went, written at
// intervals as an index packet) and the per-channel amplitude overview.
#pragma once

#include "HVKPacket.h"

#include <cstdint>
#include <deque>
#include <vector>

class HVKChannelT;

// One acquisition cycle in stream ticks: End = Start + Length.
struct CycleRecordT {
    std::uint64_t Start = 0;
    std::uint64_t Length = 0;
    std::uint64_t End = 0;
};

// Coded peak levels of contiguous cycles of one length.
struct AmplitudeArrayT {
    AmplitudeArrayT() = default;
    // Start = end = start, then count bytes appended at step each.
    AmplitudeArrayT(std::uint64_t start, std::uint64_t step, const std::uint8_t* bytes,
                    std::size_t count);

    std::deque<std::uint8_t> Values;
    std::uint64_t StartTime = 0;
    std::uint64_t CycleLength = 0;
    std::uint64_t EndTime = 0;

    // Body of record 22: u48 start, u48 end, the levels oldest first.
    std::uint64_t RecordBodySize() const { return 12 + Values.size(); }
    void WriteRecordBody(std::uint8_t* out) const;

    // Appends when step is this array's and start is its end; else false and
    // nothing changes.
    bool Append(std::uint64_t start, std::uint64_t step, const std::uint8_t* bytes,
                std::size_t count);
    // The entries within [from, to] (stream ticks) as one record 22 of the
    // channel (its next record number); false when the array lies outside.
    bool WriteRange(PacketPoolT& pool, HVKChannelT& channel, std::uint64_t from,
                    std::uint64_t to) const;
};

// A channel's amplitude summary: arrays in time order.
namespace AmplitudeSummary {
// Record 22 into the summary; a record whose end is not after its start or
// whose step comes out 0 is left out (result 0).
int AddRecord(std::vector<AmplitudeArrayT>& summary, const HVKPacketHeaderT& record);
// The arrays' parts within [from, to] as records 22 of the channel.
void WriteRange(const std::vector<AmplitudeArrayT>& summary, PacketPoolT& pool,
                HVKChannelT& channel, std::uint64_t from, std::uint64_t to);
} // namespace AmplitudeSummary

// Cuts a record 22 so that it starts at or after from (stream ticks); a
// record that would lie wholly before from, or that has no usable step, turns
// into an empty record 23. Returns a receiver result code.
int TrimAmplitudeRecord(HVKPacketHeaderT& record, std::uint64_t from);

class NavigationDataT {
public:
    struct EntryT {
        std::uint64_t Time = 0;
        std::uint64_t Position = 0;
        std::uint8_t Kind = 0;
    };

    // Data packets get an entry at most once per this many ticks.
    static constexpr std::uint64_t DataInterval = 8000;

    // After every packet: type 5 gets an entry when its time has reached the
    // next data time, type 4 always, type 3 becomes the last index position,
    // every other type leaves its position.
    void AddEntry(std::uint8_t packetType, std::uint64_t time, std::uint64_t position,
                  std::uint8_t kind);

    // Adds records 15, 14, 16 (each only with entries) and 13 to pool, second
    // tags 0 (they are stream records: the sender numbers them). streamTime
    // and position are the index packet's time and the stream position of its
    // sync word; leadingBytes the lengths of the records that precede these in
    // the packet (record 13 counts them).
    void AddIndexRecords(PacketPoolT& pool, std::uint64_t streamTime, std::uint64_t position,
                         std::uint64_t leadingBytes) const;
    // Total length of the records AddIndexRecords would add.
    std::uint64_t IndexRecordsLength() const;

    // Empties the three entry lists (after an index packet was written).
    void ClearEntries();
    // At a stream start: no index packet yet, next data packet gets an entry.
    void StartStream();

    const std::deque<EntryT>& DescriptionEntries() const { return description_; }
    const std::deque<EntryT>& DataEntries() const { return data_; }
    const std::deque<std::uint64_t>& OtherEntries() const { return other_; }
    std::uint64_t LastIndexPosition() const { return lastIndexPosition_; }
    std::uint64_t NextDataTime() const { return nextDataTime_; }

private:
    std::deque<EntryT> description_;
    std::deque<EntryT> data_;
    std::deque<std::uint64_t> other_;
    std::uint64_t lastIndexPosition_ = 0;
    std::uint64_t nextDataTime_ = 0;
};
