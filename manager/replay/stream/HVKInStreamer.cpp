/*
 * Plays a chain of recorded files as one stream: a header is found and held, then its packet is
 * read or skipped, and ReadUntil repeats this until a step covers the target time. The flag
 * headerPending links these calls, since reading a packet needs a held header and a held packet of
 * type 0 stands for the end. Result codes are ORed into status, and once it exceeds 3 the packet
 * calls refuse to work. A seek replays the description packets from a key frame up to the data
 * position before it advances, so that the channels are set up. Stream times count 8000 ticks a
 * second, while target, stepStart and stepEnd count fine ticks.
 */
#include "HVKInStreamer.h"

#include "HVKCipher.h"
#include "HVKPacket.h"
#include "VAZInput.h"
#include "ZDDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr std::int64_t FinePerTick = 65536; // 524,288,000 / 8000
constexpr std::int64_t OneSecond = 524288000;
// Data packets starting this long before the target are skipped unread.
constexpr std::int64_t SkipLead = 629145600; // 1.2 s
// Slack in seconds when times are compared, far below one stream tick of 0.000125 s, so rounding
// in the conversions does not decide a case.
constexpr double Tolerance = 0.000001;

// Stream ticks to fine ticks; file times can be anything, so the product
// saturates instead of overflowing.
std::int64_t ToFine(std::int64_t ticks) {
    // The largest tick count whose product still fits, 2^47 - 1; one tick more would overflow.
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / FinePerTick;
    if (ticks > limit)
        return std::numeric_limits<std::int64_t>::max();
    if (ticks < -limit)
        return -std::numeric_limits<std::int64_t>::max();
    return ticks * FinePerTick;
}

// An overflow needs both operands to have the same sign, so the sign of b alone tells which end to
// saturate to.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<std::int64_t>::max()
                     : std::numeric_limits<std::int64_t>::min();
    return r;
}

// floor(x) as a 64-bit count; times from a file can be anything, so the
// conversion saturates (NaN gives 0).
std::int64_t FloorToCount(double x) {
    if (std::isnan(x))
        return 0;
    x = std::floor(x);
    // The bound lies just below 2^63 (about 9.223e18), so the cast further down only sees values
    // that fit; casting a larger double would be undefined.
    if (x >= 9.2e18)
        return std::numeric_limits<std::int64_t>::max();
    if (x <= -9.2e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(x);
}

// Collects a read's code; true when reading must stop.
bool Stops(int& result, int code) {
    // Codes gather by OR, so 1 followed by 2 gives 3 and reading goes on, while a code such as 32
    // stops it. Bits are not taken back, so a stop stays a stop for the rest of the call.
    result |= code;
    return result > 3;
}

} // namespace

// A file that does not open still becomes the current one, so currentFile is never null
// afterwards. The failure shows only in status, whose value 352 then makes the packet calls
// refuse.
HVKInStreamerT::HVKInStreamerT(const UnicodeString& firstFileName) : receiver(nullptr) {
    AppendFile(firstFileName);
    currentFile = files.At(static_cast<std::size_t>(files.currentFileIndex));
    receiver.SetFile(currentFile);
    receiver.Reset(false);
    status = currentFile->GetState() != 0 ? rcCannotOpen : 0;
    ClearCommitMark();
}

HVKInStreamerT::~HVKInStreamerT() {
    // The devices refer to this reader's blankedIntervals, so they must let go before it is
    // destroyed. The mapped inputs must therefore still exist at this point.
    for (const auto& [channel, input] : inputMap) {
        if (ReplayDeviceLinkT* device = ReplayDeviceOf(input))
            device->Detach();
    }
}

// ---------------------------------------------------------------- files

int HVKInStreamerT::AppendFile(const UnicodeString& name) {
    if (files.Empty())
        files.currentFileIndex = 0;
    auto file = std::make_unique<RawByteFileT>();
    file->Open(name, RawByteFileT::ModeRead);
    files.Append(std::move(file));
    return 0;
}

