#include "FennicFrameExport.h"

#include "Dirchooser.h"
#include "Dirhelper.h"
#include "FennicHost.h"
#include "Filehelper.h"
#include "Inihelper.h"
#include "SysUtils.h"
#include "Timehelper.h"
#include "Translate.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using fennic::T;

const char* const kClockMask = "!90:00:00;1;";
// The mask holds two hour digits.
constexpr int kMaxClockSeconds = 99 * 3600 + 59 * 60 + 59;
constexpr int kEnterKey = 13;
// Entries of the storage-method list that every feature level offers.
constexpr int kBasicMethods = 2;
constexpr int kAllMethods = 5;
constexpr int kFullFeatureLevel = 2;

template <class C> C* MakeControl(TComponent* owner, TWinControl* parent, const char* name,
                                  int left, int top, int width, int height) {
    auto* control = new C(owner);
    control->SetName(name);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

template <class C> C* MakeCaptioned(TComponent* owner, TWinControl* parent, const char* name,
                                    const char* caption, int left, int top, int width,
                                    int height) {
    auto* control = MakeControl<C>(owner, parent, name, left, top, width, height);
    control->SetCaption(caption);
    return control;
}

TMaskEdit* MakeClock(TComponent* owner, TWinControl* parent, const char* name, const char* text,
                     int left, int top) {
    auto* edit = MakeControl<TMaskEdit>(owner, parent, name, left, top, 60, 21);
    edit->SetEditMask(kClockMask);
    edit->MaxLength = 8;
    edit->SetText(text);
    return edit;
}

// Seconds of a clock field, capped to what the mask can show.
int ClockSeconds(const TMaskEdit* edit) {
    return std::clamp(TimeStringToSeconds(edit->Text(), ":"), 0, kMaxClockSeconds);
}

// The field shows its time as "hh:mm:ss", at least one second; returns the
// seconds.
int NormaliseClock(TMaskEdit* edit) {
    const int seconds = std::max(1, ClockSeconds(edit));
    const UnicodeString text = SecondsToTimeString(seconds);
    if (edit->Text() != text)
        edit->SetText(text);
    return seconds;
}

void ShowControls(std::initializer_list<TControl*> controls, bool visible) {
    for (TControl* control : controls)
        control->SetVisible(visible);
}

} // namespace

