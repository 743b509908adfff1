// The headless watch drawing the windows to pictures (PX_SCREEN_DIR) when one
// of them cannot be drawn.
#include "ScreenWatch.h"

#include "Clock.h"
#include "ComCtrls.h"
#include "Exceptions.h"
#include "ExtCtrls.h"
#include "Graphics.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// A panel whose drawing throws while fail is set.
class TBrokenPanel : public TPanel {
public:
    using TPanel::TPanel;
    void Paint(TCanvas& canvas) override {
        if (fail)
            throw Exception("Zeichnen misslungen");
        TPanel::Paint(canvas);
    }
    bool fail = true;
};

int LinesWith(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class ScreenWatchDrawTest : public ::testing::Test {
protected:
    // The colour of the picture's pixel, clNone when there is no picture.
    TColor PixelOf(const std::string& name, int x, int y) const {
        TBitmap picture;
        if (!LoadBitmapFromPng(picture, UnicodeString(tmp.file("screens/" + name + ".png"))))
            return clNone;
        return picture.Pixel(x, y);
    }
    void RemovePictures() const {
        for (const auto& entry : std::filesystem::directory_iterator(tmp.file("screens")))
            std::filesystem::remove(entry.path());
    }

    ScopedManualClock clock;
    TempDirT tmp{"screenwatchdraw"};
    ScopedEnvT screens{"PX_SCREEN_DIR", tmp.file("screens").c_str()};
};

TEST_F(ScreenWatchDrawTest, AWindowThatCannotBeDrawnIsSaidOnceAndTheOthersAreDrawn) {
    // Too large for any bitmap (as a size from a damaged file made it), and
    // one with a control that throws.
    TForm huge(nullptr);
    huge.SetCaption("Zu gross");
    huge.SetBounds(0, 0, 100000, 100000);
    huge.Show();
    TForm broken(nullptr);
    broken.SetCaption("Kaputt");
    broken.SetBounds(0, 0, 200, 100);
    auto* panel = PlaceControl<TBrokenPanel>(&broken, &broken, "Broken", 0, 0, 50, 50);
    panel->SetColor(clRed);
    broken.Show();
    TForm good(nullptr);
    good.SetCaption("Gut");
    good.SetBounds(0, 0, 200, 100);
    good.SetColor(clBlue);
    good.Show();

    TScreenWatch watch;
    ::testing::internal::CaptureStderr();
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        RemovePictures();
        EXPECT_EQ(watch.DrawForms(), 1);
        EXPECT_EQ(PixelOf("Gut", 100, 50), clBlue);
        EXPECT_EQ(PixelOf("Kaputt", 0, 0), clNone);
        EXPECT_EQ(PixelOf("Zu_gross", 0, 0), clNone);
    }
    // Drawn again once it can be, and said again when it fails after that.
    panel->fail = false;
    EXPECT_EQ(watch.DrawForms(), 2);
    EXPECT_EQ(PixelOf("Kaputt", 10, 10), clRed);
    panel->fail = true;
    EXPECT_EQ(watch.DrawForms(), 1);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(LinesWith(said, "nicht gezeichnet"), 3) << said;
    EXPECT_EQ(LinesWith(said, "\"Zu gross\" nicht gezeichnet: Bitmap too large"), 1) << said;
    EXPECT_EQ(LinesWith(said, "\"Kaputt\" nicht gezeichnet: Zeichnen misslungen"), 2) << said;
}

TEST_F(ScreenWatchDrawTest, APageThatCannotBeDrawnLeavesTheChosenPageShown) {
    ScopedEnvT pages("PX_SCREEN_PAGES", "Seiten");
    TForm form(nullptr);
    form.SetCaption("Seiten");
    form.SetBounds(0, 0, 300, 200);
    auto* control = PlaceControl<TPageControl>(&form, &form, "Pages", 0, 0, 300, 200);
    auto* first = new TTabSheet(&form);
    first->SetPageControl(control);
    first->SetCaption("Eins");
    auto* second = new TTabSheet(&form);
    second->SetPageControl(control);
    second->SetCaption("Zwei");
    PlaceControl<TBrokenPanel>(&form, second, "Broken", 0, 0, 50, 50);
    control->SetActivePage(first);
    form.Show();

    TScreenWatch watch;
    ::testing::internal::CaptureStderr();
    // The chosen page's picture is written before the other page fails.
    EXPECT_EQ(watch.DrawForms(), 1);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(control->ActivePage(), first);
    EXPECT_TRUE(std::filesystem::exists(tmp.file("screens/Seiten.png")));
    EXPECT_EQ(LinesWith(said, "\"Seiten\" nicht gezeichnet: Zeichnen misslungen"), 1) << said;
}

} // namespace
