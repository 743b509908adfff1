/*
 * Edits ini files as lists of lines, so that whatever an edit does not touch is written back as it
 * was read. Each call works on its own Document: Load reads and splits the file, Classify tells
 * headers and keys apart, the caller changes the line list, and Save encodes it and replaces the
 * file if the bytes differ. Nothing is kept between calls. Exceptions of the library's family
 * thrown while reading or saving the bytes are caught in Load and Save and become a false result
 * with a message.
 */
#include "ProfileEdit.h"

#include "Exceptions.h"
#include "SysUtils.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// text never includes the break, so joining text and eol of all lines gives back the decoded file
// exactly.
struct Line {
    std::u16string text;
    std::u16string eol; // "\r\n", "\n", "\r" or empty for a last line without one
};

// A file split into lines, with what is needed to write it back unchanged.
struct Document {
    bool existed = false;
    // The file as read, kept so that Save can tell whether anything changed.
    std::string bytes;
    TextEncoding encoding = TextEncoding::Ansi;
    std::vector<Line> lines;
};

void SetError(UnicodeString* error, const UnicodeString& text) {
    if (error) {
        *error = text;
    }
}

UnicodeString Quoted(const UnicodeString& fileName) {
    return "\"" + fileName + "\"";
}

// "a\r\nb" becomes "a" with "\r\n" and "b" with no break. A break at the end of the text adds no
// empty line after it, so only the last line can have an empty eol.
std::vector<Line> SplitLines(const std::u16string& text) {
    std::vector<Line> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        char16_t c = text[i];
        if (c != u'\r' && c != u'\n') {
            ++i;
            continue;
        }
        // CR LF must be taken as one break; otherwise each such line would be followed by an extra
        // empty one.
        size_t eolLength = (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
        lines.push_back({text.substr(start, i - start), text.substr(i, eolLength)});
        i += eolLength;
        start = i;
    }
    if (start < text.size()) {
        lines.push_back({text.substr(start), std::u16string()});
    }
    return lines;
}

bool Load(const UnicodeString& fileName, Document& doc, UnicodeString* error) {
    std::string path = NativePath(fileName);
    struct stat st {};
    if (path.empty()) {
        SetError(error, "No file name given.");
        return false;
    }
    // A missing file is a success with an empty document and existed false, which lets a write
    // create it and a read return no lines.
    if (::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
        doc = Document{};
        return true;
    }
    try {
        doc.bytes = LoadFileBytes(fileName);
    } catch (const Exception& e) {
        SetError(error, e.Message);
        return false;
    }
    doc.existed = true;
    std::u16string text;
    DecodeText(doc.bytes, text, doc.encoding, TextEncoding::Ansi);
    doc.lines = SplitLines(text);
    return true;
}

// The line break new lines get: the file's first one, else CR LF.
std::u16string DefaultEol(const Document& doc) {
    for (const Line& line : doc.lines) {
        if (!line.eol.empty()) {
            return line.eol;
        }
    }
    return u"\r\n";
}

bool Save(const UnicodeString& fileName, const Document& doc, TextEncoding enc,
          UnicodeString* error) {
    // Checked up front because renaming a new file over the old one needs write permission on the
    // directory, not on the file, and would replace a read-only file. It also comes before the
    // comparison below, so a read-only file fails even when the edit changes nothing.
    if (doc.existed && IsReadOnlyFile(fileName)) {
        SetError(error, "The file " + Quoted(fileName) + " is read-only.");
        return false;
    }
    std::u16string text;
    for (const Line& line : doc.lines) {
        text += line.text;
        text += line.eol;
    }
    if (enc == TextEncoding::Ansi && !IsCp1252Text(text)) {
        enc = TextEncoding::Utf8;
    }
    // The UTF encodings get a byte-order mark, without which the next Load would decode the file
    // as Windows-1252.
    std::string bytes = EncodeText(text, enc, enc != TextEncoding::Ansi);
    // Compared after encoding, so a mere change of encoding still counts as a change, while
    // setting a key to the value it already has leaves the file alone.
    if (doc.existed && bytes == doc.bytes) {
        return true;
    }
    try {
        SaveFileBytes(fileName, bytes);
    } catch (const Exception& e) {
        SetError(error, e.Message);
        return false;
    }
    return true;
}

