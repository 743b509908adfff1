// The balancing calculation of a balance run: least squares over the chosen
// runs, the quality class, and the rotor's state in the six aim quantities.
#include "Assessment.h"
#include "RunManager.h"
#include "Runs.h"
#include "TFrame_MainPanelBalanceResult.h"
#include "TForm_Equon.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double twoPi = 6.283185307179586;
constexpr double threshold = 1e-5;
using Complex = std::complex<double>;

// Both parts have to be finite; one bad part makes finiteOr0 drop the whole value to 0.
bool isFinite(const Complex& z) {
    return std::isfinite(z.real()) && std::isfinite(z.imag());
}

// No NaN or infinity reaches the aims.
Complex finiteOr0(const Complex& z) {
    return isFinite(z) ? z : Complex();
}

// A defect that is no number counts as no fit (class 3).
int classOfDefect(double d) {
    // Written as a negation so that NaN, for which every comparison is false, lands here too. The
    // limits belong to the better class: 1.0 gives 2, 0.05 gives 1 and 0.01 gives 0.
    if (!(d <= 1.0))
        return 3;
    if (d > 0.1)
        return 2;
    if (d > 0.01)
        return 1;
    return 0;
}
} // namespace

// Solves only for a run of group 2 or for the one whose index equals the number of measured
// planes; any other run just takes over its measured vibrations. Does nothing without a result
// panel. The panels are refreshed last, when the aims are final.
void BalanceRunT::Recalculate() {
    if (ResultMainPanel() == nullptr)
        return;
    if (Group == 2 || Index == MeasuredPlanes)
        Calculate();
    else
        UpdateVibrationAims();
    RefreshResultPanels();
    if (Window)
        Window->UpdatePolarText();
}

void BalanceRunT::Calculate() {
    if (Frame_RunManager == nullptr)
        return;
    // Comes before the check of the planes, so the unbalance is passed on even when this run
    // cannot be solved yet.
    Frame_RunManager->PropagatePreviousUnbalance();
    if (MeasuredPlanes < Frame_RunManager->PlaneCount) {
        CalculationResult = 3;
        RankDeficient = false;
        return;
    }
    if (Frame_RunManager->PlaneCount == 1)
        CalculateOnePlane();
    else
        CalculateTwoPlanes();
}

// Only aims 3 to 5 are vibrations; with another aim chosen, or without a window, there is nothing
// to redraw.
void BalanceRunT::RefreshVibrationAimViews() {
    const int aim = Window ? Window->MainParams.BalanceAim : -1;
    if (aim < 3 || aim > 5)
        return;
    if (auto* panel = dynamic_cast<TFrame_MainPanelBalanceResult*>(ResultMainPanel()))
        panel->RefreshPlanes();
}

namespace {
// The values of one plane s (one-plane model) or of both planes.
template <int P> const Complex* PlaneValues(const Complex (&values)[2], int s) {
    // With one plane the solver gets the address of that plane's single value; with two it gets
    // the whole array and s plays no part.
    return P == 1 ? &values[s] : values;
}
template <int P> Complex* PlaneValues(Complex (&values)[2], int s) {
    return P == 1 ? &values[s] : values;
}

// The attempts of a calculation: one row more while the rank stays below
// the P + 1 coefficients, with one plane until the rows run out, with two
// while more runs are available, after which a deficit of one is accepted.
// True when a solution was accepted; u then holds the unbalance of meanVib
// and rows the rows of the last attempt.
template <int P>
bool SolveOverTheRuns(TFrame_RunManager& manager, BalancerCalculationT<P, P>& calc, int s,
                      const Complex (&meanVib)[2], Complex (&u)[2],
                      std::vector<EquationElementT>& rows) {
    // Example with two planes and five runs: n goes 3, 4, 5 as long as the rank stays below 3. At
    // n = 5 a rank of 2 is accepted and a rank of 1 is not.
    for (int n = P + 1;; ++n) {
        calc.clear();
        calc.SingularValueRelativeThreshold = threshold;
        int available = 0;
        manager.CollectEquations(n, available, rows);
        // Fewer rows than asked for means that the runs are used up. This is how the loop ends for
        // one plane when the rank never reaches 2.
        if (static_cast<int>(rows.size()) < n)
            return false;
        for (const EquationElementT& row : rows)
            calc.add_measurement(PlaneValues<P>(row.Vib, s), PlaneValues<P>(row.Unb, s));
        if (calc.calculate_unbalance(PlaneValues<P>(meanVib, s), PlaneValues<P>(u, s)) < 0)
            return false;
        if (calc.rank >= P + 1)
            return true;
        if (P == 1 || n < available)
            continue;
        return calc.rank == P;
    }
}

// After a successful SolveOverTheRuns this can be true only with two planes, since the one-plane
// model accepts nothing below full rank.
template <int P> bool IsRankDeficient(const BalancerCalculationT<P, P>& calc) {
    return calc.rank < P + 1;
}
} // namespace

