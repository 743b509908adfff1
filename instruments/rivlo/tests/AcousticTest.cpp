// The acoustic levels of a recorder channel: the levels the input offers, the
// chain each level builds, the settings key, a change while running, and the
// levels measured on tones and tone bursts against the values the sound level
// meter standard tabulates (frequency weightings A and C, time weightings
// FAST and SLOW) and against the definition of the daily exposure level.
#include "RivloRigSupport.h"

#include "Gettext.h"
#include "Inihelper.h"
#include "RivloAcousticFrame.h"
#include "RivloSignalFrame.h"
#include "TreeList.h"
#include "VAZEndpoint.h"
#include "VAZFactories.h"
#include "VAZInstrument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

using rivlo_rig::RigOptions;
using rivlo_rig::RivloRig;

constexpr double kSampleRate = 48000.0;
constexpr double kFrameRate = 10.0;
constexpr auto kPerFrame = static_cast<std::int64_t>(kSampleRate / kFrameRate);
// Cycles until the weighting has settled and the detector is in place.
constexpr int kSettlingCycles = 3;

// Level in dB re 20 uPa of a sound pressure in Pa.
double Level(double p) {
    return 20.0 * std::log10(p / 20e-6);
}

RigOptions AcousticOptions(double cutOff = 40000.0) {
    RigOptions options;
    options.microphones = true;
    options.sampleRate = kSampleRate;
    options.frameRate = kFrameRate;
    options.cutOff = cutOff;
    return options;
}

TFrame_Acoustic_Rvl& Panel(RivloChannelT* channel) {
    return *channel->SignalFrame->Frame_Acoustic;
}

// The acoustic page, as the user picks it.
void EnterAcousticMode(RivloChannelT* channel) {
    TSignalFrame_Rvl* frame = channel->SignalFrame;
    frame->PageControl_Signal->SetActivePage(frame->TabSheet_Acoustic);
    frame->PageControl_SignalChange(frame->PageControl_Signal);
}

// Focuses the level's row, as a click on it does.
void Choose(RivloChannelT* channel, const std::string& name) {
    for (const AcousticParameterT& level : Panel(channel).Parameters())
        if (level.name == UnicodeString::FromUtf8(name)) {
            Panel(channel).cxTreeList_Params->SetFocusedNode(level.node);
            return;
        }
    FAIL() << "no level " << name;
}

std::string ChosenName(RivloChannelT* channel) {
    const AcousticParameterT* chosen = Panel(channel).Chosen();
    return chosen != nullptr ? chosen->name.ToUtf8() : std::string("<none>");
}

std::string ParameterPanel(RivloChannelT* channel) {
    return channel->StatusBar->Panels()->Items(RivloChannelT::kPanelParameter)->Text().ToUtf8();
}

// A Pro recorder on microphones with channel 1 in the acoustic mode. The
// signals are functions of the sample index since the rig was made, so the
// rig counts its cycles.
class AcousticRig {
public:
    explicit AcousticRig(RigOptions options = AcousticOptions()) : rig(options) {
        EnterAcousticMode(Channel());
    }
    RivloChannelT* Channel(int n = 1) const { return rig.Channel(n); }

    void Cycles(int n) {
        rig.Cycles(n);
        cycles += n;
    }
    // The frame's first sample index that the next cycle reads.
    std::int64_t NextSample() const { return cycles * kPerFrame; }

    // Chooses the level, switches on and lets the detector connect.
    void Start(const std::string& name) {
        Choose(Channel(), name);
        ASSERT_EQ(0, rig.SwitchOn());
        Cycles(kSettlingCycles);
    }
    // The level shown (dB) after the given cycles.
    double Measure(const std::string& name, int cycles) {
        Start(name);
        Cycles(cycles);
        const double shown = Channel()->DisplayValue;
        rig.SwitchOff();
        return shown;
    }
    void SetTone(double rms, double f) { rig.SetSine(0, rms * std::sqrt(2.0), f); }

    RivloRig rig;
    std::int64_t cycles = 0;
};

// The standard's nominal frequencies stand for exact base-ten ones.
double Nominal(double tenth) {
    return 1000.0 * std::pow(10.0, tenth / 10.0);
}

