#include "StorageExportPanel.h"

#include "Classes.h"
#include "Dirchooser.h"
#include "Dirhelper.h"
#include "ExportFile.h"
#include "Filehelper.h"
#include "Inihelper.h"
#include "SysUtils.h"
#include "Timehelper.h"
#include "TransferGlyphs.h"

#include <algorithm>
#include <initializer_list>

namespace {

namespace sp = storage_panel;

const char* const kClockMask = "!90:00:00;1;";
// Two hour places: the longest time the entries can show.
constexpr int kMaxClockSeconds = 99 * 3600 + 59 * 60 + 59;
constexpr int kEnterKey = 13;

TMaskEdit* MakeClock(TComponent* owner, TWinControl* parent, const char* name, const char* text,
                     int left, int top) {
    auto* edit = PlaceControl<TMaskEdit>(owner, parent, name, left, top, 60, 21);
    edit->SetEditMask(kClockMask);
    edit->MaxLength = 8;
    edit->SetText(text);
    return edit;
}

unsigned Milliseconds(int seconds) {
    return static_cast<unsigned>(seconds) * 1000u;
}

void ShowAll(std::initializer_list<TControl*> controls, bool visible) {
    for (TControl* control : controls)
        control->SetVisible(visible);
}

} // namespace

int storage_panel::ClockSeconds(const TMaskEdit* edit) {
    return std::clamp(TimeStringToSeconds(edit->Text(), ":"), 0, kMaxClockSeconds);
}

int storage_panel::NormaliseClock(TMaskEdit* edit, int minimum) {
    const int seconds = std::max(minimum, ClockSeconds(edit));
    const UnicodeString text = SecondsToTimeString(seconds);
    // Writing the text runs the entry's change handler again, which then
    // finds nothing to change.
    if (edit->Text() != text)
        edit->SetText(text);
    return seconds;
}

void storage_panel::ValidateClock(TMaskEdit* edit, const UnicodeString& lastValid) {
    try {
        edit->ValidateEdit();
    } catch (const EDBEditError&) {
        edit->SetText(lastValid);
    }
}

UnicodeString storage_panel::FormatExtension(int format) {
    switch (format) {
    case PNG:
        return ".png";
    case Metafile:
        // The enhanced metafile is written as an SVG picture.
        return ".svg";
    case Text:
        return ".txt";
    default:
        return ".bmp";
    }
}

StorageExportPanel::~StorageExportPanel() {
    // A child component of the frame, which goes after this part: it must
    // not fire into a panel half torn down.
    if (Timer_Storage) {
        Timer_Storage->SetEnabled(false);
        Timer_Storage->OnTimer = nullptr;
    }
    // The frame's controls outlive this part: none may reach the panel's
    // handlers any more.
    if (!RadioButton_ToClipboard)
        return;
    for (TRadioButton* button : {RadioButton_ToClipboard, RadioButton_ToFile, RadioButton_Bitmap,
                                 RadioButton_PNG, RadioButton_EMF, RadioButton_Text})
        button->OnClick = nullptr;
    Button_Dir->OnClick = nullptr;
    ComboBox_StorageMethod->OnChange = nullptr;
    CheckBox_LimitStorageFrequency->OnClick = nullptr;
    for (TMaskEdit* clock : {MaskEdit_StorageClock, MaskEdit_BlockStorageTime}) {
        clock->OnChange = nullptr;
        clock->OnEnter = nullptr;
        clock->OnExit = nullptr;
        clock->OnKeyDown = nullptr;
    }
}

// ---------------------------------------------------------------- controls

