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

int TForm_PellamMulti::NextStorageFileName() {
    UnicodeString folder = storageFolder;
    if (folder.IsEmpty()) {
        folder = GetDefaultDataDir();
        if (folder.IsEmpty())
            return -105;
        folder = IncludeTrailingPathDelimiter(folder);
    }
    if (!ForceDirectories(folder))
        return -105;
    UnicodeString stem = "Messung_%J%M%d_%h%m%s";
    if (ParseFilename(stem) != 0)
        return -105;
    UnicodeString name = folder + stem + ".csv";
    for (int n = 2; FileExists(name); ++n) {
        if (n > 9999)
            return -105;
        name = folder + stem + "_" + IntToStr(n) + ".csv";
    }
    storageFolder = folder;
    currentStorageFile = name;
    return 0;
}

void TForm_PellamMulti::StringGrid_StorageClick(TObject* /*Sender*/) {}
