/*
 * Puts an alarm state, and values where enabled, on a large on-screen sign by handing each one to
 * the form that the constructor creates.
 */
#include "OutputLight.h"

#include "FormLight.h"
#include "Gettext.h"

OutputLightT::OutputLightT(TForm* owner)
    : OutputWithPanelT(owner, OutputKind::Light, dgettext(OutputTextDomain, "Großanzeige")) {
    Valid = true;
    Panel = new TForm_Light(nullptr);
}

TForm_Light* OutputLightT::GetPanel() const {
    return static_cast<TForm_Light*>(Panel);
}

int OutputLightT::ShowSettings() {
    // The base only shows, raises and expands the panel, so a minimised sign is restored first.
    if (Panel->WindowState() == wsMinimized)
        Panel->SetWindowState(wsNormal);
    return OutputWithPanelT::ShowSettings();
}

int OutputLightT::SetAppCapabilities(bool values, bool states, bool third) {
    OutputGenericT::SetAppCapabilities(values, states, third);
    GetPanel()->SetShowValues(values);
    return 0;
}

int OutputLightT::PanelState(int state) {
    return GetPanel()->ShowState(state);
}

int OutputLightT::PanelValue(UnicodeString& text) {
    return GetPanel()->ShowValue(text);
}
