// The common window's settings: the lines it writes, their order and a round
// trip through a new window, the first stage with the assigned input, and
// stored values that the controls cannot hold.
#include "PellamMultiRig.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using pellam_multi_rig::AssignAxisInputs;
using pellam_multi_rig::ShellRig;

// The value of a key in written lines; "<none>" when missing.
std::string SettingsValue(const TStringList& lines, const std::string& key) {
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string line = lines.Strings(i).ToUtf8();
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return "<none>";
}

std::vector<std::string> SettingsKeys(const TStringList& lines) {
    std::vector<std::string> keys;
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string line = lines.Strings(i).ToUtf8();
        keys.push_back(line.substr(0, line.find('=')));
    }
    return keys;
}

// Gain boxes with the five ranges, when the channels left them empty.
void SettingsFillGains(TForm_PellamMulti* form) {
    for (int a = 0; a < 3; ++a)
        if (form->GainBox(a)->Items()->Count() == 0)
            for (const char* gain : {"1", "10", "100", "1000", "Auto"})
                form->GainBox(a)->Items()->Add(gain);
}

// The window's keys follow the base's, in their order, and the mode window's
// lines come last.
TEST(ShellSettingsWritten, KeysInOrderAfterTheBaseAndModeLinesLast) {
    ShellRig rig({.type = 160, .inputs = 3});
    AssignAxisInputs(rig.form, {2, 1, 0});
    const TStringList lines = rig.Written();
    const std::vector<std::string> expected = {"IDNr",
                                               "Version",
                                               "Build",
                                               "Left",
                                               "Top",
                                               "SizeW",
                                               "SizeH",
                                               "State",
                                               "Expanded",
                                               "SwitchedOn",
                                               "EnumIndex",
                                               "Tab",
                                               "MeasurementType",
                                               "Duration",
                                               "DurationInfinite",
                                               "StartDelay",
                                               "TRMS_TimeConstant",
                                               "ExtrapolationTimeIndex",
                                               "ExtrapolationTime",
                                               "ShowDetailSketch",
                                               "Input 0",
                                               "Gain 0",
                                               "Active 0",
                                               "Input 1",
                                               "Gain 1",
                                               "Active 1",
                                               "Input 2",
                                               "Gain 2",
                                               "Active 2",
                                               "Outputs",
                                               "ShellTestModeKey"};
    std::vector<std::string> keys = SettingsKeys(lines);
    // Keys of the settings frames and the printer are not this test's.
    std::erase_if(keys, [&](const std::string& key) {
        return std::find(expected.begin(), expected.end(), key) == expected.end();
    });
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(SettingsValue(lines, "IDNr"), "160");
    EXPECT_EQ(SettingsValue(lines, "Tab"), "0");
    // The mode page is shown: the selected mode, at first entry 9.
    EXPECT_EQ(SettingsValue(lines, "MeasurementType"), "9");
    EXPECT_EQ(SettingsValue(lines, "Duration"), "00:01:00");
    EXPECT_EQ(SettingsValue(lines, "ExtrapolationTimeIndex"), "7");
    EXPECT_EQ(SettingsValue(lines, "ExtrapolationTime"), "28800");
    EXPECT_EQ(SettingsValue(lines, "Input 0"), rig.InputID(2).ToUtf8());
    EXPECT_EQ(SettingsValue(lines, "Input 2"), rig.InputID(0).ToUtf8());
    EXPECT_EQ(SettingsValue(lines, "Active 1"), "1");
    EXPECT_EQ(SettingsValue(lines, "Outputs"), "0");
    EXPECT_EQ(SettingsValue(lines, "CalibrationPrecision"), "<none>");
}

