// Spectral weightings: weights against the analogue responses (scipy's freqs
// and the human-vibration standards), the caching of the weights, the
// failure of a missing weighting, integration and differentiation, and the
// factories.
#include "../../core/tests/EngineTestSupport.h"
#include "VAZSpecWeight.h"
#include "WeightTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>

namespace {

using Cf = std::complex<float>;
using vaz_test::kPi;

// An endpoint that records the last spectrum of one data type.
class SpecSink : public VAZModule {
public:
    explicit SpecSink(VAZDataTypeT reads) : reads_(reads) {
        SetType(VAZModuleType::VAZEndpointFreq);
        SetNativeInput(reads);
        SetRBUsage(RB_NONE);
    }
    int SignalProcessing() override {
        if (VAZModule::SignalProcessing() < 0)
            return -2;
        ++passes;
        const unsigned int n = GetParentsOBNumValuesAvailable();
        real.clear();
        cplx.clear();
        const void* in = GetParentsOutBuffer(reads_);
        for (unsigned int i = 0; in != nullptr && i < n; ++i) {
            if (reads_ == VAZ_DT_FLOAT)
                real.push_back(static_cast<const float*>(in)[i]);
            else
                cplx.push_back(static_cast<const Cf*>(in)[i]);
        }
        return 0;
    }
    int passes = 0;
    std::vector<float> real;
    std::vector<Cf> cplx;

private:
    VAZDataTypeT reads_;
};

// Spectrum source -> module under test -> sink; the graph below the source
// is torn down at the end.
template <class M> struct SpecChain {
    SpecChain(unsigned int lines, double df, VAZDataTypeT type, M* module = nullptr)
        : src(lines, df, type), module(module != nullptr ? module : new M) {
        EXPECT_EQ(src.ConnectChildModule(this->module, VAZDataTypeBit(type)), 0);
        sink = new SpecSink(type);
        EXPECT_EQ(this->module->ConnectChildModule(sink, VAZDataTypeBit(type)), 0);
    }
    ~SpecChain() { src.DisconnectAllChildModules(); }
    weighttest::SpectrumSource src;
    M* module;
    SpecSink* sink = nullptr;
};

std::vector<float> Ones(unsigned int n) {
    return std::vector<float>(n, 1.0f);
}

std::vector<Cf> ComplexOnes(unsigned int n) {
    return std::vector<Cf>(n, Cf(1.0f, 0.0f));
}

// Counts the weight calculations of a plain complex weighting.
class CountingWeight : public VAZWeightFBase<VAZ_DT_COMPLEX_FLOAT> {
public:
    CountingWeight() { SetType(VAZModuleType::VAZWeightF); }
    int CalculateWeights(double df, unsigned int n) override {
        ++calculations;
        for (unsigned int k = 0; k < n; ++k)
            weights[k] = Cf(static_cast<float>(k * df), 1.0f);
        return 0;
    }
    int calculations = 0;
};

} // namespace

TEST(SpecWeight8041, WeightsOfTheCompleteWeightings) {
    const auto& ref = weighttest::LoadReference();
    const auto cases = ref.Of("spec8041");
    ASSERT_EQ(cases.size(), 10u);
    for (const weighttest::Case* c : cases) {
        const auto type = static_cast<unsigned char>(c->Num(0));
        const double df = c->Num(1);
        const auto n = static_cast<unsigned int>(c->Num(2));
        SpecChain<VAZWeight8041> chain(n, df, VAZ_DT_FLOAT);
        EXPECT_EQ(chain.module->SetFilterType(type), 0);
        chain.src.Deliver(Ones(n));
        const std::vector<double>& expected = c->Row("weights");
        ASSERT_EQ(chain.sink->real.size(), expected.size()) << int(type);
        EXPECT_EQ(chain.sink->real[0], 0.0f);
        for (unsigned int k = 1; k < n; ++k)
            ASSERT_NEAR(chain.sink->real[k], expected[k], 1e-6 * expected[k] + 1e-30)
                << int(type) << " line " << k;
    }
}

TEST(SpecWeight8041, ReferenceValuesOfWkAndWd) {
    struct RefValue {
        unsigned char type;
        unsigned int line;
        double value;
    };
    const RefValue values[] = {{10, 1, 0.4825}, {10, 10, 0.9884}, {4, 1, 1.0110}, {4, 4, 0.5119}};
    for (const RefValue& v : values) {
        SpecChain<VAZWeight8041> chain(16, 1.0, VAZ_DT_FLOAT);
        chain.module->SetFilterType(v.type);
        chain.src.Deliver(Ones(16));
        ASSERT_EQ(chain.sink->real.size(), 16u);
        EXPECT_NEAR(chain.sink->real[v.line], v.value, 0.00005) << int(v.type) << " " << v.line;
    }
}

