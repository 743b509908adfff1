// The content of the built-in quantity catalogue.
#include "QuantityDB.h"

#include "Gettext.h"

#include <initializer_list>
#include <utility>

namespace {

// Gettext finds a text by domain and msgid together, so this must stay the domain under which the
// translations are installed. With another one the lookup finds nothing and gives the German msgid
// back.
const char* const Domain = "VAZ";

// The standard acceleration the vibration units rest on (not 9.80665).
constexpr double G = 9.81;
// Metres in one inch, and below it kilograms in one pound. The tables hold units per base unit, so
// these sizes enter as divisors: 1 m is 1 / 0.0254 = 39.37 in.
constexpr double Inch = 0.0254;
constexpr double Pound = 0.45359237;

// Multipliers of the mass units, reused by the unbalance units per inch.
constexpr double PerPound = 1.0 / Pound;
// Sixteen ounces to the pound make 16 / 0.45359237 = 35.27 oz per kg; the dram below counts 256 to
// the pound, or 564.4 per kg.
constexpr double PerOunce = 16.0 / Pound;
constexpr double PerDram = 256.0 / Pound;

// The lookup uses the language active at the moment of the call. Callers store the result, so a
// built catalogue keeps its language after a later switch. Signs and units do not pass through
// here and stay the same.
UnicodeString Translate(const char16_t* text) {
    const UnicodeString msgid(text);
    // The empty msgid would give the catalogue header.
    return msgid.IsEmpty() ? msgid : dgettext(Domain, msgid);
}

// One row of a unit table. Multiplier says how many of this unit make one base unit, so 0.5 m
// times 1e3 gives 500 mm.
struct UnitT {
    const char16_t* Name;
    double Multiplier;
};

// calIndex counts from zero through the units as they are written, so inserting or reordering rows
// moves the calibration unit. Force passes 1 to reach N, its second row.
QuantityT Make(int id, const char16_t* fullName, const char16_t* shortName, const char16_t* sign,
               int calIndex, std::initializer_list<UnitT> units,
               std::initializer_list<int> proportional = {}) {
    QuantityT q;
    q.ID = id;
    q.FullName = Translate(fullName);
    q.ShortName = Translate(shortName);
    q.Sign = UnicodeString(sign);
    q.CalIndex = calIndex;
    // Both lists grow in step, because Units[i] and Multipliers[i] are matched by index alone.
    for (const UnitT& unit : units) {
        q.Units.emplace_back(unit.Name);
        q.Multipliers.push_back(unit.Multiplier);
    }
    q.ProportionalIDs.assign(proportional.begin(), proportional.end());
    return q;
}

// Appends behind the sources already present and keeps code and value at the same index, so the
// order of calls fixes the order of the sources.
void AddReferences(QuantityT& q, std::initializer_list<std::pair<const char16_t*, double>> refs) {
    for (const auto& [code, value] : refs) {
        q.ReferenceCodes.emplace_back(code);
        q.ReferenceValues.push_back(value);
    }
}

// The six reference exciters of 10 units RMS, shared by all three vibration
// quantities; acceleration has two more of 1 m/s² in front.
const std::initializer_list<std::pair<const char16_t*, double>> TenUnitSources = {
    {u"VR-10-A", 10.0}, {u"VR-10-B", 10.0}, {u"VR-10-C", 10.0},
    {u"VR-10-D", 10.0}, {u"VR-10-E", 10.0}, {u"VR-10-F", 10.0}};

// The base unit is m/s². The dB row is the reciprocal of a reference of 1e-6 m/s², hence 1e6. The
// partners in proportional belong to acceleration itself, so Build passes the same two under each
// key.
QuantityT Acceleration(std::initializer_list<int> proportional) {
    QuantityT q = Make(1, u"Beschleunigung", u"Beschl.", u"a", 0,
                       {{u"m/s\u00b2", 1.0},
                        {u"mm/s\u00b2", 1e3},
                        {u"\u00b5m/s\u00b2", 1e6},
                        {u"nm/s\u00b2", 1e9},
                        {u"pm/s\u00b2", 1e12},
                        {u"g", 1.0 / G},
                        {u"mg", 1e3 / G},
                        {u"\u00b5g", 1e6 / G},
                        {u"km/s\u00b2", 1e-3},
                        // A thousand g, not the mass unit.
                        {u"kg", 1.0 / (1000.0 * G)},
                        {u"dB", 1e6},
                        {u"gal", 100.0},
                        {u"ft/s\u00b2", 3.28084}},
                       proportional);
    AddReferences(q, {{u"VR-1-A", 1.0}, {u"VR-1-B", 1.0}});
    AddReferences(q, TenUnitSources);
    return q;
}

// Calibrated in mm/s, index 1, while the multipliers start from m/s. A mil is a thousandth of an
// inch, so its count per metre is 1e3 / Inch.
QuantityT Velocity(std::initializer_list<int> proportional) {
    QuantityT q = Make(2, u"Geschwindigkeit", u"Geschw.", u"v", 1,
                       {{u"m/s", 1.0},
                        {u"mm/s", 1e3},
                        {u"\u00b5m/s", 1e6},
                        {u"nm/s", 1e9},
                        {u"pm/s", 1e12},
                        {u"in/s", 1.0 / Inch},
                        {u"mil/s", 1e3 / Inch},
                        {u"\u00b5in/s", 1e6 / Inch},
                        {u"dB", 1e9}},
                       proportional);
    AddReferences(q, TenUnitSources);
    return q;
}

QuantityT Displacement(std::initializer_list<int> proportional) {
    QuantityT q = Make(3, u"Weg", u"Weg", u"x", 2,
                       {{u"m", 1.0},
                        {u"mm", 1e3},
                        {u"\u00b5m", 1e6},
                        {u"nm", 1e9},
                        {u"pm", 1e12},
                        {u"ft", 1.0 / Inch / 12.0},
                        {u"in", 1.0 / Inch},
                        {u"mil", 1e3 / Inch},
                        {u"\u00b5in", 1e6 / Inch},
                        {u"dB", 1e12}},
                       proportional);
    AddReferences(q, TenUnitSources);
    return q;
}

// Volts under ID 7; under ID 0 the same units based on the millivolt.
QuantityT Voltage(int id) {
    // ID 0 counts from the millivolt, so each multiplier is a thousandth of the one under ID 7: a
    // value of 2500 becomes 2.5 V. The calibration unit moves from V to mV accordingly.
    const bool milli = id == 0;
    return Make(id, u"Wechselspannung", u"Spann.", u"U", milli ? 1 : 0,
                {{u"V", milli ? 1e-3 : 1.0},
                 {u"mV", milli ? 1.0 : 1e3},
                 {u"\u00b5V", milli ? 1e3 : 1e6},
                 {u"nV", milli ? 1e6 : 1e9},
                 {u"pV", milli ? 1e9 : 1e12}},
                {8});
}

// The values are the slots in a variant list where Complete stores the results. Slot 2 is left out
// because it holds the base.
enum class DerivedT { Diff2 = 0, Diff1 = 1, Int1 = 3, Int2 = 4 };

// A variant of base integrated or differentiated over time, named and united
// from the base.
QuantityT Derive(const QuantityT& base, DerivedT kind) {
    // These words are translated now, while base brings names translated earlier. Both steps have
    // to run under one language, or a name would mix two.
    const UnicodeString time = Translate(u"Zeit");
    const UnicodeString t = Translate(u"t");
    const UnicodeString squared(u"\u00b2");
    // ID, sign, proportional partners and reference sources keep their defaults: they describe the
    // base and do not carry over to its integral or derivative.
    QuantityT q;
    q.CalIndex = base.CalIndex;
    UnicodeString suffix;
    switch (kind) {
    case DerivedT::Int2:
        q.FullName = base.FullName + " * " + time + squared;
        q.ShortName = base.ShortName + t + squared;
        suffix = UnicodeString(u"s\u00b2");
        break;
    case DerivedT::Int1:
        q.FullName = base.FullName + " * " + time;
        q.ShortName = base.ShortName + t;
        suffix = UnicodeString(u"s");
        break;
    case DerivedT::Diff1:
        q.FullName = base.FullName + " / " + time;
        q.ShortName = base.ShortName + "/" + t;
        suffix = UnicodeString(u"/s");
        break;
    case DerivedT::Diff2:
        q.FullName = base.FullName + " / " + time + squared;
        q.ShortName = base.ShortName + "/" + t + squared;
        suffix = UnicodeString(u"/s\u00b2");
        break;
    }
    q.Units.reserve(base.Units.size());
    // The order of the units is kept, which is why the copied CalIndex still fits. A "dB" becomes
    // "dBs" and no longer matches the exact name that Set_dB_reference looks for.
    for (const UnicodeString& unit : base.Units) {
        q.Units.push_back(unit + suffix);
    }
    // Time counts in seconds for each unit, so the ratios between units do not change: 1 Ns is 1e3
    // mNs just as 1 N is 1e3 mN.
    q.Multipliers = base.Multipliers;
    return q;
}

} // namespace

