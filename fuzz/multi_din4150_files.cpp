// The event files of the building-vibration window read back. The first
// byte chooses: bits 0-1 the reader (0 the start header, 1 a fresh envelope
// load, 2 a fresh load extended by time-range requests, 3 the event
// spectrum), bits 2-4 the range asked for, bit 5 the user's decimal mark
// (comma or point). The rest is the file. Every reader answers 0, 4 or 5,
// leaves the file and the user's settings as they were, and keeps its
// counts within its buffers; a failed extension keeps the envelope held.
#include "Din4150Rig.h"
#include "FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

TForm_Pellam4150& Window() {
    static std::unique_ptr<din4150_rig::Rig> rig = [] {
        auto r = std::make_unique<din4150_rig::Rig>(din4150_rig::Options(132));
        // The time charts are served only while a spectrum is held.
        const std::string spectrum = "Abtastrate = 1000.0 Werte\r\n"
                                     "+1.0000000e+00\t+1.0000e+00\t+2.0000e+00\t+3.0000e+00\r\n";
        const UnicodeString path = fuzz::WriteFile(
            "Event_0_fft.dat", reinterpret_cast<const std::uint8_t*>(spectrum.data()),
            spectrum.size());
        Check(r->form->LoadEventSpectrum(path) == 0);
        return r;
    }();
    return *rig->form;
}

// Ranges in seconds: whole, inside, before the data, beyond it, reversed,
// one point, far out, negative.
const float Ranges[8][2] = {{0, 1e9f},  {9.76f, 9.8f}, {0, 50},       {1e5f, 2e5f},
                            {110, 100}, {100, 100},    {-1e9f, 1e9f}, {-5, 0.5f}};

bool EnvelopeSound(const TForm_Pellam4150& w) {
    if (w.envelope_count < 0 || w.envelope_count > TForm_Pellam4150::EnvelopeCapacity ||
        w.envelope_count % 2 != 0)
        return false;
    for (int i = 1; i < w.envelope_count; ++i)
        if (w.envelope_times[i] < w.envelope_times[i - 1])
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    TForm_Pellam4150& w = Window();
    const std::uint8_t choice = data[0];
    const TFormatSettings saved = UserFormatSettings();
    TFormatSettings fs = TFormatSettings::German();
    fs.ShortDateFormat = "dd.MM.yyyy";
    fs.LongTimeFormat = "hh:mm:ss";
    if (!(choice & 0x20))
        fs.DecimalSeparator = u'.';
    SetUserFormatSettings(fs);
    const int reader = choice & 3;
    const float* range = Ranges[(choice >> 2) & 7];
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const UnicodeString path =
        fuzz::WriteFile(reader == 3 ? "Event_1_fft.dat" : "Event_1.dat", data + 1, size - 1);

    if (reader == 0) {
        double seconds = -1;
        const int r = TForm_Pellam4150::ReadTimeDataFile(path, 46375.5, &seconds);
        Check(r == 0 || r == 5);
    } else if (reader == 3) {
        const int r = w.LoadEventSpectrum(path);
        Check(r == 0 || r == 5);
        Check(w.spectrum_count >= 0 && w.spectrum_count < TForm_Pellam4150::SpectrumCapacity);
    } else {
        const int r = w.LoadTimeData(path, range[0], range[1], true);
        Check(r == 0 || r == 5);
        Check(EnvelopeSound(w));
        if (r != 0)
            Check(w.envelope_count == 0);
        if (reader == 2 && r == 0 && w.envelope_count > 0) {
            w.shown_time_data_file = path;
            const double day = 86400.0;
            const double spans[3][2] = {{w.loaded_from - 1.0, w.loaded_to + 1.0},
                                        {w.loaded_to, w.loaded_to + 5.0},
                                        {0, 1e6}};
            for (const auto& span : spans) {
                w.RequestTimeRange(span[0] / day, span[1] / day);
                Check(EnvelopeSound(w) && w.envelope_count > 0);
            }
            // An extension that fails leaves what is held.
            const int held = w.envelope_count;
            const double first = w.envelope_times[0];
            const int e = w.LoadTimeData(path, range[0], range[1], false);
            Check(e == 0 || e == 5);
            if (e != 0)
                Check(w.envelope_count == held && w.envelope_times[0] == first);
            Check(EnvelopeSound(w));
        }
    }
    Check(fuzz::Folder().read(reader == 3 ? "Event_1_fft.dat" : "Event_1.dat") == bytes);
    Check(UserFormatSettings().ShortDateFormat == fs.ShortDateFormat);
    SetUserFormatSettings(saved);
    return 0;
}
