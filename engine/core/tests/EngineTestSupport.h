// Constants shared by the engine tests.
#pragma once

#include "VAZModule.h"

namespace vaz_test {

// Data type bit masks the tests connect their modules with.
inline constexpr unsigned char kFloat = VAZDataTypeBit(VAZ_DT_FLOAT);
inline constexpr unsigned char kDouble = VAZDataTypeBit(VAZ_DT_DOUBLE);
inline constexpr unsigned char kFrame = VAZDataTypeBit(VAZ_DT_FRAME_DOUBLE);

inline constexpr double kPi = 3.141592653589793;

} // namespace vaz_test
