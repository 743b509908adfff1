/*
 * Carries a balancing run through up to three stages: mass change in slot 0, vibration measurement
 * in slot 1, unbalance result in slot 2. The derived kinds fill a slot with a stage and its panels
 * and then call up the chain, where the stage gets its tree row and settings. During a
 * measurement, rotation frequencies come in through the speed endpoint, and vibration values are
 * corrected with them and added to a series and running sums per plane. The base class then turns
 * the number of rounds into the stage's state, and from the first and last stage it derives the
 * state of the run. A finished measurement leads to the calculation, a finished last stage to the
 * next run of the job.
 */
#include "Runs.h"

#include "BalancerText.h"
#include "BalancerValues.h"
#include "ComCtrls.h"
#include "RunManager.h"
#include "StdCtrls.h"
#include "TForm_Equon.h"
#include "TFrame_MainPanel.h"
#include "TFrame_MainPanelBalanceMeasurement.h"
#include "TFrame_MainPanelBalanceResult.h"
#include "TFrame_MainPanelCorrectionSetup.h"
#include "TFrame_MainPanelTestSetup.h"
#include "TFrame_SigmaError.h"
#include "TFrame_SidePanel.h"
#include "TFrame_SidePanels.h"
#include "TFrame_Speed.h"
#include "Translate.h"
#include "TreeList.h"
#include "VAZEndpoint.h"
#include "VAZFactories.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <cmath>

namespace {
constexpr double twoPi = 6.283185307179586;
const std::complex<double> imag1(0.0, 1.0);

// For aims 3, 4 and 5 the initial run and the test runs get a result stage of their own; with
// another aim the initial run ends with its measurement.
bool isVibrationAim(int aim) {
    return aim >= 3 && aim <= 5;
}

// The record's Mean field holds the running sum, not the mean, so readers have to divide. A sum of
// 6+2i over 2 values gives 3+1i; an empty record gives 0 instead of a division by zero.
std::complex<double> meanOf(const MeanSigmaValueT<std::complex<double>>& record) {
    if (record.Count == 0)
        return {};
    return record.Mean / static_cast<double>(record.Count);
}
} // namespace

// ---------------------------------------------------------------- RunT

RunT::RunT(TForm_Equon* window)
    : ProcedureItemT(window), Frame_Unit(window ? &window->Frame_Unit : nullptr) {
    // Without a window or a first channel the endpoint stays unconnected and the run still works
    // as a data holder, which is why later code tests the endpoint's parent before it disconnects.
    if (window != nullptr && window->Channels[0]) {
        window->Channels[0]->AddEndpoint(RevEndpoint);
        RevEndpoint->SetInstrument(window, VAZ_DT_COMPLEX_DOUBLE);
    }
}

RunT::~RunT() {
    // The endpoint stays with its channel; it only leaves the chain.
    if (RevEndpoint != nullptr && RevEndpoint->GetParent() != nullptr)
        RevEndpoint->DisconnectFromParent();
    // The stages were built with a pointer to this run, so they go here, while the members of the
    // base class still exist. The derived part of the run is already gone at this point, so
    // nothing a stage does while it goes can rely on it.
    for (auto& stage : Stages)
        stage.reset();
}

RunStageT* RunT::GetStage(int index) const {
    // MaxStage is raised by CreateStage, so a stage counts from then on and not from the moment
    // its slot is filled. With FirstStage 1, as in the initial run, index 0 gives null.
    if (index < FirstStage || index > MaxStage || index < 0 || index > 2)
        return nullptr;
    return Stages[index].get();
}

// Inside the run the slot is read directly and may be empty. From the last stage on, the search
// crosses to the first stage of the following run; null means that run or that stage does not
// exist yet.
RunStageT* RunT::GetNextStage(int index) const {
    if (index < LastStage)
        return index + 1 >= 0 && index + 1 <= 2 ? Stages[index + 1].get() : nullptr;
    const RunT* next = Frame_RunManager ? Frame_RunManager->GetNextRun(this) : nullptr;
    return next ? next->GetStage(next->FirstStage) : nullptr;
}

// Mirror of GetNextStage: from the first stage it crosses to the last stage of the run before, and
// the first run of the job gets null.
RunStageT* RunT::GetPreviousStage(int index) const {
    if (index > FirstStage)
        return index - 1 >= 0 && index - 1 <= 2 ? Stages[index - 1].get() : nullptr;
    const RunT* previous = Frame_RunManager ? Frame_RunManager->GetPreviousRun(this) : nullptr;
    return previous ? previous->GetStage(previous->LastStage) : nullptr;
}

// The slot must be filled by the derived class before this call, because an empty one ends it
// without a row. The index is not checked here, so it has to be 0 to 2.
void RunT::CreateStage(int index) {
    RunStageT* stage = Stages[index].get();
    if (stage == nullptr)
        return;
    // Position counts from 1 while the slots count from 0: slot 2 gets position 3.
    stage->Position = index + 1;
    MaxStage = std::max(MaxStage, index);
    if (Node != nullptr) {
        stage->Node = Node->AddChild();
        stage->Node->Data = stage;
    }
    // The panels receive the stage after its position and row are set, so they can already use
    // both.
    if (stage->SidePanel)
        stage->SidePanel->SetItem(stage);
    if (stage->MainPanel)
        stage->MainPanel->SetStage(stage);
    if (stage->Node) {
        stage->Node->Visible = true;
        stage->Node->MakeVisible();
    }
    // The new stage takes the focus when SwitchPanels is set; otherwise the user stays on the row
    // being looked at.
    if (Window && Window->MainParams.SwitchPanels) {
        if (stage->Node)
            stage->Node->SetFocused(true);
        stage->ScrollIntoView();
    }
}

void RunT::CreateFirstStage() {
    CreateStage(FirstStage);
}

void RunT::StageDone(int index) {
    if (index == LastStage) {
        SetDone();
        if (Window)
            Window->UpdateCategoryPanels();
    } else if (index + 1 <= 2) {
        const int next = index + 1;
        // A next stage that already exists is kept with its panels, so finishing a stage a second
        // time does not build another one or add a second row.
        if (!Stages[next])
            CreateStage(next);
        // CreateStage has focused a newly made stage already; this step is needed for one that
        // existed before, since CreateStage did not run for it.
        if (Window && Window->MainParams.SwitchPanels) {
            if (Stages[next]) {
                if (Stages[next]->Node)
                    Stages[next]->Node->SetFocused(true);
                Stages[next]->ScrollIntoView();
            }
        } else if (Window) {
            Window->UpdateCategoryPanels();
        }
    }
    // Called last, so the run's state is derived with the next stage already in place.
    StageChanged(index);
}

