// The data transfer page: destination, file name and folder, format, the
// copy button, and the minimum interval between two stores at trigger.
#include "OskelForm.h"

#include "Dirchooser.h"
#include "Dirhelper.h"
#include "StorageExportPanel.h"
#include "SysUtils.h"
#include "Timehelper.h"
#include "TransferGlyphs.h"

#include <algorithm>

using oskel::T;

namespace {

constexpr int kEnterKey = 13;
constexpr int kWaveFormat = 4;

// A missing file button counts as "not to file", so callers then treat the clipboard as the
// destination.
bool ToFile(const TForm_Oskel& form) {
    return form.RadioButton_ToFile != nullptr && form.RadioButton_ToFile->Checked();
}

// Wave gets its extension here; every other format number goes to storage_panel unchanged.
UnicodeString FormatExtensionOf(int format) {
    return format == kWaveFormat ? UnicodeString(".wav") : storage_panel::FormatExtension(format);
}

} // namespace

// Nothing is built unless the page, the time edit and the file name edit all exist. Captions and
// start values come first and event handlers last, so filling the controls here does not run the
// page's own handlers.
void TForm_Oskel::BuildTransferControls() {
    TTabSheet* page = TabSheet_DataTransfer;
    if (page == nullptr || MaskEdit_BlockStorageTime == nullptr || VrStrEdit_File == nullptr)
        return;
    RadioButton_ToClipboard->SetCaption("In die Zwischenablage kopieren");
    RadioButton_ToFile->SetCaption("In eine Datei speichern");
    CheckBox_SaveAtTrigger->SetCaption("Bei Trigger speichern,  maximal alle");
    Label_Filename =
        PlaceControl<TLabel>(this, page, "Label_Filename", 240, 34, 80, 14, "Dateiname");
    Button_Dir = PlaceControl<TButton>(this, page, "Button_Dir", 312, 50, 30, 22, "(...)");
    Label_BlockStorageTimeUnit =
        PlaceControl<TLabel>(this, page, "Label_BlockStorageTimeUnit", 94, 103, 60, 14, "hh:mm:ss");
    const char* const captions[] = {"Bitmap", "PNG", "Enhanced Metafile", "Text", "Wave"};
    // The format buttons form their own group beside the destination and
    // the folder button, wide enough for "Enhanced Metafile".
    auto* group =
        PlaceControl<TGroupBox>(this, page, "GroupBox_Format", 350, 4, 142, 118, " Format ");
    static const char* const names[] = {"RadioButton_Bitmap", "RadioButton_PNG", "RadioButton_EMF",
                                        "RadioButton_Text", "RadioButton_Wave"};
    // Each button sits 19 pixels below the one before: the first at 18, the fifth at 18 + 19 * 4 =
    // 94. With a height of 17 the last one ends at 111, inside the box height of 118.
    for (std::size_t i = 0; i < formatButtons.size(); ++i)
        formatButtons[i] = PlaceControl<TRadioButton>(
            this, group, names[i], 8, 18 + 19 * static_cast<int>(i), 128, 17, captions[i]);
    // The clamp protects the array index only and leaves dataFormat as it is. A stored 7 checks
    // Wave (4), a stored -1 checks Bitmap (0).
    formatButtons[static_cast<std::size_t>(std::clamp(dataFormat, 0, 4))]->SetChecked(true);
    if (VrStrEdit_File->Text().IsEmpty())
        VrStrEdit_File->SetText("Daten.bmp");
    MaskEdit_BlockStorageTime->SetEditMask("!90:00:00;1;");
    MaskEdit_BlockStorageTime->MaxLength = 8;
    // A clock text that amounts to zero seconds or less is replaced by one minute, since the
    // interval between two stores must be positive.
    if (storage_panel::ClockSeconds(MaskEdit_BlockStorageTime) <= 0)
        MaskEdit_BlockStorageTime->SetText("00:01:00");

    RadioButton_ToClipboard->OnClick = [this](TObject* s) { RadioButton_DestinationClick(s); };
    RadioButton_ToFile->OnClick = [this](TObject* s) { RadioButton_DestinationClick(s); };
    for (TRadioButton* button : formatButtons)
        button->OnClick = [this](TObject* s) { RadioButton_FormatClick(s); };
    Button_Dir->OnClick = [this](TObject* s) { Button_DirClick(s); };
    BitBtn_Copy->OnClick = [this](TObject* s) { BitBtn_CopyClick(s); };
    MaskEdit_BlockStorageTime->OnChange = [this](TObject* s) {
        MaskEdit_BlockStorageTimeChange(s);
    };
    MaskEdit_BlockStorageTime->OnEnter = [this](TObject* s) { MaskEdit_BlockStorageTimeEnter(s); };
    MaskEdit_BlockStorageTime->OnExit = [this](TObject* s) { MaskEdit_BlockStorageTimeExit(s); };
    MaskEdit_BlockStorageTime->OnKeyDown = [this](TObject* s, std::uint16_t& key,
                                                  TShiftState shift) {
        MaskEdit_BlockStorageTimeKeyDown(s, key, shift);
    };
    Timer_Storage->OnTimer = [this](TObject* s) { Timer_StorageTimer(s); };
}

