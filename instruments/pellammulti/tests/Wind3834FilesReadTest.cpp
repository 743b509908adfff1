// Reading the wind-turbine band data files back: display points of the time
// data (min/max per block, each pair at its block's first time) for a first
// load and for the chart's scroll and zoom requests, the spectrum file, and
// files that are not what they should be.
#include "FifoDeadline.h"
#include "Gettext.h"
#include "NonRegularFiles.h"
#include "TempDir.h"
#include "WindDataFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wind_files_read {

// Builds band files in a temporary folder, partly through the writing functions and partly from
// hand-made bytes, reads them with ReadWindTimeData, ReadWindTimeRange and ReadWindSpectrumFile,
// and compares the outcome with a small model of its own. MakeBand supplies the signal, WriteBand
// stores it, ExpectedPoints cuts the same samples into min/max pairs, and Held brings the reader's
// arrays into the same form for ExpectSamePoints. A first load fills a WindTimeDataT and later
// range requests extend that same object, so the order of calls on it matters. The language in use
// is shared by the whole process and decides which labels are written and recognised.
constexpr double Pi = 3.14159265358979323846;

// A band's signal as the file keeps it: the values are read back from the
// printed text, so expectations are computed from the same five digits.
struct BandT {
    double rate = 0;
    // The full floats go to the writer; only the rounded copies in printed and times may be used
    // for expectations.
    std::vector<float> axes[3];
    std::vector<float> printed[3], times;
    float Value(int axis, int i) const { return printed[axis][static_cast<std::size_t>(i)]; }
    float Time(int i) const { return times[static_cast<std::size_t>(i)]; }
};

// Prints and parses back, so the result carries the same rounding as a value that went through the
// file. The longest text used here, a time such as +3.9062500e-04, has 14 characters and fits the
// buffer.
float AsPrinted(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return std::strtof(text, nullptr);
}

// Each axis gets its own frequency and size, so its extremes fall on other samples than those of
// its neighbours and a mix-up of axes shows in the comparison.
BandT MakeBand(double rate, double seconds) {
    BandT band;
    band.rate = rate;
    // The product is truncated: 2560 values per second for 6 s give 15360 samples, the last at
    // 15359 / 2560 = 5.9996 s, not at 6 s.
    const int n = static_cast<int>(rate * seconds);
    for (int i = 0; i < n; ++i) {
        const double t = i / rate;
        band.axes[0].push_back(static_cast<float>(std::sin(2 * Pi * 37 * t) + 0.1 * std::sin(t)));
        band.axes[1].push_back(static_cast<float>(0.01 * std::cos(2 * Pi * 3.3 * t)));
        band.axes[2].push_back(static_cast<float>(-1e-3 * std::sin(2 * Pi * 173 * t + 1)));
        for (int a = 0; a < 3; ++a)
            band.printed[a].push_back(AsPrinted("%+.4e", band.axes[a].back()));
        band.times.push_back(AsPrinted("%+.7e", t));
    }
    return band;
}

TDateTime Start() {
    return EncodeDateTime(2026, 6, 30, 14, 5, 9, 0);
}

// Returns void because the ASSERT macros need it. A failed assertion leaves only this helper, and
// the calling test goes on with whatever file exists by then.
void WriteBand(const std::string& path, const BandT& band,
               const TFormatSettings& fs = TFormatSettings::English()) {
    std::FILE* file = nullptr;
    ASSERT_EQ(0,
              OpenWindTimeFile(nullptr, &file, UnicodeString(path), band.rate, Start(), 0, 0, fs));
    double running = 0;
    const float* axes[3] = {band.axes[0].data(), band.axes[1].data(), band.axes[2].data()};
    // Factors of one keep the stored values equal to band.axes, which the printed expectations are
    // built from.
    const float one[3] = {1, 1, 1};
    ASSERT_EQ(0, WriteWindTimeLines(file, axes, one, static_cast<int>(band.axes[0].size()),
                                    &running, 1.0 / band.rate, fs));
    // The length passed is the current write position, so closing keeps everything written so far.
    ASSERT_EQ(0, CloseTruncatedFile(&file, std::ftell(file)));
}

struct PointT {
    float t, v[3];
};

// The display points of the samples first..last-1 cut into blocks from
// first: per block and axis its minimum and maximum in the order they occur.
std::vector<PointT> ExpectedPoints(const BandT& band, int block, int first, int last) {
    // The range is half open, and a remainder shorter than a block gives no point. With block 5,
    // the samples 0 to 12799 make 2560 blocks and 5120 points.
    std::vector<PointT> points;
    for (int b = first; b + block <= last; b += block) {
        PointT p[2];
        p[0].t = p[1].t = band.Time(b);
        // The axes are searched independently, so one point may combine values from different
        // samples of the block.
        for (int a = 0; a < 3; ++a) {
            int lo = b, hi = b;
            for (int i = b; i < b + block; ++i) {
                // Strict comparisons keep the first of equal values. lo and hi therefore coincide
                // only when the whole block is constant or has one sample.
                if (band.Value(a, i) < band.Value(a, lo))
                    lo = i;
                if (band.Value(a, i) > band.Value(a, hi))
                    hi = i;
            }
            // The earlier extreme goes into the first point. For 3, 1, 4, 1, 5 lo is 1 and hi is
            // 4, giving 1 then 5; for 5, 4, 3, 2, 1 the pair is 5 then 1.
            p[0].v[a] = band.Value(a, std::min(lo, hi) == lo ? lo : hi);
            p[1].v[a] = band.Value(a, std::min(lo, hi) == lo ? hi : lo);
            if (lo == hi)
                p[0].v[a] = p[1].v[a] = band.Value(a, lo);
        }
        points.push_back(p[0]);
        points.push_back(p[1]);
    }
    return points;
}

