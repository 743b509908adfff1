/*
 * Tests how combo boxes and list boxes choose an item, and that a choice made by code stays silent
 * while one made by the user runs the handlers. The combo tests share a fixture whose handlers
 * count and record their calls; a test drives the box through its setters or through UserSelect
 * and UserType and then compares choice, text and calls. Drawing is tested by painting into a
 * bitmap, either with an owner-draw handler that looks at what it is given or by counting the
 * pixels of the text.
 */
#include "ListCtrls.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace {

// A form-less owner for the controls of one test.
struct ComboFixture : ::testing::Test {
    TComponent owner{nullptr};
    TComboBox* combo = new TComboBox(&owner);
    int changes = 0;
    int clicks = 0;
    // The counters cannot tell which handler ran first; this string can.
    std::string events;

    // The handlers are in place before the items are added, so a call caused by filling the box
    // would show up in the counts.
    void SetUp() override {
        combo->OnChange = [this](TObject*) {
            ++changes;
            events += "change;";
        };
        combo->OnClick = [this](TObject*) {
            ++clicks;
            events += "click;";
        };
        for (const char* s : {"Deutsch", "English", "System"})
            combo->Items()->Add(s);
    }
};

using ComboBoxTest = ComboFixture;

TEST_F(ComboBoxTest, ProgrammaticChoiceRunsNoHandler) {
    combo->SetStyle(csDropDownList);
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), UnicodeString("English"));
    combo->SetText("system"); // case-insensitive match
    EXPECT_EQ(combo->ItemIndex(), 2);
    // Valid numbers are 0 to 2. One outside clears the choice and the text rather than leaving the
    // old ones.
    combo->SetItemIndex(7); // outside: nothing chosen
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_TRUE(combo->Text().IsEmpty());
    combo->SetItemIndex(0);
    combo->SetText("Klingonisch"); // not in a drop-down list: refused
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_EQ(combo->Text(), UnicodeString("Deutsch"));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ComboBoxTest, UserChoiceRunsClickThenChangeEvenForTheSameItem) {
    combo->SetStyle(csDropDownList);
    combo->UserSelect(1);
    // The second choice of the same item has to run both handlers again.
    combo->UserSelect(1);
    EXPECT_EQ(events, "click;change;click;change;");
    EXPECT_EQ(combo->Text(), UnicodeString("English"));

    combo->SetEnabled(false);
    // A disabled box ignores the user altogether: the choice stays at 1 and the count at 2.
    combo->UserSelect(0);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(changes, 2);
}

TEST_F(ComboBoxTest, EditFieldTakesAnyTextAndTypingRunsChange) {
    combo->SetStyle(csDropDown);
    combo->SetText("Frei");
    // In this style the text may be no item at all, and then -1 goes together with a text that is
    // not empty.
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), UnicodeString("Frei"));
    combo->SetText("English");
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(changes, 0);

    // "Sys" is the start of the item "System", but typing neither completes nor chooses it.
    combo->UserType("Sys");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), UnicodeString("Sys"));
}

TEST_F(ComboBoxTest, ChoiceFollowsItemEdits) {
    combo->SetStyle(csDropDownList);
    combo->SetItemIndex(1); // English
    // The number follows the item and not the place: an insert in front moves "English" from 1 to
    // 2, and the delete moves it back.
    combo->Items()->Insert(0, "Chinesisch");
    EXPECT_EQ(combo->ItemIndex(), 2);
    combo->Items()->Delete(0);
    EXPECT_EQ(combo->ItemIndex(), 1);
    combo->Items()->Add("Zulu"); // after the choice
    EXPECT_EQ(combo->ItemIndex(), 1);
    // With the chosen item gone, the one that moves up to its place must not inherit the choice.
    combo->Items()->Delete(1); // the chosen one
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_TRUE(combo->Text().IsEmpty());

    combo->SetItemIndex(0);
    combo->Items()->Clear();
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_TRUE(combo->Text().IsEmpty());
    // Refilling does not bring back the old choice.
    combo->Items()->Add("A");
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(changes, 0);
}

