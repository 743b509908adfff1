// The e-mail sender: its settings lines and its queue, against a real SMTP
// server on loopback.
#include "EmailSender.h"

#include "Classes.h"
#include "Dirhelper.h"
#include "Logger.h"
#include "TempDir.h"
#include "mail/SmtpTestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace {

// A task that reports its hand-back into a shared list.
struct Report {
    // Copies of a task's values, taken at hand-back because the task does not outlive it. Texts
    // are kept as UTF-8 so that they compare with plain literals.
    std::string Subject;
    int SendResult;
    int State;
    std::string ErrorText;
};

// Tasks of this kind must be made with new, since HandBack deletes them. After AddTask the sender
// holds the task, and a pointer to it is good only until its hand-back or its cancellation.
class RecordingTask : public EmailComTaskT {
public:
    RecordingTask(std::vector<Report>* reports, const std::string& subject)
        : EmailComTaskT(reports), Reports(reports) {
        To->Add("to@example.org");
        Subject = subject;
        Body = "Text";
    }
    void HandBack() override {
        // The list has no lock. It relies on hand-backs arriving in the thread that calls
        // ProcessResults or CloseWorker, which in these tests is also the thread that reads it.
        Reports->push_back({Subject.ToUtf8(), SendResult, GetState(), ErrorText.ToUtf8()});
        // Nothing of the task may be touched after this, so the report is stored first.
        delete this;
    }
    std::vector<Report>* Reports;
};

TStringList Lines(std::initializer_list<const char*> lines) {
    TStringList l;
    for (const char* s : lines) {
        l.Add(s);
    }
    return l;
}

// ---- settings lines ----

struct ReadCase {
    // The lines to read, followed by the values the getters must then return.
    std::vector<const char*> lines;
    int encryption, port;
    bool useLimit;
    int limit;
};

TEST(EmailSettingsLines, ValuesOutsideTheirRangeGiveTheDefaults) {
    // A missing or refused port gets the default of the encryption in force: 465 for 2, otherwise
    // 587. A refused encryption falls back to 0 first, so SMTPEncryption=7 ends at 587. Numbers
    // must be clean: " 25" with its leading space is refused. A queue limit of 0 is valid, while
    // -5 gives 100, and a switch value of 2 gives the default true.
    const ReadCase cases[] = {
        {{"SMTPEncryption=2"}, 2, 465, true, 100},
        {{"SMTPEncryption=7"}, 0, 587, true, 100},
        {{"SMTPEncryption=1", "SMTPPort=0"}, 1, 587, true, 100},
        {{"SMTPEncryption=2", "SMTPPort=70000"}, 2, 465, true, 100},
        {{"SMTPPort=2525", "SMTPQueueLimit=-5", "SMTPUseQueueLimit=2"}, 0, 2525, true, 100},
        {{"SMTPPort= 25", "SMTPQueueLimit=0", "SMTPUseQueueLimit=0"}, 0, 587, false, 0},
        {{"SMTPEncryption=x", "SMTPQueueLimit=12"}, 0, 587, true, 12},
    };
    for (const auto& c : cases) {
        // A new sender for each case, so that a value left by the case before cannot pass for a
        // default.
        EmailSenderT sender;
        TStringList l;
        for (const char* s : c.lines) {
            l.Add(s);
        }
        ASSERT_EQ(sender.ReadSettings(&l), 0);
        // No case expects -1, so a getter that left its argument untouched would be noticed.
        int encryption = -1, port = -1, limit = -1;
        bool use = false;
        sender.GetEncryption(encryption);
        sender.GetPort(port);
        sender.GetUseQueueLimit(use);
        sender.GetQueueLimit(limit);
        EXPECT_EQ(encryption, c.encryption) << l.Text().ToUtf8();
        EXPECT_EQ(port, c.port) << l.Text().ToUtf8();
        EXPECT_EQ(use, c.useLimit) << l.Text().ToUtf8();
        EXPECT_EQ(limit, c.limit) << l.Text().ToUtf8();
    }
}