// Works from the state of the radio buttons and not from Sender, so it gives the same result
// whichever of the two was clicked. The format buttons are not in the list below and therefore
// stay visible for both destinations.
void TForm_Oskel::RadioButton_DestinationClick(TObject* /*Sender*/) {
    const bool toFile = ToFile(*this);
    transferGlyph = toFile ? 1 : 0;
    if (BitBtn_Copy) {
        DrawTransferGlyph(BitBtn_Copy->Glyph, toFile ? tgFile : tgClipboard);
        BitBtn_Copy->Invalidate();
    }
    for (TControl* control : std::initializer_list<TControl*>{
             Label_Filename, VrStrEdit_File, Button_Dir, CheckBox_SaveAtTrigger,
             MaskEdit_BlockStorageTime, Label_BlockStorageTimeUnit})
        if (control)
            control->SetVisible(toFile);
    // The null sender makes RadioButton_FormatClick take the stored format as given, so the file
    // name, visible again, carries the extension that belongs to dataFormat.
    if (toFile)
        RadioButton_FormatClick(nullptr);
}

// Moves the check mark to the stored format and leaves the file name alone. A format outside 0 ...
// 4 or a button already checked changes nothing.
void TForm_Oskel::ShowDataFormat() {
    if (dataFormat < 0 || dataFormat > kWaveFormat)
        return;
    TRadioButton* button = formatButtons[static_cast<std::size_t>(dataFormat)];
    if (button == nullptr || button->Checked())
        return;
    // Checking the button runs RadioButton_FormatClick, which returns at once while this flag is
    // set. Without the flag the call would also rewrite the extension in the file name edit.
    showingFormat = true;
    button->SetChecked(true);
    showingFormat = false;
}

// Runs in two directions. With a format button as Sender the checked button decides dataFormat;
// with any other sender, null included, dataFormat decides which button is checked. Both ways end
// by matching the file name's extension to the format.
void TForm_Oskel::RadioButton_FormatClick(TObject* Sender) {
    if (showingFormat)
        return;
    // The test for a null Sender below is needed as well as the search: as long as formatButtons
    // holds null entries, searching for null would find one and look like a click.
    const auto clicked = std::find(formatButtons.begin(), formatButtons.end(), Sender);
    if (Sender != nullptr && clicked != formatButtons.end()) {
        // Bitmap, PNG, Enhanced Metafile, Text in this order; else Wave.
        int format = kWaveFormat;
        for (int i = 0; i < kWaveFormat; ++i)
            if (formatButtons[static_cast<std::size_t>(i)]->Checked()) {
                format = i;
                break;
            }
        dataFormat = format;
    } else if (dataFormat >= 0 && dataFormat <= kWaveFormat) {
        // Called by code: the buttons follow the stored format.
        TRadioButton* button = formatButtons[static_cast<std::size_t>(dataFormat)];
        // Checking the button runs this handler again with the button as Sender. That inner call
        // arrives at the same dataFormat, so the outer call only writes the same extension once
        // more.
        if (button && !button->Checked())
            button->SetChecked(true);
    }
    if (VrStrEdit_File == nullptr)
        return;
    const UnicodeString name = VrStrEdit_File->Text();
    const UnicodeString ext = FormatExtensionOf(dataFormat);
    // Only the extension is exchanged, folder and name stay: "Daten.bmp" becomes "Daten.wav" for
    // format 4. An empty edit receives the bare extension, ".wav".
    VrStrEdit_File->SetText(name.IsEmpty() ? ext : ChangeFileExt(name, ext));
}

