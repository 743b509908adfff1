#include "CorrectionMeasures.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double TwoPi = 2.0 * std::numbers::pi;

// The whole part of a count held as a float; a value from damaged settings
// that no int holds must not reach the conversion.
int WholeCount(double value) {
    if (!(value > static_cast<double>(INT_MIN)))
        return value < 0.0 ? INT_MIN : 0;
    if (!(value < static_cast<double>(INT_MAX)))
        return INT_MAX;
    return static_cast<int>(value);
}

std::complex<double> Direction(double angle) {
    return {std::cos(angle), std::sin(angle)};
}

} // namespace

std::unique_ptr<CorrectionT> CreatePrototypeMeasure(const MeasureSetupT& s,
                                                    const CorrectionUnitsT* units) {
    std::unique_ptr<CorrectionT> proto;
    switch (s.ActivePage) {
    case SetupPageT::RemMass: {
        auto mass = std::make_unique<CorrectionByMassT>();
        mass->SetLimits(1, s.LimitRemMass, s.MaxRemMass);
        proto = std::move(mass);
        break;
    }
    case SetupPageT::RadialDrilling: {
        auto drill = std::make_unique<CorrectionByRadialDrillingT>();
        // These kinds limit their parameters by the radius.
        drill->Radius = s.RotorRadius;
        drill->SetParameters(WholeCount(s.MaxNumDrillings), s.MaxDrillDepth, s.DrillDia,
                             s.DrillAngle, s.Density);
        proto = std::move(drill);
        break;
    }
    case SetupPageT::Milling: {
        auto mill = std::make_unique<CorrectionByMillingT>();
        mill->Radius = s.RotorRadius;
        mill->SetParameters(s.MaxMillDepth, s.MillDia, s.Density);
        proto = std::move(mill);
        break;
    }
    case SetupPageT::FixedMassConcentric: {
        auto conc = std::make_unique<CorrectionByConcentricFixedMassT>();
        conc->SetParameters(s.ConcFM, true);
        proto = std::move(conc);
        break;
    }
    case SetupPageT::FixedMassToCenter: {
        auto radial = std::make_unique<CorrectionByRadialFixedMassT>();
        radial->Radius = s.RotorRadius;
        radial->SetParameters(1, s.RadialRemFM, s.LimitDisplacementToCenter, s.MaxRadRemDisp);
        proto = std::move(radial);
        break;
    }
    case SetupPageT::FixedMassToBorder: {
        auto radial = std::make_unique<CorrectionByRadialFixedMassT>();
        radial->Radius = s.RotorRadius;
        radial->SetParameters(0, s.RadialAddFM, s.LimitDisplacementToBorder, s.MaxRadAddDisp);
        proto = std::move(radial);
        break;
    }
    case SetupPageT::MassList: {
        auto list = std::make_unique<CorrectionByMasslistT>();
        list->Radius = s.RotorRadius;
        list->SetParameters(s.MountMass, s.MaxMountLength, s.Masses);
        proto = std::move(list);
        break;
    }
    case SetupPageT::AddMass:
    default: {
        auto mass = std::make_unique<CorrectionByMassT>();
        mass->SetLimits(0, s.LimitAddMass, s.MaxAddMass);
        proto = std::move(mass);
        break;
    }
    }
    proto->Radius = s.RotorRadius;
    proto->Units = units;
    return proto;
}

void CorrectionMeasuresT::BuildMeasureList() {
    Measures.clear();
    // Objects a run has taken are its own; only an untaken list goes here.
    built_.clear();

    const MeasureSetupT setup = GetMeasureSetup();
    std::unique_ptr<CorrectionT> proto = CreatePrototypeMeasure(setup, UnitTable);

    double u = 0.0;
    double phi = 0.0;
    GetUnbalancePolar(u, phi);
    // Material is added opposite the unbalance and taken away at it.
    if (proto->MassChangeMode != 1)
        phi = std::fmod(phi + Pi, TwoPi);
    const double m = proto->GetMaxUnbalance();

    const auto append = [this](std::unique_ptr<CorrectionT> measure) {
        Measures.push_back(measure.get());
        built_.push_back(std::move(measure));
    };
    const bool pair = proto->CorrectionMode == 3;

    if (setup.AllPositions) {
        u = std::min(u, m);
        proto->Unbalance = u;
        proto->SetRefAngle(phi);
        proto->SetAngle(phi);
        std::unique_ptr<CorrectionT> second = pair ? proto->Clone() : nullptr;
        append(std::move(proto));
        if (second)
            append(std::move(second));
    } else if (pair) {
        // The two masses find their positions when they compute.
        u = std::min(u, m);
        proto->Unbalance = u;
        proto->SetRefAngle(phi);
        proto->SnapToFixedPosition(setup.FixedStartAngle, setup.NumFixedPositions,
                                   setup.FixPosStartIndex);
        std::unique_ptr<CorrectionT> second = proto->Clone();
        append(std::move(proto));
        append(std::move(second));
    } else {
        const int n = setup.NumFixedPositions;
        const double step = TwoPi / n;
        std::unique_ptr<CorrectionT> object = std::move(proto);
        for (int i = 0; i < n; ++i) {
            object->SetRefAngle(phi);
            object->SetAngle(setup.FixedStartAngle + i * step);
            object->SnapToFixedPosition(setup.FixedStartAngle, n, setup.FixPosStartIndex);
            object->FPIndex = object->UserFP = setup.FixPosStartIndex + i;
            std::unique_ptr<CorrectionT> next = i + 1 < n ? object->Clone() : nullptr;
            append(std::move(object));
            object = std::move(next);
        }
        SplitOverFixedPositions(u, m);
    }

    // Shares too small to matter go; with u = 0 nothing is below the limit.
    const double least = 0.001 * u;
    std::erase_if(Measures, [&](const CorrectionT* c) { return c->Unbalance < least; });
    std::erase_if(built_,
                  [&](const std::unique_ptr<CorrectionT>& c) { return c->Unbalance < least; });

    // Stable: the two concentric masses keep their order.
    std::stable_sort(
        Measures.begin(), Measures.end(),
        [](const CorrectionT* a, const CorrectionT* b) { return a->AbsAngle < b->AbsAngle; });
    // A run that takes the objects gets them in the same order.
    CorrectionListT ordered;
    for (CorrectionT* c : Measures)
        for (auto& owned : built_)
            if (owned.get() == c)
                ordered.push_back(std::move(owned));
    built_ = std::move(ordered);

    int index = 1;
    for (CorrectionT* c : Measures) {
        c->Calculate();
        c->Index = index++;
    }
}

