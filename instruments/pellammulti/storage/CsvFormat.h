// The column layout of the multichannel meter's storage files and event
// lists: one result becomes one CSV line and one line becomes one result
// again. A layout is an ordered list of columns, each bound to one member,
// one array element or one getter/setter pair of the result; the order and
// the number of columns are the file format, since files are read by column
// position and the header line only carries titles.
//
// Number and date texts never depend on process-wide settings: the writers
// and readers take a TFormatSettings, which the two guards below build
// ("." as decimal separator and no thousands separator for numbers, the
// user's or a trial date format for dates). Other threads that format texts
// at the same time see nothing of it.
//
// The layout code names some operations differently:
//   there                                   here
//   AutoPtrContainerT (the owning base)     CSVFormatT::fields (unique_ptr)
//   AddField of a SecondsT member           AddSecondsField (durations are double)
//   getter/setter member functions          functions of (const) ResultT&
//   IsOverloaded / SetOverloadedText        IsOverloaded / SetOverloadFromText
//   GetRangeFlagsText / SetRangeFlagsText   OverloadFlagsText / SetOverloadFlagsFromText
//   GetValueHistoryText / SetValueHistoryText  ValueListText / SetValueListFromText
//   the guards' install and restore         the settings they hand to each call
#pragma once

#include "Exceptions.h"
#include "MultiResult.h"
#include "PellamMultiTypes.h"
#include "SysUtils.h"
#include "UnicodeString.h"

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Results of the storage, file and record operations.
enum : int {
    storageOk = 0,
    storageEndOfInput = 1, // the record reader found no further line
    storageFull = 2,
    storageCannotOpen = 4,
    storageBadInput = 5,    // the file or line cannot be used
    storageBadDateTime = 6, // a date or time does not read in the format tried
    storageCannotWrite = -102,
    storageOverallNotStored = -104,
    storageNotAvailable = -105,
};

// An unreadable date or time of a storage line; a copy of the conversion
// error the date parser raised.
class EDateTimeFormatError : public EConvertError {
public:
    explicit EDateTimeFormatError(const EConvertError& error) : EConvertError(error.Message) {}
};

// Number settings of one write or parse: "." as decimal separator and no
// thousands separator over the given settings (the user's by default, whose
// date and time formats a written file carries). Nothing outside changes.
class TransientNumFormatT {
public:
    explicit TransientNumFormatT(const TFormatSettings& base = UserFormatSettings());

    const TFormatSettings& Settings() const { return settings; }
    operator const TFormatSettings&() const { return settings; }

    // The separators of the base settings and the ones used instead.
    char16_t savedDecimalSeparator;
    char16_t savedThousandSeparator;
    char16_t decimalSeparator = u'.';
    char16_t thousandSeparator = 0;

private:
    TFormatSettings settings;
};

// Date and time settings of one parse: the base settings' formats until the
// parser installs a trial format; Restore goes back to the saved ones.
class TransientDateTimeFormatT {
public:
    explicit TransientDateTimeFormatT(const TFormatSettings& base);

    void Install(const UnicodeString& shortDateFormat, const UnicodeString& longTimeFormat,
                 char16_t dateSeparator, char16_t timeSeparator);
    // Installs the trial members as they are.
    void Install();
    void Restore();

    const TFormatSettings& Settings() const { return settings; }
    operator const TFormatSettings&() const { return settings; }

    UnicodeString savedShortDateFormat;
    UnicodeString savedLongTimeFormat;
    char16_t savedDateSeparator;
    char16_t savedTimeSeparator;
    UnicodeString trialShortDateFormat;
    UnicodeString trialLongTimeFormat;
    char16_t trialDateSeparator = 0;
    char16_t trialTimeSeparator = 0;
    // Trial formats installed so far; a guard takes at most three.
    int trialsInstalled = 0;

private:
    TFormatSettings settings;
};

// What a column holds and how its text looks (the short names of the
// layout tables); the file format does not tell base and derived members
// apart, so neither does this.
enum class CSVFieldKindT {
    Integer,       // int member, unquoted
    Number,        // double member or array element, quoted number text
    Bool,          // bool member, "1" or "0"
    Text,          // text member or array element, quoted
    Seconds,       // duration as "hh:mm:ss", quoted
    DateTime,      // date and time, unquoted
    Mode,          // the mode's short name, or "update"
    ModeNumber,    // element of a double array of the result's mode
    ModeWeighting, // element of the mode's weightings, as weighting text
    FuncText,      // getter text, quoted; read through the setter
    FuncBool,      // getter "1" or "0", unquoted; read through the setter
};

// One column: no data of its own beyond its title.
class CSVFieldT {
public:
    virtual ~CSVFieldT() = default;
    virtual void WriteTitle(std::ostream& out) const = 0;
    virtual void WriteValue(std::ostream& out, const ResultT& result,
                            const TFormatSettings& fs) const = 0;
    // Writes nothing when the value is not set, so the field stays empty.
    virtual void WriteValueIfSet(std::ostream& out, const ResultT& result,
                                 const TFormatSettings& fs) const = 0;
    // 0, or 5 when the field is no valid value of its type. encoding 1: the
    // file's texts are UTF-8, 0: the system code page. A date that does not
    // read throws EDateTimeFormatError.
    virtual int ReadValue(std::istream& in, ResultT& result, int encoding,
                          const TFormatSettings& fs) const = 0;
    virtual CSVFieldKindT Kind() const = 0;
    // The title as UTF-8, as the header line carries it.
    virtual const std::string& Title() const = 0;
};

