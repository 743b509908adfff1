// The instruments' stored window settings: the first byte chooses the
// window (bits 0-2: meter, FFT analyzer, chart recorder, oscilloscope, data
// logger, order analyzer, band analyzer, analyzer with 3D views), its type
// among those its plug-in module offers (bits 5-6), the settings pass (bits
// 3-4) and microphones in place of accelerometers (bit 7); the rest, cut into
// lines, is read as that pass by a window on the scripted device.
// The window must then still write its settings, read back what it wrote and
// write them again.
// Windows are built once per process, one per window, type and sensor kind,
// and before each input read the settings they wrote new as passes 0 and 1.
#include "InstrumentSettingsWindows.h"
#include "ShortAllocationStacks.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

TStringList InputLines(const std::uint8_t* data, std::size_t size) {
    TStringList lines;
    std::string line;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n') {
            lines.Add(UnicodeString::FromUtf8(line));
            line.clear();
        } else if (c != '\r' && c != '\0') {
            line += c;
        }
    }
    if (!line.empty())
        lines.Add(UnicodeString::FromUtf8(line));
    return lines;
}

// Pass 2 switches a stored run on (and would start recording into stored
// folders); the target keeps to the passes that read. These switch the
// meter on too when the lines say it was on: it is then switched off.
constexpr unsigned kPasses[4] = {1, 0, 3, 1};

// A window with the settings it wrote when new.
struct KeptRig {
    KeptRig(instrument_settings::WindowT window, unsigned variant, bool microphones)
        : rig(window, variant, microphones), fresh(rig.Written()) {}
    // Back to the settings written new.
    void Reset() {
        TStringList lines = fresh;
        rig.Apply(lines, 0);
        rig.Apply(lines, 1);
    }
    instrument_settings::Rig rig;
    const TStringList fresh;
};

// The windows, built on first use and kept: ending one would end the
// engine's sync registry under the others.
instrument_settings::Rig& RigFor(instrument_settings::WindowT window, unsigned variant,
                                 bool microphones) {
    using KeyT = std::tuple<instrument_settings::WindowT, unsigned, bool>;
    static auto* kept = new std::map<KeyT, std::unique_ptr<KeptRig>>;
    const KeyT key{window, instrument_settings::TypeOf(window, variant), microphones};
    auto it = kept->find(key);
    if (it == kept->end())
        return kept->emplace(key, std::make_unique<KeptRig>(window, variant, microphones))
            .first->second->rig;
    it->second->Reset();
    return it->second->rig;
}

void Feed(instrument_settings::WindowT window, std::uint8_t choice, TStringList& lines) {
    instrument_settings::Rig& rig =
        RigFor(window, (choice >> 5) & 3, (choice & instrument_settings::Microphones) != 0);
    rig.Apply(lines, kPasses[(choice >> 3) & 3]);
    if (rig.form->SwitchedOn)
        Check(rig.SwitchOff() == 0);
    Check(!rig.form->SwitchedOn);
    TStringList written;
    Check(rig.form->VirtF(200, &written) == 0);
    Check(written.Count() > 0);
    rig.Apply(written, 1);
    TStringList again;
    Check(rig.form->VirtF(200, &again) == 0);
    Check(again.Count() > 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    TStringList lines = InputLines(data + 1, size - 1);
    Feed(static_cast<instrument_settings::WindowT>(data[0] & 7), data[0], lines);
    return 0;
}
