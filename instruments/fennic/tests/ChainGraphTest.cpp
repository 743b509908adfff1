// The engine graph each analysis mode builds behind the channels' inputs, as
// a text snapshot: module classes in tree order with the parameters that
// matter, shared modules, second parents and the endpoints the chains end
// in. After release nothing of a channel's chain stays under an input.
#include "FennicRigSupport.h"

#include "FennicFrameFFT.h"
#include "FennicFrameResampling.h"
#include "FennicSignalFrames.h"
#include "VAZEndpoint.h"
#include "VAZFactories.h"

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>

namespace {

using fennic_rig::FennicRig;
using fennic_rig::RigOptions;

std::string ClassOf(VAZModule& m) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(m).name(), nullptr, nullptr, &status);
    std::string text = status == 0 && name != nullptr ? name : typeid(m).name();
    std::free(name);
    return text;
}

std::string Num(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", v);
    return buffer;
}

// The parameters a chain builder chooses, per module class.
std::string Parameters(VAZModule& m) {
    if (auto* d = dynamic_cast<TVRTPFIRd*>(&m))
        return "fc=" + Num(d->GetCutOffFrequency1());
    if (auto* f = dynamic_cast<TVRFFTPad*>(&m))
        return "df=" + Num(f->GetRequestedFreqAccuracy()) + " win=" +
               std::to_string(f->GetWindowType()) + " n=" + std::to_string(f->GetNumTimeValues());
    if (auto* f = dynamic_cast<TVRFFTPro*>(&m))
        return "df=" + Num(f->GetRequestedFreqAccuracy()) + " win=" +
               std::to_string(f->GetWindowType()) + " ov=" + Num(f->GetOverlapping());
    if (auto* f = dynamic_cast<TVRFFT*>(&m))
        return "df=" + Num(f->GetRequestedFreqAccuracy()) + " win=" +
               std::to_string(f->GetWindowType());
    if (auto* w = dynamic_cast<TVRIIRWeight*>(&m))
        return "type=" + std::to_string(w->GetFilterType());
    if (auto* f = dynamic_cast<TVRIIR*>(&m))
        return "fc=" + Num(f->GetCutOffFrequency1()) + " n=" + std::to_string(f->GetFilterOrder());
    if (auto* a = dynamic_cast<VAZMovingAverage*>(&m))
        return "k=" + std::to_string(a->GetAverageNumber());
    if (auto* h = dynamic_cast<VAZMovingHold<std::complex<float>>*>(&m))
        return "k=" + std::to_string(h->GetHoldNumber());
    if (auto* g = dynamic_cast<VAZGate*>(&m))
        return "n=" + std::to_string(g->GetNumValuesToCopy()) +
               " pre=" + Num(g->GetPretrigger_sec());
    if (auto* t = dynamic_cast<TVRATrig*>(&m))
        return "level=" + Num(t->GetTriggerLevel()) + " dead=" + Num(t->GetDeadTime());
    if (auto* p = dynamic_cast<VAZPeakRect*>(&m))
        return "in=" + Num(p->GetInrushTime()) + " decay=" + Num(p->GetDecayTime());
    if (dynamic_cast<VAZPeakAbs*>(&m) != nullptr)
        return "t=" + Num(m.GetRBProcessTime());
    if (auto* t = dynamic_cast<VAZTrackingTP*>(&m))
        return "fmin=" + Num(t->GetMinimalSpeedCutoff()) + " q=" + Num(t->GetFrequencyFactor()) +
               " n=" + std::to_string(t->GetFilterOrder());
    if (auto* r = dynamic_cast<VAZAngleResample*>(&m))
        return "fmin=" + Num(r->GetMinimalSpeedCutoff()) +
               " spr=" + std::to_string(r->GetNumSamplesPerTrigger());
    return {};
}

// Writes the subtree below the inputs as indented lines. A module reached a
// second time (a second parent, or a module shared under one parent) is
// written as a reference to its first appearance.
class GraphText {
public:
    explicit GraphText(FennicRig& rig) : rig_(rig) {
        for (int c = 0; c < 4; ++c) {
            FennicChannel* ch = rig.Channel(c);
            for (int s = 0; s < FennicChannel::kNumResultSets; ++s)
                names_[ch->ResultSet(s)->Endpoint] =
                    "[ch" + std::to_string(c) + " set" + std::to_string(s) + "]";
            names_[ch->OverviewEndpoint] = "[ch" + std::to_string(c) + " overview]";
            names_[ch->LevelEndpoint] = "[ch" + std::to_string(c) + " level]";
        }
    }

