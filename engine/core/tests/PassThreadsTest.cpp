// A pass run on several threads: a banded chain of several inputs (filters,
// a decimator, spectra and their running averages, band banks with RMS and
// peak, detectors, transfer functions of two inputs' spectra and of their
// averages, and a collector over detectors of every input) run for many
// passes, with reconfigurations between them, must hand every endpoint the
// same values and multipliers, to the bit, and call the endpoints in the
// same order as the same chain run on one thread.
#include "VAZChainBuilders.h"
#include "VAZDecimCascade.h"
#include "VAZDetectors.h"
#include "VAZFFT.h"
#include "VAZIIR.h"
#include "VAZModule.h"
#include "VAZPassPool.h"
#include "VAZSpecAvg.h"
#include "VAZStreamCollector.h"
#include "VAZSubOctave.h"
#include "VAZSync.h"
#include "VAZTransfer.h"
#include "VAZWeighting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace passthreads {

constexpr double kRate = 51200.0;
constexpr double kFrameRate = 20.0;
constexpr unsigned int kFrame = 2560;
constexpr int kInputs = 6;
constexpr int kPasses = 24;

// The channel input: publishes a frame of doubles, then the pass runs it.
class Source : public VAZModule {
public:
    Source() {
        SetType(VAZModuleType::VAZInput);
        SetNativeInput(VAZ_DT_DOUBLE);
        SetNativeOutput(VAZ_DT_DOUBLE);
        SetRBUsage(RB_NONE);
        SetSampleRate(kRate);
        SetFrameRate(kFrameRate);
        AddOutBuffer(VAZ_DT_DOUBLE);
    }
    ~Source() override { DisconnectAllChildModules(); }
    void Publish(const double* v, unsigned int n) {
        DistributeSynchronize();
        std::memcpy(GetOutBuffer(VAZ_DT_DOUBLE), v, n * sizeof(double));
        SetOBNumValuesAvailable(n);
        CopyFromOutBuffer(VAZ_DT_DOUBLE);
        VAZModule::SignalProcessing();
    }
};

// What the endpoints saw, in the order they ran: each entry names the
// endpoint and holds the bytes of its parents' outputs and multipliers at
// that moment.
struct Record {
    std::string who;
    std::vector<unsigned char> bytes;
    bool operator==(const Record&) const = default;
};
using Journal = std::vector<Record>;

// An instrument's endpoint: copies what each of its parents holds of its
// data type whenever it runs.
class Recorder : public VAZModule {
public:
    Recorder(Journal& journal, std::string name, VAZDataTypeT type, bool frequency = false)
        : journal_(journal), name_(std::move(name)) {
        SetType(frequency ? VAZModuleType::VAZEndpointFreq : VAZModuleType::VAZEndpointTime);
        SetNativeInput(type);
        SetRBUsage(RB_NONE);
    }
    int SignalProcessing() override {
        if (VAZModule::SignalProcessing() < 0)
            return -2;
        Record r{name_, {}};
        for (VAZModule* parent : GetParentList()) {
            const VAZDataTypeT type = GetNativeInput();
            const auto* p = static_cast<const unsigned char*>(parent->GetOutBuffer(type));
            const std::size_t count = type == VAZ_DT_FRAME_DOUBLE
                                          ? static_cast<std::size_t>(parent->GetOBMultiplier())
                                          : parent->GetOBNumValuesAvailable();
            const std::size_t size = type == VAZ_DT_FLOAT           ? sizeof(float)
                                     : type == VAZ_DT_COMPLEX_FLOAT ? 2 * sizeof(float)
                                                                    : sizeof(double);
            if (p != nullptr)
                r.bytes.insert(r.bytes.end(), p, p + count * size);
            // An average changes its multiplier while it fills; the children
            // must see each change when they run.
            const double m = parent->GetSIMultiplier();
            const auto* mb = reinterpret_cast<const unsigned char*>(&m);
            r.bytes.insert(r.bytes.end(), mb, mb + sizeof m);
        }
        journal_.push_back(std::move(r));
        return 0;
    }

private:
    Journal& journal_;
    std::string name_;
};

