// The storage file of a full store: 100000 results of the ship window
// (whose store feeds no evaluation page, so clearing it between parses costs
// little) written by ExportStorageCsv and read back by ParseStorageFile.
//
//   BM_ExportStorageCsv: one export of the whole store. Counter
//   ratio_to_plain_write: its time over writing the same bytes through a
//   plain std::ofstream, the fastest of alternating rounds of each.
//   BM_ParseStorageFile: one parse of that file into an empty store (the
//   store is cleared outside the timing). Counter ratio_to_plain_read: its
//   time over reading the same bytes through a plain std::ifstream.
#include "BenchTiming.h"
#include "CsvFormat.h"
#include "DateUtils.h"
#include "ModeWindowRig.h"
#include "TempDir.h"
#include "UTFStreams.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

using bench_timing::SecondsPer;
using ShipRig = mode_rig::ModeRig<TForm_Pellam6954>;

constexpr int kResults = 100000;

struct StoreT {
    TempDirT folder{"multistoragebench"};
    std::unique_ptr<ShipRig> rig;
    UnicodeString path;
    std::string bytes;

    StoreT() {
        rig = std::make_unique<ShipRig>(mode_rig::ModeRigOptions(152));
        TForm_PellamMulti& w = *rig->form;
        w.storageFolder = folder.upath() + "/";
        MeasurementModeT* modes[2] = {w.FindModeNode(MeasurementModeT(83).GetShortName()),
                                      w.FindModeNode(MeasurementModeT(84).GetShortName())};
        for (int i = 0; i < kResults; ++i) {
            ResultT r;
            r.mode = modes[i % 2];
            r.time = EncodeDateTime(2024, 3, 13, 8, 0, 0, 0).Val + i / 86400.0;
            for (int a = 0; a < 3; ++a) {
                r.value[a] = 0.01 * (a + 1) + 1e-6 * i;
                r.crestFactor[a] = 3.0 + a;
                r.mtvv[a] = 0.02 * (a + 1);
                r.vdv[a] = 0.5 * (a + 1);
            }
            r.total = r.value[2];
            r.duration = 600;
            r.exposureTime = 28800;
            r.remarks = i % 10 == 0 ? UnicodeString("Halle 3, \"Nord\"") : UnicodeString();
            w.AddToStorage(r);
        }
        path = folder.ufile("store.csv");
        w.ExportStorageCsv(path, 2);
        bytes = ReadFileBytes(path.ToUtf8());
    }

    double PlainWrite(int steps) {
        return SecondsPer(
            [this] {
                std::ofstream out(folder.file("plain.csv"), std::ios::binary | std::ios::trunc);
                out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            },
            steps);
    }

    double PlainRead(int steps) {
        return SecondsPer(
            [this] {
                std::ifstream in(path.ToUtf8(), std::ios::binary);
                std::string read((std::istreambuf_iterator<char>(in)), {});
                benchmark::DoNotOptimize(read.size());
            },
            steps);
    }

    // Seconds of one parse into the emptied store.
    double Parse() {
        TForm_PellamMulti& w = *rig->form;
        w.ClearStorage();
        UTF::ifstream in(path, std::ios::in | std::ios::binary);
        const auto start = std::chrono::steady_clock::now();
        const int r = w.ParseStorageFile(in, *w.storageCsvFormat);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(r);
        return took.count();
    }
};

StoreT& Store() {
    static std::unique_ptr<StoreT> store = std::make_unique<StoreT>();
    return *store;
}

void BM_ExportStorageCsv(benchmark::State& state) {
    StoreT& s = Store();
    TForm_PellamMulti& w = *s.rig->form;
    UnicodeString target = s.folder.ufile("export.csv");
    for (auto _ : state)
        benchmark::DoNotOptimize(w.ExportStorageCsv(target, 2));
    state.counters["results"] = static_cast<double>(w.measurementStorage.size());
    state.counters["bytes"] = static_cast<double>(s.bytes.size());
    state.counters["ratio_to_plain_write"] =
        bench_timing::FastestRatio([&] { benchmark::DoNotOptimize(w.ExportStorageCsv(target, 2)); },
                                   [&s](int steps) { return s.PlainWrite(steps); }, 3);
}

void BM_ParseStorageFile(benchmark::State& state) {
    StoreT& s = Store();
    for (auto _ : state) {
        state.PauseTiming();
        s.rig->form->ClearStorage();
        state.ResumeTiming();
        UTF::ifstream in(s.path, std::ios::in | std::ios::binary);
        benchmark::DoNotOptimize(s.rig->form->ParseStorageFile(in, *s.rig->form->storageCsvFormat));
    }
    state.counters["results"] = static_cast<double>(s.rig->form->measurementStorage.size());
    double best = 1e300, bestPlain = 1e300;
    for (int round = 0; round < 3; ++round) {
        bestPlain = std::min(bestPlain, s.PlainRead(1));
        best = std::min(best, s.Parse());
    }
    state.counters["ratio_to_plain_read"] = best / bestPlain;
}

} // namespace

BENCHMARK(BM_ExportStorageCsv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ParseStorageFile)->Unit(benchmark::kMillisecond)->Iterations(3);
