// The Analyse page of the human and ship windows for stored results: which
// selection reads which file and when nothing is read again, the messages of
// results without a readable file, unit texts, the Info sheet, the axis tabs
// of the whole-body and hand-arm modes, and the erase that deletes only the
// storage folder's own spectrum files.
#include "ModeWindowRig.h"
#include "PellamModeWindowImpl.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace human_spectrum_analyse {

// The tests compare these captions character for character, including the blank before each line
// break. The text depends on the window: NineSeconds is expected from TForm_Pellam20283, OneSecond
// from TForm_Pellam5349.
const char* const NineSeconds =
    "Zu diesem Ereignis sind keine Daten vorhanden. \nDie Abspeicherung von Daten erfolgt "
    "fruehestens \n9 Sekunden nach dem Start der betreffenden Messung.";
const char* const OneSecond =
    "Zu diesem Ereignis sind keine Daten vorhanden. \nDie Abspeicherung von Daten erfolgt "
    "fruehestens \n1 Sekunde nach dem Start der betreffenden Messung.";
const char* const ChooseEvent = "Bitte waehlen Sie ein Ereignis.";

// A spectrum file of `lines` data lines at 0.5 Hz whose column c holds
// base * (c + 1) + i / 1000 at line i.
void WriteFile(const std::string& path, int lines, double base) {
    // The byte order mark needs its own literal: a hex escape takes in every hex digit that
    // follows, and the "Ab" of "Abtastrate" would be read as part of it.
    std::string text = "\xEF\xBB\xBF"
                       "Abtastrate = 800.000000 Werte pro Sekunde\r\n\r\n\r\nheads\r\n";
    for (int i = 0; i < lines; ++i) {
        char buffer[160];
        int n = std::snprintf(buffer, sizeof buffer, "%+.7e", i * 0.5);
        for (int c = 0; c < 6; ++c)
            n += std::snprintf(buffer + n, sizeof buffer - static_cast<std::size_t>(n), "\t%+.4e",
                               base * (c + 1) + i / 1000.0);
        text += std::string(buffer, static_cast<std::size_t>(n)) + "\r\n";
    }
    // Binary mode keeps "\r\n" as written. The unnamed stream closes at the end of the statement,
    // so the whole file is on disk before a window reads it.
    std::ofstream(path, std::ios::binary) << text;
}

// A window of the given type whose storage folder is a temporary folder, with the Analyse page in
// front. Tests fill it with Add(), choose a row with Select() and read the outcome through
// Message() and First().
template <class Window> struct StoredT {
    explicit StoredT(unsigned type) : rig(mode_rig::ModeRigOptions(type)), w(*rig.form) {
        // Same folder that Add() builds its paths from, so a result added with a plain file name
        // has its file directly in the storage folder.
        w.storageFolder = folder.upath() + "/";
        w.PageControl1->SetActivePage(w.TabSheet_Analyze);
    }
    // A stored result of the mode naming the spectrum file `name` of the
    // storage folder (none for an empty name).
    ResultT& Add(MeasurementModeT* mode, const std::string& name) {
        auto result = std::make_unique<ResultT>();
        result->mode = mode;
        // With an empty name fftDataFile keeps its default; this stands for a result without a
        // spectrum file.
        if (!name.empty())
            result->fftDataFile = UnicodeString(folder.file(name).c_str());
        // The reference is taken before the move empties the pointer. The result object itself
        // stays in place, so a test can still set fields such as timeDataFile after it has been
        // stored.
        ResultT& kept = *result;
        EXPECT_EQ(w.AddToStorage(std::move(result)), 0);
        return kept;
    }
    // Row 0 is no data row, so row r stands for the r-th result added: Select(2) shows the second.
    // The page update is called directly, so the tests do not depend on the row change triggering
    // it.
    void Select(int row) {
        w.StringGrid_Storage->SetRow(row);
        w.UpdateAnalysePage();
    }
    // A hidden label gives "(hidden)" whatever its caption, so one comparison checks visibility
    // and text together and a leftover caption does not count as a message.
    std::string Message(int axis) const {
        const TLabel* label = w.AxisChannels[axis]->Label_NoData;
        return label->Visible() ? label->Caption().ToUtf8() : std::string("(hidden)");
    }
    // First value of the axis's upper spectrum, or -1 without one. WriteFile is used with positive
    // bases here, so -1 cannot be a value from a file.
    float First(int axis) const {
        const auto* ch = w.AxisChannels[axis];
        return ch->Spectrum1 && ch->SpectrumLines1 > 0 ? ch->Spectrum1[0] : -1.0f;
    }

    // The order of these members matters: the folder is created before the window and removed
    // after it, and w refers to the form inside rig, so rig must be built first.
    TempDirT folder{"hspecanalyse"};
    mode_rig::ModeRig<Window> rig;
    Window& w;
};

} // namespace human_spectrum_analyse

