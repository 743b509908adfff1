// The plug-in's exports: the manager loads the module, lists the two
// instrument types of the analyzer with 3D views and creates its windows.
#include "Fennic3DForm.h"
#include "PluginExports.h"

#include "Translate.h"

#include <iterator>

namespace {

// Properties the window translation leaves alone, set once when the module
// is loaded.
__attribute__((constructor)) void Fennic3DAttach() {
    TP_GlobalIgnoreClassProperty(Analyzer3DDomain, "TAction", "Category");
    TP_GlobalIgnoreClassProperty(Analyzer3DDomain, "TControl", "HelpKeyword");
    TP_GlobalIgnoreClassProperty(Analyzer3DDomain, "TNotebook", "Pages");
    TP_GlobalIgnoreClassProperty(Analyzer3DDomain, "TComboBox", "Items");
}

} // namespace

extern "C" {

// Only the owner is read: the type arrives later with command 102.
TComInstrument* _CreateInstrument(TComponent* owner, std::uint32_t /*type*/) {
    auto* form = new TForm_Fennic3D(owner);
    form->SetMajorVersion(Fennic3DMajorVersion);
    form->SetMinorVersion(Fennic3DMinorVersion);
    return form;
}

// Compared unsigned, so a negative index is past the end as well.
std::int32_t _GetInstrument(std::int32_t index) {
    if (static_cast<std::uint32_t>(index) >= std::size(Fennic3DTypes))
        return -1;
    return Fennic3DTypes[index];
}

std::int32_t _GetMajorVersion(std::int32_t /*index*/) {
    return Fennic3DMajorVersion;
}

std::int32_t _GetMinorVersion(std::int32_t /*index*/) {
    return Fennic3DMinorVersion;
}

} // extern "C"
