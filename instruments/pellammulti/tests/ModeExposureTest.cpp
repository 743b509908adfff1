// The whole-body and hand-arm windows in the daily exposure evaluation: the
// report bar for the marked entry, the seat-over-floor total with its rating
// (none without a floor value), the storage table's header when SEAT and
// other measurements are stored together, and the mode of a stored result
// found by weighting and k-factor.
#include "Frame_Config_MemoChoice.h"
#include "ModeWindowRig.h"

#include "Vr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using mode_rig::ModeRig;
using mode_rig::ModeRigOptions;

// Ids of the two modes compared below: the tests assert that the first has totalKind 2, the
// seat-over-floor total, and that the second has another kind.
constexpr int kSeatMode = 98;
constexpr int kWholeBodyMode = 93;

// The current mode for the scope of a test step.
class ExposureModeT {
public:
    // The window gets a pointer to the mode held in this object. Declare the object after the
    // window: it is then destroyed first and restores the previous pointer while the window still
    // exists, so the window is not left pointing to a dead mode.
    ExposureModeT(TForm_PellamMulti& window, int id) : window_(window), mode_(id) {
        previous_ = window_.currentMode;
        window_.currentMode = &mode_;
    }
    ~ExposureModeT() { window_.currentMode = previous_; }
    // A copy would restore the window's mode a second time, possibly after the original object is
    // gone, so copying is ruled out.
    ExposureModeT(const ExposureModeT&) = delete;
    ExposureModeT& operator=(const ExposureModeT&) = delete;

private:
    TForm_PellamMulti& window_;
    MeasurementModeT mode_;
    MeasurementModeT* previous_ = nullptr;
};

// One marked entry and the bar it must produce: whether printing is enabled, and the position,
// alignment and text of the label.
struct ReportBarCaseT {
    const char* text;
    bool enabled;
    int top, height;
    TAlignment alignment;
    const char* caption;
};

// The caption for "nothing marked" is a parameter because the two windows word it differently; the
// rest is the same for both.
template <class Window> void ExpectReportBar(Window& w, const char* noneCaption) {
    // The empty string stands for nothing marked, while "empty" is an entry without content; the
    // two disable printing with different texts. The last case follows two disabled ones and so
    // checks that the bar returns fully to its enabled layout.
    const ReportBarCaseT cases[] = {
        {"Tagesbelastung 1", true, 18, 15, taRightJustify,
         "Bericht fuer markierte Tagesbelastung drucken, mit Vorlage: "},
        {"empty", false, 9, 29, taLeftJustify,
         "Die markierte Tagesbelastung darf fuer einen Berichsdruck nicht leer sein."},
        {"", false, 9, 29, taLeftJustify, noneCaption},
        {"Schleifen", true, 18, 15, taRightJustify,
         "Bericht fuer markierte Tagesbelastung drucken, mit Vorlage: "},
    };
    const int comboLeft = w.ComboBox_ReportTree2->Left();
    for (const ReportBarCaseT& c : cases) {
        SCOPED_TRACE(c.text);
        w.PrintMarkedExposure(c.text);
        EXPECT_EQ(w.ComboBox_ReportTree2->Enabled(), c.enabled);
        EXPECT_EQ(w.BitBtn_Print_Evaluation->Enabled(), c.enabled);
        EXPECT_EQ(w.Label_UseReport->Top(), c.top);
        EXPECT_EQ(w.Label_UseReport->Height(), c.height);
        EXPECT_EQ(w.Label_UseReport->Alignment, c.alignment);
        EXPECT_EQ(w.Label_UseReport->Caption().ToUtf8(), c.caption);
        // The right-aligned text ends just before the template choice.
        const int right = w.Label_UseReport->Left() + w.Label_UseReport->Width();
        // Both bounds are checked for every case, the left-aligned ones included, so the label's
        // right edge must end within 8 pixels of the combo box whatever the caption.
        EXPECT_LE(right, comboLeft);
        EXPECT_GE(right, comboLeft - 8);
    }
}

