// The single-value levels of the running RMS and extreme detectors against
// the rule that reads the whole window anew every frame, bit for bit: frames
// that do or do not divide the window, uneven deliveries, the ring's wrap,
// NaN, infinities and zeros of both signs, and rings reset mid-stream.
#include "../../core/tests/EngineTestSupport.h"
#include "DetectorTestSupport.h"
#include "Dsp.h"
#include "VAZAutoConnect.h"
#include "VAZDetectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace detector_upkeep {

using vaz_test::kFrame;

std::uint64_t Bits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

std::uint32_t Bits(float v) {
    return std::bit_cast<std::uint32_t>(v);
}

// The RMS detector beside the sum kept by re-reading the leaving values of
// every piece, in the arithmetic order of a plain sum of each piece.
class RereadingRms : public TVRTRMS {
public:
    // The re-reading needs the ring of squares.
    RereadingRms() { KeepSquares = true; }
    int RBFilledReadAction_d(const double* entering, const double* leaving, double* dest,
                             unsigned int n) override {
        if (!VAZDetectorShared::FrameWise(*this)) {
            double out = 0.0, in = 0.0;
            for (unsigned int i = 0; i < n; ++i) {
                out += leaving[i];
                in += entering[i];
            }
            Reread = Reread - out + in;
        } else {
            for (unsigned int i = 0; i < n; ++i)
                Reread = Reread - leaving[i] + entering[i];
        }
        const int result = TVRTRMS::RBFilledReadAction_d(entering, leaving, dest, n);
        Sums.emplace_back(Reread, S);
        return result;
    }
    int OBResizeAction() override {
        Reread = 0.0;
        return TVRTRMS::OBResizeAction();
    }

    double Reread = 0.0;
    // Per piece: the re-read sum and the detector's.
    std::vector<std::pair<double, double>> Sums;
};

enum class Kind { Rms, Pos, Neg, Abs, PeakToPeak };

std::string Name(Kind kind) {
    switch (kind) {
    case Kind::Rms:
        return "Rms";
    case Kind::Pos:
        return "Pos";
    case Kind::Neg:
        return "Neg";
    case Kind::Abs:
        return "Abs";
    default:
        return "PeakToPeak";
    }
}

VAZModule* Make(Kind kind, VAZModule* parent, double seconds) {
    switch (kind) {
    case Kind::Rms: {
        RereadingRms* m = nullptr;
        VAZFactory::MatchedMake(
            m, parent, VAZModuleType::TVRTRMS, [](const RereadingRms&) { return false; },
            [] { return std::make_unique<RereadingRms>(); },
            [seconds](RereadingRms& r) { r.SetRBProcessTime_sec(seconds); });
        return m;
    }
    case Kind::Pos: {
        VAZPeakPos* m = nullptr;
        VAZAutoConnect(m, parent, seconds);
        return m;
    }
    case Kind::Neg: {
        VAZPeakNeg* m = nullptr;
        VAZAutoConnect(m, parent, seconds);
        return m;
    }
    case Kind::Abs: {
        VAZPeakAbs* m = nullptr;
        VAZAutoConnect(m, parent, seconds);
        return m;
    }
    default: {
        VAZPeakToPeak* m = nullptr;
        VAZAutoConnect(m, parent, seconds);
        return m;
    }
    }
}

// The extreme detectors' rule: the whole window of the ring in time order.
double WholeWindow(Kind kind, VAZModule& detector) {
    unsigned int R = 0;
    const float* L = detector.BuildLinearMemory_f(&R);
    const unsigned int P = detector.GetRBProcessSize();
    if (L == nullptr || P == 0 || R < P)
        return 0.0;
    const float* w = L + (R - P);
    const int n = static_cast<int>(P);
    switch (kind) {
    case Kind::Pos:
    case Kind::Abs:
        return dspsMax(w, n);
    case Kind::Neg:
        return dspsMin(w, n);
    default:
        return dspsMax(w, n) - dspsMin(w, n);
    }
}

enum class Reset { None, SameTime, OtherTime, Buffers };

