// Window operations whose full behaviour is not built yet: they answer
// neutrally. Each block is replaced by its owner's implementation.
#include "OskelForm.h"

// ---- (G) ----

// ---- (S) ----

// ---- (Z) ----
void TForm_Oskel::ComboBox_StatModeChange(TObject* /*Sender*/) {}
void TForm_Oskel::ComboBox_YDiffChange(TObject* /*Sender*/) {}
void TForm_Oskel::ComboBox_tDiffChange(TObject* /*Sender*/) {}
void TForm_Oskel::ComboBox_EvaluationChange(TObject* /*Sender*/) {}
void TForm_Oskel::BitBtn_ZoomMaxClick(TObject* /*Sender*/) {}
void TForm_Oskel::BitBtn_ZoomOneScaleClick(TObject* /*Sender*/) {}
void TForm_Oskel::BitBtn_SplitZoomMaxClick(TObject* /*Sender*/) {}
void TForm_Oskel::BitBtn_SplitZoomOneScaleClick(TObject* /*Sender*/) {}
void TForm_Oskel::Button_Scale_tClick(TObject* /*Sender*/) {}
void TForm_Oskel::cxButton_Mode_ytClick(TObject* /*Sender*/) {}
void TForm_Oskel::cxButton_Mode_xyClick(TObject* /*Sender*/) {}
void TForm_Oskel::BitBtn_CopyClick(TObject* /*Sender*/) {}

// ---- (P) ----
void TForm_Oskel::RadioButton_DestinationClick(TObject* /*Sender*/) {}
void TForm_Oskel::MaskEdit_BlockStorageTimeChange(TObject* /*Sender*/) {}
void TForm_Oskel::BuildReportVariableList() {}
void TForm_Oskel::BuildSampleReport() {}
