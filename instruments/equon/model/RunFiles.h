// The runs of a balancing job as sections of its history file: every run
// with its stages, measurements and results as key=value lines, and the
// reading that rebuilds the job from them.
#pragma once

#include "Classes.h"
#include "IniFiles.h"
#include "Inihelper.h"
#include "UnicodeString.h"

class RunT;
class BalanceRunT;
class TFrame_RunManager;
class SpeedCheckCollectionT;

// The speed-check run as the run files see it: its workflow item (null
// while the job has none) and the data sets it collected (null: none).
struct SpeedCheckRunFileT {
    RunT* Run = nullptr;
    SpeedCheckCollectionT* Sets = nullptr;
};

// The keys of every run: group, index, state, row visibility, revolution
// frequencies and the keys of its stages.
void SaveRun(const RunT& run, TStringList* lines);
// Reads those keys back; the stages read are created and their states
// applied through their setters, so that the stages hand over as they did.
void LoadRun(RunT& run, ConfigIOT& config);

// The run keys followed by the measurement and the results of every plane
// in the order of the plane mapping.
void SaveBalanceRun(const BalanceRunT& run, const TFrame_RunManager& manager, TStringList* lines);
// Reads the named section of the manager's loading file into the run.
void LoadBalanceRun(BalanceRunT& run, TFrame_RunManager& manager, const UnicodeString& section);

// The run keys and, once the speed check is done or discarded, the data
// sets of the planes in use.
void SaveSpeedCheckRun(const SpeedCheckRunFileT& speedCheck, int planeCount, TStringList* lines);
void LoadSpeedCheckRun(SpeedCheckRunFileT& speedCheck, int planeCount, ConfigIOT& config);

// "[Runs]", "[SpeedCheckRun]" and one "[BalanceRun_n]" per run of the list.
void SaveRuns(const TFrame_RunManager& manager, TStringList* lines,
              const SpeedCheckRunFileT* speedCheck = nullptr);
// Replaces the job by the runs of the file. The file stays the caller's and
// is only read; a missing or damaged key keeps the value it would have had.
void LoadRuns(TFrame_RunManager& manager, TMemIniFile* ini,
              SpeedCheckRunFileT* speedCheck = nullptr);
