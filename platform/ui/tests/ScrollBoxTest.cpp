// Scroll boxes, frames and forms whose controls reach beyond them, the
// category panel group and the scroll bar control: which bars show, the controls moved by the
// wheel, the bar's arrows, track and thumb, the focus bringing a control into view, aligned
// controls laid out from the scrolled origin, and pictures that stay as they were while everything
// fits. The expected places are worked out by hand from the sizes set here.
#include "CategoryPanels.h"
#include "Controls.h"
#include "ExtCtrls.h"
#include "Graphics.h"
#include "ScrollBars.h"
#include "StdCtrls.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr int kBar = TInnerScrollBars::Size;

// A box 200 x 100 with two edits, the lower one at 250: its bottom, 271,
// lies 171 pixels beyond the view, and nothing reaches the right edge, so
// only the vertical bar shows (x 183..200). Its track 17..83 (66 pixels)
// holds a thumb of 66 * 100 / 271 = 24 pixels, which travels 42.
struct LongBoxTest : ::testing::Test {
    TForm form{nullptr};
    TScrollBox* box = PlaceControl<TScrollBox>(&form, &form, "Box", 10, 10, 200, 100);
    TEdit* upper = PlaceControl<TEdit>(&form, box, "Upper", 10, 10, 100, 21);
    TEdit* lower = PlaceControl<TEdit>(&form, box, "Lower", 10, 250, 100, 21);
    int clicks = 0, downs = 0;

    void SetUp() override {
        form.SetBounds(0, 0, 300, 200);
        upper->TabStop = lower->TabStop = true;
        box->OnClick = [this](TObject*) { ++clicks; };
        box->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
    }
    TControlScrollBars& Bars() const { return *box->ChildScrollBars(); }
    int Position() const { return Bars().Position(true); }
    void ClickAt(int x, int y) {
        box->MouseDown(mbLeft, {}, x, y);
        box->MouseUp(mbLeft, {}, x, y);
        box->Click();
    }
};

TEST_F(LongBoxTest, OnlyTheBarOfTheSideThatOverflowsShows) {
    EXPECT_TRUE(Bars().Shown(true));
    EXPECT_FALSE(Bars().Shown(false));
    EXPECT_EQ(Bars().Range(true), 271);
    EXPECT_EQ(Bars().ScrollBarRect(true), (TRect{183, 0, 200, 100}));
    EXPECT_TRUE(Bars().ScrollBarRect(false).IsEmpty());
    EXPECT_EQ(Bars().ScrollThumbRect(true), (TRect{183, 17, 200, 41}));
    EXPECT_TRUE(Bars().OnBar(190, 50));
    EXPECT_FALSE(Bars().OnBar(180, 50));

    // Reaching past the right edge less the vertical bar brings the
    // horizontal one; back inside, it goes.
    upper->SetWidth(180);
    EXPECT_TRUE(Bars().Shown(false));
    EXPECT_EQ(Bars().ScrollBarRect(true), (TRect{183, 0, 200, 100 - kBar}));
    upper->SetWidth(100);
    EXPECT_FALSE(Bars().Shown(false));
    // The lower edit hidden or gone, nothing overflows.
    lower->Hide();
    EXPECT_FALSE(Bars().Shown(true));
    lower->Show();
    EXPECT_TRUE(Bars().Shown(true));
}

TEST_F(LongBoxTest, TheWheelMovesTheControlsOverTheBoxAndFromAControlInside) {
    // A notch toward the user: three lines of 8 pixels.
    EXPECT_TRUE(box->DoMouseWheel({}, -120, TPoint{50, 50}));
    EXPECT_EQ(Position(), 24);
    EXPECT_EQ(upper->Top(), 10 - 24);
    EXPECT_EQ(lower->Top(), 250 - 24);
    // Turned over a control inside, the box scrolls too.
    EXPECT_TRUE(upper->DoMouseWheel({}, -240, TPoint{50, 50}));
    EXPECT_EQ(Position(), 72);
    EXPECT_EQ(lower->Top(), 250 - 72);
    // Far back, it stops at the start, the controls where they were placed.
    box->DoMouseWheel({}, 1200, TPoint{50, 50});
    EXPECT_EQ(Position(), 0);
    EXPECT_EQ(upper->Top(), 10);
    EXPECT_EQ(lower->Top(), 250);
    // A handler that takes the turn keeps the box where it is.
    box->OnMouseWheel = [](TObject*, TShiftState, int, TPoint, bool& handled) { handled = true; };
    EXPECT_TRUE(box->DoMouseWheel({}, -120, TPoint{50, 50}));
    EXPECT_EQ(Position(), 0);
}

