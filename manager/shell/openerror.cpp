#include "openerror.h"
#include "MasterText.h"

#include "Gettext.h"

#include <algorithm>
#include <vector>

namespace {

using master::Tr;

} // namespace

void OpenErrorT::AddMissingDevice(const UnicodeString& deviceText,
                                  const UnicodeString& instrumentName) {
    if (std::none_of(entries_.begin(), entries_.end(), FindWrongDevOpenErrorT(deviceText)))
        entries_.push_back({2, instrumentName, deviceText});
}

UnicodeString OpenErrorT::GetText() const {
    if (entries_.empty())
        return UnicodeString();
    UnicodeString text =
        Tr("Der gespeicherte Arbeitsplatz kann nicht vollständig wiederhergestellt werden. ");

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
