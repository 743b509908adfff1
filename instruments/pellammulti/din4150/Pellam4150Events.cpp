#include "Pellam4150Form.h"

int TForm_Pellam4150::StartMonitoring() {
    return 0;
}

void TForm_Pellam4150::ProcessInterval() {}

void TForm_Pellam4150::FinishMonitoring() {}

void TForm_Pellam4150::MarkEventChanged(unsigned eventNumber, EventChangedFlagsT flags) {
    event_changed_flags[eventNumber] |= flags;
}
