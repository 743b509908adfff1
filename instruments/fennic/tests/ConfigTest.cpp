// The analyzer's settings text: written, read into a new window and written
// again unchanged; the conversions of settings of older versions; what the
// feature level keeps from being applied; the passes of a new window.
#include "FennicRigSupport.h"

#include "ComboBoxWithIndex.h"
#include "ImageComboBox.h"
#include "OutputGeneric.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fennic_rig::FennicRig;
using fennic_rig::RigOptions;

using fennic_rig::Text;

// Joined into one string, two texts can be compared in a single check, and on failure the test
// framework shows the lines that differ.
std::string JoinedLines(const std::vector<std::string>& text) {
    std::string all;
    for (const std::string& line : text)
        all += line + "\n";
    return all;
}

// A saved text: the window's current text with some keys replaced (or
// removed when the value is "-").
std::vector<std::string> Edited(const std::vector<std::string>& text,
                                const std::vector<std::pair<std::string, std::string>>& changes) {
    // The work is done in two passes: removed keys are dropped first, then the others are replaced
    // in place or added. With the change YMove to 3, the line YMove=0 becomes YMove=3 and keeps
    // its position.
    std::vector<std::string> out;
    for (const std::string& line : text) {
        // The key is what stands before the first equals sign. A line without one counts as a key
        // as a whole, since substr then runs to its end.
        const std::string key = line.substr(0, line.find('='));
        bool dropped = false;
        for (const auto& [k, v] : changes)
            if (k == key && v == "-")
                dropped = true;
        if (!dropped)
            out.push_back(line);
    }
    for (const auto& [k, v] : changes) {
        if (v == "-")
            continue;
        bool found = false;
        // The search does not stop at the first hit, so a key that occurs more than once is
        // replaced in each of its lines.
        for (std::string& line : out)
            if (line.substr(0, line.find('=')) == k) {
                line = k + "=" + v;
                found = true;
            }
        // A key the text did not have goes to the end, outside the usual order.
        if (!found)
            out.push_back(k + "=" + v);
    }
    return out;
}

// A missing key gives an empty string, so a non-empty value also proves that the key was written.
std::string Value(const TStringList& lines, const char* key) {
    return lines.Values(key).ToUtf8();
}

// ---------------------------------------------------------------- round trip

TEST(FennicConfig, WrittenReadAndWrittenAgainIsIdentical) {
    // The text is declared outside the block, so the window that wrote it is gone before the
    // second one reads it.
    std::vector<std::string> first;
    {
        FennicRig rig;
        TForm_Fennic* form = rig.form;
        // Command 8 adds a channel. Two calls make three of them, the number the second window
        // must show after reading.
        form->VirtF(8, nullptr);
        form->VirtF(8, nullptr);
        // Mode 1 offers the phase chart.
        fennic_rig::ChooseMode(form, 1);
        ASSERT_EQ(form->AnalysisMode, 1);
        // This setting and those below must travel through the text. If one were written but not
        // read, the second window would write its own value and the texts would differ.
        form->RadioButton_digital->SetChecked(true);
        form->CheckBox_YGridFine->SetChecked(true);
        form->CheckBox_fGridFine->SetChecked(true);
        form->ComboBox_YDiff->SetItemIndex(2);
        form->ComboBox_PhaseSize->SetItemIndex(1);
        form->CheckBox_ShowCursorTab->SetChecked(true);
        form->PageControl_Settings->SetActivePage(form->TabSheet_Display);
        first = Text(rig.Written());
    }
    // Without this check two empty texts would count as a perfect round trip.
    ASSERT_FALSE(first.empty());
    FennicRig again(RigOptions{}, first);
    EXPECT_EQ(again.form->NumChannels, 3);
    // The report fonts are taken out of both texts before comparing, so the round trip makes no
    // statement about them.
    const std::vector<std::string> second = Text(again.Written());
    EXPECT_EQ(JoinedLines(fennic_rig::WithoutReportFonts(second)),
              JoinedLines(fennic_rig::WithoutReportFonts(first)));
}

