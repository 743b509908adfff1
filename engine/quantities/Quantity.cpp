/*
 * Implements the quantity record and the catalogue that hands out copies of it. The catalogue is
 * filled once, by Build() and then Complete() in the constructor, and the lookups only read it.
 * Both report an unknown ID as -100 before touching the output.
 */
#include "Quantity.h"

#include <algorithm>

QuantityT::QuantityT() {
    Init();
}

void QuantityT::Init() {
    ID = NoQuantityID;
    FullName = UnicodeString();
    ShortName = UnicodeString();
    Sign = UnicodeString();
    Units.clear();
    Multipliers.clear();
    CalIndex = 0;
    ReferenceCodes.clear();
    ReferenceValues.clear();
    ProportionalIDs.clear();
}

bool QuantityT::IsValid() const {
    return !Units.empty();
}

// Not symmetric: only this object's own ID and list count. With ID 7, any other quantity matches
// at index 0, but at index 1 it must be listed or have the same ID.
bool QuantityT::IsProportionalTo(const QuantityT& other, int index) const {
    if (other.ID == ID) {
        return true;
    }
    if (std::find(ProportionalIDs.begin(), ProportionalIDs.end(), other.ID) !=
        ProportionalIDs.end()) {
        return true;
    }
    // A raw voltage channel stands for any quantity compared at index 0.
    return (ID == 7 || ID == 0) && index == 0;
}

void QuantityT::Set_dB_reference(double reference) {
    // The shorter length bounds the loop, so units without a multiplier are skipped.
    const size_t n = std::min(Units.size(), Multipliers.size());
    for (size_t i = 0; i < n; ++i) {
        if (Units[i] == u"dB") {
            Multipliers[i] = 1.0 / reference;
        }
    }
}

QuantityDBT::QuantityDBT() {
    Build();
    Complete();
}

QuantityDBT::~QuantityDBT() = default;

int QuantityDBT::LoadQuantities(int id, std::vector<QuantityT>& out) const {
    const auto it = quantities_.lower_bound(id);
    if (it == quantities_.end() || it->first != id) {
        return -100;
    }
    if (&out != &it->second) {
        out = it->second;
    }
    return 0;
}

int QuantityDBT::LoadQuantity(int id, int index, QuantityT& out) const {
    // lower_bound gives the first key not below id, so the key itself must be compared.
    const auto it = quantities_.lower_bound(id);
    if (it == quantities_.end() || it->first != id) {
        return -100;
    }
    if (index < -2 || index > 2) {
        return -100;
    }
    // Shifts -2 ... 2 to positions 0 ... 4; index 0 reads position 2.
    out = it->second[static_cast<size_t>(index + 2)];
    return 0;
}
