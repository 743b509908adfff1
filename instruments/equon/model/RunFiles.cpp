#include "RunFiles.h"

#include "Heartbeat.h"
#include "ParamText.h"
#include "RunManager.h"
#include "Runs.h"
#include "SpeedCheck.h"
#include "TForm_Equon.h"
#include "TreeList.h"

#include <algorithm>
#include <set>
#include <string>

namespace {

using Complex = std::complex<double>;
using State = ProcedureItemStateT;

// Settings version from which per-plane keys carry only "_Pl" + plane.
constexpr int PlaneKeyVersion = 109;

UnicodeString Num(int n) {
    return UnicodeString(n);
}

UnicodeString PlaneSuffix(int plane) {
    return "_Pl" + Num(plane);
}

void Key(TStringList* lines, const UnicodeString& name, const UnicodeString& value) {
    lines->Add(name + "=" + value);
}

bool IsMeasured(const BalanceRunT& run) {
    const RunStageT* stage = run.Stages[1].get();
    return stage && (stage->State == State::Done || stage->State == State::Interrupted ||
                     stage->State == State::Discarded);
}

bool IsFinished(State state) {
    return state == State::Done || state == State::Discarded;
}

// A state read from a file; a number that names no state keeps current.
State ReadState(ConfigIOT& config, const UnicodeString& key, State current) {
    const int s = config.Read(key, static_cast<int>(current));
    return s >= 0 && s <= 4 ? static_cast<State>(s) : current;
}

bool NodeVisible(const ProcedureItemT& item) {
    return item.Node ? item.Node->Visible : true;
}

void ApplyState(RunStageT& stage, State state) {
    switch (state) {
    case State::Pending:
        stage.SetPending();
        break;
    case State::Running:
        stage.SetRunning();
        break;
    case State::Done:
        stage.SetDone();
        break;
    case State::Discarded:
        stage.SetDiscarded();
        break;
    case State::Interrupted:
        stage.SetInterrupted();
        break;
    }
}

void ShowOrHide(ProcedureItemT& item, bool visible) {
    if (visible)
        item.ShowNode();
    else
        item.HideNode();
}

int FileVersion(TMemIniFile* ini) {
    ConfigIOT general(ini, "General");
    return GetIntVersion(general.Read("Version", UnicodeString()));
}

bool IsVibrationAim(const TForm_Equon* window) {
    return window && window->MainParams.BalanceAim >= 3 && window->MainParams.BalanceAim <= 5;
}

// The parts of a text split at blanks, runs of blanks giving no empty part.
std::vector<UnicodeString> SplitAtBlanks(const UnicodeString& text) {
    std::vector<UnicodeString> parts;
    const std::string s = text.ToUtf8();
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ')
            ++i;
        const std::size_t start = i;
        while (i < s.size() && s[i] != ' ')
            ++i;
        if (i > start)
            parts.push_back(UnicodeString(s.substr(start, i - start).c_str()));
    }
    return parts;
}

// Deletes every run in list order and starts the new job with its initial
// run, as the window does for a new balancing job.
void StartNewJob(TFrame_RunManager& manager) {
    manager.SelectedRun = nullptr;
    while (!manager.Runs.empty())
        manager.Runs.erase(manager.Runs.begin());
    if (manager.Node_CheckRuns)
        manager.Node_CheckRuns->Visible = false;
    manager.AddRun(1, 0);
}

// The numbers n of the sections "BalanceRun_" + n the file holds with n
// below count, in ascending order; a damaged count loops over nothing.
std::vector<int> PresentRunSections(TMemIniFile* ini, int count) {
    std::set<int> found;
    TStringList sections;
    ini->ReadSections(&sections);
    const std::string prefix = "balancerun_";
    for (int k = 0; k < sections.Count(); ++k) {
        std::string name = sections[k].ToUtf8();
        if (name.size() <= prefix.size() || name.size() > prefix.size() + 10)
            continue;
        std::transform(name.begin(), name.begin() + static_cast<long>(prefix.size()), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string digits = name.substr(prefix.size());
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        if (digits.size() > 1 && digits[0] == '0')
            continue;
        const long long n = std::stoll(digits);
        if (n < count)
            found.insert(static_cast<int>(n));
    }
    return {found.begin(), found.end()};
}

void FocusLastVisibleRow(TcxTreeList* tree) {
    if (!tree)
        return;
    TcxTreeListNode* last = nullptr;
    for (TcxTreeListNode* node = tree->TopNode(); node; node = node->GetNext()) {
        bool shown = node->Visible;
        for (const TcxTreeListNode* p = node->Parent(); p && shown; p = p->Parent())
            shown = p->Visible;
        if (shown)
            last = node;
    }
    if (last)
        last->SetFocused(true);
}

// The window's active planes and plane count become those of the run.
void ApplyPlaneMode(TFrame_RunManager& manager, const BalanceRunT& run) {
    if (TForm_Equon* window = run.Window) {
        for (int i = 0; i < 2; ++i)
            if (window->Channels[i])
                window->Channels[i]->Plane = run.PlaneMapping[i];
    }
    manager.PlaneCount = run.MeasuredPlanes == 1 ? 1 : 2;
}

} // namespace

