// The dialog of the global e-mail settings, with the process-wide sender and
// a real SMTP server for the test e-mail.
#include "FormEmailGlobal.h"

#include "Classes.h"
#include "Dialogs.h"
#include "Dirhelper.h"
#include "ListCtrls.h"
#include "Logger.h"
#include "OutputTestSupport.h"
#include "StdCtrls.h"
#include "TempDir.h"
#include "Windows.h"
#include "mail/SmtpTestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace {

// Global because the logger is given a plain function pointer, which cannot carry a fixture
// object. SetUp empties it for each test.
std::vector<std::wstring> logLines;
void Collect(int, int, wchar_t* text) {
    logLines.emplace_back(text);
}

class EmailGlobalDialogTest : public ::testing::Test {
protected:
    // The order matters: the sender gets its settings before the dialog is shown, because Show
    // fills the controls from it. The owner starts disabled so that a test can see closing the
    // dialog enable it again.
    void SetUp() override {
        DialogService().Reset();
        logLines.clear();
        InitLogger(reinterpret_cast<void*>(&Collect));
        GetEmailSender(sender);
        sender->SetServer("smtp.example.org");
        sender->SetEncryption(0);
        sender->SetPort(587);
        sender->SetUseQueueLimit(false);
        sender->SetQueueLimit(100);
        sender->SetTimeouts(300, 300);
        // No drain time, so destroying the sender does not wait for an e-mail that is still
        // pending.
        sender->SetCloseDrainMs(0);
        owner.SetEnabled(false);
        dialog = new TForm_EmailGlobal(&owner);
        dialog->Show();
    }
    void TearDown() override {
        // The dialog works with the process-wide sender and goes first. A test in which the dialog
        // has already freed itself sets the pointer to null, which makes this delete do nothing.
        delete dialog;
        DestroyEmailSender();
        InitLogger(nullptr);
        DialogService().Reset();
    }
    // Focus moves through the control, so its Enter and Exit handlers run.
    static void Visit(TWinControl* control, TWinControl* next) {
        control->SetFocus();
        next->SetFocus();
    }
    // Calls ProcessResults itself because the answer is handed back on this thread, and that is
    // what enables the button again. The limit is real time; on a timeout it returns without a
    // sign, so callers check the button or the dialogs asked.
    void WaitForAnswer(int timeoutMs = 10000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!dialog->Button_TestEmail->Enabled() &&
               std::chrono::steady_clock::now() < deadline) {
            sender->ProcessResults();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // The output manager's part: records the requests the dialog sends.
    RecordingForm owner;
    // Set by GetEmailSender and ended by DestroyEmailSender; it is the one sender of the process
    // and is not deleted through this pointer.
    EmailSenderT* sender = nullptr;
    TForm_EmailGlobal* dialog = nullptr;
};

TEST_F(EmailGlobalDialogTest, ShowFillsTheControlsFromTheSender) {
    EXPECT_EQ(dialog->Edit_Server->Text(), UnicodeString("smtp.example.org"));
    EXPECT_EQ(dialog->ComboBox_Encryption->Items()->Count(), 3);
    EXPECT_EQ(dialog->NumEdit_Port->Text(), UnicodeString("587"));
    EXPECT_EQ(dialog->Label_DefaultPort->Text(), UnicodeString("Standardport 587"));
    EXPECT_FALSE(dialog->CheckBox_UseQueueLimit->Checked());
    EXPECT_FALSE(dialog->NumEdit_QueueLimit->Enabled());
    // The port 587 set in SetUp equals the default for encryption 0, so the dialog treats it as
    // not chosen by the user.
    EXPECT_TRUE(dialog->PortFollowsDefault());
}

TEST_F(EmailGlobalDialogTest, LeavingAControlStoresItsValue) {
    dialog->Edit_Server->SetFocus();
    dialog->Edit_Server->SetText("relay.example.org");
    // Moving the focus away runs the server field's exit handler, which stores the text; setting
    // the text alone is not what the test relies on.
    dialog->Edit_Password->SetFocus();
    // The carriage return and line feed are typed on purpose: the stored password must come out as
    // "geheim" on a single line.
    dialog->Edit_Password->TypeText("ge\rhe\nim");
    dialog->Edit_Username->SetFocus();
    UnicodeString value;
    sender->GetServer(value);
    EXPECT_EQ(value, UnicodeString("relay.example.org"));
    sender->GetPassword(value);
    EXPECT_EQ(value, UnicodeString("geheim"));

    // The check box takes effect on the click itself, with no later focus change, and also
    // switches the limit field on.
    dialog->CheckBox_UseQueueLimit->Click();
    bool use = false;
    sender->GetUseQueueLimit(use);
    EXPECT_TRUE(use);
    EXPECT_TRUE(dialog->NumEdit_QueueLimit->Enabled());
}

TEST_F(EmailGlobalDialogTest, ANewPasswordWithoutAKeyFileIsUsedButTheUserIsToldWhyNotSaved) {
    delete dialog;
    // The sender picks up its key file while it is created, so the one from SetUp has to go before
    // a new one can meet the refused file.
    DestroyEmailSender();
    TempDirT root("pxmailkey");
    root.write("MailKey.ini", "PasswordKey=00112233445566778899AABBCCDDEEFF\n"
                              "PasswordIV=FFEEDDCCBBAA99887766554433221100\n");
    chmod(root.file("MailKey.ini").c_str(), 0644);
    // The changed directories are needed just while GetEmailSender runs. They are put back right
    // after it, so the dialog and later tests see the usual ones.
    const DefaultDirsT old = GetDefaultDirs();
    DefaultDirsT dirs = old;
    dirs.config = root.upath();
    RestoreDefaultDirs(dirs);
    GetEmailSender(sender);
    RestoreDefaultDirs(old);
    dialog = new TForm_EmailGlobal(&owner);
    dialog->Show();
    // Makes sure the file was really refused for its mode 0644; without this the checks below
    // would not test the intended case.
    ASSERT_FALSE(sender->PasswordKeyProblem().IsEmpty());

    dialog->Edit_Password->SetFocus();
    dialog->Edit_Password->TypeText("geheim");
    dialog->Edit_Username->SetFocus();
    UnicodeString value;
    sender->GetPassword(value);
    EXPECT_EQ(value, UnicodeString("geheim"));
    ASSERT_EQ(DialogService().Asked().size(), 1u);
    EXPECT_EQ(DialogService().Asked()[0].Text, sender->PasswordKeyProblem());
    EXPECT_EQ(DialogService().Asked()[0].Caption, UnicodeString("Passwort wird nicht gespeichert"));
    TStringList lines;
    ASSERT_EQ(EmailGetOutputConfig(&lines), 0);
    // The password works for this session but is left out of the settings lines altogether, rather
    // than written under the built-in key.
    EXPECT_EQ(lines.IndexOfName("SMTPPassword"), -1);
}

TEST_F(EmailGlobalDialogTest, PortFollowsTheEncryptionOnlyWhileItShowsTheDefault) {
    dialog->ComboBox_Encryption->SetFocus();
    // The port still shows the default 587, so choosing encryption 2 moves it to 465 and stores
    // that in the sender at once.
    dialog->ComboBox_Encryption->UserSelect(2);
    EXPECT_EQ(dialog->NumEdit_Port->Text(), UnicodeString("465"));
    int port = 0;
    sender->GetPort(port);
    EXPECT_EQ(port, 465);

    dialog->NumEdit_Port->SetFocus();
    dialog->NumEdit_Port->SetText("2525");
    // Leaving the port field stores 2525. As this is not the default of the chosen encryption,
    // later choices leave it alone, which the selection of 1 then shows.
    dialog->ComboBox_Encryption->SetFocus();
    EXPECT_FALSE(dialog->PortFollowsDefault());
    dialog->ComboBox_Encryption->UserSelect(1);
    dialog->Edit_Server->SetFocus();
    EXPECT_EQ(dialog->NumEdit_Port->Text(), UnicodeString("2525"));
    sender->GetPort(port);
    EXPECT_EQ(port, 2525);
    int encryption = 0;
    sender->GetEncryption(encryption);
    EXPECT_EQ(encryption, 1);
}

TEST_F(EmailGlobalDialogTest, TestEmailReportsSuccessAndFailure) {
    TempDirT dir("pxmaildlg");
    smtptest::SmtpTestServer server;
    ASSERT_TRUE(server.Start("plain", dir.path())) << server.Error();
    // Server and port go straight into the sender. That the e-mail arrives at the local server
    // shows that the test e-mail uses the sender's current settings.
    sender->SetServer("127.0.0.1");
    sender->SetPort(server.Port());
    dialog->Edit_SenderAddress->SetFocus();
    // The angle brackets must not get into the address: the envelope checked below holds it
    // without them, once as sender and once as recipient.
    dialog->Edit_SenderAddress->TypeText("pruefstand@example.org<>");
    dialog->Edit_Server->SetFocus();

    dialog->Button_TestEmail->Click();
    // The button stays disabled while an answer is pending, which is also how WaitForAnswer
    // recognises the end.
    EXPECT_FALSE(dialog->Button_TestEmail->Enabled());
    WaitForAnswer();
    ASSERT_TRUE(dialog->Button_TestEmail->Enabled());
    ASSERT_EQ(DialogService().Asked().size(), 1u);
    EXPECT_EQ(DialogService().Asked()[0].Caption, UnicodeString("Erfolg"));
    const auto mails = server.WaitForMails(1);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].Subject, "Pexaro Test-E-Mail");
    EXPECT_EQ(mails[0].Envelope, "pruefstand@example.org\npruefstand@example.org");

    // Nothing listens on this port, so the connection fails. The list of dialogs is not reset in
    // between, hence two entries with the failure as the second.
    sender->SetPort(smtptest::ClosedPort());
    dialog->Button_TestEmail->Click();
    WaitForAnswer();
    ASSERT_EQ(DialogService().Asked().size(), 2u);
    EXPECT_EQ(DialogService().Asked()[1].Caption, UnicodeString("Fehler"));
    ASSERT_FALSE(logLines.empty());
    // rfind with position 0 can match only at the start, so this tests for a prefix; the reason
    // after it varies with the system.
    EXPECT_EQ(logLines.back().rfind(L"Test-E-Mail konnte nicht versendet werden: ", 0), 0u);
}

TEST_F(EmailGlobalDialogTest, ClosingTellsTheOwnerAndAPendingTestMailIsDropped) {
    TempDirT dir("pxmaildlg");
    smtptest::SmtpTestServer server;
    // The "hang" mode leaves the test e-mail without an answer, so the dialog is closed while its
    // task is still with the sender.
    ASSERT_TRUE(server.Start("hang", dir.path())) << server.Error();
    sender->SetServer("127.0.0.1");
    sender->SetPort(server.Port());
    dialog->Button_TestEmail->Click();
    dialog->Button_Close->Click();
    ProcessMessages(); // the released dialog goes
    // The dialog has been freed while messages were processed, so the pointer is cleared to keep
    // TearDown from deleting it again.
    dialog = nullptr;
    EXPECT_TRUE(owner.Enabled());
    // Exactly one request reaches the owner, with the value 2.
    EXPECT_EQ(owner.Requests(), std::vector<WPARAM>{2});
    // The cancelled test e-mail is freed by the sender without a hand-back.
    sender->CloseWorker(0);
    // No message box may appear: a hand-back to the freed dialog would be a use of dead memory.
    EXPECT_TRUE(DialogService().Asked().empty());
}

} // namespace
