// The recorder's storage: when the event-driven methods store, the blocking
// time after a storage, periodic storage while the recorder runs, the files
// handed to an e-mail reporter, and the storage panel's entries and
// settings.
#include "RivloExportFrame.h"

#include "Dialogs.h"
#include "FrameOutputRvl.h"
#include "Inihelper.h"
#include "ReporterLog.h"
#include "RivloRigSupport.h"
#include "TempDir.h"
#include "TransferGlyphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using rivlo_rig::RigOptions;
using rivlo_rig::RivloRig;
namespace rs = rivlo_storage;

namespace {

// Overall flags: OK, warning, alarm (an alarm level lies above the warning
// level, so both are exceeded).
struct FlagsT {
    // The two flags vary independently: the event table below also uses an alarm without a
    // warning.
    bool alarm;
    bool warning;
};
// Initialisers follow the member order, alarm first, so {false, true} is the warning alone.
constexpr FlagsT kOk{false, false};
constexpr FlagsT kWarning{false, true};
constexpr FlagsT kAlarm{true, true};

// Lists the entries of one directory without descending into subfolders; a subfolder would appear
// as a name of its own. The iterator gives no fixed order, so the names are sorted to make whole
// lists comparable. By character code "(" comes before ".", which puts "Daten(1).png" ahead of
// "Daten.png" in the expected lists.
std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A Pro recorder storing PNG pictures into a directory of its own, with an
// e-mail reporter in use on the recorder's own reporter page.
class StorageTest : public ::testing::Test {
protected:
    // Hands the reporter to the window first and then applies a configuration that marks it as
    // used. The closing assertion matters for the tests that expect no mail: with no reporter in
    // use they would pass without showing anything.
    void SetUp() override {
        RigOptions options;
        options.inputs = 1;
        rig = std::make_unique<RivloRig>(options);
        frame = rig->form->ExportFrame;
        std::vector<OutputGenericT*> outputs{&mail};
        rig->form->VirtF(107, &outputs);
        TStringList lines = RivloRig::Lines({"Outputs=1", "Output_0=Mail 1"});
        ConfigIOT config(&lines);
        rig->form->Frame_Output->SetConfiguration(config, -1);
        ASSERT_TRUE(rig->form->Frame_Output->HasUsedOutputs());
    }
    // Closes the window while the reporter, the directory and the manual clock still exist. The
    // frame pointer must not be used after this.
    void TearDown() override { rig.reset(); }
    // Panel settings as a saved workspace carries them.
    void Settings(std::vector<std::string> lines) {
        // The list is taken by value, so these additions do not reach the caller's list. They come
        // after the test's own lines and put the panel back to the PNG file name on each call,
        // which is why tests that need another format or name call Apply once more afterwards.
        lines.push_back("Filename=" + dir.path() + "/Daten.png");
        lines.push_back("DataFormat=1");
        rig->Apply(lines, 1);
    }
    // Reports a flag change straight to the window, with no measurement behind it, so that a test
    // can play through transitions in any order. It passes alarm before warning for both states,
    // as the members are declared.
    void Change(FlagsT before, FlagsT after) {
        rig->form->StoreOnFlagChange(before.alarm, before.warning, after.alarm, after.warning);
    }
    // Moves the manual clock in a single step and then lets the message loop run, so that timers
    // that have come due can act. No measuring cycles run in between.
    void Seconds(int s) {
        clock->AdvanceMs(s * 1000LL);
        ::ProcessMessages();
    }

    // Members are built in this order and destroyed in reverse, so the manual clock is in force
    // before the window creates its timers and stays until the window has gone.
    ScopedManualClock clock;
    TempDirT dir{"rivlo-storage"};
    // Before the rig: the window releases its reporters when it goes.
    ReporterLog mail{1, "Mail"};
    std::unique_ptr<RivloRig> rig;
    // Borrowed from the window owned by rig; valid from SetUp until rig is reset.
    TFrame_ExportRvl* frame = nullptr;
};

} // namespace