Recorder* Attach(Journal& j, VAZModule* parent, const std::string& name, VAZDataTypeT type,
                 bool frequency = false) {
    auto* r = new Recorder(j, name, type, frequency);
    EXPECT_EQ(parent->ConnectChildModule(r, VAZDataTypeBit(type)), 0) << name;
    return r;
}

struct Input {
    std::unique_ptr<Source> src = std::make_unique<Source>();
    TVRHPIIR* hp = nullptr;
    TVRIIRWeight* weight = nullptr;
    TVRTPFIRd* down = nullptr;
    TVRFFT* fft = nullptr;
    VAZAvgF* average = nullptr;
    TVRTRMS* rms = nullptr;
    VAZPeakPos* peak = nullptr;
};

// The graph of one run; every module is built in the same order, so that
// two runs build the same graph.
struct Rig {
    Journal journal;
    std::vector<Input> inputs{kInputs};
    VAZStreamCollector* collector = nullptr;

    Rig() {
        for (int k = 0; k < kInputs; ++k) {
            Input& in = inputs[k];
            const std::string n = "in" + std::to_string(k);
            Attach(journal, in.src.get(), n + ".raw", VAZ_DT_DOUBLE);
            EXPECT_EQ(VAZAutoConnect(in.hp, in.src.get(), 2.0 + k, 2 + 2 * (k % 2)), 1);
            EXPECT_EQ(VAZAutoConnect(in.weight, in.hp, TVRIIRWeight::kA), 1);
            Attach(journal, in.weight, n + ".weight", VAZ_DT_DOUBLE);
            EXPECT_EQ(VAZAutoConnect(in.rms, in.weight, 0.25), 1);
            EXPECT_EQ(VAZAutoConnect(in.peak, in.weight, 0.3), 1);
            Attach(journal, in.peak, n + ".peak", VAZ_DT_FRAME_DOUBLE);
            EXPECT_EQ(VAZAutoConnect(in.down, in.weight, 1000.0), 1);
            EXPECT_EQ(VAZAutoConnect(in.fft, in.down, in.down->GetSampleRate() / 2.0 / 256.0,
                                     VAZ_WIN_HANN),
                      1);
            Attach(journal, in.fft, n + ".fft", VAZ_DT_COMPLEX_FLOAT, true);
            EXPECT_EQ(VAZAutoConnect(in.average, in.fft, 3 + k), 1);
            Attach(journal, in.average, n + ".average", VAZ_DT_COMPLEX_FLOAT, true);
            // Third octaves with RMS on every input, with peaks on every other.
            VAZSubOctave* bands = nullptr;
            VAZAutoConnect(bands, in.weight, 50.0, 4000.0, 3, 0, VAZModuleType::TVRTRMS, 0.2);
            EXPECT_TRUE(bands != nullptr && bands->GetParent() != nullptr);
            if (bands != nullptr)
                Attach(journal, bands, n + ".bands", VAZ_DT_DOUBLE);
            if (k % 2 == 1) {
                VAZSubOctave* peaks = nullptr;
                VAZAutoConnect(peaks, in.hp, 100.0, 2000.0, 1, 0, VAZModuleType::VAZPeakPos, 0.5);
                EXPECT_TRUE(peaks != nullptr && peaks->GetParent() != nullptr);
                if (peaks != nullptr)
                    Attach(journal, peaks, n + ".peaks", VAZ_DT_DOUBLE);
            }
        }
        // A transfer function of two inputs' spectra.
        VAZDivF* transfer = nullptr;
        EXPECT_EQ(VAZAutoConnect(transfer, inputs[0].fft, inputs[3].fft), 1);
        if (transfer != nullptr)
            Attach(journal, transfer, "transfer", VAZ_DT_COMPLEX_FLOAT, true);
        // And of their averages, whose multipliers it divides.
        VAZDivF* averaged = nullptr;
        EXPECT_EQ(VAZAutoConnect(averaged, inputs[0].average, inputs[3].average), 1);
        if (averaged != nullptr)
            Attach(journal, averaged, "averaged transfer", VAZ_DT_COMPLEX_FLOAT, true);
        // One value per input from a collector over every input's RMS.
        collector = new VAZStreamCollector(kInputs);
        for (int k = 0; k < kInputs; ++k) {
            collector->AddParent(inputs[k].rms);
            inputs[k].rms->ConnectChildModule(collector,
                                              VAZDataTypeBit(collector->GetNativeInput()), k != 0);
        }
        collector->ResizeOutBuffers();
        Attach(journal, collector, "collector", VAZ_DT_DOUBLE);
    }
    ~Rig() {
        // The collector first: it leaves its detectors, which go with it.
        if (collector->DisconnectAllChildModules() == 1)
            delete collector;
        for (Input& in : inputs)
            in.src->DisconnectAllChildModules();
    }