void StorageExportPanel::BuildStorageControls(TFrame* frame, const StoragePanelLayout& layout) {
    MinStorageSeconds = layout.minStorageSeconds;
    NoChoiceIsManual = layout.noChoiceIsManual;

    GroupBox_Destination =
        PlaceControl<TGroupBox>(frame, frame, "GroupBox_Destination", 0, 0, 362, 148, " Ziel ");
    RadioButton_ToClipboard =
        PlaceControl<TRadioButton>(frame, GroupBox_Destination, "RadioButton_ToClipboard", 10, 18,
                                   220, 17, "In die Zwischenablage kopieren");
    RadioButton_ToFile =
        PlaceControl<TRadioButton>(frame, GroupBox_Destination, "RadioButton_ToFile", 10, 38, 220,
                                   17, "In eine Datei speichern");
    RadioButton_ToClipboard->SetChecked(true);

    Panel_SaveToFile =
        PlaceControl<TPanel>(frame, GroupBox_Destination, "Panel_SaveToFile", 2, 58, 360, 88);
    if (layout.fileAreaAtBottom)
        Panel_SaveToFile->SetAlign(alBottom);
    Label_File = PlaceControl<TLabel>(frame, Panel_SaveToFile, layout.fileLabelName, 8, 4, 60, 16,
                                      "Dateiname");
    VrStrEdit_File =
        PlaceControl<VrStrEdit>(frame, Panel_SaveToFile, "VrStrEdit_File", 70, 2, 240, 21);
    VrStrEdit_File->SetText("Daten.bmp");
    Button_Dir =
        PlaceControl<TButton>(frame, Panel_SaveToFile, "Button_Dir", 314, 2, 40, 21, "(...)");
    ComboBox_StorageMethod =
        PlaceControl<TComboBox>(frame, Panel_SaveToFile, "ComboBox_StorageMethod", 8, 28, 346, 21);
    ComboBox_StorageMethod->SetStyle(csDropDownList);
    Label_StorageClock =
        PlaceControl<TLabel>(frame, Panel_SaveToFile, "Label_StorageClock", 8, 58, 30, 16, "alle");
    MaskEdit_StorageClock =
        MakeClock(frame, Panel_SaveToFile, "MaskEdit_StorageClock", "24:00:00", 40, 55);
    Label_StorageClockUnit = PlaceControl<TLabel>(frame, Panel_SaveToFile, "Label_StorageClockUnit",
                                                  104, 58, 60, 16, "hh:mm:ss");
    CheckBox_LimitStorageFrequency =
        PlaceControl<TCheckBox>(frame, Panel_SaveToFile, "CheckBox_LimitStorageFrequency", 8, 57,
                                layout.limitWidth, 17, layout.limitCaption);
    const int holdLeft = 8 + layout.limitWidth + 2;
    MaskEdit_BlockStorageTime =
        MakeClock(frame, Panel_SaveToFile, "MaskEdit_BlockStorageTime", "00:00:01", holdLeft, 55);
    Label_BlockStorageTimeUnit =
        PlaceControl<TLabel>(frame, Panel_SaveToFile, "Label_BlockStorageTimeUnit", holdLeft + 64,
                             58, 60, 16, "hh:mm:ss");

    // "Enhanced Metafile" needs 121 px: the format group takes a few pixels
    // of the destination group's spare margin and its buttons start further
    // left, its right edge where it was.
    GroupBox_Format =
        PlaceControl<TGroupBox>(frame, frame, "GroupBox_Format", 364, 0, 129, 148, " Format ");
    RadioButton_Bitmap = PlaceControl<TRadioButton>(frame, GroupBox_Format, "RadioButton_Bitmap",
                                                    6, 18, 121, 17, "Bitmap");
    RadioButton_PNG = PlaceControl<TRadioButton>(frame, GroupBox_Format, "RadioButton_PNG", 6, 38,
                                                 121, 17, "PNG");
    RadioButton_EMF = PlaceControl<TRadioButton>(frame, GroupBox_Format, "RadioButton_EMF", 6, 58,
                                                 121, 17, "Enhanced Metafile");
    RadioButton_Text = PlaceControl<TRadioButton>(frame, GroupBox_Format, "RadioButton_Text", 6,
                                                  78, 121, 17, "Text");
    RadioButton_Bitmap->SetChecked(true);

    ImageList_TransferAction = new TImageList(frame);
    ImageList_TransferAction->SetName("ImageList_TransferAction");
    AddTransferImages(*ImageList_TransferAction);
    Timer_Storage = new TTimer(frame);
    Timer_Storage->SetName("Timer_Storage");
    Timer_Storage->SetEnabled(false);
    Timer_Storage->SetInterval(layout.timerInterval);
}

