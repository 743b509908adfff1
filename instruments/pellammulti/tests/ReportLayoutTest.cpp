// The multichannel templates printed to PDF as the windows print them, with a
// stored measurement of 28.12.2026 23:59:59 in the German and the English
// date form, read back word by word: no two texts cover one another, none
// runs off the page, and each variable prints what the window's own print
// handler gives for it.
#include "EvalProtocol.h"
#include "Frame_Config_Report.h"
#include "ModeWindowRig.h"
#include "Printers.h"
#include "ReportCheck.h"
#include "ReportLayoutCheck.h"
#include "ReportTree.h"
#include "SysUtils.h"

#include "DateUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using mode_rig::ModeRig;
using mode_rig::ModeRigOptions;

// The user's date form for one test, restored afterwards.
class DateFormScope {
public:
    explicit DateFormScope(const TFormatSettings& settings) { SetUserFormatSettings(settings); }
    ~DateFormScope() { SetUserFormatSettings(saved_); }
    DateFormScope(const DateFormScope&) = delete;
    DateFormScope& operator=(const DateFormScope&) = delete;

private:
    const TFormatSettings saved_ = TFormatSettings::Create();
};

struct DateFormT {
    const char* name;
    TFormatSettings settings;
    const char* date;
};

const DateFormT kDateForms[] = {{"German", TFormatSettings::German(), "28.12.2026"},
                                {"English", TFormatSettings::English(), "28/12/2026"}};

// A measurement of every axis with long sensor names and values.
template <class Window> ResultT& StoreLongResult(Window& w, const MeasurementModeT& mode) {
    auto owned = std::make_unique<ResultT>();
    ResultT& r = *owned;
    r.mode = &mode;
    r.total = 12.375;
    r.time = EncodeDate(2026, 12, 28).Val + EncodeTime(23, 59, 59, 0).Val;
    r.duration = 5074;
    r.unitText = UnicodeString::FromUtf8("m/s\xC2\xB2");
    const double values[] = {10.5, 11.75, 12.125};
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
    const ReportNodeInfo* report = report_layout::ChosenReport(tree, combo);
    if (report == nullptr)
        return "no report chosen";
    const auto fields =
        report_layout::FirstPageFields(*report, [&](int index) { return printed(index); });
    return report_layout::Joined(report_layout::Problems(report_layout::ReadPdfText(job), fields));
}

template <class Window> void CheckStorageReport(unsigned type, unsigned modeId) {
    for (const DateFormT& form : kDateForms) {
        SCOPED_TRACE(form.name);
        const DateFormScope scope(form.settings);
        // The templates are built in the date form they print in.
        ModeRig<Window> rig(ModeRigOptions(type));
        auto& w = *rig.form;
        ASSERT_NE(w.printer, nullptr);
        PdfSpool spool(w.printer);
        const MeasurementModeT mode(modeId);
        const ResultT& r = StoreLongResult(w, mode);
        EXPECT_EQ(DateToStr(r.time).ToUtf8(), form.date);
        TReportTree* tree = w.Frame_Config_Report->ReportTree1;
        const report_layout::PrintedTexts printed(tree);
        w.PageControl1->SetActivePage(w.TabSheet_Storage);
        w.Button_PrintClick(w.BitBtn_Print_Storage);
        const UnicodeString job = w.printer->LastJobFile();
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
}

} // namespace
