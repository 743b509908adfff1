#include "VAZSpecStats.h"

#include "SpectralTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(IntervalStatistics, ComplexAndRealMeans) {
    spectral_test::OneBin f;
    VAZIvAvgF* avg = nullptr;
    ASSERT_EQ(VAZAutoConnect(avg, f.source), 1);
    VAZIvAvgF* again = nullptr;
    EXPECT_EQ(VAZAutoConnect(again, f.source), 0);
    EXPECT_EQ(again, avg);
    spectral_test::AttachSink(avg, VAZ_DT_COMPLEX_DOUBLE);
    spectral_test::AttachSink(avg, VAZ_DT_COMPLEX_FLOAT);
    const spectral_test::Cplx in[] = {{0.1f, 1}, {0.2f, -2}, {0.4f, 4}};
    for (const spectral_test::Cplx& z : in)
        f.source->Deliver({z, {0, 0}});
    const std::complex<double> expected =
        (std::complex<double>(in[0]) + std::complex<double>(in[1]) + std::complex<double>(in[2])) /
        3.0;
    const auto y = spectral_test::Out<std::complex<double>>(avg, VAZ_DT_COMPLEX_DOUBLE)[0];
    EXPECT_DOUBLE_EQ(y.real(), expected.real());
    EXPECT_DOUBLE_EQ(y.imag(), expected.imag());
    // Other requested types follow; the scaling is the parent's.
    EXPECT_EQ(spectral_test::Out<spectral_test::Cplx>(avg, VAZ_DT_COMPLEX_FLOAT)[0],
              spectral_test::Cplx(static_cast<float>(expected.real()),
                                  static_cast<float>(expected.imag())));
    EXPECT_DOUBLE_EQ(avg->GetSIMultiplier(), 2.0);
    EXPECT_EQ(avg->GetCount(), 3);

    spectral_test::OneBin g(VAZ_DT_FLOAT);
    VAZIvAvgMag* mag = nullptr;
    VAZAutoConnect(mag, g.source);
    spectral_test::AttachSink(mag, VAZ_DT_DOUBLE);
    for (float v : {1.0f, 2.0f, 4.0f})
        g.source->DeliverReal({v, 0});
    EXPECT_DOUBLE_EQ(spectral_test::Out<double>(mag, VAZ_DT_DOUBLE)[0], 7.0 / 3.0);
}

TEST(IntervalStatistics, EnergyMean) {
    spectral_test::OneBin f;
    VAZIvTRMSF* rms = nullptr;
    VAZAutoConnect(rms, f.source);
    spectral_test::AttachSink(rms, VAZ_DT_COMPLEX_DOUBLE);
    f.source->Deliver({{3, 0}, {0, 0}});
    f.source->Deliver({{0, -4}, {0, 0}});
    const auto y = spectral_test::Out<std::complex<double>>(rms, VAZ_DT_COMPLEX_DOUBLE)[0];
    EXPECT_DOUBLE_EQ(y.real(), std::sqrt(12.5));
    EXPECT_EQ(y.imag(), 0.0);
}

TEST(IntervalStatistics, PeakHolds) {
    spectral_test::OneBin f;
    VAZIvPeakPosF* peak = nullptr;
    VAZAutoConnect(peak, f.source);
    spectral_test::AttachSink(peak, VAZ_DT_COMPLEX_FLOAT);
    for (const spectral_test::Cplx& z :
         {spectral_test::Cplx(1, 0), spectral_test::Cplx(0, -2), spectral_test::Cplx(1, 1)})
        f.source->Deliver({z, {0, 0}});
    EXPECT_EQ(spectral_test::Out<spectral_test::Cplx>(peak, VAZ_DT_COMPLEX_FLOAT)[0],
              spectral_test::Cplx(0, -2));

    spectral_test::OneBin g(VAZ_DT_FLOAT);
    VAZIvPeakPosMag* hold = nullptr;
    VAZAutoConnect(hold, g.source);
    spectral_test::AttachSink(hold, VAZ_DT_FLOAT);
    g.source->DeliverReal({0.5f, -1.0f});
    g.source->DeliverReal({-1.0f, -2.0f});
    // A negative value never replaces the zeroed start.
    EXPECT_EQ(spectral_test::Out<float>(hold, VAZ_DT_FLOAT)[0], 0.5f);
    EXPECT_EQ(spectral_test::Out<float>(hold, VAZ_DT_FLOAT)[1], 0.0f);
}

TEST(IntervalStatistics, EmptyFramesChangeNothing) {
    spectral_test::OneBin f;
    VAZIvAvgF* avg = nullptr;
    VAZAutoConnect(avg, f.source);
    spectral_test::Sink* avgSink = spectral_test::AttachSink(avg, VAZ_DT_COMPLEX_DOUBLE);
    VAZIvTRMSF* rms = nullptr;
    VAZAutoConnect(rms, f.source);
    spectral_test::Sink* rmsSink = spectral_test::AttachSink(rms, VAZ_DT_COMPLEX_DOUBLE);
    VAZIvPeakPosF* peak = nullptr;
    VAZAutoConnect(peak, f.source);
    spectral_test::Sink* peakSink = spectral_test::AttachSink(peak, VAZ_DT_COMPLEX_FLOAT);
    f.source->Deliver({{2, 0}, {0, 0}});
    f.source->Deliver({});
    EXPECT_EQ(avg->GetCount(), 1);
    EXPECT_EQ(rms->GetCount(), 1);
    EXPECT_EQ(avgSink->passes, 1);
    EXPECT_EQ(rmsSink->passes, 1);
    EXPECT_EQ(peakSink->passes, 1);
    EXPECT_EQ(peak->SignalProcessing(), -100);
    EXPECT_EQ(spectral_test::Out<spectral_test::Cplx>(peak, VAZ_DT_COMPLEX_FLOAT)[0],
              spectral_test::Cplx(2, 0));
}

TEST(IntervalStatistics, SizingStartsANewInterval) {
    spectral_test::OneBin f;
    VAZIvAvgF* avg = nullptr;
    VAZAutoConnect(avg, f.source);
    spectral_test::AttachSink(avg, VAZ_DT_COMPLEX_DOUBLE);
    VAZIvPeakPosMag* hold = nullptr;
    spectral_test::OneBin g(VAZ_DT_FLOAT);
    VAZAutoConnect(hold, g.source);
    spectral_test::AttachSink(hold, VAZ_DT_FLOAT);
    f.source->Deliver({{6, 0}, {0, 0}});
    g.source->DeliverReal({6, 0});
    EXPECT_EQ(avg->SetFreqAccuracy(0.5), 0);
    EXPECT_EQ(hold->SetFreqAccuracy(0.5), 0);
    EXPECT_EQ(avg->GetCount(), 0);
    EXPECT_EQ(spectral_test::Out<float>(hold, VAZ_DT_FLOAT)[0], 0.0f);
    f.source->Deliver({{2, 0}, {0, 0}});
    g.source->DeliverReal({1, 0});
    EXPECT_DOUBLE_EQ(spectral_test::Out<std::complex<double>>(avg, VAZ_DT_COMPLEX_DOUBLE)[0].real(),
                     2.0);
    EXPECT_EQ(spectral_test::Out<float>(hold, VAZ_DT_FLOAT)[0], 1.0f);
}
