// The settings keys every instrument shares, captions, file-name
// placeholders, the channel reports and the window drawn to a picture.
#include "TestInstrumentWindow.h"

#include "Clock.h"
#include "DateUtils.h"
#include "Dirhelper.h"
#include "SysUtils.h"
#include "ScriptedDeviceT.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

using namespace fundel_window_test;

namespace {

// Tests build their windows through Make and never delete one themselves; TearDown deletes just
// the manager, which serves as the windows' owner and also lists them in its instruments vector.
class InstrumentSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { manager = new TestManager; }
    void TearDown() override { delete manager; }

    // Gives a new window the identity the expectations rely on. Message 102 hands over type 120,
    // which comes back as "IDNr=120" and in the usage map. Message 106 hands over the instance
    // number, which appears in captions and for %i.
    TestInstrument* Make(int instance = 1, int channels = 1) {
        auto* instrument = new TestInstrument(manager, channels);
        manager->instruments.push_back(instrument);
        unsigned type = 120;
        instrument->VirtF(102, &type);
        instrument->VirtF(106, &instance);
        return instrument;
    }

    // As a member it is set up before SetUp runs and goes away after TearDown, so the manager and
    // its windows live entirely under the manual clock.
    ScopedManualClock clock;
    TestManager* manager = nullptr;
};

// The whole list is compared, so an added, missing or moved key fails the test. The values are
// those of a window nobody has touched since Make.
TEST_F(InstrumentSettingsTest, BaseKeysAreWrittenInTheirOrder) {
    TestInstrument* instrument = Make();
    TStringList list;
    EXPECT_EQ(instrument->VirtF(200, &list), 0);
    EXPECT_EQ(Lines(list),
              (std::vector<UnicodeString>{"IDNr=120", "Version=2.1", "Build=7788", "Left=100",
                                          "Top=80", "SizeW=300", "SizeH=200", "State=0",
                                          "Expanded=0", "SwitchedOn=0", "EnumIndex=1", "NumRI=0"}));
}

TEST_F(InstrumentSettingsTest, PositionStateAndViewSurviveARoundTrip) {
    TestInstrument* source = Make();
    // The position differs from the 100 and 80 of a fresh window, so the copy can show 320 and 240
    // only by having read them from the list.
    source->SetBounds(320, 240, 300, 200);
    source->SetWindowState(wsMaximized);
    source->ExpandView();
    // This message is what turns "SwitchedOn=0" of a fresh instrument into the "SwitchedOn=1"
    // expected below.
    source->VirtF(400, nullptr);
    TStringList list;
    source->GetConfiguration(&list);
    // The state is stored as the number of the enumeration value: wsNormal is 0, wsMinimized 1 and
    // wsMaximized 2.
    EXPECT_EQ(list.Values("State"), UnicodeString("2"));
    EXPECT_EQ(list.Values("Expanded"), UnicodeString("1"));
    EXPECT_EQ(list.Values("SwitchedOn"), UnicodeString("1"));

    TestInstrument* copy = Make(2);
    ConfigIOT config(&list);
    // Pass 0 is the default input lines: nothing of the window changes.
    copy->SetConfiguration(&config, 0);
    EXPECT_EQ(copy->Left(), 100);
    EXPECT_FALSE(copy->Expanded);

    copy->SetConfiguration(&config, 1);
    EXPECT_EQ(copy->Left(), 320);
    EXPECT_EQ(copy->Top(), 240);
    EXPECT_EQ(copy->WindowState(), wsMaximized);
    EXPECT_TRUE(copy->Expanded);
    EXPECT_TRUE(copy->Enabled());
    EXPECT_FALSE(copy->SwitchedOn); // the derived instrument's business

    // The manager locks an instrument's settings with a key of its own.
    list.Add("SettingsReadOnly=1");
    // Expanded is flipped in the same list, so the next pass shows two things at once: the lock
    // disables the window, yet the other keys are still applied, since Expanded goes from true to
    // false.
    list.SetValue("Expanded", "0");
    ConfigIOT locked(&list);
    copy->SetConfiguration(&locked, 1);
    EXPECT_FALSE(copy->Enabled());
    EXPECT_FALSE(copy->Expanded);

    // A window stored outside the desktop comes back onto it.
    TStringList offScreen;
    // Both axes leave the desktop, to the right and above the top. Left must end where the full
    // width still fits on the screen, and Top at 0 or below that edge.
    offScreen.Add("Left=5000");
    offScreen.Add("Top=-400");
    ConfigIOT far(&offScreen);
    copy->SetConfiguration(&far, 1);
    EXPECT_LE(copy->Left() + copy->Width(), Screen->Width());
    EXPECT_GE(copy->Top(), 0);
}

