#include "VAZDownSync.h"

int DownSyncModuleT<VAZ_SYNC_DECIMATOR>::UpdateSyncTo(SyncModuleT* other) {
    // The manager hands over members of sync type 0 only, so the other module
    // is a decimator as well.
    if (auto* o = dynamic_cast<DownSyncModuleT<VAZ_SYNC_DECIMATOR>*>(other))
        phase = o->phase;
    return 0;
}

// The family of the plain decimators.
template class VAZDownSyncModuleT<VAZModule>;