// Fills the variant lists by key. Slot 2 holds the quantity itself, lower slots its time
// derivatives and higher ones its integrals. Complete reads slot 2, so this has to run first.
void QuantityDBT::Build() {
    const auto store = [this](int id, std::initializer_list<std::pair<int, QuantityT>> variants) {
        // Five default records, so a slot without a variant still exists and can be looked up, but
        // is not valid.
        std::vector<QuantityT> list(5);
        for (const auto& [position, q] : variants) {
            list[static_cast<size_t>(position)] = q;
        }
        quantities_[id] = std::move(list);
    };

    // The same trio moves down one slot per key. Velocity is the first integral of acceleration
    // (slot 3), the base under key 2, and the first derivative of displacement (slot 1).
    store(1, {{2, Acceleration({4, 5})}, {3, Velocity({})}, {4, Displacement({})}});
    store(2, {{1, Acceleration({4, 5})}, {2, Velocity({})}, {3, Displacement({})}});
    store(3, {{0, Acceleration({4, 5})}, {1, Velocity({})}, {2, Displacement({})}});
    store(7, {{2, Voltage(7)}});
    store(0, {{2, Voltage(0)}});
    store(8,
          {{2, Make(8, u"Wechselstrom", u"Strom", u"I", 0,
                    {{u"A", 1.0}, {u"mA", 1e3}, {u"\u00b5A", 1e6}, {u"nA", 1e9}, {u"pA", 1e12}})}});
    // The lb and oz here are units of force, with a rounded 0.225 lb per newton: 10 N gives 2.25
    // lb.
    store(4, {{2, Make(4, u"Kraft", u"Kraft", u"F", 1,
                       {{u"kN", 1e-3},
                        {u"N", 1.0},
                        {u"mN", 1e3},
                        {u"\u00b5N", 1e6},
                        {u"nN", 1e9},
                        {u"lb", 0.225},
                        {u"oz", 16.0 * 0.225}},
                       {1, 5})}});
    // Calibrated in bar although the multipliers start from the pascal: 100000 Pa times 1e-5 is 1
    // bar.
    store(5, {{2, Make(5, u"Druck", u"Druck", u"p", 0,
                       {{u"bar", 1e-5},
                        {u"mbar", 1e-2},
                        {u"MPa", 1e-6},
                        {u"kPa", 1e-3},
                        {u"hPa", 1e-2},
                        {u"Pa", 1.0},
                        {u"mPa", 1e3},
                        {u"\u00b5Pa", 1e6},
                        {u"nPa", 1e9},
                        {u"psi", 0.000145037738}},
                       {1, 4})}});
    // The dB factor is 1 / 2e-5, the reciprocal of the reference pressure in Pa, so 0.2 Pa is
    // 10000 times the reference.
    store(6, {{2, Make(6, u"Schalldruck", u"Schall", u"p", 3,
                       {{u"MPa", 1e-6},
                        {u"kPa", 1e-3},
                        {u"hPa", 1e-2},
                        {u"Pa", 1.0},
                        {u"mPa", 1e3},
                        {u"\u00b5Pa", 1e6},
                        {u"nPa", 1e9},
                        {u"dB", 50000.0}})}});
    store(257, {{2, Make(257, u"Masse", u"Masse", u"m", 2,
                         {{u"t", 1e-3},
                          {u"kg", 1.0},
                          {u"g", 1e3},
                          {u"mg", 1e6},
                          {u"\u00b5g", 1e9},
                          {u"ng", 1e12},
                          {u"lb", PerPound},
                          {u"oz", PerOunce},
                          {u"dram", PerDram}})}});
    store(258, {{2, Make(258, u"Unwucht", u"Unw.", u"U", 2,
                         {{u"kg\u2022m", 1.0},
                          {u"g\u2022m", 1e3},
                          {u"g\u2022mm", 1e6},
                          {u"mg\u2022mm", 1e9},
                          {u"\u00b5g\u2022mm", 1e12},
                          {u"ng\u2022mm", 1e15},
                          {u"g\u2022in", 1e3 / Inch},
                          {u"lb\u2022in", PerPound / Inch},
                          {u"dram\u2022in", PerDram / Inch},
                          {u"oz\u2022in", PerOunce / Inch}})}});
    store(259, {{2, Make(259, u"Winkel", u"Wink.", u"\u03b1", 0,
                         {{u"\u00b0", 1.0}, {u"rad", 0.017453292519943295}})}});
    store(260, {{2, Make(260, u"Frequenz", u"Freq.", u"f", 1,
                         {{u"kHz", 1e-3},
                          {u"Hz", 1.0},
                          {u"mHz", 1e3},
                          {u"1/s", 1.0},
                          {u"1/min", 60.0},
                          {u"1/h", 3600.0},
                          {u"rpm", 60.0},
                          {u"cpm", 60.0}})}});
    store(261,
          {{2, Make(261, u"", u"", u"", 0, {{u"", 1.0}, {u"%", 100.0}, {u"\u2030", 1000.0}})}});
    // Each divisor is the size of the unit in kg/m³: 1000 kg/m³ / 16.018 gives 62.43 lb/ft³.
    store(262, {{2, Make(262, u"Dichte", u"Dichte", u"\u03c1", 0,
                         {{u"kg/m\u00b3", 1.0},
                          {u"g/cm\u00b3", 1.0 / 1000.0},
                          {u"kg/l", 1.0 / 1000.0},
                          {u"g/ml", 1.0 / 1000.0},
                          {u"lb/ft\u00b3", 1.0 / 16.018463373960138},
                          {u"oz/in\u00b3", 1.0 / 1729.994044387695},
                          {u"lb/in\u00b3", 1.0 / 27679.90471020312}})}});
}

