// The wind-turbine window's Analyse page: a measured band shown from its
// stored files, the messages for a selection without data, the lazy reading
// of the shown files, the unit texts, the clock switch, the peak tables'
// sorting and track bars, navigation inside the chart rules and the page
// drawn to PNG.
#include "TempDir.h"
#include "Wind3834Rig.h"

#include "Chart.h"
#include "Clipboard.h"
#include "ComCtrls.h"
#include "DateUtils.h"
#include "DialogCheck.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Formathelper.h"
#include "Frame_Config_Report.h"
#include "Graphics.h"
#include "Grids.h"
#include "Printers.h"
#include "ReportCheck.h"
#include "ReportTree.h"
#include "ReportVariables.h"
#include "StdCtrls.h"
#include "VrExtra.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace wind_analyse {

const std::string kSquared = "m/s\xC2\xB2";

// The peak frequency of table row `row` (1..20); -1 for an empty row.
double RowFrequency(TStringGrid* table, int row) {
    const UnicodeString text = table->Cells[1][row].Trim();
    double f = -1;
    if (text.IsEmpty() || !TryStrToFloat(text, f))
        return -1;
    return f;
}

// Writes a time-data file of `seconds` at `rate` values per second in the
// band files' layout: 52-byte lines, times from 0, a sine per axis.
void WriteTimeFile(const std::string& path, double rate, double seconds, TDateTime start,
                   const double (&frequency)[3], const double (&amplitude)[3]) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fprintf(f,
                 "\xEF\xBB\xBF"
                 "Abtastrate = %f Werte pro Sekunde\r\n\r\n",
                 static_cast<double>(static_cast<float>(rate)));
    std::fprintf(f, "Start-Zeitpunkt der Daten: %s %s\r\n\r\n", DateToStr(start).ToUtf8().c_str(),
                 TimeToStr(start).ToUtf8().c_str());
    std::fprintf(f, "Zeit (s)\tMesswert X (%s)\tMesswert Y (%s)\tMesswert Z (%s)\r\n",
                 wind_analyse::kSquared.c_str(), wind_analyse::kSquared.c_str(),
                 wind_analyse::kSquared.c_str());
    const long n = std::lround(rate * seconds);
    for (long i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        double v[3];
        for (int a = 0; a < 3; ++a)
            v[a] = amplitude[a] * std::sin(2 * M_PI * frequency[a] * t);
        std::fprintf(f, "%+.7e\t%+.4e\t%+.4e\t%+.4e\r\n", t, v[0], v[1], v[2]);
    }
    std::fclose(f);
}

// Writes a spectrum file of `lines` + 1 lines from 0 Hz in steps of df: a
// low carpet with one peak per axis at the given line.
void WriteSpectrumFile(const std::string& path, double rate, int lines, double df,
                       const int (&peakLine)[3], const double (&peak)[3]) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fprintf(f,
                 "\xEF\xBB\xBF"
                 "Abtastrate = %f Werte pro Sekunde\r\n\r\n\r\n",
                 rate);
    std::fprintf(f, "bei Frequenz f (Hz)\tMesswert X (%s)\tMesswert Y (%s)\tMesswert Z (%s)\r\n",
                 wind_analyse::kSquared.c_str(), wind_analyse::kSquared.c_str(),
                 wind_analyse::kSquared.c_str());
    for (int k = 0; k <= lines; ++k) {
        double v[3];
        for (int a = 0; a < 3; ++a)
            v[a] = k == peakLine[a] ? peak[a] : 0.001 * (1 + (k % 3));
        std::fprintf(f, "%+.7e\t%+.4e\t%+.4e\t%+.4e\r\n", k * df, v[0], v[1], v[2]);
    }
    std::fclose(f);
}

// A window of a type with stored band results whose files the test wrote.
struct StoredPage {
    explicit StoredPage(unsigned type = 171) : rig(wind3834_rig::Options(type)), w(*rig.form) {
        w.BindAnalysePage();
    }
    // A stored result of the catalogue mode naming the files (empty: none).
    ResultT& Store(int modeId, const std::string& time, const std::string& spectrum) {
        modes.push_back(std::make_unique<MeasurementModeT>(static_cast<unsigned>(modeId)));
        auto r = std::make_unique<ResultT>();
        r->mode = modes.back().get();
        r->time = Start();
        r->timeDataFile = time.empty() ? UnicodeString() : UnicodeString(time.c_str());
        r->fftDataFile = spectrum.empty() ? UnicodeString() : UnicodeString(spectrum.c_str());
        w.AddToStorage(std::move(r));
        return *w.measurementStorage.back();
    }
    void Select(int row) {
        w.StringGrid_Storage->SetRow(row);
        w.PageControl1->SetActivePage(w.TabSheet_Analyze);
        w.UpdateAnalysePage();
    }
    static TDateTime Start() { return EncodeDate(2025, 9, 1).Val + EncodeTime(9, 30, 0, 0).Val; }
    std::string NoData(int axis) const {
        TLabel* label = w.AxisChannels[axis]->Label_NoData;
        return label->Visible() ? label->Caption().ToUtf8() : std::string("(hidden)");
    }

    wind3834_rig::Rig rig;
    TForm_Pellam3834& w;
    TempDirT dir{"wind3834analyse"};
    std::vector<std::unique_ptr<MeasurementModeT>> modes;
};

} // namespace wind_analyse

