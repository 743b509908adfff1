// Damaged band data files of the wind-turbine window that once broke the
// readers' promises: what they give is compared with the same file without
// the damage.
#include "TempDir.h"
#include "WindDataFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace spectrum_files_bad_input {

const char* const Header = "\xEF\xBB\xBF"
                           "Abtastrate = 1000.000000 Werte pro Sekunde\r\n\r\n"
                           "Start-Zeitpunkt der Daten: 30/06/2026 14:05:09\r\n\r\n"
                           "Zeit (s)\tMesswert X (m/s²)\tMesswert Y (m/s²)\tMesswert Z (m/s²)\r\n";

std::string Line(double t, double x) {
    char line[64];
    std::snprintf(line, sizeof line, "%+.7e\t%+.4e\t%+.4e\t%+.4e\r\n", t, x, -x, 0.5);
    return line;
}

// Samples 0..count-1 at 1000 values per second; a line of the sample
// back[k] (value 99) is put in before sample at[k].
std::string File(int count, const std::vector<int>& at = {}, const std::vector<int>& back = {}) {
    std::string bytes = Header;
    for (int i = 0; i < count; ++i) {
        for (std::size_t k = 0; k < at.size(); ++k)
            if (at[k] == i)
                bytes += Line(back[k] / 1000.0, 99.0);
        bytes += Line(i / 1000.0, 0.01 * ((i * 7) % 13));
    }
    return bytes;
}

struct PointsT {
    std::vector<float> times, x;
    bool operator==(const PointsT&) const = default;
};

PointsT Points(const WindTimeDataT& d) {
    PointsT p;
    for (int i = 0; i < d.pointCount; ++i) {
        p.times.push_back(d.times[i]);
        p.x.push_back(d.values[0][i]);
    }
    return p;
}

// A first load of from..to seconds, then the chart's requests on either side.
PointsT Read(const TempDirT& dir, const std::string& bytes, float from, float to) {
    dir.write("Event_1.dat", bytes);
    const UnicodeString path = dir.ufile("Event_1.dat");
    const TFormatSettings fs = TFormatSettings::English();
    WindTimeDataT d;
    EXPECT_EQ(0, ReadWindTimeData(d, path, from, to, true, fs));
    EXPECT_EQ(0, ReadWindTimeRange(d, path, 0, 1.0 / 86400.0, fs));
    return Points(d);
}

} // namespace spectrum_files_bad_input

TEST(SpectrumFilesBadInput, ATimeDataLineThatGoesBackInTimeIsSkippedByFirstAndRangeLoads) {
    using namespace spectrum_files_bad_input;
    TempDirT dir("specbad");
    // Lines going back before, inside and after the first load's span.
    const std::vector<int> at = {20, 61, 150};
    const std::vector<int> back = {3, 40, 100};
    const std::string damaged = File(200, at, back);

    // Read whole, the file gives the points it gives without those lines:
    // 199 samples before the end time, 99 blocks of two.
    const PointsT clean = Read(dir, File(200), 0, 1);
    EXPECT_EQ(198u, clean.times.size());
    EXPECT_EQ(clean, Read(dir, damaged, 0, 1));

    // Loaded from inside and joined on both sides, the points are found by
    // their line positions, which the extra lines shift by a sample: whatever blocks
    // that gives, they keep their time order and none holds a skipped line.
    const PointsT joined = Read(dir, damaged, 0.05f, 0.1f);
    ASSERT_GT(joined.times.size(), 150u);
    EXPECT_LE(joined.times.front(), 0.002f);
    EXPECT_GE(joined.times.back(), 0.19f);
    for (std::size_t i = 1; i < joined.times.size(); ++i)
        ASSERT_LE(joined.times[i - 1], joined.times[i]) << i;
    for (float x : joined.x)
        ASSERT_LT(x, 1.0f);
}
