// Parameter templates: the display rule against the reference table of
// tests/data/make_params_reference.py, the editor round trip, and the key
// lines a parameter manager writes and reads back.
#include "Params.h"

#include "DataTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace params_test {

// A unit row whose display factor is factor (base unit 0 with multiplier 1).
BalanceQuantityT Row(double factor, int decimals, int rowIndex = 0) {
    BalanceQuantityT row;
    row.Units = {"base", "shown"};
    row.Multipliers = {1.0, factor};
    row.BaseUnitIndex = 0;
    row.DisplayUnitIndex = 1;
    row.Decimals = decimals;
    row.RowIndex = rowIndex;
    return row;
}

// The unit table's row 0: kg stored, g shown.
BalanceQuantityT GramRow(int decimals) {
    BalanceQuantityT row;
    row.Units = {"t", "kg", "g", "mg"};
    // Each multiplier is how many of its unit make one kilogram, so a stored 0.25 shows as 0.25 *
    // 1000 = 250 g.
    row.Multipliers = {0.001, 1.0, 1000.0, 1e6};
    row.BaseUnitIndex = 1;
    row.DisplayUnitIndex = 2;
    row.Decimals = decimals;
    return row;
}

// One row of the table: the inputs from factor to upper, then the display expected for them. The
// angle and unrounded columns are flags, read as 0 or not 0.
struct DisplayCase {
    std::string name;
    double factor = 1.0;
    int decimals = 0;
    int angle = 0;
    double value = 0.0, lower = 0.0, upper = 0.0;
    double shownLower = 0.0, shownValue = 0.0, shownUpper = 0.0;
    int unrounded = 0;
};

// Reads the fields in the table's column order, with the row's tag as the case name that failure
// messages carry. A new column has to go into the read at the same place as in the table.
std::vector<DisplayCase> DisplayCases() {
    std::vector<DisplayCase> cases;
    testdata::ForEachRow(
        PX_TEST_DATA_DIR "/params_toedit.txt", [&](const std::string& tag, std::istream& in) {
            DisplayCase c;
            c.name = tag;
            in >> c.factor >> c.decimals >> c.angle >> c.value >> c.lower >> c.upper >>
                c.shownLower >> c.shownValue >> c.shownUpper >> c.unrounded;
            // A missing or unreadable field fails the stream, and the row is then left out rather
            // than used half filled.
            if (in)
                cases.push_back(c);
        });
    return cases;
}

// Above 1 the tolerance is relative, below it absolute: an expected 1000 may be off by 1e-9, an
// expected 0.0004 by 1e-12.
void ExpectClose(double expected, double actual, const std::string& what) {
    EXPECT_NEAR(expected, actual, 1e-12 * std::max(1.0, std::fabs(expected))) << what;
}

// A settings object as the balancer's frames keep them.
struct Settings : ParamManagerT {
    // The parameters refer to these members and hold no copies, so a test sets a member and
    // WriteConfig writes the new value.
    double Mass = 0.0;
    int Count = 0;
    bool Enabled = false;
    double Angle = 0.0;

    // The order of the AddParam calls is the order of the lines WriteConfig writes; moving one
    // changes the text the tests expect.
    Settings() {
        auto* mass = AddParam(std::make_unique<GUIParamT<double>>(Mass));
        SetKeyPrefix(mass, "MaxAddMass");
        // The limit reaches the editor through ToEdit; ReadConfig does not apply it.
        mass->Upper = 1.0;
        auto* count = AddParam(std::make_unique<GUIParamT<int>>(Count));
        SetKeyPrefix(count, "NumFixed");
        count->Upper = 64;
        // An IniParamT is written and read like the others but has no editor side, so FindGUIParam
        // does not return it.
        SetKeyPrefix(AddParam(std::make_unique<IniParamT<bool>>(Enabled)), "FixPosEnabled");
        SetKeyPrefix(AddParam(std::make_unique<GUIParamT<double>>(Angle)), "DrillAngle");
    }
};

// A vector of plain strings lets gtest compare the whole list, order included, and print both
// sides on a mismatch.
std::vector<std::string> Lines(const TStringList& list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list.Count(); ++i)
        lines.push_back(list.Strings(i).ToUtf8());
    return lines;
}

} // namespace params_test

