// The FFT and order-analysis settings frames: process data from the sample
// rate and the settings, the warnings when they cannot be analysed, the
// frequency bounds of order analysis and the settings keys. The frames run
// on a stand-in for the analyzer window that records its reactions.
#include "ComboBoxWithIndex.h"
#include "FennicFrameFFT.h"
#include "FennicFrameResampling.h"
#include "FennicRigSupport.h"
#include "Inihelper.h"
#include "Numinputhelper.h"
#include "SysUtils.h"
#include "VAZDecimCascade.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The frames talk to the window through SettingsFrameHostT alone. The overrides that report an
// event count it, and the const queries hand back public fields, so a test sets up a situation by
// assigning a field and then calls the frame again.
class HostStub : public SettingsFrameHostT {
public:
    void SettingsChanged() override { ++settingsChanged; }
    void ApplyFrequencyRange() override { ++frequencyRange; }
    void ApplyFrequencyAxisRange() override { ++axisRange; }
    // Keeps the origin of the selection as well as the count, because the flag tells a choice by
    // the user from one made by the program. The combo box itself is ignored.
    void SelectSpeedInput(TComboBox*, bool byUser) override {
        ++speedSelected;
        speedByUser = byUser;
    }
    int AnalysisMode() const override { return mode; }
    double UnitToHz() const override { return unitToHz; }
    UnicodeString UnitText() const override { return unitText; }
    int EditDecimals() const override { return decimals; }
    double InputSampleRate() const override { return sampleRate; }
    double InputHighPass() const override { return highPass; }
    double UpperFrequencyLimit() const override { return lowPass; }
    bool HasMainInstrument() const override { return remote; }
    int RecordSamples() const override { return recordSamples; }
    double EnvelopeFmax() const override { return envelopeFmax; }

    // Answers given to the frames until a test overwrites them. They describe a plain 2048 Hz
    // input shown in Hz, so entry values and Hz values are the same number unless a test changes
    // the unit.
    int mode = 1;
    double unitToHz = 1.0;
    UnicodeString unitText = "Hz";
    int decimals = 3;
    double sampleRate = 2048.0;
    double highPass = 0.0;
    double lowPass = 40000.0;
    bool remote = false;
    int recordSamples = 0;
    double envelopeFmax = 0.0;
    // Running totals. Google Test builds a new fixture for each test, so they start at zero there,
    // but within a test they accumulate and are compared as totals or as differences.
    int settingsChanged = 0;
    int frequencyRange = 0;
    int axisRange = 0;
    int speedSelected = 0;
    bool speedByUser = false;
};

// Both frames as the window creates them, on a plain form.
class Frames : public ::testing::Test {
protected:
    // The FFT frame has to be set up first: the order frame receives a pointer to it and works
    // with its statistics, overlap and shared controls.
    Frames() {
        form = std::make_unique<TForm>(nullptr);
        fft = new TFrame_FFT(form.get(), &host);
        fft->Initialize();
        // Gives the range 10 to 1000 Hz with 40000 Hz as the largest upper entry. The last
        // argument is the gap of 1 Hz kept between both edges, hence the entry limits 999 and 11
        // in CreationDefaults.
        fft->SetupAnalysisRange(0.1, 10, 1000, 40000, 1);
        resampling = new TFrame_Resampling(form.get(), &host, fft);
        resampling->Initialize();
    }

    // The user leaves an entry after typing a value.
    static void Enter(VAzNumEdit* edit, double value) {
        // Runs the whole sequence of focus, change and leaving, so the handlers attached to the
        // control fire. The setters below assign the value and call the frame's exit handler
        // themselves.
        edit->UserEnter();
        edit->SetValue(value);
        edit->UserExit();
    }

    // Sets the number and kind of statistics before the checkbox, so that its handler finds them
    // in place. The handler is also called directly because a repeated call with the same on state
    // does not change the checkbox, while the new number or kind still has to be taken over.
    void SetStatistics(bool on, bool infinite, int spectra) {
        fft->VrNumEdit_NumFFTs->SetValue(spectra);
        fft->RadioButton_StatInfinite->SetChecked(infinite);
        fft->RadioButton_StatWindow->SetChecked(!infinite);
        fft->CheckBox_StatOn->SetChecked(on);
        fft->CheckBox_StatOnClick(nullptr);
    }

    // Takes percent as in the entry; the frame stores a fraction, so 50 becomes an Overlap of 0.5.
    void SetOverlap(double percent) {
        fft->VrNumEdit_Overlapping->SetValue(percent);
        fft->VrNumEdit_OverlappingExit(nullptr);
    }

    // The value goes into the entry as it is, so it is in Hz only while the host's unit factor is
    // 1.
    void SetAnalysisFmax(double hz) {
        fft->VrNumEdit_fAnalyzedMax->SetValue(hz);
        fft->VrNumEdit_fAnalyzedMaxExit(nullptr);
    }

    // Time window by list position, as the user picks it.
    void SetTimeWindow(int position) { fft->ComboBox_TimeWindow->SetItemIndex(position); }

    // Text of both pages, the FFT keys first. Tests compare it as a whole, so the order of the two
    // calls matters wherever such a text is built again.
    UnicodeString Written() const {
        TStringList list;
        fft->WriteConfig(&list);
        resampling->WriteConfig(&list);
        return list.Text();
    }

    // Declared before the form because members are destroyed in reverse order: the frames on the
    // form hold the address of the host, which must outlive them.
    HostStub host;
    std::unique_ptr<TForm> form;
    // Plain pointers without a delete: the frames are created with the form as their owner, and a
    // VCL owner frees its components.
    TFrame_FFT* fft = nullptr;
    TFrame_Resampling* resampling = nullptr;
};

// The block is halved as a whole number before rounding up: 3 samples give 1 and one line, while 6
// give 3 and four lines. 2000 samples give 1000 and 1024 lines, 2050 give 1025 and already 2048
// lines. Zero, negative, NaN and far too large counts end at one line, the value that
// ComputeProcessData refuses.
TEST(LinesForBlock, SmallestPowerOfTwoNotBelowHalfTheSamples) {
    struct Case {
        double samples;
        int lines;
    };
    const Case cases[] = {
        {0, 1},         {1, 1},          {2, 1},       {3, 1},
        {4, 2},         {6, 4},          {2000, 1024}, {2048, 1024},
        {2050, 2048},   {-8, 1},         {NAN, 1},     {1e30, 1},
        // Half of 2^31 - 2 samples is just below 2^30.
        {2147483646.0, 1073741824},
        // Only the low 32 bits of the count survive, as they always have.
        {4294967296.0 + 4096.0, 2048},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinesForBlock(c.samples), c.lines) << c.samples;
    // Full load is 2^20 stored lines, here 2048 times 512. With 1000 spectra it is 2048000 /
    // 1048576 = 1.953, reported as a whole 195 percent.
    EXPECT_EQ(MemoryLoadPercent(2048, 512), 100.0);
    EXPECT_EQ(MemoryLoadPercent(2048, 1000), 195.0);
}

