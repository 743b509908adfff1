#include "ZDReplay.h"

#include "HVKCryptoBox.h"
#include "HVKRecords.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

float F32(const std::uint8_t* p) {
    const std::uint32_t bits = U32(p);
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Interval bounds are signed; nothing lies before the recording start.
std::uint64_t Ticks(std::int64_t t) {
    return t < 0 ? 0u : static_cast<std::uint64_t>(t);
}

// A sample index within a frame; one that does not fit 31 bits counts as 0.
std::uint32_t SampleIndex(std::uint64_t ticks, std::uint32_t rate) {
    const unsigned __int128 i =
        static_cast<unsigned __int128>(ticks) * rate / ZDReplay::TicksPerSecond;
    return i > 0x7FFFFFFFu ? 0u : static_cast<std::uint32_t>(i);
}

constexpr DWORD StopWaitMs = 2000;
constexpr std::size_t GainEntrySize = 16;
constexpr std::size_t GainEntriesAt = 20;
constexpr std::size_t ScaleElementsAt = 12;

} // namespace

ZDReplay::ZDReplay(std::uint32_t code, unsigned char count) : typeCode(code) {
    channelCount = count;
    gainCount = 4;
    cachedProductID = static_cast<std::int32_t>(code & 0xFFFFu);
    company = static_cast<unsigned char>((code >> 16) & 0xFFu);
    canChangeGain = false;
    version = 1;
    serialNumber = 1;
    year = 4;
    replayChannels.resize(count);
}

ZDReplay::~ZDReplay() = default;

const ZDReplay::ReplayChannelT* ZDReplay::GetReplayChannel(unsigned char ch) const {
    return ch < replayChannels.size() ? &replayChannels[ch] : nullptr;
}

// ---------------------------------------------------------------- binding

int ZDReplay::SetChannelInput(unsigned char ch, HVKChannelT* recorded) {
    if (ch >= replayChannels.size())
        return -100;
    replayChannels[ch].recordedChannel = recorded;
    return 0;
}

void ZDReplay::Detach() {
    // The blanked set lives in the reader too.
    for (ReplayChannelT& c : replayChannels) {
        c.recordedChannel = nullptr;
        c.blankedIntervals = nullptr;
        c.nextInterval = 0;
    }
}

bool ZDReplay::HasChannels() const {
    return std::any_of(replayChannels.begin(), replayChannels.end(),
                       [](const ReplayChannelT& c) { return c.recordedChannel != nullptr; });
}

bool ZDReplay::IsChannelBound(unsigned char ch) const {
    return ch < replayChannels.size() && replayChannels[ch].recordedChannel != nullptr;
}

int ZDReplay::SetBlankedIntervals(unsigned char ch, const BlankedIntervalSetT* intervals) {
    if (ch >= replayChannels.size())
        return -100;
    ReplayChannelT& c = replayChannels[ch];
    c.blankedIntervals = intervals != nullptr && !intervals->Empty() ? intervals : nullptr;
    c.nextInterval = 0;
    return 0;
}

void ZDReplay::SetBlankedIntervals(unsigned char ch, const BlankedIntervalSetT& intervals) {
    SetBlankedIntervals(ch, &intervals);
}

int ZDReplay::SetChannelPosition(unsigned char ch, std::uint64_t position) {
    if (ch >= replayChannels.size())
        return -100;
    replayChannels[ch].position = position;
    return 0;
}

void ZDReplay::SetPosition(unsigned char ch, std::uint64_t position) {
    SetChannelPosition(ch, position);
}

void ZDReplay::SetBlankingMode(int mode) {
    blankingMode = mode;
}

int ZDReplay::ApplyConfigData(unsigned char, const std::uint8_t*, std::size_t) {
    return -107;
}

void ZDReplay::SetPlaceholderNames() {
    shortDescr = "Unknown";
    descr = "Unknown Device";
}

std::uint32_t ZDReplay::RecordedRate(unsigned char ch) const {
    const ReplayChannelT* c = GetReplayChannel(ch);
    return c != nullptr && c->recordedChannel != nullptr ? c->recordedChannel->GetSampleRate() : 0u;
}

// ---------------------------------------------------------------- start, stop

int ZDReplay::StartDAQ(unsigned char ch, double rate, bool) {
    AnalogChannelBaseT* record = Channel(ch);
    if (ch >= channelCount || record == nullptr)
        return -100;
    if (!(rate >= 0.1) || rate > maxSampleRate)
        return -100;
    if (deviceActive && rate != adcSampleRate)
        return -104;
    adcSampleRate = rate;
    record->active = true;
    deviceActive = true;
    if (ch < replayChannels.size() && replayChannels[ch].recordedChannel != nullptr)
        replayChannels[ch].recordedChannel->CatchUpToReadEnd();
    return 0;
}

