// The shared protocol of the VAZAutoConnect overloads. Each overload first
// looks among the parent's children of its module type for one whose held
// parameters match the request and hands it back (result 0); otherwise it
// creates the module, connects it under the parent asking for the bit of its
// native input, applies the parameters through its setters (results ignored:
// a refused value leaves the module's own) and returns 1.
//
// A parent that refuses the new child gets no module: the factory deletes it
// (it never entered a child list), leaves the output null, skips every later
// step (setters, synchronisation) and returns -100. A null parent is answered
// the same way.
//
// The candidate list lives only for one call; the factories keep no state.
#pragma once

#include "VAZModule.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

// The module of class M that the factory finds or makes under parent with
// the arguments; null when the parent is null or refuses it.
template <class M, class... Args> M* VAZConnected(VAZModule* parent, Args... args) {
    M* module = nullptr;
    if (VAZAutoConnect(module, parent, args...) < 0)
        return nullptr;
    return module;
}

namespace VAZFactory {

// ---- Tolerance tests: they read the value a candidate actually holds ----

// |held - requested| < factor * requested; a request of 0 or below never
// matches (and NaN never does).
inline bool WithinRel(double held, double requested, double factor) {
    return std::fabs(held - requested) < factor * requested;
}

// |held - requested| <= factor * requested (the inclusive variant).
inline bool WithinRelInclusive(double held, double requested, double factor) {
    return std::fabs(held - requested) <= factor * requested;
}

// |held - requested| < tolerance.
inline bool WithinAbs(double held, double requested, double tolerance) {
    return std::fabs(held - requested) < tolerance;
}

// lower * requested <= held <= upper * requested, both bounds inclusive.
inline bool WithinFactors(double held, double requested, double lower, double upper) {
    return held >= lower * requested && held <= upper * requested;
}

// A filter order requested as an int, for the setters that take an unsigned
// char: a value outside that range becomes 0, which every filter refuses,
// instead of wrapping onto a valid order.
inline unsigned char OrderByte(int order) {
    return order >= 0 && order <= 255 ? static_cast<unsigned char>(order) : 0;
}

// ---- Graph helpers ----

// The entry of the parent list at index (0 the parent, 1 the second parent
// ...), or null when the module has fewer parents.
inline VAZModule* NthParent(const VAZModule& module, std::size_t index) {
    const std::vector<VAZModule*>& parents = module.GetParentList();
    return index < parents.size() ? parents[index] : nullptr;
}

// A second input given as the parent itself counts as none.
inline VAZModule* OtherThanParent(VAZModule* parent, VAZModule* second) {
    return second == parent ? nullptr : second;
}

// The bit of the module's native input data type.
inline unsigned char NativeInputMask(const VAZModule& module) {
    return VAZDataTypeBit(module.GetNativeInput());
}

// The first child of the parent with the type number that is a T and passes
// match(const T&), in child-list order; null when none does.
template <class T, class Match>
T* FindMatching(VAZModule* parent, unsigned int type, Match&& match) {
    std::vector<VAZModule*> candidates;
    parent->GetConnectedModules(type, candidates);
    for (VAZModule* m : candidates) {
        auto* candidate = dynamic_cast<T*>(m);
        if (candidate != nullptr && match(*candidate))
            return candidate;
    }
    return nullptr;
}

// Connects a freshly created module under the parent (primary connection)
// with the given input mask. Accepted: the graph owns it, module points at it
// and the result is 1. Refused: it is deleted, module is null and the result
// is -100.
template <class T>
int ConnectNew(T*& module, VAZModule* parent, std::unique_ptr<T> created, unsigned char mask) {
    if (parent->ConnectChildModule(created.get(), mask, false) != 0) {
        module = nullptr;
        return -100;
    }
    module = created.release();
    return 1;
}

template <class T> int ConnectNew(T*& module, VAZModule* parent, std::unique_ptr<T> created) {
    const unsigned char mask = NativeInputMask(*created);
    return ConnectNew(module, parent, std::move(created), mask);
}

// ---- The five schemes ----

// Matched, with a creation function for classes whose constructor takes
// arguments: match(const T&) decides reuse; make() returns a
// std::unique_ptr<T>; setup(T&) sets the parameters of a new module after
// its connection (and runs extras such as RequireSyncing).
template <class T, class Match, class Make, class Setup>
int MatchedMake(T*& module, VAZModule* parent, unsigned int type, Match&& match, Make&& make,
                Setup&& setup) {
    if (parent == nullptr) {
        module = nullptr;
        return -100;
    }
    if (T* found = FindMatching<T>(parent, type, match)) {
        module = found;
        return 0;
    }
    std::unique_ptr<T> created = make();
    T* fresh = nullptr;
    const int result = ConnectNew(fresh, parent, std::move(created));
    if (result != 1) {
        module = nullptr;
        return result;
    }
    setup(*fresh);
    module = fresh;
    return 1;
}

// Matched: the scheme of most members, T built by its default constructor.
template <class T, class Match, class Setup>
int Matched(T*& module, VAZModule* parent, unsigned int type, Match&& match, Setup&& setup) {
    return MatchedMake(
        module, parent, type, std::forward<Match>(match), [] { return std::make_unique<T>(); },
        std::forward<Setup>(setup));
}

// First of type: the first child of the type is handed back; else a new one.
template <class T> int FirstOfType(T*& module, VAZModule* parent, unsigned int type) {
    return Matched(
        module, parent, type, [](const T&) { return true; }, [](T&) {});
}

// Always new: no search.
template <class T> int AlwaysNew(T*& module, VAZModule* parent) {
    if (parent == nullptr) {
        module = nullptr;
        return -100;
    }
    return ConnectNew(module, parent, std::make_unique<T>());
}

// Process time: a candidate whose ring-buffer process time lies within 1 % of
// the request; a new module gets the time through SetRBProcessTime_sec.
template <class T>
int ProcessTime(T*& module, VAZModule* parent, unsigned int type, double processTime) {
    return Matched(
        module, parent, type,
        [processTime](const T& m) { return WithinRel(m.GetRBProcessTime(), processTime, 0.01); },
        [processTime](T& m) { m.SetRBProcessTime_sec(processTime); });
}

// Slow memory: see the overloads of the slow-result statistics below.

} // namespace VAZFactory

// ---- Overloads of the engine core's own module classes ----

class VAZSlowMin;
class VAZSlowMax;
class VAZSlowMean;
class VAZSlowRMSMean;
class VAZSlowCalc;

// Slow memory: never reused. The memory length is set before the connection;
// 1 created, -105 when the created object is no slow-memory module, -100 when
// the parent refuses it.
int VAZAutoConnect(VAZSlowMin*& module, VAZModule* parent, int memoryLength);
int VAZAutoConnect(VAZSlowMax*& module, VAZModule* parent, int memoryLength);
int VAZAutoConnect(VAZSlowMean*& module, VAZModule* parent, int memoryLength);
int VAZAutoConnect(VAZSlowRMSMean*& module, VAZModule* parent, int memoryLength);

// Always new (1). The overloads with further parents connect the module under
// each of them as an additional child and append them to its parent list;
// they return 0 after creating it, and pass a negative result of the first
// step on unchanged.
int VAZAutoConnect(VAZSlowCalc*& module, VAZModule* parent);
int VAZAutoConnect(VAZSlowCalc*& module, VAZModule* parent, VAZModule* second);
int VAZAutoConnect(VAZSlowCalc*& module, VAZModule* parent, VAZModule* second, VAZModule* third);
