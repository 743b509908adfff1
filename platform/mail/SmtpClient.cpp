#include "SmtpClient.h"

#include "RegularFile.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace pxmail {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Longest single wait of the transfer loop; the stop request is polled at
// least this often.
constexpr int PollStepMs = 50;

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Header values must stay on one line: a line break in user text would start
// a header of its own.
std::string OneLine(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += (c == '\r' || c == '\n') ? ' ' : c;
    }
    return out;
}

bool IsAscii(const std::string& text) {
    for (unsigned char c : text) {
        if (c >= 0x80 || (c < 0x20 && c != '\t')) {
            return false;
        }
    }
    return true;
}

std::string Base64(const std::string& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += digits[(v >> 6) & 63];
        out += digits[v & 63];
    }
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) {
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += (i + 1 < bytes.size()) ? digits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Line breaks of any kind become CR LF, as the message format wants.
std::string CrLfLines(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string DateHeader() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    std::snprintf(text, sizeof text, "Date: %s, %02d %s %04d %02d:%02d:%02d +0000",
                  days[utc.tm_wday % 7], utc.tm_mday, months[utc.tm_mon % 12], utc.tm_year + 1900,
                  utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

std::string JoinAddresses(const std::vector<std::string>& list) {
    std::string out;
    for (const std::string& a : list) {
        if (!out.empty()) {
            out += ", ";
        }
        out += OneLine(a);
    }
    return out;
}

std::string FromHeader(const MailMessage& m) {
    const std::string address = std::string("<").append(OneLine(m.FromAddress)).append(">");
    const std::string name = OneLine(m.FromName);
    if (name.empty()) {
        return "From: " + address;
    }
    if (!IsAscii(name)) {
        return "From: " + EncodeHeaderText(name) + " " + address;
    }
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return "From: " + quoted + "\" " + address;
}

// What the transfer saw of the dialogue, gathered by the debug callback.
struct Dialogue {
    SteadyClock::time_point LastActivity = SteadyClock::now();
    std::string LastCommand; // verb of the last command sent; "EOD" after the mail data
    // The first negative reply to the login or the mail itself.
    std::string Rejection;
    curl_socket_t Socket = CURL_SOCKET_BAD;
};

bool IsRejectingStep(const std::string& command) {
    return command == "AUTH" || command == "MAIL" || command == "RCPT" || command == "DATA" ||
           command == "EOD";
}

curl_socket_t OpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
    auto* d = static_cast<Dialogue*>(user);
    d->Socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    return d->Socket;
}

int CloseSocket(void* user, curl_socket_t socket) {
    auto* d = static_cast<Dialogue*>(user);
    if (d->Socket == socket) {
        d->Socket = CURL_SOCKET_BAD;
    }
    return ::close(socket);
}

int DebugCallback(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* d = static_cast<Dialogue*>(user);
    switch (type) {
    case CURLINFO_HEADER_IN: {
        d->LastActivity = SteadyClock::now();
        std::string line(data, size);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        if (line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
            std::isdigit(static_cast<unsigned char>(line[1])) &&
            std::isdigit(static_cast<unsigned char>(line[2]))) {
            const int code = std::stoi(line.substr(0, 3));
            if (code >= 400 && d->Rejection.empty() && IsRejectingStep(d->LastCommand)) {
                d->Rejection = line;
            }
        }
        break;
    }
    case CURLINFO_HEADER_OUT: {
        // Only a known verb is kept: other lines (the login's answers to
        // the server) carry the secret.
        d->LastActivity = SteadyClock::now();
        std::string verb;
        for (std::size_t i = 0;
             i < size && i < 8 && std::isalpha(static_cast<unsigned char>(data[i])); ++i) {
            verb += static_cast<char>(std::toupper(static_cast<unsigned char>(data[i])));
        }
        static const char* const known[] = {"EHLO", "HELO", "STARTTLS", "AUTH", "MAIL",
                                            "RCPT", "DATA", "QUIT",     "RSET", "NOOP"};
        for (const char* k : known) {
            if (verb == k) {
                d->LastCommand = verb;
                break;
            }
        }
        break;
    }
    case CURLINFO_DATA_OUT:
        d->LastActivity = SteadyClock::now();
        d->LastCommand = "EOD";
        break;
    case CURLINFO_DATA_IN:
    case CURLINFO_SSL_DATA_IN:
    case CURLINFO_SSL_DATA_OUT:
        d->LastActivity = SteadyClock::now();
        break;
    default:
        break;
    }
    return 0;
}

CURLcode AddCaFile(CURL*, void* sslctx, void* user) {
    const auto* caFile = static_cast<const std::string*>(user);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslctx));
    if (!store || X509_STORE_load_file(store, caFile->c_str()) != 1) {
        return CURLE_SSL_CACERT_BADFILE;
    }
    return CURLE_OK;
}

struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct MultiDeleter {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct MimeDeleter {
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using SlistPtr = std::unique_ptr<curl_slist, ListDeleter>;

// An attachment opened once, before connecting; its part is read from this
// descriptor, so the file sent is the file that was checked.
struct Attachment {
    explicit Attachment(std::string p) : Path(std::move(p)) {}
    ~Attachment() {
        if (Fd >= 0) {
            ::close(Fd);
        }
    }
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    std::string Path;
    int Fd = -1;
    curl_off_t Size = -1;
    int ReadError = 0; // errno of a failed read, 0 while none
};

// Opens the attachment; an empty text when it can be sent, else why not.
std::string OpenAttachment(Attachment& a) {
    a.Fd = OpenRegularFile(a.Path);
    if (a.Fd < 0) {
        return "cannot open file \"" + a.Path + "\": " + OpenErrorText(errno);
    }
    struct stat st {};
    if (::fstat(a.Fd, &st) != 0) {
        return "cannot open file \"" + a.Path + "\": " + OpenErrorText(errno);
    }
    a.Size = static_cast<curl_off_t>(st.st_size);
    return {};
}

size_t ReadAttachment(char* buffer, size_t size, size_t count, void* user) {
    auto* a = static_cast<Attachment*>(user);
    while (true) {
        const ssize_t n = ::read(a->Fd, buffer, size * count);
        if (n >= 0) {
            return static_cast<size_t>(n);
        }
        if (errno != EINTR) {
            a->ReadError = errno;
            return CURL_READFUNC_ABORT;
        }
    }
}

int SeekAttachment(void* user, curl_off_t offset, int origin) {
    const auto* a = static_cast<const Attachment*>(user);
    return ::lseek(a->Fd, static_cast<off_t>(offset), origin) < 0 ? CURL_SEEKFUNC_FAIL
                                                                  : CURL_SEEKFUNC_OK;
}

void Append(SlistPtr& list, const std::string& text) {
    curl_slist* grown = curl_slist_append(list.get(), text.c_str());
    if (grown) {
        list.release();
        list.reset(grown);
    }
}

} // namespace

std::string EncodeHeaderText(const std::string& utf8) {
    if (IsAscii(utf8)) {
        return utf8;
    }
    // Words of at most 45 bytes stay below the 75 characters an encoded word
    // may have; a UTF-8 sequence is never split.
    std::string out;
    std::size_t start = 0;
    while (start < utf8.size()) {
        std::size_t end = std::min(utf8.size(), start + 45);
        while (end < utf8.size() && end > start &&
               (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) {
            --end;
        }
        if (end == start) {
            end = std::min(utf8.size(), start + 45);
        }
        if (!out.empty()) {
            out += ' ';
        }
        out += "=?UTF-8?B?" + Base64(utf8.substr(start, end - start)) + "?=";
        start = end;
    }
    return out;
}

SmtpResult SendMail(const SmtpSettings& settings, const MailMessage& message,
                    const std::function<bool()>& stopRequested) {
    SmtpResult result;
    // Only the two TLS modes protect a login; any other value (None or one
    // outside the table) would send the password in clear text.
    const bool encrypted = settings.Tls == TlsMode::Implicit || settings.Tls == TlsMode::Explicit;
    if (!encrypted && !settings.Username.empty()) {
        result.Outcome = SmtpOutcome::Refused;
        result.Message = "login refused over an unencrypted connection";
        return result;
    }
    if (message.To.empty() && message.Cc.empty() && message.Bcc.empty()) {
        result.Outcome = SmtpOutcome::Refused;
        result.Message = "no recipient";
        return result;
    }
    // Declared before the MIME parts that read them, so they outlive them.
    std::vector<std::unique_ptr<Attachment>> attachments;
    for (const std::string& path : message.Attachments) {
        attachments.push_back(std::make_unique<Attachment>(path));
        const std::string error = OpenAttachment(*attachments.back());
        if (!error.empty()) {
            result.Outcome = SmtpOutcome::FileOpenFailed;
            result.Message = error;
            return result;
        }
    }

    GlobalInit();
    // Declared before the handles: their clean-up still closes the socket
    // through the dialogue and may write the error text.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Dialogue dialogue;
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi) {
        result.Message = "the SMTP client cannot be created";
        return result;
    }
    CURL* c = easy.get();

    std::string host = settings.Host;
    if (host.find(':') != std::string::npos && host.front() != '[') {
        host = "[" + host + "]";
    }
    const std::string url =
        std::string(settings.Tls == TlsMode::Implicit ? "smtps://" : "smtp://") + host + ":" +
        std::to_string(settings.Port);

    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, DebugCallback);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &dialogue);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, OpenSocket);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, &dialogue);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, CloseSocket);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETDATA, &dialogue);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.ConnectTimeoutMs));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     static_cast<long>((settings.ReplyTimeoutMs + 999) / 1000));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (settings.Tls == TlsMode::Explicit) {
        curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    }
    if (!settings.CaFile.empty()) {
        curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, AddCaFile);
        curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &settings.CaFile);
    }
    if (!settings.Username.empty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, settings.Username.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, settings.Password.c_str());
    }

    const std::string from = "<" + OneLine(message.FromAddress) + ">";
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
    SlistPtr recipients;
    for (const auto* list : {&message.To, &message.Cc, &message.Bcc}) {
        for (const std::string& a : *list) {
            Append(recipients, std::string("<").append(OneLine(a)).append(">"));
        }
    }
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());

    SlistPtr headers;
    Append(headers, DateHeader());
    Append(headers, FromHeader(message));
    if (!message.To.empty()) {
        Append(headers, "To: " + JoinAddresses(message.To));
    }
    if (!message.Cc.empty()) {
        Append(headers, "Cc: " + JoinAddresses(message.Cc));
    }
    Append(headers, "Subject: " + EncodeHeaderText(OneLine(message.Subject)));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    std::unique_ptr<curl_mime, MimeDeleter> mime(curl_mime_init(c));
    const std::string body = CrLfLines(message.Body);
    curl_mimepart* text = curl_mime_addpart(mime.get());
    curl_mime_data(text, body.data(), body.size());
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "quoted-printable");
    for (const auto& a : attachments) {
        curl_mimepart* part = curl_mime_addpart(mime.get());
        if (curl_mime_data_cb(part, a->Size, ReadAttachment, SeekAttachment, nullptr, a.get()) !=
            CURLE_OK) {
            result.Outcome = SmtpOutcome::FileOpenFailed;
            result.Message = "cannot open file \"" + a->Path + "\"";
            return result;
        }
        const std::string name = std::filesystem::path(a->Path).filename().string();
        curl_mime_filename(part, name.c_str());
        curl_mime_type(part, "application/octet-stream");
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

    curl_multi_add_handle(multi.get(), c);
    bool cancelled = false;
    bool silent = false;
    int running = 1;
    while (true) {
        curl_multi_perform(multi.get(), &running);
        if (running == 0) {
            break;
        }
        if (stopRequested && stopRequested()) {
            cancelled = true;
            break;
        }
        curl_off_t connectedAfter = 0;
        curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connectedAfter);
        if (connectedAfter > 0 && SteadyClock::now() - dialogue.LastActivity >
                                      std::chrono::milliseconds(settings.ReplyTimeoutMs)) {
            silent = true;
            break;
        }
        curl_multi_poll(multi.get(), nullptr, 0, PollStepMs, nullptr);
    }

    CURLcode code = CURLE_OK;
    if (cancelled || silent) {
        // Ending the socket first keeps the clean-up from waiting for the
        // server's answer to a QUIT.
        if (dialogue.Socket != CURL_SOCKET_BAD) {
            ::shutdown(dialogue.Socket, SHUT_RDWR);
        }
    } else {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left)) {
            if (msg->msg == CURLMSG_DONE) {
                code = msg->data.result;
            }
        }
    }
    curl_multi_remove_handle(multi.get(), c);

    if (cancelled) {
        result.Outcome = SmtpOutcome::Cancelled;
        result.Message = "transfer cancelled";
        return result;
    }
    if (silent) {
        result.Outcome = SmtpOutcome::ConnectFailed;
        result.Message =
            "no reply from the server within " + std::to_string(settings.ReplyTimeoutMs) + " ms";
        return result;
    }
    if (code == CURLE_OK) {
        result.Outcome = SmtpOutcome::Sent;
        return result;
    }
    for (const auto& a : attachments) {
        if (a->ReadError != 0) {
            result.Outcome = SmtpOutcome::FileOpenFailed;
            result.Message = "cannot read file \"" + a->Path + "\": " + OpenErrorText(a->ReadError);
            return result;
        }
    }
    result.Message = curl_easy_strerror(code);
    if (errorBuffer[0] != '\0') {
        result.Message += std::string(": ") + errorBuffer;
    }
    if (code == CURLE_READ_ERROR) {
        result.Outcome = SmtpOutcome::FileOpenFailed;
    } else if (code == CURLE_LOGIN_DENIED || !dialogue.Rejection.empty()) {
        result.Outcome = SmtpOutcome::Rejected;
        if (!dialogue.Rejection.empty()) {
            result.Message += " (" + dialogue.Rejection + ")";
        }
    } else {
        result.Outcome = SmtpOutcome::ConnectFailed;
    }
    return result;
}

} // namespace pxmail
