// A measurement in the human and ship vibration windows: the start-up
// countdown of the spectrum display counted in ready cycles, the spectra
// frozen and trimmed at the end, and the transfer of the channels' values
// into one stored result (or none, when a measured axis has no input).
#include "ModeWindowRig.h"
#include "PellamModeWindowImpl.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using mode_rig::ModeRig;
using mode_rig::ModeRigOptions;

// A catalogue mode applied to the window for the test's span (the mode
// tree's choice without the tree).
class ModeRunModeT {
public:
    ModeRunModeT(TForm_PellamMulti& window, int id) : window_(window), mode_(id) {
        previous_ = window_.currentMode;
        window_.currentMode = &mode_;
    }
    ~ModeRunModeT() { window_.currentMode = previous_; }
    ModeRunModeT(const ModeRunModeT&) = delete;
    ModeRunModeT& operator=(const ModeRunModeT&) = delete;

private:
    TForm_PellamMulti& window_;
    MeasurementModeT mode_;
    MeasurementModeT* previous_ = nullptr;
};

// One acquisition cycle in which the ticked axes delivered both spectra.
template <class Window> void ModeRunReadyCycle(Window& w) {
    for (auto* ch : w.AxisChannels)
        if (ch->IsAxisActive())
            ch->SpectrumReady1 = ch->SpectrumReady2 = true;
    w.OnMeasuringCycle();
}

template <class Window> std::string ModeRunWaitText(Window& w, int axis, int chart) {
    auto* ch = w.AxisChannels[axis];
    TLabel* label = chart == 1 ? ch->Label_WaitComment1 : ch->Label_WaitComment2;
    return label->Visible() ? label->Caption().ToUtf8() : std::string("(hidden)");
}

TEST(ModeRunCountdown, ShipWindowCountsNineSecondsThenSwitchesToAveraging) {
    ModeRig<TForm_Pellam20283> rig(ModeRigOptions(154));
    mode_rig::AssignAll(rig);
    auto& w = *rig.form;
    ModeRunModeT mode(w, 258);
    ASSERT_EQ(w.PrepareMeasurement(), 0);
    EXPECT_EQ(w.SpectrumTicksLeft, 8);
    EXPECT_EQ(w.SpectrumWaitCount, 0);
    for (auto* ch : w.AxisChannels) {
        EXPECT_FALSE(ch->TabSheet_Signal->TabVisible());
        EXPECT_TRUE(ch->Label_NoChannelData1->Visible());
        EXPECT_EQ(ch->PeakBins2[19], -1);
    }
    // 8 cycles make a second: the first shows 9 seconds left, each further
    // second one less, down to the singular at 72 cycles.
    for (int c = 1; c <= 7; ++c)
        ModeRunReadyCycle(w);
    EXPECT_EQ(ModeRunWaitText(w, 0, 1), "(hidden)");
    ModeRunReadyCycle(w);
    EXPECT_EQ(ModeRunWaitText(w, 0, 1), "Bitte warten Sie. Anzeige erfolgt in 9 Sekunden");
    EXPECT_EQ(ModeRunWaitText(w, 2, 2), "Bitte warten Sie. Anzeige erfolgt in 9 Sekunden");
    for (int c = 9; c <= 64; ++c)
        ModeRunReadyCycle(w);
    EXPECT_EQ(ModeRunWaitText(w, 1, 1), "Bitte warten Sie. Anzeige erfolgt in 2 Sekunden");
    for (int c = 65; c <= 72; ++c)
        ModeRunReadyCycle(w);
    EXPECT_EQ(ModeRunWaitText(w, 1, 2), "Bitte warten Sie. Anzeige erfolgt in 1 Sekunde");
    EXPECT_EQ(w.SpectrumWaitCount, 9);
    EXPECT_DOUBLE_EQ(w.SpectrumSettings.secondsSinceStart, 9.0);
    for (int c = 73; c <= 79; ++c)
        ModeRunReadyCycle(w);
    EXPECT_EQ(w.SpectrumWaitCount, 9);
    ModeRunReadyCycle(w);
    EXPECT_EQ(w.SpectrumWaitCount, 10);
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(ModeRunWaitText(w, a, 1), "(hidden)");
        EXPECT_EQ(ModeRunWaitText(w, a, 2), "(hidden)");
    }
    // Showing: no further counting, the flags are cleared every cycle.
    ModeRunReadyCycle(w);
    EXPECT_EQ(w.SpectrumWaitCount, 10);
    EXPECT_FALSE(w.AxisChannels[0]->SpectrumReady1);
}

