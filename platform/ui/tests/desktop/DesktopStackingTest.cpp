// Where windows lie and which lies on top, on the suite's X server: on the
// bare server and, in the run under a window manager, with openbox framing,
// placing and raising them as a person's desktop does.
#include "DesktopFixture.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

// The window's place on the screen in what xwininfo says of it.
TPoint PlaceIn(const std::string& info) {
    auto number = [&](const char* key) {
        const size_t at = info.find(key);
        return at == std::string::npos ? -1 : std::stoi(info.substr(at + std::string(key).size()));
    };
    return TPoint{number("Absolute upper-left X:"), number("Absolute upper-left Y:")};
}

// The window's place on the screen as the server has it.
TPoint ScreenPlace(std::uint64_t window) {
    return PlaceIn(RunXCommand("xwininfo -id " + std::to_string(window)));
}

// Whether the window shows with its corner at the point. An unmapped
// window has a place too: under a window manager it shows only once the
// manager has framed it.
bool ShownAt(std::uint64_t window, int x, int y) {
    const std::string info = RunXCommand("xwininfo -id " + std::to_string(window));
    const TPoint p = PlaceIn(info);
    return info.find("Map State: IsViewable") != std::string::npos && p.X == x && p.Y == y;
}

// The screen's pixel at a point, as the server shows it.
std::uint32_t ScreenPixel(int x, int y) {
    const std::string info = RunXCommand("xwininfo -root");
    const size_t at = info.find("0x");
    if (at == std::string::npos)
        return 0xFFFFFFFFu;
    auto image = ReadXWindow(std::stoull(info.substr(at), nullptr, 16));
    return image && x < image->Width && y < image->Height ? image->At(x, y) : 0xFFFFFFFFu;
}

// Brings the window to the front: under a window manager by asking it, as a
// click on the window's title does; on the bare server by raising it.
void BringToFront(std::uint64_t window) {
    RunXCommand(std::string("xdotool ") +
                (DesktopTestsUnderWindowManager() ? "windowactivate --sync " : "windowraise ") +
                std::to_string(window) + " 2>/dev/null");
}

class DesktopStackingTest : public DesktopSuiteT {
protected:
    // A shown form of one colour, its window drawn.
    std::unique_ptr<TForm> Shown(const char* caption, TFormBorderStyle border, TColor color,
                                 int left, int top) {
        auto form = std::make_unique<TForm>(nullptr);
        form->SetCaption(caption);
        form->BorderStyle = border;
        form->SetColor(color);
        form->SetBounds(left, top, 300, 200);
        form->Show();
        EXPECT_TRUE(PumpUntil([&] { return TDesktop::DrawCount(form.get()) > 0; }));
        return form;
    }
};

// A form the program places while its window opens (as a workspace places
// its windows) sits there once the window is framed, and again after it was
// hidden and shown; a window the window manager moves takes the form along.
TEST_F(DesktopStackingTest, AFormKeepsThePlaceTheProgramGaveItAndFollowsAMoveOfItsWindow) {
    TForm form(nullptr);
    form.SetCaption("Messplatz Ort");
    form.SetBounds(40, 30, 300, 200);
    form.Show();
    form.SetBounds(320, 240, 300, 200);
    ASSERT_TRUE(PumpUntil([&] { return TDesktop::DrawCount(&form) > 0; }));
    EXPECT_TRUE(PumpUntil([&] { return ShownAt(TDesktop::WindowId(&form), 320, 240); }))
        << RunXCommand("xwininfo -id " + WindowIdOf(&form));
    ASSERT_TRUE(PumpUntilHandled());
    EXPECT_EQ(form.Left(), 320);
    EXPECT_EQ(form.Top(), 240);

    // Hidden and shown again, it opens where it was, not a frame further.
    form.Hide();
    form.Show();
    ASSERT_TRUE(PumpUntil([&] { return TDesktop::DrawCount(&form) > 0; }));
    EXPECT_TRUE(PumpUntil([&] { return ShownAt(TDesktop::WindowId(&form), 320, 240); }))
        << RunXCommand("xwininfo -id " + WindowIdOf(&form));
    ASSERT_TRUE(PumpUntilHandled());
    EXPECT_EQ(form.Left(), 320);
    EXPECT_EQ(form.Top(), 240);

    // Moved from outside, the form takes the window's new place.
    RunXCommand("xdotool windowmove --sync " + WindowIdOf(&form) + " 500 400");
    ASSERT_TRUE(PumpUntil([&] {
        const TPoint p = ScreenPlace(TDesktop::WindowId(&form));
        return form.Left() == p.X && form.Top() == p.Y && p.X != 320;
    })) << form.Left()
        << "," << form.Top() << " " << RunXCommand("xwininfo -id " + WindowIdOf(&form));
}

// A tool window (the manager's channel and instrument windows) lies under a
// window brought to the front over it, and comes to the front itself when
// brought there: it does not stay above the program's other windows.
TEST_F(DesktopStackingTest, AToolWindowIsStackedLikeAnyOtherWindow) {
    auto tool = Shown("Messkanäle", bsToolWindow, clBlue, 100, 100);
    auto other = Shown("Messgerät", bsSingle, clRed, 250, 180);
    const TPoint overlap{300, 220};
    BringToFront(TDesktop::WindowId(other.get()));
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(overlap.X, overlap.Y) == PixelOf(clRed); }))
        << std::hex << ScreenPixel(overlap.X, overlap.Y);
    BringToFront(TDesktop::WindowId(tool.get()));
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(overlap.X, overlap.Y) == PixelOf(clBlue); }))
        << std::hex << ScreenPixel(overlap.X, overlap.Y);
    BringToFront(TDesktop::WindowId(other.get()));
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(overlap.X, overlap.Y) == PixelOf(clRed); }))
        << std::hex << ScreenPixel(overlap.X, overlap.Y);
}

} // namespace
