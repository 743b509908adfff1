#include "FormEmailGlobal.h"

#include "Classes.h"
#include "Dialogs.h"
#include "Gettext.h"
#include "ListCtrls.h"
#include "OutputGeneric.h"
#include "OutputUi.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "Translate.h"
#include "Windows.h"

using namespace OutputUi;

namespace {

constexpr int kLockTimeout = -108;
constexpr int kErr = 2;
constexpr const char* kProduct = "Pexaro";

const char16_t* const kServerChars =
    u"-._~:/?#[]@!$%&'()*+,;=0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char16_t* const kAddressChars =
    u".@!#$%&'*+-/=?^_`{|}~0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Typed characters outside the set are dropped; control keys pass.
void AcceptOnly(TEdit* edit, const char16_t* allowed) {
    edit->OnKeyPress = [allowed](TObject*, char16_t& key) {
        if (key < u' ')
            return;
        if (std::u16string_view(allowed).find(key) == std::u16string_view::npos)
            key = 0;
    };
}

} // namespace

TForm_EmailGlobal::TForm_EmailGlobal(TComponent* AOwner) : TForm(AOwner) {
    SetName("Form_EmailGlobal");
    SetCaption("Einstellungen für das E-Mail-System");
    BorderStyle = bsDialog;
    SetClientWidth(360);
    SetClientHeight(330);

    GroupBox_Smtp =
        Make<TGroupBox>(this, this, "GroupBox_Smtp", 8, 8, 344, 280, "SMTP-Einstellungen");
    struct Row {
        const char* label;
        const char* name;
    };
    const Row rows[] = {{"SMTP-Server", "Label_Server"},
                        {"Verschlüsselung", "Label_Enc"},
                        {"Port", "Label_Port"},
                        {"Username", "Label_Username"},
                        {"Passwort", "Label_Password"},
                        {"Absenderadresse", "Label_Addr"},
                        {"Absendername", "Label_SenderName"}};
    for (int i = 0; i < 7; ++i)
        Make<TLabel>(this, GroupBox_Smtp, rows[i].name, 8, 24 + i * 28, 100, 13, rows[i].label);
    Edit_Server = Make<TEdit>(this, GroupBox_Smtp, "Edit_Server", 112, 20, 220, 21);
    AcceptOnly(Edit_Server, kServerChars);
    ComboBox_Encryption =
        Make<TComboBox>(this, GroupBox_Smtp, "ComboBox_Encryption", 112, 48, 120, 21);
    ComboBox_Encryption->SetStyle(csDropDownList);
    NumEdit_Port = Make<TEdit>(this, GroupBox_Smtp, "NumEdit_Port", 112, 76, 60, 21);
    Label_DefaultPort = Make<TLabel>(this, GroupBox_Smtp, "Label_DefaultPort", 180, 80, 150, 13);
    Edit_Username = Make<TEdit>(this, GroupBox_Smtp, "Edit_Username", 112, 104, 220, 21);
    Edit_Password = Make<TEdit>(this, GroupBox_Smtp, "Edit_Password", 112, 132, 220, 21);
    Edit_Password->PasswordChar = u'*';
    Edit_SenderAddress = Make<TEdit>(this, GroupBox_Smtp, "Edit_SenderAddress", 112, 160, 220, 21);
    AcceptOnly(Edit_SenderAddress, kAddressChars);
    Edit_SenderName = Make<TEdit>(this, GroupBox_Smtp, "Edit_SenderName", 112, 188, 220, 21);
    CheckBox_UseQueueLimit = Make<TCheckBox>(this, GroupBox_Smtp, "CheckBox_UseQueueLimit", 8, 220,
                                             130, 17, "Warteschlange auf");
    NumEdit_QueueLimit = Make<TEdit>(this, GroupBox_Smtp, "NumEdit_QueueLimit", 140, 218, 70, 21);
    Make<TLabel>(this, GroupBox_Smtp, "Label_QueueLimit", 216, 221, 120, 13, "Einträge begrenzen");
    Button_TestEmail = Make<TButton>(this, GroupBox_Smtp, "Button_TestEmail", 8, 248, 150, 25,
                                     "Test-E-Mail senden");
    Button_Close = Make<TButton>(this, this, "Button_Close", 142, 296, 75, 25, "Schließen");
    Button_Close->Default = true;

    Edit_Server->OnEnter = [this](TObject* s) { Edit_ServerEnter(s); };
    Edit_Server->OnExit = [this](TObject* s) { Edit_ServerExit(s); };
    ComboBox_Encryption->OnEnter = [this](TObject* s) { ComboBox_EncryptionEnter(s); };
    ComboBox_Encryption->OnExit = [this](TObject* s) { ComboBox_EncryptionExit(s); };
    ComboBox_Encryption->OnChange = [this](TObject* s) { ComboBox_EncryptionChange(s); };
    NumEdit_Port->OnEnter = [this](TObject* s) { NumEdit_PortEnter(s); };
    NumEdit_Port->OnExit = [this](TObject* s) { NumEdit_PortExit(s); };
    NumEdit_Port->OnChange = [this](TObject* s) { NumEdit_PortChange(s); };
    Edit_Username->OnEnter = [this](TObject* s) { Edit_UsernameEnter(s); };
    Edit_Username->OnExit = [this](TObject* s) { Edit_UsernameExit(s); };
    Edit_Password->OnEnter = [this](TObject* s) { Edit_PasswordEnter(s); };
    Edit_Password->OnExit = [this](TObject* s) { Edit_PasswordExit(s); };
    Edit_SenderAddress->OnEnter = [this](TObject* s) { Edit_SenderAddressEnter(s); };
    Edit_SenderAddress->OnExit = [this](TObject* s) { Edit_SenderAddressExit(s); };
    Edit_SenderName->OnEnter = [this](TObject* s) { Edit_SenderNameEnter(s); };
    Edit_SenderName->OnExit = [this](TObject* s) { Edit_SenderNameExit(s); };
    for (TEdit* e : {Edit_Username, Edit_Password, Edit_SenderName})
        e->OnKeyPress = [this](TObject* s, char16_t& k) { FilterInvalidChars(s, k); };
    CheckBox_UseQueueLimit->OnClick = [this](TObject* s) { CheckBox_UseQueueLimitClick(s); };
    NumEdit_QueueLimit->OnEnter = [this](TObject* s) { NumEdit_QueueLimitEnter(s); };
    NumEdit_QueueLimit->OnExit = [this](TObject* s) { NumEdit_QueueLimitExit(s); };
    Button_TestEmail->OnClick = [this](TObject* s) { Button_TestEmailClick(s); };
    Button_Close->OnClick = [this](TObject* s) { Button_CloseClick(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    Localize();
    DoCreate();
}

TForm_EmailGlobal::~TForm_EmailGlobal() {
    // A pending test e-mail must not report to a freed dialog.
    if (Sender != nullptr)
        Sender->CancelTasksOf(this);
}

void TForm_EmailGlobal::Localize() {
    TranslateComponent(this, OutputTextDomain);
}

int TForm_EmailGlobal::PortValue() const {
    return StrToIntDef(NumEdit_Port->Text().Trim(), 0);
}

bool TForm_EmailGlobal::ReadAll() {
    UnicodeString text;
    int n = 0;
    bool b = false;
    Filling = true;
    const auto done = [this](bool ok) {
        Filling = false;
        return ok;
    };
    if (Sender->GetServer(text) != 0)
        return done(false);
    Edit_Server->SetText(text);
    TStringList names;
    Sender->GetEncryptionNames(&names);
    ComboBox_Encryption->Items()->Clear();
    ComboBox_Encryption->Items()->AddStrings(names);
    if (Sender->GetEncryption(n) != 0)
        return done(false);
    ComboBox_Encryption->SetItemIndex(n);
    Label_DefaultPort->SetCaption(Tr("Standardport") + " " + IntToStr(Sender->GetDefaultPort(n)));
    if (Sender->GetPort(n) != 0)
        return done(false);
    NumEdit_Port->SetText(IntToStr(n));
    if (Sender->GetUsername(text) != 0)
        return done(false);
    Edit_Username->SetText(text);
    if (Sender->GetPassword(text) != 0)
        return done(false);
    Edit_Password->SetText(text);
    if (Sender->GetSenderAddress(text) != 0)
        return done(false);
    Edit_SenderAddress->SetText(text);
    if (Sender->GetSenderName(text) != 0)
        return done(false);
    Edit_SenderName->SetText(text);
    if (Sender->GetUseQueueLimit(b) != 0)
        return done(false);
    CheckBox_UseQueueLimit->SetChecked(b);
    if (Sender->GetQueueLimit(n) != 0)
        return done(false);
    NumEdit_QueueLimit->SetText(IntToStr(n));
    done(true);
    NumEdit_PortChange(NumEdit_Port);
    return true;
}

void TForm_EmailGlobal::FormShow(TObject*) {
    GetEmailSender(Sender);
    if (Sender == nullptr) {
        Close();
        return;
    }
    while (!ReadAll()) {
        if (MessageBox(Handle(), Tr("SMTP-Einstellungen konnten nicht gelesen werden."),
                       Tr("Lesefehler"), MB_ICONERROR | MB_RETRYCANCEL) != IDRETRY) {
            Close();
            return;
        }
    }
    UpdateQueueLimitStyle();
}

void TForm_EmailGlobal::UpdateQueueLimitStyle() {
    NumEdit_QueueLimit->SetEnabled(CheckBox_UseQueueLimit->Checked());
}

void TForm_EmailGlobal::Store(const std::function<int()>& set,
                              const std::function<void()>& restore) {
    while (set() == kLockTimeout) {
        if (MessageBox(Handle(), Tr("SMTP-Einstellungen konnten nicht geschrieben werden."),
                       Tr("Schreibfehler"), MB_ICONERROR | MB_RETRYCANCEL) != IDRETRY) {
            restore();
            return;
        }
    }
}

void TForm_EmailGlobal::Edit_ServerEnter(TObject*) {
    OldServer = Edit_Server->Text();
}

void TForm_EmailGlobal::Edit_ServerExit(TObject*) {
    if (Sender == nullptr || Edit_Server->Text() == OldServer)
        return;
    Store([this] { return Sender->SetServer(Edit_Server->Text()); },
          [this] { Edit_Server->SetText(OldServer); });
}

void TForm_EmailGlobal::ComboBox_EncryptionEnter(TObject*) {
    OldEncryption = ComboBox_Encryption->ItemIndex();
}

void TForm_EmailGlobal::ComboBox_EncryptionExit(TObject*) {
    if (Sender == nullptr || ComboBox_Encryption->ItemIndex() == OldEncryption)
        return;
    Store([this] { return Sender->SetEncryption(ComboBox_Encryption->ItemIndex()); },
          [this] {
              ComboBox_Encryption->SetItemIndex(OldEncryption);
              Label_DefaultPort->SetCaption(Tr("Standardport") + " " +
                                            IntToStr(Sender->GetDefaultPort(OldEncryption)));
          });
}

void TForm_EmailGlobal::ComboBox_EncryptionChange(TObject*) {
    if (Sender == nullptr)
        return;
    const int index = ComboBox_Encryption->ItemIndex();
    Label_DefaultPort->SetCaption(Tr("Standardport") + " " +
                                  IntToStr(Sender->GetDefaultPort(index)));
    if (!PortFollows || Filling)
        return;
    OldPort = PortValue();
    NumEdit_Port->SetText(IntToStr(Sender->GetDefaultPort(index)));
    NumEdit_PortExit(NumEdit_Port);
}

void TForm_EmailGlobal::NumEdit_PortEnter(TObject*) {
    OldPort = PortValue();
}

void TForm_EmailGlobal::NumEdit_PortExit(TObject*) {
    if (Sender == nullptr)
        return;
    const int port = PortValue();
    if (port < 1 || port > 65535) {
        NumEdit_Port->SetText(IntToStr(OldPort));
        return;
    }
    if (port == OldPort)
        return;
    Store([this, port] { return Sender->SetPort(port); },
          [this] { NumEdit_Port->SetText(IntToStr(OldPort)); });
}

void TForm_EmailGlobal::NumEdit_PortChange(TObject*) {
    if (Sender == nullptr || Filling)
        return;
    PortFollows = PortValue() == Sender->GetDefaultPort(ComboBox_Encryption->ItemIndex());
}

void TForm_EmailGlobal::Edit_UsernameEnter(TObject*) {
    OldUsername = Edit_Username->Text();
}

void TForm_EmailGlobal::Edit_UsernameExit(TObject*) {
    if (Sender == nullptr || Edit_Username->Text() == OldUsername)
        return;
    Store([this] { return Sender->SetUsername(Edit_Username->Text()); },
          [this] { Edit_Username->SetText(OldUsername); });
}

void TForm_EmailGlobal::Edit_PasswordEnter(TObject*) {
    OldPassword = Edit_Password->Text();
}

void TForm_EmailGlobal::Edit_PasswordExit(TObject*) {
    if (Sender == nullptr || Edit_Password->Text() == OldPassword)
        return;
    Store([this] { return Sender->SetPassword(Edit_Password->Text()); },
          [this] { Edit_Password->SetText(OldPassword); });
    // The password serves this session, but the user must know it will not
    // be in the workspace.
    if (!Edit_Password->Text().IsEmpty() && !Sender->PasswordKeyProblem().IsEmpty()) {
        MessageBox(Handle(), Sender->PasswordKeyProblem(), Tr("Passwort wird nicht gespeichert"),
                   MB_ICONWARNING | MB_OK);
    }
}

void TForm_EmailGlobal::Edit_SenderAddressEnter(TObject*) {
    OldSenderAddress = Edit_SenderAddress->Text();
}

void TForm_EmailGlobal::Edit_SenderAddressExit(TObject*) {
    if (Sender == nullptr || Edit_SenderAddress->Text() == OldSenderAddress)
        return;
    Store([this] { return Sender->SetSenderAddress(Edit_SenderAddress->Text()); },
          [this] { Edit_SenderAddress->SetText(OldSenderAddress); });
}

void TForm_EmailGlobal::Edit_SenderNameEnter(TObject*) {
    OldSenderName = Edit_SenderName->Text();
}

void TForm_EmailGlobal::Edit_SenderNameExit(TObject*) {
    if (Sender == nullptr || Edit_SenderName->Text() == OldSenderName)
        return;
    Store([this] { return Sender->SetSenderName(Edit_SenderName->Text()); },
          [this] { Edit_SenderName->SetText(OldSenderName); });
}

void TForm_EmailGlobal::CheckBox_UseQueueLimitClick(TObject*) {
    if (Sender == nullptr || Filling)
        return;
    const bool use = CheckBox_UseQueueLimit->Checked();
    bool restored = false;
    Store([this, use] { return Sender->SetUseQueueLimit(use); },
          [this, use, &restored] {
              restored = true;
              Filling = true; // the box's own click must not store again
              CheckBox_UseQueueLimit->SetChecked(!use);
              Filling = false;
          });
    if (!restored)
        UpdateQueueLimitStyle();
}

void TForm_EmailGlobal::NumEdit_QueueLimitEnter(TObject*) {
    OldQueueLimit = StrToIntDef(NumEdit_QueueLimit->Text().Trim(), 0);
}

void TForm_EmailGlobal::NumEdit_QueueLimitExit(TObject*) {
    if (Sender == nullptr)
        return;
    const int limit = StrToIntDef(NumEdit_QueueLimit->Text().Trim(), -1);
    if (limit < 0) {
        NumEdit_QueueLimit->SetText(IntToStr(OldQueueLimit));
        return;
    }
    if (limit == OldQueueLimit)
        return;
    Store([this, limit] { return Sender->SetQueueLimit(limit); },
          [this] { NumEdit_QueueLimit->SetText(IntToStr(OldQueueLimit)); });
}

void TForm_EmailGlobal::FilterInvalidChars(TObject*, char16_t& key) {
    if (key == u'\n' || key == u'\r')
        key = 0;
}

void TForm_EmailGlobal::Button_TestEmailClick(TObject*) {
    if (Sender == nullptr)
        return;
    auto* task = new ComTaskFormEmailGlobalT(this);
    task->To->Add(Edit_SenderAddress->Text());
    task->Subject = UnicodeString(kProduct) + Tr(" Test-E-Mail");
    task->Body = Tr("Dies ist eine Test-E-Mail von ") + kProduct +
                 Tr(".\n\nWenn Sie diese Nachricht lesen können, ist der E-Mail-Versand korrekt "
                    "konfiguriert.");
    Button_TestEmail->SetEnabled(false);
    const int r = Sender->AddTask(task);
    if (r != 0) {
        // The button must not stay disabled when the e-mail never left.
        delete task;
        Button_TestEmail->SetEnabled(true);
        MessageBox(Handle(),
                   Tr("Die Test-E-Mail konnte nicht in die Warteschlange eingereiht werden: "
                      "Fehler ") +
                       IntToStr(r),
                   Tr("Fehler"), MB_ICONERROR | MB_OK);
    }
}

void TForm_EmailGlobal::FlagComResult(EmailComTaskT* task) {
    if (task->SendResult == EmailSendResult::Sent) {
        const UnicodeString to = task->To->Count() > 0 ? (*task->To)[0] : UnicodeString();
        MessageBox(Handle(),
                   UnicodeString(kProduct) + Tr(" hat eine Test-E-Mail an '") + to +
                       Tr("' gesendet.\n\nBitte überprüfen Sie, ob die E-Mail angekommen ist."),
                   Tr("Erfolg"), MB_ICONINFORMATION | MB_OK);
    } else {
        LogMessage(kErr, Tr("Test-E-Mail konnte nicht versendet werden: ") + task->ErrorLine());
        MessageBox(Handle(),
                   Tr("Die Test-E-Mail konnte nicht versandt werden.\n\nBitte überprüfen sie die "
                      "SMTP-Einstellungen sowie die Netzwerkkonfiguration Ihres Computers."),
                   Tr("Fehler"), MB_ICONERROR | MB_OK);
    }
    delete task;
    Button_TestEmail->SetEnabled(true);
}

void TForm_EmailGlobal::Button_CloseClick(TObject*) {
    Close();
}

void TForm_EmailGlobal::FormClose(TObject*, TCloseAction& action) {
    CloseDialog(this, action);
}
