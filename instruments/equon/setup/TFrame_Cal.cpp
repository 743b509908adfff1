/*
 * Builds and runs the input for one plane's test mass. The values live in four parameters, and the
 * editors are only their display: ToEdit writes a parameter out, and leaving an editor reads it
 * back with FromEdit. Setup comes before ReadConfig and UnitsChanged, as it binds the channel and
 * the units and puts every parameter back to its default. In fixed position mode the position
 * number leads and the angle is derived from it through the channel; otherwise the angle is typed
 * in directly.
 */
#include "TFrame_Cal.h"

#include "BalancerText.h"
#include "Classes.h"
#include "EquonChannel.h"
#include "Inihelper.h"
#include "TForm_Equon.h"
#include "TFrame_Unit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double TwoPi = 6.283185307179586;

// Angles are kept in [0, 2π); a start angle near a full turn puts the last
// positions beyond it.
double wrapAngle(double a) {
    // NaN and infinity have no place on the circle and would pass through fmod as NaN, so they
    // become 0.
    if (!std::isfinite(a))
        return 0.0;
    // fmod keeps the sign of its argument, hence the added turn for negative results: 7.0 gives
    // about 0.717, and −1.0 gives about 5.283.
    a = std::fmod(a, TwoPi);
    return a < 0.0 ? a + TwoPi : a;
}
} // namespace

TFrame_Cal::TFrame_Cal(TComponent* AOwner) : TFrame(AOwner) {
    SetBounds(0, 0, 289, 209);
    Panel_Border = PlaceControl<TPanel>(this, this, "Panel_Border", 0, 0, 289, 209, "");
    Panel_Border->SetAlign(alClient);
    Panel_Header =
        PlaceControl<TPanel>(this, Panel_Border, "Panel_Header", 1, 1, 287, 21, "Testmasse Ebene ");
    Panel_Header->SetAlign(alTop);
    Label_BeforeRun = PlaceControl<TLabel>(this, Panel_Border, "Label_BeforeRun", 8, 28, 270, 13,
                                           "Vor dem Testlauf wird die Testmasse");
    Panel_BeforeRun =
        PlaceControl<TPanel>(this, Panel_Border, "Panel_BeforeRun", 8, 44, 270, 21, "");
    Panel_BeforeRun->BevelOuter = bvNone;
    RadioButton_Add = PlaceControl<TRadioButton>(this, Panel_BeforeRun, "RadioButton_Add", 0, 2,
                                                 120, 17, "hinzugefügt");
    RadioButton_Remove = PlaceControl<TRadioButton>(this, Panel_BeforeRun, "RadioButton_Remove",
                                                    136, 2, 120, 17, "entfernt");
    Label_Magnitude =
        PlaceControl<TLabel>(this, Panel_Border, "Label_Magnitude", 8, 76, 80, 13, "Betrag");
    VrNumEdit_Mass = PlaceControl<VrNumEdit>(this, Panel_Border, "VrNumEdit_Mass", 96, 72, 97, 21);
    Label_MassUnit =
        PlaceControl<TLabel>(this, Panel_Border, "Label_MassUnit", 200, 76, 60, 13, "");
    Label_Angle = PlaceControl<TLabel>(this, Panel_Border, "Label_Angle", 8, 104, 80, 13, "Winkel");
    VrNumEdit_FixPos =
        PlaceControl<VrNumEdit>(this, Panel_Border, "VrNumEdit_FixPos", 96, 100, 45, 21);
    // The frame starts with free angle input. The position editor appears only through
    // ShowFixedPositionInput.
    VrNumEdit_FixPos->SetVisible(false);
    VrNumEdit_Angle =
        PlaceControl<VrNumEdit>(this, Panel_Border, "VrNumEdit_Angle", 148, 100, 45, 21);
    Label_AngleUnit =
        PlaceControl<TLabel>(this, Panel_Border, "Label_AngleUnit", 200, 104, 60, 13, "");
    Label_Radius =
        PlaceControl<TLabel>(this, Panel_Border, "Label_Radius", 8, 132, 80, 13, "Radius");
    VrNumEdit_Radius =
        PlaceControl<VrNumEdit>(this, Panel_Border, "VrNumEdit_Radius", 96, 128, 97, 21);
    Label_RadiusUnit =
        PlaceControl<TLabel>(this, Panel_Border, "Label_RadiusUnit", 200, 132, 60, 13, "");
    Label_AfterRun = PlaceControl<TLabel>(this, Panel_Border, "Label_AfterRun", 8, 160, 270, 13,
                                          "Nach dem Testlauf wird die Testmasse");
    Panel_AfterRun =
        PlaceControl<TPanel>(this, Panel_Border, "Panel_AfterRun", 8, 176, 270, 21, "");
    Panel_AfterRun->BevelOuter = bvNone;
    RadioButton_Revert = PlaceControl<TRadioButton>(this, Panel_AfterRun, "RadioButton_Revert", 0,
                                                    2, 120, 17, "entfernt.");
    RadioButton_Remain = PlaceControl<TRadioButton>(this, Panel_AfterRun, "RadioButton_Remain", 136,
                                                    2, 120, 17, "nicht entfernt.");

    RadioButton_Add->OnClick = [this](TObject* s) { RadioButton_AddClick(s); };
    RadioButton_Remove->OnClick = [this](TObject* s) { RadioButton_RemoveClick(s); };
    VrNumEdit_Mass->OnExit = [this](TObject* s) { VrNumEdit_MassExit(s); };
    VrNumEdit_Angle->OnExit = [this](TObject* s) { VrNumEdit_AngleExit(s); };
    VrNumEdit_Radius->OnExit = [this](TObject* s) { VrNumEdit_RadiusExit(s); };
    VrNumEdit_FixPos->OnExit = [this](TObject* s) { VrNumEdit_FixPosExit(s); };

    // Checked in the form: no handler runs yet (the captions are the form's).
    const TNotifyEvent add = RadioButton_Add->OnClick;
    // The handler is taken off around SetChecked and put back afterwards, since
    // RadioButton_AddClick would otherwise replace the captions set above.
    RadioButton_Add->OnClick = nullptr;
    RadioButton_Add->SetChecked(true);
    RadioButton_Add->OnClick = add;
    // This button has no click handler, so it can be checked directly.
    RadioButton_Revert->SetChecked(true);
}

