// The print button of the human and ship vibration windows: which stored
// result the report is about (the selected storage row, the first result
// without one, none for a row without a result), and on the evaluation page
// the daily exposure around the focused row with its first measurement.
#include "DialogCheck.h"
#include "Frame_Config_Report.h"
#include "ModeWindowRig.h"
#include "Printers.h"
#include "ReportTree.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using mode_rig::ModeRig;
using mode_rig::ModeRigOptions;

// What a report variable saw of the window while the report printed.
struct ModePrintSeenT {
    // Read from the window's reportResult while a print is running. The tests compare it by
    // address with the stored results.
    const ResultT* result;
    // Null for a report on the storage; for a daily exposure it is the row of the day, even when a
    // row further down has the focus.
    const EvalRowT* node;
};

// One report of one variable in the window's report tree 1 or 2, printed
// into a spool folder; every print records the window's report context.
template <class Window> class ModePrintReportT {
public:
    // The window must outlive this object: it gets a pointer to printer_, and the tree gets a
    // callback that holds this. The tests therefore declare the rig first. One report with one
    // variable makes one entry in seen for each printed report.
    ModePrintReportT(Window& w, int treeNumber) : window_(w) {
        printer_.SetSpoolFolder(UnicodeString((spool_.path() + "/Spool").c_str()));
        w.printer = &printer_;
        tree_ = treeNumber == 1 ? w.Frame_Config_Report->ReportTree1
                                : w.Frame_Config_Report->ReportTree2;
        TComboBox* combo = treeNumber == 1 ? w.ComboBox_ReportTree1 : w.ComboBox_ReportTree2;
        // Only this test's report is listed.
        tree_->DeleteReports();
        // The names are a member array, so the pointer given to the tree stays valid as long as
        // this object, whether or not the tree copies them.
        for (int i = 0; i < 3; ++i)
            names_[i] = UnicodeString("Variable ") + IntToStr(i);
        tree_->SetVariableNameArray(names_, 3);
        tree_->SetReportComboBox(combo);
        TTreeNode* report = tree_->AddReport("Bericht");
        TFont font;
        font.Name = "Arial";
        font.Size = 10;
        tree_->AddVariable(report, 0, 20, 40, &font);
        tree_->UpdateReportList();
        tree_->OnPrintVariable = [this](TObject*, int, PrintableReportVariable*& var) {
            // The context is copied at the moment of printing, so the tests do not depend on what
            // the window leaves in these fields afterwards.
            seen.push_back({window_.reportResult, window_.reportNode});
            // The recorder supplies no printable variable; the call itself is all the tests need.
            var = nullptr;
        };
    }
    // Takes back both pointers into this object before its members go, since the window and its
    // tree live on in the rig.
    ~ModePrintReportT() {
        tree_->OnPrintVariable = nullptr;
        window_.printer = nullptr;
    }
    // A copy would leave the callback and the window's printer pointing at the first object, so
    // copying is ruled out.
    ModePrintReportT(const ModePrintReportT&) = delete;
    ModePrintReportT& operator=(const ModePrintReportT&) = delete;

    // Removes the report, so that the report list is empty.
    void RemoveReports() {
        // The callback stays set, so a print that still happened would show up in seen.
        tree_->DeleteReports();
        tree_->UpdateReportList();
    }

    // Grows over the object's whole life, one entry for each print; tests that print several times
    // compare running totals.
    std::vector<ModePrintSeenT> seen;

private:
    Window& window_;
    // Declared before printer_, so the printer is destroyed first and its spool folder after it.
    TempDirT spool_{"modeprint"};
    TPrinter printer_;
    TReportTree* tree_ = nullptr;
    UnicodeString names_[3];
};