// IsAtEnd is also true after an error, hence the extra status test. The end has to be judged
// before the file is appended and the held end marker is dropped.
void HVKInStreamerT::OpenFile(const UnicodeString& name) {
    // Standing at the end of the stream, the rounds may have moved the
    // target on past the last step played, although nothing was played
    // there; the follow-on file's first data packets begin where that step
    // ended, and a target beyond them would pass them over unplayed.
    const bool atStreamEnd = IsAtEnd() && status <= 3;
    AppendFile(name);
    // True whenever a file was already there. The newest file becomes current, even if others lie
    // between it and the one being read.
    if (static_cast<std::size_t>(files.currentFileIndex) + 1 < files.Count()) {
        files.currentFileIndex = static_cast<int>(files.Count()) - 1;
        currentFile = files.At(files.Count() - 1);
        receiver.SetFile(currentFile);
        // A header held from the previous file went with it.
        headerPending = false;
        if (atStreamEnd && target > stepEnd)
            target = stepEnd;
    }
}

// Leaves headerPending alone: SelectFile clears it afterwards, and ReadHeaderOrNextFile goes
// straight on to the next header.
void HVKInStreamerT::ChangeToFile(std::size_t i) {
    files.currentFileIndex = static_cast<int>(i);
    currentFile = files.At(i);
    currentFile->Seek(0, 0);
    receiver.SetFile(currentFile);
}

bool HVKInStreamerT::SelectFile(std::size_t i) {
    if (i >= files.Count())
        return false;
    // A file that is already current keeps its read position, but a held header is dropped either
    // way. Callers that need a certain place must seek after this call.
    if (static_cast<int>(i) != files.currentFileIndex)
        ChangeToFile(i);
    headerPending = false;
    return true;
}

// ---------------------------------------------------------------- packets

int HVKInStreamerT::ReadHeaderOrNextFile() {
    if (status > 3)
        return rcNotAllowed;
    // Repeated calls are harmless: the held header stays until ReadPacket or SkipCurrentPacket
    // uses it up, or a reposition drops it.
    if (headerPending)
        return 0;
    // Taken before the search, which moves the file position; the tests below need to know where
    // the unmatched bytes began.
    std::uint64_t from = SearchStart();
    int code = receiver.NextHeader();
    while (code == HVKRx::rcNoPacket) {
        bool atEnd = (currentFile->GetState() & RawByteStreamT::StateEof) != 0;
        if (!receiver.IsTornTail() && !atEnd) {
            // Bytes that are no packet: garbage when a packet follows, else
            // the damaged end of the file.
            if (probing || !NoPacketAfter(from))
                break;
            NoteDamagedEnd(from);
            atEnd = true;
        } else if (!receiver.IsTornTail() && !probing) {
            // Bytes at the end that do not even begin a packet.
            std::int64_t size = currentFile->GetSize();
            if (size > 0 && from < static_cast<std::uint64_t>(size))
                NoteDamagedEnd(from);
        }
        // A packet cut short, or the start of one (part of a sync word).
        std::int64_t size = currentFile->GetSize();
        if (receiver.IsTornTail() || (size > 0 && from < static_cast<std::uint64_t>(size)))
            endedEarly = true;
        std::size_t next = static_cast<std::size_t>(files.currentFileIndex) + 1;
        if (next >= files.Count()) {
            // Code 0 together with headerPending, set below, makes the end look like a held packet
            // of type 0. That is what IsAtEnd and the reading loops test for.
            code = 0; // the end of the stream
            break;
        }
        ChangeToFile(next);
        from = 0;
        code = receiver.NextHeader();
    }
    // Set even when the search failed, so the same place is not searched again until the caller
    // skips or repositions.
    status |= code;
    headerPending = true;
    return code;
}

