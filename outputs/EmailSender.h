// The process-wide e-mail sender: a queue of e-mail tasks that one worker
// sends, one SMTP connection per e-mail, and the global SMTP settings.
//
// Threads: AddTask, the settings accessors and the result delivery run on
// the user-interface thread; the worker sends. Settings are guarded by their
// own lock, which the worker takes only briefly before each e-mail.
#pragma once

#include "ComTask.h"
#include "PasswordCipher.h"
#include "UnicodeString.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class TStringList;
class EmailSenderT;

// SendResult values of an e-mail task.
namespace EmailSendResult {
constexpr int NotTried = 0;
constexpr int Sent = 1;
constexpr int TryLater = 2; // no connection or another passing failure
constexpr int Final = 3;    // rejected, attachment unreadable, dropped by the queue limit
} // namespace EmailSendResult

class EmailComTaskT : public ComTaskT {
public:
    // owner: the object the result goes to (for CancelTasksOf); may be null.
    explicit EmailComTaskT(const void* owner = nullptr);
    ~EmailComTaskT() override;

    std::unique_ptr<TStringList> To;
    std::unique_ptr<TStringList> Cc;
    std::unique_ptr<TStringList> Bcc;
    UnicodeString Subject;
    UnicodeString Body;
    std::unique_ptr<TStringList> Files; // full paths
    int SendResult = EmailSendResult::NotTried;
    std::int64_t CreationTime = 0; // seconds since 1970-01-01 UTC
    UnicodeString ErrorText;

    const void* GetOwner() const { return Owner; }
    // ErrorText for one log line: trimmed, its first CR LF turned into ": ".
    UnicodeString ErrorLine() const;

private:
    friend class EmailSenderT;
    const void* Owner;
    EmailSenderT* Sender = nullptr; // while the sender holds the task
};

class EmailSenderT : public ComDeviceT {
public:
    struct EncryptionOption {
        UnicodeString Name;
        unsigned char TlsMode; // 0 none, 1 implicit TLS, 3 STARTTLS
        int DefaultPort;
    };

    EmailSenderT();
    ~EmailSenderT() override;

    // Queues at the back: -100 null, -102 when the task lock is busy for
    // 50 ms (the caller keeps the task); 0.
    int AddTask(EmailComTaskT* task);
    // Sets the cancelled flag of every task of owner still held by the
    // sender (queued, being sent or waiting to be handed back).
    void CancelTasksOf(const void* owner);

    // Settings: -108 when the settings lock is busy for 10 ms.
    int SetServer(const UnicodeString& value);
    int GetServer(UnicodeString& value);
    int SetEncryption(int value);
    int GetEncryption(int& value);
    int SetPort(int value);
    int GetPort(int& value);
    int SetUsername(const UnicodeString& value);
    int GetUsername(UnicodeString& value);
    int SetPassword(const UnicodeString& value);
    int GetPassword(UnicodeString& value);
    int SetSenderAddress(const UnicodeString& value);
    int GetSenderAddress(UnicodeString& value);
    int SetSenderName(const UnicodeString& value);
    int GetSenderName(UnicodeString& value);
    int SetUseQueueLimit(bool value);
    int GetUseQueueLimit(bool& value);
    int SetQueueLimit(int value);
    int GetQueueLimit(int& value);

    void GetEncryptionNames(TStringList* names) const;
    int GetDefaultPort(int index) const;
    int GetEncryptionCount() const { return static_cast<int>(Options.size()); }
    bool IsAvailable() const { return true; }

    // The settings lines (waitMs for the settings lock, else -108).
    int WriteSettings(TStringList* lines, int waitMs = 100);
    int ReadSettings(TStringList* lines, int waitMs = 100);
    // Password form of the lines; -100 when the text does not decipher
    // (the password is unchanged then), and when there is no key of the
    // installation to encipher with (the text is empty then). A text of the
    // built-in key still deciphers. Caller holds the settings lock.
    int EncipherPassword(UnicodeString& text);
    int DecipherPassword(const UnicodeString& text);
    // Why no password can be saved (the key file is refused or cannot be
    // made); empty while the installation's key holds.
    const UnicodeString& PasswordKeyProblem() const { return KeyProblem; }

    // Deployment and test settings: the CA file added to the system's trust
    // store, and the connect and reply time-outs (15 s and 60 s).
    void SetCaFile(const std::string& path);
    void SetTimeouts(int connectMs, int replyMs);

    // Worker only (public for the tests of the worker pattern's steps).
    int ApplySettings();
    int GetActiveQueueLimit(bool* use, int* limit) const;
    void TransmitTask(EmailComTaskT& task);

protected:
    int Transfer(ComTaskT& task) override;
    void BeforeTake() override;
    void Bookkeeping(ComTaskT& task) override;

private:
    friend class EmailComTaskT;
    void Forget(EmailComTaskT* task) { Pending.erase(task); }

    std::vector<EncryptionOption> Options;
    PasswordCipherT Cipher;
    // Reads texts written with the built-in key before the installation had one.
    PasswordCipherT BuiltInCipher;
    UnicodeString KeyProblem;
    // The stored text of the password as last read, and what it read as: a
    // save without a key writes it back while the password is unchanged.
    UnicodeString ReadPasswordText;
    UnicodeString ReadPassword;
    std::timed_mutex SettingsLock;
    UnicodeString Server;
    int Encryption = 0;
    int Port = 587;
    UnicodeString Username;
    UnicodeString Password;
    UnicodeString SenderAddress;
    UnicodeString SenderName;
    bool UseQueueLimit = true;
    int QueueLimit = 100;
    std::string CaFile;
    int ConnectTimeoutMs = 15000;
    int ReplyTimeoutMs = 60000;

    // The worker's copies, taken by ApplySettings.
    struct WorkerSettings {
        std::string Server, Username, Password, SenderAddress, SenderName, CaFile;
        unsigned char TlsMode = 0;
        int Port = 587;
        bool UseQueueLimit = false;
        int QueueLimit = 0;
        int ConnectTimeoutMs = 15000;
        int ReplyTimeoutMs = 60000;
    } Active;

    // Tasks the sender holds (user-interface thread only).
    std::set<EmailComTaskT*> Pending;
};

// The process-wide sender, created on first use; 0.
int GetEmailSender(EmailSenderT*& sender);
bool EmailSenderExists();
// Destroys the sender when it exists (library unload).
void DestroyEmailSender();
// The bodies of the exports GetOutputConfig and SetOutputConfig: -100 for
// null; SetOutputConfig does nothing (and creates no sender) for an empty
// list; -108 when the settings lock stayed busy for 2 s (nothing written or
// read); else 0.
int EmailGetOutputConfig(TStringList* lines);
int EmailSetOutputConfig(TStringList* lines);
