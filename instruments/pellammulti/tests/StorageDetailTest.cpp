// The detail of a stored result below the storage grid, per standard, and
// the colours the grids are drawn in.
#include "DateUtils.h"
#include "Formathelper.h"
#include "StorageRig.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using namespace storage_rig;

// Expected number texts go through DoubleToEngineering as well, so a test pins which value a cell
// shows and leaves the digit format to the formatter.
std::string Eng(double value) {
    UnicodeString text;
    DoubleToEngineering(value, text);
    return text.ToUtf8();
}
std::string Words(double seconds) {
    return DurationWords(seconds, true).ToUtf8();
}

// The cells of a grid's column, rows 0 to n - 1.
std::vector<std::string> Column(TStringGrid* grid, int col, int n) {
    std::vector<std::string> cells;
    for (int r = 0; r < n; ++r)
        cells.push_back(Cell(grid, col, r));
    return cells;
}

// A TDateTime counts days, with the time of day as the fraction, so date and time can be added.
// The day is a Wednesday, which the DIN 4150-2 test needs for its "(Tag)" without a rest period.
TDateTime Afternoon() {
    return EncodeDate(2026, 12, 16) + EncodeTime(14, 5, 6, 0);
}
// Must name the same moment as Afternoon(); change both together.
const char* const AfternoonText = "16/12/2026 um 14:05:06";

// One window with one stored result shown in the detail.
struct ShownT {
    // Members are initialised in the order of their declaration, and w reads rig.form, so rig has
    // to stay above w.
    StorageRig rig;
    // The tests keep references to modes and the results keep pointers to them. A deque leaves
    // both valid when it grows at its end, where a vector could move its elements.
    std::deque<MeasurementModeT> modes;
    StorageTestWindow* w = rig.form;

    explicit ShownT(unsigned type) : rig({.type = type}) {}
    // Overwrites the result's time with Afternoon(), hands the result to the storage and selects
    // its row, which fills the detail. The reference returned is to the stored object, so a test
    // can change it afterwards and select again.
    ResultT& Show(std::unique_ptr<ResultT> result) {
        result->time = Afternoon();
        w->AddToStorage(std::move(result));
        w->SelectLastStorageRow();
        return *w->measurementStorage.back();
    }
    // Paints the whole grid into a bitmap of its size and reads one pixel of the cell. Two points
    // are needed because some cells are coloured only behind their text: the rating in the
    // hand-arm test is yellow at the left and clBtnFace at the right end.
    TColor PixelAt(TStringGrid* grid, int col, int row, bool insideText) {
        TBitmap bitmap(grid->Width(), grid->Height());
        grid->Paint(bitmap.Canvas());
        const TRect r = grid->CellRect(col, row);
        // Beside the text, or at the cell's right end, clear of the frame
        // of a selected row.
        return insideText ? bitmap.Pixel(r.Left + 1, r.Bottom - 1)
                          : bitmap.Pixel(r.Right - 4, r.Bottom - 3);
    }
};

