// High-pass and weighting filters of several inputs run as one acquisition
// pass runs them (every input publishes, then the chains run input after
// input under the pass's roots): the filters of the later inputs are worked
// ahead side by side, and every channel's values must be those of the same
// chains run one input after the other, to the bit.
#include "../../core/tests/EngineTestSupport.h"
#include "IIRTestSupport.h"
#include "VAZIIR.h"
#include "VAZWeighting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace passlanes {

constexpr double kRate = 51200.0;
constexpr double kFrameRate = 10.0;

// An input that can publish its frame without running its chain.
class PassSource : public iirtest::Source {
public:
    PassSource() : iirtest::Source(kRate, kFrameRate) {}
    void Publish(const double* values, unsigned int n) {
        auto* out = static_cast<double*>(GetOutBuffer(VAZ_DT_DOUBLE));
        for (unsigned int i = 0; i < n; ++i)
            out[i] = values[i];
        SetOBNumValuesAvailable(n);
        CopyFromOutBuffer(VAZ_DT_DOUBLE);
        Synchronize();
        VAZModule::SignalProcessing();
    }
    void Run() { TriggerConnectedModules(); }
};

// Records what its parent publishes and, when it runs, what the weighting
// filters of the other channels hold at that moment.
class PeekSink : public iirtest::Sink {
public:
    PeekSink() : iirtest::Sink(VAZ_DT_DOUBLE) {}
    int SignalProcessing() override {
        const int r = iirtest::Sink::SignalProcessing();
        if (r < 0)
            return r;
        for (TVRIIRWeight* w : watched) {
            const auto* held = static_cast<const double*>(w->GetOutBuffer(VAZ_DT_DOUBLE));
            seen.emplace_back(held, held + count);
        }
        return 0;
    }
    std::vector<TVRIIRWeight*> watched;
    unsigned int count = 0;
    std::vector<std::vector<double>> seen;
};

// One channel: input -> high-pass -> weighting -> sink, with a second
// high-pass beside the first and a sink on each filter.
struct Channel {
    explicit Channel(int k) {
        // Mixed designs: orders 2, 4 and 6, cut-offs per channel, the three
        // weightings in turn.
        const auto order = static_cast<unsigned char>(2 + 2 * (k % 3));
        EXPECT_EQ(VAZAutoConnect(hp, &src, 1.0 + 0.75 * k, order), 1);
        EXPECT_EQ(VAZAutoConnect(weight, hp, static_cast<unsigned char>(TVRIIRWeight::kA + k % 3)),
                  1);
        if (hp == nullptr || weight == nullptr)
            return;
        hpSink.Attach(*hp);
        weightSink.Attach(*weight);
        EXPECT_EQ(VAZAutoConnect(hp2, &src, 40.0 + k, static_cast<unsigned char>(2 + 2 * (k % 2))),
                  1);
        if (hp2 != nullptr)
            hp2Sink.Attach(*hp2);
    }
    // The graph below the input goes with the channel (the sinks too).
    ~Channel() { src.DisconnectAllChildModules(); }
    PassSource src;
    TVRHPIIR* hp = nullptr;
    TVRHPIIR* hp2 = nullptr;
    TVRIIRWeight* weight = nullptr;
    iirtest::Sink& hpSink = *new iirtest::Sink(VAZ_DT_DOUBLE);
    iirtest::Sink& hp2Sink = *new iirtest::Sink(VAZ_DT_DOUBLE);
    PeekSink& weightSink = *new PeekSink;
};

