// The plug-in's exports: the manager loads the module, lists the balancer's
// three instrument types and creates balancing windows.
#include "PluginExports.h"
#include "TForm_Equon.h"

#include <iterator>

extern "C" {

// Only the owner is read: the type arrives later with command 102.
TComInstrument* _CreateInstrument(TComponent* owner, std::uint32_t /*type*/) {
    auto* form = new TForm_Equon(owner);
    form->SetMajorVersion(TForm_Equon::PluginMajorVersion);
    form->SetMinorVersion(TForm_Equon::PluginMinorVersion);
    return form;
}

// Compared unsigned, so a negative index is past the end as well.
std::int32_t _GetInstrument(std::int32_t index) {
    if (static_cast<std::uint32_t>(index) >= std::size(TForm_Equon::PluginTypes))
        return -1;
    return TForm_Equon::PluginTypes[index];
}

std::int32_t _GetMajorVersion(std::int32_t /*index*/) {
    return TForm_Equon::PluginMajorVersion;
}

std::int32_t _GetMinorVersion(std::int32_t /*index*/) {
    return TForm_Equon::PluginMinorVersion;
}

} // extern "C"