    std::string Of(int input) {
        VAZInput* in = rig_.inputs.at(static_cast<std::size_t>(input)).get();
        out_ << "K" << input + 1 << "\n";
        Children(*in, 1);
        std::string text = out_.str();
        out_.str({});
        return text;
    }
    // Every input in turn, with one numbering.
    std::string All() {
        std::string text;
        for (std::size_t i = 0; i < rig_.inputs.size(); ++i)
            text += Of(static_cast<int>(i));
        return text;
    }

private:
    void Children(VAZModule& m, int depth) {
        for (const VAZModule::ModuleInfo& info : m.GetConnectedModuleList()) {
            out_ << std::string(static_cast<std::size_t>(2 * depth), ' ');
            Module(*info.module, info.secondary, depth);
        }
    }

    void Module(VAZModule& m, bool secondary, int depth) {
        auto name = names_.find(&m);
        if (name != names_.end()) {
            out_ << name->second << "\n";
            return;
        }
        auto seen = ids_.find(&m);
        if (seen != ids_.end()) {
            out_ << (secondary ? "~> #" : "-> #") << seen->second << "\n";
            return;
        }
        const int id = static_cast<int>(ids_.size()) + 1;
        ids_[&m] = id;
        const std::string parameters = Parameters(m);
        out_ << "#" << id << " " << ClassOf(m) << (parameters.empty() ? "" : " " + parameters)
             << "\n";
        Children(m, depth + 1);
    }

    FennicRig& rig_;
    std::map<const VAZModule*, std::string> names_;
    std::map<const VAZModule*, int> ids_;
    std::ostringstream out_;
};

class ChainGraphTest : public ::testing::Test {
protected:
    ChainGraphTest() : ChainGraphTest(2048.0) {}
    explicit ChainGraphTest(double rate) : rig(RigOptions{410, 4, rate, 8.0, 4, false, 0}) {
        for (int c = 0; c < 4; ++c) {
            FennicChannel* ch = rig.Channel(c);
            ch->GetInput24()->ChangeInput(c);
            rig.form->ActivateInput(ch->GetInput24());
        }
        Statistics(0, 1, false);
        rig.form->TriggerMode = 0;
    }

    // The statistics settings as the frame's controls give them.
    void Statistics(int function, int n, bool continuous) {
        fft().CheckBox_StatOn->SetChecked(function != 0);
        fft().VrNumEdit_NumFFTs->SetValue(n);
        fft().RadioButton_StatInfinite->SetChecked(continuous);
        fft().RadioButton_StatWindow->SetChecked(!continuous);
        fft().StatFunction = function;
    }

    TFrame_FFT& fft() { return *rig.form->FftFrame; }

    // Prepares the channels as the window does at a start: in mode 4 the
    // reference channel (index 3) first.
    void Prepare(int mode, std::initializer_list<int> shown) {
        rig.form->AnalysisMode = mode;
        // Mode 0 makes its own process data.
        if (mode != 0) {
            ASSERT_TRUE(fft().ComputeProcessData());
            ASSERT_GT(rig.form->GetNumLines(), 0);
        }
        for (int c : shown)
            rig.Channel(c)->Shown = true;
        if (mode == 4)
            rig.Channel(3)->PrepareMeasurement();
        for (int c : shown)
            if (mode != 4 || c != 3)
                rig.Channel(c)->PrepareMeasurement();
    }

    // Mean over 4 spectra with the window type and overlap (percent, the
    // frame takes it from its edit).
    void Averaging(int window, double overlap) {
        Statistics(1, 4, false);
        fft().WindowType = window;
        fft().VrNumEdit_Overlapping->SetValue(overlap);
        fft().Overlap = overlap / 100.0;
    }

    // A trigger module on K2 stands in for the window's trigger path.
    bool UseTrigger() {
        TVRATrig* trigger = nullptr;
        VAZAutoConnect(trigger, rig.inputs[1].get(), true, 0.5, 1.0);
        rig.form->TriggerMode = 1;
        rig.form->TriggerModule = trigger;
        return trigger != nullptr;
    }
    void DropTrigger() {
        rig.form->TriggerMode = 0;
        rig.form->TriggerModule = nullptr;
        rig.inputs[1]->DisconnectAllChildModules();
    }

