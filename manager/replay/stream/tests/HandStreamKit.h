// Small recordings put together packet by packet under the test keys, for
// the navigation and history tests: description packets that switch
// channels on and off, data packets, comment blocks and index packets whose
// entries and back references are computed as the writer computes them.
#pragma once

#include "HVKCipher.h"
#include "HVKPacket.h"
#include "PacketTestKit.h"
#include "StreamKeys.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace handstream {

using packettest::Bytes;

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Seconds to stream ticks.
inline std::uint64_t Ticks(double seconds) {
    return static_cast<std::uint64_t>(seconds * 8000.0 + 0.5);
}

class HandStreamT {
public:
    static constexpr std::uint32_t StreamId = 0x5a17c0de;
    // Data packets start here; earlier packets lie before the recording start.
    static constexpr std::uint64_t Origin = 80000;

    HandStreamT() : crypto_(packettest::TestKeys()) {}

    // A stream record (channel 0) with the next stream record counter.
    Bytes StreamRecord(std::uint8_t type, const Bytes& payload) {
        return Record(type, 0, ++streamCounter_, payload);
    }
    // A channel record with the channel's next record counter.
    Bytes ChannelRecord(std::uint8_t type, std::uint32_t channel, const Bytes& payload) {
        return Record(type, channel, ++channelCounters_[channel], payload);
    }

    // The stream start packet with its text.
    std::uint64_t Start(const std::string& text, std::uint64_t time = Origin) {
        Bytes payload{0, 0};
        payload.insert(payload.end(), text.begin(), text.end());
        payload.push_back(0);
        return Add(HVK::ptStreamStart, time, StreamRecord(HVK::rtStreamStartText, payload));
    }

    // A description packet. ready: per channel, its ready flag; full: with
    // the stream identifier (a key frame); wallClock > 0: with a wall clock.
    std::uint64_t Description(double seconds, const std::map<std::uint32_t, bool>& ready,
                              bool full = false, double wallClock = -1.0,
                              std::uint64_t origin = Origin) {
        Bytes records;
        if (full) {
            Bytes id(4);
            HVK::PutU32(id.data(), StreamId);
            records = records + StreamRecord(HVK::rtSegmentId, id);
        }
        if (wallClock > 0) {
            Bytes w(8);
            HVK::PutF64(w.data(), wallClock);
            records = records + StreamRecord(HVK::rtWallClock, w);
        }
        for (const auto& [channel, on] : ready)
            records = records + ChannelRecord(HVK::rtChannelDescription, channel,
                                              {static_cast<std::uint8_t>(on ? 0x80 : 0)});
        return Add(HVK::ptDescription, origin + Ticks(seconds), records,
                   static_cast<std::uint8_t>(full ? 1 : 2));
    }

    // A description packet that changes only a channel's gain.
    std::uint64_t GainChange(double seconds, std::uint32_t channel, std::uint8_t gain) {
        return Add(HVK::ptDescription, Origin + Ticks(seconds),
                   ChannelRecord(HVK::rtGainFilter, channel, {2, gain, 0}), 2);
    }

    // A data packet of 1/16 s of 16-bit samples for each channel.
    std::uint64_t Data(double seconds, const std::vector<std::uint32_t>& channels,
                       std::uint64_t origin = Origin) {
        Bytes records;
        Bytes duration(2);
        HVK::PutU16(duration.data(), 500);
        records = records + StreamRecord(HVK::rtCycleDuration, duration);
        for (std::uint32_t channel : channels)
            records = records + ChannelRecord(HVK::rtRawSamples, channel, Bytes(2 * 16, 0x11));
        return Add(HVK::ptData, origin + Ticks(seconds), records);
    }

    // A comment packet with one plain comment.
    std::uint64_t Comment(double seconds, const std::string& text) {
        Bytes payload{0, 0};
        payload.insert(payload.end(), text.begin(), text.end());
        payload.push_back(0);
        return Add(HVK::ptComments, Origin + Ticks(seconds), StreamRecord(HVK::rtComment, payload));
    }

    // A commit packet: one empty record.
    std::uint64_t Commit(double seconds) {
        return Add(HVK::ptCommit, Origin + Ticks(seconds), StreamRecord(HVK::rtStreamStartText, {}));
    }