int ZDReplay::StopDAQ(unsigned char ch) {
    AnalogChannelBaseT* record = Channel(ch);
    if (ch >= channelCount || record == nullptr)
        return -100;
    if (!record->active)
        return 0;
    record->active = false;
    for (unsigned char i = 0; i < channelCount; ++i) {
        const AnalogChannelBaseT* other = Channel(i);
        if (other != nullptr && other->active)
            return 0;
    }
    // After the time-out the device stops all the same; only a mutex that
    // was obtained is released.
    const DWORD w = acquisitionMutex != nullptr ? WaitForSingleObject(acquisitionMutex, StopWaitMs)
                                                : WAIT_TIMEOUT;
    deviceActive = false;
    if (w == WAIT_OBJECT_0 || w == WAIT_ABANDONED)
        ReleaseMutex(acquisitionMutex);
    return 0;
}

int ZDReplay::ResizeBuffer(unsigned char) {
    return 0;
}

// ---------------------------------------------------------------- blanked ranges

template <class T>
int ZDReplay::Blank(ReplayChannelT& c, int mode, T* buffer, unsigned int& n, bool advanceOnly,
                    std::vector<std::pair<std::uint32_t, std::uint32_t>>* blanks,
                    std::uint32_t blankOffset) {
    const std::uint32_t r = c.recordedChannel != nullptr ? c.recordedChannel->GetSampleRate() : 0u;
    // Without a rate no sample has a time: nothing moves.
    if (r == 0)
        return 0;
    const std::uint64_t d = static_cast<std::uint64_t>(n) * TicksPerSecond / r;
    const std::uint64_t p = c.position;
    const std::uint64_t e = p + d + 1;
    const unsigned int total = n;
    unsigned int removed = 0;
    // Samples before this one are dealt with: a set out of order never
    // blanks a sample twice.
    std::uint32_t done = 0;
    int result = 0;
    const BlankedIntervalSetT* set = c.blankedIntervals;
    while (set != nullptr && c.nextInterval < set->Size()) {
        const auto& interval = (*set)[c.nextInterval];
        const std::uint64_t s = Ticks(interval.begin.count);
        const std::uint64_t t = Ticks(interval.end.count);
        if (s >= e)
            break;
        if (t > p) {
            const std::uint64_t a = std::max(p, s);
            const std::uint64_t z = std::min(e, t);
            const std::uint32_t first =
                std::max(done, std::min<std::uint32_t>(SampleIndex(a - p, r), total));
            const std::uint32_t last =
                z > a ? std::min<std::uint32_t>(SampleIndex(z - p, r), total) : first;
            if (last > first) {
                done = last;
                if (blanks != nullptr)
                    blanks->emplace_back(blankOffset + first, blankOffset + last);
                if (mode == bmZeros && !advanceOnly) {
                    if (buffer != nullptr)
                        std::fill(buffer + first, buffer + last, T(0));
                    result = 1;
                } else if (mode == bmSkip) {
                    // Indexes count the values removed before in this frame.
                    if (buffer != nullptr && !advanceOnly) {
                        const unsigned int from = last - removed;
                        const unsigned int to = first - removed;
                        std::copy(buffer + from, buffer + (total - removed), buffer + to);
                    }
                    removed += last - first;
                    if (!advanceOnly)
                        result = 2;
                }
            }
            if (z >= e)
                break;
        }
        ++c.nextInterval;
    }
    c.position = e;
    n -= removed;
    return result;
}

int ZDReplay::ApplyBlankedRanges(ReplayChannelT& c, int mode, float* buffer, unsigned int& n,
                                 std::vector<std::pair<std::uint32_t, std::uint32_t>>* blanks,
                                 std::uint32_t blankOffset) {
    return Blank(c, mode, buffer, n, false, blanks, blankOffset);
}

int ZDReplay::ApplyBlankedRanges(ReplayChannelT& c, int mode, short* buffer, unsigned int& n,
                                 std::vector<std::pair<std::uint32_t, std::uint32_t>>* blanks,
                                 std::uint32_t blankOffset) {
    return Blank(c, mode, buffer, n, false, blanks, blankOffset);
}

