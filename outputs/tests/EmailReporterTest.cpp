// The e-mail reporter and its panel, with the process-wide sender talking to
// a real SMTP server on loopback.
#include "FormEmail.h"
#include "OutputEmail.h"

#include "Classes.h"
#include "Gettext.h"
#include "Inihelper.h"
#include "Logger.h"
#include "Clock.h"
#include "ListCtrls.h"
#include "StdCtrls.h"
#include "TempDir.h"
#include "mail/SmtpTestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Names match case-sensitively, so "@@status@@" finds nothing and vanishes, as unknown names do. A
// lone "@@" is dropped and the text around it stays. Markers pair up from the left, so in
// "@@Zeit@@@@Datum@@" the second "@@" closes Zeit and the third opens Datum, and the two values
// come out with nothing between them.
TEST(EmailTemplate, VariablesAreReplacedAndStrayMarkersDropped) {
    const std::vector<UnicodeString> names = {"Messwert", "Status", "Datum", "Zeit"};
    const std::vector<UnicodeString> values = {"3.2", "Alarm", "1.1.2027", "12:00:00"};
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c : {Case{"Wert: @@Messwert@@ (@@Status@@)", "Wert: 3.2 (Alarm)"},
                          Case{"x@@Unbekannt@@y", "xy"}, Case{"a@@b", "ab"}, Case{"@@status@@", ""},
                          Case{"ohne", "ohne"}, Case{"@@Zeit@@@@Datum@@", "12:00:001.1.2027"}}) {
        EXPECT_EQ(TForm_Email::ReplaceVariables(c.in, names, values), UnicodeString(c.out)) << c.in;
    }
}

// Drives a panel that has no reporter behind it. TearDown frees the panel and then the
// process-wide sender, so settings made through either do not reach the next test.
class EmailPanelControlsTest : public ::testing::Test {
protected:
    void SetUp() override { panel->Show(); }
    void TearDown() override {
        panel.reset();
        DestroyEmailSender();
    }
    std::unique_ptr<TForm_Email> panel = std::make_unique<TForm_Email>(nullptr);
};

TEST_F(EmailPanelControlsTest, ListCountsBeyondTheStoredLinesLeaveTheListEmpty) {
    // Five lines follow each count; a larger one is damage (2147483647
    // looped for ever), the other lists are still read.
    const struct {
        const char* key;
        int count;
        // Number of entries expected in each list after reading. Only the list whose count is bad
        // may come out empty.
        int to, cc, body;
    } cases[] = {
        {"NumTo", 1, 1, 1, 1},
        {"NumTo", 6, 0, 1, 1},
        {"NumCc", 6, 1, 0, 1},
        {"NumBodyLines", 6, 1, 1, 0},
        {"NumBodyLines", 20000, 1, 1, 0},
        {"NumCc", -1, 1, 0, 1},
    };
    for (const auto& c : cases) {
        TStringList lines;
        // Each count is 1 except the one under test. The std::string makes this a comparison of
        // contents, because two const char pointers would compare by address.
        for (const char* key : {"NumTo", "NumCc", "NumBodyLines"})
            lines.Add(UnicodeString(key) + "=" + IntToStr(key == std::string(c.key) ? c.count : 1));
        for (const char* line : {"To_0=a@example.org", "Cc_0=b@example.org", "BodyLine_0=Text"})
            lines.Add(line);
        ConfigIOT config(&lines);
        // The same panel reads all the cases, so reading must also replace what the case before
        // left: NumTo=6 expects 0 recipients although the first case stored one.
        panel->SetConfiguration(config, 1);
        EXPECT_EQ(panel->Groups[0].Combo->Items()->Count(), c.to) << c.key << "=" << c.count;
        EXPECT_EQ(panel->Groups[1].Combo->Items()->Count(), c.cc) << c.key << "=" << c.count;
        EXPECT_EQ(panel->Memo_Body->Lines.Count(), c.body) << c.key << "=" << c.count;
    }
}

TEST_F(EmailPanelControlsTest, VariableGoesToTheCaretOfTheLastSubjectOrBody) {
    panel->Edit_Subject->SetFocus();
    panel->Edit_Subject->SetText("ab");
    // The caret stands between "a" and "b". The ten characters of "@@Status@@" go in there, which
    // puts the caret at 1 + 10 = 11.
    panel->Edit_Subject->SetSelStart(1);
    EXPECT_TRUE(panel->Button_InsertVar->Enabled());
    // A real click moves the focus to the button first, so the panel has to remember which field
    // had it before and where its caret was.
    panel->Button_InsertVar->SetFocus();
    panel->ComboBox_Vars->SetItemIndex(1);
    panel->Button_InsertVar->Click();
    EXPECT_EQ(panel->Edit_Subject->Text(), UnicodeString("a@@Status@@b"));
    EXPECT_EQ(panel->Edit_Subject->SelStart(), 11);
    // An address or state edit takes the target away.
    panel->StateEdits[0]->SetFocus();
    EXPECT_FALSE(panel->Button_InsertVar->Enabled());
    // Click on the disabled button must do nothing. The subject is compared again to show that the
    // old target is not used.
    panel->Button_InsertVar->Click();
    EXPECT_EQ(panel->Edit_Subject->Text(), UnicodeString("a@@Status@@b"));
}

