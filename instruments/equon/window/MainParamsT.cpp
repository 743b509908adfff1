/*
 * Holds the balancer window's main parameters and moves them into its controls. The constructor
 * registers each field with its default, settings key and, for the bounded numbers, limits.
 * Binding to a window then attaches the rows of its unit table, which the speed and mass fields
 * need for display. The window's own CreateMainParamControls builds most of the controls and binds
 * the parameters as its last step. Values reach the controls only through ShowUnitEdits and
 * ShowInControls, the second of which ends by running the window's handlers, so the controls must
 * exist and be filled before those handlers read them.
 */
#include "MainParamsT.h"

#include "BalancerText.h"
#include "Buttons.h"
#include "ListCtrls.h"
#include "StdCtrls.h"
#include "TForm_Equon.h"
#include "TFrame_Unit.h"

#include <algorithm>
#include <utility>

namespace {

// Unit-table rows of the unit-bound parameters.
constexpr int SpeedRow = 5;
constexpr int RotorMassRow = 1;

// The owner frees the control, so callers keep plain pointers. A null parent leaves the control
// without one here. Names must be unique within one owner, as the VCL rejects a duplicate.
template <class T> T* Make(TComponent* owner, TWinControl* parent, const char* name) {
    auto* control = new T(owner);
    control->SetName(name);
    if (parent)
        control->SetParent(parent);
    return control;
}

// The button of a list at the index; none outside the list.
template <class B, std::size_t N> B* Pick(B* const (&buttons)[N], int index) {
    // With the eight zero-angle buttons, index 7 gives the last one, while 8 and -1 give null. An
    // entry may itself be null, so callers test the result in either case.
    return index >= 0 && index < static_cast<int>(N) ? buttons[index] : nullptr;
}

} // namespace

// T is deduced from both the member and the value, so the two types must agree exactly: a double
// member needs 5.0, not 5. The parameter list owns the new object and the returned pointer only
// borrows it.
template <class T> GUIParamT<T>* MainParamsT::Add(T& member, T value, const char* key) {
    // The default is in the field before the parameter is attached, so the field is valid even if
    // no settings are ever read.
    member = value;
    auto* param = AddParam(std::make_unique<GUIParamT<T>>(member));
    SetKeyPrefix(param, key);
    return param;
}

// Bounded variant for numbers. The limits are only stored with the parameter; the default passed
// in is not checked against them here.
GUIParamT<double>* MainParamsT::Add(double& member, double value, const char* key, double lower,
                                    double upper) {
    // Three arguments select the template above, which does the registration; the limits are added
    // afterwards.
    auto* param = Add(member, value, key);
    param->Lower = lower;
    param->Upper = upper;
    return param;
}

// Without a window the fields still hold their defaults and can be used. Binding comes last
// because it looks up parameters that must already be registered.
MainParamsT::MainParamsT(TForm_Equon* window) {
    // The order of the list is the order of the written lines.
    Add(MinSpeed, 5.0, "MinSpeed", 0.1, 1000.0);
    Add(mRot, 1.0, "mRot", 0.000001, 1000000.0);
    Add(OpSpeed, 50.0, "OpSpeed", 0.1, 10000.0);
    Add(mVib, 2.0, "mVib", 0.000001, 1000000.0);
    Add(SpeedDeviation, 2.0, "SpeedDeviation", 0.0, 25.0);
    Add(Rounds, 100.0, "Rounds", 1.0, 60000.0);
    Add(AllowPause, false, "AllowPause");
    // An index into the aim buttons in ShowInControls: 2 is RadioButton_AimMass.
    Add(BalanceAim, 2, "BalanceAim");
    Add(RotorMassKnown, false, "RotorMassKnown");
    Add(OperationSpeedKnown, false, "OperationSpeedKnown");
    Add(VibMassKnown, false, "VibMassKnown");
    Add(UseCorrectionForOpt, true, "UseCorrectionForOpt");
    Add(SwitchPanels, true, "SwitchPanels");
    Add(ClearInterrupted, true, "ClearInterrupted");
    Add(ForceInputs, true, "ForceInputs");
    Add(OwnVectorSeparation, false, "OwnVectorSeparation");
    Add(VectorSeparation, 5.0, "VectorSeparation", 0.1, 10.0);
    Add(FixPosStartIndex, 0, "FixPosStartIndex");
    Add(AngleDirMath, true, "AngleDirMath");
    // Whole degrees. The window has buttons for 0 to 315 in steps of 45.
    Add(AngleRotation, 0, "AngleRotation");
    // A quantity row, not a list position: ShowInControls turns 7 into item 1 of the box.
    Add(VibQuantity, 7, "VibQuantity");
    Add(VibMagParameter, 0, "VibMagParameter");
    // Takes the value just assigned to BalanceAim, so both start at 2. This line must stay below
    // the one that adds BalanceAim.
    Add(HistoryMeasurand, BalanceAim, "HistoryMeasurand");
    Add(SupportFlexibility, 0, "SupportFlexibility");
    if (window)
        BindWindow(window);
}

