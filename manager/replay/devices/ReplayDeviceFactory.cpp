#include "ReplayDeviceFactory.h"

#include "SRXReplay.h"

#if __has_include("ZDQ7Replay.h") && __has_include("ZDR5Replay.h")
#include "ZDQ7Replay.h"
#include "ZDR5Replay.h"
#define PX_REPLAY_HAS_FAMILIES 1
#endif

std::unique_ptr<ZDReplay> ReplayDeviceFactory(std::uint32_t code) {
    switch (code & 0xFFFFu) {
#ifdef PX_REPLAY_HAS_FAMILIES
    case 0:
    case 2:
        return std::make_unique<ZDR5Replay>(code);
    case 3:
    case 5:
    case 6:
    case 7:
        return std::make_unique<ZDQ7Replay>(code);
#endif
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
