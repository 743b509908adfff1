// Reading the human and ship windows' event spectrum files: the spectra of a
// well-formed file, what a damaged or foreign file gives (never a crash,
// never a count beyond the arrays) and that reading touches no file.
#include "EventSpectrumFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace human_spectrum_read {

// One data line as the C library prints it, with the decimal mark put in.
std::string DataLine(double f, const float (&v)[6], char mark = '.') {
    // A line needs far less than this: 14 characters for the frequency and 12 for each column with
    // its tab make 86 for ordinary values.
    char buffer[160];
    int n = std::snprintf(buffer, sizeof buffer, "%+.7e", f);
    for (float x : v)
        n += std::snprintf(buffer + n, sizeof buffer - static_cast<std::size_t>(n), "\t%+.4e",
                           static_cast<double>(x));
    std::string line(buffer, static_cast<std::size_t>(n));
    if (mark != '.')
        for (char& c : line)
            if (c == '.')
                c = mark;
    return line + "\r\n";
}

// The rate line is followed by two empty lines and the column headings. None of these starts with
// "+", so they cannot be taken for data lines.
std::string Header(bool bom = true, const std::string& rate = "Abtastrate = 800.000000 Werte pro "
                                                              "Sekunde") {
    return (bom ? std::string("\xEF\xBB\xBF") : std::string()) + rate +
           "\r\n\r\n\r\nbei Frequenz f (Hz)\tMesswert X1 (m/s²)\tMesswert Y1 (m/s²)\tMesswert Z1 "
           "(m/s²)\tMesswert X2 (m/s²)\tMesswert Y2 (m/s²)\tMesswert Z2 (m/s²)\r\n";
}

// Column c of line i: a value that differs per line and column.
float Value(int i, int c) {
    // Neighbouring lines differ by 0.001, ten times the tolerance in ExpectValues, and columns by
    // 0.25. A value stored one line or one column off is therefore noticed.
    return static_cast<float>((c + 1) * 0.25 + i * 0.001);
}

std::string Lines(int count, double spacing, char mark = '.') {
    std::string text;
    for (int i = 0; i < count; ++i) {
        float v[6];
        for (int c = 0; c < 6; ++c)
            v[c] = Value(i, c);
        text += DataLine(i * spacing, v, mark);
    }
    return text;
}

std::string LfOnly(std::string text) {
    std::string out;
    for (char c : text)
        if (c != '\r')
            out += c;
    return out;
}

// The parser returns 0 for damaged and empty input too; the result shows in the data. EXPECT is
// used because the fatal ASSERT macros work just in functions that return void.
EventSpectrumDataT Parse(const std::string& bytes) {
    EventSpectrumDataT data;
    EXPECT_EQ(ParseEventSpectrumBytes(bytes, data), 0);
    return data;
}

// Here `lines` is the number of lines written, which may be one more than data.lines: the values
// of the last line are stored although it is not counted. The arrays must hold at least that many.
void ExpectValues(const EventSpectrumDataT& data, int lines) {
    for (int c = 0; c < 6; ++c)
        for (int i = 0; i < lines; ++i)
            ASSERT_NEAR(data.columns[c][static_cast<std::size_t>(i)], Value(i, c), 1e-4)
                << "column " << c << " line " << i;
}

} // namespace human_spectrum_read

TEST(HumanSpectrumFileRead, ThreeLinesReadAsTwoWithTheirSpacingUnderEveryMarkAndMark) {
    using namespace human_spectrum_read;
    struct CaseT {
        const char* what;
        bool bom;
        char mark;
    };
    const CaseT cases[] = {
        {"with BOM", true, '.'}, {"without BOM", false, '.'}, {"comma decimals", true, ','}};
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        const EventSpectrumDataT data = Parse(Header(c.bom) + Lines(3, 0.5, c.mark));
        EXPECT_DOUBLE_EQ(data.sampleRate, 800.0);
        // Three data lines count as two, but ExpectValues below still finds the third in the
        // arrays.
        EXPECT_EQ(data.lines, 2);
        EXPECT_DOUBLE_EQ(data.lineSpacing, 0.5);
        ExpectValues(data, 3);
    }
}

