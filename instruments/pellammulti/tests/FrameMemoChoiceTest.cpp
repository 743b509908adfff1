// The mode-choice settings frame: its groups as created, the own-limit
// group shown and hidden, and its keys read from stored settings, with
// values the controls cannot hold.
#include "Frame_Config_MemoChoice.h"
#include "Frame_Config_WindEnergy.h"

#include "Classes.h"
#include "Inihelper.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Builds the settings frame without an owner or window and checks it through its public controls.
// Settings take the path from key=value lines through ConfigIOT into SetConfiguration, and a value
// that a control refuses must leave that control as it was. Most table cases therefore build a
// fresh frame, so that a kept value is a known one. Layout is checked by comparing edges of
// neighbouring controls, and the tab captions by drawing the same tab a second time and counting
// the pixels that differ.
std::unique_ptr<TFrame_Config_MemoChoice> MemoFrameAlone() {
    return std::make_unique<TFrame_Config_MemoChoice>(nullptr);
}

// The controls the own-limit box switches.
std::vector<TControl*> MemoOwnLimitControls(const TFrame_Config_MemoChoice& f) {
    // The box itself is not in the list: it must stay enabled, or the group could not be switched
    // on again.
    return {f.CheckBox_LimitX,   f.CheckBox_LimitY,
            f.CheckBox_LimitZ,   f.VrNumEdit_LimitX,
            f.VrNumEdit_LimitY,  f.VrNumEdit_LimitZ,
            f.Label_LimitX_Unit, f.Label_LimitY_Unit,
            f.Label_LimitZ_Unit, f.Label2};
}

// The list is declared before the reader that gets its address, so it outlives the reader.
void MemoRead(TFrame_Config_MemoChoice& frame, std::initializer_list<const char*> lines) {
    TStringList list;
    for (const char* line : lines)
        list.Add(line);
    ConfigIOT config(&list);
    frame.SetConfiguration(config);
}

TEST(FrameMemoChoice, StartsWithTheMemoAloneAndTheOwnLimitsOff) {
    auto frame = MemoFrameAlone();
    EXPECT_EQ(frame->Width(), 265);
    EXPECT_EQ(frame->Height(), 300);
    for (TControl* c : std::initializer_list<TControl*>{
             frame->Panel_LimitValues, frame->StaticText_Limit, frame->StaticText_Warning,
             frame->VrNumEdit_Limit, frame->VrNumEdit_Warning, frame->StaticText_WarningUnit,
             frame->ComboBox_Place, frame->PageControl_WindEnergiePlant,
             frame->VrNumEdit_Day_2_To_6_Value, frame->VrNumEdit_Level_CivilWorksDay}) {
        SCOPED_TRACE(c->Name().ToUtf8());
        EXPECT_FALSE(c->Visible());
    }
    // The memo fills the panel inside its bevel.
    const TPanel& panel = *frame->Panel_Config_MemoChoice;
    EXPECT_EQ(frame->Memo_Choice->Align(), alClient);
    // The bevel is taken off twice, once at the top and once at the bottom.
    EXPECT_EQ(frame->Memo_Choice->Height(), panel.ClientHeight() - 2 * panel.BevelWidth);
    EXPECT_FALSE(frame->CheckBox_UserLimitValues->Checked());
    for (TControl* c : MemoOwnLimitControls(*frame))
        EXPECT_FALSE(c->Enabled()) << c->Name().ToUtf8();
    // Every component picture is there, hidden, once.
    const auto pictures = frame->ChoicePictures();
    for (TImage* image : pictures) {
        // Stops the test here, because the next lines use the pointer.
        ASSERT_NE(image, nullptr);
        EXPECT_FALSE(image->Visible());
        EXPECT_EQ(image->Parent(), frame->Panel_Image_Choice);
    }
    // The loop sees only the pictures it is given. The count also notices a child of the panel
    // that is not among them.
    EXPECT_EQ(frame->Panel_Image_Choice->ControlCount(), 23);
}

