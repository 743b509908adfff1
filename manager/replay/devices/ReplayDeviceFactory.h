// Makes the replay device for a recorded front end from the device type code
// every recorded channel carries.
#pragma once

#include "ZDReplay.h"

#include <cstdint>
#include <memory>

// Null for a type number (low 16 bits) that no replay device stands for.
std::unique_ptr<ZDReplay> ReplayDeviceFactory(std::uint32_t code);
