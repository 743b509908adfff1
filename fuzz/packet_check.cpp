// Arbitrary bytes through the packet checker as the replay reader meets them:
// sync-word search, header decipher, tag check and record walk, with
// resynchronisation after every rejected packet.
#include "HVKPacketCheck.h"
#include "PacketTestKit.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static HVKPacketCheckT checker(packettest::TestKeys());
    checker.Reset();
    const StreamScanT scan = ScanStream(data, size, checker);
    // Every accepted packet lies inside the input and its records inside it.
    for (const auto& p : scan.Packets) {
        if (p.Position + p.Packet.Size() > size) {
            __builtin_trap();
        }
        for (const auto& r : p.Packet.Records) {
            if (r.Offset + r.Length > p.Packet.Size()) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
