// A common window for the storage tests: it counts the storage hooks of the
// mode windows, and builds stored results with a mode of its own.
#pragma once

#include "PellamMultiRig.h"

#include <deque>
#include <memory>
#include <string>

namespace storage_rig {

using pellam_multi_rig::PellamMultiRig;
using pellam_multi_rig::ShellTestWindow;

class StorageTestWindow : public ShellTestWindow {
public:
    using ShellTestWindow::ShellTestWindow;
    void StorageChanged(int what) override {
        ++storageChanges;
        lastChange = what;
    }
    void FocusStoredResult(ResultT* result) override { focused = result; }
    void ResetEvaluationState() override { ++headerResets; }
    int storageChanges = 0;
    int lastChange = -1;
    int headerResets = 0;
    ResultT* focused = nullptr;
};

using StorageRig = PellamMultiRig<StorageTestWindow>;

// Catalogue entries the tests own; their addresses stay put.
inline MeasurementModeT& NewMode(std::deque<MeasurementModeT>& modes, int standard,
                                 int assessment = 0, int place = 0, std::uint8_t axisMask = 7) {
    MeasurementModeT& mode = modes.emplace_back(9);
    mode.level = 2;
    mode.standard = standard;
    mode.assessment = assessment;
    mode.place = place;
    mode.axisMask = axisMask;
    return mode;
}

inline std::unique_ptr<ResultT> NewResult(const MeasurementModeT* mode, double total,
                                          int eventNumber = 0) {
    auto result = std::make_unique<ResultT>();
    result->mode = mode;
    result->total = total;
    result->eventNumber = eventNumber;
    return result;
}

inline std::string Cell(TStringGrid* grid, int col, int row) {
    return grid->Cells[col][row].ToUtf8();
}

} // namespace storage_rig
