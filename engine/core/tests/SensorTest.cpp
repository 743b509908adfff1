/*
 * The tests drive a Sensor through its setters, its quantity table and its text record, and
 * compare what the getters return afterwards. The fixture gives the shared sensor a quantity
 * catalogue and routes the engine's log into a vector. The five quantity positions run from index
 * -2 to 2, while a record numbers the same positions 0 to 4. Records are built from "Key=Value"
 * lines and read with SetConfig, or written with GetConfig and read back. The logger callback and
 * the number format are global, so the fixture resets both after each test.
 */
#include "Sensor.h"

#include "Classes.h"
#include "Inihelper.h"
#include "Logger.h"
#include "QuantityDB.h"
#include "SysUtils.h"
#include "VAZInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// Shared by all tests here because the callback has no context argument. The fixture constructor
// empties it, and a test that counts warnings clears it again right before the step it counts.
std::vector<std::wstring> loggedWarnings;

// Keeps only messages of level 1, which the tests count as warnings. It is handed over as a plain
// void pointer, so the compiler cannot check that the parameter list still matches what the logger
// calls.
void CollectLog(int /*source*/, int level, wchar_t* text) {
    if (level == 1) {
        loggedWarnings.emplace_back(text);
    }
}

std::unique_ptr<ConfigIOT> Record(std::initializer_list<const char*> lines) {
    TStringList list;
    for (const char* line : lines) {
        list.Add(line);
    }
    return std::make_unique<ConfigIOT>(&list);
}

// Turns the list into a vector, so that one EXPECT_EQ compares number, order and content of the
// lines and prints both sides on failure.
std::vector<UnicodeString> Lines(const TStringList& list) {
    std::vector<UnicodeString> lines;
    for (int i = 0; i < list.Count(); ++i) {
        lines.push_back(list[i]);
    }
    return lines;
}

// The catalogue outlives every sensor of a test, as the engine requires.
class SensorTest : public ::testing::Test {
protected:
    SensorTest() {
        InitLogger(reinterpret_cast<void*>(&CollectLog));
        loggedWarnings.clear();
        // This call alone loads quantity ID 0, so every test starts with an initialised sensor
        // that has the catalogue's voltage.
        sensor_.SetQuantityDB(&db_);
    }
    ~SensorTest() override {
        InitLogger(nullptr);
        // One test switches to a decimal comma. Without this restore, later tests would write and
        // parse numbers in that format.
        SetUserFormatSettings(savedFormat_);
    }

    // Does not compare the lengths of the two vectors, so a test can also build an inconsistent
    // quantity with it. ID, ShortName and Sign keep their defaults.
    static QuantityT UserQuantity(std::vector<UnicodeString> units, std::vector<double> multipliers,
                                  int calIndex = 0) {
        QuantityT q;
        q.FullName = "Eigene";
        q.Units = std::move(units);
        q.Multipliers = std::move(multipliers);
        q.CalIndex = calIndex;
        return q;
    }

    // Writes the sensor and reads the lines into a fresh sensor.
    std::unique_ptr<Sensor> RoundTrip(const Sensor& original) {
        // The lines include the version line, and that line overrides the version argument of
        // SetConfig. The 1 passed below would otherwise select the version 1 rules, which refuse a
        // record that has no Standard flag.
        TStringList lines;
        EXPECT_EQ(original.GetConfig(&lines, true), 0);
        ConfigIOT record(&lines);
        auto copy = std::make_unique<Sensor>();
        copy->SetQuantityDB(&db_);
        EXPECT_EQ(copy->SetConfig(&record, 1), 0);
        return copy;
    }

    // Compares all five positions but not the ID of the quantities. The ASSERT on the sizes
    // protects the indexing in the inner loop; when it fails, only this helper returns and the
    // calling test goes on.
    static void ExpectSameQuantities(const Sensor& a, const Sensor& b) {
        for (int index = -2; index <= 2; ++index) {
            const QuantityT& qa = *a.GetQuantity(index);
            const QuantityT& qb = *b.GetQuantity(index);
            EXPECT_EQ(qa.FullName, qb.FullName) << index;
            EXPECT_EQ(qa.ShortName, qb.ShortName) << index;
            EXPECT_EQ(qa.Sign, qb.Sign) << index;
            EXPECT_EQ(qa.CalIndex, qb.CalIndex) << index;
            EXPECT_EQ(qa.Units, qb.Units) << index;
            ASSERT_EQ(qa.Multipliers.size(), qb.Multipliers.size()) << index;
            // The tolerance is relative, so 1e-300 is checked as strictly as 0.5. Rounding to 15
            // digits changes a number by at most 5e-15 of its size, which stays below the 1e-14
            // allowed. A multiplier of zero has to match exactly.
            for (size_t j = 0; j < qa.Multipliers.size(); ++j) {
                // Numbers are written with 15 significant digits.
                EXPECT_NEAR(qa.Multipliers[j], qb.Multipliers[j],
                            std::fabs(qa.Multipliers[j]) * 1e-14);
            }
        }
    }

