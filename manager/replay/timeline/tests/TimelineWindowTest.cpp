// The timeline window on writer-made recordings: opening (with and without
// fast-load data, aborted, empty, torn), the file-state texts and colours,
// the transport bar per play state, play through the channel manager's
// replay loop, the time display and the replay wall clock.
#include "TimelineRig.h"

#include "DateUtils.h"
#include "Gettext.h"
#include "HVKPacket.h"
#include "NonRegularFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using timelinetest::CutFile;
using timelinetest::FirstPacketAt;
using timelinetest::KitOptionsT;
using timelinetest::LastPacketAt;
using timelinetest::TimelineRigT;
using timelinetest::UserAtScreenT;

// Drives the real timeline window and channel manager against recordings written on the spot, and
// reads the outcome back from captions, colours, button states and reader fields. Opening a file
// by button or call moves the window to paused or leaves it closed. The transport buttons then
// only choose a play state, and cycles are read when Tick fires the manager's timer or FinishCycle
// is called directly. The fixture's window, fake host and kit are shared by all steps of a test,
// so counters add up and a second Record replaces the kit of the first.
constexpr int kCycleCommand = 407;
// kOk is both the face and the second shadow of the display while a recording is fine, with
// kOkShadow as the first shadow. An error turns the face and first shadow to kRed.
constexpr TColor kOk = static_cast<TColor>(8165509);
constexpr TColor kOkShadow = static_cast<TColor>(6190950);
constexpr TColor kRed = static_cast<TColor>(255);

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Adds readers for the two parts of the window that most tests look at, the time display's colours
// and its text. Setup and teardown stay with the rig.
class TimelineWindowTest : public TimelineRigT {
protected:
    // The checks are non-fatal, so one call reports all three mismatching colours. Failures point
    // here and not at the caller, so a loop needs a SCOPED_TRACE to tell its cases apart.
    void ExpectDisplay(TColor face, TColor shadow1, TColor shadow2) {
        EXPECT_EQ(window->VrDisplay_ReplayControl->Color(), face);
        EXPECT_EQ(window->VrDisplay_ReplayControl->ShadowColor1, shadow1);
        EXPECT_EQ(window->VrDisplay_ReplayControl->ShadowColor2, shadow2);
    }
    // The milliseconds label brings its own dot, so "01:02:05" and ".500" join to "01:02:05.500".
    // Visibility is not looked at: a hidden milliseconds label still adds its caption.
    std::string TimeText() const {
        return window->Label_ReplayControl->Caption().ToUtf8() +
               window->Label_ReplayMilliSeconds->Caption().ToUtf8();
    }
};

TEST_F(TimelineWindowTest, StartsClosedAskingForAFileAndInstallsItselfForTheLoop) {
    EXPECT_EQ(window->GetState(), ReplayTimelineT::stClosed);
    EXPECT_EQ(Message(), "Bitte öffnen Sie eine Messwertdatei.");
    EXPECT_EQ(TimeText(), "00:00:00.000");
    EXPECT_EQ(window->PageControl1->ActivePage(), window->TabSheet_Info);
    EXPECT_FALSE(window->TabSheet_Grafik->TabVisible());
    EXPECT_FALSE(window->TabSheet_Msgs->TabVisible());
    EXPECT_TRUE(window->CheckBox_ShowTimeLine->Checked());
    EXPECT_FALSE(window->Button_Abort->Visible());
    EXPECT_FALSE(window->Button_ReadNextFile->Visible());
    EXPECT_EQ(GetReplayTimeline(), window);
    // The message wraps at the width of its panel less 16 pixels.
    window->SetBounds(0, 0, 400, 300);
    EXPECT_LT(window->Panel_ErrorMessage->Width(), 400);
    EXPECT_EQ(window->Label_ErrorMessage->Constraints.MinWidth,
              window->Panel_ErrorMessage->Width() - 16);
    EXPECT_TRUE(window->Label_ErrorMessage->WordWrap);
    // A reader exists without a recording; it reads nothing.
    ASSERT_NE(window->GetStreamer(), nullptr);
    EXPECT_FALSE(window->IsRecordingOpen());

    window->Free();
    // TearDown frees the window whenever this pointer is set, so it must be cleared after freeing
    // the window by hand.
    window = nullptr;
    // Nothing in the test uninstalls the window, so the null comes from its destruction. Otherwise
    // the replay loop would be handed a freed window.
    EXPECT_EQ(GetReplayTimeline(), nullptr);
}

