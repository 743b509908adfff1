// Packet receiver of a recorded raw stream: reads one packet at a time from
// the current file, deciphers and tests its header, authenticates its body
// and hands its records to the recorded channels, the comment set and the
// stream-wide values it keeps itself. Reports by result codes (a bit field:
// below 32 warnings, 32 and above errors) and never throws.
#pragma once

#include "HVKPacket.h"
#include "HVKPacketCheck.h"
#include "HVKRecords.h"
#include "Rawstream.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class StreamCryptoT;

namespace HVKRx {

// Result codes.
inline constexpr int rcOk = 0;
inline constexpr int rcUnknownPacketType = 1;
inline constexpr int rcUnexpectedRecord = 2;
inline constexpr int rcSequenceGap = 4;
inline constexpr int rcCounterGap = 8;
inline constexpr int rcWrongState = 16;
inline constexpr int rcNoHeader = 32;
inline constexpr int rcNoPacket = 64;
inline constexpr int rcNewerFormat = 96;
inline constexpr int rcBadCheckByte = 128;
inline constexpr int rcFormatError = 160;
inline constexpr int rcBadTag = 192;
inline constexpr int rcBadRecordLength = 224;
inline constexpr int rcPayloadShort = 256;
inline constexpr int rcFileFailed = 384;
inline constexpr int rcShortDecode = 544;
// Codes of 32 and above stop a packet.
inline constexpr int rcFirstError = 32;

// Receiver states.
inline constexpr int stNoPacket = 0;
inline constexpr int stSyncFound = 1;
inline constexpr int stHeader = 2;
inline constexpr int stBodySkipped = 3;
inline constexpr int stBodyRead = 4;
inline constexpr int stAuthenticated = 5;
inline constexpr int stWalked = 7;

// Selection bits of DispatchPacket.
inline constexpr int selOncePerChannel = 1;
inline constexpr int selNoCounterWarning = 2;
inline constexpr int selHousekeeping = 4;
inline constexpr int selDescription = 16;
inline constexpr int selData = 32;
inline constexpr int selOther = 64;
inline constexpr int selAmplitude = 128;
inline constexpr int selIndex = 256;

// Fine ticks (1/524,288,000 s) per stream tick (1/8000 s).
inline constexpr std::uint64_t FineTicksPerTick = 65536;

} // namespace HVKRx

class HVKReceiverT {
public:
    // file is not owned and may be null until SetFile.
    explicit HVKReceiverT(RawByteFileT* file);
    ~HVKReceiverT();
    HVKReceiverT(const HVKReceiverT&) = delete;
    HVKReceiverT& operator=(const HVKReceiverT&) = delete;

    // The next file of the recording: channels, comments, version and packet
    // time stay; sequence and counter tests start afresh.
    void SetFile(RawByteFileT* file);
    RawByteFileT* GetFile() const { return file_; }
    void Reset(bool keepTime);

    // Reading packets; each returns a result code.
    int NextHeader();
    int ResyncAndReadHeader(int allowance);
    int ReadHeader();
    int ReadBody();
    int AuthenticateBody();
    int SkipBody();
    int SkipPacket();
    // Record counter tests start afresh, as after a skipped body.
    void ForgetRecordCounters();
    // The stored header (enciphered) followed by the body, or null below
    // state 4. Reads the body in state 2.
    const std::vector<std::uint8_t>* GetPacketData();
    int DispatchPacket(PacketPoolT* collect, int selection);
    int DispatchCurrentPacket();
    int CollectChannelRecords(PacketPoolT& pool);
    int ScanRecords();
    // Entry pointers point into the packet buffer until the next packet is
    // read; counts are 0 for records the packet does not hold.
    int ReadIndexPacket(std::uint32_t& count15, const std::uint8_t*& data15,
                        std::uint32_t& count14, const std::uint8_t*& data14,
                        std::uint32_t& count16, const std::uint8_t*& data16,
                        std::uint32_t& value13);

    // Torn tail: the last header read found the packet running past the end
    // of its file (header cut short, or sync position + 4 + length beyond the
    // file size). The read then returned rcNoPacket; a reader takes it as the
    // end of that file. Cleared at every header read.
    bool IsTornTail() const { return tornTail_; }

