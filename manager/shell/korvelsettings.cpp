// Program settings, directories, language and the processing options the
// main window hands on to every instrument.
#include "korvelmain.h"
#include "MasterText.h"

#include "CopyData.h"
#include "DateUtils.h"
#include "Dialogs.h"
#include "Dirhelper.h"
#include "Filehelper.h"
#include "Gettext.h"
#include "IniFiles.h"
#include "OutStreamer.h"
#include "OutputGeneric.h"
#include "PathRules.h"
#include "ProfileEdit.h"
#include "PxComponentsLanguage.h"
#include "ShellFolders.h"
#include "SysUtils.h"
#include "Translate.h"
#include "UserLanguage.h"
#include "VAZInstrument.h"
#include "VAZLanguage.h"
#include "daqmanager.h"
#include "outputmanager.h"
#include "sensormanager.h"
#include "timelinereplay.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using master::Tr;

const char* const VersionText = "1.9.0";

// Brand codes of the training build's settings, by brand number 0 to 3. The
// training build lower-cases what it reads before an exact compare, so the
// codes themselves are lowercase.
const char* const CompanyCodes[] = {"zndr", "brnk", "pxro", "krvl"};

bool IsDrivePath(const UnicodeString& path) {
    return path.Length() >= 2 && path[2] == u':' &&
           ((path[1] >= u'A' && path[1] <= u'Z') || (path[1] >= u'a' && path[1] <= u'z'));
}

bool IsAbsolute(const UnicodeString& path) {
    return !path.IsEmpty() && (path[1] == u'/' || path[1] == u'\\');
}

// The settings are read before the logger is installed: the entry waits in
// the pending list for the log grid.
void LogAtStart(int level, const UnicodeString& text) {
    std::wstring wide = text.ToWString();
    TForm_Korvel_RT::LogCallback(3, level, wide.data());
}

enum class SettingsVersionT { Missing, Current, Newer, Damaged };

// The "MajorVersion" of a settings file: missing (a new file), 1, above 1,
// or damaged (no whole number, or below 1); version receives the number.
SettingsVersionT SettingsVersion(const TMemIniFile& ini, int& version) {
    version = 0;
    if (!ini.ValueExists("General", "MajorVersion"))
        return SettingsVersionT::Missing;
    if (!TryStrToInt(ini.ReadString("General", "MajorVersion", UnicodeString()), version) ||
        version < 1)
        return SettingsVersionT::Damaged;
    return version == 1 ? SettingsVersionT::Current : SettingsVersionT::Newer;
}

// The user's default language as a language code: "zh", "de" or anything
// else as "en".
UnicodeString UserDefaultLanguage() {
    switch (PRIMARYLANGID(GetUserDefaultLangID())) {
    case LANG_CHINESE:
        return "zh";
    case LANG_GERMAN:
        return "de";
    default:
        return "en";
    }
}

} // namespace

// ---- directories ----

UnicodeString TForm_Korvel_RT::GetBaseDir(bool reportRefusal) const {
    UnicodeString base;
    bool controls = false;
    UnicodeString iniName = programDir_ + "/Pexaro.ini";
    if (FileExists(iniName)) {
        try {
            TMemIniFile ini(iniName);
            base = ini.ReadString("General", "BaseDir", UnicodeString());
        } catch (const Exception&) {
            base = UnicodeString();
        }
        // The ini reader trims control characters around a value as blanks:
        // the check looks at the text as it stands in the file.
        ProfileLines lines;
        if (ProfileReadSection(iniName, "General", lines))
            for (const auto& [key, value] : lines)
                controls = controls ||
                           (SameText(key, "BaseDir") && PathRules::HasControlCharacters(value));
    }
    if (controls || PathRules::HasControlCharacters(base)) {
        if (reportRefusal)
            LogAtStart(1, "\"BaseDir\" in \"" + iniName +
                              "\" holds control characters and is not used; the default base "
                              "directory is used");
        base = UnicodeString();
    }
    base = SlashPath(base.Trim());
    // A drive-letter path belongs to another system and is never created.
    if (IsDrivePath(base))
        base = UnicodeString();
    if (!base.IsEmpty() && !IsAbsolute(base))
        base = programDir_ + "/" + base;
    if (base.IsEmpty()) {
        UnicodeString documents = GetSharedDocumentsFolder();
        base = documents.IsEmpty() ? programDir_ : documents + "/Pexaro";
    }
    while (base.Length() > 1 && (base[base.Length()] == u'/'))
        base = base.SubString(1, base.Length() - 1);
    return base;
}

