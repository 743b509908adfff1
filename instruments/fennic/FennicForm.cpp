// Plug-in window of the FFT analyzer: construction, destruction and messages.
#include "FennicForm.h"

#include "Gettext.h"

UnicodeString fennic::T(const char* text) {
    return dgettext(AnalyzerDomain, text);
}
