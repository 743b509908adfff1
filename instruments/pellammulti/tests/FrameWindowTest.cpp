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
#include "Sensor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pellam_multi_rig::ShellRig;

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
        EXPECT_EQ(form->FindComponent(p.name), p.frame);
        EXPECT_EQ(p.frame->Parent(), form->TabSheet_Choice);
        EXPECT_EQ(p.frame->Left(), 311);
        EXPECT_EQ(p.window, form);
    }
    // Right of the mode tree.
    EXPECT_GE(form->Frame_Config_MemoChoice->Left(),
              form->TreeView_Choice->Left() + form->TreeView_Choice->Width());
}

TEST(FrameWindow, OwnLimitKeysAreReadOnlyByStructureWindows) {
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
        FrameWindowRead(frame,
                        {"UseUserLimits=1", "UserLimitIncludeX=1", "UserLimitIncludeZ=1",
                         "UserLimitX=5.5", "UserLimitY=0.25", "UserLimitZ=100", "LimitValue=1.5"});
        EXPECT_DOUBLE_EQ(frame.VrNumEdit_Limit->Value(), 1.5);
        EXPECT_EQ(frame.CheckBox_UserLimitValues->Checked(), t.reads);
        // Read like a click: the axis controls follow the box.
        EXPECT_EQ(frame.VrNumEdit_LimitX->Enabled(), t.reads);
        EXPECT_EQ(frame.CheckBox_LimitZ->Enabled(), t.reads);
        EXPECT_EQ(frame.CheckBox_LimitX->Checked(), t.reads);
        EXPECT_FALSE(frame.CheckBox_LimitY->Checked());
        EXPECT_EQ(frame.CheckBox_LimitZ->Checked(), t.reads);
        EXPECT_DOUBLE_EQ(frame.VrNumEdit_LimitX->Value(), t.reads ? 5.5 : 1);
        EXPECT_DOUBLE_EQ(frame.VrNumEdit_LimitY->Value(), t.reads ? 0.25 : 1);
        EXPECT_DOUBLE_EQ(frame.VrNumEdit_LimitZ->Value(), t.reads ? 100 : 1);
    }
}

TEST(FrameWindow, OwnLimitsOutsideTheirEditsKeepTheShownValues) {
    ShellRig rig({.type = 133});
    TFrame_Config_MemoChoice& frame = *rig.form->Frame_Config_MemoChoice;
    frame.VrNumEdit_LimitX->SetValue(3);
    frame.VrNumEdit_LimitY->SetValue(4);
    frame.VrNumEdit_LimitZ->SetValue(6);
    frame.CheckBox_UserLimitValues->SetChecked(true);
    FrameWindowRead(frame, {"UserLimitX=0.001", "UserLimitY=100.5", "UserLimitZ=nan",
                            "UseUserLimits=2", "UserLimitIncludeY=x"});
    EXPECT_DOUBLE_EQ(frame.VrNumEdit_LimitX->Value(), 3);
    EXPECT_DOUBLE_EQ(frame.VrNumEdit_LimitY->Value(), 4);
    EXPECT_DOUBLE_EQ(frame.VrNumEdit_LimitZ->Value(), 6);
    EXPECT_TRUE(frame.CheckBox_UserLimitValues->Checked());
    EXPECT_FALSE(frame.CheckBox_LimitY->Checked());
    FrameWindowRead(frame, {"UserLimitX=0.01", "UseUserLimits=0"});
    EXPECT_DOUBLE_EQ(frame.VrNumEdit_LimitX->Value(), 0.01);
    EXPECT_FALSE(frame.CheckBox_UserLimitValues->Checked());
    EXPECT_FALSE(frame.VrNumEdit_LimitX->Enabled());
}

std::vector<std::string> FrameWindowLines(const TStringList& list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list.Count(); ++i)
        lines.push_back(list.Strings(i).ToUtf8());
    return lines;
}

