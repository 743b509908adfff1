// The export and storage settings of the analyzers: where results go
// (clipboard or file), the file name with placeholders, the data format and
// when a file is stored (by hand, periodically, on the limit curves or on the
// trigger). The frame owns the storage timer and builds the file names; what
// is written is up to the window's writers, reached through ExportHost.
//
// Every result file is written to a temporary file in its folder and renamed
// onto its name only when complete (WriteResultFile), so the e-mail
// reporters, which read the files later on their own thread, never see a
// half-written file.
#pragma once

#include "Buttons.h"
#include "ExportFile.h"
#include "FennicFrameParent.h"
#include "FennicHost.h"
#include "StorageExportPanel.h"
#include "UnicodeString.h"

#include <functional>
#include <string>

class ConfigIOT;
class TForm;
class TStringList;

// What the export frame needs of its window.
class ExportHost {
public:
    virtual ~ExportHost() = default;

    // The writers. destination: 1 the clipboard, 2 a file named by
    // BuildFileName, 3 the fixed file for the e-mail reporters
    // (BuildFixedFileName). File writers go through WriteResultFile.
    virtual void ExportChartImage(int destination, bool png) = 0;
    virtual void ExportChartMetafile(int destination) = 0;
    virtual void ExportSpectrumText(int destination) = 0;
    // Hands a stored file to every e-mail reporter in use.
    virtual void SendFileToMailOutputs(const UnicodeString& fileName) = 0;
    // True while the instrument measures.
    virtual bool IsRunning() const = 0;
    // Expands the file-name placeholders in place; 0 on success.
    virtual int ParseExportFilename(UnicodeString& name) = 0;
    // The window (owner of the folder chooser, brought to the front after
    // it) and its copy button, whose glyph shows the destination; either
    // may be null.
    virtual TForm* GetForm() = 0;
    virtual TBitBtn* GetCopyButton() = 0;
};

// The host side of a window that answers with its own writers (ExportBitmap,
// ExportMetafile, ExportText, SendFileToMailOutputs, ParseFilename), its
// running flag SwitchedOn and its BitBtn_Copy. The members are defined in
// FennicExportLink.h, which the window's frame instantiates explicitly where
// the window is complete; a null window writes nothing.
template <class Window> class WindowExportLink : public ExportHost {
public:
    explicit WindowExportLink(Window* window) : window_(window) {}

    void ExportChartImage(int destination, bool png) override;
    void ExportChartMetafile(int destination) override;
    void ExportSpectrumText(int destination) override;
    void SendFileToMailOutputs(const UnicodeString& fileName) override;
    bool IsRunning() const override;
    int ParseExportFilename(UnicodeString& name) override;
    TForm* GetForm() override;
    TBitBtn* GetCopyButton() override;

private:
    Window* window_ = nullptr;
};

// Storage methods, in list order (the value stored as "StorageMethod").
namespace StorageMethod {
constexpr int Manual = 0;
constexpr int Periodic = 1;
constexpr int LimitCrossing = 2;
constexpr int LimitExceeded = 3;
constexpr int Trigger = 4;
} // namespace StorageMethod

// Data formats (the value stored as "DataFormat").
namespace ExportFormat {
constexpr int Bitmap = storage_panel::Bitmap;
constexpr int PNG = storage_panel::PNG;
constexpr int Metafile = storage_panel::Metafile;
constexpr int Text = storage_panel::Text;
} // namespace ExportFormat

// The number text of VectorsToFile carries a decimal point; result tables
// use the user's decimal separator instead (the process locale is left
// alone).
void ApplyUserDecimalSeparator(std::string& numbers);

class TFrame_ExportFyx : public TFennicFrame, public StorageExportPanel {
public:
    // The host is the owner when it implements ExportHost, unless given.
    explicit TFrame_ExportFyx(TComponent* AOwner, ExportHost* host = nullptr);
    UnicodeString ClassName() const override { return "TFrame_ExportFyx"; }

    // Translates the frame, restricts the file-name field, fills the two
    // basic storage methods and runs the destination and clock handlers.
    void Init();
    // Level 2 adds the three triggered methods and selects the first one.
    void FillStorageMethods(int featureLevel);
    // Runs the timer only while measuring to a file with the periodic method.
    void UpdateStorageTimer() override;
    void StopStorageTimer();

    // The file name of a manual or periodic store: placeholders expanded,
    // made unique, its folder created; empty when that fails.
    UnicodeString BuildFileName();
    // The file name of a store for the e-mail reporters: "data" plus the
    // extension, in the folder of the expanded name; empty when that fails.
    UnicodeString BuildFixedFileName();

    // A store triggered by the limit curves or the trigger.
    void TriggerStorage();

    // Writes fileName as the shared WriteResultFile does; on success
    // LastFileName becomes fileName. Returns 0, -100 for an empty name, -102
    // when the write failed.
    int WriteResultFile(const UnicodeString& fileName, const ResultFileWriter& write);

    void WriteConfig(TStringList* lines);
    // Pass 1 reads every key, pass 3 only "Filename"; others read nothing.
    void ReadConfig(ConfigIOT& reader, int pass);

    // ---- state ----
    int GetStorageMethod() const { return Method; }
    // The file the last export wrote completely; empty when it wrote none.
    const UnicodeString& GetLastFileName() const { return LastFileName; }
    int GetDataFormat() const { return DataFormat(); }
    UnicodeString GetFormatExtension() const { return FormatExtension(); }
    int GetTransferGlyph() const { return TransferGlyph(); }

    // ---- event handlers ----
    void Button_DirClick(TObject* Sender) override;
    void Timer_StorageTimer(TObject* Sender) override;

protected:
    // Text domain of the frame's own texts; the analyzers' by default.
    void SetTextDomain(const char* domain) { Domain = domain; }
    // The window's side, for frames that answer for their window.
    void SetHost(ExportHost* host) { Host = host; }
    UnicodeString Tr(const char* text) const;

    void ExportPicture(int destination, bool png) override;
    void ExportMetafile(int destination) override;
    void ExportText(int destination) override;
    int ParseFileName(UnicodeString& name) override;
    TBitBtn* CopyButton() override;
    void ClockEntryConfirmed(TWinControl* edit) override;

private:
    ExportHost* Host = nullptr;
    const char* Domain = AnalyzerDomain;
};
