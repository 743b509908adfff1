/*
 * Sends queued e-mails from one worker thread and keeps the SMTP settings they use. A task enters
 * through AddTask on the user-interface thread. For each e-mail the worker runs BeforeTake, which
 * copies the locked settings into Active and drops surplus tasks, and then Transfer, which builds
 * the message and notes the outcome in the task. Bookkeeping lets go of the task just before it is
 * handed back. Pending belongs to the user-interface thread and Active to the worker, so neither
 * has a lock. The functions at the end manage one shared sender and turn its settings into
 * name=value lines and back.
 */
#include "EmailSender.h"

#include "Classes.h"
#include "Gettext.h"
#include "OutputGeneric.h"
#include "OutputResults.h"
#include "OutputUi.h"
#include "SmtpClient.h"
#include "SysUtils.h"

#include <chrono>
#include <ctime>
#include <filesystem>

using namespace OutputResult;
using namespace OutputUi;

namespace {

// Differs from the -102 that QueueTask returns, so a caller can tell a busy settings lock from a
// busy task lock.
constexpr int kLockTimeout = -108;
constexpr int kLogWarn = 1;
// Used by the setters and getters and also by the worker in ApplySettings, so neither side waits
// long for the other.
constexpr auto kAccessorWait = std::chrono::milliseconds(10);
// The exports wait longer than the dialog: a busy lock there means a lost setting.
constexpr int kExportWaitMs = 2000;
constexpr int kAddTaskWaitMs = 50;
// The product word in texts.
constexpr const char* kProduct = "Pexaro";

std::string Utf8(const UnicodeString& s) {
    return s.ToUtf8();
}

std::vector<std::string> Addresses(const TStringList* list) {
    std::vector<std::string> out;
    for (int i = 0; list && i < list->Count(); ++i) {
        out.push_back(Utf8((*list)[i]));
    }
    return out;
}

// A whole value that is an integer, or nothing.
bool WholeInt(const UnicodeString& text, int& value) {
    // The Trim comparison refuses blanks around the number: " 587" fails even if TryStrToInt
    // accepts it.
    return TryStrToInt(text, value) && text == text.Trim();
}

} // namespace

// The time has whole seconds, so tasks made in the same second are equally old; BeforeTake then
// decides by their place in the queue.
EmailComTaskT::EmailComTaskT(const void* owner)
    : To(std::make_unique<TStringList>()), Cc(std::make_unique<TStringList>()),
      Bcc(std::make_unique<TStringList>()), Files(std::make_unique<TStringList>()),
      CreationTime(static_cast<std::int64_t>(std::time(nullptr))), Owner(owner) {}

EmailComTaskT::~EmailComTaskT() {
    // Sender is set from AddTask until Bookkeeping. A task that dies in between must leave
    // Pending, or CancelTasksOf and the sender's destructor would follow a dangling pointer.
    if (Sender) {
        Sender->Forget(this);
    }
}

// Trimming comes first so that a line break at the end does not become ": ". Pos counts from 1 and
// gives 0 for no match. In "550 no\r\nsuch user" it gives 7; two characters go, ": " takes their
// place, and the line reads "550 no: such user". Later line breaks stay.
UnicodeString EmailComTaskT::ErrorLine() const {
    UnicodeString line = ErrorText.Trim();
    const int at = line.Pos("\r\n");
    if (at > 0) {
        line.Delete(at, 2);
        line.Insert(": ", at);
    }
    return line;
}