TEST_F(LongBoxTest, TheBarsArrowsTrackAndThumbScrollAndAreNoPartOfTheBox) {
    const struct {
        const char* what;
        int y, position;
    } presses[] = {
        {"down arrow: a line", 95, 8},
        // Thumb at 17 + 42 * 8 / 171 = 18, 24 long: the track below it.
        {"track below the thumb: a page", 70, 108},
        {"up arrow: a line", 5, 100},
        // Thumb at 17 + 42 * 100 / 171 = 41: the track above it.
        {"track above the thumb: a page", 30, 0},
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(p.what);
        ClickAt(190, p.y);
        EXPECT_EQ(Position(), p.position);
        EXPECT_EQ(lower->Top(), 250 - p.position);
    }
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(downs, 0);

    // The thumb taken at its middle and dragged to the end: the lower edit
    // ends at the bottom of the view.
    box->MouseDown(mbLeft, {}, 190, 29);
    box->MouseMove({ssLeft}, 190, 29 + 60);
    EXPECT_EQ(Position(), 171);
    EXPECT_EQ(lower->Top() + lower->Height(), 100);
    box->MouseUp(mbLeft, {}, 190, 89);
    box->Click();
    EXPECT_EQ(clicks, 0);
    // Inside the view the box's own events run.
    ClickAt(100, 50);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(downs, 1);
}

TEST_F(LongBoxTest, TheFocusBringsAControlIntoViewTheLeastDistance) {
    lower->SetFocus();
    ASSERT_TRUE(lower->Focused());
    EXPECT_EQ(Position(), 171);
    EXPECT_EQ(lower->Top() + lower->Height(), 100);
    upper->SetFocus();
    EXPECT_EQ(Position(), 10);
    EXPECT_EQ(upper->Top(), 0);
    // One in view already leaves the box as it is.
    auto* middle = PlaceControl<TEdit>(&form, box, "Middle", 10, 60 - Position(), 100, 21);
    middle->TabStop = true;
    lower->SetFocus();
    box->DoMouseWheel({}, 5 * 120, TPoint{});
    ASSERT_EQ(Position(), 51);
    middle->SetFocus();
    ASSERT_TRUE(middle->Focused());
    EXPECT_EQ(Position(), 51);
}

// Panels aligned to the top stack from the scrolled origin; one filling the
// rest reaches nowhere; the box resized keeps its place within the range.
TEST(ScrollBoxTest, AlignedControlsLieFromTheScrolledOrigin) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 300);
    auto* box = PlaceControl<TScrollBox>(&form, &form, "Box", 0, 0, 200, 100);
    TPanel* panels[3]{};
    for (int i = 0; i < 3; ++i) {
        panels[i] = PlaceControl<TPanel>(&form, box, "P" + IntToStr(i), 0, i * 50, 100, 50);
        panels[i]->SetAlign(alTop);
    }
    TControlScrollBars& bars = *box->ChildScrollBars();
    ASSERT_TRUE(bars.Shown(true));
    EXPECT_EQ(bars.Range(true), 150);
    bars.SetPosition(true, 30);
    EXPECT_EQ(panels[0]->Top(), -30);
    EXPECT_EQ(panels[2]->Top(), 70);
    box->Realign();
    EXPECT_EQ(panels[1]->Top(), 20);
    // Taller, the box shows everything: back at the start, no bar.
    box->SetHeight(160);
    EXPECT_FALSE(bars.Shown(true));
    EXPECT_EQ(bars.Position(true), 0);
    EXPECT_EQ(panels[0]->Top(), 0);
    // A control filling the box and one anchored to its bottom reach nowhere.
    auto* fill = PlaceControl<TPanel>(&form, box, "Fill", 0, 0, 10, 500);
    fill->SetAlign(alClient);
    auto* foot = PlaceControl<TButton>(&form, box, "Foot", 0, 400, 80, 24);
    foot->SetAnchors(TAnchors{akLeft, akBottom});
    EXPECT_FALSE(bars.Shown(true));
}

