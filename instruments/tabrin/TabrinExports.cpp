// The plug-in's exports: the manager loads the module, lists the data logger's
// two instrument types and creates data logger windows through it.
#include "TabrinForm.h"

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
__attribute__((visibility("default"))) TComInstrument* _CreateInstrument(TComponent* owner,
                                                                         unsigned /*type*/) {
    auto* form = new TForm_Tabrin(owner);
    form->SetMajorVersion(TabrinMajorVersion);
    form->SetMinorVersion(TabrinMinorVersion);
    return form;
}

// Compared unsigned, so a negative index is past the end as well.
__attribute__((visibility("default"))) int _GetInstrument(unsigned index) {
    if (index >= std::size(TabrinTypes))
        return -1;
    return TabrinTypes[index];
}

__attribute__((visibility("default"))) int _GetMajorVersion(int /*index*/) {
    return TabrinMajorVersion;
}

__attribute__((visibility("default"))) int _GetMinorVersion(int /*index*/) {
    return TabrinMinorVersion;
}

} // extern "C"
