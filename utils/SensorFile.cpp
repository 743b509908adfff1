#include "SensorFile.h"

#include "Classes.h"
#include "ProfileEdit.h"
#include "SysUtils.h"

#include <string>

CountState ReadSensorFileCount(const TMemIniFile& ini, const UnicodeString& section,
                               const UnicodeString& key, int& count) {
    count = 0;
    const UnicodeString text = ini.ReadString(section, key, UnicodeString());
    if (text.IsEmpty()) {
        return CountState::Missing;
    }
    int value = 0;
    if (!TryStrToInt(text, value) || value < 0 || value > MaxSensorFileCount) {
        return CountState::Corrupt;
    }
    count = value;
    return CountState::Valid;
}

int FirstUnreadSensorFileLine(const UnicodeString& path) {
    std::u16string text;
    TextEncoding found;
    // Decoded as the database reader decodes it.
    DecodeText(LoadFileBytes(path), text, found, TextEncoding::Ansi);
    TStringList lines;
    lines.SetText(UnicodeString(std::move(text)));
    bool inSection = false;
    for (int i = 0; i < lines.Count(); ++i) {
        const UnicodeString line = lines[i].Trim();
        if (line.IsEmpty() || line[1] == u';') {
            continue;
        }
        if (line[1] == u'[' && line[line.Length()] == u']') {
            inSection = true;
        } else if (!inSection || line.Pos("=") == 0) {
            return i + 1;
        }
    }
    return 0;
}

int UnendedLastSensorFileLine(const UnicodeString& path, UnicodeString& section) {
    section = UnicodeString();
    std::u16string text;
    TextEncoding found;
    DecodeText(LoadFileBytes(path), text, found, TextEncoding::Ansi);
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == u' ' || text[end - 1] == u'\t')) {
        --end;
    }
    if (end == 0 || text[end - 1] == u'\n' || text[end - 1] == u'\r') {
        return 0;
    }
    TStringList lines;
    lines.SetText(UnicodeString(text.substr(0, end)));
    // The section header of the line (or the line itself), as the ini
    // reader takes it.
    for (int i = lines.Count() - 1; i >= 0; --i) {
        const UnicodeString line = lines[i].Trim();
        if (!line.IsEmpty() && line[1] == u'[' && line[line.Length()] == u']') {
            section = line.SubString(2, line.Length() - 2).Trim();
            break;
        }
    }
    return lines.Count();
}

UnicodeString SensorFileHeaderDefect(const TMemIniFile& ini) {
    if (!ini.SectionExists("General")) {
        return "has no [General] section";
    }
    if (ini.ReadString("General", "GroupCount", UnicodeString()).IsEmpty()) {
        return "has no GroupCount in [General]";
    }
    if (ini.ValueExists("General", "MajorVersion")) {
        const UnicodeString text = ini.ReadString("General", "MajorVersion", UnicodeString());
        int version = 0;
        if (!TryStrToInt(text, version) || version < 0) {
            return "has no layout version (MajorVersion=" + text + ")";
        }
    }
    return UnicodeString();
}

UnicodeString SensorGroupSection(int group) {
    return "G" + IntToStr(group);
}

UnicodeString SensorRecordSection(int group, int sensor) {
    return SensorGroupSection(group) + "_S" + IntToStr(sensor);
}

TextEncoding SensorFileEncoding(const UnicodeString& text) {
    return IsCp1252Text(text.u16()) ? TextEncoding::Ansi : TextEncoding::Utf8;
}

void SaveSensorFileText(const UnicodeString& path, const UnicodeString& text) {
    const TextEncoding enc = SensorFileEncoding(text);
    SaveTextFile(path, text, enc, enc != TextEncoding::Ansi);
}
