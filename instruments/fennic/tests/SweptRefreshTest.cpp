// A display refresh whose sweep over the lines also serves the peak search
// draws what a refresh that binned the lines one by one and let the search
// read them itself draws: the same series points and phases, peaks and their
// labels, limit checks and cursor read-outs, bit for bit. The first refresh
// after new display bins takes the old forms (no bins are held yet), the
// next the one sweep; both run on the same spectra of several channels with
// peaks on the search's block edges and lines that are not numbers,
// infinite or zeros of both signs.
#include "FennicRigSupport.h"

#include "FennicFrameLimit.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using fennic_rig::FennicRig;
using fennic_rig::RigDevice;
using fennic_rig::RigOptions;
using fennic_rig::Utf8;

constexpr int kChannels = 3;
// A power of two, so the line spacing kTop / kLines = 4000 / 16384 = 0.244140625 has no rounding
// error in binary.
constexpr unsigned kLines = 1u << 14;
constexpr double kTop = 4000.0;

// Writes each line as low noise plus six resonance shapes, then overwrites single lines with the
// special values. The generator is seeded from the channel number alone, so every run and both
// peak-list modes see the same numbers for a channel.
void FillSpectrum(DataSetT<float>& data, int channel) {
    fennic_rig::MinStd rng(static_cast<std::uint32_t>(77 + channel));
    const auto block = static_cast<double>(kPeakSearchBlock);
    // Counted from 0, block - 1 is the last line of the first search block and block the first
    // line of the second, so two peaks meet across one edge. 17 * block - 1 ends another block,
    // and kLines - 1 leaves a peak with only its lower flank.
    const double centres[] = {block - 1,        block,       5 * block + 3, 17 * block - 1,
                              40 * block + 100, kLines - 1.0};
    const std::span<std::complex<float>> points = data.Points();
    for (unsigned i = 0; i < kLines; ++i) {
        double re = 1e-3 * (1.0 + rng.NextSymmetric());
        double im = 1e-3 * rng.NextSymmetric();
        for (std::size_t k = 0; k < std::size(centres); ++k) {
            // The half width grows with peak and channel: 1 line for k = 0 on channel 0, 1 + 7 *
            // 0.7 = 5.9 lines for k = 5 on channel 2.
            const double x = (i - centres[k]) / (1.0 + static_cast<double>(k + channel) * 0.7);
            const double d = 1.0 + x * x;
            // Heights run from 0.2 to 1.7 in steps of 0.3, and each channel shifts them by two
            // places: channel 0 starts 0.2, 0.5, 0.8, channel 1 starts 0.8, 1.1, 1.4.
            const double h = 0.2 + 0.3 * static_cast<double>((k + 2 * channel) % 6);
            re += h / d;
            im -= h * x / d;
        }
        points[i] = {static_cast<float>(re), static_cast<float>(im)};
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    if (channel == 1) {
        // The periods 2 and 3 together give all four sign pairs within six lines: 3000 is (+0,
        // -0), 3001 (-0, +0), 3002 (+0, +0), 3003 (-0, -0).
        for (unsigned i = 3000; i < 3300; ++i)
            points[i] = {(i % 2 != 0U) ? -0.0f : 0.0f, (i % 3 != 0U) ? 0.0f : -0.0f};
        for (const unsigned i : {7u, 255u, 4096u, 9999u})
            points[i] = {nan, 0.5f};
    }
    if (channel == 2)
        points[6 * kPeakSearchBlock + 1] = {std::numeric_limits<float>::infinity(), 0.0f};
}

// Comparing doubles with == would fail on equal NaNs and pass +0 for -0; comparing the bit
// patterns does neither.
std::uint64_t Bits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

// What a refresh shows of a channel, every number by its bits.
struct Shown {
    // X and Y alternate, so a missing or extra point shows up as a different length too.
    std::vector<std::uint64_t> spectrum, phase;
    std::vector<std::string> marks;
    std::vector<std::uint64_t> peaks;
    bool limitViolated = false;
    std::vector<std::string> cursors;

    bool operator==(const Shown&) const = default;
};

// Runs one refresh and copies out what it left. The channel keeps its state between calls, which
// is why two calls on unchanged data can take different ways.
Shown Refresh(FennicRig& rig, int ch) {
    TForm_Fennic* form = rig.form;
    FennicChannel* channel = rig.Channel(ch);
    channel->UpdateSpectrumSeries();
    channel->CheckLimitCurve();
    form->UpdateCursorReadouts();
    Shown s;
    for (TChartSeries* series : {channel->SpectrumSeries, channel->PhaseSeries}) {
        std::vector<std::uint64_t>& out = series == channel->SpectrumSeries ? s.spectrum : s.phase;
        for (int i = 0; i < series->Count(); ++i) {
            out.push_back(Bits(series->XValue(i)));
            out.push_back(Bits(series->YValue(i)));
        }
    }
    for (const PeakDataT& p : channel->Peaks) {
        // Each peak adds six entries: four floats as zero-extended 32-bit patterns, then the label
        // point and the labelled flag.
        for (const float v : {p.frequency, p.amplitude, p.lowerEdge, p.upperEdge})
            s.peaks.push_back(std::bit_cast<std::uint32_t>(v));
        s.peaks.push_back(static_cast<std::uint64_t>(p.labelPoint));
        s.peaks.push_back(p.labelled ? 1 : 0);
        // The label point serves as a mark index only for a labelled peak, so marks can be shorter
        // than the peak list.
        if (p.labelled)
            s.marks.push_back(Utf8(channel->SpectrumSeries->Marks()->ItemOf(p.labelPoint).Text));
    }
    if (channel->CurrentLimitFrame != nullptr)
        s.limitViolated = channel->CurrentLimitFrame->LimitViolated;
    for (const TLabel* label : channel->CursorLabels)
        if (label != nullptr)
            s.cursors.push_back(Utf8(label->Caption()));
    // The values follow the captions as decimal bit patterns, so a difference too small to change
    // a caption still counts.
    for (const double v : channel->CursorValues)
        s.cursors.push_back(std::to_string(Bits(v)));
    return s;
}

TEST(SweptRefresh, OneSweepShowsWhatTheSeparatePassesShow) {
    // Each mode gets a rig of its own, so no bins or settings carry over from the mode before.
    for (const int mode : {1, 2}) {
        SCOPED_TRACE("peak-list mode " + std::to_string(mode));
        RigOptions options;
        options.sampleRate = RigDevice::kHighestRate;
        options.inputs = kChannels;
        FennicRig rig(options);
        std::vector<std::string> settings = {"NumChannels=" + std::to_string(kChannels), "Mode=1",
                                             "PeakMode=" + std::to_string(mode), "PeakXValue=1",
                                             "PeakYValue=1"};
        for (int ch = 0; ch < kChannels; ++ch) {
            const std::string s = " " + std::to_string(ch) + "=";
            settings.push_back(rig.InputLine(ch, ch));
            settings.push_back("LimitsOn" + s + "1");
            settings.push_back("CheckLimits" + s + "1");
            settings.push_back("LimitCount" + s + "2");
            settings.push_back("xLimit_0" + s + "100");
            // The limit at 100 rises with the channel, 1.0, 1.3 and 1.6, while the one at 3000
            // stays at 0.8.
            settings.push_back("yLimit_0" + s + std::to_string(1.0 + 0.3 * ch));
            settings.push_back("LimitOn_0" + s + "1");
            settings.push_back("xLimit_1" + s + "3000");
            settings.push_back("yLimit_1" + s + "0.8");
            settings.push_back("LimitOn_1" + s + "1");
        }
        rig.Apply(settings);
        TForm_Fennic* form = rig.form;
        ASSERT_TRUE(form->PeakSearchOn());
        form->Chart1->BottomAxis()->SetMinMax(0.0, kTop);
        form->ApplyDisplayResolution();
        for (std::size_t c = 0; c < 2; ++c) {
            CursorT& cursor = form->Cursors[c];
            ASSERT_NE(cursor.Tool, nullptr);
            cursor.Active = true;
            cursor.Tool->SetActive(true);
            cursor.Tool->SetXValue(c == 0 ? 19.53 : 1500.0);
        }

        for (int ch = 0; ch < kChannels; ++ch) {
            SCOPED_TRACE("channel " + std::to_string(ch));
            FennicChannel* channel = rig.Channel(ch);
            channel->AllocateDataSets(kTop / kLines, static_cast<int>(kLines));
            FFTDataT* set = channel->CurrentResult;
            ASSERT_TRUE(set != nullptr && set->Data && set->Data->Count() == kLines);
            FillSpectrum(*set->Data, ch);
            set->HasData = true;
            set->NewData = true;
            // Band narrower than the view on one channel, wider on another.
            channel->LowerFrequency = ch == 1 ? 37.3 : 0.0;
            channel->UpperFrequency = ch == 1 ? 2500.0 : (ch == 2 ? 2 * kTop : kTop);
            set->SetDisplayResolution(form->DisplayResolution);

            const Shown apart = Refresh(rig, ch);
            // Without this check and its counterpart after the second refresh, both calls could
            // take the same way and the comparison would prove nothing.
            ASSERT_FALSE(channel->SweptBlocks.Filled) << "the first refresh took one sweep";
            const Shown swept = Refresh(rig, ch);
            ASSERT_TRUE(channel->SweptBlocks.Filled) << "the second refresh took no sweep";
            // Two empty lists would compare equal, so there must be something to compare.
            ASSERT_FALSE(apart.peaks.empty());
            ASSERT_FALSE(apart.spectrum.empty());
            EXPECT_EQ(swept.spectrum, apart.spectrum);
            EXPECT_EQ(swept.phase, apart.phase);
            EXPECT_EQ(swept.peaks, apart.peaks);
            EXPECT_EQ(swept.marks, apart.marks);
            EXPECT_EQ(swept.limitViolated, apart.limitViolated);
            EXPECT_EQ(swept.cursors, apart.cursors);
        }
    }
}

} // namespace
