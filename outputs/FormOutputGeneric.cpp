#include "FormOutputGeneric.h"

#include "Classes.h"
#include "Formhelper.h"
#include "Inihelper.h"

TFormGenericOutput::TFormGenericOutput(TComponent* AOwner) : TForm(AOwner) {
    SetName("FormGenericOutput");
    SetCaption("FormGenericOutput");
    SetClientWidth(562);
    SetClientHeight(301);
}

void TFormGenericOutput::GetConfiguration(TStringList* lines) {
    if (lines == nullptr)
        return;
    lines->Add("Top=" + IntToStr(Top()));
    lines->Add("Left=" + IntToStr(Left()));
    lines->Add(UnicodeString("Visible=") + (Visible() ? "1" : "0"));
    lines->Add(UnicodeString("Expanded=") + (Expanded ? "1" : "0"));
}

void TFormGenericOutput::SetConfiguration(ConfigIOT& config, unsigned int) {
    SetVisible(config.Read("Visible", false));
    SetLeft(config.Read("Left", 0));
    SetTop(config.Read("Top", 0));
    if (config.Read("Expanded", false))
        ExpandView();
    else
        CompressView();
    CorrectFormPosition(this);
}
