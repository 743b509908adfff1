// The plug-in as the manager sees it: a module loaded by path whose four
// exports name the three recorder types and the version and create windows
// that learn their type and edition from command 102.
#include "RecordingManager.h"
#include "RivloForm.h"

#include <gtest/gtest.h>

#include "PluginModule.h"

#include <climits>

namespace {

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(module.Load(RIVLO_MODULE_PATH)) << module.error; }

    PluginModule module;
};

TEST_F(PluginTest, TypesAndVersions) {
    const struct {
        int index;
        int type;
    } cases[] = {{0, 600}, {1, 601}, {2, 610}, {3, -1}, {-1, -1}, {INT_MAX, -1}, {INT_MIN, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(module.GetInstrument(c.index), c.type) << c.index;
        EXPECT_EQ(module.GetMajorVersion(c.index), 1);
        EXPECT_EQ(module.GetMinorVersion(c.index), 9);
    }
}

// The type argument of the export is not read: the window learns its type
// from command 102 and keeps any number it brings; numbers other than 600
// and 610 give the SE edition.
TEST_F(PluginTest, WindowsLearnTypeAndEditionFromCommand102) {
    RecordingManager manager;
    const struct {
        unsigned type;
        int edition;
    } cases[] = {{600, 1}, {601, 0}, {610, 2}, {999, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        TComInstrument* window = module.Create(&manager, 610);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->MajorVersion, 1);
        EXPECT_EQ(window->MinorVersion, 9);
        unsigned t = c.type;
        EXPECT_EQ(window->VirtF(102, &t), 0);
        EXPECT_EQ(window->InternalF(201, nullptr), static_cast<std::intptr_t>(c.type));
        auto* form = dynamic_cast<TForm_Rivlo*>(window);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Edition, c.edition);
        TStringList lines;
        EXPECT_EQ(window->VirtF(200, &lines), 0);
        EXPECT_EQ(lines.Values("IDNr"), IntToStr(static_cast<int>(c.type)));
        EXPECT_EQ(lines.Values("Version"), "1.9");
        delete window;
    }
}

} // namespace