// Each case gets a new ship window. With an empty storage the page asks for a selection; a result
// without a file and a result whose file is missing give the same message.
TEST(HumanSpectrumFileAnalyse, ResultsWithoutAReadableFileShowTheirMessageOnEveryAxisPage) {
    using namespace human_spectrum_analyse;
    MeasurementModeT mode(258);
    struct CaseT {
        const char* what;
        int results; // 0: none; 1: one without a file; 2: one naming a missing file
        const char* message;
    };
    const CaseT cases[] = {{"empty storage", 0, ChooseEvent},
                           {"result without a spectrum file", 1, NineSeconds},
                           {"spectrum file gone", 2, NineSeconds}};
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        StoredT<TForm_Pellam20283> s(154);
        if (c.results == 1)
            s.Add(&mode, "");
        if (c.results == 2)
            s.Add(&mode, "Event_1_fft.dat");
        // A leftover path is planted so that the check for an empty path below proves that the
        // update clears it.
        s.w.ShownSpectrumPath = "old";
        // In the first case row 1 is selected although nothing is stored, which has to end in the
        // request to choose an event.
        s.Select(1);
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(s.Message(a), c.message) << a;
            EXPECT_FALSE(s.w.AxisChannels[a]->Chart1_Frequenz->Visible());
            EXPECT_FALSE(s.w.AxisChannels[a]->PeakTable2->Visible());
        }
        EXPECT_TRUE(s.w.ShownSpectrumPath.IsEmpty());
        EXPECT_TRUE(s.w.Label_Info_FileName->Caption().IsEmpty());
        EXPECT_FALSE(s.w.TrackBar_PeakCutProz->Enabled());
        EXPECT_FALSE(s.w.BitBtn_ChartOut->Enabled());
    }
    // The hand-arm window waits one second.
    StoredT<TForm_Pellam5349> s(141);
    MeasurementModeT handArm(50);
    s.Add(&handArm, "");
    s.Select(1);
    EXPECT_EQ(s.Message(2), OneSecond);
}

// The files are rewritten with another base between selections, so the first value tells which
// version was read: base 1 and later 5 and 4 for the first file, 2 and later 7 for the second.
TEST(HumanSpectrumFileAnalyse, AFileIsReadOnceAndAgainOnlyWhenTheSelectionNamesAnother) {
    using namespace human_spectrum_analyse;
    MeasurementModeT mode(258);
    StoredT<TForm_Pellam20283> s(154);
    WriteFile(s.folder.file("Event_1_fft.dat"), 900, 1.0);
    WriteFile(s.folder.file("Event_2_fft.dat"), 900, 2.0);
    s.Add(&mode, "Event_1_fft.dat");
    s.Add(&mode, "Event_2_fft.dat");
    s.Add(&mode, "Event_2_fft.dat");

    s.Select(1);
    EXPECT_FLOAT_EQ(s.First(0), 1.0f);
    // Column c starts at base * (c + 1), so with base 1 the third axis starts at 3; this shows
    // that each axis gets its own column.
    EXPECT_FLOAT_EQ(s.First(2), 3.0f);
    // The count is one less than the data lines in the file: 900 written lines give 899.
    EXPECT_EQ(s.w.AxisChannels[0]->SpectrumLines1, 899);
    EXPECT_EQ(s.w.ShownSpectrumPath.ToUtf8(), s.folder.file("Event_1_fft.dat"));
    EXPECT_EQ(s.Message(0), "(hidden)");
    EXPECT_TRUE(s.w.TrackBar_PeakCutProz->Enabled());
    // The same selection again reads nothing: the changed file is not seen.
    WriteFile(s.folder.file("Event_1_fft.dat"), 900, 5.0);
    s.Select(1);
    EXPECT_FLOAT_EQ(s.First(0), 1.0f);
    // Row 2 names another file, so this one is read, and its base 2 appears.
    s.Select(2);
    EXPECT_FLOAT_EQ(s.First(0), 2.0f);
    // Two results naming one file: changing between them reads nothing.
    WriteFile(s.folder.file("Event_2_fft.dat"), 900, 7.0);
    s.Select(3);
    // The value stays 2 and not 7: what counts is the path already shown, not which result is
    // selected.
    EXPECT_FLOAT_EQ(s.First(0), 2.0f);

    // A deleted file gives the message; restored, its spectra come back.
    std::filesystem::remove(s.folder.file("Event_1_fft.dat"));
    // Event_2 was shown last, so the path differs and a read is tried. It fails, and the old
    // spectrum is dropped instead of staying beside the message.
    s.Select(1);
    EXPECT_EQ(s.Message(1), NineSeconds);
    EXPECT_EQ(s.w.AxisChannels[0]->Spectrum1, nullptr);
    WriteFile(s.folder.file("Event_1_fft.dat"), 900, 4.0);
    // The row has not changed since the failed read, yet the file is read now. This works because
    // a failed read leaves ShownSpectrumPath empty; if the path were kept, the restored file would
    // count as already shown.
    s.Select(1);
    EXPECT_FLOAT_EQ(s.First(0), 4.0f);
    EXPECT_EQ(s.Message(1), "(hidden)");
}

