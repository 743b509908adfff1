// Program settings file, directories, the language change and the options
// the main window hands on to the instruments.
#include "KorvelFixture.h"

#include "DateUtils.h"
#include "Dirhelper.h"
#include "Gettext.h"
#include "SysUtils.h"
#include "TempDir.h"
#include "TextFile.h"

#include <optional>
#include <string>

#include <sys/types.h>
#include <unistd.h>

namespace korvel_test {
namespace {

TEST_F(KorvelTest, SettingsFileRoundTrip) {
    fs::create_directories(tmp.file("workspaces"));
    WriteSettings("[General]\r\nMajorVersion=1\r\nCustom=keep me\r\nLastWorkspaceDir=" +
                  tmp.file("workspaces") + "\r\nLastTemplateDir=" + tmp.file("gone") + "\r\n");
    Start();
    UnicodeString workspaces, templates;
    window->GetWorkspaceDirs(workspaces, templates);
    EXPECT_EQ(workspaces, tmp.file("workspaces"));
    EXPECT_EQ(templates, GetDefaultConfigDir()); // the remembered one is gone
    EXPECT_EQ(templates, Base() + "/1.9.0/Config");

    window->CheckBox_AutoRestart->SetChecked(false);
    window->CheckBox_ClearSystemLog->SetChecked(false);
    window->CheckBox_Templates->SetChecked(false);
    window->CheckBox_OfferSaving->SetChecked(true);
    window->ComboBox_Lang->SetItemIndex(2);
    Close();

    std::string text = tmp.read("prog/base/1.9.0/ConfigRT/Pexaro.ini");
    ASSERT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u) << "UTF-8 with a byte-order mark";
    EXPECT_NE(text.find("Custom=keep me"), std::string::npos);
    EXPECT_NE(text.find("MinorVersion=1"), std::string::npos);
    // Keys already in the file keep their places; new ones follow in order.
    const char* inOrder[] = {"MajorVersion=1",    "Custom=keep me",      "LastWorkspaceDir=",
                             "LastTemplateDir=",  "LogToFile=1",         "AutoRestart=0",
                             "ClearLog=0",        "Language=en",         "[Workspace]",
                             "PreferTemplates=0", "LoadLastWorkspace=1", "OfferSaving=1",
                             "LastWorkspace="};
    std::size_t at = 0;
    for (const char* key : inOrder) {
        std::size_t found = text.find(key, at);
        ASSERT_NE(found, std::string::npos) << key;
        at = found;
    }

