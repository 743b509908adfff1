// The channel's stored spectra against numpy and scipy: the window runs on
// the scripted rig with the signals of tests/data/spectra_oracle.py, and the
// display values of the shown history entry (or the entry's lines times the
// endpoint's multiplier) are compared with the values the script wrote. The
// signals repeat within a block, so the result does not depend on where the
// blocks begin.
#include "Fennic3DRigSupport.h"

#include "DataTable.h"
#include "FennicFrameBearing.h"
#include "StdCtrls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

using fennic3d_rig::Fennic3DRig;
using fennic3d_rig::RigOptions;

// Parsed oracle file. A param line maps its first field to the values after it, and a repeated
// name replaces the earlier one. Lines of another kind keep their order under that kind, with
// field 0 being the first word after the kind. Fields stay text until a test converts them.
struct Reference {
    std::map<std::string, std::vector<std::string>> params;
    std::map<std::string, std::vector<std::vector<std::string>>> rows;

    // Throws through at() on an unknown name or a short list, and through stod on text that is not
    // a number, so a gap in the data fails the test instead of reading as 0.
    double Param(const std::string& name, std::size_t i = 0) const {
        return std::stod(params.at(name).at(i));
    }
    const std::vector<std::vector<std::string>>& Rows(const std::string& kind) const {
        return rows.at(kind);
    }
};

// Reads the file on the first call and hands the same object to later callers, so the tests must
// treat it as read-only.
const Reference& Ref() {
    static const Reference ref = [] {
        Reference r;
        testdata::ForEachRow(PX_TEST_DATA_DIR "/spectra_oracle.txt",
                             [&r](const std::string& kind, std::istream& words) {
                                 std::vector<std::string> w;
                                 testdata::AppendFields(words, w);
                                 // A line with a kind but no fields is dropped here, because the
                                 // param branch below needs w[0] and starts its copy at begin() +
                                 // 1.
                                 if (w.empty())
                                     return;
                                 if (kind == "param")
                                     r.params[w[0]] = std::vector<std::string>(w.begin() + 1, w.end());
                                 else
                                     r.rows[kind].push_back(w);
                             });
        return r;
    }();
    return ref;
}

double Num(const std::vector<std::string>& row, std::size_t i) { return std::stod(row.at(i)); }

// Physical value of the given number of converter counts on input 0.
double CountsToUnits(const Fennic3DRig& rig, double counts) {
    return counts * rig.inputs.front()->GetSIMultiplier();
}

RigOptions Rig(double rate, double frameRate, bool microphones = false) {
    RigOptions o;
    o.sampleRate = rate;
    o.frameRate = frameRate;
    o.inputs = 1;
    o.microphones = microphones;
    return o;
}

// The newest stored spectrum of the running window.
const FFTDataT& Newest(const Fennic3DRig& rig) {
    static const FFTDataT none(nullptr, 0);
    const FFTDataT* entry = rig.Channel()->History.Entry(rig.Channel()->GetLastIndex());
    return entry != nullptr ? *entry : none;
}

// |line k| of the newest spectrum in physical units.
double Magnitude(const Fennic3DRig& rig, unsigned k) {
    // Works on the stored line, before the channel's display scaling, so UnitFactor, the amplitude
    // kind and the rectifier factor are not in the result. k is not range-checked and must be
    // below the entry's line count.
    const FFTDataT& entry = Newest(rig);
    return std::abs(entry.data->Points()[k]) * rig.Channel()->SIMultiplier;
}

// Display amplitude and phase of the shown spectrum at frequency f (Hz).
struct DisplayLine {
    double amplitude = 0;
    double phase = 0;
    bool found = false;
};
DisplayLine Shown(Fennic3DRig& rig, double f) {
    Fennic3DChannel& ch = *rig.Channel();
    long long first = 0;
    // VisibleLines returns the number of lines in view and sets first to the number of the
    // leftmost one. The three buffers must have that length before GetShownSpectrum fills them.
    const unsigned n = ch.VisibleLines(ch.GetShownIndex(), first);
    std::vector<float> x(n), amplitude(n), phase(n);
    ch.GetShownSpectrum(x.data(), amplitude.data(), phase.data());
    const double spacing = ch.GetShownEntry()->data->Spacing();
    DisplayLine line;
    const long long k = std::llround(f / spacing) - first;
    if (k >= 0 && k < static_cast<long long>(n)) {
        line.amplitude = amplitude[static_cast<std::size_t>(k)];
        line.phase = phase[static_cast<std::size_t>(k)];
        line.found = true;
    }
    return line;
}

