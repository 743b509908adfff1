#include "RunManager.h"

#include "Runs.h"
#include "TForm_Equon.h"
#include "TreeList.h"

#include <algorithm>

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
}
