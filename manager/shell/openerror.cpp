#include "openerror.h"

#include <algorithm>

void OpenErrorT::AddMissingDevice(const UnicodeString& deviceText,
                                  const UnicodeString& instrumentName) {
    const bool known = std::any_of(entries_.begin(), entries_.end(), [&](const OpenErrorEntryT& e) {
        return e.Kind == 2 && e.DeviceText == deviceText;
    });
    if (!known)
        entries_.push_back({2, instrumentName, deviceText});
}
