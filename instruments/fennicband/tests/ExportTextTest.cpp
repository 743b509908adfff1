// The band table the export writes as text: six header lines with one field
// per channel (two for a channel with peak values), then one row per band of
// the shown range with the exact mid frequency and the channels' values.
#include "FennicBandRigSupport.h"

#include "FennicBandFrameExport.h"
#include "FennicBandFrameSignal.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using fennicband_rig::FennicBandRig;

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator)
        parts.push_back("");
    return parts;
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%+.4e", value);
    return text;
}

// The peak detector of a channel switched on ("aus" is the first item).
void PeakOn(FennicBandChannelT* channel) {
    TFrame_SignalFyxB* frame = channel->SignalFrame;
    ASSERT_NE(frame, nullptr);
    frame->ComboBox_Peak->SetItemIndex(1);
    frame->ComboBox_PeakChange(frame->ComboBox_Peak);
    ASSERT_TRUE(channel->HasPeakDetector());
}

TEST(FennicBandExportText, FourChannelsWithPeaksGiveNineColumns) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    for (int i = 0; i < 3; ++i)
        rig.AddChannel();
    ASSERT_EQ(form->NumChannels, 4);
    for (int i = 0; i < 4; ++i)
        PeakOn(rig.Channel(i));
    form->TimerPanel->RemainingTime = 0.0;

    const std::vector<std::string> lines = Split(form->BandTableText(), '\n');
    ASSERT_GT(lines.size(), 7u);
    EXPECT_EQ(Split(lines[0], '\t').size(), 1u) << "date and time alone";
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(Split(lines[static_cast<std::size_t>(i)], '\t').size(), 9u)
            << "header line " << i + 1;
    EXPECT_EQ(Split(lines[3], '\t').front(), "f");
    EXPECT_EQ(Split(lines[4], '\t').front(), "Hz");
    // Detector line: the RMS choice, then the peak choice of each channel.
    const std::vector<std::string> detectors = Split(lines[5], '\t');
    EXPECT_EQ(detectors[1], rig.Channel(0)->SignalFrame->ComboBox_RMS->Text().ToUtf8());
    EXPECT_EQ(detectors[2], rig.Channel(0)->SignalFrame->ComboBox_Peak->Text().ToUtf8());
    // Every band of the VC mode is shown: one row each, nine numbers.
    const double* mids = nullptr;
    unsigned count = 0;
    form->GetMidFrequencyArray(mids, count);
    ASSERT_GT(count, 0u);
    ASSERT_EQ(lines.size(), 6u + count + 1u) << "rows and the final line feed";
    for (unsigned r = 0; r < count; ++r) {
        const std::vector<std::string> row = Split(lines[6 + r], '\t');
        ASSERT_EQ(row.size(), 9u);
        EXPECT_EQ(row[0], Number(mids[r]));
    }
}

TEST(FennicBandExportText, OneChannelWithoutPeaks) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    ASSERT_FALSE(rig.Channel(0)->HasPeakData());
    const std::vector<std::string> lines = Split(form->BandTableText(), '\n');
    ASSERT_GT(lines.size(), 6u);
    EXPECT_EQ(lines[1], "\t" + rig.Channel(0)->GetStatusText(0).ToUtf8());
    EXPECT_EQ(lines[3], "f\t" + rig.Channel(0)->SignalFrame->GetQuantityName().ToUtf8());
    EXPECT_EQ(Split(lines[6], '\t').size(), 2u);
}

TEST(FennicBandExportText, RowsFollowTheShownRange) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    rig.ChooseMode(ModeFree);
    const double* mids = nullptr;
    unsigned count = 0;
    form->GetMidFrequencyArray(mids, count);
    ASSERT_GT(count, 3u);
    const double last = mids[count - 1];
    const double lastEdge = form->BandEdges.back();
    struct CaseT {
        const char* name;
        double low, high;
        unsigned first, rows;
    };
    const CaseT cases[] = {
        // The band just left of the range is included, a band at the
        // maximum is not.
        {"between two bands", (mids[1] + mids[2]) / 2, mids[3], 1, 2},
        {"on a band", mids[1], (mids[2] + mids[3]) / 2, 0, 3},
        {"top half of the last band", last * 1.0001, lastEdge, count - 1, 1},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        form->FrequencyAxis->SetMinMax(c.low, c.high);
        const std::vector<std::string> lines = Split(form->BandTableText(), '\n');
        ASSERT_EQ(lines.size(), 6u + c.rows + 1u);
        for (unsigned r = 0; r < c.rows; ++r)
            EXPECT_EQ(Split(lines[6 + r], '\t')[0], Number(mids[c.first + r]));
    }
}

TEST(FennicBandExportText, FileStartsWithByteOrderMarkAndClipboardGetsTheText) {
    TempDirT dir("bandtext");
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    TFrame_ExportFyxB* frame = form->ExportFrame;
    frame->RadioButton_ToFile->SetChecked(true);
    frame->RadioButton_DestinationClick(nullptr);
    frame->RadioButton_Text->SetChecked(true);
    frame->VrStrEdit_File->SetText(UnicodeString::FromUtf8(dir.path() + "/Band.txt"));
    form->BitBtn_CopyClick(form->BitBtn_Copy);
    const std::string name = frame->GetLastFileName().ToUtf8();
    ASSERT_FALSE(name.empty());
    std::ifstream file(name, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    ASSERT_GT(text.size(), 3u);
    EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(text.find("\nHz\t"), std::string::npos);

    // A picture format writes nothing yet.
    frame->RadioButton_Bitmap->SetChecked(true);
    form->BitBtn_CopyClick(form->BitBtn_Copy);
    EXPECT_TRUE(frame->GetLastFileName().IsEmpty());
}

TEST(FennicBandExportFrame, LimitMethodsFollowTheType) {
    TFrame_ExportFyxB frame(nullptr, nullptr);
    frame.Init();
    EXPECT_EQ(frame.ComboBox_StorageMethod->Items()->Count(), 2);
    frame.AddLimitMethods();
    frame.AddLimitMethods();
    ASSERT_EQ(frame.ComboBox_StorageMethod->Items()->Count(), 4);
    EXPECT_EQ(frame.ComboBox_StorageMethod->Items()->Strings(3),
              "Bei Überschreitung der Grenzwertkurve");
    EXPECT_EQ(frame.GetStorageMethod(), 0);
}

TEST(FennicBandExportFrame, ManualNamesAreMadeUniqueAutomaticOnesAreNot) {
    TempDirT dir("bandnames");
    FennicBandRig rig;
    TFrame_ExportFyxB* frame = rig.form->ExportFrame;
    const std::string name = dir.path() + "/Band.txt";
    std::ofstream(name) << "old";
    frame->VrStrEdit_File->SetText(UnicodeString::FromUtf8(name));
    const std::string manual = frame->GetManualFileName().ToUtf8();
    EXPECT_FALSE(manual.empty());
    EXPECT_NE(manual, name);
    EXPECT_EQ(frame->GetAutoFileName().ToUtf8(), name);
}

} // namespace
