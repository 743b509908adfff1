// The plug-in's exports: the manager loads the module, lists the oscilloscope's
// three instrument types and creates oscilloscope windows through it.
#include "OskelForm.h"
#include "PluginExports.h"

#include "Translate.h"

#include <iterator>

namespace {

// Properties the window translation leaves alone, set once when the module
// is loaded.
__attribute__((constructor)) void OskelAttach() {
    TP_GlobalIgnoreClassProperty(ScopeDomain, "TAction", "Category");
    TP_GlobalIgnoreClassProperty(ScopeDomain, "TControl", "HelpKeyword");
    TP_GlobalIgnoreClassProperty(ScopeDomain, "TNotebook", "Pages");
    TP_GlobalIgnoreClassProperty(ScopeDomain, "TComboBox", "Items");
}

} // namespace

extern "C" {

// Only the owner is read: the type arrives later with command 102.
TComInstrument* _CreateInstrument(TComponent* owner, std::uint32_t /*type*/) {
    auto* form = new TForm_Oskel(owner);
    form->SetMajorVersion(OskelMajorVersion);
    form->SetMinorVersion(OskelMinorVersion);
    return form;
}

// Compared unsigned, so a negative index is past the end as well.
std::int32_t _GetInstrument(std::int32_t index) {
    if (static_cast<std::uint32_t>(index) >= std::size(OskelTypes))
        return -1;
    return OskelTypes[index];
}

std::int32_t _GetMajorVersion(std::int32_t /*index*/) {
    return OskelMajorVersion;
}

std::int32_t _GetMinorVersion(std::int32_t /*index*/) {
    return OskelMinorVersion;
}

} // extern "C"
