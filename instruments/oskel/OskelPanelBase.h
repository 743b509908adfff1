// Common ground of the oscilloscope's evaluations and panels.
#pragma once

#include "Controls.h"
#include "StdCtrls.h"
#include "UnicodeString.h"

class ConfigIOT;
class OskelChannel;
class TCanvas;
class TCursorTool;
class TForm_Oskel;
class TStringList;

// An evaluation of one channel's complete records, switched on by the
// window's evaluation choice.
class OskelEvaluationT {
public:
    void Init(OskelChannel* owner) { channel = owner; }
    void SwitchOn() {}
    void SwitchOff() {}
    void Reset() {}
    void Evaluate() {}
    void ShowResults() {}
    void UpdateChart() {}
    void AllocateBuffer() {}
    void FreeBuffer() {}
    UnicodeString GetReportText() const { return UnicodeString(); }
    void GetConfiguration(TStringList* /*list*/, const UnicodeString& /*suffix*/) const {}
    void SetConfiguration(ConfigIOT& /*config*/, const UnicodeString& /*suffix*/) {}

    OskelChannel* channel = nullptr;
    bool active = false;
    bool valid = false;
};

// Common ground of the window's panels: the owner is the window.
class OskelPanelFrame : public TFrame {
public:
    explicit OskelPanelFrame(TComponent* AOwner);
    UnicodeString ClassName() const override { return "OskelPanelFrame"; }
    TForm_Oskel* window = nullptr;
};

// Base of the x-y panels bound to the X (channel 0) and Y (channel 1)
// channels.
class OskelOrbitFrame : public OskelPanelFrame {
public:
    using OskelPanelFrame::OskelPanelFrame;
    UnicodeString ClassName() const override { return "OskelOrbitFrame"; }
    // The window binds every x-y panel through this base.
    virtual void SetChannels(OskelChannel* x, OskelChannel* y);
    OskelChannel* xChannel = nullptr;
    OskelChannel* yChannel = nullptr;
};

