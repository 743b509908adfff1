// The run manager of a balancing job, as far as the runs and the balancing
// calculation use it: the run list with its tree, the plane count, the
// neighbour lookups and the choice of the equation rows.
#pragma once

#include <complex>
#include <initializer_list>
#include <memory>
#include <vector>

class TcxTreeListColumn;
class TCanvas;
class TImageList;
struct TRect;

class TForm_Equon;
class TcxTreeList;
class TMemIniFile;
class TStringList;
class TcxTreeListNode;
class RunT;
class BalanceRunT;
class ProcedureItemT;
enum class ProcedureItemStateT : int;

// True for a run whose own state is none of the listed ones, and for a
// missing run.
class FindRunByStatesExclude {
public:
    FindRunByStatesExclude(std::initializer_list<ProcedureItemStateT> states) : states_(states) {}
    bool operator()(const RunT* run) const;

private:
    std::vector<ProcedureItemStateT> states_;
};

// True for a run without a stage of that index, or whose stage of that
// index is in none of the listed states.
class FindRunByStageStatesExclude {
public:
    FindRunByStageStatesExclude(int stage, std::initializer_list<ProcedureItemStateT> states)
        : stage_(stage), states_(states) {}
    bool operator()(const RunT* run) const;

private:
    int stage_;
    std::vector<ProcedureItemStateT> states_;
};

// One equation row of the balancing calculation: a run's mean vibration and
// the unbalance added to the rotor when it was measured, per plane number.
struct EquationElementT {
    std::complex<double> Vib[2];
    std::complex<double> Unb[2];
};

class TFrame_RunManager {
public:
    explicit TFrame_RunManager(TForm_Equon* window);
    ~TFrame_RunManager();

    // Deletes every run and starts a new job: the speed check, the group
    // "Testläufe" with the initial run, the hidden group "Kontrollmessläufe";
    // the initial run's first stage takes the focus.
    void ResetRuns();
    // Replaces the run and every run after it by a new run of the same
    // group and index; the initial run starts a new job.
    void RecreateRun(RunT* run);
    // Starts the measurement of the selected run; runs after it go.
    void StartSelectedRun();
    // Takes the job's plane count (1 or 2) from the window; runs whose
    // measurement is still pending measure that many planes.
    void SetPlaneCount(int count);

    // Per-plane changes of the window, passed to every balance run.
    // A plane's input changed (code 0: input or validity, 1 gain, 2
    // underload, 3 overload): every balance run shows it.
    void ForEachRunSet(int plane, int code);
    void ForEachRunSet2(int plane, bool visible);
    void NotifyAngleConventionChanged(int plane);
    void NotifyFixedPositionsOn(int plane);
    void NotifyFixedPositionsOff(int plane);
    void NotifyFixedPositionCountChanged(int plane, int count);
    void UpdateUnits();
    void UpdateRunSettings();
    // Every test run (group 1, index above 0) offers its test-mass advice
    // anew from the current settings.
    void UpdateTestRuns();
    // The edit buttons of the check runs' side panels on or off.
    void SetCheckRunsEditable(bool editable);

    // Handlers of the run tree.
    void cxTreeList_RunsCanFocusNode(TcxTreeList* sender, TcxTreeListNode* node, bool& allow);
    void cxTreeList_RunsFocusedNodeChanged(TcxTreeListNode* previous, TcxTreeListNode* node);
    void cxTreeList_RunsCustomDrawDataCell(TCanvas& canvas, TcxTreeListNode* node,
                                           TcxTreeListColumn* column, const TRect& rect,
                                           bool& done);

