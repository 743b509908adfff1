// Settings of the wind-turbine window: the working values of every band mode
// written under its own id and read back in pass 1, values no plant frame
// could have written kept out, the plant frames' setters aimed at the band
// mode they edit, and the track bars and check box of the window.
#include "Wind3834Rig.h"

#include "ComCtrls.h"
#include "Frame_Config_MeasurementStorage.h"
#include "Frame_Config_MemoChoice.h"
#include "Frame_Config_WindEnergy.h"
#include "MaskEdit.h"
#include "StdCtrls.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace wind3834_settings {

std::map<std::string, std::string> Keys(TStringList& lines) {
    std::map<std::string, std::string> keys;
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string line = lines[i].ToUtf8();
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

std::vector<std::string> ModeLines(TForm_Pellam3834& w) {
    TStringList list;
    w.WriteModeSettings(&list);
    std::vector<std::string> lines;
    for (int i = 0; i < list.Count(); ++i)
        lines.push_back(list[i].ToUtf8());
    return lines;
}

MeasurementModeT* ModeOf(TForm_Pellam3834& w, int id) {
    TTreeNode* node = w.FindModeNodeById(id);
    return node ? static_cast<MeasurementModeT*>(node->Data()) : nullptr;
}

struct WorkingT {
    double first, second, constant;
    int duration;
};

WorkingT Working(const MeasurementModeT* m) {
    return {m->limitValue1, m->limitValue2, m->timeConstant, m->duration};
}

} // namespace wind3834_settings

TEST(Wind3834WindowSettings, AFreshWindowWritesTheGuideValuesUnderEachModeId) {
    using namespace wind3834_settings;
    for (unsigned type : {170u, 172u}) {
        wind3834_rig::Rig rig(wind3834_rig::Options(type));
        const std::vector<std::string> lines = ModeLines(*rig.form);
        ASSERT_GE(lines.size(), 3u + 15 * 4 + 2);
        EXPECT_TRUE(lines[0].starts_with("SetRemark="));
        EXPECT_TRUE(lines[1].starts_with("Measurement_Place="));
        EXPECT_TRUE(lines[2].starts_with("SequentialMeasurements="));
        const std::string id = type == 172 ? "236" : "103";
        EXPECT_EQ(lines[3], "LimitValue1_" + id + "=0.3");
        EXPECT_EQ(lines[4], "LimitValue2_" + id + "=0.5");
        EXPECT_EQ(lines[5], "Duration_" + id + "=600");
        EXPECT_EQ(lines[6], "TRMS_TimeConstant_" + id + "=30");
        // Fifteen band modes, four lines each, then the two track bars.
        EXPECT_EQ(lines.size(), 3u + 15 * 4 + 2);
        EXPECT_EQ(lines[lines.size() - 2], "PeakCutProz=5");
        EXPECT_EQ(lines.back(), "PeakLowLimit=1");
        // Combined modes keep no values of their own.
        for (const std::string& line : lines)
            EXPECT_EQ(line.find("_140="), std::string::npos) << line;
    }
}