TEST_F(TimelineWindowTest, OpensWithFastLoadDataPausedAtTheStart) {
    KitOptionsT o;
    o.cycles = 16;
    // The recording gets a wall-clock mark at its first cycle, from which the start date checked
    // in the message below is taken.
    o.wallClockCycles = {0};
    const std::string file = Record(o);
    OpenByButton(file);

    EXPECT_EQ(window->GetState(), ReplayTimelineT::stPaused);
    EXPECT_TRUE(window->IsRecordingOpen());
    const std::string message = Message();
    // Searching backwards from position 0 can match only at index 0, so a result of 0 means the
    // message starts with this text. The end date is left open.
    EXPECT_EQ(message.rfind("Die Datei \"" + file +
                                "\" wurde geöffnet.\n"
                                "Die Daten wurden aufgenommen von ",
                            0),
              0u)
        << message;
    // The expected date goes through the same formatting function as a caption would, so the check
    // does not depend on the date format in force.
    const std::string start = DateTimeToStr(TDateTime(o.wallClockStart)).ToUtf8();
    EXPECT_TRUE(Contains(message, start + " bis ")) << message;
    EXPECT_EQ(message.back(), '\n');
    EXPECT_FALSE(Contains(message, "Warnung"));
    EXPECT_FALSE(Contains(message, "Datenzeit")) << "no scan with fast-load data";
    ExpectDisplay(kOk, kOkShadow, kOk);
    EXPECT_EQ(TimeText(), "00:00:00.000");
    // The main window's replay page was asked for, the graph page is up.
    EXPECT_GE(host.replayPageOpened, 1);
    EXPECT_TRUE(window->TabSheet_Grafik->TabVisible());
    EXPECT_TRUE(window->TabSheet_Msgs->TabVisible());
    EXPECT_EQ(window->PageControl1->ActivePage(), window->TabSheet_Grafik);
    // The start was shown with the instruments stopped around the devices.
    EXPECT_GE(host.stops, 1);
    // Equal counts show that each stop was paired with a restart. An odd one out would leave the
    // instruments standing after the file is open.
    EXPECT_EQ(host.stops, host.restarts);
    EXPECT_EQ(window->GetStreamer()->GetFileCount(), 1u);
    // The devices of the recording exist from the start, one chart row per
    // recorded channel.
    EXPECT_EQ(manager->GetDeviceCount(), 1);
    EXPECT_EQ(window->rows.size(), kit.channels.size());
}

TEST_F(TimelineWindowTest, OpeningAnotherRecordingReplacesTheDevicesOfTheFirst) {
    window->OpenFile(UnicodeString(SmallRecording("r5")));
    ASSERT_EQ(manager->GetDeviceCount(), 1);
    // The key is copied now because the second opening removes this device from the manager's map.
    const UnicodeString r5Key = manager->GetDevices().begin()->first;

    KitOptionsT o;
    o.cycles = 8;
    o.wide = true;
    o.frontEnds = 2;
    // With two wide front ends and no product ids given, Record fills in {3, 3}, which makes two
    // devices. It also overwrites kit, so the channel counts below are those of the second
    // recording.
    window->OpenFile(UnicodeString(Record(o, "q7")));
    ASSERT_EQ(window->GetState(), ReplayTimelineT::stPaused);
    EXPECT_EQ(manager->GetDeviceCount(), 2);
    // The device count alone could hide a leftover of the first recording, so its key is looked up
    // as well.
    EXPECT_EQ(manager->GetDevices().count(r5Key), 0u);
    EXPECT_EQ(window->rows.size(), kit.channels.size());
    // Every mapped input of the new reader belongs to a device of the manager.
    EXPECT_EQ(window->GetStreamer()->inputMap.size(), kit.channels.size());
}

TEST_F(TimelineWindowTest, CancelledDialogRestoresTheStateBefore) {
    const std::string file = SmallRecording();
    OpenByButton(file);
    ASSERT_EQ(window->GetState(), ReplayTimelineT::stPaused);
    HVKInStreamerT* reader = window->GetStreamer();

    // The answer has to be queued before the click, because the dialog takes its scripted answer
    // while the click is still being handled.
    DialogService().PushAnswer(IDCANCEL);
    window->VrMediaButton_OnOff->Click();
    EXPECT_EQ(window->GetState(), ReplayTimelineT::stPaused);
    // The same pointer shows that cancelling happens before the current recording is closed;
    // closing first would leave nothing to go back to.
    EXPECT_EQ(window->GetStreamer(), reader);
    ASSERT_FALSE(DialogService().Asked().empty());
    EXPECT_EQ(DialogService().Asked().back().Caption, "Messdatei einlesen");
}

TEST_F(TimelineWindowTest, ClickOnTheTimeDisplayBringsUpTheReplayPageAndTheGraph) {
    // Nothing open: the main window's page opens, the graph tab is hidden.
    window->VrDisplay_ReplayControl->Click();
    EXPECT_EQ(host.replayPageOpened, 1);
    EXPECT_EQ(window->PageControl1->ActivePage(), window->TabSheet_Info);

    window->OpenFile(UnicodeString(SmallRecording()));
    // Opening a file may ask for the replay page too, so the count is taken afterwards and the
    // click is measured against it.
    const int opened = host.replayPageOpened;
    // Opening left the graph in front. Going back to the info page gives the click something to
    // change.
    window->PageControl1->SetActivePage(window->TabSheet_Info);
    // The page already shown is not opened again; a click on a time label
    // does the same as one on the display.
    window->Label_ReplayMilliSeconds->Click();
    EXPECT_EQ(host.replayPageOpened, opened);
    EXPECT_EQ(window->PageControl1->ActivePage(), window->TabSheet_Grafik);
}