TFrame_ExportFyx::TFrame_ExportFyx(TComponent* AOwner, ExportHost* host)
    : TFennicFrame(AOwner), Host(host ? host : dynamic_cast<ExportHost*>(AOwner)) {
    SetName("Frame_ExportFyx");
    SetBounds(0, 0, 493, 148);

    GroupBox_Destination = MakeCaptioned<TGroupBox>(this, this, "GroupBox_Destination", " Ziel ",
                                                    0, 0, 365, 148);
    RadioButton_ToClipboard =
        MakeCaptioned<TRadioButton>(this, GroupBox_Destination, "RadioButton_ToClipboard",
                                    "In die Zwischenablage kopieren", 10, 18, 220, 17);
    RadioButton_ToFile =
        MakeCaptioned<TRadioButton>(this, GroupBox_Destination, "RadioButton_ToFile",
                                    "In eine Datei speichern", 10, 38, 220, 17);
    RadioButton_ToClipboard->SetChecked(true);

    Panel_SaveToFile =
        MakeControl<TPanel>(this, GroupBox_Destination, "Panel_SaveToFile", 2, 58, 360, 88);
    Panel_SaveToFile->SetAlign(alBottom);
    Label_Filename = MakeCaptioned<TLabel>(this, Panel_SaveToFile, "Label_Filename", "Dateiname",
                                           8, 4, 60, 16);
    VrStrEdit_File =
        MakeControl<VrStrEdit>(this, Panel_SaveToFile, "VrStrEdit_File", 70, 2, 240, 21);
    VrStrEdit_File->SetText("Daten.bmp");
    Button_Dir = MakeCaptioned<TButton>(this, Panel_SaveToFile, "Button_Dir", "(...)", 314, 2,
                                        40, 21);
    ComboBox_StorageMethod =
        MakeControl<TComboBox>(this, Panel_SaveToFile, "ComboBox_StorageMethod", 8, 28, 346, 21);
    ComboBox_StorageMethod->SetStyle(csDropDownList);
    Label_StorageClock = MakeCaptioned<TLabel>(this, Panel_SaveToFile, "Label_StorageClock",
                                               "alle", 8, 58, 30, 16);
    MaskEdit_StorageClock =
        MakeClock(this, Panel_SaveToFile, "MaskEdit_StorageClock", "24:00:00", 40, 55);
    Label_StorageClockUnit = MakeCaptioned<TLabel>(this, Panel_SaveToFile,
                                                   "Label_StorageClockUnit", "hh:mm:ss", 104, 58,
                                                   60, 16);
    CheckBox_LimitStorageFrequency = MakeCaptioned<TCheckBox>(
        this, Panel_SaveToFile, "CheckBox_LimitStorageFrequency",
        "nicht schneller aufeinanderfolgend, als", 8, 57, 220, 17);
    CheckBox_LimitStorageFrequency->SetChecked(true);
    MaskEdit_BlockStorageTime =
        MakeClock(this, Panel_SaveToFile, "MaskEdit_BlockStorageTime", "00:00:01", 230, 55);
    Label_BlockStorageTimeUnit =
        MakeCaptioned<TLabel>(this, Panel_SaveToFile, "Label_BlockStorageTimeUnit", "hh:mm:ss",
                              294, 58, 60, 16);

    GroupBox_Format =
        MakeCaptioned<TGroupBox>(this, this, "GroupBox_Format", " Format ", 369, 0, 124, 148);
    RadioButton_Bitmap = MakeCaptioned<TRadioButton>(this, GroupBox_Format, "RadioButton_Bitmap",
                                                     "Bitmap", 10, 18, 110, 17);
    RadioButton_PNG =
        MakeCaptioned<TRadioButton>(this, GroupBox_Format, "RadioButton_PNG", "PNG", 10, 38, 110,
                                    17);
    RadioButton_EMF = MakeCaptioned<TRadioButton>(this, GroupBox_Format, "RadioButton_EMF",
                                                  "Enhanced Metafile", 10, 58, 110, 17);
    RadioButton_Text = MakeCaptioned<TRadioButton>(this, GroupBox_Format, "RadioButton_Text",
                                                   "Text", 10, 78, 110, 17);
    RadioButton_Bitmap->SetChecked(true);

    ImageList_TransferAction = new TImageList(this);
    ImageList_TransferAction->SetName("ImageList_TransferAction");
    Timer_Storage = new TTimer(this);
    Timer_Storage->SetName("Timer_Storage");
    Timer_Storage->SetEnabled(false);
    Timer_Storage->SetInterval(60000);

    // Handlers after the defaults, so building the frame runs none of them.
    RadioButton_ToClipboard->OnClick = [this](TObject* s) { RadioButton_DestinationClick(s); };
    RadioButton_ToFile->OnClick = [this](TObject* s) { RadioButton_DestinationClick(s); };
    ComboBox_StorageMethod->OnChange = [this](TObject* s) { ComboBox_StorageMethodChange(s); };
    MaskEdit_StorageClock->OnChange = [this](TObject* s) { MaskEdit_StorageClockChange(s); };
    MaskEdit_BlockStorageTime->OnChange = [this](TObject* s) {
        MaskEdit_BlockStorageTimeChange(s);
    };
    for (TMaskEdit* clock : {MaskEdit_StorageClock, MaskEdit_BlockStorageTime}) {
        clock->OnEnter = [this](TObject* s) { MaskEdit_ClockEnter(s); };
        clock->OnExit = [this](TObject* s) { MaskEdit_ClockExit(s); };
        clock->OnKeyDown = [this](TObject* s, std::uint16_t& key, TShiftState shift) {
            MaskEdit_ClockKeyDown(s, key, shift);
        };
    }
    for (TRadioButton* format : {RadioButton_Bitmap, RadioButton_PNG, RadioButton_EMF,
                                 RadioButton_Text})
        format->OnClick = [this](TObject* s) { RadioButton_FormatClick(s); };
    Button_Dir->OnClick = [this](TObject* s) { Button_DirClick(s); };
    Timer_Storage->OnTimer = [this](TObject* s) { Timer_StorageTimer(s); };
    CheckBox_LimitStorageFrequency->OnClick = [this](TObject* s) {
        CheckBox_LimitStorageFrequencyClick(s);
    };
    EndLoading();
}