EmailSenderT::EmailSenderT() {
    // The position in this list is the value of Encryption and is what gets saved as
    // SMTPEncryption, so a new order would change the meaning of stored settings. It is not the
    // TlsMode: STARTTLS has index 1 but mode 3.
    Options = {{Tr("keine"), 0, 587}, {Tr("STARTTLS"), 3, 587}, {Tr("SSL/TLS"), 1, 465}};
    const PasswordKeyT builtIn = DefaultPasswordKey();
    // Only the decrypt key is set, because this cipher reads old texts and never writes new ones.
    BuiltInCipher.SetDecryptKey(builtIn.Key.data());
    BuiltInCipher.SetIV(builtIn.IV.data());
    std::string keyError;
    const PasswordKeyT key = LoadOrCreatePasswordKey(PasswordKeyFilePath(), &keyError);
    if (keyError.empty()) {
        Cipher.SetEncryptKey(key.Key.data());
        Cipher.SetDecryptKey(key.Key.data());
        Cipher.SetIV(key.IV.data());
    } else {
        // The built-in key is in every copy of the program: a password
        // enciphered with it would be readable by anyone, so none is saved.
        KeyProblem = Tr("Kein Schlüssel für das SMTP-Passwort, es wird nicht gespeichert: ") +
                     UnicodeString(keyError);
        WriteLog(KeyProblem);
        LogMessage(kLogWarn, KeyProblem);
    }
    // Must stay last: the worker reads Options and the settings through the overridden hooks, so
    // these have to be complete before it runs.
    StartWorker();
}

EmailSenderT::~EmailSenderT() {
    // What is queued may still go out for a moment (the drain time).
    CloseWorker();
    // Tasks still listed here outlive the sender. With Sender left set, their destructors would
    // call Forget on a destroyed object.
    for (EmailComTaskT* task : Pending) {
        task->Sender = nullptr;
    }
}

int EmailSenderT::AddTask(EmailComTaskT* task) {
    if (task == nullptr) {
        return kBadArgument;
    }
    const int r = QueueTask(task, kAddTaskWaitMs);
    // Registering after the queueing is early enough even if the worker already has the task: the
    // worker code here uses neither Sender nor Pending, and the hand-back runs on this same
    // thread. On failure the task stays unmarked and with the caller.
    if (r == 0) {
        task->Sender = this;
        Pending.insert(task);
    }
    return r;
}

// Only sets flags; the tasks stay in Pending until Bookkeeping. An e-mail already being sent is
// not interrupted, since TransmitTask looks only at the stop flag. A null owner matches the tasks
// created without one.
void EmailSenderT::CancelTasksOf(const void* owner) {
    for (EmailComTaskT* task : Pending) {
        if (task->Owner == owner) {
            task->Cancel();
        }
    }
}

void EmailSenderT::Bookkeeping(ComTaskT& task) {
    // From here on the task belongs to its owner (or is destroyed).
    auto& t = static_cast<EmailComTaskT&>(task);
    // Cleared before HandBack because the owner may destroy the task there; its destructor then
    // skips Forget. The cast relies on every queued task being an EmailComTaskT.
    t.Sender = nullptr;
    Pending.erase(&t);
}

// ---- settings ----

#define PX_SETTER(Name, Field, Type)                                                               \
    int EmailSenderT::Set##Name(Type value) {                                                      \
        std::unique_lock lock(SettingsLock, std::defer_lock);                                      \
        if (!lock.try_lock_for(kAccessorWait))                                                     \
            return kLockTimeout;                                                                   \
        Field = value;                                                                             \
        return 0;                                                                                  \
    }
// On a time-out the getter leaves value untouched, so the caller must check the result before
// using it.
#define PX_GETTER(Name, Field, Type)                                                               \
    int EmailSenderT::Get##Name(Type& value) {                                                     \
        std::unique_lock lock(SettingsLock, std::defer_lock);                                      \
        if (!lock.try_lock_for(kAccessorWait))                                                     \
            return kLockTimeout;                                                                   \
        value = Field;                                                                             \
        return 0;                                                                                  \
    }

