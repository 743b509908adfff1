/*
 * Drives a zero-padded FFT (TVRFFTPad) and an overlapping FFT (TVRFFTPro) with synthetic streams
 * and compares their spectra with a DFT summed directly in double precision. A test typically
 * builds a source, lets VAZAutoConnect create the module under it, hangs a recording sink below,
 * passes frames and reads what the sink collected. Signal makes the stream, Slice cuts out the
 * block a spectrum should cover, Reference transforms it and ExpectSpectrum compares chosen bins.
 * The overlapping module also registers with a shared sync manager, so tests that connect it
 * declare a ScopedRegistry ahead of their sources, which makes it outlive them.
 */
#include "VAZFFTPro.h"
#include "VAZGate.h"

#include "../../core/tests/EngineTestSupport.h"
#include "TrigTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace {

using vaz_test::kPi;
using Cplx = std::complex<double>;

// A reproducible signal with a constant part, so that mean removal matters.
std::vector<double> Signal(std::size_t n, unsigned int seed = 7) {
    std::vector<double> v(n);
    // The sequence depends on the seed alone and unsigned overflow wraps by definition, so runs
    // repeat exactly and a shorter signal is a prefix of a longer one with the same seed.
    unsigned int state = seed;
    for (std::size_t i = 0; i < n; ++i) {
        state = state * 1103515245u + 12345u;
        // Takes 16 bits from bit 8 upwards and scales them to -0.5 up to just below 0.5, which
        // leaves the 0.75 offset as the approximate mean.
        const double noise = static_cast<double>((state >> 8) & 0xFFFF) / 65536.0 - 0.5;
        v[i] = 0.75 + std::sin(0.21 * static_cast<double>(i)) + noise;
    }
    return v;
}

// What the module's transform of one block must give: the block's mean
// removed, the window applied to the block, zeros up to n, then the DFT at
// the given bins.
std::vector<Cplx> Reference(const std::vector<double>& block, const std::vector<float>& window,
                            int n, const std::vector<int>& bins) {
    // The mean is taken over the block alone, not over n, so the padding zeros do not dilute it.
    // The block must not be empty, and the window needs at least as many values as the block.
    double mean = 0.0;
    for (double x : block)
        mean += x;
    mean /= static_cast<double>(block.size());
    std::vector<Cplx> out;
    for (int k : bins) {
        Cplx sum = 0.0;
        // Padding zeros add nothing to the sum, so the loop stops at the block's end; the padding
        // shows only in the phase, which divides by n and not by the block length. Bin 0 is
        // generally not zero although the mean is gone, because the window weights the values
        // afterwards.
        for (std::size_t i = 0; i < block.size(); ++i)
            sum += (block[i] - mean) * static_cast<double>(window[i]) *
                   std::polar(1.0, -2.0 * kPi * k * static_cast<double>(i) / n);
        out.push_back(sum);
    }
    return out;
}

// Indices before the stream's start read as 0, like a ring buffer that has not been filled yet:
// from = -32 and count = 64 give 32 zeros and then v[0] to v[31]. The upper end is not checked, so
// from + count must not exceed v.size().
std::vector<double> Slice(const std::vector<double>& v, long long from, long long count) {
    std::vector<double> out;
    for (long long i = from; i < from + count; ++i)
        out.push_back(i >= 0 ? v[static_cast<std::size_t>(i)] : 0.0);
    return out;
}

void ExpectSpectrum(const std::vector<std::complex<float>>& got, const std::vector<Cplx>& expected,
                    const std::vector<int>& bins, double tolerance) {
    // The two vectors are indexed differently: got holds a full spectrum and is read at the bin
    // number, while expected holds one entry per requested bin. got must therefore reach the
    // largest bin asked for.
    for (std::size_t j = 0; j < bins.size(); ++j) {
        SCOPED_TRACE(bins[j]);
        EXPECT_NEAR(got[bins[j]].real(), expected[j].real(), tolerance);
        EXPECT_NEAR(got[bins[j]].imag(), expected[j].imag(), tolerance);
    }
}

// Both ends are included: 32 lines of a 64-point transform give 33 bins, from 0 up to half the
// sample rate.
std::vector<int> AllBins(int lines) {
    std::vector<int> bins;
    for (int k = 0; k <= lines; ++k)
        bins.push_back(k);
    return bins;
}

} // namespace

