// The runs of a balancing job as sections of its history file: every run
// with its stages, measurements, results and correction measures as
// key=value lines, and the reading that rebuilds the job from them.
#include "CorrectionSettings.h"
#include "Heartbeat.h"
#include "IniFiles.h"
#include "ParamText.h"
#include "RunManager.h"
#include "Runs.h"
#include "SpeedCheckRun.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TForm_Equon.h"
#include "TFrame_MainPanelBalanceResult.h"
#include "TFrame_SidePanel.h"
#include "TreeList.h"

#include <algorithm>
#include <set>
#include <string>
#include <type_traits>
#include <utility>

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

// Whether a section's group and index name a balance run: the initial run,
// a test run of either plane or a check run.
bool NamesBalanceRun(int group, int index) {
    return (group == 1 && index >= 0 && index <= 2) || (group == 2 && index >= 0);
}

// The number n of the file's last section "BalanceRun_" + n that names a
// balance run and holds a plane count of 1 or 2; -1 when none does.
int LastRunSection(TMemIniFile* ini) {
    if (!ini)
        return -1;
    ConfigIOT runs(ini, "Runs");
    const std::vector<int> present = PresentRunSections(ini, runs.Read("BalanceRunCount", 0));
    for (auto n = present.rbegin(); n != present.rend(); ++n) {
        ConfigIOT config(ini, "BalanceRun_" + Num(*n));
        const int planes = config.Read("MeasuredPlanes", 0);
        if (NamesBalanceRun(config.Read("Group", -1), config.Read("Index", -1)) &&
            (planes == 1 || planes == 2))
            return *n;
    }
    return -1;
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

// The plane count a run was measured with.
int RunPlaneCount(const BalanceRunT& run) {
    return run.MeasuredPlanes == 1 ? 1 : 2;
}

// The window's first active plane becomes the channel of the run's first
// plane, the other one the second: the channels change places, each keeping
// its plane, input and frames.
void FollowFirstPlane(TForm_Equon* window, int first) {
    if (!window || !window->Channels[0] || !window->Channels[1])
        return;
    if (window->Channels[0]->GetPlane() != first)
        std::swap(window->Channels[0], window->Channels[1]);
}

void FollowPlaneMapping(const BalanceRunT& run) {
    FollowFirstPlane(run.Window, run.PlaneMapping[0]);
}

// The window takes the plane mode of the count: its plane button is checked
// and the window's plane-mode change settles the inputs, the frames and the
// run manager's plane count.
void ApplyPlaneCount(TFrame_RunManager& manager, int planes) {
    TForm_Equon* window = manager.Window;
    TRadioButton* button = nullptr;
    if (window)
        button = planes == 1 ? window->RadioButton_OnePlane : window->RadioButton_TwoPlanes;
    if (!button) {
        manager.PlaneCount = planes;
        return;
    }
    button->SetChecked(true);
    // A button checked already runs no handler; the change does nothing
    // then unless the window's mode is another.
    window->BalanceMethodChange(button);
}

// The window takes the run's active planes and plane mode. The mode change
// puts plane A first for two planes, so the run's order is taken again
// after it: a job reads back in the order it was written.
void ApplyPlaneMode(TFrame_RunManager& manager, const BalanceRunT& run) {
    FollowPlaneMapping(run);
    ApplyPlaneCount(manager, RunPlaneCount(run));
    FollowPlaneMapping(run);
}

// The plane mode and first plane of a run section as the run's reading
// takes them: a mapping is taken only when it names both planes once.
void ApplySectionPlaneMode(TFrame_RunManager& manager, ConfigIOT& config, int version) {
    const int planes = config.Read("MeasuredPlanes", 0);
    if (planes != 1 && planes != 2)
        return;
    TForm_Equon* window = manager.Window;
    int first = 0;
    if (window && window->Channels[0] && window->Channels[1]) {
        const int before[2] = {window->Channels[0]->GetPlane(), window->Channels[1]->GetPlane()};
        int mapping[2] = {before[0], before[1]};
        for (int i = 0; i < 2; ++i) {
            const int p = before[i];
            if (p < 0 || p > 1)
                return;
            const UnicodeString t =
                version < PlaneKeyVersion ? PlaneSuffix(p) + "_Ch" + Num(i) : PlaneSuffix(p);
            mapping[p] = config.Read("PlaneMapping" + t, p);
        }
        const bool named =
            (mapping[0] == 0 && mapping[1] == 1) || (mapping[0] == 1 && mapping[1] == 0);
        first = named ? mapping[0] : before[0];
    }
    FollowFirstPlane(window, first);
    ApplyPlaneCount(manager, planes);
    FollowFirstPlane(window, first);
}

// The display units the measures of a run convert their texts with: the
// window's unit table.
const CorrectionUnitsT* MeasureUnits(const TFrame_Unit* unit) {
    return unit;
}

// The keys of an item's panels behind the prefix, the side panel's before
// the main panel's: the input-finished flag with the speed range of the
// speed check's settings or the balance run's choice of being used for the
// calculation, then whatever the stage's main panel keeps (the test mass,
// the correction set-ups).
void SavePanelKeys(const ProcedureItemT& item, TStringList* lines, const UnicodeString& prefix) {
    if (item.SidePanel)
        item.SidePanel->GetConfiguration(lines, prefix);
    if (item.MainPanel)
        item.MainPanel->GetConfiguration(lines, prefix);
}

void LoadPanelKeys(ProcedureItemT& item, ConfigIOT& config, const UnicodeString& prefix) {
    if (item.SidePanel)
        item.SidePanel->SetConfiguration(&config, prefix);
    if (item.MainPanel)
        item.MainPanel->SetConfiguration(&config, prefix);
    // The measurement panel of the speed check keeps nothing; the state
    // applied after it shows the data sets read.
    if (auto* measurement =
            dynamic_cast<TFrame_MainPanelSpeedCheckMeasurement*>(item.MainPanel.get()))
        measurement->Measurement.ResetDisplay();
}

UnicodeString MeasurePrefix(const RunT& run) {
    return "Run_" + Num(run.Group) + "_" + Num(run.Index) + "_";
}

int ActivePlaneCount(const TFrame_RunManager* manager) {
    return manager ? std::clamp(manager->PlaneCount, 1, 2) : 1;
}

// Whether the run of a section is one the job holds or the one that
// follows its last run, as a job grows (initial run, test runs by plane,
// check runs by number). Any other run would leave a gap in the job that
// the stage hand-over fills when the file written from it is read, so the
// job would not read back as it was written; and its number could be far
// beyond anything the run and panel names built from it can hold.
bool FitsTheJob(const TFrame_RunManager& manager, int group, int index) {
    if (manager.FindRunByGroupIndex(group, index))
        return true;
    if (manager.Runs.empty())
        return group == 1 && index == 0;
    const RunT& last = *manager.Runs.back();
    if (last.Group == 1 && last.Index < manager.PlaneCount)
        return group == 1 && index == last.Index + 1;
    if (last.Group == 1)
        return group == 2 && index == 0;
    return group == 2 && index == last.Index + 1;
}

// A first test run built while the job had one plane has a result stage,
// and keeps it when the job goes on with two. The plane count the run is
// built with while reading may be another, so a section that keeps the
// result stage gives the run one that has none and is not finished. An
// interrupted measurement keeps no result stage in the section, but a run
// whose last stage is interrupted is interrupted itself: a run written as
// not interrupted over an interrupted measurement had a stage after it.
void KeepWrittenResultStage(BalanceRunT& run, ConfigIOT& config) {
    auto* test = dynamic_cast<TestBalanceRunT*>(&run);
    if (!test || test->LastStage >= 2 || test->State == State::Done)
        return;
    const int maxStage = config.Read("MaxStage", 0);
    const bool interruptedBeforeResult =
        maxStage == 1 &&
        ReadState(config, "RS1_State", State::Pending) == State::Interrupted &&
        ReadState(config, "State", State::Interrupted) != State::Interrupted;
    if (maxStage != 2 && !interruptedBeforeResult)
        return;
    test->WithResultStage = true;
    test->LastStage = 2;
}

} // namespace

