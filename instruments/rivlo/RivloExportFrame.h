// The recorder's storage and export panel: where the window's data go
// (clipboard or file), in which format, under which file name, and when the
// recorder stores by itself (never, periodically, or on changes of the
// overall alarm and warning flags). The exports themselves are the window's;
// the panel picks one, builds the file name and drives the storage timer,
// which in the event-driven methods measures the blocking time instead.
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
class TForm_Rivlo;
class TStringList;

// Storage methods in list order (the value stored as "StorageMethod").
namespace rivlo_storage {
constexpr int Manual = 0;
constexpr int Periodic = 1;
constexpr int OnChange = 2;
constexpr int RisingEdge = 3;
constexpr int FallingEdge = 4;

// Data formats (the value stored as "DataFormat").
constexpr int Bitmap = 0;
constexpr int PNG = 1;
constexpr int Metafile = 2;
constexpr int Text = 3;

// Whether a change of the overall flags from (alarmBefore, warningBefore) to
// (alarm, warning) is a storage occasion of the method; never for methods 0
// and 1.
bool IsStorageEvent(int method, bool alarmBefore, bool warningBefore, bool alarm, bool warning);
} // namespace rivlo_storage

class TFrame_ExportRvl : public TFrame {
public:
    // The window is the owner (not owned by the panel).
    explicit TFrame_ExportRvl(TForm_Rivlo* owner);
    ~TFrame_ExportRvl() override;
    UnicodeString ClassName() const override { return "TFrame_ExportRvl"; }

    // Once after construction: translation, file-name characters, defaults.
    void Init();
    // Fills the storage-method list for the edition.
    void SetEdition(int edition);
    // destination: 1 clipboard, 2 file. Forgets the last file first.
    void Export(int destination);
    // Export to the chosen destination.
    void ExportNow();
    // The target file name: placeholders replaced, made unique; empty when
    // either fails. Remembered as the last file name.
    UnicodeString GetFileName();
    UnicodeString BuildFileName() { return GetFileName(); }
    // File destination, storage timer idle, method 2, 3 or 4.
    bool EventStorageAllowed() const;
    bool IsEventStorageReady() const { return EventStorageAllowed(); }
    // After an event storage: the blocking period starts when "Nicht
    // schneller als alle" is ticked.
    void StartBlocking();
    // The timer runs exactly while the recorder runs settled, to a file,
    // with periodic storage.
    void StartStorage() { UpdateStorageTimer(); }
    void UpdateStorageTimer();
    void StopStorage();
    // Index of the chosen storage method.
    int StorageMethod() const { return Method; }
    bool IsDestinationFile() const;
    // 0 bitmap, 1 PNG, 2 metafile, 3 text.
    int DataFormat() const;
    // Extension of the chosen format, with its dot.
    UnicodeString FormatExtension() const;
    // Whether text exports carry the alarm and warning values: the limits
    // box is visible and ticked.
    bool ExportsLimits() const;
    // Image of the copy button: 0 clipboard, 1 file.
    int TransferGlyph() const { return Glyph; }
    // Seconds of the storage period and of the blocking time.
    int StorageSeconds() const;
    int BlockingSeconds() const;
    void GetConfiguration(TStringList* list);
    // Part 1 reads every key, part 3 only "Filename".
    void SetConfiguration(ConfigIOT& config, int part);

    // ---- handlers ----
    void RadioButton_DestinationClick(TObject* Sender);
    void Button_DirClick(TObject* Sender);
    void ComboBox_StorageMethodChange(TObject* Sender);
    void CheckBox_LimitStorageFrequencyClick(TObject* Sender);
    void MaskEdit_StorageClockChange(TObject* Sender);
    void MaskEdit_BlockStorageTimeChange(TObject* Sender);
    void MaskEdit_Enter(TObject* Sender);
    void MaskEdit_Exit(TObject* Sender);
    void MaskEdit_KeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
    void RadioButton_FormatClick(TObject* Sender);
    void Timer_StorageTimer(TObject* Sender);

    // ---- controls (children of the panel) ----
    TGroupBox* GroupBox_Destination = nullptr;
    TRadioButton* RadioButton_ToClipboard = nullptr;
    TRadioButton* RadioButton_ToFile = nullptr;
    TCheckBox* CheckBox_ExportLimits = nullptr;
    TBevel* Bevel_ExportLimits = nullptr;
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
    TTimer* Timer_Storage = nullptr;
    TImageList* ImageList_TransferAction = nullptr;

    // The file of the last export to a file; cleared at the start of every
    // export, so only a file this export wrote can be handed on.
    UnicodeString LastFileName;

private:
    // The format buttons in the order of the formats.
    std::array<TRadioButton*, 4> FormatButtons() const;

    TForm_Rivlo* Form;
    int Method = 0;
    int Glyph = 0;
    // Text of a masked entry when it was entered.
    UnicodeString EntryText;
};
