// The ".pxlim" limit-curve file: the writer against the golden file made by
// tests/data/make_limit_golden.py, the reader on it and on damaged files.
#include "FennicLimitFile.h"

#include "NonRegularFiles.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The points of make_limit_golden.py.
const std::vector<LimitRowT> kGoldenRows = {
    {0.0, 0.0, 0, 0, 1},
    {0.5, 1.25, 0, 0, 1},
    {10.0, 3.14159265, 0, 0, 0},
    {100.0, 2.0, 0, 0, 1},
    {40000.0, 1e-05, 0, 0, 1},
    {1500000.0, 0.0001, 0, 0, 0},
    {123456789.0, 999999.5, 0, 0, 1},
    {-2.5, 1e+20, 0, 0, 1},
};

std::string GoldenPath() { return std::string(PX_TEST_DATA_DIR) + "/limits_golden.pxlim"; }

TEST(LimitFileTest, WriterMatchesTheGoldenFileByteForByte) {
    TempDirT dir;
    // The "to" columns are not stored.
    auto rows = kGoldenRows;
    // The writer stores x1, y1 and on of a row and nothing else, so setting x2 and y2 on one row
    // must leave the bytes unchanged. A writer that stored them would differ from the golden file
    // here.
    rows[3].x2 = 500;
    rows[3].y2 = 7;
    ASSERT_EQ(WriteLimitFile(dir.ufile("curve.pxlim"), kLimitFileTypeFennic, rows), 0);
    const std::string golden = ReadFileBytes(GoldenPath());
    // Two empty strings would compare equal, so an empty golden file has to stop the test before
    // the comparison.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(ReadFileBytes(dir.file("curve.pxlim")), golden);
}

TEST(LimitFileTest, GoldenFileReadsBackToItsSixDigitPoints) {
    std::vector<LimitRowT> rows;
    LimitFileStatusT status;
    ASSERT_EQ(ReadLimitFile(UnicodeString(GoldenPath()), {410, 450}, rows, &status), 0);
    EXPECT_EQ(status.Problem, LimitFileProblem::None);
    ASSERT_EQ(rows.size(), kGoldenRows.size());
    // Rounding to six significant digits is off by at most 5e-6 of the value. For 123456789 the
    // file holds 123457000, a difference of 211 where about 617 is allowed. A golden value of 0
    // gives a tolerance of 0 and must come back exactly.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Six significant digits survive.
        EXPECT_NEAR(rows[i].x1, kGoldenRows[i].x1, std::abs(kGoldenRows[i].x1) * 5e-6) << i;
        EXPECT_NEAR(rows[i].y1, kGoldenRows[i].y1, std::abs(kGoldenRows[i].y1) * 5e-6) << i;
        EXPECT_EQ(rows[i].on, kGoldenRows[i].on) << i;
        // The file has no end columns, so the reader returns them as 0; chaining a row to the next
        // one is left to the limit frame.
        EXPECT_EQ(rows[i].x2, 0);
        EXPECT_EQ(rows[i].y2, 0);
    }
}

TEST(LimitFileTest, WriterStoresOnAsOneOrZeroAndRefusesAMissingFolder) {
    TempDirT dir;
    // Both 5 and -1 count as switched on and must be stored as 1. The quotient 10.0 must appear as
    // "10", without decimals.
    const std::vector<LimitRowT> rows = {{600.0 / 60, 2, 0, 0, 5}, {20, 1, 0, 0, -1}};
    ASSERT_EQ(WriteLimitFile(dir.ufile("a.pxlim"), kLimitFileTypeFennic3D, rows), 0);
    // A hex escape runs on as long as hex digits follow. "\xBF" ends here because V is none; a
    // header starting with a letter from A to F would need the literal split after the mark.
    EXPECT_EQ(ReadFileBytes(dir.file("a.pxlim")),
              "\xEF\xBB\xBFVersion\t1\r\nInstrument\t450\r\n10\t2\t1\r\n20\t1\t1\r\n");
    // The writer does not create folders: a path through a missing one returns -102.
    EXPECT_EQ(WriteLimitFile(dir.ufile("missing/a.pxlim"), kLimitFileTypeFennic, rows), -102);
    // An empty list is no error. It gives a file of the two header lines, which the "no points"
    // case of ReaderTable reads back with result 0.
    EXPECT_EQ(WriteLimitFile(dir.ufile("empty.pxlim"), kLimitFileTypeFennic, {}), 0);
    EXPECT_EQ(ReadFileBytes(dir.file("empty.pxlim")),
              "\xEF\xBB\xBFVersion\t1\r\nInstrument\t410\r\n");
}

