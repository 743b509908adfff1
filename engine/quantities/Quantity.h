// Physical quantities as the engine and the instruments show them, and the
// built-in catalogue that maps a quantity ID to its five time-derivation
// variants (-2 ... +2 at positions 0 ... 4).
#pragma once

#include "UnicodeString.h"

#include <map>
#include <vector>

// Marks an empty quantity or an empty variant slot; never a catalogue key.
inline constexpr int NoQuantityID = 9;
// A sensor whose quantities are defined by its own record.
inline constexpr int UserQuantityID = 255;

class QuantityT {
public:
    QuantityT();

    // Back to the empty quantity: ID 9, empty texts and lists, CalIndex 0.
    void Init();
    // True when at least one unit exists; ID and names are not looked at.
    bool IsValid() const;
    // Whether other counts as proportional to this quantity; index is the
    // caller's time-derivation index (only 0 matters).
    bool IsProportionalTo(const QuantityT& other, int index) const;
    // Every unit whose text is exactly "dB" gets the multiplier 1 / reference.
    void Set_dB_reference(double reference);

    bool operator==(const QuantityT& other) const = default;

    int ID;
    UnicodeString FullName;
    UnicodeString ShortName;
    UnicodeString Sign;
    std::vector<UnicodeString> Units;
    // One per unit: value in that unit = base value x multiplier.
    std::vector<double> Multipliers;
    int CalIndex;
    // Reference sources of a vibration calibrator, one value each.
    std::vector<UnicodeString> ReferenceCodes;
    std::vector<double> ReferenceValues;
    std::vector<int> ProportionalIDs;
};

class QuantityDBT {
public:
    // Builds the complete catalogue; names are translated in the language
    // active at this moment.
    QuantityDBT();
    ~QuantityDBT();

    // 0 and out = copies of the five variants of id; -100 (out untouched)
    // when id is no key.
    int LoadQuantities(int id, std::vector<QuantityT>& out) const;
    // 0 and out = the variant of id at time-derivation index -2 ... 2; -100
    // (out untouched) when id is no key or index is out of range.
    int LoadQuantity(int id, int index, QuantityT& out) const;

private:
    void Build();
    void Complete();

    std::map<int, std::vector<QuantityT>> quantities_;
};
