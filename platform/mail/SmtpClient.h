// SMTP client: one connection per message, plain, STARTTLS or TLS from the
// first byte, on libcurl with OpenSSL.
//
// - The server's certificate and host name are always checked, against the
//   system's CA store plus an optional CA file; there is no switch to turn
//   the check off.
// - A login is never sent over an unencrypted connection: with a TLS mode
//   other than Implicit or Explicit and a user name the message fails before
//   any connection is made.
// - Attachments are named by their base name only. Each must be a regular
//   file: one that cannot be opened, or a FIFO, device or directory (which
//   could block or never end), fails the mail before any connection is made.
// - Every blocking step polls the stop request at least every 50 ms, so a
//   transfer ends soon after it is asked to.
// - The password is never written to any log or error text.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pxmail {

// Values of the client's use-TLS setting.
enum class TlsMode : unsigned char {
    None = 0,     // plain SMTP
    Implicit = 1, // TLS from the first byte
    Explicit = 3, // the client issues STARTTLS and refuses to go on without it
};

struct SmtpSettings {
    std::string Host;
    int Port = 587;
    TlsMode Tls = TlsMode::None;
    std::string Username;
    std::string Password;
    // Extra trusted CA certificates (PEM), added to the system store; empty
    // for the system store only.
    std::string CaFile;
    int ConnectTimeoutMs = 15000;
    // Longest silence while a reply of the server is awaited.
    int ReplyTimeoutMs = 60000;
};

struct MailMessage {
    std::string FromAddress;
    std::string FromName;
    std::vector<std::string> To;
    std::vector<std::string> Cc;
    std::vector<std::string> Bcc;
    std::string Subject;                  // UTF-8
    std::string Body;                     // UTF-8, lines separated by LF or CR LF
    std::vector<std::string> Attachments; // paths of regular files
};

// How a send ended.
enum class SmtpOutcome {
    Sent,
    ConnectFailed, // no connection, TLS failure, time-out, dropped connection
    Rejected,      // a negative reply of the server to the login or the mail
    FileOpenFailed,
    Refused,  // the settings forbid sending (login without encryption, no recipient)
    Cancelled // the stop request ended the transfer
};

struct SmtpResult {
    SmtpOutcome Outcome = SmtpOutcome::ConnectFailed;
    std::string Message; // why, for the log; empty when sent
};

// Sends one message. stopRequested (may be empty) is polled while the
// transfer blocks; a true answer aborts it.
SmtpResult SendMail(const SmtpSettings& settings, const MailMessage& message,
                    const std::function<bool()>& stopRequested = {});

// The text of an RFC 5322 header value: ASCII as it stands, anything else as
// one or more RFC 2047 encoded words (UTF-8, base64).
std::string EncodeHeaderText(const std::string& utf8);

} // namespace pxmail
