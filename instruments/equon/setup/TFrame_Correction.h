// The correction display of one plane: the unbalance to compensate turned
// into measures of the method chosen in the embedded correction set-up, the
// worker going through them (taking over the proposal or entering what was
// really done, marking them done), and a polar chart with the share of the
// unbalance the measures compensate. Where the unbalance comes from is left
// to the subclasses (a check run, or the sum at the end of a job).
#pragma once

#include "Buttons.h"
#include "Chart.h"
#include "ComCtrls.h"
#include "CorrectionMeasures.h"
#include "ExtCtrls.h"
#include "Params.h"
#include "PxPanels.h"
#include "StdCtrls.h"
#include "TFrame_CorrectionSetup.h"
#include "Vr.h"

#include <complex>
#include <memory>

class BalanceRunT;
class ConfigIOT;
class EquonChannel;
class TCustomImageList;
class TForm_Equon;
class TFrame_CorrectionPreset;
class TFrame_RunManager;
class TFrame_Unit;
class TStringList;

class TFrame_Correction : public TFrame, public CorrectionMeasuresT {
public:
    explicit TFrame_Correction(TComponent* AOwner);
    ~TFrame_Correction() override;
    UnicodeString ClassName() const override { return "TFrame_Correction"; }

    // In slot order.
    virtual void UpdateReversionState();
    virtual void BuildMeasures();
    virtual void ScaleChart();
    void GetUnbalancePolar(double& magnitude, double& angle) override = 0;
    std::complex<double> GetUnbalanceVector() override = 0;
    // Binds the frame to a plane and its window.
    virtual void ShowCorrection(EquonChannel* channel);
    virtual void WriteConfig(TStringList* lines, const UnicodeString& suffix,
                             const UnicodeString& prefix);
    virtual void ReadConfig(ConfigIOT* config, const UnicodeString& suffix,
                            const UnicodeString& prefix);
    virtual void RunChanged() {}
    virtual void UseFixedPositions();
    virtual void UseFreeAngle();
    virtual void SetFixedPositionCount(int count);
    virtual void UnitsChanged();
    virtual void UpdateReversionTab();

    MeasureSetupT GetMeasureSetup() override;
    // A rotor has at most 360 fixed positions; a larger count from damaged
    // settings is used as 360 (one measure per position is built).
    static int UsableFixedPositionCount(int count);

    void SetAngleConvention();
    void InitChart();
    void ShowTolerance();
    void ShowRemaining();
    void ShowCurrentMeasure();
    void ShowMeasureState();
    void ShowActualValueEditors();
    void ShowSetupState();
    void UpdateConfirmButtons();
    void AdvanceToOpenMeasure();
    // Hands the measures of the last build to CorrectionRun for this plane.
    void HandMeasuresToRun();
    // CorrectionRun took a list for this plane that the frame did not hand
    // over: the frame shows that list, as the run owns it.
    void FollowRunMeasures(const CorrectionListT& list);
    // After the run was recalculated: chart, tolerance and measures again,
    // handed to CorrectionRun. Body in TFrame_CorrectionPerRun.cpp.
    void Recalculate();
    // The measure shown on the execution page; none without measures.
    CorrectionT* Current() const;
    // The unbalance to correct is the result of a calculation whose planes
    // cannot be told apart: the measures are shown, but never as a plain
    // correction.
    bool IsProposalUncertain() const;
    // Radius of the tolerance circle; 0 while it is hidden.
    double ToleranceRadius() const { return toleranceRadius_; }

    void cxButton_CorrectionEditClick(TObject* Sender);
    void cxButton_RevertClick(TObject* Sender);
    void cxButton_NextPlaneClick(TObject* Sender);
    void Button_NextMeasureClick(TObject* Sender);
    void Button_PreviousMeasureClick(TObject* Sender);
    void cxButton_DefaultValuesClick(TObject* Sender);
    void cxButton_EditMeasureClick(TObject* Sender);
    void VrNumEdit_UsedMagExit(TObject* Sender);
    void VrNumEdit_UsedAngExit(TObject* Sender);
    void VrNumEdit_FixedPositionExit(TObject* Sender);
    void ChartAfterDraw(TObject* Sender);
    void AxisSeriesGetCircleLabel(TPolarSeries* Sender, double Angle, int Index,
                                  UnicodeString& Text);
    TSeriesPointerStyle ResultSeriesGetPointerStyle(TChartSeries* Sender, int ValueIndex);
    void PageControl_CorrectionResize(TObject* Sender);

