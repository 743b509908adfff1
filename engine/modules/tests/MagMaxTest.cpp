#include "VAZMagMax.h"

#include "SpectralTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The spectrum of an FFT at 51200 Hz with 0.78125 Hz line spacing.
struct Band {
    spectral_test::GraphOwner graph;
    spectral_test::SpectrumSource* source;
    Band(unsigned int bins = 32769, double rate = 51200.0, double df = 0.78125) {
        source = graph.Root<spectral_test::SpectrumSource>(bins, rate, df);
        source->SetSIMultiplier(3.0);
    }
};

} // namespace

TEST(BandMaximum, RangeToBins) {
    struct Case {
        double f1, f2;
        int first, last;
    };
    const Case cases[] = {
        {10.0, 20.0, 13, 25},
        // The bin at half the sample rate is never searched.
        {0.0, 1000000.0, 0, 32767},
        // 10 Hz is no multiple of the spacing: an empty range.
        {10.0, 10.0, 13, 12},
        {25.0, 25.0, 32, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f2);
        Band b;
        VAZMagMax* m = nullptr;
        ASSERT_EQ(VAZAutoConnect(m, b.source, c.f1, c.f2), 1);
        EXPECT_EQ(m->GetFirstBin(), c.first);
        EXPECT_EQ(m->GetLastBin(), c.last);
    }
}

TEST(BandMaximum, FindsTheLowestLargestBin) {
    Band b(64, 1000.0, 10.0);
    VAZMagMax* value = nullptr;
    VAZMagMaxf* freq = nullptr;
    ASSERT_EQ(VAZAutoConnect(value, b.source, 20.0, 400.0), 1);
    ASSERT_EQ(VAZAutoConnect(freq, b.source, 20.0, 400.0), 1);
    EXPECT_EQ(value->GetType(), 600u);
    EXPECT_EQ(freq->GetType(), 601u);
    spectral_test::Sink* sink = spectral_test::AttachSink(value, VAZ_DT_FRAME_DOUBLE);
    spectral_test::AttachSink(freq, VAZ_DT_FRAME_DOUBLE);
    std::vector<spectral_test::Cplx> spectrum(64);
    spectrum[1] = {100, 0}; // below the band
    spectrum[7] = {3, -4};  // two equal peaks: the lower wins
    spectrum[12] = {0, 5};
    spectrum[41] = {90, 0}; // above the band
    b.source->Deliver(spectrum);
    EXPECT_DOUBLE_EQ(spectral_test::Out<double>(value, VAZ_DT_FRAME_DOUBLE)[0], 5.0);
    EXPECT_DOUBLE_EQ(spectral_test::Out<double>(freq, VAZ_DT_FRAME_DOUBLE)[0], 70.0);
    EXPECT_EQ(sink->passes, 1);
    // The value keeps the parent's scaling, a frequency none.
    EXPECT_DOUBLE_EQ(value->GetSIMultiplier(), 3.0);
    EXPECT_DOUBLE_EQ(freq->GetSIMultiplier(), 1.0);

    // All zero: the smallest normal double's root, at 0 Hz.
    b.source->Deliver(std::vector<spectral_test::Cplx>(64));
    EXPECT_EQ(spectral_test::Out<double>(value, VAZ_DT_FRAME_DOUBLE)[0], 1.4916681462400413e-154);
    EXPECT_EQ(spectral_test::Out<double>(freq, VAZ_DT_FRAME_DOUBLE)[0], 0.0);
    // An empty frame is searched too, and lowers the last bin.
    b.source->Deliver({});
    EXPECT_EQ(sink->passes, 3);
    EXPECT_EQ(value->GetLastBin(), -1);
    EXPECT_EQ(value->GetFrequency(), 0.0);
}

TEST(BandMaximum, ShortSpectrumLowersTheLastBin) {
    Band b(64, 1000.0, 10.0);
    VAZMagMax* m = nullptr;
    VAZAutoConnect(m, b.source, 0.0, 400.0);
    spectral_test::AttachSink(m, VAZ_DT_FRAME_DOUBLE);
    std::vector<spectral_test::Cplx> spectrum(30);
    spectrum[29] = {2, 0};
    b.source->Deliver(spectrum);
    EXPECT_EQ(m->GetLastBin(), 29);
    EXPECT_DOUBLE_EQ(m->GetValue(), 2.0);
    // Until the next range computation.
    EXPECT_EQ(m->SetFreqAccuracy(5.0), 0);
    EXPECT_EQ(m->GetLastBin(), 80);
}

TEST(BandMaximum, RangeChecksAndReuse) {
    Band b;
    VAZMagMax* m = nullptr;
    VAZAutoConnect(m, b.source, 10.0, 20.0);
    EXPECT_EQ(m->SetfRange(20.0, 10.0), -100);
    EXPECT_EQ(m->SetfRange(-1.0, 10.0), -100);
    EXPECT_EQ(m->SetfRange(1.0, -10.0), -100);
    double f1 = 0;
    double f2 = 0;
    m->GetfRange(f1, f2);
    EXPECT_EQ(f1, 10.0);
    EXPECT_EQ(f2, 20.0);
    EXPECT_EQ(m->SetSampleRate(0.0), -100);
    EXPECT_EQ(m->GetLastBin(), 25);

    VAZMagMax* same = nullptr;
    EXPECT_EQ(VAZAutoConnect(same, b.source, 10.005, 19.995), 0);
    EXPECT_EQ(same, m);
    EXPECT_EQ(VAZAutoConnect(same, b.source, 10.02, 20.0), 1);
    EXPECT_NE(same, m);
    VAZMagMaxf* f = nullptr;
    EXPECT_EQ(VAZAutoConnect(f, b.source, 10.0, 20.0), 1);
}
