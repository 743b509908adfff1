#include "OutputFS20.h"

#include "FHZ1000.h"
#include "FormFS20.h"
#include "Gettext.h"
#include "OutputExports.h"

OutputFS20T::OutputFS20T(TForm* owner) : OutputGenericT(owner) {
    Kind = OutputKind::FS20;
    Name = FullName = KindName = dgettext(OutputTextDomain, "Funk-Schaltsteckdose");
    Panel = new TForm_FS20(nullptr);
    Panel->SetOwnerWindow(owner);
}

OutputFS20T::~OutputFS20T() {
    if (Active)
        Deactivate();
    Panel->Free();
}

int OutputFS20T::Init() {
    CreateFullName();
    InitStatus = 0;
    return 0;
}

int OutputFS20T::Activate() {
    const int result = OutputGenericT::Activate();
    if (result == 0 && IsRunning())
        Panel->SwitchOn();
    return result;
}

int OutputFS20T::Deactivate() {
    const int result = OutputGenericT::Deactivate();
    if (result == 0)
        Panel->SwitchOff();
    return result;
}

int OutputFS20T::SetEnumIndex(int index) {
    const int result = OutputGenericT::SetEnumIndex(index);
    if (result == 0)
        CreateFullName();
    return result;
}

void OutputFS20T::GetConfiguration(TStringList* lines) {
    OutputGenericT::GetConfiguration(lines);
    Panel->GetConfiguration(lines);
}

void OutputFS20T::SetConfiguration(ConfigIOT& config, unsigned int version) {
    OutputGenericT::SetConfiguration(config, version);
    Panel->SetConfiguration(config, version);
}

int OutputFS20T::ShowSettings() {
    Panel->Show();
    Panel->BringToFront();
    Panel->ExpandView();
    return 0;
}

int OutputFS20T::OutputState(int state) {
    const int result = OutputGenericT::OutputState(state);
    if (result < 0)
        return result;
    if (result == 1)
        return 0;
    return Panel->OutputState(state);
}

bool OutputFS20T::CheckValidity() {
    FHZ1000T* fhz = nullptr;
    GetFHZ(fhz);
    const bool valid = fhz != nullptr && fhz->IsOpen();
    if (valid != Valid) {
        Valid = valid;
        Panel->SetValidity(valid);
    }
    return Valid;
}

void OutputFS20T::CreateFullName() {
    OutputGenericT::CreateFullName();
    Panel->SetCaption(FullName);
}