TEST(ModeRunCountdown, AnActiveAxisWithoutSpectraHoldsTheCountdown) {
    ModeRig<TForm_Pellam2631> rig(ModeRigOptions(161));
    mode_rig::AssignAll(rig);
    auto& w = *rig.form;
    ModeRunModeT mode(w, 13);
    ASSERT_EQ(w.PrepareMeasurement(), 0);
    // X and Y deliver, Z never does.
    for (int c = 0; c < 40; ++c) {
        w.AxisChannels[0]->SpectrumReady1 = w.AxisChannels[0]->SpectrumReady2 = true;
        w.AxisChannels[1]->SpectrumReady1 = w.AxisChannels[1]->SpectrumReady2 = true;
        w.AxisChannels[2]->SpectrumReady1 = true;
        w.OnMeasuringCycle();
    }
    EXPECT_EQ(w.SpectrumWaitCount, 0);
    EXPECT_EQ(ModeRunWaitText(w, 0, 1), "(hidden)");
    // Axes whose switch is cleared do not hold it: with X and Y off and Z
    // delivering, each 8 cycles count a second.
    w.CheckBox_Active_X->SetChecked(false);
    w.CheckBox_Active_Y->SetChecked(false);
    ASSERT_TRUE(w.AxisChannels[2]->IsAxisActive());
    for (int c = 0; c < 16; ++c)
        ModeRunReadyCycle(w);
    EXPECT_EQ(w.SpectrumWaitCount, 2);
    // Inactive axes show no wait note.
    EXPECT_EQ(ModeRunWaitText(w, 0, 1), "(hidden)");
    EXPECT_EQ(ModeRunWaitText(w, 2, 1), "Bitte warten Sie. Anzeige erfolgt in 8 Sekunden");
}

TEST(ModeRunCountdown, UnweightedModeShowsTheNoteOnTheFirstChartOnly) {
    ModeRig<TForm_Pellam2631> rig(ModeRigOptions(161));
    mode_rig::AssignAll(rig);
    auto& w = *rig.form;
    ModeRunModeT mode(w, 27);
    ASSERT_EQ(w.currentMode->assessment, 8);
    ASSERT_EQ(w.PrepareMeasurement(), 0);
    for (int c = 0; c < 8; ++c)
        ModeRunReadyCycle(w);
    EXPECT_EQ(ModeRunWaitText(w, 2, 1), "Bitte warten Sie. Anzeige erfolgt in 9 Sekunden");
    EXPECT_EQ(ModeRunWaitText(w, 2, 2), "(hidden)");
}

TEST(ModeRunCountdown, HandArmWindowWaitsOneSecond) {
    ModeRig<TForm_Pellam5349> rig(ModeRigOptions(141));
    mode_rig::AssignAll(rig);
    auto& w = *rig.form;
    ModeRunModeT mode(w, 50);
    ASSERT_EQ(w.PrepareMeasurement(), 0);
    EXPECT_DOUBLE_EQ(w.SpectrumWaitSeconds, 1.0);
    for (int c = 0; c < 8; ++c)
        ModeRunReadyCycle(w);
    EXPECT_EQ(ModeRunWaitText(w, 0, 1), "Bitte warten Sie. Anzeige erfolgt in 1 Sekunde");
    for (int c = 0; c < 8; ++c)
        ModeRunReadyCycle(w);
    EXPECT_EQ(w.SpectrumWaitCount, 2);
    EXPECT_EQ(ModeRunWaitText(w, 0, 1), "(hidden)");
}

TEST(ModeRunCountdown, FirstTypeNumberShowsNoCountdown) {
    ModeRig<TForm_Pellam20283> rig(ModeRigOptions(153));
    mode_rig::AssignAll(rig);
    auto& w = *rig.form;
    ModeRunModeT mode(w, 258);
    ASSERT_EQ(w.PrepareMeasurement(), 0);
    for (int c = 0; c < 100; ++c)
        ModeRunReadyCycle(w);
    EXPECT_EQ(w.SpectrumWaitCount, 0);
    EXPECT_EQ(ModeRunWaitText(w, 0, 1), "(hidden)");
}

// A spectrum of `lines` lines at 1 Hz, each line holding its index.
void ModeRunFillSpectrum(std::unique_ptr<float[]>& spectrum, int& count, double& spacing,
                         double& scale, int lines) {
    spectrum = std::make_unique<float[]>(static_cast<std::size_t>(lines));
    for (int i = 0; i < lines; ++i)
        spectrum[static_cast<std::size_t>(i)] = static_cast<float>(i);
    count = lines;
    spacing = 1.0;
    scale = 0.001;
}