// Adds the voltage partners and the derived variants to what Build stored. It appends to the
// partner lists, so a second run on the same data would add the voltages twice.
void QuantityDBT::Complete() {
    for (auto& [id, list] : quantities_) {
        if (id > 255) {
            continue;
        }
        QuantityT& base = list[2];
        // Done before the check for neighbours, so the vibration keys get the voltages too. Only
        // the base slot receives them, not the same quantity under another key.
        base.ProportionalIDs.push_back(7);
        base.ProportionalIDs.push_back(0);
        // A filled neighbour means that Build supplied real quantities, as for keys 1 to 3;
        // deriving would overwrite velocity with a mere "acceleration times time".
        if (list[3].IsValid() || list[1].IsValid() || list[4].IsValid()) {
            continue;
        }
        list[4] = Derive(base, DerivedT::Int2);
        list[3] = Derive(base, DerivedT::Int1);
        // Only voltage and current get a first derivative. Force and both pressures end with slots
        // 2 to 4.
        if (base.ID == 0 || base.ID == 7 || base.ID == 8) {
            if (list[1].IsValid()) {
                continue;
            }
            list[1] = Derive(base, DerivedT::Diff1);
        }
        if (base.ID == 0 && !list[0].IsValid()) {
            list[0] = Derive(base, DerivedT::Diff2);
        }
    }
}
