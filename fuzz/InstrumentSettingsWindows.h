// The instrument windows the instrument_settings target and its seed
// generator build: each made by its own plug-in module, loaded the way the
// manager loads it (the analyzers' modules hold classes of the same name, so
// they cannot share one program), and driven on the shared rig at a rate its
// own tests use, as one of the types the module offers.
#pragma once

#include "InstrumentRig.h"
#include "PluginModule.h"
#include "VAZInstrument.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace instrument_settings {

// The window bits of the first input byte.
enum WindowT : std::uint8_t {
    Meter = 0,
    Analyzer = 1,
    Recorder = 2,
    Scope = 3,
    Logger = 4,
    OrderAnalyzer = 5,
    BandAnalyzer = 6,
    Analyzer3D = 7,
};
constexpr int kWindows = 8;

// The other bits: the pass selector (0: pass 1, 1: pass 0, 2: pass 3), the
// type among the module's and microphones on the inputs.
constexpr std::uint8_t PassBits(unsigned selector) {
    return static_cast<std::uint8_t>((selector & 3) << 3);
}
constexpr std::uint8_t VariantBits(unsigned variant) {
    return static_cast<std::uint8_t>((variant & 3) << 5);
}
constexpr std::uint8_t Microphones = 0x80;

// The modules stay loaded for the whole process.
inline PluginModule& Module(WindowT window) {
    static const char* const paths[kWindows] = {
        PX_FUZZ_MODULE_Pellam,     PX_FUZZ_MODULE_Fennic,   PX_FUZZ_MODULE_Rivlo,
        PX_FUZZ_MODULE_Oskel,      PX_FUZZ_MODULE_Tabrin,   PX_FUZZ_MODULE_FennicSpeed,
        PX_FUZZ_MODULE_FennicBand, PX_FUZZ_MODULE_Fennic3D,
    };
    static PluginModule* modules = new PluginModule[kWindows];
    PluginModule& module = modules[window];
    if (!module.handle && !module.Load(paths[window])) {
        std::fprintf(stderr, "%s: %s\n", paths[window], module.error.c_str());
        std::abort();
    }
    return module;
}

// The module's type at variant, wrapping round its list.
inline unsigned TypeOf(WindowT window, unsigned variant) {
    PluginModule& module = Module(window);
    int count = 0;
    while (module.GetInstrument(count) >= 0)
        ++count;
    if (count == 0)
        std::abort();
    return static_cast<unsigned>(module.GetInstrument(static_cast<int>(variant) % count));
}

// The window the next rig builds.
inline WindowT& NextWindow() {
    static WindowT window = Meter;
    return window;
}

// The rig's window: one the module made, with the module's own version.
class PluginWindowT {
public:
    explicit PluginWindowT(TComponent* owner)
        : window(static_cast<TForm_VAZInstrument*>(Module(NextWindow()).Create(owner, 0))),
          SwitchedOn(window->SwitchedOn) {}
    ~PluginWindowT() { delete window; }
    PluginWindowT(const PluginWindowT&) = delete;
    PluginWindowT& operator=(const PluginWindowT&) = delete;

    void SetMajorVersion(int) {}
    void SetMinorVersion(int) {}
    int VirtF(int code, void* arg) { return window->VirtF(code, arg); }

    TForm_VAZInstrument* window;
    bool& SwitchedOn;
};

struct OptionsT {
    unsigned type = 0;
    int inputs = 4;
    double sampleRate = 2048.0;
    double frameRate = 8.0;
    std::uint8_t filterOrder = 4;
    bool microphones = false;
    double cutOff = 40000.0;
    std::size_t exportArea = 0;
};

using RigBaseT = instrument_rig::InstrumentRigT<PluginWindowT, OptionsT>;

// The rates of each window's own tests.
inline OptionsT OptionsFor(WindowT window, unsigned variant, bool microphones) {
    OptionsT options;
    options.type = TypeOf(window, variant);
    options.microphones = microphones;
    switch (window) {
    case Meter:
    case OrderAnalyzer:
        options.sampleRate = 10000.0;
        options.frameRate = 10.0;
        break;
    case Scope:
    case Logger:
        options.sampleRate = instrument_rig::RigDevice::kHighestRate;
        break;
    case BandAnalyzer:
        options.sampleRate = 4000.0;
        options.frameRate = 10.0;
        break;
    default:
        break;
    }
    return options;
}

// A window of the kind, type (variant) and inputs given after its creation
// commands.
class Rig : public RigBaseT {
public:
    Rig(WindowT window, unsigned variant, bool microphones)
        : RigBaseT((NextWindow() = window, OptionsFor(window, variant, microphones))) {}
};

} // namespace instrument_settings