// Stores one result and returns its address for comparison; the window owns the result from then
// on. The result refers to its mode by plain pointer, so modes holds each mode through a
// unique_ptr: its address stays the same when the vector grows.
template <class Window>
const ResultT* ModePrintStore(Window& w, std::vector<std::unique_ptr<MeasurementModeT>>& modes,
                              int modeId, double total, double seconds) {
    modes.push_back(std::make_unique<MeasurementModeT>(modeId));
    auto result = std::make_unique<ResultT>();
    result->mode = modes.back().get();
    // Each value simply gets the total, so the figures are not a consistent measurement. The print
    // tests look at which result is chosen, not at its numbers.
    for (double& v : result->value)
        v = total;
    result->total = total;
    result->duration = seconds;
    // Taken before the move, because afterwards the local pointer can no longer be relied on.
    const ResultT* stored = result.get();
    w.AddToStorage(std::move(result));
    return stored;
}

// The storage grid with `rows` rows, `filled` of them counted, row `row`
// selected.
template <class Window> void ModePrintSelectRow(Window& w, int rows, int filled, int row) {
    // The row count is set first so that the selected row exists. Without a summary row, row 1
    // stands for the first result: row 2 gives index 2 - 1 = 1.
    w.StringGrid_Storage->SetRowCount(rows);
    // The Tag of the grid holds the number of counted rows. With 0 the selection does not matter
    // and the first result is printed.
    w.StringGrid_Storage->Tag = filled;
    w.StringGrid_Storage->SetRow(row);
}

TEST(ModePrintStorage, TheSelectedRowOrTheFirstResultIsPrinted) {
    struct CaseT {
        bool summaryRow;
        int filled;
        int row;
        int expected; // index of the printed result, -1: nothing printed
    };
    // Two results are stored in each case, so the valid indexes are 0 and 1. In the fourth case
    // row 3 gives index 3 - 1 = 2, which has no result, and nothing is printed; with the summary
    // row the same row gives 3 - 2 = 1.
    const CaseT cases[] = {
        {false, 3, 2, 1},  // the second result's row
        {false, 3, 1, 0},  // the first result's row
        {false, 0, 2, 0},  // no counted row: the first result
        {false, 4, 3, -1}, // a row without a result
        {true, 4, 3, 1},   // behind the summary row: row - 2
        {true, 4, 1, 0},   // the summary row itself: the first result
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(std::to_string(c.summaryRow) + " " + std::to_string(c.filled) + " " +
                     std::to_string(c.row));
        // Each case gets a window of its own, so no selection or stored result carries over.
        ModeRig<TForm_Pellam2631> rig(ModeRigOptions(160));
        auto& w = *rig.form;
        std::vector<std::unique_ptr<MeasurementModeT>> modes;
        // Elements of a braced list are evaluated from left to right, so results[0] is the result
        // stored first.
        const ResultT* results[] = {ModePrintStore(w, modes, 13, 0.4, 300),
                                    ModePrintStore(w, modes, 13, 0.6, 300)};
        ModePrintReportT<TForm_Pellam2631> report(w, 1);
        w.storageSummaryRow = c.summaryRow;
        // Comes after the storing, so the case's own row count, Tag and selection are the ones in
        // force when printing.
        ModePrintSelectRow(w, 5, c.filled, c.row);
        w.PageControl1->SetActivePage(w.TabSheet_Storage);
        w.PrintEvaluationReport();
        if (c.expected < 0) {
            EXPECT_TRUE(report.seen.empty());
            // Leaves before the lookup below, which would otherwise index results with -1.
            continue;
        }
        // An ASSERT, because the next lines read seen[0].
        ASSERT_EQ(report.seen.size(), 1u);
        EXPECT_EQ(report.seen[0].result, results[c.expected]);
        EXPECT_EQ(report.seen[0].node, nullptr);
    }
}

