// The plug-in's exports: the manager loads the module, learns its one
// instrument type and creates calibrator windows through it.
#include "CalibratorForm.h"
#include "PluginExports.h"

#include "Translate.h"

namespace {

// Properties the window translation leaves alone, set once when the module
// is loaded.
__attribute__((constructor)) void CalibratorAttach() {
    TP_GlobalIgnoreClassProperty(CalibratorDomain, "TAction", "Category");
    TP_GlobalIgnoreClassProperty(CalibratorDomain, "TControl", "HelpKeyword");
    TP_GlobalIgnoreClassProperty(CalibratorDomain, "TNotebook", "Pages");
}

} // namespace

extern "C" {

TComInstrument* _CreateInstrument(TComponent* owner, std::uint32_t /*type*/) {
    auto* form = new TForm_Calibrator(owner);
    form->SetMajorVersion(CalibratorMajorVersion);
    form->SetMinorVersion(CalibratorMinorVersion);
    return form;
}

std::int32_t _GetInstrument(std::int32_t index) {
    return index == 0 ? CalibratorType : -1;
}

std::int32_t _GetMajorVersion(std::int32_t /*index*/) {
    return CalibratorMajorVersion;
}

std::int32_t _GetMinorVersion(std::int32_t /*index*/) {
    return CalibratorMinorVersion;
}

} // extern "C"
