#include "Dirhelper.h"
#include "Printers.h"

#include "SysUtils.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A temp directory that is also the current directory for the test.
class DirhelperTest : public ::testing::Test {
protected:
    UnicodeString Path(const std::string& rel) const { return tmp_.ufile(rel); }
    bool IsDir(const std::string& rel) const { return fs::is_directory(tmp_.file(rel)); }

    TempDirT tmp_{"pxutils-dirs"};
    const std::string root_ = tmp_.path();
    ScopedCurrentDirT cwd_{root_};
};

TEST(DirhelperFreshProcess, EverythingIsEmptyBeforeTheBaseIsSet) {
    // The directories are process-wide: look at them in a fresh process.
    const std::string oldStyle = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            UnicodeString dir = "untouched";
            const int rc = GetStartDirectory(UnicodeString(), dir, true);
            const bool ok = GetDefaultDataDir().IsEmpty() && GetDefaultConfigDir().IsEmpty() &&
                            GetDefaultResourcesDir().IsEmpty() && rc == -102 && dir.IsEmpty();
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, oldStyle);
}

// A base set for a while and the state before it, empty included, put back
// exactly; putting back creates nothing.
TEST_F(DirhelperTest, DirectoriesAreSetBackAsTheyWere) {
    const DefaultDirsT empty{};
    const DefaultDirsT elsewhere{root_ + "/none/Data", root_ + "/none/Config", root_ + "/none/Res"};
    for (const DefaultDirsT& before : {empty, elsewhere}) {
        RestoreDefaultDirs(before);
        const DefaultDirsT kept = GetDefaultDirs();
        SetDefaultBaseDir(Path("for-a-while"));
        EXPECT_EQ(GetDefaultDataDir(), Path("for-a-while/Data"));
        RestoreDefaultDirs(kept);
        EXPECT_EQ(GetDefaultDataDir(), before.data);
        EXPECT_EQ(GetDefaultConfigDir(), before.config);
        EXPECT_EQ(GetDefaultResourcesDir(), before.resources);
    }
    EXPECT_FALSE(IsDir("none"));
    EXPECT_EQ(DefaultSpoolFolder(), Path("none/Data/Spool"));
}

TEST_F(DirhelperTest, BaseDirectoryLayoutIsCreated) {
    struct Case {
        std::string base; // relative to the temp dir unless absolute
        std::string expectedBase;
    };
    const Case cases[] = {
        {root_ + "/Meas", root_ + "/Meas"},
        {"work", root_ + "/work"},           // relative: against the current directory
        {"./a/../rel", root_ + "/rel"},      // expanded to its plain absolute form
        {root_ + "\\Back", root_ + "/Back"}, // "\" read as separator
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        SetDefaultBaseDir(UnicodeString(c.base));
        EXPECT_EQ(GetDefaultDataDir(), UnicodeString(c.expectedBase + "/Data"));
        EXPECT_EQ(GetDefaultConfigDir(), UnicodeString(c.expectedBase + "/1.9.0/Config"));
        EXPECT_EQ(GetDefaultResourcesDir(), UnicodeString(c.expectedBase + "/Resources"));
        EXPECT_EQ(DefaultSpoolFolder(), UnicodeString(c.expectedBase + "/Data/Spool"));
        EXPECT_TRUE(fs::is_directory(c.expectedBase + "/Data"));
        EXPECT_TRUE(fs::is_directory(c.expectedBase + "/1.9.0/Config"));
        EXPECT_TRUE(fs::is_directory(c.expectedBase + "/Resources"));
    }
}

TEST_F(DirhelperTest, EmptyBaseFallsBackToDocumentsFolder) {
    ScopedEnvT home("HOME", root_.c_str());
    SetDefaultBaseDir(UnicodeString());
    EXPECT_EQ(GetDefaultDataDir(), Path("Documents/Pexaro/Data"));
    EXPECT_EQ(GetDefaultConfigDir(), Path("Documents/Pexaro/1.9.0/Config"));
    EXPECT_TRUE(IsDir("Documents/Pexaro/Resources"));
}

