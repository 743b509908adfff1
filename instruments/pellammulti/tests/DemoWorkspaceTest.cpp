// The training workspace holds one whole-body vibration window: its lines,
// read from the shipped file, bring a window up on three axes in the seated
// health mode, endless, measuring by itself; its axis values and total are
// those of the signals on its inputs.
#include "ChannelWeighting.h"
#include "Formathelper.h"
#include "Din4150Rig.h"
#include "ModeWindowRig.h"
#include "TempDir.h"
#include "Wind3834Rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct DemoMultiBlocks {
    std::vector<std::vector<std::string>> sections;
    int openInstruments = -1;
    int instrumentSections = 0;
};

DemoMultiBlocks ReadDemoMulti(const std::string& type) {
    DemoMultiBlocks demo;
    std::ifstream file(PX_TESTSUPPORT_DIR "/../manager/trainer/demo/TrainerDemo.pws");
    std::vector<std::string> section;
    bool instrument = false;
    auto close = [&] {
        if (instrument &&
            std::find(section.begin(), section.end(), "IDNr=" + type) != section.end())
            demo.sections.push_back(section);
        section.clear();
    };
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            close();
            instrument = line.rfind("[Instrument ", 0) == 0;
            demo.instrumentSections += instrument ? 1 : 0;
        } else if (line.rfind("OpenInstruments=", 0) == 0) {
            demo.openInstruments = std::stoi(line.substr(16));
        } else if (!line.empty()) {
            section.push_back(line);
        }
    }
    close();
    return demo;
}

// The three demo channels both multichannel windows of the workspace use.
const std::vector<std::string> kDemoInputs = {"Input 0=K1 - ZDQ7D #4", "Input 1=K2 - ZDQ7D #4",
                                              "Input 2=K1 - ZDQ7D #2"};

void ExpectDemoInputs(const std::vector<std::string>& block) {
    for (const std::string& input : kDemoInputs)
        EXPECT_NE(std::find(block.begin(), block.end(), input), block.end()) << input;
}

// The rig's inputs stand in for the demo's channels.
template <class Rig> void UseRigInputs(const Rig& rig, std::vector<std::string>& block) {
    for (std::string& line : block)
        for (int a = 0; a < 3; ++a)
            if (line == kDemoInputs[static_cast<std::size_t>(a)])
                line = rig.InputLine(a, a);
}

TEST(DemoWorkspaceMulti, OneWholeBodyWindowMeasuresThreeAxes) {
    const DemoMultiBlocks demo = ReadDemoMulti("160");
    ASSERT_EQ(demo.sections.size(), 1u) << "one whole-body window in the demo workspace";
    EXPECT_EQ(demo.openInstruments, demo.instrumentSections);
    std::vector<std::string> block = demo.sections.front();
    ExpectDemoInputs(block);

    pellam_multi_rig::RigOptions options = mode_rig::ModeRigOptions(160);
    options.sampleRate = 96000.0;
    options.frameRate = 10.0;
    mode_rig::ModeRig<TForm_Pellam2631> rig(options);
    UseRigInputs(rig, block);
    // Strong enough that the rig's 16-bit words keep the sines' shape.
    const double amplitude[3] = {5.0, 3.0, 10.0};
    const double frequency[3] = {4.0, 8.0, 12.5};
    for (int a = 0; a < 3; ++a)
        rig.SetSine(a, amplitude[a], frequency[a]);
    // The program's data folder, where the storage file goes.
    TempDirT folder("demomulti");
    auto& w = *rig.form;
    w.storageFolder = folder.upath() + "/";
    rig.Apply(block, 1);

    ASSERT_TRUE(w.SwitchedOn);
    ASSERT_NE(w.currentMode, nullptr);
    EXPECT_EQ(w.currentMode->id, 13);
    EXPECT_TRUE(w.SpeedButton_InfDuration->Down());
    // Start delay, then some seconds of measuring; endless, so still on.
    rig.Run(12.0);
    ASSERT_TRUE(w.SwitchedOn);

    // Seated health on the seat: Wd with k 1.4 on X and Y, Wk with k 1 on Z.
    const channel_weighting::WeightingT* weighting[3] = {
        &channel_weighting::Wd, &channel_weighting::Wd, &channel_weighting::Wk};
    const double k[3] = {1.4, 1.4, 1.0};
    for (int a = 0; a < 3; ++a) {
        const double expected = amplitude[a] / std::sqrt(2.0) *
                                channel_weighting::Magnitude(*weighting[a], frequency[a]) * k[a];
        EXPECT_NEAR(w.channels[a]->Value(), expected, 0.02 * expected) << "axis " << a;
    }
    // The total of a health mode is the largest axis value.
    double largest = 0;
    for (int a = 0; a < 3; ++a)
        largest = std::max(largest, w.channels[a]->Value());
    EXPECT_NEAR(w.totalValue, largest, 0.02 * largest);

    // The values stand in their labels at the size the window gave them.
    TLabel* labels[3] = {w.Label_Value_X, w.Label_Value_Y, w.Label_Value_Z};
    for (int a = 0; a < 3; ++a) {
        UnicodeString text;
        DoubleToEngineering(w.channels[a]->Value(), text);
        EXPECT_EQ(labels[a]->Caption(), text) << "axis " << a;
        EXPECT_EQ(labels[a]->Width(), 150) << "axis " << a;
        EXPECT_EQ(labels[a]->Height(), 36) << "axis " << a;
    }
}

} // namespace

