/*
 * Turns state changes, values and files reported by the program into e-mails, and lets the user
 * edit recipients, text and limits. The Output methods decide whether a report leads to an e-mail;
 * SendEmail then applies the limit per minute, fills in the variables and queues a task with the
 * sender. ProcessComResult takes each task back and counts it as sent or failed, or holds it until
 * RetryTimer queues it again. Waiting covers queued and held e-mails alike, so each path that ends
 * a task has to lower it. The remaining handlers keep the address lists, the variable insertion
 * and the saved settings in step with the controls.
 */
#include "FormEmail.h"

#include "ComCtrls.h"
#include "DateUtils.h"
#include "EmailSender.h"
#include "ExtCtrls.h"
#include "Filehelper.h"
#include "Gettext.h"
#include "GettextContext.h"
#include "Inihelper.h"
#include "ListCtrls.h"
#include "OutputGeneric.h"
#include "OutputResults.h"
#include "OutputUi.h"
#include "StdCtrls.h"
#include "Translate.h"
#include "Windows.h"

#include <algorithm>
#include <string>

using namespace OutputResult;
using namespace OutputUi;

namespace {

constexpr int kNoStateMail = -110;
constexpr int kNoSender = -111;
constexpr int kOnlyOnStateChange = -111;
constexpr int kTooManyPerMinute = -113;
constexpr int kOverloaded = -114;
constexpr int kInfo = 0;
constexpr int kWarn = 1;
constexpr int kErr = 2;
// Request 18 with the reporter kind 1 in the high 16 bits.
constexpr WPARAM kRequestComResult = 18;
constexpr LPARAM kEmailKindResult = 0x10000;

// Context of the recipient label's text.
const char* const kRecipientContext = "E-Mail-Adresse";
// Index 0, 1 and 2 stand for the same group in the controls, the settings keys and SendEmail, so
// the order must not change.
const char* const kGroupKeys[3] = {"To", "Cc", "Bcc"};
// More than a reporter is ever given by hand.
constexpr int MaxAddresses = 1000;
// Upper bound handed to ReadCount when the body is read from the settings.
constexpr int MaxBodyLines = 10000;
// The index is the state number, which also selects the edit and the check box of the state.
const char* const kStateNames[3] = {"OK", "Warnung", "Alarm"};
// SendEmail lists its values in this order; a new name needs a value at the same position there.
const char* const kVariables[4] = {"Messwert", "Status", "Datum", "Zeit"};

} // namespace