// Turns the separate time and value arrays into points. Only the first pointCount entries count as
// held.
std::vector<PointT> Held(const WindTimeDataT& d) {
    std::vector<PointT> points;
    for (int i = 0; i < d.pointCount; ++i)
        points.push_back({d.times[i], {d.values[0][i], d.values[1][i], d.values[2][i]}});
    return points;
}

void ExpectSamePoints(const std::vector<PointT>& want, const std::vector<PointT>& got) {
    // The sizes must agree before the loop, which indexes both vectors by the length of want.
    ASSERT_EQ(want.size(), got.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        ASSERT_FLOAT_EQ(want[i].t, got[i].t) << i;
        for (int a = 0; a < 3; ++a)
            ASSERT_FLOAT_EQ(want[i].v[a], got[i].v[a]) << i << " axis " << a;
    }
}

// Range requests take their limits in days, as TDateTime counts, while a first load takes seconds.
// Five seconds become 5 / 86400, about 0.0000579.
double Days(double seconds) {
    return seconds / 86400.0;
}

// Names, sizes and bytes of everything in a folder.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
    // The map sorts by name, so two snapshots compare equal whatever order the directory is listed
    // in. Subfolders are not descended into.
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        files[e.path().filename().string()] = ReadFileBytes(e.path().string());
    return files;
}

// Every test gets a fresh fixture and with it a folder of its own, so the tests can reuse names
// such as Event_1.dat.
class Wind3834FilesRead : public ::testing::Test {
protected:
    void SetUp() override { UseLanguage("de"); }
    // Some tests switch to English, and a failed ASSERT may end them before they switch back.
    // Resetting here keeps that from reaching the next test.
    void TearDown() override { UseLanguage("de"); }
    TempDirT dir{"wind3834read"};
    std::string Path(const std::string& name) const { return dir.path() + "/" + name; }
};

TEST_F(Wind3834FilesRead, FirstLoadTakesTheEndTimeTheStartAndFiveSecondsOfBlocks) {
    const BandT band = MakeBand(2560, 6);
    WriteBand(Path("Event_1.dat"), band);
    WindTimeDataT d;
    ASSERT_EQ(0, ReadWindTimeData(d, UnicodeString(Path("Event_1.dat")), 0, 5, true,
                                  TFormatSettings::English()));
    EXPECT_FLOAT_EQ(2560, d.sampleRate);
    // 2560 / 500 is 5.12, and the block length is the whole part. The other rates in these tests
    // follow the same pattern: 1000 gives 2.
    EXPECT_EQ(5, d.blockLength);
    // The end time is the printed time of the last data line, although the load itself stops at 5
    // s.
    EXPECT_FLOAT_EQ(band.Time(static_cast<int>(band.axes[0].size()) - 1), d.endTime);
    EXPECT_NEAR(static_cast<double>(Start()), d.startTime, 1e-9);
    // 512 blocks per second, two points each.
    EXPECT_EQ(5120, d.pointCount);
    ExpectSamePoints(ExpectedPoints(band, 5, 0, 2560 * 5), Held(d));
    EXPECT_FLOAT_EQ(0, d.loadedFrom);
    // loadedTo is the first time of the last loaded block, here sample 12795 at about 4.998 s, not
    // the time of its last sample.
    EXPECT_FLOAT_EQ(band.Time(2560 * 5 - 5), d.loadedTo);
}

TEST_F(Wind3834FilesRead, ScrollingAndZoomingJoinOnlyTheMissingBlocks) {
    const BandT band = MakeBand(2560, 21);
    const UnicodeString path(Path("Event_1.dat"));
    WriteBand(path.ToUtf8(), band);
    const TFormatSettings fs = TFormatSettings::English();
    WindTimeDataT d;
    ASSERT_EQ(0, ReadWindTimeData(d, path, 0, 5, true, fs));

    // Scroll to 5 s .. 10 s: the blocks after the loaded ones up to 10 s.
    EXPECT_EQ(0, ReadWindTimeRange(d, path, Days(5), Days(10), fs));
    // The comparison covers the whole run from 0 s, so a block joined twice or left out at the 5 s
    // seam would change the size or shift the times.
    ExpectSamePoints(ExpectedPoints(band, 5, 0, 2560 * 10), Held(d));
    // Zoom out to 0 .. 20 s, then in again: the second request reads nothing.
    EXPECT_EQ(0, ReadWindTimeRange(d, path, Days(0), Days(20), fs));
    ExpectSamePoints(ExpectedPoints(band, 5, 0, 2560 * 20), Held(d));
    // 2 s to 7 s lies inside the 0 s to 20 s already held, so the number of points must not move.
    const int count = d.pointCount;
    EXPECT_EQ(0, ReadWindTimeRange(d, path, Days(2), Days(7), fs));
    EXPECT_EQ(count, d.pointCount);
    // Up to the end of the file: the loaded range then reaches its end time.
    EXPECT_EQ(0, ReadWindTimeRange(d, path, Days(15), Days(40), fs));
    // The last sample only supplies the end time and enters no block. Of 53760 samples 53759
    // remain, which make 10751 whole blocks of five with four samples left over.
    ExpectSamePoints(ExpectedPoints(band, 5, 0, 2560 * 21 - 1), Held(d));
    // Once the end is reached, loadedTo is the end time itself (20.9996 s) rather than the start
    // of the last block (about 20.996 s).
    EXPECT_FLOAT_EQ(d.endTime, d.loadedTo);
}