// ---------------------------------------------------------------------------
// Zero-padded FFT

TEST(FFTPad, FullBlocksMatchTheFFTModuleExceptBinZero) {
    // 1024 Hz, 16 Hz spacing: N = 64, frames of 64.
    trigtest::Source source(1024.0, 16.0);
    TVRFFT* fft = nullptr;
    TVRFFTPad* pad = nullptr;
    ASSERT_EQ(VAZAutoConnect(fft, &source, 16.0, VAZ_WIN_HANN), 1);
    // A block length of 64 equals N = 1024 / 16, so nothing is padded and both modules analyse the
    // same 64 values with the same window. That is what allows the exact comparison of bins 1 to
    // 32 further down.
    ASSERT_EQ(VAZAutoConnect(pad, &source, 16.0, 64, VAZ_WIN_HANN), 1);
    ASSERT_EQ(pad->GetOrder(), 6);
    trigtest::SpectrumSink* fftSink = trigtest::SpectrumSink::Under(*fft);
    trigtest::SpectrumSink* padSink = trigtest::SpectrumSink::Under(*pad);
    EXPECT_DOUBLE_EQ(pad->GetSIMultiplier(), fft->GetSIMultiplier());

    const std::vector<double> x = Signal(192);
    source.PassAll(x, 64);
    ASSERT_EQ(fftSink->spectra.size(), 3u);
    ASSERT_EQ(padSink->spectra.size(), 3u);
    for (int b = 0; b < 3; ++b) {
        SCOPED_TRACE(b);
        const auto& p = padSink->spectra[b];
        ASSERT_EQ(p.size(), 33u);
        for (int k = 1; k <= 32; ++k)
            EXPECT_EQ(p[k], fftSink->spectra[b][k]) << k;
        // Bin 0 is the transform's, not the block mean.
        const std::vector<Cplx> ref = Reference(Slice(x, 64 * b, 64), pad->GetWindow(), 64, {0});
        // Bin 0 of a real signal's DFT is a plain sum of real values, so the real part carries all
        // of it.
        EXPECT_NEAR(p[0].real(), ref[0].real(), 1e-4);
        EXPECT_NE(p[0], fftSink->spectra[b][0]);
    }
}

TEST(FFTPad, BlocksOfMValuesArePaddedWithZeros) {
    // 4096 Hz, 1 Hz: N = 4096; M = 1000 in frames of 2560.
    trigtest::Source source(4096.0, 1.6);
    TVRFFTPad* pad = nullptr;
    ASSERT_EQ(VAZAutoConnect(pad, &source, 1.0, 1000, VAZ_WIN_HANN), 1);
    ASSERT_EQ(pad->GetOrder(), 12);
    EXPECT_EQ(pad->GetWindow().size(), 1000u);
    trigtest::SpectrumSink* sink = trigtest::SpectrumSink::Under(*pad);

    const std::vector<double> x = Signal(4 * 2560);
    // Counts spectra frame by frame to pin down when a block ends, not just how many there are.
    // After 2560 values two blocks are complete and 560 values wait; after 5120 five are complete,
    // so the second frame yields three.
    std::vector<std::size_t> perFrame;
    for (int f = 0; f < 4; ++f) {
        const std::size_t before = sink->spectra.size();
        source.Pass(Slice(x, 2560LL * f, 2560));
        perFrame.push_back(sink->spectra.size() - before);
    }
    // Blocks end after 1000, 2000, 3000 ... values.
    EXPECT_EQ(perFrame, (std::vector<std::size_t>{2, 3, 2, 3}));
    const std::vector<int> bins = {0, 1, 7, 100, 1500, 2048};
    // Block 2 covers samples 2000 to 2999 and crosses the frame boundary at 2560, so it fails if
    // values left over from one frame are lost or misplaced before the next.
    for (int b : {0, 1, 2, 6, 9}) {
        SCOPED_TRACE(b);
        ExpectSpectrum(sink->spectra[b],
                       Reference(Slice(x, 1000LL * b, 1000), pad->GetWindow(), 4096, bins), bins,
                       2e-3);
    }
}

