// The plug-in as the manager sees it: a module loaded by path whose exports
// name the one type and the version and create working windows.
#include "CalibratorForm.h"
#include "PluginModule.h"
#include "RecordingManager.h"

#include <gtest/gtest.h>

namespace calibrator_plugin_test {

TEST(CalibratorPlugin, OffersTypeFiveHundredInVersionOneNine) {
    PluginModule module;
    ASSERT_TRUE(module.Load(CALIBRATOR_MODULE_PATH)) << module.error;
    const struct {
        int index;
        int type;
    } cases[] = {{0, 500}, {1, -1}, {-1, -1}, {7, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(module.GetInstrument(c.index), c.type) << c.index;
        EXPECT_EQ(module.GetMajorVersion(c.index), 1);
        EXPECT_EQ(module.GetMinorVersion(c.index), 9);
    }

    RecordingManager manager;
    TComInstrument* window = module.Create(&manager, 500);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->MinorVersionText, "9");
    unsigned type = 500;
    EXPECT_EQ(window->VirtF(102, &type), 0);
    unsigned other = 501;
    EXPECT_EQ(window->VirtF(102, &other), -100);
    EXPECT_EQ(window->InternalF(201, nullptr), 500);
    TStringList lines;
    EXPECT_EQ(window->VirtF(200, &lines), 0);
    EXPECT_EQ(lines.Values("IDNr"), "500");
    EXPECT_EQ(lines.Values("Version"), "1.9");
    delete window;
}

} // namespace calibrator_plugin_test
