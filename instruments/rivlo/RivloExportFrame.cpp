#include "RivloExportFrame.h"

#include "Dirchooser.h"
#include "Dirhelper.h"
#include "Filehelper.h"
#include "Inihelper.h"
#include "RivloForm.h"
#include "SysUtils.h"
#include "Timehelper.h"
#include "Translate.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace {

using rivlo::T;
namespace rs = rivlo_storage;

const char* const kClockMask = "!90:00:00;1;";
// Two hour places: the longest time the entries can show.
constexpr int kMaxClockSeconds = 99 * 3600 + 59 * 60 + 59;
constexpr int kMinStorageSeconds = 60;
constexpr int kEnterKey = 13;
constexpr int kProEdition = 2;

template <class C>
C* Make(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width,
        int height, const char* caption = nullptr) {
    auto* control = new C(owner);
    control->SetName(name);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    if (caption)
        control->SetCaption(caption);
    return control;
}

TMaskEdit* MakeClock(TComponent* owner, TWinControl* parent, const char* name, const char* text,
                     int left, int top) {
    auto* edit = Make<TMaskEdit>(owner, parent, name, left, top, 60, 21);
    edit->SetEditMask(kClockMask);
    edit->MaxLength = 8;
    edit->SetText(text);
    return edit;
}

// Seconds of a clock entry within what its mask can show.
int ClockSeconds(const TMaskEdit* edit) {
    return std::clamp(TimeStringToSeconds(edit->Text(), ":"), 0, kMaxClockSeconds);
}

// The entry's seconds, at least minimum; the entry shows them as a clock
// text. Writing the text runs the entry's change handler again, which then
// finds nothing to change.
int NormaliseClock(TMaskEdit* edit, int minimum) {
    const int seconds = std::max(minimum, ClockSeconds(edit));
    const UnicodeString text = SecondsToTimeString(seconds);
    if (edit->Text() != text)
        edit->SetText(text);
    return seconds;
}

unsigned Milliseconds(int seconds) {
    return static_cast<unsigned>(seconds) * 1000u;
}