TEST_F(Frames, CreationDefaults) {
    // Nothing has been computed yet; the flag becomes true only after a successful
    // ComputeProcessData.
    EXPECT_FALSE(fft->ProcessDataValid);
    // Position 3 is the 1 s window, which the tests rely on when they do not pick one themselves.
    EXPECT_EQ(fft->ComboBox_TimeWindow->GetInternalItemIndex(), 3);
    EXPECT_EQ(fft->TimeWindows.size(), 13u);
    EXPECT_EQ(fft->ComboBox_Win->Items()->Count(), 6);
    EXPECT_EQ(fft->ComboBox_Win->Items()->Strings(0), "Rechteck");
    EXPECT_EQ(fft->WindowType, 1);
    EXPECT_EQ(fft->ComboBox_Win->ItemIndex(), 1);
    EXPECT_EQ(fft->ComboBoxWithIndex_StatFunction->GetInternalItemIndex(), 1);
    EXPECT_FALSE(fft->CheckBox_StatOn->Checked());
    // The chosen list entry and the function in effect are separate: with statistics off
    // StatFunction is 0 whatever the list shows. Switched on, it is the list position plus one, so
    // this default of 1 becomes 2.
    EXPECT_EQ(fft->StatFunction, 0);
    // With statistics off a single spectrum counts, although the entry below already shows 3.
    EXPECT_EQ(fft->GetNumAverages(), 1);
    EXPECT_DOUBLE_EQ(fft->Overlap, 0.99);
    EXPECT_EQ(fft->VrNumEdit_NumFFTs->Value(), 3);
    EXPECT_EQ(fft->AnalysisRange->Lo(), 10);
    EXPECT_EQ(fft->AnalysisRange->Hi(), 1000);
    // Each edge limits the other by the gap of 1 Hz: 1000 - 1 here and 10 + 1 for the upper entry.
    EXPECT_EQ(fft->VrNumEdit_fAnalyzedMin->MaxValue(), 999);
    EXPECT_EQ(fft->VrNumEdit_fAnalyzedMax->MinValue(), 11);
    // Position 6 stands for 10 revolutions, the figure used to work out the expected lines in
    // OrderProcessDataTable.
    EXPECT_EQ(resampling->ComboBox_AngleWindow->GetInternalItemIndex(), 6);
    EXPECT_EQ(resampling->AngleWindows.size(), 12u);
    EXPECT_EQ(resampling->RotationFmax, 200);
    EXPECT_EQ(resampling->MaxOrder, 10);
    EXPECT_FALSE(resampling->ProcessDataValid);
}

// One row: input rate, time window position, upper analysis frequency,
// statistics (off, window of n spectra, continuous), overlap in percent.
struct FftCase {
    // Shown through SCOPED_TRACE, so a failure names its row.
    const char* name;
    double fs;
    int timeWindow;
    double fmax;
    int stat; // 0 off, n > 0 window of n, -1 continuous
    double overlap;
    // When false, the numeric expectations after it are not used: the test then checks that the
    // earlier result is kept.
    bool valid;
    int lines;
    double sampleRate;
    double timeWindowSeconds;
    double resolution;
    double measuringTime;
    double spectraPerSecond;
    // Expected caption of the memory load in percent; a row without a text skips this check.
    const char* memLoad;
};

// Checks the chain from settings to process data. 2000 Hz and 1 s make 2000 samples, rounded up to
// 1024 lines, so the block really lasts 2048 / 2000 = 1.024 s and the resolution is 1 / 1.024 Hz.
// At 99 percent overlap each further spectrum adds one hundredth of a block: three take 1.024 *
// 1.02 s, and 100 / 1.024 spectra start per second.
TEST_F(Frames, ProcessDataTable) {
    // The decimation cascade's own factor for 400 Hz at 2048 Hz is the
    // reference.
    const double decimated = 2048.0 / TVRTPFIRd::GetDownFactor(2048.0, 400.0);
    // Without real decimation the "decimated" row would only repeat the undecimated case and prove
    // nothing.
    ASSERT_LT(decimated, 2048.0);
    // The window of that row is 1 s, so the number of samples equals the decimated rate.
    const double linesDecimated = LinesForBlock(decimated);
    // The limit is inclusive: 2048 lines times 512 spectra is exactly 2^20 and passes at 100
    // percent, while 4096 lines times 512 is refused at 200. Continuous statistics count as one
    // spectrum. In the last row 512000 samples become 262144 lines, a quarter of the memory.
    const FftCase cases[] = {
        {"2048 Hz, 1 s", 2048, 3, 1024, 3, 99, true, 1024, 2048, 1, 1, 1.02, 100, "< 1"},
        {"2000 Hz, 1 s", 2000, 3, 1000, 3, 99, true, 1024, 2000, 1.024, 1 / 1.024, 1.024 * 1.02,
         100 / 1.024, "< 1"},
        {"overlap 0, statistics off", 2048, 3, 1024, 0, 0, true, 1024, 2048, 1, 1, 1, 1, "< 1"},
        {"2^20 stored lines", 4096, 3, 2048, 512, 0, true, 2048, 4096, 1, 1, 512, 1, "100"},
        {"one power of two more", 8192, 3, 4096, 512, 0, false, 0, 0, 0, 0, 0, 0, "200"},
        {"1000 spectra of 2048 lines", 4096, 3, 2048, 1000, 0, false, 0, 0, 0, 0, 0, 0, "195"},
        {"continuous counts one spectrum", 4096, 3, 2048, -1, 50, true, 2048, 4096, 1, 1, 1, 2,
         "< 1"},
        {"too few lines: 0.1 s at 20 Hz", 20, 0, 10, 3, 99, false, 0, 0, 0, 0, 0, 0, ""},
        {"decimated", 2048, 3, 400, 0, 0, true, static_cast<int>(linesDecimated), decimated,
         2 * linesDecimated / decimated, decimated / (2 * linesDecimated),
         2 * linesDecimated / decimated, decimated / (2 * linesDecimated), "< 1"},
        {"10 s at 51200 Hz", 51200, 6, 25600, 0, 50, true, 262144, 51200, 10.24, 1 / 10.24,
         10.24, 1 / 10.24 / 0.5, "25"},
    };
    // The rows share one pair of frames, so each row sets every input again. A refused row also
    // depends on the row before it, whose result must survive.
    for (const FftCase& c : cases) {
        SCOPED_TRACE(c.name);
        host.sampleRate = c.fs;
        SetTimeWindow(c.timeWindow);
        SetAnalysisFmax(c.fmax);
        // Translates the one column into three controls. For off and continuous the number of
        // spectra is irrelevant, so the default 3 is entered.
        SetStatistics(c.stat != 0, c.stat < 0, c.stat > 0 ? c.stat : 3);
        SetOverlap(c.overlap);
        // Taken before the computation, since a refused one has to leave the result of the
        // previous row in place.
        const int linesBefore = fft->NumLines;
        EXPECT_EQ(fft->ComputeProcessData(), c.valid);
        EXPECT_EQ(fft->ProcessDataValid, c.valid);
        if (*c.memLoad != 0) {
            EXPECT_EQ(fft->Label_MemLoadValue->Caption(), c.memLoad);
        }
        if (!c.valid) {
            // The previous values stay.
            EXPECT_EQ(fft->NumLines, linesBefore);
            continue;
        }
        EXPECT_EQ(fft->NumLines, c.lines);
        EXPECT_DOUBLE_EQ(fft->SampleRate, c.sampleRate);
        EXPECT_DOUBLE_EQ(fft->TimeWindow, c.timeWindowSeconds);
        EXPECT_DOUBLE_EQ(fft->Resolution, c.resolution);
        // Compared with a tolerance because the overlap comes from a percentage and its rounding
        // enters the sum. The rate below divides by the small remainder 1 - overlap, which
        // magnifies that error, so it is given more room.
        EXPECT_NEAR(fft->MeasuringTime, c.measuringTime, 1e-12);
        EXPECT_NEAR(fft->SpectraPerSecond, c.spectraPerSecond, 1e-9);
        EXPECT_EQ(fft->Label_NumLinesValue->Caption(), IntToStr(c.lines));
    }
}