// A printer that cannot spool the job is shown to the user; the error does
// not leave the print button, and the window prints again afterwards.
TEST(ModePrintStorage, AFailedPrintJobIsShownAndTheWindowGoesOn) {
    ModeRig<TForm_Pellam2631> rig(ModeRigOptions(160));
    auto& w = *rig.form;
    std::vector<std::unique_ptr<MeasurementModeT>> modes;
    ModePrintStore(w, modes, 13, 0.4, 300);
    ModePrintReportT<TForm_Pellam2631> report(w, 1);
    ModePrintSelectRow(w, 3, 1, 1);
    w.PageControl1->SetActivePage(w.TabSheet_Storage);
    TempDirT dir("modeprintfail");
    // A regular file where a folder would be needed: no spool folder can be created below it, so
    // the job fails whatever rights the test runs with.
    const std::string blocker = dir.path() + "/blocker";
    { std::ofstream(blocker) << "a file, not a folder"; }
    // The working folder is kept so that the second print differs from the first in this setting
    // alone.
    const UnicodeString spool = w.printer->SpoolFolder();
    w.printer->SetSpoolFolder(UnicodeString((blocker + "/Spool").c_str()));
    // Clears earlier messages, so that the count of 1 below belongs to this print.
    DialogService().Reset();
    EXPECT_NO_THROW(w.PrintEvaluationReport());
    EXPECT_EQ(MessagesShown(), 1);
    // The failed job must not stay open in the printer, as the window prints through the same
    // printer again below.
    EXPECT_FALSE(w.printer->Printing());
    w.printer->SetSpoolFolder(spool);
    // The failed job may or may not have reached the variable before its error, so the second
    // print is measured by growth and not by a fixed count.
    const std::size_t before = report.seen.size();
    w.PrintEvaluationReport();
    EXPECT_EQ(report.seen.size(), before + 1);
    // The dialog service is shared, so the message of this test is cleared for those that follow.
    DialogService().Reset();
}

TEST(ModePrintStorage, ShipWindowsPrintFromAnyPageTheOthersNotFromTheMeasuringPage) {
    {
        ModeRig<TForm_Pellam20283> rig(ModeRigOptions(154));
        auto& w = *rig.form;
        std::vector<std::unique_ptr<MeasurementModeT>> modes;
        const ResultT* first = ModePrintStore(w, modes, 258, 2.0, 60);
        ModePrintReportT<TForm_Pellam20283> report(w, 1);
        // No storage row is chosen here; the ship window falls back on its first result.
        w.PageControl1->SetActivePage(w.TabSheet_Measurement);
        w.PrintEvaluationReport();
        ASSERT_EQ(report.seen.size(), 1u);
        EXPECT_EQ(report.seen[0].result, first);
        // With no report in the list nothing is printed.
        report.RemoveReports();
        w.PrintEvaluationReport();
        EXPECT_EQ(report.seen.size(), 1u);
    }
    {
        ModeRig<TForm_Pellam5349> rig(ModeRigOptions(140));
        auto& w = *rig.form;
        std::vector<std::unique_ptr<MeasurementModeT>> modes;
        // A result is stored and a report is listed, so it is the measuring page that keeps this
        // window from printing.
        ModePrintStore(w, modes, 50, 2.0, 60);
        ModePrintReportT<TForm_Pellam5349> report(w, 1);
        w.PageControl1->SetActivePage(w.TabSheet_Measurement);
        w.PrintEvaluationReport();
        EXPECT_TRUE(report.seen.empty());
    }
    {
        // An empty storage prints nothing.
        ModeRig<TForm_Pellam6954> rig(ModeRigOptions(151));
        auto& w = *rig.form;
        // The report is listed and the storage page is active, which leaves the missing result as
        // the reason for printing nothing.
        ModePrintReportT<TForm_Pellam6954> report(w, 1);
        w.PageControl1->SetActivePage(w.TabSheet_Storage);
        w.PrintEvaluationReport();
        EXPECT_TRUE(report.seen.empty());
    }
}

// The list row of a stored result on the evaluation page.
TcxTreeListNode* ModePrintValuesRow(TcxTreeList* values, const ResultT* result) {
    // Searches the top level of the list by result address. Rows without data are skipped, and
    // null comes back when the result is not listed.
    for (int i = 0; i < values->Count(); ++i) {
        auto* row = static_cast<EvalRowT*>(values->Items(i)->Data);
        if (row && row->result == result)
            return values->Items(i);
    }
    return nullptr;
}

