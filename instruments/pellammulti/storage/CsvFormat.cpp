/*
 * Turns measurement results into lines of comma-separated text and reads such lines back, one
 * column object per value. CSVFormatT keeps the columns in the order of its Add calls, and that
 * order alone ties titles, written values and read values together. Most columns join an accessor,
 * which finds the value in a ResultT, to a codec, which converts it; the mode and getter/setter
 * columns do both themselves. When reading, each column pulls its text through ReadCsvField, which
 * stops before the separator, and ReadRecord checks that separator. Writing and reading need
 * matching TFormatSettings, which the Transient classes prepare as changed copies.
 */
#include "CsvFormat.h"

#include "DateUtils.h"
#include "Timehelper.h"

#include <charconv>
#include <cmath>
#include <type_traits>

namespace {

// Encoding 1 means UTF-8; any other number goes through AnsiString. The writers here emit UTF-8 in
// either case, so a file written by this code should be read with encoding 1.
UnicodeString Decode(const std::string& bytes, int encoding) {
    return encoding == 1 ? UnicodeString::FromUtf8(bytes) : UnicodeString(AnsiString(bytes));
}

// Quotes doubled inside, commas and line breaks as they are.
void WriteQuoted(std::ostream& out, const UnicodeString& text) {
    std::string bytes = text.ToUtf8();
    out.put('"');
    // Testing single bytes is enough: in UTF-8 the bytes of a multi-byte character are all 0x80 or
    // above, so none can pass for a quote. The text a"b goes out as "a""b", and ReadCsvField turns
    // that back into a"b.
    for (char c : bytes) {
        if (c == '"')
            out.put('"');
        out.put(c);
    }
    out.put('"');
}

void WriteBytes(std::ostream& out, const std::string& bytes) {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Decimal integer with an optional "-"; nothing else.
bool ParseDecimal(const std::string& text, int& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    auto r = std::from_chars(first, last, value, 10);
    // The end check refuses text with a rest such as 12a, for which from_chars reports success and
    // has already stored 12. A leading blank or plus sign and a number beyond the int range fail
    // too.
    return r.ec == std::errc() && r.ptr == last;
}

// ---------------------------------------------------------------- codecs
// How one kind of value is written, when it counts as set and how its text
// is read back. The numeric kinds read their text as UTF-8 whatever the
// file's encoding: it is plain ASCII.

struct IntCodecT {
    using V = int;
    static constexpr CSVFieldKindT kind = CSVFieldKindT::Integer;
    static void Write(std::ostream& out, int v, const TFormatSettings&) {
        WriteBytes(out, std::to_string(v));
    }
    // Zero leaves the field blank on an update line, and Read turns the blank back into 0, so the
    // value survives the round trip.
    static bool IsSet(int v) { return v != 0; }
    static int Read(const std::string& text, int, int& v, const TFormatSettings&) {
        if (text.empty()) {
            v = 0;
            return 0;
        }
        // A failed parse may have left a partial number in v, hence the reset: 12a gives 0 and
        // storageBadInput, not 12.
        if (!ParseDecimal(text, v)) {
            v = 0;
            return storageBadInput;
        }
        return 0;
    }
};

struct NumberCodecT {
    using V = double;
    static constexpr CSVFieldKindT kind = CSVFieldKindT::Number;
    static void Write(std::ostream& out, double v, const TFormatSettings& fs) {
        // Quoted because fs may set a comma as decimal separator: 1,5 without quotes would be read
        // as two fields.
        WriteQuoted(out, CsvNumberText(v, fs));
    }
    // Compares the magnitude, so negative values count as set. A NaN fails the comparison and
    // counts as unset.
    static bool IsSet(double v) { return std::fabs(v) > 1e-16; }
    static int Read(const std::string& text, int, double& v, const TFormatSettings& fs) {
        if (text.empty()) {
            v = 0.0;
            return 0;
        }
        // Parsed into a local first, so bad text leaves the old v in place; the integer codec
        // resets it instead.
        double parsed = 0;
        if (!TryStrToFloat(UnicodeString::FromUtf8(text), parsed, fs))
            return storageBadInput;
        v = parsed;
        return 0;
    }
};

struct BoolCodecT {
    using V = bool;
    static constexpr CSVFieldKindT kind = CSVFieldKindT::Bool;
    static void Write(std::ostream& out, bool v, const TFormatSettings&) { out.put(v ? '1' : '0'); }
    // False is written as 0 on update lines too. A blank could not stand for it, because Read
    // takes every text but "0" as true, the empty one included.
    static bool IsSet(bool) { return true; }
    static int Read(const std::string& text, int, bool& v, const TFormatSettings&) {
        v = text != "0";
        return 0;
    }
};

struct TextCodecT {
    using V = UnicodeString;
    static constexpr CSVFieldKindT kind = CSVFieldKindT::Text;
    static void Write(std::ostream& out, const UnicodeString& v, const TFormatSettings&) {
        WriteQuoted(out, v);
    }
    static bool IsSet(const UnicodeString& v) { return !v.IsEmpty(); }
    static int Read(const std::string& text, int encoding, UnicodeString& v,
                    const TFormatSettings&) {
        v = Decode(text, encoding);
        return 0;
    }
};

struct SecondsCodecT {
    using V = double;
    static constexpr CSVFieldKindT kind = CSVFieldKindT::Seconds;
    static void Write(std::ostream& out, double v, const TFormatSettings&) {
        WriteQuoted(out, SecondsToTimeString(v));
    }
    static bool IsSet(double v) { return std::fabs(v) > 1e-6; }
    static int Read(const std::string& text, int, double& v, const TFormatSettings& fs) {
        v = text.empty() ? 0
                         : TimeStringToSeconds(UnicodeString::FromUtf8(text),
                                               UnicodeString(fs.TimeSeparator, 1));
        return 0;
    }
};

struct DateTimeCodecT {
    using V = TDateTime;
    static constexpr CSVFieldKindT kind = CSVFieldKindT::DateTime;
    static void Write(std::ostream& out, TDateTime v, const TFormatSettings& fs) {
        // Written without quotes, so the date and time formats in fs must not produce a comma,
        // which would split the field.
        WriteBytes(out, DateTimeToStr(v, fs).ToUtf8());
    }
    static bool IsSet(TDateTime v) { return v.Val != 0; }
    static int Read(const std::string& text, int, TDateTime& v, const TFormatSettings& fs) {
        if (text.empty()) {
            v = TDateTime();
            return 0;
        }
        try {
            // The format in fs must be the one the text was written with; other text makes the
            // conversion throw.
            v = StrToDateTime(UnicodeString::FromUtf8(text), fs);
        } catch (const EConvertError& e) {
            // Rethrown as a type of its own so that ReadRecord can tell a date that does not match
            // fs from other bad input and return storageBadDateTime.
            throw EDateTimeFormatError(e);
        }
        return 0;
    }
};

struct WeightingCodecT {
    using V = fWeightType;
    static constexpr CSVFieldKindT kind = CSVFieldKindT::ModeWeighting;
    static void Write(std::ostream& out, fWeightType v, const TFormatSettings&) {
        WriteQuoted(out, WeightTypeText(v));
    }
    // Every weighting counts as set, so an update line repeats it, even the default one written
    // for a result without a mode.
    static bool IsSet(fWeightType) { return true; }
    static int Read(const std::string& text, int, fWeightType& v, const TFormatSettings&) {
        v = WeightTypeFromText(UnicodeString::FromUtf8(text));
        return 0;
    }
};

// Converts text exactly as the base does; only the reported kind differs. CodecFieldT picks it up
// because the constant redeclared here hides the inherited one.
struct ModeNumberCodecT : NumberCodecT {
    static constexpr CSVFieldKindT kind = CSVFieldKindT::ModeNumber;
};

// ---------------------------------------------------------------- columns

class FieldWithTitleT : public CSVFieldT {
public:
    explicit FieldWithTitleT(const UnicodeString& title) : title_(title.ToUtf8()) {}
    // The title goes out as it is, without quotes, so it must hold no comma, quote or line break,
    // or the header no longer lines up with the records.
    void WriteTitle(std::ostream& out) const override { WriteBytes(out, title_); }
    const std::string& Title() const override { return title_; }

private:
    const std::string title_;
};

// A column over a value that an accessor finds in the result. Get gives
// null when the result has no place for it (an indirect column of a result
// without a mode).
template <class Codec, class Access> class CodecFieldT : public FieldWithTitleT {
public:
    CodecFieldT(Access access, const UnicodeString& title)
        : FieldWithTitleT(title), access_(access) {}

    void WriteValue(std::ostream& out, const ResultT& result,
                    const TFormatSettings& fs) const override {
        // Without a place for the value a default one is written, which keeps the number of
        // columns the same on every line. A number column then gives a quoted zero here and a
        // blank in WriteValueIfSet.
        const typename Codec::V* v = access_.Get(result);
        Codec::Write(out, v ? *v : typename Codec::V(), fs);
    }
    void WriteValueIfSet(std::ostream& out, const ResultT& result,
                         const TFormatSettings& fs) const override {
        const typename Codec::V* v = access_.Get(result);
        const typename Codec::V value = v ? *v : typename Codec::V();
        if (Codec::IsSet(value))
            Codec::Write(out, value, fs);
    }
    int ReadValue(std::istream& in, ResultT& result, int encoding,
                  const TFormatSettings& fs) const override {
        // The field is taken from the stream before the place is looked up, so a refused column
        // still leaves the stream at the next separator.
        const std::string text = ReadCsvField(in);
        typename Codec::V* v = access_.Ref(result);
        if (!v)
            return storageBadInput;
        return Codec::Read(text, encoding, *v, fs);
    }
    CSVFieldKindT Kind() const override { return Codec::kind; }

private:
    const Access access_;
};

template <class V> struct MemberAccessT {
    V ResultT::*member;
    const V* Get(const ResultT& r) const { return &(r.*member); }
    V* Ref(ResultT& r) const { return &(r.*member); }
};

template <class V> struct ArrayAccessT {
    V (ResultT::*member)[3];
    // Not checked against the array size: the Add call has to pass 0, 1 or 2.
    int index;
    const V* Get(const ResultT& r) const { return &(r.*member)[index]; }
    V* Ref(ResultT& r) const { return &(r.*member)[index]; }
};

// Element [index] of an array of the mode the result points to. The read
// side writes into that mode: the parser hands every result a scratch mode
// of its own.
template <class V> struct IndirectAccessT {
    const MeasurementModeT* ResultT::*mode;
    V (MeasurementModeT::*member)[3];
    int index;
    const V* Get(const ResultT& r) const {
        const MeasurementModeT* m = r.*mode;
        return m ? &(m->*member)[index] : nullptr;
    }
    V* Ref(ResultT& r) const {
        // The cast drops the const of the result's pointer, so a value stored here shows in every
        // result that points to the same mode.
        MeasurementModeT* m = const_cast<MeasurementModeT*>(r.*mode);
        return m ? &(m->*member)[index] : nullptr;
    }
};

template <class Codec, class Access>
std::unique_ptr<CSVFieldT> MakeField(Access access, const UnicodeString& title) {
    return std::make_unique<CodecFieldT<Codec, Access>>(access, title);
}

// The "Messverfahren" column: the mode's short name on a measurement's
// line, "update" on an event line without a mode and on update lines.
class ModeFieldT : public FieldWithTitleT {
public:
    ModeFieldT(const MeasurementModeT* ResultT::*member, const UnicodeString& title)
        : FieldWithTitleT(title), member_(member) {}

    void WriteValue(std::ostream& out, const ResultT& result,
                    const TFormatSettings&) const override {
        // A measurement (event number 0) without a mode still gets an empty quoted text. An event
        // that has a mode writes nothing at all, so its field stays blank between the commas.
        const MeasurementModeT* mode = result.*member_;
        if (result.eventNumber == 0)
            WriteQuoted(out, mode ? mode->GetShortName() : UnicodeString());
        else if (!mode)
            WriteBytes(out, "update");
    }
    void WriteValueIfSet(std::ostream& out, const ResultT&, const TFormatSettings&) const override {
        WriteBytes(out, "update");
    }
    int ReadValue(std::istream& in, ResultT& result, int encoding,
                  const TFormatSettings&) const override {
        const std::string text = ReadCsvField(in);
        MeasurementModeT* mode = const_cast<MeasurementModeT*>(result.*member_);
        if (!mode)
            return storageBadInput;
        // The text is kept in placeText and not matched against known modes; the word update from
        // an event line ends up there as well.
        mode->placeText = Decode(text, encoding);
        return 0;
    }
    CSVFieldKindT Kind() const override { return CSVFieldKindT::Mode; }

private:
    const MeasurementModeT* ResultT::*member_;
};

// Getter/setter columns; they write nothing on an update line.
template <class Getter, class Setter> class FuncFieldT : public FieldWithTitleT {
public:
    FuncFieldT(Getter getter, Setter setter, const UnicodeString& title)
        : FieldWithTitleT(title), getter_(getter), setter_(setter) {}

    void WriteValue(std::ostream& out, const ResultT& result,
                    const TFormatSettings& fs) const override {
        // Decided at compile time because the getter types take different arguments, and a branch
        // for another type would not compile. The getter is called without a null test, so every
        // function column needs one; only the setter may be null.
        if constexpr (std::is_same_v<Getter, CSVBoolGetterT>)
            out.put(getter_(result) ? '1' : '0');
        else if constexpr (std::is_same_v<Getter, CSVNumberTextGetterT>)
            WriteQuoted(out, getter_(result, fs));
        else
            WriteQuoted(out, getter_(result));
    }
    void WriteValueIfSet(std::ostream&, const ResultT&, const TFormatSettings&) const override {}
    int ReadValue(std::istream& in, ResultT& result, int encoding,
                  const TFormatSettings& fs) const override {
        // Read even when there is no setter: the text has to leave the stream, or ReadRecord would
        // find it where it expects the comma.
        const UnicodeString text = Decode(ReadCsvField(in), encoding);
        if (!setter_)
            return 0;
        if constexpr (std::is_same_v<Setter, CSVNumberTextSetterT>)
            setter_(result, text, fs);
        else
            setter_(result, text);
        // Success is reported whatever the setter did with the text. A setter can make the record
        // fail only by throwing, which ReadRecord turns into an error code.
        return 0;
    }
    CSVFieldKindT Kind() const override {
        return std::is_same_v<Getter, CSVBoolGetterT> ? CSVFieldKindT::FuncBool
                                                      : CSVFieldKindT::FuncText;
    }

private:
    const Getter getter_;
    const Setter setter_;
};

template <class Getter, class Setter>
std::unique_ptr<CSVFieldT> MakeFuncField(Getter getter, Setter setter, const UnicodeString& title) {
    return std::make_unique<FuncFieldT<Getter, Setter>>(getter, setter, title);
}

} // namespace

// ---------------------------------------------------------------- guards

TransientNumFormatT::TransientNumFormatT(const TFormatSettings& base)
    : savedDecimalSeparator(base.DecimalSeparator), savedThousandSeparator(base.ThousandSeparator),
      settings(base) {
    // Only the guard's own settings change; base is const and keeps its separators. Code that
    // formats or parses numbers must therefore be handed settings, not base.
    settings.DecimalSeparator = decimalSeparator;
    settings.ThousandSeparator = thousandSeparator;
}

// Starts out with the formats of base, so settings behaves like base until an Install call. The
// saved fields keep the four values that Restore puts back.
TransientDateTimeFormatT::TransientDateTimeFormatT(const TFormatSettings& base)
    : savedShortDateFormat(base.ShortDateFormat), savedLongTimeFormat(base.LongTimeFormat),
      savedDateSeparator(base.DateSeparator), savedTimeSeparator(base.TimeSeparator),
      settings(base) {}

void TransientDateTimeFormatT::Install(const UnicodeString& shortDateFormat,
                                       const UnicodeString& longTimeFormat, char16_t dateSeparator,
                                       char16_t timeSeparator) {
    // The trial values are stored before they are applied, so that the Install without arguments
    // can bring them back after a Restore.
    trialShortDateFormat = shortDateFormat;
    trialLongTimeFormat = longTimeFormat;
    trialDateSeparator = dateSeparator;
    trialTimeSeparator = timeSeparator;
    Install();
}

// Applies whatever the trial fields hold, so the form with arguments has to come first. Only these
// four members of settings change; number separators and the rest stay as copied.
void TransientDateTimeFormatT::Install() {
    settings.ShortDateFormat = trialShortDateFormat;
    settings.LongTimeFormat = trialLongTimeFormat;
    settings.DateSeparator = trialDateSeparator;
    settings.TimeSeparator = trialTimeSeparator;
}

// Leaves the trial fields alone, so Install and Restore can alternate any number of times on the
// same guard.
void TransientDateTimeFormatT::Restore() {
    settings.ShortDateFormat = savedShortDateFormat;
    settings.LongTimeFormat = savedLongTimeFormat;
    settings.DateSeparator = savedDateSeparator;
    settings.TimeSeparator = savedTimeSeparator;
}

// ---------------------------------------------------------------- field reader

std::string ReadCsvField(std::istream& in) {
    // 0 before the field, 1 unquoted, 2 inside quotes, 3 just after a quote
    // inside quotes.
    int state = 0;
    // Number of blanks at the end of field that stood outside quotes. They are cut off only at the
    // end, since more text may follow and make them inner blanks.
    size_t trailing = 0;
    std::string field;
    for (;;) {
        // Peeking leaves the separator in the stream for the caller and also sets the end-of-file
        // flag that ReadRecord asks for. An open quote at the end of input simply ends the field.
        const int next = in.peek();
        if (next == std::char_traits<char>::eof())
            break;
        const char c = static_cast<char>(next);
        if (c == '"') {
            in.get();
            if (state == 2) {
                state = 3;
            } else if (state == 3) {
                // A second quote right after the first means one literal quote, and the quoted
                // part goes on. Being content, it also ends any run of blanks to be trimmed.
                state = 2;
                field += '"';
                trailing = 0;
            } else {
                state = 2;
            }
            continue;
        }
        // The quote before this character was a closing one, so the rest counts as unquoted and a
        // comma or line break ends the field again.
        if (state == 3)
            state = 1;
        // Inside quotes this block is skipped, so commas, line breaks and leading blanks there
        // become part of the text.
        if (state != 2) {
            if (c == ',' || c == '\n')
                break;
            if (state == 0 && (c == ' ' || c == '\t')) {
                in.get();
                continue;
            }
            state = 1;
        }
        in.get();
        field += c;
        if (state == 1 && (c == ' ' || c == '\t'))
            ++trailing;
        else
            trailing = 0;
    }
    // For the input " x " in quotes followed by two blanks and a comma, trailing is 2: the outer
    // blanks go and the two inside the quotes stay. The count never exceeds the length, since each
    // counted blank was appended.
    field.resize(field.size() - trailing);
    return field;
}

// Keeps roughly five significant digits: 12.3456 gets three decimals (12.346), 1234.56 one
// (1234.6), and from 100000 on the exponent form is used. The limits are tested on the unrounded
// value, so 99.9996 still gets three decimals and becomes 100.000.
UnicodeString CsvNumberText(double value, const TFormatSettings& fs) {
    const double a = std::fabs(value);
    if (a >= 100000)
        return FloatToStrF(value, ffExponent, 5, 4, fs);
    // Precision 15, not 5: a value just below 100000 that rounds up stays a
    // fixed-point text ("100000") instead of turning into "1E5".
    const int decimals = a < 100 ? 3 : a < 1000 ? 2 : a < 10000 ? 1 : 0;
    return FloatToStrF(value, ffFixed, 15, decimals, fs);
}

bool IsOverloaded(const ResultT& result) {
    return (result.flags & resultOverload) != 0;
}

// ---------------------------------------------------------------- layout

void CSVFormatT::AddField(int ResultT::*member, const UnicodeString& title) {
    fields.push_back(MakeField<IntCodecT>(MemberAccessT<int>{member}, title));
}

void CSVFormatT::AddField(double ResultT::*member, const UnicodeString& title) {
    fields.push_back(MakeField<NumberCodecT>(MemberAccessT<double>{member}, title));
}

void CSVFormatT::AddField(bool ResultT::*member, const UnicodeString& title) {
    fields.push_back(MakeField<BoolCodecT>(MemberAccessT<bool>{member}, title));
}

void CSVFormatT::AddField(UnicodeString ResultT::*member, const UnicodeString& title) {
    fields.push_back(MakeField<TextCodecT>(MemberAccessT<UnicodeString>{member}, title));
}

void CSVFormatT::AddField(TDateTime ResultT::*member, const UnicodeString& title) {
    fields.push_back(MakeField<DateTimeCodecT>(MemberAccessT<TDateTime>{member}, title));
}

void CSVFormatT::AddField(const MeasurementModeT* ResultT::*member, const UnicodeString& title) {
    fields.push_back(std::make_unique<ModeFieldT>(member, title));
}

// Needs a name of its own: the member type is the same as for a plain number, so an AddField
// overload could not tell the two apart.
void CSVFormatT::AddSecondsField(double ResultT::*member, const UnicodeString& title) {
    fields.push_back(MakeField<SecondsCodecT>(MemberAccessT<double>{member}, title));
}

void CSVFormatT::AddArrayField(double (ResultT::*member)[3], int index,
                               const UnicodeString& title) {
    fields.push_back(MakeField<NumberCodecT>(ArrayAccessT<double>{member, index}, title));
}

void CSVFormatT::AddArrayField(UnicodeString (ResultT::*member)[3], int index,
                               const UnicodeString& title) {
    fields.push_back(MakeField<TextCodecT>(ArrayAccessT<UnicodeString>{member, index}, title));
}

// The mode pointer is followed on each read or write and not when the column is added, so one
// layout serves results with different modes.
void CSVFormatT::AddIndirectArrayField(const MeasurementModeT* ResultT::*modeMember,
                                       double (MeasurementModeT::*modeArray)[3], int index,
                                       const UnicodeString& title) {
    fields.push_back(
        MakeField<ModeNumberCodecT>(IndirectAccessT<double>{modeMember, modeArray, index}, title));
}

void CSVFormatT::AddIndirectArrayField(const MeasurementModeT* ResultT::*modeMember,
                                       fWeightType (MeasurementModeT::*modeArray)[3], int index,
                                       const UnicodeString& title) {
    fields.push_back(MakeField<WeightingCodecT>(
        IndirectAccessT<fWeightType>{modeMember, modeArray, index}, title));
}

void CSVFormatT::AddFuncField(CSVTextGetterT getter, CSVTextSetterT setter,
                              const UnicodeString& title) {
    fields.push_back(MakeFuncField(getter, setter, title));
}

void CSVFormatT::AddFuncField(CSVNumberTextGetterT getter, CSVNumberTextSetterT setter,
                              const UnicodeString& title) {
    fields.push_back(MakeFuncField(getter, setter, title));
}

void CSVFormatT::AddFuncField(CSVBoolGetterT getter, CSVTextSetterT setter,
                              const UnicodeString& title) {
    fields.push_back(MakeFuncField(getter, setter, title));
}

void CSVFormatT::AddFuncField(CSVTextGetterT getter, const UnicodeString& title) {
    // The null pointer is given its type here because the template deduces the setter type from
    // the argument. Such a column is written normally, and its text is skipped on reading.
    fields.push_back(MakeFuncField(getter, CSVTextSetterT(nullptr), title));
}

void CSVFormatT::WriteHeaderNames(std::ostream& out) const {
    for (size_t i = 0; i < fields.size(); ++i) {
        // The comma goes before each column but the first, so n columns give n - 1 commas and none
        // at the line end, which is what ReadRecord expects.
        if (i > 0)
            out.put(',');
        fields[i]->WriteTitle(out);
    }
    out.put('\n');
}

void CSVFormatT::WriteFullRecord(std::ostream& out, const ResultT& result,
                                 const TFormatSettings& fs) const {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out.put(',');
        fields[i]->WriteValue(out, result, fs);
    }
    out.put('\n');
}