TEST(SpectraOracle, LineAmplitudeAndPhasePerWindowAndAmplitudeKind) {
    const double f = Ref().Param("line_sine", 0);
    const double phase = Ref().Param("line_sine", 1);
    for (const auto& row : Ref().Rows("line")) {
        const int window = static_cast<int>(Num(row, 0));
        SCOPED_TRACE("window " + std::to_string(window));
        // A new rig for each row, so no spectrum measured with the previous window remains in the
        // history.
        Fennic3DRig rig(Rig(Ref().Param("fs"), Ref().Param("frame_rate")));
        rig.Apply({rig.InputLine(0, 0), "Mode=0", "TimeWindow=3", "fmaxAnalyze=1000",
                   "Window=" + std::to_string(window)});
        const double amplitude = CountsToUnits(rig, Ref().Param("counts"));
        rig.SetTones(0, {{amplitude, f, phase}});
        ASSERT_EQ(0, rig.SwitchOn());
        rig.Run(2.5);
        ASSERT_TRUE(rig.Channel()->HasLastEntry());
        ASSERT_DOUBLE_EQ(1.0, Newest(rig).data->Spacing() * 1.0);
        // The axis works in display units, hence hzToUnit. The tone has to lie inside this range,
        // or Shown() reports it as not found.
        rig.form->frequencyAxis->SetMinMax(0.0, 1000.0 * rig.form->hzToUnit);
        // Kinds: 0 peak (√2), 1 RMS (1), 2 peak-to-peak (2√2); columns 5, 3, 6.
        const std::pair<int, std::size_t> kinds[] = {{0, 5}, {1, 3}, {2, 6}};
        // One measurement serves the three kinds: SetAmplitudeMode changes only how the stored
        // entry is displayed. For an ideal sine of amplitude 2 they read 2, 1.414 and 4.
        for (const auto& [kind, column] : kinds) {
            SCOPED_TRACE("amplitude kind " + std::to_string(kind));
            rig.Channel()->SetAmplitudeMode(kind);
            const DisplayLine line = Shown(rig, f);
            ASSERT_TRUE(line.found);
            // The table holds ratios to the tone's amplitude, and UnitFactor brings the product to
            // the display unit that Shown() returns.
            const double expected = amplitude * Num(row, column) * rig.Channel()->UnitFactor;
            EXPECT_NEAR(line.amplitude, expected, 5e-3 * expected);
            EXPECT_NEAR(line.phase, Num(row, 4), 0.5);
        }
    }
}

TEST(SpectraOracle, LargestLineOfASineBetweenLines) {
    for (const auto& row : Ref().Rows("scallop")) {
        const int window = static_cast<int>(Num(row, 0));
        SCOPED_TRACE("window " + std::to_string(window));
        Fennic3DRig rig(Rig(Ref().Param("fs"), Ref().Param("frame_rate")));
        rig.Apply({rig.InputLine(0, 0), "Mode=0", "TimeWindow=3", "fmaxAnalyze=1000",
                   "Window=" + std::to_string(window)});
        const double amplitude = CountsToUnits(rig, Ref().Param("counts"));
        rig.SetSine(0, amplitude, Num(row, 1));
        ASSERT_EQ(0, rig.SwitchOn());
        rig.Run(2.5);
        ASSERT_TRUE(rig.Channel()->HasLastEntry());
        const FFTDataT& entry = Newest(rig);
        unsigned largest = 1;
        for (unsigned k = 1; k < entry.data->Count(); ++k)
            if (Magnitude(rig, k) > Magnitude(rig, largest))
                largest = k;
        EXPECT_EQ(static_cast<unsigned>(Num(row, 2)), largest);
        // No UnitFactor here, unlike the display test, because Magnitude() stays in physical
        // units.
        const double expected = amplitude * Num(row, 3);
        EXPECT_NEAR(Magnitude(rig, largest), expected, 5e-3 * expected);
    }
}

