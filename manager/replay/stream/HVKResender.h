// Writing stream packets from a recording: the export sender that copies or
// rebuilds the packets of a time span of a recording into a new stream file
// under their recorded sequence numbers. The write-back sender (the
// HVKSenderT constructor that continues a receiver's stream, its commit and
// comments packets) is declared with HVKSenderT. Main thread only.
#pragma once

#include "HVKPacket.h"
#include "HVKSender.h"

#include <cstdint>
#include <deque>
#include <map>

class HVKChannelT;
class HVKReceiverT;
class RawByteFileT;

// A pool of stream records (channel id 0) whose writers number them from the
// sender's stream record counter.
class StreamPacketPoolT : public PacketPoolT {
public:
    explicit StreamPacketPoolT(std::uint32_t& counter) : recordCounter(counter) {}

    std::uint32_t channelId = 0;
    std::uint32_t& recordCounter;
};

class HVKExportSenderT : public HVKSenderT {
public:
    // Writes into file and reads through receiver (neither owned); version
    // and comment set are the receiver's.
    HVKExportSenderT(RawByteFileT* file, HVKReceiverT& receiver);
    ~HVKExportSenderT();

    // At the receiver's first packet of the span: the sender's channels
    // become copies of the receiver's, the stream continues the receiver's
    // header and counters; channels that are not ready wait as pending.
    void PrepareFromReceiver();
    // Channels not among chosen (by channel number) are left out; without a
    // list nothing is.
    void ExcludeUnselected(const std::deque<HVKChannelT*>* chosen);
    // A description packet of the ready, exported channels whose record
    // counters end where the recording's next records of them go on; 0 or 1.
    int SendStartDescriptions();
    // Start time and amplitude mark := the receiver's packet time.
    void SetStartTime();
    // The packet whose header the receiver holds, copied unchanged (1) or
    // rebuilt (the result of SendPacket); 0 for a packet that is left out.
    int HandlePacket();
    // The exported channels' amplitude summaries from the amplitude mark to
    // the end time; 0 or 1.
    int SendAmplitudeSummaries();
    // The comments of the span (with those they continue), renumbered; 0 or 1.
    int SendComments();

    std::uint64_t GetStartTime() const { return startTime_; }
    std::uint64_t GetEndTime() const { return endTime_; }
    std::uint64_t GetAmplitudeMark() const { return amplitudeMark_; }
    bool IsPending(std::uint32_t channel) const { return pendingChannels_.count(channel) != 0; }
    bool IsExcluded(std::uint32_t channel) const { return excludedChannels_.count(channel) != 0; }

    // For streams older than version 2, whose data packets carry no stream
    // record: the stream record counter the receiver should hold at the
    // first packet of the span (taken only when that packet has no stream
    // record of its own).
    void SetStartStreamCounter(std::uint32_t counter) {
        startCounter_ = counter;
        haveStartCounter_ = true;
    }

private:
    bool MergePendingDescriptions(PacketPoolT& pool);
    // The sync word and the receiver's packet bytes, unchanged.
    int CopyRawPacket(std::uint8_t kind);
    // Index records 15, 14, 16 and 13 of the pool replaced by the new file's.
    void RebuildIndexRecords(PacketPoolT& pool);
    HVKChannelT* SenderChannel(std::uint32_t channel);

    HVKReceiverT& receiver_;
    std::uint64_t startTime_ = 0;
    std::uint64_t endTime_ = 0;
    std::uint64_t amplitudeMark_ = 0;
    // Channels not ready when the export began: held back until they are.
    std::map<std::uint32_t, HVKChannelT*> pendingChannels_;
    // Channels not chosen: their records are dropped.
    std::map<std::uint32_t, HVKChannelT*> excludedChannels_;
    std::uint32_t startCounter_ = 0;
    bool haveStartCounter_ = false;
};

// Full records of a recorded channel as the export writes them, numbered
// with the record's own counter: record 8 with every field (configuration
// bytes enciphered under that counter), record 9, record 10.
void FillFullDescription(HVKPacketHeaderT& record, const HVKChannelT& channel);
void FillFullSettings(HVKPacketHeaderT& record, const HVKChannelT& channel);
void FillFullSensor(HVKPacketHeaderT& record, const HVKChannelT& channel);
