/*
 * Builds chains of filters, integrators and differentiators below a head module and compares them
 * with lists of short stage texts. A builder connects its stages one below the other and returns
 * the last; Walk follows the child lists and has Describe turn each stage into text, while Last
 * finds the end of the chain to compare with the returned pointer. Other tests check which stages
 * repeated calls share and which sensor descriptions yield a correction record. The fixture starts
 * the sync manager before a test body runs and shuts it down afterwards.
 */
#include "InputTestSupport.h"
#include "QuantityDB.h"
#include "Sensor.h"
#include "VAZChainBuilders.h"
#include "VAZHPCancel.h"
#include "VAZIIR.h"
#include "VAZInput.h"
#include "VAZIntDiff.h"
#include "VAZSpecWeight.h"
#include "VAZSync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double kHigh = 10.0; // high-pass corner of the band
constexpr double kLow = 200.0; // low-pass corner of the band

// The head of the chains: a channel-input-like module at 1000 Hz (type 0,
// so the deletion cascade stops here).
class ChainRoot : public VAZModule {
public:
    // Native input and output have the same type. The default suits the time domain chains, and
    // the spectral test passes a complex type instead.
    explicit ChainRoot(VAZDataTypeT output = VAZ_DT_DOUBLE) {
        SetNativeInput(output);
        SetNativeOutput(output);
        SetRBUsage(RB_NONE);
        SetSampleRate(1000.0);
        SetFrameRate(10.0);
    }
    // Unlinks the chain while the root still exists, so a test that ends early on a failed
    // assertion needs no cleanup of its own.
    ~ChainRoot() override { DisconnectAllChildModules(); }
};

// The %g format drops trailing zeros, so 200.0 becomes "200" and matches the expected texts;
// std::to_string would give "200.000000".
std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// One stage as the tests name it: the class and what it holds.
std::string Describe(VAZModule* m) {
    // The type number decides which class the pointer is cast to, and the cast result is used
    // unchecked, so each number must belong to the class named in its branch.
    switch (m->GetType()) {
    case VAZModuleType::TVRTPIIR: {
        auto* f = dynamic_cast<TVRTPIIR*>(m);
        return "LP " + Num(f->GetCutOffFrequency1()) + " o" + std::to_string(f->GetFilterOrder());
    }
    case VAZModuleType::TVRHPIIR: {
        auto* f = dynamic_cast<TVRHPIIR*>(m);
        return "HP " + Num(f->GetCutOffFrequency1()) + " o" + std::to_string(f->GetFilterOrder()) +
               " i" + std::to_string(f->GetIntegrationOrder());
    }
    case VAZModuleType::TVRHPCancelIIR: {
        auto* f = dynamic_cast<TVRHPCancelIIR*>(m);
        int count = 0;
        const int* orders = nullptr;
        const double* values = nullptr;
        // The call fills in the count and points to the module's own arrays, which are not freed
        // here. Only the orders enter the text: "Cancel 10 o4 i1 [2]" is a corner of 10, order 4,
        // one integration, and one cancelled filter of order 2.
        f->GetFiltersToCancel(count, orders, values);
        std::string text = "Cancel " + Num(f->GetCutOffFrequency1()) + " o" +
                           std::to_string(f->GetFilterOrder()) + " i" +
                           std::to_string(f->GetIntegrationOrder());
        for (int k = 0; k < count; ++k)
            text += " [" + std::to_string(orders[k]) + "]";
        return text;
    }
    case VAZModuleType::VAZInt:
        return "Int";
    case VAZModuleType::VAZDiff:
        return "Diff";
    case VAZModuleType::VAZIntF:
        return "IntF";
    case VAZModuleType::VAZDiffF:
        return "DiffF";
    case VAZModuleType::VAZWeightF: {
        auto* w = dynamic_cast<VAZWeightF*>(m);
        int count = 0;
        const int* orders = nullptr;
        const double* values = nullptr;
        w->GetFiltersToCancel(count, orders, values);
        return "WeightF t" + std::to_string(w->GetTimeIndex()) + " c" + std::to_string(count);
    }
    default:
        // An unexpected stage still gets a text, so the comparison fails with a readable entry.
        return "type " + std::to_string(m->GetType());
    }
}

