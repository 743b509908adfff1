// The open-error log of an instrument restore: the front ends that stored
// instruments needed but that are not connected, each named once.
#pragma once

#include "UnicodeString.h"

#include <cstdint>
#include <list>

struct OpenErrorEntryT {
    // 2: a front end named by the workspace is not connected.
    std::int32_t Kind = 0;
    UnicodeString InstrumentName;
    UnicodeString DeviceText;
};

// True for an entry about the missing front end of exactly this text.
class FindWrongDevOpenErrorT {
public:
    explicit FindWrongDevOpenErrorT(const UnicodeString& deviceText) : deviceText_(deviceText) {}
    bool operator()(const OpenErrorEntryT& entry) const {
        return entry.Kind == 2 && entry.DeviceText == deviceText_;
    }

private:
    UnicodeString deviceText_;
};

class OpenErrorT {
public:
    void Clear() { entries_.clear(); }
    // Appends an entry of kind 2 unless one names the same device text.
    void AddMissingDevice(const UnicodeString& deviceText, const UnicodeString& instrumentName);
    unsigned int Count() const { return static_cast<unsigned int>(entries_.size()); }
    const std::list<OpenErrorEntryT>& Entries() const { return entries_; }
    // The summary for the user in the language set now; empty for an empty
    // log.
    UnicodeString GetText() const;

private:
    std::list<OpenErrorEntryT> entries_;
};
