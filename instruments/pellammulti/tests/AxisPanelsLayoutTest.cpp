// The measurement page of each three-axis window as a user sees it: the
// axis panels' value bars and the run controls below them stay apart and
// inside their panels, with the second value bar shown and hidden.
#include "Din4150Rig.h"
#include "LayoutCheck.h"
#include "ModeWindowRig.h"
#include "Wind3834Rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Findings on the axis panels and the run controls of the page.
std::vector<std::string> AxisAndRunFindings(TForm_PellamMulti& w) {
    w.PageControl1->SetActivePage(w.TabSheet_Measurement);
    // A long place and quantity, as a measuring point names them.
    w.Label_Measurement->SetCaption("Generator integriertes Getriebe Beschleunigung");
    std::vector<std::string> found;
    for (const layout_check::LayoutFindingT& f : layout_check::LayoutFindings(&w))
        for (const char* part : {".Panel_X", ".Panel_Y", ".Panel_Z", "Panel_Time", "Label_Time",
                                 "Label_Measurement", "VrPowerButton1"})
            if (f.key.find(part) != std::string::npos) {
                found.push_back(f.key + ": " + f.detail);
                break;
            }
    return found;
}

void ExpectBars(TForm_PellamMulti& w, bool second) {
    for (TStatusBar* bar :
         {w.StatusBar_ExtraValues2_X, w.StatusBar_ExtraValues2_Y, w.StatusBar_ExtraValues2_Z})
        EXPECT_EQ(bar->Visible(), second);
    EXPECT_EQ(AxisAndRunFindings(w), std::vector<std::string>{});
}

TEST(AxisPanelsLayout, WholeBodyWindowShowsBothValueBars) {
    mode_rig::ModeRig<TForm_Pellam2631> rig(mode_rig::ModeRigOptions(160));
    ExpectBars(*rig.form, true);
}

TEST(AxisPanelsLayout, BuildingVibrationWindowShowsTheFirstValueBarOnly) {
    din4150_rig::Rig rig(mode_rig::ModeRigOptions(131));
    ExpectBars(*rig.form, false);
}

TEST(AxisPanelsLayout, WindTurbineWindowGrowsAndShrinksItsPanelsWithTheSecondBar) {
    wind3834_rig::Rig rig(wind3834_rig::Options(170));
    TForm_Pellam3834& w = *rig.form;
    {
        SCOPED_TRACE("one bar");
        ExpectBars(w, false);
    }
    ASSERT_TRUE(wind3834_rig::Click(w, 140));
    {
        SCOPED_TRACE("combined gearbox mode");
        ExpectBars(w, true);
    }
    ASSERT_TRUE(wind3834_rig::Click(w, 137));
    ASSERT_TRUE(wind3834_rig::Click(w, 104));
    {
        SCOPED_TRACE("back to one bar");
        ExpectBars(w, false);
    }
}

} // namespace
