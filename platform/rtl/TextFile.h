// Whole-file text load and save with the encodings the system's files use:
// a byte-order mark decides, otherwise the system code page (Windows-1252).
#pragma once

#include "SysUtils.h" // NativePath
#include "UnicodeString.h"

#include <string>

enum class TextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

// Decodes file bytes: a UTF-8 (EF BB BF), UTF-16LE (FF FE) or UTF-16BE (FE FF)
// byte-order mark decides and is dropped, else Windows-1252. Malformed input
// never fails (U+FFFD). Returns false only when there are no bytes at all
// (text empty, enc Ansi).
bool DecodeText(const std::string& bytes, std::u16string& text, TextEncoding& enc);
// As above, but bytes without a byte-order mark are decoded as fallback.
bool DecodeText(const std::string& bytes, std::u16string& text, TextEncoding& enc,
                TextEncoding fallback);
// Encodes text; withBom adds the byte-order mark (never for Ansi). Characters
// the code page cannot hold become "?" in Ansi.
std::string EncodeText(const std::u16string& text, TextEncoding enc, bool withBom);

// Reads a whole file and decodes it; enc (optional) receives the encoding
// found. Throws EFOpenError when the file cannot be opened or read.
UnicodeString LoadTextFile(const UnicodeString& fileName, TextEncoding* enc = nullptr);
// Writes text as a whole file. The old file is replaced only once the new one
// is completely written (temp file NAME.XXXXXX beside it, then rename), so a
// failed write leaves it untouched; temp files that a killed save of the same
// name left are removed first. A new file gets 0666 less the umask, a
// replaced one keeps its mode. A name that is a symbolic link is replaced as
// a link (its target stays as it is); another user's link is refused. Throws
// EFOpenError (cannot create, another user's link) / EWriteError.
void SaveTextFile(const UnicodeString& fileName, const UnicodeString& text, TextEncoding enc,
                  bool withBom);

// Raw bytes of a file (EFOpenError when it cannot be opened or read) and the
// safe whole-file replacement used by SaveTextFile.
std::string LoadFileBytes(const UnicodeString& fileName);
void SaveFileBytes(const UnicodeString& fileName, const std::string& bytes);