// The last stage decides first, then the first stage; a stage between them has no say. An initial
// run with a result stage whose measurement is done but whose result does not exist yet has no
// last stage and a first stage that is not pending, so it is Running. If the measurement is itself
// the last stage, the same situation gives Done.
void RunT::StageChanged(int) {
    const RunStageT* last = GetStage(LastStage);
    const RunStageT* first = GetStage(FirstStage);
    if (last && last->State == ProcedureItemStateT::Done)
        State = ProcedureItemStateT::Done;
    else if (last && last->State == ProcedureItemStateT::Interrupted)
        State = ProcedureItemStateT::Interrupted;
    else if (first && first->State != ProcedureItemStateT::Pending)
        State = ProcedureItemStateT::Running;
    else
        State = ProcedureItemStateT::Pending;
    NotifyStateChanged();
}

void RunT::StartMeasurement() {
    // The panel hears of the start before the stage's state changes. A run without a measurement
    // stage ignores the call.
    if (RunStageT* stage = MeasurementStage()) {
        if (stage->MainPanel)
            stage->MainPanel->MeasurementStarted();
        stage->SetRunning();
    }
}

void RunT::StopMeasurement() {
    RunStageT* stage = MeasurementStage();
    if (stage == nullptr)
        return;
    // ClearInterrupted concerns unfinished measurements alone, so completeness is tested first.
    // For a balance run with 10 rounds wanted, 10 give Done, 4 give Interrupted, or Pending with
    // ClearInterrupted set, and 0 give Pending.
    const bool clearInterrupted = Window && Window->MainParams.ClearInterrupted;
    if (IsMeasurementComplete())
        stage->SetDone();
    else if (!IsMeasurementPartial() || clearInterrupted)
        stage->SetPending();
    else
        stage->SetInterrupted();
}

void RunT::UnitsChanged() {
    if (SidePanel)
        SidePanel->UnitsChanged();
    for (auto& stage : Stages) {
        if (!stage)
            continue;
        if (stage->SidePanel)
            stage->SidePanel->UnitsChanged();
        if (stage->MainPanel)
            stage->MainPanel->UnitsChanged();
    }
}

// ---------------------------------------------------------- BalanceRunT

BalanceRunT::BalanceRunT(TForm_Equon* window) : RunT(window) {
    OnePlaneCalculation.clear();
    TwoPlaneCalculation.clear();
    // PlaneMapping[i] is the plane number that channel i measures. Without a window, channel and
    // plane numbers are the same.
    for (int i = 0; i < 2; ++i)
        PlaneMapping[i] = window ? window->Channels[i]->GetPlane() : i;
    auto panel = std::make_unique<TFrame_SidePanelBalanceRun>(nullptr, window);
    // The plain pointer is taken before the panel moves into SidePanel. The check box belongs to
    // the panel, whose address does not change with the move, so the pointer holds as long as the
    // panel does.
    CheckBox_UseRun = panel->CheckBox_UseRun;
    SidePanel = std::move(panel);
    AttachSidePanel();
    // A default for the run kinds that do not set the box themselves; the initial run and the test
    // runs switch it on in their own constructors.
    CheckBox_UseRun->SetChecked(window ? window->MainParams.UseCorrectionForOpt : true);
    // Provisional: UpdateMeasuredPlanes follows the job's count while the measurement is pending,
    // and StopMeasurement fixes the count once there is a usable result.
    MeasuredPlanes = Frame_RunManager ? Frame_RunManager->PlaneCount : 1;
    HelpContext = 4220;
}

BalanceRunT::~BalanceRunT() {
    // The second row belongs to the tree, so it is deleted through the tree. When the whole window
    // is going, the row is left alone, as tree and rows may be going as well.
    if (Window && Window->Destroying)
        return;
    if (SecondNode && SecondNode->TreeList())
        SecondNode->TreeList()->Delete(SecondNode);
    SecondNode = nullptr;
}

void BalanceRunT::HideNode() {
    RunT::HideNode();
    if (SecondNode)
        SecondNode->Visible = false;
}

void BalanceRunT::ShowNode() {
    RunT::ShowNode();
    if (SecondNode)
        SecondNode->Visible = true;
}

// The comparison is for equality because ProcessVibration never lets a series grow past MaxRounds.
// Each vibration channel's plane must be full; without such channels there is nothing left to wait
// for and the result is true.
bool BalanceRunT::IsMeasurementComplete() {
    const int channels = Window ? Window->GetVibChannelCount() : 0;
    for (int i = 0; i < channels; ++i) {
        const int p = Window->GetVibChannel(i)->GetPlane();
        if (static_cast<int>(VibVectors[p].size()) != MaxRounds)
            return false;
    }
    return true;
}

// Each channel needs at least one round and fewer than MaxRounds. Counts of 4 and 4 out of 10 are
// partial; 10 and 7 are neither complete nor partial, so StopMeasurement puts the stage back to
// pending.
bool BalanceRunT::IsMeasurementPartial() {
    const int channels = Window ? Window->GetVibChannelCount() : 0;
    for (int i = 0; i < channels; ++i) {
        const int n = static_cast<int>(VibVectors[Window->GetVibChannel(i)->GetPlane()].size());
        if (n < 1 || n >= MaxRounds)
            return false;
    }
    return true;
}

UnicodeString BalanceRunT::GetPendingText() {
    return BalancerTr("Diese Messung ist noch durchzuführen. Bringen Sie den Rotor auf "
                      "Wuchtdrehzahl und starten Sie die Messung.");
}

namespace {
// Indexed by the stage's slot; the German text is also the key for the translation.
const char* const stageCaptions[3] = {"Masseänderung", "Schwingungsmessung", "Unwuchtergebnis"};
}