TEST(SpectraOracle, EnvelopeOfAnAmplitudeModulatedCarrier) {
    const double carrier = Ref().Param("am", 0);
    const double fm = Ref().Param("am", 1);
    const double depth = Ref().Param("am", 2);
    for (const auto& row : Ref().Rows("envelope")) {
        // Any other name in field 0 selects the Hilbert demodulator.
        const bool rectified = row.at(0) == "rectified";
        SCOPED_TRACE(row.at(0));
        Fennic3DRig rig(Rig(Ref().Param("fs_envelope"), 10.0));
        rig.Apply({rig.InputLine(0, 0), "Mode=1", "TimeWindow=3", "Window=1"});
        ASSERT_EQ(Fennic3DChannel::ModeEnvelope, rig.form->mode);
        TFrame_Bearing* bearing = rig.form->bearingFrame;
        (rectified ? bearing->RadioButton_Rectify : bearing->RadioButton_Hilbert)->SetChecked(true);
        const double amplitude = CountsToUnits(rig, Ref().Param("counts"));
        // Time comes from the running sample index, so the phase continues across block borders.
        // With amplitude 2 and depth 0.5 the envelope swings between 1 and 3, so its line at fm
        // has an ideal RMS of 0.707.
        rig.SetSignal(0, [=](std::int64_t i, double rate) {
            const double t = static_cast<double>(i) / rate;
            return amplitude * (1.0 + depth * std::cos(2 * std::numbers::pi * fm * t)) *
                   std::sin(2 * std::numbers::pi * carrier * t);
        });
        ASSERT_EQ(0, rig.SwitchOn());
        rig.Run(3.5);
        ASSERT_TRUE(rig.Channel()->HasLastEntry());
        // The rectifier's mean of |sin| is 2/π: the window scales it back.
        EXPECT_DOUBLE_EQ(rectified ? std::numbers::pi / 2 : 1.0, rig.form->rectifierFactor);
        const double spacing = Newest(rig).data->Spacing();
        const auto k = static_cast<unsigned>(std::lround(fm / spacing));
        ASSERT_EQ(static_cast<unsigned>(Num(row, 2)), k);
        const double expected = amplitude * Num(row, 3);
        // The stored lines lack the rectifier's correction, so it is applied here by hand. For the
        // Hilbert path the factor is 1.
        const double shown = Magnitude(rig, k) * rig.form->rectifierFactor;
        EXPECT_NEAR(shown, expected, 1e-2 * expected);
        // Nothing of the carrier is left near the modulation line.
        EXPECT_LT(Magnitude(rig, 3 * k), 0.02 * expected);
    }
}

TEST(SpectraOracle, AcousticWeightingOfTonesAgainstTheStandard) {
    std::map<std::string, std::vector<std::vector<std::string>>> byKind;
    for (const auto& row : Ref().Rows("weight"))
        byKind[row.at(0)].push_back(row);
    // The second value is what the AcousticWeighing setting takes.
    const std::pair<std::string, int> kinds[] = {{"lin", 0}, {"A", 1}, {"C", 3}};
    for (const auto& [kind, value] : kinds) {
        SCOPED_TRACE("weighting " + kind);
        Fennic3DRig rig(Rig(Ref().Param("fs_acoustic"), 10.0, true));
        rig.Apply({rig.InputLine(0, 0), "Mode=2", "TimeWindow=0", "Window=0", "Overlapping=50",
                   "fmaxAnalyze=20000", "AcousticWeighing 0=" + std::to_string(value)});
        ASSERT_EQ(Fennic3DChannel::ModeAcoustics, rig.form->mode);
        // The A rows supply the tone frequencies for each weighting, so row i of the C table must
        // belong to the same frequency as row i of the A table.
        const auto& rows = byKind.at("A");
        std::vector<fennic3d_rig::ToneT> tones;
        for (std::size_t i = 0; i < rows.size(); ++i)
            tones.push_back({1.0, Num(rows[i], 1), 0.7 * static_cast<double>(i)});
        // All tones sound together and one run measures every frequency, which requires each to
        // have a line of its own.
        rig.SetTones(0, tones);
        ASSERT_EQ(0, rig.SwitchOn());
        rig.Run(0.8);
        ASSERT_TRUE(rig.Channel()->HasLastEntry());
        ASSERT_NEAR(6.25, Newest(rig).data->Spacing(), 1e-9);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const double f = Num(rows[i], 1);
            const auto k = static_cast<unsigned>(std::lround(f / 6.25));
            // 1 Pa tones: a line reads their RMS value.
            const double db = 20.0 * std::log10(Magnitude(rig, k) * std::sqrt(2.0));
            if (kind == "lin") {
                EXPECT_NEAR(db, 0.0, 0.05) << f << " Hz";
                continue;
            }
            const auto& row = byKind.at(kind).at(i);
            // Columns 3 and 4 are the upper and lower limits, both written as positive numbers.
            // For a nominal −19.1 dB, a reading of −18.8 deviates by +0.3 and passes if column 3
            // is at least 0.3.
            EXPECT_LE(db - Num(row, 2), Num(row, 3)) << f << " Hz";
            EXPECT_GE(db - Num(row, 2), -Num(row, 4)) << f << " Hz";
        }
    }
}

} // namespace