TEST(Wind3834AnalysePage, AMeasuredBandShowsItsSpectrumPeaksAtTheSineFrequencies) {
    wind3834_rig::Rig rig(wind3834_rig::Options(171));
    TForm_Pellam3834& w = *rig.form;
    w.BindAnalysePage();
    mode_rig::AssignAll(rig);
    const double frequencies[3] = {120.0, 250.0, 440.0};
    const double amplitudes[3] = {1.0, 2.0, 0.5};
    for (int a = 0; a < 3; ++a)
        rig.SetSine(a, amplitudes[a], frequencies[a]);
    // Gearbox, upper acceleration band (10 to 2000 Hz): one second's wait.
    ASSERT_TRUE(wind3834_rig::Click(w, 138));
    w.ChooseMeasurement();
    ASSERT_EQ(wind3834_rig::RunFor(rig, 4.0), 0);
    ASSERT_EQ(w.measurementStorage.size(), 1u);
    const ResultT& r = *w.measurementStorage[0];
    ASSERT_FALSE(r.fftDataFile.IsEmpty());
    ASSERT_FALSE(r.timeDataFile.IsEmpty());

    w.StringGrid_Storage->SetRow(1);
    // As the user's change to the page does.
    w.PageControl1->SetActivePage(w.TabSheet_Analyze);
    w.PageControl1->OnChange(w.PageControl1);
    for (int a = 0; a < 3; ++a) {
        Pellam3834Channel& channel = *w.AxisChannels[a];
        SCOPED_TRACE(a);
        ASSERT_TRUE(channel.Chart_Frequenz->Visible());
        ASSERT_TRUE(channel.Chart_Time->Visible());
        EXPECT_FALSE(channel.Label_NoData->Visible());
        // The largest peak of the averaged spectrum is the axis' sine.
        ASSERT_GE(channel.PeakBins[0], 0);
        const double df = channel.Bands[1].frequencyResolution;
        EXPECT_NEAR(channel.PeakFrequencies[0], frequencies[a], 2 * df);
        EXPECT_NEAR(wind_analyse::RowFrequency(channel.PeakTable, 1), frequencies[a], 2 * df);
        // The band's range bounds the frequency axis.
        EXPECT_GE(channel.Chart_Frequenz->BottomAxis()->Minimum(), 10 - 1e-9);
        EXPECT_LE(channel.Chart_Frequenz->BottomAxis()->Maximum(), 2000 + 1e-9);
        // The band signal is drawn (its level is the band chain's; the
        // stored-file cases check the drawing against a known signal).
        TChartValueList* ys = channel.Series_t->YValues();
        ASSERT_GT(ys->Count(), 0);
        double top = 0;
        for (int i = 0; i < ys->Count(); ++i)
            top = std::max(top, std::fabs(ys->Value(i)));
        EXPECT_GT(top, 0.5 * amplitudes[a]);
        EXPECT_EQ(channel.Label_fYAxis->Caption().ToUtf8(), wind_analyse::kSquared);
    }
    const std::string info = w.Label_Info_FileName->Caption().ToUtf8();
    EXPECT_NE(info.find("Zeitdaten befinden sich in Datei:\n" + r.timeDataFile.ToUtf8()),
              std::string::npos)
        << info;
    EXPECT_NE(info.find("FFT-Daten befinden sich in Datei:\n" + r.fftDataFile.ToUtf8()),
              std::string::npos)
        << info;
    EXPECT_TRUE(w.TrackBar_PeakCutProz->Enabled());
    EXPECT_TRUE(w.BitBtn_ChartOut->Enabled());

    // The page as the user sees it, and each axis' report picture.
    TempDirT dir("wind3834analysepng");
    const std::string png = dir.file("analyse.png");
    ASSERT_TRUE(w.DrawToPng(UnicodeString(png.c_str())));
    EXPECT_GT(std::filesystem::file_size(png), 0u);
    for (int variable = 104; variable <= 106; ++variable) {
        std::unique_ptr<PrintableReportVariable> picture(w.GetReportPicture(variable));
        auto* bmp = dynamic_cast<BMPReportVariable*>(picture.get());
        ASSERT_NE(bmp, nullptr) << variable;
        const int axis = variable - 104;
        // Both charts one above the other, the peak list beside them.
        EXPECT_EQ(bmp->bitmap->Height(), w.AxisChannels[axis]->Chart_Time->Height() + 30 +
                                             w.AxisChannels[axis]->Chart_Frequenz->Height());
        EXPECT_EQ(bmp->bitmap->Width(), w.AxisChannels[axis]->Chart_Time->Width() + 10);
    }

    // The X axis' picture prints as lines and text: the charts' labels, the
    // head and the units stand as words where the bitmap shows them.
    // A printer of the test's own: the process printer keeps its last job.
    TPrinter printer;
    PdfSpool spool(&printer);
    const UnicodeString job = PrintPictureReport(w.Frame_Config_Report->ReportTree1,
                                                 w.ComboBox_ReportTree1, &printer, 104, 20, 20);
    ASSERT_FALSE(job.IsEmpty());
    EXPECT_EQ(PdfImageCount(job), 0);
    Pellam3834Channel& x = *w.AxisChannels[0];
    const int width = x.Chart_Time->Width();
    const int timeHeight = x.Chart_Time->Height();
    const int height = timeHeight + 30 + x.Chart_Frequenz->Height();
    std::vector<PictureTextT> texts;
    AddChartLabelTexts(texts, x.Chart_Time, 0, 0);
    AddChartLabelTexts(texts, x.Chart_Frequenz, 0, timeHeight + 30);
    ASSERT_GE(texts.size(), 8u);
    TCanvas measure;
    measure.Font.SetHeight(14);
    const int line = measure.TextHeight("Ay");
    texts.push_back({"X", width - 274, 1, line});
    texts.push_back({wind_analyse::kSquared, 5, timeHeight - 30, line});
    texts.push_back({wind_analyse::kSquared, 5, height - 30, line});
    ExpectPictureTexts(job, PicturePlaceT{20, 20}, texts);
}

