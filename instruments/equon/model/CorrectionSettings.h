// The measures of a plane as ini sections, one per measure, and the mass
// lists a mass-list measure carries inside its section.
#pragma once

#include "Classes.h"
#include "Correction.h"
#include "CorrectionMasslist.h"
#include "IniFiles.h"
#include "Inihelper.h"

#include <memory>
#include <vector>

using CorrectionListT = std::vector<std::unique_ptr<CorrectionT>>;

// A new measure of the kind CorrectionMode names (0 to 5); none otherwise.
std::unique_ptr<CorrectionT> CreateCorrection(int correctionMode);

// Per measure i (from 0) the line "[" prefix "Measure_" i suffix "]" and the
// measure's settings; the count goes into the caller's own section.
void WriteCorrectionMeasures(TStringList* lines, const UnicodeString& prefix,
                             const UnicodeString& suffix, const CorrectionListT& measures);
// Empties measures and reads them back from the sections counted by
// "MeasureCount" + suffix of section; a section without a known kind gives
// no measure. Only sections the file holds are visited, so a damaged count
// costs nothing.
void ReadCorrectionMeasures(ConfigIOT* section, TMemIniFile* ini, const UnicodeString& prefix,
                            const UnicodeString& suffix, CorrectionListT& measures,
                            const CorrectionUnitsT* units);

// At most this many entries of a stored mass list are read.
inline constexpr int MaxMassListEntries = 100;

void WriteMassList(TStringList* lines, const UnicodeString& prefix, const MassListT& masses);
// Appends the entries stored under prefix; missing keys read as a new
// entry's defaults.
void ReadMassList(ConfigIOT* lines, const UnicodeString& prefix, MassListT& masses);
