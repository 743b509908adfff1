#include "openerror.h"
#include "MasterText.h"

#include "Gettext.h"
#include "SysUtils.h"

#include <algorithm>
#include <vector>

namespace {

using master::Tr;

} // namespace

void OpenErrorT::AddMissingDevice(const UnicodeString& deviceText,
                                  const UnicodeString& instrumentName) {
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
    for (const OpenErrorEntryT& entry : entries_)
        if (entry.Kind == 1 || entry.Kind == 3)
            text += "\r\n" + entry.Note;

    std::vector<UnicodeString> devices;
    for (const OpenErrorEntryT& entry : entries_)
        if (entry.Kind == 2)
            devices.push_back(entry.DeviceText);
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

std::vector<std::pair<int, int>> MissingNumbers(const std::vector<int>& present, int count) {
    std::vector<std::pair<int, int>> missing;
    int next = 1;
    for (const int k : present) {
        if (k > count)
            break;
        if (k > next)
            missing.emplace_back(next, k - 1);
        if (k >= next)
            next = k + 1;
    }
    if (next <= count)
        missing.emplace_back(next, count);
    return missing;
}
