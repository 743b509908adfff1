#include "OutputLight.h"

#include "FormLight.h"
#include "Gettext.h"

OutputLightT::OutputLightT(TForm* owner) : OutputGenericT(owner) {
    Kind = OutputKind::Light;
    Name = FullName = KindName = dgettext(OutputTextDomain, "Großanzeige");
    Valid = true;
    Panel = new TForm_Light(nullptr);
}

OutputLightT::~OutputLightT() {
    if (Active)
        Deactivate();
    Panel->Free();
}

int OutputLightT::Init() {
    CreateFullName();
    InitStatus = 0;
    return 0;
}

int OutputLightT::Activate() {
    const int result = OutputGenericT::Activate();
    if (result == 0 && IsRunning())
        Panel->SwitchOn();
    return result;
}

int OutputLightT::Deactivate() {
    const int result = OutputGenericT::Deactivate();
    if (result == 0)
        Panel->SwitchOff();
    return result;
}

int OutputLightT::SetEnumIndex(int index) {
    const int result = OutputGenericT::SetEnumIndex(index);
    if (result == 0)
        CreateFullName();
    return result;
}

void OutputLightT::GetConfiguration(TStringList* lines) {
    OutputGenericT::GetConfiguration(lines);
    Panel->GetConfiguration(lines);
}

void OutputLightT::SetConfiguration(ConfigIOT& config, unsigned int version) {
    OutputGenericT::SetConfiguration(config, version);
    Panel->SetConfiguration(config, version);
}

int OutputLightT::ShowSettings() {
    Panel->Show();
    if (Panel->WindowState() == wsMinimized)
        Panel->SetWindowState(wsNormal);
    Panel->BringToFront();
    Panel->ExpandView();
    return 0;
}

int OutputLightT::SetAppCapabilities(bool values, bool states, bool third) {
    OutputGenericT::SetAppCapabilities(values, states, third);
    Panel->SetShowValues(values);
    return 0;
}

int OutputLightT::OutputState(int state) {
    const int result = OutputGenericT::OutputState(state);
    if (result < 0)
        return result;
    if (result == 1)
        return 0;
    return Panel->ShowState(state);
}

int OutputLightT::OutputValue(UnicodeString& text) {
    const int result = OutputGenericT::OutputValue(text);
    if (result != 0)
        return result;
    return Panel->ShowValue(text);
}

void OutputLightT::CreateFullName() {
    OutputGenericT::CreateFullName();
    Panel->SetCaption(FullName);
}