    // An index packet over the packets since the previous one, with the
    // follow-on name when given; returns its position.
    std::uint64_t Index(double seconds, const std::string& followOn = "") {
        const std::uint64_t at = bytes.size();
        const std::uint64_t time = Origin + Ticks(seconds);
        Bytes records;
        if (!followOn.empty()) {
            Bytes name(followOn.begin(), followOn.end());
            name.push_back(0);
            records = records + StreamRecord(HVK::rtContinuationName, name);
        }
        // Entries of 10 bytes, and the kind byte as the eleventh when wanted.
        auto timed = [&](const std::vector<EntryT>& list, bool withKind) {
            Bytes e;
            for (const auto& d : list) {
                Bytes one(withKind ? 11 : 10);
                HVK::PutU48(one.data(), time - d.time);
                HVK::PutU32(one.data() + 6, static_cast<std::uint32_t>(at - d.position));
                if (withKind)
                    one[10] = d.kind;
                e = e + one;
            }
            return e;
        };
        if (!descriptions_.empty())
            records = records + StreamRecord(HVK::rtDescriptionIndex, timed(descriptions_, true));
        if (!data_.empty())
            records = records + StreamRecord(HVK::rtDataIndex, timed(data_, false));
        if (!others_.empty()) {
            Bytes e;
            for (std::uint64_t p : others_) {
                Bytes one(4);
                HVK::PutU32(one.data(), static_cast<std::uint32_t>(at - p));
                e = e + one;
            }
            records = records + StreamRecord(HVK::rtOtherIndex, e);
        }
        Bytes trailer(8);
        HVK::PutU32(trailer.data(), forcedDistance >= 0 ? static_cast<std::uint32_t>(forcedDistance)
                                    : haveIndex_    ? static_cast<std::uint32_t>(at - lastIndex_)
                                                    : 0);
        forcedDistance = -1;
        const std::size_t end = HVK::SyncSize + HVK::HeaderSize + records.size() + 12 + 8;
        HVK::PutU32(trailer.data() + 4, static_cast<std::uint32_t>(end));
        records = records + StreamRecord(HVK::rtIndexTrailer, trailer);
        descriptions_.clear();
        data_.clear();
        others_.clear();
        haveIndex_ = true;
        lastIndex_ = at;
        return Add(HVK::ptIndex, time, records);
    }

    // Any packet with the next sequence number; returns its position.
    std::uint64_t Add(std::uint8_t type, std::uint64_t time, const Bytes& records,
                      std::uint8_t kind = 0) {
        const std::uint64_t at = bytes.size();
        HVKHeaderT h;
        h.Type = type;
        h.Sequence = ++sequence_;
        h.Time = time;
        h.SegmentId = type == HVK::ptData ? StreamId : 0;
        const Bytes packet = packettest::SealPacket(crypto_, h, records);
        bytes.insert(bytes.end(), packet.begin(), packet.end());
        if (type == HVK::ptDescription)
            descriptions_.push_back({time, at, kind});
        else if (type == HVK::ptData)
            data_.push_back({time, at, 0});
        else if (type != HVK::ptIndex)
            others_.push_back(at);
        return at;
    }

    // Lists a packet in the next index packet as if it were of type, at
    // position and time, besides what was really written.
    void ListAs(std::uint8_t type, std::uint64_t position, std::uint64_t time,
                std::uint8_t kind = 0) {
        if (type == HVK::ptDescription)
            descriptions_.push_back({time, position, kind});
        else if (type == HVK::ptData)
            data_.push_back({time, position, 0});
        else
            others_.push_back(position);
    }
    // Forgets what the next index packet would list of the packets so far.
    void ForgetListed() {
        descriptions_.clear();
        data_.clear();
        others_.clear();
    }

    // The last stream record counter given out.
    std::uint32_t StreamCounter() const { return streamCounter_; }

    Bytes bytes;
    // The next index packet's distance back to the previous one, when set.
    std::int64_t forcedDistance = -1;

private:
    struct EntryT {
        std::uint64_t time;
        std::uint64_t position;
        std::uint8_t kind;
    };

    static Bytes Record(std::uint8_t type, std::uint32_t channel, std::uint32_t counter,
                        const Bytes& payload) {
        Bytes r(12);
        r[0] = type;
        HVK::PutU32(&r[1], channel);
        HVK::PutU32(&r[5], counter);
        HVK::PutU24(&r[9], static_cast<std::uint32_t>(12 + payload.size()));
        return r + payload;
    }

    StreamCryptoT crypto_;
    std::uint32_t sequence_ = 0;
    std::uint32_t streamCounter_ = 0;
    std::map<std::uint32_t, std::uint32_t> channelCounters_;
    std::vector<EntryT> descriptions_;
    std::vector<EntryT> data_;
    std::vector<std::uint64_t> others_;
    std::uint64_t lastIndex_ = 0;
    bool haveIndex_ = false;
};

} // namespace handstream
