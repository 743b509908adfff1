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
// How long one pass of serving may go on, on the process clock, before the
// message loop gets back to its timers and events; what is left waits for the
// next pass.
constexpr std::int64_t PassBudgetUs = 20000;
// Connections taken but not yet complete; more wait in the sockets' queues.
constexpr std::size_t MaxPending = 16;
// When every slot is taken and another peer is waiting, the slowest peer
// that has had this long makes room; a peer that sends its message at once
// is done well within it.
constexpr auto SlotGrace = std::chrono::milliseconds(50);

struct Published {
    HWND address = 0;
    int fd = -1;
    std::string path;
};

// A message being read: it may arrive over several passes, within the
// transfer deadline from its connection on.
struct Incoming {
    int fd = -1;
    HWND window = 0;
    HWND address = 0;
    ucred peer{};
    SteadyClock::time_point since; // taken then
    SteadyClock::time_point deadline;
    unsigned char header[12] = {};
    std::size_t got = 0; // bytes of header and data so far
    std::vector<unsigned char> data;
};

struct State {
    std::map<HWND, Published> byWindow;
    std::map<HWND, HWND> byAddress;
    std::set<HWND> used;           // addresses this process handed out
    std::vector<Incoming> pending; // oldest first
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

// One pass of serving: it always does one piece of work, and no more once
// its budget on the process clock is spent.
class PassT {
public:
    PassT() : end_(GetClock().MonotonicMicroseconds() + PassBudgetUs) {}
    bool Spent() const { return worked_ && GetClock().MonotonicMicroseconds() >= end_; }
    void Worked() { worked_ = true; }

private:
    std::int64_t end_;
    bool worked_ = false;
};

enum class Progress { Waiting, Complete, Failed };

// Reads what the connection has without waiting for more.
Progress ReadSome(Incoming& in) {
    for (;;) {
        if (SteadyClock::now() >= in.deadline)
            return Progress::Failed;
        unsigned char* into = nullptr;
        std::size_t want = 0;
        if (in.got < sizeof(in.header)) {
            into = in.header + in.got;
            want = sizeof(in.header) - in.got;
        } else {
            const std::uint32_t size = static_cast<std::uint32_t>(GetLE(in.header + 8, 4));
            if (size > MaxData)
                return Progress::Failed;
            const std::size_t have = in.got - sizeof(in.header);
            if (have == size)
                return Progress::Complete;
            // The buffer grows with what arrives, not with what is claimed.
            want = std::min<std::size_t>(size - have, std::size_t{1} << 20);
            if (in.data.size() < have + want)
                in.data.resize(have + want);
            into = in.data.data() + have;
        }
        const ssize_t n = recv(in.fd, into, want, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return Progress::Waiting;
        if (n <= 0)
            return Progress::Failed;
        in.got += static_cast<std::size_t>(n);
    }
}

// Hands a complete message to its window and answers the peer.
void Deliver(Incoming in) {
    // The window may have been withdrawn while the message came in.
    if (CopyDataAddress(in.window) != in.address) {
        close(in.fd);
        return;
    }
    const auto size = static_cast<std::uint32_t>(GetLE(in.header + 8, 4));
    HWND sender = static_cast<HWND>(GetLE(in.header, 4));
    if (sender != 0 && !ServedBy(sender, in.peer.pid))
        sender = 0;
    COPYDATASTRUCT cds{GetLE(in.header + 4, 4), size, size ? in.data.data() : nullptr};
    const std::int64_t answer =
        SendMessage(in.window, WM_COPYDATA, sender, reinterpret_cast<LPARAM>(&cds));
    unsigned char bytes[8];
    PutLE(bytes, static_cast<std::uint64_t>(answer), 8);
    WriteAll(in.fd, bytes, sizeof(bytes));
    close(in.fd);
}

// Reads on and delivers or drops the message; true when it is done with.
// The connection leaves the pending list first: the window procedure may
// serve other messages meanwhile.
bool Advance(Incoming in) {
    switch (ReadSome(in)) {
    case Progress::Waiting:
        S().pending.push_back(std::move(in));
        return false;
    case Progress::Complete:
        Deliver(std::move(in));
        return true;
    case Progress::Failed:
        break;
    }
    close(in.fd);
    return true;
}

// Takes a waiting connection of a published window; false when none.
bool Take(int listenFd, int& served) {
    const HWND window = WindowOfSocket(listenFd);
    if (window == 0)
        return false;
    const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return false;
    Incoming in;
    in.fd = fd;
    in.window = window;
    in.address = CopyDataAddress(window);
    // One deadline for the whole message: a peer that trickles its bytes is
    // dropped, however many passes it spans.
    in.since = SteadyClock::now();
    in.deadline = in.since + std::chrono::milliseconds(TransferMs);
    if (!PeerCredentials(fd, in.peer) || in.peer.uid != getuid()) {
        close(fd);
        ++served;
        return true;
    }
    if (Advance(std::move(in)))
        ++served;
    return true;
}

// The pending peer that has sent the fewest bytes for its time since it was
// taken, of those taken at least SlotGrace ago; end() when none has had that
// long yet.
std::vector<Incoming>::iterator SlowestPeer(SteadyClock::time_point now) {
    auto& pending = S().pending;
    auto slowest = pending.end();
    double slowestRate = 0.0;
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        if (now - it->since < SlotGrace)
            continue;
        const double rate =
            static_cast<double>(it->got) / std::chrono::duration<double>(now - it->since).count();
        if (slowest == pending.end() || rate < slowestRate) {
            slowest = it;
            slowestRate = rate;
        }
    }
    return slowest;
}

// New connections are taken while a slot is free or a peer can make room.
bool CanTake(SteadyClock::time_point now) {
    return S().pending.size() < MaxPending || SlowestPeer(now) != S().pending.end();
}

// Milliseconds until the earliest pending deadline, or, with every slot
// taken, until the first peer's grace ends; at most limitMs (-1: no limit).
int UntilNextDeadline(int limitMs) {
    const auto now = SteadyClock::now();
    const bool full = S().pending.size() >= MaxPending;
    long long ms = limitMs;
    const auto wait = [&](SteadyClock::time_point at) {
        const long long left = std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(at - now).count() + 1);
        ms = ms < 0 ? left : std::min(ms, left);
    };
    for (const Incoming& in : S().pending) {
        wait(in.deadline);
        if (full && now < in.since + SlotGrace)
            wait(in.since + SlotGrace);
    }
    return static_cast<int>(std::clamp<long long>(ms, -1, INT32_MAX));
}

