// What outside peers answer: an SMTP server's replies as the mail client
// reads them while it sends a mail, and an RS-485 output module's answer to a
// name request as the bus users judge it.
//
// Input: byte 0 picks the peer (modulo 2), the rest are its answers:
//   0  SMTP: the replies, cut at each zero byte; the first is the greeting,
//      each further one follows a line of the client (the mail data as one)
//   1  RS-485: byte 1 the module address, the rest the answer
#include "ADAM4000.h"
#include "SmtpClient.h"

#include "FuzzFiles.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// Whether the thread sleeps in a poll. The client's thread does so only
// when it waits on the connection (or on a timer of its own), never while it
// has a reply to take or a line to send; the kernel wakes it the moment a
// reply is sent to it.
bool SleepsInPoll(pid_t thread) {
    static const std::string prefix = "/proc/self/task/";
    std::ifstream in(prefix + std::to_string(thread) + "/syscall");
    std::string call;
    in >> call;
    return call == std::to_string(SYS_poll) || call == std::to_string(SYS_ppoll);
}

// Only a guard: the client gives up itself after its reply time-out.
constexpr auto kBackstop = std::chrono::seconds(2);

// The next event of the connection: true with bytes from the client (or its
// end) to read, false when the client waits on the server (or the guard ran
// out). A look every 0.2 ms: no silence on the clock decides, the client's
// state does.
bool ClientSpoke(int fd, pid_t client) {
    const auto until = std::chrono::steady_clock::now() + kBackstop;
    const timespec step{0, 200'000};
    while (std::chrono::steady_clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (::ppoll(&p, 1, &step, nullptr) != 0)
            return true;
        // Asleep with everything it sent read: it waits on a reply.
        if (SleepsInPoll(client) && ::poll(&p, 1, 0) == 0)
            return false;
    }
    return false;
}

// One loopback listener for the whole run.
int Listener(int& port) {
    static int fd = -1;
    static int boundPort = 0;
    if (fd < 0) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        Check(fd >= 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        Check(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0);
        Check(::listen(fd, 4) == 0);
        socklen_t len = sizeof a;
        Check(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0);
        boundPort = ntohs(a.sin_port);
    }
    port = boundPort;
    return fd;
}

void SendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

// Plays the replies on one accepted connection, then closes it.
void Serve(int listener, const std::vector<std::string>& replies, pid_t client) {
    pollfd p{listener, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0)
        return;
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    // Each reply leaves in one piece, none held back for the last one's ack.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::string pending;
    bool inData = false;
    for (std::size_t next = 0; next < replies.size();) {
        SendAll(fd, replies[next++]);
        if (next == replies.size())
            break;
        // Waits for one client line (or the whole mail data) or the client
        // waiting on this reply.
        bool answered = false;
        while (!answered) {
            if (!ClientSpoke(fd, client))
                break;
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                ::close(fd);
                return;
            }
            pending.append(buffer, static_cast<std::size_t>(n));
            std::size_t end;
            while (!answered && (end = pending.find("\r\n")) != std::string::npos) {
                std::string line = pending.substr(0, end);
                pending.erase(0, end + 2);
                if (inData) {
                    if (line == ".") {
                        inData = false;
                        answered = true;
                    }
                    continue;
                }
                for (char& ch : line)
                    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                // The data follows only a positive intermediate reply.
                inData = line == "DATA" && !replies[next].empty() && replies[next][0] == '3';
                answered = true;
            }
        }
    }
    // What the client still sends is read and dropped until it ends or waits.
    char sink[4096];
    while (ClientSpoke(fd, client) && ::recv(fd, sink, sizeof sink, 0) > 0) {
    }
    ::close(fd);
}

void Smtp(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> replies(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            replies.emplace_back();
        else
            replies.back() += static_cast<char>(data[i]);
    }
    static const std::string attachment = [] {
        const std::string path = fuzz::Folder().file("report.txt");
        const std::uint8_t text[] = "line 1\n.\nline 3\n";
        fuzz::WriteFile("report.txt", text, sizeof text - 1);
        return path;
    }();
    const std::string before = fuzz::Bytes(attachment);

    int port = 0;
    const int listener = Listener(port);
    // The client runs on this thread.
    const pid_t client = static_cast<pid_t>(::syscall(SYS_gettid));
    std::thread server([&] { Serve(listener, replies, client); });

    pxmail::SmtpSettings settings;
    settings.Host = "127.0.0.1";
    settings.Port = port;
    settings.ConnectTimeoutMs = 2000;
    settings.ReplyTimeoutMs = 500;
    pxmail::MailMessage message;
    message.FromAddress = "station@example.org";
    message.To = {"to@example.org"};
    message.Cc = {"cc@example.org"};
    message.Subject = "Grenzwert überschritten";
    message.Body = "Kanal 1\n.\nEnde";
    message.Attachments = {attachment};
    const auto start = std::chrono::steady_clock::now();
    const pxmail::SmtpResult result = pxmail::SendMail(settings, message);
    const auto took = std::chrono::steady_clock::now() - start;
    server.join();

    using pxmail::SmtpOutcome;
    Check(result.Outcome == SmtpOutcome::Sent || result.Outcome == SmtpOutcome::ConnectFailed ||
          result.Outcome == SmtpOutcome::Rejected);
    // A failure says why. (Whether the server saw the whole mail is no
    // promise: a server may answer ahead of the client's data.)
    if (result.Outcome == SmtpOutcome::Sent)
        Check(result.Message.empty());
    else
        Check(!result.Message.empty());
    // The server's silence ends the send soon, whatever it answered.
    Check(took < std::chrono::seconds(8));
    Check(fuzz::Bytes(attachment) == before);
}

void ModuleName(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return;
    const int address = data[0];
    const AnsiString answer(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
    const AnsiString name = ADAMNameFromAnswer(answer, address);
    if (name.IsEmpty())
        return;
    // A name only from "!", this address and what follows, minus the
    // terminator and trailing blanks.
    const std::string& a = answer.bytes();
    const std::string& n = name.bytes();
    Check(a.size() >= 4 && a[0] == '!');
    const std::string hex = ADAMHex2(address).bytes();
    Check(std::toupper(static_cast<unsigned char>(a[1])) == hex[0] &&
          std::toupper(static_cast<unsigned char>(a[2])) == hex[1]);
    Check(n.size() <= a.size() - 4);
    // Other bytes pass through the text conversion; plain ones stay as sent.
    for (unsigned char c : a)
        if (c >= 0x80)
            return;
    Check(a.compare(3, n.size(), n) == 0);
    Check(static_cast<unsigned char>(n.back()) > ' ');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    switch (data[0] % 2) {
    case 0:
        Smtp(data + 1, size - 1);
        break;
    default:
        ModuleName(data + 1, size - 1);
        break;
    }
    return 0;
}