TEST_F(TimelineWindowTest, WithoutFastLoadDataTheScanShowsItsProgressAndCanBeAborted) {
    // The scan reports every minute of data time: a slow minute and a bit.
    KitOptionsT o;
    o.sampleRate = 160.0;
    // 992 cycles carry the scan past its first whole minute, which the progress check needs in
    // order to find a time beginning with 00:01.
    o.cycles = 16 * 62;
    const std::string file = Record(o);
    // Cutting where the last index packet starts takes the fast-load data away and keeps the data
    // before it, which forces the scan. If there were no such packet, LastPacketAt would give the
    // file's size and nothing would be cut.
    CutFile(file, LastPacketAt(file, HVK::ptIndex));

    // Scanned to the end: opened.
    std::vector<std::string> seen;
    {
        // The simulated user runs whenever the window lets messages through, so it samples the
        // message in the middle of the opening. It stores first and compares after, so the 50th
        // sample is the last and no further round is posted. The inner scope ends the user before
        // the samples are examined.
        UserAtScreenT user([&](int) {
            seen.push_back(Message());
            return seen.size() < 50;
        });
        window->OpenFile(UnicodeString(file));
    }
    EXPECT_EQ(window->GetState(), ReplayTimelineT::stPaused);
    bool progress = false;
    // One single sample must hold both the search text and a time past the first minute. Two
    // samples with half each would not show that the progress is added below the search text.
    for (const std::string& m : seen)
        progress = progress || (Contains(m, "Datei \"" + file +
                                                "\" wird geöffnet.\nSuche Schnellladeinformationen"
                                                "\n ... nicht gefunden.\n") &&
                                Contains(m, "% (Datenzeit: 00:01:"));
    EXPECT_TRUE(progress) << (seen.empty() ? std::string() : seen.back());
    EXPECT_FALSE(window->Button_Abort->Visible());
    EXPECT_TRUE(window->CheckBox_ShowTimeLine->Visible());

    // "Abbruch" pressed once the scan reports.
    bool abortShown = false;
    {
        UserAtScreenT user([&](int) {
            // The user keeps asking for another round until the scan has reported, so the click
            // lands during the scan and not before it.
            if (!Contains(Message(), "Datenzeit"))
                return true;
            // The button's visibility is noted before the click, as it is hidden again once the
            // opening returns and could not be checked then.
            abortShown = window->Button_Abort->Visible();
            window->Button_Abort->Click();
            return false;
        });
        // Calling OpenRecording directly gives its result code, which tells an abort from a failed
        // read.
        EXPECT_EQ(window->OpenRecording(UnicodeString(file)), TForm_TimeLine::rcScanAborted);
    }
    EXPECT_TRUE(abortShown);
    EXPECT_EQ(window->GetState(), ReplayTimelineT::stClosed);
    EXPECT_EQ(Message(), "Bitte öffnen Sie eine Messwertdatei.");
    // A request left standing would end the next scan as soon as it began.
    EXPECT_FALSE(window->abortRequested);
    EXPECT_NE(window->GetStreamer(), nullptr) << "the next opening closes it";
}

TEST_F(TimelineWindowTest, FailedOpeningsNameTheFileAndWhyAndStayClosed) {
    const std::string empty = SmallRecording("empty");
    // Keeping what lies before the first data packet makes a file that is readable but has nothing
    // to play.
    CutFile(empty, FirstPacketAt(empty, HVK::ptData));
    const std::string missing = dir.file("missing.hvk");
    const std::string folder = dir.file("folder.hvk");
    std::filesystem::create_directory(folder);
    const std::vector<NonRegularFileT> others = NonRegularFiles(dir, "fifo.hvk");
    // Begins with the quote that closes the file name, so each expected message is opening text,
    // name, this piece and the reason.
    const std::string unreadable = "\" kann nicht erfolgreich gelesen werden: ";
    struct CaseT {
        std::string file;
        std::string message;
    };
    // A readable file without data has a sentence of its own; the other cases share one sentence
    // and differ in the reason. A missing folder gives the same reason as a missing file.
    const CaseT cases[] = {
        {empty, "Die Datei \"" + empty + "\" enthält keine Daten."},
        {missing, "Die Datei \"" + missing + unreadable + "Datei nicht gefunden."},
        {dir.file("none/missing.hvk"),
         "Die Datei \"" + dir.file("none/missing.hvk") + unreadable + "Datei nicht gefunden."},
        {folder, "Die Datei \"" + folder + unreadable + "Das ist ein Ordner, keine Datei."},
        {others[0].path, "Die Datei \"" + others[0].path + unreadable +
                             "Das ist keine gewöhnliche Datei, sondern eine benannte Pipe "
                             "(FIFO)."},
        {others[1].path, "Die Datei \"" + others[1].path + unreadable +
                             "Das ist keine gewöhnliche Datei, sondern ein Gerät."},
    };
    // All cases run on one window, so each opening after the first also shows that a failure does
    // not spoil the next attempt.
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.file);
        window->OpenFile(UnicodeString(c.file));
        EXPECT_EQ(window->GetState(), ReplayTimelineT::stClosed);
        EXPECT_FALSE(window->IsRecordingOpen());
        EXPECT_EQ(Message().rfind(c.message, 0), 0u) << Message();
        EXPECT_EQ(window->PageControl1->ActivePage(), window->TabSheet_Info);
        EXPECT_FALSE(window->TabSheet_Grafik->TabVisible());
        // The play button stays off.
        EXPECT_FALSE(window->VrMediaButton_Play->Enabled());
    }
    // Checked after the loop, so this covers the colour left by the last case, the device.
    EXPECT_EQ(window->VrDisplay_ReplayControl->Color(), kRed);
}