TForm_Email::TForm_Email(TComponent* AOwner)
    : TFormGenericOutput(AOwner), Pending(std::make_unique<TStringList>()) {
    SetName("Form_Email");
    SetClientWidth(420);
    SetClientHeight(560);
    // A string list drops duplicates only while it is sorted, so dupIgnore needs this setting. A
    // file reported twice before the next e-mail is attached once.
    Pending->SetSorted(true);
    Pending->Duplicates = dupIgnore;

    StatusBar_State = Make<TStatusBar>(this, this, "StatusBar_State", 0, 0, 420, 20);
    AddStatusPanels(StatusBar_State, {50, 100, 100, 50});
    StatusBar_State->OnDrawPanel = [this](TStatusBar* b, TStatusPanel* p, const TRect& r) {
        StatusBar_StateDrawPanel(b, p, r);
    };
    Button_CounterReset =
        Make<TButton>(this, this, "Button_CounterReset", 8, 24, 130, 25, "Zähler zurücksetzen");
    Button_CounterReset->SetEnabled(false);
    Button_CounterReset->OnClick = [this](TObject* s) { Button_CounterResetClick(s); };
    Button_Settings =
        Make<TButton>(this, this, "Button_Settings", 282, 24, 130, 25, "Einstellungen >>");
    Button_Settings->OnClick = [this](TObject* s) { Button_SettingsClick(s); };

    GroupBox_ConfigEmail = Make<TGroupBox>(this, this, "GroupBox_ConfigEmail", 5, 56, 410, 250,
                                           " E-Mail konfigurieren ");
    const char* labels[3] = {"An", "Cc", "Bcc"};
    for (int g = 0; g < 3; ++g) {
        const int top = 20 + g * 28;
        const std::string k = kGroupKeys[g];
        EmailAddressControlGroup& grp = Groups[g];
        grp.Label = Make<TLabel>(this, GroupBox_ConfigEmail, ("Label_" + k).c_str(), 8, top + 3, 30,
                                 13, labels[g]);
        grp.Combo = Make<TComboBox>(this, GroupBox_ConfigEmail, ("ComboBox_" + k).c_str(), 40, top,
                                    300, 21);
        grp.Combo->SetStyle(csDropDownList);
        // The edit lies over the combo box at the same position but is 20 narrower, which leaves
        // the drop-down button within reach.
        grp.Edit =
            Make<TEdit>(this, GroupBox_ConfigEmail, ("VrStrEdit_" + k).c_str(), 40, top, 280, 21);
        grp.Edit->MaxLength = 255;
        grp.AddButton = Make<TButton>(this, GroupBox_ConfigEmail, ("Button_Add" + k).c_str(), 344,
                                      top, 25, 21, "+");
        grp.AddButton->SetVisible(false);
        grp.DelButton = Make<TButton>(this, GroupBox_ConfigEmail, ("Button_Del" + k).c_str(), 372,
                                      top, 25, 21, "-");
        // The shared handlers find their group through Tag, so a control without it would act on
        // group 0.
        for (TControl* c : {static_cast<TControl*>(grp.Combo), static_cast<TControl*>(grp.Edit),
                            static_cast<TControl*>(grp.DelButton)}) {
            c->Tag = g;
        }
        grp.Combo->OnClick = [this](TObject* s) { ComboBox_Click(s); };
        grp.Combo->OnChange = [this](TObject* s) { ComboBox_Change(s); };
        grp.Edit->OnEnter = [this](TObject* s) { NoSubjectOrBodyEnter(s); };
        grp.Edit->OnExit = [this](TObject* s) { AdressExit(s); };
        grp.DelButton->OnClick = [this](TObject* s) { Button_DelClick(s); };
    }
    Make<TLabel>(this, GroupBox_ConfigEmail, "Label_Vars", 8, 107, 40, 13, "Variable");
    ComboBox_Vars = Make<TComboBox>(this, GroupBox_ConfigEmail, "ComboBox_Vars", 60, 104, 200, 21);
    ComboBox_Vars->SetStyle(csDropDownList);
    Button_InsertVar =
        Make<TButton>(this, GroupBox_ConfigEmail, "Button_InsertVar", 270, 104, 75, 21, "Einfügen");
    Button_InsertVar->SetEnabled(false);
    Button_InsertVar->OnClick = [this](TObject* s) { Button_InsertVarClick(s); };
    Make<TLabel>(this, GroupBox_ConfigEmail, "Label_Subject", 8, 135, 40, 13, "Betreff");
    Edit_Subject = Make<TEdit>(this, GroupBox_ConfigEmail, "Edit_Subject", 60, 132, 340, 21);
    Make<TLabel>(this, GroupBox_ConfigEmail, "Label_Body", 8, 163, 40, 13, "Text");
    Memo_Body = Make<TMemo>(this, GroupBox_ConfigEmail, "Memo_Body", 60, 160, 340, 80);
    // Leaving either control records where a variable is to go, because a click on the insert
    // button takes the focus away first.
    for (TWinControl* c :
         {static_cast<TWinControl*>(Edit_Subject), static_cast<TWinControl*>(Memo_Body)}) {
        c->OnEnter = [this](TObject* s) { SubjectOrBodyEnter(s); };
        c->OnExit = [this](TObject* s) { SubjectOrBodyExit(s); };
    }

    GroupBox_ConfigStates = Make<TGroupBox>(this, this, "GroupBox_ConfigStates", 5, 310, 410, 120,
                                            " Zustände konfigurieren ");
    Make<TLabel>(this, GroupBox_ConfigStates, "Label_StateNames", 8, 16, 250, 13,
                 "Zustand wird im E-Mail-Text wie folgt bezeichnet:");
    Make<TLabel>(this, GroupBox_ConfigStates, "Label_StateSend", 270, 16, 130, 13,
                 "E-Mail, wenn neuer Zustand?");
    const char* editNames[3] = {"Edit_OK", "Edit_Warn", "Edit_Alarm"};
    const char* checkNames[3] = {"CheckBox_SendOnOK", "CheckBox_SendOnWarning",
                                 "CheckBox_SendOnAlarm"};
    for (int s = 0; s < 3; ++s) {
        StateEdits[s] = Make<TEdit>(this, GroupBox_ConfigStates, editNames[s], 8, 36 + s * 26, 250,
                                    21, kStateNames[s]);
        StateEdits[s]->OnEnter = [this](TObject* o) { NoSubjectOrBodyEnter(o); };
        StateChecks[s] = Make<TCheckBox>(this, GroupBox_ConfigStates, checkNames[s], 270,
                                         38 + s * 26, 130, 17, "E-Mail senden");
        StateChecks[s]->SetChecked(true);
    }

    GroupBox_ConfigSnd = Make<TGroupBox>(this, this, "GroupBox_ConfigSnd", 5, 434, 410, 120,
                                         " Versand konfigurieren ");
    CheckBox_SendFiles = Make<TCheckBox>(this, GroupBox_ConfigSnd, "CheckBox_SendFiles", 8, 20, 150,
                                         17, "Dateien senden");
    CheckBox_SendFiles->SetChecked(true);
    Make<TLabel>(this, GroupBox_ConfigSnd, "Label_MaxFileSize", 170, 21, 70, 13, "Max. Größe");
    VrNumEdit_MaxFileSize =
        Make<TEdit>(this, GroupBox_ConfigSnd, "VrNumEdit_MaxFileSize", 250, 18, 80, 21, "100");
    Make<TLabel>(this, GroupBox_ConfigSnd, "Label_kB", 335, 21, 20, 13, "kB");
    CheckBox_SendOnStateChange =
        Make<TCheckBox>(this, GroupBox_ConfigSnd, "CheckBox_SendOnStateChange", 8, 48, 390, 17,
                        "Messwerte nur bei Statusänderung senden");
    // While this is checked, OutputValue only stores the value and sends nothing.
    CheckBox_SendOnStateChange->SetChecked(true);
    Make<TLabel>(this, GroupBox_ConfigSnd, "Label_MailsPerMinute", 8, 79, 160, 13,
                 "Max. E-Mails pro Minute");
    VrNumEdit_MailsPerMinute =
        Make<TEdit>(this, GroupBox_ConfigSnd, "VrNumEdit_MailsPerMinute", 250, 76, 80, 21, "1");
    for (TEdit* e : {VrNumEdit_MaxFileSize, VrNumEdit_MailsPerMinute}) {
        e->OnEnter = [this](TObject* s) { VrNumEdit_Enter(s); };
        e->OnExit = [this](TObject* s) { VrNumEdit_Exit(s); };
    }

    // Resets the counter of e-mails per minute at fixed intervals; it is not a sliding window. It
    // runs only while the output is switched on.
    Timer1 = new TTimer(this);
    Timer1->SetName("Timer1");
    Timer1->SetEnabled(false);
    Timer1->SetInterval(60000);
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
    // Wakes held e-mails whose retry delay has run out.
    RetryTimer = new TTimer(this);
    RetryTimer->SetName("RetryTimer");
    RetryTimer->SetEnabled(false);
    RetryTimer->SetInterval(1000);
    RetryTimer->OnTimer = [this](TObject* s) { RetryTimerTimer(s); };

    // Sender can still be null after this; the methods that need it test for that.
    GetEmailSender(Sender);
    Localize();
    ExpandView();
    Redraw();
}

