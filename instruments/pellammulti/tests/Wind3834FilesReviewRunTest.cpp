// Combined wind-turbine runs on the rig and the band data files they leave:
// each measured band gets the files of its own event number in the order of
// the band keys, each time-data file holds the band's planned duration of
// samples at its own rate (a short band stops growing at its end while the
// long one goes on), the unit follows the band, a spectrum file exists only
// for a band whose averaging ran longer than its wait, and the next
// measurement of a sequence takes the next numbers without touching the
// files before; a stored spectrum read back shows the amplitudes the file
// holds.
#include "TempDir.h"
#include "Wind3834Rig.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace wind_files_review_run {

namespace fs = std::filesystem;

// What a band's time-data file holds, read from its bytes alone.
struct TimeFileT {
    bool exists = false;
    double rate = 0;
    std::string heads;
    std::vector<std::string> data;
};

TimeFileT ReadTimeFile(const std::string& path) {
    TimeFileT file;
    std::error_code ec;
    if (!fs::exists(path, ec))
        return file;
    file.exists = true;
    const std::string bytes = ReadFileBytes(path);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos)
            break;
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    const std::string label = "Abtastrate = ";
    if (!lines.empty()) {
        const std::size_t at = lines[0].find(label);
        if (at != std::string::npos)
            file.rate = std::strtod(lines[0].c_str() + at + label.size(), nullptr);
    }
    if (lines.size() > 4)
        file.heads = lines[4];
    for (std::size_t i = 5; i < lines.size(); ++i)
        file.data.push_back(lines[i]);
    return file;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// A time-data window (type 171) with a combined mode and its bands'
// planned durations (index 0..2 for the bands 14..16, 0 keeps the mode's).
struct CombinedRun {
    CombinedRun(int modeId, std::initializer_list<int> durations)
        : rig(wind3834_rig::Options(171)), w(*rig.form) {
        mode_rig::AssignAll(rig);
        chosen = wind3834_rig::ChooseWithDurations(w, modeId, durations);
        // The upper bands settle within 2 s; the test does not rate band 14.
        wind3834_rig::ShortStartDelay(w);
        for (int a = 0; a < 3; ++a)
            rig.SetSine(a, 10.0, 100.0 + 20.0 * a);
    }
    std::string Folder() const { return w.storageFolder.ToUtf8(); }
    std::string Event(int n, const char* suffix) const {
        return Folder() + "Event_" + std::to_string(n) + suffix;
    }
    // One cycle's samples of a band: how far a file may be off its planned
    // length.
    double CycleSamples(double rate) const { return rate / w.FrameRate + 1; }

    wind3834_rig::Rig rig;
    TForm_Pellam3834& w;
    bool chosen = false;
};

const char* const AccelerationHeads =
    "Zeit (s)\tMesswert X (m/s²)\tMesswert Y (m/s²)\tMesswert Z (m/s²)";
const char* const VelocityHeads =
    "Zeit (s)\tMesswert X (mm/s)\tMesswert Y (mm/s)\tMesswert Z (mm/s)";

TEST(Wind3834FilesReviewRun, AGearboxSequenceGivesEveryBandItsOwnNumberedFilesOfItsDuration) {
    // Gearbox combined: band 14 for 4 s, bands 15 and 16 for 2 s.
    CombinedRun run(140, {4, 2, 2});
    ASSERT_TRUE(run.chosen);
    run.w.CheckBox_SequentialMeasurements->SetChecked(true);
    ASSERT_EQ(0, run.rig.SwitchOn());
    const double delay = run.w.VrNumEdit_DelayStart->Value();
    run.rig.Run(delay + 4.5);
    ASSERT_EQ(3u, run.w.measurementStorage.size());
    ASSERT_TRUE(run.w.SwitchedOn);

    const int planned[3] = {4, 2, 2};
    const char* const heads[3] = {AccelerationHeads, AccelerationHeads, VelocityHeads};
    std::vector<std::string> first;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const ResultT& result = *run.w.measurementStorage[static_cast<std::size_t>(k)];
        // The k-th band of the keys 14, 15, 16 takes number 1 + k.
        ASSERT_EQ(run.Event(1 + k, ".dat"), result.timeDataFile.ToUtf8());
        const TimeFileT file = ReadTimeFile(result.timeDataFile.ToUtf8());
        ASSERT_TRUE(file.exists);
        ASSERT_GT(file.rate, 0);
        EXPECT_EQ(heads[k], file.heads);
        EXPECT_NEAR(planned[k] * file.rate, static_cast<double>(file.data.size()),
                    run.CycleSamples(file.rate));
        ASSERT_GT(file.data.size(), 1u);
        EXPECT_EQ("+0.0000000e+00", file.data[0].substr(0, 14));
        EXPECT_NEAR(1.0 / file.rate, std::strtod(file.data[1].c_str(), nullptr), 1e-7);
        first.push_back(ReadFileBytes(result.timeDataFile.ToUtf8()));
    }
    // The upper bands (from 10 Hz) wait 1 s and averaged longer; band 14
    // (from 0.1 Hz) waits 20 s: no spectrum file, and its result names none.
    EXPECT_TRUE(run.w.measurementStorage[0]->fftDataFile.IsEmpty());
    EXPECT_FALSE(Exists(run.Event(1, "_fft.dat")));
    for (int k = 1; k < 3; ++k) {
        EXPECT_EQ(run.Event(1 + k, "_fft.dat"),
                  run.w.measurementStorage[static_cast<std::size_t>(k)]->fftDataFile.ToUtf8());
        EXPECT_TRUE(Exists(run.Event(1 + k, "_fft.dat"))) << k;
    }

    // The sequence's next measurement: numbers 4 to 6; the files of the
    // first stay as they were.
    run.rig.Run(delay + 4.5);
    ASSERT_EQ(6u, run.w.measurementStorage.size());
    run.w.CheckBox_SequentialMeasurements->SetChecked(false);
    if (run.w.SwitchedOn)
        run.rig.SwitchOff();
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const ResultT& result = *run.w.measurementStorage[static_cast<std::size_t>(3 + k)];
        ASSERT_EQ(run.Event(4 + k, ".dat"), result.timeDataFile.ToUtf8());
        const TimeFileT file = ReadTimeFile(result.timeDataFile.ToUtf8());
        ASSERT_TRUE(file.exists);
        EXPECT_NEAR(planned[k] * file.rate, static_cast<double>(file.data.size()),
                    run.CycleSamples(file.rate));
        EXPECT_EQ(first[static_cast<std::size_t>(k)], ReadFileBytes(run.Event(1 + k, ".dat")));
    }
}

