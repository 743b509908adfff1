/*
 * Drives a dialog that scans an ADAM bus, lists the modules found and moves a module to another
 * address. Each bus command is a task that ProcessTask queues and that returns through HandBack to
 * FlagComResult, where its kind decides what follows. A scan sends one task per address and fills
 * the grid and the device map as answers arrive. An address change takes two tasks: a probe of the
 * target address, then, if nothing answers, the change itself. The address lists are built from
 * the grid, so FillAddresses has to run after its rows change.
 */
#include "FormADAM4000.h"

#include "Classes.h"
#include "ExtCtrls.h"
#include "Gettext.h"
#include "Grids.h"
#include "ListCtrls.h"
#include "OutputExports.h"
#include "OutputGeneric.h"
#include "OutputResults.h"
#include "OutputUi.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "Translate.h"
#include "Windows.h"

using namespace OutputResult;
using namespace OutputUi;

namespace {

constexpr WPARAM kRequestComResult = 18;
constexpr LPARAM kAllAdamAddresses = 0x400FF;
// Addresses 0 to 99 can be changed or chosen as a target, even though a scan may cover 256.
constexpr int kChangeAddresses = 100;
// Besides being shown, this text marks the placeholder row: FillAddresses compares row 1 with it
// to tell that no module was found.
const char* const kNoModuleType = "????";

} // namespace

void ComTaskFormAdamT::HandBack() {
    // The cancel flag is tested before the dialog is used, because the dialog may be gone by then.
    // FlagComResult deletes a scan task, so no member may be touched after the call.
    if (!IsCancelled() && dialog != nullptr)
        dialog->FlagComResult(this);
}

TForm_ADAM4000::TForm_ADAM4000(TComponent* AOwner) : TForm(AOwner) {
    SetName("Form_ADAM4000");
    SetCaption("Einstellungen für das ADAM-Netzwerk");
    BorderStyle = bsDialog;
    SetClientWidth(343);
    SetClientHeight(528);

    const auto combo = [this](TWinControl* parent, const char* name, int x, int y, int width) {
        auto* c = Make<TComboBox>(this, parent, name, x, y, width, 21);
        c->SetStyle(csDropDownList);
        return c;
    };

    GroupBox_Connection = Make<TGroupBox>(this, this, "GroupBox_Connection", 8, 8, 327, 250,
                                          " Verbindung zum ADAM-Netzwerk ");
    Panel_Images = Make<TPanel>(this, GroupBox_Connection, "Panel_Images", 8, 20, 311, 40, "");
    Image_Connected = Make<TImage>(this, Panel_Images, "Image_Connected", 0, 0, 311, 40);
    Image_Unconnected = Make<TImage>(this, Panel_Images, "Image_Unconnected", 0, 0, 311, 40);

    Button_Connect = Make<TButton>(this, GroupBox_Connection, "Button_Connect", 8, 66, 313, 29, "");
    Button_Connect->OnClick = [this](TObject* s) { Button_ConnectClick(s); };
    Label_Connection = Make<TLabel>(this, GroupBox_Connection, "Label_Connection", 8, 74, 65, 13,
                                    "Verbindung zum ADAM-Netzwerk hergestellt.");

    Memo_Log = Make<TMemo>(this, GroupBox_Connection, "Memo_Log", 8, 102, 311, 140);
    Memo_Log->ReadOnly = true;
    Memo_Log->ScrollBars = ssVertical;

    GroupBox_Modules = Make<TGroupBox>(this, this, "GroupBox_Modules", 8, 262, 327, 226,
                                       " Gefundene Ausgabemodule im ADAM-Netzwerk ");
    GroupBox_Modules->SetVisible(false);

    Button_Search =
        Make<TButton>(this, GroupBox_Modules, "Button_Search", 8, 20, 100, 25, "Neu scannen");
    Button_Search->OnClick = [this](TObject* s) { Button_SearchClick(s); };
    Label_Max = Make<TLabel>(this, GroupBox_Modules, "Label_Max", 120, 26, 65, 13, "max.");
    ComboBox_AdressRange = combo(GroupBox_Modules, "ComboBox_AdressRange", 150, 22, 60);
    // The entry at index i has to be 2 to the power i, because Button_SearchClick computes the
    // scan size from the index alone.
    for (const char* item :
         {"    1", "    2", "    4", "    8", "  16", "  32", "  64", "128", "256"})
        ComboBox_AdressRange->Items()->Add(item);
    Label_Addresses =
        Make<TLabel>(this, GroupBox_Modules, "Label_Addresses", 216, 26, 65, 13, "Adressen");

    StringGrid_Modules =
        Make<TStringGrid>(this, GroupBox_Modules, "StringGrid_Modules", 8, 52, 311, 130);
    // Row 0 holds the headings, so modules start at row 1. The columns are address, type and
    // channels; other methods address them by these numbers.
    StringGrid_Modules->SetColCount(3);
    StringGrid_Modules->SetRowCount(2);
    StringGrid_Modules->SetFixedCols(0);
    StringGrid_Modules->SetFixedRows(1);
    StringGrid_Modules->ColWidths[0] = 35;
    StringGrid_Modules->ColWidths[1] = 35;
    StringGrid_Modules->ColWidths[2] = 238;
    StringGrid_Modules->Options << goRowSelect;

    ComboBox_SrcAddr = combo(GroupBox_Modules, "ComboBox_SrcAddr", 8, 192, 52);
    Button_AddrChange = Make<TButton>(this, GroupBox_Modules, "Button_AddrChange", 66, 190, 196, 25,
                                      "--- Adresse ändern auf --->");
    Button_AddrChange->OnClick = [this](TObject* s) { Button_AddrChangeClick(s); };
    ComboBox_DstAddr = combo(GroupBox_Modules, "ComboBox_DstAddr", 268, 192, 51);

    Button_Close = Make<TButton>(this, this, "Button_Close", 134, 496, 75, 25, "Schließen");
    Button_Close->Default = true;
    Button_Close->OnClick = [this](TObject* s) { Button_CloseClick(s); };

    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    Localize();
    ComboBox_AdressRange->SetItemIndex(1);
    // Each address change reuses these two tasks, while a scan creates one task per address. One
    // pair is enough because the address controls stay locked while a change is under way.
    ProbeTask = new ComTaskFormAdamT(this, AdamDialogCommand::Probe, 0);
    ChangeTask = new ComTaskFormAdamT(this, AdamDialogCommand::Change, 0);
    DoCreate();
}