TForm_Email::~TForm_Email() {
    // Cancelled first, so that no result comes back to a form that no longer exists. Held tasks
    // are not with the sender but belong to this form, which deletes them itself.
    if (Sender != nullptr)
        Sender->CancelTasksOf(this);
    for (const HeldTask& h : Held)
        delete h.Task;
}

void TForm_Email::Localize() {
    TranslateComponent(this, OutputTextDomain);
    // "An" here is the recipient, not the switch state of the same German text.
    Groups[0].Label->SetCaption(PxPgettext(OutputTextDomain, kRecipientContext, "An"));
    // Clearing the list loses the selection, so it is remembered and set again with the translated
    // names; without one, the first entry is chosen.
    const int chosen = ComboBox_Vars->ItemIndex();
    ComboBox_Vars->Items()->Clear();
    for (const char* v : kVariables)
        ComboBox_Vars->Items()->Add(Tr(v));
    ComboBox_Vars->SetItemIndex(chosen < 0 ? 0 : chosen);
    Button_Settings->SetCaption(Expanded ? Tr("<< Nur Anzeige") : Tr("Einstellungen >>"));
    Redraw();
}

// Text that is no number counts as 0. As a limit per minute, that refuses each e-mail; as a size
// limit, it admits only files of size 0.
int TForm_Email::NumValue(TEdit* edit) const {
    return StrToIntDef(edit->Text().Trim(), 0);
}

