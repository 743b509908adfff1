// Balancing jobs on a simulated rotor, v = H (U0 + added), measured revolution
// by revolution as the window measures. With the noisy revolutions of
// tests/data/make_rotor_reference.py the chosen rows, the unbalance, the
// defect with its class and the aims must match numpy's least squares; without
// noise every calculation must find the rotor itself: U0 and H's inverse.
#include "DataTable.h"
#include "RunManager.h"
#include "Runs.h"
#include "TForm_Equon.h"
#include "TreeList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <map>
#include <string>
#include <vector>

namespace rotororacle {

using Complex = std::complex<double>;

Complex ReadComplex(std::istream& in) {
    double re = 0.0;
    double im = 0.0;
    in >> re >> im;
    return {re, im};
}

struct RunSpec {
    char kind = 'I';
    int index = 0;
    Complex uadd[2];
    bool rev[2] = {false, false};
    std::vector<Complex> vib[2];
};

struct CalcRef {
    bool solved = false;
    int n = 0;
    int available = 0;
    int resultClass = 3;
    double defect = 0.0;
    // Of the last attempt's rows: below planes + 1 the result is uncertain.
    int rank = 0;
    std::vector<int> rows;
    // (run, plane) and (run, aim, plane) after the calculation.
    std::map<std::pair<int, int>, Complex> ucalc;
    std::map<std::tuple<int, int, int>, Complex> aims;
};

struct JobRef {
    std::string name;
    int planes = 1;
    double f = 0.0;
    int rounds = 0;
    double separation = 0.0;
    Complex h[2][2];
    Complex u0[2];
    std::vector<RunSpec> runs;
    std::map<int, CalcRef> calcs; // by the position of the run just measured
};

std::vector<JobRef> ReadJobs() {
    std::vector<JobRef> jobs;
    auto job = [&](std::istream& in) -> JobRef& {
        std::string name;
        in >> name;
        for (JobRef& j : jobs)
            if (j.name == name)
                return j;
        jobs.emplace_back().name = name;
        return jobs.back();
    };
    const bool read = testdata::ForEachRow(
        PX_TEST_DATA_DIR "/rotor_reference.txt", [&](const std::string& tag, std::istream& in) {
            JobRef& j = job(in);
            int pos = 0;
            if (tag == "job") {
                in >> j.planes >> j.f >> j.rounds >> j.separation;
            } else if (tag == "rotor") {
                for (int p = 0; p < j.planes; ++p)
                    for (int q = 0; q < j.planes; ++q)
                        j.h[p][q] = ReadComplex(in);
                for (int p = 0; p < j.planes; ++p)
                    j.u0[p] = ReadComplex(in);
            } else if (tag == "run") {
                RunSpec& r = j.runs.emplace_back();
                int rev0 = 0;
                int rev1 = 0;
                in >> pos >> r.kind >> r.index;
                r.uadd[0] = ReadComplex(in);
                r.uadd[1] = ReadComplex(in);
                in >> rev0 >> rev1;
                r.rev[0] = rev0 != 0;
                r.rev[1] = rev1 != 0;
            } else if (tag == "vib") {
                int plane = 0;
                in >> pos >> plane;
                std::vector<double> xy;
                testdata::AppendFields(in, xy);
                for (std::size_t i = 0; i + 1 < xy.size(); i += 2)
                    j.runs.at(pos).vib[plane].emplace_back(xy[i], xy[i + 1]);
            } else if (tag == "calc") {
                in >> pos;
                CalcRef& c = j.calcs[pos];
                c.solved = true;
                in >> c.n >> c.available >> c.resultClass >> c.defect >> c.rank;
            } else if (tag == "nocalc") {
                in >> pos;
                j.calcs[pos].solved = false;
            } else if (tag == "rows") {
                in >> pos;
                testdata::AppendFields(in, j.calcs[pos].rows);
            } else if (tag == "ucalc") {
                int run = 0;
                int plane = 0;
                in >> pos >> run >> plane;
                j.calcs[pos].ucalc[{run, plane}] = ReadComplex(in);
            } else if (tag == "aim") {
                int run = 0;
                int aim = 0;
                int plane = 0;
                in >> pos >> run >> aim >> plane;
                j.calcs[pos].aims[{run, aim, plane}] = ReadComplex(in);
            }
        });
    EXPECT_TRUE(read);
    return jobs;
}

// A balancing window whose runs are appended as the run manager appends them
// and measured through the acquisition road, four revolutions a cycle.
struct RotorJob {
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

