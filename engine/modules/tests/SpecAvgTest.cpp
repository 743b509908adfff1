#include "VAZSpecAvg.h"

#include "SpectralTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SpectralAverage, MovingComplexMean) {
    spectral_test::OneBin f;
    VAZAvgF* avg = nullptr;
    ASSERT_EQ(VAZAutoConnect(avg, f.source, 3), 1);
    EXPECT_EQ(avg->GetType(), 511u);
    VAZAvgF* again = nullptr;
    EXPECT_EQ(VAZAutoConnect(again, f.source, 3), 0);
    EXPECT_EQ(again, avg);
    EXPECT_EQ(VAZAutoConnect(again, f.source, 4), 1);
    EXPECT_NE(again, avg);
    spectral_test::Sink* sink = spectral_test::AttachSink(avg, VAZ_DT_COMPLEX_FLOAT);
    const spectral_test::Cplx in[] = {{1, 2}, {3, -4}, {5, 0}, {-7, 6}};
    const spectral_test::Cplx expected[] = {
        {1, 2}, {2, -1}, {3, -2.0f / 3.0f}, {1.0f / 3.0f, 2.0f / 3.0f}};
    for (int i = 0; i < 4; ++i) {
        f.source->Deliver({in[i], {0, 0}});
        // The multiplier turns the running sum into the mean before output.
        const std::complex<double> y = std::complex<double>(spectral_test::Out<spectral_test::Cplx>(
                                           avg, VAZ_DT_COMPLEX_FLOAT)[0]) *
                                       (avg->GetSIMultiplier() / 2.0);
        EXPECT_NEAR(y.real(), expected[i].real(), 1e-6) << i;
        EXPECT_NEAR(y.imag(), expected[i].imag(), 1e-6) << i;
    }
    EXPECT_EQ(avg->GetCount(), 3);
    EXPECT_EQ(sink->passes, 4);
}

TEST(SpectralAverage, MovingRealMeanAndNumberZero) {
    spectral_test::OneBin f(VAZ_DT_FLOAT);
    VAZAvgMag* avg = nullptr;
    VAZAutoConnect(avg, f.source, 2);
    spectral_test::AttachSink(avg, VAZ_DT_FLOAT);
    const float in[] = {4, 8, 2};
    const double expected[] = {4, 6, 5};
    for (int i = 0; i < 3; ++i) {
        f.source->DeliverReal({in[i], 0});
        EXPECT_NEAR(spectral_test::Out<float>(avg, VAZ_DT_FLOAT)[0] * avg->GetSIMultiplier() / 2.0,
                    expected[i], 1e-6);
    }
    // 0 combines one spectrum, as 1 does; setting the number restarts.
    EXPECT_EQ(avg->SetAverageNumber(0), 0);
    EXPECT_EQ(avg->GetCount(), 0);
    for (float v : {3.0f, 9.0f}) {
        f.source->DeliverReal({v, 0});
        EXPECT_NEAR(spectral_test::Out<float>(avg, VAZ_DT_FLOAT)[0] * avg->GetSIMultiplier() / 2.0,
                    v, 1e-6);
    }
}

TEST(SpectralAverage, EnergyMean) {
    spectral_test::OneBin f;
    TVRTRMSF* rms = nullptr;
    VAZAutoConnect(rms, f.source, 2);
    spectral_test::AttachSink(rms, VAZ_DT_COMPLEX_FLOAT);
    f.source->Deliver({{3, 0}, {0, 0}});
    f.source->Deliver({{0, 4}, {0, 0}});
    const spectral_test::Cplx y =
        spectral_test::Out<spectral_test::Cplx>(rms, VAZ_DT_COMPLEX_FLOAT)[0];
    EXPECT_NEAR(y.real() * rms->GetSIMultiplier(), 2.0 * std::sqrt(12.5), 1e-5);
    EXPECT_EQ(y.imag(), 0.0f);
    EXPECT_DOUBLE_EQ(rms->GetSIMultiplier(), 2.0 / std::sqrt(2.0));
    // The oldest leaves: 4 and 0 give sqrt(8).
    f.source->Deliver({{0, 0}, {0, 0}});
    EXPECT_NEAR(spectral_test::Out<spectral_test::Cplx>(rms, VAZ_DT_COMPLEX_FLOAT)[0].real() *
                    rms->GetSIMultiplier(),
                2.0 * std::sqrt(8.0), 1e-5);
}

