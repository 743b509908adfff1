// The trigger part of the scope: status bookkeeping and texts, the marker
// images, and the trigger instants of a channel's analog trigger against a
// crossing search over the same samples (tests/data/trigger_crossings.py).
#include "DataTable.h"
#include "OskelChannel.h"
#include "OskelForm.h"
#include "OskelMemoryDepth.h"
#include "OskelPanels.h"
#include "OskelRigSupport.h"
#include "OskelSignalFrame.h"
#include "OskelTrigger.h"
#include "VAZTrig.h"

#include "../../../engine/modules/tests/TrigTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A trigger part whose status display is a counter and a copy of the text.
class CountingTrigger : public TriggerChannelT {
public:
    // Arming here needs neither a source nor a module, so a test can hand in its own module and
    // still go through the armed state; the dead time is ignored.
    void Connect(double) override { Arm(); }
    // Both ResetStatus and RefreshStatus end up here, so the counter tells how often the display
    // was asked to redraw, and the text is rendered at that moment from the current state.
    void ShowStatus() override {
        ++shown;
        text = TriggerStatusText(*this, mode).ToUtf8();
    }
    int mode = 1;
    int shown = 0;
    std::string text;
};

// One analog trigger under a source that plays frames of a signal.
struct TriggerRig {
    // The block size is the rate divided by the frame rate: 1000 / 10 gives 100 samples, which is
    // why the tests below pass vectors of 100.
    explicit TriggerRig(double rate = 1000.0, double frameRate = 10.0) : source(rate, frameRate) {}
    trigtest::Source source;
};

} // namespace

// ------------------------------------------------------- status bookkeeping

TEST(TriggerStatus, ProgressIsTheFloorOfTheFilledShareAndExactly100WhenFull) {
    struct Case {
        int total, done, progress;
        bool complete;
    };
    // The share is cut off, not rounded: 999 of 1000 is 99.9 and counts as 99, 2 of 3 is 66. In
    // the large records 39999999 × 100 is 3999999900, beyond the 2147483647 of a 32-bit int.
    const Case cases[] = {
        {1000, 0, 0, false},       {1000, 1, 0, false},       {1000, 9, 0, false},
        {1000, 10, 1, false},      {1000, 999, 99, false},    {1000, 1000, 100, true},
        {3, 2, 66, false},         {3, 3, 100, true},
        // Records of millions of samples: done × 100 must not overflow.
        {40000000, 39999999, 99, false}, {40000000, 40000000, 100, true},
    };
    for (const Case& c : cases) {
        CountingTrigger t;
        t.UpdateProgress(c.total, c.done);
        EXPECT_EQ(t.progress, c.progress) << c.total << " " << c.done;
        EXPECT_EQ(t.complete, c.complete) << c.total << " " << c.done;
        // A new object starts at 0 percent, so 1 or 9 of 1000 samples leave the shown number as it
        // is and must not raise the flag; only a moved percentage is worth a redraw.
        EXPECT_EQ(t.changed, c.progress != 0) << c.total << " " << c.done;
    }
}

TEST(TriggerStatus, ARecordLengthOfZeroLeavesEverythingAsItWas) {
    CountingTrigger t;
    // A value other than 0 makes a wrongful reset visible; the length of zero must be caught
    // before it is used as a divisor.
    t.progress = 40;
    t.UpdateProgress(0, 0);
    EXPECT_EQ(t.progress, 40);
    EXPECT_FALSE(t.changed);
    EXPECT_FALSE(t.complete);
}

TEST(TriggerStatus, ResetClearsEveryFlagAndShowsTheReadyText) {
    CountingTrigger t;
    // Every flag is raised first, so that each one left standing by ResetStatus would show up in
    // the combined check below.
    t.found = t.collecting = t.toggled = t.changed = t.seen = t.complete = true;
    t.progress = 70;
    t.ResetStatus();
    EXPECT_FALSE(t.found || t.collecting || t.toggled || t.changed || t.seen || t.complete);
    EXPECT_EQ(t.progress, 0);
    // ResetStatus shows the text itself. It also leaves the change flag down, so a following
    // RefreshStatus has nothing to repeat.
    EXPECT_EQ(t.shown, 1);
    EXPECT_EQ(t.text, "Trigger: Bereit");
}

TEST(TriggerStatus, TextFollowsModeAndState) {
    struct Case {
        int mode;
        bool seen, found, collecting, complete;
        int progress;
        const char* text;
    };
    // The seen flag is looked at first, then the mode. Progress is printed only while a trigger
    // was found or a record is collecting: the row with complete set and progress 0 gives the
    // ready text in normal mode but 100% in single mode. A mode outside 0 to 2 yields the bare
    // prefix.
    const Case cases[] = {
        // Nothing seen since the start: ready whatever else is set.
        {1, false, true, true, true, 50, "Trigger: Bereit"},
        {2, false, false, false, true, 100, "Trigger: Bereit"},
        {0, true, true, false, false, 0, "Trigger: 0%"},
        {1, true, false, true, false, 42, "Trigger: 42%"},
        {1, true, false, false, true, 0, "Trigger: Bereit"},
        // Single mode holds "100%" until re-armed.
        {2, true, false, false, true, 0, "Trigger: 100%"},
        {2, true, false, true, false, 17, "Trigger: 17%"},
        {2, true, false, false, false, 0, "Trigger: Bereit"},
        {5, true, true, true, true, 30, "Trigger: "},
    };
    for (const Case& c : cases) {
        CountingTrigger t;
        t.seen = c.seen;
        t.found = c.found;
        t.collecting = c.collecting;
        t.complete = c.complete;
        t.progress = c.progress;
        // The mode is an argument of the text function and not part of the trigger state; the
        // object's own mode member is read only by ShowStatus.
        EXPECT_EQ(TriggerStatusText(t, c.mode).ToUtf8(), c.text) << c.mode;
    }
}