UnicodeString TForm_Korvel_RT::GetVersionDir() const {
    return GetBaseDir() + "/" + VersionText;
}

UnicodeString TForm_Korvel_RT::GetEditionConfigDir(int edition) const {
    const char* name = edition == 1   ? "/ConfigTrainer"
                       : edition == 2 ? "/ConfigReplay"
                       : edition == 3 ? "/ConfigKonfig"
                                      : "/ConfigRT";
    UnicodeString dir = GetVersionDir() + name;
    ForceDirectories(dir);
    return dir;
}

UnicodeString TForm_Korvel_RT::GetConfigDir() const {
    return GetEditionConfigDir(edition_);
}

void TForm_Korvel_RT::SetWorkspaceDirs(const UnicodeString& workspaceBase,
                                       const UnicodeString& templateBase) {
    workspaceBaseDir_ = workspaceBase;
    templateBaseDir_ = templateBase;
    workspaceDir_ = workspaceBase + "/";
    templateDir_ = templateBase + "/";
}

// ---- the settings file ----

void TForm_Korvel_RT::ReadSettings() {
    const UnicodeString path = configDir_ + "Pexaro.ini";
    settingsFile_ = SettingsFileState::Usable;
    try {
        TMemIniFile ini(path);
        int version = 0;
        switch (SettingsVersion(ini, version)) {
        case SettingsVersionT::Missing:
            return;
        case SettingsVersionT::Current:
            break;
        case SettingsVersionT::Newer:
            settingsFile_ = SettingsFileState::Refused;
            LogAtStart(1, "Settings file \"" + path + "\" has the newer version " +
                              IntToStr(version) + " and is neither read nor overwritten");
            MessageBox(Handle(),
                       Tr("Die Programmeinstellungen wurden von einer neueren Programmversion "
                          "geschrieben und können nicht gelesen werden:") +
                           "\n" + path + "\n\n" +
                           Tr("Änderungen an den Einstellungen werden nicht in diese Datei "
                              "gespeichert."),
                       "Info", MB_OK | MB_ICONWARNING);
            return;
        case SettingsVersionT::Damaged: {
            // Started anew, but only once what it holds is kept aside.
            UnicodeString backup = configDir_ + "Pexaro.Backup.ini";
            const UnicodeString why = "Settings file \"" + path + "\" has the version \"" +
                                      ini.ReadString("General", "MajorVersion", UnicodeString()) +
                                      "\"";
            if (KeepNumberedCopy(path, backup) == 0) {
                settingsFile_ = SettingsFileState::Anew;
                LogAtStart(1, why + "; it is kept as \"" + backup + "\" and started anew");
            } else {
                settingsFile_ = SettingsFileState::Refused;
                LogAtStart(2, why + " and cannot be kept aside; it is left as it is and the "
                                    "settings are not saved");
            }
            return;
        }
        }
        if (IsTraining()) {
            // The brand the real-time build last saw; the channel manager
            // keeps it for the simulated front ends it opens later.
            int brand = CompanyIndexFromCode(
                LowerCase(ini.ReadString("General", "Company", UnicodeString())));
            if (Form_DAQManager)
                Form_DAQManager->SetDemoDevicesCompany(brand);
        } else if (!IsReplay()) {
            CheckBox_SystemLog->SetChecked(ini.ReadBool("General", "LogToFile", true));
            CheckBox_AutoRestart->SetChecked(ini.ReadBool("General", "AutoRestart", true));
            CheckBox_ClearSystemLog->SetChecked(ini.ReadBool("General", "ClearLog", true));
        }
        CheckBox_Templates->SetChecked(ini.ReadBool("Workspace", "PreferTemplates", true));
        CheckBox_LoadLastWorkspace->SetChecked(
            ini.ReadBool("Workspace", "LoadLastWorkspace", true));
        CheckBox_OfferSaving->SetChecked(ini.ReadBool("Workspace", "OfferSaving", false));

        UnicodeString workspaceBase =
            SlashPath(ini.ReadString("General", "LastWorkspaceDir", UnicodeString()));
        UnicodeString templateBase =
            SlashPath(ini.ReadString("General", "LastTemplateDir", UnicodeString()));
        if (workspaceBase.IsEmpty() || IsDrivePath(workspaceBase) ||
            !DirectoryExists(workspaceBase))
            workspaceBase = GetConfigDir();
        if (templateBase.IsEmpty() || IsDrivePath(templateBase) || !DirectoryExists(templateBase))
            templateBase = GetDefaultConfigDir();
        SetWorkspaceDirs(workspaceBase, templateBase);
        if (IsReplay())
            ReadReplaySettings(ini);

        UnicodeString remembered = language_;
        language_ = ini.ReadString("General", "Language", UnicodeString());
        int item = language_ == "de" ? 1 : language_ == "en" ? 2 : language_ == "zh" ? 3 : 0;
        ComboBox_Lang->SetItemIndex(item);
        if (language_ != remembered)
            ComboBox_LangChange(ComboBox_Lang);
        lastLanguageItem_ = ComboBox_Lang->ItemIndex();

        if (CheckBox_LoadLastWorkspace->Checked())
            lastWorkspace_ = ini.ReadString("Workspace", "LastWorkspace", UnicodeString());
    } catch (const Exception& e) {
        LogAtStart(1, Tr("Die Programmeinstellungen lassen sich nicht lesen: ") + e.Message);
    }
}

