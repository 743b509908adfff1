// The plug-in as the manager sees it: a module loaded by path whose four
// exports name the three oscilloscope types and the version, and create
// windows that learn their type and variant from command 102.
#include "OskelForm.h"
#include "RecordingManager.h"

#include <gtest/gtest.h>

#include "PluginModule.h"

#include <climits>

namespace {

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(module.Load(OSKEL_MODULE_PATH)) << module.error; }

    PluginModule module;
};

TEST_F(PluginTest, TypesAndVersions) {
    const struct {
        int index;
        int type;
    } cases[] = {{0, 301}, {1, 300}, {2, 310}, {3, -1}, {4, -1}, {-1, -1}, {INT_MAX, -1},
                 {INT_MIN, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(module.GetInstrument(c.index), c.type) << c.index;
        EXPECT_EQ(module.GetMajorVersion(c.index), 1);
        EXPECT_EQ(module.GetMinorVersion(c.index), 9);
    }
}

// The type argument of the export is not read: a window is built as 310
// with the basic variant code and learns its real type from command 102.
TEST_F(PluginTest, WindowsLearnTypeAndVariantFromCommand102) {
    RecordingManager manager;
    const struct {
        unsigned type;
        int variant;
    } cases[] = {{301, 0}, {300, 1}, {310, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        TComInstrument* window = module.Create(&manager, 301);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->MajorVersion, 1);
        EXPECT_EQ(window->MinorVersion, 9);
        auto* form = dynamic_cast<TForm_Oskel*>(window);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->GetTypeNumber(), 310);
        EXPECT_EQ(form->variant, 0);
        unsigned t = c.type;
        EXPECT_EQ(window->VirtF(102, &t), 0);
        EXPECT_EQ(window->InternalF(201, nullptr), static_cast<std::intptr_t>(c.type));
        EXPECT_EQ(form->variant, c.variant);
        delete window;
    }
}

TEST_F(PluginTest, ForeignTypeIsRefused) {
    RecordingManager manager;
    for (unsigned type : {0u, 302u, 400u, 610u}) {
        SCOPED_TRACE(type);
        TComInstrument* window = module.Create(&manager, 310);
        ASSERT_NE(window, nullptr);
        unsigned t = type;
        EXPECT_EQ(window->VirtF(102, &t), -100);
        delete window;
    }
}

} // namespace
