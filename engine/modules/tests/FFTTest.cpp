/*
 * Checks the spectrum module from its block length up to its output values. Where data is needed,
 * a chain of source, FFT and sink is built, a frame is delivered to the source, and the bins are
 * then read from the FFT's output, so a delivery has to come before the read. The requested line
 * spacing fixes the order, and the block, window, output and ring sizes follow from that order.
 * Bins are compared raw with reference data, or after multiplication by the SI multiplier, which
 * turns a line's magnitude into an RMS value and bin 0 into the block mean.
 */
#include "VAZFFT.h"

#include "Dsp.h"

#include "../../core/tests/EngineTestSupport.h"
#include "SpectralTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vaz_test::kPi;

// An FFT under a float source, with a sink asking for its spectrum.
struct FFTChain {
    spectral_test::GraphOwner graph;
    spectral_test::FloatSource* source;
    TVRFFT* fft = nullptr;
    spectral_test::Sink* sink = nullptr;

    FFTChain(double rate, double frameRate, double df, VAZWindowTypeT window) {
        source = graph.Root<spectral_test::FloatSource>(rate, frameRate);
        VAZAutoConnect(fft, source, df, window);
        sink = spectral_test::AttachSink(fft, VAZ_DT_COMPLEX_FLOAT);
    }
    // Gives a pointer into the module's output, so a later pass can replace what it shows; copy
    // the bins before comparing two passes. Scaled() takes the magnitude and loses the sign, which
    // is why checks of the mean read the real part of bin 0 instead.
    const spectral_test::Cplx* Spectrum() const {
        return spectral_test::Out<spectral_test::Cplx>(fft, VAZ_DT_COMPLEX_FLOAT);
    }
    // Bin k in the module's scaling.
    double Scaled(int k) const { return std::abs(Spectrum()[k]) * fft->GetSIMultiplier(); }
};

// The frequency is given per block and not per call, so n may span several blocks: Sine(48, 5, 16,
// 1.0) holds three blocks of 16 values with 5 cycles in each. A whole number of cycles per FFT
// block puts the sine exactly on one bin, without leakage under a rectangular window.
std::vector<float> Sine(int n, double cyclesPerBlock, int blockLength, double amplitude) {
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[i] =
            static_cast<float>(amplitude * std::sin(2.0 * kPi * cyclesPerBlock * i / blockLength));
    return v;
}

} // namespace

// Half the rate divided by the requested spacing gives the lines needed, which are rounded up to a
// power of two; the block is twice that. At 51200 Hz and 1 Hz, 25600 lines become 32768, so the
// block has 65536 values, the order is 16 and the spacing is 25600 / 32768 = 0.78125 Hz.
TEST(FFTOrder, FollowsTheRequestedLineSpacing) {
    struct Case {
        double rate, df;
        int order;
        double spacing, requested;
    };
    const Case cases[] = {
        {51200.0, 1.0, 16, 0.78125, 1.0},
        // Exactly a power of two of lines keeps that many.
        {51200.0, 25.0, 11, 25.0, 25.0},
        {100.0, 25.0, 2, 25.0, 25.0},
        {1000.0, 3.0, 9, 500.0 / 256.0, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.df);
        FFTChain chain(c.rate, 10.0, c.df, VAZ_WIN_HANN);
        ASSERT_NE(chain.fft, nullptr);
        EXPECT_EQ(chain.fft->GetOrder(), c.order);
        EXPECT_DOUBLE_EQ(chain.fft->GetFreqAccuracy(), c.spacing);
        EXPECT_DOUBLE_EQ(chain.fft->GetRequestedFreqAccuracy(), c.requested);
        const unsigned int n = 1u << c.order;
        // A real block of n values has n / 2 + 1 distinct bins, counting both zero frequency and
        // the Nyquist frequency.
        EXPECT_EQ(chain.fft->GetOBSize(), n / 2 + 1);
        EXPECT_EQ(chain.fft->GetWindow().size(), n);
        // One block plus one frame.
        EXPECT_EQ(chain.fft->GetRBSize(), n + chain.fft->GetRBProcessSize());
    }
}

// 1e-5 Hz would need 2.56e9 lines. The order stops at 21, which is 1048576 lines, and the call
// still succeeds. The stored request is replaced by the spacing reached, so the getter no longer
// returns 1e-5.
TEST(FFTOrder, ClampsToTheLargestBlock) {
    FFTChain chain(51200.0, 10.0, 25.0, VAZ_WIN_RECTANGLE);
    EXPECT_EQ(chain.fft->SetFreqAccuracy(1e-5), 0);
    EXPECT_EQ(chain.fft->GetOrder(), 21);
    EXPECT_DOUBLE_EQ(chain.fft->GetFreqAccuracy(), 25600.0 / 1048576.0);
    EXPECT_DOUBLE_EQ(chain.fft->GetRequestedFreqAccuracy(), 25600.0 / 1048576.0);
    EXPECT_EQ(chain.fft->GetOBSize(), 1048577u);
}