TEST(Wind3834AnalysePage, ASelectionWithoutDataAsksForAnEvent) {
    wind_analyse::StoredPage page;
    page.Select(0);
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(page.NoData(a), "Bitte waehlen Sie ein Ereignis.") << a;
        EXPECT_FALSE(page.w.AxisChannels[a]->Chart_Time->Visible());
        EXPECT_FALSE(page.w.AxisChannels[a]->Chart_Frequenz->Visible());
    }
    EXPECT_TRUE(page.w.Label_Info_FileName->Caption().IsEmpty());
    // The strip stays, but without charts there is nothing to mark or copy.
    EXPECT_TRUE(page.w.TrackBar_PeakCutProz->Visible());
    EXPECT_FALSE(page.w.TrackBar_PeakCutProz->Enabled());
    EXPECT_FALSE(page.w.BitBtn_ChartOut->Enabled());
    EXPECT_EQ(page.w.GetReportPicture(104), nullptr);

    // A stored result that names no file.
    page.Store(103, "", "");
    page.Select(1);
    for (int a = 0; a < 3; ++a)
        EXPECT_EQ(page.NoData(a), "Bitte waehlen Sie ein Ereignis.") << a;
    EXPECT_TRUE(page.w.ShownTimeDataFile.IsEmpty());

    // On the "Info" tab the strip is hidden.
    page.w.PageControl_Analyze->SetActivePage(page.w.TabSheet_Info);
    page.w.UpdateAnalysePage();
    EXPECT_FALSE(page.w.TrackBar_PeakCutProz->Visible());
    EXPECT_FALSE(page.w.BitBtn_ChartOut->Visible());
}

TEST(Wind3834AnalysePage, FilesTheReadersRefuseShowTheFormatMessageAndAreReadAgainLater) {
    wind_analyse::StoredPage page;
    const std::string missing = page.dir.file("Event_1.dat");
    const std::string start = page.dir.file("Event_2.dat");
    for (const auto& [time, spectrum] : std::vector<std::pair<std::string, std::string>>{
             {missing, ""}, {"", page.dir.file("absent_fft.dat")}}) {
        page.Store(103, time, spectrum);
        page.Select(static_cast<int>(page.w.measurementStorage.size()));
        for (int a = 0; a < 3; ++a)
            EXPECT_EQ(page.NoData(a), "Daten liegen nicht im Brannok-Analyse-Format vor.")
                << time << spectrum;
        EXPECT_TRUE(page.w.Label_Info_FileName->Caption().IsEmpty());
        // Nothing counts as shown, so the next look reads again.
        EXPECT_TRUE(page.w.ShownTimeDataFile.IsEmpty());
        EXPECT_TRUE(page.w.ShownSpectrumFile.IsEmpty());
    }
    // A refused spectrum is not covered up by a readable time-data file.
    const double f[3] = {1, 2, 3};
    const double amp[3] = {1, 1, 1};
    wind_analyse::WriteTimeFile(start, 50, 6, wind_analyse::StoredPage::Start(), f, amp);
    page.Store(103, start, page.dir.file("absent2_fft.dat"));
    page.Select(3);
    EXPECT_EQ(page.NoData(0), "Daten liegen nicht im Brannok-Analyse-Format vor.");
    EXPECT_FALSE(page.w.AxisChannels[0]->Chart_Time->Visible());
    // No file was written or removed by looking.
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_FALSE(std::filesystem::exists(page.dir.file("absent_fft.dat")));
    EXPECT_TRUE(std::filesystem::exists(start));
}

TEST(Wind3834AnalysePage, ATimeFileWithoutSpectrumShowsTheTwentySecondRule) {
    wind_analyse::StoredPage page;
    const std::string time = page.dir.file("Event_1.dat");
    const double f[3] = {0.5, 1.0, 2.0};
    const double amp[3] = {0.2, 0.4, 0.8};
    wind_analyse::WriteTimeFile(time, 100, 10, wind_analyse::StoredPage::Start(), f, amp);
    page.Store(103, time, "");
    page.Select(1);
    const std::string rule =
        "Zu diesem Ereignis sind keine FFT-Daten vorhanden. \nDie Abspeicherung "
        "von FFT-Daten erfolgt fruehestens \n20 Sekunden nach dem Start der "
        "betreffenden Messung.";
    for (int a = 0; a < 3; ++a) {
        Pellam3834Channel& channel = *page.w.AxisChannels[a];
        SCOPED_TRACE(a);
        ASSERT_TRUE(channel.Label_NoFFTData->Visible());
        EXPECT_EQ(channel.Label_NoFFTData->Caption().ToUtf8(), rule);
        EXPECT_FALSE(channel.Label_NoData->Visible());
        EXPECT_TRUE(channel.Chart_Time->Visible());
        // The first 5 s of the band signal, at most the sine's amplitude.
        TChartValueList* ys = channel.Series_t->YValues();
        ASSERT_GT(ys->Count(), 0);
        double top = 0;
        for (int i = 0; i < ys->Count(); ++i)
            top = std::max(top, std::fabs(ys->Value(i)));
        EXPECT_NEAR(top, amp[a], 0.05 * amp[a]);
        EXPECT_EQ(channel.Label_tYAxis->Caption().ToUtf8(), wind_analyse::kSquared);
        EXPECT_EQ(channel.VrPowerButton_TimeOrClock->Caption().ToUtf8(),
                  "Zeit seit Start (hh:mm:ss)");
    }
    EXPECT_EQ(page.w.ShownTimeDataFile.ToUtf8(), time);
    EXPECT_EQ(page.w.Label_Info_FileName->Caption().ToUtf8(),
              "Zeitdaten befinden sich in Datei:\n" + time + "\n");
    // The picture carries the rule, as the page does: dark text from 150
    // pixels above its bottom, three lines.
    const auto darkInRule = [](TBitmap& b) {
        int dark = 0;
        for (int y = b.Height() - 150; y < b.Height() - 105; ++y)
            for (int x = 65; x < 300; ++x) {
                const TColor c = b.Canvas().Pixel(x, y);
                if ((c & 0xFF) < 80 && ((c >> 8) & 0xFF) < 80 && ((c >> 16) & 0xFF) < 80)
                    ++dark;
            }
        return dark;
    };
    std::unique_ptr<TBitmap> picture(page.w.BuildChartBitmap(0));
    ASSERT_NE(picture, nullptr);
    page.w.AxisChannels[0]->Label_NoFFTData->SetVisible(false);
    std::unique_ptr<TBitmap> without(page.w.BuildChartBitmap(0));
    ASSERT_NE(without, nullptr);
    EXPECT_GT(darkInRule(*picture), darkInRule(*without) + 50);
    page.w.AxisChannels[0]->Label_NoFFTData->SetVisible(true);

    // The first look reads 0 to 5 s; zooming the time axis out reads the
    // rest of the file behind it.
    ASSERT_FALSE(page.w.WindState.storedTimes.empty());
    EXPECT_LE(page.w.WindState.storedTimes.back(), 5.0f);
    VAzBitmapButton* out = page.w.AxisChannels[0]->VrBButton_tZoomOut;
    for (int i = 0; i < 3; ++i)
        out->OnClick(out);
    EXPECT_GT(page.w.AxisChannels[0]->TimeAxis->Maximum() * 86400, 5.0);
    EXPECT_GT(page.w.WindState.storedTimes.back(), 9.0f);

    // The same row again reads nothing: a file changed meanwhile is not
    // looked at.
    std::filesystem::remove(time);
    page.Select(1);
    EXPECT_TRUE(page.w.AxisChannels[0]->Chart_Time->Visible());
    EXPECT_EQ(page.w.ShownTimeDataFile.ToUtf8(), time);
}

