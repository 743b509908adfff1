/*
 * Looks up texts by index in a fixed two-language table and keeps one pool for the process.
 * AttachRscPool reads the user's language once, so a later change of language shows only after
 * another attach. RscPool attaches by itself when no pool stands.
 */
#include "RscPool.h"

#include "UserLanguage.h"

namespace {

struct RscEntryT {
    const char* german;
    const char* english;
};

// The position of an entry is its index for Get, so an entry put in between shifts the texts of
// all that follow.
constexpr RscEntryT kEntries[RscPoolT::Count] = {
    {"Erweitert >>", "Settings >>"},
    {"<< Nur Anzeige", "<< Display only"},
    {"Start", "Start"},
    {"Stop", "Stop"},
    {"<kein Sensor>", "<no sensor>"},
    {"Reflex-LS", "Photoel. RS"},
    {"Verstärkung", "Gain"},
    {"V:", "G:"},
    {"Eigene Messgröße", "User defined"},
    {"Momentanwert", "Instantaneous value"},
    {"Spitzenwert absolut", "Absolute peak value"},
    {"Spitzenwert positiv", "Positive peak value"},
    {"Spitzenwert negativ", "Negative peak value"},
    {"Spitze-Spitze Wert", "Peak to peak value"},
    {"Echter Effektivwert", "True r.m.s. value"},
    {"Hauptfrequenz", "Main frequency"},
    {"Klirrfaktor (THD+N)", "Harmonic distortion (THD+N)"},
    {"Drehzahl", "Rotation speed"},
    {"Mom.", "Inst."},
    {"Sp. abs", "pk abs"},
    {"Sp. (+)", "pk (+)"},
    {"Sp. (-)", "pk (-)"},
    {"Sp.-Sp.", "pk-pk"},
    {"Eff.", "TRMS"},
    {"Freq", "Freq"},
    {"Klirr", "THD"},
    {"Dreh", "Speed"},
};

// A plain pointer: a static object's destructor would run at exit beside
// the module's detach and free the table twice.
RscPoolT* gPool = nullptr;

} // namespace

RscPoolT::RscPoolT(bool german) : german_(german) {}

UnicodeString RscPoolT::Get(int index) const {
    if (index < 0 || index >= Count)
        return UnicodeString();
    const RscEntryT& entry = kEntries[index];
    return UnicodeString::FromUtf8(german_ ? entry.german : entry.english);
}

bool UserLanguageIsGerman() {
    // Only the primary language is compared, so Austrian German counts as German too.
    return PRIMARYLANGID(GetUserDefaultLangID()) == LANG_GERMAN;
}

void AttachRscPool() {
    // Frees an earlier pool first; references taken from RscPool before this call are then no
    // longer valid.
    DetachRscPool();
    gPool = new RscPoolT(UserLanguageIsGerman());
}

void DetachRscPool() {
    delete gPool;
    // Null makes a second detach harmless and lets RscPool build anew.
    gPool = nullptr;
}

const RscPoolT& RscPool() {
    if (!gPool)
        AttachRscPool();
    return *gPool;
}
