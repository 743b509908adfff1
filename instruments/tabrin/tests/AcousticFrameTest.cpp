// The acoustic level list of a channel: its rows, its settings key and the
// conversion of a sound pressure into a level.
#include "TabrinAcousticFrame.h"
#include "TabrinRigSupport.h"
#include "TabrinSignalFrame.h"

#include "VAZEndpoint.h"
#include "VAZWeighting.h"

#include "Classes.h"
#include "Inihelper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

struct AcousticFrameTest : ::testing::Test {
    AcousticFrameTest() : frame(std::make_unique<TFrame_Acoustic_Tbr>(nullptr)) { frame->SetChannel(nullptr); }

    void Read(const std::string& line) {
        TStringList lines;
        lines.Add(UnicodeString(line));
        ConfigIOT config(&lines);
        frame->SetConfiguration(config, " 2");
    }
    std::string Chosen() const { return frame->Selected ? frame->Selected->Name.ToUtf8() : "<none>"; }

    std::unique_ptr<TFrame_Acoustic_Tbr> frame;
};

TEST_F(AcousticFrameTest, RowsAndTheirColumns) {
    struct Row {
        const char* name;
        int id;
        const char* filter;
        int detector;
        const char* time;
    };
    const Row rows[] = {
        {"LA peak", 1, "A", 1, "Inf."}, {"LC peak", 3, "C", 1, "Inf."}, {"LF", 15, "Lin", 2, "FAST"},
        {"LAF", 16, "A", 2, "FAST"},    {"LCF", 18, "C", 2, "FAST"},    {"LS", 20, "Lin", 2, "SLOW"},
        {"LAS", 21, "A", 2, "SLOW"},    {"LCS", 23, "C", 2, "SLOW"},    {"LAeq", 6, "A", 2, "Inf."},
        {"LCeq", 8, "C", 2, "Inf."},    {"LEX,8h", 11, "A", 2, "Inf."},
    };
    const auto& table = frame->Table();
    ASSERT_EQ(table.size(), std::size(rows));
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(table[i].Name.ToUtf8(), rows[i].name);
        EXPECT_EQ(table[i].Id, rows[i].id);
        EXPECT_EQ(TFrame_Acoustic_Tbr::WeightingText(table[i].Weighting).ToUtf8(), rows[i].filter);
        EXPECT_EQ(table[i].Detector, rows[i].detector);
        EXPECT_EQ(TFrame_Acoustic_Tbr::TimeKindText(table[i].TimeKind).ToUtf8(), rows[i].time);
        ASSERT_NE(table[i].Node, nullptr);
        EXPECT_EQ(table[i].Node->Data(), &table[i]);
    }
    // The list is sorted by name and its first node is the chosen row.
    TTreeNode* first = frame->cxTreeList_Params->Items()->GetFirstNode();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(frame->Selected, first->Data());
    std::vector<std::string> order;
    for (TTreeNode* n = first; n; n = n->getNextSibling())
        order.push_back(n->Text().ToUtf8());
    EXPECT_EQ(order, (std::vector<std::string>{"LA peak", "LAeq", "LAF", "LAS", "LC peak", "LCeq",
                                                "LCF", "LCS", "LEX,8h", "LF", "LS"}));
}

TEST_F(AcousticFrameTest, SettingsKeyWithTheChannelSuffix) {
    Read("AcousticParameter 2=23");
    EXPECT_EQ(Chosen(), "LCS");
    // Unknown, negative or missing identifiers keep the row.
    for (const char* line : {"AcousticParameter 2=2", "AcousticParameter 2=-1", "AcousticParameter 1=6",
                             "AcousticParameter 2=x"}) {
        SCOPED_TRACE(line);
        Read(line);
        EXPECT_EQ(Chosen(), "LCS");
    }
    Read("AcousticParameter 2=11");
    EXPECT_EQ(Chosen(), "LEX,8h");
    TStringList out;
    frame->GetConfiguration(&out, " 2=");
    ASSERT_EQ(out.Count(), 1);
    EXPECT_EQ(out[0].ToUtf8(), "AcousticParameter 2=11");
}

