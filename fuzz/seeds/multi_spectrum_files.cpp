// Writes the seeds of the multi_spectrum_files fuzz target into the folder
// given: files made by the meter's own writers (a ship and a whole-body
// window's event spectrum, wind time-data and spectrum files under either
// decimal mark), each behind the byte that chooses its reader. Every seed is
// read back first, so that none stops at a header the reader refuses.
//   fuzz_seeds_multi_spectrum_files fuzz/corpus/multi_spectrum_files
#include "EventSpectrumFile.h"
#include "ModeWindowRig.h"
#include "PellamModeWindowImpl.h"
#include "SeedFolder.h"
#include "TempDir.h"
#include "WindDataFiles.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace seeds {

constexpr double Pi = 3.14159265358979323846;

// The reader bytes, as the target reads them.
enum : std::uint8_t {
    // The two low bits pick the reader, the range index sits above them, and the three flags have
    // a bit of their own each. TimeRequests with Comma and range 2 gives 2 | 0x20 | 8 = 0x2A.
    HumanSpectrum = 0,
    TimeFirstLoad = 1,
    TimeRequests = 2,
    WindSpectrum = 3,
    Comma = 0x20,
    SmallBuffers = 0x40,
    ThroughWindow = 0x80,
};
constexpr std::uint8_t RangeBits(int index) {
    // An index up to 7 stays below the Comma bit; a larger one would run into the flags.
    return static_cast<std::uint8_t>(index << 2);
}

// The user's settings the target sets for the byte's decimal mark.
TFormatSettings Settings(bool comma) {
    // The German settings already bring the comma, so only the point has to be put in. Date and
    // time formats are fixed here so that both marks differ in nothing else.
    TFormatSettings fs = TFormatSettings::German();
    fs.ShortDateFormat = "dd.MM.yyyy";
    fs.LongTimeFormat = "hh:mm:ss";
    if (!comma)
        fs.DecimalSeparator = u'.';
    return fs;
}

// Set by any seed that fails; the remaining seeds are still tried, and main turns it into the exit
// code.
bool failed = false;

void Fail(const std::string& what) {
    std::fprintf(stderr, "seed not written: %s\n", what.c_str());
    failed = true;
}

void Keep(const std::string& folder, const std::string& name, std::uint8_t choice,
          const std::string& bytes) {
    // The choice byte comes first and the file's bytes follow unchanged.
    WriteFileBytes(folder + "/" + name, std::string(1, static_cast<char>(choice)) + bytes);
}

// An event spectrum of a mode window as the end of a run writes it.
template <class Window>
void HumanSeed(const std::string& folder, const std::string& name, std::uint8_t choice,
               unsigned type, double spacing) {
    // The window's writer is handed no format settings, so the user's are swapped for the seed's
    // decimal mark and put back at the end.
    const TFormatSettings saved = UserFormatSettings();
    SetUserFormatSettings(Settings((choice & Comma) != 0));
    TempDirT dir("pxseeds");
    mode_rig::ModeRig<Window> rig(mode_rig::ModeRigOptions(type));
    auto& w = *rig.form;
    MeasurementModeT mode(258);
    // The window only borrows the mode. As mode is declared after rig it is destroyed first, which
    // is why the pointer is cleared once the file is written.
    w.currentMode = &mode;
    w.storageFolder = dir.upath() + "/";
    const int lines = 600;
    for (int a = 0; a < 3; ++a) {
        auto& ch = *w.AxisChannels[a];
        ch.Spectrum1 = std::make_unique<float[]>(lines);
        ch.Spectrum2 = std::make_unique<float[]>(lines);
        for (int i = 0; i < lines; ++i) {
            // The first spectrum runs from 0 to 2 times the axis number and is not negative; the
            // second runs from -1 to 2 times it, so negative values get written too. The factor a
            // + 1 keeps the axes apart.
            ch.Spectrum1[static_cast<std::size_t>(i)] =
                static_cast<float>((a + 1) * (1 + std::cos(0.3 * i)));
            ch.Spectrum2[static_cast<std::size_t>(i)] =
                static_cast<float>((a + 1) * 0.5 * ((i % 7) - 2));
        }
        // The counts must match the 600 values allocated above, since they tell how far the arrays
        // reach.
        ch.SpectrumLines1 = ch.SpectrumLines2 = lines;
        ch.LineSpacing1 = ch.LineSpacing2 = spacing;
        ch.SpectrumScale1 = ch.SpectrumScale2 = 0.001;
        ch.SpectrumRate1 = ch.SpectrumRate2 = 800.0;
    }
    // The path has to be made before the write; the same path is read back below.
    w.MakeEventSpectrumPath();
    w.WriteEventSpectrumFile();
    w.currentMode = nullptr;
    const std::string bytes = ReadFileBytes(w.EventSpectrumPath.ToUtf8());
    EventSpectrumDataT data;
    // Parsed while the seed's settings are still in force. A spectrum of fewer than two lines
    // counts as a failure and is not kept.
    ParseEventSpectrumBytes(bytes, data);
    if (data.lines < 2)
        Fail(name);
    else
        Keep(folder, name, choice, bytes);
    SetUserFormatSettings(saved);
}

