// A multichannel meter window on the scripted device, driven the way the
// manager drives it (creation commands, settings passes, 400/407/401, 200):
// a window of any mode window class and type, at 8000, 10000 or 96000
// samples per second.
//
//   PellamMultiRig<TForm_Pellam2631> rig({.type = 160, .sampleRate = 96000});
//
// ShellTestWindow is the common window with no standard of its own, for
// tests of the common behaviour: it counts the calls of the operations the
// mode windows override and answers what a test sets.
#pragma once

#include "InstrumentRig.h"
#include "Inihelper.h"
#include "PellamMultiChannel.h"
#include "PellamMultiForm.h"

#include <cstdint>
#include <string>
#include <vector>

#include "PellamMultiChannel.h"

namespace pellam_multi_rig {

struct RigOptions {
    unsigned type = 160;
    int inputs = 4;
    double sampleRate = 96000.0;
    // Acquisition frames per second (both rates of command 105).
    double frameRate = 10.0;
    std::uint8_t filterOrder = 4;
    bool microphones = false;
    // Size of the manager's export area for command 109 (0: none sent).
    std::size_t exportArea = 0;
};

// The type the next rig window is built for: the rig's window classes are
// built from the owner alone.
inline unsigned& NextRigType() {
    static unsigned type = 160;
    return type;
}

// A mode window class built from the owner alone, for the rig.
template <class ModeWindow> class RigWindow : public ModeWindow {
public:
    explicit RigWindow(TComponent* owner) : ModeWindow(owner, static_cast<int>(NextRigType())) {}
};

template <class ModeWindow>
class PellamMultiRig : public instrument_rig::InstrumentRigT<RigWindow<ModeWindow>, RigOptions> {
    using Base = instrument_rig::InstrumentRigT<RigWindow<ModeWindow>, RigOptions>;

public:
    explicit PellamMultiRig(RigOptions options = {}, const std::vector<std::string>& saved = {})
        : Base((NextRigType() = options.type, options), saved) {}

    int Command(int code, void* arg = nullptr) { return this->form->VirtF(code, arg); }
};

// A selectable three-axis mode of the given total kind.
inline MeasurementModeT TestMode(int totalKind) {
    MeasurementModeT mode(9);
    mode.level = 2;
    mode.axisMask = 7;
    mode.totalKind = totalKind;
    return mode;
}

// The common window with three plain channels and no standard: the mode
// windows' operations answer what the test sets and are counted.
class ShellTestWindow : public TForm_PellamMulti {
public:
    ShellTestWindow(TComponent* owner, int type) : TForm_PellamMulti(owner, type) {
        for (PellamMultiChannel*& channel : channels)
            channel = new PellamMultiChannel(this);
        InitAxes();
    }

    int GetCopyrightStartYear() override { return copyrightYear; }
    void PrintReport() override {}
    int PrepareMeasurement() override {
        ++prepareCalls;
        return prepareAnswer;
    }
    int RateTotalValue() override { return rating; }
    bool TransferResult() override {
        ++transferCalls;
        if (!transferStores)
            return false;
        auto result = std::make_unique<ResultT>();
        result->mode = currentMode;
        result->total = totalValue;
        result->duration = measuredTime;
        AddToStorage(std::move(result));
        return true;
    }
    int FinishMeasurement() override {
        ++finishCalls;
        return 0;
    }
    int AdvanceSequence() override {
        ++advanceCalls;
        return advanceAnswer;
    }
    int ReleaseExtraChains() override {
        ++releaseCalls;
        return 0;
    }
    void OnMeasuringCycle() override { ++measuringCycles; }
    void ResetRunningValues() override { ++resetCalls; }
    int WriteModeSettings(TStringList* list) override {
        list->Add("ShellTestModeKey=1");
        return 0;
    }
    // The test key "ShellTestStartable=1" chooses ownMode and enables the
    // power button, as choosing a mode on the mode page does.
    void ReadModeSettings(ConfigIOT* config, unsigned stage) override {
        readModeStages.push_back(stage);
        if (config->Read("ShellTestStartable", 0) != 0) {
            currentMode = selectedMode = &ownMode;
            VrPowerButton1->SetEnabled(true);
        }
    }

    MeasurementModeT ownMode = TestMode(1);
    int copyrightYear = 0;
    int prepareAnswer = 0;
    int rating = 0;
    bool transferStores = true;
    int advanceAnswer = 0;
    int prepareCalls = 0;
    int transferCalls = 0;
    int finishCalls = 0;
    int advanceCalls = 0;
    int releaseCalls = 0;
    int measuringCycles = 0;
    int resetCalls = 0;
    std::vector<unsigned> readModeStages;
};

using ShellRig = PellamMultiRig<ShellTestWindow>;

// Puts axis a on input inputs[a] (-1: the axis keeps none) and checks the
// boxes of the axes that have one, as the user's choice in the boxes does.
inline void AssignAxisInputs(TForm_PellamMulti* form, const int (&inputs)[3]) {
    for (int a = 0; a < 3; ++a)
        if (inputs[a] >= 0)
            form->AxisChannel(a)->GetInput24()->ChangeInput(inputs[a]);
    for (int a = 0; a < 3; ++a)
        if (inputs[a] >= 0)
            form->ActiveBox(a)->SetChecked(true);
    for (int a = 0; a < 3; ++a)
        if (inputs[a] < 0)
            form->ActiveBox(a)->SetChecked(false);
}

// Makes the window ready to start with the mode, as choosing it on the mode
// page does: current and selected mode, measurement page shown, power button
// enabled, inputs checked.
inline void ReadyToStart(TForm_PellamMulti* form, MeasurementModeT* mode) {
    form->selectedMode = mode;
    form->currentMode = mode;
    form->PageControl1->SetActivePage(form->TabSheet_Measurement);
    form->VrPowerButton1->SetEnabled(true);
    form->CheckInputs();
}

} // namespace pellam_multi_rig