// The setters store values without a range check. ReadSettings checks what it reads, and
// ApplySettings maps an unknown Encryption to the first option.
PX_SETTER(Server, Server, const UnicodeString&)
PX_GETTER(Server, Server, UnicodeString)
PX_SETTER(Encryption, Encryption, int)
PX_GETTER(Encryption, Encryption, int)
PX_SETTER(Port, Port, int)
PX_GETTER(Port, Port, int)
PX_SETTER(Username, Username, const UnicodeString&)
PX_GETTER(Username, Username, UnicodeString)
PX_SETTER(Password, Password, const UnicodeString&)
PX_GETTER(Password, Password, UnicodeString)
PX_SETTER(SenderAddress, SenderAddress, const UnicodeString&)
PX_GETTER(SenderAddress, SenderAddress, UnicodeString)
PX_SETTER(SenderName, SenderName, const UnicodeString&)
PX_GETTER(SenderName, SenderName, UnicodeString)
PX_SETTER(UseQueueLimit, UseQueueLimit, bool)
PX_GETTER(UseQueueLimit, UseQueueLimit, bool)
PX_SETTER(QueueLimit, QueueLimit, int)
PX_GETTER(QueueLimit, QueueLimit, int)

#undef PX_SETTER
#undef PX_GETTER

void EmailSenderT::GetEncryptionNames(TStringList* names) const {
    if (names == nullptr) {
        return;
    }
    // Names are appended in index order, so in a list that was empty the position of a name can go
    // straight to SetEncryption. Options does not change after the constructor, hence no lock.
    for (const EncryptionOption& o : Options) {
        names->Add(o.Name);
    }
}

int EmailSenderT::GetDefaultPort(int index) const {
    if (index < 0 || index >= static_cast<int>(Options.size())) {
        return 0;
    }
    return Options[static_cast<std::size_t>(index)].DefaultPort;
}

void EmailSenderT::SetCaFile(const std::string& path) {
    // Waits without limit, unlike the accessors, because there is no return value to report a
    // time-out with.
    std::lock_guard lock(SettingsLock);
    CaFile = path;
}

void EmailSenderT::SetTimeouts(int connectMs, int replyMs) {
    // Both values change under one lock, so the worker cannot copy a new connect time-out with an
    // old reply time-out.
    std::lock_guard lock(SettingsLock);
    ConnectTimeoutMs = connectMs;
    ReplyTimeoutMs = replyMs;
}

int EmailSenderT::EncipherPassword(UnicodeString& text) {
    if (!KeyProblem.IsEmpty()) {
        text = UnicodeString();
        return kBadArgument;
    }
    text = EncipherPasswordText(Cipher, Password);
    return 0;
}

int EmailSenderT::DecipherPassword(const UnicodeString& text) {
    // The installation's key is tried first and skipped when there is none, as Cipher then has no
    // key set. The built-in key is the second try for older texts.
    const bool own = KeyProblem.IsEmpty() && DecipherPasswordText(Cipher, text, Password);
    if (!own && !DecipherPasswordText(BuiltInCipher, text, Password))
        return kBadArgument;
    // Text and password are remembered as a pair; WriteSettings may reuse the text only while
    // Password still equals ReadPassword.
    ReadPasswordText = text;
    ReadPassword = Password;
    return 0;
}

int EmailSenderT::WriteSettings(TStringList* lines, int waitMs) {
    if (lines == nullptr) {
        return kBadArgument;
    }
    std::unique_lock lock(SettingsLock, std::defer_lock);
    if (!lock.try_lock_for(std::chrono::milliseconds(waitMs))) {
        return kLockTimeout;
    }
    UnicodeString coded;
    // Without a key no new password is enciphered: an unchanged one keeps
    // the text it was stored as (nothing is lost), a new one leaves the line
    // out, so that read back the lines leave the password as it is.
    bool keepPassword = EncipherPassword(coded) == 0 || Password.IsEmpty();
    // An empty password already counts as kept, with coded empty: the line "SMTPPassword=" is
    // written, and ReadSettings clears the password on reading it. Leaving the line out would keep
    // the old password instead.
    if (!keepPassword && !ReadPasswordText.IsEmpty() && Password == ReadPassword) {
        coded = ReadPasswordText;
        keepPassword = true;
    }
    if (!keepPassword) {
        LogMessage(kLogWarn, KeyProblem);
    }
    // The keys must match those in ReadSettings. SMTPEncryption holds the index into Options, so
    // STARTTLS is written as 1.
    lines->Add("SMTPServer=" + Server);
    lines->Add("SMTPEncryption=" + IntToStr(Encryption));
    lines->Add("SMTPPort=" + IntToStr(Port));
    lines->Add("SMTPUsername=" + Username);
    if (keepPassword) {
        lines->Add("SMTPPassword=" + coded);
    }
    lines->Add("SMTPSenderAddress=" + SenderAddress);
    lines->Add("SMTPSenderName=" + SenderName);
    lines->Add("SMTPUseQueueLimit=" + Flag(UseQueueLimit));
    lines->Add("SMTPQueueLimit=" + IntToStr(QueueLimit));
    return 0;
}

