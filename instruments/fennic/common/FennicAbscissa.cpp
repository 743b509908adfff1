/*
 * Finds how many decimals a table's abscissa needs and puts that column in front of finished text
 * rows. The decimals found by the first function are meant as input for the second, which leaves
 * the row texts unchanged.
 */
#include "FennicAbscissa.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fennic {

int AbscissaDecimals(double step, double largest) {
    constexpr int kValueDecimals = 4;
    constexpr int kMostDecimals = 16;
    if (!(step > 0.0) || !std::isfinite(step) || !std::isfinite(largest))
        return kValueDecimals;
    for (int n = kValueDecimals; n < kMostDecimals; ++n) {
        // The exponent as printed: rounding may carry into the next power.
        char text[64];
        std::snprintf(text, sizeof text, "%.*e", n, std::fabs(largest));
        const char* e = std::strchr(text, 'e');
        const int exponent = e != nullptr ? std::atoi(e + 1) : 0;
        const double ratio = step / std::pow(10.0, exponent - n);
        // The lower bound keeps a tiny ratio from passing as the whole number 0. For a step of
        // 0.390625 up to 25600, n = 7 gives 390.625, neither whole nor 500; n = 8 gives 3906.25
        // and is returned.
        const bool exact = ratio > 0.5 && std::fabs(ratio - std::round(ratio)) <= 1e-6;
        if (exact || ratio >= 500.0 * (1.0 - 1e-12))
            return n;
    }
    return kMostDecimals;
}

std::string PrependAbscissa(const std::string& values, int rows, int decimals,
                            const std::function<double(int)>& abscissa) {
    std::string body;
    if (rows <= 0)
        return body;
    body.reserve(values.size() + static_cast<size_t>(rows) * static_cast<size_t>(decimals + 9));
    char cell[64];
    size_t at = 0;
    for (int r = 0; r < rows && at < values.size(); ++r) {
        const int len = std::snprintf(cell, sizeof cell, "%+.*e\t", decimals, abscissa(r));
        body.append(cell,
                    static_cast<size_t>(std::clamp(len, 0, static_cast<int>(sizeof cell) - 1)));
        // A last row without a line break ends at the final character, since find then returns
        // npos and min cuts it back.
        const size_t end = std::min(values.find('\n', at), values.size() - 1);
        body.append(values, at, end + 1 - at);
        at = end + 1;
    }
    return body;
}

} // namespace fennic
