/*
 * Writes a set of speed bins as four text lines and reads it back: values, counts, origin (_MA)
 * and bin width (_BW). Values and counts are two parallel lists matched by position, and overloads
 * of ValueText and ReadValue adapt the value text to the two kinds of bin. Read appends to the
 * bins already held, and it takes width and origin even when the lists are rejected.
 */
#include "DataSetsOverSpeed.h"

#include "SysUtils.h"

#include <limits>
#include <vector>

namespace equon {
namespace datasets_text {

// The items of a stored line: cut at blanks, empty items dropped.
std::vector<UnicodeString> SplitItems(const UnicodeString& text) {
    std::vector<UnicodeString> items;
    const std::u16string& s = text.u16();
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == u' ')
            ++i;
        std::size_t end = i;
        while (end < s.size() && s[end] != u' ')
            ++end;
        // Positions in s count from 0, those of SubString from 1: in " 3  4" the second item
        // starts at index 4 and is cut with SubString(5, 1).
        if (end > i)
            items.push_back(text.SubString(static_cast<int>(i) + 1, static_cast<int>(end - i)));
        i = end;
    }
    return items;
}

UnicodeString ValueText(const speedsets::MaxValueT<double>& bin) {
    return FloatToStr(bin.Maximum);
}

// The sum is stored, not the mean; its count stands in the other line. A sum of 3 - 4i becomes
// "3;-4", without a blank, so SplitItems keeps the pair as one item.
UnicodeString ValueText(const speedsets::MeanValueT<double>& bin) {
    return FloatToStr(bin.Sum.real()) + ";" + FloatToStr(bin.Sum.imag());
}

// previous: the value of the item before, the default of an unreadable
// one; before the first item the empty record's value.
void ReadValue(ConfigIOT& config, const UnicodeString& item, speedsets::MaxValueT<double>& bin,
               double& previous) {
    // "5 x 7" therefore reads as 5, 5, 7.
    bin.Maximum = config.ToValue(item, previous);
    previous = bin.Maximum;
}

void ReadValue(ConfigIOT& config, const UnicodeString& item, speedsets::MeanValueT<double>& bin,
               double&) {
    // An unreadable sum becomes zero instead of repeating its neighbour.
    bin.Sum = config.ToValue(item, std::complex<double>{});
}

} // namespace datasets_text

template <class V>
void IniDataBinSetT<V>::Write(TStringList* lines, const UnicodeString& prefix) const {
    if (lines == nullptr)
        return;
    UnicodeString values = prefix + "_StateValues=";
    UnicodeString counts = prefix + "_DataCounts=";
    for (const V& bin : this->Bins()) {
        values += u' ';
        values += datasets_text::ValueText(bin);
        counts += u' ';
        counts += IntToStr(bin.Count);
    }
    lines->Add(values);
    lines->Add(counts);
    lines->Add(prefix + "_MA=" + FloatToStr(this->Origin()));
    lines->Add(prefix + "_BW=" + FloatToStr(this->Width()));
}

template <class V> void IniDataBinSetT<V>::Read(ConfigIOT& config, const UnicodeString& prefix) {
    const UnicodeString valuesText = config.Read(prefix + "_StateValues", UnicodeString());
    const UnicodeString countsText = config.Read(prefix + "_DataCounts", UnicodeString());
    if (!valuesText.IsEmpty()) {
        const std::vector<UnicodeString> values = datasets_text::SplitItems(valuesText);
        const std::vector<UnicodeString> counts = datasets_text::SplitItems(countsText);
        const std::size_t held = this->Bins().size();
        // Testing held first keeps the unsigned subtraction from wrapping round. Lists of unequal
        // length are dropped whole, as values could no longer be paired with their counts.
        if (values.size() == counts.size() && held <= speedsets::MaxSpanBins &&
            values.size() <= speedsets::MaxSpanBins - held) {
            // A range lookup sums the counts of the whole set in the record's
            // 32-bit count; a count that is negative or would take that sum
            // past its range cannot be a number of values and reads as 0.
            double total = 0.0;
            for (const V& bin : this->Bins())
                total += static_cast<double>(bin.Count);
            const double maxTotal = static_cast<double>(std::numeric_limits<std::int32_t>::max());
            double previous = speedsets::EmptyMaximum;
            for (std::size_t i = 0; i < values.size(); ++i) {
                V bin{};
                datasets_text::ReadValue(config, values[i], bin, previous);
                const double n = std::trunc(config.ToValue(counts[i], 0.0));
                // With 2147483000 already counted, a stored 1000 would pass 2147483647 and leaves
                // the count at 0, while a following 500 still fits. A count that is no number
                // fails the test as well.
                if (n >= 0 && total + n <= maxTotal) {
                    bin.Count = static_cast<decltype(bin.Count)>(n);
                    total += n;
                }
                // Appended even with a count of 0, so that later bins keep their index.
                this->PushBack(bin);
            }
        }
    }
    const double width = config.Read(prefix + "_BW", this->Width());
    // An unusable width leaves the current one in place; the origin below may also be zero or
    // negative.
    if (std::isfinite(width) && width > 0)
        this->SetWidth(width);
    const double origin = config.Read(prefix + "_MA", this->Origin());
    if (std::isfinite(origin))
        this->SetOrigin(origin);
}

// The template bodies stand in this source, so other sources can link only to the kinds
// instantiated here. A further kind needs its line here and its two overloads declared above the
// templates, because qualified calls do not find later ones.
template class IniDataBinSetT<speedsets::MaxValueT<double>>;
template class IniDataBinSetT<speedsets::MeanValueT<double>>;

} // namespace equon