// Rank the states as OK 0, warning 1 and alarm 2, where an alarm counts as 2 with or without its
// warning flag. Method 3 then stores when the rank rises and method 4 when it falls. Method 2
// stores when either flag differs, even at an equal rank: from {alarm only} to {alarm and warning}
// the rank stays 2, so only method 2 stores. Methods 0 and 1 do not react to flags at all.
TEST(StorageEventTest, OccasionsOfEachMethod) {
    struct Case {
        FlagsT before, after;
        // Methods 0 to 4.
        bool stores[5];
    };
    const Case cases[] = {
        {kOk, kWarning, {false, false, true, true, false}},
        {kWarning, kAlarm, {false, false, true, true, false}},
        {kOk, kAlarm, {false, false, true, true, false}},
        {kAlarm, kWarning, {false, false, true, false, true}},
        {kWarning, kOk, {false, false, true, false, true}},
        {kAlarm, kOk, {false, false, true, false, true}},
        // An alarm without its warning level reported ("Melden" unticked).
        {kOk, {true, false}, {false, false, true, true, false}},
        {{true, false}, kOk, {false, false, true, false, true}},
        // A warning that comes while the alarm holds is no rising edge; one
        // that goes while the alarm holds is no falling edge.
        {{true, false}, kAlarm, {false, false, true, false, false}},
        {kAlarm, {true, false}, {false, false, true, false, false}},
        {kOk, kOk, {false, false, false, false, false}},
        {kWarning, kWarning, {false, false, false, false, false}},
        {kAlarm, kAlarm, {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        for (int method = 0; method < 5; ++method) {
            SCOPED_TRACE(testing::Message()
                         << "method " << method << " from " << c.before.alarm << c.before.warning
                         << " to " << c.after.alarm << c.after.warning);
            EXPECT_EQ(rs::IsStorageEvent(method, c.before.alarm, c.before.warning, c.after.alarm,
                                         c.after.warning),
                      c.stores[method]);
        }
    }
}

// With method 2 each of the three changes is an occasion, but the middle one falls into the
// blocking time. It is dropped and not made up later: two files and two mails remain at the end.
TEST_F(StorageTest, EventStorageWaitsOutTheBlockingTime) {
    Settings({"DataDestination=1", "StorageMethod=2", "LimitStorageFrequency=1",
              "BlockStorageTime=00:00:10"});
    ASSERT_TRUE(frame->IsEventStorageReady());

    // The first occasion stores at once; the blocking time starts with that storage, and the
    // running timer stands for it.
    Change(kOk, kAlarm);
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"Daten.png"});
    EXPECT_TRUE(frame->Timer_Storage->Enabled());
    EXPECT_FALSE(frame->IsEventStorageReady());

    // 3 s later: still blocked.
    Seconds(3);
    Change(kAlarm, kOk);
    EXPECT_EQ(FilesIn(dir.path()).size(), 1u);

    // 12 s after the first: the blocking time is over.
    Seconds(9);
    // 3 s and 9 s make 12 s, beyond the 10 s set above. The timer has switched itself off, and
    // this is what makes the panel ready again.
    EXPECT_FALSE(frame->Timer_Storage->Enabled());
    Change(kOk, kWarning);
    // "Daten.png" already exists, so the second picture gets a number instead of overwriting it.
    // This list is sorted by name, while the reporter's list below keeps the order of sending.
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"Daten(1).png", "Daten.png"}));
    EXPECT_EQ(mail.Files(),
              (std::vector<std::string>{dir.path() + "/Daten.png", dir.path() + "/Daten(1).png"}));
}

TEST_F(StorageTest, WithoutBlockingEveryOccasionStores) {
    // Method 3 takes rising edges only, so three of the five changes below count: OK to warning,
    // warning to alarm and OK to alarm. They follow each other with no time passing, which works
    // only because the limit is off.
    Settings({"DataDestination=1", "StorageMethod=3", "LimitStorageFrequency=0"});
    Change(kOk, kWarning);
    Change(kWarning, kAlarm);
    Change(kAlarm, kWarning); // no rising edge
    Change(kWarning, kOk);    // no rising edge
    Change(kOk, kAlarm);
    // With the limit off, a storage must not start the blocking timer.
    EXPECT_FALSE(frame->Timer_Storage->Enabled());
    EXPECT_EQ(FilesIn(dir.path()).size(), 3u);
    EXPECT_EQ(mail.Files().size(), 3u);
}

