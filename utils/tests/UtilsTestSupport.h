// Small types and constants shared by the utils tests.
#pragma once

#include <limits>

namespace utils_test {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// An axis range as the tests expect it.
struct Range {
    double min, max;
};

} // namespace utils_test