TEST(SpecWeight8041, NoWeightingFailsEveryFrameUntilATypeIsSet) {
    for (unsigned char type : {0, 1, 8, 11, 13}) {
        SpecChain<VAZWeight8041> chain(16, 1.0, VAZ_DT_FLOAT);
        EXPECT_EQ(chain.module->SetFilterType(type), 0);
        for (int frame = 0; frame < 2; ++frame) {
            chain.src.Deliver(Ones(16));
            EXPECT_EQ(chain.module->SignalProcessing(), -105);
            EXPECT_EQ(chain.module->GetWeightCount(), 0u);
        }
        EXPECT_EQ(chain.sink->passes, 0) << int(type);
        EXPECT_EQ(chain.module->SetFilterType(10), 0);
        chain.src.Deliver(Ones(16));
        EXPECT_EQ(chain.sink->passes, 1);
        EXPECT_NEAR(chain.sink->real[1], 0.4825, 0.00005);
    }
}

TEST(SpecWeightF, WeightsCancelAndIntegrateOrDifferentiate) {
    const auto& ref = weighttest::LoadReference();
    const auto cases = ref.Of("specf");
    ASSERT_EQ(cases.size(), 6u);
    for (const weighttest::Case* c : cases) {
        const int p = static_cast<int>(c->Num(0));
        const double df = c->Num(1);
        const auto n = static_cast<unsigned int>(c->Num(2));
        const auto count = static_cast<std::size_t>(c->Num(3));
        std::vector<int> orders;
        std::vector<double> values;
        for (std::size_t i = 0; i < count; ++i)
            orders.push_back(static_cast<int>(c->Num(4 + i)));
        for (std::size_t i = 4 + count; i < c->header.size(); ++i)
            values.push_back(c->Num(i));
        SpecChain<VAZWeightF> chain(n, df, VAZ_DT_COMPLEX_FLOAT);
        EXPECT_EQ(chain.module->SetTimeIndex(p), 0);
        EXPECT_EQ(
            chain.module->SetFiltersToCancel(static_cast<int>(count), orders.data(), values.data()),
            0);
        // A spectrum of 1 + 2j shows the complex product.
        chain.src.Deliver(std::vector<Cf>(n, Cf(1.0f, 2.0f)));
        const std::vector<double>& w = c->Row("cweights");
        ASSERT_EQ(chain.sink->cplx.size(), n);
        for (unsigned int k = 0; k < n; ++k) {
            const std::complex<double> expected =
                std::complex<double>(w[2 * k], w[2 * k + 1]) * std::complex<double>(1.0, 2.0);
            const std::complex<double> actual(chain.sink->cplx[k]);
            ASSERT_LE(std::abs(actual - expected), 1e-6 * std::abs(expected) + 1e-30)
                << "time index " << p << " line " << k;
        }
    }
}

TEST(SpecWeightF, LineZeroAndSkippedOrders) {
    // Line 0: 1 with neither filters nor time index, else 0.
    SpecChain<VAZWeightF> plain(8, 1.0, VAZ_DT_COMPLEX_FLOAT);
    plain.src.Deliver(ComplexOnes(8));
    EXPECT_EQ(plain.sink->cplx[0], Cf(1.0f, 0.0f));
    EXPECT_EQ(plain.sink->cplx[5], Cf(1.0f, 0.0f));

    // With time index -2 line k gets -(2 pi k df)^2.
    EXPECT_EQ(plain.module->SetTimeIndex(-2), 0);
    plain.src.Deliver(ComplexOnes(8));
    EXPECT_EQ(plain.sink->cplx[0], Cf(0.0f, 0.0f));
    EXPECT_NEAR(plain.sink->cplx[3].real(), -std::pow(2.0 * kPi * 3.0, 2.0), 1e-4);
    EXPECT_NEAR(plain.sink->cplx[3].imag(), 0.0, 1e-4);

    // A filter of order 3 carries no values and changes nothing.
    SpecChain<VAZWeightF> with(8, 0.5, VAZ_DT_COMPLEX_FLOAT);
    SpecChain<VAZWeightF> without(8, 0.5, VAZ_DT_COMPLEX_FLOAT);
    const int ordersWith[] = {3, 1};
    const int ordersWithout[] = {1};
    const double values[] = {2.0};
    EXPECT_EQ(with.module->SetFiltersToCancel(2, ordersWith, values), 0);
    EXPECT_EQ(without.module->SetFiltersToCancel(1, ordersWithout, values), 0);
    with.src.Deliver(ComplexOnes(8));
    without.src.Deliver(ComplexOnes(8));
    EXPECT_EQ(with.sink->cplx, without.sink->cplx);
    EXPECT_EQ(with.sink->cplx[0], Cf(0.0f, 0.0f));
}