TEST_F(Wind3834FilesRead, ARequestOnBothSidesReadsTheEarlierPartFirst) {
    // 1000 values per second: block length 2; a seek lands on line starts
    // whatever the fraction of a line the requested time makes.
    const BandT band = MakeBand(1000, 12);
    const UnicodeString path(Path("Event_2.dat"));
    WriteBand(path.ToUtf8(), band);
    const TFormatSettings fs = TFormatSettings::English();
    WindTimeDataT d;
    ASSERT_EQ(0, ReadWindTimeData(d, path, 4.0f, 6.0f, true, fs));
    // 4 s to 6 s at 1000 values per second are the samples 4000 to 5999, so 1000 blocks of two are
    // in place before the request on both sides.
    ExpectSamePoints(ExpectedPoints(band, 2, 4000, 6000), Held(d));
    EXPECT_EQ(0, ReadWindTimeRange(d, path, Days(1.2345), Days(8.7654), fs));
    // 1.2345 s falls between two lines and the part starts at the earlier one, sample 1234. Up to
    // 4000 that makes 1383 blocks of two, which end exactly where the loaded points begin.
    std::vector<PointT> want = ExpectedPoints(band, 2, 1234, 4000);
    // 8.7654 s reaches sample 8765, the second of the block that starts at 8764, so the exclusive
    // limit is 8766.
    const std::vector<PointT> mid = ExpectedPoints(band, 2, 4000, 8766);
    want.insert(want.end(), mid.begin(), mid.end());
    ExpectSamePoints(want, Held(d));
}

TEST_F(Wind3834FilesRead, BelowFiveHundredValuesPerSecondEachSampleGivesTwoEqualPoints) {
    const BandT band = MakeBand(400, 3);
    WriteBand(Path("Event_1.dat"), band);
    WindTimeDataT d;
    ASSERT_EQ(0, ReadWindTimeData(d, UnicodeString(Path("Event_1.dat")), 0, 5, true,
                                  TFormatSettings::English()));
    // 400 / 500 would give no whole sample, yet a block must hold at least one.
    EXPECT_EQ(1, d.blockLength);
    // Of the 1200 samples the last one serves as end time, which leaves 1199 blocks of one sample.
    // The request up to 5 s simply ends with the file.
    ASSERT_EQ(2 * 1199, d.pointCount);
    for (int i = 0; i < 1199; ++i)
        for (int a = 0; a < 3; ++a) {
            // Block i occupies the points 2i and 2i + 1; with a single sample its minimum and
            // maximum are the same value.
            ASSERT_FLOAT_EQ(band.Value(a, i), d.values[a][2 * i]);
            ASSERT_FLOAT_EQ(band.Value(a, i), d.values[a][2 * i + 1]);
        }
    EXPECT_FLOAT_EQ(d.endTime, d.loadedTo);
}

TEST_F(Wind3834FilesRead, OneReadGathersAtMostItsSideCapacityNextToTheLoadedPoints) {
    const BandT band = MakeBand(1000, 20);
    const UnicodeString path(Path("Event_1.dat"));
    WriteBand(path.ToUtf8(), band);
    const TFormatSettings fs = TFormatSettings::English();
    WindTimeDataT d;
    // Limits how many points one read may gather on each side, so it has to be set before the
    // first load. One second at this rate gives 500 blocks, which is exactly 1000 points.
    d.sideCapacity = 1000;
    ASSERT_EQ(0, ReadWindTimeData(d, path, 10, 11, true, fs));
    ASSERT_EQ(1000, d.pointCount);
    // Zoomed out over the whole file: each side gets at most 1000 points,
    // those next to the loaded ones, so no gap opens in the curve.
    EXPECT_EQ(0, ReadWindTimeRange(d, path, Days(0), Days(20), fs));
    const std::vector<PointT> held = Held(d);
    // With 1000 points held before and at most 1000 more per side, a total above 2000 proves that
    // both sides contributed.
    ASSERT_GT(held.size(), 2000u);
    ASSERT_LE(held.size(), 3000u);
    // Both points of a block share a time, so the loop compares every second one. Neighbouring
    // blocks of two samples lie 0.002 s apart, and a skipped block would at least double that.
    for (std::size_t i = 2; i < held.size(); i += 2)
        ASSERT_NEAR(0.002, held[i].t - held[i - 2].t, 1e-5) << i;
    // Later requests go on from there.
    for (int k = 0; k < 20; ++k)
        ReadWindTimeRange(d, path, Days(0), Days(20), fs);
    // At up to 1000 points per side and request, the 10000 points before 10 s and the 8998 after
    // 11 s need about ten requests, so twenty repeats leave a margin.
    EXPECT_FLOAT_EQ(0, d.loadedFrom);
    EXPECT_FLOAT_EQ(d.endTime, d.loadedTo);
    // Of 20000 samples the last is the end time; the other 19999 make 9999 whole blocks of two.
    EXPECT_EQ(2 * 9999, d.pointCount);

    // The point buffers' capacity holds as well.
    WindTimeDataT small;
    // 100 points are 50 blocks or 0.1 s. The load still reports 0 when the buffer fills long
    // before the requested 5 s.
    small.capacity = 100;
    ASSERT_EQ(0, ReadWindTimeData(small, path, 0, 5, true, fs));
    EXPECT_EQ(100, small.pointCount);
    ReadWindTimeRange(small, path, Days(0), Days(10), fs);
    EXPECT_EQ(100, small.pointCount);
}