TEST(EmailSettingsLines, WrittenLinesReadBackWithAnEncipheredPassword) {
    EmailSenderT a;
    a.SetServer("mail.example.org");
    a.SetEncryption(1);
    a.SetPort(2525);
    a.SetUsername("mess");
    // The password has umlauts, the euro sign, "=" and ";" in it, characters that could upset a
    // plain "name=value" line or a narrow encoding.
    a.SetPassword("Grüße=€ 1;2");
    a.SetSenderAddress("pruefstand@example.org");
    a.SetSenderName("Prüfstand 1");
    a.SetUseQueueLimit(false);
    a.SetQueueLimit(7);
    TStringList lines;
    ASSERT_EQ(a.WriteSettings(&lines), 0);
    // Number and order of the lines are part of the format: the password stands at index 4 and the
    // queue limit at index 8.
    ASSERT_EQ(lines.Count(), 9);
    EXPECT_EQ(lines[0], UnicodeString("SMTPServer=mail.example.org"));
    EXPECT_EQ(lines[4].SubString(1, 13), UnicodeString("SMTPPassword="));
    // The prefix "SMTPPassword=" has 13 characters. Two blocks of 16 bytes make 32 bytes, written
    // as 64 hex digits.
    EXPECT_EQ(lines[4].Length(), 13 + 64); // 11 characters: two blocks
    // Pos counts from 1, so 0 means that the text was not found anywhere in the lines.
    EXPECT_EQ(lines.Text().Pos("Grüße"), 0);
    EXPECT_EQ(lines[8], UnicodeString("SMTPQueueLimit=7"));

    EmailSenderT b;
    ASSERT_EQ(b.ReadSettings(&lines), 0);
    TStringList again;
    b.WriteSettings(&again);
    // Equal text means that the password line, too, comes out digit for digit the same after being
    // read and written again.
    EXPECT_EQ(again.Text(), lines.Text());
    UnicodeString pw;
    b.GetPassword(pw);
    EXPECT_EQ(pw, UnicodeString("Grüße=€ 1;2"));
}

// Only a readable text or an empty one may change the password. An absent key, a text that is too
// short and one of 32 characters that ends in a "G", which is no hex digit, leave "alt" in place.
// An empty value clears it.
TEST(EmailSettingsLines, PasswordKeyDecidesWhetherThePasswordChanges) {
    EmailSenderT sender;
    sender.SetPassword("alt");
    struct Case {
        const char* line; // null: key absent
        const char* expected;
    };
    for (const Case& c : {Case{nullptr, "alt"}, Case{"SMTPPassword=ABC", "alt"},
                          Case{"SMTPPassword=0123456789ABCDEF0123456789ABCDEG", "alt"},
                          Case{"SMTPPassword=", ""}}) {
        // Set anew in each round, so that the result depends on this case's line alone.
        sender.SetPassword("alt");
        // The server line keeps the list from being empty in the case without a password key.
        TStringList l = Lines({"SMTPServer=x"});
        if (c.line) {
            l.Add(c.line);
        }
        sender.ReadSettings(&l);
        UnicodeString pw;
        sender.GetPassword(pw);
        EXPECT_EQ(pw, UnicodeString(c.expected)) << (c.line ? c.line : "(absent)");
    }
}

std::vector<std::wstring> keyLogLines;
void CollectKeyLog(int, int, wchar_t* text) {
    // The text is copied into a wstring, so the list does not depend on the logger's buffer after
    // the call.
    keyLogLines.emplace_back(text);
}

// The configuration directory of a test, set back when it ends.
class ScopedConfigDirT {
public:
    // Takes a copy of all default directories and replaces only the configuration directory. A
    // sender looks for its key file there when it is constructed, so it has to be made while this
    // object lives.
    explicit ScopedConfigDirT(const std::string& dir) : old_(GetDefaultDirs()) {
        DefaultDirsT dirs = old_;
        dirs.config = UnicodeString(dir);
        RestoreDefaultDirs(dirs);
    }
    ~ScopedConfigDirT() { RestoreDefaultDirs(old_); }
    // A copy would set the directories back a second time, possibly while the first object is
    // still in use.
    ScopedConfigDirT(const ScopedConfigDirT&) = delete;
    ScopedConfigDirT& operator=(const ScopedConfigDirT&) = delete;

private:
    DefaultDirsT old_;
};