// Both results name the same spectrum file but differ in quantity, so the units and the Info text
// must follow the selected result even when no file is read again.
TEST(HumanSpectrumFileAnalyse, ShipUnitsInfoTextAndPeakControlsFollowTheSelectionAndPage) {
    using namespace human_spectrum_analyse;
    MeasurementModeT acceleration(258), velocity(258);
    // Index 0 is expected to give mm/s² and index 1 mm/s on the axis labels and in the peak
    // tables.
    acceleration.quantityIndex = 0;
    velocity.quantityIndex = 1;
    StoredT<TForm_Pellam20283> s(154);
    WriteFile(s.folder.file("Event_1_fft.dat"), 900, 1.0);
    // Just this result names a time data file. It does not exist on disk; the Info text shows the
    // stored name unchanged.
    s.Add(&velocity, "Event_1_fft.dat").timeDataFile = "Zeit/Event_1.dat";
    s.Add(&acceleration, "Event_1_fft.dat");
    s.Select(1);
    for (auto* ch : s.w.AxisChannels) {
        EXPECT_EQ(ch->Label_Y1Axis->Caption().ToUtf8(), "mm/s");
        // The heading cell carries a leading blank before the unit, unlike the axis label.
        EXPECT_EQ(ch->PeakTable2->Cells[2][0].ToUtf8(), " mm/s");
    }
    const std::string fft = s.folder.file("Event_1_fft.dat");
    EXPECT_EQ(s.w.Label_Info_FileName->Caption().ToUtf8(),
              "Zeitdaten befinden sich in Datei:\nZeit/Event_1.dat\n\nFFT-Daten befinden sich in "
              "Datei:\n" +
                  fft + "\n");
    s.Select(2);
    EXPECT_EQ(s.w.AxisChannels[1]->Label_Y2Axis->Caption().ToUtf8(), "mm/s²");
    EXPECT_EQ(s.w.AxisChannels[1]->PeakTable1->Cells[2][0].ToUtf8(), " mm/s²");
    // Without a time data file the whole first paragraph is missing, not just its name.
    EXPECT_EQ(s.w.Label_Info_FileName->Caption().ToUtf8(),
              "FFT-Daten befinden sich in Datei:\n" + fft + "\n");

    // The Info sheet hides the 13 peak-marking controls; an axis page shows
    // them again.
    s.w.PageControl_Analyze->SetActivePage(s.w.TabSheet_Info);
    // The change handler is called explicitly, so the check does not rest on SetActivePage raising
    // the event.
    s.w.PageControl_AnalyzeChange(s.w.PageControl_Analyze);
    EXPECT_FALSE(s.w.TrackBar_PeakLowLimit->Visible());
    EXPECT_FALSE(s.w.Bevel_Analyze_4->Visible());
    EXPECT_FALSE(s.w.Image_PeakCarpetMany->Visible());
    s.w.PageControl_Analyze->SetActivePage(s.w.TabSheet_Signal_2);
    s.w.PageControl_AnalyzeChange(s.w.PageControl_Analyze);
    EXPECT_TRUE(s.w.TrackBar_PeakLowLimit->Visible());
    EXPECT_TRUE(s.w.BitBtn_ChartOut->Visible());
    EXPECT_TRUE(s.w.BitBtn_ChartOut->Enabled());
    // Still the same file: nothing was read again, the spectra stayed.
    EXPECT_FLOAT_EQ(s.First(0), 1.0f);
}