TEST(FFTPad, ScalingReadsTheRmsOfASineOnItsBin) {
    // One run of the scaling check: a sine whose frequency falls on a bin, analysed with block
    // length m.
    struct Case {
        int m;
        double frequency; // Hz at 4096 Hz with N = 4096: one line per Hz
        int bin;
        VAZWindowTypeT window;
    };
    // The values analysed hold whole periods in each row: 0.25 s of 64 Hz is 16 periods, and the
    // newest 4096 of 8192 values hold 100 periods of 100 Hz. The mean is therefore zero and its
    // removal does not disturb the reading.
    const Case cases[] = {
        // 16 periods in 1024 values lie on bin 64 of the padded transform.
        {1024, 64.0, 64, VAZ_WIN_RECTANGLE},
        {1024, 64.0, 64, VAZ_WIN_FLATTOP},
        // M above N (a rate change can leave it so): the newest N values of
        // each block of M are analysed and windowed.
        {8192, 100.0, 100, VAZ_WIN_RECTANGLE},
    };
    const double amplitude = 3.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m);
        trigtest::Source source(4096.0, 4.0);
        TVRFFTPad* pad = nullptr;
        ASSERT_EQ(VAZAutoConnect(pad, &source, 1.0, c.m, c.window), 1);
        trigtest::SpectrumSink* sink = trigtest::SpectrumSink::Under(*pad);
        // The window covers the values really analysed, which are m of them but never more than N
        // = 4096. For m = 8192 it has 4096 entries and no padding remains.
        EXPECT_EQ(pad->GetWindow().size(), static_cast<std::size_t>(std::min(c.m, 4096)));
        std::vector<double> x(static_cast<std::size_t>(c.m));
        for (int i = 0; i < c.m; ++i)
            x[i] = amplitude * std::sin(2.0 * kPi * c.frequency * i / 4096.0 + 0.3);
        source.PassAll(x, 1024);
        // The stream is exactly m values long, so it ends with the first block: eight frames of
        // 1024 for m = 8192.
        ASSERT_EQ(sink->spectra.size(), 1u);
        // The multiplier turns a bin's magnitude into an RMS value: amplitude 3 must read 3 /
        // sqrt(2), about 2.121, whatever the window and however much of the block is padding.
        EXPECT_NEAR(std::abs(sink->spectra[0][c.bin]) * pad->GetSIMultiplier(),
                    amplitude / std::sqrt(2.0), 2e-3);
    }
}

TEST(FFTPad, BlockLengthAndRestart) {
    trigtest::Source source(4096.0, 1.6);
    TVRFFTPad* pad = nullptr;
    ASSERT_EQ(VAZAutoConnect(pad, &source, 1.0, 1000, VAZ_WIN_RECTANGLE), 1);
    trigtest::SpectrumSink* sink = trigtest::SpectrumSink::Under(*pad);
    // A refused length leaves the old one in force. The ring then still processes one whole frame,
    // 4096 / 1.6 = 2560 values, although a block needs just 1000.
    EXPECT_EQ(pad->SetNumTimeValues(0), -100);
    EXPECT_EQ(pad->GetNumTimeValues(), 1000);
    EXPECT_EQ(pad->GetRBProcessSize(), 2560u);

    source.Pass(Signal(500));
    EXPECT_EQ(pad->GetFilled(), 500);
    // A new line spacing resizes the buffers: the block starts again.
    ASSERT_EQ(pad->SetFreqAccuracy(0.5), 0);
    EXPECT_EQ(pad->GetFilled(), 0);
    // Had the 500 earlier values survived the resize, these 900 would complete a block at 1400. No
    // spectrum here and one after 100 more values show that counting restarted from zero.
    source.Pass(Signal(900));
    EXPECT_TRUE(sink->spectra.empty());
    source.Pass(Signal(100));
    EXPECT_EQ(sink->spectra.size(), 1u);

    // A faster frame rate brings the ring back to one frame.
    ASSERT_EQ(pad->SetFrameRate(16.0), 0);
    EXPECT_EQ(pad->GetRBProcessSize(), 256u);
}