// Enciphers a password as an installation without a key file of its own would have stored it. Each
// call sets key and IV on a new box, so no state is carried over from an earlier text.
UnicodeString BuiltInKeyText(const UnicodeString& password) {
    const PasswordKeyT key = DefaultPasswordKey();
    PasswordCipherT box;
    box.SetEncryptKey(key.Key.data());
    box.SetIV(key.IV.data());
    return EncipherPasswordText(box, password);
}

TEST(EmailPasswordKey, WithoutAKeyFileNoPasswordIsSavedAndTheUserIsTold) {
    struct Case {
        const char* name;
        // Makes the configuration directory under root; returns it.
        std::string (*make)(const TempDirT& root);
        const char* reason;
    };
    const Case cases[] = {
        {"a key file others may read",
         [](const TempDirT& root) {
             root.write("MailKey.ini", "PasswordKey=00112233445566778899AABBCCDDEEFF\n"
                                       "PasswordIV=FFEEDDCCBBAA99887766554433221100\n");
             // Mode 0644 lets group and others read the file, and that alone makes the sender
             // refuse the key in it.
             chmod(root.file("MailKey.ini").c_str(), 0644);
             return root.path();
         },
         "owner only"},
        // Root passes any folder rights: a directory below a regular file
        // cannot be made by anyone.
        {"a key file that cannot be made",
         [](const TempDirT& root) {
             root.write("plain", "x");
             return root.file("plain/Config");
         },
         "cannot be created"},
    };
    const UnicodeString earlier = BuiltInKeyText("früher");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirT root("pxmailkey");
        // Declared after root, so it is destroyed first and the process no longer points to the
        // directory when that is removed.
        ScopedConfigDirT config(c.make(root));
        // Read before the sender exists, to show at the end that the sender did not change the
        // file.
        const std::string keyFile = root.read("MailKey.ini");
        keyLogLines.clear();
        InitLogger(reinterpret_cast<void*>(&CollectKeyLog));
        // The key is loaded in the constructor, so the logger is attached just around this line
        // and the one message counted below is known to come from it.
        EmailSenderT sender;
        InitLogger(nullptr);

        // The user is told why, in the log and by the sender.
        const std::string problem = sender.PasswordKeyProblem().ToUtf8();
        EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
        ASSERT_EQ(keyLogLines.size(), 1u);
        EXPECT_EQ(UnicodeString(keyLogLines[0]), sender.PasswordKeyProblem());

        // A password stored under the built-in key still reads.
        TStringList stored = Lines({"SMTPServer=x"});
        stored.Add("SMTPPassword=" + earlier);
        ASSERT_EQ(sender.ReadSettings(&stored), 0);
        UnicodeString pw;
        sender.GetPassword(pw);
        EXPECT_EQ(pw, UnicodeString("früher"));
        // Saved unchanged, it keeps the text it was stored as: nothing lost,
        // nothing new enciphered.
        TStringList unchanged;
        ASSERT_EQ(sender.WriteSettings(&unchanged), 0);
        // The sender keeps the stored text along with the password. Enciphering again is not
        // possible without a key, so writing back the old text is the only way to keep the
        // password.
        EXPECT_EQ(unchanged.Values("SMTPPassword"), earlier);

        // A new password is neither enciphered nor written, and saving says why.
        sender.SetPassword("neu");
        // Filled beforehand, so that the check below shows the refusal clears the text and does
        // not just leave it alone.
        UnicodeString coded = "unchanged";
        EXPECT_EQ(sender.EncipherPassword(coded), -100);
        EXPECT_EQ(coded, UnicodeString());
        keyLogLines.clear();
        InitLogger(reinterpret_cast<void*>(&CollectKeyLog));
        TStringList lines;
        ASSERT_EQ(sender.WriteSettings(&lines), 0);
        InitLogger(nullptr);
        // The line is left out, not written empty, because reading an empty value would clear the
        // password. That leaves eight of the usual nine lines.
        EXPECT_EQ(lines.IndexOfName("SMTPPassword"), -1) << lines.Text().ToUtf8();
        EXPECT_EQ(lines.Count(), 8);
        // Saving tells the user once more, again with exactly one message.
        ASSERT_EQ(keyLogLines.size(), 1u);
        EXPECT_EQ(UnicodeString(keyLogLines[0]), sender.PasswordKeyProblem());
        // The refused file is left as it was; none was made where it cannot be.
        EXPECT_EQ(root.read("MailKey.ini"), keyFile);

        // An empty password holds no secret and is written as before.
        sender.SetPassword("");
        TStringList empty;
        sender.WriteSettings(&empty);
        // The line is back at its usual index 4, since an empty password needs no key.
        EXPECT_EQ(empty.IndexOfName("SMTPPassword"), 4);
    }
}