TEST_F(ComboBoxTest, SortedItemsKeepTheirObjectsAndTheChoice) {
    int a = 1, b = 2;
    combo->Items()->Clear();
    combo->Items()->AddObject("b", &b);
    combo->Items()->AddObject("a", &a);
    combo->SetItemIndex(0); // "b"
    // Sorting moves "b" from 0 to 1 and "a" to the front. Each object has to move along with its
    // text, and the choice with its item.
    combo->SetSorted(true);
    EXPECT_EQ(combo->Items()->Strings(0), UnicodeString("a"));
    EXPECT_EQ(combo->Items()->Objects(0), &a);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), UnicodeString("b"));
    // A sorted add before the choice moves it.
    combo->Items()->Add("0");
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(combo->Items()->Strings(2), UnicodeString("b"));
}

// A control class may extend the ItemIndex setter; every setter path goes
// through it.
class CountingCombo : public TComboBox {
public:
    using TComboBox::TComboBox;
    void SetItemIndex(int index) override {
        ++calls;
        // Passing the call on is what makes the choice; the counter only listens in.
        TComboBox::SetItemIndex(index);
    }
    int calls = 0;
};

TEST(ComboBoxOverride, ItemIndexSetterIsVirtual) {
    TComponent owner(nullptr);
    auto* combo = new CountingCombo(&owner);
    combo->Items()->Add("x");
    TCustomListControl* base = combo;
    // The first call goes through a base class pointer and the second comes from inside
    // UserSelect. A count of 2 shows that both reach the override.
    base->SetItemIndex(0);
    combo->UserSelect(0);
    EXPECT_EQ(combo->calls, 2);
}

TEST_F(ComboBoxTest, OwnerDrawHandlerGetsTheEditPartAndTheCanvas) {
    combo->SetStyle(csOwnerDrawFixed);
    combo->SetItemIndex(2);
    // Neither an item number nor the -1 for no choice, so a handler that never ran cannot pass for
    // one that did.
    int drawn = -2;
    TOwnerDrawState seen;
    combo->OnDrawItem = [&](TWinControl* control, int index, TRect& rect, TOwnerDrawState state) {
        auto* c = dynamic_cast<TComboBox*>(control);
        // A fatal check inside the lambda leaves only the lambda, so the checks after Paint still
        // run.
        ASSERT_NE(c, nullptr);
        drawn = index;
        seen = state;
        // The handler measures on the painted canvas.
        EXPECT_GT(c->Canvas().TextWidth(c->Items()->Strings(index)), 0);
        EXPECT_FALSE(rect.IsEmpty());
    };
    TBitmap bitmap(combo->Width(), combo->Height());
    combo->Paint(bitmap.Canvas());
    EXPECT_EQ(drawn, 2);
    EXPECT_TRUE(seen.Contains(odComboBoxEdit));
}

TEST(ListBoxTest, UserClickChoosesAndRunsOnClickCodeDoesNot) {
    TComponent owner(nullptr);
    auto* list = new TListBox(&owner);
    int clicks = 0;
    list->OnClick = [&](TObject*) { ++clicks; };
    list->Items()->Add("eins");
    list->Items()->Add("zwei");
    list->SetItemIndex(1);
    EXPECT_EQ(clicks, 0);
    list->UserSelect(0);
    EXPECT_EQ(list->ItemIndex(), 0);
    EXPECT_EQ(clicks, 1);
    // The list has two items, so 5 leaves the click count where it was.
    list->UserSelect(5); // no such item: no click reaches an item
    EXPECT_EQ(clicks, 1);

    list->ItemHeight = 10;
    // With rows 10 high, y = 15 falls into row 1. At y = 25 it is row 2, below the two items: -1
    // when only existing items are asked for, otherwise 2.
    EXPECT_EQ(list->ItemAtPos(TPoint{3, 15}, true), 1);
    EXPECT_EQ(list->ItemAtPos(TPoint{3, 25}, true), -1);
    EXPECT_EQ(list->ItemAtPos(TPoint{3, 25}, false), 2);
}