TEST(ModeExposureReportBar, FollowsTheMarkedEntryInBothWindows) {
    {
        ModeRig<TForm_Pellam2631> rig(ModeRigOptions(160));
        // The mode set-up starts with nothing marked.
        EXPECT_FALSE(rig.form->BitBtn_Print_Evaluation->Enabled());
        // Captions are compared exactly, including the blank that ends this one. The hand-arm
        // caption has no such blank and also names the Handgriff.
        ExpectReportBar(*rig.form,
                        "Fuer einen Berichtsdruck Tagesbelastung, Taetigkeit oder Gesamtwert "
                        "markieren. ");
    }
    {
        ModeRig<TForm_Pellam5349> rig(ModeRigOptions(140));
        // Read before any call of PrintMarkedExposure, so this is the text that the window's own
        // set-up leaves.
        EXPECT_EQ(rig.form->Label_UseReport->Caption().ToUtf8(),
                  "Fuer einen Berichtsdruck Tagesbelastung, Taetigkeit, Handgriff oder "
                  "Gesamtwert markieren.");
        ExpectReportBar(*rig.form, "Fuer einen Berichtsdruck Tagesbelastung, Taetigkeit, "
                                   "Handgriff oder Gesamtwert markieren.");
    }
}

// ---------------------------------------------------------- SEAT total

struct SeatWindow {
    // The rig must stay declared before the reference, because members are initialised in order
    // and w is taken from the rig's form.
    ModeRig<TForm_Pellam2631> rig{ModeRigOptions(161)};
    TForm_Pellam2631& w = *rig.form;
    SeatWindow() {
        // A limit of 0.8 and a warning of 50 percent put the lower rating bound at 0.5 * 0.8 =
        // 0.4.
        w.Frame_Config_MemoChoice->VrNumEdit_Limit->SetValue(0.8);
        w.Frame_Config_MemoChoice->VrNumEdit_Warning->SetValue(50);
    }
    // In the SEAT mode the first channel carries the floor and the second the seat. The third is
    // set as well so that the tests can show whether it has an influence.
    void Values(double floor, double seat, double z = 0) {
        w.AxisChannels[0]->ResultValues[0] = floor;
        w.AxisChannels[1]->ResultValues[0] = seat;
        w.AxisChannels[2]->ResultValues[0] = z;
    }
};

TEST(ModeExposureSeat, TotalIsSeatOverFloorRatedAgainstLimitAndWarning) {
    SeatWindow s;
    auto& w = s.w;
    ExposureModeT seat(w, kSeatMode);
    ASSERT_EQ(w.currentMode->totalKind, 2);
    // Index 2 gives the warning as a fraction, 50 / 100 = 0.5, and index 3 the limit itself.
    EXPECT_DOUBLE_EQ(static_cast<double>(w.GetLimitValue(2)), 0.5);
    EXPECT_DOUBLE_EQ(static_cast<double>(w.GetLimitValue(3)), 0.8);
    EXPECT_DOUBLE_EQ(static_cast<double>(w.GetBandLimitValue(14, 1)), 0.0);
    // Bounds 0.4 and 0.8.
    struct {
        double floor, seat;
        double total;
        // The rating is 8 below 0.4, 16 from 0.4 to below 0.8, and 32 from 0.8 on; a total exactly
        // on a bound takes the higher rating. For example 0.6 / 2.0 = 0.3 gives 8 and 0.4 / 1.0
        // gives 16. A floor of 2e-10 still counts, while 1e-10 is already treated as no floor.
        int rating;
    } const cases[] = {
        {2.0, 0.6, 0.3, 8},
        {0.2, 0.1, 0.5, 16},
        {1.0, 0.9, 0.9, 32},
        {1.0, 0.4, 0.4, 16},
        {1.0, 0.8, 0.8, 32},
        {2e-10, 1e-10, 0.5, 16},
        // No floor value: no total, not rated.
        {0.0, 0.5, 0.0, 0},
        {1e-10, 0.5, 0.0, 0},
        {-1.0, 0.5, 0.0, 0},
        {std::nan(""), 0.5, 0.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.floor) + " " + std::to_string(c.seat));
        // The large third value must leave the total unchanged, since the quotient uses the first
        // two channels alone.
        s.Values(c.floor, c.seat, 5.0);
        w.ComputeTotalValue();
        EXPECT_DOUBLE_EQ(w.totalValue, c.total);
        // Without a floor the total is 0, which by its size would rate as 8; the expected 0 shows
        // that a missing total is told apart from a small one.
        EXPECT_EQ(w.RateTotalValue(), c.rating);
    }
}

