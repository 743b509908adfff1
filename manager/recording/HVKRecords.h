// What a reader needs to interpret a recorded channel, mirrored with change
// bits so that description packets carry everything or only what changed;
// comments waiting for the next comments packet. Texts are UTF-8 byte strings
// taken up to their first zero byte.
#pragma once

#include "Buffers.h"
#include "Compressor.h"
#include "HVKIndex.h"
#include "HVKPacket.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class HVKChannelT;
class HVKReceiverT;

// The sensor of a channel (record 10).
class HVKSensorT {
public:
    // Sensor mask bits.
    static constexpr std::uint32_t smQuantity = 0x01;
    static constexpr std::uint32_t smScale = 0x02;
    static constexpr std::uint32_t smTexts = 0x04;
    static constexpr std::uint32_t smConfig = 0x08;
    static constexpr std::uint32_t smAll = 0x0F;

    // Quantity 0 is "no sensor": it resets the scale to 1 and empties the
    // texts; the other setters do nothing while the quantity is 0.
    void SetQuantity(std::int32_t number);
    void SetScale(double sensitivity);
    void SetType(std::string_view text);
    void SetSerial(std::string_view text);
    void SetConfigText(std::string_view text);

    // Record 10 with the channel's tags, from the current mask / from all bits
    // (the mask itself is kept).
    void Send(PacketPoolT& pool, HVKChannelT& channel) const;
    void SendFull(PacketPoolT& pool, HVKChannelT& channel) const;
    // Body of record 10 for mask s.
    std::vector<std::uint8_t> RecordBody(std::uint32_t s) const;

    std::uint32_t GetMask() const { return mask_; }
    void SetMask(std::uint32_t mask) { mask_ = mask; }
    std::int32_t GetQuantity() const { return quantity_; }
    double GetScale() const { return scale_; }
    const std::string& GetType() const { return type_; }
    const std::string& GetSerial() const { return serial_; }
    const std::string& GetConfigText() const { return config_; }

    // Reading side: record 10 as recorded, through the setters. In streams of
    // version 0 a quantity above 1 becomes 255. Returns a receiver result code
    // (256 when a field runs past the payload; the fields before it stay).
    int ReadSensorRecord(const HVKPacketHeaderT& record, int version);

private:
    void AddRecord(PacketPoolT& pool, HVKChannelT& channel, std::uint32_t s) const;

    std::uint32_t mask_ = 0;
    std::int32_t quantity_ = 0;
    double scale_ = 1.0;
    std::string type_;
    std::string serial_;
    std::string config_;
};

// One recorded channel (records 7, 8, 9, 10, 22, 26). Copies copy every field.
class HVKChannelT {
public:
    // Change mask bits.
    static constexpr std::uint32_t cmDevice = 0x01;
    static constexpr std::uint32_t cmChannelIndex = 0x02;
    static constexpr std::uint32_t cmSampleRate = 0x04;
    static constexpr std::uint32_t cmGain = 0x08;
    static constexpr std::uint32_t cmConfigBytes = 0x10;
    static constexpr std::uint32_t cmText = 0x20;
    static constexpr std::uint32_t cmDeviceData = 0x40;
    static constexpr std::uint32_t cmReady = 0x80;
    static constexpr std::uint32_t cmGainFilter = 0x100;
    static constexpr std::uint32_t cmHighPass = 0x200;
    static constexpr std::uint32_t cmAll = 0x1FF;

    explicit HVKChannelT(std::uint32_t channelNumber = 0);

    // Each setter stores a value that differs and sets its change bit.
    // A product identifier (low 16 bits of the device word) above 2 makes the
    // samples 4 bytes wide.
    void SetDevice(std::uint32_t deviceWord, std::uint32_t serialNumber);
    void SetChannelIndex(std::uint8_t index);
    void SetSampleRate(std::uint32_t rate);
    void SetReady(std::uint8_t ready);
    // The value goes with a changed code into the shared range value.
    void SetGain(std::uint8_t code, std::uint32_t value);
    void SetHighPass(std::uint8_t code, std::uint32_t value);
    void SetDescriptionText(std::string_view text);
    // The pieces' bytes joined; compared with the stored ones.
    void SetDeviceData(const ScatterBufferT<char>& pieces);

    bool IsReady() const { return ready_ != 0; }
    // Ready, or its ready state changed and is not yet sent.
    bool IsActive() const { return ready_ != 0 || (mask_ & cmReady) != 0; }

