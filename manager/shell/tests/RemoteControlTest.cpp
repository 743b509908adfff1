// The main window driven by a controller in another process.
#include "CopyDataPeer.h"
#include "CopyDataPeerText.h"
#include "KorvelFixture.h"

#include <cstring>
#include <sstream>

namespace korvel_test {
namespace {

using copydata_text::Bytes;
using copydata_text::Hex;

// UTF-16LE with its zero character.
std::string TextHex(const std::string& utf8) {
    std::u16string text = UnicodeString(utf8).u16();
    // size() does not count a terminator, so the zero is added as a character of its own and sent
    // along: "A" becomes four bytes, two for the letter and two for the zero.
    text.push_back(u'\0');
    return Hex(text.data(), text.size() * 2);
}

// The four bytes go out as they lie in memory, the way ValueReply and StartControlled read theirs
// back with memcpy.
std::string WordHex(std::uint32_t value) {
    return Hex(&value, 4);
}

struct CopyDataLine {
    HWND sender = 0;
    std::uint32_t code = 0;
    std::vector<unsigned char> bytes;
};

// Fields are separated by blanks: a verb, the sender, the code and the data in hex. If the line
// ends early, the numbers missing from it stay 0, which StartControlled uses to end its loop.
CopyDataLine ParseCopyData(const std::string& line) {
    std::istringstream in(line);
    std::string verb, hex;
    CopyDataLine c;
    in >> verb >> c.sender >> c.code >> hex;
    c.bytes = Bytes(hex);
    return c;
}

// Each test plays both sides: the manager's window lives in this process, while the controller is
// a peer whose output lines are read back. Command sends and stores those lines, and Reply,
// TextReply and ValueReply search them.
class RemoteTest : public KorvelTest {
protected:
    // One controller process serves the whole suite: starting one takes
    // longer than a test should.
    // Both ends find each other in one private run-time folder, whatever
    // home each test gives the manager.
    static void SetUpTestSuite() {
        // The order matters: the folder has to exist and the variable has to point to it before
        // the controller process starts and takes over the environment.
        runtime = new TempDirT("remote-run");
        runtimeEnv = new ScopedEnvT("XDG_RUNTIME_DIR", runtime->path().c_str());
        shared = new CopyDataPeerT;
    }
    static void TearDownTestSuite() {
        // Taken down in reverse order, so the controller is gone before the folder it uses.
        delete shared;
        shared = nullptr;
        delete runtimeEnv;
        runtimeEnv = nullptr;
        delete runtime;
        runtime = nullptr;
    }

