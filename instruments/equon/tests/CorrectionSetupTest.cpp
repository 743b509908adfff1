// The correction set-up of a plane: its settings lines byte by byte under
// both number formats, round trips with a mass list, the values shown in
// the display units, the edited values taken back, the chosen method
// following the active page, damaged settings, and a picture of the frame.
#include "Inihelper.h"
#include "MoCatalogue.h"
#include "ParamsCorrectionSetup.h"
#include "PictureCheck.h"
#include "SettingsKeys.h"
#include "TForm_Equon.h"
#include "TFrame_Correction.h"
#include "TFrame_CorrectionPreset.h"
#include "TFrame_CorrectionSetup.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace csetup_test {

constexpr double kPi = 3.141592653589793;

// A frame bound to plane A of its own window, default display units.
struct SetupRig {
    // The frame gets no owner, so the unique_ptr alone deletes it. SetChannel() has to run before
    // P() is used, because Params is null until the frame is bound to a plane.
    SetupRig() : frame(std::make_unique<TFrame_CorrectionSetup>(nullptr)) {
        frame->SetChannel(window.Channels[0].get());
    }
    ParamsCorrectionSetupT& P() { return *frame->Params; }
    // The row number picks a quantity of the window's unit table; the tests use 0 for mass, 3 for
    // length, 4 for angle and 10 for density. A change made through the reference reaches the
    // editors with the next UnitsChanged().
    BalanceQuantityT& Row(int row) { return *window.Frame_Unit.FindQuantity(row); }

    std::vector<std::string> Write(const char* prefix = "", const char* suffix = "_Pl0") {
        TStringList lines;
        frame->WriteConfig(&lines, prefix, suffix);
        return SettingsLines(lines);
    }
    // Limits whose keys are not in the text keep what the frame holds, so a test can read several
    // short texts one after another into the same rig.
    void Read(const std::vector<std::string>& text, const char* prefix = "",
              const char* suffix = "_Pl0") {
        TStringList lines;
        for (const std::string& t : text)
            lines.Add(UnicodeString::FromUtf8(t));
        ConfigIOT config(&lines);
        frame->ReadConfig(&config, prefix, suffix);
    }

    // Declared before the frame and so destroyed after it: the frame refers to a channel and to
    // the unit table of this window until it is gone.
    TForm_Equon window;
    std::unique_ptr<TFrame_CorrectionSetup> frame;
};

// Keys and values of a new set in the English number format, in the order
// written.
const std::vector<std::pair<std::string, std::string>> kDefaults = {
    {"MaxAddMass", "0.1"},    {"MaxRemMass", "0.1"},    {"MaxDrillDepth", "0.01"},
    {"MaxNumDrillings", "1"}, {"DrillDia", "0.01"},     {"DrillAngle", "2.0943951023932"},
    {"Density", "7800"},      {"MaxMillDepth", "0.01"}, {"MillDia", "0.01"},
    {"ConcFM", "0.1"},        {"RadialAddFM", "0.1"},   {"MaxRadAddDisp", "0.1"},
    {"RadialRemFM", "0.1"},   {"MaxRadRemDisp", "0.1"}, {"MaxMountLength", "0.01"},
    {"MountMass", "0"},       {"CorrectionMode", "0"},  {"MassChangeMode", "0"},
    {"MLCount", "0"},
};

// The number format is shared by the whole process, and tests here switch it. Saving it before a
// test and restoring it afterwards keeps a German or English setting from leaking into the next
// one, also when an assertion ends a test early.
class CorrectionSetup : public ::testing::Test {
protected:
    void SetUp() override { saved_ = UserFormatSettings(); }
    void TearDown() override { SetUserFormatSettings(saved_); }
    TFormatSettings saved_;
};

} // namespace csetup_test

using csetup_test::CorrectionSetup;
using csetup_test::SetupRig;