TEST_F(Frames, MemoryOverflowShowsWhereToGo) {
    // With the default 1 s window this gives 4096 samples and 2048 lines; 1000 spectra of them are
    // 2048000 lines, above the limit of 1048576.
    host.sampleRate = 4096;
    SetAnalysisFmax(2048);
    SetStatistics(true, false, 1000);
    EXPECT_FALSE(fft->ComputeProcessData());
    EXPECT_EQ(fft->Label_MemLoadValue->Caption(), "195");
    EXPECT_EQ(fft->Label_MemLoadValue->Color(), clYellow);
    EXPECT_EQ(fft->Label_MemLoad->Color(), clYellow);
    // Values that could not be computed are greyed, while yellow marks the cause and the entries
    // that can cure it.
    EXPECT_EQ(fft->Label_fres->Font().Color, clGray);
    EXPECT_EQ(fft->ComboBox_TimeWindow->Color(), clYellow);
    EXPECT_EQ(fft->VrNumEdit_NumFFTs->Color(), clYellow);
    // Index 1 is the mark for overflow, index 0 the one for too few lines in the next test, and -1
    // shows no mark.
    EXPECT_EQ(fft->Image_TimeWindowDir->ImageIndex(), 1);
    EXPECT_EQ(fft->Image_AverageDir->ImageIndex(), 1);

    // Continuous statistics fit: the warnings go.
    SetStatistics(true, true, 1000);
    // The entry still says 1000, but continuous statistics keep one spectrum: 2048 of 1048576
    // lines. A successful computation must also undo each mark that the failed one set.
    EXPECT_TRUE(fft->ComputeProcessData());
    EXPECT_EQ(fft->ComboBox_TimeWindow->Color(), clWindow);
    EXPECT_EQ(fft->VrNumEdit_NumFFTs->Color(), clWindow);
    EXPECT_EQ(fft->Image_AverageDir->ImageIndex(), -1);
    EXPECT_EQ(fft->Label_MemLoad->Color(), clBtnFace);
    EXPECT_EQ(fft->Label_fres->Font().Color, clWindowText);
}

TEST_F(Frames, TooFewLinesShowsOneLine) {
    // A window of 0.1 s at 20 Hz holds two samples, which makes a single line.
    host.sampleRate = 20;
    SetTimeWindow(0);
    // 11 Hz is the smallest upper edge the entry admits with the lower edge at 10 Hz.
    SetAnalysisFmax(11);
    EXPECT_FALSE(fft->ComputeProcessData());
    EXPECT_EQ(fft->Label_NumLinesValue->Caption(), "1");
    EXPECT_EQ(fft->Label_NumLines->Color(), clYellow);
    EXPECT_EQ(fft->Label_MemLoad->Font().Color, clGray);
    EXPECT_EQ(fft->Image_TimeWindowDir->ImageIndex(), 0);
    EXPECT_EQ(fft->Image_fmaxDir->ImageIndex(), 0);

    // No usable input rate: nothing to analyse on either page.
    for (double fs : {0.0, -48000.0, std::nan(""), HUGE_VAL}) {
        host.sampleRate = fs;
        // Back to the 1 s window, so that the refusal comes from the rate and not from a window
        // that is too short.
        SetTimeWindow(3);
        EXPECT_FALSE(fft->ComputeProcessData()) << fs;
        EXPECT_FALSE(resampling->ComputeProcessData()) << fs;
    }
}

