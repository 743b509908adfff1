// The measurement storage of the common window: the owned queue of finished
// results, their numbering and the name of the file they go to.
#include "PellamMultiForm.h"

#include "Dirhelper.h"
#include "SysUtils.h"

#include <utility>

void TForm_PellamMulti::AddToStorage(std::unique_ptr<ResultT> result) {
    if (!result || measurementStorage.size() >= MultiStorageCapacity)
        return;
    ResultT* added = result.get();
    if (measurementStorage.empty()) {
        if (added->eventNumber == 0)
            added->number = 1;
    } else {
        const ResultT& last = *measurementStorage.back();
        if (added->eventNumber == 0) {
            added->number = last.number + 1;
        } else {
            // An event belongs to the last stored measurement.
            added->number = last.number;
            added->eventNumber = last.eventNumber + 1;
            added->mode = last.mode;
            added->wallClock = last.wallClock;
        }
    }
    measurementStorage.push_back(std::move(result));
    // The storage grid has its title row first.
    added->gridRow = static_cast<int>(measurementStorage.size());
    AddToEvaluationTree(added);
}

void TForm_PellamMulti::StringGrid_StorageClick(TObject* /*Sender*/) {}

void TForm_PellamMulti::AddReportTemplates() {
    InitReportTree();
}