// Each edition keeps its own values for the same plant point.
TEST(Wind3834WindowSettings, WorkingValuesSurviveAWriteAndARead) {
    using namespace wind3834_settings;
    std::vector<std::string> saved;
    {
        wind3834_rig::Rig rig(wind3834_rig::Options(172));
        TForm_Pellam3834& w = *rig.form;
        ASSERT_TRUE(wind3834_rig::Click(w, 244));
        w.SetBandPlantValues(0, 0.25, 0.75);
        w.SetBandDuration(0, 1234);
        w.SetBandTimeConstant(0, 12.5);
        ASSERT_TRUE(wind3834_rig::Click(w, 140));
        w.SetBandPlantValues(1, 8.125, 13.5);
        w.Frame_Config_MemoChoice->ComboBox_Place->SetItemIndex(2);
        w.CheckBox_SequentialMeasurements->SetChecked(true);
        w.Frame_Config_MeasurementStorage->CheckBox_SetRemark->SetChecked(false);
        w.TrackBar_PeakCutProz->SetPosition(7);
        w.TrackBar_PeakLowLimit->SetPosition(3);
        TStringList all = rig.Written();
        for (int i = 0; i < all.Count(); ++i)
            saved.push_back(all[i].ToUtf8());
    }
    wind3834_rig::Rig rig(wind3834_rig::Options(172), saved);
    TForm_Pellam3834& w = *rig.form;
    const WorkingT gear = Working(ModeOf(w, 244));
    EXPECT_DOUBLE_EQ(gear.first, 0.25);
    EXPECT_DOUBLE_EQ(gear.second, 0.75);
    EXPECT_DOUBLE_EQ(gear.constant, 12.5);
    EXPECT_EQ(gear.duration, 1234);
    const WorkingT upper = Working(ModeOf(w, 245));
    EXPECT_DOUBLE_EQ(upper.first, 8.125);
    EXPECT_DOUBLE_EQ(upper.second, 13.5);
    // Untouched modes keep their guide values.
    const WorkingT tower = Working(ModeOf(w, 239));
    EXPECT_DOUBLE_EQ(tower.first, 60);
    EXPECT_EQ(tower.duration, 600);
    EXPECT_EQ(w.Frame_Config_MemoChoice->ComboBox_Place->Text().ToUtf8(), "Getriebe Abtriebsstufe");
    EXPECT_TRUE(w.CheckBox_SequentialMeasurements->Checked());
    EXPECT_FALSE(w.Frame_Config_MeasurementStorage->CheckBox_SetRemark->Checked());
    EXPECT_EQ(w.TrackBar_PeakCutProz->Position(), 7);
    EXPECT_EQ(w.TrackBar_PeakLowLimit->Position(), 3);
    // The guide set never changes.
    EXPECT_DOUBLE_EQ(ModeOf(w, 244)->defaultLimitValue1, 0.3);
    EXPECT_EQ(ModeOf(w, 244)->defaultDuration, 600);
}

TEST(Wind3834WindowSettings, SettingsOfPassZeroLeaveTheWorkingValuesAlone) {
    using namespace wind3834_settings;
    wind3834_rig::Rig rig(wind3834_rig::Options(170));
    TForm_Pellam3834& w = *rig.form;
    rig.Apply(
        {"LimitValue1_103=0.1", "Duration_103=60", "PeakCutProz=9", "SequentialMeasurements=1"}, 0);
    const WorkingT nacelle = Working(ModeOf(w, 103));
    EXPECT_DOUBLE_EQ(nacelle.first, 0.3);
    EXPECT_EQ(nacelle.duration, 600);
    EXPECT_EQ(w.TrackBar_PeakCutProz->Position(), 5);
    EXPECT_FALSE(w.CheckBox_SequentialMeasurements->Checked());
}

// Values a plant frame could not have written keep the values in force,
// key by key; the window takes the good keys beside them.
TEST(Wind3834WindowSettings, BadValuesOfEachKeyKeepTheValuesInForce) {
    using namespace wind3834_settings;
    const std::vector<std::string> bad = {"abc",   "nan", "inf", "-inf",  "-5",
                                          "1e300", "",    "0x",  "1e-400"};
    for (const std::string& value : bad) {
        wind3834_rig::Rig rig(wind3834_rig::Options(170));
        TForm_Pellam3834& w = *rig.form;
        rig.Apply({"LimitValue1_104=" + value, "LimitValue2_104=" + value,
                   "TRMS_TimeConstant_104=" + value, "Duration_104=" + value,
                   "PeakCutProz=" + value, "PeakLowLimit=" + value,
                   "SequentialMeasurements=" + value, "Measurement_Place=" + value,
                   "Duration_113=77"});
        const WorkingT velocity = Working(ModeOf(w, 104));
        // "1e-400" reads as 0, a limit a frame may hold.
        if (value != "1e-400") {
            EXPECT_DOUBLE_EQ(velocity.first, 60) << value;
            EXPECT_DOUBLE_EQ(velocity.second, 100) << value;
        }
        EXPECT_DOUBLE_EQ(velocity.constant, 30) << value;
        EXPECT_EQ(velocity.duration, 600) << value;
        EXPECT_EQ(ModeOf(w, 113)->duration, 77) << value;
        EXPECT_EQ(w.TrackBar_PeakCutProz->Position(), 1) << value;
        EXPECT_EQ(w.TrackBar_PeakLowLimit->Position(), 1) << value;
        EXPECT_FALSE(w.CheckBox_SequentialMeasurements->Checked()) << value;
        // What is written again reads back unchanged.
        TStringList written = rig.Written();
        const auto keys = Keys(written);
        EXPECT_EQ(keys.at("Duration_104"), "600") << value;
    }
    // Limits in the wrong order or above the frames' range, a time constant
    // outside 1 to 30 s, durations of 0 s and beyond 99:59:59.
    wind3834_rig::Rig rig(wind3834_rig::Options(170));
    TForm_Pellam3834& w = *rig.form;
    rig.Apply({"LimitValue1_103=0.9", "LimitValue2_103=0.4", "LimitValue1_113=0.2",
               "LimitValue2_113=1000", "TRMS_TimeConstant_103=0.5", "TRMS_TimeConstant_113=31",
               "Duration_103=0", "Duration_113=360000", "PeakCutProz=11", "PeakLowLimit=-1"});
    const WorkingT nacelle = Working(ModeOf(w, 103));
    const WorkingT tower = Working(ModeOf(w, 113));
    EXPECT_DOUBLE_EQ(nacelle.first, 0.3);
    EXPECT_DOUBLE_EQ(nacelle.second, 0.5);
    // The good first limit of the tower goes in, its bad second does not.
    EXPECT_DOUBLE_EQ(tower.first, 0.2);
    EXPECT_DOUBLE_EQ(tower.second, 0.5);
    EXPECT_DOUBLE_EQ(nacelle.constant, 30);
    EXPECT_DOUBLE_EQ(tower.constant, 30);
    EXPECT_EQ(nacelle.duration, 600);
    EXPECT_EQ(tower.duration, 600);
    EXPECT_EQ(w.TrackBar_PeakCutProz->Position(), 1);
    EXPECT_EQ(w.TrackBar_PeakLowLimit->Position(), 1);
}

