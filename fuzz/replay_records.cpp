// Records of a recorded stream, wrapped by the harness into packets that pass
// the header check and the authentication under the test keys, then read by
// the replay reader as a file: so arbitrary record bodies reach the channel,
// sensor and comment decoders, the amplitude records, the compressed blocks
// and the index records behind the tag.
//
// Input: byte 0 chooses the jump target (value / 255 of the recording's
// length); then packets, each: type (1 byte), time (6 bytes, 1/8000 s),
// record count (1 byte), and that many records as stored (type 1 byte, two
// 4-byte tags, 3-byte length including the 12-byte head, body). Sequence
// numbers count from 1; lengths that run past the input are cut to it.
#include "HVKPacketCheck.h"
#include "PacketSeal.h"
#include "ReplayHarness.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// At most this many packets and bytes per record body, so that one input
// stays fast.
constexpr int kMaxPackets = 2048;
constexpr std::size_t kMaxBody = 1 << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static StreamCryptoT crypto(packettest::TestKeys());
    static HVKPacketCheckT checker(packettest::TestKeys());
    if (size < 1)
        return 0;
    const double seek = data[0] / 255.0;
    std::size_t at = 1;
    std::vector<std::uint8_t> file;
    checker.Reset();
    for (std::uint32_t sequence = 1; sequence <= kMaxPackets && at + 8 <= size; ++sequence) {
        HVKHeaderT header;
        header.Type = data[at];
        header.Sequence = sequence;
        header.Time = HVK::GetU48(data + at + 1);
        const int records = data[at + 7];
        at += 8;
        std::vector<std::uint8_t> body;
        for (int r = 0; r < records && at + HVK::RecordHeadSize <= size; ++r) {
            std::size_t length = HVK::GetU24(data + at + 9);
            length = std::max<std::size_t>(length, HVK::RecordHeadSize);
            length = std::min({length, size - at, kMaxBody});
            std::uint8_t head[HVK::RecordHeadSize];
            std::copy(data + at, data + at + HVK::RecordHeadSize, head);
            HVK::PutU24(head + 9, static_cast<std::uint32_t>(length));
            body.insert(body.end(), head, head + HVK::RecordHeadSize);
            body.insert(body.end(), data + at + HVK::RecordHeadSize, data + at + length);
            at += length;
        }
        const std::size_t total =
            HVK::HeaderSize + body.size() + static_cast<std::size_t>(HVK::ClosingRecordSize);
        if (total > HVK::MaxLength)
            break;
        header.Length = static_cast<std::uint32_t>(total);
        const std::size_t start = file.size();
        file.insert(file.end(), HVK::SyncWord, HVK::SyncWord + HVK::SyncSize);
        std::uint8_t clear[HVK::HeaderSize];
        header.Serialize(clear);
        file.insert(file.end(), clear, clear + HVK::HeaderSize);
        file.insert(file.end(), body.begin(), body.end());
        std::uint8_t closing[HVK::ClosingRecordSize] = {};
        closing[0] = HVK::rtClosing;
        HVK::PutU32(closing + 5, sequence);
        HVK::PutU24(closing + 9, HVK::ClosingRecordSize);
        file.insert(file.end(), closing, closing + HVK::ClosingRecordSize);
        fuzzseal::SealPacket(crypto, file.data() + start, file.size() - start, 0,
                             checker.SegmentId());
        // The checker follows the stream's segment identifier for the next
        // data packet's nonce.
        CheckedPacketT checked;
        checker.Check(file.data() + start, file.size() - start, checked);
    }
    if (!replayfuzz::WriteScratch(file.data(), file.size()))
        return 0;
    replayfuzz::PlayScratch(seek);
    return 0;
}