TEST(ModeRunFinish, ShownSpectraAreCutBehindTheFrequencyRangeAndFrozen) {
    struct CaseT {
        int waitCount;
        int lines;
        int keptLines;
        bool trimmed;
    };
    // trunc(400 / 1 + 2) = 402 lines stay of a shown spectrum; a shorter one
    // and one never shown stay as they are.
    const CaseT cases[] = {{10, 1000, 402, true}, {10, 300, 300, false}, {9, 1000, 1000, false}};
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.waitCount * 10000 + c.lines);
        ModeRig<TForm_Pellam20283> rig(ModeRigOptions(154));
        auto& w = *rig.form;
        w.SpectrumWaitCount = c.waitCount;
        w.startDelayCountdown = 1.5; // switched off during the start delay
        w.TabSheet_Analyze->SetEnabled(false);
        auto* ch = w.AxisChannels[1];
        ModeRunFillSpectrum(ch->Spectrum1, ch->SpectrumLines1, ch->LineSpacing1, ch->SpectrumScale1,
                            c.lines);
        ASSERT_EQ(w.FinishMeasurement(), 0);
        EXPECT_EQ(ch->SpectrumLines1, c.keptLines);
        // A shown spectrum is stored data from now on: its multiplier is 1.
        EXPECT_DOUBLE_EQ(ch->SpectrumScale1, c.waitCount > 9 ? 1.0 : 0.001);
        EXPECT_FLOAT_EQ(ch->Spectrum1[299], 299.0f);
        if (c.lines > 402) {
            EXPECT_FLOAT_EQ(ch->Spectrum1[401], 401.0f);
            EXPECT_FLOAT_EQ(ch->Spectrum1[402], c.trimmed ? 1e-35f : 402.0f);
            EXPECT_FLOAT_EQ(ch->Spectrum1[999], c.trimmed ? 1e-35f : 999.0f);
        }
        for (auto* axis : w.AxisChannels) {
            EXPECT_TRUE(axis->SpectrumReady1);
            EXPECT_TRUE(axis->SpectrumReady2);
        }
        EXPECT_TRUE(w.TabSheet_Analyze->Enabled());
    }
}

// The start delay counts down in steps of one cycle and ends at or a little
// below 0; such a run measured, and its folder stays. Only a run stopped
// while the delay was still above 0 leaves its empty folder removed.
TEST(ModeRunFinish, FolderOfAMeasuredRunStaysAnUnmeasuredOnesEmptyFolderGoes) {
    struct CaseT {
        double countdown;
        bool folderStays;
    };
    const CaseT cases[] = {{-0.025, true}, {0.0, true}, {1.5, false}, {-1.0, false}};
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.countdown);
        TempDirT base("modefolder");
        const std::string folder = base.file("Messung");
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        ModeRig<TForm_Pellam20283> rig(ModeRigOptions(153));
        auto& w = *rig.form;
        w.storageFolder = UnicodeString((folder + "/").c_str());
        w.startDelayCountdown = c.countdown;
        ASSERT_EQ(w.FinishMeasurement(), 0);
        EXPECT_EQ(std::filesystem::is_directory(folder), c.folderStays);
    }
}

TEST(ModeRunFinish, HandArmKeepsItsRangeOf1250Hz) {
    ModeRig<TForm_Pellam5349> rig(ModeRigOptions(141));
    auto& w = *rig.form;
    w.SpectrumWaitCount = 3;
    w.SpectrumWaitSeconds = 1.0;
    w.startDelayCountdown = 1.0;
    w.EventSpectrumPath = "Event_1_fft.dat";
    auto* ch = w.AxisChannels[0];
    ModeRunFillSpectrum(ch->Spectrum2, ch->SpectrumLines2, ch->LineSpacing2, ch->SpectrumScale2,
                        2000);
    ASSERT_EQ(w.FinishMeasurement(), 0);
    EXPECT_EQ(ch->SpectrumLines2, 1252);
    // Without a file name the hand-arm window leaves the spectra alone.
    ModeRunFillSpectrum(ch->Spectrum2, ch->SpectrumLines2, ch->LineSpacing2, ch->SpectrumScale2,
                        2000);
    w.EventSpectrumPath = UnicodeString();
    ASSERT_EQ(w.FinishMeasurement(), 0);
    EXPECT_EQ(ch->SpectrumLines2, 2000);
}

