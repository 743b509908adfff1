// The band channel's engine chains: per mode the bands per octave, the
// integrations taken from the sensor or the measurand, the band detectors
// and the weighting filter; the band values a sine at a band centre gives;
// and the limit check with its unit conversion and its choice of values.
#include "FennicBandChannelSupport.h"
#include "FennicBandFrameAcoustic.h"
#include "FennicBandFrameSignal.h"
#include "FennicBandFrameVCNano.h"

#include "VAZSubOctave.h"
#include "VAZWeighting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

using fennicband_rig::FennicBandRig;
using fennicband_rig::RigOptions;
using fennicband_test::BandNear;
using fennicband_test::Configure;
using fennicband_test::FakeLimitFrame;
using fennicband_test::NarrowBands;
using fennicband_test::SwapSensor;
using Section = TFrame_LimitBase::LimitSectionT;

struct ModuleShape {
    int divider = 0;
    int integrations = 0;
    int detector = 0;
    double time = 0.0;
};

ModuleShape ShapeOf(VAZSubOctave* module) {
    ModuleShape shape;
    if (module == nullptr)
        return shape;
    shape.divider = module->GetOctaveDivider();
    module->GetSlowResultParameters(shape.detector, shape.time, shape.integrations);
    return shape;
}

// Filter types of the weighting filters hanging under the input.
std::vector<int> WeightingsUnder(VAZModule* input) {
    std::vector<int> types;
    for (const VAZModule::ModuleInfo& info : input->GetConnectedModuleList())
        if (auto* w = dynamic_cast<TVRIIRWeight*>(info.module))
            types.push_back(w->GetFilterType());
    return types;
}

// ---- Chains of the free and vibration modes ----

struct VibrationCase {
    const char* name;
    int mode;
    int bandsPerOctave; // chosen in mode 0 only
    int quantity;       // sensor quantity of input 1
    std::vector<std::string> settings;
    ModuleShape rms;
    bool peak;
    ModuleShape peakShape;
};

void PrintTo(const VibrationCase& c, std::ostream* os) {
    *os << c.name;
}

class VibrationChain : public ::testing::TestWithParam<VibrationCase> {};

