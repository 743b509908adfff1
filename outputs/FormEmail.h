// The panel of an e-mail reporter: the e-mail template (recipients, subject
// and body with variables, a name and a send switch per state), the sending
// limits and the counters of its status bar. E-mails are built here and
// handed to the process-wide sender; results come back on this thread.
#pragma once

#include "EmailSender.h"
#include "FormOutputGeneric.h"

#include <memory>

#include <vector>

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TMemo;
class TStatusBar;
class TStatusPanel;
class TTimer;
namespace OutputUi {
struct StatusLookT;
}

class TForm_Email : public TFormGenericOutput {
public:
    explicit TForm_Email(TComponent* AOwner);
    ~TForm_Email() override;
    UnicodeString ClassName() const override { return "TForm_Email"; }

    int OutputState(int state);
    int OutputValue(const UnicodeString& text);
    int OutputFiles(TStringList* files);
    // 0 when the sender can send, else -105.
    int CheckValidity();
    void SetValidity(bool valid);
    int SetManager(TForm* manager);
    int SendEmail();
    // Replaces "@@name@@" by the value of the first equal name.
    static UnicodeString ReplaceVariables(const UnicodeString& text,
                                          const std::vector<UnicodeString>& names,
                                          const std::vector<UnicodeString>& values);
    // The sender's hand-back.
    void ProcessComResult(EmailComTaskT* task);
    void Localize();

    void ExpandView() override;
    void CompressView() override;
    void SwitchOn() override;
    void SwitchOff() override;
    void GetConfiguration(TStringList* lines) override;
    void SetConfiguration(ConfigIOT& config, unsigned int version) override;

    // Handlers.
    void SubjectOrBodyEnter(TObject* sender);
    void NoSubjectOrBodyEnter(TObject* sender);
    void SubjectOrBodyExit(TObject* sender);
    void Button_InsertVarClick(TObject* sender);
    void ComboBox_Click(TObject* sender);
    void ComboBox_Change(TObject* sender);
    void AdressExit(TObject* sender);
    void Button_DelClick(TObject* sender);
    void Button_CounterResetClick(TObject* sender);
    void VrNumEdit_Enter(TObject* sender);
    void VrNumEdit_Exit(TObject* sender);
    void Timer1Timer(TObject* sender);
    void RetryTimerTimer(TObject* sender);
    void StatusBar_StateDrawPanel(TStatusBar* bar, TStatusPanel* panel, const TRect& rect);

    // Counters and state, for the status bar and tests.
    int GetWaiting() const { return Waiting; }
    int GetSent() const { return Sent; }
    int GetErrors() const { return Errors; }
    bool IsValid() const { return Valid; }
    int GetRetryDelayMs() const { return RetryDelayMs; }
    int HeldForRetry() const { return static_cast<int>(Held.size()); }
    const TStringList& PendingFiles() const { return *Pending; }
    // Retry delays: the first, and the cap it doubles up to.
    void SetRetryDelays(int firstMs, int capMs);

    struct EmailAddressControlGroup {
        TComboBox* Combo;
        TEdit* Edit;
        TLabel* Label;
        TButton* AddButton;
        TButton* DelButton;
    };
    EmailAddressControlGroup Groups[3]; // To, Cc, Bcc

    TStatusBar* StatusBar_State;
    TButton* Button_CounterReset;
    TButton* Button_Settings;
    TGroupBox* GroupBox_ConfigEmail;
    TComboBox* ComboBox_Vars;
    TButton* Button_InsertVar;
    TEdit* Edit_Subject;
    TMemo* Memo_Body;
    TGroupBox* GroupBox_ConfigStates;
    TEdit* StateEdits[3];      // Edit_OK, Edit_Warn, Edit_Alarm
    TCheckBox* StateChecks[3]; // CheckBox_SendOnOK, ...Warning, ...Alarm
    TGroupBox* GroupBox_ConfigSnd;
    TCheckBox* CheckBox_SendFiles;
    TEdit* VrNumEdit_MaxFileSize; // 1..10000 kB
    TCheckBox* CheckBox_SendOnStateChange;
    TEdit* VrNumEdit_MailsPerMinute; // 1..10
    TTimer* Timer1;
    TTimer* RetryTimer;

private:
    void Redraw();
    // Text and colours of a status bar panel.
    OutputUi::StatusLookT StatusLook(int index) const;
    int NumValue(TEdit* edit) const;
    void Hold(EmailComTaskT* task);

    struct HeldTask {
        EmailComTaskT* Task;
        unsigned Due; // tick count
    };

    TControl* EditInUse = nullptr;
    int CaretPos = 0;
    UnicodeString ValueText;
    std::unique_ptr<TStringList> Pending;
    int CurrentState = 0;
    int Waiting = 0;
    int Sent = 0;
    int Errors = 0;
    int ThisMinute = 0;
    int AttachmentBytes = 0;
    bool Busy = false;
    bool Valid = false;
    EmailSenderT* Sender = nullptr;
    TForm* Manager = nullptr;
    double Remembered = 0;
    std::vector<HeldTask> Held;
    int FirstRetryMs = 10000;
    int RetryCapMs = 15 * 60 * 1000;
    int RetryDelayMs = 10000;
    bool FailureSeries = false;
};

// An e-mail of a reporter panel; its result goes to the panel.
class ComTaskFormEmailT : public EmailComTaskT {
public:
    explicit ComTaskFormEmailT(TForm_Email* form) : EmailComTaskT(form), Form(form) {}
    void HandBack() override { Form->ProcessComResult(this); }

private:
    TForm_Email* Form;
};
