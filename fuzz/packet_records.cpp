// Raw stream packets with a valid header check byte and authentication tag,
// so that the checks behind the tag (closing record, record walk, segment
// identifier of the sample data packets' nonce) meet arbitrary records. The
// harness fixes each packet the way a writer holding the keys would, then
// hands the stream to the checker as the replay reader does.
//
// Input: byte 0 flags, the rest the stream. Bit 0: packet headers in the input
// are enciphered (as in the packet_check corpus), else in clear text; bit 1:
// keep the check bytes as given; bit 2: keep the tags as given.
#include "HVKCipher.h"
#include "HVKPacketCheck.h"
#include "PacketTestKit.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Makes the packet at p (size bytes available) pass the header check and the
// tag under the keys, with the nonce the checker will use.
void Seal(StreamCryptoT& crypto, std::uint8_t* p, std::size_t size, std::uint8_t flags,
          std::uint32_t segmentId) {
    constexpr std::size_t lead = HVK::SyncSize + HVK::HeaderSize;
    if (size < lead) {
        return;
    }
    std::uint8_t* head = p + HVK::SyncSize;
    if (flags & 1) {
        crypto.DecipherHeader(head);
    }
    if (!(flags & 2)) {
        head[15] = HeaderChecksum(head, 15);
    }
    HVKHeaderT h = HVKHeaderT::Parse(head);
    const std::size_t total = HVK::SyncSize + static_cast<std::size_t>(h.Length);
    if (!(flags & 4) && h.Length >= HVK::HeaderSize + HVK::ClosingRecordSize && total <= size) {
        h.SegmentId = segmentId;
        std::uint8_t nonce[8];
        PacketNonce(h, nonce);
        crypto.Mac().Tag(p + lead, total - lead - HVK::TagSize, nonce, p + total - HVK::TagSize);
    }
    crypto.EncipherHeader(head);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static StreamCryptoT crypto(packettest::TestKeys());
    static HVKPacketCheckT checker(packettest::TestKeys());
    if (size < 1) {
        return 0;
    }
    const std::uint8_t flags = data[0];
    std::vector<std::uint8_t> stream(data + 1, data + size);
    stream.shrink_to_fit();
    std::uint8_t* s = stream.data();
    const std::size_t n = stream.size();

    // The walk of ScanStream, sealing each packet just before it is checked.
    checker.Reset();
    std::size_t pos = HVKPacketCheckT::FindSync(s, n, 0);
    while (pos < n) {
        Seal(crypto, s + pos, n - pos, flags, checker.SegmentId());
        CheckedPacketT packet;
        const PacketStatusT status = checker.Check(s + pos, n - pos, packet);
        if (status != PacketStatusT::Ok) {
            pos = HVKPacketCheckT::FindSync(s, n, pos + 1);
            continue;
        }
        // Every record lies inside the packet and the records tile it.
        std::size_t next = HVK::SyncSize + HVK::HeaderSize;
        for (const auto& r : packet.Records) {
            if (r.Offset != next || r.Length < HVK::RecordHeadSize ||
                r.Offset + r.Length > packet.Size()) {
                __builtin_trap();
            }
            next = r.Offset + r.Length;
        }
        if (next != packet.Size() - HVK::ClosingRecordSize || pos + packet.Size() > n) {
            __builtin_trap();
        }
        pos = HVKPacketCheckT::FindSync(s, n, pos + packet.Size());
    }
    return 0;
}