std::uint64_t HVKInStreamerT::SearchStart() const {
    // A header whose body was neither read nor skipped: the receiver skips it.
    if (receiver.GetState() == HVKRx::stHeader)
        return receiver.GetPacketPosition() + HVK::SyncSize + receiver.GetPacketLength();
    return currentFile->GetPosition();
}

std::uint8_t HVKInStreamerT::PacketAvailable() const {
    return receiver.GetPacketType();
}

// A return of 0 can also mean that the damaged end was reached, so a caller that goes on to use
// the packet must check that PacketAvailable is not 0, as ScanNavigation does.
int HVKInStreamerT::ReadPacket() {
    if (status > 3 || !headerPending)
        return rcNotAllowed;
    const std::uint64_t position = receiver.GetPacketPosition();
    int code = receiver.DispatchCurrentPacket();
    if (code == HVKRx::rcBadTag && !probing && NoPacketAfter(position)) {
        // The last packet fails its tag and nothing follows: the damaged
        // end. The reader stands at the end of the stream.
        NoteDamagedEnd(position);
        receiver.Reset(true);
        headerPending = true;
        return 0;
    }
    status |= code;
    headerPending = false;
    return code;
}

// Looks ahead without disturbing the reading: the file position is put back at the end. Where
// nothing can be established (no size, no cipher, a failed read) it returns false, so no damaged
// end is reported on a guess.
bool HVKInStreamerT::NoPacketAfter(std::uint64_t from) const {
    RawByteFileT* file = currentFile;
    const std::int64_t size = file->GetSize();
    StreamCryptoT* crypto = StreamCrypto();
    if (size <= 0 || crypto == nullptr)
        return false;
    const auto end = static_cast<std::uint64_t>(size);
    const std::uint64_t keep = file->GetPosition();
    constexpr std::size_t Lead = HVK::SyncSize + HVK::HeaderSize;
    constexpr std::size_t Chunk = 65536;
    std::vector<std::uint8_t> bytes;
    bool found = false;
    // Chunks overlap by a sync word and header, so none is missed at a seam.
    for (std::uint64_t at = from + 1; at + Lead <= end && !found; at += Chunk) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(Chunk + Lead, end - at));
        bytes.assign(n, 0);
        file->ClearErrorAndSeek(static_cast<std::int64_t>(at));
        if (file->Read(bytes.data(), static_cast<int>(n)) != static_cast<int>(n)) {
            found = true; // unreadable: no finding
            break;
        }
        for (std::size_t i = 0; i + Lead <= n && i < Chunk && !found; ++i) {
            if (std::memcmp(bytes.data() + i, HVK::SyncWord, HVK::SyncSize) != 0)
                continue;
            // Deciphered in a copy, because the bytes in the buffer may still hold the start of a
            // later candidate.
            std::uint8_t clear[HVK::HeaderSize];
            std::memcpy(clear, bytes.data() + i + HVK::SyncSize, HVK::HeaderSize);
            crypto->DecipherHeader(clear);
            if (HeaderChecksum(clear, 15) != clear[15])
                continue;
            const HVKHeaderT h = HVKHeaderT::Parse(clear);
            // The length counts the header but not the sync word. A packet that would run past the
            // file's end does not count as following, and the search goes on.
            found = h.Length >= HVK::HeaderSize && at + i + HVK::SyncSize + h.Length <= end;
        }
    }
    file->ClearErrorAndSeek(static_cast<std::int64_t>(keep));
    return !found;
}

// Keeps the earliest place, by file first and then by byte: byte 900 of file 0 replaces byte 500
// of file 1, and byte 950 of file 0 is then ignored.
void HVKInStreamerT::NoteDamagedEnd(std::uint64_t at) {
    const int file = files.currentFileIndex;
    if (damagedEndFile < 0 || file < damagedEndFile ||
        (file == damagedEndFile && at < damagedEndAt)) {
        damagedEndFile = file;
        damagedEndAt = at;
    }
}

