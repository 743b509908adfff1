// The bus dialog: connects the system to the ADAM bus, shows the bus log,
// scans a range of addresses for modules, lists the modules found and
// changes the address of a module. Modeless; everything runs on the
// user-interface thread, bus commands go through the bus's task queue.
#pragma once

#include "ADAM4000.h"

#include "Controls.h"

#include <vector>

class TButton;
class TComboBox;
class TGroupBox;
class TImage;
class TLabel;
class TMemo;
class TPanel;
class TStringGrid;
class TForm_ADAM4000;

// Kinds of the dialog's bus commands.
namespace AdamDialogCommand {
constexpr int Scan = 1;
constexpr int Change = 2;
constexpr int Probe = 3;
} // namespace AdamDialogCommand

class ComTaskFormAdamT : public ADAMComTaskT {
public:
    ComTaskFormAdamT(TForm_ADAM4000* dialog, int kind, int address)
        : kind(kind), address(address), dialog(dialog) {}
    // Reports to the dialog unless cancelled.
    void HandBack() override;

    int kind;
    int address; // the scanned address; 0 for the other kinds
    TForm_ADAM4000* dialog;
};

class TForm_ADAM4000 : public TForm {
public:
    // owner: the window that gets the dialog's messages (the output manager).
    explicit TForm_ADAM4000(TComponent* AOwner);
    ~TForm_ADAM4000() override;
    UnicodeString ClassName() const override { return "TForm_ADAM4000"; }

    void Localize();
    // Shows the connection state and the modules of the bus map.
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void Button_CloseClick(TObject* Sender);
    void Button_ConnectClick(TObject* Sender);
    void Button_SearchClick(TObject* Sender);
    void Button_AddrChangeClick(TObject* Sender);
    // Evaluates a handed-back task: 0; -105 for a probe or change answer
    // that is not the dialog's own task.
    int FlagComResult(ComTaskFormAdamT* task);
    // Fills the source and destination address lists from the grid; 0.
    int FillAddresses();

    // Whether a scan is running (tasks out).
    bool IsScanning() const;
    int GetScanSize() const { return ScanSize; }

    TGroupBox* GroupBox_Connection;
    TPanel* Panel_Images;
    TImage* Image_Connected;
    TImage* Image_Unconnected;
    TButton* Button_Connect;
    TLabel* Label_Connection;
    TMemo* Memo_Log;
    TButton* Button_Close;
    TGroupBox* GroupBox_Modules;
    TButton* Button_Search;
    TLabel* Label_Max;
    TComboBox* ComboBox_AdressRange;
    TLabel* Label_Addresses;
    TStringGrid* StringGrid_Modules;
    TComboBox* ComboBox_SrcAddr;
    TButton* Button_AddrChange;
    TComboBox* ComboBox_DstAddr;

private:
    void SetPlaceholder(int row);
    void AddressControlsBack();
    void FinishScanTask(ComTaskFormAdamT* task);

    ADAM4000T* Bus = nullptr;
    AnsiString ConnectCaption;
    int ScanSize = 0;
    bool RefreshAfterScan = false;
    std::vector<ComTaskFormAdamT*> ScanTasks;
    AnsiString ChangeType;
    int ChangeSource = -1;
    int ChangeTarget = -1;
    ComTaskFormAdamT* ProbeTask = nullptr;  // owned
    ComTaskFormAdamT* ChangeTask = nullptr; // owned
};
