// The simple side panel kinds of the procedure list.
#pragma once

#include "TFrame_SidePanel.h"

class TCheckBox;
class TLabel;

// The speed check itself: no input to confirm.
class TFrame_SidePanelNoSetup : public TFrame_SidePanel {
public:
    TFrame_SidePanelNoSetup(TComponent* AOwner, TForm_Equon* window);
    UnicodeString ClassName() const override { return "TFrame_SidePanelNoSetup"; }

    // The base's work, but never closed.
    void StateChanged() override;
    void CaptionChanged() override;

    TPanel* Panel_Header = nullptr;
    TLabel* Label = nullptr;
};

// A measurement stage: its state in words and the button that discards or
// restores the measurement.
class TFrame_SidePanelMeasurement : public TFrame_SidePanel {
public:
    TFrame_SidePanelMeasurement(TComponent* AOwner, TForm_Equon* window);
    UnicodeString ClassName() const override { return "TFrame_SidePanelMeasurement"; }

    void StateChanged() override;
    void Lock() override;
    void Unlock() override;
    void CaptionChanged() override;

    // Discards a done or interrupted measurement; restores a discarded one
    // from its recorded data.
    void cxButton_LitterBinClick(TObject* Sender);
    // Image of the window's litter list on the discard button: 0 discard,
    // 1 restore.
    void SetLitterGlyph(int image);

    TPanel* Panel_Header = nullptr;
    TLabel* Label_State = nullptr;
    TBitBtn* cxButton_LitterBin = nullptr;
    int LitterGlyph = -1;
    int LitterHelpContext = 4547;
};

// A balance run itself: whether it takes part in the unbalance calculation.
class TFrame_SidePanelBalanceRun : public TFrame_SidePanel {
public:
    TFrame_SidePanelBalanceRun(TComponent* AOwner, TForm_Equon* window);
    UnicodeString ClassName() const override { return "TFrame_SidePanelBalanceRun"; }

    // A confirmed choice recalculates the run.
    void ApplyInputFinished() override;
    // Follows the input-finished flag, not the run's state.
    void StateChanged() override;
    void CaptionChanged() override;
    // Input_Finished and "UseRunForCalculation".
    void GetConfiguration(TStringList* lines, const UnicodeString& prefix) override;
    void SetConfiguration(ConfigIOT* config, const UnicodeString& prefix) override;
    // Only check runs may be reopened.
    void SetEditEnabled(bool enabled) override;

    TPanel* Panel_Header = nullptr;
    TCheckBox* CheckBox_UseRun = nullptr;
};

// The mass change of a test run or a check run: the input is confirmed on
// its main panel, so the side panel has no edit button.
class TFrame_SidePanelMassChange : public TFrame_SidePanel {
public:
    TFrame_SidePanelMassChange(TComponent* AOwner, TForm_Equon* window, int helpContext,
                               const UnicodeString& linkCaption);
    UnicodeString ClassName() const override { return "TFrame_SidePanelMassChange"; }

    void StateChanged() override {}
    void CaptionChanged() override;
    // Brings the set-up work area into view.
    void Label_LinkToCorrectionClick(TObject* Sender);

    TPanel* Panel_Header = nullptr;
    TLabel* Label_LinkToCorrection = nullptr;
    TLabel* Label_Explanation = nullptr;
};

class TFrame_SidePanelTestSetup : public TFrame_SidePanelMassChange {
public:
    TFrame_SidePanelTestSetup(TComponent* AOwner, TForm_Equon* window);
    UnicodeString ClassName() const override { return "TFrame_SidePanelTestSetup"; }
};

class TFrame_SidePanelCorrectionSetup : public TFrame_SidePanelMassChange {
public:
    TFrame_SidePanelCorrectionSetup(TComponent* AOwner, TForm_Equon* window);
    UnicodeString ClassName() const override { return "TFrame_SidePanelCorrectionSetup"; }

    // How many of the run's measures are done; the run writes it.
    TLabel* Label_Statistics = nullptr;
};
