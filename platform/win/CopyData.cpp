#include "CopyData.h"
#include "RuntimeDir.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

// Larger messages are refused: nothing the programs send comes near it.
constexpr std::uint32_t MaxData = 64u << 20;
// How long a peer may take to hand over a whole message, from the
// connection on; the window's own thread waits meanwhile.
constexpr int DefaultTransferMs = 2000;
int TransferMs = DefaultTransferMs;

using SteadyClock = std::chrono::steady_clock;
constexpr UINT_PTR ServeTimerId = 1;

struct Published {
    HWND address = 0;
    int fd = -1;
    std::string path;
};

struct State {
    std::map<HWND, Published> byWindow;
    std::map<HWND, HWND> byAddress;
    std::set<HWND> used; // addresses this process handed out
    HWND timerWindow = 0;
};

State& S() {
    static State& state = *new State;
    return state;
}

std::string SocketPath(HWND address) {
    return CopyDataDirectory() + "/" + std::to_string(address);
}

bool MakeAddress(const std::string& path, sockaddr_un& sa) {
    if (path.size() >= sizeof(sa.sun_path))
        return false;
    std::memset(&sa, 0, sizeof(sa));
    sa.sun_family = AF_UNIX;
    std::memcpy(sa.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool PeerCredentials(int fd, ucred& cred) {
    socklen_t len = sizeof(cred);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof(cred);
}

// A connection to the window at the address, made by a process of our user;
// -1 otherwise.
int Connect(HWND address, ucred* listener = nullptr) {
    sockaddr_un sa;
    if (address == 0 || !MakeAddress(SocketPath(address), sa))
        return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    ucred cred{};
    if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0 ||
        !PeerCredentials(fd, cred) || cred.uid != getuid()) {
        close(fd);
        return -1;
    }
    if (listener)
        *listener = cred;
    return fd;
}

// Waits until the descriptor is readable; false on time-out or error.
bool WaitReadable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        const int n = poll(&p, 1, timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0;
    }
}

