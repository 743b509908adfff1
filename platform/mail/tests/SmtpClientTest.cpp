// The SMTP client against a real server on loopback.
#include "SmtpClient.h"

#include "NonRegularFiles.h"
#include "TempDir.h"
#include "mail/SmtpTestServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

using namespace pxmail;
using smtptest::SmtpTestServer;

namespace {

// Base fixture: the certificates are made once for a test suite and shared through static members,
// while each test gets its own directory and server object. The parameterised fixtures below
// derive from it and use the same static members, which SetUpTestSuite fills anew for each suite.
class SmtpClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        certDir = new TempDirT("pxmail-certs");
        certs = new smtptest::TestCertificates;
        // Only stored here. SetUp compares it, so a failure to make the certificates fails each
        // test with its text.
        certError = certs->Make(certDir->path());
    }
    static void TearDownTestSuite() {
        delete certs;
        delete certDir;
    }

    // A fatal failure in SetUp keeps the test body from running, so no test uses half-made
    // certificates.
    void SetUp() override { ASSERT_EQ(certError, ""); }

    // Starts a server of the mode; fails the test when it cannot.
    void StartServer(const std::string& mode, const std::vector<std::string>& extra = {}) {
        ASSERT_TRUE(server.Start(mode, dir.path(), certs, extra)) << server.Error();
    }

    // Call it after StartServer, because the port is read from the running server. The CA file
    // makes the test certificates trusted; tests of distrust clear it.
    SmtpSettings Settings(TlsMode tls) const {
        SmtpSettings s;
        s.Host = "127.0.0.1";
        s.Port = server.Port();
        s.Tls = tls;
        s.CaFile = certs->CaFile;
        s.ConnectTimeoutMs = 2000;
        s.ReplyTimeoutMs = 2000;
        return s;
    }

    static MailMessage SimpleMail() {
        MailMessage m;
        m.FromAddress = "sender@example.org";
        m.To = {"to@example.org"};
        m.Subject = "Hallo";
        m.Body = "Zeile";
        return m;
    }

    static inline TempDirT* certDir = nullptr;
    static inline smtptest::TestCertificates* certs = nullptr;
    static inline std::string certError;
    // Declared before the server, so it is destroyed after it: the directory outlives the server
    // that was started on it.
    TempDirT dir{"pxmail"};
    SmtpTestServer server;
};

// Pairs a server mode with the client setting that fits it. The mode also becomes the test's name
// suffix, so it must be unique within a suite and hold only letters, digits or underscores.
struct ModeCase {
    const char* mode;
    TlsMode tls;
};

class SmtpDeliveryTest : public SmtpClientTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(SmtpDeliveryTest, MailWithAttachmentsArrivesWhole) {
    StartServer(GetParam().mode);
    std::string binary;
    // 7 and 256 share no factor, so every byte value turns up once in each 256 bytes (0, 7, 14,
    // ...), NUL, CR and LF included. 3000 bytes hold eleven full rounds, so any change to the data
    // in transit shows.
    for (int i = 0; i < 3000; ++i) {
        binary += static_cast<char>(i * 7 % 256);
    }
    dir.write("data.bin", binary);
    // The subdirectory shows that only the base name travels: the file is looked up as
    // "report.txt" below.
    std::filesystem::create_directory(dir.file("sub"));
    dir.write("sub/report.txt", "line 1\nline 2\n.\nend\n");

    MailMessage m;
    m.FromAddress = "sender@example.org";
    // The quotes need escaping in a display name and the umlaut needs encoding, so both have to
    // work together.
    m.FromName = "Prüfstand \"A\"";
    m.To = {"a@example.org", "b@example.org"};
    m.Cc = {"c@example.org"};
    m.Bcc = {"hidden@example.org"};
    m.Subject = "Grenzwert überschritten: Kanal 3 – Schwingstärke";
    // The lone dot would end the mail data in SMTP if it were sent as it stands. LF and CR LF are
    // mixed on purpose; both are expected back as LF.
    m.Body = "Erste Zeile\n.\nÄußerst wichtig\r\nLetzte Zeile";
    m.Attachments = {dir.file("data.bin"), dir.file("sub/report.txt")};