// The channels' values as a finished measurement left them.
template <class Window> void ModeRunSetValues(Window& w, const double values[3][4]) {
    for (int i = 0; i < 3; ++i)
        for (int v = 0; v < 4; ++v)
            w.AxisChannels[i]->ResultValues[v] = values[i][v];
}

TEST(ModeRunTransfer, ResultTakesTheChannelsValuesInputsAndTimes) {
    ModeRig<TForm_Pellam2631> rig(ModeRigOptions(161));
    mode_rig::AssignAll(rig);
    auto& w = *rig.form;
    ModeRunModeT mode(w, 13);
    const double values[3][4] = {
        {0.31, 3.2, 0.40, 1.0}, {0.22, 2.9, 0.25, 0.8}, {0.55, 4.1, 0.61, 1.2}};
    ModeRunSetValues(w, values);
    w.totalValue = 0.55;
    w.measuredTime = 300.0;
    w.startTime = 46000.25;
    w.healthEstimateSeconds = 14400.0;
    w.weakSignal = false;
    w.overloadSeen = false;
    w.SpectrumWaitCount = 10;
    w.EventSpectrumPath = "folder/Event_7_fft.dat";
    ASSERT_TRUE(w.TransferResult());
    ASSERT_EQ(w.measurementStorage.size(), 1u);
    const ResultT& r = *w.measurementStorage.back();
    EXPECT_EQ(r.mode, w.currentMode);
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(r.value[i], values[i][0]);
        EXPECT_DOUBLE_EQ(r.crestFactor[i], values[i][1]);
        EXPECT_DOUBLE_EQ(r.mtvv[i], values[i][2]);
        EXPECT_DOUBLE_EQ(r.vdv[i], values[i][3]);
        EXPECT_EQ(r.sensor[i], rig.inputs[static_cast<std::size_t>(i)]->GetSensorDescr());
        EXPECT_EQ(r.channel[i], rig.inputs[static_cast<std::size_t>(i)]->GetChannelID());
    }
    EXPECT_DOUBLE_EQ(r.total, 0.55);
    EXPECT_DOUBLE_EQ(r.duration, 300.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(r.time), 46000.25);
    EXPECT_DOUBLE_EQ(r.exposureTime, 14400.0);
    EXPECT_DOUBLE_EQ(r.mtvvTime, w.AxisChannels[0]->TimeConstant);
    EXPECT_DOUBLE_EQ(r.limitValue, 0.0);
    EXPECT_EQ(r.fftDataFile.ToUtf8(), "folder/Event_7_fft.dat");
    EXPECT_EQ(w.Label_Command->Caption().ToUtf8(),
              "Die Messwerte wurden in den Messwertspeicher uebertragen.");

    // Not past the wait: the next result names no spectrum file.
    w.SpectrumWaitCount = 9;
    ASSERT_TRUE(w.TransferResult());
    EXPECT_TRUE(w.measurementStorage.back()->fftDataFile.IsEmpty());
}

TEST(ModeRunTransfer, PlausibilityNoteGoesIntoRemarkAndCommandLine) {
    ModeRig<TForm_Pellam2631> rig(ModeRigOptions(160));
    mode_rig::AssignAll(rig);
    auto& w = *rig.form;
    ModeRunModeT mode(w, 13);
    // A crest factor above 9 on X is the only note of a long enough run.
    const double values[3][4] = {{0.3, 10.0, 0.3, 1.0}, {0.3, 3.0, 0.3, 1.0}, {0.3, 3.0, 0.3, 1.0}};
    ModeRunSetValues(w, values);
    w.measuredTime = 300.0;
    w.weakSignal = false;
    w.overloadSeen = false;
    ASSERT_TRUE(mode_window::NotesIntoRemark(w.Frame_Config_MeasurementStorage));
    ASSERT_TRUE(w.TransferResult());
    const ResultT& r = *w.measurementStorage.back();
    EXPECT_EQ(r.noteText.ToUtf8(), " Scheitelfaktor ist groesser als 9.");
    EXPECT_EQ(r.remarks.ToUtf8(), "\n Scheitelfaktor ist groesser als 9.");
    EXPECT_EQ(w.Label_Command->Caption().ToUtf8(),
              "Die Messwerte wurden in den Messwertspeicher uebertragen. Achtung! Scheitelfaktor "
              "ist groesser als 9.");
    // Unticked, the remark stays as the result was built.
    auto untick = [](auto* frame) {
        if constexpr (requires { frame->CheckBox_SetRemark->SetChecked(false); }) {
            frame->CheckBox_SetRemark->SetChecked(false);
            return true;
        } else {
            return false;
        }
    };
    if (untick(w.Frame_Config_MeasurementStorage)) {
        ASSERT_TRUE(w.TransferResult());
        EXPECT_TRUE(w.measurementStorage.back()->remarks.IsEmpty());
    }
}