// A band file cut inside its last line by a crash: the page shows the whole
// lines before the cut, its time axis reaching to the last of them, and says
// once, by name, that the file ended early: not again on zooming out over
// the end, nor when the same result is chosen again.
TEST(Wind3834AnalysePage, ACutTimeFileIsShownUpToItsLastWholeLineAndToldOnce) {
    wind_analyse::StoredPage page;
    const std::string time = page.dir.file("Event_1.dat");
    const double f[3] = {0.5, 1.0, 2.0};
    const double amp[3] = {0.2, 0.4, 0.8};
    // 300 lines, 0 s .. 2.99 s; the last one cut after 32 of its 52 bytes.
    wind_analyse::WriteTimeFile(time, 100, 3, wind_analyse::StoredPage::Start(), f, amp);
    std::string bytes = ReadFileBytes(time);
    bytes.resize(bytes.size() - 20);
    WriteFileBytes(time, bytes);
    page.Store(103, time, "");
    DialogService().Reset();
    page.Select(1);
    EXPECT_TRUE(page.w.AxisChannels[0]->Chart_Time->Visible());
    EXPECT_FALSE(page.w.AxisChannels[0]->Label_NoData->Visible());
    EXPECT_FLOAT_EQ(page.w.TimeDataEndTime, 2.98f);
    EXPECT_FLOAT_EQ(page.w.WindState.timeLimits[1], 2.98f);
    // Blocks of one sample: two points for each line before the last one.
    ASSERT_EQ(page.w.WindState.storedTimes.size(), 2u * 298);
    EXPECT_FLOAT_EQ(page.w.WindState.storedTimes.back(), 2.97f);
    ASSERT_EQ(MessagesShown(), 1);
    const TDialogQuestion& told = DialogService().Asked().back();
    EXPECT_EQ(told.Caption.ToUtf8(), "Warnung");
    EXPECT_NE(told.Text.ToUtf8().find(time), std::string::npos) << told.Text;
    EXPECT_NE(told.Text.ToUtf8().find("endet vorzeitig"), std::string::npos) << told.Text;

    // The time chart asks for 0 s to 20 s.
    EXPECT_EQ(page.w.ReadTimeDataRange(0, 20.0 / 86400, 14), 0);
    EXPECT_EQ(page.w.WindState.storedTimes.size(), 2u * 298);
    page.Select(1);
    EXPECT_EQ(MessagesShown(), 1);
    EXPECT_EQ(ReadFileBytes(time), bytes);
}

TEST(Wind3834AnalysePage, AStoredSpectrumIsReadOnceAndItsPeaksListed) {
    wind_analyse::StoredPage page;
    const std::string time = page.dir.file("Event_1.dat");
    const std::string spectrum = page.dir.file("Event_1_fft.dat");
    const std::string other = page.dir.file("Event_2_fft.dat");
    const double f[3] = {20, 40, 80};
    const double amp[3] = {1, 1, 1};
    wind_analyse::WriteTimeFile(time, 500, 6, wind_analyse::StoredPage::Start(), f, amp);
    // Gearbox band 15 (10 to 2000 Hz): lines of 2 Hz up to 2048 Hz.
    const int lines[3] = {60, 125, 300};
    const double peaks[3] = {3.0, 1.5, 6.0};
    wind_analyse::WriteSpectrumFile(spectrum, 5120, 1024, 2.0, lines, peaks);
    const int otherLines[3] = {500, 500, 500};
    wind_analyse::WriteSpectrumFile(other, 5120, 1024, 2.0, otherLines, peaks);
    page.Store(138, time, spectrum);
    page.Store(138, "", other);
    page.Select(1);
    for (int a = 0; a < 3; ++a) {
        SCOPED_TRACE(a);
        Pellam3834Channel& channel = *page.w.AxisChannels[a];
        EXPECT_NEAR(wind_analyse::RowFrequency(channel.PeakTable, 1), 2.0 * lines[a], 1e-6);
        EXPECT_EQ(channel.PeakTable->Cells[2][0].ToUtf8(), " " + wind_analyse::kSquared);
    }
    EXPECT_EQ(page.w.ShownSpectrumFile.ToUtf8(), spectrum);

    // Selecting the same row again reads neither file: their contents may
    // be gone, the page keeps what it shows.
    std::filesystem::remove(spectrum);
    page.Select(1);
    EXPECT_NEAR(wind_analyse::RowFrequency(page.w.AxisChannels[0]->PeakTable, 1), 120.0, 1e-6);
    EXPECT_FALSE(page.w.AxisChannels[0]->Label_NoData->Visible());
    // Another row reads its own spectrum.
    page.Select(2);
    EXPECT_NEAR(wind_analyse::RowFrequency(page.w.AxisChannels[0]->PeakTable, 1), 1000.0, 1e-6);
    EXPECT_EQ(page.w.ShownSpectrumFile.ToUtf8(), other);
}

