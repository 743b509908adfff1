#include "VrExtra.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Entries(const TempDirT& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir.path()))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

struct stat StatOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st;
}

// ------------------------------------------------------------- file copier

struct CopyFileTest : ::testing::Test {
    TempDirT dir{"vrcopy"};
    TVrCopyFile copier{nullptr};
    std::string bytes = std::string("a\0b\r\n", 5) + std::string(200000, 'z');

    void SetUp() override {
        dir.write("Sensors.ini", bytes);
        // A write time well in the past, with nanoseconds.
        const struct timespec times[2] = {{1000000000, 5}, {1200000000, 123456789}};
        ::utimensat(AT_FDCWD, dir.file("Sensors.ini").c_str(), times, 0);
        ::chmod(dir.file("Sensors.ini").c_str(), 0640);
        dir.write("Sensors.Backup.ini", "old");
    }
};

TEST_F(CopyFileTest, CopiesBytesWriteTimeAndModeOverTheTarget) {
    ASSERT_TRUE(copier.CopyFile(dir.ufile("Sensors.ini"), dir.ufile("Sensors.Backup.ini")));
    EXPECT_EQ(dir.read("Sensors.Backup.ini"), bytes);
    const struct stat copy = StatOf(dir.file("Sensors.Backup.ini"));
    EXPECT_EQ(copy.st_mtim.tv_sec, 1200000000);
    EXPECT_EQ(copy.st_mtim.tv_nsec, 123456789);
    EXPECT_EQ(copy.st_mode & 0777, 0640u);

    // A new target; names with backslashes; a file onto itself.
    ASSERT_TRUE(copier.CopyFile(UnicodeString(dir.path() + "\\Sensors.ini"), dir.ufile("new.ini")));
    EXPECT_EQ(dir.read("new.ini"), bytes);
    ASSERT_TRUE(copier.CopyFile(dir.ufile("new.ini"), dir.ufile("new.ini")));
    EXPECT_EQ(dir.read("new.ini"), bytes);
    EXPECT_EQ(Entries(dir),
              (std::vector<std::string>{"Sensors.Backup.ini", "Sensors.ini", "new.ini"}));
}

TEST_F(CopyFileTest, RefusalsLeaveEverythingAsItWas) {
    fs::create_directory(dir.file("sub"));
    const struct {
        std::string source, dest;
    } cases[] = {
        {dir.file("missing.ini"), dir.file("Sensors.Backup.ini")},
        {dir.file("sub"), dir.file("Sensors.Backup.ini")},
        {dir.file("Sensors.ini"), dir.file("sub")},
        {dir.file("Sensors.ini"), dir.file("nodir/x.ini")},
        {"", dir.file("Sensors.Backup.ini")},
        {dir.file("Sensors.ini"), ""},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(copier.CopyFile(UnicodeString(c.source), UnicodeString(c.dest)))
            << c.source << " -> " << c.dest;
    }
    EXPECT_EQ(dir.read("Sensors.Backup.ini"), "old");
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"Sensors.Backup.ini", "Sensors.ini", "sub"}));
}

TEST_F(CopyFileTest, FailedWriteLeavesNoHalfFile) {
    {
        ScopedFileSizeLimitT limit(4096);
        ASSERT_TRUE(limit.ok());
        EXPECT_FALSE(copier.CopyFile(dir.ufile("Sensors.ini"), dir.ufile("Sensors.Backup.ini")));
        EXPECT_FALSE(copier.CopyFile(dir.ufile("Sensors.ini"), dir.ufile("fresh.ini")));
    }
    EXPECT_EQ(dir.read("Sensors.Backup.ini"), "old");
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"Sensors.Backup.ini", "Sensors.ini"}));
}

// ------------------------------------------------------------ power button

TEST(VrPowerButtonTest, LampIsProgramStateClickRunsHandlerWhileEnabled) {
    TComponent owner(nullptr);
    auto* button = new TVrPowerButton(&owner);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };

    button->SetActive(true);
    button->SetCaption("Stop");
    EXPECT_EQ(clicks, 0);
    button->Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(button->Active());

    button->SetEnabled(false);
    button->Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->ClassName(), UnicodeString("TVrPowerButton"));
}

// --------------------------------------------------------------- level bar

struct LevelCase {
    int minValue, maxValue, position, expected;
};

void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << c.minValue << ".." << c.maxValue << " set " << c.position;
}

class VrLevelBarTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(VrLevelBarTest, PositionStaysWithinTheLimits) {
    const LevelCase& c = GetParam();
    TVrLevelBar bar(nullptr);
    bar.SetMinValue(c.minValue);
    bar.SetMaxValue(c.maxValue);
    bar.SetPosition(c.position);
    EXPECT_EQ(bar.Position(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, VrLevelBarTest,
                         ::testing::Values(LevelCase{0, 100, 42, 42}, LevelCase{0, 70, 95, 70},
                                           LevelCase{0, 100, -3, 0}, LevelCase{10, 20, 5, 10},
                                           LevelCase{50, 20, 30, 50}));

TEST(VrLevelBarLimits, NarrowedLimitsPullThePositionIn) {
    TVrLevelBar bar(nullptr);
    bar.SetPosition(90);
    bar.SetMaxValue(70);
    EXPECT_EQ(bar.Position(), 70);
    bar.SetMinValue(80);
    EXPECT_EQ(bar.Position(), 80);
}

TEST(VrExtraRender, FormWithButtonAndBarDrawsToPng) {
    TempDirT dir("vrrender");
    TForm form(nullptr);
    form.SetBounds(0, 0, 320, 120);
    auto* button = new TVrPowerButton(&form);
    button->SetParent(&form);
    button->SetCaption("Start");
    button->SetActive(true);
    auto* bar = new TVrLevelBar(&form);
    bar->SetParent(&form);
    bar->SetBounds(10, 60, 200, 16);
    bar->SetMaxValue(70);
    bar->Percent1 = 55;
    bar->SetPosition(50);
    ASSERT_TRUE(form.DrawToPng(dir.ufile("form.png")));
    TBitmap bitmap;
    form.PaintTo(bitmap);
    EXPECT_EQ(bitmap.Width(), 320);
    EXPECT_EQ(bitmap.Height(), 120);
}

} // namespace
