// The balancer of the shipped training workspace: one two-plane window,
// switched on with its setup confirmed, on the two inputs of the first front
// end, whose first generators are the 1x vibration of a rotor marked by the
// pulses of the trigger input. On the rig with those sines and pulses and the
// demo sensors' sensitivity the window measures its initial run to the end.
#include "CommandOutput.h"
#include "InstrumentRig.h"
#include "DemoWorkspace.h"
#include "Printers.h"
#include "ReportCheck.h"
#include "StdCtrls.h"
#include "EquonRig.h"
#include "RunManager.h"
#include "Runs.h"
#include "TForm_Equon.h"
#include "TFrame_Speed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace equon_demo_test {

using Section = DemoSectionT;

// The demo sensors' sensitivity in mV per m/s².
constexpr double kDemoSensitivity = 10.197;

// "K<n> - <front end>": channel n - 1 of the named front end.
struct ChannelT {
    int channel = -1;
    std::string device;
};
ChannelT ParseInput(const std::string& id) {
    ChannelT c;
    const auto at = id.find(" - ");
    if (id.rfind("K", 0) == 0 && at != std::string::npos) {
        c.channel = std::stoi(id.substr(1, at - 1)) - 1;
        c.device = id.substr(at + 3);
    }
    return c;
}

// The demo generator section of the named front end, or nullptr.
const Section* Generators(const DemoWorkspaceT& demo, const std::string& device) {
    for (const auto& [name, keys] : demo.sections)
        if (name.rfind("DemoDevice_", 0) == 0 && keys.count("Name") && keys.at("Name") == device)
            return &keys;
    return nullptr;
}

struct ToneOfChannel {
    double millivolts = 0.0;
    double frequency = 0.0;
};
ToneOfChannel Generator(const Section& generators, int channel, int g) {
    const std::string suffix = std::to_string(channel) + "_" + std::to_string(g);
    return {std::stod(generators.at("Magnitude_mV_" + suffix)),
            std::stod(generators.at("Frequency_Hz_" + suffix))};
}

// The one balancer section of the workspace.
std::string BalancerSection(DemoWorkspaceT& demo) {
    std::vector<std::string> found;
    for (const std::string& name : demo.instruments)
        if (demo.sections[name]["IDNr"] == "710")
            found.push_back(name);
    return found.size() == 1 ? found.front() : std::string();
}

// At the rig's 12 kHz: 480 samples a revolution at 25 Hz.
using Rig = equontest::RigT<>;

std::set<std::string> KeysOf(const TStringList& lines) {
    std::set<std::string> keys;
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string line = lines[i].ToUtf8();
        keys.insert(line.substr(0, line.find('=')));
    }
    return keys;
}

} // namespace equon_demo_test