TEST(Wind3834AnalysePage, UnitTextsFollowTheModesFlags) {
    wind3834_rig::Rig rig(wind3834_rig::Options(171));
    TForm_Pellam3834& w = *rig.form;
    struct CaseT {
        int velocity, mm;
        std::string unit;
    };
    const CaseT cases[] = {
        {0, 0, "m/s\xC2\xB2"}, {0, 1, "mm/s\xC2\xB2"}, {1, 0, "m/s"}, {1, 1, "mm/s"}};
    for (const CaseT& c : cases) {
        w.ShowBandUnits(c.velocity, c.mm);
        for (int a = 0; a < 3; ++a) {
            Pellam3834Channel& channel = *w.AxisChannels[a];
            EXPECT_EQ(channel.Label_tYAxis->Caption().ToUtf8(), c.unit);
            EXPECT_EQ(channel.Label_fYAxis->Caption().ToUtf8(), c.unit);
            EXPECT_EQ(channel.PeakTable->Cells[2][0].ToUtf8(), " " + c.unit);
        }
    }
}

TEST(Wind3834AnalysePage, TheClockSwitchOfOneAxisSwitchesAllThree) {
    wind3834_rig::Rig rig(wind3834_rig::Options(171));
    TForm_Pellam3834& w = *rig.form;
    const auto clock = [&](int a) {
        return w.AxisChannels[a]->TimeNavigator->get_wall_clock() != nullptr;
    };
    for (int a = 0; a < 3; ++a)
        ASSERT_FALSE(clock(a));
    w.VrPowerButton_TimeOrClock_Click(w.AxisChannels[1]->VrPowerButton_TimeOrClock);
    for (int a = 0; a < 3; ++a) {
        EXPECT_TRUE(clock(a)) << a;
        EXPECT_EQ(w.AxisChannels[a]->VrPowerButton_TimeOrClock->Caption().ToUtf8(), "Uhrzeit");
        EXPECT_EQ(w.AxisChannels[a]->Chart_Time->BottomAxis()->Title().Caption.ToUtf8(), "Uhrzeit");
    }
    w.VrPowerButton_TimeOrClock_Click(w.AxisChannels[2]->VrPowerButton_TimeOrClock);
    for (int a = 0; a < 3; ++a) {
        EXPECT_FALSE(clock(a)) << a;
        EXPECT_EQ(w.AxisChannels[a]->Chart_Time->BottomAxis()->Title().Caption.ToUtf8(),
                  "Zeit seit Start (hh:mm:ss)");
    }
    // A control without an axis in its name switches nothing.
    w.VrPowerButton_TimeOrClock_Click(w.BitBtn_ChartOut);
    EXPECT_FALSE(clock(0));
}

TEST(Wind3834AnalysePage, AHeadingClickSortsEveryAxisAndTheArrowsShowIt) {
    wind3834_rig::Rig rig(wind3834_rig::Options(171));
    TForm_Pellam3834& w = *rig.form;
    w.BindAnalysePage();
    TStringGrid* table = w.AxisChannels[0]->PeakTable;
    // The middle of a heading cell, in the grid's pixels.
    const auto heading = [&](int column) {
        int x = 0;
        for (int c = 0; c < column; ++c)
            x += table->ColWidths[c] + table->GridLineWidth;
        return std::pair<int, int>{x + table->ColWidths[column] / 2, 3};
    };
    const auto click = [&](TStringGrid* grid, int column) {
        const auto [x, y] = heading(column);
        grid->OnMouseUp(grid, mbLeft, TShiftState(), x, y);
    };
    const auto shown = [&](int axis) {
        std::string seen;
        for (const char* stem : {"Panel_fUpK", "Panel_fDownK", "Panel_AUpK", "Panel_ADownK"}) {
            auto* panel =
                dynamic_cast<TControl*>(w.FindComponent(UnicodeString(stem) + IntToStr(axis + 1)));
            if (panel && panel->Visible())
                seen += seen.empty() ? stem : std::string("+") + stem;
        }
        return seen;
    };
    struct StepT {
        TStringGrid* grid;
        int column;
        int sortColumn, direction;
        const char* arrow;
    };
    // Frequency twice: ascending, then descending; amplitude after that
    // starts ascending. A click on the Z page sorts X and Y alike.
    const StepT steps[] = {{table, 1, 1, -1, "Panel_fUpK"},
                           {table, 1, 1, 1, "Panel_fDownK"},
                           {w.AxisChannels[2]->PeakTable, 2, 0, -1, "Panel_AUpK"}};
    for (const StepT& s : steps) {
        click(s.grid, s.column);
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(w.AxisChannels[a]->PeakSortColumn, s.sortColumn) << a;
            EXPECT_EQ(w.AxisChannels[a]->PeakSortDirection, s.direction) << a;
            EXPECT_EQ(shown(a), s.arrow) << a;
        }
    }
    // The arrows themselves sort as the headings do.
    auto* arrow = dynamic_cast<TControl*>(w.FindComponent("Panel_fDownK2"));
    ASSERT_NE(arrow, nullptr);
    arrow->OnMouseUp(arrow, mbLeft, TShiftState(), 1, 1);
    for (int a = 0; a < 3; ++a)
        EXPECT_EQ(shown(a), "Panel_fUpK") << a;
    // A right click on a heading changes nothing.
    const auto [x, y] = heading(2);
    table->OnMouseUp(table, mbRight, TShiftState(), x, y);
    EXPECT_EQ(w.AxisChannels[0]->PeakSortColumn, 1);
}