// Parsed view of one line, with the rules TMemIniFile reads by.
struct LineKind {
    bool header = false;
    bool key = false;
    UnicodeString name; // section or key name, trimmed
    // Zero-based position of "=" in the untrimmed line; meaningful only when key is true.
    std::u16string::size_type eq = 0;
};

LineKind Classify(const std::u16string& text) {
    LineKind kind;
    UnicodeString line = UnicodeString(text).Trim();
    if (line.IsEmpty() || line[1] == u';') {
        return kind;
    }
    if (line[1] == u'[' && line[line.Length()] == u']') {
        kind.header = true;
        kind.name = line.SubString(2, line.Length() - 2).Trim();
        return kind;
    }
    // Searches the untrimmed text so that eq fits Line::text. For "  Key = 5" eq is 6 and the name
    // "Key"; in the trimmed line it would be 4 and cut the value in the wrong place.
    auto eq = text.find(u'=');
    if (eq != std::u16string::npos) {
        kind.key = true;
        kind.name = UnicodeString(text.substr(0, eq)).Trim();
        kind.eq = eq;
    }
    return kind;
}

bool HasLineBreak(const UnicodeString& s) {
    return s.u16().find_first_of(u"\r\n") != std::u16string::npos;
}

bool WriteString(const UnicodeString& fileName, const UnicodeString& section,
                 const UnicodeString& key, const UnicodeString& value, const TextEncoding* forced,
                 UnicodeString* error) {
    // A line break inside any part would be split into separate lines by the next Load.
    if (section.Trim().IsEmpty() || key.Trim().IsEmpty() || HasLineBreak(section) ||
        HasLineBreak(key) || HasLineBreak(value)) {
        SetError(error, "Invalid section, key or value for " + Quoted(fileName) + ".");
        return false;
    }
    Document doc;
    if (!Load(fileName, doc, error)) {
        return false;
    }
    const UnicodeString wantedSection = section.Trim();
    const UnicodeString wantedKey = key.Trim();
    const std::u16string newLine = (wantedKey + "=" + value).u16();

    // The key may sit in any occurrence of the section (the reader merges
    // them, first key wins); a new key goes into the first occurrence.
    bool inSection = false;
    // True only within the first occurrence of the section; insertAfter moves only there, while
    // the search for the key goes on through later ones.
    bool inFirst = false;
    long firstHeader = -1;
    long insertAfter = -1;
    long found = -1;
    for (size_t i = 0; i < doc.lines.size() && found < 0; ++i) {
        LineKind kind = Classify(doc.lines[i].text);
        if (kind.header) {
            inSection = SameText(kind.name, wantedSection);
            inFirst = inSection && firstHeader < 0;
            if (inFirst) {
                firstHeader = static_cast<long>(i);
                insertAfter = firstHeader;
            }
            continue;
        }
        if (!inSection) {
            continue;
        }
        // Blank lines do not move the insertion point, comments do. With "[A]", "x=1", an empty
        // line and "[B]", a new key of A goes between "x=1" and the empty line.
        if (inFirst && !UnicodeString(doc.lines[i].text).Trim().IsEmpty()) {
            insertAfter = static_cast<long>(i);
        }
        if (kind.key && SameText(kind.name, wantedKey)) {
            found = static_cast<long>(i);
        }
    }

    const std::u16string eol = DefaultEol(doc);
    if (found >= 0) {
        // Only the text is replaced, so the line keeps its own break, or the lack of one at the
        // end of the file.
        doc.lines[static_cast<size_t>(found)].text = newLine;
    } else if (firstHeader >= 0) {
        Line& before = doc.lines[static_cast<size_t>(insertAfter)];
        // Happens when the section ends the file without a break; the new key would otherwise run
        // on in the same line. The reference must not be used after the insert, which can move the
        // lines.
        if (before.eol.empty()) {
            before.eol = eol;
        }
        doc.lines.insert(doc.lines.begin() + insertAfter + 1, Line{newLine, eol});
    } else {
        if (!doc.lines.empty() && doc.lines.back().eol.empty()) {
            doc.lines.back().eol = eol;
        }
        doc.lines.push_back({(UnicodeString("[") + wantedSection + "]").u16(), eol});
        doc.lines.push_back({newLine, eol});
    }
    return Save(fileName, doc, forced ? *forced : doc.encoding, error);
}

} // namespace

