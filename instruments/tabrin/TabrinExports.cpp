// The plug-in's exports: the manager loads the module, lists the data logger's
// two instrument types and creates data logger windows through it.
#include "TabrinForm.h"
#include "PluginExports.h"

#include "Translate.h"

#include <iterator>

namespace {

// Properties the window translation leaves alone, set once when the module
// is loaded.
__attribute__((constructor)) void TabrinAttach() {
    TP_GlobalIgnoreClassProperty(LoggerDomain, "TAction", "Category");
    TP_GlobalIgnoreClassProperty(LoggerDomain, "TControl", "HelpKeyword");
    TP_GlobalIgnoreClassProperty(LoggerDomain, "TNotebook", "Pages");
    TP_GlobalIgnoreClassProperty(LoggerDomain, "TComboBox", "Items");
}

} // namespace

extern "C" {

// Only the owner is read: the type arrives later with command 102.
TComInstrument* _CreateInstrument(TComponent* owner, std::uint32_t /*type*/) {
    auto* form = new TForm_Tabrin(owner);
    form->SetMajorVersion(TabrinMajorVersion);
    form->SetMinorVersion(TabrinMinorVersion);
    return form;
}

// Compared unsigned, so a negative index is past the end as well.
std::int32_t _GetInstrument(std::int32_t index) {
    if (static_cast<std::uint32_t>(index) >= std::size(TabrinTypes))
        return -1;
    return TabrinTypes[index];
}

std::int32_t _GetMajorVersion(std::int32_t /*index*/) {
    return TabrinMajorVersion;
}

std::int32_t _GetMinorVersion(std::int32_t /*index*/) {
    return TabrinMinorVersion;
}

} // extern "C"