// Lines that are missing or out of range reset their setting to a default; only the password
// survives a missing line. An import is therefore a full replacement, not a merge.
int EmailSenderT::ReadSettings(TStringList* lines, int waitMs) {
    if (lines == nullptr) {
        return kBadArgument;
    }
    std::unique_lock lock(SettingsLock, std::defer_lock);
    if (!lock.try_lock_for(std::chrono::milliseconds(waitMs))) {
        return kLockTimeout;
    }
    const auto value = [&](const char* key, bool& present) {
        const int i = lines->IndexOfName(key);
        present = i >= 0;
        return present ? lines->ValueFromIndex(i) : UnicodeString();
    };
    bool present = false;
    int n = 0;

    const UnicodeString enc = value("SMTPEncryption", present);
    // Has to be read before the port, whose fallback depends on it: SMTPEncryption=2 with
    // SMTPPort=70000 gives port 465.
    Encryption = (WholeInt(enc, n) && n >= 0 && n < static_cast<int>(Options.size())) ? n : 0;
    const UnicodeString port = value("SMTPPort", present);
    Port = (WholeInt(port, n) && n >= 1 && n <= 65535) ? n : GetDefaultPort(Encryption);
    const UnicodeString use = value("SMTPUseQueueLimit", present);
    UseQueueLimit = (WholeInt(use, n) && (n == 0 || n == 1)) ? n == 1 : true;
    const UnicodeString limit = value("SMTPQueueLimit", present);
    // 0 is accepted and means no limit, since BeforeTake drops nothing for a limit below 1.
    QueueLimit = (WholeInt(limit, n) && n >= 0) ? n : 100;
    const UnicodeString password = value("SMTPPassword", present);
    if (present) {
        if (password.IsEmpty()) {
            Password = UnicodeString();
        } else {
            // The result is not needed: a text that neither key deciphers leaves Password as it
            // was.
            DecipherPassword(password);
        }
    }
    Server = value("SMTPServer", present);
    Username = value("SMTPUsername", present);
    SenderAddress = value("SMTPSenderAddress", present);
    SenderName = value("SMTPSenderName", present);
    return 0;
}

// ---- worker ----

int EmailSenderT::ApplySettings() {
    // On a time-out Active keeps the whole earlier copy, never a mixture, and BeforeTake carries
    // on with it.
    std::unique_lock lock(SettingsLock, std::defer_lock);
    if (!lock.try_lock_for(kAccessorWait)) {
        return kLockTimeout;
    }
    const std::size_t option =
        (Encryption >= 0 && Encryption < static_cast<int>(Options.size())) ? Encryption : 0;
    // Copying lets the worker send for as long as the time-outs allow without holding the lock,
    // and a change made meanwhile applies from a later e-mail.
    Active.Server = Utf8(Server);
    Active.Username = Utf8(Username);
    Active.Password = Utf8(Password);
    Active.TlsMode = Options[option].TlsMode;
    Active.Port = Port;
    Active.SenderAddress = Utf8(SenderAddress);
    Active.SenderName = Utf8(SenderName);
    Active.UseQueueLimit = UseQueueLimit;
    Active.QueueLimit = QueueLimit;
    Active.CaFile = CaFile;
    Active.ConnectTimeoutMs = ConnectTimeoutMs;
    Active.ReplyTimeoutMs = ReplyTimeoutMs;
    return 0;
}

