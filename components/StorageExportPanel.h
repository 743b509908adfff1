// What the instruments' storage and export panels have in common: the
// destination (clipboard or file), the file name with its folder button, the
// storage method with its period and its "not faster than" hold, the data
// format, the storage timer, and the settings keys they share. A panel
// derives from its frame class and from this; it builds the controls into
// itself, fills the method list and supplies the writers, the file-name
// expansion and what the timer does.
#pragma once

#include "Buttons.h"
#include "Controls.h"
#include "ExtCtrls.h"
#include "ImgList.h"
#include "ListCtrls.h"
#include "MaskEdit.h"
#include "StdCtrls.h"
#include "UnicodeString.h"
#include "Vr.h"

#include <array>
#include <cstdint>

class ConfigIOT;
class TForm;
class TStringList;

// Storage methods every panel offers first; the event-driven ones follow.
namespace storage_panel {
constexpr int Manual = 0;
constexpr int Periodic = 1;
constexpr int FirstEventMethod = 2;
constexpr int LastMethod = 4;

// Data formats in the order of the format buttons (the value stored as
// "DataFormat").
constexpr int Bitmap = 0;
constexpr int PNG = 1;
constexpr int Metafile = 2;
constexpr int Text = 3;

// Seconds of a clock entry ("hh:mm:ss"), within what its mask can show.
int ClockSeconds(const TMaskEdit* edit);
// The entry's seconds, at least minimum; the entry then shows them as a
// clock text.
int NormaliseClock(TMaskEdit* edit, int minimum);
// Extension of a data format, with its dot.
UnicodeString FormatExtension(int format);
// Checks a clock entry against its mask; a text the mask refuses gives way
// to lastValid, without a message.
void ValidateClock(TMaskEdit* edit, const UnicodeString& lastValid);
} // namespace storage_panel

// What differs between the panels' controls and limits.
struct StoragePanelLayout {
    const char* fileLabelName = "Label_File";
    const char* limitCaption = "Nicht schneller als alle";
    // Width of the hold box; the hold entry and its unit follow it.
    int limitWidth = 200;
    // The file area sits at the bottom of the destination box.
    bool fileAreaAtBottom = false;
    // Interval of the idle timer.
    unsigned timerInterval = 60000;
    // Shortest storage period the period entry accepts.
    int minStorageSeconds = 1;
    // An empty method list counts as storing by hand (else as no method).
    bool noChoiceIsManual = true;
};

class StorageExportPanel {
public:
    StorageExportPanel() = default;
    StorageExportPanel(const StorageExportPanel&) = delete;
    StorageExportPanel& operator=(const StorageExportPanel&) = delete;
    virtual ~StorageExportPanel();

    // ---- state ----
    bool IsDestinationFile() const;
    // 0 bitmap, 1 PNG, 2 metafile, 3 text.
    int DataFormat() const;
    // Extension of the chosen format, with its dot.
    UnicodeString FormatExtension() const;
    // Image of the copy button: 0 clipboard, 1 file.
    int TransferGlyph() const { return Glyph; }
    // Seconds of the storage period and of the hold after an event storage.
    int StorageSeconds() const;
    int BlockingSeconds() const;
    // File destination, timer idle and an event-driven method chosen.
    bool EventStorageAllowed() const;

    // ---- exports ----
    // Export to the chosen destination.
    void ExportNow();
    // destination: 1 clipboard, 2 file. Forgets the last file first, then
    // runs the writer of the chosen format.
    void Export(int destination);
    // After an event storage: the hold starts when the hold box is ticked.
    void StartBlocking();
    // Runs or stops the storage timer as the instrument's state asks.
    virtual void UpdateStorageTimer() = 0;

    // ---- handlers ----
    void RadioButton_DestinationClick(TObject* Sender);
    void ComboBox_StorageMethodChange(TObject* Sender);
    void CheckBox_LimitStorageFrequencyClick(TObject* Sender);
    void MaskEdit_StorageClockChange(TObject* Sender);
    void MaskEdit_BlockStorageTimeChange(TObject* Sender);
    void MaskEdit_Enter(TObject* Sender);
    void MaskEdit_Exit(TObject* Sender);
    void MaskEdit_KeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
    virtual void RadioButton_FormatClick(TObject* Sender);
    virtual void Button_DirClick(TObject* Sender) = 0;
    virtual void Timer_StorageTimer(TObject* Sender) = 0;