// Assessment 9 gives the seven-row grid with percentage and limit on top. The last argument of
// NewMode works as a mask of axes: 4 has only bit 2 set, so only the Z column is filled.
TEST(StorageDetail, WholeBodyHealthResultMeasuredOnZ) {
    ShownT s(160);
    MeasurementModeT& mode = NewMode(s.modes, 3, 9, 0, 4);
    mode.timeConstant = 1;
    mode.weightType[2] = fwWk;
    mode.kFactor[2] = 1.4;
    auto result = NewResult(&mode, 0.4);
    result->value[2] = 0.4;
    result->crestFactor[2] = 5.5;
    result->mtvv[2] = 0.6;
    result->vdv[2] = 7.25;
    // Two hours, in seconds. The limit row depends on it, and so does the percentage derived from
    // the limit.
    result->exposureTime = 7200;
    result->duration = 600;
    result->mtvvTime = 1;
    result->ratio = 0.35;
    result->flags = 0x08;
    result->ratingText = "gut";
    result->guideValue[0] = 3600;
    result->guideValue[1] = 86400;
    result->remarks = "Sitz links";
    ResultT& shown = s.Show(std::move(result));

    TStringGrid* axes = s.w->StringGrid_Memo_Storage;
    ASSERT_EQ(axes->RowCount(), 7);
    // The limit for two hours: 0.8 m/s² x sqrt(8 h / 2 h).
    EXPECT_EQ(Column(axes, 0, 7),
              (std::vector<std::string>{"% des Grenzwertes", "Grenzwert (m/s²)", "Scheitelfaktor",
                                        "MTVV (m/s²", "VDV (m/s^1.75", "Frequenzbewertung",
                                        "k-Faktoren"}));
    // The percentage is the value over the limit for this exposure: 0.4 / 1.6 = 25 %. Column 0
    // holds the labels, so axis i stands in column i + 1 and Z in column 3.
    EXPECT_EQ(
        Column(axes, 3, 7),
        (std::vector<std::string>{"Z: " + Eng(25), "Z: " + Eng(1.6), "Z: " + Eng(5.5),
                                  "Z: " + Eng(0.6), "Z: " + Eng(7.25), "Z: Wk", "Z: " + Eng(1.4)}));
    EXPECT_EQ(Column(axes, 1, 7), std::vector<std::string>(7, ""));
    EXPECT_EQ(Column(axes, 2, 7), std::vector<std::string>(7, ""));

    TStringGrid* times = s.w->StringGrid_Memo_Storage2;
    EXPECT_EQ(Column(times, 0, 5),
              (std::vector<std::string>{"Messung durchgefuehrt am", "Messdauer / MTVV Int.zeit",
                                        "Tagesdosis A(8)/Einwirkzeit", "Bewertung",
                                        "Zulaessige taegliche Belastung"}));
    // Two cells join two values each: 600 s with the integration time of 1 s, and the ratio 0.35
    // with the exposure time of 7200 s. The last cell joins both guide values, lower one first.
    EXPECT_EQ(Column(times, 1, 5),
              (std::vector<std::string>{AfternoonText, Words(600) + " / " + Eng(1) + " s",
                                        Eng(0.35) + " m/s² / " + Words(7200), "gut",
                                        Words(3600) + " / " + Words(86400)}));

    EXPECT_EQ(s.w->Panel_Memo_Storage->Caption().ToUtf8(), " Gesamtbeurteilung ");
    EXPECT_EQ(s.w->GroupBox_Report_Storage->Caption().ToUtf8(),
              " Berichtsdruck fuer Gesamtbeurteilung ");
    EXPECT_TRUE(s.w->Label_MeasurementMode_Storage->Visible());
    EXPECT_EQ(s.w->Label_MeasurementMode_Storage->Caption(), shown.GetTitle());
    EXPECT_FALSE(s.w->Label_StorageCommand->Visible());
    EXPECT_EQ(s.w->Memo_Comment_Storage->Text().ToUtf8(), "Sitz links");
    // Compares addresses: the window must point at the stored result itself, not at an equal one.
    EXPECT_EQ(s.w->focused, &shown);
}

TEST(StorageDetail, HandArmResultLeavesThePerAxisGridAndShowsItsNotes) {
    ShownT s(140);
    MeasurementModeT& mode = NewMode(s.modes, 9, 15);
    // A marker text: if the detail wrote or cleared the per-axis grid for this standard, "kept"
    // would be gone.
    s.w->StringGrid_Memo_Storage->Cells[1][0] = "kept";
    auto result = NewResult(&mode, 2.0);
    result->duration = 300;
    // 0x10 gives the yellow rating. 0x4000 belongs to the short duration and colours the duration
    // cell, while the sentence shown comes from noteText.
    result->flags = 0x4000 | 0x10;
    result->noteText = " Die Messdauer ist zu kurz.";
    result->ratingText = "akzeptabel";
    s.Show(std::move(result));
    EXPECT_EQ(Cell(s.w->StringGrid_Memo_Storage, 1, 0), "kept");
    EXPECT_TRUE(s.w->Label_StorageCommand->Visible());
    // The two blanks are intended: one follows "Achtung!" and the other is the leading blank of
    // noteText.
    EXPECT_EQ(s.w->Label_StorageCommand->Caption().ToUtf8(),
              "Achtung!  Die Messdauer ist zu kurz.");
    // Rated: A(8) is shown only for an exposure time above a second.
    EXPECT_EQ(Column(s.w->StringGrid_Memo_Storage2, 1, 4),
              (std::vector<std::string>{AfternoonText, Words(300), "", "akzeptabel"}));
    // The short duration and the rating are coloured behind their texts.
    EXPECT_EQ(s.PixelAt(s.w->StringGrid_Memo_Storage2, 1, 1, true), ColorToRGB(clYellow));
    EXPECT_EQ(s.PixelAt(s.w->StringGrid_Memo_Storage2, 1, 3, true), ColorToRGB(clYellow));
    EXPECT_EQ(s.PixelAt(s.w->StringGrid_Memo_Storage2, 1, 3, false), ColorToRGB(clBtnFace));
}