// Getter/setter bindings of the function columns.
using CSVTextGetterT = UnicodeString (*)(const ResultT&);
using CSVNumberTextGetterT = UnicodeString (*)(const ResultT&, const TFormatSettings&);
using CSVBoolGetterT = bool (*)(const ResultT&);
using CSVTextSetterT = void (*)(ResultT&, const UnicodeString&);
using CSVNumberTextSetterT = void (*)(ResultT&, const UnicodeString&, const TFormatSettings&);

// The layout: an ordered list of owned columns. Column separator ",", line
// end "\n"; it holds no settings.
class CSVFormatT {
public:
    CSVFormatT() = default;
    CSVFormatT(const CSVFormatT&) = delete;
    CSVFormatT& operator=(const CSVFormatT&) = delete;

    // Each appends one column; the title is kept as UTF-8.
    void AddField(int ResultT::*member, const UnicodeString& title);
    void AddField(double ResultT::*member, const UnicodeString& title);
    void AddField(bool ResultT::*member, const UnicodeString& title);
    void AddField(UnicodeString ResultT::*member, const UnicodeString& title);
    void AddField(TDateTime ResultT::*member, const UnicodeString& title);
    void AddField(const MeasurementModeT* ResultT::*member, const UnicodeString& title);
    // A duration member (seconds) written as a clock text.
    void AddSecondsField(double ResultT::*member, const UnicodeString& title);
    void AddArrayField(double (ResultT::*member)[3], int index, const UnicodeString& title);
    void AddArrayField(UnicodeString (ResultT::*member)[3], int index, const UnicodeString& title);
    void AddIndirectArrayField(const MeasurementModeT* ResultT::*modeMember,
                               double (MeasurementModeT::*modeArray)[3], int index,
                               const UnicodeString& title);
    void AddIndirectArrayField(const MeasurementModeT* ResultT::*modeMember,
                               fWeightType (MeasurementModeT::*modeArray)[3], int index,
                               const UnicodeString& title);
    void AddFuncField(CSVTextGetterT getter, CSVTextSetterT setter, const UnicodeString& title);
    void AddFuncField(CSVNumberTextGetterT getter, CSVNumberTextSetterT setter,
                      const UnicodeString& title);
    void AddFuncField(CSVBoolGetterT getter, CSVTextSetterT setter, const UnicodeString& title);
    // Read-only: reading the column changes nothing ("Bewertung").
    void AddFuncField(CSVTextGetterT getter, const UnicodeString& title);

    // The titles, unquoted, joined by ",", then "\n".
    void WriteHeaderNames(std::ostream& out) const;
    // Every value: the line of a storage file and of the event list.
    void WriteFullRecord(std::ostream& out, const ResultT& result, const TFormatSettings& fs) const;
    // The first value, then only the set values: an update line.
    void WriteRecord(std::ostream& out, const ResultT& result, const TFormatSettings& fs) const;
    // One line into result, whose mode must be a scratch mode the caller
    // owns (the mode columns write into it). The caller has skipped the
    // header line. 0 a record was read (its line end is left in the
    // stream), 1 the input ended in the first field, 5 a malformed line,
    // 6 a date or time that does not read in fs.
    int ReadRecord(std::istream& in, ResultT& result, int encoding,
                   const TFormatSettings& fs) const;

    int Count() const { return static_cast<int>(fields.size()); }
    bool IsEmpty() const { return fields.empty(); }
    const CSVFieldT& Field(int index) const { return *fields.at(static_cast<size_t>(index)); }

    // The layouts of the mode windows, each for one version: they append
    // their columns to an empty layout and return true, or append nothing
    // and return false when the standard has no layout of that version.
    static bool BuildLayout4150(CSVFormatT& layout, int version);
    static bool BuildLayout4150Part3(CSVFormatT& layout, int version);
    static bool BuildLayout2631(CSVFormatT& layout, int version);
    static bool BuildLayout5349(CSVFormatT& layout, int version);
    static bool BuildLayoutShip(CSVFormatT& layout, int version);
    static bool BuildLayoutShipVariant(CSVFormatT& layout, int version);
    // edition: the year of the standard's edition.
    static bool BuildLayout3834(CSVFormatT& layout, int version, int edition);

    std::vector<std::unique_ptr<CSVFieldT>> fields;
};

// "1" / "0" of the overload column.
bool IsOverloaded(const ResultT& result);

// The field reader of every column: one field with blanks around it
// trimmed, quotes resolved; the "," or "\n" that ends it stays in the input.
// Its bytes as they are in the file.
std::string ReadCsvField(std::istream& in);
// The number text of the double columns: 3, 2, 1 or 0 decimals by magnitude,
// from 100000 on five significant digits with a four-digit exponent.
UnicodeString CsvNumberText(double value, const TFormatSettings& fs);
