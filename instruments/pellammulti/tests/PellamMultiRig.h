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
template <class ModeWindow>
class RigWindow : public ModeWindow {
public:
    explicit RigWindow(TComponent* owner)
        : ModeWindow(owner, static_cast<int>(NextRigType())) {}
};

template <class ModeWindow>
class PellamMultiRig
    : public instrument_rig::InstrumentRigT<RigWindow<ModeWindow>, RigOptions> {
    using Base = instrument_rig::InstrumentRigT<RigWindow<ModeWindow>, RigOptions>;

public:
    explicit PellamMultiRig(RigOptions options = {}, const std::vector<std::string>& saved = {})
        : Base((NextRigType() = options.type, options), saved) {}

    int Command(int code, void* arg = nullptr) { return this->form->VirtF(code, arg); }
};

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
    void ReadModeSettings(ConfigIOT* /*config*/, unsigned stage) override {
        readModeStages.push_back(stage);
    }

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

} // namespace pellam_multi_rig