// The directory starts out empty, so the sender makes its own key file there. The password is read
// with the built-in key and written with the new one, without the user entering it again.
TEST(EmailPasswordKey, ABuiltInKeyPasswordIsSavedAgainUnderTheInstallationKey) {
    TempDirT root("pxmailkey");
    ScopedConfigDirT config(root.path());
    EmailSenderT sender;
    EXPECT_EQ(sender.PasswordKeyProblem(), UnicodeString());
    TStringList stored = Lines({"SMTPServer=x"});
    stored.Add("SMTPPassword=" + BuiltInKeyText("früher"));
    ASSERT_EQ(sender.ReadSettings(&stored), 0);
    TStringList lines;
    ASSERT_EQ(sender.WriteSettings(&lines), 0);
    const UnicodeString text = lines.Values("SMTPPassword");
    ASSERT_FALSE(text.IsEmpty());
    EXPECT_NE(text, BuiltInKeyText("früher"));

    // The new text is of the installation's key: the built-in one does not
    // read it, the key file does.
    const PasswordKeyT builtIn = DefaultPasswordKey();
    PasswordCipherT box;
    box.SetDecryptKey(builtIn.Key.data());
    box.SetIV(builtIn.IV.data());
    UnicodeString pw;
    // With the wrong key the function returns false. This is also how a caller can tell under
    // which of the two keys a text was stored.
    EXPECT_FALSE(DecipherPasswordText(box, text, pw));
    const PasswordKeyT own = LoadPasswordKey(root.file("MailKey.ini"));
    // Key and IV belong together, so both are set again before the same box is used for the second
    // attempt.
    box.SetDecryptKey(own.Key.data());
    box.SetIV(own.IV.data());
    ASSERT_TRUE(DecipherPasswordText(box, text, pw));
    EXPECT_EQ(pw, UnicodeString("früher"));
}

TEST(EmailSettingsLines, ExportsRefuseNullAndAnEmptyListCreatesNoSender) {
    // An earlier test in the same process may have left a sender, and the check that an empty list
    // creates none needs a start without one.
    DestroyEmailSender();
    EXPECT_EQ(EmailGetOutputConfig(nullptr), -100);
    EXPECT_EQ(EmailSetOutputConfig(nullptr), -100);
    TStringList empty;
    EXPECT_EQ(EmailSetOutputConfig(&empty), 0);
    EXPECT_FALSE(EmailSenderExists());
    // No port is given, so the 465 read below comes from encryption 2.
    TStringList lines = Lines({"SMTPServer=relay", "SMTPEncryption=2"});
    EXPECT_EQ(EmailSetOutputConfig(&lines), 0);
    ASSERT_TRUE(EmailSenderExists());
    TStringList out = Lines({"Other=1"});
    EXPECT_EQ(EmailGetOutputConfig(&out), 0);
    // Writing appends to the list: the foreign line stays and nine settings lines follow, 1 + 9 =
    // 10.
    EXPECT_EQ(out.Count(), 10);
    EXPECT_EQ(out.Values("SMTPPort"), UnicodeString("465"));
    DestroyEmailSender();
    EXPECT_FALSE(EmailSenderExists());
}

