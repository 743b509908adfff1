// The instrument channel of one correction plane, as far as the runs use it:
// its plane, its vector and level endpoints with the engine chains behind
// its input, the vibration values the vector endpoint delivered since they
// were last taken, the response of its processing chain, and the plane's
// rotor, tolerance and target settings.
#pragma once

#include "Graphics.h"
#include "InstrumentChannel.h"

#include <complex>
#include <vector>

class ConfigIOT;
class TForm_Equon;
class TFrame_Cal;
class TFrame_CorrectionPreset;
class TFrame_CorrectionSum;
class TFrame_Journey;
class TFrame_Rotor;
class TFrame_SignalSource;
class TFrame_TargetPlane;
class TFrame_Tolerance;
class TFrame_Unit;
class TPolarSeries;
class TStringList;
class VAZInput;
class VAZModule;

class EquonChannel : public InstrumentChannelT {
public:
    // Without a window (model tests of the runs alone) the channel has no
    // endpoints and its response comes from the fields below.
    EquonChannel(TForm_Equon* window, int plane);

    // Keeps the flash phase, which the vibration views' status bars show,
    // and has them repainted when it changed.
    void FlashCallback(bool on) override;

    // The plane number (0 A, 1 B): the window's Channels[p] is plane p's
    // channel. The window's i-th active plane is GetVibChannel(i), which in
    // a one-plane job may be plane B.
    int GetPlane() const { return Plane; }
    bool IsActive() const { return Active; }
    // The plane is in use: it is one of the window's active planes.
    bool IsMeasured() const;

    // Multiplier from the vector endpoint's values to the SI unit of the
    // quantity; phase shift (radians) and amplitude response of the chain
    // at f Hz. With a chain behind the vector endpoint they are the chain's;
    // values handed in without one take the fields below.
    double GetSIMultiplier() const;
    double GetPhaseShift(double f) const;
    double GetAmplitudeResponse(double f) const;

    // The vector endpoint (complex records) and the level endpoint (one
    // real value a frame) on the channel and bound to the window.
    void CreateEndpoints();
    // The speed check's chain: the vector at the rotation frequency behind
    // the analog input, and the level through high-pass, integrations and a
    // true RMS. Nothing for a plane not measured.
    void ConnectCheckChain(double fMin, double fMax);
    // The measurement chain in the speed band of the window: low-pass and
    // high-pass at the band's edges where the input needs them, then the
    // vector; the level endpoint stays detached.
    void ConnectMeasurementChain();
    void DetachEndpoints();
    // Keeps the buffer of one of the two endpoints; -100 for any other.
    int TakeEndpointData(VAZModule* endpoint);

    // ---- the plane's input ----
    // The current input of the analog selection while that is active; null
    // otherwise.
    VAZInput* ActiveAnalogInput() const;
    // The signal source's input box shows the inputs again; the runs hear
    // that the plane's input changed.
    void RefillInputBox();
    // The engine reports on an input; each check acts only when the input
    // is the plane's and tells the runs when the plane's state changed.
    void CheckReconfigure(VAZInput* input);
    void CheckValidity(VAZInput* input);
    void CheckOverload(VAZInput* input);
    void CheckUnderload(VAZInput* input);
    // The signal-source keys with "_Ch" + plane, in every settings version.
    void WriteSignalSource(TStringList* lines);
    void ReadSignalSource(ConfigIOT* config);