void TForm_Korvel_RT::WriteSettings() {
    // A failed write is told at once: what this run changed is lost with it.
    const auto reportNotSaved = [](const UnicodeString& path, const UnicodeString& lost,
                                   const Exception& e) {
        LogMaster(2, Tr("Die Programmeinstellungen lassen sich nicht schreiben: ") + e.Message);
        MessageBox(0,
                   Tr("Die Programmeinstellungen lassen sich nicht speichern:") + "\n" + path +
                       "\n\n" + lost,
                   "Info", MB_OK | MB_ICONWARNING);
    };
    // A refused file was reported when it was read; it stays as it is.
    if (settingsFile_ != SettingsFileState::Refused) {
        const UnicodeString path = configDir_ + "Pexaro.ini";
        try {
            TMemIniFile ini(path, TextEncoding::Utf8);
            if (settingsFile_ == SettingsFileState::Anew) {
                // What the damaged file held is in its backup.
                ini.Clear();
                ini.SetEncoding(TextEncoding::Utf8);
            }
            ini.WriteInteger("General", "MajorVersion", 1);
            ini.WriteInteger("General", "MinorVersion", 1);
            ini.WriteString("General", "LastWorkspaceDir", workspaceBaseDir_);
            ini.WriteString("General", "LastTemplateDir", templateBaseDir_);
            if (!IsTraining() && !IsReplay()) {
                ini.WriteBool("General", "LogToFile", CheckBox_SystemLog->Checked());
                ini.WriteBool("General", "AutoRestart", CheckBox_AutoRestart->Checked());
                ini.WriteBool("General", "ClearLog", CheckBox_ClearSystemLog->Checked());
            }
            ini.WriteString("General", "Language",
                            ComboBox_Lang->ItemIndex() <= 0 ? UnicodeString() : GetLanguageCode());
            ini.WriteBool("Workspace", "PreferTemplates", CheckBox_Templates->Checked());
            ini.WriteBool("Workspace", "LoadLastWorkspace", CheckBox_LoadLastWorkspace->Checked());
            ini.WriteBool("Workspace", "OfferSaving", CheckBox_OfferSaving->Checked());
            ini.WriteString("Workspace", "LastWorkspace", lastWorkspace_);
            if (IsReplay())
                WriteReplaySettings(ini);
            ini.UpdateFile();
        } catch (const Exception& e) {
            reportNotSaved(path,
                           Tr("Nicht gespeichert sind Sprache, Verzeichnisse, zuletzt geöffneter "
                              "Arbeitsplatz und Optionen dieser Sitzung."),
                           e);
        }
    }

    // Only the real-time build tells the training build its brand.
    if (IsTraining() || IsReplay() || !Form_DAQManager || Form_DAQManager->GetDevices().empty())
        return;
    const auto& first = Form_DAQManager->GetDevices().begin()->second;
    if (!first.device)
        return;
    const UnicodeString path = GetEditionConfigDir(1) + "/Pexaro.ini";
    try {
        TMemIniFile ini(path, TextEncoding::Utf8);
        int version = 0;
        if (SettingsVersion(ini, version) == SettingsVersionT::Newer) {
            // Kept on purpose, as the training build keeps it.
            LogMaster(2, Tr("Die Programmeinstellungen lassen sich nicht schreiben: ") + "\"" +
                             path + "\" of a newer version is not overwritten");
            return;
        }
        unsigned brand = first.device->GetCompany();
        ini.WriteString("General", "Company", brand < 4 ? CompanyCodes[brand] : "");
        ini.UpdateFile();
    } catch (const Exception& e) {
        reportNotSaved(path,
                       Tr("Nicht gespeichert ist die Marke der Messtechnik für das "
                          "Trainingsprogramm."),
                       e);
    }
}

