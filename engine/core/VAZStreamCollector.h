// Gathers the per-frame results of several parents into one vector: after
// every pass its double buffer holds one value per parent, in parent order,
// in SI units.
//
// Binding: for each input in order, the collector's AddParent with it, then
// the input's ConnectChildModule with the collector, the per-frame double
// bit and secondary false for the first input, true for the others; then the
// collector's ResizeOutBuffers.
#pragma once

#include "VAZModule.h"

class VAZStreamCollector : public VAZModule {
public:
    explicit VAZStreamCollector(int parents);

    // One value per parent, no multiplier.
    unsigned int CalcOutBufferSize() override;
    // The collected values are in SI units already.
    int SetSIMultiplier(double multiplier) override;
    int SignalProcessing() override;
};