TEST_F(Wind3834FilesRead, RequestsWithNothingToDoGiveOne) {
    const BandT band = MakeBand(1000, 2);
    const UnicodeString path(Path("Event_1.dat"));
    WriteBand(path.ToUtf8(), band);
    const TFormatSettings fs = TFormatSettings::English();
    WindTimeDataT d;
    // Nothing has been loaded into d yet, so there is no range to extend.
    EXPECT_EQ(1, ReadWindTimeRange(d, path, 0, Days(1), fs));
    ASSERT_EQ(0, ReadWindTimeData(d, path, 0, 0.5f, true, fs));
    const int count = d.pointCount;
    // The limit lies between these two requests: a start at 600 s is still taken and answers 0,
    // one at 601 s answers 1.
    EXPECT_EQ(1, ReadWindTimeRange(d, path, Days(601), Days(602), fs));
    EXPECT_EQ(0, ReadWindTimeRange(d, path, Days(600), Days(602), fs));
    // Without a start time the request is turned down, although points are loaded and the file
    // still has samples between 0.5 s and 1.5 s to give.
    d.startTime = 0;
    EXPECT_EQ(1, ReadWindTimeRange(d, path, Days(0), Days(1.5), fs));
    // Compared after all the requests, so the one at 600 s that answered 0 must have added nothing
    // either.
    EXPECT_EQ(count, d.pointCount);
}

TEST_F(Wind3834FilesRead, DecimalCommaAndAnotherLanguagesRateLineReadBack) {
    const BandT band = MakeBand(1000, 2);
    // Written by a German user with the English interface, read in German.
    UseLanguage("en");
    WriteBand(Path("Event_1.dat"), band, TFormatSettings::German());
    const std::string bytes = ReadFileBytes(Path("Event_1.dat"));
    // The label follows the language in use and the number follows the format settings. The two
    // are independent, which is how an English label comes to stand before a decimal comma.
    ASSERT_NE(std::string::npos, bytes.find("Sample rate = 1000,000000"));
    ASSERT_NE(std::string::npos, bytes.find("+1,0000000e-03\t"));
    WindTimeDataT d;
    // The start line's label is that of the language in use.
    ASSERT_EQ(0, ReadWindTimeData(d, UnicodeString(Path("Event_1.dat")), 0, 1, true,
                                  TFormatSettings::German()));
    ExpectSamePoints(ExpectedPoints(band, 2, 0, 1000), Held(d));
    EXPECT_NEAR(static_cast<double>(Start()), d.startTime, 1e-9);
    // The file is unchanged; only the language differs. The English start line is no longer
    // recognised and the load answers 5, while a rate line in another language alone would be
    // accepted.
    UseLanguage("de");
    WindTimeDataT other;
    EXPECT_EQ(5, ReadWindTimeData(other, UnicodeString(Path("Event_1.dat")), 0, 1, true,
                                  TFormatSettings::German()));

    std::FILE* file = nullptr;
    WindSpectrumSourceT source;
    std::vector<float> x = {0.5f, 0.25f, 0.125f}, y = {1, 2, 3}, z = {4, 5, 6};
    // The source holds plain pointers into x, y and z, so the vectors must stay alive and
    // unresized until the lines are written.
    source.amplitudes[0] = x.data();
    source.amplitudes[1] = y.data();
    source.amplitudes[2] = z.data();
    source.lineCounts[0] = source.lineCounts[1] = source.lineCounts[2] = 3;
    source.lineSpacing = 0.5;
    // The three lines lie at 0, 0.5 and 1 Hz, far below this limit, so all of them belong in the
    // file.
    source.upperFrequency = 100;
    UseLanguage("en");
    ASSERT_EQ(0, OpenWindSpectrumFile(nullptr, &file, UnicodeString(Path("Event_1_fft.dat")), 2048,
                                      0, 0, TFormatSettings::German()));
    ASSERT_EQ(0, WriteWindSpectrumLines(file, source, TFormatSettings::German()));
    ASSERT_EQ(0, CloseTruncatedFile(&file, std::ftell(file)));
    UseLanguage("de");
    WindSpectrumT s;
    // Written with decimal commas under an English label, read in German with English settings:
    // the spectrum reader has to cope with both differences.
    ASSERT_EQ(0, ReadWindSpectrumFile(s, UnicodeString(Path("Event_1_fft.dat")),
                                      TFormatSettings::English()));
    EXPECT_FLOAT_EQ(2048, s.sampleRate);
    // lineCount is the index of the last line, not the number of lines: three lines give 2, and
    // index 2 is still valid below.
    EXPECT_EQ(2, s.lineCount);
    EXPECT_FLOAT_EQ(0.5f, s.lineSpacing);
    EXPECT_FLOAT_EQ(0.125f, s.amplitudes[0][2]);
    EXPECT_FLOAT_EQ(6, s.amplitudes[2][2]);
}

