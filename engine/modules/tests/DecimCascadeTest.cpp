#include "DecimTestSupport.h"
#include "VAZDecimCascade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A cascade or IIR decimator under a source, with a sink behind it.
template <class T> struct Chain {
    Chain(double fs, double frameRate, double fc) : source(fs, frameRate) {
        module = new T();
        EXPECT_EQ(source.ConnectChildModule(module, VAZDataTypeBit(VAZ_DT_DOUBLE)), 0);
        EXPECT_EQ(module->SetCutOffFrequency1(fc), 0);
        sink = decimtest::Sink::Under(*module, VAZ_DT_DOUBLE);
    }
    decimtest::Source source;
    T* module;
    decimtest::Sink* sink;
};

void ExpectClose(const std::vector<double>& actual, const std::vector<double>& expected,
                 double tol) {
    ASSERT_EQ(actual.size(), expected.size());
    double scale = 1e-300;
    for (double e : expected)
        scale = std::max(scale, std::fabs(e));
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_NEAR(actual[i], expected[i], tol * scale) << "at " << i;
}

// ---------------------------------------------------------------------------
// TVRTPFIRd

TEST(TVRTPFIRdStatics, LargestFrequencyAndDownFactor) {
    EXPECT_DOUBLE_EQ(TVRTPFIRd::GetLargestDownFrequency(1000), 209.375);
    EXPECT_EQ(TVRTPFIRd::GetLargestDownFrequency(0.5), 0.0);
    struct {
        double fs, fc;
        int factor;
    } cases[] = {{48000, 1000, 16}, {1000, 210, 1},   {1000, 250, 1},   {48000, 0.05, 1},
                 {0.5, 0.2, 1},     {25000, 100, 64}, {12500, 5, 1024}, {51200, 500, 32}};
    for (const auto& c : cases)
        EXPECT_EQ(TVRTPFIRd::GetDownFactor(c.fs, c.fc), c.factor) << c.fs << " " << c.fc;
    decimtest::Source parent(48000, 10);
    EXPECT_EQ(TVRTPFIRd::GetSampleRate(&parent, 1000), 3000.0);
    EXPECT_EQ(TVRTPFIRd::GetSampleRate(nullptr, 1000), 0.0);
}

TEST(TVRTPFIRdCatalogue, HalfBandStagesHaveUnitGainAndSymmetry) {
    ASSERT_EQ(TVRTPFIRd::num_fir_tp, 7);
    for (int i = 0; i < TVRTPFIRd::num_fir_tp; ++i) {
        const FirTpStageT& s = TVRTPFIRd::fir_tp[i];
        EXPECT_EQ(s.downFactor, 2);
        double sum = 0.0;
        for (int k = 0; k < s.numTaps; ++k) {
            EXPECT_EQ(s.taps[k], s.taps[s.numTaps - 1 - k]) << i;
            sum += s.taps[k];
        }
        // The stored taps of a half-band filter sum to 1 (the zeros add
        // nothing), and so do the short stage's.
        EXPECT_NEAR(sum, 1.0, 1e-4) << i;
    }
}

struct WorkedCascade {
    double fsP, fc;
    std::vector<int> stages;
    int factor;
    double outRate, cutOff2, delay;
};

TEST(TVRTPFIRdCascade, WorkedCascades) {
    const WorkedCascade cases[] = {
        {48000, 1000, {1, 2, 3, 6}, 16, 3000, 1035, 0.00702083},
        {25000, 100, {1, 1, 1, 2, 3, 5}, 64, 390.625, 101.318, 0.021},
        {1000, 100, {4, 6}, 4, 250, 104.6875, 0.083},
        {1000, 210, {}, 1, 1000, 500, 0},
        {12500, 5, {0, 0, 1, 1, 1, 1, 2, 2, 4, 6}, 1024, 12.207, 5.112, 1.79128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fsP);
        Chain<TVRTPFIRd> chain(c.fsP, 1, c.fc);
        TVRTPFIRd& m = *chain.module;
        EXPECT_EQ(m.GetStageIndices(), c.stages);
        EXPECT_EQ(m.GetDownFactor(), c.factor);
        EXPECT_NEAR(m.GetSampleRate(), c.outRate, 0.001);
        EXPECT_NEAR(m.GetCutOffFrequency2(), c.cutOff2, 0.001);
        EXPECT_NEAR(m.delay_of_cascade(), c.delay, 1e-5);
        // Every stage starts with its length less one of zero history.
        for (std::size_t j = 0; j < c.stages.size(); ++j) {
            const FirTpStageT& s = TVRTPFIRd::fir_tp[c.stages[j]];
            const int length = s.numTaps > 3 ? 2 * s.numTaps - 3 : s.numTaps;
            EXPECT_EQ(m.GetFillCounts()[j], length - 1);
        }
    }
    // The delay of 337 input samples at 48 kHz.
    Chain<TVRTPFIRd> chain(48000, 1, 1000);
    EXPECT_NEAR(chain.module->delay_of_cascade() * 48000, 337.0, 1e-9);
    EXPECT_NEAR(chain.module->GetGroupDelay(50), 337.0 / 48000, 1e-12);
    EXPECT_NEAR(chain.module->GetPhaseDelay(3000), 337.0 / 48000, 1e-12);
}