TEST(TriggerStatus, StatusIsShownAgainOnlyAfterAChange) {
    CountingTrigger t;
    // Nothing has changed on a new object, so this call must not draw. Of the two calls after the
    // progress update, the first draws and lowers the change flag, which makes the second one
    // idle.
    t.RefreshStatus();
    EXPECT_EQ(t.shown, 0);
    t.UpdateProgress(100, 30);
    t.RefreshStatus();
    t.RefreshStatus();
    EXPECT_EQ(t.shown, 1);
    EXPECT_FALSE(t.changed);
}

TEST(TriggerStatus, PollingFollowsTheModuleAndTheRecordFill) {
    TriggerRig rig;
    TVRATrig* trig = nullptr;
    // The call creates the module and stores it in the pointer, so its result is asserted before
    // anything dereferences the pointer. The level of 0.5 lies halfway between the 0.0 and 1.0 of
    // the signals below.
    ASSERT_GE(VAZAutoConnect(trig, &rig.source, true, 0.001, 0.5), 0);
    trigtest::PositionSink::Under(*trig);
    CountingTrigger t;
    t.triggerModule = trig;
    const std::vector<double> quiet(100, 0.0);
    std::vector<double> edge(100, 0.0);
    // The step is at sample 50, inside the block, so the crossing does not depend on the last
    // sample of the block before.
    for (std::size_t i = 50; i < edge.size(); ++i)
        edge[i] = 1.0;

    rig.source.Pass(quiet);
    EXPECT_FALSE(t.PollModule());
    EXPECT_FALSE(t.changed || t.toggled || t.seen);

    rig.source.Pass(edge);
    // The result of PollModule tells whether this pass brought a new trigger. The state also goes
    // from idle to busy here, which is what raises the toggled flag.
    EXPECT_TRUE(t.PollModule());
    EXPECT_TRUE(t.seen && t.changed && t.toggled);

    // The record fills on without a new trigger: busy, not toggled.
    std::vector<double> high(100, 1.0);
    // Lowered by hand, as RefreshStatus would do after drawing. The update to 30 percent then
    // makes the record part filled, and that keeps the poll at collecting although the constant
    // signal has no further edge.
    t.changed = false;
    t.UpdateProgress(1000, 300);
    rig.source.Pass(high);
    EXPECT_FALSE(t.PollModule());
    EXPECT_TRUE(t.collecting && t.changed);
    EXPECT_FALSE(t.toggled);

    // Record done and handed on: idle again, which toggles once.
    t.progress = 0;
    // With progress back at 0 the next poll finds neither a trigger nor a part-filled record. Busy
    // turns to idle, so toggled is raised for that one poll and is down again in the following
    // one.
    t.changed = false;
    rig.source.Pass(high);
    t.PollModule();
    EXPECT_TRUE(t.toggled && t.changed);
    t.changed = false;
    rig.source.Pass(high);
    t.PollModule();
    EXPECT_FALSE(t.toggled || t.changed);
    // Unlike the other flags, seen outlasts the idle polls. TriggerStatusText needs it to tell a
    // trigger that has fired before from one that never has.
    EXPECT_TRUE(t.seen);
}

TEST(TriggerStatus, RearmAllowsOneMoreTriggerOnlyWhileArmed) {
    TriggerRig rig;
    TVRATrig* trig = nullptr;
    ASSERT_GE(VAZAutoConnect(trig, &rig.source, true, 0.001, 0.5), 0);
    CountingTrigger t;
    t.triggerModule = trig;
    // A count of 0 means that no further trigger is allowed, the state single mode reaches after
    // its one trigger.
    trig->SetTriggerCount(0);
    t.complete = true;
    // Not armed yet: the complete flag is cleared all the same, but the module's count must stay
    // at 0. After Connect the same call raises it to 1.
    t.Rearm();
    EXPECT_FALSE(t.complete);
    EXPECT_EQ(trig->GetTriggerCount(), 0);
    t.Connect(0.1);
    EXPECT_TRUE(t.armed);
    t.complete = true;
    t.Rearm();
    EXPECT_EQ(trig->GetTriggerCount(), 1);
    // Detach ends the armed state and also drops the module pointer, so a caller that wants the
    // module must fetch it again after the next Connect.
    t.Detach();
    EXPECT_FALSE(t.armed);
    EXPECT_EQ(t.triggerModule, nullptr);
}

// ------------------------------------------------------------ marker images

TEST(TriggerMarkers, GetRefusesIndexesOutsideTheTwoKindsAndSlopes) {
    TriggerBitmapCollectionT images;
    // Valid indexes are 0 and 1 for both arguments. The last pair has a valid kind, so the slope
    // has to be checked on its own.
    const std::pair<int, int> bad[] = {{-1, 0}, {2, 0}, {0, -1}, {0, 2}, {1, 5}};
    for (auto [kind, falling] : bad)
        EXPECT_EQ(images.Get(kind, falling), nullptr) << kind << " " << falling;
    EXPECT_NE(images.Get(0, 0), images.Get(0, 1));
    EXPECT_NE(images.Get(0, 1), images.Get(1, 1));
}