int HVKInStreamerT::SkipCurrentPacket() {
    if (status > 3)
        return rcNotAllowed;
    headerPending = false;
    int code = receiver.SkipPacket();
    status |= code;
    return code;
}

bool HVKInStreamerT::IsAtEnd() const {
    // An error counts as the end too, so a loop that waits for the end also stops when reading has
    // failed.
    return (headerPending && PacketAvailable() == 0) || status > 3;
}

// ---------------------------------------------------------------- times

std::int64_t HVKInStreamerT::GetStreamTime() const {
    // A packet time of 0 means there is none. At the end of the stream the result is then one
    // second past the recording's end, so it lies beyond the recorded times. Packets before
    // startTime give negative values.
    auto t = static_cast<std::int64_t>(receiver.GetPacketTime());
    if (t > 0)
        return t - static_cast<std::int64_t>(startTime);
    if (headerPending && PacketAvailable() == 0)
        return FloorToCount((GetEndSeconds() + 1.0) * 8000.0);
    return t;
}

std::int64_t HVKInStreamerT::GetRelativePacketTime() const {
    // The unsigned difference wraps and the cast turns it negative: packet time 100 with startTime
    // 300 gives -200.
    return static_cast<std::int64_t>(receiver.GetPacketTime() - startTime);
}

double HVKInStreamerT::GetEndSeconds() const {
    return static_cast<double>(endTime) * 1.25e-4;
}

std::uint64_t HVKInStreamerT::GetPacketDuration() const {
    return receiver.GetPacketDuration();
}

// ---------------------------------------------------------------- positioning

int HVKInStreamerT::ReadUntil(bool force, bool exact) {
    // Without force, a step that still reaches beyond the target is enough and nothing is read.
    // The comparison is signed, because a target made from a negative time would otherwise look
    // huge.
    if (!force && static_cast<std::int64_t>(stepEnd) > static_cast<std::int64_t>(target))
        return 0;
    int result = 0;
    ResetChannels(0);
    for (;;) {
        ReadHeaderOrNextFile();
        std::uint8_t type = PacketAvailable();
        if (type == 0 || status > 3)
            return result;
        std::int64_t t = GetStreamTime();
        std::int64_t tFine = ToFine(t);
        auto goal = static_cast<std::int64_t>(target);
        if (tFine > goal) {
            // A gap: zeros up to the held packet, at most one second a call.
            std::int64_t gap = tFine - goal;
            // With the target at 2 s and the held packet at 5 s, this call yields one second of
            // zeros. The packet's header stays held, so later calls fill the rest and then read
            // it.
            if (gap > OneSecond)
                gap = OneSecond;
            ResetChannels(static_cast<std::uint64_t>(gap));
            // Zero means no channel produced anything for the gap, so there is nothing to play
            // there and the target jumps straight to the packet.
            std::uint64_t latest = receiver.GetLatestChannelEnd();
            if (latest == 0)
                target = static_cast<std::uint64_t>(tFine);
            PositionDevices(target);
            stepStart = target;
            stepEnd = target + latest;
            return result;
        }
        if (type == HVK::ptDescription) {
            // Description packets are read however far they lie before the target, because the
            // data packets after them depend on the channel settings they carry.
            if (Stops(result, ReadPacket()))
                return result;
            continue;
        }
        if (type != HVK::ptData) {
            SkipCurrentPacket();
            continue;
        }
        // With the target at 10 s, a data packet at 8.7 s is skipped but one at exactly 8.8 s is
        // read. This relies on no data packet lasting longer than SkipLead.
        if (goal > SaturatingAdd(tFine, SkipLead)) {
            if (Stops(result, SkipCurrentPacket()))
                return result;
            continue;
        }
        if (Stops(result, ReadPacket()))
            return result;
        std::int64_t endFine =
            ToFine(SaturatingAdd(t, static_cast<std::int64_t>(GetPacketDuration())));
        // A packet that ends exactly at the target does not cover it; the next one is wanted. For
        // a packet from 10.0 to 10.5 s and a target of 10.2 s, exact skips 0.2 s into it,
        // otherwise the target moves back to 10.0 s.
        if (endFine > goal) {
            stepStart = static_cast<std::uint64_t>(tFine);
            stepEnd = static_cast<std::uint64_t>(endFine);
            if (exact && static_cast<std::int64_t>(target) > static_cast<std::int64_t>(stepStart))
                SkipChannels(target - stepStart);
            else
                target = stepStart;
            PositionDevices(target);
            return result;
        }
        // The packet ended before the target, so its samples must not be left in front of those of
        // the next one.
        ResetChannels(0);
    }
}

