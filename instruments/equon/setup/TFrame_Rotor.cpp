/*
 * Builds the controls for a plane's balancing radius and fixed positions, keeps the values behind
 * them in base units and passes changes on to the plane's channel. The frame works without a
 * channel at first: the constructor wires the handlers, and SetChannel later supplies units,
 * limits and defaults. Leaving an edit stores its number in the matching parameter before the
 * channel is told. Switching between the two radio buttons goes through their click handlers, also
 * when a picture is clicked or a configuration is loaded, so the visible controls, the channel and
 * the window change together.
 */
#include "TFrame_Rotor.h"

#include "BalancerText.h"
#include "Classes.h"
#include "EquonChannel.h"
#include "Inihelper.h"
#include "TForm_Equon.h"
#include "TFrame_Cal.h"
#include "TFrame_Unit.h"

#include <cmath>

namespace {
constexpr double TwoPi = 6.283185307179586;
} // namespace

const char* ToleranceAimLabel(int aim) {
    static const char* const labels[6] = {
        "Zulässige Wuchtguete",  "Zulässiger Unwuchtbetrag",    "Zulässige Unwuchtmasse",
        "Zulässiger Schwingweg", "Zulässige Schwinggeschwind.", "Zulässige Schwingbeschl."};
    return aim >= 0 && aim <= 5 ? labels[aim] : "";
}

// The rows index the unit frame's quantities, so the order here has to follow the aim numbers: aim
// 3 gives row 6. An aim outside 0 to 5 gives −1 instead of reading past the table.
int ToleranceAimRow(int aim) {
    static const int rows[6] = {9, 2, 0, 6, 7, 8};
    return aim >= 0 && aim <= 5 ? rows[aim] : -1;
}

// With four positions numbered from 1 and a start angle of 0, position 2 lies at 2π · 1 / 4 = π/2.
// The result is not wrapped: position 4 with a start angle of 3π/2 gives 3π, so a caller that
// needs one turn must reduce it.
double AngleOfFixedPosition(int k, int first, int count, double startAngle) {
    // Checked first because the count is the divisor below.
    if (count < 1)
        return startAngle;
    return TwoPi * (static_cast<double>(k) - first) / count + startAngle;
}

UnicodeString PlaneLetter(int plane) {
    const char letter[2] = {static_cast<char>('A' + plane), '\0'};
    return UnicodeString(letter);
}

TFrame_Rotor::TFrame_Rotor(TComponent* AOwner) : TFrame(AOwner) {
    SetBounds(0, 0, 281, 185);
    GroupBox = PlaceControl<TGroupBox>(this, this, "GroupBox", 0, 0, 281, 185, " Ebene ");
    GroupBox->SetAlign(alClient);
    Label_RotorRadius =
        PlaceControl<TLabel>(this, GroupBox, "Label_RotorRadius", 8, 24, 120, 13, "Auswuchtradius");
    VrNumEdit_RotorRadius =
        PlaceControl<VrNumEdit>(this, GroupBox, "VrNumEdit_RotorRadius", 136, 20, 81, 21);
    VrNumEdit_RotorRadius->SetDecimals(3);
    Label_RotorRadiusUnit =
        PlaceControl<TLabel>(this, GroupBox, "Label_RotorRadiusUnit", 224, 24, 40, 13, "");
    Image_Radius = PlaceControl<TImage>(this, GroupBox, "Image_Radius", 248, 16, 28, 28);
    RadioButton_AllPositions = PlaceControl<TRadioButton>(
        this, GroupBox, "RadioButton_AllPositions", 40, 56, 200, 17, "Gesamten Umfang nutzen");
    Image_AllPositions = PlaceControl<TImage>(this, GroupBox, "Image_AllPositions", 8, 50, 28, 28);
    RadioButton_FixedPositions = PlaceControl<TRadioButton>(
        this, GroupBox, "RadioButton_FixedPositions", 40, 88, 200, 17, "Festorte nutzen");
    Image_FixedPositions =
        PlaceControl<TImage>(this, GroupBox, "Image_FixedPositions", 8, 82, 28, 28);
    Label_NumFixed =
        PlaceControl<TLabel>(this, GroupBox, "Label_NumFixed", 8, 124, 120, 13, "Anzahl Festorte");
    VrNumEdit_NumFixed =
        PlaceControl<VrNumEdit>(this, GroupBox, "VrNumEdit_NumFixed", 136, 120, 81, 21);
    Label_FixedStartPos = PlaceControl<TLabel>(this, GroupBox, "Label_FixedStartPos", 8, 152, 120,
                                               13, "Startwinkel α");
    VrNumEdit_FixedStartPos =
        PlaceControl<VrNumEdit>(this, GroupBox, "VrNumEdit_FixedStartPos", 136, 148, 81, 21);
    VrNumEdit_FixedStartPos->SetDecimals(1);
    Label_FixedStartPosUnit =
        PlaceControl<TLabel>(this, GroupBox, "Label_FixedStartPosUnit", 224, 152, 40, 13, "");
    Image_StartAngle = PlaceControl<TImage>(this, GroupBox, "Image_StartAngle", 248, 144, 28, 28);

    // The handlers are attached before the first SetChecked below, which relies on the click
    // handler to hide the fixed-position controls.
    RadioButton_AllPositions->OnClick = [this](TObject* s) { RadioButton_AllPositionsClick(s); };
    RadioButton_FixedPositions->OnClick = [this](TObject* s) {
        RadioButton_FixedPositionsClick(s);
    };
    Image_AllPositions->OnClick = [this](TObject* s) { Image_AllPositionsClick(s); };
    Image_FixedPositions->OnClick = [this](TObject* s) { Image_FixedPositionsClick(s); };
    VrNumEdit_FixedStartPos->OnExit = [this](TObject* s) { VrNumEdit_FixedStartPosExit(s); };
    VrNumEdit_NumFixed->OnExit = [this](TObject* s) { VrNumEdit_NumFixedExit(s); };
    VrNumEdit_RotorRadius->OnExit = [this](TObject* s) { VrNumEdit_RotorRadiusExit(s); };

    VrNumEdit_NumFixed->SetValue(0.0);
    VrNumEdit_FixedStartPos->SetValue(0.0);
    // Checked at start: its handler runs without a channel and only hides.
    RadioButton_AllPositions->SetChecked(true);
}

