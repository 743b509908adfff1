// What a building-vibration report covers: the marked event of the storage
// page, the events in the overview's visible range, every clock of a DIN
// 4150-2 run; the overall row of the storage grid, hiding events and the
// grid's menu.
#include "Din4150ReportSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace report_selection {

using din4150_report::EnsureOverviewControls;
using din4150_report::EventT;
using din4150_report::MeasurementStart;
using din4150_report::ModeOfStandard;
using din4150_report::ShowRange;
using din4150_report::StoreMeasurement;

constexpr std::uint32_t good = 0x08;
constexpr std::uint32_t acceptable = 0x10;
constexpr std::uint32_t bad = 0x20;

// Events of one hour: the bad one (ratio 1.4) decides the overall result.
const std::vector<EventT> kEvents = {
    {100, 100, 1.5, 0.30, good},        // [100, 200]
    {500, 200, 4.0, 0.80, acceptable},  // [500, 700]
    {1000, 100, 7.0, 1.40, bad},        // [1000, 1100]
    {1700, 200, 5.0, 0.90, acceptable}, // [1700, 1900]
    {2000, 100, 9.0, 1.20, bad},        // [2000, 2100]
};

const ResultT* Stored0(TForm_Pellam4150& w) {
    return w.measurementStorage.empty() ? nullptr : w.measurementStorage.front().get();
}

class Din4150ReportSelection : public ::testing::Test {
protected:
    din4150_rig::Rig rig{din4150_rig::Options(131)};
    TForm_Pellam4150& w = *rig.form;
    ResultT summary;
    std::vector<const ResultT*> list;
    int alarms = -1;
    int warnings = -1;

    void SetUp() override {
        EnsureOverviewControls(w);
        w.overview_result = StoreMeasurement(w, ModeOfStandard(11), 3600, kEvents);
    }
    void SelectRow(int row) {
        w.StringGrid_Storage->SetRow(row);
        ASSERT_GT(w.StringGrid_Storage->Tag, 1);
    }
    void OnlyAlarms(bool down) { w.SpeedButton_Overview_NoWarn->SetDown(down); }
    int Marked() { return w.CollectMarkedEvent(summary, list, alarms, warnings); }
    int Visible() { return w.CollectVisibleRange(summary, list, alarms, warnings); }
    const ResultT* Stored(std::size_t i) const { return w.measurementStorage[i].get(); }
};

TEST_F(Din4150ReportSelection, TheMarkedRowGivesItsEventAndTheOverallRowTheDecisiveOne) {
    // Row r shows store position r - 1.
    const struct {
        int row;
        bool onlyAlarms;
        std::vector<std::size_t> listed;
        int alarms;
        int warnings;
    } cases[] = {
        {3, false, {2}, 0, 1},
        {4, false, {3}, 1, 0},
        {2, false, {1}, 0, 0},
        // The overall row: the first event whose ratio is the overall one.
        {1, false, {3}, 1, 0},
        // Only alarms: an acceptable event leaves the list empty.
        {3, true, {}, 0, 0},
        {4, true, {3}, 1, 0},
        {2, true, {1}, 0, 0},
    };
    for (const auto& c : cases) {
        SelectRow(c.row);
        OnlyAlarms(c.onlyAlarms);
        ASSERT_EQ(Marked(), 0) << c.row;
        std::vector<const ResultT*> expected;
        for (std::size_t i : c.listed)
            expected.push_back(Stored(i));
        EXPECT_EQ(list, expected) << c.row << " " << c.onlyAlarms;
        EXPECT_EQ(alarms, c.alarms) << c.row;
        EXPECT_EQ(warnings, c.warnings) << c.row;
        // Every event lies inside the hour: the summary keeps its span and
        // owns neither the clock memory nor the value list.
        EXPECT_EQ(summary.timeSinceStart, 0.0);
        EXPECT_EQ(summary.duration, 3600.0);
        EXPECT_EQ(summary.time, MeasurementStart());
        EXPECT_FALSE(summary.wallClock);
        EXPECT_FALSE(summary.valueList);
    }
    // The stored overall result keeps both.
    EXPECT_TRUE(w.overview_result->wallClock);
    EXPECT_TRUE(w.overview_result->valueList);
}