TEST(FFTPad, BehindAGateOneSpectrumPerTriggeredBlock) {
    // The analyzer's chain: a gate passes 1000 values per trigger, the
    // padded FFT analyses exactly those.
    trigtest::Source source(4096.0, 8.0);
    auto* trigger = new trigtest::ScriptedTrigger();
    ASSERT_EQ(source.ConnectChildModule(trigger, VAZDataTypeBit(VAZ_DT_DOUBLE)), 0);
    VAZGate* gate = nullptr;
    ASSERT_EQ(VAZAutoConnect(gate, &source, trigger, 1000, 0.01), 1);
    TVRFFTPad* pad = nullptr;
    ASSERT_EQ(VAZAutoConnect(pad, gate, 1.0, 1000, VAZ_WIN_HANN), 1);
    trigtest::SpectrumSink* sink = trigtest::SpectrumSink::Under(*pad);

    const std::vector<double> x = Signal(512 * 6);
    // Frames of 512; a trigger at sample 700 (frame 1, index 188) and one at
    // 2100 (frame 4, index 52). The pretrigger is 41 samples.
    const std::vector<std::vector<int>> positions = {{}, {188}, {}, {}, {52}, {}};
    // The script holds indices within the frame about to be passed, so it is set before Pass; the
    // empty lists clear the previous trigger. For the first trigger, 512 + 188 = 700, and 0.01 s
    // of pretrigger is 41 samples, so its block starts at 659. The second starts at 2100 - 41 =
    // 2059 and ends at 3058, inside the last frame.
    for (int f = 0; f < 6; ++f) {
        trigger->next = positions[f];
        source.Pass(Slice(x, 512LL * f, 512));
    }
    // Two spectra and no more: the values between the triggered blocks must not reach the padded
    // FFT, or its blocks of 1000 would drift away from the gate's.
    ASSERT_EQ(sink->spectra.size(), 2u);
    const std::vector<int> bins = {0, 3, 50, 700, 2048};
    ExpectSpectrum(sink->spectra[0], Reference(Slice(x, 659, 1000), pad->GetWindow(), 4096, bins),
                   bins, 2e-3);
    ExpectSpectrum(sink->spectra[1], Reference(Slice(x, 2059, 1000), pad->GetWindow(), 4096, bins),
                   bins, 2e-3);
}

TEST(FFTPad, FactoryReuse) {
    // 2048 Hz, 1 Hz: a spacing of exactly 1 Hz.
    trigtest::Source source(2048.0, 2.0);
    TVRFFTPad* first = nullptr;
    ASSERT_EQ(VAZAutoConnect(first, &source, 1.0, 512, VAZ_WIN_HANN), 1);
    EXPECT_EQ(first->GetType(), VAZModuleType::TVRFFTPad);
    EXPECT_EQ(first->GetNumTimeValues(), 512);
    EXPECT_EQ(first->GetWindowType(), VAZ_WIN_HANN);
    struct Case {
        double df;
        int m;
        VAZWindowTypeT window;
        bool reused;
    };
    const Case cases[] = {
        {0.92, 512, VAZ_WIN_HANN, true},       {1.11, 512, VAZ_WIN_HANN, true},
        {1.0, 513, VAZ_WIN_HANN, false},       {1.0, 512, VAZ_WIN_FLATTOP, false},
        {1.12, 512, VAZ_WIN_RECTANGLE, false},
    };
    // A return of 0 means an existing module was handed back, 1 that a new one was connected.
    // Modules created by a row stay under the source for the rows after it, so a row added to
    // expect a new module must differ from earlier rows too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.df);
        TVRFFTPad* p = nullptr;
        EXPECT_EQ(VAZAutoConnect(p, &source, c.df, c.m, c.window), c.reused ? 0 : 1);
        EXPECT_EQ(p == first, c.reused);
    }
}

// ---------------------------------------------------------------------------
// Overlapping FFT