void StorageExportPanel::BindStorageHandlers() {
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

void StorageExportPanel::RestrictFileNameCharacters() {
    // Characters 32 to 254 without those a file name cannot hold.
    UnicodeString valid;
    for (char16_t c = 32; c <= 254; ++c)
        if (c != u'*' && c != u'/' && c != u'?')
            valid += UnicodeString(c, 1);
    VrStrEdit_File->SetValidChars(valid);
}

// ---------------------------------------------------------------- state

std::array<TRadioButton*, 4> StorageExportPanel::FormatButtons() const {
    return {RadioButton_Bitmap, RadioButton_PNG, RadioButton_EMF, RadioButton_Text};
}

bool StorageExportPanel::IsDestinationFile() const {
    return RadioButton_ToFile->Checked();
}

int StorageExportPanel::DataFormat() const {
    const auto buttons = FormatButtons();
    const auto checked = std::find_if(buttons.begin(), buttons.end(),
                                      [](const TRadioButton* b) { return b->Checked(); });
    return checked == buttons.end() ? sp::Bitmap : static_cast<int>(checked - buttons.begin());
}

UnicodeString StorageExportPanel::FormatExtension() const {
    return sp::FormatExtension(DataFormat());
}

int StorageExportPanel::StorageSeconds() const {
    return std::max(MinStorageSeconds, sp::ClockSeconds(MaskEdit_StorageClock));
}

int StorageExportPanel::BlockingSeconds() const {
    // A hold of 0 would never end.
    return std::max(1, sp::ClockSeconds(MaskEdit_BlockStorageTime));
}

bool StorageExportPanel::EventStorageAllowed() const {
    return IsDestinationFile() && !Timer_Storage->Enabled() && Method >= sp::FirstEventMethod &&
           Method <= sp::LastMethod;
}

// ---------------------------------------------------------------- exports

void StorageExportPanel::ExportNow() {
    Export(IsDestinationFile() ? 2 : 1);
}

void StorageExportPanel::Export(int destination) {
    // A file of an earlier export must never be taken for this one's.
    LastFileName = UnicodeString();
    switch (DataFormat()) {
    case sp::PNG:
        ExportPicture(destination, true);
        break;
    case sp::Metafile:
        ExportMetafile(destination);
        break;
    case sp::Text:
        ExportText(destination);
        break;
    default:
        ExportPicture(destination, false);
        break;
    }
}

UnicodeString StorageExportPanel::ExpandedUniqueFileName() {
    UnicodeString name = VrStrEdit_File->Text();
    if (ParseFileName(name) != 0 || name.IsEmpty())
        return UnicodeString();
    name = ExportPathBelowData(name);
    if (GetUniqueFilename(name, true) != 0)
        return UnicodeString();
    return name;
}

void StorageExportPanel::StartBlocking() {
    if (!CheckBox_LimitStorageFrequency->Checked())
        return;
    Timer_Storage->SetInterval(Milliseconds(BlockingSeconds()));
    Timer_Storage->SetEnabled(true);
}

// ---------------------------------------------------------------- handlers

void StorageExportPanel::RadioButton_DestinationClick(TObject* /*Sender*/) {
    const bool toFile = IsDestinationFile();
    Glyph = toFile ? 1 : 0;
    if (TBitBtn* button = CopyButton()) {
        button->Glyph.SetSize(0, 0);
        ImageList_TransferAction->GetBitmap(Glyph, button->Glyph);
        button->Invalidate();
    }
    Panel_SaveToFile->SetVisible(toFile);
    if (toFile)
        ComboBox_StorageMethodChange(nullptr);
    else
        UpdateStorageTimer();
}

void StorageExportPanel::ComboBox_StorageMethodChange(TObject* /*Sender*/) {
    Method = ComboBox_StorageMethod->ItemIndex();
    if (NoChoiceIsManual && (Method < sp::Manual || Method > sp::LastMethod))
        Method = sp::Manual;
    const std::initializer_list<TControl*> period = {Label_StorageClock, MaskEdit_StorageClock,
                                                     Label_StorageClockUnit};
    const std::initializer_list<TControl*> hold = {
        CheckBox_LimitStorageFrequency, MaskEdit_BlockStorageTime, Label_BlockStorageTimeUnit};
    if (Method == sp::Manual) {
        ShowAll(period, false);
        ShowAll(hold, false);
        Timer_Storage->SetEnabled(false);
    } else if (Method == sp::Periodic) {
        ShowAll(period, true);
        ShowAll(hold, false);
        MaskEdit_StorageClockChange(nullptr);
    } else if (Method >= sp::FirstEventMethod && Method <= sp::LastMethod) {
        ShowAll(period, false);
        ShowAll(hold, true);
        CheckBox_LimitStorageFrequencyClick(nullptr);
    }
    UpdateStorageTimer();
}

void StorageExportPanel::CheckBox_LimitStorageFrequencyClick(TObject* /*Sender*/) {
    const bool limited = CheckBox_LimitStorageFrequency->Checked();
    MaskEdit_BlockStorageTime->SetEnabled(limited);
    Label_BlockStorageTimeUnit->SetEnabled(limited);
    if (limited) {
        // A running periodic timer keeps its period.
        if (Method != sp::Periodic)
            Timer_Storage->SetInterval(Milliseconds(BlockingSeconds()));
    } else {
        Timer_Storage->SetEnabled(false);
    }
}

void StorageExportPanel::MaskEdit_StorageClockChange(TObject* /*Sender*/) {
    const int seconds = sp::NormaliseClock(MaskEdit_StorageClock, MinStorageSeconds);
    // In the event methods the timer measures the hold instead.
    if (Method < sp::FirstEventMethod)
        Timer_Storage->SetInterval(Milliseconds(seconds));
}

void StorageExportPanel::MaskEdit_BlockStorageTimeChange(TObject* /*Sender*/) {
    const int seconds = sp::NormaliseClock(MaskEdit_BlockStorageTime, 1);
    if (Method >= sp::FirstEventMethod)
        Timer_Storage->SetInterval(Milliseconds(seconds));
}

void StorageExportPanel::MaskEdit_Enter(TObject* Sender) {
    if (auto* edit = dynamic_cast<TMaskEdit*>(Sender))
        EntryText = edit->Text();
}

void StorageExportPanel::MaskEdit_Exit(TObject* Sender) {
    if (auto* edit = dynamic_cast<TMaskEdit*>(Sender))
        sp::ValidateClock(edit, EntryText);
}

void StorageExportPanel::MaskEdit_KeyDown(TObject* Sender, std::uint16_t& Key,
                                          TShiftState /*Shift*/) {
    if (Key != kEnterKey)
        return;
    MaskEdit_Exit(Sender);
    if (auto* edit = dynamic_cast<TWinControl*>(Sender))
        ClockEntryConfirmed(edit);
}

void StorageExportPanel::RadioButton_FormatClick(TObject* /*Sender*/) {
    VrStrEdit_File->SetText(ChangeFileExt(VrStrEdit_File->Text(), FormatExtension()));
}

void StorageExportPanel::ChooseFolder(TForm* window, const UnicodeString& title) {
    const UnicodeString text = VrStrEdit_File->Text();
    UnicodeString start;
    GetStartDirectory(text, start, true);
    UnicodeString chosen;
    if (SelectDirectory_HVK(window, start, chosen, false, title) == 0)
        VrStrEdit_File->SetText(IncludeTrailingPathDelimiter(chosen) + ExtractFileName(text));
}

void StorageExportPanel::SelectFormat(int format) {
    if (format >= sp::Bitmap && format <= sp::Text)
        FormatButtons()[static_cast<std::size_t>(format)]->SetChecked(true);
    RadioButton_FormatClick(nullptr);
}

// ---------------------------------------------------------------- settings

void StorageExportPanel::WriteDestinationKeys(TStringList* list) const {
    list->Add("DataDestination=" + IntToStr(IsDestinationFile() ? 1 : 0));
    list->Add("Filename=" + VrStrEdit_File->Text());
    list->Add("DataFormat=" + IntToStr(DataFormat()));
}

void StorageExportPanel::WriteStorageKeys(TStringList* list) const {
    list->Add("StorageMethod=" + IntToStr(Method));
    list->Add("StorageClock=" + MaskEdit_StorageClock->Text());
    list->Add("LimitStorageFrequency=" +
              IntToStr(CheckBox_LimitStorageFrequency->Checked() ? 1 : 0));
    list->Add("BlockStorageTime=" + MaskEdit_BlockStorageTime->Text());
}

void StorageExportPanel::ReadFileNameKey(ConfigIOT& config) {
    if (!config.Contains("Filename"))
        return;
    VrStrEdit_File->SetText(config.Read("Filename", VrStrEdit_File->Text()));
    RadioButton_FormatClick(nullptr);
}

void StorageExportPanel::ReadClockKeys(ConfigIOT& config, const char* clockKey) {
    MaskEdit_StorageClock->SetText(config.Read(clockKey, MaskEdit_StorageClock->Text()));
    sp::NormaliseClock(MaskEdit_StorageClock, MinStorageSeconds);
    CheckBox_LimitStorageFrequency->SetChecked(
        config.Read("LimitStorageFrequency", CheckBox_LimitStorageFrequency->Checked()));
    MaskEdit_BlockStorageTime->SetText(
        config.Read("BlockStorageTime", MaskEdit_BlockStorageTime->Text()));
    sp::NormaliseClock(MaskEdit_BlockStorageTime, 1);
}

void StorageExportPanel::ReadMethodKey(ConfigIOT& config, int unlisted) {
    const int method = config.Read("StorageMethod", ComboBox_StorageMethod->ItemIndex());
    const bool listed = method >= 0 && method < ComboBox_StorageMethod->Items()->Count();
    ComboBox_StorageMethod->SetItemIndex(listed ? method : unlisted);
    ComboBox_StorageMethodChange(nullptr);
}
