// Small text helpers and the magnitude-dependent number formats of the
// measuring windows. Numbers use the user's decimal separator.
#pragma once

#include "UnicodeString.h"

// Each character found in from is replaced by the character at the same
// position in to; where to ends there, the character is dropped.
AnsiString replace_chars(const AnsiString& text, const char* from, const char* to);
UnicodeString replace_chars(const UnicodeString& text, const wchar_t* from, const wchar_t* to);
// Carriage returns dropped, line feeds replaced by c.
AnsiString replace_newline(const AnsiString& text, char c);
// Blanks, tabs, line feeds and carriage returns removed at both ends.
AnsiString trim_whitespace(const AnsiString& text);

UnicodeString DoubleToHz(double value);
UnicodeString DoubleToRpm(double value);
UnicodeString DoubleToAmp(double value);
UnicodeString DoubleToAmp(double value, int decimals);
UnicodeString DoubleToDeg(double value);
UnicodeString DoubleTo10PPM(double value);
// Writes the text into out; always returns 0.
int DoubleToEngineering(double value, UnicodeString& out);