TEST_F(AcousticFrameTest, LevelsOfSoundPressures) {
    Read("AcousticParameter 2=6");
    bool invalid = false;
    EXPECT_NEAR(frame->ToLevel(2e-5, invalid), 0.0, 1e-12);
    EXPECT_NEAR(frame->ToLevel(1.0, invalid), 93.979400086720375, 1e-9);
    EXPECT_FALSE(invalid);
    EXPECT_EQ(frame->ToLevel(0.9e-100, invalid), 0.0);
    EXPECT_TRUE(invalid);
    invalid = false;
    EXPECT_EQ(frame->ToLevel(std::nan(""), invalid), 0.0);
    EXPECT_TRUE(invalid);
    // The exposure level has no time before its detector is attached.
    Read("AcousticParameter 2=11");
    invalid = false;
    EXPECT_EQ(frame->ToLevel(1.0, invalid), 0.0);
    EXPECT_TRUE(invalid);
}

struct AcousticChainTest : ::testing::Test {
    AcousticChainTest() : rig(Options()) {
        TSignalFrame* f = Ch()->SignalFrame;
        f->PageControl_Signal->SetActivePageIndex(TabrinChannel::PageAcoustic);
        f->ActivatePage();
        rig.SetSine(0, 1.0, 1000.0);
    }
    static tabrin_rig::RigOptions Options() {
        tabrin_rig::RigOptions options;
        options.microphones = true;
        return options;
    }
    TabrinChannel* Ch() { return rig.Channel(0); }
    TFrame_Acoustic_Tbr* Frame() { return Ch()->SignalFrame->Frame_Acoustic; }
    void Choose(const char* name) {
        for (const auto& r : Frame()->Table())
            if (r.Name.ToUtf8() == name)
                Frame()->cxTreeList_ParamsFocusedNodeChanged(nullptr, r.Node);
        ASSERT_EQ(Frame()->Selected->Name.ToUtf8(), name);
    }

    tabrin_rig::TabrinRig rig;
};

TEST_F(AcousticChainTest, WeightingAtSwitchOnDetectorAfterSettling) {
    ASSERT_NE(Frame(), nullptr);
    const struct {
        const char* row;
        bool weighted;
    } cases[] = {{"LF", false}, {"LS", false}, {"LAF", true}, {"LC peak", true}, {"LAeq", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        Choose(c.row);
        ASSERT_EQ(rig.SwitchOn(), 0);
        EXPECT_EQ(Ch()->SettleTime, 0.25);
        EXPECT_EQ(Frame()->ChainEnd == Ch()->AnalogInput(), !c.weighted);
        EXPECT_EQ(dynamic_cast<TVRIIRWeight*>(Frame()->ChainEnd) != nullptr, c.weighted);
        // Until settled the value endpoint hangs under the chain's end.
        EXPECT_EQ(Ch()->ValueEndpoint->GetParent(), Frame()->ChainEnd);
        rig.Run(1.0);
        VAZModule* detector = Ch()->ValueEndpoint->GetParent();
        ASSERT_NE(detector, nullptr);
        EXPECT_NE(detector, Frame()->ChainEnd);
        EXPECT_EQ(detector->GetParent(), Frame()->ChainEnd);
        rig.SwitchOff();
    }
}

TEST_F(AcousticChainTest, ExposureLevelAddsItsTimeToTheEquivalentLevel) {
    Choose("LAeq");
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(3.0);
    ASSERT_TRUE(Ch()->ValueValid);
    const double laeq = Ch()->Value;
    rig.SwitchOff();
    Choose("LEX,8h");
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(3.0);
    ASSERT_TRUE(Ch()->ValueValid);
    EXPECT_FALSE(Ch()->ValueError);
    // The value was evaluated as the last frame arrived, before that frame's
    // time was counted.
    const double t = Frame()->ExposureTime() - 1.0 / rig.form->FrameRate;
    EXPECT_GT(t, 2.0);
    EXPECT_LT(t, 3.0);
    EXPECT_NEAR(Ch()->Value, laeq + 10.0 * std::log10(t / 28800.0), 0.05);
    // Another row while running restarts with its own chain.
    VAZModule* before = Frame()->ChainEnd;
    Choose("LF");
    EXPECT_TRUE(rig.form->SwitchedOn);
    EXPECT_NE(Frame()->ChainEnd, before);
    EXPECT_EQ(Frame()->ChainEnd, Ch()->AnalogInput());
    rig.SwitchOff();
}

} // namespace
