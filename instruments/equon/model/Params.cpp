/*
 * Converts stored values to what the screen shows and passes file access on to a settings object's
 * parameters. The display path takes the unit factor first, rounds limits and value in display
 * units, then measures the rounding error back in stored units to choose between rounded and
 * exact. The manager's methods walk one owned list in order.
 */
#include "Params.h"

#include <algorithm>

double DisplayFactor(const BalanceQuantityT* row) {
    if (!row)
        return 1.0;
    const int n = static_cast<int>(row->Multipliers.size());
    if (row->DisplayUnitIndex < 0 || row->DisplayUnitIndex >= n || row->BaseUnitIndex < 0 ||
        row->BaseUnitIndex >= n)
        return 1.0;
    const double f = row->Multipliers[static_cast<size_t>(row->DisplayUnitIndex)] /
                     row->Multipliers[static_cast<size_t>(row->BaseUnitIndex)];
    // A zero base multiplier arrives here as infinity or NaN. Zero is refused too, because
    // ParamDisplay and FromEdit divide by the factor.
    if (!std::isfinite(f) || f == 0.0)
        return 1.0;
    return f;
}

int DisplayDecimals(const BalanceQuantityT* row) {
    return row ? std::clamp(row->Decimals, 0, 15) : 0;
}

ParamDisplayT ParamDisplay(double value, double lower, double upper, const BalanceQuantityT* row,
                           int decimals) {
    const double f = DisplayFactor(row);
    const double s = std::pow(10.0, std::clamp(decimals, 0, 15));
    const auto r = [s](double x) { return std::floor(x * s + 0.5) / s; };

    const double lo = lower * f;
    const double hi = upper * f;
    const double v = value * f;

    // With one decimal, limits 0.14 and 0.16 round to 0.1 and 0.2, both outside, and are moved to
    // 0.2 and 0.1. Limits crossed like this leave the value at the upper one, which is tested
    // last.
    double rLo = r(lo);
    if (rLo < lo)
        rLo += 1.0 / s;
    double rHi = r(hi);
    if (rHi > hi)
        rHi -= 1.0 / s;
    double rV = r(v);
    if (rV < rLo)
        rV = rLo;
    if (rV > rHi)
        rV = rHi;

    const double ref = row && row->RowIndex == AngleUnitRow ? 6.283185307179586 : std::fabs(value);
    // Clamping counts as well: with factor 1, a value of 12 under an upper limit of 10 deviates by
    // 0.17 and is shown exact.
    const double dev = ref > 1e-100 ? std::fabs(value - rV / f) / ref : 0.0;

    ParamDisplayT shown;
    shown.Unrounded = dev > 0.01;
    if (shown.Unrounded) {
        shown.Lower = lo;
        shown.Value = v;
        shown.Upper = hi;
    } else {
        shown.Lower = rLo;
        shown.Value = rV;
        shown.Upper = rHi;
    }
    return shown;
}

ParamManagerT::~ParamManagerT() = default;

void ParamManagerT::ReadConfig(ConfigIOT* config, const UnicodeString& suffix,
                               const UnicodeString& prefix) {
    for (const auto& param : Params)
        param->ReadConfig(config, suffix, prefix);
}

void ParamManagerT::WriteConfig(TStringList* lines, const UnicodeString& suffix,
                                const UnicodeString& prefix) {
    for (const auto& param : Params)
        param->WriteConfig(lines, suffix, prefix);
}

bool ParamManagerT::RemoveParam(const ParamBaseT* param) {
    const auto it = std::find_if(Params.begin(), Params.end(),
                                 [param](const auto& p) { return p.get() == param; });
    if (it == Params.end())
        return false;
    Params.erase(it);
    return true;
}

ParamBaseT* ParamManagerT::FindParam(const void* member) const {
    for (const auto& param : Params) {
        // Addresses are compared, so a copy of the member finds nothing.
        if (param->RefersTo(member))
            return param.get();
    }
    return nullptr;
}
