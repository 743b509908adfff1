// The memory-depth panel: its frequency table from an input's rate and the
// decimator, the list that always shows exactly the table's rows, the memory
// need with its bar and limit, the lock, and its settings keys: first the
// panel on its own, then in the window, where the lock gates the start.
#include "OskelMemoryDepth.h"

#include "ButtonGlyphs.h"
#include "Buttons.h"
#include "Classes.h"
#include "Gettext.h"
#include "Inihelper.h"
#include "ListCtrls.h"
#include "OskelRigSupport.h"
#include "PxPanels.h"
#include "StdCtrls.h"
#include "VrExtra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace oskel;

// A decimator that serves every power of two up to largest (the engine's own
// catalogue decides otherwise; the table's rules are what is tested here).
DownFactorFn ServesUpTo(int largest) {
    // Captures largest by value, so the returned function stays valid after this helper has
    // returned. For 96000 Hz in and a 20000 Hz band the quotient is 96000 / 48000 = 2; lround
    // removes the rounding error of the 12/5 product before the comparison.
    return [largest](double inputRate, double passBand) {
        // The factor asked for is the one that brings the rate to 12/5 of the band.
        const int factor = static_cast<int>(std::lround(inputRate / (passBand * 12.0 / 5.0)));
        // A factor of 1 stands for "not served": the table then leaves that row out. With largest
        // = 1 every halving is turned down and the input's own row remains.
        return factor <= largest ? factor : 1;
    };
}

// Refuses one factor, serves the others.
DownFactorFn Refuses(int refused) {
    // Unlike ServesUpTo this makes a hole in the middle of the series: with refused = 4 the
    // factors 2 and 8 are still served, so a table builder that stopped at the first refusal would
    // show.
    return [refused](double inputRate, double passBand) {
        const int factor = static_cast<int>(std::lround(inputRate / (passBand * 12.0 / 5.0)));
        return factor == refused ? 1 : factor;
    };
}

// Copies the list's texts in order, so that one comparison checks count, order and wording
// together.
std::vector<std::string> Items(const TComboBox* box) {
    std::vector<std::string> items;
    for (int i = 0; i < box->Items()->Count(); ++i)
        items.push_back(box->Items()->Strings(i).ToUtf8());
    return items;
}

// The panel is built without a form around it; mode is kModeYt or kModeXy and decides the choices,
// the limit and the default row.
std::unique_ptr<TFrame_MemSize> Panel(int mode) {
    return std::make_unique<TFrame_MemSize>(nullptr, mode);
}

// The edit button shows the closed lock while confirmed, the open one while
// editing.
bool ShowsLock(const TFrame_MemSize& panel, bool closed) {
    // Draws the wanted glyph afresh and compares bitmap contents, so a lock state that changed
    // without the button being redrawn is noticed. ButtonGlyph() alone would not tell.
    TBitmap expected;
    DrawButtonGlyph(expected, closed ? bgConfirmed : bgEditing);
    return panel.cxButton_MemoryDepthEdit->Glyph.Data() == expected.Data();
}

// ---- pure rules ----

TEST(MemoryDepthTable, HalvesUntilTheRateHasAFraction) {
    // The end is decided by the sample rate, not by the frequency: 750 Hz is whole and stays
    // although its frequency is 312.5 Hz. The last row, 375 Hz, needs factor 96000 / 375 = 256,
    // just what this decimator still serves; one more halving would be 187.5 Hz.
    const std::vector<RateRowT> rows = BuildRateTable(96000, 40000, ServesUpTo(256));
    const std::vector<RateRowT> expected{{96000, 40000}, {48000, 20000}, {24000, 10000},
                                         {12000, 5000},  {6000, 2500},   {3000, 1250},
                                         {1500, 625},    {750, 312.5},   {375, 156.25}};
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        // Both columns are checked because they must halve together; in this table the rate stays
        // 2.4 times the frequency in every row.
        EXPECT_DOUBLE_EQ(rows[k].sampleRate, expected[k].sampleRate) << k;
        EXPECT_DOUBLE_EQ(rows[k].maxFrequency, expected[k].maxFrequency) << k;
    }
    // 187.5 Hz ends the loop even when the decimator would serve it.
    EXPECT_EQ(BuildRateTable(96000, 40000, ServesUpTo(512)).size(), 9u);
    // A decimator that serves nothing leaves the input's own row.
    EXPECT_EQ(BuildRateTable(96000, 40000, ServesUpTo(1)).size(), 1u);
    // Nine halvings at most.
    EXPECT_EQ(BuildRateTable(1024000, 400000, ServesUpTo(1 << 12)).size(), 10u);
}

