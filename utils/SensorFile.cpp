#include "SensorFile.h"

#include "ProfileEdit.h"
#include "SysUtils.h"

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
