// Turns the state of a recording into raw stream packets and writes them to
// the current stream file: the stream counters and clock, the recorded
// channels, pending comments and stream records, the navigation data, and one
// builder per packet type. Main thread only.
#pragma once

#include "HVKIndex.h"
#include "HVKPacket.h"
#include "HVKRecords.h"

#include <cstdint>
#include <list>
#include <string_view>
#include <vector>

class HVKReceiverT;
class RawByteFileT;
class StreamMacT;

class HVKSenderT {
public:
    // The file stays the caller's and must outlive the sender.
    explicit HVKSenderT(RawByteFileT* file);
    ~HVKSenderT();
    HVKSenderT(const HVKSenderT&) = delete;
    HVKSenderT& operator=(const HVKSenderT&) = delete;

    // ---- Stream control ----
    // Stream position and counters to 0, a new segment identifier; unless
    // keepChannelState, every channel repeats everything in its next
    // description and the index starts over. The stream time runs on.
    void StartStream(bool keepChannelState);
    // The stream start packet with the version text; 1 when written.
    int WriteStreamStart();
    double SecondsSinceStreamStart() const;

    // ---- Stream records for the next packet that takes them ----
    void AddWallClock(double dateTime);
    // Up to the first zero byte; a zero byte is appended.
    void AddContinuationName(std::string_view utf8);

    // ---- Packet builders ----
    // 0 nothing written, else the index kind (1 no changes, 3 changes).
    int SendDescriptionPacket(bool clearMasks, bool keepSegmentId);
    // 0, or 3 when written.
    int SendChangePacket(bool clearMasks);
    // Only with pending comments; 0 or 1.
    int SendCommentPacket();
    // Samples of every ready channel; the stream time advances by the cycle
    // length whether or not a packet was written. 0 or 1.
    int SendDataPacket(const CycleRecordT& cycle, bool clearBuffers);
    int SendAmplitudePacket();
    int SendIndexPacket();

    // ---- Low-level steps ----
    void BeginPacket(std::uint8_t type);
    // Writes the packet being built with records (after the pending stream
    // records unless skipPending). 0 when there is nothing to write, or when
    // the packet is refused (see Refused; its pending stream records are
    // dropped with it), else 1.
    int SendPacket(PacketPoolT& records, std::uint8_t indexKind, bool skipPending);
    void NumberPendingRecords();

    // ---- Channels ----
    // A new channel numbered channel counter + 1, appended to the list.
    // Channels never move while the sender lives.
    HVKChannelT& NewChannel();
    std::list<HVKChannelT>& Channels() { return channels_; }
    std::uint32_t GetChannelCounter() const { return channelCounter_; }

    // ---- State ----
    HVKCommentSetT& Comments() { return comments_; }
    PacketPoolT& PendingRecords() { return pending_; }
    NavigationDataT& Navigation() { return navigation_; }
    const HVKHeaderT& Header() const { return header_; }
    std::uint64_t GetStreamTime() const { return streamTime_; }
    void AdvanceStreamTime(std::uint64_t ticks) { streamTime_ += ticks; }
    std::uint64_t GetStreamStartTime() const { return streamStartTime_; }
    std::uint64_t GetStreamPosition() const { return streamPosition_; }
    std::uint32_t GetPacketCount() const { return packetCount_; }
    std::uint32_t GetStreamRecordCount() const { return streamRecordCount_; }
    std::uint32_t GetSegmentId() const { return header_.SegmentId; }
    int GetFormatVersion() const { return formatVersion_; }
    void SetCompression(bool on) { compressionOff_ = !on; }
    bool GetCompression() const { return !compressionOff_; }
    // A packet was refused in this stream and nothing of it was written: it
    // would not fit its 24-bit length, or no stream keys exist. Cleared by
    // StartStream.
    bool Refused() const { return refused_; }

    // The version text of the stream start packet.
    static const char* VersionText();

    // ---- replay (XS) ----
    // Bodies in the replay stream library.
    // A sender that continues the stream of the receiver's current packet
    // (version, header, last sequence number and stream record counter,
    // packet time, stream identifier, comment set) and writes at the file's
    // current position; writePosition, the index packet it writes after,
    // becomes the previous index packet of its navigation data.
    HVKSenderT(RawByteFileT* file, HVKReceiverT& receiver, std::uint64_t writePosition);
    // A packet of type 2 with one empty record 23; the result of SendPacket.
    int SendCommitPacket();
    // The uncommitted comments of the comment set as a comments packet at
    // the stream time; 0 without a comment set.
    int SendUncommittedComments();
    // Record 13 of the next index packet refers back to the index packet at
    // this stream position.
    void SetPreviousIndexPosition(std::uint64_t position);
    std::uint64_t GetWritePosition() const { return writePosition_; }

private:
    // Writes n bytes and counts them into the stream position. Small pieces
    // are gathered and go out with the next large one or at the packet end.
    void WriteCounted(const void* bytes, std::size_t n);
    // Writes a borrowed piece directly (after what is gathered).
    void WriteDirect(const void* bytes, std::size_t n);
    void FlushGathered();
    // Head and body of one record, fed to the authentication as written.
    void WriteRecord(HVKPacketHeaderT& record, StreamMacT& mac);
    std::uint32_t NewSegmentId(const void* salt, std::uint32_t constant) const;

    std::uint32_t packetCount_ = 0;
    std::uint32_t streamRecordCount_ = 0;
    std::list<HVKChannelT> channels_;
    HVKHeaderT header_;
    std::uint64_t streamTime_ = 0;
    NavigationDataT navigation_;
    HVKCommentSetT comments_;
    PacketPoolT pending_;
    int formatVersion_ = HVK::FormatVersion;
    RawByteFileT* file_;
    std::uint64_t streamPosition_ = 0;
    std::uint32_t channelCounter_ = 0;
    std::uint64_t streamStartTime_ = 0;
    bool compressionOff_ = false;
    bool refused_ = false;
    std::vector<std::uint8_t> gathered_;

    // ---- replay (XS) ----
    friend class HVKExportSenderT;
    // Version, header and clock of the receiver's current packet.
    void ContinueHeader(const HVKReceiverT& receiver);
    // The comment set of a sender that continues a recording; not owned.
    HVKCommentSetT* commentSet_ = nullptr;
    std::uint64_t writePosition_ = 0;
};
