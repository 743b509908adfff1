/*
 * Keeps two parallel deques of per-bin maxima on a grid of whole multiples of interval. AddValue
 * turns a time span into bins relative to start, lengthens both deques with zeros and raises the
 * bins the span covers; Append lines two lists up by their absolute bin numbers. ToText writes the
 * version, start, interval and the value pairs as fields closed by ';', and FromText takes them
 * back through the field parsers. The methods here grow both deques in step, because GetCount
 * looks at the first one alone.
 */
#include "ValueList.h"

#include "PellamMultiTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// In the unit of the times. It absorbs rounding at bin boundaries: with interval 0.1, a time of
// 0.2999999 lands in bin 3, where the bare quotient would give bin 2.
constexpr double binTolerance = 0.001;

// floor(x / interval) as a 64-bit number, saturated far outside any list.
std::int64_t BinNumber(double x, double interval) {
    double bin = std::floor(x / interval);
    // Well inside the 64-bit range, so that a caller can still subtract an int start without
    // overflow.
    constexpr double limit = 4.0e18;
    // Negated on purpose: a NaN fails each comparison, so it ends at the lower limit instead of
    // reaching the cast, which is undefined for it.
    if (!(bin > -limit))
        return static_cast<std::int64_t>(-limit);
    if (bin > limit)
        return static_cast<std::int64_t>(limit);
    return static_cast<std::int64_t>(bin);
}

// Numbers beyond the float range are kept at its ends: an infinity would be
// written as a text that no list can read back.
float ToStored(double value) {
    constexpr float largest = std::numeric_limits<float>::max();
    if (value > largest)
        return largest;
    if (value < -largest)
        return -largest;
    return static_cast<float>(value);
}

int ClampToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

} // namespace

ValueListT::ValueListT(double startTime, double interval_) : interval(interval_) {
    // start is a bin number, not a time: a startTime of 12.0 with interval 0.5 gives 24. Without a
    // usable interval or a finite time it stays 0.
    if (HasUsableInterval() && std::isfinite(startTime))
        start = ClampToInt(BinNumber(startTime + binTolerance, interval));
}

ValueListT::ValueListT(const UnicodeString& text, const TFormatSettings& fs) {
    FromText(text, fs);
}

bool ValueListT::HasUsableInterval() const {
    return std::isfinite(interval) && interval > 0;
}

int ValueListT::AddValue(double a, double b, double t, double d) {
    if (!HasUsableInterval() || !std::isfinite(t) || !std::isfinite(d))
        return -1;
    // The tolerance is added at the beginning and taken off at the end. With start 0, interval 1,
    // t = 2 and d = 3 this gives f = 2 and l = 4, so a span that ends exactly on boundary 5 leaves
    // bin 5 alone.
    std::int64_t f = BinNumber(t + binTolerance, interval) - start;
    std::int64_t l = BinNumber(t + d - binTolerance, interval) - start;
    // Has to come before the resize, which would otherwise try to allocate bins up to any far-off
    // time.
    if (l >= MaxBins)
        return -1;
    if (l >= GetCount()) {
        first.resize(static_cast<std::size_t>(l + 1), 0.0f);
        second.resize(static_cast<std::size_t>(l + 1), 0.0f);
    }
    // A span before the list's start raises only the bins from 0 on.
    for (std::int64_t k = std::max<std::int64_t>(f, 0); k <= l; ++k) {
        auto i = static_cast<std::size_t>(k);
        // New bins begin at 0, so a zero or negative value leaves them at 0, and a NaN fails the
        // comparison.
        if (a > first[i])
            first[i] = ToStored(a);
        if (b > second[i])
            second[i] = ToStored(b);
    }
    return ClampToInt(l);
}

void ValueListT::Append(const ValueListT& other) {
    if (!HasUsableInterval() || !other.HasUsableInterval())
        return;
    // The comparison is relative, because an interval that went through a text can differ in its
    // last digits.
    if (std::fabs(other.interval - interval) > interval * 1e-7)
        return;
    const std::int64_t n = GetCount();
    // A list that begins right behind the last bin still joins; one that begins a bin later would
    // leave a gap.
    if (static_cast<std::int64_t>(other.start) > static_cast<std::int64_t>(start) + n)
        return;
    std::int64_t i = static_cast<std::int64_t>(other.start) - start;
    std::int64_t j = 0;
    // start is not moved back, so earlier bins of other are skipped: other.start 3 against start 5
    // begins at j = 2 and i = 0.
    if (i < 0) {
        j = -i;
        i = 0;
    }
    const std::int64_t m = other.GetCount();
    // Covers the overlap. If it ends with j < m, then i has reached n, and the rest of other
    // continues exactly at this list's end.
    for (; i < n && j < m; ++i, ++j) {
        auto ti = static_cast<std::size_t>(i);
        auto oj = static_cast<std::size_t>(j);
        first[ti] = std::max(first[ti], other.first[oj]);
        second[ti] = std::max(second[ti], other.second[oj]);
    }
    // Copy the tail first: other may be this list.
    if (j < m) {
        std::deque<float> tailFirst(other.first.begin() + j, other.first.end());
        std::deque<float> tailSecond(other.second.begin() + j, other.second.end());
        first.insert(first.end(), tailFirst.begin(), tailFirst.end());
        second.insert(second.end(), tailSecond.begin(), tailSecond.end());
    }
}

double ValueListT::TimeAt(int index) const {
    // The cast comes first so that index + start is added as double and cannot overflow int.
    return (static_cast<double>(index) + start) * interval;
}

UnicodeString ValueListT::ToText(const TFormatSettings& fs) const {
    // FromText ignores an empty text, so the start and interval of an empty list do not survive
    // the round trip.
    if (first.empty())
        return UnicodeString();
    UnicodeString text = "1;";
    text += UnicodeString(start) + ";" + FloatToStr(interval, fs) + ";";
    for (std::size_t k = 0; k < first.size(); ++k)
        text += FormatValue(first[k], fs) + ";" + FormatValue(second[k], fs) + ";";
    return text;
}

void ValueListT::FromText(const UnicodeString& text, const TFormatSettings& fs) {
    if (text.Length() < 2 || text.SubString(1, 2) != UnicodeString("1;"))
        return;
    const int last = text.Length();
    // String positions count from 1, so this is the first character behind the prefix.
    int position = 3;
    int newStart = ParseIntegerField(text, position, last);
    double newInterval = static_cast<double>(ParseNumberField(text, position, last, fs));
    std::deque<float> newFirst;
    std::deque<float> newSecond;
    while (position <= last) {
        newFirst.push_back(ToStored(static_cast<double>(ParseNumberField(text, position, last, fs))));
        newSecond.push_back(ToStored(static_cast<double>(ParseNumberField(text, position, last, fs))));
    }
    // The fields were parsed into locals first; assigning members any earlier would leave a
    // half-read list when a parser throws.
    start = newStart;
    interval = newInterval;
    first.insert(first.end(), newFirst.begin(), newFirst.end());
    second.insert(second.end(), newSecond.begin(), newSecond.end());
}
