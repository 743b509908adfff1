// The building-vibration window's mode trees, its DIN 4150-2 assessment
// period at the start of a run, its settings keys and its rating.
#include "Din4150Rig.h"

#include "Frame_Config_Instrument.h"
#include "Frame_Config_MeasurementStorage.h"
#include "Frame_Config_MemoChoice.h"
#include "Inihelper.h"
#include "OutputGeneric.h"
#include "WallClockMemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// A wall clock that stands where the test puts it.
class FixedClock : public WallClockT {
public:
    TDateTime now() override { return at; }
    TDateTime at;
};

std::vector<MeasurementModeT*> NodeModes(TForm_Pellam4150& form) {
    std::vector<MeasurementModeT*> modes;
    TTreeNodes* nodes = form.TreeView_Choice->Items();
    for (int i = 0; i < nodes->Count(); ++i)
        modes.push_back(static_cast<MeasurementModeT*>(nodes->Item(i)->Data()));
    return modes;
}

MeasurementModeT* FindMode(TForm_Pellam4150& form,
                           const std::function<bool(const MeasurementModeT&)>& pred) {
    for (MeasurementModeT* m : NodeModes(form))
        if (m && pred(*m))
            return m;
    return nullptr;
}

std::vector<std::string> Settings(TForm_Pellam4150& form) {
    TStringList list;
    form.WriteModeSettings(&list);
    std::vector<std::string> lines;
    for (int i = 0; i < list.Count(); ++i)
        lines.push_back(list[i].ToUtf8());
    return lines;
}

bool HasKey(const std::vector<std::string>& lines, const std::string& key) {
    for (const std::string& line : lines)
        if (line.rfind(key + "=", 0) == 0)
            return true;
    return false;
}

} // namespace

TEST(Din4150WindowModes, EachTypeBuildsItsListAndTwinsShareNodes) {
    // Rows of the three lists less the alternative rows, which share a node.
    const struct {
        unsigned type;
        int nodes;
    } cases[] = {{129, 57}, {130, 57}, {131, 32}, {132, 32}, {133, 37}, {134, 37}};
    for (const auto& c : cases) {
        din4150_rig::Rig rig(din4150_rig::Options(c.type));
        EXPECT_EQ(rig.form->TreeView_Choice->Items()->Count(), c.nodes) << c.type;
    }
}

TEST(Din4150WindowModes, Edition2016HasNoOldStandardAndSwitchesToTheAlternative) {
    din4150_rig::Rig rig(din4150_rig::Options(133));
    TForm_Pellam4150& form = *rig.form;
    TCheckBox* fir = form.Frame_Config_Instrument->CheckBox_FIR2016;
    ASSERT_TRUE(fir->Checked());
    std::set<int> ids;
    for (MeasurementModeT* m : NodeModes(form)) {
        ASSERT_NE(m, nullptr);
        EXPECT_NE(m->standard, 11) << m->id;
        if (m->twinEntry) {
            EXPECT_NE(m->twinEntry->standard, 11) << m->twinEntry->id;
        }
        ids.insert(m->id);
    }
    for (int alt : {227, 228, 229})
        EXPECT_TRUE(ids.count(alt)) << alt;
    for (int normal : {59, 60, 61})
        EXPECT_FALSE(ids.count(normal)) << normal;

    // Unchecking restores the normal modes, also the chosen one.
    MeasurementModeT* alt = FindMode(form, [](const MeasurementModeT& m) { return m.id == 228; });
    ASSERT_NE(alt, nullptr);
    form.selectedMode = alt;
    fir->SetChecked(false);
    ids.clear();
    for (MeasurementModeT* m : NodeModes(form))
        ids.insert(m->id);
    for (int normal : {59, 60, 61})
        EXPECT_TRUE(ids.count(normal)) << normal;
    for (int a : {227, 228, 229})
        EXPECT_FALSE(ids.count(a)) << a;
    ASSERT_NE(form.selectedMode, nullptr);
    EXPECT_EQ(form.selectedMode->id, 60);
    EXPECT_EQ(form.selectedMode->treeNode->Text(), form.selectedMode->placeText);
}

TEST(Din4150WindowModes, Edition1999StartsWithoutTheAlternative) {
    din4150_rig::Rig rig(din4150_rig::Options(131));
    EXPECT_FALSE(rig.form->Frame_Config_Instrument->CheckBox_FIR2016->Checked());
    for (MeasurementModeT* m : NodeModes(*rig.form)) {
        EXPECT_NE(m->standard, 15) << m->id;
        EXPECT_EQ(m->twinEntry, nullptr) << m->id;
    }
}