// Each of the three settings rules out event storage for one reason: the clipboard as destination
// in spite of method 2, then methods 0 and 1 in spite of a file as destination.
TEST_F(StorageTest, NoEventStorageToTheClipboardOrByHandOrPeriodically) {
    const std::vector<std::vector<std::string>> settings = {
        {"DataDestination=0", "StorageMethod=2"},
        {"DataDestination=1", "StorageMethod=0"},
        {"DataDestination=1", "StorageMethod=1"},
    };
    for (const auto& s : settings) {
        SCOPED_TRACE(s[0] + " " + s[1]);
        Settings(s);
        EXPECT_FALSE(frame->IsEventStorageReady());
        // A rise and a fall, so that an occasion of either direction would show up.
        Change(kOk, kAlarm);
        Change(kAlarm, kOk);
    }
    // Checked once after the loop: one file or mail from any of the three settings would be enough
    // to fail.
    EXPECT_TRUE(FilesIn(dir.path()).empty());
    EXPECT_TRUE(mail.Files().empty());
}

TEST_F(StorageTest, OnlyAFileWrittenByThisStorageIsSent) {
    Settings({"DataDestination=1", "StorageMethod=0"});
    // Storing by hand works with method 0 and hands its file to the reporter too.
    rig->form->StoreNow();
    ASSERT_EQ(mail.Files().size(), 1u);

    // The clipboard: the earlier file stays where it is and is not sent
    // again.
    Settings({"DataDestination=0", "StorageMethod=0"});
    rig->form->StoreNow();
    // The storage to the clipboard has cleared the name left by the earlier one. A name kept here
    // would point to a file that still exists and could be sent a second time.
    EXPECT_TRUE(frame->LastFileName.IsEmpty());
    EXPECT_EQ(mail.Files().size(), 1u);

    // A text export without a recording ends early: no file, nothing sent.
    Settings({"DataDestination=1", "StorageMethod=0"});
    // Settings has just selected PNG again, so the text format has to be applied on top of it.
    rig->Apply({"DataDestination=1", "DataFormat=3"}, 1);
    rig->form->StoreNow();
    EXPECT_EQ(mail.Files().size(), 1u);

    // A name whose folder cannot be made gives no file either.
    const std::string blocker = dir.path() + "/plain";
    { std::ofstream(blocker) << "x"; }
    // "plain" is an ordinary file, so no folder "plain/sub" can be created beneath it. The file
    // name comes back empty, and the storage that follows has nothing to write or send.
    rig->Apply({"DataDestination=1", "DataFormat=1", "Filename=" + blocker + "/sub/Daten.png"}, 1);
    EXPECT_TRUE(frame->BuildFileName().IsEmpty());
    rig->form->StoreNow();
    EXPECT_EQ(mail.Files().size(), 1u);
    // Only the first storage left a picture; "plain" is the obstacle made by the test itself.
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"Daten.png", "plain"}));
}

// The period counts from the moment the channels have settled, not from switching on, and it ends
// with the run.
TEST_F(StorageTest, PeriodicStorageRunsWhileTheRecorderRunsSettled) {
    Settings({"DataDestination=1", "StorageMethod=1", "StorageClock=00:01:00"});
    EXPECT_FALSE(frame->Timer_Storage->Enabled());
    rig->SwitchOn();
    // Not while the channels settle, not even after a method change then.
    frame->ComboBox_StorageMethodChange(nullptr);
    int settling = 0;
    // The bound of 200 cycles turns a recorder that does not settle into a failed assertion
    // instead of an endless loop. The later check that settling is above 0 proves that the timer
    // was looked at at least once in the unsettled state.
    for (; settling < 200 && !rig->form->Settled; ++settling) {
        EXPECT_FALSE(frame->Timer_Storage->Enabled());
        rig->Cycle();
    }
    ASSERT_TRUE(rig->form->Settled);
    EXPECT_GT(settling, 0);
    EXPECT_TRUE(frame->Timer_Storage->Enabled());
    EXPECT_EQ(frame->Timer_Storage->Interval(), 60000u);

    // One second short of the period nothing may be stored, so settling does not trigger a storage
    // of its own. The next second completes the 60 s and gives the first file.
    Seconds(59);
    EXPECT_TRUE(mail.Files().empty());
    Seconds(1);
    EXPECT_EQ(mail.Files().size(), 1u);
    Seconds(60);
    EXPECT_EQ(mail.Files().size(), 2u);

    rig->SwitchOff();
    EXPECT_FALSE(frame->Timer_Storage->Enabled());
    // Two full periods pass after switching off, and the count must stay at two.
    Seconds(120);
    EXPECT_EQ(mail.Files().size(), 2u);
    EXPECT_EQ(FilesIn(dir.path()).size(), 2u);
}