// Frames scroll unless AutoScroll is turned off, forms only when it is on.
TEST(ScrollBoxTest, FramesScrollByDefaultAndFormsWithAutoScroll) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto* frame = new TFrame(&form);
    frame->SetParent(&form);
    frame->SetBounds(0, 0, 150, 100);
    auto* low = PlaceControl<TButton>(&form, frame, "Low", 10, 140, 80, 24);
    ASSERT_TRUE(frame->AutoScroll());
    ASSERT_TRUE(frame->ChildScrollBars()->Shown(true));
    frame->DoMouseWheel({}, -120, TPoint{});
    EXPECT_EQ(low->Top(), 140 - 24);
    // Off, the bar goes and the button is where it was placed.
    frame->SetAutoScroll(false);
    EXPECT_FALSE(frame->ChildScrollBars()->Shown(true));
    EXPECT_EQ(low->Top(), 140);
    // The frame takes no turn now: the form, without AutoScroll, neither.
    EXPECT_FALSE(frame->DoMouseWheel({}, -120, TPoint{}));

    EXPECT_FALSE(form.AutoScroll());
    EXPECT_EQ(form.ChildScrollBars(), nullptr);
    PlaceControl<TButton>(&form, &form, "Far", 10, 400, 80, 24);
    form.SetAutoScroll(true);
    ASSERT_NE(form.ChildScrollBars(), nullptr);
    EXPECT_TRUE(form.ChildScrollBars()->Shown(true));
    EXPECT_TRUE(form.DoMouseWheel({}, -120, TPoint{}));
    EXPECT_EQ(form.ChildScrollBars()->Position(true), 24);
}

bool SamePixels(const TBitmap& a, const TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y))
                return false;
    return true;
}

// A window whose controls fit draws as it did before boxes scrolled: the
// same with scrolling off; one that overflows differs only in its bar.
TEST(ScrollBoxTest, AWindowThatFitsDrawsAsWithoutScrolling) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 260, 160);
    auto* box = PlaceControl<TScrollBox>(&form, &form, "Box", 10, 10, 200, 120);
    PlaceControl<TButton>(&form, box, "Start", 10, 10, 80, 24, "Start");
    auto* edit = PlaceControl<TEdit>(&form, box, "Name", 10, 60, 150, 21);
    edit->SetText("Lager A");
    auto* frame = new TFrame(&form);
    frame->SetParent(box);
    frame->SetBounds(100, 10, 70, 40);
    PlaceControl<TLabel>(&form, frame, "Unit", 4, 4, 60, 16, "mm/s");
    // Nothing reaches under the vertical bar's place: no horizontal one.
    ASSERT_FALSE(box->ChildScrollBars()->Shown(true));
    TBitmap scrolling, plain;
    form.PaintTo(scrolling);
    box->SetAutoScroll(false);
    frame->SetAutoScroll(false);
    form.PaintTo(plain);
    EXPECT_TRUE(SamePixels(scrolling, plain));

    // Overflowing, the bar is drawn over the box's right edge and nowhere
    // else.
    edit->SetTop(200);
    TBitmap before, after;
    form.PaintTo(before);
    box->SetAutoScroll(true);
    ASSERT_TRUE(box->ChildScrollBars()->Shown(true));
    form.PaintTo(after);
    const TRect bar{10 + 200 - kBar, 10, 10 + 200, 10 + 120};
    int changedOutside = 0, changedInside = 0;
    for (int y = 0; y < after.Height(); ++y)
        for (int x = 0; x < after.Width(); ++x)
            if (before.Pixel(x, y) != after.Pixel(x, y))
                ++(bar.Contains(TPoint{x, y}) ? changedInside : changedOutside);
    EXPECT_EQ(changedOutside, 0);
    EXPECT_GT(changedInside, 0);
}

