// The channel manager's properties dialogs: one channel (description,
// calibration, coupling, high-pass, IEPE, TEDS; the digital trigger input's
// settings; the simulated signals of the training edition), one front end and
// one front-end type. All are modeless, disable the channel manager while
// shown and free themselves when closed.
#pragma once

#include "ComCtrls.h"
#include "Controls.h"
#include "ExtCtrls.h"
#include "Grids.h"
#include "ListCtrls.h"
#include "StdCtrls.h"
#include "Vr.h"

#include <cstdint>
#include <map>

class TForm_DAQManager;
class VAZInput;
class ZDDevice;
struct DeviceInfo;

class TForm_DAQChProps : public TForm {
public:
    // triggerMode: the channel node of a digital trigger input.
    TForm_DAQChProps(TForm_DAQManager* owner, bool triggerMode);
    ~TForm_DAQChProps() override;
    UnicodeString ClassName() const override { return "TForm_DAQChProps"; }

    // Fills the dialog from the channel node selected in the owner's tree and
    // shows it modelessly. Both names do the same; the training edition fills
    // its signal simulation page as well.
    void ShowChannel();
    void FillFromChannel();
    // Translation and the speed-pulse source list.
    void SetUpDialog();
    // Last calibration (date-time number, negative: unknown) into the two
    // calibration labels; the interval is 36 months.
    void ShowCalibrationState(double lastCal);
    // Writes the three sine generators and the speed pulse to the simulated
    // front end (training edition; nothing otherwise); 0.
    int ApplySignalSimulation();

    // ---- pages ----
    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabSheet_Properties = nullptr;
    TTabSheet* TabSheet_DigitalTrigger = nullptr;
    TTabSheet* TabSheet_Signalsimulation = nullptr;
    TTabSheet* TabSheet_Synthesizer = nullptr;

    // ---- "Eigenschaften" ----
    TGroupBox* GroupBox_Info = nullptr;
    TLabel* Label_DevName = nullptr;
    TLabel* Label_ChName = nullptr;
    TEdit* Edit_ChName = nullptr;
    TLabel* Label_LastCalTime = nullptr;
    TLabel* Label_CalState = nullptr;
    TLabel* Label_Coupling = nullptr;
    TLabel* Label_HP = nullptr;
    TPanel* Panel_HP = nullptr;
    TRadioButton* RadioButton_HP1_3dB = nullptr;
    TRadioButton* RadioButton_HP2_3dB = nullptr;
    TLabel* Label_IEPE = nullptr;
    TCheckBox* CheckBox_IEPE = nullptr;
    TLabel* Label_TEDS = nullptr;
    TCheckBox* CheckBox_TEDS = nullptr;

    // ---- "Triggereingang" ----
    TGroupBox* GroupBox_Trigger = nullptr;
    TLabel* Label_TriggerDevName = nullptr;
    TLabel* Label_TriggerRange = nullptr;
    // Source and polarity buttons sit on panels of their own, so that each
    // pair excludes only itself.
    TPanel* Panel_TriggerSource = nullptr;
    TRadioButton* RadioButton_TriggerSourceDigital = nullptr;
    TRadioButton* RadioButton_TriggerSourceAnalog = nullptr;
    TPanel* Panel_TriggerPolarity = nullptr;
    TRadioButton* RadioButton_TriggerLH = nullptr;
    TRadioButton* RadioButton_TriggerHL = nullptr;
    VrNumEdit* VrNumEdit_TriggerThreshold = nullptr;
    VrNumEdit* VrNumEdit_TriggerHysteresis = nullptr;

    // ---- "Signalsimulation" ----
    // Amplitudes (mV) of generators 1 to 3: 1, 3, 5; frequencies (Hz): 2, 4, 6.
    VrNumEdit* VrNumEdit1 = nullptr;
    VrNumEdit* VrNumEdit2 = nullptr;
    VrNumEdit* VrNumEdit3 = nullptr;
    VrNumEdit* VrNumEdit4 = nullptr;
    VrNumEdit* VrNumEdit5 = nullptr;
    VrNumEdit* VrNumEdit6 = nullptr;
    TComboBox* ComboBox_Speed_f = nullptr;
    VrNumEdit* VrNumEdit_SpeedPhase = nullptr;
    TLabel* Label_SimInfo = nullptr;

    TButton* Button_OK = nullptr;
    TButton* Button_Esc = nullptr;
    // Help context numbers of the controls.
    std::map<const TControl*, int> HelpContexts;