TEST(ModeRunTransfer, MeasuredAxisWithoutInputStoresNothingAndSaysWhichAxis) {
    ModeRig<TForm_Pellam5349> rig(ModeRigOptions(140));
    mode_rig::AssignAll(rig);
    auto& w = *rig.form;
    // Z's input is gone (its front end was unplugged).
    w.AxisChannels[2]->GetInput24()->ClearInput();
    ModeRunModeT allAxes(w, 50);
    ASSERT_EQ(w.currentMode->axisMask, 7);
    ASSERT_EQ(w.AxisChannels[2]->EngineInput(), nullptr);
    w.measuredTime = 120.0;
    EXPECT_FALSE(w.TransferResult());
    EXPECT_TRUE(w.measurementStorage.empty());
    const std::string caption = w.Label_Command->Caption().ToUtf8();
    EXPECT_NE(caption.find("Achse Z"), std::string::npos) << caption;
    // A mode that leaves Z out is stored.
    ModeRunModeT xOnly(w, 51);
    ASSERT_TRUE(w.TransferResult());
    ASSERT_EQ(w.measurementStorage.size(), 1u);
    EXPECT_TRUE(w.measurementStorage.back()->sensor[2].IsEmpty());
    EXPECT_TRUE(w.measurementStorage.back()->channel[2].IsEmpty());
}

// The whole-body window whose limit settings answer a warning threshold of
// 50 % (as a fraction) and a limit of 0.8.
class ModeRunSeatWindow : public TForm_Pellam2631 {
public:
    using TForm_Pellam2631::TForm_Pellam2631;
    long double GetLimitValue(int which) override {
        return which == 2 ? 0.5L : which == 3 ? 0.8L : 0.0L;
    }
};

TEST(ModeRunTransfer, OnlyTheSeatModeCarriesWarningFractionAndLimit) {
    ModeRig<ModeRunSeatWindow> rig(ModeRigOptions(161));
    mode_rig::AssignAll(rig);
    auto& w = *rig.form;
    w.measuredTime = 300.0;
    // The stored results refer to their modes: both stay to the end.
    ModeRunModeT seat(w, 98);
    {
        // Floor on X, seat on Y; Z is not measured.
        ASSERT_EQ(w.currentMode->place, 7);
        ASSERT_TRUE(w.TransferResult());
        const ResultT& r = *w.measurementStorage.back();
        EXPECT_DOUBLE_EQ(r.warningThreshold, 0.5);
        EXPECT_DOUBLE_EQ(r.limitValue, 0.8);
        EXPECT_EQ(r.sensor[1], rig.inputs[1]->GetSensorDescr());
        EXPECT_TRUE(r.sensor[2].IsEmpty());
        EXPECT_TRUE(r.channel[2].IsEmpty());
    }
    ModeRunModeT zOnly(w, 97);
    {
        ASSERT_TRUE(w.TransferResult());
        const ResultT& r = *w.measurementStorage.back();
        EXPECT_DOUBLE_EQ(r.warningThreshold, 0.0);
        EXPECT_DOUBLE_EQ(r.limitValue, 0.0);
    }
}

