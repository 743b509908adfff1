// Filter cancellation: the input through the filters to cancel and then the
// module equals the plain Butterworth high-pass (and its integrations), the
// response equals the plain high-pass's, and the rules of placing the
// cancellations.
#include "../../core/tests/EngineTestSupport.h"
#include "IIRTestSupport.h"
#include "VAZHPCancel.h"
#include "WeightTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

using vaz_test::kDouble;
using vaz_test::kPi;

// Chain of a source, the cancellation filter and a sink that collects its output. The filter and
// the sink are held as plain pointers and never deleted here; the destructor detaches them while
// src still exists.
struct CancelChain {
    CancelChain(double fs, double fc, unsigned char n, unsigned char m, std::vector<int> orders,
                std::vector<double> values)
        : src(fs, 1.0), orders_(std::move(orders)), values_(std::move(values)) {
        // ASSERT macros return from the function and so cannot be used in a constructor; the
        // factory's result is kept in created for the test to check, 1 meaning that a new filter
        // was made. The arrays come from the members because the parameters have already been
        // moved from.
        created = VAZAutoConnect(filter, &src, fc, n, m, static_cast<int>(orders_.size()),
                                 orders_.data(), values_.data());
        sink = new iirtest::Sink(VAZ_DT_DOUBLE);
        EXPECT_EQ(filter->ConnectChildModule(sink, kDouble), 0);
    }
    ~CancelChain() { src.DisconnectAllChildModules(); }
    iirtest::Source src;
    std::vector<int> orders_;
    std::vector<double> values_;
    TVRHPCancelIIR* filter = nullptr;
    iirtest::Sink* sink = nullptr;
    int created = 0;
};

// The digital pole of a first-order high-pass at v Hz (prewarped).
double Pole(double v, double fs) {
    // With t = tan(pi v / fs) the pole is (1 - t) / (1 + t), which lies between -1 and 1 for v
    // between 0 and fs / 2. At fs = 1000, v = 5 gives t = 0.01571 and a pole of 0.96907; v = 20
    // gives 0.88162.
    const double g = -std::tan(kPi * v / fs);
    return (1.0 + g) / (1.0 - g);
}

} // namespace

TEST(HPCancelDesign, CancelsTheFiltersAhead) {
    const auto& ref = weighttest::LoadReference();
    const auto cases = ref.Of("cancel");
    // The fixed count keeps the loop from passing on an empty or shortened reference set.
    ASSERT_EQ(cases.size(), 11u);
    for (const weighttest::Case* c : cases) {
        const std::string name = c->header[0];
        const auto n = static_cast<unsigned char>(c->Num(1));
        const auto m = static_cast<unsigned char>(c->Num(2));
        const double fc = c->Num(3), fs = c->Num(4);
        const auto count = static_cast<std::size_t>(c->Num(5));
        std::vector<int> orders;
        std::vector<double> values;
        for (std::size_t i = 0; i < count; ++i)
            orders.push_back(static_cast<int>(c->Num(6 + i)));
        // The values run to the end of the header because their number differs from count: an
        // order 1 filter takes one value, an order 2 filter two. With count = 2 the orders sit at
        // 6 and 7 and the values start at 8.
        for (std::size_t i = 6 + count; i < c->header.size(); ++i)
            values.push_back(c->Num(i));
        CancelChain chain(fs, fc, n, m, orders, values);
        ASSERT_EQ(chain.created, 1);
        ASSERT_EQ(chain.filter->GetFilterOrder(), n) << name;
        ASSERT_EQ(chain.filter->GetIntegrationOrder(), m) << name;
        // Starts at -1 so that a getter that leaves the count untouched cannot match, not even for
        // a case without filters.
        int heldCount = -1;
        const int* heldOrders = nullptr;
        const double* heldValues = nullptr;
        chain.filter->GetFiltersToCancel(heldCount, heldOrders, heldValues);
        ASSERT_EQ(heldCount, static_cast<int>(count)) << name;

        chain.src.DeliverInFrames(c->Row("sensor"), weighttest::kFrameSizes);
        iirtest::ExpectClose(chain.sink->values, c->Row("output"), 1e-8, name);
        // Each row holds a frequency and the expected amplitude; the tolerance is relative to that
        // amplitude.
        for (const auto& r : c->Rows("resp"))
            EXPECT_NEAR(chain.filter->GetAmplitudeResponse(r[0]), r[1], 1e-8 * r[1])
                << name << " at " << r[0];
    }
}