    // The controller starts the manager with its window and receives 1000.
    void StartControlled() {
        InstallTestPlugin();
        ASSERT_NE(controller.Window(), 0u);
        Start({"-RemoteHandle", UnicodeString(std::to_string(controller.Window()))});
        manager = window->GetRemoteAddress();
        ASSERT_NE(manager, 0u);
        // Earlier tests' managers may have left lines behind.
        CopyDataLine hello;
        // Lines from other senders are skipped. A line without a sender parses as 0 and also ends
        // the loop, so the check below fails instead of the loop reading on.
        do
            hello = ParseCopyData(controller.Line("copydata"));
        while (hello.sender != manager && hello.sender != 0);
        EXPECT_EQ(hello.sender, manager);
        EXPECT_EQ(hello.code, 1000u);
        std::uint32_t announced = 0;
        // Checked first because memcpy reads four bytes whatever the size. They hold the manager's
        // own address, the same as the sender.
        ASSERT_EQ(hello.bytes.size(), 4u);
        std::memcpy(&announced, hello.bytes.data(), 4);
        EXPECT_EQ(announced, manager);
        RunStartTimer();
    }
    // The message result of a command from the controller.
    int Command(std::uint32_t code, const std::string& hex = "") {
        // The stored lines are replaced by each command, so a reply has to be read before the next
        // one is sent. The last line is the message result; substr(7) cuts off "result ", so
        // "result -100" gives -100.
        replies = controller.Send("self", manager, code, hex);
        return std::stoi(replies.back().substr(7));
    }
    // The reply with that code among the lines of the last command.
    std::vector<unsigned char> Reply(std::uint32_t code) {
        // Both code and sender must match, and the first such line wins. Without one the test
        // fails and gets no bytes, so callers have to cope with an empty vector.
        for (const std::string& line : replies)
            if (line.rfind("copydata", 0) == 0) {
                CopyDataLine c = ParseCopyData(line);
                if (c.code == code && c.sender == manager)
                    return c.bytes;
            }
        ADD_FAILURE() << "no reply " << code;
        return {};
    }
    std::string TextReply(std::uint32_t code) {
        std::vector<unsigned char> bytes = Reply(code);
        std::u16string text;
        // Two bytes make one character, low byte first: 0x41, 0x00 gives "A". The bound i + 1
        // keeps an odd last byte from being read as half a pair.
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            text += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        // The zero character is part of the reply and is required here, then removed, so an empty
        // list comes back as an empty string.
        EXPECT_TRUE(!text.empty() && text.back() == u'\0');
        if (!text.empty())
            text.pop_back();
        return UnicodeString(text).ToUtf8();
    }
    std::int32_t ValueReply(std::uint32_t code) {
        std::vector<unsigned char> bytes = Reply(code);
        std::int32_t value = 0;
        EXPECT_EQ(bytes.size(), 4u);
        // The check above only records a failure and goes on, so the copy needs this guard of its
        // own; a reply of another size gives 0.
        if (bytes.size() == 4)
            std::memcpy(&value, bytes.data(), 4);
        return value;
    }
    // The test type's name and an input of its own for it.
    std::string PrepareType() {
        // The new input becomes the only one of the type, which is why the tests can expect
        // exactly one channel in the lists. The channel is kept for CreateByCommand, so this has
        // to run first.
        VAZInput* input = AddFrontEnd();
        Form_InsManager->FindType(TestPluginTypes[0])->AnalogInputs = {input};
        channel = input->GetChannelID().ToUtf8();
        return Form_InsManager->GetSoftwareNameOfNumber(TestPluginTypes[0]).ToUtf8();
    }
    // The data is two lines, type and channel. The message result is 0 even when nothing was
    // created; success shows only in the identifier replied, where 0 means no instrument.
    std::uint32_t CreateByCommand(const std::string& type) {
        EXPECT_EQ(Command(1008, TextHex(type + "\r\n" + channel)), 0);
        return static_cast<std::uint32_t>(ValueReply(1008));
    }
    std::string MappingName() {
        Command(1009);
        return TextReply(1009);
    }