TEST_F(Wind3834FilesRead, AnAmPmStampAndAStampWithoutTimeReadAsFarAsPresent) {
    TFormatSettings fs = TFormatSettings::English();
    fs.LongTimeFormat = "h:nn:ss ampm";
    const std::string head = "\xEF\xBB\xBF"
                             "Abtastrate = 1000.000000 Werte pro Sekunde\r\n\r\n";
    const std::string tail = "\r\n\r\nZeit (s)\tMesswert X (m/s²)\tMesswert Y (m/s²)\tMesswert Z "
                             "(m/s²)\r\n"
                             "+0.0000000e+00\t+1.0000e+00\t+2.0000e+00\t+3.0000e+00\r\n"
                             "+1.0000000e-03\t+4.0000e+00\t+5.0000e+00\t+6.0000e+00\r\n"
                             "+2.0000000e-03\t+4.0000e+00\t+5.0000e+00\t+6.0000e+00\r\n"
                             "+3.0000000e-03\t+4.0000e+00\t+5.0000e+00\t+6.0000e+00\r\n"
                             "+4.0000000e-03\t+4.0000e+00\t+5.0000e+00\t+6.0000e+00\r\n";
    struct CaseT {
        const char* stamp;
        TDateTime want;
    };
    // The first two stamps are read by their AM or PM mark even with a letter trailing it, a
    // missing time means midnight, and a 24-hour time is accepted although the format asks for
    // ampm.
    for (const CaseT& c :
         {CaseT{"30/06/2026 2:05:09 PM", EncodeDateTime(2026, 6, 30, 14, 5, 9, 0)},
          CaseT{"30/06/2026 2:05:09 AMX", EncodeDateTime(2026, 6, 30, 2, 5, 9, 0)},
          CaseT{"30/06/2026", EncodeDateTime(2026, 6, 30, 0, 0, 0, 0)},
          CaseT{"30/06/2026 14:05:09", EncodeDateTime(2026, 6, 30, 14, 5, 9, 0)}}) {
        WriteFileBytes(Path("Event_1.dat"), head + "Start-Zeitpunkt der Daten: " + c.stamp + tail);
        WindTimeDataT d;
        ASSERT_EQ(0, ReadWindTimeData(d, UnicodeString(Path("Event_1.dat")), 0, 5, true, fs))
            << c.stamp;
        EXPECT_NEAR(static_cast<double>(c.want), d.startTime, 1e-8) << c.stamp;
        // Five data lines leave four samples once the last is taken as end time: two blocks of
        // two, two points each.
        EXPECT_EQ(4, d.pointCount);
    }
}

