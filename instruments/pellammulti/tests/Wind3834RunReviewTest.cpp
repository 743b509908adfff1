// Wind-turbine runs on the rig, checked where the run hands its results on:
// the stored record as the storage file and its reader see it.
#include "Wind3834Rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>

namespace wind3834_run_review {

// A window of the type with the catalogue mode chosen, sines on its inputs
// and a start delay of 2 s.
struct ReviewRun {
    ReviewRun(unsigned type, int modeId) : rig(wind3834_rig::Options(type)), w(*rig.form) {
        mode_rig::AssignAll(rig);
        chosen = wind3834_rig::Click(w, modeId);
        wind3834_rig::ShortStartDelay(w);
    }
    void Sines(double f, double amplitude) {
        for (int a = 0; a < 3; ++a)
            rig.SetSignal(a, [f, amplitude](std::int64_t i, double rate) {
                return amplitude *
                       std::sin(2 * std::numbers::pi * f * static_cast<double>(i) / rate);
            });
    }
    double Delay() const { return w.VrNumEdit_DelayStart->Value(); }

    wind3834_rig::Rig rig;
    TForm_Pellam3834& w;
    bool chosen = false;
};

// The cell under `title` in the first data row of a storage file, as
// Python's csv module reads it; "(missing)" without such a column.
std::string StoredCell(const UnicodeString& path, const std::string& title) {
    const std::filesystem::path out =
        std::filesystem::path(path.ToUtf8()).parent_path() / "review_cell.txt";
    const std::string command =
        "/usr/bin/python3 -c \"import csv, sys\n"
        "rows = list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline='')))\n"
        "print(rows[1][rows[0].index(sys.argv[2])] if sys.argv[2] in rows[0] else "
        "'(missing)', end='')\" '" +
        path.ToUtf8() + "' '" + title + "' > '" + out.string() + "'";
    if (std::system(command.c_str()) != 0)
        return "(unreadable)";
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Wind3834RunReview, TheBandsIntegrationTimeIsStoredAsTheMtvvIntegrationTime) {
    // Band 15 of the gearbox for 2 s, its running RMS integrated over 4 s in
    // place of the catalogue's time.
    ReviewRun run(170, 138);
    ASSERT_TRUE(run.chosen);
    run.w.SetBandDuration(1, 2);
    run.w.SetBandTimeConstant(1, 4.0);
    run.w.ChooseMeasurement();
    ASSERT_DOUBLE_EQ(run.w.currentMode->timeConstant, 4.0);
    run.Sines(100.0, 10.0);
    ASSERT_EQ(run.rig.SwitchOn(), 0);
    run.rig.Run(run.Delay() + 2.5);
    ASSERT_FALSE(run.w.SwitchedOn);
    ASSERT_EQ(run.w.measurementStorage.size(), 1u);
    EXPECT_DOUBLE_EQ(run.w.measurementStorage[0]->mtvvTime, 4.0);

    // The saved storage file carries it in its column, and a reload keeps it.
    const UnicodeString path = run.w.storageFilePath;
    ASSERT_TRUE(std::filesystem::exists(path.ToUtf8()));
    const std::string cell = StoredCell(path, "MTVV Integrationszeit (s)");
    char* end = nullptr;
    const double stored = std::strtod(cell.c_str(), &end);
    EXPECT_TRUE(end != cell.c_str() && *end == '\0') << cell;
    EXPECT_DOUBLE_EQ(stored, 4.0) << cell;
    run.w.ClearStorage();
    ASSERT_EQ(run.w.LoadStorageFile(path), 0);
    ASSERT_EQ(run.w.measurementStorage.size(), 1u);
    EXPECT_DOUBLE_EQ(run.w.measurementStorage[0]->mtvvTime, 4.0);
}

// The whole text of a file; empty when it cannot be read.
std::string FileText(const UnicodeString& path) {
    std::ifstream in(path.ToUtf8(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Wind3834RunReview, ACombinedRunWithoutTheUpperBandNamesEachBandsOwnFiles) {
    // Generator: band 14 and the velocity band 16 for 3 s each; without band
    // 15 the velocity band is the second of the sequence.
    ReviewRun run(171, 150);
    ASSERT_TRUE(run.chosen);
    run.w.SetBandDuration(0, 3);
    run.w.SetBandDuration(2, 3);
    run.w.ChooseMeasurement();
    run.Sines(100.0, 10.0);
    ASSERT_EQ(run.rig.SwitchOn(), 0);
    run.rig.Run(run.Delay() + 3.5);
    ASSERT_FALSE(run.w.SwitchedOn);
    ASSERT_EQ(run.w.measurementStorage.size(), 2u);
    const ResultT& acceleration = *run.w.measurementStorage[0];
    const ResultT& velocity = *run.w.measurementStorage[1];
    ASSERT_NE(acceleration.mode, nullptr);
    ASSERT_NE(velocity.mode, nullptr);
    EXPECT_EQ(acceleration.mode->place, 14);
    EXPECT_EQ(velocity.mode->place, 16);
    // Each result names the files its own band wrote: the column heads say
    // which quantity they hold.
    const std::string heads[2] = {"X (m/s\xC2\xB2)", "X (mm/s)"};
    const ResultT* results[2] = {&acceleration, &velocity};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const std::string timeData = FileText(results[k]->timeDataFile);
        const std::string spectrum = FileText(results[k]->fftDataFile);
        EXPECT_NE(timeData.find(heads[k]), std::string::npos) << results[k]->timeDataFile.ToUtf8();
        EXPECT_NE(spectrum.find(heads[k]), std::string::npos) << results[k]->fftDataFile.ToUtf8();
        EXPECT_EQ(timeData.find(heads[1 - k]), std::string::npos);
    }
    EXPECT_NE(acceleration.timeDataFile, velocity.timeDataFile);
    EXPECT_NE(acceleration.fftDataFile, velocity.fftDataFile);
    EXPECT_TRUE(run.w.SpectrumFileNames[2].IsEmpty());
}

void WriteText(const UnicodeString& path, const std::string& text) {
    std::ofstream out(path.ToUtf8(), std::ios::binary);
    out << text;
}

TEST(Wind3834RunReview, AResultNamesOnlyTheBandFilesItsRunWrote) {
    // Band 15 of the gearbox for 3 s; files of the names the run chose turn
    // up in the folder before the run could write them.
    ReviewRun run(171, 138);
    ASSERT_TRUE(run.chosen);
    run.w.SetBandDuration(1, 3);
    run.w.ChooseMeasurement();
    run.Sines(100.0, 10.0);
    ASSERT_EQ(run.rig.SwitchOn(), 0);
    const UnicodeString timeName = run.w.TimeFileNames[0];
    const UnicodeString spectrumName = run.w.SpectrumFileNames[0];
    ASSERT_FALSE(timeName.IsEmpty());
    ASSERT_FALSE(spectrumName.IsEmpty());
    // The band's time-data file as if its opening had been refused: the name
    // belongs to a file the run did not create.
    run.w.CloseBandTimeFile(15);
    run.w.DeleteBandTimeFile(15);
    WriteText(timeName, "foreign time data");
    EXPECT_NE(run.w.OpenBandTimeFile(timeName, 15), 0);
    run.rig.Run(run.Delay() + 1);
    WriteText(spectrumName, "foreign spectrum");
    run.rig.Run(2.5);
    ASSERT_FALSE(run.w.SwitchedOn);
    ASSERT_EQ(run.w.measurementStorage.size(), 1u);
    const ResultT& r = *run.w.measurementStorage[0];
    // The band had its spectra, but neither file is the run's: the result
    // names none of them, and both stay as they were.
    ASSERT_GT(run.w.BandSecondsCounter[1], run.w.BandWaitTime[1]);
    EXPECT_TRUE(r.timeDataFile.IsEmpty()) << r.timeDataFile.ToUtf8();
    EXPECT_TRUE(r.fftDataFile.IsEmpty()) << r.fftDataFile.ToUtf8();
    EXPECT_EQ(FileText(timeName), "foreign time data");
    EXPECT_EQ(FileText(spectrumName), "foreign spectrum");
    // So does the saved storage file.
    EXPECT_EQ(StoredCell(run.w.storageFilePath, "Zeitdaten-Datei"), "");
    EXPECT_EQ(StoredCell(run.w.storageFilePath, "FFT-Datendatei"), "");
}

} // namespace wind3834_run_review
