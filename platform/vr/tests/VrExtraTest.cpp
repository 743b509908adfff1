#include "VrExtra.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <fcntl.h>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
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
    // Opening a FIFO to read would wait for a writer.
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    const struct {
        std::string source, dest;
    } cases[] = {
        {dir.file("missing.ini"), dir.file("Sensors.Backup.ini")},
        {dir.file("sub"), dir.file("Sensors.Backup.ini")},
        {dir.file("fifo"), dir.file("Sensors.Backup.ini")},
        {"/dev/zero", dir.file("Sensors.Backup.ini")},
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
    EXPECT_EQ(Entries(dir),
              (std::vector<std::string>{"Sensors.Backup.ini", "Sensors.ini", "fifo", "sub"}));
}

// In a shared folder anyone may plant a link at the target's name.
TEST_F(CopyFileTest, ALinkAtTheTargetIsReplacedNeverWhatItPointsTo) {
    dir.write("victim.ini", "victim");
    fs::create_directory(dir.file("victimdir"));
    const struct {
        std::string name, pointsTo;
    } cases[] = {
        {"file.ini", dir.file("victim.ini")},
        {"relative.ini", "victim.ini"},
        {"dir.ini", dir.file("victimdir")},
        {"dangling.ini", dir.file("gone.ini")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::symlink(c.pointsTo.c_str(), dir.file(c.name).c_str()), 0);
        ASSERT_TRUE(copier.CopyFile(dir.ufile("Sensors.ini"), dir.ufile(c.name)));
        struct stat st {};
        ASSERT_EQ(::lstat(dir.file(c.name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        EXPECT_EQ(dir.read(c.name), bytes);
    }
    EXPECT_EQ(dir.read("victim.ini"), "victim");
    EXPECT_TRUE(fs::is_empty(dir.file("victimdir")));
    EXPECT_FALSE(fs::exists(dir.file("gone.ini")));
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"Sensors.Backup.ini", "Sensors.ini",
                                                      "dangling.ini", "dir.ini", "file.ini",
                                                      "relative.ini", "victim.ini", "victimdir"}));
}

TEST_F(CopyFileTest, AnotherUsersLinkAtTheTargetIsLeftAlone) {
    dir.write("victim.ini", "victim");
    ASSERT_EQ(::symlink(dir.file("victim.ini").c_str(), dir.file("link.ini").c_str()), 0);
    if (::lchown(dir.file("link.ini").c_str(), ::geteuid() + 1, static_cast<gid_t>(-1)) != 0)
        GTEST_SKIP() << "only the superuser can give a link to another user";
    EXPECT_FALSE(copier.CopyFile(dir.ufile("Sensors.ini"), dir.ufile("link.ini")));
    struct stat st {};
    ASSERT_EQ(::lstat(dir.file("link.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(dir.read("victim.ini"), "victim");
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"Sensors.Backup.ini", "Sensors.ini",
                                                      "link.ini", "victim.ini"}));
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

// ------------------------------------------------------ power button drawing

struct PowerInkCase {
    const char* caption;
    int width, height;
};

void PrintTo(const PowerInkCase& c, std::ostream* os) {
    *os << '"' << c.caption << "\" " << c.width << 'x' << c.height;
}

// Columns (first, last) where two drawings of the same size differ, and how
// many pixels differ; first > last when none do.
struct PowerInkSpan {
    int first = INT_MAX, last = -1, count = 0;
};

PowerInkSpan PowerInkDiff(const TBitmap& a, const TBitmap& b) {
    PowerInkSpan span;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y)) {
                span.first = std::min(span.first, x);
                span.last = std::max(span.last, x);
                ++span.count;
            }
    return span;
}

std::unique_ptr<TBitmap> PowerPaint(TVrPowerButton& button, const UnicodeString& caption,
                                    bool active) {
    button.SetCaption(caption);
    button.SetActive(active);
    auto bitmap = std::make_unique<TBitmap>(button.Width(), button.Height());
    button.Paint(bitmap->Canvas());
    return bitmap;
}

class VrPowerButtonInk : public ::testing::TestWithParam<PowerInkCase> {};

// The lamp is found as what changes when it lights, the caption as what
// changes when the caption is set; they must lie side by side, and the
// caption must lose no ink against the same text drawn once on open ground.
TEST_P(VrPowerButtonInk, LampAndCaptionSideBySideCaptionWhole) {
    const PowerInkCase& c = GetParam();
    TComponent owner(nullptr);
    auto* button = new TVrPowerButton(&owner);
    button->SetBounds(0, 0, c.width, c.height);

    const PowerInkSpan lamp =
        PowerInkDiff(*PowerPaint(*button, "", true), *PowerPaint(*button, "", false));
    const PowerInkSpan caption =
        PowerInkDiff(*PowerPaint(*button, c.caption, true), *PowerPaint(*button, "", true));
    ASSERT_GT(lamp.count, 0);
    ASSERT_GT(caption.count, 0);
    EXPECT_LT(lamp.last, caption.first);
    EXPECT_LT(caption.last, c.width - 1); // inside the frame

    TBitmap open(400, 40);
    TBitmap blank(400, 40);
    for (TBitmap* ground : {&open, &blank}) {
        ground->Canvas().Brush.Color = clBtnFace;
        ground->Canvas().FillRect(TRect{0, 0, 400, 40});
    }
    TCanvas& canvas = open.Canvas();
    canvas.Font = button->Font();
    canvas.Brush.Style = bsClear;
    canvas.TextOut(4, 4, c.caption);
    // Wrapped lines shade a few edge pixels differently; a clipped letter
    // loses far more than 2 %.
    const int whole = PowerInkDiff(open, blank).count;
    EXPECT_NEAR(caption.count, whole, whole / 50);
}

INSTANTIATE_TEST_SUITE_P(Captions, VrPowerButtonInk,
                         ::testing::Values(PowerInkCase{"Alle Instrumente stoppen", 154, 40},
                                           PowerInkCase{"Alle Instrumente starten", 154, 40},
                                           PowerInkCase{"Alle Melder starten", 96, 40},
                                           PowerInkCase{"Start", 76, 26},
                                           PowerInkCase{"Stop", 76, 26}));

} // namespace
