// A recording written from plaintext under the test keys: the harness
// enciphers the configuration-byte chains of the channel description records
// under the configuration key, seals every packet (header check byte, tag,
// enciphered header, the segment identifier of the data packets' nonce) and,
// when asked, closes the file with an index packet over all packets the way
// the writer does. So the fuzzed plaintext reaches what follows the decipher
// steps: the configuration chains, the settings, sensor and comment records,
// the fast load over the index and the comment rows. Then the comments are
// written back into the file and the file is read again.
//
// Input: byte 0 chooses the jump target (value / 255 of the recording's
// length); byte 1 options (bit 0: close with an index packet; bit 1: leave
// the configuration bytes as given; bit 2: write the comments back and read
// the file again); then packets as in replay_records: type (1 byte), time
// (6 bytes, 1/8000 s), record count (1 byte), and that many records as stored
// (type 1 byte, two 4-byte tags, 3-byte length including the 12-byte head,
// body). Sequence numbers count from 1; lengths that run past the input are
// cut to it.
#include "AES128.h"
#include "CommentRows.h"
#include "ConfigChain.h"
#include "HVKPacketCheck.h"
#include "HVKRecords.h"
#include "PacketSeal.h"
#include "ReplayHarness.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace {

constexpr int kMaxPackets = 2048;
constexpr std::size_t kMaxBody = 1 << 20;

constexpr std::uint8_t kIndexChain = 1;
constexpr std::uint8_t kGivenConfig = 2;
constexpr std::uint8_t kSaveComments = 4;

constexpr std::uint8_t kConfigFlag = 0x10;

using Block = std::array<std::uint8_t, 16>;
// Every plaintext block the harness enciphered: channel, place in its chain.
using Written = std::set<std::tuple<std::uint32_t, std::size_t, Block>>;

// Where the configuration bytes start in a description payload: behind the
// flags and the fields of flag bits 0 to 3.
std::size_t ConfigOffset(std::uint8_t flags) {
    return 1 + ((flags & 0x01) ? 8 : 0) + ((flags & 0x02) ? 1 : 0) + ((flags & 0x04) ? 4 : 0) +
           ((flags & 0x08) ? 1 : 0);
}

// True when this plaintext block ends its chain; n comes from the first block.
bool EndsChain(const std::uint8_t* plain, int n) {
    const std::uint32_t tail = (std::uint32_t(plain[12]) << 24) | (std::uint32_t(plain[13]) << 16) |
                               (std::uint32_t(plain[14]) << 8) | plain[15];
    const std::uint32_t low = n >= 32 ? tail : (tail & ((std::uint32_t(1) << n) - 1));
    return low == 0;
}

// Enciphers the chain of one description record in place (whole blocks up
// to the one that ends it) and notes its plaintext blocks.
void EncipherChain(const Aes128T& aes, std::uint8_t type, std::uint32_t channel,
                   std::uint32_t counter, std::uint8_t* body, std::size_t bytes, Written& written) {
    if (bytes < 1 || (body[0] & kConfigFlag) == 0) {
        return;
    }
    std::size_t at = ConfigOffset(body[0]);
    HVKPacketHeaderT record(type, channel, counter);
    std::uint8_t chain[16];
    ConfigChainStart(record, chain);
    int n = -1;
    for (std::size_t i = 0; at + 16 <= bytes; ++i, at += 16) {
        Block plain;
        std::memcpy(plain.data(), body + at, 16);
        written.insert({channel, i, plain});
        if (n < 0) {
            n = plain[0] >> 4;
            n = n >= 13 ? 32 : n;
        }
        std::uint8_t mixed[16];
        for (int k = 0; k < 16; ++k) {
            mixed[k] = static_cast<std::uint8_t>(plain[k] ^ chain[k]);
        }
        aes.Encrypt(mixed, chain);
        std::memcpy(body + at, chain, 16);
        if (EndsChain(plain.data(), n)) {
            break;
        }
    }
}

struct ListedT {
    std::uint8_t type;
    std::uint64_t time;
    std::uint64_t position;
    std::uint8_t kind;
};