// German "An" is both the recipient label and the switch state "On".
TEST_F(EmailPanelControlsTest, RecipientLabelIsTranslatedApartFromTheSwitchState) {
    // Choosing the language does not by itself change the captions checked here. Localize is
    // called after each choice to set them.
    UseLanguage("en");
    panel->Localize();
    EXPECT_EQ(panel->Groups[0].Label->Caption(), UnicodeString("To"));
    EXPECT_EQ(panel->Groups[1].Label->Caption(), UnicodeString("Cc"));
    // A plain lookup of "An" must go on giving the switch state, so the label cannot be translated
    // through that same lookup.
    EXPECT_EQ(dgettext(OutputTextDomain, "An"), UnicodeString("On"));
    panel->Localize(); // again: still the recipient
    EXPECT_EQ(panel->Groups[0].Label->Caption(), UnicodeString("To"));
    // The way back matters too: a Localize that looked up the caption now on show would be looking
    // for "To" and could not return to "An".
    UseLanguage("de");
    panel->Localize();
    EXPECT_EQ(panel->Groups[0].Label->Caption(), UnicodeString("An"));
}

TEST_F(EmailPanelControlsTest, AddressesAreAddedOnceAndDeleted) {
    auto& to = panel->Groups[0];
    for (const char* address : {"a@example.org", "b@example.org", "a@example.org", ""}) {
        to.Edit->SetFocus();
        to.Edit->SetText(address);
        panel->Edit_Subject->SetFocus();
    }
    ASSERT_EQ(to.Combo->Items()->Count(), 2);
    EXPECT_EQ(to.Combo->Text(), UnicodeString("b@example.org"));
    // The button deletes the address that stands in the edit, not the last one added. The
    // remaining address then moves into the edit, and deleting that one leaves both edit and list
    // empty.
    to.Edit->SetText("a@example.org");
    to.DelButton->Click();
    ASSERT_EQ(to.Combo->Items()->Count(), 1);
    EXPECT_EQ(to.Edit->Text(), UnicodeString("b@example.org"));
    to.DelButton->Click();
    EXPECT_EQ(to.Combo->Items()->Count(), 0);
    EXPECT_EQ(to.Edit->Text(), UnicodeString());
}

// The check runs when the edit loses the focus, not while typing. For mails per minute 10 is still
// accepted while 0 and 11 are put back to 1. For the file size 10001 and text that is no number
// are put back to 100.
TEST_F(EmailPanelControlsTest, NumberOutsideItsRangeIsPutBack) {
    struct Case {
        TEdit* edit;
        const char* typed;
        const char* kept;
    };
    for (const Case& c : {Case{panel->VrNumEdit_MailsPerMinute, "11", "1"},
                          Case{panel->VrNumEdit_MailsPerMinute, "0", "1"},
                          Case{panel->VrNumEdit_MailsPerMinute, "10", "10"},
                          Case{panel->VrNumEdit_MaxFileSize, "10001", "100"},
                          Case{panel->VrNumEdit_MaxFileSize, "x", "100"}}) {
        const UnicodeString before = c.edit->Text();
        c.edit->SetFocus();
        c.edit->SetText(c.typed);
        panel->Edit_Subject->SetFocus();
        EXPECT_EQ(c.edit->Text(), UnicodeString(c.kept)) << c.typed;
        // The accepted 10 would otherwise stay in the edit and become the value the next case
        // falls back to, so the cases would depend on their order.
        c.edit->SetText(before);
    }
}