TEST(TVRTPFIRdCascade, OutputMatchesScipyInAnyFraming) {
    const auto& ref = decimtest::LoadReference();
    int seen = 0;
    for (const decimtest::RefCase& c : ref.cases) {
        if (c.kind != "fird")
            continue;
        ++seen;
        const double fs = c.header.at(0), fc = c.header.at(1);
        SCOPED_TRACE(fs);
        for (const std::vector<unsigned int>& frames :
             {std::vector<unsigned int>{1000}, std::vector<unsigned int>{7, 1, 33, 64, 5}}) {
            Chain<TVRTPFIRd> chain(fs, fs / 1000.0, fc);
            std::vector<int> stages;
            for (std::size_t i = 2; i < c.header.size(); ++i)
                stages.push_back(static_cast<int>(c.header[i]));
            ASSERT_EQ(chain.module->GetStageIndices(), stages);
            chain.source.PassInFrames(ref.input, frames);
            ExpectClose(chain.sink->values, c.output, 1e-12);
        }
        Chain<TVRTPFIRd> chain(fs, 1, fc);
        for (const auto& [f, magnitude] : c.resp)
            EXPECT_NEAR(chain.module->GetAmplitudeResponse(f), magnitude, 1e-9 + 1e-9 * magnitude)
                << f;
    }
    EXPECT_EQ(seen, 3);
}

TEST(TVRTPFIRdCascade, ResponseIncludesTheParents) {
    decimtest::Source source(48000, 10);
    auto* first = new TVRTPFIRd();
    ASSERT_EQ(source.ConnectChildModule(first, VAZDataTypeBit(VAZ_DT_DOUBLE)), 0);
    ASSERT_EQ(first->SetCutOffFrequency1(5000), 0);
    auto* second = new TVRTPFIRd();
    ASSERT_EQ(first->ConnectChildModule(second, VAZDataTypeBit(VAZ_DT_DOUBLE)), 0);
    ASSERT_EQ(second->SetCutOffFrequency1(1000), 0);
    ASSERT_EQ(first->GetSampleRate(), 12000.0);
    Chain<TVRTPFIRd> alone(12000, 10, 1000);
    for (double f : {100.0, 900.0, 1200.0}) {
        EXPECT_NEAR(second->GetAmplitudeResponse(f),
                    first->GetAmplitudeResponse(f) * alone.module->GetAmplitudeResponse(f), 1e-12);
        EXPECT_NEAR(second->GetGroupDelay(f),
                    first->delay_of_cascade() + second->delay_of_cascade(), 1e-15);
    }
}

TEST(TVRTPFIRdProcessing, FirstBlockAlreadyYieldsAndEmptyBlocksRunNoChild) {
    // 1000 Hz and 200 Hz: one half-band stage.
    Chain<TVRTPFIRd> one(1000, 10, 200);
    ASSERT_EQ(one.module->GetStageIndices(), std::vector<int>{6});
    one.source.PassCount(7);
    EXPECT_EQ(one.sink->last.size(), 4u);
    EXPECT_EQ(one.module->GetPhase(), 2 * 4 - 7);

    // Factor 16: 17 values give two (inputs 0 and 16), one more none.
    Chain<TVRTPFIRd> c(48000, 10, 1000);
    c.source.PassCount(17);
    ASSERT_EQ(c.sink->runs, 1);
    ASSERT_EQ(c.sink->last.size(), 2u);
    ASSERT_EQ(c.module->GetPhase(), 15);
    c.source.PassCount(1);
    EXPECT_EQ(c.module->GetOBNumValuesAvailable(), 0u);
    EXPECT_EQ(c.sink->runs, 1);
    c.source.Pass(nullptr, 0);
    EXPECT_EQ(c.sink->runs, 1);
}

