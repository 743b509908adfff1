// The storage settings page: the building-vibration set-up against the other
// windows', the event-archiving switch, its keys read from stored settings
// (missing and bad values keep the control's), and placeholder values in
// storage names that would leave the pattern's folder.
#include "Frame_Config_MeasurementStorage.h"
#include "ModeWindowRig.h"
#include "StorageFolderName.h"

#include "Classes.h"
#include "Dialogs.h"
#include "Dirhelper.h"
#include "Inihelper.h"
#include "TempDir.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using mode_rig::ModeRig;
using mode_rig::ModeRigOptions;

// Runs the storage page both alone, without an owner, and inside whole windows set up by ModeRig.
// Stored settings enter as key=value lines that pass through a string list and a ConfigIOT into
// SetConfiguration, and the tests then look at the controls. Several reads on one frame build on
// each other, so a kept value is the one of the read before. The placeholder tests start with the
// bare check on pattern and values, then go through ParseStorageFolderName, which gets its values
// from a manager window by message.
void StorageRead(TFrame_Config_MeasurementStorage& frame, std::vector<std::string> lines) {
    TStringList list;
    for (const std::string& line : lines)
        list.Add(UnicodeString::FromUtf8(line));
    ConfigIOT config(&list);
    frame.SetConfiguration(config);
}

// What windows without event archiving hide as one group. The remark box is not in it: it stays in
// use there.
std::vector<TControl*> ArchivingControls(const TFrame_Config_MeasurementStorage& f) {
    return {f.Label_ArchiveMode,
            f.ComboBox_EventArchiving,
            f.Label_TimeConstant_4150,
            f.Label_IntervalConstant,
            f.VrNumEdit_TimeConstant_4150,
            f.VrNumEdit_IntervalConstant,
            f.Label_TimeUnit,
            f.Label_WarnPercent1,
            f.VrNumEdit_WarnPercent,
            f.Label_WarnPercent2,
            f.Label_AnalyseData,
            f.ComboBox_AnalyseData,
            f.Bevel8};
}

