#include "HVKIndex.h"

#include "HVKRecords.h"

#include <algorithm>
#include <vector>

void AmplitudeArrayT::WriteRecordBody(std::uint8_t* out) const {
    HVK::PutU48(out, StartTime);
    HVK::PutU48(out + 6, EndTime);
    std::size_t i = 12;
    for (std::uint8_t v : Values) {
        out[i++] = v;
    }
}

void NavigationDataT::AddEntry(std::uint8_t packetType, std::uint64_t time, std::uint64_t position,
                               std::uint8_t kind) {
    switch (packetType) {
    case HVK::ptData:
        if (time >= nextDataTime_) {
            data_.push_back({time, position, kind});
            nextDataTime_ = time + DataInterval;
        }
        break;
    case HVK::ptDescription:
        description_.push_back({time, position, kind});
        break;
    case HVK::ptIndex:
        lastIndexPosition_ = position;
        break;
    default:
        other_.push_back(position);
        break;
    }
}

std::uint64_t NavigationDataT::IndexRecordsLength() const {
    std::uint64_t n = HVK::RecordHeadSize + 8;
    if (!description_.empty()) {
        n += HVK::RecordHeadSize + 11 * description_.size();
    }
    if (!data_.empty()) {
        n += HVK::RecordHeadSize + 10 * data_.size();
    }
    if (!other_.empty()) {
        n += HVK::RecordHeadSize + 4 * other_.size();
    }
    return n;
}

void NavigationDataT::AddIndexRecords(PacketPoolT& pool, std::uint64_t streamTime,
                                      std::uint64_t position, std::uint64_t leadingBytes) const {
    // Times and positions count back from the index packet; positions keep
    // their low 32 bits (the writer keeps index packets less than 2 GB apart).
    const auto back32 = [position](std::uint64_t p) {
        return static_cast<std::uint32_t>(position - p);
    };
    if (!description_.empty()) {
        auto& r = pool.AddRecord(HVK::rtDescriptionIndex, 0, 0);
        std::uint8_t* b = r.AllocBody(static_cast<int>(11 * description_.size()));
        for (const auto& e : description_) {
            HVK::PutU48(b, streamTime - e.Time);
            HVK::PutU32(b + 6, back32(e.Position));
            b[10] = e.Kind;
            b += 11;
        }
    }
    if (!data_.empty()) {
        auto& r = pool.AddRecord(HVK::rtDataIndex, 0, 0);
        std::uint8_t* b = r.AllocBody(static_cast<int>(10 * data_.size()));
        for (const auto& e : data_) {
            HVK::PutU48(b, streamTime - e.Time);
            HVK::PutU32(b + 6, back32(e.Position));
            b += 10;
        }
    }
    if (!other_.empty()) {
        auto& r = pool.AddRecord(HVK::rtOtherIndex, 0, 0);
        std::uint8_t* b = r.AllocBody(static_cast<int>(4 * other_.size()));
        for (std::uint64_t p : other_) {
            HVK::PutU32(b, back32(p));
            b += 4;
        }
    }
    auto& trailer = pool.AddRecord(HVK::rtIndexTrailer, 0, 0);
    std::uint8_t* b = trailer.AllocBody(8);
    HVK::PutU32(b, lastIndexPosition_ != 0 ? back32(lastIndexPosition_) : 0);
    // Distance from the sync word to the closing record.
    HVK::PutU32(b + 4, static_cast<std::uint32_t>(HVK::SyncSize + HVK::HeaderSize + leadingBytes +
                                                  IndexRecordsLength()));
}

void NavigationDataT::ClearEntries() {
    description_.clear();
    data_.clear();
    other_.clear();
}

void NavigationDataT::StartStream() {
    lastIndexPosition_ = 0;
    nextDataTime_ = 0;
}

// ---------------------------------------------------------------- amplitude summaries (reading side)

AmplitudeArrayT::AmplitudeArrayT(std::uint64_t start, std::uint64_t step, const std::uint8_t* bytes,
                                 std::size_t count)
    : Values(bytes, bytes + count), StartTime(start), CycleLength(step),
      EndTime(start + step * count) {}

bool AmplitudeArrayT::Append(std::uint64_t start, std::uint64_t step, const std::uint8_t* bytes,
                             std::size_t count) {
    if (step != CycleLength || start != EndTime) {
        return false;
    }
    Values.insert(Values.end(), bytes, bytes + count);
    EndTime += step * count;
    return true;
}

