#include "Fennic3DFrameExport.h"

#include "Fennic3DForm.h"

// ---- the window's side -----------------------------------------------------

void Fennic3DExportLink::ExportChartImage(int destination, bool png) {
    if (Window)
        Window->ExportBitmap(destination, png);
}

void Fennic3DExportLink::ExportChartMetafile(int destination) {
    if (Window)
        Window->ExportMetafile(destination);
}

void Fennic3DExportLink::ExportSpectrumText(int destination) {
    if (Window)
        Window->ExportText(destination);
}

void Fennic3DExportLink::SendFileToMailOutputs(const UnicodeString& fileName) {
    if (Window)
        Window->SendFileToMailOutputs(fileName);
}

bool Fennic3DExportLink::IsRunning() const {
    return Window != nullptr && Window->SwitchedOn;
}

int Fennic3DExportLink::ParseExportFilename(UnicodeString& name) {
    return Window ? Window->ParseFilename(name) : -1;
}

TForm* Fennic3DExportLink::GetForm() {
    return Window;
}

TBitBtn* Fennic3DExportLink::GetCopyButton() {
    return Window ? Window->BitBtn_Copy : nullptr;
}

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