    // Declared before sensor_, so it is constructed first and destroyed last. Swapping the two
    // would leave the sensor with a dangling catalogue pointer during destruction.
    QuantityDBT db_;
    Sensor sensor_;
    // Initialised before the constructor body and the test body run, so it holds the format that
    // was in force before the test.
    const TFormatSettings savedFormat_ = UserFormatSettings();
};

TEST_F(SensorTest, NewSensorHasTheDefaultsAndTheVoltageOfTheCatalogue) {
    Sensor empty;
    EXPECT_EQ(empty.GetSensitivitySI(), 1.0);
    EXPECT_EQ(empty.GetOffset(), 0.0);
    EXPECT_EQ(empty.GetLastCalTime(), 0.0);
    EXPECT_EQ(empty.GetCalInterval(), 12.0);
    EXPECT_EQ(empty.GetOverloadLevel(), 8.0);
    EXPECT_EQ(empty.GetQuantityID(), 0);
    EXPECT_FALSE(empty.IsInitialized());
    EXPECT_FALSE(empty.IsTEDS());
    EXPECT_EQ(empty.GetInput(), nullptr);
    EXPECT_EQ(empty.GetNode(), nullptr);
    // A null catalogue is refused with -100 instead of being taken as a way to detach one.
    EXPECT_EQ(empty.SetQuantityDB(nullptr), -100);

    EXPECT_TRUE(sensor_.IsInitialized());
    EXPECT_EQ(sensor_.GetQuantity(0)->ID, 0);
    EXPECT_EQ(sensor_.GetQuantityUnit(0, 1), "mV");
    EXPECT_EQ(sensor_.GetCalUnitIndex(0), 1);
    EXPECT_EQ(sensor_.GetSensitivity(), 1.0); // mV per mV
}

TEST_F(SensorTest, QuantityIDSelectsTheCatalogueVariants) {
    // 255 is missing from this list because it is the ID of a user-defined sensor and is accepted,
    // while its neighbours 254 and 256 are not. Passing true for force does not get an invalid ID
    // through.
    for (int id : {-1, 9, 10, 254, 256}) {
        EXPECT_EQ(sensor_.SetQuantityID(id, true), -100) << id;
    }
    EXPECT_EQ(sensor_.GetQuantityID(), 0);

    ASSERT_EQ(sensor_.SetQuantityID(1, false), 0);
    // The chosen quantity sits at index 0 and its integrals follow at 1 and 2. Negative indices
    // hold derivatives, and acceleration has none here, so -1 is empty. With ID 2 the velocity
    // moves to 0 and the acceleration to -1.
    EXPECT_EQ(sensor_.GetQuantity(0)->ID, 1);
    EXPECT_EQ(sensor_.GetQuantity(1)->ID, 2);
    EXPECT_EQ(sensor_.GetQuantity(2)->ID, 3);
    EXPECT_FALSE(sensor_.GetQuantity(-1)->IsValid());

    // Without force an unchanged ID keeps what the user changed.
    sensor_.GetQuantity(0)->CalIndex = 5;
    EXPECT_EQ(sensor_.SetQuantityID(1, false), 0);
    EXPECT_EQ(sensor_.GetCalUnitIndex(0), 5);
    // Forcing the same ID loads the catalogue entry again, which replaces the index 5 set by hand
    // with the catalogue's 0.
    EXPECT_EQ(sensor_.SetQuantityID(1, true), 0);
    EXPECT_EQ(sensor_.GetCalUnitIndex(0), 0);

    // A user-defined sensor keeps its quantities.
    EXPECT_EQ(sensor_.SetQuantityID(255, false), 0);
    // Only the ID has changed. A caller can therefore load a catalogue set, switch to 255 and then
    // edit single quantities.
    EXPECT_EQ(sensor_.GetQuantityID(), 255);
    EXPECT_EQ(sensor_.GetQuantity(0)->ID, 1);

    // Without a catalogue the quantities are cleared but the ID is kept.
    Sensor noCatalogue;
    EXPECT_EQ(noCatalogue.SetQuantityID(4, false), 0);
    EXPECT_EQ(noCatalogue.GetQuantityID(), 4);
    EXPECT_FALSE(noCatalogue.IsInitialized());
}

