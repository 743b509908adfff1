// Durations and stream times in seconds, exact sample counts, clock texts and
// the 8-bit logarithmic amplitude code of the raw stream format.
#pragma once

#include "UnicodeString.h"

#include <cstdint>

// A duration or stream time in seconds; may be negative.
struct SecondsT {
    double seconds = 0.0;

    // Which parts asString shows; any combination of the bits below.
    struct PrintOptionsT {
        unsigned bits = 0;
        constexpr PrintOptionsT(unsigned b = 0) : bits(b) {}
    };
    static constexpr unsigned print_words = 1; // "1h 2min 5s" instead of "01:02:05"
    static constexpr unsigned print_days = 2;
    static constexpr unsigned print_hms = 4;
    static constexpr unsigned print_ms = 8;
    static constexpr unsigned print_us = 16;

    SecondsT(double s = 0.0) : seconds(s) {}
    // Parses a clock text "[-]h[:m[:s]]" with the user's time separator.
    SecondsT(const AnsiString& text);

    // The clock text "[-]hh:mm:ss", fraction dropped.
    operator AnsiString() const;
    AnsiString asString(PrintOptionsT options) const;
};

// An exact amount samples / rate, kept in lowest terms by every operation.
// rate 0 marks an empty counter.
struct SampleCounterT {
    std::uint32_t rate = 0;
    std::int64_t samples = 0;

    // samples when it lies in 0..2147483647, else 0.
    int get_small_sample_number() const;
    // Adds count / rate.
    void advance(std::uint32_t r, std::int64_t count);
    void to_lowest_terms();
    SampleCounterT& operator+=(const SampleCounterT& other);
    SampleCounterT& operator-=(const SampleCounterT& other);
    SampleCounterT& operator*=(int factor);
    // A divisor of 0 or below leaves the counter unchanged.
    SampleCounterT& operator/=(int divisor);
};

// The clock text of SecondsT; the separator is always ":".
UnicodeString SecondsToTimeString(double seconds);
// Fields hours, minutes, seconds split at the first character of separator; a
// leading "-" negates the whole time. Bad fields count 0; the result is
// limited to the int range.
int TimeStringToSeconds(const UnicodeString& text, UnicodeString separator);
// The same with the user's time separator.
int TimeStringToSeconds(const UnicodeString& text);

// Amplitudes up to 43 stay as they are; above, eight codes per octave.
std::uint8_t u32_amplitude_to_u8(std::uint32_t amplitude);
// The largest amplitude that encodes to code.
std::uint32_t u8_amplitude_to_u32(std::uint8_t code);