// The spacing of 1/9 Hz has no exact decimal form. The file holds seven decimals, so the spacing
// is compared with a tolerance.
TEST(HumanSpectrumFileRead, ALongFileKeepsItsSpacingAndFitsItsArrays) {
    using namespace human_spectrum_read;
    const std::string bytes = Header() + Lines(402, 1.0 / 9.0);
    const EventSpectrumDataT data = Parse(bytes);
    EXPECT_EQ(data.lines, 401);
    EXPECT_NEAR(data.lineSpacing, 1.0 / 9.0, 1e-7);
    // The capacity is estimated from the file size, with one tenth added. A written data line
    // takes 88 bytes, so the 402 lines alone give 35376 / 87 * 1.1, which is 447 and leaves room
    // for all of them.
    EXPECT_EQ(data.capacity, static_cast<int>(std::trunc(bytes.size() / 87.0 * 1.1)));
    EXPECT_GE(data.capacity, 402);
    ExpectValues(data, 402);
}

// The expected count is one less than the accepted lines. In the cases with one bad line, two
// lines before it and one after it are accepted, which gives 2; an accepted bad line would give 3.
TEST(HumanSpectrumFileRead, DamagedAndForeignFilesGiveNoSpectrumOrSkipTheBadLines) {
    using namespace human_spectrum_read;
    const std::string longLine = "+" + std::string(160, '1') + "\r\n";
    float v[6] = {1, 2, 3, 4, 5, 6};
    struct CaseT {
        const char* what;
        std::string bytes;
        int lines;
        double spacing;
        double rate;
    };
    // Without a recognised rate line no data line is read. A recognised one with an unreadable
    // number still lets the data through, with rate 0. Frequencies that stay equal or fall give no
    // spacing and no lines.
    const std::vector<CaseT> cases = {
        {"empty", "", 0, 0, 0},
        {"header only", Header(), 0, 0, 800},
        {"one data line", Header() + Lines(1, 1.0), 0, 0, 800},
        {"two data lines", Header() + Lines(2, 0.25), 1, 0.25, 800},
        {"no rate line: data lines are not read", Lines(5, 1.0), 0, 0, 0},
        {"a line over 149 characters is skipped",
         Header() + Lines(2, 1.0) + longLine + DataLine(2.0, v), 2, 1.0, 800},
        {"a rate line over 149 characters does not count",
         "Ab" + std::string(200, ' ') + "\r\n" + Lines(3, 1.0), 0, 0, 0},
        {"a data line with text in it is skipped",
         Header() + Lines(2, 1.0) + "+1.0e+00\tabc\t1\t2\t3\t4\t5\r\n" + DataLine(2.0, v), 2, 1.0,
         800},
        {"a data line with six numbers is skipped",
         Header() + Lines(2, 1.0) + "+3.0e+00\t1\t2\t3\t4\t5\r\n" + DataLine(2.0, v), 2, 1.0, 800},
        {"lines without \"+\" are skipped", Header() + Lines(2, 1.0) + "-5\t1\t2\t3\t4\t5\t6\r\n",
         1, 1.0, 800},
        {"frequencies that do not rise", Header() + DataLine(5, v) + DataLine(5, v), 0, 0, 800},
        {"falling frequencies", Header() + DataLine(5, v) + DataLine(1, v), 0, 0, 800},
        {"unreadable rate", Header(true, "Abtastrate = viel") + Lines(3, 1.0), 2, 1.0, 0},
        {"English rate line",
         Header(true, "Sample rate = 400.000000 values per second") + Lines(3, 1.0), 2, 1.0, 400},
        {"LF line ends", LfOnly(Header() + Lines(3, 2.0)), 2, 2.0, 800},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        const EventSpectrumDataT data = Parse(c.bytes);
        EXPECT_EQ(data.lines, c.lines);
        EXPECT_DOUBLE_EQ(data.lineSpacing, c.spacing);
        EXPECT_DOUBLE_EQ(data.sampleRate, c.rate);
        EXPECT_LE(data.lines, data.capacity);
        // The columns have the size of the capacity in every case, even when no line was accepted.
        for (const std::vector<float>& column : data.columns)
            EXPECT_EQ(column.size(), static_cast<std::size_t>(data.capacity));
    }
}

TEST(HumanSpectrumFileRead, LinesBeyondTheCapacityEstimateAreNotStored) {
    // Short data lines: many more than one per 87 bytes.
    std::string bytes = "Abtastrate = 8 Werte\r\n";
    // These lines take 16 to 18 bytes. Together with the rate line the text has 7112 bytes, which
    // gives a capacity of 89 for 400 lines.
    for (int i = 0; i < 400; ++i)
        bytes += "+" + std::to_string(i) + "\t1\t2\t3\t4\t5\t6\r\n";
    EventSpectrumDataT data;
    ASSERT_EQ(ParseEventSpectrumBytes(bytes, data), 0);
    const int capacity = static_cast<int>(std::trunc(bytes.size() / 87.0 * 1.1));
    ASSERT_LT(capacity, 400);
    EXPECT_EQ(data.capacity, capacity);
    // The first lines up to the capacity, counted as the reader counts.
    EXPECT_EQ(data.lines, capacity - 1);
    EXPECT_DOUBLE_EQ(data.lineSpacing, 1.0);
}

