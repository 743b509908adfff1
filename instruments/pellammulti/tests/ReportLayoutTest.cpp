// The multichannel templates printed to PDF as the windows print them, with a
// stored measurement of 28.12.2026 23:59:59 in the German and the English
// date form, read back word by word: no two texts cover one another, none
// runs off the page, and each variable prints what the window's own print
// handler gives for it.
#include "Din4150ReportSupport.h"
#include "EvalProtocol.h"
#include "Frame_Config_Report.h"
#include "ModeWindowRig.h"
#include "Wind3834Rig.h"
#include "Printers.h"
#include "ReportCheck.h"
#include "ReportLayoutCheck.h"
#include "ReportTree.h"
#include "SysUtils.h"

#include "DateUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using mode_rig::ModeRig;
using mode_rig::ModeRigOptions;

using report_layout::DateFormScope;
using report_layout::DateFormT;

// Each report test below runs once per entry. An entry supplies the name for the failure trace,
// the settings for DateFormScope and the text that 28.12.2026 must take in that form.
const std::vector<DateFormT> kDateForms = report_layout::DateForms();

// A measurement of every axis with long sensor names and values.
template <class Window> ResultT& StoreLongResult(Window& w, const MeasurementModeT& mode) {
    // The reference is taken before the move, because owned is empty afterwards, and callers go on
    // changing the stored object through it. The result keeps only the address of mode, so the
    // caller must pass a named object that lasts through the print.
    auto owned = std::make_unique<ResultT>();
    ResultT& r = *owned;
    r.mode = &mode;
    r.total = 12.375;
    r.time = EncodeDate(2026, 12, 28).Val + EncodeTime(23, 59, 59, 0).Val;
    // Durations are in seconds: 5074 is 1 h 24 min 34 s.
    r.duration = 5074;
    r.unitText = UnicodeString::FromUtf8("m/s\xC2\xB2");
    const double values[] = {10.5, 11.75, 12.125};
    // The axes get different numbers, for example a vdv of 112.25, 113.25 and 114.25. The sensor
    // names end in 1 to 3, and the tests compare exactly these names with the texts at indexes 0
    // to 2.
    for (int i = 0; i < 3; ++i) {
        r.value[i] = values[i];
        r.crestFactor[i] = 13.5 + i;
        r.mtvv[i] = 21.25 + i;
        r.vdv[i] = 112.25 + i;
        r.sensor[i] = UnicodeString("Aufnehmer 1024-") + IntToStr(i + 1);
        r.channel[i] = UnicodeString("Kanal ") + IntToStr(i + 1);
    }
    r.mtvvTime = 1;
    r.exposureTime = 5074;
    r.guideValue[0] = 5074;
    r.guideValue[1] = 86399;
    r.ratingText = "akzeptabel";
    r.remarks = "Messung am Fahrersitz";
    w.AddToStorage(std::move(owned));
    return r;
}

// The problems of the first page of the job the tree printed, with each
// variable's text as the window's handler gave it for the print.
std::string LayoutProblems(TReportTree* tree, TComboBox* combo,
                           const report_layout::PrintedTexts& printed, const UnicodeString& job) {
    // A missing report is answered with a message. Callers compare the answer with the empty
    // string, so the test fails with a readable reason and null is not dereferenced below.
    const ReportNodeInfo* report = report_layout::ChosenReport(tree, combo);
    if (report == nullptr)
        return "no report chosen";
    const auto fields =
        report_layout::FirstPageFields(*report, [&](int index) { return printed(index); });
    return report_layout::Joined(report_layout::Problems(report_layout::ReadPdfText(job), fields));
}