// Runs a complete reporter with its panel and the process-wide sender against a local server.
// Mails leave in the sender's worker, but their results count in the panel only once
// ProcessResults has delivered them, so tests call WaitForResults before they look at the
// counters.
class EmailReporterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start("plain", dir.path())) << server.Error();
        // This is the process-wide sender, the one the reporter's mails go through, so server,
        // port and timeouts set here apply to them. The pointer is good until DestroyEmailSender
        // in TearDown.
        GetEmailSender(sender);
        sender->SetServer("127.0.0.1");
        sender->SetPort(server.Port());
        sender->SetSenderAddress("pruefstand@example.org");
        sender->SetTimeouts(300, 300);
        sender->SetCloseDrainMs(0);
        reporter = std::make_unique<OutputEmailT>(nullptr);
        reporter->Init();
        reporter->SetInUse(true);
        reporter->GlobalActivate();
        ASSERT_EQ(reporter->Activate(), 0);
        // The panel belongs to the reporter, so this pointer dangles once the reporter is reset.
        panel = reporter->GetPanel();
        panel->Groups[0].Combo->Items()->Add("to@example.org");
        panel->Edit_Subject->SetText("Wert: @@Messwert@@ (@@Status@@)");
    }
    void TearDown() override {
        // The reporter goes before the sender, so that the mails it still has there are cancelled
        // while the sender exists.
        reporter.reset();
        DestroyEmailSender();
    }
    // Delivers results until the panel has nothing waiting in the sender.
    void WaitForResults(int sent, int timeoutMs = 10000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // Errors count as results too, so a failed mail ends the wait as well. Running out of time
        // is not reported here, and the caller's own checks have to show it.
        while (panel->GetSent() + panel->GetErrors() < sent &&
               std::chrono::steady_clock::now() < deadline) {
            sender->ProcessResults();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Members are destroyed in reverse order, so the directory outlives the server that was
    // started with it.
    TempDirT dir{"pxmailrep"};
    smtptest::SmtpTestServer server;
    EmailSenderT* sender = nullptr;
    std::unique_ptr<OutputEmailT> reporter;
    TForm_Email* panel = nullptr;
};

TEST_F(EmailReporterTest, StateChangeSendsTheTemplateWithFilesWithinTheBudget) {
    // The limit has to let the three mails of this test through within one minute.
    panel->VrNumEdit_MailsPerMinute->SetText("5");
    panel->VrNumEdit_MaxFileSize->SetText("1");
    // With the box off, the value, the files and the state each go out as a mail of their own.
    // With it on, a value alone is refused, as PerMinuteLimitAndRefusals shows.
    panel->CheckBox_SendOnStateChange->SetChecked(false);
    // Under a limit of 1 the first 600 bytes fit, but 1200 bytes for both files do not, so only
    // a.bin is attached.
    dir.write("a.bin", std::string(600, 'a'));
    dir.write("b.bin", std::string(600, 'b'));
    UnicodeString value = "3.2";
    EXPECT_EQ(reporter->OutputValue(value), 0);
    TStringList files;
    files.Add(UnicodeString(dir.file("a.bin")));
    files.Add(UnicodeString(dir.file("b.bin")));
    files.Add(UnicodeString(dir.file("fehlt.bin"))); // counts 0 bytes, stays in the list
    EXPECT_EQ(reporter->OutputFiles(&files), 0);
    EXPECT_EQ(reporter->OutputState(2), 0);
    EXPECT_EQ(reporter->OutputState(2), 0); // unchanged: nothing sent
    // The sum is checked because a mail moves from waiting to sent when its result is delivered,
    // and only the total does not depend on when that happens.
    EXPECT_EQ(panel->GetWaiting() + panel->GetSent(), 3);
    WaitForResults(3);
    EXPECT_EQ(panel->GetSent(), 3);
    EXPECT_EQ(panel->GetWaiting(), 0);
    const auto mails = server.WaitForMails(3);
    ASSERT_EQ(mails.size(), 3u);
    // The mails arrive in the order of the calls: value, files, state. The third still carries 3.2
    // because the reporter keeps the last value for the template, and state 2 reads "Alarm".
    EXPECT_EQ(mails[2].Subject, "Wert: 3.2 (Alarm)");
    EXPECT_EQ(mails[1].Files.size(), 1u);
    EXPECT_EQ(mails[1].Files.count("a.bin"), 1u);
    EXPECT_NE(mails[1].Body.find(dir.file("fehlt.bin")), std::string::npos);
}

TEST_F(EmailReporterTest, PerMinuteLimitAndRefusals) {
    panel->VrNumEdit_MailsPerMinute->SetText("2");
    EXPECT_EQ(reporter->OutputState(1), 0);
    EXPECT_EQ(reporter->OutputState(2), 0);
    // Two mails have used up the limit of 2. The third state is refused and counted as an error,
    // not queued for later.
    EXPECT_EQ(reporter->OutputState(0), -113);
    EXPECT_EQ(panel->GetErrors(), 1);
    UnicodeString value = "1";
    EXPECT_EQ(reporter->OutputValue(value), -111); // values only with a state
    panel->StateChecks[1]->SetChecked(false);
    EXPECT_EQ(reporter->OutputState(1), -110);
    // Called by hand in place of waiting for the timer, this begins a new minute, after which a
    // state is accepted again.
    panel->Timer1Timer(nullptr);
    EXPECT_EQ(reporter->OutputState(2), 0);
    reporter->Deactivate();
    // The panel is called directly here, so the refusal with -105 is the panel's own answer after
    // Deactivate.
    EXPECT_EQ(panel->OutputState(1), -105);
    WaitForResults(3);
}

// The logger takes a plain function pointer, which cannot carry a test's own data, so the levels
// are collected in a global list that the test clears first.
std::vector<int> logLevels;
void CollectLevel(int, int level, wchar_t*) {
    logLevels.push_back(level);
}

TEST_F(EmailReporterTest, FailedMailIsHeldAndQueuedAgainWithDoublingDelay) {
    // Retry delays run on this clock, which moves only by AdvanceMs. The worker needs real time to
    // fail, so the wait loop below measures its deadline with steady_clock.
    ScopedManualClock clock;
    logLevels.clear();
    InitLogger(reinterpret_cast<void*>(&CollectLevel));
    panel->SetRetryDelays(10000, 40000);
    // Nobody listens on this port, so each attempt fails in a way that is worth trying again.
    sender->SetPort(smtptest::ClosedPort());
    ASSERT_EQ(reporter->OutputState(2), 0);
    for (int round = 0; round < 3; ++round) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(10000);
        while (panel->HeldForRetry() == 0 && std::chrono::steady_clock::now() < deadline) {
            sender->ProcessResults();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(panel->HeldForRetry(), 1) << round;
        // A held mail still counts as waiting and is not yet an error.
        EXPECT_EQ(panel->GetWaiting(), 1);
        EXPECT_EQ(panel->GetErrors(), 0);
        // This is the delay for the next failure, already doubled: 20000, then 40000, then 80000
        // cut to the cap of 40000. The delay now running is one step behind it: 10000, 20000,
        // 40000.
        EXPECT_EQ(panel->GetRetryDelayMs(), std::min(40000, 20000 << round));
        // Not yet due a moment before the delay runs out.
        const int delay = round == 0 ? 10000 : std::min(40000, 10000 << round);
        clock->AdvanceMs(delay - 1);
        panel->RetryTimerTimer(nullptr);
        EXPECT_EQ(panel->HeldForRetry(), 1);
        clock->AdvanceMs(1);
        panel->RetryTimerTimer(nullptr);
        EXPECT_EQ(panel->HeldForRetry(), 0);
    }
    InitLogger(nullptr);
    // A warning for the first failure of the series and one when the delay
    // reaches its cap; the other failures are information only.
    EXPECT_EQ(logLevels, (std::vector<int>{1, 0, 1, 0}));
}

TEST_F(EmailReporterTest, ConfigurationLinesReadBack) {
    panel->Groups[0].Combo->Items()->Add("zwei@example.org");
    panel->Groups[2].Combo->Items()->Add("geheim@example.org");
    panel->Memo_Body->SetText("Zeile 1\r\nZeile 2");
    panel->StateEdits[1]->SetText("Achtung");
    panel->StateChecks[0]->SetChecked(false);
    panel->VrNumEdit_MaxFileSize->SetText("250");
    TStringList lines;
    reporter->GetConfiguration(&lines);
    EXPECT_EQ(lines[0], UnicodeString("Type=1"));
    EXPECT_EQ(lines.Values("NumTo"), UnicodeString("2"));
    EXPECT_EQ(lines.Values("To_1"), UnicodeString("zwei@example.org"));
    EXPECT_EQ(lines.Values("NumCc"), UnicodeString("0"));
    // Group 2 holds the Bcc addresses. Each address list numbers its entries from 0.
    EXPECT_EQ(lines.Values("Bcc_0"), UnicodeString("geheim@example.org"));
    EXPECT_EQ(lines.Values("BodyLine_1"), UnicodeString("Zeile 2"));

    OutputEmailT copy(nullptr);
    ConfigIOT config(&lines);
    copy.SetConfiguration(config, 1);
    TStringList again;
    copy.GetConfiguration(&again);
    // Comparing the whole text also catches a key that is written but lost in reading, which the
    // single checks above would miss.
    EXPECT_EQ(again.Text(), lines.Text());
    EXPECT_TRUE(copy.IsActive());

    // Any other version reads nothing of the panel.
    OutputEmailT other(nullptr);
    ConfigIOT config2(&lines);
    other.SetConfiguration(config2, 2);
    EXPECT_EQ(other.GetPanel()->Groups[0].Combo->Items()->Count(), 0);
}

TEST_F(EmailReporterTest, DestroyedReporterLeavesNoResultBehind) {
    smtptest::SmtpTestServer hanging;
    // This server accepts the mail but never finishes it, so the mail is still in the sender when
    // its reporter is destroyed.
    ASSERT_TRUE(hanging.Start("hang", dir.path())) << hanging.Error();
    sender->SetPort(hanging.Port());
    ASSERT_EQ(reporter->OutputState(2), 0);
    reporter.reset();
    // The cancelled e-mail is freed by the sender; nothing reaches the freed panel.
    sender->CloseWorker(0);
    EXPECT_EQ(sender->ResultQueueSize(), 0);
}

} // namespace
