// The sound-level characteristics frame of the acoustic mode: its table and
// what each row means for the chain, the two sorted lists, the choices the
// channel gets, the restart rule, the settings keys and the layout of the
// two lists.
#include "SignalPagesSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using signal_pages::Options;
using signal_pages::ReadInto;
using signal_pages::Rig;
using signal_pages::WrittenBy;

Options Microphones() {
    return signal_pages::Fast(true);
}

std::vector<std::string> Names(TTreeView* list) {
    std::vector<std::string> names;
    for (TTreeNode* node = list->Items()->GetFirstNode(); node != nullptr; node = node->getNextSibling())
        names.push_back(node->Text().ToUtf8());
    return names;
}

TTreeNode* Row(TTreeView* list, const char* name) {
    for (TTreeNode* node = list->Items()->GetFirstNode(); node != nullptr; node = node->getNextSibling())
        if (node->Text() == name)
            return node;
    ADD_FAILURE() << "no row " << name;
    return nullptr;
}

class AcousticFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(frame, nullptr);
        rig.ChooseMode(ModeAcoustic);
    }
    // The user clicks a row.
    void Pick(TTreeView* list, const char* name) { list->SetSelected(Row(list, name)); }

    Rig rig{Microphones()};
    FennicBandChannelT* channel = rig.Channel(0);
    TFrame_SignalAcousticsFyxB* frame = rig.Acoustics(0);
};

// Every row as the table has it, with the weighting filter, the band
// detector and its time constant it stands for.
TEST_F(AcousticFrameTest, TableAndWhatEachRowMeasures) {
    struct Row {
        const char* name;
        int id, weighting, kind, time;
        unsigned char filter;
        int detector;
        double tau;
    };
    const std::vector<Row> expected = {
        {"aus", 0, 0, 0, 0, 0, -1, 0.0},          {"LA peak", 2, 1, 2, 0, 13, 116, 0.0},
        {"LC peak", 4, 3, 2, 0, 15, 116, 0.0},    {"LF", 16, 0, 3, 1, 0, 104, 0.125},
        {"LAF", 17, 1, 3, 1, 13, 104, 0.125},     {"LCF", 19, 3, 3, 1, 15, 104, 0.125},
        {"LS", 21, 0, 3, 2, 0, 104, 1.0},         {"LAS", 22, 1, 3, 2, 13, 104, 1.0},
        {"LCS", 24, 3, 3, 2, 15, 104, 1.0},       {"LAeq", 7, 1, 3, 0, 13, 102, 0.0},
        {"LCeq", 9, 3, 3, 0, 15, 102, 0.0},       {"LEX,8h", 12, 1, 3, 0, 13, 102, 0.0},
    };
    const std::vector<AcousticCharacteristicT>& table = frame->Characteristics();
    ASSERT_EQ(table.size(), expected.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        const AcousticCharacteristicT& row = table[i];
        const Row& want = expected[i];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(row.Name, want.name);
        EXPECT_EQ(row.Id, want.id);
        EXPECT_EQ(row.Weighting, want.weighting);
        EXPECT_EQ(row.Kind, want.kind);
        EXPECT_EQ(row.TimeWeighting, want.time);
        EXPECT_EQ(row.WeightingFilterType(), want.filter);
        EXPECT_EQ(row.DetectorNumber(), want.detector);
        EXPECT_EQ(row.TimeConstant(), want.tau);
        EXPECT_EQ(row.IsExposure(), want.id == 12);
    }
}

// The averaged list offers no "aus"; both lists are sorted by name and
// start with their first row chosen.
TEST_F(AcousticFrameTest, ListsAreSortedAndStartWithTheirFirstRow) {
    EXPECT_EQ(Names(frame->cxTreeList_RMS),
              (std::vector<std::string>{"LAeq", "LAF", "LAS", "LCeq", "LCF", "LCS", "LEX,8h", "LF", "LS"}));
    EXPECT_EQ(Names(frame->cxTreeList_Peak), (std::vector<std::string>{"aus", "LA peak", "LC peak"}));
    EXPECT_TRUE(frame->cxTreeList_RMS->ReadOnly);
    ASSERT_NE(frame->GetRMSCharacteristic(), nullptr);
    ASSERT_NE(frame->GetPeakCharacteristic(), nullptr);
    EXPECT_EQ(frame->GetRMSCharacteristic()->Name, "LAeq");
    EXPECT_EQ(frame->GetPeakCharacteristic()->Name, "aus");
    EXPECT_FALSE(frame->HasPeakCharacteristic());
}

// A chosen row reaches the channel's status bar; a peak level switches the
// peak bars on, "aus" off again.
TEST_F(AcousticFrameTest, ChoicesReachTheChannel) {
    Pick(frame->cxTreeList_RMS, "LCS");
    EXPECT_EQ(frame->GetRMSCharacteristic()->Name, "LCS");
    EXPECT_EQ(channel->GetStatusText(3), "LCS");

    Pick(frame->cxTreeList_Peak, "LA peak");
    EXPECT_TRUE(frame->HasPeakCharacteristic());
    EXPECT_TRUE(channel->HasPeakDetector());
    EXPECT_EQ(channel->GetStatusText(4), "LA peak");
    ASSERT_NE(channel->PeakSeries, nullptr);
    EXPECT_TRUE(channel->PeakSeries->Active());

    Pick(frame->cxTreeList_Peak, "aus");
    EXPECT_FALSE(channel->HasPeakDetector());
    EXPECT_FALSE(channel->PeakSeries->Active());
}