// The limits of a 32-bit int test the arithmetic as well as the clamping. 2147483647 plus the
// window's width no longer fits an int, so a right edge computed before the position is limited
// would overflow.
TEST_F(InstrumentSettingsTest, ExtremeStoredPositionsComeBackOntoTheDesktop) {
    TestInstrument* window = Make();
    const TRect desk = Screen->DesktopRect();
    for (const char* line :
         {"Top=2147483647", "Left=2147483647", "Left=-2147483648", "Top=-2147483648"}) {
        // A fresh list with a single key per pass; the window itself is reused, so the other
        // coordinate is whatever the previous pass left.
        TStringList stored;
        stored.Add(line);
        ConfigIOT config(&stored);
        window->SetConfiguration(&config, 1);
        // All four edges are checked although one coordinate was stored, so correcting one axis
        // must not push the window out along the other.
        EXPECT_GE(window->Left(), desk.Left) << line;
        EXPECT_GE(window->Top(), desk.Top) << line;
        EXPECT_LE(window->Left() + window->Width(), desk.Right) << line;
        EXPECT_LE(window->Top() + window->Height(), desk.Bottom) << line;
    }
}

// The result is the major number times 100 plus the first digit after the point: 2.1 gives 201,
// while 1.12 gives 101 and not 112. A list without the key yields 9909, which compares as newer
// than both.
TEST_F(InstrumentSettingsTest, ConfigurationVersion) {
    TestInstrument* instrument = Make();
    struct Case {
        const char* line;
        int version;
    } cases[] = {{"Version=2.1", 201}, {"Version=1.12", 101}, {"Other=1", 9909}};
    for (const Case& c : cases) {
        TStringList list;
        list.Add(c.line);
        ConfigIOT config(&list);
        EXPECT_EQ(instrument->GetConfigVersion(&config), c.version) << c.line;
    }
}

TEST_F(InstrumentSettingsTest, CaptionShowsInstanceAndMainInstrument) {
    TestInstrument* main = Make(1);
    TestInstrument* remote = Make(2);
    EXPECT_EQ(main->CaptionBase, UnicodeString("Pellam® Pro 2.1"));
    EXPECT_EQ(main->Caption(), UnicodeString("Pellam® Pro 2.1 (1)"));

    // The link is made from both ends: the remote window learns its main instrument here, and the
    // main instrument gets the remote one into its list in the next step. The renumbering below
    // travels along that list.
    ASSERT_EQ(remote->SetMI(main), 0);
    main->RemoteInstruments->AddRI(120, remote);
    // Renumbering the main instrument reaches its remote windows' captions.
    int instance = 3;
    // Sent to the main instrument alone. The remote caption keeps its own number 2 and changes
    // just the part after the arrow, to 3.
    main->VirtF(106, &instance);
    EXPECT_EQ(remote->Caption(), UnicodeString("Pellam® Pro 2.1 (2) <- RC:Pellam® Pro 2.1 (3)"));
}

TEST_F(InstrumentSettingsTest, FileNamePlaceholders) {
    TempDirT dir("fundel-names");
    // Has to come before GetDefaultDataDir, so that the expected prefix and the expanded names
    // start from the same directory.
    SetDefaultBaseDir(dir.upath());
    const UnicodeString data = IncludeTrailingPathDelimiter(GetDefaultDataDir());
    // 5 March 2024, 12:00 UTC: the same day in every time zone of the tests.
    clock->SetUnixMicroseconds(1709640000000000LL);
    // Read after the clock is set; the %h%m%s case formats this same moment, so expectation and
    // expansion must agree to the second.
    const TDateTime now = Now();

    TestInstrument* instrument = Make(2);
    // Holds characters that a file name cannot carry on Windows. For %n the colon, slash and angle
    // brackets each become an underscore, while the spaces stay.
    instrument->SetText("Osz: A/B <1>");
    // Variables are numbered from 0, so %0 to %2 exist and %3 expands to nothing. The second
    // contains a placeholder itself, to show that inserted text is taken literally.
    manager->fileVars = {"Halle", "x%i", "Linie"};

    // Names without a path get the data directory in front, those with one keep theirs. An unknown
    // placeholder disappears with its letter, and a percent sign at the end disappears alone. In
    // "%%i" the first sign consumes the second, which leaves a plain "i".
    struct Case {
        UnicodeString name;
        UnicodeString expanded;
    } cases[] = {
        {"Messung_%J%M%d_%i", data + "Messung_20240305_2"},
        {"abc%", data + "abc"},
        {"a%xb", data + "ab"},
        {"%%i", data + "i"},
        {"%%%", data},
        {"%3", data},
        {"%0_%2", data + "Halle_Linie"},
        // Inserted text is not expanded again.
        {"%1", data + "x%i"},
        {"%h%m%s", data + FormatDateTime("hhnnss", now)},
        {"%n", data + "Osz_ A_B _1_"},
        {"C:\\Daten\\%n.txt", "C:\\Daten\\Osz_ A_B _1_.txt"},
        {"/tmp/run_%i/x", "/tmp/run_2/x"},
    };
    for (const Case& c : cases) {
        // ParseFilename rewrites its argument, so it works on a copy and the case keeps the
        // original name for the failure messages.
        UnicodeString name = c.name;
        EXPECT_EQ(instrument->ParseFilename(name), 0) << c.name;
        EXPECT_EQ(name, c.expanded) << c.name;
    }
    // Each expansion asked the manager for its variables once.
    EXPECT_EQ(manager->Count(InstrumentRequest::Placeholders), 12);

    // An empty name is refused with -100 and stays empty; no data directory is put in front.
    UnicodeString empty;
    EXPECT_EQ(instrument->ParseFilename(empty), -100);
    EXPECT_TRUE(empty.IsEmpty());
    SetDefaultBaseDir(UnicodeString());
}