TEST(FrameMeasurementStorage, BuildingWindowSetUpFillsTheListsAndShowsTheSeparationTime) {
    TFrame_Config_MeasurementStorage frame(nullptr);
    // Both lists are empty until Localize fills them. A window that leaves them empty therefore
    // has no entry for a stored index, which the test of the other windows relies on.
    EXPECT_EQ(frame.ComboBox_EventArchiving->Items()->Count(), 0);
    EXPECT_EQ(frame.ComboBox_AnalyseData->Items()->Count(), 0);
    EXPECT_TRUE(frame.CheckBox_SetRemark->Checked());
    EXPECT_DOUBLE_EQ(frame.VrNumEdit_TimeConstant_4150->Value(), 1.0);
    EXPECT_DOUBLE_EQ(frame.VrNumEdit_IntervalConstant->Value(), 60.0);
    EXPECT_DOUBLE_EQ(frame.VrNumEdit_WarnPercent->Value(), 50.0);
    // Case matters in the placeholder letters: %M is the month and %m the minute.
    EXPECT_EQ(frame.VrStrEdit_Autosave_File->Hint.ToUtf8(),
              "%i Kanal-ID %k Kanalname  %n Kanalnummer  %J Jahr  %M Monat   %d Tag  %h Stunde  "
              "%m Minute  %s Sekunde");

    // Localize adds the entries and also chooses the first ones, so no stored setting is needed
    // for a usable page.
    frame.Localize();
    const TStringList& kinds = *frame.ComboBox_EventArchiving->Items();
    ASSERT_EQ(kinds.Count(), 2);
    EXPECT_EQ(kinds.Strings(0).ToUtf8(), "pegelgesteuert");
    EXPECT_EQ(kinds.Strings(1).ToUtf8(), "taktgesteuert");
    EXPECT_EQ(frame.ComboBox_EventArchiving->ItemIndex(), 0);
    const TStringList& levels = *frame.ComboBox_AnalyseData->Items();
    ASSERT_EQ(levels.Count(), 3);
    EXPECT_EQ(levels.Strings(2).ToUtf8(), "bei Warnungen und Grenzwertueberschreitungen");
    EXPECT_EQ(frame.ComboBox_AnalyseData->ItemIndex(), 2);
    // Level-controlled: the separation time, not the clock length.
    EXPECT_TRUE(frame.VrNumEdit_TimeConstant_4150->Visible());
    EXPECT_TRUE(frame.Label_TimeConstant_4150->Visible());
    EXPECT_FALSE(frame.VrNumEdit_IntervalConstant->Visible());
    EXPECT_FALSE(frame.Label_IntervalConstant->Visible());
    // Both labels stand on the same row, so just one of the pair may be visible at a time or they
    // would cover each other.
    EXPECT_EQ(frame.Label_TimeConstant_4150->Top(), 86);
    EXPECT_EQ(frame.Label_IntervalConstant->Top(), 86);
    EXPECT_EQ(frame.Label_WarnPercent1->Top(), 117);
    EXPECT_EQ(frame.Label_TimeConstant_4150->Caption().ToUtf8(),
              "Zeitfenster fuer Ereignistrennung");

    // The order of the cases counts. Index 1 switches to the clock length, 0 switches back, and -1
    // must keep what 0 left; placed after 1 it would have to expect false.
    struct {
        int index;
        bool separation;
    } const cases[] = {{1, false}, {0, true}, {-1, true}};
    for (const auto& c : cases) {
        frame.ComboBox_EventArchiving->SetItemIndex(c.index);
        // The handler is called directly here, while UserSelect further down has to reach it
        // through the event.
        frame.ComboBox_EventArchivingChange(frame.ComboBox_EventArchiving);
        // No choice changes nothing: what 0 showed stays.
        EXPECT_EQ(frame.VrNumEdit_TimeConstant_4150->Visible(), c.separation) << c.index;
        EXPECT_EQ(frame.Label_TimeConstant_4150->Visible(), c.separation) << c.index;
        EXPECT_EQ(frame.VrNumEdit_IntervalConstant->Visible(), !c.separation) << c.index;
        EXPECT_EQ(frame.Label_IntervalConstant->Visible(), !c.separation) << c.index;
    }
    // The user's choice reaches the switch through the list's event.
    frame.ComboBox_EventArchiving->UserSelect(1);
    // The loop ended with the separation time shown, so a visible clock length proves that the
    // event ran.
    EXPECT_TRUE(frame.VrNumEdit_IntervalConstant->Visible());
}