// Builds a fresh window for each date form, stores one long result, prints it from the storage
// page and compares the PDF with the texts recorded during that print. An empty answer from
// LayoutProblems is the pass.
template <class Window> void CheckStorageReport(unsigned type, unsigned modeId) {
    for (const DateFormT& form : kDateForms) {
        SCOPED_TRACE(form.name);
        // Declared before the rig and so destroyed after it: the window is built, printed and torn
        // down within one date form.
        const DateFormScope scope(form.settings);
        // The templates are built in the date form they print in.
        ModeRig<Window> rig(ModeRigOptions(type));
        auto& w = *rig.form;
        ASSERT_NE(w.printer, nullptr);
        // Declared after the rig, so it is destroyed before the window whose printer it was given.
        PdfSpool spool(w.printer);
        const MeasurementModeT mode(modeId);
        const ResultT& r = StoreLongResult(w, mode);
        // Shows that the date form is really in force. Otherwise every pass of the loop could
        // print the same dates and still find a clean layout.
        EXPECT_EQ(DateToStr(r.time).ToUtf8(), form.date);
        TReportTree* tree = w.Frame_Config_Report->ReportTree1;
        // Has to exist before the click, since it is asked afterwards for the texts of this print.
        const report_layout::PrintedTexts printed(tree);
        w.PageControl1->SetActivePage(w.TabSheet_Storage);
        w.Button_PrintClick(w.BitBtn_Print_Storage);
        const UnicodeString job = w.printer->LastJobFile();
        // An empty name means that nothing was printed, and there would be no PDF to read.
        ASSERT_FALSE(job.IsEmpty());
        EXPECT_EQ(LayoutProblems(tree, w.ComboBox_ReportTree1, printed, job), "");
        // What the reader expects, independent of the window: the footer
        // names the sensor of every axis.
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(printed(axis), "Aufnehmer 1024-" + std::to_string(axis + 1));
    }
}

TEST(ReportLayout, WholeBodyMeasurementReport) {
    CheckStorageReport<TForm_Pellam2631>(160, 13);
}

TEST(ReportLayout, HandArmMeasurementReport) {
    CheckStorageReport<TForm_Pellam5349>(140, 50);
}

TEST(ReportLayout, ShipReports) {
    CheckStorageReport<TForm_Pellam20283>(154, 258);
    CheckStorageReport<TForm_Pellam6954>(151, 258);
}

// The daily exposure report (the second tree) of a day holding the stored
// measurement, printed from the evaluation page as a user does.
template <class Window> void CheckDailyExposureReport(unsigned type, unsigned modeId) {
    // Stores one result, drags it from the value list onto the day, and prints the day. The tree
    // and the combo box must be the matching pair, here both number 2, because LayoutProblems
    // finds the report through the two together.
    for (const DateFormT& form : kDateForms) {
        SCOPED_TRACE(form.name);
        const DateFormScope scope(form.settings);
        ModeRig<Window> rig(ModeRigOptions(type));
        auto& w = *rig.form;
        PdfSpool spool(w.printer);
        const MeasurementModeT mode(modeId);
        StoreLongResult(w, mode);
        // Items(0) below needs a row, and it is taken as the day of the measurement.
        ASSERT_GE(w.cxTreeList_Eval->Count(), 1);
        TcxTreeListNode* day = w.cxTreeList_Eval->Items(0);
        TcxTreeList* values = w.cxTreeList_Values;
        TcxTreeListNode* valuesRow = nullptr;
        // Rows without data or without a result are passed over. The loop does not stop at a hit,
        // so the last matching row would win; with one stored measurement that makes no
        // difference.
        for (int i = 0; i < values->Count(); ++i)
            if (auto* row = static_cast<EvalRowT*>(values->Items(i)->Data); row && row->result)
                valuesRow = values->Items(i);
        ASSERT_NE(valuesRow, nullptr);
        // The drop point is the middle of the day's first cell: a cell from 0 to 100 across and 20
        // to 40 down gives (50, 30).
        const TRect cell = w.cxTreeList_Eval->CellRect(day, w.cxTreeList_Eval->Columns(0));
        ASSERT_TRUE(values->UserDragNode(valuesRow, w.cxTreeList_Eval, (cell.Left + cell.Right) / 2,
                                         (cell.Top + cell.Bottom) / 2));
        w.PageControl1->SetActivePage(w.TabSheet_Evaluation);
        // The day is focused after the drag and before the menu call, which gets no sender that
        // could name a row.
        w.cxTreeList_Eval->SetFocusedNode(day);
        TReportTree* tree = w.Frame_Config_Report->ReportTree2;
        const report_layout::PrintedTexts printed(tree);
        w.MenuItem_EvalPrintClick(nullptr);
        const UnicodeString job = w.printer->LastJobFile();
        ASSERT_FALSE(job.IsEmpty());
        EXPECT_EQ(LayoutProblems(tree, w.ComboBox_ReportTree2, printed, job), "");
        // Index 44 is the date and changes with the date form; index 43 is the time and is
        // expected to be the same text in each form.
        EXPECT_EQ(printed(44), std::string(form.date));
        EXPECT_EQ(printed(43), std::string("23:59:59"));
    }
}