    const SmtpResult r = SendMail(Settings(GetParam().tls), m);
    ASSERT_EQ(r.Outcome, SmtpOutcome::Sent) << r.Message;

    const auto mails = server.WaitForMails(1);
    // Fatal, because mails[0] below needs an element.
    ASSERT_EQ(mails.size(), 1u);
    const auto& got = mails[0];
    // The envelope lists the sender, then the To, Cc and Bcc recipients in that order. The Bcc
    // address must be here, since delivery goes by the envelope.
    EXPECT_EQ(
        got.Envelope,
        "sender@example.org\na@example.org\nb@example.org\nc@example.org\nhidden@example.org");
    EXPECT_EQ(got.Subject, m.Subject);
    EXPECT_EQ(got.From, "Prüfstand \"A\" <sender@example.org>");
    EXPECT_EQ(got.To, "a@example.org, b@example.org");
    EXPECT_EQ(got.Cc, "c@example.org");
    EXPECT_EQ(got.Body, "Erste Zeile\n.\nÄußerst wichtig\nLetzte Zeile");
    ASSERT_EQ(got.Files.size(), 2u);
    EXPECT_EQ(got.Files.at("data.bin"), binary);
    EXPECT_EQ(got.Files.at("report.txt"), "line 1\nline 2\n.\nend\n");
}

INSTANTIATE_TEST_SUITE_P(Modes, SmtpDeliveryTest,
                         ::testing::Values(ModeCase{"plain", TlsMode::None},
                                           ModeCase{"starttls", TlsMode::Explicit},
                                           ModeCase{"tls", TlsMode::Implicit}),
                         [](const auto& info) { return std::string(info.param.mode); });

TEST_F(SmtpClientTest, LoginOverTlsIsCheckedByTheServer) {
    // The accented letter takes two bytes in UTF-8, so the login also proves that a password
    // beyond ASCII arrives unchanged.
    StartServer("starttls", {"--user", "mess", "--password", "gehéim"});
    SmtpSettings s = Settings(TlsMode::Explicit);
    s.Username = "mess";
    s.Password = "gehéim";
    SmtpResult r = SendMail(s, SimpleMail());
    ASSERT_EQ(r.Outcome, SmtpOutcome::Sent) << r.Message;
    const auto mails = server.WaitForMails(1);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].Login, "mess");

    // Only the password differs from the send that worked, so Rejected can come from nothing but
    // the login.
    s.Password = "falsch";
    r = SendMail(s, SimpleMail());
    EXPECT_EQ(r.Outcome, SmtpOutcome::Rejected) << r.Message;
    EXPECT_EQ(r.Message.find("falsch"), std::string::npos);
}

TEST_F(SmtpClientTest, LoginIsNeverSentUnencrypted) {
    // Nothing listens on the port: only a refusal before any connection
    // gives Refused rather than ConnectFailed.
    SmtpSettings s;
    s.Host = "127.0.0.1";
    s.Port = smtptest::ClosedPort();
    // Tls keeps its default, None, so the user name alone is what brings the refusal.
    s.Username = "mess";
    s.Password = "geheim";
    const SmtpResult r = SendMail(s, SimpleMail());
    EXPECT_EQ(r.Outcome, SmtpOutcome::Refused);
    EXPECT_EQ(r.Message.find("geheim"), std::string::npos);
}

