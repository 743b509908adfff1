// Text forms of the values the balancer writes into key=value lines. Numbers
// use the user's decimal separator; ConfigIOT reads either separator back.
#pragma once

#include "UnicodeString.h"
#include "ValueRecords.h"

#include <complex>

UnicodeString ValueToString(int value);
UnicodeString ValueToString(long value);
UnicodeString ValueToString(unsigned char value);
// "1" or "0".
UnicodeString ValueToString(bool value);
// Shortest text of at most 15 significant digits.
UnicodeString ValueToString(double value);
// Mean and count.
UnicodeString ValueToString(const MeanValueT<double>& value);

// Real part, ";", imaginary part, no blanks.
UnicodeString PairToString(double re, double im);
UnicodeString PairToString(const std::complex<double>& value);

// Minimum, maximum, sum and count, separated by single blanks.
UnicodeString MinMaxMeanToString(const MinMaxMeanValueT<double>& value);
// Value of largest magnitude, complex sum, count.
UnicodeString MaxValueToString(const MaxValueT<std::complex<double>>& value);
// Complex sum, the sums of re², re·im and im², count.
UnicodeString MeanSigmaToString(const MeanSigmaValueT<std::complex<double>>& value);