// ------------------------------------------------------------------ a run

void SaveRun(const RunT& run, TStringList* lines) {
    Key(lines, "Group", ValueToString(run.Group));
    Key(lines, "Index", ValueToString(run.Index));
    Key(lines, "State", ValueToString(static_cast<int>(run.State)));
    Key(lines, "Visible", ValueToString(NodeVisible(run)));
    UnicodeString frequencies;
    for (double f : run.RevFrequencies)
        frequencies += " " + ValueToString(f);
    Key(lines, "RevFrequencies", frequencies);
    Key(lines, "MaxStage", ValueToString(run.MaxStage));
    for (int k = std::max(run.FirstStage, 0); k <= std::min(run.MaxStage, 2); ++k) {
        const RunStageT* stage = run.Stages[k].get();
        if (!stage)
            continue;
        const UnicodeString p = "RS" + Num(k) + "_";
        Key(lines, p + "State", ValueToString(static_cast<int>(stage->State)));
        Key(lines, p + "Visible", ValueToString(NodeVisible(*stage)));
    }
}

void LoadRun(RunT& run, ConfigIOT& config) {
    run.State = ReadState(config, "State", run.State);
    const bool visible = config.Read("Visible", NodeVisible(run));
    run.RevFrequencies.clear();
    config.Read("RevFrequencies", run.RevFrequencies);
    // Reading adds stages up to the last one the run can have; the stages
    // it has already (a section read twice, a hand-over) stay.
    const int maxStage = config.Read("MaxStage", run.MaxStage);
    if (maxStage >= run.MaxStage && maxStage >= run.FirstStage && maxStage <= run.LastStage &&
        maxStage <= 2)
        run.MaxStage = maxStage;
    for (int k = std::max(run.FirstStage, 0); k <= run.MaxStage; ++k) {
        if (!run.Stages[k])
            run.CreateStage(k);
        RunStageT* stage = run.Stages[k].get();
        if (!stage)
            continue;
        const UnicodeString p = "RS" + Num(k) + "_";
        const State state = ReadState(config, p + "State", stage->State);
        const bool stageVisible = config.Read(p + "Visible", NodeVisible(*stage));
        ApplyState(*stage, state);
        ShowOrHide(*stage, stageVisible);
    }
    ShowOrHide(run, visible);
}

// ---------------------------------------------------------- a balance run

void SaveBalanceRun(const BalanceRunT& run, const TFrame_RunManager& manager, TStringList* lines) {
    SaveRun(run, lines);
    const bool measured = IsMeasured(run);
    Key(lines, "MaxRounds", ValueToString(run.MaxRounds));
    Key(lines, "MeasuredPlanes", ValueToString(run.MeasuredPlanes));
    Key(lines, "CalculationResult", ValueToString(run.CalculationResult));
    if (measured) {
        Key(lines, "Speed", MinMaxMeanToString(run.Speed));
        Key(lines, "NormSum", ValueToString(run.NormSum));
    }
    for (int i = 0; i < 2; ++i) {
        const int p = run.PlaneMapping[i];
        const UnicodeString s = PlaneSuffix(p);
        Key(lines, "PlaneMapping" + s, ValueToString(run.PlaneMapping[p]));
        if (!run.IsPlaneMeasured(p))
            continue;
        if (measured) {
            UnicodeString vectors;
            for (const Complex& v : run.VibVectors[p])
                vectors += " " + PairToString(v);
            Key(lines, "VibVectors" + s, vectors);
            Key(lines, "VibVector" + s, MeanSigmaToString(run.VibVector[p]));
            Key(lines, "MaxVector" + s, MaxValueToString(run.MaxVector[p]));
        }
        Key(lines, "UPre" + s, PairToString(run.UPre[p]));
        Key(lines, "UAdd" + s, PairToString(run.UAdd[p]));
        Key(lines, "URem" + s, PairToString(run.URem[p]));
        Key(lines, "UCalc" + s, PairToString(run.UCalc[p]));
        Key(lines, "MeanVib" + s, PairToString(run.MeanVib[p]));
        Key(lines, "MassChangeRev" + s, ValueToString(run.MassChangeRev[p]));
        Key(lines, "MassChangeAdd" + s, ValueToString(run.MassChangeAdd[p]));
        Key(lines, "MeasuresSum" + s, PairToString(run.MeasuresSum[p]));
        for (int k = 0; k < 6; ++k)
            Key(lines, "UAim" + Num(k) + "_" + s, PairToString(run.UAim[k][p]));
    }
    // A balance run keeps no correction measures of its own, so every plane
    // counts none and no measure section follows.
    for (int l = 0; l < std::min(std::max(manager.PlaneCount, 0), 2); ++l)
        Key(lines, "MeasureCount" + PlaneSuffix(run.PlaneMapping[l]), ValueToString(0));
}