    // Queries.
    std::uint8_t GetPacketType() const { return packetType_; }
    std::uint64_t GetPacketTime() const;
    std::uint64_t GetPacketPosition() const;
    std::uint64_t GetPacketDuration() const;
    double GetWallClock() const { return wallClock_; }
    bool HasStreamId() const;
    HVKChannelT* FindChannel(std::uint32_t id) const;
    std::string GetStreamHeaderText();

    int GetState() const { return state_; }
    std::uint8_t GetVersion() const { return version_; }
    std::uint32_t GetSequence() const { return sequence_; }
    std::uint32_t GetLastSequence() const { return lastSequence_; }
    std::uint32_t GetLastStreamCounter() const { return lastStreamCounter_; }
    std::uint32_t GetPacketLength() const { return length_; }
    // Body length as the current state sees it (without the closing record
    // once authenticated).
    std::uint32_t GetBodyLength() const { return bodyLength_; }
    std::uint32_t GetStreamId() const { return streamId_; }
    std::uint64_t GetCommittedPosition() const { return committedPosition_; }
    // Record 17 of the current packet: bytes in the packet buffer, or null.
    const std::uint8_t* GetFollowOnName() const { return followOnName_; }
    std::size_t GetFollowOnNameLength() const { return followOnNameLength_; }
    // The follow-on name up to its 0 byte (empty when none).
    std::string GetFollowOnNameText() const;

    // Latest time (1/524,288,000 s) up to which samples were taken out of
    // the current packet's blocks; moved on by the channels' sample reads.
    std::uint64_t GetReadEndTime() const { return readEndTime_; }
    void SetReadEndTime(std::uint64_t time) { readEndTime_ = time; }

    // Channels in order of first appearance, and the comment set.
    std::size_t GetChannelCount() const { return channels_.size(); }
    HVKChannelT* GetChannel(std::size_t i) const { return channels_[i].get(); }
    const std::vector<std::unique_ptr<HVKChannelT>>& Channels() const { return channels_; }
    HVKCommentSetT& Comments() { return *comments_; }
    const HVKCommentSetT& Comments() const { return *comments_; }

    // Channel-wide operations, over the channel list in order.
    void ClearChannelBlocks();
    void RestartChannels(std::uint64_t time);
    std::uint64_t GetLatestChannelEnd() const;
    void SkipChannelsTo(std::uint64_t time);
    void ClearChannels();

private:
    int SyncSearch(int allowance);
    bool TestCounter(std::uint32_t& last, std::uint32_t counter) const;
    int HandleChannelRecord(HVKChannelT& channel, const HVKPacketHeaderT& record);
    // headOffset: buffer offset of the record head.
    int HandleStreamRecord(const HVKPacketHeaderT& record, std::size_t headOffset);
    HVKChannelT* AddChannel(std::uint32_t id);
    void EndOfWalk(int selection);
    void ResetChannelCounters();
    // State 0: 16; unless a header waits, reads the next one (its warning
    // dropped; an error sets state 0 and is returned).
    int EnsureHeader();

    RawByteFileT* file_ = nullptr;
    int state_ = HVKRx::stNoPacket;
    bool tornTail_ = false;
    // The header read together with the sync word, for ReadHeader.
    std::uint8_t pendingHeader_[HVK::HeaderSize] = {};
    bool headerPending_ = false;

    std::uint8_t version_ = 6;
    std::uint8_t packetType_ = 0;
    std::uint32_t sequence_ = 0;
    std::uint32_t length_ = 0;
    std::uint32_t bodyLength_ = 0;
    std::uint64_t packetTime_ = 0;
    std::uint64_t packetPosition_ = 0;
    std::uint32_t lastSequence_ = 0;
    std::uint32_t lastStreamCounter_ = 0;
    std::uint32_t streamId_ = 0;
    bool streamIdSeen_ = false;
    std::uint64_t packetDuration_ = 0;
    bool durationSet_ = false;
    std::uint64_t readEndTime_ = 0;
    double wallClock_ = -1.0;
    const std::uint8_t* followOnName_ = nullptr;
    std::size_t followOnNameLength_ = 0;
    std::uint64_t committedPosition_ = 0;

    std::vector<std::uint8_t> buffer_;
    // Record heads of the packet being walked (kept for their capacity).
    std::vector<HVKRecordHeadT> heads_;
    std::vector<std::unique_ptr<HVKChannelT>> channels_;
    std::map<std::uint32_t, HVKChannelT*> channelIndex_;
    std::unique_ptr<HVKCommentSetT> comments_;
};
