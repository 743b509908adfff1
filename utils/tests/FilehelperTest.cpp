/*
 * Runs the file helpers against real files: numbered names, data folder paths, column output, tree
 * deletion, sizes and write times. The fixture makes its temporary folder the current one, so
 * relative names resolve there as well. The naming functions change their argument in place and
 * return a code, so the tests check both, including that a failed call leaves the name as it was.
 * Column output goes mostly to string streams, with one test on real files for line ends.
 */
#include "Filehelper.h"

#include "Clock.h"
#include "Dirhelper.h"
#include "UTFStreams.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Abs gives plain strings for the standard library, Path the same place as a UnicodeString for the
// functions under test.
class FilehelperTest : public ::testing::Test {
protected:
    std::string Abs(const std::string& rel) const { return tmp_.file(rel); }
    UnicodeString Path(const std::string& rel) const { return tmp_.ufile(rel); }
    // Makes the parent folders first, so a single call can set up a whole branch such as
    // tree/sub/deeper/c.txt.
    void Touch(const std::string& rel, const std::string& bytes = "x") const {
        fs::create_directories(fs::path(Abs(rel)).parent_path());
        tmp_.write(rel, bytes);
    }

    // The order of these three members matters: root_ is read from tmp_ and cwd_ is built from
    // root_. Destruction runs backwards, so cwd_ goes before the folder it refers to.
    TempDirT tmp_{"pxutils-files"};
    const std::string root_ = tmp_.path();
    ScopedCurrentDirT cwd_{root_};
};