TEST(SpectralAverage, PeakHolds) {
    spectral_test::OneBin f;
    VAZPeakPosF* peak = nullptr;
    ASSERT_EQ(VAZAutoConnect(peak, f.source, 3), 1);
    EXPECT_EQ(peak->GetType(), 512u);
    spectral_test::AttachSink(peak, VAZ_DT_COMPLEX_FLOAT);
    // Magnitudes 1, 5, 2, 3, 1 (the 5 with its phase): held 1, 5, 5, 5, 3.
    const spectral_test::Cplx in[] = {{1, 0}, {3, -4}, {0, 2}, {0, -3}, {1, 0}};
    const spectral_test::Cplx expected[] = {{1, 0}, {3, -4}, {3, -4}, {3, -4}, {0, -3}};
    for (int i = 0; i < 5; ++i) {
        f.source->Deliver({in[i], {0, 0}});
        EXPECT_EQ(spectral_test::Out<spectral_test::Cplx>(peak, VAZ_DT_COMPLEX_FLOAT)[0],
                  expected[i])
            << i;
    }
    EXPECT_DOUBLE_EQ(peak->GetSIMultiplier(), 2.0);

    spectral_test::OneBin g(VAZ_DT_FLOAT);
    VAZPeakPosMag* hold = nullptr;
    VAZAutoConnect(hold, g.source, 2);
    spectral_test::AttachSink(hold, VAZ_DT_FLOAT);
    const float values[] = {-1, -3, 2, 2, -5, -6};
    const float held[] = {0, -1, 2, 2, 2, -5};
    for (int i = 0; i < 6; ++i) {
        g.source->DeliverReal({values[i], 0});
        // Rows not yet written hold zeros.
        EXPECT_EQ(spectral_test::Out<float>(hold, VAZ_DT_FLOAT)[0], held[i]) << i;
    }
}

TEST(SpectralAverage, NumbersOutOfRange) {
    VAZAvgF avg;
    TVRTRMSF rms;
    VAZAvgMag mag;
    VAZPeakPosF peak;
    VAZPeakPosMag hold;
    for (int bad : {-1, 10001}) {
        EXPECT_EQ(avg.SetAverageNumber(bad), -100);
        EXPECT_EQ(rms.SetAverageNumber(bad), -100);
        EXPECT_EQ(mag.SetAverageNumber(bad), -100);
        EXPECT_EQ(peak.SetHoldNumber(bad), -100);
        EXPECT_EQ(hold.SetHoldNumber(bad), -100);
    }
    EXPECT_EQ(avg.GetAverageNumber(), 0);
    EXPECT_EQ(avg.SetAverageNumber(10000), 0);
    EXPECT_EQ(avg.GetAverageNumber(), 10000);
    EXPECT_EQ(hold.SetHoldNumber(10000), 0);
    EXPECT_EQ(hold.GetHoldNumber(), 10000);
}

TEST(SpectralAverage, SizingRestartsAndEmptyFramesAdvance) {
    spectral_test::OneBin f;
    VAZAvgF* avg = nullptr;
    VAZAutoConnect(avg, f.source, 2);
    spectral_test::Sink* sink = spectral_test::AttachSink(avg, VAZ_DT_COMPLEX_FLOAT);
    VAZPeakPosF* peak = nullptr;
    VAZAutoConnect(peak, f.source, 2);
    spectral_test::AttachSink(peak, VAZ_DT_COMPLEX_FLOAT);
    f.source->Deliver({{10, 0}, {0, 0}});
    f.source->Deliver({{20, 0}, {0, 0}});
    ASSERT_EQ(avg->GetCount(), 2);
    // A new line spacing sizes the buffers: history and sum start at zero.
    EXPECT_EQ(avg->SetFreqAccuracy(0.5), 0);
    EXPECT_EQ(peak->SetFreqAccuracy(0.5), 0);
    EXPECT_EQ(avg->GetCount(), 0);
    f.source->Deliver({{4, 0}, {0, 0}});
    EXPECT_NEAR(spectral_test::Out<spectral_test::Cplx>(avg, VAZ_DT_COMPLEX_FLOAT)[0].real() *
                    avg->GetSIMultiplier() / 2.0,
                4.0, 1e-6);
    EXPECT_EQ(spectral_test::Out<spectral_test::Cplx>(peak, VAZ_DT_COMPLEX_FLOAT)[0],
              spectral_test::Cplx(4, 0));
    // An empty frame still advances the slot and reaches the children.
    f.source->Deliver({});
    EXPECT_EQ(sink->passes, 4);
    EXPECT_EQ(avg->GetOBNumValuesAvailable(), 0u);
    f.source->Deliver({{8, 0}, {0, 0}});
    // The empty frame counted as a zero spectrum, and the 8 replaced the 4.
    EXPECT_EQ(avg->GetCount(), 2);
    EXPECT_NEAR(spectral_test::Out<spectral_test::Cplx>(avg, VAZ_DT_COMPLEX_FLOAT)[0].real() *
                    avg->GetSIMultiplier() / 2.0,
                4.0, 1e-6);
}
