// The event reporters an instrument offers and uses: the list from the
// manager filtered by the supported kinds, losses, the two-branch tree and the
// notifications.
#include "ChannelTestSupport.h"

#include "ComCtrls.h"
#include "Gettext.h"
#include "Inihelper.h"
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
    // The full name is created last because it is put together from the name and index set before
    // it: index 2 gives "Melder 2".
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
    // Members are destroyed in reverse order. The manager stands before the reporters because it
    // is their owner, and the instrument stands last so that it goes first.
    Reporter lightA{2, 1, &manager};
    Reporter socket{3, 1, &manager};
    Reporter lightB{2, 2, &manager};
    // The order matters: light, socket, light. The expected lists below follow it, whatever order
    // the supported kinds are given in.
    std::vector<OutputGenericT*> all{&lightA, &socket, &lightB};
    std::unique_ptr<ProbeInstrument> inst;
};

// The result runs reporter by reporter, with one entry for each matching kind. Naming kind 2 twice
// therefore yields A, A, B, B and not A, B, A, B.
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
    // One instrument serves all cases, so message 107 must replace the previous list; appending
    // would carry the lights of one case into the next.
    for (const Case& c : cases) {
        inst->SupportedOutputKinds = c.kinds;
        ASSERT_EQ(inst->VirtF(107, &all), 0);
        EXPECT_EQ(inst->AvailableOutputs, c.expected) << c.kinds.size();
    }
    // The list rebuilt from its own contents stays the same.
    inst->SupportedOutputKinds = {2};
    inst->SetOutputList(all);
    // The argument is the very list being rebuilt. Clearing it before reading the argument would
    // leave nothing to filter.
    inst->SetOutputList(inst->AvailableOutputs);
    EXPECT_EQ(inst->AvailableOutputs, (std::vector<OutputGenericT*>{&lightA, &lightB}));
}

TEST_F(OutputsTest, UsedReportersListOperations) {
    // The first light is entered twice so that the deletion below can show that one call removes a
    // single entry.
    inst->UsedOutputs = {&lightA, &socket, &lightA};
    std::vector<OutputGenericT*> lost = {&lightB};
    // The answer tells whether a lost reporter is in use: 0 while the list holds just the unused
    // second light, 1 once the socket has joined it.
    EXPECT_EQ(inst->VirtF(316, &lost), 0);
    lost.push_back(&socket);
    EXPECT_EQ(inst->VirtF(316, &lost), 1);
    EXPECT_EQ(inst->UsedOutputs.size(), 3u); // the base removes nothing

    EXPECT_TRUE(inst->IsOutputTypeUsed(3));
    EXPECT_FALSE(inst->IsOutputTypeUsed(4));
    EXPECT_EQ(inst->DeleteUsedOutput(&lightA), 0);
    // The front entry went and the later duplicate stayed: A, S, A became S, A.
    EXPECT_EQ(inst->UsedOutputs, (std::list<OutputGenericT*>{&socket, &lightA}));
    // Deleting a reporter that is not in the list also returns 0 and changes nothing.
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
    // Switched back before the texts are compared: the nodes keep the wording they got when the
    // tree was built.
    UseLanguage("de");
    EXPECT_EQ(available->Text(), UnicodeString("Available reporters"));
    EXPECT_EQ(used->Text(), UnicodeString("Used reporters"));
    EXPECT_EQ(available->ImageIndex(), 0);
    // A branch carries no reporter; the nodes below it hold the address of theirs in Data.
    EXPECT_EQ(used->Data(), nullptr);

    std::list<OutputInfo> offered, taken;
    TTreeNode* node = nullptr;
    for (OutputGenericT* o : all)
        ASSERT_EQ(inst->AddOutput(&tree, offered, available, node, o), 0);
    // The last argument but one is an output and is overwritten by each successful call, so the
    // checks below see the node of the second light, added last.
    ASSERT_EQ(inst->AddOutput(&tree, taken, used, node, &socket), 0);
    ASSERT_EQ(inst->AddOutput(&tree, taken, used, node, &lightB), 0);
    // Set by hand so that the second light stands in all three places the loss must clear: the
    // taken list, the tree branch and the instrument's used reporters.
    inst->UsedOutputs = {&socket, &lightB};
    EXPECT_EQ(node->Text(), UnicodeString("Melder 2"));
    EXPECT_EQ(node->ImageIndex(), 2);
    EXPECT_EQ(node->SelectedIndex(), 2);
    EXPECT_EQ(node->Data(), &lightB);
    EXPECT_EQ(node->Parent(), used);
    EXPECT_TRUE(available->Expanded());
    EXPECT_TRUE(used->Expanded());
    EXPECT_EQ(available->Count(), 3);
    // A null reporter is refused with -100.
    EXPECT_EQ(inst->AddOutput(&tree, taken, used, node, nullptr), -100);

    // The reporters of the first list leave the second, its tree and the
    // used reporters; the others stay.
    std::list<OutputInfo> gone = {{&lightB, nullptr}, {&lightA, nullptr}};
    // The entries in gone have no tree node, so the match has to go by the reporter's address. The
    // first light was never taken and is passed over without an error.
    ASSERT_EQ(inst->CheckUsedOutputs(gone, taken), 0);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken.front().Output, &socket);
    EXPECT_EQ(used->Count(), 1);
    EXPECT_EQ(used->Item(0)->Data(), &socket);
    EXPECT_EQ(inst->UsedOutputs, (std::list<OutputGenericT*>{&socket}));
    // The branch of available reporters is left alone, although two of its three were reported as
    // gone.
    EXPECT_EQ(available->Count(), 3);
}

