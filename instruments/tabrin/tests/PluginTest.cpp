// The plug-in as the manager sees it: a module loaded by path whose four
// exports name the two data logger types and the version, and create windows
// that learn their type from command 102.
#include "RecordingManager.h"
#include "TabrinForm.h"

#include <gtest/gtest.h>

#include "PluginModule.h"

#include <climits>

namespace {

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(module.Load(TABRIN_MODULE_PATH)) << module.error; }

    PluginModule module;
};

TEST_F(PluginTest, TypesAndVersions) {
    const struct {
        int index;
        int type;
    } cases[] = {{0, 200}, {1, 210}, {2, -1}, {-1, -1}, {INT_MAX, -1}, {INT_MIN, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(module.GetInstrument(c.index), c.type) << c.index;
        EXPECT_EQ(module.GetMajorVersion(c.index), 1);
        EXPECT_EQ(module.GetMinorVersion(c.index), 9);
    }
}

// A window is built as 210 and learns its type from command 102; a foreign
// type is refused and leaves the type as it was.
TEST_F(PluginTest, WindowsTakeOnlyTheLoggerTypes) {
    RecordingManager manager;
    const struct {
        unsigned type;
        int result;
        int typeAfter;
    } cases[] = {{200, 0, 200}, {210, 0, 210}, {0, -100, 210}, {201, -100, 210}, {300, -100, 210}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        TComInstrument* window = module.Create(&manager, 200);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->MajorVersion, 1);
        EXPECT_EQ(window->MinorVersion, 9);
        auto* form = dynamic_cast<TForm_Tabrin*>(window);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->GetTypeNumber(), 210);
        unsigned t = c.type;
        EXPECT_EQ(window->VirtF(102, &t), c.result);
        EXPECT_EQ(form->GetTypeNumber(), c.typeAfter);
        delete window;
    }
}

} // namespace