int CompanyIndexFromCode(const UnicodeString& code) {
    if (code.IsEmpty())
        return 0;
    for (int index = 0; index < 4; ++index)
        if (code == CompanyCodes[index])
            return index;
    return 0;
}

const char* KorvelVersionText() {
    return VersionText;
}

// ---- language ----

UnicodeString TForm_Korvel_RT::EditionCaption() const {
    const char* captions[] = {"Korvel - RT    1.9.0", "Korvel - RT    Trainer    1.9.0",
                              "Korvel - Replay    1.9.0", "Korvel Config    1.9.0"};
    return captions[edition_ >= 0 && edition_ <= 3 ? edition_ : 0];
}

UnicodeString TForm_Korvel_RT::GetLanguageCode() const {
    switch (ComboBox_Lang->ItemIndex()) {
    case 0:
        return UserDefaultLanguage();
    case 1:
        return "de";
    case 2:
        return "en";
    case 3:
        return "zh";
    default:
        return UnicodeString();
    }
}

void TForm_Korvel_RT::ApplyLanguage() {
    if (language_.IsEmpty()) {
        TranslateComponent(this, MasterDomain);
    } else {
        UseLanguage(language_);
        RetranslateComponent(this, MasterDomain);
    }
    // Dates follow the user's regional settings, else the language chosen.
    ApplyRegionalDateFormats(GetCurrentLanguage());
    SetCaption(EditionCaption());
    CheckBox_ForeGround->SetCaption("Korvel" + Tr(" immer im Vordergrund"));
    RadioButton_LimitFilter->SetCaption(Tr("Limitieren auf Eckfrequenzen des ") + "Zondar");
    RadioButton_WatchFilter->SetCaption(Tr("Warnen wenn Eckfrequenzen des ") + "Zondar" +
                                        Tr(" überschritten werden"));
    const char* descriptions[] = {"Jahr der Dateierstellung",   "Monat der Dateierstellung",
                                  "Tag der Dateierstellung",    "Stunde der Dateierstellung",
                                  "Minute der Dateierstellung", "Sekunde der Dateierstellung",
                                  "Name des Instruments",       "Index dex Instruments"};
    for (int row = 0; row < 8; ++row)
        StringGrid_DefaultFileVars->SetCell(1, row, Tr(descriptions[row]));
    Button_Settings->SetCaption(Button_Settings->Tag == 1 ? Tr("<< Einstellungen")
                                                          : Tr("Einstellungen >>"));
    Application->HelpFile =
        programDir_ + (GetLanguageCode() == "de" ? "/Pexaro.chm" : "/Pexaro_en.chm");
    ShowDisplayRates();
    ShowFilterOrder();
    PlaceScaleLabels();
}