StatusLookT TForm_Email::StatusLook(int index) const {
    return CounterStatusLook(
        {SwitchedOn, Valid, Tr("Wartend: ") + IntToStr(Waiting), Sent, Errors, clGray}, index);
}

void TForm_Email::Redraw() {
    ShowStatusTexts(StatusBar_State, [this](int i) { return StatusLook(i); });
}

void TForm_Email::StatusBar_StateDrawPanel(TStatusBar* bar, TStatusPanel* panel,
                                           const TRect& rect) {
    if (bar == nullptr || panel == nullptr)
        return;
    DrawStatusPanel(bar, rect, StatusLook(panel->Index()));
}

// The current delay restarts at the first value as well; e-mails already held keep the time
// computed for them.
void TForm_Email::SetRetryDelays(int firstMs, int capMs) {
    FirstRetryMs = firstMs;
    RetryCapMs = capMs;
    RetryDelayMs = firstMs;
}

// ---- reporter calls ----

int TForm_Email::OutputState(int state) {
    if (const int refused = AcceptState(state); refused != 0)
        return refused;
    // Stored before the check box is tested, so that an e-mail sent later for a value or a file
    // names the current state even if this state sends none. The state also serves as an index and
    // has to be 0 to 2.
    CurrentState = state;
    if (!StateChecks[state]->Checked())
        return kNoStateMail;
    return SendEmail();
}

int TForm_Email::OutputValue(const UnicodeString& text) {
    if (!SwitchedOn)
        return kNotReady;
    // Stored even when nothing is sent, so the next e-mail about a state carries the latest value.
    ValueText = text;
    if (CheckBox_SendOnStateChange->Checked())
        return kOnlyOnStateChange;
    return SendEmail();
}

int TForm_Email::OutputFiles(TStringList* files) {
    if (!SwitchedOn || !CheckBox_SendFiles->Checked())
        return kNotReady;
    // The limit applies to all files of one e-mail together. With 100 kB, 102400 bytes are
    // available: after a file of 60000 bytes, one of 50000 is left out, while a later one of 40000
    // still fits.
    const long long budget = static_cast<long long>(NumValue(VrNumEdit_MaxFileSize)) * 1024;
    for (int i = 0; files != nullptr && i < files->Count(); ++i) {
        long long size = GetFileSize((*files)[i]);
        // A size that cannot be determined counts as 0, so the file is still listed.
        if (size < 0)
            size = 0;
        if (budget >= size + AttachmentBytes) {
            Pending->Add((*files)[i]);
            AttachmentBytes += static_cast<int>(size);
        }
    }
    // The e-mail goes out even if no file fitted or the list was null.
    return SendEmail();
}

int TForm_Email::CheckValidity() {
    return (Sender != nullptr && Sender->IsAvailable()) ? 0 : kNotReady;
}

void TForm_Email::SetValidity(bool valid) {
    Valid = valid;
    Redraw();
}

int TForm_Email::SetManager(TForm* manager) {
    if (manager == nullptr)
        return kBadArgument;
    Manager = manager;
    return 0;
}

// Cuts the text at each "@@" and treats the pieces in turn as plain text and as a name. With the
// values 21 and 12:00, "Wert @@Messwert@@ um @@Zeit@@" becomes "Wert 21 um 12:00". A name that is
// not listed disappears together with its markers. Inserted values are not searched again, so a
// "@@" inside a value stays as it is.
UnicodeString TForm_Email::ReplaceVariables(const UnicodeString& text,
                                            const std::vector<UnicodeString>& names,
                                            const std::vector<UnicodeString>& values) {
    UnicodeString out;
    UnicodeString rest = text;
    bool inName = false;
    while (true) {
        const int at = rest.Pos("@@");
        if (at == 0)
            break;
        const UnicodeString piece = rest.SubString(1, at - 1);
        if (inName) {
            for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
                if (names[i] == piece) {
                    out += values[i];
                    break;
                }
            }
        } else {
            out += piece;
        }
        inName = !inName;
        // The count may exceed what is left; SubString stops at the end of the text.
        rest = rest.SubString(at + 2, rest.Length());
    }
    // Text after an odd last marker is plain text.
    out += rest;
    return out;
}