// Reads exactly size bytes unless the deadline passes first.
bool ReadAll(int fd, void* buffer, std::size_t size, SteadyClock::time_point deadline) {
    auto* p = static_cast<char*>(buffer);
    while (size > 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now())
                .count();
        if (left <= 0 || !WaitReadable(fd, static_cast<int>(left)))
            return false;
        const ssize_t n = recv(fd, p, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const void* buffer, std::size_t size) {
    const auto* p = static_cast<const char*>(buffer);
    while (size > 0) {
        const ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// n little-endian bytes on the wire (4 for the header's fields, 8 for the
// answer).
void PutLE(unsigned char* p, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint64_t GetLE(const unsigned char* p, int n) {
    std::uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// The published window listening on the socket; 0 once it was withdrawn.
HWND WindowOfSocket(int listenFd) {
    for (const auto& [w, p] : S().byWindow)
        if (p.fd == listenFd)
            return w;
    return 0;
}

// The sender's window is backed by the process at the other end.
bool ServedBy(HWND address, pid_t pid) {
    State& s = S();
    if (s.byAddress.count(address))
        return pid == getpid();
    ucred listener{};
    const int fd = Connect(address, &listener);
    if (fd < 0)
        return false;
    close(fd);
    return listener.pid == pid;
}

// Takes one message from the socket of a published window and answers it.
void ServeOne(int listenFd, HWND window) {
    const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    // One deadline for the whole message: a peer that trickles its bytes
    // cannot hold the window's thread longer than that.
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(TransferMs);
    ucred peer{};
    unsigned char header[12];
    std::vector<unsigned char> data;
    bool ok = PeerCredentials(fd, peer) && peer.uid == getuid() &&
              ReadAll(fd, header, sizeof(header), deadline);
    const auto size = ok ? static_cast<std::uint32_t>(GetLE(header + 8, 4)) : 0u;
    if (ok && size > MaxData)
        ok = false;
    if (ok && size > 0) {
        data.resize(size);
        ok = ReadAll(fd, data.data(), size, deadline);
    }
    if (!ok) {
        close(fd);
        return;
    }
    HWND sender = static_cast<HWND>(GetLE(header, 4));
    if (sender != 0 && !ServedBy(sender, peer.pid))
        sender = 0;
    COPYDATASTRUCT cds{GetLE(header + 4, 4), size, size ? data.data() : nullptr};
    const std::int64_t answer =
        SendMessage(window, WM_COPYDATA, sender, reinterpret_cast<LPARAM>(&cds));
    unsigned char bytes[8];
    PutLE(bytes, static_cast<std::uint64_t>(answer), 8);
    WriteAll(fd, bytes, sizeof(bytes));
    close(fd);
}

// Polls the published sockets and `extra` (when not -1); serves what is
// waiting on the sockets. True when `extra` is readable.
bool PollOnce(int extra, int timeoutMs, int& served) {
    std::vector<pollfd> fds;
    for (const auto& [w, p] : S().byWindow)
        fds.push_back({p.fd, POLLIN, 0});
    if (extra >= 0)
        fds.push_back({extra, POLLIN, 0});
    if (fds.empty())
        return false;
    int n = poll(fds.data(), fds.size(), timeoutMs);
    if (n <= 0)
        return false;
    bool extraReady = false;
    for (const pollfd& p : fds) {
        if (!(p.revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        if (p.fd == extra) {
            extraReady = true;
            continue;
        }
        // The window may have been withdrawn by an earlier message.
        if (const HWND window = WindowOfSocket(p.fd)) {
            ServeOne(p.fd, window);
            ++served;
        }
    }
    return extraReady;
}

void UpdateServeTimer() {
    State& s = S();
    if (!s.byWindow.empty() && s.timerWindow == 0) {
        s.timerWindow = AllocateHWnd([](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
            if (msg == WM_TIMER)
                ServeCopyData(0);
            return 0;
        });
        SetTimer(s.timerWindow, ServeTimerId, 10);
    } else if (s.byWindow.empty() && s.timerWindow != 0) {
        DeallocateHWnd(s.timerWindow);
        s.timerWindow = 0;
    }
}

} // namespace

std::string CopyDataDirectory() {
    return UserRuntimeSubdirectory("px-copydata");
}

int SetCopyDataTransferLimit(int ms) {
    const int old = TransferMs;
    TransferMs = ms > 0 ? ms : DefaultTransferMs;
    return old;
}

HWND PublishCopyDataWindow(HWND window) {
    State& s = S();
    auto it = s.byWindow.find(window);
    if (it != s.byWindow.end())
        return it->second.address;
    if (!IsWindow(window) || CopyDataDirectory().empty())
        return 0;
    static std::random_device device;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const HWND address = static_cast<HWND>(device());
        if (address == 0 || s.used.count(address))
            continue;
        sockaddr_un sa;
        const std::string path = SocketPath(address);
        if (!MakeAddress(path, sa))
            return 0;
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return 0;
        // bind never replaces an existing name: a clash tries another one.
        if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0 || listen(fd, 16) != 0) {
            close(fd);
            continue;
        }
        s.used.insert(address);
        s.byWindow[window] = Published{address, fd, path};
        s.byAddress[address] = window;
        UpdateServeTimer();
        return address;
    }
    return 0;
}

void WithdrawCopyDataWindow(HWND window) {
    State& s = S();
    auto it = s.byWindow.find(window);
    if (it == s.byWindow.end())
        return;
    unlink(it->second.path.c_str());
    close(it->second.fd);
    s.byAddress.erase(it->second.address);
    s.byWindow.erase(it);
    UpdateServeTimer();
}

HWND CopyDataAddress(HWND window) {
    auto it = S().byWindow.find(window);
    return it == S().byWindow.end() ? 0 : it->second.address;
}

LRESULT SendCopyData(HWND target, HWND sender, const COPYDATASTRUCT& data) {
    if (data.cbData > MaxData || (data.cbData > 0 && !data.lpData))
        return 0;
    auto local = S().byAddress.find(target);
    if (local != S().byAddress.end()) {
        COPYDATASTRUCT copy = data;
        return SendMessage(local->second, WM_COPYDATA, sender, reinterpret_cast<LPARAM>(&copy));
    }
    const int fd = Connect(target);
    if (fd < 0)
        return 0;
    unsigned char header[12];
    PutLE(header, sender, 4);
    PutLE(header + 4, data.dwData, 4);
    PutLE(header + 8, data.cbData, 4);
    if (!WriteAll(fd, header, sizeof(header)) ||
        (data.cbData > 0 && !WriteAll(fd, data.lpData, data.cbData))) {
        close(fd);
        return 0;
    }
    // The answer may take as long as the command does; replies to our own
    // windows are served meanwhile. A receiver that dies ends the wait.
    int served = 0;
    while (!PollOnce(fd, -1, served)) {
    }
    unsigned char bytes[8];
    LRESULT result = 0;
    if (ReadAll(fd, bytes, sizeof(bytes),
                SteadyClock::now() + std::chrono::milliseconds(TransferMs)))
        result = static_cast<LRESULT>(static_cast<std::int64_t>(GetLE(bytes, 8)));
    close(fd);
    return result;
}

int ServeCopyData(int timeoutMs) {
    int served = 0;
    if (S().byWindow.empty())
        return 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        PollOnce(-1, served > 0 ? 0 : static_cast<int>(std::max<long long>(0, left)), served);
        if (served > 0 || left <= 0)
            break;
    }
    // Whatever else is already waiting.
    int more = 0;
    do {
        more = 0;
        PollOnce(-1, 0, more);
        served += more;
    } while (more > 0);
    return served;
}