void LoadBalanceRun(BalanceRunT& run, TFrame_RunManager& manager, const UnicodeString& section) {
    TMemIniFile* ini = manager.LoadingFile;
    const int version = FileVersion(ini);
    ConfigIOT config(ini, section);
    auto suffix = [&](int p, int i) {
        return version < PlaneKeyVersion ? PlaneSuffix(p) + "_Ch" + Num(i) : PlaneSuffix(p);
    };

    const int measuredPlanes = config.Read("MeasuredPlanes", run.MeasuredPlanes);
    if (measuredPlanes == 1 || measuredPlanes == 2)
        run.MeasuredPlanes = measuredPlanes;

    // Only a mapping that names both planes once is taken; the per-plane
    // arrays are indexed by it.
    const int before[2] = {run.PlaneMapping[0], run.PlaneMapping[1]};
    int mapping[2] = {before[0], before[1]};
    for (int i = 0; i < 2; ++i) {
        const int p = before[i];
        mapping[p] = config.Read("PlaneMapping" + suffix(p, i), p);
    }
    if ((mapping[0] == 0 && mapping[1] == 1) || (mapping[0] == 1 && mapping[1] == 0)) {
        run.PlaneMapping[0] = mapping[0];
        run.PlaneMapping[1] = mapping[1];
    }

    ApplyPlaneMode(manager, run);

    const int maxRounds = config.Read("MaxRounds", run.MaxRounds);
    if (maxRounds >= 0)
        run.MaxRounds = maxRounds;
    run.Speed = config.Read("Speed", run.Speed);
    run.NormSum = config.Read("NormSum", run.NormSum);
    const int result = config.Read("CalculationResult", 0);
    run.CalculationResult = result >= 0 && result <= 3 ? result : 0;

    for (int l = 0; l < manager.PlaneCount; ++l) {
        const int p = run.PlaneMapping[l];
        const UnicodeString t = suffix(p, l);
        run.VibVectors[p].clear();
        const UnicodeString vectors = config.Read("VibVectors" + t, UnicodeString());
        if (!vectors.IsEmpty()) {
            for (const UnicodeString& part : SplitAtBlanks(vectors))
                run.VibVectors[p].push_back(config.ToValue(part, Complex()));
            run.VibVector[p] = config.Read("VibVector" + t, run.VibVector[p]);
            run.MaxVector[p] = config.Read("MaxVector" + t, run.MaxVector[p]);
        } else {
            // No revolutions, no statistics of them: a run read before
            // keeps none of its own.
            run.VibVector[p] = {};
            run.MaxVector[p] = {};
        }
        run.UPre[p] = config.Read("UPre" + t, run.UPre[p]);
        run.UAdd[p] = config.Read("UAdd" + t, run.UAdd[p]);
        run.URem[p] = config.Read("URem" + t, run.URem[p]);
        run.UCalc[p] = config.Read("UCalc" + t, run.UCalc[p]);
        run.MeanVib[p] = config.Read("MeanVib" + t, run.MeanVib[p]);
        run.MassChangeRev[p] = config.Read("MassChangeRev" + t, run.MassChangeRev[p]);
        run.MassChangeAdd[p] = config.Read("MassChangeAdd" + t, run.MassChangeAdd[p]);
        run.MeasuresSum[p] = config.Read("MeasuresSum" + t, run.MeasuresSum[p]);
        for (int k = 0; k < 6; ++k)
            run.UAim[k][p] = config.Read("UAim" + Num(k) + "_" + t, run.UAim[k][p]);
    }

    // Files of the first version kept no predicted vibrations.
    if (version == 100 && IsVibrationAim(run.Window) && run.Group == 1 &&
        run.Index < run.MeasuredPlanes && !run.VibVectors[0].empty())
        run.CalculateVibrations(true);

    LoadRun(run, config);
}