TEST(TVRTPFIRdProcessing, WithoutAConsumerOutputsAreCountedNotKept) {
    // No child asked for the doubles: nothing to write into, and the stage
    // buffers must not fill up either.
    decimtest::Source source(48000, 100);
    auto* m = new TVRTPFIRd();
    ASSERT_EQ(source.ConnectChildModule(m, VAZDataTypeBit(VAZ_DT_DOUBLE)), 0);
    ASSERT_EQ(m->SetCutOffFrequency1(1000), 0);
    ASSERT_EQ(m->GetOutBuffer(VAZ_DT_DOUBLE), nullptr);
    for (int i = 0; i < 50; ++i)
        source.PassCount(480);
    EXPECT_EQ(m->GetOBNumValuesAvailable(), 30u);
    EXPECT_TRUE(m->HasSyncInfo());
    EXPECT_EQ(m->GetFillCounts(), (std::vector<int>{6, 10, 14, 74}));
}

TEST(TVRTPFIRdProcessing, WithoutStagesTheInputPassesUnchanged) {
    Chain<TVRTPFIRd> c(1000, 10, 210);
    ASSERT_TRUE(c.module->GetStageIndices().empty());
    c.source.Pass({1.5, -2.0, 3.25});
    EXPECT_EQ(c.sink->last, (std::vector<double>{1.5, -2.0, 3.25}));
    EXPECT_EQ(c.module->GetAmplitudeResponse(400), 1.0);
    EXPECT_EQ(c.module->GetGroupDelay(400), 0.0);
}

TEST(TVRTPFIRdProcessing, LongerFramesThanSizedGrowTheStages) {
    const auto& ref = decimtest::LoadReference();
    const decimtest::RefCase& c = ref.cases.front(); // 48 kHz, 1000 Hz
    ASSERT_EQ(c.kind, "fird");
    // Sized for frames of 48 values, then the frame rate drops to 40 / s.
    Chain<TVRTPFIRd> chain(48000, 1000, 1000);
    chain.source.PassInFrames({ref.input.begin(), ref.input.begin() + 96}, {48});
    ASSERT_EQ(chain.source.SetFrameRate(40), 0);
    chain.source.PassInFrames({ref.input.begin() + 96, ref.input.end()}, {1200});
    ExpectClose(chain.sink->values, c.output, 1e-12);
}

TEST(TVRTPFIRdProcessing, SettersRestartWithZeroHistory) {
    const auto& ref = decimtest::LoadReference();
    const decimtest::RefCase& c = ref.cases.front();
    Chain<TVRTPFIRd> chain(48000, 100, 1000);
    chain.source.PassCount(333);
    EXPECT_NE(chain.module->GetPhase(), 0);
    // Any tap setter rebuilds; only cut-off 1 changes the cascade.
    ASSERT_EQ(chain.module->SetNumTaps(17), 0);
    EXPECT_EQ(chain.module->GetPhase(), 0);
    EXPECT_EQ(chain.module->GetStageIndices(), (std::vector<int>{1, 2, 3, 6}));
    chain.sink->values.clear();
    chain.source.PassInFrames(ref.input, {480});
    ExpectClose(chain.sink->values, c.output, 1e-12);
    EXPECT_EQ(chain.module->SetCutOffFrequency1(24000), -100);
}

// Two channels of one front end decimate the same signal; the second is
// created while the first runs.
TEST(TVRTPFIRdSync, LateCascadeDeliversTheSameInputPositions) {
    decimtest::ScopedSyncManager registry;
    const auto& input = decimtest::LoadReference().input;
    decimtest::Source a(48000, 1000), b(48000, 1000);
    TVRTPFIRd* running = nullptr;
    ASSERT_EQ(VAZAutoConnect(running, &a, 1000.0), 1);
    decimtest::Sink* runningSink = decimtest::Sink::Under(*running, VAZ_DT_DOUBLE);

    const unsigned int frames[] = {37, 48, 29, 48, 48, 13};
    std::size_t pos = 0;
    auto cycle = [&](unsigned int n) {
        a.Pass(input.data() + pos, n);
        b.Pass(input.data() + pos, n);
        pos += n;
    };
    for (int i = 0; i < 3; ++i)
        cycle(frames[i]);
    ASSERT_NE(running->GetPhase(), 0);

    TVRTPFIRd* late = nullptr;
    ASSERT_EQ(VAZAutoConnect(late, &b, 1000.0), 1);
    ASSERT_NE(late, running);
    decimtest::Sink* lateSink = decimtest::Sink::Under(*late, VAZ_DT_DOUBLE);
    // Reused under the same parent within 1 %.
    TVRTPFIRd* again = nullptr;
    EXPECT_EQ(VAZAutoConnect(again, &b, 1005.0), 0);
    EXPECT_EQ(again, late);

    // The synchronisation pass hands over the phase and, with it, fill counts
    // that put every stage at the running one's position.
    a.DistributeSynchronize();
    EXPECT_EQ(late->GetPhase(), running->GetPhase());
    EXPECT_EQ(late->GetFillCounts(), running->GetFillCounts());

    for (int i = 3; pos + 48 <= input.size(); ++i) {
        cycle(frames[i % 6]);
        EXPECT_EQ(lateSink->last.size(), runningSink->last.size());
    }
    // Once the zero history has left every stage (about 42 outputs) the
    // values agree exactly.
    const std::size_t settled = 50;
    ASSERT_GT(lateSink->values.size(), settled + 20);
    const std::size_t offset = runningSink->values.size() - lateSink->values.size();
    for (std::size_t k = settled; k < lateSink->values.size(); ++k)
        ASSERT_EQ(lateSink->values[k], runningSink->values[k + offset]) << k;
}

