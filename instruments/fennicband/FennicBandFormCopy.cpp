// The copy buttons of the two band lists: the list's table goes to the
// clipboard as text.
#include "FennicBandForm.h"

#include "Clipboard.h"
#include "FennicDisplay.h"

void TForm_FennicBand::BitBtn_CopyAllBandsClick(TObject* /*Sender*/) {
    CopyBandListToClipboard(PxDataGrid_AllBands);
}

void TForm_FennicBand::BitBtn_CopyPeaksClick(TObject* /*Sender*/) {
    CopyBandListToClipboard(PxDataGrid_PeakList);
}

int TForm_FennicBand::CopyBandListToClipboard(TPxDataGrid* grid) {
    const UnicodeString text = GridClipboardText(grid);
    const int result = GatherClipboard();
    if (result != 0)
        return result;
    Clipboard()->SetAsText(text);
    Clipboard()->Close();
    return 0;
}