TEST(AcousticLevelList, TheInputsCutOffChoosesTheList) {
    struct Level {
        const char* name;
        int id, weighting, detector, timeConstant;
    };
    const std::vector<Level> wide = {
        {"LA peak", 1, 1, 1, 0}, {"LC peak", 3, 3, 1, 0}, {"LF", 15, 0, 2, 1},
        {"LAF", 16, 1, 2, 1},    {"LCF", 18, 3, 2, 1},    {"LS", 20, 0, 2, 2},
        {"LAS", 21, 1, 2, 2},    {"LCS", 23, 3, 2, 2},    {"LAeq", 6, 1, 2, 0},
        {"LCeq", 8, 3, 2, 0},    {"LEX,8h", 11, 1, 2, 0},
    };
    const std::vector<Level> narrow = {
        {"L peak", 0, 0, 1, 0}, {"LF", 15, 0, 2, 1}, {"LS", 20, 0, 2, 2}, {"Leq", 5, 0, 2, 0}};
    struct Case {
        double cutOff;
        const std::vector<Level>* levels;
        const char* first;
    } cases[] = {{40000.0, &wide, "LA peak"},
                 {20000.0, &wide, "LA peak"},
                 {19999.0, &narrow, "L peak"},
                 {5000.0, &narrow, "L peak"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cutOff);
        AcousticRig rig(AcousticOptions(c.cutOff));
        TFrame_Acoustic_Rvl& panel = Panel(rig.Channel());
        ASSERT_TRUE(panel.IsBuilt());
        const auto& levels = panel.Parameters();
        ASSERT_EQ(levels.size(), c.levels->size());
        for (std::size_t i = 0; i < levels.size(); ++i) {
            const Level& e = (*c.levels)[i];
            EXPECT_EQ(levels[i].name.ToUtf8(), e.name);
            EXPECT_EQ(levels[i].id, e.id) << e.name;
            EXPECT_EQ(levels[i].weighting, e.weighting) << e.name;
            EXPECT_EQ(levels[i].detector, e.detector) << e.name;
            EXPECT_EQ(levels[i].timeConstant, e.timeConstant) << e.name;
            ASSERT_NE(levels[i].node, nullptr) << e.name;
            EXPECT_EQ(levels[i].node->Data, &levels[i]) << e.name;
        }
        // The first row of the sorted list is focused and chosen.
        ASSERT_EQ(panel.cxTreeList_Params->Count(), static_cast<int>(levels.size()));
        EXPECT_EQ(panel.cxTreeList_Params->Items(0)->Texts(panel.cxCol_Param->ItemIndex()).ToUtf8(),
                  c.first);
        EXPECT_EQ(panel.cxTreeList_Params->FocusedNode(), panel.cxTreeList_Params->Items(0));
        EXPECT_EQ(ChosenName(rig.Channel()), c.first);
    }
}

TEST(AcousticLevelList, RowsShowWeightingAndTimeConstant) {
    AcousticRig rig;
    TFrame_Acoustic_Rvl& panel = Panel(rig.Channel());
    struct Case {
        const char* name;
        const char* filter;
        const char* time;
    } cases[] = {{"LA peak", "A", "Inf."}, {"LF", "Lin", "FAST"}, {"LCS", "C", "SLOW"},
                 {"LEX,8h", "A", "Inf."}};
    for (const Case& c : cases) {
        TcxTreeListNode* row = nullptr;
        for (int i = 0; i < panel.cxTreeList_Params->Count(); ++i)
            if (panel.cxTreeList_Params->Items(i)->Texts(panel.cxCol_Param->ItemIndex()).ToUtf8() ==
                c.name)
                row = panel.cxTreeList_Params->Items(i);
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_EQ(row->Texts(panel.cxCol_Weighing->ItemIndex()).ToUtf8(), c.filter) << c.name;
        EXPECT_EQ(row->Texts(panel.cxCol_Timeconst->ItemIndex()).ToUtf8(), c.time) << c.name;
    }
    // The user cannot edit a row.
    EXPECT_FALSE(panel.cxTreeList_Params->UserEdit(panel.cxTreeList_Params->Items(0),
                                                   panel.cxCol_Param, "LX"));
}

