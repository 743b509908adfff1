#include "RivloExportFrame.h"

#include "Inihelper.h"
#include "RivloForm.h"
#include "SysUtils.h"
#include "Translate.h"

namespace {

using rivlo::T;
namespace rs = rivlo_storage;

constexpr int kMinStorageSeconds = 60;
constexpr int kProEdition = 2;

} // namespace

bool rivlo_storage::IsStorageEvent(int method, bool alarmBefore, bool warningBefore, bool alarm,
                                   bool warning) {
    switch (method) {
    case OnChange:
        return alarm != alarmBefore || warning != warningBefore;
    case RisingEdge:
        return (alarm && !alarmBefore) || (warning && !warningBefore && !alarmBefore);
    case FallingEdge:
        return (!alarm && alarmBefore) || (!warning && warningBefore && !alarm);
    default:
        return false;
    }
}

TFrame_ExportRvl::TFrame_ExportRvl(TForm_Rivlo* owner) : TFrame(owner), Form(owner) {
    SetName("TFrame_ExportRvl");
    SetBounds(0, 0, 493, 148);

    StoragePanelLayout layout;
    layout.timerInterval = 100000000;
    layout.minStorageSeconds = kMinStorageSeconds;
    BuildStorageControls(this, layout);
    Bevel_ExportLimits =
        PlaceControl<TBevel>(this, GroupBox_Destination, "Bevel_ExportLimits", 236, 14, 2, 44);
    CheckBox_ExportLimits =
        PlaceControl<TCheckBox>(this, GroupBox_Destination, "CheckBox_ExportLimits", 244, 18, 118,
                                30, "Alarm- und Warnwerte ausgeben");
    BindStorageHandlers();
}

void TFrame_ExportRvl::Init() {
    TranslateComponent(this, PlotterDomain);
    RestrictFileNameCharacters();

    SetEdition(Form ? Form->Edition : 0);
    RadioButton_DestinationClick(nullptr);
    MaskEdit_StorageClockChange(nullptr);

    MaskEdit_BlockStorageTime->SetText("00:00:01");
    CheckBox_LimitStorageFrequency->SetChecked(true);
    CheckBox_LimitStorageFrequencyClick(nullptr);

    CheckBox_ExportLimits->SetChecked(false);
    RadioButton_DestinationClick(nullptr);
}

void TFrame_ExportRvl::SetEdition(int edition) {
    TListItems* items = ComboBox_StorageMethod->Items();
    items->Clear();
    items->Add(T("Nur manuell speichern"));
    items->Add(T("Periodisch speichern"));
    if (edition == kProEdition) {
        items->Add(T("Ereignisgesteuert speichern"));
        items->Add(T("Steigende Flanke speichern"));
        items->Add(T("Fallende Flanke speichern"));
    }
    CheckBox_ExportLimits->SetVisible(false);
    Bevel_ExportLimits->SetVisible(false);
    if (edition != kProEdition)
        CheckBox_ExportLimits->SetChecked(false);
    ComboBox_StorageMethod->SetItemIndex(rs::Manual);
    ComboBox_StorageMethodChange(nullptr);
    // The limits box follows the format again.
    RadioButton_FormatClick(nullptr);
}

// ---------------------------------------------------------------- state

bool TFrame_ExportRvl::ExportsLimits() const {
    return CheckBox_ExportLimits->Visible() && CheckBox_ExportLimits->Checked();
}

// ---------------------------------------------------------------- exports

void TFrame_ExportRvl::ExportPicture(int destination, bool png) {
    if (Form)
        Form->ExportPicture(destination, png ? 1 : 0);
}

void TFrame_ExportRvl::ExportMetafile(int destination) {
    if (Form)
        Form->ExportMetafile(destination);
}

void TFrame_ExportRvl::ExportText(int destination) {
    if (Form)
        Form->ExportText(destination);
}

int TFrame_ExportRvl::ParseFileName(UnicodeString& name) {
    return Form ? Form->ParseFilename(name) : -1;
}

TBitBtn* TFrame_ExportRvl::CopyButton() {
    return Form ? Form->BitBtn_Copy : nullptr;
}

UnicodeString TFrame_ExportRvl::GetFileName() {
    LastFileName = ExpandedUniqueFileName();
    return LastFileName;
}

// ---------------------------------------------------------------- timer

void TFrame_ExportRvl::UpdateStorageTimer() {
    const bool run =
        Form && Form->IsRunning() && Form->Settled && IsDestinationFile() && Method == rs::Periodic;
    if (!run) {
        Timer_Storage->SetEnabled(false);
        return;
    }
    const unsigned interval = static_cast<unsigned>(StorageSeconds()) * 1000u;
    if (Timer_Storage->Interval() != interval)
        Timer_Storage->SetInterval(interval);
    // A running period goes on: only a stopped timer starts anew.
    if (!Timer_Storage->Enabled())
        Timer_Storage->SetEnabled(true);
}

void TFrame_ExportRvl::StopStorage() {
    Timer_Storage->SetEnabled(false);
}

void TFrame_ExportRvl::Timer_StorageTimer(TObject* /*Sender*/) {
    if (Method == rs::Periodic) {
        if (Form)
            Form->StoreNow();
    } else {
        // The end of the blocking period (or a timer with nothing to do).
        Timer_Storage->SetEnabled(false);
    }
}

// ---------------------------------------------------------------- handlers

void TFrame_ExportRvl::ClockEntryConfirmed(TWinControl* edit) {
    if (auto* clock = dynamic_cast<TMaskEdit*>(edit))
        clock->SelectAll();
}

void TFrame_ExportRvl::RadioButton_FormatClick(TObject* Sender) {
    StorageExportPanel::RadioButton_FormatClick(Sender);
    const bool limits = DataFormat() == rs::Text && Form && Form->Edition == kProEdition;
    CheckBox_ExportLimits->SetVisible(limits);
    Bevel_ExportLimits->SetVisible(limits);
}

void TFrame_ExportRvl::Button_DirClick(TObject* /*Sender*/) {
    ChooseFolder(Form, T("Verzeichnis wählen"));
    BringToFront();
}

// ---------------------------------------------------------------- settings

void TFrame_ExportRvl::GetConfiguration(TStringList* list) {
    if (!list)
        return;
    WriteDestinationKeys(list);
    list->Add("ExportLimits=" + IntToStr(CheckBox_ExportLimits->Checked() ? 1 : 0));
    WriteStorageKeys(list);
}

void TFrame_ExportRvl::SetConfiguration(ConfigIOT& config, int part) {
    if (part == 3) {
        ReadFileNameKey(config);
        return;
    }
    if (part != 1)
        return;
    const bool current = Form && Form->GetConfigVersion(&config) > 107;

    const bool toFile = config.Read(current ? "DataDestination" : "ExportLWValues", 0) != 0;
    (toFile ? RadioButton_ToFile : RadioButton_ToClipboard)->SetChecked(true);
    RadioButton_DestinationClick(nullptr);

    CheckBox_ExportLimits->SetChecked(
        config.Read("ExportLimits", CheckBox_ExportLimits->Checked()));
    VrStrEdit_File->SetText(config.Read("Filename", VrStrEdit_File->Text()));
    SelectFormat(config.Read("DataFormat", 0));
    ReadClockKeys(config, current ? "StorageClock" : "PeriodOfSave");
    // A method the edition does not offer falls back to storing by hand.
    ReadMethodKey(config, rs::Manual);
}
