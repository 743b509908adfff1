// The page "Datentransfer" of the analyzer with 3D views: the analyzers'
// export frame with this window's texts and writers. The window's writers
// draw the waterfall in the 3D view and write every spectrum of the history
// there; the frame decides when and where.
#pragma once

#include "FennicFrameExport.h"

class ConfigIOT;
class TForm_Fennic3D;
class TStringList;

// Instantiated with the frame, where the window is complete.
extern template class WindowExportLink<TForm_Fennic3D>;

class TFrame_Export : public TFrame_ExportFyx {
public:
    // window may be null (the frame then writes nothing).
    TFrame_Export(TComponent* AOwner, TForm_Fennic3D* window);
    UnicodeString ClassName() const override { return "TFrame_Export"; }

    // The name of a store for the e-mail reporters: "data" and the
    // extension in the folder of the expanded name.
    UnicodeString BuildFileNameWithExtension() { return BuildFixedFileName(); }

    // Every key is read whatever the pass: destination, file name, format
    // (another value keeps the format and renews the extension), storage
    // clock, minimum interval and last the storage method.
    void ReadConfig(ConfigIOT& reader, unsigned kind);
    using TFrame_ExportFyx::WriteConfig;

private:
    WindowExportLink<TForm_Fennic3D> Link;
};
