// The main parameters of the balancing window: the lines a new window
// writes, their limits and unit rows, the round trip under both number
// formats, damaged keys, and the controls the parameters are shown in.
#include "MainParamsT.h"

#include "Buttons.h"
#include "Inihelper.h"
#include "ListCtrls.h"
#include "SettingsKeys.h"
#include "StdCtrls.h"
#include "TForm_Equon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace mainparams_test {

std::vector<std::string> Written(MainParamsT& params) {
    TStringList lines;
    params.WriteConfig(&lines, "", "");
    return SettingsLines(lines);
}

// Reads the lines into params through a reader made under the current
// number format.
void Read(MainParamsT& params, const std::vector<std::string>& text) {
    TStringList lines;
    for (const std::string& line : text)
        lines.Add(UnicodeString::FromUtf8(line));
    ConfigIOT config(&lines);
    params.ReadConfig(&config, "", "");
}

// A job whose every value differs from its default, with fractions, an
// exponent and a value beyond its limit (values read are not limited).
void SetOddValues(MainParamsT& p) {
    p.MinSpeed = 0.1;
    p.mRot = 12.345678901234;
    p.OpSpeed = 2.5e-7;
    p.mVib = 1234567.5;
    p.SpeedDeviation = 40.0;
    p.Rounds = 250.0;
    p.AllowPause = true;
    p.BalanceAim = 4;
    p.RotorMassKnown = true;
    p.OperationSpeedKnown = true;
    p.VibMassKnown = true;
    p.UseCorrectionForOpt = false;
    p.SwitchPanels = false;
    p.ClearInterrupted = false;
    p.ForceInputs = false;
    p.OwnVectorSeparation = true;
    p.VectorSeparation = 7.3;
    p.FixPosStartIndex = 9;
    p.AngleDirMath = false;
    p.AngleRotation = 225;
    p.VibQuantity = 6;
    p.VibMagParameter = 2;
    p.HistoryMeasurand = 1;
    p.SupportFlexibility = 1;
}

// The display factor of a unit-table row, from its own multipliers.
double Factor(const BalanceQuantityT& row) {
    return row.Multipliers[static_cast<size_t>(row.DisplayUnitIndex)] /
           row.Multipliers[static_cast<size_t>(row.BaseUnitIndex)];
}

} // namespace mainparams_test

// Restores the user's number format after a test that changes it.
class MainParamsFormat : public ::testing::Test {
protected:
    void SetUp() override { saved_ = UserFormatSettings(); }
    void TearDown() override { SetUserFormatSettings(saved_); }

private:
    TFormatSettings saved_;
};

TEST_F(MainParamsFormat, ANewWindowWritesTheDefaultsInTheirOrderWithLimitsAndRows) {
    SetUserFormatSettings(TFormatSettings::German());
    TForm_Equon window;
    MainParamsT& p = window.MainParams;
    const std::vector<std::string> expected = {"MinSpeed=5",         "mRot=1",
                                               "OpSpeed=50",         "mVib=2",
                                               "SpeedDeviation=2",   "Rounds=100",
                                               "AllowPause=0",       "BalanceAim=2",
                                               "RotorMassKnown=0",   "OperationSpeedKnown=0",
                                               "VibMassKnown=0",     "UseCorrectionForOpt=1",
                                               "SwitchPanels=1",     "ClearInterrupted=1",
                                               "ForceInputs=1",      "OwnVectorSeparation=0",
                                               "VectorSeparation=5", "FixPosStartIndex=0",
                                               "AngleDirMath=1",     "AngleRotation=0",
                                               "VibQuantity=7",      "VibMagParameter=0",
                                               "HistoryMeasurand=2", "SupportFlexibility=0"};
    EXPECT_EQ(mainparams_test::Written(p), expected);
    // A set made without a window has the same lines.
    MainParamsT bare;
    EXPECT_EQ(mainparams_test::Written(bare), expected);

    struct Bounded {
        const char* key;
        double* member;
        double lower, upper;
        int row; // -1: none
    };
    const Bounded bounded[] = {
        {"MinSpeed", &p.MinSpeed, 0.1, 1000.0, 5},
        {"mRot", &p.mRot, 0.000001, 1000000.0, 1},
        {"OpSpeed", &p.OpSpeed, 0.1, 10000.0, 5},
        {"mVib", &p.mVib, 0.000001, 1000000.0, 1},
        {"SpeedDeviation", &p.SpeedDeviation, 0.0, 25.0, -1},
        {"Rounds", &p.Rounds, 1.0, 60000.0, -1},
        {"VectorSeparation", &p.VectorSeparation, 0.1, 10.0, -1},
    };
    for (const Bounded& b : bounded) {
        SCOPED_TRACE(b.key);
        GUIParamT<double>* param = p.FindGUIParam(*b.member);
        ASSERT_NE(param, nullptr);
        EXPECT_EQ(param->Key, UnicodeString(b.key));
        EXPECT_EQ(param->Lower, b.lower);
        EXPECT_EQ(param->Upper, b.upper);
        EXPECT_EQ(param->Unit, b.row < 0 ? nullptr : window.Frame_Unit.FindQuantity(b.row));
        EXPECT_FALSE(param->Unrounded);
    }
    // Whole numbers and switches carry only key and member.
    for (int* member : {&p.BalanceAim, &p.FixPosStartIndex, &p.AngleRotation, &p.VibQuantity,
                        &p.VibMagParameter, &p.HistoryMeasurand, &p.SupportFlexibility}) {
        GUIParamT<int>* param = p.FindGUIParam(*member);
        ASSERT_NE(param, nullptr);
        EXPECT_EQ(param->Lower, 0);
        EXPECT_EQ(param->Upper, 0);
        EXPECT_EQ(param->Unit, nullptr);
    }
    EXPECT_EQ(p.FindGUIParam(p.AllowPause)->Unit, nullptr);
}