TEST(TriggerMarkers, ColourizeFillsTheMarkerBodyAndKeepsTheSlopeSign) {
    TriggerBitmapCollectionT images;
    // The pictures must be drawn before they are coloured. They are drawn once only: the second
    // Colourize below works on the already purple pictures and still has to find the body.
    images.DrawDefaultImages();
    images.Colourize(clPurple);
    for (int kind = 0; kind < 2; ++kind) {
        for (int falling = 0; falling < 2; ++falling) {
            const TBitmap& b = *images.Get(kind, falling);
            // The pixel positions used below only make sense at this size, so a wrong size ends
            // the test here.
            ASSERT_EQ(b.Width(), TriggerBitmapCollectionT::kSize);
            EXPECT_EQ(b.Pixel(5, 7), clPurple);
            // The sign's vertical stroke stays white, the corner outside the
            // arrow white too.
            EXPECT_EQ(b.Pixel(6, 5), clWhite);
            // Counting all pixels of the colour shows that an area was filled and not just the one
            // probed point; more than 40 is a lower bound, not the exact area.
            int purple = 0;
            for (int y = 0; y < b.Height(); ++y)
                for (int x = 0; x < b.Width(); ++x)
                    purple += b.Pixel(x, y) == clPurple;
            EXPECT_GT(purple, 40) << kind << falling;
        }
    }
    // The rising and the falling picture differ (the sign).
    const TBitmap& r = *images.Get(0, 0);
    const TBitmap& f = *images.Get(0, 1);
    bool differ = false;
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x)
            differ = differ || r.Pixel(x, y) != f.Pixel(x, y);
    EXPECT_TRUE(differ);
    // A second colour repaints the same area.
    images.Colourize(clGreen);
    EXPECT_EQ(images.Get(1, 0)->Pixel(5, 7), clGreen);
}

// ----------------------------------------------- trigger instants (oracle)

namespace {

struct CrossingCase {
    std::string name;
    bool rising = true;
    double level = 0.0;
    // Given in samples in the table; the test divides by the rate, because Connect takes the dead
    // time in seconds. 50 samples at 1000 Hz would be 0.05.
    int deadSamples = 0;
    double rate = 0.0;
    // Samples per pass. It decides where the signal is cut into blocks, but the expected instants
    // must come out regardless of the cuts.
    int frame = 0;
    std::vector<double> samples;
    // Sample indexes counted from the start of the whole signal, not from the start of a block.
    std::vector<int> expected;
};

// A "case" row opens a new entry, and the "samples" and "expected" rows after it append to the
// latest one, so long lists may span several rows. Such rows before the first case are skipped,
// since there is no entry to append to.
std::vector<CrossingCase> ReadCrossingCases() {
    std::vector<CrossingCase> cases;
    testdata::ForEachRow(PX_TEST_DATA_DIR "/trigger_crossings.txt", [&cases](const std::string& tag,
                                                                             std::istream& fields) {
        if (tag == "case") {
            CrossingCase c;
            int rising = 0;
            fields >> c.name >> rising >> c.level >> c.deadSamples >> c.rate >> c.frame;
            c.rising = rising != 0;
            cases.push_back(c);
        } else if (tag == "samples" && !cases.empty()) {
            testdata::AppendFields(fields, cases.back().samples);
        } else if (tag == "expected" && !cases.empty()) {
            testdata::AppendFields(fields, cases.back().expected);
        }
    });
    return cases;
}

} // namespace

TEST(TriggerInstants, AnalogTriggerOfAChannelMatchesTheCrossingSearch) {
    const std::vector<CrossingCase> cases = ReadCrossingCases();
    // The fixed number makes an empty or shortened table fail; without it the loop below would run
    // less often, or not at all, and still pass.
    ASSERT_EQ(cases.size(), 6u);
    auto window = std::make_unique<TForm_Oskel>(nullptr);
    OskelChannel* channel = window->GetChannel(1);
    ASSERT_NE(channel, nullptr);
    for (const CrossingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty expectation would also be met by a trigger that never fires.
        ASSERT_FALSE(c.expected.empty());
        // Rate over frame length is the frame rate that gives blocks of exactly the length in the
        // table; the assertion after it catches a quotient that does not come out even.
        trigtest::Source source(c.rate, c.rate / c.frame);
        ASSERT_EQ(static_cast<int>(source.GetOBSize()), c.frame);
        // The channel connects its trigger behind its chain's end.
        channel->chainEnd = &source;
        // Slope and level are set before Connect, so the trigger it builds starts with them and
        // the very first block is already searched correctly.
        channel->SetRisingEdge(c.rising);
        channel->SetLevel(c.level);
        channel->Connect(c.deadSamples / c.rate);
        ASSERT_NE(channel->triggerModule, nullptr);
        EXPECT_TRUE(channel->armed);
        auto* sink = trigtest::PositionSink::Under(*channel->triggerModule);
        source.PassAll(c.samples, static_cast<std::size_t>(c.frame));
        std::vector<int> found;
        // The sink keeps one list of positions per pass, each counted from the start of its block.
        // With blocks of 100, position 50 in the third pass (k = 2) becomes 2 × 100 + 50 = 250.
        for (std::size_t k = 0; k < sink->frames.size(); ++k)
            for (int p : sink->frames[k])
                found.push_back(static_cast<int>(k) * c.frame + p);
        EXPECT_EQ(found, c.expected);
        // The source lives only for this round of the loop while the channel lives on. The trigger
        // is taken off first and the chain end cleared after it, so that no pointer to the old
        // source is left in the channel.
        channel->Detach();
        channel->chainEnd = nullptr;
    }
}

// ------------------------------------------------- the window's trigger page

