// The multichannel meter's stored window settings: the bytes, cut into
// lines, are read as a stored settings pass (stage 1) by a whole-body, a
// hand-arm, a ship, a building-vibration and a wind-turbine window, each
// built once per process on the scripted device; each window then writes its settings again, and
// once written, reading what it wrote must give the same lines.
#include "Din4150Rig.h"
#include "FuzzLines.h"
#include "ModeWindowRig.h"
#include "Wind3834Rig.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using fuzz::Check;
using fuzz::InputLines;

std::vector<std::string> Texts(TStringList lines) {
    std::vector<std::string> texts;
    for (int i = 0; i < lines.Count(); ++i)
        texts.push_back(lines[i].ToUtf8());
    return texts;
}

// A stored run start would measure on: the round trip is taken with the
// window idle.
template <class Rig>
std::vector<std::string> ReadAndWrite(Rig& rig, const std::vector<std::string>& lines) {
    rig.Apply(lines, 1);
    if (rig.form->SwitchedOn)
        rig.form->VirtF(401, nullptr);
    return Texts(rig.Written());
}

// A report variable read back always has a font, also when its lines had
// none (a picture variable): the first pass may add its font lines, after
// which what is written must read back the same.
template <class Rig> void Feed(Rig& rig, const std::vector<std::string>& lines) {
    const std::vector<std::string> written = ReadAndWrite(rig, ReadAndWrite(rig, lines));
    Check(ReadAndWrite(rig, written) == written);
}

struct WindowsT {
    mode_rig::ModeRig<TForm_Pellam2631> wholeBody{mode_rig::ModeRigOptions(161)};
    mode_rig::ModeRig<TForm_Pellam5349> handArm{mode_rig::ModeRigOptions(141)};
    mode_rig::ModeRig<TForm_Pellam20283> ship{mode_rig::ModeRigOptions(154)};
    din4150_rig::Rig building{din4150_rig::Options(132)};
    wind3834_rig::Rig wind{wind3834_rig::Options(173)};
};

WindowsT& Windows() {
    static std::unique_ptr<WindowsT> windows = std::make_unique<WindowsT>();
    return *windows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> lines = InputLines(data, size);
    WindowsT& windows = Windows();
    Feed(windows.wholeBody, lines);
    Feed(windows.handArm, lines);
    Feed(windows.ship, lines);
    Feed(windows.building, lines);
    Feed(windows.wind, lines);
    return 0;
}