namespace {

void AddAmplitudeRecord(PacketPoolT& pool, HVKChannelT& channel, std::uint64_t start,
                        std::uint64_t end, const std::deque<std::uint8_t>& values,
                        std::size_t first, std::size_t last) {
    auto& r = pool.AddRecord(HVK::rtAmplitude, channel.GetChannelNumber(), channel.NextRecordNumber());
    std::uint8_t* out = r.AllocBody(static_cast<int>(12 + (last - first)));
    HVK::PutU48(out, start);
    HVK::PutU48(out + 6, end);
    std::copy(values.begin() + static_cast<std::ptrdiff_t>(first),
              values.begin() + static_cast<std::ptrdiff_t>(last), out + 12);
}

// Start, end and entry count of a record 22: 0, or the code that refuses it.
int ReadAmplitudeHead(const HVKPacketHeaderT& record, std::uint64_t& start, std::uint64_t& end,
                      std::uint64_t& n) {
    if (record.Type != HVK::rtAmplitude) {
        return 16;
    }
    if (record.BodyLength() <= 12 || record.Body() == nullptr) {
        return 256;
    }
    start = HVK::GetU48(record.Body());
    end = HVK::GetU48(record.Body() + 6);
    n = static_cast<std::uint64_t>(record.BodyLength()) - 12;
    return 0;
}

} // namespace

bool AmplitudeArrayT::WriteRange(PacketPoolT& pool, HVKChannelT& channel, std::uint64_t from,
                                 std::uint64_t to) const {
    if (StartTime >= to || from >= EndTime) {
        return false;
    }
    if (StartTime >= from && EndTime <= to) {
        AddAmplitudeRecord(pool, channel, StartTime, EndTime, Values, 0, Values.size());
        return true;
    }
    if (CycleLength == 0) {
        // No entry can be located; nothing of the array is written.
        return true;
    }
    std::uint64_t first = 0;
    std::uint64_t cutStart = StartTime;
    if (from > StartTime) {
        first = (from - StartTime) / CycleLength;
        cutStart = StartTime + first * CycleLength;
    }
    std::uint64_t last = Values.size();
    std::uint64_t cutEnd = EndTime;
    if (to < EndTime) {
        last = std::min<std::uint64_t>((to - StartTime) / CycleLength, Values.size());
        cutEnd = StartTime + last * CycleLength;
    }
    if (first < last) {
        AddAmplitudeRecord(pool, channel, cutStart, cutEnd, Values, first, last);
    }
    return true;
}

int AmplitudeSummary::AddRecord(std::vector<AmplitudeArrayT>& summary,
                                const HVKPacketHeaderT& record) {
    std::uint64_t start = 0, end = 0, n = 0;
    if (const int code = ReadAmplitudeHead(record, start, end, n); code != 0) {
        return code;
    }
    if (end <= start) {
        return 0;
    }
    const std::uint8_t* body = record.Body();
    const std::uint64_t step = (end - start) / n;
    if (step == 0) {
        return 0;
    }
    if (summary.empty() || !summary.back().Append(start, step, body + 12, n)) {
        summary.emplace_back(start, step, body + 12, n);
    }
    return 0;
}

void AmplitudeSummary::WriteRange(const std::vector<AmplitudeArrayT>& summary, PacketPoolT& pool,
                                  HVKChannelT& channel, std::uint64_t from, std::uint64_t to) {
    bool wrote = false;
    for (const AmplitudeArrayT& a : summary) {
        if (a.WriteRange(pool, channel, from, to)) {
            wrote = true;
        } else if (wrote) {
            break;
        }
    }
}

int TrimAmplitudeRecord(HVKPacketHeaderT& record, std::uint64_t from) {
    std::uint64_t start = 0, end = 0, n = 0;
    if (const int code = ReadAmplitudeHead(record, start, end, n); code != 0) {
        return code;
    }
    if (start >= from) {
        return 0;
    }
    const std::uint8_t* body = record.Body();
    const std::uint64_t step = end > start ? (end - start) / n : 0;
    if (end <= from || step == 0) {
        // Wholly before from, or no step to cut by: no reader hands it on.
        record.Type = HVK::rtStreamStartText;
        record.SetBody(nullptr, 0);
        record.Length = HVK::RecordHeadSize;
        return 0;
    }
    const std::uint64_t k = (end - from + step - 1) / step;
    if (k >= n) {
        return 0;
    }
    std::vector<std::uint8_t> kept(body + 12 + (n - k), body + 12 + n);
    std::uint8_t* out = record.AllocBody(static_cast<int>(k + 12));
    HVK::PutU48(out, end - step * k);
    HVK::PutU48(out + 6, end);
    std::copy(kept.begin(), kept.end(), out + 12);
    record.Length = static_cast<std::uint32_t>(HVK::RecordHeadSize + k + 12);
    return 0;
}
