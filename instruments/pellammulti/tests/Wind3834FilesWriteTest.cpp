// The wind-turbine band data files as written: header lines, column heads
// per unit, 52-byte data lines read back by numpy, the decimal comma, the
// refusal to open an existing file and the close at the recorded length.
#include "CommandOutput.h"
#include "Gettext.h"
#include "NumpyRows.h"
#include "TempDir.h"
#include "WindDataFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace wind_files_write {

constexpr double Pi = 3.14159265358979323846;

// Splits at CR LF only. A lone LF stays inside its line, so a line written with the wrong ending
// shows up in the comparisons.
std::vector<std::string> CrLfLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t crlf; (crlf = bytes.find("\r\n", at)) != std::string::npos; at = crlf + 2)
        lines.push_back(bytes.substr(at, crlf - at));
    // Text after the last CR LF becomes a line of its own, while a file that ends in CR LF gets no
    // empty entry at the end. The line counts in the tests rely on this.
    if (at < bytes.size())
        lines.push_back(bytes.substr(at));
    return lines;
}

// numpy's reading of a band file: every data line's width must be 50, then
// the columns as rows of numbers ("," taken as ".").
std::vector<std::vector<double>> NumpyColumns(const std::string& path) {
    return numpy_rows::NumpyRows(path,
                                 "data = [l for l in raw if l[:1] in (b'+', b'-')]\n"
                                 "assert all(len(l) == 50 for l in data), 'width'\n",
                                 "", 9);
}

// Three axes of very different size and sign: a sine of 0.8, a cosine of 0.002 that starts
// negative, and a slow ramp. They make the fixed-width format deal with changing signs and
// exponents.
struct SignalT {
    std::vector<float> axes[3];
    explicit SignalT(int n, double rate) {
        for (int i = 0; i < n; ++i) {
            const double t = i / rate;
            axes[0].push_back(static_cast<float>(0.8 * std::sin(2 * Pi * 37 * t)));
            axes[1].push_back(static_cast<float>(-0.002 * std::cos(2 * Pi * 11 * t)));
            // For 3000 samples the ramp runs from -0.01 to 3.0e-6 x 2999 - 0.01 = -0.001003, so
            // this axis stays negative throughout.
            axes[2].push_back(static_cast<float>(3.0e-6 * i - 0.01));
        }
    }
};