int ZDReplay::AdvanceBlankedRanges(ReplayChannelT& c, int mode, unsigned int& n,
                                   std::vector<std::pair<std::uint32_t, std::uint32_t>>* blanks) {
    return Blank(c, mode, static_cast<short*>(nullptr), n, true, blanks, 0);
}

void ZDReplay::ApplyFrameBlanks(unsigned char ch, short* values, unsigned int& count) const {
    const ReplayChannelT* c = GetReplayChannel(ch);
    if (c == nullptr)
        return;
    const unsigned int total = count;
    unsigned int removed = 0;
    unsigned int done = 0;
    for (const auto& [b, f] : c->frameBlanks) {
        const unsigned int first = std::max(done, std::min<unsigned int>(b, total));
        const unsigned int last = std::min<unsigned int>(f, total);
        if (last <= first)
            continue;
        done = last;
        if (c->frameBlankMode == bmZeros) {
            if (values != nullptr)
                std::fill(values + first, values + last, short(0));
        } else if (c->frameBlankMode == bmSkip) {
            if (values != nullptr)
                std::copy(values + (last - removed), values + (total - removed),
                          values + (first - removed));
            removed += last - first;
        }
    }
    count -= removed;
}

// ---------------------------------------------------------------- reads

int ZDReplay::CheckRead(unsigned char ch, const void* buffer, bool needsBuffer,
                        unsigned int count) const {
    const AnalogChannelBaseT* record = Channel(ch);
    if (ch >= channelCount || ch >= replayChannels.size() || record == nullptr)
        return -100;
    if (!record->active)
        return -110;
    if (needsBuffer && buffer == nullptr)
        return -112;
    return count == 0 ? 0 : 1;
}

int ZDReplay::ReadPass(unsigned char, float*, unsigned int, unsigned int& got, bool& hasData) {
    got = 0;
    hasData = false;
    return -107;
}

int ZDReplay::ReadPass(unsigned char, short*, unsigned int, unsigned int& got, bool& hasData) {
    got = 0;
    hasData = false;
    return -107;
}

void ZDReplay::BeginFrame(unsigned char) {}

template <class T> int ZDReplay::ReadFrame(unsigned char ch, T* buffer, unsigned int& count) {
    const int check = CheckRead(ch, buffer, sizeof(T) == sizeof(short), count);
    if (check <= 0) {
        if (check < 0)
            count = 0;
        return check;
    }
    ReplayChannelT& c = replayChannels[ch];
    AnalogChannelBaseT* record = Channel(ch);
    c.frameBlanks.clear();
    c.frameBlankMode = blankingMode;
    // The class's sample buffer holds this frame only, whatever it delivers.
    BeginFrame(ch);
    const std::uint32_t rate = RecordedRate(ch);
    if (c.recordedChannel == nullptr || rate == 0) {
        // Unbound: the frame still passes its blanked ranges. Recorded at
        // rate 0: no sample has a time, so position and ranges stay.
        if (c.recordedChannel == nullptr && c.blankedIntervals != nullptr)
            AdvanceBlankedRanges(c, blankingMode, count, &c.frameBlanks);
        if (buffer != nullptr)
            std::fill(buffer, buffer + count, T(0));
        record->valid = false;
        return 0;
    }
    bool valid = true;
    unsigned int delivered = 0;
    // Samples taken from the recording in this frame, blanked ones included.
    std::uint32_t taken = 0;
    for (;;) {
        unsigned int got = 0;
        bool hasData = false;
        T* out = buffer != nullptr ? buffer + delivered : nullptr;
        const int r = ReadPass(ch, out, count - delivered, got, hasData);
        if (r < 0) {
            count = delivered;
            return r;
        }
        got = std::min(got, count - delivered);
        if (got == 0)
            break;
        valid = valid && hasData;
        // Without blanked intervals this only moves the position on.
        const std::uint32_t start = taken;
        taken += got;
        const int b = ApplyBlankedRanges(c, blankingMode, out, got, &c.frameBlanks, start);
        if (b == 1)
            valid = false;
        delivered += got;
        if (b != 2 || delivered >= count)
            break;
    }
    record->valid = valid;
    count = delivered;
    return 0;
}

int ZDReplay::ReadFloatFrame(unsigned char ch, float* buffer, unsigned int& count) {
    return ReadFrame(ch, buffer, count);
}

int ZDReplay::ReadShortFrame(unsigned char ch, short* buffer, unsigned int& count) {
    return ReadFrame(ch, buffer, count);
}

// ---------------------------------------------------------------- configuration items

