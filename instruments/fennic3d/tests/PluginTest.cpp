// The plug-in as the manager sees it: a module loaded by path whose four
// exports name the two instrument types and the version and create windows
// that learn their type from command 102.
#include "Fennic3DForm.h"
#include "RecordingManager.h"

#include <gtest/gtest.h>

#include "PluginModule.h"

#include <climits>

namespace {

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(module.Load(FENNIC3D_MODULE_PATH)) << module.error; }

    PluginModule module;
};

TEST_F(PluginTest, TypesAndVersions) {
    const struct {
        int index;
        int type;
    } cases[] = {{0, 440}, {1, 450}, {2, -1}, {3, -1}, {-1, -1}, {INT_MAX, -1}, {INT_MIN, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(module.GetInstrument(c.index), c.type) << c.index;
        EXPECT_EQ(module.GetMajorVersion(c.index), 1);
        EXPECT_EQ(module.GetMinorVersion(c.index), 9);
    }
}

// The type argument of the export is not read: the window is type 450 until
// command 102 and then takes the type it brings; a foreign type is refused
// and changes nothing.
TEST_F(PluginTest, WindowsLearnTheirTypeFromCommand102) {
    RecordingManager manager;
    const struct {
        unsigned type;
        int result;
        std::intptr_t after;
    } cases[] = {{440, 0, 440}, {450, 0, 450}, {401, -100, 450}, {410, -100, 450}, {0, -100, 450}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        TComInstrument* window = module.Create(&manager, 440);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->MajorVersion, 1);
        EXPECT_EQ(window->MinorVersion, 9);
        EXPECT_EQ(window->InternalF(201, nullptr), 450);
        unsigned t = c.type;
        EXPECT_EQ(window->VirtF(102, &t), c.result);
        EXPECT_EQ(window->InternalF(201, nullptr), c.after);
        EXPECT_EQ(window->InternalF(203, nullptr), 0);
        TStringList lines;
        EXPECT_EQ(window->VirtF(200, &lines), 0);
        EXPECT_EQ(lines.Values("IDNr"), IntToStr(static_cast<int>(c.after)));
        EXPECT_EQ(lines.Values("Version"), "1.9");
        delete window;
    }
}

// The layout commands of the base dispatcher reach the window; the state
// query answers what they did.
TEST_F(PluginTest, LayoutCommandsReachTheWindow) {
    RecordingManager manager;
    TComInstrument* window = module.Create(&manager, 0);
    ASSERT_NE(window, nullptr);
    unsigned t = 440;
    ASSERT_EQ(window->VirtF(102, &t), 0);
    EXPECT_EQ(window->InternalF(202, nullptr), 0);
    const int compressed = window->ClientHeight();
    EXPECT_EQ(window->VirtF(402, nullptr), 0);
    EXPECT_EQ(window->InternalF(202, nullptr), 1);
    EXPECT_GT(window->ClientHeight(), compressed);
    EXPECT_EQ(window->VirtF(403, nullptr), 0);
    EXPECT_EQ(window->InternalF(202, nullptr), 0);
    EXPECT_EQ(window->ClientHeight(), compressed);
    delete window;
}

} // namespace
