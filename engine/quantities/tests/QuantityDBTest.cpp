/*
 * Checks the built-in catalogue through its public lookups, comparing the stored records with
 * names, unit definitions and partner lists written out independently here. The fixture builds a
 * fresh catalogue for each test, and Variant fetches one record by key and by an index from -2 to
 * 2, where 0 is the base quantity. Further tests cover refused lookups, derived variants,
 * reference sources and the decibel units. The language tests build their own catalogues, because
 * names are fixed at construction.
 */
#include "QuantityDB.h"

#include "Gettext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

namespace {

// Independent definitions the unit multipliers must follow.
constexpr double G = 9.81; // the catalogue's g, deliberately not 9.80665
// The units below are given by their size in the SI unit, the reverse of the catalogue's
// multipliers, so the tests compare against reciprocals such as 1.0 / Foot.
constexpr double Inch = 0.0254;
constexpr double Foot = 12 * Inch;
constexpr double Pound = 0.45359237;
constexpr double Ounce = Pound / 16;
constexpr double Dram = Pound / 256;
// The weight of one pound under standard gravity, about 4.448 N. Here 9.80665 is right even though
// G differs: the force and pressure units do not rest on the catalogue's g.
constexpr double PoundForce = Pound * 9.80665;
// ISO 1683 reference values.
constexpr double RefAcceleration = 1e-6;
constexpr double RefVelocity = 1e-9;
constexpr double RefDisplacement = 1e-12;
constexpr double RefSoundPressure = 2e-5;

// The complete set of keys. A quantity added to the catalogue has to be entered here too, or the
// scan over all IDs fails.
const std::set<int> Keys = {0, 1, 2, 3, 4, 5, 6, 7, 8, 257, 258, 259, 260, 261, 262};

class QuantityDBTest : public ::testing::Test {
protected:
    // A failed lookup is reported without ending the test, and the caller then goes on with a
    // default record. Callers that index into its lists therefore check the size first.
    QuantityT Variant(int id, int index) const {
        QuantityT q;
        EXPECT_EQ(db_.LoadQuantity(id, index, q), 0) << "ID " << id << " index " << index;
        return q;
    }

