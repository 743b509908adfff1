// The instrument types' input lists follow the channel manager's front ends.
#include "insmanager.h"

#include <algorithm>

void TForm_InsManager::OnChannelInputsChanged(const std::vector<VAZInput*>& inputs,
                                              const std::vector<VAZInput*>& removed) {
    auto isRemoved = [&removed](VAZInput* input) {
        return std::find(removed.begin(), removed.end(), input) != removed.end();
    };
    // Every type may use every input, analog and digital alike; an input
    // that is going away must not stay offered even if the caller still
    // lists it.
    std::vector<VAZInput*> present;
    present.reserve(inputs.size());
    for (VAZInput* input : inputs)
        if (input && !isRemoved(input))
            present.push_back(input);

    for (auto& [number, type] : Types) {
        type.AnalogInputs = present;
        if (host_->GetEdition() == 2)
            BuildDigitalInputList(type);
        else
            type.DigitalInputs = present;
        for (VAZInput* input : removed)
            if (input && std::find(type.RemovedInputs.begin(), type.RemovedInputs.end(), input) ==
                             type.RemovedInputs.end())
                type.RemovedInputs.push_back(input);
        RefreshTypeInputs(type);
    }
    // Not before the plug-ins were scanned, nor after the channel manager
    // began to shut down.
    FillInstrumentTree();
}
