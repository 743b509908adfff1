// The sensor database file as both the manager and the setup tool handle it:
// the names of its sections, the sanity check of its counts and the rule by
// which its text is encoded.
#pragma once

#include "IniFiles.h"
#include "TextFile.h"
#include "UnicodeString.h"

// Counts beyond this mark a sensor file as corrupt.
inline constexpr int MaxSensorFileCount = 10000;

enum class CountState { Missing, Valid, Corrupt };

// A count key: Missing (count 0) when absent or empty, Corrupt (count 0) when
// its value is no integer or lies outside 0 ... MaxSensorFileCount.
CountState ReadSensorFileCount(const TMemIniFile& ini, const UnicodeString& section,
                               const UnicodeString& key, int& count);

// The first line (from 1) of the file that the ini reader drops although it
// is neither blank nor a comment: one without "=" or before every section;
// 0 when every line is read. Throws EFOpenError when the file cannot be read.
int FirstUnreadSensorFileLine(const UnicodeString& path);

// The number (from 1) of the file's last line when it holds text that no line
// break ends, as a file cut inside that line leaves it, and in section the
// name of the section it stands in (empty before the first); 0 when the file
// ends with a line break or blanks. Every writer ends each line. Throws
// EFOpenError when the file cannot be read.
int UnendedLastSensorFileLine(const UnicodeString& path, UnicodeString& section);

// Why the read file is no sensor database of any layout, empty when it is
// one: every layout has a [General] section with a GroupCount, and a
// MajorVersion, where present, is a whole number from 0.
UnicodeString SensorFileHeaderDefect(const TMemIniFile& ini);

// "G" and the group index.
UnicodeString SensorGroupSection(int group);
// "G", the group index, "_S" and the sensor index within the group.
UnicodeString SensorRecordSection(int group, int sensor);

// Windows-1252 (one byte per character) when that code page holds every
// character of the text, otherwise UTF-8, which is written with a byte-order
// mark so that readers can tell the two apart.
TextEncoding SensorFileEncoding(const UnicodeString& text);

// Writes the text as the whole file in that encoding. The old file is
// replaced only once the new one is complete (a temporary file beside it,
// then a rename). Throws EFOpenError / EWriteError; the old file then stays.
void SaveSensorFileText(const UnicodeString& path, const UnicodeString& text);
