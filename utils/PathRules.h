// Path rules shared by the directory, file and stream utilities. A path that
// starts with "/" or "\" is rooted; a drive-letter path ("C:...") is foreign:
// rooted, never expanded and never created.
#pragma once

#include "SysUtils.h"
#include "UnicodeString.h"

namespace PathRules {

bool IsDrivePath(const UnicodeString& path);
bool IsRootedPath(const UnicodeString& path);
// Whether the path holds a control character (C0, DEL or C1), which no
// path the system writes or a user types contains.
bool HasControlCharacters(const UnicodeString& path);
// Whether name names a file directly inside a directory it is joined to:
// not empty, not "." or "..", and free of path separators ("/", "\\", the
// drive colon), wildcards ("*", "?") and the other characters no file name
// holds ('"', '<', '>', '|', control characters).
bool IsBareFileName(const UnicodeString& name);
// "\" written as "/".
using ::SlashPath;
// Absolute form against the current directory, with "/" separators and "."
// and ".." resolved; a trailing "/" stays. Empty and drive paths stay as they
// are.
UnicodeString ExpandPath(const UnicodeString& path);
// A relative path taken below base, with "/" separators: "." and ".." are
// resolved within path, and a ".." never climbs above base (as at the root),
// so the result stays inside it; a trailing "/" stays. Rooted and drive
// paths, and any path against an empty base, stay as they are.
UnicodeString ExpandBelow(const UnicodeString& base, const UnicodeString& path);

} // namespace PathRules
