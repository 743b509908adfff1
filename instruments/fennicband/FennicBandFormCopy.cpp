// The copy buttons of the two band lists: the list's table goes to the
// clipboard as text.
#include "FennicBandForm.h"

#include "FennicDisplay.h"

void TForm_FennicBand::BitBtn_CopyAllBandsClick(TObject* /*Sender*/) {
    CopyBandListToClipboard(PxDataGrid_AllBands);
}

void TForm_FennicBand::BitBtn_CopyPeaksClick(TObject* /*Sender*/) {
    CopyBandListToClipboard(PxDataGrid_PeakList);
}

int TForm_FennicBand::CopyBandListToClipboard(TPxDataGrid* grid) {
    return CopyGridToClipboard(*this, grid);
}
