/*
 * Builds the text that stands behind the "=" of a key=value line. The compound records are put
 * together from the scalar overloads, so the number format is settled in one place; a single blank
 * parts the fields, while a complex number stays one blank-free field.
 */
#include "ParamText.h"

#include "SysUtils.h"

UnicodeString ValueToString(int value) {
    return IntToStr(value);
}

UnicodeString ValueToString(long value) {
    return IntToStr(static_cast<long long>(value));
}

UnicodeString ValueToString(unsigned char value) {
    return IntToStr(static_cast<long long>(value));
}

UnicodeString ValueToString(bool value) {
    return value ? UnicodeString("1") : UnicodeString("0");
}

UnicodeString ValueToString(double value) {
    return FloatToStr(value, UserFormatSettings());
}

namespace {

// Widening to 64 bits keeps a count above 2147483647 from turning negative.
UnicodeString CountText(std::uint32_t count) {
    return IntToStr(static_cast<long long>(count));
}

} // namespace

UnicodeString ValueToString(const MeanValueT<double>& value) {
    return ValueToString(value.Mean) + " " + CountText(value.Count);
}

// The semicolon keeps the parts apart even where the decimal separator is a comma: 1.5 and -2 then
// give "1,5;-2".
UnicodeString PairToString(double re, double im) {
    return ValueToString(re) + ";" + ValueToString(im);
}

UnicodeString PairToString(const std::complex<double>& value) {
    return PairToString(value.real(), value.imag());
}

UnicodeString MinMaxMeanToString(const MinMaxMeanValueT<double>& value) {
    return ValueToString(value.Min) + " " + ValueToString(value.Max) + " " +
           ValueToString(value.Mean);
}

UnicodeString MaxValueToString(const MaxValueT<std::complex<double>>& value) {
    return PairToString(value.First) + " " + PairToString(value.Second) + " " +
           CountText(value.Count);
}

UnicodeString MeanSigmaToString(const MeanSigmaValueT<std::complex<double>>& value) {
    return PairToString(value.Mean) + " " + ValueToString(value.Spread1) + " " +
           ValueToString(value.Spread2) + " " + ValueToString(value.Spread3) + " " +
           CountText(value.Count);
}