    RunT* GetRun(int n) const;
    // The selected run when it is a balance run.
    BalanceRunT* GetSelectedBalanceRun() const;
    RunT* GetNextRun(const RunT* run) const;
    RunT* GetPreviousRun(const RunT* run) const;
    // The first run that is neither done nor discarded, else the last run.
    RunT* FindCurrentRun() const;
    int GetCurrentRunPhase() const;
    // Creates the run that follows the selected run; nothing without one.
    void CreateNextRun();
    // The row of the run of that group and index, created when missing;
    // null when the pair names no balance run.
    TcxTreeListNode* AddRun(int group, int index);
    // Group 0 index 0: the speed-check run; group 1 or 2: the first run of
    // the list with that group and index.
    RunT* FindRunByGroupIndex(int group, int index) const;
    // The last run of the unbroken sequence of measured runs from the start.
    BalanceRunT* FindCurrentBalanceRun() const;
    bool CanChangePlaneChoice() const;
    // Whether a run after it already has a measurement.
    bool HasMeasuredRunAfter(const RunT* run) const;
    // Destroys every run after it; nothing for a run not in the list.
    void DeleteRunsAfter(const RunT* run);
    // Sets every run's UPre from the run before it.
    void PropagatePreviousUnbalance();
    // Chooses at most n runs for the calculation; available is the number
    // of runs the choice had.
    void CollectEquations(int n, int& available, std::vector<EquationElementT>& elements);
    // Whether the mean vibration of the run at position k lies apart from
    // the initial run's in the plane, measured against their spreads.
    bool IsVectorSeparated(int k, int plane);
    // "[Runs]", "[SpeedCheckRun]" and one "[BalanceRun_" + n + "]" per run
    // of the list, appended to the lines.
    void SaveRuns(TStringList* lines) const;
    // Replaces the job by the runs of the file. The file stays the caller's
    // and is only read; a missing or damaged key keeps its value. The result
    // is the number of runs the file counts that were not read: a section
    // missing or naming no run that follows the job.
    int LoadRuns(TMemIniFile* ini);
    // The plane count of a file that does not state its plane mode (no
    // integer "BalanceMethod" in its section "Rotor"): the one its job went
    // on with, "MeasuredPlanes" of the last run section that names a balance
    // run and holds 1 or 2. 0 when the file states it or no section does.
    static int UnstatedPlaneCount(TMemIniFile* ini);
    // "MeasuredPlanes" of the file's last run section that names a balance
    // run and holds 1 or 2; 0 when none does.
    static int LastRunPlaneCount(TMemIniFile* ini);
    // The plane number of active plane i (0 or 1).
    int ActivePlane(int i) const;

    TForm_Equon* Window;
    int PlaneCount = 1;
    // How far apart two mean vectors must lie, in units of their summed
    // spreads, to count as different (the main parameters' default until
    // they carry it).
    double VectorSeparation = 5.0;
    // The history file being read; null outside reading.
    TMemIniFile* LoadingFile = nullptr;
    std::unique_ptr<TcxTreeList> cxTreeList_Runs;
    // "Messlauf" and "Erledigt"; the tree holds them.
    TcxTreeListColumn* cxCol_Run = nullptr;
    TcxTreeListColumn* cxCol_Ready = nullptr;
    // Picture k shows the item state k.
    std::unique_ptr<TImageList> cxImageList_Doc;
    // The run or stage of the focused row; not owned.
    ProcedureItemT* FocusedItem = nullptr;
    // The speed check (group 0); null while the job has none.
    std::unique_ptr<RunT> SpeedCheckRun;
    // The run whose row (or stage row) is focused; not owned.
    RunT* SelectedRun = nullptr;
    // The group rows "Testläufe" and "Kontrollmessläufe"; the tree holds them.
    TcxTreeListNode* Node_TestRuns = nullptr;
    TcxTreeListNode* Node_CheckRuns = nullptr;
    // In job order: initial run, test runs, check runs.
    std::vector<std::unique_ptr<BalanceRunT>> Runs;

private:
    // Creates the speed-check run for the window; null while this build has
    // no speed-check run kind.
    std::unique_ptr<RunT> CreateSpeedCheckRun();
    // Destroys the runs from position `from` of the list on (and the
    // speed-check run too when asked), keeping the focus handler away from
    // rows and items that are going.
    void DestroyRuns(std::size_t from, bool speedCheckToo);
    // After runs were destroyed: forgets the items that went and follows
    // the row the tree focused meanwhile.
    void FollowFocus();
    template <class F> void ForEachBalanceRun(F f) {
        for (const auto& run : Runs)
            f(*run);
    }

    // The focused row as this manager last saw it.
    TcxTreeListNode* focusedRow_ = nullptr;
    int destroying_ = 0;
};
