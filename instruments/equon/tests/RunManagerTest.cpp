// The run manager's choice of equation rows and its scatter test: spreads
// against numpy's eigenvalues (tests/data/make_scatter_reference.py), the
// thinning of runs that cannot be told apart, the unbalance-change check and
// its fallbacks.
#include "DataTable.h"
#include "RunManager.h"
#include "Runs.h"
#include "TForm_Equon.h"
#include "TreeList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace rmtest {

using Complex = std::complex<double>;

struct PointSet {
    std::string name;
    double lambda = 0.0;
    double sigma = 0.0;
    std::vector<Complex> points;
};

std::vector<PointSet> ReferenceSets() {
    std::vector<PointSet> sets;
    testdata::ForEachRow(PX_TEST_DATA_DIR "/scatter_reference.txt",
                         [&](const std::string& tag, std::istream& in) {
                             PointSet s;
                             s.name = tag;
                             int n = 0;
                             in >> n >> s.lambda >> s.sigma;
                             std::vector<double> xy;
                             testdata::AppendFields(in, xy);
                             for (std::size_t i = 0; i + 1 < xy.size(); i += 2)
                                 s.points.emplace_back(xy[i], xy[i + 1]);
                             if (static_cast<int>(s.points.size()) == n)
                                 sets.push_back(s);
                         });
    return sets;
}

// A job whose runs are given their measured vectors directly.
struct Job {
    TForm_Equon window;
    TFrame_RunManager& manager = *window.Frame_RunManager;

    template <class R, class... A> R* Add(A... args) {
        auto run = std::make_unique<R>(&window, args...);
        R* raw = run.get();
        manager.Runs.push_back(std::move(run));
        raw->Node = manager.cxTreeList_Runs->Add();
        raw->Node->Data = raw;
        raw->CreateFirstStage();
        return raw;
    }

    // A run whose measurement is done with the given vectors in the plane.
    static void Give(BalanceRunT* run, int plane, const std::vector<Complex>& points,
                     Complex shift = {}) {
        MeanSigmaValueT<Complex> s;
        run->VibVectors[plane].clear();
        for (Complex p : points) {
            const Complex v = p + shift;
            run->VibVectors[plane].push_back(v);
            s.Mean += v;
            s.Spread1 += v.real() * v.real();
            s.Spread2 += v.real() * v.imag();
            s.Spread3 += v.imag() * v.imag();
            s.Count += 1;
        }
        run->VibVector[plane] = s;
        run->MeanVib[plane] = s.Count ? s.Mean / static_cast<double>(s.Count) : Complex();
        MarkMeasured(run);
    }

    static void MarkMeasured(BalanceRunT* run) {
        if (run->GetStage(1) == nullptr)
            run->CreateStage(1);
        run->GetStage(1)->State = ProcedureItemStateT::Done;
    }
};

Complex MeanOf(const std::vector<Complex>& points) {
    Complex sum;
    for (Complex p : points)
        sum += p;
    return sum / static_cast<double>(points.size());
}

} // namespace rmtest

TEST(RunManagerScatter, SeparationThresholdFollowsTheLargerEigenvalue) {
    using Complex = rmtest::Complex;
    const auto sets = rmtest::ReferenceSets();
    ASSERT_GE(sets.size(), 5u);
    for (double factor : {5.0, 1.3}) {
        // One job a factor: every case gives both runs their vectors anew.
        rmtest::Job job;
        job.manager.VectorSeparation = factor;
        auto* initial = job.Add<InitialBalanceRunT>();
        auto* run = job.Add<TestBalanceRunT>(1, true);
        for (const auto& first : sets)
            for (const auto& test : sets) {
                SCOPED_TRACE(first.name + " / " + test.name + " factor " + std::to_string(factor));
                const double threshold = factor * (first.sigma + test.sigma);
                // The test run's cloud is moved so that its mean lies just
                // inside or just outside the threshold, in a skew direction.
                const Complex direction = std::polar(1.0, 0.7);
                for (double scale : {1.0 - 1e-6, 1.0 + 1e-6}) {
                    rmtest::Job::Give(initial, 0, first.points);
                    const Complex shift = rmtest::MeanOf(first.points) -
                                          rmtest::MeanOf(test.points) +
                                          direction * threshold * scale;
                    rmtest::Job::Give(run, 0, test.points, shift);
                    EXPECT_EQ(job.manager.IsVectorSeparated(1, 0), scale > 1.0);
                }
            }
    }
}

