// The dialog of the global SMTP settings: each field is stored in the sender
// as soon as the user leaves it (no OK step), and a test e-mail can be sent
// to the sender address.
#pragma once

#include "EmailSender.h"

#include "Controls.h"

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;

class TForm_EmailGlobal : public TForm {
public:
    explicit TForm_EmailGlobal(TComponent* AOwner);
    ~TForm_EmailGlobal() override;
    UnicodeString ClassName() const override { return "TForm_EmailGlobal"; }

    void Localize();
    void UpdateQueueLimitStyle();
    // The test e-mail's result (hand-back of its task).
    void FlagComResult(EmailComTaskT* task);

    // Handlers.
    void FormShow(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    void Button_CloseClick(TObject* sender);
    void Edit_ServerEnter(TObject* sender);
    void Edit_ServerExit(TObject* sender);
    void ComboBox_EncryptionEnter(TObject* sender);
    void ComboBox_EncryptionExit(TObject* sender);
    void ComboBox_EncryptionChange(TObject* sender);
    void NumEdit_PortEnter(TObject* sender);
    void NumEdit_PortExit(TObject* sender);
    void NumEdit_PortChange(TObject* sender);
    void Edit_UsernameEnter(TObject* sender);
    void Edit_UsernameExit(TObject* sender);
    void Edit_PasswordEnter(TObject* sender);
    void Edit_PasswordExit(TObject* sender);
    void Edit_SenderAddressEnter(TObject* sender);
    void Edit_SenderAddressExit(TObject* sender);
    void Edit_SenderNameEnter(TObject* sender);
    void Edit_SenderNameExit(TObject* sender);
    void CheckBox_UseQueueLimitClick(TObject* sender);
    void NumEdit_QueueLimitEnter(TObject* sender);
    void NumEdit_QueueLimitExit(TObject* sender);
    void Button_TestEmailClick(TObject* sender);
    void FilterInvalidChars(TObject* sender, char16_t& key);

    TGroupBox* GroupBox_Smtp;
    TEdit* Edit_Server;
    TComboBox* ComboBox_Encryption;
    TEdit* NumEdit_Port;
    TLabel* Label_DefaultPort;
    TEdit* Edit_Username;
    TEdit* Edit_Password;
    TEdit* Edit_SenderAddress;
    TEdit* Edit_SenderName;
    TCheckBox* CheckBox_UseQueueLimit;
    TEdit* NumEdit_QueueLimit;
    TButton* Button_TestEmail;
    TButton* Button_Close;

    bool PortFollowsDefault() const { return PortFollows; }

private:
    // Stores through a setter; on -108 asks Retry or Cancel (Cancel: restore).
    void Store(const std::function<int()>& set, const std::function<void()>& restore);
    bool ReadAll();
    int PortValue() const;

    EmailSenderT* Sender = nullptr;
    UnicodeString OldServer, OldUsername, OldPassword, OldSenderAddress, OldSenderName;
    int OldPort = 0;
    int OldQueueLimit = 0;
    int OldEncryption = 0;
    bool OldUseQueueLimit = true;
    bool PortFollows = true;
    bool Filling = false;
    EmailComTaskT* TestTask = nullptr;
};

// The test e-mail of the settings dialog; its result goes to the dialog.
class ComTaskFormEmailGlobalT : public EmailComTaskT {
public:
    explicit ComTaskFormEmailGlobalT(TForm_EmailGlobal* form) : EmailComTaskT(form), Form(form) {}
    void HandBack() override { Form->FlagComResult(this); }

private:
    TForm_EmailGlobal* Form;
};