TEST_F(SmtpClientTest, LoginNeedsATlsModeOfTheTable) {
    // A peer that would take the login in clear text: only the client's
    // refusal keeps the password off the wire.
    StartServer("plain", {"--user", "mess", "--password", "geheim", "--plain-auth"});
    // 0 is None; 2, 4 and 255 match no enumerator. The cast is well defined because the enum's
    // underlying type is unsigned char, which holds 0 to 255.
    for (const int mode : {0, 2, 4, 255}) {
        SCOPED_TRACE(mode);
        SmtpSettings s = Settings(static_cast<TlsMode>(mode));
        s.Username = "mess";
        s.Password = "geheim";
        const SmtpResult r = SendMail(s, SimpleMail());
        EXPECT_EQ(r.Outcome, SmtpOutcome::Refused) << r.Message;
        EXPECT_EQ(r.Message.find("geheim"), std::string::npos);
    }
    EXPECT_TRUE(server.WaitForMails(1, 300).empty());
}

// Has its own list of modes because plain SMTP shows no certificate to distrust.
class SmtpUntrustedTest : public SmtpClientTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(SmtpUntrustedTest, CertificateOfAnUnknownCaIsRefused) {
    StartServer(GetParam().mode);
    SmtpSettings s = Settings(GetParam().tls);
    // Leaves just the system's store, which does not know the test CA. All other settings are
    // those of a working delivery.
    s.CaFile.clear();
    const SmtpResult r = SendMail(s, SimpleMail());
    EXPECT_EQ(r.Outcome, SmtpOutcome::ConnectFailed) << r.Message;
    EXPECT_TRUE(server.WaitForMails(1, 0).empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, SmtpUntrustedTest,
                         ::testing::Values(ModeCase{"starttls", TlsMode::Explicit},
                                           ModeCase{"tls", TlsMode::Implicit}),
                         [](const auto& info) { return std::string(info.param.mode); });

TEST_F(SmtpClientTest, HostNameMustMatchTheCertificate) {
    StartServer("tls");
    // The CA file stays set, so the chain is trusted and the host name is the one thing left to
    // fail.
    SmtpSettings s = Settings(TlsMode::Implicit);
    s.Host = "127.0.0.2"; // also loopback, but not in the certificate
    const SmtpResult r = SendMail(s, SimpleMail());
    EXPECT_EQ(r.Outcome, SmtpOutcome::ConnectFailed) << r.Message;
}

// One kind of failing peer: the test's name suffix, the server mode with its extra arguments, and
// the outcome expected from the client.
struct FailureCase {
    const char* name;
    const char* mode; // empty: a port where nothing listens
    std::vector<std::string> extra;
    SmtpOutcome outcome;
};

class SmtpFailureTest : public SmtpClientTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SmtpFailureTest, ServerThatFailsGivesTheRightOutcomeQuickly) {
    const FailureCase& c = GetParam();
    int port = smtptest::ClosedPort();
    if (*c.mode) {
        StartServer(c.mode, c.extra);
        port = server.Port();
    }
    // Built by hand, since Settings would take the server's port even where none was started. The
    // two time-outs of 300 ms add up to 600 ms, which fits the limit of 1000 ms below.
    SmtpSettings s;
    s.Host = "127.0.0.1";
    s.Port = port;
    s.ConnectTimeoutMs = 300;
    s.ReplyTimeoutMs = 300;
    const auto start = std::chrono::steady_clock::now();
    const SmtpResult r = SendMail(s, SimpleMail());
    EXPECT_EQ(r.Outcome, c.outcome) << r.Message;
    EXPECT_FALSE(r.Message.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_TRUE(server.WaitForMails(1, 0).empty());
}

// Rejected is expected just for the refused recipient, a negative reply to the mail itself. The
// peers that give no usable session count as ConnectFailed.
INSTANTIATE_TEST_SUITE_P(
    Peers, SmtpFailureTest,
    ::testing::Values(FailureCase{"nobody_listens", "", {}, SmtpOutcome::ConnectFailed},
                      FailureCase{"hangs", "hang", {}, SmtpOutcome::ConnectFailed},
                      FailureCase{"drops", "drop", {}, SmtpOutcome::ConnectFailed},
                      FailureCase{"refuses_service", "refuse", {}, SmtpOutcome::ConnectFailed},
                      FailureCase{
                          "rejects_recipient", "plain", {"--reject-rcpt"}, SmtpOutcome::Rejected}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SmtpClientTest, StopRequestEndsABlockedTransferSoon) {
    StartServer("hang");
    SmtpSettings s = Settings(TlsMode::None);
    // Both time-outs lie far beyond the 300 ms limit, so the stop request is the only thing that
    // can end the transfer in time.
    s.ConnectTimeoutMs = 15000;
    s.ReplyTimeoutMs = 60000;
    const auto start = std::chrono::steady_clock::now();
    // Answers true after 100 ms. With a poll at least every 50 ms the send should end by about 150
    // ms, which leaves as much again for a slow machine.
    const SmtpResult r = SendMail(s, SimpleMail(), [&] {
        return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(100);
    });
    EXPECT_EQ(r.Outcome, SmtpOutcome::Cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
}

TEST_F(SmtpClientTest, AttachmentThatCannotBeOpenedFailsTheMail) {
    // Checked before connecting: nothing listens on the port.
    MailMessage m = SimpleMail();
    m.Attachments = {dir.file("missing.bin")};
    SmtpSettings s;
    s.Host = "127.0.0.1";
    s.Port = smtptest::ClosedPort();
    const SmtpResult r = SendMail(s, m);
    EXPECT_EQ(r.Outcome, SmtpOutcome::FileOpenFailed);
    EXPECT_NE(r.Message.find("missing.bin"), std::string::npos);
}

TEST_F(SmtpClientTest, AttachmentThatIsNoRegularFileFailsTheMailAtOnceNamingIt) {
    // Beside a good attachment; a reader of a FIFO without a writer or of
    // /dev/zero would never get to the connection.
    StartServer("plain");
    // Comes first in the list, so the check has to go on past a good file, and the message must
    // name the bad one alone.
    dir.write("good.txt", "fine");
    std::filesystem::create_directory(dir.file("folder"));
    std::vector<NonRegularFileT> cases = NonRegularFiles(dir, "report.fifo");
    cases.push_back({"a directory", dir.file("folder")});
    for (const NonRegularFileT& c : cases) {
        SCOPED_TRACE(c.what);
        MailMessage m = SimpleMail();
        m.Attachments = {dir.file("good.txt"), c.path};
        const auto start = std::chrono::steady_clock::now();
        const SmtpResult r = SendMail(Settings(TlsMode::None), m);
        EXPECT_EQ(r.Outcome, SmtpOutcome::FileOpenFailed) << r.Message;
        EXPECT_NE(r.Message.find("\"" + c.path + "\""), std::string::npos) << r.Message;
        EXPECT_EQ(r.Message.find("good.txt"), std::string::npos) << r.Message;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    }
    // The server was listening all the time, so an empty list means that no mail with a bad
    // attachment got through, not even without that attachment.
    EXPECT_TRUE(server.WaitForMails(1, 0).empty());
}

TEST(SmtpHeaderText, AsciiStaysAndOtherTextBecomesShortEncodedWords) {
    EXPECT_EQ(EncodeHeaderText("Alarm 3"), "Alarm 3");
    // The letter is the bytes C3 84 in UTF-8, which base64 turns into "w4Q=".
    EXPECT_EQ(EncodeHeaderText("Ä"), "=?UTF-8?B?w4Q=?=");
    // 30 two-byte characters: two words, none longer than 75, none splitting a character.
    std::string text;
    for (int i = 0; i < 30; ++i) {
        text += "ö";
    }
    // The frame of a word takes 12 characters, leaving 63, of which base64 can use 60, or 45
    // bytes. That fits 22 whole characters (44 bytes), giving a word of 72; the other 8 characters
    // go into the second word.
    EXPECT_EQ(EncodeHeaderText(text),
              "=?UTF-8?B?w7bDtsO2w7bDtsO2w7bDtsO2w7bDtsO2w7bDtsO2w7bDtsO2w7bDtsO2w7Y=?= "
              "=?UTF-8?B?w7bDtsO2w7bDtsO2w7bDtg==?=");
}

} // namespace