TEST(Din4150WindowStart, ConstructionRunsWaitForTheirAssessmentPeriod) {
    din4150_rig::Rig rig(din4150_rig::Options(129));
    TForm_Pellam4150& form = *rig.form;
    MeasurementModeT* byDay = FindMode(form, [](const MeasurementModeT& m) {
        return m.level == 2 && m.standard == 10 && m.assessment == 21;
    });
    MeasurementModeT* byNight = FindMode(form, [](const MeasurementModeT& m) {
        return m.level == 2 && m.standard == 10 && m.assessment == 22;
    });
    MeasurementModeT* other = FindMode(form, [](const MeasurementModeT& m) {
        return m.level == 2 && m.standard == 10 && m.assessment != 21 && m.assessment != 22;
    });
    ASSERT_NE(byDay, nullptr);
    ASSERT_NE(byNight, nullptr);
    ASSERT_NE(other, nullptr);
    FixedClock clock;
    WallClockT* saved = form.centralClock;
    form.centralClock = &clock;
    const double day = 45000.0; // some date
    const struct {
        MeasurementModeT* mode;
        int hour, minute;
        double waitSeconds;
    } cases[] = {
        {byDay, 23, 0, 7 * 3600.0}, {byDay, 4, 30, 1.5 * 3600.0}, {byDay, 10, 0, 0},
        {byDay, 6, 0, 0},           {byDay, 22, 0, 8 * 3600.0},   {byNight, 21, 30, 1800.0},
        {byNight, 23, 0, 0},        {byNight, 6, 0, 16 * 3600.0}, {byNight, 22, 0, 0},
        {other, 23, 0, 0},
    };
    for (const auto& c : cases) {
        clock.at = TDateTime(day + (c.hour * 60 + c.minute) / 1440.0);
        form.currentMode = c.mode;
        ASSERT_EQ(form.PrepareMeasurement(), 0);
        EXPECT_NEAR(form.startDelayCountdown, c.waitSeconds, 1e-3)
            << c.mode->assessment << " at " << c.hour << ":" << c.minute;
        EXPECT_TRUE(form.StringGrid_Memo_Storage3->Visible());
    }
    form.centralClock = saved;
    form.currentMode = nullptr;
}

TEST(Din4150WindowStart, AStartEmptiesTheStoreAndOnlyAnalysisTypesKeepSpectrumSlots) {
    for (unsigned type : {131u, 132u}) {
        din4150_rig::Rig rig(din4150_rig::Options(type));
        TForm_Pellam4150& form = *rig.form;
        form.AddToStorage(ResultT());
        form.AddToStorage(ResultT());
        ASSERT_EQ(form.measurementStorage.size(), 2u);
        form.Frame_Config_MeasurementStorage->ComboBox_AnalyseData->SetItemIndex(0);
        ASSERT_EQ(form.PrepareMeasurement(), 0);
        EXPECT_TRUE(form.measurementStorage.empty());
        EXPECT_TRUE(form.spectrum_slots.empty()) << type;
        EXPECT_EQ(form.startDelayCountdown, 0);
        form.Frame_Config_MeasurementStorage->ComboBox_AnalyseData->SetItemIndex(2);
        ASSERT_EQ(form.PrepareMeasurement(), 0);
        EXPECT_EQ(form.spectrum_slots.size(), type == 132 ? 3u : 0u);
        for (auto& slot : form.spectrum_slots)
            EXPECT_EQ(slot.size(), 3u);
    }
}

