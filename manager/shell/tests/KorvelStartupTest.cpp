// Program start, the start timer, remote-control start, closing and
// shut-down of the main window.
#include "KorvelFixture.h"
#include "ProgramAnswer.h"

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace korvel_test {
namespace {

TEST_F(KorvelTest, ConstructionShowsTheDesignStateAndWaitsForTheStartTimer) {
    Start();
    EXPECT_EQ(window->Width(), 600);
    EXPECT_FALSE(window->SpeedButton_Outputs->Visible());
    EXPECT_FALSE(window->VrPowerButton_OutpStartStop->Visible());
    EXPECT_FALSE(window->CheckBox_CompressOutStream->Visible());
    EXPECT_FALSE(window->TabSheet_SignalProcess->TabVisible());
    EXPECT_EQ(window->Button_Settings->Tag, 0);
    EXPECT_EQ(window->Label_fpsGrafic->Caption(), "16 fps");
    EXPECT_EQ(window->Label_Filterorder->Caption(), "3");
    EXPECT_TRUE(window->CheckBox_Templates->Checked());
    EXPECT_FALSE(window->CheckBox_OfferSaving->Checked());
    ASSERT_FALSE(GridTexts().empty());
    EXPECT_EQ(GridTexts().front(), "Programmstart");
    EXPECT_TRUE(fs::is_directory(ConfigDir()));
    EXPECT_TRUE(fs::is_directory(DataDir()));
    // The window sits centred on the bottom edge of the work area.
    EXPECT_EQ(window->Left(), (Screen->Width() - 600) / 2);
    EXPECT_EQ(window->Top() + window->Height(), Screen->WorkAreaRect().Bottom);

    ASSERT_NE(Form_InsManager, nullptr);
    ASSERT_NE(Form_DAQManager, nullptr);
    EXPECT_FALSE(Form_InsManager->Scanned);
    EXPECT_FALSE(Form_DAQManager->IsStarted());

    window->BeginStart();
    EXPECT_EQ(window->Caption(), "Korvel - RT    1.9.0");
    EXPECT_FALSE(window->Enabled());
    clock->AdvanceMs(9);
    ProcessMessages();
    EXPECT_FALSE(Form_InsManager->Scanned);
    clock->AdvanceMs(1);
    ProcessMessages();
    EXPECT_TRUE(Form_InsManager->Scanned);
    EXPECT_TRUE(Form_DAQManager->IsStarted());
    EXPECT_TRUE(window->Enabled());
    EXPECT_FALSE(window->Timer1->Enabled());
    clock->AdvanceMs(100);
    ProcessMessages();
    EXPECT_TRUE(Form_DAQManager->IsStarted());
}

// Which remembered workspace the start timer loads: the reporters run from
// the start, and a loaded one stops them (its General / StartOutputs is 0).
TEST_F(KorvelTest, StartTimerLoadsTheRememberedWorkspaceFromItsDirectory) {
    struct Case {
        const char* name;
        const char* storedIn; // "ws", "tpl"
        bool loaded;
    };
    const Case cases[] = {
        {"abc", "ws", false},      {"abcd", "ws", true},      {"w.pws", "ws", true},
        {"t.PX_WST", "tpl", true}, {"t.px_wst", "ws", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings(std::string("[General]\r\nMajorVersion=1\r\n[Workspace]\r\n"
                                  "LoadLastWorkspace=1\r\nLastWorkspace=") +
                      c.name + "\r\n");
        std::string dir =
            std::strcmp(c.storedIn, "ws") == 0 ? ConfigDir() : Base() + "/1.9.0/Config";
        fs::create_directories(dir);
        tmp.write(fs::relative(dir + "/" + c.name, tmp.path()).string(),
                  "[General]\r\nMajorVersion=1\r\nStartOutputs=0\r\n");
        Start();
        EXPECT_EQ(window->GetLastWorkspace(), c.name);
        RunStartTimer();
        EXPECT_EQ(Form_OutManager->AreOutputsRunning(), !c.loaded);
        Close();
        fs::remove(dir + "/" + c.name);
    }
}

TEST_F(KorvelTest, RemoteHandleIsFoundAnywhereButItsValueIsChecked) {
    struct Case {
        std::vector<UnicodeString> args;
        bool remote;
        bool error;
    };
    const Case cases[] = {
        {{"-RemoteHandle", "1234"}, true, false},
        {{"x", "-RemoteHandle"}, false, false},
        {{"/opt-RemoteHandle=", "77"}, true, false},
        {{"-remotehandle", "77"}, false, false},
        {{"-RemoteHandle", "12ab"}, false, true},
        {{"-RemoteHandle", "0"}, false, true},
        {{"-RemoteHandle", "-5"}, false, true},
        {{"-RemoteHandle", "99999999999"}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front().ToUtf8() + " " + c.args.back().ToUtf8());
        Start(c.args);
        EXPECT_EQ(window->IsRemoteControlled(), c.remote);
        EXPECT_EQ(window->GetSharedMemory() != nullptr, c.remote);
        EXPECT_EQ(GridHas(2, "-RemoteHandle"), c.error);
        Close();
        PendingLogEntries().clear();
    }
}

// The program entry takes what the window reads and the two answered
// options; whatever else would be lost is refused.
TEST(KorvelCommandLine, OnlyTheOptionsOfThePrograms) {
    const std::string needsWindow =
        "\"-RemoteHandle\" needs the window of the controlling program.";
    struct Case {
        std::vector<UnicodeString> args;
        std::string refused;
    };
    const Case cases[] = {
        {{}, ""},
        {{"-RemoteHandle", "1234"}, ""},
        {{"/opt-RemoteHandle=", "77"}, ""},
        // The value is the window's to check (and log).
        {{"-RemoteHandle", "12ab"}, ""},
        {{"-RemoteHandle", "--version"}, ""},
        {{"--version", "--help"}, ""},
        {{"-RemoteHandle"}, needsWindow},
        {{"-RemoteHandle", "5", "-RemoteHandle"}, needsWindow},
        {{"x-RemoteHandle"}, "\"x-RemoteHandle\" needs the window of the controlling program."},
        {{"x", "-RemoteHandle", "5"}, "unknown argument \"x\"."},
        {{"-remotehandle", "77"}, "unknown argument \"-remotehandle\"."},
        {{"-RemoteHandle", "5", "--Help"}, "unknown argument \"--Help\"."},
        {{""}, "unknown argument \"\"."},
    };
    for (const Case& c : cases) {
        std::string called;
        for (const UnicodeString& a : c.args)
            called += " [" + a.ToUtf8() + "]";
        SCOPED_TRACE(called);
        EXPECT_EQ(RefusedProgramArgument(c.args), c.refused);
    }
}

TEST_F(KorvelTest, ControllerGetsTheGreetingAndClosingWaitsForItsPermission) {
    Start({"-RemoteHandle", "4242"});
    auto* view = static_cast<const char*>(window->GetSharedMemory());
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view, "You are connected to FileMapping of Korvel.");
    // Never a file in the program directory.
    EXPECT_FALSE(fs::exists(ProgramDir() + "/Map.txt"));

    window->Close();
    ProcessMessages();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Perform(WM_QUERYENDSESSION, 0, 0), 1);
    window->Close(); // freed from the message loop
    window = nullptr;
    ProcessMessages();
    EXPECT_EQ(Form_Korvel_RT, nullptr);
}

TEST_F(KorvelTest, CloseQuestionOnlyWithInstrumentsAndOnlyOnce) {
    InstallTestPlugin();
    Start();
    RunStartTimer();
    window->CheckBox_OfferSaving->SetChecked(true);

    // No instrument: no question.
    TCloseAction action = caHide;
    window->FormClose(window, action);
    EXPECT_EQ(action, caFree);
    EXPECT_TRUE(DialogService().Asked().empty());

    // One instrument: Cancel keeps the window, Yes saves and keeps it, the
    // next close asks nothing.
    ASSERT_NE(Form_InsManager->FindType(TestPluginTypes[0]), nullptr);
    Form_InsManager->FindType(TestPluginTypes[0])->AnalogInputs = {AddFrontEnd()};
    ASSERT_NE(Form_InsManager->CreateInstrumentOfType(TestPluginTypes[0]), nullptr);
    int saveClicks = 0;
    window->Button_SaveWorkspaceAs->OnClick = [&](TObject*) { ++saveClicks; };

    DialogService().PushAnswer(IDCANCEL);
    window->FormClose(window, action);
    EXPECT_EQ(action, caNone);
    DialogService().PushAnswer(IDYES);
    window->FormClose(window, action);
    EXPECT_EQ(action, caNone);
    EXPECT_EQ(saveClicks, 1);
    ASSERT_EQ(DialogService().Asked().size(), 2u);
    EXPECT_EQ(DialogService().Asked()[0].Text, "Möchten Sie den Arbeitsplatz speichern?");
    EXPECT_EQ(DialogService().Asked()[0].Caption, "Pexaro wird beendet");
    window->FormClose(window, action);
    EXPECT_EQ(action, caFree);
    EXPECT_EQ(DialogService().Asked().size(), 2u);
}

TEST_F(KorvelTest, ShutDownDeletesInstrumentsBeforeTheChannelManager) {
    InstallTestPlugin();
    Start();
    RunStartTimer();
    auto* type = Form_InsManager->FindType(TestPluginTypes[0]);
    ASSERT_NE(type, nullptr);
    type->AnalogInputs = {AddFrontEnd()};
    ASSERT_NE(Form_InsManager->CreateInstrumentOfType(TestPluginTypes[0]), nullptr);
    TestPluginControlT* control = PluginControl();
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(control->Alive, 1);

    int aliveWhenChannelsGo = -1;
    Form_DAQManager->OnDestroy = [&](TObject*) { aliveWhenChannelsGo = control->Alive; };
    Close();
    EXPECT_EQ(aliveWhenChannelsGo, 0);
    EXPECT_EQ(Form_InsManager, nullptr);
    EXPECT_EQ(Form_DAQManager, nullptr);
    // The settings were written and the log ends with the close.
    EXPECT_TRUE(fs::exists(ConfigDir() + "/Pexaro.ini"));
}

TEST_F(KorvelTest, ManagerPasswordGuardsButtonsAndSettings) {
    Start();
    EXPECT_EQ(window->SetManagerPassword(static_cast<const char*>(nullptr)), -100);
    // Setting a password closes an open settings panel.
    window->Button_Settings->Click();
    EXPECT_EQ(window->Button_Settings->Tag, 1);
    EXPECT_EQ(window->SetManagerPassword("geheim"), 0);
    EXPECT_EQ(window->Button_Settings->Tag, 0);
    EXPECT_EQ(window->Button_Settings->Caption(), "Einstellungen >>");

    auto dialog = [] {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (auto* d = dynamic_cast<TFormEdit*>(Screen->Forms(i)))
                return d;
        return static_cast<TFormEdit*>(nullptr);
    };

    // Closing the dialog without OK: the button pops up, nothing is shown.
    window->SpeedButton_Instruments->Click();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->Caption(), "Passwort");
    EXPECT_FALSE(window->Enabled());
    dialog()->Close();
    ProcessMessages();
    EXPECT_TRUE(window->Enabled());
    EXPECT_FALSE(window->SpeedButton_Instruments->Down());
    EXPECT_FALSE(Form_InsManager->Visible());

    // The right password shows the window.
    window->SpeedButton_Instruments->Click();
    ASSERT_NE(dialog(), nullptr);
    dialog()->Edit->SetText("geheim");
    dialog()->Confirm();
    ProcessMessages();
    EXPECT_TRUE(window->SpeedButton_Instruments->Down());
    EXPECT_TRUE(Form_InsManager->Visible());

    // A wrong one keeps the settings panel shut.
    window->Button_Settings->Click();
    ASSERT_NE(dialog(), nullptr);
    dialog()->Edit->SetText("falsch");
    dialog()->Confirm();
    ProcessMessages();
    EXPECT_EQ(window->Button_Settings->Tag, 0);
    window->Button_Settings->Click();
    dialog()->Edit->SetText("geheim");
    dialog()->Confirm();
    ProcessMessages();
    EXPECT_EQ(window->Button_Settings->Tag, 1);
    EXPECT_EQ(window->Button_Settings->Caption(), "<< Einstellungen");
}

