/*
 * Checks a complex least-squares solver built on the singular value decomposition, and the
 * balancing model on top of it, against numpy results and values worked out by hand. The solver
 * expects an order: set n and nrhs, clear, add equations, decompose, optionally set a threshold,
 * solve; do_solve decomposes by itself if needed. A new equation invalidates both stages, a
 * threshold that lowers the rank only the solution. The balancer feeds pairs of vibration and
 * unbalance into the same machinery, solves when first queried and exposes the solver's fields,
 * such as rank, S and X.
 */
#include "Equationsolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using C = std::complex<double>;
using Solver = LinearEquationSolverT<double>;

const double Nan = std::numeric_limits<double>::quiet_NaN();

// A system with its solution computed by numpy (data/solver/make_reference.py).
struct ReferenceSystem {
    std::string name;
    int m = 0, n = 0, nrhs = 0;
    double threshold = 0;
    // Stored row by row: a holds m rows of n, b holds m rows of nrhs, x holds n rows of nrhs.
    std::vector<C> a, b, x;
    int rank = 0;
    double normB = 0, normResidual = 0;
};

// Reads alternating real and imaginary parts. It stops at the first value it cannot read, so a
// short line gives a short vector, which the callers' size checks must catch.
std::vector<C> readPairs(std::istringstream& line, std::size_t count) {
    std::vector<C> values;
    double re = 0, im = 0;
    while (values.size() < count && line >> re >> im)
        values.emplace_back(re, im);
    return values;
}

std::string referencePath() {
    return std::string(PX_TEST_DATA_DIR) + "/solver/reference.txt";
}

// One keyword per line. The "system" line must precede A, B and X, because its sizes tell how many
// pairs to read. A missing file gives an empty list, which the caller detects by the count.
std::vector<ReferenceSystem> loadReference() {
    std::ifstream in(referencePath());
    std::vector<ReferenceSystem> systems;
    ReferenceSystem current;
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream line(text);
        std::string key;
        line >> key;
        const auto m = static_cast<std::size_t>(current.m);
        if (key == "system")
            line >> current.name >> current.m >> current.n >> current.nrhs >> current.threshold;
        else if (key == "A")
            current.a = readPairs(line, m * current.n);
        else if (key == "B")
            current.b = readPairs(line, m * current.nrhs);
        else if (key == "X")
            current.x = readPairs(line, static_cast<std::size_t>(current.n) * current.nrhs);
        else if (key == "rank")
            line >> current.rank;
        else if (key == "normB")
            line >> current.normB;
        else if (key == "normResidual")
            line >> current.normResidual;
        else if (key == "end") {
            // A system counts only once its "end" is reached. The reset afterwards keeps values of
            // one system from leaking into the next.
            systems.push_back(current);
            current = ReferenceSystem();
        }
    }
    return systems;
}

// The number of equations follows from the data: 6 coefficients with n = 2 make 3 rows. So n must
// not be 0, and b needs nrhs values per row. Both sizes are set before the first add_equation,
// which receives bare pointers and has no other way to know the row length.
void fill(Solver& solver, int n, int nrhs, const std::vector<C>& a, const std::vector<C>& b) {
    solver.n = n;
    solver.nrhs = nrhs;
    solver.clear();
    const std::size_t m = a.size() / n;
    for (std::size_t k = 0; k < m; ++k)
        solver.add_equation(&a[k * n], &b[k * nrhs]);
}

// The threshold goes between the two stages, since it has no effect before a decomposition exists.
// The default 0 asks for no further cut.
void solve(Solver& solver, double threshold = 0) {
    solver.do_svd();
    solver.set_singular_value_relative_threshold(threshold);
    solver.do_solve();
}

// The tolerance is absolute, and a NaN fails because it is not less than anything. The ASSERT on
// the sizes leaves only this helper, not the calling test.
void expectNear(const std::vector<C>& actual, const std::vector<C>& expected, double tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_LT(std::abs(actual[i] - expected[i]), tolerance) << "entry " << i;
}

} // namespace

