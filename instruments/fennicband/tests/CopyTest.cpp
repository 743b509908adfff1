// The copy buttons of the two band lists: each list goes to the clipboard as
// tab-separated UTF-8 text with CR LF line ends, one block of two columns per
// channel, empty cells where a channel has fewer rows; read back by Python's
// csv reader (data/read_band_copy.py) as a user's script would.
#include "FennicBandRigSupport.h"

#include "Clipboard.h"
#include "CommandOutput.h"
#include "FennicBandFrameSignal.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using fennicband_rig::FennicBandRig;

// What the clipboard holds after the button, as UTF-8.
std::string CopiedBy(TBitBtn* button) {
    Clipboard()->Reset();
    button->Click();
    EXPECT_FALSE(Clipboard()->IsOpen());
    return Clipboard()->AsText().ToUtf8();
}

// What data/read_band_copy.py reports of the text: its counts line, then one
// JSON list of fields per row.
std::vector<std::string> ReadBack(const std::string& text) {
    TempDirT dir("band-copy");
    const std::string path = dir.file("copy.txt");
    std::ofstream(path, std::ios::binary) << text;
    const std::string out = CommandOutput(
        "/usr/bin/python3 " PX_TEST_DATA_DIR "/read_band_copy.py '" + path + "' 2>&1");
    std::vector<std::string> lines = Split(out, '\n');
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

// Two channels in use, the lists' blocks captioned and titled as the test
// sets them.
struct TwoBlocks : ::testing::Test {
    void SetUp() override {
        rig.AddChannel();
        ASSERT_EQ(form->NumChannels, 2);
        for (TPxDataGrid* grid : {form->PxDataGrid_AllBands, form->PxDataGrid_PeakList}) {
            ASSERT_EQ(grid->ChannelCount(), 2);
            grid->SetChannelCaption(0, "Eingang Ä");
            grid->SetColumnCaption(0, 1, "m/s²");
            grid->SetChannelCaption(1, "Eingang B");
            grid->SetColumnCaption(1, 1, "µm/s");
        }
    }
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
};

// Both lists: the caption line, the title line, then one line per row of the
// longer block; the shorter block's missing rows are empty cells.
TEST_F(TwoBlocks, BothListsCopyByteExact) {
    form->PxDataGrid_AllBands->UpdateData(0, {{"1", "0.125"}, {"1.25", "0.25"}, {"1.6", "2.5"}});
    form->PxDataGrid_AllBands->UpdateData(1, {{"1", "31.5"}});
    // The peak list is sorted by amplitude, largest first.
    form->PxDataGrid_PeakList->UpdateData(0, {{"1.6", "2.5"}});
    form->PxDataGrid_PeakList->UpdateData(1, {{"8", "4000"}, {"1", "31.5"}});

    const std::string titles = "Hz\tm/s²\tHz\tµm/s\r\n";
    const std::string all = CopiedBy(form->BitBtn_CopyAllBands);
    EXPECT_EQ(all, "Eingang Ä\t\tEingang B\t\r\n" + titles +
                       "1\t0.125\t1\t31.5\r\n"
                       "1.25\t0.25\t\t\r\n"
                       "1.6\t2.5\t\t\r\n");
    const std::string peaks = CopiedBy(form->BitBtn_CopyPeaks);
    EXPECT_EQ(peaks, "Eingang Ä\t\tEingang B\t\r\n" + titles +
                         "1.6\t2.5\t8\t4000\r\n"
                         "\t\t1\t31.5\r\n");

    // A TSV reader sees four fields in every line, the empty cells included.
    const std::vector<std::string> read = ReadBack(all);
    const std::vector<std::string> expected = {"crlf 5 lf 5 nul 0",
                                               R"(["Eingang Ä", "", "Eingang B", ""])",
                                               R"(["Hz", "m/s²", "Hz", "µm/s"])",
                                               R"(["1", "0.125", "1", "31.5"])",
                                               R"(["1.25", "0.25", "", ""])",
                                               R"(["1.6", "2.5", "", ""])"};
    EXPECT_EQ(read, expected);
    const std::vector<std::string> readPeaks = ReadBack(peaks);
    ASSERT_EQ(readPeaks.size(), 5u);
    EXPECT_EQ(readPeaks[4], R"(["", "", "1", "31.5"])");
}

// Before any band values: the caption and title lines alone.
TEST_F(TwoBlocks, BeforeAnyValuesOnlyCaptionsAndTitles) {
    for (TBitBtn* button : {form->BitBtn_CopyAllBands, form->BitBtn_CopyPeaks})
        EXPECT_EQ(CopiedBy(button), "Eingang Ä\t\tEingang B\t\r\nHz\tm/s²\tHz\tµm/s\r\n");
}

// A real measurement on two channels: every band a line, each block
// captioned with its channel's input and titled with "Hz" and its unit; the
// sine's band carries the largest amplitude.
TEST(FennicBandCopy, MeasuredBandsOfTwoChannels) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    rig.AddChannel();
    // The new channel starts on the first channel's input; it measures the
    // second input.
    TFrame_SignalFyxB* second = rig.Channel(1)->SignalFrame;
    second->ComboBox_Inputs->SetItemIndex(1);
    second->ComboBox_InputsChange(second->ComboBox_Inputs);
    rig.SetSine(0, 1.0, 10.0);
    rig.SetSine(1, 1.0, 50.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Cycles(15);

    const std::vector<std::string> read = ReadBack(CopiedBy(form->BitBtn_CopyAllBands));
    const unsigned bands = static_cast<unsigned>(form->MidFrequencies.size());
    ASSERT_GT(bands, 10u);
    ASSERT_EQ(read.size(), 3u + bands) << ::testing::PrintToString(read);
    EXPECT_EQ(read[0],
              "crlf " + std::to_string(2 + bands) + " lf " + std::to_string(2 + bands) + " nul 0");
    const auto frame = [&](int i) { return rig.Channel(i)->SignalFrame; };
    EXPECT_EQ(read[1], "[\"" + frame(0)->ComboBox_Inputs->Text().ToUtf8() + "\", \"\", \"" +
                           frame(1)->ComboBox_Inputs->Text().ToUtf8() + "\", \"\"]");
    EXPECT_EQ(read[2], "[\"Hz\", \"" + frame(0)->GetUnitText().ToUtf8() + "\", \"Hz\", \"" +
                           frame(1)->GetUnitText().ToUtf8() + "\"]");

    // Fields of the data lines as numbers: frequencies ascending, the
    // largest amplitude of each channel in its sine's band.
    std::vector<std::vector<double>> rows;
    for (std::size_t k = 3; k < read.size(); ++k) {
        std::string line = read[k];
        std::replace(line.begin(), line.end(), ',', ' ');
        line.erase(std::remove(line.begin(), line.end(), '"'), line.end());
        line.erase(std::remove(line.begin(), line.end(), '['), line.end());
        line.erase(std::remove(line.begin(), line.end(), ']'), line.end());
        std::istringstream in(line);
        std::vector<double> row;
        for (double v = 0; in >> v;)
            row.push_back(v);
        ASSERT_EQ(row.size(), 4u) << read[k];
        rows.push_back(row);
    }
    for (std::size_t block : {0u, 2u}) {
        const double sine = block == 0 ? 10.0 : 50.0;
        std::size_t largest = 0;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (r > 0) {
                EXPECT_GT(rows[r][block], rows[r - 1][block]);
            }
            if (rows[r][block + 1] > rows[largest][block + 1])
                largest = r;
        }
        EXPECT_EQ(rows[largest][block], sine);
    }
}

// One channel in use (a second one added and removed again): one block, the
// input name and a tab, then "Hz", a tab and the unit.
TEST(FennicBandCopy, OneChannelGivesOneBlock) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    rig.AddChannel();
    rig.RemoveChannel();
    const std::string text = CopiedBy(form->BitBtn_CopyAllBands);
    const std::string input = rig.Channel(0)->SignalFrame->ComboBox_Inputs->Text().ToUtf8();
    const std::string unit = rig.Channel(0)->SignalFrame->GetUnitText().ToUtf8();
    EXPECT_EQ(text, input + "\t\r\nHz\t" + unit + "\r\n");
}

} // namespace
