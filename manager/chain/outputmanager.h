// The output manager window ("Ereignismelder"): owns every event reporter of
// the workspace, shows them in a tree grouped by kind, creates and deletes
// them from a context menu, opens their settings and the settings of the
// devices behind them, switches all of them on and off together, hands the
// reporters not in use to the instruments, and writes and reads them in
// workspaces. Reporters, their panels and the device dialogs talk back with
// WM_USER+1 requests (HandleRequest).
//
// Everything runs on the main thread; the reporters' worker threads reach
// the window only through window messages.
#pragma once

#include "ComCtrls.h"
#include "Controls.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

class OutputGenericT;
class TMemIniFile;
class TMenuItem;
class TPopupMenu;
class TSpeedButton;
class TStringList;
class TTreeNode;
class TTreeView;
class VAZInput;

// What the output manager needs of the main window and the instrument
// manager. The manager works without one (nothing is sent then).
class OutManagerHostT {
public:
    virtual ~OutManagerHostT() = default;
    // TForm_InsManager::SendToAllInstruments: 107 with the vector of free
    // reporters, 318 with no argument.
    virtual int SendToAllInstruments(int code, void* arg) = 0;
    // VrPowerButton_OutpStartStop: caption and light.
    virtual void SetOutputsButton(bool active, const UnicodeString& caption) = 0;
    // Places the manager window above the main window.
    virtual int PlaceManagerWindow(TForm* window, bool force) = 0;
    // The manager window moved (WM_MOVE).
    virtual void ManagerWindowMoved(TForm* window) = 0;
    // The window was closed: SpeedButton_Outputs up and its remembered
    // state released.
    virtual void OutputsWindowClosed() = 0;
    // Whether the user has chosen a language yet (first translation while
    // not, retranslation afterwards).
    virtual bool IsLanguageChosen() = 0;
};

class TForm_OutManager : public TForm {
public:
    // One reporter kind; index = the kind number (entry 0 unused).
    struct OutputTypeT {
        UnicodeString Name;
        int ImageIndex = -1;
        TTreeNode* Node = nullptr;
        int Counter = 0;
    };
    // One reporter of the list and the node that shows it (null while the
    // filter hides it).
    struct OutputInfo {
        std::unique_ptr<OutputGenericT> Output;
        TTreeNode* Node = nullptr;
    };
    // One free channel offered under "Neuer Melder von ...".
    struct AdamOutputInfoT {
        AnsiString Type;
        int Address = 0;
        int Channel = 0;
    };

    static constexpr int KindCount = 5;
    static constexpr int AdamAddresses = 100;

    explicit TForm_OutManager(TComponent* AOwner, OutManagerHostT* host = nullptr);
    ~TForm_OutManager() override;
    UnicodeString ClassName() const override { return "TForm_OutManager"; }

    // The start hook of the main window's start timer; does nothing.
    void Start();
    // The channel inputs of a front end that was just opened. No reporter
    // depends on a channel, so nothing changes; 0.
    int OnInputsAdded(const std::vector<VAZInput*>& inputs);
    void TranslateForm();
    void SetStayOnTop(TFormStyle style);
    void CloseDialogWhenDisabled();

    int StartAllOutputs();
    int StopAllOutputs();
    bool AreOutputsRunning() const { return running_; }

    // Kind 1 to 4 with settings lines (or none): 0; -100 for another kind.
    int CreateOutput(int kind, TStringList* settings);
    // Deletes the reporter behind the node: 0.
    int DeleteOutput(TTreeNode* node);
    // Appends every reporter of a kind that is not in use, in list order; 0.
    int GetOutputList(std::vector<OutputGenericT*>& outputs);
    // Command 107 with the free reporters to all instruments.
    void SendOutputList();
    // An instrument took, released or switched the reporter (request 16): 0.
    int OutputStateChanged(OutputGenericT* output);
    void RenumberOutputs();
    // -105 while refreshing is held off (during start and stop); else 0.
    int RefreshTree();
    // -100 for a reporter the manager does not hold; else 0.
    int UpdateOutputNode(OutputGenericT* output);