void TForm_Korvel_RT::PlaceScaleLabels() {
    // First at the left end, last at the right end, the others centred at
    // even steps between.
    auto spread = [this](int left, int right, std::initializer_list<const char*> names) {
        const int count = static_cast<int>(names.size());
        int i = 0;
        for (const char* name : names) {
            auto* label = dynamic_cast<TControl*>(FindComponent(name));
            if (!label)
                continue;
            const int centre = left + (right - left) * i / (count - 1);
            const int x = i == 0           ? left
                          : i == count - 1 ? right - label->Width()
                                           : centre - label->Width() / 2;
            label->SetLeft(x);
            ++i;
        }
    };
    spread(TrackBar_ActSpeed->Left(), TrackBar_ActSpeed->Left() + TrackBar_ActSpeed->Width(),
           {"Label_Slow", "Label_Medium", "Label_Fast"});
}

// A language change must not lift a workspace's locks or restart stopped
// reporters: its temporary workspace states what is in force.
bool TForm_Korvel_RT::CarryOverLocks(const UnicodeString& fileName) {
    try {
        TMemIniFile ini(fileName);
        ini.WriteBool("General", "WriteProtect", WriteProtect);
        ini.WriteBool("General", "SettingsReadOnly", SettingsReadOnly);
        ini.WriteBool("General", "StartOutputs",
                      Form_OutManager && Form_OutManager->AreOutputsRunning());
        ini.UpdateFile();
    } catch (const Exception&) {
        return false;
    }
    return true;
}

void TForm_Korvel_RT::ComboBox_LangChange(TObject*) {
    if (languageSwitchRunning_)
        return;
    languageSwitchRunning_ = true;

    // The present state goes to a temporary workspace first: when that
    // fails, nothing changes.
    UnicodeString tmp = GetConfigDir() + "/tmp.pws";
    bool saved = GetUniqueFilename(tmp, true) == 0 && SaveWorkspace(tmp) == 0;
    if (saved && !CarryOverLocks(tmp)) {
        DeleteFile(tmp);
        saved = false;
    }
    if (!saved) {
        LogMaster(2, Tr("Die Sprache wurde nicht gewechselt, der Arbeitsplatz lässt sich nicht "
                        "zwischenspeichern: ") +
                         tmp);
        ComboBox_Lang->SetItemIndex(lastLanguageItem_);
        languageSwitchRunning_ = false;
        return;
    }

    language_ = GetLanguageCode();
    _FundelLanguageID = language_;
    VAZSetLanguage(language_);
    OutputSetLanguage(language_);
    PXCSetLanguage(language_);
    ApplyLanguage();
    if (Form_SManager)
        Form_SManager->TranslateForm();
    if (Form_DAQManager)
        Form_DAQManager->TranslateForm();
    if (Form_InsManager)
        Form_InsManager->TranslateForm();
    if (Form_OutManager)
        Form_OutManager->TranslateForm();
    if (IsReplay() && Form_TimeLine)
        Form_TimeLine->TranslateTexts();

    UnicodeString lastWorkspace = lastWorkspace_;
    bool loadLast = CheckBox_LoadLastWorkspace->Checked();
    if (Form_InsManager)
        Form_InsManager->DeleteAllInstruments();
    if (Form_SManager)
        Form_SManager->LoadSensorDatabase();
    LoadWorkspace(tmp);
    DeleteFile(tmp);

    lastWorkspace_ = lastWorkspace;
    Label_Workspace->SetCaption(lastWorkspace_);
    CheckBox_LoadLastWorkspace->SetChecked(loadLast);
    lastLanguageItem_ = ComboBox_Lang->ItemIndex();
    languageSwitchRunning_ = false;
}

void TForm_Korvel_RT::VrRunOnce1Exists(TObject*, HWND existing) {
    // The first instance is another process: its published address.
    COPYDATASTRUCT data{10, 0, nullptr};
    SendCopyData(existing, 0, data);
    const UnicodeString text = Tr("Es wurde bereits ein Korvel gestartet. Es kann immer nur ein "
                                  "Korvel zur gleichen Zeit laufen.");
    // Also for a start without anyone at the screen.
    std::fprintf(stderr, "%s\n", text.ToUtf8().c_str());
    std::fflush(stderr);
    MessageBox(0, text, "Info", MB_OK);
}

