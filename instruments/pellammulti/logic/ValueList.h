// The course of two values over the time of a result, kept per bin of a
// fixed interval: the largest first and the largest second value of each bin.
#pragma once

#include "SysUtils.h"
#include "UnicodeString.h"

#include <deque>

class ValueListT {
public:
    // AddValue refuses a span that would make a list longer than this.
    static constexpr int MaxBins = 10000000;

    int start = 0;
    double interval = 0;
    std::deque<float> first;
    std::deque<float> second;

    ValueListT(double startTime, double interval);
    // A text without the version prefix gives an empty list with start 0 and
    // interval 0. A field that is no number throws EConvertError.
    explicit ValueListT(const UnicodeString& text,
                        const TFormatSettings& fs = UserFormatSettings());

    // Raises the bins covered by [t, t + d]; returns the last bin index
    // (relative to start). -1 without any change when the list has no usable
    // interval, t or d is not finite, or the list would grow beyond MaxBins.
    int AddValue(double a, double b, double t, double d);
    // Merges a list of the same interval; lists of another interval or with a
    // gap between them are left alone.
    void Append(const ValueListT& other);

    double TimeAt(int index) const;
    float FirstValueAt(int index) const { return first.at(static_cast<std::size_t>(index)); }
    float SecondValueAt(int index) const { return second.at(static_cast<std::size_t>(index)); }
    int GetCount() const { return static_cast<int>(first.size()); }

    UnicodeString ToText(const TFormatSettings& fs = UserFormatSettings()) const;
    // Takes start and interval from the text and appends its bins. On a
    // conversion error the list is left as it was.
    void FromText(const UnicodeString& text, const TFormatSettings& fs = UserFormatSettings());

    bool HasUsableInterval() const;
};