TFrame_ExportFyx::~TFrame_ExportFyx() {
    // The timer is a child component; it must not fire into a half-destroyed
    // frame.
    if (Timer_Storage)
        Timer_Storage->SetEnabled(false);
}

void TFrame_ExportFyx::Init() {
    TranslateComponent(this, AnalyzerDomain);

    // Characters 32 to 254 without the ones a file name cannot hold.
    UnicodeString valid;
    for (char16_t c = 32; c <= 254; ++c)
        if (c != u'/' && c != u'?' && c != u'*')
            valid += UnicodeString(c, 1);
    VrStrEdit_File->SetValidChars(valid);

    ComboBox_StorageMethod->Items()->Clear();
    ComboBox_StorageMethod->Items()->Add(T("Nur manuell speichern"));
    ComboBox_StorageMethod->Items()->Add(T("Periodisch speichern"));
    ComboBox_StorageMethod->SetItemIndex(0);
    StorageMethod = 0;

    RadioButton_DestinationClick(nullptr);
    MaskEdit_StorageClockChange(nullptr);
}

void TFrame_ExportFyx::FillStorageMethods(int featureLevel) {
    if (featureLevel != kFullFeatureLevel)
        return;
    // Learning the type again adds nothing twice.
    if (ComboBox_StorageMethod->Items()->Count() < kAllMethods) {
        ComboBox_StorageMethod->Items()->Add(T("Beim Schnitt der Grenzwertkurve"));
        ComboBox_StorageMethod->Items()->Add(T("Bei Überschreitung der Grenzwertkurve"));
        ComboBox_StorageMethod->Items()->Add(T("Bei Triggerung"));
    }
    ComboBox_StorageMethod->SetItemIndex(0);
    ComboBox_StorageMethodChange(nullptr);
}

bool TFrame_ExportFyx::IsDestinationFile() const {
    return !RadioButton_ToClipboard->Checked();
}

int TFrame_ExportFyx::GetDataFormat() const {
    if (RadioButton_PNG->Checked())
        return ExportFormat::PNG;
    if (RadioButton_EMF->Checked())
        return ExportFormat::Metafile;
    if (RadioButton_Text->Checked())
        return ExportFormat::Text;
    return ExportFormat::Bitmap;
}

UnicodeString TFrame_ExportFyx::GetFormatExtension() const {
    switch (GetDataFormat()) {
    case ExportFormat::PNG:
        return ".png";
    case ExportFormat::Metafile:
        // The enhanced metafile is an SVG picture here.
        return ".svg";
    case ExportFormat::Text:
        return ".txt";
    default:
        return ".bmp";
    }
}

// ---- timer -----------------------------------------------------------------

void TFrame_ExportFyx::UpdateStorageTimer() {
    const bool run = Host && Host->IsRunning() && IsDestinationFile() &&
                     StorageMethod == StorageMethod::Periodic;
    if (run)
        Timer_Storage->SetInterval(static_cast<unsigned>(ClockSeconds(MaskEdit_StorageClock)) *
                                   1000u);
    Timer_Storage->SetEnabled(run);
}

void TFrame_ExportFyx::StopStorageTimer() {
    Timer_Storage->SetEnabled(false);
}