    // Record counter back to 0 (stream start).
    void ResetRecordCount() { recordCount_ = 0; }
    // Stream start: record counter 0, every field and sensor field changed.
    void MarkStreamStart();
    // The second tag of the channel's next record.
    std::uint32_t NextRecordNumber() { return ++recordCount_; }
    // The reading side keeps the last record counter read.
    void SetRecordCount(std::uint32_t n) { recordCount_ = n; }

    // Record 8 / record 9 from the current mask or from all bits.
    void SendDescription(PacketPoolT& pool);
    void SendFullDescription(PacketPoolT& pool);
    void SendGainFilter(PacketPoolT& pool);
    void SendFullGainFilter(PacketPoolT& pool);
    std::vector<std::uint8_t> DescriptionBody(std::uint32_t m) const;
    std::vector<std::uint8_t> GainFilterBody(std::uint32_t m) const;

    // The channel's part of a full description packet (for channels that are
    // IsActive): records 8, 9 (format version above 0) and 10; true when the
    // channel or its sensor had changes.
    bool AddFullDescription(PacketPoolT& pool, int formatVersion, bool clearMasks);
    // The channel's part of a change packet: record 8 for any of the low eight
    // bits, record 9 for 0x100 or 0x200 (format version above 0), record 10
    // for sensor changes.
    void AddChanges(PacketPoolT& pool, int formatVersion, bool clearMasks);

    // One cycle's coded peak level: extends the last array when it has the
    // same cycle length and ends where the cycle starts, else a new array.
    void AddAmplitude(const CycleRecordT& cycle, std::uint8_t level);
    // One record 22 per amplitude array.
    void AddAmplitudeRecords(PacketPoolT& pool);
    void ClearAmplitudes() { amplitudes_.clear(); }

    // Record 7 over the sample pieces (not copied).
    void AddRawData(PacketPoolT& pool);
    // Record 26: the samples coded as one block into the compression buffer;
    // falls back to record 7 (same tags) when the block does not decode to the
    // same bytes.
    void AddCompressedData(PacketPoolT& pool);

    // ---- Reading side (bodies in the replay stream library). Handlers take
    // records whose payload lies in the receiver's packet buffer and return
    // receiver result codes; they never read outside the payload.
    int ReadDescriptionRecord(const HVKPacketHeaderT& record);
    int ReadSettingsRecord(const HVKPacketHeaderT& record);
    // Record 26; duration is the packet duration in stream ticks.
    int DecodeCompressedBlock(const std::uint8_t* payload, int length, std::uint64_t duration);
    // Record 7: the payload becomes the pending block (not copied).
    void SetBlockPosition(const std::uint8_t* data, int bytes);
    void ClearBlock();
    // Takes up to count samples of the pending block (zeros without one) into
    // destination (may be null); count becomes the number taken.
    void ReadSamples(void* destination, int& count, bool& hasData);
    // Times in 1/524,288,000 s.
    void SetPacketEnd(std::uint64_t time);
    std::uint64_t GetRemainingTime() const;
    void SkipTo(std::uint64_t time);
    void CatchUpToReadEnd();
    // Record 22 of an amplitude packet into the amplitude summary.
    int AddAmplitudeRecord(const HVKPacketHeaderT& record);
    // Samples in time (1/524,288,000 s) at this channel's rate, rounded down;
    // 0 for rate 0 or a result of 2^31 or more.
    std::uint64_t TimeToSamples(std::uint64_t time) const;

    void SetReceiver(HVKReceiverT* receiver) { receiver_ = receiver; }
    HVKReceiverT* GetReceiver() const { return receiver_; }
    bool HasBlock() const { return blockKind_ != BlockKind::None; }
    std::uint32_t GetRemaining() const { return remaining_; }
    std::uint64_t GetConsumedBytes() const { return consumed_; }
    const std::vector<std::uint8_t>& GetConfigBytes() const { return configBytes_; }

