/*
 * Stores the measures of a plane as numbered ini sections and builds them again from such
 * sections. On reading, the section names present in the file are matched against the stored
 * count, the number under CorrectionMode selects the class, and the new object then reads its own
 * keys. A mass-list measure calls back into WriteMassList and ReadMassList for the lists inside
 * its section.
 */
#include "CorrectionSettings.h"

#include "BalancerText.h"
#include "ParamText.h"

#include <algorithm>
#include <utility>

// The numbers match the CorrectionMode each constructor sets and are read back from stored files,
// so renumbering a kind would turn old measures into another one.
std::unique_ptr<CorrectionT> CreateCorrection(int correctionMode) {
    switch (correctionMode) {
    case 0:
        return std::make_unique<CorrectionByMassT>();
    case 1:
        return std::make_unique<CorrectionByRadialDrillingT>();
    case 2:
        return std::make_unique<CorrectionByMillingT>();
    case 3:
        return std::make_unique<CorrectionByConcentricFixedMassT>();
    case 4:
        return std::make_unique<CorrectionByRadialFixedMassT>();
    case 5:
        return std::make_unique<CorrectionByMasslistT>();
    default:
        return nullptr;
    }
}

namespace {

UnicodeString MeasureSection(const UnicodeString& prefix, long long i,
                             const UnicodeString& suffix) {
    return prefix + "Measure_" + IntToStr(i) + suffix;
}

// The numbers i below count for which the file holds the section of measure
// i, in increasing order.
std::vector<int> PresentMeasures(TMemIniFile* ini, const UnicodeString& prefix,
                                 const UnicodeString& suffix, int count) {
    std::vector<int> found;
    TStringList sections;
    ini->ReadSections(&sections);
    const UnicodeString head = prefix + "Measure_";
    for (int s = 0; s < sections.Count(); ++s) {
        const UnicodeString& name = sections[s];
        // At least one character has to remain between head and suffix. With head "Measure_" and
        // suffix "_1", "Measure_12_1" has 12 characters, and SubString(9, 2) yields "12".
        if (name.Length() <= head.Length() + suffix.Length())
            continue;
        const UnicodeString digits =
            name.SubString(head.Length() + 1, name.Length() - head.Length() - suffix.Length());
        // The largest int has ten digits, so longer numbers cannot lie below count, and the sum in
        // long long cannot overflow.
        if (digits.Length() > 10)
            continue;
        long long i = 0;
        bool ok = true;
        for (int k = 1; k <= digits.Length(); ++k) {
            const auto c = digits[k];
            if (c < u'0' || c > u'9') {
                ok = false;
                break;
            }
            i = i * 10 + (c - u'0');
        }
        // The name must be the one the writer gives measure i; section names
        // are found regardless of case, as when the section is opened.
        if (ok && i < count && SameText(MeasureSection(prefix, i, suffix), name))
            found.push_back(static_cast<int>(i));
    }
    // Sections come in file order, and names differing only in case give the same number twice;
    // sorting brings these together for unique.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

} // namespace

void WriteCorrectionMeasures(TStringList* lines, const UnicodeString& prefix,
                             const UnicodeString& suffix, const CorrectionListT& measures) {
    if (!lines)
        return;
    for (std::size_t i = 0; i < measures.size(); ++i) {
        // An empty entry still uses up its number. Of three entries with the middle one empty,
        // sections 0 and 2 are written, so the caller's count has to be 3 for the last to be
        // found. Reading closes the gap.
        if (!measures[i])
            continue;
        lines->Add("[" + MeasureSection(prefix, static_cast<long long>(i), suffix) + "]");
        measures[i]->WriteSettings(lines);
    }
}

void ReadCorrectionMeasures(ConfigIOT* section, TMemIniFile* ini, const UnicodeString& prefix,
                            const UnicodeString& suffix, CorrectionListT& measures,
                            const CorrectionUnitsT* units) {
    // Emptied before the checks, so a missing section or a count of 0 leaves no old measures
    // behind.
    measures.clear();
    if (!section || !ini)
        return;
    const int count = section->Read("MeasureCount" + suffix, 0);
    if (count <= 0)
        return;
    for (int i : PresentMeasures(ini, prefix, suffix, count)) {
        ConfigIOT config(ini, MeasureSection(prefix, i, suffix));
        std::unique_ptr<CorrectionT> measure = CreateCorrection(config.Read("CorrectionMode", -1));
        if (!measure)
            continue;
        // Set before ReadSettings, which already builds the texts with these units. The measure
        // keeps only the pointer, so the unit table has to outlive it.
        measure->Units = units;
        measure->ReadSettings(&config);
        measures.push_back(std::move(measure));
    }
}

void WriteMassList(TStringList* lines, const UnicodeString& prefix, const MassListT& masses) {
    if (!lines)
        return;
    lines->Add(prefix + "Count=" + IntToStr(static_cast<long long>(masses.size())));
    for (std::size_t i = 0; i < masses.size(); ++i) {
        const UnicodeString n = IntToStr(static_cast<long long>(i));
        const MassDataT& m = masses[i];
        lines->Add(prefix + "Name_" + n + "=" + m.Name);
        lines->Add(prefix + "Mass_" + n + "=" + ValueToString(m.Mass));
        lines->Add(prefix + "Length_" + n + "=" + ValueToString(m.Length));
        lines->Add(prefix + "Count_" + n + "=" + IntToStr(static_cast<long long>(m.Count)));
    }
}

void ReadMassList(ConfigIOT* lines, const UnicodeString& prefix, MassListT& masses) {
    if (!lines)
        return;
    // A negative count passes the minimum but lets the loop run zero times.
    const int count = std::min(lines->Read(prefix + "Count", 0), MaxMassListEntries);
    for (int i = 0; i < count; ++i) {
        const UnicodeString n = IntToStr(i);
        MassDataT m;
        m.Name = BalancerTr("Neue Masse");
        m.Mass = 1.0;
        m.Length = 1.0;
        m.Count = 0;
        m.Name = lines->Read(prefix + "Name_" + n, m.Name);
        m.Mass = lines->Read(prefix + "Mass_" + n, m.Mass);
        m.Length = lines->Read(prefix + "Length_" + n, m.Length);
        m.Count = lines->Read(prefix + "Count_" + n, m.Count);
        masses.push_back(m);
    }
}
