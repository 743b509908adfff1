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
#include "RivloRigSupport.h"

#include "RivloExportFrame.h"
#include "TempDir.h"
#include "UTFStreams.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using rivlo_rig::RigOptions;
using rivlo_rig::RivloRig;

constexpr double kFrameRate = 8.0;
constexpr int kSamples = static_cast<int>(86400 * kFrameRate);

// The recorder, stopped, with four shown channels, a day of values each and
// the whole day in view, exporting text to the directory; null (the bench
// skipped with the reason) when a step did not take.
std::unique_ptr<RivloRig> Prepare(benchmark::State& state, const TempDirT& dir) {
    RigOptions options;
    options.frameRate = kFrameRate;
    options.inputs = 4;
    auto rig = std::make_unique<RivloRig>(options, std::vector<std::string>{"NumChannels=4"});
    TForm_Rivlo* form = rig->form;
    if (form->NumChannels != 4 || !(form->FramePeriodDays > 0.0) || form->ExportFrame == nullptr) {
        state.SkipWithError("four channels with a frame period and a storage panel were not set up");
        return nullptr;
    }
    const double period = form->FramePeriodDays;
    for (int n = 1; n <= 4; ++n) {
        RivloChannelT* channel = rig->Channel(n);
        channel->NewHistory(period);
        if (!channel->History) {
            state.SkipWithError("a channel got no value history");
            return nullptr;
        }
        // Values of changing sign and magnitude, as a recording has them.
        for (int i = 0; i < kSamples; ++i) {
            const double t = i * period;
            channel->History->Append(std::pow(10.0, n - 3) * std::sin(6.0 * t * n + i * 1e-3), t);
        }
    }
    form->SpeedButton_AutoScroll->SetDown(false);
    form->TimeAxis->SetMinMax(0.0, kSamples * period);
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

template <class F> double SecondsPer(F&& f, int n) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i)
        f();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count() / n;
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
    state.counters["rows_per_second"] = kSamples / exportSeconds;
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