// The crest factor row moves with the assessment: it is row 0 in the five-row grid, but row 2 for
// assessment 9, where percentage and limit come first.
TEST(StorageDetail, CrestFactorNoteOfYMarksItsRowByAssessment) {
    struct CaseT {
        unsigned type;
        int standard, assessment, markedRow;
    };
    for (const CaseT& c : {CaseT{150, 12, 0, 0}, CaseT{160, 3, 1, 0}, CaseT{160, 3, 9, 2}}) {
        ShownT s(c.type);
        MeasurementModeT& mode = NewMode(s.modes, c.standard, c.assessment);
        mode.timeConstant = 1;
        auto result = NewResult(&mode, 1.0);
        // The crest factor note has one bit per axis, 0x100 shifted left by the axis index. For Y
        // that is 0x100 << 1 = 0x200, which colours column 2 and leaves the X column plain.
        result->flags = 0x08 | (0x100 << 1);
        result->mtvvTime = 1;
        result->exposureTime = 28800;
        s.Show(std::move(result));
        TStringGrid* axes = s.w->StringGrid_Memo_Storage;
        EXPECT_EQ(Cell(axes, 0, c.markedRow), "Scheitelfaktor") << c.standard;
        EXPECT_EQ(s.PixelAt(axes, 2, c.markedRow, false), ColorToRGB(clYellow)) << c.standard;
        EXPECT_EQ(s.PixelAt(axes, 1, c.markedRow, false), ColorToRGB(clBtnFace)) << c.standard;
        // Outside assessment 9 the integration time has a row of its own; with 9 it shares the
        // cell of the measuring duration.
        if (c.assessment != 9) {
            EXPECT_EQ(axes->RowCount(), 5);
            EXPECT_EQ(Cell(s.w->StringGrid_Memo_Storage2, 0, 2), "MTVV Integrationszeit (s)");
            EXPECT_EQ(Cell(s.w->StringGrid_Memo_Storage2, 1, 2), Eng(1));
        }
    }
}

// The overall result goes in first and its clock second, as event number 1. The clock is shown
// first, then the overall assessment, which must draw on the clock's values.
TEST(StorageDetail, Din4150Part2ClockAndOverallAssessment) {
    ShownT s(129);
    MeasurementModeT& mode = NewMode(s.modes, 10, 23);
    mode.category = 12;
    auto overall = NewResult(&mode, 8.0);
    overall->duration = 3600;
    overall->exposureHours = 16;
    overall->timeConstant = 1;
    s.w->AddToStorage(std::move(overall));
    auto clock = NewResult(&mode, 8.0, 1);
    // KBFmax 8 exceeds both Au = 0.4 and Ao = 6, so both comparisons are shown and the third row
    // stays empty.
    clock->kbfMax = 8.0;
    clock->duration = 30;
    ResultT& shownClock = s.Show(std::move(clock));

    TStringGrid* overallGrid = s.w->StringGrid_Memo_Storage3;
    // Au 0.4 and Ao 6 by day in area 12.
    EXPECT_EQ(Column(overallGrid, 1, 3),
              (std::vector<std::string>{"KBFmax = 8.00000  >  Au = 0.400",
                                        "KBFmax = 8.00000  >  Ao = 6.000", ""}));
    EXPECT_EQ(Cell(overallGrid, 0, 0), "Gesamtbeurteilung: ");
    EXPECT_EQ(s.w->Panel_Memo_Storage->Caption().ToUtf8(), " Markierter Takt ");
    EXPECT_EQ(Column(s.w->StringGrid_Memo_Storage2, 0, 2),
              (std::vector<std::string>{"Takt beginnt", "Dauer"}));
    // A Wednesday afternoon: day, no rest period.
    EXPECT_EQ(Cell(s.w->StringGrid_Memo_Storage2, 1, 1), Words(30) + " (Tag)");

    // The overall assessment takes the newest clock's values.
    shownClock.kbfMax = 0.3;
    // Index 0 is the overall result. Selecting it evaluates again with the clock's new 0.3: this
    // is within Au = 0.4, so the comparison with Ao is dropped and its row must be emptied of the
    // earlier text.
    s.w->SelectStorageRow(0);
    EXPECT_EQ(Column(overallGrid, 1, 3),
              (std::vector<std::string>{"KBFmax = 0.30000 <= Au = 0.400", "", ""}));
    EXPECT_EQ(s.w->Panel_Memo_Storage->Caption().ToUtf8(), " Gesamtbeurteilung ");
    EXPECT_EQ(Column(s.w->StringGrid_Memo_Storage2, 0, 4),
              (std::vector<std::string>{"Messung durchgefuehrt am", "Messdauer / erlaubt",
                                        "Zeitkonstante (s)", "Beurteilungszeit (h)"}));
    EXPECT_EQ(Cell(s.w->StringGrid_Memo_Storage2, 1, 2), Eng(1));
    EXPECT_EQ(Cell(s.w->StringGrid_Memo_Storage2, 1, 3), Eng(16));
    // The evaluation also writes its outcome into the overall result, so verdict and allowed
    // exposure agree with those of the clock.
    EXPECT_EQ(s.w->measurementStorage[0]->part2Passed, shownClock.part2Passed);
    EXPECT_EQ(s.w->measurementStorage[0]->allowedExposure, shownClock.allowedExposure);
}

