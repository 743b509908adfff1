// The Analyse page's value table, the periodic CSV to the e-mail outputs and
// the window drawn with its pages.
#include "Din4150Rig.h"

#include "Grids.h"
#include "MaskEdit.h"
#include "ReporterLog.h"
#include "SysUtils.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// The number as the table writes it: fixed decimals in the user's mark.
std::string FixedText(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    const char mark = static_cast<char>(UserFormatSettings().DecimalSeparator);
    for (char& c : s)
        if (c == '.')
            c = mark;
    return s;
}

} // namespace

TEST(Din4150AnalysisTable, ValuesComeFromTheCriticalAxis) {
    din4150_rig::Rig rig(din4150_rig::Options(132));
    auto& w = *rig.form;
    const double value = 4.25, freq = 12.5, limit = 6.8;
    w.shown_critical_axis = 1;
    auto* critical = w.axis_channels[1];
    critical->eventMaxValue = value;
    critical->eventDominantFrequency = freq;
    critical->eventGuideValue = limit;
    critical->eventSpare = 100.0 * value / limit;
    w.axis_channels[0]->eventDominantFrequency = 33.0;
    w.FillAnalysisValues(1);
    w.FillAnalysisValues(0);
    TStringGrid* own = w.analysis_axes[1].table;
    TStringGrid* other = w.analysis_axes[0].table;
    EXPECT_EQ(own->Cells[0][1].ToUtf8(), "Max. im Zeitbereich: ");
    EXPECT_EQ(own->Cells[1][1].ToUtf8(), FixedText(value, 3) + " mm/s");
    EXPECT_EQ(own->Cells[1][2].ToUtf8(), FixedText(freq, 3) + " Hz");
    EXPECT_EQ(own->Cells[0][3].ToUtf8(), "Grenzwert bei " + FixedText(freq, 3) + " Hz: ");
    EXPECT_EQ(own->Cells[1][3].ToUtf8(), FixedText(limit, 3) + " mm/s");
    EXPECT_EQ(own->Cells[1][5].ToUtf8(), FixedText(100.0 * value / limit, 2) + " %");
    // Another axis names the critical one and its own frequency.
    EXPECT_EQ(other->Cells[0][1].ToUtf8(), "Max. im Zeitbereich (Y - Achse): ");
    EXPECT_EQ(other->Cells[0][5].ToUtf8(), "Messwert / Grenzwert (Y - Achse): ");
    EXPECT_EQ(other->Cells[0][3].ToUtf8(), "Grenzwert bei " + FixedText(33.0, 3) + " Hz: ");
    EXPECT_EQ(other->Cells[1][1].ToUtf8(), FixedText(value, 3) + " mm/s");

    // Reset empties the cells and puts the charts into their live ranges.
    w.ResetAnalysis();
    EXPECT_EQ(own->Cells[1][1].ToUtf8(), "");
    EXPECT_NEAR(w.analysis_axes[0].time_chart->BottomAxis()->Minimum(), 0, 1e-9);
    EXPECT_NEAR(w.analysis_axes[0].time_chart->BottomAxis()->Maximum() * 86400, 10, 1e-6);
}

TEST(Din4150AnalysisTable, NoRowOrAMissingFileShowsTheEmptyView) {
    din4150_rig::Rig rig(din4150_rig::Options(132));
    auto& w = *rig.form;
    w.ShowSelectedEvent();
    for (int a = 0; a < 3; ++a) {
        EXPECT_FALSE(w.analysis_axes[a].time_chart->Visible());
        EXPECT_TRUE(w.analysis_axes[a].no_data->Visible());
    }
    EXPECT_EQ(w.analysis_axes[0].no_data->Caption().ToUtf8(), "Bitte waehlen Sie ein Ereignis.");
}