void BalanceRunT::CreateStage(int index) {
    RunT::CreateStage(index);
    RunStageT* stage = Stages[index].get();
    if (stage == nullptr)
        return;
    stage->SetCaption(BalancerTr(stageCaptions[index]));
    if (index == 2)
        stage->HelpContext = 4904;
    // Comes last, when the base class has already given the panel its stage.
    if (stage->MainPanel)
        stage->MainPanel->UpdateSettings();
}

namespace {
// A new stage object in its slot with the panels of its kind, the main
// panel placed on a work area under a name made of the prefix and the run's
// number.
RunStageT* makeStage(BalanceRunT* run, int index, TWinControl* parent, const char* prefix,
                     std::unique_ptr<TFrame_SidePanel> side,
                     std::unique_ptr<TFrame_MainPanel> panel) {
    auto stage = std::make_unique<RunStageT>(run->Window, run);
    stage->SidePanel = std::move(side);
    stage->MainPanel = std::move(panel);
    // Group 2 index 3 gives the number 23. The numbers of the two groups stay apart as long as
    // indexes in group 1 stay below 10, since group 1 index 10 would give the same 20 as group 2
    // index 0.
    stage->MainPanel->SetName(UnicodeString(prefix) + UnicodeString(run->Group * 10 + run->Index));
    // Recorded before the alignment below, which lets the parent set the height and would lose the
    // designed one.
    stage->MainPanel->LaidOutHeight = stage->MainPanel->Height();
    if (parent)
        stage->MainPanel->SetParent(parent);
    TranslateComponent(stage->MainPanel.get(), "Balancer");
    stage->MainPanel->SetAlign(alClient);
    stage->MainPanel->SetVisible(false);
    stage->FocusPanel = 1;
    // The local pointer is empty after the move, so the remaining steps go through the slot. A
    // stage that was still in the slot is destroyed here, together with its panels.
    run->Stages[index] = std::move(stage);
    run->Stages[index]->AttachSidePanel();
    return run->Stages[index].get();
}
} // namespace

void BalanceRunT::SetupMeasurementStage() {
    makeStage(this, 1, Window ? Window->CategoryPanel_Measurement.get() : nullptr,
              "Panel_Measurement_", std::make_unique<TFrame_SidePanelMeasurement>(nullptr, Window),
              std::make_unique<TFrame_MainPanelBalanceMeasurement>(nullptr, Window));
}

void BalanceRunT::RefreshMeasurementPanel() {
    const RunStageT* stage = MeasurementStage();
    if (auto* panel =
            stage ? dynamic_cast<TFrame_MainPanelBalanceMeasurement*>(stage->MainPanel.get())
                  : nullptr)
        panel->RefreshPlanes();
}

void BalanceRunT::SetupResultStage() {
    RunStageT* stage =
        makeStage(this, 2, Window ? Window->CategoryPanel_Result.get() : nullptr, "Panel_Result_",
                  std::make_unique<TFrame_SidePanelBalanceResult>(nullptr, Window),
                  std::make_unique<TFrame_MainPanelBalanceResult>(nullptr, Window));
    stage->FocusPanel = 2;
}

void BalanceRunT::StageDone(int index) {
    RunT::StageDone(index);
    // The base class has already marked the run done at this point. The test for a following run
    // keeps a last stage that is finished again from adding a second successor, and phase 4 ends
    // the chain of runs.
    if (index == LastStage && Frame_RunManager && Frame_RunManager->GetCurrentRunPhase() != 4 &&
        Frame_RunManager->GetNextRun(this) == nullptr)
        Frame_RunManager->CreateNextRun();
}

void BalanceRunT::StageChanged(int index) {
    RunT::StageChanged(index);
    const RunStageT* measurement = MeasurementStage();
    // A measurement back at pending must not leave old rounds behind that would count towards the
    // next one. Changes in the other stages do not touch the data.
    if (index == 1 && measurement && measurement->State == ProcedureItemStateT::Pending) {
        ClearMeasurement();
        RefreshMeasurementPanel();
    }
    if (Window) {
        Window->UpdatePolarText();
        // The summary of the measures serves a job about to start and one
        // that is finished.
        if (Window->TabSheet_Summary && Frame_RunManager) {
            // The phase belongs to the whole job and the state to this run, so both are needed:
            // phase 0 with this run pending, or phase 4 with this run done. All other combinations
            // hide the tab.
            const int phase = Frame_RunManager->GetCurrentRunPhase();
            Window->TabSheet_Summary->SetTabVisible(
                (phase == 0 && State == ProcedureItemStateT::Pending) ||
                (phase == 4 && State == ProcedureItemStateT::Done));
        }
    }
    // A check run's own confirmation is open once a measurement is done.
    if (Frame_RunManager)
        Frame_RunManager->SetCheckRunsEditable(index > 0 && measurement &&
                                               measurement->State == ProcedureItemStateT::Done);
}

// Empties both planes, whatever number is measured. The speed series is not included,
// ConnectSpeedChain restarts that one, and MeanVib and NormSum keep their values until
// StopMeasurement writes them again.
void BalanceRunT::ClearMeasurement() {
    for (int p = 0; p < 2; ++p) {
        VibVector[p] = {};
        MaxVector[p] = {};
        VibVectors[p].clear();
    }
    RankDeficient = false;
}

void BalanceRunT::StartMeasurement() {
    // A run in state Interrupted keeps its rounds, so the measurement continues behind them; from
    // another state it starts with empty series.
    if (State != ProcedureItemStateT::Interrupted)
        ClearMeasurement();
    RunT::StartMeasurement();
    RefreshMeasurementPanel();
    // An entry of 12.9 gives 12 rounds. The negated comparison below also catches a NaN, which
    // becomes 0 like a negative value; converting either a NaN or a value too large for int
    // directly would be undefined.
    const double rounds =
        Window && Window->VrNumEdit_Rounds ? Window->VrNumEdit_Rounds->Value() : 0.0;
    // The editor's value truncated; a value out of the int range is taken at
    // its end.
    if (!(rounds >= 0.0))
        MaxRounds = 0;
    else if (rounds >= static_cast<double>(INT_MAX))
        MaxRounds = INT_MAX;
    else
        MaxRounds = static_cast<int>(rounds);
    if (Window)
        Window->UpdateMeasurementProgress();
}