void TFrame_ExportFyx::Timer_StorageTimer(TObject* /*Sender*/) {
    switch (StorageMethod) {
    case StorageMethod::Periodic:
        ExportNow();
        if (Host && !LastFileName.IsEmpty())
            Host->SendFileToMailOutputs(LastFileName);
        break;
    case StorageMethod::LimitCrossing:
    case StorageMethod::LimitExceeded:
    case StorageMethod::Trigger:
        // End of the minimum interval after a triggered store.
        Timer_Storage->SetEnabled(false);
        break;
    default:
        break;
    }
}

// ---- file names ------------------------------------------------------------

UnicodeString TFrame_ExportFyx::BuildFileName() {
    UnicodeString name = VrStrEdit_File->Text();
    if (!Host || Host->ParseExportFilename(name) != 0 || name.IsEmpty())
        return UnicodeString();
    if (GetUniqueFilename(name, true) != 0)
        return UnicodeString();
    return name;
}

UnicodeString TFrame_ExportFyx::BuildFixedFileName() {
    UnicodeString name = VrStrEdit_File->Text();
    if (!Host || Host->ParseExportFilename(name) != 0 || name.IsEmpty())
        return UnicodeString();
    const UnicodeString folder = ExtractFilePath(name);
    // The folder is made as for the numbered names; where it cannot be, the
    // write fails and stores nothing.
    if (!folder.IsEmpty() && !DirectoryExists(folder))
        ForceDirectories(folder);
    return folder + "data" + ExtractFileExt(name);
}

// ---- exports ---------------------------------------------------------------

void TFrame_ExportFyx::ExportNow() {
    Export(RadioButton_ToClipboard->Checked() ? 1 : 2);
}

void TFrame_ExportFyx::Export(int destination) {
    // Only a file written completely by this export may be handed on.
    LastFileName = UnicodeString();
    if (!Host)
        return;
    switch (GetDataFormat()) {
    case ExportFormat::PNG:
        Host->ExportChartImage(destination, true);
        break;
    case ExportFormat::Metafile:
        Host->ExportChartMetafile(destination);
        break;
    case ExportFormat::Text:
        Host->ExportSpectrumText(destination);
        break;
    default:
        Host->ExportChartImage(destination, false);
        break;
    }
}

void TFrame_ExportFyx::TriggerStorage() {
    if (!IsDestinationFile() || Timer_Storage->Enabled())
        return;
    if (StorageMethod < StorageMethod::LimitCrossing || StorageMethod > StorageMethod::Trigger)
        return;
    ExportNow();
    if (CheckBox_LimitStorageFrequency->Checked()) {
        // An interval of 0 would never end the hold.
        const int seconds = std::max(1, ClockSeconds(MaskEdit_BlockStorageTime));
        Timer_Storage->SetInterval(static_cast<unsigned>(seconds) * 1000u);
        Timer_Storage->SetEnabled(true);
    }
}

int TFrame_ExportFyx::WriteResultFile(const UnicodeString& fileName,
                                      const ResultFileWriter& write) {
    if (fileName.IsEmpty() || !write)
        return -100;
    // The temporary file keeps the extension, as writers may go by it.
    const UnicodeString ext = ExtractFileExt(fileName);
    const std::string suffix = ext.ToUtf8();
    const std::string stem = NativePath(ChangeFileExt(fileName, UnicodeString()));
    std::string pattern = stem + ".~XXXXXX" + suffix;
    const int fd = mkstemps(pattern.data(), static_cast<int>(suffix.size()));
    if (fd < 0)
        return -102;
    // mkstemps makes the file private; a result file is an ordinary one.
    fchmod(fd, 0644);
    close(fd);
    const UnicodeString temporary = UnicodeString::FromUtf8(pattern);

    bool complete = false;
    try {
        complete = write(temporary) && FileExists(temporary);
    } catch (...) {
        complete = false;
    }
    if (!complete || std::rename(pattern.c_str(), NativePath(fileName).c_str()) != 0) {
        std::remove(pattern.c_str());
        return -102;
    }
    LastFileName = fileName;
    return 0;
}