TEST_F(OutputsTest, StateNotifications) {
    // With an argument, the request goes to the manager and carries that reporter's address, even
    // though the instrument uses no reporter yet.
    ASSERT_EQ(inst->SendOutputState(&socket), 0);
    ASSERT_EQ(manager.requests.size(), 3u); // after requests 11 and 14
    EXPECT_EQ(manager.requests.back().first, InstrumentRequest::OutputState);
    EXPECT_EQ(manager.requests.back().second, reinterpret_cast<LPARAM>(&socket));

    // Without used reporters nothing is sent; with some, the first tells its
    // owner window (the output manager) that it switched.
    manager.requests.clear();
    EXPECT_EQ(inst->SendOutputState(), 0);
    EXPECT_TRUE(manager.requests.empty());
    // The second light is put in front, ahead of the socket, so the address received shows that
    // the list's first entry reports and the other stays silent.
    inst->UsedOutputs = {&lightB, &socket};
    EXPECT_EQ(inst->SendOutputState(), 0);
    ASSERT_EQ(manager.requests.size(), 1u);
    EXPECT_EQ(manager.requests[0].first, 3u);
    EXPECT_EQ(manager.requests[0].second, reinterpret_cast<LPARAM>(&lightB));
    // Leaves the instrument no used reporter to deactivate when the fixture is torn down.
    inst->UsedOutputs.clear();
}

// The manager is asked before a reporter is used; its answer decides.
TEST_F(OutputsTest, UseOfAReporterIsTheManagersChoice) {
    // Recording comes first, so the request is logged whatever the answer. The result is replaced
    // for this one request; other messages keep the base's reply.
    class AnsweringManager : public RecordingManager {
    public:
        void Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
            RecordingManager::Dispatch(msg, wParam, lParam, result);
            if (msg == WM_INSTRUMENT_REQUEST && wParam == InstrumentRequest::OutputUse)
                result = answer;
        }
        LRESULT answer = 0;
    } asking;
    // Declared after its manager, so it is destroyed before it.
    ProbeInstrument probe(&asking);
    for (LRESULT answer : {0, -107, 1}) {
        asking.answer = answer;
        // Drops what the probe's construction and the previous pass recorded, so that exactly one
        // request remains to be counted.
        asking.requests.clear();
        // The reply comes back unchanged, whether zero, negative or positive, and is not reduced
        // to yes or no.
        EXPECT_EQ(probe.UseOfOutputAllowed(&socket), answer);
        ASSERT_EQ(asking.requests.size(), 1u);
        EXPECT_EQ(asking.requests[0].first, 17u);
        EXPECT_EQ(asking.requests[0].second, reinterpret_cast<LPARAM>(&socket));
    }
}

// The used reporters' keys come back as written; entries without a name are
// skipped and a damaged count reads no further than the limit.
TEST(StoredOutputs, WrittenKeysReadBack) {
    Reporter mail(1, 1);
    Reporter socket(3, 2);
    const std::list<OutputInfo> used{{&mail, nullptr}, {&socket, nullptr}};
    TStringList lines;
    WriteUsedOutputs(&lines, used);
    // One line for the count and two for each reporter, its full name and its identifier: 1 + 2 *
    // 2 = 5.
    ASSERT_EQ(lines.Count(), 5);
    EXPECT_EQ(lines[0], "Outputs=2");
    ConfigIOT config(&lines);
    const std::vector<StoredOutputT> back = ReadStoredOutputs(config, 1000);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].name, mail.GetFullName());
    EXPECT_EQ(back[1].id, socket.GetID());

    struct CountCase {
        const char* count;
        int limit;
        std::size_t entries;
    };
    // The list below names entries 0 and 2, while entry 1 has just an identifier. A count of 3
    // therefore gives two. The huge count is cut to the limit 2, so entries 0 and 1 are read and
    // one remains. Negative or unreadable counts give none.
    for (const CountCase c : {CountCase{"Outputs=3", 1000, 2}, CountCase{"Outputs=2000000000", 2, 1},
                              CountCase{"Outputs=-4", 1000, 0}, CountCase{"Outputs=x", 1000, 0}}) {
        SCOPED_TRACE(c.count);
        TStringList stored;
        stored.Add(c.count);
        stored.Add("Output_0=A 1");
        stored.Add("Output_1=");
        stored.Add("OutputID_1=B");
        stored.Add("Output_2=C 1");
        ConfigIOT reader(&stored);
        EXPECT_EQ(ReadStoredOutputs(reader, c.limit).size(), c.entries);
    }
}

} // namespace
} // namespace fundel_channel_test
