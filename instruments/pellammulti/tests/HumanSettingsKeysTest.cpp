// The human and ship windows' settings keys: the lines each window adds
// after the common window's, read back by a new window; stored values the
// controls cannot hold, missing keys, the first pass; and the history file
// and short-duration warning of each window.
#include "Frame_Config_MeasurementStorage.h"
#include "Frame_Config_MemoChoice.h"
#include "Inihelper.h"
#include "ModeWindowRig.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace human_settings_keys {

using mode_rig::ModeRig;
using mode_rig::ModeRigOptions;

// The written lines from the first of the window's own keys on: the seat
// limit for the whole-body window, the marking tolerance for the others.
std::vector<std::string> ModeLines(const TStringList& lines) {
    // Nothing is filtered after the first match, so a foreign line behind the window's keys would
    // appear in the result and fail a comparison. The result is empty if neither key was written.
    std::vector<std::string> out;
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string line = lines.Strings(i).ToUtf8();
        // rfind with position 0 only matches at the start of the line, so this is a prefix test.
        // The "=" in the text keeps longer key names from matching.
        if (out.empty() && line.rfind("LimitValue=", 0) != 0 && line.rfind("PeakCutProz=", 0) != 0)
            continue;
        out.push_back(line);
    }
    return out;
}

int KeyCount(const TStringList& lines, const std::string& key) {
    // Counts over the whole list, the common window's part included. Appending "=" makes the key
    // match as a whole name only.
    int n = 0;
    for (int i = 0; i < lines.Count(); ++i)
        if (lines.Strings(i).ToUtf8().rfind(key + "=", 0) == 0)
            ++n;
    return n;
}

std::vector<std::string> ToStrings(const TStringList& lines) {
    // The copy outlives the window that wrote the lines, so they can be handed to a new one.
    std::vector<std::string> out;
    for (int i = 0; i < lines.Count(); ++i)
        out.push_back(lines.Strings(i).ToUtf8());
    return out;
}

// Sets values, compares the written lines, destroys the window and builds a second one from those
// lines. seatKeys tells whether the window type is expected to write the two seat limits.
template <class Window> void ExpectRoundTrip(unsigned type, bool seatKeys) {
    SCOPED_TRACE(type);
    std::vector<std::string> saved;
    {
        // The first window lives only in this block, so nothing but the saved lines can carry the
        // values over to the second.
        ModeRig<Window> rig(ModeRigOptions(type));
        auto& w = *rig.form;
        // All the values differ from those of a new window (5, 1, ticked, 0.8 and 50), so a key
        // that is not read back cannot pass unnoticed.
        w.TrackBar_PeakCutProz->UserSetPosition(3);
        w.TrackBar_PeakLowLimit->UserSetPosition(7);
        w.Frame_Config_MeasurementStorage->CheckBox_SetRemark->SetChecked(false);
        // The limits are set for every window type, also for those that do not write them; their
        // absence from the lines is then a choice of the writer and not due to an unchanged edit.
        w.Frame_Config_MemoChoice->VrNumEdit_Limit->SetValue(1.25);
        w.Frame_Config_MemoChoice->VrNumEdit_Warning->SetValue(40.5);
        const TStringList lines = rig.Written();
        std::vector<std::string> expected;
        if (seatKeys) {
            expected.push_back("LimitValue=1.25");
            expected.push_back("WarningValue=40.5");
        }
        // The order is part of the check, since the vectors are compared element by element.
        expected.insert(expected.end(), {"PeakCutProz=3", "PeakLowLimit=7", "SetRemark=0"});
        // The window's keys close the settings.
        EXPECT_EQ(ModeLines(lines), expected);
        // ModeLines drops what stands before its first key, so a second PeakLowLimit or SetRemark
        // in the common part would be found only here.
        for (const char* key : {"PeakCutProz", "PeakLowLimit", "SetRemark"})
            EXPECT_EQ(KeyCount(lines, key), 1) << key;
        saved = ToStrings(lines);
    }
    ModeRig<Window> back(ModeRigOptions(type), saved);
    auto& w = *back.form;
    EXPECT_EQ(w.TrackBar_PeakCutProz->Position(), 3);
    EXPECT_EQ(w.TrackBar_PeakLowLimit->Position(), 7);
    EXPECT_FALSE(w.Frame_Config_MeasurementStorage->CheckBox_SetRemark->Checked());
    // The other windows wrote no limits, so there is nothing to compare for them.
    if (seatKeys) {
        EXPECT_DOUBLE_EQ(w.Frame_Config_MemoChoice->VrNumEdit_Limit->Value(), 1.25);
        EXPECT_DOUBLE_EQ(w.Frame_Config_MemoChoice->VrNumEdit_Warning->Value(), 40.5);
    }
}