TEST_F(CorrectionSetup, NewSetWritesEveryKeyInOrderUnderEitherNumberFormat) {
    for (const bool german : {true, false}) {
        SCOPED_TRACE(german ? "German" : "English");
        SetUserFormatSettings(german ? TFormatSettings::German() : TFormatSettings::English());
        SetupRig rig;
        std::vector<std::string> expected;
        for (const auto& [key, value] : csetup_test::kDefaults) {
            // The table holds the English form. For German a point becomes a comma, as in 0.01 to
            // 0,01 or 2.0943951023932 (120° in radians) to 2,0943951023932. Whole numbers such as
            // 7800 stay as they are, since no grouping of digits is expected.
            std::string v = value;
            if (german)
                for (char& c : v)
                    if (c == '.')
                        c = ',';
            expected.push_back(key + "_Pl0=" + v);
        }
        // Compares nineteen lines including their order: sixteen limits, then the method, the
        // direction and the count of an empty mass list.
        EXPECT_EQ(rig.Write(), expected);
        // Prefix before the key, suffix after it.
        EXPECT_EQ(rig.Write("Run_1_0_", "_Pl1").front(),
                  std::string("Run_1_0_MaxAddMass_Pl1=") + (german ? "0,1" : "0.1"));
    }
}

TEST_F(CorrectionSetup, SettingsWithAMassListReadBackToTheSameLines) {
    SetUserFormatSettings(TFormatSettings::German());
    // The sequence is the one WriteConfig uses, because the list is compared whole: sixteen
    // limits, mass and length per entry, method, direction, count, then the names. The direction
    // has to be 0, as method 5 is written with 0 even if 1 was read. The masses stand before the
    // count they depend on, so keys must be found by name and not by position.
    const std::vector<std::string> stored = {
        "MaxAddMass_Pl1=0,25",
        "MaxRemMass_Pl1=0,03",
        "MaxDrillDepth_Pl1=0,02",
        "MaxNumDrillings_Pl1=3",
        "DrillDia_Pl1=0,008",
        "DrillAngle_Pl1=1,5",
        "Density_Pl1=2700",
        "MaxMillDepth_Pl1=0,004",
        "MillDia_Pl1=0,05",
        "ConcFM_Pl1=0,02",
        "RadialAddFM_Pl1=0,3",
        "MaxRadAddDisp_Pl1=0,05",
        "RadialRemFM_Pl1=0,4",
        "MaxRadRemDisp_Pl1=0,06",
        "MaxMountLength_Pl1=0,12",
        "MountMass_Pl1=0,0015",
        "MLMass0_Pl1=0,005",
        "MLLength0_Pl1=0,01",
        "MLMass1_Pl1=0,0125",
        "MLLength1_Pl1=0,02",
        "CorrectionMode_Pl1=5",
        "MassChangeMode_Pl1=0",
        "MLCount_Pl1=2",
        "MLName0_Pl1=Gewicht 5 g",
        "MLName1_Pl1=Schraube M6=lang",
    };
    SetupRig rig;
    // The frame is bound to plane A and still takes the lines of "_Pl1": the suffix passed in
    // decides which keys are used, not the bound plane.
    rig.Read(stored, "", "_Pl1");
    EXPECT_EQ(rig.Write("", "_Pl1"), stored);
    ASSERT_EQ(rig.P().MassList.size(), 2u);
    // The first equals sign separates key from value; the second one belongs to the name.
    EXPECT_EQ(rig.P().MassList[1]->Name.ToUtf8(), "Schraube M6=lang");
    EXPECT_DOUBLE_EQ(rig.P().MassList[1]->Mass, 0.0125);
    EXPECT_DOUBLE_EQ(rig.P().Density, 2700.0);
    EXPECT_EQ(rig.frame->PageControl_Measures->ActivePage(), rig.frame->TabSheet_MassList);

    // Written in English, read by a frame of another window: the same values.
    SetUserFormatSettings(TFormatSettings::English());
    // Written and read while the English format is active, so 0,0125 travels as 0.0125. Back in
    // German the first list must come out again byte for byte, which shows that no digit was lost
    // on the way.
    const std::vector<std::string> english = rig.Write("", "_Pl1");
    SetupRig other;
    other.Read(english, "", "_Pl1");
    SetUserFormatSettings(TFormatSettings::German());
    EXPECT_EQ(other.Write("", "_Pl1"), stored);
}

