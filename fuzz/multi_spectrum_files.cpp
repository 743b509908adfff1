// The spectrum and band data files of the multichannel meter's human, ship
// and wind-turbine windows read back. The first byte chooses: bits 0-1 the
// reader (0 the human and ship event spectrum, 1 a first load of a wind
// time-data file, 2 a first load followed by the time chart's range
// requests, 3 the wind spectrum), bits 2-4 the range of a first load, bit 5
// the user's decimal mark (comma or point), bit 6 small point buffers for
// the time data, bit 7 the event spectrum read through a whole-body window's
// Analyse page. The rest is the file. Every reader answers one of its codes,
// keeps its counts within its buffers and its display points in time order,
// leaves every file and the user's settings as they were.
#include "EventSpectrumFile.h"
#include "FuzzFiles.h"
#include "ModeWindowRig.h"
#include "WindDataFiles.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

TForm_Pellam2631& Window() {
    static std::unique_ptr<mode_rig::ModeRig<TForm_Pellam2631>> rig =
        std::make_unique<mode_rig::ModeRig<TForm_Pellam2631>>(mode_rig::ModeRigOptions(161));
    return *rig->form;
}

// First-load ranges in seconds: the chart's first five seconds, the whole
// file, inside, beyond the data, reversed, one point, far out, infinite.
const float Ranges[8][2] = {{0, 5},       {0, 1e9f},    {0.05f, 0.1f}, {1e5f, 2e5f},
                            {0.2f, 0.1f}, {0.1f, 0.1f}, {-1e9f, 1e9f}, {0, INFINITY}};

void CheckSpectrum(const EventSpectrumDataT& d) {
    Check(d.capacity >= 0 && d.lines >= 0 && (d.lines == 0 || d.lines < d.capacity));
    for (const auto& column : d.columns)
        Check(column.size() == static_cast<std::size_t>(d.capacity));
    if (d.lines > 0)
        Check(std::isfinite(d.lineSpacing) && d.lineSpacing > 0);
}

// Counts within the buffers, points in pairs at their block's time, in time
// order, and the loaded span the points'.
void CheckPoints(const WindTimeDataT& d) {
    Check(d.pointCount >= 0 && d.pointCount <= d.capacity && d.pointCount % 2 == 0);
    if (d.pointCount == 0)
        return;
    Check(d.times && d.values[0] && d.values[1] && d.values[2]);
    for (int i = 1; i < d.pointCount; ++i) {
        Check(d.times[i] >= d.times[i - 1]);
        if (i % 2 == 1)
            Check(d.times[i] == d.times[i - 1]);
    }
    Check(d.loadedFrom == d.times[0] && d.loadedTo >= d.times[d.pointCount - 1]);
}

void CheckWindSpectrum(const WindSpectrumT& s) {
    Check(s.capacity >= 0 && s.lineCount >= 0 && (s.lineCount == 0 || s.lineCount < s.capacity));
    for (const auto& a : s.amplitudes)
        Check(s.capacity == 0 || a);
    // The lines beyond those read keep their floor.
    for (const auto& a : s.amplitudes)
        for (int i = s.lineCount + 1; i < s.capacity; ++i)
            Check(a[i] == 1e-35f);
}

void ReadHuman(const UnicodeString& path, bool throughWindow) {
    EventSpectrumDataT d;
    Check(ReadEventSpectrumData(path, d) == 0);
    CheckSpectrum(d);
    if (!throughWindow)
        return;
    TForm_Pellam2631& w = Window();
    Check(w.ReadEventSpectrumFile(path) == 0);
    for (auto* channel : w.AxisChannels) {
        Check(channel->SpectrumLines1 == d.lines && channel->SpectrumLines2 == d.lines);
        Check(channel->Spectrum1 && channel->Spectrum2);
    }
}

void ReadTime(const UnicodeString& path, const float* range, bool requests, bool small) {
    WindTimeDataT d;
    if (small) {
        d.capacity = 64;
        d.sideCapacity = 16;
    }
    const int r = ReadWindTimeData(d, path, range[0], range[1], true);
    Check(r == 0 || r == 5);
    CheckPoints(d);
    if (r == 0)
        Check(d.pointCount > 0);
    if (!requests || r != 0)
        return;
    const double day = 86400.0;
    const double spans[5][2] = {{d.loadedFrom - 1.0, d.loadedTo + 1.0},
                                {d.loadedTo, d.loadedTo + 5.0},
                                {0, 1e6},
                                {d.firstTime, d.firstTime + 0.01},
                                {601, 700}};
    for (const auto& span : spans) {
        const int held = d.pointCount;
        const int q = ReadWindTimeRange(d, path, span[0] / day, span[1] / day);
        Check(q == 0 || q == 1);
        CheckPoints(d);
        // A request joins at most two loads, each within its sides.
        Check(d.pointCount >= held && d.pointCount - held <= 4 * std::max(0, d.sideCapacity));
    }
    // A range load asked for directly: the held points stay the first.
    const int held = d.pointCount;
    const float first = d.times[0];
    const int e = ReadWindTimeData(d, path, d.firstTime, d.endTime, false);
    Check(e == 0 || e == 5);
    CheckPoints(d);
    Check(d.pointCount >= held && (d.times[0] <= first));
}

void ReadWindSpectrum(const UnicodeString& path) {
    WindSpectrumT s;
    Check(ReadWindSpectrumFile(s, path) == 0);
    CheckWindSpectrum(s);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t choice = data[0];
    const int reader = choice & 3;
    if (reader == 0 && (choice & 0x80))
        Window();
    const TFormatSettings saved = UserFormatSettings();
    TFormatSettings fs = TFormatSettings::German();
    fs.ShortDateFormat = "dd.MM.yyyy";
    fs.LongTimeFormat = "hh:mm:ss";
    if (!(choice & 0x20))
        fs.DecimalSeparator = u'.';
    SetUserFormatSettings(fs);

    const UnicodeString path = fuzz::WriteFile(
        reader == 1 || reader == 2 ? "Event_1.dat" : "Event_1_fft.dat", data + 1, size - 1);
    const std::map<std::string, std::string> before = fuzz::Snapshot();
    if (reader == 0)
        ReadHuman(path, (choice & 0x80) != 0);
    else if (reader == 3)
        ReadWindSpectrum(path);
    else
        ReadTime(path, Ranges[(choice >> 2) & 7], reader == 2, (choice & 0x40) != 0);

    Check(fuzz::Snapshot() == before);
    const TFormatSettings& now = UserFormatSettings();
    Check(now.DecimalSeparator == fs.DecimalSeparator && now.DateSeparator == fs.DateSeparator &&
          now.ShortDateFormat == fs.ShortDateFormat && now.LongTimeFormat == fs.LongTimeFormat);
    SetUserFormatSettings(saved);
    std::filesystem::remove(NativePath(path));
    return 0;
}
