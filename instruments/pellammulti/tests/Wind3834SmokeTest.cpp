// Every wind-turbine type builds its window on the rig, activates it, draws
// it and closes it again.
#include "TempDir.h"
#include "Wind3834Rig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// Asserts guard the steps the rest depends on, the form's existence and the drawing itself, while
// the other checks go on after a failure.
TEST(Wind3834Smoke, EveryTypeBuildsActivatesAndDrawsItsWindow) {
    for (unsigned type : {170u, 171u, 172u, 173u}) {
        wind3834_rig::Rig rig(wind3834_rig::Options(type));
        ASSERT_NE(rig.form, nullptr) << type;
        TForm_Pellam3834& w = *rig.form;
        EXPECT_EQ(w.TypeNumber, static_cast<int>(type));
        for (int a = 0; a < 3; ++a) {
            // Both arrays must hold the same channel object per axis, so that code reaching an
            // axis through either one sees the same state.
            EXPECT_EQ(w.channels[a], w.AxisChannels[a]) << type;
            EXPECT_NE(w.AxisChannels[a]->Chart_Frequenz, nullptr) << type;
            EXPECT_NE(w.AxisChannels[a]->Chart_Time, nullptr) << type;
            EXPECT_NE(w.AxisChannels[a]->PeakTable, nullptr) << type;
        }
        mode_rig::AssignAll(rig);
        TempDirT dir("wind3834smoke");
        for (TTabSheet* page : {w.TabSheet_Choice, w.TabSheet_Measurement, w.TabSheet_Analyze}) {
            // The page is made active first so that the picture shows it. Naming the file after
            // the page keeps the three pictures apart in one folder.
            w.PageControl1->SetActivePage(page);
            const std::string file = dir.file(page->Name().ToUtf8() + ".png");
            ASSERT_TRUE(w.DrawToPng(UnicodeString(file.c_str()))) << type;
            EXPECT_GT(std::filesystem::file_size(file), 0u) << type;
        }
    }
}
