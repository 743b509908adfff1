// Lists, check lists, trees and tree lists longer than their control: the
// scroll bar's thumb and the presses on it, the rows drawn and hit from the
// scroll position, the chosen row brought into view, and the wheel. The
// expected places are worked out by hand from the sizes set here.
#include "CheckLst.h"
#include "ComCtrls.h"
#include "Controls.h"
#include "Graphics.h"
#include "ListCtrls.h"
#include "ScrollBars.h"
#include "SysUtils.h"
#include "TreeList.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBar = TInnerScrollBars::Size;

// A list box 121 x 100 of 20 rows of 16 pixels: 6 rows in view, so the top
// index runs 0 to 14. The bar is x 104..121; its track 17..83 (66 pixels)
// holds a thumb of 66 * 6 / 20 = 19 pixels, which travels 47 pixels.
struct LongListTest : ::testing::Test {
    TForm form{nullptr};
    TListBox* list = PlaceControl<TListBox>(&form, &form, "Files", 0, 0, 121, 100);
    int clicks = 0, downs = 0, ups = 0;

    void SetUp() override {
        form.SetBounds(0, 0, 200, 150);
        for (int i = 0; i < 20; ++i)
            list->Items()->Add("Datei " + IntToStr(i));
        list->OnClick = [this](TObject*) { ++clicks; };
        list->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
        list->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { ++ups; };
    }
    // A press and release at a point, with the click the desktop sends.
    void ClickAt(int x, int y) {
        list->MouseDown(mbLeft, {}, x, y);
        list->MouseUp(mbLeft, {}, x, y);
        list->Click();
    }
    int ThumbTop() const { return list->ScrollThumbRect(true).Top; }
};

TEST_F(LongListTest, TheBarsThumbShowsThePageAndPressesScrollByRowOrPage) {
    ASSERT_EQ(list->PageRows(), 6);
    EXPECT_EQ(list->ItemsRect(), (TRect{0, 0, 121 - kBar, 100}));
    EXPECT_EQ(list->ScrollBarRect(true), (TRect{104, 0, 121, 100}));
    EXPECT_TRUE(list->ScrollBarRect(false).IsEmpty());
    EXPECT_EQ(list->ScrollThumbRect(true), (TRect{104, 17, 121, 36}));

    const int barX = 112;
    const struct {
        const char* what;
        int top, y, expectedTop, thumbTop;
    } cases[] = {
        {"up arrow at the top", 0, 5, 0, 17},
        {"down arrow", 0, 95, 1, 17 + 47 * 1 / 14},
        {"track below the thumb: a page", 0, 60, 6, 17 + 47 * 6 / 14},
        {"track above the thumb: a page", 14, 30, 8, 17 + 47 * 8 / 14},
        {"down arrow at the end", 14, 95, 14, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        list->SetTopIndex(c.top);
        ClickAt(barX, c.y);
        EXPECT_EQ(list->TopIndex(), c.expectedTop);
        EXPECT_EQ(ThumbTop(), c.thumbTop);
    }
    // The bar is no part of the list: no mouse event and no click ran.
    EXPECT_EQ(downs, 0);
    EXPECT_EQ(ups, 0);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(list->ItemIndex(), -1);
    // A click on a row afterwards is the list's again.
    ClickAt(10, 20);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(downs, 1);
}

TEST_F(LongListTest, TheThumbDragsThroughTheRowsUntilTheButtonGoesUp) {
    list->MouseDown(mbLeft, {}, 112, 22); // taken 5 pixels below its top
    const struct {
        int y, top;
    } moves[] = {
        // Thumb top y - 5; the top index is (thumb top - 17) * 14 / 47, rounded.
        {45, 7},   // 23 * 14 / 47 = 6.85
        {30, 2},   // 8 * 14 / 47 = 2.38
        {300, 14}, // held at the track's end
        {-40, 0},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.y);
        list->MouseMove({ssLeft}, 112, m.y);
        EXPECT_EQ(list->TopIndex(), m.top);
    }
    list->MouseMove({ssLeft}, 112, 45);
    list->MouseUp(mbLeft, {}, 112, 45);
    list->Click();
    EXPECT_EQ(list->TopIndex(), 7);
    // Let go, the thumb stays where it was dropped.
    list->MouseMove({}, 112, 90);
    EXPECT_EQ(list->TopIndex(), 7);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(downs + ups, 0);
}

