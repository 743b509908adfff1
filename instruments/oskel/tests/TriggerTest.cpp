// The trigger part of the scope: status bookkeeping and texts, the marker
// images, and the trigger instants of a channel's analog trigger against a
// crossing search over the same samples (tests/data/trigger_crossings.py).
#include "OskelChannel.h"
#include "OskelForm.h"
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
    void Connect(double) override { Arm(); }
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
        EXPECT_EQ(t.changed, c.progress != 0) << c.total << " " << c.done;
    }
}

TEST(TriggerStatus, ARecordLengthOfZeroLeavesEverythingAsItWas) {
    CountingTrigger t;
    t.progress = 40;
    t.UpdateProgress(0, 0);
    EXPECT_EQ(t.progress, 40);
    EXPECT_FALSE(t.changed);
    EXPECT_FALSE(t.complete);
}

TEST(TriggerStatus, ResetClearsEveryFlagAndShowsTheReadyText) {
    CountingTrigger t;
    t.found = t.collecting = t.toggled = t.changed = t.seen = t.complete = true;
    t.progress = 70;
    t.ResetStatus();
    EXPECT_FALSE(t.found || t.collecting || t.toggled || t.changed || t.seen || t.complete);
    EXPECT_EQ(t.progress, 0);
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
        EXPECT_EQ(TriggerStatusText(t, c.mode).ToUtf8(), c.text) << c.mode;
    }
}

TEST(TriggerStatus, StatusIsShownAgainOnlyAfterAChange) {
    CountingTrigger t;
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
    ASSERT_GE(VAZAutoConnect(trig, &rig.source, true, 0.001, 0.5), 0);
    trigtest::PositionSink::Under(*trig);
    CountingTrigger t;
    t.triggerModule = trig;
    const std::vector<double> quiet(100, 0.0);
    std::vector<double> edge(100, 0.0);
    for (std::size_t i = 50; i < edge.size(); ++i)
        edge[i] = 1.0;

    rig.source.Pass(quiet);
    EXPECT_FALSE(t.PollModule());
    EXPECT_FALSE(t.changed || t.toggled || t.seen);

    rig.source.Pass(edge);
    EXPECT_TRUE(t.PollModule());
    EXPECT_TRUE(t.seen && t.changed && t.toggled);

    // The record fills on without a new trigger: busy, not toggled.
    std::vector<double> high(100, 1.0);
    t.changed = false;
    t.UpdateProgress(1000, 300);
    rig.source.Pass(high);
    EXPECT_FALSE(t.PollModule());
    EXPECT_TRUE(t.collecting && t.changed);
    EXPECT_FALSE(t.toggled);

    // Record done and handed on: idle again, which toggles once.
    t.progress = 0;
    t.changed = false;
    rig.source.Pass(high);
    t.PollModule();
    EXPECT_TRUE(t.toggled && t.changed);
    t.changed = false;
    rig.source.Pass(high);
    t.PollModule();
    EXPECT_FALSE(t.toggled || t.changed);
    EXPECT_TRUE(t.seen);
}

TEST(TriggerStatus, RearmAllowsOneMoreTriggerOnlyWhileArmed) {
    TriggerRig rig;
    TVRATrig* trig = nullptr;
    ASSERT_GE(VAZAutoConnect(trig, &rig.source, true, 0.001, 0.5), 0);
    CountingTrigger t;
    t.triggerModule = trig;
    trig->SetTriggerCount(0);
    t.complete = true;
    t.Rearm();
    EXPECT_FALSE(t.complete);
    EXPECT_EQ(trig->GetTriggerCount(), 0);
    t.Connect(0.1);
    EXPECT_TRUE(t.armed);
    t.complete = true;
    t.Rearm();
    EXPECT_EQ(trig->GetTriggerCount(), 1);
    t.Detach();
    EXPECT_FALSE(t.armed);
    EXPECT_EQ(t.triggerModule, nullptr);
}

// ------------------------------------------------------------ marker images

TEST(TriggerMarkers, GetRefusesIndexesOutsideTheTwoKindsAndSlopes) {
    TriggerBitmapCollectionT images;
    const std::pair<int, int> bad[] = {{-1, 0}, {2, 0}, {0, -1}, {0, 2}, {1, 5}};
    for (auto [kind, falling] : bad)
        EXPECT_EQ(images.Get(kind, falling), nullptr) << kind << " " << falling;
    EXPECT_NE(images.Get(0, 0), images.Get(0, 1));
    EXPECT_NE(images.Get(0, 1), images.Get(1, 1));
}

TEST(TriggerMarkers, ColourizeFillsTheMarkerBodyAndKeepsTheSlopeSign) {
    TriggerBitmapCollectionT images;
    images.DrawDefaultImages();
    images.Colourize(clPurple);
    for (int kind = 0; kind < 2; ++kind) {
        for (int falling = 0; falling < 2; ++falling) {
            const TBitmap& b = *images.Get(kind, falling);
            ASSERT_EQ(b.Width(), TriggerBitmapCollectionT::kSize);
            EXPECT_EQ(b.Pixel(5, 7), clPurple);
            // The sign's vertical stroke stays white, the corner outside the
            // arrow white too.
            EXPECT_EQ(b.Pixel(6, 5), clWhite);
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
    int deadSamples = 0;
    double rate = 0.0;
    int frame = 0;
    std::vector<double> samples;
    std::vector<int> expected;
};

std::vector<CrossingCase> ReadCrossingCases() {
    std::ifstream in(PX_TEST_DATA_DIR "/trigger_crossings.txt");
    std::vector<CrossingCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string tag;
        fields >> tag;
        if (tag == "case") {
            CrossingCase c;
            int rising = 0;
            fields >> c.name >> rising >> c.level >> c.deadSamples >> c.rate >> c.frame;
            c.rising = rising != 0;
            cases.push_back(c);
        } else if (tag == "samples" && !cases.empty()) {
            for (double v; fields >> v;)
                cases.back().samples.push_back(v);
        } else if (tag == "expected" && !cases.empty()) {
            for (int p; fields >> p;)
                cases.back().expected.push_back(p);
        }
    }
    return cases;
}

} // namespace

TEST(TriggerInstants, AnalogTriggerOfAChannelMatchesTheCrossingSearch) {
    const std::vector<CrossingCase> cases = ReadCrossingCases();
    ASSERT_EQ(cases.size(), 6u);
    auto window = std::make_unique<TForm_Oskel>(nullptr);
    OskelChannel* channel = window->GetChannel(1);
    ASSERT_NE(channel, nullptr);
    for (const CrossingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.expected.empty());
        trigtest::Source source(c.rate, c.rate / c.frame);
        ASSERT_EQ(static_cast<int>(source.GetOBSize()), c.frame);
        // The channel connects its trigger behind its chain's end.
        channel->chainEnd = &source;
        channel->SetRisingEdge(c.rising);
        channel->SetLevel(c.level);
        channel->Connect(c.deadSamples / c.rate);
        ASSERT_NE(channel->triggerModule, nullptr);
        EXPECT_TRUE(channel->armed);
        auto* sink = trigtest::PositionSink::Under(*channel->triggerModule);
        source.PassAll(c.samples, static_cast<std::size_t>(c.frame));
        std::vector<int> found;
        for (std::size_t k = 0; k < sink->frames.size(); ++k)
            for (int p : sink->frames[k])
                found.push_back(static_cast<int>(k) * c.frame + p);
        EXPECT_EQ(found, c.expected);
        channel->Detach();
        channel->chainEnd = nullptr;
    }
}