// A band's time data: rate samples per second for the seconds given.
void TimeSeed(const std::string& folder, const std::string& name, std::uint8_t choice, double rate,
              double seconds) {
    const TFormatSettings fs = Settings((choice & Comma) != 0);
    TempDirT dir("pxseeds");
    const std::string path = dir.file("Event_1.dat");
    // The product is cut to a whole number: 400 per second for 0.4 s gives 160 samples.
    const int n = static_cast<int>(rate * seconds);
    std::vector<float> axes[3];
    for (int i = 0; i < n; ++i) {
        const double t = i / rate;
        // The columns differ in size by factors of about 100 and 10, and the fastest tone, 173 Hz,
        // stays below half of the lowest rate used, 400 per second.
        axes[0].push_back(static_cast<float>(std::sin(2 * Pi * 37 * t) + 0.1 * std::sin(t)));
        axes[1].push_back(static_cast<float>(0.01 * std::cos(2 * Pi * 3.3 * t)));
        axes[2].push_back(static_cast<float>(-1e-3 * std::sin(2 * Pi * 173 * t + 1)));
    }
    std::FILE* file = nullptr;
    // A constant start instead of the present time, so that it does not vary from run to run.
    const TDateTime start = EncodeDateTime(2026, 6, 30, 14, 5, 9, 0);
    if (OpenWindTimeFile(nullptr, &file, UnicodeString(path), rate, start, 0, 0, fs) != 0)
        return Fail(name);
    // The writer gets the running value by address, starting at 0, and the step between samples,
    // 0.001 at 1000 per second.
    double running = 0;
    const float* columns[3] = {axes[0].data(), axes[1].data(), axes[2].data()};
    const float one[3] = {1, 1, 1};
    const int w = WriteWindTimeLines(file, columns, one, n, &running, 1.0 / rate, fs);
    // Closed before the write's result is looked at, so a failed write takes this path too and the
    // reader meets a finished file.
    CloseTruncatedFile(&file, std::ftell(file));
    WindTimeDataT data;
    // The read is tried only after a successful write, with the same settings, as the decimal mark
    // must agree.
    if (w != 0 || ReadWindTimeData(data, UnicodeString(path), 0, 5, true, fs) != 0)
        return Fail(name);
    Keep(folder, name, choice, ReadFileBytes(path));
}