// A note about the end of the file is read on the "Info" page, which stays in
// front on the main window's replay page, whether or not opening a file
// brings up the navigator.
TEST_F(TimelineWindowTest, AnEndNoteKeepsTheInfoPageInFrontOnTheReplayPage) {
    struct CaseT {
        const char* what;
        bool showNavigator;
        bool damaged; // zeros appended; else the last data packet torn
    };
    const CaseT cases[] = {
        {"torn, navigator shown on opening", true, false},
        {"zeros appended, navigator not shown on opening", false, true},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        KitOptionsT o;
        o.cycles = 16;
        const std::string file = Record(o, c.damaged ? "damaged" : "torn");
        // Taken before the file is resized, because the warning names the first damaged byte,
        // which is the old size. A file of 10000 bytes grows to 14096 and the note says byte
        // 10000.
        const std::uint64_t size = std::filesystem::file_size(file);
        // CutFile sets a size and can lengthen a file too, with zeros filling the new part. The
        // torn case keeps 20 bytes of the last data packet, so that packet has begun but is not
        // whole.
        CutFile(file, c.damaged ? size + 4096 : LastPacketAt(file, HVK::ptData) + 20);
        const std::string note = c.damaged ? "Warnung: Datei ist am Ende beschädigt ab Byte " +
                                                 std::to_string(size) + "."
                                           : "Warnung: Datei ist vorzeitig zu Ende.";
        window->CheckBox_ShowTimeLine->SetChecked(c.showNavigator);
        // The first case leaves the page shown. Without the reset the second one would pass even
        // if its opening never asked for the page.
        host.replayPageShown = false;
        window->OpenFile(UnicodeString(file));

        ASSERT_EQ(window->GetState(), ReplayTimelineT::stPaused) << Message();
        EXPECT_TRUE(window->IsRecordingOpen());
        EXPECT_TRUE(Contains(Message(), "\n" + note)) << Message();
        EXPECT_TRUE(host.replayPageShown);
        EXPECT_EQ(window->PageControl1->ActivePage(), window->TabSheet_Info);
        EXPECT_TRUE(window->TabSheet_Grafik->TabVisible());
    }
}

TEST_F(TimelineWindowTest, TornTailOpensWithAWarningLineAndPlaysToItsLastWholePacket) {
    KitOptionsT o;
    o.cycles = 16;
    const std::string file = Record(o);
    const std::uint64_t last = LastPacketAt(file, HVK::ptData);
    CutFile(file, last + 20);
    window->OpenFile(UnicodeString(file));

    ASSERT_EQ(window->GetState(), ReplayTimelineT::stPaused) << Message();
    ExpectDisplay(kOk, kOkShadow, kOk);
    EXPECT_TRUE(Contains(Message(), "wurde geöffnet.")) << Message();
    EXPECT_TRUE(Contains(Message(), "Warnung: Datei ist vorzeitig zu Ende.")) << Message();

    window->VrMediaButton_Play->Click();
    // While playing at normal speed the step button switches to maximum speed, so play has to be
    // clicked first. From paused it would ask for a single step.
    window->VrMediaButton_Step->Click();
    ASSERT_EQ(window->GetState(), ReplayTimelineT::stMaximum);
    // PlayOut gives up after 1000 ticks, so a replay stuck at the torn packet fails the next check
    // and does not hang the test.
    PlayOut();
    EXPECT_EQ(window->GetState(), ReplayTimelineT::stEnd);
    EXPECT_EQ(window->VrDisplay_ReplayControl->Color(), kOk);
    EXPECT_GT(window->GetPositionSeconds(), 0.5);
}

