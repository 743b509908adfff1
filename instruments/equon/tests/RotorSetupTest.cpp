/*
 * Drives one plane's rotor, test mass and tolerance frames through typed text and clicks, then
 * checks what the frames hold in base units, what their editors and captions show, and what they
 * write as settings lines. A setting made in the rotor frame travels on: the position count and
 * start angle set the test mass's position range and angle, and the rotor radius becomes the test
 * mass radius. WritePlane and ReadPlane carry a plane's state through text, so two planes can be
 * compared as lists of lines. The number format is shared by the whole program, so the fixture
 * puts it back after each test.
 */
#include "Classes.h"
#include "Inihelper.h"
#include "SettingsKeys.h"
#include "SysUtils.h"
#include "RotorSetupHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace rotorsetup {

// The plane's keys in the channel's order: rotor, tolerance, test mass.
TStringList WritePlane(Plane& p, const UnicodeString& suffix) {
    TStringList lines;
    p.rotor->WriteConfig(&lines, suffix);
    p.tolerance->WriteConfig(&lines, suffix);
    p.cal->WriteConfig(&lines, suffix, "");
    return lines;
}

// Reads into the plane as it stands, so a key that is absent leaves the value the plane already
// had. The rotor goes first, as in WritePlane, because its count and start angle decide the range
// and angle of the test mass.
void ReadPlane(Plane& p, TStringList& lines, const UnicodeString& suffix) {
    ConfigIOT config(&lines);
    p.rotor->ReadConfig(&config, suffix);
    p.tolerance->ReadConfig(&config, suffix);
    p.cal->ReadConfig(&config, suffix, "");
}

class RotorSetup : public ::testing::Test {
protected:
    void SetUp() override { saved_ = UserFormatSettings(); }
    // TearDown also runs when an ASSERT has ended the test early, so a format set inside a loop
    // does not carry over into the next test.
    void TearDown() override { SetUserFormatSettings(saved_); }

private:
    TFormatSettings saved_;
};

} // namespace rotorsetup

using rotorsetup::Plane;
using rotorsetup::RotorSetup;

