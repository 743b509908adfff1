// The rotor frame of a balancing plane: the balancing radius and whether
// corrections go anywhere on the circumference or to equally spaced fixed
// positions with a start angle. Also the aim and fixed-position helpers the
// plane's set-up frames share.
#pragma once

#include "Correction.h"
#include "ExtCtrls.h"
#include "Graphics.h"
#include "Params.h"
#include "StdCtrls.h"
#include "Vr.h"

class ConfigIOT;
class EquonChannel;
class TFrame_Unit;
class TStringList;
class TFrame_Cal;
class TFrame_Rotor;
class TFrame_Tolerance;

// The tolerance label of a balance aim (0 to 5; empty otherwise), German.
const char* ToleranceAimLabel(int aim);
// The unit row of a balance aim's tolerance: 9, 2, 0, 6, 7, 8; −1 otherwise.
int ToleranceAimRow(int aim);
// Angle (rad) of fixed position k of count positions numbered from first,
// the first one at startAngle: 2π (k − first) / count + startAngle. The
// start angle alone for a count below 1.
double AngleOfFixedPosition(int k, int first, int count, double startAngle);

// "A" for plane 0, "B" for plane 1.
UnicodeString PlaneLetter(int plane);

class TFrame_Rotor : public TFrame {
public:
    explicit TFrame_Rotor(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_Rotor"; }

    void SetChannel(EquonChannel* channel);
    void UnitsChanged();
    void WriteConfig(TStringList* lines, const UnicodeString& suffix);
    void ReadConfig(ConfigIOT* config, const UnicodeString& suffix);

    void Image_AllPositionsClick(TObject* Sender);
    void Image_FixedPositionsClick(TObject* Sender);
    void RadioButton_AllPositionsClick(TObject* Sender);
    void RadioButton_FixedPositionsClick(TObject* Sender);
    void VrNumEdit_FixedStartPosExit(TObject* Sender);
    void VrNumEdit_NumFixedExit(TObject* Sender);
    void VrNumEdit_RotorRadiusExit(TObject* Sender);

    // Values in base units (m, rad).
    StandaloneGUIParamT<double> RotorRadius{0.1};
    StandaloneGUIParamT<double> FixedStartPos{0.0};
    StandaloneGUIParamT<int> NumFixed{3};

    TGroupBox* GroupBox = nullptr;
    TLabel* Label_RotorRadius = nullptr;
    VrNumEdit* VrNumEdit_RotorRadius = nullptr;
    TLabel* Label_RotorRadiusUnit = nullptr;
    TImage* Image_Radius = nullptr;
    TRadioButton* RadioButton_AllPositions = nullptr;
    TImage* Image_AllPositions = nullptr;
    TRadioButton* RadioButton_FixedPositions = nullptr;
    TImage* Image_FixedPositions = nullptr;
    TLabel* Label_NumFixed = nullptr;
    VrNumEdit* VrNumEdit_NumFixed = nullptr;
    TLabel* Label_FixedStartPos = nullptr;
    VrNumEdit* VrNumEdit_FixedStartPos = nullptr;
    TLabel* Label_FixedStartPosUnit = nullptr;
    TImage* Image_StartAngle = nullptr;

    // Not owned; null until SetChannel.
    EquonChannel* Channel = nullptr;
    TFrame_Unit* Units = nullptr;

private:
    void ShowFixedControls(bool show);
};