    void Release() {
        for (int c = 0; c < 4; ++c)
            rig.Channel(c)->ReleaseChain();
    }

    std::string Graph(int input) { return GraphText(rig).Of(input); }
    std::string Graphs() { return GraphText(rig).All(); }

    // The FFT spacing the builders ask for.
    std::string Spacing() { return Num(rig.form->GetLineSpacing() * 0.999999999999); }
    // The decimation step to the chain's upper frequency, when the rate
    // allows one.
    std::string Decimation(int depth) {
        const double f = rig.form->GetChainFmax();
        if (!(f < TVRTPFIRd::GetLargestDownFrequency(2048.0)))
            return {};
        return std::string(static_cast<std::size_t>(2 * depth), ' ') + "#1 TVRTPFIRd fc=" +
               Num(f) + "\n";
    }

    FennicRig rig;
};

// The text with every key replaced by its value.
std::string Substituted(std::string text,
                        std::initializer_list<std::pair<std::string, std::string>> values) {
    for (const auto& [key, value] : values)
        for (std::size_t at; (at = text.find(key)) != std::string::npos;)
            text.replace(at, key.size(), value);
    return text;
}

// Every step below is indented by its depth under the input; with a
// decimation step the rest moves one level down and its ids by one.
std::string Indent(int depth) {
    return std::string(static_cast<std::size_t>(2 * depth), ' ');
}