TForm_ADAM4000::~TForm_ADAM4000() {
    // The bus logs into the lines of Memo_Log, which go away with this dialog.
    if (Bus != nullptr)
        Bus->SetExternLog(nullptr);
    // Tasks still out are destroyed by the bus when they come back.
    for (ComTaskFormAdamT* task : ScanTasks)
        ComTaskT::Release(task);
    ScanTasks.clear();
    ComTaskT::Release(ProbeTask);
    ComTaskT::Release(ChangeTask);
}

void TForm_ADAM4000::Localize() {
    TranslateComponent(this, OutputTextDomain);
    // Grid cells are no translatable property: the headings are set here.
    StringGrid_Modules->Cells[0][0] = Tr("Adr.");
    StringGrid_Modules->Cells[1][0] = Tr("Typ");
    StringGrid_Modules->Cells[2][0] = Tr("Ausgänge");
    ConnectCaption = AnsiString(Tr("Verbinde ") + "Pexaro" + Tr(" mit ADAM-Netzwerk"));
}

bool TForm_ADAM4000::IsScanning() const {
    // FinishScanTask sets the slot of a finished task to null, so a pointer left over means a task
    // is still out.
    for (const ComTaskFormAdamT* task : ScanTasks)
        if (task != nullptr)
            return true;
    return false;
}

// Also serves as the refresh after connecting, after an address change and after a scan with
// errors. With the bus closed, the module group is hidden and the grid is left alone.
void TForm_ADAM4000::FormShow(TObject*) {
    GetADAM(Bus);
    if (Bus == nullptr)
        return;
    Bus->SetExternLog(&Memo_Log->Lines);

    const bool open = Bus->IsOpen();
    Image_Connected->SetVisible(open);
    Image_Unconnected->SetVisible(!open);
    GroupBox_Modules->SetVisible(open);
    ShowConnectButton(Button_Connect, open, UnicodeString(ConnectCaption));
    if (!open)
        return;

    TStringList addresses;
    TStringList types;
    const int count = Bus->GetMap(&addresses, &types);
    if (count == 0) {
        Button_AddrChange->SetEnabled(false);
        return;
    }
    StringGrid_Modules->SetRowCount(count + 1);
    for (int i = 0; i < count; ++i) {
        const AnsiString type(types[i]);
        StringGrid_Modules->Cells[0][i + 1] = addresses[i];
        StringGrid_Modules->Cells[1][i + 1] = types[i];
        StringGrid_Modules->Cells[2][i + 1] = IntToStr(Bus->GetTypeNumChannels(type)) + " " +
                                              UnicodeString(Bus->GetTypeFeature(type));
    }
    FillAddresses();
}

void TForm_ADAM4000::FormClose(TObject*, TCloseAction& Action) {
    CloseDialog(this, Action);
}

void TForm_ADAM4000::Button_CloseClick(TObject*) {
    Close();
}

