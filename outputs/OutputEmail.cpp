#include "OutputEmail.h"

#include "FormEmail.h"
#include "Gettext.h"

OutputEmailT::OutputEmailT(TForm* owner)
    : OutputWithPanelT(owner, OutputKind::Email, dgettext(OutputTextDomain, "E-Mail")) {
    auto* panel = new TForm_Email(nullptr);
    Panel = panel;
    panel->SetManager(owner);
}

TForm_Email* OutputEmailT::GetPanel() const {
    return static_cast<TForm_Email*>(Panel);
}

int OutputEmailT::PanelState(int state) {
    return GetPanel()->OutputState(state);
}

int OutputEmailT::PanelValue(UnicodeString& text) {
    return GetPanel()->OutputValue(text);
}

int OutputEmailT::OutputFiles(TStringList* files) {
    return GetPanel()->OutputFiles(files);
}

bool OutputEmailT::CheckValidity() {
    if (StoreValidity(GetPanel()->CheckValidity() == 0))
        GetPanel()->SetValidity(Valid);
    return Valid;
}
