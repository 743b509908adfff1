// The gain controller: a small window listing measuring positions for the
// logging of the raw data stream. Each position is one row with a channel of
// its own: input, level gauge, gain and the amplification the gain gives.
// Switched on, every row's endpoint hangs directly under its channel's engine
// input, so that the input runs its front-end channel; switched off, the
// endpoints stay under their inputs without making them run.
//
// The window keeps no settings of its own and shows no measured values:
// nothing drives the gauges and count fields.
#pragma once

#include "ExtCtrls.h"
#include "InstrumentChannel.h"
#include "ListCtrls.h"
#include "StdCtrls.h"
#include "VAZInstrument.h"
#include "VrExtra.h"

#include <deque>

class ConfigIOT;
class TForm_HVK_Controller;
class TFrame_Signal;
class VAZEndpoint;
class VAZInput;

inline constexpr int HVKControllerType = 800;
inline constexpr int HVKControllerMajorVersion = 1;
inline constexpr int HVKControllerMinorVersion = 9;
// Rows a window takes at most.
inline constexpr int HVKControllerMaxRows = 64;

// One row's channel: the analog selection is the row's input, its one
// endpoint the row's end of the chain.
class HVK_ControllerChannelT : public InstrumentChannelT {
public:
    explicit HVK_ControllerChannelT(TForm_HVK_Controller* form);
    // Deletes the row panel; the base deletes the endpoint.
    ~HVK_ControllerChannelT() override;

    // Registers the endpoint, binds it to the window and puts a new row
    // panel at the bottom of the window's rows.
    void SetUp();
    // The engine input of the row; null without one.
    VAZInput* EngineInput() const;

    TForm_HVK_Controller* form;
    TFrame_Signal* frame = nullptr;  // owned
    VAZEndpoint* endpoint = nullptr; // owned by the base channel
};

class TForm_HVK_Controller : public TForm_VAZInstrument {
public:
    explicit TForm_HVK_Controller(TComponent* AOwner);
    ~TForm_HVK_Controller() override;

    UnicodeString ClassName() const override { return "TForm_HVK_Controller"; }

    // ---- display part ----
    TPanel* Panel_Top = nullptr;
    TLabel* Label_Mastervolume = nullptr;
    TLabel* Label_CountUnderloaded = nullptr;
    TLabel* Label_CountIO = nullptr;
    TLabel* Label_CountOverloaded = nullptr;
    TPanel* Panel_Yellow = nullptr;
    TPanel* Panel_Green = nullptr;
    TPanel* Panel_Red = nullptr;
    TButton* Button_Settings = nullptr;
    TVrPowerButton* VrPowerButton1 = nullptr;
    // ---- list part ----
    TPanel* Panel_List = nullptr;
    TPanel* Panel1 = nullptr;
    TLabel* Label_Number = nullptr;
    TLabel* Label_Channel = nullptr;
    TLabel* Label_Level = nullptr;
    TLabel* Label_Gain = nullptr;
    TButton* Button_AddPosition = nullptr;
    TScrollBox* ScrollBox_Channels = nullptr;
    // ---- brand strip ----
    TShape* Shape_CopyrightLine = nullptr;
    TPanel* Panel_Copyright = nullptr;
    TImage* Image_Brannok = nullptr;
    TVrWebLabel* VrWebLabel1 = nullptr;
    TLabel* Label_Copyright = nullptr;

    // ---- state ----
    // The rows in the order added; owned.
    std::deque<HVK_ControllerChannelT*> rows;
    // Outer height of the expanded view.
    int expandedHeight = 0;

    // ---- overrides of the base ----
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void Localize() override;
    int SetInputList24(const std::vector<VAZInput*>& inputs) override;
    void RefreshBearingDB() override {}
    int ExportData(int) override { return 0; }
    bool Synchronize() override { return false; }
    void ExitSizeMove() override {}
    void EnterSizeMove() override {}
    int ExpandView() override;
    int CompressView() override;
    int NotifyInputDescriptionChange(VAZInput*) override { return 0; }
    int NotifyOverload(VAZInput*) override { return 0; }
    int NotifyUnderload(VAZInput*) override { return 0; }
    int NotifyGainChange(VAZInput*) override { return 0; }
    int NotifyAutoRangeChange(VAZInput*) override { return 0; }
    int ReconfigureInput(VAZInput*) override { return 0; }
    int NotifyChannelValidChange(VAZInput*) override { return 0; }
    void NotifyGlobalOutputOn() override {}
    int SwitchOn() override;
    int SwitchOff() override;
    // Command 102: ActivateInputs.
    int ApplyTypeNumber(unsigned typeNumber) override;
    int ProcessEndpointData(VAZEndpoint*) override { return 0; }
    int ApplyCompany(int brand) override;
    int GetConfiguration(TStringList* list) override;
    void SetConfiguration(ConfigIOT* config, unsigned mode) override;
    void Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

    // -100 for a type other than 800.
    int ActivateInputs(int type);

    // ---- rows ----
    // Adds a row at the bottom; false when the base refuses its input.
    bool AddRow();
    // Takes the row out and deletes it; false when it is no row of the window.
    bool RemoveRow(HVK_ControllerChannelT* row);
    // The removal a row's "–" button asks for, run once its click is over.
    void RequestRowRemoval(HVK_ControllerChannelT* row);
    // Fills every row's input and gain box anew.
    void UpdateRows();
    // The outer height that shows every row below the display part.
    int ComputeExpandedHeight() const;

    // ---- published handlers ----
    void Button_SettingsClick(TObject* Sender);
    void VrPowerButton1Click(TObject* Sender);
    void Button_AddPositionClick(TObject* Sender);

private:
    void CreateControls();
};

// One row of the controller.
class TFrame_Signal : public TFrame {
public:
    static constexpr int RowWidth = 522;
    static constexpr int RowHeight = 39;

    TFrame_Signal(HVK_ControllerChannelT* channel, TForm_HVK_Controller* form);

    UnicodeString ClassName() const override { return "TFrame_Signal"; }

    TPanel* Panel_Nr = nullptr;
    TComboBox* ComboBox_Inputs = nullptr;
    TVrPowerMeter* CGauge_Level = nullptr;
    TComboBox* ComboBox_Gain = nullptr;
    TPanel* Panel_Gain = nullptr;
    TButton* Button_RemovePosition = nullptr;
    TBevel* Bevel_LowBorder = nullptr;

    // Lists the channel's inputs with the chosen one selected (none without
    // one), and one gain entry per gain step of the chosen input's front end.
    void UpdateBoxes();
    // The gain steps of the input's front end: 0 without an input or device.
    static int GainSteps(VAZInput* input);
    // The amplification of the gain step as a plain number: "1", "10" ...
    static UnicodeString AmplificationText(int step);
    // "V: " and the amplification, in both languages.
    static UnicodeString GainText(int step);

    void ComboBox_InputsChange(TObject* Sender);
    void ComboBox_GainChange(TObject* Sender);
    void Button_RemovePositionClick(TObject* Sender);

    HVK_ControllerChannelT* channel;
    TForm_HVK_Controller* form;

private:
    void UpdateGainBox();
};