void BalanceRunT::CalculateOnePlane() {
    const int s = PlaneMapping[0];
    if (s < 0 || s > 1)
        return;
    // Set before solving, so that a failed attempt leaves the run without a valid result and not
    // with the class of an older one.
    CalculationResult = 3;
    RankDeficient = false;
    std::vector<EquationElementT> rows;
    Complex u[2];
    if (!SolveOverTheRuns(*Frame_RunManager, OnePlaneCalculation, s, MeanVib, u, rows))
        return;
    CalculationResult = classOfDefect(OnePlaneCalculation.get_relative_defect_of_solution());
    RankDeficient = IsRankDeficient(OnePlaneCalculation);
    StoreUnbalance(u);
    // In group 1 the solution also serves the runs before this one; in other groups the work ends
    // here.
    if (Group != 1)
        return;
    // Each earlier run gets the same rows but its own mean vibration, so that all results of the
    // group rest on one model. Runs of another type are passed over, and one that cannot be solved
    // keeps its old unbalance.
    for (int position = Index - 1; position >= 0; --position) {
        auto* earlier = dynamic_cast<BalanceRunT*>(Frame_RunManager->GetRun(position));
        if (earlier == nullptr)
            continue;
        earlier->OnePlaneCalculation.clear();
        for (const EquationElementT& row : rows)
            earlier->OnePlaneCalculation.add_measurement(&row.Vib[s], &row.Unb[s]);
        Complex ue;
        if (earlier->OnePlaneCalculation.calculate_unbalance(&earlier->MeanVib[s], &ue) < 0)
            continue;
        earlier->UCalc[s] = finiteOr0(ue);
        earlier->RankDeficient = IsRankDeficient(earlier->OnePlaneCalculation);
        earlier->UpdateResult();
        earlier->RefreshVibrationAimViews();
    }
}

void BalanceRunT::CalculateTwoPlanes() {
    CalculationResult = 3;
    RankDeficient = false;
    std::vector<EquationElementT> rows;
    Complex u[2];
    // The 0 is only a placeholder: with two planes both values are used whatever s is.
    if (!SolveOverTheRuns(*Frame_RunManager, TwoPlaneCalculation, 0, MeanVib, u, rows))
        return;
    CalculationResult = classOfDefect(TwoPlaneCalculation.get_relative_defect_of_solution());
    RankDeficient = IsRankDeficient(TwoPlaneCalculation);
    StoreUnbalance(u);
    if (Group != 1)
        return;
    // As with one plane, the earlier runs are solved again from this run's rows, here with both
    // planes at once.
    for (int position = Index - 1; position >= 0; --position) {
        auto* earlier = dynamic_cast<BalanceRunT*>(Frame_RunManager->GetRun(position));
        if (earlier == nullptr)
            continue;
        earlier->TwoPlaneCalculation.clear();
        earlier->TwoPlaneCalculation.SingularValueRelativeThreshold = threshold;
        for (const EquationElementT& row : rows)
            earlier->TwoPlaneCalculation.add_measurement(row.Vib, row.Unb);
        Complex ue[2];
        if (earlier->TwoPlaneCalculation.calculate_unbalance(earlier->MeanVib, ue) < 0)
            continue;
        earlier->UCalc[0] = finiteOr0(ue[0]);
        earlier->UCalc[1] = finiteOr0(ue[1]);
        earlier->RankDeficient = IsRankDeficient(earlier->TwoPlaneCalculation);
        earlier->UpdateResult();
        earlier->RefreshVibrationAimViews();
    }
}

// Finds out whether a result that was read is rank deficient by solving again with local
// calculators. Only the RankDeficient flags change, here and in the earlier runs of group 1. A run
// that would not be solved, or whose class is 3, has no result to mark.
void BalanceRunT::CheckReadResult() {
    if (Frame_RunManager == nullptr || !(Group == 2 || Index == MeasuredPlanes) ||
        MeasuredPlanes < Frame_RunManager->PlaneCount || CalculationResult == 3)
        return;
    // On copies: the run keeps the results read.
    std::vector<EquationElementT> rows;
    Complex u[2];
    bool deficient = false;
    if (Frame_RunManager->PlaneCount == 1) {
        const int s = PlaneMapping[0];
        BalancerCalculationT<1, 1> calc;
        // The range check stands first so that the solver is never called with an invalid plane
        // index.
        deficient = s >= 0 && s <= 1 &&
                    SolveOverTheRuns(*Frame_RunManager, calc, s, MeanVib, u, rows) &&
                    IsRankDeficient(calc);
    } else {
        BalancerCalculationT<2, 2> calc;
        deficient =
            SolveOverTheRuns(*Frame_RunManager, calc, 0, MeanVib, u, rows) && IsRankDeficient(calc);
    }
    RankDeficient = deficient;
    if (Group != 1)
        return;
    for (int position = Index - 1; position >= 0; --position) {
        auto* earlier = dynamic_cast<BalanceRunT*>(Frame_RunManager->GetRun(position));
        // Runs whose flag is already right are skipped, which saves redrawing their panels.
        if (earlier == nullptr || earlier->RankDeficient == deficient)
            continue;
        earlier->RankDeficient = deficient;
        earlier->RefreshResultPanels();
    }
}