    // ---- controls (owned by the panel's frame) ----
    TGroupBox* GroupBox_Destination = nullptr;
    TRadioButton* RadioButton_ToClipboard = nullptr;
    TRadioButton* RadioButton_ToFile = nullptr;
    TPanel* Panel_SaveToFile = nullptr;
    TLabel* Label_File = nullptr;
    VrStrEdit* VrStrEdit_File = nullptr;
    TButton* Button_Dir = nullptr;
    TComboBox* ComboBox_StorageMethod = nullptr;
    TLabel* Label_StorageClock = nullptr;
    TMaskEdit* MaskEdit_StorageClock = nullptr;
    TLabel* Label_StorageClockUnit = nullptr;
    TCheckBox* CheckBox_LimitStorageFrequency = nullptr;
    TMaskEdit* MaskEdit_BlockStorageTime = nullptr;
    TLabel* Label_BlockStorageTimeUnit = nullptr;
    TGroupBox* GroupBox_Format = nullptr;
    TRadioButton* RadioButton_Bitmap = nullptr;
    TRadioButton* RadioButton_PNG = nullptr;
    TRadioButton* RadioButton_EMF = nullptr;
    TRadioButton* RadioButton_Text = nullptr;
    TImageList* ImageList_TransferAction = nullptr;
    TTimer* Timer_Storage = nullptr;

    // The file of the last export to a file; cleared at the start of every
    // export, so only a file this export wrote can be handed on.
    UnicodeString LastFileName;

protected:
    // Builds the controls into frame (their owner) with their defaults; the
    // handlers are bound afterwards, so building runs none of them.
    void BuildStorageControls(TFrame* frame, const StoragePanelLayout& layout);
    void BindStorageHandlers();

    // The writers of the formats; destination as for Export.
    virtual void ExportPicture(int destination, bool png) = 0;
    virtual void ExportMetafile(int destination) = 0;
    virtual void ExportText(int destination) = 0;
    // Expands the file-name placeholders in place; 0 on success.
    virtual int ParseFileName(UnicodeString& name) = 0;
    // The copy button whose glyph shows the destination; may be null.
    virtual TBitBtn* CopyButton() = 0;
    // After Enter in a clock entry has checked it.
    virtual void ClockEntryConfirmed(TWinControl* edit) = 0;

    // The entered file name expanded and made unique (its folder created);
    // empty when either fails.
    UnicodeString ExpandedUniqueFileName();
    // The file-name entry takes no characters a file name cannot hold.
    void RestrictFileNameCharacters();
    // Asks for a folder (owned by window) and keeps the entered name in it.
    void ChooseFolder(TForm* window, const UnicodeString& title);
    // Checks the format button of format; another value keeps the current
    // one. The file name then takes the format's extension.
    void SelectFormat(int format);

    // "DataDestination", "Filename", "DataFormat".
    void WriteDestinationKeys(TStringList* list) const;
    // "StorageMethod", "StorageClock", "LimitStorageFrequency",
    // "BlockStorageTime".
    void WriteStorageKeys(TStringList* list) const;
    // Reads "Filename" alone (when present).
    void ReadFileNameKey(ConfigIOT& config);
    // Reads the period (under clockKey), the hold box and the hold time.
    void ReadClockKeys(ConfigIOT& config, const char* clockKey);
    // Reads "StorageMethod" (default: the current choice) and chooses it; a
    // method the list does not hold becomes unlisted.
    void ReadMethodKey(ConfigIOT& config, int unlisted);

    int Method = storage_panel::Manual;
    int Glyph = 0;

private:
    std::array<TRadioButton*, 4> FormatButtons() const;

    int MinStorageSeconds = 1;
    bool NoChoiceIsManual = true;
    // Text of a clock entry when it was entered.
    UnicodeString EntryText;
};
