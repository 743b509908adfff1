// Workspace files: the whole working state of the manager in one ini text,
// written and read section by section by the managers that own them.
#include "korvelmain.h"
#include "MasterText.h"
#include "korveltemplate.h"
#include "openerror.h"

#include "Dialogs.h"
#include "Gettext.h"
#include "IniFiles.h"
#include "SysUtils.h"
#include "TextFile.h"
#include "daqmanager.h"
#include "Filehelper.h"
#include "Inihelper.h"
#include "outputmanager.h"
#include "sensormanager.h"
#include "workspacedialog.h"

namespace {

using master::Tr;

// Default for a missing AnchorLeft or AnchorBottom key. SaveWorkspace writes the remembered
// anchors as they are, so an anchor still unset goes through a file and comes back unset.
constexpr int Unset = 1000000000;

// A manager window's tree filter as a workspace keeps it: 0 all, 1 online
// only, 2 active only; 0 without the window.
template <class ManagerWindow> int FilterValue(const ManagerWindow* window) {
    if (!window)
        return 0;
    if (window->SpeedButton_AllOn && window->SpeedButton_AllOn->Down())
        return 0;
    if (window->SpeedButton_OnlineOnly && window->SpeedButton_OnlineOnly->Down())
        return 1;
    // Also the result when neither of the two buttons exists or is pressed.
    return 2;
}

// Presses the filter button the workspace names; another value leaves the
// buttons as they are.
template <class ManagerWindow>
void ReadTreeFilter(TMemIniFile* ini, const char* key, ManagerWindow* window) {
    if (!window)
        return;
    // A missing key counts as 0 and presses the button for all.
    const int value = ini->ReadInteger("General", key, 0);
    TSpeedButton* down = value == 0   ? window->SpeedButton_AllOn
                         : value == 1 ? window->SpeedButton_OnlineOnly
                         : value == 2 ? window->SpeedButton_ActiveOnly
                                      : nullptr;
    if (down)
        down->SetDown(true);
}

// The owner frees the button and the parent shows it, so callers keep a plain pointer. The buttons
// made here share the size 200 by 25.
TButton* MakeButton(TWinControl* parent, TComponent* owner, const char* name, int left, int top,
                    const char* caption) {
    auto* button = new TButton(owner);
    button->SetName(name);
    button->SetParent(parent);
    button->SetBounds(left, top, 200, 25);
    button->SetCaption(caption);
    return button;
}

// What the ini reader makes of a file's lines beyond what it takes.
struct IniLineDefectsT {
    // The lines (1-based ranges) it passes over without taking anything: not
    // blank, no comment, no section header, and without "=" or before the
    // first section.
    std::vector<std::pair<int, int>> unreadable;
    // The last line when it is a key line that no line end follows, as a file
    // cut inside it leaves it: its number (0 when there is none), its text
    // and its section.
    int cutLine = 0;
    UnicodeString cutText;
    UnicodeString cutSection;
};

// Nothing is found in a file that cannot be read.
IniLineDefectsT ScanIniLines(const UnicodeString& fileName) {
    IniLineDefectsT defects;
    UnicodeString text;
    try {
        // Works on the raw text, since line numbers and a missing line end cannot be seen in the
        // parsed document.
        text = LoadTextFile(fileName);
    } catch (const Exception&) {
        return defects;
    }
    TStringList lines;
    lines.SetText(text);
    bool inSection = false;
    UnicodeString section;
    bool lastIsKey = false;
    for (int i = 0; i < lines.Count(); ++i) {
        const UnicodeString line = lines.Strings(i).Trim();
        // Reset for each line, so after the loop it speaks of the last line only.
        lastIsKey = false;
        if (line.IsEmpty() || line[1] == u';')
            continue;
        if (line[1] == u'[' && line[line.Length()] == u']') {
            inSection = true;
            section = line.SubString(2, line.Length() - 2).Trim();
            continue;
        }
        if (inSection && line.Pos("=") > 0) {
            lastIsKey = true;
            continue;
        }
        const int number = i + 1;
        if (!defects.unreadable.empty() && defects.unreadable.back().second == number - 1)
            defects.unreadable.back().second = number;
        else
            defects.unreadable.emplace_back(number, number);
    }
    // Every writer ends its lines; blanks after the last end are no line.
    int end = text.Length();
    while (end > 0 && (text[end] == u' ' || text[end] == u'\t'))
        --end;
    // The list of lines looks the same with or without a final line end, so the raw text decides.
    // "a=1" at the very end counts as cut, "a=1" followed by a line break does not.
    if (lastIsKey && end > 0 && text[end] != u'\n' && text[end] != u'\r') {
        defects.cutLine = lines.Count();
        defects.cutText = lines.Strings(lines.Count() - 1).Trim();
        defects.cutSection = section;
    }
    return defects;
}

} // namespace

