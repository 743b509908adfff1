// The Analyse page's value table, the periodic CSV to the e-mail outputs and
// the window drawn with its pages.
#include "Din4150Rig.h"

#include "Chart.h"
#include "Clipboard.h"
#include "ComCtrls.h"
#include "Grids.h"
#include "Frame_Config_Report.h"
#include "Graphics.h"
#include "MaskEdit.h"
#include "Printers.h"
#include "ReportCheck.h"
#include "ReportTree.h"
#include "ReportVariables.h"
#include "ReporterLog.h"
#include "SysUtils.h"
#include "TempDir.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

namespace {

// A DIN 4150-3 store whose event is shown on axis Y as its critical axis,
// with the charts visible as the event view leaves them.
class Din4150AxisPicture : public ::testing::Test {
protected:
    Din4150AxisPicture() : rig(din4150_rig::Options(132)) {
        auto& w = *rig.form;
        mode.standard = 11;
        auto r = std::make_unique<ResultT>();
        r->mode = &mode;
        w.measurementStorage.push_back(std::move(r));
        w.shown_critical_axis = 1;
        for (auto& ax : w.analysis_axes) {
            ax.time_chart->SetVisible(true);
            ax.spectrum_chart->SetVisible(true);
        }
        w.analysis_axes[1].guide_chart->SetVisible(true);
        w.envelope_times = std::make_unique<double[]>(1);
        w.spectrum_freqs = std::make_unique<float[]>(1);
        auto* c = w.axis_channels[1];
        c->eventMaxValue = 7.5;
        c->eventDominantFrequency = 12.0;
        c->eventGuideValue = 5.0;
    }
    std::unique_ptr<TBitmap> Picture(int axis) {
        TBitmap* p = nullptr;
        rig.form->BuildAxisPicture(axis, p);
        return std::unique_ptr<TBitmap>(p);
    }
    din4150_rig::Rig rig;
    MeasurementModeT mode{0};
};

// Pixels of the colour right of the guide chart, in the band of the
// percentage line (70 pixels below the texts' start, 20 below the chart's top).
int PercentBoxPixels(const TBitmap& p, int guideWidth, int guideHeight, TColor colour) {
    const TColor rgb = ColorToRGB(colour);
    const int top = p.Height() - guideHeight + 90;
    int n = 0;
    for (int y = top; y < top + 16 && y < p.Height(); ++y)
        for (int x = guideWidth + 1; x < p.Width() - 1; ++x)
            n += p.Pixel(x, y) == rgb;
    return n;
}

} // namespace

TEST_F(Din4150AxisPicture, TheCriticalAxisAddsTheGuideChartAndItsPercentageBox) {
    auto& w = *rig.form;
    const auto& y = w.analysis_axes[1];
    const int t = y.time_chart->Height(), s = y.spectrum_chart->Height(),
              g = y.guide_chart->Height();
    struct Case {
        double percent;
        TColor box;
    };
    // Red from 100 %, yellow from 50 %, otherwise neither.
    for (const Case& c : {Case{150, clRed}, Case{100, clRed}, Case{60, clYellow},
                          Case{50, clYellow}, Case{30, clNone}}) {
        SCOPED_TRACE(c.percent);
        w.axis_channels[1]->eventSpare = c.percent;
        auto p = Picture(1);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Width(), y.time_chart->Width());
        EXPECT_EQ(p->Height(), t + 30 + s + 30 + g);
        const int gw = y.guide_chart->Width();
        const int red = PercentBoxPixels(*p, gw, g, clRed);
        const int yellow = PercentBoxPixels(*p, gw, g, clYellow);
        EXPECT_EQ(red > 0, c.box == clRed);
        EXPECT_EQ(yellow > 0, c.box == clYellow);
        // The frame is black.
        EXPECT_EQ(p->Pixel(0, p->Height() / 2), ColorToRGB(clBlack));
    }

    // Another axis: time and spectrum chart only.
    auto other = Picture(0);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->Height(), w.analysis_axes[0].time_chart->Height() + 30 +
                                   w.analysis_axes[0].spectrum_chart->Height());
    // The critical axis without its guide chart, or hidden charts: none.
    w.analysis_axes[1].guide_chart->SetVisible(false);
    EXPECT_EQ(Picture(1), nullptr);
    w.analysis_axes[2].spectrum_chart->SetVisible(false);
    EXPECT_EQ(Picture(2), nullptr);
}

TEST_F(Din4150AxisPicture, CopyPutsThePictureOfTheActiveAxisTabOnTheClipboard) {
    auto& w = *rig.form;
    Clipboard()->Reset();
    w.PageControl_Analyze->SetActivePage(w.TabSheet_Info);
    w.BitBtn_ChartOutClick(nullptr);
    EXPECT_FALSE(Clipboard()->HasFormat(CF_BITMAP));
    w.PageControl_Analyze->SetActivePage(w.TabSheet_Signal_1);
    w.BitBtn_ChartOutClick(nullptr);
    TBitmap copied;
    ASSERT_TRUE(Clipboard()->GetBitmap(copied));
    auto expected = Picture(0);
    EXPECT_EQ(copied.Width(), expected->Width());
    EXPECT_EQ(copied.Height(), expected->Height());
    Clipboard()->Reset();
}

namespace {

// The variable's picture printed alone in a report of the window's tree.
UnicodeString PrintPicture(TForm_Pellam4150& w, TPrinter& printer, int index,
                           std::unique_ptr<PrintableReportVariable> picture) {
    TReportTree* tree = w.Frame_Config_Report->ReportTree1;
    const auto handler = tree->OnPrintVariable;
    tree->OnPrintVariable = [&](TObject* sender, int i, PrintableReportVariable*& var) {
        if (i == index && picture)
            var = picture.release();
        else
            handler(sender, i, var);
    };
    const UnicodeString job =
        PrintPictureReport(tree, w.ComboBox_ReportTree1, &printer, index, 20, 20);
    tree->OnPrintVariable = handler;
    return job;
}

} // namespace