// The index packet's records over the listed packets, as the writer puts
// them: entries back from the index packet's time and position, then the
// trailer with the distance to the previous index packet (none) and the
// offset of the trailer's end.
std::vector<std::uint8_t> IndexRecords(const std::vector<ListedT>& listed, std::uint64_t time,
                                       std::uint64_t at, std::uint32_t& counter) {
    std::vector<std::uint8_t> records;
    auto add = [&](std::uint8_t type, const std::vector<std::uint8_t>& payload) {
        std::uint8_t head[HVK::RecordHeadSize] = {};
        head[0] = type;
        HVK::PutU32(head + 5, ++counter);
        HVK::PutU24(head + 9, static_cast<std::uint32_t>(HVK::RecordHeadSize + payload.size()));
        records.insert(records.end(), head, head + HVK::RecordHeadSize);
        records.insert(records.end(), payload.begin(), payload.end());
    };
    std::vector<std::uint8_t> descriptions;
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> others;
    for (const ListedT& p : listed) {
        std::uint8_t e[11] = {};
        HVK::PutU48(e, time - p.time);
        HVK::PutU32(e + 6, static_cast<std::uint32_t>(at - p.position));
        e[10] = p.kind;
        if (p.type == HVK::ptDescription) {
            descriptions.insert(descriptions.end(), e, e + 11);
        } else if (p.type == HVK::ptData) {
            data.insert(data.end(), e, e + 10);
        } else {
            others.insert(others.end(), e + 6, e + 10);
        }
    }
    if (!descriptions.empty()) {
        add(HVK::rtDescriptionIndex, descriptions);
    }
    if (!data.empty()) {
        add(HVK::rtDataIndex, data);
    }
    if (!others.empty()) {
        add(HVK::rtOtherIndex, others);
    }
    std::vector<std::uint8_t> trailer(8, 0);
    HVK::PutU32(trailer.data() + 4,
                static_cast<std::uint32_t>(HVK::SyncSize + HVK::HeaderSize + records.size() +
                                           HVK::RecordHeadSize + 8));
    add(HVK::rtIndexTrailer, trailer);
    return records;
}

class WriterT {
public:
    WriterT(StreamCryptoT& crypto, HVKPacketCheckT& checker) : crypto_(crypto), checker_(checker) {}

    // Appends one sealed packet of these records.
    void Add(std::uint8_t type, std::uint64_t time, const std::vector<std::uint8_t>& records,
             std::uint8_t kind) {
        HVKHeaderT header;
        header.Type = type;
        header.Sequence = ++sequence_;
        header.Time = time;
        header.Length =
            static_cast<std::uint32_t>(HVK::HeaderSize + records.size() + HVK::ClosingRecordSize);
        const std::size_t start = file.size();
        listed.push_back({type, time, start, kind});
        file.insert(file.end(), HVK::SyncWord, HVK::SyncWord + HVK::SyncSize);
        std::uint8_t clear[HVK::HeaderSize];
        header.Serialize(clear);
        file.insert(file.end(), clear, clear + HVK::HeaderSize);
        file.insert(file.end(), records.begin(), records.end());
        std::uint8_t closing[HVK::ClosingRecordSize] = {};
        closing[0] = HVK::rtClosing;
        HVK::PutU32(closing + 5, header.Sequence);
        HVK::PutU24(closing + 9, HVK::ClosingRecordSize);
        file.insert(file.end(), closing, closing + HVK::ClosingRecordSize);
        fuzzseal::SealPacket(crypto_, file.data() + start, file.size() - start, 0,
                             checker_.SegmentId());
        // The checker follows the stream's segment identifier for the next
        // data packet's nonce.
        CheckedPacketT checked;
        checker_.Check(file.data() + start, file.size() - start, checked);
    }

    std::vector<std::uint8_t> file;
    std::vector<ListedT> listed;

private:
    StreamCryptoT& crypto_;
    HVKPacketCheckT& checker_;
    std::uint32_t sequence_ = 0;
};

// Every configuration block a channel holds is one the harness enciphered
// for that channel at that place; channels never given a chain hold the
// initial single 0 byte.
void CheckConfigBytes(HVKInStreamerT& reader, const Written& written) {
    std::map<const HVKChannelT*, std::uint32_t> ids;
    for (const auto& [channel, index, block] : written) {
        (void)index;
        (void)block;
        if (const HVKChannelT* c = reader.receiver.FindChannel(channel)) {
            ids[c] = channel;
        }
    }
    for (const auto& owned : reader.receiver.Channels()) {
        const std::vector<std::uint8_t>& bytes = owned->GetConfigBytes();
        if (bytes == std::vector<std::uint8_t>(1, 0)) {
            continue;
        }
        if (bytes.size() % 16 != 0) {
            __builtin_trap();
        }
        const auto id = ids.find(owned.get());
        if (id == ids.end()) {
            if (!bytes.empty()) {
                __builtin_trap();
            }
            continue;
        }
        for (std::size_t i = 0; i * 16 < bytes.size(); ++i) {
            Block b;
            std::memcpy(b.data(), bytes.data() + i * 16, 16);
            if (written.count({id->second, i, b}) == 0) {
                __builtin_trap();
            }
        }
    }
}

