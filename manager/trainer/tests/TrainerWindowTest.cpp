// The main window as the training edition: what it shows and hides, its
// program settings with the brand code, workspaces without raw-data keys and
// the recording operations that do nothing.
#include "TrainerFixture.h"

#include "OutStreamer.h"

namespace trainer_test {
namespace {

TEST_F(TrainerTest, ConstructionBuildsTheTrainingEdition) {
    Start();
    EXPECT_EQ(window->GetEdition(), 1);
    EXPECT_EQ(window->Caption(), "Korvel - RT    Trainer    1.9.0");
    window->BeginStart();
    EXPECT_EQ(window->Caption(), "Korvel - RT    Trainer    1.9.0");
    EXPECT_EQ(window->GetConfigDir(), UnicodeString(TrainerConfigDir()));
    EXPECT_TRUE(fs::is_directory(TrainerConfigDir()));
    // The form's default is ticked; the training loop starts unthrottled.
    EXPECT_FALSE(window->CheckBox_Throttle->Checked());
    EXPECT_FALSE(window->TabSheet_RawData->TabVisible());
    EXPECT_FALSE(window->TabSheet_SignalProcess->TabVisible());
    EXPECT_FALSE(window->CheckBox_CompressOutStream->Visible());
    // The system page keeps only "Info", which names the training build.
    EXPECT_TRUE(window->TabSheet_Info->TabVisible());
    EXPECT_FALSE(window->TabSheet_SystemSettings->TabVisible());
    EXPECT_FALSE(window->TabSheet_Log->TabVisible());
    const std::string about = window->Memo_SystemInfo->Text().ToUtf8();
    EXPECT_TRUE(Has(about, ":\t\tKorvel - RT    Trainer\r\n")) << about;
    EXPECT_TRUE(Has(about, "Version:\t\tPexaro   1.9.0.7788  \t(trunk)")) << about;
    // No raw-data writer of the window's own: the built-in discarding one
    // is current.
    EXPECT_EQ(SetOutStreamer(nullptr), nullptr);
}

TEST_F(TrainerTest, EveryLogMessageIsDropped) {
    Start();
    // Not even the program start or an error reaches the grid or a file.
    LogMaster(2, "kaputt");
    EXPECT_TRUE(GridTexts().empty());
    EXPECT_NE(window->PageControl_Settings->ActivePage(), window->TabSheet_System);
    Close();
    EXPECT_TRUE(PendingLogEntries().empty()) << "\"Program closed.\" is dropped too";
    EXPECT_FALSE(fs::exists(DataDir() + "/px_log.txt"));
}

TEST_F(TrainerTest, SettingsWithoutMajorVersionAreIgnoredThenRewrittenKeepingOtherKeys) {
    const std::string keys = "Company=krvl\r\nLanguage=en\r\n"
                             "Custom=keep me\r\n[Workspace]\r\nLoadLastWorkspace=0\r\n"
                             "OfferSaving=1\r\nLastWorkspace=old.pws\r\n";
    // A newer version's file is neither read nor ever overwritten.
    const std::string newer = "[General]\r\nMajorVersion=2\r\n" + keys;
    WriteTrainerSettings(newer);
    Start();
    EXPECT_EQ(window->ComboBox_Lang->ItemIndex(), 0);
    EXPECT_EQ(Form_DAQManager->GetDemoDevicesCompany(), 0);
    Close();
    EXPECT_EQ(TrainerSettingsText(), newer);

    WriteTrainerSettings("[General]\r\n" + keys);
    Start();
    EXPECT_TRUE(window->CheckBox_Templates->Checked());
    EXPECT_TRUE(window->CheckBox_LoadLastWorkspace->Checked());
    EXPECT_FALSE(window->CheckBox_OfferSaving->Checked());
    EXPECT_EQ(window->ComboBox_Lang->ItemIndex(), 0);
    EXPECT_EQ(Form_DAQManager->GetDemoDevicesCompany(), 0);
    Close();

    const std::string text = TrainerSettingsText();
    ASSERT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u) << "UTF-8 with a byte-order mark";
    for (const char* kept : {"MajorVersion=1", "MinorVersion=1", "Company=krvl", "Custom=keep me",
                             "Language=\r\n", "LoadLastWorkspace=1", "OfferSaving=0"})
        EXPECT_TRUE(Has(text, kept)) << kept;
    // The real-time build's log keys are neither read nor written.
    for (const char* absent : {"LogToFile", "AutoRestart", "ClearLog"})
        EXPECT_FALSE(Has(text, absent)) << absent;
    EXPECT_FALSE(fs::exists(ConfigDir() + "/Pexaro.ini")) << "nothing of the real-time build";
}

TEST_F(TrainerTest, TheBrandCodeIsReadCaseInsensitivelyAndHandedToTheChannelManager) {
    struct Case {
        const char* company;
        int brand;
    };
    const Case cases[] = {{"krvl", 3}, {"KRVL", 3}, {"PxRo", 2},  {"brnk", 1},
                          {"zndr", 0}, {"", 0},     {"kr vl", 0}, {"other", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.company);
        WriteTrainerSettings(std::string("[General]\r\nMajorVersion=1\r\nCompany=") + c.company +
                             "\r\n");
        Start();
        EXPECT_EQ(Form_DAQManager->GetDemoDevicesCompany(), c.brand);
        Close();
        // The code stays as the real-time build wrote it.
        EXPECT_TRUE(Has(TrainerSettingsText(), std::string("Company=") + c.company + "\r\n"));
    }
    // The table itself compares exactly; the settings reader lower-cases.
    EXPECT_EQ(CompanyIndexFromCode("krvl"), 3);
    EXPECT_EQ(CompanyIndexFromCode("KRVL"), 0);
}

TEST_F(TrainerTest, FrontEndsOpenedAtStartUpCarryTheBrandAndTravelWithTheWorkspace) {
    // Brand 3 is one a front end refuses (it keeps brand 0); 2 it takes.
    WriteTrainerSettings("[General]\r\nMajorVersion=1\r\nCompany=PXRO\r\n");
    Start();
    // The settings were read before the start timer opens the front ends.
    EXPECT_EQ(Form_DAQManager->GetDeviceCount(), 0);
    RunStartTimer();
    ASSERT_EQ(Form_DAQManager->GetDeviceCount(), 4);
    for (const auto& [name, info] : Form_DAQManager->GetDevices()) {
        ASSERT_NE(info.device, nullptr) << name.ToUtf8();
        EXPECT_EQ(info.device->GetCompany(), 2) << name.ToUtf8();
    }

    ASSERT_EQ(window->SaveWorkspace(tmp.ufile("demo.pws")), 0);
    const std::string saved = tmp.read("demo.pws");
    EXPECT_TRUE(Has(saved, "[DemoDevices]\r\nCount=4\r\n")) << saved;
    EXPECT_TRUE(Has(saved, "[DemoDevice_3]\r\nName=ZDQ7D #4\r\nInputCount=2\r\n")) << saved;
    EXPECT_FALSE(Has(saved, "ChannelTriggerSettings")) << saved;
}

TEST_F(TrainerTest, TheRealTimeBuildWritesItsBrandIntoTheTrainingSettings) {
    SetProgramEdition(0);
    Start();
    AddFrontEnd(2);
    Close();
    EXPECT_TRUE(Has(TrainerSettingsText(), "Company=pxro"));
    SetProgramEdition(1);
    Start();
    EXPECT_EQ(Form_DAQManager->GetDemoDevicesCompany(), 0) << "no MajorVersion yet";
    // Rewritten with the training build's keys, the code kept.
    Close();
    Start();
    EXPECT_EQ(Form_DAQManager->GetDemoDevicesCompany(), 2);
}

TEST_F(TrainerTest, WorkspacesCarryNoRawDataKeys) {
    Start();
    const std::string file = tmp.file("saved.pws");
    ASSERT_EQ(window->SaveWorkspace(UnicodeString(file)), 0);
    const std::string saved = tmp.read("saved.pws");
    EXPECT_TRUE(Has(saved, "ShowOutTree=")) << saved;
    EXPECT_TRUE(Has(saved, "[DemoDevices]")) << saved;
    for (const char* absent : {"DataExport", "DataFileName"})
        EXPECT_FALSE(Has(saved, absent)) << absent;

    // A real-time workspace with its raw-data keys loads; they set nothing.
    window->VrStrEdit_OutStream_File->SetText("Rohdaten");
    tmp.write("rt.pws", "[General]\r\nMajorVersion=1\r\nDataExport=1\r\nDataExport2GBLimit=0\r\n"
                        "DataFileName=/tmp/elsewhere_%J\r\n");
    ASSERT_EQ(window->LoadWorkspace(tmp.ufile("rt.pws")), 0);
    EXPECT_FALSE(window->CheckBox_OutStream->Checked());
    EXPECT_TRUE(window->CheckBox_OutStream2GB->Checked());
    EXPECT_EQ(window->VrStrEdit_OutStream_File->Text(), "Rohdaten");
    EXPECT_EQ(window->Label_Workspace->Caption(), "rt.pws");
}

TEST_F(TrainerTest, RecordingOperationsDoNothing) {
    InstallTestPlugin();
    Start();
    int writersMade = 0;
    window->MakeStreamWriter = [&writersMade](const UnicodeString&) -> OutStreamerT* {
        ++writersMade;
        return new NoopOutStreamerT;
    };
    window->VrStrEdit_OutStream_File->SetText(UnicodeString(tmp.file("raw")));
    // An instrument runs: the real-time build would start a file now.
    Form_InsManager->AnySwitchedOn = true;
    window->CheckBox_OutStream->Click();
    const UnicodeString noteBefore = window->Memo_Msg->Text();
    window->Memo_MsgEnter(nullptr);
    std::uint16_t enter = VK_RETURN;
    window->Memo_MsgKeyUp(nullptr, enter, TShiftState());
    window->Button_SaveMsgClick(nullptr);
    window->CheckBox_OutStream2GBClick(nullptr);
    window->CheckBox_CompressOutStreamClick(nullptr);
    const UnicodeString freeSpace = window->Label_FreeSpaceValue->Caption();
    window->CheckRawDataSpace();

    EXPECT_EQ(writersMade, 0);
    EXPECT_FALSE(fs::exists(tmp.file("raw")));
    EXPECT_EQ(SetOutStreamer(nullptr), nullptr);
    EXPECT_EQ(window->Memo_Msg->Text(), noteBefore);
    EXPECT_FALSE(window->Button_SaveMsg->Enabled());
    EXPECT_EQ(window->Label_OutStream->Caption(), "");
    EXPECT_EQ(window->Label_FreeSpaceValue->Caption(), freeSpace);
    EXPECT_TRUE(DialogService().Asked().empty());
}

TEST_F(TrainerTest, ClosingWithoutInstrumentsAsksNothing) {
    WriteTrainerSettings("[General]\r\nMajorVersion=1\r\n[Workspace]\r\nOfferSaving=1\r\n");
    Start();
    ASSERT_TRUE(window->CheckBox_OfferSaving->Checked());
    TCloseAction action = caNone;
    window->FormClose(nullptr, action);
    EXPECT_EQ(action, caFree);
    EXPECT_TRUE(DialogService().Asked().empty());
}

} // namespace
} // namespace trainer_test