TEST_F(Frames, ProcessDataDisplayUsesTheUsersSeparator) {
    // The format settings are shared by the whole program, so they are kept here and put back on
    // the last line for the tests that follow.
    const TFormatSettings saved = UserFormatSettings();
    SetUserFormatSettings(TFormatSettings::German());
    host.sampleRate = 2000;
    SetAnalysisFmax(1000);
    SetStatistics(true, false, 3);
    SetOverlap(99);
    ASSERT_TRUE(fft->ComputeProcessData());
    // 1 / 1.024 Hz is 0.9766 Hz; below one the display changes to the smaller unit, hence 976,6
    // mHz.
    EXPECT_EQ(fft->Label_fresValue->Caption(), "976,6");
    EXPECT_EQ(fft->Label_fresUnit->Caption(), "mHz");
    EXPECT_EQ(fft->Label_fsampValue->Caption(), "2000");
    EXPECT_EQ(fft->Label_fmaxFFTValue->Caption(), "1000");
    EXPECT_EQ(fft->Label_fmaxFFTViewValue->Caption(), "1000");
    // Three spectra take 1.024 * 1.02 = 1.044 s, shown with one decimal.
    EXPECT_EQ(fft->Label_OverallTimeValue->Caption(), "1,0");
    EXPECT_EQ(fft->Label_OverallTimeUnit->Caption(), "s");
    EXPECT_EQ(fft->Label_FFTpsValue->Caption(), "97,7");

    // Below one: milliseconds and "< 1".
    SetTimeWindow(0);
    // 0.1 s at 2000 Hz is 200 samples, rounded up to 128 lines, so the block lasts 256 / 2000 =
    // 0.128 s with a resolution of 7.8125 Hz.
    SetStatistics(false, false, 3);
    SetOverlap(0);
    ASSERT_TRUE(fft->ComputeProcessData());
    EXPECT_EQ(fft->Label_OverallTimeValue->Caption(), "128,0");
    EXPECT_EQ(fft->Label_OverallTimeUnit->Caption(), "ms");
    EXPECT_EQ(fft->Label_fresValue->Caption(), "7,8");
    EXPECT_EQ(fft->Label_fresUnit->Caption(), "Hz");
    // The 1000 s window needs 2000000 samples, which round up to 2^20 lines. That is exactly the
    // full memory, so it passes only because statistics are off and one spectrum is stored.
    SetTimeWindow(12);
    ASSERT_TRUE(fft->ComputeProcessData());
    EXPECT_EQ(fft->Label_FFTpsValue->Caption(), "< 1");

    // A negative number means that there is no count to show.
    fft->ShowVisibleLines(-1);
    EXPECT_EQ(fft->Label_NumVisibleLinesValue->Caption(), "--");
    fft->ShowVisibleLines(412);
    EXPECT_EQ(fft->Label_NumVisibleLinesValue->Caption(), "412");
    SetUserFormatSettings(saved);
}

// The automatic mode stores what its chain yields; the manual modes go on
// with the entered overlap.
TEST_F(Frames, AutomaticModeLeavesTheSettingsAlone) {
    // Puts the values in directly, past the entries; the overlap entry still says 99 percent.
    // Computing from the entries must therefore replace 0.875 again.
    fft->SetProcessData(512, 1024, 1, 1, 0.875, 1);
    EXPECT_EQ(fft->NumLines, 512);
    EXPECT_EQ(fft->Overlap, 0.875);
    ASSERT_TRUE(fft->ComputeProcessData());
    EXPECT_DOUBLE_EQ(fft->Overlap, 0.99);
    fft->SetProcessData(512, 1024, 1, 1, 0.875, 1);
    // The overlap belongs to the FFT frame but applies to both pages, so the order page's
    // computation must refresh it as well.
    ASSERT_TRUE(resampling->ComputeProcessData());
    EXPECT_DOUBLE_EQ(fft->Overlap, 0.99);
}

TEST_F(Frames, MainInstrumentRecordIsOneBlock) {
    // Set before SetupRemoteMode, since the frame asks the host about the instrument and its
    // record.
    host.remote = true;
    host.sampleRate = 51200;
    host.recordSamples = 4096;
    fft->SetupRemoteMode();
    // A record is analysed as one block, so there is nothing to overlap, and its length is given
    // by the instrument; the matching entries are locked.
    EXPECT_EQ(fft->Overlap, 0.0);
    EXPECT_FALSE(fft->VrNumEdit_Overlapping->Enabled());
    EXPECT_FALSE(fft->ComboBox_TimeWindow->Enabled());
    EXPECT_EQ(fft->ComboBox_TimeWindow->GetInternalItemIndex(), 0);
    EXPECT_FALSE(fft->VrNumEdit_fAnalyzedMax->Enabled());
    // 4096 samples at 51200 Hz last 0.08 s. The time window is no longer one of the fixed list
    // times and appears as a text of its own.
    fft->SetRecordTimeWindow(0.08);
    EXPECT_EQ(fft->GetRecordTimeWindow(), 0.08);
    EXPECT_EQ(fft->ComboBox_TimeWindow->Text(), "0.080 s");
    // The rate stays undecimated although the analysis ends far below.
    ASSERT_TRUE(fft->ComputeProcessData());
    EXPECT_EQ(fft->NumLines, 2048);
    EXPECT_EQ(fft->SampleRate, 51200);
    EXPECT_DOUBLE_EQ(fft->TimeWindow, 0.08);

    // Two samples make one line, which is refused here just as with a local input.
    host.recordSamples = 2;
    EXPECT_FALSE(fft->ComputeProcessData());
}

// One row: input rate, rotation range maximum, order maximum, angle window
// position, then the expected process data.
struct OrderCase {
    // Names the row in failure messages, as in FftCase.
    const char* name;
    double fs;
    double rotationFmax;
    double maxOrder;
    int angleWindow;
    bool valid;
    // A whole number of at least one, since a revolution cannot be divided into fractions of a
    // sample.
    double samplesPerRevolution;
    int lines;
    double angleWindowRevolutions;
};