// The file holds values for all six columns. The missing weighting of the Y axis alone must empty
// its lower chart and peak table.
TEST(HumanSpectrumFileAnalyse, AnAxisWithoutWeightingSaysSoOnItsLowerChart) {
    using namespace human_spectrum_analyse;
    MeasurementModeT mode(258);
    mode.weightType[1] = fwAxisOff;
    StoredT<TForm_Pellam20283> s(154);
    WriteFile(s.folder.file("Event_1_fft.dat"), 900, 1.0);
    s.Add(&mode, "Event_1_fft.dat");
    // A stale peak is planted in the table to show that the update removes it.
    s.w.AxisChannels[1]->PeakTable2->Cells[1][3] = "12.5";
    s.Select(1);
    const auto* y = s.w.AxisChannels[1];
    EXPECT_TRUE(y->Label_NoChannelData2->Visible());
    EXPECT_EQ(y->Label_NoChannelData2->Caption().ToUtf8(),
              "Diese Messung ermoeglicht keine Bewertung");
    EXPECT_TRUE(y->PeakTable2->Cells[1][3].IsEmpty());
    EXPECT_EQ(y->Series_f2->Count(), 0);
}

// Tabs, captions and the active page depend on the mode's standard and category. When the first
// tabs are hidden, the first visible one must become active.
TEST(HumanSpectrumFileAnalyse, WholeBodyAndHandArmModesShowTheTabsOfTheAxesTheyMeasure) {
    using namespace human_spectrum_analyse;
    struct CaseT {
        int standard;
        int category;
        bool tabs[3];
        const char* captions[2];
        int activePage;
    };
    // Standard 8 with category 4 uses the first two tabs for Z1 and Z2. With category 0 just the
    // third tab stays, so page 2 is active, and the hidden tabs still carry X and Y. Standard 4
    // shows all three.
    const CaseT cases[] = {{8, 4, {true, true, false}, {"Z1", "Z2"}, 0},
                           {8, 0, {false, false, true}, {"X", "Y"}, 2},
                           {4, 0, {true, true, true}, {"X", "Y"}, 0}};
    for (const CaseT& c : cases) {
        // The trace number joins both values: 84, 80 and 40.
        SCOPED_TRACE(c.standard * 10 + c.category);
        StoredT<TForm_Pellam2631> s(161);
        MeasurementModeT mode(97);
        // Standard and category are overwritten after construction, so the table decides about
        // them and not the mode number 97.
        mode.standard = c.standard;
        mode.category = c.category;
        // 3700 lines at 0.5 Hz reach 1849.5 Hz, so the expected upper limit of 1000 Hz lies inside
        // the data and is not the end of the file.
        WriteFile(s.folder.file("Event_1_fft.dat"), 3700, 1.0);
        s.Add(&mode, "Event_1_fft.dat");
        s.Select(1);
        TTabSheet* pages[3] = {s.w.TabSheet_Signal_1, s.w.TabSheet_Signal_2, s.w.TabSheet_Signal_3};
        for (int a = 0; a < 3; ++a)
            EXPECT_EQ(pages[a]->TabVisible(), c.tabs[a]) << a;
        EXPECT_EQ(pages[0]->Caption().ToUtf8(), c.captions[0]);
        EXPECT_EQ(pages[1]->Caption().ToUtf8(), c.captions[1]);
        EXPECT_EQ(s.w.PageControl_Analyze->ActivePage(), pages[c.activePage]);
        EXPECT_DOUBLE_EQ(s.w.AxisChannels[0]->UpperDisplayFrequency, 1000.0);
    }
    StoredT<TForm_Pellam5349> s(141);
    MeasurementModeT mode(50);
    // A factor of 0 takes the X axis out of the hand-arm measurement, so its tab must disappear.
    mode.kFactor[0] = 0;
    WriteFile(s.folder.file("Event_1_fft.dat"), 1300, 1.0);
    s.Add(&mode, "Event_1_fft.dat");
    // The tab about to be hidden is made active first; the update then has to move on to the Y
    // tab.
    s.w.PageControl_Analyze->SetActivePage(s.w.TabSheet_Signal_1);
    s.Select(1);
    EXPECT_FALSE(s.w.TabSheet_Signal_1->TabVisible());
    EXPECT_TRUE(s.w.TabSheet_Signal_2->TabVisible());
    EXPECT_EQ(s.w.PageControl_Analyze->ActivePage(), s.w.TabSheet_Signal_2);
    // The 1300 lines end at 649.5 Hz, so the limit of 1262.5 Hz does not come from the length of
    // the file.
    EXPECT_DOUBLE_EQ(s.w.AxisChannels[2]->UpperDisplayFrequency, 1262.5);
}

