// The plug-in as the manager sees it: a module loaded by path whose four
// exports name the two order analyzer types and the version, and create
// windows that learn their type and variant from command 102.
#include "FennicSpeedForm.h"
#include "RecordingManager.h"

#include <gtest/gtest.h>

#include "PluginModule.h"

#include <climits>
#include <memory>

namespace {

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(module.Load(FENNICSPEED_MODULE_PATH)) << module.error; }

    PluginModule module;
};

TEST_F(PluginTest, TypesAndVersions) {
    const struct {
        int index;
        int type;
    } cases[] = {{0, 420}, {1, 430}, {2, -1}, {3, -1}, {-1, -1}, {INT_MAX, -1}, {INT_MIN, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(module.GetInstrument(c.index), c.type) << c.index;
        EXPECT_EQ(module.GetMajorVersion(c.index), 1);
        EXPECT_EQ(module.GetMinorVersion(c.index), 9);
    }
}

// The type argument of the export is not read: a window starts as 420
// without a variant and learns both from command 102; a foreign type is
// refused and changes nothing.
TEST_F(PluginTest, WindowsLearnTypeAndVariantFromCommand102) {
    RecordingManager manager;
    const struct {
        unsigned type;
        int result;
        int typeNumber;
        int variant;
    } cases[] = {{420, 0, 420, 1}, {430, 0, 430, 2}, {0, -100, 420, 0},
                 {421, -100, 420, 0}, {400, -100, 420, 0}, {UINT_MAX, -100, 420, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<TComInstrument> window(module.Create(&manager, 430));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->MajorVersion, 1);
        EXPECT_EQ(window->MinorVersion, 9);
        auto* form = dynamic_cast<TForm_FennicSpeed*>(window.get());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->GetTypeNumber(), 420);
        EXPECT_EQ(form->Variant, 0);
        unsigned t = c.type;
        EXPECT_EQ(window->VirtF(102, &t), c.result);
        EXPECT_EQ(form->GetTypeNumber(), c.typeNumber);
        EXPECT_EQ(form->Variant, c.variant);
        EXPECT_EQ(form->ReportTree1->InstrumentID, c.result == 0 ? c.typeNumber : -1);
    }
}

} // namespace
