// The reader's navigation index and history: the fast load from the chain of
// index packets at the end of a file, the full scan, the comment block test
// and the per-channel start and stop events.
#include "HVKInStreamer.h"

#include "HVKPacket.h"
#include "HVKRecords.h"

#include <cstring>
#include <vector>

namespace {

constexpr double SecondsPerTick = 0.000125;
// Trailer values above this are no offset of a real index packet.
constexpr std::uint32_t MaxTrailerOffset = 0x800000;
// Record 13 and the closing record after it: 8 + 28 bytes of body.
constexpr std::uint32_t IndexTailSize = 36;
constexpr std::int64_t TrailerBack = 32;
constexpr std::uint64_t HeaderEnd = 20; // sync word and header

struct IndexEntryT {
    std::uint64_t timeBack = 0;
    std::uint32_t positionBack = 0;
    std::uint8_t kind = 0;
};

} // namespace

// ---------------------------------------------------------------- helpers

namespace {

// Reads the header of the packet at position of the reader's current file.
// A read that would carry on into the next file counts as no packet there:
// the reader goes back to its file and false is returned.
bool ReadHeaderAt(HVKInStreamerT& r, std::uint64_t position) {
    const int file = r.files.currentFileIndex;
    r.currentFile->ClearErrorAndSeek(static_cast<std::int64_t>(position));
    r.receiver.Reset(false);
    r.headerPending = false;
    r.ReadHeaderOrNextFile();
    if (r.files.currentFileIndex != file) {
        r.SelectFile(static_cast<std::size_t>(file));
        return false;
    }
    return true;
}

// Finds the recording's first data packet from the start of the current
// file, picking up the stream header text on the way. True when one was
// found; the reader then holds its header.
bool FindStart(HVKInStreamerT& r) {
    do {
        r.headerPending = false;
        r.ReadHeaderOrNextFile();
        if (r.status <= 3 && r.PacketAvailable() == HVK::ptStreamStart)
            r.startComment = r.receiver.GetStreamHeaderText();
    } while (r.status <= 3 && r.PacketAvailable() != HVK::ptData && r.PacketAvailable() != 0);
    return r.status <= 3 && r.PacketAvailable() == HVK::ptData;
}

} // namespace

// ---------------------------------------------------------------- fast load