TEST_F(CorrectionSetup, OldSettingsAreReadUnderTheSuffixTheCallerGives) {
    // Below configuration version 109 the plane's keys end in "_Ch" and the
    // plane index; keys of the new form are then none of the set's.
    SetUserFormatSettings(TFormatSettings::English());
    SetupRig rig;
    // The same limit stands under both suffixes with different values. The caller asks for "_Ch0",
    // so 0.5 has to win and 0.7 must have no effect.
    rig.Read({"MaxAddMass_Ch0=0.5", "MaxAddMass_Pl0=0.7", "CorrectionMode_Ch0=2",
              "MassChangeMode_Ch0=1", "MLCount_Ch0=1", "MLName0_Ch0=Alt", "MLMass0_Ch0=0.002"},
             "", "_Ch0");
    EXPECT_DOUBLE_EQ(rig.P().MaxAddMass, 0.5);
    EXPECT_EQ(rig.frame->PageControl_Measures->ActivePage(), rig.frame->TabSheet_Milling);
    ASSERT_EQ(rig.P().MassList.size(), 1u);
    EXPECT_EQ(rig.P().MassList[0]->Name.ToUtf8(), "Alt");
    EXPECT_DOUBLE_EQ(rig.P().MassList[0]->Mass, 0.002);
    // The length had no key: it keeps the new entry's 1 m.
    EXPECT_DOUBLE_EQ(rig.P().MassList[0]->Length, 1.0);
}

TEST_F(CorrectionSetup, MissingOrDamagedKeysKeepTheirValues) {
    SetUserFormatSettings(TFormatSettings::German());
    SetupRig rig;
    // Both values differ from the defaults 0.1 and 0.01, so the checks can tell a value that was
    // kept from one that was reset.
    rig.P().MaxAddMass = 0.5;
    rig.P().DrillDia = 0.02;
    rig.Read({"MaxAddMass_Pl0=abc", "DrillDia_Pl0=", "MillDia_Pl0=0.03", "MaxRemMass_Pl0=20000",
              "MLCount_Pl0=2", "MLMass1_Pl0=zwei"});
    EXPECT_DOUBLE_EQ(rig.P().MaxAddMass, 0.5);
    EXPECT_DOUBLE_EQ(rig.P().DrillDia, 0.02);
    // The other separator is read as well.
    EXPECT_DOUBLE_EQ(rig.P().MillDia, 0.03);
    // Beyond its limit, kept as read; the editor gets exact limits.
    EXPECT_DOUBLE_EQ(rig.P().MaxRemMass, 20000.0);
    EXPECT_TRUE(rig.frame->VrNumEdit_MaxRemMass->FullPrecision());
    // The editor works in the display unit, where 10000 kg are 10,000,000 g. Its maximum stays at
    // the limit and is not widened to the 20000 kg that were read.
    EXPECT_DOUBLE_EQ(rig.frame->VrNumEdit_MaxRemMass->MaxValue(), 10000.0 * 1000.0);
    // Entries without their keys: the new entry's name, 1 kg and 1 m.
    ASSERT_EQ(rig.P().MassList.size(), 2u);
    for (const auto& e : rig.P().MassList) {
        EXPECT_EQ(e->Name.ToUtf8(), "Neue Masse");
        EXPECT_DOUBLE_EQ(e->Mass, 1.0);
        EXPECT_DOUBLE_EQ(e->Length, 1.0);
    }
    // Nothing at all: the defaults stay (a new set's lines).
    SetupRig fresh;
    fresh.Read({});
    SetupRig reference;
    EXPECT_EQ(fresh.Write(), reference.Write());
}