void TForm_ADAM4000::Button_ConnectClick(TObject*) {
    GetADAM(Bus);
    if (Bus != nullptr)
        Bus->Open(true);
    // The result of Open is not evaluated; FormShow asks IsOpen and shows the state reached.
    FormShow(this);
}

void TForm_ADAM4000::SetPlaceholder(int row) {
    StringGrid_Modules->Cells[1][row] = kNoModuleType;
    StringGrid_Modules->Cells[2][row] = Tr("Kein Modul gefunden");
}

void TForm_ADAM4000::Button_SearchClick(TObject*) {
    GetADAM(Bus);
    if (Bus == nullptr || !Bus->IsOpen())
        return;
    // Locked until the highest address has reported, since another scan would overwrite the task
    // pointers of this one.
    Button_Search->SetEnabled(false);
    Bus->ClearDeviceMap();
    ScanTasks.clear();
    StringGrid_Modules->SetRowCount(2);
    StringGrid_Modules->Cells[0][1] = "";
    SetPlaceholder(1);
    RefreshAfterScan = false;
    const int index = ComboBox_AdressRange->ItemIndex();
    // Index 4 gives 1 << 4 = 16 addresses, 0 to 15. Without a selection only address 0 is scanned.
    ScanSize = 1 << (index < 0 ? 0 : index);
    // All slots exist before the first task goes out, because a refused task is finished inside
    // the loop and looks up its slot.
    ScanTasks.assign(static_cast<std::size_t>(ScanSize), nullptr);
    for (int a = 0; a < ScanSize; ++a) {
        auto* task = new ComTaskFormAdamT(this, AdamDialogCommand::Scan, a);
        task->command = ADAMNameRequest(a);
        task->answerLength = 20;
        ScanTasks[static_cast<std::size_t>(a)] = task;
        const int result = Bus->ProcessTask(task);
        if (result != 0) {
            // Refused: counts as answered, so the scan still ends.
            task->Result = result;
            // This call deletes the task, so the loop must not use it afterwards.
            FlagComResult(task);
        }
    }
}

void TForm_ADAM4000::FinishScanTask(ComTaskFormAdamT* task) {
    const int address = task->address;
    if (task->GetResult() != 0)
        RefreshAfterScan = true;
    // The last row is a spare one that shows the address just scanned. If addresses 0 to 3 are
    // scanned and only 1 answers, row 1 shows 0, then keeps module 1, and a new spare row 2 shows
    // 2 and 3.
    const int last = StringGrid_Modules->RowCount() - 1;
    StringGrid_Modules->Cells[0][last] = IntToStr(address);

    const AnsiString name = ADAMNameFromAnswer(task->answer, address);
    // An empty name and a name the bus does not know both count as no module, so the spare row
    // stays for the next address.
    const ADAMTypeT* type = name.IsEmpty() ? nullptr : Bus->GetAdamType(name);
    if (type != nullptr) {
        StringGrid_Modules->Cells[1][last] = UnicodeString(type->name);
        StringGrid_Modules->Cells[2][last] =
            IntToStr(type->channels) + " " + UnicodeString(Bus->GetTypeFeature(type->name));
        StringGrid_Modules->SetRowCount(last + 2);
        StringGrid_Modules->Cells[0][last + 1] = "";
        SetPlaceholder(last + 1);
        Bus->AddDeviceToMap(static_cast<unsigned>(address), type->name);
    }
    if (address + 1 == ScanSize) {
        // The spare row has to go before FillAddresses runs, or its address would be listed as a
        // module. With nothing found it stays, and its type text tells FillAddresses so.
        if (StringGrid_Modules->RowCount() > 2)
            StringGrid_Modules->SetRowCount(StringGrid_Modules->RowCount() - 1);
        Button_Search->SetEnabled(true);
        FillAddresses();
        SendRequest(Owner(), kRequestComResult, kAllAdamAddresses);
        if (RefreshAfterScan)
            FormShow(this);
    }
    // The slot is emptied before the delete; otherwise the destructor would release a task that no
    // longer exists.
    if (address >= 0 && address < static_cast<int>(ScanTasks.size()) &&
        ScanTasks[static_cast<std::size_t>(address)] == task)
        ScanTasks[static_cast<std::size_t>(address)] = nullptr;
    delete task;
}

void TForm_ADAM4000::AddressControlsBack() {
    Button_AddrChange->SetEnabled(true);
    ComboBox_SrcAddr->SetEnabled(true);
    ComboBox_DstAddr->SetEnabled(true);
}

