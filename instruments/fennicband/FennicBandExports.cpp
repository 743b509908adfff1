// The plug-in's exports: the manager loads the module, lists the band
// analyzer's instrument type and creates band analyzer windows.
#include "FennicBandForm.h"

#include "Translate.h"

namespace {

// Properties the window translation leaves alone, set once when the module
// is loaded.
__attribute__((constructor)) void FennicBandAttach() {
    TP_GlobalIgnoreClassProperty(BandDomain, "TAction", "Category");
    TP_GlobalIgnoreClassProperty(BandDomain, "TControl", "HelpKeyword");
    TP_GlobalIgnoreClassProperty(BandDomain, "TNotebook", "Pages");
    TP_GlobalIgnoreClassProperty(BandDomain, "TComboBox", "Items");
}

} // namespace

extern "C" {

// Only the owner is read: the type arrives later with command 102.
__attribute__((visibility("default"))) TComInstrument* _CreateInstrument(TComponent* owner,
                                                                         unsigned /*type*/) {
    auto* form = new TForm_FennicBand(owner);
    form->SetMajorVersion(FennicBandMajorVersion);
    form->SetMinorVersion(FennicBandMinorVersion);
    return form;
}

__attribute__((visibility("default"))) int _GetInstrument(unsigned index) {
    return index == 0 ? FennicBandType : -1;
}

__attribute__((visibility("default"))) int _GetMajorVersion(int /*index*/) {
    return FennicBandMajorVersion;
}

__attribute__((visibility("default"))) int _GetMinorVersion(int /*index*/) {
    return FennicBandMinorVersion;
}

} // extern "C"