TEST(HPCancelDesign, WithoutFiltersItReportsWhatTheHighPassReports) {
    // The plain high-pass and the cancellation filter without filters to
    // cancel answer the same, integrations excluded in both.
    struct HpCase {
        unsigned char n, m;
        double fc, fs;
    };
    const HpCase cases[] = {{1, 0, 50.0, 1000.0}, {1, 1, 5.0, 1000.0},  {2, 0, 1000.0, 48000.0},
                            {2, 1, 10.0, 1000.0}, {2, 2, 10.0, 1000.0}, {3, 3, 10.0, 1000.0},
                            {5, 2, 20.0, 2000.0}, {8, 3, 100.0, 8000.0}};
    for (const HpCase& c : cases) {
        iirtest::Source src(c.fs, 10.0);
        auto* hp = new TVRHPIIR;
        auto* cancel = new TVRHPCancelIIR;
        // The casts give both list elements one type, without which the loop's list cannot be
        // deduced. Both filters get the same calls in the same order, so a difference can only
        // come from the filters themselves.
        for (TVRIIR* f : {static_cast<TVRIIR*>(hp), static_cast<TVRIIR*>(cancel)}) {
            ASSERT_EQ(src.ConnectChildModule(f, kDouble), 0);
            ASSERT_EQ(f->SetCutOffFrequency1(c.fc), 0);
            ASSERT_EQ(f->SetFilterOrder(c.n), 0);
            ASSERT_EQ(f->SetIntegrationOrder(c.m), 0);
        }
        ASSERT_EQ(cancel->SetFiltersToCancel(0, nullptr, nullptr), 0);
        std::ostringstream name;
        // The orders are unsigned char and would be streamed as characters without the conversion
        // to int.
        name << "order " << int(c.n) << " integration " << int(c.m);
        EXPECT_NEAR(cancel->GetGain(), hp->GetGain(), 1e-12 * hp->GetGain()) << name.str();
        for (double ratio : {0.05, 0.3, 1.0, 2.5, 10.0}) {
            const double f = c.fc * ratio;
            // Leaves out frequencies close to half the sampling rate. Only the first case gets
            // there: 50 Hz times 10 is 500, above the limit of 450.
            if (f >= 0.45 * c.fs)
                continue;
            const double a = hp->GetAmplitudeResponse(f);
            EXPECT_NEAR(cancel->GetAmplitudeResponse(f), a, 1e-9 * a) << name.str() << " " << f;
            // The added 1e-15 keeps the tolerance above zero where the delay itself is close to
            // zero.
            EXPECT_NEAR(cancel->GetPhaseDelay(f), hp->GetPhaseDelay(f),
                        1e-9 * std::fabs(hp->GetPhaseDelay(f)) + 1e-15)
                << name.str() << " " << f;
            EXPECT_NEAR(cancel->GetGroupDelay(f), hp->GetGroupDelay(f),
                        1e-7 * std::fabs(hp->GetGroupDelay(f)) + 1e-15)
                << name.str() << " " << f;
        }
        src.DisconnectAllChildModules();
    }
}

TEST(HPCancelDesign, NumeratorsOfFirstOrderCancellations) {
    const double fs = 1000.0, v = 5.0, v2 = 20.0;
    const double z = Pole(v, fs), z2 = Pole(v2, fs);
    // One first-order filter, no integration: one zero stays at 0 Hz.
    CancelChain one(fs, 2.0, 2, 0, {1}, {v});
    const double* t = one.filter->GetTaps();
    // The taps are the coefficients of (1 - z q)(1 - q), q being one sample of delay: the zero at
    // z cancels the pole of the filter ahead, the other is the high-pass's own at 0 Hz. For z =
    // 0.96907 they are 1, -1.96907 and 0.96907.
    EXPECT_EQ(t[0], 1.0);
    EXPECT_NEAR(t[1], -z - 1.0, 1e-14);
    EXPECT_NEAR(t[2], z, 1e-14);
    // Two first-order filters share section 0.
    CancelChain two(fs, 2.0, 2, 0, {1, 1}, {v, v2});
    t = two.filter->GetTaps();
    // Both zeros now serve cancellations, (1 - z q)(1 - z2 q), so none is left at 0 Hz in this
    // section. The taps are about -1.85069 and 0.85435.
    EXPECT_NEAR(t[1], -(z + z2), 1e-14);
    EXPECT_NEAR(t[2], z * z2, 1e-14);
    // With an integration the zero at 0 Hz gives way to it.
    CancelChain integ(fs, 2.0, 2, 1, {1}, {v});
    t = integ.filter->GetTaps();
    EXPECT_NEAR(t[1], -z, 1e-14);
    // Only the factor (1 - z q) remains, so the last tap is exactly zero and not merely small.
    EXPECT_EQ(t[2], 0.0);
}