// Row one: 2048 / 100 = 20.48 gives 20 samples per revolution. Ten revolutions are 200 samples,
// rounded up to 128 lines, so the window really covers 256 / 20 = 12.8 revolutions. In row three
// 100 / 200 is below one and is raised to one sample: 10 samples give 8 lines and 16 revolutions.
TEST_F(Frames, OrderProcessDataTable) {
    // 500 Hz is the highest frequency of the second row, 100 Hz times order 5. The factor is asked
    // from the cascade, so the expectation follows its filter steps.
    const double fs500 = 2048.0 / TVRTPFIRd::GetDownFactor(2048.0, 500.0);
    const double spr500 = std::floor(fs500 / 100.0);
    const int lines500 = LinesForBlock(10 * spr500);
    const OrderCase cases[] = {
        {"no decimation", 2048, 100, 20, 6, true, 20, 128, 12.8},
        {"decimated below half the rate", 2048, 100, 5, 6, true, spr500, lines500,
         2 * lines500 / spr500},
        {"rotation above the sample rate", 100, 200, 10, 6, true, 1, 8, 16},
        {"too few lines", 100, 200, 10, 0, false, 0, 0, 0},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        host.sampleRate = c.fs;
        resampling->VrNumEdit_Order1max->SetValue(c.rotationFmax);
        resampling->VrNumEdit_Order1maxExit(nullptr);
        resampling->VrNumEdit_OrdersMax->SetValue(c.maxOrder);
        resampling->VrNumEdit_OrdersMaxExit(nullptr);
        resampling->ComboBox_AngleWindow->SetItemIndex(c.angleWindow);
        // The exit handlers can refuse an entry. Stopping here keeps a row from being judged with
        // values it did not ask for.
        ASSERT_EQ(resampling->RotationFmax, c.rotationFmax);
        ASSERT_EQ(resampling->MaxOrder, c.maxOrder);
        EXPECT_EQ(resampling->ComputeProcessData(), c.valid);
        // Highest frequency the analysis has to carry, fastest rotation times highest order. It is
        // expected for a refused row as well.
        EXPECT_EQ(resampling->MaxOrderFrequency, c.rotationFmax * c.maxOrder);
        if (!c.valid) {
            EXPECT_EQ(resampling->Label_NumLinesValue->Caption(), "1");
            EXPECT_EQ(resampling->ComboBox_AngleWindow->Color(), clYellow);
            EXPECT_EQ(resampling->Image_AngleWindowDir->ImageIndex(), 0);
            continue;
        }
        EXPECT_EQ(resampling->SamplesPerRevolution, c.samplesPerRevolution);
        EXPECT_EQ(resampling->NumLines, c.lines);
        EXPECT_DOUBLE_EQ(resampling->AngleWindow, c.angleWindowRevolutions);
        EXPECT_DOUBLE_EQ(resampling->OrderResolution, 1 / c.angleWindowRevolutions);
        EXPECT_EQ(resampling->ComboBox_AngleWindow->Color(), clWindow);
    }
    // The first row's resolution as shown.
    host.sampleRate = 2048;
    resampling->VrNumEdit_OrdersMax->SetValue(20);
    resampling->VrNumEdit_OrdersMaxExit(nullptr);
    resampling->VrNumEdit_Order1max->SetValue(100);
    resampling->VrNumEdit_Order1maxExit(nullptr);
    resampling->ComboBox_AngleWindow->SetItemIndex(6);
    ASSERT_TRUE(resampling->ComputeProcessData());
    // The inverse of 12.8 revolutions; the label cuts it to three decimals.
    EXPECT_EQ(resampling->OrderResolution, 0.078125);
    EXPECT_EQ(resampling->Label_OrderResVal->Caption(), "0.078");
}

// The order page has no statistics of its own. Its memory need is its lines times the number of
// spectra from the FFT page, so it must also set and clear the mark on that page's entry.
TEST_F(Frames, OrderMemoryUsesTheFftStatistics) {
    host.sampleRate = 51200;
    resampling->VrNumEdit_Order1max->SetValue(1.5);
    resampling->VrNumEdit_Order1maxExit(nullptr);
    resampling->VrNumEdit_Order1min->SetValue(0.5);
    resampling->VrNumEdit_Order1minExit(nullptr);
    resampling->ComboBox_AngleWindow->SetItemIndex(11);
    SetStatistics(true, false, 1000);
    EXPECT_FALSE(resampling->ComputeProcessData());
    EXPECT_EQ(resampling->Label_MemLoadValue->Color(), clYellow);
    EXPECT_EQ(resampling->Image_AngleWindowDir->ImageIndex(), 1);
    // The FFT page marks its number of spectra, shown on this page.
    EXPECT_EQ(fft->VrNumEdit_NumFFTs->Color(), clYellow);
    // The entry keeps 1000, but with statistics off one spectrum is stored, and together with the
    // shorter window the load fits again.
    SetStatistics(false, false, 1000);
    resampling->ComboBox_AngleWindow->SetItemIndex(6);
    EXPECT_TRUE(resampling->ComputeProcessData());
    EXPECT_EQ(fft->VrNumEdit_NumFFTs->Color(), clWindow);
    EXPECT_EQ(resampling->Label_MemLoadValue->Color(), clBtnFace);
}

TEST_F(Frames, OrderBandEdges) {
    struct Case {
        double rotationFmin, rotationFmax, minOrder, maxOrder, highPass, lowPass;
        double lower, upper;
    };
    // The rotation frequency itself stays inside the band: a lowest order of 2 does not raise the
    // lower edge from 10 to 20 Hz, and a highest order of 0.5 does not lower the upper one from
    // 100 to 50 Hz. The input's corners then narrow the band, as in row two, where 5 to 2000 Hz
    // becomes 8 to 1000 Hz.
    const Case cases[] = {
        {10, 100, 0.5, 20, 0, 40000, 5, 2000},
        {10, 100, 0.5, 20, 8, 1000, 8, 1000},
        {10, 100, 2, 0.5, 0, 40000, 10, 100},
        {10, 100, 1, 1, 0, 40000, 10, 100},
    };
    for (const Case& c : cases) {
        // Written straight to the fields, so the limits of the entries do not interfere with
        // unusual combinations.
        resampling->RotationFmin = c.rotationFmin;
        resampling->RotationFmax = c.rotationFmax;
        resampling->MinOrder = c.minOrder;
        resampling->MaxOrder = c.maxOrder;
        host.highPass = c.highPass;
        host.lowPass = c.lowPass;
        EXPECT_EQ(resampling->GetLowerFrequencyBound(), c.lower);
        EXPECT_EQ(resampling->GetUpperFrequencyBound(), c.upper);
    }
}