TEST(ModeExposureSeat, OtherModesKeepTheCommonTotal) {
    SeatWindow s;
    auto& w = s.w;
    mode_rig::AssignAll(s.rig);
    ExposureModeT body(w, kWholeBodyMode);
    ASSERT_NE(w.currentMode->totalKind, 2);
    // The first value is 0, which in the SEAT mode would suppress the total. Here it is an
    // ordinary axis value and the other two must still give one.
    s.Values(0.0, 0.5, 0.3);
    w.ComputeTotalValue();
    const double values[3] = {0.0, 0.5, 0.3};
    bool active[3];
    for (int a = 0; a < 3; ++a)
        active[a] = w.IsAxisChecked(a);
    // The expected value comes from the common static function with the same axis selection, so
    // the window must not apply a rule of its own in this mode.
    EXPECT_DOUBLE_EQ(w.totalValue,
                     TForm_PellamMulti::TotalOfAxes(w.currentMode->totalKind, values, active));
    // Keeps the comparison above from passing with two zeros.
    EXPECT_GT(w.totalValue, 0.0);
    EXPECT_TRUE(w.SeatTotalFormed);
}

TEST(ModeExposureSeat, StoredResultWithoutFloorHasNoTotalAndNoRating) {
    SeatWindow s;
    auto& w = s.w;
    mode_rig::AssignAll(s.rig);
    w.measuredTime = 300.0;
    ExposureModeT seat(w, kSeatMode);
    struct {
        double floor, seat;
        double total;
        int rating;
    } const cases[] = {{1.0, 0.5, 0.5, 16}, {0.0, 0.5, 0.0, 0}, {4.0, 1.2, 0.3, 8}};
    // The case without a floor stands between two valid ones, so the loop also shows that the
    // unrated state is entered and left again from one result to the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.floor);
        s.Values(c.floor, c.seat);
        w.ComputeTotalValue();
        ASSERT_TRUE(w.TransferResult());
        // TransferResult appends to the storage, so the result just made is the last one.
        ResultT& r = *w.measurementStorage.back();
        EXPECT_DOUBLE_EQ(r.total, c.total);
        // The mask 0x38 covers the three rating bits 8, 16 and 32; a value of 0 means that none of
        // them is set.
        EXPECT_EQ(static_cast<int>(r.flags & 0x38), c.rating);
        if (c.rating == 0) {
            EXPECT_EQ(r.ratingText.ToUtf8(), "unbewertet");
        }
        // Read back from a file, the result is rated the same way.
        r.total = c.total;
        // Rates the stored result again from its own data. A total of 0 must stay unrated here too
        // and not turn into the lowest rating.
        r.RecheckPlausibility();
        EXPECT_EQ(static_cast<int>(r.flags & 0x38), c.rating);
    }
}

// ---------------------------------------------------------- storage header

struct HeaderWindow {
    ModeRig<TForm_Pellam2631> rig{ModeRigOptions(161)};
    TForm_Pellam2631& w = *rig.form;
    MeasurementModeT seatMode{kSeatMode};
    MeasurementModeT bodyMode{kWholeBodyMode};
    TStringGrid& grid = *w.StringGrid_Storage;