TEST_F(ChainGraphTest, ManualModeFftIntegrationAndStatisticsTail) {
    struct Case {
        int stat;
        const char* tail; // the statistics module in front of the endpoint
    } cases[] = {
        {0, nullptr},
        {1, "VAZAvgF k=8"},
        {2, "TVRTRMSF k=8"},
        {3, "VAZPeakPosF k=8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stat);
        Statistics(c.stat, 8, false);
        Prepare(1, {0});
        // Without trigger the window attaches the tail after one time window.
        rig.Channel(0)->ConnectResultSinks();
        const std::string dec = Decimation(1);
        const int d = dec.empty() ? 0 : 1;
        std::string expected = "K1\n" + dec;
        const std::string fftId = "#" + std::to_string(1 + d);
        expected += Indent(1 + d) + fftId + " TVRFFTPro df=" + Spacing() + " win=" +
                    std::to_string(fft().WindowType) + " ov=" + Num(fft().Overlap) + "\n";
        expected += Indent(2 + d) + "#" + std::to_string(2 + d) + " VAZWeightF\n";
        int next = 3 + d;
        int depth = 3 + d;
        if (c.stat == 1) {
            // Magnitudes are averaged: the magnitude step is the chain end.
            expected += Indent(depth) + "#" + std::to_string(next++) + " VAZMag\n";
            ++depth;
        }
        if (c.tail != nullptr)
            expected += Indent(depth) + "#" + std::to_string(next++) + " " + c.tail + "\n" +
                        Indent(depth + 1) + "[ch0 set0]\n";
        else
            expected += Indent(depth) + "[ch0 set0]\n";
        EXPECT_EQ(expected, Graph(0));
        EXPECT_NE(nullptr, rig.Channel(0)->ChainFFT);
        Release();
        EXPECT_EQ("K1\n", Graph(0));
    }
}

TEST_F(ChainGraphTest, ChannelsOnOneInputShareTheirChain) {
    rig.Channel(1)->GetInput24()->ChangeInput(0);
    Prepare(1, {0, 1});
    const std::string graph = Graph(0);
    // One FFT, one integration stage, both endpoints under it.
    EXPECT_NE(std::string::npos, graph.find("[ch0 set0]"));
    EXPECT_NE(std::string::npos, graph.find("[ch1 set0]"));
    EXPECT_EQ(graph.find("TVRFFTPro"), graph.rfind("TVRFFTPro")) << graph;
    Release();
    EXPECT_EQ("K1\n", Graph(0));
}

TEST_F(ChainGraphTest, AutomaticModeRaisesTheSpacingAndFeedsTheOverview) {
    // Finer than 2048 / 2^16 lines can deliver.
    rig.form->RequestedLineSpacing = 1e-4;
    Prepare(0, {0});
    const double actual = rig.form->RequestedLineSpacing;
    EXPECT_GT(actual, 1e-4);
    const std::string graph = Graph(0);
    EXPECT_NE(std::string::npos, graph.find("TVRFFT df="));
    EXPECT_NE(std::string::npos, graph.find("win=2"));
    // The overview: a 1 Hz flat-top FFT without overlap, integration, magnitude.
    EXPECT_NE(std::string::npos, graph.find("TVRFFTPro df=1 win=2 ov=0\n"));
    EXPECT_NE(std::string::npos, graph.find("[ch0 overview]"));
    EXPECT_NE(std::string::npos, graph.find("[ch0 set0]"));
    EXPECT_EQ(nullptr, rig.Channel(0)->ChainEnd);
    Release();
    EXPECT_EQ("K1\n", Graph(0));
}

TEST_F(ChainGraphTest, AutomaticModeOverlapFollowsTheFrameRate) {
    // T = 2 lines / fs; overlap = 1 - (1 / frame rate) / T.
    rig.form->RequestedLineSpacing = 1.0;
    Prepare(0, {0});
    const double T = 2.0 * fft().NumLines / fft().SampleRate;
    ASSERT_GT(T, 0.0);
    EXPECT_NEAR(1.0 - (1.0 / rig.form->FrameRate) / T, fft().Overlap, 1e-9);
    EXPECT_DOUBLE_EQ(1.0, fft().Resolution);
}

// At the device's highest rate the envelope band is the bearing frame's
// default, 1 kHz to 40 kHz, with the Hilbert envelope.
class FastChainGraphTest : public ChainGraphTest {
protected:
    FastChainGraphTest() : ChainGraphTest(fennic_rig::RigDevice::kHighestRate) {}
};

TEST_F(FastChainGraphTest, EnvelopeModeBandHilbertAndFft) {
    Prepare(2, {0});
    const std::string graph = Graph(0);
    const std::string steps[] = {"TVRTPIIR fc=40000 n=4", "TVRHPIIR fc=1000 n=4",
                                 "TVRIIRHilbert", "VAZMag", "TVRFFTPro", "[ch0 set0]"};
    std::size_t at = 0;
    for (const std::string& step : steps) {
        const std::size_t found = graph.find(step, at);
        EXPECT_NE(std::string::npos, found) << step << "\n" << graph;
        if (found != std::string::npos)
            at = found;
    }
    // No integration in this mode.
    EXPECT_EQ(std::string::npos, graph.find("VAZWeightF")) << graph;
    EXPECT_NE(nullptr, rig.Channel(0)->ChainFFT);
    Release();
    EXPECT_EQ("K1\n", Graph(0));
}

// Behind the gate the envelope is decimated to the analysed range: the gate
// then copies as many more values as the decimation takes away.
TEST_F(FastChainGraphTest, EnvelopeGateCoversTheDecimation) {
    ASSERT_TRUE(UseTrigger());
    fft().AnalysisFmax = 1000.0;
    Prepare(2, {0});
    VAZGate* gate = rig.Channel(0)->ChainGate;
    ASSERT_NE(nullptr, gate);
    ASSERT_EQ(1u, gate->GetConnectedModuleList().size());
    auto* low = dynamic_cast<TVRTPFIRd*>(gate->GetConnectedModuleList().front().module);
    ASSERT_NE(nullptr, low) << Graph(0);
    ASSERT_GT(low->GetDownFactor(), 1);
    EXPECT_EQ(low->GetDownFactor() * 2 * rig.form->GetNumLines(), gate->GetNumValuesToCopy());
    Release();
    DropTrigger();
}

// The whole graph behind all four inputs per mode, averaging on (arithmetic
// mean over 4 spectra, tail attached as after the first time window). "{df}"
// stands for the FFT spacing the builders ask for.
TEST_F(ChainGraphTest, SnapshotPerMode) {
    struct Case {
        int mode;
        std::initializer_list<int> shown;
        const char* graph;
    } cases[] = {
        {0, {0},
         "K1\n"
         "  #1 TVRFFT df=0.5 win=2\n"
         "    #2 VAZWeightF\n"
         "      [ch0 set0]\n"
         "  #3 TVRFFTPro df=1 win=2 ov=0\n"
         "    #4 VAZWeightF\n"
         "      #5 VAZMag\n"
         "        [ch0 overview]\n"
         "K2\nK3\nK4\n"},
        {1, {0},
         "K1\n"
         "  #1 TVRFFTPro df={df} win=3 ov=0.5\n"
         "    #2 VAZWeightF\n"
         "      #3 VAZMag\n"
         "        #4 VAZAvgF k=4\n"
         "          [ch0 set0]\n"
         "K2\nK3\nK4\n"},
        // The envelope band stays inside the 2048 Hz input: the bearing
        // page's band is pushed below its low-pass (0.45 fs), its lower
        // edge to the lowest 500 Hz. No integration in this mode.
        {2, {0},
         "K1\n"
         "  #1 TVRTPIIR fc=921.6 n=4\n"
         "    #2 TVRHPIIR fc=500 n=4\n"
         "      #3 TVRIIRHilbert\n"
         "        #4 VAZMag\n"
         "          #5 TVRFFTPro df={df} win=3 ov=0.5\n"
         "            #6 VAZMag\n"
         "              #7 VAZAvgF k=4\n"
         "                [ch0 set0]\n"
         "K2\nK3\nK4\n"},
        // The density keeps the complex spectra: no magnitude step.
        {3, {0},
         "K1\n"
         "  #1 TVRFFTPro df={df} win=3 ov=0.5\n"
         "    #2 VAZWeightF\n"
         "      #3 TVRPSD\n"
         "        #4 VAZAvgF k=4\n"
         "          [ch0 set0]\n"
         "K2\nK3\nK4\n"},
        // X on K1, the reference R on K4 (its own endpoints unconnected):
        // H0 = A(X)/A(R) (#4), H1 = Srx/Grr (#16), H2 = Gxx/Sxr (#7),
        // H4 (#8), coherence = Srx Sxr / (Grr Gxx) (#10); "~>" marks a
        // second parent.
        {4, {0, 3},
         "K1\n"
         "  #1 TVRFFTPro df={df} win=3 ov=0.5\n"
         "    #2 VAZWeightF\n"
         "      #3 VAZAvgF k=4\n"
         "        #4 VAZDivF\n"
         "          [ch0 set0]\n"
         "      #5 VAZNorm2F\n"
         "        #6 VAZAvgF k=4\n"
         "          #7 VAZDivF\n"
         "            #8 VAZEstTrans\n"
         "              [ch0 set3]\n"
         "            [ch0 set2]\n"
         "          #9 VAZMulF\n"
         "            #10 VAZDivF\n"
         "              [ch0 set4]\n"
         "      #11 VAZMulF\n"
         "        #12 VAZAvgF k=4\n"
         "          ~> #7\n"
         "          #13 VAZMulF\n"
         "            -> #10\n"
         "      #14 VAZMulF\n"
         "        #15 VAZAvgF k=4\n"
         "          #16 VAZDivF\n"
         "            -> #8\n"
         "            [ch0 set1]\n"
         "          -> #13\n"
         "K2\nK3\nK4\n"
         "  #17 TVRFFTPro df={df} win=3 ov=0.5\n"
         "    #18 VAZWeightF\n"
         "      #19 VAZAvgF k=4\n"
         "        ~> #4\n"
         "      #20 VAZNorm2F\n"
         "        #21 VAZAvgF k=4\n"
         "          ~> #16\n"
         "          -> #9\n"
         "      ~> #11\n"
         "      -> #14\n"},
        // A weighting (A) in front of the plain branch.
        {5, {0},
         "K1\n"
         "  #1 TVRIIRWeight type=13\n"
         "    #2 TVRFFTPro df={df} win=3 ov=0.5\n"
         "      #3 VAZWeightF\n"
         "        #4 VAZMag\n"
         "          #5 VAZAvgF k=4\n"
         "            [ch0 set0]\n"
         "K2\nK3\nK4\n"},
        // Mode 6 never weights, whatever the mode-5 frame holds.
        {6, {0},
         "K1\n"
         "  #1 TVRFFTPro df={df} win=3 ov=0.5\n"
         "    #2 VAZWeightF\n"
         "      #3 VAZMag\n"
         "        #4 VAZAvgF k=4\n"
         "          [ch0 set0]\n"
         "K2\nK3\nK4\n"},
    };
    rig.Channel(0)->AcousticFrame->Weighting = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Averaging(3, 50.0);
        rig.form->RequestedLineSpacing = 0.5;
        Prepare(c.mode, c.shown);
        if (c.mode != 0 && c.mode != 4)
            rig.Channel(0)->ConnectResultSinks();
        EXPECT_EQ(Substituted(c.graph, {{"{df}", Spacing()}}), Graphs());
        Release();
        EXPECT_EQ("K1\nK2\nK3\nK4\n", Graphs());
        for (int ch : c.shown)
            rig.Channel(ch)->Shown = false;
    }
}

