// The sensor database writer: brings a sensor database of an older layout
// into layout version 2, every record read by the sensor class under the
// rules of the version it was stored in, groups and sensors numbered without
// gaps. Also the count checks that decide whether a sensor file may be
// rewritten or merged into at all.
#pragma once

#include "IniFiles.h"
#include "SensorFile.h"
#include "UnicodeString.h"

// The layout version the writer produces.
inline constexpr int SensorDBLayoutVersion = 2;

// Whether the sensor database may be changed: it needs a "GroupCount", and
// that count and the "Count" of every group must be valid, a "MajorVersion"
// a whole number, every line must parse, and a file of the current layout
// must hold every section it counts. False with a one-line reason in error.
// Throws EFOpenError when the file cannot be read again.
bool CheckSensorDatabase(const TMemIniFile& ini, UnicodeString& error);

// Rewrites the sensor database at path in layout version 2. Returns 0 when it
// was rewritten or had to stay as it is (no file, layout 2 or later), -1 when
// it cannot be read, is corrupt, is read-only or cannot be replaced; error
// then says why and the file is left as it was. The new text is written one
// byte per character in Windows-1252, or as UTF-8 with a byte-order mark when
// that code page cannot hold it.
int RewriteSensorDatabase(const UnicodeString& path, UnicodeString& error);