std::uint16_t ZDReplay::ConfigItemType(const std::uint8_t* item) {
    return U16(item);
}

std::uint16_t ZDReplay::ConfigItemLength(const std::uint8_t* item) {
    return U16(item + 2);
}

int ZDReplay::CheckConfigItem(const std::uint8_t* item) {
    if ((ConfigItemType(item) & 0x8000u) == 0)
        return 0;
    const std::uint16_t length = ConfigItemLength(item);
    if (length < 8)
        return -2;
    std::uint32_t crc = HVKCryptoBox::CalculateCRC32(item, 4);
    crc = HVKCryptoBox::UpdateCRC32(item + 8, length - 8u, crc);
    return crc == U32(item + 4) ? 1 : -1;
}

int ZDReplay::NextConfigItem(const std::uint8_t*& item, std::size_t& remaining) {
    // A rest too short for a type and a length is not read at all.
    if (remaining < 4 || item == nullptr) {
        remaining = 0;
        return -110;
    }
    const std::uint16_t length = ConfigItemLength(item);
    if (length < 4) {
        remaining = 0;
        return -110;
    }
    if (length > remaining || CheckConfigItem(item) < 0)
        return -110;
    remaining -= length;
    item += length;
    return 0;
}

float ZDReplay::ItemFloat(const std::uint8_t* p) {
    return F32(p);
}

int ZDReplay::ApplyCommonItem(unsigned char ch, const std::uint8_t* item, unsigned char gains,
                              float* offsets) {
    const std::uint16_t length = ConfigItemLength(item);
    switch (ConfigItemType(item)) {
    case ciIdentity:
        if (length < 32)
            return -110;
        ApplyIdentityItem(item);
        return 1;
    case ciGainTable:
        if (length < GainEntriesAt)
            return -110;
        ApplyGainTableItem(ch, item, gains, offsets);
        return 1;
    case ciScale:
        if (length < ScaleElementsAt)
            return -110;
        ApplyScaleItem(ch, item);
        return 1;
    default:
        return 0;
    }
}

void ZDReplay::ApplyIdentityItem(const std::uint8_t* item) {
    version = U32(item + 8);
    serialNumber = U32(item + 12);
    year = static_cast<unsigned char>(item[16] + 48);
    company = item[20];
}

void ZDReplay::ApplyGainTableItem(unsigned char ch, const std::uint8_t* item, unsigned char gains,
                                  float* offsets) {
    AnalogChannelBaseT* record = Channel(ch);
    if (record == nullptr || item[8] != 0 || item[9] != ch || (item[14] & 0x08) == 0)
        return;
    // Only the entries that lie inside the item.
    const std::size_t length = ConfigItemLength(item);
    const std::size_t fit = length > GainEntriesAt ? (length - GainEntriesAt) / GainEntrySize : 0;
    const std::size_t entries = std::min<std::size_t>(U16(item + 10), fit);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::uint8_t* entry = item + GainEntriesAt + i * GainEntrySize;
        const unsigned char g = entry[0] & 0x0F;
        if (g >= gains || g >= record->gainMultipliers.size())
            continue;
        record->gainMultipliers[g] = F32(entry + 8);
        offsets[g] = F32(entry + 4);
    }
}

void ZDReplay::ApplyScaleItem(unsigned char ch, const std::uint8_t* item) {
    AnalogChannelBaseT* record = Channel(ch);
    if (record == nullptr || item[8] != 0 || item[9] != ch || item[11] > 3)
        return;
    const std::size_t length = ConfigItemLength(item);
    std::size_t rest = length - ScaleElementsAt;
    const std::uint8_t* p = item + ScaleElementsAt;
    unsigned int k = U16(item + 10) & 0x3FFu;
    while (k > 0 && rest > 4) {
        --k;
        const std::uint8_t h0 = p[0], h1 = p[1], h2 = p[2], h3 = p[3];
        p += 4;
        rest -= 4;
        if (h0 != 2 || (h1 & 0xF8) != 8 || h2 != 0 || h3 != 0)
            continue;
        const unsigned int f = h1 & 7u;
        const std::size_t lead = (f & 1u) ? 4 : 0;
        const std::size_t value = (f & 2u) ? 4 : 0;
        const std::size_t trail = ((f & 4u) ? 4 : 0) + 4;
        // An element that does not fit ends the walk.
        if (lead + value + trail > rest)
            return;
        record->scale = value != 0 ? F32(p + lead) : 1.0f;
        p += lead + value + trail;
        rest -= lead + value + trail;
    }
}
