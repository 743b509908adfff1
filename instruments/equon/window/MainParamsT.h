// The main parameters of a balancing job that the model reads.
#pragma once

struct MainParamsT {
    // 0 balance quality, 1 residual unbalance, 2 as mass at the correction
    // radius, 3 to 5 vibration displacement, velocity, acceleration.
    int BalanceAim = 1;
    // 0 RMS, 1 peak, 2 peak-to-peak.
    int VibMagParameter = 0;
    bool RotorMassKnown = false;
    bool OperationSpeedKnown = false;
    // Rotor mass in kg and operating speed in Hz.
    double mRot = 0.0;
    double OpSpeed = 0.0;
    // Permitted speed deviation during a measuring run, percent.
    double SpeedDeviation = 2.0;
    bool ClearInterrupted = false;
    bool AllowPause = false;
    bool UseCorrectionForOpt = true;
    bool SwitchPanels = false;
    // Number given to the first fixed position (0 … 9).
    int FixPosStartIndex = 1;
    // Angles count counter-clockwise; the 0° mark of the polar charts in
    // degrees (a multiple of 45).
    bool AngleDirMath = true;
    int AngleRotation = 0;
    // The vibrating mass (kg) is known, for the test-mass advice; 1 soft
    // supports, 0 rigid.
    bool VibMassKnown = false;
    double mVib = 2.0;
    int SupportFlexibility = 0;
};