struct UpkeepCase {
    const char* name;
    double sampleRate;
    double frameRate;
    double seconds;
    // Values delivered per frame, repeated; 0 is a whole frame.
    std::vector<unsigned int> counts;
    bool specials;
    Reset reset;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Noise with spikes; with specials a late stretch of zeros of both signs
// beside negative and then positive values (the extreme of a window is then
// a zero of one sign or the other), single NaN and infinities, and a run of
// NaN longer than two blocks of the extreme detectors.
std::vector<double> Signal(std::size_t n, bool specials) {
    std::vector<double> x = Noise(n, 1.0, 11);
    for (std::size_t i = 97; i < n; i += 613)
        x[i] = (i / 613) % 2 ? 7.0 : -7.0;
    if (!specials)
        return x;
    // Each side longer than the window: whole windows whose extreme is zero.
    const std::size_t z = n / 4;
    const std::size_t side = n / 4;
    for (std::size_t i = 0; i < 2 * side && z + i < n; ++i) {
        const double zero = (i / 7) % 2 ? -0.0 : 0.0;
        const double sign = i < side ? -1.0 : 1.0;
        x[z + i] = i % 3 == 0 ? sign * (1.0 + x[z + i] * x[z + i]) : zero;
    }
    const std::size_t s = 3 * n / 4;
    x[s] = kNaN;
    x[s + 310] = kInf;
    x[s + 900] = -kInf;
    for (std::size_t i = s + 2000; i < s + 2700 && i < n; ++i)
        x[i] = kNaN;
    return x;
}

class DetectorUpkeepTest : public ::testing::TestWithParam<std::tuple<UpkeepCase, Kind>> {};

TEST_P(DetectorUpkeepTest, SingleValueLevelsMatchTheWholeWindowBitForBit) {
    const auto& [c, kind] = GetParam();
    SignalSource source(c.sampleRate, c.frameRate);
    VAZModule* detector = Make(kind, &source, c.seconds);
    ASSERT_NE(nullptr, detector);
    auto* sink = new RecordingSink(VAZ_DT_FRAME_DOUBLE);
    ASSERT_EQ(0, detector->ConnectChildModule(sink, kFrame));

    const unsigned int frame = source.GetOBSize();
    const std::vector<double> x = Signal(frame * 40, c.specials);
    auto* rms = kind == Kind::Rms ? static_cast<RereadingRms*>(detector) : nullptr;
    std::size_t at = 0;
    for (std::size_t f = 0; at < x.size(); ++f) {
        if (f == 17) {
            switch (c.reset) {
            case Reset::SameTime:
                detector->SetRBProcessTime_sec(c.seconds);
                break;
            case Reset::OtherTime:
                detector->SetRBProcessTime_sec(c.seconds * 0.6);
                break;
            case Reset::Buffers:
                detector->ResizeOutBuffers();
                break;
            case Reset::None:
                break;
            }
        }
        const unsigned int count = c.counts[f % c.counts.size()];
        const std::size_t take = std::min<std::size_t>(count == 0 ? frame : count, x.size() - at);
        source.Deliver(std::vector<double>(x.begin() + static_cast<std::ptrdiff_t>(at),
                                           x.begin() + static_cast<std::ptrdiff_t>(at + take)));
        at += take;

        const double got = sink->Last();
        double expected = 0.0;
        if (rms != nullptr) {
            const double P = detector->GetRBProcessSize();
            expected = (rms->Reread > 0.0 && P > 0.0) ? std::sqrt(rms->Reread / P) : 0.0;
        } else {
            expected = WholeWindow(kind, *detector);
        }
        ASSERT_EQ(Bits(expected), Bits(got))
            << "frame " << f << ": expected " << expected << ", got " << got;
        if (kind == Kind::Abs) {
            // The ring holds the magnitudes of the values as floats (the rule
            // above reads the ring, so it cannot tell).
            unsigned int R = 0;
            const float* L = detector->BuildLinearMemory_f(&R);
            ASSERT_NE(nullptr, L);
            const std::size_t kept = std::min<std::size_t>(R, take);
            for (std::size_t k = 0; k < kept; ++k)
                ASSERT_EQ(Bits(std::fabs(static_cast<float>(x[at - kept + k]))),
                          Bits(L[R - kept + k]))
                    << "frame " << f << ", value " << at - kept + k;
        }
    }
    if (rms != nullptr) {
        ASSERT_FALSE(rms->Sums.empty());
        for (std::size_t i = 0; i < rms->Sums.size(); ++i)
            ASSERT_EQ(Bits(rms->Sums[i].first), Bits(rms->Sums[i].second))
                << "piece " << i << ": re-read " << rms->Sums[i].first << ", kept "
                << rms->Sums[i].second;
    }
    source.DisconnectAllChildModules();
}

const UpkeepCase kCases[] = {
    // Three whole frames (800 values) in the window, a ring of 12.5 blocks.
    {"WholeFrames", 8000, 10, 0.3, {0}, false, Reset::None},
    // 1900 values: the window ends inside a frame.
    {"PartFrame", 8000, 10, 0.2375, {0}, false, Reset::None},
    // Deliveries of other sizes, down to one value.
    {"Uneven", 8000, 10, 0.3, {0, 300, 0, 1, 799, 500}, false, Reset::None},
    {"Specials", 8000, 10, 0.3, {0}, true, Reset::None},
    {"SpecialsUneven", 8000, 10, 0.2375, {0, 333, 1, 0, 650}, true, Reset::None},
    // A window shorter than a block; a frame longer than the window.
    {"ShortWindow", 1000, 10, 0.15, {0}, false, Reset::None},
    {"FrameBeyondWindow", 1000, 3, 0.2, {0, 100}, false, Reset::None},
    // The ring refilled with zeros at the same size, at another size, and
    // with new output buffers.
    {"ResetSameTime", 8000, 10, 0.3, {0}, false, Reset::SameTime},
    {"ResetOtherTime", 8000, 10, 0.3, {0, 450}, false, Reset::OtherTime},
    {"ResetBuffers", 8000, 10, 0.3, {0}, true, Reset::Buffers},
};

INSTANTIATE_TEST_SUITE_P(Detectors, DetectorUpkeepTest,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Kind::Rms, Kind::Pos, Kind::Neg,
                                                              Kind::Abs, Kind::PeakToPeak)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    Name(std::get<1>(info.param));
                         });