TEST_F(TimelineWindowTest, FileStateTextsAndColours) {
    const std::string file = SmallRecording();
    window->OpenFile(UnicodeString(file));
    ASSERT_EQ(window->GetState(), ReplayTimelineT::stPaused);
    const std::string warning = "Warnung: Neues Datei-Format. Es werden nicht alle Informationen "
                                "aus der Datei ausgewertet. Ein Softwareupdate wird empfohlen. ";
    struct CaseT {
        int code;
        std::string text;
        bool red;
    };
    // Codes combine. 24 is 16 + 8 and yields the damage text followed by the processing text. From
    // 32 upwards the multiple of 32 decides: 103 is 96 + 7, and although 2 and 4 have texts of
    // their own, just the one for 96 appears. 32, 288, 480 and 512 share the general read error.
    const CaseT cases[] = {
        {0, "", false},
        {2, warning, false},
        {4, "Die Datei ist beschädigt. Verarbeitung ist nicht möglich. ", true},
        {16, "Fehler bei der Verarbeitung der Daten.", true},
        {24,
         "Die Datei ist beschädigt. Verarbeitung ist nicht möglich. Fehler bei der Verarbeitung "
         "der Daten.",
         true},
        {96 + 7, "Unbekanntes Datei-Format. Ein Softwareupdate wird empfohlen. ", true},
        {160, "Fehlerhaftes Datei-Format.", true},
        {256, "Fehlerhaftes Datei-Format.", true},
        {320, "Datei nicht gefunden.", true},
        {352, "Datei lässt sich nicht lesen.", true},
        {384, "Datei ist vorzeitig zu Ende.", true},
        {416, "Datei lässt sich nicht schreiben.", true},
        {448, "Fehler beim Schreiben der Datei.", true},
        {32, "Fehler beim Lesen der Datei.", true},
        {288, "Fehler beim Lesen der Datei.", true},
        {480, "Fehler beim Lesen der Datei.", true},
        {512, "Fehler beim Lesen der Datei.", true},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.code);
        // An error case closes the window, so each round starts again from paused. Otherwise a
        // later error could not be seen to stop anything.
        window->SetState(ReplayTimelineT::stPaused);
        // Has to follow SetState, because the graph tab is hidden while the window is closed and
        // could not be brought to the front.
        window->PageControl1->SetActivePage(window->TabSheet_Grafik);
        window->ShowFileState(c.code);
        EXPECT_EQ(Message(), c.text);
        EXPECT_EQ(window->VrDisplay_ReplayControl->Color(), c.red ? kRed : kOk);
        EXPECT_EQ(window->VrDisplay_ReplayControl->ShadowColor1, c.red ? kRed : kOkShadow);
        EXPECT_EQ(window->Label_ErrorMessage->Font().Color, c.red ? clRed : clWindowText);
        // Errors stop the replay; a warning leaves state and page alone.
        EXPECT_EQ(window->GetState(),
                  c.red ? ReplayTimelineT::stClosed : ReplayTimelineT::stPaused);
        // Of the codes in the table this picks 2, the warning. It must leave the user on the graph
        // page chosen above.
        if (c.code >= 1 && c.code <= 3) {
            EXPECT_EQ(window->PageControl1->ActivePage(), window->TabSheet_Grafik);
        }
    }
}