TEST_F(Din4150ReportSelection, NothingIsCollectedWithoutAMeasurementOrAMarkedRow) {
    SelectRow(3);
    ResultT* shown = w.overview_result;
    w.overview_result = nullptr;
    EXPECT_EQ(Marked(), 1);
    EXPECT_EQ(Visible(), 1);
    EXPECT_EQ(w.CollectAllEvents(list), 1);
    w.overview_result = shown;
    // A row past the stored results.
    w.StringGrid_Storage->SetRowCount(w.StringGrid_Storage->RowCount() + 1);
    w.StringGrid_Storage->SetRow(w.StringGrid_Storage->RowCount() - 1);
    EXPECT_EQ(Marked(), 1);
    EXPECT_TRUE(list.empty());
    // No row in use.
    w.StringGrid_Storage->Tag = 1;
    w.StringGrid_Storage->SetRow(2);
    EXPECT_EQ(Marked(), 1);
}

TEST_F(Din4150ReportSelection, AnEventRatedBadAndAcceptableCountsAsAnAlarmWhenOnlyAlarmsShow) {
    // Bad wins over acceptable, so "Nur Alarme anzeigen" keeps it.
    w.measurementStorage[2]->flags |= bad;
    OnlyAlarms(true);
    SelectRow(3);
    ASSERT_EQ(Marked(), 0);
    EXPECT_EQ(list, std::vector<const ResultT*>{Stored(2)});
    EXPECT_EQ(alarms, 1);
    EXPECT_EQ(warnings, 0);
    ShowRange(w, 0, 3600);
    ASSERT_EQ(Visible(), 0);
    EXPECT_EQ(list, (std::vector<const ResultT*>{Stored(1), Stored(2), Stored(3), Stored(5)}));
    EXPECT_EQ(alarms, 3);
    EXPECT_EQ(warnings, 0);
}

TEST_F(Din4150ReportSelection, TheVisibleRangeListsTheEventsOverlappingIt) {
    const struct {
        double from;
        double to;
        bool onlyAlarms;
        double start;
        double duration;
    } cases[] = {
        // Widened to the first listed event's start and the last one's end.
        {600, 1800, false, 500, 1400},
        {600, 1800, true, 600, 1200},
        {0, 3600, false, 0, 3600},
        {150, 1050, false, 100, 1000},
        // Nothing in the range: the summary is the range.
        {1200, 1600, false, 1200, 400},
        // A range past the end keeps the measurement's end.
        {3000, 5000, false, 3000, 600},
    };
    for (const auto& c : cases) {
        ShowRange(w, c.from, c.to);
        OnlyAlarms(c.onlyAlarms);
        ASSERT_EQ(Visible(), 0);
        // The expectation from the event spans, in store order.
        std::vector<const ResultT*> expected;
        int expectedAlarms = 0;
        int expectedWarnings = 0;
        for (std::size_t i = 0; i < kEvents.size(); ++i) {
            const EventT& e = kEvents[i];
            if (e.start > c.to || e.start + e.duration < c.from)
                continue;
            if (c.onlyAlarms && e.rating == acceptable)
                continue;
            expected.push_back(Stored(i + 1));
            expectedAlarms += e.rating == bad;
            expectedWarnings += e.rating == acceptable;
        }
        EXPECT_EQ(list, expected) << c.from << ".." << c.to;
        EXPECT_EQ(alarms, expectedAlarms) << c.from << ".." << c.to;
        EXPECT_EQ(warnings, expectedWarnings) << c.from << ".." << c.to;
        EXPECT_NEAR(summary.timeSinceStart, c.start, 1e-6) << c.from << ".." << c.to;
        EXPECT_NEAR(summary.duration, c.duration, 1e-6) << c.from << ".." << c.to;
        const double expectedTime = MeasurementStart().Val + c.start / 86400.0;
        EXPECT_NEAR(summary.time.Val, expectedTime, 0.5 / 86400.0) << c.from << ".." << c.to;
        EXPECT_FALSE(summary.wallClock);
    }
}

