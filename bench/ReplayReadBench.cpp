// Reading a long recording back: playing it in steps of 1/16 s as the replay
// rounds do (ReadUntil, then every sample of every channel taken out),
// against plain sequential reading of the same file bytes in the same
// process; and building the navigation index from the index packets (fast
// load) against reading the whole file (full pass), by time and bytes read.
//
// The recording: two 32-bit front ends with two channels each at 96 kHz,
// raw and compressed, written by the stream sender as the writer does
// (full description first, amplitude overview and index at the end). Its
// length is PX_REPLAY_BENCH_SECONDS (default 120 s, so that the two files
// stay near 300 MB; 600 gives the ten minutes the sizing assumes).
#include "BenchTiming.h"
#include "ReplayBenchSupport.h"
#include "HVKCipher.h"
#include "HVKInStreamer.h"
#include "HVKRecords.h"
#include "HVKSender.h"
#include "Rawstream.h"
#include "StreamKeys.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRate = 96000;
constexpr int kCycleSamples = kRate / 16;
constexpr int kChannels = 4;

int Seconds() { return replay_bench::Seconds(120); }

std::string FileName(bool compress) {
    return "/tmp/pxreplaybench-" + std::to_string(::getpid()) + (compress ? "-c" : "-r") + ".hvk";
}

// Front-end words: a 24-bit sine plus a little pseudo-noise in bits 31 to 8,
// one second per channel, each channel at its own frequency.
std::vector<std::vector<std::int32_t>> Signals() {
    std::vector<std::vector<std::int32_t>> out(kChannels);
    std::uint32_t noise = 1;
    for (int c = 0; c < kChannels; ++c) {
        out[c].resize(kRate);
        for (int i = 0; i < kRate; ++i) {
            noise = noise * 1664525u + 1013904223u;
            double v = 2.0e6 * std::sin(2.0 * std::numbers::pi * (50.0 + 30.0 * c) * i / kRate) +
                       static_cast<double>(noise >> 22);
            out[c][i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(std::lround(v)) << 8);
        }
    }
    return out;
}

// Writes the recording once per process and kind; removed at exit.
const std::string& Recording(bool compress) {
    static std::map<bool, std::string> made;
    auto it = made.find(compress);
    if (it != made.end())
        return it->second;
    const std::string name = FileName(compress);
    replay_bench::RecordingSpecT spec;
    for (int c = 0; c < kChannels; ++c) // 32-bit front ends, two channels each
        spec.sources.push_back({3, static_cast<std::uint32_t>(1000 + c / 2), static_cast<std::uint8_t>(c % 2)});
    spec.signals = Signals();
    spec.rate = kRate;
    spec.seconds = Seconds();
    spec.compress = compress;
    spec.amplitudes = true;
    replay_bench::WriteRecording(name, spec);
    made[compress] = name;
    static bool cleanup = [] {
        std::atexit([] {
            ::unlink(FileName(false).c_str());
            ::unlink(FileName(true).c_str());
        });
        return true;
    }();
    (void)cleanup;
    return made[compress];
}

// Bytes this process has read through system calls so far.
std::uint64_t BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return 0;
}

// A reader of the recording at its start, its index built by the full pass.
std::unique_ptr<HVKInStreamerT> OpenForPlay(const std::string& name) {
    auto reader = std::make_unique<HVKInStreamerT>(UnicodeString(name));
    if (reader->LoadNavigation() != 0)
        reader->ScanNavigation();
    reader->Rewind();
    return reader;
}

// One replay round: the stream up to the target, every sample the channels
// hold for the step taken out, the target moved to the step's end. Starts
// over at the end. Returns the sample bytes taken.
struct PlayerT {
    explicit PlayerT(const std::string& file) : name(file), reader(OpenForPlay(file)) {}
    std::uint64_t Step() {
        if (reader->IsAtEnd())
            reader = OpenForPlay(name);
        reader->ReadUntil(false, false);
        std::uint64_t bytes = 0;
        for (const auto& channel : reader->GetChannels()) {
            bool hasData = true;
            int count = kCycleSamples;
            channel->ReadSamples(buffer.data(), count, hasData);
            bytes += static_cast<std::uint64_t>(count) * 4;
        }
        reader->target = reader->stepEnd;
        return bytes;
    }
    std::string name;
    std::unique_ptr<HVKInStreamerT> reader;
    std::vector<std::int32_t> buffer = std::vector<std::int32_t>(kCycleSamples);
};

// Plain sequential reads of the file in pieces of one step's share of it,
// starting over at the end.
struct PlainReaderT {
    explicit PlainReaderT(const std::string& file) : fd(::open(file.c_str(), O_RDONLY)) {
        const off_t size = fd >= 0 ? ::lseek(fd, 0, SEEK_END) : 0;
        piece.resize(static_cast<std::size_t>(std::max<off_t>(1, size / (Seconds() * 16))));
        if (fd >= 0)
            ::lseek(fd, 0, SEEK_SET);
    }
    ~PlainReaderT() {
        if (fd >= 0)
            ::close(fd);
    }
    PlainReaderT(const PlainReaderT&) = delete;
    PlainReaderT& operator=(const PlainReaderT&) = delete;
    void Step() {
        if (fd < 0)
            return;
        if (::read(fd, piece.data(), piece.size()) <= 0)
            ::lseek(fd, 0, SEEK_SET);
    }
    int fd;
    std::vector<char> piece;
};

// Arg: compression on. Counter: seconds per step over seconds per plain read
// of the same share of the file.
void BM_PlayBySteps(benchmark::State& state) {
    const std::string& name = Recording(state.range(0) != 0);
    PlayerT player(name);
    std::uint64_t bytes = 0;
    bench_timing::TimedLoop(state, [&] { bytes += player.Step(); });
    if (player.reader->status > 3)
        state.SkipWithError("the reader stopped");
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));

    PlayerT measured(name);
    PlainReaderT plain(name);
    state.counters["vs_plain_read"] = bench_timing::FastestRatio(
        [&] { measured.Step(); },
        [&](int n) { return bench_timing::SecondsPer([&] { plain.Step(); }, n); }, 16 * 20);
}

// Args: compression on, fast load (else the full pass). Counter: bytes read
// per build of the index.
void BM_BuildIndex(benchmark::State& state) {
    const std::string& name = Recording(state.range(0) != 0);
    const bool fast = state.range(1) != 0;
    std::uint64_t bytes = 0;
    bool failed = false;
    for (auto _ : state) {
        const std::uint64_t before = BytesRead();
        HVKInStreamerT reader{UnicodeString(name)};
        if (fast)
            failed = failed || reader.LoadNavigation() != 0;
        else
            reader.ScanNavigation();
        failed = failed || !reader.navigationReady || reader.status > 3;
        bytes += BytesRead() - before;
    }
    if (failed)
        state.SkipWithError("the index was not built");
    state.counters["bytes_read"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_PlayBySteps)->ArgNames({"compress"})->Arg(0)->Arg(1);
BENCHMARK(BM_BuildIndex)
    ->ArgNames({"compress", "fast"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond);

} // namespace