void TForm_Korvel_RT::ReportNoSingleInstanceLock() {
    const UnicodeString text =
        Tr("Die Sperre gegen einen zweiten Start lässt sich nicht anlegen; Korvel läuft ohne "
           "sie: ") +
        VrRunOnce1->Failure;
    std::fprintf(stderr, "%s\n", text.ToUtf8().c_str());
    std::fflush(stderr);
    LogMaster(1, text);
}

// ---- display rate ----

void TForm_Korvel_RT::TrackBar_ActSpeedEnter(TObject*) {
    lastRatePosition_ = TrackBar_ActSpeed->Position();
}

void TForm_Korvel_RT::ShowDisplayRates() {
    Label_fpsNumeric->SetCaption(IntToStr(numericRate_) + " fps");
    Label_fpsGrafic->SetCaption(IntToStr(graphicRate_) + " fps");
    Label_fpsCurrent->SetCaption(IntToStr(graphicRate_) + " fps");
}

void TForm_Korvel_RT::TrackBar_ActSpeedChange(TObject*) {
    int position = TrackBar_ActSpeed->Position();
    if (position == lastRatePosition_ || rateChangeRunning_)
        return;
    rateChangeRunning_ = true;

    int held = Form_InsManager ? Form_InsManager->GetMaxLostTime(nullptr) : 0;
    if (held > 600) {
        TrackBar_ActSpeed->SetEnabled(false);
        UnicodeString text =
            Tr("Die Veränderung der Anzeigegeschwindigkeit führt zu einem Neustart aller "
               "Instrumente.") +
            Tr("Gegenwärtig haben Sie Messdaten für bis zu ") +
            FormatDateTime(UserFormatSettings().LongTimeFormat, held / 86400.0) +
            Tr(" in den Instrumenten. ") + Tr("Diese werden dann verworfen.") + " " +
            Tr("Fortfahren?");
        int answer = MessageBox(0, text, Tr("Messdaten verwerfen?"), MB_YESNO | MB_ICONQUESTION);
        TrackBar_ActSpeed->SetEnabled(true);
        if (answer != IDYES) {
            TrackBar_ActSpeed->SetPosition(lastRatePosition_);
            rateChangeRunning_ = false;
            return;
        }
    }

    DWORD wait = WaitForSingleObject(loadMeterMutex_, 200);
    if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) {
        TrackBar_ActSpeed->SetPosition(lastRatePosition_);
        rateChangeRunning_ = false;
        return;
    }
    if (Form_InsManager)
        Form_InsManager->StopRunningInstruments();
    int index = position < 0 ? 0 : position > 2 ? 2 : position;
    graphicRate_ = graphicRates_[index];
    numericRate_ = numericRates_[index];
    ShowDisplayRates();
    loadIndex_ = 0;
    loadSum_ = 0.0;
    loadRing_.assign(static_cast<std::size_t>(graphicRate_), 0.0);
    frameIndex_ = 0;
    frameSum_ = 0;
    frameRing_.assign(static_cast<std::size_t>(graphicRate_), 0);
    diskCountdown_ = 0;
    SetWriterDisplayRate(graphicRate_);
    if (Form_DAQManager)
        Form_DAQManager->ApplyDisplayRate();
    if (Form_InsManager) {
        Form_InsManager->SendFrameRates();
        Form_InsManager->RestartStoppedInstruments();
    }
    lastRatePosition_ = position;
    ReleaseMutex(loadMeterMutex_);
    rateChangeRunning_ = false;
}

// ---- filter quality, limits and dB references ----

unsigned TForm_Korvel_RT::GetChosenFilterOrder() const {
    switch (TrackBar_FilterOrder->Position()) {
    case 0:
        return 2;
    case 1:
        return 3;
    case 2:
        return 16;
    default:
        return 64;
    }
}

void TForm_Korvel_RT::ShowFilterOrder() {
    unsigned order = GetChosenFilterOrder();
    Label_Filterorder->SetCaption(IntToStr(order));
    Label_dBperDecade->SetCaption(IntToStr(order * 20) + " " + Tr("dB/Dekade"));
}