    // Changes made between passes, the same in every run.
    void Reconfigure(int pass) {
        if (pass == 8) {
            // Another cut-off: the filter is designed anew.
            EXPECT_EQ(inputs[2].hp->SetCutOffFrequency1(7.5), 0);
        } else if (pass == 10) {
            // An average starts filling anew.
            EXPECT_EQ(inputs[3].average->SetAverageNumber(5), 0);
        } else if (pass == 12) {
            // A new detector with its endpoint below a decimator.
            VAZMean* mean = nullptr;
            EXPECT_EQ(VAZAutoConnect(mean, inputs[4].down, 0.1), 1);
            Attach(journal, mean, "in4.mean", VAZ_DT_FRAME_DOUBLE);
        } else if (pass == 16) {
            // An endpoint leaves: its peak detector goes with it.
            VAZModule* endpoint = nullptr;
            for (const VAZModule::ModuleInfo& info : inputs[1].peak->GetConnectedModuleList())
                endpoint = info.module;
            ASSERT_NE(endpoint, nullptr);
            const int r = inputs[1].peak->DisconnectMe(endpoint);
            delete endpoint;
            if (r == 1)
                delete inputs[1].peak;
            inputs[1].peak = nullptr;
        }
    }
};

std::vector<double> Signal(std::size_t n, int k) {
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = std::sin(2.0 * 3.141592653589793 * (60.0 + 45.0 * k) * i / kRate) +
               0.2 * std::sin(0.91 * i + k) + 0.05 * std::sin(0.0021 * i * i / (k + 1));
    return v;
}

// The journal of a run with the given pass threads.
Journal Run(unsigned int threads) {
    SyncManagerT::StartUp();
    EXPECT_EQ(VAZModule::SetPassThreads(threads), 0);
    Journal out;
    {
        Rig rig;
        std::vector<std::vector<double>> signals;
        for (int k = 0; k < kInputs; ++k)
            signals.push_back(Signal(kFrame * kPasses, k));
        std::vector<VAZModule*> roots;
        for (Input& in : rig.inputs)
            roots.push_back(in.src.get());
        for (int pass = 0; pass < kPasses; ++pass) {
            rig.Reconfigure(pass);
            for (int k = 0; k < kInputs; ++k) {
                // Now and then one input brings a short frame.
                const unsigned int n = (pass % 5 == 3 && k == pass % kInputs) ? kFrame / 2 : kFrame;
                rig.inputs[k].src->Publish(signals[k].data() + pass * kFrame, n);
            }
            VAZModule::RunPass(roots);
        }
        out = std::move(rig.journal);
    }
    VAZModule::SetPassThreads(1);
    SyncManagerT::ShutDown();
    return out;
}

} // namespace passthreads