// The comments as the timeline takes them: rows, effective times and texts
// along the reference chains.
void ReadComments(HVKInStreamerT& reader) {
    const HVKCommentSetT& set = reader.receiver.Comments();
    for (std::size_t i = 0; i < set.Count(); ++i) {
        set[i].GetStart();
        set[i].GetEnd();
        set[i].GetFullText();
    }
    std::deque<std::unique_ptr<CommentDataT>> rows;
    reader.GetCommentRows(rows);
    for (const auto& row : rows) {
        row->GetBegin();
        row->GetEnd();
        row->GetBeginText();
        row->GetEndText();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static StreamCryptoT crypto(packettest::TestKeys());
    static HVKPacketCheckT checker(packettest::TestKeys());
    static const Aes128T aes(crypto.ConfigurationKey().data());
    if (size < 2) {
        return 0;
    }
    const double seek = data[0] / 255.0;
    const std::uint8_t options = data[1];
    std::size_t at = 2;
    WriterT writer(crypto, checker);
    Written written;
    checker.Reset();
    std::uint64_t lastTime = 0;
    for (int p = 0; p < kMaxPackets && at + 8 <= size; ++p) {
        const std::uint8_t type = data[at];
        const std::uint64_t time = HVK::GetU48(data + at + 1);
        const int count = data[at + 7];
        at += 8;
        std::vector<std::uint8_t> records;
        bool full = false;
        for (int r = 0; r < count && at + HVK::RecordHeadSize <= size; ++r) {
            std::size_t length = HVK::GetU24(data + at + 9);
            length = std::max<std::size_t>(length, HVK::RecordHeadSize);
            length = std::min({length, size - at, kMaxBody});
            const std::size_t head = records.size();
            records.insert(records.end(), data + at, data + at + length);
            HVK::PutU24(records.data() + head + 9, static_cast<std::uint32_t>(length));
            const std::uint8_t recordType = records[head];
            full = full || recordType == HVK::rtSegmentId;
            if (recordType == HVK::rtChannelDescription && type == HVK::ptDescription &&
                (options & kGivenConfig) == 0) {
                EncipherChain(aes, recordType, HVK::GetU32(records.data() + head + 1),
                              HVK::GetU32(records.data() + head + 5),
                              records.data() + head + HVK::RecordHeadSize,
                              length - HVK::RecordHeadSize, written);
            }
            at += length;
        }
        if (HVK::HeaderSize + records.size() + HVK::ClosingRecordSize > HVK::MaxLength) {
            break;
        }
        writer.Add(type, time, records, full ? 1 : 2);
        lastTime = std::max(lastTime, time);
    }
    if ((options & kIndexChain) != 0) {
        std::uint32_t counter = 0;
        const std::vector<ListedT> listed = writer.listed;
        writer.Add(HVK::ptIndex, lastTime,
                   IndexRecords(listed, lastTime, writer.file.size(), counter), 0);
    }
    if (!replayfuzz::WriteScratch(writer.file.data(), writer.file.size())) {
        return 0;
    }

    replayfuzz::UseTestKeys();
    {
        HVKInStreamerT reader{UnicodeString(replayfuzz::ScratchFile())};
        const bool fast = reader.LoadNavigation() == 0;
        if (!fast) {
            reader.ScanNavigation();
        }
        if ((options & kGivenConfig) == 0) {
            CheckConfigBytes(reader, written);
        }
        ReadComments(reader);
        if ((options & kSaveComments) != 0 && fast) {
            reader.SaveComments();
            // What was written back ends in an index packet the fast load
            // takes again.
            if (reader.saveResult == 0) {
                HVKInStreamerT again{UnicodeString(replayfuzz::ScratchFile())};
                if (again.LoadNavigation() != 0) {
                    __builtin_trap();
                }
                ReadComments(again);
            }
        }
    }
    replayfuzz::PlayScratch(seek);
    return 0;
}