int TForm_Email::SendEmail() {
    // Each refusal counts as an error. Pending is not cleared on this path, so files already
    // collected go with the next e-mail that gets past these checks.
    const auto refuse = [this](int result, const UnicodeString& text) {
        ++Errors;
        Redraw();
        LogMessage(kErr, text);
        return result;
    };
    if (Sender == nullptr)
        return refuse(kNoSender, Tr("Das E-Mail-System wurde nicht initialisiert."));
    // Counted before the test, so refused e-mails count as well. With a limit of 1, the first call
    // passes with 1 and the second is refused with 2, until Timer1 sets the counter back to 0.
    ++ThisMinute;
    if (NumValue(VrNumEdit_MailsPerMinute) < ThisMinute)
        return refuse(kTooManyPerMinute,
                      Tr("Eine E-Mail konnte nicht versendet werden, da die maximale Anzahl von "
                         "E-Mails pro Minute überschritten wurde."));
    // Busy is set only while an e-mail is put together below, so this refuses a call that arrives
    // during that time.
    if (Busy)
        return refuse(kOverloaded, Tr("Das E-Mail-System ist überlastet."));
    Busy = true;
    auto* task = new ComTaskFormEmailT(this);
    for (int g = 0; g < 3; ++g) {
        TStringList* list = g == 0 ? task->To.get() : g == 1 ? task->Cc.get() : task->Bcc.get();
        list->AddStrings(*Groups[g].Combo->Items());
    }
    const TDateTime now = Now();
    // The names are translated just as in the selection list, so the text that
    // Button_InsertVarClick inserts is found again here.
    std::vector<UnicodeString> names;
    for (const char* v : kVariables)
        names.push_back(Tr(v));
    const std::vector<UnicodeString> values = {
        ValueText, StateEdits[CurrentState]->Text(),
        FormatDateTime(UserFormatSettings().ShortDateFormat, now),
        FormatDateTime(UserFormatSettings().LongTimeFormat, now)};
    task->Subject = ReplaceVariables(Edit_Subject->Text(), names, values);
    task->Body = ReplaceVariables(Memo_Body->Text(), names, values);
    // The list is copied into the task, which is why Pending can be cleared for the next e-mail
    // further down.
    task->Files->AddStrings(*Pending);
    const int r = Sender->AddTask(task);
    if (r != 0) {
        // The sender takes over the task only when AddTask returns 0; otherwise it still belongs
        // to this method.
        delete task;
        ++Errors;
        LogMessage(kErr,
                   Tr("Eine E-Mail konnte nicht in die Warteschlange eingereiht werden: Fehler ") +
                       IntToStr(r));
    } else {
        ++Waiting;
    }
    Button_CounterReset->SetEnabled(true);
    Redraw();
    Pending->Clear();
    AttachmentBytes = 0;
    Busy = false;
    return 0;
}

// Takes over the task until RetryTimerTimer passes it on. The timer ticks once a second, so an
// e-mail may leave up to about a second after its due time.
void TForm_Email::Hold(EmailComTaskT* task) {
    Held.push_back({task, GetTickCount() + static_cast<unsigned>(RetryDelayMs)});
    RetryTimer->SetEnabled(true);
}