TEST(Wind3834AnalysePage, TrackBarsSetToleranceAndCarpetByPosition) {
    wind3834_rig::Rig rig(wind3834_rig::Options(171));
    TForm_Pellam3834& w = *rig.form;
    // The window starts at 50 % and 10 %.
    EXPECT_EQ(w.PeakCutProz, 50);
    EXPECT_EQ(w.PeakLowLimit, 10);
    for (int position = 0; position <= 10; ++position) {
        w.TrackBar_PeakCutProz->SetPosition(position);
        w.TrackBar_PeakCutProzChange(w.TrackBar_PeakCutProz);
        w.TrackBar_PeakLowLimit->SetPosition(position);
        w.TrackBar_PeakLowLimitChange(w.TrackBar_PeakLowLimit);
        EXPECT_EQ(w.PeakCutProz, position < 10 ? 100 - 10 * position : 0) << position;
        EXPECT_EQ(w.PeakLowLimit, position < 10 ? 10 * position : 100) << position;
        // The channels search with the same numbers.
        EXPECT_EQ(w.WindState.peakCutPercent, w.PeakCutProz);
        EXPECT_EQ(w.WindState.peakLowLimitPercent, w.PeakLowLimit);
    }
    // A change event at the position last applied leaves the value alone.
    w.PeakCutProz = 33;
    w.TrackBar_PeakCutProzChange(w.TrackBar_PeakCutProz);
    EXPECT_EQ(w.PeakCutProz, 33);
}

TEST(Wind3834AnalysePage, ZoomButtonsKeepTheAxesInsideTheirRules) {
    wind3834_rig::Rig rig(wind3834_rig::Options(171));
    TForm_Pellam3834& w = *rig.form;
    w.BindAnalysePage();
    Pellam3834Channel& channel = *w.AxisChannels[1];
    struct CaseT {
        VAzBitmapButton* out;
        VAzBitmapButton* in;
        TChartAxis* axis;
        double min, max, minSpan;
    };
    const CaseT cases[] = {
        {channel.VrBButton_fZoomOut, channel.VrBButton_fZoomIn, channel.FreqAxis, 0, 5000, 1},
        {channel.VrBButton_fYZoomOut, channel.VrBButton_fYZoomIn, channel.AmplAxis, 0, 1000, 0.01},
        {channel.VrBButton_tYZoomOut, channel.VrBButton_tYZoomIn, channel.TimeAmplAxis, -2000, 2000,
         0.01},
    };
    for (const CaseT& c : cases) {
        ASSERT_NE(c.out, nullptr);
        ASSERT_NE(c.axis, nullptr);
        for (int i = 0; i < 40; ++i)
            c.out->OnClick(c.out);
        EXPECT_GE(c.axis->Minimum(), c.min - 1e-9) << c.out->Name().ToUtf8();
        EXPECT_LE(c.axis->Maximum(), c.max + 1e-9) << c.out->Name().ToUtf8();
        EXPECT_GT(c.axis->Maximum() - c.axis->Minimum(), (c.max - c.min) / 2.5)
            << c.out->Name().ToUtf8();
        for (int i = 0; i < 60; ++i)
            c.in->OnClick(c.in);
        EXPECT_GE(c.axis->Maximum() - c.axis->Minimum(), c.minSpan - 1e-9) << c.in->Name().ToUtf8();
        EXPECT_GE(c.axis->Minimum(), c.min - 1e-9);
    }
    // A drag of the spectrum far beyond its lowest frequency stops there
    // with the span kept.
    TChart* chart = channel.Chart_Frequenz;
    channel.FreqAxis->SetMinMax(100, 300);
    chart->PanBy(5000, 0);
    EXPECT_GE(channel.FreqAxis->Minimum(), 0 - 1e-9);
    EXPECT_NEAR(channel.FreqAxis->Maximum() - channel.FreqAxis->Minimum(), 200, 1e-6);
    // An arrow of the frequency axis scrolls half a span and stays inside.
    TChartAxis* f = channel.FreqAxis;
    f->SetMinMax(4000, 5000);
    channel.ChartTool_fArrows->Click(false);
    EXPECT_LE(f->Maximum(), 5000 + 1e-9);
    EXPECT_GE(f->Minimum(), 0 - 1e-9);
}

namespace wind_analyse {

// Text in a series colour (blue, purple, green), smoothed at its edges:
// far from any grey.
bool Coloured(TColor c) {
    const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    return std::max({r, g, b}) - std::min({r, g, b}) > 60;
}

// The spectrum chart of an axis with a flat series and, when asked, one
// marked peak at point 50; the count of coloured pixels inside the room of
// the mark's label.
int LabelPixels(TForm_Pellam3834& w, int axis, bool marked, int markedAxis, bool emphasis = false) {
    for (Pellam3834Channel* channel : w.AxisChannels) {
        std::fill(std::begin(channel->ChartPoints), std::end(channel->ChartPoints), -1);
        channel->Series_f->Clear();
        for (int i = 0; i < 100; ++i)
            channel->Series_f->AddXY(10.0 * i, 0.1);
    }
    Pellam3834Channel& channel = *w.AxisChannels[axis];
    channel.Chart_Frequenz->BottomAxis()->SetMinMax(0, 1000);
    channel.AmplAxis->SetMinMax(0, 1);
    if (marked) {
        Pellam3834Channel& owner = *w.AxisChannels[markedAxis];
        owner.ChartPoints[0] = 50;
        owner.ChartFrequencies[0] = 500;
        owner.ChartAmplitudes[0] = 0.1f;
        owner.ChartAmplitudeRanks[0] = 1;
        owner.ChartFrequencyRanks[0] = 1;
        owner.ChartNeighbours[0] = emphasis ? 1 : 0;
    }
    TChart* chart = channel.Chart_Frequenz;
    std::unique_ptr<TBitmap> bitmap =
        chart->TeeCreateBitmap(clWhite, TRect{0, 0, chart->Width(), chart->Height()});
    chart->EnsureLayout();
    const int x = channel.Series_f->CalcXPos(50);
    const int y = channel.Series_f->CalcYPos(50);
    int count = 0;
    for (int px = x - 15; px < x + 45; ++px)
        for (int py = y - 23; py < y - 3; ++py)
            if (Coloured(bitmap->Canvas().Pixel(px, py)))
                ++count;
    return count;
}

} // namespace wind_analyse