// Two lines are the minimum, so at 51200 Hz the widest spacing is 25600 / 2 = 12800 Hz, with that
// limit included. A refused value leaves both the order and the stored request as they were.
TEST(FFTOrder, RefusesSpacingsWithoutTwoLines) {
    FFTChain chain(51200.0, 10.0, 25.0, VAZ_WIN_RECTANGLE);
    for (double df : {0.0, -1.0, 12801.0, 30000.0}) {
        EXPECT_EQ(chain.fft->SetFreqAccuracy(df), -100) << df;
        EXPECT_EQ(chain.fft->GetOrder(), 11);
        EXPECT_DOUBLE_EQ(chain.fft->GetRequestedFreqAccuracy(), 25.0);
    }
    EXPECT_EQ(chain.fft->SetFreqAccuracy(12800.0), 0);
    EXPECT_EQ(chain.fft->GetOrder(), 2);
}

// At 25600 Hz the 1 Hz request needs 12800 lines, rounded up to 16384, which is a block of 32768
// and order 15. The spacing comes out as 0.78125 Hz again, so a resize that depended on a changed
// spacing would leave buffers of the old length.
TEST(FFTOrder, RateChangeKeepsSpacingAndResizesBuffers) {
    FFTChain chain(51200.0, 10.0, 1.0, VAZ_WIN_HANN);
    ASSERT_EQ(chain.fft->GetOrder(), 16);
    EXPECT_EQ(chain.fft->SetSampleRate(25600.0), 0);
    EXPECT_EQ(chain.fft->GetOrder(), 15);
    EXPECT_DOUBLE_EQ(chain.fft->GetFreqAccuracy(), 0.78125);
    // Same spacing, half the block: the buffers follow the order anyway.
    EXPECT_EQ(chain.fft->GetOBSize(), 16385u);
    EXPECT_EQ(chain.fft->GetRBSize(), 32768u + chain.fft->GetRBProcessSize());
    EXPECT_EQ(chain.fft->GetWindow().size(), 32768u);
    // A refused rate still recomputes the order from the stored one.
    EXPECT_EQ(chain.fft->SetSampleRate(0.5), 0);
    EXPECT_EQ(chain.fft->GetOrder(), 15);
}

// A module outside any graph already has a usable state: order 2, hence a block of four values
// under a rectangular window of ones. A refused window type must not disturb the current one.
TEST(FFTWindow, TypeChecks) {
    TVRFFT fft;
    EXPECT_EQ(fft.GetOrder(), 2);
    EXPECT_EQ(fft.GetWindowType(), VAZ_WIN_RECTANGLE);
    EXPECT_EQ(fft.GetWindow(), std::vector<float>(4, 1.0f));
    EXPECT_EQ(fft.SetWindowType(VAZ_WIN_RECTANGLE), 0);
    EXPECT_EQ(fft.SetWindowType(static_cast<VAZWindowTypeT>(7)), -100);
    EXPECT_EQ(fft.SetWindowType(static_cast<VAZWindowTypeT>(-1)), -100);
    EXPECT_EQ(fft.GetWindowType(), VAZ_WIN_RECTANGLE);
    EXPECT_EQ(fft.SetWindowType(VAZ_WIN_PARAMETERISED), 0);
    EXPECT_EQ(fft.GetWindowType(), VAZ_WIN_PARAMETERISED);
    // The call answers 0, yet the process time read back is not the 5 seconds passed in.
    EXPECT_EQ(fft.SetRBProcessTime_sec(5.0), 0);
    EXPECT_NE(fft.GetRBProcessTime(), 5.0);
}