// ReadUntil may move target back to the start of the step, so the wanted place is taken from
// position afterwards. With noPosition the target stays where ReadUntil left it.
void HVKInStreamerT::AdvanceTo(std::uint64_t position, bool noPosition) {
    target = position;
    ReadUntil(false, false);
    if (status > 3 || noPosition)
        return;
    if (position > stepStart)
        SkipChannels(position - stepStart);
    PositionDevices(target);
}

void HVKInStreamerT::SeekToTime(double seconds, bool noPosition) {
    if (std::isnan(seconds))
        seconds = 0.0;
    // The end is checked before the start on purpose: in a recording of 0.4 s, a seek to 5 s first
    // gives -0.6 s, which the next test turns into 0.
    if (seconds - Tolerance > GetEndSeconds())
        seconds = GetEndSeconds() - 1.0;
    if (seconds + Tolerance < GetStartSeconds())
        seconds = 0.0;
    SeekToNavigationEntry(seconds);
    AdvanceTo(static_cast<std::uint64_t>(FloorToCount(seconds * static_cast<double>(OneSecond))),
              noPosition);
}

int HVKInStreamerT::SeekToNavigationEntry(double seconds) {
    // Clearing stepEnd also makes the ReadUntil that follows in AdvanceTo read afresh instead of
    // being content with the old step.
    ClearTarget();
    int result = 0;
    double s = seconds;
    int dataFile = files.currentFileIndex;
    std::uint64_t dataPosition = history.FindDataFrame(s, &dataFile);
    // Has to be taken before the file is changed or the receiver reset, since it comes from the
    // packet the receiver holds now.
    double current = static_cast<double>(GetStreamTime()) * 1.25e-4;
    HVKHistoryT::FrameRefT frame = history.FindKeyFrame(s);
    const HVKHistoryT::FrameRefT end = history.FrameListEnd();
    if (frame == end) {
        result |= rcNotAllowed;
        status |= rcNotAllowed;
        return result;
    }
    // Positions of one file are never sought in another.
    if (dataFile < 0 || !SelectFile(static_cast<std::size_t>(dataFile))) {
        result |= rcNotAllowed;
        status |= rcNotAllowed;
        return result;
    }
    // Standing already between the key frame and the wanted time, the channels know the earlier
    // descriptions, so the replay can begin at the current time.
    if (current + Tolerance < s && current - Tolerance > history.frameList[frame].time)
        frame = history.FindFrameFrom(frame, current);
    receiver.ClearChannelBlocks();
    // Replays the descriptions in file order up to the data packet. An entry that turns out to be
    // no description means the index does not fit the file, and status then blocks further
    // reading.
    for (; frame != end; ++frame) {
        const HVKHistoryT::FrameListElemT& elem = history.frameList[frame];
        if (elem.file != dataFile ||
            static_cast<std::int64_t>(elem.position) >= static_cast<std::int64_t>(dataPosition))
            break;
        currentFile->ClearErrorAndSeek(static_cast<std::int64_t>(elem.position));
        receiver.Reset(false);
        headerPending = false;
        result |= ReadHeaderOrNextFile();
        if (PacketAvailable() == HVK::ptDescription) {
            result |= ReadPacket();
        } else {
            result |= rcNotAllowed;
            status |= rcNotAllowed;
        }
        // A frame at a file's end must not carry the reading into the next file.
        if (files.currentFileIndex != dataFile)
            SelectFile(static_cast<std::size_t>(dataFile));
    }
    // The replay left the file behind the last description, so the reader is put on the data
    // packet with no header held.
    currentFile->ClearErrorAndSeek(static_cast<std::int64_t>(dataPosition));
    receiver.Reset(false);
    headerPending = false;
    RebuildIntervals();
    return result;
}

