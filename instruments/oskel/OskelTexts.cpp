// The oscilloscope's texts: translation of the window and its panels, and the
// names of the report variables the report tree offers.
#include "OskelForm.h"

#include "OskelChannel.h"
#include "OskelPanels.h"

using oskel::T;

namespace {

// Per-channel names: base text and the index of channel 1's name.
struct ChannelNameT {
    const char* text;
    int first;
};
constexpr ChannelNameT kChannelNames[] = {
    {"Sensor", 0},
    {"Signalquelle", 4},
    {"Hochpass", 8},
    {"Tiefpass", 12},
    {"Messgröße", 16},
    {"Einheit", 20},
    {"Signal invertiert", 24},
    {"Signal gemittelt", 28},
    {"Anzahl Mittelungen", 32},
    {"Obere Grenze des Abklingens", 36},
    {"Untere Grenze des Abklingens", 40},
    {"Abklingzeit", 44},
    {"Exp. Abklingzeit", 48},
    {"Beginn des HIC-Bereichs", 52},
    {"Ende des HIC-Bereichs", 56},
    {"Dauer des HIC-Bereichs", 60},
    {"HIC-Wert", 64},
    {"Log. Dekrement", 83},
};

// Names that exist once, with their index.
struct SingleNameT {
    const char* text;
    int index;
};
constexpr SingleNameT kSingleNames[] = {
    {"Bewerteter Zeitraum für HIC", 68},
    {"HIC-Typ", 69},
    {"Signalauswertung", 70},
    {"Triggerquelle analog/digital", 71},
    {"Triggerquelle", 72},
    {"Triggermodus", 73},
    {"Richtung der Triggerflanke", 74},
    {"Triggerpegel", 75},
    {"Vortriggerdauer", 76},
    {"Nachtriggerdauer", 77},
    {"Statistik in der Messkurve", 78},
    {"Datum", 79},
    {"Zeit", 80},
    {"Programmversion", 81},
    {"Messgrafik", 82},
    {"Messdatum", 87},
    {"Messzeit", 88},
};

} // namespace

void TForm_Oskel::Localize() {
    // The base switches to the manager's language when one is set.
    TForm_VAZInstrument::Localize();
    TranslateComponent(this, ScopeDomain);
    if (decayFrame)
        TranslateComponent(decayFrame, ScopeDomain);
    if (hicFrame)
        hicFrame->Localize();
    for (auto& channel : channels)
        if (channel)
            channel->Localize();

    for (int k = 1; k <= 4; ++k) {
        const UnicodeString suffix = T(" Kanal ") + IntToStr(k);
        for (const ChannelNameT& name : kChannelNames)
            reportVariableNames[static_cast<std::size_t>(name.first + k - 1)] =
                T(name.text) + suffix;
    }
    for (const SingleNameT& name : kSingleNames)
        reportVariableNames[static_cast<std::size_t>(name.index)] = T(name.text);

    if (ReportTree1)
        ReportTree1->Localize();
}