// The chain a channel builds at switch-on: the bands per octave of the mode,
// integrations from the measurand (free) or the sensor's quantity
// (vibration modes), detector numbers and times from the signal frame.
TEST_P(VibrationChain, ModulesAtSwitchOn) {
    const VibrationCase& c = GetParam();
    FennicBandRig rig;
    FennicBandChannelT* ch = rig.Channel(0);
    if (c.quantity != 1)
        SwapSensor(rig, 0, c.quantity);
    rig.ChooseMode(c.mode);
    if (c.mode == ModeFree)
        rig.ChooseBandWidth(c.bandsPerOctave);
    Configure(ch, c.settings);
    ASSERT_EQ(rig.SwitchOn(), 0);
    ASSERT_TRUE(rig.form->IsRunning());
    ASSERT_NE(ch->RMSModule, nullptr);
    const ModuleShape rms = ShapeOf(ch->RMSModule);
    EXPECT_EQ(rms.divider, c.rms.divider);
    EXPECT_EQ(rms.integrations, c.rms.integrations);
    EXPECT_EQ(rms.detector, c.rms.detector);
    EXPECT_DOUBLE_EQ(rms.time, c.rms.time);
    EXPECT_EQ(ch->RMSEndpoint->GetParent(), ch->RMSModule);
    double low = 0.0, high = 0.0;
    ch->RMSModule->GetFrequencyRange(low, high);
    EXPECT_DOUBLE_EQ(low, rig.form->GetLowerFrequency());
    EXPECT_DOUBLE_EQ(high, rig.form->GetUpperFrequency());
    EXPECT_TRUE(WeightingsUnder(rig.inputs[0].get()).empty());
    EXPECT_EQ(ch->HasPeakDetector(), c.peak);
    if (!c.peak) {
        EXPECT_EQ(ch->PeakModule, nullptr);
        EXPECT_EQ(ch->PeakEndpoint->GetParent(), nullptr);
        return;
    }
    ASSERT_NE(ch->PeakModule, nullptr);
    const ModuleShape peak = ShapeOf(ch->PeakModule);
    EXPECT_EQ(peak.divider, c.peakShape.divider);
    EXPECT_EQ(peak.integrations, c.peakShape.integrations);
    EXPECT_EQ(peak.detector, c.peakShape.detector);
    EXPECT_DOUBLE_EQ(peak.time, c.peakShape.time);
    EXPECT_EQ(ch->PeakEndpoint->GetParent(), ch->PeakModule);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VibrationChain,
    ::testing::Values(
        VibrationCase{"free_octaves_rect_rms_no_peak", ModeFree, 1, 1,
                      {"TimeIndex 0=0", "RMS 0=0", "Peak 0=0"},
                      {1, 0, 100, 1.0}, false, {}},
        VibrationCase{"free_third_octaves_velocity_exp",
                      ModeFree,
                      3,
                      1,
                      {"TimeIndex 0=1", "RMS 0=1", "RMSTimeWindow 0=0.5", "Peak 0=1",
                       "PeakTimeWindow 0=2"},
                      {3, 1, 104, 0.5},
                      true,
                      {3, 1, 112, 2.0}},
        VibrationCase{"free_sixth_octaves_displacement_peak_exp",
                      ModeFree,
                      6,
                      1,
                      {"TimeIndex 0=2", "Peak 0=2", "PeakTimeWindow 0=0.3"},
                      {6, 2, 100, 1.0},
                      true,
                      {6, 2, 118, 0.3}},
        // A velocity sensor measuring velocity integrates nothing, although
        // velocity is the second entry of its measurand list.
        VibrationCase{"free_velocity_sensor_own_quantity", ModeFree, 3, 2,
                      {"TimeIndex 0=0", "Peak 0=3"}, {3, 0, 100, 1.0}, true, {3, 0, 116, 1.0}},
        VibrationCase{"vc_acceleration_integrates_once", ModeVC, 0, 1, {"Peak 0=0"},
                      {3, 1, 100, 1.0}, false, {}},
        VibrationCase{"iso_velocity_no_integration", ModeISO, 0, 2, {"Peak 0=1"}, {3, 0, 100, 1.0},
                      true, {3, 0, 112, 1.0}},
        VibrationCase{"nano_displacement_differentiates", ModeNano, 0, 3,
                      {"RMS 0=1", "RMSTimeWindow 0=2"}, {3, -1, 104, 2.0}, false, {}}),
    [](const ::testing::TestParamInfo<VibrationCase>& info) { return std::string(info.param.name); });

// Peak choice "aus": the build ends after the RMS part with -1, even when
// the peak part is asked for.
TEST(ChainBuild, PeakOffReportsMinusOneAfterTheRMSPart) {
    FennicBandRig rig;
    FennicBandChannelT* ch = rig.Channel(0);
    Configure(ch, {"Peak 0=0"});
    ASSERT_EQ(rig.SwitchOn(), 0);
    ch->Stop();
    EXPECT_EQ(ch->BuildChain(true, true), -1);
    EXPECT_NE(ch->RMSModule, nullptr);
    EXPECT_EQ(ch->PeakModule, nullptr);
    ch->Stop();
    EXPECT_EQ(ch->RMSEndpoint->GetParent(), nullptr);
    EXPECT_EQ(ch->RMSModule, nullptr);
}

// A channel whose input is gone builds nothing and takes nothing; an
// endpoint without data leaves the values and flags as they were.
TEST(ChainBuild, NoInputNoChainAndNoData) {
    FennicBandRig rig;
    FennicBandChannelT* ch = rig.Channel(0);
    ch->GetInput24()->ClearInput();
    ch->Start();
    EXPECT_EQ(ch->RMSModule, nullptr);
    EXPECT_EQ(ch->PeakModule, nullptr);
    ch->RMSValues.assign(3, 7.0);
    ch->ReceiveEndpointData(ch->RMSEndpoint);
    ch->ReceiveEndpointData(nullptr);
    EXPECT_FALSE(ch->RMSFresh);
    EXPECT_EQ(ch->RMSValues, (std::vector<double>{7.0, 7.0, 7.0}));
    ch->Stop();
}