void BalanceRunT::ConnectSpeedChain() {
    if (Window != nullptr) {
        const double d = Window->MainParams.SpeedDeviation * 0.01;
        // The lowest accepted speed. With a SpeedDeviation of 5 and a ReferenceSpeed of 20, d is
        // 0.05 and fLow is 19; the 1.1 / fLow passed on below is then about 0.058, one turn at
        // that speed plus a tenth.
        const double fLow = (1.0 - d) * Window->ReferenceSpeed;
        VAZVector* speed = nullptr;
        if (VAZModule* trigger = Window->GetTriggerInput())
            VAZAutoConnect(speed, trigger, 1.1 / fLow, -1, 1, nullptr);
        if (speed != nullptr && RevEndpoint != nullptr)
            speed->ConnectChildModule(RevEndpoint, VAZDataTypeBit(RevEndpoint->GetNativeInput()),
                                      false);
    }
    // The speed data restart even when no trigger input was found and nothing was connected above.
    RevFrequencies.clear();
    Speed = {};
    // Opposite extremes, so that the first frequency sets both limits. The upper one starts at the
    // negative maximum because the type's min() is the smallest positive number.
    Speed.Min = std::numeric_limits<double>::max();
    Speed.Max = -std::numeric_limits<double>::max();
    // With pauses not allowed and interrupted measurements to be cleared, rounds from before have
    // no use and are dropped here as well.
    if (Window != nullptr && !Window->MainParams.AllowPause && Window->MainParams.ClearInterrupted)
        ClearMeasurement();
}

// May be called repeatedly: once the endpoint has no parent, nothing happens.
void BalanceRunT::DetachRevEndpoint() {
    if (RevEndpoint != nullptr && RevEndpoint->GetParent() != nullptr)
        RevEndpoint->DisconnectFromParent();
}

void BalanceRunT::ProcessEndpointData(VAZModule* endpoint) {
    // Data arriving in another measurement state, or from an endpoint other than the run's own,
    // are ignored and do not reach the speed statistics.
    if (Window == nullptr || Window->MeasurementState != 4 || endpoint == nullptr ||
        endpoint != RevEndpoint)
        return;
    unsigned int n = 0;
    const auto* records =
        static_cast<const std::complex<double>*>(endpoint->GetOutBuffer(VAZ_DT_COMPLEX_DOUBLE, n));
    if (records == nullptr || n == 0)
        return;
    // Signed arithmetic, so a series already at or past the limit gives zero or less and the loop
    // does not run. With 10 rounds wanted and 8 stored, a block of 5 records contributes its first
    // 2 and the rest is dropped.
    const long room = static_cast<long>(MaxRounds) - static_cast<long>(RevFrequencies.size());
    const long k = std::min<long>(room, static_cast<long>(n));
    for (long i = 0; i < k; ++i) {
        const double f = records[i].real();
        RevFrequencies.push_back(f);
        if (f < Speed.Min)
            Speed.Min = f;
        if (f > Speed.Max)
            Speed.Max = f;
        // As in the vibration records, Mean collects the sum; MeanSpeed divides it.
        Speed.Mean.Mean += f;
        Speed.Mean.Count += 1;
    }
}

void BalanceRunT::ProcessVibration() {
    // The phase and amplitude corrections need a frequency, so nothing is processed before the
    // first one is there. The channels' new values are not cleared in that case and wait for the
    // next call.
    if (RevFrequencies.empty() || Window == nullptr)
        return;
    const int c0 = GetCurrentMeasurementCount();
    for (int i = 0; i < Window->GetVibChannelCount(); ++i) {
        EquonChannel* channel = Window->GetVibChannel(i);
        const int p = channel->GetPlane();
        auto& series = VibVectors[p];
        // Worked out per plane, because the channels can deliver different numbers of values.
        const long room = static_cast<long>(MaxRounds) - static_cast<long>(series.size());
        const long k = std::min<long>(room, static_cast<long>(channel->NewValues.size()));
        for (long n = 0; n < k && static_cast<long>(series.size()) < MaxRounds; ++n) {
            Complex v = channel->NewValues[n] * channel->GetSIMultiplier();
            // Round j is corrected with frequency j. If the speed series is shorter, its last
            // value stands in: with 4 frequencies stored, round index 6 uses index 3. The early
            // return above guarantees that there is a last value.
            std::size_t j = series.size();
            if (j >= RevFrequencies.size())
                j = RevFrequencies.size() - 1;
            const double f = RevFrequencies[j];
            const double phi = channel->GetPhaseShift(f);
            // Takes the channel's own phase shift and gain out of the value. For a value of 2i, a
            // shift of 90 degrees and a response of 0.5, the rotation gives 2 and the division 4.
            v *= Complex(std::cos(-phi), std::sin(-phi));
            v /= channel->GetAmplitudeResponse(f);
            series.push_back(v);
            MeanSigmaValueT<Complex>& stats = VibVector[p];
            stats.Count += 1;
            stats.Mean += v;
            // Sums of the raw products, not yet related to the mean: 3+4i adds 9, 12 and 16. Count
            // and Mean must grow with them for a spread to be derived later.
            stats.Spread1 += v.real() * v.real();
            stats.Spread2 += v.real() * v.imag();
            stats.Spread3 += v.imag() * v.imag();
            // First keeps the largest vector with its angle, and of equally large ones the
            // earliest. Second is the running sum of the vectors.
            MaxValueT<Complex>& largest = MaxVector[p];
            if (std::abs(v) > std::abs(largest.First))
                largest.First = v;
            largest.Second += v;
            largest.Count += 1;
        }
        // Values beyond the wanted number of rounds are discarded here too, so they cannot slip
        // into a later measurement.
        channel->NewValues.clear();
    }
    RefreshMeasurementPanel();
    if (GetCurrentMeasurementCount() != c0)
        Window->UpdateMeasurementProgress();
    // Asked after all channels are processed, so one full plane does not end the measurement while
    // another still lacks rounds.
    if (IsMeasurementComplete())
        Window->SwitchOff();
}

