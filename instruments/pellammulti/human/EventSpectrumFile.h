// The event spectrum files of the human and ship windows as plain data: the
// two spectra of the three axes of one measurement in seven text columns
// (frequency, then X1, Y1, Z1, X2, Y2, Z2), the file names and numbers, and
// the cut of a file at its last written line. The window members that use
// them live in ModeEventFilesImpl.h.
#pragma once

#include "StorageExport.h"

#include "UnicodeString.h"

#include <cstdio>
#include <string>
#include <vector>

// What a reader keeps of one line: longer lines are skipped.
constexpr int EventSpectrumLineLimit = 149;

// The spectra of one file. lines counts the values of each spectrum (the
// last data line is read but not counted); 0 means the file holds no
// spectrum. Every column holds capacity values, of which the first lines
// are valid.
struct EventSpectrumDataT {
    double sampleRate = 0;
    int lines = 0;
    double lineSpacing = 0;
    int capacity = 0;
    std::vector<float> columns[6];
};

// The data lines a file of fileBytes bytes can hold, with room to spare: a
// data line takes 87 or 88 bytes.
int EventSpectrumCapacity(long long fileBytes);

// Reads a file into data: 0, or 4 when it cannot be opened (data is then
// left as it was). Reads only; the file is neither changed nor removed.
int ReadEventSpectrumData(const UnicodeString& path, EventSpectrumDataT& data);
// The same over the file's bytes; always 0.
int ParseEventSpectrumBytes(const std::string& bytes, EventSpectrumDataT& data);

// The column-head pattern for WriteSignalTextFile: "\n%s f (Hz)" and six
// value heads "\t%s X1 (unit)" ... "\t%s Z2 (unit)", then "\n".
UnicodeString EventSpectrumColumnHeads(const UnicodeString& unit);

// "Event_<n>_fft.dat" in folder (which ends in a path delimiter).
UnicodeString EventSpectrumFileName(const UnicodeString& folder, int n);
// Whether path is a bare event spectrum name right inside folder: the only
// files an erase may delete.
bool IsEventSpectrumFileIn(const UnicodeString& folder, const UnicodeString& path);