    // ---- handlers ----
    void Button_OKClick(TObject* Sender);
    void Button_EscClick(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void PageControl1Change(TObject* Sender);
    void RadioButton_HP1_3dBClick(TObject* Sender);
    void RadioButton_HP2_3dBClick(TObject* Sender);
    void RadioButton_HP_3dBChange(TObject* Sender);
    // Sender null: called by the fill step, not by the user.
    void CheckBox_IEPEClick(TObject* Sender);
    void CheckBox_TEDSClick(TObject* Sender);
    void RadioButton_TriggerSourceChange(TObject* Sender);
    void VrNumEditExit(TObject* Sender);
    void ComboBox_Speed_fChange(TObject* Sender);
    void ComboBox_Change(TObject* Sender);

    // ---- replay (IS) ----
    // The replay build's name of the fill: the selected channel node of the
    // owner's tree, shown modelessly; 0.
    int FillChannelTable();
    // Last calibration (negative: unknown) with no judgement of its age.
    void ShowCalibrationDate(double date);

    // ---- what the dialog was filled from ----
    VAZInput* Input() const { return input_; }
    DeviceInfo* DeviceRecord() const { return record_; }
    ZDDevice* Device() const;
    std::uint8_t Channel() const { return channel_; }
    bool TriggerMode() const { return triggerMode_; }
    double TriggerRangeMin() const { return triggerMin_; }
    double TriggerRangeMax() const { return triggerMax_; }

private:
    // Shows and enables a control, or hides and disables it.
    static void Offer(TControl* control, bool on);
    // The "Eigenschaften" page; false for a channel without an input (the
    // fill stops there).
    bool FillProperties(TTreeNode* typeNode, TTreeNode* deviceNode);
    void FillTrigger(TTreeNode* typeNode, TTreeNode* deviceNode);
    void FillSignalSimulation();
    // The IEPE and TEDS boxes: set (user click) and show what the front end
    // reports, or hide the box where the front end has no such switch.
    void SyncSwitchBox(TCheckBox* box, TLabel* label, TObject* sender, bool teds);

    TForm_DAQManager* manager_ = nullptr;
    bool triggerMode_ = false;
    VAZInput* input_ = nullptr;
    DeviceInfo* record_ = nullptr;
    std::uint8_t channel_ = 0;
    UnicodeString shownDescr_;
    double triggerMin_ = 0.0;
    double triggerMax_ = 0.0;
    // The program moves the high-pass buttons: their click handlers keep off.
    bool showingHP_ = false;

    // ---- replay (IS) ----
    // The trigger page from the replay device (daqreplaydialogs.cpp).
    void FillReplayTrigger(TTreeNode* typeNode, TTreeNode* deviceNode);
    // The trigger buttons and edits into the replay device.
    void ApplyReplayTrigger(bool analog, bool falling);
    // The channel's device: the input's, else the device node's.
    ZDDevice* ReplayDevice() const;
    // The threshold range of the trigger page from triggerMin_ and
    // triggerMax_.
    void ShowTriggerRange();
    // The trigger page's values, set while the page is disabled so that
    // nothing is written back to the device.
    void ShowTriggerValues(bool analog, bool falling, double threshold, double hysteresis);
};

// The device and type dialogs: a read-only two-column property grid and
// "OK".
class TForm_DAQGridProps : public TForm {
public:
    TButton* Button_OK = nullptr;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void Button_OKClick(TObject* Sender);
    // The grid's OnDrawCell: StringGrid_PropsDrawCell.
    void StringGrid_PropDrawCell(TObject* Sender, int ACol, int ARow, TRect& Rect,
                                 TGridDrawState State);

protected:
    TForm_DAQGridProps(TForm_DAQManager* owner, const char* name, const char* gridName, int rows);
    ~TForm_DAQGridProps() override;

    TForm_DAQManager* manager_ = nullptr;
    TStringGrid* grid_ = nullptr;
};

class TForm_DAQDevProps : public TForm_DAQGridProps {
public:
    explicit TForm_DAQDevProps(TForm_DAQManager* owner);
    UnicodeString ClassName() const override { return "TForm_DAQDevProps"; }

    // Fills the grid for the device node selected in the owner's tree and
    // shows the dialog modelessly; 0.
    int FillProperties();

    TStringGrid* const& StringGrid_DevProp = grid_;
};

class TForm_DAQGroupProps : public TForm_DAQGridProps {
public:
    explicit TForm_DAQGroupProps(TForm_DAQManager* owner);
    UnicodeString ClassName() const override { return "TForm_DAQGroupProps"; }

    // Fills the values for the type node selected in the owner's tree and
    // shows the dialog modelessly; 0.
    int FillProperties();

    TStringGrid* const& StringGrid_GroupProp = grid_;
};