// The encryption number is an index into a table of three entries. Outside 0 to 2 the default port
// is 0, on both sides of the range.
TEST(EmailSenderOptions, TableAndDefaultPorts) {
    EmailSenderT sender;
    TStringList names;
    sender.GetEncryptionNames(&names);
    ASSERT_EQ(names.Count(), 3);
    EXPECT_EQ(names[1], UnicodeString("STARTTLS"));
    EXPECT_EQ(sender.GetDefaultPort(0), 587);
    EXPECT_EQ(sender.GetDefaultPort(2), 465);
    EXPECT_EQ(sender.GetDefaultPort(3), 0);
    EXPECT_EQ(sender.GetDefaultPort(-1), 0);
    EXPECT_EQ(sender.AddTask(nullptr), -100);
    bool use;
    // Both pointers are required: one that is null is enough for the refusal with -100.
    EXPECT_EQ(sender.GetActiveQueueLimit(&use, nullptr), -100);
}

// ---- the queue against a real server ----

class EmailQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        sender.SetServer("127.0.0.1");
        sender.SetSenderAddress("pruefstand@example.org");
        sender.SetSenderName("Prüfstand");
        sender.SetTimeouts(300, 300);
        sender.SetCloseDrainMs(0);
    }
    void StartServer(const std::string& mode, const std::vector<std::string>& extra = {}) {
        // A failed ASSERT leaves only this function, not the test that called it. The port is
        // known only after the start and so is passed on here.
        ASSERT_TRUE(server.Start(mode, dir.path(), nullptr, extra)) << server.Error();
        sender.SetPort(server.Port());
    }
    // Delivers results (the result timer's work) until count reports are in.
    void WaitForReports(std::size_t count, int timeoutMs = 10000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (reports.size() < count && std::chrono::steady_clock::now() < deadline) {
            sender.ProcessResults();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Ends only this helper when reports are missing. Tests that index the list therefore
        // check its size again themselves.
        ASSERT_GE(reports.size(), count);
    }

    TempDirT dir{"pxmailq"};
    smtptest::SmtpTestServer server;
    std::vector<Report> reports;
    // Declared last and so destroyed first: closing the sender can still hand tasks back into
    // reports, which has to exist then, as do the server and its directory.
    EmailSenderT sender;
};

TEST_F(EmailQueueTest, MailsAreSentWithAttachmentsAndAMissingFileNote) {
    StartServer("plain");
    dir.write("a.txt", "Anhang A");
    auto* first = new RecordingTask(&reports, "Erste");
    // The task is filled completely before AddTask, because the worker may begin with it at once.
    first->Cc->Add("cc@example.org");
    first->Bcc->Add("bcc@example.org");
    first->Files->Add(UnicodeString(dir.file("a.txt")));
    // A missing file does not make the mail fail. It is sent with the files that exist, and the
    // note at the end of the body names the missing one by its full path.
    first->Files->Add(UnicodeString(dir.file("fehlt.txt")));
    ASSERT_EQ(sender.AddTask(first), 0);
    ASSERT_EQ(sender.AddTask(new RecordingTask(&reports, "Zweite")), 0);
    WaitForReports(2);

    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].Subject, "Erste");
    EXPECT_EQ(reports[1].Subject, "Zweite");
    for (const Report& r : reports) {
        EXPECT_EQ(r.SendResult, EmailSendResult::Sent) << r.ErrorText;
        EXPECT_EQ(r.State, ComTaskState::HandedBack);
    }
    const auto mails = server.WaitForMails(2);
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[0].From, "Prüfstand <pruefstand@example.org>");
    // The Bcc address is in the envelope, after To and Cc, so that recipient is served as well.
    EXPECT_EQ(mails[0].Envelope,
              "pruefstand@example.org\nto@example.org\ncc@example.org\nbcc@example.org");
    ASSERT_EQ(mails[0].Files.size(), 1u);
    EXPECT_EQ(mails[0].Files.at("a.txt"), "Anhang A");
    EXPECT_EQ(mails[0].Body, "Text\n\nAutomatisch generierter Hinweis von Pexaro:\n"
                             "Die folgenden Dateien konnten nicht gefunden werden:\n" +
                                 dir.file("fehlt.txt"));
}

