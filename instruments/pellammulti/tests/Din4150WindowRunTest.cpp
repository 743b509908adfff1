// The building-vibration window driven as the manager drives it: a sine
// through the real chains starts the monitoring after the start delay,
// every clock becomes a stored event and the stop turns the event list into
// the storage file. Also what the common window calls on the window: the
// instrument page for the type, the page change handler, an emptied
// storage, the settings that restore the overview's buttons, and a window
// destroyed with an event file still open.
#include "Din4150Rig.h"

#include "Frame_Config_Instrument.h"
#include "Frame_Config_MeasurementStorage.h"
#include "MaskEdit.h"
#include "TempDir.h"
#include "Chart.h"
#include "ExtCtrls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> ModeSettings(TForm_Pellam4150& form) {
    TStringList list;
    form.WriteModeSettings(&list);
    std::vector<std::string> lines;
    for (int i = 0; i < list.Count(); ++i)
        lines.push_back(list[i].ToUtf8());
    return lines;
}

} // namespace

TEST(Din4150WindowRun, ASineThroughTheChainsIsMonitoredClockByClockAndStoredAtTheStop) {
    TempDirT dir("d4150run");
    din4150_rig::Rig rig(din4150_rig::Options(131));
    mode_rig::AssignAll(rig);
    mode_rig::Choose(rig, 71);
    TForm_Pellam4150& form = *rig.form;
    ASSERT_NE(form.currentMode, nullptr);
    // Clock-controlled archiving with 10-s clocks, endless duration.
    rig.Apply({"EventArchiving=1", "IntervalConstant=10"});
    ASSERT_DOUBLE_EQ(form.Frame_Config_MeasurementStorage->VrNumEdit_IntervalConstant->Value(),
                     10.0);
    form.Frame_Config_MeasurementStorage->VrStrEdit_Autosave_File->SetText(
        UnicodeString(dir.file("run")));
    form.SpeedButton_InfDuration->SetDown(true);
    form.SpeedButton_InfDurationClick(form.SpeedButton_InfDuration);
    // An acceleration of 1 m/s^2 at 10 Hz on X, well inside the 1-80 Hz
    // band: a velocity peak of 1000 / (2 pi 10) mm/s.
    const double amplitude = 1.0, f = 10.0;
    const double velocity = 1000.0 * amplitude / (2.0 * M_PI * f);
    rig.SetSine(0, amplitude, f);

    ASSERT_EQ(rig.SwitchOn(), 0);
    ASSERT_TRUE(form.SwitchedOn);
    EXPECT_FALSE(form.TabSheet_Analyze->Enabled());
    // The monitoring waits for the start delay (6 s of measuring).
    rig.Run(5.0);
    EXPECT_EQ(form.overall_result, nullptr);
    rig.Run(2.0);
    ASSERT_NE(form.overall_result, nullptr);
    ASSERT_FALSE(form.measurementStorage.empty());
    EXPECT_EQ(form.measurementStorage.front().get(), form.overall_result);
    const ResultT* overall = form.overall_result;

    // 35 s of monitoring: three complete 10-s clocks (the settings' clock
    // length) stored behind the overall result, each with the sine's peak
    // velocity on X and none on the quiet axes.
    rig.Run(35.0);
    ASSERT_GE(form.measurementStorage.size(), 4u);
    for (std::size_t i = 1; i < 4; ++i) {
        const ResultT& clock = *form.measurementStorage[i];
        EXPECT_EQ(clock.eventNumber, static_cast<int>(i));
        EXPECT_DOUBLE_EQ(clock.timeSinceStart, 10.0 * static_cast<double>(i - 1)) << i;
        EXPECT_DOUBLE_EQ(clock.duration, 10.0) << i;
        EXPECT_NEAR(clock.mtvv[0], velocity, 0.02 * velocity) << i;
        EXPECT_LT(clock.mtvv[1], 0.01 * velocity) << i;
    }
    EXPECT_NEAR(overall->mtvv[0], velocity, 0.02 * velocity);
    const UnicodeString asd = form.asd_file;
    ASSERT_FALSE(asd.IsEmpty());
    EXPECT_TRUE(FileExists(asd));

    // The stop ends the monitoring: the event list becomes the storage file
    // and the Analyse page is open again.
    rig.SwitchOff();
    EXPECT_FALSE(form.SwitchedOn);
    EXPECT_EQ(form.overall_result, nullptr);
    EXPECT_TRUE(form.TabSheet_Analyze->Enabled());
    const UnicodeString csv = ChangeFileExt(asd, ".csv");
    EXPECT_TRUE(FileExists(csv));
    EXPECT_FALSE(FileExists(asd));
    EXPECT_EQ(form.storageFilePath, csv);
}

