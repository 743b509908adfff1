// The base of the step panels in the window's procedure list. The workflow
// items tell it every change through these operations; the panel kinds
// override what they show.
#pragma once

#include "Controls.h"
#include "Params.h"

class ConfigIOT;
class ProcedureItemT;
class RunT;
class TBitBtn;
class TBlockingPanel;
class TCustomImageList;
class TForm_Equon;
class TFrame_RunManager;
class TFrame_Unit;
class TPanel;
class TStringList;

class TFrame_SidePanel : public TFrame {
public:
    // The window is the owner when none is given apart.
    explicit TFrame_SidePanel(TComponent* AOwner);
    TFrame_SidePanel(TComponent* AOwner, TForm_Equon* window);
    UnicodeString ClassName() const override { return "TFrame_SidePanel"; }

    // After the edit button was clicked: a finished input sets the item
    // done, an open one sets it running.
    virtual void ApplyInputFinished();
    virtual void Show() { SetVisible(true); }
    virtual void Hide() { SetVisible(false); }
    // Closed (blocking panel, glyph 0) exactly while the item is done.
    virtual void StateChanged();
    virtual void Lock() { SetEditEnabled(false); }
    virtual void Unlock() { SetEditEnabled(true); }
    // Keeps the item and its run, then shows the item's state.
    virtual void SetItem(ProcedureItemT* item);
    virtual void UpdateSettings() {}
    virtual void UnitsChanged() {}
    virtual void CaptionChanged() {}
    // Input_Finished behind the prefix.
    virtual void GetConfiguration(TStringList* lines, const UnicodeString& prefix);
    virtual void SetConfiguration(ConfigIOT* config, const UnicodeString& prefix);
    virtual void SetEditEnabled(bool enabled);

    // Inverts the input-finished flag and applies it.
    void cxButton_RunEditClick(TObject* Sender);
    // Shows glyph image (0 closed, 1 open) of the window's button icons on
    // the edit button.
    void SetEditGlyph(int image);

    TBitBtn* cxButton_RunEdit = nullptr;
    TPanel* Panel_Base = nullptr;
    TBlockingPanel* BlockingPanel = nullptr;
    // The glyph shown on the edit button: 0 closed, 1 open.
    int EditGlyph = -1;

    // None of these is owned; any may be absent in a bare model test.
    TForm_Equon* EquonWindow = nullptr;
    TFrame_RunManager* RunManager = nullptr;
    TFrame_Unit* UnitFrame = nullptr;
    RunT* BoundRun = nullptr;
    // The item whose state the panel shows.
    ProcedureItemT* Item = nullptr;
    StandaloneGUIParamT<bool> Input_Finished;
    // The help contexts of the panel and of its edit button (the stand-in
    // controls keep none).
    int HelpContext = 0;
    int EditHelpContext = 4317;

protected:
    // Keeps the blocking panel over the base, clear of the edit button.
    void Resize() override;
};