void TForm_Email::ProcessComResult(EmailComTaskT* task) {
    // The task is back from the sender. A branch that holds it again has to raise the counter
    // again.
    --Waiting;
    switch (task->SendResult) {
    case EmailSendResult::Sent:
        ++Sent;
        delete task;
        // One success ends the series: the next failure is logged as a warning again and the delay
        // starts from its first value.
        FailureSeries = false;
        RetryDelayMs = FirstRetryMs;
        break;
    case EmailSendResult::NotTried:
    case EmailSendResult::TryLater: {
        const UnicodeString text = Tr("Eine E-Mail kann derzeit nicht versendet werden, es wird "
                                      "später erneut versucht: ") +
                                   task->ErrorLine();
        if (!FailureSeries) {
            LogMessage(kWarn, text);
            FailureSeries = true;
        } else {
            // Later failures of a series stay out of the warnings.
            LogMessage(kInfo, text);
        }
        // Held e-mails count as waiting.
        ++Waiting;
        // Held with the current delay before it is doubled. The delay is shared by all e-mails:
        // with a first delay of 60000 and a cap of 240000, successive failures wait 60, 120, 240
        // and again 240 seconds.
        Hold(task);
        const int doubled = std::min(RetryCapMs, RetryDelayMs * 2);
        // True only on the step that reaches the cap, so the message appears once per series. In
        // the example above, it is logged at the second failure and names 4 minutes.
        if (doubled == RetryCapMs && RetryDelayMs != RetryCapMs)
            LogMessage(kWarn, Tr("E-Mails werden nur noch alle ") + IntToStr(RetryCapMs / 60000) +
                                  Tr(" Minuten erneut versucht."));
        RetryDelayMs = doubled;
        break;
    }
    // Any other result is final: the e-mail is dropped and counted as an error, while the retry
    // delay and the failure series stay as they are.
    default:
        ++Errors;
        LogMessage(kErr, Tr("Eine E-Mail konnte nicht versendet werden: ") + task->ErrorLine());
        delete task;
        break;
    }
    Redraw();
}

void TForm_Email::RetryTimerTimer(TObject*) {
    const unsigned now = GetTickCount();
    // The due tasks are collected first, so the walk over Held is finished before AddTask is
    // called.
    std::vector<EmailComTaskT*> due;
    for (auto it = Held.begin(); it != Held.end();) {
        // The signed difference survives the wrap of the tick count: due at 0x00000010 and now
        // 0xFFFFFFF0 give -32, which is not yet due.
        if (static_cast<int>(now - it->Due) >= 0) {
            due.push_back(it->Task);
            it = Held.erase(it);
        } else {
            ++it;
        }
    }
    for (EmailComTaskT* task : due) {
        const int r = Sender != nullptr ? Sender->AddTask(task) : kNoSender;
        // A task that is queued again stays in Waiting, where it was already counted. Only a
        // refused one moves from there to Errors and is deleted.
        if (r != 0) {
            --Waiting;
            ++Errors;
            LogMessage(
                kErr, Tr("Eine E-Mail konnte nicht zur Warteschlange hinzugefügt werden: Fehler ") +
                          IntToStr(r));
            delete task;
        }
    }
    // Hold switches the timer on again with the next held e-mail.
    if (Held.empty())
        RetryTimer->SetEnabled(false);
    if (!due.empty())
        Redraw();
}

// ---- views and switching ----

void TForm_Email::ExpandView() {
    // The height comes from the position of the lowest group box: 434 + 120 + 5 = 559.
    SetClientHeight(GroupBox_ConfigSnd->Top() + GroupBox_ConfigSnd->Height() + 5);
    Button_Settings->SetCaption(Tr("<< Nur Anzeige"));
    Expanded = true;
}

void TForm_Email::CompressView() {
    // Cuts the form off just above the first group box, at 56 - 3 = 53, so only the status bar and
    // the two buttons remain in view.
    SetClientHeight(GroupBox_ConfigEmail->Top() - 3);
    Button_Settings->SetCaption(Tr("Einstellungen >>"));
    Expanded = false;
}

void TForm_Email::SwitchOn() {
    if (Sender == nullptr)
        return;
    // The validity shown no longer matches the sender, so the manager is asked to deal with it;
    // Valid itself is changed in SetValidity.
    if (Sender->IsAvailable() != Valid)
        SendRequest(Manager, kRequestComResult, kEmailKindResult);
    SwitchedOn = true;
    // The counter restarts together with its timer, so the first interval begins with the full
    // allowance.
    ThisMinute = 0;
    Timer1->SetEnabled(true);
    AttachmentBytes = 0;
    Redraw();
}

void TForm_Email::SwitchOff() {
    // Only new reports are refused from here on. RetryTimer keeps running, so held e-mails are
    // still sent.
    SwitchedOn = false;
    Timer1->SetEnabled(false);
    Redraw();
}

// ---- handlers ----

void TForm_Email::SubjectOrBodyEnter(TObject*) {
    Button_InsertVar->SetEnabled(true);
}

void TForm_Email::NoSubjectOrBodyEnter(TObject*) {
    // Without a remembered control, Button_InsertVarClick does nothing, so a variable cannot end
    // up in an address or a state name.
    EditInUse = nullptr;
    Button_InsertVar->SetEnabled(false);
}