// Each window writes its keys last and a new window reads them back.
TEST(HumanSettingsKeys, WholeBodyRoundTrip) {
    ExpectRoundTrip<TForm_Pellam2631>(161, true);
}
TEST(HumanSettingsKeys, WholeBodyWithoutSpectraRoundTrip) {
    ExpectRoundTrip<TForm_Pellam2631>(160, true);
}
TEST(HumanSettingsKeys, HandArmRoundTrip) {
    ExpectRoundTrip<TForm_Pellam5349>(141, false);
}
TEST(HumanSettingsKeys, ShipRoundTrip) {
    ExpectRoundTrip<TForm_Pellam6954>(152, false);
    ExpectRoundTrip<TForm_Pellam20283>(153, false);
}

TEST(HumanSettingsKeys, SeatLimitsFollowTheUsersDecimalMark) {
    // The format settings are shared by all windows, so the old ones are kept to be put back after
    // each part.
    const TFormatSettings before = UserFormatSettings();
    TFormatSettings comma = before;
    comma.DecimalSeparator = u',';
    SetUserFormatSettings(comma);
    std::vector<std::string> saved;
    {
        ModeRig<TForm_Pellam2631> rig(ModeRigOptions(161));
        rig.form->Frame_Config_MemoChoice->VrNumEdit_Limit->SetValue(1.125);
        const std::vector<std::string> lines = ModeLines(rig.Written());
        ASSERT_FALSE(lines.empty());
        // The whole-body window's own keys begin with the limit, so it is the first line. The file
        // follows the user's mark and therefore holds a comma.
        EXPECT_EQ(lines[0], "LimitValue=1,125");
        saved = ToStrings(rig.Written());
    }
    // The mark is changed between writing and reading on purpose: a file with "1,125" must still
    // give 1.125 when the user's mark is a point.
    SetUserFormatSettings(before);
    // Read back under a point, and a hand-written point under the comma.
    ModeRig<TForm_Pellam2631> back(ModeRigOptions(161), saved);
    EXPECT_DOUBLE_EQ(back.form->Frame_Config_MemoChoice->VrNumEdit_Limit->Value(), 1.125);
    // This is the opposite direction, a point in the file while the user's mark is a comma.
    SetUserFormatSettings(comma);
    ModeRig<TForm_Pellam2631> point(ModeRigOptions(161), {"LimitValue=2.5", "WarningValue=12.5"});
    // The keys were read while the window was built, so the settings can go back before the values
    // are compared as numbers.
    SetUserFormatSettings(before);
    EXPECT_DOUBLE_EQ(point.form->Frame_Config_MemoChoice->VrNumEdit_Limit->Value(), 2.5);
    EXPECT_DOUBLE_EQ(point.form->Frame_Config_MemoChoice->VrNumEdit_Warning->Value(), 12.5);
}