TEST(MemoryDepthTable, SkippedHalvingLeavesAGap) {
    // Factor 4 belongs to the 24000 Hz row. The builder passes over it and goes on to factor 8, so
    // a row's index is no longer the exponent of its decimation.
    const std::vector<RateRowT> rows = BuildRateTable(96000, 40000, Refuses(4));
    // Stops the test here if rows are missing, since the index 2 below would read past the end.
    ASSERT_GE(rows.size(), 3u);
    EXPECT_DOUBLE_EQ(rows[1].sampleRate, 48000);
    EXPECT_DOUBLE_EQ(rows[2].sampleRate, 12000);
}

TEST(MemoryDepthTable, FrequencyTexts) {
    // Frequencies are rounded to whole hertz first and grouped in threes afterwards: 999.6 becomes
    // 1000 and only then gets its space. Grouping first would miss the fourth digit.
    struct {
        double f;
        const char* text;
    } const cases[] = {{40000, "40 000 Hz"},   {5000, "5 000 Hz"}, {625, "625 Hz"},
                       {156.25, "156 Hz"},     {999.6, "1 000 Hz"}, {1234567, "1 234 567 Hz"}};
    for (const auto& c : cases)
        EXPECT_EQ(FrequencyText(c.f).ToUtf8(), c.text) << c.f;
}

TEST(MemoryDepthTable, DefaultRow) {
    const std::vector<RateRowT> full = BuildRateTable(96000, 40000, ServesUpTo(256));
    EXPECT_EQ(DefaultRateRow(full, TFrame_MemSize::kModeYt), 0);
    // In x-y mode the first row at or below the x-y maximum frequency is taken, and equality
    // counts: 40000, 20000 and 10000 are passed over, 5000 at index 3 fits.
    EXPECT_EQ(DefaultRateRow(full, TFrame_MemSize::kModeXy), 3); // {12000, 5000}
    // Row 0 suits x-y already.
    EXPECT_EQ(DefaultRateRow({{10000, 4000}, {5000, 2000}}, TFrame_MemSize::kModeXy), 0);
    // No suitable row: the last (lowest) one.
    EXPECT_EQ(DefaultRateRow({{96000, 40000}, {48000, 20000}}, TFrame_MemSize::kModeXy), 1);
}

TEST(MemoryDepthNeed, BarAndLimit) {
    // The need is rate × averages × seconds. The bar is logarithmic, ten steps per decade, with 10
    // at the mode's lowest label: 100 values in y-t, 1 value in x-y. For 19 200 000 values in y-t
    // this gives 10 + 10 · log10(192 000) = 62.8, shown as 63.
    struct {
        double rate, averages, seconds;
        int mode;
        int bar;
        bool exceeded;
    } const cases[] = {
        {96000, 10, 10, TFrame_MemSize::kModeYt, 60, false},   // 9 600 000
        {96000, 20, 10, TFrame_MemSize::kModeYt, 63, true},    // 19 200 000
        {10000, 1, 1000, TFrame_MemSize::kModeYt, 60, false},  // exactly the limit
        {100, 1, 1, TFrame_MemSize::kModeYt, 10, false},       // lowest y-t label
        {12000, 1, 1, TFrame_MemSize::kModeXy, 51, false},     // 12 000
        {12000, 1, 10, TFrame_MemSize::kModeXy, 61, true},     // 120 000
        {1, 1, 1, TFrame_MemSize::kModeXy, 10, false},         // lowest x-y label
    };
    for (const auto& c : cases) {
        const double need = MemoryNeed(c.rate, c.averages, c.seconds);
        EXPECT_EQ(MemoryBarPosition(need, c.mode), c.bar) << need;
        // The comparison is strict: a need equal to the limit, as in the third case, is still
        // allowed.
        EXPECT_EQ(need > MemoryLimit(c.mode), c.exceeded) << need;
    }
    // Zero has no logarithm, so it needs its own result: an empty bar, below the 10 of the lowest
    // label.
    EXPECT_EQ(MemoryBarPosition(0, TFrame_MemSize::kModeYt), 0);
}