TEST(Din4150WindowSettings, UserLimitAndValueLimitKeysAppearOnlyWhereTheyApply) {
    din4150_rig::Rig part3(din4150_rig::Options(131));
    din4150_rig::Rig part2(din4150_rig::Options(129));
    const auto lines3 = Settings(*part3.form);
    const auto lines2 = Settings(*part2.form);
    for (const char* key : {"UseUserLimits", "UserLimitIncludeX", "UserLimitZ"}) {
        EXPECT_TRUE(HasKey(lines3, key)) << key;
        EXPECT_FALSE(HasKey(lines2, key)) << key;
    }
    for (const char* key :
         {"EventArchiving", "TimeConstant_4150", "IntervalConstant", "WarnLevel", "CursorIsFocus",
          "PeriodOfSave", "y_axis_min", "time_axis_diff", "SetRemark", "OutputsFile"}) {
        EXPECT_TRUE(HasKey(lines3, key)) << key;
        EXPECT_TRUE(HasKey(lines2, key)) << key;
    }
    EXPECT_FALSE(HasKey(lines3, "SpikeValueLimit"));
    part3.form->spike_value_limit = 0.25;
    part3.form->quiet_value_limit = 0.1;
    const auto withLimits = Settings(*part3.form);
    EXPECT_TRUE(HasKey(withLimits, "SpikeValueLimit"));
    EXPECT_TRUE(HasKey(withLimits, "QuietValueLimit"));
    EXPECT_FALSE(HasKey(withLimits, "SpuriousValueLimit"));
}

TEST(Din4150WindowSettings, ValueLimitsAndUserLimitsComeBack) {
    din4150_rig::Rig rig(din4150_rig::Options(131));
    TForm_Pellam4150& form = *rig.form;
    auto* memo = form.Frame_Config_MemoChoice;
    form.spike_value_limit = 0.25;
    form.quiet_value_limit = 0.125;
    memo->CheckBox_UserLimitValues->SetChecked(true);
    memo->CheckBox_LimitZ->SetChecked(false);
    memo->VrNumEdit_LimitY->SetValue(7.5);
    const auto lines = Settings(form);

    din4150_rig::Rig other(din4150_rig::Options(131));
    std::vector<std::string> apply(lines.begin(), lines.end());
    other.Apply(apply);
    EXPECT_DOUBLE_EQ(other.form->spike_value_limit, 0.25);
    EXPECT_DOUBLE_EQ(other.form->quiet_value_limit, 0.125);
    EXPECT_EQ(other.form->spurious_value_limit, 0);
    auto* memo2 = other.form->Frame_Config_MemoChoice;
    EXPECT_TRUE(memo2->CheckBox_UserLimitValues->Checked());
    EXPECT_FALSE(memo2->CheckBox_LimitZ->Checked());
    EXPECT_DOUBLE_EQ(memo2->VrNumEdit_LimitY->Value(), 7.5);

    // Bad values of the limit keys leave them unset.
    other.Apply({"SpikeValueLimit=-3", "QuietValueLimit=abc", "OutputsFile=99999999"});
    EXPECT_EQ(other.form->spike_value_limit, 0);
    EXPECT_EQ(other.form->quiet_value_limit, 0);
    EXPECT_TRUE(other.form->file_outputs.empty());
}

TEST(Din4150WindowSettings, HistoryFileFollowsThePartOfTheStandard) {
    const struct {
        unsigned type;
        const char* name;
    } cases[] = {{129, "History4150_2.ini"},
                 {130, "History4150_2.ini"},
                 {131, "History4150.ini"},
                 {134, "History4150.ini"}};
    for (const auto& c : cases) {
        din4150_rig::Rig rig(din4150_rig::Options(c.type));
        UnicodeString name = "x/";
        EXPECT_EQ(rig.form->GetHistoryFileName(name), 0);
        EXPECT_EQ(name, UnicodeString("x/") + c.name);
    }
}

namespace {

// A DIN 4150-3 mode with fixed guide values, so that the own limits apply.
MeasurementModeT* FixedLimitMode(TForm_Pellam4150& form) {
    return FindMode(form, [](const MeasurementModeT& m) {
        return m.level == 2 && (m.standard == 11 || m.standard == 15) &&
               !m.HasFrequencyDependentGuideValue();
    });
}

} // namespace