// Splits the edit's text into folder and file name, offers the folder as the starting point of the
// dialog and puts the old file name behind the folder chosen.
void TForm_Oskel::Button_DirClick(TObject* /*Sender*/) {
    if (VrStrEdit_File == nullptr)
        return;
    const UnicodeString text = VrStrEdit_File->Text();
    UnicodeString start;
    GetStartDirectory(ExtractFilePath(text), start, false);
    UnicodeString folder;
    // A result of 0 is the case in which a folder was picked; any other result leaves the text
    // untouched. With "Daten.bmp" in the edit and "D:\Messung" chosen, the text becomes
    // "D:\Messung\Daten.bmp", the delimiter being added only where it is missing.
    if (SelectDirectory_HVK(this, start, folder, false, T("Verzeichnis wählen")) == 0)
        VrStrEdit_File->SetText(IncludeTrailingPathDelimiter(folder) + ExtractFileName(text));
    BringToFront();
}

// Selects the export by dataFormat alone. Bitmap and PNG share ExportImage, and the default branch
// takes Wave (4) together with any number outside 0 ... 3.
void TForm_Oskel::BitBtn_CopyClick(TObject* /*Sender*/) {
    switch (dataFormat) {
    case 0:
    case 1:
        ExportImage();
        break;
    case 2:
        ExportMetafile();
        break;
    case 3:
        ExportText();
        break;
    default:
        ExportWave();
        break;
    }
}

void TForm_Oskel::MaskEdit_BlockStorageTimeChange(TObject* /*Sender*/) {
    if (MaskEdit_BlockStorageTime == nullptr)
        return;
    // Zero or less becomes one second; the text shows what is used.
    const int seconds = storage_panel::NormaliseClock(MaskEdit_BlockStorageTime, 1);
    // The clock counts seconds and the timer milliseconds: "00:01:00" gives 60 and an interval of
    // 60000.
    if (Timer_Storage)
        Timer_Storage->SetInterval(static_cast<unsigned>(seconds) * 1000u);
}

// Keeps the text found on entering the edit. MaskEdit_BlockStorageTimeExit hands it to
// ValidateClock together with the edit, so entering has to come before leaving.
void TForm_Oskel::MaskEdit_BlockStorageTimeEnter(TObject* /*Sender*/) {
    if (MaskEdit_BlockStorageTime)
        storageTimeText = MaskEdit_BlockStorageTime->Text();
}

void TForm_Oskel::MaskEdit_BlockStorageTimeExit(TObject* /*Sender*/) {
    if (MaskEdit_BlockStorageTime == nullptr)
        return;
    storage_panel::ValidateClock(MaskEdit_BlockStorageTime, storageTimeText);
}

void TForm_Oskel::MaskEdit_BlockStorageTimeKeyDown(TObject* Sender, std::uint16_t& Key,
                                                   TShiftState /*Shift*/) {
    if (Key != kEnterKey || MaskEdit_BlockStorageTime == nullptr)
        return;
    // The Enter key runs the same check as leaving the edit while the focus stays where it is.
    // Selecting the whole text afterwards lets the next input replace it.
    MaskEdit_BlockStorageTimeExit(Sender);
    MaskEdit_BlockStorageTime->SelectAll();
}

// The timer switches itself off at its first tick, so each time it is enabled it measures one
// interval and then rests.
void TForm_Oskel::Timer_StorageTimer(TObject* /*Sender*/) {
    if (Timer_Storage)
        Timer_Storage->SetEnabled(false);
}
