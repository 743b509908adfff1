// An instrument's endpoint on one input for the replay tests: keeps every
// float frame it is given.
#pragma once

#include "VAZInput.h"
#include "VAZModule.h"

#include <vector>

class FrameSinkT : public VAZModule {
public:
    explicit FrameSinkT(VAZInput* input) : source(input) {
        SetType(VAZModuleType::VAZEndpointTime);
        SetRBUsage(RB_NONE);
    }
    int SignalProcessing() override {
        if (VAZModule::SignalProcessing() < 0)
            return -2;
        unsigned int n = 0;
        const auto* values = static_cast<const float*>(source->GetOutBuffer(VAZ_DT_FLOAT, n));
        if (values)
            frames.emplace_back(values, values + n);
        TriggerConnectedModules();
        return 0;
    }
    // Every value of every frame, in the order given.
    std::vector<float> All() const {
        std::vector<float> all;
        for (const auto& f : frames)
            all.insert(all.end(), f.begin(), f.end());
        return all;
    }

    VAZInput* source;
    std::vector<std::vector<float>> frames;
};