    std::uint32_t GetChangeMask() const { return mask_; }
    void SetChangeMask(std::uint32_t mask) { mask_ = mask; }
    HVKSensorT& Sensor() { return sensor_; }
    const HVKSensorT& Sensor() const { return sensor_; }
    std::uint32_t GetDeviceWord() const { return deviceWord_; }
    std::uint32_t GetSerialNumber() const { return serial_; }
    std::uint32_t GetSampleRate() const { return sampleRate_; }
    std::uint8_t GetChannelIndex() const { return channelIndex_; }
    std::uint8_t GetGainCode() const { return gain_; }
    std::uint8_t GetHighPassCode() const { return highPass_; }
    std::uint32_t GetRangeValue() const { return rangeValue_; }
    const std::string& GetDescriptionText() const { return text_; }
    const std::vector<std::uint8_t>& GetDeviceData() const { return deviceData_; }
    const std::vector<AmplitudeArrayT>& GetAmplitudes() const { return amplitudes_; }
    std::uint32_t GetChannelNumber() const { return channelNumber_; }
    std::uint32_t GetRecordCount() const { return recordCount_; }
    std::uint32_t GetSampleWidth() const { return sampleWidth_; }
    ScatterBufferT<char>& SampleBuffer() { return samples_; }
    const std::vector<std::uint32_t>& CompressionBuffer() const { return compressed_; }

private:
    std::uint32_t mask_ = 0;
    std::uint32_t deviceWord_ = 0;
    std::uint32_t serial_ = 0;
    HVKSensorT sensor_;
    std::uint32_t sampleRate_ = 0;
    std::uint8_t channelIndex_ = 0;
    std::uint8_t gain_ = 0;
    std::uint8_t highPass_ = 0;
    std::uint8_t ready_ = 0;
    std::uint32_t rangeValue_ = 0;
    std::string text_;
    std::vector<std::uint8_t> deviceData_;
    std::vector<AmplitudeArrayT> amplitudes_;
    std::uint32_t channelNumber_ = 0;
    std::uint32_t recordCount_ = 0;
    std::uint32_t sampleWidth_ = 2;
    ScatterBufferT<char> samples_;
    std::vector<std::uint32_t> compressed_;
    // Block coders; they keep only scratch space from call to call.
    CompressorT<short> coder16_;
    CompressorT<int> coder32_;

    // Reading side. The pending block lies outside (raw block) or in the
    // decode buffer; the latter is found again through the kind, so copies
    // never refer to another channel's buffer.
    enum class BlockKind : std::uint8_t { None, Outside, Decoded };
    std::vector<std::uint8_t> configBytes_ = std::vector<std::uint8_t>(1, 0);
    HVKReceiverT* receiver_ = nullptr;
    BlockKind blockKind_ = BlockKind::None;
    const std::uint8_t* block_ = nullptr;
    std::uint64_t blockBytes_ = 0;
    std::uint64_t consumed_ = 0;
    std::uint32_t remaining_ = 0;
    // Words, so that the coders' samples are aligned.
    std::vector<std::uint32_t> decodeBuffer_;
};

// One comment (record 24; the stream start text is record 23 with the same
// body).
class HVKCommentT {
public:
    static constexpr std::uint8_t cfKindMask = 0x03;
    static constexpr std::uint8_t cfId = 0x04;
    static constexpr std::uint8_t cfTime = 0x08;
    static constexpr std::uint8_t cfEndTime = 0x10;
    static constexpr std::uint8_t cfReference = 0x20;
    // The text goes on from the referenced comment's text.
    static constexpr std::uint8_t cfContinues = 0x40;
    // The comment replaces the referenced one.
    static constexpr std::uint8_t cfReplaces = 0x80;

    // Comment states of the reading side (bits).
    static constexpr std::uint32_t csCommitted = 1;
    static constexpr std::uint32_t csReplaced = 2;
    static constexpr std::uint32_t csChanged = 4;
    static constexpr std::uint32_t csNew = 8;
    static constexpr std::uint32_t csExport = 16;
    // Kinds (second byte) from this value on are never written out again.
    static constexpr std::uint8_t FirstHiddenKind = 192;
    // ReadRecord's code for a payload that ends inside a field.
    static constexpr int rcPayloadShort = 256;

    HVKCommentT(std::string_view text, std::uint8_t kind, std::uint8_t secondByte);
    HVKCommentT(std::string_view text, std::uint8_t kind, std::uint8_t secondByte,
                std::uint64_t id);

    void SetText(std::string_view text);
    // Stores the text and sets or clears cfContinues.
    void SetText(std::string_view text, bool continues);
    // Times in 1/524288000 s (stream ticks * 65536).
    void SetTime(std::uint64_t time);
    void SetEndTime(std::uint64_t time);
    void SetReference(std::uint32_t reference);
    void SetAttachment(std::string_view bytes);

    // Body length of its record.
    std::uint64_t RecordSize() const;
    // Appends record 24 (tags 0, 0) with times relative to the packet time,
    // given in stream ticks.
    HVKPacketHeaderT& AddRecord(PacketPoolT& pool, std::uint64_t packetTime) const;
    std::vector<std::uint8_t> RecordBody(std::uint64_t packetTime) const;

