// Raw-data recording control: file-name patterns, starting, rolling over,
// failing and stopping, the free-space check and the note.
#include "KorvelFixture.h"

#include "Controls.h"
#include "DateUtils.h"
#include "OutStreamer.h"
#include "ProcessInfo.h"
#include "StdCtrls.h"
#include "Vr.h"

#include <cstdint>
#include <string>

namespace korvel_test {
namespace {

// A writer that records what the main window asks of it.
struct FakeWriterState {
    int opens = 0;
    int closes = 0;
    int openResult = 0;
    bool full = false;
    double rate = 0.0;
    bool compression = false;
    bool split = false;
    std::vector<std::string> comments;
    std::vector<UnicodeString> files;
    bool alive = false;
};

class FakeWriter : public OutStreamerT {
public:
    explicit FakeWriter(FakeWriterState& state) : state_(state) { state_.alive = true; }
    ~FakeWriter() override { state_.alive = false; }
    int WriteCycle(double, double) override { return 0; }
    void ChannelEvent(VAZInput*, int) override {}
    std::uint64_t AddComment(const char* text, int) override {
        state_.comments.push_back(text);
        return 0;
    }
    bool IsRecording() override { return true; }
    bool NeedsNewFile() override { return state_.full; }
    void Close() override { ++state_.closes; }
    int Open(const UnicodeString& name) override {
        ++state_.opens;
        state_.files.push_back(name);
        state_.full = false;
        return state_.openResult;
    }
    double GetDataRate() override { return state_.rate; }
    void SetCompression(bool on) override { state_.compression = on; }
    void SetSplitAt2GB(bool on) override { state_.split = on; }

private:
    FakeWriterState& state_;
};

VolumeSpaceT volume{};
bool volumeOk = true;
bool FakeVolume(const std::string&, VolumeSpaceT& space) {
    space = volume;
    return volumeOk;
}

class KorvelRecordingTest : public KorvelTest {
protected:
    void SetUp() override {
        KorvelTest::SetUp();
        InstallTestPlugin();
        Start();
        window->MakeStreamWriter = [this](const UnicodeString& name) {
            state.files.push_back(name);
            return new FakeWriter(state);
        };
        // An instrument is running.
        Form_InsManager->AnySwitchedOn = true;
        oldQuery = SetVolumeQuery(&FakeVolume);
    }
    void TearDown() override {
        SetVolumeQuery(oldQuery);
        KorvelTest::TearDown();
    }
    void Pattern(const char* text) { window->VrStrEdit_OutStream_File->SetText(text); }
    void UserValue(int row, const char* text) {
        window->StringGrid_UserFileVars->SetCell(1, row, text);
    }
    UnicodeString Expanded() {
        UnicodeString name;
        EXPECT_EQ(window->ExpandFileNamePattern(name), 0);
        return name;
    }