    // Workspace sections "General"/"Outputs", "Output_<i>" and "Outputs".
    int SaveOutputs(TMemIniFile* ini);
    // skipped, when given, takes the counts that the reporters refused to
    // take from their sections, each as "[section] key=value".
    int LoadOutputs(TMemIniFile* ini, std::vector<UnicodeString>* skipped = nullptr);
    // The WM_USER+1 requests: code in wParam, argument in lParam.
    LRESULT HandleRequest(WPARAM code, LPARAM argument);
    int CheckValidityOfKind(int kind);
    int CheckAdamModule(int address);
    int NotifyAdamPanels();
    // The first address (0 to 99) with a clear bit below count: 0 and that
    // address and channel; -105 when none; -100 for a count of 32 or more.
    int FindFreeAdamChannel(int count, int& address, int& channel) const;

    // Event handlers of the form.
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void SpeedButton_Click(TObject* Sender);
    void TreeView_OutputsContextPopup(TObject* Sender, TPoint MousePos, bool& Handled);
    void TreeView_OutputsMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                   int Y);
    void TreeView_OutputsDblClick(TObject* Sender);
    void TreeView_OutputsCollapsing(TObject* Sender, TTreeNode* Node, bool& AllowCollapse);
    void TreeView_OutputsExpanding(TObject* Sender, TTreeNode* Node, bool& AllowExpansion);
    void TreeView_OutputsCustomDrawItem(TTreeView* Sender, TTreeNode* Node, TCustomDrawState State,
                                        bool& DefaultDraw);
    void MenuItem_NewOutputClick(TObject* Sender);
    void MenuItem_PropsClick(TObject* Sender);
    void MenuItem_DeleteOutputClick(TObject* Sender);

    void Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

    // The reporter kind a top-level node stands for; 0 for other nodes.
    int KindOfNode(const TTreeNode* node) const;
    const OutputTypeT& OutputType(int kind) const { return types_[kind]; }
    const std::list<OutputInfo>& Outputs() const { return outputs_; }
    // The channel-use map of the digital outputs (100 masks).
    std::uint32_t* AdamMap() { return adamMap_.get(); }
    const std::vector<AdamOutputInfoT>& AdamOffers() const { return adamOffers_; }

    TTreeView* TreeView_Outputs;
    TSpeedButton* SpeedButton_AllOn;
    TSpeedButton* SpeedButton_OnlineOnly;
    TSpeedButton* SpeedButton_ActiveOnly;
    TPopupMenu* PopupMenu_Outputs;
    TMenuItem* MenuItem_Props;
    TMenuItem* MenuItem_NewOutput;
    TMenuItem* MenuItem_NewOutputFrom;
    TMenuItem* MenuItem_DeleteOutput;

    // The device dialog that is open (it disables the window), or null.
    TForm* OpenDialog = nullptr;

    // The library exports the workspace's mail settings go through; tests
    // put their own in.
    using OutputConfigFn = int (*)(TStringList*);
    OutputConfigFn GetConfigFn;
    OutputConfigFn SetConfigFn;

private:
    // 3 invalid, 0 not in use, 2 running, 1 in use and not running.
    static int StateLevel(OutputGenericT* output);
    int FilterLevel() const;
    bool IsShown(OutputGenericT* output) const { return StateLevel(output) >= FilterLevel(); }
    OutputInfo* FindInfo(const OutputGenericT* output);
    OutputGenericT* OutputOfNode(const TTreeNode* node) const;
    void DestroyAllOutputs();
    // Clears the map bit of a digital output that is about to go.
    void ReleaseAdamChannel(OutputGenericT* output);
    void BuildAdamOffers();
    void ClearNewFromMenu();
    void CreateAdamOutput(const AnsiString& type, int address, int channel);
    // Selects the last reporter's node and opens its settings.
    void OpenLastOutput();
    void TellTransmitterDialog(bool teachAllowed);
    bool TextMissed(int x, int y) const;
    void SetPowerButton(bool active, const char* caption);

    OutManagerHostT* host_;
    OutputTypeT types_[KindCount];
    std::list<OutputInfo> outputs_;
    std::unique_ptr<std::uint32_t[]> adamMap_;
    std::vector<AdamOutputInfoT> adamOffers_;
    bool running_ = false;
    bool refreshAllowed_ = true;
    bool expanding_ = false;
    bool missed_ = false;
    TPoint pressPoint_{0, 0};
};

extern TForm_OutManager* Form_OutManager;