// Drags the result's row as a user would and drops it in the middle of the target's first cell;
// returns whether the drop was taken. The target decides the outcome: on a day the measurement
// gets a new activity and handle, on a handle it joins those already there.
template <class Window>
bool ModePrintDrag(Window& w, const ResultT* result, TcxTreeListNode* onto) {
    const TRect r = w.cxTreeList_Eval->CellRect(onto, w.cxTreeList_Eval->Columns(0));
    return w.cxTreeList_Values->UserDragNode(ModePrintValuesRow(w.cxTreeList_Values, result),
                                             w.cxTreeList_Eval, (r.Left + r.Right) / 2,
                                             (r.Top + r.Bottom) / 2);
}

TEST(ModePrintEvaluation, TheDailyExposureAndItsFirstMeasurementArePrinted) {
    ModeRig<TForm_Pellam5349> rig(ModeRigOptions(141));
    auto& w = *rig.form;
    std::vector<std::unique_ptr<MeasurementModeT>> modes;
    const ResultT* first = ModePrintStore(w, modes, 50, 2.0, 30);
    const ResultT* second = ModePrintStore(w, modes, 50, 4.0, 90);
    TcxTreeList* eval = w.cxTreeList_Eval;
    // The window starts with one day, so the test need not add one.
    ASSERT_EQ(eval->Count(), 1);
    TcxTreeListNode* day = eval->Items(0);
    // Day, activity, handle and the first measurement; the second one on
    // the same handle.
    ASSERT_TRUE(ModePrintDrag(w, first, day));
    TcxTreeListNode* handle = day->Items(0)->Items(0);
    ASSERT_TRUE(ModePrintDrag(w, second, handle));
    ASSERT_EQ(handle->Count(), 2);
    // The axis rows stand below their measurement in the order X, Y, Z, so index 2 is Z.
    TcxTreeListNode* secondAxisZ = handle->Items(1)->Items(2);
    ASSERT_NE(secondAxisZ, nullptr);

    // Tree 2 holds the reports of the evaluation page; tree 1 serves the storage.
    ModePrintReportT<TForm_Pellam5349> report(w, 2);
    w.PageControl1->SetActivePage(w.TabSheet_Evaluation);
    // Focused on the second measurement's Z row: the report is the day's,
    // about its first measurement.
    eval->SetFocusedNode(secondAxisZ);
    w.PrintEvaluationReport();
    ASSERT_EQ(report.seen.size(), 1u);
    EXPECT_EQ(report.seen[0].result, first);
    // The node is the day although the focus is four levels further down: the print climbs from
    // axis row over measurement, handle and activity to the day, then takes the first measurement
    // below it.
    EXPECT_EQ(report.seen[0].node, w.EvalRowOf(day));
    // The same from the day itself.
    eval->SetFocusedNode(day);
    w.PrintEvaluationReport();
    ASSERT_EQ(report.seen.size(), 2u);
    EXPECT_EQ(report.seen[1].result, first);
    // Nothing focused: nothing printed.
    eval->SetFocusedNode(nullptr);
    w.PrintEvaluationReport();
    EXPECT_EQ(report.seen.size(), 2u);
}

TEST(ModePrintEvaluation, ADayWithoutMeasurementPrintsNothing) {
    ModeRig<TForm_Pellam5349> rig(ModeRigOptions(140));
    auto& w = *rig.form;
    std::vector<std::unique_ptr<MeasurementModeT>> modes;
    // The result is in the storage but not dragged onto the day, so this also shows that the
    // evaluation page does not fall back on the storage.
    ModePrintStore(w, modes, 50, 2.0, 30);
    ModePrintReportT<TForm_Pellam5349> report(w, 2);
    w.PageControl1->SetActivePage(w.TabSheet_Evaluation);
    ASSERT_EQ(w.cxTreeList_Eval->Count(), 1);
    w.cxTreeList_Eval->SetFocusedNode(w.cxTreeList_Eval->Items(0));
    w.PrintEvaluationReport();
    EXPECT_TRUE(report.seen.empty());
}