TEST(MemoryDepthNeed, RateDecadeAndPretriggerLimit) {
    // The rate is raised to the next power of ten, and one that is a power of ten already stays as
    // it is: 2048 gives 10000, 100000 gives itself.
    EXPECT_DOUBLE_EQ(RateDecade(96000), 100000);
    EXPECT_DOUBLE_EQ(RateDecade(100000), 100000);
    EXPECT_DOUBLE_EQ(RateDecade(2048), 10000);
    // In x-y mode the time is 10 000 × decimation / decade, in seconds, and never more than 1 s:
    // decimation 8 gives 0.8, while 16 would give 1.6 and is cut to 1.0. In y-t mode decimation 1
    // already has the full second.
    EXPECT_DOUBLE_EQ(MaxPretriggerTime(TFrame_MemSize::kModeXy, 8, 100000), 0.8);
    EXPECT_DOUBLE_EQ(MaxPretriggerTime(TFrame_MemSize::kModeXy, 16, 100000), 1.0);
    EXPECT_DOUBLE_EQ(MaxPretriggerTime(TFrame_MemSize::kModeXy, 1, 100000), 0.1);
    EXPECT_DOUBLE_EQ(MaxPretriggerTime(TFrame_MemSize::kModeYt, 1, 100000), 1.0);
}

// ---- the panel ----

TEST(MemoryDepthPanel, StartsWithOneRowAndTheModesChoices) {
    // Before any input is known the panel must be usable: one row of 96000 Hz and 40 kHz,
    // confirmed, and with 10 averages and 10 s just below the y-t limit at 96 000 × 10 × 10 = 9
    // 600 000 values.
    auto yt = Panel(TFrame_MemSize::kModeYt);
    EXPECT_EQ(Items(yt->ComboBox_MaxFrequencies), std::vector<std::string>{"40 000 Hz"});
    EXPECT_EQ(yt->ComboBox_MaxFrequencies->ItemIndex(), 0);
    EXPECT_EQ(Items(yt->ComboBox_MaxAverages),
              (std::vector<std::string>{"1", "2", "5", "10", "20", "50", "100"}));
    EXPECT_EQ(yt->ComboBox_MaxAverages->Text().ToUtf8(), "10");
    EXPECT_EQ(Items(yt->ComboBox_MaxPosttriggers).back(), "1000 s");
    EXPECT_EQ(yt->ComboBox_MaxPosttriggers->Text().ToUtf8(), "10 s");
    EXPECT_TRUE(yt->Finished());
    EXPECT_FALSE(yt->Exceeded());
    EXPECT_DOUBLE_EQ(yt->NeedValues(), 9600000.0);
    EXPECT_EQ(yt->VrLevelBar_Mem->Position(), 60);
    EXPECT_TRUE(yt->cxButton_MemoryDepthEdit->Enabled());
    // The lowest label agrees with the bar rule, where 100 values stand at position 10.
    EXPECT_EQ(yt->Label_ScaleValue[0]->Caption().ToUtf8(), "100");
    EXPECT_DOUBLE_EQ(yt->GetSampleRate(), 96000);
    EXPECT_EQ(yt->GetDecimation(), 1);

    // In x-y mode averaging is fixed at 1: the list keeps that single entry, so the need is still
    // computed the same way, but the box and its label are hidden.
    auto xy = Panel(TFrame_MemSize::kModeXy);
    EXPECT_EQ(Items(xy->ComboBox_MaxAverages), std::vector<std::string>{"1"});
    EXPECT_FALSE(xy->ComboBox_MaxAverages->Visible());
    EXPECT_FALSE(xy->Label_MaxAverages->Visible());
    EXPECT_EQ(Items(xy->ComboBox_MaxPosttriggers).back(), "200 s");
    EXPECT_EQ(xy->ComboBox_MaxPosttriggers->Text().ToUtf8(), "1 s");
    EXPECT_EQ(xy->Label_ScaleValue[5]->Caption().ToUtf8(), "100 000");
    // The lower edges of button and post-trigger box must line up in this mode too, where the
    // averages box is not visible.
    EXPECT_EQ(xy->cxButton_MemoryDepthEdit->Top() + xy->cxButton_MemoryDepthEdit->Height(),
              xy->ComboBox_MaxPosttriggers->Top() + xy->ComboBox_MaxPosttriggers->Height());
    // 96 000 values: within the x-y limit.
    EXPECT_FALSE(xy->Exceeded());
}