TEST_F(SensorTest, QuantityAccessorsGuardTheirIndices) {
    sensor_.SetQuantityID(2, true);
    EXPECT_EQ(sensor_.GetQuantityFullName(0), "Geschwindigkeit");
    EXPECT_EQ(sensor_.GetQuantitySign(-1), "a");
    EXPECT_EQ(sensor_.GetQuantityShortName(1), "Weg");
    EXPECT_EQ(sensor_.GetUnitCount(0), 9);
    EXPECT_EQ(sensor_.GetQuantityMultiplier(0, 1), 1000.0);

    // The valid range is -2 to 2, so -3 and 3 are the first values outside it on either side. The
    // getters answer with neutral values: empty text, multiplier 1.0 and calibration index 0. Only
    // the unit count and SetdBReference report -100.
    for (int index : {-3, 3, 100}) {
        EXPECT_TRUE(sensor_.GetQuantityFullName(index).IsEmpty());
        EXPECT_TRUE(sensor_.GetQuantityShortName(index).IsEmpty());
        EXPECT_TRUE(sensor_.GetQuantitySign(index).IsEmpty());
        EXPECT_EQ(sensor_.GetUnitCount(index), -100);
        EXPECT_TRUE(sensor_.GetQuantityUnit(index, 0).IsEmpty());
        EXPECT_EQ(sensor_.GetQuantityMultiplier(index, 0), 1.0);
        EXPECT_EQ(sensor_.GetCalUnitIndex(index), 0);
        // GetQuantity does not return null for a bad index but the entry at -2. A caller that
        // writes through the pointer without checking the index would change that entry.
        EXPECT_EQ(sensor_.GetQuantity(index), sensor_.GetQuantity(-2));
        EXPECT_EQ(sensor_.SetdBReference(1e-6, index), -100);
    }
    // The velocity has 9 units, so 8 is the last valid unit index and 9 the first invalid one. The
    // largest unsigned value must be caught too, since it is what -1 becomes when converted.
    EXPECT_TRUE(sensor_.GetQuantityUnit(0, 9).IsEmpty());
    EXPECT_EQ(sensor_.GetQuantityMultiplier(0, 9), 1.0);
    EXPECT_EQ(sensor_.GetQuantityMultiplier(0, ~0u), 1.0);
}

TEST_F(SensorTest, SetQuantityCopiesOnlyConsistentQuantities) {
    const QuantityT before = *sensor_.GetQuantity(1);
    // Two units with one multiplier give -105, while a bad index gives -100. Either refusal leaves
    // the stored quantity as it was.
    EXPECT_EQ(sensor_.SetQuantity(1, UserQuantity({"a", "b"}, {1.0})), -105);
    EXPECT_EQ(sensor_.SetQuantity(3, UserQuantity({"a"}, {1.0})), -100);
    EXPECT_EQ(*sensor_.GetQuantity(1), before);

    // Changing the local quantity after the call shows that the sensor holds its own copy of the
    // units.
    QuantityT own = UserQuantity({"x", "y"}, {1.0, 2.0}, 1);
    own.ID = 255;
    ASSERT_EQ(sensor_.SetQuantity(1, own), 0);
    own.Units[0] = "changed";
    EXPECT_EQ(sensor_.GetQuantityUnit(1, 0), "x");
    EXPECT_EQ(sensor_.GetQuantity(1)->ID, 255);
    EXPECT_EQ(sensor_.GetCalUnitIndex(1), 1);

    EXPECT_EQ(sensor_.ClearQuantities(), 0);
    EXPECT_FALSE(sensor_.IsInitialized());
    // Index 0 is in range here, so the -100 comes from the empty multiplier list. The decibel
    // reference is stored as a multiplier and needs an entry to go into.
    EXPECT_EQ(sensor_.SetdBReference(1e-6, 0), -100); // no multipliers
}

TEST_F(SensorTest, DecibelReferenceReachesOnlyTheChosenVariant) {
    sensor_.SetQuantityID(1, true);
    ASSERT_EQ(sensor_.SetdBReference(1e-5, 0), 0);
    // The multiplier is the reciprocal of the reference: 1 / 1e-5 = 1e5. The velocity at index 1
    // still has 1e9, which belongs to a reference of 1e-9.
    EXPECT_DOUBLE_EQ(sensor_.GetQuantityMultiplier(0, 10), 1e5);
    EXPECT_DOUBLE_EQ(sensor_.GetQuantityMultiplier(1, 8), 1e9);
}