TEST_F(Frames, SpeedDisplayMarksWhatDoesNotFit) {
    // Inside the rotation range, whose default maximum is 200 Hz. The orders shown never exceed
    // the chosen maximum of 10, even though the slow speed would leave room for more.
    resampling->ShowSpeed(50);
    EXPECT_TRUE(resampling->Label_Speed->Font().Style.Contains(fsBold));
    EXPECT_EQ(resampling->Label_SpeedVal->Color(), clBtnFace);
    EXPECT_EQ(resampling->Label_SpeedVal->Caption(), "50.000 Hz");
    EXPECT_EQ(resampling->Label_MaxOrdersVal->Caption(), "10.0");
    EXPECT_EQ(resampling->Label_MaxOrders->Color(), clBtnFace);

    // Above the range. The analysis is laid out for 200 Hz times order 10, that is 2000 Hz, so at
    // 400 Hz only 5 orders fit and both values are marked.
    resampling->ShowSpeed(400);
    EXPECT_FALSE(resampling->Label_Speed->Font().Style.Contains(fsBold));
    EXPECT_EQ(resampling->Label_Speed->Color(), clYellow);
    EXPECT_EQ(resampling->Label_MaxOrdersVal->Caption(), "5.0");
    EXPECT_EQ(resampling->Label_MaxOrdersVal->Color(), clYellow);

    // Standstill must not lead to a division by zero; the chosen maximum order is shown instead.
    resampling->ShowSpeed(0);
    EXPECT_EQ(resampling->Label_MaxOrdersVal->Caption(), "10.0");
    resampling->ClearSpeed();
    EXPECT_EQ(resampling->Label_SpeedVal->Caption(), "--");
    EXPECT_EQ(resampling->Label_Speed->Color(), clBtnFace);
}

TEST_F(Frames, EntryHandlersCallTheWindow) {
    // A lower frequency above the upper one minus the gap is refused.
    Enter(fft->VrNumEdit_fAnalyzedMin, 20);
    // The lower edge is reported through the axis range, the upper one further down through the
    // frequency range.
    EXPECT_EQ(host.axisRange, 1);
    EXPECT_EQ(fft->AnalysisFmin, 20);
    // Lifts the entry's own limit of 999 so that 1500 reaches the exit handler, whose own check
    // against the upper edge is what is tested here. It puts the last good value back and does not
    // call the host.
    fft->VrNumEdit_fAnalyzedMin->SetMaxValue(5000);
    fft->VrNumEdit_fAnalyzedMin->SetValue(1500);
    fft->VrNumEdit_fAnalyzedMinExit(nullptr);
    EXPECT_EQ(host.axisRange, 1);
    EXPECT_EQ(fft->VrNumEdit_fAnalyzedMin->Value(), 20);
    EXPECT_EQ(fft->AnalysisFmin, 20);
    // Unchanged: nothing.
    fft->VrNumEdit_fAnalyzedMaxExit(nullptr);
    EXPECT_EQ(host.frequencyRange, 0);
    Enter(fft->VrNumEdit_fAnalyzedMax, 5000);
    EXPECT_EQ(host.frequencyRange, 1);
    EXPECT_EQ(fft->AnalysisFmax, 5000);
    // The limit of the lower entry follows the new upper edge, 5000 less the gap of 1.
    EXPECT_EQ(fft->VrNumEdit_fAnalyzedMin->MaxValue(), 4999);

    // The entries above may already have counted, so only the difference is judged: one call each
    // for window, time window and overlap.
    const int before = host.settingsChanged;
    fft->ComboBox_Win->UserSelect(3);
    EXPECT_EQ(fft->WindowType, 3);
    fft->ComboBox_TimeWindow->UserSelect(5);
    EXPECT_EQ(fft->ComboBox_TimeWindow->GetInternalItemIndex(), 5);
    Enter(fft->VrNumEdit_Overlapping, 50);
    EXPECT_EQ(fft->Overlap, 0.5);
    EXPECT_EQ(host.settingsChanged, before + 3);

    // Statistics on: the chosen function counts; continuous disables the
    // number of spectra.
    fft->CheckBox_StatOn->Click();
    EXPECT_EQ(fft->StatFunction, 2);
    EXPECT_TRUE(fft->VrNumEdit_NumFFTs->Enabled());
    EXPECT_EQ(fft->GetNumAverages(), 3);
    fft->RadioButton_StatInfinite->Click();
    EXPECT_TRUE(fft->IsStatInfinite());
    EXPECT_FALSE(fft->VrNumEdit_NumFFTs->Enabled());
    // In continuous mode one averaged spectrum is kept, whatever number the locked entry shows.
    EXPECT_EQ(fft->GetNumSpectra(), 1);
    fft->ComboBoxWithIndex_StatFunction->UserSelect(2);
    EXPECT_EQ(fft->StatFunction, 3);

    Enter(resampling->VrNumEdit_OrdersMin, 0.5);
    EXPECT_EQ(resampling->MinOrder, 0.5);
    EXPECT_EQ(host.axisRange, 2);
    // The list of speed inputs is filled by the window, so the test must add an entry before one
    // can be selected.
    resampling->ComboBox_SpeedInputs->Items()->Add("DI 1");
    resampling->ComboBox_SpeedInputs->UserSelect(0);
    EXPECT_EQ(host.speedSelected, 1);
    EXPECT_TRUE(host.speedByUser);
}

TEST_F(Frames, ModeOperations) {
    // Starts from the quadratic mean, function 2, because this is the choice that the next step
    // takes away.
    fft->CheckBox_StatOn->SetChecked(true);
    ASSERT_EQ(fft->StatFunction, 2);
    // Mode 3: rectangular window, no quadratic mean; a hidden choice gives
    // way to the arithmetic mean.
    fft->ForceRectangularWindow();
    fft->HideQuadraticMean();
    EXPECT_EQ(fft->WindowType, 0);
    EXPECT_FALSE(fft->ComboBox_Win->Enabled());
    EXPECT_EQ(fft->StatFunction, 1);
    // Two of three functions are left. Selections go by list position, so the test brings the full
    // list back before it picks the maximum at position 2.
    EXPECT_EQ(fft->ComboBoxWithIndex_StatFunction->Items()->Count(), 2);
    // Mode 4: only the arithmetic mean; no overlap.
    fft->ShowAllAveragingFunctions();
    fft->ComboBoxWithIndex_StatFunction->UserSelect(2);
    ASSERT_EQ(fft->StatFunction, 3);
    fft->HideQuadraticMeanAndMaximum();
    EXPECT_EQ(fft->StatFunction, 1);
    EXPECT_EQ(fft->ComboBoxWithIndex_StatFunction->Items()->Count(), 1);
    // The frame asks the host for the mode when UpdateOverlapEnabled runs, so the mode has to be
    // assigned before each call.
    host.mode = 4;
    fft->UpdateOverlapEnabled();
    EXPECT_EQ(fft->Overlap, 0.0);
    EXPECT_FALSE(fft->VrNumEdit_Overlapping->Enabled());
    host.mode = 1;
    fft->UpdateOverlapEnabled();
    EXPECT_TRUE(fft->VrNumEdit_Overlapping->Enabled());
    fft->EnableWindowChoice();
    EXPECT_TRUE(fft->ComboBox_Win->Enabled());

    // A lower low-pass corner pulls the upper analysis frequency down.
    Enter(fft->VrNumEdit_fAnalyzedMax, 20000);
    host.lowPass = 5000;
    fft->UpdateAnalysisFmaxLimit();
    // The limit alone is not enough: the 20000 Hz already entered lies above it and must be
    // lowered together with the stored value.
    EXPECT_EQ(fft->VrNumEdit_fAnalyzedMax->MaxValue(), 5000);
    EXPECT_EQ(fft->AnalysisFmax, 5000);

    // Order analysis borrows three controls and gives them back.
    resampling->TakeSharedControls();
    // Positions are relative to the parent, so moving a control between the frames also has to set
    // its coordinates, and giving it back must restore the former ones.
    EXPECT_EQ(fft->ComboBox_Win->Parent(), resampling);
    EXPECT_EQ(fft->Panel_Statistics->Parent(), resampling);
    EXPECT_EQ(fft->VrNumEdit_Overlapping->Left(), 184);
    fft->ReclaimSharedControls();
    EXPECT_EQ(fft->ComboBox_Win->Parent(), fft);
    EXPECT_EQ(fft->VrNumEdit_Overlapping->Parent(), fft);
    EXPECT_EQ(fft->Panel_Statistics->Left(), 140);
    EXPECT_EQ(fft->Panel_Statistics->Top(), 72);
}