TEST(Din4150PeriodicCsv, SavePeriodIsAtLeastOneMinute) {
    din4150_rig::Rig rig(din4150_rig::Options(131));
    auto& w = *rig.form;
    w.MaskEdit_SavePeriod->SetText("00:00:30");
    EXPECT_EQ(w.MaskEdit_SavePeriod->Text().ToUtf8(), "00:01:00");
    EXPECT_EQ(w.Timer_SavePeriod->Interval(), 60000u);
    w.MaskEdit_SavePeriod->SetText("02:00:00");
    EXPECT_EQ(w.Timer_SavePeriod->Interval(), 7200000u);
}

TEST(Din4150PeriodicCsv, TheCompleteFileGoesToEveryOutput) {
    din4150_rig::Rig rig(din4150_rig::Options(131));
    auto& w = *rig.form;
    TempDirT dir("din4150csv");
    ReporterLog mail(3, "Mail");
    w.file_outputs.push_back(&mail);
    auto r = std::make_unique<ResultT>();
    r->number = 1;
    r->timeDataFile = "/elsewhere/Event_1.dat";
    w.measurementStorage.push_back(std::move(r));
    w.storageFilePath = "/elsewhere/store.csv";

    // Without an event list nothing is written.
    w.event_folder = UnicodeString((dir.path() + "/").c_str());
    w.Timer_SavePeriodTimer(nullptr);
    EXPECT_TRUE(mail.events.empty());

    w.asd_file = UnicodeString((dir.path() + "/run.asd").c_str());
    w.Timer_SavePeriodTimer(nullptr);
    w.Timer_SavePeriodTimer(nullptr);
    ASSERT_EQ(mail.events.size(), 2u);
    std::string first = mail.events[0].substr(5), second = mail.events[1].substr(5);
    EXPECT_NE(first, second); // a second file never takes the first one's name
    for (const std::string& f : {first, second}) {
        EXPECT_EQ(f.substr(0, dir.path().size()), dir.path());
        EXPECT_EQ(std::filesystem::path(f).extension(), ".csv");
        EXPECT_TRUE(std::filesystem::exists(f));
        EXPECT_GT(std::filesystem::file_size(f), 0u);
    }
    // The window's storage file and the data-file names stay.
    EXPECT_EQ(w.storageFilePath.ToUtf8(), "/elsewhere/store.csv");
    EXPECT_EQ(w.measurementStorage[0]->timeDataFile.ToUtf8(), "/elsewhere/Event_1.dat");

    // A folder that cannot be created skips the tick.
    mail.events.clear();
    w.event_folder = "/proc/no/such/";
    w.Timer_SavePeriodTimer(nullptr);
    EXPECT_TRUE(mail.events.empty());
    w.file_outputs.clear();
}

TEST(Din4150WindowPicture, GraphicsAndAnalysePagesDrawToPng) {
    din4150_rig::Rig rig(din4150_rig::Options(132));
    auto& w = *rig.form;
    TempDirT dir("din4150png");
    for (TTabSheet* page : {w.TabSheet_Graphics, w.TabSheet_Analyze}) {
        w.PageControl1->SetActivePage(page);
        const std::string png = dir.file(page->Name().ToUtf8() + ".png");
        ASSERT_TRUE(w.DrawToPng(UnicodeString(png.c_str())));
        EXPECT_GT(std::filesystem::file_size(png), 0u);
        if (const char* keep = std::getenv("MODE_WINDOW_PNG_DIR"))
            w.DrawToPng(
                UnicodeString((std::string(keep) + "/" + page->Name().ToUtf8() + ".png").c_str()));
    }
    for (const char* name :
         {"Chart_Overview", "Series4", "ChartTool_Cursor", "MaskEdit_SavePeriod", "Chart1_Time_K1",
          "Series_t1_K2", "StringGrid_Analyze_K3", "ChartTool_f1ColorLine_K1", "TabSheet_Signal_2"})
        EXPECT_NE(w.FindComponent(name), nullptr) << name;
}
