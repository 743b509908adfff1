// The whole-body window with spectra (type 161) set up for its benchmarks:
// three axes on the scripted device at 96000 samples per second, 10 frames
// per second, ISO 2631-1 health on the seat, endless, a few tones per axis
// in the whole-body range, run past the spectrum wait so every display
// refresh draws spectra and fills the peak tables.
#pragma once

#include "ModeWindowRig.h"
#include "TempDir.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace pellam_multi_bench {

using WholeBodyRig = mode_rig::ModeRig<TForm_Pellam2631>;

constexpr double kFrameRate = 10.0;
constexpr double kSampleRate = 96000.0;
// ISO 2631-1 health, seated, seat: Wd on X and Y, Wk on Z.
constexpr int kSeatHealthMode = 13;

// Null with the reason when a step did not take.
inline std::unique_ptr<WholeBodyRig> Prepare(std::string& error) {
    pellam_multi_rig::RigOptions options = mode_rig::ModeRigOptions(161);
    options.sampleRate = kSampleRate;
    options.frameRate = kFrameRate;
    auto rig = std::make_unique<WholeBodyRig>(options);
    rig->PrecomputeTones();
    mode_rig::AssignAll(*rig);
    mode_rig::Choose(*rig, kSeatHealthMode);
    rig->Apply({"DurationInfinite=1", "StartDelay=2"});
    const double tones[3][2] = {{0.4, 4.0}, {0.3, 8.0}, {0.8, 12.5}};
    for (int a = 0; a < 3; ++a) {
        const double amplitude = tones[a][0];
        const double frequency = tones[a][1];
        rig->SetTones(a, {{amplitude, frequency, 0.0}, {0.1 * amplitude, 3.0 * frequency, 0.0}});
    }
    // The storage file of the run goes to a folder of the benchmark's own,
    // never the user's data folder.
    static const TempDirT folder("multibench");
    rig->form->storageFolder = folder.upath() + "/";
    rig->Command(400);
    if (!rig->form->SwitchedOn) {
        error = "the window did not start";
        return nullptr;
    }
    return rig;
}

inline std::unique_ptr<WholeBodyRig> Prepare(benchmark::State& state) {
    std::string error;
    std::unique_ptr<WholeBodyRig> rig = Prepare(error);
    if (!rig)
        state.SkipWithError(error.c_str());
    return rig;
}

} // namespace pellam_multi_bench
