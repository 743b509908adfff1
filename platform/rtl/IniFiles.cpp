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
    encoding_ = haveEncoding ? enc : TextEncoding::Utf8;
    std::string path = NativePath(fileName_);
    struct stat st {};
    if (path.empty() || (::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR))) {
        return; // a new file
    }
    std::string bytes = LoadFileBytes(fileName_);
    std::u16string text;
    TextEncoding found;
    if (!DecodeText(bytes, text, found, haveEncoding ? enc : TextEncoding::Ansi)) {
        return; // an empty file counts as new
    }
    encoding_ = found;
    TStringList lines;
    lines.SetText(UnicodeString(std::move(text)));
    Parse(std::vector<UnicodeString>(lines.begin(), lines.end()));
}

void TMemIniFile::Parse(const std::vector<UnicodeString>& lines) {
    sections_.clear();
    Section* current = nullptr;
    for (const auto& raw : lines) {
        UnicodeString line = raw.Trim();
        if (line.IsEmpty() || line[1] == u';') {
            continue;
        }
        if (line[1] == u'[' && line[line.Length()] == u']') {
            UnicodeString name = line.SubString(2, line.Length() - 2).Trim();
            current = FindSection(name);
            if (!current) {
                sections_.push_back(Section{name, {}});
                current = &sections_.back();
            }
            continue;
        }
        int eq = line.Pos("=");
        if (!current || eq == 0) {
            continue;
        }
        current->keys.emplace_back(line.SubString(1, eq - 1).Trim(),
                                   line.SubString(eq + 1, line.Length()).Trim());
    }
}

const TMemIniFile::Section* TMemIniFile::FindSection(const UnicodeString& name) const {
    for (const auto& s : sections_) {
        if (SameText(s.name, name)) {
            return &s;
        }
    }
    return nullptr;
}

TMemIniFile::Section* TMemIniFile::FindSection(const UnicodeString& name) {
    return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

int TMemIniFile::FindKey(const Section& section, const UnicodeString& ident) {
    for (size_t i = 0; i < section.keys.size(); ++i) {
        if (SameText(section.keys[i].first, ident)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

UnicodeString TMemIniFile::ReadString(const UnicodeString& section, const UnicodeString& ident,
                                      const UnicodeString& def) const {
    const Section* s = FindSection(section);
    int k = s ? FindKey(*s, ident) : -1;
    return k < 0 ? def : s->keys[static_cast<size_t>(k)].second;
}

void TMemIniFile::WriteString(const UnicodeString& section, const UnicodeString& ident,
                              const UnicodeString& value) {
    Section* s = FindSection(section);
    if (!s) {
        sections_.push_back(Section{section, {}});
        s = &sections_.back();
    }
    int k = FindKey(*s, ident);
    if (k < 0) {
        s->keys.emplace_back(ident, value);
    } else {
        s->keys[static_cast<size_t>(k)] = {ident, value};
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
    for (auto it = sections_.begin(); it != sections_.end(); ++it) {
        if (SameText(it->name, section)) {
            sections_.erase(it);
            return;
        }
    }
}

void TMemIniFile::DeleteKey(const UnicodeString& section, const UnicodeString& ident) {
    if (Section* s = FindSection(section)) {
        int k = FindKey(*s, ident);
        if (k >= 0) {
            s->keys.erase(s->keys.begin() + k);
        }
    }
}

void TMemIniFile::GetStrings(TStringList* list) const {
    if (!list) {
        return;
    }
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
        sections_.clear();
        return;
    }
    Parse(std::vector<UnicodeString>(list->begin(), list->end()));
}

void TMemIniFile::UpdateFile() {
    TStringList lines;
    GetStrings(&lines);
    SaveTextFile(fileName_, lines.Text(), encoding_, true);
}

void TMemIniFile::Clear() {
    sections_.clear();
}

// ---- TIniFile ----

void TIniFile::WriteString(const UnicodeString& section, const UnicodeString& ident,
                           const UnicodeString& value) {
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
