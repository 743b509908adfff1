// Replay cycles at maximum speed: the stream reader, eight channels of one
// eight-channel replay unit at 96 kHz, their engine inputs and a consumer
// on each input, with blanked ranges played as zeros or skipped; against
// the reader alone (every sample of the step taken out of the channels) on
// the same recording in the same process. Reported as the ratio of the two
// and as a real-time factor (seconds of recording per second of cycling).
//
// The recording is raw 32-bit words written by the stream sender; its
// length is PX_REPLAY_BENCH_SECONDS (default 20 s, about 60 MB).
#include "BenchTiming.h"
#include "ReplayBenchSupport.h"
#include "HVKInStreamer.h"
#include "HVKRecords.h"
#include "HVKSender.h"
#include "Rawstream.h"
#include "SRXReplay.h"
#include "StreamKeys.h"
#include "VAZInput.h"
#include "VAZModule.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRate = 96000;
constexpr int kCyclesPerSecond = 16;
constexpr int kCycleSamples = kRate / kCyclesPerSecond;
constexpr int kChannels = 8;
// The unit's type code in the device word.
constexpr std::uint32_t kUnitCode = 8;

int Seconds() { return replay_bench::Seconds(20); }

std::string FileName() { return "/tmp/pxreplaycycle-" + std::to_string(::getpid()) + ".hvk"; }

// Writes the recording once per process; removed at exit. One second of a
// sine per channel (24-bit value in bits 31-8, a trigger bit in bit 5),
// repeated.
const std::string& Recording() {
    static const std::string name = [] {
        const std::string path = FileName();
        std::vector<std::vector<std::int32_t>> signals(kChannels, std::vector<std::int32_t>(kRate));
        for (int c = 0; c < kChannels; ++c)
            for (int i = 0; i < kRate; ++i) {
                const double v = 3.0e6 * std::sin(2.0 * std::numbers::pi * (40.0 + 20.0 * c) * i / kRate);
                signals[c][i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(std::lround(v)) << 8) |
                                ((i / 480) % 2 ? 0x20 : 0);
            }
        replay_bench::RecordingSpecT spec;
        for (int c = 0; c < kChannels; ++c)
            spec.sources.push_back({kUnitCode, 2001, static_cast<std::uint8_t>(c)});
        spec.signals = std::move(signals);
        spec.rate = kRate;
        spec.seconds = Seconds();
        replay_bench::WriteRecording(path, spec);
        std::atexit([] { ::unlink(FileName().c_str()); });
        return path;
    }();
    return name;
}

// A reader of the recording at its start with blanked ranges of half a
// second every five seconds.
std::unique_ptr<HVKInStreamerT> OpenReader() {
    auto reader = std::make_unique<HVKInStreamerT>(UnicodeString(Recording()));
    if (reader->LoadNavigation() != 0)
        reader->ScanNavigation();
    for (int s = 1; s + 1 < Seconds(); s += 5)
        reader->AddBlankedInterval(s, s + 0.5);
    reader->Rewind();
    return reader;
}

// The end of a small chain: consuming the input's frames keeps it active.
class ConsumerT : public VAZModule {
public:
    ConsumerT() {
        SetType(VAZModuleType::VAZEndpointTime);
        SetRBUsage(RB_NONE);
    }
};

// The reader alone: one step, every sample of it taken out of the channels.
struct ReaderAloneT {
    ReaderAloneT() : reader(OpenReader()) {}
    void Step() {
        if (reader->IsAtEnd())
            reader = OpenReader();
        reader->ReadUntil(false, false);
        for (const auto& channel : reader->GetChannels()) {
            bool hasData = true;
            int count = kCycleSamples;
            channel->ReadSamples(buffer.data(), count, hasData);
        }
        reader->target = reader->stepEnd;
    }
    std::unique_ptr<HVKInStreamerT> reader;
    std::vector<std::int32_t> buffer = std::vector<std::int32_t>(kCycleSamples);
};