// Both constants are set in every case and differ, so showing the wrong one would fail. Separation
// 0 picks timeConstant, 1 picks clockConstant, and 2 leaves label and value empty.
TEST(StorageDetail, BuildingWindowShowsTheConstantOfItsEventSeparation) {
    struct CaseT {
        int separation;
        const char* label;
        std::string value;
    };
    for (const CaseT& c : {CaseT{0, "Zeitkonstante (s)", Eng(0.125)},
                           CaseT{1, "Taktkonstante (s)", Eng(30)}, CaseT{2, "", ""}}) {
        ShownT s(131);
        auto result = NewResult(&NewMode(s.modes, 11, 25), 1.0);
        result->eventSeparation = c.separation;
        result->timeConstant = 0.125;
        result->clockConstant = 30;
        s.Show(std::move(result));
        EXPECT_EQ(Cell(s.w->StringGrid_Memo_Storage2, 0, 2), c.label) << c.separation;
        EXPECT_EQ(Cell(s.w->StringGrid_Memo_Storage2, 1, 2), c.value) << c.separation;
    }
}

// A SEAT result: the ratio of seat over floor in the Z2 column, against the
// warning threshold and the limit.
TEST(StorageDetail, SeatResultShowsItsThresholdsInTheZ2Column) {
    struct CaseT {
        std::uint32_t flags;
        TColor warning, limit;
    };
    // Yellow wins over lime; red over both.
    for (const CaseT& c : {CaseT{0x10, clYellow, clBtnFace}, CaseT{0x18, clYellow, clBtnFace},
                           CaseT{0x08, clBtnFace, clBtnFace}, CaseT{0x30, clBtnFace, clRed}}) {
        // The colours follow the flags alone: the ratio 0.9 is the same in all cases and lies
        // below the threshold, yet 0x10 turns the warning cell yellow.
        ShownT s(160);
        auto result = NewResult(&NewMode(s.modes, 3, 9, 7), 0.9);
        result->limitValue = 1.2;
        // A share of the limit, not a ratio of its own: the cell shows 1.2 x 0.8 = 0.96.
        result->warningThreshold = 0.8;
        result->flags = c.flags;
        result->value[0] = 0.5;
        result->value[1] = 0.45;
        // The seat ratio itself, 0.45 / 0.5 = 0.9.
        result->value[2] = 0.9;
        s.Show(std::move(result));
        TStringGrid* axes = s.w->StringGrid_Memo_Storage;
        ASSERT_EQ(axes->RowCount(), 7);
        EXPECT_EQ(Column(axes, 0, 2),
                  (std::vector<std::string>{"Warnschwelle (Z2/Z1)", "Grenzwert (Z2/Z1)"}));
        EXPECT_EQ(Column(axes, 2, 2), (std::vector<std::string>{Eng(1.2 * 0.8), Eng(1.2)}));
        EXPECT_EQ(Column(axes, 1, 2), std::vector<std::string>(2, ""));
        EXPECT_EQ(Column(axes, 3, 2), std::vector<std::string>(2, ""));
        EXPECT_EQ(Cell(axes, 1, 2), "Z1: " + Eng(0));
        EXPECT_EQ(Cell(axes, 3, 2), Eng(0));
        EXPECT_EQ(s.PixelAt(axes, 2, 0, true), ColorToRGB(c.warning)) << c.flags;
        EXPECT_EQ(s.PixelAt(axes, 2, 1, true), ColorToRGB(c.limit)) << c.flags;
    }
}