void BalanceRunT::StoreUnbalance(const Complex* u) {
    // u is indexed by plane and not by order of measurement: if only plane 1 was measured,
    // PlaneMapping[0] is 1 and u[1] is stored. The other plane keeps its value.
    for (int i = 0; i < MeasuredPlanes && i < 2; ++i) {
        const int p = PlaneMapping[i];
        if (p >= 0 && p <= 1)
            UCalc[p] = finiteOr0(u[p]);
    }
    UpdateResult();
}

// Derives the aims from UCalc in a fixed order: the unbalance first, then the values divided from
// it, then the vibrations, whose angles are finally taken from the unbalance.
void BalanceRunT::UpdateResult() {
    const MainParamsT* params = Window ? &Window->MainParams : nullptr;
    for (int i = 0; i < MeasuredPlanes && i < 2; ++i) {
        const int p = PlaneMapping[i];
        if (p < 0 || p > 1)
            continue;
        Complex u = UCalc[p];
        // Aim 1 is what remains of the calculated unbalance after UAdd, if the plane's flag is
        // set, and after the target, if that is switched on. Aims 0 and 2 are computed from this
        // remainder.
        if (MassChangeRev[p])
            u -= UAdd[p];
        const EquonChannel* channel = Window ? Window->Channels[p].get() : nullptr;
        if (channel && channel->TargetOn)
            u -= channel->TargetUnbalance;
        UAim[1][p] = finiteOr0(u);
        const double r = channel ? channel->GetCorrectionRadius() : 0.0;
        // Without a channel or with a radius of 0 there is no mass to state, and the aim becomes 0
        // instead of a division by zero.
        UAim[2][p] = r != 0.0 ? finiteOr0(u / r) : Complex();
        // Needs both the rotor mass and the operating speed; if either is unknown the aim is 0, so
        // a 0 here can also mean "not available".
        if (params && params->RotorMassKnown && params->OperationSpeedKnown && params->mRot != 0.0)
            UAim[0][p] = finiteOr0(u / params->mRot * (twoPi * params->OpSpeed));
        else
            UAim[0][p] = Complex();
    }
    CalculateVibrations(false);
    for (int i = 0; i < MeasuredPlanes && i < 2; ++i) {
        const int p = PlaneMapping[i];
        if (p < 0 || p > 1)
            continue;
        // The vibration aims keep their magnitude but point in the direction of the unbalance.
        // This has to follow CalculateVibrations, which writes them with angles of their own.
        const double theta = std::arg(UAim[1][p]);
        for (int aim = 3; aim <= 5; ++aim)
            UAim[aim][p] = finiteOr0(std::polar(std::abs(UAim[aim][p]), theta));
    }
}

void BalanceRunT::UpdateVibrationAims() {
    CalculateVibrations(true);
}