// Button_SaveWorkspaceAs already exists and only gets its handler; the other three are made here
// with the form as owner.
void TForm_Korvel_RT::CreateWorkspaceControls() {
    Button_OpenWorkspace = MakeButton(TabSheet_Workspace, this, "Button_OpenWorkspace", 400, 2,
                                      "Arbeitsplatz öffnen...");
    Button_OpenWorkspace->OnClick = [this](TObject* s) { Button_OpenWorkspaceClick(s); };
    Button_SaveWorkspaceAs->OnClick = [this](TObject* s) { Button_SaveWorkspaceAsClick(s); };
    Button_SaveWorkspace = MakeButton(TabSheet_Workspace, this, "Button_SaveWorkspace", 400, 58,
                                      "Arbeitsplatz speichern");
    Button_SaveWorkspace->OnClick = [this](TObject* s) { Button_SaveWorkspaceClick(s); };
    Button_DeleteWorkspace = MakeButton(TabSheet_Workspace, this, "Button_DeleteWorkspace", 400, 86,
                                        "Arbeitsplatz löschen...");
    Button_DeleteWorkspace->OnClick = [this](TObject* s) { Button_DeleteWorkspaceClick(s); };
}

// Only the extension decides, in upper or lower case; LoadWorkspace and SaveWorkspace branch on
// it, and Button_SaveWorkspaceClick picks the directory by it.
bool TForm_Korvel_RT::IsTemplateFile(const UnicodeString& fileName) {
    return LowerCase(ExtractFileExt(fileName)) == ".px_wst";
}

// When set, LoadWorkspace keeps a template as the current workspace under its own name; otherwise
// it first writes an ordinary workspace from it.
bool TForm_Korvel_RT::PreferTemplates() const {
    return CheckBox_Templates->Checked();
}

// ---- view box, for the instrument manager's views ----

void TForm_Korvel_RT::AddViewName(const UnicodeString& name) {
    ComboBox_Views->Items()->Add(name);
}

int TForm_Korvel_RT::GetViewIndex() {
    return ComboBox_Views->ItemIndex();
}

// An index out of range, such as -1 for no selection, leaves the box as it is.
void TForm_Korvel_RT::SelectViewIndex(int index) {
    if (index < 0 || index >= ComboBox_Views->Items()->Count())
        return;
    ComboBox_Views->SetItemIndex(index);
    ComboBox_Views->SetText(ComboBox_Views->Items()->Strings(index));
}

// ---- load ----

void TForm_Korvel_RT::ShowManagerFromWorkspace(TMemIniFile* ini, const char* key,
                                               TSpeedButton* button,
                                               void (TForm_Korvel_RT::*click)(TObject*)) {
    // The button takes its state first, since the handler called next gets that button as its
    // sender. A missing key releases it.
    button->SetDown(ini->ReadInteger("General", key, 0) != 0);
    (this->*click)(button);
}

