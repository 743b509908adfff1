// The analyzer's spectra against scipy: the window runs on the scripted rig
// with the signals of tests/data/fennic_reference.py, and its result sets
// (line value times the endpoint's multiplier) are compared with the values
// the script wrote. The signals repeat after one block, so the comparison
// does not depend on where the analyzer's blocks begin.
#include "FennicRigSupport.h"

#include "DataTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using fennic_rig::FennicRig;
using fennic_rig::RigOptions;

// The reference file: its parameters and its rows by kind.
struct Reference {
    std::map<std::string, std::vector<std::string>> params;
    std::map<std::string, std::vector<std::vector<std::string>>> rows;

    double Param(const std::string& name, std::size_t i = 0) const {
        return std::stod(params.at(name).at(i));
    }
    const std::vector<std::vector<std::string>>& Rows(const std::string& kind) const {
        return rows.at(kind);
    }
};

const Reference& Ref() {
    static const Reference ref = [] {
        Reference r;
        testdata::ForEachRow(PX_TEST_DATA_DIR "/fennic_reference.txt", [&r](const std::string& kind,
                                                                            std::istream& words) {
            std::vector<std::string> w;
            testdata::AppendFields(words, w);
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

std::vector<double> Taps() {
    std::vector<double> taps;
    std::stringstream list(Ref().params.at("frf_taps").at(0));
    for (std::string item; std::getline(list, item, ',');)
        taps.push_back(std::stod(item));
    return taps;
}

// Physical value of the given number of counts on input i.
double CountsToUnits(const FennicRig& rig, int input, double counts) {
    return counts * rig.inputs.at(static_cast<std::size_t>(input))->GetSIMultiplier();
}

// The rig of modes 1 to 4: the script's rate, 8 frames per second (256
// samples each), time window 1 s: 1024 lines of 1 Hz.
RigOptions BlockRig(int inputs = 1) {
    RigOptions o;
    o.sampleRate = Ref().Param("fs");
    o.frameRate = 8.0;
    o.inputs = inputs;
    return o;
}

// Settings of one channel on input 0 in the given mode.
std::vector<std::string> OneChannel(const FennicRig& rig, int mode) {
    return {"NumChannels=1", rig.InputLine(0, 0), "Mode=" + std::to_string(mode), "TimeWindow=3"};
}

TEST(SpectrumOracle, TheReferenceMatchesTheRigsSignals) {
    // The rig's generators are the script's: a few values of each.
    const std::vector<double> noise = fennic_rig::PeriodicNoise(
        static_cast<std::uint32_t>(Ref().Param("psd_seed")), 4);
    fennic_rig::MinStd rng(static_cast<std::uint32_t>(Ref().Param("psd_seed")));
    EXPECT_EQ(rng.Next(), 595905495u); // 12345 * 48271 mod (2^31 - 1)
    EXPECT_DOUBLE_EQ(noise[0], 595905495.0 / 1073741823.5 - 1.0);
    EXPECT_EQ(Ref().Param("blocklength"), 2048.0);
    EXPECT_EQ(Ref().Rows("psd").size(), 1023u);
    EXPECT_EQ(Ref().Rows("frf").size(), 1023u);
    EXPECT_EQ(Ref().Rows("sine").size(), 6u);
}

// Mode 1: the largest line of a sine a quarter line off, per window type,
// read as peak, RMS or peak-to-peak value (each characteristic value with
// two of the windows).
TEST(SpectrumOracle, SineAmplitudePerWindowAndCharacteristicValue) {
    for (const auto& row : Ref().Rows("sine")) {
        const int window = static_cast<int>(Num(row, 0));
        const int parameter = window % 3;
        const auto line = static_cast<unsigned>(Num(row, 2));
        SCOPED_TRACE("window " + std::to_string(window) + ", characteristic value " +
                     std::to_string(parameter));
        FennicRig rig(BlockRig());
        std::vector<std::string> settings = OneChannel(rig, 1);
        settings.push_back("Window=" + std::to_string(window));
        settings.push_back("Parameter 0=" + std::to_string(parameter));
        rig.Apply(settings);
        const double amplitude = CountsToUnits(rig, 0, 12000.0);
        rig.SetSine(0, amplitude, Ref().Param("sine_frequency"));
        ASSERT_EQ(rig.SwitchOn(), 0);
        ASSERT_TRUE(rig.form->SwitchedOn);
        rig.Run(1.5);
        const FFTDataT* set = rig.Result(0, FennicChannel::kSpectrum);
        ASSERT_TRUE(set && set->HasData && set->Data);
        ASSERT_EQ(set->Data->Count(), 1025u);
        EXPECT_DOUBLE_EQ(set->Data->Spacing(), 1.0);

        // The largest line is the script's, and reads its value.
        unsigned largest = 1;
        for (unsigned k = 1; k < set->Data->Count(); ++k)
            if (rig.Magnitude(0, 0, k) > rig.Magnitude(0, 0, largest))
                largest = k;
        EXPECT_EQ(largest, line);
        const double expected = amplitude * Num(row, 3 + static_cast<std::size_t>(parameter));
        const double shown = rig.Magnitude(0, 0, line) * rig.Channel(0)->ParameterFactor;
        EXPECT_NEAR(shown, expected, 5e-3 * expected);
    }
}

// Mode 3 against scipy.signal.welch(scaling="density") of the same noise:
// every line from 1 Hz to 1023 Hz.
TEST(SpectrumOracle, PowerSpectralDensityMatchesWelch) {
    FennicRig rig(BlockRig());
    std::vector<std::string> settings = OneChannel(rig, 3);
    settings.push_back("Window=1"); // the mode forces the rectangular window
    rig.Apply(settings);
    // The reference is per count squared.
    const double scale = CountsToUnits(rig, 0, 1.0);
    rig.SetCounts(0, fennic_rig::EvenCounts(
                         fennic_rig::PeriodicNoise(static_cast<std::uint32_t>(Ref().Param("psd_seed")),
                                                   static_cast<std::size_t>(Ref().Param("blocklength"))),
                         Ref().Param("psd_counts")));
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(1.5);
    const FFTDataT* set = rig.Result(0, FennicChannel::kSpectrum);
    ASSERT_TRUE(set && set->HasData && set->Data);

    double mean = 0.0;
    for (const auto& row : Ref().Rows("psd"))
        mean += Num(row, 1) * scale * scale / static_cast<double>(Ref().Rows("psd").size());
    int off = 0;
    for (const auto& row : Ref().Rows("psd")) {
        const auto k = static_cast<unsigned>(Num(row, 0));
        const double expected = Num(row, 1) * scale * scale;
        const double got = rig.Magnitude(0, 0, k);
        if (std::fabs(got - expected) > 2e-3 * expected + 1e-4 * mean && ++off <= 5)
            ADD_FAILURE() << "line " << k << ": " << got << " instead of " << expected;
    }
    EXPECT_EQ(off, 0);
}

// Mode 4 with channel 4 as reference and channel 1 as response (the
// reference noise through an FIR filter), averaging on: H0, H1, H2 and H4
// are the filter's response, the coherence is 1 on every line.
TEST(SpectrumOracle, TransferFunctionEstimatorsAndCoherence) {
    for (const bool averaging : {false, true}) {
        SCOPED_TRACE(averaging ? "three averages" : "no statistics");
        FennicRig rig(BlockRig(4));
        std::vector<std::string> settings = OneChannel(rig, 4);
        settings.push_back(rig.InputLine(3, 3));
        // Both sides measure acceleration: the pair is checked for equal measurands.
        settings.push_back("FRFMode=6");
        settings.push_back("Window=0");
        if (averaging) {
            settings.push_back("StatOn=1");
            settings.push_back("StatInfinite=0");
            settings.push_back("Function=0");
            settings.push_back("NumFFTs=3");
        }
        rig.Apply(settings);
        ASSERT_EQ(rig.form->AnalysisMode, 4);

        const auto n = static_cast<std::size_t>(Ref().Param("blocklength"));
        const std::vector<double> reference = fennic_rig::EvenCounts(
            fennic_rig::PeriodicNoise(static_cast<std::uint32_t>(Ref().Param("frf_seed")), n),
            Ref().Param("frf_counts"));
        rig.SetCounts(0, fennic_rig::EvenCounts(fennic_rig::CircularFir(reference, Taps()), 1.0));
        rig.SetCounts(3, reference);
        ASSERT_EQ(rig.SwitchOn(), 0);
        // The transfer function is measured on a trigger: the level path
        // settles first.
        rig.Run(averaging ? 6.0 : 3.0);

        const int sets[] = {FennicChannel::kSpectrum, FennicChannel::kH1, FennicChannel::kH2,
                            FennicChannel::kH4};
        for (int set : sets) {
            const FFTDataT* r = rig.Result(0, set);
            ASSERT_TRUE(r && r->HasData && r->Data) << "set " << set;
        }
        ASSERT_TRUE(rig.Result(0, FennicChannel::kCoherence)->HasData);
        int off = 0;
        for (const auto& row : Ref().Rows("frf")) {
            const auto k = static_cast<unsigned>(Num(row, 0));
            const std::complex<double> h[] = {{Num(row, 1), Num(row, 2)},
                                              {Num(row, 3), Num(row, 4)},
                                              {Num(row, 5), Num(row, 6)},
                                              {Num(row, 3), Num(row, 4)}};
            for (int i = 0; i < 4; ++i) {
                const std::complex<double> got = rig.Line(0, sets[i], k);
                if (std::abs(got - h[i]) > 2e-3 * std::abs(h[i]) + 1e-4 && ++off <= 5)
                    ADD_FAILURE() << "set " << sets[i] << " line " << k << ": " << got
                                  << " instead of " << h[i];
            }
            const double coherence = rig.Magnitude(0, FennicChannel::kCoherence, k);
            if (std::fabs(coherence - Num(row, 7)) > 2e-3 && ++off <= 5)
                ADD_FAILURE() << "coherence line " << k << ": " << coherence;
        }
        EXPECT_EQ(off, 0);
    }
}

// Mode 2 with the envelope band and method the analyzer starts with
// (1 kHz to 40 kHz, Hilbert envelope): an amplitude-modulated 5 kHz carrier
// at 96 kHz gives the envelope line at the modulation frequency.
TEST(SpectrumOracle, EnvelopeLineAtTheModulationFrequency) {
    const auto& row = Ref().Rows("envelope").at(0);
    const double fm = Num(row, 0);
    RigOptions o;
    o.sampleRate = Ref().Param("fs_envelope");
    o.frameRate = 10.0;
    o.inputs = 1;
    FennicRig rig(o);
    rig.Apply({"NumChannels=1", rig.InputLine(0, 0), "Mode=2", "TimeWindow=3", "Window=1"});
    ASSERT_EQ(rig.form->AnalysisMode, 2);
    const double amplitude = CountsToUnits(rig, 0, 12000.0);
    rig.SetAm(0, amplitude, Ref().Param("am", 2), fm, Ref().Param("am", 0));
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(3.0);
    const FFTDataT* set = rig.Result(0, FennicChannel::kSpectrum);
    ASSERT_TRUE(set && set->HasData && set->Data);
    // The modulation frequency lies on a line of the analysed spectrum.
    const double line = fm / set->Data->Spacing();
    ASSERT_NEAR(line, std::round(line), 1e-6);
    const auto k = static_cast<unsigned>(std::lround(line));
    const double expected = amplitude * Num(row, 1);
    EXPECT_NEAR(rig.Magnitude(0, 0, k) * rig.form->EnvelopeFactor, expected, 5e-3 * expected);
    // Nothing of the carrier is left near the modulation line.
    EXPECT_LT(rig.Magnitude(0, 0, 3 * k), 0.01 * expected);
}

// Mode 5: A and C weighting of tones at the standard's octave frequencies
// (1 Pa each) at 51200 Hz; "lin" leaves them unweighted.
TEST(SpectrumOracle, AcousticWeightingAtTheStandardsFrequencies) {
    std::map<std::string, std::vector<std::vector<std::string>>> byKind;
    for (const auto& row : Ref().Rows("weight"))
        byKind[row.at(0)].push_back(row);
    const std::pair<std::string, int> kinds[] = {{"lin", 0}, {"A", 1}, {"C", 3}};
    for (const auto& [kind, value] : kinds) {
        SCOPED_TRACE("weighting " + kind);
        RigOptions o;
        o.sampleRate = Ref().Param("fs_acoustic");
        o.frameRate = 10.0;
        o.inputs = 1;
        o.microphones = true;
        FennicRig rig(o);
        rig.Apply({"NumChannels=1", rig.InputLine(0, 0), "Mode=5", "TimeWindow=0", "Window=0", "Overlapping=50",
                   "fmaxAnalyze=20000", "AcousticWeighing 0=" + std::to_string(value)});
        ASSERT_EQ(rig.form->AnalysisMode, 5);
        const auto& rows = byKind.at("A");
        std::vector<fennic_rig::ToneT> tones;
        for (std::size_t i = 0; i < rows.size(); ++i)
            tones.push_back({1.0, Num(rows[i], 1), 0.7 * static_cast<double>(i)});
        rig.SetTones(0, tones);
        ASSERT_EQ(rig.SwitchOn(), 0);
        rig.Run(0.8);
        const FFTDataT* set = rig.Result(0, FennicChannel::kSpectrum);
        ASSERT_TRUE(set && set->HasData && set->Data);
        ASSERT_NEAR(set->Data->Spacing(), 6.25, 1e-9);

        for (std::size_t i = 0; i < rows.size(); ++i) {
            const double f = Num(rows[i], 1);
            const auto k = static_cast<unsigned>(std::lround(f / 6.25));
            const double db = 20.0 * std::log10(rig.Magnitude(0, 0, k) * std::sqrt(2.0));
            if (kind == "lin") {
                EXPECT_NEAR(db, 0.0, 0.05) << f << " Hz";
                continue;
            }
            const auto& row = byKind.at(kind).at(i);
            const double expected = Num(row, 2);
            EXPECT_LE(db - expected, Num(row, 3)) << f << " Hz";
            EXPECT_GE(db - expected, -Num(row, 4)) << f << " Hz";
            // Up to 2 kHz the digital weighting follows the formula closely;
            // above, the bilinear transform bends it toward half the rate.
            if (f <= 2000.0) {
                EXPECT_NEAR(db, expected, 0.1) << f << " Hz";
            }
        }
    }
}

} // namespace