int EmailSenderT::GetActiveQueueLimit(bool* use, int* limit) const {
    if (use == nullptr || limit == nullptr) {
        return kBadArgument;
    }
    *use = Active.UseQueueLimit;
    *limit = Active.QueueLimit;
    return 0;
}

void EmailSenderT::BeforeTake() {
    ApplySettings();
    bool use = false;
    int limit = 0;
    GetActiveQueueLimit(&use, &limit);
    if (!use || limit < 1) {
        return;
    }
    // Between two e-mails every queued task is waiting: the oldest go first,
    // of equal age the one nearest the front.
    while (true) {
        // Each round removes one task, so 103 queued tasks with a limit of 100 take three rounds
        // and a fourth that finds nothing to drop. The strict comparison keeps the first of
        // equals: with creation times 50, 40, 40 and a limit of 2, the second entry goes.
        EmailComTaskT* dropped = nullptr;
        WithTaskQueue([&](std::deque<ComTaskT*>& queue) {
            if (static_cast<int>(queue.size()) <= limit) {
                return;
            }
            auto oldest = queue.begin();
            for (auto it = queue.begin(); it != queue.end(); ++it) {
                if (static_cast<EmailComTaskT*>(*it)->CreationTime <
                    static_cast<EmailComTaskT*>(*oldest)->CreationTime) {
                    oldest = it;
                }
            }
            dropped = static_cast<EmailComTaskT*>(*oldest);
            queue.erase(oldest);
        });
        if (dropped == nullptr) {
            return;
        }
        // Done outside the lambda, after the task lock is released, because PushResult needs the
        // result queue and the worker must not hold both locks.
        dropped->SendResult = EmailSendResult::Final;
        PushResult(dropped);
    }
}

int EmailSenderT::Transfer(ComTaskT& task) {
    TransmitTask(static_cast<EmailComTaskT&>(task));
    // A failed e-mail also returns 0; its outcome is in SendResult. kUnsent is returned only when
    // the stop flag is set and the e-mail did not go out.
    return StopRequested() && static_cast<EmailComTaskT&>(task).SendResult != EmailSendResult::Sent
               ? kUnsent
               : 0;
}