TEST(RunManagerScatter, EqualVectorsHaveNoSpreadAndTooFewValuesNeverSeparate) {
    using Complex = rmtest::Complex;
    rmtest::Job job;
    auto* initial = job.Add<InitialBalanceRunT>();
    auto* run = job.Add<TestBalanceRunT>(1, true);
    // Noise-free measurements: every revolution gives the same vector.
    rmtest::Job::Give(initial, 0, std::vector<Complex>(10, Complex(2, 0)));
    rmtest::Job::Give(run, 0, std::vector<Complex>(10, Complex(2, 1e-9)));
    EXPECT_TRUE(job.manager.IsVectorSeparated(1, 0));
    rmtest::Job::Give(run, 0, std::vector<Complex>(10, Complex(2, 0)));
    EXPECT_FALSE(job.manager.IsVectorSeparated(1, 0));

    // One revolution gives no spread at all, in either run.
    rmtest::Job::Give(run, 0, {Complex(5, 5)});
    EXPECT_FALSE(job.manager.IsVectorSeparated(1, 0));
    rmtest::Job::Give(run, 0, std::vector<Complex>(4, Complex(5, 5)));
    rmtest::Job::Give(initial, 0, {Complex(0, 0)});
    EXPECT_FALSE(job.manager.IsVectorSeparated(1, 0));
    // An empty plane, a missing run and a plane out of range.
    rmtest::Job::Give(initial, 0, std::vector<Complex>(4, Complex(0, 0)));
    EXPECT_TRUE(job.manager.IsVectorSeparated(1, 0));
    EXPECT_FALSE(job.manager.IsVectorSeparated(1, 1));
    EXPECT_FALSE(job.manager.IsVectorSeparated(2, 0));
    EXPECT_FALSE(job.manager.IsVectorSeparated(1, 2));
}

TEST(RunManagerEquations, KeepsMeasuredRunsInUseSortedByNormSum) {
    using Complex = rmtest::Complex;
    rmtest::Job job;
    auto* initial = job.Add<InitialBalanceRunT>();
    auto* test = job.Add<TestBalanceRunT>(1, true);
    auto* check0 = job.Add<CorrectionBalanceRunT>(0);
    auto* check1 = job.Add<CorrectionBalanceRunT>(1);
    auto* pending = job.Add<CorrectionBalanceRunT>(2);
    const Complex vib[4] = {Complex(3, 0), Complex(1, 1), Complex(0, 2), Complex(4, 4)};
    BalanceRunT* measured[4] = {initial, test, check0, check1};
    const double norms[4] = {3.0, 1.0, 2.0, 1.0};
    for (int i = 0; i < 4; ++i) {
        rmtest::Job::Give(measured[i], 0, std::vector<Complex>(5, vib[i]));
        measured[i]->NormSum = norms[i];
        measured[i]->UPre[0] = Complex(i, 0);
        measured[i]->UAdd[0] = Complex(0, 10.0 * i);
    }
    // Interrupted measurements and runs left out by the user take no part.
    rmtest::Job::Give(pending, 0, std::vector<Complex>(5, Complex(9, 9)));
    pending->GetStage(1)->State = ProcedureItemStateT::Interrupted;
    check1->CheckBox_UseRun->SetChecked(false);

    int available = -1;
    std::vector<EquationElementT> rows;
    job.manager.CollectEquations(5, available, rows);
    EXPECT_EQ(available, 3);
    ASSERT_EQ(rows.size(), 3u);
    // NormSum 1 (test), 2 (check 0), 3 (initial).
    const int order[3] = {1, 2, 0};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(rows[r].Vib[0], vib[order[r]]);
        EXPECT_EQ(rows[r].Unb[0], Complex(order[r], 10.0 * order[r]));
    }
    // A discarded measurement still counts; n limits the rows.
    check0->GetStage(1)->State = ProcedureItemStateT::Discarded;
    job.manager.CollectEquations(2, available, rows);
    EXPECT_EQ(available, 3);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].Vib[0], vib[2]);
}

