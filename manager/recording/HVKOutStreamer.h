// The raw-data writer installed while the user records: one stream file
// after another, a channel record per engine input in use, the samples of
// every ready input once per cycle, a full channel description every 600 s,
// amplitude overview and navigation index every hour of stream time, and a
// continuation file before 2 GB. Main thread only.
#pragma once

#include "HVKSender.h"
#include "OutStreamer.h"
#include "Rawstream.h"

#include <cstdint>
#include <deque>
#include <map>

class HVKOutStreamerT : public OutStreamerT {
public:
    // A file this long asks for its continuation (split on) or gets an index
    // packet (split off).
    static constexpr std::uint64_t SplitSize = 2122317826ull;
    static constexpr double FullDescriptionInterval = 600.0;
    static constexpr double IndexInterval = 3600.0;

    // Opens the file (created when missing), makes records for every input
    // in use of the open front ends and writes the stream start packet. When
    // the stream keys are refused nothing is opened and the writer has
    // failed.
    explicit HVKOutStreamerT(const UnicodeString& fileName);
    ~HVKOutStreamerT() override;

    int WriteCycle(double wallClock, double cycleTime) override;
    void ChannelEvent(VAZInput* input, int code) override;
    // Once the stream's first description is written, the comment goes to
    // the disk at once in a comments packet of its own; before that it
    // waits for the first cycle.
    std::uint64_t AddComment(const char* text, int flags) override;
    bool IsRecording() override { return true; }
    bool NeedsNewFile() override { return newFileDue_; }
    void Close() override;
    // Ends the current file naming the new one in it and goes on there; 0,
    // or -1 when the new file cannot be opened.
    int Open(const UnicodeString& fileName) override;
    double GetDataRate() override;
    void SetCompression(bool on) override { sender_.SetCompression(on); }
    void SetSplitAt2GB(bool on) override { splitEnabled_ = on; }

    // The file could not be opened, written or flushed, a packet was refused,
    // or the stream keys were: WriteCycle then answers -1.
    bool Failed() const;

    // Tests make small files with a small split size.
    void SetSplitSize(std::uint64_t bytes) { splitSize_ = bytes; }
    HVKSenderT& Sender() { return sender_; }
    // The record of an input, or none.
    HVKChannelT* RecordOf(VAZInput* input) const;
    const std::deque<HVKChannelT*>& FreeRecords() const { return freeRecords_; }
    const RawByteFileT& File() const { return file_; }

private:
    // Amplitude overview, comments, the continuation name when not empty,
    // the index packet; then flushed and closed.
    void CloseFile(const UnicodeString* continuationName);
    void FetchCycleSamples(VAZInput* input, HVKChannelT& record, const CycleRecordT& range);
    void UpdateSensorRecord(HVKChannelT& record, VAZInput* input);
    void CreateRecord(VAZInput* input);

    RawByteFileT file_;
    HVKSenderT sender_;
    std::map<VAZInput*, HVKChannelT*> channelMap_;
    std::deque<HVKChannelT*> freeRecords_;
    double lastFullDescriptionTime_ = -1000000.0;
    double lastIndexTime_ = 0.0;
    std::uint64_t lastIndexPosition_ = 0;
    double lastWriteTime_ = 0.0;
    std::uint64_t rateBytes_ = 0;
    double rateSeconds_ = 0.0;
    std::uint64_t splitSize_ = SplitSize;
    bool splitEnabled_ = true;
    bool newFileDue_ = false;
    bool keysRefused_ = false;
    bool flushFailed_ = false;
    std::uint64_t commentIdCounter_ = 0;
};