// Returns 0, -103 for a file that is no workspace or a template that cannot be applied, or -102
// when the workspace made from a template cannot be written. These early exits come before the
// present state is cleared, so a failed load leaves the instruments and settings in use. After
// that, settings are read first, then channels and outputs, and the instruments last.
int TForm_Korvel_RT::LoadWorkspace(const UnicodeString& fileName) {
    std::unique_ptr<TMemIniFile> ini;
    try {
        // A file without byte-order mark is in the system code page.
        ini = std::make_unique<TMemIniFile>(fileName, TextEncoding::Ansi);
    } catch (const Exception&) {
        ini.reset();
    }
    // Every workspace starts with its version: a file without it is no
    // workspace (random bytes, another file, one cut before it).
    int major = 0;
    // Any whole number will do as version; its value is not compared.
    if (!ini || !ini->SectionExists("General") ||
        !TryStrToInt(ini->ReadString("General", "MajorVersion", UnicodeString()).Trim(), major)) {
        // A workspace that is simply not there (any more) is no news.
        if (FileExists(fileName)) {
            OpenErrorT log;
            log.AddUnreadableFile(fileName);
            Application->MessageBox(log.GetText(), "Info", MB_OK);
        }
        return -103;
    }
    // What the reader had to leave out, for the summary at the end.
    std::vector<UnicodeString> skipped;
    const IniLineDefectsT defects = ScanIniLines(fileName);
    if (!defects.unreadable.empty())
        skipped.push_back(Tr("unlesbare Zeilen ") + NumberRangesText(defects.unreadable));
    if (defects.cutLine > 0) {
        // The value may have lost its end with the file: it is not taken.
        const int eq = defects.cutText.Pos("=");
        // ScanIniLines reports a cut line only if it contains "=", so eq is at least 1.
        const UnicodeString key = defects.cutText.SubString(1, eq - 1).Trim();
        const UnicodeString value = defects.cutText.SubString(eq + 1, defects.cutText.Length());
        // AnchorLeft=12 may be the rest of AnchorLeft=1250, so the key is removed and later reads
        // fall back to their default. The comparison protects an intact earlier line with the same
        // key: if the reader holds another value than the cut one, that value stays.
        if (ini->ReadString(defects.cutSection, key, UnicodeString()) == value.Trim())
            ini->DeleteKey(defects.cutSection, key);
        skipped.push_back(Tr("abgeschnittene letzte Zeile ") + IntToStr(defects.cutLine) + " [" +
                          defects.cutSection + "] " + defects.cutText);
    }

    UnicodeString path = fileName;
    if (IsTemplateFile(path)) {
        // Changes only the document in memory; the template file stays as it is.
        int applied = ApplyTemplate(ini.get(), skipped);
        if (applied < 0)
            return applied;
        if (!PreferTemplates()) {
            UnicodeString name = ExtractFileName(path);
            // Six characters go and the dot stays: "Bench.px_wst" becomes "Bench.pws".
            name = name.SubString(1, name.Length() - 6) + "pws";
            UnicodeString target = GetConfigDir() + "/" + name;
            if (GetUniqueFilename(target) != 0)
                return -102;
            try {
                TStringList lines;
                // The channels and sensors are already mapped at this point, so the copy holds the
                // names present here and opens without the template step.
                ini->GetStrings(&lines);
                TMemIniFile out(target, TextEncoding::Utf8);
                out.SetStrings(&lines);
                out.UpdateFile();
            } catch (const Exception& e) {
                LogMaster(2, Tr("Der Arbeitsplatz lässt sich nicht schreiben: ") + e.Message);
                return -102;
            }
            // From here on the new name counts: it goes into lastWorkspace_, so a later save
            // writes an ordinary workspace and not the template.
            path = target;
        }
    }

    lastWorkspace_ = ExtractFileName(path);
    Label_Workspace->SetCaption(lastWorkspace_);

    // The present state goes first.
    keptInstruments_.clear();
    if (Form_InsManager)
        Form_InsManager->DeleteAllInstruments();
    if (Form_DAQManager) {
        Form_DAQManager->CloseDialogWhenDisabled();
        Form_DAQManager->DisconnectAllSensors();
    }
    // Comes on again only below, where DataExport is read, so it stays off in the training and
    // replay builds.
    CheckBox_OutStream->SetChecked(false);

    const bool writeProtect = ini->ReadBool("General", "WriteProtect", false);
    WriteProtect = writeProtect;
    // Set in both directions, so a protected workspace does not leave the buttons disabled for the
    // next one.
    for (TButton* b : {Button_SaveWorkspace, Button_SaveWorkspaceAs, Button_DeleteWorkspace})
        b->SetEnabled(!writeProtect);
    const bool settingsReadOnly = ini->ReadBool("General", "SettingsReadOnly", false);
    SettingsReadOnly = settingsReadOnly;
    for (TTabSheet* page : {TabSheet_Display, TabSheet_SignalProcess, TabSheet_Placeholders})
        page->SetEnabled(!settingsReadOnly);
    if (IsReplay())
        TabSheet_RawData->SetEnabled(!settingsReadOnly);
    for (int i = 0; i < PageControl_System->PageCount(); ++i)
        PageControl_System->Pages(i)->SetEnabled(!settingsReadOnly);
    if (ini->ReadBool("General", "ReadOnly", false)) {
        ReadOnlyWorkspace = true;
        EnableManagerButtons();
    } else {
        // Controls an earlier read-only workspace disabled stay disabled.
        ReadOnlyWorkspace = false;
    }

    TrackBar_ActSpeed->SetPosition(ini->ReadInteger("General", "UpdateSpeed", 2));
    // The handler is called directly, so the value takes effect even if the track bar already
    // stood there.
    TrackBar_ActSpeedChange(TrackBar_ActSpeed);
    TrackBar_FilterOrder->SetPosition(ini->ReadInteger("General", "FilterQuality", 0));
    TrackBar_FilterOrderChange(TrackBar_FilterOrder);
    // SaveWorkspace also writes WatchCornerFreq, but the two buttons are opposites and this key
    // alone decides.
    if (ini->ReadBool("General", "LimitCornerFreq", false))
        RadioButton_LimitFilter->SetChecked(true);
    else
        RadioButton_WatchFilter->SetChecked(true);
    if (Form_OutManager) {
        // A workspace without the key starts the outputs.
        if (ini->ReadBool("General", "StartOutputs", true))
            Form_OutManager->StartAllOutputs();
        else
            Form_OutManager->StopAllOutputs();
    }
    VrNumEdit_dBa->SetValue(ReadRealEitherSeparator(ini.get(), "General", "dBa", -6));
    VrNumEdit_dBv->SetValue(ReadRealEitherSeparator(ini.get(), "General", "dBv", -9));
    VrNumEdit_dBx->SetValue(ReadRealEitherSeparator(ini.get(), "General", "dBx", -12));
    // Runs after all three values are set, so no exit handler sees a mix of old and new levels.
    VrNumEdit_dBaExit(VrNumEdit_dBa);
    VrNumEdit_dBvExit(VrNumEdit_dBv);
    VrNumEdit_dBxExit(VrNumEdit_dBx);
    if (IsReplay())
        ReadExpandedSize(ini.get());
    CheckBox_ShowOutputs->SetChecked(ini->ReadBool("General", "ShowOutputs", false));
    CheckBox_ForeGround->SetChecked(ini->ReadBool("General", "AlwaysOnTop", false));
    CheckBox_ShowOutputsClick(CheckBox_ShowOutputs);
    rememberedLeft_ = ini->ReadInteger("General", "AnchorLeft", Unset);
    rememberedBottom_ = ini->ReadInteger("General", "AnchorBottom", Unset);
    PlaceWindow();

    ReadTreeFilter(ini.get(), "SensTreeFilter", Form_SManager);
    ReadTreeFilter(ini.get(), "DevTreeFilter", Form_DAQManager);
    if (Form_DAQManager)
        Form_DAQManager->SpeedButton_DigChannel->SetDown(
            ini->ReadInteger("General", "DevTreeDigitalFilter", 0) != 0);
    ReadTreeFilter(ini.get(), "InsTreeFilter", Form_InsManager);
    ReadTreeFilter(ini.get(), "OutTreeFilter", Form_OutManager);
    ShowManagerFromWorkspace(ini.get(), "ShowSensTree", SpeedButton_Sensors,
                             &TForm_Korvel_RT::SpeedButton_SensorsClick);
    ShowManagerFromWorkspace(ini.get(), "ShowDevTree", SpeedButton_Channels,
                             &TForm_Korvel_RT::SpeedButton_ChannelsClick);
    ShowManagerFromWorkspace(ini.get(), "ShowInsTree", SpeedButton_Instruments,
                             &TForm_Korvel_RT::SpeedButton_InstrumentsClick);
    ShowManagerFromWorkspace(ini.get(), "ShowOutTree", SpeedButton_Outputs,
                             &TForm_Korvel_RT::SpeedButton_OutputsClick);
    for (int row = 0; row < StringGrid_UserFileVars->RowCount(); ++row) {
        UnicodeString text =
            ini->ReadString("General", "Placeholder_" + IntToStr(row), UnicodeString());
        if (!text.IsEmpty())
            StringGrid_UserFileVars->SetCell(1, row, text);
    }

    descriptionLines_.Clear();
    ConfigIOT description(ini.get(), "Description");
    const int lineCount = description.ReadCount("LineCount", MaxDescriptionLines);
    if (lineCount < 0)
        skipped.push_back("[Description] LineCount=" +
                          ini->ReadString("Description", "LineCount", UnicodeString()));
    // A negative count, which marks a damaged entry, runs no pass and leaves the description
    // empty.
    for (int i = 0; i < lineCount; ++i)
        descriptionLines_.Add(ini->ReadString("Description", "L" + IntToStr(i), UnicodeString()));

    // The training and replay builds record nothing: a real-time workspace's
    // raw-data keys are ignored.
    if (!IsTraining() && !IsReplay()) {
        UnicodeString pattern = ini->ReadString("General", "DataFileName", UnicodeString());
        // An empty or missing name falls back to the default text.
        VrStrEdit_OutStream_File->SetText(pattern.IsEmpty() ? Tr("Rohdaten") : pattern);
        CheckBox_OutStream->SetChecked(ini->ReadBool("General", "DataExport", false));
        CheckBox_OutStream2GB->SetChecked(ini->ReadBool("General", "DataExport2GBLimit", true));
    }

    // The replay build takes channels and sensors from the recording, and
    // the workspace's instruments need one to be open.
    bool instrumentsWanted = true;
    // In the replay build LoadReplaySection tells whether instruments are to be loaded; if not,
    // the skipped lines are reported at the end of this method.
    if (IsReplay())
        instrumentsWanted = LoadReplaySection(ini.get(), path);
    else if (Form_DAQManager) {
        Form_DAQManager->LoadSensorAssignments(ini.get());
        Form_DAQManager->LoadChannelSettings(ini.get());
        // The manager keeps its own list, whose findings join those of the document so that the
        // user sees one summary.
        skipped.insert(skipped.end(), Form_DAQManager->SkippedWorkspaceLines.begin(),
                       Form_DAQManager->SkippedWorkspaceLines.end());
    }
    if (Form_OutManager)
        Form_OutManager->LoadOutputs(ini.get(), &skipped);
    // The instrument manager shows the summary with its own findings.
    if (Form_InsManager && instrumentsWanted) {
        // Has to come first: it adds its findings to skipped, which LoadInstruments then shows.
        KeepInstrumentsWithoutPlugin(ini.get(), skipped);
        Form_InsManager->LoadInstruments(ini.get(), skipped);
    } else if (!skipped.empty()) {
        OpenErrorT log;
        log.SetFileName(fileName);
        for (const UnicodeString& what : skipped)
            log.AddSkipped(what);
        Application->MessageBox(log.GetText(), "Info", MB_OK);
    }
    return 0;
}

