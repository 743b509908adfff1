// Names of the front-end models of the Q7 family by product number; the live
// devices and the replay devices of recorded ones show the same names.
#pragma once

#include <cstdint>

struct Q7ModelNameT {
    const char* shortDescr;
    const char* descr;
};

// The names of a model of the family; null for any other number.
inline const Q7ModelNameT* Q7ModelName(std::uint32_t model) {
    static constexpr Q7ModelNameT q7{"ZDQ7", "Zondar Q7"};
    static constexpr Q7ModelNameT k6{"ZDK6", "Zondar K6"};
    static constexpr Q7ModelNameT p3{"ZDP3", "Zondar P3"};
    static constexpr Q7ModelNameT w8{"ZDW8", "Zondar W8"};
    switch (model) {
    case 3:
        return &q7;
    case 5:
        return &k6;
    case 6:
        return &p3;
    case 7:
        return &w8;
    default:
        return nullptr;
    }
}