// The stored value is the given one times the multiplier of the calibration unit: 100 x 0.10197 =
// 10.197. GetSensitivity divides by the same multiplier and returns 100. The overflow case below
// uses the mm/s factor of 1000: 1e306 is finite, but the product 1e309 exceeds the largest double
// of about 1.8e308.
TEST_F(SensorTest, SensitivityIsGivenInTheCalibrationUnitAndStoredInSI) {
    ASSERT_EQ(sensor_.SetQuantity(0, UserQuantity({"g"}, {0.10197})), 0);
    ASSERT_EQ(sensor_.SetSensitivity(100.0, false), 0);
    EXPECT_NEAR(sensor_.GetSensitivitySI(), 10.197, 1e-12);
    EXPECT_NEAR(sensor_.GetSensitivity(), 100.0, 1e-12);

    // Velocity calibrated in mm/s: 100 mV/(mm/s) are 100000 mV/(m/s).
    sensor_.SetQuantityID(2, true);
    ASSERT_EQ(sensor_.SetSensitivity(100.0, false), 0);
    EXPECT_DOUBLE_EQ(sensor_.GetSensitivitySI(), 100000.0);

    // All of these are refused although force is set, because force lifts only the TEDS lock and
    // not the range check. 1e-13 is positive but still too small. The old value must survive each
    // refusal.
    for (double bad : {0.0, -1.0, 1e-13, NaN, Inf, -Inf}) {
        EXPECT_EQ(sensor_.SetSensitivity(bad, true), -100) << bad;
        EXPECT_DOUBLE_EQ(sensor_.GetSensitivitySI(), 100000.0) << bad;
    }
    // A product that overflows would poison the input's scaling.
    EXPECT_EQ(sensor_.SetSensitivity(1e306, true), -100);

    // With the TEDS flag set, an unforced change is turned down with -105, a different code from
    // the -100 for a bad value.
    sensor_.SetTEDS(true);
    EXPECT_EQ(sensor_.SetSensitivity(5.0, false), -105);
    EXPECT_DOUBLE_EQ(sensor_.GetSensitivitySI(), 100000.0);
    EXPECT_EQ(sensor_.SetSensitivity(5.0, true), 0);
    EXPECT_DOUBLE_EQ(sensor_.GetSensitivity(), 5.0);
}

// SetQuantity checks only that the lists have equal length, so a quantity with a useless
// calibration unit can be stored. The sensitivity code then has to fall back to a factor of 1,
// otherwise it would divide by zero or spread a NaN.
TEST_F(SensorTest, UnusableCalibrationUnitCountsAsOne) {
    struct Case {
        std::vector<double> multipliers;
        int calIndex;
    };
    // The first two cases have an index just outside a list of one entry. The other four have a
    // valid index but a multiplier that is zero, negative or not finite.
    const Case cases[] = {{{2.0}, 1}, {{2.0}, -1}, {{0.0}, 0}, {{-4.0}, 0}, {{NaN}, 0}, {{Inf}, 0}};
    for (const Case& c : cases) {
        // The unit list gets the length of the multiplier list, because a mismatch would be
        // refused before the fallback is reached.
        std::vector<UnicodeString> units(c.multipliers.size(), "u");
        ASSERT_EQ(sensor_.SetQuantity(0, UserQuantity(units, c.multipliers, c.calIndex)), 0);
        ASSERT_EQ(sensor_.SetSensitivity(3.0, false), 0);
        EXPECT_EQ(sensor_.GetSensitivitySI(), 3.0);
        EXPECT_EQ(sensor_.GetSensitivity(), 3.0);
    }
}

