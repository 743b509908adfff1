// The chaining value that starts the configuration bytes of a description
// record: record type, channel id, record counter and 23, each 32-bit.
#pragma once

#include "HVKPacket.h"

#include <cstdint>

inline void ConfigChainStart(const HVKPacketHeaderT& record, std::uint8_t chain[16]) {
    HVK::PutU32(chain, record.Type);
    HVK::PutU32(chain + 4, record.FirstTag);
    HVK::PutU32(chain + 8, record.SecondTag);
    HVK::PutU32(chain + 12, 23);
}