// Copies the sections of instruments whose type no plug-in provides, so that SaveWorkspace can put
// them back. The caller has checked Form_InsManager. Sections with a known type are left to
// LoadInstruments.
void TForm_Korvel_RT::KeepInstrumentsWithoutPlugin(TMemIniFile* ini,
                                                   std::vector<UnicodeString>& skipped) {
    const int n = ini->ReadInteger("General", "OpenInstruments", 0);
    for (const int k : NumberedSections(*ini, "Instrument ", n)) {
        const UnicodeString section = "Instrument " + IntToStr(k);
        // -1 stands for a section without IDNr, which is neither kept nor reported here.
        const int number = ini->ReadInteger(section, "IDNr", -1);
        if (number == -1 || Form_InsManager->FindType(static_cast<std::uint32_t>(number)))
            continue;
        TStringList lines;
        ini->ReadSectionValues(section, &lines);
        // Pairs in the order of the section, which WriteKeptInstruments repeats.
        auto& keys = keptInstruments_.emplace_back();
        for (int i = 0; i < lines.Count(); ++i)
            keys.emplace_back(lines.Names(i), lines.ValueFromIndex(i));
        const UnicodeString name =
            Form_InsManager->GetSoftwareNameOfNumber(static_cast<std::uint32_t>(number));
        // A name equal to the number itself adds nothing and is dropped: number 4711 without a
        // name gives "[Instrument 3] (IDNr=4711)" and then the notice.
        skipped.push_back("[" + section + "] " +
                          (name == IntToStr(number) ? UnicodeString() : name + " ") +
                          "(IDNr=" + IntToStr(number) + ")" +
                          Tr(": kein Plug-in geladen, der Abschnitt bleibt beim Speichern "
                             "erhalten"));
    }
}