// The stages from below the root down to the last one, walking the child
// lists: every stage must have exactly one child on the way.
std::vector<std::string> Walk(VAZModule& root) {
    std::vector<std::string> stages;
    const VAZModule* at = &root;
    while (!at->GetConnectedModuleList().empty()) {
        // This has to be an EXPECT, since ASSERT macros need a function that returns void. After a
        // branch the walk goes on with the first child.
        EXPECT_EQ(at->GetConnectedModuleList().size(), 1u) << "branch below " << stages.size();
        VAZModule* next = at->GetConnectedModuleList().front().module;
        stages.push_back(Describe(next));
        at = next;
    }
    return stages;
}

// The last stage of the single chain below the root (the root itself when
// there is none).
VAZModule* Last(VAZModule& root) {
    VAZModule* at = &root;
    while (!at->GetConnectedModuleList().empty())
        at = at->GetConnectedModuleList().front().module;
    return at;
}

using Stages = std::vector<std::string>;

class ChainBuildersTest : public ::testing::Test {
protected:
    // The roots are locals of the test bodies, so their chains are unlinked before TearDown shuts
    // the manager down.
    void SetUp() override { SyncManagerT::StartUp(); }
    void TearDown() override { SyncManagerT::ShutDown(); }
};

TEST_F(ChainBuildersTest, LowPassAndHighPassBuilders) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        VAZModule* (*build)(VAZModule*);
        Stages stages;
    };
    // With order 2 and 3 integrations, the high-pass takes 2, one "Int" stage does the third, and
    // a first-order high-pass at 1 follows against drift. With order 2 and 2 integrations no "Int"
    // is needed, but the count has reached the order, so the drift stage still follows. With order
    // 4 and 2 integrations the filter has order to spare and stands alone.
    const Case cases[] = {
        {"lp order 3", [](VAZModule* p) { return VAZConnectTP(p, 100.0, 3); }, {"LP 100 o3"}},
        // Order 0 still asks for a low-pass, which keeps its own order.
        {"lp-diff order 0",
         [](VAZModule* p) { return VAZConnectTPDiff(p, 100.0, 0, 1); },
         {"LP 100 o2", "Diff"}},
        {"lp-diff two",
         [](VAZModule* p) { return VAZConnectTPDiff(p, 100.0, 4, 2); },
         {"LP 100 o4", "Diff", "Diff"}},
        // The high-pass absorbs as many integrations as its order allows.
        {"hp-int absorbed",
         [](VAZModule* p) { return VAZConnectHPInt(p, 10.0, 4, 2); },
         {"HP 10 o4 i2"}},
        {"hp-int beyond the order",
         [](VAZModule* p) { return VAZConnectHPInt(p, 10.0, 2, 3); },
         {"HP 10 o2 i2", "Int", "HP 1 o1 i0"}},
        {"hp-int as many as the order",
         [](VAZModule* p) { return VAZConnectHPInt(p, 10.0, 2, 2); },
         {"HP 10 o2 i2", "HP 1 o1 i0"}},
        {"hp-int none",
         [](VAZModule* p) { return VAZConnectHPInt(p, 10.0, 2, 0); },
         {"HP 10 o2 i0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own root, since filters are shared between calls on the same parent
        // and stages of an earlier case would show up in the walk.
        ChainRoot root;
        VAZModule* last = c.build(&root);
        EXPECT_EQ(Walk(root), c.stages);
        EXPECT_EQ(last, Last(root));
    }
}

TEST_F(ChainBuildersTest, NothingIsBuiltForOrderZeroNegativeCountsOrNoParent) {
    ChainRoot root;
    // Order 0 gives back the parent, so a caller can go on connecting to the result. A negative
    // count gives null. Neither leaves anything connected.
    EXPECT_EQ(VAZConnectTP(&root, 100.0, 0), &root);
    EXPECT_EQ(VAZConnectTPDiff(&root, 100.0, 2, -1), nullptr);
    EXPECT_EQ(VAZConnectHPInt(&root, 10.0, 2, -1), nullptr);
    EXPECT_TRUE(root.GetConnectedModuleList().empty());

    EXPECT_EQ(VAZConnectTPDiff(nullptr, 100.0, 2, 1), nullptr);
    EXPECT_EQ(VAZConnectHPInt(nullptr, 10.0, 2, 1), nullptr);
    EXPECT_EQ(VAZConnectBPIntDiff(nullptr, kHigh, kLow, 2, 1), nullptr);
    EXPECT_EQ(VAZConnectBPIntDiff(nullptr, kHigh, kLow, 2, 1, GetSensorCorrection(nullptr)),
              nullptr);
    EXPECT_EQ(VAZConnectBPIntDiff_Corrected(nullptr, kHigh, kLow, 2, 1), nullptr);
}

// The band pass: low-pass and differentiators first, then high-pass and
// integrations, with or without the cancellation of a sensor's high-pass.
TEST_F(ChainBuildersTest, BandPassChains) {
    // The record holds a filter count, one order per filter, and the values: two for the filter of
    // order 2 and one for the filter of order 1 below.
    const int sensorOrders[] = {2};
    const double sensorValues[] = {8.0, 0.41836};
    const SensorCorrectionParametersT velocity{1, sensorOrders, sensorValues};
    const int firstOrder[] = {1};
    const double firstValues[] = {5.0};
    const SensorCorrectionParametersT single{1, firstOrder, firstValues};
    const SensorCorrectionParametersT none{};

    struct Case {
        const char* name;
        unsigned char order;
        signed char timeIndex;
        // Selects the overload, which a null pointer alone could not express. Order 0 without
        // integrations builds three stages in the plain form but none in the form that takes a
        // null record.
        bool withCorrection;
        const SensorCorrectionParametersT* correction;
        Stages stages;
    };
    // The sensor's order comes off what the cancelling filter can integrate. With order 4 and a
    // sensor of order 2, two integrations fit: +1 is absorbed as i1 with room left, while +3 gives
    // i2, a drift high-pass, one "Int" and another drift high-pass. With order 2 nothing is left,
    // so the single integration becomes a stage of its own. Below the sensor's order, the
    // cancelling filter works at 1 with order 2, and the wanted high-pass follows separately if
    // its order is not 0. Differentiators come before the high-pass in either form.
    const Case cases[] = {
        {"order 4, +2", 4, 2, false, nullptr, {"LP 200 o4", "HP 10 o4 i2"}},
        {"order 1, +2", 1, 2, false, nullptr, {"LP 200 o1", "HP 10 o1 i1", "Int", "HP 1 o1 i0"}},
        {"order 2, -1", 2, -1, false, nullptr, {"LP 200 o2", "Diff", "HP 10 o2 i0"}},
        // Both filters refuse order 0 and keep order 2; 0 integrations are
        // not fewer than order 0, so the drift high-pass follows.
        {"order 0, 0", 0, 0, false, nullptr, {"LP 200 o2", "HP 10 o2 i0", "HP 1 o1 i0"}},
        // With a correction record, or none.
        {"null correction, order 0", 0, 0, true, nullptr, {}},
        {"empty correction, order 0, +1", 0, 1, true, &none, {"Int", "HP 1 o1 i0"}},
        {"null correction, order 2, +1", 2, 1, true, nullptr, {"LP 200 o2", "HP 10 o2 i1"}},
        {"velocity, order 2, +1",
         2,
         1,
         true,
         &velocity,
         {"LP 200 o2", "Cancel 10 o2 i0 [2]", "HP 1 o1 i0", "Int", "HP 1 o1 i0"}},
        {"velocity, order 4, +1", 4, 1, true, &velocity, {"LP 200 o4", "Cancel 10 o4 i1 [2]"}},
        {"velocity, order 4, +3",
         4,
         3,
         true,
         &velocity,
         {"LP 200 o4", "Cancel 10 o4 i2 [2]", "HP 1 o1 i0", "Int", "HP 1 o1 i0"}},
        {"velocity, order 1, 0",
         1,
         0,
         true,
         &velocity,
         {"LP 200 o1", "Cancel 1 o2 i0 [2]", "HP 10 o1 i0"}},
        {"velocity, order 1, +1",
         1,
         1,
         true,
         &velocity,
         {"LP 200 o1", "Cancel 1 o2 i0 [2]", "HP 10 o1 i1", "HP 1 o1 i0"}},
        {"velocity, order 2, -2",
         2,
         -2,
         true,
         &velocity,
         {"LP 200 o2", "Diff", "Diff", "Cancel 10 o2 i0 [2]", "HP 1 o1 i0"}},
        {"velocity, order 0, +1",
         0,
         1,
         true,
         &velocity,
         {"Cancel 1 o2 i0 [2]", "HP 1 o1 i0", "Int", "HP 1 o1 i0"}},
        {"first-order sensor, order 3, 0",
         3,
         0,
         true,
         &single,
         {"LP 200 o3", "Cancel 10 o3 i0 [1]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChainRoot root;
        VAZModule* last =
            c.withCorrection
                ? VAZConnectBPIntDiff(&root, kHigh, kLow, c.order, c.timeIndex, c.correction)
                : VAZConnectBPIntDiff(&root, kHigh, kLow, c.order, c.timeIndex);
        EXPECT_EQ(Walk(root), c.stages);
        EXPECT_EQ(last, Last(root));
    }
}

// Filter stages are shared between calls; integrators, and so everything
// after them, are not.
TEST_F(ChainBuildersTest, RepeatedChainsShareTheirFiltersUpToTheIntegrators) {
    ChainRoot root;
    // Order 1 with two integrations is used because it needs an "Int" stage after the filters,
    // which is where the chains part.
    VAZModule* first = VAZConnectBPIntDiff(&root, kHigh, kLow, 1, 2);
    VAZModule* second = VAZConnectBPIntDiff(&root, kHigh, kLow, 1, 2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // Follows the parent links upwards and inserts at the front, so index 0 is the root and the
    // two paths can be compared position by position.
    auto path = [](VAZModule* m) {
        std::vector<VAZModule*> up;
        for (; m != nullptr; m = m->GetParent())
            up.insert(up.begin(), m);
        return up;
    };
    const std::vector<VAZModule*> a = path(first), b = path(second);
    ASSERT_EQ(a.size(), 5u); // root, LP, HP, Int, drift HP
    ASSERT_EQ(b.size(), 5u);
    EXPECT_EQ(a[1], b[1]);
    EXPECT_EQ(a[2], b[2]);
    EXPECT_NE(a[3], b[3]);
    // The shared high-pass carries one integrator for each call, so a change to that filter would
    // affect both chains.
    EXPECT_EQ(a[2]->GetConnectedModuleList().size(), 2u);

    // A differentiator is shared like a filter.
    VAZModule* d1 = VAZConnectTPDiff(&root, kLow, 1, 1);
    // A module has one parent, so getting the same differentiator twice also means that the
    // low-pass above it is shared.
    VAZModule* d2 = VAZConnectTPDiff(&root, kLow, 1, 1);
    EXPECT_EQ(d1, d2);
}

TEST_F(ChainBuildersTest, SpectralIntegrationAndDifferentiation) {
    const int sensorOrders[] = {2};
    const double sensorValues[] = {8.0, 0.41836};
    const SensorCorrectionParametersT velocity{1, sensorOrders, sensorValues};
    struct Case {
        const char* name;
        // The builders take the correction record even where they ignore it, so that the loop can
        // call them alike.
        VAZModule* (*build)(VAZModule*, const SensorCorrectionParametersT*);
        Stages stages;
    };
    // The form with two arguments adds one stage per step: 2 gives two integrators, -1 one
    // differentiator, and 0 returns the parent itself. Passing a third argument, even null, gives
    // a single weighting stage that covers the whole count along with the correction, so -2
    // without a record reads "t-2 c0".
    const Case cases[] = {
        {"twice integrated",
         [](VAZModule* p, const SensorCorrectionParametersT*) { return VAZConnectFIntDiff(p, 2); },
         {"IntF", "IntF"}},
        {"differentiated",
         [](VAZModule* p, const SensorCorrectionParametersT*) { return VAZConnectFIntDiff(p, -1); },
         {"DiffF"}},
        {"neither",
         [](VAZModule* p, const SensorCorrectionParametersT*) { return VAZConnectFIntDiff(p, 0); },
         {}},
        {"weighting with correction",
         [](VAZModule* p, const SensorCorrectionParametersT* c) {
             return VAZConnectFIntDiff(p, 1, c);
         },
         {"WeightF t1 c1"}},
        {"weighting without correction",
         [](VAZModule* p, const SensorCorrectionParametersT*) {
             return VAZConnectFIntDiff(p, -2, nullptr);
         },
         {"WeightF t-2 c0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChainRoot spectrum(VAZ_DT_COMPLEX_FLOAT);
        VAZModule* last = c.build(&spectrum, &velocity);
        EXPECT_EQ(Walk(spectrum), c.stages);
        EXPECT_EQ(last, Last(spectrum));
    }
}

// Which sensors get the built-in correction.
class SensorCorrectionTest : public ChainBuildersTest {
protected:
    // Sets up the one sensor anew and connects it to the input again, so a test can call this
    // repeatedly. The catalogue is set before the quantity is chosen from it.
    const SensorCorrectionParametersT* For(int quantityID, const char* type) {
        sensor.SetQuantityDB(&catalogue);
        sensor.SetQuantityID(quantityID, true);
        sensor.SetType(type);
        input.ConnectSensor(&sensor);
        return GetSensorCorrection(&input);
    }
    // The input is a fixture member and still exists during TearDown, unlike the local roots
    // above. Its chain must therefore be taken down by hand before the base class shuts the sync
    // manager down.
    void TearDown() override {
        input.DisconnectAllChildModules();
        ChainBuildersTest::TearDown();
    }
    // Members are destroyed in reverse order, so the input goes first, while the sensor and the
    // device it was connected to still exist.
    QuantityDBT catalogue;
    Sensor sensor;
    ScriptedDeviceT<> device;
    VAZInput input;
};

TEST_F(SensorCorrectionTest, VelocitySensorsNamedByTheirDescription) {
    struct Case {
        int quantity;
        const char* type;
        bool corrected;
    };
    // The letters "VS" may stand anywhere and in either case. After them come optional separators,
    // then optional zeros, then 68 or 69. "Geophone VS-0069 B" fits, while "VS 10 68" does not,
    // because the 1 interrupts the gap. The description counts only for quantity 2, so the same
    // text under quantity 1 or 3 gives no record.
    const Case cases[] = {
        {2, "VS-068", true},     {2, "vs68", true},
        {2, "VS 69", true},      {2, "Geophone VS-0069 B", true},
        {2, "VS\t00-68", false}, // the zeros are not at the end of the gap
        {2, "VS 10 68", false},  {2, "68 VS", false},
        {2, "VS 70", false},     {2, "VS-", false},
        {2, "", false},          {1, "VS-068", false}, // acceleration
        {3, "VS-068", false},                          // displacement
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const SensorCorrectionParametersT* got = For(c.quantity, c.type);
        // No record means a null pointer, so the field checks below have to be skipped.
        if (!c.corrected) {
            EXPECT_EQ(got, nullptr);
            continue;
        }
        ASSERT_NE(got, nullptr);
        ASSERT_EQ(got->count, 1);
        EXPECT_EQ(got->orders[0], 2);
        EXPECT_DOUBLE_EQ(got->values[0], 8.0);
        EXPECT_DOUBLE_EQ(got->values[1], 0.41836);
    }
    EXPECT_EQ(GetSensorCorrection(nullptr), nullptr);
}

TEST_F(SensorCorrectionTest, CorrectedBandPassUsesTheInputsSensor) {
    BindInput(input, device, 0, 1000.0);
    ASSERT_NE(For(2, "VS-068"), nullptr);
    // This form takes no record and looks it up from the input's sensor. The chain must equal the
    // one built above for order 4 and +1 with the record passed explicitly.
    VAZModule* last = VAZConnectBPIntDiff_Corrected(&input, kHigh, kLow, 4, 1);
    EXPECT_EQ(Walk(input), (Stages{"LP 200 o4", "Cancel 10 o4 i1 [2]"}));
    EXPECT_EQ(last, Last(input));
    // The next chain needs a different high-pass below the same low-pass. Without this step the
    // low-pass would have two children, and the walk would report a branch.
    input.DisconnectAllChildModules();

    // The same description under quantity 1 yields no record, so an ordinary high-pass takes the
    // place of the cancelling one and absorbs the integration itself.
    For(1, "VS-068");
    VAZConnectBPIntDiff_Corrected(&input, kHigh, kLow, 4, 1);
    EXPECT_EQ(Walk(input), (Stages{"LP 200 o4", "HP 10 o4 i1"}));
    input.DisconnectAllChildModules();
}

} // namespace