TEST_F(DirhelperTest, UncreatableDirectoriesAreStillStored) {
    std::ofstream(root_ + "/blocker") << "x";
    SetDefaultBaseDir(Path("blocker"));
    EXPECT_EQ(GetDefaultDataDir(), Path("blocker/Data"));

    // A drive-letter base belongs to another system: kept, never created.
    SetDefaultBaseDir("D:\\Meas");
    EXPECT_EQ(GetDefaultDataDir(), UnicodeString("D:/Meas/Data"));
    EXPECT_FALSE(fs::exists(root_ + "/D:"));
}

TEST_F(DirhelperTest, StartDirectory) {
    SetDefaultBaseDir(Path("base"));
    const UnicodeString data = GetDefaultDataDir();
    std::ofstream(root_ + "/plainfile") << "x";

    struct Case {
        UnicodeString path;
        bool isFile;
        UnicodeString expected;
        std::string createdDir; // relative to the temp dir, empty for none
    };
    const Case cases[] = {
        {Path("Out/Report.txt"), true, Path("Out"), "Out"},
        {Path("Out2/Report.txt"), false, Path("Out2/Report.txt"), "Out2/Report.txt"},
        {"Report.txt", true, data, ""},
        {UnicodeString(), true, data, ""},
        {"C:\\Out\\Report.txt", true, data, ""},            // foreign: never created
        {Path("plainfile/sub/Report.txt"), true, data, ""}, // cannot be created
        {Path("base"), false, Path("base"), "base"},        // existing directory as it is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.ToUtf8());
        UnicodeString dir = "old";
        EXPECT_EQ(GetStartDirectory(c.path, dir, c.isFile), 0);
        EXPECT_EQ(dir, c.expected);
        if (!c.createdDir.empty()) {
            EXPECT_TRUE(IsDir(c.createdDir));
        }
    }
    EXPECT_FALSE(fs::exists(root_ + "/C:"));
}

TEST_F(DirhelperTest, ProgramDirectories) {
    const UnicodeString exeDir = GetExeDir();
    ASSERT_FALSE(exeDir.IsEmpty());
    EXPECT_EQ(exeDir[1], u'/');
    EXPECT_NE(exeDir[exeDir.Length()], u'/');
    EXPECT_TRUE(FileExists(exeDir + "/PxUtils_tests"));

    // Programs live in <prefix>/bin, the product family below the prefix.
    EXPECT_EQ(GetDefaultPxDir(), ExtractFileDir(exeDir) + "/brannok/Pexaro/1.8.0");
}

// The pictures delivered beside the program reach the base's resources
// folder; what the user keeps there under the same names stays as it is.
TEST_F(DirhelperTest, DeliveredResourcesFillOnlyWhatTheBaseLacks) {
    auto write = [this](const std::string& rel, const std::string& text) {
        fs::create_directories(fs::path(tmp_.file(rel)).parent_path());
        std::ofstream(tmp_.file(rel), std::ios::binary) << text;
    };
    auto read = [this](const std::string& rel) {
        std::ifstream in(tmp_.file(rel), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    write("bin/Resources/Company_Logo.PNG", "delivered company");
    write("bin/Resources/Pexaro_Logo.PNG", "delivered pexaro");
    write("bin/Resources/Service_Logo.PNG", "delivered service");
    fs::create_directories(tmp_.file("bin/Resources/sub"));
    write("base/Resources/Company_Logo.PNG", "the user's own");
    fs::create_symlink(tmp_.file("elsewhere.png"), tmp_.file("base/Resources/Service_Logo.PNG"));

    AddDeliveredResources(Path("bin/Resources"), Path("base/Resources"));
    EXPECT_EQ(read("base/Resources/Company_Logo.PNG"), "the user's own");
    EXPECT_EQ(read("base/Resources/Pexaro_Logo.PNG"), "delivered pexaro");
    EXPECT_TRUE(fs::is_symlink(tmp_.file("base/Resources/Service_Logo.PNG")));
    EXPECT_FALSE(fs::exists(tmp_.file("elsewhere.png")));
    EXPECT_FALSE(fs::exists(tmp_.file("base/Resources/sub")));

    // A folder that is not there, or the same folder, changes nothing.
    AddDeliveredResources(Path("missing"), Path("base/Resources"));
    AddDeliveredResources(Path("base/Resources"), Path("base/Resources"));
    EXPECT_EQ(read("base/Resources/Pexaro_Logo.PNG"), "delivered pexaro");
}

} // namespace