    // ---- plane frames and angle reference ----
    // Creates the plane's correction summary (owned by the window) and
    // binds the window's frames of the plane (rotor, tolerance, target
    // plane, signal source, summary, journey, test-mass preset, correction
    // preset); once. A window without the plane's signal-source frame gets one.
    void CreateFrames();
    // Plane A blue and aqua, plane B purple and fuchsia.
    TColor GetPlaneColor() const;
    TColor GetPlaneColor2() const;
    // The rotor frame's number of fixed positions (at least 1) and the
    // angle of the first one (radians); 1 and 0 without a rotor frame.
    int GetFixedPositionCount() const;
    double GetFixedStartAngle() const;
    // Fixed positions on: the flag, the correction frames, the test-mass
    // frame and the runs follow, then ApplyFixedPosition.
    void SetFixedPositionsOn();
    // Free angles: the flag cleared, frames and runs follow.
    void SetFixedPositionsOff();
    // Passes the rotor frame's number of positions on; 0 without the flag.
    int ApplyFixedPosition();
    // Radians of fixed position k: 2π (k − s) / N + α.
    double AngleFromFixedPosition(int k) const;
    // The charts' display rotation (degrees, "AngleRotation") and the axis
    // rotation, which with fixed positions turns by the start angle.
    double GetDisplayRotation() const;
    double GetAxisRotation() const;
    // The plane's zero angle from the rotation and the start angle; the
    // runs are told of the new angle convention.
    void UpdateZeroAngle();
    // The circle labels of a fixed-position chart: position numbers, at
    // most twelve around the circle; free angles keep the chart's text.
    void FixedPositionLabel(TPolarSeries* series, int index, UnicodeString& text) const;
    // The plane's correction radius (m): the rotor frame's "RotorRadius";
    // 0 without a rotor frame.
    double GetCorrectionRadius() const;
    // The plane's tolerance in the base unit of the balance aim: the
    // tolerance frame's value; 0 without a tolerance frame.
    double GetTolerance() const;
    // The tolerance frame took a new value: the runs and the journey view
    // show it.
    void ToleranceChanged();
    // The plane's vibration column of the journey table names the history
    // measurand's symbol and unit; the journey view shows that quantity.
    void UpdateVibrationCaption();
    // After a change of display units every frame of the plane re-shows.
    void RefreshFrames();
    // The plane's frames, its journey view and its band of the journey
    // table; the runs show or hide the plane.
    void ShowPlane();
    void HidePlane();
    void SetJourneyBandVisible(bool visible);
    // The plane's settings with the suffix "_Pl" + plane: the "UAddOn" keys,
    // then rotor, tolerance, test-mass preset and correction preset. Below
    // version 109 they are read with "_Ch" + plane.
    void WriteConfig(TStringList* lines);
    void ReadConfig(ConfigIOT* config, int version);
    // The target frame of the plane changed its switch or its target.
    void TargetChanged(bool on, const std::complex<double>& target);

    int Plane;
    bool Active = true;
    // The flash phase of the plane's input (set while it is lit).
    bool FlashOn = false;
    // The window's unit table and the plane's frames in the window; none
    // without a window.
    TFrame_Unit* Frame_Unit = nullptr;
    TFrame_Rotor* Frame_Rotor = nullptr;
    TFrame_Tolerance* Frame_Tolerance = nullptr;
    TFrame_TargetPlane* Frame_TargetPlane = nullptr;
    TFrame_Cal* Frame_CalPreset = nullptr;
    TFrame_CorrectionPreset* Frame_CorrectionPreset = nullptr;
    TFrame_CorrectionSum* Frame_CorrectionSum = nullptr;
    TFrame_SignalSource* Frame_SignalSource = nullptr;
    TFrame_Journey* Frame_Journey = nullptr;
    // The plane's correction uses fixed positions.
    bool FixedPositions = false;
    // Copy of "AngleRotation" and the plane's zero angle (degrees).
    int ZeroAngleRotation = 0;
    int ZeroAngle = 0;
    TForm_Equon* Window = nullptr;
    VAZEndpoint* VectorEndpoint = nullptr;
    VAZEndpoint* LevelEndpoint = nullptr;
    // Response used while no chain is behind the vector endpoint, taken as
    // flat over the frequency.
    double SIMultiplier = 1.0;
    double PhaseShift = 0.0;
    double AmplitudeResponse = 1.0;
    // The vector endpoint's last buffer, copied (the engine reuses it); its
    // size is the number of new values. The runs consume and clear it.
    std::vector<std::complex<double>> NewValues;
    // The level endpoint's last value; none when its buffer held no value.
    bool HasLevel = false;
    double Level = 0.0;

    // Plane settings: target unbalance (kg·m) with its switch. The radius
    // and the tolerance live in the rotor and tolerance frames only.
    bool TargetOn = false;
    std::complex<double> TargetUnbalance;
};