// Both windows own a limit frame with the two edits, but neither may put its values into the
// settings.
TEST(HumanSettingsKeys, ShipAndHandArmWindowsWriteNoSeatLimits) {
    ModeRig<TForm_Pellam20283> ship(ModeRigOptions(154));
    ModeRig<TForm_Pellam5349> hand(ModeRigOptions(140));
    for (const TStringList& lines : {ship.Written(), hand.Written()}) {
        EXPECT_EQ(KeyCount(lines, "LimitValue"), 0);
        EXPECT_EQ(KeyCount(lines, "WarningValue"), 0);
    }
}

TEST(HumanSettingsKeys, SeatLimitsReachTheShipWindowsFrameButNotTheHandArmWindows) {
    const std::vector<std::string> saved = {"LimitValue=2", "WarningValue=30"};
    // The ship window reads the two keys although it does not write them, so its hidden edits take
    // 2 and 30.
    ModeRig<TForm_Pellam6954> ship(ModeRigOptions(151), saved);
    EXPECT_DOUBLE_EQ(ship.form->Frame_Config_MemoChoice->VrNumEdit_Limit->Value(), 2.0);
    EXPECT_DOUBLE_EQ(ship.form->Frame_Config_MemoChoice->VrNumEdit_Warning->Value(), 30.0);
    // The edits stay hidden: a ship mode has no seat-over-floor ratio.
    EXPECT_FALSE(ship.form->Frame_Config_MemoChoice->VrNumEdit_Limit->Visible());
    ModeRig<TForm_Pellam5349> hand(ModeRigOptions(141), saved);
    // The hand-arm window ignores the same lines and keeps 0.8 and 50, the values of a new window.
    EXPECT_DOUBLE_EQ(hand.form->Frame_Config_MemoChoice->VrNumEdit_Limit->Value(), 0.8);
    EXPECT_DOUBLE_EQ(hand.form->Frame_Config_MemoChoice->VrNumEdit_Warning->Value(), 50.0);
}

TEST(HumanSettingsKeys, ANewWindowShowsTheFormDefaults) {
    // The rig gets no saved lines, so these are the values before any settings are read. The cut
    // bar starts at 5 here but falls back to 1 when settings lack its key.
    ModeRig<TForm_Pellam2631> rig(ModeRigOptions(161));
    auto& w = *rig.form;
    EXPECT_EQ(w.TrackBar_PeakCutProz->Position(), 5);
    EXPECT_EQ(w.TrackBar_PeakLowLimit->Position(), 1);
    EXPECT_DOUBLE_EQ(w.Frame_Config_MemoChoice->VrNumEdit_Limit->Value(), 0.8);
    EXPECT_DOUBLE_EQ(w.Frame_Config_MemoChoice->VrNumEdit_Warning->Value(), 50.0);
    EXPECT_TRUE(w.Frame_Config_MeasurementStorage->CheckBox_SetRemark->Checked());
}