// Order analysis: the band-limited signal is tracked and resampled over the
// shaft angle of channel 1's digital input (here the same input, "~>"), and
// the spectrum goes to the order set 5.
TEST_F(ChainGraphTest, OrderAnalysisResamplesBeforeTheFft) {
    struct Case {
        int mode;
        const char* graph;
    } cases[] = {
        {1,
         "K1\n"
         "  #1 TVRTPIIR fc={hi} n=4\n"
         "    #2 TVRHPIIR fc={lo} n=4\n"
         "      #3 VAZTrackingTP fmin={fmin} q={q} n=8\n"
         "        #4 VAZAngleResample fmin={fmin} spr={spr}\n"
         "          #5 TVRFFTPro df={df} win=1 ov=0.99\n"
         "            [ch0 set5]\n"
         "  ~> #3\n"
         "  ~> #4\n"
         "K2\nK3\nK4\n"},
        // The envelope replaces the band-pass.
        {2,
         "K1\n"
         "  #1 TVRTPIIR fc=921.6 n=4\n"
         "    #2 TVRHPIIR fc=500 n=4\n"
         "      #3 TVRIIRHilbert\n"
         "        #4 VAZMag\n"
         "          #5 VAZTrackingTP fmin={fmin} q={q} n=8\n"
         "            #6 VAZAngleResample fmin={fmin} spr={spr}\n"
         "              #7 TVRFFTPro df={df} win=1 ov=0.99\n"
         "                [ch0 set5]\n"
         "  ~> #5\n"
         "  ~> #6\n"
         "K2\nK3\nK4\n"},
    };
    TFrame_Resampling& resampling = *rig.form->ResamplingFrame;
    rig.form->OrderAxis = true;
    rig.Channel(0)->ShowOrderData();
    ASSERT_TRUE(resampling.ComputeProcessData());
    ASSERT_GT(rig.form->GetNumLines(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        rig.form->AnalysisMode = c.mode;
        rig.Channel(0)->Shown = true;
        rig.Channel(0)->PrepareMeasurement();
        const std::string expected = Substituted(
            c.graph,
            {{"{hi}", Num(resampling.GetUpperFrequencyBound())},
             {"{lo}", Num(resampling.GetLowerFrequencyBound())},
             {"{fmin}", Num(resampling.RotationFmin)},
             {"{q}", Num(rig.form->GetAnalysisFmax())},
             {"{spr}", std::to_string(static_cast<int>(resampling.SamplesPerRevolution))},
             {"{df}", Spacing()}});
        EXPECT_EQ(expected, Graphs());
        Release();
        EXPECT_EQ("K1\nK2\nK3\nK4\n", Graphs());
    }
}

// A remote window analyses its main instrument's block: modes 1, 5 and 6
// with the padded FFT on the source; no mode touches the own input.
TEST_F(ChainGraphTest, RemoteSourceReplacesTheInputPath) {
    VAZModule* source = rig.inputs[2].get();
    const std::string n = std::to_string(source->GetOBSize());
    struct Case {
        int mode;
        const char* source; // the graph under the source (K3)
    } cases[] = {
        {1, "K3\n  #1 TVRFFTPad df={df} win=1 n={n}\n    #2 VAZMag\n      [ch0 set0]\n"},
        {3, "K3\n  #1 TVRFFTPro df={df} win=1 ov=0.99\n    #2 VAZWeightF\n      #3 TVRPSD\n"
            "        [ch0 set0]\n"},
        // The envelope filters stay off the own input; the source goes
        // straight to the FFT.
        {2, "K3\n  #1 TVRFFTPro df={df} win=1 ov=0.99\n    #2 VAZMag\n      [ch0 set0]\n"},
        // Modes 5 and 6 take the source like mode 1: no weighting in front.
        {5, "K3\n  #1 TVRFFTPad df={df} win=1 n={n}\n    #2 VAZMag\n      [ch0 set0]\n"},
        {6, "K3\n  #1 TVRFFTPad df={df} win=1 n={n}\n    #2 VAZMag\n      [ch0 set0]\n"},
    };
    rig.Channel(0)->AcousticFrame->Weighting = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Averaging(1, 99.0);
        rig.form->AnalysisMode = c.mode;
        ASSERT_TRUE(fft().ComputeProcessData());
        rig.Channel(0)->RemoteSource = source;
        rig.Channel(0)->BuildChain();
        EXPECT_EQ(Substituted(c.source, {{"{df}", Spacing()}, {"{n}", n}}), Graph(2));
        EXPECT_EQ("K1\n", Graph(0));
        rig.Channel(0)->ReleaseChain();
        EXPECT_EQ("K3\n", Graph(2));
    }
    rig.Channel(0)->RemoteSource = nullptr;
}

