// The plug-in's exports: the manager loads the module, lists the two
// instrument types of the analyzer with 3D views and creates its windows.
#include "Fennic3DForm.h"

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
__attribute__((visibility("default"))) TComInstrument* _CreateInstrument(TComponent* owner,
                                                                         unsigned /*type*/) {
    auto* form = new TForm_Fennic3D(owner);
    form->SetMajorVersion(Fennic3DMajorVersion);
    form->SetMinorVersion(Fennic3DMinorVersion);
    return form;
}

// Compared unsigned, so a negative index is past the end as well.
__attribute__((visibility("default"))) int _GetInstrument(unsigned index) {
    if (index >= std::size(Fennic3DTypes))
        return -1;
    return Fennic3DTypes[index];
}

__attribute__((visibility("default"))) int _GetMajorVersion(int /*index*/) {
    return Fennic3DMajorVersion;
}

__attribute__((visibility("default"))) int _GetMinorVersion(int /*index*/) {
    return Fennic3DMinorVersion;
}

} // extern "C"
