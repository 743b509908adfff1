// The settings frames inside the window: created on the mode page, found
// by the window, and the own-limit keys of the mode-choice frame read only
// by the windows of structure measurements.
#include "PellamMultiRig.h"

#include "Frame_Config_Assessment.h"
#include "Frame_Config_Instrument.h"
#include "Frame_Config_MeasurementStorage.h"
#include "Frame_Config_MemoChoice.h"
#include "Frame_Config_Report.h"
#include "Frame_Config_Sensors.h"
#include "Frame_Config_SiteName.h"

#include "Inihelper.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pellam_multi_rig::ShellRig;

// Feeds the frame a configuration made of just these "key=value" lines. The list is declared
// before the reader that points to it, so it outlives the reader.
void FrameWindowRead(TFrame_Config_MemoChoice& frame, std::initializer_list<const char*> lines) {
    TStringList list;
    for (const char* line : lines)
        list.Add(line);
    ConfigIOT config(&list);
    frame.SetConfiguration(config);
}

TEST(FrameWindow, SevenFramesBesideTheModeTreeWithTheDescriptionShown) {
    ShellRig rig({.type = 160});
    TForm_PellamMulti* form = rig.form;
    // "window" holds what the frame's own Window() found. The site name row enters the form
    // directly instead.
    struct Placed {
        TFrame* frame;
        const char* name;
        TForm_PellamMulti* window;
    };
    const Placed frames[] = {
        {form->Frame_Config_MemoChoice, "Frame_Config_MemoChoice",
         form->Frame_Config_MemoChoice->Window()},
        {form->Frame_Config_Report, "Frame_Config_Report", form->Frame_Config_Report->Window()},
        {form->Frame_Config_Assessment, "Frame_Config_Assessment",
         form->Frame_Config_Assessment->Window()},
        {form->Frame_Config_SiteName, "Frame_Config_SiteName", form},
        {form->Frame_Config_Sensors, "Frame_Config_Sensors", form->Frame_Config_Sensors->Window()},
        {form->Frame_Config_Instrument, "Frame_Config_Instrument",
         form->Frame_Config_Instrument->Window()},
        {form->Frame_Config_MeasurementStorage, "Frame_Config_MeasurementStorage",
         form->Frame_Config_MeasurementStorage->Window()},
    };
    for (const Placed& p : frames) {
        SCOPED_TRACE(p.name);
        ASSERT_NE(p.frame, nullptr);
        EXPECT_EQ(p.frame->Name(), UnicodeString(p.name));
        // FindComponent searches the components the form owns, so this checks ownership and name
        // together, while the next check covers the visual parent, which is separate.
        EXPECT_EQ(form->FindComponent(p.name), p.frame);
        EXPECT_EQ(p.frame->Parent(), form->TabSheet_Choice);
        // All seven share one left edge, so they occupy the same column of the page; the check
        // after the loop compares that column with the right edge of the tree.
        EXPECT_EQ(p.frame->Left(), 311);
        EXPECT_EQ(p.window, form);
    }
    // Right of the mode tree.
    EXPECT_GE(form->Frame_Config_MemoChoice->Left(),
              form->TreeView_Choice->Left() + form->TreeView_Choice->Width());
}

TEST(FrameWindow, OwnLimitKeysAreReadOnlyByStructureWindows) {
    // "reads" tells whether a window of this type takes the own-limit keys. Of the listed types,
    // only 131 to 134 do.
    struct TypeCase {
        unsigned type;
        bool reads;
    };
    const TypeCase types[] = {{129, false}, {130, false}, {131, true},  {132, true},
                              {133, true},  {134, true},  {160, false}, {141, false}};
    for (const TypeCase& t : types) {
        SCOPED_TRACE("type " + std::to_string(t.type));
        ShellRig rig({.type = t.type});
        TFrame_Config_MemoChoice& frame = *rig.form->Frame_Config_MemoChoice;
        // UserLimitIncludeY is left out on purpose, while UserLimitY is given. The limit of an
        // axis is therefore read even though its box stays unticked.
        FrameWindowRead(frame,
                        {"UseUserLimits=1", "UserLimitIncludeX=1", "UserLimitIncludeZ=1",
                         "UserLimitX=5.5", "UserLimitY=0.25", "UserLimitZ=100", "LimitValue=1.5"});
        // LimitValue is not an own-limit key and has to arrive for every type. It also proves that
        // the configuration was read at all where the other keys are ignored.
        EXPECT_DOUBLE_EQ(frame.VrNumEdit_Limit->Value(), 1.5);
        EXPECT_EQ(frame.CheckBox_UserLimitValues->Checked(), t.reads);
        // Read like a click: the axis controls follow the box.
        EXPECT_EQ(frame.VrNumEdit_LimitX->Enabled(), t.reads);
        EXPECT_EQ(frame.CheckBox_LimitZ->Enabled(), t.reads);
        EXPECT_EQ(frame.CheckBox_LimitX->Checked(), t.reads);
        EXPECT_FALSE(frame.CheckBox_LimitY->Checked());
        EXPECT_EQ(frame.CheckBox_LimitZ->Checked(), t.reads);
        // Where the keys are not read, the edits keep the 1 they start with; none of the three
        // configured values equals it.
        EXPECT_DOUBLE_EQ(frame.VrNumEdit_LimitX->Value(), t.reads ? 5.5 : 1);
        EXPECT_DOUBLE_EQ(frame.VrNumEdit_LimitY->Value(), t.reads ? 0.25 : 1);
        EXPECT_DOUBLE_EQ(frame.VrNumEdit_LimitZ->Value(), t.reads ? 100 : 1);
    }
}

TEST(FrameWindow, OwnLimitsOutsideTheirEditsKeepTheShownValues) {
    ShellRig rig({.type = 133});
    TFrame_Config_MemoChoice& frame = *rig.form->Frame_Config_MemoChoice;
    // Three different values, none of them the starting 1, so a fallback to the start value or a
    // mix-up of axes would be noticed.
    frame.VrNumEdit_LimitX->SetValue(3);
    frame.VrNumEdit_LimitY->SetValue(4);
    frame.VrNumEdit_LimitZ->SetValue(6);
    frame.CheckBox_UserLimitValues->SetChecked(true);
    // Each line is unusable in its own way: 0.001 is too small, 100.5 too large, nan no number,
    // and 2 and x are no valid switch settings. Each key is judged alone and leaves its control as
    // it was.
    FrameWindowRead(frame, {"UserLimitX=0.001", "UserLimitY=100.5", "UserLimitZ=nan",
                            "UseUserLimits=2", "UserLimitIncludeY=x"});
    EXPECT_DOUBLE_EQ(frame.VrNumEdit_LimitX->Value(), 3);
    EXPECT_DOUBLE_EQ(frame.VrNumEdit_LimitY->Value(), 4);
    EXPECT_DOUBLE_EQ(frame.VrNumEdit_LimitZ->Value(), 6);
    EXPECT_TRUE(frame.CheckBox_UserLimitValues->Checked());
    EXPECT_FALSE(frame.CheckBox_LimitY->Checked());
    // 0.01 is accepted where 0.001 was not, and 100 passed in the test above where 100.5 fails
    // here. A valid 0 now clears the box, which also disables the axis edit.
    FrameWindowRead(frame, {"UserLimitX=0.01", "UseUserLimits=0"});
    EXPECT_DOUBLE_EQ(frame.VrNumEdit_LimitX->Value(), 0.01);
    EXPECT_FALSE(frame.CheckBox_UserLimitValues->Checked());
    EXPECT_FALSE(frame.VrNumEdit_LimitX->Enabled());
}

} // namespace