// Five results are stored: three with files directly in the storage folder, one with a file in a
// foreign folder and one with a file in a subfolder. Just the first three files may be deleted.
TEST(HumanSpectrumFileAnalyse, EraseDeletesOnlyTheStorageFoldersOwnSpectrumFiles) {
    using namespace human_spectrum_analyse;
    namespace fs = std::filesystem;
    MeasurementModeT mode(258);
    StoredT<TForm_Pellam20283> s(154);
    TempDirT outside("hspecoutside");
    for (int n = 1; n <= 3; ++n)
        WriteFile(s.folder.file("Event_" + std::to_string(n) + "_fft.dat"), 900, n);
    WriteFile(outside.file("Event_4_fft.dat"), 900, 4);
    fs::create_directory(s.folder.file("sub"));
    WriteFile(s.folder.file("sub/Event_5_fft.dat"), 900, 5);
    s.Add(&mode, "Event_1_fft.dat");
    s.Add(&mode, "Event_2_fft.dat");
    s.Add(&mode, "Event_3_fft.dat");
    // Add() would put the name under the storage folder, so the foreign path is set afterwards
    // through the returned reference.
    s.Add(&mode, "").fftDataFile = UnicodeString(outside.file("Event_4_fft.dat").c_str());
    // The detour through ".." leads to the same file in "sub"; the path begins with the storage
    // folder, but the file does not lie directly in it.
    s.Add(&mode, "sub/../sub/Event_5_fft.dat");

    s.Select(2);
    ASSERT_EQ(s.w.ShownSpectrumPath.ToUtf8(), s.folder.file("Event_2_fft.dat"));
    // The button erases the selected result after its file.
    s.w.Button_EraseMeasurement->OnClick(s.w.Button_EraseMeasurement);
    EXPECT_FALSE(fs::exists(s.folder.file("Event_2_fft.dat")));
    EXPECT_TRUE(fs::exists(s.folder.file("Event_1_fft.dat")));
    EXPECT_TRUE(fs::exists(s.folder.file("Event_3_fft.dat")));
    // The erased file was the one shown, so its path must not remain; otherwise a new file of that
    // name would count as already read.
    EXPECT_TRUE(s.w.ShownSpectrumPath.IsEmpty());
    ASSERT_EQ(s.w.measurementStorage.size(), 4u);

    // No data row selected: every stored result's file, but only those
    // inside the storage folder.
    s.w.StringGrid_Storage->SetRow(0);
    // Results 1, 3, 4 and 5 are left. Files 1 and 3 go; 4 lies outside and 5 in a subfolder, which
    // does not count as the storage folder's own.
    s.w.EraseMeasurementSpectrumFiles(nullptr);
    EXPECT_FALSE(fs::exists(s.folder.file("Event_1_fft.dat")));
    EXPECT_FALSE(fs::exists(s.folder.file("Event_3_fft.dat")));
    EXPECT_TRUE(fs::exists(outside.file("Event_4_fft.dat")));
    EXPECT_TRUE(fs::exists(s.folder.file("sub/Event_5_fft.dat")));
}

// The selected result has no file and would give the nine-second message if the window were not
// measuring.
TEST(HumanSpectrumFileAnalyse, WhileMeasuringThePageShowsTheLiveChartsWhateverIsSelected) {
    using namespace human_spectrum_analyse;
    MeasurementModeT mode(258);
    // An unweighted axis has no rating either, so the live page must show the same text as for an
    // axis that is switched off.
    mode.weightType[0] = fwUnweighted;
    StoredT<TForm_Pellam20283> s(154);
    s.Add(&mode, "");
    s.w.currentMode = &mode;
    s.w.SwitchedOn = true;
    s.Select(1);
    // The window is put back to its idle state before it closes. The checks below read what
    // Select() left on the page, so the reset does not affect them.
    s.w.SwitchedOn = false;
    s.w.currentMode = nullptr;
    for (auto* ch : s.w.AxisChannels) {
        EXPECT_TRUE(ch->Chart1_Frequenz->Visible());
        EXPECT_TRUE(ch->PeakTable2->Visible());
    }
    EXPECT_TRUE(s.w.AxisChannels[0]->Label_NoChannelData2->Visible());
    EXPECT_EQ(s.w.AxisChannels[0]->Label_NoChannelData2->Caption().ToUtf8(),
              "Diese Messung ermoeglicht keine Bewertung");
}