TEST_F(SensorTest, CalibrationDataAndOverloadLevelRefuseBadValues) {
    EXPECT_EQ(sensor_.SetLastCalTime(45000.5), 0);
    EXPECT_EQ(sensor_.SetCalInterval(24.0), 0);
    for (double bad : {-1.0, NaN, Inf}) {
        EXPECT_EQ(sensor_.SetLastCalTime(bad), -100);
        EXPECT_EQ(sensor_.SetCalInterval(bad), -100);
    }
    EXPECT_EQ(sensor_.GetLastCalTime(), 45000.5);
    EXPECT_EQ(sensor_.GetCalInterval(), 24.0);
    // Zero is a valid calibration interval, whereas an overload level of zero is refused below.
    EXPECT_EQ(sensor_.SetCalInterval(0.0), 0);

    EXPECT_EQ(sensor_.SetOverloadLevel(5.0), 0);
    EXPECT_EQ(sensor_.GetOverloadLevel(), 5.0);
    // Within a millionth the stored value stays.
    EXPECT_EQ(sensor_.SetOverloadLevel(5.0 * (1 + 5e-7)), 0);
    // 5 x (1 + 5e-7) is 5.0000025, a relative change of 5e-7. The call reports success but leaves
    // exactly 5.0 in place.
    EXPECT_EQ(sensor_.GetOverloadLevel(), 5.0);
    for (double bad : {0.0, -5.0, NaN}) {
        EXPECT_EQ(sensor_.SetOverloadLevel(bad), -100) << bad;
    }
    EXPECT_EQ(sensor_.GetOverloadLevel(), 5.0);
}

TEST_F(SensorTest, ConnectedInputFollowsSensitivityAndOverloadLevel) {
    VAZInput input;
    ASSERT_EQ(input.ConnectSensor(&sensor_), 0);
    ASSERT_EQ(sensor_.GetInput(), &input);
    // Both values are taken while the sensor still has sensitivity 1 and level 8, so the checks
    // below are relative to them and do not depend on the input's own scaling.
    const double multiplier = input.GetSIMultiplier();
    const double level = input.GetOverloadLevel();

    ASSERT_EQ(sensor_.SetSensitivity(4.0, false), 0);
    // The input divides by the sensitivity, so going from 1 to 4 leaves a quarter of the
    // multiplier. The sensor passes the change on by itself; the test does not connect again.
    EXPECT_FLOAT_EQ(input.GetSIMultiplier(), multiplier / 4.0);
    ASSERT_EQ(sensor_.SetOverloadLevel(2.0), 0);
    const double lowered = input.GetOverloadLevel();
    EXPECT_LT(lowered, level);

    // A copy is not connected, so changing it leaves the input alone.
    Sensor copy(sensor_);
    copy.SetSensitivity(8.0, false);
    copy.SetOverloadLevel(1.0);
    EXPECT_FLOAT_EQ(input.GetSIMultiplier(), multiplier / 4.0);
    EXPECT_EQ(input.GetOverloadLevel(), lowered);

    // The input is a local and is destroyed before the fixture's sensor. Disconnecting clears the
    // sensor's pointer to it.
    input.DisconnectSensor();
    EXPECT_EQ(sensor_.GetInput(), nullptr);
}

// Type and serial are joined with one space and the result is trimmed at both ends only. In the
// fourth case the trailing space of the type, the separator and the leading space of the serial
// remain as three inner spaces.
TEST_F(SensorTest, DescriptionJoinsTypeAndSerial) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"KS77", "1234", "KS77 1234"},
        {"KS77", "", "KS77"},
        {"", "1234", "1234"},
        {" KS77 ", " 1234 ", "KS77   1234"},
        {"", "", ""}};
    for (const auto& [type, serial, expected] : cases) {
        sensor_.SetType(type);
        sensor_.SetSerial(serial);
        EXPECT_EQ(sensor_.GetDescription(), expected);
    }
}

// The copy takes over the node, the catalogue pointer and the TEDS flag, but not the input,
// because the input is connected to the original only.
TEST_F(SensorTest, CopyIsDeepAndStartsDisconnected) {
    // Any address will do here, since the node is only compared as a pointer.
    int node = 0;
    sensor_.SetType("KS77");
    sensor_.SetQuantityID(1, true);
    sensor_.SetNode(&node);
    sensor_.SetTEDS(true);
    VAZInput input;
    ASSERT_EQ(input.ConnectSensor(&sensor_), 0);

    Sensor copy(sensor_);
    EXPECT_EQ(copy.GetInput(), nullptr);
    EXPECT_EQ(sensor_.GetInput(), &input);
    EXPECT_EQ(copy.GetNode(), &node);
    EXPECT_EQ(copy.GetQuantityDB(), &db_);
    EXPECT_TRUE(copy.IsTEDS());
    EXPECT_EQ(copy.GetType(), "KS77");
    copy.GetQuantity(0)->Units[0] = "changed";
    EXPECT_EQ(sensor_.GetQuantityUnit(0, 0), UnicodeString(u"m/s\u00b2"));
    input.DisconnectSensor();
}

