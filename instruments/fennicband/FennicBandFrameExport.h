// The band analyzer's page "Datentransfer": the analyzers' export frame with
// the band analyzer's texts, its four storage methods (two of them started
// by the limit curves) and the band analyzer window as the writer of the
// results.
#pragma once

#include "FennicFrameExport.h"

class TForm_FennicBand;

// Instantiated with the frame, where the window is complete.
extern template class WindowExportLink<TForm_FennicBand>;

class TFrame_ExportFyxB : public TFrame_ExportFyx {
public:
    // window may be null (the frame then writes nothing).
    TFrame_ExportFyxB(TComponent* AOwner, TForm_FennicBand* window);
    UnicodeString ClassName() const override { return "TFrame_ExportFyxB"; }

    // Translation in the band analyzer's domain and the two basic storage
    // methods (alias Prepare; the limit methods follow with the type).
    void Init();
    // Appends "Beim Schnitt der Grenzwertkurve" and "Bei Überschreitung der
    // Grenzwertkurve" (once) and chooses the first method again.
    void AddLimitMethods();

    // The writer of the chosen format for destination 1 clipboard, 2 file,
    // 3 file for the e-mail reporters.
    void Store(int destination) { Export(destination); }
    // Store to the chosen destination (clipboard or file).
    void StoreByChoice() { ExportNow(); }
    // A store started by the limit curves (alias StoreOnLimit): only to a
    // file, with method 2 or 3, and not while the hold after the last one
    // runs. A file it wrote goes to the e-mail reporters; the hold starts
    // when "nicht schneller aufeinanderfolgend, als" is ticked.
    void AutoStore();

    // The name of a store by hand: placeholders expanded, made unique with a
    // running number; empty when that fails.
    UnicodeString GetManualFileName() { return BuildFileName(); }
    // The name of an automatic store: placeholders expanded, else the
    // folder of the entry, "data" and its extension.
    UnicodeString GetAutoFileName();

private:
    WindowExportLink<TForm_FennicBand> Link;
};