TEST(FFTPro, BlocksAdvanceByTheOverlapWithTheFractionCarried) {
    // hops lists the advance expected ahead of each successive spectrum.
    struct Case {
        double overlap;
        std::vector<int> hops;
    };
    // The advance is N * (1 - overlap) with the fraction carried on. At 0.99 it is 10.24, so
    // blocks end at 10, 20, 30, 40 and then 51, where the sum 51.2 yields a hop of 11. At 0.33 it
    // is 686.08, and the carried 0.08 reaches a whole value on the 13th hop.
    const Case cases[] = {
        {0.0, {1024, 1024, 1024}},
        {0.5, {512, 512, 512}},
        {0.75, {256, 256, 256}},
        {0.99, {10, 10, 10, 10, 11, 10, 10, 10, 11, 10}},
        {0.33, {686, 686, 686, 686, 686, 686, 686, 686, 686, 686, 686, 686, 687}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overlap);
        // A fresh registry per row keeps modules of different rows from meeting as sync partners.
        trigtest::ScopedRegistry registry;
        // 1024 Hz, 1 Hz: N = 1024.
        trigtest::Source source(1024.0, 1.0);
        TVRFFTPro* pro = nullptr;
        ASSERT_EQ(VAZAutoConnect(pro, &source, 1.0, c.overlap, VAZ_WIN_HANN), 1);
        ASSERT_EQ(pro->GetOrder(), 10);
        trigtest::SpectrumSink* sink = trigtest::SpectrumSink::Under(*pro);
        std::vector<int> hops;
        // The hop can change from block to block, so it is read while each spectrum is delivered;
        // after the pass just the latest would be left.
        sink->onRun = [&] { hops.push_back(pro->GetHop()); };
        int total = 0;
        // The stream is as long as the expected hops together, so it ends on the last expected
        // spectrum and an extra or missing one shows in the comparison.
        for (int h : c.hops)
            total += h;
        source.PassAll(Signal(static_cast<std::size_t>(total)), 1000);
        EXPECT_EQ(hops, c.hops);
    }
}

TEST(FFTPro, EachBlockIsTheNewestNValues) {
    trigtest::ScopedRegistry registry;
    // 1024 Hz, 16 Hz: N = 64; half overlap: a spectrum every 32 values, fed
    // in frames of 50 that split blocks anywhere.
    trigtest::Source source(1024.0, 16.0);
    TVRFFTPro* pro = nullptr;
    ASSERT_EQ(VAZAutoConnect(pro, &source, 16.0, 0.5, VAZ_WIN_HANN), 1);
    trigtest::SpectrumSink* sink = trigtest::SpectrumSink::Under(*pro);
    const std::vector<double> x = Signal(400);
    source.PassAll(x, 50);
    // A spectrum comes after every 32 new values and the first does not wait for a full 64: 400 /
    // 32 gives 12, with 16 values left over. Block 0 thus starts at -32 and is half zeros, which
    // also count in its mean.
    ASSERT_EQ(sink->spectra.size(), 12u);
    const std::vector<int> bins = AllBins(32);
    for (int j = 0; j < 12; ++j) {
        SCOPED_TRACE(j);
        // Before the stream began the ring holds zeros.
        ExpectSpectrum(sink->spectra[j],
                       Reference(Slice(x, 32LL * (j + 1) - 64, 64), pro->GetWindow(), 64, bins),
                       bins, 1e-4);
    }
}

TEST(FFTPro, AdvanceBelowOneValueRepeatsTheBlock) {
    trigtest::ScopedRegistry registry;
    // 100 Hz, 25 Hz: N = 4; 0.99 overlap advances 0.04 values per spectrum.
    trigtest::Source source(100.0, 10.0);
    TVRFFTPro* pro = nullptr;
    ASSERT_EQ(VAZAutoConnect(pro, &source, 25.0, 0.99, VAZ_WIN_RECTANGLE), 1);
    ASSERT_EQ(pro->GetOrder(), 2);
    trigtest::SpectrumSink* sink = trigtest::SpectrumSink::Under(*pro);
    source.PassAll(Signal(40), 10);
    // The advance cannot go below one value, so each new value is answered with 1 / 0.04 = 25
    // spectra of the same block; 40 values give 1000.
    EXPECT_EQ(pro->GetHop(), 1);
    EXPECT_EQ(pro->GetRepeatCount(), 25);
    // The spectrum rate stays the sample rate / 0.04.
    EXPECT_EQ(sink->spectra.size(), 1000u);
}

TEST(FFTPro, OverlapRange) {
    TVRFFTPro pro;
    struct Case {
        double overlap;
        int result;
        double held;
    };
    // The rows share one module and depend on their order: a refused overlap must leave the value
    // set by the last accepted row.
    const Case cases[] = {
        {0.99, 0, 0.99}, {0.991, -100, 0.99}, {-0.1, -100, 0.99}, {0.0, 0, 0.0}, {0.5, 0, 0.5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pro.SetOverlapping(c.overlap), c.result) << c.overlap;
        EXPECT_DOUBLE_EQ(pro.GetOverlapping(), c.held);
    }
    EXPECT_EQ(pro.GetType(), VAZModuleType::TVRFFTPro);
    EXPECT_EQ(pro.GetSyncType(), VAZ_SYNC_FFT_OVERLAP);
}