TEST(FrameMemoChoice, PlantFramesSitOnTheirTabsWithTheBandIndexAsTag) {
    auto frame = MemoFrameAlone();
    TPageControl& pages = *frame->PageControl_WindEnergiePlant;
    // The pages are fetched by index below, so a wrong count has to end the test first.
    ASSERT_EQ(pages.PageCount(), 4);
    // In tab order, so that one index serves page, caption and tag: the plant on "1." has tag 0.
    const TFrame_Config_WindEnergy* plants[3] = {frame->Frame_Config_WindEnergy1,
                                                 frame->Frame_Config_WindEnergy2,
                                                 frame->Frame_Config_WindEnergy3};
    const char* captions[3] = {"1.", "2.", "3."};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pages.Pages(i)->Caption(), UnicodeString(captions[i]));
        EXPECT_EQ(plants[i]->Parent(), pages.Pages(i));
        EXPECT_EQ(plants[i]->Tag, i);
        // The plant frame reaches the window through the frame holding it.
        EXPECT_EQ(plants[i]->Owner(), frame.get());
    }
    EXPECT_EQ(pages.Pages(3), frame->TabSheet_Graphics);
    // The graphics page comes last, after the three plants, and has no caption.
    EXPECT_TRUE(frame->TabSheet_Graphics->Caption().IsEmpty());
}

TEST(FrameMemoChoice, PlantTabsStandInAColumnAndLeaveThePlantFramesTheirHeight) {
    auto frame = MemoFrameAlone();
    TPageControl& pages = *frame->PageControl_WindEnergiePlant;
    ASSERT_EQ(pages.TabCount(), 4);
    // Tabs 30 wide and 25 high, one below the other left of the pages.
    for (int tab = 0; tab < 4; ++tab) {
        SCOPED_TRACE(tab);
        const TRect r = pages.TabRect(tab);
        EXPECT_EQ(r.Width(), 30);
        EXPECT_EQ(r.Height(), 25);
        EXPECT_EQ(r.Left, pages.TabRect(0).Left);
        if (tab > 0) {
            // Each tab begins where the one above ends, without gap or overlap: with a height of
            // 25 the second starts 25 pixels below the first.
            EXPECT_EQ(r.Top, pages.TabRect(tab - 1).Bottom);
        }
        // Tabs may touch the page's left edge but not reach into it.
        EXPECT_LE(r.Right, frame->TabSheet_FirstMeasurement->Left());
    }
    // A plant frame and every control of it are shown whole on its page.
    const TFrame_Config_WindEnergy& plant = *frame->Frame_Config_WindEnergy1;
    const TTabSheet& page = *frame->TabSheet_FirstMeasurement;
    EXPECT_GE(plant.Left(), 0);
    EXPECT_GE(plant.Top(), 0);
    // Left and width together must fit the page's client area; checking the width alone would miss
    // a frame that is shifted to the right.
    EXPECT_LE(plant.Left() + plant.Width(), page.ClientWidth());
    EXPECT_LE(plant.Top() + plant.Height(), page.ClientHeight());
    for (int i = 0; i < plant.ControlCount(); ++i) {
        const TControl* c = plant.Controls(i);
        // A hidden control is not drawn, so its place cannot cut anything off.
        if (!c->Visible())
            continue;
        SCOPED_TRACE(c->Name().ToUtf8());
        EXPECT_GE(c->Left(), 0);
        EXPECT_GE(c->Top(), 0);
        EXPECT_LE(c->Left() + c->Width(), plant.ClientWidth());
        EXPECT_LE(c->Top() + c->Height(), plant.ClientHeight());
    }
}

TEST(FrameMemoChoice, OwnLimitGroupShrinksTheMemoOnceAndGivesTheSpaceBack) {
    auto frame = MemoFrameAlone();
    TMemo& memo = *frame->Memo_Choice;
    TPanel& group = *frame->Panel_LimitValues;
    // Taken before the first call, as the height that hiding the group has to restore.
    const int full = memo.Height();
    // The expected heights below use 107 as a plain number, so they hold only while the group has
    // this height.
    ASSERT_EQ(group.Height(), 107);

    frame->ShowUserLimits(true);
    EXPECT_TRUE(group.Visible());
    // The memo gives up just the group's height, and its lower edge then meets the group's upper
    // edge.
    EXPECT_EQ(memo.Height(), full - 107);
    EXPECT_EQ(memo.Top() + memo.Height(), group.Top());
    // Showing a group that is already shown must not take the height again: the memo stays at full
    // - 107 and does not drop to full - 214.
    frame->ShowUserLimits(true);
    EXPECT_EQ(memo.Height(), full - 107);
    EXPECT_EQ(memo.Top() + memo.Height(), group.Top());

    frame->ShowUserLimits(false);
    EXPECT_FALSE(group.Visible());
    EXPECT_EQ(memo.Height(), full);
    // The same for hiding: a second call must not add 107 and push the memo beyond its full
    // height.
    frame->ShowUserLimits(false);
    EXPECT_EQ(memo.Height(), full);
    // And back again after hiding.
    frame->ShowUserLimits(true);
    // Shrinking has to work again after a hide, so it depends on whether the group is shown now
    // and not on whether it ever was.
    EXPECT_EQ(memo.Height(), full - 107);
}

