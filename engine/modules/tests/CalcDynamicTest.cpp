// The expression objects of the calculation module: each node, the guarded
// quotients, the angle wrap and the instances the instruments install, all
// evaluated against the formulas written out here.
#include "VAZCalcDynamic.h"
#include "VAZSlow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using namespace VAZCalc;

constexpr double kPi = std::numbers::pi;

// Two input slots the expressions read at evaluation time.
struct Slots {
    double a = 0.0;
    double b = 0.0;
};

TEST(CalcDynamicTest, NodesReadTheirSlotsAtEvaluationTime) {
    Slots s;
    CalcPtr sum = Make(Add(Var(&s.a), Mul(Const(2.0), Var(&s.b))));
    s.a = 1.5;
    s.b = 4.0;
    EXPECT_DOUBLE_EQ(9.5, sum->evaluate());
    s.b = -1.0;
    EXPECT_DOUBLE_EQ(-0.5, sum->evaluate());
    EXPECT_DOUBLE_EQ(3.25, Make(Abs(Sub(Var(&s.b), Const(2.25))))->evaluate());
}

TEST(CalcDynamicTest, EveryQuotientIsGuardedOnItsOwn) {
    Slots s{6.0, 0.0};
    EXPECT_EQ(0.0, Quotient(&s.a, &s.b)->evaluate());
    // (a / 0) / 2 is 0, not NaN; a / (0 / 2) likewise.
    EXPECT_EQ(0.0, Make(Div(Div(Var(&s.a), Var(&s.b)), Const(2.0)))->evaluate());
    EXPECT_EQ(0.0, Make(Div(Var(&s.a), Div(Var(&s.b), Const(2.0))))->evaluate());
    // Only an exact zero counts: a tiny divisor still divides.
    s.b = 1e-300;
    EXPECT_DOUBLE_EQ(6e300, Quotient(&s.a, &s.b)->evaluate());
    s.b = -0.0;
    EXPECT_EQ(0.0, Quotient(&s.a, &s.b)->evaluate());
}

TEST(CalcDynamicTest, WrapKeepsAnglesInOneTurn) {
    Slots s;
    CalcPtr wrap = Make(Mod(Var(&s.a)));
    struct Case {
        double in, out;
    } cases[] = {
        {0.0, 0.0},
        {1.0, 1.0},
        {2.0 * kPi + 0.25, 0.25},
        {-0.5, 2.0 * kPi - 0.5},
        {-4.0 * kPi - 1.0, 2.0 * kPi - 1.0},
        {13.0, 13.0 - 4.0 * kPi},
    };
    for (const Case& c : cases) {
        s.a = c.in;
        const double v = wrap->evaluate();
        EXPECT_NEAR(c.out, v, 1e-12) << c.in;
        EXPECT_GE(v, 0.0) << c.in;
        EXPECT_LT(v, 2.0 * kPi) << c.in;
    }
}

TEST(CalcDynamicTest, MeterInstances) {
    Slots s{3.0, 4.0};
    EXPECT_DOUBLE_EQ(0.75, Quotient(&s.a, &s.b)->evaluate());
    EXPECT_DOUBLE_EQ(12.0, Product(&s.a, &s.b)->evaluate());
    EXPECT_DOUBLE_EQ(3.0 / std::sqrt(2.0), AmplitudeToRMS(&s.a)->evaluate());

    // 1 - |b - a| / b: equal values give 1, half of b gives 0.5, a zero b
    // gives 1 (the quotient counts as 0).
    struct Case {
        double a, b, out;
    } agreement[] = {{4.0, 4.0, 1.0}, {2.0, 4.0, 0.5}, {6.0, 4.0, 0.5}, {5.0, 0.0, 1.0}};
    for (const Case& c : agreement) {
        s = {c.a, c.b};
        EXPECT_DOUBLE_EQ(c.out, RelativeAgreement(&s.a, &s.b)->evaluate()) << c.a << " " << c.b;
    }
}

TEST(CalcDynamicTest, OrderAmplitudeDividesByTheOrdersAngularFrequency) {
    // Order 3:2 at 25 Hz rotation: the order's angular frequency is
    // 25 * 3 pi.
    const double omega = 2.0 * kPi * 3.0 / 2.0;
    Slots s{2.0, 25.0};
    const double w = s.b * omega;
    struct Case {
        int k;
        double out;
    } cases[] = {{1, 2.0 / w}, {2, 2.0 / (w * w)}, {-1, 2.0 * w}, {-2, 2.0 * w * w}};
    for (const Case& c : cases) {
        CalcPtr calc = OrderAmplitude(&s.a, &s.b, c.k, omega);
        ASSERT_NE(nullptr, calc) << c.k;
        EXPECT_NEAR(c.out, calc->evaluate(), 1e-12 * std::fabs(c.out)) << c.k;
    }
    for (int k : {0, 3, -3})
        EXPECT_EQ(nullptr, OrderAmplitude(&s.a, &s.b, k, omega)) << k;

    // A standing shaft: every integrating step divides by zero and gives 0.
    s.b = 0.0;
    for (int k : {1, 2})
        EXPECT_EQ(0.0, OrderAmplitude(&s.a, &s.b, k, omega)->evaluate()) << k;
}

TEST(CalcDynamicTest, OrderPhaseShiftsAQuarterTurnPerStep) {
    Slots s;
    struct Case {
        int k;
        double in, out;
    } cases[] = {
        {1, 6.0, 6.0 + kPi / 2.0 - 2.0 * kPi},
        {-1, 0.5, 0.5 - kPi / 2.0 + 2.0 * kPi},
        {2, 1.0, 1.0 + kPi},
        {-2, 4.0, 4.0 - kPi},
        {0, -1.0, 2.0 * kPi - 1.0},
    };
    for (const Case& c : cases) {
        s.a = c.in;
        CalcPtr calc = OrderPhase(&s.a, c.k);
        ASSERT_NE(nullptr, calc) << c.k;
        EXPECT_NEAR(c.out, calc->evaluate(), 1e-12) << c.k;
    }
    s.a = 6.0;
    EXPECT_NEAR(73.77, OrderPhase(&s.a, 1)->evaluate() * 180.0 / kPi, 0.01);
    EXPECT_EQ(nullptr, OrderPhase(&s.a, 3));
}

// Installed in a calculation module, an expression reads the module's own
// input slots, and replacing it frees the previous one.
TEST(CalcDynamicTest, ModuleEvaluatesItsInstalledExpression) {
    VAZSlowCalc calc;
    double* a = calc.GetInputVariable(0);
    double* b = calc.GetInputVariable(1);
    calc.SetCalculation(Quotient(a, b));
    *a = 9.0;
    *b = 3.0;
    EXPECT_DOUBLE_EQ(3.0, calc.GetCalculation()->evaluate());
    calc.SetCalculation(Product(a, b));
    EXPECT_DOUBLE_EQ(27.0, calc.GetCalculation()->evaluate());
}

} // namespace
