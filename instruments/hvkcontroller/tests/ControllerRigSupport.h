// The controller on the instrument rig: created and set up as the manager
// does it, on scripted inputs, in the language a test chooses.
#pragma once

#include "HVKControllerForm.h"
#include "InstrumentRig.h"
#include "RscPool.h"
#include "TempDir.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"

#include <memory>
#include <string>
#include <vector>

namespace controller_rig {

struct RigOptions {
    unsigned type = 800;
    int inputs = 4;
    double sampleRate = 1000.0;
    double frameRate = 10.0;
    std::uint8_t filterOrder = 4;
    bool microphones = false;
    std::size_t exportArea = 0;
};

using RigBase = instrument_rig::InstrumentRigT<TForm_HVK_Controller, RigOptions>;

// The user's default language for as long as it lives, with the text table
// built in it; the table of the environment again afterwards.
class ScopedUserLanguageT {
public:
    explicit ScopedUserLanguageT(const char* language) : env_("LANGUAGE", language) {
        AttachRscPool();
    }
    ~ScopedUserLanguageT() {
        env_.restore();
        AttachRscPool();
    }
    ScopedUserLanguageT(const ScopedUserLanguageT&) = delete;
    ScopedUserLanguageT& operator=(const ScopedUserLanguageT&) = delete;

private:
    ScopedEnvT env_;
};

class ControllerRig : public RigBase {
public:
    using RigBase::RigBase;

    HVK_ControllerChannelT* Row(int i) const { return form->rows.at(static_cast<std::size_t>(i)); }
    TFrame_Signal* Frame(int i) const { return Row(i)->frame; }
    int RowCount() const { return static_cast<int>(form->rows.size()); }
    // The user clicks "+" n times.
    void AddRows(int n) {
        for (int i = 0; i < n; ++i)
            form->Button_AddPosition->Click();
    }
    // The user picks input `input` in row i's input box.
    void ChooseInput(int row, int input) { Frame(row)->ComboBox_Inputs->UserSelect(input); }
    // The user clicks "–" in row i; the window removes it once the click is
    // over, from the message loop.
    void RemoveRowByButton(int row) {
        Frame(row)->Button_RemovePosition->Click();
        ProcessMessages();
    }
    // How many times the endpoint hangs under the module.
    static int TimesUnder(VAZModule* parent, VAZModule* child) {
        int n = 0;
        for (const auto& info : parent->GetConnectedModuleList())
            n += info.module == child ? 1 : 0;
        return n;
    }
    // The data types the parent was asked for by the child.
    static unsigned char AskedFor(VAZModule* parent, VAZModule* child) {
        for (const auto& info : parent->GetConnectedModuleList())
            if (info.module == child)
                return info.requiredOutputs;
        return 0;
    }
};

} // namespace controller_rig