TEST(Wind3834FilesWrite, TimeDataFileHoldsHeaderAndOneFixedWidthLinePerSample) {
    TempDirT dir{"wind3834files"};
    // The header texts are translated, so the language has to be set before the file is opened for
    // the German wording below to match.
    UseLanguage("de");
    const std::string path = dir.path() + "/Event_7.dat";
    const TFormatSettings fs = TFormatSettings::English();
    const TDateTime start = EncodeDateTime(2026, 3, 14, 9, 26, 53, 0);
    const double rate = 2560;
    const int n = 3000;
    const SignalT signal(n, rate);
    // A factor other than 1 on the middle axis only: its first value -0.002 must appear as -2, and
    // a factor applied to the wrong axis would show.
    const float multipliers[3] = {1.0f, 1000.0f, 1.0f};

    std::FILE* file = nullptr;
    ASSERT_EQ(0, OpenWindTimeFile(nullptr, &file, UnicodeString(path), rate, start, 0, 0, fs));
    double running = 0;
    // The rate passes through float before the step is taken. 2560 is held exactly in a float, so
    // here the cast changes nothing and the step is 0.000390625 s.
    const double step = 1.0 / static_cast<double>(static_cast<float>(rate));
    // Appended in cycles of uneven length, as the acquisition delivers them.
    int done = 0;
    for (int cycle = 0; done < n; ++cycle) {
        // The counts repeat as 313, 330, 347, 364 and 381. After eight cycles 2725 samples are
        // written, and the minimum cuts the ninth from 364 to the remaining 275.
        const int count = std::min(n - done, 313 + 17 * (cycle % 5));
        const float* axes[3] = {signal.axes[0].data() + done, signal.axes[1].data() + done,
                                signal.axes[2].data() + done};
        // The running time is both read and advanced by the call. Keeping one variable across the
        // cycles makes the time column continue without a jump or a repeated time.
        ASSERT_EQ(0, WriteWindTimeLines(file, axes, multipliers, count, &running, step, fs));
        done += count;
    }
    // Taken before the close, because the stream is gone afterwards. At this position nothing is
    // cut off.
    const long length = std::ftell(file);
    ASSERT_EQ(0, CloseTruncatedFile(&file, length));
    EXPECT_EQ(nullptr, file);

    const std::string bytes = ReadFileBytes(path);
    // The three bytes of the UTF-8 mark are taken off first, or they would stand at the start of
    // the first header line.
    ASSERT_EQ("\xEF\xBB\xBF", bytes.substr(0, 3));
    const std::vector<std::string> lines = CrLfLines(bytes.substr(3));
    // Five header lines, two of them empty, and then one line per sample.
    ASSERT_EQ(static_cast<std::size_t>(5 + n), lines.size());
    EXPECT_EQ("Abtastrate = 2560.000000 Werte pro Sekunde", lines[0]);
    EXPECT_EQ("", lines[1]);
    EXPECT_EQ("Start-Zeitpunkt der Daten: 14/03/2026 09:26:53", lines[2]);
    EXPECT_EQ("", lines[3]);
    EXPECT_EQ("Zeit (s)\tMesswert X (m/s²)\tMesswert Y (m/s²)\tMesswert Z (m/s²)", lines[4]);
    EXPECT_EQ("+0.0000000e+00", lines[5].substr(0, 14));
    // One step after zero is 1 / 2560 = 3.90625e-04, and the next line holds twice that.
    EXPECT_EQ("+3.9062500e-04", lines[6].substr(0, 14));
    EXPECT_EQ("+7.8125000e-04", lines[7].substr(0, 14));
    // The last line begins 52 bytes before the end.
    EXPECT_EQ(lines.back() + "\r\n", bytes.substr(bytes.size() - 52));

    const auto rows = NumpyColumns(path);
    ASSERT_EQ(static_cast<std::size_t>(n), rows.size());
    for (int i = 0; i < n; ++i) {
        ASSERT_EQ(4u, rows[i].size());
        EXPECT_NEAR(i / rate, rows[i][0], 1e-7 * (1 + i / rate)) << i;
        for (int a = 0; a < 3; ++a) {
            const double want = static_cast<double>(signal.axes[a][i]) * multipliers[a];
            // The values are printed with five significant digits, so rounding alone can shift
            // them by up to 5e-5 of their size. The limit lies just above that.
            EXPECT_NEAR(want, rows[i][a + 1], 6e-5 * std::fabs(want) + 1e-30) << i << " " << a;
        }
    }
}

TEST(Wind3834FilesWrite, DecimalCommaKeepsTheLineWidthAndTheRateLine) {
    TempDirT dir{"wind3834files"};
    UseLanguage("de");
    const std::string path = dir.path() + "/Event_1.dat";
    // These settings change both the decimal sign and the date, which is written with dots instead
    // of slashes.
    const TFormatSettings fs = TFormatSettings::German();
    std::FILE* file = nullptr;
    ASSERT_EQ(0, OpenWindTimeFile(nullptr, &file, UnicodeString(path), 400.0,
                                  EncodeDateTime(2026, 1, 2, 3, 4, 5, 0), 1, 1, fs));
    const SignalT signal(100, 400.0);
    const float* axes[3] = {signal.axes[0].data(), signal.axes[1].data(), signal.axes[2].data()};
    const float one[3] = {1, 1, 1};
    double running = 0;
    ASSERT_EQ(0, WriteWindTimeLines(file, axes, one, 100, &running, 1.0 / 400.0, fs));
    // The running time is the time of the next sample. After 100 samples it is 0.25 s, while the
    // last line written carries 99 / 400 = 0.2475 s.
    EXPECT_NEAR(100 / 400.0, running, 1e-12);
    ASSERT_EQ(0, CloseTruncatedFile(&file, std::ftell(file)));

    const std::vector<std::string> lines = CrLfLines(ReadFileBytes(path).substr(3));
    EXPECT_EQ("Abtastrate = 400,000000 Werte pro Sekunde", lines[0]);
    EXPECT_EQ("Start-Zeitpunkt der Daten: 02.01.2026 03:04:05", lines[2]);
    EXPECT_EQ("Zeit (s)\tMesswert X (mm/s)\tMesswert Y (mm/s)\tMesswert Z (mm/s)", lines[4]);
    EXPECT_EQ("+2,5000000e-03", lines[6].substr(0, 14));
    // The comma has to replace the point in every column of the line. It is a single byte like the
    // point, so the width that NumpyColumns asserts stays at 50.
    EXPECT_EQ(std::string::npos, lines[6].find('.'));
    const auto rows = NumpyColumns(path);
    ASSERT_EQ(100u, rows.size());
    for (int i = 0; i < 100; ++i)
        EXPECT_NEAR(signal.axes[0][i], rows[i][1], 6e-5 * std::fabs(signal.axes[0][i]) + 1e-30);
}

