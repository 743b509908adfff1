// Whole files as bytes, for the tests that write and read files of the
// shared frames.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace fennic_file_test {

// The file's bytes, empty when it cannot be read.
inline std::string ReadBytes(const std::string& path) {
    std::ifstream is(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream os(path, std::ios::binary);
    os << bytes;
}

} // namespace fennic_file_test
