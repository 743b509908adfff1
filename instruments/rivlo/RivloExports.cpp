// The plug-in's exports: the manager loads the module, lists the recorder's
// three instrument types and creates recorder windows through it.
#include "RivloForm.h"
#include "PluginExports.h"

#include "Translate.h"

#include <iterator>

namespace {

// Properties the window translation leaves alone, set once when the module
// is loaded.
__attribute__((constructor)) void RivloAttach() {
    TP_GlobalIgnoreClassProperty(PlotterDomain, "TAction", "Category");
    TP_GlobalIgnoreClassProperty(PlotterDomain, "TControl", "HelpKeyword");
    TP_GlobalIgnoreClassProperty(PlotterDomain, "TNotebook", "Pages");
    TP_GlobalIgnoreClassProperty(PlotterDomain, "TComboBox", "Items");
}

} // namespace

extern "C" {

// Only the owner is read: the type arrives later with command 102.
TComInstrument* _CreateInstrument(TComponent* owner, std::uint32_t /*type*/) {
    auto* form = new TForm_Rivlo(owner);
    form->SetMajorVersion(RivloMajorVersion);
    form->SetMinorVersion(RivloMinorVersion);
    return form;
}

// Compared unsigned, so a negative index is past the end as well.
std::int32_t _GetInstrument(std::int32_t index) {
    if (static_cast<std::uint32_t>(index) >= std::size(RivloTypes))
        return -1;
    return RivloTypes[index];
}

std::int32_t _GetMajorVersion(std::int32_t /*index*/) {
    return RivloMajorVersion;
}

std::int32_t _GetMinorVersion(std::int32_t /*index*/) {
    return RivloMinorVersion;
}

} // extern "C"