TEST(ModePrintEvaluation, AnEmptyDayDoesNotPrintTheMeasurementOfTheNextDay) {
    ModeRig<TForm_Pellam5349> rig(ModeRigOptions(140));
    auto& w = *rig.form;
    std::vector<std::unique_ptr<MeasurementModeT>> modes;
    const ResultT* stored = ModePrintStore(w, modes, 50, 2.0, 30);
    TcxTreeList* eval = w.cxTreeList_Eval;
    // Adds a second day. The first one stays empty and stands directly before the full one, so a
    // search running on in tree order would wrongly reach the stored measurement.
    w.MenuItem_EvalAddA8Click(nullptr);
    ASSERT_EQ(eval->Count(), 2);
    TcxTreeListNode* emptyDay = eval->Items(0);
    TcxTreeListNode* fullDay = eval->Items(1);
    ASSERT_TRUE(ModePrintDrag(w, stored, fullDay));
    ASSERT_EQ(emptyDay->Count(), 0);

    ModePrintReportT<TForm_Pellam5349> report(w, 2);
    w.PageControl1->SetActivePage(w.TabSheet_Evaluation);
    // The walk stays below the focused day.
    eval->SetFocusedNode(emptyDay);
    w.PrintEvaluationReport();
    EXPECT_TRUE(report.seen.empty());
    // The same report does print for the full day, which shows that the empty result above comes
    // from the day and not from the setup.
    eval->SetFocusedNode(fullDay);
    w.PrintEvaluationReport();
    ASSERT_EQ(report.seen.size(), 1u);
    EXPECT_EQ(report.seen[0].result, stored);
    EXPECT_EQ(report.seen[0].node, w.EvalRowOf(fullDay));
}

TEST(ModePrintRoads, EveryPrintControlPrintsItsTreeOnceWithItsContext) {
    ModeRig<TForm_Pellam2631> rig(ModeRigOptions(160));
    auto& w = *rig.form;
    std::vector<std::unique_ptr<MeasurementModeT>> modes;
    const ResultT* first = ModePrintStore(w, modes, 13, 0.4, 300);
    const ResultT* second = ModePrintStore(w, modes, 13, 0.6, 300);
    TcxTreeList* eval = w.cxTreeList_Eval;
    TcxTreeListNode* day = eval->Items(0);
    // The second result goes to the day while row 1 of the storage stands for the first, so the
    // recorded result tells which road was taken.
    ASSERT_TRUE(ModePrintDrag(w, second, day));
    ModePrintReportT<TForm_Pellam2631> storage(w, 1);
    // Built last, so the window prints both trees through this object's printer. Each recorder
    // still hears its own tree only.
    ModePrintReportT<TForm_Pellam2631> daily(w, 2);
    w.storageSummaryRow = false;
    ModePrintSelectRow(w, 4, 3, 1);

    struct CaseT {
        const char* road;
        TTabSheet* page;
        std::function<void()> click;
        // Running totals after the click, not prints per click, so the order of the cases matters:
        // 1/0, 1/1, 2/1, 2/2. A control that printed twice or used the other tree would break the
        // count at its own case.
        std::size_t storagePrints, dailyPrints;
    };
    const CaseT cases[] = {
        {"storage button", w.TabSheet_Storage, [&] { w.BitBtn_Print_Storage->Click(); }, 1, 0},
        {"evaluation button", w.TabSheet_Evaluation, [&] { w.BitBtn_Print_Evaluation->Click(); }, 1,
         1},
        {"menu on the storage page", w.TabSheet_Storage, [&] { w.MenuItem_EvalPrint->Click(); }, 2,
         1},
        {"menu on the evaluation page", w.TabSheet_Evaluation,
         [&] { w.MenuItem_EvalPrint->Click(); }, 2, 2},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.road);
        // The menu item is the same in the last two cases; the active page decides which tree it
        // prints.
        w.PageControl1->SetActivePage(c.page);
        eval->SetFocusedNode(day);
        // Both buttons are enabled by hand, so the click does not depend on the state the setup
        // left them in.
        w.BitBtn_Print_Storage->SetEnabled(true);
        w.BitBtn_Print_Evaluation->SetEnabled(true);
        c.click();
        EXPECT_EQ(storage.seen.size(), c.storagePrints);
        EXPECT_EQ(daily.seen.size(), c.dailyPrints);
    }
    ASSERT_EQ(storage.seen.size(), 2u);
    for (const ModePrintSeenT& seen : storage.seen) {
        EXPECT_EQ(seen.result, first);
        EXPECT_EQ(seen.node, nullptr);
    }
    ASSERT_EQ(daily.seen.size(), 2u);
    for (const ModePrintSeenT& seen : daily.seen) {
        EXPECT_EQ(seen.result, second);
        EXPECT_EQ(seen.node, w.EvalRowOf(day));
    }
}

