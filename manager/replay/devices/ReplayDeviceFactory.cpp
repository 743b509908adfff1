/*
 * Picks the replay device class from the low 16 bits of the type code; the constructor still gets
 * the whole code, as ZDQ7Replay reads a flag above them.
 */
#include "ReplayDeviceFactory.h"

#include "SRXReplay.h"
#include "ZDQ7Replay.h"
#include "ZDR5Replay.h"

std::unique_ptr<ZDReplay> ReplayDeviceFactory(std::uint32_t code) {
    switch (code & 0xFFFFu) {
    case 0:
    case 2:
        return std::make_unique<ZDR5Replay>(code);
    case 3:
    case 5:
    case 6:
    case 7:
        return std::make_unique<ZDQ7Replay>(code);
    case 8:
    case 24:
    case 25:
    case 27:
    case 29:
    case 30:
    case 31:
        return std::make_unique<SRXReplay>(code);
    default:
        return nullptr;
    }
}