// An entry below its bound is raised to the bound, both in the text shown and in the timer:
// 00:00:30 becomes 00:01:00 and 60000 ms. Entries above the bound pass unchanged; 00:02:05 is 125
// s, hence 125000 ms.
TEST_F(StorageTest, TimeEntriesKeepTheirLowerBounds) {
    struct Case {
        const char* key;
        const char* text;
        const char* shown;
        unsigned interval;
    };
    const Case cases[] = {
        // The storage period is at least one minute.
        {"StorageClock", "00:00:30", "00:01:00", 60000},
        {"StorageClock", "01:30:00", "01:30:00", 5400000},
        // The blocking time is at least one second.
        {"BlockStorageTime", "00:00:00", "00:00:01", 1000},
        {"BlockStorageTime", "00:02:05", "00:02:05", 125000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.text);
        const bool period = std::string(c.key) == "StorageClock";
        // The method decides which entry the single timer follows: the period with method 1, the
        // blocking time with method 2. The other entry must not affect the interval.
        Settings({"DataDestination=1", period ? "StorageMethod=1" : "StorageMethod=2",
                  "LimitStorageFrequency=1", std::string(c.key) + "=" + c.text});
        const TMaskEdit* entry =
            period ? frame->MaskEdit_StorageClock : frame->MaskEdit_BlockStorageTime;
        EXPECT_EQ(entry->Text().ToUtf8(), c.shown);
        // The recorder is not switched on here, so the interval has to follow the entry even
        // without a run.
        EXPECT_EQ(frame->Timer_Storage->Interval(), c.interval);
    }
}

