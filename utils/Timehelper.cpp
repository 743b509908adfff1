#include "Timehelper.h"

#include "SysUtils.h"

#include <climits>
#include <cmath>
#include <numeric>
#include <string>

namespace {

// About 30 million years: larger and infinite magnitudes print as this, so the
// parts always fit the integers they are printed from.
constexpr double kMaxPrintableSeconds = 1e15;

double PrintableMagnitude(double seconds) {
    const double a = std::fabs(seconds);
    if (std::isnan(a)) {
        return 0.0;
    }
    return a < kMaxPrintableSeconds ? a : kMaxPrintableSeconds;
}

std::string Padded(long long value, std::size_t width) {
    std::string text = std::to_string(value);
    if (text.size() < width) {
        text.insert(0, width - text.size(), '0');
    }
    return text;
}

std::string ClockText(double seconds) {
    const bool negative = !(seconds >= 0);
    double a = PrintableMagnitude(seconds);
    const long long h = static_cast<long long>(a * (1.0 / 3600.0));
    a -= 3600.0 * static_cast<double>(h);
    const long long m = static_cast<long long>(a * (1.0 / 60.0));
    a -= 60.0 * static_cast<double>(m);
    const long long s = static_cast<long long>(a);
    return std::string(negative ? "-" : "") + Padded(h, 2) + ":" + Padded(m, 2) + ":" +
           Padded(s, 2);
}

// Hours, minutes and seconds of a clock text; see TimeStringToSeconds.
int ParseClockText(const std::u16string& text, char16_t separator, bool hasSeparator) {
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == u' ' || text[pos] == u'\t')) {
        ++pos;
    }
    const bool negative = pos < text.size() && text[pos] == u'-';
    if (negative) {
        ++pos;
    }
    static const long long weights[] = {3600, 60, 1};
    long long total = 0;
    bool remaining = true;
    for (long long weight : weights) {
        if (!remaining) {
            break;
        }
        std::size_t end = hasSeparator ? text.find(separator, pos) : std::u16string::npos;
        std::u16string field;
        if (end == std::u16string::npos) {
            field = text.substr(pos);
            remaining = false;
        } else {
            field = text.substr(pos, end - pos);
            pos = end + 1;
        }
        int value = 0;
        if (!field.empty() && !TryStrToInt(UnicodeString(field), value)) {
            value = 0;
        }
        total += weight * value;
    }
    if (negative) {
        total = -total;
    }
    if (total > INT_MAX) {
        return INT_MAX;
    }
    if (total < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(total);
}

std::uint64_t Magnitude(std::int64_t v) {
    return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

constexpr std::uint32_t kThresholds[8] = {0x80000000, 0x8B95C1E3, 0x9837F051, 0xA5FED6A9,
                                          0xB504F333, 0xC5672A11, 0xD744FCCA, 0xEAC0C6E7};
constexpr std::uint32_t kDecoded[8] = {0x8B95C1E2, 0x9837F050, 0xA5FED6A8, 0xB504F332,
                                       0xC5672A10, 0xD744FCC9, 0xEAC0C6E6, 0xFFFFFFFF};
constexpr std::uint32_t kLinearLimit = 43;

} // namespace

SecondsT::SecondsT(const AnsiString& text) : seconds(TimeStringToSeconds(UnicodeString(text))) {}

SecondsT::operator AnsiString() const {
    return AnsiString(ClockText(seconds));
}

AnsiString SecondsT::asString(PrintOptionsT options) const {
    const unsigned o = options.bits;
    const bool negative = !(seconds >= 0);
    // Half a microsecond, so that printing rounds to the smallest unit shown.
    double v = PrintableMagnitude(seconds) + 0.0000005;

    long long days = 0, h = 0, m = 0, s = 0, ms = 0, us = 0;
    if (o & print_days) {
        days = static_cast<long long>(v / 86400.0);
        v -= 86400.0 * static_cast<double>(days);
    }
    if (o & print_hms) {
        h = static_cast<long long>(v / 3600.0);
        v -= 3600.0 * static_cast<double>(h);
        m = static_cast<long long>(v / 60.0);
        v -= 60.0 * static_cast<double>(m);
        s = static_cast<long long>(v);
        v -= static_cast<double>(s);
    }
    if (o & print_ms) {
        v -= std::floor(v);
        ms = static_cast<long long>(v * 1000.0);
        v -= 0.001 * static_cast<double>(ms);
    }
    if (o & print_us) {
        v -= std::floor(v);
        us = static_cast<long long>(v * 1000000.0);
    }

    std::string text = negative ? "-" : "";
    if (o & print_words) {
        auto append = [&text](const std::string& part) {
            if (!text.empty()) {
                text += ' ';
            }
            text += part;
        };
        if (days > 0) {
            append(std::to_string(days) + "d");
        }
        if (h > 0 || (days > 0 && (m > 0 || s > 0))) {
            append(std::to_string(h) + "h");
        }
        if (m > 0 || (s > 0 && (h > 0 || days > 0))) {
            append(std::to_string(m) + "min");
        }
        if (s > 0) {
            append(std::to_string(s) + "s");
        }
        if (days == 0 && h == 0 && m == 0 && s == 0) {
            if (ms == 0 && us == 0) {
                return AnsiString("<1s");
            }
            if (ms > 0 && us == 0) {
                const UnicodeString fraction = FloatToStrF(static_cast<double>(ms) / 1000.0,
                                                           ffFixed, 15, 3, UserFormatSettings());
                append(AnsiString(fraction).bytes() + "s");
            } else {
                if (ms > 0) {
                    append(std::to_string(ms) + "ms");
                }
                if (us > 0) {
                    append(std::to_string(us) + "micros");
                }
            }
        }
    } else {
        if ((o & print_days) && days > 0) {
            text += std::to_string(days) + "d";
        }
        if (o & print_hms) {
            text += Padded(h, 2) + ":" + Padded(m, 2) + ":" + Padded(s, 2);
            if (o & print_ms) {
                text += ".";
            }
        }
        if (o & print_ms) {
            text += Padded(ms, 3);
        }
        if (o & print_us) {
            text += Padded(us, 3);
        }
    }
    return AnsiString(std::move(text));
}

