/*
 * Checks the window functions and the real forward FFT against reference records and against
 * values that follow from the formulas. The windows multiply a buffer instead of filling it, so a
 * buffer of ones yields the window itself. ForOrder takes the exponent m and hands out a cached
 * plan that callers do not free; Forward turns its n = 2^m real samples into n / 2 + 1 complex
 * bins, unscaled. The last test joins both parts: window, product, transform, magnitude, peak
 * search.
 */
#include "Dsp.h"
#include "DspReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

TEST(DspWindow, PeriodicWindowsMatchReference) {
    struct Case {
        const char* name;
        void (*apply)(float*, int);
    };
    const Case cases[] = {
        {"hann", dspsWinHann},
        {"hamming", dspsWinHamming},
        {"blackman", dspsWinBlackman},
        {"bartlett", dspsWinBartlett},
    };
    // The lengths include 1, where a window has no shape left, and the odd 15, which has no sample
    // at its exact middle.
    for (int n : {1, 8, 15, 16}) {
        for (const Case& c : cases) {
            const std::vector<double>& ref =
                Ref(std::string("win_") + c.name + "_" + std::to_string(n));
            std::vector<float> w(static_cast<std::size_t>(n), 1.0f);
            c.apply(w.data(), n);
            ASSERT_EQ(w.size(), ref.size());
            for (int i = 0; i < n; ++i) {
                EXPECT_NEAR(w[static_cast<std::size_t>(i)], ref[static_cast<std::size_t>(i)], 1e-6)
                    << c.name << " n=" << n << " i=" << i;
            }
        }
        // The shape is kept as text because it is part of the record's name; std::to_string(8.6)
        // would give 8.600000 and miss the key.
        for (const char* beta : {"0.009", "8.6"}) {
            const std::vector<double>& ref =
                Ref(std::string("win_kaiser_") + beta + "_" + std::to_string(n));
            std::vector<float> w(static_cast<std::size_t>(n), 1.0f);
            dspsWinKaiserLike(w.data(), n, std::atof(beta));
            for (int i = 0; i < n; ++i) {
                EXPECT_NEAR(w[static_cast<std::size_t>(i)], ref[static_cast<std::size_t>(i)], 1e-6)
                    << "kaiser " << beta << " n=" << n << " i=" << i;
            }
        }
    }
}

TEST(DspWindow, MultipliesWhatIsThere) {
    // Filled with 2 so that a window that overwrote the buffer would give half the expected
    // values. At index 2 of 8 the Hann window is 0.5 - 0.5 * cos(pi / 2) = 0.5, hence 1.0.
    std::vector<float> w(8, 2.0f);
    dspsWinHann(w.data(), 8);
    EXPECT_FLOAT_EQ(w[4], 2.0f); // peak of the periodic window at n/2
    EXPECT_FLOAT_EQ(w[2], 1.0f);
    EXPECT_EQ(w[0], 0.0f);
    std::vector<float> k(4, 1.0f);
    dspsWinKaiserLike(k.data(), 4, -5.0); // negative shape is rectangular
    EXPECT_EQ(k, std::vector<float>(4, 1.0f));
}

