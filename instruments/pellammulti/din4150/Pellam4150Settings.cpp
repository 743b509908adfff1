#include "Pellam4150Form.h"

bool TForm_Pellam4150::IsAxisEvaluated(int axis) const {
    return axis >= 0 && axis < 3 && axis_channels[axis] != nullptr &&
           axis_channels[axis]->IsAxisActive();
}

int TForm_Pellam4150::GetHistoryFileName(UnicodeString& name) {
    name += IsDin4150Part3() ? "History4150.ini" : "History4150_2.ini";
    return 0;
}

bool TForm_Pellam4150::BuildCsvLayout(CSVFormatT& /*layout*/, int /*variant*/) {
    return false;
}

void TForm_Pellam4150::StorageChanged(int /*what*/) {}

void TForm_Pellam4150::FocusStoredResult(ResultT* /*result*/) {}
