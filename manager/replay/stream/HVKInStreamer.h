// The reader of one recorded raw stream: a sequence of stream files read as
// one stream through one packet receiver, played by steps up to a target
// time, with the map from recorded channels to the engine inputs that replay
// them. Main thread only; reports by result codes and never throws.
#pragma once

#include "HVKHistory.h"
#include "HVKReceiver.h"
#include "Intervals.h"
#include "Rawstream.h"
#include "ReplayDeviceLink.h"
#include "UnicodeString.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CommentDataT;
class HVKChannelT;
class HVKSensorT;
class ReplayHostT;
class Sensor;
class VAZInput;

// The files of one recording in the order they were added; owns them.
class RawByteFileSequenceT {
public:
    std::size_t Count() const { return files_.size(); }
    bool Empty() const { return files_.empty(); }
    RawByteFileT* At(std::size_t i) const { return files_[i].get(); }
    void Append(std::unique_ptr<RawByteFileT> file) { files_.push_back(std::move(file)); }

    int currentFileIndex = 0;

private:
    std::deque<std::unique_ptr<RawByteFileT>> files_;
};

// The commit packet that opens a comment block at the end of a recording;
// time 0: none.
struct CommitMarkT {
    std::uint64_t position = 0;
    std::uint64_t time = 0;
};

class HVKInStreamerT {
public:
    // Reader codes besides the receiver's.
    static constexpr int rcNotAllowed = HVKRx::rcWrongState;
    static constexpr int rcSettingsChanged = 32;
    static constexpr int rcCannotOpen = 352;
    static constexpr int rcFileFailed = HVKRx::rcFileFailed;
    static constexpr int rcCannotWrite = 416;

    // Fine ticks (1/524,288,000 s) per second and per stream tick.
    static constexpr std::int64_t FineTicksPerSecond = 524288000;
    static constexpr std::int64_t StreamTicksPerSecond = 8000;

    explicit HVKInStreamerT(const UnicodeString& firstFileName);
    ~HVKInStreamerT();
    HVKInStreamerT(const HVKInStreamerT&) = delete;
    HVKInStreamerT& operator=(const HVKInStreamerT&) = delete;

    // ---- Files ----
    // Appends and opens a file; the current file stays. Always 0.
    int AppendFile(const UnicodeString& name);
    // Appends a file and goes on reading there at once.
    void OpenFile(const UnicodeString& name);
    RawByteFileT* GetCurrentFile() const { return currentFile; }
    int GetCurrentFileIndex() const { return files.currentFileIndex; }
    std::size_t GetFileCount() const { return files.Count(); }
    RawByteFileT* GetFile(std::size_t i) const { return files.At(i); }
    // Makes file i current, as at a file change (channels and comments kept);
    // false for an index out of range.
    bool SelectFile(std::size_t i);

    // ---- Reading packets ----
    int ReadHeaderOrNextFile();
    std::uint8_t PacketAvailable() const;
    int ReadPacket();
    int SkipCurrentPacket();
    bool IsAtEnd() const;
    // A packet ran past the end of its file and was taken as that file's end.
    bool EndedEarly() const { return endedEarly; }
    // The end of a file is damaged: from byte DamagedEndAt() of file
    // DamagedEndFile() on, no complete authenticated packet follows; the
    // recording is read up to there.
    bool HasDamagedEnd() const { return damagedEndFile >= 0; }
    int DamagedEndFile() const { return damagedEndFile; }
    std::uint64_t DamagedEndAt() const { return damagedEndAt; }

    // ---- Times ----
    std::int64_t GetStreamTime() const;
    std::int64_t GetRelativePacketTime() const;
    double GetStartSeconds() const { return 0.0; }
    double GetEndSeconds() const;
    std::uint64_t GetPacketDuration() const;

    // ---- Positioning (fine ticks) ----
    int ReadUntil(bool force, bool exact);
    void AdvanceTo(std::uint64_t position, bool noPosition);
    void SeekToTime(double seconds, bool noPosition);
    int SeekToNavigationEntry(double seconds);
    int Rewind();
    void ClearTarget();
    void UpdateTarget();
    int SkipChannels(std::uint64_t delta);
    void ResetChannels(std::uint64_t gap);
    void ClearCommitMark();
    void ResetHistory();

    // ---- Channels, inputs and devices ----
    const std::vector<std::unique_ptr<HVKChannelT>>& GetChannels() const {
        return receiver.Channels();
    }
    HVKReceiverT& GetReceiver() { return receiver; }
    void SetInputForChannel(HVKChannelT* channel, VAZInput* input);
    VAZInput* GetInputForChannel(HVKChannelT* channel) const;
    void ClearInputMap();
    void PositionDevices(std::uint64_t position);
    void SetReplayDeviceMode(int mode);
    // The replay device behind an input, or none.
    static ReplayDeviceLinkT* ReplayDeviceOf(VAZInput* input);

