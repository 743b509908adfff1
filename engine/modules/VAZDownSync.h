// Synchronisation of decimating modules: the mix-in that carries a down
// factor and a decimation phase, and the module template that joins it to a
// module class. Decimators of one family, factor and output rate hand their
// phase to a newcomer, so that the decimated streams of synchronised channels
// keep the same input positions.
#pragma once

#include "VAZSync.h"

#include <cmath>

template <int N> class DownSyncModuleT;

// The mix-in of the decimators (sync type 0). What the phase counts is up to
// the module class; a newcomer simply takes it over.
template <> class DownSyncModuleT<VAZ_SYNC_DECIMATOR> : public SyncTypeModuleT<VAZ_SYNC_DECIMATOR> {
public:
    // Copies the decimation phase of the other module; returns 0.
    int UpdateSyncTo(SyncModuleT* other) override;

    // Input values per output value.
    int GetDownFactor() const { return downFactor; }
    int GetPhase() const { return phase; }

protected:
    int downFactor = 1;
    int phase = 0;
};

// A module class B with the decimators' mix-in. Two modules are compatible
// when they come from the same instance of this template (one family), share
// the down factor and their output rates agree within 0.001 %.
template <class B>
class VAZDownSyncModuleT : public VAZSyncModuleT<B, DownSyncModuleT<VAZ_SYNC_DECIMATOR>> {
public:
    bool HasCompatibleParameters(SyncModuleT* other) override {
        auto* o = dynamic_cast<VAZDownSyncModuleT<B>*>(other);
        if (o == nullptr || o->downFactor != this->downFactor)
            return false;
        const double fs = B::GetSampleRate();
        return std::fabs(o->B::GetSampleRate() - fs) < 0.00001 * fs;
    }
};