TEST(EquonDemo, OneSwitchedOnTwoPlaneBalancerOnTheFirstFrontEnd) {
    using namespace equon_demo_test;
    DemoWorkspaceT demo = ReadDemoWorkspace();
    ASSERT_EQ(std::stoi(demo.sections["General"]["OpenInstruments"]),
              static_cast<int>(demo.instruments.size()));
    const std::string name = BalancerSection(demo);
    ASSERT_FALSE(name.empty()) << "one balancer section";
    Section& window = demo.sections[name];
    EXPECT_EQ(window["Version"], "1.9");
    EXPECT_EQ(window["SwitchedOn"], "1");
    EXPECT_EQ(window["SetupFinished"], "1");
    EXPECT_EQ(window["BalanceMethod"], "1");
    EXPECT_EQ(window["Input 0"], "K1 - ZDQ7D #1");
    EXPECT_EQ(window["Input 1"], "K2 - ZDQ7D #1");
    EXPECT_EQ(window["DInput 0"], "Sys1 ZDQ7D #1");

    // Every key is one the window writes for two planes: a misspelt key
    // would be ignored silently.
    std::set<std::string> written;
    {
        Rig rig;
        TForm_Equon& w = *rig.form;
        w.RadioButton_TwoPlanes->SetChecked(true);
        ASSERT_EQ(w.GetVibChannelCount(), 2);
        written = KeysOf(rig.Written());
    }
    for (const std::string& key : demo.order[name])
        EXPECT_TRUE(written.count(key)) << key;

    // Every window on a channel of the balancer asks for the balancer's
    // gain: the balancer does not change the others' range.
    for (int plane = 0; plane < 2; ++plane) {
        const std::string input = window["Input " + std::to_string(plane)];
        const std::string gain = window["Gain_Ch" + std::to_string(plane)];
        EXPECT_EQ(gain, "2") << "gain 100, as the demo's other windows measure";
        for (const std::string& other : demo.instruments) {
            if (other == name)
                continue;
            Section& keys = demo.sections[other];
            for (int i = 0; i < 4; ++i) {
                if (keys["Input " + std::to_string(i)] != input)
                    continue;
                // A window without a gain key keeps the input's gain.
                const std::string own = "Gain " + std::to_string(i);
                const std::string theirs = keys.count(own)                ? keys[own]
                                           : i == 0 && keys.count("Gain") ? keys["Gain"]
                                                                          : "";
                if (!theirs.empty()) {
                    EXPECT_EQ(theirs, gain) << other;
                }
            }
        }
    }

    // Both planes on one front end (one sample clock); the trigger is that
    // front end's pulse line, and its pulses follow generator 0 of K1.
    const ChannelT a = ParseInput(window["Input 0"]);
    const ChannelT b = ParseInput(window["Input 1"]);
    ASSERT_EQ(a.device, b.device);
    ASSERT_NE(a.channel, b.channel);
    EXPECT_EQ(window["DInput 0"], "Sys1 " + a.device);
    const Section* generators = Generators(demo, a.device);
    ASSERT_NE(generators, nullptr) << a.device;
    EXPECT_EQ(generators->at("PulseSyncIndex_" + std::to_string(a.channel)), "0");
    const ToneOfChannel pulses = Generator(*generators, a.channel, 0);
    // A rotor at 1500 1/min: vibrations of 20 mV in plane A, 15 mV in B.
    EXPECT_DOUBLE_EQ(pulses.frequency * 60.0, 1500.0);
    const double expected[2] = {20.0, 15.0};
    const ChannelT planes[2] = {a, b};
    for (int p = 0; p < 2; ++p) {
        const ToneOfChannel first = Generator(*generators, planes[p].channel, 0);
        EXPECT_EQ(first.frequency, pulses.frequency) << p;
        EXPECT_EQ(first.millivolts, expected[p]) << p;
        // The 1x is generator 0 alone: no other tone at the rotation rate.
        for (int g = 1; g < 3; ++g)
            EXPECT_NE(Generator(*generators, planes[p].channel, g).frequency, pulses.frequency);
    }
}