namespace demo_din4150 {

// The training workspace's building-vibration window (DIN 4150-3, short-term
// vibration) on the inputs of the whole-body window: it measures the peak
// vibration velocity of each axis, starts its monitoring after the start
// delay and keeps its overall result and events in the store.
TEST(DemoWorkspaceMulti, OneBuildingVibrationWindowMonitorsThreeAxes) {
    const DemoMultiBlocks demo = ReadDemoMulti("131");
    ASSERT_EQ(demo.sections.size(), 1u) << "one building-vibration window in the demo workspace";
    EXPECT_EQ(demo.openInstruments, demo.instrumentSections);
    std::vector<std::string> block = demo.sections.front();
    ExpectDemoInputs(block);
    EXPECT_NE(std::find(block.begin(), block.end(), "SwitchedOn=1"), block.end());

    pellam_multi_rig::RigOptions options = mode_rig::ModeRigOptions(131);
    options.sampleRate = 96000.0;
    options.frameRate = 10.0;
    din4150_rig::Rig rig(options);
    UseRigInputs(rig, block);
    // Accelerations in m/s²; the channel integrates them to velocity. Z has
    // the default gain, so its sine is strong enough for the rig's 16-bit
    // words.
    const double amplitude[3] = {0.05, 0.03, 1.0};
    const double frequency[3] = {4.0, 8.0, 12.5};
    for (int a = 0; a < 3; ++a)
        rig.SetSine(a, amplitude[a], frequency[a]);
    TempDirT folder("demo4150");
    auto& w = *rig.form;
    w.storageFolder = folder.upath() + "/";
    rig.Apply(block, 1);

    ASSERT_TRUE(w.SwitchedOn);
    ASSERT_NE(w.currentMode, nullptr);
    EXPECT_EQ(w.currentMode->id, 62);
    rig.Run(15.0);
    ASSERT_TRUE(w.SwitchedOn);
    for (int a = 0; a < 3; ++a) {
        // Peak velocity of the sine, mm/s.
        const double expected = amplitude[a] / (2.0 * M_PI * frequency[a]) * 1000.0;
        EXPECT_NEAR(w.channels[a]->Value(), expected, 0.02 * expected) << "axis " << a;
    }
    // Monitoring runs: the overall result first, then its events.
    ASSERT_NE(w.overall_result, nullptr);
    ASSERT_GE(w.measurementStorage.size(), 2u);
    EXPECT_EQ(w.measurementStorage.front().get(), w.overall_result);
    // The overall result holds each axis' largest peak and the largest of
    // them as its total (Z's peak of 12.7 mm/s).
    double largest = 0;
    for (int a = 0; a < 3; ++a) {
        const double expected = amplitude[a] / (2.0 * M_PI * frequency[a]) * 1000.0;
        EXPECT_NEAR(w.overall_result->value[a], expected, 0.02 * expected) << "axis " << a;
        largest = std::max(largest, expected);
    }
    EXPECT_NEAR(w.overall_result->total, largest, 0.02 * largest);
}

} // namespace demo_din4150

namespace demo_wind3834 {

// The training workspace's wind-turbine window (VDI 3834:2009, generator with
// integrated gearbox, combined) on the same inputs: it measures the
// acceleration band and the velocity band of each axis at once and shows the
// acceleration band's RMS as the axis value.
TEST(DemoWorkspaceMulti, OneWindTurbineWindowMeasuresTwoBandsOnThreeAxes) {
    const DemoMultiBlocks demo = ReadDemoMulti("170");
    ASSERT_EQ(demo.sections.size(), 1u) << "one wind-turbine window in the demo workspace";
    EXPECT_EQ(demo.openInstruments, demo.instrumentSections);
    std::vector<std::string> block = demo.sections.front();
    ExpectDemoInputs(block);
    EXPECT_NE(std::find(block.begin(), block.end(), "SwitchedOn=1"), block.end());

    wind3834_rig::Rig rig(wind3834_rig::Options(170));
    UseRigInputs(rig, block);
    // Inside both bands (10 to 5000 Hz and 10 to 1000 Hz), strong enough for
    // the rig's 16-bit words. At the rig's 8000 samples/s the upper edge of
    // the acceleration band lies above half the rate: the band keeps the
    // sines whole.
    const double amplitude[3] = {20.0, 10.0, 5.0};
    const double frequency[3] = {100.0, 200.0, 50.0};
    for (int a = 0; a < 3; ++a)
        rig.SetSine(a, amplitude[a], frequency[a]);
    TempDirT folder("demo3834");
    auto& w = *rig.form;
    w.storageFolder = folder.upath() + "/";
    rig.Apply(block, 1);

    ASSERT_TRUE(w.SwitchedOn);
    ASSERT_NE(w.currentMode, nullptr);
    EXPECT_EQ(w.currentMode->id, 150);
    // Start delay of 2 s, then some seconds of the 60 s of both bands.
    rig.Run(8.0);
    ASSERT_TRUE(w.SwitchedOn);
    double largest = 0;
    for (int a = 0; a < 3; ++a) {
        const double rms = amplitude[a] / std::sqrt(2.0);
        EXPECT_NEAR(w.channels[a]->ResultValues[0], rms, 0.02 * rms) << "axis " << a;
        // The velocity band in mm/s: a / (2 pi f).
        const double velocity = rms / (2.0 * M_PI * frequency[a]) * 1000.0;
        EXPECT_NEAR(w.channels[a]->ResultValues[5], velocity, 0.02 * velocity) << "axis " << a;
        largest = std::max(largest, rms);
    }
    // The total of each band is its largest axis value.
    EXPECT_NEAR(w.bandTotals[0], largest, 0.02 * largest);
    EXPECT_EQ(w.Label_Value->Caption(), [&] {
        UnicodeString text;
        DoubleToEngineering(w.bandTotals[0], text);
        return text;
    }());
}

} // namespace demo_wind3834