TEST(SpecWeightF, SettersRefuseBadArguments) {
    VAZWeightF w;
    EXPECT_EQ(w.SetTimeIndex(3), -100);
    EXPECT_EQ(w.SetTimeIndex(-3), -100);
    EXPECT_EQ(w.GetTimeIndex(), 0);
    EXPECT_EQ(w.SetFiltersToCancel(-1, nullptr, nullptr), -100);
    const int one[] = {1};
    EXPECT_EQ(w.SetFiltersToCancel(1, one, nullptr), -100);
    EXPECT_EQ(w.SetFiltersToCancel(1, nullptr, nullptr), -100);
    int count = -1;
    const int* orders = nullptr;
    const double* values = nullptr;
    EXPECT_EQ(w.GetFiltersToCancel(count, orders, values), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(orders, nullptr);
    EXPECT_EQ(w.GetType(), 507u);
    EXPECT_EQ(w.GetNativeInput(), VAZ_DT_COMPLEX_FLOAT);
}

TEST(SpecWeightBase, WeightsAreCachedPerLengthAndSpacing) {
    auto* counting = new CountingWeight;
    SpecChain<CountingWeight> chain(64, 0.5, VAZ_DT_COMPLEX_FLOAT, counting);
    chain.src.Deliver(ComplexOnes(64));
    chain.src.Deliver(ComplexOnes(64));
    EXPECT_EQ(counting->calculations, 1);
    EXPECT_EQ(chain.sink->cplx[10], Cf(5.0f, 1.0f));
    chain.src.Deliver(ComplexOnes(32));
    EXPECT_EQ(counting->calculations, 2);
    EXPECT_EQ(counting->GetWeightCount(), 32u);
    EXPECT_EQ(chain.sink->cplx.size(), 32u);

    // A new line spacing calculates them again; a refused one keeps them.
    EXPECT_EQ(counting->SetFreqAccuracy(-1.0), -100);
    EXPECT_EQ(counting->GetWeightCount(), 32u);
    EXPECT_EQ(counting->SetFreqAccuracy(0.25), 0);
    EXPECT_EQ(counting->GetWeightCount(), 0u);
    chain.src.Deliver(ComplexOnes(32));
    EXPECT_EQ(counting->calculations, 3);
    EXPECT_EQ(chain.sink->cplx[10], Cf(2.5f, 1.0f));

    // Only a child that asks for something gets the buffer's bit.
    unsigned char none = 0, some = VAZDataTypeBit(VAZ_DT_FLOAT);
    EXPECT_EQ(counting->PreConnectChildModule(nullptr, none), 1);
    EXPECT_EQ(none, 0);
    EXPECT_EQ(counting->PreConnectChildModule(nullptr, some), 1);
    EXPECT_EQ(some, VAZDataTypeBit(VAZ_DT_FLOAT) | VAZDataTypeBit(VAZ_DT_COMPLEX_FLOAT));
}

TEST(SpecWeightBase, SettersInvalidateOnlyOnChange) {
    SpecChain<VAZWeightF> chain(16, 1.0, VAZ_DT_COMPLEX_FLOAT);
    chain.src.Deliver(ComplexOnes(16));
    ASSERT_EQ(chain.module->GetWeightCount(), 16u);
    EXPECT_EQ(chain.module->SetTimeIndex(0), 0);
    EXPECT_EQ(chain.module->GetWeightCount(), 16u);
    EXPECT_EQ(chain.module->SetTimeIndex(1), 0);
    EXPECT_EQ(chain.module->GetWeightCount(), 0u);
    chain.src.Deliver(ComplexOnes(16));
    EXPECT_NEAR(chain.sink->cplx[2].imag(), -1.0 / (2.0 * kPi * 2.0), 1e-7);

    SpecChain<VAZWeight8041> vib(16, 1.0, VAZ_DT_FLOAT);
    vib.module->SetFilterType(4);
    vib.src.Deliver(Ones(16));
    ASSERT_EQ(vib.module->GetWeightCount(), 16u);
    EXPECT_EQ(vib.module->SetFilterType(4), 0);
    EXPECT_EQ(vib.module->GetWeightCount(), 16u);
    EXPECT_EQ(vib.module->SetFilterType(10), 0);
    EXPECT_EQ(vib.module->GetWeightCount(), 0u);
}

TEST(SpecIntDiff, LineValuesAndRoundTrip) {
    SpecChain<VAZDiffF> diff(4, 1.0, VAZ_DT_COMPLEX_FLOAT);
    diff.src.Deliver(ComplexOnes(4));
    EXPECT_EQ(diff.sink->cplx[0], Cf(0.0f, 0.0f));
    EXPECT_EQ(diff.sink->cplx[1], Cf(0.0f, 6.2831855f));
    SpecChain<VAZIntF> integ(4, 1.0, VAZ_DT_COMPLEX_FLOAT);
    integ.src.Deliver(ComplexOnes(4));
    EXPECT_EQ(integ.sink->cplx[0], Cf(0.0f, 0.0f));
    EXPECT_EQ(integ.sink->cplx[2], Cf(0.0f, -0.07957747f));

    // Integrated, then differentiated: the input on every line but 0.
    weighttest::SpectrumSource src(100, 0.3, VAZ_DT_COMPLEX_FLOAT);
    VAZIntF* i = nullptr;
    VAZDiffF* d = nullptr;
    EXPECT_EQ(VAZAutoConnect(i, &src), 1);
    EXPECT_EQ(VAZAutoConnect(d, i), 1);
    auto* sink = new SpecSink(VAZ_DT_COMPLEX_FLOAT);
    ASSERT_EQ(d->ConnectChildModule(sink, VAZDataTypeBit(VAZ_DT_COMPLEX_FLOAT)), 0);
    std::vector<Cf> x(100);
    for (unsigned int k = 0; k < 100; ++k)
        x[k] = Cf(std::cos(0.1f * k), std::sin(0.37f * k) + 0.5f);
    src.Deliver(x);
    ASSERT_EQ(sink->cplx.size(), 100u);
    EXPECT_EQ(sink->cplx[0], Cf(0.0f, 0.0f));
    for (unsigned int k = 1; k < 100; ++k)
        EXPECT_LE(std::abs(sink->cplx[k] - x[k]), 1e-6f * std::abs(x[k])) << k;
    src.DisconnectAllChildModules();
}

TEST(SpecWeightFactory, ReuseRules) {
    weighttest::SpectrumSource src(16, 1.0, VAZ_DT_COMPLEX_FLOAT);
    const int orders[] = {2};
    const double values[] = {8.0, 0.41836};
    const double close[] = {8.0004, 0.41836};
    const SensorCorrectionParametersT correction{1, orders, values};
    const SensorCorrectionParametersT nearby{1, orders, close};
    const SensorCorrectionParametersT empty{0, nullptr, nullptr};
    VAZWeightF *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *e = nullptr;
    EXPECT_EQ(VAZAutoConnect(a, &src, 1, &correction), 1);
    EXPECT_EQ(VAZAutoConnect(b, &src, 1, &nearby), 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(VAZAutoConnect(c, &src, -1, &correction), 1);
    EXPECT_EQ(VAZAutoConnect(d, &src, 1, nullptr), 1);
    EXPECT_EQ(VAZAutoConnect(e, &src, 1, &empty), 0);
    EXPECT_EQ(d, e);
    EXPECT_EQ(c->GetTimeIndex(), -1);

    VAZIntF *i1 = nullptr, *i2 = nullptr;
    VAZDiffF *d1 = nullptr, *d2 = nullptr;
    EXPECT_EQ(VAZAutoConnect(i1, &src), 1);
    EXPECT_EQ(VAZAutoConnect(i2, &src), 0);
    EXPECT_EQ(i1, i2);
    EXPECT_EQ(VAZAutoConnect(d1, &src), 1);
    EXPECT_EQ(VAZAutoConnect(d2, &src), 0);
    EXPECT_EQ(d1, d2);
    EXPECT_EQ(i1->GetType(), 510u);
    EXPECT_EQ(d1->GetType(), 514u);

    weighttest::SpectrumSource real(16, 0.5, VAZ_DT_FLOAT);
    VAZWeight8041 *v1 = nullptr, *v2 = nullptr, *v3 = nullptr;
    EXPECT_EQ(VAZAutoConnect(v1, &real, 10), 1);
    EXPECT_EQ(VAZAutoConnect(v2, &real, 10), 0);
    EXPECT_EQ(VAZAutoConnect(v3, &real, 4), 1);
    EXPECT_EQ(v1, v2);
    EXPECT_NE(v1, v3);
    EXPECT_EQ(v1->GetFreqAccuracy(), 0.5);
    EXPECT_EQ(v1->GetType(), 508u);
    src.DisconnectAllChildModules();
    real.DisconnectAllChildModules();
}