namespace {

// One channel with an overlapping FFT, optionally behind a gate.
struct ProChannel {
    // Owned here, whereas gate and pro are plain pointers that this struct never deletes.
    std::unique_ptr<trigtest::Source> source;
    VAZGate* gate = nullptr;
    TVRFFTPro* pro = nullptr;

    ProChannel(double rate, VAZWindowTypeT window, double overlap, VAZModule* trigger = nullptr,
               int gateLength = 0, unsigned int sourceType = VAZModuleType::VAZInput)
        : source(std::make_unique<trigtest::Source>(rate, 2.0)) {
        source->SetType(sourceType);
        VAZModule* parent = source.get();
        // With a trigger the FFT hangs below the gate and not directly below the source. The
        // trigger may belong to another channel, which must then outlive this one.
        if (trigger != nullptr) {
            VAZAutoConnect(gate, source.get(), trigger, gateLength, 0.6);
            parent = gate;
        }
        VAZAutoConnect(pro, parent, 1.0, overlap, window);
        trigtest::SpectrumSink::Under(*pro);
    }
};

} // namespace

TEST(FFTPro, CompatibilityForSynchronisation) {
    trigtest::ScopedRegistry registry;
    // 2048 Hz, 1 Hz, Hann, half overlap; the first channel carries a trigger
    // for the gated cases.
    ProChannel base(2048.0, VAZ_WIN_HANN, 0.5);
    auto* trigger = new trigtest::ScriptedTrigger();
    base.source->ConnectChildModule(trigger, VAZDataTypeBit(VAZ_DT_DOUBLE));
    auto* otherTrigger = new trigtest::ScriptedTrigger();
    base.source->ConnectChildModule(otherTrigger, VAZDataTypeBit(VAZ_DT_DOUBLE));
    ProChannel gated(2048.0, VAZ_WIN_HANN, 0.5, trigger, 100);
    // The constructor does not check its connections, so this stops the test before a missing gate
    // is used.
    ASSERT_NE(gated.gate, nullptr);
    EXPECT_EQ(gated.pro->GetGate(), gated.gate);
    EXPECT_EQ(base.pro->GetGate(), nullptr);

    struct Case {
        const char* name;
        double rate;
        VAZWindowTypeT window;
        double overlap;
        VAZModule* trigger;
        int gateLength;
        unsigned int sourceType;
        double accuracy; // set on the module directly when not 0
        bool withBase, withGated;
    };
    // The nearest double above 2048 shows that rates must be exactly equal, without a tolerance.
    const double nextRate = std::nextafter(2048.0, 4096.0);
    // The overlap tolerance is relative: 0.5004 is 0.08 % away from 0.5 and passes, 0.5006 is 0.12
    // % away and fails, though it differs by just 0.0006. Gated modules match if their gates share
    // the trigger and the length, and a gated module never matches the ungated base.
    const Case cases[] = {
        {"equal", 2048.0, VAZ_WIN_HANN, 0.5, nullptr, 0, 0, 0.0, true, false},
        {"rate in the last digit", nextRate, VAZ_WIN_HANN, 0.5, nullptr, 0, 0, 0.0, false, false},
        {"other window", 2048.0, VAZ_WIN_FLATTOP, 0.5, nullptr, 0, 0, 0.0, false, false},
        {"accuracy 1.09", 2048.0, VAZ_WIN_HANN, 0.5, nullptr, 0, 0, 1.09, true, false},
        {"accuracy 1.11", 2048.0, VAZ_WIN_HANN, 0.5, nullptr, 0, 0, 1.11, false, false},
        {"overlap within 0.1 %", 2048.0, VAZ_WIN_HANN, 0.5004, nullptr, 0, 0, 0.0, true, false},
        {"overlap beyond 0.1 %", 2048.0, VAZ_WIN_HANN, 0.5006, nullptr, 0, 0, 0.0, false, false},
        {"parent in another domain", 2048.0, VAZ_WIN_HANN, 0.5, nullptr, 0,
         VAZModuleType::VAZEndpointFreq, 0.0, false, false},
        {"compatible gate", 2048.0, VAZ_WIN_HANN, 0.5, trigger, 100, 0, 0.0, false, true},
        {"gate of another length", 2048.0, VAZ_WIN_HANN, 0.5, trigger, 200, 0, 0.0, false, false},
        {"gate of another trigger", 2048.0, VAZ_WIN_HANN, 0.5, otherTrigger, 100, 0, 0.0, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one row, so its modules are gone before the next row's channel is built.
        ProChannel other(c.rate, c.window, c.overlap, c.trigger, c.gateLength, c.sourceType);
        if (c.accuracy != 0.0) {
            // The qualified name skips virtual dispatch and runs the VAZModule version directly,
            // so the stored spacing changes without any handling TVRFFTPro adds.
            ASSERT_EQ(other.pro->VAZModule::SetFreqAccuracy(c.accuracy), 0);
        }
        EXPECT_EQ(base.pro->HasCompatibleParameters(other.pro), c.withBase);
        EXPECT_EQ(gated.pro->HasCompatibleParameters(other.pro), c.withGated);
    }
    EXPECT_FALSE(base.pro->HasCompatibleParameters(nullptr));
}

TEST(FFTPro, LateModuleLinesItsBlocksUpWithThePartner) {
    trigtest::ScopedRegistry registry;
    // 128 Hz, 1 Hz: N = 128; overlap 0.21875 advances exactly 100 values.
    // Both channels carry the same stream once the late one has joined.
    const std::vector<double> stream = Signal(430);
    const auto slice = [&](std::size_t from, std::size_t to) {
        return std::vector<double>(stream.begin() + static_cast<std::ptrdiff_t>(from),
                                   stream.begin() + static_cast<std::ptrdiff_t>(to));
    };
    trigtest::Source a(128.0, 1.0);
    trigtest::Source b(128.0, 1.0);
    TVRFFTPro* running = nullptr;
    ASSERT_EQ(VAZAutoConnect(running, &a, 1.0, 0.21875, VAZ_WIN_HANN), 1);
    trigtest::SpectrumSink* runningSink = trigtest::SpectrumSink::Under(*running);
    a.Pass(slice(0, 100));
    a.Pass(slice(100, 130));
    ASSERT_EQ(runningSink->spectra.size(), 1u);
    // 130 values at an advance of 100: one block has ended and 30 values count towards the next.
    ASSERT_EQ(running->GetFilled(), 30);
    EXPECT_TRUE(running->HasSyncInfo());

    TVRFFTPro* late = nullptr;
    ASSERT_EQ(VAZAutoConnect(late, &b, 1.0, 0.21875, VAZ_WIN_HANN), 1);
    trigtest::SpectrumSink* lateSink = trigtest::SpectrumSink::Under(*late);
    EXPECT_FALSE(late->HasSyncInfo());
    // Registration groups the two; the running one hands its count over in
    // the next pass's synchronisation, before either processes.
    EXPECT_EQ(late->GetSyncOffset(), -1);
    // Both channels synchronise before either gets data, which is why Sync and Push are called
    // separately from here on. With Pass on one channel after the other, the first would already
    // have moved on.
    a.Sync();
    b.Sync();
    EXPECT_EQ(late->GetSyncOffset(), 30);
    // The partner ends a block 70 values into this frame and is 30 values
    // into the next one at its end: the late module takes that position over
    // instead of ending a block of its own out of step.
    a.Push(slice(130, 230));
    // The late module has seen nothing before sample 130, while the partner's block ending at 200
    // reaches back to 72. It could not reproduce that spectrum, so it stays silent.
    b.Push(slice(130, 230));
    EXPECT_EQ(runningSink->spectra.size(), 2u);
    EXPECT_TRUE(lateSink->spectra.empty());
    EXPECT_EQ(late->GetFilled(), running->GetFilled());

    // From now on both end their blocks on the same value: equal spectra.
    a.Sync();
    b.Sync();
    a.Push(slice(230, 330));
    b.Push(slice(230, 330));
    a.Sync();
    b.Sync();
    a.Push(slice(330, 430));
    b.Push(slice(330, 430));
    ASSERT_EQ(runningSink->spectra.size(), 4u);
    ASSERT_EQ(lateSink->spectra.size(), 2u);
    // The partner's blocks end at 100, 200, 300 and 400, the late module's at 300 and 400, hence
    // the shift by 2. The block ending at 300 starts at 172, after the late module joined, so both
    // hold identical values and the bins can be compared exactly.
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const auto& mine = lateSink->spectra[k];
        const auto& theirs = runningSink->spectra[k + 2];
        ASSERT_EQ(mine.size(), theirs.size());
        for (std::size_t i = 0; i < mine.size(); ++i)
            EXPECT_EQ(mine[i], theirs[i]) << "bin " << i;
    }
    EXPECT_TRUE(late->HasSyncInfo());

    // A new line spacing empties the buffers: no sync information again.
    ASSERT_EQ(late->SetFreqAccuracy(0.5), 0);
    EXPECT_FALSE(late->HasSyncInfo());
}

