// Typed reading of key=value settings lines. Every configurable object writes
// its settings as key=value lines and reads them back through a ConfigIOT, each
// value with a default for a missing or unusable value.
#pragma once

#include "Classes.h"
#include "IniFiles.h"
#include "SysUtils.h"
#include "UnicodeString.h"
#include "ValueRecords.h"

#include <complex>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A count read from a file checked before anything is looped or allocated:
// the count, or -1 when it is negative, beyond the lines that follow it
// (each entry takes one at least) or beyond maximum.
int CheckedCount(int count, int followingLines, int maximum);

class ConfigIOT {
public:
    // One section of an ini object; a null object gives an empty reader.
    ConfigIOT(TMemIniFile* ini, UnicodeString section);
    // A copy of the list's lines; the list stays the caller's. Null: empty reader.
    explicit ConfigIOT(TStringList* source);
    // The lines of a text file; throws EFOpenError when it cannot be read.
    explicit ConfigIOT(UnicodeString fileName);
    ~ConfigIOT();

    ConfigIOT(const ConfigIOT&) = delete;
    ConfigIOT& operator=(const ConfigIOT&) = delete;

    void Init();
    // Replaces the lines with the key=value lines of one ini section.
    void ReadSection(TMemIniFile* ini, UnicodeString section);
    // Flips the decimal separator between "." and ",".
    void ChangeDecimal();

    double Read(const UnicodeString& key, double def);
    int Read(const UnicodeString& key, int def);
    // The int read on the default's bits; "-1" gives 4294967295.
    unsigned int Read(const UnicodeString& key, unsigned int def);
    bool Read(const UnicodeString& key, bool def);
    UnicodeString Read(const UnicodeString& key, const UnicodeString& def);
    UnicodeString Read(const UnicodeString& key, const wchar_t* def);
    // The default is narrow text in the system code page.
    UnicodeString Read(const UnicodeString& key, const char* def);
    // Keeps a UTF-16 literal default from decaying to the bool read.
    UnicodeString Read(const UnicodeString& key, const char16_t* def);
    std::complex<double> Read(const UnicodeString& key, std::complex<double> def);
    MeanValueT<double> Read(const UnicodeString& key, const MeanValueT<double>& def);
    MinMaxMeanValueT<double> Read(const UnicodeString& key, const MinMaxMeanValueT<double>& def);
    MaxValueT<std::complex<double>> Read(const UnicodeString& key,
                                         const MaxValueT<std::complex<double>>& def);
    MeanSigmaValueT<std::complex<double>> Read(const UnicodeString& key,
                                               const MeanSigmaValueT<std::complex<double>>& def);
    // Appends the blank-separated numbers of the value; a field that is no
    // number appends 0.0. The vector is not cleared.
    void Read(const UnicodeString& key, std::vector<double>& values);

    // Whether the key has a non-empty value.
    bool Contains(const UnicodeString& key) const;
    // The number of key=value lines held.
    int LineCount() const;
    // The count of entries under key, each stored on lines of its own: 0 when
    // the key is missing or holds no number, -1 when the count is negative,
    // beyond the other lines held or beyond maximum, so that a damaged file
    // is never looped over or allocated for.
    int ReadCount(const UnicodeString& key, int maximum);

    double ToValue(const UnicodeString& text, double def);
    std::complex<double> ToValue(const UnicodeString& text, std::complex<double> def);
    MeanValueT<double> ToValue(const UnicodeString& text, const MeanValueT<double>& def);

private:
    UnicodeString Value(const UnicodeString& key) const;
    std::uint32_t ToCount(const UnicodeString& text, std::uint32_t def);

    // A name as the index compares it: the line's own text when it is all
    // ASCII, else its upper-cased copy.
    struct NameT {
        std::u16string_view name;
        std::uint32_t hash;
        int line;
        // Where the line's "=" is.
        std::size_t equals;
    };
    void BuildIndex() const;
    void ResetIndex();

    TFormatSettings formatSettings_;
    std::unique_ptr<TStringList> lines_;
    // Each name's first line, in an open-addressed table of positions in
    // names_ (-1 free). Built on the first lookup, so that reading a large
    // file stays linear in its size; the names point into lines_, which
    // stays unchanged until the index is reset.
    mutable std::vector<NameT> names_;
    mutable std::vector<int> slots_;
    mutable std::deque<std::u16string> upperNames_;
    mutable bool indexed_ = false;
};

// While one lives, every count that ConfigIOT::ReadCount refuses on this
// thread is noted as its "key=value" line, so that whoever reads a whole file
// through readers it does not see (plug-ins, reporters) can name what was not
// taken. Of nested ones the innermost takes the notes.
class RefusedCountsT {
public:
    RefusedCountsT();
    ~RefusedCountsT();
    RefusedCountsT(const RefusedCountsT&) = delete;
    RefusedCountsT& operator=(const RefusedCountsT&) = delete;

    // The notes since the last call, in the order they came.
    std::vector<UnicodeString> Take();

private:
    friend class ConfigIOT;
    static void Note(const UnicodeString& line);

    RefusedCountsT* outer_ = nullptr;
    std::vector<UnicodeString> notes_;
};