// Overdetermined, square, underdetermined, rank-deficient and several
// right-hand sides against an independent least-squares solver.
TEST(LinearEquationSolver, MatchesReferenceLeastSquares) {
    const auto systems = loadReference();
    ASSERT_EQ(systems.size(), 6u) << "reference data missing or unreadable";
    for (const auto& ref : systems) {
        SCOPED_TRACE(ref.name);
        // The sizes are asserted before fill, which would otherwise index past the end of a short
        // vector.
        ASSERT_EQ(ref.a.size(), static_cast<std::size_t>(ref.m * ref.n));
        ASSERT_EQ(ref.b.size(), static_cast<std::size_t>(ref.m * ref.nrhs));
        ASSERT_EQ(ref.x.size(), static_cast<std::size_t>(ref.n * ref.nrhs));
        Solver solver;
        fill(solver, ref.n, ref.nrhs, ref.a, ref.b);
        ASSERT_EQ(solver.m, ref.m);
        solve(solver, ref.threshold);
        ASSERT_TRUE(solver.svdOk);
        ASSERT_TRUE(solver.solutionOk);
        EXPECT_EQ(solver.rank, ref.rank);
        expectNear(solver.X, ref.x, 1e-10);
        EXPECT_NEAR(solver.normB, ref.normB, 1e-12 * ref.normB);
        // Scaled by normB and not by the residual itself, which is close to 0 for a system with an
        // exact solution.
        EXPECT_NEAR(solver.normResidual, ref.normResidual, 1e-10 * ref.normB);
    }
}

TEST(LinearEquationSolver, DegenerateSystems) {
    Solver solver;
    // All-zero coefficients: nothing to invert, the solution is 0 and usable.
    fill(solver, 2, 1, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}, {C(1, 1), 2.0, 3.0});
    solve(solver);
    EXPECT_TRUE(solver.solutionOk);
    EXPECT_EQ(solver.rank, 0);
    expectNear(solver.X, {0.0, 0.0}, 1e-300);
    // With x = 0 the whole right-hand side remains: |1+i|^2 + 2^2 + 3^2 = 2 + 4 + 9 = 15.
    EXPECT_DOUBLE_EQ(solver.normResidual, solver.normB);
    EXPECT_DOUBLE_EQ(solver.normB, std::sqrt(15.0));

    // Two identical equations: the default cut-off alone drops the zero
    // singular value; the result is the minimum-norm solution.
    fill(solver, 2, 1, {C(1, 1), 2.0, C(1, 1), 2.0}, {C(6, 2), C(6, 2)});
    // Called on its own so that the rank is seen before any threshold is set.
    solver.do_svd();
    EXPECT_EQ(solver.rank, 1);
    solver.do_solve();
    ASSERT_TRUE(solver.solutionOk);
    // x = a^H b / |a|^2 with a = (1+i, 2).
    expectNear(solver.X, {std::conj(C(1, 1)) * C(6, 2) / 6.0, 2.0 * C(6, 2) / 6.0}, 1e-14);
    // Both rows are met exactly: with x = ((8-4i)/6, (12+4i)/6), (1+i) x0 + 2 x1 = (36+12i)/6 =
    // 6+2i.
    EXPECT_NEAR(solver.normResidual, 0, 1e-14);
}