// ------------------------------------------------------- combo box drawing

struct ComboInkCase {
    TComboBoxStyle style;
    const char* text;
    bool enabled;
};

// GoogleTest finds this function by the type of its argument and uses it to show the case in its
// messages.
void PrintTo(const ComboInkCase& c, std::ostream* os) {
    *os << "style " << static_cast<int>(c.style) << " \"" << c.text << "\""
        << (c.enabled ? "" : " disabled");
}

// Pixels of r in the bitmap that are not the ground colour.
int ComboInkCount(const TBitmap& bitmap, const TRect& r, TColor ground) {
    // The ground may be a system colour such as clBtnFace, which never equals a pixel as it
    // stands, so it is turned into plain RGB first.
    const TColor rgb = ColorToRGB(ground);
    int count = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            count += bitmap.Pixel(x, y) != rgb;
    return count;
}

class ComboInkTest : public ::testing::TestWithParam<ComboInkCase> {};

// The edit field holds as much ink as the text drawn once on open ground:
// a second, offset copy of the text would add to it.
TEST_P(ComboInkTest, TextIsDrawnOnce) {
    const ComboInkCase& c = GetParam();
    TComponent owner(nullptr);
    auto* combo = new TComboBox(&owner);
    combo->SetStyle(c.style);
    for (const char* item : {"Abklingzeit", "System", "Pegel"})
        combo->Items()->Add(item);
    combo->SetItemIndex(combo->Items()->IndexOf(c.text));
    combo->SetEnabled(c.enabled);
    // A text missing from the items would give the number -1 and an empty box; the test stops here
    // instead of counting nothing.
    ASSERT_EQ(combo->Text(), UnicodeString(c.text));
    TBitmap drawn(combo->Width(), combo->Height());
    combo->Paint(drawn.Canvas());

    const TColor face = c.enabled ? combo->Color() : clBtnFace;
    const int h = combo->Height();
    // Two pixels of frame on every side and, at the right, a square button as high as the inside.
    // A box of 145 x 21 has a button 17 wide, and the edit field ends at 145 - 17 - 2 = 126.
    const TRect edit{2, 2, combo->Width() - (h - 4) - 2, h - 2};

    TBitmap open(300, 40);
    TCanvas& canvas = open.Canvas();
    canvas.Brush.Color = face;
    canvas.FillRect(TRect{0, 0, 300, 40});
    canvas.Font = combo->Font();
    // Cleared only after the ground is filled, so that TextOut adds letters and no box of its own.
    // Ground and font match the combo's, or the two counts could not be compared.
    canvas.Brush.Style = bsClear;
    canvas.TextOut(10, 10, c.text);
    const int once = ComboInkCount(open, TRect{0, 0, 300, 40}, face);
    // Without any ink in the sample, an empty edit field would pass the comparison below.
    ASSERT_GT(once, 0);
    EXPECT_EQ(ComboInkCount(drawn, edit, face), once);
    // Nothing of the text outside the edit field but the frame and button.
    const TRect inside{1, 1, edit.Right, h - 1};
    EXPECT_EQ(ComboInkCount(drawn, inside, face), once);
}

INSTANTIATE_TEST_SUITE_P(Styles, ComboInkTest,
                         ::testing::Values(ComboInkCase{csDropDownList, "Abklingzeit", true},
                                           ComboInkCase{csDropDownList, "System", true},
                                           ComboInkCase{csDropDown, "System", true},
                                           ComboInkCase{csDropDown, "Abklingzeit", false},
                                           ComboInkCase{csOwnerDrawFixed, "Abklingzeit", true}));

} // namespace
