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

bool isFinite(const Complex& z) {
    return std::isfinite(z.real()) && std::isfinite(z.imag());
}

// No NaN or infinity reaches the aims.
Complex finiteOr0(const Complex& z) {
    return isFinite(z) ? z : Complex();
}

// A defect that is no number counts as no fit (class 3).
int classOfDefect(double d) {
    if (!(d <= 1.0))
        return 3;
    if (d > 0.1)
        return 2;
    if (d > 0.01)
        return 1;
    return 0;
}
} // namespace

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
    Frame_RunManager->PropagatePreviousUnbalance();
    if (MeasuredPlanes < Frame_RunManager->PlaneCount) {
        CalculationResult = 3;
        return;
    }
    if (Frame_RunManager->PlaneCount == 1)
        CalculateOnePlane();
    else
        CalculateTwoPlanes();
}

void BalanceRunT::RefreshVibrationAimViews() {
    const int aim = Window ? Window->MainParams.BalanceAim : -1;
    if (aim < 3 || aim > 5)
        return;
    if (auto* panel = dynamic_cast<TFrame_MainPanelBalanceResult*>(ResultMainPanel()))
        panel->RefreshPlanes();
}

void BalanceRunT::CalculateOnePlane() {
    const int s = PlaneMapping[0];
    if (s < 0 || s > 1)
        return;
    int n = Frame_RunManager->PlaneCount;
    std::vector<EquationElementT> rows;
    Complex u;
    for (;;) {
        ++n;
        CalculationResult = 3;
        OnePlaneCalculation.clear();
        OnePlaneCalculation.SingularValueRelativeThreshold = threshold;
        int available = 0;
        Frame_RunManager->CollectEquations(n, available, rows);
        if (static_cast<int>(rows.size()) < n)
            return;
        for (const EquationElementT& row : rows)
            OnePlaneCalculation.add_measurement(&row.Vib[s], &row.Unb[s]);
        if (OnePlaneCalculation.calculate_unbalance(&MeanVib[s], &u) < 0)
            return;
        if (OnePlaneCalculation.rank >= 2)
            break;
    }
    CalculationResult = classOfDefect(OnePlaneCalculation.get_relative_defect_of_solution());
    Complex byPlane[2];
    byPlane[s] = u;
    StoreUnbalance(byPlane);
    if (Group != 1)
        return;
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
        earlier->UpdateResult();
        earlier->RefreshVibrationAimViews();
    }
}

void BalanceRunT::CalculateTwoPlanes() {
    int n = Frame_RunManager->PlaneCount;
    std::vector<EquationElementT> rows;
    Complex u[2];
    for (;;) {
        ++n;
        CalculationResult = 3;
        TwoPlaneCalculation.clear();
        TwoPlaneCalculation.SingularValueRelativeThreshold = threshold;
        int available = 0;
        Frame_RunManager->CollectEquations(n, available, rows);
        if (static_cast<int>(rows.size()) < n)
            return;
        for (const EquationElementT& row : rows)
            TwoPlaneCalculation.add_measurement(row.Vib, row.Unb);
        if (TwoPlaneCalculation.calculate_unbalance(MeanVib, u) < 0)
            return;
        if (TwoPlaneCalculation.rank >= 3)
            break;
        if (n < available)
            continue;
        if (TwoPlaneCalculation.rank == 2)
            break;
        return;
    }
    CalculationResult = classOfDefect(TwoPlaneCalculation.get_relative_defect_of_solution());
    StoreUnbalance(u);
    if (Group != 1)
        return;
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
        earlier->UpdateResult();
        earlier->RefreshVibrationAimViews();
    }
}

void BalanceRunT::StoreUnbalance(const Complex* u) {
    for (int i = 0; i < MeasuredPlanes && i < 2; ++i) {
        const int p = PlaneMapping[i];
        if (p >= 0 && p <= 1)
            UCalc[p] = finiteOr0(u[p]);
    }
    UpdateResult();
}

void BalanceRunT::UpdateResult() {
    const MainParamsT* params = Window ? &Window->MainParams : nullptr;
    for (int i = 0; i < MeasuredPlanes && i < 2; ++i) {
        const int p = PlaneMapping[i];
        if (p < 0 || p > 1)
            continue;
        Complex u = UCalc[p];
        if (MassChangeRev[p])
            u -= UAdd[p];
        const EquonChannel* channel = Window ? Window->Channels[p].get() : nullptr;
        if (channel && channel->TargetOn)
            u -= channel->TargetUnbalance;
        UAim[1][p] = finiteOr0(u);
        const double r = channel ? channel->GetCorrectionRadius() : 0.0;
        UAim[2][p] = r != 0.0 ? finiteOr0(u / r) : Complex();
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
        const double theta = std::arg(UAim[1][p]);
        for (int aim = 3; aim <= 5; ++aim)
            UAim[aim][p] = finiteOr0(std::polar(std::abs(UAim[aim][p]), theta));
    }
}

void BalanceRunT::UpdateVibrationAims() {
    CalculateVibrations(true);
}

void BalanceRunT::CalculateVibrations(bool forced) {
    const int magnitudeKind = Window ? Window->MainParams.VibMagParameter : 1;
    const double k = magnitudeKind == 0 ? 1.0 / std::sqrt(2.0) : (magnitudeKind == 2 ? 2.0 : 1.0);
    const double f = MeanSpeed();
    // Without a speed the integrated aims are 0, not infinite.
    const Complex step = f > 0.0 && std::isfinite(f) ? Complex(0.0, 1.0) / (twoPi * f) : Complex();
    auto setPredicted = [&](int p, const Complex& a) {
        UAim[5][p] = finiteOr0(a * k);
        UAim[4][p] = finiteOr0(a * step * k);
        UAim[3][p] = finiteOr0(a * step * step * k);
    };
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
    for (int i = 0; i < Window->GetVibChannelCount(); ++i)
        if (!IsPlaneInTolerance(Window->GetVibChannel(i)->GetPlane()))
            return false;
    return true;
}

namespace {
// The aim vector's magnitude in per cent of the tolerance of the plane.
double aimPercent(const BalanceRunT& run, int plane) {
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

bool BalanceRunT::IsCalculationValid() const {
    return !(ResultMainPanel() != nullptr && CalculationResult == 3);
}
