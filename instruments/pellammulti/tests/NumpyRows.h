// Data files read back by numpy, the independent reader of the file tests:
// the data lines picked out of the file's bytes, their widths checked, and
// the numbers as numpy.loadtxt reads them (decimal commas read as points).
#pragma once

#include "CommandOutput.h"

#include <sstream>
#include <string>
#include <vector>

namespace numpy_rows {

// Rows of numbers, one per line of text, separated by blanks.
inline std::vector<std::vector<double>> ParseRows(const std::string& text) {
    std::vector<std::vector<double>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::vector<double> row;
        for (double v; fields >> v;)
            row.push_back(v);
        rows.push_back(row);
    }
    return rows;
}

// numpy's rows of the file at path. `select` is Python that sets `data`, the
// data lines, from `raw`, the file's bytes split at CR LF, and asserts their
// shape; `check` is Python that may assert on the array `a` numpy read. Each
// value with `digits` significant digits; no rows when an assertion fails or
// Python cannot run.
inline std::vector<std::vector<double>> NumpyRows(const std::string& path,
                                                  const std::string& select,
                                                  const std::string& check = "", int digits = 10) {
    const std::string format = "'%." + std::to_string(digits) + "g'";
    const std::string command =
        "/usr/bin/python3 -c \"import numpy, sys\n"
        "raw = open(sys.argv[1], 'rb').read().split(b'\\r\\n')\n" +
        select + "a = numpy.loadtxt([l.decode().replace(',', '.') for l in data], ndmin=2)\n" +
        check + "sys.stdout.write(''.join(' '.join(" + format +
        " % v for v in row) + '\\n' for row in a))\" '" + path + "'";
    return ParseRows(CommandOutput(command));
}

} // namespace numpy_rows