    // The next run: the one the manager appended when the run before it was
    // confirmed, else a new one.
    BalanceRunT* NextRun(const RunSpec& spec, int planes, std::size_t pos) {
        if (manager.Runs.size() > pos)
            return manager.Runs[pos].get();
        if (spec.kind == 'I')
            return Add<InitialBalanceRunT>();
        if (spec.kind == 'T')
            return Add<TestBalanceRunT>(spec.index, spec.index == planes);
        return Add<CorrectionBalanceRunT>(spec.index);
    }

    // Every revolution at f Hz; plane p delivers vib[p] in order.
    void Measure(BalanceRunT* run, const std::vector<Complex> vib[2], double f, int rounds) {
        constexpr std::size_t perCycle = 4;
        window.VrNumEdit_Rounds->SetValue(rounds);
        run->StartMeasurement();
        window.MeasurementState = 4;
        for (std::size_t first = 0;
             first < static_cast<std::size_t>(rounds) && window.MeasurementState == 4;
             first += perCycle) {
            for (std::size_t i = 0; i < perCycle; ++i) {
                run->RevFrequencies.push_back(f);
                run->Speed.Mean.Mean += f;
                run->Speed.Mean.Count += 1;
            }
            for (int c = 0; c < window.GetVibChannelCount(); ++c) {
                EquonChannel* channel = window.GetVibChannel(c);
                const std::vector<Complex>& values = vib[channel->GetPlane()];
                for (std::size_t i = first; i < first + perCycle && i < values.size(); ++i)
                    channel->NewValues.push_back(values[i]);
            }
            run->ProcessVibration();
        }
    }

    // The user confirms the result, so the next run becomes the current one.
    static void Confirm(BalanceRunT* run) {
        if (run->GetStage(2) != nullptr)
            run->Stages[2]->SetDone();
    }