// A band's spectrum of lines lines at spacing Hz, in mm/s.
void SpectrumSeed(const std::string& folder, const std::string& name, std::uint8_t choice,
                  int lines, double spacing) {
    const TFormatSettings fs = Settings((choice & Comma) != 0);
    TempDirT dir("pxseeds");
    const std::string path = dir.file("Event_1_fft.dat");
    std::vector<float> amplitudes[3];
    WindSpectrumSourceT source;
    for (int a = 0; a < 3; ++a) {
        // The small offset pushes the values near the cosine's minimum below zero. On the first
        // axis they lie between about -1e-5 and 1.9e-4, which the multiplier of 1000 turns into
        // -0.01 and 0.19.
        for (int i = 0; i < lines; ++i)
            amplitudes[a].push_back(
                static_cast<float>((a + 1) * 1e-4 * (1 + std::cos(0.1 * i)) - 1e-5));
        // The pointer is taken once the vector is full, because growing could move its storage;
        // the vectors must outlive the write.
        source.amplitudes[a] = amplitudes[a].data();
        source.lineCounts[a] = lines;
        source.multipliers[a] = 1000.0f;
    }
    source.lineSpacing = spacing;
    // With 60 lines at 0.5 Hz this is 29 Hz, one spacing below the last line when the first is at
    // 0 Hz.
    source.upperFrequency = spacing * (lines - 2);
    std::FILE* file = nullptr;
    if (OpenWindSpectrumFile(nullptr, &file, UnicodeString(path), 2048.0, 1, 1, fs) != 0)
        return Fail(name);
    const int w = WriteWindSpectrumLines(file, source, fs);
    CloseTruncatedFile(&file, std::ftell(file));
    WindSpectrumT spectrum;
    // Checked from left to right, so the line count is looked at only after a successful read.
    if (w != 0 || ReadWindSpectrumFile(spectrum, UnicodeString(path), fs) != 0 ||
        spectrum.lineCount < 2)
        return Fail(name);
    Keep(folder, name, choice, ReadFileBytes(path));
}

} // namespace seeds

int main(int argc, char** argv) {
    using namespace seeds;
    const std::optional<std::string> made = SeedFolder(argc, argv);
    if (!made)
        return 2;
    const std::string& folder = *made;

    HumanSeed<TForm_Pellam20283>(folder, "human_ship_point", HumanSpectrum, 154, 10.0);
    HumanSeed<TForm_Pellam2631>(folder, "human_whole_body_comma", HumanSpectrum | Comma, 161, 8.0);
    // Takes the same window, type and spacing as the seed before; only the 0x80 bit of the choice
    // differs, which makes it 0xA0 instead of 0x20.
    HumanSeed<TForm_Pellam2631>(folder, "human_window_comma", HumanSpectrum | Comma | ThroughWindow,
                                161, 8.0);
    HumanSeed<TForm_Pellam20283>(folder, "human_window_point", HumanSpectrum | ThroughWindow, 154,
                                 10.0);

    // 1000 and 2000 values per second take blocks of 2 and 4 samples, 400
    // one sample per block.
    TimeSeed(folder, "time_first_load_point", TimeFirstLoad | RangeBits(0), 1000.0, 0.3);
    TimeSeed(folder, "time_first_load_inside_comma", TimeFirstLoad | Comma | RangeBits(2), 2000.0,
             0.15);
    TimeSeed(folder, "time_requests_inside_point", TimeRequests | RangeBits(2), 1000.0, 0.3);
    TimeSeed(folder, "time_requests_slow_comma", TimeRequests | Comma | RangeBits(2), 400.0, 0.4);
    // 2000 per second for 0.2 s gives 400 samples, or 100 blocks of 4.
    TimeSeed(folder, "time_requests_small_buffers", TimeRequests | SmallBuffers | RangeBits(2),
             2000.0, 0.2);
    TimeSeed(folder, "time_first_load_small_whole_comma",
             TimeFirstLoad | SmallBuffers | Comma | RangeBits(1), 1000.0, 0.2);

    SpectrumSeed(folder, "wind_spectrum_point", WindSpectrum, 60, 0.5);
    SpectrumSeed(folder, "wind_spectrum_comma", WindSpectrum | Comma, 40, 2.0);
    // 1 means that at least one seed failed, while 2 above means that there was no folder to write
    // to.
    return failed ? 1 : 0;
}
