#include "VAZSync.h"

namespace {

constexpr int kBadArgument = -100;

bool IsSyncType(int type) {
    return type >= 0 && type < VAZ_NUM_SYNC_TYPES;
}

std::unique_ptr<SyncManagerT>& Registry() {
    static std::unique_ptr<SyncManagerT> registry;
    return registry;
}

const std::set<SyncModuleT*> kNoModules;
const std::set<SyncModuleT::GroupT*> kNoGroups;

} // namespace

SyncManagerT* SyncModuleT::manager = nullptr;

// ---------------------------------------------------------------------------
// Registry

void SyncManagerT::StartUp() {
    if (Registry())
        return;
    Registry().reset(new SyncManagerT());
    SyncModuleT::manager = Registry().get();
}

void SyncManagerT::ShutDown() {
    SyncManagerT* m = Registry().get();
    if (m == nullptr)
        return;
    // Registered modules are alive; their group pointers must not outlive
    // the groups (a later registry would otherwise meet them).
    for (auto& set : m->registered)
        for (SyncModuleT* module : set)
            module->group = nullptr;
    for (auto& set : m->groups) {
        for (GroupT* g : set)
            g->clear();
        set.clear();
    }
    m->ownedGroups.clear();
    Registry().reset();
    SyncModuleT::manager = nullptr;
}

void SyncManagerT::Register(SyncModuleT* module) {
    if (module == nullptr)
        return;
    const int t = module->GetSyncType();
    if (IsSyncType(t))
        registered[t].insert(module);
    VAZModule::NoteGraphChange();
}

void SyncManagerT::Unregister(SyncModuleT* module) {
    if (module == nullptr)
        return;
    const int t = module->GetSyncType();
    if (!IsSyncType(t))
        return;
    registered[t].erase(module);
    VAZModule::NoteGraphChange();
    // A module that left the registry is no member of any group any more,
    // so no group ever holds a pointer to a destroyed module.
    for (GroupT* g : groups[t])
        g->erase(module);
}

bool SyncManagerT::DoesModuleExist(int syncType, SyncModuleT* module) const {
    return IsSyncType(syncType) && registered[syncType].count(module) != 0;
}

const std::set<SyncModuleT*>& SyncManagerT::Registered(int syncType) const {
    return IsSyncType(syncType) ? registered[syncType] : kNoModules;
}

const std::set<SyncManagerT::GroupT*>& SyncManagerT::Groups(int syncType) const {
    return IsSyncType(syncType) ? groups[syncType] : kNoGroups;
}

int SyncManagerT::SynchronizeMe(SyncModuleT* m) {
    if (m == nullptr)
        return kBadArgument;
    const int t = m->GetSyncType();
    if (!IsSyncType(t))
        return kBadArgument;
    VAZModule::NoteGraphChange();

    // A group whose first member is compatible; else remember an empty one.
    GroupT* chosen = nullptr;
    GroupT* firstEmpty = nullptr;
    for (GroupT* g : groups[t]) {
        if (g->empty()) {
            if (firstEmpty == nullptr)
                firstEmpty = g;
            continue;
        }
        if (m->HasCompatibleParameters(*g->begin())) {
            chosen = g;
            break;
        }
    }

    // Else gather the compatible registered modules into a fresh group; the
    // running ones only learn the group whose members they will align.
    if (chosen == nullptr) {
        for (SyncModuleT* p : registered[t]) {
            if (p == m || !m->HasCompatibleParameters(p))
                continue;
            if (chosen == nullptr) {
                if (firstEmpty != nullptr) {
                    chosen = firstEmpty;
                } else {
                    ownedGroups.push_back(std::make_unique<GroupT>());
                    chosen = ownedGroups.back().get();
                    groups[t].insert(chosen);
                }
            }
            if (!p->HasSyncInfo())
                chosen->insert(p);
            p->group = chosen;
        }
    }

    if (chosen != nullptr) {
        chosen->insert(m);
        m->group = chosen;
        for (SyncModuleT* x : *chosen) {
            if (x != m && DoesModuleExist(t, x) && x->HasSyncInfo()) {
                m->UpdateSyncTo(x);
                break;
            }
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Mix-in

int SyncModuleT::RequireSyncing() {
    if (manager == nullptr)
        return kBadArgument;
    manager->Register(this);
    return manager->SynchronizeMe(this);
}

int SyncModuleT::TryToSync() {
    if (manager == nullptr || group == nullptr || group->empty() || !HasSyncInfo())
        return 0;
    const int t = GetSyncType();
    GroupT* g = group;

    // Work on a copy: a hand-over may touch the registry.
    const std::vector<SyncModuleT*> members(g->begin(), g->end());
    bool handedOver = false;
    for (SyncModuleT* x : members) {
        if (!manager->DoesModuleExist(t, x)) {
            g->erase(x);
        } else if (!x->HasSyncInfo()) {
            x->UpdateSyncTo(this);
            handedOver = true;
        }
    }
    if (handedOver) {
        VAZModule::NoteGraphChange();
        return 0;
    }

    // Every member runs in step: dissolve the group, keep it for reuse.
    VAZModule::NoteGraphChange();
    for (SyncModuleT* x : std::vector<SyncModuleT*>(g->begin(), g->end())) {
        if (manager->DoesModuleExist(t, x))
            x->group = nullptr;
        g->erase(x);
    }
    return 0;
}

int SyncModuleT::UnregisterSyncing() {
    if (manager == nullptr)
        return 0;
    const int t = GetSyncType();
    GroupT* g = group;
    manager->Unregister(this);
    group = nullptr;
    VAZModule::NoteGraphChange();
    if (g == nullptr)
        return 0;
    g->erase(this);
    const std::vector<SyncModuleT*> members(g->begin(), g->end());
    for (SyncModuleT* x : members)
        if (manager->DoesModuleExist(t, x) && !x->HasSyncInfo())
            manager->SynchronizeMe(x);
    return 0;
}