TEST_F(StorageTest, SettingsRoundTripAndOlderKeys) {
    Settings({"DataDestination=1", "StorageMethod=4", "StorageClock=02:00:00",
              "LimitStorageFrequency=0", "BlockStorageTime=00:00:07", "ExportLimits=1"});
    // Changing the format alone rewrites the extension: the "Daten.png" given by Settings comes
    // back as "Daten.txt". The other entries must survive this second, partial Apply.
    rig->Apply({"DataDestination=1", "DataFormat=3"}, 1);
    TStringList written;
    frame->GetConfiguration(&written);
    const std::vector<std::string> expected = {"DataDestination=1",
                                               "Filename=" + dir.path() + "/Daten.txt",
                                               "DataFormat=3",
                                               "ExportLimits=1",
                                               "StorageMethod=4",
                                               "StorageClock=02:00:00",
                                               "LimitStorageFrequency=0",
                                               "BlockStorageTime=00:00:07"};
    std::vector<std::string> lines;
    for (int i = 0; i < written.Count(); ++i)
        lines.push_back(written.Strings(i).ToUtf8());
    // Compares whole lists, so the order in which the keys are written is fixed as well as their
    // values.
    EXPECT_EQ(lines, expected);
    // A format outside the four keeps the current one.
    rig->Apply({"DataDestination=1", "DataFormat=7"}, 1);
    EXPECT_EQ(frame->DataFormat(), rs::Text);
    EXPECT_EQ(frame->VrStrEdit_File->Text().ToUtf8(), dir.path() + "/Daten.txt");

    // The same keys restore the same panel in a new window.
    RivloRig other;
    // Feeds the written lines into a fresh window and writes them out again. Equal texts show that
    // no key is written without also being read.
    other.Apply(lines, 1);
    TStringList again;
    other.form->ExportFrame->GetConfiguration(&again);
    EXPECT_EQ(again.Text(), written.Text());
    EXPECT_TRUE(other.form->ExportFrame->ExportsLimits());

    // Up to version 1.7 (107) the destination and the period had other keys.
    struct Case {
        const char* version;
        bool toFile;
        const char* period;
    };
    const Case cases[] = {{"1.7", true, "03:00:00"}, {"1.8", false, "00:05:00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        RivloRig old;
        // Old and new keys are both present and contradict each other, so the result shows which
        // set was read. Version 1.7 must follow ExportLWValues and PeriodOfSave (file, 03:00:00),
        // version 1.8 DataDestination and StorageClock (clipboard, 00:05:00).
        old.Apply({std::string("Version=") + c.version, "ExportLWValues=1", "PeriodOfSave=03:00:00",
                   "DataDestination=0", "StorageClock=00:05:00"},
                  1);
        EXPECT_EQ(old.form->ExportFrame->IsDestinationFile(), c.toFile);
        EXPECT_EQ(old.form->ExportFrame->MaskEdit_StorageClock->Text().ToUtf8(), c.period);
    }
}

// The extension is replaced only in the last part of the path: "/daten/mess.1/Lauf" has a dot in
// its folder but no extension, so ".txt" is appended. The limits box needs both type 610 and the
// text format; types 600 and 601 do not show it even for text.
TEST(StoragePanelTest, FormatSetsTheExtensionAndTheLimitsBox) {
    struct Case {
        unsigned type;
        int format;
        const char* before;
        const char* after;
        bool limitsBox;
    };
    const Case cases[] = {
        {610, rs::PNG, "/daten/mess/Daten.bmp", "/daten/mess/Daten.png", false},
        {610, rs::Text, "/daten/mess.1/Lauf", "/daten/mess.1/Lauf.txt", true},
        {610, rs::Metafile, "Daten.png", "Daten.svg", false},
        {610, rs::Bitmap, "Daten.txt", "Daten.bmp", false},
        {600, rs::Text, "Daten.bmp", "Daten.txt", false},
        {601, rs::Text, "Daten.bmp", "Daten.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.before);
        RigOptions options;
        options.type = c.type;
        options.inputs = 1;
        RivloRig rig(options);
        TFrame_ExportRvl* frame = rig.form->ExportFrame;
        frame->VrStrEdit_File->SetText(c.before);
        TRadioButton* buttons[] = {frame->RadioButton_Bitmap, frame->RadioButton_PNG,
                                   frame->RadioButton_EMF, frame->RadioButton_Text};
        // The format number serves as index, so the array must list the buttons in the order of
        // the format constants.
        buttons[c.format]->SetChecked(true);
        // The handler runs even when the button was checked already.
        frame->RadioButton_FormatClick(nullptr);
        EXPECT_EQ(frame->VrStrEdit_File->Text().ToUtf8(), c.after);
        EXPECT_EQ(frame->CheckBox_ExportLimits->Visible(), c.limitsBox);
        // Ticks the box even where it is hidden: a tick that cannot be seen must not count as a
        // request to export limits.
        frame->CheckBox_ExportLimits->SetChecked(true);
        EXPECT_EQ(frame->ExportsLimits(), c.limitsBox);
    }
}

// The period belongs to method 1 and the blocking time to the three event methods 2 to 4; method 0
// shows neither.
TEST(StoragePanelTest, MethodChoiceShowsItsEntries) {
    RigOptions options;
    options.inputs = 1;
    RivloRig rig(options);
    TFrame_ExportRvl* frame = rig.form->ExportFrame;
    struct Case {
        int method;
        bool period;
        bool blocking;
    };
    const Case cases[] = {
        {0, false, false}, {1, true, false}, {2, false, true}, {3, false, true}, {4, false, true}};
    // The copy button shows the picture of the chosen destination.
    const auto shows = [&rig](TransferGlyphT kind) {
        TBitmap expected;
        DrawTransferGlyph(expected, kind);
        const TBitmap& glyph = rig.form->BitBtn_Copy->Glyph;
        return glyph.Width() == expected.Width() && glyph.Height() == expected.Height() &&
               glyph.Data() == expected.Data();
    };
    EXPECT_TRUE(shows(tgClipboard));
    frame->RadioButton_ToFile->SetChecked(true);
    EXPECT_TRUE(frame->Panel_SaveToFile->Visible());
    EXPECT_EQ(frame->TransferGlyph(), 1);
    EXPECT_TRUE(shows(tgFile));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // Setting the index is followed by an explicit call of the handler, which switches the
        // visibility of the entries.
        frame->ComboBox_StorageMethod->SetItemIndex(c.method);
        frame->ComboBox_StorageMethodChange(nullptr);
        EXPECT_EQ(frame->StorageMethod(), c.method);
        EXPECT_EQ(frame->MaskEdit_StorageClock->Visible(), c.period);
        EXPECT_EQ(frame->Label_StorageClock->Visible(), c.period);
        EXPECT_EQ(frame->CheckBox_LimitStorageFrequency->Visible(), c.blocking);
        EXPECT_EQ(frame->MaskEdit_BlockStorageTime->Visible(), c.blocking);
    }
    // Going back to the clipboard must undo both effects of the file choice: the panel disappears
    // and the button's picture changes back.
    frame->RadioButton_ToClipboard->SetChecked(true);
    EXPECT_FALSE(frame->Panel_SaveToFile->Visible());
    EXPECT_EQ(frame->TransferGlyph(), 0);
    EXPECT_TRUE(shows(tgClipboard));
    // Unticking the limit box disables the blocking-time entry.
    frame->CheckBox_LimitStorageFrequency->SetChecked(false);
    EXPECT_FALSE(frame->MaskEdit_BlockStorageTime->Enabled());
}

// Runs the whole chain from input signal through channel levels and overall state to the stored
// file, whereas the other event tests report flag changes by hand.
TEST_F(StorageTest, LimitChangesOfTheRunningRecorderStoreOnRisingEdges) {
    // The value a sine of amplitude 1 gives, to place the limits by it.
    rig->SetSine(0, 1.0, 80.0);
    rig->SwitchOn();
    rig->Run(3.0);
    const double quiet = rig->Channel(1)->DisplayValue;
    rig->SwitchOff();
    // The alarm level below is a multiple of this reading; a reading of zero would leave no room
    // between quiet and alarm.
    ASSERT_GT(quiet, 0.0);

    // The alarm lies at four times the quiet reading. Amplitude 1 therefore stays OK, amplitude 3
    // reaches about three times the quiet reading and gives only the warning, and amplitude 10
    // exceeds the alarm.
    Settings({"DataDestination=1", "StorageMethod=3", "LimitStorageFrequency=1",
              "BlockStorageTime=00:00:10", "AlarmLevel 0=" + std::to_string(4.0 * quiet),
              "WarningLevel 0=50", "AlarmMessages 0=1", "WarningMessages 0=1"});
    rig->SwitchOn();
    rig->Run(3.0);
    ASSERT_EQ(rig->form->GetOverallState(), 0);
    // Switching on and settling in the OK state is not an occasion.
    EXPECT_TRUE(FilesIn(dir.path()).empty());

    // Runs one amplitude long enough for the overall state to follow, checks that state (0 OK, 1
    // warning, 2 alarm) and returns the number of files so far.
    auto phase = [&](double amplitude, int state) {
        rig->SetSine(0, amplitude, 80.0);
        rig->Run(3.0);
        EXPECT_EQ(rig->form->GetOverallState(), state);
        return FilesIn(dir.path()).size();
    };
    EXPECT_EQ(phase(10.0, 2), 1u); // rising: stored
    EXPECT_EQ(phase(1.0, 0), 1u);  // falling: not stored
    Seconds(3);
    EXPECT_EQ(phase(10.0, 2), 1u); // rising, but within the blocking time
    // Together with the 3 s above this exceeds the 10 s of blocking. The count stays at 1 in the
    // next phase, so the alarm that was held back is not stored afterwards.
    Seconds(9);
    EXPECT_EQ(phase(1.0, 0), 1u);
    EXPECT_EQ(phase(3.0, 1), 2u); // OK to warning: stored
    EXPECT_EQ(mail.Files().size(), 2u);
}

TEST_F(StorageTest, FolderChoiceKeepsNameAndExtension) {
    // The dialog service is shared beyond this test, so it is cleared here and again at the end;
    // leftover answers or questions would disturb the counts.
    DialogService().Reset();
    frame->VrStrEdit_File->SetText(UnicodeString(dir.path() + "/alt/Lauf.png"));
    // The answer has to be queued before the click, because the handler asks for the folder while
    // it runs.
    DialogService().PushFolder(UnicodeString(dir.path() + "/neu"));
    frame->Button_DirClick(nullptr);
    EXPECT_EQ(frame->VrStrEdit_File->Text().ToUtf8(), dir.path() + "/neu/Lauf.png");
    ASSERT_EQ(DialogService().Asked().size(), 1u);
    EXPECT_EQ(DialogService().Asked()[0].Caption.ToUtf8(), "Verzeichnis wählen");
    // The chooser opens on the file's folder, made when missing.
    EXPECT_EQ(DialogService().Asked()[0].Initial.ToUtf8(), dir.path() + "/alt");

    // A cancelled dialog must leave the file name exactly as the previous choice set it.
    DialogService().PushCancel();
    frame->Button_DirClick(nullptr);
    EXPECT_EQ(frame->VrStrEdit_File->Text().ToUtf8(), dir.path() + "/neu/Lauf.png");
    DialogService().Reset();
}
