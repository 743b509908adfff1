// The main parameters of a balancing job: the settings of the window that
// are not tied to one plane. Each is a typed parameter with its key, bound
// to a plain member that the rest of the instrument reads directly; the 24
// lines they write open every balancing settings block.
#pragma once

#include "Params.h"

class TCheckBox;
class TComboBox;
class TForm_Equon;
class TFrame_Unit;
class TRadioButton;
class TSpeedButton;

// The values of the main parameters and their derived values, apart from
// the parameter objects so that one job's values can be copied onto another.
struct MainParamValuesT {
    // Speeds in Hz, masses in kg.
    double MinSpeed{};
    double mRot{};
    double OpSpeed{};
    double mVib{};
    // Permitted speed deviation during a measuring run, percent.
    double SpeedDeviation{};
    // Revolutions of a measuring run.
    double Rounds{};
    bool AllowPause{};
    // 0 balance quality, 1 unbalance, 2 unbalance mass, 3 to 5 vibration
    // displacement, velocity, acceleration.
    int BalanceAim{};
    bool RotorMassKnown{};
    bool OperationSpeedKnown{};
    bool VibMassKnown{};
    bool UseCorrectionForOpt{};
    bool SwitchPanels{};
    bool ClearInterrupted{};
    bool ForceInputs{};
    bool OwnVectorSeparation{};
    double VectorSeparation{};
    // Number given to the first fixed position (0 … 9).
    int FixPosStartIndex{};
    // Angles count counter-clockwise; the 0° mark of the polar charts in
    // degrees (a multiple of 45).
    bool AngleDirMath{};
    int AngleRotation{};
    // Unit-table row of the vibration measurand: 8 acceleration, 7
    // velocity, 6 displacement.
    int VibQuantity{};
    // 0 RMS, 1 peak, 2 peak-to-peak.
    int VibMagParameter{};
    // Quantity of the history view, coded as BalanceAim.
    int HistoryMeasurand{};
    // 0 rigid supports, 1 soft.
    int SupportFlexibility{};

    // Derived, never stored: set by the window's handlers and the speed band.
    double SpeedTimeout{};
    double BandSettleTime{};
    double BandLowEdge{};
    double BandHighEdge{};
    int AimUnitRow{};
};

class MainParamsT : public ParamManagerT, public MainParamValuesT {
public:
    // Builds the 24 parameters with their defaults, keys and limits; with a
    // window, also takes its unit table for the rows of the first four.
    explicit MainParamsT(TForm_Equon* window = nullptr);
    // Takes the other set's values; the parameters and the window stay.
    MainParamsT& operator=(const MainParamsT& other) {
        static_cast<MainParamValuesT&>(*this) = other;
        return *this;
    }

    // Takes the window and its unit table and gives MinSpeed and OpSpeed
    // the speed row, mRot and mVib the rotor-mass row. The window calls it
    // once its unit table exists.
    void BindWindow(TForm_Equon* window);

    // The four unit-bound editors in their current display units; the
    // zero-angle and angle-direction buttons.
    void ShowUnitEdits();
    // Every control of the parameters except CheckBox_OperationSpeedKnown,
    // then the window's handlers, which read the controls back.
    void ShowInControls();
    // The aim is a vibration quantity (displacement, velocity, acceleration).
    bool IsBalanceAim3to5() const { return BalanceAim >= 3 && BalanceAim <= 5; }

    TForm_Equon* Window = nullptr;
    TFrame_Unit* Frame_Unit = nullptr;

private:
    template <class T> GUIParamT<T>* Add(T& member, T value, const char* key);
    GUIParamT<double>* Add(double& member, double value, const char* key, double lower,
                           double upper);
    // The bounded editor binding of one double member; skipped when no
    // parameter refers to the member or the editor is missing.
    void ShowBounded(double& member, VAzNumEdit* edit);
};