// Writes the short form for an update line: the first column in full, the others only where set.
// Three integer columns holding 0, 0 and 5 give 0,,5 here and 0,0,5 in WriteFullRecord. The commas
// stay, so both forms read back through ReadRecord.
void CSVFormatT::WriteRecord(std::ostream& out, const ResultT& result,
                             const TFormatSettings& fs) const {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            out.put(',');
            fields[i]->WriteValueIfSet(out, result, fs);
        } else {
            fields[i]->WriteValue(out, result, fs);
        }
    }
    out.put('\n');
}

// Fills result column by column, so after an error it keeps the values read up to then. On success
// the line break after the last field is still in the stream, and the caller has to take it before
// the next record. Without columns nothing is read and storageOk comes back, so a loop waiting for
// storageEndOfInput needs at least one column.
int CSVFormatT::ReadRecord(std::istream& in, ResultT& result, int encoding,
                           const TFormatSettings& fs) const {
    if (fields.empty())
        return storageOk;
    try {
        // The result is held back until the end of input has been checked: at the end the first
        // field comes out empty, and that must be reported as storageEndOfInput whatever the
        // column made of it. Later fields have no such check, so a last line of several columns
        // may lack its line break.
        const int first = fields[0]->ReadValue(in, result, encoding, fs);
        if (in.eof())
            return storageEndOfInput;
        if (first != 0)
            return storageBadInput;
        for (size_t i = 1; i < fields.size(); ++i) {
            // A line with too few columns shows here as a line break in place of the comma. The
            // break has then been taken from the stream, while after a bad value the stream stands
            // before the next separator.
            if (in.get() != ',')
                return storageBadInput;
            if (fields[i]->ReadValue(in, result, encoding, fs) != 0)
                return storageBadInput;
        }
    } catch (const EDateTimeFormatError&) {
        // Handlers are tried in order, so this one has to stand before the general one, which
        // could otherwise claim the date error and lose the distinction.
        return storageBadDateTime;
    } catch (const std::exception&) {
        return storageBadInput;
    }
    return storageOk;
}