TEST_F(ChainGraphTest, AcousticModeWeightsInFrontOfTheFft) {
    struct Case {
        int mode;
        int weighting;
        const char* filter; // null: no weighting filter
    } cases[] = {
        {5, 0, nullptr}, {5, 1, "TVRIIRWeight type=13"}, {5, 2, "TVRIIRWeight type=14"},
        {5, 3, "TVRIIRWeight type=15"}, {5, 4, nullptr}, {6, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.weighting));
        TFrame_SignalAcousticsFyx* frame = rig.Channel(0)->AcousticFrame;
        ASSERT_NE(nullptr, frame);
        frame->Weighting = c.weighting;
        Prepare(c.mode, {0});
        const std::string graph = Graph(0);
        if (c.filter != nullptr)
            EXPECT_EQ(0u, graph.find(std::string("K1\n  #1 ") + c.filter)) << graph;
        else
            EXPECT_EQ(std::string::npos, graph.find("TVRIIRWeight")) << graph;
        EXPECT_NE(std::string::npos, graph.find("[ch0 set0]")) << graph;
        Release();
        EXPECT_EQ("K1\n", Graph(0));
    }
}

TEST_F(ChainGraphTest, TriggerGateInFrontOfTheFft) {
    ASSERT_TRUE(UseTrigger());
    rig.form->Pretrigger = 0.01;
    Prepare(1, {0});
    const std::string graph = Graphs();
    const std::string gate =
        "K1\n  #1 VAZGate n=" + std::to_string(2 * rig.form->GetNumLines()) + " pre=0.01\n";
    EXPECT_EQ(0u, graph.find(gate)) << graph;
    EXPECT_NE(nullptr, rig.Channel(0)->ChainGate);
    // The gate's second parent is the trigger.
    EXPECT_NE(std::string::npos, graph.find("TVRATrig level=1 dead=0.5\n    ~> #1\n")) << graph;
    Release();
    EXPECT_EQ("K1\n", Graph(0));
    DropTrigger();
}