TEST(LimitFileTest, ReaderTable) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::string head = bom + "Version\t1\r\nInstrument\t410\r\n";
    std::string many = head;
    // These 150 points are more than the reader keeps. Each x is its index, so the last kept x
    // tells how many were read.
    for (int i = 0; i < 150; ++i)
        many += std::to_string(i) + "\t1\t1\r\n";
    // A result of 0 does not mean that there was no problem: a damaged point is reported with
    // result 0, while a bad header gives -100. Lines count from 1, and 0 stands for no problem.
    // Bytes that contain a NUL need the string constructor with a length, as in "binary garbage",
    // because the one without a length stops at the first NUL.
    struct Case {
        const char* name;
        std::string bytes;
        int result;
        LimitFileProblem problem;
        unsigned line;
        std::vector<double> x; // the points' x read, when the result is 0
    } cases[] = {
        {"plain", head + "50\t1\t1\r\n100\t2\t0\r\n", 0, LimitFileProblem::None, 0, {50, 100}},
        {"no points", head, 0, LimitFileProblem::None, 0, {}},
        {"any white space, LF only", bom + "Version 1\nInstrument   450\n 5 1 1\n\n7\t2 0", 0,
         LimitFileProblem::None, 0, {5, 7}},
        {"version 1.0005", bom + "Version\t1.0005\r\nInstrument\t410\r\n1\t1\t1\r\n", 0,
         LimitFileProblem::None, 0, {1}},
        {"version 1.01", bom + "Version\t1.01\r\nInstrument\t410\r\n1\t1\t1\r\n", -100,
         LimitFileProblem::WrongVersion, 1, {}},
        {"version text", bom + "Version\tone\r\nInstrument\t410\r\n", -100,
         LimitFileProblem::NoVersion, 1, {}},
        {"no version line", bom + "Instrument\t410\r\n", -100, LimitFileProblem::NoVersion, 1, {}},
        {"no byte order mark", "Version\t1\r\nInstrument\t410\r\n1\t1\t1\r\n", -100,
         LimitFileProblem::NoByteOrderMark, 1, {}},
        {"empty file", "", -100, LimitFileProblem::NoByteOrderMark, 1, {}},
        {"byte order mark only", bom, -100, LimitFileProblem::NoVersion, 1, {}},
        {"instrument 456", bom + "Version\t1\r\nInstrument\t456\r\n1\t1\t1\r\n", -100,
         LimitFileProblem::WrongInstrument, 2, {}},
        {"instrument not a number", bom + "Version\t1\r\nInstrument\t4x0\r\n", -100,
         LimitFileProblem::NoInstrument, 2, {}},
        {"instrument beyond int", bom + "Version\t1\r\nInstrument\t99999999999\r\n", -100,
         LimitFileProblem::NoInstrument, 2, {}},
        {"no instrument line", bom + "Version\t1\r\n1\t1\t1\r\n", -100,
         LimitFileProblem::NoInstrument, 2, {}},
        // A damaged point line keeps the points before it.
        {"garbage line", head + "1\t1\t1\r\n2\t2\t1\r\nkaputt\r\n3\t3\t1\r\n", 0,
         LimitFileProblem::DamagedPoint, 5, {1, 2}},
        {"decimal comma", head + "1\t1\t1\r\n2,5\t2\t1\r\n", 0, LimitFileProblem::DamagedPoint, 4,
         {1}},
        {"not a number", head + "nan\t1\t1\r\n", 0, LimitFileProblem::DamagedPoint, 3, {}},
        {"infinite", head + "1\tinf\t1\r\n", 0, LimitFileProblem::DamagedPoint, 3, {}},
        {"on not an integer", head + "1\t1\t0.5\r\n", 0, LimitFileProblem::DamagedPoint, 3, {}},
        {"short last line", head + "1\t1\t1\r\n2\t2\r\n", 0, LimitFileProblem::DamagedPoint, 4,
         {1}},
        {"binary garbage", head + std::string("\0\xff\x01\x02", 4), 0,
         LimitFileProblem::DamagedPoint, 3, {}},
    };
    for (const auto& c : cases) {
        // The marker row shows both outcomes: a file that is read must replace it, even when it
        // holds no points, and a refused file must leave it.
        std::vector<LimitRowT> rows = {{999, 9, 0, 0, 1}};
        LimitFileStatusT status;
        EXPECT_EQ(ParseLimitFile(c.bytes, {410, 450}, rows, &status), c.result) << c.name;
        EXPECT_EQ(status.Problem, c.problem) << c.name;
        EXPECT_EQ(status.Line, c.line) << c.name;
        if (c.result == 0) {
            // The problem alone does not show how much was read, so the x values are compared as a
            // whole, in file order.
            std::vector<double> x;
            for (const auto& r : rows)
                x.push_back(r.x1);
            EXPECT_EQ(x, c.x) << c.name;
        } else {
            // A refused file leaves the rows as they were.
            ASSERT_EQ(rows.size(), 1u) << c.name;
            EXPECT_EQ(rows[0].x1, 999) << c.name;
        }
    }
    // More than 100 points: the first 100.
    std::vector<LimitRowT> rows;
    LimitFileStatusT status;
    EXPECT_EQ(ParseLimitFile(many, {410}, rows, &status), 0);
    ASSERT_EQ(rows.size(), kLimitFileMaxPoints);
    EXPECT_EQ(rows.back().x1, 99);
    EXPECT_EQ(status.Problem, LimitFileProblem::TooManyPoints);
    EXPECT_EQ(status.Line, 103u);
}