// Restores the user's number format after a test that changes it.
class ParamsFormat : public ::testing::Test {
protected:
    // The number format is shared by the whole process, so a test that left German settings behind
    // would change the texts of later ones. TearDown runs even after a failed ASSERT in the test
    // body.
    void SetUp() override { saved_ = UserFormatSettings(); }
    void TearDown() override { SetUserFormatSettings(saved_); }

private:
    TFormatSettings saved_;
};

// Takes each reference row through three routes: the bare display rule, the editor set up by
// ToEdit and the cell value from ToCell. All three must agree on the unrounded verdict, but they
// deliver it in different places.
TEST(ParamsDisplay, FollowsTheReferenceTable) {
    const auto cases = params_test::DisplayCases();
    // With no rows the loop would check nothing and the test would pass.
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        // The angle flag travels only in the row index; the factor and decimals are set the same
        // way for both kinds of row.
        const BalanceQuantityT row =
            params_test::Row(c.factor, c.decimals, c.angle ? AngleUnitRow : 0);
        const ParamDisplayT shown = ParamDisplay(c.value, c.lower, c.upper, &row, c.decimals);
        params_test::ExpectClose(c.shownLower, shown.Lower, c.name + " lower");
        params_test::ExpectClose(c.shownValue, shown.Value, c.name + " value");
        params_test::ExpectClose(c.shownUpper, shown.Upper, c.name + " upper");
        EXPECT_EQ(c.unrounded != 0, shown.Unrounded) << c.name;

        // The editor gets the decimals, the flag and the limits; its own
        // clamping decides the value it shows.
        double value = c.value;
        // The parameter binds to a variable it may change, and the case is const, so it gets a
        // local copy.
        GUIParamT<double> p(value);
        p.Lower = c.lower;
        p.Upper = c.upper;
        BalanceQuantityT unit = row;
        p.Unit = &unit;
        VAzNumEdit edit(nullptr);
        GUIParamT<double>::ToEdit(&p, &edit);
        EXPECT_EQ(c.decimals, edit.Decimals()) << c.name;
        EXPECT_EQ(c.unrounded != 0, edit.FullPrecision()) << c.name;
        params_test::ExpectClose(c.shownLower, edit.MinValue(), c.name + " editor lower");
        params_test::ExpectClose(c.shownUpper, edit.MaxValue(), c.name + " editor upper");
        params_test::ExpectClose(std::clamp(c.shownValue, c.shownLower, c.shownUpper), edit.Value(),
                                 c.name + " editor value");
        EXPECT_FALSE(p.Unrounded) << c.name << ": the editor variant leaves the flag alone";

        // The cell variant keeps its verdict in the parameter instead.
        const ParamDisplayT cell = GUIParamT<double>::ToCell(&p);
        EXPECT_EQ(shown.Unrounded, p.Unrounded) << c.name;
        // Compared exactly, unlike the table values: the cell has to give the very number the bare
        // rule gave for the same input.
        EXPECT_EQ(shown.Value, cell.Value) << c.name;
    }
}

TEST(ParamsDisplay, DamagedUnitRowShowsStoredUnits) {
    // Unit indexes from a damaged setting, or a multiplier of 0, must not
    // reach past the unit list or scale to zero or infinity.
    BalanceQuantityT beyond = params_test::GramRow(3);
    // The row has four units, so the last valid index is 3.
    beyond.DisplayUnitIndex = 7;
    BalanceQuantityT negative = params_test::GramRow(3);
    negative.BaseUnitIndex = -1;
    BalanceQuantityT zero = params_test::GramRow(3);
    // Index 1 is the base unit, kg.
    zero.Multipliers[1] = 0.0;
    for (const BalanceQuantityT* row : {&beyond, &negative, &zero}) {
        // Each damaged row falls back to a factor of 1, so the stored 0.25 shows as 0.25 and not
        // as 250.
        EXPECT_EQ(1.0, DisplayFactor(row));
        const ParamDisplayT shown = ParamDisplay(0.25, 0.0, 1.0, row, 3);
        EXPECT_DOUBLE_EQ(0.25, shown.Value);
        EXPECT_FALSE(shown.Unrounded);
    }
    // The undamaged row proves that the factor of 1 above comes from the damage. No row at all
    // also means no conversion.
    const BalanceQuantityT sound = params_test::GramRow(3);
    EXPECT_EQ(1000.0, DisplayFactor(&sound));
    EXPECT_EQ(1.0, DisplayFactor(nullptr));
}

