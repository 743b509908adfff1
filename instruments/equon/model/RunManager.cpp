#include "RunManager.h"

#include "Runs.h"
#include "TForm_Equon.h"
#include "TreeList.h"

#include <algorithm>
#include <cmath>
#include <optional>

TFrame_RunManager::TFrame_RunManager(TForm_Equon* window)
    : Window(window), cxTreeList_Runs(std::make_unique<TcxTreeList>(nullptr)) {
    cxTreeList_Runs->CreateColumn();
}

TFrame_RunManager::~TFrame_RunManager() {
    // Runs delete their rows, so they go before the tree.
    while (!Runs.empty())
        Runs.pop_back();
}

RunT* TFrame_RunManager::GetRun(int n) const {
    if (n < 0 || n >= static_cast<int>(Runs.size()))
        return nullptr;
    return Runs[n].get();
}

namespace {
int indexOfRun(const std::vector<std::unique_ptr<BalanceRunT>>& runs, const RunT* run) {
    for (std::size_t i = 0; i < runs.size(); ++i)
        if (runs[i].get() == run)
            return static_cast<int>(i);
    return -1;
}
} // namespace

RunT* TFrame_RunManager::GetNextRun(const RunT* run) const {
    if (run == nullptr || run->Group == 0)
        return nullptr;
    const int i = indexOfRun(Runs, run);
    return i < 0 ? nullptr : GetRun(i + 1);
}

RunT* TFrame_RunManager::GetPreviousRun(const RunT* run) const {
    if (run == nullptr || run->Group == 0)
        return nullptr;
    const int i = indexOfRun(Runs, run);
    return i <= 0 ? nullptr : GetRun(i - 1);
}

RunT* TFrame_RunManager::FindCurrentRun() const {
    for (const auto& run : Runs)
        if (run->State != ProcedureItemStateT::Done && run->State != ProcedureItemStateT::Discarded)
            return run.get();
    return Runs.empty() ? nullptr : Runs.back().get();
}

int TFrame_RunManager::GetCurrentRunPhase() const {
    const RunT* c = FindCurrentRun();
    if (c == nullptr)
        return 0;
    if (c->Group != 1)
        return 3;
    const RunStageT* measurement = c->GetStage(1);
    const bool measured = measurement && measurement->State == ProcedureItemStateT::Done;
    if (measured && c->Index == PlaneCount)
        return 2;
    if (c->Index > 0 || measured)
        return 1;
    return 0;
}

void TFrame_RunManager::CreateNextRun() {}

int TFrame_RunManager::ActivePlane(int i) const {
    const EquonChannel* channel = Window ? Window->GetVibChannel(i) : nullptr;
    return channel ? channel->GetPlane() : i;
}

void TFrame_RunManager::PropagatePreviousUnbalance() {
    for (std::size_t i = 1; i < Runs.size(); ++i)
        for (int k = 0; k < PlaneCount; ++k) {
            const int p = ActivePlane(k);
            Runs[i]->UPre[p] = Runs[i - 1]->UPre[p] + Runs[i - 1]->URem[p];
        }
}

namespace {
using Complex = std::complex<double>;

// Mean and spread of a plane's measured vectors: the spread is the square
// root of the covariance's larger eigenvalue over the count.
struct ScatterT {
    Complex Mean;
    double Sigma = 0.0;
    // False with fewer than two values or sums that give no finite spread.
    bool Valid = false;
};

ScatterT scatterOf(const MeanSigmaValueT<Complex>& s) {
    ScatterT r;
    if (s.Count == 0)
        return r;
    const double n = static_cast<double>(s.Count);
    r.Mean = s.Mean / n;
    if (s.Count < 2)
        return r;
    const double mx = r.Mean.real();
    const double my = r.Mean.imag();
    // Rounding can leave a variance just below zero for equal values.
    const double a = std::max(0.0, s.Spread1 / n - mx * mx);
    const double b = s.Spread2 / n - mx * my;
    const double c = std::max(0.0, s.Spread3 / n - my * my);
    const double half = (a - c) / 2.0;
    const double lambda = (a + c) / 2.0 + std::sqrt(half * half + b * b);
    r.Sigma = std::sqrt(lambda / n);
    r.Valid =
        std::isfinite(r.Sigma) && std::isfinite(r.Mean.real()) && std::isfinite(r.Mean.imag());
    return r;
}

// Whether the two runs' mean vectors in the plane lie more than factor times
// their summed spreads apart; nullopt when the spreads give no threshold.
std::optional<bool> meansApart(const BalanceRunT& x, const BalanceRunT& y, int plane,
                               double factor) {
    const ScatterT sx = scatterOf(x.GetStatistics(plane));
    const ScatterT sy = scatterOf(y.GetStatistics(plane));
    if (!sx.Valid || !sy.Valid)
        return std::nullopt;
    const double threshold = factor * (sx.Sigma + sy.Sigma);
    if (!std::isfinite(threshold))
        return std::nullopt;
    return std::abs(sx.Mean - sy.Mean) > threshold;
}
} // namespace

