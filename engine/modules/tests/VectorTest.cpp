#include "VAZVector.h"

#include "../../core/tests/EngineTestSupport.h"
#include "SpeedTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

using Complex = std::complex<double>;
using vaz_test::kPi;

// Records what a vector module hands its children: the vectors of every pass
// (data type 5) or the per-frame value (6 or 7), and how often it ran.
class VectorSink : public VAZModule {
public:
    explicit VectorSink(VAZDataTypeT reads) : reads_(reads) {
        SetType(VAZModuleType::VAZEndpointTime);
        SetNativeInput(reads);
        SetRBUsage(RB_NONE);
    }

    int SignalProcessing() override {
        VAZModule::SignalProcessing();
        ++passes;
        const void* in = GetParentsOutBuffer(reads_);
        if (in == nullptr)
            return 0;
        if (reads_ == VAZ_DT_COMPLEX_DOUBLE) {
            const unsigned int n = GetParentsOBNumValuesAvailable();
            for (unsigned int i = 0; i < n; ++i)
                vectors.push_back(static_cast<const Complex*>(in)[i]);
        } else if (reads_ == VAZ_DT_FRAME_DOUBLE) {
            magnitudes.push_back(static_cast<const double*>(in)[0]);
        } else if (reads_ == VAZ_DT_FRAME_COMPLEX) {
            vectors.push_back(static_cast<const Complex*>(in)[0]);
        }
        return 0;
    }

    int passes = 0;
    std::vector<Complex> vectors;
    std::vector<double> magnitudes;

private:
    VAZDataTypeT reads_;
};

// A vector module under a source that delivers both the signal and the
// pulses, with a sink that reads the vectors.
struct VectorChain {
    VectorChain(int order, int pulsesPerRevolution, double sampleRate = 10000.0,
                double frameRate = 10.0, double processTime = 1.0,
                VAZDataTypeT reads = VAZ_DT_COMPLEX_DOUBLE)
        : source(sampleRate, frameRate) {
        EXPECT_EQ(VAZAutoConnect(vector, &source, processTime, order, pulsesPerRevolution, nullptr),
                  1);
        sink = new VectorSink(reads);
        EXPECT_EQ(vector->ConnectChildModule(sink, VAZDataTypeBit(reads)), 0);
    }
    ~VectorChain() { source.DisconnectAllChildModules(); }

    TachoSource source;
    VAZVector* vector = nullptr;
    VectorSink* sink = nullptr;
};

double PhaseDifference(double a, double b) {
    return std::remainder(a - b, 2.0 * kPi);
}

TEST(VAZVectorModule, LockedOrderGivesHalfItsAmplitudeAndMinusItsPhase) {
    struct Case {
        const char* name;
        int order;
        int pulsesPerRevolution;
        unsigned int samplesPerPulse;
        double amplitude;
        double phase;
        double interferer; // another order of amplitude 1 (0: none)
    };
    // Whole numbers of the tone's double frequency per interval (2m/K), so
    // that the image term sums to zero over one interval.
    const Case cases[] = {
        {"first order, one pulse", 1, 1, 240, 2.0, 0.7, 0.0},
        {"third order beside the second", 3, 1, 240, 0.5, -2.0, 2.0},
        {"first order, two pulses", 1, 2, 240, 1.0, 2.5, 0.0},
        {"third order, two pulses", 3, 2, 300, 3.0, -0.4, 0.0},
        {"second order, four pulses", 2, 4, 128, 1.5, 1.2, 0.0},
    };
    for (const Case& c : cases) {
        const double fs = 10000.0;
        VectorChain chain(c.order, c.pulsesPerRevolution, fs);
        chain.source.SetSIMultiplier(0.25);
        chain.vector->DistributeSIMultiplier();
        TachoGenerator shaft(fs, c.pulsesPerRevolution);
        shaft.AddOrder(c.order, c.amplitude, c.phase);
        if (c.interferer > 0)
            shaft.AddOrder(c.interferer, 1.0, 0.3);
        const double revolutionsPerSecond = fs / (c.samplesPerPulse * c.pulsesPerRevolution);
        // Frames of 1000 samples: intervals straddle the frame boundaries.
        for (int f = 0; f < 4; ++f)
            chain.source.Deliver(shaft.Next(1000, revolutionsPerSecond));

        // One vector per pulse after the first edge.
        EXPECT_EQ(chain.sink->vectors.size(), shaft.Edges().size() - 1) << c.name;
        for (const Complex& v : chain.sink->vectors) {
            EXPECT_NEAR(std::abs(v), c.amplitude / 2.0, 1e-9) << c.name;
            EXPECT_NEAR(PhaseDifference(std::arg(v), -c.phase), 0.0, 1e-9) << c.name;
        }
        // Magnitude times the multiplier is the amplitude in SI units.
        EXPECT_DOUBLE_EQ(chain.vector->GetSIMultiplier(), 0.5) << c.name;
    }
}