TEST(DspFFT, ForwardMatchesReference) {
    // Order 0 is the smallest transform: one sample and one bin, so the first and the last bin
    // checked below are the same.
    for (int m : {0, 1, 5, 10}) {
        const DspRealFFT* fft = DspRealFFT::ForOrder(m);
        ASSERT_NE(fft, nullptr);
        EXPECT_EQ(fft->Order(), m);
        EXPECT_EQ(fft->Size(), 1 << m);
        const std::vector<double>& x = Ref("fft_in_" + std::to_string(m));
        const std::vector<DspCplxD> ref = RefComplex("fft_out_" + std::to_string(m));
        const int n = fft->Size();
        ASSERT_EQ(static_cast<int>(x.size()), n);
        ASSERT_EQ(static_cast<int>(ref.size()), n / 2 + 1);
        // One aligned-by-vector input and one deliberately misaligned.
        std::vector<float> storage(static_cast<std::size_t>(n) + 1);
        for (float* in : {storage.data(), storage.data() + 1}) {
            for (int i = 0; i < n; ++i) {
                in[i] = static_cast<float>(x[static_cast<std::size_t>(i)]);
            }
            std::vector<DspCplxF> out(static_cast<std::size_t>(n / 2 + 1));
            fft->Forward(in, out.data());
            // The bins are unscaled sums over n samples, so the allowed error grows with n.
            const double tol = 1e-5 * n;
            for (int k = 0; k <= n / 2; ++k) {
                EXPECT_NEAR(out[static_cast<std::size_t>(k)].real(),
                            ref[static_cast<std::size_t>(k)].real(), tol)
                    << "m=" << m << " k=" << k;
                EXPECT_NEAR(out[static_cast<std::size_t>(k)].imag(),
                            ref[static_cast<std::size_t>(k)].imag(), tol)
                    << "m=" << m << " k=" << k;
            }
            // For real input the bins at zero and at half the sampling rate are real. Their
            // imaginary parts must be exactly 0, not merely within the tolerance.
            EXPECT_EQ(out[0].imag(), 0.0f);
            EXPECT_EQ(out[static_cast<std::size_t>(n / 2)].imag(), 0.0f);
            // The input is left as it was.
            EXPECT_EQ(in[n - 1], static_cast<float>(x.back()));
        }
    }
}

TEST(DspFFT, PlansAreCachedAndBadOrdersRefused) {
    EXPECT_EQ(DspRealFFT::ForOrder(-1), nullptr);
    EXPECT_EQ(DspRealFFT::ForOrder(DSP_FFT_MAX_ORDER + 1), nullptr);
    // Compares the pointers: a second look-up must return the same plan, not an equal one.
    EXPECT_EQ(DspRealFFT::ForOrder(7), DspRealFFT::ForOrder(7));

    // Concurrent first look-ups of the same and different sizes.
    std::vector<const DspRealFFT*> seen(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // Orders 8 and 9 alternate, so four threads at a time ask for the same plan.
        threads.emplace_back(
            [t, &seen] { seen[static_cast<std::size_t>(t)] = DspRealFFT::ForOrder(8 + t % 2); });
    }
    for (auto& th : threads) {
        th.join();
    }
    for (int t = 0; t < 8; ++t) {
        // Each thread must have got the plan that later look-ups return; a second plan built in
        // the race would show as a different pointer.
        EXPECT_EQ(seen[static_cast<std::size_t>(t)], DspRealFFT::ForOrder(8 + t % 2));
    }
}

TEST(DspFFT, SineLandsInItsBinWithTheWindowsCoherentGain) {
    // 37 whole periods fit into the 512 samples, so the tone falls exactly on a bin and only the
    // window spreads it.
    const int m = 9, n = 1 << m, bin = 37;
    const DspRealFFT* fft = DspRealFFT::ForOrder(m);
    ASSERT_NE(fft, nullptr);
    std::vector<float> w(n, 1.0f), x(n);
    dspsWinHann(w.data(), n);
    for (int i = 0; i < n; ++i) {
        x[static_cast<std::size_t>(i)] = static_cast<float>(std::cos(2.0 * M_PI * bin * i / n));
    }
    // The second array is also the destination: x becomes the windowed signal and w stays as it
    // is.
    dspsMul(w.data(), x.data(), n);
    std::vector<DspCplxF> out(n / 2 + 1);
    fft->Forward(x.data(), out.data());
    std::vector<float> mag(n / 2 + 1);
    dspcMag(out.data(), mag.data(), n / 2 + 1);
    int at = -1;
    const float peak = dspsMaxIdx(mag.data(), n / 2 + 1, at);
    EXPECT_EQ(at, bin);
    // Amplitude 1 -> N/2 unscaled, times the Hann mean 0.5; neighbours half of it.
    EXPECT_NEAR(peak, n / 4.0, 1e-3);
    // The Hann window spreads such a tone over three bins: 64, 128 and 64 at bins 36 to 38. Bin 39
    // is already zero up to rounding.
    EXPECT_NEAR(mag[bin - 1], n / 8.0, 1e-3);
    EXPECT_NEAR(mag[bin + 2], 0.0, 1e-3);
}
