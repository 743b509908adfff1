// Parameter templates: a settings object keeps its values as plain members
// and describes each by a parameter (key, reference to the member and, for
// values edited on screen, limits and a unit row). A parameter manager reads
// or writes all parameters of one settings object in one pass.
#pragma once

#include "Classes.h"
#include "Inihelper.h"
#include "ParamText.h"
#include "Quantity.h"
#include "SysUtils.h"
#include "UnicodeString.h"
#include "Vr.h"

#include <cmath>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

// ==== display-unit row (window side: the unit table's row, defined here
// until the unit table itself is built)
// One quantity row of the instrument's unit table: a catalogue quantity with
// the row number, the unit shown, the decimals shown and the unit in which
// the balancer stores values of the row.
struct BalanceQuantityT : QuantityT {
    int RowIndex = 0;
    int DisplayUnitIndex = 0;
    int Decimals = 0;
    int BaseUnitIndex = 0;
};
// ---- end of display-unit row

// Row 4 of the unit table holds angles; their rounding is judged against a
// full turn rather than against the value.
inline constexpr int AngleUnitRow = 4;

// Display units per stored unit of the row; 1 without a row, and 1 when the
// row's unit indexes or multipliers give no usable factor (a damaged setting
// must not scale values to zero or infinity).
double DisplayFactor(const BalanceQuantityT* row);
// The row's decimals within what a numeric editor shows (0 to 15); 0
// without a row.
int DisplayDecimals(const BalanceQuantityT* row);

// Limits and value as an editor or a table cell shows them, in display units.
struct ParamDisplayT {
    double Lower = 0.0;
    double Value = 0.0;
    double Upper = 0.0;
    // The value needs more precision than the decimals give: the fields hold
    // the exact, unclamped values.
    bool Unrounded = false;
};

// Limits rounded inwards to the decimals, the value rounded and clamped into
// them, unless rounding moves the value by more than 1 % of itself (of a
// full turn on the angle row): then limits and value exact.
ParamDisplayT ParamDisplay(double value, double lower, double upper, const BalanceQuantityT* row,
                           int decimals);

class ParamBaseT {
public:
    ParamBaseT() = default;
    ParamBaseT(const ParamBaseT&) = delete;
    ParamBaseT& operator=(const ParamBaseT&) = delete;
    virtual ~ParamBaseT() = default;

    // Appends prefix + key + suffix + "=" + the value's text.
    virtual void WriteConfig(TStringList* lines, const UnicodeString& suffix,
                             const UnicodeString& prefix) = 0;
    // Reads prefix + key + suffix with the current value as default.
    virtual void ReadConfig(ConfigIOT* config, const UnicodeString& suffix,
                            const UnicodeString& prefix) = 0;
    // Whether the parameter's value reference is member.
    virtual bool RefersTo(const void* member) const = 0;
};

template <class T> class IniParamT : public ParamBaseT {
    static_assert(std::is_same_v<T, double> || std::is_same_v<T, int> || std::is_same_v<T, bool>);

public:
    explicit IniParamT(T& value) : Value(value) {}

    void WriteConfig(TStringList* lines, const UnicodeString& suffix,
                     const UnicodeString& prefix) override {
        if (lines)
            lines->Add(prefix + Key + suffix + "=" + ValueToString(Value));
    }
    void ReadConfig(ConfigIOT* config, const UnicodeString& suffix,
                    const UnicodeString& prefix) override {
        if (config)
            Value = config->Read(prefix + Key + suffix, Value);
    }
    bool RefersTo(const void* member) const override { return member == &Value; }

    UnicodeString Key;
    // Owned by the settings object.
    T& Value;
};

template <class T> void SetKeyPrefix(IniParamT<T>* param, const UnicodeString& key) {
    if (param)
        param->Key = key;
}

namespace paramdetail {

// A value taken from an editor into a member of type T; int truncates, and
// what an int cannot hold keeps the member as it was.
template <class T> T FromDisplay(double value, T current) {
    if constexpr (std::is_same_v<T, double>) {
        return value;
    } else if constexpr (std::is_same_v<T, bool>) {
        return value != 0.0;
    } else {
        const double t = std::trunc(value);
        if (!(t >= static_cast<double>(std::numeric_limits<int>::min()) &&
              t <= static_cast<double>(std::numeric_limits<int>::max())))
            return current;
        return static_cast<int>(t);
    }
}

} // namespace paramdetail