    TPanel* Panel_Input = nullptr;
    TPanel* Panel_Header = nullptr;
    TBitBtn* cxButton_NextPlane = nullptr;
    TPageControl* PageControl_Correction = nullptr;
    TTabSheet* TabSheet_Revert = nullptr;
    TBitBtn* cxButton_Revert = nullptr;
    TTabSheet* TabSheet_Setup = nullptr;
    TFrame_CorrectionSetup* Frame_Setup = nullptr;
    TBitBtn* cxButton_CorrectionEdit = nullptr;
    TBlockingPanel* BlockingPanel_Setup = nullptr;
    TTabSheet* TabSheet_Execution = nullptr;
    TPanel* Panel_Measure = nullptr;
    TButton* Button_PreviousMeasure = nullptr;
    TButton* Button_NextMeasure = nullptr;
    TGroupBox* GroupBox_CorrectionAdvise = nullptr;
    TLabel* Label_Position = nullptr;
    TLabel* Label_PositionValue = nullptr;
    TLabel* Label_Radius = nullptr;
    TLabel* Label_RadiusValue = nullptr;
    TLabel* Label_Measure = nullptr;
    TMemo* Memo_Measures = nullptr;
    TPanel* Panel_ExecutionEdit = nullptr;
    TLabel* Label_ActuallyChanged = nullptr;
    TLabel* Label_Magnitude = nullptr;
    VAzNumEdit* VrNumEdit_UsedMag = nullptr;
    TLabel* Label_UsedMagUnit = nullptr;
    TLabel* Label_Angle = nullptr;
    VAzNumEdit* VrNumEdit_UsedAng = nullptr;
    TLabel* Label_UserAngle = nullptr;
    VAzNumEdit* VrNumEdit_FixedPosition = nullptr;
    TBitBtn* cxButton_DefaultValues = nullptr;
    TBlockingPanel* BlockingPanel_Execution = nullptr;
    TBitBtn* cxButton_EditMeasure = nullptr;

    TPanel* Panel_Output = nullptr;
    TChart* Chart = nullptr;
    TPolarSeries* AxisSeries = nullptr;
    TPolarSeries* ToleranceSeries = nullptr;
    TPolarSeries* ResultSeries = nullptr;
    TPolarSeries* UnbalanceSeries = nullptr;
    TGroupBox* GroupBox_Remaining = nullptr;
    TLabel* Label_Unbalance = nullptr;
    TLabel* Label_UnbalanceValue = nullptr;
    TLabel* Label_Correction = nullptr;
    TLabel* Label_CorrectionValue = nullptr;
    TLabel* Label_Remaining = nullptr;
    TLabel* Label_RemainingValue = nullptr;
    TImage* Image_LegendRemaining = nullptr;

    // Not owned.
    EquonChannel* Channel = nullptr;
    int PlaneIndex = 0;
    TForm_Equon* MainWindow = nullptr;
    TFrame_RunManager* RunManager = nullptr;
    TFrame_Unit* UnitFrame = nullptr;
    TCustomImageList* ImageList_ButtonIcons = nullptr;
    BalanceRunT* UnbalanceRun = nullptr;
    BalanceRunT* CorrectionRun = nullptr;
    TFrame_Correction* OtherPlaneFrame = nullptr;

    bool FixedPositionMode = false;
    bool SetupFinished = true;
    bool ReversionFinished = false;
    // Position in Measures.
    int CurrentMeasure = 0;

    StandaloneGUIParamT<double> UsedMag;
    StandaloneGUIParamT<double> UsedAng;
    StandaloneGUIParamT<int> UsedFP;

protected:
    void BuildForm();
    void SetGlyph(TBitBtn* button, int image);
    bool SwitchPanels() const;

private:
    double toleranceRadius_ = 0.0;
    // The last build has not reached CorrectionRun yet (an empty one too:
    // it takes the place of the run's previous measures).
    bool handOverPending_ = false;
};