void TForm_Email::SubjectOrBodyExit(TObject* sender) {
    if (sender == Edit_Subject) {
        EditInUse = Edit_Subject;
        // The end of the selection counts as the caret, so a variable goes behind selected text
        // and does not replace it.
        CaretPos = Edit_Subject->SelStart() + Edit_Subject->SelLength();
    } else if (sender == Memo_Body) {
        EditInUse = Memo_Body;
        // In the body, the variable is appended at the end, wherever the caret was.
        CaretPos = Memo_Body->Text().Length();
    }
}

void TForm_Email::Button_InsertVarClick(TObject*) {
    if (EditInUse == nullptr)
        return;
    const UnicodeString name = ComboBox_Vars->Text();
    auto* edit = static_cast<TWinControl*>(EditInUse);
    const UnicodeString text = EditInUse == Memo_Body ? Memo_Body->Text() : Edit_Subject->Text();
    // CaretPos is the number of characters in front of the insertion. "Wert: " with caret 6 and
    // the name Zeit becomes "Wert: @@Zeit@@".
    const UnicodeString merged = text.SubString(1, CaretPos) + "@@" + name + "@@" +
                                 text.SubString(CaretPos + 1, text.Length());
    if (EditInUse == Memo_Body) {
        Memo_Body->SetText(merged);
    } else {
        Edit_Subject->SetText(merged);
        Edit_Subject->SetSelLength(0);
        // Places the caret behind the inserted text, the 4 being the two markers: 6 + 4 + 4 = 14
        // in the example. The text has to be set before this.
        Edit_Subject->SetSelStart(CaretPos + name.Length() + 4);
    }
    edit->SetFocus();
}

void TForm_Email::ComboBox_Click(TObject* sender) {
    // Hides the edit that covers the combo box, so the list entry is visible; ComboBox_Change
    // shows the edit again with the chosen address.
    Groups[static_cast<TControl*>(sender)->Tag].Edit->SetVisible(false);
}

void TForm_Email::ComboBox_Change(TObject* sender) {
    EmailAddressControlGroup& g = Groups[static_cast<TControl*>(sender)->Tag];
    g.Edit->SetText(g.Combo->Text());
    g.Edit->SetVisible(true);
}

void TForm_Email::AdressExit(TObject* sender) {
    EmailAddressControlGroup& g = Groups[static_cast<TControl*>(sender)->Tag];
    const UnicodeString address = g.Edit->Text();
    // Empty text and known addresses are ignored. An address that was edited is added as a further
    // entry; the old one stays until it is deleted.
    if (address.IsEmpty() || g.Combo->Items()->IndexOf(address) >= 0)
        return;
    g.Combo->Items()->Add(address);
    g.Combo->SetItemIndex(g.Combo->Items()->Count() - 1);
}

void TForm_Email::Button_DelClick(TObject* sender) {
    EmailAddressControlGroup& g = Groups[static_cast<TControl*>(sender)->Tag];
    // The text in the edit decides what is deleted, not the selection of the combo box; text that
    // is not in the list deletes nothing.
    const int i = g.Combo->Items()->IndexOf(g.Edit->Text());
    if (i >= 0)
        g.Combo->Items()->Delete(i);
    if (g.Combo->Items()->Count() > 0) {
        g.Combo->SetItemIndex(0);
        g.Edit->SetText(g.Combo->Text());
    } else {
        g.Edit->SetText(UnicodeString());
    }
}

void TForm_Email::Button_CounterResetClick(TObject*) {
    // Waiting is left alone, because those e-mails are still on their way and will lower it when
    // they end.
    Sent = 0;
    Errors = 0;
    Redraw();
    Button_CounterReset->SetEnabled(false);
}

void TForm_Email::VrNumEdit_Enter(TObject* sender) {
    // Kept so that VrNumEdit_Exit can put it back if the new entry is not acceptable.
    Remembered = NumValue(static_cast<TEdit*>(sender));
}