namespace {

using oskel_rig::OskelRig;
using oskel_rig::RigOptions;

// A scope on two inputs at 4096 Hz, 512 samples per cycle; input 0 carries a
// 5 Hz sine (a rising zero crossing every 200 ms), input 1 a 7 Hz one.
class TriggerPage : public ::testing::Test {
protected:
    static RigOptions Options(double rate) {
        RigOptions o;
        o.sampleRate = rate;
        o.inputs = 2;
        return o;
    }
    void SetUp() override { Make(4096.0); }
    // Builds a new rig in place of the current one and points f at the new form. A form, channel
    // or module pointer taken before the call must not be used after it.
    void Make(double rate) {
        rig = std::make_unique<OskelRig>(Options(rate));
        f = rig->form;
        f->InitTrigger();
        rig->SetSine(0, 1.0, 5.0);
        rig->SetSine(1, 1.0, 7.0);
    }
    // Cycles until the trigger is armed (at most two seconds of signal).
    void RunUntilArmed() {
        // One cycle is 512 / 4096 = 0.125 s, so 16 cycles are the two seconds. The assertion below
        // leaves only this helper and not the calling test, which is why callers check the module
        // pointer themselves.
        for (int i = 0; i < 16 && !f->triggerChannel->armed; ++i)
            rig->Cycle();
        ASSERT_TRUE(f->triggerChannel->armed);
    }
    // Panel 6 of a channel's status bar carries the trigger text; channels are counted from 0.
    std::string TrigPanel(int channel) const {
        return f->StatusBars[static_cast<std::size_t>(channel)]->Panels()->Items(6)->Text().ToUtf8();
    }
    // A user's click at x on the status bar of a channel.
    void ClickStatusBar(int channel, int x) {
        // A click event has no position of its own, so x has to arrive with the mouse events
        // before it.
        TStatusBar* bar = f->StatusBars[static_cast<std::size_t>(channel)];
        bar->MouseDown(mbLeft, TShiftState(), x, 5);
        bar->MouseUp(mbLeft, TShiftState(), x, 5);
        bar->Click();
    }
    // Setting the value alone stands for typing; the exit handler, called by hand with the edit as
    // sender, is the step that takes the value over into the scope.
    void EnterValue(VrNumEdit* edit, double value, void (TForm_Oskel::*exitHandler)(TObject*)) {
        edit->SetValue(value);
        (f->*exitHandler)(edit);
    }
    std::unique_ptr<OskelRig> rig;
    // Belongs to the current rig and is replaced by each Make.
    TForm_Oskel* f = nullptr;
};

} // namespace

TEST_F(TriggerPage, SingleModeHolds100PercentUntilTheTrigStripIsClicked) {
    f->RadioButton_TriggerSingle->SetChecked(true);
    EXPECT_EQ(f->triggerMode, 2);
    ASSERT_EQ(rig->SwitchOn(), 0);
    RunUntilArmed();
    VAZTrig* module = f->triggerChannel->triggerModule;
    ASSERT_NE(module, nullptr);
    // A record is 2 s: 16 cycles fill it and a few more show it stays.
    rig->Cycles(24);
    EXPECT_TRUE(f->triggerChannel->complete);
    // Single mode allows one trigger and the first crossing has used it up. The sine goes on
    // crossing zero every 200 ms, yet no second record may start.
    EXPECT_EQ(module->GetTriggerCount(), 0);
    EXPECT_EQ(TrigPanel(0), "Trigger: 100%");

    const int width = f->StatusBars[0]->ClientWidth();
    // Left of the "TRIG" strip, or on the bar of a channel that does not
    // trigger: nothing.
    ClickStatusBar(0, width - f->triggerPanelWidth - 10);
    // The sensitive strip is the rightmost triggerPanelWidth pixels of the bar. This click lands
    // 10 pixels to the left of it, the later ones at width - 5 land inside.
    EXPECT_EQ(module->GetTriggerCount(), 0);
    f->StatusBars[1]->Show();
    ClickStatusBar(1, width - 5);
    EXPECT_EQ(module->GetTriggerCount(), 0);

    ClickStatusBar(0, width - 5);
    EXPECT_EQ(module->GetTriggerCount(), 1);
    EXPECT_FALSE(f->triggerChannel->complete);
    // A search that may only match at position 0 is a test for the prefix. The number after it is
    // left open, it only must no longer be the held 100%.
    EXPECT_EQ(TrigPanel(0).rfind("Trigger: ", 0), 0u);
    EXPECT_NE(TrigPanel(0), "Trigger: 100%");
}

TEST_F(TriggerPage, ModeChoiceReachesTheRunningTriggerCountOnlyOnceSettled) {
    ASSERT_EQ(rig->SwitchOn(), 0);
    // Before the trigger is armed there is no module to tell.
    f->RadioButton_TriggerFree->SetChecked(true);
    // The choice is kept in the form and reaches the module when it is armed, where free mode
    // shows up as a count of -1 further down.
    EXPECT_EQ(f->triggerMode, 0);
    RunUntilArmed();
    VAZTrig* module = f->triggerChannel->triggerModule;
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->GetTriggerCount(), -1);

    // The armed module is told at once: single mode sets 1, free and normal mode both set -1.
    f->RadioButton_TriggerSingle->SetChecked(true);
    EXPECT_EQ(module->GetTriggerCount(), 1);
    f->RadioButton_TriggerNormal->SetChecked(true);
    EXPECT_EQ(f->triggerMode, 1);
    EXPECT_EQ(module->GetTriggerCount(), -1);

    // Not settled: the count waits for the arming.
    module->SetTriggerCount(1);
    // The count was put to 1 by hand because free mode would write -1: if the choice got through
    // to the module in spite of the flag, the value would change.
    f->settled = false;
    f->RadioButton_TriggerFree->SetChecked(true);
    EXPECT_EQ(module->GetTriggerCount(), 1);
}

