// The value-list column of the multichannel meter's stored results: the
// bytes are read as a list text under both decimal separators, written and
// read again (which must succeed and give the same bins), then grown and
// merged with numbers taken from the input.
//
// Input: the text up to the first zero byte; the 32 bytes after it, when
// present, are four doubles (first value, second value, time, duration) for
// AddValue.
#include "Exceptions.h"
#include "SysUtils.h"
#include "ValueList.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// Writing a list and reading it back must give a list of the same shape.
void RoundTrip(const ValueListT& list, const TFormatSettings& fs) {
    const ValueListT again(list.ToText(fs), fs);
    Check(again.GetCount() == list.GetCount());
    if (list.GetCount() > 0) {
        Check(again.start == list.start);
    }
}

// Spans up to the bin limit are valid but slow to write back; the harness
// keeps to short ones and to those beyond the limit, which must be refused.
bool WorthTrying(double bins) {
    return !(bins > 100000) || bins > ValueListT::MaxBins + 1.0;
}

void Run(const UnicodeString& text, const double numbers[4], bool haveNumbers,
         const TFormatSettings& fs) {
    ValueListT list(0, 0);
    try {
        list.FromText(text, fs);
    } catch (const EConvertError&) {
        return;
    }
    RoundTrip(list, fs);
    if (!haveNumbers) {
        return;
    }
    const double t = numbers[2];
    const double d = numbers[3];
    // The last bin as the list counts it (1 ms tolerance at the end).
    const double span = std::floor((t + d - 0.001) / list.interval) - list.start;
    if (!WorthTrying(span) || !WorthTrying(d / list.interval)) {
        return;
    }
    const int countBefore = list.GetCount();
    const int last = list.AddValue(numbers[0], numbers[1], t, d);
    Check(list.GetCount() <= ValueListT::MaxBins);
    if (!list.HasUsableInterval() || span >= ValueListT::MaxBins) {
        Check(last == -1 && list.GetCount() == countBefore);
    }
    RoundTrip(list, fs);

    ValueListT other(t, list.interval);
    other.AddValue(numbers[1], numbers[0], t, d);
    list.Append(other);
    list.Append(list);
    RoundTrip(list, fs);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t end = std::min(bytes.find('\0'), size);
    const UnicodeString text = UnicodeString::FromUtf8(bytes.substr(0, end));
    double numbers[4] = {0, 0, 0, 0};
    const bool haveNumbers = size - end > sizeof(numbers);
    if (haveNumbers) {
        std::memcpy(numbers, data + end + 1, sizeof(numbers));
    }
    TFormatSettings comma = TFormatSettings::English();
    comma.DecimalSeparator = u',';
    Run(text, numbers, haveNumbers, TFormatSettings::English());
    Run(text, numbers, haveNumbers, comma);
    return 0;
}