// ------------------------------------------------------------------ a run

void RunT::Save(TStringList* lines) const {
    if (!lines)
        return;
    Key(lines, "Group", ValueToString(Group));
    Key(lines, "Index", ValueToString(Index));
    Key(lines, "State", ValueToString(static_cast<int>(State)));
    Key(lines, "Visible", ValueToString(NodeVisible(*this)));
    UnicodeString frequencies;
    for (double f : RevFrequencies)
        frequencies += " " + ValueToString(f);
    Key(lines, "RevFrequencies", frequencies);
    SavePanelKeys(*this, lines, UnicodeString());
    Key(lines, "MaxStage", ValueToString(MaxStage));
    for (int k = std::max(FirstStage, 0); k <= std::min(MaxStage, 2); ++k) {
        const RunStageT* stage = Stages[k].get();
        if (!stage)
            continue;
        const UnicodeString p = "RS" + Num(k) + "_";
        Key(lines, p + "State", ValueToString(static_cast<int>(stage->State)));
        Key(lines, p + "Visible", ValueToString(NodeVisible(*stage)));
        SavePanelKeys(*stage, lines, p);
    }
}

void RunT::Load(ConfigIOT& config) {
    State = ReadState(config, "State", State);
    const bool visible = config.Read("Visible", NodeVisible(*this));
    RevFrequencies.clear();
    config.Read("RevFrequencies", RevFrequencies);
    LoadPanelKeys(*this, config, UnicodeString());
    // Reading adds stages up to the last one the run can have; the stages
    // it has already (a section read twice, a hand-over) stay.
    const int maxStage = config.Read("MaxStage", MaxStage);
    if (maxStage >= MaxStage && maxStage >= FirstStage && maxStage <= LastStage && maxStage <= 2)
        MaxStage = maxStage;
    for (int k = std::max(FirstStage, 0); k <= MaxStage; ++k) {
        if (!Stages[k])
            CreateStage(k);
        RunStageT* stage = Stages[k].get();
        if (!stage)
            continue;
        const UnicodeString p = "RS" + Num(k) + "_";
        const ProcedureItemStateT state = ReadState(config, p + "State", stage->State);
        const bool stageVisible = config.Read(p + "Visible", NodeVisible(*stage));
        LoadPanelKeys(*stage, config, p);
        ApplyState(*stage, state);
        ShowOrHide(*stage, stageVisible);
    }
    ShowOrHide(*this, visible);
}

