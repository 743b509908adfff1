// Workspace files: what a save writes, what a load restores and in which
// order, the locks, the standard workspace and failures that keep the old
// state.
#include "WorkspaceFixture.h"

#include <algorithm>

namespace korvel_test {
namespace {

using WorkspaceFileTest = WorkspaceTest;

// The round trip sets values, saves, changes them all, then loads, so a setting counts as restored
// only if the load itself put it back. The sensor and the description hang on the second channel,
// so a restore that lands on the wrong channel shows as well.
TEST_F(WorkspaceFileTest, RoundTripRestoresSettingsInstrumentsSensorsAndDescription) {
    StartWithPlugin();
    auto inputs = AddDevice("a", 1234, 2);
    Sensor* sensor = AddSensor("KS80", "77");
    inputs[1]->ConnectSensor(sensor);
    UnicodeString descr = "Lager links";
    inputs[1]->SetChannelDescr(descr);
    ASSERT_NE(CreateOn(inputs[1]), nullptr);
    window->TrackBar_ActSpeed->SetPosition(1);
    window->TrackBar_FilterOrder->SetPosition(3);
    window->RadioButton_WatchFilter->SetChecked(true);
    window->VrNumEdit_dBa->SetValue(-5);
    window->StringGrid_UserFileVars->SetCell(1, 2, "Halle 3");
    window->VrStrEdit_OutStream_File->SetText("Messung");
    window->CheckBox_OutStream2GB->SetChecked(false);
    Form_InsManager->SpeedButton_ActiveOnly->SetDown(true);
    window->GetDescriptionLines()->Add("Zeile eins");
    window->GetDescriptionLines()->Add("Zeile zwei");

    // SaveWorkspace gives 0 on success and a negative number on failure. The saved file becomes
    // the current workspace, and its name is held without the directory.
    ASSERT_EQ(window->SaveWorkspace(File("ws.pws")), 0);
    EXPECT_EQ(Utf8(window->CurrentWorkspace()), "ws.pws");
    const std::string text = Read("ws.pws");
    // rfind with start position 0 can match only at the very beginning, so this demands the UTF-8
    // byte order mark, the General section right behind it and CRLF line ends.
    EXPECT_EQ(text.rfind("\xEF\xBB\xBF[General]\r\n", 0), 0u);
    EXPECT_NE(text.find("\r\n[Sensors]\r\nK2 - Q7 #1234=KS80 77\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n[ChannelDescriptions]\r\nK2 - Q7 #1234=Lager links\r\n"),
              std::string::npos);
    const auto description = text.find("[Description]");
    ASSERT_NE(description, std::string::npos);
    // The search starts at the Description header itself, so a hit could only be the header of a
    // later section.
    EXPECT_EQ(text.find("\r\n[", description), std::string::npos) << "Description comes last";

    // Everything changes, then the file brings it back.
    window->TrackBar_ActSpeed->SetPosition(2);
    // Each value here differs from the stored one: filter order 0 against 3, -7 against -5,
    // "anders" against "Halle 3". With equal values a load that skipped the key would go
    // unnoticed.
    window->TrackBar_FilterOrder->SetPosition(0);
    window->RadioButton_LimitFilter->SetChecked(true);
    window->VrNumEdit_dBa->SetValue(-7);
    window->StringGrid_UserFileVars->SetCell(1, 2, "anders");
    window->VrStrEdit_OutStream_File->SetText("x");
    window->CheckBox_OutStream2GB->SetChecked(true);
    Form_InsManager->SpeedButton_AllOn->SetDown(true);
    // Only the sensor is taken off; the instrument stays open. The single entry expected from
    // InstrumentInputs after the load therefore also shows that loading replaces the open
    // instruments and does not add to them.
    inputs[1]->DisconnectSensor();
    window->GetDescriptionLines()->Clear();
    ASSERT_EQ(window->LoadWorkspace(File("ws.pws")), 0);

    EXPECT_EQ(window->TrackBar_ActSpeed->Position(), 1);
    // The graphic rate is not set directly anywhere in the test. It follows from the restored
    // track bar, where position 1 stands for a rate of 8.
    EXPECT_EQ(window->GetGraphicRate(), 8.0f);
    EXPECT_EQ(window->TrackBar_FilterOrder->Position(), 3);
    EXPECT_TRUE(window->RadioButton_WatchFilter->Checked());
    EXPECT_EQ(window->VrNumEdit_dBa->Value(), -5);
    EXPECT_EQ(Utf8(window->StringGrid_UserFileVars->GetCell(1, 2)), "Halle 3");
    EXPECT_EQ(Utf8(window->VrStrEdit_OutStream_File->Text()), "Messung");
    EXPECT_FALSE(window->CheckBox_OutStream2GB->Checked());
    EXPECT_TRUE(Form_InsManager->SpeedButton_ActiveOnly->Down());
    // This compares pointers: the load has to find the existing sensor object again from the
    // stored text "KS80 77", not make a second one with the same data.
    EXPECT_EQ(inputs[1]->GetSensor(), sensor);
    EXPECT_EQ(Utf8(inputs[1]->GetChannelDescr()), "Lager links");
    EXPECT_EQ(InstrumentInputs(), std::vector<std::string>{"K2 - Q7 #1234"});
    ASSERT_EQ(window->GetDescriptionLines()->Count(), 2);
    EXPECT_EQ(Utf8(window->GetDescriptionLines()->Strings(1)), "Zeile zwei");
}

// A save that breaks off half way must leave the earlier file byte for byte as it was, so the new
// content may not be written straight over the old one.
TEST_F(WorkspaceFileTest, FailedSaveKeepsTheOldFileAndTheCurrentName) {
    StartWithPlugin();
    ASSERT_EQ(window->SaveWorkspace(File("old.pws")), 0);
    const std::string before = Read("old.pws");
    // The limit below leaves 100 bytes beyond the old size. A description line of 5000 characters
    // is sure to exceed that, so the write fails after part of the data could have gone out.
    window->GetDescriptionLines()->Add(std::string(5000, 'x').c_str());
    {
        // The limit is tied to this block, so the comparison and the second save run without it
        // and fail or pass for their own reasons.
        ScopedFileSizeLimitT limit(before.size() + 100);
        EXPECT_LT(window->SaveWorkspace(File("old.pws")), 0);
    }
    EXPECT_EQ(Read("old.pws"), before);
    // A directory that is not there fails too; the current name stays.
    EXPECT_LT(window->SaveWorkspace(File("missing/new.pws")), 0);
    EXPECT_EQ(Utf8(window->CurrentWorkspace()), "old.pws");
}

// The refusal has to come before anything is closed or reset: the instrument opened here must
// still be there after each attempt. No workspace was saved or loaded before, so the current name
// has to stay empty too.
TEST_F(WorkspaceFileTest, LoadOfAFileWithoutGeneralChangesNothing) {
    StartWithPlugin();
    auto inputs = AddDevice("a", 1234);
    ASSERT_NE(CreateOn(inputs[0]), nullptr);
    // The instrument section uses the id 450, which the test plug-in can create. That no
    // instrument is added or replaced is therefore due to the absent General section, not to an
    // unknown type.
    tmp.write("nogeneral.pws",
              "[Instrument 1]\r\nIDNr=450\r\n\r\n[Description]\r\nLineCount=0\r\n");
    tmp.write("empty.pws", "");
    for (const char* name : {"nogeneral.pws", "empty.pws", "absent.pws"}) {
        EXPECT_EQ(window->LoadWorkspace(File(name)), -103) << name;
        EXPECT_EQ(InstrumentInputs().size(), 1u) << name;
    }
    EXPECT_TRUE(window->CurrentWorkspace().IsEmpty());
}

TEST_F(WorkspaceFileTest, AFileThatIsNoWorkspaceIsSaidToBeUnreadableAndChangesNothing) {
    StartWithPlugin();
    auto inputs = AddDevice("a", 1234);
    ASSERT_NE(CreateOn(inputs[0]), nullptr);
    std::string noise;
    std::uint32_t seed = 12345;
    for (int i = 0; i < 3000; ++i) {
        // A fixed seed gives the same bytes on every run, so a failure can be repeated. The
        // arithmetic is unsigned and wraps by definition; the top byte is taken because the low
        // bits of such a generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        noise += static_cast<char>(seed >> 24);
    }
    // A General section alone is not enough: MajorVersion must be present and be a number.
    // "noversion.pws" lacks the key, "badversion.pws" has letters in it, and "cut.pws" ends inside
    // the section header.
    const std::vector<std::pair<const char*, std::string>> files = {
        {"noise.pws", noise},
        {"noversion.pws", "[General]\r\nUpdateSpeed=1\r\nOpenInstruments=1\r\n"
                          "[Instrument 1]\r\nIDNr=450\r\n"},
        {"badversion.pws", "[General]\r\nMajorVersion=abc\r\nUpdateSpeed=1\r\n"},
        {"cut.pws", "[Gene"},
        {"empty.pws", ""},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        tmp.write(name, bytes);
        // The question log is cleared for each file, so the count of one below belongs to this
        // load and not to the ones before it.
        DialogService().Reset();
        EXPECT_EQ(window->LoadWorkspace(File(name)), -103);
        EXPECT_EQ(InstrumentInputs().size(), 1u);
        // Nothing in the test moves the track bar, so 2 is its position before the load. Two of
        // the files carry UpdateSpeed=1 and must not get as far as applying it.
        EXPECT_EQ(window->TrackBar_ActSpeed->Position(), 2);
        ASSERT_EQ(DialogService().Asked().size(), 1u);
        const TDialogQuestion& box = DialogService().Asked()[0];
        EXPECT_EQ(box.Caption, "Info");
        // OK as the sole button makes this a message, not a choice: the load has already been
        // given up when it appears.
        EXPECT_EQ(box.Buttons, std::vector<int>{IDOK});
        EXPECT_EQ(Utf8(box.Text),
                  "Der gespeicherte Arbeitsplatz kann nicht vollständig wiederhergestellt "
                  "werden. \r\nDie Datei konnte nicht gelesen werden: " +
                      tmp.file(name));
    }
    EXPECT_TRUE(window->CurrentWorkspace().IsEmpty());
    // A workspace that is not there says nothing.
    DialogService().Reset();
    // The return code is -103 as for an unreadable file, so a caller cannot tell the two apart by
    // it. The difference lies in the message box, which a missing file does not raise.
    EXPECT_EQ(window->LoadWorkspace(File("absent.pws")), -103);
    EXPECT_TRUE(DialogService().Asked().empty());
}

TEST_F(WorkspaceFileTest, AWorkspaceReadInPartNamesWhatWasSkipped) {
    StartWithPlugin();
    auto inputs = AddDevice("a", 1234, 2);
    ASSERT_NE(CreateOn(inputs[0]), nullptr);
    ASSERT_NE(CreateOn(inputs[1]), nullptr);
    ASSERT_EQ(window->SaveWorkspace(File("whole.pws")), 0);
    const std::string whole = Read("whole.pws");
    DialogService().Reset();
    ASSERT_EQ(window->LoadWorkspace(File("whole.pws")), 0);
    EXPECT_TRUE(DialogService().Asked().empty()) << "a whole workspace reads silently";

    // Cut in the middle of the second instrument's section header, as an
    // interrupted copy leaves it.
    const auto second = whole.find("[Instrument 2]");
    ASSERT_NE(second, std::string::npos);
    // The header keeps its first 8 characters, "[Instrum", and has no closing bracket or line end.
    // General still announces two instruments, so one cut leads to two reports: an unreadable line
    // and an instrument without its section.
    const std::string cut = whole.substr(0, second + 8);
    const int lastLine = static_cast<int>(std::count(cut.begin(), cut.end(), '\n')) + 1;
    tmp.write("cut.pws", cut);
    DialogService().Reset();
    // A partial restore still counts as success. The result is 0 and the message box is the place
    // where the loss is told.
    EXPECT_EQ(window->LoadWorkspace(File("cut.pws")), 0);
    EXPECT_EQ(InstrumentInputs(), std::vector<std::string>{"K1 - Q7 #1234"});
    ASSERT_EQ(DialogService().Asked().size(), 1u);
    EXPECT_EQ(DialogService().Asked()[0].Caption, "Info");
    EXPECT_EQ(Utf8(DialogService().Asked()[0].Text),
              "Der gespeicherte Arbeitsplatz kann nicht vollständig wiederhergestellt werden. "
              "\r\nDatei: " +
                  tmp.file("cut.pws") + "\r\nÜbersprungen: unlesbare Zeilen " +
                  std::to_string(lastLine) +
                  "\r\nÜbersprungen: gespeicherte Instrumente ohne ihren Abschnitt "
                  "[Instrument n]: 2");

    // Lines the reader cannot take, a channel setting that is no number, a
    // view whose section is gone.
    tmp.write("hand.pws", "[General]\r\nMajorVersion=1\r\nViews=3\r\n"
                          "garbage without equals\r\n\xff\xfe\xfd\r\n"
                          "[View 2]\r\nInstruments=0\r\n"
                          "[ChannelHPConfig]\r\nK1 - Q7 #1234=viel\r\n");
    DialogService().Reset();
    EXPECT_EQ(window->LoadWorkspace(File("hand.pws")), 0);
    ASSERT_EQ(DialogService().Asked().size(), 1u);
    EXPECT_EQ(Utf8(DialogService().Asked()[0].Text),
              "Der gespeicherte Arbeitsplatz kann nicht vollständig wiederhergestellt werden. "
              "\r\nDatei: " +
                  tmp.file("hand.pws") +
                  "\r\nÜbersprungen: unlesbare Zeilen 4-5"
                  "\r\nÜbersprungen: [ChannelHPConfig] K1 - Q7 #1234=viel"
                  "\r\nÜbersprungen: Ansichten ohne ihren Abschnitt [View n]: 1, 3");
}

// A LineCount that does not fit is not trimmed to the lines that exist. The description is left
// out as a whole and the count is reported, while the rest of the load goes on and returns 0.
TEST_F(WorkspaceFileTest, ADescriptionCountBeyondItsLinesIsSkippedAndNamed) {
    StartWithPlugin();
    // Two lines stored: a count the section cannot hold is damage, however
    // large (2147483647 looped for ever).
    const struct {
        const char* count;
        std::vector<std::string> lines;
    } cases[] = {
        {"2", {"erste", "zweite"}},
        {"3", {}},
        {"20000", {}},
        {"-5", {}},
    };
    // The order of the cases matters: the first leaves two lines in the description. The next one,
    // with a count of 3, expects none, which shows that a load empties the old description even if
    // the stored one is skipped.
    for (const auto& c : cases) {
        // The section holds L0 and L1 in every round and only the count changes. 2 fits, 3 is one
        // too many, and a negative count is refused as well.
        tmp.write("d.pws", std::string("[General]\r\nMajorVersion=1\r\n[Description]\r\n"
                                       "LineCount=") +
                               c.count + "\r\nL0=erste\r\nL1=zweite\r\n");
        DialogService().Reset();
        EXPECT_EQ(window->LoadWorkspace(File("d.pws")), 0);
        std::vector<std::string> read;
        for (int i = 0; i < window->GetDescriptionLines()->Count(); ++i)
            read.push_back(Utf8(window->GetDescriptionLines()->Strings(i)));
        EXPECT_EQ(read, c.lines) << c.count;
        if (c.lines.empty()) {
            ASSERT_EQ(DialogService().Asked().size(), 1u) << c.count;
            EXPECT_EQ(Utf8(DialogService().Asked()[0].Text),
                      "Der gespeicherte Arbeitsplatz kann nicht vollständig wiederhergestellt "
                      "werden. \r\nDatei: " +
                          tmp.file("d.pws") +
                          "\r\nÜbersprungen: [Description] LineCount=" + c.count);
        } else {
            EXPECT_TRUE(DialogService().Asked().empty()) << c.count;
        }
    }
}

// The summary of a restore that skipped part of the file, as the user reads
// it: the first sentence, the file, then one line per skipped part.
std::string SkippedText(const std::string& file, const std::vector<std::string>& skipped) {
    std::string text = "Der gespeicherte Arbeitsplatz kann nicht vollständig wiederhergestellt "
                       "werden. \r\nDatei: " +
                       file;
    for (const std::string& line : skipped)
        text += "\r\nÜbersprungen: " + line;
    return text;
}

// The lines of a section as a save writes them, up to its empty line.
std::string SectionText(const std::string& file, const std::string& section) {
    // The line break in front is part of the search, so the section name must start a line. The
    // first section of a file follows the byte order mark directly and would give an empty result.
    const auto at = file.find("\r\n[" + section + "]\r\n");
    if (at == std::string::npos)
        return "";
    const auto end = file.find("\r\n\r\n", at + 2);
    // Starting at at + 2 drops the leading line break, and the length end - at takes in the one
    // that closes the last line. With at = 10 and end = 50 the text runs from 12 to 51. Without an
    // empty line the rest of the file is returned.
    return file.substr(at + 2, end == std::string::npos ? std::string::npos : end - at);
}

TEST_F(WorkspaceFileTest, AnInstrumentWithoutItsPlugInIsNamedAndKeptByEverySave) {
    StartWithPlugin();
    auto inputs = AddDevice("a", 1234, 2);
    ASSERT_NE(CreateOn(inputs[0]), nullptr);
    ASSERT_EQ(window->SaveWorkspace(File("live.pws")), 0);
    const std::string live = Read("live.pws");
    const std::string liveSection = SectionText(live, "Instrument 1");
    // An empty section would make the later comparison with the saved file meaningless, since
    // SectionText also returns an empty text when it finds nothing.
    ASSERT_FALSE(liveSection.empty());

    // A stored scope, whose plug-in this program does not have, in front of
    // the live instrument; its values as another program version wrote them.
    const std::string body = "IDNr=301\r\nVersion=2.1\r\nInput 0=K2 - Q7 #1234\r\n"
                             "Titel=Lüfter = links\r\nLeer=\r\nNumRI=0\r\n";
    std::string mixed = live;
    const auto general = mixed.find("OpenInstruments=1\r\n");
    ASSERT_NE(general, std::string::npos);
    // The count has to grow with the added section. 19 is the length of "OpenInstruments=1" plus
    // its two line end characters, so exactly that line is exchanged.
    mixed.replace(general, 19, "OpenInstruments=2\r\n");
    const auto first = mixed.find("[Instrument 1]\r\n");
    // The 16 characters replaced are the old header with its line end. The new text ends in the
    // header of Instrument 2, so the values of the live instrument, left untouched, now stand
    // under number 2.
    mixed.replace(first, 16, "[Instrument 1]\r\n" + body + "\r\n[Instrument 2]\r\n");
    tmp.write("mixed.pws", mixed);

    DialogService().Reset();
    ASSERT_EQ(window->LoadWorkspace(File("mixed.pws")), 0);
    EXPECT_EQ(InstrumentInputs(), std::vector<std::string>{"K1 - Q7 #1234"});
    ASSERT_EQ(DialogService().Asked().size(), 1u);
    EXPECT_EQ(Utf8(DialogService().Asked()[0].Text),
              SkippedText(tmp.file("mixed.pws"),
                          {"[Instrument 1] Oskel® SE (IDNr=301): kein Plug-in geladen, der "
                           "Abschnitt bleibt beim Speichern erhalten"}));

    // The live instrument comes first, the kept section follows as it was.
    ASSERT_EQ(window->SaveWorkspace(File("saved.pws")), 0);
    const std::string saved = Read("saved.pws");
    EXPECT_NE(saved.find("\r\nOpenInstruments=2\r\n"), std::string::npos);
    // Numbers are given anew at each save. In the loaded file the kept section was 1 and the live
    // one 2; here they have changed places. The kept body must match exactly, including the second
    // equals sign in Titel and the empty Leer.
    EXPECT_EQ(SectionText(saved, "Instrument 1"), liveSection);
    EXPECT_EQ(SectionText(saved, "Instrument 2"), "[Instrument 2]\r\n" + body);
    // And again through another load and save: nothing drifts.
    ASSERT_EQ(window->LoadWorkspace(File("saved.pws")), 0);
    ASSERT_EQ(window->SaveWorkspace(File("again.pws")), 0);
    // Whole files are compared, so this covers the order of the sections and the instrument count
    // along with the kept text.
    EXPECT_EQ(Read("again.pws"), saved);

    // A workspace without such an instrument keeps none of them.
    DialogService().Reset();
    // Kept sections belong to the workspace that was loaded last. If they outlived this load, the
    // next save would write a foreign instrument into the file and it would differ from the first
    // one.
    ASSERT_EQ(window->LoadWorkspace(File("live.pws")), 0);
    EXPECT_TRUE(DialogService().Asked().empty());
    ASSERT_EQ(window->SaveWorkspace(File("live2.pws")), 0);
    EXPECT_EQ(Read("live2.pws"), live);
}

// Two situations must not be mixed up. A missing or broken channel name is damage in the file and
// gets reported; a complete name whose device is absent makes the program ask the user to connect
// that front end.
TEST_F(WorkspaceFileTest, StoredInputsThatNameNoChannelAreSkippedAndNamed) {
    StartWithPlugin();
    AddDevice("a", 1234, 2);
    // The messages name the instrument by its type, so the expected text is taken from the
    // registered type and not written out here.
    const std::string name = Utf8(Form_InsManager->FindType(TestPluginTypes[0])->Name);
    const struct {
        const char* what;
        const char* inputs;
        std::string skipped; // empty: the front end is asked for
    } cases[] = {
        {"no input stored, as a calibrator without one saves it", "Input 0=\r\n",
         name + ": ohne gespeicherten Eingang (Input 0), nicht wiederhergestellt"},
        {"no input key at all", "",
         name + ": ohne gespeicherten Eingang (Input 0), nicht "
                "wiederhergestellt"},
        {"a first input cut inside its name", "Input 0=K1 - Q\r\n",
         name + ": Input 0=K1 - Q ist kein vollständiger Kanalname, nicht wiederhergestellt"},
        {"a further input cut inside its name", "Input 0=K1 - Q7 #1234\r\nInput 1=K\r\n",
         name + ": Input 1=K ist kein vollständiger Kanalname, nicht wiederhergestellt"},
        {"a front end that is not connected", "Input 0=K1 - Q7 #9999\r\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tmp.write("in.pws", std::string("[General]\r\nMajorVersion=1\r\nOpenInstruments=1\r\n"
                                        "[Instrument 1]\r\nIDNr=450\r\n") +
                                c.inputs);
        DialogService().Reset();
        ASSERT_EQ(window->LoadWorkspace(File("in.pws")), 0);
        EXPECT_TRUE(InstrumentInputs().empty());
        ASSERT_EQ(DialogService().Asked().size(), 1u);
        const std::string text = Utf8(DialogService().Asked()[0].Text);
        if (c.skipped.empty()) {
            // Only the part that names the device is checked. Type and number come out of the
            // stored channel name: "K1 - Q7 #9999" becomes "Q7 Nr.9999".
            EXPECT_NE(text.find("folgendes USB-Gerät an: Q7 Nr.9999. "), std::string::npos);
        } else {
            EXPECT_EQ(text, SkippedText(tmp.file("in.pws"), {"[Instrument 1] " + c.skipped}));
        }
    }
}

TEST_F(WorkspaceFileTest, AWorkspaceCutInsideAnInputNameNamesTheCutAndAsksForNoDevice) {
    StartWithPlugin();
    auto inputs = AddDevice("a", 1234, 2);
    ASSERT_NE(CreateOn(inputs[0]), nullptr);
    ASSERT_NE(CreateOn(inputs[1]), nullptr);
    ASSERT_EQ(window->SaveWorkspace(File("whole.pws")), 0);
    const std::string whole = Read("whole.pws");
    // The inner search moves the start to the second instrument's section, so the offset found
    // lies there and the first instrument stays whole in every cut.
    const auto input = whole.find("Input 0=K2 - Q7 #1234", whole.find("[Instrument 2]"));
    ASSERT_NE(input, std::string::npos);
    const std::string name = Utf8(Form_InsManager->FindType(TestPluginTypes[0])->Name);

    // Cut where a serial number still follows, and where none does.
    for (const size_t keep :
         {std::string("Input 0=K2 - Q7 #12").size(), std::string("Input 0=K2 - Q").size()}) {
        // The cut text ends without a line end. "Input 0=K2 - Q7 #12" would otherwise pass for a
        // complete name with serial number 12 and send the user looking for a device that does not
        // exist. The whole last line is therefore dropped, which leaves the section without any
        // Input 0.
        const std::string cut = whole.substr(0, input + keep);
        SCOPED_TRACE(cut.substr(input));
        const int lastLine = static_cast<int>(std::count(cut.begin(), cut.end(), '\n')) + 1;
        tmp.write("cut.pws", cut);
        DialogService().Reset();
        ASSERT_EQ(window->LoadWorkspace(File("cut.pws")), 0);
        EXPECT_EQ(InstrumentInputs(), std::vector<std::string>{"K1 - Q7 #1234"});
        // Exactly one box may appear: the summary. A request to connect a device would be a
        // different text and fail the comparison that follows.
        ASSERT_EQ(DialogService().Asked().size(), 1u);
        EXPECT_EQ(Utf8(DialogService().Asked()[0].Text),
                  SkippedText(tmp.file("cut.pws"),
                              {"abgeschnittene letzte Zeile " + std::to_string(lastLine) +
                                   " [Instrument 2] " + cut.substr(input),
                               "[Instrument 2] " + name +
                                   ": ohne gespeicherten Eingang (Input 0), nicht "
                                   "wiederhergestellt"}));
    }
}

// A count that is too large costs only the list it belongs to. The instrument and the reporter
// that carry it are still created, and the fitting NumCc=1 is not mentioned.
TEST_F(WorkspaceFileTest, CountsBeyondTheirMaximumInInstrumentsAndReportersAreNamed) {
    StartWithPlugin();
    AddDevice("a", 1234, 2);
    // A main instrument's remote instruments and an e-mail reporter's
    // addressees and body lines: each count far beyond its lines.
    tmp.write("counts.pws", "[General]\r\nMajorVersion=1\r\nOpenInstruments=1\r\nOutputs=1\r\n"
                            "[Instrument 1]\r\nIDNr=450\r\nInput 0=K1 - Q7 #1234\r\n"
                            "NumRI=5000\r\n"
                            "[Output_0]\r\nType=1\r\nNumTo=5000\r\nTo_0=a@example.org\r\n"
                            "NumCc=1\r\nCc_0=b@example.org\r\nNumBodyLines=20000\r\n");
    DialogService().Reset();
    ASSERT_EQ(window->LoadWorkspace(File("counts.pws")), 0);
    EXPECT_EQ(InstrumentInputs(), std::vector<std::string>{"K1 - Q7 #1234"});
    EXPECT_EQ(Form_OutManager->Outputs().size(), 1u);
    ASSERT_EQ(DialogService().Asked().size(), 1u);
    // The reports follow the order of the restore, not of the file: the output comes first
    // although its section stands behind the instrument's. Outputs are numbered from 0,
    // instruments from 1.
    EXPECT_EQ(Utf8(DialogService().Asked()[0].Text),
              SkippedText(tmp.file("counts.pws"),
                          {"[Output_0] NumTo=5000", "[Output_0] NumBodyLines=20000",
                           "[Instrument 1] NumRI=5000"}));
}

// An instrument may look at the sensor of its input while it is being created, so the load has to
// connect the stored sensors first. The plug-in's command callback serves as the place to observe
// this.
TEST_F(WorkspaceFileTest, SensorsAreConnectedBeforeTheInstrumentsAreCreated) {
    StartWithPlugin();
    auto inputs = AddDevice("a", 1234, 2);
    Sensor* sensor = AddSensor("KS80", "77");
    Sensor* other = AddSensor("KS80", "78");
    inputs[0]->ConnectSensor(sensor);
    ASSERT_NE(CreateOn(inputs[0]), nullptr);
    ASSERT_EQ(window->SaveWorkspace(File("ws.pws")), 0);
    // A sensor that the workspace does not name goes with the present state.
    inputs[0]->DisconnectSensor();
    // The second channel gets a sensor after the save, so the file knows nothing of it. The load
    // has to take it off again and not merely add the stored connections.
    inputs[1]->ConnectSensor(other);

    Sensor* seenAtCreation = nullptr;
    PluginControl()->OnCommand = [&](TComInstrument*, int) {
        if (!seenAtCreation)
            seenAtCreation = inputs[0]->GetSensor();
    };
    ASSERT_EQ(window->LoadWorkspace(File("ws.pws")), 0);
    // The callback refers to local variables of this test, so it has to be removed before they go
    // out of scope.
    PluginControl()->OnCommand = nullptr;
    EXPECT_EQ(seenAtCreation, sensor);
    EXPECT_NE(inputs[1]->GetSensor(), other);
    EXPECT_EQ(InstrumentInputs().size(), 1u);
}

TEST_F(WorkspaceFileTest, LocksFollowTheLoadedWorkspace) {
    StartWithPlugin();
    tmp.write(
        "locked.pws",
        "[General]\r\nMajorVersion=1\r\nReadOnly=1\r\nWriteProtect=1\r\nSettingsReadOnly=1\r\n");
    // This file sets only ReadOnly to 0 and leaves out the other two lock keys. A key that is
    // absent counts as not locked, which is why the save button comes back below.
    tmp.write("open.pws", "[General]\r\nMajorVersion=1\r\nReadOnly=0\r\n");
    ASSERT_EQ(window->LoadWorkspace(File("locked.pws")), 0);
    EXPECT_TRUE(window->ReadOnlyWorkspace);
    // The element type is spelled out because the controls are of different classes; a plain
    // braced list would have no common type to deduce.
    for (TControl* c : std::initializer_list<TControl*>{
             window->Button_Settings, window->SpeedButton_Sensors, window->VrPowerButton_StartStop,
             window->Button_SaveWorkspace, window->Button_DeleteWorkspace, window->TabSheet_Display,
             window->TabSheet_Info})
        EXPECT_FALSE(c->Enabled()) << Utf8(c->Name());

    ASSERT_EQ(window->LoadWorkspace(File("open.pws")), 0);
    EXPECT_FALSE(window->ReadOnlyWorkspace);
    // The write lock and the settings lock go, the read-only lock stays
    // until the program ends.
    EXPECT_TRUE(window->Button_SaveWorkspace->Enabled());
    EXPECT_TRUE(window->Button_SaveWorkspaceAs->Enabled());
    EXPECT_TRUE(window->TabSheet_Display->Enabled());
    EXPECT_FALSE(window->Button_Settings->Enabled());
    EXPECT_FALSE(window->SpeedButton_Sensors->Enabled());

    // A save writes none of the hand-made keys.
    ASSERT_EQ(window->LoadWorkspace(File("locked.pws")), 0);
    // The save succeeds although the save button is disabled: the lock acts on the controls, not
    // on SaveWorkspace. It writes over the locked file itself, so the hand-made keys are gone from
    // it afterwards.
    ASSERT_EQ(window->SaveWorkspace(File("locked.pws")), 0);
    const std::string text = Read("locked.pws");
    EXPECT_EQ(text.find("WriteProtect"), std::string::npos);
    EXPECT_EQ(text.find("SettingsReadOnly"), std::string::npos);
    EXPECT_EQ(text.find("StartOutputs"), std::string::npos);
}

TEST_F(WorkspaceFileTest, DefaultsAndValuesThatLeaveControlsAlone) {
    StartWithPlugin();
    window->StringGrid_UserFileVars->SetCell(1, 2, "bleibt");
    window->StringGrid_UserFileVars->SetCell(1, 3, "geht");
    Form_DAQManager->SpeedButton_ActiveOnly->SetDown(true);
    tmp.write(
        "hand.pws",
        "[General]\r\nMajorVersion=1\r\nPlaceholder_2=\r\nPlaceholder_3=neu\r\nDevTreeFilter=5\r\n"
        "DataFileName=\r\ndBv=-8,0\r\nAnchorLeft=40\r\n");
    // Empty and unfitting values are treated key by key: an empty placeholder leaves its cell
    // alone, an empty DataFileName gives "Rohdaten", and DevTreeFilter=5 leaves the pressed button
    // down. "-8,0" shows that a decimal comma is read.
    ASSERT_EQ(window->LoadWorkspace(File("hand.pws")), 0);
    EXPECT_EQ(Utf8(window->StringGrid_UserFileVars->GetCell(1, 2)), "bleibt");
    EXPECT_EQ(Utf8(window->StringGrid_UserFileVars->GetCell(1, 3)), "neu");
    EXPECT_TRUE(Form_DAQManager->SpeedButton_ActiveOnly->Down());
    EXPECT_EQ(Utf8(window->VrStrEdit_OutStream_File->Text()), "Rohdaten");
    EXPECT_EQ(window->VrNumEdit_dBv->Value(), -8);
    EXPECT_EQ(window->Left(), 40);
}

TEST_F(WorkspaceFileTest, TemplateExtensionIsRecognisedInAnyCase) {
    const struct {
        const char* name;
        bool isTemplate;
    } cases[] = {{"a.px_wst", true},      {"dir/A.PX_WST", true}, {"a.pws", false},
                 {"a.px_wst.pws", false}, {"px_wst", false},      {"", false}};
    // Only the last extension counts, so "a.px_wst.pws" is no template, and the dot is needed, so
    // "px_wst" alone is none either. A directory in front makes no difference.
    for (const auto& c : cases)
        EXPECT_EQ(TForm_Korvel_RT::IsTemplateFile(c.name), c.isTemplate) << c.name;
}

TEST_F(WorkspaceFileTest, DeletingTheCurrentWorkspaceSavesTheStandardOne) {
    StartWithPlugin();
    const std::string dir = ConfigDir() + "/";
    window->SetWorkspaceDirs(UnicodeString::FromUtf8(ConfigDir()), File("templates"));
    const UnicodeString current = UnicodeString::FromUtf8(dir + "mine.pws");
    ASSERT_EQ(window->SaveWorkspace(current), 0);
    ASSERT_EQ(window->SaveWorkspace(UnicodeString::FromUtf8(dir + "other.pws")), 0);

    // Another file: only the file goes.
    ASSERT_EQ(window->DeleteWorkspace(current), 0);
    EXPECT_FALSE(fs::exists(dir + "mine.pws"));
    EXPECT_EQ(Utf8(window->CurrentWorkspace()), "other.pws");
    EXPECT_FALSE(fs::exists(dir + "Standard Arbeitsplatz.pws"));
    // Now the current file goes. No standard workspace exists yet, so one is saved without a
    // question and becomes the current one.
    ASSERT_EQ(window->DeleteWorkspace(UnicodeString::FromUtf8(dir + "other.pws")), 0);
    EXPECT_FALSE(fs::exists(dir + "other.pws"));
    EXPECT_EQ(Utf8(window->CurrentWorkspace()), "Standard Arbeitsplatz.pws");
    EXPECT_TRUE(fs::exists(dir + "Standard Arbeitsplatz.pws"));

    // With a standard workspace in place the user is asked first; No saves
    // nothing and leaves no current name.
    ASSERT_EQ(window->SaveWorkspace(current), 0);
    // A save does not write the Marker key, so its presence later tells whether this file was left
    // alone or overwritten.
    tmp.write("prog/base/1.9.0/ConfigRT/Standard Arbeitsplatz.pws",
              "[General]\r\nMajorVersion=1\r\nMarker=1\r\n");
    // The answer is queued before the call that asks for it, since the question is put and
    // answered inside DeleteWorkspace.
    DialogService().PushAnswer(IDNO);
    ASSERT_EQ(window->DeleteWorkspace(UnicodeString::FromUtf8(dir + "mine.pws")), 0);
    EXPECT_NE(Read("prog/base/1.9.0/ConfigRT/Standard Arbeitsplatz.pws").find("Marker"),
              std::string::npos);
    EXPECT_TRUE(window->CurrentWorkspace().IsEmpty());
    // The log was not cleared since the start, so a count of one also proves that the two earlier
    // deletions asked nothing.
    ASSERT_EQ(DialogService().Asked().size(), 1u);

    ASSERT_EQ(window->SaveWorkspace(current), 0);
    DialogService().PushAnswer(IDYES);
    ASSERT_EQ(window->DeleteWorkspace(current), 0);
    EXPECT_EQ(Read("prog/base/1.9.0/ConfigRT/Standard Arbeitsplatz.pws").find("Marker"),
              std::string::npos);
}

TEST_F(WorkspaceFileTest, SaveButtonAsksAndFallsBackToSaveAsForShortNames) {
    StartWithPlugin();
    window->SetWorkspaceDirs(UnicodeString::FromUtf8(ConfigDir()), File("templates"));
    ASSERT_EQ(window->SaveWorkspace(UnicodeString::FromUtf8(ConfigDir() + "/abc.pws")), 0);
    const auto before = fs::last_write_time(ConfigDir() + "/abc.pws");
    // The file is dated back by an hour, so that a new save is visible even on a file system with
    // coarse time stamps. After Cancel the time must still lie before the original one, after OK
    // it must have reached it.
    fs::last_write_time(ConfigDir() + "/abc.pws", before - std::chrono::hours(1));

    DialogService().PushAnswer(IDCANCEL);
    window->Button_SaveWorkspace->Click();
    EXPECT_LT(fs::last_write_time(ConfigDir() + "/abc.pws"), before);
    DialogService().PushAnswer(IDOK);
    window->Button_SaveWorkspace->Click();
    EXPECT_GE(fs::last_write_time(ConfigDir() + "/abc.pws"), before);
    EXPECT_EQ(window->OpenWorkspaceDialog, nullptr);
    ASSERT_EQ(DialogService().Asked().size(), 2u);
    EXPECT_EQ(Utf8(DialogService().Asked()[0].Text),
              "Wirklich bisherigen Arbeitsplatz überschreiben?");

    // SaveWorkspace itself accepts the short name "ab" and makes it current. The minimum length is
    // a rule of the button, which opens the save dialog in mode 1 for such a name.
    ASSERT_EQ(window->SaveWorkspace(UnicodeString::FromUtf8(ConfigDir() + "/ab")), 0);
    DialogService().PushAnswer(IDOK);
    window->Button_SaveWorkspace->Click();
    ASSERT_NE(window->OpenWorkspaceDialog, nullptr);
    EXPECT_EQ(window->OpenWorkspaceDialog->Mode, 1);
    window->OpenWorkspaceDialog->Button_EscClick(nullptr);
    ProcessMessages();
}

TEST_F(WorkspaceFileTest, TemplateLoadWritesANewWorkspaceUnlessTemplatesArePreferred) {
    StartWithPlugin();
    tmp.write("Pumpe.px_wst",
              "[General]\r\nMajorVersion=1\r\nUpdateSpeed=1\r\n\r\n[UsedChannels]\r\nCount=0\r\n");
    window->CheckBox_Templates->SetChecked(false);
    ASSERT_EQ(window->LoadWorkspace(File("Pumpe.px_wst")), 0);
    // The second load of the same template finds Pumpe.pws taken and moves on to the next free
    // name, so work saved from the first load is not overwritten.
    ASSERT_EQ(window->LoadWorkspace(File("Pumpe.px_wst")), 0);
    EXPECT_EQ(Utf8(window->CurrentWorkspace()), "Pumpe(1).pws");
    for (const char* name : {"/Pumpe.pws", "/Pumpe(1).pws"}) {
        ASSERT_TRUE(fs::exists(ConfigDir() + name)) << name;
        std::string text = Read("prog/base/1.9.0/ConfigRT" + std::string(name));
        // The template was written without a byte order mark. Its presence here shows that the new
        // workspace comes from a regular save and is not a copy of the template's bytes.
        EXPECT_EQ(text.rfind("\xEF\xBB\xBF[General]", 0), 0u) << name;
    }

    window->CheckBox_Templates->SetChecked(true);
    ASSERT_EQ(window->LoadWorkspace(File("Pumpe.px_wst")), 0);
    // With templates preferred the template itself is the current workspace. No further file may
    // appear, so the next free name, Pumpe(2).pws, must not exist.
    EXPECT_EQ(Utf8(window->CurrentWorkspace()), "Pumpe.px_wst");
    EXPECT_FALSE(fs::exists(ConfigDir() + "/Pumpe(2).pws"));
}

} // namespace
} // namespace korvel_test