TEST(PassThreads, SeveralThreadsGiveTheOneThreadOutputsBitForBit) {
    const passthreads::Journal one = passthreads::Run(1);
    // Every endpoint has run, and the bands and detectors hand on values.
    ASSERT_GT(one.size(), static_cast<std::size_t>(passthreads::kPasses * 20));
    for (const char* who : {"in0.bands", "in1.peaks", "collector", "transfer", "in4.mean",
                            "in2.average", "averaged transfer"}) {
        std::size_t seen = 0;
        for (const passthreads::Record& r : one)
            seen += r.who == who && !r.bytes.empty();
        EXPECT_GT(seen, 0u) << who;
    }
    for (unsigned int threads : {2u, 3u, 7u}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        const passthreads::Journal many = passthreads::Run(threads);
        ASSERT_EQ(many.size(), one.size());
        for (std::size_t i = 0; i < one.size(); ++i) {
            ASSERT_EQ(many[i].who, one[i].who) << "call " << i;
            ASSERT_TRUE(many[i].bytes == one[i].bytes) << "call " << i << " " << one[i].who;
        }
    }
}

TEST(PassThreads, ThreadCountIsCheckedAndKept) {
    EXPECT_EQ(VAZModule::GetPassThreads(), 1u);
    EXPECT_EQ(VAZModule::SetPassThreads(0), -100);
    EXPECT_EQ(VAZModule::SetPassThreads(VAZModule::kMaxPassThreads + 1), -100);
    EXPECT_EQ(VAZModule::GetPassThreads(), 1u);
    EXPECT_EQ(VAZModule::SetPassThreads(3), 0);
    EXPECT_EQ(VAZModule::GetPassThreads(), 3u);
    EXPECT_EQ(VAZModule::SetPassThreads(1), 0);
    EXPECT_EQ(VAZModule::GetPassThreads(), 1u);
}

TEST(PassPool, EveryPieceRunsOnceOnThreadsSideBySide) {
    VAZPassPoolT pool(3);
    ASSERT_EQ(pool.Threads(), 3u);
    // Three pieces on three threads: each waits until all have begun, which
    // only happens when they run side by side.
    std::atomic<int> begun{0};
    std::atomic<bool> together{true};
    struct Meeting {
        std::atomic<int>& begun;
        std::atomic<bool>& together;
    } meeting{begun, together};
    pool.Run(
        3,
        [](void* context, unsigned int) {
            auto& m = *static_cast<Meeting*>(context);
            ++m.begun;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (m.begun.load() < 3 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            if (m.begun.load() < 3)
                m.together = false;
        },
        &meeting);
    EXPECT_TRUE(together.load());

    // Jobs of more and fewer pieces than threads, one after the other.
    for (unsigned int pieces = 1; pieces <= 12; ++pieces) {
        std::vector<std::atomic<int>> runs(pieces);
        pool.Run(
            pieces,
            [](void* context, unsigned int piece) {
                ++(*static_cast<std::vector<std::atomic<int>>*>(context))[piece];
            },
            &runs);
        for (unsigned int i = 0; i < pieces; ++i)
            EXPECT_EQ(runs[i].load(), 1) << pieces << " pieces, piece " << i;
    }
}

TEST(PassPool, AFailingPieceReachesTheCallerOnceAllAreDone) {
    VAZPassPoolT pool(4);
    std::vector<std::atomic<int>> runs(8);
    EXPECT_THROW(pool.Run(
                     8,
                     [](void* context, unsigned int piece) {
                         ++(*static_cast<std::vector<std::atomic<int>>*>(context))[piece];
                         if (piece == 2)
                             throw std::runtime_error("piece 2");
                     },
                     &runs),
                 std::runtime_error);
    for (unsigned int i = 0; i < runs.size(); ++i)
        EXPECT_EQ(runs[i].load(), 1) << "piece " << i;
    // The pool goes on.
    std::atomic<int> after{0};
    pool.Run(
        5, [](void* context, unsigned int) { ++*static_cast<std::atomic<int>*>(context); }, &after);
    EXPECT_EQ(after.load(), 5);
}