TEST_F(KorvelTest, ManagerWindowsStandOnTheMainWindowAndDragIt) {
    Start();
    window->SpeedButton_Sensors->Click();
    window->SpeedButton_Channels->Click();
    ASSERT_TRUE(Form_SManager->Visible());
    ASSERT_TRUE(Form_DAQManager->Visible());
    EXPECT_EQ(Form_SManager->Left(), window->Left());
    EXPECT_EQ(Form_DAQManager->Left(), window->Left() + 200);
    EXPECT_EQ(Form_DAQManager->Top() + Form_DAQManager->Height(), window->Top());
    EXPECT_EQ(window->PlaceManagerWindow(Form_InsManager, false), -105);

    int left = window->Left();
    int top = window->Top();
    Form_DAQManager->SetLeft(Form_DAQManager->Left() - 50);
    window->SyncManagerButtons(Form_DAQManager);
    EXPECT_EQ(window->Left(), left - 50);
    EXPECT_EQ(window->Top(), top);
    EXPECT_EQ(Form_SManager->Left(), left - 50);

    // Releasing a button closes its window.
    window->SpeedButton_Sensors->Click();
    EXPECT_FALSE(Form_SManager->Visible());
}

TEST_F(KorvelTest, LoadAndFrameMetersShowOncePerRingTurn) {
    Start(); // graphic rate 16
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(window->UpdateLoadMeter(0.5), 0);
    EXPECT_EQ(window->Label_Load->Caption(), "0%");
    window->UpdateLoadMeter(0.5);
    EXPECT_EQ(window->VrLevelBar_Load->Position(), 50);
    EXPECT_EQ(window->Label_Load->Caption(), "50.0%");
    for (int i = 0; i < 16; ++i)
        window->UpdateLoadMeter(-0.2);
    EXPECT_EQ(window->Label_Load->Caption(), "0.0%");

    struct Case {
        int passes;
        const char* shown;
    };
    for (Case c : {Case{2, "8 fps"}, Case{1, "16 fps"}, Case{0, "0 fps"}, Case{3, "5 fps"}}) {
        for (int i = 0; i < 16; ++i)
            window->UpdateFpsDisplay(c.passes);
        EXPECT_EQ(window->Label_fpsCurrent->Caption(), c.shown) << c.passes;
    }
}