    // ---- Applying recorded settings ----
    std::vector<HVKChannelT*>& GetUnmappedChannels();
    void ApplyRecordedSettings(bool exportMode);
    void RegisterRecordedSensors();
    // The windows told about applied settings; not owned, may be null.
    void SetHost(ReplayHostT* newHost) { host = newHost; }
    ReplayHostT* GetHost() const { return host; }

    // ---- (C) blanked ranges ----
    // Seconds from the recording start, the earlier time first; rebuilds.
    void AddBlankedInterval(double begin, double end);
    // Empties the ranges only; the caller adds the remaining ones again.
    void ClearBlankedRanges();
    // Merges the ranges into blankedIntervals and hands that set to every
    // replay device behind a mapped input.
    void RebuildIntervals();

    // ---- (N) navigation and history ----
    // Builds the index from the chain of index packets at the end of the
    // current file: 0 done (or ready before), -1 not usable.
    int LoadNavigation();
    // Builds the index by reading the recording packet by packet.
    void ScanNavigation();
    // Takes the index packet whose header is held; previousEnd: where the
    // previously applied one ended, receives where this one ends.
    int ApplyIndexPacket(std::uint64_t& previousEnd);
    // With an index packet's header read, moves to the previous index packet:
    // 0 moved, 1 none before, -1 body too short or file failure, 16 the back
    // reference cannot be read.
    int GoToPreviousIndexPacket();
    // The ready changes of the description packet just read become events.
    void RecordChannelEvents();
    // Not owned, may be null (no progress reports, never stopped).
    void SetNavigationProgress(NavigationProgressT* report) { navigationProgress = report; }
    NavigationProgressT* navigationProgress = nullptr;

    // ---- comment exchange (CM) ----
    // Appends one row per comment of the receiver's set that makes one, in
    // the set's order; the caller owns the rows. Clears commentsChanged.
    void GetCommentRows(std::deque<std::unique_ptr<CommentDataT>>& rows);
    // Takes a new, edited or erased row into the recording's comments.
    void AddComment(CommentDataT* row);
    bool CommentsChanged() const { return commentsChanged; }
    // Writes the comment block after the index packet at
    // commentAppendPosition of the current file (nothing without one); the
    // outcome shows in status and commentsChanged. The file is readable
    // again afterwards.
    void SaveComments();
    // The file (index in files) whose index packets gave
    // commentAppendPosition; set by the fast load.
    int commentAppendFile = -1;
    // How the last SaveComments ended: 0 written or nothing to do, 416 the
    // file cannot be opened for writing, 448 a write failed, else the
    // reader's code for the index packet at commentAppendPosition.
    int saveResult = 0;
    static constexpr int rcWriteFailed = 448;

    // ---- (Q) test hooks ----

    // ---- State (read by the timeline, the exporters and the builders) ----
    RawByteFileSequenceT files;
    RawByteFileT* currentFile = nullptr;
    HVKReceiverT receiver;
    int status = 0;
    bool headerPending = false;
    bool navigationReady = false;
    std::uint64_t startTime = 0;
    std::uint64_t endTime = 0;
    std::uint64_t stepStart = 0;
    std::uint64_t stepEnd = 0;
    std::uint64_t target = 0;
    std::string startComment;
    std::map<HVKChannelT*, VAZInput*> inputMap;
    std::vector<HVKChannelT*> newChannels;
    HVKHistoryT history;
    bool commentsChanged = false;
    std::set<IntervalT<FixedRateCounterT<524288000>>> blankedRanges;
    BlankedIntervalSetT blankedIntervals;
    std::uint64_t commentAppendPosition = 0;
    CommitMarkT commitMark;
    UnicodeString followOnFileName;
    // A packet ran past the end of its file (the recording ended early).
    bool endedEarly = false;
    // See HasDamagedEnd; file -1: none found.
    int damagedEndFile = -1;
    std::uint64_t damagedEndAt = 0;
    // Set while the fast load probes: a packet that fails there is no
    // finding about how the recording ends.
    bool probing = false;

private:
    // True when no packet header (sync word, valid check byte, packet within
    // the file) begins in the current file after byte from.
    bool NoPacketAfter(std::uint64_t from) const;
    // Takes a damaged end at byte at of the current file (the earliest kept).
    void NoteDamagedEnd(std::uint64_t at);
    // The sensor step: takes the recorded sensor's changes into the sensor
    // database and, with connect, into the input.
    void ApplySensor(HVKSensorT& recorded, VAZInput* input, bool connect);
    // Where the next header search of the receiver begins in the file.
    std::uint64_t SearchStart() const;
    // Makes file i current and positions it at its start.
    void ChangeToFile(std::size_t i);

    ReplayHostT* host = nullptr;
};