int HVKInStreamerT::LoadNavigation() {
    if (navigationReady)
        return 0;
    // The load only probes: a packet it finds cut short is no finding about
    // how the recording ends.
    const bool endedEarlyBefore = endedEarly;
    struct RestoreT {
        bool& flag;
        bool value;
        ~RestoreT() { flag = value; }
    } restore{endedEarly, endedEarlyBefore};
    struct ProbeT {
        bool& flag;
        ~ProbeT() { flag = false; }
    } probe{probing};
    probing = true;

    const int file = files.currentFileIndex;
    receiver.Reset(false);
    headerPending = false;

    currentFile->Seek(0, 2);
    const std::uint64_t size = currentFile->GetPosition();
    currentFile->Seek(-TrailerBack, 2);
    if (currentFile->GetState() != 0)
        status |= 0x180;
    std::uint8_t word[4] = {0, 0, 0, 0};
    if (currentFile->Read(word, 4) != 4)
        return -1;
    const std::uint32_t v = HVK::GetU32(word);
    if (v > MaxTrailerOffset || v > size)
        return -1;
    currentFile->Seek(-static_cast<std::int64_t>(v), 1);
    if (currentFile->GetState() != 0)
        return -1;

    commentAppendPosition = 0;
    endTime = 0;
    std::deque<std::uint64_t> chain;
    for (;;) {
        const std::uint64_t p = currentFile->GetPosition();
        headerPending = false;
        const bool here = [&] {
            ReadHeaderOrNextFile();
            if (files.currentFileIndex == file)
                return true;
            SelectFile(static_cast<std::size_t>(file));
            return false;
        }();
        if (status > 3) {
            if (!chain.empty())
                status |= 0x10;
            return -1;
        }
        if (!here || PacketAvailable() != HVK::ptIndex)
            return -1;
        if (chain.empty())
            endTime = receiver.GetPacketTime();
        chain.push_front(p);
        const int moved = GoToPreviousIndexPacket();
        if (moved == -1)
            status |= 0x10;
        else if (moved == 1)
            break;
    }

    currentFile->ClearErrorAndSeek(0);
    receiver.Reset(false);
    const bool started = FindStart(*this);
    if (started) {
        startTime = receiver.GetPacketTime();
    } else {
        startTime = 0;
        endTime = 0;
    }
    // A last index packet before the first data packet is no recording
    // length; never let it wrap round.
    endTime = endTime >= startTime ? endTime - startTime : 0;
    if (files.currentFileIndex != file)
        SelectFile(static_cast<std::size_t>(file));

    std::uint64_t previousEnd = 0;
    ClearCommitMark();
    const std::size_t n = chain.size();
    bool failed = status >= 4;
    for (std::size_t i = 0; i < n && !failed; ++i) {
        if (navigationProgress != nullptr &&
            navigationProgress->ShowScanProgress(static_cast<double>(GetStreamTime()) *
                                                     SecondsPerTick,
                                                 static_cast<double>(i) / static_cast<double>(n))) {
            failed = true;
            break;
        }
        if (!ReadHeaderAt(*this, chain[i]) || PacketAvailable() != HVK::ptIndex ||
            ApplyIndexPacket(previousEnd) > 3 || status > 3)
            failed = true;
    }
    if (!failed) {
        if (commitMark.time != 0) {
            // The block is written again after the index packet before it.
            commentAppendPosition = chain[n >= 2 ? n - 2 : 0];
        } else {
            commentAppendPosition = chain[n - 1];
            receiver.Comments().MarkCommitted();
        }
        // The write-back goes into this file only (CM).
        commentAppendFile = file;
        navigationReady = true;
        return 0;
    }

    commentAppendPosition = 0;
    ClearCommitMark();
    ResetHistory();
    // The full scan builds these anew: entries of a chain that proved
    // unusable must not mix with its own.
    history.dataFrameList.clear();
    history.wallClock = WallClockMemoryT();
    receiver.ClearChannels();
    // Nor its notes: the full scan reads every comment packet again.
    receiver.Comments().Clear();
    return -1;
}

int HVKInStreamerT::GoToPreviousIndexPacket() {
    const std::uint32_t b = receiver.GetBodyLength();
    const std::uint64_t p = receiver.GetPacketPosition();
    receiver.Reset(false);
    if (b <= IndexTailSize)
        return -1;
    // Record 13's first field: the distance back to the previous index packet.
    currentFile->ClearErrorAndSeek(static_cast<std::int64_t>(p + HeaderEnd + b - IndexTailSize));
    if (currentFile->GetState() != 0)
        return -1;
    std::uint8_t word[4] = {0, 0, 0, 0};
    if (currentFile->Read(word, 4) != 4)
        return 16;
    const std::uint32_t d = HVK::GetU32(word);
    if (d == 0)
        return 1;
    if (d > p)
        return -1;
    currentFile->Seek(static_cast<std::int64_t>(p - d), 0);
    if (currentFile->GetState() != 0)
        return -1;
    return 0;
}