// Files that are not what the readers expect: the result, and whatever
// happens the folder holds the same files with the same bytes afterwards.
TEST_F(Wind3834FilesRead, BadTimeDataFilesAreRefusedWithoutHarm) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::string rate = "Abtastrate = 1000.000000 Werte pro Sekunde\r\n\r\n";
    const std::string start = "Start-Zeitpunkt der Daten: 30/06/2026 14:05:09\r\n\r\n";
    const std::string heads =
        "Zeit (s)\tMesswert X (m/s²)\tMesswert Y (m/s²)\tMesswert Z (m/s²)\r\n";
    std::string lines;
    for (int i = 0; i < 50; ++i) {
        // A line is 14 characters of time, three values of 11 with a tab before each, and the line
        // end: 52 bytes. The cases rely on that length when they cut lines out.
        char line[64];
        std::snprintf(line, sizeof line, "%+.7e\t%+.4e\t%+.4e\t%+.4e\r\n", i / 1000.0, 0.5 * i,
                      -0.25 * i, 1.0);
        lines += line;
    }
    const std::string good = bom + rate + start + heads + lines;
    // Replaces a single header line and keeps the rest valid, so the result of such a case can
    // only come from that line.
    const auto withRate = [&](const std::string& r) { return bom + r + start + heads + lines; };
    const auto withStart = [&](const std::string& s) { return bom + rate + s + heads + lines; };
    struct CaseT {
        const char* what;
        std::string bytes;
        int result;
    };
    // Damage to the header or to the last line gives 5, while unreadable lines between good ones
    // are passed over. 115499 / 500 gives blocks of 230, more than the 50 lines hold; 115500 would
    // need 231. The binary case passes its length of 11 explicitly because the text starts with a
    // zero byte, which would otherwise end it at once.
    const std::vector<CaseT> cases = {
        {"the file itself", good, 0},
        {"no byte-order mark", good.substr(3), 0},
        {"empty (truncated at close)", "", 5},
        {"header only", bom + rate + start + heads, 5},
        {"shorter than a line", "+1.0e+00\r\n", 5},
        {"last line no data line", good + "end\r\n", 5},
        {"last line at time 0", bom + rate + start + heads + lines.substr(0, 52), 5},
        {"no rate line", bom + start + heads + lines, 5},
        {"rate 0", withRate("Abtastrate = 0.000000 Werte pro Sekunde\r\n\r\n"), 5},
        {"rate negative", withRate("Abtastrate = -100.0 Werte pro Sekunde\r\n\r\n"), 5},
        {"rate not a number", withRate("Abtastrate = nan Werte pro Sekunde\r\n\r\n"), 5},
        {"rate missing", withRate("Abtastrate\r\n\r\n"), 5},
        {"rate 115500", withRate("Abtastrate = 115500.000000 Werte pro Sekunde\r\n\r\n"), 5},
        {"rate 1e30", withRate("Abtastrate = 1e30 Werte pro Sekunde\r\n\r\n"), 5},
        {"rate 115499: no whole block of 230 in 50 lines",
         withRate("Abtastrate = 115499.000000 Werte pro Sekunde\r\n\r\n"), 5},
        {"another language's rate line",
         withRate("Sample rate = 1000.000000 values per second\r\n\r\n"), 0},
        {"no start line", bom + rate + heads + lines, 5},
        {"start line of another language",
         withStart("Start time of the data: 30/06/2026 14:05:09\r\n\r\n"), 5},
        {"start without words", withStart("Start-Zeitpunkt der Daten: \r\n\r\n"), 5},
        {"date not a date", withStart("Start-Zeitpunkt der Daten: 31/02/2026 14:05:09\r\n\r\n"), 5},
        {"time not a time", withStart("Start-Zeitpunkt der Daten: 30/06/2026 25:61:09\r\n\r\n"), 5},
        {"date word too long",
         withStart("Start-Zeitpunkt der Daten: " + std::string(90, '1') + " 14:05:09\r\n\r\n"), 5},
        {"time word too long",
         withStart("Start-Zeitpunkt der Daten: 30/06/2026 " + std::string(25, '1') + "\r\n\r\n"),
         5},
        {"a line longer than the buffer",
         bom + rate + start + heads + std::string(500, '+') + "\r\n" + lines, 0},
        {"lines of garbage among the data",
         bom + rate + start + heads + "+nan\t+inf\t1\t2\r\n+x\r\n-\r\n" + lines, 0},
        {"binary bytes", std::string("\0\xff\x01\r\n\r\n+\t\t\t", 11) + std::string(60, '\x80'), 5},
    };
    for (const CaseT& c : cases) {
        const std::string path = Path("Event_3.dat");
        WriteFileBytes(path, c.bytes);
        // Taken after the file is written and before it is read, so any later difference comes
        // from the readers.
        const auto before = Snapshot(dir.path());
        WindTimeDataT d;
        EXPECT_EQ(c.result,
                  ReadWindTimeData(d, UnicodeString(path), 0, 5, true, TFormatSettings::English()))
            << c.what;
        if (c.result == 0) {
            // 49 samples before the end time: 24 blocks of two.
            EXPECT_EQ(48, d.pointCount) << c.what;
            // Scrolling and zooming a file that was accepted stay inside it.
            EXPECT_EQ(0, ReadWindTimeRange(d, UnicodeString(path), Days(0.01), Days(30),
                                           TFormatSettings::English()))
                << c.what;
        } else {
            // A refused load leaves no points behind, and a range request on such an object then
            // finds nothing to extend and answers 1.
            EXPECT_EQ(0, d.pointCount) << c.what;
            EXPECT_EQ(1, ReadWindTimeRange(d, UnicodeString(path), 0, Days(5),
                                           TFormatSettings::English()))
                << c.what;
        }
        EXPECT_EQ(before, Snapshot(dir.path())) << c.what;
    }
    WindTimeDataT d;
    // A path that cannot be read as a file, be it missing or a folder, gives 4, distinct from the
    // 5 for unusable content.
    EXPECT_EQ(4, ReadWindTimeData(d, UnicodeString(Path("missing.dat")), 0, 5, true,
                                  TFormatSettings::English()));
    EXPECT_EQ(
        4, ReadWindTimeData(d, UnicodeString(dir.path()), 0, 5, true, TFormatSettings::English()));
}

TEST_F(Wind3834FilesRead, ARangeLoadOfAFileChangedBehindItStaysBounded) {
    const BandT band = MakeBand(1000, 3);
    const UnicodeString path(Path("Event_1.dat"));
    WriteBand(path.ToUtf8(), band);
    const TFormatSettings fs = TFormatSettings::English();
    WindTimeDataT d;
    ASSERT_EQ(0, ReadWindTimeData(d, path, 1, 2, true, fs));
    const int count = d.pointCount;
    // The file is replaced by one whose times do not grow: the backward
    // search stops at the first line, nothing is joined twice.
    std::string bytes = ReadFileBytes(path.ToUtf8());
    // Starts at the first data line and steps by whole lines of 52 bytes. The new time has the
    // same 14 characters as the old one, so every line keeps its position.
    for (std::size_t at = static_cast<std::size_t>(d.dataStart); at + 52 <= bytes.size(); at += 52)
        bytes.replace(at, 14, "+9.0000000e+00");
    WriteFileBytes(path.ToUtf8(), bytes);
    EXPECT_EQ(0, ReadWindTimeRange(d, path, Days(0), Days(2.5), fs));
    EXPECT_EQ(count, d.pointCount);
    WriteFileBytes(path.ToUtf8(), "");
    // With the file emptied, and below even removed, a range request still answers 0 and keeps the
    // points it has; only a first load reports such a file as an error.
    EXPECT_EQ(0, ReadWindTimeRange(d, path, Days(0), Days(2.5), fs));
    EXPECT_EQ(count, d.pointCount);
    std::filesystem::remove(path.ToUtf8());
    EXPECT_EQ(0, ReadWindTimeRange(d, path, Days(0), Days(2.5), fs));
    EXPECT_EQ(count, d.pointCount);
}