TEST(FrameWindow, SensorBoxesListTheSensorsAndKeepTheirChoiceOnARefill) {
    ShellRig rig({.type = 160, .inputs = 4});
    TFrame_Config_Sensors& frame = *rig.form->Frame_Config_Sensors;
    for (int axis = 0; axis < 3; ++axis) {
        const TComboBox& box = *frame.SensorBox(axis);
        ASSERT_EQ(box.Items()->Count(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(box.Items()->Strings(i),
                      rig.sensors[static_cast<std::size_t>(i)]->GetDescription());
    }
    frame.ComboBox_YSensor->SetItemIndex(2);
    // The manager hands over the sensors again, in another order and one less.
    std::vector<Sensor*> fewer = {rig.sensors[3].get(), rig.sensors[2].get(), rig.sensors[0].get()};
    rig.Command(110, &fewer);
    EXPECT_EQ(frame.ComboBox_YSensor->Items()->Count(), 3);
    EXPECT_EQ(frame.ComboBox_YSensor->ItemIndex(), 1);
    EXPECT_EQ(frame.ComboBox_YSensor->Text(), rig.sensors[2]->GetDescription());
    EXPECT_EQ(frame.ComboBox_XSensor->ItemIndex(), -1);
}

TEST(FrameWindow, SiteNamesAndSensorChoicesComeBackInANewWindow) {
    std::vector<std::string> saved;
    UnicodeString chosenX, chosenZ;
    {
        ShellRig rig({.type = 160, .inputs = 4});
        TForm_PellamMulti* form = rig.form;
        form->Frame_Config_SiteName->Edit_SiteName->SetText("Hafen Süd");
        form->Frame_Config_SiteName->Edit_TestPointNr->SetText("12");
        form->Frame_Config_Sensors->CheckBox_SensorAutomatic->SetChecked(true);
        form->Frame_Config_Sensors->ComboBox_XSensor->SetItemIndex(3);
        form->Frame_Config_Sensors->ComboBox_ZSensor->SetItemIndex(1);
        chosenX = form->Frame_Config_Sensors->ComboBox_XSensor->Text();
        chosenZ = form->Frame_Config_Sensors->ComboBox_ZSensor->Text();
        saved = FrameWindowLines(rig.Written());
    }
    ShellRig rig({.type = 160, .inputs = 4}, saved);
    TForm_PellamMulti* form = rig.form;
    EXPECT_EQ(form->Frame_Config_SiteName->Edit_SiteName->Text(), UnicodeString("Hafen Süd"));
    EXPECT_EQ(form->Frame_Config_SiteName->Edit_TestPointNr->Text(), UnicodeString("12"));
    EXPECT_TRUE(form->Frame_Config_SiteName->Edit_TestPointName->Text().IsEmpty());
    EXPECT_TRUE(form->Frame_Config_Sensors->CheckBox_SensorAutomatic->Checked());
    EXPECT_EQ(form->Frame_Config_Sensors->ComboBox_XSensor->ItemIndex(), 3);
    EXPECT_EQ(form->Frame_Config_Sensors->ComboBox_XSensor->Text(), chosenX);
    EXPECT_EQ(form->Frame_Config_Sensors->ComboBox_YSensor->ItemIndex(), -1);
    EXPECT_EQ(form->Frame_Config_Sensors->ComboBox_ZSensor->Text(), chosenZ);

    // A sensor that is no longer connected: no choice.
    rig.Apply({"Sensor X=KS80 9999", "Sensor Z=" + chosenZ.ToUtf8()});
    EXPECT_EQ(form->Frame_Config_Sensors->ComboBox_XSensor->ItemIndex(), -1);
    EXPECT_TRUE(form->Frame_Config_Sensors->ComboBox_XSensor->Text().IsEmpty());
    EXPECT_EQ(form->Frame_Config_Sensors->ComboBox_ZSensor->ItemIndex(), 1);
}

TEST(FrameWindow, FramesHandTheirEventsToTheWindow) {
    ShellRig rig({.type = 160, .inputs = 4});
    TForm_PellamMulti* form = rig.form;

    // The automatic sensor assignment shows the assignment rows.
    TFrame_Config_Sensors& sensors = *form->Frame_Config_Sensors;
    sensors.CheckBox_SensorAutomatic->Click();
    EXPECT_TRUE(sensors.Panel_Config_Sensors1->Visible());
    sensors.CheckBox_SensorAutomatic->Click();
    EXPECT_FALSE(sensors.Panel_Config_Sensors1->Visible());

    // One sensor chosen for two axes marks both boxes.
    sensors.ComboBox_XSensor->UserSelect(1);
    sensors.ComboBox_YSensor->UserSelect(2);
    sensors.ComboBox_ZSensor->UserSelect(1);
    EXPECT_EQ(sensors.ComboBox_XSensor->Color(), clYellow);
    EXPECT_EQ(sensors.ComboBox_ZSensor->Color(), clYellow);
    EXPECT_NE(sensors.ComboBox_YSensor->Color(), clYellow);

    // The preliminary assessment shows the daily exposure time.
    TCheckBox& assess = *form->Frame_Config_Assessment->CheckBox_ConfigAssessment;
    assess.Click();
    EXPECT_FALSE(form->ComboBox_HealthEstimateTime->Visible());
    EXPECT_FALSE(form->MaskEdit_ExposureTime->Visible());
    assess.Click();
    EXPECT_TRUE(form->ComboBox_HealthEstimateTime->Visible());
    EXPECT_TRUE(form->MaskEdit_ExposureTime->Visible());

    // Entering a number edit of the mode-choice frame keeps its value in
    // the window, which puts it back for an unreadable entry.
    VAzNumEdit& limit = *form->Frame_Config_MemoChoice->VrNumEdit_Limit;
    limit.SetValue(2.5);
    limit.UserEnter();
    EXPECT_DOUBLE_EQ(form->savedEditValue, 2.5);
    limit.UserTypes("-");
    limit.UserExit();
    EXPECT_DOUBLE_EQ(limit.Value(), 2.5);
}

} // namespace