TEST_F(MainParamsFormat, TheLinesReadBackByteExactUnderBothNumberFormats) {
    for (const bool german : {true, false}) {
        SCOPED_TRACE(german ? "German" : "English");
        SetUserFormatSettings(german ? TFormatSettings::German() : TFormatSettings::English());
        TForm_Equon window;
        mainparams_test::SetOddValues(window.MainParams);
        const std::vector<std::string> text = mainparams_test::Written(window.MainParams);
        const auto keys = SettingsKeys(text);
        EXPECT_EQ(keys.at("MinSpeed"), german ? "0,1" : "0.1");
        EXPECT_EQ(keys.at("mRot"), german ? "12,345678901234" : "12.345678901234");
        EXPECT_EQ(keys.at("SpeedDeviation"), "40");

        TForm_Equon fresh;
        mainparams_test::Read(fresh.MainParams, text);
        EXPECT_EQ(mainparams_test::Written(fresh.MainParams), text);
        EXPECT_EQ(fresh.MainParams.OpSpeed, 2.5e-7);
        EXPECT_EQ(fresh.MainParams.mVib, 1234567.5);
        // Read as stored, even beyond the editor's 25 %.
        EXPECT_EQ(fresh.MainParams.SpeedDeviation, 40.0);

        // The same text read under the other format: the readers accept
        // either separator.
        SetUserFormatSettings(german ? TFormatSettings::English() : TFormatSettings::German());
        TForm_Equon other;
        mainparams_test::Read(other.MainParams, text);
        EXPECT_EQ(other.MainParams.MinSpeed, 0.1);
        EXPECT_EQ(other.MainParams.mRot, 12.345678901234);
        EXPECT_EQ(other.MainParams.VectorSeparation, 7.3);

        // Values copied onto another window are written by that window's
        // own parameters.
        SetUserFormatSettings(german ? TFormatSettings::German() : TFormatSettings::English());
        TForm_Equon copy;
        copy.MainParams = window.MainParams;
        EXPECT_EQ(mainparams_test::Written(copy.MainParams), text);
        EXPECT_EQ(copy.MainParams.Window, &copy);
        copy.MainParams.BalanceAim = 0;
        EXPECT_EQ(window.MainParams.BalanceAim, 4);
    }
}