// Tells failures worth repeating from final ones: an unreachable server may come back, but a
// rejected recipient or a login without encryption would fail again in the same way.
TEST_F(EmailQueueTest, FailuresGiveTheirSendResult) {
    struct Case {
        const char* mode; // empty: nobody listens
        std::vector<std::string> extra;
        const char* username;
        int sendResult;
    };
    const Case cases[] = {
        {"", {}, "", EmailSendResult::TryLater},
        {"plain", {"--reject-rcpt"}, "", EmailSendResult::Final},
        {"plain", {}, "mess", EmailSendResult::Final}, // login over "keine"
    };
    for (const Case& c : cases) {
        // A new server for each case, because the modes differ. It is destroyed at the end of the
        // round.
        smtptest::SmtpTestServer peer;
        int port = smtptest::ClosedPort();
        if (*c.mode) {
            ASSERT_TRUE(peer.Start(c.mode, dir.path(), nullptr, c.extra)) << peer.Error();
            port = peer.Port();
        }
        sender.SetPort(port);
        // Set in each round, also to the empty text, because all cases share one sender.
        sender.SetUsername(c.username);
        reports.clear();
        ASSERT_EQ(sender.AddTask(new RecordingTask(&reports, "x")), 0);
        WaitForReports(1);
        EXPECT_EQ(reports[0].SendResult, c.sendResult) << c.mode << " " << c.username;
        EXPECT_FALSE(reports[0].ErrorText.empty());
        if (*c.username) {
            // The message for the refused login must name a setting that helps.
            EXPECT_NE(reports[0].ErrorText.find("STARTTLS"), std::string::npos);
        }
    }
}