// Goes to the start of the current file, not of the first one. The result is the whole gathered
// status, so an earlier error shows here as well.
int HVKInStreamerT::Rewind() {
    currentFile->ClearErrorAndSeek(0);
    receiver.Reset(false);
    headerPending = false;
    if (currentFile->GetState() != 0)
        status |= rcFileFailed;
    receiver.ClearChannelBlocks();
    for (const auto& channel : receiver.Channels()) {
        channel->SetReady(0);
        // ORed in, so changes that were already marked and not yet handled are kept.
        channel->SetChangeMask(channel->GetChangeMask() | 0x2F8);
        channel->ResetRecordCount();
        channel->Sensor().SetQuantity(0);
    }
    RebuildIntervals();
    ClearTarget();
    return status;
}

void HVKInStreamerT::ClearTarget() {
    stepStart = 0;
    stepEnd = 0;
    target = 0;
}

// The receiver counts from the start of the step, so stepStart must be right before this is
// called.
void HVKInStreamerT::UpdateTarget() {
    target = stepStart + receiver.GetReadEndTime();
}

// The distance counts from stepStart, not from the present target. The target is then taken from
// where the receiver arrived.
int HVKInStreamerT::SkipChannels(std::uint64_t delta) {
    receiver.SkipChannelsTo(delta);
    UpdateTarget();
    return 0;
}

void HVKInStreamerT::ResetChannels(std::uint64_t gap) {
    if (gap == 0)
        receiver.ClearChannelBlocks();
    else
        receiver.RestartChannels(gap);
}

void HVKInStreamerT::ClearCommitMark() {
    commitMark = CommitMarkT{};
}

// Leaves dataFrameList and wallClock alone; LoadNavigation clears those itself when it gives up an
// index.
void HVKInStreamerT::ResetHistory() {
    history.channelEvents.clear();
    history.frameList.clear();
    history.keyFrameList.clear();
}

// ---------------------------------------------------------------- inputs and devices

void HVKInStreamerT::SetInputForChannel(HVKChannelT* channel, VAZInput* input) {
    inputMap[channel] = input;
}

VAZInput* HVKInStreamerT::GetInputForChannel(HVKChannelT* channel) const {
    auto it = inputMap.find(channel);
    return it == inputMap.end() ? nullptr : it->second;
}

void HVKInStreamerT::ClearInputMap() {
    // Drops the pairs without detaching the devices; the destructor reaches only those that are
    // mapped at that time.
    inputMap.clear();
}

ReplayDeviceLinkT* HVKInStreamerT::ReplayDeviceOf(VAZInput* input) {
    if (input == nullptr)
        return nullptr;
    // The cast gives null for a device of another kind, which is why the loops over inputMap test
    // the result before using it.
    return dynamic_cast<ReplayDeviceLinkT*>(input->GetDevice());
}

// The position is in fine ticks. The channel index goes along with it, so a device can tell which
// channel the position is for.
void HVKInStreamerT::PositionDevices(std::uint64_t position) {
    for (const auto& [channel, input] : inputMap) {
        if (ReplayDeviceLinkT* device = ReplayDeviceOf(input))
            device->SetPosition(channel->GetChannelIndex(), position);
    }
}

void HVKInStreamerT::SetReplayDeviceMode(int mode) {
    for (const auto& [channel, input] : inputMap) {
        if (ReplayDeviceLinkT* device = ReplayDeviceOf(input))
            device->SetBlankingMode(mode);
    }
}
