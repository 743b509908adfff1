// The recorder's storage and export panel: where the window's data go
// (clipboard or file), in which format, under which file name, and when the
// recorder stores by itself (never, periodically, or on changes of the
// overall alarm and warning flags). The exports themselves are the window's;
// the panel picks one, builds the file name and drives the storage timer,
// which in the event-driven methods measures the blocking time instead.
#pragma once

#include "Controls.h"
#include "StdCtrls.h"
#include "StorageExportPanel.h"
#include "UnicodeString.h"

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
constexpr int Bitmap = storage_panel::Bitmap;
constexpr int PNG = storage_panel::PNG;
constexpr int Metafile = storage_panel::Metafile;
constexpr int Text = storage_panel::Text;

// Whether a change of the overall flags from (alarmBefore, warningBefore) to
// (alarm, warning) is a storage occasion of the method; never for methods 0
// and 1.
bool IsStorageEvent(int method, bool alarmBefore, bool warningBefore, bool alarm, bool warning);
} // namespace rivlo_storage

class TFrame_ExportRvl : public TFrame, public StorageExportPanel {
public:
    // The window is the owner (not owned by the panel).
    explicit TFrame_ExportRvl(TForm_Rivlo* owner);
    UnicodeString ClassName() const override { return "TFrame_ExportRvl"; }

    // Once after construction: translation, file-name characters, defaults.
    void Init();
    // Fills the storage-method list for the edition.
    void SetEdition(int edition);
    // The target file name: placeholders replaced, made unique; empty when
    // either fails. Remembered as the last file name.
    UnicodeString GetFileName();
    UnicodeString BuildFileName() { return GetFileName(); }
    bool IsEventStorageReady() const { return EventStorageAllowed(); }
    // The timer runs exactly while the recorder runs settled, to a file,
    // with periodic storage.
    void StartStorage() { UpdateStorageTimer(); }
    void UpdateStorageTimer() override;
    void StopStorage();
    // Index of the chosen storage method.
    int StorageMethod() const { return Method; }
    // Whether text exports carry the alarm and warning values: the limits
    // box is visible and ticked.
    bool ExportsLimits() const;
    void GetConfiguration(TStringList* list);
    // Part 1 reads every key, part 3 only "Filename".
    void SetConfiguration(ConfigIOT& config, int part);

    // ---- handlers ----
    void Button_DirClick(TObject* Sender) override;
    void RadioButton_FormatClick(TObject* Sender) override;
    void Timer_StorageTimer(TObject* Sender) override;

    // ---- controls of the recorder alone ----
    TCheckBox* CheckBox_ExportLimits = nullptr;
    TBevel* Bevel_ExportLimits = nullptr;

protected:
    void ExportPicture(int destination, bool png) override;
    void ExportMetafile(int destination) override;
    void ExportText(int destination) override;
    int ParseFileName(UnicodeString& name) override;
    TBitBtn* CopyButton() override;
    void ClockEntryConfirmed(TWinControl* edit) override;

private:
    TForm_Rivlo* Form;
};