TEST(Din4150WindowRating, LargestRatioOfValueToLimitAgainstTheWarningThreshold) {
    din4150_rig::Rig rig(din4150_rig::Options(131));
    TForm_Pellam4150& form = *rig.form;
    MeasurementModeT* mode = FixedLimitMode(form);
    ASSERT_NE(mode, nullptr);
    form.currentMode = mode;
    form.Frame_Config_MemoChoice->CheckBox_UserLimitValues->SetChecked(true);
    ResultT overall;
    form.overall_result = &overall;
    const struct {
        double values[3];
        double limit[3];
        double warnPercent;
        int rating;
    } cases[] = {
        {{1.9, 1.6, 0.0}, {2.0, 4.0, 5.0}, 50, 16}, // 0.95, 0.40
        {{0.4, 0.4, 5.0}, {2.0, 4.0, 5.0}, 50, 32}, // Z at 1.0
        {{0.4, 0.4, 0.5}, {2.0, 4.0, 5.0}, 50, 8},
        {{9.0, 9.0, 9.0}, {0.0, 0.0, 0.0}, 50, 8}, // no positive limit
        {{0.4, 0.0, 0.0}, {2.0, 4.0, 5.0}, 20, 16},
    };
    for (const auto& c : cases) {
        for (int a = 0; a < 3; ++a) {
            form.axis_channels[a]->ResultValues[0] = c.values[a];
            overall.guideValue[a] = c.limit[a];
        }
        form.Frame_Config_MeasurementStorage->VrNumEdit_WarnPercent->SetValue(c.warnPercent);
        EXPECT_EQ(form.RateTotalValue(), c.rating) << c.values[0] << " " << c.warnPercent;
    }
    // DIN 4150-2 follows the overall outcome only.
    MeasurementModeT part2(9);
    part2.standard = 10;
    form.currentMode = &part2;
    overall.part2Passed = true;
    EXPECT_EQ(form.RateTotalValue(), 8);
    overall.part2Passed = false;
    EXPECT_EQ(form.RateTotalValue(), 32);
    form.overall_result = nullptr;
    EXPECT_EQ(form.RateTotalValue(), 0);
    form.currentMode = nullptr;
}

TEST(Din4150WindowRating, EvaluatedAxesAndTheirTotal) {
    din4150_rig::Rig rig(din4150_rig::Options(131));
    mode_rig::AssignAll(rig);
    TForm_Pellam4150& form = *rig.form;
    MeasurementModeT* mode = FixedLimitMode(form);
    ASSERT_NE(mode, nullptr);
    MeasurementModeT copy(static_cast<unsigned>(mode->id));
    form.currentMode = &copy;
    const double v[3] = {3.0, 4.0, 12.0};
    for (int a = 0; a < 3; ++a)
        form.axis_channels[a]->ResultValues[0] = v[a];
    auto* memo = form.Frame_Config_MemoChoice;
    memo->CheckBox_UserLimitValues->SetChecked(false);
    copy.category = 10; // Z leaves the total of this structure class
    copy.totalKind = 0;
    EXPECT_FALSE(form.IsAxisEvaluated(2));
    form.ComputeTotalValue();
    EXPECT_DOUBLE_EQ(form.totalValue, 4.0);
    copy.totalKind = 1;
    form.ComputeTotalValue();
    EXPECT_DOUBLE_EQ(form.totalValue, 5.0);
    // With own limits the axis' include box decides.
    memo->CheckBox_UserLimitValues->SetChecked(true);
    memo->CheckBox_LimitX->SetChecked(false);
    memo->CheckBox_LimitY->SetChecked(true);
    memo->CheckBox_LimitZ->SetChecked(true);
    form.ComputeTotalValue();
    EXPECT_DOUBLE_EQ(form.totalValue, std::sqrt(16.0 + 144.0));
    form.CheckBox_Active_Z->SetChecked(false);
    EXPECT_FALSE(form.IsAxisEvaluated(2));
    form.currentMode = nullptr;
    EXPECT_FALSE(form.IsAxisEvaluated(1));
}

TEST(Din4150WindowCycle, AxesOutOfStepRestartTheMeasuredTime) {
    din4150_rig::Rig rig(din4150_rig::Options(131));
    TForm_Pellam4150& form = *rig.form;
    const struct {
        double k[3];
        int counts[3];
        bool reset;
    } cases[] = {
        {{0, 1, 1}, {0, 3, 3}, false},
        {{0, 1, 1}, {0, 3, 2}, true},
        {{1, 1, 1}, {2, 2, 2}, false},
        {{1, 0, 1}, {2, 7, 1}, true},
    };
    for (const auto& c : cases) {
        for (int a = 0; a < 3; ++a) {
            form.axis_channels[a]->k = c.k[a];
            form.axis_channels[a]->peakValues.assign(c.counts[a], 1.0);
        }
        form.measuredTime = 1.0;
        form.SwitchedOn = true;
        form.OnMeasuringCycle();
        form.SwitchedOn = false;
        EXPECT_EQ(form.measuredTime == 0.0, c.reset) << c.counts[1] << " " << c.counts[2];
        for (int a = 0; a < 3 && c.reset; ++a)
            EXPECT_TRUE(form.axis_channels[a]->peakValues.empty());
    }
}