TEST_F(LongListTest, RowsAreHitAndChosenFromTheScrollPosition) {
    // Chosen from code, an item comes into view by the least scrolling.
    const struct { int index, top; } choices[] = {{10, 5}, {7, 5}, {2, 2}, {19, 14}, {-1, 14}};
    for (const auto& c : choices) {
        SCOPED_TRACE(c.index);
        list->SetItemIndex(c.index);
        EXPECT_EQ(list->TopIndex(), c.top);
    }
    list->SetTopIndex(5);
    EXPECT_EQ(list->ItemRect(7), (TRect{0, 32, 121 - kBar, 48}));
    EXPECT_EQ(list->ItemRect(4).Bottom, 0);
    EXPECT_EQ(list->ItemAtPos(TPoint{3, 33}, true), 7);
    EXPECT_EQ(list->ItemAtPos(TPoint{110, 33}, true), -1) << "on the bar";
    // A click on a row chooses the item shown there.
    list->UserSelect(list->ItemAtPos(TPoint{3, 95}, true));
    EXPECT_EQ(list->ItemIndex(), 10);
    EXPECT_EQ(list->TopIndex(), 5);

    // Set beyond the end, the last rows fill the view; fewer items pull the
    // top back, and items that fit take the bar away.
    list->SetTopIndex(99);
    EXPECT_EQ(list->TopIndex(), 14);
    while (list->Items()->Count() > 8)
        list->Items()->Delete(list->Items()->Count() - 1);
    EXPECT_EQ(list->TopIndex(), 2);
    while (list->Items()->Count() > 6)
        list->Items()->Delete(0);
    EXPECT_EQ(list->TopIndex(), 0);
    EXPECT_TRUE(list->ScrollBarRect(true).IsEmpty());
    EXPECT_EQ(list->ItemsRect().Right, 121);
}

TEST_F(LongListTest, ThePictureShowsTheRowsFromTheTopIndexAndTheBar) {
    list->SetItemIndex(7);
    list->SetTopIndex(5);
    TBitmap picture;
    form.PaintTo(picture);
    const int x = 95;
    // Item 7 is the third row (y 32..48), highlighted; the first row shows
    // item 5 on the list's colour.
    EXPECT_EQ(picture.Pixel(x, 40), ColorToRGB(clHighlight));
    EXPECT_EQ(picture.Pixel(x, 8), ColorToRGB(clWindow));
    EXPECT_EQ(picture.Pixel(x, 56), ColorToRGB(clWindow));
    // The bar: the track above the thumb (17 + 47 * 5 / 14 = 33), the thumb.
    EXPECT_EQ(picture.Pixel(112, 25), ColorToRGB(clScrollBar));
    EXPECT_EQ(picture.Pixel(112, 40), ColorToRGB(clBtnFace));
}

TEST(CheckListScrollTest, CheckBoxesFollowTheirRowsAndTheTicksAreDrawnThere) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 150);
    auto* list = PlaceControl<TCheckListBox>(&form, &form, "Channels", 0, 0, 150, 64);
    for (int i = 0; i < 10; ++i)
        list->Items()->Add("Kanal " + IntToStr(i + 1));
    list->SetChecked(6, true);
    list->SetTopIndex(5); // 4 rows in view: items 5 to 8
    ASSERT_EQ(list->TopIndex(), 5);
    // The box: 11 pixels, 2 from the row's left edge, centred in its row.
    const TRect box = list->CheckBoxRect(6);
    EXPECT_EQ(box, (TRect{2, 16 + 2, 13, 16 + 13}));
    TBitmap picture;
    form.PaintTo(picture);
    // Ink inside a box's frame: the tick of item 6, none in item 7's box a
    // row below.
    auto ink = [&](const TRect& r) {
        int count = 0;
        for (int y = r.Top + 1; y < r.Bottom - 1; ++y)
            for (int x = r.Left + 1; x < r.Right - 1; ++x)
                count += picture.Pixel(x, y) != ColorToRGB(clWindow);
        return count;
    };
    EXPECT_GT(ink(box), 4);
    EXPECT_EQ(ink(list->CheckBoxRect(7)), 0);
    EXPECT_EQ(list->CheckBoxRect(7).Top, box.Top + 16);
}

TEST(TreeScrollTest, ASelectedNodeComesIntoViewWhereItsRowIsDrawn) {
    TComponent owner(nullptr);
    auto* tree = new TTreeView(&owner);
    tree->SetBounds(0, 0, 200, 5 * tree->ItemHeight); // 5 rows in view
    TTreeNode* top = tree->Items()->Add(nullptr, "Front end");
    std::vector<TTreeNode*> channels;
    for (int i = 0; i < 20; ++i)
        channels.push_back(tree->Items()->AddChild(top, "K" + IntToStr(i + 1)));
    TTreeNode* other = tree->Items()->Add(nullptr, "Sensoren");
    TTreeNode* hidden = tree->Items()->AddChild(other, "S1");
    top->Expand(false);
    // Channel 13 is row 13 of 22: the least scrolling puts row 9 on top.
    tree->SetSelected(channels[12]);
    EXPECT_EQ(tree->TopItem(), channels[8]);
    tree->SetSelected(channels[10]);
    EXPECT_EQ(tree->TopItem(), channels[8]);
    tree->SetSelected(top);
    EXPECT_EQ(tree->TopItem(), top);
    // A node under a folded parent has no row: nothing scrolls.
    tree->SetSelected(hidden);
    EXPECT_EQ(tree->Selected(), hidden);
    EXPECT_EQ(tree->TopItem(), top);
}

