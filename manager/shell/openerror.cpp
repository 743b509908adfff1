/*
 * Logs what could not be restored from a stored workspace and turns the log into one message for
 * the user. The Add methods append to a shared list, which GetText only reads, so it reflects
 * whatever was logged so far. The free functions handle slot numbers: MissingNumbers needs
 * ascending input, as NumberedSections returns it, and its ranges have the form that
 * NumberRangesText prints.
 */
#include "openerror.h"
#include "MasterText.h"

#include "Classes.h"
#include "Gettext.h"
#include "IniFiles.h"
#include "SysUtils.h"

#include <algorithm>
#include <vector>

namespace {

using master::Tr;

} // namespace

void OpenErrorT::AddMissingDevice(const UnicodeString& deviceText,
                                  const UnicodeString& instrumentName) {
    // When two instruments name the same device, only the first instrument's name is kept and the
    // summary lists the device once.
    if (std::none_of(entries_.begin(), entries_.end(), FindWrongDevOpenErrorT(deviceText)))
        entries_.push_back({2, instrumentName, deviceText, UnicodeString()});
}

void OpenErrorT::AddUnreadableFile(const UnicodeString& fileName) {
    entries_.push_back({1, UnicodeString(), UnicodeString(),
                        Tr("Die Datei konnte nicht gelesen werden: ") + fileName});
}

void OpenErrorT::AddSkipped(const UnicodeString& what) {
    entries_.push_back({3, UnicodeString(), UnicodeString(), Tr("Übersprungen: ") + what});
}

UnicodeString OpenErrorT::GetText() const {
    if (entries_.empty())
        return UnicodeString();
    UnicodeString text =
        Tr("Der gespeicherte Arbeitsplatz kann nicht vollständig wiederhergestellt werden. ");
    const bool skipped = std::any_of(entries_.begin(), entries_.end(),
                                     [](const OpenErrorEntryT& entry) { return entry.Kind == 3; });
    // Only skipped parts need this line, since a note of kind 1 already ends with its file name.
    if (skipped && !fileName_.IsEmpty())
        text += "\r\n" + Tr("Datei: ") + fileName_;
    for (const OpenErrorEntryT& entry : entries_)
        if (entry.Kind == 1 || entry.Kind == 3)
            text += "\r\n" + entry.Note;

    std::vector<UnicodeString> devices;
    for (const OpenErrorEntryT& entry : entries_)
        if (entry.Kind == 2)
            devices.push_back(entry.DeviceText);
    // Without a missing device the advice on connecting hardware has no place, so the text ends
    // here.
    if (devices.empty())
        return text;

    text += "\r\n";
    text += "\r\n";
    text += Tr("Arbeitsplätze benötigen zum Laden genau die Messtechnik mit gleicher "
               "Seriennummer, die auch beim Speichern vorhanden war. ");
    text += devices.size() == 1 ? Tr("Bitte schließen Sie folgendes USB-Gerät an: ")
                                : Tr("Bitte schließen Sie folgende USB-Geräte an: ");
    for (std::size_t i = 0; i < devices.size(); ++i) {
        text += devices[i];
        if (i + 1 < devices.size())
            text += ", ";
    }
    text += ". ";
    text += "\r\n";
    text += Tr("Tipp: Statt Arbeitsplätzen können Vorlagen verwendet werden. Diese arbeiten "
               "unabhängig von Seriennummern.");
    return text;
}

std::vector<int> NumberedSections(const TMemIniFile& ini, const UnicodeString& prefix, int limit) {
    std::vector<int> numbers;
    if (limit <= 0)
        return numbers;
    TStringList sections;
    ini.ReadSections(&sections);
    for (int s = 0; s < sections.Count(); ++s) {
        const UnicodeString name = sections[s];
        // The prefix matches in any case. Names no longer than the prefix drop out first, so
        // digits is never empty.
        if (name.Length() <= prefix.Length() ||
            !SameText(name.SubString(1, prefix.Length()), prefix))
            continue;
        const UnicodeString digits = name.SubString(prefix.Length() + 1, name.Length());
        bool plain = true;
        for (int c = 1; c <= digits.Length(); ++c)
            plain = plain && digits[c] >= u'0' && digits[c] <= u'9';
        int k = 0;
        // Writing k back rejects leading zeros: "07" parses to 7 but returns as "7". Digits too
        // large for an int fail in TryStrToInt.
        if (plain && TryStrToInt(digits, k) && k >= 1 && k <= limit && IntToStr(k) == digits)
            numbers.push_back(k);
    }
    // Names differing only in the prefix's case can give the same k twice; unique drops only
    // neighbours, so the sort must come first.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

UnicodeString NumberRangesText(const std::vector<std::pair<int, int>>& ranges) {
    constexpr std::size_t Shown = 8;
    UnicodeString text;
    for (std::size_t i = 0; i < ranges.size() && i < Shown; ++i) {
        if (i > 0)
            text += ", ";
        text += IntToStr(ranges[i].first);
        if (ranges[i].second != ranges[i].first)
            text += "-" + IntToStr(ranges[i].second);
    }
    if (ranges.size() > Shown)
        text += ", ...";
    return text;
}

// next is the lowest number not yet accounted for. With present {1, 2, 5} and count 7, the 5 adds
// 3-4 and moves next to 6, then the tail adds 6-7.
std::vector<std::pair<int, int>> MissingNumbers(const std::vector<int>& present, int count) {
    std::vector<std::pair<int, int>> missing;
    int next = 1;
    for (const int k : present) {
        if (k > count)
            break;
        if (k > next)
            missing.emplace_back(next, k - 1);
        // Duplicates and numbers below 1 fail this test and leave next unchanged.
        if (k >= next)
            next = k + 1;
    }
    if (next <= count)
        missing.emplace_back(next, count);
    return missing;
}