TEST_F(CorrectionSetup, MassListCountsStopAtAHundred) {
    SetupRig rig;
    // The cases share one rig, so a read has to replace the list and not add to it: after a
    // hundred entries the count 3 gives 3, not 103. A negative count gives an empty list.
    const struct {
        const char* count;
        size_t entries;
    } cases[] = {{"100000", 100}, {"100", 100}, {"3", 3}, {"-5", 0}, {"x", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        rig.Read({std::string("MLCount_Pl0=") + c.count});
        EXPECT_EQ(rig.P().MassList.size(), c.entries);
        EXPECT_EQ(rig.frame->cxTreeList_Mass->Count(), static_cast<int>(c.entries));
        // Sixteen limits and two per entry.
        EXPECT_EQ(rig.P().ParamCount(), 16 + 2 * static_cast<int>(c.entries));
    }
}

TEST_F(CorrectionSetup, ChosenMethodFollowsTheActivePage) {
    SetupRig rig;
    TFrame_CorrectionSetup& f = *rig.frame;
    // Method and direction as read, the page they open, and what is written back from that page.
    // The direction picks between two pages for methods 0 and 4. For 1, 2, 3 and 5 the page fixes
    // the direction written, so 1/0 comes back as 1/1 and 3/1 as 3/0. Methods 7 and -1 fall back
    // to adding mass, 0/0, even where the direction read was 1.
    const struct {
        int mode, direction;
        TTabSheet* page;
        int writtenMode, writtenDirection;
    } cases[] = {
        {0, 0, f.TabSheet_AddMass, 0, 0},
        {0, 1, f.TabSheet_RemMass, 0, 1},
        {1, 0, f.TabSheet_RadialDrilling, 1, 1},
        {2, 0, f.TabSheet_Milling, 2, 1},
        {3, 1, f.TabSheet_FixedMassConcentric, 3, 0},
        {4, 1, f.TabSheet_FixedMassToCenter, 4, 1},
        {4, 0, f.TabSheet_FixedMassToBorder, 4, 0},
        {5, 1, f.TabSheet_MassList, 5, 0},
        {7, 1, f.TabSheet_AddMass, 0, 0},
        {-1, 0, f.TabSheet_AddMass, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.direction);
        rig.Read({"CorrectionMode_Pl0=" + std::to_string(c.mode),
                  "MassChangeMode_Pl0=" + std::to_string(c.direction)});
        EXPECT_EQ(f.PageControl_Measures->ActivePage(), c.page);
        const auto keys = SettingsKeys([&] {
            TStringList lines;
            f.WriteConfig(&lines, "", "_Pl0");
            return lines;
        }());
        EXPECT_EQ(keys.at("CorrectionMode_Pl0"), std::to_string(c.writtenMode));
        EXPECT_EQ(keys.at("MassChangeMode_Pl0"), std::to_string(c.writtenDirection));
    }
    // The user's choice of a tab is the method.
    f.PageControl_Measures->UserSelectTab(f.TabSheet_FixedMassToCenter->TabIndex());
    // Both start at a value that no page gives, so the checks fail if GetCorrectionMode() leaves
    // one of them unset.
    int mode = -1;
    int direction = -1;
    f.GetCorrectionMode(mode, direction);
    EXPECT_EQ(mode, 4);
    EXPECT_EQ(direction, 1);
}

TEST_F(CorrectionSetup, EditorsShowTheValuesInTheDisplayUnits) {
    SetupRig rig;
    TFrame_CorrectionSetup& f = *rig.frame;
    ParamsCorrectionSetupT& p = rig.P();
    // Pairs an editor with the member it shows and the unit row that converts it. Density appears
    // twice because two editors share that member. Row -1 stands for a plain count, with factor 1
    // and no decimals.
    const struct {
        VAzNumEdit* edit;
        double* member;
        int row; // -1: none
    } cases[] = {
        {f.VrNumEdit_MaxAddMass, &p.MaxAddMass, 0},
        {f.VrNumEdit_MaxNumDrills, &p.MaxNumDrillings, -1},
        {f.VrNumEdit_DrillDia, &p.DrillDia, 3},
        {f.VrNumEdit_DrillAngle, &p.DrillAngle, 4},
        {f.VrNumEdit_DrillDensity, &p.Density, 10},
        {f.VrNumEdit_MillDensity, &p.Density, 10},
        {f.VrNumEdit_MaxDisplacementToCenter, &p.MaxRadRemDisp, 3},
        {f.VrNumEdit_MountingMass, &p.MountMass, 0},
    };
    // Shows as 234.5 g, but as 0.235 kg at three decimals. The members are written directly here,
    // so the editors keep their old numbers until UnitsChanged() runs.
    p.MaxAddMass = 0.2345;
    p.DrillDia = 0.0125;
    p.MountMass = 0.25;
    // Units independent of the table: g, mm, degrees, kg/m³.
    const double factor[11] = {1000.0, 0, 0, 1000.0, 180.0 / csetup_test::kPi, 0, 0, 0, 0, 0, 1.0};
    const int decimals[11] = {3, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    for (const bool kilograms : {false, true}) {
        if (kilograms)
            rig.Row(0).DisplayUnitIndex = 1; // kg
        // Converts and rounds again from the stored members. Both passes need it: the first for
        // the values assigned above, the second for the change to kilograms.
        f.UnitsChanged();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.edit->Name().ToUtf8());
            const double fac = c.row < 0 ? 1.0 : (c.row == 0 && kilograms ? 1.0 : factor[c.row]);
            const int d = c.row < 0 ? 0 : decimals[c.row];
            const double scale = std::pow(10.0, d);
            EXPECT_EQ(c.edit->Decimals(), d);
            EXPECT_FALSE(c.edit->FullPrecision());
            // The expected value is rounded half up at d decimals: 0.2345 * 1000 + 0.5 is 235,
            // which divided by 1000 gives 0.235.
            EXPECT_NEAR(c.edit->Value(), std::floor(*c.member * fac * scale + 0.5) / scale, 1e-9);
        }
        EXPECT_EQ(f.Label_MaxAddMassUnit->Caption().ToUtf8(), kilograms ? "kg" : "g");
        EXPECT_EQ(f.Label_MasslistMountingMassUnit->Caption().ToUtf8(), kilograms ? "kg" : "g");
        EXPECT_EQ(f.cxCol_Mass->Caption.ToUtf8(), kilograms ? "Masse [kg]" : "Masse [g]");
    }
    EXPECT_EQ(f.Label_DrillAngleUnit->Caption().ToUtf8(), "°");
    EXPECT_EQ(f.Label_DensityUnitM->Caption().ToUtf8(), "kg/m³");
    EXPECT_EQ(f.cxCol_Length->Caption.ToUtf8(), "Länge [mm]");
    // Stored values do not change with the display unit.
    EXPECT_DOUBLE_EQ(p.MaxAddMass, 0.2345);
}

