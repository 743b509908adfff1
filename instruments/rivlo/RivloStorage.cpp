// The window's storage action: export with the storage panel's settings and
// hand a file written by that export to the recorder's event reporters.
#include "FrameOutputRvl.h"
#include "RivloExportFrame.h"
#include "RivloForm.h"
#include "SysUtils.h"

void TForm_Rivlo::StoreAndSend() {
    if (!ExportFrame)
        return;
    ExportFrame->ExportNow();
    StoreData();
}

void TForm_Rivlo::StoreNow() {
    StoreAndSend();
}

void TForm_Rivlo::StoreData() {
    if (!ExportFrame || !Frame_Output)
        return;
    // The panel forgets its last file at the start of every export: a name
    // here was built by the export just run, and only a file it wrote exists.
    const UnicodeString file = ExportFrame->LastFileName;
    if (!file.IsEmpty() && FileExists(file))
        Frame_Output->SendFiles(file);
}

void TForm_Rivlo::StoreOnFlagChange(bool alarmBefore, bool warningBefore, bool alarm,
                                    bool warning) {
    if (!ExportFrame ||
        !rivlo_storage::IsStorageEvent(ExportFrame->StorageMethod(), alarmBefore, warningBefore,
                                       alarm, warning) ||
        !ExportFrame->IsEventStorageReady())
        return;
    StoreNow();
    ExportFrame->StartBlocking();
}