TEST(HPCancelRules, RefusesWhatCannotBePlaced) {
    struct PlaceCase {
        const char* what;
        unsigned char n, m;
        std::vector<int> orders;
        std::vector<double> values;
    };
    // A high-pass of order n has n zeros at 0 Hz. Each filter to cancel uses up as many as its
    // order and each integration one more, and every case here asks for more than n: order 3 with
    // two integrations and a second-order filter needs 4.
    const PlaceCase cases[] = {
        {"second order on order 1", 1, 0, {2}, {8.0, 0.4}},
        {"cancel and integrate on order 1", 1, 1, {1}, {8.0}},
        {"second order on the first-order section", 3, 0, {2, 2}, {8.0, 0.4, 9.0, 0.4}},
        {"pair on the first-order section", 3, 0, {2, 1, 1}, {8.0, 0.4, 5.0, 6.0}},
        {"integration beyond the sections", 2, 2, {1}, {8.0}},
        {"two integrations on the first-order section", 3, 2, {2}, {8.0, 0.4}},
        {"more filters than the order", 2, 0, {1, 1, 1}, {1.0, 2.0, 3.0}},
    };
    for (const PlaceCase& c : cases) {
        iirtest::Source src(1000.0, 10.0);
        auto* f = new TVRHPCancelIIR;
        ASSERT_EQ(src.ConnectChildModule(f, kDouble), 0);
        ASSERT_EQ(f->SetCutOffFrequency1(2.0), 0);
        ASSERT_EQ(f->SetFilterOrder(c.n), 0);
        ASSERT_EQ(f->SetIntegrationOrder(c.m), 0);
        // Taken with the integrations already in place, so the later comparison shows that the
        // refused call left the working design alone.
        const double gain = f->GetGain();
        EXPECT_EQ(f->SetFiltersToCancel(static_cast<int>(c.orders.size()), c.orders.data(),
                                        c.values.data()),
                  -100)
            << c.what;
        int count = -1;
        const int* orders = nullptr;
        const double* values = nullptr;
        f->GetFiltersToCancel(count, orders, values);
        // A refused list is not stored: the count is 0 and the pointer keeps the null it was
        // given.
        EXPECT_EQ(count, 0) << c.what;
        EXPECT_EQ(orders, nullptr) << c.what;
        EXPECT_EQ(f->GetGain(), gain) << c.what;
        src.DisconnectAllChildModules();
    }
}

TEST(HPCancelRules, StoredFiltersThatNoLongerFitKeepThePreviousDesign) {
    CancelChain chain(1000.0, 2.0, 2, 0, {1}, {5.0});
    const double gain = chain.filter->GetGain();
    // One zero for the cancellation, one left for an integration...
    EXPECT_EQ(chain.filter->SetIntegrationOrder(1), 0);
    const double integrating = chain.filter->GetGain();
    // Shows that the design really changed; otherwise the check after the refused order 2 could
    // not tell the previous design from the first one.
    EXPECT_NE(integrating, gain);
    // ...but not for two.
    EXPECT_EQ(chain.filter->SetIntegrationOrder(2), -100);
    EXPECT_EQ(chain.filter->GetGain(), integrating);
    // The setter stores the requested order although it fails, so the getter reports 2 while the
    // gain still belongs to the design with one integration.
    EXPECT_EQ(chain.filter->GetIntegrationOrder(), 2);

    // An order other than 1 or 2 is stored and fails every design.
    CancelChain odd(1000.0, 2.0, 2, 0, {}, {});
    const int bad[] = {3};
    // Returns the same -100 as a list that cannot be placed, but this one is kept, so the return
    // value alone does not tell whether the filters were stored.
    EXPECT_EQ(odd.filter->SetFiltersToCancel(1, bad, nullptr), -100);
    int count = 0;
    const int* orders = nullptr;
    const double* values = nullptr;
    odd.filter->GetFiltersToCancel(count, orders, values);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(orders[0], 3);
    EXPECT_EQ(odd.filter->SetCutOffFrequency1(4.0), -100);
    // The new cut-off is stored as well, although no design could be made for it.
    EXPECT_EQ(odd.filter->GetCutOffFrequency1(), 4.0);
}