// The plant frames change the band mode they show: the selected band mode,
// or the combined mode's sub-mode of the frame's band; anything else stores
// nothing but still makes the window choose its mode anew.
TEST(Wind3834WindowSettings, TheFramesSettersChangeTheBandModeTheyShow) {
    using namespace wind3834_settings;
    wind3834_rig::Rig rig(wind3834_rig::Options(170));
    mode_rig::AssignAll(rig);
    TForm_Pellam3834& w = *rig.form;
    ASSERT_TRUE(wind3834_rig::Click(w, 115));
    w.ChooseMeasurement();
    ASSERT_NE(w.currentMode, nullptr);
    // The velocity page of the combined tower mode: its frame's duration.
    TFrame_Config_WindEnergy* velocity = w.Frame_Config_MemoChoice->Frame_Config_WindEnergy3;
    velocity->MaskEdit_Duration->SetText("00:20:00");
    velocity->MaskEdit_DurationChange(velocity->MaskEdit_Duration);
    EXPECT_EQ(ModeOf(w, 114)->duration, 1200);
    EXPECT_EQ(ModeOf(w, 113)->duration, 600);
    EXPECT_EQ(w.currentMode, nullptr);
    // The frame keeps the plant values in the zones' order before it tells.
    TFrame_Config_WindEnergy* accel = w.Frame_Config_MemoChoice->Frame_Config_WindEnergy1;
    accel->VrNumEdit_PlantValue1->SetValue(0.2);
    accel->VrNumEdit_PlantValue1Exit(accel->VrNumEdit_PlantValue1);
    EXPECT_DOUBLE_EQ(ModeOf(w, 113)->limitValue1, 0.2);
    EXPECT_DOUBLE_EQ(ModeOf(w, 113)->limitValue2, 0.5);

    // No band-15 sub-mode in the tower, an index outside 0 to 3, a group:
    // nothing stored.
    w.ChooseMeasurement();
    w.SetBandDuration(1, 99);
    EXPECT_EQ(w.currentMode, nullptr);
    w.SetBandDuration(4, 99);
    w.SetBandDuration(-1, 99);
    for (int id : {113, 114, 115})
        EXPECT_NE(ModeOf(w, id)->duration, 99) << id;
    ASSERT_TRUE(wind3834_rig::Click(w, 113));
    w.SetBandTimeConstant(2, 5.0); // the wrong band for this mode
    EXPECT_DOUBLE_EQ(ModeOf(w, 113)->timeConstant, 30);
    w.SetBandTimeConstant(0, 5.0);
    EXPECT_DOUBLE_EQ(ModeOf(w, 113)->timeConstant, 5.0);
}