// Must follow SaveInstruments, since it continues from the count of live instruments. With 3 live
// and 2 kept ones it writes Instrument 4 and Instrument 5 and raises OpenInstruments to 5. Kept
// sections may therefore change their number from save to save, while their keys stay the same.
void TForm_Korvel_RT::WriteKeptInstruments(TMemIniFile* ini) const {
    if (keptInstruments_.empty())
        return;
    // After the live instruments, whose numbers the views refer to.
    int n = ini->ReadInteger("General", "OpenInstruments", 0);
    for (const auto& keys : keptInstruments_) {
        const UnicodeString section = "Instrument " + IntToStr(++n);
        for (const auto& [key, value] : keys)
            ini->WriteString(section, key, value);
    }
    ini->WriteInteger("General", "OpenInstruments", n);
}

// ---- save ----

int TForm_Korvel_RT::SaveWorkspace(const UnicodeString& fileName) {
    // The document is written to a temporary file that replaces the old one
    // only once complete, so a failed save never loses a workspace.
    TMemIniFile ini(UnicodeString(), TextEncoding::Utf8);
    // The document is built from the controls and managers and then written in one go; the result
    // is 0, or -102 when the file cannot be written. The order of the sections matters, because
    // SaveTemplate renames only what is already there and the description must stay out of that.
    ini.Clear();
    // LoadWorkspace rejects a file without this key.
    ini.WriteInteger("General", "MajorVersion", 1);
    ini.WriteInteger("General", "MinorVersion", 0);
    ini.WriteInteger("General", "UpdateSpeed", TrackBar_ActSpeed->Position());
    ini.WriteInteger("General", "FilterQuality", TrackBar_FilterOrder->Position());
    ini.WriteBool("General", "LimitCornerFreq", RadioButton_LimitFilter->Checked());
    ini.WriteBool("General", "WatchCornerFreq", RadioButton_WatchFilter->Checked());
    ini.WriteFloat("General", "dBa", VrNumEdit_dBa->Value());
    ini.WriteFloat("General", "dBv", VrNumEdit_dBv->Value());
    ini.WriteFloat("General", "dBx", VrNumEdit_dBx->Value());
    ini.WriteInteger("General", "AnchorLeft", rememberedLeft_);
    ini.WriteInteger("General", "AnchorBottom", rememberedBottom_);
    ini.WriteBool("General", "ShowOutputs", CheckBox_ShowOutputs->Checked());
    ini.WriteBool("General", "AlwaysOnTop", CheckBox_ForeGround->Checked());
    if (IsReplay())
        WriteExpandedSize(&ini);
    ini.WriteBool("General", "ReadOnly", ReadOnlyWorkspace);
    for (int row = 0; row < StringGrid_UserFileVars->RowCount(); ++row)
        ini.WriteString("General", "Placeholder_" + IntToStr(row),
                        StringGrid_UserFileVars->GetCell(1, row));
    ini.WriteInteger("General", "SensTreeFilter", FilterValue(Form_SManager));
    ini.WriteInteger("General", "DevTreeFilter", FilterValue(Form_DAQManager));
    ini.WriteInteger("General", "DevTreeDigitalFilter",
                     Form_DAQManager && Form_DAQManager->SpeedButton_DigChannel->Down() ? 1 : 0);
    ini.WriteInteger("General", "InsTreeFilter", FilterValue(Form_InsManager));
    ini.WriteInteger("General", "OutTreeFilter", FilterValue(Form_OutManager));
    ini.WriteInteger("General", "ShowSensTree", SpeedButton_Sensors->Down() ? 1 : 0);
    ini.WriteInteger("General", "ShowDevTree", SpeedButton_Channels->Down() ? 1 : 0);
    ini.WriteInteger("General", "ShowInsTree", SpeedButton_Instruments->Down() ? 1 : 0);
    ini.WriteInteger("General", "ShowOutTree", SpeedButton_Outputs->Down() ? 1 : 0);
    // These keys belong to recording, which the other two builds lack and do not read back.
    if (!IsTraining() && !IsReplay()) {
        ini.WriteBool("General", "DataExport", CheckBox_OutStream->Checked());
        ini.WriteBool("General", "DataExport2GBLimit", CheckBox_OutStream2GB->Checked());
        ini.WriteString("General", "DataFileName", VrStrEdit_OutStream_File->Text());
    }

    if (IsReplay())
        SaveReplaySection(&ini, fileName);
    if (Form_InsManager)
        Form_InsManager->SaveInstruments(&ini);
    WriteKeptInstruments(&ini);
    if (Form_OutManager)
        Form_OutManager->SaveOutputs(&ini);
    if (Form_InsManager)
        Form_InsManager->SaveViews(&ini);

    // A template needs the instruments, outputs and views in the document before it replaces the
    // names in them. An ordinary workspace passes no channel list and keeps the real names.
    if (IsTemplateFile(fileName)) {
        SaveTemplate(&ini);
    } else if (Form_DAQManager) {
        Form_DAQManager->SaveSensorAssignments(&ini, nullptr);
        Form_DAQManager->SaveChannelSettings(&ini, nullptr);
    }

    // A save-as takes the description typed into the dialog.
    TStringList lines;
    // Mode 1 is the save-as dialog, which is asked for the description by kind of file.
    if (OpenWorkspaceDialog && OpenWorkspaceDialog->Mode == 1)
        lines.Assign(OpenWorkspaceDialog->NewDescription(IsTemplateFile(fileName))->Lines);
    else
        lines.Assign(descriptionLines_);
    // Written after SaveTemplate, so the replacement does not run over the user's text.
    ini.WriteInteger("Description", "LineCount", lines.Count());
    for (int i = 0; i < lines.Count(); ++i)
        ini.WriteString("Description", "L" + IntToStr(i), lines.Strings(i));

    try {
        TStringList text;
        ini.GetStrings(&text);
        SaveTextFile(fileName, text.Text(), TextEncoding::Utf8, true);
    } catch (const Exception& e) {
        LogMaster(2, Tr("Der Arbeitsplatz lässt sich nicht schreiben: ") + e.Message);
        return -102;
    }
    // Name and description change only after the file is written; a failed save leaves both as
    // they were.
    descriptionLines_.Assign(lines);
    lastWorkspace_ = ExtractFileName(fileName);
    Label_Workspace->SetCaption(lastWorkspace_);
    return 0;
}

