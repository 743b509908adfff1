// The plug-in's exports: the manager loads the module, lists the order
// analyzer's two instrument types and creates order analyzer windows.
#include "FennicSpeedForm.h"

#include "Translate.h"

#include <iterator>

namespace {

// Properties the window translation leaves alone, set once when the module
// is loaded.
__attribute__((constructor)) void FennicSpeedAttach() {
    TP_GlobalIgnoreClassProperty(SpeedDomain, "TAction", "Category");
    TP_GlobalIgnoreClassProperty(SpeedDomain, "TControl", "HelpKeyword");
    TP_GlobalIgnoreClassProperty(SpeedDomain, "TNotebook", "Pages");
    TP_GlobalIgnoreClassProperty(SpeedDomain, "TComboBox", "Items");
}

} // namespace

extern "C" {

// Only the owner is read: the type arrives later with command 102.
__attribute__((visibility("default"))) TComInstrument* _CreateInstrument(TComponent* owner,
                                                                         unsigned /*type*/) {
    auto* form = new TForm_FennicSpeed(owner);
    form->SetMajorVersion(FennicSpeedMajorVersion);
    form->SetMinorVersion(FennicSpeedMinorVersion);
    return form;
}

// Compared unsigned, so a negative index is past the end as well.
__attribute__((visibility("default"))) int _GetInstrument(unsigned index) {
    if (index >= std::size(FennicSpeedTypes))
        return -1;
    return FennicSpeedTypes[index];
}

__attribute__((visibility("default"))) int _GetMajorVersion(int /*index*/) {
    return FennicSpeedMajorVersion;
}

__attribute__((visibility("default"))) int _GetMinorVersion(int /*index*/) {
    return FennicSpeedMinorVersion;
}

} // extern "C"
