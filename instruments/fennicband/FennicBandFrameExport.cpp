#include "FennicBandFrameExport.h"

#include "ExportFile.h"
#include "FennicBandForm.h"
#include "FennicExportLink.h"

#include "SysUtils.h"

namespace {

// The two basic methods and the two limit methods.
constexpr int kWithLimitMethods = 4;

} // namespace

template class WindowExportLink<TForm_FennicBand>;

// ---- the frame ---------------------------------------------------------------

TFrame_ExportFyxB::TFrame_ExportFyxB(TComponent* AOwner, TForm_FennicBand* window)
    : TFrame_ExportFyx(AOwner), Link(window) {
    SetName("Frame_ExportFyxB");
    SetTextDomain(BandDomain);
    SetHost(&Link);
}

void TFrame_ExportFyxB::Init() {
    TFrame_ExportFyx::Init();
}

void TFrame_ExportFyxB::AddLimitMethods() {
    // Learning the type again adds nothing twice.
    if (ComboBox_StorageMethod->Items()->Count() < kWithLimitMethods) {
        ComboBox_StorageMethod->Items()->Add(Tr("Beim Schnitt der Grenzwertkurve"));
        ComboBox_StorageMethod->Items()->Add(Tr("Bei Überschreitung der Grenzwertkurve"));
    }
    ComboBox_StorageMethod->SetItemIndex(0);
    ComboBox_StorageMethodChange(nullptr);
}

void TFrame_ExportFyxB::AutoStore() {
    if (!EventStorageAllowed())
        return;
    ExportNow();
    // Only a file this store wrote completely is handed on.
    if (!GetLastFileName().IsEmpty())
        Link.SendFileToMailOutputs(GetLastFileName());
    StartBlocking();
}

UnicodeString TFrame_ExportFyxB::GetAutoFileName() {
    UnicodeString name = VrStrEdit_File->Text();
    UnicodeString expanded = name;
    if (Link.ParseExportFilename(expanded) == 0 && !expanded.IsEmpty())
        return ExportPathBelowData(expanded);
    return ExtractFilePath(name) + "data" + ExtractFileExt(name);
}
