/*
 * Keeps a reporter and its panel in step. Switching, states and values go to the base class first
 * and reach the panel only when the base's result allows it. A changed state or a value then
 * travels on to the virtual PanelState or PanelValue, where the derived class displays it. The
 * derived constructor must set Panel before other methods run, since only the destructor checks it
 * for null.
 */
#include "OutputWithPanel.h"

#include "FormOutputGeneric.h"

OutputWithPanelT::OutputWithPanelT(TForm* owner, int kind, const UnicodeString& name)
    : OutputGenericT(owner) {
    Kind = kind;
    Name = FullName = KindName = name;
}

OutputWithPanelT::~OutputWithPanelT() {
    if (Panel == nullptr)
        return;
    // Deactivate still uses the panel, so it has to run before Free. Called from a destructor, it
    // resolves to this class's version, not to an override further down.
    if (Active)
        Deactivate();
    Panel->Free();
}

int OutputWithPanelT::Init() {
    CreateFullName();
    InitStatus = 0;
    return 0;
}

int OutputWithPanelT::Activate() {
    const int result = OutputGenericT::Activate();
    if (result == 0 && IsRunning())
        Panel->SwitchOn();
    return result;
}

int OutputWithPanelT::Deactivate() {
    const int result = OutputGenericT::Deactivate();
    if (result == 0)
        Panel->SwitchOff();
    return result;
}

int OutputWithPanelT::SetEnumIndex(int index) {
    const int result = OutputGenericT::SetEnumIndex(index);
    if (result == 0)
        CreateFullName();
    return result;
}

void OutputWithPanelT::GetConfiguration(TStringList* lines) {
    OutputGenericT::GetConfiguration(lines);
    Panel->GetConfiguration(lines);
}

void OutputWithPanelT::SetConfiguration(ConfigIOT& config, unsigned int version) {
    OutputGenericT::SetConfiguration(config, version);
    Panel->SetConfiguration(config, version);
}

int OutputWithPanelT::ShowSettings() {
    Panel->Show();
    Panel->BringToFront();
    Panel->ExpandView();
    return 0;
}

int OutputWithPanelT::OutputState(int state) {
    const int result = OutputGenericT::OutputState(state);
    if (result < 0)
        return result;
    if (result == 1)
        return 0;
    return PanelState(state);
}

int OutputWithPanelT::OutputValue(UnicodeString& text) {
    const int result = OutputGenericT::OutputValue(text);
    // Unlike in OutputState, a positive result of the base also goes back to the caller and keeps
    // the value from the panel.
    if (result != 0)
        return result;
    return PanelValue(text);
}

int OutputWithPanelT::PanelValue(UnicodeString&) {
    return 0;
}

void OutputWithPanelT::CreateFullName() {
    OutputGenericT::CreateFullName();
    Panel->SetCaption(FullName);
}

bool OutputWithPanelT::StoreValidity(bool valid) {
    if (valid == Valid)
        return false;
    Valid = valid;
    return true;
}