// Five mails wait under a limit of 2, so three have to go. The lowest CreationTime goes first, and
// equal times go in queue order: C (10), E (10), D (30). B (50) and F (90) stay. The cut is made
// when the worker turns to its next mail, not in AddTask, so "busy" is reported before the dropped
// ones.
TEST_F(EmailQueueTest, QueueLimitDropsTheOldestBeforeTheNextMail) {
    StartServer("hang");
    sender.SetQueueLimit(2);
    // The first mail keeps the worker busy while the others are queued: they
    // are queued only once the worker has taken it.
    auto* busy = new RecordingTask(&reports, "busy");
    ASSERT_EQ(sender.AddTask(busy), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    // The task is read through the raw pointer, which works only because this loop fetches no
    // results: the hand-back would delete it.
    while (busy->GetState() != ComTaskState::Transferring &&
           std::chrono::steady_clock::now() < deadline) {
    }
    const std::pair<const char*, int> waiting[] = {
        {"B", 50}, {"C", 10}, {"D", 30}, {"E", 10}, {"F", 90}};
    for (const auto& [name, time] : waiting) {
        auto* t = new RecordingTask(&reports, name);
        // The age decides what is dropped, so it has to be set before the queue gets the task.
        t->CreationTime = time;
        ASSERT_EQ(sender.AddTask(t), 0);
    }
    WaitForReports(4);
    ASSERT_GE(reports.size(), 4u);
    EXPECT_EQ(reports[0].Subject, "busy");
    EXPECT_EQ(reports[0].SendResult, EmailSendResult::TryLater);
    const char* dropped[] = {"C", "E", "D"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(reports[1 + i].Subject, dropped[i]);
        EXPECT_EQ(reports[1 + i].SendResult, EmailSendResult::Final);
        // A dropped mail is final like a refused one, but its empty error text tells the two
        // apart.
        EXPECT_EQ(reports[1 + i].ErrorText, "");
    }
    // Closing hands back what is still there, in queue order: 1 failed, 3 dropped and these 2 make
    // 6.
    sender.CloseWorker(0);
    ASSERT_EQ(reports.size(), 6u);
    EXPECT_EQ(reports[4].Subject, "B");
    EXPECT_EQ(reports[5].Subject, "F");
}

// Cancelling goes by owner: the tasks made with &reports disappear without a report, while the one
// made with &others is still handed back.
TEST_F(EmailQueueTest, CancelledTasksAreFreedWithoutHandBack) {
    StartServer("hang");
    std::vector<Report> others;
    ASSERT_EQ(sender.AddTask(new RecordingTask(&others, "other")), 0);
    ASSERT_EQ(sender.AddTask(new RecordingTask(&reports, "mine 1")), 0);
    ASSERT_EQ(sender.AddTask(new RecordingTask(&reports, "mine 2")), 0);
    sender.CancelTasksOf(&reports);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(10000);
    while (others.empty() && std::chrono::steady_clock::now() < deadline) {
        sender.ProcessResults();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // After this no task can come back, which makes the empty list conclusive. It also has to
    // happen before others goes out of scope, because the sender lives longer than that local
    // list.
    sender.CloseWorker(0);
    EXPECT_EQ(others.size(), 1u);
    EXPECT_TRUE(reports.empty());
}

// The drain time is left as the sender sets it, and ProcessResults is never called: the destructor
// alone waits for both mails and hands them back.
TEST(EmailSenderClose, DestructionLetsQueuedMailsGoOutFirst) {
    TempDirT dir("pxmailclose");
    smtptest::SmtpTestServer server;
    ASSERT_TRUE(server.Start("plain", dir.path())) << server.Error();
    std::vector<Report> reports;
    {
        EmailSenderT sender;
        sender.SetServer("127.0.0.1");
        sender.SetPort(server.Port());
        ASSERT_EQ(sender.AddTask(new RecordingTask(&reports, "a")), 0);
        ASSERT_EQ(sender.AddTask(new RecordingTask(&reports, "b")), 0);
    }
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].SendResult, EmailSendResult::Sent);
    EXPECT_EQ(reports[1].SendResult, EmailSendResult::Sent);
    EXPECT_EQ(server.WaitForMails(2).size(), 2u);
}

TEST(EmailSenderClose, StopEndsAHangingSendSoonAndHandsBackTheRest) {
    TempDirT dir("pxmailclose");
    smtptest::SmtpTestServer server;
    ASSERT_TRUE(server.Start("hang", dir.path())) << server.Error();
    std::vector<Report> reports;
    EmailSenderT sender;
    sender.SetServer("127.0.0.1");
    sender.SetPort(server.Port());
    // No timeouts are set here, so the quick end measured below has to come from the stop itself
    // and not from a short timeout.
    sender.SetCloseDrainMs(0);
    auto* first = new RecordingTask(&reports, "a");
    ASSERT_EQ(sender.AddTask(first), 0);
    ASSERT_EQ(sender.AddTask(new RecordingTask(&reports, "b")), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    // The stop has to meet the first mail in the middle of its transfer. Otherwise it could come
    // back as not tried, like the second.
    while (first->GetState() != ComTaskState::Transferring &&
           std::chrono::steady_clock::now() < deadline) {
    }
    const auto start = std::chrono::steady_clock::now();
    sender.CloseWorker(0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    ASSERT_EQ(reports.size(), 2u);
    // The interrupted mail may be tried again later. The one that never reached the worker is
    // marked NotTried, so its owner can tell the two apart.
    EXPECT_EQ(reports[0].SendResult, EmailSendResult::TryLater);
    EXPECT_EQ(reports[1].SendResult, EmailSendResult::NotTried);
}

} // namespace
