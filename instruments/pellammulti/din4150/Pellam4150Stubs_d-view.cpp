// Empty bodies of operations whose owners have not landed yet.
#include "Pellam4150Form.h"

int TForm_Pellam4150::LoadTimeData(const UnicodeString&, double, double, bool) {
    return 4;
}

int TForm_Pellam4150::LoadEventSpectrum(const UnicodeString&) {
    return 4;
}
