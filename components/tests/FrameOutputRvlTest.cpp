#include "FrameOutputRvl.h"

#include "OutputGeneric.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Counts every hand-over, so that a call reaching a reporter shows.
class CountingReporter : public OutputGenericT {
public:
    explicit CountingReporter(int kind) : OutputGenericT(nullptr) { Kind = kind; }
    int Activate() override { return ++calls, 0; }
    int Deactivate() override { return ++calls, 0; }
    int OutputState(int) override { return ++calls, 0; }
    int OutputValue(UnicodeString&) override { return ++calls, 0; }
    int OutputFiles(TStringList*) override { return ++calls, 0; }
    int calls = 0;
};

} // namespace

TEST(FrameOutputRvlTest, OffersKindsByEdition) {
    std::vector<std::unique_ptr<CountingReporter>> owned;
    std::vector<OutputGenericT*> offered;
    for (int kind : {OutputKind::Email, OutputKind::Light, OutputKind::FS20, OutputKind::AdamDO,
                     OutputKind::Light}) {
        owned.push_back(std::make_unique<CountingReporter>(kind));
        offered.push_back(owned.back().get());
    }
    offered.push_back(nullptr);
    offered.push_back(owned[1].get()); // offered twice, listed once

    struct Case {
        int edition;
        std::vector<OutputGenericT*> expected;
    };
    const Case cases[] = {
        {0, {owned[1].get(), owned[4].get()}},
        {1, {owned[1].get(), owned[4].get()}},
        {2, {owned[0].get(), owned[1].get(), owned[2].get(), owned[3].get(), owned[4].get()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edition);
        TFrameOutput_Rvl frame(nullptr);
        frame.SetEdition(c.edition);
        frame.InitTree();
        frame.SetOutputList(offered);
        EXPECT_EQ(frame.AvailableOutputs(), c.expected);
        EXPECT_FALSE(frame.HasUsedOutputs());
    }
}

TEST(FrameOutputRvlTest, WithoutUsedReportersNothingIsHandedOver) {
    CountingReporter light(OutputKind::Light);
    TFrameOutput_Rvl frame(nullptr);
    frame.InitTree();
    frame.SetOutputList({&light});
    frame.ActivateOutputs(2);
    frame.SendState("1.23 m/s", 1);
    frame.SendFiles("/tmp/aufzeichnung.txt");
    frame.DeactivateOutputs();
    EXPECT_EQ(light.calls, 0);
}