TEST_F(Wind3834FilesRead, SpectrumOf1025LinesFromZeroTo1024Hz) {
    std::string text = "\xEF\xBB\xBF"
                       "Abtastrate = 2048.000000 Werte pro Sekunde\r\n\r\n\r\n"
                       "bei Frequenz f (Hz)\tMesswert X (m/s²)\tMesswert Y (m/s²)\tMesswert Z "
                       "(m/s²)\r\n";
    for (int i = 0; i <= 1024; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "%+.7e\t%+.4e\t%+.4e\t%+.4e\r\n", static_cast<double>(i),
                      1e-3 * i, 0.0, 2.5);
        text += line;
    }
    WriteFileBytes(Path("Event_1_fft.dat"), text);
    WindSpectrumT s;
    ASSERT_EQ(0, ReadWindSpectrumFile(s, UnicodeString(Path("Event_1_fft.dat")),
                                      TFormatSettings::English()));
    EXPECT_EQ(1024, s.lineCount);
    EXPECT_FLOAT_EQ(1.0f, s.lineSpacing);
    EXPECT_FLOAT_EQ(2048, s.sampleRate);
    // The capacity is estimated from the file size with a tenth to spare. The data lines alone,
    // 1025 times 52 bytes, give 1149 entries, enough for all of them.
    EXPECT_EQ(static_cast<int>(text.size() / 51.0 * 1.1), s.capacity);
    EXPECT_FLOAT_EQ(1.024f, s.amplitudes[0][1024]);
    EXPECT_FLOAT_EQ(0.0f, s.amplitudes[1][7]);
    // Index 1025 is the first entry behind the last line. It lies within the capacity and must
    // hold this tiny value instead of zero.
    EXPECT_FLOAT_EQ(1e-35f, s.amplitudes[2][1025]);
}

TEST_F(Wind3834FilesRead, BadSpectrumFilesGiveFewOrNoLinesWithoutHarm) {
    const std::string rate = "\xEF\xBB\xBF"
                             "Abtastrate = 100.000000 Werte pro Sekunde\r\n\r\n\r\nheads\r\n";
    std::string lines;
    for (int i = 0; i < 20; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "%+.7e\t%+.4e\t%+.4e\t%+.4e\r\n", 0.5 * i, 1.0, 2.0, 3.0);
        lines += line;
    }
    // Lines shorter than 51 bytes: more of them than the file's capacity.
    std::string shortLines;
    // These lines take only 10 to 12 bytes. Header and lines together are 2347 bytes, so the
    // capacity is 2347 / 51 * 1.1, cut to 50, and of the 200 lines the last index kept is 49.
    for (int i = 0; i < 200; ++i)
        shortLines += "+" + std::to_string(i) + "\t1\t2\t3\r\n";
    struct CaseT {
        const char* what;
        std::string bytes;
        int lineCount;
    };
    // Unlike the time data, a damaged spectrum file is no error: the result stays 0 and only
    // lineCount tells how much was found. Twenty lines give 19, and a single line gives 0 just as
    // an empty file does.
    const std::vector<CaseT> cases = {
        {"the file itself", rate + lines, 19},
        {"empty", "", 0},
        {"no rate line", lines, 0},
        {"no data lines", rate, 0},
        {"one data line", rate + lines.substr(0, 52), 0},
        {"short lines beyond the capacity", rate + shortLines,
         static_cast<int>((rate.size() + shortLines.size()) / 51.0 * 1.1) - 1},
        {"a line longer than the buffer", rate + "+" + std::string(400, '1') + "\r\n" + lines, 19},
        {"lines of garbage", rate + "+nan\t1\t2\t3\r\n+1\t+2\r\n" + lines, 19},
        {"binary bytes", std::string("\0Sa\xff\r\n+\t\t", 9) + std::string(300, '\xfe'), 0},
    };
    for (const CaseT& c : cases) {
        const std::string path = Path("Event_2_fft.dat");
        WriteFileBytes(path, c.bytes);
        const auto before = Snapshot(dir.path());
        WindSpectrumT s;
        EXPECT_EQ(0, ReadWindSpectrumFile(s, UnicodeString(path), TFormatSettings::English()))
            << c.what;
        EXPECT_EQ(c.lineCount, s.lineCount) << c.what;
        // The last index has to stay below the capacity; the maximum with 0 covers a file so small
        // that its capacity is 0.
        EXPECT_LE(s.lineCount, std::max(0, s.capacity - 1)) << c.what;
        // With fewer than two lines there is no interval to take a spacing from, and the value
        // must still be a number and not the result of a division by zero.
        EXPECT_TRUE(std::isfinite(s.lineSpacing)) << c.what;
        EXPECT_EQ(before, Snapshot(dir.path())) << c.what;
    }
    WindSpectrumT s;
    EXPECT_EQ(4, ReadWindSpectrumFile(s, UnicodeString(Path("missing_fft.dat")),
                                      TFormatSettings::English()));
}