// A null channel is accepted: the parameters then have no unit and the header keeps its caption.
// Calling this after ReadConfig would discard the values just loaded.
void TFrame_Cal::Setup(EquonChannel* channel) {
    Channel = channel;
    Units = channel ? channel->Frame_Unit : nullptr;
    if (channel) {
        Panel_Header->SetCaption(BalancerTr("Testmasse Ebene ") + PlaneLetter(channel->GetPlane()));
        Panel_Header->Font().Color = channel->GetPlaneColor();
    }
    // Defaults and limits are in base units, so 0.01 kg is a mass of 10 g whatever unit the editor
    // shows.
    CalMass.Value = 0.01;
    CalMass.Key = "CalMass";
    // Row 0 is the mass, row 4 the angle and row 3 the length. UnitsChanged uses the same rows for
    // the unit labels, so the two places must agree.
    CalMass.Unit = Units ? Units->FindQuantity(0) : nullptr;
    CalMass.Lower = 1e-7;
    CalMass.Upper = 10000.0;
    CalAngle.Value = 0.0;
    CalAngle.Key = "CalAngle";
    CalAngle.Unit = Units ? Units->FindQuantity(4) : nullptr;
    CalAngle.Lower = 0.0;
    CalAngle.Upper = TwoPi;
    CalFixPos.Value = 1;
    CalFixPos.Key = "CalFixPos";
    CalFixPos.Unit = nullptr;
    CalFixPos.Lower = 1;
    CalFixPos.Upper = 360;
    CalRadius.Value = 0.1;
    CalRadius.Key = "CalRadius";
    CalRadius.Unit = Units ? Units->FindQuantity(3) : nullptr;
    CalRadius.Lower = 0.0001;
    CalRadius.Upper = 1000000.0;
    // The editors are filled last, once value, unit and limits of each parameter are in place.
    GUIParamT<double>::ToEdit(&CalMass, VrNumEdit_Mass);
    GUIParamT<double>::ToEdit(&CalAngle, VrNumEdit_Angle);
    GUIParamT<int>::ToEdit(&CalFixPos, VrNumEdit_FixPos);
    GUIParamT<double>::ToEdit(&CalRadius, VrNumEdit_Radius);
}