    FakeWriterState state;
    VolumeQueryT oldQuery = nullptr;
};

TEST_F(KorvelRecordingTest, PatternsExpandLeftToRight) {
    // 2026-01-02 03:04:05 local time.
    ScopedTimeZoneT utc("UTC0");
    clock->SetUnixMicroseconds(1767323045000000LL);
    const std::string data = DataDir() + "/";
    const std::string x = tmp.file("x") + "/";
    UserValue(0, "%J");
    UserValue(1, "a%1b"); // meets itself: empty
    UserValue(2, "<%3>"); // through %3 back to %2: empty there
    UserValue(3, "[%2]");
    UserValue(4, "%%0");
    struct Case {
        std::string pattern;
        std::string name;
    };
    const Case cases[] = {
        {"Rohdaten", data + "Rohdaten.hvk"},
        {x + "%J-%M-%d_%h%m%s", x + "2026-01-02_030405.hvk"},
        {x + "a%nb%ic%qd", x + "abcd.hvk"},
        {x + "f.HVK", x + "f.HVK"},
        {x + "f.dat", x + "f.dat.hvk"},
        {x + "f%", x + "f.hvk"},
        {x + "f%J%%%", x + "f2026.hvk"},
        {x + "%0", x + "2026.hvk"},
        {x + "%1", x + "ab.hvk"},
        {x + "%2", x + "<[]>.hvk"},
        {x + "%4", x + "0.hvk"},
    };
    for (const Case& c : cases) {
        Pattern(c.pattern.c_str());
        EXPECT_EQ(Expanded().ToUtf8(), c.name) << c.pattern;
    }
}

TEST_F(KorvelRecordingTest, ExistingFileGetsACounterAndForeignPathsFail) {
    Pattern("Rohdaten");
    fs::create_directories(DataDir());
    tmp.write("prog/base/Data/Rohdaten.hvk", "");
    EXPECT_EQ(Expanded().ToUtf8(), DataDir() + "/Rohdaten(1).hvk");

    Pattern("D:\\x\\%J");
    UnicodeString name;
    EXPECT_EQ(window->ExpandFileNamePattern(name), -102);
}

TEST_F(KorvelRecordingTest, RecordingStartsWaitsRollsOverAndStops) {
    Form_InsManager->AnySwitchedOn = false;
    Pattern((tmp.file("rec") + "/run").c_str());
    window->CheckBox_OutStream->Click();
    EXPECT_FALSE(state.alive) << "no instrument runs: it only waits";
    EXPECT_FALSE(window->VrStrEdit_OutStream_File->Enabled());

    Form_InsManager->AnySwitchedOn = true;
    window->UpdateRawRecording();
    ASSERT_TRUE(state.alive);
    EXPECT_EQ(GetOutStreamer()->IsRecording(), true);
    EXPECT_EQ(window->GetRawFileName().ToUtf8(), tmp.file("rec/run.hvk"));
    EXPECT_TRUE(fs::exists(tmp.file("rec/run.hvk")));
    EXPECT_TRUE(state.compression);
    EXPECT_TRUE(state.split);
    EXPECT_TRUE(window->Button_SaveMsg->Enabled());
    EXPECT_NE(window->Label_OutStream->Caption().ToUtf8().find("wird geschrieben. Bei Erreichen"),
              std::string::npos);

    // A full file continues in the next one named by the pattern.
    state.full = true;
    window->OnWriteCycleResult(1);
    ASSERT_EQ(state.opens, 1);
    EXPECT_EQ(state.files.back().ToUtf8(), tmp.file("rec/run(1).hvk"));

    // The note goes in trimmed, without carriage returns.
    window->Memo_MsgEnter(window->Memo_Msg);
    window->Memo_Msg->SetText("  erste Zeile\r\nzweite  \r\n");
    window->Button_SaveMsgClick(nullptr);
    ASSERT_EQ(state.comments.size(), 1u);
    EXPECT_EQ(state.comments[0], "erste Zeile\nzweite");
    EXPECT_EQ(window->Memo_Msg->Font().Color, static_cast<TColor>(0x228B22));

    // All instruments stopping leaves the recording on; the box ends it.
    Form_InsManager->AnySwitchedOn = false;
    window->UpdateRawRecording();
    EXPECT_TRUE(state.alive);
    window->CheckBox_OutStream->Click();
    EXPECT_FALSE(state.alive);
    EXPECT_GE(state.closes, 1);
    EXPECT_FALSE(GetOutStreamer()->IsRecording());
    EXPECT_FALSE(window->Button_SaveMsg->Enabled());
}

// A person types the folder into the pattern, "/" as this platform parts
// folders, and the recording goes there; a note ended with Enter is stored
// as it stands, without a new line, while Ctrl+Enter starts one.
TEST_F(KorvelRecordingTest, ATypedFolderTakesTheRecordingAndEnterStoresTheNote) {
    VrStrEdit* field = window->VrStrEdit_OutStream_File;
    field->SetText("");
    const std::string folder = tmp.file("getippt") + "/Lager 2";
    field->UserTypes(UnicodeString::FromUtf8(folder + "/Lauf"));
    ASSERT_EQ(field->Text().ToUtf8(), folder + "/Lauf");
    window->CheckBox_OutStream->Click();
    ASSERT_TRUE(state.alive);
    EXPECT_EQ(window->GetRawFileName().ToUtf8(), folder + "/Lauf.hvk");
    EXPECT_TRUE(fs::exists(folder + "/Lauf.hvk"));

    TMemo* note = window->Memo_Msg;
    window->Memo_MsgEnter(note);
    note->TypeText("Lager warm\r");
    EXPECT_EQ(note->Text(), UnicodeString("Lager warm"));
    std::uint16_t key = VK_RETURN;
    note->KeyUp(key, TShiftState());
    ASSERT_EQ(state.comments.size(), 1u);
    EXPECT_EQ(state.comments[0], "Lager warm");
    note->TypeText("\nzweite Zeile");
    EXPECT_EQ(note->Text(), UnicodeString("Lager warm\r\nzweite Zeile"));
}

TEST_F(KorvelRecordingTest, StartingAnInstrumentStartsTheWaitingRecording) {
    RunStartTimer();
    ASSERT_NE(CreateTestInstrument(), nullptr);
    Form_InsManager->AnySwitchedOn = false;
    Pattern((tmp.file("rec") + "/run").c_str());
    window->CheckBox_OutStream->SetChecked(true);
    EXPECT_FALSE(state.alive);
    Form_InsManager->StartAllInstruments();
    EXPECT_TRUE(state.alive);
    EXPECT_EQ(window->VrPowerButton_StartStop->Caption(), "Alle Instrumente stoppen");
    // Stopping them leaves the recording on.
    window->VrPowerButton_StartStop->Click();
    EXPECT_FALSE(Form_InsManager->IsAnySwitchedOn());
    EXPECT_TRUE(state.alive);
}

TEST_F(KorvelRecordingTest, WriterFailuresEndTheRecordingLoudly) {
    enum Failure { FileCannotBeMade, NextFileRefused, CycleNotWritten };
    for (Failure failure : {FileCannotBeMade, NextFileRefused, CycleNotWritten}) {
        SCOPED_TRACE(failure);
        state = FakeWriterState();
        Pattern(failure == FileCannotBeMade ? "D:\\x\\run" : (tmp.file("rec") + "/run").c_str());
        window->CheckBox_OutStream->SetChecked(true);
        if (failure == NextFileRefused) {
            ASSERT_TRUE(state.alive);
            state.openResult = -1;
            state.full = true;
            window->OnWriteCycleResult(1);
        } else if (failure == CycleNotWritten) {
            ASSERT_TRUE(state.alive);
            window->OnWriteCycleResult(-1);
        }
        EXPECT_FALSE(state.alive);
        EXPECT_FALSE(GetOutStreamer()->IsRecording());
        EXPECT_FALSE(window->CheckBox_OutStream->Checked());
        EXPECT_EQ(window->Label_OutStream->Font().Color, clRed);
        EXPECT_NE(window->Label_OutStream->Caption().ToUtf8().find("lässt sich nicht anlegen"),
                  std::string::npos);
        EXPECT_TRUE(GridHas(2, "lässt sich nicht anlegen"));
        // Nothing starts again by itself.
        window->UpdateRawRecording();
        EXPECT_FALSE(state.alive);
    }
}

TEST_F(KorvelRecordingTest, FreeSpaceIsCheckedOncePerSecondAndStopsInTime) {
    const unsigned long long MB = 1048576ull;
    struct Case {
        bool recording;
        unsigned long long available;
        double rate;
        const char* shown;
        bool stops;
    };
    // The volume is asked once in every 16 calls (the graphic rate).
    volume = VolumeSpaceT{MB, 2 * MB, MB};
    int runs = 0;
    for (int i = 0; i < 48; ++i) {
        window->Label_FreeSpaceValue->SetCaption("-");
        window->CheckRawDataSpace();
        runs += window->Label_FreeSpaceValue->Caption() != "-";
    }
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(window->VrLevelBar_FreeSpace->Position(), 50);

    const Case cases[] = {
        {false, 500ull * 1024 * MB, 0, "500.0 GB", false},
        {false, 512, 0, "512.0 B", false},
        {true, 10 * MB, 3.0 * MB, "3.3 s", true},
        {true, 10 * MB, 1000.0, "8.7 min", false},
        {true, 1000 * MB, 20000.0, "14.6 h", false},
        {true, MB - 1, 1.0, "52.4 s", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        state = FakeWriterState();
        volume = VolumeSpaceT{c.available, 2000ull * 1024 * MB, c.available};
        Pattern((tmp.file("rec") + "/run").c_str());
        window->CheckBox_OutStream->SetChecked(c.recording);
        state.rate = c.rate;
        window->Label_FreeSpaceValue->SetCaption("-");
        // The check runs on every graphic-rate-th call (16).
        for (int i = 0; i < 16; ++i)
            window->CheckRawDataSpace();
        EXPECT_EQ(window->Label_FreeSpaceValue->Caption().ToUtf8(), c.shown);
        EXPECT_EQ(window->CheckBox_OutStream->Checked(), c.recording && !c.stops);
        if (c.stops) {
            EXPECT_EQ(window->Label_OutStream->Caption(),
                      "Datenexport gestoppt. Der Speicherplatz ist erschöpft.");
        }
        window->CheckBox_OutStream->SetChecked(false);
    }

    volumeOk = false;
    for (int i = 0; i < 16; ++i)
        window->CheckRawDataSpace();
    volumeOk = true;
    EXPECT_EQ(window->Label_FreeSpaceValue->Caption(), "???");
    EXPECT_EQ(window->VrLevelBar_FreeSpace->Position(), 0);
}

TEST_F(KorvelRecordingTest, ChosenFolderReplacesThePatternsDirectory) {
    fs::create_directories(tmp.file("chosen"));
    Pattern((tmp.file("old/dir") + "/run_%J.dat").c_str());
    DialogService().PushFolder(UnicodeString(tmp.file("chosen")));
    window->Button_OutStream_ChoosePath->Click();
    EXPECT_EQ(window->VrStrEdit_OutStream_File->Text().ToUtf8(), tmp.file("chosen/run_%J.dat"));
    // Cancelled: the pattern stays.
    DialogService().PushCancel();
    window->Button_OutStream_ChoosePath->Click();
    EXPECT_EQ(window->VrStrEdit_OutStream_File->Text().ToUtf8(), tmp.file("chosen/run_%J.dat"));
}

TEST_F(KorvelRecordingTest, UserValuesServeInstruments) {
    UserValue(0, "eins");
    UserValue(4, "fünf");
    TStringList list;
    list.Add("vorher");
    window->GetUserFileVars(&list);
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list[0], "eins");
    EXPECT_EQ(list[4], "fünf");
}

} // namespace
} // namespace korvel_test
