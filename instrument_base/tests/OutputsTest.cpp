// The event reporters an instrument offers and uses: the list from the
// manager filtered by the supported kinds, losses, the two-branch tree and the
// notifications.
#include "ChannelTestSupport.h"

#include "ComCtrls.h"
#include "Gettext.h"
#include "InstrumentOutputs.h"
#include "OutputGeneric.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <vector>

namespace fundel_channel_test {
namespace {

class Reporter : public OutputGenericT {
public:
    Reporter(int kind, int index, TForm* owner = nullptr) : OutputGenericT(owner) {
        Kind = kind;
        Name = "Melder";
        SetEnumIndex(index);
        CreateFullName();
    }
};

class OutputsTest : public ::testing::Test {
protected:
    void SetUp() override { inst = std::make_unique<ProbeInstrument>(&manager); }

    // The reporters outlive the instrument, which deactivates its used ones.
    RecordingManager manager;
    Reporter lightA{2, 1, &manager};
    Reporter socket{3, 1, &manager};
    Reporter lightB{2, 2, &manager};
    std::vector<OutputGenericT*> all{&lightA, &socket, &lightB};
    std::unique_ptr<ProbeInstrument> inst;
};

TEST_F(OutputsTest, AvailableReportersAreThoseOfSupportedKinds) {
    struct Case {
        std::vector<int> kinds;
        std::vector<OutputGenericT*> expected;
    } cases[] = {
        {{}, {}},
        {{2}, {&lightA, &lightB}},
        {{3, 2}, {&lightA, &socket, &lightB}}, // the manager's order
        {{2, 2}, {&lightA, &lightA, &lightB, &lightB}},
        {{4}, {}},
    };
    for (const Case& c : cases) {
        inst->SupportedOutputKinds = c.kinds;
        ASSERT_EQ(inst->VirtF(107, &all), 0);
        EXPECT_EQ(inst->AvailableOutputs, c.expected) << c.kinds.size();
    }
    // The list rebuilt from its own contents stays the same.
    inst->SupportedOutputKinds = {2};
    inst->SetOutputList(all);
    inst->SetOutputList(inst->AvailableOutputs);
    EXPECT_EQ(inst->AvailableOutputs, (std::vector<OutputGenericT*>{&lightA, &lightB}));
}

TEST_F(OutputsTest, UsedReportersListOperations) {
    inst->UsedOutputs = {&lightA, &socket, &lightA};
    std::vector<OutputGenericT*> lost = {&lightB};
    EXPECT_EQ(inst->VirtF(316, &lost), 0);
    lost.push_back(&socket);
    EXPECT_EQ(inst->VirtF(316, &lost), 1);
    EXPECT_EQ(inst->UsedOutputs.size(), 3u); // the base removes nothing

    EXPECT_TRUE(inst->IsOutputTypeUsed(3));
    EXPECT_FALSE(inst->IsOutputTypeUsed(4));
    EXPECT_EQ(inst->DeleteUsedOutput(&lightA), 0);
    EXPECT_EQ(inst->UsedOutputs, (std::list<OutputGenericT*>{&socket, &lightA}));
    EXPECT_EQ(inst->DeleteUsedOutput(&lightB), 0);
    EXPECT_EQ(inst->UsedOutputs.size(), 2u);
    inst->DeleteUsedOutput(&socket);
    EXPECT_FALSE(inst->IsOutputTypeUsed(3));
}

TEST_F(OutputsTest, TreeOfAvailableAndUsedReporters) {
    UseLanguage("en");
    TTreeView tree(nullptr);
    TTreeNode* available = nullptr;
    TTreeNode* used = nullptr;
    ASSERT_EQ(inst->InitTree(&tree, available, used), 0);
    UseLanguage("de");
    EXPECT_EQ(available->Text(), UnicodeString("Available reporters"));
    EXPECT_EQ(used->Text(), UnicodeString("Used reporters"));
    EXPECT_EQ(available->ImageIndex(), 0);
    EXPECT_EQ(used->Data(), nullptr);

    std::list<OutputInfo> offered, taken;
    TTreeNode* node = nullptr;
    for (OutputGenericT* o : all)
        ASSERT_EQ(inst->AddOutput(&tree, offered, available, node, o), 0);
    ASSERT_EQ(inst->AddOutput(&tree, taken, used, node, &socket), 0);
    ASSERT_EQ(inst->AddOutput(&tree, taken, used, node, &lightB), 0);
    inst->UsedOutputs = {&socket, &lightB};
    EXPECT_EQ(node->Text(), UnicodeString("Melder 2"));
    EXPECT_EQ(node->ImageIndex(), 2);
    EXPECT_EQ(node->SelectedIndex(), 2);
    EXPECT_EQ(node->Data(), &lightB);
    EXPECT_EQ(node->Parent(), used);
    EXPECT_TRUE(available->Expanded());
    EXPECT_TRUE(used->Expanded());
    EXPECT_EQ(available->Count(), 3);
    EXPECT_EQ(inst->AddOutput(&tree, taken, used, node, nullptr), -100);

    // The reporters of the first list leave the second, its tree and the
    // used reporters; the others stay.
    std::list<OutputInfo> gone = {{&lightB, nullptr}, {&lightA, nullptr}};
    ASSERT_EQ(inst->CheckUsedOutputs(gone, taken), 0);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken.front().Output, &socket);
    EXPECT_EQ(used->Count(), 1);
    EXPECT_EQ(used->Item(0)->Data(), &socket);
    EXPECT_EQ(inst->UsedOutputs, (std::list<OutputGenericT*>{&socket}));
    EXPECT_EQ(available->Count(), 3);
}

TEST_F(OutputsTest, StateNotifications) {
    ASSERT_EQ(inst->SendOutputState(&socket), 0);
    ASSERT_EQ(manager.requests.size(), 3u); // after requests 11 and 14
    EXPECT_EQ(manager.requests.back().first, InstrumentRequest::OutputState);
    EXPECT_EQ(manager.requests.back().second, reinterpret_cast<LPARAM>(&socket));

    // Without used reporters nothing is sent; with some, the first tells its
    // owner window (the output manager) that it switched.
    manager.requests.clear();
    EXPECT_EQ(inst->SendOutputState(), 0);
    EXPECT_TRUE(manager.requests.empty());
    inst->UsedOutputs = {&lightB, &socket};
    EXPECT_EQ(inst->SendOutputState(), 0);
    ASSERT_EQ(manager.requests.size(), 1u);
    EXPECT_EQ(manager.requests[0].first, 3u);
    EXPECT_EQ(manager.requests[0].second, reinterpret_cast<LPARAM>(&lightB));
    inst->UsedOutputs.clear();
}

// The manager is asked before a reporter is used; its answer decides.
TEST_F(OutputsTest, UseOfAReporterIsTheManagersChoice) {
    class AnsweringManager : public RecordingManager {
    public:
        void Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
            RecordingManager::Dispatch(msg, wParam, lParam, result);
            if (msg == WM_INSTRUMENT_REQUEST && wParam == InstrumentRequest::OutputUse)
                result = answer;
        }
        LRESULT answer = 0;
    } asking;
    ProbeInstrument probe(&asking);
    for (LRESULT answer : {0, -107, 1}) {
        asking.answer = answer;
        asking.requests.clear();
        EXPECT_EQ(probe.UseOfOutputAllowed(&socket), answer);
        ASSERT_EQ(asking.requests.size(), 1u);
        EXPECT_EQ(asking.requests[0].first, 17u);
        EXPECT_EQ(asking.requests[0].second, reinterpret_cast<LPARAM>(&socket));
    }
}

} // namespace
} // namespace fundel_channel_test
