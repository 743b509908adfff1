#include "VAZCalcDynamic.h"

#include <cmath>

namespace VAZCalc {

namespace {
// A quarter turn: the phase shift of one integration.
constexpr double QuarterTurn = 1.5707963267948966;
} // namespace

CalcPtr Quotient(const double* a, const double* b) {
    return Make(Div(Var(a), Var(b)));
}

CalcPtr Product(const double* a, const double* b) {
    return Make(Mul(Var(a), Var(b)));
}

CalcPtr RelativeAgreement(const double* a, const double* b) {
    return Make(Sub(Const(1.0), Div(Abs(Sub(Var(b), Var(a))), Var(b))));
}

CalcPtr AmplitudeToRMS(const double* a) {
    return Make(Div(Var(a), Const(std::sqrt(2.0))));
}

CalcPtr OrderAmplitude(const double* a, const double* b, int timeIndex, double omega) {
    switch (timeIndex) {
    case 1:
        return Make(Div(Div(Var(a), Var(b)), Const(omega)));
    case 2:
        return Make(Div(Div(Div(Div(Var(a), Var(b)), Var(b)), Const(omega)), Const(omega)));
    case -1:
        return Make(Mul(Mul(Var(a), Var(b)), Const(omega)));
    case -2:
        return Make(Mul(Mul(Mul(Mul(Var(a), Var(b)), Var(b)), Const(omega)), Const(omega)));
    default:
        return nullptr;
    }
}

CalcPtr OrderPhase(const double* a, int timeIndex) {
    switch (timeIndex) {
    case 0:
        return Make(Mod(Var(a)));
    case 1:
        return Make(Mod(Add(Var(a), Const(QuarterTurn))));
    case 2:
        return Make(Mod(Add(Add(Var(a), Const(QuarterTurn)), Const(QuarterTurn))));
    case -1:
        return Make(Mod(Sub(Var(a), Const(QuarterTurn))));
    case -2:
        return Make(Mod(Sub(Sub(Var(a), Const(QuarterTurn)), Const(QuarterTurn))));
    default:
        return nullptr;
    }
}

} // namespace VAZCalc