TEST(Wind3834FilesWrite, ColumnHeadsFollowTheUnitFlags) {
    struct CaseT {
        int velocity, mm;
        const char* unit;
    };
    // The four combinations of the two flags, each with the unit it has to give. The first flag
    // picks velocity over acceleration, the second the millimetre over the metre.
    for (const CaseT& c :
         {CaseT{0, 0, "m/s²"}, CaseT{0, 1, "mm/s²"}, CaseT{1, 0, "m/s"}, CaseT{1, 1, "mm/s"}}) {
        const std::string u = c.unit;
        // The %s places are left for the translated words. The line break at the front of the
        // pattern is what puts an empty line before the heads in the file.
        EXPECT_EQ("\n%s (s)\t%s X (" + u + ")\t%s Y (" + u + ")\t%s Z (" + u + ")\n",
                  WindColumnHeadPattern(false, c.velocity, c.mm).ToUtf8());
        EXPECT_EQ("\n%s f (Hz)\t%s X (" + u + ")\t%s Y (" + u + ")\t%s Z (" + u + ")\n",
                  WindColumnHeadPattern(true, c.velocity, c.mm).ToUtf8());
    }
    // Flags other than 0 and 1 give an empty pattern instead of falling back to some unit.
    EXPECT_TRUE(WindColumnHeadPattern(false, 2, 0).IsEmpty());
    EXPECT_TRUE(WindColumnHeadPattern(true, 0, -1).IsEmpty());

    // Another pair writes no column-head line at all.
    TempDirT dir{"wind3834files"};
    const std::string path = dir.path() + "/Event_2.dat";
    std::FILE* file = nullptr;
    ASSERT_EQ(0, OpenWindTimeFile(nullptr, &file, UnicodeString(path), 1000.0,
                                  EncodeDateTime(2026, 1, 2, 3, 4, 5, 0), 3, 0,
                                  TFormatSettings::English()));
    ASSERT_EQ(0, CloseTruncatedFile(&file, std::ftell(file)));
    const std::vector<std::string> lines = CrLfLines(ReadFileBytes(path).substr(3));
    // Three lines instead of five: without the pattern, the empty line before the column heads is
    // missing as well, and the start time ends the header.
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("Start-Zeitpunkt der Daten: 02/01/2026 03:04:05", lines[2]);
}

TEST(Wind3834FilesWrite, SpectrumFileHoldsTheBandsLinesScaledAndNeverNegative) {
    TempDirT dir{"wind3834files"};
    UseLanguage("de");
    const std::string path = dir.path() + "/Event_3_fft.dat";
    const TFormatSettings fs = TFormatSettings::English();
    // 0.25 Hz spacing, band up to 10 Hz: trunc(10 / 0.25 + 2) = 42 lines,
    // fewer than the 60, 50 and 45 lines the axes hold.
    std::vector<float> axes[3];
    // The lengths differ so that reading one axis with the count of another would matter. The
    // values at index 3, 10, 17 and so on are made negative.
    const int counts[3] = {60, 50, 45};
    for (int a = 0; a < 3; ++a)
        for (int i = 0; i < counts[a]; ++i)
            axes[a].push_back(static_cast<float>((i % 7 == 3 ? -1.0 : 1.0) * (a + 1) * 0.01 *
                                                 (1 + std::sin(0.3 * i))));
    // A copy from before the write. Negative amplitudes are to become 0 in the file alone, so the
    // caller's values must compare equal afterwards.
    const std::vector<float> before = axes[0];
    WindSpectrumSourceT source;
    for (int a = 0; a < 3; ++a) {
        // The source holds plain pointers into the vectors, so these must not grow or go away
        // before the lines are written.
        source.amplitudes[a] = axes[a].data();
        source.lineCounts[a] = counts[a];
    }
    source.multipliers[0] = 1000.0f;
    source.multipliers[1] = 1.0f;
    source.multipliers[2] = 0.5f;
    source.lineSpacing = 0.25;
    source.upperFrequency = 10.0;

    std::FILE* file = nullptr;
    ASSERT_EQ(0, OpenWindSpectrumFile(nullptr, &file, UnicodeString(path), 512.0, 1, 1, fs));
    ASSERT_EQ(0, WriteWindSpectrumLines(file, source, fs));
    ASSERT_EQ(0, CloseTruncatedFile(&file, std::ftell(file)));
    EXPECT_EQ(before, axes[0]);

    const std::vector<std::string> lines = CrLfLines(ReadFileBytes(path).substr(3));
    // The header is four lines here, one less than for time data, because a spectrum has no line
    // with a start time.
    ASSERT_EQ(4u + 42u, lines.size());
    EXPECT_EQ("Abtastrate = 512.000000 Werte pro Sekunde", lines[0]);
    EXPECT_EQ("", lines[1]);
    EXPECT_EQ("", lines[2]);
    EXPECT_EQ("bei Frequenz f (Hz)\tMesswert X (mm/s)\tMesswert Y (mm/s)\tMesswert Z (mm/s)",
              lines[3]);
    const auto rows = NumpyColumns(path);
    ASSERT_EQ(42u, rows.size());
    for (int i = 0; i < 42; ++i) {
        // Exact equality is possible because multiples of 0.25 have exact binary values and fit
        // the printed digits. The last one is 41 x 0.25 = 10.25 Hz, one step above the band's
        // limit.
        EXPECT_DOUBLE_EQ(0.25 * i, rows[i][0]);
        for (int a = 0; a < 3; ++a) {
            const double want =
                std::max(0.0, static_cast<double>(axes[a][i])) * source.multipliers[a];
            EXPECT_NEAR(want, rows[i][a + 1], 6e-5 * want + 1e-30) << i << " " << a;
        }
    }
}

