// Reference vectors computed once with scipy (data/make_reference.py).
#pragma once

#include "Dsp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// The data file is parsed on the first call and kept for the whole process, so the returned
// reference stays valid. An unknown name, or a file that did not open, fails the calling test but
// still yields an empty vector, which must not be indexed.
inline const std::vector<double>& Ref(const std::string& name) {
    static const std::map<std::string, std::vector<double>> records = [] {
        std::map<std::string, std::vector<double>> r;
        std::ifstream in(std::string(PX_TEST_DATA_DIR) + "/reference.txt");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream ls(line);
            std::string key;
            ls >> key;
            std::vector<double> v;
            for (double x; ls >> x;) {
                v.push_back(x);
            }
            // A key that occurs on two lines keeps the values of the later one.
            r[key] = std::move(v);
        }
        return r;
    }();
    static const std::vector<double> none;
    const auto it = records.find(name);
    EXPECT_NE(it, records.end()) << "no reference " << name;
    return it == records.end() ? none : it->second;
}

// Re/im pairs of a reference record as complex values.
inline std::vector<DspCplxD> RefComplex(const std::string& name) {
    // An odd count loses its last value: five numbers give two pairs.
    const std::vector<double>& v = Ref(name);
    std::vector<DspCplxD> z(v.size() / 2);
    for (std::size_t i = 0; i < z.size(); ++i) {
        z[i] = {v[2 * i], v[2 * i + 1]};
    }
    return z;
}
