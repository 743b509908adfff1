// Writes the seeds of the instrument_settings fuzz target into the folder
// given: the settings each instrument window writes after its creation, for
// every type its plug-in module offers, behind the byte that chooses the window,
// type and pass. Every seed is read back by a new window of its kind first.
//   fuzz_seeds_instrument_settings fuzz/corpus/instrument_settings
#include "InstrumentSettingsWindows.h"
#include "SeedFolder.h"
#include "TempDir.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace seeds {

bool failed = false;

std::string Text(const TStringList& lines) {
    std::string text;
    for (int i = 0; i < lines.Count(); ++i)
        text += lines[i].ToUtf8() + "\n";
    return text;
}

void Seed(const std::string& folder, const std::string& name, instrument_settings::WindowT window,
          unsigned variant, std::uint8_t extra = 0) {
    using namespace instrument_settings;
    const bool microphones = (extra & Microphones) != 0;
    TStringList written;
    {
        Rig rig(window, variant, microphones);
        if (rig.form->VirtF(200, &written) != 0 || written.Count() == 0) {
            std::fprintf(stderr, "seed not written: %s\n", name.c_str());
            failed = true;
            return;
        }
    }
    Rig reader(window, variant, microphones);
    reader.Apply(written, 1);
    TStringList again;
    if (reader.form->VirtF(200, &again) != 0 || again.Count() == 0) {
        std::fprintf(stderr, "seed not read back: %s\n", name.c_str());
        failed = true;
        return;
    }
    const auto choice = static_cast<std::uint8_t>(window | VariantBits(variant) | extra);
    WriteFileBytes(folder + "/" + name, std::string(1, static_cast<char>(choice)) + Text(written));
}

} // namespace seeds

int main(int argc, char** argv) {
    using namespace seeds;
    using namespace instrument_settings;
    const std::optional<std::string> made = SeedFolder(argc, argv);
    if (!made)
        return 2;
    const std::string& folder = *made;

    for (unsigned v = 0; v < 3; ++v) {
        const std::string n = std::to_string(v);
        Seed(folder, "meter_" + n, Meter, v);
        Seed(folder, "analyzer_" + n, Analyzer, v);
        Seed(folder, "recorder_" + n, Recorder, v);
        Seed(folder, "scope_" + n, Scope, v);
    }
    for (unsigned v = 0; v < 2; ++v) {
        const std::string n = std::to_string(v);
        Seed(folder, "logger_" + n, Logger, v);
        Seed(folder, "order_" + n, OrderAnalyzer, v);
        Seed(folder, "analyzer3d_" + n, Analyzer3D, v);
    }
    Seed(folder, "band_0", BandAnalyzer, 0);
    // Microphones open the acoustic settings; passes 0 and 3 read parts of
    // the same lines.
    Seed(folder, "meter_microphones", Meter, 0, Microphones);
    Seed(folder, "analyzer_microphones", Analyzer, 0, Microphones);
    Seed(folder, "band_microphones", BandAnalyzer, 0, Microphones);
    Seed(folder, "recorder_microphones", Recorder, 0, Microphones);
    Seed(folder, "logger_microphones", Logger, 0, Microphones);
    Seed(folder, "analyzer_pass0", Analyzer, 0, PassBits(1));
    Seed(folder, "analyzer_pass3", Analyzer, 0, PassBits(2));
    Seed(folder, "recorder_pass3", Recorder, 0, PassBits(2));
    return failed ? 1 : 0;
}