TEST(AcousticLevelList, ColumnsFollowTheLanguage) {
    _FundelLanguageID = "en";
    {
        AcousticRig rig;
        TFrame_Acoustic_Rvl& panel = Panel(rig.Channel());
        EXPECT_EQ(panel.cxCol_Param->Caption.ToUtf8(), "Parameter");
        EXPECT_EQ(panel.cxCol_Timeconst->Caption.ToUtf8(), "Time c.");
        _FundelLanguageID = "";
        UseLanguage("de");
        rig.rig.form->Localize();
        EXPECT_EQ(panel.cxCol_Param->Caption.ToUtf8(), "Kennwert");
        EXPECT_EQ(panel.cxCol_Timeconst->Caption.ToUtf8(), "Zeitk.");
        EXPECT_EQ(panel.cxCol_Weighing->Caption.ToUtf8(), "Filter");
    }
    _FundelLanguageID = "";
    UseLanguage("de");
}

TEST(AcousticLevelList, StaysAsBuiltWhenTheInputChanges) {
    AcousticRig rig;
    Choose(rig.Channel(), "LCS");
    rig.rig.device.SetCutOff(10000.0);
    rig.Channel()->SignalFrame->ApplyInput(true);
    EXPECT_EQ(Panel(rig.Channel()).Parameters().size(), 11u);
    EXPECT_EQ(ChosenName(rig.Channel()), "LCS");
}

TEST(AcousticLevelList, WithoutAnEngineInputNothingIsBuiltOrConnected) {
    SyncManagerT::StartUp();
    {
        RecordingManager manager;
        TForm_Rivlo form(&manager);
        form.ApplyTypeNumber(610);
        RivloChannelT* channel = form.GetChannel(1);
        ASSERT_EQ(channel->SignalInput()->GetCurrentInput(), nullptr);
        TFrame_Acoustic_Rvl& panel = Panel(channel);
        panel.FillParameters();
        EXPECT_FALSE(panel.IsBuilt());
        EXPECT_TRUE(panel.Parameters().empty());
        EXPECT_EQ(panel.Chosen(), nullptr);
        EXPECT_EQ(panel.cxTreeList_Params->FocusedNode(), nullptr);
        // Settings name no level then; the chain stages connect nothing.
        TStringList lines;
        lines.Add("AcousticParameter 0=6");
        ConfigIOT config(&lines);
        panel.SetConfiguration(config, " 0");
        EXPECT_EQ(panel.Chosen(), nullptr);
        TStringList out;
        panel.GetConfiguration(&out, " 0=");
        EXPECT_EQ(out.Count(), 0);
        panel.ConnectWeighting();
        EXPECT_DOUBLE_EQ(channel->SettlingTime, 0.25);
        EXPECT_EQ(channel->ValueEndpoint->GetParent(), nullptr);
        panel.ConnectDetector();
        EXPECT_EQ(channel->ValueEndpoint->GetParent(), nullptr);
    }
    SyncManagerT::ShutDown();
}

