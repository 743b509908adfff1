// Interim store operations until the store's own land.
#include "PellamMultiForm.h"

int TForm_PellamMulti::AddToStorage(const ResultT& result) {
    // DIN 4150 windows skip the capacity test. For the others a full storage answers 2 and the
    // result is not stored.
    if (!IsDin4150() && measurementStorage.size() >= MultiStorageCapacity)
        return 2;
    AddToStorage(std::make_unique<ResultT>(result));
    return 0;
}

void TForm_PellamMulti::ClearStorage() {
    measurementStorage.clear();
}

void TForm_PellamMulti::AddToHistory(const UnicodeString& path, bool atTop) {
    if (!historyList)
        historyList = std::make_unique<TStringList>();
    // A path already listed keeps its place, even when atTop asks for the front.
    if (historyList->IndexOf(path) >= 0)
        return;
    if (atTop)
        historyList->Insert(0, path);
    else
        historyList->Add(path);
}

void TForm_PellamMulti::SelectLastStorageRow() {}
