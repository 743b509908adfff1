// Shared body of the spectral modules' factories: hand back a matching child
// of the parent, or create the module, connect it asking for its native
// input and apply its parameters.
#pragma once

#include "VAZModule.h"

#include <vector>

namespace VAZSpectral {

// match(T&) decides reuse; setup(T&) applies the parameters of a new module.
template <class T, class Match, class Setup>
int AutoConnect(T*& module, VAZModule* parent, unsigned int type, Match match, Setup setup) {
    module = nullptr;
    if (parent == nullptr)
        return -100;
    std::vector<VAZModule*> found;
    parent->GetConnectedModules(type, found);
    for (VAZModule* m : found) {
        auto* candidate = dynamic_cast<T*>(m);
        if (candidate != nullptr && match(*candidate)) {
            module = candidate;
            return 0;
        }
    }
    auto* created = new T();
    if (parent->ConnectChildModule(created, VAZDataTypeBit(created->GetNativeInput())) != 0) {
        delete created;
        return -100;
    }
    setup(*created);
    module = created;
    return 1;
}

template <class T> int AutoConnectAny(T*& module, VAZModule* parent, unsigned int type) {
    return AutoConnect(
        module, parent, type, [](T&) { return true; }, [](T&) {});
}

} // namespace VAZSpectral
