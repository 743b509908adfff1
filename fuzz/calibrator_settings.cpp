// The calibrator's settings section from a workspace: the bytes, cut into
// lines, go through command 101 as the settings pass (kind 1) and as the
// remote pass (kind 2) into a calibrator on a scripted input with a sensor;
// then it writes its settings (200), switches on (400), runs one cycle and
// switches off (401). Nothing may raise or trip the sanitizers, the written
// keys must read back as the window holds them, and the reference stays in
// the edit's range.
#include "CalibratorRigSupport.h"
#include "FuzzLines.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using fuzz::Check;
using fuzz::InputLines;

calibrator_rig::Rig& Window() {
    static std::unique_ptr<calibrator_rig::Rig> rig = [] {
        auto made = std::make_unique<calibrator_rig::Rig>();
        made->SetSine(0, 10.0, 160.0);
        made->SetSine(1, 3.0, 80.0);
        return made;
    }();
    return *rig;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    calibrator_rig::Rig& rig = Window();
    TForm_Calibrator* form = rig.form;
    const std::vector<std::string> lines = InputLines(data, size);
    for (unsigned kind : {1u, 2u})
        rig.Apply(lines, kind);

    const TStringList written = rig.Written();
    Check(written.Values("Gain") == IntToStr(form->ComboBox_Gain->ItemIndex()));
    Check(written.Values("SignalSource") == IntToStr(form->ComboBox_SignalSource->ItemIndex()));
    Check(form->referenceRMS >= 0.001 && form->referenceRMS <= 1000.0);
    VAZInput* input = form->SignalInput();
    Check(input != nullptr);
    Check(written.Values("Input 0") == input->GetChannelID());

    Check(rig.SwitchOn() == 0);
    rig.Cycle();
    Check(rig.SwitchOff() == 0);
    Check(!form->SwitchedOn);
    return 0;
}