// Can be called again for another window. With null, the window and unit table are dropped and the
// four parameters lose their units.
void MainParamsT::BindWindow(TForm_Equon* window) {
    Window = window;
    Frame_Unit = window ? &window->Frame_Unit : nullptr;
    const auto row = [this](int key) {
        return Frame_Unit ? Frame_Unit->FindQuantity(key) : nullptr;
    };
    // Both speeds share one row and both masses share another, so a change of the speed unit
    // affects MinSpeed and OpSpeed alike.
    const std::pair<double*, int> bound[] = {
        {&MinSpeed, SpeedRow}, {&mRot, RotorMassRow}, {&OpSpeed, SpeedRow}, {&mVib, RotorMassRow}};
    // Parameters are found through the field itself, not by key, so this works only for fields the
    // constructor registered.
    for (const auto& [member, key] : bound)
        if (auto* param = FindGUIParam(*member))
            param->Unit = row(key);
}

// The editor is given the whole parameter instead of the bare number, because limits and unit are
// kept there.
void MainParamsT::ShowBounded(double& member, VAzNumEdit* edit) {
    GUIParamT<double>::ToEdit(FindGUIParam(member), edit);
}

// Can be called on its own to show the unit-bound values again without touching the remaining
// controls or running the closing handlers. It also sets the zero-angle and direction buttons.
void MainParamsT::ShowUnitEdits() {
    if (!Window)
        return;
    TForm_Equon& w = *Window;
    ShowBounded(MinSpeed, w.VrNumEdit_MinSpeed);
    ShowBounded(mRot, w.VrNumEdit_mRot);
    ShowBounded(OpSpeed, w.VrNumEdit_OpSpeed);
    ShowBounded(mVib, w.VrNumEdit_mVib);

    // The position in this array times 45 is the angle, so the order matters: 135 / 45 = 3 picks
    // RadioButton_Zero135. Both 360 (index 8) and -45 (index -1) pass the remainder test but are
    // turned away by Pick.
    TRadioButton* const zero[] = {
        w.RadioButton_Zero0,   w.RadioButton_Zero45,  w.RadioButton_Zero90,  w.RadioButton_Zero135,
        w.RadioButton_Zero180, w.RadioButton_Zero225, w.RadioButton_Zero270, w.RadioButton_Zero315};
    // Only the eight multiples of 45 have a button; another angle leaves the
    // buttons as they are.
    if (AngleRotation % 45 == 0)
        if (auto* button = Pick(zero, AngleRotation / 45))
            button->SetChecked(true);
    if (auto* button = AngleDirMath ? w.RadioButton_AnglePos : w.RadioButton_AngleNeg)
        button->SetChecked(true);
}

