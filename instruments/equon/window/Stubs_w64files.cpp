// Stand-ins for window operations whose bodies come with other parts of the
// window; they do nothing until then.
#include "TForm_Equon.h"

void TForm_Equon::WriteBalancingSettings(TStringList*) {}
void TForm_Equon::ReadBalancingSettings(ConfigIOT*, int) {}
void TForm_Equon::ApplyEditFinished() {}
void TForm_Equon::ShowMeasurementPage() {}
void TForm_Equon::UpdateJourneyLayout() {}
void TForm_Equon::UpdateAimChoices() {}
void TForm_Equon::UpdateAimPanelHeight(bool) {}
void TForm_Equon::ConfirmOverwriteHiddenRuns() {}
void TForm_Equon::RebuildTestRunForPlane() {}