TEST(FFTWindow, FlatTopOfEightValues) {
    TVRFFT fft;
    ASSERT_EQ(fft.SetFreqAccuracy(12.5), 0); // 100 Hz, 4 lines: N = 8
    ASSERT_EQ(fft.SetWindowType(VAZ_WIN_FLATTOP), 0);
    // Values 1 to 3 mirror values 7 to 5 around the peak at index 4, while index 0 has no partner:
    // the window is periodic over 8 values and not symmetric over them. The values add up to 8, so
    // the mean is 1 although the peak is about 4.64.
    const float expected[] = {-0.00195313f, -0.1246513f, -0.25390625f, 2.06019807f,
                              4.63867188f,  2.06019807f, -0.25390625f, -0.1246513f};
    ASSERT_EQ(fft.GetWindow().size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(fft.GetWindow()[i], expected[i], 1e-6) << i;
    EXPECT_NEAR(fft.GetWindowMean(), 1.0, 1e-6);
}

TEST(FFTWindow, MatchesReferenceWindows) {
    spectral_test::ReferenceFile ref("windows.txt");
    ASSERT_TRUE(ref.Loaded());
    for (int n : {8, 64}) {
        for (int type = 0; type <= 6; ++type) {
            SCOPED_TRACE(testing::Message() << "type " << type << " n " << n);
            TVRFFT fft;
            // The module stands alone at its default 100 Hz, so 50 Hz is shared among n / 2 lines.
            // For n = 64 that is 1.5625 Hz, which gives exactly 32 lines and a block of 64.
            ASSERT_EQ(fft.SetFreqAccuracy(50.0 / (n / 2)), 0);
            ASSERT_EQ(fft.SetWindowType(static_cast<VAZWindowTypeT>(type)), 0);
            const std::vector<double> w =
                ref.Values("window " + std::to_string(type) + " " + std::to_string(n), n);
            ASSERT_EQ(w.size(), static_cast<std::size_t>(n));
            ASSERT_EQ(fft.GetWindow().size(), w.size());
            double mean = 0.0;
            for (int i = 0; i < n; ++i) {
                EXPECT_NEAR(fft.GetWindow()[i], w[i], 2e-6) << i;
                mean += w[i] / n;
            }
            EXPECT_NEAR(fft.GetWindowMean(), mean, 1e-6);
            // A sine of amplitude A on a bin yields the magnitude A * (n / 2) * mean, so this
            // factor leaves A / sqrt(2), its RMS value. With a rectangular window and n = 8 it is
            // 1 / (1.41421 * 4), about 0.17678.
            EXPECT_NEAR(fft.GetOwnSIMultiplier(), 1.0 / (std::sqrt(2.0) * (n / 2) * mean), 1e-6);
        }
    }
}

TEST(FFTSpectrum, MatchesReferenceTransform) {
    spectral_test::ReferenceFile ref("rfft.txt");
    ASSERT_TRUE(ref.Loaded());
    const std::vector<float> x = ref.Floats("input 64", 64);
    ASSERT_EQ(x.size(), 64u);
    // The mean is kept apart because the module's bin 0 does not carry the plain transform sum. It
    // is therefore checked against this value, and the comparison with the reference bins starts
    // at k = 1.
    double mean = 0.0;
    for (float v : x)
        mean += v / 64.0;
    for (int type = 0; type <= 6; ++type) {
        SCOPED_TRACE(type);
        // 64 Hz and 1 Hz: N = 64, one frame of 64 values fills the block.
        FFTChain chain(64.0, 1.0, 1.0, static_cast<VAZWindowTypeT>(type));
        ASSERT_EQ(chain.fft->GetOrder(), 6);
        chain.source->Deliver(x);
        ASSERT_EQ(chain.sink->passes, 1);
        ASSERT_EQ(chain.fft->GetOBNumValuesAvailable(), 33u);
        const auto expected = ref.Complex("spectrum " + std::to_string(type) + " 33", 33);
        ASSERT_EQ(expected.size(), 33u);
        const spectral_test::Cplx* bins = chain.Spectrum();
        for (int k = 1; k <= 32; ++k) {
            EXPECT_NEAR(bins[k].real(), expected[k].real(), 2e-5) << k;
            EXPECT_NEAR(bins[k].imag(), expected[k].imag(), 2e-5) << k;
        }
        // Bin 0 holds the block mean in the module's scaling.
        EXPECT_NEAR(bins[0].real() * chain.fft->GetSIMultiplier(), mean, 1e-6);
        EXPECT_EQ(bins[0].imag(), 0.0f);
    }
}

// A sine of amplitude 3 must read 3 / sqrt(2), about 2.1213, under different windows, which shows
// that the window's mean is divided out. The added constant must not disturb that reading.
TEST(FFTSpectrum, ScalingReadsRMSAndMean) {
    struct Case {
        VAZWindowTypeT window;
        int bin;
    };
    // Flat top only where its spread of the mirror frequency stays away.
    const Case cases[] = {{VAZ_WIN_RECTANGLE, 1}, {VAZ_WIN_RECTANGLE, 17},   {VAZ_WIN_FLATTOP, 5},
                          {VAZ_WIN_FLATTOP, 27},  {VAZ_WIN_HANN, 9},         {VAZ_WIN_BLACKMAN, 12},
                          {VAZ_WIN_HAMMING, 20},  {VAZ_WIN_PARAMETERISED, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "window " << c.window << " bin " << c.bin);
        FFTChain chain(64.0, 1.0, 1.0, c.window);
        std::vector<float> x = Sine(64, c.bin, 64, 3.0);
        for (float& v : x)
            v += 1.25f; // a constant part lands in bin 0 only
        chain.source->Deliver(x);
        EXPECT_NEAR(chain.Scaled(c.bin), 3.0 / std::sqrt(2.0), 3e-4);
        EXPECT_NEAR(chain.Spectrum()[0].real() * chain.fft->GetSIMultiplier(), 1.25, 1e-5);
    }
}

// A Hann window alone would spread a constant into bin 1, so the zero there depends on the mean
// being taken out before the window is applied. The negative value also shows that bin 0 keeps the
// sign of the mean.
TEST(FFTSpectrum, ConstantInputGivesOnlyBinZero) {
    FFTChain chain(1024.0, 8.0, 8.0, VAZ_WIN_HANN); // N = 128, frames of 128
    chain.source->Deliver(std::vector<float>(128, -2.5f));
    EXPECT_NEAR(chain.Spectrum()[0].real() * chain.fft->GetSIMultiplier(), -2.5, 1e-6);
    for (int k = 1; k <= 64; ++k)
        EXPECT_NEAR(chain.Scaled(k), 0.0, 1e-6) << k;
}

TEST(FFTSpectrum, MultiplierIsTheParentsTimesItsOwn) {
    FFTChain chain(1024.0, 8.0, 8.0, VAZ_WIN_FLATTOP);
    // The source keeps its own multiplier; the FFT takes it from there.
    chain.source->SetSIMultiplier(2.0);
    // Passes the source's changed multiplier on to the FFT. The expected 64 further down is half
    // the block: 512 Hz at 8 Hz spacing gives 64 lines, and a rectangular window has the mean 1.
    chain.fft->DistributeSIMultiplier();
    EXPECT_DOUBLE_EQ(chain.fft->GetSIMultiplier(), 2.0 * chain.fft->GetOwnSIMultiplier());
    // A new window redistributes the multiplier at once.
    chain.fft->SetWindowType(VAZ_WIN_RECTANGLE);
    EXPECT_DOUBLE_EQ(chain.fft->GetSIMultiplier(), 2.0 / (std::sqrt(2.0) * 64.0));
}

TEST(FFTBlock, FrameLongerThanTheBlockContributesItsFirstValues) {
    // 64 Hz, N = 16 (df 4 Hz), frames of 64: only the first 16 values count.
    FFTChain chain(64.0, 1.0, 4.0, VAZ_WIN_RECTANGLE);
    ASSERT_EQ(chain.fft->GetOrder(), 4);
    // The first 16 values carry bin 3 and the remaining 48 carry bin 5, so the two bins tell which
    // part of the frame was analysed. Any later value in the block would show up in bin 5.
    std::vector<float> x = Sine(16, 3, 16, 1.0);
    const std::vector<float> rest = Sine(48, 5, 16, 1.0);
    x.insert(x.end(), rest.begin(), rest.end());
    chain.source->Deliver(x);
    EXPECT_NEAR(chain.Scaled(3), 1.0 / std::sqrt(2.0), 1e-5);
    EXPECT_NEAR(chain.Scaled(5), 0.0, 1e-5);
}

TEST(FFTBlock, ShortFramesSlideTheBlock) {
    // N = 16, frames of 8: each spectrum covers the last two frames.
    FFTChain chain(64.0, 8.0, 4.0, VAZ_WIN_RECTANGLE);
    ASSERT_EQ(chain.fft->GetOrder(), 4);
    const std::vector<float> sine = Sine(32, 2, 16, 1.0);
    chain.source->Deliver(sine.data(), 8);
    // Half a block of sine after zeros: not a clean line yet.
    EXPECT_GT(std::abs(chain.Scaled(2) - 1.0 / std::sqrt(2.0)), 0.1);
    chain.source->Deliver(sine.data() + 8, 8);
    EXPECT_NEAR(chain.Scaled(2), 1.0 / std::sqrt(2.0), 1e-5);
    // The copy is needed because the next pass writes its spectrum to the module's output. The
    // empty frame counts as a pass too, hence three passes for two frames with data.
    const std::vector<spectral_test::Cplx> before(chain.Spectrum(), chain.Spectrum() + 9);
    // A pass without new values analyses the same block again.
    chain.source->Deliver(sine.data(), 0);
    EXPECT_EQ(std::vector<spectral_test::Cplx>(chain.Spectrum(), chain.Spectrum() + 9), before);
    EXPECT_EQ(chain.sink->passes, 3);
}

TEST(FFTBlock, BlockFollowsTheStreamAcrossRingWraps) {
    // 70 Hz, frames of 7, N = 16 (df 4.375 Hz): the ring of 23 values wraps
    // at a different place in every pass. Each spectrum must be the windowed,
    // mean-free transform of the newest 16 stream values (zeros before the
    // stream began).
    FFTChain chain(70.0, 10.0, 4.375, VAZ_WIN_HANN);
    ASSERT_EQ(chain.fft->GetOrder(), 4);
    ASSERT_EQ(chain.source->GetOBSize(), 7u);
    const int n = 16;
    // Sixteen leading zeros stand for the time before the stream began, so the newest 16 values
    // can be cut from the end in the first pass as well.
    std::vector<float> stream(static_cast<std::size_t>(n), 0.0f);
    std::vector<float> window(static_cast<std::size_t>(n), 1.0f);
    dspsWinHann(window.data(), n);
    const DspRealFFT* transform = DspRealFFT::ForOrder(4);
    std::vector<spectral_test::Cplx> expected(9);
    for (int pass = 0; pass < 12; ++pass) {
        // The offset of the frame changes with pass % 3, so the block mean differs from pass to
        // pass and a mean kept from an earlier pass would be noticed. Twelve frames make 84
        // values, enough to go round the ring of 23 more than three times.
        std::vector<float> frame(7);
        for (int i = 0; i < 7; ++i)
            frame[i] = static_cast<float>(std::sin(0.7 * (7 * pass + i)) + 0.25 * (pass % 3));
        stream.insert(stream.end(), frame.begin(), frame.end());
        chain.source->Deliver(frame);

        std::vector<float> block(stream.end() - n, stream.end());
        double sum = 0.0;
        for (float v : block)
            sum += v;
        const auto mean = static_cast<float>(sum / n);
        // The mean has to go before the window is applied. In the other order the windowed
        // constant would remain in the low bins, and the expected values would no longer match the
        // module's.
        for (int i = 0; i < n; ++i)
            block[i] = (block[i] - mean) * window[i];
        transform->Forward(block.data(), expected.data());
        const spectral_test::Cplx* bins = chain.Spectrum();
        for (int k = 1; k <= 8; ++k) {
            EXPECT_NEAR(bins[k].real(), expected[k].real(), 1e-5) << pass << " " << k;
            EXPECT_NEAR(bins[k].imag(), expected[k].imag(), 1e-5) << pass << " " << k;
        }
        EXPECT_NEAR(bins[0].real() * chain.fft->GetSIMultiplier(), mean, 1e-6) << pass;
    }
}

TEST(FFTFactory, ReusesMatchingModules) {
    spectral_test::GraphOwner graph;
    auto* source = graph.Root<spectral_test::FloatSource>(51200.0, 10.0);
    TVRFFT* a = nullptr;
    TVRFFT* b = nullptr;
    // The factory returns 1 for a new module, 0 for a reused one and -100 on failure, and sets the
    // pointer passed in accordingly.
    ASSERT_EQ(VAZAutoConnect(a, source, 25.0, VAZ_WIN_HANN), 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetType(), 500u);
    EXPECT_EQ(a->GetParent(), source);
    // Actual spacing 25 Hz is within 1.1 times 23 Hz.
    EXPECT_EQ(VAZAutoConnect(b, source, 23.0, VAZ_WIN_HANN), 0);
    EXPECT_EQ(b, a);
    // The existing 25 Hz is more than 1.1 * 20 = 22 Hz, too coarse for this request, so a second
    // module is made. An equal spacing with another window, as in the next call, is no match
    // either.
    EXPECT_EQ(VAZAutoConnect(b, source, 20.0, VAZ_WIN_HANN), 1);
    EXPECT_NE(b, a);
    EXPECT_EQ(VAZAutoConnect(b, source, 25.0, VAZ_WIN_FLATTOP), 1);
    EXPECT_NE(b, a);
    EXPECT_EQ(b->GetWindowType(), VAZ_WIN_FLATTOP);
    // The pointer still held a module from the call before; a failure clears it and does not leave
    // the old value behind.
    EXPECT_EQ(VAZAutoConnect(b, nullptr, 25.0, VAZ_WIN_HANN), -100);
    EXPECT_EQ(b, nullptr);
}
