// Short names, tree captions and hints of the catalogue entries. The short
// name is the key by which a stored result finds its mode again, so every
// word of it is written exactly as below.
#include "MultiText.h"
#include "PellamMultiTypes.h"

// Covers assessments 28 to 32 and returns nullptr for every other code. ShortAssessmentPhrase uses
// this as its last resort, so a nullptr from here means that the code has no phrase at all. The
// words are raw German; callers pass them through MultiTr.
const char* PlantPartWord(int assessment) {
    switch (assessment) {
    case 28:
        return "Gondel";
    case 29:
        return "Turm";
    case 30:
        return "Rotorlager";
    case 31:
        return "Getriebe";
    case 32:
        return "Generator";
    default:
        return nullptr;
    }
}

namespace {

// Counts the lowest three bits and ignores higher ones: mask 5 gives 1 + 0 + 1 = 2. GetAxisSetText
// compares the whole mask instead, so a mask with a higher bit set can count as one axis here and
// still have no axis text there.
int ActiveAxisCount(std::uint8_t mask) {
    return (mask & 1) + ((mask >> 1) & 1) + ((mask >> 2) & 1);
}

// Codes 8 to 14 only. Which of the two functions holds a code also decides the spacing in
// GetShortName: a word from here gets a space in front, a phrase from ShortAssessmentPhrase gets
// none. Moving a code from one to the other changes stored keys.
const char* ShortAssessmentWord(int assessment) {
    switch (assessment) {
    case 8:
        return "Ungewichtet";
    case 9:
        return "Gesundheit";
    case 10:
        return "Komfort";
    case 11:
        return "Wahrnehmung";
    case 12:
        return "Komfort/Wahrnehmung";
    case 13:
        return "Kinetose";
    case 14:
        return "Schocks";
    default:
        return nullptr;
    }
}

// Serves two callers: GetShortName for the key and AssessmentCaption for the tree text of codes 17
// to 23 and 28 to 32. Rewording one of those phrases changes the key along with the caption. Codes
// 16 and 24 to 27 have captions of their own, so their words here appear in the key only.
const char* ShortAssessmentPhrase(int assessment) {
    switch (assessment) {
    case 16:
        return "Kurzzeitige Erschuetterungen";
    case 17:
        return "Erschuetterungen durch Strassenverkehr";
    case 18:
        return "Erschuetterungen durch unterirdischen Schienenverkehr";
    case 19:
        return "Erschuetterungen durch Schienenverkehr (OEPNV)";
    case 20:
        return "Erschuetterungen durch Schienenverkehr (ausser OEPNV)";
    case 21:
        return "Erschuetterungen durch Baumassnahmen tags";
    case 22:
        return "Erschuetterungen durch Baumassnahmen nachts";
    case 23:
        return "Sonstige Erschuetterungen";
    case 24:
        return "kurze Erschuetterung";
    case 25:
        return "Dauererschuetterung";
    case 26:
        return "Geschwindigkeit";
    case 27:
        return "Beschleunigung";
    default:
        // Codes 28 to 32 get their word here; for the rest the nullptr is passed on and the name
        // gets no assessment part.
        return PlantPartWord(assessment);
    }
}

const char* ShortCategoryWord(int category) {
    // The position in the list is the category code minus 4, so category 8 reads words[4],
    // "Industriebau". A new word can only go at the end; inserted elsewhere it would shift the key
    // of each later category.
    static const char* const words[] = {"Sitzend",
                                        "Stehend",
                                        "Liegend",
                                        "Fussboden",
                                        "Industriebau",
                                        "Wohngebaeude",
                                        "Denkmalgesch.",
                                        "Rohrleitung",
                                        "Industriegebiet",
                                        "Gewerbegebiet",
                                        "Mischgebiet",
                                        "Wohngebiet",
                                        "Sondergebiet",
                                        "Dauer <= 1 Tag",
                                        "Dauer von 2 bis 6 Tagen",
                                        "Dauer von 7 bis 26 Tagen",
                                        "Dauer von 27 bis 78 Tagen",
                                        "Baustellensprengung",
                                        "Klasse A",
                                        "Klasse B",
                                        "Klasse C",
                                        "Zweipunktlagerung",
                                        "Dreipunktlagerung",
                                        "integriertes Getriebe",
                                        "elastisch gekuppelt",
                                        "Getriebe mit Gleitlager",
                                        "Hohlraum",
                                        "Ingenieurbau",
                                        "Mannschaftsbereich",
                                        "Passagierbereich"};
    // The bounds belong to the 30 words above: 4 reads the first, 33 the last. Categories 1 to 3,
    // the report entries, and 0 have no word and add nothing to the name. Extend the upper bound
    // together with the list.
    if (category < 4 || category > 33)
        return nullptr;
    return words[category - 4];
}

// Place words of the short name (shortForm) and of the tree caption; they
// differ only for places 1, 3 and 9.
const char* PlaceWord(const MeasurementModeT& m, bool shortForm) {
    // The place code alone does not fix the word: places 1, 9 and 10 also look at the category and
    // place 14 at the assessment. Codes without a case, among them 0, 5 and 6, give nullptr;
    // GetShortName then adds nothing, while GetPlaceText shows "ERROR!".
    switch (m.place) {
    case 1:
        // Category 6 is the lying posture, where place 1 means the hip on the lying surface and
        // not a seat.
        if (m.category == 6)
            return shortForm ? "Liegeflaeche (Huefte" : "Liegeflaeche (Huefte)";
        return shortForm ? "Sitz" : "Sitzflaeche";
    case 2:
        return "Rueckenlehne";
    case 3:
        return shortForm ? "Fuesse" : "Fussplattform";
    case 4:
        return "Liegeflaeche (Kopf)";
    case 7:
        return "SEAT-Wert (einachsig)";
    case 8:
        return "Decke";
    case 9:
        if (m.category == 31)
            return shortForm ? "massiv" : "Ingenieurbauwerk massiv";
        return "Fundament";
    case 10:
        // Category 30, the lining of underground cavities, has its own material here; with any
        // other category place 10 is steel. Both forms use the same word.
        return m.category == 30 ? "Tuebbinge" : "Stahl";
    case 11:
        return "Beton";
    case 12:
        return "Kunststoff";
    case 13:
        return "Draenage";
    case 14:
        // Assessment 31, the gearbox, is the one that numbers its acceleration range here, which
        // sets it apart from place 15, the second range.
        return m.assessment == 31 ? "Beschleunigung Frequenzbereich 1" : "Beschleunigung";
    case 15:
        return "Beschleunigung Frequenzbereich 2";
    case 16:
        return "Geschwindigkeit";
    case 17:
        return "Mauerwerk";
    case 18:
        return "Unterkunft";
    case 19:
        return "Arbeitsbereich";
    case 20:
        return "Buero";
    case 21:
        return "Bruecke";
    case 22:
        return "Decksbereich";
    default:
        return nullptr;
    }
}

const char* CategoryCaption(int category) {
    // This list starts at category 1, the one in ShortCategoryWord at 4, so the same code has
    // different positions: category 8 is captions[7], "Industriegebaeude", but words[4],
    // "Industriebau". A new category needs an entry in both lists and a new upper bound in both
    // checks.
    static const char* const captions[] = {"Berichte vom Messwertspeicher",
                                           "Berichte vom Erschuetterungsverlauf",
                                           "Berichte der Auswertungen",
                                           "Sitzende Haltung",
                                           "Stehende Haltung",
                                           "Liegende Haltung",
                                           "Fussboden",
                                           "Industriegebaeude",
                                           "Wohngebaeude",
                                           "Denkmalgeschuetztes Gebaeude",
                                           "Rohrleitung",
                                           "Industriegebiet",
                                           "Gewerbegebiet",
                                           "Mischgebiet",
                                           "Wohngebiet",
                                           "Sondergebiet",
                                           "Dauer <= 1 Tag",
                                           "Dauer von 2 bis 6 Tagen",
                                           "Dauer von 7 bis 26 Tagen",
                                           "Dauer von 27 bis 78 Tagen",
                                           "Baustellensprengung",
                                           "Klasse A (Passagierkabinen)",
                                           "Klasse B (Mannschaftsraeume)",
                                           "Klasse C (Arbeitsbereiche)",
                                           "Zweipunktlagerung",
                                           "Dreipunktlagerung",
                                           "integriertes Getriebe",
                                           "elastisch gekuppeltes Getriebe",
                                           "Getriebe mit Gleitlager",
                                           "Auskleidung unterirdischer Hohlraum",
                                           "Ingenieurbauwerk",
                                           "Mannschaftsbereiche",
                                           "Passagierbereiche"};
    if (category < 1 || category > 33)
        return nullptr;
    return captions[category - 1];
}

// Gives the tree text of an entry whose deepest code is the assessment. A code without a caption
// shows as "ERROR!" in the tree; code 4 is different, as it has a deliberate case that returns an
// empty text.
UnicodeString AssessmentCaption(const MeasurementModeT& m) {
    static const UnicodeString error("ERROR!");
    switch (m.assessment) {
    case 1:
        return MultiTr("Sensor");
    case 2:
    case 3:
        return MultiTr("Berichte");
    case 4:
        return UnicodeString();
    case 5:
        return MultiTr("Instrumententyp");
    case 6:
        return MultiTr("Messwertspeicherung");
    case 7:
        return MultiTr("Messort");
    case 8:
        return MultiTr("Ungewichtete Messung");
    case 9:
        return MultiTr("Gesundheitsbewertung");
    case 10:
        return MultiTr("Komfortbewertung");
    case 11: {
        // All three axes have to be unweighted for the addition in brackets. One weighted axis is
        // enough for the plain caption.
        const bool unweighted = m.weightType[0] == fwUnweighted &&
                                m.weightType[1] == fwUnweighted && m.weightType[2] == fwUnweighted;
        if (unweighted)
            return MultiTr("Wahrnehmungsbewertung") + " (" + MultiTr("ungewichtet") + ")";
        return MultiTr("Wahrnehmungsbewertung");
    }
    case 12:
        return MultiTr("Komfort-/Wahrnehmungsbewertung");
    case 13:
        return MultiTr("Kinetosebewertung");
    case 14:
        return MultiTr("Schockbewertung");
    case 15: {
        // Standard 2 uses code 15 for a settings entry, where the axis mask plays no part. The
        // test has to come before the axis count, or a mask of 0 would end in "ERROR!".
        if (m.standard == 2)
            return MultiTr("Bewertung");
        // Captions exist for one axis or all three. Masks 3, 5 and 6 count two axes and mask 0
        // counts none; these return the error text.
        const int n = ActiveAxisCount(m.axisMask);
        if (n == 3)
            return MultiTr("Triaxiale Messung");
        if (n != 1)
            return error;
        // Exactly one of the three bits is set from here on, so once X and Y are ruled out it must
        // be Z and needs no test.
        if (m.axisMask & 1)
            return MultiTr("Messung in X-Richtung");
        if (m.axisMask & 2)
            return MultiTr("Messung in Y-Richtung");
        return MultiTr("Messung in Z-Richtung");
    }
    case 16:
        return MultiTr("kurzzeitige Erschuetterungen");
    // Same caption as code 16, yet the short names differ ("Kurzzeitige Erschuetterungen" and
    // "kurze Erschuetterung"), so the two codes keep separate keys.
    case 24:
        return MultiTr("kurzzeitige Erschuetterungen");
    case 25:
        return MultiTr("Dauererschuetterungen");
    case 26:
        return MultiTr("Schwinggeschwindigkeit");
    case 27:
        return MultiTr("Schwingbeschleunigung");
    default:
        // The range test that follows admits just those codes for which ShortAssessmentPhrase has
        // a text, so MultiTr is not handed a nullptr. Widen the range only together with the
        // phrases.
        break;
    }
    // 17..23 and 28..32 share the short name's phrases.
    if ((m.assessment >= 17 && m.assessment <= 23) || (m.assessment >= 28 && m.assessment <= 32))
        return MultiTr(ShortAssessmentPhrase(m.assessment));
    return error;
}

// The list is 1-based: standard 3 reads captions[2]. GetPlaceText gets here only for entries with
// a standard but no assessment, category or place.
const char* StandardCaption(int standard) {
    static const char* const captions[] = {"Nutzerdefinierte Messungen",
                                           "Einstellungen",
                                           "ISO 2631-1 (Ganzkoerperschwingungen)",
                                           "ISO 2631-2 (Gebaeudeschwingungen)",
                                           "ISO 2631-4 (Schienenfahrzeuge)",
                                           "ISO 2631-5 (Schockbewertung",
                                           "ArbSchV 2007 (Ganzkoerperschwingungen)",
                                           "Sondermessungen",
                                           "ISO 5349 (Hand-Arm-Schwingungen)",
                                           "DIN 4150-2:1999 (Personen in Bauwerken)",
                                           "DIN 4150-3:1999 (Bauwerke)",
                                           "DIN ISO 6954:2001 (Schiffe)",
                                           "VDI 3834:2009",
                                           "Kombimessung",
                                           "DIN 4150-3:2016 (Bauwerke)",
                                           "VDI 3834:2015",
                                           "ISO 20283-5:2016 (Schiffe)"};
    if (standard < 1 || standard > 17)
        return nullptr;
    return captions[standard - 1];
}

} // namespace