TEST(MemoryDepthPanel, TableIsBuiltOnceAndListFollowsIt) {
    for (int mode : {TFrame_MemSize::kModeYt, TFrame_MemSize::kModeXy}) {
        auto panel = Panel(mode);
        // The list must show one text per table row in the same order, because the list's index is
        // used to pick the row. 312.5 Hz appears as 313 Hz, the half being rounded up.
        panel->BuildFrequencyTable(96000, 40000, ServesUpTo(256));
        EXPECT_EQ(Items(panel->ComboBox_MaxFrequencies),
                  (std::vector<std::string>{"40 000 Hz", "20 000 Hz", "10 000 Hz", "5 000 Hz",
                                            "2 500 Hz", "1 250 Hz", "625 Hz", "313 Hz",
                                            "156 Hz"}));
        EXPECT_EQ(panel->FrequencyTable().size(), 9u);
        EXPECT_DOUBLE_EQ(panel->RateDecadeHz(), 100000);
        // A second input changes nothing.
        panel->BuildFrequencyTable(48000, 20000, ServesUpTo(256));
        // The first valid input fixes the table. A rebuild from the second one would give 48000 Hz
        // in row 0 and shift the meaning of the current selection.
        EXPECT_EQ(panel->FrequencyTable().size(), 9u);
        EXPECT_DOUBLE_EQ(panel->FrequencyTable()[0].sampleRate, 96000);

        const TFrame_MemSize::SelectionT s = panel->GetSelection();
        if (mode == TFrame_MemSize::kModeYt) {
            EXPECT_DOUBLE_EQ(s.sampleRate, 96000);
            EXPECT_DOUBLE_EQ(s.maxPretriggerTime, 1.0);
            EXPECT_DOUBLE_EQ(s.maxAverages, 10);
            EXPECT_DOUBLE_EQ(s.maxPosttriggerTime, 10);
        } else {
            // The x-y default has moved to row 3 with the new table; the decimation is 96000 /
            // 12000 = 8, and from it follows the pre-trigger time 10 000 × 8 / 100 000 = 0.8 s.
            EXPECT_DOUBLE_EQ(s.sampleRate, 12000);
            EXPECT_DOUBLE_EQ(s.maxFrequency, 5000);
            EXPECT_EQ(panel->GetDecimation(), 8);
            EXPECT_DOUBLE_EQ(s.maxPretriggerTime, 0.8);
        }
    }
}

TEST(MemoryDepthPanel, NoInputKeepsTheStartingRow) {
    auto panel = Panel(TFrame_MemSize::kModeYt);
    // Neither a null input nor a zero rate may replace the starting row; otherwise the list would
    // be empty or offer 0 Hz.
    panel->BuildFrequencyTable(static_cast<VAZInput*>(nullptr));
    panel->BuildFrequencyTable(0.0, 0.0, ServesUpTo(256));
    EXPECT_EQ(panel->FrequencyTable().size(), 1u);
    EXPECT_EQ(Items(panel->ComboBox_MaxFrequencies), std::vector<std::string>{"40 000 Hz"});
}

TEST(MemoryDepthPanel, XyWithoutALowRowSelectsTheLast) {
    auto panel = Panel(TFrame_MemSize::kModeXy);
    // With factor 2 as the largest, the rows end at 20000 Hz, still above the x-y maximum, so the
    // lowest row on offer is the best there is.
    panel->BuildFrequencyTable(96000, 40000, ServesUpTo(2));
    EXPECT_EQ(panel->FrequencyTable().size(), 2u);
    EXPECT_EQ(panel->ComboBox_MaxFrequencies->ItemIndex(), 1);
    EXPECT_DOUBLE_EQ(panel->GetSampleRate(), 48000);
}