TEST(ReportLayout, WholeBodyAndHandArmDailyExposureReports) {
    CheckDailyExposureReport<TForm_Pellam2631>(160, 13);
    CheckDailyExposureReport<TForm_Pellam5349>(140, 50);
}

// Both templates of each building-vibration standard: the first printed from
// the storage grid's overall row, the second from the graphics page.
TEST(ReportLayout, BuildingVibrationReports) {
    using namespace din4150_report;
    constexpr std::uint32_t good = 0x08;
    constexpr std::uint32_t acceptable = 0x10;
    constexpr std::uint32_t bad = 0x20;
    // The ratings rise from good to bad along with the values, so the last event is clearly the
    // worst one.
    const std::vector<EventT> events = {{100, 100, 1.5, 0.30, good},
                                        {500, 200, 14.0, 0.80, acceptable},
                                        {1000, 100, 17.0, 1.40, bad}};
    // Types 129 and 130 share standard 10. The standard, not the type, later decides which date
    // the storage report must show.
    const struct {
        unsigned type;
        int standard;
    } cases[] = {{129, 10}, {130, 10}, {131, 11}, {134, 15}};
    for (const auto& c : cases)
        for (const DateFormT& form : kDateForms) {
            SCOPED_TRACE(std::to_string(c.type) + " " + form.name);
            const DateFormScope scope(form.settings);
            din4150_rig::Rig rig(din4150_rig::Options(c.type));
            TForm_Pellam4150& w = *rig.form;
            PdfSpool spool(w.printer);
            EnsureOverviewControls(w);
            ResultT* overall = StoreMeasurement(w, ModeOfStandard(c.standard), 3600, events);
            // The measurement and its events moved to start at 28.12.2026
            // 23:59:59.
            const double shift = EncodeDate(2026, 12, 28).Val + EncodeTime(23, 59, 59, 0).Val -
                                 MeasurementStart().Val;
            // Everything is moved by the same difference, so the events keep their distance from
            // the start of the measurement. An event that begins a second or more after 23:59:59
            // thereby falls on 29 December.
            for (const auto& stored : w.measurementStorage)
                stored->time = TDateTime(stored->time.Val + shift);
            // Made after the shift, because it ties second 0 to the overall start; made earlier it
            // would hold the old time.
            overall->wallClock =
                std::make_shared<WallClockMemoryT>(SecondsT(0.0), TDateTime(overall->time));
            for (int axis = 0; axis < 3; ++axis)
                overall->sensor[axis] = UnicodeString("Aufnehmer 1024-") + IntToStr(axis + 1);
            overall->remarks = "Messung im Keller, Aussenwand Nord";
            w.overview_result = overall;
            struct PrintT {
                TReportTree* tree;
                TComboBox* combo;
                bool storage;
            };
            const PrintT prints[] = {
                {w.Frame_Config_Report->ReportTree1, w.ComboBox_ReportTree1, true},
                {w.Frame_Config_Report->ReportTree2, w.ComboBox_ReportTree2, false}};
            for (const PrintT& p : prints) {
                SCOPED_TRACE(p.storage ? "storage" : "graphics");
                const report_layout::PrintedTexts printed(p.tree);
                // Both prints go to one printer, so the second finds a job name already there.
                // Comparing with the name from before the click catches a click that printed
                // nothing, which a test for an empty name would miss.
                const UnicodeString before = w.printer->LastJobFile();
                if (p.storage) {
                    w.PageControl1->SetActivePage(w.TabSheet_Storage);
                    w.StringGrid_Storage->SetRow(1);
                    w.Button_PrintClick(w.BitBtn_Print_Storage);
                } else {
                    // 0 to 3600 covers the whole length given to StoreMeasurement.
                    ShowRange(w, 0, 3600);
                    w.PageControl1->SetActivePage(w.TabSheet_Graphics);
                    w.Button_PrintClick(nullptr);
                }
                const UnicodeString job = w.printer->LastJobFile();
                ASSERT_NE(job, before);
                EXPECT_EQ(LayoutProblems(p.tree, p.combo, printed, job), "");
                for (int axis = 0; axis < 3; ++axis)
                    EXPECT_EQ(printed(axis), "Aufnehmer 1024-" + std::to_string(axis + 1));
                // The period's start, time and date on one row: that of the
                // measurement, or (the marked row of the third part) of its
                // worst event, past midnight.
                ASSERT_TRUE(printed(7) && printed(8));
                // Only the length is checked, eight characters as in 23:59:59, because the worst
                // event has a different time from the measurement. The assertion above makes the
                // dereference valid.
                EXPECT_EQ(printed(7)->size(), 8u) << *printed(7);
                // For standards 11 and 15 the storage report shows the worst event and so 29
                // December. Standard 10, and each graphics report, shows the measurement's own 28
                // December in the current date form.
                const bool worstEvent = c.standard != 10 && p.storage;
                EXPECT_EQ(*printed(8), worstEvent ? DateToStr(EncodeDate(2026, 12, 29)).ToUtf8()
                                                  : std::string(form.date));
            }
        }
}