TEST(ModeRunTimed, HandArmRunEndsInOneStoredResultOfTheSignal) {
    // Y carries no signal and must read none. Without weighting (mode 79)
    // only the band limits of Wh act: 2nd-order
    // high-pass at 10^0.8 Hz and low-pass at 10^3.1 Hz; k is 1.
    MeasurementModeT unweighted(79);
    TempDirT folder("moderun");
    ModeRig<TForm_Pellam5349> rig(ModeRigOptions(140));
    auto& w = *rig.form;
    mode_rig::ReadyTimedRun(rig, folder.upath(), unweighted, "00:00:08");
    const double amplitude[3] = {2.0, 0.0, 1.0};
    const double frequency[3] = {32.0, 64.0, 80.0};
    for (int a = 0; a < 3; ++a)
        rig.SetSine(a, amplitude[a], frequency[a]);
    ASSERT_EQ(rig.SwitchOn(), 0);
    // The 2 s start delay, the 8 s planned duration and a little more.
    rig.Run(10.5);
    EXPECT_FALSE(w.SwitchedOn);
    ASSERT_EQ(w.measurementStorage.size(), 1u);
    const ResultT& r = *w.measurementStorage.front();
    EXPECT_EQ(r.mode, &unweighted);
    double sumOfSquares = 0;
    for (int a = 0; a < 3; ++a) {
        const double f = frequency[a];
        const double f1 = std::pow(10.0, 0.8);
        const double f2 = std::pow(10.0, 3.1);
        const double gain =
            1.0 / std::sqrt(1.0 + std::pow(f1 / f, 4)) / std::sqrt(1.0 + std::pow(f / f2, 4));
        const double expected = amplitude[a] / std::sqrt(2.0) * gain;
        EXPECT_NEAR(r.value[a], expected, 0.01 * expected + 1e-9) << a;
        sumOfSquares += expected * expected;
        EXPECT_EQ(r.sensor[a], rig.inputs[static_cast<std::size_t>(a)]->GetSensorDescr());
        EXPECT_EQ(r.channel[a], rig.inputs[static_cast<std::size_t>(a)]->GetChannelID());
    }
    EXPECT_NEAR(r.total, std::sqrt(sumOfSquares), 0.01 * std::sqrt(sumOfSquares));
    EXPECT_NEAR(r.duration, 8.0, 0.2);
    EXPECT_DOUBLE_EQ(r.exposureTime, w.healthEstimateSeconds);
    const std::string expectedCaption =
        "Die Messwerte wurden in den Messwertspeicher uebertragen." +
        (r.noteText.IsEmpty() ? std::string() : " Achtung!" + r.noteText.ToUtf8());
    EXPECT_EQ(w.Label_Command->Caption().ToUtf8(), expectedCaption);
}

TEST(ModeRunTimed, StopWithAMeasuredAxisWithoutInputOffersNoErase) {
    MeasurementModeT unweighted(79);
    TempDirT folder("moderun");
    ModeRig<TForm_Pellam5349> rig(ModeRigOptions(140));
    auto& w = *rig.form;
    mode_rig::ReadyTimedRun(rig, folder.upath(), unweighted, "00:01:00");
    rig.SetSine(0, 1.0, 80.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(4.0);
    ASSERT_TRUE(w.SwitchedOn);
    ASSERT_GT(w.measuredTime, 1.0);
    w.AxisChannels[1]->GetInput24()->ClearInput();
    rig.SwitchOff();
    EXPECT_TRUE(w.measurementStorage.empty());
    const std::string caption = w.Label_Command->Caption().ToUtf8();
    EXPECT_NE(caption.find("Achse Y"), std::string::npos) << caption;
    EXPECT_EQ(caption.find("abgebrochen"), std::string::npos) << caption;
    EXPECT_FALSE(w.Button_EraseMeasurement->Visible());
}

// The manager answers the switch-off notice of a window that is being
// destroyed with a new list of reporters: the closing window takes none.
TEST(ModeRunClose, WindowDestroyedWhileMeasuringIgnoresTheOutputList) {
    MeasurementModeT unweighted(79);
    TempDirT folder("moderun");
    ModeRig<TForm_Pellam5349> rig(ModeRigOptions(140));
    auto* w = rig.form;
    w->storageFolder = folder.upath() + "/";
    mode_rig::AssignAll(rig);
    w->MaskEdit_Duration->SetText("00:01:00");
    pellam_multi_rig::ReadyToStart(w, &unweighted);
    rig.SetSine(0, 1.0, 80.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(3.0);
    ASSERT_TRUE(w->SwitchedOn);

    bool closing = false;
    std::vector<int> answers;
    std::vector<OutputGenericT*> none;
    rig.manager.answer = [&](WPARAM code, LPARAM) -> LRESULT {
        if (closing && code == InstrumentRequest::OnOffChanged)
            answers.push_back(w->VirtF(107, &none));
        return 0;
    };
    // While it still runs normally the window takes a list.
    EXPECT_EQ(w->VirtF(107, &none), 0);
    closing = true;
    delete w;
    closing = false;
    rig.manager.answer = nullptr;
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], -105);
    // The rig ends with a window of its own.
    rig.form = new pellam_multi_rig::RigWindow<TForm_Pellam5349>(&rig.manager);
}

} // namespace
