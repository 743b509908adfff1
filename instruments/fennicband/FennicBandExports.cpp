// The plug-in's exports: the manager loads the module, lists the band
// analyzer's instrument type and creates band analyzer windows.
#include "FennicBandForm.h"
#include "PluginExports.h"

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
TComInstrument* _CreateInstrument(TComponent* owner, std::uint32_t /*type*/) {
    auto* form = new TForm_FennicBand(owner);
    form->SetMajorVersion(FennicBandMajorVersion);
    form->SetMinorVersion(FennicBandMinorVersion);
    return form;
}

std::int32_t _GetInstrument(std::int32_t index) {
    return index == 0 ? FennicBandType : -1;
}

std::int32_t _GetMajorVersion(std::int32_t /*index*/) {
    return FennicBandMajorVersion;
}

std::int32_t _GetMinorVersion(std::int32_t /*index*/) {
    return FennicBandMinorVersion;
}

} // extern "C"
