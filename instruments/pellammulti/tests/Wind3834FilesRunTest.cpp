// One run of the wind-turbine window on the rig writes its band's files: a
// gearbox velocity band (10 Hz to 1000 Hz) of sines in the band; numpy reads
// both files back and finds each axis' frequency and the velocity a / (2 pi
// f) in the time data and in the spectrum; the window reads them back into
// its channels.
#include "CommandOutput.h"
#include "FixedWallClock.h"
#include "TempDir.h"
#include "WindDataFiles.h"
#include "Wind3834Rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace wind_files_run {

constexpr double Pi = 3.14159265358979323846;
// Gearbox, velocity band 16 (VDI 3834-1:2009).
constexpr int kGearboxVelocityMode = 139;

// Per axis of a band file: the frequency of the largest FFT line and the RMS
// of the second half of the time data; of a spectrum file: the frequency and
// height of its largest line. First the line count and the time step's
// spread (every data line must be 50 characters).
std::vector<double> NumpySummary(const std::string& path, bool spectrum) {
    const std::string command =
        std::string("/usr/bin/python3 -c \"import numpy, sys\n"
                    "raw = open(sys.argv[1], 'rb').read().split(b'\\r\\n')\n"
                    "data = [l for l in raw if l[:1] in (b'+', b'-')]\n"
                    "assert all(len(l) == 50 for l in data), 'width'\n"
                    "a = numpy.loadtxt([l.decode().replace(',', '.') for l in data], ndmin=2)\n"
                    "d = numpy.diff(a[:, 0])\n"
                    "out = [len(a), d.min(), d.max()]\n") +
        (spectrum ? "for k in (1, 2, 3):\n"
                    "    i = a[:, k].argmax()\n"
                    "    out += [a[i, 0], a[i, k]]\n"
                  : "h = a[len(a) // 2:]\n"
                    "f = numpy.fft.rfftfreq(len(h), d.mean())\n"
                    "for k in (1, 2, 3):\n"
                    "    out += [f[numpy.abs(numpy.fft.rfft(h[:, k])).argmax()],\n"
                    "            numpy.sqrt(numpy.mean(h[:, k] ** 2))]\n") +
        "print(' '.join('%.10g' % v for v in out))\" '" + path + "'";
    std::vector<double> values;
    std::istringstream in(CommandOutput(command));
    for (double v; in >> v;)
        values.push_back(v);
    return values;
}