TEST(AcousticChain, EveryLevelBuildsItsWeightingAndDetector) {
    namespace M = VAZModuleType;
    struct Chain {
        int weighting; // filter type, 0 for none
        unsigned int detector;
        double decay; // s, 0 for the detectors over the whole interval
    };
    const std::map<std::string, Chain> chains = {
        {"LA peak", {TVRIIRWeight::kA, M::VAZIvPeakAbs, 0.0}},
        {"LC peak", {TVRIIRWeight::kC, M::VAZIvPeakAbs, 0.0}},
        {"LF", {0, M::TVRTRMSExp, 0.125}},
        {"LAF", {TVRIIRWeight::kA, M::TVRTRMSExp, 0.125}},
        {"LCF", {TVRIIRWeight::kC, M::TVRTRMSExp, 0.125}},
        {"LS", {0, M::TVRTRMSExp, 1.0}},
        {"LAS", {TVRIIRWeight::kA, M::TVRTRMSExp, 1.0}},
        {"LCS", {TVRIIRWeight::kC, M::TVRTRMSExp, 1.0}},
        {"LAeq", {TVRIIRWeight::kA, M::VAZIvTRMS, 0.0}},
        {"LCeq", {TVRIIRWeight::kC, M::VAZIvTRMS, 0.0}},
        // The daily exposure level measures through the LAeq chain.
        {"LEX,8h", {TVRIIRWeight::kA, M::VAZIvTRMS, 0.0}},
        {"L peak", {0, M::VAZIvPeakAbs, 0.0}},
        {"Leq", {0, M::VAZIvTRMS, 0.0}},
    };
    for (double cutOff : {40000.0, 10000.0}) {
        AcousticRig rig(AcousticOptions(cutOff));
        RivloChannelT* channel = rig.Channel();
        VAZModule* input = channel->SignalInput()->GetCurrentInput();
        for (const AcousticParameterT& level : Panel(channel).Parameters()) {
            const std::string name = level.name.ToUtf8();
            SCOPED_TRACE(name);
            ASSERT_EQ(chains.count(name), 1u);
            const Chain& c = chains.at(name);
            Choose(channel, name);
            ASSERT_EQ(0, rig.rig.SwitchOn());

            // Settling: the endpoint on the weighting, or on the bare input.
            EXPECT_DOUBLE_EQ(channel->SettlingTime, 0.25);
            EXPECT_EQ(ParameterPanel(channel), name);
            VAZModule* weighting = channel->ValueEndpoint->GetParent();
            ASSERT_NE(weighting, nullptr);
            if (c.weighting == 0) {
                EXPECT_EQ(weighting, input);
            } else {
                auto* filter = dynamic_cast<TVRIIRWeight*>(weighting);
                ASSERT_NE(filter, nullptr);
                EXPECT_EQ(filter->GetFilterType(), c.weighting);
                EXPECT_EQ(filter->GetParent(), input);
            }

            rig.Cycles(kSettlingCycles);
            VAZModule* detector = channel->ValueEndpoint->GetParent();
            ASSERT_NE(detector, nullptr);
            EXPECT_EQ(detector->GetType(), c.detector);
            EXPECT_EQ(detector->GetParent(), weighting);
            if (auto* exp = dynamic_cast<VAZExpDetector*>(detector)) {
                EXPECT_DOUBLE_EQ(exp->GetDecayTime(), c.decay);
            } else {
                EXPECT_EQ(c.decay, 0.0);
            }
            // Once per run: a second call leaves the chain as it is.
            channel->AttachSecondStage();
            EXPECT_EQ(channel->ValueEndpoint->GetParent(), detector);
            rig.rig.SwitchOff();
            EXPECT_EQ(channel->ValueEndpoint->GetParent(), nullptr);
        }
    }
}

TEST(AcousticChain, ChangingTheLevelRestartsARunningRecorder) {
    AcousticRig rig;
    rig.SetTone(1.0, 1000.0);
    RivloChannelT* channel = rig.Channel();
    rig.Start("LAF");
    rig.Cycles(10);
    ASSERT_FALSE(channel->History->Samples().empty());

    Choose(channel, "LCS");
    EXPECT_TRUE(rig.rig.form->SwitchedOn);
    EXPECT_TRUE(channel->History->Samples().empty());
    auto* filter = dynamic_cast<TVRIIRWeight*>(channel->ValueEndpoint->GetParent());
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->GetFilterType(), TVRIIRWeight::kC);
    rig.Cycles(kSettlingCycles);
    EXPECT_EQ(channel->ValueEndpoint->GetParent()->GetType(), VAZModuleType::TVRTRMSExp);

    // Stopped, a change discards the recording.
    rig.rig.SwitchOff();
    ASSERT_TRUE(channel->HasHistory());
    Choose(channel, "LAeq");
    EXPECT_FALSE(channel->HasHistory());
}

