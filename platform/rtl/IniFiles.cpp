/*
 * Parses ini text into sections and keys held in file order, finds them through hash indexes of
 * folded names, and turns the whole content back into text for saving. The typed readers and
 * writers convert to and from text and go through the virtual ReadString and WriteString, so a
 * class that overrides those two covers them as well. Loading and SetStrings both fill the object
 * through Parse; UpdateFile collects its text with GetStrings. sections_ and sectionIndex_
 * describe the same data and must change together, as must a section's keys and its own index.
 * Parse does not keep comments, so loading a file and saving it drops them.
 */
#include "IniFiles.h"

#include "Exceptions.h"
#include "SysUtils.h"

#include <cerrno>
#include <sys/stat.h>

// ---- TCustomIniFile: typed values on top of the text values ----

int TCustomIniFile::ReadInteger(const UnicodeString& section, const UnicodeString& ident,
                                int def) const {
    int value;
    return TryStrToInt(ReadString(section, ident, UnicodeString()), value) ? value : def;
}

void TCustomIniFile::WriteInteger(const UnicodeString& section, const UnicodeString& ident,
                                  int value) {
    WriteString(section, ident, IntToStr(value));
}

bool TCustomIniFile::ReadBool(const UnicodeString& section, const UnicodeString& ident,
                              bool def) const {
    // The default travels through ReadInteger as 1 or 0. "2" and "-1" therefore read as true,
    // while a word such as "yes" is no integer and gives def.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const UnicodeString& section, const UnicodeString& ident,
                               bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

double TCustomIniFile::ReadFloat(const UnicodeString& section, const UnicodeString& ident,
                                 double def) const {
    double value;
    UnicodeString text = ReadString(section, ident, UnicodeString());
    // value has no initial value and is read only after a successful conversion; a missing key and
    // an empty value both give def.
    return !text.IsEmpty() && TryStrToFloat(text, value) ? value : def;
}

void TCustomIniFile::WriteFloat(const UnicodeString& section, const UnicodeString& ident,
                                double value) {
    WriteString(section, ident, FloatToStr(value));
}

// ---- TMemIniFile ----

TMemIniFile::TMemIniFile(const UnicodeString& fileName) : TCustomIniFile(fileName) {
    Load(false, TextEncoding::Utf8);
}

TMemIniFile::TMemIniFile(const UnicodeString& fileName, TextEncoding enc)
    : TCustomIniFile(fileName) {
    Load(true, enc);
}

void TMemIniFile::Load(bool haveEncoding, TextEncoding enc) {
    // Set before the early returns below, so that a missing or empty file already has the encoding
    // UpdateFile will write.
    encoding_ = haveEncoding ? enc : TextEncoding::Utf8;
    std::string path = NativePath(fileName_);
    struct stat st {};
    // Only "does not exist" counts as a new file. Any other stat failure goes on to LoadFileBytes,
    // so that an unreadable file is not mistaken for an empty one and overwritten later.
    if (path.empty() || (::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR))) {
        return; // a new file
    }
    std::string bytes = LoadFileBytes(fileName_);
    std::u16string text;
    TextEncoding found;
    if (!DecodeText(bytes, text, found, haveEncoding ? enc : TextEncoding::Ansi)) {
        return; // an empty file counts as new
    }
    // Frees the raw bytes before parsing, so that they are not held in memory beside the decoded
    // text and the line list.
    bytes = std::string();
    encoding_ = found;
    TStringList lines;
    lines.SetText(UnicodeString(std::move(text)));
    Parse(lines);
}

namespace {

// The name as the index holds it: equal for names that SameText finds equal
// (it compares the full upper case of each character).
std::u16string Folded(const UnicodeString& name) {
    return AnsiUpperCase(name).u16();
}

} // namespace

void TMemIniFile::Section::AddKey(UnicodeString ident, UnicodeString value) {
    // Runs before the push, while keys.size() is still the position of the new key and ident has
    // not been moved from. try_emplace leaves an existing entry alone: after "A=1" and "a=2" both
    // pairs are in keys, but the index still points to position 0.
    index.try_emplace(Folded(ident), keys.size());
    keys.emplace_back(std::move(ident), std::move(value));
}

// Rebuilds all positions in one pass. With keys A, B, a the index holds A at 0 and B at 1; once
// the first A is erased it must hold B at 0 and a at 1.
void TMemIniFile::Section::Reindex() {
    index.clear();
    for (size_t i = 0; i < keys.size(); ++i) {
        index.try_emplace(Folded(keys[i].first), i);
    }
}

void TMemIniFile::Parse(const TStringList& lines) {
    Clear();
    // Points into a std::list, so it stays valid while AddSection appends further sections.
    Section* current = nullptr;
    for (const auto& raw : lines) {
        UnicodeString line = raw.Trim();
        if (line.IsEmpty() || line[1] == u';') {
            continue;
        }
        // Tested before the search for "=", so "[a=b]" is a section named "a=b". UnicodeString
        // counts characters from 1, and the empty lines skipped above have no line[1].
        if (line[1] == u'[' && line[line.Length()] == u']') {
            current = &AddSection(line.SubString(2, line.Length() - 2).Trim());
            continue;
        }
        int eq = line.Pos("=");
        if (!current || eq == 0) {
            continue;
        }
        // Only the first "=" splits: "Name = a=b" has eq 6 and gives the key "Name" and the value
        // "a=b".
        current->AddKey(line.SubString(1, eq - 1).Trim(),
                        line.SubString(eq + 1, line.Length()).Trim());
    }
}

