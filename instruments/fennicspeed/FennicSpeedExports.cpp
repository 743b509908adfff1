// The plug-in's exports: the manager loads the module, lists the order
// analyzer's two instrument types and creates order analyzer windows.
#include "FennicSpeedForm.h"
#include "PluginExports.h"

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
TComInstrument* _CreateInstrument(TComponent* owner, std::uint32_t /*type*/) {
    auto* form = new TForm_FennicSpeed(owner);
    form->SetMajorVersion(FennicSpeedMajorVersion);
    form->SetMinorVersion(FennicSpeedMinorVersion);
    return form;
}

// Compared unsigned, so a negative index is past the end as well.
std::int32_t _GetInstrument(std::int32_t index) {
    if (static_cast<std::uint32_t>(index) >= std::size(FennicSpeedTypes))
        return -1;
    return FennicSpeedTypes[index];
}

std::int32_t _GetMajorVersion(std::int32_t /*index*/) {
    return FennicSpeedMajorVersion;
}

std::int32_t _GetMinorVersion(std::int32_t /*index*/) {
    return FennicSpeedMinorVersion;
}

} // extern "C"
