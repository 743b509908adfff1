// The base of the step panels in the window's procedure list. The workflow
// items tell it every change through these operations; the panel kinds
// override what they show.
#pragma once

#include "Controls.h"

class ProcedureItemT;

class TFrame_SidePanel : public TFrame {
public:
    explicit TFrame_SidePanel(TComponent* AOwner) : TFrame(AOwner) {}
    UnicodeString ClassName() const override { return "TFrame_SidePanel"; }

    virtual void Show() { SetVisible(true); }
    virtual void Hide() { SetVisible(false); }
    virtual void CaptionChanged() {}
    virtual void StateChanged() {}
    virtual void Lock() {}
    virtual void Unlock() {}
    virtual void UpdateSettings() {}
    virtual void UnitsChanged() {}
    virtual void SetItem(ProcedureItemT* item) { Item = item; }

    // The item whose state the panel shows; not owned.
    ProcedureItemT* Item = nullptr;
};