void CorrectionMeasuresT::SplitOverFixedPositions(double u, double m) {
    // The position closest to the correction direction comes first.
    std::stable_sort(Measures.begin(), Measures.end(),
                     [](const CorrectionT* a, const CorrectionT* b) {
                         return std::fabs(a->RelAngle) < std::fabs(b->RelAngle);
                     });
    if (Measures.empty())
        return;

    if (Measures.size() == 3) {
        // The correction vector decomposed onto the two closest positions.
        CorrectionT* P = Measures[0];
        CorrectionT* Q = Measures[1];
        const double between = Q->AbsAngle - P->AbsAngle;
        Q->Unbalance = std::fabs(u * std::sin(P->RelAngle) / std::sin(between));
        P->Unbalance = std::fabs(u * std::cos(P->RelAngle) - std::cos(between) * Q->Unbalance);
        const double k = std::max(P->Unbalance / m, Q->Unbalance / m);
        if (k > 1.0) {
            P->Unbalance /= k;
            Q->Unbalance /= k;
        }
        return;
    }

    // From the closest position outwards: each step fills what is left at
    // P and cancels its sideways part at Q, so that the sum stays on the
    // correction direction.
    double rest = u;
    CorrectionT* P = Measures[0];
    for (std::size_t q = 1; q < Measures.size(); ++q) {
        CorrectionT* Q = Measures[q];
        if (!(std::fabs(Q->RelAngle) < Pi / 2.0 && rest / u > 0.001))
            break;
        const double d = m - P->Unbalance;
        std::complex<double> V = d * Direction(P->RelAngle);
        const double w = -std::abs(V) * std::sin(P->RelAngle) / std::sin(Q->RelAngle);
        std::complex<double> W = w * Direction(Q->RelAngle);
        double s = std::abs(V + W);
        if (s >= rest) {
            V *= rest / s;
            W *= rest / s;
            s = rest;
        }
        rest -= s;
        P->Unbalance += std::abs(V);
        Q->Unbalance = std::abs(W);
        P = Q;
    }

    // With no second position within a quarter turn the closest one would
    // get nothing although it lies towards the correction direction: it
    // takes the part of u along itself, up to its maximum.
    CorrectionT* first = Measures[0];
    if (first->Unbalance == 0.0 && std::fabs(first->RelAngle) < Pi / 2.0)
        first->Unbalance = std::min(u * std::cos(first->RelAngle), m);
}

void CorrectionMeasuresT::ComputeRemaining() {
    if (Measures.empty())
        return;
    CorrectionSum = 0.0;
    for (const CorrectionT* c : Measures) {
        if (c->Unbalance == 0.0)
            break;
        const std::complex<double> v = c->CorrectionUnbalance * Direction(c->UserAngle);
        if (c->MassChangeMode == 1)
            CorrectionSum -= v;
        else
            CorrectionSum += v;
    }
    const std::complex<double> unbalance = GetUnbalanceVector();
    RemainingUnbalance = unbalance + CorrectionSum;
    if (std::abs(unbalance) < 1e-36)
        RemainingPercent = 100.0;
    else
        RemainingPercent = std::abs(RemainingUnbalance) / std::abs(unbalance) * 100.0;
    CorrectionPercent = 100.0 - RemainingPercent;
}

CorrectionListT CorrectionMeasuresT::TakeBuiltMeasures() {
    CorrectionListT taken = std::move(built_);
    built_.clear();
    return taken;
}