// Changing the peak detector while running rebuilds only the peak part.
TEST(ChainBuild, PeakChangeWhileRunningRebuildsOnlyThePeakPart) {
    FennicBandRig rig;
    FennicBandChannelT* ch = rig.Channel(0);
    Configure(ch, {"Peak 0=1"});
    ASSERT_EQ(rig.SwitchOn(), 0);
    VAZSubOctave* rms = ch->RMSModule;
    ASSERT_NE(ch->PeakModule, nullptr);
    ch->ApplyPeakDetector("Sp. exp.", true);
    EXPECT_EQ(ch->RMSModule, rms);
    EXPECT_EQ(ch->GetStatusText(4), "Sp. exp.");
    ASSERT_NE(ch->PeakModule, nullptr);
    ch->ApplyPeakDetector("aus", false);
    EXPECT_EQ(ch->PeakModule, nullptr);
    EXPECT_EQ(ch->PeakEndpoint->GetParent(), nullptr);
    EXPECT_EQ(ch->RMSModule, rms);
}

// The peak detector picked again in its list keeps the running peak part
// and the values it holds; another detector starts a new one.
TEST(ChainBuild, PeakDetectorPickedAgainKeepsTheRunningPeakPart) {
    FennicBandRig rig;
    FennicBandChannelT* ch = rig.Channel(0);
    Configure(ch, {"Peak 0=1"});
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.form->TimerPanel->RemainingTime = 0.0;
    rig.Cycles(2);
    ASSERT_TRUE(ch->PeakFresh);
    const std::vector<double> held = ch->PeakValues;
    TComboBox* list = ch->SignalFrame->ComboBox_Peak;
    list->UserSelect(list->ItemIndex());
    EXPECT_TRUE(ch->PeakFresh);
    EXPECT_EQ(ch->PeakValues, held);
    EXPECT_NE(ch->PeakEndpoint->GetParent(), nullptr);
    list->UserSelect(2);
    EXPECT_FALSE(ch->PeakFresh);
    EXPECT_EQ(ch->GetStatusText(4), "Sp. exp.");
    ASSERT_NE(ch->PeakModule, nullptr);
}

// ---- Acoustic chain ----

RigOptions AcousticOptions() {
    RigOptions o;
    o.microphones = true;
    o.sampleRate = 48000.0;
    return o;
}

// Weighting filter per part from its characteristic, detector 102/104 for
// averaged levels and 116/118 for peak levels, no integration; "aus" builds
// no peak part.
TEST(AcousticChain, CharacteristicsChooseWeightingAndDetectors) {
    const struct {
        int rmsId, peakId;
        std::vector<int> weightings; // filter types under the input
        ModuleShape rms;
        bool peak;
        ModuleShape peakShape;
    } cases[] = {
        {7, 0, {13}, {3, 0, 102, 0.0}, false, {}},             // LAeq, peak off
        {16, 4, {15}, {3, 0, 104, 0.125}, true, {3, 0, 116, 0.0}}, // LF, LC peak
        {24, 2, {15, 13}, {3, 0, 104, 1.0}, true, {3, 0, 116, 0.0}}, // LCS, LA peak
        {12, 0, {13}, {3, 0, 102, 0.0}, false, {}},            // LEX,8h measured as LAeq
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rmsId);
        FennicBandRig rig(AcousticOptions());
        rig.ChooseMode(ModeAcoustic);
        FennicBandChannelT* ch = rig.Channel(0);
        Configure(ch, {"AcousticCharacteristicRMS 0=" + std::to_string(c.rmsId),
                       "AcousticCharacteristicPeak 0=" + std::to_string(c.peakId)});
        ASSERT_EQ(rig.SwitchOn(), 0);
        ASSERT_NE(ch->RMSModule, nullptr);
        const ModuleShape rms = ShapeOf(ch->RMSModule);
        EXPECT_EQ(rms.divider, c.rms.divider);
        EXPECT_EQ(rms.integrations, 0);
        EXPECT_EQ(rms.detector, c.rms.detector);
        EXPECT_DOUBLE_EQ(rms.time, c.rms.time);
        EXPECT_EQ(WeightingsUnder(rig.inputs[0].get()), c.weightings);
        EXPECT_EQ(ch->HasPeakDetector(), c.peak);
        if (!c.peak) {
            EXPECT_EQ(ch->PeakModule, nullptr);
            continue;
        }
        ASSERT_NE(ch->PeakModule, nullptr);
        const ModuleShape peak = ShapeOf(ch->PeakModule);
        EXPECT_EQ(peak.detector, c.peakShape.detector);
        EXPECT_DOUBLE_EQ(peak.time, c.peakShape.time);
    }
}