    Start();
    EXPECT_FALSE(window->CheckBox_AutoRestart->Checked());
    EXPECT_FALSE(window->CheckBox_Templates->Checked());
    EXPECT_TRUE(window->CheckBox_OfferSaving->Checked());
    // A language different from the current one switches at construction.
    EXPECT_EQ(window->ComboBox_Lang->ItemIndex(), 2);
    EXPECT_EQ(GetCurrentLanguage(), "en");
    EXPECT_EQ(Application->HelpFile, UnicodeString(ProgramDir()) + "/Pexaro_en.chm");
}

TEST_F(KorvelTest, ForeignOrOddSettingsFallBack) {
    struct Case {
        const char* file;
        int languageItem;
        bool offerSaving;
    };
    const Case cases[] = {
        {"[General]\r\nMajorVersion=2\r\nLanguage=en\r\n[Workspace]\r\nOfferSaving=1\r\n", 0,
         false},
        {"[General]\r\nMajorVersion=1\r\nLanguage=fr\r\n", 0, false},
        {"[General]\r\nMajorVersion=1\r\nLanguage=zh\r\n[Workspace]\r\nOfferSaving=1\r\n", 3, true},
        {"\xEF\xBB\xBF[General]\r\nMajorVersion=1\r\nLanguage=de\r\n", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteSettings(c.file);
        Start();
        EXPECT_EQ(window->ComboBox_Lang->ItemIndex(), c.languageItem);
        EXPECT_EQ(window->CheckBox_OfferSaving->Checked(), c.offerSaving);
        Close();
        UseLanguage("de");
    }
}

TEST_F(KorvelTest, NewerSettingsAreReportedOnceAndNeverOverwritten) {
    const std::string newer = "[General]\r\nMajorVersion=2\r\nLanguage=en\r\n[Workspace]\r\n"
                              "LastWorkspace=/daten/halle.pws\r\n";
    WriteSettings(newer);
    for (int start = 0; start < 2; ++start) {
        DialogService().Reset();
        Start();
        ASSERT_EQ(DialogService().Asked().size(), 1u);
        EXPECT_GT(DialogService().Asked()[0].Text.Pos("Pexaro.ini"), 0);
        EXPECT_TRUE(GridHas(1, "newer version 2"));
        EXPECT_EQ(window->ComboBox_Lang->ItemIndex(), 0);
        window->ComboBox_Lang->SetItemIndex(1);
        Close();
        EXPECT_EQ(tmp.read("prog/base/1.9.0/ConfigRT/Pexaro.ini"), newer);
        EXPECT_FALSE(fs::exists(ConfigDir() + "/Pexaro.Backup.ini"));
    }
}

TEST_F(KorvelTest, DamagedSettingsAreKeptAsideBeforeTheyAreStartedAnew) {
    const std::string rest = "\r\nLanguage=en\r\nCustom=alt\r\n[Workspace]\r\n"
                             "LastWorkspace=/daten/halle.pws\r\n";
    const char* versions[] = {"abc", "", "1.5", "0", "-1"};
    int number = 0;
    for (const char* version : versions) {
        SCOPED_TRACE(version);
        const std::string damaged = "[General]\r\nMajorVersion=" + std::string(version) + rest;
        WriteSettings(damaged);
        Start();
        EXPECT_EQ(window->ComboBox_Lang->ItemIndex(), 0);
        const std::string backup =
            number == 0 ? "Pexaro.Backup.ini" : "Pexaro.Backup(" + std::to_string(number) + ").ini";
        EXPECT_TRUE(GridHas(1, backup));
        Close();
        // Each damaged file has a backup of its own, never one written over.
        EXPECT_EQ(tmp.read("prog/base/1.9.0/ConfigRT/" + backup), damaged);
        const std::string anew = tmp.read("prog/base/1.9.0/ConfigRT/Pexaro.ini");
        EXPECT_NE(anew.find("MajorVersion=1\r\n"), std::string::npos);
        EXPECT_EQ(anew.find("Custom=alt"), std::string::npos);
        ++number;
    }
    // The file written anew is read without a further copy.
    Start();
    Close();
    EXPECT_FALSE(fs::exists(ConfigDir() + "/Pexaro.Backup(" + std::to_string(number) + ").ini"));
}

TEST_F(KorvelTest, DamagedSettingsThatCannotBeKeptAsideStayAsTheyAre) {
    const std::string damaged = "[General]\r\nMajorVersion=abc\r\nLanguage=en\r\n";
    WriteSettings(damaged);
    {
        // No room for the copy.
        ScopedFileSizeLimitT limit(8);
        ASSERT_TRUE(limit.ok());
        Start();
    }
    EXPECT_TRUE(GridHas(2, "cannot be kept aside"));
    Close();
    EXPECT_EQ(tmp.read("prog/base/1.9.0/ConfigRT/Pexaro.ini"), damaged);
    for (const auto& entry : fs::directory_iterator(ConfigDir()))
        EXPECT_EQ(entry.path().filename().string().find("Pexaro.Backup"), std::string::npos);
}

TEST_F(KorvelTest, AFailedExitSaveOfTheSettingsNamesTheFileAndWhatIsLost) {
    const std::string trainer = Base() + "/1.9.0/ConfigTrainer/Pexaro.ini";
    const std::string own = ConfigDir() + "/Pexaro.ini";
    // Another user's link in place of a file: it stays, so does its target.
    const auto theirLink = [this](const std::string& path) {
        fs::create_directories(fs::path(path).parent_path());
        tmp.write("victim.ini", "victim");
        fs::remove(path);
        fs::create_symlink(tmp.file("victim.ini"), path);
        return ::lchown(path.c_str(), ::geteuid() + 1, static_cast<gid_t>(-1)) == 0;
    };
    struct Case {
        const char* what;
        std::string file; // the one not written; empty: every save works
        bool fullFolder;  // no room for any file
        bool frontEnd;    // the training build's brand is written too
        const char* lost;
    };
    const Case cases[] = {
        {"everything can be written", "", false, true, ""},
        {"the configuration folder is full", own, true, false,
         "Nicht gespeichert sind Sprache, Verzeichnisse, zuletzt geöffneter Arbeitsplatz und "
         "Optionen dieser Sitzung."},
        {"another user's link in place of the settings", own, false, false,
         "Nicht gespeichert sind Sprache"},
        {"another user's link in place of the training build's settings", trainer, false, true,
         "Nicht gespeichert ist die Marke der Messtechnik für das Trainingsprogramm."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        if (c.frontEnd)
            AddFrontEnd(2);
        if (!c.fullFolder && !c.file.empty() && !theirLink(c.file))
            GTEST_SKIP() << "only the superuser can give a link to another user";
        DialogService().Reset();
        {
            std::optional<ScopedFileSizeLimitT> limit;
            if (c.fullFolder) {
                limit.emplace(0);
                ASSERT_TRUE(limit->ok());
            }
            Close();
        }
        if (c.file.empty()) {
            EXPECT_TRUE(DialogService().Asked().empty());
            continue;
        }
        ASSERT_EQ(DialogService().Asked().size(), 1u);
        const std::string text = DialogService().Asked()[0].Text.ToUtf8();
        EXPECT_EQ(
            text.rfind("Die Programmeinstellungen lassen sich nicht speichern:\n" + c.file + "\n\n",
                       0),
            0u)
            << text;
        EXPECT_NE(text.find(c.lost), std::string::npos) << text;
        if (!c.fullFolder) {
            EXPECT_TRUE(fs::is_symlink(c.file));
            EXPECT_EQ(tmp.read("victim.ini"), "victim");
        }
        fs::remove(c.file);
    }
}

TEST_F(KorvelTest, BaseDirectoryWithControlCharactersIsRefused) {
    const std::string documents = tmp.file("home/Documents/Pexaro");
    // Also before or after the value, where the ini reader trims them away.
    for (const char* value : {"ba\x07se", "ba\x1B[1mse", "base\tdir", "ba\x7Fse", "\x01../base",
                              "\x1B[1m../base", " \t../base", "../base\x07"}) {
        SCOPED_TRACE(value);
        tmp.write("prog/Pexaro.ini", "[General]\r\nBaseDir=" + std::string(value) + "\r\n");
        Start();
        EXPECT_EQ(window->GetBaseDir(), documents);
        EXPECT_EQ(GetDefaultDataDir(), documents + "/Data");
        EXPECT_TRUE(GridHas(1, "control characters"));
        Close();
    }
}

TEST_F(KorvelTest, SystemLanguageIsStoredEmpty) {
    ScopedEnvT language("LANGUAGE", "de_DE");
    Start();
    EXPECT_EQ(window->GetLanguageCode(), "de");
    Close();
    EXPECT_NE(tmp.read("prog/base/1.9.0/ConfigRT/Pexaro.ini").find("Language=\r\n"),
              std::string::npos);
}

TEST_F(KorvelTest, BaseDirectoryNeverDependsOnTheCurrentDirectory) {
    fs::create_directories(tmp.file("elsewhere"));
    ScopedCurrentDirT cwd(tmp.file("elsewhere"));
    const std::string documents = tmp.file("home/Documents/Pexaro");
    struct Case {
        const char* ini; // nullptr: no Pexaro.ini
        std::string base;
    };
    const Case cases[] = {
        {"[General]\r\nBaseDir=base\r\n", tmp.file("prog/base")},
        {"[General]\r\nBaseDir=sub\\dir\\\r\n", tmp.file("prog/sub/dir")},
        {"[General]\r\nBaseDir=\r\n", documents},
        {"[General]\r\nBaseDir=C:\\Pexaro\r\n", documents},
        {nullptr, documents},
    };
    std::string absolute = tmp.file("abs");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini ? c.ini : "(none)");
        if (c.ini)
            tmp.write("prog/Pexaro.ini", c.ini);
        else
            fs::remove(tmp.file("prog/Pexaro.ini"));
        Start();
        EXPECT_EQ(window->GetBaseDir(), c.base);
        EXPECT_EQ(GetDefaultDataDir(), c.base + "/Data");
        EXPECT_EQ(window->GetConfigDir(), c.base + "/1.9.0/ConfigRT");
        EXPECT_TRUE(fs::is_directory(c.base + "/1.9.0/ConfigRT"));
        Close();
    }
    tmp.write("prog/Pexaro.ini", "[General]\r\nBaseDir=" + absolute + "\r\n");
    Start();
    EXPECT_EQ(window->GetBaseDir(), absolute);
}

TEST_F(KorvelTest, TrainerSettingsGetTheBrandOnlyWithAFrontEnd) {
    Start();
    Close();
    EXPECT_FALSE(fs::exists(Base() + "/1.9.0/ConfigTrainer/Pexaro.ini"));
    Start();
    AddFrontEnd(2);
    Close();
    std::string text = tmp.read("prog/base/1.9.0/ConfigTrainer/Pexaro.ini");
    EXPECT_NE(text.find("Company=pxro"), std::string::npos);
}

TEST_F(KorvelTest, LanguageChangeRebuildsInstrumentsThroughATemporaryWorkspace) {
    InstallTestPlugin();
    Start();
    RunStartTimer();
    ASSERT_NE(CreateTestInstrument(), nullptr);
    TestPluginControlT* control = PluginControl();
    ASSERT_NE(control, nullptr);
    window->WriteProtect = true;
    Form_OutManager->StopAllOutputs();
    TakeCommands();

    window->ComboBox_Lang->UserSelect(2);
    EXPECT_EQ(GetCurrentLanguage(), "en");
    EXPECT_EQ(_FundelLanguageID, "en");
    EXPECT_EQ(window->Button_Settings->Caption(), "Settings >>");
    // The old window went, a new one of the same type came with settings.
    auto events = control->Events;
    int destroyed = 0, created = 0;
    for (const auto& e : events) {
        destroyed += e.Code == TestPluginEventT::Destroyed;
        created += e.Code == TestPluginEventT::Created;
    }
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(control->Alive, 1);
    // The lock stays in force, the reporters stay as they were, and no
    // temporary file is left (beside the settings only the list of plug-ins
    // that passed their trial load).
    EXPECT_TRUE(window->WriteProtect);
    EXPECT_FALSE(Form_OutManager->AreOutputsRunning());
    for (const auto& entry : fs::directory_iterator(ConfigDir()))
        if (entry.path().filename() != "PluginsPassed.txt") {
            EXPECT_EQ(entry.path().extension(), ".ini") << entry.path();
        }
}

TEST_F(KorvelTest, FailedTemporarySaveChangesNothing) {
    InstallTestPlugin();
    Start();
    RunStartTimer();
    ASSERT_NE(CreateTestInstrument(), nullptr);
    TestPluginControlT* control = PluginControl();
    ASSERT_NE(control, nullptr);
    // The configuration directory cannot exist any more: a file is in its
    // place.
    fs::remove_all(ConfigDir());
    tmp.write("prog/base/1.9.0/ConfigRT", "in the way");

    window->ComboBox_Lang->UserSelect(2);
    EXPECT_EQ(window->ComboBox_Lang->ItemIndex(), 0);
    EXPECT_EQ(GetCurrentLanguage(), "de");
    // The error entry opened the settings panel, still in German.
    EXPECT_EQ(window->Button_Settings->Caption(), "<< Einstellungen");
    EXPECT_EQ(control->Alive, 1);
    EXPECT_TRUE(GridHas(2, "Die Sprache wurde nicht gewechselt"));
}

TEST_F(KorvelTest, FilterOptionsReachEveryInstrument) {
    InstallTestPlugin();
    Start();
    RunStartTimer();
    ASSERT_NE(CreateTestInstrument(), nullptr);
    TakeCommands();

    window->Image_FilterHighClick(nullptr);
    EXPECT_EQ(window->Label_Filterorder->Caption(), "64");
    EXPECT_EQ(window->Label_dBperDecade->Caption(), "1280 dB/Dekade");
    EXPECT_TRUE(HasCommand(TakeCommands(), 104, "64"));
    window->TrackBar_FilterOrder->UserSetPosition(3); // unchanged: nothing sent
    EXPECT_FALSE(HasCommand(TakeCommands(), 104));
    EXPECT_EQ(window->GetFilterOrder(), 64);

    window->RadioButton_WatchFilter->Click();
    EXPECT_TRUE(HasCommand(TakeCommands(), 111, "0,0"));
    window->CheckBox_MagneticFunction->Click();
    EXPECT_TRUE(HasCommand(TakeCommands(), 100, "1"));

    // A dB reference left unchanged sends nothing; a changed one sends its
    // quantity kind.
    window->VrNumEdit_dBv->UserEnter();
    window->VrNumEdit_dBv->UserExit();
    EXPECT_FALSE(HasCommand(TakeCommands(), 314));
    window->VrNumEdit_dBv->UserEnter();
    window->VrNumEdit_dBv->UserTypes("-3");
    window->VrNumEdit_dBv->UserExit();
    EXPECT_TRUE(HasCommand(TakeCommands(), 314));
}

TEST_F(KorvelTest, DisplayRateChangeAsksAboutLongMeasurements) {
    InstallTestPlugin();
    Start();
    RunStartTimer();
    auto* instrument = dynamic_cast<TForm_VAZInstrument*>(CreateTestInstrument());
    ASSERT_NE(instrument, nullptr);
    instrument->VirtF(400, nullptr);

    struct Case {
        double held;
        int answer; // 0: no question expected
        int position;
        const char* rate;
    };
    const Case cases[] = {
        {600, 0, 1, "8 fps"},
        {601, IDNO, 0, "8 fps"},
        {601, IDYES, 0, "1 fps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        instrument->MeasuringTime = c.held;
        DialogService().Reset();
        if (c.answer)
            DialogService().PushAnswer(c.answer);
        TakeCommands();
        window->TrackBar_ActSpeed->UserSetPosition(c.position);
        EXPECT_EQ(DialogService().Asked().size(), c.answer ? 1u : 0u);
        EXPECT_EQ(window->Label_fpsGrafic->Caption(), c.rate);
        auto commands = TakeCommands();
        bool changed = c.answer != IDNO;
        EXPECT_EQ(HasCommand(commands, 105), changed);
        EXPECT_EQ(HasCommand(commands, 401), changed);
        EXPECT_EQ(HasCommand(commands, 400), changed);
        if (!changed) {
            EXPECT_EQ(window->TrackBar_ActSpeed->Position(), 1);
        }
    }
    EXPECT_EQ(Form_DAQManager->Timer1->Interval(), 1000u);
}

} // namespace
} // namespace korvel_test