TEST(FrameMeasurementStorage, StoredKeysReplaceTheChoicesAndBadValuesKeepThem) {
    TFrame_Config_MeasurementStorage frame(nullptr);
    frame.Localize();
    frame.VrStrEdit_Autosave_File->SetText("Bau-Messung %d-%M-%J");
    // Each stored value differs from what the control held before, for example 0.25 against 1.0
    // and 70 against 50, so a key that is skipped cannot pass unnoticed.
    StorageRead(frame, {"RawDataSavingLevel=1", "Protocol_File=Halle %h", "SetRemark=0",
                        "EventArchiving=1", "TimeConstant_4150=0.25", "IntervalConstant=30",
                        "WarnLevel=70"});
    EXPECT_EQ(frame.ComboBox_AnalyseData->ItemIndex(), 1);
    EXPECT_EQ(frame.VrStrEdit_Autosave_File->Text().ToUtf8(), "Halle %h");
    EXPECT_FALSE(frame.CheckBox_SetRemark->Checked());
    EXPECT_EQ(frame.ComboBox_EventArchiving->ItemIndex(), 1);
    // The switch ran after the key.
    EXPECT_TRUE(frame.VrNumEdit_IntervalConstant->Visible());
    EXPECT_FALSE(frame.VrNumEdit_TimeConstant_4150->Visible());
    EXPECT_DOUBLE_EQ(frame.VrNumEdit_TimeConstant_4150->Value(), 0.25);
    EXPECT_DOUBLE_EQ(frame.VrNumEdit_IntervalConstant->Value(), 30.0);
    EXPECT_DOUBLE_EQ(frame.VrNumEdit_WarnPercent->Value(), 70.0);

    // Missing keys and values the controls cannot hold: all stay.
    StorageRead(frame, {"RawDataSavingLevel=3", "EventArchiving=-2", "TimeConstant_4150=11",
                        "IntervalConstant=2", "WarnLevel=nan", "Protocol_File="});
    // The frame still holds the first read, so a refused value must leave 0.25 and not the initial
    // 1.0. Level 3 is one past the last index 2, -2 lies below the "no choice" index -1, and the
    // empty pattern counts as missing.
    EXPECT_EQ(frame.ComboBox_AnalyseData->ItemIndex(), 1);
    EXPECT_EQ(frame.ComboBox_EventArchiving->ItemIndex(), 1);
    EXPECT_DOUBLE_EQ(frame.VrNumEdit_TimeConstant_4150->Value(), 0.25);
    EXPECT_DOUBLE_EQ(frame.VrNumEdit_IntervalConstant->Value(), 30.0);
    EXPECT_DOUBLE_EQ(frame.VrNumEdit_WarnPercent->Value(), 70.0);
    EXPECT_EQ(frame.VrStrEdit_Autosave_File->Text().ToUtf8(), "Halle %h");
    // This key was missing in the second read. The box is checked when created, so staying
    // unchecked shows that a missing key does not bring the initial state back.
    EXPECT_FALSE(frame.CheckBox_SetRemark->Checked());

    // The way back, from clock to level control and from unchecked to checked, also shows that
    // refused values do not block a later read.
    StorageRead(frame, {"EventArchiving=0", "SetRemark=1"});
    EXPECT_TRUE(frame.VrNumEdit_TimeConstant_4150->Visible());
    EXPECT_FALSE(frame.VrNumEdit_IntervalConstant->Visible());
    EXPECT_TRUE(frame.CheckBox_SetRemark->Checked());
}

// Takes the common base window so that each kind of window can be passed. The order is fixed:
// hidden first, then a read, then hidden again.
void ExpectArchivingHiddenAndKeysRead(TForm_PellamMulti* window) {
    TFrame_Config_MeasurementStorage& frame = *window->Frame_Config_MeasurementStorage;
    EXPECT_EQ(frame.Window(), window);
    for (TControl* c : ArchivingControls(frame))
        EXPECT_FALSE(c->Visible()) << c->Name().ToUtf8();
    // Box and label must share the row at 64 in these windows, or the text would no longer stand
    // beside its box.
    EXPECT_EQ(frame.CheckBox_SetRemark->Top(), 64);
    EXPECT_EQ(frame.Label_SetRemark->Top(), 64);
    EXPECT_TRUE(frame.VrStrEdit_Autosave_File->Visible());
    // The lists stay empty: a stored index has nothing to choose.
    StorageRead(frame, {"RawDataSavingLevel=2", "EventArchiving=1", "SetRemark=0"});
    // Index 2 would be valid with the three entries of the building set-up. Here it selects
    // nothing, while SetRemark=0 from the same read does take effect.
    EXPECT_EQ(frame.ComboBox_AnalyseData->ItemIndex(), -1);
    EXPECT_EQ(frame.ComboBox_EventArchiving->ItemIndex(), -1);
    EXPECT_EQ(frame.ComboBox_AnalyseData->Items()->Count(), 0);
    EXPECT_FALSE(frame.CheckBox_SetRemark->Checked());
    // Reading EventArchiving=1 concerns the switch that shows one control of the pair. The second
    // pass makes sure that the read brought none of the group back.
    for (TControl* c : ArchivingControls(frame))
        EXPECT_FALSE(c->Visible()) << c->Name().ToUtf8();
}

TEST(FrameMeasurementStorage, OtherWindowsHideTheArchivingAndStillReadItsKeys) {
    {
        // The rig lives in its own block, so the first window is gone before the second one is
        // built.
        ModeRig<TForm_Pellam2631> rig(ModeRigOptions(160));
        ExpectArchivingHiddenAndKeysRead(rig.form);
    }
    {
        ModeRig<TForm_Pellam5349> rig(ModeRigOptions(140));
        ExpectArchivingHiddenAndKeysRead(rig.form);
    }
}