// "Eintrag entfernen" on a row of the evaluation list, through its context
// menu.
template <class Window> void ModePrintRemoveEntry(Window& w, TcxTreeListNode* row) {
    // The menu handler is not told which row is meant, so the right click on the row has to come
    // first. The handler is then called directly, without going through the popup menu.
    TcxTreeList* eval = w.cxTreeList_Eval;
    const TRect r = eval->CellRect(row, eval->Columns(0));
    const int x = (r.Left + r.Right) / 2;
    const int y = (r.Top + r.Bottom) / 2;
    eval->MouseDown(mbRight, {}, x, y);
    eval->MouseUp(mbRight, {}, x, y);
    w.MenuItem_EvalRemoveClick(nullptr);
}

TEST(ModePrintEvaluation, AnEmptiedFirstActivityHandsOnToTheNextOne) {
    ModeRig<TForm_Pellam5349> rig(ModeRigOptions(140));
    auto& w = *rig.form;
    std::vector<std::unique_ptr<MeasurementModeT>> modes;
    const ResultT* first = ModePrintStore(w, modes, 50, 3.0, 600);
    const ResultT* second = ModePrintStore(w, modes, 50, 4.0, 1200);
    TcxTreeList* eval = w.cxTreeList_Eval;
    // Both results are dropped on the day itself, not on a handle, so each gets an activity of its
    // own.
    ASSERT_TRUE(ModePrintDrag(w, first, eval->Items(0)));
    ASSERT_TRUE(ModePrintDrag(w, second, eval->Items(0)));
    TcxTreeListNode* day = eval->Items(0);
    ASSERT_EQ(day->Count(), 2);
    // The first activity loses its measurement, then its handle.
    ModePrintRemoveEntry(w, day->Items(0)->Items(0)->Items(0));
    // Removing the measurement leaves its handle in place, so the handle needs a second removal.
    // The path is looked up again from the day.
    ModePrintRemoveEntry(w, day->Items(0)->Items(0));
    ASSERT_EQ(day->Count(), 2);
    // The emptied activity stays in the day as its first child, which is the case under test.
    ASSERT_EQ(day->Items(0)->Count(), 0);

    ModePrintReportT<TForm_Pellam5349> report(w, 2);
    w.PageControl1->SetActivePage(w.TabSheet_Evaluation);
    eval->SetFocusedNode(day->Items(0));
    w.PrintEvaluationReport();
    ASSERT_EQ(report.seen.size(), 1u);
    // The search starts at the day and passes over the empty branch, so the second activity
    // supplies the measurement although the first has the focus. It may cross activities in this
    // way, but not days.
    EXPECT_EQ(report.seen[0].result, second);
    EXPECT_EQ(report.seen[0].node, w.EvalRowOf(day));
}

} // namespace
