// The base window of the reporters' panels: one small window per reporter
// with a display part and a settings part, its position and view kept in the
// reporter's settings lines.
#pragma once

#include "Controls.h"

class ConfigIOT;
class TStringList;

class TFormGenericOutput : public TForm {
public:
    explicit TFormGenericOutput(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFormGenericOutput"; }

    // Appends "Top=", "Left=", "Visible=" (1/0) and "Expanded=" (1/0).
    virtual void GetConfiguration(TStringList* lines);
    // Visible, Left, Top, then ExpandView or CompressView by "Expanded",
    // then moves the window back onto the desktop. The version is the
    // kinds' business.
    virtual void SetConfiguration(ConfigIOT& config, unsigned int version);
    virtual void ExpandView() {}
    virtual void CompressView() {}
    virtual void SwitchOn() {}
    virtual void SwitchOff() {}

    // The settings button of every panel: the other view.
    void Button_SettingsClick(TObject* sender);

    // -105 unless switched on, -100 for a state outside 0..2, else 0: what
    // the panels answer before they take a state.
    int AcceptState(int state) const;

    bool IsExpanded() const { return Expanded; }
    bool IsSwitchedOn() const { return SwitchedOn; }

protected:
    bool Expanded = false;
    bool SwitchedOn = false;
};