    static CopyDataPeerT* shared;
    static TempDirT* runtime;
    static ScopedEnvT* runtimeEnv;
    // Bound when the test object is made, which GoogleTest does after SetUpTestSuite, so shared is
    // already set.
    CopyDataPeerT& controller = *shared;
    HWND manager = 0;
    std::vector<std::string> replies;
    std::string channel;
};

CopyDataPeerT* RemoteTest::shared = nullptr;
TempDirT* RemoteTest::runtime = nullptr;
ScopedEnvT* RemoteTest::runtimeEnv = nullptr;

TEST_F(RemoteTest, ControllerQueriesChannelsTypesAndTheMapping) {
    StartControlled();
    const std::string type = PrepareType();

    EXPECT_EQ(Command(1001), 0);
    // Every entry of a list ends with a line break, the last one included.
    EXPECT_EQ(TextReply(1001), channel + "\r\n");
    // Ascending software numbers.
    Command(1002);
    EXPECT_EQ(TextReply(1002),
              Form_InsManager->GetSoftwareNameOfNumber(TestPluginTypes[1]).ToUtf8() + "\r\n" +
                  type + "\r\n");
    Command(1003, TextHex(type));
    EXPECT_EQ(TextReply(1003), channel + "\r\n");
    // The channel is sent as its plain bytes without a zero character, unlike the type names,
    // which go as UTF-16.
    Command(1004, Hex(channel.data(), channel.size()));
    EXPECT_EQ(TextReply(1004), type + "\r\n");
    Command(1018);
    EXPECT_EQ(ValueReply(1018), 1);

    // What does not exist gives an empty list (the zero character only).
    Command(1003, TextHex("Kein Typ"));
    EXPECT_EQ(Reply(1003).size(), 2u);
    Command(1004, Hex("xyz", 3));
    EXPECT_EQ(Reply(1004).size(), 2u);
    Command(1012, TextHex("Kein Typ"));
    EXPECT_EQ(Reply(1012).size(), 2u);

    // The mapping is the controller's to read, under a name of its own.
    const std::string name = MappingName();
    EXPECT_NE(name, "");
    EXPECT_EQ(name.find("Map.txt"), std::string::npos);
    // Two words are the eight bytes of "You are ", read by the controller through the replied
    // name.
    const std::vector<std::int32_t> words = controller.Words(name, 2);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(std::memcmp(words.data(), "You are ", 8), 0);
}

TEST_F(RemoteTest, InstrumentsAreNamedByIdentifiersOfTheirOwn) {
    StartControlled();
    const std::string type = PrepareType();
    const std::string name = MappingName();

    const std::uint32_t first = CreateByCommand(type);
    ASSERT_NE(first, 0u);
    const std::uint32_t second = CreateByCommand(type);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    Command(1012, TextHex(type));
    EXPECT_EQ(TextReply(1012), std::to_string(first) + "\r\n" + std::to_string(second) + "\r\n");
    TComInstrument* instrument = window->FindRemoteInstrument(first);
    ASSERT_NE(instrument, nullptr);

    // Empties the record of plug-in commands, so that the next check sees only what 1100 causes.
    TakeCommands();
    EXPECT_EQ(Command(1100, WordHex(first)), 0);
    EXPECT_TRUE(HasCommand(TakeCommands(), 400));
    Command(1111, WordHex(first));
    // The third word counts the values behind it: here one value, 1, after 1100 and, further down,
    // 0 after 1101.
    EXPECT_EQ(controller.Words(name, 4), (std::vector<std::int32_t>{2, 1, 1, 1}));

    instrument->SetBounds(10, 20, 300, 200);
    Command(1107, WordHex(first));
    // Four values follow the count: left 10, top 20, right 10 + 300 = 310 and bottom 20 + 200 =
    // 220.
    EXPECT_EQ(controller.Words(name, 7), (std::vector<std::int32_t>{2, 1, 4, 10, 20, 310, 220}));
    Command(1101, WordHex(first));
    Command(1111, WordHex(first));
    // n = 1; the words behind the value stay.
    EXPECT_EQ(controller.Words(name, 7), (std::vector<std::int32_t>{2, 1, 1, 0, 20, 310, 220}));

    // Only the keys given are applied: Left changes from 10 to 55 and Top keeps its 20.
    EXPECT_EQ(Command(1108, TextHex("Instrument=" + std::to_string(first) + "\r\nLeft=55")), 0);
    EXPECT_EQ(instrument->Left(), 55);
    EXPECT_EQ(instrument->Top(), 20);

    // The settings name their instrument and bring it its settings back.
    Command(1112, WordHex(first));
    const std::string settings = TextReply(1112);
    const std::string tail = "ConfiguredInstrument=" + std::to_string(first) + "\r\n";
    // Without this a shorter text would make the subtraction below wrap around, and substr would
    // throw.
    ASSERT_GE(settings.size(), tail.size());
    EXPECT_EQ(settings.substr(settings.size() - tail.size()), tail);
    // Two bytes for each UTF-16 unit and two for the single zero at the end; a text of 10 units
    // takes 22 bytes.
    EXPECT_EQ(Reply(1112).size(), 2 * (UnicodeString(settings).Length() + 1u));
    TakeCommands();
    EXPECT_EQ(Command(1113, TextHex(settings)), 0);
    bool applied = false;
    // Looks through all events, as others may lie around the one wanted. count() comes before
    // at(), which throws for a missing key.
    for (const auto& e : PluginControl()->Events)
        applied = applied || (e.Code == 101 && e.Instrument == instrument &&
                              e.Values.count("pass") && e.Values.at("pass") == "3");
    EXPECT_TRUE(applied);

    // Removed: the identifier is dead and a new instrument gets a new one.
    EXPECT_EQ(Command(1102, WordHex(first)), 0);
    // From here on the first instrument is looked up by its identifier only; the pointer taken
    // earlier must not be used after the removal.
    EXPECT_EQ(window->FindRemoteInstrument(first), nullptr);
    EXPECT_EQ(Command(1100, WordHex(first)), -100);
    const std::uint32_t third = CreateByCommand(type);
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
    Command(1012, TextHex(type));
    // The list keeps the order of creation: the first is gone, the second moves up and the third
    // comes last.
    EXPECT_EQ(TextReply(1012), std::to_string(second) + "\r\n" + std::to_string(third) + "\r\n");
}

TEST_F(RemoteTest, UnknownInstrumentIdentifiersAreRefused) {
    StartControlled();
    const std::string type = PrepareType();
    const std::uint32_t id = CreateByCommand(type);
    ASSERT_NE(id, 0u);
    TakeCommands();
    // Zero is what a failed creation replies, and id + 100 is a number not given to any instrument
    // here.
    const std::uint32_t unknown[] = {0u, id + 100};
    for (std::uint32_t bad : unknown) {
        // These commands take the bare identifier as their data. 1113 and 1103 carry it inside a
        // text and are therefore sent separately below.
        for (std::uint32_t code : {1100u, 1101u, 1102u, 1104u, 1107u, 1111u, 1112u}) {
            SCOPED_TRACE(std::to_string(code) + " " + std::to_string(bad));
            EXPECT_EQ(Command(code, WordHex(bad)), -100);
        }
        EXPECT_EQ(Command(1113, TextHex("ConfiguredInstrument=" + std::to_string(bad))), -100);
        EXPECT_EQ(Command(1103, TextHex("Instrument=" + std::to_string(bad) + "\r\nDestination=1")),
                  -100);
    }
    // The record was last emptied before the loops, so this covers every refused command at once:
    // none of them reached the plug-in.
    EXPECT_TRUE(TakeCommands().empty());
    EXPECT_NE(window->FindRemoteInstrument(id), nullptr);
    // An unknown type creates nothing and names no instrument.
    EXPECT_EQ(CreateByCommand("Kein Typ"), 0u);
    // One line only: nothing is created and nothing replied.
    EXPECT_EQ(Command(1008, TextHex(type)), 0);
    // The one line is the message result. Reply cannot be used to show that no data came, since it
    // reports a failure then.
    EXPECT_EQ(replies.size(), 1u);
    std::vector<TComInstrument*> instances;
    Form_InsManager->GetInstancesOfType(TestPluginTypes[0], instances);
    EXPECT_EQ(instances.size(), 1u);
}

TEST_F(RemoteTest, DataExportNeedsBothKeysAndANumber) {
    StartControlled();
    const std::string type = PrepareType();
    const std::uint32_t id = CreateByCommand(type);
    TakeCommands();
    const std::string instrument = "Instrument=" + std::to_string(id);
    struct Case {
        std::string keys;
        int result;
        bool exported;
    };
    // A missing key or an empty value is refused with -100, but an identifier that is no number
    // gives 0 and still exports nothing. The result alone does not tell, so each case also looks
    // for command 406.
    const Case cases[] = {
        {instrument, -100, false},
        {"Destination=2", -100, false},
        {instrument + "\r\nDestination=", -100, false},
        {"Instrument=x1\r\nDestination=2", 0, false},
        {instrument + "\r\nDestination=2", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(Command(1103, TextHex(c.keys)), c.result);
        EXPECT_EQ(HasCommand(TakeCommands(), 406), c.exported);
    }
}

TEST_F(RemoteTest, OnlyTheAttachedControllerIsServed) {
    StartControlled();
    CopyDataPeerT other;
    const std::string controllerWindow = std::to_string(controller.Window());
    // Another peer: with its own window, claiming the controller's, or none.
    for (const std::string& sender : {std::string("self"), controllerWindow, std::string("0")}) {
        SCOPED_TRACE(sender);
        for (std::uint32_t code : {1002u, 1009u, 1018u, 1010u, 1200u}) {
            // A single line means the result came without any data. 1010, which closes the
            // manager, is among the codes, and the checks below need the window to be still there.
            const std::vector<std::string> lines = other.Send(sender, manager, code, "");
            EXPECT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines.back(), "result -100");
        }
    }
    EXPECT_EQ(Command(1018), 0);

    // Code 10 from anybody raises the window.
    window->Perform(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    // The sender is 0 here, which was refused for the codes above.
    EXPECT_EQ(other.Send("0", manager, 10, "").back(), "result 0");
    EXPECT_EQ(window->WindowState(), wsNormal);

    // A new 1000 hands control over; the first controller is refused now.
    EXPECT_EQ(other.Send("self", manager, 1000, WordHex(other.Window())).back(), "result 0");
    EXPECT_EQ(Command(1018), -100);
    const std::vector<std::string> lines = other.Send("self", manager, 1018, "");
    // The reply comes before the result line. The count is asserted because both lines are then
    // read by index.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(ParseCopyData(lines[0]).code, 1018u);
    EXPECT_EQ(lines[1], "result 0");
    // Codes outside the table do nothing.
    EXPECT_EQ(other.Send("self", manager, 1011, "").back(), "result 0");
}

TEST_F(RemoteTest, WithoutAMappingTheControllerGetsNoStatusAndNoExport) {
    InstallTestPlugin();
    // Started without "-RemoteHandle": the controller attaches only later with 1000, and until
    // then its 1018 is refused.
    Start();
    RunStartTimer();
    manager = window->GetRemoteAddress();
    ASSERT_NE(manager, 0u);
    EXPECT_EQ(Command(1018), -100);
    EXPECT_EQ(Command(1000, WordHex(controller.Window())), 0);
    EXPECT_TRUE(window->IsRemoteControlled());
    const std::string type = PrepareType();
    const std::uint32_t id = CreateByCommand(type);
    ASSERT_NE(id, 0u);
    TakeCommands();
    // Both keys are given and the instrument exists, yet the export is refused and no command 406
    // reaches the plug-in.
    EXPECT_EQ(Command(1103, TextHex("Instrument=" + std::to_string(id) + "\r\nDestination=1")),
              -100);
    EXPECT_FALSE(HasCommand(TakeCommands(), 406));
    // A reply to 1009 still arrives, with an empty name; a missing one would fail inside Reply.
    EXPECT_EQ(MappingName(), "");
    // The status request is accepted for a known instrument even though there is no mapping to
    // read the status from.
    EXPECT_EQ(Command(1111, WordHex(id)), 0);
}

TEST_F(RemoteTest, ControllerSetsRawFileNameAndClosesTheManager) {
    StartControlled();
    Command(1015, TextHex("messung_%n"));
    // The placeholder stays in the field as it was sent.
    EXPECT_EQ(window->VrStrEdit_OutStream_File->Text(), "messung_%n");
    // Two zero bytes are the zero character alone, an empty text, which clears the field.
    Command(1015, "0000");
    EXPECT_EQ(window->VrStrEdit_OutStream_File->Text(), "");

    // Recording is ticked and unticked as by the user; no instrument runs,
    // so it only waits.
    Command(1015, TextHex(tmp.file("rec") + "/run"));
    // Sent twice to show that 1016 sets the tick and does not toggle it. While it is set, the file
    // name is locked.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Command(1016), 0);
        EXPECT_TRUE(window->CheckBox_OutStream->Checked());
        EXPECT_FALSE(window->VrStrEdit_OutStream_File->Enabled());
    }
    EXPECT_EQ(Command(1017), 0);
    EXPECT_FALSE(window->CheckBox_OutStream->Checked());
    EXPECT_TRUE(window->VrStrEdit_OutStream_File->Enabled());

    // Closed without a question and without waiting for permission.
    window->CheckBox_OfferSaving->SetChecked(true);
    EXPECT_EQ(Command(1010), 0);
    EXPECT_FALSE(window->IsRemoteControlled());
    // Control has ended once the command returns, but the window goes only while messages are
    // processed. The fixture's pointer is cleared afterwards so that nothing uses the closed
    // window.
    ProcessMessages();
    window = nullptr;
    EXPECT_EQ(Form_Korvel_RT, nullptr);
    EXPECT_TRUE(DialogService().Asked().empty());
}

} // namespace
} // namespace korvel_test
