// Erasing stored results of a human or ship window whose spectrum files are
// shared: a storage file may list one file under two results, and erasing
// one of them must leave the other its spectra.
#include "ModeWindowRig.h"
#include "PellamModeWindowImpl.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace human_spectrum_review_erase {

// A spectrum file of 40 lines at 0.5 Hz whose columns all hold `level`.
void WriteFile(const std::string& path, double level) {
    std::string text = "\xEF\xBB\xBF"
                       "Abtastrate = 800.000000 Werte pro Sekunde\r\n\r\n\r\nheads\r\n";
    for (int i = 0; i < 40; ++i) {
        char buffer[160];
        int n = std::snprintf(buffer, sizeof buffer, "%+.7e", i * 0.5);
        for (int c = 0; c < 6; ++c)
            n += std::snprintf(buffer + n, sizeof buffer - static_cast<std::size_t>(n), "\t%+.4e",
                               level);
        text += std::string(buffer, static_cast<std::size_t>(n)) + "\r\n";
    }
    std::ofstream(path, std::ios::binary) << text;
}

struct SharedFilesT {
    SharedFilesT() : rig(mode_rig::ModeRigOptions(154)), w(*rig.form) {
        w.storageFolder = folder.upath() + "/";
        WriteFile(folder.file("Event_1_fft.dat"), 1.0);
        WriteFile(folder.file("Event_2_fft.dat"), 2.0);
        // Results 1 and 2 name the same file, result 3 its own.
        for (const char* name : {"Event_1_fft.dat", "Event_1_fft.dat", "Event_2_fft.dat"}) {
            auto result = std::make_unique<ResultT>();
            result->mode = &mode;
            result->fftDataFile = UnicodeString(folder.file(name).c_str());
            EXPECT_EQ(w.AddToStorage(std::move(result)), 0);
        }
    }
    void Erase(int row) {
        w.PageControl1->SetActivePage(w.TabSheet_Storage);
        w.StringGrid_Storage->SetRow(row);
        w.Button_EraseMeasurement->OnClick(w.Button_EraseMeasurement);
    }
    // The first value of X's first spectrum after selecting row on the
    // Analyse page; -1 when nothing was read.
    float Shown(int row) {
        w.StringGrid_Storage->SetRow(row);
        w.PageControl1->SetActivePage(w.TabSheet_Analyze);
        w.UpdateAnalysePage();
        const auto* ch = w.AxisChannels[0];
        return ch->Spectrum1 && ch->SpectrumLines1 > 0 ? ch->Spectrum1[0] : -1.0f;
    }
    bool Exists(const char* name) const { return std::filesystem::exists(folder.file(name)); }

    MeasurementModeT mode{258};
    TempDirT folder{"hspecshared"};
    mode_rig::ModeRig<TForm_Pellam20283> rig;
    TForm_Pellam20283& w;
};

} // namespace human_spectrum_review_erase

TEST(HumanSpectrumFileReviewErase, AFileAnotherResultStillNamesIsKept) {
    human_spectrum_review_erase::SharedFilesT s;
    ASSERT_FLOAT_EQ(s.Shown(1), 1.0f);
    s.Erase(1);
    ASSERT_EQ(s.w.measurementStorage.size(), 2u);
    EXPECT_TRUE(s.Exists("Event_1_fft.dat"));
    EXPECT_TRUE(s.Exists("Event_2_fft.dat"));
    EXPECT_TRUE(s.w.ShownSpectrumPath.IsEmpty());
    // The remaining result of the shared file still shows its spectra.
    EXPECT_FLOAT_EQ(s.Shown(1), 1.0f);
    EXPECT_FLOAT_EQ(s.Shown(2), 2.0f);

    // Erased by its last result, the file goes.
    s.Erase(1);
    ASSERT_EQ(s.w.measurementStorage.size(), 1u);
    EXPECT_FALSE(s.Exists("Event_1_fft.dat"));
    EXPECT_TRUE(s.Exists("Event_2_fft.dat"));
}

TEST(HumanSpectrumFileReviewErase, ErasingEverythingDeletesEverySharedFile) {
    human_spectrum_review_erase::SharedFilesT s;
    // No data row selected: the common erase clears the whole storage.
    s.Erase(0);
    EXPECT_TRUE(s.w.measurementStorage.empty());
    EXPECT_FALSE(s.Exists("Event_1_fft.dat"));
    EXPECT_FALSE(s.Exists("Event_2_fft.dat"));
}