// The category panel group shows its bar while the panels are higher than
// it, narrows them for it, and scrolls by the wheel and the focus.
TEST(ScrollBoxTest, ACategoryPanelGroupScrollsItsColumnByBarWheelAndFocus) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 400);
    auto* group = PlaceControl<TCategoryPanelGroup>(&form, &form, "Setup", 0, 0, 300, 200);
    TCategoryPanel* panels[3]{};
    for (int i = 0; i < 3; ++i) {
        panels[i] = new TCategoryPanel(&form);
        panels[i]->SetParent(group);
        panels[i]->SetHeight(120);
    }
    auto* rounds = PlaceControl<TEdit>(&form, panels[2], "Rounds", 10, 80, 100, 21);
    rounds->TabStop = true;
    TControlScrollBars& bars = *group->ChildScrollBars();
    ASSERT_TRUE(bars.Shown(true));
    EXPECT_FALSE(bars.Shown(false));
    EXPECT_EQ(panels[0]->Width(), 300 - kBar);
    EXPECT_EQ(bars.Range(true), 360);

    group->DoMouseWheel({}, -120, TPoint{});
    EXPECT_EQ(group->VertScrollPosition(), 24);
    EXPECT_EQ(panels[1]->Top(), 120 - 24);
    // The bar's down arrow a line.
    group->MouseDown(mbLeft, {}, 290, 195);
    group->MouseUp(mbLeft, {}, 290, 195);
    EXPECT_EQ(group->VertScrollPosition(), 32);
    // The focus in the last panel: its edit ends at the group's bottom.
    rounds->SetFocus();
    EXPECT_EQ(group->VertScrollPosition(), 240 + 80 + 21 - 200);
    // Folded panels fit: the bar goes and the panels take the whole width.
    panels[0]->Collapse();
    panels[1]->Collapse();
    EXPECT_FALSE(bars.Shown(true));
    EXPECT_EQ(group->VertScrollPosition(), 0);
    EXPECT_EQ(panels[2]->Width(), 300);
}

// The scroll bar control: 17 x 100, positions 0 to 9 with a page of 3, so
// it runs 0 to 7; its track 17..83 (66 pixels) holds a thumb of
// 66 * 3 / 10 = 19 pixels, which travels 47.
TEST(ScrollBoxTest, AScrollBarMovesByArrowTrackAndWheelWithinItsRange) {
    TForm form(nullptr);
    auto* bar = PlaceControl<TScrollBar>(&form, &form, "Rows", 0, 0, 121, kBar);
    bar->SetKind(sbVertical);
    ASSERT_EQ(bar->Width(), kBar);
    ASSERT_EQ(bar->Height(), 121);
    bar->SetHeight(100);
    bar->SetParams(0, 0, 9);
    bar->SetPageSize(3);
    int changes = 0;
    bar->OnChange = [&](TObject*) { ++changes; };
    ASSERT_EQ(bar->LastPosition(), 7);
    EXPECT_EQ(bar->ScrollThumbRect(true), (TRect{0, 17, kBar, 36}));

    auto press = [&](int y) {
        bar->MouseDown(mbLeft, {}, 8, y);
        bar->MouseUp(mbLeft, {}, 8, y);
    };
    press(95);
    EXPECT_EQ(bar->Position(), 1);
    // The thumb at 17 + 47 * 1 / 7 = 23: the track below it a page.
    press(60);
    EXPECT_EQ(bar->Position(), 4);
    // A notch toward the user three rows, held at the end.
    EXPECT_TRUE(bar->DoMouseWheel({}, -120, TPoint{}));
    EXPECT_EQ(bar->Position(), 7);
    bar->DoMouseWheel({}, -120, TPoint{});
    EXPECT_EQ(bar->Position(), 7);
    EXPECT_EQ(changes, 3);
    bar->DoMouseWheel({}, 240, TPoint{});
    EXPECT_EQ(bar->Position(), 1);
    // A smaller range holds the position at its new end.
    bar->SetParams(5, 0, 3);
    EXPECT_EQ(bar->Position(), 1);
    EXPECT_EQ(bar->LastPosition(), 1);
    bar->SetPosition(-4);
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_EQ(changes, 5);
}

} // namespace