// The singular values are 1 and 0.01. At full rank the second unknown is 3 / 0.01 = 300; a
// relative threshold of 0.1 cuts the smaller value off and that unknown becomes 0.
TEST(LinearEquationSolver, ThresholdOnlyLowersTheRank) {
    Solver solver;
    fill(solver, 2, 1, {1.0, 0.0, 0.0, 0.01}, {2.0, 3.0});
    solver.set_singular_value_relative_threshold(0.1); // before any decomposition: no effect
    solver.do_solve();
    EXPECT_EQ(solver.rank, 2);
    expectNear(solver.X, {2.0, 300.0}, 1e-12);

    solver.set_singular_value_relative_threshold(0.1);
    EXPECT_EQ(solver.rank, 1);
    // The solution is outdated, but the decomposition stays valid and is not repeated.
    EXPECT_FALSE(solver.solved);
    EXPECT_TRUE(solver.svdDone);
    // A smaller threshold does not bring back a singular value that was already dropped.
    solver.set_singular_value_relative_threshold(1e-12);
    EXPECT_EQ(solver.rank, 1);
    solver.do_solve();
    ASSERT_TRUE(solver.solutionOk);
    expectNear(solver.X, {2.0, 0.0}, 1e-14);
    // The second equation can no longer be met, so its right-hand side 3 is the residual.
    EXPECT_NEAR(solver.normResidual, 3.0, 1e-14);
}

TEST(LinearEquationSolver, NewEquationsInvalidateTheSolution) {
    Solver solver;
    fill(solver, 2, 1, {1.0, 0.0, 0.0, 1.0}, {1.0, 2.0});
    solver.do_solve();
    expectNear(solver.X, {1.0, 2.0}, 1e-14);

    // Adds x0 + x1 = 0, which contradicts the solution (1, 2) and turns the exact system into a
    // least-squares problem.
    const C row[] = {1.0, 1.0};
    const C zero = 0.0;
    solver.add_equation(row, &zero);
    EXPECT_FALSE(solver.svdDone);
    EXPECT_FALSE(solver.solved);
    EXPECT_FALSE(solver.solutionOk);
    solver.do_solve();
    ASSERT_TRUE(solver.solutionOk);
    EXPECT_EQ(solver.m, 3);
    // U is the full m by m matrix, 3 * 3 = 9 entries, not just the n columns that belong to
    // singular values.
    EXPECT_EQ(solver.U.size(), 9u);
    // Normal equations [[2, 1], [1, 2]] x = [1, 2].
    expectNear(solver.X, {0.0, 1.0}, 1e-14);
    // At x = (0, 1) the three equations miss by 1, 1 and -1, hence sqrt(3). The right-hand side
    // (1, 2, 0) has the norm sqrt(5).
    EXPECT_NEAR(solver.normResidual, std::sqrt(3.0), 1e-14);
    EXPECT_NEAR(solver.normB, std::sqrt(5.0), 1e-14);

    // Without equations there is nothing to decompose.
    solver.clear();
    solver.do_solve();
    EXPECT_FALSE(solver.svdDone);
    EXPECT_FALSE(solver.svdOk);
    EXPECT_FALSE(solver.solutionOk);
    // clear drops the equations but keeps the room reserved for three.
    EXPECT_EQ(solver.capacity, 3);
}

// A smaller reserve does not shrink the storage, the fifth equation raises it from 4 to 5, and
// clear leaves it alone.
TEST(LinearEquationSolver, CapacityOnlyGrows) {
    Solver solver;
    solver.n = 2;
    solver.nrhs = 1;
    solver.clear();
    solver.reserve(4);
    EXPECT_EQ(solver.capacity, 4);
    solver.reserve(2);
    EXPECT_EQ(solver.capacity, 4);
    const C row[] = {1.0, 2.0};
    const C b = 1.0;
    for (int k = 0; k < 5; ++k)
        solver.add_equation(row, &b);
    EXPECT_EQ(solver.capacity, 5);
    solver.clear();
    EXPECT_EQ(solver.m, 0);
    EXPECT_EQ(solver.capacity, 5);
}

