/*
 * Drives a tty through a non-blocking descriptor and does its own waiting with poll, which is how
 * the total time-outs and the stop function are kept. Open must succeed before the other calls do
 * anything; it puts the tty in raw mode, and SetLine then changes speed and framing on top of
 * that. Read and Write share one pattern: try the transfer first, and look at the deadline and
 * wait only when nothing could be moved. The time-outs start at 0, so without SetTimeouts neither
 * call waits.
 */
#include "SerialPort.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The longest a blocking step waits before it asks the stop function again.
constexpr int kPollStepMs = 50;

// The speeds accepted anywhere in this class: BuildLine and SetLine both ask here, so a new rate
// needs only a case in this switch.
bool BaudConstant(int baud, speed_t& speed) {
    switch (baud) {
    case 1200:
        speed = B1200;
        return true;
    case 2400:
        speed = B2400;
        return true;
    case 4800:
        speed = B4800;
        return true;
    case 9600:
        speed = B9600;
        return true;
    case 19200:
        speed = B19200;
        return true;
    case 38400:
        speed = B38400;
        return true;
    case 57600:
        speed = B57600;
        return true;
    case 115200:
        speed = B115200;
        return true;
    default:
        return false;
    }
}

std::string Trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Takes unsigned decimal digits with blanks around them; a sign is refused. Nine digits at most,
// as 999999999 still fits an int and ten digits might not. The value is left alone on failure.
bool ParseInt(const std::string& text, int& value) {
    const std::string t = Trimmed(text);
    if (t.empty() || t.size() > 9)
        return false;
    int v = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    value = v;
    return true;
}

using SteadyClock = std::chrono::steady_clock;

// Rounds down to whole milliseconds and stops at 0, so 0.6 ms left already counts as run out and
// poll never gets a negative, endless wait.
int RemainingMs(SteadyClock::time_point until) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - SteadyClock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

} // namespace

SerialPortT::~SerialPortT() {
    Close();
}

bool SerialPortT::Open(const std::string& devicePath) {
    Close();
    // O_NONBLOCK keeps the open from waiting for a carrier and later makes reads and writes return
    // at once; O_NOCTTY keeps the tty from becoming the process's controlling terminal.
    const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    termios tio{};
    // TIOCEXCL keeps other programs out (not a privileged one); the lock
    // keeps out every other opener that locks, this process included.
    if (!isatty(fd) || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0 ||
        tcgetattr(fd, &tio) != 0) {
        ::close(fd);
        return false;
    }
    cfmakeraw(&tio);
    // CLOCAL ignores the modem control lines, CREAD enables the receiver. With VMIN and VTIME at 0
    // a read of an empty line returns at once, and Read does the waiting.
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &tio) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = devicePath;
    return true;
}

// Can be called on a closed port. The exclusive mark belongs to the tty, not to the descriptor, so
// it is taken off before the close. Time-outs and end character outlast it; only descriptor and
// path are reset.
void SerialPortT::Close() {
    if (fd_ >= 0) {
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
    }
    fd_ = -1;
    path_.clear();
}

bool SerialPortT::BuildLine(const std::string& def, SerialLineT& line) {
    std::string parts[4];
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const auto comma = def.find(',', start);
        // Exactly three commas pass: "9600,n,8" runs out of them at the third part, "9600,n,8,1,1"
        // still has one at the fourth.
        if ((comma == std::string::npos) != (i == 3))
            return false;
        parts[i] =
            def.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        start = comma + 1;
    }
    // Parsed into a copy, so a text refused at a late part leaves the caller's line untouched; the
    // copy also carries the end character over.
    SerialLineT result = line;
    speed_t speed{};
    if (!ParseInt(parts[0], result.baud) || !BaudConstant(result.baud, speed))
        return false;
    const std::string parity = Trimmed(parts[1]);
    if (parity.size() != 1)
        return false;
    // Setting this bit makes an ASCII capital small: 'E' is 0x45 and becomes 0x65, 'e'.
    const char p = static_cast<char>(parity[0] | 0x20);
    if (p != 'n' && p != 'e' && p != 'o' && p != 'm' && p != 's')
        return false;
    result.parity = p;
    if (!ParseInt(parts[2], result.dataBits) || result.dataBits < 5 || result.dataBits > 8)
        return false;
    if (!ParseInt(parts[3], result.stopBits) || (result.stopBits != 1 && result.stopBits != 2))
        return false;
    line = result;
    return true;
}