TEST(ParamsEdit, ToEditShowsTinyMassUnroundedAndFromEditKeepsIt) {
    BalanceQuantityT grams = params_test::GramRow(3);
    // At three decimals 0.0004 g would show as 0.000, a total loss, which is why ToEdit has to
    // turn full precision on.
    double mass = 4e-7; // 0.0004 g
    GUIParamT<double> p(mass);
    p.Upper = 1.0;
    p.Unit = &grams;
    VAzNumEdit edit(nullptr);
    GUIParamT<double>::ToEdit(&p, &edit);
    // The rest depends on this: FromEdit reconsiders the flag only while the editor shows exact
    // values.
    ASSERT_TRUE(edit.FullPrecision());
    EXPECT_DOUBLE_EQ(0.0004, edit.Value());

    // Rounded to 3 decimals the value would vanish: the editor stays exact.
    GUIParamT<double>::FromEdit(&p, &edit);
    EXPECT_TRUE(p.Unrounded);
    EXPECT_TRUE(edit.FullPrecision());
    // The way back divides by the same factor: 0.0004 g / 1000 = 4e-7 kg.
    EXPECT_DOUBLE_EQ(4e-7, mass);
}

TEST(ParamsEdit, FromEditGoesBackToRoundedDisplayWhenRoundingCostsLittle) {
    BalanceQuantityT grams = params_test::GramRow(2);
    double mass = 0.0;
    GUIParamT<double> p(mass);
    p.Upper = 1.0;
    p.Unit = &grams;
    // Parameter and editor both start in the unrounded state, so the flags checked below can only
    // have been cleared by FromEdit.
    p.Unrounded = true;
    VAzNumEdit edit(nullptr);
    edit.SetDecimals(2);
    edit.SetFullPrecision(true);
    // The editor works in shown units, upper limit first: 1000 g stands for the parameter's limit
    // of 1 kg.
    edit.SetupValues(1000.0, 12.3456, 0.0);

    GUIParamT<double>::FromEdit(&p, &edit);
    // 12.35 is 0.036 % off: the editor rounds, the member keeps the exact mass.
    EXPECT_FALSE(p.Unrounded);
    EXPECT_FALSE(edit.FullPrecision());
    EXPECT_DOUBLE_EQ(12.35, edit.Value());
    // FromEdit has to take the value before it turns full precision off. Read afterwards, the
    // editor would give 12.35 and the mass would become 0.01235.
    EXPECT_DOUBLE_EQ(12.3456 / 1000.0, mass);
}

TEST(ParamsEdit, FromEditWithoutFullPrecisionOnlyTakesTheValue) {
    BalanceQuantityT grams = params_test::GramRow(3);
    double mass = 0.0;
    GUIParamT<double> p(mass);
    p.Unit = &grams;
    // Set against an editor that is not in full precision, so that the two disagree and any
    // copying of the flag would show.
    p.Unrounded = true;
    VAzNumEdit edit(nullptr);
    edit.SetDecimals(3);
    edit.SetupValues(1e6, 250.5, 0.0);
    GUIParamT<double>::FromEdit(&p, &edit);
    // 250.5 g / 1000 = 0.2505 kg.
    EXPECT_DOUBLE_EQ(0.2505, mass);
    EXPECT_TRUE(p.Unrounded) << "the flag changes only while the editor shows exact values";
}

TEST(ParamsEdit, IntegerParametersTruncateAndStandaloneOnesHoldTheirValue) {
    // A standalone parameter holds its own value, so no outside variable is bound to it.
    StandaloneGUIParamT<int> numFixed(3);
    numFixed.Lower = 1;
    numFixed.Upper = 64;
    EXPECT_EQ(3, numFixed.Value);
    VAzNumEdit edit(nullptr);
    GUIParamT<int>::ToEdit(&numFixed, &edit);
    EXPECT_EQ(3.0, edit.Value());
    EXPECT_EQ(64.0, edit.MaxValue());

    // One decimal lets the editor hold 7.9 as it is. The 7 below then comes from truncation, since
    // rounding would give 8.
    edit.SetDecimals(1);
    edit.SetValue(7.9);
    GUIParamT<int>::FromEdit(&numFixed, &edit);
    EXPECT_EQ(7, numFixed.Value);

    // The parameter's own value, not a copy, is what it writes.
    numFixed.Value = 12;
    SetKeyPrefix(&numFixed, "NumFixed");
    TStringList lines;
    numFixed.WriteConfig(&lines, "_Pl1", "");
    EXPECT_EQ(std::vector<std::string>{"NumFixed_Pl1=12"}, params_test::Lines(lines));

    // Null parameters or editors, as a failed lookup gives them, do nothing.
    GUIParamT<double>::ToEdit(nullptr, &edit);
    GUIParamT<int>::FromEdit(&numFixed, nullptr);
    // The editor still holds another number, so an unchanged 12 shows that the calls took nothing
    // from it.
    EXPECT_EQ(12, numFixed.Value);
}