TEST_F(Wind3834FilesRead, AFifoOrADeviceIsRefusedAtOnce) {
    const TFormatSettings fs = TFormatSettings::English();
    for (const NonRegularFileT& n : NonRegularFiles(dir, "Event_1.dat")) {
        SCOPED_TRACE(n.what);
        const UnicodeString path(n.path);
        WindTimeDataT d;
        WindSpectrumT s;
        // Opening a FIFO that has no writer can block without end, so the call runs through
        // AnswerWithin instead of directly.
        EXPECT_EQ(AnswerWithin(n.path, [&] { return ReadWindTimeData(d, path, 0, 5, true, fs); }),
                  4);
        EXPECT_EQ(AnswerWithin(n.path, [&] { return ReadWindSpectrumFile(s, path, fs); }), 4);
    }
}

// A band file cut by a crash while it was written, at every byte of its last
// two lines: a first load gives the points of the whole lines before the cut
// and the end time of the last of them, whatever was loaded before; a scroll
// beyond the end adds no point of the cut line; without two whole data lines
// (the first is at 0 s) the file has no end time and is refused. The file
// stays as it was.
TEST_F(Wind3834FilesRead, AFileCutAtEveryByteOfItsLastTwoLinesGivesThePointsUpToTheCut) {
    const TFormatSettings fs = TFormatSettings::English();
    // Blocks of one sample: each whole line but the last gives two points.
    for (const int lines : {2, 100}) {
        const BandT band = MakeBand(400, lines / 400.0);
        // MakeBand truncates its sample count, and all the cut positions below depend on this
        // number being exact.
        ASSERT_EQ(band.times.size(), static_cast<std::size_t>(lines));
        const std::string path = Path("Event_" + std::to_string(lines) + ".dat");
        WriteBand(path, band);
        const std::string bytes = ReadFileBytes(path);
        // Every data line has 52 bytes, so what remains in front of them is the length of the
        // header.
        const std::size_t data = bytes.size() - 52 * static_cast<std::size_t>(lines);
        // Covers 105 lengths, from both lines gone to the complete file. With two lines the first
        // length leaves the bare header; with a hundred, at least 98 whole lines remain.
        for (std::size_t cut = bytes.size() - 2 * 52; cut <= bytes.size(); ++cut) {
            SCOPED_TRACE(testing::Message()
                         << lines << " lines cut at " << cut << " of " << bytes.size());
            const std::string kept = bytes.substr(0, cut);
            WriteFileBytes(path, kept);
            // Counts a line only with its complete line end: a cut 51 bytes into the data gives 0,
            // 52 gives 1, 103 still 1 and 104 gives 2.
            const int whole = static_cast<int>((cut - data) / 52);
            // What the file loaded before left.
            WindTimeDataT d;
            d.endTime = 900;
            if (whole < 2) {
                EXPECT_EQ(5, ReadWindTimeData(d, UnicodeString(path), 0, 5, true, fs));
                // The 900 set above must be cleared even though the load fails; a leftover end
                // time would belong to another file.
                EXPECT_EQ(0, d.endTime);
                EXPECT_EQ(0, d.pointCount);
            } else {
                // The first sample, then scrolled out beyond the end.
                ASSERT_EQ(0, ReadWindTimeData(d, UnicodeString(path), 0, 0.001f, true, fs));
                // torn is expected exactly when the cut falls inside a line; a cut on a line
                // boundary cannot be told from a shorter file.
                EXPECT_EQ(cut != data + 52 * static_cast<std::size_t>(whole), d.torn);
                EXPECT_FLOAT_EQ(band.Time(whole - 1), d.endTime);
                // Samples lie 0.0025 s apart at this rate, so a load up to 0.001 s holds the first
                // one only, as two equal points.
                ExpectSamePoints(ExpectedPoints(band, 1, 0, 1), Held(d));
                EXPECT_EQ(0, ReadWindTimeRange(d, UnicodeString(path), 0, Days(30), fs));
                // The last whole line again gives only the end time. With 100 lines cut inside the
                // last one, whole is 99 and 98 samples become points.
                ExpectSamePoints(ExpectedPoints(band, 1, 0, whole - 1), Held(d));
                EXPECT_FLOAT_EQ(d.endTime, d.loadedTo);
                // All of it at once.
                WindTimeDataT all;
                all.endTime = 900;
                ASSERT_EQ(0, ReadWindTimeData(all, UnicodeString(path), 0, 5, true, fs));
                EXPECT_FLOAT_EQ(band.Time(whole - 1), all.endTime);
                ExpectSamePoints(ExpectedPoints(band, 1, 0, whole - 1), Held(all));
            }
            EXPECT_EQ(kept, ReadFileBytes(path));
        }
    }
}

} // namespace wind_files_read