// What one window writes, a new one reads back into the same controls and
// writes again unchanged.
TEST(ShellSettingsRoundTrip, NewWindowReadsWhatTheFirstWrote) {
    std::vector<std::string> saved;
    {
        ShellRig rig({.type = 160, .inputs = 3});
        TForm_PellamMulti* form = rig.form;
        AssignAxisInputs(form, {1, 2, 0});
        form->CheckBox_Active_Z->SetChecked(false);
        form->MaskEdit_Duration->SetText("00:05:30");
        form->SpeedButton_InfDuration->SetDown(true);
        form->VrNumEdit_DelayStart->SetValue(7.0);
        form->VrNumEdit_IntegrationTimeConstant->SetValue(2.5);
        form->ComboBox_HealthEstimateTime->SetItemIndex(3);
        form->MaskEdit_ExposureTime->SetText("02:30:00");
        form->SpeedButton_Detail->SetDown(true);
        form->calibrationPrecision = true;
        form->PageControl1->SetActivePage(form->TabSheet_Storage);
        const TStringList lines = rig.Written();
        for (int i = 0; i < lines.Count(); ++i)
            saved.push_back(lines.Strings(i).ToUtf8());
    }
    ShellRig rig({.type = 160, .inputs = 3}, saved);
    TForm_PellamMulti* form = rig.form;
    EXPECT_EQ(form->MaskEdit_Duration->Text().ToUtf8(), "00:05:30");
    EXPECT_TRUE(form->SpeedButton_InfDuration->Down());
    EXPECT_DOUBLE_EQ(form->VrNumEdit_DelayStart->Value(), 7.0);
    EXPECT_DOUBLE_EQ(form->VrNumEdit_IntegrationTimeConstant->Value(), 2.5);
    // A time of one's own is no entry of the list; its seconds count.
    EXPECT_EQ(form->ComboBox_HealthEstimateTime->ItemIndex(), -1);
    EXPECT_EQ(form->MaskEdit_ExposureTime->Text().ToUtf8(), "02:30:00");
    EXPECT_DOUBLE_EQ(form->healthEstimateSeconds, 9000.0);
    EXPECT_TRUE(form->SpeedButton_Detail->Down());
    EXPECT_TRUE(form->calibrationPrecision);
    EXPECT_EQ(form->PageControl1->ActivePage(), form->TabSheet_Storage);
    EXPECT_TRUE(form->CheckBox_Active_X->Checked());
    EXPECT_TRUE(form->CheckBox_Active_Y->Checked());
    EXPECT_FALSE(form->CheckBox_Active_Z->Checked());
    EXPECT_EQ(rig.form->readModeStages, std::vector<unsigned>{1});

    const TStringList again = rig.Written();
    for (const char* key :
         {"Tab", "Duration", "DurationInfinite", "StartDelay", "TRMS_TimeConstant",
          "ExtrapolationTimeIndex", "ExtrapolationTime", "ShowDetailSketch", "Active 0", "Active 1",
          "Active 2", "CalibrationPrecision"}) {
        const auto it = std::find_if(saved.begin(), saved.end(), [&](const std::string& line) {
            return line.rfind(std::string(key) + "=", 0) == 0;
        });
        ASSERT_NE(it, saved.end()) << key;
        EXPECT_EQ(std::string(key) + "=" + SettingsValue(again, key), *it);
    }
}

