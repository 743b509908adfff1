// Channel 4's colour across the transfer-function mode: as the input channel
// it shows black and keeps its own colour as the second colour; settings
// saved in that mode and read into a new window must give the colour back
// when the mode is left, and written settings stay the same on a second
// round.
#include "FennicRigSupport.h"

#include "FennicSignalFrames.h"
#include "Graphics.h"
#include "ImageComboBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fennic_rig::ChooseMode;
using fennic_rig::FennicRig;

constexpr int kReference = 3;

using fennic_rig::Text;

// The value of a key in written settings, empty when it is missing.
std::string Value(const std::vector<std::string>& text, const std::string& key) {
    for (const std::string& line : text)
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return {};
}

// Settings saved with channel 4 as the input channel: "Color 3" holds black,
// "Color2 3" the channel's own colour.
struct SavedT {
    std::vector<std::string> text;
    TColor own = 0;
};

SavedT SaveInTransferFunctionMode() {
    SavedT saved;
    FennicRig rig;
    saved.own = rig.Channel(kReference)->Color;
    EXPECT_NE(saved.own, clBlack);
    ChooseMode(rig.form, 4);
    EXPECT_EQ(rig.form->AnalysisMode, 4);
    EXPECT_EQ(rig.Channel(kReference)->Color, clBlack);
    EXPECT_EQ(rig.Channel(kReference)->Color2, saved.own);
    saved.text = Text(rig.Written());
    EXPECT_EQ(Value(saved.text, "Mode"), "4");
    EXPECT_EQ(Value(saved.text, "Color 3"), "0");
    return saved;
}

TEST(ChannelColour, ReferenceColourSurvivesSavingInTransferFunctionMode) {
    const SavedT saved = SaveInTransferFunctionMode();
    FennicRig again({}, saved.text);
    FennicChannel* reference = again.Channel(kReference);
    ASSERT_EQ(again.form->AnalysisMode, 4);
    EXPECT_EQ(reference->Color, clBlack);
    EXPECT_EQ(reference->Color2, saved.own);
    // Written again unchanged.
    EXPECT_EQ(fennic_rig::WithoutReportFonts(Text(again.Written())),
              fennic_rig::WithoutReportFonts(saved.text));

    ChooseMode(again.form, 1);
    EXPECT_EQ(reference->Color, saved.own);
    // The tab refers to the channel's colour.
    ASSERT_NE(reference->GetSignalPage(), nullptr);
    ASSERT_NE(reference->GetSignalPage()->TabColor, nullptr);
    EXPECT_EQ(*reference->GetSignalPage()->TabColor, saved.own);

    // Into mode 4 and out once more: the colour stays the channel's own.
    ChooseMode(again.form, 4);
    EXPECT_EQ(reference->Color, clBlack);
    ChooseMode(again.form, 1);
    EXPECT_EQ(reference->Color, saved.own);
}

// Settings that name four channels with mode 4 read channel 4's keys before
// the mode is entered (its black colour then is the colour the input role
// finds); the colour still comes back.
TEST(ChannelColour, ReferenceColourSurvivesFourChannelsInTransferFunctionSettings) {
    SavedT saved = SaveInTransferFunctionMode();
    for (std::string& line : saved.text)
        if (line.rfind("NumChannels=", 0) == 0)
            line = "NumChannels=4";
    FennicRig again({}, saved.text);
    FennicChannel* reference = again.Channel(kReference);
    ASSERT_EQ(again.form->AnalysisMode, 4);
    EXPECT_EQ(reference->Color, clBlack);
    EXPECT_EQ(reference->Color2, saved.own);
    ChooseMode(again.form, 1);
    EXPECT_EQ(reference->Color, saved.own);
}

// A new channel colour reaches both arrow tools of the channel's axes as
// they are drawn: the pixel inside each arrow, a third of the way from its
// base to its tip, carries the colour.
TEST(ChannelColour, AxisArrowsAreDrawnInTheChannelColour) {
    FennicRig rig;
    // A phase chart of two thirds of the height: both axes show their arrows.
    rig.Apply({"NumChannels=2", rig.InputLine(0, 0), rig.InputLine(1, 1), "Mode=1",
               "PhaseChartSize=2"});
    TChart* chart = rig.form->Chart1;
    for (int index : {0, 1}) {
        FennicChannel* channel = rig.Channel(index);
        ASSERT_TRUE(channel->IsShown());
        const TColor colour = index == 0 ? clFuchsia : static_cast<TColor>(0x3366CC);
        channel->Color = colour;
        channel->ApplyColor();
        TBitmap bitmap(chart->Width(), chart->Height());
        chart->Draw(bitmap.Canvas(), TRect{0, 0, chart->Width(), chart->Height()});
        for (TAxisArrowTool* arrows : {channel->ValueArrows, channel->PhaseArrows}) {
            SCOPED_TRACE(testing::Message() << "channel " << index << " "
                                            << (arrows == channel->ValueArrows ? "value" : "phase"));
            ASSERT_TRUE(arrows->Active());
            for (bool atStart : {true, false}) {
                const TRect r = arrows->ArrowRect(atStart);
                const int tip = atStart ? r.Top : r.Bottom - 1;
                const int base = atStart ? r.Bottom - 1 : r.Top;
                EXPECT_EQ(bitmap.Pixel(arrows->Axis()->PosAxis(), base + (tip - base) / 3),
                          ColorToRGB(colour));
            }
        }
    }
}

// A new window's channels show their colours on their axes and arrows
// before any colour was changed.
TEST(ChannelColour, NewWindowAxesAndArrowsCarryTheChannelColours) {
    FennicRig rig;
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        FennicChannel* channel = rig.Channel(index);
        ASSERT_NE(channel->Color, clBlack);
        for (TChartAxis* axis : {channel->ValueAxis, channel->PhaseAxis}) {
            ASSERT_NE(axis, nullptr);
            EXPECT_EQ(axis->AxisPen.Color, channel->Color);
            EXPECT_EQ(axis->LabelsFont().Color, channel->Color);
        }
        for (TAxisArrowTool* arrows : {channel->ValueArrows, channel->PhaseArrows}) {
            ASSERT_NE(arrows, nullptr);
            EXPECT_EQ(arrows->Brush.Color, channel->Color);
        }
    }
}

} // namespace