TEST_F(TimelineWindowTest, TransportBarFollowsThePlayState) {
    const std::string file = SmallRecording();
    window->OpenFile(UnicodeString(file));
    struct RowT {
        int state;
        bool open, prev, play, step, next;
        int playGlyph, stepGlyph;
        const char* playHint;
        const char* stepHint;
    };
    // While playing, the step button shows the speed it would switch to: at normal speed (4) it
    // offers maximum, at maximum (5) it carries the play glyph and offers normal. At the end (1)
    // going back and opening another file stay possible, but playing on does not.
    const RowT rows[] = {
        {0, true, false, false, false, false, 1, 11, "Daten abspielen", "Einzelschritt"},
        {1, true, true, false, false, false, 1, 11, "Daten abspielen", "Einzelschritt"},
        {2, true, true, true, true, true, 1, 11, "Daten abspielen", "Einzelschritt"},
        {3, false, false, false, false, false, 1, 11, "Daten abspielen", "Einzelschritt"},
        {4, false, true, true, true, true, 2, 6, "Pause",
         "Mit maximaler Geschwindigkeit abspielen"},
        {5, false, true, true, true, true, 2, 1, "Pause", "Mit normaler Geschwindigkeit abspielen"},
        {6, false, false, false, false, false, 2, 11, "Pause", "Einzelschritt"},
    };
    // The rows run in order on one window, so each also checks leaving the state before it. Row 6,
    // for example, must put the step glyph back to 11 after row 5 set it to 1.
    for (const RowT& r : rows) {
        SCOPED_TRACE(r.state);
        window->SetState(r.state);
        EXPECT_EQ(window->VrMediaButton_OnOff->Enabled(), r.open);
        EXPECT_EQ(window->VrMediaButton_Prev->Enabled(), r.prev);
        EXPECT_EQ(window->VrMediaButton_Play->Enabled(), r.play);
        EXPECT_EQ(window->VrMediaButton_Step->Enabled(), r.step);
        EXPECT_EQ(window->VrMediaButton_Next->Enabled(), r.next);
        EXPECT_EQ(window->VrMediaButton_Play->ButtonType(), r.playGlyph);
        EXPECT_EQ(window->VrMediaButton_Step->ButtonType(), r.stepGlyph);
        EXPECT_EQ(window->VrMediaButton_Play->Hint.ToUtf8(), r.playHint);
        EXPECT_EQ(window->VrMediaButton_Step->Hint.ToUtf8(), r.stepHint);
        // Browsing the recording only while paused or at the end.
        const bool browsing = r.state == 1 || r.state == 2;
        EXPECT_EQ(window->timeNavigator.enabled, browsing);
        for (TControl* popup : {static_cast<TControl*>(window->BitBtn_Comment),
                                static_cast<TControl*>(window->BitBtn_Masks),
                                static_cast<TControl*>(window->BitBtn_Export)}) {
            // A missing control ends the test here, before the pointer is used.
            ASSERT_NE(popup, nullptr);
            EXPECT_EQ(popup->Enabled(), browsing) << popup->Name().ToUtf8();
        }
        // Outside browsing the comment buttons are off; "Speichern" follows
        // the reader's flag (nothing changed here).
        if (!browsing) {
            EXPECT_FALSE(window->Button_EditComment->Enabled());
        }
        EXPECT_FALSE(window->Button_SaveComments->Enabled());
        EXPECT_EQ(window->TabSheet_Grafik->TabVisible(), r.state != 0);
    }
    // Busy with a long operation: every button off, the glyphs as they were.
    window->SetState(ReplayTimelineT::stMaximum);
    window->SetState(ReplayTimelineT::stExporting);
    EXPECT_FALSE(window->VrMediaButton_OnOff->Enabled());
    EXPECT_FALSE(window->VrMediaButton_Play->Enabled());
    EXPECT_EQ(window->VrMediaButton_Play->ButtonType(), 2);
    EXPECT_EQ(window->VrMediaButton_Step->ButtonType(), 1);
}

TEST_F(TimelineWindowTest, PlayStepAndMaximumSpeedThroughTheReplayLoop) {
    KitOptionsT o;
    o.cycles = 16;
    window->OpenFile(UnicodeString(Record(o)));
    ASSERT_EQ(window->GetState(), ReplayTimelineT::stPaused);
    HVKInStreamerT* reader = window->GetStreamer();

    // Paused: a tick reads nothing.
    const std::uint64_t start = reader->target;
    Tick();
    EXPECT_EQ(reader->target, start);
    EXPECT_EQ(daqHost.CountSentToAll(kCycleCommand), 0);

    // One step: one complete cycle, then paused again.
    window->VrMediaButton_Step->Click();
    EXPECT_EQ(window->GetState(), ReplayTimelineT::stSingleStep);
    Tick();
    EXPECT_EQ(window->GetState(), ReplayTimelineT::stPaused);
    EXPECT_EQ(daqHost.CountSentToAll(kCycleCommand), 1);
    EXPECT_GT(reader->target, start);
    // The expected text is built from the real position, with half a microsecond added as
    // rounding. The fixed "00:00:00." in front holds because one cycle of 0.125 s stays below a
    // second.
    EXPECT_EQ(
        TimeText(),
        std::string("00:00:00.") +
            SecondsT(window->GetPositionSeconds() + 5e-7).asString(SecondsT::print_ms).bytes());

    // Normal speed: a cycle a tick; the play button now pauses.
    window->VrMediaButton_Play->Click();
    EXPECT_EQ(window->GetState(), ReplayTimelineT::stNormal);
    Tick();
    Tick();
    // The counter runs on from the single step: 1 + 2 ticks = 3. The paused tick at the beginning
    // added nothing.
    EXPECT_EQ(daqHost.CountSentToAll(kCycleCommand), 3);
    window->VrMediaButton_Play->Click();
    EXPECT_EQ(window->GetState(), ReplayTimelineT::stPaused);

    // Maximum speed plays to the end within one tick.
    window->VrMediaButton_Play->Click();
    window->VrMediaButton_Step->Click();
    EXPECT_EQ(window->GetState(), ReplayTimelineT::stMaximum);
    // Pressing step twice goes to normal and back to maximum, which shows that the button toggles
    // between the two speeds without pausing.
    window->VrMediaButton_Step->Click();
    EXPECT_EQ(window->GetState(), ReplayTimelineT::stNormal);
    window->VrMediaButton_Step->Click();
    Tick();
    EXPECT_EQ(window->GetState(), ReplayTimelineT::stEnd);
    // The end is reached inside the loop of that one tick. A busy mark left behind would make the
    // loop look as if it were still running.
    EXPECT_FALSE(manager->LoopBusy());
    EXPECT_TRUE(window->Button_ReadNextFile->Visible());
    // At the last cycle that starts within the recording.
    EXPECT_LE(window->GetPositionSeconds(), reader->GetEndSeconds());
    // The position must lie within one cycle of the end: for an end at 2.0 s, from 1.875 s to 2.0
    // s. The 1e-9 absorbs rounding.
    EXPECT_GE(window->GetPositionSeconds() + 0.125 + 1e-9, reader->GetEndSeconds());
    EXPECT_FALSE(window->VrMediaButton_Play->Enabled());
}

