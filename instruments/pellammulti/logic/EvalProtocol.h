// Text protocols of the daily exposures built in the evaluation tree: the
// lines of one daily exposure (also printed by the report) and the protocol
// file of the marked or of all daily exposures.
#pragma once

#include "Classes.h"
#include "EvalNodes.h"
#include "SysUtils.h"
#include "UnicodeString.h"

// Instrument types of the whole-body (160 to 162) and hand-arm (140, 141)
// windows.
bool IsWholeBodyType(int instrumentType);
bool IsHandArmType(int instrumentType);

// Exposure action and limit values (m/s²). Whole-body: the limit depends on
// the axis, see WholeBodyAxisLimitValue and WholeBodyLimitValue.
constexpr double HandArmActionValue = 2.5;
constexpr double HandArmLimitValue = 5.0;
constexpr double WholeBodyActionValue = 0.5;
constexpr double WholeBodyLimitValueXY = 1.15;
constexpr double WholeBodyLimitValueZ = 0.8;

// The axis (0 X, 1 Y, 2 Z) that governs a whole-body daily exposure or
// activity formed from its measurements' totals: every measurement below it
// with a value has axis rows, and the axis with the largest value (the first
// of equal ones) is the same for all. -1 when that is not so or no
// measurement has a value. A per-axis node holds each axis against its own
// limit instead.
int GoverningAxis(const EvalNodeT& node);
// 1.15 m/s² when X or Y governs, else (Z or not known) 0.8 m/s².
double WholeBodyLimitValue(const EvalNodeT& node);
// The limit value of one axis: 1.15 m/s² for X and Y, 0.8 m/s² for Z.
double WholeBodyAxisLimitValue(int axis);

// German key of a daily exposure's rating: "gut", "akzeptabel" or
// "schlecht"; a whole-body day evaluated per axis rates each axis against
// its limit, one of mixed total kinds is "unbewertet".
const char* DailyExposureRatingKey(int instrumentType, const EvalNodeT& day);

// Daily exposure times (s) at which an activity alone reaches the action
// value (good) and the limit value (acceptable); both at most 24 h, per axis
// the earliest. False (both 0) for an activity of mixed total kinds, which
// has no such times.
bool PermissibleExposureTimes(int instrumentType, const EvalNodeT& activity, double& good,
                              double& acceptable);

// Appends the lines of a daily exposure; nothing for another node or none.
void WriteDailyExposureProtocol(int instrumentType, const EvalNodeT* node, TStringList& lines,
                                const TFormatSettings& fs = UserFormatSettings());

// Writes the daily exposure of the focused row (none: all of them) into a
// UTF-8 file with byte order mark and CR LF line ends. Appends ".txt" to a
// name without extension and makes missing folders. An existing file is
// replaced only once the new one is completely written. 0, or -102 on any
// error (the old file then untouched).
int WriteEvaluationProtocol(const EvalTreeT& tree, const EvalRowT* focused, UnicodeString& fileName,
                            const TFormatSettings& fs = UserFormatSettings());
