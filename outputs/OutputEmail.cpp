#include "OutputEmail.h"

#include "FormEmail.h"
#include "Gettext.h"

OutputEmailT::OutputEmailT(TForm* owner) : OutputGenericT(owner) {
    Kind = OutputKind::Email;
    Name = FullName = KindName = dgettext(OutputTextDomain, "E-Mail");
    Panel = new TForm_Email(nullptr);
    Panel->SetManager(owner);
}

OutputEmailT::~OutputEmailT() {
    if (Active)
        Deactivate();
    Panel->Free();
}

int OutputEmailT::Init() {
    CreateFullName();
    InitStatus = 0;
    return 0;
}

int OutputEmailT::Activate() {
    const int result = OutputGenericT::Activate();
    if (result == 0 && IsRunning())
        Panel->SwitchOn();
    return result;
}

int OutputEmailT::Deactivate() {
    const int result = OutputGenericT::Deactivate();
    if (result == 0)
        Panel->SwitchOff();
    return result;
}

int OutputEmailT::SetEnumIndex(int index) {
    const int result = OutputGenericT::SetEnumIndex(index);
    if (result == 0)
        CreateFullName();
    return result;
}

void OutputEmailT::GetConfiguration(TStringList* lines) {
    OutputGenericT::GetConfiguration(lines);
    Panel->GetConfiguration(lines);
}

void OutputEmailT::SetConfiguration(ConfigIOT& config, unsigned int version) {
    OutputGenericT::SetConfiguration(config, version);
    Panel->SetConfiguration(config, version);
}

int OutputEmailT::ShowSettings() {
    Panel->Show();
    Panel->BringToFront();
    Panel->ExpandView();
    return 0;
}

int OutputEmailT::OutputState(int state) {
    const int result = OutputGenericT::OutputState(state);
    if (result < 0)
        return result;
    if (result == 1)
        return 0;
    return Panel->OutputState(state);
}

int OutputEmailT::OutputValue(UnicodeString& text) {
    const int result = OutputGenericT::OutputValue(text);
    if (result != 0)
        return result;
    return Panel->OutputValue(text);
}

int OutputEmailT::OutputFiles(TStringList* files) {
    return Panel->OutputFiles(files);
}

bool OutputEmailT::CheckValidity() {
    const bool valid = Panel->CheckValidity() == 0;
    if (valid != Valid) {
        Valid = valid;
        Panel->SetValidity(valid);
    }
    return Valid;
}

void OutputEmailT::CreateFullName() {
    OutputGenericT::CreateFullName();
    Panel->SetCaption(FullName);
}
