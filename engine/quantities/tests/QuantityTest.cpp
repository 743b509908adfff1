/*
 * Tests the quantity record on its own, with small hand-made records instead of the catalogue.
 * They pin down the defaults and the reset, what makes a record valid, that copies are
 * independent, how proportionality is decided, and which units a decibel reference affects.
 */
#include "Quantity.h"

#include <gtest/gtest.h>

namespace {

// Sets just the ID and the partner list, which is enough for the proportionality cases. Without
// units the result is not valid.
QuantityT MakeQuantity(int id, std::vector<int> proportional = {}) {
    QuantityT q;
    q.ID = id;
    q.ProportionalIDs = std::move(proportional);
    return q;
}

TEST(QuantityT, StartsEmptyAndInitResetsEveryMember) {
    QuantityT fresh;
    EXPECT_EQ(fresh.ID, NoQuantityID);
    EXPECT_TRUE(fresh.FullName.IsEmpty());
    EXPECT_TRUE(fresh.ShortName.IsEmpty());
    EXPECT_TRUE(fresh.Sign.IsEmpty());
    EXPECT_EQ(fresh.CalIndex, 0);
    EXPECT_FALSE(fresh.IsValid());

    // Each member gets a value of its own, so one that Init forgot would show up in the comparison
    // with a fresh record.
    QuantityT q;
    q.ID = 3;
    q.FullName = "Weg";
    q.ShortName = "Weg";
    q.Sign = "x";
    q.Units = {"m", "mm"};
    q.Multipliers = {1.0, 1000.0};
    q.CalIndex = 1;
    q.ReferenceCodes = {"R1"};
    q.ReferenceValues = {10.0};
    q.ProportionalIDs = {7, 0};
    q.Init();
    EXPECT_EQ(q, QuantityT());
}

// A record with ID and name but no units is not valid, while one with units and no ID is.
TEST(QuantityT, ValidityDependsOnlyOnUnits) {
    QuantityT q;
    q.ID = 1;
    q.FullName = "Beschleunigung";
    EXPECT_FALSE(q.IsValid());

    QuantityT derived; // a derived variant keeps the empty ID but has units
    derived.Units = {"Ns"};
    derived.Multipliers = {1.0};
    EXPECT_EQ(derived.ID, NoQuantityID);
    EXPECT_TRUE(derived.IsValid());
}

TEST(QuantityT, CopiesShareNothing) {
    QuantityT a;
    a.Units = {"Pa"};
    a.Multipliers = {1.0};
    a.ProportionalIDs = {1};
    // One copy through the constructor and one through assignment, both made before the original
    // is changed.
    QuantityT b(a);
    QuantityT c;
    c = a;
    a.Units[0] = "bar";
    a.Multipliers[0] = 1e-5;
    a.ProportionalIDs.push_back(4);
    for (const QuantityT* copy : {&b, &c}) {
        EXPECT_EQ(copy->Units[0], "Pa");
        EXPECT_EQ(copy->Multipliers[0], 1.0);
        EXPECT_EQ(copy->ProportionalIDs, std::vector<int>{1});
    }
}

// The question goes to the receiver, and its list decides. The lists match those of the
// catalogue's base variants, apart from velocity, which has none here.
TEST(QuantityT, ProportionalityFollowsTheReceiversList) {
    const QuantityT acceleration = MakeQuantity(1, {4, 5, 7, 0});
    const QuantityT force = MakeQuantity(4, {1, 5, 7, 0});
    const QuantityT current = MakeQuantity(8, {7, 0});
    const QuantityT volts = MakeQuantity(7, {8, 7, 0});
    const QuantityT millivolts = MakeQuantity(0, {8, 7, 0});
    const QuantityT velocity = MakeQuantity(2);

    struct Case {
        const QuantityT* self;
        const QuantityT* other;
        int index;
        bool expected;
    };
    // A quantity is proportional to itself at any index tried, even with an empty list. A listed
    // partner counts at other indices too, as force at index 1 shows.
    const Case cases[] = {
        {&acceleration, &acceleration, 0, true},
        {&acceleration, &acceleration, -2, true},
        {&velocity, &velocity, 2, true},
        {&acceleration, &force, 1, true},
        {&acceleration, &current, 0, false},
        {&acceleration, &velocity, 0, false},
        // Not symmetric: velocity lists nobody, acceleration lists the voltages.
        {&velocity, &volts, 0, false},
        {&acceleration, &volts, 1, true},
        // Any quantity counts for a voltage channel, but only at index 0.
        {&volts, &acceleration, 0, true},
        {&volts, &acceleration, 1, false},
        {&millivolts, &velocity, 0, true},
        {&millivolts, &velocity, -1, false},
        {&volts, &current, 2, true}, // 8 is in the voltage's own list
        {&current, &acceleration, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.self->IsProportionalTo(*c.other, c.index), c.expected)
            << "ID " << c.self->ID << " to ID " << c.other->ID << " at index " << c.index;
    }
}

TEST(QuantityT, DecibelReferenceChangesOnlyExactDecibelUnits) {
    QuantityT q;
    q.Units = {"Pa", "dB", "db", "dBs", "dB "};
    // The plain "dB" and "dBs" start with the same factor, so a match on the beginning of the name
    // would be seen.
    q.Multipliers = {1.0, 50000.0, 7.0, 50000.0, 3.0};
    q.CalIndex = 1;
    const QuantityT before = q;

    q.Set_dB_reference(1e-6);
    // Only entry 1 changes, to the reciprocal of the new reference. Names differing in case,
    // suffix or a trailing blank keep their factors.
    EXPECT_EQ(q.Multipliers, (std::vector<double>{1.0, 1.0 / 1e-6, 7.0, 50000.0, 3.0}));
    EXPECT_EQ(q.Units, before.Units);
    EXPECT_EQ(q.CalIndex, 1);

    // Without a decibel unit the call has to leave the whole record as it was.
    QuantityT noDecibel;
    noDecibel.Units = {"N", "kN"};
    noDecibel.Multipliers = {1.0, 0.001};
    const QuantityT unchanged = noDecibel;
    noDecibel.Set_dB_reference(2e-5);
    EXPECT_EQ(noDecibel, unchanged);
}

} // namespace
