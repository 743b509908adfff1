// The multichannel meter's stored window settings: byte 0 modulo 5 chooses a
// whole-body, a hand-arm, a ship, a building-vibration or a wind-turbine
// window, each built once per process on the scripted device; the rest, cut
// into lines, is read as a stored settings pass (stage 1) by that window,
// which then writes its settings again, and once written, reading what it
// wrote must give the same lines.
#include "Din4150Rig.h"
#include "FuzzLines.h"
#include "ModeWindowRig.h"
#include "ShortAllocationStacks.h"
#include "Wind3834Rig.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using fuzz::Check;
using fuzz::InputLines;

// The lines stay in the window's own strings from one pass to the next: a
// trip through UTF-8 for each pass only converted the same text again. Their
// bytes are compared in one call each, not character by character.
bool SameLines(const TStringList& a, const TStringList& b) {
    if (a.Count() != b.Count())
        return false;
    for (int i = 0; i < a.Count(); ++i) {
        const std::u16string& x = a[i].u16();
        const std::u16string& y = b[i].u16();
        if (x.size() != y.size() ||
            std::memcmp(x.data(), y.data(), x.size() * sizeof(char16_t)) != 0)
            return false;
    }
    return true;
}

// A stored run start would measure on: the round trip is taken with the
// window idle. The reader copies the lines for itself: they are not copied
// here.
template <class Rig> TStringList ReadAndWrite(Rig& rig, TStringList& lines) {
    rig.Apply(lines, 1);
    if (rig.form->SwitchedOn)
        rig.form->VirtF(401, nullptr);
    return rig.Written();
}

// A window with the settings it wrote when new.
template <class Rig> struct KeptT {
    template <class Options> explicit KeptT(Options options) : rig(options), fresh(rig.Written()) {}
    Rig rig;
    // Only read from: the rig's reader takes a list it could write to.
    TStringList fresh;
};

// Back to the settings written new, the window reads the lines. A report
// variable read back always has a font, also when its lines had none (a
// picture variable): the first pass may add its font lines, after which what
// is written must read back the same.
template <class Rig> void Feed(KeptT<Rig>& kept, TStringList& lines) {
    Rig& rig = kept.rig;
    rig.Apply(kept.fresh, 1);
    TStringList first = ReadAndWrite(rig, lines);
    TStringList written = ReadAndWrite(rig, first);
    Check(SameLines(ReadAndWrite(rig, written), written));
}

struct WindowsT {
    KeptT<mode_rig::ModeRig<TForm_Pellam2631>> wholeBody{mode_rig::ModeRigOptions(161)};
    KeptT<mode_rig::ModeRig<TForm_Pellam5349>> handArm{mode_rig::ModeRigOptions(141)};
    KeptT<mode_rig::ModeRig<TForm_Pellam20283>> ship{mode_rig::ModeRigOptions(154)};
    KeptT<din4150_rig::Rig> building{din4150_rig::Options(132)};
    KeptT<wind3834_rig::Rig> wind{wind3834_rig::Options(173)};
};

WindowsT& Windows() {
    static std::unique_ptr<WindowsT> windows = std::make_unique<WindowsT>();
    return *windows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    TStringList lines;
    for (const std::string& line : InputLines(data + 1, size - 1))
        lines.Add(UnicodeString::FromUtf8(line));
    WindowsT& windows = Windows();
    switch (data[0] % 5) {
    case 0:
        Feed(windows.wholeBody, lines);
        break;
    case 1:
        Feed(windows.handArm, lines);
        break;
    case 2:
        Feed(windows.ship, lines);
        break;
    case 3:
        Feed(windows.building, lines);
        break;
    default:
        Feed(windows.wind, lines);
        break;
    }
    return 0;
}