// Fills all controls first and runs the handlers last. A handler started earlier could read
// controls that do not yet show their parameter.
void MainParamsT::ShowInControls() {
    if (!Window)
        return;
    TForm_Equon& w = *Window;
    ShowUnitEdits();
    ShowBounded(SpeedDeviation, w.VrNumEdit_SpeedDeviation);
    ShowBounded(Rounds, w.VrNumEdit_Rounds);

    // The order defines the meaning of the BalanceAim number, and the history buttons below follow
    // the same order. Reordering one array would change what stored settings mean.
    TRadioButton* const aims[] = {w.RadioButton_AimQuality, w.RadioButton_AimUnbalance,
                                  w.RadioButton_AimMass,    w.RadioButton_AimDisp,
                                  w.RadioButton_AimVel,     w.RadioButton_AimAcc};
    // A number outside 0 to 5 shows the mass aim, so one button of the group is chosen even then.
    if (auto* button = Pick(aims, BalanceAim) ? Pick(aims, BalanceAim) : w.RadioButton_AimMass)
        button->SetChecked(true);

    TSpeedButton* const history[] = {w.SpeedButton_Q, w.SpeedButton_U, w.SpeedButton_m,
                                     w.SpeedButton_x, w.SpeedButton_v, w.SpeedButton_a};
    if (auto* button =
            Pick(history, HistoryMeasurand) ? Pick(history, HistoryMeasurand) : w.SpeedButton_m)
        button->SetDown(true);

    const std::pair<TCheckBox*, bool> boxes[] = {
        {w.CheckBox_RotorMassKnown, RotorMassKnown},
        {w.CheckBox_UseCorrectionForOpt, UseCorrectionForOpt},
        {w.CheckBox_SwitchPanels, SwitchPanels},
        {w.CheckBox_ClearInterrupted, ClearInterrupted},
        {w.CheckBox_ForceInputs, ForceInputs},
        {w.CheckBox_VibMassKnown, VibMassKnown},
        {w.CheckBox_OwnVectorSeparation, OwnVectorSeparation},
        {w.CheckBox_Pause, AllowPause}};
    // Each box is set from the value read before any handler of an earlier
    // box runs (a handler may store its box back into the parameters).
    for (const auto& [box, checked] : boxes)
        if (box)
            box->SetChecked(checked);

    // Set directly instead of through ShowBounded, so the editor keeps the range and decimals
    // given to it in CreateMainParamControls.
    if (w.VrNumEdit_VectorSeparation)
        w.VrNumEdit_VectorSeparation->SetValue(VectorSeparation);

    // An index the box has no item for leaves it as it is: a handler that
    // reads the box back then keeps a number the box can show.
    const auto choose = [](TComboBox* box, int index) {
        if (box && index >= 0 && index < box->Items()->Count())
            box->SetItemIndex(index);
    };
    choose(w.ComboBox_FixPosStartIndex, FixPosStartIndex);
    // Rows 8, 7 and 6 are the items 0, 1 and 2.
    if (VibQuantity >= 6 && VibQuantity <= 8)
        choose(w.ComboBox_VibQuantity, 8 - VibQuantity);
    choose(w.ComboBox_VibParameter, VibMagParameter);

    // 0 is rigid and 1 is soft; another number leaves both buttons as they are.
    if (auto* button = SupportFlexibility == 0   ? w.SpeedButton_rigid
                       : SupportFlexibility == 1 ? w.SpeedButton_soft
                                                 : nullptr)
        button->SetDown(true);

    // Called explicitly so that whatever depends on the controls is updated whether or not the
    // setters above raised an event. The sender is null, so these handlers must work without one.
    w.VrNumEdit_MinSpeedExit(nullptr);
    w.VrNumEdit_SpeedDeviationExit(nullptr);
    w.CheckBox_RotorMassKnownClick(nullptr);
    w.CheckBox_VibMassKnownClick(nullptr);
    w.CheckBox_OwnVectorSeparationClick(nullptr);
    w.ComboBox_FixPosStartIndexChange(nullptr);
    w.ComboBox_VibQuantityChange(nullptr);
    w.ComboBox_VibParameterChange(nullptr);
    w.RadioButton_AngleScalingClick(nullptr);
    w.RadioButton_AimClick(nullptr);
    w.SpeedButton_HistoryMeasurandClick(nullptr);
    w.SpeedButton_FlexibilityClick(nullptr);
}