bool SerialPortT::SetLine(const SerialLineT& line) {
    if (fd_ < 0)
        return false;
    speed_t speed{};
    if (!BaudConstant(line.baud, speed) || line.dataBits < 5 || line.dataBits > 8 ||
        (line.stopBits != 1 && line.stopBits != 2) || line.eofChar < -1 || line.eofChar > 255)
        return false;
    // Starts from the tty's present settings, so the raw mode from Open stays and only speed and
    // framing change.
    termios tio{};
    if (tcgetattr(fd_, &tio) != 0)
        return false;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    // Cleared first, since the bits below are only ever added; otherwise a change from odd to even
    // would keep PARODD.
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CMSPAR);
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    tio.c_cflag |= sizes[line.dataBits - 5];
    switch (line.parity) {
    case 'n':
        break;
    case 'e':
        tio.c_cflag |= PARENB;
        break;
    case 'o':
        tio.c_cflag |= PARENB | PARODD;
        break;
    case 'm':
        // With CMSPAR the parity bit is constant, and PARODD picks which: set for mark, clear for
        // space.
        tio.c_cflag |= PARENB | PARODD | CMSPAR;
        break;
    case 's':
        tio.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        return false;
    }
    if (line.stopBits == 2)
        tio.c_cflag |= CSTOPB;
    if (tcsetattr(fd_, TCSANOW, &tio) != 0)
        return false;
    // The tty knows nothing of this character; Read compares it with each byte. It changes only
    // once the tty has taken the rest.
    eofChar_ = line.eofChar;
    return true;
}

bool SerialPortT::SetTimeouts(int readTotalMs, int writeTotalMs) {
    if (fd_ < 0 || readTotalMs < 0 || writeTotalMs < 0)
        return false;
    readTimeoutMs_ = readTotalMs;
    writeTimeoutMs_ = writeTotalMs;
    return true;
}

bool SerialPortT::PurgeRx() {
    return fd_ >= 0 && tcflush(fd_, TCIFLUSH) == 0;
}

bool SerialPortT::PurgeTx() {
    return fd_ >= 0 && tcflush(fd_, TCOFLUSH) == 0;
}

// After a failure, written still tells how many bytes the tty took, so a caller can see a partial
// block. A block of 0 bytes succeeds at once.
bool SerialPortT::Write(const void* data, std::size_t n, std::size_t& written) {
    written = 0;
    if (fd_ < 0)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    const auto until = SteadyClock::now() + std::chrono::milliseconds(writeTimeoutMs_);
    while (written < n) {
        const ssize_t w = ::write(fd_, bytes + written, n - written);
        if (w > 0) {
            written += static_cast<std::size_t>(w);
            continue;
        }
        // EAGAIN (output buffer full) and EINTR are no errors here; both go on to the deadline
        // check and the wait.
        if (w < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        const int left = RemainingMs(until);
        if (left == 0)
            return false;
        pollfd pfd{fd_, POLLOUT, 0};
        const int r = ::poll(&pfd, 1, left);
        if (r < 0 && errno != EINTR)
            return false;
        if (r > 0 && (pfd.revents & (POLLERR | POLLHUP | POLLNVAL)))
            return false;
    }
    return true;
}

// A time-out or a stop also returns true, so the caller must look at got to tell a full read from
// a short or empty one.
bool SerialPortT::Read(void* buf, std::size_t max, std::size_t& got,
                       const std::function<bool()>& stop) {
    got = 0;
    if (fd_ < 0)
        return false;
    auto* bytes = static_cast<unsigned char*>(buf);
    const auto until = SteadyClock::now() + std::chrono::milliseconds(readTimeoutMs_);
    bool hungUp = false;
    while (got < max) {
        // One byte at a time, so that what follows the end character stays in the tty for the next
        // call.
        const ssize_t r = ::read(fd_, bytes + got, 1);
        if (r == 1) {
            ++got;
            if (eofChar_ >= 0 && bytes[got - 1] == static_cast<unsigned char>(eofChar_))
                return true;
            continue;
        }
        if (r < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        // A hung-up line reads as empty once what it had is taken.
        if (r == 0 && hungUp)
            return false;
        // Reached only when no byte was waiting: data already received is taken even with a
        // time-out of 0 or a stop pending.
        if (stop && stop())
            return true;
        const int left = RemainingMs(until);
        if (left == 0)
            return true;
        pollfd pfd{fd_, POLLIN, 0};
        const int p = ::poll(&pfd, 1, left < kPollStepMs ? left : kPollStepMs);
        if (p < 0 && errno != EINTR)
            return false;
        if (p > 0 && (pfd.revents & (POLLERR | POLLNVAL)))
            return false;
        // Not a failure yet, as bytes may still be waiting; the next round reads them, and the
        // first empty read after that ends the call.
        if (p > 0 && (pfd.revents & POLLHUP))
            hungUp = true;
    }
    return true;
}