void BalanceRunT::StopMeasurement() {
    const bool clearInterrupted = Window && Window->MainParams.ClearInterrupted;
    const int planeCount = Frame_RunManager ? Frame_RunManager->PlaneCount : 1;
    // The same condition under which the base class keeps the rounds. Planes and mapping are fixed
    // before that call changes the stage's state, so whatever reacts to the new state sees the
    // planes of this measurement. A discarded measurement leaves them unchanged.
    if (IsMeasurementComplete() || (IsMeasurementPartial() && !clearInterrupted)) {
        MeasuredPlanes = planeCount;
        for (int i = 0; i < 2; ++i)
            PlaneMapping[i] = Window ? Window->Channels[i]->GetPlane() : i;
    }
    // Disconnected before the state changes, so no further frequencies arrive for a measurement
    // that is being closed.
    DetachRevEndpoint();
    RunT::StopMeasurement();
    const RunStageT* stage = MeasurementStage();
    if (stage == nullptr)
        return;
    if (stage->MainPanel)
        stage->MainPanel->MeasurementStopped();
    if (stage->State == ProcedureItemStateT::Done ||
        stage->State == ProcedureItemStateT::Interrupted) {
        // In spite of the name this is the largest squared magnitude of the mean vectors, not
        // their sum: means of size 3 and 4 give 16. With one plane only the plane of the first
        // channel is considered.
        NormSum = 0.0;
        for (int i = 0; i < planeCount && i < 2; ++i) {
            const int p = PlaneMapping[i];
            MeanVib[p] = meanOf(VibVector[p]);
            NormSum = std::max(NormSum, std::norm(MeanVib[p]));
        }
    }
    // An interrupted measurement has its means updated but is not calculated.
    if (stage->State != ProcedureItemStateT::Done)
        return;
    if (Group == 1 && Index > 0) {
        // Test run 1 belongs to the first channel and test run 2 to the second; a higher index
        // also takes the second, which keeps the access inside the array.
        const EquonChannel* channel =
            Window ? Window->Channels[Index - 1 < 2 ? Index - 1 : 1].get() : nullptr;
        const int plane = channel ? channel->GetPlane() : Index - 1;
        // The index serves as list position as well, because the list begins with the initial run
        // at 0 and the test runs follow it.
        if (Frame_RunManager && !Frame_RunManager->IsVectorSeparated(Index, plane)) {
            // Not calculated: the user decides on the scatter panel.
            if (Window && Window->Frame_SigmaError) {
                Window->Frame_SigmaError->SetRun(this);
                Window->ShowMeasurementError();
            }
            return;
        }
    }
    Recalculate();
}

void BalanceRunT::UpdateMeasuredPlanes() {
    const RunStageT* stage = MeasurementStage();
    if (stage && stage->State == ProcedureItemStateT::Pending && Frame_RunManager)
        MeasuredPlanes = Frame_RunManager->PlaneCount;
}

bool BalanceRunT::IsPlaneMeasured(int plane) const {
    if (plane < 0 || plane > 1)
        return false;
    // With one plane, only the plane of the first channel counts. If that channel measures plane
    // 1, plane 0 is reported as not measured and plane 1 as measured; with two planes both are.
    if (MeasuredPlanes == 1 && plane != PlaneMapping[0])
        return false;
    return true;
}

// A series kept for a plane that is not measured counts as 0.
int BalanceRunT::GetMeasurementCount(int plane) const {
    return IsPlaneMeasured(plane) ? static_cast<int>(VibVectors[plane].size()) : 0;
}

// Progress is judged by the first mapped plane alone, whatever MeasuredPlanes says.
int BalanceRunT::GetCurrentMeasurementCount() const {
    const int p = PlaneMapping[0];
    return p >= 0 && p <= 1 ? static_cast<int>(VibVectors[p].size()) : 0;
}

BalanceRunT::Complex BalanceRunT::GetMeasurement(int plane, int n) const {
    if (plane < 0 || plane > 1 || n < 0 || n >= static_cast<int>(VibVectors[plane].size()))
        return {};
    return VibVectors[plane][n];
}

BalanceRunT::Complex BalanceRunT::GetConvertedMeasurement(int plane, int n, int magnitudeKind,
                                                          int quantity) const {
    return ConvertVector(magnitudeKind, quantity, GetMeasurement(plane, n));
}

MeanSigmaValueT<BalanceRunT::Complex> BalanceRunT::GetStatistics(int plane) const {
    if (plane < 0 || plane > 1)
        return {};
    return VibVector[plane];
}

// -1 marks an invalid plane number, while 0 is the normal result for a plane without data.
double BalanceRunT::GetMaxMagnitude(int plane) const {
    if (plane < 0 || plane > 1)
        return -1.0;
    return std::abs(MaxVector[plane].First);
}

double BalanceRunT::MeanSpeed() const {
    if (Speed.Mean.Count == 0)
        return 0.0;
    return Speed.Mean.Mean / static_cast<double>(Speed.Mean.Count);
}

BalanceRunT::Complex BalanceRunT::GetVector(int plane, int magnitudeKind, int quantity) const {
    const bool loading = Frame_RunManager && Frame_RunManager->LoadingFile;
    // While a history file is read, plane count and stage state are not asked and the stored sums
    // are used directly. The range check further down is therefore still needed for that path.
    if (!loading) {
        const RunStageT* stage = MeasurementStage();
        if (!IsPlaneMeasured(plane) || stage == nullptr ||
            stage->State == ProcedureItemStateT::Pending)
            return {};
    }
    if (plane < 0 || plane > 1)
        return {};
    return ConvertVector(magnitudeKind, quantity, meanOf(VibVector[plane]));
}

// Quantity 6 integrates twice, 7 once and 8 not at all. Another quantity returns the vector
// untouched, without the factor for magnitudeKind.
BalanceRunT::Complex BalanceRunT::ConvertVector(int magnitudeKind, int quantity, Complex v) const {
    int integrations = 0;
    if (quantity == 6)
        integrations = 2;
    else if (quantity == 7)
        integrations = 1;
    else if (quantity != 8)
        return v;
    // Each integration multiplies by i/(2πf), which divides the size by 2πf and turns the vector
    // by 90 degrees. At 50 Hz a size of 10 becomes about 0.0318 after one step and about 0.000101
    // after two.
    const double f = MeanSpeed();
    // Without a speed (or at 0 Hz) an integrated value is 0, not infinite.
    const Complex step = f > 0.0 && std::isfinite(f) ? imag1 / (twoPi * f) : Complex();
    for (int i = 0; i < integrations; ++i)
        v *= step;
    // A vector of size 10 becomes about 7.07 for kind 0 and 20 for kind 2; other kinds leave it at
    // 10.
    if (magnitudeKind == 0)
        v /= std::sqrt(2.0);
    else if (magnitudeKind == 2)
        v *= 2.0;
    return v;
}

