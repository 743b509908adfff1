// The recorder's text export of a whole day: four shown channels, each
// holding one day of values at 8 frames per second (691,200 rows), written
// to a file as the storage panel writes it.
//
//   BM_RivloExportTextDay: one export of the whole day to a file.
//   BM_PlainWrite: the same bytes written unformatted (one write of the
//   finished text through the same kind of stream), the least any export of
//   them costs.
//
// Counters: rows_per_second of the export, and ratio_to_plain: time of one
// export over the time of the plain write, both timed in the same process
// after the loop.
#include "RivloBenchSupport.h"

#include "RivloExportFrame.h"
#include "TempDir.h"
#include "UTFStreams.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using rivlo_bench::kDaySamples;
using rivlo_bench::SecondsPer;
using rivlo_rig::RivloRig;

// The recorder, stopped, with four shown channels, a day of values each and
// the whole day in view, exporting text to the directory; null (the bench
// skipped with the reason) when a step did not take.
std::unique_ptr<RivloRig> Prepare(benchmark::State& state, const TempDirT& dir) {
    std::string error;
    // Values of changing sign and magnitude, as a recording has them.
    std::unique_ptr<RivloRig> rig =
        rivlo_bench::RecorderWithADay(error, [](int n, int i, double t) {
            return std::pow(10.0, n - 3) * std::sin(6.0 * t * n + i * 1e-3);
        });
    if (!rig || rig->form->ExportFrame == nullptr) {
        state.SkipWithError(rig ? "no storage panel" : error.c_str());
        return nullptr;
    }
    TForm_Rivlo* form = rig->form;
    form->SpeedButton_AutoScroll->SetDown(false);
    form->TimeAxis->SetMinMax(0.0, kDaySamples * form->FramePeriodDays);
    TFrame_ExportRvl* frame = form->ExportFrame;
    frame->RadioButton_Text->SetChecked(true);
    frame->RadioButton_Bitmap->SetChecked(false);
    frame->RadioButton_PNG->SetChecked(false);
    frame->RadioButton_EMF->SetChecked(false);
    frame->RadioButton_FormatClick(nullptr);
    frame->VrStrEdit_File->SetText(dir.ufile("tag.txt"));
    return rig;
}

// One export to the file; the size of the file written, 0 when none was.
std::uintmax_t ExportOnce(TForm_Rivlo* form, const TempDirT& dir) {
    form->ExportText(2);
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(dir.file("tag.txt"), ec);
    std::filesystem::remove(dir.file("tag.txt"), ec);
    return ec ? 0 : size;
}

void WritePlain(const std::string& bytes, const TempDirT& dir) {
    {
        UTF::ofstream file(dir.ufile("roh.txt"), std::ios_base::out | std::ios_base::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::error_code ec;
    std::filesystem::remove(dir.file("roh.txt"), ec);
}

// The export's text as the file holds it (LF line ends; the stream writes
// them as the file's line ends again).
std::string ExportedText(TForm_Rivlo* form, const TempDirT& dir) {
    form->ExportText(2);
    std::string bytes = dir.read("tag.txt");
    std::error_code ec;
    std::filesystem::remove(dir.file("tag.txt"), ec);
    std::string text;
    text.reserve(bytes.size());
    for (char c : bytes)
        if (c != '\r')
            text += c;
    return text;
}

void BM_RivloExportTextDay(benchmark::State& state) {
    TempDirT dir("rivlo-bench");
    std::unique_ptr<RivloRig> rig = Prepare(state, dir);
    if (!rig)
        return;
    TForm_Rivlo* form = rig->form;
    std::uintmax_t bytes = 0;
    for (auto _ : state)
        bytes = ExportOnce(form, dir);
    if (bytes == 0) {
        state.SkipWithError("the export wrote no file");
        return;
    }
    state.counters["bytes"] = static_cast<double>(bytes);

    const int n = std::max<int>(2, std::min<int>(5, static_cast<int>(state.iterations())));
    const double exportSeconds = SecondsPer([&] { ExportOnce(form, dir); }, n);
    const std::string text = ExportedText(form, dir);
    const double plainSeconds = SecondsPer([&] { WritePlain(text, dir); }, n);
    state.counters["rows_per_second"] = kDaySamples / exportSeconds;
    state.counters["ratio_to_plain"] = exportSeconds / plainSeconds;
}

void BM_PlainWrite(benchmark::State& state) {
    TempDirT dir("rivlo-bench");
    std::unique_ptr<RivloRig> rig = Prepare(state, dir);
    if (!rig)
        return;
    const std::string text = ExportedText(rig->form, dir);
    for (auto _ : state)
        WritePlain(text, dir);
    state.counters["bytes"] = static_cast<double>(text.size());
}

} // namespace

BENCHMARK(BM_RivloExportTextDay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);