TEST_F(CorrectionSetup, EditedValuesAreStoredInTheBaseUnit) {
    SetUserFormatSettings(TFormatSettings::English());
    SetupRig rig;
    TFrame_CorrectionSetup& f = *rig.frame;
    f.UnitsChanged();
    f.CheckBox_LimitAddMass->SetChecked(true);
    // Acts out a whole edit: enter, type, leave. The text is in the display unit and uses the
    // decimal point of the English format.
    const auto type = [](VAzNumEdit* e, const char* text) {
        e->UserEnter();
        e->UserTypes(text);
        e->UserExit();
    };
    type(f.VrNumEdit_MaxAddMass, "150");
    EXPECT_NEAR(rig.P().MaxAddMass, 150.0 / 1000.0, 1e-12);
    type(f.VrNumEdit_DrillAngle, "90");
    EXPECT_NEAR(rig.P().DrillAngle, 90.0 * csetup_test::kPi / 180.0, 1e-12);
    type(f.VrNumEdit_MaxDrillDepth, "12.5");
    EXPECT_NEAR(rig.P().MaxDrillDepth, 12.5 / 1000.0, 1e-12);
    // The number of holes is taken at every change, without a unit.
    f.VrNumEdit_MaxNumDrills->UserEnter();
    f.VrNumEdit_MaxNumDrills->UserTypes("2");
    // Stored already, although the editor has not been left.
    EXPECT_DOUBLE_EQ(rig.P().MaxNumDrillings, 2.0);
    // One density on two pages.
    type(f.VrNumEdit_MillDensity, "8000");
    // Leaving one density editor has to refresh the other, or two pages would show different
    // numbers for the same member. The opposite direction is checked next.
    EXPECT_DOUBLE_EQ(f.VrNumEdit_DrillDensity->Value(), 8000.0);
    EXPECT_DOUBLE_EQ(rig.P().Density, 8000.0);
    type(f.VrNumEdit_DrillDensity, "2700");
    EXPECT_DOUBLE_EQ(f.VrNumEdit_MillDensity->Value(), 2700.0);
    EXPECT_DOUBLE_EQ(rig.P().Density, 2700.0);
}