// Controls get their names, captions and ranges here, but not the stored parameter values;
// ShowInControls supplies those later.
bool TForm_Equon::CreateMainParamControls() {
    VrNumEdit_MinSpeed = Make<VAzNumEdit>(this, nullptr, "VrNumEdit_MinSpeed");
    VrNumEdit_mRot = Make<VAzNumEdit>(this, nullptr, "VrNumEdit_mRot");
    VrNumEdit_OpSpeed = Make<VAzNumEdit>(this, nullptr, "VrNumEdit_OpSpeed");
    VrNumEdit_mVib = Make<VAzNumEdit>(this, nullptr, "VrNumEdit_mVib");
    VrNumEdit_SpeedDeviation = Make<VAzNumEdit>(this, nullptr, "VrNumEdit_SpeedDeviation");
    VrNumEdit_VectorSeparation = Make<VAzNumEdit>(this, nullptr, "VrNumEdit_VectorSeparation");
    VrNumEdit_Rounds = Make<VAzNumEdit>(this, nullptr, "VrNumEdit_Rounds");
    // Whole revolutions; the main parameters may show a stored value exact.
    VrNumEdit_Rounds->SetDecimals(0);
    // Upper limit, default and lower limit repeat what the constructor gives Rounds, so change
    // both places together.
    VrNumEdit_Rounds->SetupValues(60000.0, 100.0, 1.0);
    // The editor's own range and decimals.
    VrNumEdit_VectorSeparation->SetDecimals(1);
    VrNumEdit_VectorSeparation->SetupValues(10.0, 5.0, 0.1);

    CheckBox_Pause = Make<TCheckBox>(this, nullptr, "CheckBox_Pause");
    CheckBox_RotorMassKnown = Make<TCheckBox>(this, nullptr, "CheckBox_RotorMassKnown");
    CheckBox_OperationSpeedKnown = Make<TCheckBox>(this, nullptr, "CheckBox_OperationSpeedKnown");
    CheckBox_VibMassKnown = Make<TCheckBox>(this, nullptr, "CheckBox_VibMassKnown");
    CheckBox_UseCorrectionForOpt = Make<TCheckBox>(this, nullptr, "CheckBox_UseCorrectionForOpt");
    CheckBox_SwitchPanels = Make<TCheckBox>(this, nullptr, "CheckBox_SwitchPanels");
    CheckBox_ClearInterrupted = Make<TCheckBox>(this, nullptr, "CheckBox_ClearInterrupted");
    CheckBox_ForceInputs = Make<TCheckBox>(this, nullptr, "CheckBox_ForceInputs");
    CheckBox_OwnVectorSeparation = Make<TCheckBox>(this, nullptr, "CheckBox_OwnVectorSeparation");
    CheckBox_Pause->SetCaption(BalancerTr("Pausieren / Fortsetzen"));
    CheckBox_RotorMassKnown->SetCaption(BalancerTr("Rotormasse bekannt:"));
    CheckBox_OperationSpeedKnown->SetCaption(BalancerTr("Betriebsdrehzahl bekannt:"));
    CheckBox_VibMassKnown->SetCaption(BalancerTr("Schwingfähige Gesamtmasse bekannt:"));
    CheckBox_OwnVectorSeparation->SetCaption(BalancerTr("Vektortrennung ändern"));
    CheckBox_UseCorrectionForOpt->SetCaption(
        BalancerTr("Korrekturläufe zur Unwuchtberechnung nutzen"));
    CheckBox_SwitchPanels->SetCaption(BalancerTr("Schritte automatisch weiterschalten"));
    CheckBox_ClearInterrupted->SetCaption(
        BalancerTr("Unvollständig gemittelte Messungen verwerfen"));
    CheckBox_ForceInputs->SetCaption(BalancerTr("Eingang der zweiten Ebene automatisch wählen"));

    // The radio buttons belong to their group's panel and go with it.
    Panel_AimButtons = Make<TPanel>(this, nullptr, "Panel_AimButtons");
    TPanel* aim = Panel_AimButtons;
    RadioButton_AimQuality = Make<TRadioButton>(aim, aim, "RadioButton_AimQuality");
    RadioButton_AimUnbalance = Make<TRadioButton>(aim, aim, "RadioButton_AimUnbalance");
    RadioButton_AimMass = Make<TRadioButton>(aim, aim, "RadioButton_AimMass");
    RadioButton_AimDisp = Make<TRadioButton>(aim, aim, "RadioButton_AimDisp");
    RadioButton_AimVel = Make<TRadioButton>(aim, aim, "RadioButton_AimVel");
    RadioButton_AimAcc = Make<TRadioButton>(aim, aim, "RadioButton_AimAcc");
    RadioButton_AimQuality->SetCaption(BalancerTr("Auswuchtgüte"));
    RadioButton_AimUnbalance->SetCaption(BalancerTr("Unwuchtbetrag"));
    RadioButton_AimMass->SetCaption(BalancerTr("Unwuchtmasse"));
    RadioButton_AimDisp->SetCaption(BalancerTr("Schwingweg"));
    RadioButton_AimVel->SetCaption(BalancerTr("Schwinggeschwindigkeit"));
    RadioButton_AimAcc->SetCaption(BalancerTr("Schwingbeschleunigung"));
    // Radio buttons exclude each other within one parent. Separate panels keep aim, direction and
    // zero angle independent, so choosing an angle does not clear the aim.
    Panel_AngleDirButtons = Make<TPanel>(this, nullptr, "Panel_AngleDirButtons");
    TPanel* dir = Panel_AngleDirButtons;
    RadioButton_AnglePos = Make<TRadioButton>(dir, dir, "RadioButton_AnglePos");
    RadioButton_AngleNeg = Make<TRadioButton>(dir, dir, "RadioButton_AngleNeg");
    Panel_ZeroAngleButtons = Make<TPanel>(this, nullptr, "Panel_ZeroAngleButtons");
    TPanel* zero = Panel_ZeroAngleButtons;
    RadioButton_Zero0 = Make<TRadioButton>(zero, zero, "RadioButton_Zero0");
    RadioButton_Zero45 = Make<TRadioButton>(zero, zero, "RadioButton_Zero45");
    RadioButton_Zero90 = Make<TRadioButton>(zero, zero, "RadioButton_Zero90");
    RadioButton_Zero135 = Make<TRadioButton>(zero, zero, "RadioButton_Zero135");
    RadioButton_Zero180 = Make<TRadioButton>(zero, zero, "RadioButton_Zero180");
    RadioButton_Zero225 = Make<TRadioButton>(zero, zero, "RadioButton_Zero225");
    RadioButton_Zero270 = Make<TRadioButton>(zero, zero, "RadioButton_Zero270");
    RadioButton_Zero315 = Make<TRadioButton>(zero, zero, "RadioButton_Zero315");

    // One group per panel, so that exactly one button of it stays down.
    const auto speedButton = [](TPanel* panel, const char* name, const UnicodeString& caption) {
        auto* button = Make<TSpeedButton>(panel, panel, name);
        button->SetCaption(caption);
        // A group index above 0 is what lets a speed button stay down. Both panels can use 1,
        // because grouping also depends on the parent.
        button->SetGroupIndex(1);
        return button;
    };
    Panel_HistoryButtons = Make<TPanel>(this, nullptr, "Panel_HistoryButtons");
    TPanel* history = Panel_HistoryButtons;
    SpeedButton_Q = speedButton(history, "SpeedButton_Q", "Q");
    SpeedButton_U = speedButton(history, "SpeedButton_U", "U");
    SpeedButton_m = speedButton(history, "SpeedButton_m", "m");
    SpeedButton_x = speedButton(history, "SpeedButton_x", "x");
    SpeedButton_v = speedButton(history, "SpeedButton_v", "v");
    SpeedButton_a = speedButton(history, "SpeedButton_a", "a");
    Panel_FlexibilityButtons = Make<TPanel>(this, nullptr, "Panel_FlexibilityButtons");
    TPanel* supports = Panel_FlexibilityButtons;
    SpeedButton_rigid = speedButton(supports, "SpeedButton_rigid", BalancerTr("starr, f < fr"));
    SpeedButton_soft = speedButton(supports, "SpeedButton_soft", BalancerTr("weich, f > fr"));

    ComboBox_FixPosStartIndex = Make<TComboBox>(this, nullptr, "ComboBox_FixPosStartIndex");
    // This style allows no typed text, so the box can only hold one of its items or no selection.
    ComboBox_FixPosStartIndex->SetStyle(csDropDownList);
    // Each item's text equals its position, so FixPosStartIndex serves directly as the item index.
    for (int i = 0; i <= 9; ++i)
        ComboBox_FixPosStartIndex->Items()->Add(UnicodeString(std::to_string(i).c_str()));
    ComboBox_VibParameter = Make<TComboBox>(this, nullptr, "ComboBox_VibParameter");
    ComboBox_VibParameter->SetStyle(csDropDownList);
    // The position is the stored VibMagParameter: 0 RMS, 1 peak, 2 peak-to-peak. Add new entries
    // at the end to keep stored numbers valid.
    for (const char* item : {"Effektivwert", "Spitzenwert", "Spitze-Spitze-Wert"})
        ComboBox_VibParameter->Items()->Add(BalancerTr(item));

    // Gives the speed and mass parameters their unit rows, which ShowUnitEdits relies on when it
    // fills the editors.
    MainParams.BindWindow(this);
    return true;
}
