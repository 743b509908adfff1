/*
 * Keeps the position, visibility and expanded view that the output panels share, and checks a
 * state before a panel takes it. Loading calls the virtual view methods, so a derived panel must
 * have its controls built by then.
 */
#include "FormOutputGeneric.h"

#include "Classes.h"
#include "Formhelper.h"
#include "Inihelper.h"
#include "OutputResults.h"
#include "OutputUi.h"

using OutputUi::Flag;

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
    lines->Add("Visible=" + Flag(Visible()));
    lines->Add("Expanded=" + Flag(Expanded));
}

void TFormGenericOutput::SetConfiguration(ConfigIOT& config, unsigned int) {
    SetVisible(config.Read("Visible", false));
    SetLeft(config.Read("Left", 0));
    SetTop(config.Read("Top", 0));
    if (config.Read("Expanded", false))
        ExpandView();
    else
        CompressView();
    // Comes last, because switching the view may change the window's size.
    CorrectFormPosition(this);
}

int TFormGenericOutput::AcceptState(int state) const {
    if (!SwitchedOn)
        return OutputResult::kNotReady;
    // The switched-on test comes first, so state 7 on a panel that is off answers kNotReady, not
    // kBadArgument.
    if (state < OutputAlarmState::OK || state > OutputAlarmState::Alarm)
        return OutputResult::kBadArgument;
    return 0;
}

void TFormGenericOutput::Button_SettingsClick(TObject*) {
    if (Expanded)
        CompressView();
    else
        ExpandView();
}