TEST(FrameMemoChoice, OwnLimitBoxEnablesTheAxisControlsWithIt) {
    auto frame = MemoFrameAlone();
    // A click toggles the box. It starts unchecked, so the first click enables the axis controls
    // and the second disables them.
    frame->CheckBox_UserLimitValues->Click();
    for (TControl* c : MemoOwnLimitControls(*frame))
        EXPECT_TRUE(c->Enabled()) << c->Name().ToUtf8();
    frame->CheckBox_UserLimitValues->Click();
    for (TControl* c : MemoOwnLimitControls(*frame))
        EXPECT_FALSE(c->Enabled()) << c->Name().ToUtf8();
}

// One stored value of a number edit: taken, or the edit keeps its value.
struct MemoNumberCase {
    const char* line;
    // For a refused line this is the edit's default, not the nearest bound.
    double expected;
};

TEST(FrameMemoChoice, LimitAndWarningTakeOnlyValuesWithinTheirEdits) {
    // Limit 0 to 9 (default 0.8), warning 0 to 100 % (default 50).
    const MemoNumberCase limits[] = {
        {"LimitValue=1.15", 1.15}, {"LimitValue=9", 9},       {"LimitValue=0", 0},
        {"LimitValue=9.001", 0.8}, {"LimitValue=-0.5", 0.8},  {"LimitValue=nan", 0.8},
        {"LimitValue=inf", 0.8},   {"LimitValue=1e999", 0.8}, {"LimitValue=abc", 0.8},
        {"LimitValue=", 0.8},      {"Limit=3", 0.8},
    };
    // Both bounds belong to the range: 0 and 9 are taken. 9.001 is refused and not cut down to 9,
    // so the default 0.8 stays. 1e999 is too large for a double, text and an empty value give no
    // number, and "Limit" is not the key although it begins like it.
    for (const MemoNumberCase& c : limits) {
        SCOPED_TRACE(c.line);
        auto frame = MemoFrameAlone();
        MemoRead(*frame, {c.line});
        EXPECT_DOUBLE_EQ(frame->VrNumEdit_Limit->Value(), c.expected);
        // A limit line must not touch the warning edit; the second loop checks the reverse.
        EXPECT_DOUBLE_EQ(frame->VrNumEdit_Warning->Value(), 50);
    }
    // "-nan" needs a refusal of its own, since a comparison with either bound is false for it.
    const MemoNumberCase warnings[] = {
        {"WarningValue=75.5", 75.5}, {"WarningValue=100", 100}, {"WarningValue=100.1", 50},
        {"WarningValue=-1", 50},     {"WarningValue=-nan", 50},
    };
    for (const MemoNumberCase& c : warnings) {
        SCOPED_TRACE(c.line);
        auto frame = MemoFrameAlone();
        MemoRead(*frame, {c.line});
        EXPECT_DOUBLE_EQ(frame->VrNumEdit_Warning->Value(), c.expected);
        EXPECT_DOUBLE_EQ(frame->VrNumEdit_Limit->Value(), 0.8);
    }
}

TEST(FrameMemoChoice, MeasuringPlaceTakesOnlyAnIndexOfTheList) {
    struct PlaceCase {
        const char* line;
        int expected;
    };
    // The box starts at index 1, so 1 means refused. With three items 0 to 2 are valid and 3 is
    // one too many. -1 is accepted as "no choice", but -2 is not. The last number does not fit
    // into 32 bits and must not arrive as some other index.
    const PlaceCase cases[] = {
        {"Measurement_Place=2", 2},           {"Measurement_Place=0", 0},
        {"Measurement_Place=-1", -1},         {"Measurement_Place=3", 1},
        {"Measurement_Place=-2", 1},          {"Measurement_Place=x", 1},
        {"Measurement_Place=99999999999", 1},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.line);
        auto frame = MemoFrameAlone();
        TComboBox& places = *frame->ComboBox_Place;
        for (const char* item :
             {"vorderes Lagergehaeuse", "am Getriebehauptlager", "Hauptlagerfuss"})
            places.Items()->Add(item);
        // Index 1 is used by no accepted case, so keeping it cannot be mistaken for taking a
        // value.
        places.SetItemIndex(1);
        MemoRead(*frame, {c.line});
        EXPECT_EQ(places.ItemIndex(), c.expected);
        // The text has to follow the index: with -1 it is empty and does not go on showing the old
        // place.
        EXPECT_EQ(places.Text(),
                  c.expected >= 0 ? places.Items()->Strings(c.expected) : UnicodeString());
    }
}

