// The signal text files of the mode windows (spectra and time data as
// columns of numbers) and the rule for the event file names a storage file
// may carry.
#pragma once

#include "SysUtils.h"
#include "UnicodeString.h"

#include <cstdio>
#include <string>
#include <vector>

class TForm_PellamMulti;

// Whether a name read from a storage file or a remark is a bare event file
// name, "Event_<n>.dat" (fft false) or "Event_<n>_fft.dat" (fft true), with
// n decimal digits: no folder, drive or "..", so that resolved inside the
// storage folder it stays there.
bool IsStoredEventFileName(const UnicodeString& name, bool fft);
bool IsStoredEventFileName(const UnicodeString& name);
// The number n of a name "Event_<n><suffix>" (any folder before it), 0 when
// the name has no such number.
int EventFileNumber(const UnicodeString& name, const UnicodeString& suffix);

// Writes text with every line ending in CR LF, as the signal and event text
// files keep them; whether all of it was written.
bool WriteCrLfText(std::FILE* file, const std::string& text);

// Opens path (truncated) into *file, writes the byte-order mark, the
// sample-rate line and the column heads: the first "%s" of columnHeads gets
// "bei Frequenz", every further one "Messwert". 0; -105 when *file is already
// set (the heads are written into it all the same); -102 when the window's
// storage folder cannot be created or the file cannot be opened. Numbers take
// the decimal separator of fs.
int WriteSignalTextFile(TForm_PellamMulti* window, std::FILE** file, const UnicodeString& path,
                        const UnicodeString& columnHeads, double sampleRate, int columns,
                        const TFormatSettings& fs = UserFormatSettings());
// rowCount lines of the first-column value ("%+.7e", advanced by step per
// line) and columnCount values ("\t%+.4e"); 0, or -102 when a write failed.
int WriteSpectrumLines(std::FILE* file, float** columns, int columnCount, int rowCount,
                       double first, double step, const TFormatSettings& fs = UserFormatSettings());
// The same, continuing *first, which is left past the rows written (also
// after a failure).
int WriteSpectrumLinesContinued(std::FILE* file, float** columns, int columnCount, int rowCount,
                                double* first, double step,
                                const TFormatSettings& fs = UserFormatSettings());

// The smallest number from first on (at least 1) whose event files
// ("Event_<n>.dat", "Event_<n>_fft.dat") do not exist in folder (which ends
// in a path delimiter) and that no name in taken carries, so that a new file
// never replaces one that is kept.
int FreeEventNumber(const UnicodeString& folder, int first,
                    const std::vector<UnicodeString>& taken = {});

// Flushes *file, cuts it to length bytes, closes it and empties the slot:
// 0, -1 when the cut failed, -105 when the slot holds no stream.
int CloseTruncatedFile(std::FILE** file, long length);