// Puts the three values back to their defaults, so a call discards what was entered before; load a
// configuration after it. A null channel clears the units and leaves the group caption and colour
// as they were. The unit labels are not filled here but in UnitsChanged.
void TFrame_Rotor::SetChannel(EquonChannel* channel) {
    Channel = channel;
    Units = channel ? channel->Frame_Unit : nullptr;
    RotorRadius.Value = 0.1;
    RotorRadius.Unit = Units ? Units->FindQuantity(3) : nullptr;
    // In metres, so the smallest radius is 0.1 mm; a radius of 0 lies outside the range.
    RotorRadius.Lower = 0.0001;
    RotorRadius.Upper = 1000000.0;
    FixedStartPos.Value = 0.0;
    FixedStartPos.Unit = Units ? Units->FindQuantity(4) : nullptr;
    FixedStartPos.Lower = 0.0;
    FixedStartPos.Upper = TwoPi;
    // A plain count without a unit. The upper limit of 360 corresponds to a spacing of one degree.
    NumFixed.Value = 3;
    NumFixed.Unit = nullptr;
    NumFixed.Lower = 3;
    NumFixed.Upper = 360;
    RotorRadius.Key = "RotorRadius";
    FixedStartPos.Key = "FixedStartPos";
    NumFixed.Key = "NumFixed";
    // Shown last, once value, unit and limits of each parameter are set.
    GUIParamT<double>::ToEdit(&RotorRadius, VrNumEdit_RotorRadius);
    GUIParamT<double>::ToEdit(&FixedStartPos, VrNumEdit_FixedStartPos);
    GUIParamT<int>::ToEdit(&NumFixed, VrNumEdit_NumFixed);
    if (channel) {
        GroupBox->SetCaption(BalancerTr(" Ebene ") + PlaneLetter(channel->GetPlane()));
        GroupBox->Font().Color = channel->GetPlaneColor();
    }
}

// The stored values stay as they are, since they are in base units; just their display and the
// unit names are renewed. The number of positions has no unit and needs no refresh. Rows 3 and 4
// must be the ones SetChannel gave to the radius and the start angle.
void TFrame_Rotor::UnitsChanged() {
    GUIParamT<double>::ToEdit(&RotorRadius, VrNumEdit_RotorRadius);
    GUIParamT<double>::ToEdit(&FixedStartPos, VrNumEdit_FixedStartPos);
    Label_RotorRadiusUnit->SetCaption(Units ? Units->GetUnitName(3) : UnicodeString());
    Label_FixedStartPosUnit->SetCaption(Units ? Units->GetUnitName(4) : UnicodeString());
}

