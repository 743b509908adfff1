// The plug-in as the manager sees it: a module loaded by path whose four
// exports name the types, the version and create working windows.
#include "MeterWindowSupport.h"

#include <gtest/gtest.h>

#include "PluginModule.h"

namespace {

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(module.Load(PELLAM_MODULE_PATH)) << module.error; }

    PluginModule module;
};

TEST_F(PluginTest, TypesAndVersions) {
    const struct {
        int index;
        int type;
    } cases[] = {{0, 111}, {1, 110}, {2, 120}, {3, -1}, {-1, -1}, {65534, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(module.GetInstrument(c.index), c.type) << c.index;
        EXPECT_EQ(module.GetMajorVersion(c.index), 1);
        EXPECT_EQ(module.GetMinorVersion(c.index), 9);
    }
}

TEST_F(PluginTest, CreatedWindowTakesTheStartUpCommands) {
    RecordingManager manager;
    for (unsigned type : {110u, 111u, 120u}) {
        TComInstrument* window = module.Create(&manager, type);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->MajorVersion, 1);
        EXPECT_EQ(window->MinorVersion, 9);
        EXPECT_EQ(window->MinorVersionText, "9");
        unsigned t = type;
        EXPECT_EQ(window->VirtF(102, &t), 0);
        EXPECT_EQ(window->InternalF(201, nullptr), static_cast<std::intptr_t>(type));
        // Not switched on, nothing to stop; closing through the manager.
        EXPECT_EQ(window->InternalF(203, nullptr), 0);
        TStringList lines;
        EXPECT_EQ(window->VirtF(200, &lines), 0);
        EXPECT_EQ(lines.Values("IDNr"), IntToStr(static_cast<int>(type)));
        delete window;
    }
}

} // namespace
