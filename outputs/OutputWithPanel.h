// What every reporter kind shares: one panel of its own (a TFormGenericOutput
// descendant, owned) that follows the reporter's switching, settings, name,
// states and values. The kinds supply the panel and how a changed state (and,
// where they show them, a value) reaches it.
#pragma once

#include "OutputGeneric.h"

class TFormGenericOutput;

class OutputWithPanelT : public OutputGenericT {
public:
    // Deactivates an active reporter, then frees the panel.
    ~OutputWithPanelT() override;

    // The full name first, then initialised.
    int Init() override;
    // The base; when it succeeds and the reporter runs, the panel's SwitchOn.
    int Activate() override;
    // The base; when it succeeds, the panel's SwitchOff.
    int Deactivate() override;
    // The base; on success the full name again.
    int SetEnumIndex(int index) override;
    // The base lines, then the panel's.
    void GetConfiguration(TStringList* lines) override;
    // The base, then the panel's with the same version.
    void SetConfiguration(ConfigIOT& config, unsigned int version) override;
    // Shows the panel, brings it to the front and expands it; 0.
    int ShowSettings() override;
    // The base's errors are returned, an unchanged state gives 0 without
    // further action, and only a changed state reaches the panel.
    int OutputState(int state) override;
    // The base's errors are returned; else the panel's answer.
    int OutputValue(UnicodeString& text) override;
    // The base, then the panel's caption = the full name.
    void CreateFullName() override;

protected:
    // Kind and its (translated) name, full name and kind name. The derived
    // constructor creates the panel.
    OutputWithPanelT(TForm* owner, int kind, const UnicodeString& name);

    // A changed state for the panel; its result is OutputState's.
    virtual int PanelState(int state) = 0;
    // A value for the panel; its result is OutputValue's. Panels that show
    // no values keep the base's 0.
    virtual int PanelValue(UnicodeString& text);

    // Stores the valid flag; true when it changed (the kind then tells its
    // panel).
    bool StoreValidity(bool valid);

    TFormGenericOutput* Panel = nullptr; // owned
};