// Polls the published sockets, the pending connections and `extra` (when not
// -1), then takes and reads what is ready while the pass lasts. True when it
// did something; extraReady tells whether `extra` is readable.
bool ServeRound(int extra, int timeoutMs, PassT& pass, int& served, bool& extraReady) {
    State& s = S();
    std::vector<pollfd> fds;
    for (const Incoming& in : s.pending)
        fds.push_back({in.fd, POLLIN, 0});
    const std::size_t firstListener = fds.size();
    if (CanTake(SteadyClock::now()))
        for (const auto& [w, p] : s.byWindow)
            fds.push_back({p.fd, POLLIN, 0});
    const std::size_t firstExtra = fds.size();
    if (extra >= 0)
        fds.push_back({extra, POLLIN, 0});
    extraReady = false;
    if (fds.empty())
        return false;
    const int n =
        poll(fds.data(), fds.size(), s.pending.empty() ? timeoutMs : UntilNextDeadline(timeoutMs));
    if (extra >= 0 && n > 0)
        extraReady = (fds[firstExtra].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    bool progressed = false;
    const auto ready = [](const pollfd& p) {
        return (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    };
    // Messages under way first, oldest first. Each is looked up again: the
    // window procedure may have served or dropped it meanwhile.
    for (std::size_t i = 0; n > 0 && i < firstListener && !pass.Spent(); ++i) {
        if (!ready(fds[i]))
            continue;
        auto it = std::find_if(s.pending.begin(), s.pending.end(),
                               [&](const Incoming& in) { return in.fd == fds[i].fd; });
        if (it == s.pending.end())
            continue;
        Incoming in = std::move(*it);
        s.pending.erase(it);
        if (Advance(std::move(in)))
            ++served;
        pass.Worked();
        progressed = true;
    }
    for (std::size_t i = firstListener; n > 0 && i < firstExtra && !pass.Spent(); ++i) {
        if (!ready(fds[i]) || !CanTake(SteadyClock::now()))
            continue;
        if (Take(fds[i].fd, served)) {
            pass.Worked();
            progressed = true;
        }
        // A slow peer must not keep another out: when the new one has to
        // wait for the rest of its message too, the slowest goes, unanswered
        // as at its deadline.
        while (s.pending.size() > MaxPending) {
            const auto slowest = SlowestPeer(SteadyClock::now());
            if (slowest == s.pending.end())
                break;
            close(slowest->fd);
            s.pending.erase(slowest);
            ++served;
        }
    }
    // A peer that went quiet is dropped at its deadline.
    const auto now = SteadyClock::now();
    for (auto it = s.pending.begin(); it != s.pending.end();) {
        if (now < it->deadline) {
            ++it;
            continue;
        }
        close(it->fd);
        it = s.pending.erase(it);
        ++served;
        progressed = true;
    }
    return progressed;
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
    // Its messages under way go unanswered.
    auto& pending = s.pending;
    for (auto in = pending.begin(); in != pending.end();) {
        if (in->window != window) {
            ++in;
            continue;
        }
        close(in->fd);
        in = pending.erase(in);
    }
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
    for (bool ready = false; !ready;) {
        PassT pass;
        ServeRound(fd, -1, pass, served, ready);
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
    if (S().byWindow.empty() && S().pending.empty())
        return 0;
    const auto waitEnd = SteadyClock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    PassT pass;
    bool extraReady = false;
    for (bool progressed = true;;) {
        // Waits only for the first message; then serves what is ready.
        const long long left =
            std::chrono::duration_cast<std::chrono::milliseconds>(waitEnd - SteadyClock::now())
                .count();
        const bool waiting = served == 0 && left > 0;
        // The budget is for serving: time spent waiting for the first
        // message does not count.
        if (waiting)
            pass = PassT();
        else if (pass.Spent() || !progressed)
            break;
        progressed = ServeRound(-1, waiting ? static_cast<int>(left) : 0, pass, served, extraReady);
    }
    return served;
}