TEST(FrameMeasurementStorage, PatternEditEventsReachTheWindow) {
    ModeRig<TForm_Pellam2631> rig(ModeRigOptions(160));
    auto& w = *rig.form;
    VrStrEdit* edit = w.Frame_Config_MeasurementStorage->VrStrEdit_Autosave_File;
    edit->SetText("Alt %d");
    // Both are set before the edit is entered, so that leaving it has results to drop and a folder
    // to remember.
    w.storageHadResults = true;
    w.storageFolder = "/tmp/alt/";
    // Entering must come before the change: it records "Alt %d", and only against that does "Neu
    // %d" count as a new pattern on leaving.
    edit->UserEnter();
    EXPECT_EQ(w.savedPatternText.ToUtf8(), "Alt %d");
    edit->SetText("Neu %d");
    edit->UserExit();
    // A new pattern starts a new storage; the old folder is remembered.
    EXPECT_EQ(w.previousStorageFolder.ToUtf8(), "/tmp/alt/");
    EXPECT_FALSE(w.storageHadResults);
    // Enter types a line break that the window takes out again.
    edit->UserEnter();
    // Key 13 is the carriage return. Pos counts from 1, so 0 means that none is left in the text.
    edit->UserKey(13);
    EXPECT_EQ(edit->Text().Pos("\r"), 0);
    // The button hands over to the window's folder chooser; a dialog
    // nobody answers changes no pattern.
    const std::string pattern = edit->Text().ToUtf8();
    w.Frame_Config_MeasurementStorage->Button_Autosave_ChoosePath->Click();
    EXPECT_EQ(edit->Text().ToUtf8(), pattern);
    // A chosen folder goes in front of the pattern's name.
    TempDirT dir("storage-choose");
    edit->SetText("Halle %d");
    // The answer has to be queued before the click, because the dialog takes it while the click is
    // being handled.
    DialogService().PushFolder(dir.upath());
    w.Frame_Config_MeasurementStorage->Button_Autosave_ChoosePath->Click();
    // The pattern is kept with its placeholder: a folder /tmp/a would give "/tmp/a/Halle %d", not
    // a finished name.
    EXPECT_EQ(edit->Text(), IncludeTrailingPathDelimiter(dir.upath()) + "Halle %d");
    // No answer may stay in the shared dialog service, where a later dialog would pick it up.
    EXPECT_EQ(DialogService().PendingAnswers(), 0);
}

// ---------------------------------------------------------- placeholders

TEST(StorageFolderName, ValuesThatLeaveThePatternsFolderAreFound) {
    // Value i replaces %i, and the joined result decides, not the value alone. "%0." with "."
    // becomes "..", and "x/.%0." with an empty value becomes "x/..". An empty value turns
    // "%0/Messung" into "/Messung", which starts at the root, but "a/%0/b" only into "a//b".
    // Backslashes and drive letters count like slashes and roots. Steps upward that the pattern
    // itself contains are allowed, and "..." or "a..b" are ordinary names.
    struct {
        const char* pattern;
        std::vector<const char*> values;
        bool escapes;
    } const cases[] = {
        {"Messung %0", {"Halle 2"}, false},
        {"%0/Messung", {"Halle"}, false},
        {"/daten/%0 %d", {"a", "05"}, false},
        {"../Archiv/%0", {"Halle"}, false}, // the pattern's own folder
        {"%0", {".."}, true},
        {"Messung/%0/x", {".."}, true},
        {"a/%0", {"../../etc"}, true},
        {"a/%0", {"..\\x"}, true},
        {"%0.", {"."}, true},
        {".%0/x", {"."}, true},
        {"%0", {"/etc/x"}, true},
        {"%0", {"\\\\server\\x"}, true},
        {"%0", {"C:\\Daten"}, true},
        {"%0%1", {"", "/x"}, true},
        // An empty value can make the ".." or the root as well.
        {"%0/Messung", {""}, true},
        {"x/.%0.", {""}, true},
        {"a/%0/b", {""}, false},
        {"/daten/%0", {"/x"}, false}, // stays below the pattern's root
        {"Messung %0", {"a..b"}, false},
        {"%0", {"..."}, false},
    };
    for (const auto& c : cases) {
        std::vector<UnicodeString> values;
        for (const char* v : c.values)
            values.push_back(v);
        EXPECT_EQ(
            PlaceholderValuesEscape(c.pattern, values.data(), static_cast<int>(values.size())),
            c.escapes)
            << c.pattern << " " << (c.values.empty() ? "" : c.values[0]);
    }
}