TEST_F(Frames, UnitChangeRescalesTheEntries) {
    // Factor from the displayed unit to Hz. The host has to answer in the new unit before the
    // frames are told, while ApplyFrequencyUnit receives the factor that turns the old entry
    // values into new ones, here 60.
    host.unitToHz = 1.0 / 60.0;
    host.unitText = "1/min";
    host.decimals = 0;
    fft->ApplyFrequencyUnit("1/min", 60);
    resampling->ApplyFrequencyUnit("x n", 60);
    EXPECT_EQ(fft->VrNumEdit_fAnalyzedMin->Value(), 600);
    EXPECT_EQ(fft->VrNumEdit_fAnalyzedMax->Value(), 60000);
    // Limits are converted along with the values, 40000 * 60; otherwise the new numbers would be
    // cut to the old range.
    EXPECT_EQ(fft->VrNumEdit_fAnalyzedMax->MaxValue(), 2400000);
    EXPECT_EQ(fft->VrNumEdit_fAnalyzedMax->Text(), "60000");
    EXPECT_EQ(fft->Label_fmaxAnalyze->Caption(), "Analysebereich [1/min]");
    // The stored frequencies stay in Hz. Only the entries change, so switching the unit does not
    // alter the analysis.
    EXPECT_EQ(fft->AnalysisFmin, 10);
    EXPECT_EQ(fft->AnalysisFmax, 1000);
    // Reads the entries back through the host's factor: 60000 / 60 must give the same 1000 Hz.
    fft->ApplyEditValues();
    EXPECT_DOUBLE_EQ(fft->AnalysisFmax, 1000);
    EXPECT_EQ(resampling->VrNumEdit_Order1max->Value(), 12000);
    // An order is a ratio to the rotation frequency and has no unit to convert.
    EXPECT_EQ(resampling->VrNumEdit_OrdersMax->Value(), 10);
    EXPECT_EQ(resampling->Label_Rotf->Caption(), "Drehzahlbereich [1/min]");
    EXPECT_EQ(resampling->Label_SpeedInputs->Caption(), "Drehzahlquelle");
    EXPECT_EQ(resampling->Label_OrderRange->Caption(), "Ordnungsbereich [x n]");
    // Commands from a main instrument come in Hz.
    fft->SetAnalysisFmax(500);
    // 500 Hz given in Hz appears as 500 * 60 in the entry.
    EXPECT_EQ(fft->VrNumEdit_fAnalyzedMax->Value(), 30000);
    EXPECT_DOUBLE_EQ(fft->AnalysisFmax, 500);
    EXPECT_EQ(host.frequencyRange, 1);

    host.unitToHz = 1.0;
    host.unitText = "Hz";
    host.decimals = 3;
    fft->ApplyFrequencyUnit("Hz", 1.0 / 60.0);
    resampling->ApplyFrequencyUnit("x fn", 1.0 / 60.0);
    // Compared with rounding allowed, since 1 / 60 has no exact binary form and the value went
    // through both factors.
    EXPECT_DOUBLE_EQ(fft->VrNumEdit_fAnalyzedMax->Value(), 500);
    EXPECT_EQ(resampling->Label_Rotf->Caption(), "Drehfrequenzbereich [Hz]");
    EXPECT_DOUBLE_EQ(resampling->VrNumEdit_Order1max->Value(), 200);
}

