#include "OutputFS20.h"

#include "FHZ1000.h"
#include "FormFS20.h"
#include "Gettext.h"
#include "OutputExports.h"

OutputFS20T::OutputFS20T(TForm* owner)
    : OutputWithPanelT(owner, OutputKind::FS20,
                       dgettext(OutputTextDomain, "Funk-Schaltsteckdose")) {
    auto* panel = new TForm_FS20(nullptr);
    Panel = panel;
    panel->SetOwnerWindow(owner);
}

TForm_FS20* OutputFS20T::GetPanel() const {
    return static_cast<TForm_FS20*>(Panel);
}

int OutputFS20T::PanelState(int state) {
    return GetPanel()->OutputState(state);
}

bool OutputFS20T::CheckValidity() {
    FHZ1000T* fhz = nullptr;
    GetFHZ(fhz);
    if (StoreValidity(fhz != nullptr && fhz->IsOpen()))
        GetPanel()->SetValidity(Valid);
    return Valid;
}