TEST_F(TriggerPage, LevelGoesToTheRunningTriggerOfTheSourceChannelOnly) {
    // The source list offers channels that are switched on, so entry 1 needs a second channel.
    f->Button_AddChannelClick(nullptr);
    ASSERT_EQ(f->channelCount, 2);
    ASSERT_GE(f->ComboBox_TriggerSource->Items()->Count(), 2);
    f->ComboBox_TriggerSource->UserSelect(1);
    OskelChannel* source = f->GetChannel(1);
    ASSERT_EQ(f->triggerChannel, static_cast<TriggerChannelT*>(source));
    ASSERT_EQ(rig->SwitchOn(), 0);
    RunUntilArmed();
    auto* analog = dynamic_cast<TVRATrig*>(f->triggerChannel->triggerModule);
    ASSERT_NE(analog, nullptr);
    // The trigger hangs behind the channel's chain end and so sees the signal as the channel has
    // processed it, not the raw input.
    EXPECT_EQ(analog->GetParent(), source->chainEnd);

    EnterValue(f->VrNumEdit_TriggerLevel, 0.25, &TForm_Oskel::VrNumEdit_TriggerLevelExit);
    const double factor = source->signalFrame->UnitFactor();
    // The level is entered in the channel's displayed unit while the module compares unscaled
    // samples, hence the division. With a factor of 10, an entered 0.25 would become 0.025.
    EXPECT_DOUBLE_EQ(analog->GetTriggerLevel(), 0.25 / factor);
    EXPECT_FALSE(source->signalFrame->ComboBox_Unit->Text().IsEmpty());
    EXPECT_EQ(f->Label_TriggerLevel->Caption(), source->signalFrame->ComboBox_Unit->Text());
    // Every channel keeps the level for when it becomes the source.
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(f->GetChannel(i)->level, 0.25) << i;
    // The running module is the source's: another channel's level stays its own.
    f->GetChannel(0)->SetLevel(-0.5);
    // Channel 0 is not the source, so applying its level must not reach the module that runs for
    // channel 1.
    f->GetChannel(0)->ApplyLevel();
    EXPECT_DOUBLE_EQ(analog->GetTriggerLevel(), 0.25 / factor);
    EXPECT_TRUE(f->IsRunning());
}

TEST_F(TriggerPage, MarkerSitsAtTheLevelOrAtTheEdgeOutsideTheAxis) {
    OskelChannel* ch = f->GetChannel(0);
    ASSERT_NE(ch->axis, nullptr);
    // A fixed axis range makes the expected pixel positions computable; ±3 lies outside it, 1.0
    // and -1.5 inside.
    ch->axis->SetMinMax(-2.0, 2.0);
    TImage* marker = f->Image_Trigger_Y;
    struct Case {
        double level;
        int top;
    };
    const int chartHeight = f->Chart1->Height();
    // Inside the range the marker is centred on the level, so half its height is taken off the
    // pixel position. Above the range it sticks to the top at 0, below it to the last position
    // where the whole picture still fits into the chart.
    const Case cases[] = {
        {3.0, 0},
        {-3.0, chartHeight - marker->Height()},
        {1.0, ch->axis->CalcPosValue(1.0) - marker->Height() / 2},
        {-1.5, ch->axis->CalcPosValue(-1.5) - marker->Height() / 2},
    };
    for (const Case& c : cases) {
        EnterValue(f->VrNumEdit_TriggerLevel, c.level, &TForm_Oskel::VrNumEdit_TriggerLevelExit);
        EXPECT_EQ(marker->Top(), c.top) << c.level;
        EXPECT_TRUE(marker->Visible());
    }
    // The picture follows the slope.
    f->RadioButton_Falling->SetChecked(true);
    EXPECT_FALSE(ch->risingEdge);
    const TBitmap* falling = ch->markerImages->Get(0, 1);
    EXPECT_EQ(marker->Picture.Bitmap().Pixel(5, 3), falling->Pixel(5, 3));
    EXPECT_EQ(marker->Picture.Bitmap().Pixel(5, 8), falling->Pixel(5, 8));
}

TEST_F(TriggerPage, DraggingTheMarkerSetsTheLevelOnTheSourceAxis) {
    OskelChannel* ch = f->GetChannel(0);
    ch->axis->SetMinMax(-2.0, 2.0);
    TImage* marker = f->Image_Trigger_Y;
    // Five pixels above the zero line, so that a press at y = 5 within the marker falls exactly on
    // the axis position of 0.0.
    marker->SetTop(ch->axis->CalcPosValue(0.0) - 5);
    // Other buttons do nothing.
    marker->MouseDown(mbRight, TShiftState(), 5, 5);
    EXPECT_FALSE(f->ChartTool_TriggerLine->Active());

    // Mouse positions are the marker's; the marker follows the level.
    const int y0 = marker->Top() + 5;
    marker->MouseDown(mbLeft, TShiftState() << ssLeft, 5, 5);
    EXPECT_TRUE(f->ChartTool_TriggerLine->Active());
    EXPECT_EQ(f->ChartTool_TriggerLine->Axis(), ch->axis);
    EXPECT_DOUBLE_EQ(f->ChartTool_TriggerLine->Value, ch->axis->CalcPosPoint(y0));
    // Read before the move: the marker follows the level, so its top is a different one
    // afterwards. The -30 of the mouse event counts from the marker's place at the time of the
    // event.
    const int y1 = marker->Top() - 30;
    marker->MouseMove(TShiftState() << ssLeft, 5, -30);
    const double expected = ch->axis->CalcPosPoint(y1);
    EXPECT_GT(expected, 0.0);
    EXPECT_EQ(marker->Top(), ch->axis->CalcPosValue(ch->level) - marker->Height() / 2);
    // The tolerance of 0.0005 leaves room for a value rounded to three decimals.
    EXPECT_NEAR(f->VrNumEdit_TriggerLevel->Value(), expected, 0.0005);
    EXPECT_NEAR(ch->level, expected, 0.0005);
    marker->MouseUp(mbLeft, TShiftState(), 5, -30);
    EXPECT_FALSE(f->ChartTool_TriggerLine->Active());
}