// Appends the parts in a fixed order: standard, assessment, category, place or seat variant, then
// suffixes. Standard 3, assessment 9, category 4, place 1 and variant 0 give, in the German words,
// "ISO 2631-1 Gesundheit Sitzend Sitz". Reordering the parts, or changing a space, breaks the
// match with stored results just as a changed word does.
UnicodeString MeasurementModeT::GetShortName() const {
    // Settings entries of standard 2 have no key.
    if (standard == 2)
        return UnicodeString();
    UnicodeString name;
    switch (standard) {
    case 1:
        name = MultiTr("Nutzerdefiniert");
        break;
    case 3:
        name = MultiTr("ISO 2631-1");
        break;
    case 4:
        name = MultiTr("ISO 2631-2");
        break;
    case 5:
        name = MultiTr("ISO 2631-4");
        break;
    case 6:
        name = MultiTr("ISO 2631-5");
        break;
    case 7:
        name = MultiTr("ArbSchV 2007");
        break;
    case 8:
        name = MultiTr("Sondermessung");
        break;
    // Standards 9 to 17 put no prefix in front, so the name begins with the assessment part.
    // Entries of two such standards with the same remaining codes differ only by the suffixes
    // added at the end.
    default:
        break;
    }
    // The first source with a text wins. Codes 8 to 14 are joined with a space, the axis text of
    // code 15 and the phrases without one.
    if (const char* word = ShortAssessmentWord(assessment))
        name += " " + MultiTr(word);
    else if (assessment == 15)
        name += GetAxisSetText();
    else if (const char* phrase = ShortAssessmentPhrase(assessment))
        name += MultiTr(phrase);

    if (const char* word = ShortCategoryWord(category))
        name += " " + MultiTr(word);

    // A variant replaces the place word and is not added to it: place 1 with variant 2 gives "Sitz
    // (mit Messung am Ruecken)" without a further "Sitz". With another place, or a variant outside
    // 1 to 3, neither is added.
    if (variant != 0) {
        if (place == 1) {
            const char* word = variant == 1   ? "Rollbewegung der Sitzflaeche"
                               : variant == 2 ? "Sitz (mit Messung am Ruecken)"
                               : variant == 3 ? "Sitz (ohne Messung am Ruecken)"
                                              : nullptr;
            if (word != nullptr)
                name += " " + MultiTr(word);
        }
    } else if (const char* word = PlaceWord(*this, true)) {
        name += " " + MultiTr(word);
    }

    // Only the first axis is looked at. The suffix separates these entries from others with the
    // same codes but a different weighting.
    if (weightType[0] == fwDin4150Part3Edition2016)
        name += " " + MultiTr("(alternative Bewertung)");
    // Standard 13 and standard 16 both lack a prefix; without this suffix equal codes would give
    // both the same key.
    if (standard == 16)
        name += " " + MultiTr("(Messung nach VDI 3834:2015)");
    return name;
}