// Reader, replay unit, inputs and consumers, cycled as the replay loop does:
// the reader reads the step and positions the unit, every input fetches its
// frame from the unit and processes it when all are ready.
struct ReplayRigT {
    explicit ReplayRigT(int blankingMode) : mode(blankingMode) { Open(); }
    ~ReplayRigT() {
        // The reader detaches the unit before the inputs and the unit go.
        reader.reset();
        for (auto& input : inputs)
            input->DisconnectAllChildModules();
    }
    ReplayRigT(const ReplayRigT&) = delete;
    ReplayRigT& operator=(const ReplayRigT&) = delete;

    void Open() {
        reader.reset();
        reader = OpenReader();
        if (!unit)
            unit = std::make_unique<SRXReplay>(kUnitCode);
        const auto& channels = reader->GetChannels();
        for (unsigned char ch = 0; ch < kChannels && ch < channels.size(); ++ch) {
            unit->SetChannelInput(ch, channels[ch].get());
            if (inputs.size() <= ch) {
                auto input = std::make_unique<VAZInput>();
                input->SetDevice(unit.get());
                input->SetChannel(ch);
                input->SetFrameRate(kCyclesPerSecond);
                input->SetSampleRate(kRate);
                input->SetOBMultiplier(1);
                input->ConnectChildModule(new ConsumerT, VAZDataTypeBit(VAZ_DT_FLOAT));
                unit->StartDAQ(ch, kRate, false);
                inputs.push_back(std::move(input));
            }
            reader->SetInputForChannel(channels[ch].get(), inputs[ch].get());
        }
        reader->RebuildIntervals();
        reader->SetReplayDeviceMode(mode);
    }
    // One cycle; false when the inputs could not all get ready.
    bool Cycle() {
        if (reader->IsAtEnd())
            Open();
        reader->ReadUntil(false, false);
        for (auto& input : inputs)
            input->DistributeSynchronize();
        bool allReady = true;
        for (auto& input : inputs) {
            if (!input->IsReady()) {
                std::int64_t noClock = 0;
                input->AcquireData(noClock);
            }
            allReady = allReady && input->IsReady();
        }
        if (allReady)
            for (auto& input : inputs)
                input->SignalProcessing();
        reader->UpdateTarget();
        return allReady;
    }

    int mode;
    std::unique_ptr<SRXReplay> unit;
    std::vector<std::unique_ptr<VAZInput>> inputs;
    std::unique_ptr<HVKInStreamerT> reader;
};

// Arg: blanking mode (2 zeros, 3 skipped). Counters: seconds per cycle over
// seconds per step of the reader alone, seconds of recording played per
// second, and the share of cycles that completed.
void BM_ReplayCycle(benchmark::State& state) {
    ReplayRigT rig(static_cast<int>(state.range(0)));
    std::int64_t complete = 0;
    const double perCycle = bench_timing::TimedLoop(state, [&] { complete += rig.Cycle() ? 1 : 0; });
    if (rig.reader->status > 3)
        state.SkipWithError("the reader stopped");
    state.counters["complete"] =
        benchmark::Counter(static_cast<double>(complete), benchmark::Counter::kAvgIterations);
    // Each cycle plays 1/16 s of recording when it completes.
    state.counters["realtime_factor"] =
        perCycle > 0.0 ? static_cast<double>(complete) / static_cast<double>(state.iterations()) /
                             kCyclesPerSecond / perCycle
                       : 0.0;

    ReplayRigT measured(static_cast<int>(state.range(0)));
    ReaderAloneT alone;
    state.counters["vs_reader_alone"] = bench_timing::FastestRatio(
        [&] { measured.Cycle(); },
        [&](int n) { return bench_timing::SecondsPer([&] { alone.Step(); }, n); },
        kCyclesPerSecond * 20);
}

BENCHMARK(BM_ReplayCycle)->ArgNames({"blanking"})->Arg(2)->Arg(3);

} // namespace