TEST_F(RotorSetup, ChoosingAFixedPositionTurnsTheTestMassToItsAngle) {
    constexpr double kPi = rotorsetup::kPi;
    struct Case {
        int first;
        int position;
    };
    // Both ways of numbering, each with a position further round and with the first position
    // itself. In the last two cases the number typed is the one already shown, and the angle has
    // to stay at 10°.
    for (const Case c : {Case{1, 3}, Case{0, 3}, Case{1, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.first);
        Plane p(0, c.first);
        // Count and start angle are typed while the whole circumference is still chosen; the click
        // has to pick up both.
        Plane::Type(p.rotor->VrNumEdit_NumFixed, "4");
        Plane::Type(p.rotor->VrNumEdit_FixedStartPos, "10");
        p.rotor->RadioButton_FixedPositions->Click();
        ASSERT_TRUE(p.ch->FixedPositions);
        ASSERT_EQ(p.rotor->NumFixed.Value, 4);
        EXPECT_NEAR(p.rotor->FixedStartPos.Value, 10.0 * kPi / 180.0, 1e-12);
        // The test mass starts at the first position, the start angle.
        EXPECT_EQ(p.cal->CalFixPos.Value, c.first);
        EXPECT_NEAR(p.cal->CalAngle.Value, 10.0 * kPi / 180.0, 1e-12);
        // The angle now follows from the position, so it can be read but not typed.
        EXPECT_FALSE(p.cal->VrNumEdit_Angle->Enabled());
        EXPECT_TRUE(p.cal->VrNumEdit_FixPos->Visible());

        Plane::Type(p.cal->VrNumEdit_FixPos, std::to_string(c.position).c_str());
        // Steps are counted from the first number, not from 0 or 1. The leading 360.0 makes the
        // whole expression floating point, so a count that does not divide evenly would not be cut
        // off.
        const double expectedDeg = 360.0 * (c.position - c.first) / 4.0 + 10.0;
        EXPECT_EQ(p.cal->CalFixPos.Value, c.position);
        EXPECT_NEAR(p.cal->CalAngle.Value, expectedDeg * kPi / 180.0, 1e-12);
        EXPECT_NEAR(p.cal->VrNumEdit_Angle->Value(), expectedDeg, 1e-9);
    }
    // The worked pair: position 3 is 190° when counting from 1, 280° from 0.
    EXPECT_NEAR(AngleOfFixedPosition(3, 1, 4, 10.0 * kPi / 180.0) * 180.0 / kPi, 190.0, 1e-9);
    // Called directly, without frames: position, first number, count and start angle in radians.
    // Counting from 0 gives three steps of 90° plus 10°.
    EXPECT_NEAR(AngleOfFixedPosition(3, 0, 4, 10.0 * kPi / 180.0) * 180.0 / kPi, 280.0, 1e-9);
}

TEST_F(RotorSetup, AnotherPositionCountResetsTheTestMassToTheFirstPosition) {
    constexpr double kPi = rotorsetup::kPi;
    Plane p(0, 1);
    Plane::Type(p.rotor->VrNumEdit_NumFixed, "4");
    Plane::Type(p.rotor->VrNumEdit_FixedStartPos, "10");
    p.rotor->RadioButton_FixedPositions->Click();
    EXPECT_TRUE(p.window.GroupBox_FixPosStart->Visible());
    Plane::Type(p.cal->VrNumEdit_FixPos, "3");
    ASSERT_EQ(p.cal->CalFixPos.Value, 3);

    // Position 3 lies at 190° with four positions but would lie at 130° with six. The old number
    // would silently mean another place on the rotor, so the choice goes back to the first
    // position.
    Plane::Type(p.rotor->VrNumEdit_NumFixed, "6");
    EXPECT_EQ(p.ch->GetFixedPositionCount(), 6);
    EXPECT_EQ(p.cal->CalFixPos.Value, 1);
    // The last number is first + count - 1, here 1 + 6 - 1. The editor's own limit has to follow
    // it.
    EXPECT_EQ(p.cal->CalFixPos.Upper, 6);
    EXPECT_NEAR(p.cal->CalAngle.Value, 10.0 * kPi / 180.0, 1e-12);
    EXPECT_NEAR(p.cal->VrNumEdit_FixPos->MaxValue(), 6.0, 1e-12);

    // Back to the whole circumference: the angle is typed again.
    p.rotor->RadioButton_AllPositions->Click();
    EXPECT_FALSE(p.ch->FixedPositions);
    EXPECT_TRUE(p.cal->VrNumEdit_Angle->Enabled());
    EXPECT_FALSE(p.cal->VrNumEdit_FixPos->Visible());
    EXPECT_FALSE(p.rotor->VrNumEdit_NumFixed->Visible());
    EXPECT_FALSE(p.window.GroupBox_FixPosStart->Visible());
}

TEST_F(RotorSetup, AStartAngleNearAFullTurnKeepsTheTestMassAngleWithinOneTurn) {
    constexpr double kPi = rotorsetup::kPi;
    Plane p(0, 1);
    Plane::Type(p.rotor->VrNumEdit_NumFixed, "4");
    // The start itself is still below a full turn, so it is the step to position 2 that passes
    // 360°.
    Plane::Type(p.rotor->VrNumEdit_FixedStartPos, "350");
    p.rotor->RadioButton_FixedPositions->Click();
    Plane::Type(p.cal->VrNumEdit_FixPos, "2");
    // 350° + 90° is 80° on the rotor.
    EXPECT_NEAR(p.cal->CalAngle.Value, 80.0 * kPi / 180.0, 1e-12);
}

TEST_F(RotorSetup, LeavingTheRotorRadiusSetsTheTestMassRadius) {
    Plane p;
    Plane::Type(p.rotor->VrNumEdit_RotorRadius, "250");
    // Typed in mm, held in metres. The test mass takes over the value and its editor shows it at
    // once, without being touched itself.
    EXPECT_NEAR(p.rotor->RotorRadius.Value, 0.25, 1e-15);
    EXPECT_NEAR(p.cal->CalRadius.Value, 0.25, 1e-15);
    EXPECT_NEAR(p.cal->VrNumEdit_Radius->Value(), 250.0, 1e-12);
}

TEST_F(RotorSetup, ValuesAreShownInTheDisplayUnitOfTheirRow) {
    Plane p;
    // Defaults in base units, shown in g and mm.
    EXPECT_NEAR(p.cal->VrNumEdit_Mass->Value(), 0.01 * 1000.0, 1e-12);
    EXPECT_NEAR(p.cal->VrNumEdit_Radius->Value(), 0.1 * 1000.0, 1e-12);
    EXPECT_NEAR(p.rotor->VrNumEdit_RotorRadius->Value(), 0.1 * 1000.0, 1e-12);
    EXPECT_EQ(p.cal->Label_MassUnit->Caption(), "g");
    EXPECT_EQ(p.rotor->Label_RotorRadiusUnit->Caption(), "mm");
    EXPECT_EQ(p.rotor->Label_FixedStartPosUnit->Caption(), "°");

    // The user picks kilograms and metres.
    p.row(0).DisplayUnitIndex = 1; // kg
    p.row(3).DisplayUnitIndex = 0; // m
    // 0.1 m can't be seen without decimals, whereas the same radius is a plain 100 in mm.
    p.row(3).Decimals = 4;
    // The rows are changed directly, so the frames have to be told. Row 3 serves the radius of
    // both frames, hence both calls. Only the display changes: the held 0.01 kg is shown as 10 in
    // g and as 0.01 in kg.
    p.cal->UnitsChanged();
    p.rotor->UnitsChanged();
    EXPECT_NEAR(p.cal->VrNumEdit_Mass->Value(), 0.01, 1e-15);
    EXPECT_NEAR(p.rotor->VrNumEdit_RotorRadius->Value(), 0.1, 1e-15);
    EXPECT_EQ(p.cal->Label_MassUnit->Caption(), "kg");
    EXPECT_EQ(p.cal->Label_RadiusUnit->Caption(), "m");

    // A mass typed in kg is kept in kg.
    Plane::Type(p.cal->VrNumEdit_Mass, "0.125");
    EXPECT_NEAR(p.cal->CalMass.Value, 0.125, 1e-15);
}

TEST_F(RotorSetup, CaptionsNameThePlaneAndTheTestMassDirection) {
    Plane b(1);
    EXPECT_EQ(b.rotor->GroupBox->Caption(), " Ebene B");
    EXPECT_EQ(b.rotor->GroupBox->Font().Color, clPurple);
    EXPECT_EQ(b.tolerance->GroupBox->Caption(), " Toleranz Ebene B");
    EXPECT_EQ(b.cal->Panel_Header->Caption(), "Testmasse Ebene B");

    // The second pair says what becomes of the test mass afterwards, so its wording is the
    // opposite of the first choice: a mass that was removed is put back ("zugefügt"), one that was
    // added is taken off ("entfernt").
    b.cal->RadioButton_Remove->Click();
    EXPECT_EQ(b.cal->RadioButton_Revert->Caption(), "zugefügt");
    EXPECT_EQ(b.cal->RadioButton_Remain->Caption(), "nicht zugefügt");
    b.cal->RadioButton_Add->Click();
    EXPECT_EQ(b.cal->RadioButton_Revert->Caption(), "entfernt");
    EXPECT_EQ(b.cal->RadioButton_Remain->Caption(), "nicht entfernt");
    // The two pairs are independent.
    b.cal->RadioButton_Remain->Click();
    EXPECT_TRUE(b.cal->RadioButton_Add->Checked());
    EXPECT_TRUE(b.cal->RadioButton_Remain->Checked());
    EXPECT_FALSE(b.cal->RadioButton_Revert->Checked());
}

TEST_F(RotorSetup, TheToleranceKeepsItsNumberInTheUnitOfANewAim) {
    Plane p;
    // The default 1 is taken in the unit of the first aim applied.
    EXPECT_NEAR(p.tolerance->Tolerance.Value, 1.0 / 1e6, 1e-18);
    EXPECT_EQ(p.tolerance->Label_Tolerance->Caption(), "Zulässiger Unwuchtbetrag");
    EXPECT_EQ(p.tolerance->Label_ToleranceUnit->Caption(), "g•mm");
    Plane::Type(p.tolerance->VrNumEdit_Tolerance, "2.5");
    // 1 g•mm is 1e-3 kg times 1e-3 m, so 2.5 g•mm is held as 2.5e-6 kg m.
    EXPECT_NEAR(p.tolerance->Tolerance.Value, 2.5 / 1e6, 1e-18);
    // The plane's runs judge against the value left in the editor.
    EXPECT_DOUBLE_EQ(p.ch->GetTolerance(), p.tolerance->Tolerance.Value);

    // An aim, the quantity row that supplies its unit, and the label expected for it.
    struct Case {
        int aim;
        int row;
        const char* label;
    };
    // The cases run on the same plane, each starting from the aim before it. The typed 2.5
    // therefore has to survive five changes of aim in a row without being converted.
    for (const Case c :
         {Case{4, 7, "Zulässige Schwinggeschwind."}, Case{0, 9, "Zulässige Wuchtguete"},
          Case{2, 0, "Zulässige Unwuchtmasse"}, Case{3, 6, "Zulässiger Schwingweg"},
          Case{5, 8, "Zulässige Schwingbeschl."}}) {
        SCOPED_TRACE(c.aim);
        p.window.MainParams.BalanceAim = c.aim;
        p.tolerance->ApplyBalanceAim();
        const BalanceQuantityT& row = p.row(c.row);
        EXPECT_EQ(p.tolerance->Label_Tolerance->Caption(), c.label);
        EXPECT_EQ(p.tolerance->Label_ToleranceUnit->Caption(), row.Units[row.DisplayUnitIndex]);
        // The number stays and the held value changes: number times base multiplier over display
        // multiplier. For the mass row, shown in g, 2.5 becomes 0.0025 kg.
        EXPECT_NEAR(p.tolerance->Tolerance.Value,
                    2.5 * row.Multipliers[static_cast<size_t>(row.BaseUnitIndex)] /
                        row.Multipliers[static_cast<size_t>(row.DisplayUnitIndex)],
                    1e-15);
    }
}

TEST_F(RotorSetup, PlaneKeysRoundTripByteExactUnderBothNumberFormats) {
    struct Case {
        TFormatSettings format;
        const char* sep;
    };
    for (const Case& c :
         {Case{TFormatSettings::German(), ","}, Case{TFormatSettings::English(), "."}}) {
        SCOPED_TRACE(c.sep);
        SetUserFormatSettings(c.format);
        Plane a;
        Plane::Type(a.rotor->VrNumEdit_RotorRadius, "250");
        Plane::Type(a.rotor->VrNumEdit_NumFixed, "8");
        a.rotor->RadioButton_FixedPositions->Click();
        // Typed with a point under both formats; 12.5 g has to come out as 0.0125 kg either way.
        Plane::Type(a.cal->VrNumEdit_Mass, "12.5");
        a.cal->RadioButton_Remove->Click();
        a.cal->RadioButton_Remain->Click();
        Plane::Type(a.tolerance->VrNumEdit_Tolerance, "4");

        TStringList lines = WritePlane(a, "_Pl0");
        const std::string s = c.sep;
        // Values are written in base units, with the user's decimal separator where there is a
        // fraction. The test mass radius was not typed here; it came from the rotor radius.
        const std::vector<std::string> expected = {
            "RotorRadius_Pl0=0" + s + "25",
            "FixedStartPos_Pl0=0",
            "NumFixed_Pl0=8",
            "FixPosEnabled_Pl0=1",
            "Tolerance_Pl0=4E-6",
            "CalMass_Pl0=0" + s + "0125",
            "CalAngle_Pl0=0",
            "CalFixPos_Pl0=1",
            "TestMassAdded_Pl0=0",
            "TestMassRemains_Pl0=1",
            "CalRadius_Pl0=0" + s + "25",
        };
        EXPECT_EQ(SettingsLines(lines), expected);

        // A new plane in its own window, so whatever matches the first plane beyond the defaults
        // can only come from the lines.
        Plane b;
        ReadPlane(b, lines, "_Pl0");
        EXPECT_TRUE(b.ch->FixedPositions);
        EXPECT_TRUE(b.cal->RadioButton_Remove->Checked());
        EXPECT_TRUE(b.cal->RadioButton_Remain->Checked());
        EXPECT_EQ(b.cal->RadioButton_Revert->Caption(), "zugefügt");
        // Writing again and comparing text catches a value that changes slightly on its way
        // through reading.
        EXPECT_EQ(SettingsLines(WritePlane(b, "_Pl0")), expected);
    }
}

TEST_F(RotorSetup, FixedPositionsReadFromSettingsAreAppliedAgainWithTheNumberRead) {
    Plane p;
    TStringList lines;
    // The switch stands before the count, and the start angle is in radians. There is no key for
    // the test mass's position or angle, so both have to follow from the rotor's values.
    for (const char* line : {"RotorRadius_Ch1=0.2", "FixPosEnabled_Ch1=1", "NumFixed_Ch1=5",
                             "FixedStartPos_Ch1=0.5", "Tolerance_Ch1=3E-6", "CalMass_Ch1=0.02"})
        lines.Add(line);
    ReadPlane(p, lines, "_Ch1");
    EXPECT_TRUE(p.ch->FixedPositions);
    EXPECT_TRUE(p.rotor->RadioButton_FixedPositions->Checked());
    EXPECT_FALSE(p.rotor->RadioButton_AllPositions->Checked());
    // Switched on while reading with the number then shown, applied again
    // with the number read.
    EXPECT_EQ(p.ch->GetFixedPositionCount(), 5);
    EXPECT_EQ(p.cal->CalFixPos.Upper, 5);
    // The test mass sits at the first position, whose angle is the start angle read.
    EXPECT_NEAR(p.cal->CalAngle.Value, 0.5, 1e-12);
    EXPECT_NEAR(p.rotor->RotorRadius.Value, 0.2, 1e-15);
    EXPECT_NEAR(p.tolerance->Tolerance.Value, 3e-6, 1e-18);
    EXPECT_NEAR(p.cal->CalMass.Value, 0.02, 1e-15);
    // Keys of another suffix are not read.
    Plane q;
    ReadPlane(q, lines, "_Pl1");
    EXPECT_FALSE(q.ch->FixedPositions);
    EXPECT_NEAR(q.rotor->RotorRadius.Value, 0.1, 1e-15);
}

TEST_F(RotorSetup, DamagedOrMissingKeysKeepTheValues) {
    Plane p;
    // Values other than the defaults, so that falling back to a default would show up as a
    // difference.
    Plane::Type(p.rotor->VrNumEdit_RotorRadius, "250");
    p.cal->RadioButton_Remove->Click();
    const std::vector<std::string> before = SettingsLines(WritePlane(p, "_Pl0"));
    TStringList lines;
    // Plain text, an empty value, two numbers in one and a "nan", which some number parsers
    // accept. A tolerance of NaN would make every "less or equal" test against it false.
    for (const char* line : {"RotorRadius_Pl0=abc", "NumFixed_Pl0=", "FixPosEnabled_Pl0=x",
                             "CalMass_Pl0=1;2", "TestMassAdded_Pl0=?", "Tolerance_Pl0=nan"})
        lines.Add(line);
    ReadPlane(p, lines, "_Pl0");
    // Compares the full set of keys, so it also covers those the lines leave out, such as the
    // radius of the test mass.
    EXPECT_EQ(SettingsLines(WritePlane(p, "_Pl0")), before);
    EXPECT_FALSE(p.ch->FixedPositions);
}

TEST_F(RotorSetup, AHugePositionCountFromSettingsDoesNotOverflowTheLastNumber) {
    constexpr double kPi = rotorsetup::kPi;
    // With 9 as the first number, the last would be 9 + 2147483647 - 1, which is 8 more than an
    // int can hold. Signed overflow is undefined in C++, so the upper limit has to stop at the
    // largest int.
    Plane p(0, 9);
    TStringList lines;
    for (const char* line :
         {"FixPosEnabled_Pl0=1", "NumFixed_Pl0=2147483647", "FixedStartPos_Pl0=0.25"})
        lines.Add(line);
    ReadPlane(p, lines, "_Pl0");
    EXPECT_EQ(p.rotor->NumFixed.Value, std::numeric_limits<int>::max());
    // The panel passes the count read on as it stands.
    p.cal->SetFixedPositionRange(p.rotor->NumFixed.Value);
    EXPECT_EQ(p.cal->CalFixPos.Lower, 9);
    EXPECT_EQ(p.cal->CalFixPos.Upper, std::numeric_limits<int>::max());
    EXPECT_EQ(p.cal->CalFixPos.Value, 9);
    // No step is taken from the first position, so the angle is the start angle whatever the
    // count.
    EXPECT_NEAR(p.cal->CalAngle.Value, 0.25, 1e-12);
    EXPECT_LT(p.cal->CalAngle.Value, 2.0 * kPi);
}
