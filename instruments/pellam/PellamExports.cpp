// The plug-in's exports: the manager loads the module, asks it for its
// instrument types and creates meter windows through it.
#include "PellamForm.h"
#include "PluginExports.h"

#include "Translate.h"

namespace {

constexpr int kMajorVersion = 1;
constexpr int kMinorVersion = 9;
constexpr int kTypes[] = {111, 110, 120};

// Properties the window translation leaves alone, set once when the module
// is loaded.
__attribute__((constructor)) void PellamAttach() {
    TP_GlobalIgnoreClassProperty(MeterDomain, "TAction", "Category");
    TP_GlobalIgnoreClassProperty(MeterDomain, "TControl", "HelpKeyword");
    TP_GlobalIgnoreClassProperty(MeterDomain, "TNotebook", "Pages");
}

} // namespace

extern "C" {

TComInstrument* _CreateInstrument(TComponent* owner, std::uint32_t /*type*/) {
    auto* form = new TForm_Pellam(owner);
    form->SetMajorVersion(kMajorVersion);
    form->SetMinorVersion(kMinorVersion);
    return form;
}

std::int32_t _GetInstrument(std::int32_t index) {
    if (index < 0 || index >= static_cast<int>(std::size(kTypes)))
        return -1;
    return kTypes[index];
}

std::int32_t _GetMajorVersion(std::int32_t /*index*/) {
    return kMajorVersion;
}

std::int32_t _GetMinorVersion(std::int32_t /*index*/) {
    return kMinorVersion;
}

} // extern "C"