std::vector<double> Signal(std::size_t n, int k) {
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = std::sin(0.013 * (k + 1) * i) + 0.3 * std::sin(1.7 * i + k) + 1e-3 * k;
    return v;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

void CompareChannels(int channels) {
    SCOPED_TRACE(testing::Message() << channels << " channels");
    std::vector<std::unique_ptr<Channel>> plain, pass;
    for (int k = 0; k < channels; ++k) {
        plain.push_back(std::make_unique<Channel>(k));
        pass.push_back(std::make_unique<Channel>(k));
        ASSERT_NE(pass.back()->weight, nullptr);
        ASSERT_TRUE(pass.back()->weight->HasDesign());
    }
    // The first channel's weighting sink looks at the last channel's
    // weighting when it runs: after the lanes, it already holds the pass's
    // values.
    pass.front()->weightSink.watched.push_back(pass.back()->weight);

    // Frame sizes per pass; in some passes one channel has fewer values,
    // so that it runs in lanes of its own count.
    const std::vector<unsigned int> sizes = {5120, 37, 1, 5120, 999, 4096, 5120};
    std::vector<std::vector<double>> signals;
    for (int k = 0; k < channels; ++k)
        signals.push_back(Signal(40000, k));
    std::vector<std::size_t> at(channels, 0);
    for (std::size_t f = 0; f < sizes.size(); ++f) {
        std::vector<unsigned int> n(channels);
        for (int k = 0; k < channels; ++k)
            n[k] = sizes[f] - ((f % 3 == 1 && k == channels / 2 && sizes[f] > 5) ? 5 : 0);
        const unsigned int last = n.back();
        pass.front()->weightSink.count = last;
        const std::size_t before = plain.back()->weightSink.values.size();

        for (int k = 0; k < channels; ++k)
            plain[k]->src.Deliver(signals[k].data() + at[k], n[k]);

        std::vector<VAZModule*> roots;
        for (int k = 0; k < channels; ++k) {
            pass[k]->src.Publish(signals[k].data() + at[k], n[k]);
            roots.push_back(&pass[k]->src);
        }
        {
            const VAZPassRootsT scope(roots);
            for (auto& c : pass)
                c->src.Run();
        }
        for (int k = 0; k < channels; ++k)
            at[k] += n[k];

        if (channels > 1) {
            // The last channel was filtered before its chain ran.
            ASSERT_EQ(pass.front()->weightSink.seen.size(), f + 1);
            const std::vector<double>& expected = plain.back()->weightSink.values;
            EXPECT_TRUE(SameBits(pass.front()->weightSink.seen.back(),
                                 {expected.begin() + static_cast<long>(before), expected.end()}))
                << "pass " << f;
        }
    }
    for (int k = 0; k < channels; ++k) {
        SCOPED_TRACE(testing::Message() << "channel " << k);
        EXPECT_FALSE(plain[k]->weightSink.values.empty());
        EXPECT_TRUE(SameBits(plain[k]->hpSink.values, pass[k]->hpSink.values));
        EXPECT_TRUE(SameBits(plain[k]->hp2Sink.values, pass[k]->hp2Sink.values));
        EXPECT_TRUE(SameBits(plain[k]->weightSink.values, pass[k]->weightSink.values));
        EXPECT_EQ(plain[k]->weightSink.frames, pass[k]->weightSink.frames);
    }
}

} // namespace passlanes


TEST(PassLanes, FiltersOfLaterInputsAheadGiveTheSameBits) {
    for (int channels : {1, 3, 4, 5, 9})
        passlanes::CompareChannels(channels);
}

TEST(PassLanes, WithoutPassRootsEachInputFiltersItsOwn) {
    // Roots not named: the last channel's weighting still holds the previous
    // pass when the first channel's chain runs.
    std::vector<std::unique_ptr<passlanes::Channel>> pass;
    for (int k = 0; k < 2; ++k)
        pass.push_back(std::make_unique<passlanes::Channel>(k));
    pass.front()->weightSink.watched.push_back(pass.back()->weight);
    pass.front()->weightSink.count = 100;
    const std::vector<double> s0 = passlanes::Signal(100, 0), s1 = passlanes::Signal(100, 1);
    pass[0]->src.Publish(s0.data(), 100);
    pass[1]->src.Publish(s1.data(), 100);
    pass[0]->src.Run();
    pass[1]->src.Run();
    ASSERT_EQ(pass.front()->weightSink.seen.size(), 1u);
    EXPECT_FALSE(passlanes::SameBits(pass.front()->weightSink.seen.back(), pass.back()->weightSink.values));
}