TEST(MemoryDepthPanel, DecimationFollowsTheRatesAcrossAGap) {
    auto panel = Panel(TFrame_MemSize::kModeYt);
    panel->BuildFrequencyTable(96000, 40000, Refuses(4));
    // Index 2 is the 12000 Hz row because 24000 Hz is missing. The decimation has to come from the
    // rates, 96000 / 12000 = 8; two to the power of the index would give 4.
    panel->ComboBox_MaxFrequencies->UserSelect(2);
    EXPECT_DOUBLE_EQ(panel->GetSampleRate(), 12000);
    EXPECT_EQ(panel->GetDecimation(), 8);
}

TEST(MemoryDepthPanel, NeedAboveTheLimitForcesEditing) {
    auto panel = Panel(TFrame_MemSize::kModeYt);
    EXPECT_TRUE(ShowsLock(*panel, true));
    // 20 averages: 19 200 000 values.
    panel->ComboBox_MaxAverages->UserSelect(4);
    EXPECT_TRUE(panel->Exceeded());
    EXPECT_EQ(panel->VrLevelBar_Mem->Position(), 63);
    EXPECT_FALSE(panel->cxButton_MemoryDepthEdit->Enabled());
    // The lock state is brought up to date by this call, so Finished() and the glyph are checked
    // after it. An exceeded need takes the confirmation away without a click by the user.
    panel->UpdateLockState();
    EXPECT_FALSE(panel->Finished());
    EXPECT_EQ(panel->ButtonGlyph(), 1);
    EXPECT_TRUE(ShowsLock(*panel, false));
    EXPECT_FALSE(panel->BlockingPanel_Setup->Visible());

    // Back within the limit: the user may confirm again.
    panel->ComboBox_MaxAverages->UserSelect(3);
    // Index 3 is 10 averages, 9 600 000 values again. Being within the limit does not confirm the
    // panel by itself: it stays in editing until the click below.
    EXPECT_FALSE(panel->Exceeded());
    panel->cxButton_MemoryDepthEdit->Click();
    EXPECT_TRUE(panel->Finished());
    EXPECT_EQ(panel->ButtonGlyph(), 0);
    EXPECT_TRUE(ShowsLock(*panel, true));
    // The blocking panel is visible exactly while the choices are confirmed, and hidden while they
    // are being edited.
    EXPECT_TRUE(panel->BlockingPanel_Setup->Visible());
    panel->cxButton_MemoryDepthEdit->Click();
    EXPECT_FALSE(panel->Finished());
}

TEST(MemoryDepthPanel, PresetPosttriggerOutsideTheFullVariant) {
    auto panel = Panel(TFrame_MemSize::kModeYt);
    // The preset has to lower the averages along with raising the time: with the default of 10
    // averages, 100 s would need 96 000 000 values, and the lock would open.
    panel->PresetPosttrigger();
    EXPECT_EQ(panel->ComboBox_MaxPosttriggers->Text().ToUtf8(), "100 s");
    // One record per trigger: 96 000 × 100 s stays within the limit, so the
    // variants without the memory page can still start.
    EXPECT_EQ(panel->ComboBox_MaxAverages->Text().ToUtf8(), "1");
    EXPECT_DOUBLE_EQ(panel->NeedValues(), 9600000.0);
    EXPECT_FALSE(panel->Exceeded());
    // Runs the check that would withdraw the confirmation if the preset needed too much memory.
    panel->UpdateLockState();
    EXPECT_TRUE(panel->Finished());
}