// ---- delete ----

int TForm_Korvel_RT::DeleteWorkspace(const UnicodeString& fileName) {
    // When the deleted file is the current workspace, its state lives on as the standard
    // workspace. Returns 0, also when the user declines, or the result of SaveWorkspace.
    DeleteFile(fileName);
    // lastWorkspace_ holds a name without directory, so only the names are compared.
    if (ExtractFileName(fileName) != lastWorkspace_)
        return 0;
    const UnicodeString standard = Tr("Standard Arbeitsplatz.pws");
    const UnicodeString target = workspaceDir_ + standard;
    // If the standard workspace itself was just deleted, it is missing here and is written anew
    // from the current state without a question.
    if (FileExists(target)) {
        int answer = MessageBox(0,
                                Tr("Der Standard-Arbeitsplatz existiert bereits. Wollen Sie ihn "
                                   "überschreiben?"),
                                Tr("Überschreiben?"), MB_YESNO | MB_ICONQUESTION);
        if (answer != IDYES) {
            // With no name left, Button_SaveWorkspaceClick turns to the save-as dialog.
            lastWorkspace_ = UnicodeString();
            Label_Workspace->SetCaption(lastWorkspace_);
            return 0;
        }
    }
    lastWorkspace_ = standard;
    Label_Workspace->SetCaption(lastWorkspace_);
    return SaveWorkspace(target);
}