TEST(VAZVectorModule, PhaseCounterRunsOnByTheOrderModuloThePulses) {
    VectorChain chain(3, 4, 10000.0);
    TachoGenerator shaft(10000.0, 4);
    std::vector<int> counters;
    for (int f = 0; f < 3; ++f) {
        chain.source.Deliver(shaft.Next(1000, 10000.0 / (4 * 300)));
        counters.push_back(chain.vector->GetPhaseCounter());
    }
    // Edges at 75, 375, 675 ...: three vectors per frame, P = 3 * count mod 4.
    EXPECT_EQ(counters, (std::vector<int>{1, 2, 3}));
}

TEST(VAZVectorModule, RampStopAndRestartKeepAmplitudeAndPhase) {
    const double fs = 10000.0;
    VectorChain chain(2, 1, fs, 10.0, 0.3);
    TachoGenerator shaft(fs, 1);
    shaft.AddOrder(2, 1.0, 1.0);
    auto speedAt = [](double t) {
        if (t < 1.0)
            return 10.0 + 2.0 * t; // 10 to 12 rev/s
        if (t < 2.0)
            return 0.0;
        return 12.0;
    };
    std::vector<int> vectorsPerFrame;
    for (int f = 0; f < 30; ++f) {
        const std::size_t before = chain.sink->vectors.size();
        chain.source.Deliver(shaft.Next(1000, speedAt));
        vectorsPerFrame.push_back(static_cast<int>(chain.sink->vectors.size() - before));
    }
    ASSERT_GT(chain.sink->vectors.size(), 20u);
    for (const Complex& v : chain.sink->vectors) {
        EXPECT_NEAR(std::abs(v), 0.5, 0.01);
        EXPECT_NEAR(PhaseDifference(std::arg(v), -1.0), 0.0, 0.05);
    }
    for (int f = 11; f < 20; ++f) // standing still
        EXPECT_EQ(vectorsPerFrame[static_cast<std::size_t>(f)], 0) << f;
    EXPECT_GT(vectorsPerFrame[25], 0);
}

TEST(VAZVectorModule, SpeedModeReportsThePulseRate) {
    VectorChain chain(-1, 1, 20000.0, 20.0, 1.0);
    chain.source.SetSIMultiplier(0.25);
    chain.vector->DistributeSIMultiplier();
    const auto train = PeriodicPulses(2000, 200, 100, 50);
    chain.source.Feed(TachoFrame{train, {}});
    // Edges at 100 ... 1900: the first opens, nine vectors follow.
    ASSERT_EQ(chain.sink->vectors.size(), 9u);
    for (const Complex& v : chain.sink->vectors) {
        EXPECT_DOUBLE_EQ(v.real(), 100.0);
        EXPECT_EQ(v.imag(), 0.0);
    }
    EXPECT_EQ(chain.vector->GetSIMultiplier(), 1.0);
}

TEST(VAZVectorModule, FrameWithoutEdgeTriggersNoChild) {
    VectorChain chain(1, 1, 10000.0, 10.0, 1.0);
    // Edges every 1500 samples: frames 0, 2 without a closing edge.
    TachoGenerator shaft(10000.0, 1, 0.25);
    shaft.AddOrder(1, 1.0, 0.0);
    for (int f = 0; f < 4; ++f)
        chain.source.Deliver(shaft.Next(1000, 10000.0 / 1500.0));
    // Edges at 375, 1875, 3375: vectors in frames 1 and 3 only.
    EXPECT_EQ(chain.sink->passes, 2);
    EXPECT_EQ(chain.sink->vectors.size(), 2u);
    EXPECT_EQ(chain.vector->GetOBNumValuesAvailable(), 1u);
}

