// Reading the whitespace tables that the oracle scripts write under a test
// data folder: one row a line, its first word a tag, then the fields.
#pragma once

#include <fstream>
#include <functional>
#include <istream>
#include <sstream>
#include <string>
#include <vector>

namespace testdata {

// Called with a row's tag and the stream standing after it.
using RowReaderT = std::function<void(const std::string& tag, std::istream& fields)>;

// Calls row for each line that holds a word and is no comment ('#'). False
// when the file cannot be read.
inline bool ForEachRow(const std::string& path, const RowReaderT& row) {
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string tag;
        if (!(fields >> tag) || tag[0] == '#')
            continue;
        row(tag, fields);
    }
    return true;
}

// Appends the fields that follow, read as T, up to the end or the first one
// that does not read as T.
template <class T> void AppendFields(std::istream& fields, std::vector<T>& to) {
    for (T v; fields >> v;)
        to.push_back(v);
}

} // namespace testdata