TEST(Wind3834FilesWrite, SpectrumWithoutLinesKeepsTheHeaderAtItsLength) {
    TempDirT dir{"wind3834files"};
    const std::string path = dir.path() + "/Event_4_fft.dat";
    const TFormatSettings fs = TFormatSettings::English();
    std::vector<float> x(20, 1.0f), y(20, 1.0f);
    WindSpectrumSourceT source;
    source.amplitudes[0] = x.data();
    source.amplitudes[1] = y.data();
    // The third axis is given neither amplitudes nor a count.
    source.lineCounts[0] = 20;
    source.lineCounts[1] = 20;
    source.lineSpacing = 1.0;
    source.upperFrequency = 10.0;

    std::FILE* file = nullptr;
    ASSERT_EQ(0, OpenWindSpectrumFile(nullptr, &file, UnicodeString(path), 100.0, 0, 0, fs));
    const long header = std::ftell(file);
    // One axis without lines: no line can be written for the three axes.
    EXPECT_EQ(0, WriteWindSpectrumLines(file, source, fs));
    // The 0 above means that nothing failed, not that lines were written, so the stream's position
    // has to show that the file did not grow.
    EXPECT_EQ(header, std::ftell(file));
    source.lineCounts[0] = source.lineCounts[1] = 0;
    // One axis without lines is accepted, but no axis with lines counts as an error.
    EXPECT_EQ(-102, WriteWindSpectrumLines(file, source, fs));
    source.lineCounts[0] = 20;
    // The number of lines comes from dividing the upper frequency by this spacing, so 0 has to be
    // refused before the division.
    source.lineSpacing = 0;
    EXPECT_EQ(-102, WriteWindSpectrumLines(file, source, fs));
    ASSERT_EQ(0, CloseTruncatedFile(&file, header));
    EXPECT_EQ(static_cast<std::uintmax_t>(header), std::filesystem::file_size(path));
    EXPECT_EQ(4u, CrLfLines(ReadFileBytes(path).substr(3)).size());
    EXPECT_EQ(-105, WriteWindSpectrumLines(nullptr, source, fs));
    // The earlier close set the slot to null, so closing it again reports -105 rather than
    // touching a closed stream.
    EXPECT_EQ(-105, CloseTruncatedFile(&file, 0));
}