TEST(Din4150WindowSetup, OnlyThe1999EditionLosesTheAlternativeEvaluation) {
    // The manager's creation sequence tells the window its type.
    din4150_rig::Rig edition2016(din4150_rig::Options(133));
    const TFrame_Config_Instrument* shown = edition2016.form->Frame_Config_Instrument;
    EXPECT_TRUE(shown->CheckBox_FIR2016->Visible());
    EXPECT_TRUE(shown->Label3->Visible());
    EXPECT_TRUE(shown->Bevel7->Visible());
    for (unsigned type : {131u, 132u}) {
        din4150_rig::Rig rig(din4150_rig::Options(type));
        const TFrame_Config_Instrument* page = rig.form->Frame_Config_Instrument;
        EXPECT_FALSE(page->CheckBox_FIR2016->Visible()) << type;
        EXPECT_FALSE(page->Label3->Visible()) << type;
        EXPECT_FALSE(page->Bevel7->Visible()) << type;
        EXPECT_EQ(page->Height(), shown->Height() - 90) << type;
        EXPECT_EQ(page->CheckBox_HP->Top(), shown->CheckBox_HP->Top() - 90) << type;
    }
}

TEST(Din4150WindowSetup, ShowingTheGraphicsPagePaintsTheOverviewOnce) {
    din4150_rig::Rig rig(din4150_rig::Options(131));
    TForm_Pellam4150& form = *rig.form;
    for (TAreaSeries* s :
         {form.overview_good_series, form.overview_warning_series, form.overview_alarm_series})
        ASSERT_FALSE(s->Active());
    // A page change as the user makes it.
    form.PageControl1->SetActivePage(form.TabSheet_Graphics);
    ASSERT_TRUE(form.PageControl1->OnChange);
    form.PageControl1->OnChange(form.PageControl1);
    for (TAreaSeries* s :
         {form.overview_good_series, form.overview_warning_series, form.overview_alarm_series})
        EXPECT_TRUE(s->Active());
}

TEST(Din4150WindowSetup, TheDisplayTickAfterTheOverviewsFirstPaintDrawsItsBars) {
    TempDirT dir("d4150paint");
    din4150_rig::Rig rig(din4150_rig::Options(131));
    TForm_Pellam4150& form = *rig.form;
    // Drawn while another page is shown: the page change handler is not
    // there to do it.
    form.PageControl1->SetActivePage(form.TabSheet_Graphics);
    ASSERT_TRUE(form.DrawToPng(UnicodeString(dir.file("overview.png").c_str())));
    form.PageControl1->SetActivePage(form.TabSheet_Choice);
    ASSERT_TRUE(form.overview_painted);
    ASSERT_EQ(form.Chart_Overview->OnAfterDraw, nullptr);
    for (TAreaSeries* s :
         {form.overview_good_series, form.overview_warning_series, form.overview_alarm_series})
        ASSERT_FALSE(s->Active());
    form.OnMeasuringCycle();
    EXPECT_FALSE(form.overview_painted);
    for (TAreaSeries* s :
         {form.overview_good_series, form.overview_warning_series, form.overview_alarm_series})
        EXPECT_TRUE(s->Active());
}