TEST(Din4150ReportOverviewRange, APeriodTypedIntoTheOverviewIsWhatTheGraphicsPageReports) {
    // The overview shows the measurement and the user types the period; the
    // report reads it back from the overview's own time axis.
    din4150_rig::Rig rig(din4150_rig::Options(131));
    TForm_Pellam4150& w = *rig.form;
    StoreMeasurement(w, ModeOfStandard(11), 3600, kEvents);
    w.ShowMeasurementInOverview(0);
    ASSERT_EQ(w.overview_result, Stored0(w));
    w.FitOverviewTimeAxis();
    ResultT summary;
    std::vector<const ResultT*> list;
    int alarms = -1;
    int warnings = -1;
    // Fitted to the measurement: the hour and every event.
    ASSERT_EQ(w.CollectVisibleRange(summary, list, alarms, warnings), 0);
    EXPECT_EQ(list.size(), kEvents.size());
    EXPECT_NEAR(summary.timeSinceStart, 0, 1e-6);
    EXPECT_NEAR(summary.duration, 3600, 1e-6);

    // 08:10:00 to 08:30:00 on the measurement's day: seconds 600 to 1800.
    const UnicodeString day = DateToStr(MeasurementStart());
    const int index = w.ComboBox_OverviewDateFrom->Items()->IndexOf(day);
    ASSERT_GE(index, 0);
    w.overview_edit_lock = true;
    w.ComboBox_OverviewDateFrom->SetItemIndex(index);
    w.ComboBox_OverviewDateTo->SetItemIndex(index);
    w.MaskEdit_OverviewTimeFrom->SetText("08:10:00");
    w.MaskEdit_OverviewTimeTo->SetText("08:30:00");
    w.overview_edit_lock = false;
    w.ApplyOverviewTimeEdit(true);
    ASSERT_EQ(w.CollectVisibleRange(summary, list, alarms, warnings), 0);
    // The events over [500, 700], [1000, 1100] and [1700, 1900] overlap it;
    // the summary widens to their first start and last end.
    EXPECT_EQ(list, (std::vector<const ResultT*>{w.measurementStorage[2].get(),
                                                 w.measurementStorage[3].get(),
                                                 w.measurementStorage[4].get()}));
    EXPECT_EQ(alarms, 1);
    EXPECT_EQ(warnings, 2);
    EXPECT_NEAR(summary.timeSinceStart, 500, 0.01);
    EXPECT_NEAR(summary.duration, 1400, 0.01);
    EXPECT_NEAR(summary.time.Val, MeasurementStart().Val + 500 / 86400.0, 0.01 / 86400.0);
}

TEST_F(Din4150ReportSelection, TheVisibleRangeStopsAtTheNextMeasurement) {
    // A second measurement whose events lie in the same seconds.
    StoreMeasurement(w, ModeOfStandard(11), 3600, {{600, 100, 8.0, 1.6, bad}});
    ShowRange(w, 0, 3600);
    ASSERT_EQ(Visible(), 0);
    ASSERT_EQ(list.size(), kEvents.size());
    for (const ResultT* r : list)
        EXPECT_EQ(r->number, w.overview_result->number);
    EXPECT_EQ(alarms, 2);
    // DIN 4150-2 reports list every stored result after the first.
    ASSERT_EQ(w.CollectAllEvents(list), 0);
    ASSERT_EQ(list.size(), w.measurementStorage.size() - 1);
    for (std::size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i], Stored(i + 1));
}

// ---------------------------------------------------- overall row, hiding

std::string Cell(TForm_Pellam4150& w, int col, int row) {
    return w.StringGrid_Storage->Cells[col][row].ToUtf8();
}

std::string Eng(double v) {
    return TForm_PellamMulti::EngineeringText(v).ToUtf8();
}

// The largest total and the worst rating of the shown events.
void ExpectOverallRow(TForm_Pellam4150& w) {
    double largest = 0;
    std::uint32_t worst = 0;
    for (std::size_t i = 0; i < kEvents.size(); ++i)
        if (!w.measurementStorage[i + 1]->hidden) {
            largest = std::max(largest, kEvents[i].total);
            worst = std::max(worst, kEvents[i].rating);
        }
    const char* rating = worst == bad          ? "schlecht"
                         : worst == acceptable ? "akzeptabel"
                         : worst == good       ? "gut"
                                               : "unbewertet";
    EXPECT_EQ(Cell(w, 5, 1), Eng(largest));
    EXPECT_EQ(Cell(w, 6, 1), rating);
}