// The shipped section on the rig with the front end's 1x tones and pulses:
// the window switches on, measures its initial run over the revolutions it
// asks for and switches off; each plane's vector is its tone's peak in m/s²
// of the demo sensor, both at the phase of the shared clock.
TEST(EquonDemo, TheShippedSectionMeasuresTheInitialRun) {
    using namespace equon_demo_test;
    DemoWorkspaceT demo = ReadDemoWorkspace();
    const std::string name = BalancerSection(demo);
    ASSERT_FALSE(name.empty());
    Section window = demo.sections[name];
    const ChannelT planes[2] = {ParseInput(window["Input 0"]), ParseInput(window["Input 1"])};
    const Section* generators = Generators(demo, planes[0].device);
    ASSERT_NE(generators, nullptr);
    const double angle =
        std::stod(generators->at("PulseAngle_rad_" + std::to_string(planes[0].channel)));
    const double rotation = Generator(*generators, planes[0].channel, 0).frequency;

    Rig rig;
    const double rate = rig.GetOptions().sampleRate;
    double peaks[2] = {0.0, 0.0};
    for (int p = 0; p < 2; ++p) {
        // Rig input p stands for the front end's channel of plane p.
        const ToneOfChannel tone = Generator(*generators, planes[p].channel, 0);
        peaks[p] = tone.millivolts / kDemoSensitivity;
        rig.sensors[static_cast<std::size_t>(p)]->SetSensitivity(kDemoSensitivity, true);
        rig.inputs[static_cast<std::size_t>(p)]->ConnectSensor(
            rig.sensors[static_cast<std::size_t>(p)].get());
        rig.form->VirtF(304, rig.inputs[static_cast<std::size_t>(p)].get());
        rig.SetSine(p, peaks[p], tone.frequency);
    }
    // A pulse at the first sample at or after each instant the generator's
    // phase passes the pulse angle, as the front end marks it.
    rig.device.SetTrigger(0, [rotation, rate, angle](std::int64_t i) {
        const auto turns = [&](std::int64_t k) {
            return std::floor(
                (2.0 * std::numbers::pi * rotation * static_cast<double>(k) / rate - angle) /
                (2.0 * std::numbers::pi));
        };
        return turns(i) > turns(i - 1);
    });

    TForm_Equon& w = *rig.form;
    // The window's own speed view measures, bound at its start.
    ASSERT_EQ(w.Frame_Speed->Window, &w);

    // The manager's passes: the input assignment, then the saved settings
    // with the workspace's identifiers put to the rig's inputs.
    const std::map<std::string, std::string> ids = {
        {window["Input 0"], rig.InputID(0).ToUtf8()},
        {window["Input 1"], rig.InputID(1).ToUtf8()},
        {window["DInput 0"], rig.inputs[0]->GetDChannelID().ToUtf8()}};
    std::vector<std::string> lines;
    for (const std::string& key : demo.order[name]) {
        const std::string& value = window[key];
        lines.push_back(key + "=" + (ids.count(value) ? ids.at(value) : value));
    }
    rig.Apply({"Input 0=" + rig.InputID(0).ToUtf8(),
               "DInput 0=" + rig.inputs[0]->GetDChannelID().ToUtf8()},
              0);
    rig.Apply(lines, 1);
    rig.Apply(lines, 2);
    ASSERT_TRUE(w.SwitchedOn);
    ASSERT_TRUE(w.SetupFinished);
    ASSERT_EQ(w.GetVibChannelCount(), 2);
    EXPECT_EQ(w.Channels[0]->GetInput24()->GetCurrentInput(), rig.inputs[0].get());
    EXPECT_EQ(w.Channels[1]->GetInput24()->GetCurrentInput(), rig.inputs[1].get());
    EXPECT_EQ(w.TriggerInput->GetCurrentInput(), rig.inputs[0].get());

    auto* run = dynamic_cast<InitialBalanceRunT*>(w.CurrentRun());
    ASSERT_NE(run, nullptr) << "switched on, the window measures the initial run";
    const int rounds = static_cast<int>(w.MainParams.Rounds);
    // Settling and the revolutions asked for, with room to spare.
    const double seconds = 10.0 + 2.0 * rounds / rotation;
    for (int cycle = 0; cycle < seconds * rig.GetOptions().frameRate && w.SwitchedOn; ++cycle)
        rig.Cycle();
    EXPECT_FALSE(w.SwitchedOn);
    // The demo does not allow pausing.
    EXPECT_FALSE(w.Frame_Speed->IsPaused());
    // The speed view read the rotation from the pulses: 1500 1/min.
    EXPECT_NEAR(w.Frame_Speed->Values[2], rotation, 1e-6 * rotation);
    EXPECT_EQ(run->GetStage(1)->State, ProcedureItemStateT::Done);
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(run->GetMeasurementCount(p), rounds);
        // The band filters' damping is taken back by the channel's response.
        EXPECT_NEAR(std::abs(run->MeanVib[p]), peaks[p], 0.01 * peaks[p]);
    }
    EXPECT_NEAR(std::arg(run->MeanVib[1] / run->MeanVib[0]), 0.0, 0.01);

    // The report of the job as it stands: the two-plane report, whose
    // initial state tells that the unbalance has no result before the test
    // runs.
    // The unbalance mass: one of the aims that need the test runs.
    ASSERT_EQ(w.MainParams.BalanceAim, 2);
    ASSERT_NE(w.ComboBox_Reports, nullptr);
    EXPECT_EQ(w.ComboBox_Reports->Text().ToUtf8(), "Beispielbericht 2 Ebenen");
    ASSERT_NE(w.ReportPrinter, nullptr);
    PdfSpool spool(w.ReportPrinter);
    w.Button_PrintClick(nullptr);
    const UnicodeString file = w.ReportPrinter->LastJobFile();
    ASSERT_FALSE(file.IsEmpty());
    std::string pdf = CommandOutput("pdftotext -layout '" + file.ToUtf8() + "' - 2>/dev/null");
    std::erase(pdf, ' ');
    EXPECT_NE(pdf.find("Messmethode:Zwei-Ebenen-Auswuchten"), std::string::npos) << pdf;
    EXPECT_NE(pdf.find("AuswuchtebeneA:NochkeinAuswuchtergebnisAuswuchtebeneB:"
                       "NochkeinAuswuchtergebnis\n"),
              std::string::npos)
        << pdf;
}
