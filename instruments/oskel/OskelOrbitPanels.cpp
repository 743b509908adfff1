#include "OskelOrbitPanels.h"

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

TFrame_EvalOrbit::TFrame_EvalOrbit(TComponent* AOwner) : OskelOrbitFrame(AOwner) {
    CheckBox_KeepEval = new TCheckBox(this);
    CheckBox_KeepEval->SetParent(this);
    CheckBox_KeepEval->SetCaption("Letztes Ergebnis halten");
}

int TFrame_EvalOrbit::GetResults(double* results, int count) const {
    if (count != 12 || !results)
        return -100;
    for (int i = 0; i < count; ++i)
        results[i] = 0.0;
    return 0;
}