TEST_F(Din4150ReportSelection, HidingEventsRatesTheOverallRowByTheShownOnes) {
    ExpectOverallRow(w);
    // A running measurement whose event list holds every event: a change of
    // the last written one rewrites its record, the others are noted.
    w.overall_result = const_cast<ResultT*>(Stored(0));
    w.overall_result->flags |= 0x40000000u;
    w.written_event = 5;
    // Hide the events worst first: the row follows the remaining ones.
    for (int row : {6, 4, 5, 3, 2}) {
        SelectRow(row);
        w.event_changed_flags.clear();
        w.rewrite_last_record = false;
        w.SetEventFaded();
        const ResultT& r = *Stored(static_cast<std::size_t>(row - 1));
        EXPECT_TRUE(r.hidden) << row;
        EXPECT_EQ(Cell(w, 5, row), "") << row;
        EXPECT_EQ(Cell(w, 6, row), "") << row;
        if (row - 1 == w.written_event) {
            EXPECT_TRUE(w.rewrite_last_record) << row;
            EXPECT_TRUE(w.event_changed_flags.empty()) << row;
        } else {
            EXPECT_EQ(w.event_changed_flags[static_cast<unsigned>(row - 1)], 2u) << row;
        }
        ExpectOverallRow(w);
    }
    EXPECT_EQ(Cell(w, 5, 1), Eng(0));
    EXPECT_EQ(Cell(w, 6, 1), "unbewertet");
    // Shown again, the event's cells come back.
    SelectRow(4);
    w.SetEventFaded();
    EXPECT_FALSE(Stored(3)->hidden);
    EXPECT_EQ(Cell(w, 5, 4), Eng(kEvents[2].total));
    EXPECT_EQ(Cell(w, 6, 4), "schlecht");
    ExpectOverallRow(w);
    w.overall_result->flags &= ~0x40000000u;
    w.overall_result = nullptr;
    // The overall row is no event: nothing changes.
    SelectRow(1);
    w.event_changed_flags.clear();
    w.SetEventFaded();
    EXPECT_FALSE(Stored(0)->hidden);
    EXPECT_TRUE(w.event_changed_flags.empty());
}

TEST_F(Din4150ReportSelection, TheGridMenuOffersHidingOrShowingOnEventRowsOnly) {
    TStringGrid* grid = w.StringGrid_Storage;
    const auto popupAt = [&](int row) {
        const TRect cell = grid->CellRect(2, row);
        w.StorageGridPopup(grid, TPoint{cell.Left + 2, cell.Top + 2});
    };
    w.measurementStorage[3]->hidden = true;
    const struct {
        int row;
        bool fadeOut;
        bool fadeIn;
    } cases[] = {{2, true, false}, {4, false, true}, {1, false, false}};
    for (const auto& c : cases) {
        popupAt(c.row);
        EXPECT_EQ(grid->Row(), c.row);
        EXPECT_EQ(w.MenuItem_EvalFadeOut->Visible, c.fadeOut) << c.row;
        EXPECT_EQ(w.MenuItem_EvalFadeIn->Visible, c.fadeIn) << c.row;
        for (TMenuItem* item : {w.MenuItem_EvalClear, w.MenuItem_EvalMarkedClear,
                                w.MenuItem_EvalAllEvalClear, w.MenuItem_EvalPrint})
            EXPECT_FALSE(item->Visible) << c.row;
    }
    // The title row selects nothing.
    popupAt(0);
    EXPECT_EQ(grid->Row(), 1);
}

TEST(Din4150ReportMenu, ADin4150Part2GridOffersNoItem) {
    din4150_rig::Rig rig(din4150_rig::Options(129));
    TForm_Pellam4150& w = *rig.form;
    StoreMeasurement(w, ModeOfStandard(10), 90,
                     {{0, 30, 0.1, 0.1, good}, {30, 30, 0.2, 0.2, good}});
    for (int row : {1, 2, 3}) {
        const TRect cell = w.StringGrid_Storage->CellRect(2, row);
        w.StorageGridPopup(w.StringGrid_Storage, TPoint{cell.Left + 2, cell.Top + 2});
        EXPECT_FALSE(w.MenuItem_EvalFadeOut->Visible) << row;
        EXPECT_FALSE(w.MenuItem_EvalFadeIn->Visible) << row;
    }
}

TEST(Din4150ReportTransfer, TheTransferMessageWarnsWithTheOverallNote) {
    din4150_rig::Rig rig(din4150_rig::Options(131));
    TForm_Pellam4150& w = *rig.form;
    EXPECT_TRUE(w.IsStorageEmpty());
    ResultT* overall = StoreMeasurement(w, ModeOfStandard(11), 60, {});
    EXPECT_TRUE(w.IsStorageEmpty());
    const std::string done = "Die Messwerte wurden in den Messwertspeicher uebertragen.";
    w.TransferResult();
    EXPECT_EQ(w.Label_Command->Caption().ToUtf8(), done);
    w.overall_result = overall;
    w.TransferResult();
    EXPECT_EQ(w.Label_Command->Caption().ToUtf8(), done);
    overall->noteShort = " Uebersteuerung";
    EXPECT_FALSE(w.TransferResult());
    EXPECT_EQ(w.Label_Command->Caption().ToUtf8(), done + " Achtung! Uebersteuerung");
    StoreMeasurement(w, ModeOfStandard(11), 60, {});
    EXPECT_FALSE(w.IsStorageEmpty());
    w.overall_result = nullptr;
}

} // namespace report_selection