TEST_F(TriggerPage, DigitalSourceTriggersOnTheInputsPulses) {
    // A pulse every 300 ms on the digital line of input 0.
    rig->device.SetTrigger(0, [](std::int64_t i) { return i % 1229 >= 1200; });
    f->RadioButton_digital->SetChecked(true);
    OskelDChannelT* digital = f->digitalChannel.get();
    EXPECT_EQ(f->triggerChannel, static_cast<TriggerChannelT*>(digital));
    // The input becomes active with the choice itself, before the scope is switched on, and the
    // page swaps the analog controls for the digital ones at the same time.
    EXPECT_TRUE(digital->GetInput1()->IsActive());
    EXPECT_TRUE(f->Panel_DTrigger->Visible());
    EXPECT_EQ(f->Panel_DTrigger->Caption().ToUtf8(), "Digitaltrigger: Bereit");
    EXPECT_EQ(TrigPanel(0), "Trigger: Inaktiv");
    EXPECT_FALSE(f->VrNumEdit_TriggerLevel->Visible());
    EXPECT_FALSE(f->ComboBox_TriggerSource->Visible());
    EXPECT_TRUE(f->ComboBox_dTriggerSource->Visible());

    ASSERT_EQ(rig->SwitchOn(), 0);
    RunUntilArmed();
    ASSERT_NE(digital->digitalTrigger, nullptr);
    EXPECT_EQ(digital->triggerModule, digital->digitalTrigger);
    // The endpoint hangs on the input only until the trigger is connected; by the time the trigger
    // is armed it has been taken off.
    EXPECT_EQ(digital->signalEndpoint->GetParent(), nullptr);
    // y-t mode: no speed measurement.
    EXPECT_EQ(digital->speedEndpoint->GetParent(), nullptr);
    rig->Cycles(4);
    EXPECT_TRUE(digital->seen);
    // A record that has just been handed on can leave the fill position at 0, so the completed
    // records are added: either one proves that the digital trigger started a record.
    EXPECT_GT(f->GetChannel(0)->fillPosition + f->GetChannel(0)->completeRecords, 0);
    const std::string text = f->Panel_DTrigger->Caption().ToUtf8();
    EXPECT_EQ(text.rfind("Trigger: ", 0), 0u) << text;
    EXPECT_NE(text, "Trigger: Bereit");
    EXPECT_EQ(f->Panel_DTrigger->Color(), clBlack);

    // Back to analog: the running scope restarts on channel 1's trigger.
    f->RadioButton_analog->SetChecked(true);
    EXPECT_TRUE(f->IsRunning());
    EXPECT_EQ(f->triggerChannel, static_cast<TriggerChannelT*>(f->GetChannel(0)));
    EXPECT_FALSE(f->Panel_DTrigger->Visible());
    EXPECT_FALSE(digital->GetInput1()->IsActive());
    EXPECT_FALSE(digital->armed);
    EXPECT_TRUE(f->VrNumEdit_TriggerLevel->Visible());
}

TEST_F(TriggerPage, DigitalConnectBuildsTheSpeedMeasurementOnlyForOrbitTracking) {
    f->RadioButton_digital->SetChecked(true);
    OskelDChannelT* digital = f->digitalChannel.get();
    VAZInput* input = rig->inputs[0].get();
    struct Case {
        int displayMode, filterMode;
        bool speed;
    };
    // The speed measurement needs both conditions, display mode 1 and filter mode 1; the first two
    // rows each miss one of them.
    const Case cases[] = {{0, 1, false}, {1, 0, false}, {1, 1, true}};
    for (const Case& c : cases) {
        f->displayMode = c.displayMode;
        f->signalOrbitFrame->filterMode = c.filterMode;
        // ConnectDisplay comes first and hangs the signal endpoint on the input. Connect then
        // replaces it by the trigger, which is why the endpoint has no parent afterwards.
        digital->ConnectDisplay();
        EXPECT_EQ(digital->signalEndpoint->GetParent(), input);
        digital->SetRisingEdge(false);
        digital->Connect(0.25);
        ASSERT_NE(digital->digitalTrigger, nullptr);
        EXPECT_EQ(digital->digitalTrigger->GetParent(), input);
        EXPECT_FALSE(digital->digitalTrigger->GetEdgePolarity());
        EXPECT_DOUBLE_EQ(digital->digitalTrigger->GetDeadTime(), 0.25);
        EXPECT_EQ(digital->signalEndpoint->GetParent(), nullptr);
        VAZModule* speed = digital->speedEndpoint->GetParent();
        EXPECT_EQ(speed != nullptr, c.speed) << c.displayMode << c.filterMode;
        if (speed != nullptr) {
            EXPECT_EQ(speed->GetParent(), input);
            // Until the first pass has delivered a value the frequency holds -1, which no real
            // measurement can give.
            EXPECT_EQ(digital->rotationFrequency, -1.0);
        }
        digital->Detach();
        EXPECT_EQ(digital->speedEndpoint->GetParent(), nullptr);
        EXPECT_EQ(digital->triggerModule, nullptr);
        EXPECT_FALSE(digital->armed);
    }
    f->displayMode = 0;
}