// The chart is fitted once, when the settings stand: what a further resize
// would place (the buttons on the chart, the phase splitter, the margins and
// the frequency axis) stays where the read left it.
TEST(FennicConfig, ReadWindowIsFittedToTheFinalSettings) {
    std::vector<std::string> saved;
    {
        FennicRig rig;
        TForm_Fennic* form = rig.form;
        form->VirtF(8, nullptr);
        fennic_rig::ChooseMode(form, 1);
        ASSERT_EQ(form->AnalysisMode, 1);
        form->ComboBox_PhaseSize->SetItemIndex(2);
        // The handler is called directly, with no sender, so that the chart follows the new phase
        // size before the text is written.
        form->ComboBox_PhaseSizeChange(nullptr);
        saved = Text(rig.Written());
    }
    FennicRig again(RigOptions{}, saved);
    TForm_Fennic* form = again.form;
    ASSERT_EQ(form->NumChannels, 2);
    // The visible splitter shows that the phase size was really read; without it, the comparison
    // below would leave out the part most affected by the settings.
    ASSERT_TRUE(form->Panel_PhaseSplitter->Visible());
    // Both flags must be down again after reading. One left set would mean that a resize is still
    // held back or still owed.
    EXPECT_FALSE(form->DeferChartResize);
    EXPECT_FALSE(form->ChartResizePending);
    // The positions are collected as text, so a failing comparison shows which part moved and by
    // how much.
    const auto placed = [form] {
        std::vector<std::string> out;
        const auto rect = [](const TControl* c) {
            const TRect r = c->BoundsRect();
            return std::to_string(r.Left) + "," + std::to_string(r.Top) + " " +
                   std::to_string(r.Width()) + "x" + std::to_string(r.Height());
        };
        for (int i = 0; i < form->Chart1->ControlCount(); ++i)
            out.push_back(rect(form->Chart1->Controls(i)));
        out.push_back("splitter " + rect(form->Panel_PhaseSplitter));
        out.push_back("margins " + std::to_string(form->Chart1->MarginLeft) + " " +
                      std::to_string(form->Chart1->MarginRight));
        TChartAxis* freq = form->Chart1->BottomAxis();
        out.push_back("f " + std::to_string(freq->Minimum()) + " " +
                      std::to_string(freq->Maximum()));
        return out;
    };
    // The snapshot is taken before the resize is forced. If the read had fitted the chart to an
    // interim state, the resize would move something and the second snapshot would differ.
    const std::vector<std::string> read = placed();
    form->Chart1Resize(nullptr);
    EXPECT_EQ(read, placed());
}

TEST(FennicConfig, KeysStandInTheirOrder) {
    FennicRig rig;
    const TStringList lines = rig.Written();
    std::vector<std::string> keys;
    for (const std::string& line : Text(lines))
        keys.push_back(line.substr(0, line.find('=')));
    // This gives the first position of a key, or the number of keys when it is missing, which is
    // what the assertion in the loop checks against.
    auto at = [&](const std::string& key) {
        return std::find(keys.begin(), keys.end(), key) - keys.begin();
    };
    // The base's keys first, then the window's in their fixed order.
    const char* order[] = {
        "IDNr",       "Version",      "EnumIndex",      "Tab",        "NumChannels",
        "Mode",       "YGrid",        "YMove",          "YAutoScale", "YZoomMode",
        "YLog",       "fUnit",        "fGrid",          "fMove",      "fMin",
        "fMax",       "fAutoScale",   "PhaseChartSize", "PeakMode",   "PeakSortDirAscending",
        "TriggerOn",  "TriggerLevel", "DInput 0",       "CursorOn 0", "Cursor_f 0",
        "CursorOn 1", "Cursor_f 1",   "TabAutoOpen",    "Outputs"};
    // Only the relative order of neighbours is checked, so further keys may stand between them.
    // The presence of the key is asserted first, as a missing one would seem to come last.
    for (std::size_t i = 0; i < std::size(order); ++i) {
        ASSERT_LT(at(order[i]), static_cast<std::ptrdiff_t>(keys.size())) << order[i];
        if (i > 0) {
            EXPECT_LT(at(order[i - 1]), at(order[i])) << order[i];
        }
    }
    // These are the values of a new window that has been given no settings.
    EXPECT_EQ(Value(lines, "Version"), "1.9");
    EXPECT_EQ(Value(lines, "fUnit"), "0");
    EXPECT_EQ(Value(lines, "NumChannels"), "1");
}