void TForm_Email::VrNumEdit_Exit(TObject* sender) {
    auto* e = static_cast<TEdit*>(sender);
    // File size accepts 1 to 10000 kB, the rate 1 to 10 e-mails. An entry of 25 for the rate
    // brings back the value noted on entering the field.
    const int max = e == VrNumEdit_MaxFileSize ? 10000 : 10;
    int v = 0;
    if (!TryStrToInt(e->Text().Trim(), v) || v < 1 || v > max)
        e->SetText(IntToStr(static_cast<int>(Remembered)));
}

void TForm_Email::Timer1Timer(TObject*) {
    ThisMinute = 0;
}

// ---- configuration ----

void TForm_Email::GetConfiguration(TStringList* lines) {
    TFormGenericOutput::GetConfiguration(lines);
    for (int g = 0; g < 3; ++g) {
        // Each list is written as a count followed by numbered entries, such as NumTo=2, To_0 and
        // To_1. SetConfiguration reads the same keys, so the two must be changed together.
        const TListItems& items = *Groups[g].Combo->Items();
        lines->Add(UnicodeString("Num") + kGroupKeys[g] + "=" + IntToStr(items.Count()));
        for (int i = 0; i < items.Count(); ++i)
            lines->Add(UnicodeString(kGroupKeys[g]) + "_" + IntToStr(i) + "=" + items[i]);
    }
    lines->Add("Subject=" + Edit_Subject->Text());
    lines->Add("NumBodyLines=" + IntToStr(Memo_Body->Lines.Count()));
    for (int i = 0; i < Memo_Body->Lines.Count(); ++i)
        lines->Add("BodyLine_" + IntToStr(i) + "=" + Memo_Body->Lines[i]);
    for (int s = 0; s < 3; ++s) {
        lines->Add("StateName_" + IntToStr(s) + "=" + StateEdits[s]->Text());
        lines->Add("StateAction_" + IntToStr(s) + "=" + Flag(StateChecks[s]->Checked()));
    }
    lines->Add("SendFiles=" + Flag(CheckBox_SendFiles->Checked()));
    lines->Add("MaxFileSize=" + VrNumEdit_MaxFileSize->Text());
    lines->Add("EmailsPerMinute=" + VrNumEdit_MailsPerMinute->Text());
    lines->Add("SendOnStateChange=" + Flag(CheckBox_SendOnStateChange->Checked()));
}

void TForm_Email::SetConfiguration(ConfigIOT& config, unsigned int version) {
    // Settings of any other version leave the form as it is, including the part of the base class.
    if (version != 1)
        return;
    TFormGenericOutput::SetConfiguration(config, version);
    for (int g = 0; g < 3; ++g) {
        EmailAddressControlGroup& grp = Groups[g];
        grp.Combo->Items()->Clear();
        // A count the settings cannot hold is damage: the list stays empty.
        const int n = config.ReadCount(UnicodeString("Num") + kGroupKeys[g], MaxAddresses);
        // A missing entry is added as empty text, so the list keeps the stored number of entries.
        for (int i = 0; i < n; ++i)
            grp.Combo->Items()->Add(
                config.Read(UnicodeString(kGroupKeys[g]) + "_" + IntToStr(i), UnicodeString()));
        if (grp.Combo->Items()->Count() > 0) {
            grp.Combo->SetItemIndex(0);
            grp.Edit->SetText(grp.Combo->Text());
        }
    }
    Edit_Subject->SetText(config.Read("Subject", UnicodeString()));
    Memo_Body->Clear();
    const int lines = config.ReadCount("NumBodyLines", MaxBodyLines);
    for (int i = 0; i < lines; ++i)
        Memo_Body->Lines.Add(config.Read("BodyLine_" + IntToStr(i), UnicodeString()));
    Memo_Body->Changed();
    for (int s = 0; s < 3; ++s) {
        StateEdits[s]->SetText(config.Read("StateName_" + IntToStr(s), UnicodeString()));
        // A missing key switches the option off, although a new form starts with it on. The same
        // applies to the file and state change options below.
        StateChecks[s]->SetChecked(config.Read("StateAction_" + IntToStr(s), false));
    }
    CheckBox_SendFiles->SetChecked(config.Read("SendFiles", false));
    VrNumEdit_MaxFileSize->SetText(IntToStr(config.Read("MaxFileSize", 1)));
    CheckBox_SendOnStateChange->SetChecked(config.Read("SendOnStateChange", false));
    VrNumEdit_MailsPerMinute->SetText(IntToStr(config.Read("EmailsPerMinute", 1)));
}
