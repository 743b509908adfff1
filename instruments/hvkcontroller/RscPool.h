// The controller's own text table: German and English texts side by side,
// one column chosen by the user's default language. The table is built when
// the module is attached to the process and freed when it is detached; the
// controller uses no catalogue.
#pragma once

#include "UnicodeString.h"

class RscPoolT {
public:
    static constexpr int Count = 27;

    explicit RscPoolT(bool german);

    // The entry in the chosen language; empty outside 0 to Count - 1.
    UnicodeString Get(int index) const;
    bool IsGerman() const { return german_; }

private:
    bool german_;
};

// Whether the primary language of the user's default language is German.
bool UserLanguageIsGerman();

// Builds the process's table from the user's default language (again, when
// it was built before).
void AttachRscPool();
void DetachRscPool();
// The process's table; a core used without the module builds it on first use.
const RscPoolT& RscPool();