TEST(Wind3834FilesReviewRun, ACombinedRunWithoutTheUpperBandGivesVelocityTheSecondNumber) {
    // Generator combined: bands 14 and 16 (both from 10 Hz), 3 s each.
    CombinedRun run(150, {3, 0, 3});
    ASSERT_TRUE(run.chosen);
    ASSERT_EQ(-1, run.w.currentMode->GetMinimumDuration(15));
    ASSERT_EQ(0, wind3834_rig::RunFor(run.rig, run.w.VrNumEdit_DelayStart->Value() + 3.5));
    ASSERT_EQ(2u, run.w.measurementStorage.size());

    const TimeFileT low = ReadTimeFile(run.Event(1, ".dat"));
    const TimeFileT velocity = ReadTimeFile(run.Event(2, ".dat"));
    ASSERT_TRUE(low.exists);
    ASSERT_TRUE(velocity.exists);
    EXPECT_EQ(AccelerationHeads, low.heads);
    EXPECT_EQ(VelocityHeads, velocity.heads);
    EXPECT_NEAR(3 * low.rate, static_cast<double>(low.data.size()), run.CycleSamples(low.rate));
    EXPECT_NEAR(3 * velocity.rate, static_cast<double>(velocity.data.size()),
                run.CycleSamples(velocity.rate));
    EXPECT_EQ(run.Event(1, ".dat"), run.w.measurementStorage[0]->timeDataFile.ToUtf8());
    EXPECT_EQ(run.Event(2, ".dat"), run.w.measurementStorage[1]->timeDataFile.ToUtf8());
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(run.Event(1 + k, "_fft.dat"),
                  run.w.measurementStorage[static_cast<std::size_t>(k)]->fftDataFile.ToUtf8());
        EXPECT_TRUE(Exists(run.Event(1 + k, "_fft.dat"))) << k;
    }
    // The third names are not used.
    EXPECT_FALSE(Exists(run.Event(3, ".dat")));
    EXPECT_FALSE(Exists(run.Event(3, "_fft.dat")));
}

// The largest peak an axis' spectrum display finds in its band.
float TopPeak(const Pellam3834Channel& channel) {
    float top = 0;
    for (std::size_t i = 0; i < std::size(channel.PeakBins); ++i)
        if (channel.PeakBins[i] >= 0)
            top = std::max(top, channel.PeakAmplitudes[i]);
    return top;
}

TEST(Wind3834FilesReviewRun, AStoredVelocitySpectrumShowsTheVelocityOfTheSignalAfterARun) {
    // Gearbox velocity band (10 Hz to 1000 Hz): a sine of a m/s² at 100 Hz
    // has the RMS velocity a / (2 pi f) / sqrt 2, in mm/s.
    wind3834_rig::Rig rig(wind3834_rig::Options(171));
    TForm_Pellam3834& w = *rig.form;
    w.BindAnalysePage();
    mode_rig::AssignAll(rig);
    const double amplitude[3] = {1.0, 2.0, 3.0};
    for (int a = 0; a < 3; ++a)
        rig.SetSine(a, amplitude[a], 100.0);
    ASSERT_TRUE(wind3834_rig::Click(w, 139));
    w.ChooseMeasurement();
    w.VrNumEdit_DelayStart->SetValue(1.0);
    ASSERT_EQ(0, wind3834_rig::RunFor(rig, 6.0));
    ASSERT_EQ(1u, w.measurementStorage.size());
    ASSERT_FALSE(w.measurementStorage[0]->fftDataFile.IsEmpty());
    // The engine's spectrum of this band carries a multiplier of its own
    // (the sensor's), which the stored amplitudes already contain.
    ASSERT_NE(1.0, w.AxisChannels[0]->Bands[2].spectrumMultiplier);

    // The stored result on the Analyse page, as the user's change shows it.
    w.StringGrid_Storage->SetRow(1);
    w.PageControl1->SetActivePage(w.TabSheet_Analyze);
    w.PageControl1->OnChange(w.PageControl1);
    for (int a = 0; a < 3; ++a) {
        const double velocity =
            amplitude[a] / (2 * std::numbers::pi * 100.0) * 1000.0 / std::sqrt(2.0);
        EXPECT_NEAR(velocity, TopPeak(*w.AxisChannels[a]), 0.05 * velocity) << a;
    }
}

} // namespace wind_files_review_run