void ShowAll(std::initializer_list<TControl*> controls, bool visible) {
    for (TControl* control : controls)
        control->SetVisible(visible);
}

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

    GroupBox_Destination =
        Make<TGroupBox>(this, this, "GroupBox_Destination", 0, 0, 365, 148, " Ziel ");
    RadioButton_ToClipboard =
        Make<TRadioButton>(this, GroupBox_Destination, "RadioButton_ToClipboard", 10, 18, 220, 17,
                           "In die Zwischenablage kopieren");
    RadioButton_ToFile = Make<TRadioButton>(this, GroupBox_Destination, "RadioButton_ToFile", 10,
                                            38, 220, 17, "In eine Datei speichern");
    RadioButton_ToClipboard->SetChecked(true);
    Bevel_ExportLimits = Make<TBevel>(this, GroupBox_Destination, "Bevel_ExportLimits", 236, 14,
                                      2, 44);
    CheckBox_ExportLimits =
        Make<TCheckBox>(this, GroupBox_Destination, "CheckBox_ExportLimits", 244, 18, 118, 30,
                        "Alarm- und Warnwerte ausgeben");

    Panel_SaveToFile =
        Make<TPanel>(this, GroupBox_Destination, "Panel_SaveToFile", 2, 58, 360, 88);
    Label_File = Make<TLabel>(this, Panel_SaveToFile, "Label_File", 8, 4, 60, 16, "Dateiname");
    VrStrEdit_File = Make<VrStrEdit>(this, Panel_SaveToFile, "VrStrEdit_File", 70, 2, 240, 21);
    VrStrEdit_File->SetText("Daten.bmp");
    Button_Dir = Make<TButton>(this, Panel_SaveToFile, "Button_Dir", 314, 2, 40, 21, "(...)");
    ComboBox_StorageMethod =
        Make<TComboBox>(this, Panel_SaveToFile, "ComboBox_StorageMethod", 8, 28, 346, 21);
    ComboBox_StorageMethod->SetStyle(csDropDownList);
    Label_StorageClock =
        Make<TLabel>(this, Panel_SaveToFile, "Label_StorageClock", 8, 58, 30, 16, "alle");
    MaskEdit_StorageClock =
        MakeClock(this, Panel_SaveToFile, "MaskEdit_StorageClock", "24:00:00", 40, 55);
    Label_StorageClockUnit = Make<TLabel>(this, Panel_SaveToFile, "Label_StorageClockUnit", 104,
                                          58, 60, 16, "hh:mm:ss");
    CheckBox_LimitStorageFrequency =
        Make<TCheckBox>(this, Panel_SaveToFile, "CheckBox_LimitStorageFrequency", 8, 57, 200, 17,
                        "Nicht schneller als alle");
    MaskEdit_BlockStorageTime =
        MakeClock(this, Panel_SaveToFile, "MaskEdit_BlockStorageTime", "00:00:01", 210, 55);
    Label_BlockStorageTimeUnit = Make<TLabel>(this, Panel_SaveToFile,
                                              "Label_BlockStorageTimeUnit", 274, 58, 60, 16,
                                              "hh:mm:ss");

    GroupBox_Format =
        Make<TGroupBox>(this, this, "GroupBox_Format", 369, 0, 124, 148, " Format ");
    RadioButton_Bitmap =
        Make<TRadioButton>(this, GroupBox_Format, "RadioButton_Bitmap", 10, 18, 110, 17, "Bitmap");
    RadioButton_PNG =
        Make<TRadioButton>(this, GroupBox_Format, "RadioButton_PNG", 10, 38, 110, 17, "PNG");
    RadioButton_EMF = Make<TRadioButton>(this, GroupBox_Format, "RadioButton_EMF", 10, 58, 110,
                                         17, "Enhanced Metafile");
    RadioButton_Text =
        Make<TRadioButton>(this, GroupBox_Format, "RadioButton_Text", 10, 78, 110, 17, "Text");
    RadioButton_Bitmap->SetChecked(true);

    ImageList_TransferAction = new TImageList(this);
    ImageList_TransferAction->SetName("ImageList_TransferAction");
    Timer_Storage = new TTimer(this);
    Timer_Storage->SetName("Timer_Storage");
    Timer_Storage->SetEnabled(false);
    Timer_Storage->SetInterval(100000000);

    // Bound after the defaults, so building the panel runs no handler.
    RadioButton_ToClipboard->OnClick = [this](TObject* s) { RadioButton_DestinationClick(s); };
    RadioButton_ToFile->OnClick = [this](TObject* s) { RadioButton_DestinationClick(s); };
    Button_Dir->OnClick = [this](TObject* s) { Button_DirClick(s); };
    ComboBox_StorageMethod->OnChange = [this](TObject* s) { ComboBox_StorageMethodChange(s); };
    CheckBox_LimitStorageFrequency->OnClick = [this](TObject* s) {
        CheckBox_LimitStorageFrequencyClick(s);
    };
    MaskEdit_StorageClock->OnChange = [this](TObject* s) { MaskEdit_StorageClockChange(s); };
    MaskEdit_BlockStorageTime->OnChange = [this](TObject* s) {
        MaskEdit_BlockStorageTimeChange(s);
    };
    for (TMaskEdit* clock : {MaskEdit_StorageClock, MaskEdit_BlockStorageTime}) {
        clock->OnEnter = [this](TObject* s) { MaskEdit_Enter(s); };
        clock->OnExit = [this](TObject* s) { MaskEdit_Exit(s); };
        clock->OnKeyDown = [this](TObject* s, std::uint16_t& key, TShiftState shift) {
            MaskEdit_KeyDown(s, key, shift);
        };
    }
    for (TRadioButton* format : FormatButtons())
        format->OnClick = [this](TObject* s) { RadioButton_FormatClick(s); };
    Timer_Storage->OnTimer = [this](TObject* s) { Timer_StorageTimer(s); };
}

TFrame_ExportRvl::~TFrame_ExportRvl() {
    // A child component: it must not fire into a panel half torn down.
    Timer_Storage->SetEnabled(false);
    Timer_Storage->OnTimer = nullptr;
}