TEST(HPCancelRules, ArgumentsCutOffsAndPassThrough) {
    const auto& ref = weighttest::LoadReference();
    CancelChain chain(1000.0, 2.0, 2, 0, {}, {});
    EXPECT_EQ(chain.filter->SetFiltersToCancel(-1, nullptr, nullptr), -100);
    const int one[] = {1};
    // An order 1 filter needs a value; without the array the call fails and, as the count below
    // shows, stores nothing.
    EXPECT_EQ(chain.filter->SetFiltersToCancel(1, one, nullptr), -100);
    // Without filters the pointers stay as they were.
    int count = -1;
    const int sentinel = 7;
    const int* orders = &sentinel;
    const double* values = nullptr;
    chain.filter->GetFiltersToCancel(count, orders, values);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(orders, &sentinel);

    // The call succeeds but has no effect: the second cut-off still reads 0 and the first stays at
    // 2.
    EXPECT_EQ(chain.filter->SetCutOffFrequency2(123.0), 0);
    EXPECT_EQ(chain.filter->GetCutOffFrequency2(), 0.0);
    EXPECT_EQ(chain.filter->GetCutOffFrequency1(), 2.0);
    // 500 Hz is half the sampling rate and already out of range. Unlike a valid cut-off whose
    // design fails, these two are not stored.
    EXPECT_EQ(chain.filter->SetCutOffFrequency1(500.0), -100);
    EXPECT_EQ(chain.filter->SetCutOffFrequency1(-1.0), -100);
    EXPECT_EQ(chain.filter->GetCutOffFrequency1(), 2.0);

    // A cut-off of 0 switches the filter to pass-through.
    EXPECT_EQ(chain.filter->SetCutOffFrequency1(0.0), -105);
    EXPECT_FALSE(chain.filter->IsFilterActive());
    chain.src.Deliver(ref.input);
    // Compared exactly: pass-through must not alter a single bit.
    EXPECT_EQ(chain.sink->values, ref.input);
    EXPECT_EQ(chain.filter->GetAmplitudeResponse(1.0), 1.0);
}

TEST(HPCancelFactory, ReusesMatchingFilters) {
    iirtest::Source src(1000.0, 10.0);
    const int orders[] = {2};
    const double values[] = {8.0, 0.41836};
    const double close[] = {8.0005, 0.41836};
    const double far[] = {8.01, 0.41836};
    TVRHPCancelIIR *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *e = nullptr;
    EXPECT_EQ(VAZAutoConnect(a, &src, 2.0, 2, 0, 1, orders, values), 1);
    // The cut-off may differ by 0.015 here and the cancelled filter's frequency by 0.0005, and a
    // is still reused. Below, a difference of 0.01 in that frequency is enough for a new filter,
    // so the cut-off is matched more loosely.
    EXPECT_EQ(VAZAutoConnect(b, &src, 2.015, 2, 0, 1, orders, close), 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(VAZAutoConnect(c, &src, 2.0, 2, 0, 1, orders, far), 1);
    // An empty list matches neither a nor c, so a new filter is made, which the next call then
    // finds.
    EXPECT_EQ(VAZAutoConnect(d, &src, 2.0, 2, 0, 0, nullptr, nullptr), 1);
    EXPECT_EQ(VAZAutoConnect(e, &src, 2.0, 2, 0, 0, nullptr, nullptr), 0);
    EXPECT_EQ(d, e);
    EXPECT_EQ(a->GetType(), 317u);
    src.DisconnectAllChildModules();
}