void TFrame_Cal::ShowFixedPositionInput() {
    VrNumEdit_FixPos->SetVisible(true);
    // The angle editor stays visible but locked, because it now shows the angle that belongs to
    // the position.
    VrNumEdit_Angle->SetEnabled(false);
    Label_Angle->SetCaption(BalancerTr("Festort"));
    const TFrame_Rotor* rotor = Channel ? Channel->Frame_Rotor : nullptr;
    // Without a rotor frame a single position is assumed.
    const double count = rotor ? rotor->VrNumEdit_NumFixed->Value() : 1.0;
    VrNumEdit_FixPos->SetupValues(count, 1.0, 1.0);
    if (rotor)
        VrNumEdit_Angle->SetValue(rotor->VrNumEdit_FixedStartPos->Value());
}

void TFrame_Cal::ShowAngleInput() {
    VrNumEdit_FixPos->SetVisible(false);
    VrNumEdit_Angle->SetEnabled(true);
    Label_Angle->SetCaption(BalancerTr("Winkel"));
}

void TFrame_Cal::SetFixedPositionRange(int n) {
    // The first position number is a setting of the window. Without a window, counting starts at
    // 1.
    const int s = Channel && Channel->Window ? Channel->Window->MainParams.FixPosStartIndex : 1;
    // With n = 12 the range is 1 to 12 for s = 1, and 0 to 11 for s = 0.
    CalFixPos.Lower = s;
    // A count read from damaged settings must not overflow the last number.
    CalFixPos.Upper = static_cast<int>(std::clamp<long long>(static_cast<long long>(n) + s - 1,
                                                             std::numeric_limits<int>::min(),
                                                             std::numeric_limits<int>::max()));
    CalFixPos.Value = s;
    GUIParamT<int>::ToEdit(&CalFixPos, VrNumEdit_FixPos);
    // The angle has to follow the new position at once, as the user cannot edit it in this mode.
    // Without a channel there is nothing to derive it from and it keeps its value.
    if (Channel)
        CalAngle.Value = wrapAngle(Channel->AngleFromFixedPosition(s));
    GUIParamT<double>::ToEdit(&CalAngle, VrNumEdit_Angle);
}

void TFrame_Cal::UnitsChanged() {
    // The parameters hold base units and do not change here, only their display does. The fixed
    // position is a plain number without a unit and needs no refresh.
    GUIParamT<double>::ToEdit(&CalMass, VrNumEdit_Mass);
    GUIParamT<double>::ToEdit(&CalAngle, VrNumEdit_Angle);
    GUIParamT<double>::ToEdit(&CalRadius, VrNumEdit_Radius);
    Label_MassUnit->SetCaption(Units ? Units->GetUnitName(0) : UnicodeString());
    Label_AngleUnit->SetCaption(Units ? Units->GetUnitName(4) : UnicodeString());
    Label_RadiusUnit->SetCaption(Units ? Units->GetUnitName(3) : UnicodeString());
}

