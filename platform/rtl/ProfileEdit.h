// In-place edits of ini files, one key at a time, as the original platform's
// profile functions make them: a changed key changes its own line, a new key
// goes after the last line of its section, a new section is appended at the
// end of the file, and every other line keeps its text and line break.
// Sections and keys are found as TMemIniFile finds them: lines trimmed, ";"
// lines are comments, letter case ignored, the first match wins.
//
// Encoding: a file keeps the encoding its byte-order mark gives. A file
// without one is Windows-1252; when the new text holds a character that code
// page cannot hold, the whole file becomes UTF-8 with a byte-order mark. A new
// file follows the same rule.
//
// Every rewrite writes a temporary file beside the target and renames it over
// the old one, so a failed write leaves the old file whole. A read-only file
// is never replaced. Each call returns false on failure and then puts a
// one-line message into *error when error is given.
#pragma once

#include "TextFile.h"
#include "UnicodeString.h"

#include <string_view>
#include <utility>
#include <vector>

using ProfileLines = std::vector<std::pair<UnicodeString, UnicodeString>>;

// Every character has a single byte in Windows-1252.
bool IsCp1252Text(std::u16string_view text);
// The file exists and carries no write permission for its owner (the
// read-only attribute), or the process may not write it.
bool IsReadOnlyFile(const UnicodeString& fileName);

// Sets key=value in section; the file is created when it is missing. Section,
// key and value must not hold line breaks, section and key must not be empty.
bool ProfileWriteString(const UnicodeString& fileName, const UnicodeString& section,
                        const UnicodeString& key, const UnicodeString& value,
                        UnicodeString* error = nullptr);
// The same, but the whole file is written in enc (UTF encodings with their
// byte-order mark; Windows-1252 still turns into UTF-8 when it cannot hold
// the text).
bool ProfileWriteString(const UnicodeString& fileName, const UnicodeString& section,
                        const UnicodeString& key, const UnicodeString& value, TextEncoding enc,
                        UnicodeString* error = nullptr);
// Removes every occurrence of the section with all its lines. A missing file
// or section is no failure, and nothing is written then.
bool ProfileEraseSection(const UnicodeString& fileName, const UnicodeString& section,
                         UnicodeString* error = nullptr);
// The key lines of the section, of all its occurrences in file order: the key
// trimmed, the value everything after the first "=" as it stands. A missing
// file gives no lines; a file that cannot be read is a failure.
bool ProfileReadSection(const UnicodeString& fileName, const UnicodeString& section,
                        ProfileLines& lines, UnicodeString* error = nullptr);