TEST_F(SensorTest, RecordWithOnlyATypeLoadsQuantityZero) {
    // Starting from ID 3 shows that a record without a QuantityID line sets the ID back to 0
    // instead of keeping the previous one.
    sensor_.SetQuantityID(3, true);
    const auto record = Record({"Type=KS77"});
    ASSERT_EQ(sensor_.SetConfig(record.get(), 2), 0);
    EXPECT_EQ(sensor_.GetType(), "KS77");
    EXPECT_EQ(sensor_.GetQuantityID(), 0);
    EXPECT_EQ(sensor_.GetQuantity(0)->ID, 0);
    EXPECT_EQ(sensor_.GetSensitivitySI(), 1.0);
    EXPECT_EQ(sensor_.GetCalInterval(), 12.0);
}

TEST_F(SensorTest, VersionOneRecordsNeedTheStandardFlag) {
    // MajorVersion=1 wins over the 2 passed to SetConfig. A version 1 record has no quantity ID;
    // its Standard flag selects ID 1, and the sensitivity is taken as the SI value.
    const auto standard = Record({"MajorVersion=1", "Type=A", "Standard=1", "Sensitivity=10.2"});
    ASSERT_EQ(sensor_.SetConfig(standard.get(), 2), 0);
    EXPECT_EQ(sensor_.GetQuantityID(), 1);
    EXPECT_EQ(sensor_.GetQuantity(0)->ID, 1);
    EXPECT_EQ(sensor_.GetSensitivitySI(), 10.2);

    Sensor other;
    other.SetQuantityDB(&db_);
    // Without a MajorVersion line the argument 1 decides, and without the Standard flag the record
    // is refused.
    const auto refused = Record({"Type=B", "Serial=7", "Offset=0.5"});
    EXPECT_EQ(other.SetConfig(refused.get(), 1), -105);
    // What was read before the refusal stays.
    EXPECT_EQ(other.GetType(), "B");
    EXPECT_EQ(other.GetOffset(), 0.5);
    // SetQuantityDB had loaded the voltage, so the refused record has cleared the quantities. A
    // caller that gets -105 is left with a partly changed sensor.
    EXPECT_FALSE(other.IsInitialized());
}

TEST_F(SensorTest, UserQuantityRecordFillsPositionsInOrder) {
    // In "Unit 1 0" the first number is the unit and the second the position of the quantity.
    // Lines are found by key, so unit 1 may come before unit 0. Multiplier 0 0 is left out and
    // becomes 1.0.
    const auto record =
        Record({"MajorVersion=2", "QuantityID=255", "QuantityCount=1", "FullName 0=Drehmoment",
                "ShortName 0=Mom.", "Sign 0=M", "CalIndex 0=1", "UnitCount 0=2", "Unit 1 0=kNm",
                "Multiplier 1 0=0.001", "Unit 0 0=Nm"});
    ASSERT_EQ(sensor_.SetConfig(record.get(), 1), 0);
    EXPECT_EQ(sensor_.GetQuantityID(), 255);
    // Position 0 of the record is index -2. One filled quantity there is enough for the sensor to
    // count as initialised, although index 0 is empty.
    EXPECT_TRUE(sensor_.IsInitialized());
    const QuantityT& q = *sensor_.GetQuantity(-2);
    EXPECT_EQ(q.FullName, "Drehmoment");
    EXPECT_EQ(q.ShortName, "Mom.");
    EXPECT_EQ(q.Sign, "M");
    EXPECT_EQ(q.CalIndex, 1);
    EXPECT_EQ(q.Units, (std::vector<UnicodeString>{"Nm", "kNm"}));
    EXPECT_EQ(q.Multipliers, (std::vector<double>{1.0, 0.001}));
    for (int index = -1; index <= 2; ++index) {
        EXPECT_FALSE(sensor_.GetQuantity(index)->IsValid()) << index;
    }
}

// Version 3 stands for any version other than 1 and 2. Its QuantityID and CalIndex lines are
// ignored, so the ID stays 4 and the calibration index is 0. The quantities do come from the
// record and replace the catalogue set.
TEST_F(SensorTest, OtherVersionsReadOwnQuantitiesWithoutCalibrationIndex) {
    sensor_.SetQuantityID(4, true);
    const auto record =
        Record({"QuantityID=1", "QuantityCount=1", "CalIndex 0=1", "UnitCount 0=1", "Unit 0 0=N"});
    ASSERT_EQ(sensor_.SetConfig(record.get(), 3), 0);
    EXPECT_EQ(sensor_.GetQuantityID(), 4);
    EXPECT_EQ(sensor_.GetCalUnitIndex(-2), 0);
    EXPECT_EQ(sensor_.GetQuantityUnit(-2, 0), "N");
    EXPECT_EQ(sensor_.GetQuantityMultiplier(-2, 0), 1.0);
    EXPECT_FALSE(sensor_.GetQuantity(0)->IsValid());
}