int HVKInStreamerT::ApplyIndexPacket(std::uint64_t& previousEnd) {
    if (status > 3 || !headerPending)
        return rcNotAllowed;
    std::uint32_t count15 = 0, count14 = 0, count16 = 0, value13 = 0;
    const std::uint8_t* data15 = nullptr;
    const std::uint8_t* data14 = nullptr;
    const std::uint8_t* data16 = nullptr;
    const int code =
        receiver.ReadIndexPacket(count15, data15, count14, data14, count16, data16, value13);
    status |= code;
    headerPending = false;
    if (status > 3)
        return code;

    const int file = files.currentFileIndex;
    const std::uint64_t p = receiver.GetPacketPosition();
    std::uint64_t chainEnd = previousEnd;
    previousEnd = currentFile->GetPosition();
    const double packetSeconds = static_cast<double>(GetStreamTime()) * SecondsPerTick;
    history.packetNumbers.NoteRecordCounter(receiver.GetPacketTime(),
                                            receiver.GetLastStreamCounter());
    if (receiver.GetFollowOnName() != nullptr)
        followOnFileName = UnicodeString(AnsiString(receiver.GetFollowOnNameText()));

    for (std::uint32_t k = 0; k < count14; ++k) {
        const std::uint8_t* e = data14 + static_cast<std::size_t>(k) * 10;
        history.AddDataFrame(p - HVK::GetU32(e + 6),
                             packetSeconds - static_cast<double>(HVK::GetU48(e)) * SecondsPerTick,
                             file);
    }

    // The entries lie in the packet buffer, which the reads below reuse.
    std::vector<IndexEntryT> descriptions(count15);
    for (std::uint32_t k = 0; k < count15; ++k) {
        const std::uint8_t* e = data15 + static_cast<std::size_t>(k) * 11;
        descriptions[k] = {HVK::GetU48(e), HVK::GetU32(e + 6), e[10]};
    }
    std::vector<std::uint32_t> others(count16);
    for (std::uint32_t k = 0; k < count16; ++k)
        others[k] = HVK::GetU32(data16 + static_cast<std::size_t>(k) * 4);

    // Listed packets lie in file order between the previous index packet and
    // this one, as the writer lists them; so no file can make the load read
    // a packet more than once.
    const std::uint64_t stretchStart = chainEnd;
    auto inStretch = [p](std::uint64_t q, std::uint64_t& lowest) {
        if (q < lowest || q >= p)
            return false;
        lowest = q + 1;
        return true;
    };

    std::uint64_t lowest = stretchStart;
    for (const IndexEntryT& entry : descriptions) {
        const double t = packetSeconds - static_cast<double>(entry.timeBack) * SecondsPerTick;
        const std::uint64_t q = p - entry.positionBack;
        if (!inStretch(q, lowest))
            return rcNotAllowed;
        history.AddFrame(q, t, (entry.kind & 1) != 0, file);
        if (!ReadHeaderAt(*this, q) || PacketAvailable() != HVK::ptDescription)
            return rcNotAllowed;
        ReadPacket();
        if (status > 3)
            return rcNotAllowed;
        history.packetNumbers.NoteRecordCounter(receiver.GetPacketTime(),
                                                receiver.GetLastStreamCounter());
        RecordChannelEvents();
        const double w = receiver.GetWallClock();
        if (w > 0)
            history.wallClock.check(SecondsT(t), TDateTime(w));
    }

    // A comment block lists a commit packet and comment packets only, back
    // to back from the end of the previous index packet up to this one.
    bool candidate = count15 == 0 && count14 == 0 && count16 != 0;
    lowest = stretchStart;
    for (std::size_t k = 0; k < others.size(); ++k) {
        const std::uint64_t q = p - others[k];
        if (!inStretch(q, lowest) || !ReadHeaderAt(*this, q))
            return rcNotAllowed;
        const std::uint8_t type = PacketAvailable();
        if (type == 0 || type == HVK::ptDescription || type == HVK::ptData)
            return rcNotAllowed;
        const std::uint64_t position = receiver.GetPacketPosition();
        const std::uint64_t time = receiver.GetPacketTime();
        ReadPacket();
        if (status > 3)
            return rcNotAllowed;
        history.packetNumbers.NoteRecordCounter(time, receiver.GetLastStreamCounter());
        if (receiver.GetFollowOnName() != nullptr)
            followOnFileName = UnicodeString(AnsiString(receiver.GetFollowOnNameText()));
        if (!candidate)
            continue;
        if (q != chainEnd) {
            candidate = false;
            continue;
        }
        chainEnd = currentFile->GetPosition();
        if (k == 0) {
            if (type == HVK::ptCommit)
                commitMark = CommitMarkT{position, time};
            else
                candidate = false;
        } else if (type != HVK::ptComments) {
            candidate = false;
        }
    }
    if (!candidate || chainEnd != p)
        ClearCommitMark();
    return code;
}

// ---------------------------------------------------------------- full scan