// ---------------------------------------------------------------- versions

TEST(FennicConfig, ConversionsOfOlderVersions) {
    // version (major x 100 + first minor digit), build, saved, mode -> result
    const struct {
        int version;
        int savedMode;
        int mode;
    } modes[] = {
        {9909, 3, 3}, {107, 3, 2}, {107, 0, 0}, {108, 3, 2},
        {108, 2, 2},  {108, 5, 4}, {109, 3, 3}, {109, 6, 6},
    };
    // In the rows up to 108 the saved number drops by one from 3 on: 3 becomes 2 and 5 becomes 4,
    // while 0 and 2 stay. From 109 on the number is taken as it is.
    for (const auto& c : modes)
        EXPECT_EQ(ConvertSavedMode(c.savedMode, c.version), c.mode)
            << c.version << " mode " << c.savedMode;

    const struct {
        int version, build, saved, mode, internal;
    } triggers[] = {
        {108, 0, 1, 1, 2}, {109, 7000, 1, 1, 1},  {109, 5000, 1, 1, 2},
        {108, 0, 0, 4, 0}, {9909, 6393, 3, 1, 3},
    };
    // In mode 1 an older text's channel 1 becomes internal index 2. Version 109 has both kinds:
    // build 5000 is still shifted, build 7000 is not. In mode 4 the saved 0 stays 0 even for
    // version 108.
    for (const auto& c : triggers)
        EXPECT_EQ(ConvertSavedTriggerChannel(c.saved, c.version, c.build, c.mode), c.internal)
            << c.version << "/" << c.build << " trigger " << c.saved << " in mode " << c.mode;
}

// The same mode is set by both mode steps of the pass: version 1.8's mode 5
// is the transfer function, and channel 4 reads its keys there.
TEST(FennicConfig, AnOldTransferFunctionSettingReachesChannel4) {
    FennicRig rig;
    std::vector<std::string> saved = Text(rig.Written());
    // Version 1.8 is 108 in the conversion, where the saved mode 5 turns into 4.
    saved = Edited(saved, {{"Version", "1.8"}, {"Mode", "5"}});
    rig.Apply(saved, 1);
    // The mode in force and the value shown in the list are set apart from each other and must
    // agree. Value is the mode number here, not the position in the list.
    EXPECT_EQ(rig.form->AnalysisMode, 4);
    EXPECT_EQ(rig.form->cxComboBox_Mode->Value(), 4);
}

