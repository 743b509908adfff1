// The measurement problem shown in place of the calculation when a test
// mass changed the vibration too little against the scatter of the
// measurement: the user repeats the run (as it was, with another test mass
// or with more revolutions) or goes on regardless.
#pragma once

#include "ExtCtrls.h"

class BalanceRunT;
class TButton;
class TForm_Equon;
class TGroupBox;
class TLabel;

class TFrame_SigmaError : public TFrame {
public:
    TFrame_SigmaError(TComponent* AOwner, TForm_Equon* window);
    UnicodeString ClassName() const override { return "TFrame_SigmaError"; }

    static constexpr int LaidOutHeight = 438;
    // The height below which the choices would cover one another.
    int LeastHeight() const;

    // The run that raised the problem; not owned.
    void SetRun(BalanceRunT* run) { Run = run; }

    void Button_RepeatClick(TObject* Sender);
    void Button_RepeatWithOtherCalMassClick(TObject* Sender);
    void Button_RepeatWithMoreRevClick(TObject* Sender);
    void Button_IgnoreAndContinueClick(TObject* Sender);

    TPanel* Panel1 = nullptr;
    TLabel* Label1 = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TButton* Button_Repeat = nullptr;
    TButton* Button_RepeatWithOtherCalMass = nullptr;
    TButton* Button_RepeatWithMoreRev = nullptr;
    TButton* Button_IgnoreAndContinue = nullptr;

    TForm_Equon* Window = nullptr;
    BalanceRunT* Run = nullptr;

private:
    // Closes the problem area and discards the run's measurement.
    void DiscardMeasurement();
    // The stage's row becomes visible and focused in the run tree.
    void FocusStage(int index);
};