void HVKInStreamerT::ScanNavigation() {
    if (navigationReady)
        return;
    status = 0;
    // The scan reads the whole recording; it finds anew whether it ends early.
    endedEarly = false;
    damagedEndFile = -1;
    damagedEndAt = 0;
    const int file = files.currentFileIndex;
    std::int64_t size = currentFile->GetSize();
    currentFile->ClearErrorAndSeek(0);
    receiver.Reset(false);
    headerPending = false;

    if (FindStart(*this)) {
        startTime = receiver.GetPacketTime();
    } else {
        startTime = 0;
        endTime = 0;
    }
    if (files.currentFileIndex != file) {
        SelectFile(static_cast<std::size_t>(file));
        size = currentFile->GetSize();
    }
    if (status <= 3) {
        currentFile->ClearErrorAndSeek(0);
        receiver.Reset(false);
        headerPending = false;
        ReadHeaderOrNextFile();
    }

    double lastReport = 0.0;
    int sizeOf = files.currentFileIndex;
    while (status < 4) {
        ReadHeaderOrNextFile();
        const std::uint8_t type = PacketAvailable();
        if (type == 0)
            break;
        if (files.currentFileIndex != sizeOf) {
            sizeOf = files.currentFileIndex;
            size = currentFile->GetSize();
        }
        // Packets before the first data packet lie before the start.
        const std::int64_t relative = GetRelativePacketTime();
        endTime = relative > 0 ? static_cast<std::uint64_t>(relative) : 0;
        if (lastReport + 60 <= GetEndSeconds()) {
            lastReport = GetEndSeconds();
            const double fraction = size > 0 ? static_cast<double>(currentFile->GetPosition()) /
                                                   static_cast<double>(size)
                                             : 0.0;
            if (navigationProgress != nullptr &&
                navigationProgress->ShowScanProgress(lastReport, fraction))
                return;
        }
        const std::uint64_t position = receiver.GetPacketPosition();
        const std::uint64_t packetTime = receiver.GetPacketTime();
        const double seconds = static_cast<double>(GetStreamTime()) * SecondsPerTick;
        const int at = files.currentFileIndex;
        switch (type) {
        case HVK::ptDescription: {
            // A packet that fails its checks, or the damaged end, enters no list.
            if (ReadPacket() > 3 || PacketAvailable() == 0)
                break;
            RecordChannelEvents();
            history.AddFrame(position, seconds, receiver.HasStreamId(), at);
            const double w = receiver.GetWallClock();
            if (w > 0)
                history.wallClock.check(SecondsT(seconds), TDateTime(w));
            history.packetNumbers.NoteRecordCounter(packetTime, receiver.GetLastStreamCounter());
            break;
        }
        case HVK::ptIndex:
            if (ReadPacket() <= 3 && PacketAvailable() != 0)
                history.packetNumbers.NoteRecordCounter(packetTime,
                                                        receiver.GetLastStreamCounter());
            break;
        case HVK::ptCommit:
            ReadPacket();
            break;
        case HVK::ptData:
            history.AddDataFrame(position, seconds, at);
            SkipCurrentPacket();
            break;
        case HVK::ptComments: {
            // A recording without its index (killed or crashed) has its
            // notes only here. Otherwise the packet counts as skipped: its
            // codes and record counters bear on no other packet, and one
            // that cannot be read costs its own notes only, unless the file
            // itself failed.
            const int code = receiver.DispatchCurrentPacket();
            headerPending = false;
            if (code > 3 && currentFile->GetState() != 0)
                status |= code;
            receiver.ForgetRecordCounters();
            break;
        }
        default:
            SkipCurrentPacket();
            break;
        }
    }

    navigationReady = true;
    if (commitMark.time == 0)
        receiver.Comments().MarkCommitted();
    // Playback rewinds the current file: let that be the scanned one.
    if (files.currentFileIndex != file)
        SelectFile(static_cast<std::size_t>(file));
}

// ---------------------------------------------------------------- history

void HVKInStreamerT::RecordChannelEvents() {
    const double t = static_cast<double>(GetStreamTime()) * SecondsPerTick;
    for (const auto& owned : receiver.Channels()) {
        HVKChannelT* c = owned.get();
        std::vector<StreamHistoryEventT>& events = history.channelEvents[c];
        const bool ready = c->IsReady();
        if (events.empty() && ready)
            events.push_back({t, StreamHistoryEventT::kindStart});
        const std::uint32_t changes = c->GetChangeMask();
        if (changes == 0)
            continue;
        if ((changes & HVKChannelT::cmReady) != 0) {
            if (!ready)
                events.push_back({t, StreamHistoryEventT::kindStop});
            else if (!(events.size() == 1 && events[0].kind == StreamHistoryEventT::kindStart))
                events.push_back({t, StreamHistoryEventT::kindStart});
        }
        c->SetChangeMask(0);
    }
    RegisterRecordedSensors();
}