// Bit 1 is X, bit 2 is Y and bit 4 is Z, so mask 5 = 1 + 4 reads "X-Z-Achsen". Mask 0 and values
// above 7 give an empty text, which leaves the axis part out of the short name.
UnicodeString MeasurementModeT::GetAxisSetText() const {
    switch (axisMask) {
    case 1:
        return "X-" + MultiTr("Achse");
    case 2:
        return "Y-" + MultiTr("Achse");
    case 3:
        return "X-Y-" + MultiTr("Achsen");
    case 4:
        return "Z-" + MultiTr("Achse");
    case 5:
        return "X-Z-" + MultiTr("Achsen");
    case 6:
        return "Y-Z-" + MultiTr("Achsen");
    case 7:
        return MultiTr("Triaxial");
    default:
        return UnicodeString();
    }
}

// Names a tree entry after its deepest code that is not 0, trying variant, place, category,
// assessment, standard and finally the level. With standard 3, assessment 9, category 4 and place
// 0 the result is "Sitzende Haltung"; with standard 3 alone it is the caption of that standard.
// The order of the tests is what makes this work.
UnicodeString MeasurementModeT::GetPlaceText() const {
    static const UnicodeString error("ERROR!");
    // Variants exist for the seat, place 1, only. Unlike GetShortName, which skips a combination
    // it does not know, this shows it as "ERROR!".
    if (variant != 0) {
        if (place != 1)
            return error;
        switch (variant) {
        case 1:
            return MultiTr("Rollbewegung der Sitzflaeche");
        case 2:
            return MultiTr("Sitzflaeche (Rueckenlehne vorgesehen)");
        case 3:
            return MultiTr("Sitzflaeche (Rueckenlehne nicht vorgesehen)");
        default:
            return error;
        }
    }
    // Long-term vibration on the top floor is named after the building type.
    if (place != 0 && !(assessment == 25 && place == 8)) {
        const char* caption = PlaceWord(*this, false);
        return caption != nullptr ? MultiTr(caption) : error;
    }
    // Reached with place 0, or with place 8 under assessment 25: category 9 then reads
    // "Wohngebaeude" and not "Decke".
    if (category != 0) {
        // Entries of standard 14 share one caption, whatever their category or, further down,
        // their assessment.
        if (standard == 14)
            return MultiTr("Kombimessung");
        const char* caption = CategoryCaption(category);
        return caption != nullptr ? MultiTr(caption) : error;
    }
    if (assessment != 0) {
        if (standard == 14)
            return MultiTr("Kombimessung");
        return AssessmentCaption(*this);
    }
    if (standard != 0) {
        const char* caption = StandardCaption(standard);
        return caption != nullptr ? MultiTr(caption) : error;
    }
    // All codes are 0 here, which is valid only for the entry on level 1.
    return level == 1 ? MultiTr("Messverfahren") : error;
}

// Depends on the level alone. Levels other than 1 and 2 have no hint.
UnicodeString MeasurementModeT::GetHintText() const {
    if (level == 1)
        return MultiTr("Waehlen Sie eine Einstellungsoption oder ein Messverfahren.");
    if (level == 2)
        return MultiTr("Messung kann gestartet werden.");
    return UnicodeString();
}
