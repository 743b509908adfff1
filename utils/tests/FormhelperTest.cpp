/*
 * Calls the drawing callbacks and window-placement helpers directly and reads the outcome back
 * from the canvas pen, the brush and the form's bounds. The drawing tests pass a hand-made
 * rectangle, so they need no paint message. The placement tests share a fixture that swaps the
 * global Screen for a 1920 x 1080 one with a 1040 high work area, and their tables are worked out
 * for it. A changed screen size in the fixture therefore means recalculating those tables.
 */
#include "Formhelper.h"

#include "Grids.h"
#include "ListCtrls.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// One fixed column and one fixed row make a cell fixed as soon as its column or its row is 0. The
// two colours differ so that the brush tells which kind of cell was recognised.
class PropsGrid : public ::testing::Test {
protected:
    void SetUp() override {
        grid.SetColCount(3);
        grid.SetRowCount(3);
        grid.SetFixedCols(1);
        grid.SetFixedRows(1);
        grid.FixedColor = clSilver;
        grid.SetColor(clYellow);
        grid.SetCell(1, 1, "Amplitude");
        grid.SetCell(0, 2, "Kanal");
    }
    TStringGrid grid{nullptr};
};

TEST_F(PropsGrid, FixedCellsTakeTheFixedColourAndTextStartsTwoPixelsIn) {
    struct {
        int col, row;
        TColor brush;
    } const rows[] = {
        {0, 0, clSilver}, {0, 2, clSilver}, {2, 0, clSilver}, {1, 1, clYellow}, {2, 2, clYellow}};
    // The canvas lives on between the rows, so going from the silver (2, 0) to the yellow (1, 1)
    // shows that the brush is set for each cell and not left over.
    for (const auto& row : rows) {
        TRect rect{10, 20, 74, 44};
        StringGrid_PropsDrawCell(&grid, row.col, row.row, rect);
        TCanvas& canvas = grid.Canvas();
        EXPECT_EQ(canvas.Brush.Color, row.brush) << row.col << "," << row.row;
        // The text was written from (left + 2, top): the pen ends behind it.
        const int width = canvas.TextWidth(grid.GetCell(row.col, row.row));
        // rect.left is 10, so the text starts at 12. An empty cell such as (2, 2) adds no width
        // and leaves the pen right there.
        EXPECT_EQ(canvas.PenPos.X, 12 + width);
        EXPECT_EQ(canvas.PenPos.Y, 20);
    }
}

// A plain TDrawGrid is the base class of TStringGrid and has no cell texts, so the sender's type
// has to be checked before use. Red is the marker: had the cell been painted, the brush would have
// taken another colour.
TEST_F(PropsGrid, OtherSendersAreIgnored) {
    TDrawGrid drawGrid(nullptr);
    drawGrid.SetColor(clYellow);
    drawGrid.Canvas().Brush.Color = clRed;
    TRect rect{0, 0, 50, 20};
    StringGrid_PropsDrawCell(&drawGrid, 1, 1, rect);
    StringGrid_PropsDrawCell(nullptr, 1, 1, rect);
    EXPECT_EQ(drawGrid.Canvas().Brush.Color, clRed);
}

TEST(ComboRightJustified, TextEndsFourPixelsBeforeTheRightEdge) {
    TComboBox combo(nullptr);
    combo.Items()->Add("1 Hz");
    combo.Items()->Add("10000 Hz");
    TCanvas& canvas = combo.Canvas();
    // Both items must end at 105 - 4 = 101 although their texts differ in width, which only holds
    // if the start is computed from the text width.
    for (int index = 0; index < 2; ++index) {
        TRect rect{5, 30, 105, 46};
        ComboBox_DrawItemRightJustified(&combo, index, rect);
        EXPECT_EQ(canvas.PenPos.X, 101) << index;
        EXPECT_EQ(canvas.PenPos.Y, 30);
    }
    // No item at the index: only the background.
    canvas.PenPos = TPoint{0, 0};
    TRect rect{5, 30, 105, 46};
    // With two items, 2 and -1 are the nearest indexes outside the valid range on either side. The
    // pen staying at 0 shows that no text was written.
    ComboBox_DrawItemRightJustified(&combo, 2, rect);
    ComboBox_DrawItemRightJustified(&combo, -1, rect);
    EXPECT_EQ(canvas.PenPos.X, 0);

    // The list box does have an item 0, so the only reason for the pen to stay put is that the
    // sender is no combo box.
    TListBox list(nullptr);
    list.Items()->Add("x");
    list.Canvas().PenPos = TPoint{0, 0};
    ComboBox_DrawItemRightJustified(&list, 0, rect);
    ComboBox_DrawItemRightJustified(nullptr, 0, rect);
    EXPECT_EQ(list.Canvas().PenPos.X, 0);
}

// Screen is global, so its size and work area are saved before each test and restored in TearDown,
// which googletest also runs after a failed assertion. Without that, later tests would see the
// made-up desktop.
class FormPosition : public ::testing::Test {
protected:
    void SetUp() override {
        savedWidth = Screen->Width();
        savedHeight = Screen->Height();
        savedWorkArea = Screen->WorkAreaRect();
        // A 40-pixel taskbar at the bottom.
        Screen->SetSize(1920, 1080);
        Screen->SetWorkArea(TRect{0, 0, 1920, 1040});
    }
    void TearDown() override {
        Screen->SetSize(savedWidth, savedHeight);
        Screen->SetWorkArea(savedWorkArea);
    }
    int savedWidth = 0, savedHeight = 0;
    TRect savedWorkArea{};
};