TEST_F(ChainGraphTest, LevelPathAndAnalogTrigger) {
    Prepare(1, {0});
    Release();
    rig.form->TriggerLevel = 2.0;
    rig.Channel(0)->BuildLevelPath();
    EXPECT_TRUE(rig.form->TriggerArmed);
    std::string graph = Graph(0);
    const std::string interval = Num(1.0 / rig.form->NumericRate);
    EXPECT_NE(std::string::npos, graph.find("VAZRect\n")) << graph;
    EXPECT_NE(std::string::npos, graph.find("VAZPeakAbs t=" + interval + "\n")) << graph;
    EXPECT_NE(std::string::npos, graph.find("[ch0 level]")) << graph;
    rig.Channel(0)->ConnectAnalogTrigger();
    graph = Graph(0);
    EXPECT_NE(std::string::npos,
              graph.find("TVRATrig level=2 dead=" + Num(fft().TimeWindow))) << graph;
    EXPECT_NE(nullptr, rig.form->TriggerModule);
    rig.form->TriggerModule = nullptr;
    rig.inputs[0]->DisconnectAllChildModules();
    rig.form->TriggerArmed = false;
}

TEST_F(ChainGraphTest, HiddenChannelBuildsNothing) {
    Prepare(1, {});
    EXPECT_EQ("K1\n", Graph(0));
    EXPECT_EQ(nullptr, rig.Channel(0)->ChainEnd);
}

} // namespace
