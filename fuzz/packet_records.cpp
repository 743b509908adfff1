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
#include "PacketSeal.h"
#include "PacketTestKit.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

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
        fuzzseal::SealPacket(crypto, s + pos, n - pos, flags, checker.SegmentId());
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