void BalanceRunT::GetVectorPolar(int plane, int magnitudeKind, int quantity, double& magnitude,
                                 double& angle) const {
    ComplexToPolar(GetVector(plane, magnitudeKind, quantity), magnitude, angle);
}

void BalanceRunT::GetVectorPolarDeg(int plane, int magnitudeKind, int quantity, double& magnitude,
                                    double& angle) const {
    // For a plane that is not measured both outputs keep what the caller put in, so they must be
    // initialised. GetVectorPolar writes them in any case.
    if (IsPlaneMeasured(plane))
        ComplexToPolarDeg(GetVector(plane, magnitudeKind, quantity), magnitude, angle);
}

void BalanceRunT::GetMaxVectorPolar(int plane, int magnitudeKind, int quantity, double& magnitude,
                                    double& angle) const {
    // Does not ask for the stage's state, so the largest vector so far can be read while the
    // measurement is running.
    const Complex v = plane >= 0 && plane <= 1 ? MaxVector[plane].First : Complex();
    ComplexToPolar(ConvertVector(magnitudeKind, quantity, v), magnitude, angle);
}

void BalanceRunT::GetAimPolar(int plane, int aim, double& magnitude, double& angle) const {
    // The table has six aims and two planes; indexes outside give a zero vector.
    const Complex v =
        plane >= 0 && plane <= 1 && aim >= 0 && aim <= 5 ? UAim[aim][plane] : Complex();
    ComplexToPolar(v, magnitude, angle);
}

void BalanceRunT::GetCurrentAimPolar(int plane, double& magnitude, double& angle) const {
    GetAimPolar(plane, Window ? Window->MainParams.BalanceAim : 1, magnitude, angle);
}

void BalanceRunT::UpdateAddedUnbalance(int plane) {
    if (plane < 0 || plane > 1)
        return;
    // URem is the part of the mass change that stays on the rotor: nothing when it is taken back,
    // otherwise all of UAdd.
    URem[plane] = MassChangeRev[plane] ? Complex() : UAdd[plane];
}

void BalanceRunT::UpdateMassChange(int plane) {
    if (!IsPlaneMeasured(plane))
        return;
    const CorrectionListT& measures = Measures[plane];
    // An empty list clears both vectors, but the two flags keep the values of the last list that
    // had entries.
    if (measures.empty()) {
        UAdd[plane] = Complex();
        URem[plane] = Complex();
        return;
    }
    // The first measure sets both flags for the whole plane. The sign in the sum below follows
    // each measure's own mode instead.
    MassChangeAdd[plane] = measures.front()->MassChangeMode != 1;
    MassChangeRev[plane] = !measures.front()->MassChangeKept;
    Complex sum;
    for (const auto& measure : measures) {
        // A measure that is only proposed has not changed the rotor yet and does not count.
        if (!measure->Finished)
            continue;
        // Finished measures of 10 added and 4 removed at the same angle give 6 in UAdd. If the
        // first one is marked as kept, URem is 6 as well, otherwise 0.
        const Complex u = std::polar(measure->CorrectionUnbalance, measure->UserAngle);
        if (measure->MassChangeMode == 1)
            sum -= u;
        else
            sum += u;
    }
    UAdd[plane] = sum;
    UpdateAddedUnbalance(plane);
}

void BalanceRunT::SetMeasures(CorrectionListT&& list, int plane) {
    if (plane < 0 || plane > 1)
        return;
    // The plane's own list may be passed in to have the sums worked out again; without this test
    // the clear below would empty it. With a foreign list the measures move over and the caller's
    // list is left empty.
    if (&list != &Measures[plane]) {
        Measures[plane] = std::move(list);
        list.clear();
    }
    UpdateMassChange(plane);
}

void BalanceRunT::ClearCorrections(CorrectionListT&& list, int plane) {
    if (plane < 0 || plane > 1)
        return;
    // The old measures are destroyed before the new ones are taken over. Passing the plane's own
    // list therefore empties it, unlike in SetMeasures.
    Measures[plane].clear();
    SetMeasures(std::move(list), plane);
}

void BalanceRunT::WriteProposals(TStringList* lines, int plane) const {
    if (lines == nullptr || !IsPlaneMeasured(plane))
        return;
    for (const auto& measure : Measures[plane]) {
        measure->AppendProposalText(lines);
        lines->Add("");
    }
}

void BalanceRunT::WriteCorrections(TStringList* lines, int plane) const {
    if (lines == nullptr || !IsPlaneMeasured(plane))
        return;
    for (const auto& measure : Measures[plane]) {
        measure->AppendReverseText(lines);
        lines->Add("");
    }
}

// Measures stored for a plane that is not measured are left out, so the total can change with the
// number of planes although no list did.
int BalanceRunT::CountMeasures() const {
    int n = 0;
    for (int p = 0; p < 2; ++p)
        if (IsPlaneMeasured(p))
            n += static_cast<int>(Measures[p].size());
    return n;
}

int BalanceRunT::CountFinishedMeasures() const {
    int n = 0;
    for (int p = 0; p < 2; ++p)
        if (IsPlaneMeasured(p))
            n += static_cast<int>(std::count_if(Measures[p].begin(), Measures[p].end(),
                                                [](const auto& m) { return m->Finished; }));
    return n;
}

void BalanceRunT::UnitsChanged() {
    // Every measured plane: with one plane that is the plane of the first
    // channel, which need not be plane 0.
    for (int p = 0; p < 2; ++p) {
        if (!IsPlaneMeasured(p))
            continue;
        // The measures' action texts are rebuilt before the base class tells the panels, which
        // would otherwise still find the texts in the old units.
        for (const auto& measure : Measures[p]) {
            measure->BuildActions();
            measure->BuildReverseActions();
        }
    }
    RunT::UnitsChanged();
}

bool BalanceRunT::IsUsedForCalculation() const {
    return CheckBox_UseRun && CheckBox_UseRun->Checked();
}