TEST(LinearEquationSolver, BadInputGivesNoSolution) {
    const C row[] = {1.0, 2.0};
    const C b = 1.0;
    {
        SCOPED_TRACE("non-finite coefficient");
        Solver solver;
        // svdDone says that the decomposition was attempted, svdOk that its result can be used; a
        // NaN coefficient separates the two.
        fill(solver, 2, 1, {1.0, 0.0, C(0, Nan), 1.0}, {1.0, 1.0});
        solver.do_solve();
        EXPECT_TRUE(solver.svdDone);
        EXPECT_FALSE(solver.svdOk);
        EXPECT_EQ(solver.rank, 0);
        EXPECT_FALSE(solver.solutionOk);
    }
    {
        SCOPED_TRACE("non-finite right-hand side");
        Solver solver;
        fill(solver, 2, 1, {1.0, 0.0, 0.0, 1.0}, {1.0, Nan});
        solver.do_solve();
        // The decomposition sees only the coefficients, so a NaN on the right-hand side shows up
        // no earlier than in the solution.
        EXPECT_TRUE(solver.svdOk);
        EXPECT_FALSE(solver.solutionOk);
    }
    {
        SCOPED_TRACE("no variables");
        Solver solver;
        // n keeps its default here, so there are no unknowns and the decomposition is not even
        // attempted.
        solver.nrhs = 1;
        solver.add_equation(row, &b);
        solver.do_solve();
        EXPECT_FALSE(solver.svdDone);
        EXPECT_FALSE(solver.solutionOk);
    }
    {
        SCOPED_TRACE("no right-hand sides");
        Solver solver;
        solver.n = 2;
        solver.add_equation(row, &b);
        solver.do_solve();
        EXPECT_FALSE(solver.solutionOk);
    }
    {
        SCOPED_TRACE("null rows are ignored");
        Solver solver;
        solver.n = 2;
        solver.nrhs = 1;
        solver.add_equation(nullptr, &b);
        solver.add_equation(row, nullptr);
        EXPECT_EQ(solver.m, 0);
    }
    {
        SCOPED_TRACE("n changed between equations");
        Solver solver;
        solver.n = 2;
        solver.nrhs = 1;
        solver.add_equation(row, &b);
        // The first row was added with two coefficients, the second with one, so no m by n matrix
        // fits both and the solver has to refuse.
        solver.n = 1;
        solver.add_equation(row, &b);
        solver.do_solve();
        EXPECT_FALSE(solver.svdOk);
        EXPECT_FALSE(solver.solutionOk);
    }
    {
        SCOPED_TRACE("NaN threshold is ignored");
        Solver solver;
        fill(solver, 2, 1, {1.0, 0.0, 0.0, 1.0}, {1.0, 1.0});
        solver.do_svd();
        solver.set_singular_value_relative_threshold(Nan);
        EXPECT_EQ(solver.rank, 2);
    }
}

namespace {

using Balancer1 = BalancerCalculationT<1, 1>;
using Balancer2 = BalancerCalculationT<2, 2>;

// One balancing run in one plane: the vibration v and the unbalance u that goes with it.
struct Record {
    C v, u;
};

} // namespace

// The model is u = u0 + k v. Two runs with different vibrations fix both unknowns: subtracting
// them removes u0 and gives k, and u0 follows from either run.
TEST(BalancerCalculation, OnePlaneTwoRunsIsExact) {
    const Record a{C(1, 1), C(0.5, -0.2)};
    const Record b{C(3, -2), C(2, 1)};
    const C k = (b.u - a.u) / (b.v - a.v);
    const C u0 = a.u - k * a.v;

    Balancer1 calc;
    calc.SingularValueRelativeThreshold = 0.00001;
    // Two columns, the constant 1 for u0 and the vibration for k.
    EXPECT_EQ(calc.n, 2);
    EXPECT_EQ(calc.nrhs, 1);
    calc.add_measurement(&a.v, &a.u);
    calc.add_measurement(&b.v, &b.u);

    // No explicit solve is needed, the query does it. The offset u0 comes first in the result,
    // then k.
    const C* x = calc.get_unbalance();
    ASSERT_NE(x, nullptr);
    EXPECT_LT(std::abs(x[0] - u0), 1e-14);
    EXPECT_LT(std::abs(x[1] - k), 1e-14);
    EXPECT_EQ(calc.rank, 2);

    const C v(0.7, -1.3);
    C u = 99.0;
    ASSERT_EQ(calc.calculate_unbalance(&v, &u), 0);
    EXPECT_LT(std::abs(u - k * v), 1e-14); // U0 is not added
    u = 99.0;
    ASSERT_EQ(calc.calculate_new_unbalance(&v, &u), 0);
    EXPECT_LT(std::abs(u - k * v), 1e-14);

    const C target(-0.4, 2.5);
    C vib = 99.0;
    // The inverse does include the offset: it finds the vibration at which u0 + k v equals the
    // target.
    ASSERT_EQ(calc.calculate_vibrations(&vib, &target), 0);
    EXPECT_LT(std::abs(vib - (target - u0) / k), 1e-14);
    EXPECT_LT(calc.get_relative_defect_of_solution(), 1e-14);
}