TEST(Wind3834AnalysePage, AMarkedPeakIsLabelledOnItsOwnChartOnly) {
    wind3834_rig::Rig rig(wind3834_rig::Options(171));
    TForm_Pellam3834& w = *rig.form;
    w.BindAnalysePage();
    const int bare = wind_analyse::LabelPixels(w, 0, false, 0);
    const int labelled = wind_analyse::LabelPixels(w, 0, true, 0);
    // The two label lines stand above the point in the series' colour.
    EXPECT_GT(labelled, bare + 20);
    // The marks of the X axis never appear on the Z chart.
    EXPECT_EQ(wind_analyse::LabelPixels(w, 2, true, 0), wind_analyse::LabelPixels(w, 2, false, 0));
    EXPECT_GT(wind_analyse::LabelPixels(w, 2, true, 2),
              wind_analyse::LabelPixels(w, 2, false, 0) + 20);
    // A peak standing for one beside it is labelled in bold.
    EXPECT_GT(wind_analyse::LabelPixels(w, 0, true, 0, true), labelled);
    // Without the handlers a chart draws no labels.
    w.AxisChannels[0]->Series_f->OnAfterDrawValues = nullptr;
    EXPECT_EQ(wind_analyse::LabelPixels(w, 0, true, 0), bare);
}

TEST(Wind3834AnalysePage, DuringARunThePageShowsTheLiveBandAndErasingRemovesTheFiles) {
    wind3834_rig::Rig rig(wind3834_rig::Options(171));
    TForm_Pellam3834& w = *rig.form;
    w.BindAnalysePage();
    mode_rig::AssignAll(rig);
    for (int a = 0; a < 3; ++a)
        rig.SetSine(a, 1.0, 160.0 * (a + 1));
    // Rotor bearing, two-point, velocity (10 to 1000 Hz, mm/s).
    ASSERT_TRUE(wind3834_rig::Click(w, 122));
    w.ChooseMeasurement();
    ASSERT_EQ(wind3834_rig::StartFor(rig, 6.0), 0);
    ASSERT_TRUE(w.SwitchedOn);
    // The run keeps the Analyse tab from being chosen; a page that stayed
    // shown from before the start fills itself as a report picture does.
    w.PageControl1->SetActivePage(w.TabSheet_Analyze);
    w.PageControl1->OnChange(w.PageControl1);
    EXPECT_NE(w.PageControl1->ActivePage(), w.TabSheet_Analyze);
    w.PageControl1->SetActivePage(w.TabSheet_Analyze);
    w.UpdateAnalysePage();
    for (int a = 0; a < 3; ++a) {
        SCOPED_TRACE(a);
        Pellam3834Channel& channel = *w.AxisChannels[a];
        EXPECT_TRUE(channel.Chart_Time->Visible());
        EXPECT_TRUE(channel.Chart_Frequenz->Visible());
        EXPECT_FALSE(channel.Label_NoData->Visible());
        EXPECT_EQ(channel.Label_fYAxis->Caption().ToUtf8(), "mm/s");
        EXPECT_GE(channel.FreqAxis->Minimum(), 10 - 1e-9);
        EXPECT_LE(channel.FreqAxis->Maximum(), 1000 + 1e-9);
        EXPECT_TRUE(channel.PeakTable->Visible());
        // The live averaged spectrum peaks at the axis' sine.
        ASSERT_GE(channel.PeakBins[0], 0);
        EXPECT_NEAR(channel.PeakFrequencies[0], 160.0 * (a + 1),
                    2 * channel.Bands[2].frequencyResolution);
    }
    // Leaving the page keeps the shown band's spectrum range; the next
    // filling of the page returns to it.
    TChartAxis* f = w.AxisChannels[0]->FreqAxis;
    f->SetMinMax(200, 400);
    w.PageControl_Analyze->OnExit(w.PageControl_Analyze);
    f->SetMinMax(10, 1000);
    w.UpdateAnalysePage();
    EXPECT_NEAR(f->Minimum(), 200, 1e-9);
    EXPECT_NEAR(f->Maximum(), 400, 1e-9);

    TempDirT dir("wind3834analyserun");
    const std::string png = dir.file("live.png");
    ASSERT_TRUE(w.DrawToPng(UnicodeString(png.c_str())));
    EXPECT_GT(std::filesystem::file_size(png), 0u);
    rig.SwitchOff();
    ASSERT_EQ(w.measurementStorage.size(), 1u);
    const std::string time = w.measurementStorage[0]->timeDataFile.ToUtf8();
    const std::string spectrum = w.measurementStorage[0]->fftDataFile.ToUtf8();
    const auto located = [&](const std::string& name) {
        const std::filesystem::path p(name);
        return p.is_absolute() ? p : std::filesystem::path(w.storageFolder.ToUtf8()) / p;
    };
    ASSERT_TRUE(std::filesystem::exists(located(time))) << time;
    ASSERT_TRUE(std::filesystem::exists(located(spectrum))) << spectrum;
    // "Messung löschen" takes the measurement's files with it.
    w.StringGrid_Storage->SetRow(1);
    w.Button_EraseMeasurement->OnClick(w.Button_EraseMeasurement);
    EXPECT_TRUE(w.measurementStorage.empty());
    EXPECT_FALSE(std::filesystem::exists(located(time))) << time;
    EXPECT_FALSE(std::filesystem::exists(located(spectrum))) << spectrum;
}