    // ---- Reading side ----
    // Fills the comment from the payload of a record 23 or 24 read in a
    // packet of the given time (stream ticks): 0, or 256 when the payload
    // ends inside a field (the comment is then not to be used). The link to
    // a referenced comment is cleared; the set resolves it.
    int ReadRecord(const HVKPacketHeaderT& record, std::uint64_t packetTime);
    // Effective times (1/524288000 s) and text, taken along the chain of
    // referenced comments; walked without recursion.
    std::uint64_t GetStart() const;
    std::uint64_t GetEnd() const;
    std::string GetFullText() const;
    // Appends record 24 with the given counter (stream record, channel 0).
    HVKPacketHeaderT& AddRecord(PacketPoolT& pool, std::uint64_t packetTime,
                                std::uint32_t counter) const;
    // Appends this comment as the stream's next record 24: the counter is
    // incremented and becomes the written id; the reference written is the
    // written id of the referenced comment (0 without one).
    void WriteRenumbered(PacketPoolT& pool, std::uint32_t& recordCounter,
                         std::uint64_t packetTime);

    // Record counter the comment was read from (renumbered on append).
    std::uint32_t GetRecordId() const { return recordId_; }
    void SetRecordId(std::uint32_t id) { recordId_ = id; }
    std::uint32_t GetWrittenId() const { return writtenId_; }
    std::uint32_t GetState() const { return state_; }
    void SetState(std::uint32_t state) { state_ = state; }
    // The referenced comment, or none; it is always earlier in its set.
    const HVKCommentT* GetReferenced() const { return referenced_; }
    void SetFlags(std::uint8_t flags) { flags_ = flags; }
    // ---- comment rows (CM) ----
    void SetSecondByte(std::uint8_t kind) { second_ = kind; }
    // Links the referenced comment (an earlier one of the same set), as the
    // set does for comments it reads.
    void LinkReference(HVKCommentT* comment) { referenced_ = comment; }

    std::uint8_t GetFlags() const { return flags_; }
    std::uint8_t GetSecondByte() const { return second_; }
    std::uint64_t GetId() const { return id_; }
    std::uint64_t GetTime() const { return time_; }
    std::uint64_t GetEndTime() const { return endTime_; }
    std::uint32_t GetReference() const { return reference_; }
    const std::string& GetText() const { return text_; }
    const std::string& GetAttachment() const { return attachment_; }

private:
    std::uint64_t id_ = 0;
    std::uint64_t time_ = 0;
    std::uint64_t endTime_ = 0;
    std::uint8_t flags_ = 0;
    std::uint8_t second_ = 0;
    std::uint32_t reference_ = 0;
    std::string text_;
    std::string attachment_;
    std::uint32_t recordId_ = 0;
    std::uint32_t writtenId_ = 0;
    std::uint32_t state_ = 0;
    HVKCommentT* referenced_ = nullptr;

    friend class HVKCommentSetT;
};

// Comments waiting for the next comments packet, oldest first; owns them.
class HVKCommentSetT {
public:
    // Goes to the end; a record id not above the last comment's becomes
    // that id + 1, so that ids ascend through the set.
    void Append(std::unique_ptr<HVKCommentT> comment);

    // ---- Reading side ----
    // The handler of record 24: reads a new comment (a code of 32 or more
    // drops it and is returned), appends it and links its reference. Links
    // go only to comments before it; with cfReplaces the referenced comment
    // is marked replaced.
    int AddFromRecord(const HVKPacketHeaderT& record, std::uint64_t packetTime);
    // Id 0: the last comment whose flags byte is 0; else the comment with
    // exactly that record id; none: null.
    HVKCommentT* FindReferenced(std::uint32_t id);
    // Every comment after the last committed id becomes committed; the last
    // committed id becomes the last comment's.
    void MarkCommitted();
    // Comments after the last committed id that replace one or are not of a
    // hidden kind, each as record 24 with its record id as counter and its
    // stored reference.
    void WriteUncommitted(PacketPoolT& pool, std::uint64_t packetTime) const;
    // The comments that lie in [from, to] (stream ticks) with the comments
    // they refer to, renumbered from the stream record counter.
    void WriteRange(PacketPoolT& pool, std::uint32_t& recordCounter,
                    std::uint64_t packetTime, std::uint64_t from, std::uint64_t to);
    std::uint32_t GetLastCommittedId() const { return lastCommittedId_; }
    HVKCommentT& operator[](std::size_t i) { return *comments_[i]; }

    // One record 24 per comment, oldest first; packet time in stream ticks.
    void AddRecords(PacketPoolT& pool, std::uint64_t packetTime) const;
    void Clear() {
        comments_.clear();
        lastCommittedId_ = 0;
    }
    bool Empty() const { return comments_.empty(); }
    std::size_t Count() const { return comments_.size(); }
    const HVKCommentT& operator[](std::size_t i) const { return *comments_[i]; }

private:
    std::deque<std::unique_ptr<HVKCommentT>> comments_;
    std::uint32_t lastCommittedId_ = 0;
};