bool TFrame_RunManager::IsVectorSeparated(int k, int plane) {
    const auto* first = dynamic_cast<const BalanceRunT*>(GetRun(0));
    const auto* run = dynamic_cast<const BalanceRunT*>(GetRun(k));
    if (first == nullptr || run == nullptr || plane < 0 || plane > 1)
        return false;
    return meansApart(*run, *first, plane, VectorSeparation).value_or(false);
}

void TFrame_RunManager::CollectEquations(int n, int& available,
                                         std::vector<EquationElementT>& elements) {
    std::vector<BalanceRunT*> chosen;
    for (const auto& run : Runs) {
        const RunStageT* measurement = run->GetStage(1);
        if (measurement == nullptr || (measurement->State != ProcedureItemStateT::Done &&
                                       measurement->State != ProcedureItemStateT::Discarded))
            continue;
        if (!run->IsUsedForCalculation())
            continue;
        chosen.push_back(run.get());
    }
    std::stable_sort(chosen.begin(), chosen.end(), [](const BalanceRunT* a, const BalanceRunT* b) {
        return a->NormSum < b->NormSum;
    });

    const int planes = std::clamp(PlaneCount, 1, 2);
    // A later run whose vectors cannot be told apart from an earlier one's in
    // any plane adds no information; the one with the smaller NormSum stays.
    for (std::size_t i = 0; i < chosen.size(); ++i)
        for (std::size_t j = i + 1; j < chosen.size();) {
            bool together = true;
            for (int l = 0; l < planes && together; ++l) {
                const int q = ActivePlane(l);
                // Spreads that give no threshold count as separated.
                if (meansApart(*chosen[i], *chosen[j], q, 1.0).value_or(true))
                    together = false;
            }
            if (together)
                chosen.erase(chosen.begin() + static_cast<std::ptrdiff_t>(j));
            else
                ++j;
        }

    auto unbalanceChanges = [&] {
        for (int l = 0; l < planes; ++l) {
            const int q = ActivePlane(l);
            bool changes = false;
            for (std::size_t t = 1; t < elements.size() && !changes; ++t)
                changes = elements[t].Unb[q] != elements[t - 1].Unb[q];
            if (!changes)
                return false;
        }
        return true;
    };

    bool wholeListTried = false;
    for (;;) {
        available = static_cast<int>(chosen.size());
        elements.clear();
        for (const BalanceRunT* run : chosen) {
            if (static_cast<int>(elements.size()) >= n)
                break;
            EquationElementT e;
            for (int q = 0; q < 2; ++q) {
                e.Vib[q] = run->MeanVib[q];
                e.Unb[q] = run->UPre[q] + run->UAdd[q];
            }
            elements.push_back(e);
        }
        if (unbalanceChanges())
            return;
        if (n >= 1 && available > n) {
            // The last run used gives way to the next one of the choice.
            chosen.erase(chosen.begin() + (n - 1));
            continue;
        }
        if (wholeListTried) {
            // Not even the whole job changes the unbalance in every plane.
            elements.clear();
            return;
        }
        wholeListTried = true;
        chosen.clear();
        for (const auto& run : Runs)
            chosen.push_back(run.get());
    }
}
