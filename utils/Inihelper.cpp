#include "Inihelper.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Cuts text as a non-strict delimited string list does: blanks and control
// characters end a field as well, quoted fields keep theirs.
std::vector<UnicodeString> SplitFields(const UnicodeString& text, char16_t delimiter) {
    TStringList parts;
    parts.Delimiter = delimiter;
    parts.QuoteChar = u'"';
    parts.StrictDelimiter = false;
    parts.SetDelimitedText(text);
    std::vector<UnicodeString> fields;
    fields.reserve(parts.Count());
    for (int i = 0; i < parts.Count(); ++i) {
        fields.push_back(parts.Strings(i));
    }
    return fields;
}

thread_local RefusedCountsT* currentRefusedCounts = nullptr;

// On ASCII text or text already upper-cased, ASCII folding gives what full
// upper-casing gives, so that the index compares names as CompareText does.
constexpr char16_t FoldAscii(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c;
}

// The hash, and whether the text is all ASCII, in one pass over it.
std::uint32_t FoldedHash(std::u16string_view text, bool& ascii) {
    std::uint32_t hash = 2166136261u;
    char16_t any = 0;
    for (char16_t c : text) {
        any |= c;
        hash = (hash ^ FoldAscii(c)) * 16777619u;
    }
    ascii = any < 0x80;
    return hash;
}

// Where the line's first "=" is (npos: none), with the hash of the name
// before it and whether that is all ASCII: the line is gone through once.
size_t HashedName(std::u16string_view line, std::uint32_t& hash, bool& ascii) {
    std::uint32_t h = 2166136261u;
    char16_t any = 0;
    const char16_t* const begin = line.data();
    const char16_t* const end = begin + line.size();
    for (const char16_t* c = begin; c != end; ++c) {
        if (*c == u'=') {
            hash = h;
            ascii = any < 0x80;
            return static_cast<size_t>(c - begin);
        }
        any |= *c;
        h = (h ^ FoldAscii(*c)) * 16777619u;
    }
    return std::u16string_view::npos;
}

bool FoldedEqual(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    // Names are mostly written as they are read: one compare of the bytes
    // settles those.
    if (std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0)
        return true;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

} // namespace

RefusedCountsT::RefusedCountsT() : outer_(currentRefusedCounts) {
    currentRefusedCounts = this;
}

RefusedCountsT::~RefusedCountsT() {
    currentRefusedCounts = outer_;
}

std::vector<UnicodeString> RefusedCountsT::Take() {
    std::vector<UnicodeString> notes;
    notes.swap(notes_);
    return notes;
}

void RefusedCountsT::Note(const UnicodeString& line) {
    if (currentRefusedCounts)
        currentRefusedCounts->notes_.push_back(line);
}

int CheckedCount(int count, int followingLines, int maximum) {
    if (count < 0 || count > followingLines || count > maximum)
        return -1;
    return count;
}

ConfigIOT::ConfigIOT(TMemIniFile* ini, UnicodeString section) {
    Init();
    ReadSection(ini, section);
}

ConfigIOT::ConfigIOT(TStringList* source) {
    Init();
    if (source) {
        // The lines as the list's text would give them back: one line each,
        // unless a line holds a line break of its own.
        const int n = source->Count();
        bool breaks = false;
        for (int i = 0; i < n && !breaks; ++i) {
            const std::u16string& line = (*source)[i].u16();
            breaks = std::any_of(line.begin(), line.end(), [](char16_t c) {
                return c <= u'\r' && (c == u'\r' || c == u'\n');
            });
        }
        if (breaks) {
            lines_->SetText(source->Text());
        } else {
            // One copy of the whole list, then back to a plain unsorted one.
            *lines_ = *source;
            lines_->SetSorted(false);
            lines_->SetCaseSensitive(false);
            lines_->Duplicates = dupAccept;
        }
    }
}

ConfigIOT::ConfigIOT(UnicodeString fileName) {
    Init();
    lines_->LoadFromFile(fileName);
}

ConfigIOT::~ConfigIOT() = default;

void ConfigIOT::Init() {
    formatSettings_ = TFormatSettings::Create();
    lines_ = std::make_unique<TStringList>();
    lines_->Duplicates = dupAccept;
    ResetIndex();
}