int SampleCounterT::get_small_sample_number() const {
    return samples >= 0 && samples <= INT_MAX ? static_cast<int>(samples) : 0;
}

void SampleCounterT::advance(std::uint32_t r, std::int64_t count) {
    if (r == rate) {
        std::int64_t sum = 0;
        if (__builtin_add_overflow(samples, count, &sum)) {
            return; // beyond 64 bits: outside what a counter can hold
        }
        samples = sum;
        to_lowest_terms();
        return;
    }
    if (rate == 0 || samples == 0) {
        rate = r;
        samples = count;
        return;
    }
    if (r == 0 || count == 0) {
        return;
    }
    const std::uint64_t g = std::gcd(rate, r);
    const std::uint64_t newRate = static_cast<std::uint64_t>(rate) * (r / g);
    std::int64_t scaledOld = 0, scaledNew = 0, sum = 0;
    if (newRate > UINT32_MAX ||
        __builtin_mul_overflow(samples, static_cast<std::int64_t>(r / g), &scaledOld) ||
        __builtin_mul_overflow(count, static_cast<std::int64_t>(rate / g), &scaledNew) ||
        __builtin_add_overflow(scaledOld, scaledNew, &sum)) {
        return; // rates or counts too large for an exact sum
    }
    rate = static_cast<std::uint32_t>(newRate);
    samples = sum;
    to_lowest_terms();
}

void SampleCounterT::to_lowest_terms() {
    if (rate == 0) {
        return;
    }
    const std::uint64_t g = std::gcd(static_cast<std::uint64_t>(rate), Magnitude(samples));
    rate = static_cast<std::uint32_t>(rate / g);
    // g divides samples; dividing the magnitude keeps INT64_MIN well defined.
    const std::uint64_t q = Magnitude(samples) / g;
    samples = samples < 0 ? static_cast<std::int64_t>(0 - q) : static_cast<std::int64_t>(q);
}

SampleCounterT& SampleCounterT::operator+=(const SampleCounterT& other) {
    advance(other.rate, other.samples);
    return *this;
}

SampleCounterT& SampleCounterT::operator-=(const SampleCounterT& other) {
    if (other.samples != INT64_MIN) {
        advance(other.rate, -other.samples);
    }
    return *this;
}

SampleCounterT& SampleCounterT::operator*=(int factor) {
    std::int64_t product = 0;
    if (!__builtin_mul_overflow(samples, static_cast<std::int64_t>(factor), &product)) {
        samples = product;
        to_lowest_terms();
    }
    return *this;
}

SampleCounterT& SampleCounterT::operator/=(int divisor) {
    if (divisor <= 0) {
        return *this;
    }
    const SampleCounterT before = *this;
    const std::uint64_t k = static_cast<std::uint64_t>(divisor);
    const std::uint64_t g = std::gcd(Magnitude(samples), k);
    const std::uint64_t q = Magnitude(samples) / g;
    samples = samples < 0 ? static_cast<std::int64_t>(0 - q) : static_cast<std::int64_t>(q);
    to_lowest_terms();
    const std::uint64_t newRate = static_cast<std::uint64_t>(rate) * (k / g);
    if (newRate > UINT32_MAX) {
        // The exact result needs a denominator beyond 32 bits.
        *this = before;
        return *this;
    }
    rate = static_cast<std::uint32_t>(newRate);
    return *this;
}

UnicodeString SecondsToTimeString(double seconds) {
    return UnicodeString(ClockText(seconds));
}

int TimeStringToSeconds(const UnicodeString& text, UnicodeString separator) {
    const bool hasSeparator = !separator.IsEmpty();
    return ParseClockText(text.u16(), hasSeparator ? separator[1] : u'\0', hasSeparator);
}

int TimeStringToSeconds(const UnicodeString& text) {
    return TimeStringToSeconds(text, UnicodeString(UserFormatSettings().TimeSeparator, 1));
}

std::uint8_t u32_amplitude_to_u8(std::uint32_t amplitude) {
    if (amplitude <= kLinearLimit) {
        return static_cast<std::uint8_t>(amplitude);
    }
    const int e = 31 - __builtin_clz(amplitude);
    const std::uint32_t m = amplitude << (31 - e);
    int k = 7;
    while (kThresholds[k] > m) {
        --k;
    }
    return static_cast<std::uint8_t>(8 * e + k);
}

std::uint32_t u8_amplitude_to_u32(std::uint8_t code) {
    if (code <= kLinearLimit) {
        return code;
    }
    return kDecoded[code % 8] >> (31 - code / 8);
}
