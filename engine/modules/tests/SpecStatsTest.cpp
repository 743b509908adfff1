#include "VAZSpecStats.h"

#include "SpectralTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace spectral_test;

namespace {

struct OneBin {
    GraphOwner graph;
    SpectrumSource* source;
    explicit OneBin(VAZDataTypeT type = VAZ_DT_COMPLEX_FLOAT) {
        source = graph.Root<SpectrumSource>(2, 1000.0, 1.0, type);
        source->SetSIMultiplier(2.0);
    }
};

} // namespace

TEST(IntervalStatistics, ComplexAndRealMeans) {
    OneBin f;
    VAZIvAvgF* avg = nullptr;
    ASSERT_EQ(VAZAutoConnect(avg, f.source), 1);
    VAZIvAvgF* again = nullptr;
    EXPECT_EQ(VAZAutoConnect(again, f.source), 0);
    EXPECT_EQ(again, avg);
    AttachSink(avg, VAZ_DT_COMPLEX_DOUBLE);
    AttachSink(avg, VAZ_DT_COMPLEX_FLOAT);
    const Cplx in[] = {{0.1f, 1}, {0.2f, -2}, {0.4f, 4}};
    for (const Cplx& z : in)
        f.source->Deliver({z, {0, 0}});
    const std::complex<double> expected =
        (std::complex<double>(in[0]) + std::complex<double>(in[1]) + std::complex<double>(in[2])) /
        3.0;
    const auto y = Out<std::complex<double>>(avg, VAZ_DT_COMPLEX_DOUBLE)[0];
    EXPECT_DOUBLE_EQ(y.real(), expected.real());
    EXPECT_DOUBLE_EQ(y.imag(), expected.imag());
    // Other requested types follow; the scaling is the parent's.
    EXPECT_EQ(Out<Cplx>(avg, VAZ_DT_COMPLEX_FLOAT)[0],
              Cplx(static_cast<float>(expected.real()), static_cast<float>(expected.imag())));
    EXPECT_DOUBLE_EQ(avg->GetSIMultiplier(), 2.0);
    EXPECT_EQ(avg->GetCount(), 3);

    OneBin g(VAZ_DT_FLOAT);
    VAZIvAvgMag* mag = nullptr;
    VAZAutoConnect(mag, g.source);
    AttachSink(mag, VAZ_DT_DOUBLE);
    for (float v : {1.0f, 2.0f, 4.0f})
        g.source->DeliverReal({v, 0});
    EXPECT_DOUBLE_EQ(Out<double>(mag, VAZ_DT_DOUBLE)[0], 7.0 / 3.0);
}

TEST(IntervalStatistics, EnergyMean) {
    OneBin f;
    VAZIvTRMSF* rms = nullptr;
    VAZAutoConnect(rms, f.source);
    AttachSink(rms, VAZ_DT_COMPLEX_DOUBLE);
    f.source->Deliver({{3, 0}, {0, 0}});
    f.source->Deliver({{0, -4}, {0, 0}});
    const auto y = Out<std::complex<double>>(rms, VAZ_DT_COMPLEX_DOUBLE)[0];
    EXPECT_DOUBLE_EQ(y.real(), std::sqrt(12.5));
    EXPECT_EQ(y.imag(), 0.0);
}

TEST(IntervalStatistics, PeakHolds) {
    OneBin f;
    VAZIvPeakPosF* peak = nullptr;
    VAZAutoConnect(peak, f.source);
    AttachSink(peak, VAZ_DT_COMPLEX_FLOAT);
    for (const Cplx& z : {Cplx(1, 0), Cplx(0, -2), Cplx(1, 1)})
        f.source->Deliver({z, {0, 0}});
    EXPECT_EQ(Out<Cplx>(peak, VAZ_DT_COMPLEX_FLOAT)[0], Cplx(0, -2));

    OneBin g(VAZ_DT_FLOAT);
    VAZIvPeakPosMag* hold = nullptr;
    VAZAutoConnect(hold, g.source);
    AttachSink(hold, VAZ_DT_FLOAT);
    g.source->DeliverReal({0.5f, -1.0f});
    g.source->DeliverReal({-1.0f, -2.0f});
    // A negative value never replaces the zeroed start.
    EXPECT_EQ(Out<float>(hold, VAZ_DT_FLOAT)[0], 0.5f);
    EXPECT_EQ(Out<float>(hold, VAZ_DT_FLOAT)[1], 0.0f);
}

TEST(IntervalStatistics, EmptyFramesChangeNothing) {
    OneBin f;
    VAZIvAvgF* avg = nullptr;
    VAZAutoConnect(avg, f.source);
    Sink* avgSink = AttachSink(avg, VAZ_DT_COMPLEX_DOUBLE);
    VAZIvTRMSF* rms = nullptr;
    VAZAutoConnect(rms, f.source);
    Sink* rmsSink = AttachSink(rms, VAZ_DT_COMPLEX_DOUBLE);
    VAZIvPeakPosF* peak = nullptr;
    VAZAutoConnect(peak, f.source);
    Sink* peakSink = AttachSink(peak, VAZ_DT_COMPLEX_FLOAT);
    f.source->Deliver({{2, 0}, {0, 0}});
    f.source->Deliver({});
    EXPECT_EQ(avg->GetCount(), 1);
    EXPECT_EQ(rms->GetCount(), 1);
    EXPECT_EQ(avgSink->passes, 1);
    EXPECT_EQ(rmsSink->passes, 1);
    EXPECT_EQ(peakSink->passes, 1);
    EXPECT_EQ(peak->SignalProcessing(), -100);
    EXPECT_EQ(Out<Cplx>(peak, VAZ_DT_COMPLEX_FLOAT)[0], Cplx(2, 0));
}

TEST(IntervalStatistics, SizingStartsANewInterval) {
    OneBin f;
    VAZIvAvgF* avg = nullptr;
    VAZAutoConnect(avg, f.source);
    AttachSink(avg, VAZ_DT_COMPLEX_DOUBLE);
    VAZIvPeakPosMag* hold = nullptr;
    OneBin g(VAZ_DT_FLOAT);
    VAZAutoConnect(hold, g.source);
    AttachSink(hold, VAZ_DT_FLOAT);
    f.source->Deliver({{6, 0}, {0, 0}});
    g.source->DeliverReal({6, 0});
    EXPECT_EQ(avg->SetFreqAccuracy(0.5), 0);
    EXPECT_EQ(hold->SetFreqAccuracy(0.5), 0);
    EXPECT_EQ(avg->GetCount(), 0);
    EXPECT_EQ(Out<float>(hold, VAZ_DT_FLOAT)[0], 0.0f);
    f.source->Deliver({{2, 0}, {0, 0}});
    g.source->DeliverReal({1, 0});
    EXPECT_DOUBLE_EQ(Out<std::complex<double>>(avg, VAZ_DT_COMPLEX_DOUBLE)[0].real(), 2.0);
    EXPECT_EQ(Out<float>(hold, VAZ_DT_FLOAT)[0], 1.0f);
}