void BalanceRunT::NotifyAngleConventionChanged(int plane) {
    ForEachMainPanel([plane](TFrame_MainPanel& panel) { panel.AngleConventionChanged(plane); });
}

void BalanceRunT::NotifyFixedPositionsOn(int plane) {
    ForEachMainPanel([plane](TFrame_MainPanel& panel) { panel.FixedPositionsOn(plane); });
}

void BalanceRunT::NotifyFixedPositionsOff(int plane) {
    ForEachMainPanel([plane](TFrame_MainPanel& panel) { panel.FixedPositionsOff(plane); });
}

void BalanceRunT::NotifyFixedPositionCountChanged(int plane, int count) {
    ForEachMainPanel(
        [plane, count](TFrame_MainPanel& panel) { panel.FixedPositionCountChanged(plane, count); });
}

void BalanceRunT::SetPlaneVisible(int plane, bool visible) {
    ForEachMainPanel(
        [plane, visible](TFrame_MainPanel& panel) { panel.SetPlaneVisible(plane, visible); });
}

void BalanceRunT::SetPlaneValue(int plane, int code) {
    const RunStageT* stage = MeasurementStage();
    if (auto* panel =
            stage ? dynamic_cast<TFrame_MainPanelBalanceMeasurement*>(stage->MainPanel.get())
                  : nullptr)
        panel->SetPlaneValue(plane, code);
}

void BalanceRunT::NotifySettingsChanged() {
    if (SidePanel)
        SidePanel->UpdateSettings();
    for (auto& stage : Stages) {
        if (!stage)
            continue;
        if (stage->SidePanel)
            stage->SidePanel->UpdateSettings();
        if (stage->MainPanel)
            stage->MainPanel->UpdateSettings();
    }
}

double BalanceRunT::GetCorrectionRadius(int plane) {
    // 0 stands for "no radius", which also covers a channel that is not active; the test run's
    // version relies on this value.
    if (Window == nullptr || plane < 0 || plane > 1 || !Window->Channels[plane]->IsActive())
        return 0.0;
    return Window->Channels[plane]->GetCorrectionRadius();
}

void BalanceRunT::ToleranceChanged(int plane) {
    if (auto* panel = dynamic_cast<TFrame_MainPanelBalanceResult*>(ResultMainPanel()))
        panel->RefreshTolerance(plane);
    if (auto* side = ResultSidePanel())
        side->ShowResult();
}

TFrame_SidePanelBalanceResult* BalanceRunT::ResultSidePanel() const {
    return Stages[2] ? dynamic_cast<TFrame_SidePanelBalanceResult*>(Stages[2]->SidePanel.get())
                     : nullptr;
}

void BalanceRunT::RefreshResultPanels() {
    if (auto* panel = dynamic_cast<TFrame_MainPanelBalanceResult*>(ResultMainPanel()))
        panel->RefreshPlanes();
    if (auto* side = ResultSidePanel())
        side->ShowResult();
}

std::unique_ptr<TBitmap>
BalanceRunT::GetResultChart(int plane, std::unique_ptr<TVectorPicture>* drawing) const {
    const RunStageT* measurement = MeasurementStage();
    TFrame_MainPanel* panel = ResultMainPanel();
    // A chart exists only for a finished measurement with a result panel, because the drawing is
    // taken from that panel. Callers have to expect null.
    if (Window == nullptr || plane < 0 || plane > 1 || measurement == nullptr ||
        measurement->State != ProcedureItemStateT::Done || panel == nullptr)
        return nullptr;
    return Window->GetPlaneChart(panel, plane, drawing);
}

TFrame_MainPanel* BalanceRunT::ResultMainPanel() const {
    return Stages[2] ? Stages[2]->MainPanel.get() : nullptr;
}

// ------------------------------------------------------------- the kinds

InitialBalanceRunT::InitialBalanceRunT(TForm_Equon* window) : BalanceRunT(window) {
    Group = 1;
    Index = 0;
    // The initial run has no mass change before it, so slot 0 stays empty and its stages begin
    // with the measurement.
    FirstStage = 1;
    if (window && isVibrationAim(window->MainParams.BalanceAim)) {
        LastStage = 2;
        CalculationResult = 0;
    } else {
        LastStage = 1;
    }
    CheckBox_UseRun->SetChecked(true);
    HelpContext = 4396;
}

void InitialBalanceRunT::StopMeasurement() {
    // The base class goes first, because the speed display below follows the state the stage ends
    // up in.
    BalanceRunT::StopMeasurement();
    const RunStageT* stage = MeasurementStage();
    TFrame_Speed* speed = Window ? Window->Frame_Speed : nullptr;
    if (stage == nullptr || speed == nullptr)
        return;
    if (stage->State == ProcedureItemStateT::Pending) {
        speed->SetMonitorMode(1);
        speed->ClearState();
    } else if (stage->State == ProcedureItemStateT::Done ||
               stage->State == ProcedureItemStateT::Interrupted) {
        // An interrupted initial run also leaves a reference speed; only one that fell back to
        // pending resets the display.
        speed->SetHaveReference();
    }
}

// The aim is asked again for index 2, so the stage depends on the setting at that moment and not
// on the one at construction. Index 0, or index 2 without a suitable aim, returns before the base
// class is reached.
void InitialBalanceRunT::CreateStage(int index) {
    if (index == 1) {
        SetupMeasurementStage();
        Stages[1]->HelpContext = 4497;
        Stages[1]->FocusPanel = 0;
    } else if (index == 2 && Window && isVibrationAim(Window->MainParams.BalanceAim)) {
        SetupResultStage();
    } else {
        return;
    }
    BalanceRunT::CreateStage(index);
}

TestBalanceRunT::TestBalanceRunT(TForm_Equon* window, int index, bool withResultStage)
    : BalanceRunT(window), WithResultStage(withResultStage) {
    Group = 1;
    Index = index;
    const bool vibrationAim = window && isVibrationAim(window->MainParams.BalanceAim);
    // The condition covers both operands before the choice: either the caller's request or a
    // vibration aim makes 2 the last stage, and only without both does the run end with its
    // measurement.
    LastStage = withResultStage || vibrationAim ? 2 : 1;
    if (vibrationAim)
        CalculationResult = 0;
    CheckBox_UseRun->SetChecked(true);
    HelpContext = 4474;
}