template <class T> class GUIParamT : public IniParamT<T> {
public:
    explicit GUIParamT(T& value) : IniParamT<T>(value) {}

    T Upper{};
    T Lower{};
    // A row of the instrument's unit table; not owned, may be absent.
    BalanceQuantityT* Unit = nullptr;
    bool Unrounded = false;

    // Shows the parameter in a numeric editor in display units; a value that
    // rounding would change by more than 1 % is shown exact, unclamped and
    // with the editor's full-precision flag set.
    static void ToEdit(GUIParamT* p, VAzNumEdit* e) {
        if (!p || !e)
            return;
        e->SetDecimals(DisplayDecimals(p->Unit));
        const int d = e->Decimals();
        const ParamDisplayT shown =
            ParamDisplay(static_cast<double>(p->Value), static_cast<double>(p->Lower),
                         static_cast<double>(p->Upper), p->Unit, d);
        e->SetFullPrecision(shown.Unrounded);
        e->SetupValues(shown.Upper, shown.Value, shown.Lower);
    }

    // The same rule for a table cell: the result goes into the parameter's
    // unrounded flag, the caller puts the values into its column.
    static ParamDisplayT ToCell(GUIParamT* p) {
        if (!p)
            return {};
        const ParamDisplayT shown =
            ParamDisplay(static_cast<double>(p->Value), static_cast<double>(p->Lower),
                         static_cast<double>(p->Upper), p->Unit, DisplayDecimals(p->Unit));
        p->Unrounded = shown.Unrounded;
        return shown;
    }

    // Takes the editor's value back (not clamped). An editor that shows its
    // value exact goes back to rounded display when rounding changes the
    // value by no more than 1 %; the member keeps the exact value.
    static void FromEdit(GUIParamT* p, VAzNumEdit* e) {
        if (!p || !e)
            return;
        const double v = e->Value();
        p->Value = paramdetail::FromDisplay<T>(v / DisplayFactor(p->Unit), p->Value);
        if (!e->FullPrecision())
            return;
        const TFormatSettings& fs = UserFormatSettings();
        double w = v;
        if (!TryStrToFloat(FloatToStrF(v, ffFixed, 18, e->Decimals(), fs), w, fs))
            w = v;
        const double dev = std::fabs(v) > 1e-100 ? std::fabs(v - w) / std::fabs(v) : 0.0;
        p->Unrounded = dev > 0.01;
        if (!p->Unrounded) {
            e->SetFullPrecision(false);
            e->SetValue(w);
        }
    }
};

namespace paramdetail {

// Holds a standalone parameter's value; a base listed before the parameter
// so that the value exists before the reference to it is bound.
template <class T> struct OwnValueT { T Own{}; };

} // namespace paramdetail

// A parameter that holds its own value, mostly a plain member of a frame.
template <class T>
class StandaloneGUIParamT : private paramdetail::OwnValueT<T>, public GUIParamT<T> {
public:
    StandaloneGUIParamT() : GUIParamT<T>(this->Own) {}
    explicit StandaloneGUIParamT(T value) : StandaloneGUIParamT() { this->Own = value; }
};

// Owns the parameters of one settings object, in the order they were added;
// settings objects derive from it.
class ParamManagerT {
public:
    ParamManagerT() = default;
    ParamManagerT(const ParamManagerT&) = delete;
    ParamManagerT& operator=(const ParamManagerT&) = delete;
    virtual ~ParamManagerT();

    virtual void ReadConfig(ConfigIOT* config, const UnicodeString& suffix,
                            const UnicodeString& prefix);
    virtual void WriteConfig(TStringList* lines, const UnicodeString& suffix,
                             const UnicodeString& prefix);

    // Appends the parameter at the end of the list and takes it over.
    template <class P> P* AddParam(std::unique_ptr<P> param) {
        P* raw = param.get();
        if (raw)
            Params.push_back(std::move(param));
        return raw;
    }
    // Destroys the parameter and drops it from the list; false when the
    // list does not hold it.
    bool RemoveParam(const ParamBaseT* param);

    // The first parameter whose value reference is member; none when no
    // parameter refers to it.
    ParamBaseT* FindParam(const void* member) const;
    // The same, as the editor parameter of the member's type; none when the
    // parameter found is no editor parameter.
    template <class T> GUIParamT<T>* FindGUIParam(const T& member) const {
        return dynamic_cast<GUIParamT<T>*>(FindParam(&member));
    }

    int ParamCount() const { return static_cast<int>(Params.size()); }

protected:
    std::vector<std::unique_ptr<ParamBaseT>> Params;
};
