#include "FormFHZ1000PC.h"

#include "ExtCtrls.h"
#include "Gettext.h"
#include "ListCtrls.h"
#include "OutputExports.h"
#include "OutputGeneric.h"
#include "OutputUi.h"
#include "StdCtrls.h"
#include "Translate.h"

using namespace OutputUi;

namespace {

// WM_USER+1 request to the owner window.
constexpr WPARAM kRequestCheckKind = 18;
// The radio socket kind (3) in the high 16 bits.
constexpr LPARAM kRadioSocketKind = 0x30000;

} // namespace

void ComTaskFormFHZT::HandBack() {
    if (!IsCancelled() && Owner != nullptr)
        Owner->FlagComResult(this);
}

TForm_FHZ1000PC::TForm_FHZ1000PC(TComponent* AOwner, bool reportersRunning)
    : TForm(AOwner), TeachAllowed(!reportersRunning) {
    SetName("Form_FHZ1000PC");
    SetCaption("Einstellungen für die USB-Funkzentrale");
    BorderStyle = bsDialog;
    SetClientWidth(343);
    SetClientHeight(436);

    GroupBox_Connection = Make<TGroupBox>(this, this, "GroupBox_Connection", 8, 8, 327, 248,
                                          " USB-Verbindung zur Funkzentrale ");
    Panel_Images = Make<TPanel>(this, GroupBox_Connection, "Panel_Images", 8, 20, 311, 60);
    Image_Connected = Make<TImage>(this, Panel_Images, "Image_Connected", 120, 4, 72, 52);
    Image_Disconnected = Make<TImage>(this, Panel_Images, "Image_Disconnected", 120, 4, 72, 52);
    Image_KessorConnected = Make<TImage>(this, Panel_Images, "Image_KessorConnected", 4, 4, 72, 52);
    Image_KessorDisconnected =
        Make<TImage>(this, Panel_Images, "Image_KessorDisconnected", 4, 4, 72, 52);
    Image_KessorConnected->Hide();
    Image_KessorDisconnected->Hide();
    Button_Connect = Make<TButton>(this, GroupBox_Connection, "Button_Connect", 8, 88, 313, 25,
                                   "Pexaro mit Funkzentrale verbinden");
    Label_Connection = Make<TLabel>(this, GroupBox_Connection, "Label_Connection", 8, 92, 270, 13,
                                    "Verbindung zur Funkzentrale hergestellt.");
    Memo_Log = Make<TMemo>(this, GroupBox_Connection, "Memo_Log", 8, 120, 311, 120);
    Memo_Log->ReadOnly = true;
    Memo_Log->ScrollBars = ssVertical;

    GroupBox_Teach = Make<TGroupBox>(this, this, "GroupBox_Teach", 8, 262, 327, 132,
                                     " Funksteckdose anlernen  ");
    Label_Teach = Make<TLabel>(
        this, GroupBox_Teach, "Label_Teach", 8, 20, 311, 70,
        "Verbinden Sie die Funk-Schaltsteckdose mit dem 230V-Netz. Drücken Sie 15 s lang die "
        "Taste der Funkschaltsteckdose, bis sie blinkt. Wählen Sie einen Kanal und klicken Sie "
        "auf \"Anlernen\".");
    Label_Teach->WordWrap = true;
    Label_Channel = Make<TLabel>(this, GroupBox_Teach, "Label_Channel", 8, 100, 40, 13, "Kanal");
    ComboBox_Channel = Make<TComboBox>(this, GroupBox_Teach, "ComboBox_Channel", 56, 96, 60, 21);
    ComboBox_Channel->SetStyle(csDropDownList);
    for (int k = 1; k <= 8; ++k)
        ComboBox_Channel->Items()->Add(IntToStr(k));
    Button_Teach = Make<TButton>(this, GroupBox_Teach, "Button_Teach", 232, 94, 87, 25, "Anlernen");
    Button_Close = Make<TButton>(this, this, "Button_Close", 248, 403, 87, 25, "Schließen");
    Button_Close->Default = true;

    Button_Connect->OnClick = [this](TObject* s) { Button_ConnectClick(s); };
    Button_Teach->OnClick = [this](TObject* s) { Button_TeachClick(s); };
    Button_Close->OnClick = [this](TObject* s) { Button_CloseClick(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    Localize();
    ComboBox_Channel->SetItemIndex(0);
    DoCreate();
}

TForm_FHZ1000PC::~TForm_FHZ1000PC() {
    FHZ1000T* fhz = nullptr;
    if (OutputDeviceExists(OutputDevice::Transmitter) && GetFHZ(fhz) == 0 && fhz != nullptr)
        fhz->SetExternLog(nullptr);
    // A teach telegram still with the transmitter is destroyed there.
    ComTaskT::Release(PendingTask);
    PendingTask = nullptr;
}

void TForm_FHZ1000PC::Localize() {
    TranslateComponent(this, OutputTextDomain);
    ConnectCaption = Tr("Verbinde ") + "Pexaro" + Tr(" mit Funkzentrale");
}

void TForm_FHZ1000PC::FormShow(TObject*) {
    FHZ1000T* fhz = nullptr;
    GetFHZ(fhz);
    if (fhz == nullptr)
        return;
    fhz->SetExternLog(&Memo_Log->Lines);
    Image_Disconnected->Hide();
    Image_Connected->Hide();
    GroupBox_Teach->Hide();
    const bool open = fhz->IsOpen();
    if (open) {
        Image_Connected->Show();
        GroupBox_Teach->SetVisible(TeachAllowed);
    } else {
        Image_Disconnected->Show();
    }
    ShowConnectButton(Button_Connect, open, ConnectCaption);
}

void TForm_FHZ1000PC::SetTeachAllowed(bool allowed) {
    TeachAllowed = allowed;
    FormShow(this);
}

void TForm_FHZ1000PC::FormClose(TObject*, TCloseAction& action) {
    CloseDialog(this, action);
}

void TForm_FHZ1000PC::Button_ConnectClick(TObject*) {
    FHZ1000T* fhz = nullptr;
    GetFHZ(fhz);
    const bool wasOpen = fhz->IsOpen();
    fhz->Open(true);
    FormShow(this);
    if (fhz->IsOpen() != wasOpen)
        SendRequest(Owner(), kRequestCheckKind, kRadioSocketKind);
}

void TForm_FHZ1000PC::Button_TeachClick(TObject*) {
    if (PendingTask != nullptr)
        return;
    FHZ1000T* fhz = nullptr;
    GetFHZ(fhz);
    unsigned char house1 = 0;
    unsigned char house2 = 0;
    unsigned char base = 0;
    fhz->GetHouseCode(house1, house2, base);
    const int channel = ComboBox_Channel->ItemIndex() < 0 ? 0 : ComboBox_Channel->ItemIndex();
    PendingTask = new ComTaskFormFHZT(this);
    PendingTask->SetSwitchPayload(house1, house2, static_cast<unsigned char>(base | channel),
                                  FS20Command::On);
    Button_Teach->SetEnabled(false);
    const int result = fhz->ProcessTask(PendingTask);
    if (result != 0) {
        // Refused: the task stays ours; the user may try again.
        delete PendingTask;
        PendingTask = nullptr;
        Button_Teach->SetEnabled(true);
        fhz->WriteLog(Tr("Anlernen nicht möglich: Die Funkzentrale nimmt das Telegramm nicht an.") +
                      " (" + IntToStr(result) + ")");
    }
}

void TForm_FHZ1000PC::Button_CloseClick(TObject*) {
    Close();
}

void TForm_FHZ1000PC::FlagComResult(ComTaskFormFHZT* task) {
    Button_Teach->SetEnabled(true);
    if (task != nullptr && task != PendingTask)
        delete task;
    delete PendingTask;
    PendingTask = nullptr;
}