TEST(Din4150WindowSetup, AStoreLeftWithTheOverallResultAloneTakesItsFileAlong) {
    TempDirT temp("d4150empty");
    din4150_rig::Rig rig(din4150_rig::Options(131));
    TForm_Pellam4150& form = *rig.form;
    const std::filesystem::path folder = std::filesystem::path(temp.path()) / "Bau";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "Bau.csv";
    std::ofstream(file) << "x\n";
    form.storageFolder = UnicodeString::FromUtf8(folder.string() + "/");
    form.currentStorageFile = UnicodeString::FromUtf8(file.string());
    form.storageHadResults = true;
    MeasurementModeT mode(71);
    auto overall = std::make_unique<ResultT>();
    overall->mode = &mode;
    form.AddToStorage(std::move(overall));
    auto event = std::make_unique<ResultT>();
    event->mode = &mode;
    event->eventNumber = 1;
    form.AddToStorage(std::move(event));

    // An event is left: the file is saved again and stays.
    EXPECT_EQ(form.DeleteStorageFolder(), 0);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(form.storageHadResults);

    // Only the overall result is left: the storage counts as empty.
    form.measurementStorage.pop_back();
    form.StringGrid_Storage->SetRowCount(form.StringGrid_Storage->RowCount() - 1);
    EXPECT_EQ(form.DeleteStorageFolder(), 0);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_FALSE(form.storageHadResults);
}

TEST(Din4150WindowSettings, TheOverviewButtonsKeepTheStateTheSettingsGive) {
    for (bool down : {true, false}) {
        din4150_rig::Rig rig(din4150_rig::Options(131));
        TForm_Pellam4150& form = *rig.form;
        // After the set-up the cursor follows the button's state.
        EXPECT_EQ(form.ChartTool_Cursor->Active(), form.SpeedButton_OverviewFollowsFocus->Down());
        form.SpeedButton_OverviewFollowsFocus->SetDown(down);
        // A period below a minute is taken as one minute.
        form.MaskEdit_SavePeriod->SetText("00:00:10");
        const auto lines = ModeSettings(form);

        din4150_rig::Rig other(din4150_rig::Options(131));
        other.Apply(lines);
        EXPECT_EQ(other.form->SpeedButton_OverviewFollowsFocus->Down(), down);
        EXPECT_EQ(other.form->ChartTool_Cursor->Active(), down);
        EXPECT_EQ(other.form->MaskEdit_SavePeriod->Text(), UnicodeString("00:01:00"));
        EXPECT_EQ(other.form->Timer_SavePeriod->Interval(), 60000u);
    }
}

TEST(Din4150WindowLifetime, ADestroyedWindowClosesItsOpenEventFiles) {
    TempDirT dir("d4150close");
    UnicodeString spectrum;
    UnicodeString timeData;
    {
        din4150_rig::Rig rig(din4150_rig::Options(132));
        TForm_Pellam4150& form = *rig.form;
        form.Frame_Config_MeasurementStorage->VrStrEdit_Autosave_File->SetText(
            UnicodeString(dir.file("run")));
        ASSERT_EQ(form.PrepareEventFolder(), 0);
        form.current_spectrum_name = form.event_folder + "Event_1_fft.dat";
        ASSERT_EQ(form.OpenSpectrumFile(), 0);
        ASSERT_NE(form.current_spectrum_file, nullptr);
        spectrum = form.current_spectrum_name;
        timeData = form.event_folder + "Event_1.dat";
        ASSERT_EQ(form.OpenTimeDataFile(timeData), 0);
        ASSERT_NE(form.current_time_file, nullptr);
        ASSERT_NE(form.current_time_file->file, nullptr);
    }
    // Both files were closed: the spectrum file holds its header.
    ASSERT_TRUE(FileExists(spectrum));
    const std::string text = ReadFileBytes(spectrum.ToUtf8());
    EXPECT_GT(text.size(), 0u);
    EXPECT_TRUE(FileExists(timeData));
}