void TFrame_ExportRvl::Init() {
    TranslateComponent(this, PlotterDomain);

    // Characters 32 to 254 without those a file name cannot hold.
    UnicodeString valid;
    for (char16_t c = 32; c <= 254; ++c)
        if (c != u'*' && c != u'/' && c != u'?')
            valid += UnicodeString(c, 1);
    VrStrEdit_File->SetValidChars(valid);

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

bool TFrame_ExportRvl::IsDestinationFile() const {
    return RadioButton_ToFile->Checked();
}

std::array<TRadioButton*, 4> TFrame_ExportRvl::FormatButtons() const {
    return {RadioButton_Bitmap, RadioButton_PNG, RadioButton_EMF, RadioButton_Text};
}

int TFrame_ExportRvl::DataFormat() const {
    const auto buttons = FormatButtons();
    const auto checked = std::find_if(buttons.begin(), buttons.end(),
                                      [](const TRadioButton* b) { return b->Checked(); });
    return checked == buttons.end() ? rs::Bitmap : static_cast<int>(checked - buttons.begin());
}

UnicodeString TFrame_ExportRvl::FormatExtension() const {
    switch (DataFormat()) {
    case rs::PNG:
        return ".png";
    case rs::Metafile:
        // The enhanced metafile is written as an SVG picture.
        return ".svg";
    case rs::Text:
        return ".txt";
    default:
        return ".bmp";
    }
}

bool TFrame_ExportRvl::ExportsLimits() const {
    return CheckBox_ExportLimits->Visible() && CheckBox_ExportLimits->Checked();
}

int TFrame_ExportRvl::StorageSeconds() const {
    return std::max(kMinStorageSeconds, ClockSeconds(MaskEdit_StorageClock));
}

int TFrame_ExportRvl::BlockingSeconds() const {
    return std::max(1, ClockSeconds(MaskEdit_BlockStorageTime));
}

bool TFrame_ExportRvl::EventStorageAllowed() const {
    return IsDestinationFile() && !Timer_Storage->Enabled() && Method >= rs::OnChange &&
           Method <= rs::FallingEdge;
}

// ---------------------------------------------------------------- exports

void TFrame_ExportRvl::ExportNow() {
    Export(IsDestinationFile() ? 2 : 1);
}

void TFrame_ExportRvl::Export(int destination) {
    // A file of an earlier export must never be taken for this one's.
    LastFileName = UnicodeString();
    if (!Form)
        return;
    switch (DataFormat()) {
    case rs::PNG:
        Form->ExportPicture(destination, 1);
        break;
    case rs::Metafile:
        Form->ExportMetafile(destination);
        break;
    case rs::Text:
        Form->ExportText(destination);
        break;
    default:
        Form->ExportPicture(destination, 0);
        break;
    }
}

UnicodeString TFrame_ExportRvl::GetFileName() {
    UnicodeString name = VrStrEdit_File->Text();
    if (!Form || Form->ParseFilename(name) != 0 || name.IsEmpty() ||
        GetUniqueFilename(name, true) != 0)
        name = UnicodeString();
    LastFileName = name;
    return name;
}

// ---------------------------------------------------------------- timer

void TFrame_ExportRvl::UpdateStorageTimer() {
    const bool run = Form && Form->IsRunning() && Form->Settled && IsDestinationFile() &&
                     Method == rs::Periodic;
    if (!run) {
        Timer_Storage->SetEnabled(false);
        return;
    }
    const unsigned interval = Milliseconds(StorageSeconds());
    if (Timer_Storage->Interval() != interval)
        Timer_Storage->SetInterval(interval);
    // A running period goes on: only a stopped timer starts anew.
    if (!Timer_Storage->Enabled())
        Timer_Storage->SetEnabled(true);
}

void TFrame_ExportRvl::StopStorage() {
    Timer_Storage->SetEnabled(false);
}

void TFrame_ExportRvl::StartBlocking() {
    if (!CheckBox_LimitStorageFrequency->Checked())
        return;
    Timer_Storage->SetInterval(Milliseconds(BlockingSeconds()));
    Timer_Storage->SetEnabled(true);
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

void TFrame_ExportRvl::RadioButton_DestinationClick(TObject* /*Sender*/) {
    const bool toFile = IsDestinationFile();
    Glyph = toFile ? 1 : 0;
    // The image list holds no pictures here: the copy button's glyph is
    // cleared and the panel keeps which image it shows.
    if (Form && Form->BitBtn_Copy)
        Form->BitBtn_Copy->Glyph.SetSize(0, 0);
    Panel_SaveToFile->SetVisible(toFile);
    if (toFile)
        ComboBox_StorageMethodChange(nullptr);
    else
        UpdateStorageTimer();
}

void TFrame_ExportRvl::ComboBox_StorageMethodChange(TObject* /*Sender*/) {
    const int index = ComboBox_StorageMethod->ItemIndex();
    // No choice (an empty list) counts as storing by hand only.
    Method = index < rs::Manual || index > rs::FallingEdge ? rs::Manual : index;
    const std::initializer_list<TControl*> period = {Label_StorageClock, MaskEdit_StorageClock,
                                                     Label_StorageClockUnit};
    const std::initializer_list<TControl*> blocking = {
        CheckBox_LimitStorageFrequency, MaskEdit_BlockStorageTime, Label_BlockStorageTimeUnit};
    switch (Method) {
    case rs::Manual:
        ShowAll(period, false);
        ShowAll(blocking, false);
        Timer_Storage->SetEnabled(false);
        break;
    case rs::Periodic:
        ShowAll(period, true);
        ShowAll(blocking, false);
        MaskEdit_StorageClockChange(nullptr);
        break;
    default:
        ShowAll(period, false);
        ShowAll(blocking, true);
        CheckBox_LimitStorageFrequencyClick(nullptr);
        break;
    }
    UpdateStorageTimer();
}

void TFrame_ExportRvl::CheckBox_LimitStorageFrequencyClick(TObject* /*Sender*/) {
    const bool limited = CheckBox_LimitStorageFrequency->Checked();
    MaskEdit_BlockStorageTime->SetEnabled(limited);
    Label_BlockStorageTimeUnit->SetEnabled(limited);
    if (limited) {
        // A running periodic timer keeps its period.
        if (Method != rs::Periodic)
            Timer_Storage->SetInterval(Milliseconds(BlockingSeconds()));
    } else {
        Timer_Storage->SetEnabled(false);
    }
}

void TFrame_ExportRvl::MaskEdit_StorageClockChange(TObject* /*Sender*/) {
    const int seconds = NormaliseClock(MaskEdit_StorageClock, kMinStorageSeconds);
    // In the event methods the timer measures the blocking time.
    if (Method <= rs::Periodic)
        Timer_Storage->SetInterval(Milliseconds(seconds));
}

void TFrame_ExportRvl::MaskEdit_BlockStorageTimeChange(TObject* /*Sender*/) {
    const int seconds = NormaliseClock(MaskEdit_BlockStorageTime, 1);
    if (Method >= rs::OnChange)
        Timer_Storage->SetInterval(Milliseconds(seconds));
}

void TFrame_ExportRvl::MaskEdit_Enter(TObject* Sender) {
    if (auto* edit = dynamic_cast<TMaskEdit*>(Sender))
        EntryText = edit->Text();
}

void TFrame_ExportRvl::MaskEdit_Exit(TObject* Sender) {
    auto* edit = dynamic_cast<TMaskEdit*>(Sender);
    if (!edit)
        return;
    try {
        edit->ValidateEdit();
    } catch (const EDBEditError&) {
        edit->SetText(EntryText);
    }
}

void TFrame_ExportRvl::MaskEdit_KeyDown(TObject* Sender, std::uint16_t& Key,
                                        TShiftState /*Shift*/) {
    if (Key != kEnterKey)
        return;
    MaskEdit_Exit(Sender);
    if (auto* edit = dynamic_cast<TMaskEdit*>(Sender))
        edit->SelectAll();
}

void TFrame_ExportRvl::RadioButton_FormatClick(TObject* /*Sender*/) {
    VrStrEdit_File->SetText(ChangeFileExt(VrStrEdit_File->Text(), FormatExtension()));
    const bool limits = DataFormat() == rs::Text && Form && Form->Edition == kProEdition;
    CheckBox_ExportLimits->SetVisible(limits);
    Bevel_ExportLimits->SetVisible(limits);
}

void TFrame_ExportRvl::Button_DirClick(TObject* /*Sender*/) {
    const UnicodeString text = VrStrEdit_File->Text();
    UnicodeString start;
    GetStartDirectory(text, start, true);
    UnicodeString chosen;
    if (SelectDirectory_HVK(Form, start, chosen, false, T("Verzeichnis wählen")) == 0)
        VrStrEdit_File->SetText(IncludeTrailingPathDelimiter(chosen) + ExtractFileName(text));
    BringToFront();
}

// ---------------------------------------------------------------- settings

void TFrame_ExportRvl::GetConfiguration(TStringList* list) {
    if (!list)
        return;
    list->Add("DataDestination=" + IntToStr(IsDestinationFile() ? 1 : 0));
    list->Add("Filename=" + VrStrEdit_File->Text());
    list->Add("DataFormat=" + IntToStr(DataFormat()));
    list->Add("ExportLimits=" + IntToStr(CheckBox_ExportLimits->Checked() ? 1 : 0));
    list->Add("StorageMethod=" + IntToStr(Method));
    list->Add("StorageClock=" + MaskEdit_StorageClock->Text());
    list->Add("LimitStorageFrequency=" +
              IntToStr(CheckBox_LimitStorageFrequency->Checked() ? 1 : 0));
    list->Add("BlockStorageTime=" + MaskEdit_BlockStorageTime->Text());
}

void TFrame_ExportRvl::SetConfiguration(ConfigIOT& config, int part) {
    if (part == 3) {
        if (config.Contains("Filename")) {
            VrStrEdit_File->SetText(config.Read("Filename", VrStrEdit_File->Text()));
            RadioButton_FormatClick(nullptr);
        }
        return;
    }
    if (part != 1)
        return;
    const bool current = Form && Form->GetConfigVersion(&config) > 107;

    const bool toFile =
        config.Read(current ? "DataDestination" : "ExportLWValues", 0) != 0;
    (toFile ? RadioButton_ToFile : RadioButton_ToClipboard)->SetChecked(true);
    RadioButton_DestinationClick(nullptr);

    CheckBox_ExportLimits->SetChecked(
        config.Read("ExportLimits", CheckBox_ExportLimits->Checked()));
    VrStrEdit_File->SetText(config.Read("Filename", VrStrEdit_File->Text()));

    // A format outside the four keeps the current one.
    const int format = config.Read("DataFormat", 0);
    if (format >= rs::Bitmap && format <= rs::Text)
        FormatButtons()[static_cast<std::size_t>(format)]->SetChecked(true);
    RadioButton_FormatClick(nullptr);

    MaskEdit_StorageClock->SetText(config.Read(current ? "StorageClock" : "PeriodOfSave",
                                               MaskEdit_StorageClock->Text()));
    NormaliseClock(MaskEdit_StorageClock, kMinStorageSeconds);
    CheckBox_LimitStorageFrequency->SetChecked(
        config.Read("LimitStorageFrequency", CheckBox_LimitStorageFrequency->Checked()));
    MaskEdit_BlockStorageTime->SetText(
        config.Read("BlockStorageTime", MaskEdit_BlockStorageTime->Text()));
    NormaliseClock(MaskEdit_BlockStorageTime, 1);

    const int method = config.Read("StorageMethod", ComboBox_StorageMethod->ItemIndex());
    // A method the edition does not offer falls back to storing by hand.
    const bool listed = method >= 0 && method < ComboBox_StorageMethod->Items()->Count();
    ComboBox_StorageMethod->SetItemIndex(listed ? method : rs::Manual);
    ComboBox_StorageMethodChange(nullptr);
}