TEST(AcousticSettings, TheKeyChoosesALevelOfTheList) {
    struct Case {
        const char* line;
        const char* chosen;
    } cases[] = {{"AcousticParameter 0=21", "LAS"},  {"AcousticParameter 0=99", "LAS"},
                 {"AcousticParameter 0=-1", "LAS"},  {"AcousticParameter 1=8", "LAS"},
                 {"AcousticParameter 0=", "LAS"},    {"AcousticParameter 0=11", "LEX,8h"},
                 {"AcousticParameter 0=1", "LA peak"}};
    AcousticRig rig;
    TFrame_Acoustic_Rvl& panel = Panel(rig.Channel());
    for (const Case& c : cases) {
        TStringList lines;
        lines.Add(c.line);
        ConfigIOT config(&lines);
        panel.SetConfiguration(config, " 0");
        EXPECT_EQ(ChosenName(rig.Channel()), c.chosen) << c.line;
    }
    Choose(rig.Channel(), "LEX,8h");
    TStringList out;
    panel.GetConfiguration(&out, " 0=");
    ASSERT_EQ(out.Count(), 1);
    EXPECT_EQ(out[0].ToUtf8(), "AcousticParameter 0=11");
}

TEST(AcousticSettings, WindowSettingsKeepTheLevel) {
    std::vector<std::string> written;
    {
        AcousticRig rig;
        Choose(rig.Channel(), "LEX,8h");
        const TStringList lines = rig.rig.Written();
        for (int i = 0; i < lines.Count(); ++i)
            written.push_back(lines[i].ToUtf8());
    }
    EXPECT_NE(std::find(written.begin(), written.end(), "AcousticParameter 0=11"), written.end());

    struct Case {
        double cutOff;
        const char* chosen;
    } cases[] = {{40000.0, "LEX,8h"},
                 // The narrow list has no such level: its first stays chosen.
                 {19999.0, "L peak"}};
    for (const Case& c : cases) {
        RivloRig rig(AcousticOptions(c.cutOff), written);
        EXPECT_EQ(ChosenName(rig.Channel(1)), c.chosen) << c.cutOff;
    }
}

// Steady tones through the A and C weightings (levels over the whole
// interval) against the standard's table. 20 Pa keeps the converter's
// quantisation noise far below the most attenuated tone.
TEST(AcousticLevels, WeightingsMatchTheTabulatedValues) {
    struct Case {
        double tenth;     // nominal frequency as tenths of a decade from 1 kHz
        double a, c;      // dB, as tabulated
        double tolerance; // dB
    } table[] = {{-15, -39.4, -3.0, 0.1}, {-12, -26.2, -0.8, 0.1}, {-9, -16.1, -0.2, 0.1},
                 {-6, -8.6, 0.0, 0.1},    {-3, -3.2, 0.0, 0.1},    {0, 0.0, 0.0, 0.1},
                 {3, 1.2, -0.2, 0.1},
                 // Toward half the sample rate the digital filters bend away
                 // from the analogue ones, well inside the class 1 limits
                 // (1.0 dB at 4 kHz, 1.5 dB at 8 kHz).
                 {6, 1.0, -0.8, 0.35},    {9, -1.1, -3.0, 0.8}};
    constexpr double kRms = 20.0;
    AcousticRig rig;
    for (const Case& k : table) {
        const double f = Nominal(k.tenth);
        SCOPED_TRACE(f);
        rig.SetTone(kRms, f);
        EXPECT_NEAR(rig.Measure("LAeq", 20), Level(kRms) + k.a, k.tolerance);
        EXPECT_NEAR(rig.Measure("LCeq", 20), Level(kRms) + k.c, k.tolerance);
    }
}

// The peak of a sine is 3.01 dB above its level, through either weighting.
TEST(AcousticLevels, PeakLevelsOfSines) {
    struct Case {
        const char* level;
        double f, rms, weighting;
    } cases[] = {{"LA peak", 1000.0, 1.0, 0.0},
                 {"LC peak", 1000.0, 0.5, 0.0},
                 {"LA peak", Nominal(-6), 2.0, -8.6},
                 {"LC peak", Nominal(-12), 2.0, -0.8}};
    AcousticRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level) + " " + std::to_string(c.f));
        rig.SetTone(c.rms, c.f);
        EXPECT_NEAR(rig.Measure(c.level, 10), Level(c.rms * std::sqrt(2.0)) + c.weighting, 0.15);
    }
    AcousticRig narrow(AcousticOptions(10000.0));
    narrow.SetTone(1.0, 250.0);
    EXPECT_NEAR(narrow.Measure("L peak", 10), Level(std::sqrt(2.0)), 0.05);
    EXPECT_NEAR(narrow.Measure("Leq", 10), Level(1.0), 0.05);
}