const TMemIniFile::Section* TMemIniFile::FindSection(const UnicodeString& name) const {
    auto it = sectionIndex_.find(Folded(name));
    return it == sectionIndex_.end() ? nullptr : &*it->second;
}

TMemIniFile::Section* TMemIniFile::FindSection(const UnicodeString& name) {
    return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

TMemIniFile::Section& TMemIniFile::AddSection(const UnicodeString& name) {
    // end() is a placeholder that lets one hash lookup both find and reserve the entry; the real
    // iterator replaces it below. A section found again keeps the spelling it was first added
    // with.
    auto [it, added] = sectionIndex_.try_emplace(Folded(name), sections_.end());
    if (added) {
        it->second = sections_.insert(sections_.end(), Section{name, {}, {}});
    }
    return *it->second;
}

int TMemIniFile::FindKey(const Section& section, const UnicodeString& ident) {
    auto it = section.index.find(Folded(ident));
    return it == section.index.end() ? -1 : static_cast<int>(it->second);
}

UnicodeString TMemIniFile::ReadString(const UnicodeString& section, const UnicodeString& ident,
                                      const UnicodeString& def) const {
    const Section* s = FindSection(section);
    int k = s ? FindKey(*s, ident) : -1;
    // A missing section also leaves k at -1, so s is not dereferenced when null. A key that is
    // present but empty returns its empty value, not def.
    return k < 0 ? def : s->keys[static_cast<size_t>(k)].second;
}

void TMemIniFile::WriteString(const UnicodeString& section, const UnicodeString& ident,
                              const UnicodeString& value) {
    Section& s = AddSection(section);
    int k = FindKey(s, ident);
    if (k < 0) {
        s.AddKey(ident, value);
    } else {
        // The position stays right in the index because the folded name is unchanged. Later keys
        // of the same name are left as they are, and lookups do not reach them.
        s.keys[static_cast<size_t>(k)] = {ident, value}; // the same name when folded
    }
}

bool TMemIniFile::SectionExists(const UnicodeString& section) const {
    return FindSection(section) != nullptr;
}

bool TMemIniFile::ValueExists(const UnicodeString& section, const UnicodeString& ident) const {
    const Section* s = FindSection(section);
    return s && FindKey(*s, ident) >= 0;
}

void TMemIniFile::ReadSection(const UnicodeString& section, TStringList* idents) const {
    if (!idents) {
        return;
    }
    idents->Clear();
    if (const Section* s = FindSection(section)) {
        // Walks keys rather than the index, which keeps file order and lists a repeated key each
        // time it occurs.
        for (const auto& kv : s->keys) {
            idents->Add(kv.first);
        }
    }
}

void TMemIniFile::ReadSections(TStringList* sections) const {
    if (!sections) {
        return;
    }
    sections->Clear();
    for (const auto& s : sections_) {
        sections->Add(s.name);
    }
}

void TMemIniFile::ReadSectionValues(const UnicodeString& section, TStringList* lines) const {
    if (!lines) {
        return;
    }
    lines->Clear();
    if (const Section* s = FindSection(section)) {
        for (const auto& kv : s->keys) {
            lines->Add(kv.first + "=" + kv.second);
        }
    }
}

void TMemIniFile::EraseSection(const UnicodeString& section) {
    auto it = sectionIndex_.find(Folded(section));
    if (it != sectionIndex_.end()) {
        // The list element goes first because its iterator is stored in the index entry erased
        // next. Iterators to the other sections stay valid.
        sections_.erase(it->second);
        sectionIndex_.erase(it);
    }
}

void TMemIniFile::DeleteKey(const UnicodeString& section, const UnicodeString& ident) {
    if (Section* s = FindSection(section)) {
        int k = FindKey(*s, ident);
        if (k >= 0) {
            s->keys.erase(s->keys.begin() + k);
            s->Reindex(); // the keys after it moved up, and a later equal key now comes first
        }
    }
}

void TMemIniFile::GetStrings(TStringList* list) const {
    if (!list) {
        return;
    }
    // The list is not cleared here, unlike in the Read methods above; the text is added after
    // whatever it already holds.
    for (const auto& s : sections_) {
        list->Add("[" + s.name + "]");
        for (const auto& kv : s.keys) {
            list->Add(kv.first + "=" + kv.second);
        }
        list->Add(UnicodeString());
    }
}

void TMemIniFile::SetStrings(const TStringList* list) {
    if (!list) {
        Clear();
        return;
    }
    Parse(*list);
}

void TMemIniFile::UpdateFile() {
    TStringList lines;
    GetStrings(&lines);
    SaveTextFile(fileName_, lines.Text(), encoding_, true);
}

void TMemIniFile::Clear() {
    // The index holds iterators into sections_, so neither container may be emptied without the
    // other.
    sectionIndex_.clear();
    sections_.clear();
}

// ---- TIniFile ----

void TIniFile::WriteString(const UnicodeString& section, const UnicodeString& ident,
                           const UnicodeString& value) {
    // The qualified call changes the memory only; UpdateFile then rewrites the whole file. If that
    // throws, the change remains in memory.
    TMemIniFile::WriteString(section, ident, value);
    UpdateFile();
}

void TIniFile::EraseSection(const UnicodeString& section) {
    TMemIniFile::EraseSection(section);
    UpdateFile();
}

void TIniFile::DeleteKey(const UnicodeString& section, const UnicodeString& ident) {
    TMemIniFile::DeleteKey(section, ident);
    UpdateFile();
}