TEST(ReportLayout, WindTurbineReport) {
    for (const DateFormT& form : kDateForms) {
        SCOPED_TRACE(form.name);
        const DateFormScope scope(form.settings);
        wind3834_rig::Rig rig(wind3834_rig::Options(171));
        TForm_Pellam3834& w = *rig.form;
        PdfSpool spool(w.printer);
        const MeasurementModeT mode(103);
        ResultT& r = StoreLongResult(w, mode);
        // These fields are set after storing, through the reference to the stored object, so they
        // are in place when the report is printed.
        r.place = 1;
        r.highPass = static_cast<double>(mode.GetLowerBandLimit(mode.place));
        r.lowPass = static_cast<double>(mode.GetUpperBandLimit(mode.place));
        // The total of 12.375 and all three axis values, 10.5 to 12.125, lie between these two
        // limits.
        r.zoneLimit1 = 10.3;
        r.zoneLimit2 = 20.5;
        r.mtvvTime = 30;
        // Rows count from 0, so the last one is RowCount() - 1. It must be selected before
        // PrintReport, which is called directly here and not through a print button.
        w.StringGrid_Storage->SetRow(w.StringGrid_Storage->RowCount() - 1);
        TReportTree* tree = w.Frame_Config_Report->ReportTree1;
        const report_layout::PrintedTexts printed(tree);
        w.PrintReport();
        const UnicodeString job = w.printer->LastJobFile();
        ASSERT_FALSE(job.IsEmpty());
        EXPECT_EQ(LayoutProblems(tree, w.ComboBox_ReportTree1, printed, job), "");
        EXPECT_EQ(printed(44), std::string(form.date));
        EXPECT_EQ(printed(43), std::string("23:59:59"));
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(printed(axis), "Aufnehmer 1024-" + std::to_string(axis + 1));
    }
}

} // namespace
