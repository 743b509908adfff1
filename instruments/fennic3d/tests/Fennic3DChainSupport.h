// Text for the engine modules the window's chains are built of, for tests
// that print a chain.
#pragma once

#include "VAZModule.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <typeinfo>

namespace fennic3d_rig {

// The module's dynamic class name, demangled.
inline std::string ClassOf(const VAZModule& m) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(m).name(), nullptr, nullptr, &status);
    std::string text = status == 0 && name != nullptr ? name : typeid(m).name();
    std::free(name);
    return text;
}

// A parameter value with six significant digits.
inline std::string Num(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", v);
    return buffer;
}

} // namespace fennic3d_rig