TEST(StorageDetail, Din4150Part3WithoutXLeavesItsColumnEmpty) {
    ShownT s(133);
    // Mask 6 has bits 1 and 2 set, Y and Z. X gets values below all the same, so its empty column
    // comes from the mask and not from missing data.
    MeasurementModeT& mode = NewMode(s.modes, 15, 25, 0, 6);
    auto result = NewResult(&mode, 3.0);
    for (int i = 0; i < 3; ++i) {
        result->value[i] = 1 + i;
        result->crestFactor[i] = 10 + i;
    }
    s.Show(std::move(result));
    TStringGrid* axes = s.w->StringGrid_Memo_Storage;
    EXPECT_EQ(Column(axes, 1, 5), std::vector<std::string>(5, ""));
    EXPECT_EQ(Cell(axes, 0, 1), "Messwert (mm/s)");
    EXPECT_EQ(Cell(axes, 2, 1), "Y: " + Eng(2));
    // Row 0 takes its number from crestFactor, 10 + 2 = 12 for Z, while row 1 takes it from value,
    // 1 + 1 = 2 for Y.
    EXPECT_EQ(Cell(axes, 3, 0), "Z: " + Eng(12));
}

TEST(StorageDetail, WindTurbineResultMarksItsLargestAxis) {
    for (unsigned type : {170u, 172u}) {
        ShownT s(type);
        MeasurementModeT& mode = NewMode(s.modes, 13, 0, 16);
        auto result = NewResult(&mode, 0.5);
        result->value[0] = 0.2;
        result->value[1] = 0.5;
        // Equal to Y on purpose: on a tie the first axis wins, so totalAxis becomes 1 and the Z
        // cell stays uncoloured.
        result->value[2] = 0.5;
        result->zoneLimit1 = 2;
        result->zoneLimit2 = 4.5;
        result->unitText = "mm/s";
        result->highPass = 0.1;
        result->lowPass = 10;
        result->ratingText = "schlecht";
        // 0x20 gives the red rating colour and 0x800 the MTVV note of X.
        result->flags = 0x20 | 0x800;
        ResultT& shown = s.Show(std::move(result));
        EXPECT_EQ(shown.totalAxis, 1);
        TStringGrid* axes = s.w->StringGrid_Memo_Storage;
        ASSERT_EQ(axes->RowCount(), 4);
        EXPECT_EQ(
            Column(axes, 0, 4),
            (std::vector<std::string>{type == 172 ? "Richtwert Zone B/C" : "Richtwert Zone I/II",
                                      type == 172 ? "Richtwert Zone C/D" : "Richtwert Zone II/III",
                                      "Messwert (mm/s)", "MTVV (mm/s)"}));
        EXPECT_EQ(Column(axes, 2, 3),
                  (std::vector<std::string>{"Y: " + Eng(2), "Y: " + Eng(4.5), "Y: " + Eng(0.5)}));
        EXPECT_EQ(Cell(s.w->StringGrid_Memo_Storage2, 1, 4), Eng(0.1) + " Hz / " + Eng(10) + " Hz");
        // The largest axis in the rating colour, the MTVV note of X yellow.
        EXPECT_EQ(s.PixelAt(axes, 2, 2, false), ColorToRGB(clRed));
        EXPECT_EQ(s.PixelAt(axes, 3, 2, false), ColorToRGB(clBtnFace));
        EXPECT_EQ(s.PixelAt(axes, 1, 3, false), ColorToRGB(clYellow));
    }
}