TEST(VAZVectorModule, FrameValueChildrenSeeTheLastVectorOfTheFrame) {
    // Interval k (edges every 200 samples from 100) carries a cosine of
    // amplitude k + 1, locked to it: vector k has magnitude (k + 1) / 2.
    const unsigned int n = 2000;
    std::vector<double> signal(n, 0.0);
    for (unsigned int i = 100; i < n; ++i) {
        const unsigned int k = (i - 100) / 200;
        signal[i] = (k + 1.0) * std::cos(2.0 * kPi * ((i - 100) % 200) / 200.0);
    }
    const TachoFrame all{PeriodicPulses(n, 200, 100, 100), signal};

    VectorChain magnitudes(1, 1, 10000.0, 10.0, 1.0, VAZ_DT_FRAME_DOUBLE);
    auto* last = new VectorSink(VAZ_DT_FRAME_COMPLEX);
    ASSERT_EQ(magnitudes.vector->ConnectChildModule(last, VAZDataTypeBit(VAZ_DT_FRAME_COMPLEX)), 0);
    magnitudes.source.Feed(all);
    // Frame 0 closes intervals 0 to 3, frame 1 intervals 4 to 8.
    ASSERT_EQ(magnitudes.sink->magnitudes.size(), 2u);
    EXPECT_NEAR(magnitudes.sink->magnitudes[0], 2.0, 1e-9);
    EXPECT_NEAR(magnitudes.sink->magnitudes[1], 4.5, 1e-9);
    ASSERT_EQ(last->vectors.size(), 2u);
    EXPECT_NEAR(last->vectors[1].real(), 4.5, 1e-9);
    EXPECT_NEAR(last->vectors[1].imag(), 0.0, 1e-9);
    // No vector buffer was asked for: the count is left alone.
    EXPECT_EQ(magnitudes.vector->GetOBNumValuesAvailable(), 0u);

    VectorChain all5(1, 1);
    all5.source.Feed(all);
    ASSERT_EQ(all5.sink->vectors.size(), 9u);
    for (unsigned int k = 0; k < 9; ++k)
        EXPECT_NEAR(std::abs(all5.sink->vectors[k]), (k + 1) / 2.0, 1e-9) << k;
}

TEST(VAZVectorModule, NoVectorsWhereTheOrderCannotBeMeasured) {
    struct Case {
        const char* name;
        int order;
        int pulsesPerRevolution;
        std::size_t vectors;
        bool zero;
        int phaseCounter;
    };
    // Pulses every 240 samples, 4000 samples: 16 intervals.
    const Case cases[] = {
        {"no pulse count", 1, 0, 0, false, 0},
        {"negative pulse count", 2, -3, 0, false, 0},
        {"at half the sample rate", 120, 1, 16, true, 0},
        {"above half the sample rate, counter still runs", 361, 3, 16, true, 1},
        {"speed mode needs no pulse count", -1, 0, 16, false, 0},
    };
    for (const Case& c : cases) {
        VectorChain chain(c.order, c.pulsesPerRevolution);
        TachoGenerator shaft(10000.0, 1);
        shaft.AddOrder(1, 1.0, 0.0);
        for (int f = 0; f < 4; ++f)
            chain.source.Deliver(shaft.Next(1000, 10000.0 / 240.0));
        EXPECT_EQ(chain.sink->vectors.size(), c.vectors) << c.name;
        for (const Complex& v : chain.sink->vectors)
            EXPECT_EQ(v == Complex(0.0, 0.0), c.zero) << c.name;
        EXPECT_EQ(chain.vector->GetPhaseCounter(), c.phaseCounter) << c.name;
    }
}

TEST(VAZVectorModule, ProcessTimeRestartsOnlyWhenChanged) {
    VectorChain chain(1, 1);
    TachoGenerator shaft(10000.0, 1);
    chain.source.Deliver(shaft.Next(1000, 40.0));
    ASSERT_EQ(chain.vector->get_interval_state(), IntervalDetector::Running);
    const double ringTime = chain.vector->GetRBProcessTime();
    EXPECT_EQ(chain.vector->SetRBProcessTime_sec(1.0), 0);
    EXPECT_EQ(chain.vector->get_interval_state(), IntervalDetector::Running);
    for (double bad : {0.0, -1.0, std::nan(""), HUGE_VAL}) {
        EXPECT_EQ(chain.vector->SetRBProcessTime_sec(bad), -100) << bad;
        EXPECT_EQ(chain.vector->GetProcessTime(), 1.0);
    }
    EXPECT_EQ(chain.vector->get_interval_state(), IntervalDetector::Running);
    EXPECT_EQ(chain.vector->SetRBProcessTime_sec(0.5), 0);
    EXPECT_EQ(chain.vector->get_interval_state(), IntervalDetector::NoEdge);
    EXPECT_EQ(chain.vector->get_maximal_interval(), 5000);
    // The base's ring-buffer time is not the vector's.
    EXPECT_EQ(chain.vector->GetRBProcessTime(), ringTime);

    // Without a process time no interval is accepted.
    TachoSource source(10000.0, 10.0);
    VAZVector bare(1, 1);
    ASSERT_EQ(source.ConnectChildModule(&bare, VAZDataTypeBit(VAZ_DT_DOUBLE) |
                                                   VAZDataTypeBit(VAZ_DT_DIGITAL)),
              0);
    source.Deliver(shaft.Next(1000, 40.0));
    EXPECT_NE(bare.get_interval_state(), IntervalDetector::Running);
    source.DisconnectMe(&bare);
}

