// A scope channel's own settings keys (axis range and colours) and the
// evaluation block it hands to the evaluations per statistics mode.
#include "OskelRigSupport.h"

#include "VAZEndpoint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using oskel_rig::OskelRig;
using oskel_rig::RigOptions;


TEST(ChannelSettings, AxisRangeAndColoursReadBackAndABadRangeFallsBackToTheBounds) {
    // The bounds are kept as text because they are written into settings lines, which also allows
    // a value that is no number. Null stands for keys that are absent altogether.
    struct Case {
        const char* yMin;
        const char* yMax;
        bool kept; // else the window's bounds
    } cases[] = {
        {"-5", "5", true},
        {"5", "-5", false},
        {"2", "2", false},
        {"x", "5", false},
        {nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        // Each case gets a new rig, so a range accepted in one case cannot remain in the next.
        OskelRig rig(RigOptions{.sampleRate = 24000.0});
        // The number in a key is the channel index counted from 0, so "Color 1" belongs to
        // Channel(1), the second channel. The two colours differ so that a mix-up of the keys
        // would show.
        std::vector<std::string> lines = {"NumChannels=2", "Color 1=255", "UserColor 1=65280"};
        if (c.yMin != nullptr) {
            lines.push_back(std::string("YMin 1=") + c.yMin);
            lines.push_back(std::string("YMax 1=") + c.yMax);
        }
        rig.Apply(lines);
        OskelChannel* ch = rig.Channel(1);
        // The range is accepted or refused as a pair: with "x" and "5" the valid upper value is
        // dropped too, and both ends come from the window's constraints.
        const double lo = c.kept ? -5.0 : rig.form->yConstraints->min;
        const double hi = c.kept ? 5.0 : rig.form->yConstraints->max;
        EXPECT_DOUBLE_EQ(lo, ch->axis->Minimum()) << (c.yMin ? c.yMin : "none");
        EXPECT_DOUBLE_EQ(hi, ch->axis->Maximum()) << (c.yMin ? c.yMin : "none");
        EXPECT_EQ(static_cast<TColor>(255), ch->colour);
        EXPECT_EQ(static_cast<TColor>(65280), ch->userColour);
        EXPECT_EQ(static_cast<TColor>(255), ch->mainSeries->SeriesColor());
    }
}

TEST(ChannelSettings, WrittenKeysRestoreTheChannelInANewWindow) {
    std::vector<std::string> written;
    double lo = 0.0;
    double hi = 0.0;
    {
        // This rig ends with the block, so the written lines and the two axis limits are all that
        // reaches the second window.
        OskelRig rig(RigOptions{.sampleRate = 24000.0});
        rig.Apply({"NumChannels=3", "YMin 2=-0.5", "YMax 2=1.5", "Color 2=4227072",
                   "UserColor 2=32768"});
        // The navigator scales to whole grid steps around the stored range.
        lo = rig.Channel(2)->axis->Minimum();
        hi = rig.Channel(2)->axis->Maximum();
        EXPECT_LE(lo, -0.5);
        EXPECT_GE(hi, 1.5);
        TStringList lines = rig.Written();
        for (int i = 0; i < lines.Count(); ++i)
            written.push_back(lines[i].ToUtf8());
    }
    OskelRig rig(RigOptions{.sampleRate = 24000.0}, written);
    OskelChannel* ch = rig.Channel(2);
    ASSERT_TRUE(ch->shown);
    // The stored range already lies on whole grid steps. Reading it must reproduce it exactly and
    // not widen it by a further step.
    EXPECT_DOUBLE_EQ(lo, ch->axis->Minimum());
    EXPECT_DOUBLE_EQ(hi, ch->axis->Maximum());
    EXPECT_EQ(static_cast<TColor>(4227072), ch->colour);
    EXPECT_EQ(static_cast<TColor>(32768), ch->userColour);
}

// Three complete records of six samples, the trigger after two of them: the
// evaluation block is positions 2 to 5.
class EvaluationBlockTest : public ::testing::Test {
protected:
    EvaluationBlockTest() : rig(RigOptions{.sampleRate = 24000.0}) {
        OskelChannel* c = ch();
        // The nines fill the two positions before the trigger. They exceed all other samples, so a
        // block starting too early would be noticed.
        c->records = {{9, 9, 1, 5, -2, 7}, {9, 9, 3, 1, -6, 4}, {9, 9, 2, 3, -1, 1}};
        c->recordCount = 3;
        c->recordLength = 6;
        c->completeRecords = 3;
        // Record 0 at position 0 is the next to be filled, which makes record 2 the one completed
        // last.
        c->currentRecord = 0;
        c->fillPosition = 0;
        c->evalLength = 4;
        c->evalBuffer.assign(4, 0.0f);
        c->displayCount = 6;
        rig.form->pretriggerSamples = 2;
        // The second choice of the evaluation list is the decay evaluation.
        rig.form->ComboBox_Evaluation->SetItemIndex(1);
    }
    OskelChannel* ch() { return rig.Channel(0); }

    OskelRig rig;
};

TEST_F(EvaluationBlockTest, TheStatisticsModeChoosesHowRecordsCombine) {
    ASSERT_GE(rig.form->ComboBox_Evaluation->Items()->Count(), 2);
    ASSERT_TRUE(ch()->shown);
    // The combination works position by position. The first sample after the trigger, at position
    // 2, is 1, 3 and 2 in the three records, giving minimum 1, mean 2 and maximum 3. The last, at
    // position 5, is 7, 4 and 1, giving 1, 4 and 7.
    struct Case {
        int mode;
        std::vector<float> block;
    } cases[] = {
        {0, {2, 3, -1, 1}},         // the record completed last
        {1, {1, 1, -6, 1}},         // minimum
        {2, {2, 3, -3, 4}},         // mean
        {3, {3, 5, -1, 7}},         // maximum
        {4, {2, 3, -3, 4}},         // mean with the envelope
        {5, {2, 3, -1, 1}},         // newest with the envelope
    };
    for (const Case& c : cases) {
        // The buffer is zeroed for each mode, so a block left from the previous mode cannot pass
        // as the new result.
        ch()->evalBuffer.assign(4, 0.0f);
        ch()->statisticsMode = c.mode;
        ch()->PrepareEvaluation();
        EXPECT_TRUE(ch()->evalReady) << c.mode;
        EXPECT_EQ(c.block, ch()->evalBuffer) << c.mode;
    }
}

TEST_F(EvaluationBlockTest, NothingIsHandedOverWithoutAChoiceADisplayOrARecord) {
    // Each row spoils one condition and leaves the other three fulfilled, so a failure points to
    // the condition that was ignored.
    struct Case {
        const char* what;
        int choice;
        int displayCount;
        int complete;
        bool shown;
    } cases[] = {
        {"no evaluation chosen", 0, 6, 3, true},
        {"no display buffer", 1, 0, 3, true},
        {"no complete record", 1, 6, 0, true},
        {"hidden channel", 1, 6, 3, false},
    };
    for (const Case& c : cases) {
        rig.form->ComboBox_Evaluation->SetItemIndex(c.choice);
        ch()->displayCount = c.displayCount;
        ch()->completeRecords = c.complete;
        ch()->shown = c.shown;
        ch()->evalBuffer.assign(4, 0.0f);
        ch()->PrepareEvaluation();
        EXPECT_FALSE(ch()->evalReady) << c.what;
        EXPECT_EQ(std::vector<float>(4, 0.0f), ch()->evalBuffer) << c.what;
    }
}

TEST_F(EvaluationBlockTest, ABlockBeyondTheRecordIsNotCopied) {
    // A post-trigger part longer than the record after the trigger.
    rig.form->pretriggerSamples = 4;
    // With four samples before the trigger and a block of four, the block would end at 4 + 4 = 8
    // in a record of six. The buffer must keep its zeros rather than receive a part of the block.
    ch()->PrepareEvaluation();
    EXPECT_EQ(std::vector<float>(4, 0.0f), ch()->evalBuffer);
}

} // namespace