bool IsCp1252Text(std::u16string_view text) {
    // A character the code page lacks does not survive the round trip: "€" comes back unchanged,
    // "ł" does not.
    return Cp1252ToUtf16(Utf16ToCp1252(text)) == text;
}

bool IsReadOnlyFile(const UnicodeString& fileName) {
    std::string path = NativePath(fileName);
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        return false;
    }
    // The owner's write bit is tested on its own because access() grants root write permission
    // whatever the mode bits say.
    return (st.st_mode & S_IWUSR) == 0 || ::access(path.c_str(), W_OK) != 0;
}

bool ProfileWriteString(const UnicodeString& fileName, const UnicodeString& section,
                        const UnicodeString& key, const UnicodeString& value,
                        UnicodeString* error) {
    return WriteString(fileName, section, key, value, nullptr, error);
}

bool ProfileWriteString(const UnicodeString& fileName, const UnicodeString& section,
                        const UnicodeString& key, const UnicodeString& value, TextEncoding enc,
                        UnicodeString* error) {
    return WriteString(fileName, section, key, value, &enc, error);
}

bool ProfileEraseSection(const UnicodeString& fileName, const UnicodeString& section,
                         UnicodeString* error) {
    Document doc;
    if (!Load(fileName, doc, error)) {
        return false;
    }
    const UnicodeString wanted = section.Trim();
    std::vector<Line> kept;
    bool inSection = false;
    bool erased = false;
    for (Line& line : doc.lines) {
        LineKind kind = Classify(line.text);
        if (kind.header) {
            inSection = SameText(kind.name, wanted);
        }
        // Everything from a matching header up to the next header goes, comments and blank lines
        // included. Lines before the first header are kept, as inSection starts false.
        if (inSection) {
            erased = true;
        } else {
            kept.push_back(std::move(line));
        }
    }
    if (!erased) {
        // Returns before Save, so a missing section is no error even in a read-only file. The
        // lines moved into kept are simply dropped.
        return true;
    }
    doc.lines = std::move(kept);
    return Save(fileName, doc, doc.encoding, error);
}

bool ProfileReadSection(const UnicodeString& fileName, const UnicodeString& section,
                        ProfileLines& lines, UnicodeString* error) {
    // Cleared before loading, so the caller gets no old lines when the call fails.
    lines.clear();
    Document doc;
    if (!Load(fileName, doc, error)) {
        return false;
    }
    const UnicodeString wanted = section.Trim();
    bool inSection = false;
    for (const Line& line : doc.lines) {
        LineKind kind = Classify(line.text);
        if (kind.header) {
            inSection = SameText(kind.name, wanted);
        } else if (inSection && kind.key) {
            // A repeated key is listed each time, so a caller that wants the value TMemIniFile
            // would find must take the first. The blanks around the value stay, which TMemIniFile
            // trims. For "Key=" the substring starts at the end of the text and is empty.
            lines.emplace_back(kind.name, UnicodeString(line.text.substr(kind.eq + 1)));
        }
    }
    return true;
}