void TForm_Korvel_RT::TrackBar_FilterOrderChange(TObject*) {
    int position = TrackBar_FilterOrder->Position();
    if (position == lastFilterPosition_)
        return;
    ShowFilterOrder();
    std::uint8_t order = static_cast<std::uint8_t>(GetChosenFilterOrder());
    if (Form_InsManager)
        Form_InsManager->SendToAllInstruments(104, &order);
    lastFilterPosition_ = position;
}

void TForm_Korvel_RT::Image_FilterStandardClick(TObject*) {
    TrackBar_FilterOrder->SetPosition(0);
    TrackBar_FilterOrderChange(TrackBar_FilterOrder);
}

void TForm_Korvel_RT::Image_FilterHighClick(TObject*) {
    TrackBar_FilterOrder->SetPosition(3);
    TrackBar_FilterOrderChange(TrackBar_FilterOrder);
}

void TForm_Korvel_RT::Image_FilterMediumClick(TObject*) {
    TrackBar_FilterOrder->SetPosition(1);
    TrackBar_FilterOrderChange(TrackBar_FilterOrder);
}

void TForm_Korvel_RT::RadioButton_FilterClick(TObject*) {
    unsigned mode = RadioButton_LimitFilter->Checked() ? 1 : 0;
    unsigned kind = 0;
    CornerModeArgT arg{&mode, &kind};
    if (Form_InsManager)
        Form_InsManager->SendToAllInstruments(111, &arg);
}

void TForm_Korvel_RT::ApplyDBReference(VAzNumEdit* edit, double& last, int quantityKind) {
    double value = edit->Value();
    if (value == last)
        return;
    last = value;
    if (Form_SManager)
        Form_SManager->SetdBReference(std::pow(10.0, value), quantityKind);
    int kind = quantityKind;
    if (Form_InsManager)
        Form_InsManager->SendToAllInstruments(314, &kind);
}

void TForm_Korvel_RT::VrNumEdit_dBaExit(TObject*) {
    ApplyDBReference(VrNumEdit_dBa, lastDBa_, 1);
}

void TForm_Korvel_RT::VrNumEdit_dBvExit(TObject*) {
    ApplyDBReference(VrNumEdit_dBv, lastDBv_, 2);
}

void TForm_Korvel_RT::VrNumEdit_dBxExit(TObject*) {
    ApplyDBReference(VrNumEdit_dBx, lastDBx_, 3);
}

// ---- further options ----

void TForm_Korvel_RT::CheckBox_ThrottleClick(TObject*) {
    if (Form_DAQManager)
        Form_DAQManager->ApplyThrottle();
    ShowDisplayRates();
}

void TForm_Korvel_RT::CheckBox_MagneticFunctionClick(TObject*) {
    bool magnetic = CheckBox_MagneticFunction->Checked();
    if (Form_InsManager)
        Form_InsManager->SendToAllInstruments(100, &magnetic);
}

void TForm_Korvel_RT::CheckBox_TemplatesClick(TObject*) {
    CheckBox_LoadLastWorkspace->SetCaption(
        CheckBox_Templates->Checked() ? Tr("Letzte Vorlage beim Start wieder laden")
                                      : Tr("Letzten Arbeitsplatz beim Start wieder laden"));
}

// Views: the instrument manager keeps them, the view box lists their names.
void TForm_Korvel_RT::Button_SaveViewClick(TObject*) {
    const UnicodeString name = ComboBox_Views->Text();
    if (!Form_InsManager || Form_InsManager->SaveView(name) != 0)
        return;
    if (ComboBox_Views->Items()->IndexOf(name) < 0)
        ComboBox_Views->Items()->Add(name);
}

void TForm_Korvel_RT::ComboBox_ViewsChange(TObject*) {
    if (Form_InsManager)
        Form_InsManager->ShowView(ComboBox_Views->Text());
}

void TForm_Korvel_RT::Button_DeleteViewClick(TObject*) {
    const UnicodeString name = ComboBox_Views->Text();
    if (Form_InsManager)
        Form_InsManager->DeleteView(name);
    RemoveViewName(name);
}