void TFrame_Rotor::WriteConfig(TStringList* lines, const UnicodeString& suffix) {
    if (!lines)
        return;
    RotorRadius.WriteConfig(lines, suffix, "");
    FixedStartPos.WriteConfig(lines, suffix, "");
    NumFixed.WriteConfig(lines, suffix, "");
    // Taken from the channel, not from the radio button; without a channel the entry is 0.
    const bool fixed = Channel && Channel->FixedPositions;
    lines->Add("FixPosEnabled" + suffix + "=" + (fixed ? "1" : "0"));
}

// The suffix must be the one given to WriteConfig, or the entries are not found.
void TFrame_Rotor::ReadConfig(ConfigIOT* config, const UnicodeString& suffix) {
    if (!config)
        return;
    RotorRadius.ReadConfig(config, suffix, "");
    GUIParamT<double>::ToEdit(&RotorRadius, VrNumEdit_RotorRadius);
    // If the entry is missing, the current choice of the radio button stays.
    const bool fixed =
        config->Read("FixPosEnabled" + suffix, RadioButton_FixedPositions->Checked());
    // Checking runs the click handler, which switches the channel.
    if (fixed)
        RadioButton_FixedPositions->SetChecked(true);
    else
        RadioButton_AllPositions->SetChecked(true);
    FixedStartPos.ReadConfig(config, suffix, "");
    GUIParamT<double>::ToEdit(&FixedStartPos, VrNumEdit_FixedStartPos);
    NumFixed.ReadConfig(config, suffix, "");
    GUIParamT<int>::ToEdit(&NumFixed, VrNumEdit_NumFixed);
    // The click handler above ran while the start angle and count still had their former values,
    // so the channel has to apply the positions again with the loaded ones.
    if (Channel && Channel->FixedPositions)
        Channel->ApplyFixedPosition();
}

// Checks the radio button instead of switching the channel itself, so picture and button take the
// same path.
void TFrame_Rotor::Image_AllPositionsClick(TObject*) {
    RadioButton_AllPositions->SetChecked(true);
}

void TFrame_Rotor::Image_FixedPositionsClick(TObject*) {
    RadioButton_FixedPositions->SetChecked(true);
}

void TFrame_Rotor::ShowFixedControls(bool show) {
    for (TControl* c : std::initializer_list<TControl*>{
             Label_NumFixed, VrNumEdit_NumFixed, Label_FixedStartPos, VrNumEdit_FixedStartPos,
             Label_FixedStartPosUnit, Image_StartAngle})
        c->SetVisible(show);
}

// The controls are hidden before the channel test because the constructor triggers this handler
// while Channel is still null. The window follows after the channel has switched.
void TFrame_Rotor::RadioButton_AllPositionsClick(TObject*) {
    ShowFixedControls(false);
    if (!Channel)
        return;
    Channel->SetFixedPositionsOff();
    if (Channel->Window)
        Channel->Window->UpdateFixPosStartVisibility();
}

void TFrame_Rotor::RadioButton_FixedPositionsClick(TObject*) {
    ShowFixedControls(true);
    if (!Channel)
        return;
    Channel->SetFixedPositionsOn();
    if (Channel->Window)
        Channel->Window->UpdateFixPosStartVisibility();
}

// The edit is read into FixedStartPos first; applying before that would leave the channel with the
// former angle.
void TFrame_Rotor::VrNumEdit_FixedStartPosExit(TObject*) {
    GUIParamT<double>::FromEdit(&FixedStartPos, VrNumEdit_FixedStartPos);
    if (Channel)
        Channel->ApplyFixedPosition();
}

void TFrame_Rotor::VrNumEdit_NumFixedExit(TObject*) {
    GUIParamT<int>::FromEdit(&NumFixed, VrNumEdit_NumFixed);
    if (Channel)
        Channel->ApplyFixedPosition();
}

void TFrame_Rotor::VrNumEdit_RotorRadiusExit(TObject*) {
    GUIParamT<double>::FromEdit(&RotorRadius, VrNumEdit_RotorRadius);
    if (!Channel)
        return;
    // The preset frame receives the radius twice: in base units for its parameter and as the
    // displayed number for its edit. With a display in mm, a radius of 0.1 m puts 0.1 into
    // CalRadius and 100 into the edit. The number is copied without conversion, so both edits must
    // show the same unit.
    if (TFrame_Cal* cal = Channel->Frame_CalPreset) {
        cal->CalRadius.Value = RotorRadius.Value;
        cal->VrNumEdit_Radius->SetValue(VrNumEdit_RotorRadius->Value());
    }
}