TEST_F(CorrectionSetup, LimitCheckBoxesEnableTheirLinesAndKeepTheValues) {
    SetupRig rig;
    TFrame_CorrectionSetup& f = *rig.frame;
    const struct {
        TCheckBox* box;
        std::vector<TControl*> line;
    } cases[] = {
        {f.CheckBox_LimitAddMass,
         {f.Label_MaxAddMass, f.Label_MaxAddMassUnit, f.VrNumEdit_MaxAddMass}},
        {f.CheckBox_LimitRemMass,
         {f.Label_MaxRemMass, f.Label_MaxRemMassUnit, f.VrNumEdit_MaxRemMass}},
        {f.CheckBox_LimitDisplacementToCenter,
         {f.Label_MaxDisplacementToCenter, f.Label_MaxDisplacementToCenterUnit,
          f.VrNumEdit_MaxDisplacementToCenter}},
        {f.CheckBox_LimitDisplacementToBorder,
         {f.Label_MaxDisplacementToBorder, f.Label_MaxDisplacementToBorderUnit,
          f.VrNumEdit_MaxDisplacementToBorder}},
    };
    // Taken before a box is moved. The comparison at the end shows that ticking or clearing the
    // boxes alters neither the limits nor the keys written.
    const std::vector<std::string> before = rig.Write();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box->Name().ToUtf8());
        // As the box stands at construction.
        for (TControl* x : c.line)
            EXPECT_EQ(x->Enabled(), c.box->Checked());
        // Going through both states forces at least one real change, whichever state the box
        // started in.
        for (const bool on : {true, false}) {
            c.box->SetChecked(on);
            for (TControl* x : c.line)
                EXPECT_EQ(x->Enabled(), on);
        }
    }
    EXPECT_EQ(rig.Write(), before);
}

TEST_F(CorrectionSetup, MassCellsShowTheirValueWithTheirOwnFormat) {
    SetUserFormatSettings(TFormatSettings::English());
    SetupRig rig;
    rig.Read({"MLCount_Pl0=3", "MLMass0_Pl0=0.0025", "MLMass1_Pl0=0.0000123",
              "MLLength1_Pl0=0.0004", "MLMass2_Pl0=0.0004"});
    TFrame_CorrectionSetup& f = *rig.frame;
    TcxTreeList* t = f.cxTreeList_Mass;
    const int m = f.cxCol_Mass->ItemIndex();
    // 2.5 g rounds to itself; 0.0123 g loses more than 1 % at 3 decimals.
    EXPECT_DOUBLE_EQ(t->Items(0)->Values(m).AsFloat(), 2.5);
    // Rounded to 0.012 the value would be off by about 2.4 %, so the cell holds it unrounded.
    EXPECT_NEAR(t->Items(1)->Values(m).AsFloat(), 0.0000123 * 1000.0, 1e-15);
    const ParamsCorrectionSetupT& p = rig.P();
    auto* exact = p.FindGUIParam(p.MassList[1]->Mass);
    ASSERT_NE(exact, nullptr);
    EXPECT_TRUE(exact->Unrounded);
    EXPECT_FALSE(p.FindGUIParam(p.MassList[0]->Mass)->Unrounded);
    // The column's format is that of the cell shown last (entry 2, 0.4 g).
    EXPECT_EQ(f.cxCol_Mass->DisplayFormat.ToUtf8(), "0.###");
    // The column has one format for its rows, so it has to be set again from the parameter of the
    // cell to be shown. Entry 1 turns "0.###" into the exponent form, still with three decimals.
    TFrame_CorrectionSetup::ApplySpinFormat(exact, f.cxCol_Mass);
    EXPECT_EQ(f.cxCol_Mass->DisplayFormat.ToUtf8(), "0.000E+");
    // In kg with 0 decimals.
    rig.Row(0).DisplayUnitIndex = 1; // kg
    // Without decimals 0.0004 kg would show as 0, a total loss, so the cell gets the full value
    // and the column the exponent form.
    rig.Row(0).Decimals = 0;
    f.UnitsChanged();
    EXPECT_DOUBLE_EQ(t->Items(2)->Values(m).AsFloat(), 0.0004);
    EXPECT_EQ(f.cxCol_Mass->DisplayFormat.ToUtf8(), "0E+");
    // Lengths: 1 m is 1000 mm, 0.4 mm is within its limits.
    const int l = f.cxCol_Length->ItemIndex();
    EXPECT_DOUBLE_EQ(t->Items(0)->Values(l).AsFloat(), 1000.0);
    EXPECT_DOUBLE_EQ(t->Items(1)->Values(l).AsFloat(), 0.4);
}