TEST(Wind3834FilesWrite, AnExistingFileIsNeverOpenedAgain) {
    TempDirT dir{"wind3834files"};
    const TFormatSettings fs = TFormatSettings::English();
    const std::string kept = dir.path() + "/Event_5.dat";
    const std::string keptSpectrum = dir.path() + "/Event_5_fft.dat";
    WriteFileBytes(kept, "a result's time data");
    WriteFileBytes(keptSpectrum, "a result's spectrum");
    std::FILE* file = nullptr;
    EXPECT_EQ(-102, OpenWindTimeFile(nullptr, &file, UnicodeString(kept), 100.0,
                                     EncodeDateTime(2026, 1, 2, 3, 4, 5, 0), 0, 0, fs));
    EXPECT_EQ(-102,
              OpenWindSpectrumFile(nullptr, &file, UnicodeString(keptSpectrum), 100.0, 0, 0, fs));
    // After a refusal the caller's pointer is still null, so it cannot be mistaken for an open
    // file.
    EXPECT_EQ(nullptr, file);
    EXPECT_EQ("a result's time data", ReadFileBytes(kept));
    EXPECT_EQ("a result's spectrum", ReadFileBytes(keptSpectrum));

    // A folder that does not exist (and no window to create it).
    EXPECT_EQ(-102,
              OpenWindTimeFile(nullptr, &file, UnicodeString(dir.path() + "/none/Event_1.dat"),
                               100.0, EncodeDateTime(2026, 1, 2, 3, 4, 5, 0), 0, 0, fs));
    EXPECT_EQ(nullptr, file);

    // A slot that holds a stream stays as it is.
    const std::string open = dir.path() + "/Event_6.dat";
    ASSERT_EQ(0, OpenWindTimeFile(nullptr, &file, UnicodeString(open), 100.0,
                                  EncodeDateTime(2026, 1, 2, 3, 4, 5, 0), 0, 0, fs));
    std::FILE* held = file;
    const long length = std::ftell(file);
    // An occupied slot is refused before the path is touched: Event_8.dat is not created, and the
    // stream already held keeps both its identity and its position. Overwriting the slot would
    // lose that stream without closing it.
    EXPECT_EQ(-105, OpenWindTimeFile(nullptr, &file, UnicodeString(dir.path() + "/Event_8.dat"),
                                     100.0, EncodeDateTime(2026, 1, 2, 3, 4, 5, 0), 0, 0, fs));
    EXPECT_EQ(held, file);
    EXPECT_EQ(length, std::ftell(file));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/Event_8.dat"));
    // A close at length 0 removes the header too, but the file itself remains, with a size of 0.
    ASSERT_EQ(0, CloseTruncatedFile(&file, 0));
    EXPECT_EQ(0u, std::filesystem::file_size(open));
}

TEST(Wind3834FilesWrite, AValueThatCannotBePrintedEndsTheAppendAtTheLastWholeLine) {
    TempDirT dir{"wind3834files"};
    const std::string path = dir.path() + "/Event_9.dat";
    const TFormatSettings fs = TFormatSettings::English();
    std::FILE* file = nullptr;
    ASSERT_EQ(0, OpenWindTimeFile(nullptr, &file, UnicodeString(path), 1000.0,
                                  EncodeDateTime(2026, 1, 2, 3, 4, 5, 0), 0, 0, fs));
    const long header = std::ftell(file);
    std::vector<float> x(10, 0.5f), y(10, 0.25f), z(10, -0.125f);
    // The bad value sits in the middle column of the seventh line. The x value before it can be
    // printed, so the check also covers a line that fails halfway.
    y[6] = std::nanf("");
    const float* axes[3] = {x.data(), y.data(), z.data()};
    const float one[3] = {1, 1, 1};
    double running = 0;
    EXPECT_EQ(-102, WriteWindTimeLines(file, axes, one, 10, &running, 0.001, fs));
    // Six lines were completed, so the time advanced by 6 x 0.001 s. It must match the file, or an
    // append after the failure would leave a gap in the time column.
    EXPECT_NEAR(0.006, running, 1e-12);
    // The stream stands after six whole lines, 6 x 52 = 312 bytes behind the header, with no part
    // of the seventh before it.
    EXPECT_EQ(header + 6 * 52, std::ftell(file));
    // A value that overflows when scaled is no number to print either.
    x[0] = 3e38f;
    // 3e38 still fits into a float, whose largest value is about 3.4e38, but ten times that does
    // not. The other two axes are harmless in this line, so the failure comes from x.
    const float big[3] = {10, 1, 1};
    EXPECT_EQ(-102, WriteWindTimeLines(file, axes, big, 1, &running, 0.001, fs));
    EXPECT_EQ(header + 6 * 52, std::ftell(file));
    ASSERT_EQ(0, CloseTruncatedFile(&file, header + 6 * 52));
    // numpy finds six complete lines, so no remains of the two failed appends are left in the
    // file.
    EXPECT_EQ(6u, NumpyColumns(path).size());
}

} // namespace wind_files_write
