// The rotor frame of a balancing plane: the balancing radius and whether
// corrections go anywhere on the circumference or to equally spaced fixed
// positions with a start angle. Also the small interfaces through which the
// plane's set-up frames reach their channel, the window and the unit table.
#pragma once

#include "Correction.h"
#include "ExtCtrls.h"
#include "Graphics.h"
#include "Params.h"
#include "StdCtrls.h"
#include "Vr.h"

class ConfigIOT;
class TStringList;
class TFrame_Cal;
class TFrame_Rotor;
class TFrame_Tolerance;

// The instrument's unit table as the set-up frames read it: the row of a
// number (none outside the table) and, from it, the display conversion and
// the name of the unit shown.
class SetupUnitTableT : public CorrectionUnitsT {
public:
    virtual BalanceQuantityT* FindQuantity(int row) const = 0;
    // value × multiplier of the selected unit / multiplier of the base unit;
    // −1 without the row.
    double ToDisplayUnit(int row, double value) const override;
    // Empty without the row or with a damaged unit index.
    UnicodeString GetUnitName(int row) const override;
};

// The tolerance label of a balance aim (0 to 5; empty otherwise), German.
const char* ToleranceAimLabel(int aim);
// The unit row of a balance aim's tolerance: 9, 2, 0, 6, 7, 8; −1 otherwise.
int ToleranceAimRow(int aim);
// Angle (rad) of fixed position k of count positions numbered from first,
// the first one at startAngle: 2π (k − first) / count + startAngle. The
// start angle alone for a count below 1.
double AngleOfFixedPosition(int k, int first, int count, double startAngle);

// What the rotor, test mass and tolerance frames use of their plane channel
// and of the window around it.
class PlaneSetupHostT {
public:
    virtual ~PlaneSetupHostT() = default;

    // 0 = A, 1 = B.
    virtual int GetPlane() const = 0;
    virtual TColor GetPlaneColor() const = 0;
    // The window's unit table; may be absent.
    virtual SetupUnitTableT* GetUnits() const = 0;
    // The plane's frames (the rotor frame's number and start angle, the
    // test mass frame that follows the radius); may be absent.
    virtual TFrame_Rotor* GetRotorFrame() const = 0;
    virtual TFrame_Cal* GetTestMassFrame() const = 0;
    virtual TFrame_Tolerance* GetToleranceFrame() const = 0;

    // The plane's fixed-position flag and its switches: using fixed
    // positions switches the plane's frames and applies the number.
    virtual bool UsesFixedPositions() const = 0;
    virtual void UseFixedPositions() = 0;
    virtual void UseAllPositions() = 0;
    // Passes the rotor frame's number of positions on; 0 without the flag.
    virtual int ApplyFixedPosition() = 0;
    virtual void RefreshPlane() = 0;
    // The window's first fixed-position number (0 … 9).
    virtual int GetFixPosStartIndex() const = 0;
    // Radians of fixed position k from the rotor frame's number and start
    // angle and the first number.
    virtual double AngleFromFixedPosition(int k) const;
    // Shows the window's group of the first number when a plane uses fixed
    // positions.
    virtual void UpdateFixPosStartVisibility() = 0;

    // The window's balance aim (0 … 5), its label (translated) and row.
    virtual int GetBalanceAim() const = 0;
    virtual UnicodeString GetAimLabel(int aim) const;
    virtual int GetAimUnitRow(int aim) const { return ToleranceAimRow(aim); }

    // The plane's tolerance changed: run views and journey chart follow.
    virtual void ToleranceChanged() = 0;
    // The run manager brings its test runs up to date.
    virtual void UpdateTestRuns() = 0;
};

// "A" for plane 0, "B" for plane 1.
UnicodeString PlaneLetter(int plane);

class TFrame_Rotor : public TFrame {
public:
    explicit TFrame_Rotor(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_Rotor"; }

    void SetChannel(PlaneSetupHostT* channel);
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
    PlaneSetupHostT* Channel = nullptr;
    SetupUnitTableT* Units = nullptr;

private:
    void ShowFixedControls(bool show);
};
