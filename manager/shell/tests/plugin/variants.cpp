// Plug-ins that break the export contract in one way each, chosen by
// PX_VARIANT: 1 lacks _CreateInstrument, 2 lacks _GetInstrument, 3 offers no
// type, 4 never ends its list of types (and counts how often it was asked), 5
// aborts the process that loads it.
#include "PluginExports.h"

#include <cstdint>
#include <cstdlib>

#define PX_EXPORT extern "C" __attribute__((visibility("default")))

#if PX_VARIANT != 1
PX_EXPORT TComInstrument* _CreateInstrument(TComponent*, std::uint32_t) {
    return nullptr;
}
#endif

#if PX_VARIANT == 3
PX_EXPORT std::int32_t _GetInstrument(std::int32_t) {
    return -1;
}
#elif PX_VARIANT == 4
static std::int32_t asked = 0;
PX_EXPORT std::int32_t _GetInstrument(std::int32_t index) {
    ++asked;
    return 5000 + index;
}
PX_EXPORT std::int32_t _TimesAsked() {
    return asked;
}
#elif PX_VARIANT == 1
PX_EXPORT std::int32_t _GetInstrument(std::int32_t index) {
    return index == 0 ? 700 : -1;
}
#endif

#if PX_VARIANT == 5
// Stands in for a file whose damaged code faults while it is loaded.
__attribute__((constructor)) static void AbortOnLoad() {
    std::abort();
}
PX_EXPORT std::int32_t _GetInstrument(std::int32_t index) {
    return index == 0 ? 710 : -1;
}
#endif