// ---- settings --------------------------------------------------------------

void TFrame_ExportFyx::WriteConfig(TStringList* lines) {
    if (!lines)
        return;
    lines->Add("DataDestination=" + IntToStr(IsDestinationFile() ? 1 : 0));
    lines->Add("Filename=" + VrStrEdit_File->Text());
    lines->Add("DataFormat=" + IntToStr(GetDataFormat()));
    lines->Add("StorageMethod=" + IntToStr(StorageMethod));
    lines->Add("StorageClock=" + MaskEdit_StorageClock->Text());
    lines->Add("LimitStorageFrequency=" +
               IntToStr(CheckBox_LimitStorageFrequency->Checked() ? 1 : 0));
    lines->Add("BlockStorageTime=" + MaskEdit_BlockStorageTime->Text());
}

void TFrame_ExportFyx::ReadConfig(ConfigIOT& reader, int pass) {
    if (pass == 3) {
        if (reader.Contains("Filename")) {
            VrStrEdit_File->SetText(reader.Read("Filename", VrStrEdit_File->Text()));
            RadioButton_FormatClick(nullptr);
        }
        return;
    }
    if (pass != 1)
        return;

    const bool toFile = reader.Read("DataDestination", IsDestinationFile() ? 1 : 0) != 0;
    (toFile ? RadioButton_ToFile : RadioButton_ToClipboard)->SetChecked(true);
    RadioButton_DestinationClick(nullptr);

    VrStrEdit_File->SetText(reader.Read("Filename", VrStrEdit_File->Text()));

    switch (reader.Read("DataFormat", 0)) {
    case ExportFormat::Bitmap:
        RadioButton_Bitmap->SetChecked(true);
        break;
    case ExportFormat::PNG:
        RadioButton_PNG->SetChecked(true);
        break;
    case ExportFormat::Metafile:
        RadioButton_EMF->SetChecked(true);
        break;
    case ExportFormat::Text:
        RadioButton_Text->SetChecked(true);
        break;
    default:
        break;
    }
    RadioButton_FormatClick(nullptr);

    MaskEdit_StorageClock->SetText(reader.Read("StorageClock", MaskEdit_StorageClock->Text()));
    NormaliseClock(MaskEdit_StorageClock);
    CheckBox_LimitStorageFrequency->SetChecked(
        reader.Read("LimitStorageFrequency", CheckBox_LimitStorageFrequency->Checked()));
    MaskEdit_BlockStorageTime->SetText(
        reader.Read("BlockStorageTime", MaskEdit_BlockStorageTime->Text()));
    NormaliseClock(MaskEdit_BlockStorageTime);

    const int method = reader.Read("StorageMethod", StorageMethod);
    const bool listed = method >= 0 && method < ComboBox_StorageMethod->Items()->Count();
    ComboBox_StorageMethod->SetItemIndex(listed ? method : -1);
    ComboBox_StorageMethodChange(nullptr);
}

// ---- handlers --------------------------------------------------------------

void TFrame_ExportFyx::RadioButton_DestinationClick(TObject* /*Sender*/) {
    const bool toFile = IsDestinationFile();
    TransferGlyph = toFile ? 1 : 0;
    // The image list holds no pictures here: the button's glyph is cleared
    // and the frame keeps which of the two it shows.
    if (TBitBtn* button = Host ? Host->GetCopyButton() : nullptr)
        button->Glyph.SetSize(0, 0);
    Panel_SaveToFile->SetVisible(toFile);
    if (toFile)
        ComboBox_StorageMethodChange(nullptr);
    else
        UpdateStorageTimer();
}