// Running, a new averaged level restarts the window; a new peak level only
// rebuilds the peak part, and "aus" builds none.
TEST_F(AcousticFrameTest, AveragedChoiceRestartsPeakChoiceRebuildsItsPart) {
    ASSERT_EQ(rig.SwitchOn(), 0);
    ASSERT_TRUE(rig.form->IsRunning());
    int seen = rig.OnOffNotifications();
    Pick(frame->cxTreeList_Peak, "LC peak");
    EXPECT_EQ(rig.OnOffNotifications(), seen);
    EXPECT_NE(channel->PeakModule, nullptr);
    Pick(frame->cxTreeList_Peak, "aus");
    EXPECT_EQ(rig.OnOffNotifications(), seen);
    EXPECT_EQ(channel->PeakModule, nullptr);

    Pick(frame->cxTreeList_RMS, "LAF");
    EXPECT_NE(rig.OnOffNotifications(), seen);
    EXPECT_TRUE(rig.form->IsRunning());
}

// The identifiers of the two choices under their keys, and back; 12 is
// "LEX,8h", an unknown identifier or one of the other list changes nothing,
// and reading never restarts.
TEST_F(AcousticFrameTest, SettingsKeysBothWays) {
    Pick(frame->cxTreeList_RMS, "LCF");
    Pick(frame->cxTreeList_Peak, "LC peak");
    const signal_pages::Written lines = WrittenBy(frame);
    EXPECT_EQ(lines.keys,
              (std::vector<std::string>{"AcousticCharacteristicRMS 0", "AcousticCharacteristicPeak 0"}));
    EXPECT_EQ(lines.values.at("AcousticCharacteristicRMS 0"), "19");
    EXPECT_EQ(lines.values.at("AcousticCharacteristicPeak 0"), "4");

    ASSERT_EQ(rig.SwitchOn(), 0);
    const int seen = rig.OnOffNotifications();
    ReadInto(frame, {"AcousticCharacteristicRMS 0=12", "AcousticCharacteristicPeak 0=0"});
    EXPECT_TRUE(frame->GetRMSCharacteristic()->IsExposure());
    EXPECT_EQ(frame->cxTreeList_RMS->Selected()->Text(), "LEX,8h");
    EXPECT_EQ(channel->GetStatusText(3), "LEX,8h");
    EXPECT_FALSE(frame->HasPeakCharacteristic());
    EXPECT_EQ(rig.OnOffNotifications(), seen);

    for (const char* bad : {"99", "2", "-3", "x"}) {
        SCOPED_TRACE(bad);
        ReadInto(frame, {std::string("AcousticCharacteristicRMS 0=") + bad,
                         std::string("AcousticCharacteristicPeak 0=") + (std::string(bad) == "2" ? "7" : bad)});
        EXPECT_EQ(frame->GetRMSCharacteristic()->Name, "LEX,8h");
        EXPECT_EQ(frame->GetPeakCharacteristic()->Name, "aus");
    }
}

// A narrow frame stacks the two lists, a wide one puts them side by side;
// the first resize starts the timer that lays them out once more.
TEST_F(AcousticFrameTest, NarrowFramesStackTheLists) {
    // Sized by the test, not by its page.
    frame->SetAlign(alNone);
    frame->SetBounds(0, 0, 366, 237);
    frame->FrameResize(frame);
    EXPECT_TRUE(frame->TimerStarted);
    EXPECT_TRUE(frame->ListsStacked());
    EXPECT_LT(frame->Panel_RMS->Top() + frame->Panel_RMS->Height(), frame->Panel_Peak->Top() + 1);

    frame->SetBounds(0, 0, 900, 237);
    frame->TimerTimer(frame->Timer);
    EXPECT_FALSE(frame->Timer->Enabled());
    EXPECT_FALSE(frame->ListsStacked());
    EXPECT_EQ(frame->Panel_RMS->Top(), frame->Panel_Peak->Top());
    EXPECT_LE(frame->Panel_RMS->Left() + frame->Panel_RMS->Width(), frame->Panel_Peak->Left());

    frame->SetBounds(0, 0, 400, 237);
    EXPECT_TRUE(frame->ListsStacked());
}

// The input group moves into the characteristics frame's first column in
// the acoustic mode and back into the signal frame when the mode is left.
TEST_F(AcousticFrameTest, InputGroupMovesWithTheMode) {
    TFrame_SignalFyxB* signal = rig.Frame(0);
    EXPECT_EQ(signal->GroupBox_Input->Parent(), frame->GridPanel1);
    EXPECT_EQ(signal->GroupBox_Input->Left(), 0);
    EXPECT_EQ(frame->GroupBox_Characteristics->Left(), signal->GroupBox_Input->Width());
    EXPECT_TRUE(frame->Visible());
    EXPECT_FALSE(signal->Visible());
    Pick(frame->cxTreeList_Peak, "LA peak");
    EXPECT_EQ(channel->GetStatusText(3), "LAeq");
    rig.ChooseMode(ModeFree);
    EXPECT_EQ(signal->GroupBox_Input->Parent(), signal->GridPanel1);
    EXPECT_FALSE(frame->Visible());
    EXPECT_TRUE(signal->Visible());
    // The signal frame's detectors are the channel's again.
    EXPECT_EQ(channel->GetStatusText(3), "Eff. R.");
    EXPECT_EQ(channel->GetStatusText(4), "aus");
    EXPECT_FALSE(channel->HasPeakDetector());
    rig.ChooseMode(ModeAcoustic);
    EXPECT_EQ(channel->GetStatusText(4), "LA peak");
    EXPECT_TRUE(channel->HasPeakDetector());
}

} // namespace