// ---------------------------------------------------------------------------
// The pulse train from a second parent

TEST(VAZVectorDigitalParent, SecondParentGivesTheSameVectors) {
    const double fs = 10000.0;
    TachoSource analog(fs, 10.0, false, true);
    TachoSource digital(fs, 10.0, true, false);
    VAZVector* vector = nullptr;
    ASSERT_EQ(VAZAutoConnect(vector, &analog, 1.0, 1, 1, &digital), 1);
    EXPECT_EQ(vector->GetDigitalParent(), &digital);
    EXPECT_FALSE(vector->IsParentsInconsistent());
    auto* sink = new VectorSink(VAZ_DT_COMPLEX_DOUBLE);
    ASSERT_EQ(vector->ConnectChildModule(sink, VAZDataTypeBit(VAZ_DT_COMPLEX_DOUBLE)), 0);

    TachoGenerator shaft(fs, 1);
    shaft.AddOrder(1, 2.0, 0.5);
    for (int f = 0; f < 3; ++f) {
        const TachoFrame frame = shaft.Next(1000, 50.0);
        analog.Load({}, frame.signal);
        digital.Load(frame.pulses, {});
        RunPass({&analog, &digital});
    }
    ASSERT_EQ(sink->vectors.size(), shaft.Edges().size() - 1);
    for (const Complex& v : sink->vectors) {
        EXPECT_NEAR(std::abs(v), 1.0, 1e-9);
        EXPECT_NEAR(PhaseDifference(std::arg(v), -0.5), 0.0, 1e-9);
    }
    EXPECT_EQ(sink->passes, 3);

    // Frames of different lengths: refused.
    analog.Load({}, std::vector<double>(1000, 0.0));
    digital.Load(std::vector<std::int16_t>(999, 0), {});
    vector->Synchronize();
    EXPECT_EQ(vector->SignalProcessing(), -2);
    EXPECT_EQ(vector->SignalProcessing(), -105);

    analog.DisconnectAllChildModules();
    EXPECT_EQ(digital.GetNumConnected(), 0u);
}

TEST(VAZVectorDigitalParent, DifferentRatesKeepTheModuleInactive) {
    TachoSource analog(10000.0, 10.0, false, true);
    TachoSource digital(10000.0, 20.0, true, false);
    VAZVector* vector = nullptr;
    ASSERT_EQ(VAZAutoConnect(vector, &analog, 1.0, 1, 1, &digital), 1);
    EXPECT_FALSE(vector->AreParentsConsistent());
    EXPECT_TRUE(vector->IsParentsInconsistent());
    auto* sink = new VectorSink(VAZ_DT_COMPLEX_DOUBLE);
    ASSERT_EQ(vector->ConnectChildModule(sink, VAZDataTypeBit(VAZ_DT_COMPLEX_DOUBLE)), 0);
    TachoGenerator shaft(10000.0, 1);
    const TachoFrame frame = shaft.Next(500, 40.0);
    analog.Load(frame);
    digital.Load(frame);
    vector->Synchronize();
    EXPECT_EQ(vector->SignalProcessing(), -2);
    EXPECT_EQ(vector->SignalProcessing(), 0);
    EXPECT_EQ(vector->get_interval_state(), IntervalDetector::NoEdge);

    // Once the rates agree the flag clears with the next rate setting.
    digital.SetFrameRate(10.0); // passes the rate on to the vector
    EXPECT_FALSE(vector->IsParentsInconsistent());
    analog.DisconnectAllChildModules();
}