// Stored values a control cannot hold, or no number at all, leave the
// defaults: 1 for the bars, 0.8 and 50 % for the seat limits, ticked notes.
TEST(HumanSettingsKeys, UnusableOrMissingValuesKeepTheDefaults) {
    ModeRig<TForm_Pellam2631> rig(ModeRigOptions(161));
    auto& w = *rig.form;
    TFrame_Config_MemoChoice& memo = *w.Frame_Config_MemoChoice;
    // Puts the controls into a known state before each read, so that no result is left over from
    // the round before. The bars start at 5, which is not their fallback, so a 1 afterwards proves
    // that the read has set them. The limits start at their defaults and must simply stay there.
    auto read = [&](const std::vector<std::string>& keys) {
        w.TrackBar_PeakCutProz->SetPosition(5);
        w.TrackBar_PeakLowLimit->SetPosition(5);
        memo.VrNumEdit_Limit->SetValue(0.8);
        memo.VrNumEdit_Warning->SetValue(50);
        w.Frame_Config_MeasurementStorage->CheckBox_SetRemark->SetChecked(true);
        TStringList lines;
        for (const std::string& k : keys)
            lines.Add(UnicodeString(k.c_str()));
        ConfigIOT config(&lines);
        w.Frame_Config_MeasurementStorage->SetConfiguration(config);
        // The storage frame and the window read from the same list, each with its own call. Stage
        // 1 is the pass in which the window takes its keys.
        w.ReadModeSettings(&config, 1);
    };
    // Neither a bar position nor a limit.
    for (const char* value :
         {"", " ", "abc", "3x", "-1", "1e3", "99999999999", "nan", "inf", "-inf", "0x10"}) {
        // The quotes make the empty and the blank value visible in a failure message.
        SCOPED_TRACE(std::string("'") + value + "'");
        const std::string v = value;
        // All five keys get the same text in one read, so one bad value must not keep the others
        // from their defaults.
        read({"PeakCutProz=" + v, "PeakLowLimit=" + v, "LimitValue=" + v, "WarningValue=" + v,
              "SetRemark=" + v});
        EXPECT_EQ(w.TrackBar_PeakCutProz->Position(), 1);
        EXPECT_EQ(w.TrackBar_PeakLowLimit->Position(), 1);
        EXPECT_DOUBLE_EQ(memo.VrNumEdit_Limit->Value(), 0.8);
        EXPECT_DOUBLE_EQ(memo.VrNumEdit_Warning->Value(), 50.0);
        EXPECT_TRUE(w.Frame_Config_MeasurementStorage->CheckBox_SetRemark->Checked());
    }
    // A number the bar cannot hold (range 0 to 10) or no whole number.
    for (const char* value : {"11", "-1", "2.5", "2,5"}) {
        SCOPED_TRACE(value);
        // A fraction is refused and not cut to 2, and 11 is not pulled back to 10; both lead to 1.
        read({std::string("PeakCutProz=") + value, std::string("PeakLowLimit=") + value});
        EXPECT_EQ(w.TrackBar_PeakCutProz->Position(), 1);
        EXPECT_EQ(w.TrackBar_PeakLowLimit->Position(), 1);
    }
    // Above the edits' ranges (9 and 100 %).
    read({"LimitValue=9.5", "WarningValue=100.5"});
    EXPECT_DOUBLE_EQ(memo.VrNumEdit_Limit->Value(), 0.8);
    EXPECT_DOUBLE_EQ(memo.VrNumEdit_Warning->Value(), 50.0);
    // The ranges' ends are held.
    read({"PeakCutProz=0", "PeakLowLimit=10", "LimitValue=9", "WarningValue=100"});
    EXPECT_EQ(w.TrackBar_PeakCutProz->Position(), 0);
    EXPECT_EQ(w.TrackBar_PeakLowLimit->Position(), 10);
    EXPECT_DOUBLE_EQ(memo.VrNumEdit_Limit->Value(), 9.0);
    EXPECT_DOUBLE_EQ(memo.VrNumEdit_Warning->Value(), 100.0);
    // Settings without the bars' keys put both at 1, not at a new window's 5.
    ModeRig<TForm_Pellam20283> none(ModeRigOptions(154), {"SetRemark=1"});
    // The list given to this window has a key, but not those of the bars, so it counts as stored
    // settings and the fallback applies.
    EXPECT_EQ(none.form->TrackBar_PeakCutProz->Position(), 1);
    EXPECT_EQ(none.form->TrackBar_PeakLowLimit->Position(), 1);
    EXPECT_TRUE(none.form->Frame_Config_MeasurementStorage->CheckBox_SetRemark->Checked());
}