TEST_F(CorrectionSetup, RemovedEntriesLeaveTheKeysOfTheirPositions) {
    SetUserFormatSettings(TFormatSettings::English());
    SetupRig rig;
    rig.Read({"MLCount_Pl0=3", "MLName0_Pl0=a", "MLName1_Pl0=b", "MLName2_Pl0=c",
              "MLMass0_Pl0=0.001", "MLMass1_Pl0=0.002", "MLMass2_Pl0=0.003"});
    // Entry and row are removed in two steps, one in the set and one in the tree. Doing just one
    // of them would leave list and tree with different counts.
    rig.P().RemoveMass(rig.P().MassList[0].get());
    rig.frame->cxTreeList_Mass->Delete(rig.frame->cxTreeList_Mass->Items(0));
    auto keys = SettingsKeys(rig.Write());
    EXPECT_EQ(keys.at("MLCount_Pl0"), "2");
    // Keys are numbered by the present position, so "b" moves from index 1 to 0 and "c" from 2 to
    // 1. Index 2 is then no longer written.
    EXPECT_EQ(keys.at("MLName0_Pl0"), "b");
    EXPECT_EQ(keys.at("MLMass0_Pl0"), "0.002");
    EXPECT_EQ(keys.at("MLName1_Pl0"), "c");
    EXPECT_EQ(keys.at("MLMass1_Pl0"), "0.003");
    EXPECT_EQ(keys.count("MLMass2_Pl0"), 0u);
    // The copy the mass-list correction takes.
    const MassListT copy = rig.P().CopyMassList();
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_DOUBLE_EQ(copy[1].Mass, 0.003);
}