TEST(TVRTPFIRdSync, FillCountsFollowFromThePhase) {
    // A module that processed up to some phase holds exactly the fill counts
    // that UpdateSyncTo derives from that phase.
    for (const std::vector<unsigned int>& frames :
         {std::vector<unsigned int>{1}, {7}, {16, 3}, {29, 48, 5}, {33, 33, 33, 2}}) {
        Chain<TVRTPFIRd> running(48000, 100, 1000);
        Chain<TVRTPFIRd> copy(48000, 100, 1000);
        for (unsigned int n : frames)
            running.source.PassCount(n);
        EXPECT_EQ(copy.module->UpdateSyncTo(running.module), 0);
        EXPECT_EQ(copy.module->GetPhase(), running.module->GetPhase());
        EXPECT_EQ(copy.module->GetFillCounts(), running.module->GetFillCounts());
    }
    // Phase 3 at factors 2, 2, 2, 2 (lengths 7, 11, 15, 75): remainders 1, 1.
    Chain<TVRTPFIRd> m(48000, 100, 1000);
    Chain<TVRTPFIRd> other(48000, 100, 1000);
    other.source.PassCount(13); // 1 output: 16 - 13 = 3
    ASSERT_EQ(other.module->GetPhase(), 3);
    m.module->UpdateSyncTo(other.module);
    EXPECT_EQ(m.module->GetFillCounts(), (std::vector<int>{5, 9, 14, 74}));
}

// ---------------------------------------------------------------------------
// TVRTPIIRd

TEST(TVRTPIIRd, DownFactorFromOrderAndCutOff) {
    Chain<TVRTPIIRd> c(2500, 10, 80);
    ASSERT_EQ(c.module->SetFilterOrder(14), 0);
    EXPECT_EQ(c.module->GetDownFactor(), 8);
    EXPECT_EQ(c.module->GetSampleRate(), 312.5);
    EXPECT_EQ(c.module->GetCutOffFrequency(), 80.0);

    Chain<TVRTPIIRd> d(25000, 10, 100);
    EXPECT_EQ(d.module->GetFilterOrder(), 2);
    EXPECT_EQ(d.module->GetDownFactor(), 1);
    EXPECT_EQ(d.module->GetSampleRate(), 25000.0);
    EXPECT_EQ(d.module->GetType(), VAZModuleType::TVRTPIIRd);
}

TEST(TVRTPIIRd, OutputMatchesScipyDecimate) {
    const auto& ref = decimtest::LoadReference();
    int seen = 0;
    for (const decimtest::RefCase& c : ref.cases) {
        if (c.kind != "iird")
            continue;
        ++seen;
        const double fs = c.header.at(0), fc = c.header.at(1);
        SCOPED_TRACE(fs);
        Chain<TVRTPIIRd> chain(fs, 10, fc);
        ASSERT_EQ(chain.module->SetFilterOrder(static_cast<unsigned char>(c.header.at(2))), 0);
        ASSERT_EQ(chain.module->GetDownFactor(), static_cast<int>(c.header.at(3)));
        chain.source.PassInFrames(ref.input, {13, 100, 1, 57});
        ExpectClose(chain.sink->values, c.output, 1e-9);
    }
    EXPECT_EQ(seen, 3);
}