TEST(MemoryDepthSettings, RoundTrip) {
    auto source = Panel(TFrame_MemSize::kModeYt);
    source->BuildFrequencyTable(96000, 40000, ServesUpTo(256));
    source->ComboBox_MaxFrequencies->UserSelect(2);
    source->ComboBox_MaxPosttriggers->UserSelect(1);
    source->ComboBox_MaxAverages->UserSelect(5);
    // The choices need 24000 × 50 × 2 = 2 400 000 values, far below the limit, so the stored
    // Finished=0 comes from this click alone.
    source->cxButton_MemoryDepthEdit->Click(); // unlocked
    TStringList list;
    source->GetConfiguration(&list, "yt_");
    // The prefix separates the keys of the two panels in one settings list. Values are written as
    // plain numbers, without the unit or the digit spaces of the list texts.
    EXPECT_EQ(list.Strings(0).ToUtf8(), "yt_MaxSignalFrequency=10000");
    EXPECT_EQ(list.Strings(1).ToUtf8(), "yt_MaxPosttrigger_s=2");
    EXPECT_EQ(list.Strings(2).ToUtf8(), "yt_MaxAverages=50");
    EXPECT_EQ(list.Strings(3).ToUtf8(), "yt_Finished=0");

    auto target = Panel(TFrame_MemSize::kModeYt);
    // The table has to exist before the settings are read: the stored frequency is looked up among
    // its rows, and the starting row of 40 kHz alone offers nothing for 10000.
    target->BuildFrequencyTable(96000, 40000, ServesUpTo(256));
    ConfigIOT config(&list);
    target->SetConfiguration(config, "yt_");
    EXPECT_DOUBLE_EQ(target->GetMaxFrequency(), 10000);
    EXPECT_DOUBLE_EQ(target->GetSelection().maxPosttriggerTime, 2);
    EXPECT_DOUBLE_EQ(target->GetSelection().maxAverages, 50);
    // A new panel starts confirmed, so false here shows that the key was read.
    EXPECT_FALSE(target->Finished());
}

TEST(MemoryDepthSettings, ReadingRules) {
    // Frequencies are matched downwards and the other two upwards: the highest row not above the
    // value plus 1 %, here 9999 × 1.01 = 10098.99, but the first time and count not below it, 3 s
    // becoming 5 s and 11 averages 20. In the second case 100 × 1.01 = 101 lies under the lowest
    // row of 156.25 Hz.
    struct {
        const char* lines;
        double frequency, post, averages;
    } const cases[] = {
        // 10000 <= 9999 × 1.01; the first choice at or above the value.
        {"p_MaxSignalFrequency=9999\np_MaxPosttrigger_s=3\np_MaxAverages=11", 10000, 5, 20},
        // Nothing satisfies: the selections stay.
        {"p_MaxSignalFrequency=100\np_MaxPosttrigger_s=5000\np_MaxAverages=1000", 40000, 10, 10},
        {"p_MaxSignalFrequency=abc\np_MaxPosttrigger_s=\np_MaxAverages=x", 40000, 10, 10},
        // Other prefixes are not read.
        {"xy_MaxSignalFrequency=5000\nxy_MaxAverages=1", 40000, 10, 10},
    };
    for (const auto& c : cases) {
        // Each case needs a fresh panel: a value that cannot be used keeps the current selection,
        // so one left by an earlier case would be taken for a result.
        auto panel = Panel(TFrame_MemSize::kModeYt);
        panel->BuildFrequencyTable(96000, 40000, ServesUpTo(256));
        TStringList list;
        list.SetText(c.lines);
        ConfigIOT config(&list);
        panel->SetConfiguration(config, "p_");
        const TFrame_MemSize::SelectionT s = panel->GetSelection();
        EXPECT_DOUBLE_EQ(s.maxFrequency, c.frequency) << c.lines;
        EXPECT_DOUBLE_EQ(s.maxPosttriggerTime, c.post) << c.lines;
        EXPECT_DOUBLE_EQ(s.maxAverages, c.averages) << c.lines;
    }
}

} // namespace

// ---- in the window ----