// Complex linear regression in closed form: the least-squares line through
// the runs.
TEST(BalancerCalculation, OnePlaneThreeRuns) {
    // The first case lies on the line with k = 0.5+0.5i through (1, 2+i), so u0 = 1.5+0.5i and
    // nothing remains. The second has no such line and leaves a real residual.
    const struct {
        const char* name;
        Record runs[3];
        bool consistent;
    } cases[] = {
        {"consistent",
         {{1.0, C(2, 1)},
          {C(0, 2), C(2, 1) + C(0.5, 0.5) * C(-1, 2)},
          {C(-1, 3), C(2, 1) + C(0.5, 0.5) * C(-2, 3)}},
         true},
        {"inconsistent", {{1.0, C(2, 1)}, {C(0, 2), C(1, -1)}, {C(-1, 3), C(0.5, 4)}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        C meanV = 0.0, meanU = 0.0;
        for (const auto& r : c.runs) {
            meanV += r.v / 3.0;
            meanU += r.u / 3.0;
        }
        C num = 0.0;
        double den = 0;
        for (const auto& r : c.runs) {
            // The conjugate belongs to the vibration: k = sum(conj(dv) du) / sum(|dv|^2) with
            // deviations from the means. Without it the complex squares could cancel.
            num += std::conj(r.v - meanV) * (r.u - meanU);
            den += std::norm(r.v - meanV);
        }
        const C k = num / den;
        const C u0 = meanU - k * meanV;

        Balancer1 calc;
        calc.SingularValueRelativeThreshold = 0.00001;
        for (const auto& r : c.runs)
            calc.add_measurement(&r.v, &r.u);
        const C* x = calc.get_unbalance();
        ASSERT_NE(x, nullptr);
        EXPECT_LT(std::abs(x[0] - u0), 1e-13);
        EXPECT_LT(std::abs(x[1] - k), 1e-13);
        double residual = 0, normB = 0;
        for (const auto& r : c.runs) {
            residual += std::norm(u0 + k * r.v - r.u);
            normB += std::norm(r.u);
        }
        // The relative defect is the norm of what the fit leaves over, divided by the norm of the
        // measured unbalances.
        const double defect = std::sqrt(residual / normB);
        EXPECT_NEAR(calc.get_relative_defect_of_solution(), defect, 1e-13);
        if (c.consistent)
            EXPECT_LT(defect, 1e-14);
        else
            EXPECT_GT(defect, 0.1);
    }
}

TEST(BalancerCalculation, DegenerateRuns) {
    {
        SCOPED_TRACE("two identical runs");
        const Record r{C(2, 1), C(1, -1)};
        Balancer1 calc;
        calc.SingularValueRelativeThreshold = 0.00001;
        calc.add_measurement(&r.v, &r.u);
        calc.add_measurement(&r.v, &r.u);
        const C* x = calc.get_unbalance();
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(calc.rank, 1);
        // Minimum norm in the scaled columns: the row (1, v) becomes
        // (1, v / |v|) / sqrt(2), of norm 1, so y = conj of it times u, and
        // x = y / column norms = (u / 2, conj(v) u / (2 |v|^2)): each column
        // carries half of u.
        EXPECT_LT(std::abs(x[0] - r.u / 2.0), 1e-14);
        EXPECT_LT(std::abs(x[1] - std::conj(r.v) * r.u / (2.0 * std::norm(r.v))), 1e-14);
    }
    {
        SCOPED_TRACE("a plane that never vibrates");
        // Its column of zeros is not scaled: its coefficients are 0 and the
        // rest is the exact fit of plane A.
        const C u0[2] = {C(1, 2), C(-1, 0.5)};
        // k[i] is unbalance i per unit of vibration in plane A. Plane B vibrates in no run, so its
        // coefficients cannot be determined.
        const C k[2] = {C(0.5, -1), C(2, 0.25)};
        const C vs[3] = {1.0, C(0, 2), C(-1, 3)};
        Balancer2 calc;
        calc.SingularValueRelativeThreshold = 0.00001;
        for (const C& va : vs) {
            const C v[2] = {va, 0.0};
            const C u[2] = {u0[0] + k[0] * va, u0[1] + k[1] * va};
            calc.add_measurement(v, u);
        }
        const C* x = calc.get_unbalance();
        ASSERT_NE(x, nullptr);
        // Rank 2 of 3 columns: the zero column adds nothing.
        EXPECT_EQ(calc.rank, 2);
        expectNear(calc.X, {u0[0], u0[1], k[0], k[1], 0.0, 0.0}, 1e-13);
        EXPECT_LT(calc.get_relative_defect_of_solution(), 1e-14);
    }
    {
        SCOPED_TRACE("no unbalance");
        const Record runs[] = {{1.0, 0.0}, {C(0, 1), 0.0}, {C(2, 2), 0.0}};
        Balancer1 calc;
        for (const auto& r : runs)
            calc.add_measurement(&r.v, &r.u);
        const C* x = calc.get_unbalance();
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x[0], 0.0);
        EXPECT_EQ(x[1], 0.0);
        // The norm of the right-hand side is 0 here, so a plain quotient would be 0 / 0; the
        // expected defect is 0.
        EXPECT_EQ(calc.get_relative_defect_of_solution(), 0.0);
    }
}

// The error codes differ by method and cause: without a model calculate_unbalance gives -105 and
// the other two -1, while calculate_vibrations answers -105 to a NaN target but -1 to a null
// output. The output keeps its 42 throughout.
TEST(BalancerCalculation, QueriesFailWithoutUsableSolution) {
    const C v = 1.0;
    const C nan(Nan, 0);
    const struct {
        const char* name;
        std::vector<Record> runs;
    } cases[] = {
        {"no measurement", {}},
        {"non-finite measurement", {{1.0, 1.0}, {nan, 2.0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Balancer1 calc;
        for (const auto& r : c.runs)
            calc.add_measurement(&r.v, &r.u);
        C out = 42.0;
        EXPECT_EQ(calc.get_unbalance(), nullptr);
        EXPECT_EQ(calc.calculate_unbalance(&v, &out), -105);
        EXPECT_EQ(calc.calculate_new_unbalance(&v, &out), -1);
        EXPECT_EQ(calc.calculate_vibrations(&out, &v), -1);
        EXPECT_EQ(out, 42.0);
    }

    // A usable model, but arguments that cannot be used.
    Balancer1 calc;
    const Record a{1.0, 1.0}, b{2.0, 3.0};
    calc.add_measurement(&a.v, &a.u);
    calc.add_measurement(&b.v, &b.u);
    C out = 42.0;
    EXPECT_EQ(calc.calculate_unbalance(&nan, &out), -105);
    EXPECT_EQ(calc.calculate_new_unbalance(&nan, &out), -1);
    EXPECT_EQ(calc.calculate_vibrations(&out, &nan), -105);
    EXPECT_EQ(calc.calculate_unbalance(nullptr, &out), -105);
    EXPECT_EQ(calc.calculate_new_unbalance(&v, nullptr), -1);
    EXPECT_EQ(calc.calculate_vibrations(nullptr, &v), -1);
    EXPECT_EQ(out, 42.0);
    // A run with a null pointer is not added, so the existing model stays as it was.
    calc.add_measurement(nullptr, &v);
    EXPECT_EQ(calc.m, 2);
}

// The threshold is applied by get_unbalance and calculate_unbalance only.
TEST(BalancerCalculation, NewUnbalanceKeepsTheLastRank) {
    const Record a{1.0, 1.0};
    // Vibrations this close make the rows nearly dependent: k = 1 / 1e-7 = 1e7 at full rank, with
    // the smaller singular value far below 1e-5 of the larger.
    const Record b{1.0 + 1e-7, 2.0};
    Balancer1 calc;
    calc.SingularValueRelativeThreshold = 0.00001;
    calc.add_measurement(&a.v, &a.u);
    calc.add_measurement(&b.v, &b.u);

    const C v = 1.0;
    C fullRank = 0.0;
    // Has to be the first query, while no threshold has been applied and the rank is still 2.
    ASSERT_EQ(calc.calculate_new_unbalance(&v, &fullRank), 0);
    EXPECT_EQ(calc.rank, 2);
    // Rounding 1 + 1e-7 to a double costs about 1e-16, some 1e-9 of the difference, hence the wide
    // tolerance for a value of 1e7.
    EXPECT_NEAR(fullRank.real(), 1e7, 1.0);

    C truncated = 0.0;
    ASSERT_EQ(calc.calculate_unbalance(&v, &truncated), 0);
    EXPECT_EQ(calc.rank, 1);
    EXPECT_LT(std::abs(truncated), 10.0);

    C again = 0.0;
    ASSERT_EQ(calc.calculate_new_unbalance(&v, &again), 0);
    // Exactly equal, since the truncated solution is reused and not computed again.
    EXPECT_EQ(again, truncated);
}

TEST(BalancerCalculation, TwoPlaneModelAndItsInverse) {
    const C u0[2] = {C(0.3, -0.1), C(-0.2, 0.4)};
    // k[j][i]: unbalance i per unit vibration j.
    const C k[2][2] = {{C(1, 0.5), C(-0.3, 0.2)}, {C(0.1, -0.4), C(0.8, 0.6)}};
    // Three runs for the three unknowns per unbalance, an offset and one coefficient per plane, so
    // the fit is exact.
    const C vs[3][2] = {{C(1, 0), C(0, 1)}, {C(-0.5, 2), C(1, 1)}, {C(0.3, -0.7), C(-2, 0.5)}};
    auto model = [&](const C* v, bool withOffset, C* u) {
        for (int i = 0; i < 2; ++i)
            u[i] = (withOffset ? u0[i] : 0.0) + v[0] * k[0][i] + v[1] * k[1][i];
    };

    Balancer2 calc;
    calc.SingularValueRelativeThreshold = 0.00001;
    EXPECT_EQ(calc.n, 3);
    EXPECT_EQ(calc.nrhs, 2);
    for (const auto& v : vs) {
        C u[2];
        model(v, true, u);
        calc.add_measurement(v, u);
    }
    const C* x = calc.get_unbalance();
    ASSERT_NE(x, nullptr);
    // One row per unknown and one column per unbalance: the offsets, then the effects of the first
    // and of the second vibration.
    const C expected[6] = {u0[0], u0[1], k[0][0], k[0][1], k[1][0], k[1][1]};
    for (int e = 0; e < 6; ++e)
        EXPECT_LT(std::abs(x[e] - expected[e]), 1e-13) << "entry " << e;
    EXPECT_LT(calc.get_relative_defect_of_solution(), 1e-14);

    // Not one of the fitted runs, so this tests the model and not just the reproduction of its
    // input.
    const C v[2] = {C(0.25, 1.5), C(-1, -0.75)};
    C u[2], want[2];
    model(v, false, want);
    ASSERT_EQ(calc.calculate_unbalance(v, u), 0);
    EXPECT_LT(std::abs(u[0] - want[0]), 1e-13);
    EXPECT_LT(std::abs(u[1] - want[1]), 1e-13);

    // Inversion of the full model, with U0.
    model(v, true, want);
    C back[2];
    ASSERT_EQ(calc.calculate_vibrations(back, want), 0);
    EXPECT_LT(std::abs(back[0] - v[0]), 1e-13);
    EXPECT_LT(std::abs(back[1] - v[1]), 1e-13);
}

namespace {

// A balancing model with its fit by numpy over column-scaled rows
// (data/solver/make_balancer_reference.py).
struct ReferenceModel {
    std::string name;
    int planes = 0;
    double threshold = 0;
    std::vector<std::vector<C>> runs; // the vibrations, then the unbalances
    int rank = 0;
    // ratio is the smallest singular value over the largest, defect the relative residual of the
    // fit.
    double ratio = 0, defect = 0;
    std::vector<C> x;
};

// Works like loadReference. The "model" line must come first in its block, as the number of planes
// sets how many pairs a run (2p) and X ((p+1)p) contain.
std::vector<ReferenceModel> loadModels() {
    std::ifstream in(std::string(PX_TEST_DATA_DIR) + "/solver/balancer_reference.txt");
    std::vector<ReferenceModel> models;
    ReferenceModel current;
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream line(text);
        std::string key;
        line >> key;
        const auto p = static_cast<std::size_t>(current.planes);
        if (key == "model")
            line >> current.name >> current.planes >> current.threshold;
        else if (key == "run")
            current.runs.push_back(readPairs(line, 2 * p));
        else if (key == "rank")
            line >> current.rank;
        else if (key == "ratio")
            line >> current.ratio;
        else if (key == "X")
            current.x = readPairs(line, (p + 1) * p);
        else if (key == "defect")
            line >> current.defect;
        else if (key == "end") {
            models.push_back(current);
            current = ReferenceModel();
        }
    }
    return models;
}

// A template because the number of planes is a compile-time argument of the calculation.
template <int P> void expectModel(const ReferenceModel& ref) {
    BalancerCalculationT<P, P> calc;
    calc.SingularValueRelativeThreshold = ref.threshold;
    for (const auto& run : ref.runs) {
        ASSERT_EQ(run.size(), 2u * P);
        // A run holds P vibrations followed by P unbalances, so the second pointer starts P
        // entries in.
        calc.add_measurement(run.data(), run.data() + P);
    }
    const C* x = calc.get_unbalance();
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(calc.rank, ref.rank);
    // The rank test sees the scaled rows' singular values.
    ASSERT_EQ(calc.S.size(), ref.runs.size());
    // The small constant keeps the tolerance above 0 when the reference ratio is itself 0 or close
    // to it.
    EXPECT_NEAR(calc.S.back() / calc.S.front(), ref.ratio, 1e-6 * ref.ratio + 1e-15);
    ASSERT_EQ(ref.x.size(), static_cast<std::size_t>((P + 1) * P));
    // Coefficients change size with the units of a model, so the tolerance follows the largest
    // one.
    double largest = 0;
    for (const C& value : ref.x)
        largest = std::max(largest, std::abs(value));
    expectNear(calc.X, ref.x, 1e-9 * largest);
    EXPECT_NEAR(calc.get_relative_defect_of_solution(), ref.defect, 1e-9 * ref.defect + 1e-12);
}

} // namespace

// The rank test follows the test mass's relative effect on the vibration:
// the same rotor in other units or at another level gives the same rank,
// and a truncated fit is that of the scaled rows.
TEST(BalancerCalculation, ColumnScaledFitMatchesTheReference) {
    const auto models = loadModels();
    ASSERT_EQ(models.size(), 8u) << "reference data missing or unreadable";
    for (const auto& ref : models) {
        SCOPED_TRACE(ref.name);
        // Needed because the branch below would treat any number other than 1 as two planes.
        ASSERT_TRUE(ref.planes == 1 || ref.planes == 2);
        if (ref.planes == 1)
            expectModel<1>(ref);
        else
            expectModel<2>(ref);
    }
}