    // What the store does when it writes a result: a row of its own at the
    // end, then the header update.
    ResultT* Store(const MeasurementModeT& mode, const char* name) {
        auto r = std::make_unique<ResultT>();
        r->mode = &mode;
        // The new row's index is the row count before the grid grows: with the header alone the
        // count is 1 and the first result gets row 1. The result must be in the storage before the
        // header update, because a second header row shifts the gridRow of every result, this one
        // included.
        r->gridRow = grid.RowCount();
        grid.SetRowCount(grid.RowCount() + 1);
        grid.Cells[0][r->gridRow] = name;
        // The storage owns the result; the pointer returned stays valid until EraseLast removes
        // that result.
        ResultT* kept = r.get();
        w.measurementStorage.push_back(std::move(r));
        w.SetStorageGridColumns();
        return kept;
    }
    // Works because Store appends to both grid and storage, so the last row belongs to the last
    // result. The header update comes after both removals and sees them in step.
    void EraseLast() {
        grid.SetRowCount(grid.RowCount() - 1);
        w.measurementStorage.pop_back();
        w.SetStorageGridColumns();
    }
    std::vector<std::string> Column(int c) const {
        std::vector<std::string> texts;
        for (int r = 0; r < grid.RowCount(); ++r)
            texts.push_back(grid.Cells[c][r].ToUtf8());
        return texts;
    }
    std::vector<std::string> Header(int row) const {
        std::vector<std::string> texts;
        for (int c = 0; c < 7; ++c)
            texts.push_back(grid.Cells[c][row].ToUtf8());
        return texts;
    }
};

const std::vector<std::string> kNormalHeader = {"Messverfahren", "",       "X-Wert",   "Y-Wert",
                                                "Z-Wert",        "Gesamt", "Bewertung"};
// With SEAT results alone the X and Y heads become Z1 and Z2, and the Z head is blank.
const std::vector<std::string> kSeatHeader = {
    "Messverfahren SEAT-Wert", "", "Z1-Wert", "Z2-Wert", "", "Gesamt", "Bewertung"};
// As a second header row it leaves out the total and the rating, whose heads already stand in the
// row above.
const std::vector<std::string> kSeatSecondHeader = {
    "Messverfahren SEAT-Wert", "", "Z1-Wert", "Z2-Wert", "", "", ""};

TEST(ModeExposureStorageHeader, SeatAndOtherMeasurementsShareTheTableWithTwoHeaderRows) {
    HeaderWindow h;
    auto& w = h.w;
    // Leaves the header row alone in the grid, so that the first stored result takes row 1.
    h.grid.SetRowCount(1);
    w.ResetEvaluationState();
    w.SetStorageGridColumns();
    EXPECT_EQ(h.Header(0), kNormalHeader);
    EXPECT_FALSE(w.storageSummaryRow);

    ResultT* s1 = h.Store(h.seatMode, "S1");
    ResultT* s2 = h.Store(h.seatMode, "S2");
    EXPECT_EQ(h.Header(0), kSeatHeader);
    EXPECT_EQ(h.Column(0), (std::vector<std::string>{"Messverfahren SEAT-Wert", "S1", "S2"}));
    EXPECT_TRUE(w.HasSeatRows);
    EXPECT_FALSE(w.HasOtherRows);
    EXPECT_FALSE(w.storageSummaryRow);

    // The first result of the other kind is stored on row 3 and then moves to 4, because the
    // inserted SEAT header pushes all results down by one: S1 goes from 1 to 2 and S2 from 2 to 3.
    ResultT* o1 = h.Store(h.bodyMode, "O1");
    EXPECT_EQ(h.Header(0), kNormalHeader);
    EXPECT_EQ(h.Header(1), kSeatSecondHeader);
    EXPECT_EQ(h.Column(0), (std::vector<std::string>{"Messverfahren", "Messverfahren SEAT-Wert",
                                                     "S1", "S2", "O1"}));
    EXPECT_EQ(s1->gridRow, 2);
    EXPECT_EQ(s2->gridRow, 3);
    EXPECT_EQ(o1->gridRow, 4);
    EXPECT_TRUE(w.storageSummaryRow);
    // Each result's row holds its own text.
    for (const ResultT* r : {s1, s2, o1})
        EXPECT_FALSE(h.grid.Cells[0][r->gridRow].IsEmpty());

    // A second other measurement keeps the two rows.
    ResultT* o2 = h.Store(h.bodyMode, "O2");
    // Two header rows and three results make five rows, so the next result gets row 5 without a
    // further shift.
    EXPECT_EQ(o2->gridRow, 5);
    EXPECT_EQ(h.grid.RowCount(), 6);
    EXPECT_TRUE(w.storageSummaryRow);
    h.EraseLast();

    // Erasing the other measurement: one header row again.
    h.EraseLast();
    EXPECT_EQ(h.Header(0), kSeatHeader);
    EXPECT_EQ(h.Column(0), (std::vector<std::string>{"Messverfahren SEAT-Wert", "S1", "S2"}));
    // Removing the second header row moves the remaining results back up by one.
    EXPECT_EQ(s1->gridRow, 1);
    EXPECT_EQ(s2->gridRow, 2);
    EXPECT_FALSE(w.storageSummaryRow);

    // From SEAT only to others only: one row throughout.
    h.EraseLast();
    h.EraseLast();
    EXPECT_EQ(h.Header(0), kNormalHeader);
    ResultT* o3 = h.Store(h.bodyMode, "O3");
    // No SEAT result is left when this one is stored, so no second header row is inserted and it
    // keeps row 1.
    EXPECT_EQ(o3->gridRow, 1);
    EXPECT_EQ(h.Header(0), kNormalHeader);
    EXPECT_EQ(h.grid.RowCount(), 2);

    w.ResetEvaluationState();
    // The reset state stands for a table of other measurements, which goes with the common header
    // shown when nothing is stored.
    EXPECT_TRUE(w.HasOtherRows);
    EXPECT_FALSE(w.HasSeatRows);
    EXPECT_FALSE(w.storageSummaryRow);
}

