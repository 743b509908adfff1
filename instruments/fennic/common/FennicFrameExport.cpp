#include "FennicFrameExport.h"

#include "Dirhelper.h"
#include "FennicHost.h"
#include "Filehelper.h"
#include "Inihelper.h"
#include "SysUtils.h"
#include "Translate.h"
#include "UTFStreams.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Entries of the storage-method list that every feature level offers.
constexpr int kAllMethods = 5;
constexpr int kFullFeatureLevel = 2;

} // namespace

TFrame_ExportFyx::TFrame_ExportFyx(TComponent* AOwner, ExportHost* host)
    : TFennicFrame(AOwner), Host(host ? host : dynamic_cast<ExportHost*>(AOwner)) {
    SetName("Frame_ExportFyx");
    SetBounds(0, 0, 493, 148);

    StoragePanelLayout layout;
    layout.fileLabelName = "Label_Filename";
    layout.limitCaption = "nicht schneller aufeinanderfolgend, als";
    layout.limitWidth = 220;
    layout.fileAreaAtBottom = true;
    layout.noChoiceIsManual = false;
    BuildStorageControls(this, layout);
    CheckBox_LimitStorageFrequency->SetChecked(true);
    Method = -1;
    BindStorageHandlers();
    EndLoading();
}

void ApplyUserDecimalSeparator(std::string& numbers) {
    const char16_t separator = UserFormatSettings().DecimalSeparator;
    if (separator == u'.')
        return;
    const std::string replacement = UnicodeString(std::u16string(1, separator)).ToUtf8();
    std::string out;
    out.reserve(numbers.size() + numbers.size() / 8);
    for (char c : numbers) {
        if (c == '.')
            out += replacement;
        else
            out += c;
    }
    numbers.swap(out);
}

UnicodeString TFrame_ExportFyx::Tr(const char* text) const {
    return dgettext(Domain, text);
}

void TFrame_ExportFyx::Init() {
    TranslateComponent(this, Domain);
    RestrictFileNameCharacters();

    ComboBox_StorageMethod->Items()->Clear();
    ComboBox_StorageMethod->Items()->Add(Tr("Nur manuell speichern"));
    ComboBox_StorageMethod->Items()->Add(Tr("Periodisch speichern"));
    ComboBox_StorageMethod->SetItemIndex(0);
    Method = 0;

    RadioButton_DestinationClick(nullptr);
    MaskEdit_StorageClockChange(nullptr);
}

void TFrame_ExportFyx::FillStorageMethods(int featureLevel) {
    if (featureLevel != kFullFeatureLevel)
        return;
    // Learning the type again adds nothing twice.
    if (ComboBox_StorageMethod->Items()->Count() < kAllMethods) {
        ComboBox_StorageMethod->Items()->Add(Tr("Beim Schnitt der Grenzwertkurve"));
        ComboBox_StorageMethod->Items()->Add(Tr("Bei Überschreitung der Grenzwertkurve"));
        ComboBox_StorageMethod->Items()->Add(Tr("Bei Triggerung"));
    }
    ComboBox_StorageMethod->SetItemIndex(0);
    ComboBox_StorageMethodChange(nullptr);
}

// ---- timer -----------------------------------------------------------------

void TFrame_ExportFyx::UpdateStorageTimer() {
    const bool run =
        Host && Host->IsRunning() && IsDestinationFile() && Method == StorageMethod::Periodic;
    if (run)
        Timer_Storage->SetInterval(
            static_cast<unsigned>(storage_panel::ClockSeconds(MaskEdit_StorageClock)) * 1000u);
    Timer_Storage->SetEnabled(run);
}

void TFrame_ExportFyx::StopStorageTimer() {
    Timer_Storage->SetEnabled(false);
}

void TFrame_ExportFyx::Timer_StorageTimer(TObject* /*Sender*/) {
    switch (Method) {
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

int TFrame_ExportFyx::ParseFileName(UnicodeString& name) {
    return Host ? Host->ParseExportFilename(name) : -1;
}

UnicodeString TFrame_ExportFyx::BuildFileName() {
    return ExpandedUniqueFileName();
}

UnicodeString TFrame_ExportFyx::BuildFixedFileName() {
    UnicodeString name = VrStrEdit_File->Text();
    if (!Host || Host->ParseExportFilename(name) != 0 || name.IsEmpty())
        return UnicodeString();
    name = ExportPathBelowData(name);
    const UnicodeString folder = ExtractFilePath(name);
    // The folder is made as for the numbered names; where it cannot be, the
    // write fails and stores nothing.
    if (!folder.IsEmpty() && !DirectoryExists(folder))
        ForceDirectories(folder);
    return folder + "data" + ExtractFileExt(name);
}

// ---- exports ---------------------------------------------------------------

void TFrame_ExportFyx::ExportPicture(int destination, bool png) {
    if (Host)
        Host->ExportChartImage(destination, png);
}

void TFrame_ExportFyx::ExportMetafile(int destination) {
    if (Host)
        Host->ExportChartMetafile(destination);
}

void TFrame_ExportFyx::ExportText(int destination) {
    if (Host)
        Host->ExportSpectrumText(destination);
}

void TFrame_ExportFyx::TriggerStorage() {
    if (!EventStorageAllowed())
        return;
    ExportNow();
    StartBlocking();
}

int TFrame_ExportFyx::WriteResultFile(const UnicodeString& fileName,
                                      const ResultFileWriter& write) {
    const int result = ::WriteResultFile(fileName, write);
    if (result == 0)
        LastFileName = fileName;
    return result;
}

// ---- settings --------------------------------------------------------------

void TFrame_ExportFyx::WriteConfig(TStringList* lines) {
    if (!lines)
        return;
    WriteDestinationKeys(lines);
    WriteStorageKeys(lines);
}

void TFrame_ExportFyx::ReadConfig(ConfigIOT& reader, int pass) {
    if (pass == 3) {
        ReadFileNameKey(reader);
        return;
    }
    if (pass != 1)
        return;

    const bool toFile = reader.Read("DataDestination", IsDestinationFile() ? 1 : 0) != 0;
    (toFile ? RadioButton_ToFile : RadioButton_ToClipboard)->SetChecked(true);
    RadioButton_DestinationClick(nullptr);

    VrStrEdit_File->SetText(reader.Read("Filename", VrStrEdit_File->Text()));
    SelectFormat(reader.Read("DataFormat", 0));
    ReadClockKeys(reader, "StorageClock");
    ReadMethodKey(reader, -1);
}

// ---- handlers --------------------------------------------------------------

TBitBtn* TFrame_ExportFyx::CopyButton() {
    return Host ? Host->GetCopyButton() : nullptr;
}

void TFrame_ExportFyx::ClockEntryConfirmed(TWinControl* edit) {
    // Leaving and entering the field again runs its exit handling.
    Button_Dir->SetFocus();
    edit->SetFocus();
}

void TFrame_ExportFyx::Button_DirClick(TObject* /*Sender*/) {
    TForm* window = Host ? Host->GetForm() : nullptr;
    ChooseFolder(window, Tr("Verzeichnis wählen"));
    if (window)
        window->BringToFront();
}