// Stored values the controls cannot hold keep what the controls show;
// values they can hold are taken.
TEST(ShellSettingsBadInput, ValuesOutsideTheControlsKeepTheCurrentOnes) {
    ShellRig rig({.type = 160, .inputs = 3});
    TForm_PellamMulti* form = rig.form;
    SettingsFillGains(form);
    form->ComboBox_Gains_X->SetItemIndex(1);
    form->TabSheet_Evaluation->SetTabVisible(false);
    struct Case {
        const char* line;
        std::string (*read)(TForm_PellamMulti*);
        const char* expected;
    } cases[] = {
        {"StartDelay=1000",
         [](TForm_PellamMulti* f) { return f->VrNumEdit_DelayStart->Text().ToUtf8(); }, "2"},
        {"StartDelay=nan",
         [](TForm_PellamMulti* f) { return f->VrNumEdit_DelayStart->Text().ToUtf8(); }, "2"},
        {"StartDelay=1",
         [](TForm_PellamMulti* f) { return f->VrNumEdit_DelayStart->Text().ToUtf8(); }, "2"},
        {"StartDelay=9",
         [](TForm_PellamMulti* f) { return f->VrNumEdit_DelayStart->Text().ToUtf8(); }, "9"},
        {"TRMS_TimeConstant=0",
         [](TForm_PellamMulti* f) {
             return std::to_string(f->VrNumEdit_IntegrationTimeConstant->Value());
         },
         "1.000000"},
        {"TRMS_TimeConstant=inf",
         [](TForm_PellamMulti* f) {
             return std::to_string(f->VrNumEdit_IntegrationTimeConstant->Value());
         },
         "1.000000"},
        // The fast time constant of 0.125 s is held as it is.
        {"TRMS_TimeConstant=0.125",
         [](TForm_PellamMulti* f) {
             return std::to_string(f->VrNumEdit_IntegrationTimeConstant->Value());
         },
         "0.125000"},
        {"ExtrapolationTimeIndex=10",
         [](TForm_PellamMulti* f) {
             return std::to_string(f->ComboBox_HealthEstimateTime->ItemIndex());
         },
         "7"},
        {"ExtrapolationTimeIndex=-3",
         [](TForm_PellamMulti* f) {
             return std::to_string(f->ComboBox_HealthEstimateTime->ItemIndex());
         },
         "7"},
        {"ExtrapolationTime=-5",
         [](TForm_PellamMulti* f) { return f->MaskEdit_ExposureTime->Text().ToUtf8(); },
         "08:00:00"},
        {"Duration=12:34",
         [](TForm_PellamMulti* f) { return f->MaskEdit_Duration->Text().ToUtf8(); }, "00:01:00"},
        {"Duration=01:02:03",
         [](TForm_PellamMulti* f) { return f->MaskEdit_Duration->Text().ToUtf8(); }, "01:02:03"},
        {"Tab=7",
         [](TForm_PellamMulti* f) { return std::to_string(f->PageControl1->ActivePageIndex()); },
         "0"},
        {"Tab=3",
         [](TForm_PellamMulti* f) { return std::to_string(f->PageControl1->ActivePageIndex()); },
         "0"},
        {"Tab=2",
         [](TForm_PellamMulti* f) { return std::to_string(f->PageControl1->ActivePageIndex()); },
         "2"},
        {"Gain 0=9",
         [](TForm_PellamMulti* f) { return std::to_string(f->ComboBox_Gains_X->ItemIndex()); },
         "1"},
        {"Gain 0=2",
         [](TForm_PellamMulti* f) { return std::to_string(f->ComboBox_Gains_X->ItemIndex()); },
         "2"},
        {"Gain 0=4",
         [](TForm_PellamMulti* f) { return std::to_string(f->ComboBox_Gains_X->ItemIndex()); },
         "3"},
        {"Input 1=K9 - nowhere",
         [](TForm_PellamMulti* f) { return std::to_string(f->ComboBox_Inputs_Y->ItemIndex()); },
         "0"},
    };
    for (const Case& c : cases) {
        rig.Apply({c.line}, 1);
        EXPECT_EQ(c.read(form), c.expected) << c.line;
    }
    // An unknown mode id chooses no node.
    rig.Apply({"MeasurementType=99999"}, 1);
    EXPECT_EQ(form->TreeView_Choice->Selected(), nullptr);
}

// Stage 0 puts all three axes on the assigned input and shows the window;
// an unknown input changes nothing and shows nothing.
TEST(ShellSettingsStageZero, AssignedInputForAllAxes) {
    ShellRig rig({.type = 160, .inputs = 3});
    TForm_PellamMulti* form = rig.form;
    form->Hide();
    rig.Apply({"Input 0=K9 - nowhere"}, 0);
    EXPECT_FALSE(form->Visible());
    for (int a = 0; a < 3; ++a)
        EXPECT_NE(form->InputBox(a)->ItemIndex(), 2);
    rig.Apply({rig.InputLine(0, 2)}, 0);
    EXPECT_TRUE(form->Visible());
    for (int a = 0; a < 3; ++a)
        EXPECT_EQ(form->InputBox(a)->ItemIndex(), 2) << a;
}

// A stored switched-on state starts the run only when the chosen mode
// enabled the power button.
TEST(ShellSettingsSwitchedOn, StartsOnlyWhenStartable) {
    for (bool startable : {false, true}) {
        TempDirT folder("shellsettings");
        ShellRig rig({.type = 160, .inputs = 3});
        rig.form->storageFolder = folder.upath() + "/";
        AssignAxisInputs(rig.form, {0, 1, 2});
        std::vector<std::string> lines = {"SwitchedOn=1"};
        if (startable)
            lines.push_back("ShellTestStartable=1");
        rig.Apply(lines, 1);
        EXPECT_EQ(rig.form->SwitchedOn, startable);
    }
}

} // namespace