TEST(ModeExposureStorageHeader, TheStoreKeepsEachResultOnItsRowThroughBothHeaders) {
    HeaderWindow h;
    auto& w = h.w;
    // Goes through the window's own AddToStorage instead of the fixture's Store. The numbered
    // remarks make the row texts differ, so a result on the wrong row is noticed.
    auto store = [&](const MeasurementModeT& mode, double total) {
        auto r = std::make_unique<ResultT>();
        r->mode = &mode;
        r->total = total;
        r->value[0] = 1.0;
        r->remarks = "R" + std::to_string(w.measurementStorage.size() + 1);
        ASSERT_EQ(w.AddToStorage(std::move(r)), 0);
    };
    // Checks that each result's gridRow leads to its own remark line, and that the grid has one
    // row per result plus one or two header rows.
    auto expectRowsFollow = [&] {
        for (const auto& r : w.measurementStorage)
            EXPECT_EQ(h.grid.Cells[0][r->gridRow], r->GetRemarkLine()) << r->gridRow;
        EXPECT_EQ(h.grid.RowCount(),
                  static_cast<int>(w.measurementStorage.size()) + (w.storageSummaryRow ? 2 : 1));
    };
    store(h.seatMode, 0.3);
    store(h.seatMode, 0.5);
    EXPECT_EQ(h.Header(0), kSeatHeader);
    expectRowsFollow();
    store(h.bodyMode, 0.7);
    EXPECT_TRUE(w.storageSummaryRow);
    EXPECT_EQ(h.Header(0), kNormalHeader);
    EXPECT_EQ(h.Header(1), kSeatSecondHeader);
    expectRowsFollow();
    // Rows 0 and 1 are headers and the SEAT results take 2 and 3, which leaves row 4 for the third
    // result.
    EXPECT_EQ(w.measurementStorage.back()->gridRow, 4);

    // The rebuilt table comes out the same.
    w.RefreshStorageGrid();
    // Rebuilding must restore the second header row and the row numbers from the stored results.
    EXPECT_EQ(h.Header(1), kSeatSecondHeader);
    expectRowsFollow();

    // Erasing the other measurement returns to one header row.
    h.grid.SetRow(w.measurementStorage.back()->gridRow);
    // The click handler is called after the row is set so that the entry counts as marked, which
    // is what EraseMarkedEntries works on.
    w.StringGrid_StorageClick(&h.grid);
    w.EraseMarkedEntries();
    ASSERT_EQ(w.measurementStorage.size(), 2u);
    EXPECT_FALSE(w.storageSummaryRow);
    EXPECT_EQ(h.Header(0), kSeatHeader);
    expectRowsFollow();

    // With the last SEAT results erased the empty table has the common header.
    for (int i = 0; i < 2; ++i) {
        h.grid.SetRow(w.measurementStorage.back()->gridRow);
        w.StringGrid_StorageClick(&h.grid);
        w.EraseMarkedEntries();
    }
    ASSERT_TRUE(w.measurementStorage.empty());
    EXPECT_EQ(h.Header(0), kNormalHeader);
    // An empty table keeps one blank row under its header, so the row count is 2 although no
    // result is stored.
    EXPECT_EQ(h.grid.RowCount(), 2);
}