// The RMS kept by the frames' sums alone (a window of whole frames in
// single-value mode) against the one that keeps the ring of squares, bit for
// bit in every frame: windows of one frame up to the most frames whose sums
// it keeps, NaN and infinities, the ring or the buffers sized anew
// mid-stream, frames of F and F - 1 values where the frame period holds no
// whole number of samples, and a part frame or a child that reads every value
// first thing or under a window of one frame. With a longer window whose
// squares are gone the window starts empty: against a ring of squares
// connected at that frame.
class SquaresRms : public TVRTRMS {
public:
    SquaresRms() { KeepSquares = true; }
};

template <class Rms> TVRTRMS* MakeRms(VAZModule* parent, double seconds) {
    Rms* m = nullptr;
    VAZFactory::MatchedMake(
        m, parent, VAZModuleType::TVRTRMS, [](const Rms&) { return false; },
        [] { return std::make_unique<Rms>(); },
        [seconds](Rms& r) { r.SetRBProcessTime_sec(seconds); });
    return m;
}

TEST(SumsOnlyRmsTest, MatchesTheRingOfSquaresBitForBit) {
    enum class Then {
        Nothing,
        ResetSameTime,
        ResetOtherTime,
        ResetBuffers,
        OtherFrameRate,
        PartFrame,
        ResetPartFrame,
        StreamChild
    };
    struct Case {
        const char* name;
        double sampleRate, frameRate, seconds;
        // Values delivered per frame, repeated; 0 is a whole frame.
        std::vector<unsigned int> counts;
        bool specials;
        Then then;
        unsigned int thenAt;
        // Whether the ring is left unmade at the start, and made at the end.
        bool sumsOnly, ringAtEnd;
        // Whether the window starts empty at the frame thenAt.
        bool restarts;
    };
    const std::vector<unsigned int> twoSizes{0, 0, 0, 0, 0, 0, 0, 0, 0, 1706};
    const Case cases[] = {
        {"ThreeFrames", 8000, 10, 0.3, {0}, false, Then::Nothing, 0, true, false, false},
        {"OneFrame", 8000, 10, 0.1, {0}, false, Then::Nothing, 0, true, false, false},
        {"MostFrames", 1000, 100, 2.56, {0}, false, Then::Nothing, 0, true, false, false},
        {"BeyondMostFrames", 1000, 100, 2.57, {0}, false, Then::Nothing, 0, false, true, false},
        {"PartWindow", 8000, 10, 0.2375, {0}, false, Then::Nothing, 0, false, true, false},
        {"Specials", 8000, 10, 0.3, {0}, true, Then::Nothing, 0, true, false, false},
        {"SpecialsOneFrame", 8000, 10, 0.1, {0}, true, Then::Nothing, 0, true, false, false},
        {"ResetSameTime", 8000, 10, 0.3, {0}, false, Then::ResetSameTime, 7, true, false, false},
        {"ResetOtherTime", 8000, 10, 0.3, {0}, true, Then::ResetOtherTime, 7, true, true, false},
        {"ResetBuffers", 8000, 10, 0.3, {0}, false, Then::ResetBuffers, 7, true, false, false},
        {"OtherFrameRate", 8000, 10, 0.3, {0}, false, Then::OtherFrameRate, 7, true, false, false},
        // 1706.9 samples per frame: nine frames of 1707 values, one of 1706.
        {"TwoSizes", 17069, 10, 0.2, twoSizes, false, Then::Nothing, 0, false, true, false},
        {"PartFrameFirst", 8000, 10, 0.3, {0}, false, Then::PartFrame, 0, true, true, false},
        {"StreamChildFirst", 8000, 10, 0.3, {0}, false, Then::StreamChild, 0, true, true, false},
        // The sum is kept when only the ring is sized anew.
        {"ResetPartFrame", 8000, 10, 0.3, {0}, false, Then::ResetPartFrame, 7, true, true, false},
        {"PartFrameOneFrame", 8000, 10, 0.1, {0}, true, Then::PartFrame, 7, true, true, false},
        {"StreamChildOneFrame", 8000, 10, 0.1, {0}, false, Then::StreamChild, 7, true, true, false},
        {"PartFrame", 8000, 10, 0.3, {0}, false, Then::PartFrame, 7, true, true, true},
        {"StreamChild", 8000, 10, 0.3, {0}, false, Then::StreamChild, 7, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignalSource source(c.sampleRate, c.frameRate);
        TVRTRMS* sums = MakeRms<TVRTRMS>(&source, c.seconds);
        TVRTRMS* squares = MakeRms<SquaresRms>(&source, c.seconds);
        ASSERT_NE(nullptr, sums);
        ASSERT_NE(nullptr, squares);
        auto* sumsSink = new RecordingSink(VAZ_DT_FRAME_DOUBLE);
        auto* squaresSink = new RecordingSink(VAZ_DT_FRAME_DOUBLE);
        ASSERT_EQ(0, sums->ConnectChildModule(sumsSink, kFrame));
        ASSERT_EQ(0, squares->ConnectChildModule(squaresSink, kFrame));
        EXPECT_EQ(c.sumsOnly, sums->BuildLinearMemory_d() == nullptr);
        ASSERT_NE(nullptr, squares->BuildLinearMemory_d());

        const unsigned int frame = source.GetOBSize();
        const auto frames = static_cast<unsigned int>(2 * c.seconds * c.frameRate + 12);
        const std::vector<double> x = Signal(std::size_t{frame} * frames, c.specials);
        // What the detector's values are checked against, from frame thenAt
        // on when the window starts empty there.
        RecordingSink* expected = squaresSink;
        RecordingSink* stream = nullptr;
        RecordingSink* expectedStream = nullptr;
        std::size_t at = 0;
        for (unsigned int f = 0; at < x.size(); ++f) {
            const unsigned int count = c.counts[f % c.counts.size()];
            unsigned int take = count == 0 ? source.GetOBSize() : count;
            if (f == c.thenAt) {
                TVRTRMS* reference = squares;
                if (c.restarts) {
                    reference = MakeRms<SquaresRms>(&source, c.seconds);
                    ASSERT_NE(nullptr, reference);
                    expected = new RecordingSink(VAZ_DT_FRAME_DOUBLE);
                    ASSERT_EQ(0, reference->ConnectChildModule(expected, kFrame));
                }
                switch (c.then) {
                case Then::ResetSameTime:
                    sums->SetRBProcessTime_sec(c.seconds);
                    squares->SetRBProcessTime_sec(c.seconds);
                    break;
                case Then::ResetOtherTime:
                    sums->SetRBProcessTime_sec(c.seconds * 0.5);
                    squares->SetRBProcessTime_sec(c.seconds * 0.5);
                    break;
                case Then::ResetBuffers:
                    sums->ResizeOutBuffers();
                    squares->ResizeOutBuffers();
                    break;
                case Then::OtherFrameRate:
                    ASSERT_EQ(0, source.SetFrameRate(2 * c.frameRate));
                    take = source.GetOBSize();
                    break;
                case Then::ResetPartFrame:
                    sums->SetRBProcessTime_sec(c.seconds);
                    squares->SetRBProcessTime_sec(c.seconds);
                    take = frame / 3;
                    break;
                case Then::PartFrame:
                    take = frame / 3;
                    break;
                case Then::StreamChild: {
                    const unsigned char bit = VAZDataTypeBit(VAZ_DT_DOUBLE);
                    stream = new RecordingSink(VAZ_DT_DOUBLE);
                    expectedStream = new RecordingSink(VAZ_DT_DOUBLE);
                    ASSERT_EQ(0, sums->ConnectChildModule(stream, bit));
                    ASSERT_EQ(0, reference->ConnectChildModule(expectedStream, bit));
                    break;
                }
                case Then::Nothing:
                    break;
                }
            }
            take = static_cast<unsigned int>(std::min<std::size_t>(take, x.size() - at));
            source.Deliver(std::vector<double>(x.begin() + static_cast<std::ptrdiff_t>(at),
                                               x.begin() + static_cast<std::ptrdiff_t>(at + take)));
            at += take;
            ASSERT_EQ(Bits(expected->Last()), Bits(sumsSink->Last()))
                << "frame " << f << ": squares " << expected->Last() << ", sums "
                << sumsSink->Last();
            if (stream != nullptr) {
                const std::vector<double>& want = expectedStream->frames.back();
                const std::vector<double>& got = stream->frames.back();
                ASSERT_EQ(take, got.size()) << "frame " << f;
                ASSERT_EQ(want.size(), got.size()) << "frame " << f;
                for (std::size_t i = 0; i < got.size(); ++i)
                    ASSERT_EQ(Bits(want[i]), Bits(got[i])) << "frame " << f << ", value " << i;
            }
        }
        EXPECT_EQ(c.ringAtEnd, sums->BuildLinearMemory_d() != nullptr);
        source.DisconnectAllChildModules();
    }
}

// The block extremes alone against dspsMax and dspsMin over the same window
// copied out in time order, after random writes of a ring with NaN runs,
// infinities and zeros of both signs, for windows of every kind of position:
// inside one block, across blocks, wrapping around the ring's end, whole.
TEST(RingBlockExtremesTest, WindowsMatchAPlainPassBitForBit) {
    constexpr unsigned int B = VAZDetectorShared::RingBlockExtremes::kBlock;
    const float specials[] = {0.0f,
                              -0.0f,
                              std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              -1.0f,
                              1.0f};
    for (const unsigned int size : {1u, B - 1, B, 3 * B + 17, 10 * B}) {
        VAZDetectorShared::RingBlockExtremes blocks(true, true);
        std::vector<float> ring(size, 0.0f);
        blocks.Reset(size);
        std::mt19937 rng(size);
        for (int round = 0; round < 300; ++round) {
            if (round % 40 == 0) {
                // The whole ring of zeros of both signs in stretches of
                // random length beside values of one sign: windows whose
                // extreme is a zero, found in several blocks.
                const float sign = round % 80 == 0 ? -1.0f : 1.0f;
                const unsigned int stretch = 1 + rng() % 40;
                for (unsigned int i = 0; i < size; ++i)
                    ring[i] = rng() % 4 == 0 ? sign : ((i / stretch) % 2 ? -0.0f : 0.0f);
                blocks.Written(ring.data(), 0, size);
            }
            // A write: a run of one special value (a NaN run may cover whole
            // blocks), or noise with specials sprinkled in.
            const unsigned int from = rng() % size;
            const unsigned int n = 1 + rng() % std::min(size - from, 2 * B + 5);
            const bool run = rng() % 3 == 0;
            const float special = specials[rng() % std::size(specials)];
            for (unsigned int i = 0; i < n; ++i) {
                const float noise = std::uniform_real_distribution<float>(-2.0f, 2.0f)(rng);
                if (run)
                    ring[from + i] = special;
                else
                    ring[from + i] = rng() % 5 == 0 ? specials[rng() % std::size(specials)] : noise;
            }
            blocks.Written(ring.data(), from, n);

            for (int w = 0; w < 4; ++w) {
                const unsigned int end = rng() % (size + 1);
                const unsigned int len = w == 0 ? size : 1 + rng() % size;
                std::vector<float> window;
                for (unsigned int i = 0; i < len; ++i)
                    window.push_back(ring[(end + size - len + i) % size]);
                const int wn = static_cast<int>(len);
                ASSERT_EQ(Bits(dspsMax(window.data(), wn)), Bits(blocks.Max(ring.data(), end, len)))
                    << "size " << size << " round " << round << " end " << end << " n " << len;
                ASSERT_EQ(Bits(dspsMin(window.data(), wn)), Bits(blocks.Min(ring.data(), end, len)))
                    << "size " << size << " round " << round << " end " << end << " n " << len;
            }
        }
    }
}

} // namespace detector_upkeep