TEST(Wind3834AnalysePage, APeakRowCentresItsChartAndRowsInViewAreMarked) {
    wind_analyse::StoredPage page;
    const std::string spectrum = page.dir.file("Event_1_fft.dat");
    const int lines[3] = {60, 125, 300};
    const double peaks[3] = {3.0, 1.5, 6.0};
    wind_analyse::WriteSpectrumFile(spectrum, 5120, 1024, 2.0, lines, peaks);
    page.Store(138, "", spectrum);
    page.Select(1);
    Pellam3834Channel& z = *page.w.AxisChannels[2];
    TStringGrid* table = z.PeakTable;
    ASSERT_NEAR(wind_analyse::RowFrequency(table, 1), 600.0, 1e-6);
    TChartAxis* axis = z.FreqAxis;
    axis->SetMinMax(1000, 2000);

    // A row's cell is drawn in the chart's colour only while its peak is
    // in view.
    const auto brushOfRow = [&](int row) {
        TRect rect{0, 0, 50, 15};
        table->OnDrawCell(table, 1, row, rect, TGridDrawState());
        return table->Canvas().Brush.Color;
    };
    EXPECT_EQ(brushOfRow(1), table->Color());
    // The middle button on the row centres the axis on 600 Hz, keeping
    // its span.
    int x = table->ColWidths[0] + table->GridLineWidth + 5;
    int y = table->RowHeights[0] + table->GridLineWidth + 5;
    table->OnMouseUp(table, mbMiddle, TShiftState(), x, y);
    EXPECT_NEAR((axis->Minimum() + axis->Maximum()) / 2, 600.0, 1e-6);
    EXPECT_NEAR(axis->Maximum() - axis->Minimum(), 1000.0, 1e-6);
    EXPECT_EQ(brushOfRow(1), z.Chart_Frequenz->Color());
    // Left and right buttons, an empty row and column 0 leave it alone.
    axis->SetMinMax(1000, 2000);
    table->OnMouseUp(table, mbLeft, TShiftState(), x, y);
    table->OnMouseUp(table, mbRight, TShiftState(), x, y);
    table->OnMouseUp(table, mbMiddle, TShiftState(), x, y + 3 * table->RowHeights[1]);
    table->OnMouseUp(table, mbMiddle, TShiftState(), 2, y);
    EXPECT_NEAR(axis->Minimum(), 1000.0, 1e-9);
    EXPECT_NEAR(axis->Maximum(), 2000.0, 1e-9);

    // A double click on the frequency axis zooms onto the listed peak (a
    // single one keeps the span); one on the plot changes nothing.
    TChart* chart = z.Chart_Frequenz;
    chart->EnsureLayout();
    const TRect plot = chart->ChartRect();
    const TPoint centre{(plot.Left + plot.Right) / 2, (plot.Top + plot.Bottom) / 2};
    chart->MouseDown(mbLeft, TShiftState() << ssDouble, centre.X, centre.Y);
    chart->MouseUp(mbLeft, TShiftState(), centre.X, centre.Y);
    EXPECT_NEAR(axis->Minimum(), 1000.0, 1e-9);
    chart->MouseDown(mbLeft, TShiftState() << ssDouble, centre.X, axis->PosLabels() + 3);
    chart->MouseUp(mbLeft, TShiftState(), centre.X, axis->PosLabels() + 3);
    EXPECT_NEAR((axis->Minimum() + axis->Maximum()) / 2, 600.0, 1e-6);
    EXPECT_NEAR(axis->Maximum() - axis->Minimum(), 1000.0, 1e-6);

    // The copy button puts the shown axis' picture on the clipboard, and
    // nothing from the "Info" tab.
    Clipboard()->Reset();
    page.w.PageControl_Analyze->SetActivePage(z.TabSheet_Signal);
    page.w.BitBtn_ChartOut->OnClick(page.w.BitBtn_ChartOut);
    TBitmap copied;
    ASSERT_TRUE(Clipboard()->GetBitmap(copied));
    EXPECT_EQ(copied.Width(), z.Chart_Time->Width() + 10);
    Clipboard()->Reset();
    page.w.PageControl_Analyze->SetActivePage(page.w.TabSheet_Info);
    page.w.BitBtn_ChartOut->OnClick(page.w.BitBtn_ChartOut);
    EXPECT_FALSE(Clipboard()->GetBitmap(copied));
}

TEST(Wind3834AnalysePage, EmptyChartsScaleToTheirDefaultRanges) {
    wind3834_rig::Rig rig(wind3834_rig::Options(171));
    TForm_Pellam3834& w = *rig.form;
    for (Pellam3834Channel* channel : w.AxisChannels) {
        channel->Series_f->AddXY(100, 50);
        channel->Series_t->AddXY(0, 1500);
        channel->Label_WaitComment1->SetVisible(true);
    }
    w.ResetAnalyseCharts();
    for (int a = 0; a < 3; ++a) {
        SCOPED_TRACE(a);
        Pellam3834Channel& channel = *w.AxisChannels[a];
        EXPECT_EQ(channel.Series_f->Count(), 0);
        EXPECT_EQ(channel.Series_t->Count(), 0);
        EXPECT_FALSE(channel.Label_WaitComment1->Visible());
        // Spectrum: 0 to 100 with zero and 15 % on top, fitted to the grid.
        EXPECT_NEAR(channel.AmplAxis->Minimum(), 0, 1e-9);
        EXPECT_GE(channel.AmplAxis->Maximum(), 115 - 1e-9);
        EXPECT_LE(channel.AmplAxis->Maximum(), 230);
        // Band signal: -100 to 100, no zone added.
        EXPECT_LE(channel.TimeAmplAxis->Minimum(), -100 + 1e-9);
        EXPECT_GE(channel.TimeAmplAxis->Maximum(), 100 - 1e-9);
        EXPECT_GE(channel.TimeAmplAxis->Minimum(), -200 - 1e-9);
        EXPECT_LE(channel.TimeAmplAxis->Maximum(), 200 + 1e-9);
    }
}