void ConfigIOT::ReadSection(TMemIniFile* ini, UnicodeString section) {
    lines_->Clear();
    if (ini) {
        ini->ReadSectionValues(section, lines_.get());
    }
    ResetIndex();
}

void ConfigIOT::ChangeDecimal() {
    formatSettings_.DecimalSeparator = formatSettings_.DecimalSeparator == u'.' ? u',' : u'.';
}

void ConfigIOT::ResetIndex() {
    names_.clear();
    slots_.clear();
    upperNames_.clear();
    indexed_ = false;
}

void ConfigIOT::BuildIndex() const {
    const int n = lines_->Count();
    names_.clear();
    upperNames_.clear();
    names_.reserve(static_cast<size_t>(n));
    size_t size = 8;
    while (size < 2 * static_cast<size_t>(n))
        size *= 2;
    slots_.assign(size, -1);
    const size_t mask = size - 1;
    for (int i = 0; i < n; ++i) {
        const std::u16string& line = (*lines_)[i].u16();
        bool ascii = true;
        std::uint32_t hash = 0;
        const size_t eq = HashedName(line, hash, ascii);
        if (eq == std::u16string::npos)
            continue;
        std::u16string_view name(line.data(), eq);
        if (!ascii) {
            name = upperNames_.emplace_back(AnsiUpperCase(UnicodeString(line.substr(0, eq))).u16());
            hash = FoldedHash(name, ascii);
        }
        size_t at = hash & mask;
        bool known = false;
        while (slots_[at] >= 0 && !known) {
            const NameT& other = names_[static_cast<size_t>(slots_[at])];
            known = other.hash == hash && FoldedEqual(other.name, name);
            at = (at + 1) & mask;
        }
        // The first line of a name answers for it.
        if (!known) {
            slots_[at] = static_cast<int>(names_.size());
            names_.push_back({name, hash, i, eq});
        }
    }
    indexed_ = true;
}

UnicodeString ConfigIOT::Value(const UnicodeString& key) const {
    // The same answer as the list's Values (first line of the name, compared
    // as CompareText does) without a scan of every line per key, nor a copy
    // of an ASCII key.
    if (!indexed_)
        BuildIndex();
    std::u16string upper;
    std::u16string_view name(key.u16());
    bool ascii = true;
    std::uint32_t hash = FoldedHash(name, ascii);
    if (!ascii) {
        upper = AnsiUpperCase(key).u16();
        name = upper;
        hash = FoldedHash(name, ascii);
    }
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask; slots_[at] >= 0; at = (at + 1) & mask) {
        const NameT& entry = names_[static_cast<size_t>(slots_[at])];
        if (entry.hash == hash && FoldedEqual(entry.name, name))
            return UnicodeString(
                std::u16string_view((*lines_)[entry.line].u16()).substr(entry.equals + 1));
    }
    return UnicodeString();
}

bool ConfigIOT::Contains(const UnicodeString& key) const {
    return !Value(key).IsEmpty();
}

int ConfigIOT::LineCount() const {
    return lines_->Count();
}

int ConfigIOT::ReadCount(const UnicodeString& key, int maximum) {
    // The count's own line is not one of the entries.
    const int count = CheckedCount(Read(key, 0), std::max(0, LineCount() - 1), maximum);
    if (count < 0)
        RefusedCountsT::Note(key + "=" + Value(key));
    return count;
}

double ConfigIOT::ToValue(const UnicodeString& text, double def) {
    if (text.IsEmpty()) {
        return def;
    }
    double value = 0.0;
    if (TryStrToFloat(text, value, formatSettings_)) {
        return value;
    }
    // Settings written under the other separator; the flip stays so that a
    // run of such values pays the failed attempt only once.
    ChangeDecimal();
    if (TryStrToFloat(text, value, formatSettings_)) {
        return value;
    }
    return def;
}

std::complex<double> ConfigIOT::ToValue(const UnicodeString& text, std::complex<double> def) {
    const std::vector<UnicodeString> fields = SplitFields(text, u';');
    if (fields.size() < 2) {
        return def;
    }
    const double re = ToValue(fields[0], def.real());
    const double im = ToValue(fields[1], def.imag());
    return {re, im};
}

std::uint32_t ConfigIOT::ToCount(const UnicodeString& text, std::uint32_t def) {
    const double value = std::trunc(ToValue(text, static_cast<double>(def)));
    // Negative counts wrap as the unsigned read does; beyond 32 bits the
    // text is unusable.
    if (!(value >= -2147483648.0 && value <= 4294967295.0)) {
        return def;
    }
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(value));
}