TEST(LimitFileTest, ReaderRefusesFilesOfOtherAnalyzersAndMissingFiles) {
    TempDirT dir;
    // The file carries 450, so the same bytes are refused or read depending only on the list of
    // accepted numbers passed to the reader.
    ASSERT_EQ(WriteLimitFile(dir.ufile("b.pxlim"), 450, kGoldenRows), 0);
    std::vector<LimitRowT> rows;
    LimitFileStatusT status;
    // An analyzer that accepts only its own number refuses the other's file.
    EXPECT_EQ(ReadLimitFile(dir.ufile("b.pxlim"), {410}, rows, &status), -100);
    EXPECT_EQ(status.Problem, LimitFileProblem::WrongInstrument);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(ReadLimitFile(dir.ufile("b.pxlim"), {410, 450}, rows, &status), 0);
    EXPECT_EQ(rows.size(), kGoldenRows.size());
    // A file that cannot be opened returns -103, apart from the -100 of a refused one. The rows of
    // the successful read before it must survive.
    EXPECT_EQ(ReadLimitFile(dir.ufile("none.pxlim"), {410}, rows, &status), -103);
    EXPECT_EQ(status.Problem, LimitFileProblem::NotOpened);
    EXPECT_EQ(rows.size(), kGoldenRows.size());
    // A folder is no file.
    EXPECT_NE(ReadLimitFile(dir.upath(), {410}, rows, nullptr), 0);
    // A large foreign file is judged by its beginning and refused.
    WriteFileBytes(dir.file("big.pxlim"), std::string(3 << 20, 'x'));
    // The content is 3 MiB of the letter x, so the first byte already rules out the byte order
    // mark.
    EXPECT_EQ(ReadLimitFile(dir.ufile("big.pxlim"), {410}, rows, &status), -100);
    EXPECT_EQ(status.Problem, LimitFileProblem::NoByteOrderMark);
}

// Opening a FIFO for reading normally blocks until some process opens it for writing. A reader
// that opened such a path like a plain file could hang the test instead of failing it, so the
// expected result is -103, as for a missing file.
TEST(LimitFileTest, ReaderRefusesFifoAndDeviceAsNotOpened) {
    TempDirT dir;
    for (const auto& f : NonRegularFiles(dir)) {
        SCOPED_TRACE(f.what);
        std::vector<LimitRowT> rows;
        LimitFileStatusT status;
        EXPECT_EQ(ReadLimitFile(UnicodeString(f.path), {410}, rows, &status), -103);
        EXPECT_EQ(status.Problem, LimitFileProblem::NotOpened);
    }
}

} // namespace