TEST_F(Frames, SettingsKeysRoundTrip) {
    const TFormatSettings saved = UserFormatSettings();
    // Both formats are run because numbers are written with the user's decimal separator and must
    // be read back with the same one.
    for (const TFormatSettings& format : {TFormatSettings::English(), TFormatSettings::German()}) {
        SetUserFormatSettings(format);
        // A second, untouched pair of frames reads the settings, so matching values can only come
        // from the keys. The host is declared before the form for the same reason as in the
        // fixture.
        HostStub otherHost;
        TForm otherForm(nullptr);
        auto* otherFft = new TFrame_FFT(&otherForm, &otherHost);
        otherFft->Initialize();
        otherFft->SetupAnalysisRange(0.1, 10, 1000, 40000, 1);
        auto* otherResampling = new TFrame_Resampling(&otherForm, &otherHost, otherFft);
        otherResampling->Initialize();

        SetTimeWindow(5);
        fft->ComboBox_Win->UserSelect(3);
        SetStatistics(true, true, 17);
        fft->ComboBoxWithIndex_StatFunction->UserSelect(2);
        SetOverlap(66);
        // Three decimals, as many as the entries keep, so nothing is lost by rounding on the way
        // through the text.
        Enter(fft->VrNumEdit_fAnalyzedMax, 2500.125);
        Enter(fft->VrNumEdit_fAnalyzedMin, 12.5);
        Enter(resampling->VrNumEdit_Order1max, 150.5);
        Enter(resampling->VrNumEdit_Order1min, 2.5);
        Enter(resampling->VrNumEdit_OrdersMax, 33.125);
        Enter(resampling->VrNumEdit_OrdersMin, 0.25);
        resampling->ComboBox_AngleWindow->UserSelect(9);
        const UnicodeString first = Written();
        // Choices are stored as list positions. The function at position 2 is therefore written as
        // 2, although StatFunction is 3 after reading.
        const char* const keys[] = {"TimeWindow=5", "Window=3", "StatOn=1", "StatInfinite=1",
                                    "Function=2", "NumFFTs=17", "AngleWindow=9"};
        for (const char* key : keys)
            EXPECT_NE(first.Pos(key), 0) << key;
        // Pos counts from 1 and returns 0 when the text is not found.
        EXPECT_NE(first.Pos(format.DecimalSeparator == u',' ? "fmaxAnalyze=2500,125"
                                                            : "fmaxAnalyze=2500.125"),
                  0);

        TStringList lines;
        fft->WriteConfig(&lines);
        resampling->WriteConfig(&lines);
        // Works on the list passed by address, so the list has to live until both frames have read
        // from it.
        ConfigIOT config(&lines);
        otherFft->ReadConfig(config);
        otherResampling->ReadConfig(config);
        TStringList again;
        otherFft->WriteConfig(&again);
        otherResampling->WriteConfig(&again);
        // Writing again and comparing the whole text covers each key, also those not checked one
        // by one below.
        EXPECT_EQ(again.Text(), first);
        EXPECT_EQ(otherFft->WindowType, 3);
        EXPECT_EQ(otherFft->StatFunction, 3);
        EXPECT_DOUBLE_EQ(otherFft->Overlap, 0.66);
        EXPECT_DOUBLE_EQ(otherFft->AnalysisFmax, 2500.125);
        EXPECT_DOUBLE_EQ(otherFft->AnalysisFmin, 12.5);
        EXPECT_DOUBLE_EQ(otherResampling->RotationFmax, 150.5);
        EXPECT_DOUBLE_EQ(otherResampling->MaxOrder, 33.125);
        EXPECT_DOUBLE_EQ(otherResampling->MinOrder, 0.25);
    }
    SetUserFormatSettings(saved);
}

TEST_F(Frames, BadSettingsKeepTheCurrentValues) {
    const UnicodeString before = Written();
    // Each line is unusable in its own way: a position beyond the list such as 99 or 12, a
    // negative one, text instead of a number, an empty value, NaN, or a lower limit above its
    // upper one, like 5000 against 1000 Hz.
    TStringList lines;
    for (const char* line :
         {"TimeWindow=99", "Window=-3", "StatOn=x", "Function=7", "fmaxAnalyze=abc",
          "fminAnalyze=5000", "Overlapping=", "NumFFTs=1e9", "fminOrder1=300",
          "fmaxOrder1=20", "MinOrders=nan", "AngleWindow=12"})
        lines.Add(line);
    ConfigIOT config(&lines);
    fft->ReadConfig(config);
    resampling->ReadConfig(config);
    TStringList after;
    fft->WriteConfig(&after);
    resampling->WriteConfig(&after);
    // The number of spectra is clamped to its largest value; all else stays.
    EXPECT_EQ(fft->VrNumEdit_NumFFTs->Value(), 1000);
    after[8] = "NumFFTs=3";
    EXPECT_EQ(after.Text(), before);
    EXPECT_EQ(fft->AnalysisFmin, 10);
    EXPECT_EQ(fft->AnalysisFmax, 1000);
    EXPECT_EQ(resampling->RotationFmax, 200);

    // In mode 0 the analysis range is the input's.
    host.mode = 0;
    host.highPass = 2;
    host.lowPass = 20000;
    // Without a single key, the range can only come from the host's corners.
    TStringList empty;
    ConfigIOT none(&empty);
    fft->ReadConfig(none);
    EXPECT_EQ(fft->AnalysisFmin, 2);
    EXPECT_EQ(fft->AnalysisFmax, 20000);
    // Mode 3 keeps its rectangular window.
    host.mode = 3;
    // The window is forced before reading, so the stored Window=1 meets a locked choice and must
    // not replace position 0.
    fft->ForceRectangularWindow();
    TStringList hann;
    hann.Add("Window=1");
    ConfigIOT withHann(&hann);
    fft->ReadConfig(withHann);
    EXPECT_EQ(fft->WindowType, 0);
}

// The FFT page inside the analyzer window as the manager creates it: the
// window's input rate and low-pass corner reach the process data, and the
// Start button follows their validity.
TEST(WindowProcessData, FftPageGatesTheStart) {
    // Runs the frame with the real window instead of HostStub, so the calls between the two are
    // covered here.
    fennic_rig::RigOptions options;
    options.inputs = 1;
    options.sampleRate = 2048;
    fennic_rig::FennicRig rig(options, {"Mode=1", "TimeWindow=3", "fmaxAnalyze=1000"});
    TFrame_FFT* fft = rig.form->FftFrame;
    // Ends the test before the pointer is used if the window created no FFT page.
    ASSERT_NE(fft, nullptr);
    // The analysis ends at the input's low-pass corner (the entry keeps 3 decimals).
    EXPECT_NEAR(fft->AnalysisFmax, rig.form->InputLowPass, 1e-3);
    // Worked out from the limit actually in effect, since the stored 1000 Hz may have been lowered
    // to the corner.
    const double fs = 2048.0 / TVRTPFIRd::GetDownFactor(2048.0, fft->AnalysisFmax);
    EXPECT_TRUE(fft->ProcessDataValid);
    // Position 3 is 1 s, so the decimated rate is also the number of samples in a block.
    EXPECT_EQ(fft->NumLines, LinesForBlock(fs));
    EXPECT_DOUBLE_EQ(fft->SampleRate, fs);
    EXPECT_TRUE(rig.form->VrPowerButton1->Enabled());

    // 1000 s blocks of three spectra overflow the memory.
    fft->CheckBox_StatOn->Click();
    fft->ComboBox_TimeWindow->UserSelect(12);
    // No ComputeProcessData is called here: the user's selection alone must make the window
    // compute again and update its button.
    EXPECT_FALSE(fft->ProcessDataValid);
    EXPECT_FALSE(rig.form->VrPowerButton1->Enabled());
    // A shorter window must release the button again, with the statistics still on.
    fft->ComboBox_TimeWindow->UserSelect(3);
    EXPECT_TRUE(fft->ProcessDataValid);
    EXPECT_TRUE(rig.form->VrPowerButton1->Enabled());
}

} // namespace