// ---------------------------------------------------------- a balance run

void BalanceRunT::Save(TStringList* lines) const {
    if (!lines)
        return;
    RunT::Save(lines);
    const bool measured = IsMeasured(*this);
    Key(lines, "MaxRounds", ValueToString(MaxRounds));
    Key(lines, "MeasuredPlanes", ValueToString(MeasuredPlanes));
    Key(lines, "CalculationResult", ValueToString(CalculationResult));
    if (measured) {
        Key(lines, "Speed", MinMaxMeanToString(Speed));
        Key(lines, "NormSum", ValueToString(NormSum));
    }
    for (int i = 0; i < 2; ++i) {
        const int p = PlaneMapping[i];
        const UnicodeString s = PlaneSuffix(p);
        Key(lines, "PlaneMapping" + s, ValueToString(PlaneMapping[p]));
        if (!IsPlaneMeasured(p))
            continue;
        if (measured) {
            UnicodeString vectors;
            for (const Complex& v : VibVectors[p])
                vectors += " " + PairToString(v);
            Key(lines, "VibVectors" + s, vectors);
            Key(lines, "VibVector" + s, MeanSigmaToString(VibVector[p]));
            Key(lines, "MaxVector" + s, MaxValueToString(MaxVector[p]));
        }
        Key(lines, "UPre" + s, PairToString(UPre[p]));
        Key(lines, "UAdd" + s, PairToString(UAdd[p]));
        Key(lines, "URem" + s, PairToString(URem[p]));
        Key(lines, "UCalc" + s, PairToString(UCalc[p]));
        Key(lines, "MeanVib" + s, PairToString(MeanVib[p]));
        Key(lines, "MassChangeRev" + s, ValueToString(MassChangeRev[p]));
        Key(lines, "MassChangeAdd" + s, ValueToString(MassChangeAdd[p]));
        Key(lines, "MeasuresSum" + s, PairToString(MeasuresSum[p]));
        for (int k = 0; k < 6; ++k)
            Key(lines, "UAim" + Num(k) + "_" + s, PairToString(UAim[k][p]));
    }
    const int planes = ActivePlaneCount(Frame_RunManager);
    for (int l = 0; l < planes; ++l) {
        const int p = PlaneMapping[l];
        Key(lines, "MeasureCount" + PlaneSuffix(p),
            ValueToString(static_cast<int>(Measures[p].size())));
    }
    for (int l = 0; l < planes; ++l) {
        const int p = PlaneMapping[l];
        WriteCorrectionMeasures(lines, MeasurePrefix(*this), PlaneSuffix(p), Measures[p]);
    }
}

