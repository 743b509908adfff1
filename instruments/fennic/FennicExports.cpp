// The plug-in's exports: the manager loads the module, lists the analyzer's
// three instrument types and creates analyzer windows through it.
#include "FennicForm.h"
#include "PluginExports.h"

#include "Translate.h"

#include <iterator>

namespace {

// Properties the window translation leaves alone, set once when the module
// is loaded.
__attribute__((constructor)) void FennicAttach() {
    TP_GlobalIgnoreClassProperty(AnalyzerDomain, "TAction", "Category");
    TP_GlobalIgnoreClassProperty(AnalyzerDomain, "TControl", "HelpKeyword");
    TP_GlobalIgnoreClassProperty(AnalyzerDomain, "TNotebook", "Pages");
    TP_GlobalIgnoreClassProperty(AnalyzerDomain, "TComboBox", "Items");
    TP_GlobalIgnoreClassProperty(AnalyzerDomain, "TcxItemDataBinding", "ValueType");
}

} // namespace

extern "C" {

// Only the owner is read: the type arrives later with command 102.
TComInstrument* _CreateInstrument(TComponent* owner, std::uint32_t /*type*/) {
    auto* form = new TForm_Fennic(owner);
    form->SetMajorVersion(FennicMajorVersion);
    form->SetMinorVersion(FennicMinorVersion);
    return form;
}

// Compared unsigned, so a negative index is past the end as well.
std::int32_t _GetInstrument(std::int32_t index) {
    if (static_cast<std::uint32_t>(index) >= std::size(FennicTypes))
        return -1;
    return FennicTypes[index];
}

std::int32_t _GetMajorVersion(std::int32_t /*index*/) {
    return FennicMajorVersion;
}

std::int32_t _GetMinorVersion(std::int32_t /*index*/) {
    return FennicMinorVersion;
}

} // extern "C"
