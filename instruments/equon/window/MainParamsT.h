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
};