TEST_F(TimelineWindowTest, PlayingPausesInTheCycleThatPassesANoteWhenAsked) {
    KitOptionsT o;
    o.cycles = 32;
    o.comments = {{0, "am Anfang", 4}, {12, "Mitte", 4}};
    window->OpenFile(UnicodeString(Record(o)));
    ASSERT_EQ(window->GetState(), ReplayTimelineT::stPaused);
    ASSERT_EQ(window->comments.size(), 2u);
    const double note = window->comments.back()->GetBegin().seconds;
    // Makes sure the later note is well away from the start, since one near 0 s could not show a
    // pause in mid-play.
    ASSERT_GT(note, 0.5);
    ASSERT_NE(window->MenuItem_AbortPlayAtNotes, nullptr);

    // Not ticked: plays through to the end.
    window->SetState(ReplayTimelineT::stNormal);
    PlayOut();
    EXPECT_EQ(window->GetState(), ReplayTimelineT::stEnd);

    // Ticked: the note at 0 s is passed over, the timed one pauses the cycle
    // that reaches it, and playing on goes past it.
    window->SeekToPosition(0.0);
    window->MenuItem_AbortPlayAtNotes->SetChecked(true);
    window->SetState(ReplayTimelineT::stNormal);
    PlayOut();
    EXPECT_EQ(window->GetState(), ReplayTimelineT::stPaused);
    const double now = window->GetPositionSeconds();
    // Together the two bounds say that the pause falls in the very cycle that reaches the note.
    // For a note at 1.5 s the position may be from 1.5 s up to, but not including, 1.625 s.
    EXPECT_GE(now + 1e-6, note);
    EXPECT_LT(now - 0.125, note);
    // Playing on starts at or just past the note with the menu item still ticked. If the same note
    // counted again, the replay would pause at once and never reach the end.
    window->SetState(ReplayTimelineT::stMaximum);
    PlayOut();
    EXPECT_EQ(window->GetState(), ReplayTimelineT::stEnd);
}

TEST_F(TimelineWindowTest, WithoutActiveInputsACycleMovesAnEighthOfASecondAtEightPerSecond) {
    window->OpenFile(UnicodeString(SmallRecording()));
    HVKInStreamerT* reader = window->GetStreamer();
    window->SetState(ReplayTimelineT::stNormal);
    const std::uint64_t before = reader->target;
    // Calls the end of a cycle directly with 8 cycles a second and no active input. No tick runs,
    // so the whole move of the target comes from this call.
    window->FinishCycle(8, false);
    // An eighth of a second is 65536000 target units, which makes 524288000 units a second.
    EXPECT_EQ(reader->target - before, 65536000u);
    EXPECT_EQ(window->GetState(), ReplayTimelineT::stNormal);
}

TEST_F(TimelineWindowTest, TimeDisplayShowsHoursMinutesSecondsAndMilliseconds) {
    // 3725.5 s is 3600 + 2 * 60 + 5 + 0.5, so each field gets a different value and swapped fields
    // would show.
    window->ShowReplayTime(3725.5, false);
    EXPECT_EQ(window->Label_ReplayControl->Caption().ToUtf8(), "01:02:05");
    EXPECT_EQ(window->Label_ReplayMilliSeconds->Caption().ToUtf8(), ".500");
    EXPECT_TRUE(window->Label_ReplayMilliSeconds->Visible());
    // Just below a whole second rounds up; a negative time is ignored.
    window->ShowReplayTime(59.9999996, false);
    EXPECT_EQ(TimeText(), "00:01:00.000");
    // Ignored means that the text of the call before stays, so this step relies on the
    // 00:01:00.000 set just above.
    window->ShowReplayTime(-0.5, false);
    EXPECT_EQ(TimeText(), "00:01:00.000");
    // Hours are not wrapped at a day.
    window->ShowReplayTime(26 * 3600.0, false);
    EXPECT_EQ(window->Label_ReplayControl->Caption().ToUtf8(), "26:00:00");
}