TEST(Wind3834FilesRun, AVelocityBandsRunWritesItsFilesAndTheWindowReadsThemBack) {
    wind3834_rig::Rig rig(wind3834_rig::Options(171));
    TForm_Pellam3834& w = *rig.form;
    FixedClock clock(EncodeDateTime(2026, 8, 17, 10, 30, 0, 0));
    w.centralClock = &clock;
    mode_rig::AssignAll(rig);
    const double amplitude[3] = {1.0, 2.0, 3.0};
    const double frequency[3] = {100.0, 150.0, 240.0};
    for (int a = 0; a < 3; ++a)
        rig.SetSine(a, amplitude[a], frequency[a]);
    ASSERT_TRUE(wind3834_rig::Click(w, kGearboxVelocityMode));
    w.ChooseMeasurement();
    w.VrNumEdit_DelayStart->SetValue(1.0);
    ASSERT_EQ(0, wind3834_rig::RunFor(rig, 6.0));
    w.centralClock = nullptr;

    ASSERT_EQ(1u, w.measurementStorage.size());
    const ResultT& result = *w.measurementStorage[0];
    const std::string folder = w.storageFolder.ToUtf8();
    EXPECT_EQ(folder + "Event_1.dat", result.timeDataFile.ToUtf8());
    EXPECT_EQ(folder + "Event_1_fft.dat", result.fftDataFile.ToUtf8());
    EXPECT_EQ(nullptr, w.BandTimeFile[2]);

    const double rate = w.WindState.bands[2].rawSampleRate;
    ASSERT_GT(rate, 0);
    const std::string bytes = ReadFileBytes(result.timeDataFile.ToUtf8());
    EXPECT_EQ(0u, bytes.find("\xEF\xBB\xBF"
                             "Abtastrate = "));
    EXPECT_NE(std::string::npos, bytes.find("Start-Zeitpunkt der Daten: 17/08/2026 10:30:00\r\n"));
    EXPECT_NE(std::string::npos,
              bytes.find("Zeit (s)\tMesswert X (mm/s)\tMesswert Y (mm/s)\tMesswert Z (mm/s)\r\n"));

    // The time data: a line per sample at 1 / rate, the sines' velocities.
    const std::vector<double> t = NumpySummary(result.timeDataFile.ToUtf8(), false);
    ASSERT_EQ(9u, t.size());
    EXPECT_NEAR(w.BandRunningTime[2] * rate, t[0], 0.5);
    EXPECT_GT(t[0], 3 * rate);
    EXPECT_NEAR(1 / rate, t[1], 1e-7);
    EXPECT_NEAR(1 / rate, t[2], 1e-7);
    // Within what the band chain's own response leaves (the channel's
    // tests hold it to the band); a wrong unit or multiplier is far off.
    for (int a = 0; a < 3; ++a) {
        const double velocityRms = amplitude[a] / (2 * Pi * frequency[a]) * 1000 / std::sqrt(2.0);
        EXPECT_NEAR(frequency[a], t[3 + 2 * a], 1.0) << a;
        EXPECT_NEAR(velocityRms, t[4 + 2 * a], 0.05 * velocityRms) << a;
    }

    // The spectrum: lines up to the band's upper limit, each axis' line at
    // its sine with the same RMS velocity.
    const std::vector<double> s = NumpySummary(result.fftDataFile.ToUtf8(), true);
    ASSERT_EQ(9u, s.size());
    const double df = w.AxisChannels[0]->Bands[2].frequencyResolution;
    EXPECT_EQ(std::trunc(1000.0 / df + 2.0), s[0]);
    EXPECT_NEAR(df, s[1], 1e-4);
    EXPECT_NEAR(df, s[2], 1e-4);
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(frequency[a], s[3 + 2 * a], df) << a;
        // The spectrum's line holds the RMS that the time data carry.
        EXPECT_NEAR(t[4 + 2 * a], s[4 + 2 * a], 0.015 * t[4 + 2 * a]) << a;
    }

    // The Analyse page's reads: display points with the stored start, and
    // the spectrum in the channels' band buffers.
    w.ShownTimeDataFile = result.timeDataFile;
    ASSERT_EQ(0, w.ReadTimeDataFile(result.timeDataFile, 0, 2, true, 16));
    ASSERT_EQ(0, w.ReadTimeDataRange(0, 3 / 86400.0, 16));
    EXPECT_NEAR(static_cast<double>(EncodeDateTime(2026, 8, 17, 10, 30, 0, 0)), w.TimeDataStartTime,
                1e-8);
    const int block = std::max(1, static_cast<int>(rate * 0.002));
    EXPECT_EQ(block, w.TimeDataBlockLength);
    EXPECT_EQ(2 * static_cast<int>(3 * rate / block), w.AxisChannels[0]->HistoryCount);
    ASSERT_EQ(w.WindState.storedTimes.size(),
              static_cast<std::size_t>(w.AxisChannels[2]->HistoryCount));
    // The display points of the third second span the sine's peaks, as
    // numpy's RMS of the same file gives them.
    float lowest = 0, highest = 0;
    for (int i = 0; i < w.AxisChannels[2]->HistoryCount; ++i)
        if (w.WindState.storedTimes[static_cast<std::size_t>(i)] >= 2.0f) {
            lowest = std::min(lowest, w.AxisChannels[2]->HistoryValues[i]);
            highest = std::max(highest, w.AxisChannels[2]->HistoryValues[i]);
        }
    EXPECT_NEAR(t[8] * std::sqrt(2.0), highest, 0.04 * t[8] * std::sqrt(2.0));
    EXPECT_NEAR(-t[8] * std::sqrt(2.0), lowest, 0.04 * t[8] * std::sqrt(2.0));

    ASSERT_EQ(0, w.ReadSpectrumFile(result.fftDataFile, 16));
    const Pellam3834Channel::BandT& band = w.AxisChannels[1]->Bands[2];
    EXPECT_EQ(static_cast<int>(s[0]) - 1, band.lineCount);
    EXPECT_NEAR(df, band.frequencyResolution, 1e-6);
    const int line = static_cast<int>(std::lround(frequency[1] / df));
    float top = 0;
    for (int i = line - 3; i <= line + 3; ++i)
        top = std::max(top, band.spectrum[i]);
    EXPECT_NEAR(s[6], top, 1e-3 * s[6]);
}

} // namespace wind_files_run