TEST(HumanSettingsKeys, OnlyTheSecondPassReads) {
    ModeRig<TForm_Pellam5349> rig(ModeRigOptions(141));
    auto& w = *rig.form;
    TStringList lines;
    lines.Add("PeakCutProz=3");
    lines.Add("PeakLowLimit=8");
    ConfigIOT config(&lines);
    // The stages on both sides of the reading pass must leave the bars at a new window's 5 and 1.
    for (unsigned stage : {0u, 2u}) {
        w.ReadModeSettings(&config, stage);
        EXPECT_EQ(w.TrackBar_PeakCutProz->Position(), 5) << stage;
        EXPECT_EQ(w.TrackBar_PeakLowLimit->Position(), 1) << stage;
    }
    // The stage is the right one here, so only the null config can be the reason that nothing
    // changes.
    w.ReadModeSettings(nullptr, 1);
    EXPECT_EQ(w.TrackBar_PeakCutProz->Position(), 5);
    // The same list now takes effect, which shows that the stage, and not the content, held the
    // earlier calls back.
    w.ReadModeSettings(&config, 1);
    EXPECT_EQ(w.TrackBar_PeakCutProz->Position(), 3);
    EXPECT_EQ(w.TrackBar_PeakLowLimit->Position(), 8);
    // A null list is no failure for the writer.
    EXPECT_EQ(w.WriteModeSettings(nullptr), 0);
}

// ------------------------------------------------------ history and warning

template <class Window>
void ExpectHistoryAndWarning(unsigned type, const char* file, const char* warning) {
    SCOPED_TRACE(type);
    ModeRig<Window> rig(ModeRigOptions(type));
    // The name goes in as a directory with its closing slash and comes back with the file name
    // appended.
    UnicodeString name = "/config/dir/";
    EXPECT_EQ(rig.form->GetHistoryFileName(name), 0);
    EXPECT_EQ(name.ToUtf8(), std::string("/config/dir/") + file);
    // The old text must be gone afterwards: the warning replaces the string, while the history
    // name extends it.
    UnicodeString text = "old";
    rig.form->GetShortDurationWarning(text);
    EXPECT_EQ(text.ToUtf8(), warning);
}

TEST(HumanSettingsHistory, EachWindowNamesItsHistoryFileAndShortDurationWarning) {
    const char* ship = "Achtung: Kumulierte Messdauer ist zu kurz.";
    const char* body = "Achtung: Kumulierte Messdauer ist kleiner als der minimal empfohlene Wert "
                       "(00:03:47).";
    const char* hand = "Achtung: Kumulierte Messdauer ist kleiner als eine Minute.";
    // The two types of each window class share one history file and one warning, so every pair
    // differs only in the type number.
    ExpectHistoryAndWarning<TForm_Pellam20283>(153, "History20283.ini", ship);
    ExpectHistoryAndWarning<TForm_Pellam20283>(154, "History20283.ini", ship);
    ExpectHistoryAndWarning<TForm_Pellam6954>(151, "History6954.ini", ship);
    ExpectHistoryAndWarning<TForm_Pellam6954>(152, "History6954.ini", ship);
    ExpectHistoryAndWarning<TForm_Pellam2631>(160, "History2631.ini", body);
    ExpectHistoryAndWarning<TForm_Pellam2631>(161, "History2631.ini", body);
    ExpectHistoryAndWarning<TForm_Pellam5349>(140, "History5349.ini", hand);
    ExpectHistoryAndWarning<TForm_Pellam5349>(141, "History5349.ini", hand);
}

TEST(HumanSettingsHistory, WarningsAreTranslated) {
    // The language is set before the helper builds its windows, and the warning is asked for while
    // it is in force.
    _FundelLanguageID = "en";
    UseLanguage("en");
    ExpectHistoryAndWarning<TForm_Pellam5349>(
        140, "History5349.ini",
        "Attention: the accumulated measuring time is less than one minute.");
    ExpectHistoryAndWarning<TForm_Pellam2631>(
        160, "History2631.ini",
        "Attention: the accumulated measuring time is below the minimum recommended value "
        "(00:03:47).");
    // The language holds beyond this test, so German is put back for the tests that compare German
    // texts.
    _FundelLanguageID = "";
    UseLanguage("de");
}

} // namespace human_settings_keys
