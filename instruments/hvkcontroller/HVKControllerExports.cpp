// The plug-in's exports: the manager loads the module, lists the
// controller's one instrument type and creates controller windows; the
// further export deletes one.
#include "HVKControllerForm.h"
#include "PluginExports.h"
#include "RscPool.h"

namespace {

// The text table lives as long as the module is attached.
__attribute__((constructor)) void HVKControllerAttach() {
    AttachRscPool();
}

__attribute__((destructor)) void HVKControllerDetach() {
    DetachRscPool();
}

} // namespace

extern "C" {

// Only the owner is read: the type arrives with command 102.
TComInstrument* _CreateInstrument(TComponent* owner, std::uint32_t /*type*/) {
    auto* form = new TForm_HVK_Controller(owner);
    form->SetMajorVersion(HVKControllerMajorVersion);
    form->SetMinorVersion(HVKControllerMinorVersion);
    return form;
}

// Compared unsigned, so a negative index is past the end as well.
std::int32_t _GetInstrument(std::int32_t index) {
    return static_cast<std::uint32_t>(index) == 0 ? HVKControllerType : -1;
}

std::int32_t _GetMajorVersion(std::int32_t /*index*/) {
    return HVKControllerMajorVersion;
}

std::int32_t _GetMinorVersion(std::int32_t /*index*/) {
    return HVKControllerMinorVersion;
}

// A null window is ignored.
__attribute__((visibility("default"))) void DeleteInstrument(TComInstrument* window) {
    delete window;
}

} // extern "C"
