// The balancing window, as far as the model reaches it: the main parameters,
// the plane channels, the display units, the run manager and the panels the
// items are placed on.
#pragma once

#include "EquonChannel.h"
#include "ExtCtrls.h"
#include "MainParamsT.h"
#include "TFrame_Unit.h"

#include <memory>

class TFrame_RunManager;

class TForm_Equon {
public:
    TForm_Equon();
    ~TForm_Equon();
    TForm_Equon(const TForm_Equon&) = delete;
    TForm_Equon& operator=(const TForm_Equon&) = delete;

    // The channels of the planes in use: one per plane of the job.
    int GetVibChannelCount() const;
    EquonChannel* GetVibChannel(int i) const;

    // Ends a measurement: the state machine goes off and the current run
    // stops its measurement.
    void SwitchOff();
    void UpdateMeasurementProgress() {}
    void UpdatePolarText() {}
    void UpdateCategoryPanels() {}
    // Brings a panel of the measurement category group into view.
    void ScrollInView(TControl* panel) { ScrolledIntoView = panel; }

    bool Destroying = false;
    // 0 off, 1 waiting for a speed, 2 waiting for a steady speed, 3
    // settling, 4 measuring.
    int MeasurementState = 0;
    MainParamsT MainParams;
    TFrame_Unit Frame_Unit;
    struct {
        int HelpContext = 0;
    } TabSheet_Measurement;
    struct {
        double Value = 10.0;
    } VrNumEdit_Rounds;
    TControl* ScrolledIntoView = nullptr;

    // The panels outlive the items placed on them.
    std::unique_ptr<TPanel> CategoryPanel_Procedure;
    std::unique_ptr<TPanel> CategoryPanel_Setup;
    std::unique_ptr<TPanel> CategoryPanel_Measurement;
    std::unique_ptr<TPanel> CategoryPanel_Result;
    std::unique_ptr<EquonChannel> Channels[2];
    std::unique_ptr<TFrame_RunManager> Frame_RunManager;
};
