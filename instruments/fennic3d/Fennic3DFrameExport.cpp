#include "Fennic3DFrameExport.h"

#include "Fennic3DForm.h"
#include "FennicExportLink.h"

template class WindowExportLink<TForm_Fennic3D>;

// ---- the frame ---------------------------------------------------------------

TFrame_Export::TFrame_Export(TComponent* AOwner, TForm_Fennic3D* window)
    : TFrame_ExportFyx(AOwner), Link(window) {
    SetName("Frame_Export");
    SetBounds(0, 0, 493, 162);
    SetTextDomain(Analyzer3DDomain);
    SetHost(&Link);
}

void TFrame_Export::ReadConfig(ConfigIOT& reader, unsigned /*kind*/) {
    TFrame_ExportFyx::ReadConfig(reader, 1);
}
