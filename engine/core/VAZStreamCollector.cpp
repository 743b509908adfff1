#include "VAZStreamCollector.h"

#include <algorithm>

VAZStreamCollector::VAZStreamCollector(int parents) {
    SetType(VAZModuleType::VAZStreamCollector);
    SetNativeInput(VAZ_DT_FRAME_DOUBLE);
    SetNativeOutput(VAZ_DT_DOUBLE);
    // No sliding window over the collected values.
    SetRBUsage(RB_NONE);
    if (parents > 0)
        Parents.reserve(static_cast<std::size_t>(parents));
    // The base sized the buffers by its own rule; one value per parent now.
    ResizeOutBuffers();
}

unsigned int VAZStreamCollector::CalcOutBufferSize() {
    return static_cast<unsigned int>(Parents.size());
}

int VAZStreamCollector::SetSIMultiplier(double) {
    return 0;
}

int VAZStreamCollector::SignalProcessing() {
    const int base = VAZModule::SignalProcessing();
    if (base < 0)
        return base;

    // Parents added after the last sizing have no slot.
    const auto n = static_cast<unsigned int>(std::min<std::size_t>(Parents.size(), OBSize));
    auto* out = static_cast<double*>(GetOutBuffer(VAZ_DT_DOUBLE));
    if (out != nullptr) {
        for (unsigned int i = 0; i < n; ++i) {
            const auto* in =
                static_cast<const double*>(Parents[i]->GetOutBuffer(VAZ_DT_FRAME_DOUBLE));
            out[i] = in != nullptr ? in[0] * Parents[i]->GetSIMultiplier() : 0.0;
        }
    }
    SetOBNumValuesAvailable(n);
    TriggerConnectedModules();
    return 0;
}
