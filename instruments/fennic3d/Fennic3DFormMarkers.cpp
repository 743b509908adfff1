// The window's frequency markers: the analyzers' shared marker frame on the
// page "Markierung", without the order frame, with the values kept in Hz when
// the shown unit changes, solid label lines and the names translated in this
// window's text domain.
#include "Fennic3DForm.h"

#include "FennicFrameMarkers.h"

void TForm_Fennic3D::CreateMarkersFrame() {
    markersFrame = new TFrame_Markers(this);
    markersFrame->SetName("Frame_Marker");
    markersFrame->SetParent(TabSheet_Markers);
    markersFrame->SetAlign(alClient);
    markersFrame->TextDomain = Analyzer3DDomain;
    markersFrame->ValuesInHz = true;
    markersFrame->SolidArrows = true;
    markersFrame->Init(false);
}

void TForm_Fennic3D::ShowFrequencyMarkers() {
    if (markersFrame != nullptr)
        markersFrame->ShowActiveLabels();
}

void TForm_Fennic3D::HideFrequencyMarkers() {
    if (markersFrame != nullptr)
        markersFrame->HideAllLabels();
}

void TForm_Fennic3D::UpdateAllMarkers(bool redraw) {
    if (markersFrame != nullptr)
        markersFrame->UpdateAll(redraw);
}

void TForm_Fennic3D::TakeMeasuredSpeed() {
    if (markersFrame != nullptr)
        markersFrame->SetSpeed(speed);
}

bool TForm_Fennic3D::MarkersNeedSpeed() const {
    return markersFrame != nullptr && markersFrame->UsesSpeed();
}

void TForm_Fennic3D::WriteMarkerConfig(TStringList* list) {
    if (list != nullptr && markersFrame != nullptr)
        markersFrame->GetConfiguration(list);
}

void TForm_Fennic3D::ReadMarkerConfig(ConfigIOT& config, unsigned kind) {
    if (markersFrame != nullptr)
        markersFrame->SetConfiguration(config, static_cast<int>(kind));
}