TEST_F(SensorTest, BadRecordValuesKeepTheSensorUsable) {
    // The voltage is calibrated in mV with multiplier 1, so 2.5 is also the SI value compared
    // below.
    ASSERT_EQ(sensor_.SetSensitivity(2.5, false), 0);
    for (const char* bad :
         {"Sensitivity=0", "Sensitivity=-3", "Sensitivity=1e-13", "Sensitivity=abc",
          "Sensitivity=1e999", "Sensitivity=NAN", "Sensitivity=INF"}) {
        loggedWarnings.clear();
        const auto record = Record({"MajorVersion=2", bad});
        // SetConfig still returns 0: a bad sensitivity is skipped and does not make the whole
        // record fail.
        EXPECT_EQ(sensor_.SetConfig(record.get(), 2), 0) << bad;
        EXPECT_EQ(sensor_.GetSensitivitySI(), 2.5) << bad;
    }
    const auto tiny = Record({"Sensitivity=1e-13"});
    loggedWarnings.clear();
    sensor_.SetConfig(tiny.get(), 2);
    // The list was cleared just before this load, so the count covers this record alone. One
    // rejected value must give one warning.
    EXPECT_EQ(loggedWarnings.size(), 1u);

    // An unknown quantity ID is kept, with cleared quantities.
    const auto unknown = Record({"QuantityID=42"});
    EXPECT_EQ(sensor_.SetConfig(unknown.get(), 2), 0);
    // SetQuantityID refuses unlisted IDs such as 10 with -100, but a record that names one still
    // loads.
    EXPECT_EQ(sensor_.GetQuantityID(), 42);
    EXPECT_FALSE(sensor_.IsInitialized());

    EXPECT_EQ(sensor_.SetConfig(nullptr, 2), -100);
    EXPECT_EQ(sensor_.GetConfig(nullptr, true), -100);
}

TEST_F(SensorTest, RecordCountsAreBounded) {
    struct Case {
        const char* quantityCount;
        const char* unitCount;
        int positions;
        int units;
    };
    // Quantities are limited to 0 to 5 and units to 0 to 100. The upper limits keep a damaged
    // record from causing huge allocations.
    const Case cases[] = {{"QuantityCount=9", "UnitCount 4=2", 5, 2},
                          {"QuantityCount=-3", "UnitCount 0=2", 0, 0},
                          {"QuantityCount=1", "UnitCount 0=-1", 1, 0},
                          {"QuantityCount=1", "UnitCount 0=1000000", 1, 100}};
    for (const Case& c : cases) {
        TStringList list;
        list.Add("QuantityID=255");
        list.Add(c.quantityCount);
        list.Add(c.unitCount);
        // All five names are written in every case, so the number of names found afterwards shows
        // how many positions were read.
        for (int i = 0; i < 5; ++i) {
            list.Add("FullName " + IntToStr(i) + "=Q");
        }
        ConfigIOT record(&list);
        // The same sensor is used for all cases. The second one expects no names after the first
        // has filled five, so each load has to clear the old quantities.
        ASSERT_EQ(sensor_.SetConfig(&record, 2), 0);
        int named = 0;
        for (int index = -2; index <= 2; ++index) {
            named += sensor_.GetQuantityFullName(index) == "Q" ? 1 : 0;
        }
        EXPECT_EQ(named, c.positions) << c.quantityCount;
        // Index 2 is record position 4, the one the first case sets its unit count for. The other
        // cases look at position 0, which is index -2.
        const int lastPosition = c.positions == 5 ? 2 : -2;
        EXPECT_EQ(sensor_.GetUnitCount(lastPosition), c.units) << c.unitCount;
    }
}