void BalanceRunT::Load(const UnicodeString& section) {
    TFrame_RunManager* manager = Frame_RunManager;
    TMemIniFile* ini = manager ? manager->LoadingFile : nullptr;
    if (!ini)
        return;
    const int version = FileVersion(ini);
    ConfigIOT config(ini, section);
    auto suffix = [&](int p, int i) {
        return version < PlaneKeyVersion ? PlaneSuffix(p) + "_Ch" + Num(i) : PlaneSuffix(p);
    };

    const int measuredPlanes = config.Read("MeasuredPlanes", MeasuredPlanes);
    if (measuredPlanes == 1 || measuredPlanes == 2)
        MeasuredPlanes = measuredPlanes;

    // Only a mapping that names both planes once is taken; the per-plane
    // arrays are indexed by it.
    const int before[2] = {PlaneMapping[0], PlaneMapping[1]};
    int mapping[2] = {before[0], before[1]};
    for (int i = 0; i < 2; ++i) {
        const int p = before[i];
        mapping[p] = config.Read("PlaneMapping" + suffix(p, i), p);
    }
    if ((mapping[0] == 0 && mapping[1] == 1) || (mapping[0] == 1 && mapping[1] == 0)) {
        PlaneMapping[0] = mapping[0];
        PlaneMapping[1] = mapping[1];
    }

    ApplyPlaneMode(*manager, *this);

    const int maxRounds = config.Read("MaxRounds", MaxRounds);
    if (maxRounds >= 0)
        MaxRounds = maxRounds;
    Speed = config.Read("Speed", Speed);
    NormSum = config.Read("NormSum", NormSum);
    const int result = config.Read("CalculationResult", 0);
    CalculationResult = result >= 0 && result <= 3 ? result : 0;

    // The planes the run measured: a window that could not take on the
    // second plane still gets the run's values of it.
    for (int l = 0; l < RunPlaneCount(*this); ++l) {
        const int p = PlaneMapping[l];
        const UnicodeString t = suffix(p, l);
        VibVectors[p].clear();
        const UnicodeString vectors = config.Read("VibVectors" + t, UnicodeString());
        if (!vectors.IsEmpty()) {
            for (const UnicodeString& part : SplitAtBlanks(vectors))
                VibVectors[p].push_back(config.ToValue(part, Complex()));
            VibVector[p] = config.Read("VibVector" + t, VibVector[p]);
            MaxVector[p] = config.Read("MaxVector" + t, MaxVector[p]);
        } else {
            // No revolutions, no statistics of them: a run read before
            // keeps none of its own.
            VibVector[p] = {};
            MaxVector[p] = {};
        }
        // The mass changes are made before the run is measured, so a run
        // kept while its measurement is still to do has its measures too.
        ReadCorrectionMeasures(&config, ini, MeasurePrefix(*this), t, Measures[p],
                               MeasureUnits(Frame_Unit));
        UPre[p] = config.Read("UPre" + t, UPre[p]);
        UAdd[p] = config.Read("UAdd" + t, UAdd[p]);
        URem[p] = config.Read("URem" + t, URem[p]);
        UCalc[p] = config.Read("UCalc" + t, UCalc[p]);
        MeanVib[p] = config.Read("MeanVib" + t, MeanVib[p]);
        MassChangeRev[p] = config.Read("MassChangeRev" + t, MassChangeRev[p]);
        MassChangeAdd[p] = config.Read("MassChangeAdd" + t, MassChangeAdd[p]);
        MeasuresSum[p] = config.Read("MeasuresSum" + t, MeasuresSum[p]);
        for (int k = 0; k < 6; ++k)
            UAim[k][p] = config.Read("UAim" + Num(k) + "_" + t, UAim[k][p]);
    }

    // Files of the first version kept no predicted vibrations.
    if (version == 100 && IsVibrationAim(Window) && Group == 1 && Index < MeasuredPlanes &&
        !VibVectors[0].empty())
        CalculateVibrations(true);

    RunT::Load(config);
}