int TForm_ADAM4000::FlagComResult(ComTaskFormAdamT* task) {
    if (task == nullptr)
        return kNotReady;
    switch (task->kind) {
    case AdamDialogCommand::Scan:
        FinishScanTask(task);
        return 0;
    case AdamDialogCommand::Probe: {
        if (task != ProbeTask)
            return kNotReady;
        // Only a probe that went out and got no answer lets the change go on.
        if (task->GetResult() != 0 || !task->answer.IsEmpty()) {
            AddressControlsBack();
            return 0;
        }
        // Moving address 3 to 10 gives "%030A400600". The later check relies on this layout:
        // characters 4 and 5 are the target address.
        ChangeTask->command = "%" + ADAMHex2(ChangeSource) + ADAMHex2(ChangeTarget) + "400600";
        ChangeTask->answerLength = 10;
        // The task is reused, so the result of an earlier change must not linger.
        ChangeTask->Result = 0;
        if (Bus->ProcessTask(ChangeTask) != 0)
            AddressControlsBack();
        return 0;
    }
    case AdamDialogCommand::Change: {
        if (task != ChangeTask)
            return kNotReady;
        const AnsiString& answer = task->answer;
        // For the command above, the answer has to begin with "!0A"; case does not matter. Any
        // other answer, or none, leaves map and grid unchanged.
        const UnicodeString wanted = UpperCase(UnicodeString(task->command.SubString(4, 2)));
        const bool changed = answer.Length() > 2 && answer[1] == '!' &&
                             UpperCase(UnicodeString(answer.SubString(2, 2))) == wanted;
        if (!changed) {
            AddressControlsBack();
            return 0;
        }
        // The map is corrected first, because FormShow rebuilds the grid from it. FormShow ends in
        // FillAddresses, which also unlocks the address controls.
        Bus->RemoveDeviceFromMap(ChangeSource, ChangeType);
        Bus->AddDeviceToMap(static_cast<unsigned>(ChangeTarget), ChangeType);
        FormShow(this);
        SendRequest(Owner(), kRequestComResult, kAllAdamAddresses);
        return 0;
    }
    default:
        return 0;
    }
}

int TForm_ADAM4000::FillAddresses() {
    ComboBox_SrcAddr->Items()->Clear();
    ComboBox_DstAddr->Items()->Clear();
    Button_AddrChange->SetEnabled(false);
    if (StringGrid_Modules->Cells[1][1] == kNoModuleType)
        return 0;
    bool taken[kChangeAddresses] = {};
    for (int row = 1; row < StringGrid_Modules->RowCount(); ++row) {
        // Text that is no number becomes -1 and is skipped, as are addresses from 100 up.
        const int address = StringGrid_Modules->Cells[0][row].Trim().ToIntDef(-1);
        if (address < 0 || address >= kChangeAddresses)
            continue;
        ComboBox_SrcAddr->Items()->Add(IntToStr(address));
        taken[address] = true;
    }
    // Only free addresses are offered as a target: with modules at 1 and 5, the list has 0, 2, 3,
    // 4 and 6 to 99.
    for (int a = 0; a < kChangeAddresses; ++a)
        if (!taken[a])
            ComboBox_DstAddr->Items()->Add(IntToStr(a));
    for (TComboBox* box : {ComboBox_SrcAddr, ComboBox_DstAddr}) {
        const bool any = box->Items()->Count() > 0;
        box->SetEnabled(any);
        if (any)
            box->SetItemIndex(0);
    }
    Button_AddrChange->SetEnabled(ComboBox_SrcAddr->Items()->Count() > 0 &&
                                  ComboBox_DstAddr->Items()->Count() > 0);
    return 0;
}

void TForm_ADAM4000::Button_AddrChangeClick(TObject*) {
    GetADAM(Bus);
    const int src = ComboBox_SrcAddr->ItemIndex();
    const int dst = ComboBox_DstAddr->ItemIndex();
    if (Bus == nullptr || src < 0 || dst < 0)
        return;
    ChangeSource = ComboBox_SrcAddr->Items()->Strings(src).ToIntDef(-1);
    ChangeTarget = ComboBox_DstAddr->Items()->Strings(dst).ToIntDef(-1);
    // Entry i of the source list belongs to grid row i + 1, which holds as long as FillAddresses
    // skipped no row before it.
    ChangeType = AnsiString(StringGrid_Modules->Cells[1][src + 1]);
    // The target is asked for its name first; an answer means the address is in use, and
    // FlagComResult then drops the change.
    ProbeTask->command = ADAMNameRequest(ChangeTarget);
    ProbeTask->answerLength = 10;
    ProbeTask->Result = 0;
    // Locked until the outcome is known, so that source, target and type still match the tasks on
    // their way.
    Button_AddrChange->SetEnabled(false);
    ComboBox_SrcAddr->SetEnabled(false);
    ComboBox_DstAddr->SetEnabled(false);
    if (Bus->ProcessTask(ProbeTask) != 0)
        AddressControlsBack();
}
