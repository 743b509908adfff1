// The recorder's settings text through commands 101 and 200: which keys each
// edition writes, what a saved text restores, and how unusable values are
// kept out.
#include "RivloRigSupport.h"
#include "SettingsKeys.h"

#include <map>
#include <string>

namespace {

using rivlo_rig::RigOptions;
using rivlo_rig::RivloRig;

// The type number picks the edition, and the fixed two inputs keep the cases alike apart from it.
// Fields not set here keep the defaults of RigOptions.
RigOptions OfType(unsigned type) {
    RigOptions options;
    options.type = type;
    options.inputs = 2;
    return options;
}

TEST(RecorderSettings, KeysPerEdition) {
    const struct {
        unsigned type;
        bool alarmAnd;
    } cases[] = {{601, false}, {600, false}, {610, true}};
    for (const auto& c : cases) {
        RivloRig rig(OfType(c.type));
        TStringList written = rig.Written();
        const auto keys = SettingsKeys(written);
        for (const char* key :
             {"Tab", "NumChannels", "YGrid", "YMove", "YAutoScale", "YZoomMode", "tGrid", "tMove",
              "tMin", "tMax", "tAutoScale", "AutoScroll", "CursorOn 0", "CursorOn 1", "Cursor_t 0",
              "Cursor_t 1", "TabAutoOpen", "Color 0"})
            EXPECT_EQ(keys.count(key), 1u) << c.type << " " << key;
        EXPECT_EQ(keys.count("AlarmAnd"), c.alarmAnd ? 1u : 0u) << c.type;
        // Hidden channels write nothing.
        EXPECT_EQ(keys.count("Color 1"), 0u) << c.type;
        EXPECT_EQ(keys.at("NumChannels"), "1");
        // Automatic scrolling is on after construction.
        EXPECT_EQ(keys.at("AutoScroll"), "1");
    }
}

TEST(RecorderSettings, SavedTextComesBack) {
    const std::vector<std::string> saved = {
        "NumChannels=3", "YGrid=1",       "tGrid=1",    "YMove=2",      "tMove=3",
        "AutoScroll=0",  "TabAutoOpen=1", "AlarmAnd=1", "YAutoScale=1", "tAutoScale=1"};
    RivloRig rig(OfType(610), saved);
    TStringList written = rig.Written();
    const auto keys = SettingsKeys(written);
    EXPECT_EQ(rig.form->NumChannels, 3);
    // Each line is cut at its first equals sign, so YMove=2 gives the key YMove and the value 2.
    // The ASSERT on the count comes before at(), which would throw for a missing key.
    for (const auto& line : saved) {
        const auto eq = line.find('=');
        const std::string key = line.substr(0, eq);
        ASSERT_EQ(keys.count(key), 1u) << key;
        EXPECT_EQ(keys.at(key), line.substr(eq + 1)) << key;
    }
    EXPECT_TRUE(rig.form->RadioButton_AlarmAnd->Checked());
    EXPECT_FALSE(rig.form->RadioButton_AlarmOr->Checked());
    // Each shown channel writes its keys under its own index.
    for (const char* key : {"Color 0", "Color 1", "Color 2"})
        EXPECT_EQ(keys.count(key), 1u) << key;
    EXPECT_EQ(keys.count("Color 3"), 0u);

    // What was written reads into a new window unchanged.
    std::vector<std::string> again;
    for (int i = 0; i < written.Count(); ++i)
        again.push_back(written[i].ToUtf8());
    RivloRig copy(OfType(610), again);
    TStringList rewritten = copy.Written();
    // A report variable read back always carries a font, so the example
    // report's chart picture comes back with the default one.
    auto reread = SettingsKeys(rewritten);
    // An entry is dropped only if it was absent from the first writing and is also a report font.
    // A font key that both writings hold stays in, so a changed value there still fails the
    // comparison.
    std::erase_if(reread, [&keys](const auto& entry) {
        const std::string& key = entry.first;
        return keys.count(key) == 0 && key.starts_with("Report") &&
               key.find("_Font") != std::string::npos;
    });
    EXPECT_EQ(reread, keys);
}

TEST(RecorderSettings, AlarmCombinationIsProOnly) {
    // The same line selects the And button on type 610 in SavedTextComesBack; type 600 has to read
    // it without effect.
    RivloRig rig(OfType(600), {"AlarmAnd=1"});
    EXPECT_FALSE(rig.form->RadioButton_AlarmAnd->Checked());
}

TEST(RecorderSettings, ChannelCountIsKeptInRange) {
    // Numbers outside 1 to 4 move to the nearer end: 7 becomes 4, and 0 and -3 become 1. The text
    // zwei is no number and ends at 1 as well.
    const struct {
        const char* line;
        int shown;
    } cases[] = {{"NumChannels=7", 4}, {"NumChannels=4", 4},  {"NumChannels=2", 2},
                 {"NumChannels=0", 1}, {"NumChannels=-3", 1}, {"NumChannels=zwei", 1}};
    for (const auto& c : cases) {
        RivloRig rig(OfType(610), {c.line});
        EXPECT_EQ(rig.form->NumChannels, c.shown) << c.line;
        // The visible channels are counted one by one, since NumChannels alone could hold the
        // right number while the channels on show differ from it.
        int shown = 0;
        for (int n = 1; n <= 4; ++n)
            shown += rig.Channel(n)->IsShown() ? 1 : 0;
        EXPECT_EQ(shown, c.shown) << c.line;
    }
}

TEST(RecorderSettings, SavedTimeSpan) {
    // An untouched recorder supplies the limits a refused pair must leave in place, so the cases
    // don't depend on the actual numbers of the default span.
    RivloRig plain(OfType(610));
    const double min0 = plain.form->TimeAxis->Minimum();
    const double max0 = plain.form->TimeAxis->Maximum();
    const struct {
        const char* tMin;
        const char* tMax;
        bool applied;
        double span;
    } cases[] = {{"tMin=0.5", "tMax=0.75", true, 0.25},
                 {"tMin=-1", "tMax=0.75", false, 0.0},
                 {"tMin=0.5", "tMax=-0.2", false, 0.0},
                 // A reversed or empty span would show no time at all.
                 {"tMin=0.75", "tMax=0.5", false, 0.0},
                 {"tMin=0.5", "tMax=0.5", false, 0.0},
                 {"tMin=x", "tMax=0.5", false, 0.0}};
    for (const auto& c : cases) {
        RivloRig rig(OfType(610), {c.tMin, c.tMax});
        TChartAxis* axis = rig.form->TimeAxis;
        if (c.applied) {
            // An accepted pair gives only its length: 0.75 - 0.5 = 0.25, and the axis then runs
            // from 0 to 0.25 instead of starting at the saved 0.5.
            EXPECT_DOUBLE_EQ(axis->Minimum(), 0.0) << c.tMin << " " << c.tMax;
            EXPECT_NEAR(axis->Maximum(), c.span, 1e-12) << c.tMin << " " << c.tMax;
        } else {
            EXPECT_DOUBLE_EQ(axis->Minimum(), min0) << c.tMin << " " << c.tMax;
            EXPECT_DOUBLE_EQ(axis->Maximum(), max0) << c.tMin << " " << c.tMax;
        }
    }
}

TEST(RecorderSettings, PassTwoShowsNothingMore) {
    RivloRig rig(OfType(610));
    // The last argument is the pass. In pass 2 neither line takes effect, while the next test
    // shows SwitchedOn=1 starting the recorder in pass 1.
    rig.Apply({"NumChannels=3", "SwitchedOn=1"}, 2);
    EXPECT_EQ(rig.form->NumChannels, 1);
    EXPECT_FALSE(rig.form->SwitchedOn);
}

TEST(RecorderSettings, SwitchedOnStartsAfterSavedSettings) {
    RivloRig rig(OfType(610));
    rig.Apply({"SwitchedOn=1"}, 1);
    EXPECT_TRUE(rig.form->SwitchedOn);
}

} // namespace

namespace {

TEST(RecorderSettings, MeasurementUpdateRestartsOnlyForCorners) {
    const struct {
        const char* line;
        bool restart;
    } cases[] = {{"fmin 0=20", true}, {"fmax 0=500", true}, {"fmin 1=20", false}, {"Tab=2", false}};
    for (const auto& c : cases) {
        RivloRig rig(OfType(610));
        rig.SetSine(0, 1.0, 50.0);
        rig.SwitchOn();
        // The recorder has to be settled before the line arrives. Otherwise Settled would be false
        // without a restart, and the check at the end could not tell the two cases apart.
        while (!rig.form->Settled)
            rig.Cycle();
        rig.Cycles(2);
        rig.Apply({c.line}, 3);
        EXPECT_TRUE(rig.form->SwitchedOn) << c.line;
        // A restart settles anew.
        EXPECT_EQ(!rig.form->Settled, c.restart) << c.line;
    }
}

} // namespace
