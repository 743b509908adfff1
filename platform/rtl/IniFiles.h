// The class library's ini file objects. TMemIniFile keeps the whole file in
// memory and writes it on UpdateFile; TIniFile writes through on every change.
//
// Reading a file: lines are trimmed; blank lines, lines starting with ";"
// (comments), lines before the first section and lines without "=" are
// dropped; key and value are trimmed around the first "=". A section that
// appears twice is merged into the first. Sections and keys keep file order;
// lookups ignore letter case; the first of two equal keys wins.
//
// Sections and keys are indexed by their case-folded names: reading a file
// takes time in proportion to its size, and a lookup does not grow with the
// number of sections or keys.
#pragma once

#include "Classes.h"
#include "TextFile.h"
#include "UnicodeString.h"

#include <list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class TCustomIniFile {
public:
    explicit TCustomIniFile(const UnicodeString& fileName) : fileName_(fileName) {}
    virtual ~TCustomIniFile() = default;
    TCustomIniFile(const TCustomIniFile&) = delete;
    TCustomIniFile& operator=(const TCustomIniFile&) = delete;

    UnicodeString FileName() const { return fileName_; }

    virtual UnicodeString ReadString(const UnicodeString& section, const UnicodeString& ident,
                                     const UnicodeString& def) const = 0;
    virtual void WriteString(const UnicodeString& section, const UnicodeString& ident,
                             const UnicodeString& value) = 0;

    // TryStrToInt ("$" hex, also "0x"); default on anything else.
    int ReadInteger(const UnicodeString& section, const UnicodeString& ident, int def) const;
    void WriteInteger(const UnicodeString& section, const UnicodeString& ident, int value);
    // An integer: "0" false, any other true; not an integer: the default.
    bool ReadBool(const UnicodeString& section, const UnicodeString& ident, bool def) const;
    // Writes "1" or "0".
    void WriteBool(const UnicodeString& section, const UnicodeString& ident, bool value);
    // The user's format settings (TryStrToFloat / FloatToStr).
    double ReadFloat(const UnicodeString& section, const UnicodeString& ident, double def) const;
    void WriteFloat(const UnicodeString& section, const UnicodeString& ident, double value);

    // A section is there once it appears, even without keys.
    virtual bool SectionExists(const UnicodeString& section) const = 0;
    // The key is present (its value may be empty).
    virtual bool ValueExists(const UnicodeString& section, const UnicodeString& ident) const = 0;

    // Each clears the target list first.
    virtual void ReadSection(const UnicodeString& section, TStringList* idents) const = 0;
    virtual void ReadSections(TStringList* sections) const = 0;
    virtual void ReadSectionValues(const UnicodeString& section, TStringList* lines) const = 0;

    virtual void EraseSection(const UnicodeString& section) = 0;
    virtual void DeleteKey(const UnicodeString& section, const UnicodeString& ident) = 0;
    virtual void UpdateFile() = 0;

protected:
    UnicodeString fileName_;
};

class TMemIniFile : public TCustomIniFile {
public:
    // Reads the file; a missing file gives an empty object (and is written
    // as UTF-8 with byte-order mark). A file that exists but cannot be read
    // throws EFOpenError.
    explicit TMemIniFile(const UnicodeString& fileName);
    // The encoding decodes a file without byte-order mark and is the one
    // written; a byte-order mark in the file still decides the reading.
    TMemIniFile(const UnicodeString& fileName, TextEncoding enc);

    UnicodeString ReadString(const UnicodeString& section, const UnicodeString& ident,
                             const UnicodeString& def) const override;
    // Replaces the first key of that name (the name as given), else appends
    // it; a missing section is appended.
    void WriteString(const UnicodeString& section, const UnicodeString& ident,
                     const UnicodeString& value) override;

    bool SectionExists(const UnicodeString& section) const override;
    bool ValueExists(const UnicodeString& section, const UnicodeString& ident) const override;
    void ReadSection(const UnicodeString& section, TStringList* idents) const override;
    void ReadSections(TStringList* sections) const override;
    // "key=value" lines of the section in order.
    void ReadSectionValues(const UnicodeString& section, TStringList* lines) const override;

    void EraseSection(const UnicodeString& section) override;
    void DeleteKey(const UnicodeString& section, const UnicodeString& ident) override;
    // Writes all sections in the remembered encoding, CR LF line ends, an
    // empty line after each section. EFOpenError / EWriteError on failure;
    // the old file is then left untouched.
    void UpdateFile() override;
    void Clear();

    // Appends the file form ("[section]", "key=value" lines, an empty line
    // after each section) to list.
    void GetStrings(TStringList* list) const;
    // Replaces everything by the parsed lines of list.
    void SetStrings(const TStringList* list);

    TextEncoding Encoding() const { return encoding_; }
    void SetEncoding(TextEncoding enc) { encoding_ = enc; }

private:
    struct Section {
        UnicodeString name;
        std::vector<std::pair<UnicodeString, UnicodeString>> keys;
        // Folded key name -> position of its first key in keys.
        std::unordered_map<std::u16string, size_t> index;

        void AddKey(UnicodeString ident, UnicodeString value);
        void Reindex();
    };
    void Load(bool haveEncoding, TextEncoding enc);
    void Parse(const TStringList& lines);
    const Section* FindSection(const UnicodeString& name) const;
    Section* FindSection(const UnicodeString& name);
    // The section of that name, appended when missing.
    Section& AddSection(const UnicodeString& name);
    static int FindKey(const Section& section, const UnicodeString& ident);

    // File order; a list, so that the index stays valid when one goes.
    std::list<Section> sections_;
    // Folded section name -> its section (names are unique when folded).
    std::unordered_map<std::u16string, std::list<Section>::iterator> sectionIndex_;
    TextEncoding encoding_ = TextEncoding::Utf8;
};

// Same API; every change is written to the file at once.
class TIniFile : public TMemIniFile {
public:
    explicit TIniFile(const UnicodeString& fileName) : TMemIniFile(fileName) {}
    TIniFile(const UnicodeString& fileName, TextEncoding enc) : TMemIniFile(fileName, enc) {}

    void WriteString(const UnicodeString& section, const UnicodeString& ident,
                     const UnicodeString& value) override;
    void EraseSection(const UnicodeString& section) override;
    void DeleteKey(const UnicodeString& section, const UnicodeString& ident) override;
};