TEST_F(SensorTest, CatalogueSensorWritesSevenLines) {
    sensor_.SetType("KS77");
    sensor_.SetSerial("0815");
    sensor_.SetQuantityID(1, true);
    sensor_.SetSensitivity(10.25, false);
    sensor_.SetOffset(-0.5);
    sensor_.SetLastCalTime(45000.25);
    sensor_.SetCalInterval(24);
    sensor_.SetOverloadLevel(5);
    // Has to come after the unforced SetSensitivity above, which would return -105 once the flag
    // is set.
    sensor_.SetTEDS(true);

    TStringList lines;
    ASSERT_EQ(sensor_.GetConfig(&lines, false), 0);
    // The order of the lines is part of the check. The numbers chosen are exact in binary and
    // short in decimal, so they can be compared without a tolerance after reading.
    EXPECT_EQ(Lines(lines), (std::vector<UnicodeString>{
                                "Type=KS77", "Serial=0815", "Sensitivity=10.25", "Offset=-0.5",
                                "LastCalTime=45000.25", "CalInterval=24", "QuantityID=1"}));
    TStringList withVersion;
    sensor_.GetConfig(&withVersion, true);
    ASSERT_EQ(withVersion.Count(), 8);
    EXPECT_EQ(withVersion[0], "MajorVersion=2");

    const auto copy = RoundTrip(sensor_);
    EXPECT_EQ(copy->GetDescription(), "KS77 0815");
    EXPECT_EQ(copy->GetSensitivitySI(), 10.25);
    EXPECT_EQ(copy->GetOffset(), -0.5);
    EXPECT_EQ(copy->GetLastCalTime(), 45000.25);
    EXPECT_EQ(copy->GetCalInterval(), 24.0);
    EXPECT_EQ(copy->GetQuantityID(), 1);
    // Neither the overload level nor the TEDS flag is part of the record.
    EXPECT_EQ(copy->GetOverloadLevel(), 8.0);
    EXPECT_FALSE(copy->IsTEDS());
    ExpectSameQuantities(sensor_, *copy);
}

TEST_F(SensorTest, UserSensorRoundTripsAllFiveQuantities) {
    sensor_.SetQuantityID(1, true); // acceleration, velocity and displacement
    // Collects values that a text record could spoil: an empty unit, characters outside ASCII, a
    // unit containing the "=" that separates key and value, and a multiplier of 1e-300.
    QuantityT odd =
        UserQuantity({"", UnicodeString(u"\u00b5x\u00b2"), "a=b"}, {1.0 / 9.81, 1e-300, 0.5}, 2);
    odd.FullName = UnicodeString(u"Gr\u00f6\u00dfe mit Leerzeichen");
    odd.Sign = UnicodeString(u"\u03c1");
    ASSERT_EQ(sensor_.SetQuantity(2, odd), 0);
    // Switching to 255 keeps the set and makes GetConfig write the quantities out in full. With ID
    // 1 only the ID would be written, and the edited entry at index 2 would be lost.
    ASSERT_EQ(sensor_.SetQuantityID(255, false), 0);

    TStringList lines;
    ASSERT_EQ(sensor_.GetConfig(&lines, false), 0);
    const std::vector<UnicodeString> written = Lines(lines);
    EXPECT_EQ(written[6], "QuantityID=255");
    EXPECT_EQ(written[7], "QuantityCount=5");
    EXPECT_EQ(written[8], "FullName 0=");
    // Record position 2 is index 0, the acceleration. Position 4 is the edited quantity at index
    // 2, and position 3 the velocity, calibrated in its unit 1.
    EXPECT_EQ(lines.Values("FullName 2"), "Beschleunigung");
    EXPECT_EQ(lines.Values("UnitCount 4"), "3");
    // Empty positions are written all the same.
    EXPECT_EQ(lines.Values("UnitCount 0"), "0");
    EXPECT_EQ(lines.Values("Unit 1 4"), UnicodeString(u"\u00b5x\u00b2"));
    EXPECT_EQ(lines.Values("CalIndex 3"), "1");

    const auto copy = RoundTrip(sensor_);
    EXPECT_EQ(copy->GetQuantityID(), 255);
    ExpectSameQuantities(sensor_, *copy);
}

TEST_F(SensorTest, RoundTripSurvivesADecimalComma) {
    // Changes the format for the whole process. Writing and reading both use it, so the record
    // holds commas and is still read back correctly.
    SetUserFormatSettings(TFormatSettings::German());
    sensor_.SetQuantityID(255, true);
    ASSERT_EQ(sensor_.SetQuantity(0, UserQuantity({"u"}, {0.125})), 0);
    ASSERT_EQ(sensor_.SetSensitivity(12.5, false), 0);
    TStringList lines;
    sensor_.GetConfig(&lines, true);
    EXPECT_EQ(lines.Values("Sensitivity"), "1,5625"); // 12.5 x 0.125
    const auto copy = RoundTrip(sensor_);
    EXPECT_EQ(copy->GetSensitivitySI(), 1.5625);
    EXPECT_EQ(copy->GetQuantityMultiplier(0, 0), 0.125);
}

} // namespace