TEST(HumanSpectrumFileAnalyse, AxisTabsAreDrawnInTheirAxisColour) {
    using namespace human_spectrum_analyse;
    StoredT<TForm_Pellam20283> s(154);
    TPageControl* control = s.w.PageControl_Analyze;
    TCanvas& canvas = control->Canvas();
    const TRect rect{0, 0, 35, 35};
    // The handler is called directly, and the canvas keeps the brush and font last used. An active
    // tab has the axis colour as background, an inactive one has the form's colour there and the
    // axis colour as text.
    s.w.PageControl_AnalyzeDrawTab(control, 1, rect, true);
    EXPECT_EQ(canvas.Brush.Color, clPurple);
    EXPECT_EQ(canvas.Font.Color, clWhite);
    EXPECT_TRUE(canvas.Font.Style.Contains(fsBold));
    s.w.PageControl_AnalyzeDrawTab(control, 2, rect, false);
    EXPECT_EQ(canvas.Brush.Color, s.w.Color());
    EXPECT_EQ(canvas.Font.Color, clGreen);
    EXPECT_EQ(canvas.Font.Size, 10);
    // The Info tab is not bold; with the Y tab hidden it is the third tab.
    s.w.TabSheet_Signal_2->SetTabVisible(false);
    // The index counts visible tabs: with Y hidden, 0 is X, 1 is Z and 2 is Info. The same index
    // was the bold Z tab just before, so it cannot be taken as a fixed axis number.
    s.w.PageControl_AnalyzeDrawTab(control, 2, rect, false);
    EXPECT_FALSE(canvas.Font.Style.Contains(fsBold));
}

// A file that opens but holds no usable spectrum is treated differently from a missing one: its
// path is kept as shown and the charts stay visible, but empty.
TEST(HumanSpectrumFileAnalyse, BadFilesShowEmptyChartsAndStayAsTheyWere) {
    using namespace human_spectrum_analyse;
    namespace fs = std::filesystem;
    MeasurementModeT mode(258);
    // One data line is not enough: the count is one less than the lines read, so it gives 0.
    const std::string oneLine = "Abtastrate = 800 Werte\r\n+0.0e+00\t1\t2\t3\t4\t5\t6\r\n";
    const std::string longLines =
        "Abtastrate = 800 Werte\r\n" + std::string(3000, '+') + "\r\n" + std::string(500, 'x');
    // The length 12 is passed because the literal contains a zero byte, at which the string would
    // otherwise end.
    const std::string garbage = std::string("\xEF\xBB\xBF\0\x01\xFF+\t,\r\n\r", 12) + "Sa 1 2";
    for (const std::string* bytes : {&oneLine, &longLines, &garbage}) {
        StoredT<TForm_Pellam20283> s(154);
        const std::string path = s.folder.file("Event_1_fft.dat");
        std::ofstream(path, std::ios::binary) << *bytes;
        s.Add(&mode, "Event_1_fft.dat");
        const auto before = fs::last_write_time(path);
        s.Select(1);
        EXPECT_EQ(s.w.ShownSpectrumPath.ToUtf8(), path);
        for (auto* ch : s.w.AxisChannels) {
            EXPECT_EQ(ch->SpectrumLines1, 0);
            EXPECT_EQ(ch->SpectrumLines2, 0);
            EXPECT_TRUE(ch->Chart1_Frequenz->Visible());
            EXPECT_EQ(ch->Series_f1->Count(), 0);
        }
        EXPECT_EQ(ReadFileBytes(path), *bytes);
        EXPECT_EQ(fs::last_write_time(path), before);
        // The folder must still hold exactly the event file, so showing it has created no further
        // file.
        EXPECT_EQ(std::distance(fs::directory_iterator(s.folder.path()), fs::directory_iterator()),
                  1);
    }
}
