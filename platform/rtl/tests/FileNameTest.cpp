/*
 * Checks the file name functions in two groups: those that only cut and join strings, and those
 * that work on the disk. Both groups take "/" and "\" as delimiters. The disk tests share a
 * fixture that gives each test its own temp directory and builds names below it.
 */
#include "SysUtils.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(FileNames, Parts) {
    struct Case {
        const char* name;
        const char* path;
        const char* dir;
        const char* file;
        const char* ext;
    };
    // The path keeps its last delimiter and the directory drops it, except for a root such as "/"
    // or "C:\", a bare "C:", or a doubled delimiter. The extension starts at the last dot after
    // the last delimiter: "dir.d/report" has none, while ".hidden" is nothing but extension.
    const Case cases[] = {
        {"C:\\Data\\report.txt", "C:\\Data\\", "C:\\Data", "report.txt", ".txt"},
        {"/home/u/report.txt", "/home/u/", "/home/u", "report.txt", ".txt"},
        {"/home\\u/mixed.tar.gz", "/home\\u/", "/home\\u", "mixed.tar.gz", ".gz"},
        {"C:\\report.txt", "C:\\", "C:\\", "report.txt", ".txt"},
        {"/report.txt", "/", "/", "report.txt", ".txt"},
        {"C:report.txt", "C:", "C:", "report.txt", ".txt"},
        {"report", "", "", "report", ""},
        {"dir.d/report", "dir.d/", "dir.d", "report", ""},
        {"dir/.hidden", "dir/", "dir", ".hidden", ".hidden"},
        {"dir/", "dir/", "dir", "", ""},
        {"a//b", "a//", "a//", "b", ""},
        {"C:\\Data\\.txt", "C:\\Data\\", "C:\\Data", ".txt", ".txt"},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.name), c.path) << c.name;
        EXPECT_EQ(ExtractFileDir(c.name), c.dir) << c.name;
        EXPECT_EQ(ExtractFileName(c.name), c.file) << c.name;
        EXPECT_EQ(ExtractFileExt(c.name), c.ext) << c.name;
    }
}

TEST(FileNames, ChangeExtensionAndDelimiters) {
    EXPECT_EQ(ChangeFileExt("a/b.txt", ".png"), "a/b.png");
    // The dot belongs to the directory, so the new extension is appended and not put in place of
    // "d\b".
    EXPECT_EQ(ChangeFileExt("a.d\\b", ".png"), "a.d\\b.png");
    EXPECT_EQ(ChangeFileExt("b.tar.gz", ""), "b.tar");
    EXPECT_EQ(ChangeFileExt("", ".txt"), ".txt");
    // Either delimiter at the end is accepted as it is; a missing one is added as "/".
    EXPECT_EQ(IncludeTrailingPathDelimiter("a"), "a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("a\\"), "a\\");
    EXPECT_EQ(IncludeTrailingPathDelimiter("a/"), "a/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("a/"), "a");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("a\\"), "a");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("a"), "a");
}

class FileSystemTest : public ::testing::Test {
protected:
    UnicodeString Path(const std::string& rel) const { return tmp_.ufile(rel); }
    void Touch(const std::string& rel) const { tmp_.write(rel, "x"); }

    TempDirT tmp_{"pxrtl_files"};
    // Members are initialised in the order of declaration, so tmp_ has to stay above root_, which
    // reads its path.
    const std::string root_ = tmp_.path();
};

TEST_F(FileSystemTest, ExistenceChecks) {
    Touch("f.txt");
    EXPECT_TRUE(FileExists(Path("f.txt")));
    EXPECT_FALSE(FileExists(Path("missing.txt")));
    EXPECT_FALSE(FileExists(UnicodeString(root_))); // a directory is no file
    EXPECT_TRUE(DirectoryExists(UnicodeString(root_)));
    EXPECT_FALSE(DirectoryExists(Path("f.txt")));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(DirectoryExists(""));
}

TEST_F(FileSystemTest, ForceDirectoriesCreatesEveryLevel) {
    // Mixed delimiters and one at the end must still give three nested levels, not a directory
    // with a backslash in its name.
    EXPECT_TRUE(ForceDirectories(Path("a/b\\c/")));
    EXPECT_TRUE(DirectoryExists(Path("a/b/c")));
    EXPECT_TRUE(ForceDirectories(Path("a/b/c"))); // exists already
    Touch("file");
    // A regular file blocks the way, both as a parent and as the last name: true means that a
    // directory is there afterwards.
    EXPECT_FALSE(ForceDirectories(Path("file/sub")));
    EXPECT_FALSE(ForceDirectories(Path("file")));
    EXPECT_FALSE(ForceDirectories(""));
}

TEST_F(FileSystemTest, DriveLetterPathsAreForeign) {
    // Run in the temp dir so a mistaken relative creation would show.
    ScopedCurrentDirT cwd(root_);
    // On a POSIX system "C:" is a valid relative name, so without this refusal a directory of that
    // name would appear in the current directory.
    EXPECT_FALSE(ForceDirectories("C:\\Meas\\Data"));
    EXPECT_FALSE(ForceDirectories("d:/x"));
    EXPECT_TRUE(std::filesystem::is_empty(root_));
}

TEST_F(FileSystemTest, NonAsciiNamesAreUtf8OnDisk) {
    const UnicodeString dir = Path("Messung äöü");
    EXPECT_TRUE(ForceDirectories(dir));
    // The bytes are "äöü" in UTF-8. Asking std::filesystem goes round the library's own name
    // conversion, so an error made alike in creating and checking would show.
    EXPECT_TRUE(std::filesystem::is_directory(root_ + "/Messung \xC3\xA4\xC3\xB6\xC3\xBC"));
}

TEST_F(FileSystemTest, DeleteAndRename) {
    Touch("a.txt");
    Touch("b.txt");
    // POSIX rename silently replaces an existing file, so the refusal needs a rule of its own.
    EXPECT_FALSE(RenameFile(Path("a.txt"), Path("b.txt"))); // never replaces
    EXPECT_TRUE(FileExists(Path("a.txt")));
    // The backslash in the target is a delimiter here as well: the file lands in root_ as "c.txt".
    EXPECT_TRUE(RenameFile(Path("a.txt"), UnicodeString(root_ + "\\c.txt")));
    EXPECT_FALSE(FileExists(Path("a.txt")));
    EXPECT_TRUE(FileExists(Path("c.txt")));
    EXPECT_FALSE(RenameFile(Path("missing"), Path("d.txt")));
    EXPECT_TRUE(DeleteFile(Path("c.txt")));
    EXPECT_FALSE(DeleteFile(Path("c.txt")));
    EXPECT_FALSE(DeleteFile(UnicodeString(root_))); // not for directories
    EXPECT_TRUE(DirectoryExists(UnicodeString(root_)));
}

} // namespace