// A key is the caller's prefix, the parameter's own key and the caller's suffix joined together,
// as in Run_1_ + MaxAddMass + _Pl0. Reading needs the same prefix and suffix as writing.
TEST_F(ParamsFormat, ManagerWritesInInsertionOrderAndReadsBack) {
    SetUserFormatSettings(TFormatSettings::English());
    params_test::Settings a;
    a.Mass = 0.0125;
    a.Count = -4;
    a.Enabled = true;
    // Small enough to be written with an exponent, so the reader has to understand that form too.
    a.Angle = 1.5e-7;

    TStringList first;
    a.WriteConfig(&first, "_Pl0", "Run_1_");
    const std::vector<std::string> expected = {"Run_1_MaxAddMass_Pl0=0.0125",
                                               "Run_1_NumFixed_Pl0=-4", "Run_1_FixPosEnabled_Pl0=1",
                                               "Run_1_DrillAngle_Pl0=1.5E-7"};
    EXPECT_EQ(expected, params_test::Lines(first));
    // Writing must leave the parameters as they were, so a second pass gives the same lines.
    TStringList second;
    a.WriteConfig(&second, "_Pl0", "Run_1_");
    EXPECT_EQ(params_test::Lines(first), params_test::Lines(second));

    params_test::Settings b;
    ConfigIOT config(&first);
    b.ReadConfig(&config, "_Pl0", "Run_1_");
    // Exact comparison is justified because these values have few digits and lose nothing in the
    // text.
    EXPECT_EQ(a.Mass, b.Mass);
    EXPECT_EQ(a.Count, b.Count);
    EXPECT_EQ(a.Enabled, b.Enabled);
    EXPECT_EQ(a.Angle, b.Angle);
}

TEST_F(ParamsFormat, MissingEmptyOrForeignKeysKeepValuesAndNothingIsClamped) {
    SetUserFormatSettings(TFormatSettings::German());
    TStringList lines;
    lines.Add("MaxAddMass_Pl1=2,5"); // above the upper limit 1
    lines.Add("NumFixed_Pl1=");
    lines.Add("FixPosEnabled_Pl0=1"); // another plane's key
    lines.Add("DrillAngle_Pl1=1.25"); // written with a decimal point
    params_test::Settings s;
    // Differs from the default 0, so an empty text read as zero would be noticed.
    s.Count = 6;
    ConfigIOT config(&lines);
    s.ReadConfig(&config, "_Pl1", "");
    EXPECT_EQ(2.5, s.Mass);
    EXPECT_EQ(6, s.Count);
    EXPECT_FALSE(s.Enabled);
    // Under German settings the point must still be taken as a decimal separator; taken as a
    // thousands mark it would give 125.
    EXPECT_EQ(1.25, s.Angle);
}

// Lookup goes by the member's address, not by its value or key, so two members holding equal
// numbers stay distinct.
TEST(ParamsManager, FindParamGivesTheParameterBoundToAMember) {
    params_test::Settings s;
    double unbound = 0.0;
    ASSERT_NE(nullptr, s.FindGUIParam(s.Mass));
    EXPECT_TRUE(s.FindParam(&s.Mass)->RefersTo(&s.Mass));
    // Equal addresses show that Value refers to the member itself.
    EXPECT_EQ(&s.Count, &s.FindGUIParam(s.Count)->Value);
    EXPECT_EQ(nullptr, s.FindParam(&unbound));
    // Bound, but no editor parameter.
    EXPECT_NE(nullptr, s.FindParam(&s.Enabled));
    EXPECT_EQ(nullptr, s.FindGUIParam(s.Enabled));

    // A removed parameter is neither found nor written.
    EXPECT_TRUE(s.RemoveParam(s.FindParam(&s.Count)));
    // The inner lookup now gives null, and RemoveParam answers null with false.
    EXPECT_FALSE(s.RemoveParam(s.FindParam(&s.Count)));
    EXPECT_EQ(nullptr, s.FindParam(&s.Count));
    TStringList lines;
    s.WriteConfig(&lines, "", "");
    // Four parameters were added and one was removed.
    EXPECT_EQ(3, lines.Count());
}
