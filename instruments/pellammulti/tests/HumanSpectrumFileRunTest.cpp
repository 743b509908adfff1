// A hand-arm measurement of the spectrum type on the rig: the spectra of
// its sines written at the end of the run, read back by numpy, and shown
// again on the Analyse page once the stored result is selected.
#include "ModeWindowRig.h"
#include "NumpyRows.h"
#include "PellamModeWindowImpl.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace human_spectrum_run {

// numpy's rows of a spectrum file after its four header lines.
std::vector<std::vector<double>> NumpyRows(const std::string& path) {
    return numpy_rows::NumpyRows(path, "data = raw[4:-1]\n"
                                       "assert all(len(l) + 2 == 88 for l in data), 'width'\n");
}

// The line of the largest value in column c.
std::size_t PeakRow(const std::vector<std::vector<double>>& rows, std::size_t c) {
    std::size_t best = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i][c] > rows[best][c])
            best = i;
    return best;
}

} // namespace human_spectrum_run

TEST(HumanSpectrumFileRun, HandArmRunWritesItsSinesSpectraAndTheAnalysePageShowsThemAgain) {
    using human_spectrum_run::NumpyRows;
    using human_spectrum_run::PeakRow;
    MeasurementModeT mode(50);
    TempDirT folder("hspecrun");
    mode_rig::ModeRig<TForm_Pellam5349> rig(mode_rig::ModeRigOptions(141));
    auto& w = *rig.form;
    mode_rig::ReadyTimedRun(rig, folder.upath(), mode, "00:00:04");
    const double amplitude[3] = {2.0, 0.0, 1.0};
    const double frequency[3] = {80.0, 0.0, 125.0};
    for (int a = 0; a < 3; ++a)
        rig.SetSine(a, amplitude[a], frequency[a]);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(6.5);
    ASSERT_FALSE(w.SwitchedOn);
    ASSERT_EQ(w.measurementStorage.size(), 1u);
    const std::string path = w.measurementStorage[0]->fftDataFile.ToUtf8();
    ASSERT_EQ(std::filesystem::path(path).filename(), "Event_1_fft.dat");
    ASSERT_TRUE(std::filesystem::exists(path)) << path;

    const auto rows = NumpyRows(path);
    const double spacing = w.AxisChannels[0]->LineSpacing1;
    ASSERT_GT(spacing, 0);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(std::trunc(1250.0 / spacing + 2)));
    // Each sine is the peak of its axis' spectra, at its frequency, and the
    // peaks stand as the amplitudes do (the flat-top window keeps them).
    for (std::size_t s = 0; s < 2; ++s) {
        const std::size_t x = PeakRow(rows, 1 + 3 * s);
        const std::size_t z = PeakRow(rows, 3 + 3 * s);
        EXPECT_NEAR(rows[x][0], 80.0, spacing) << s;
        EXPECT_NEAR(rows[z][0], 125.0, spacing) << s;
        if (s == 0) {
            EXPECT_NEAR(rows[x][1] / rows[z][3], 2.0, 0.05);
        }
        // Y carries no signal.
        EXPECT_LT(rows[PeakRow(rows, 2 + 3 * s)][2 + 3 * s], 1e-3 * rows[x][1 + 3 * s]);
    }

    // The Analyse page with the stored result selected reads the file into
    // the channels: the same numbers as numpy's.
    w.StringGrid_Storage->SetRow(1);
    w.PageControl1->SetActivePage(w.TabSheet_Analyze);
    w.ShownSpectrumPath = UnicodeString();
    w.UpdateAnalysePage();
    EXPECT_EQ(w.ShownSpectrumPath.ToUtf8(), path);
    for (int a = 0; a < 3; ++a) {
        const auto* ch = w.AxisChannels[a];
        SCOPED_TRACE(a);
        EXPECT_DOUBLE_EQ(ch->SpectrumScale1, 1.0);
        EXPECT_NEAR(ch->LineSpacing1, spacing, 1e-6 * spacing);
        if (a == 1) {
            // No value of 1e-10 or more: an empty axis.
            EXPECT_EQ(ch->SpectrumLines1, 0);
            continue;
        }
        ASSERT_EQ(ch->SpectrumLines1, static_cast<int>(rows.size()) - 1);
        for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
            ASSERT_NEAR(ch->Spectrum1[i], rows[i][1 + static_cast<std::size_t>(a)],
                        1e-6 * rows[i][1 + static_cast<std::size_t>(a)] + 1e-30);
            ASSERT_NEAR(ch->Spectrum2[i], rows[i][4 + static_cast<std::size_t>(a)],
                        1e-6 * rows[i][4 + static_cast<std::size_t>(a)] + 1e-30);
        }
        EXPECT_TRUE(ch->Chart1_Frequenz->Visible());
        EXPECT_FALSE(ch->Label_NoData->Visible());
    }
    EXPECT_EQ(w.Label_Info_FileName->Caption().ToUtf8(),
              "FFT-Daten befinden sich in Datei:\n" + path + "\n");
}
