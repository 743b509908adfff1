// Text files as the ini and string-list readers take them: the byte-order
// mark decides between UTF-8 and UTF-16 (either order), anything else is
// Windows-1252 or the given fallback. Every key is then read in each of the
// typed ways the programs read settings, and what was read is written back
// and read again.
//
// Input: byte 0 picks the reader (modulo 4), the rest is the file.
//   0  TMemIniFile (UTF-8 fallback), typed reads, GetStrings/SetStrings, UpdateFile
//   1  TMemIniFile with the Windows-1252 fallback, through ConfigIOT sections
//   2  TStringList LoadFromFile, name=value and delimited text, SaveToFile
//   3  the in-place profile edits: read a section, change a key, erase one
#include "FuzzFiles.h"

#include "Classes.h"
#include "Exceptions.h"
#include "IniFiles.h"
#include "Inihelper.h"
#include "ProfileEdit.h"

#include <memory>

namespace {

void ReadEveryKey(TMemIniFile& ini) {
    TStringList sections;
    ini.ReadSections(&sections);
    for (const UnicodeString& section : sections) {
        TStringList keys;
        ini.ReadSection(section, &keys);
        for (const UnicodeString& key : keys) {
            ini.ReadString(section, key, "");
            ini.ReadInteger(section, key, 0);
            ini.ReadBool(section, key, false);
            ini.ReadFloat(section, key, 0.0);
            ini.ValueExists(section, key);
        }
        TStringList values;
        ini.ReadSectionValues(section, &values);
        ini.SectionExists(section);
    }
}

void MemIni(const UnicodeString& path, bool ansi) {
    std::unique_ptr<TMemIniFile> ini;
    try {
        ini = ansi ? std::make_unique<TMemIniFile>(path, TextEncoding::Ansi)
                   : std::make_unique<TMemIniFile>(path);
    } catch (const Exception&) {
        return;
    }
    ReadEveryKey(*ini);
    TStringList lines;
    ini->GetStrings(&lines);
    TMemIniFile again(UnicodeString(), ini->Encoding());
    again.SetStrings(&lines);
    ReadEveryKey(again);
    try {
        TMemIniFile out(UnicodeString::FromUtf8(fuzz::Folder().file("out.ini")), ini->Encoding());
        out.SetStrings(&lines);
        out.UpdateFile();
        TMemIniFile back(out.FileName(), ini->Encoding());
        ReadEveryKey(back);
    } catch (const Exception&) {
    }
}

void ConfigSections(const UnicodeString& path) {
    try {
        TMemIniFile ini(path, TextEncoding::Ansi);
        TStringList sections;
        ini.ReadSections(&sections);
        for (const UnicodeString& section : sections) {
            ConfigIOT reader(&ini, section);
            reader.Read("MajorVersion", 0);
            reader.Read("Count", 0u);
            reader.Read("Value", 0.0);
            reader.Read("Flag", false);
            reader.Read("Text", UnicodeString());
            reader.Read("Complex", std::complex<double>());
            reader.ChangeDecimal();
            reader.Read("Value", 0.0);
        }
        ConfigIOT whole(path);
        whole.Read("MajorVersion", 0);
    } catch (const Exception&) {
    }
}

void StringList(const UnicodeString& path) {
    TStringList list;
    try {
        list.LoadFromFile(path);
    } catch (const Exception&) {
        return;
    }
    for (int i = 0; i < list.Count(); ++i) {
        const UnicodeString name = list.Names(i);
        list.Values(name);
        list.ValueFromIndex(i);
        TStringList fields;
        fields.SetCommaText(list[i]);
        fields.CommaText();
        fields.StrictDelimiter = true;
        fields.Delimiter = u';';
        fields.SetDelimitedText(list[i]);
        fields.DelimitedText();
    }
    TStringList sorted;
    sorted.Assign(list);
    sorted.SetSorted(true);
    int index = 0;
    if (list.Count() > 0) {
        sorted.Find(list[0], index);
    }
    try {
        list.SaveToFile(UnicodeString::FromUtf8(fuzz::Folder().file("out.txt")));
    } catch (const Exception&) {
    }
}

void Profile(const UnicodeString& path) {
    TMemIniFile ini(UnicodeString(), TextEncoding::Ansi);
    TStringList sections;
    try {
        TMemIniFile read(path, TextEncoding::Ansi);
        read.ReadSections(&sections);
    } catch (const Exception&) {
        return;
    }
    const UnicodeString first = sections.Count() > 0 ? sections[0] : UnicodeString("General");
    ProfileLines lines;
    ProfileReadSection(path, first, lines);
    ProfileWriteString(path, first, lines.empty() ? UnicodeString("Key") : lines[0].first,
                       u"\u00e4\u20ac\u4e2d");
    ProfileWriteString(path, "Added", "Key", "1", TextEncoding::Utf16LE);
    if (sections.Count() > 1) {
        ProfileEraseSection(path, sections[1]);
    }
    ProfileReadSection(path, first, lines);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const UnicodeString path = fuzz::WriteFile("in.ini", data + 1, size - 1);
    switch (data[0] % 4) {
    case 0:
        MemIni(path, false);
        break;
    case 1:
        MemIni(path, true);
        ConfigSections(path);
        break;
    case 2:
        StringList(path);
        break;
    default:
        Profile(path);
        break;
    }
    return 0;
}