TEST_F(TriggerPage, DigitalInputIsWrittenAndReadByItsIdentifier) {
    OskelDChannelT* digital = f->digitalChannel.get();
    TStringList lines;
    digital->GetConfiguration(&lines);
    ASSERT_EQ(lines.Count(), 1);
    // The input is stored by its identifier and not by its index, so a stored choice still finds
    // its input when the order of the inputs changes.
    EXPECT_EQ(lines[0], "DInput 0=" + rig->inputs[0]->GetDChannelID());

    TStringList other;
    other.Add("DInput 0=" + rig->inputs[1]->GetDChannelID());
    ConfigIOT second(&other);
    digital->SetConfiguration(second);
    EXPECT_EQ(f->ComboBox_dTriggerSource->ItemIndex(), 1);
    EXPECT_EQ(digital->GetInput1()->GetCurrentIndex(), 1);

    // An input that is not there leaves the choice alone.
    TStringList unknown;
    unknown.Add("DInput 0=nowhere");
    ConfigIOT third(&unknown);
    digital->SetConfiguration(third);
    EXPECT_EQ(digital->GetInput1()->GetCurrentIndex(), 1);
}

TEST_F(TriggerPage, RecordTimesSetTheTimeAxisLimitsOnlyOnAChangeAndOnlyInYtMode) {
    // Times are in milliseconds with the trigger at 0: the lower limit is the negated pre-trigger,
    // the upper one the post-trigger, and the widest range their sum, here 200 + 1000 = 1200 and
    // later 200 + 300 = 500.
    AxisConstraintsT& limits = *f->timeConstraints;
    EnterValue(f->VrNumEdit_Pretrigger, 200.0, &TForm_Oskel::VrNumEdit_PretriggerExit);
    EXPECT_DOUBLE_EQ(limits.min, -200.0);
    EXPECT_DOUBLE_EQ(limits.max, 1000.0);
    EXPECT_DOUBLE_EQ(limits.max_range, 1200.0);
    EnterValue(f->VrNumEdit_Posttrigger, 300.0, &TForm_Oskel::VrNumEdit_PosttriggerExit);
    EXPECT_DOUBLE_EQ(limits.max, 300.0);
    EXPECT_DOUBLE_EQ(limits.max_range, 500.0);

    // The same values again: nothing happens.
    limits.set_minmax(-5.0, 5.0);
    // The limits were set to values that the entered times cannot produce, so any rewrite by the
    // handlers would show. The handlers compare with the times they took over last and do nothing
    // when these are equal.
    f->VrNumEdit_PretriggerExit(nullptr);
    f->VrNumEdit_PosttriggerExit(nullptr);
    EXPECT_DOUBLE_EQ(limits.min, -5.0);
    EXPECT_DOUBLE_EQ(limits.max, 5.0);

    // The post-trigger follows the right edge: its upper limit bounds the axis.
    f->CheckBox_Posttrigger->SetChecked(true);
    EXPECT_FALSE(f->VrNumEdit_Posttrigger->Enabled());
    EXPECT_DOUBLE_EQ(limits.max, f->VrNumEdit_Posttrigger->MaxValue());
    f->CheckBox_Posttrigger->SetChecked(false);
    EXPECT_TRUE(f->VrNumEdit_Posttrigger->Enabled());

    // x-y mode leaves the time axis alone.
    f->displayMode = 1;
    limits.set_minmax(-5.0, 5.0);
    EnterValue(f->VrNumEdit_Pretrigger, 400.0, &TForm_Oskel::VrNumEdit_PretriggerExit);
    EnterValue(f->VrNumEdit_Posttrigger, 600.0, &TForm_Oskel::VrNumEdit_PosttriggerExit);
    EXPECT_DOUBLE_EQ(limits.min, -5.0);
    EXPECT_DOUBLE_EQ(limits.max, 5.0);
    f->displayMode = 0;
}

TEST_F(TriggerPage, PowerOfTwoOptionExtendsThePosttriggerAt96kHz) {
    Make(96000.0);
    ASSERT_DOUBLE_EQ(f->memSizeFrame->GetSampleRate(), 96000.0);
    struct Case {
        double pre, post, postMax, extended;
        int samples;
    };
    // First row: 1000 ms at 96 kHz are 96000 samples, extended to 131072 or 1365.333 ms, which
    // leaves 865.333 after the trigger. Second row: 192000 samples extend to 262144; halved to
    // 131072, 1365.333 - 1000 = 365.333 remain. Third row: 131072 would need 365.333 ms against a
    // limit of 100, and 65536 last only 682.667 ms, less than the pre-trigger alone, so 1050 ms
    // stay at 100800 samples.
    const Case cases[] = {
        {500.0, 500.0, 60000.0, 865.333, 131072},
        // 262144 samples would need 1730.667 ms: halved under a 1000 ms limit.
        {1000.0, 1000.0, 1000.0, 365.333, 131072},
        // Halving would leave less than the edit's 50 ms minimum: the times
        // stay as entered and the record keeps its plain length.
        {1000.0, 50.0, 100.0, 50.0, 100800},
    };
    for (const Case& c : cases) {
        // Switched off first, so the times are entered as plain values and checking the box
        // further down is a real change that triggers the extension.
        f->CheckBox_2n->SetChecked(false);
        f->VrNumEdit_Posttrigger->SetMaxValue(c.postMax);
        EnterValue(f->VrNumEdit_Pretrigger, c.pre, &TForm_Oskel::VrNumEdit_PretriggerExit);
        EnterValue(f->VrNumEdit_Posttrigger, c.post, &TForm_Oskel::VrNumEdit_PosttriggerExit);
        f->CheckBox_2n->SetChecked(true);
        EXPECT_NEAR(f->VrNumEdit_Posttrigger->Value(), c.extended, 0.0005) << c.pre;
        EXPECT_EQ(f->powerOfTwoSamples, c.samples) << c.pre;
        // The axis follows the extended record.
        EXPECT_NEAR(f->timeConstraints->max, c.extended, 0.0005) << c.pre;
    }
}