TEST(RunManagerEquations, RunsThatCannotBeToldApartInEveryPlaneAreThinnedOut) {
    using Complex = rmtest::Complex;
    const std::vector<Complex> cloud = {Complex(0.1, 0), Complex(-0.1, 0), Complex(0, 0.1),
                                        Complex(0, -0.1)};
    // sigma = sqrt(0.005 / 4) for this cloud; the means lie 0.05 apart,
    // below 2 sigma = 0.0707 but well above it in the other plane.
    struct Case {
        const char* name;
        int planes;
        Complex secondShiftB;
        std::size_t rows;
    } cases[] = {
        {"one plane, within the spreads", 1, Complex(0.05, 0), 2},
        {"two planes, within in both", 2, Complex(0.05, 0), 2},
        {"two planes, apart in plane B", 2, Complex(1.0, 0), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rmtest::Job job;
        job.manager.PlaneCount = c.planes;
        auto* initial = job.Add<InitialBalanceRunT>();
        auto* first = job.Add<TestBalanceRunT>(1, c.planes == 1);
        auto* second = job.Add<TestBalanceRunT>(2, true);
        rmtest::Job::Give(initial, 0, cloud, Complex(5, 0));
        rmtest::Job::Give(initial, 1, cloud, Complex(5, 0));
        // The run with the larger NormSum is the one that goes.
        rmtest::Job::Give(first, 0, cloud, Complex(1, 0));
        rmtest::Job::Give(first, 1, cloud, Complex(1, 0));
        first->NormSum = 2.0;
        rmtest::Job::Give(second, 0, cloud, Complex(1.05, 0));
        rmtest::Job::Give(second, 1, cloud, Complex(1, 0) + c.secondShiftB);
        second->NormSum = 1.0;
        initial->NormSum = 25.0;
        first->UAdd[0] = first->UAdd[1] = Complex(0, 1);
        second->UAdd[0] = second->UAdd[1] = Complex(1, 0);

        int available = -1;
        std::vector<EquationElementT> rows;
        job.manager.CollectEquations(3, available, rows);
        EXPECT_EQ(available, static_cast<int>(c.rows));
        ASSERT_EQ(rows.size(), c.rows);
        EXPECT_EQ(rows[0].Unb[0], Complex(1, 0));
        EXPECT_EQ(rows.back().Vib[0], Complex(5, 0));
    }

    // Runs of one revolution have no spread to compare: both stay.
    rmtest::Job job;
    auto* initial = job.Add<InitialBalanceRunT>();
    auto* test = job.Add<TestBalanceRunT>(1, true);
    rmtest::Job::Give(initial, 0, {Complex(1, 0)});
    rmtest::Job::Give(test, 0, {Complex(1, 0)});
    test->UAdd[0] = Complex(0, 1);
    int available = -1;
    std::vector<EquationElementT> rows;
    job.manager.CollectEquations(2, available, rows);
    EXPECT_EQ(available, 2);
    EXPECT_EQ(rows.size(), 2u);
}

TEST(RunManagerEquations, UnbalanceMustChangeInEveryActivePlane) {
    using Complex = rmtest::Complex;
    // Three measured runs sorted by NormSum: the first two carry the same
    // unbalance, so the second gives way to the third.
    rmtest::Job job;
    auto* initial = job.Add<InitialBalanceRunT>();
    auto* test = job.Add<TestBalanceRunT>(1, true);
    auto* check = job.Add<CorrectionBalanceRunT>(0);
    const Complex vib[3] = {Complex(1, 0), Complex(2, 0), Complex(3, 0)};
    BalanceRunT* runs[3] = {initial, test, check};
    for (int i = 0; i < 3; ++i) {
        rmtest::Job::Give(runs[i], 0, std::vector<Complex>(3, vib[i]));
        runs[i]->NormSum = i;
    }
    check->UPre[0] = Complex(0, 4);
    int available = -1;
    std::vector<EquationElementT> rows;
    job.manager.CollectEquations(2, available, rows);
    EXPECT_EQ(available, 2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Vib[0], vib[0]);
    EXPECT_EQ(rows[1].Vib[0], vib[2]);
    EXPECT_EQ(rows[1].Unb[0], Complex(0, 4));

    // With two planes plane B must change too: no choice of the measured runs
    // does, but the whole job in list order does, through the unmeasured
    // run at its end.
    job.manager.PlaneCount = 2;
    auto* last = job.Add<CorrectionBalanceRunT>(1);
    last->UAdd[0] = Complex(7, 0);
    last->UAdd[1] = Complex(0, 7);
    job.manager.CollectEquations(2, available, rows);
    EXPECT_EQ(available, 2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Vib[0], vib[0]);
    EXPECT_EQ(rows[1].Unb[1], Complex(0, 7));

    // When not even the whole job changes the unbalance the collection ends
    // with no rows.
    last->UAdd[1] = Complex();
    job.manager.CollectEquations(2, available, rows);
    EXPECT_TRUE(rows.empty());
    job.manager.CollectEquations(0, available, rows);
    EXPECT_TRUE(rows.empty());
}

TEST(RunManagerEquations, ATestRunWithoutMassChangeEndsWithResultThree) {
    using Complex = rmtest::Complex;
    // On the measuring road: the test run's vector moved but no test mass was
    // set, so the calculation gets no rows and gives up instead of looping.
    rmtest::Job job;
    auto* initial = job.Add<InitialBalanceRunT>();
    rmtest::Job::Give(initial, 0, std::vector<Complex>(10, Complex(2, 0)));
    auto* test = job.Add<TestBalanceRunT>(1, true);
    rmtest::Job::Give(test, 0, std::vector<Complex>(10, Complex(2, 2)));
    test->CalculationResult = 0;
    test->Calculate();
    EXPECT_EQ(test->CalculationResult, 3);
}

TEST(RunManagerEquations, NoiseFreeRunsWithEqualMeansBothStay) {
    using Complex = rmtest::Complex;
    // Without spread the threshold is 0 and no distance lies below it: the
    // runs stay in NormSum order, not only through the whole-list fallback.
    for (int planes : {1, 2}) {
        SCOPED_TRACE(planes);
        rmtest::Job job;
        job.manager.PlaneCount = planes;
        auto* initial = job.Add<InitialBalanceRunT>();
        auto* test = job.Add<TestBalanceRunT>(1, planes == 1);
        for (int q = 0; q < planes; ++q) {
            rmtest::Job::Give(initial, q, std::vector<Complex>(10, Complex(2, 1)));
            rmtest::Job::Give(test, q, std::vector<Complex>(10, Complex(2, 1)));
            test->UAdd[q] = Complex(0, 1);
        }
        initial->NormSum = 2.0;
        test->NormSum = 1.0;
        int available = -1;
        std::vector<EquationElementT> rows;
        job.manager.CollectEquations(planes + 1, available, rows);
        EXPECT_EQ(available, 2);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].Unb[0], Complex(0, 1));
        EXPECT_EQ(rows[1].Unb[0], Complex());
    }
}