void TFrame_Cal::WriteConfig(TStringList* lines, const UnicodeString& suffix,
                             const UnicodeString& prefix) {
    if (!lines)
        return;
    CalMass.WriteConfig(lines, suffix, prefix);
    CalAngle.WriteConfig(lines, suffix, prefix);
    CalFixPos.WriteConfig(lines, suffix, prefix);
    // Each pair of radio buttons is stored as a single flag, because the second button is always
    // the opposite of the first. The key is built as prefix, name, suffix, and ReadConfig must
    // build it the same way.
    lines->Add(prefix + "TestMassAdded" + suffix + "=" + (RadioButton_Add->Checked() ? "1" : "0"));
    lines->Add(prefix + "TestMassRemains" + suffix + "=" +
               (RadioButton_Remain->Checked() ? "1" : "0"));
    CalRadius.WriteConfig(lines, suffix, prefix);
}

void TFrame_Cal::ReadConfig(ConfigIOT* config, const UnicodeString& suffix,
                            const UnicodeString& prefix) {
    if (!config)
        return;
    CalMass.ReadConfig(config, suffix, prefix);
    // Each editor is refreshed right after its parameter is read. An editor still showing the old
    // number could write it back over the loaded value on its next exit.
    GUIParamT<double>::ToEdit(&CalMass, VrNumEdit_Mass);
    CalAngle.ReadConfig(config, suffix, prefix);
    GUIParamT<double>::ToEdit(&CalAngle, VrNumEdit_Angle);
    // The position is read on its own and does not recompute the angle, which has its own entry
    // above.
    CalFixPos.ReadConfig(config, suffix, prefix);
    GUIParamT<int>::ToEdit(&CalFixPos, VrNumEdit_FixPos);
    CalRadius.ReadConfig(config, suffix, prefix);
    GUIParamT<double>::ToEdit(&CalRadius, VrNumEdit_Radius);
    // The present choice is passed as the default. One button of the pair is then checked
    // explicitly, so the pair always ends with a definite state.
    if (config->Read(prefix + "TestMassAdded" + suffix, RadioButton_Add->Checked()))
        RadioButton_Add->SetChecked(true);
    else
        RadioButton_Remove->SetChecked(true);
    if (config->Read(prefix + "TestMassRemains" + suffix, RadioButton_Remain->Checked()))
        RadioButton_Remain->SetChecked(true);
    else
        RadioButton_Revert->SetChecked(true);
}

void TFrame_Cal::RadioButton_AddClick(TObject*) {
    // The wording after the run mirrors the action before it: a mass that was added can be removed
    // again, while one that was removed can be added again. RadioButton_Remain means in both cases
    // that the rotor is left as it is.
    RadioButton_Revert->SetCaption(BalancerTr("entfernt"));
    RadioButton_Remain->SetCaption(BalancerTr("nicht entfernt"));
}

void TFrame_Cal::RadioButton_RemoveClick(TObject*) {
    RadioButton_Revert->SetCaption(BalancerTr("zugefügt"));
    RadioButton_Remain->SetCaption(BalancerTr("nicht zugefügt"));
}

void TFrame_Cal::VrNumEdit_MassExit(TObject*) {
    GUIParamT<double>::FromEdit(&CalMass, VrNumEdit_Mass);
}

void TFrame_Cal::VrNumEdit_AngleExit(TObject*) {
    GUIParamT<double>::FromEdit(&CalAngle, VrNumEdit_Angle);
}

void TFrame_Cal::VrNumEdit_RadiusExit(TObject*) {
    GUIParamT<double>::FromEdit(&CalRadius, VrNumEdit_Radius);
}

void TFrame_Cal::VrNumEdit_FixPosExit(TObject*) {
    // Merely passing through the field must not touch the angle. Without this check an untouched
    // position would replace a loaded angle with the derived one.
    if (!VrNumEdit_FixPos->Changed())
        return;
    GUIParamT<int>::FromEdit(&CalFixPos, VrNumEdit_FixPos);
    if (Channel)
        CalAngle.Value = wrapAngle(Channel->AngleFromFixedPosition(CalFixPos.Value));
    GUIParamT<double>::ToEdit(&CalAngle, VrNumEdit_Angle);
}