void TestBalanceRunT::CreateStage(int index) {
    if (index == 0) {
        // The test mass of the window's vibration channel at the run's
        // position: the first channel for the first test run.
        EquonChannel* channel = Window ? Window->GetVibChannel(Index - 1) : nullptr;
        // The fallback goes by channel position: the second channel for test run 2, the first for
        // other indexes.
        if (Window && channel == nullptr)
            channel = Window->Channels[Index == 2 ? 1 : 0].get();
        RunStageT* stage =
            makeStage(this, 0, Window ? Window->CategoryPanel_Setup.get() : nullptr, "Panel_Test_",
                      std::make_unique<TFrame_SidePanelTestSetup>(nullptr, Window),
                      std::make_unique<TFrame_MainPanelTestSetup>(nullptr, Window, channel));
        stage->HelpContext = Index == 1 ? 4581 : 4703;
    } else if (index == 1) {
        SetupMeasurementStage();
        Stages[1]->HelpContext = Index == 1 ? 4658 : 4778;
    } else if (index == 2) {
        SetupResultStage();
    } else {
        return;
    }
    // Must follow the set-up above, since the base class does nothing for an empty slot.
    BalanceRunT::CreateStage(index);
}

TFrame_MainPanelTestSetup* TestBalanceRunT::TestSetupPanel() const {
    return Stages[0] ? dynamic_cast<TFrame_MainPanelTestSetup*>(Stages[0]->MainPanel.get())
                     : nullptr;
}

double TestBalanceRunT::GetCorrectionRadius(int plane) {
    const double rotor = BalanceRunT::GetCorrectionRadius(plane);
    const TFrame_MainPanelTestSetup* panel = TestSetupPanel();
    // A rotor radius of 0 is passed on, so an inactive plane stays without one. The panel's radius
    // applies only to the plane where this run puts its test mass: with 100 for the rotor and 80
    // on the panel for plane 0, plane 0 gives 80 and plane 1 keeps its rotor radius.
    if (rotor == 0.0 || panel == nullptr || panel->Plane != plane || panel->Frame_Cal == nullptr)
        return rotor;
    return panel->Frame_Cal->CalRadius.Value;
}

CorrectionBalanceRunT::CorrectionBalanceRunT(TForm_Equon* window, int index) : BalanceRunT(window) {
    // The first and last stage keep their defaults, and the check box keeps the general setting
    // from the base constructor.
    Group = 2;
    Index = index;
    HelpContext = 4961;
}

void CorrectionBalanceRunT::CreateStage(int index) {
    if (index == 0) {
        auto side = std::make_unique<TFrame_SidePanelCorrectionSetup>(nullptr, Window);
        // Fetched before the panel is moved away. The label belongs to the side panel of stage 0
        // and is valid as long as that panel; building the stage again replaces the pointer.
        Label_Statistics = side->Label_Statistics;
        makeStage(this, 0, Window ? Window->CategoryPanel_Setup.get() : nullptr, "Panel_Setup_",
                  std::move(side),
                  std::make_unique<TFrame_MainPanelCorrectionSetup>(nullptr, Window));
    } else if (index == 1)
        SetupMeasurementStage();
    else if (index == 2)
        SetupResultStage();
    else
        return;
    BalanceRunT::CreateStage(index);
}

TFrame_MainPanelCorrectionSetup* CorrectionBalanceRunT::CorrectionSetupPanel() const {
    return Stages[0] ? dynamic_cast<TFrame_MainPanelCorrectionSetup*>(Stages[0]->MainPanel.get())
                     : nullptr;
}

void CorrectionBalanceRunT::ToleranceChanged(int plane) {
    BalanceRunT::ToleranceChanged(plane);
    if (TFrame_MainPanelCorrectionSetup* panel = CorrectionSetupPanel())
        panel->RefreshPlane(plane);
}

void CorrectionBalanceRunT::SetMeasures(CorrectionListT&& list, int plane) {
    // The incoming list has been emptied after this call, so the frames below are given
    // Measures[plane].
    BalanceRunT::SetMeasures(std::move(list), plane);
    // The panel's display of the plane points at the run's measures: a list
    // from anyone else replaces what it shows.
    if (TFrame_MainPanelCorrectionSetup* panel = CorrectionSetupPanel();
        panel && plane >= 0 && plane <= 1)
        for (TFrame_CorrectionPerRun* frame :
             {panel->Frame_CorrectionPerRun1, panel->Frame_CorrectionPerRun2})
            if (frame && frame->CorrectionRun == this && frame->PlaneIndex == plane)
                frame->FollowRunMeasures(Measures[plane]);
    // After the lists and sums are up to date, because the counts read there decide the state of
    // the setup stage.
    UpdateMeasuresText();
}

// The setup stage's state follows the counts: none finished, which includes an empty list, is
// Pending; 2 of 3 is Running; 3 of 3 is Done. It must be called after each change to a measure's
// Finished mark, or label and stage fall behind.
void CorrectionBalanceRunT::UpdateMeasuresText() {
    const int all = CountMeasures();
    const int finished = CountFinishedMeasures();
    if (Label_Statistics) {
        // Singular or plural goes by the total and not by the number finished, as in "1 von 3
        // Maßnahmen erledigt.".
        if (all == 0)
            Label_Statistics->SetCaption(BalancerTr("Es wurden noch keine Maßnahmen eingestellt."));
        else
            Label_Statistics->SetCaption(
                IntToStr(finished) + BalancerTr(" von ") + IntToStr(all) + " " +
                (all == 1 ? BalancerTr("Maßnahme") : BalancerTr("Maßnahmen")) +
                BalancerTr(" erledigt."));
    }
    RunStageT* setup = Stages[0].get();
    if (setup == nullptr)
        return;
    // Only a change of state is handed over; the same state again would
    // repeat the hand-over to the neighbours.
    if (finished == 0) {
        if (setup->State != ProcedureItemStateT::Pending)
            setup->SetPending();
    } else if (all > 0 && all == finished) {
        if (setup->State != ProcedureItemStateT::Done)
            setup->SetDone();
    } else if (setup->State != ProcedureItemStateT::Running) {
        setup->SetRunning();
    }
}