TEST(FennicConfig, TriggerChannelOfOlderBuildsCountsWithoutIn) {
    // Both cases save the same TriggerChannel, 1, in the same mode; only version and build decide
    // whether it becomes 2 or stays 1.
    const struct {
        const char* version;
        const char* build;
        int internal;
    } cases[] = {{"1.8", "5000", 2}, {"1.9", "7000", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        FennicRig rig;
        // A second channel is added before writing, so the saved text already carries two channels
        // and the trigger can refer to one beyond the first.
        rig.form->VirtF(8, nullptr);
        std::vector<std::string> saved = Text(rig.Written());
        saved = Edited(
            saved,
            {{"Version", c.version}, {"Build", c.build}, {"Mode", "1"}, {"TriggerChannel", "1"}});
        rig.Apply(saved, 1);
        ASSERT_EQ(rig.form->AnalysisMode, 1);
        // The internal index is compared because it is what the conversion yields; a position
        // among the shown entries may differ when some are hidden.
        EXPECT_EQ(rig.form->ComboBoxWithIndex_Trigger->GetInternalItemIndex(), c.internal);
    }
}

TEST(FennicConfig, PeakListModeOfOlderVersionsAndLowerTypes) {
    // A 1.7 text describes the mode by two keys: PeakAnalyze alone gives 1, together with EvalType
    // it gives 2. PeakMode is removed in those rows so that it cannot answer first. Type 400 has
    // no mode 2 and falls back to 1.
    const struct {
        unsigned type;
        std::vector<std::pair<std::string, std::string>> keys;
        int peakMode;
    } cases[] = {
        {410, {{"Version", "1.7"}, {"PeakMode", "-"}, {"PeakAnalyze", "1"}}, 1},
        {410, {{"Version", "1.7"}, {"PeakMode", "-"}, {"PeakAnalyze", "1"}, {"EvalType", "1"}}, 2},
        {400, {{"PeakMode", "2"}}, 1},
        {410, {{"PeakMode", "2"}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        FennicRig rig(RigOptions{.type = c.type});
        rig.Apply(Edited(Text(rig.Written()), c.keys), 1);
        EXPECT_EQ(rig.form->ComboBox_PeakListMode->ItemIndex(), c.peakMode);
    }
}

TEST(FennicConfig, ArrowStepIsTakenOrKept) {
    FennicRig rig;
    const std::vector<std::string> text = Text(rig.Written());
    // Index 3 is the entry "100 %". The text is checked as well, so a reordered list would be
    // noticed.
    rig.Apply(Edited(text, {{"YMove", "3"}}), 1);
    EXPECT_EQ(rig.form->ComboBox_YDiff->ItemIndex(), 3);
    EXPECT_EQ(rig.form->ComboBox_YDiff->Text(), "100 %");
    // The same window reads a second text that lacks the key. It must keep the 3 from before and
    // not return to the entry the text was first written with.
    rig.Apply(Edited(text, {{"YMove", "-"}}), 1);
    EXPECT_EQ(rig.form->ComboBox_YDiff->ItemIndex(), 3);
}

// Level 0 writes the trigger, peak and reporter keys but does not apply them.
TEST(FennicConfig, Level0IgnoresTriggerAndPeakKeys) {
    // Type 401 has level 0, and type 400 with level 1 is the counterpart that shows the same keys
    // taking effect. Without it, a misspelt key would look like an ignored one.
    for (unsigned type : {401u, 400u}) {
        SCOPED_TRACE(type);
        FennicRig rig(RigOptions{.type = type});
        const TStringList before = rig.Written();
        EXPECT_FALSE(Value(before, "TriggerOn").empty());
        EXPECT_FALSE(Value(before, "PeakMode").empty());
        rig.Apply(
            Edited(Text(before), {{"PeakMode", "1"}, {"PeakXValue", "1"}, {"TabAutoOpen", "1"}}),
            1);
        // The expected values follow from this one flag: at level 0 the peak mode stays at 0 and
        // the box unchecked, at level 1 both take the saved values.
        const bool applied = type != 401;
        EXPECT_EQ(rig.form->ComboBox_PeakListMode->ItemIndex(), applied ? 1 : 0);
        EXPECT_EQ(rig.form->CheckBox_DrawPeak_f->Checked(), applied);
        // Keys of every level are applied at level 0 too.
        EXPECT_TRUE(rig.form->CheckBox_ShowCursorTab->Checked());
    }
}

TEST(FennicConfig, AHugeReporterCountIsReadUpToTheLimit) {
    FennicRig rig;
    // The count is the largest 32-bit integer, so a loop trusting it would look for over two
    // billion keys. The window was given no list of reporters, so the one name present finds no
    // match and nothing is used.
    rig.Apply(Edited(Text(rig.Written()), {{"Outputs", "2147483647"}, {"Output_0", "Pumpe"}}), 1);
    EXPECT_TRUE(rig.form->UsedOutputs.empty());
}

TEST(FennicConfig, TabOfOlderVersionsAndHiddenPages) {
    FennicRig rig(RigOptions{.type = 400});
    TPageControl* pages = rig.form->PageControl_Settings;
    const std::vector<std::string> text = Text(rig.Written());
    // The page number is asked from the window, so the test stands when pages are added or moved.
    const int display = rig.form->TabSheet_Display->PageIndex();
    rig.Apply(Edited(text, {{"Tab", std::to_string(display)}}), 1);
    EXPECT_EQ(pages->ActivePage(), rig.form->TabSheet_Display);
    // Version 1.8 counted this page one lower, so the number display - 1 in such a text must open
    // the same page as display does in a current one.
    rig.Apply(Edited(text, {{"Version", "1.8"}, {"Tab", std::to_string(display - 1)}}), 1);
    EXPECT_EQ(pages->ActivePage(), rig.form->TabSheet_Display);
    // "Grenzwerte" is hidden at type 400, a page beyond the last is none.
    const int limits = rig.form->TabSheet_Limits->PageIndex();
    // Display was chosen just before and has to stay active for a hidden page, a number past the
    // end and a negative one alike.
    for (int tab : {limits, 99, -3}) {
        rig.Apply(Edited(text, {{"Tab", std::to_string(tab)}}), 1);
        EXPECT_EQ(pages->ActivePage(), rig.form->TabSheet_Display) << tab;
    }
}

// ---------------------------------------------------------------- new window

TEST(FennicConfig, TheFirstInputsRateDecidesWhichAcousticsModeIsOffered) {
    // Both limits include 40000 Hz: below it only the linear mode 6 is offered, above it only the
    // weighted mode 5, and at exactly 40000 both.
    const struct {
        double rate;
        bool weighted, linear;
    } cases[] = {{25600.0, false, true}, {51200.0, true, false}, {40000.0, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        FennicRig rig(RigOptions{.sampleRate = c.rate, .frameRate = 10.0});
        // IndexOfValue answers a negative number for a value that is not in the list.
        const TImageComboBoxItems* items = rig.form->cxComboBox_Mode->Items();
        EXPECT_EQ(items->IndexOfValue(5) >= 0, c.weighted);
        EXPECT_EQ(items->IndexOfValue(6) >= 0, c.linear);
        EXPECT_DOUBLE_EQ(rig.form->InputSampleRate, c.rate);
    }
}

TEST(FennicConfig, SavedSwitchedOnStateSwitchesOnInPass2) {
    std::vector<std::string> saved;
    {
        // The window is written while it is on, so its text carries the switched-on state.
        FennicRig rig;
        rig.SetSine(0, 1.0, 100.0);
        ASSERT_EQ(rig.SwitchOn(), 0);
        saved = Text(rig.Written());
    }
    FennicRig again(RigOptions{}, saved);
    EXPECT_TRUE(again.form->SwitchedOn);
    // The counterpart changes just this one key, which shows that nothing else in the text
    // switches the window on.
    FennicRig off(RigOptions{}, Edited(saved, {{"SwitchedOn", "0"}}));
    EXPECT_FALSE(off.form->SwitchedOn);
}

} // namespace

namespace {

// A reporter with a name and an identifier.
class NamedReporter : public OutputGenericT {
public:
    // Kind and the names are set before Init runs, so that Init finds a complete reporter. The
    // parameter id has the name of the member it initialises.
    NamedReporter(int kind, const char* name, const char* id) : OutputGenericT(nullptr), id(id) {
        Kind = kind;
        Name = name;
        FullName = name;
        Init();
    }
    UnicodeString GetID() override { return id; }
    UnicodeString id;
};

// Saved reporters are found by full name or identifier; a reporter matched
// by two saved entries is used once, an unknown one is skipped.
TEST(FennicConfig, SavedReportersAreUsedOnce) {
    // The reporters are declared before the rig and so destroyed after it, because the window
    // keeps pointers to those it uses.
    NamedReporter mail(1, "Mail Halle 3", "M-17");
    NamedReporter display(2, "Anzeige Tor", "D-2");
    NamedReporter socket(3, "Funksteckdose", "S-9");
    FennicRig rig;
    std::vector<OutputGenericT*> outputs{&mail, &display, &socket};
    // The list must be handed over before the settings are read, as saved entries are matched
    // against the reporters the window knows at that time.
    ASSERT_EQ(rig.form->VirtF(107, &outputs), 0);
    // Entry 0 finds mail by its identifier although the name has changed. Entry 1 finds mail again
    // by name and is dropped as a repeat. Entry 2 matches nothing, and entry 3 finds display by
    // name alone.
    rig.Apply(Edited(Text(rig.Written()), {{"Outputs", "4"},
                                           {"Output_0", "Mail Alt"},
                                           {"OutputID_0", "M-17"},
                                           {"Output_1", "Mail Halle 3"},
                                           {"OutputID_1", "M-99"},
                                           {"Output_2", "Fremd"},
                                           {"OutputID_2", "X-1"},
                                           {"Output_3", "Anzeige Tor"},
                                           {"OutputID_3", ""}}),
              1);
    std::vector<OutputGenericT*> used;
    for (const OutputInfo& info : rig.form->UsedOutputs)
        used.push_back(info.Output);
    // The order is that of the saved entries. The socket was offered but is in no entry, so it
    // must not appear.
    EXPECT_EQ(used, (std::vector<OutputGenericT*>{&mail, &display}));
    const TStringList written = rig.Written();
    // Writing starts from the two reporters in use and not from the four entries read, so the old
    // name "Mail Alt" gives way to the reporter's present one.
    EXPECT_EQ(Value(written, "Outputs"), "2");
    EXPECT_EQ(Value(written, "Output_0"), "Mail Halle 3");
    EXPECT_EQ(Value(written, "OutputID_0"), "M-17");
}

} // namespace

namespace {

// Values out of every range leave a working window: nothing crashes, the
// channel count and the mode stay within their ranges and the window still
// writes and switches on.
TEST(FennicConfig, ValuesOutOfRangeLeaveAWorkingWindow) {
    FennicRig rig;
    // The list mixes kinds of bad input: numbers too large or negative, text where a number
    // belongs, nan, inf and an input name that does not exist. They are applied together on top of
    // an otherwise valid text.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"NumChannels", "99"},    {"Mode", "abc"},
        {"fUnit", "42"},          {"TriggerChannel", "77"},
        {"YMove", "1000"},        {"fMove", "-4"},
        {"PhaseChartSize", "-7"}, {"PeakMode", "9"},
        {"YZoomMode", "-3"},      {"fMin", "nan"},
        {"fMax", "-1e308"},       {"Tab", "2147483647"},
        {"PeakValley", "-100"},   {"PeakSeaLevel", "1e9"},
        {"Cursor_f 0", "inf"},    {"PeakSortedColumn", "-1"},
        {"HwSortedColumn", "77"}, {"Outputs", "-5"},
        {"TriggerLevel", "x"},    {"Pretrigger", "-1e300"},
        {"DInput 0", "nirgends"},
    };
    rig.Apply(Edited(Text(rig.Written()), bad), 1);
    TForm_Fennic* form = rig.form;
    // The test does not fix which values replace the bad ones, only that the count stays within 1
    // to 4 and the mode within 0 to 6.
    EXPECT_GE(form->NumChannels, 1);
    EXPECT_LE(form->NumChannels, 4);
    EXPECT_GE(form->AnalysisMode, 0);
    EXPECT_LE(form->AnalysisMode, 6);
    const TStringList written = rig.Written();
    EXPECT_GT(written.Count(), 50);
    // A list index out of range keeps the current entry.
    for (const char* key : {"YMove", "fMove", "PhaseChartSize", "PeakMode"})
        EXPECT_GE(std::stoi(Value(written, key)), 0) << key;
    // Reading without a crash is not enough: the window must also be able to measure with what it
    // made of the settings, then stop normally.
    rig.SetSine(0, 1.0, 100.0);
    EXPECT_EQ(rig.SwitchOn(), 0);
    rig.Run(1.0);
    EXPECT_EQ(rig.SwitchOff(), 0);
}

} // namespace