void EmailSenderT::TransmitTask(EmailComTaskT& task) {
    pxmail::MailMessage m;
    m.To = Addresses(task.To.get());
    m.Cc = Addresses(task.Cc.get());
    m.Bcc = Addresses(task.Bcc.get());
    m.Subject = Utf8(task.Subject);
    // The notes on missing files go into a copy, so the task keeps its own Body and queueing it
    // again does not repeat them.
    UnicodeString body = task.Body;
    for (int i = 0; i < task.Files->Count(); ++i) {
        const UnicodeString& path = (*task.Files)[i];
        std::error_code ec;
        // The error_code form reports a failed check as false instead of throwing. A directory
        // counts as missing too. The e-mail still goes out, with the path named in its text.
        if (std::filesystem::is_regular_file(NativePath(path), ec)) {
            m.Attachments.push_back(NativePath(path));
        } else {
            body += Tr("\n\nAutomatisch generierter Hinweis von ") + kProduct +
                    Tr(":\nDie folgenden Dateien konnten nicht gefunden werden:") + "\n" + path;
        }
    }
    m.Body = Utf8(body);
    m.FromAddress = Active.SenderAddress;
    m.FromName = Active.SenderName;

    // The cast needs the TlsMode numbers in Options to equal the enumerators of pxmail::TlsMode.
    const auto tls = static_cast<pxmail::TlsMode>(Active.TlsMode);
    // Checked before any connection is made. Final fits because another try fails the same way
    // until the settings change. Without a user name, unencrypted sending goes ahead.
    if (tls == pxmail::TlsMode::None && !Active.Username.empty()) {
        task.SendResult = EmailSendResult::Final;
        task.ErrorText = Tr("Benutzername und Passwort werden nie unverschlüsselt gesendet: "
                            "wählen Sie die Verschlüsselung STARTTLS oder SSL/TLS, oder "
                            "löschen Sie Benutzername und Passwort.");
        return;
    }

    pxmail::SmtpSettings s;
    s.Host = Active.Server;
    s.Port = Active.Port;
    s.Tls = tls;
    s.Username = Active.Username;
    s.Password = Active.Password;
    s.CaFile = Active.CaFile;
    s.ConnectTimeoutMs = Active.ConnectTimeoutMs;
    s.ReplyTimeoutMs = Active.ReplyTimeoutMs;
    try {
        // The callback passes on the stop flag, so that CloseWorker need not wait out the long
        // reply time-out.
        const pxmail::SmtpResult r = pxmail::SendMail(s, m, [this] { return StopRequested(); });
        switch (r.Outcome) {
        case pxmail::SmtpOutcome::Sent:
            task.SendResult = EmailSendResult::Sent;
            break;
        case pxmail::SmtpOutcome::Rejected:
        case pxmail::SmtpOutcome::FileOpenFailed:
        case pxmail::SmtpOutcome::Refused:
            task.SendResult = EmailSendResult::Final;
            break;
        default:
            task.SendResult = EmailSendResult::TryLater;
            break;
        }
        // Set for every outcome, so ErrorText may hold text after a success as well; SendResult
        // alone tells whether the e-mail was sent.
        task.ErrorText = UnicodeString(r.Message);
    } catch (const std::exception& e) {
        task.SendResult = EmailSendResult::TryLater;
        task.ErrorText = UnicodeString(std::string(e.what()));
    } catch (...) {
        // An exception that left the thread's function would end the process, so anything SendMail
        // throws becomes a passing failure.
        task.SendResult = EmailSendResult::TryLater;
        task.ErrorText = Tr("Unbekannte Exception");
    }
}

// ---- the process-wide sender ----

namespace {
// The static is made on the first call, so the slot does not depend on the initialisation order of
// other globals.
std::unique_ptr<EmailSenderT>& SenderSlot() {
    static std::unique_ptr<EmailSenderT> sender;
    return sender;
}
} // namespace

int GetEmailSender(EmailSenderT*& sender) {
    if (!SenderSlot()) {
        SenderSlot() = std::make_unique<EmailSenderT>();
    }
    // The slot keeps ownership: callers must not delete the pointer or use it after
    // DestroyEmailSender.
    sender = SenderSlot().get();
    return 0;
}

bool EmailSenderExists() {
    return static_cast<bool>(SenderSlot());
}

void DestroyEmailSender() {
    // Runs the destructor, which can block for the drain time while queued e-mails go out. A later
    // GetEmailSender would create a new sender.
    SenderSlot().reset();
}

int EmailGetOutputConfig(TStringList* lines) {
    if (lines == nullptr) {
        return kBadArgument;
    }
    EmailSenderT* sender = nullptr;
    GetEmailSender(sender);
    // Collected in a temporary list and appended only on success, so the caller's lines stay as
    // they were after a failure.
    TStringList temp;
    const int r = sender->WriteSettings(&temp, kExportWaitMs);
    if (r == 0) {
        lines->AddStrings(temp);
    }
    return r;
}

int EmailSetOutputConfig(TStringList* lines) {
    if (lines == nullptr) {
        return kBadArgument;
    }
    // Without this return ReadSettings would take every line as missing, clearing the server and
    // resetting the port to 587.
    if (lines->Count() == 0) {
        return 0;
    }
    EmailSenderT* sender = nullptr;
    GetEmailSender(sender);
    return sender->ReadSettings(lines, kExportWaitMs);
}