// A window keeps its size and moves just far enough. "right" is 300 wide, so left becomes 1920 -
// 300 = 1620; "below taskbar" is 200 high and ends at 1040, so top becomes 840. A window too wide
// to fit gets 1920 - 2000 = -80 when it starts inside, but a left edge already below 0 goes to 0
// and stays there.
TEST_F(FormPosition, MovesTheWindowBackOntoTheDesktop) {
    struct {
        const char* name;
        TRect before;
        int left, top;
    } const rows[] = {
        {"inside", {100, 100, 400, 300}, 100, 100},
        {"right", {1800, 100, 2100, 300}, 1620, 100},
        {"below taskbar", {100, 900, 400, 1100}, 100, 840},
        {"left", {-50, 100, 250, 300}, 0, 100},
        {"above", {100, -30, 400, 170}, 100, 0},
        {"right and below", {1700, 1000, 2000, 1200}, 1620, 840},
        // Wider than the desktop, starting inside: moved left and left there.
        {"wide from inside", {100, 100, 2100, 300}, -80, 100},
        {"wide from outside", {-100, 100, 2000, 300}, 0, 100},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto form = std::make_unique<TForm>(nullptr);
        form->SetBoundsRect(row.before);
        CorrectFormPosition(form.get());
        EXPECT_EQ(form->Left(), row.left);
        EXPECT_EQ(form->Top(), row.top);
        EXPECT_EQ(form->Width(), row.before.Width());
        EXPECT_EQ(form->Height(), row.before.Height());
    }
    CorrectFormPosition(nullptr);
}

TEST_F(FormPosition, ExtremePositionsAndSizesFromFilesAreBroughtOntoTheDesktop) {
    constexpr int Max = 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int, and the minus sign is
    // applied only after the literal is read.
    constexpr int Min = -2147483647 - 1;
    struct {
        const char* name;
        int left, top, width, height;
        TRect after;
    } const rows[] = {
        {"top at the largest int", 100, Max, 300, 200, {100, 840, 400, 1040}},
        {"left at the largest int", Max, 100, 300, 200, {1620, 100, 1920, 300}},
        {"left at the smallest int", Min, 100, 300, 200, {0, 100, 300, 300}},
        {"both at the smallest int", Min, Min, 300, 200, {0, 0, 300, 200}},
        {"negative sizes", 100, 100, -300, -200, {100, 100, 100, 100}},
        {"smallest sizes", 100, 100, Min, Min, {100, 100, 100, 100}},
        {"largest size", 100, 100, Max, 200, {1920 - Max, 100, 1920, 300}},
    };
    // Left plus width exceeds the int range in rows such as "left at the largest int", so the
    // edges cannot be computed in plain int. Negative sizes end as 0: right and bottom then equal
    // left and top.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto form = std::make_unique<TForm>(nullptr);
        // SetBounds takes width and height, while the expected rectangle holds right and bottom.
        form->SetBounds(row.left, row.top, row.width, row.height);
        CorrectFormPosition(form.get());
        EXPECT_EQ(form->BoundsRect(), row.after);
    }
}

// A window with a frame: 8 pixels of border across, 30 of caption and
// border down.
class FramedForm : public TForm {
public:
    using TForm::TForm;
    int ClientWidth() const override { return Width() - 8; }
    int ClientHeight() const override { return Height() - 30; }
};

TEST_F(FormPosition, StoredClientSizesAreCutToTheDesktopWithoutTheTaskbar) {
    constexpr int Max = 2147483647;
    constexpr int Min = -2147483647 - 1;
    // Each window starts with a 300 x 200 client; the desktop without the
    // taskbar is 1920 x 1040, so a framed window's client holds at most
    // 1912 x 1010.
    struct {
        const char* name;
        bool framed;
        int storedWidth, storedHeight;
        int clientWidth, clientHeight;
    } const rows[] = {
        {"ordinary size", false, 640, 480, 640, 480},
        {"just the desktop", false, 1920, 1040, 1920, 1040},
        {"one pixel more", false, 1921, 1041, 1920, 1040},
        {"100000", false, 100000, 100000, 1920, 1040},
        {"30000 wide", false, 30000, 480, 1920, 480},
        {"largest int", false, Max, Max, 1920, 1040},
        {"not above 0 keeps the side", false, 0, -5, 300, 200},
        {"smallest int keeps the side", false, Min, 100, 300, 100},
        {"framed, ordinary size", true, 640, 480, 640, 480},
        {"framed, largest int", true, Max, Max, 1912, 1010},
        {"framed, 100000", true, 100000, 30000, 1912, 1010},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<TForm> form =
            row.framed ? std::make_unique<FramedForm>(nullptr) : std::make_unique<TForm>(nullptr);
        // The framed window is made 8 wider and 30 higher, so both kinds start with the same 300 x
        // 200 client. Rows that keep a side rely on these numbers.
        form->SetBounds(20, 30, row.framed ? 308 : 300, row.framed ? 230 : 200);
        ASSERT_EQ(form->ClientWidth(), 300);
        ASSERT_EQ(form->ClientHeight(), 200);
        // Width and height are judged separately: the smallest int leaves the width at 300 while
        // the height still becomes 100.
        SetStoredClientSize(form.get(), row.storedWidth, row.storedHeight);
        EXPECT_EQ(form->ClientWidth(), row.clientWidth);
        EXPECT_EQ(form->ClientHeight(), row.clientHeight);
        // The limit applies to the outer window: a framed client of 1912 plus 8 of border gives
        // exactly 1920.
        EXPECT_LE(form->Width(), Screen->Width());
        EXPECT_LE(form->Height(), Screen->WorkAreaHeight());
        // The position is not touched.
        EXPECT_EQ(form->Left(), 20);
        EXPECT_EQ(form->Top(), 30);
    }
    SetStoredClientSize(nullptr, 100, 100);
}

} // namespace
