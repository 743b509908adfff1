// The open-error log of an instrument restore: the front ends that stored
// instruments needed but that are not connected, each named once.
#pragma once

#include "UnicodeString.h"

#include <cstdint>
#include <list>
#include <utility>
#include <vector>

class TMemIniFile;

struct OpenErrorEntryT {
    // 1: the file could not be read at all; 2: a front end named by the
    // workspace is not connected; 3: part of the file was skipped.
    std::int32_t Kind = 0;
    UnicodeString InstrumentName;
    UnicodeString DeviceText;
    // Kinds 1 and 3: the line the summary shows.
    UnicodeString Note;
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
    void Clear() {
        entries_.clear();
        fileName_ = UnicodeString();
    }
    // The file the restore reads; the summary names it above what was
    // skipped of it.
    void SetFileName(const UnicodeString& fileName) { fileName_ = fileName; }
    // Appends an entry of kind 2 unless one names the same device text.
    void AddMissingDevice(const UnicodeString& deviceText, const UnicodeString& instrumentName);
    // An entry of kind 1 naming the file that could not be read.
    void AddUnreadableFile(const UnicodeString& fileName);
    // An entry of kind 3: what of the file was skipped ("Zeilen 4, 7-9" ...).
    void AddSkipped(const UnicodeString& what);
    unsigned int Count() const { return static_cast<unsigned int>(entries_.size()); }
    const std::list<OpenErrorEntryT>& Entries() const { return entries_; }
    // The summary for the user in the language set now; empty for an empty
    // log. Unread files and skipped parts follow the first sentence, one line
    // each (skipped parts after the file's name), before the front ends.
    UnicodeString GetText() const;

private:
    std::list<OpenErrorEntryT> entries_;
    UnicodeString fileName_;
};

// The numbers k (1 <= k <= limit) of the sections "<prefix>k" that the file
// holds, ascending; only the text that writing k gives names slot k. A
// missing section reads as all defaults, so walking these instead of
// 1..limit gives the same result without trusting a count from the file.
std::vector<int> NumberedSections(const TMemIniFile& ini, const UnicodeString& prefix, int limit);

// Numbers as ranges for a user: "3, 5-9, 12"; after eight ranges ", ...".
UnicodeString NumberRangesText(const std::vector<std::pair<int, int>>& ranges);
// The ranges of 1..count that the ascending numbers leave out.
std::vector<std::pair<int, int>> MissingNumbers(const std::vector<int>& present, int count);