TEST_F(CorrectionSetup, SetupIsIncompleteOnlyOnAnEmptyMassListWithoutMountingMass) {
    SetupRig rig;
    const struct {
        const char* mode;
        const char* count;
        const char* mountMass;
        bool complete;
    } cases[] = {
        {"5", "0", "0", false}, {"5", "0", "0.001", true}, {"5", "1", "0", true},
        {"0", "0", "0", true},  {"1", "0", "0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + "/" + c.count + "/" + c.mountMass);
        // Writes the three keys the cases differ in each time: the rig is shared, and a key left
        // out would keep the value of the case before.
        rig.Read({std::string("CorrectionMode_Pl0=") + c.mode,
                  std::string("MLCount_Pl0=") + c.count,
                  std::string("MountMass_Pl0=") + c.mountMass});
        EXPECT_EQ(rig.frame->IsSetupComplete(), c.complete);
    }
}

TEST_F(CorrectionSetup, PresetNamesItsPlaneAndBindsItsSetup) {
    TForm_Equon window;
    for (const int plane : {0, 1}) {
        SCOPED_TRACE(plane);
        EquonChannel* channel = window.Channels[static_cast<size_t>(plane)].get();
        TFrame_CorrectionPreset preset(nullptr);
        // Until ShowPreferredPlane() binds the inner set-up there are no parameters, so nothing
        // may go through Params before that call.
        EXPECT_EQ(preset.Frame_CorrectionSetup->Params, nullptr);
        preset.ShowPreferredPlane(channel);
        EXPECT_EQ(preset.Panel_Header->Caption().ToUtf8(),
                  std::string("Bevorzugter Ausgleich in Ebene ") + char('A' + plane));
        // The header is written in the plane's colour, as everywhere else.
        EXPECT_EQ(preset.Panel_Header->Font().Color, channel->GetPlaneColor());
        EXPECT_TRUE(preset.Panel_Header->Font().Style.Contains(fsBold));
        ASSERT_NE(preset.Frame_CorrectionSetup->Params, nullptr);
        EXPECT_EQ(preset.Frame_CorrectionSetup->Channel, channel);
        // A new set has method 0 and direction 0, which open this page.
        EXPECT_EQ(preset.Frame_CorrectionSetup->PageControl_Measures->ActivePage(),
                  preset.Frame_CorrectionSetup->TabSheet_AddMass);
    }
}

TEST_F(CorrectionSetup, FrameTextsAreTranslated) {
    // The German source texts serve as keys. The catalogue stands before the rig, so it is there
    // while window and frame are built, and it outlives them.
    ScopedCatalogue english("Balancer", {{"Masseliste", "Mass list"},
                                         {"Bezeichnung", "Name"},
                                         {"Zeile löschen", "Delete row"},
                                         {"Neues Massestück", "New mass"},
                                         {"Anzusetzende Masse begrenzen", "Limit added mass"}});
    SetupRig rig;
    TFrame_CorrectionSetup& f = *rig.frame;
    const struct {
        UnicodeString shown;
        const char* text;
    } cases[] = {
        {f.TabSheet_MassList->Caption(), "Mass list"},
        {f.cxCol_Name->Caption, "Name"},
        {f.Delete_Line->Caption(), "Delete row"},
        {f.BitBtn_NewMass->Caption(), "New mass"},
        {f.CheckBox_LimitAddMass->Caption(), "Limit added mass"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown.ToUtf8(), c.text);
}

TEST_F(CorrectionSetup, FrameDrawsItsOwnTabsOnceBound) {
    TempDirT dir("csetup");
    // Counts the black pixels of the first tab, unbound at index 0 and bound at index 1; the bool
    // itself is the index.
    int inked[2] = {0, 0};
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "bound" : "unbound");
        // Declared before the form, so it outlives the frame that is bound to its channel.
        TForm_Equon window;
        TForm form(nullptr);
        form.SetBounds(0, 0, 264, 322);
        // The form is passed as owner and deletes the frame, so there is no delete here.
        auto* frame = new TFrame_CorrectionSetup(&form);
        frame->SetParent(&form);
        frame->SetAlign(alClient);
        if (bound) {
            frame->SetChannel(window.Channels[0].get());
            frame->UnitsChanged();
        }
        const std::string png = dir.file(bound ? "bound.png" : "unbound.png");
        ASSERT_TRUE(form.DrawToPng(UnicodeString(png.c_str())));
        EXPECT_EQ(PngFileSize(png), std::make_pair(form.Width(), form.Height()));
        if (const char* keep = std::getenv("CORRECTION_SETUP_PNG_DIR"))
            form.DrawToPng(UnicodeString(
                (std::string(keep) + "/" + (bound ? "bound.png" : "unbound.png")).c_str()));
        TBitmap bitmap;
        form.PaintTo(bitmap);
        // The tab captions are the frame's own drawing: none while unbound.
        const TRect tab = frame->PageControl_Measures->TabRect(0);
        for (int y = tab.Top; y < tab.Bottom; ++y)
            for (int x = tab.Left; x < tab.Right; ++x)
                inked[bound] += bitmap.Pixel(x, y) == clBlack ? 1 : 0;
    }
    // The two counts are compared with each other and not with zero, because borders may leave
    // black pixels in the unbound picture too.
    EXPECT_GT(inked[1], inked[0]);
}