// ---- Band values ----

// A sine at a band centre gives its RMS value (and its peak) in its own
// band and next to nothing two bands away (free mode, third octaves);
// measured as velocity it is divided by 2 pi f. The levels stand well above
// the converter's resolution for the rig's accelerometers.
TEST(BandLevels, SineAtABandCentreGivesItsRMS) {
    const struct {
        double f, amplitude;
        int timeIndex;
    } cases[] = {{63.0957, 20.0, 0}, {251.189, 5.0, 0}, {794.328, 10.0, 0},
                 {63.0957, 20.0, 1}, {501.187, 10.0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.f << " Hz, time index " << c.timeIndex);
        FennicBandRig rig;
        rig.ChooseMode(ModeFree);
        rig.ChooseBandWidth(3);
        NarrowBands(rig.form, 50.0, 1000.0);
        FennicBandChannelT* ch = rig.Channel(0);
        Configure(ch, {"TimeIndex 0=" + std::to_string(c.timeIndex), "Peak 0=1"});
        rig.SetSine(0, c.amplitude, c.f);
        ASSERT_EQ(rig.SwitchOn(), 0);
        rig.RunUntilSettled();
        rig.Run(1.5);
        ASSERT_TRUE(ch->RMSFresh);
        ASSERT_TRUE(ch->PeakFresh);
        ASSERT_EQ(ch->RMSValues.size(), rig.form->MidFrequencies.size());
        const int band = BandNear(rig.form, c.f);
        ASSERT_GE(band, 0);
        const double a = c.amplitude / std::pow(2.0 * M_PI * c.f, c.timeIndex);
        const double rms = ch->RMSValues[static_cast<std::size_t>(band)] * ch->SIMultiplier;
        const double peak = ch->PeakValues[static_cast<std::size_t>(band)] * ch->SIMultiplier;
        EXPECT_NEAR(rms, a / std::sqrt(2.0), 0.02 * a);
        EXPECT_NEAR(peak, a, 0.05 * a);
        const int other = band + 2 < static_cast<int>(ch->RMSValues.size()) ? band + 2 : band - 2;
        const double aside = ch->RMSValues[static_cast<std::size_t>(other)] * ch->SIMultiplier;
        EXPECT_LT(aside, 0.02 * a);
    }
}

