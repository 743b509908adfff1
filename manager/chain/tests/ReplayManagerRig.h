// The end of a replay channel manager in the chain's tests: its inputs and
// devices go first, while the rest of the manager is whole, then the window,
// then the edition returns to the real-time build's.
#pragma once

#include "DAQManagerTestAccess.h"
#include "VAZInput.h"
#include "daqmanager.h"

inline void FreeReplayManager(TForm_DAQManager*& manager) {
    if (manager) {
        for (VAZInput* input : manager->GetInputList())
            input->SetManagerHandle(0);
        DAQManagerTestAccess::InputList(*manager).clear();
        DAQManagerTestAccess::DeviceMap(*manager).clear();
        manager->Free();
        manager = nullptr;
    }
    SetProgramEdition(0);
}