TEST(TVRTPIIRd, ResponsesUseTheParentsRate) {
    decimtest::Source source(2500, 10);
    auto* plain = new TVRTPIIR();
    auto* decim = new TVRTPIIRd();
    for (TVRIIR* m : {static_cast<TVRIIR*>(plain), static_cast<TVRIIR*>(decim)}) {
        ASSERT_EQ(source.ConnectChildModule(m, VAZDataTypeBit(VAZ_DT_DOUBLE)), 0);
        ASSERT_EQ(m->SetCutOffFrequency1(80), 0);
        ASSERT_EQ(m->SetFilterOrder(14), 0);
    }
    ASSERT_EQ(decim->GetSampleRate(), 312.5);
    for (double f : {10.0, 80.0, 150.0}) {
        EXPECT_DOUBLE_EQ(decim->GetAmplitudeResponse(f), plain->GetAmplitudeResponse(f)) << f;
        EXPECT_DOUBLE_EQ(decim->GetGroupDelay(f), plain->GetGroupDelay(f)) << f;
        EXPECT_DOUBLE_EQ(decim->GetPhaseDelay(f), plain->GetPhaseDelay(f)) << f;
    }
    EXPECT_NEAR(decim->GetAmplitudeResponse(80), std::sqrt(0.5), 1e-9);
    // The query leaves the module's own rate alone.
    EXPECT_EQ(decim->GetSampleRate(), 312.5);
}

TEST(TVRTPIIRd, CutOffChecksAndPassThrough) {
    Chain<TVRTPIIRd> c(1000, 10, 50);
    ASSERT_EQ(c.module->SetFilterOrder(8), 0);
    ASSERT_EQ(c.module->GetDownFactor(), 3);
    EXPECT_EQ(c.module->SetCutOffFrequency1(500), -100);
    EXPECT_EQ(c.module->SetCutOffFrequency1(-1), -100);
    EXPECT_EQ(c.module->GetCutOffFrequency(), 50.0);
    EXPECT_EQ(c.module->SetCutOffFrequency2(30), 0);
    EXPECT_EQ(c.module->GetCutOffFrequency2(), 0.0);

    // 0 Hz: a copy at the parent's rate.
    ASSERT_EQ(c.module->SetCutOffFrequency1(0), 0);
    EXPECT_EQ(c.module->GetDownFactor(), 1);
    EXPECT_EQ(c.module->GetSampleRate(), 1000.0);
    c.source.Pass({1.0, -4.0, 2.5});
    EXPECT_EQ(c.sink->last, (std::vector<double>{1.0, -4.0, 2.5}));
    EXPECT_EQ(c.module->GetAmplitudeResponse(300), 1.0);
}

TEST(TVRTPIIRd, WithoutADesignPublishesNothingButRunsChildren) {
    // 10 Hz parent: the default cut-off of 10 Hz cannot be designed.
    decimtest::Source source(10, 1);
    auto* m = new TVRTPIIRd();
    ASSERT_EQ(source.ConnectChildModule(m, VAZDataTypeBit(VAZ_DT_DOUBLE)), 0);
    decimtest::Sink* sink = decimtest::Sink::Under(*m, VAZ_DT_DOUBLE);
    source.Pass({1, 2, 3, 4});
    EXPECT_EQ(sink->runs, 1);
    EXPECT_TRUE(sink->last.empty());
    EXPECT_EQ(m->GetOBNumValuesAvailable(), 0u);
    // A valid cut-off designs it (factor 1 at this rate).
    ASSERT_EQ(m->SetCutOffFrequency1(1), 0);
    source.Pass({1, 2, 3, 4});
    EXPECT_EQ(sink->last.size(), 4u);

    // The parent's rate drops below twice the cut-off: the design goes too.
    ASSERT_EQ(source.SetSampleRate(1.5), 0);
    EXPECT_EQ(m->SetSampleRate(1.5), -100);
    EXPECT_EQ(m->GetDownFactor(), 1);
    source.Pass({1, 2});
    EXPECT_TRUE(sink->last.empty());
    EXPECT_EQ(sink->runs, 3);
}

TEST(TVRTPIIRd, FactoryReusesExactMatches) {
    decimtest::ScopedSyncManager registry;
    decimtest::Source source(2500, 10);
    TVRTPIIRd* a = nullptr;
    TVRTPIIRd* b = nullptr;
    ASSERT_EQ(VAZAutoConnect(a, &source, 80.0, 14), 1);
    EXPECT_EQ(a->GetFilterOrder(), 14);
    EXPECT_EQ(a->GetDownFactor(), 8);
    EXPECT_EQ(VAZAutoConnect(b, &source, 80.0, 14), 0);
    EXPECT_EQ(b, a);
    EXPECT_EQ(VAZAutoConnect(b, &source, 80.1, 14), 1);
    EXPECT_NE(b, a);
    EXPECT_EQ(VAZAutoConnect(b, nullptr, 80.0, 14), -100);
    EXPECT_EQ(SyncModuleT::manager->Registered(VAZ_SYNC_DECIMATOR).count(a), 1u);
}

} // namespace