TEST_F(FilehelperTest, UniqueFilenameNumbersTakenNames) {
    struct Case {
        std::vector<std::string> existing;
        std::string input;
        std::string expected;
    };
    // A free name is kept. Otherwise the number after the input's own is tried, or (1) if it has
    // none, and only if that is taken too does the result go one above the highest. So with
    // report(7) present, report.txt becomes report(1) while that is free, but report(8) once
    // report(1) exists. A name with nothing before the extension gets a number even when it is
    // free.
    const Case cases[] = {
        {{}, "report.txt", "report.txt"},
        {{"report.txt"}, "report.txt", "report(1).txt"},
        {{"report.txt", "report(1).txt", "report(7).txt"}, "report.txt", "report(8).txt"},
        {{"report.txt", "report(7).txt"}, "report.txt", "report(1).txt"}, // gaps stay
        {{"report(3).txt"}, "report(3).txt", "report(4).txt"},
        {{"report(3).txt", "report(4).txt", "report(9).txt"}, "report(3).txt", "report(10).txt"},
        {{"report(final).txt"}, "report(final).txt", "report(final)(1).txt"},
        {{"(1).txt"}, ".txt", "(2).txt"},
        {{}, ".txt", "(1).txt"},
        {{"log", "log(1)"}, "log", "log(2)"},
        // Only the parenthesised part is a wildcard: "[1]" is plain text.
        {{"a[1].txt", "a[1](1).txt", "a[1](5).txt", "a1(9).txt"}, "a[1].txt", "a[1](6).txt"},
        {{"b?.txt", "b?(1).txt", "bx(9).txt"}, "b?.txt", "b?(2).txt"},
        // Numbers that cannot be continued, and names that do not convert.
        {{"r.txt", "r(1).txt", "r(2147483647).txt", "r(x).txt"}, "r.txt", "r(2).txt"},
        {{"r(2147483647).txt"}, "r(2147483647).txt", "r(2147483647)(1).txt"},
        // A directory takes the name as much as a file does.
        {{"d.txt/", "d(1).txt/"}, "d.txt", "d(2).txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        // The row's index names its folder, so files of one row cannot affect the numbers of
        // another. The subtraction needs c to be a reference into the array; a copy would give a
        // meaningless index.
        const std::string dir = Abs("case" + std::to_string(&c - cases));
        fs::create_directories(dir);
        for (const auto& name : c.existing) {
            // A trailing slash in the table marks an entry to be made as a directory.
            if (name.back() == '/')
                fs::create_directories(dir + "/" + name);
            else
                std::ofstream(dir + "/" + name) << "x";
        }
        UnicodeString name(dir + "/" + c.input);
        EXPECT_EQ(GetUniqueFilename(name), 0);
        EXPECT_EQ(name, UnicodeString(dir + "/" + c.expected));
    }
}

TEST_F(FilehelperTest, UniqueFilenameWithoutDirectoryUsesCurrentDirectory) {
    Touch("plain.txt");
    UnicodeString name = "plain.txt";
    EXPECT_EQ(GetUniqueFilename(name), 0);
    // The result stays without a directory, although the search ran in the current one.
    EXPECT_EQ(name, UnicodeString("plain(1).txt"));
}

TEST_F(FilehelperTest, UniqueFilenameFailsWhenNoNumberIsLeft) {
    // The highest number that can be continued is 2147483646. Its successor is the largest 32-bit
    // int, and that name is taken as well, so nothing is left to offer.
    for (const char* n : {"r.txt", "r(1).txt", "r(2147483646).txt", "r(2147483647).txt"})
        Touch(n);
    UnicodeString name = Path("r.txt");
    EXPECT_EQ(GetUniqueFilename(name), -102);
    EXPECT_EQ(name, Path("r.txt"));
}

TEST_F(FilehelperTest, UniqueFilenameRefusesANameWithAZeroCharacter) {
    // Up to its zero character the name is the existing directory itself.
    const std::u16string text = Path("").u16() + u'\0' + u"x.txt";
    UnicodeString name{std::u16string(text)};
    EXPECT_EQ(GetUniqueFilename(name, true), -102);
    // Compared as UTF-16 text with its full length, so the part behind the zero character counts
    // too.
    EXPECT_EQ(name.u16(), text);
}

TEST_F(FilehelperTest, UniqueFilenameInMissingDirectory) {
    // The flag decides whether a missing directory is made. The call with false has to come first,
    // since the one with true leaves the directory behind and the check for its absence would then
    // fail.
    UnicodeString name = Path("new/sub/report.txt");
    EXPECT_EQ(GetUniqueFilename(name, false), 0);
    EXPECT_EQ(name, Path("new/sub/report.txt"));
    EXPECT_FALSE(fs::exists(Abs("new")));

    EXPECT_EQ(GetUniqueFilename(name, true), 0);
    EXPECT_EQ(name, Path("new/sub/report.txt"));
    EXPECT_TRUE(fs::is_directory(Abs("new/sub")));

    UnicodeString relative = "rel/dir/report.txt"; // against the current directory
    EXPECT_EQ(GetUniqueFilename(relative, true), 0);
    EXPECT_EQ(relative, UnicodeString("rel/dir/report.txt"));
    EXPECT_TRUE(fs::is_directory(Abs("rel/dir")));

    // A regular file stands where a directory is needed, so the path cannot be made and the call
    // fails with -102.
    Touch("blocker");
    UnicodeString blocked = Path("blocker/sub/report.txt");
    EXPECT_EQ(GetUniqueFilename(blocked, true), -102);
    EXPECT_EQ(blocked, Path("blocker/sub/report.txt"));

    UnicodeString foreign = "C:\\Data\\report.txt";
    EXPECT_EQ(GetUniqueFilename(foreign, true), -102);
    // On Linux "C:" is a valid folder name, so a drive path taken as relative would have created
    // it in the current folder.
    EXPECT_FALSE(fs::exists(Abs("C:")));
}

TEST_F(FilehelperTest, LastUniqueFilename) {
    struct Case {
        std::vector<std::string> existing;
        std::string input;
        int rc;
        std::string expected;
    };
    // The input's own number does not limit the search: report(2) leads to report(5), and an
    // absent report(4) falls back to report.txt. The plain name need not exist, as log(3) shows. A
    // (0) does not count as a number, so that row finds nothing and returns -103 with the name
    // unchanged.
    const Case cases[] = {
        {{"report.txt", "report(2).txt", "report(5).txt"}, "report.txt", 0, "report(5).txt"},
        {{"report.txt", "report(2).txt", "report(5).txt"}, "report(2).txt", 0, "report(5).txt"},
        {{"report.txt", "report(x).txt"}, "report.txt", 0, "report.txt"},
        {{"report.txt"}, "report(4).txt", 0, "report.txt"},
        {{}, "report.txt", -103, "report.txt"},
        {{"report(0).txt"}, "report.txt", -103, "report.txt"},
        {{"log(3)"}, "log", 0, "log(3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const std::string dir = Abs("case" + std::to_string(&c - cases));
        fs::create_directories(dir);
        for (const auto& name : c.existing)
            std::ofstream(dir + "/" + name) << "x";
        UnicodeString name(dir + "/" + c.input);
        EXPECT_EQ(GetLastUniqueFilename(name), c.rc);
        EXPECT_EQ(name, UnicodeString(dir + "/" + c.expected));
    }

    UnicodeString missing = Path("nodir/report.txt");
    EXPECT_EQ(GetLastUniqueFilename(missing), -103);
    EXPECT_EQ(missing, Path("nodir/report.txt"));
}

TEST_F(FilehelperTest, AbsoluteDataPath) {
    SetDefaultBaseDir(Path("base"));
    const UnicodeString data = Path("base/Data");
    ASSERT_EQ(GetDefaultDataDir(), data);
    struct Case {
        UnicodeString input;
        UnicodeString expected;
    };
    // An empty name yields the folder with a trailing slash. A leading backslash still counts as
    // relative to the data folder, while a leading slash makes the path absolute, and then even
    // its ".." is kept.
    const Case cases[] = {
        {UnicodeString(), data + "/"},
        {"x.txt", data + "/x.txt"},
        {"\\sub\\x.txt", data + "/sub/x.txt"},
        {"sub/x.txt", data + "/sub/x.txt"},
        {"E:\\x.txt", "E:\\x.txt"},
        {"/abs/x.txt", "/abs/x.txt"},
        {"../x.txt", data + "/x.txt"},
        {"sub/../../x.txt", data + "/x.txt"},
        {"\\..\\..\\x.txt", data + "/x.txt"},
        {"/abs/../x.txt", "/abs/../x.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.ToUtf8());
        UnicodeString path = c.input;
        EXPECT_EQ(GetAbsoluteDataPath(path), 0);
        EXPECT_EQ(path, c.expected);
    }
}

// Counts the block writes that reach the buffer.
template <class C> class CountingBuf : public std::basic_stringbuf<C> {
public:
    int writes = 0;

protected:
    // Single characters put through sputc do not come here. A count of 1 together with the full
    // text therefore means that everything arrived as one block.
    std::streamsize xsputn(const C* s, std::streamsize n) override {
        ++writes;
        return std::basic_stringbuf<C>::xsputn(s, n);
    }
};

TEST(FilehelperVectors, ColumnsAsTextInOneWrite) {
    const double a[] = {1, -2};
    const double b[] = {0.5, 1000};
    // Each pointer is a column, and a row takes one value from each: the first line pairs 1 with
    // 0.5, the second -2 with 1000. The column count is passed before the row count.
    const double* two[] = {a, b};
    const char* expected = "+1.0000e+00\t+5.0000e-01\n-2.0000e+00\t+1.0000e+03\n";

    CountingBuf<char> narrow;
    std::ostream os(&narrow);
    EXPECT_EQ(VectorsToFile(two, 2, 2, os), 0);
    EXPECT_EQ(narrow.str(), expected);
    EXPECT_EQ(narrow.writes, 1);

    // The same values again as float and into a wide stream, which must give the same text.
    const float fa[] = {1.f, -2.f};
    const float fb[] = {0.5f, 1000.f};
    const float* ftwo[] = {fa, fb};
    CountingBuf<wchar_t> wide;
    std::wostream wos(&wide);
    EXPECT_EQ(VectorsToFile(ftwo, 2, 2, wos), 0);
    EXPECT_EQ(wide.str(), L"+1.0000e+00\t+5.0000e-01\n-2.0000e+00\t+1.0000e+03\n");
    EXPECT_EQ(wide.writes, 1);

    std::ostringstream one;
    // Values are rounded to four decimals, so 123456789 becomes +1.2346e+08. The exponent has at
    // least two digits and grows to three for 1e-100.
    const double c[] = {-0.000123456, 1e-100, 123456789.0};
    const double* single[] = {c};
    VectorsToFile(single, 1, 3, one);
    EXPECT_EQ(one.str(), "-1.2346e-04\n+1.0000e-100\n+1.2346e+08\n");

    std::wostringstream wone;
    VectorsToFile(single, 1, 1, wone);
    EXPECT_EQ(wone.str(), L"-1.2346e-04\n");
}

TEST(FilehelperVectors, NothingToWrite) {
    const double a[] = {1};
    const double* one[] = {a};
    // A null column pointer is treated like no rows, no columns or a null array: the call returns
    // 0 and the stream stays empty.
    const double* none[] = {nullptr};
    std::ostringstream os;
    EXPECT_EQ(VectorsToFile(one, 1, 0, os), 0);
    EXPECT_EQ(VectorsToFile(one, 0, 1, os), 0);
    EXPECT_EQ(VectorsToFile(static_cast<const double* const*>(nullptr), 1, 1, os), 0);
    EXPECT_EQ(VectorsToFile(none, 1, 1, os), 0);
    EXPECT_EQ(os.str(), "");
}

TEST_F(FilehelperTest, VectorsToTextModeFileGetCrLf) {
    const double a[] = {1, 2};
    const double* one[] = {a};
    {
        // The inner block closes both streams before the files are read; until then text could
        // still sit in a buffer.
        UTF::ofstream text(Path("t.txt"), std::ios::trunc);
        VectorsToFile(one, 1, 2, text);
        UTF::ofstream binary(Path("b.txt"), std::ios::trunc | std::ios::binary);
        VectorsToFile(one, 1, 2, binary);
    }
    std::ifstream t(Abs("t.txt"), std::ios::binary), b(Abs("b.txt"), std::ios::binary);
    // The same call ends lines with CR LF in the file opened without the binary flag and with a
    // bare LF in the other, so the stream makes the difference, not VectorsToFile.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(t), {}), "+1.0000e+00\r\n+2.0000e+00\r\n");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(b), {}), "+1.0000e+00\n+2.0000e+00\n");
}

TEST_F(FilehelperTest, RecursiveDeleteRemovesTree) {
    Touch("tree/a.txt");
    Touch("tree/sub/b.txt");
    Touch("tree/sub/deeper/c.txt");
    fs::create_directories(Abs("tree/empty"));
    Touch("outside/keep.txt");
    // The link inside the tree leads to a folder outside it. A deletion that followed links would
    // remove keep.txt.
    fs::create_directory_symlink(Abs("outside"), Abs("tree/sub/link"));

    EXPECT_EQ(RecursiveFileDelete(Path("tree")), 0);
    EXPECT_FALSE(fs::exists(Abs("tree")));
    // The link went, what it pointed at did not.
    EXPECT_TRUE(fs::exists(Abs("outside/keep.txt")));

    // A link named directly is removed as a link.
    fs::create_directory_symlink(Abs("outside"), Abs("link2"));
    EXPECT_EQ(RecursiveFileDelete(Path("link2")), 0);
    EXPECT_FALSE(fs::is_symlink(Abs("link2")));
    EXPECT_TRUE(fs::exists(Abs("outside/keep.txt")));

    EXPECT_EQ(RecursiveFileDelete(Path("outside/keep.txt")), 0);
    EXPECT_FALSE(fs::exists(Abs("outside/keep.txt")));

    // Backslashes read as separators.
    Touch("bs/x/y.txt");
    // The path mixes the slashes of root_ with added backslashes, and both must be understood.
    EXPECT_EQ(RecursiveFileDelete(UnicodeString(root_ + "\\bs\\x")), 0);
    EXPECT_FALSE(fs::exists(Abs("bs/x")));
}

TEST_F(FilehelperTest, RecursiveDeleteKeepsWriteProtectedFile) {
    Touch("tree/a.txt");
    Touch("tree/sub/locked.txt");
    Touch("tree/sub/other.txt");
    Touch("tree/sibling/c.txt");
    // Linux asks for write permission on the folder, not on the file, before it removes an entry.
    // A plain unlink would succeed here, so the refusal has to come from the function's own check.
    fs::permissions(Abs("tree/sub/locked.txt"), fs::perms::owner_read | fs::perms::group_read);

    // One kept file makes the result -102 but does not stop the work: its neighbour other.txt and
    // the sibling folder are still deleted.
    EXPECT_EQ(RecursiveFileDelete(Path("tree")), -102);
    EXPECT_TRUE(fs::exists(Abs("tree/sub/locked.txt")));
    EXPECT_FALSE(fs::exists(Abs("tree/sub/other.txt")));
    EXPECT_FALSE(fs::exists(Abs("tree/a.txt")));
    EXPECT_FALSE(fs::exists(Abs("tree/sibling")));

    EXPECT_EQ(RecursiveFileDelete(Path("tree/sub/locked.txt")), -102);
}

TEST_F(FilehelperTest, RecursiveDeleteRejectsBadPaths) {
    // The current folder is root_, so "." would name the whole temporary folder. The final check
    // shows that it survived.
    for (const UnicodeString& p : {UnicodeString(), UnicodeString("."), UnicodeString(".."),
                                   Path("missing"), UnicodeString("C:\\x")}) {
        SCOPED_TRACE(p.ToUtf8());
        EXPECT_EQ(RecursiveFileDelete(p), -100);
    }
    EXPECT_TRUE(fs::exists(root_));
}

TEST_F(FilehelperTest, FileSize) {
    Touch("empty.bin", "");
    Touch("five.bin", "ab\ncd");
    fs::create_directories(Abs("dir"));
    EXPECT_EQ(GetFileSize(Path("empty.bin")), 0);
    EXPECT_EQ(GetFileSize(Path("five.bin")), 5); // bytes, no text-mode reading
    // A missing file, a directory and an empty path give 0, the same as an empty file, so a caller
    // cannot tell them apart by the size.
    EXPECT_EQ(GetFileSize(Path("missing.bin")), 0);
    EXPECT_EQ(GetFileSize(Path("dir")), 0);
    EXPECT_EQ(GetFileSize(UnicodeString()), 0);

    // Beyond 32 bits: a sparse file costs no disk space.
    ASSERT_EQ(truncate(Abs("empty.bin").c_str(), 5'000'000'000LL), 0);
    // Cut to 32 bits, 5,000,000,000 would come out as 705,032,704.
    EXPECT_EQ(GetFileSize(Path("empty.bin")), 5'000'000'000LL);
}

TEST_F(FilehelperTest, FileWriteTimeIsLocal) {
    Touch("stamped.txt");
    // 2024-03-10 12:34:56.789 UTC
    const std::int64_t us = 1710074096789000LL;
    // The value splits into 1710074096 seconds and 789000 microseconds, which times 1000 gives
    // nanoseconds. The two entries set the access time and the modification time.
    const timespec times[2] = {{us / 1000000, (us % 1000000) * 1000},
                               {us / 1000000, (us % 1000000) * 1000}};
    ASSERT_EQ(utimensat(AT_FDCWD, Abs("stamped.txt").c_str(), times, 0), 0);

    const TDateTime t = GetFileWriteTime(Path("stamped.txt"));
    // A TDateTime counts in days, so half a millisecond is 0.5 divided by the milliseconds of a
    // day. A double cannot hold each microsecond at this size, which is why the way back is
    // compared in whole milliseconds too.
    EXPECT_NEAR(t.Val, UnixMicrosecondsToDateTime(us).Val, 0.5 / MSecsPerDay);
    EXPECT_EQ(DateTimeToUnixMicroseconds(t) / 1000, us / 1000);
}

TEST(FilehelperTime, UnreadableWriteTimeIsNow) {
    // The expected value comes from a second call of Now(). With a running clock the two readings
    // could differ.
    ScopedManualClock clock;
    EXPECT_EQ(GetFileWriteTime("/nonexistent/file.txt").Val, Now().Val);
    EXPECT_EQ(GetFileWriteTime(UnicodeString()).Val, Now().Val);
}

TEST_F(FilehelperTest, LargeFilesAllowed) {
    // The temp folder lies on a Linux file system, none of which stops at 2 GB.
    EXPECT_TRUE(FileSizeLarger2GBAllowed(UnicodeString(root_)));
    // The folder need not exist yet to get an answer, while an empty path or a drive path gets
    // false.
    EXPECT_TRUE(FileSizeLarger2GBAllowed(Path("not/yet/made")));
    EXPECT_FALSE(FileSizeLarger2GBAllowed(UnicodeString()));
    EXPECT_FALSE(FileSizeLarger2GBAllowed("C:\\Recordings"));
}

} // namespace