TEST_F(InstrumentSettingsTest, ChannelReportsListTheActiveSelections) {
    ScriptedDeviceT<ZDDevice> dev(2);
    VAZInput a, b;
    a.SetDevice(&dev);
    a.SetChannel(0);
    b.SetDevice(&dev);
    b.SetChannel(1);
    std::vector<VAZInput*> inputs{&a, &b};
    TestInstrument* instrument = Make(1, 3);
    // The same vector goes in with both messages, so index 0 means input a and index 1 input b for
    // analog and digital selections alike.
    instrument->VirtF(112, &inputs);
    instrument->VirtF(114, &inputs);
    // Channel 0: analog and digital active; channel 1: chosen but inactive;
    // channel 2: active on input b.
    instrument->ChangeInput(InputKind::In24, 0, 0);
    instrument->ChangeInput(InputKind::In1, 0, 0);
    instrument->ChangeInput(InputKind::In24, 1, 1);
    instrument->ChangeInput(InputKind::In24, 2, 1);
    // ChangeInput merely chooses an input; a selection enters the reports once it is activated.
    // Channel 1 is left out here although it also points to b.
    for (auto [channel, kind] : {std::pair{0, InputKind::In24}, std::pair{0, InputKind::In1},
                                 std::pair{2, InputKind::In24}})
        instrument->ActivateInput(instrument->Channels[channel]->GetSelection(kind));

    const UnicodeString idA = a.GetChannelID(), idB = b.GetChannelID(), dA = a.GetDChannelID();
    TStringList resources;
    EXPECT_EQ(instrument->VirtF(207, &resources), 0);
    EXPECT_EQ(Lines(resources), (std::vector<UnicodeString>{idA, dA, idB}));

    // The map is filled beforehand because message 208 adds the type to identifiers already
    // present. Type 120 goes behind existing entries, so b ends with 110, 120.
    InputUsageMapT usage{{idA, {}}, {idB, {110}}};
    EXPECT_EQ(instrument->VirtF(208, &usage), 0);
    // Checked before the lookups below, since operator[] on a map would itself insert a missing
    // key.
    EXPECT_EQ(usage.size(), 2u); // the digital identifier is not added
    EXPECT_EQ(usage[idA], std::vector<int>{120});
    EXPECT_EQ(usage[idB], (std::vector<int>{110, 120}));
}

TEST_F(InstrumentSettingsTest, WindowDrawsToAPicture) {
    TempDirT dir("fundel-png");
    TestInstrument* instrument = Make();
    const UnicodeString file = dir.ufile("instrument.png");
    ASSERT_TRUE(instrument->DrawToPng(file));
    std::ifstream in(dir.file("instrument.png"), std::ios::binary);
    // 24 bytes reach exactly to the end of the height: 8 of signature, 8 of chunk length and type,
    // then 4 each for width and height.
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    // A file shorter than the buffer sets the stream's fail state, so the bytes below are compared
    // only after a full read.
    ASSERT_TRUE(in);
    EXPECT_EQ(header[1], 'P');
    EXPECT_EQ(header[2], 'N');
    // Width and height of the image header: the window's size.
    EXPECT_EQ((header[18] << 8) | header[19], instrument->Width());
    // PNG numbers are big-endian, so the two low bytes come last; they suffice up to 65535. A size
    // of 300 would read as 1 and 44, which is 1 * 256 + 44.
    EXPECT_EQ((header[22] << 8) | header[23], instrument->Height());
}

} // namespace
