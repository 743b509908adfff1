// The training workspace holds one analyzer with 3D views: its lines, read
// from the shipped file, bring a window up in FFT mode and the 3D view,
// measuring, whose live waterfall and spectrum show the channel's tone.
#include "Fennic3DRigSupport.h"

#include "Chart3D.h"
#include "Fennic3DFrameChart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using fennic3d_rig::Fennic3DRig;

// The lines of every [Instrument N] section whose IDNr is the type, and the
// workspace's OpenInstruments count.
struct DemoBlocks {
    std::vector<std::vector<std::string>> sections;
    int openInstruments = -1;
    int instrumentSections = 0;
};

DemoBlocks ReadDemo(const std::string& type) {
    DemoBlocks demo;
    std::ifstream file(PX_TESTSUPPORT_DIR "/../manager/trainer/demo/TrainerDemo.pws");
    std::vector<std::string> section;
    bool instrument = false;
    auto close = [&] {
        if (instrument && std::find(section.begin(), section.end(), "IDNr=" + type) != section.end())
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

TEST(DemoWorkspace, OneAnalyzerIn3DViewMeasuresItsChannel) {
    const DemoBlocks demo = ReadDemo("450");
    ASSERT_EQ(demo.sections.size(), 1u) << "one analyzer with 3D views in the demo workspace";
    // Every section is opened.
    EXPECT_EQ(demo.openInstruments, demo.instrumentSections);
    const std::vector<std::string>& block = demo.sections.front();
    EXPECT_NE(std::find(block.begin(), block.end(), "Input 0=K1 - ZDQ7D #2"), block.end());

    fennic3d_rig::RigOptions options;
    options.type = 450;
    Fennic3DRig rig(options, block);
    TForm_Fennic3D* form = rig.form;
    EXPECT_EQ(form->featureLevel, 2);
    EXPECT_EQ(form->mode, 0);
    EXPECT_TRUE(form->view3D);
    EXPECT_FALSE(form->Chart1->Visible());
    ASSERT_NE(form->chartFrame, nullptr);
    EXPECT_TRUE(form->chartFrame->Visible());
    ASSERT_TRUE(form->SwitchedOn);

    // The demo channel's strongest tone.
    rig.SetSine(0, 1.0, 37.5);
    rig.Run(form->blockTime + 1.0);
    Fennic3DChannel* channel = rig.Channel();
    ASSERT_GT(channel->History.Received(), 0);
    const TChartSeries* series = channel->SpectrumSeries;
    ASSERT_GT(series->Count(), 2);
    int top = 0;
    for (int i = 1; i < series->Count(); ++i)
        if (series->YValues()->Value(i) > series->YValues()->Value(top))
            top = i;
    EXPECT_NEAR(series->XValues()->Value(top), 37.5 * form->hzToUnit,
                2.0 * std::max(form->lineSpacing, form->displayResolution) * form->hzToUnit);

    // The waterfall's newest row peaks at the tone too.
    const TWaterFallSeries* waterfall = form->chartFrame->Series;
    ASSERT_GT(waterfall->Count(), 2);
    const double newest = waterfall->MaxZValue();
    int peak = -1;
    for (int i = 0; i < waterfall->Count(); ++i)
        if (waterfall->ZValue(i) == newest &&
            (peak < 0 || waterfall->YValue(i) > waterfall->YValue(peak)))
            peak = i;
    ASSERT_GE(peak, 0);
    EXPECT_NEAR(waterfall->XValue(peak), 37.5 * form->hzToUnit,
                2.0 * std::max(form->lineSpacing, form->chartFrame->frequencyStep) *
                    form->hzToUnit);
}

} // namespace