    // Const, so the tests can only use lookups that leave the catalogue unchanged.
    const QuantityDBT db_;
};

TEST_F(QuantityDBTest, HoldsExactlyTheFifteenKeysWithFiveVariantsEach) {
    // The range runs past both ends of the keys and through the gap from 9 to 256, so a stray key
    // in between would show.
    for (int id = -3; id <= 300; ++id) {
        // Seven entries and the ID 42 are marks that a successful call must replace and a refused
        // one must leave: success shrinks the list to 5, refusal keeps both.
        std::vector<QuantityT> v(7);
        v[0].ID = 42;
        const int result = db_.LoadQuantities(id, v);
        if (Keys.count(id)) {
            EXPECT_EQ(result, 0) << id;
            EXPECT_EQ(v.size(), 5u) << id;
            EXPECT_TRUE(v[2].IsValid()) << id;
        } else {
            EXPECT_EQ(result, -100) << id;
            EXPECT_EQ(v.size(), 7u) << id;
            EXPECT_EQ(v[0].ID, 42) << id;
        }
    }
}

TEST_F(QuantityDBTest, SingleLookupRefusesUnknownKeysAndIndicesWithoutTouchingTheOutput) {
    // Pairs just outside what exists: indices one step beyond -2 and 2, IDs next to the known
    // ones, and a last pair where both are wrong.
    const std::pair<int, int> bad[] = {{1, 3},   {1, -3},  {9, 0},  {255, 0},
                                       {256, 0}, {263, 0}, {-1, 0}, {9, 5}};
    for (const auto& [id, index] : bad) {
        QuantityT q;
        q.ID = 42;
        q.Units = {"x"};
        q.Multipliers = {2.0};
        const QuantityT before = q;
        EXPECT_EQ(db_.LoadQuantity(id, index, q), -100) << id << " " << index;
        EXPECT_EQ(q, before);
    }
    // An empty slot is still found.
    QuantityT q;
    q.Units = {"x"};
    q.Multipliers = {2.0};
    // Acceleration has no derivative, so slot 1 under key 1 is empty. The lookup still returns 0
    // and must overwrite the units put into q above, which tells it apart from a refusal.
    EXPECT_EQ(db_.LoadQuantity(1, -1, q), 0);
    EXPECT_EQ(q, QuantityT());
    EXPECT_EQ(db_.LoadQuantity(257, 1, q), 0);
    EXPECT_FALSE(q.IsValid());
}

TEST_F(QuantityDBTest, VibrationTrioSitsAtItsTimeDerivationIndex) {
    struct Case {
        int key, index, id, calIndex;
        const char16_t* calUnit;
        const char* fullName;
    };
    // The index is the slot minus 2. Displacement under key 1 stands in slot 4 and is found at
    // index 2; acceleration under key 3 stands in slot 0 and is found at -2.
    const Case cases[] = {
        {1, 0, 1, 0, u"m/s\u00b2", "Beschleunigung"},
        {1, 1, 2, 1, u"mm/s", "Geschwindigkeit"},
        {1, 2, 3, 2, u"\u00b5m", "Weg"},
        {2, -1, 1, 0, u"m/s\u00b2", "Beschleunigung"},
        {2, 0, 2, 1, u"mm/s", "Geschwindigkeit"},
        {2, 1, 3, 2, u"\u00b5m", "Weg"},
        {3, -2, 1, 0, u"m/s\u00b2", "Beschleunigung"},
        {3, -1, 2, 1, u"mm/s", "Geschwindigkeit"},
        {3, 0, 3, 2, u"\u00b5m", "Weg"},
    };
    for (const Case& c : cases) {
        const QuantityT q = Variant(c.key, c.index);
        EXPECT_EQ(q.ID, c.id) << c.key << " " << c.index;
        EXPECT_EQ(q.CalIndex, c.calIndex) << c.key << " " << c.index;
        // Ends the test before the access below could run past the list. A negative CalIndex turns
        // into a huge size_t and is caught as well.
        ASSERT_LT(static_cast<size_t>(q.CalIndex), q.Units.size());
        EXPECT_EQ(q.Units[static_cast<size_t>(q.CalIndex)], UnicodeString(c.calUnit));
        EXPECT_EQ(q.FullName, c.fullName);
    }
    // The six slots that remain of the fifteen under keys 1 to 3, once the nine cases above are
    // taken.
    const std::pair<int, int> empty[] = {{1, -2}, {1, -1}, {2, -2}, {2, 2}, {3, 1}, {3, 2}};
    for (const auto& [key, index] : empty) {
        EXPECT_FALSE(Variant(key, index).IsValid()) << key << " " << index;
    }

    // Velocity is the same record wherever it stands, but for the list that
    // only a base variant gets.
    QuantityT underAcceleration = Variant(1, 1);
    QuantityT base = Variant(2, 0);
    EXPECT_TRUE(underAcceleration.ProportionalIDs.empty());
    EXPECT_EQ(base.ProportionalIDs, (std::vector<int>{7, 0}));
    // With the two voltage IDs removed, the records must agree in full, names, units and reference
    // sources included.
    base.ProportionalIDs.clear();
    EXPECT_EQ(underAcceleration, base);
}

TEST_F(QuantityDBTest, BaseVariantsCarryTheirKeyNamesAndCalibrationUnit) {
    struct Case {
        int id;
        const char* fullName;
        const char* shortName;
        const char16_t* sign;
        const char16_t* calUnit;
    };
    // The unit column is looked up through CalIndex, so a row inserted ahead of the calibration
    // unit in the catalogue is noticed here.
    const Case cases[] = {
        {0, "Wechselspannung", "Spann.", u"U", u"mV"},
        {4, "Kraft", "Kraft", u"F", u"N"},
        {5, "Druck", "Druck", u"p", u"bar"},
        {6, "Schalldruck", "Schall", u"p", u"Pa"},
        {7, "Wechselspannung", "Spann.", u"U", u"V"},
        {8, "Wechselstrom", "Strom", u"I", u"A"},
        {257, "Masse", "Masse", u"m", u"g"},
        {258, "Unwucht", "Unw.", u"U", u"g\u2022mm"},
        {259, "Winkel", "Wink.", u"\u03b1", u"\u00b0"},
        {260, "Frequenz", "Freq.", u"f", u"Hz"},
        {262, "Dichte", "Dichte", u"\u03c1", u"kg/m\u00b3"},
    };
    for (const Case& c : cases) {
        const QuantityT q = Variant(c.id, 0);
        EXPECT_EQ(q.ID, c.id);
        EXPECT_EQ(q.FullName, c.fullName);
        EXPECT_EQ(q.ShortName, c.shortName);
        EXPECT_EQ(q.Sign, UnicodeString(c.sign));
        ASSERT_LT(static_cast<size_t>(q.CalIndex), q.Units.size()) << c.id;
        EXPECT_EQ(q.Units[static_cast<size_t>(q.CalIndex)], UnicodeString(c.calUnit)) << c.id;
        ASSERT_EQ(q.Units.size(), q.Multipliers.size()) << c.id;
    }

    const QuantityT ratio = Variant(261, 0);
    EXPECT_EQ(ratio.ID, 261);
    EXPECT_TRUE(ratio.FullName.IsEmpty());
    EXPECT_TRUE(ratio.ShortName.IsEmpty());
    EXPECT_TRUE(ratio.Sign.IsEmpty());
    // Validity depends on units and not on names, so the ratio counts as a filled record.
    EXPECT_TRUE(ratio.IsValid());
    EXPECT_EQ(ratio.Units, (std::vector<UnicodeString>{"", "%", UnicodeString(u"\u2030")}));
    EXPECT_EQ(ratio.Multipliers, (std::vector<double>{1.0, 100.0, 1000.0}));
}

struct UnitCase {
    int id;
    const char16_t* unit;
    double expected;
};

// Relative comparison: the catalogue's values are the nearest doubles of the
// definitions, so only rounding of the last bit is allowed.
void ExpectUnits(const QuantityT& q, std::initializer_list<UnitCase> cases, double tolerance) {
    // The ID in each case only labels the messages; the record to search is the one passed in.
    for (const UnitCase& c : cases) {
        const UnicodeString unit(c.unit);
        size_t i = 0;
        // Finds the unit by name, so the cases need not follow the catalogue's order and may leave
        // units out. If a name occurred twice, the first would count.
        while (i < q.Units.size() && !(q.Units[i] == unit)) {
            ++i;
        }
        // A missing unit ends this helper, and the remaining cases of that call are not checked.
        // The calling test goes on with its next call.
        ASSERT_LT(i, q.Units.size()) << "ID " << c.id << " lacks " << unit;
        // Scaling by the expected value makes the tolerance relative. For 1e12 and 1e-15 the
        // permitted difference is 0.001, while for 1e-6 it is 1e-21.
        EXPECT_NEAR(q.Multipliers[i], c.expected, std::fabs(c.expected) * tolerance)
            << "ID " << c.id << " unit " << unit;
    }
}

TEST_F(QuantityDBTest, MultipliersFollowTheUnitDefinitions) {
    // Only a few rounding steps of a double, whose epsilon is about 2.2e-16. This leaves room for
    // a different order of divisions, as in 1 / Inch / 12 against 1 / (12 * Inch).
    constexpr double exact = 1e-15;
    ExpectUnits(Variant(1, 0),
                {{1, u"m/s\u00b2", 1.0},
                 {1, u"mm/s\u00b2", 1e3},
                 {1, u"\u00b5m/s\u00b2", 1e6},
                 {1, u"pm/s\u00b2", 1e12},
                 {1, u"km/s\u00b2", 1e-3},
                 {1, u"g", 1.0 / G},
                 {1, u"mg", 1e3 / G},
                 {1, u"\u00b5g", 1e6 / G},
                 {1, u"kg", 1.0 / (1000 * G)},
                 {1, u"gal", 1.0 / 0.01},
                 {1, u"dB", 1.0 / RefAcceleration}},
                exact);
    ExpectUnits(Variant(2, 0),
                {{2, u"mm/s", 1e3},
                 {2, u"nm/s", 1e9},
                 {2, u"in/s", 1.0 / Inch},
                 {2, u"mil/s", 1.0 / (Inch / 1000)},
                 {2, u"\u00b5in/s", 1.0 / (Inch / 1e6)},
                 {2, u"dB", 1.0 / RefVelocity}},
                exact);
    ExpectUnits(Variant(3, 0),
                {{3, u"\u00b5m", 1e6},
                 {3, u"ft", 1.0 / Foot},
                 {3, u"in", 1.0 / Inch},
                 {3, u"mil", 1.0 / (Inch / 1000)},
                 {3, u"\u00b5in", 1.0 / (Inch / 1e6)},
                 {3, u"dB", 1.0 / RefDisplacement}},
                exact);
    // The same unit names with different factors: V is 1e-3 under ID 0 and 1.0 under ID 7, because
    // ID 0 starts from the millivolt.
    ExpectUnits(Variant(0, 0), {{0, u"V", 1e-3}, {0, u"mV", 1.0}, {0, u"pV", 1e9}}, exact);
    ExpectUnits(Variant(7, 0), {{7, u"V", 1.0}, {7, u"\u00b5V", 1e6}, {7, u"pV", 1e12}}, exact);
    ExpectUnits(Variant(8, 0), {{8, u"A", 1.0}, {8, u"nA", 1e9}}, exact);
    ExpectUnits(Variant(4, 0), {{4, u"kN", 1e-3}, {4, u"N", 1.0}, {4, u"\u00b5N", 1e6}}, exact);
    ExpectUnits(Variant(5, 0),
                {{5, u"bar", 1e-5}, {5, u"mbar", 1e-2}, {5, u"MPa", 1e-6}, {5, u"hPa", 1e-2}},
                exact);
    ExpectUnits(Variant(6, 0),
                {{6, u"Pa", 1.0}, {6, u"\u00b5Pa", 1e6}, {6, u"dB", 1.0 / RefSoundPressure}},
                exact);
    ExpectUnits(Variant(257, 0),
                {{257, u"t", 1e-3},
                 {257, u"g", 1e3},
                 {257, u"ng", 1e12},
                 {257, u"lb", 1.0 / Pound},
                 {257, u"oz", 1.0 / Ounce},
                 {257, u"dram", 1.0 / Dram}},
                exact);
    ExpectUnits(Variant(258, 0),
                {{258, u"g\u2022mm", 1e6},
                 {258, u"ng\u2022mm", 1e15},
                 {258, u"g\u2022in", 1e3 / Inch},
                 {258, u"lb\u2022in", 1.0 / (Pound * Inch)},
                 {258, u"oz\u2022in", 1.0 / (Ounce * Inch)},
                 {258, u"dram\u2022in", 1.0 / (Dram * Inch)}},
                exact);
    ExpectUnits(Variant(259, 0), {{259, u"\u00b0", 1.0}, {259, u"rad", std::numbers::pi / 180}},
                exact);
    ExpectUnits(
        Variant(260, 0),
        {{260, u"kHz", 1e-3}, {260, u"1/min", 60.0}, {260, u"rpm", 60.0}, {260, u"1/h", 3600.0}},
        exact);
    // The catalogue stores these as decimal divisors, while the expected values come from chains
    // of products. Their roundings add up, hence the wider tolerance of 1e-14.
    ExpectUnits(Variant(262, 0),
                {{262, u"g/cm\u00b3", 1e-3},
                 {262, u"kg/l", 1e-3},
                 {262, u"lb/ft\u00b3", Foot * Foot * Foot / Pound},
                 {262, u"oz/in\u00b3", Inch * Inch * Inch / Ounce},
                 {262, u"lb/in\u00b3", Inch * Inch * Inch / Pound}},
                1e-14);
    // Rounded conventions of the vibration and force units.
    ExpectUnits(Variant(1, 0), {{1, u"ft/s\u00b2", 1.0 / Foot}}, 1e-6);
    // The stored 0.225 lies about 0.085 % above the exact 0.2248 lb per newton, which just fits
    // the limit of 0.1 %.
    ExpectUnits(Variant(4, 0), {{4, u"lb", 1.0 / PoundForce}, {4, u"oz", 16.0 / PoundForce}}, 1e-3);
    ExpectUnits(Variant(5, 0), {{5, u"psi", Inch * Inch / PoundForce}}, 1e-8);
}

// The test above would accept a more precise value for the rounded units. This one compares
// exactly and by position, so a change of factor or of order has to be deliberate.
TEST_F(QuantityDBTest, CatalogueKeepsItsDeliberateRoundings) {
    const QuantityT acceleration = Variant(1, 0);
    const QuantityT force = Variant(4, 0);
    EXPECT_EQ(acceleration.Multipliers[5], 1.0 / 9.81); // "g", not 1 / 9.80665
    EXPECT_EQ(acceleration.Units[12], UnicodeString(u"ft/s\u00b2"));
    EXPECT_EQ(acceleration.Multipliers[12], 3.28084);
    EXPECT_EQ(force.Units[5], "lb");
    EXPECT_EQ(force.Multipliers[5], 0.225);
    EXPECT_EQ(force.Multipliers[6], 16 * 0.225);
}

TEST_F(QuantityDBTest, ProportionalListsOfTheBaseVariants) {
    // For IDs up to 255 the list ends in 7 and 0, which are appended when the catalogue is
    // completed; the partners before them come from the tables. Higher IDs get no partners.
    const std::pair<int, std::vector<int>> expected[] = {
        {0, {8, 7, 0}},    {1, {4, 5, 7, 0}}, {2, {7, 0}}, {3, {7, 0}},
        {4, {1, 5, 7, 0}}, {5, {1, 4, 7, 0}}, {6, {7, 0}}, {7, {8, 7, 0}},
        {8, {7, 0}},       {257, {}},         {258, {}},   {261, {}}};
    for (const auto& [id, list] : expected) {
        EXPECT_EQ(Variant(id, 0).ProportionalIDs, list) << id;
    }
    // Acceleration away from its own key keeps only the mechanical partners.
    EXPECT_EQ(Variant(2, -1).ProportionalIDs, (std::vector<int>{4, 5}));
    // Displacement's key, with acceleration as second derivative in slot 0: the voltages went to
    // the base in slot 2 instead.
    EXPECT_EQ(Variant(3, -2).ProportionalIDs, (std::vector<int>{4, 5}));
    EXPECT_TRUE(Variant(1, 2).ProportionalIDs.empty());

    // What an analyzer asks: may a force channel be compared with an acceleration?
    EXPECT_TRUE(Variant(4, 0).IsProportionalTo(Variant(1, 0), 0));
    // The list of acceleration is 4, 5, 7, 0 and lacks the current's ID 8, and the special rule
    // for voltages does not apply to it.
    EXPECT_FALSE(Variant(1, 0).IsProportionalTo(Variant(8, 0), 0));
}

// Keys above 255 keep their base alone. Others gain both integrals, voltage and current also the
// first derivative, and ID 0 the second one as well.
TEST_F(QuantityDBTest, DerivedVariantsExistWhereTheTimeAxisMakesSense) {
    // Valid positions (index + 2) per key.
    const std::pair<int, std::set<int>> expected[] = {
        {0, {0, 1, 2, 3, 4}}, {1, {2, 3, 4}}, {2, {1, 2, 3}},    {3, {0, 1, 2}},    {4, {2, 3, 4}},
        {5, {2, 3, 4}},       {6, {2, 3, 4}}, {7, {1, 2, 3, 4}}, {8, {1, 2, 3, 4}}, {257, {2}},
        {258, {2}},           {259, {2}},     {260, {2}},        {261, {2}},        {262, {2}}};
    for (const auto& [id, valid] : expected) {
        std::vector<QuantityT> v;
        ASSERT_EQ(db_.LoadQuantities(id, v), 0);
        for (int position = 0; position < 5; ++position) {
            // Compares in both directions, so a superfluous variant fails as surely as a missing
            // one.
            EXPECT_EQ(v[static_cast<size_t>(position)].IsValid(), valid.count(position) == 1)
                << "ID " << id << " position " << position;
        }
    }
}

TEST_F(QuantityDBTest, DerivedVariantsAreComposedFromTheBase) {
    // Force stands for the derived integrals, as it carries partners and a calibration index other
    // than 0. Both show whether fields are copied or left at their defaults.
    const QuantityT force = Variant(4, 0);
    const QuantityT impulse = Variant(4, 1);
    EXPECT_EQ(impulse.ID, NoQuantityID);
    EXPECT_EQ(impulse.FullName, "Kraft * Zeit");
    // The short name is the base's "Kraft" with "t" appended directly, without a separator.
    EXPECT_EQ(impulse.ShortName, "Kraftt");
    EXPECT_TRUE(impulse.Sign.IsEmpty());
    EXPECT_EQ(impulse.CalIndex, force.CalIndex);
    EXPECT_EQ(impulse.Units,
              (std::vector<UnicodeString>{"kNs", "Ns", "mNs", UnicodeString(u"\u00b5Ns"), "nNs",
                                          "lbs", "ozs"}));
    EXPECT_EQ(impulse.Multipliers, force.Multipliers);
    // The base has partners, so an empty list here proves that they were not copied along.
    EXPECT_TRUE(impulse.ProportionalIDs.empty());
    EXPECT_TRUE(impulse.ReferenceCodes.empty());

    const QuantityT twice = Variant(4, 2);
    EXPECT_EQ(twice.FullName, UnicodeString(u"Kraft * Zeit\u00b2"));
    EXPECT_EQ(twice.ShortName, UnicodeString(u"Kraftt\u00b2"));
    EXPECT_EQ(twice.Units[1], UnicodeString(u"Ns\u00b2"));

    const QuantityT slope = Variant(0, -1);
    EXPECT_EQ(slope.FullName, "Wechselspannung / Zeit");
    EXPECT_EQ(slope.ShortName, "Spann./t");
    // Index 1 now selects "mV/s", the counterpart of the base's calibration unit mV.
    EXPECT_EQ(slope.CalIndex, 1);
    const QuantityT curvature = Variant(0, -2);
    EXPECT_EQ(curvature.ShortName, UnicodeString(u"Spann./t\u00b2"));
    EXPECT_EQ(curvature.Units, (std::vector<UnicodeString>{
                                   UnicodeString(u"V/s\u00b2"), UnicodeString(u"mV/s\u00b2"),
                                   UnicodeString(u"\u00b5V/s\u00b2"), UnicodeString(u"nV/s\u00b2"),
                                   UnicodeString(u"pV/s\u00b2")}));
    // The same factors as the plain voltage units, because a division by seconds squared affects
    // each unit alike.
    EXPECT_EQ(curvature.Multipliers, (std::vector<double>{1e-3, 1.0, 1e3, 1e6, 1e9}));

    const QuantityT volts = Variant(7, 1);
    EXPECT_TRUE(volts.IsValid());
    EXPECT_EQ(volts.ID, NoQuantityID);
    EXPECT_EQ(volts.Units,
              (std::vector<UnicodeString>{"Vs", "mVs", UnicodeString(u"\u00b5Vs"), "nVs", "pVs"}));
}

TEST_F(QuantityDBTest, DecibelUnitsOfIntegralsKeepTheirReference) {
    QuantityT q = Variant(6, 1);
    // Guards the checks on back() below: the decibel row has to be the last unit, now with the
    // time suffix.
    ASSERT_EQ(q.Units.back(), "dBs");
    EXPECT_DOUBLE_EQ(q.Multipliers.back(), 1.0 / RefSoundPressure);
    // If the suffix were ignored, the factor would become 1 / 1.0 = 1 here instead of staying at
    // 50000.
    q.Set_dB_reference(1.0);
    EXPECT_DOUBLE_EQ(q.Multipliers.back(), 1.0 / RefSoundPressure);

    // The counterpart with the plain "dB" unit: setting the reference it already has must
    // reproduce the stored factor exactly.
    QuantityT pressure = Variant(6, 0);
    pressure.Set_dB_reference(RefSoundPressure);
    EXPECT_EQ(pressure.Multipliers.back(), 1.0 / 0.00002);
}

TEST_F(QuantityDBTest, ReferenceSourcesOfTheVibrationQuantities) {
    const QuantityT acceleration = Variant(1, 0);
    // Two sources of 1 unit and six of 10. The check comes first because the list is cut at
    // begin() + 2 further down.
    ASSERT_EQ(acceleration.ReferenceCodes.size(), 8u);
    EXPECT_EQ(acceleration.ReferenceValues, (std::vector<double>{1, 1, 10, 10, 10, 10, 10, 10}));
    // A set drops duplicates, so eight entries mean that no code is used twice.
    const std::set<UnicodeString> distinct(acceleration.ReferenceCodes.begin(),
                                           acceleration.ReferenceCodes.end());
    EXPECT_EQ(distinct.size(), 8u);
    const std::vector<UnicodeString> tenUnitSources(acceleration.ReferenceCodes.begin() + 2,
                                                    acceleration.ReferenceCodes.end());
    // Velocity and displacement at their own keys, then velocity under keys 1 and 3: the sources
    // follow the quantity, not the key it is reached by.
    for (const QuantityT& q : {Variant(2, 0), Variant(3, 0), Variant(1, 1), Variant(3, -1)}) {
        EXPECT_EQ(q.ReferenceCodes, tenUnitSources) << q.ID;
        EXPECT_EQ(q.ReferenceValues, std::vector<double>(6, 10.0)) << q.ID;
    }
    EXPECT_EQ(Variant(3, -2).ReferenceCodes, acceleration.ReferenceCodes);
    EXPECT_TRUE(Variant(4, 0).ReferenceCodes.empty());
    EXPECT_TRUE(Variant(6, 0).ReferenceValues.empty());
}

// Restores the engine's language after a test that switches it.
class QuantityDBLanguageTest : public ::testing::Test {
protected:
    // The destructor runs even when a failed ASSERT leaves the test early, so later tests still
    // find German active.
    ~QuantityDBLanguageTest() override { UseLanguage("de"); }
};

TEST_F(QuantityDBLanguageTest, NamesAreTranslatedWhenTheCatalogueIsBuilt) {
    // The language has to be switched before construction, since names are translated while the
    // catalogue is built. Both objects then live side by side.
    UseLanguage("en");
    const QuantityDBT english;
    UseLanguage("de");
    const QuantityDBT german;

    QuantityT q;
    // A derived variant, so its name shows that the base's word and the added "Time" were both
    // translated.
    ASSERT_EQ(english.LoadQuantity(4, 1, q), 0);
    EXPECT_EQ(q.FullName, "Force * Time");
    EXPECT_EQ(q.ShortName, "Forcet");
    ASSERT_EQ(english.LoadQuantity(1, 0, q), 0);
    EXPECT_EQ(q.FullName, "Acceleration");
    EXPECT_EQ(q.Sign, "a");
    EXPECT_EQ(q.Units[0], UnicodeString(u"m/s\u00b2"));
    ASSERT_EQ(english.LoadQuantity(261, 0, q), 0);
    EXPECT_TRUE(q.FullName.IsEmpty()); // no catalogue header for the empty name

    // Each catalogue keeps the language it was built in.
    ASSERT_EQ(german.LoadQuantity(1, 0, q), 0);
    EXPECT_EQ(q.FullName, "Beschleunigung");
    // Walks through all keys, so a quantity added without an English name is reported with its
    // German text.
    for (int id : Keys) {
        std::vector<QuantityT> en;
        std::vector<QuantityT> de;
        ASSERT_EQ(english.LoadQuantities(id, en), 0);
        ASSERT_EQ(german.LoadQuantities(id, de), 0);
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(en[i].Units, de[i].Units);
            EXPECT_EQ(en[i].Sign, de[i].Sign);
            // Slots without a German name, such as unfilled variants, have nothing to translate
            // and would compare equal.
            if (!de[i].FullName.IsEmpty()) {
                EXPECT_NE(en[i].FullName, de[i].FullName) << "untranslated: " << de[i].FullName;
            }
        }
    }
}

} // namespace