// The wheel over each control that scrolls rows: 3 rows a notch (toward the
// user on), at most a page, as far as the rows go; a handled OnMouseWheel
// keeps it; a control with nothing to scroll lets its parent hear the turn.
struct WheelCase {
    const char* what;
    // Makes the control (on the form) with 30 rows and 8 in view.
    std::function<TControl*(TForm&)> make;
    std::function<int(TControl*)> top;
    std::function<void(TControl*)> shorten; // leaves rows that fit
};

class WheelTest : public ::testing::TestWithParam<WheelCase> {};

TEST_P(WheelTest, NotchesScrollThreeRowsUnlessTheHandlerTakesThem) {
    const WheelCase& c = GetParam();
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 400);
    TControl* control = c.make(form);
    const struct {
        int delta, top;
    } turns[] = {{-120, 3}, {-240, 9}, {120, 6}, {-1200, 22}, {360, 13}, {60, 13}, {2400, 0}};
    for (const auto& t : turns) {
        SCOPED_TRACE(t.delta);
        EXPECT_TRUE(control->DoMouseWheel({}, t.delta, TPoint{10, 10}));
        EXPECT_EQ(c.top(control), t.top);
    }
    bool take = true;
    int seen = 0;
    control->OnMouseWheel = [&](TObject*, TShiftState, int, TPoint, bool& handled) {
        ++seen;
        handled = take;
    };
    EXPECT_TRUE(control->DoMouseWheel({}, -120, TPoint{10, 10}));
    EXPECT_EQ(c.top(control), 0);
    take = false;
    control->DoMouseWheel({}, -120, TPoint{10, 10});
    EXPECT_EQ(c.top(control), 3);
    EXPECT_EQ(seen, 2);

    int parentSeen = 0;
    form.OnMouseWheel = [&](TObject*, TShiftState, int, TPoint, bool& handled) {
        ++parentSeen;
        handled = true;
    };
    control->DoMouseWheel({}, -120, TPoint{10, 10});
    EXPECT_EQ(parentSeen, 0);
    c.shorten(control);
    EXPECT_TRUE(control->DoMouseWheel({}, -120, TPoint{10, 10}));
    EXPECT_EQ(parentSeen, 1);
    EXPECT_EQ(c.top(control), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, WheelTest,
    ::testing::Values(WheelCase{"list box",
                                [](TForm& form) -> TControl* {
                                    auto* list = PlaceControl<TListBox>(&form, &form, "L", 0, 0,
                                                                        150, 8 * 16);
                                    for (int i = 0; i < 30; ++i)
                                        list->Items()->Add(IntToStr(i));
                                    return list;
                                },
                                [](TControl* c) { return static_cast<TListBox*>(c)->TopIndex(); },
                                [](TControl* c) {
                                    auto* list = static_cast<TListBox*>(c);
                                    while (list->Items()->Count() > 8)
                                        list->Items()->Delete(0);
                                }},
                      WheelCase{"tree view",
                                [](TForm& form) -> TControl* {
                                    auto* tree = PlaceControl<TTreeView>(&form, &form, "T", 0, 0,
                                                                         150, 8 * 17);
                                    for (int i = 0; i < 30; ++i)
                                        tree->Items()->Add(nullptr, IntToStr(i));
                                    return tree;
                                },
                                [](TControl* c) {
                                    auto* tree = static_cast<TTreeView*>(c);
                                    return tree->TopItem()->AbsoluteIndex();
                                },
                                [](TControl* c) {
                                    auto* tree = static_cast<TTreeView*>(c);
                                    while (tree->Items()->Count() > 8)
                                        tree->Items()->GetFirstNode()->Delete();
                                }},
                      WheelCase{"tree list",
                                [](TForm& form) -> TControl* {
                                    auto* list = PlaceControl<TcxTreeList>(&form, &form, "TL", 0, 0,
                                                                           150, 36 + 8 * 18);
                                    list->CreateColumn()->Width = 100;
                                    for (int i = 0; i < 30; ++i)
                                        list->Add()->SetValues(0, i);
                                    return list;
                                },
                                [](TControl* c) {
                                    auto* list = static_cast<TcxTreeList*>(c);
                                    return list->TopVisibleNode()->Index();
                                },
                                [](TControl* c) {
                                    auto* list = static_cast<TcxTreeList*>(c);
                                    while (list->Count() > 8)
                                        list->Delete(list->Items(0));
                                }}),
    [](const ::testing::TestParamInfo<WheelCase>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            if (*p != ' ')
                name += *p;
        return name;
    });

} // namespace