// The critical axis' picture prints as lines and text: its axis labels, the
// units, the head and the deciding values stand as words where the bitmap
// shows them, scaled to the printer.
TEST_F(Din4150AxisPicture, TheAxisPicturePrintsItsTextsAsText) {
    auto& w = *rig.form;
    // A printer of the test's own: the process printer keeps its last job.
    TPrinter printer;
    PdfSpool spool(&printer);
    w.axis_channels[1]->eventSpare = 60;
    TBitmap* bitmap = nullptr;
    std::unique_ptr<TVectorPicture> drawing;
    w.BuildAxisPicture(1, bitmap, &drawing);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->Width(), bitmap->Width());
    EXPECT_EQ(drawing->Height(), bitmap->Height());
    const UnicodeString job = PrintPicture(
        w, printer, 105, std::make_unique<ChartReportVariable>(bitmap, std::move(drawing)));
    ASSERT_FALSE(job.IsEmpty());
    EXPECT_EQ(PdfImageCount(job), 0);

    const auto& y = w.analysis_axes[1];
    const int width = y.time_chart->Width();
    const int t = y.time_chart->Height(), s = y.spectrum_chart->Height(),
              g = y.guide_chart->Height();
    std::vector<PictureTextT> texts;
    AddChartLabelTexts(texts, y.time_chart, 0, 0);
    AddChartLabelTexts(texts, y.spectrum_chart, 0, t + 30);
    AddChartLabelTexts(texts, y.guide_chart, 0, t + 30 + s + 30);
    ASSERT_GE(texts.size(), 8u);
    // The unit at the foot of each chart's value axis, the head on top.
    TCanvas measure;
    measure.Font.SetHeight(14);
    const int line = measure.TextHeight("Ay");
    for (int bottom : {t, t + 30 + s, t + 30 + s + 30 + g})
        texts.push_back({"mm/s", 5, bottom - 40, line});
    texts.push_back({"Y", width - 274, 1, line});
    // The deciding values right of the guide chart, 20 pixels apart, each
    // after its label in the font of 14 pixels.
    const int x = y.guide_chart->Width() + 5;
    const int top = t + 30 + s + 30 + 20;
    texts.push_back({"Max.", x, top, line});
    texts.push_back({FixedText(7.5, 3), x + measure.TextWidth("Max. im Zeitbereich: "), top, line});
    texts.push_back(
        {FixedText(12.0, 3), x + measure.TextWidth("Max. im Frequenzbereich: "), top + 20, line});
    texts.push_back({"Grenzwert", x, top + 40, line});
    // The ratio in its box, bold, 5 pixels into the box, which starts a
    // pixel after the label measured in bold, 12 pixels high.
    measure.Font.SetHeight(12);
    measure.Font.Style = TFontStyles{fsBold};
    texts.push_back({FixedText(60.0, 2), x + measure.TextWidth("Messwert / Grenzwert: ") + 1 + 5,
                     top + 70, measure.TextHeight("Ay")});
    ExpectPictureTexts(job, PicturePlaceT{20, 20}, texts);
}

TEST(Din4150AnalysisNavigation, ZoomButtonsZoomTheirChartAxis) {
    din4150_rig::Rig rig(din4150_rig::Options(132));
    auto& w = *rig.form;
    w.SetSpectrumRange(0, 2);
    struct Case {
        const char* in;
        const char* out;
        int kind; // navigator of the Z axis
    };
    const Case cases[] = {{"VrBButton_t1ZoomIn_K3", "VrBButton_t1ZoomOut_K3", 0},
                          {"VrBButton_Y1ZoomIn_K3", "VrBButton_Y1ZoomOut_K3", 1},
                          {"VrBButton_f2ZoomIn_K3", "VrBButton_f2ZoomOut_K3", 2},
                          {"VrBButton_Y2ZoomIn_K3", "VrBButton_Y2ZoomOut_K3", 3},
                          {"VrBButton_Y3ZoomIn_K3", "VrBButton_Y3ZoomOut_K3", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        AxisNavigatorT* nav = w.AnalysisNav(2, c.kind);
        ASSERT_NE(nav, nullptr);
        ASSERT_NE(nav->axis, nullptr);
        auto span = [&] { return nav->axis->Maximum() - nav->axis->Minimum(); };
        auto* in = dynamic_cast<VAzBitmapButton*>(w.FindComponent(c.in));
        auto* out = dynamic_cast<VAzBitmapButton*>(w.FindComponent(c.out));
        ASSERT_NE(in, nullptr);
        ASSERT_NE(out, nullptr);
        const double before = span();
        in->Click();
        EXPECT_LT(span(), before);
        const double zoomed = span();
        out->Click();
        EXPECT_GT(span(), zoomed);
    }
}

TEST(Din4150AnalysisClosing, ClosingStopsTheRangeWork) {
    din4150_rig::Rig rig(din4150_rig::Options(132));
    auto& w = *rig.form;
    w.time_data_start = 100;
    w.time_data_end = 160;
    w.SetTimeChartRange(-1, 0);
    const double before = w.analysis_axes[0].time_chart->BottomAxis()->Maximum();
    TCloseAction action = caHide;
    w.FormClose(nullptr, action);
    EXPECT_TRUE(w.closing);
    w.SetTimeChartRange(0, 0);
    EXPECT_EQ(w.analysis_axes[0].time_chart->BottomAxis()->Maximum(), before);
}
