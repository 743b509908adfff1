// The catalogue of the meter's report variables: 110 indexes that every mode
// shares. Stored templates keep an item's index, so an index never changes
// its meaning; 85 to 88 have no name and print an empty text.
#pragma once

#include "UnicodeString.h"

constexpr int ReportVariableCount = 110;

// How the tree prints an index.
enum class ReportVariableKind { text, list, picture };

// The German name of index, empty for 85 to 88 and outside 0 to 109.
const char* ReportVariableLiteral(int index);
ReportVariableKind ReportVariableKindOf(int index);
// Every named element gets the translation of its name (text domain
// "Multi"); the unnamed ones stay empty.
void FillReportVariableNames(UnicodeString (&names)[ReportVariableCount]);

// The indexes printed as pictures.
constexpr int ReportPictureVariables[] = {42, 77, 78, 79, 104, 105, 106, 107};