TEST(VAZVectorDigitalParent, SetDigitalParentChecksItsArguments) {
    TachoSource analog(10000.0, 10.0);
    TachoSource digital(10000.0, 10.0);
    VAZVector loose(1, 1);
    EXPECT_EQ(loose.SetDigitalParent(&digital), -105); // no parent yet
    EXPECT_EQ(loose.GetDigitalParent(), nullptr);

    VAZVector* vector = nullptr;
    ASSERT_EQ(VAZAutoConnect(vector, &analog, 1.0, 1, 1, nullptr), 1);
    EXPECT_EQ(vector->SetDigitalParent(nullptr), -100);
    EXPECT_EQ(vector->SetDigitalParent(&analog), 0);
    EXPECT_EQ(vector->GetParentList().size(), 1u);

    // A parent that refuses digital children leaves the module as it was.
    VAZSpeed* speed = nullptr;
    ASSERT_EQ(VAZAutoConnect(speed, &digital, 1.0, 0.0), 1);
    EXPECT_EQ(vector->SetDigitalParent(speed), -100);
    EXPECT_EQ(vector->GetParentList().size(), 1u);

    EXPECT_EQ(vector->SetDigitalParent(&digital), 0);
    EXPECT_EQ(vector->GetDigitalParent(), &digital);
    EXPECT_EQ(vector->SetDigitalParent(&digital), -105); // already two parents
    analog.DisconnectAllChildModules();
    digital.DisconnectAllChildModules();
}

TEST(VAZVectorDigitalParent, MissingBuffersAreReported) {
    struct Case {
        const char* name;
        bool pulses;
        bool signal;
        unsigned char mask;
    };
    const Case cases[] = {
        {"no signal", true, false, VAZDataTypeBit(VAZ_DT_DIGITAL)},
        {"no pulses", false, true, VAZDataTypeBit(VAZ_DT_DOUBLE)},
    };
    for (const Case& c : cases) {
        TachoSource source(10000.0, 10.0, c.pulses, c.signal);
        VAZVector vector(1, 1);
        ASSERT_EQ(source.ConnectChildModule(&vector, c.mask), 0) << c.name;
        vector.SetRBProcessTime_sec(1.0);
        source.Load(std::vector<std::int16_t>(100, 0), std::vector<double>(100, 0.0));
        EXPECT_EQ(vector.SignalProcessing(), -105) << c.name;
        source.DisconnectMe(&vector);
    }
}

// ---------------------------------------------------------------------------
// Factory

TEST(VAZVectorFactory, ReusesOnlyEqualRequests) {
    struct Case {
        const char* name;
        double processTime;
        int order;
        int pulses;
        bool otherDigital;
        bool reused;
    };
    // The existing module: 1.0 s, order 2, 1 pulse, pulses from the parent.
    const Case cases[] = {
        {"same request", 1.0, 2, 1, false, true},
        {"process time 9 % off", 1.09, 2, 1, false, true},
        {"process time 11 % off", 0.9, 2, 1, false, false},
        {"other order", 1.0, 3, 1, false, false},
        {"other pulse count", 1.0, 2, 2, false, false},
        {"separate digital parent", 1.0, 2, 1, true, false},
    };
    for (const Case& c : cases) {
        TachoSource source(10000.0, 10.0);
        TachoSource other(10000.0, 10.0);
        VAZVector* first = nullptr;
        ASSERT_EQ(VAZAutoConnect(first, &source, 1.0, 2, 1, &source), 1) << c.name;
        // The parent as digital parent counts as none: digital words asked of
        // the parent itself.
        EXPECT_EQ(first->GetDigitalParent(), nullptr);
        EXPECT_EQ(source.GetConnectedModuleList().front().requiredOutputs,
                  VAZDataTypeBit(VAZ_DT_DOUBLE) | VAZDataTypeBit(VAZ_DT_DIGITAL));
        VAZVector* second = nullptr;
        EXPECT_EQ(VAZAutoConnect(second, &source, c.processTime, c.order, c.pulses,
                                 c.otherDigital ? &other : nullptr),
                  c.reused ? 0 : 1)
            << c.name;
        EXPECT_EQ(second == first, c.reused) << c.name;
        EXPECT_EQ(second->GetProcessTime(), c.reused ? 1.0 : c.processTime) << c.name;
        if (c.otherDigital) {
            EXPECT_EQ(second->GetDigitalParent(), &other);
            EXPECT_EQ(source.GetConnectedModuleList().back().requiredOutputs,
                      VAZDataTypeBit(VAZ_DT_DOUBLE));
        }
        source.DisconnectAllChildModules();
        other.DisconnectAllChildModules();
    }
}

TEST(VAZVectorFactory, RefusedConnectionLeavesNoModule) {
    TachoSource source(10000.0, 10.0);
    VAZSpeed* speed = nullptr;
    ASSERT_EQ(VAZAutoConnect(speed, &source, 1.0, 0.0), 1);
    VAZVector* vector = nullptr;
    EXPECT_EQ(VAZAutoConnect(vector, speed, 1.0, 1, 1, nullptr), -100);
    EXPECT_EQ(vector, nullptr);
    EXPECT_EQ(VAZAutoConnect(vector, nullptr, 1.0, 1, 1, nullptr), -100);
    source.DisconnectAllChildModules();
}

} // namespace