namespace {

using oskel_rig::OskelRig;

// Finds an entry by its full text, which keeps the tests below free of list positions; -1 if there
// is none.
int IndexOfText(const TComboBox* box, const char* text) {
    for (int i = 0; i < box->Items()->Count(); ++i)
        if (box->Items()->Strings(i).ToUtf8() == text)
            return i;
    return -1;
}

TEST(MemoryDepthWindow, TablesFromTheFirstInput) {
    OskelRig rig;
    for (TFrame_MemSize* panel : {rig.form->memSizeFrameYt, rig.form->memSizeFrameXy}) {
        const std::vector<RateRowT>& rows = panel->FrequencyTable();
        ASSERT_GE(rows.size(), 2u);
        EXPECT_DOUBLE_EQ(rows[0].sampleRate, 96000);
        // The counts must agree before the loop, which uses the table's index to read the list.
        ASSERT_EQ(panel->ComboBox_MaxFrequencies->Items()->Count(), static_cast<int>(rows.size()));
        for (std::size_t k = 0; k < rows.size(); ++k) {
            EXPECT_EQ(panel->ComboBox_MaxFrequencies->Items()->Strings(static_cast<int>(k)),
                      FrequencyText(rows[k].maxFrequency));
            // Each row halves the rate: the decimation is the power of two.
            if (k > 0) {
                EXPECT_DOUBLE_EQ(rows[k].sampleRate * 2, rows[k - 1].sampleRate);
            }
        }
    }
    EXPECT_DOUBLE_EQ(rig.form->memSizeFrameYt->GetSampleRate(), 96000);
    const TFrame_MemSize* xy = rig.form->memSizeFrameXy;
    // How far the table reaches down depends on the decimator, so both outcomes of the default
    // rule are accepted: a row within the x-y maximum, or else the last one.
    EXPECT_TRUE(xy->GetMaxFrequency() <= kXyMaxFrequency ||
                xy->ComboBox_MaxFrequencies->ItemIndex() ==
                    static_cast<int>(xy->FrequencyTable().size()) - 1);
    EXPECT_EQ(xy->GetDecimation() * xy->GetSampleRate(), 96000);
}

TEST(MemoryDepthWindow, LockGatesTheStart) {
    OskelRig rig;
    TForm_Oskel& form = *rig.form;
    TFrame_MemSize* panel = form.memSizeFrameYt;
    // The start is gated by the panel memSizeFrame points to, so the test first makes sure that
    // this is the y-t panel.
    ASSERT_EQ(form.memSizeFrame, panel);
    EXPECT_TRUE(form.VrPowerButton1->Enabled());
    rig.SwitchOn();
    ASSERT_TRUE(form.SwitchedOn);

    // Unlocking stops a running scope and keeps the start closed.
    panel->cxButton_MemoryDepthEdit->Click();
    EXPECT_FALSE(panel->Finished());
    EXPECT_FALSE(form.SwitchedOn);
    EXPECT_FALSE(form.VrPowerButton1->Enabled());

    // Too much memory: the panel cannot be confirmed.
    panel->ComboBox_MaxAverages->UserSelect(IndexOfText(panel->ComboBox_MaxAverages, "20"));
    // 96 000 × 20 × 10 = 19 200 000 values, above the y-t limit of 10 000 000.
    EXPECT_TRUE(panel->Exceeded());
    EXPECT_FALSE(panel->cxButton_MemoryDepthEdit->Enabled());
    panel->UpdateLockState();
    EXPECT_FALSE(form.VrPowerButton1->Enabled());

    // Lowering the need comes first, since it enables the lock button again; the click then
    // confirms and releases the start.
    panel->ComboBox_MaxAverages->UserSelect(IndexOfText(panel->ComboBox_MaxAverages, "10"));
    panel->cxButton_MemoryDepthEdit->Click();
    EXPECT_TRUE(panel->Finished());
    EXPECT_TRUE(form.VrPowerButton1->Enabled());
    // The outer start command honours the button.
    form.VrPowerButton1->SetEnabled(false);
    // A start from outside does not pass through the power button, so it has to check the button's
    // state itself or it would get round the lock.
    form.SwitchOnExt(0);
    EXPECT_FALSE(form.SwitchedOn);
}

TEST(MemoryDepthWindow, ConfirmingClampsTheEditsAndTheTimeAxis) {
    OskelRig rig;
    TForm_Oskel& form = *rig.form;
    TFrame_MemSize* panel = form.memSizeFrameYt;
    // 5000 ms fits the default bound of 10 s, so the edit really holds a value that the new bound
    // must cut.
    form.VrNumEdit_Posttrigger->SetValue(5000);
    // One click unlocks, the second confirms, and the bounds are checked after confirming. The
    // panel counts in seconds, the edits and the axis in milliseconds: 2 s becomes 2000.
    panel->cxButton_MemoryDepthEdit->Click();
    panel->ComboBox_MaxPosttriggers->UserSelect(IndexOfText(panel->ComboBox_MaxPosttriggers, "2 s"));
    panel->cxButton_MemoryDepthEdit->Click();
    EXPECT_DOUBLE_EQ(form.VrNumEdit_Posttrigger->MaxValue(), 2000);
    EXPECT_DOUBLE_EQ(form.VrNumEdit_Posttrigger->Value(), 2000);
    EXPECT_DOUBLE_EQ(form.VrNumEdit_Pretrigger->MaxValue(), 1000);
    // The time axis runs from the longest pre-trigger time, taken negative, to the longest
    // post-trigger time; its widest range is their sum, 1000 + 2000 = 3000 ms.
    EXPECT_DOUBLE_EQ(form.timeConstraints->min, -1000);
    EXPECT_DOUBLE_EQ(form.timeConstraints->max, 2000);
    EXPECT_DOUBLE_EQ(form.timeConstraints->max_range, 3000);
    EXPECT_LE(form.timeAxis->Maximum(), 2000 + 1e-9);

    // Wider bounds widen the limits; the edit keeps its value.
    panel->cxButton_MemoryDepthEdit->Click();
    panel->ComboBox_MaxPosttriggers->UserSelect(IndexOfText(panel->ComboBox_MaxPosttriggers, "5 s"));
    panel->cxButton_MemoryDepthEdit->Click();
    EXPECT_DOUBLE_EQ(form.VrNumEdit_Posttrigger->MaxValue(), 5000);
    // Clamping is not undone: the 5000 ms entered at first would fit again, but the edit stays at
    // 2000.
    EXPECT_DOUBLE_EQ(form.VrNumEdit_Posttrigger->Value(), 2000);
}

TEST(MemoryDepthWindow, XyModeReadsItsOwnPanel) {
    OskelRig rig;
    TForm_Oskel& form = *rig.form;
    // The mode is set first, then the layout and the mode are applied; after that memSizeFrame
    // points to the x-y panel.
    form.displayMode = 1;
    form.ShowOrbitLayout();
    form.ApplyDisplayMode();
    TFrame_MemSize* xy = form.memSizeFrameXy;
    ASSERT_EQ(form.memSizeFrame, xy);
    // 43 200 Hz anti-aliasing cut-off: the first row at or below 5 kHz is
    // the third halving, 12 000 Hz, and its decimation 8 bounds the
    // pre-trigger time to 10 000 × 8 / 100 000 s.
    EXPECT_DOUBLE_EQ(xy->GetSampleRate(), 12000);
    EXPECT_EQ(xy->GetDecimation(), 8);
    // The edits take their bounds from the x-y panel now: 0.8 s of pre-trigger and its default 1 s
    // of post-trigger, in milliseconds.
    EXPECT_DOUBLE_EQ(form.VrNumEdit_Pretrigger->MaxValue(), 800);
    EXPECT_DOUBLE_EQ(form.VrNumEdit_Pretrigger->Value(), 800);
    EXPECT_DOUBLE_EQ(form.VrNumEdit_Posttrigger->MaxValue(), 1000);

    // Its lock now gates the start; the y-t panel's does not.
    form.memSizeFrameYt->cxButton_MemoryDepthEdit->Click();
    EXPECT_TRUE(form.VrPowerButton1->Enabled());
    xy->cxButton_MemoryDepthEdit->Click();
    EXPECT_FALSE(form.VrPowerButton1->Enabled());
}

TEST(MemoryDepthWindow, TextsFollowTheLanguage) {
    // The language is set before the rig is built, because the captions checked first are those
    // the window gets during construction.
    _FundelLanguageID = "en";
    {
        OskelRig rig;
        TFrame_MemSize* panel = rig.form->memSizeFrameYt;
        EXPECT_EQ(panel->Label_MaxSignalFreq->Caption().ToUtf8(), "Maximum signal frequency");
        EXPECT_EQ(panel->Label_MaxMemLoad->Caption().ToUtf8(), "Maximum memory use");
        EXPECT_EQ(rig.form->VrPowerButton1->Caption().ToUtf8(), "Start");
        // The language ID is cleared before German is chosen, and Localize() then renews the
        // captions of the existing window, the panel's included.
        _FundelLanguageID = "";
        UseLanguage("de");
        rig.form->Localize();
        EXPECT_EQ(panel->Label_MaxSignalFreq->Caption().ToUtf8(), "Maximale Signalfrequenz");
        EXPECT_EQ(panel->Label_MaxMemLoad->Caption().ToUtf8(), "Maximaler Speicherverbrauch");
    }
    // Both language settings are global and would reach the tests that run later. The checks above
    // are EXPECTs, which do not leave the function, so this reset is reached even if one fails.
    _FundelLanguageID = "";
    UseLanguage("de");
}

} // namespace