// Takes the vibrations as measured when forced or when no mass change flag is set; otherwise the
// solved model predicts them from UPre plus URem. If the prediction fails, the aims stay as they
// were.
void BalanceRunT::CalculateVibrations(bool forced) {
    const int magnitudeKind = Window ? Window->MainParams.VibMagParameter : 1;
    // A predicted amplitude of 10 becomes 7.07 for kind 0, 20 for kind 2 and stays 10 for any
    // other kind.
    const double k = magnitudeKind == 0 ? 1.0 / std::sqrt(2.0) : (magnitudeKind == 2 ? 2.0 : 1.0);
    const double f = MeanSpeed();
    // Without a speed the integrated aims are 0, not infinite.
    const Complex step = f > 0.0 && std::isfinite(f) ? Complex(0.0, 1.0) / (twoPi * f) : Complex();
    // Each factor step integrates once, a division by iω. At 50 Hz ω is 314.16, so an acceleration
    // of 10 gives 0.0318 for aim 4 and 0.000101 for aim 3, before k.
    auto setPredicted = [&](int p, const Complex& a) {
        UAim[5][p] = finiteOr0(a * k);
        UAim[4][p] = finiteOr0(a * step * k);
        UAim[3][p] = finiteOr0(a * step * step * k);
    };
    // Rows 6, 7 and 8 belong to aims 3, 4 and 5, the same pairing as in AimUnitRow. GetVector is
    // given the magnitude kind, so k is not applied again.
    auto setMeasured = [&](int p) {
        UAim[5][p] = finiteOr0(GetVector(p, magnitudeKind, 8));
        UAim[4][p] = finiteOr0(GetVector(p, magnitudeKind, 7));
        UAim[3][p] = finiteOr0(GetVector(p, magnitudeKind, 6));
    };
    if (MeasuredPlanes == 1) {
        const int s = PlaneMapping[0];
        if (s < 0 || s > 1)
            return;
        if (!MassChangeRev[s] || forced) {
            setMeasured(s);
            return;
        }
        const Complex added = UPre[s] + URem[s];
        Complex a;
        if (OnePlaneCalculation.calculate_vibrations(&a, &added) == 0)
            setPredicted(s, a);
        return;
    }
    const int p0 = PlaneMapping[0];
    const int p1 = PlaneMapping[1];
    if (p0 < 0 || p0 > 1 || p1 < 0 || p1 > 1)
        return;
    // A mass change in one plane alters the vibration in both, so one flag is enough to have both
    // planes predicted.
    if ((!MassChangeRev[p0] && !MassChangeRev[p1]) || forced) {
        setMeasured(p0);
        setMeasured(p1);
        return;
    }
    const Complex added[2] = {UPre[0] + URem[0], UPre[1] + URem[1]};
    Complex a[2];
    if (TwoPlaneCalculation.calculate_vibrations(a, added) == 0) {
        setPredicted(0, a[0]);
        setPredicted(1, a[1]);
    }
}

// Judged by the aim chosen in the window; a magnitude equal to the tolerance still passes. Without
// a window, or with an aim or plane out of range, the answer is false.
bool BalanceRunT::IsPlaneInTolerance(int plane) const {
    if (Window == nullptr || plane < 0 || plane > 1)
        return false;
    const int aim = Window->MainParams.BalanceAim;
    if (aim < 0 || aim > 5)
        return false;
    return std::abs(UAim[aim][plane]) <= Window->Channels[plane]->GetTolerance();
}

bool BalanceRunT::AllPlanesInTolerance() const {
    if (Window == nullptr)
        return false;
    // Goes by the vibration channels in use, so a plane without one cannot spoil the result.
    for (int i = 0; i < Window->GetVibChannelCount(); ++i)
        if (!IsPlaneInTolerance(Window->GetVibChannel(i)->GetPlane()))
            return false;
    return true;
}

namespace {
// The aim vector's magnitude in per cent of the tolerance of the plane.
double aimPercent(const BalanceRunT& run, int plane) {
    // A magnitude of 3 with a tolerance of 4 gives 75. Where window, aim, plane or channel is
    // missing the result is 0.
    const TForm_Equon* window = run.Window;
    const int aim = window ? window->MainParams.BalanceAim : -1;
    const EquonChannel* channel = window ? window->ChannelOfPlane(plane) : nullptr;
    if (aim < 0 || aim > 5 || plane < 0 || plane > 1 || channel == nullptr)
        return 0.0;
    return std::abs(run.UAim[aim][plane]) / channel->GetTolerance() * 100.0;
}
} // namespace

UnicodeString BalanceRunT::AssessmentText(int plane) const {
    if (Window == nullptr || Window->Frame_Assessment == nullptr)
        return UnicodeString();
    return Window->Frame_Assessment->Evaluate(aimPercent(*this, plane));
}

// Over the planes measured, so that a job of plane B alone is rated by B.
UnicodeString BalanceRunT::WorstAssessmentText() const {
    if (Window == nullptr || Window->Frame_Assessment == nullptr)
        return UnicodeString();
    // Stays 0 when no plane is measured, and that 0 is then rated like any other value.
    double worst = 0.0;
    bool any = false;
    for (int plane = 0; plane < 2; ++plane)
        if (IsPlaneMeasured(plane)) {
            const double percent = aimPercent(*this, plane);
            worst = any ? std::max(worst, percent) : percent;
            any = true;
        }
    return Window->Frame_Assessment->Evaluate(worst);
}

// Class 3 makes a run invalid only if it has a result panel; a run without one counts as valid.
bool BalanceRunT::IsCalculationValid() const {
    return !(ResultMainPanel() != nullptr && CalculationResult == 3);
}

bool BalanceRunT::IsCalculationUncertain() const {
    // An invalid result is not also called uncertain, so a rank deficit matters only where there
    // is a value to show.
    return RankDeficient && IsCalculationValid();
}