// ---------------------------------------------------------- stored modes

TEST(ModeExposureFindMode, WeightingsAndKFactorsTellModesOfOneNameApart) {
    ModeRig<TForm_Pellam2631> rig(ModeRigOptions(161));
    auto& w = *rig.form;
    // Collects the modes that the choice tree points to; nodes without data carry none. The
    // pointers remain the tree's own, so the lookups below can be compared by address.
    std::vector<MeasurementModeT*> entries;
    for (TTreeNode* n = w.TreeView_Choice->Items()->GetFirstNode(); n; n = n->GetNext())
        if (n->Data())
            entries.push_back(static_cast<MeasurementModeT*>(n->Data()));
    ASSERT_FALSE(entries.empty());

    // Modes of one name: each record finds its own mode.

    for (MeasurementModeT* a : entries)
        for (MeasurementModeT* b : entries) {
            // Pairs with different names are of no interest here, as the name alone already
            // separates them.
            if (a == b || a->GetShortName() != b->GetShortName())
                continue;
            bool differ = false;
            for (int x = 0; x < 3; ++x)
                differ = differ || a->weightType[x] != b->weightType[x] ||
                         std::fabs(a->kFactor[x] - b->kFactor[x]) > 0.0001;
            // Modes that agree in all weightings, and in the k-factors to within 0.0001, cannot be
            // told apart by a record, so no particular one can be expected.
            if (!differ)
                continue;

            EXPECT_EQ(w.FindModeNode(a->GetShortName(), *a), a);
            EXPECT_EQ(w.FindModeNode(b->GetShortName(), *b), b);
        }

    // Two modes of one name made by a user's k-factor.
    MeasurementModeT* first = nullptr;
    for (MeasurementModeT* e : entries)
        if (e->id == kWholeBodyMode)
            first = e;
    ASSERT_NE(first, nullptr);
    // Takes the last mode on the same level whose name differs from the first one's; it supplies a
    // valid name that does not fit the record.
    MeasurementModeT* second = nullptr;
    for (MeasurementModeT* e : entries)
        if (e != first && e->level == first->level && e->GetShortName() != first->GetShortName())
            second = e;
    ASSERT_NE(second, nullptr);
    // A copy, so that the changes below alter the record and not the mode in the tree.
    MeasurementModeT record = *first;
    const UnicodeString name = first->GetShortName();
    EXPECT_EQ(w.FindModeNode(name, record), first);
    // A difference of 0.00009 is within the tolerance of 0.0001 and still finds the mode. Adding
    // 0.0002 makes it 0.00029, and the lookup must then return null instead of the nearest match.
    record.kFactor[1] += 0.00009;
    EXPECT_EQ(w.FindModeNode(name, record), first);
    record.kFactor[1] += 0.0002;
    EXPECT_EQ(w.FindModeNode(name, record), nullptr);
    // Restores the k-factors first, so that the next mismatch is due to the weighting alone.
    record = *first;
    // Picks whichever of the two values the third axis does not have, so the weighting is sure to
    // differ whatever the mode's own setting.
    record.weightType[2] = record.weightType[2] == fwAxisOff ? fwUnweighted : fwAxisOff;
    EXPECT_EQ(w.FindModeNode(name, record), nullptr);
    // The weightings agree but the name does not.
    EXPECT_EQ(w.FindModeNode(second->GetShortName(), *first), nullptr);
    // The common lookup by name alone stays.
    EXPECT_EQ(w.FindModeNode(name), first);
}

} // namespace