    // Sets the run's mass change and confirms its setup stage.
    void Prepare(BalanceRunT* run, const RunSpec& spec, int planes) {
        for (int p = 0; p < planes; ++p) {
            run->UAdd[p] = spec.uadd[p];
            run->MassChangeRev[p] = spec.rev[p];
            run->UpdateAddedUnbalance(p);
        }
        if (run->GetStage(0) != nullptr)
            run->Stages[0]->SetDone();
    }
};

// Agreement of two results of the same least squares, relative to their size.
void ExpectClose(const Complex& got, const Complex& want, double rel, const std::string& what) {
    EXPECT_LE(std::abs(got - want), rel * std::abs(want) + 1e-18)
        << what << ": " << got << " against " << want;
}

TEST(RotorOracle, NoisyJobsMatchTheIndependentLeastSquares) {
    const std::vector<JobRef> jobs = ReadJobs();
    ASSERT_FALSE(jobs.empty());
    for (const JobRef& ref : jobs) {
        SCOPED_TRACE(ref.name);
        RotorJob job;
        job.manager.PlaneCount = ref.planes;
        job.manager.VectorSeparation = ref.separation;
        for (std::size_t pos = 0; pos < ref.runs.size(); ++pos) {
            SCOPED_TRACE("run " + std::to_string(pos));
            const RunSpec& spec = ref.runs[pos];
            BalanceRunT* run = job.NextRun(spec, ref.planes, pos);
            ASSERT_EQ(job.manager.Runs.size(), pos + 1);
            ASSERT_EQ(run->Group, spec.kind == 'C' ? 2 : 1);
            ASSERT_EQ(run->Index, spec.index);
            job.Prepare(run, spec, ref.planes);
            job.Measure(run, spec.vib, ref.f, ref.rounds);
            ASSERT_EQ(run->GetStage(1)->State, ProcedureItemStateT::Done);

            const auto found = ref.calcs.find(static_cast<int>(pos));
            if (found == ref.calcs.end()) {
                RotorJob::Confirm(run);
                continue;
            }
            const CalcRef& calc = found->second;
            if (!calc.solved) {
                EXPECT_EQ(run->CalculationResult, 3);
                for (int p = 0; p < ref.planes; ++p)
                    EXPECT_EQ(run->UCalc[p], Complex()) << p;
                RotorJob::Confirm(run);
                continue;
            }
            EXPECT_EQ(run->CalculationResult, calc.resultClass);
            const double defect = ref.planes == 1
                                      ? run->OnePlaneCalculation.get_relative_defect_of_solution()
                                      : run->TwoPlaneCalculation.get_relative_defect_of_solution();
            EXPECT_NEAR(defect, calc.defect, 1e-12 + 1e-9 * calc.defect);
            EXPECT_EQ(ref.planes == 1 ? run->OnePlaneCalculation.rank
                                      : run->TwoPlaneCalculation.rank,
                      calc.rank);
            // Planes that cannot be told apart make every run solved from
            // these rows uncertain, whatever the class.
            const bool uncertain = calc.rank < ref.planes + 1;
            for (const auto& [key, value] : calc.ucalc)
                EXPECT_EQ(job.manager.Runs.at(key.first)->IsCalculationUncertain(), uncertain)
                    << "run " << key.first;

            // The rows of the last attempt, run by run.
            int available = 0;
            std::vector<EquationElementT> rows;
            job.manager.CollectEquations(calc.n, available, rows);
            EXPECT_EQ(available, calc.available);
            ASSERT_EQ(rows.size(), calc.rows.size());
            for (std::size_t r = 0; r < rows.size(); ++r) {
                const BalanceRunT& from = *job.manager.Runs.at(calc.rows[r]);
                for (int q = 0; q < ref.planes; ++q) {
                    EXPECT_EQ(rows[r].Vib[q], from.MeanVib[q]) << "row " << r;
                    EXPECT_EQ(rows[r].Unb[q], from.UPre[q] + from.UAdd[q]) << "row " << r;
                }
            }

            for (const auto& [key, want] : calc.ucalc)
                ExpectClose(job.manager.Runs.at(key.first)->UCalc[key.second], want, 1e-9,
                            "UCalc of run " + std::to_string(key.first));
            for (const auto& [key, want] : calc.aims) {
                const auto [of, aim, plane] = key;
                ExpectClose(job.manager.Runs.at(of)->UAim[aim][plane], want, 1e-9,
                            "UAim " + std::to_string(aim) + " of run " + std::to_string(of));
            }
            RotorJob::Confirm(run);
        }
    }
}

// The reference jobs again without noise: every calculated run finds its true
// total unbalance, and its coefficients are -U0 and the inverse of H.
TEST(RotorOracle, NoiseFreeJobsFindTheRotorWhicheverRowsAreChosen) {
    for (const JobRef& ref : ReadJobs()) {
        SCOPED_TRACE(ref.name);
        Complex inverse[2][2];
        if (ref.planes == 1) {
            inverse[0][0] = 1.0 / ref.h[0][0];
        } else {
            const Complex det = ref.h[0][0] * ref.h[1][1] - ref.h[0][1] * ref.h[1][0];
            // Planes that act alike have no inverse: nothing to find.
            if (std::abs(det) < 1e-9 * std::norm(ref.h[0][0]))
                continue;
            inverse[0][0] = ref.h[1][1] / det;
            inverse[0][1] = -ref.h[0][1] / det;
            inverse[1][0] = -ref.h[1][0] / det;
            inverse[1][1] = ref.h[0][0] / det;
        }
        RotorJob job;
        job.manager.PlaneCount = ref.planes;
        job.manager.VectorSeparation = ref.separation;
        Complex upre[2];
        for (std::size_t pos = 0; pos < ref.runs.size(); ++pos) {
            SCOPED_TRACE("run " + std::to_string(pos));
            const RunSpec& spec = ref.runs[pos];
            Complex state[2];
            for (int p = 0; p < ref.planes; ++p)
                state[p] = ref.u0[p] + upre[p] + spec.uadd[p];
            std::vector<Complex> vib[2];
            for (int p = 0; p < ref.planes; ++p) {
                Complex v;
                for (int q = 0; q < ref.planes; ++q)
                    v += ref.h[p][q] * state[q];
                vib[p].assign(static_cast<std::size_t>(ref.rounds), v);
            }
            BalanceRunT* run = job.NextRun(spec, ref.planes, pos);
            job.Prepare(run, spec, ref.planes);
            job.Measure(run, vib, ref.f, ref.rounds);
            RotorJob::Confirm(run);
            for (int p = 0; p < 2; ++p)
                upre[p] += spec.rev[p] ? Complex() : spec.uadd[p];

            // Rows that cannot tell the planes apart cannot find the rotor.
            const auto found = ref.calcs.find(static_cast<int>(pos));
            if (found == ref.calcs.end() || !found->second.solved ||
                found->second.rank < ref.planes + 1)
                continue;
            EXPECT_FALSE(run->IsCalculationUncertain());
            EXPECT_EQ(run->CalculationResult, 0);
            for (int p = 0; p < ref.planes; ++p)
                ExpectClose(run->UCalc[p], state[p], 1e-9, "UCalc");
            const std::vector<Complex>& x =
                ref.planes == 1 ? run->OnePlaneCalculation.X : run->TwoPlaneCalculation.X;
            const std::size_t nu = static_cast<std::size_t>(ref.planes);
            ASSERT_EQ(x.size(), (nu + 1) * nu);
            // One column per plane: the constant, then one per vibration.
            for (std::size_t p = 0; p < nu; ++p) {
                ExpectClose(x[p], -ref.u0[p], 1e-9, "c0");
                for (std::size_t j = 0; j < nu; ++j)
                    ExpectClose(x[(j + 1) * nu + p], inverse[p][j], 1e-9, "H inverse");
            }
        }
    }
}

// A steady rotor measured twice in the same state, in numbers that sum
// exactly: the two runs' means coincide and neither has a spread. Means that
// are not closer than the spreads count as told apart, so both runs stay.
TEST(RotorOracle, TwoRunsInTheSameStateWithoutSpreadBothStay) {
    const Complex u0(0.5, 0.25); // with h = 1 the vibration is the unbalance
    const Complex testMass(0.0, 0.25);
    RotorJob job;
    const std::vector<Complex> before[2] = {std::vector<Complex>(10, u0), {}};
    const std::vector<Complex> withMass[2] = {std::vector<Complex>(10, u0 + testMass), {}};

    RunSpec initial;
    BalanceRunT* run = job.NextRun(initial, 1, 0);
    job.Measure(run, before, 25.0, 10);
    RunSpec test{'T', 1, {testMass, Complex()}, {true, false}, {}};
    run = job.NextRun(test, 1, 1);
    job.Prepare(run, test, 1);
    job.Measure(run, withMass, 25.0, 10);
    RotorJob::Confirm(run);
    RunSpec again{'C', 0, {}, {false, false}, {}};
    run = job.NextRun(again, 1, 2);
    ASSERT_EQ(run->Group, 2);
    job.Prepare(run, again, 1);
    job.Measure(run, before, 25.0, 10);
    EXPECT_EQ(run->CalculationResult, 0);
    EXPECT_NEAR(std::abs(run->UCalc[0] - u0), 0.0, 1e-15);

    int available = 0;
    std::vector<EquationElementT> rows;
    job.manager.CollectEquations(3, available, rows);
    EXPECT_EQ(available, 3);
    ASSERT_EQ(rows.size(), 3u);
    // Equal NormSum keeps the list order: initial run, check run, test run.
    EXPECT_EQ(rows[0].Vib[0], u0);
    EXPECT_EQ(rows[1].Vib[0], u0);
    EXPECT_EQ(rows[2].Unb[0], testMass);
}

} // namespace rotororacle