TEST_F(TimelineWindowTest, WallClockIsTheRecordedTimeWhileARecordingIsReadable) {
    // Read once and compared almost exactly further down, which works because the rig's manual
    // clock does not advance by itself.
    const TDateTime system = WallClockT().now();
    // The reader without a recording cannot read: the system time.
    EXPECT_DOUBLE_EQ(double(window->GetWallClock().now()), double(system));

    KitOptionsT o;
    o.cycles = 16;
    o.wallClockCycles = {0};
    window->OpenFile(UnicodeString(Record(o)));
    ASSERT_EQ(window->GetState(), ReplayTimelineT::stPaused);
    // Times are in days here, so the tolerance of 1e-6 is about 86 ms.
    EXPECT_NEAR(double(window->GetWallClock().now()), o.wallClockStart, 1e-6);
    window->SeekTo(0.5, false);
    // Half a second is about 5.8e-6 days. The tolerance of 2e-6 is smaller than that, so a clock
    // that had not followed the seek would fail.
    EXPECT_NEAR(double(window->GetWallClock().now()) - o.wallClockStart, 0.5 / 86400.0, 2e-6);

    // A broken reader falls back to the system clock.
    window->GetStreamer()->status = 352;
    EXPECT_DOUBLE_EQ(double(window->GetWallClock().now()), double(system));
    // And so does no reader at all.
    window->CloseRecording();
    EXPECT_EQ(window->GetStreamer(), nullptr);
    EXPECT_DOUBLE_EQ(double(window->GetWallClock().now()), double(system));
    // No check follows: the call must simply get through with no reader to ask for a time.
    window->ShowReplayTime(1.0, true);
}

TEST_F(TimelineWindowTest, ALanguageChangeTranslatesTheWindowAgain) {
    host.language = "en";
    // Both settings are needed: the host answers the window's question for the language, while
    // UseLanguage switches the texts that are looked up.
    UseLanguage("en");
    window->TranslateTexts();
    // The English texts are copied and German is set again before the first check, so a failed
    // check cannot leave the language switched for later tests.
    const std::string message = Message();
    const std::string button = window->Button_ReadNextFile->Caption().ToUtf8();
    const std::string check = window->CheckBox_ShowTimeLine->Caption().ToUtf8();
    host.language = "de";
    UseLanguage("de");
    window->TranslateTexts();
    EXPECT_EQ(message, "Please open a measurement file.");
    EXPECT_EQ(button, "Read follow-on file");
    EXPECT_EQ(check, "Show the navigator automatically when a file is opened.");
    EXPECT_EQ(Message(), "Bitte öffnen Sie eine Messwertdatei.");
    EXPECT_EQ(window->Button_ReadNextFile->Caption().ToUtf8(), "Folgedatei einlesen");
}

TEST_F(TimelineWindowTest, WallClockAxisModeOutlivesTheReaderWithoutUsingItsMemory) {
    KitOptionsT o;
    o.cycles = 16;
    o.wallClockCycles = {0};
    const std::string file = Record(o);
    window->OpenFile(UnicodeString(file));
    window->SetWallClockAxis(true);
    HVKInStreamerT* first = window->GetStreamer();
    // The navigator points into the reader's own history and owns no copy, so the pointer is good
    // just as long as that reader lives.
    ASSERT_EQ(window->timeNavigator.get_wall_clock(), &first->history.wallClock);
    window->ShowReplayTime(0.5, false);
    EXPECT_FALSE(window->Label_ReplayMilliSeconds->Visible());
    EXPECT_EQ(window->Label_ReplayControl->Caption(),
              TimeToStr(first->history.wallClock.sec_to_date_time(SecondsT(0.5))));

    // A failed opening shows the time between closing and the new reader:
    // the old memory is gone, the mode stays.
    window->OpenFile(UnicodeString(dir.file("missing.hvk")));
    EXPECT_EQ(window->timeNavigator.get_wall_clock(), nullptr);
    EXPECT_TRUE(window->IsWallClockAxis());
    // With no wall clock attached the display falls back to plain replay time, although the mode
    // is still on.
    EXPECT_EQ(TimeText(), "00:00:00.000");

    // The next recording gets its own memory attached.
    window->OpenFile(UnicodeString(file));
    ASSERT_EQ(window->GetState(), ReplayTimelineT::stPaused);
    EXPECT_EQ(window->timeNavigator.get_wall_clock(), &window->GetStreamer()->history.wallClock);
    EXPECT_FALSE(window->Label_ReplayMilliSeconds->Visible());
}

TEST_F(TimelineWindowTest, WindowDrawnToPng) {
    window->OpenFile(UnicodeString(SmallRecording()));
    window->SetState(ReplayTimelineT::stPaused);
    window->ShowReplayTime(0.25, false);
    const UnicodeString picture = PicturePath("Form_TimeLine.png");
    // The size check below throws if the file does not exist, so a failed drawing has to end the
    // test here.
    ASSERT_TRUE(window->DrawToPng(picture));
    // A rough lower bound that catches an empty or cut-off picture without tying the test to exact
    // pixels.
    EXPECT_GT(std::filesystem::file_size(picture.ToUtf8()), 1000u);
}

} // namespace
