/*
 * Builds the few controls that the x-y panels own and gives neutral answers elsewhere. A panel
 * resolves its window once, in the frame constructor, while its channels arrive later through
 * SetChannels, so both channel pointers are null until then.
 */
#include "OskelPending.h"

#include "OskelForm.h"

// The cast yields null when the owner is null or another kind of component, so window can be null
// even though the frame has an owner.
OskelPanelFrame::OskelPanelFrame(TComponent* AOwner)
    : TFrame(AOwner), window(dynamic_cast<TForm_Oskel*>(AOwner)) {}

void OskelOrbitFrame::SetChannels(OskelChannel* x, OskelChannel* y) {
    xChannel = x;
    yChannel = y;
}

TFrame_SignalOrbit::TFrame_SignalOrbit(TComponent* AOwner) : OskelOrbitFrame(AOwner) {
    // The groups that take the first two channels' controls in x-y mode.
    GroupBox_Input1 = new TGroupBox(this);
    GroupBox_Input1->SetParent(this);
    GroupBox_Input1->SetCaption(" X ");
    GroupBox_Input2 = new TGroupBox(this);
    GroupBox_Input2->SetParent(this);
    GroupBox_Input2->SetCaption(" Y ");
    GroupBox_Filter = new TGroupBox(this);
    GroupBox_Filter->SetParent(this);
    GroupBox_Filter->SetCaption(" Filter ");
}

// The check box has the frame as both owner and parent; it starts without a handler or an explicit
// state from here.
TFrame_EvalOrbit::TFrame_EvalOrbit(TComponent* AOwner) : OskelOrbitFrame(AOwner) {
    CheckBox_KeepEval = new TCheckBox(this);
    CheckBox_KeepEval->SetParent(this);
    CheckBox_KeepEval->SetCaption("Letztes Ergebnis halten");
}

// A wrong count or a null buffer returns -100 before anything is written. Otherwise all twelve
// entries are zeroed and 0 is returned, so 0 tells that the buffer was filled, not that a
// measurement exists.
int TFrame_EvalOrbit::GetResults(double* results, int count) const {
    if (count != 12 || !results)
        return -100;
    for (int i = 0; i < count; ++i)
        results[i] = 0.0;
    return 0;
}

// ---- window handlers of pages not built yet: they change nothing ----

void TForm_Oskel::ComboBox_StatModeChange(TObject* /*Sender*/) {}
void TForm_Oskel::ComboBox_YDiffChange(TObject* /*Sender*/) {}
void TForm_Oskel::ComboBox_tDiffChange(TObject* /*Sender*/) {}
void TForm_Oskel::ComboBox_EvaluationChange(TObject* /*Sender*/) {}
void TForm_Oskel::RadioButton_DestinationClick(TObject* /*Sender*/) {}
void TForm_Oskel::MaskEdit_BlockStorageTimeChange(TObject* /*Sender*/) {}
void TForm_Oskel::BitBtn_CopyClick(TObject* /*Sender*/) {}
void TForm_Oskel::BuildReportVariableList() {}
void TForm_Oskel::BuildSampleReport() {}
void TForm_Oskel::BitBtn_ZoomMaxClick(TObject* /*Sender*/) {}
void TForm_Oskel::BitBtn_ZoomOneScaleClick(TObject* /*Sender*/) {}
void TForm_Oskel::BitBtn_SplitZoomMaxClick(TObject* /*Sender*/) {}
void TForm_Oskel::BitBtn_SplitZoomOneScaleClick(TObject* /*Sender*/) {}
void TForm_Oskel::Button_Scale_tClick(TObject* /*Sender*/) {}
void TForm_Oskel::cxButton_Mode_ytClick(TObject* /*Sender*/) {}
void TForm_Oskel::cxButton_Mode_xyClick(TObject* /*Sender*/) {}