// A manager that answers the file-name variables.
class StorageNameManager : public TForm {
public:
    StorageNameManager() : TForm(nullptr) {}
    std::vector<UnicodeString> vars;
    // Only the placeholder request is answered here; other messages go on to the form, which still
    // needs them.
    void Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        if (msg != WM_INSTRUMENT_REQUEST || wParam != InstrumentRequest::Placeholders) {
            TForm::Dispatch(msg, wParam, lParam, result);
            return;
        }
        // The sender passes its own list in lParam and keeps ownership. It is cleared first so
        // that the position in vars is the placeholder's number: vars[0] answers %0.
        auto* list = reinterpret_cast<TStringList*>(lParam);
        list->Clear();
        for (const UnicodeString& v : vars)
            list->Add(v);
        // Tells the sender that the request was answered.
        result = 1;
    }
};

// The process-wide directories as they were before a test set a base of its
// own, back when the test ends however it ends.
struct StorageFolderNameDirsKept {
    StorageFolderNameDirsKept() : before(GetDefaultDirs()) {}
    ~StorageFolderNameDirsKept() { RestoreDefaultDirs(before); }
    const DefaultDirsT before;
};

TEST(StorageFolderName, RefusedValueLeavesTheNameAndAnswersMinus102) {
    // Declared first and so destroyed last: the old directories are back before the temporary
    // folder goes.
    TempDirT dir("storage-names");
    // Must stand before SetDefaultBaseDir, since the constructor takes the copy that is restored
    // later.
    const StorageFolderNameDirsKept kept;
    SetDefaultBaseDir(dir.upath());
    // Asked for only after the base is set, otherwise it would name the data folder of the old
    // base.
    const UnicodeString data = IncludeTrailingPathDelimiter(GetDefaultDataDir());
    ModeRig<TForm_Pellam2631> rig(ModeRigOptions(160));
    StorageNameManager manager;
    rig.form->ManagerWindow = &manager;
    manager.vars = {"Halle", "..", "/etc", ""};

    UnicodeString name = "Messung %0";
    UnicodeString message;
    EXPECT_EQ(ParseStorageFolderName(*rig.form, name, &message), 0);
    // A relative name is placed below the data folder, and the finished name replaces the pattern
    // in the same variable.
    EXPECT_EQ(name, data + "Messung Halle");
    EXPECT_TRUE(message.IsEmpty());

    // With the values above these become "..", "x/../y", "/etc" and "/Messung": two steps upward
    // and two paths from the root.
    for (const char* pattern : {"%1", "x/%1/y", "%2", "%3/Messung"}) {
        // Set anew for each case, because the call may write to it.
        name = pattern;
        EXPECT_EQ(ParseStorageFolderName(*rig.form, name, &message), -102) << pattern;
        EXPECT_EQ(name.ToUtf8(), pattern);
        // Position 1 means that the message begins with this text; more may follow.
        EXPECT_EQ(message.Pos("Fehler beim Schreiben der Datei"), 1) << message.ToUtf8();
    }
    // An empty name has an answer of its own, -100, and the message argument may be left out.
    name = "";
    EXPECT_EQ(ParseStorageFolderName(*rig.form, name), -100);
    // The manager was declared after the rig and is destroyed first. Without this the form would
    // hold a pointer to a dead object while it is torn down.
    rig.form->ManagerWindow = nullptr;
}

} // namespace