TEST(HumanSpectrumFileRead, RandomBytesNeverOverrunTheArrays) {
    using namespace human_spectrum_read;
    // The fixed seed gives the same damaged inputs in every run, so a failing round can be
    // repeated.
    std::mt19937 random(61);
    const std::string good = Header() + Lines(20, 0.5);
    for (int round = 0; round < 200; ++round) {
        std::string bytes = good;
        // Flip, insert and cut bytes at random places.
        for (int k = 0; k < 8; ++k) {
            // The text cannot become empty here: eight steps remove at most 40 bytes, and the
            // twenty data lines alone have 1760.
            const std::size_t at = random() % bytes.size();
            switch (random() % 3) {
            case 0:
                bytes[at] = static_cast<char>(random() % 256);
                break;
            case 1:
                // Characters that mean something in this format are inserted: line start,
                // separators, decimal marks and parts of numbers. The index stays below 7, so the
                // literal's closing zero is not used.
                bytes.insert(at, 1, "+\t\n,.e-"[random() % 7]);
                break;
            default:
                // Near the end erase() removes just what is left, so the count may reach beyond
                // the text.
                bytes.erase(at, 1 + random() % 5);
                break;
            }
        }
        EventSpectrumDataT data;
        ASSERT_EQ(ParseEventSpectrumBytes(bytes, data), 0);
        ASSERT_LE(data.lines, data.capacity);
        ASSERT_GE(data.lines, 0);
        // Spacing is checked just for a spectrum with lines; without lines it may be 0.
        if (data.lines > 0) {
            ASSERT_TRUE(std::isfinite(data.lineSpacing) && data.lineSpacing > 0);
        }
    }
}

TEST(HumanSpectrumFileRead, AFileThatDoesNotOpenGives4AndLeavesTheData) {
    TempDirT folder("hspecread");
    // The first path names a file that does not exist, the second the folder itself, which cannot
    // be read as a file.
    for (const std::string& path : {folder.file("Event_1_fft.dat"), folder.path()}) {
        SCOPED_TRACE(path);
        EventSpectrumDataT data;
        // Values set beforehand show that a failed read leaves the caller's data alone instead of
        // clearing it.
        data.lines = 7;
        data.lineSpacing = 0.5;
        EXPECT_EQ(ReadEventSpectrumData(UnicodeString(path.c_str()), data), 4);
        EXPECT_EQ(data.lines, 7);
        EXPECT_DOUBLE_EQ(data.lineSpacing, 0.5);
    }
}

TEST(HumanSpectrumFileRead, ReadingChangesAndRemovesNoFile) {
    using namespace human_spectrum_read;
    namespace fs = std::filesystem;
    TempDirT folder("hspecread");
    const std::vector<std::string> contents = {"", Header() + Lines(1, 1.0), "\xEF\xBB\xBF garbage",
                                               Header() + Lines(30, 0.5)};
    for (std::size_t i = 0; i < contents.size(); ++i)
        std::ofstream(folder.file("Event_" + std::to_string(i + 1) + "_fft.dat"), std::ios::binary)
            << contents[i];
    // Name, size and write time of each file are recorded, so the comparison notices added,
    // removed, resized and rewritten files.
    auto snapshot = [&]() {
        std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder.path()))
            files[entry.path().filename().string()] = {entry.file_size(), entry.last_write_time()};
        return files;
    };
    const auto before = snapshot();
    // One round more than there are files: Event_5 does not exist and gives 4, and the snapshot
    // then shows that the attempt has not created it. The empty and the garbage file give 0,
    // because they can be opened.
    for (std::size_t i = 0; i < contents.size() + 1; ++i) {
        EventSpectrumDataT data;
        const std::string path = folder.file("Event_" + std::to_string(i + 1) + "_fft.dat");
        EXPECT_EQ(ReadEventSpectrumData(UnicodeString(path.c_str()), data),
                  i < contents.size() ? 0 : 4);
    }
    EXPECT_EQ(snapshot(), before);
}