namespace korvel_test {
namespace {

// The view buttons: "Speichern" lists a saved view once, choosing a name
// shows it, "Löschen" takes it out of the list.
TEST_F(KorvelTest, ViewButtonsKeepTheViewBoxInStep) {
    InstallTestPlugin();
    Start();
    RunStartTimer();
    window->ComboBox_Views->SetText("Ansicht A");
    window->Button_SaveView->Click(); // no instrument yet: nothing to keep
    EXPECT_EQ(window->ComboBox_Views->Items()->Count(), 0);

    ASSERT_NE(CreateTestInstrument(), nullptr);
    window->Button_SaveView->Click();
    window->Button_SaveView->Click();
    ASSERT_EQ(window->ComboBox_Views->Items()->Count(), 1);
    EXPECT_EQ(window->ComboBox_Views->Items()->Strings(0), "Ansicht A");

    window->ComboBox_Views->UserSelect(0);
    EXPECT_EQ(Form_InsManager->ShowView("Ansicht A"), 0);

    window->Button_DeleteView->Click();
    EXPECT_EQ(window->ComboBox_Views->Items()->Count(), 0);
    EXPECT_EQ(Form_InsManager->ShowView("Ansicht A"), -100);
}

// Dates take the forms of the user's locale for dates and, without one, of
// the program's language, at the start and when the language changes; the
// decimal separator stays.
TEST_F(KorvelTest, DatesFollowTheRegionalSettingsOrElseTheProgramLanguage) {
    const TFormatSettings saved = UserFormatSettings();
    const TDateTime day = EncodeDate(2026, 12, 28);
    struct CaseT {
        const char* time; // LC_TIME
        const char* language;
        const char* date;
    } cases[] = {
        {nullptr, "de", "28.12.2026"},
        {nullptr, "en", "28/12/2026"},
        {"en_US.UTF-8", "de", "28/12/2026"},
        {"de_DE.UTF-8", "en", "28.12.2026"},
    };
    ScopedEnvT all("LC_ALL", nullptr), lang("LANG", "C.UTF-8");
    for (const CaseT& c : cases) {
        SCOPED_TRACE(std::string(c.time ? c.time : "-") + " " + c.language);
        ScopedEnvT time("LC_TIME", c.time);
        SetUserFormatSettings(TFormatSettings::English());
        WriteSettings(std::string("[General]\r\nMajorVersion=1\r\nLanguage=") + c.language +
                      "\r\n");
        Start();
        EXPECT_EQ(GetCurrentLanguage(), c.language);
        EXPECT_EQ(DateToStr(day).ToUtf8(), c.date);
        EXPECT_EQ(UserFormatSettings().DecimalSeparator, u'.');
        Close();
        UseLanguage("de");
    }

    // No locale for dates: switching the language switches the dates.
    ScopedEnvT time("LC_TIME", nullptr);
    WriteSettings("[General]\r\nMajorVersion=1\r\nLanguage=de\r\n");
    Start();
    RunStartTimer();
    EXPECT_EQ(DateToStr(day).ToUtf8(), "28.12.2026");
    window->ComboBox_Lang->UserSelect(2);
    EXPECT_EQ(GetCurrentLanguage(), "en");
    EXPECT_EQ(DateToStr(day).ToUtf8(), "28/12/2026");
    SetUserFormatSettings(saved);
}

} // namespace
} // namespace korvel_test
