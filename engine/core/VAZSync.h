// Stream synchronisation: modules that keep an internal phase (decimators,
// the overlapping FFT, the channel inputs of the USB front end) join a
// process-wide registry, which groups compatible modules so that a running
// member hands its phase to the members that start later.
//
// Only the manager's main thread uses the registry; there are no locks.
#pragma once

#include "VAZModule.h"

#include <memory>
#include <set>
#include <utility>
#include <vector>

class SyncManagerT;

// Sync types in use.
constexpr int VAZ_SYNC_DECIMATOR = 0;
constexpr int VAZ_SYNC_FFT_OVERLAP = 1;
constexpr int VAZ_SYNC_INPUT = 2;
constexpr int VAZ_NUM_SYNC_TYPES = 3;

// Mix-in of a synchronised module; each object is part of a module object.
class SyncModuleT {
public:
    using GroupT = std::set<SyncModuleT*>;

    SyncModuleT() = default;
    SyncModuleT(const SyncModuleT&) = delete;
    SyncModuleT& operator=(const SyncModuleT&) = delete;
    virtual ~SyncModuleT() = default;

    // The sync type, 0 to 2.
    virtual int GetSyncType() = 0;
    // The module's phase is established and can be handed on.
    virtual bool HasSyncInfo() = 0;
    // Takes over the phase of another module.
    virtual int UpdateSyncTo(SyncModuleT* other) = 0;
    // The two modules may share a phase.
    virtual bool HasCompatibleParameters(SyncModuleT* other) = 0;

    // Registers this module and aligns it with a compatible running one;
    // -100 without a registry or for a sync type outside 0 to 2.
    int RequireSyncing();
    // Called in every pass: a running module hands its phase to the waiting
    // members of its group; dissolves the group once all run. Returns 0.
    int TryToSync();
    // Leaves the registry and the group; the remaining waiting members look
    // for a partner again. Returns 0.
    int UnregisterSyncing();

    GroupT* GetSyncGroup() const { return group; }

    // The one registry of the process, or null.
    static SyncManagerT* manager;

protected:
    friend class SyncManagerT;
    // The group whose members this module aligns or joins; owned by the
    // registry.
    GroupT* group = nullptr;
};

class SyncManagerT {
public:
    using GroupT = SyncModuleT::GroupT;

    static void StartUp();
    static void ShutDown();

    // A sync type outside 0 to 2 is ignored.
    void Register(SyncModuleT* module);
    void Unregister(SyncModuleT* module);
    bool DoesModuleExist(int syncType, SyncModuleT* module) const;
    // Places the module in a group and aligns it; -100 for a bad sync type.
    int SynchronizeMe(SyncModuleT* module);

    const std::set<SyncModuleT*>& Registered(int syncType) const;
    const std::set<GroupT*>& Groups(int syncType) const;

private:
    SyncManagerT() = default;

    std::set<SyncModuleT*> registered[VAZ_NUM_SYNC_TYPES];
    std::set<GroupT*> groups[VAZ_NUM_SYNC_TYPES];
    // Owns the groups; they live until ShutDown.
    std::vector<std::unique_ptr<GroupT>> ownedGroups;
};

// The mix-in of one sync type; leaves the registry when destroyed.
template <int N> class SyncTypeModuleT : public SyncModuleT {
public:
    ~SyncTypeModuleT() override { UnregisterSyncing(); }
    int GetSyncType() override { return N; }
};

// Joins a module class with a mix-in: the mix-in part follows the module
// part and is destroyed first, so the module leaves the registry while it is
// still whole.
template <class ModuleT, class MixInT> class VAZSyncModuleT : public ModuleT, public MixInT {
public:
    template <class... Args>
    explicit VAZSyncModuleT(Args&&... args) : ModuleT(std::forward<Args>(args)...) {}

    int Synchronize() override {
        ModuleT::Synchronize();
        return MixInT::TryToSync();
    }
    // A module that has produced output has a phase.
    bool HasSyncInfo() override { return ModuleT::GetOBNumValuesAvailable() != 0; }
};