TEST(FFTPro, FactoryReuseAndRegistration) {
    trigtest::ScopedRegistry registry;
    trigtest::Source source(2048.0, 2.0);
    TVRFFTPro* first = nullptr;
    ASSERT_EQ(VAZAutoConnect(first, &source, 1.0, 0.5, VAZ_WIN_HANN), 1);
    EXPECT_EQ(first->GetType(), VAZModuleType::TVRFFTPro);
    EXPECT_DOUBLE_EQ(first->GetOverlapping(), 0.5);
    EXPECT_TRUE(SyncModuleT::manager->DoesModuleExist(VAZ_SYNC_FFT_OVERLAP, first));
    struct Case {
        double df, overlap;
        VAZWindowTypeT window;
        bool reused;
    };
    // The spacing check differs from the one for synchronisation: a request for 1.11 Hz reuses the
    // 1 Hz module here, while an accuracy of 1.11 is incompatible there. Seen from 1.11, 1 Hz is
    // 9.9 % away; seen from 1, 1.11 is 11 % away.
    const Case cases[] = {
        {0.92, 0.5, VAZ_WIN_HANN, true},       {1.11, 0.5004, VAZ_WIN_HANN, true},
        {1.0, 0.5006, VAZ_WIN_HANN, false},    {1.0, 0.5, VAZ_WIN_BLACKMAN, false},
        {1.12, 0.5, VAZ_WIN_RECTANGLE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overlap);
        TVRFFTPro* p = nullptr;
        EXPECT_EQ(VAZAutoConnect(p, &source, c.df, c.overlap, c.window), c.reused ? 0 : 1);
        EXPECT_EQ(p == first, c.reused);
    }
    // No overlap matches no overlap only.
    TVRFFTPro* none = nullptr;
    TVRFFTPro* noneAgain = nullptr;
    ASSERT_EQ(VAZAutoConnect(none, &source, 1.0, 0.0, VAZ_WIN_HANN), 1);
    // A tolerance relative to the overlap shrinks to nothing at 0, so two equal zeros have to
    // count as a match in their own right.
    EXPECT_EQ(VAZAutoConnect(noneAgain, &source, 1.0, 0.0, VAZ_WIN_HANN), 0);
    EXPECT_EQ(noneAgain, none);
}

namespace {

// A parent that turns every child away.
class RefusingSource : public trigtest::Source {
public:
    RefusingSource() : trigtest::Source(2048.0, 2.0) {}
    // Returning 0 refuses the child before it is connected.
    int PreConnectChildModule(VAZModule*, unsigned char&) override { return 0; }
};

} // namespace

TEST(FFTPro, RefusedConnectionCreatesNothing) {
    trigtest::ScopedRegistry registry;
    RefusingSource source;
    TVRFFTPro* pro = nullptr;
    EXPECT_EQ(VAZAutoConnect(pro, &source, 1.0, 0.5, VAZ_WIN_HANN), -100);
    EXPECT_EQ(pro, nullptr);
    // A refused module must not remain registered, since the manager would otherwise list a module
    // that has no place in any chain.
    EXPECT_TRUE(SyncModuleT::manager->Registered(VAZ_SYNC_FFT_OVERLAP).empty());
    TVRFFTPad* pad = nullptr;
    EXPECT_EQ(VAZAutoConnect(pad, &source, 1.0, 100, VAZ_WIN_HANN), -100);
    EXPECT_EQ(pad, nullptr);
    EXPECT_EQ(source.GetNumConnected(), 0u);
}