TEST_F(TriggerPage, DeadTimeIsThePosttriggerOrOneDisplayCycle) {
    struct Case {
        bool onePerFrame;
        double deadTime;
    };
    // 8 cycles per second; the post-trigger time is 1000 ms.
    const Case cases[] = {{false, 1.0}, {true, 0.125}, {false, 1.0}};
    ASSERT_EQ(rig->SwitchOn(), 0);
    for (const Case& c : cases) {
        // A running scope restarts on the change.
        f->CheckBox_OneTriggerPerFrame->SetChecked(c.onePerFrame);
        // The restart takes the old trigger off, so the module has to be fetched anew after the
        // next arming.
        EXPECT_FALSE(f->triggerChannel->armed);
        RunUntilArmed();
        ASSERT_NE(f->triggerChannel->triggerModule, nullptr);
        EXPECT_DOUBLE_EQ(f->triggerChannel->triggerModule->GetDeadTime(), c.deadTime)
            << c.onePerFrame;
    }
}

TEST_F(TriggerPage, DigitalPanelClickReArmsASingleTrigger) {
    // The line is high for 29 of every 1229 samples, about 7 ms in 300 ms, so the 3 s run below
    // brings several pulses, of which single mode may use only one.
    rig->device.SetTrigger(0, [](std::int64_t i) { return i % 1229 >= 1200; });
    f->RadioButton_digital->SetChecked(true);
    f->RadioButton_TriggerSingle->SetChecked(true);
    ASSERT_EQ(rig->SwitchOn(), 0);
    RunUntilArmed();
    rig->Cycles(24);
    OskelDChannelT* digital = f->digitalChannel.get();
    ASSERT_TRUE(digital->complete);
    EXPECT_EQ(f->Panel_DTrigger->Caption().ToUtf8(), "Trigger: 100%");
    EXPECT_EQ(f->Panel_DTrigger->Color(), clBlack);
    EXPECT_EQ(digital->triggerModule->GetTriggerCount(), 0);
    // Normal mode: a click does nothing.
    f->triggerMode = 1;
    // The mode was written straight to the field. The radio button would also send a new count to
    // the running trigger and hide whether the click had any effect.
    f->Panel_DTrigger->Click();
    EXPECT_EQ(digital->triggerModule->GetTriggerCount(), 0);
    f->triggerMode = 2;
    f->Panel_DTrigger->Click();
    EXPECT_EQ(digital->triggerModule->GetTriggerCount(), 1);
    EXPECT_FALSE(digital->complete);
}

TEST_F(TriggerPage, EverySourceTriggersOnTheSlopeThePageShows) {
    f->Button_AddChannelClick(nullptr);
    f->RadioButton_Falling->SetChecked(true);
    EXPECT_FALSE(f->GetChannel(0)->risingEdge);
    // Channel 1 was not the source when the slope was changed; it must take over the page's slope
    // at the moment it is chosen.
    f->ComboBox_TriggerSource->UserSelect(1);
    EXPECT_FALSE(f->GetChannel(1)->risingEdge);
    f->RadioButton_digital->SetChecked(true);
    EXPECT_FALSE(f->digitalChannel->risingEdge);
    f->RadioButton_Rising->SetChecked(true);
    EXPECT_TRUE(f->digitalChannel->risingEdge);
    f->RadioButton_analog->SetChecked(true);
    // The slope was changed back while the digital source was active, so the analog source has to
    // be brought up to date on the way back.
    EXPECT_TRUE(f->GetChannel(1)->risingEdge);
}

TEST_F(TriggerPage, RotationFrequencyComesFromTheSpeedMeasurementOfTheDigitalInput) {
    // One pulse per 1229 samples at 4096 Hz: 3.333 Hz.
    rig->device.SetTrigger(0, [](std::int64_t i) { return i % 1229 >= 1200; });
    f->RadioButton_digital->SetChecked(true);
    OskelDChannelT* digital = f->digitalChannel.get();
    f->displayMode = 1;
    f->signalOrbitFrame->filterMode = 1;
    // The scope is not switched on here: the test connects the digital channel itself and drives
    // the passes by hand. Display mode 1 and filter mode 1 must be set before Connect, which
    // decides then whether to build the measurement.
    digital->ConnectDisplay();
    digital->Connect(0.1);
    ASSERT_NE(digital->speedEndpoint->GetParent(), nullptr);
    EXPECT_EQ(digital->rotationFrequency, -1.0);
    // The measurement reports 0 until it has seen enough pulses.
    for (int i = 0; i < 16; ++i)
        rig->AcquisitionPass();
    // 4096 / 1229 is about 3.333 Hz; the tolerance of 0.05 is 1.5 percent of it.
    EXPECT_NEAR(digital->rotationFrequency, 4096.0 / 1229.0, 0.05);
    digital->Detach();
    f->displayMode = 0;
}

TEST_F(TriggerPage, RecordOptionsWithoutAnalyzersFollowTheDisplayMode) {
    struct Case {
        int displayMode;
        bool posttriggerShown;
    };
    // Mode 0 comes twice, so the option must also reappear after it was hidden. The power-of-two
    // box stays hidden in both modes, as no analyzer is there to use it.
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{0, true}}) {
        f->displayMode = c.displayMode;
        // Writing the mode to the field changes nothing on the page by itself, so the update is
        // called by hand.
        f->UpdateTriggerTimingOptions();
        EXPECT_EQ(f->CheckBox_Posttrigger->Visible(), c.posttriggerShown) << c.displayMode;
        EXPECT_FALSE(f->CheckBox_2n->Visible()) << c.displayMode;
    }
}