TEST(FrameMemoChoice, WithoutAStructureWindowTheOwnLimitKeysAreNotRead) {
    auto frame = MemoFrameAlone();
    MemoRead(*frame, {"UseUserLimits=1", "UserLimitIncludeX=1", "UserLimitX=5", "UserLimitY=7",
                      "LimitValue=2"});
    // Proves that the read took place, so the values below are unchanged because the own-limit
    // keys were passed over.
    EXPECT_DOUBLE_EQ(frame->VrNumEdit_Limit->Value(), 2);
    EXPECT_FALSE(frame->CheckBox_UserLimitValues->Checked());
    EXPECT_FALSE(frame->CheckBox_LimitX->Checked());
    // The stored 5 and 7 are not taken, even though these edits exist in the frame.
    EXPECT_DOUBLE_EQ(frame->VrNumEdit_LimitX->Value(), 1);
    EXPECT_DOUBLE_EQ(frame->VrNumEdit_LimitY->Value(), 1);
    EXPECT_FALSE(frame->VrNumEdit_LimitX->Enabled());
}

} // namespace

namespace {

// A tab drawn as the frame should: the background, then the caption in the
// menu-text colour, centred, 10 pixels below the tab's top.
void MemoExpectedTab(TCanvas& canvas, const TFont& font, const TRect& r, const char* caption) {
    // The whole font is assigned first; done later it would overwrite the text colour set below.
    canvas.Font = font;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clBtnFace;
    canvas.FillRect(r);
    canvas.Font.Color = clMenuText;
    // With a clear brush the text leaves the background around its letters as it was filled.
    canvas.Brush.Style = bsClear;
    const int width = canvas.TextWidth(caption);
    // Half of the spare width goes to the left: a caption 12 wide in a tab 30 wide starts 9 pixels
    // in.
    canvas.TextOut(r.Left + (r.Width() - width) / 2, r.Top + 10, caption);
}

// Counts only inside the rectangle, whose right and bottom edges are excluded. The rest of the two
// bitmaps may differ, since the expected one holds a single tab.
int MemoDifferingPixels(const TBitmap& a, const TBitmap& b, const TRect& r) {
    int differing = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            differing += a.Pixel(x, y) != b.Pixel(x, y);
    return differing;
}

TEST(FrameMemoChoice, PlantTabsShowTheCaptionOfThePageBehindEachShownTab) {
    auto frame = MemoFrameAlone();
    TPageControl& pages = *frame->PageControl_WindEnergiePlant;
    // A gearbox without the second band: its tab is hidden, so the second
    // tab belongs to the third page.
    frame->TabSheet_SecondMeasurement->SetTabVisible(false);
    ASSERT_EQ(pages.TabCount(), 3);
    TBitmap drawn;
    // Both bitmaps have the size of the page control, so the tab's rectangle applies to each
    // without a shift.
    drawn.SetSize(pages.Width(), pages.Height());
    pages.Paint(drawn.Canvas());

    // Tab 0 shows page 0, but tab 1 shows page 2. The graphics tab is left out.
    const char* captions[2] = {"1.", "3."};
    for (int tab = 0; tab < 2; ++tab) {
        SCOPED_TRACE(captions[tab]);
        const TRect r = pages.TabRect(tab);
        // An empty rectangle would compare no pixels and report 0 differences, a pass without a
        // check.
        ASSERT_FALSE(r.IsEmpty());
        TBitmap expected;
        expected.SetSize(pages.Width(), pages.Height());
        MemoExpectedTab(expected.Canvas(), pages.Font(), r, captions[tab]);
        EXPECT_EQ(MemoDifferingPixels(drawn, expected, r), 0);
        // The other caption would not do.
        TBitmap other;
        other.SetSize(pages.Width(), pages.Height());
        // "2." belongs to the hidden page and is what would appear if the tab's number were used
        // as the page's. It also shows that the pixel count does notice a wrong caption.
        MemoExpectedTab(other.Canvas(), pages.Font(), r, "2.");
        EXPECT_GT(MemoDifferingPixels(drawn, other, r), 0);
    }
}

} // namespace