// 4 kHz tone bursts starting and ending on frame boundaries: the level at
// the burst's end below the steady level, and the decay afterwards, as the
// standard tabulates them for FAST and SLOW.
TEST(AcousticLevels, TimeWeightingsMatchTheToneBurstTable) {
    const double f = Nominal(6);
    struct Case {
        const char* level;
        int burstFrames;
        double below; // dB under the steady level
        double decay; // dB/s
    } cases[] = {{"LAF", 10, 0.0, 34.7}, {"LAF", 2, -1.0, 34.7}, {"LAS", 10, -2.0, 4.3},
                 {"LAS", 5, -4.1, 4.3},  {"LAS", 2, -7.4, 4.3}};
    AcousticRig rig;
    rig.SetTone(1.0, f);
    const double steady = rig.Measure("LAS", 100);
    EXPECT_NEAR(rig.Measure("LAF", 20), steady, 0.02);

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level) + " " + std::to_string(c.burstFrames));
        rig.Start(c.level);
        // Two frames of silence, then the burst.
        const std::int64_t from = rig.NextSample() + 2 * kPerFrame;
        const std::int64_t to = from + c.burstFrames * kPerFrame;
        const double amplitude = std::sqrt(2.0);
        rig.rig.SetSignal(0, [=](std::int64_t i, double rate) {
            if (i < from || i >= to)
                return 0.0;
            return amplitude * std::sin(2.0 * std::numbers::pi * f * static_cast<double>(i) / rate);
        });
        rig.Cycles(2 + c.burstFrames);
        const double atEnd = rig.Channel()->DisplayValue;
        EXPECT_NEAR(atEnd - steady, c.below, 0.1);
        rig.Cycles(5);
        // The standard rounds 10 lg(e) / tau to one decimal.
        EXPECT_NEAR((atEnd - rig.Channel()->DisplayValue) / 0.5, c.decay, 0.1);
        rig.rig.SwitchOff();
    }
}

// The daily exposure level on a second channel of the same input beside the
// equivalent level: at every stored time t the one is the other plus
// 10 lg(t / 8 h), t the recorder time since the detector was connected.
TEST(AcousticLevels, DailyExposureAddsTheShareOfEightHours) {
    AcousticRig rig;
    rig.SetTone(1.0, 1000.0);
    rig.rig.form->Button_AddChannelClick(nullptr);
    RivloChannelT* second = rig.Channel(2);
    ASSERT_TRUE(second->IsShown());
    second->SignalFrame->ComboBox_Inputs->SetItemIndex(0);
    second->SignalFrame->ComboBox_InputsChange(nullptr);
    EnterAcousticMode(second);
    Choose(second, "LAeq");
    rig.Start("LEX,8h");
    rig.Cycles(40);

    const auto& lex = rig.Channel()->History->Samples();
    const auto& laeq = second->History->Samples();
    ASSERT_EQ(lex.size(), 40u);
    ASSERT_EQ(laeq.size(), lex.size());
    // The detector's first value is stored one frame after it was connected.
    EXPECT_NEAR(lex.front().Time * 86400.0, 0.1, 1e-9);
    for (std::size_t k = 0; k < lex.size(); ++k) {
        const double t = lex[k].Time * 86400.0;
        ASSERT_DOUBLE_EQ(laeq[k].Time, lex[k].Time);
        EXPECT_NEAR(Level(lex[k].Value), Level(laeq[k].Value) + 10.0 * std::log10(t / 28800.0),
                    1e-9)
            << t;
    }
    // Four seconds of a 1 kHz tone of 1 Pa.
    EXPECT_NEAR(second->DisplayValue, Level(1.0), 0.05);
    EXPECT_NEAR(rig.Channel()->DisplayValue, Level(1.0) + 10.0 * std::log10(4.0 / 28800.0), 0.05);
}

} // namespace