// ---- the workspace buttons ----

void TForm_Korvel_RT::Button_SaveWorkspaceClick(TObject* Sender) {
    int answer = MessageBox(0, Tr("Wirklich bisherigen Arbeitsplatz überschreiben?"),
                            Tr("Überschreiben?"), MB_OKCANCEL | MB_ICONQUESTION);
    if (answer != IDOK)
        return;
    // An empty name, as DeleteWorkspace can leave it, ends in the save-as dialog instead.
    if (lastWorkspace_.Length() < 3) {
        Button_SaveWorkspaceAsClick(Sender);
        return;
    }
    // Only the name is kept, so the directory is found again by the extension.
    SaveWorkspace((IsTemplateFile(lastWorkspace_) ? templateDir_ : workspaceDir_) + lastWorkspace_);
}

namespace {

// Mode 0 opens, 1 saves under a new name, 2 deletes. One dialog at a time: while
// OpenWorkspaceDialog is set, a further click does nothing. The window owns the dialog.
void OpenDialog(TForm_Korvel_RT* window, int mode) {
    if (window->OpenWorkspaceDialog)
        return;
    auto* dialog = new TForm_OpenWorkspace(window);
    // Set before the dialog is shown, since SaveWorkspace reads mode and description through this
    // pointer.
    window->OpenWorkspaceDialog = dialog;
    dialog->ShowForMode(mode, window->PreferTemplates());
}

} // namespace

void TForm_Korvel_RT::Button_OpenWorkspaceClick(TObject*) {
    OpenDialog(this, 0);
}

void TForm_Korvel_RT::Button_SaveWorkspaceAsClick(TObject*) {
    OpenDialog(this, 1);
}

void TForm_Korvel_RT::Button_DeleteWorkspaceClick(TObject*) {
    OpenDialog(this, 2);
}
