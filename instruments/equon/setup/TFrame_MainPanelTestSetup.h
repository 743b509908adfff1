// The main panel of a test run's mass-change stage: the test mass of the
// run's plane with an advice for its amount and angle, and in the second
// test run of a two-plane job the choice whether the first test mass is
// taken back. Confirming hands the test mass to the run as a correction.
#pragma once

#include "CorrectionSettings.h"
#include "TFrame_Cal.h"
#include "MainParamsT.h"
#include "TFrame_MainPanel.h"

class BalanceRunT;
class EquonChannel;
class TForm_Equon;
class TBitBtn;
class TBlockingPanel;
class TButton;
class TMemo;

struct TestMassAdviceT {
    bool Valid = false;
    double Mass = 0.0;
    double Angle = 0.0;
};

// Whether an advice can be given: not for a vibration aim (3 to 5) while
// the vibrating mass is unknown.
bool IsTestMassAdviceAvailable(const MainParamsT& settings);
// The advice from the reference run's peak displacement V at phi, the
// rotor radius a, the tolerance T, the test mass radius r and the number of
// planes n. No advice when the aim gives none or the numbers give no finite,
// positive mass (a radius, speed or plane count of 0).
TestMassAdviceT ComputeTestMassAdvice(const MainParamsT& settings, double V, double phi, double a,
                                      double T, double r, int n, bool add);
// The fixed position nearest to angle among N positions numbered from f,
// the first at startAngle; f for N below 1.
int FixedPositionNearAngle(double angle, double startAngle, int N, int f);

class TFrame_MainPanelTestSetup : public TFrame_MainPanel {
public:
    TFrame_MainPanelTestSetup(TComponent* AOwner, TForm_Equon* window, EquonChannel* channel);
    ~TFrame_MainPanelTestSetup() override;
    UnicodeString ClassName() const override { return "TFrame_MainPanelTestSetup"; }

    void SetStage(RunStageT* stage) override;
    void StateChanged() override;
    void Lock() override;
    void Unlock() override;
    void UpdateSettings() override;
    void UnitsChanged() override;
    void FixedPositionsOn(int plane) override;
    void FixedPositionsOff(int plane) override;
    void FixedPositionCountChanged(int plane, int count) override;
    void GetConfiguration(TStringList* lines, const UnicodeString& prefix) override;
    void SetConfiguration(ConfigIOT* config, const UnicodeString& prefix) override;

    void FrameResize(TObject* Sender);
    void cxButton_EditClick(TObject* Sender);
    void RadioButton_RevertClick(TObject* Sender);
    void RadioButton_KeepClick(TObject* Sender);
    void cxButton_AcceptAdviceClick(TObject* Sender);
    void Label_LinkToMassInputClick(TObject* Sender);
    void Frame_CalRadioButton_AddClick(TObject* Sender);
    void Frame_CalRadioButton_RemoveClick(TObject* Sender);
    void Frame_CalVrNumEdit_RadiusExit(TObject* Sender);

    StandaloneGUIParamT<bool> TestSetupFinished{false};
    // At most one measure: the test mass built at confirmation, until the
    // run takes it over.
    CorrectionListT TestCorrections;
    // Not owned.
    BalanceRunT* Run = nullptr;
    BalanceRunT* PreviousRun = nullptr;
    TForm_Equon* Window = nullptr;
    EquonChannel* Channel = nullptr;
    int Plane = 0;
    bool AdviceAvailable = false;
    double AdviceMass = 0.0;
    double AdviceAngle = 0.0;

    // 1 open, 0 confirmed (the window's button image list).
    int EditGlyphIndex = 1;
    TBitBtn* cxButton_Edit = nullptr;
    TBlockingPanel* BlockingPanel = nullptr;
    TPanel* Panel = nullptr;
    TPanel* Panel_Reversion = nullptr;
    TPanel* Panel_Header = nullptr;
    TLabel* Label_ReversionExplanation = nullptr;
    TPanel* Panel_ReversionChoice = nullptr;
    TRadioButton* RadioButton_Revert = nullptr;
    TRadioButton* RadioButton_Keep = nullptr;
    TPanel* Panel_ReversionActions = nullptr;
    TLabel* Label_LastMeasures = nullptr;
    TMemo* Memo_LastMeasures = nullptr;
    TPanel* Panel_Testmass = nullptr;
    TFrame_Cal* Frame_Cal = nullptr;
    TButton* cxButton_AcceptAdvice = nullptr;
    TPanel* Panel_Advice = nullptr;
    TPanel* Panel_AdviceHeader = nullptr;
    TLabel* Label_Advice = nullptr;
    TLabel* Label_AdviceResult = nullptr;
    TLabel* Label_PositionExplanation = nullptr;
    TPanel* Panel_Missing = nullptr;
    TLabel* Label_MissingInput = nullptr;
    TLabel* Label_LinkToMassInput = nullptr;

    // Whether an advice is offered and, when it is, its value; the run
    // manager asks again when the data behind the advice change.
    void UpdateAdviceAvailability();

private:
    void Initialise();
    void ComputeAdvice();
    void Confirm();
    void SetPreviousReverted(bool reverted);
    // The plane of the first test run: that of the window's first channel.
    int PreviousPlane() const;
};