// A null sender means a refresh rather than a click. The grid's Tag decides what it does: with 1
// the detail is cleared, and after a user's selection, which sets Tag to the row count, the
// selected result is shown.
TEST(StorageDetail, RefreshWithoutSenderClearsUntilARowWasShown) {
    ShownT s(160);
    MeasurementModeT& mode = NewMode(s.modes, 3);
    s.w->AddToStorage(NewResult(&mode, 1.0));
    TStringGrid* grid = s.w->StringGrid_Storage;
    grid->Tag = 1;
    s.w->StringGrid_StorageClick(nullptr);
    EXPECT_FALSE(s.w->Label_MeasurementMode_Storage->Visible());
    EXPECT_FALSE(s.w->Panel_Memo_Storage->Enabled());
    EXPECT_EQ(Cell(s.w->StringGrid_Memo_Storage2, 0, 0), "");
    // Column 0, row 1: row 0 is the header, so this is the first stored result.
    grid->UserSelectCell(0, 1);
    EXPECT_EQ(grid->Tag, grid->RowCount());
    s.w->StringGrid_StorageClick(nullptr);
    EXPECT_TRUE(s.w->Label_MeasurementMode_Storage->Visible());
    EXPECT_EQ(Cell(s.w->StringGrid_Memo_Storage2, 0, 0), "Messung durchgefuehrt am");
    // An emptied storage clears the detail.
    s.w->ClearStorage();
    EXPECT_FALSE(s.w->Label_MeasurementMode_Storage->Visible());
    EXPECT_TRUE(s.w->Memo_Comment_Storage->Text().IsEmpty());
}

TEST(StorageDrawing, RatingAndNoteCellsOfTheStorageGrid) {
    ShownT s(160);
    MeasurementModeT& mode = NewMode(s.modes, 3);
    // One result per entry, in grid rows 1 to 4. 0x200 is the crest factor note of Y and colours
    // column 1 of row 2; the rating colours column 6, and flags of 0 leave it clWindow.
    const std::uint32_t flags[] = {0x08, 0x10 | 0x200, 0x20, 0};
    for (std::uint32_t f : flags) {
        auto result = NewResult(&mode, 1.0);
        result->flags = f;
        s.w->AddToStorage(std::move(result));
    }
    s.w->SelectLastStorageRow();
    TStringGrid* grid = s.w->StringGrid_Storage;
    EXPECT_EQ(s.PixelAt(grid, 6, 1, false), ColorToRGB(clLime));
    EXPECT_EQ(s.PixelAt(grid, 6, 2, false), ColorToRGB(clYellow));
    EXPECT_EQ(s.PixelAt(grid, 6, 3, false), ColorToRGB(clRed));
    EXPECT_EQ(s.PixelAt(grid, 6, 4, false), ColorToRGB(clWindow));
    EXPECT_EQ(s.PixelAt(grid, 1, 2, false), ColorToRGB(clYellow));
    EXPECT_EQ(s.PixelAt(grid, 1, 1, false), ColorToRGB(clWindow));
    EXPECT_EQ(s.PixelAt(grid, 0, 0, false), ColorToRGB(clBtnFace));
}

// The overall result is row 1 and the events are rows 2 to 4. The worst event, red in row 3, is
// hidden, so row 1 takes the yellow of row 2 over the lime of row 4.
TEST(StorageDrawing, TheOverallRowOfABuildingWindowShowsTheWorstVisibleEvent) {
    ShownT s(131);
    MeasurementModeT& mode = NewMode(s.modes, 11);
    s.w->AddToStorage(NewResult(&mode, 1.0));
    const std::pair<std::uint32_t, bool> events[] = {{0x10, false}, {0x20, true}, {0x08, false}};
    for (const auto& [f, hidden] : events) {
        // An event needs no mode of its own, since it belongs to the overall result stored before
        // it.
        auto event = NewResult(nullptr, 1.0, 1);
        event->flags = 0x20000000 | f;
        event->hidden = hidden;
        s.w->AddToStorage(std::move(event));
    }
    s.w->SelectLastStorageRow();
    TStringGrid* grid = s.w->StringGrid_Storage;
    EXPECT_EQ(s.PixelAt(grid, 6, 1, false), ColorToRGB(clYellow));
    // A hidden event's own rating cell stays uncoloured too, although its flags say red.
    EXPECT_EQ(s.PixelAt(grid, 6, 3, false), ColorToRGB(clWindow));
    EXPECT_EQ(s.PixelAt(grid, 6, 4, false), ColorToRGB(clLime));
}

} // namespace