TEST(MainParams, AMissingEmptyOrMalformedKeyKeepsItsValue) {
    struct Case {
        const char* line;
    };
    const Case cases[] = {
        {"MinSpeed=fast"},
        {"MinSpeed="},
        {"mRot=1,2,3"},
        {"Rounds=1e"},
        {"BalanceAim=drei"},
        {"BalanceAim=2.5"},
        {"AngleRotation=90°"},
        {"AllowPause=yes"},
        {"FixPosStartIndex= "},
        {"SupportFlexibility"},
        {"HistoryMeasurand=99999999999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        MainParamsT p;
        mainparams_test::SetOddValues(p);
        const std::vector<std::string> before = mainparams_test::Written(p);
        mainparams_test::Read(p, {c.line});
        EXPECT_EQ(mainparams_test::Written(p), before);
    }
    // A sound key next to a damaged one is still taken.
    MainParamsT p;
    mainparams_test::Read(p, {"MinSpeed=x", "Rounds=30", "AllowPause=1", "BalanceAim=5"});
    EXPECT_EQ(p.MinSpeed, 5.0);
    EXPECT_EQ(p.Rounds, 30.0);
    EXPECT_TRUE(p.AllowPause);
    EXPECT_EQ(p.BalanceAim, 5);
    EXPECT_TRUE(p.IsBalanceAim3to5());
}

// The unit-bound editors in their display units: limits rounded inwards,
// the value clamped, or everything exact with the editor marked when
// rounding would move the value by more than 1 %.
TEST(MainParams, EditorsShowRoundedLimitsOrTheExactValueMarked) {
    TForm_Equon window;
    MainParamsT& p = window.MainParams;
    const BalanceQuantityT& speed = *window.Frame_Unit.FindQuantity(5);
    ASSERT_EQ(speed.Units[static_cast<size_t>(speed.DisplayUnitIndex)], UnicodeString("1/min"));
    ASSERT_EQ(speed.Decimals, 0);
    const double perMinute = mainparams_test::Factor(speed);
    ASSERT_NEAR(perMinute, 60.0, 1e-12);

    p.ShowInControls();
    // 5 Hz and 50 Hz in 1/min, the limits 0.1 Hz and 1000 / 10000 Hz too.
    EXPECT_FALSE(window.VrNumEdit_MinSpeed->FullPrecision());
    EXPECT_EQ(window.VrNumEdit_MinSpeed->Decimals(), 0);
    EXPECT_DOUBLE_EQ(window.VrNumEdit_MinSpeed->Value(), 5.0 * perMinute);
    EXPECT_DOUBLE_EQ(window.VrNumEdit_MinSpeed->MinValue(), 0.1 * perMinute);
    EXPECT_DOUBLE_EQ(window.VrNumEdit_MinSpeed->MaxValue(), 1000.0 * perMinute);
    EXPECT_DOUBLE_EQ(window.VrNumEdit_OpSpeed->Value(), 50.0 * perMinute);
    EXPECT_DOUBLE_EQ(window.VrNumEdit_OpSpeed->MaxValue(), 10000.0 * perMinute);
    EXPECT_EQ(window.VrNumEdit_mRot->Decimals(), 3);
    EXPECT_DOUBLE_EQ(window.VrNumEdit_mRot->Value(), 1.0);
    // 0.000001 kg rounds to 0.000, below the true limit: one step up.
    EXPECT_DOUBLE_EQ(window.VrNumEdit_mRot->MinValue(), 0.001);
    EXPECT_DOUBLE_EQ(window.VrNumEdit_mVib->Value(), 2.0);
    EXPECT_EQ(window.VrNumEdit_Rounds->Value(), 100.0);

    struct Case {
        const char* name;
        double MainParamValuesT::*member;
        VAzNumEdit* TForm_Equon::*edit;
        double value;
        bool marked;
        double shown, lower, upper;
    };
    using M = MainParamValuesT;
    using W = TForm_Equon;
    const Case cases[] = {
        // 2.5 % shows as 3 with 0 decimals: 20 % off.
        {"deviation 2.5", &M::SpeedDeviation, &W::VrNumEdit_SpeedDeviation, 2.5, true, 2.5, 0.0,
         25.0},
        // 25.1 % is clamped to 25, 0.4 % off.
        {"deviation 25.1", &M::SpeedDeviation, &W::VrNumEdit_SpeedDeviation, 25.1, false, 25.0, 0.0,
         25.0},
        // 0.0001 kg rounds to 0.000 and is raised to 0.001: ten times off.
        {"rotor mass 0.0001", &M::mRot, &W::VrNumEdit_mRot, 0.0001, true, 0.0001, 0.000001,
         1000000.0},
        // 0 is never marked; it is raised to the rounded limit.
        {"vibrating mass 0", &M::mVib, &W::VrNumEdit_mVib, 0.0, false, 0.001, 0.001, 1000000.0},
        // 0.002 Hz is 0.12 1/min, far from the 6 it would be raised to: the
        // exact limits, within which the editor itself keeps its value. The
        // handler then takes the 6 back, which the editor shows exactly.
        {"minimum speed 0.002 Hz", &M::MinSpeed, &W::VrNumEdit_MinSpeed, 0.002, false,
         0.1 * perMinute, 0.1 * perMinute, 1000.0 * perMinute},
        // 50.004 Hz is 3000.24 1/min, shown as 3000.
        {"operating speed 50.004 Hz", &M::OpSpeed, &W::VrNumEdit_OpSpeed, 50.004, false, 3000.0,
         0.1 * perMinute, 10000.0 * perMinute},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TForm_Equon fresh;
        MainParamsT& q = fresh.MainParams;
        VAzNumEdit* edit = fresh.*c.edit;
        q.*c.member = c.value;
        q.ShowInControls();
        EXPECT_EQ(edit->FullPrecision(), c.marked);
        EXPECT_NEAR(edit->Value(), c.shown, 1e-9 * std::max(1.0, c.shown));
        EXPECT_NEAR(edit->MinValue(), c.lower, 1e-12);
        EXPECT_NEAR(edit->MaxValue(), c.upper, 1e-9 * c.upper);
        // Showing keeps the value, except that the handlers of the speed
        // deviation and the minimum speed read their editors back, settling
        // what the editors cannot show (0.002 Hz becomes the 6 1/min shown).
        double kept = c.value;
        if (c.edit == &W::VrNumEdit_SpeedDeviation)
            kept = std::min(c.value, c.upper);
        if (c.edit == &W::VrNumEdit_MinSpeed)
            kept = std::max(c.value, c.lower / perMinute);
        EXPECT_EQ(q.*c.member, kept);
    }
}

namespace mainparams_test {

// The index of the one button of the list that is checked (down); -1 for
// none, -2 for more than one.
template <class B, class F> int Chosen(const std::vector<B*>& buttons, F on) {
    int chosen = -1;
    for (int i = 0; i < static_cast<int>(buttons.size()); ++i)
        if (on(buttons[static_cast<size_t>(i)]))
            chosen = chosen == -1 ? i : -2;
    return chosen;
}

} // namespace mainparams_test

TEST(MainParams, ControlsShowTheCodedValuesAndKeepWhatTheyCannotShow) {
    TForm_Equon w;
    MainParamsT& p = w.MainParams;
    const std::vector<TRadioButton*> aims = {w.RadioButton_AimQuality, w.RadioButton_AimUnbalance,
                                             w.RadioButton_AimMass,    w.RadioButton_AimDisp,
                                             w.RadioButton_AimVel,     w.RadioButton_AimAcc};
    const std::vector<TSpeedButton*> history = {w.SpeedButton_Q, w.SpeedButton_U, w.SpeedButton_m,
                                                w.SpeedButton_x, w.SpeedButton_v, w.SpeedButton_a};
    const std::vector<TRadioButton*> zero = {
        w.RadioButton_Zero0,   w.RadioButton_Zero45,  w.RadioButton_Zero90,  w.RadioButton_Zero135,
        w.RadioButton_Zero180, w.RadioButton_Zero225, w.RadioButton_Zero270, w.RadioButton_Zero315};
    const auto checked = [](TRadioButton* b) { return b->Checked(); };
    const auto down = [](TSpeedButton* b) { return b->Down(); };

    // Aim and history quantity: 0 to 5 pick their button, anything else the
    // unbalance mass.
    for (int code = -1; code <= 6; ++code) {
        SCOPED_TRACE(code);
        p.BalanceAim = code;
        p.HistoryMeasurand = 5 - code;
        p.ShowInControls();
        EXPECT_EQ(mainparams_test::Chosen(aims, checked), code >= 0 && code <= 5 ? code : 2);
        // The aim handler makes the history quantity the aim.
        EXPECT_EQ(mainparams_test::Chosen(history, down), code >= 0 && code <= 5 ? code : 2);
        EXPECT_EQ(p.HistoryMeasurand, p.BalanceAim);
    }

    // The eight zero angles; another angle leaves the buttons as they were.
    for (int i = 0; i < 8; ++i) {
        p.AngleRotation = 45 * i;
        p.ShowUnitEdits();
        EXPECT_EQ(mainparams_test::Chosen(zero, checked), i) << p.AngleRotation;
    }
    p.AngleRotation = 90;
    p.ShowUnitEdits();
    for (const int odd : {100, -45, 360, 30}) {
        p.AngleRotation = odd;
        p.ShowInControls();
        EXPECT_EQ(mainparams_test::Chosen(zero, checked), 2) << odd;
    }
    for (const bool math : {false, true}) {
        p.AngleDirMath = math;
        p.ShowUnitEdits();
        EXPECT_EQ(w.RadioButton_AnglePos->Checked(), math);
        EXPECT_EQ(w.RadioButton_AngleNeg->Checked(), !math);
    }

    // The check boxes, each with its own switch; the operating speed's box
    // is left to the window's own reading.
    struct Box {
        bool MainParamValuesT::*member;
        TCheckBox* box;
    };
    const Box boxes[] = {{&MainParamValuesT::RotorMassKnown, w.CheckBox_RotorMassKnown},
                         {&MainParamValuesT::UseCorrectionForOpt, w.CheckBox_UseCorrectionForOpt},
                         {&MainParamValuesT::SwitchPanels, w.CheckBox_SwitchPanels},
                         {&MainParamValuesT::ClearInterrupted, w.CheckBox_ClearInterrupted},
                         {&MainParamValuesT::ForceInputs, w.CheckBox_ForceInputs},
                         {&MainParamValuesT::VibMassKnown, w.CheckBox_VibMassKnown},
                         {&MainParamValuesT::OwnVectorSeparation, w.CheckBox_OwnVectorSeparation},
                         {&MainParamValuesT::AllowPause, w.CheckBox_Pause}};
    for (const Box& lit : boxes) {
        for (const Box& b : boxes)
            p.*b.member = &b == &lit;
        p.OperationSpeedKnown = true;
        p.ShowInControls();
        for (const Box& b : boxes)
            EXPECT_EQ(b.box->Checked(), &b == &lit) << b.box->Name().ToUtf8();
        EXPECT_FALSE(w.CheckBox_OperationSpeedKnown->Checked());
    }

    // Item indexes: a value the box has no item for leaves it as it was.
    struct Pick {
        int MainParamValuesT::*member;
        TComboBox* box;
        int value;
        int item;
    };
    const Pick picks[] = {
        {&MainParamValuesT::FixPosStartIndex, w.ComboBox_FixPosStartIndex, 3, 3},
        {&MainParamValuesT::FixPosStartIndex, w.ComboBox_FixPosStartIndex, 12, 3},
        {&MainParamValuesT::FixPosStartIndex, w.ComboBox_FixPosStartIndex, -1, 3},
        {&MainParamValuesT::FixPosStartIndex, w.ComboBox_FixPosStartIndex, 0, 0},
        {&MainParamValuesT::VibQuantity, w.ComboBox_VibQuantity, 8, 0},
        {&MainParamValuesT::VibQuantity, w.ComboBox_VibQuantity, 6, 2},
        {&MainParamValuesT::VibQuantity, w.ComboBox_VibQuantity, 5, 2},
        {&MainParamValuesT::VibQuantity, w.ComboBox_VibQuantity, 7, 1},
        {&MainParamValuesT::VibQuantity, w.ComboBox_VibQuantity, 9, 1},
        {&MainParamValuesT::VibMagParameter, w.ComboBox_VibParameter, 2, 2},
        {&MainParamValuesT::VibMagParameter, w.ComboBox_VibParameter, 3, 2},
        {&MainParamValuesT::VibMagParameter, w.ComboBox_VibParameter, 1, 1},
    };
    for (const Pick& c : picks) {
        p.*c.member = c.value;
        p.ShowInControls();
        EXPECT_EQ(c.box->ItemIndex(), c.item) << c.box->Name().ToUtf8() << " " << c.value;
    }
    EXPECT_EQ(w.ComboBox_FixPosStartIndex->Items()->Count(), 10);
    EXPECT_EQ(w.ComboBox_FixPosStartIndex->Items()->Strings(9), UnicodeString("9"));

    // Supports: 0 rigid, 1 soft, another value leaves the buttons.
    for (const auto& [value, soft] :
         {std::pair{1, true}, {0, false}, {2, false}, {1, true}, {-1, true}}) {
        p.SupportFlexibility = value;
        p.ShowInControls();
        EXPECT_EQ(w.SpeedButton_soft->Down(), soft) << value;
        EXPECT_EQ(w.SpeedButton_rigid->Down(), !soft) << value;
    }

    // The vector separation in its own editor (one decimal, 0.1 to 10), and
    // the revolutions as an editor without unit row holds them.
    struct Shown {
        double value;
        double separation;
        double rounds;
    };
    for (const Shown& c : {Shown{7.3, 7.3, 7.3}, Shown{250.4, 10.0, 250.0}, Shown{0.04, 0.1, 1.0},
                           Shown{1.4, 1.4, 1.4}, Shown{70000.0, 10.0, 60000.0}}) {
        p.VectorSeparation = c.value;
        p.Rounds = c.value;
        p.ShowInControls();
        EXPECT_DOUBLE_EQ(w.VrNumEdit_VectorSeparation->Value(), c.separation) << c.value;
        EXPECT_DOUBLE_EQ(w.VrNumEdit_Rounds->Value(), c.rounds) << c.value;
        EXPECT_EQ(p.Rounds, c.value);
    }
}