void TFrame_ExportFyx::ComboBox_StorageMethodChange(TObject* /*Sender*/) {
    StorageMethod = ComboBox_StorageMethod->ItemIndex();
    const std::initializer_list<TControl*> clock = {Label_StorageClock, MaskEdit_StorageClock,
                                                    Label_StorageClockUnit};
    const std::initializer_list<TControl*> limit = {
        CheckBox_LimitStorageFrequency, MaskEdit_BlockStorageTime, Label_BlockStorageTimeUnit};
    switch (StorageMethod) {
    case StorageMethod::Manual:
        ShowControls(clock, false);
        ShowControls(limit, false);
        Timer_Storage->SetEnabled(false);
        break;
    case StorageMethod::Periodic:
        ShowControls(clock, true);
        ShowControls(limit, false);
        MaskEdit_StorageClockChange(nullptr);
        break;
    case StorageMethod::LimitCrossing:
    case StorageMethod::LimitExceeded:
    case StorageMethod::Trigger:
        ShowControls(clock, false);
        ShowControls(limit, true);
        CheckBox_LimitStorageFrequencyClick(nullptr);
        break;
    default:
        break;
    }
    UpdateStorageTimer();
}

void TFrame_ExportFyx::MaskEdit_StorageClockChange(TObject* /*Sender*/) {
    const int seconds = NormaliseClock(MaskEdit_StorageClock);
    // The timer keeps the minimum interval while a triggered method is chosen.
    if (StorageMethod < StorageMethod::LimitCrossing)
        Timer_Storage->SetInterval(static_cast<unsigned>(seconds) * 1000u);
}

void TFrame_ExportFyx::MaskEdit_BlockStorageTimeChange(TObject* /*Sender*/) {
    const int seconds = NormaliseClock(MaskEdit_BlockStorageTime);
    if (StorageMethod >= StorageMethod::LimitCrossing)
        Timer_Storage->SetInterval(static_cast<unsigned>(seconds) * 1000u);
}

void TFrame_ExportFyx::CheckBox_LimitStorageFrequencyClick(TObject* /*Sender*/) {
    const bool limited = CheckBox_LimitStorageFrequency->Checked();
    MaskEdit_BlockStorageTime->SetEnabled(limited);
    Label_BlockStorageTimeUnit->SetEnabled(limited);
    if (limited)
        Timer_Storage->SetInterval(
            static_cast<unsigned>(std::max(1, ClockSeconds(MaskEdit_BlockStorageTime))) * 1000u);
    else
        Timer_Storage->SetEnabled(false);
}

void TFrame_ExportFyx::MaskEdit_ClockEnter(TObject* Sender) {
    if (auto* edit = dynamic_cast<TMaskEdit*>(Sender))
        SavedClockText = edit->Text();
}

void TFrame_ExportFyx::MaskEdit_ClockExit(TObject* Sender) {
    auto* edit = dynamic_cast<TMaskEdit*>(Sender);
    if (!edit)
        return;
    try {
        edit->ValidateEdit();
    } catch (const EDBEditError&) {
        edit->SetText(SavedClockText);
    }
}

void TFrame_ExportFyx::MaskEdit_ClockKeyDown(TObject* Sender, std::uint16_t& Key,
                                             TShiftState /*Shift*/) {
    if (Key != kEnterKey)
        return;
    MaskEdit_ClockExit(Sender);
    // Leaving and entering the field again runs its exit handling.
    if (auto* edit = dynamic_cast<TWinControl*>(Sender)) {
        Button_Dir->SetFocus();
        edit->SetFocus();
    }
}

void TFrame_ExportFyx::RadioButton_FormatClick(TObject* /*Sender*/) {
    VrStrEdit_File->SetText(ChangeFileExt(VrStrEdit_File->Text(), GetFormatExtension()));
}

void TFrame_ExportFyx::Button_DirClick(TObject* /*Sender*/) {
    const UnicodeString text = VrStrEdit_File->Text();
    UnicodeString start;
    GetStartDirectory(text, start, true);
    TForm* window = Host ? Host->GetForm() : nullptr;
    UnicodeString chosen;
    if (SelectDirectory_HVK(window, start, chosen, false, T("Verzeichnis wählen")) == 0)
        VrStrEdit_File->SetText(IncludeTrailingPathDelimiter(chosen) + ExtractFileName(text));
    if (window)
        window->BringToFront();
}
