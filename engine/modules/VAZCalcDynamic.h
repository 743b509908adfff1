// Expression objects for the calculation module VAZSlowCalc: small node
// templates held by value inside each other (only a variable points at
// anything: an input value slot of its module), wrapped in one object that
// the module owns and evaluates once per value.
//
// Every quotient is guarded on its own, so a zero divisor makes that step 0
// instead of an infinity or a NaN reaching the statistics below.
#pragma once

#include "VAZSlow.h"

#include <cmath>
#include <memory>
#include <utility>

// The value a double slot holds when the expression is evaluated.
template <class T> class VAZ_Variable_T {
public:
    explicit VAZ_Variable_T(const T* slot) : Slot(slot) {}
    T value() const { return Slot != nullptr ? *Slot : T(0); }

private:
    const T* Slot;
};

template <class T> class VAZ_Const_T {
public:
    explicit VAZ_Const_T(T constant) : Constant(constant) {}
    T value() const { return Constant; }

private:
    T Constant;
};

template <class L, class R> class VAZ_Add_T {
public:
    VAZ_Add_T(L left, R right) : Left(std::move(left)), Right(std::move(right)) {}
    double value() const { return Left.value() + Right.value(); }

private:
    L Left;
    R Right;
};

template <class L, class R> class VAZ_Sub_T {
public:
    VAZ_Sub_T(L left, R right) : Left(std::move(left)), Right(std::move(right)) {}
    double value() const { return Left.value() - Right.value(); }

private:
    L Left;
    R Right;
};

template <class L, class R> class VAZ_Mul_T {
public:
    VAZ_Mul_T(L left, R right) : Left(std::move(left)), Right(std::move(right)) {}
    double value() const { return Left.value() * Right.value(); }

private:
    L Left;
    R Right;
};

// 0 when the divisor is exactly 0.
template <class L, class R> class VAZ_Div_T {
public:
    VAZ_Div_T(L left, R right) : Left(std::move(left)), Right(std::move(right)) {}
    double value() const {
        const double divisor = Right.value();
        return divisor == 0.0 ? 0.0 : Left.value() / divisor;
    }

private:
    L Left;
    R Right;
};

template <class E> class VAZ_Abs_T {
public:
    explicit VAZ_Abs_T(E inner) : Inner(std::move(inner)) {}
    double value() const { return std::fabs(Inner.value()); }

private:
    E Inner;
};

// An angle wrapped into one turn: fmod by 2 pi, a negative rest moved up by
// one turn.
template <class E> class VAZ_Mod_T {
public:
    static constexpr double TwoPi = 6.283185307179586;
    explicit VAZ_Mod_T(E inner) : Inner(std::move(inner)) {}
    double value() const {
        const double r = std::fmod(Inner.value(), TwoPi);
        return r < 0.0 ? r + TwoPi : r;
    }

private:
    E Inner;
};

// The object a VAZSlowCalc holds: one expression, copied in.
template <class T, class E> class VAZ_Calc_Dynamic_T : public VAZ_CalcBase_Dynamic_T<T> {
public:
    explicit VAZ_Calc_Dynamic_T(E expression) : Expression(std::move(expression)) {}
    T evaluate() override { return Expression.value(); }

private:
    E Expression;
};

// Short builders, so that an expression reads like its formula.
namespace VAZCalc {

using CalcPtr = std::unique_ptr<VAZ_CalcBase_Dynamic_T<double>>;

inline VAZ_Variable_T<double> Var(const double* slot) {
    return VAZ_Variable_T<double>(slot);
}
inline VAZ_Const_T<double> Const(double value) {
    return VAZ_Const_T<double>(value);
}
template <class L, class R> VAZ_Add_T<L, R> Add(L l, R r) {
    return {std::move(l), std::move(r)};
}
template <class L, class R> VAZ_Sub_T<L, R> Sub(L l, R r) {
    return {std::move(l), std::move(r)};
}
template <class L, class R> VAZ_Mul_T<L, R> Mul(L l, R r) {
    return {std::move(l), std::move(r)};
}
template <class L, class R> VAZ_Div_T<L, R> Div(L l, R r) {
    return {std::move(l), std::move(r)};
}
template <class E> VAZ_Abs_T<E> Abs(E e) {
    return VAZ_Abs_T<E>(std::move(e));
}
template <class E> VAZ_Mod_T<E> Mod(E e) {
    return VAZ_Mod_T<E>(std::move(e));
}
// Wraps an expression into the object a calculation module owns.
template <class E> CalcPtr Make(E expression) {
    return std::make_unique<VAZ_Calc_Dynamic_T<double, E>>(std::move(expression));
}

// The instances the instruments install; a and b are the value slots of the
// module's first and second input.

// a / b
CalcPtr Quotient(const double* a, const double* b);
// a * b
CalcPtr Product(const double* a, const double* b);
// 1 - |b - a| / b: how close a comes to b.
CalcPtr RelativeAgreement(const double* a, const double* b);
// a / sqrt(2): from an amplitude to the RMS value of a sine.
CalcPtr AmplitudeToRMS(const double* a);
// The amplitude a of an order integrated (timeIndex > 0) or differentiated
// (< 0) once or twice, b the rotation frequency in Hz, omega = 2 pi * order:
// a / (b omega)^k or a * (b omega)^-k. Null for 0 and outside -2..2.
CalcPtr OrderAmplitude(const double* a, const double* b, int timeIndex, double omega);
// The phase a of an order shifted by pi/2 per integration and -pi/2 per
// differentiation, wrapped into [0, 2 pi). Null outside -2..2.
CalcPtr OrderPhase(const double* a, int timeIndex);

} // namespace VAZCalc