// ------------------------------------------------------- the speed check

void SaveSpeedCheckRun(const SpeedCheckRunFileT& speedCheck, int planeCount, TStringList* lines) {
    if (speedCheck.Run) {
        SaveRun(*speedCheck.Run, lines);
    } else {
        // No speed-check item yet: a pending one without stages.
        Key(lines, "Group", ValueToString(0));
        Key(lines, "Index", ValueToString(0));
        Key(lines, "State", ValueToString(0));
        Key(lines, "Visible", ValueToString(true));
        Key(lines, "RevFrequencies", UnicodeString());
        Key(lines, "MaxStage", ValueToString(0));
    }
    const State state = speedCheck.Run ? speedCheck.Run->State : State::Pending;
    if (IsFinished(state) && speedCheck.Sets)
        speedCheck.Sets->Save(lines, planeCount);
}

void LoadSpeedCheckRun(SpeedCheckRunFileT& speedCheck, int planeCount, ConfigIOT& config) {
    const int s = config.Read("State", 0);
    if ((s == static_cast<int>(State::Done) || s == static_cast<int>(State::Discarded)) &&
        speedCheck.Sets)
        speedCheck.Sets->Load(config, planeCount);
    if (speedCheck.Run)
        LoadRun(*speedCheck.Run, config);
}

// -------------------------------------------------------------- the job

void SaveRuns(const TFrame_RunManager& manager, TStringList* lines,
              const SpeedCheckRunFileT* speedCheck) {
    if (!lines)
        return;
    lines->Add("[Runs]");
    Key(lines, "BalanceRunCount", ValueToString(static_cast<int>(manager.Runs.size())));
    lines->Add("[SpeedCheckRun]");
    const int planeCount = manager.Window ? manager.Window->GetVibChannelCount() : 1;
    SaveSpeedCheckRun(speedCheck ? *speedCheck : SpeedCheckRunFileT{}, planeCount, lines);
    for (std::size_t n = 0; n < manager.Runs.size(); ++n) {
        lines->Add("[BalanceRun_" + Num(static_cast<int>(n)) + "]");
        SaveBalanceRun(*manager.Runs[n], manager, lines);
    }
}

void LoadRuns(TFrame_RunManager& manager, TMemIniFile* ini, SpeedCheckRunFileT* speedCheck) {
    if (!ini)
        return;
    StartNewJob(manager);
    manager.LoadingFile = ini;

    {
        ConfigIOT config(ini, "SpeedCheckRun");
        SpeedCheckRunFileT none;
        const int planeCount = manager.Window ? manager.Window->GetVibChannelCount() : 1;
        LoadSpeedCheckRun(speedCheck ? *speedCheck : none, planeCount, config);
    }

    ConfigIOT runs(ini, "Runs");
    const int count = runs.Read("BalanceRunCount", 0);
    if (count > 0) {
        const std::vector<int> present = PresentRunSections(ini, count);
        // A job of k balance runs has check runs of index below k; a larger
        // index is damage, and the run names and panel names built from it
        // would overflow.
        const int maxCheckIndex = static_cast<int>(present.size());
        for (int n : present) {
            const UnicodeString name = "BalanceRun_" + Num(n);
            ConfigIOT config(ini, name);
            const int g = config.Read("Group", -1);
            if (g < 0)
                continue;
            const int i = config.Read("Index", -1);
            if (i < 0)
                continue;
            if (!((g == 1 && i <= 2) || (g == 2 && i < maxCheckIndex)))
                continue;
            manager.AddRun(g, i);
            auto* run = dynamic_cast<BalanceRunT*>(manager.FindRunByGroupIndex(g, i));
            if (run)
                LoadBalanceRun(*run, manager, name);
        }
        // A file that names a run twice may have read an earlier run last;
        // the job goes on in the plane mode of its last run.
        if (!manager.Runs.empty())
            ApplyPlaneMode(manager, *manager.Runs.back());
        FocusLastVisibleRow(manager.cxTreeList_Runs.get());
        // Older files kept no result stages for the runs of a vibration aim.
        if (FileVersion(ini) < PlaneKeyVersion && IsVibrationAim(manager.Window)) {
            for (int r = 0; r < manager.PlaneCount; ++r) {
                RunT* run = manager.GetRun(r);
                RunStageT* result = run ? run->GetStage(2) : nullptr;
                if (!result)
                    break;
                result->SetDone();
            }
        }
    }
    manager.LoadingFile = nullptr;
}
