// The plug-in's exports: the manager loads the module, lists the recorder's
// three instrument types and creates recorder windows through it.
#include "RivloForm.h"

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
__attribute__((visibility("default"))) TComInstrument* _CreateInstrument(TComponent* owner,
                                                                         unsigned /*type*/) {
    auto* form = new TForm_Rivlo(owner);
    form->SetMajorVersion(RivloMajorVersion);
    form->SetMinorVersion(RivloMinorVersion);
    return form;
}

// Compared unsigned, so a negative index is past the end as well.
__attribute__((visibility("default"))) int _GetInstrument(unsigned index) {
    if (index >= std::size(RivloTypes))
        return -1;
    return RivloTypes[index];
}

__attribute__((visibility("default"))) int _GetMajorVersion(int /*index*/) {
    return RivloMajorVersion;
}

__attribute__((visibility("default"))) int _GetMinorVersion(int /*index*/) {
    return RivloMinorVersion;
}

} // extern "C"