TEST_F(KorvelTest, MinimizeToTrayClosesManagersAndAnErrorBringsTheLogBack) {
    Start();
    window->SpeedButton_Channels->Click();
    window->Perform(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_EQ(window->WindowState(), wsMinimized);
    EXPECT_TRUE(window->TrayIcon1->Visible());
    EXPECT_FALSE(window->SpeedButton_Channels->Down());
    EXPECT_FALSE(Form_DAQManager->Visible());

    LogMaster(2, "kaputt");
    EXPECT_EQ(window->WindowState(), wsNormal);
    EXPECT_FALSE(window->TrayIcon1->Visible());
    EXPECT_EQ(window->Button_Settings->Tag, 1);
    EXPECT_EQ(window->PageControl_Settings->ActivePage(), window->TabSheet_System);
    EXPECT_EQ(window->PageControl_System->ActivePage(), window->TabSheet_Log);
}

TEST_F(KorvelTest, OutputManagementWidensTheWindow) {
    Start();
    window->CheckBox_ShowOutputs->Click();
    EXPECT_EQ(window->Width(), 800);
    EXPECT_TRUE(window->SpeedButton_Outputs->Visible());
    EXPECT_TRUE(window->SpeedButton_Outputs->Down());
    EXPECT_TRUE(Form_OutManager->Visible());
    EXPECT_EQ(Form_OutManager->Left(), window->Left() + 600);
    EXPECT_EQ(Form_OutManager->Height(), Form_SManager->Height());
    window->CheckBox_ShowOutputs->Click();
    EXPECT_EQ(window->Width(), 600);
    EXPECT_FALSE(window->SpeedButton_Outputs->Down());
    EXPECT_FALSE(Form_OutManager->Visible());
}

TEST_F(KorvelTest, SecondStartBringsTheFirstToTheFront) {
    Start();
    window->Perform(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    window->VrRunOnce1Exists(window->VrRunOnce1, window->GetRemoteAddress());
    EXPECT_EQ(window->WindowState(), wsNormal);
    ASSERT_EQ(DialogService().Asked().size(), 1u);
    EXPECT_EQ(DialogService().Asked()[0].Caption, "Info");
    EXPECT_EQ(DialogService().Asked()[0].Text,
              "Es wurde bereits ein Korvel gestartet. Es kann immer nur ein Korvel zur gleichen "
              "Zeit laufen.");
}

// The whole program as the entry runs it; what it wrote on standard error.
std::string RunProgram(const std::string& programDir) {
    KorvelStartT start;
    start.ProgramDir = UnicodeString(programDir);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunKorvelProgram(start), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    Application->SetMainForm(nullptr);
    Application->ResetTerminated();
    return err;
}

TEST_F(KorvelTest, ASecondProgramOfTheUserSaysSoAndHandsOver) {
    ScopedEnvT runtime("XDG_RUNTIME_DIR", nullptr);
    // The first instance, as far as the lock goes.
    TVrRunOnce first(nullptr);
    first.Identifier = "Korvel";
    first.ClassText = "TForm_Korvel_RT";
    ASSERT_TRUE(first.Check(0));
    EXPECT_EQ(ExtractFileDir(first.LockFileName()), tmp.ufile("home/.px-runtime"));

    ScopedEnvT screens("PX_SCREEN_DIR", nullptr);
    const std::string err = RunProgram(ProgramDir());
    // Started without pictures, the program says so first.
    EXPECT_EQ(err, "KorvelRT: runs without window pictures (set PX_SCREEN_DIR to a folder to get "
                   "them)\n"
                   "Es wurde bereits ein Korvel gestartet. Es kann immer nur ein Korvel zur "
                   "gleichen Zeit laufen.\n");
    ASSERT_EQ(DialogService().Asked().size(), 1u);
    EXPECT_EQ(DialogService().Asked()[0].Caption, "Info");
}

TEST_F(KorvelTest, ALockFolderSomeoneElseOwnsIsRefusedAndTheProgramStartsAnyway) {
    // Another local user made the folder first (here: root's test gives it
    // away).
    ScopedEnvT runtime("XDG_RUNTIME_DIR", nullptr);
    ScopedEnvT screens("PX_SCREEN_DIR", tmp.file("screens").c_str());
    ScopedEnvT exitAfter("PX_EXIT_AFTER", "2");
    const std::string foreign = tmp.file("home/.px-runtime");
    fs::create_directory(foreign);
    ASSERT_EQ(chown(foreign.c_str(), getuid() + 4711, static_cast<gid_t>(-1)), 0);

    const std::string err = RunProgram(ProgramDir());
    // The window ran and was drawn; the folder was named with why, and the
    // start without a lock was said.
    EXPECT_TRUE(fs::exists(tmp.file("screens/Korvel_-_RT_1.9.0.png"))) << err;
    EXPECT_EQ(err.rfind("KorvelRT: window pictures go to " + tmp.file("screens") + "\n", 0), 0u)
        << err;
    EXPECT_NE(err.find("Folder not used: " + foreign + ": belongs to user"), std::string::npos)
        << err;
    EXPECT_NE(err.find("Die Sperre gegen einen zweiten Start lässt sich nicht anlegen; Korvel "
                       "läuft ohne sie: "),
              std::string::npos)
        << err;
    EXPECT_FALSE(fs::exists(foreign + "/Korvel_TForm_Korvel_RT.lock"));
}

TEST_F(KorvelTest, HelpAndVersionAnswerAndEndWithoutAWindow) {
    // Were the options not answered, the program would run and end by itself.
    ScopedEnvT screens("PX_SCREEN_DIR", nullptr);
    ScopedEnvT exitAfter("PX_EXIT_AFTER", "1");
    program_answer_test::ExpectHelpAndVersion(RunKorvelProgram, ProgramDir(), "KorvelRT");
    EXPECT_FALSE(fs::exists(ConfigDir()));
}

TEST_F(KorvelTest, HeadlessRunDrawsTheWindowAndEndsByItself) {
    ScopedEnvT screens("PX_SCREEN_DIR", tmp.file("screens").c_str());
    ScopedEnvT exitAfter("PX_EXIT_AFTER", "3");
    InstallTestPlugin();
    Start({"-RemoteHandle", "99"});
    Application->SetMainForm(window);
    Application->OnExitAfter = [this](TObject*) { window->AutoExit(); };
    Application->ResetTerminated();
    // The open settings panel is drawn too.
    window->Button_Settings->Click();
    window->PageControl_Settings->SetActivePage(window->TabSheet_Placeholders);
    window->BeginStart();
    Application->Run();
    Application->OnExitAfter = nullptr;
    Application->SetMainForm(nullptr);
    Application->ResetTerminated();

    EXPECT_TRUE(Form_InsManager->Scanned);
    EXPECT_NE(Form_InsManager->FindType(TestPluginTypes[0]), nullptr);
    // The caption "Korvel - RT    1.9.0" as a safe file name.
    EXPECT_TRUE(fs::exists(tmp.file("screens/Korvel_-_RT_1.9.0.png")));
    EXPECT_TRUE(DialogService().Asked().empty());
}

TEST(SafeScreenFileName, CleansCaptions) {
    struct Case {
        const char* caption;
        const char* name;
    };
    const Case cases[] = {
        {"Korvel - RT    1.9.0", "Korvel_-_RT_1.9.0"},
        {"../../etc/passwd", "etc_passwd"},
        {"Messkanäle", "Messkan_le"},
        {"", "window"},
        {"***", "window"},
        {".hidden", "hidden"},
        {"a/b\\c:d", "a_b_c_d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SafeScreenFileName(c.caption).ToUtf8(), c.name) << c.caption;
    EXPECT_EQ(SafeScreenFileName(UnicodeString(std::string(100, 'x'))).Length(), 64);
}

} // namespace
} // namespace korvel_test