// -------------------------------------------------------------- the job

void TFrame_RunManager::SaveRuns(TStringList* lines) const {
    if (!lines)
        return;
    lines->Add("[Runs]");
    Key(lines, "BalanceRunCount", ValueToString(static_cast<int>(Runs.size())));
    lines->Add("[SpeedCheckRun]");
    if (SpeedCheckRun) {
        SpeedCheckRun->Save(lines);
    } else {
        // A job not started yet: a pending speed check without stages.
        Key(lines, "Group", ValueToString(0));
        Key(lines, "Index", ValueToString(0));
        Key(lines, "State", ValueToString(0));
        Key(lines, "Visible", ValueToString(true));
        Key(lines, "RevFrequencies", UnicodeString());
        Key(lines, "MaxStage", ValueToString(0));
    }
    for (std::size_t n = 0; n < Runs.size(); ++n) {
        lines->Add("[BalanceRun_" + Num(static_cast<int>(n)) + "]");
        Runs[n]->Save(lines);
    }
}

int TFrame_RunManager::UnstatedPlaneCount(TMemIniFile* ini) {
    int method = 0;
    if (!ini || TryStrToInt(ini->ReadString("Rotor", "BalanceMethod", ""), method))
        return 0;
    return LastRunPlaneCount(ini);
}

int TFrame_RunManager::LastRunPlaneCount(TMemIniFile* ini) {
    const int n = LastRunSection(ini);
    if (n < 0)
        return 0;
    ConfigIOT config(ini, "BalanceRun_" + Num(n));
    return config.Read("MeasuredPlanes", 0);
}

int TFrame_RunManager::LoadRuns(TMemIniFile* ini) {
    if (!ini)
        return 0;
    ResetRuns();
    LoadingFile = ini;
    // The job takes the plane mode its last run went on with before it
    // builds any run: a damaged run before it would otherwise build the
    // runs after it, and the speed check's data sets, in another mode than
    // the job written from them is read in.
    if (const int n = LastRunSection(ini); n >= 0) {
        ConfigIOT config(ini, "BalanceRun_" + Num(n));
        ApplySectionPlaneMode(*this, config, FileVersion(ini));
    }

    if (SpeedCheckRun) {
        ConfigIOT config(ini, "SpeedCheckRun");
        SpeedCheckRun->Load(config);
    }

    ConfigIOT runs(ini, "Runs");
    const int count = runs.Read("BalanceRunCount", 0);
    int refused = 0;
    if (count > 0) {
        const std::vector<int> present = PresentRunSections(ini, count);
        refused = count - static_cast<int>(present.size());
        for (int n : present) {
            const UnicodeString name = "BalanceRun_" + Num(n);
            ConfigIOT config(ini, name);
            const int g = config.Read("Group", -1);
            const int i = g < 0 ? -1 : config.Read("Index", -1);
            if (!NamesBalanceRun(g, i) || !FitsTheJob(*this, g, i)) {
                ++refused;
                continue;
            }
            AddRun(g, i);
            if (auto* run = dynamic_cast<BalanceRunT*>(FindRunByGroupIndex(g, i))) {
                KeepWrittenResultStage(*run, config);
                run->Load(name);
            }
        }
        // A file that names a run twice may have read an earlier run last;
        // the job goes on in the plane mode of its last run.
        if (!Runs.empty())
            ApplyPlaneMode(*this, *Runs.back());
        FocusLastVisibleRow(cxTreeList_Runs.get());
        // Older files kept no result stages for the runs of a vibration aim:
        // those runs go on with balancing, whatever their result recommends.
        if (FileVersion(ini) < PlaneKeyVersion && IsVibrationAim(Window)) {
            for (int r = 0; r < PlaneCount; ++r) {
                RunT* run = GetRun(r);
                RunStageT* result = run ? run->GetStage(2) : nullptr;
                auto* side =
                    result ? dynamic_cast<TFrame_SidePanelBalanceResult*>(result->SidePanel.get())
                           : nullptr;
                if (!side || !side->Button_Continue)
                    break;
                side->Button_Continue->SetChecked(true);
                result->SetDone();
            }
        }
    }
    LoadingFile = nullptr;
    return refused;
}