MeanValueT<double> ConfigIOT::ToValue(const UnicodeString& text, const MeanValueT<double>& def) {
    const std::vector<UnicodeString> fields = SplitFields(text, u' ');
    if (fields.size() < 2) {
        return def;
    }
    MeanValueT<double> result;
    result.Mean = ToValue(fields[0], def.Mean);
    result.Count = ToCount(fields[1], def.Count);
    return result;
}

double ConfigIOT::Read(const UnicodeString& key, double def) {
    return ToValue(Value(key), def);
}

int ConfigIOT::Read(const UnicodeString& key, int def) {
    const UnicodeString value = Value(key);
    int result = 0;
    if (value.IsEmpty() || !TryStrToInt(value, result)) {
        return def;
    }
    return result;
}

unsigned int ConfigIOT::Read(const UnicodeString& key, unsigned int def) {
    return static_cast<unsigned int>(Read(key, static_cast<int>(def)));
}

bool ConfigIOT::Read(const UnicodeString& key, bool def) {
    return Read(key, def ? 1 : 0) != 0;
}

UnicodeString ConfigIOT::Read(const UnicodeString& key, const UnicodeString& def) {
    UnicodeString value = Value(key);
    return value.IsEmpty() ? def : value;
}

UnicodeString ConfigIOT::Read(const UnicodeString& key, const wchar_t* def) {
    return Read(key, def ? UnicodeString(def) : UnicodeString());
}

UnicodeString ConfigIOT::Read(const UnicodeString& key, const char* def) {
    return Read(key, def ? UnicodeString(AnsiString(def)) : UnicodeString());
}

UnicodeString ConfigIOT::Read(const UnicodeString& key, const char16_t* def) {
    return Read(key, def ? UnicodeString(def) : UnicodeString());
}

std::complex<double> ConfigIOT::Read(const UnicodeString& key, std::complex<double> def) {
    return ToValue(Value(key), def);
}

MeanValueT<double> ConfigIOT::Read(const UnicodeString& key, const MeanValueT<double>& def) {
    return ToValue(Value(key), def);
}

MinMaxMeanValueT<double> ConfigIOT::Read(const UnicodeString& key,
                                         const MinMaxMeanValueT<double>& def) {
    const std::vector<UnicodeString> fields = SplitFields(Value(key), u' ');
    if (fields.size() < 4) {
        return def;
    }
    MinMaxMeanValueT<double> result;
    result.Min = ToValue(fields[0], def.Min);
    result.Max = ToValue(fields[1], def.Max);
    result.Mean = ToValue(fields[2] + " " + fields[3], def.Mean);
    return result;
}

MaxValueT<std::complex<double>> ConfigIOT::Read(const UnicodeString& key,
                                                const MaxValueT<std::complex<double>>& def) {
    const std::vector<UnicodeString> fields = SplitFields(Value(key), u' ');
    if (fields.size() < 3) {
        return def;
    }
    MaxValueT<std::complex<double>> result;
    result.First = ToValue(fields[0], def.First);
    result.Second = ToValue(fields[1], def.Second);
    result.Count = ToCount(fields[2], def.Count);
    return result;
}

MeanSigmaValueT<std::complex<double>>
ConfigIOT::Read(const UnicodeString& key, const MeanSigmaValueT<std::complex<double>>& def) {
    const std::vector<UnicodeString> fields = SplitFields(Value(key), u' ');
    if (fields.size() < 5) {
        return def;
    }
    MeanSigmaValueT<std::complex<double>> result;
    result.Mean = ToValue(fields[0], def.Mean);
    result.Spread1 = ToValue(fields[1], def.Spread1);
    result.Spread2 = ToValue(fields[2], def.Spread2);
    result.Spread3 = ToValue(fields[3], def.Spread3);
    result.Count = ToCount(fields[4], def.Count);
    return result;
}

void ConfigIOT::Read(const UnicodeString& key, std::vector<double>& values) {
    const UnicodeString value = Value(key);
    if (value.IsEmpty()) {
        return;
    }
    for (const UnicodeString& field : SplitFields(value, u' ')) {
        values.push_back(ToValue(field, 0.0));
    }
}
