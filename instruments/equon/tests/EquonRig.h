// The balancing window on the instrument rig, and a job's runs appended and
// measured by hand on a bare window: shared by the balancer's tests and its
// files' fuzz target.
#pragma once

#include "EquonChannel.h"
#include "InstrumentRig.h"
#include "RunManager.h"
#include "Runs.h"
#include "TForm_Equon.h"
#include "TreeList.h"

#include <complex>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace equontest {

// A balancer (type 710) on `Inputs` inputs of one device at 12 kHz and 10
// frames a second; an export area of `ExportArea` bytes for command 109.
template <int Inputs = 2, std::size_t ExportArea = 0> struct RigOptionsT {
    unsigned type = 710;
    int inputs = Inputs;
    double sampleRate = 12000.0;
    double frameRate = 10.0;
    std::uint8_t filterOrder = 4;
    bool microphones = false;
    std::size_t exportArea = ExportArea;
};

template <int Inputs = 2, std::size_t ExportArea = 0>
using RigT = instrument_rig::InstrumentRigT<TForm_Equon, RigOptionsT<Inputs, ExportArea>>;

// Plane A on input 0 and, with two planes, plane B on input b; the speed
// from input 0's trigger line.
inline void UsePlanes(TForm_Equon& window, int planes, int b) {
    window.Frame_RunManager->SetPlaneCount(planes);
    window.Channels[0]->GetInput24()->ChangeInput(0);
    window.TriggerInput->ChangeInput(0);
    if (planes == 2) {
        window.ActivateInput(window.Channels[1]->GetInput24());
        window.Channels[1]->GetInput24()->ChangeInput(b);
    }
}

// A new one-plane job on the window (its work areas made already): the aim,
// new steps taking the focus (so the next run follows the last), the speed
// check and the initial run.
inline void ResetOnePlaneJob(TForm_Equon& window, int aim) {
    window.MainParams.BalanceAim = aim;
    window.MainParams.SwitchPanels = true;
    TFrame_RunManager& manager = *window.Frame_RunManager;
    manager.PlaneCount = 1;
    manager.UpdateRunSettings();
    manager.ResetRuns();
}

// The run's measurement of plane A complete with three revolutions.
inline void CompleteMeasurement(BalanceRunT* run) {
    run->MaxRounds = 3;
    run->VibVectors[0] = {{1.0, 0.5}, {1.0, 0.5}, {1.0, 0.5}};
    run->GetStage(1)->SetDone();
}

// Appends a run of kind R to the window's job (list and tree, as the run
// manager appends it) and creates its first stage.
template <class R, class... A> R* AppendRun(TForm_Equon& window, A... args) {
    TFrame_RunManager& manager = *window.Frame_RunManager;
    auto run = std::make_unique<R>(&window, args...);
    R* raw = run.get();
    manager.Runs.push_back(std::move(run));
    raw->Node = manager.cxTreeList_Runs->Add();
    raw->Node->Data = static_cast<ProcedureItemT*>(raw);
    raw->CreateFirstStage();
    return raw;
}

// The test mass on plane A of the test run, to be taken back after the
// run, and the run's set-up stage finished.
inline void TakeBackTestMass(TestBalanceRunT* test, std::complex<double> mass) {
    test->UAdd[0] = mass;
    test->MassChangeRev[0] = true;
    test->UpdateAddedUnbalance(0);
    test->Stages[0]->SetDone();
}

// Measures the run for `rounds` values a plane: each cycle four revolutions
// at f Hz, then feed() hands the cycle's vibration values to the channels,
// until the window stops measuring (at most 100 cycles).
template <class Feed>
void MeasureCycles(TForm_Equon& window, BalanceRunT* run, int rounds, double f, Feed feed) {
    window.VrNumEdit_Rounds->SetValue(rounds);
    run->StartMeasurement();
    window.MeasurementState = 4;
    for (int cycle = 0; cycle < 100 && window.MeasurementState == 4; ++cycle) {
        for (int i = 0; i < 4; ++i) {
            run->RevFrequencies.push_back(f);
            run->Speed.Mean.Mean += f;
            run->Speed.Mean.Count += 1;
        }
        feed();
        run->ProcessVibration();
    }
}

// The same vibration vib on one channel, four values a cycle.
inline void MeasureChannel(TForm_Equon& window, BalanceRunT* run, EquonChannel& channel,
                           std::complex<double> vib, int rounds, double f) {
    MeasureCycles(window, run, rounds, f, [&] {
        for (int i = 0; i < 4; ++i)
            channel.NewValues.push_back(vib);
    });
}

// Every plane channel its plane's vibration vib[plane], four values a cycle.
inline void MeasurePlanes(TForm_Equon& window, BalanceRunT* run, const std::complex<double> vib[2],
                          int rounds, double f) {
    MeasureCycles(window, run, rounds, f, [&] {
        for (int c = 0; c < window.GetVibChannelCount(); ++c) {
            EquonChannel* channel = window.GetVibChannel(c);
            for (int i = 0; i < 4; ++i)
                channel->NewValues.push_back(vib[channel->GetPlane()]);
        }
    });
}

// The lines of a string list as UTF-8.
inline std::vector<std::string> Utf8Lines(const TStringList& lines) {
    std::vector<std::string> text;
    for (int i = 0; i < lines.Count(); ++i)
        text.push_back(lines[i].ToUtf8());
    return text;
}

// The lines of a file's bytes, cut at CR LF.
inline std::vector<std::string> CrLfLines(const std::string& bytes) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos)
            end = bytes.size();
        out.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

} // namespace equontest