// Peak frames during the settling time never reach the peak values.
TEST(BandLevels, NoPeakValuesWhileSettling) {
    FennicBandRig rig;
    FennicBandChannelT* ch = rig.Channel(0);
    Configure(ch, {"Peak 0=1"});
    rig.SetSine(0, 1.0, 10.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    ASSERT_GT(rig.Settling(), 0.3);
    rig.Cycles(2);
    EXPECT_TRUE(ch->RMSFresh);
    EXPECT_FALSE(ch->PeakFresh);
    EXPECT_FALSE(ch->HasPeakData());
    for (double v : ch->PeakValues)
        EXPECT_EQ(v, 0.0);
    rig.RunUntilSettled();
    rig.Cycle();
    EXPECT_TRUE(ch->PeakFresh);
    EXPECT_TRUE(ch->HasPeakData());
}

// IEC 61672-1 weightings (dB) at nominal octave frequencies; the bands'
// exact centres lie within 0.6 % of them.
struct WeightingRow {
    double f;
    double a;
    double c;
};
constexpr WeightingRow kIEC61672[] = {
    {63.0957, -26.2, -0.8}, {125.893, -16.1, -0.2}, {251.189, -8.6, 0.0},
    {501.187, -3.2, 0.0},   {1000.0, 0.0, 0.0},     {1995.26, 1.2, -0.2},
    {3981.07, 1.0, -0.8},   {7943.28, -1.1, -3.0},
};

// In mode 4 the band levels of A- and C-weighted averaged characteristics
// follow the weighting tables, and the display is in dB re 20 µPa.
TEST(BandLevels, AcousticWeightingsFollowTheStandardTables) {
    for (const int id : {7, 9}) { // LAeq, LCeq
        SCOPED_TRACE(id);
        FennicBandRig rig(AcousticOptions());
        rig.ChooseMode(ModeAcoustic);
        NarrowBands(rig.form, 50.0, 10000.0);
        FennicBandChannelT* ch = rig.Channel(0);
        Configure(ch, {"AcousticCharacteristicRMS 0=" + std::to_string(id),
                       "AcousticCharacteristicPeak 0=0"});
        std::vector<instrument_rig::ToneT> tones;
        for (const WeightingRow& row : kIEC61672)
            tones.push_back({1.0, row.f, row.f * 1e-3});
        rig.SetTones(0, tones);
        ASSERT_EQ(rig.SwitchOn(), 0);
        rig.RunUntilSettled();
        rig.Run(1.0);
        ASSERT_TRUE(ch->RMSFresh);
        EXPECT_TRUE(ch->UsesDecibel());
        // 1 Pa peak: 20 lg(0.7071 / 20 µPa) = 90.97 dB unweighted.
        const double unweighted = 20.0 * std::log10(std::sqrt(0.5) / 2e-5);
        for (const WeightingRow& row : kIEC61672) {
            const int band = BandNear(rig.form, row.f);
            const double level = ch->DisplayValue(ch->RMSValues[static_cast<std::size_t>(band)]);
            const double expected = unweighted + (id == 7 ? row.a : row.c);
            EXPECT_NEAR(level, expected, row.f > 5000.0 ? 0.8 : 0.3) << row.f;
        }
    }
}

// ---- Limit check ----

class LimitCheck : public ::testing::Test {
protected:
    void SetUp() override {
        ch = rig.Channel(0);
        frame = new FakeLimitFrame(rig.form, ch);
        ch->CurrentLimitFrame = frame;
        const std::size_t n = rig.form->MidFrequencies.size();
        ASSERT_GT(n, 10u);
        ch->RMSValues.assign(n, 1e-30);
        ch->PeakValues.assign(n, 1e-30);
        ch->SIMultiplier = 2.0;
        ch->UnitMultiplier = 1000.0;
        // One band 5 Hz: raw value 1 shows as 2000 display units.
        band = BandNear(rig.form, 5.0);
        f = rig.form->MidFrequencies[static_cast<std::size_t>(band)];
    }
    void SetCurve(double level) { frame->Sections = {{0.5, level, 200.0, level, 1}}; }

    FennicBandRig rig;
    FennicBandChannelT* ch = nullptr;
    FakeLimitFrame* frame = nullptr;
    int band = 0;
    double f = 0.0;
};

// Levels held in display units are compared with raw values through the
// unit and SI multipliers; peak values when they are fresh, else RMS values;
// nothing fresh, no switched-on section or a check switched off leave the
// verdict alone.
TEST_F(LimitCheck, ChoosesValuesAndConvertsUnits) {
    const std::size_t b = static_cast<std::size_t>(band);
    const struct {
        const char* name;
        bool rmsFresh, peakFresh;
        double rms, peak; // raw values of the band
        double limit;     // display units
        bool check;
        bool sectionOn;
        int before, after;
    } cases[] = {
        {"rms_above", true, false, 1.0, 0.0, 1999.0, true, true, 0, 1},
        {"rms_equal_is_no_violation", true, false, 1.0, 0.0, 2000.0, true, true, 1, 0},
        {"peak_fresh_wins", true, true, 0.1, 1.0, 1000.0, true, true, 0, 1},
        {"peak_fresh_below_although_rms_above", true, true, 1.0, 0.1, 1000.0, true, true, 1, 0},
        {"nothing_fresh_keeps_state", false, false, 1.0, 1.0, 1.0, true, true, 1, 1},
        {"nothing_fresh_keeps_clear_state", false, false, 1.0, 1.0, 1.0, true, true, 0, 0},
        {"check_off_keeps_state", true, false, 1.0, 0.0, 1.0, false, true, 0, 0},
        {"no_section_on_keeps_state", true, false, 1.0, 0.0, 1.0, true, false, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ch->RMSFresh = c.rmsFresh;
        ch->PeakFresh = c.peakFresh;
        ch->RMSValues[b] = c.rms;
        ch->PeakValues[b] = c.peak;
        SetCurve(c.limit);
        frame->Sections[0].On = c.sectionOn ? 1 : 0;
        frame->Check = c.check;
        frame->CheckState = c.before;
        ch->CheckLimits();
        EXPECT_EQ(frame->CheckState, c.after);
    }
}

// A limit in dB (unit "dB", or the acoustic mode): 0 dB compares with a
// linear display value of 1.
TEST_F(LimitCheck, DecibelLimitsTurnLinear) {
    ASSERT_NE(ch->SignalFrame, nullptr);
    ch->SignalFrame->UnitText = "dB";
    ASSERT_TRUE(ch->UsesDecibel());
    ch->SIMultiplier = 1.0;
    ch->UnitMultiplier = 1.0;
    ch->RMSFresh = true;
    const std::size_t b = static_cast<std::size_t>(band);
    const struct {
        double raw, limit;
        int verdict;
    } cases[] = {{1.01, 0.0, 1}, {0.99, 0.0, 0}, {10.0, 19.9, 1}, {10.0, 20.1, 0}};
    for (const auto& c : cases) {
        ch->RMSValues[b] = c.raw;
        SetCurve(c.limit);
        frame->CheckState = -1;
        ch->CheckLimits();
        EXPECT_EQ(frame->CheckState, c.verdict) << c.raw << " " << c.limit;
    }
    // Display values follow the same scale: 10 is 20 dB, nothing is 0 dB.
    EXPECT_NEAR(ch->DisplayValue(10.0), 20.0, 1e-12);
    EXPECT_EQ(ch->DisplayValue(0.0), 0.0);
}

// A scale of zero (a unit without multiplier) cannot be compared: the
// verdict stays.
TEST_F(LimitCheck, UnusableScaleKeepsTheVerdict) {
    ch->UnitMultiplier = 0.0;
    ch->RMSFresh = true;
    ch->RMSValues[static_cast<std::size_t>(band)] = 1.0;
    SetCurve(1.0);
    frame->CheckState = 1;
    ch->CheckLimits();
    EXPECT_EQ(frame->CheckState, 1);
}

// The predefined VC curve on its own frame: a band over the chosen class
// is a violation once "Melden" is ticked.
TEST(LimitCheckPredefined, VCFrameOfTheVCMode) {
    FennicBandRig rig;
    FennicBandChannelT* ch = rig.Channel(0);
    ASSERT_EQ(ch->CurrentLimitFrame, ch->VCFrame);
    TFrame_VCNanoLimit* vc = ch->VCFrame;
    ASSERT_NE(vc, nullptr);
    vc->ComboBox->SetItemIndex(1);
    vc->ComboBoxChange(vc->ComboBox);
    vc->CheckBox_CheckLimits->SetChecked(true);
    vc->CheckBox_CheckLimitsClick(vc->CheckBox_CheckLimits);
    ASSERT_TRUE(vc->IsShown());
    ASSERT_TRUE(vc->IsCheckEnabled());
    const std::size_t n = rig.form->MidFrequencies.size();
    ch->RMSValues.assign(n, 1e-30);
    ch->SIMultiplier = 1.0;
    ch->UnitMultiplier = 1.0;
    ch->RMSFresh = true;
    ch->CheckLimits();
    EXPECT_FALSE(vc->IsViolated());
    ch->RMSValues[static_cast<std::size_t>(BandNear(rig.form, 20.0))] = 1e6;
    ch->CheckLimits();
    EXPECT_TRUE(vc->IsViolated());
}

} // namespace
