// A real X server of the test's own: Xvfb on a display number nobody uses,
// DISPLAY pointing at it while the fixture lives, and the X tools that drive
// and read windows from outside (xdotool, xwininfo, xwd).
//
// Where a tool is missing, the fixture says which Debian package brings it
// (xvfb, xdotool, x11-utils, x11-apps; scripts/bootstrap installs them).
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Where an X tool lives on PATH; empty when it is not there.
inline std::string FindXTool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

// What a tool is missing for, in one message naming its package.
inline std::string MissingXTools() {
    struct Need {
        const char* tool;
        const char* package;
    };
    const Need needs[] = {
        {"Xvfb", "xvfb"}, {"xdotool", "xdotool"}, {"xwininfo", "x11-utils"}, {"xwd", "x11-apps"}};
    std::string missing;
    for (const Need& n : needs)
        if (FindXTool(n.tool).empty())
            missing += std::string(missing.empty() ? "" : "; ") + n.tool +
                       " is missing: install the Debian package " + n.package +
                       " (scripts/bootstrap)";
    return missing;
}

// Runs a shell command with the current environment; its standard output,
// and its exit status in *status when asked.
inline std::string RunXCommand(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        if (status)
            *status = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int rc = pclose(p);
    if (status)
        *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

// One Xvfb; DISPLAY names it (and WAYLAND_DISPLAY, PX_SCREEN_DIR and
// PX_HEADLESS are unset) until the fixture goes, when the server is stopped
// and the environment put back.
class XServerT {
public:
    explicit XServerT(int width = 1280, int height = 1024) {
        std::string missing = MissingXTools();
        if (!missing.empty())
            throw std::runtime_error(missing);
        int fds[2];
        if (pipe(fds) != 0)
            throw std::runtime_error("pipe for Xvfb failed");
        std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        std::string xvfb = FindXTool("Xvfb");
        // Without a display number, -displayfd makes Xvfb take the first
        // number that no server holds (its lock file decides, so servers
        // started side by side never share one) and write it to the pipe.
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            int devnull = open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                dup2(devnull, 0);
                dup2(devnull, 1);
                dup2(devnull, 2);
            }
            std::string fd = std::to_string(fds[1]);
            execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                  "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            throw std::runtime_error("fork for Xvfb failed");
        }
        std::string number;
        pollfd pfd{fds[0], POLLIN, 0};
        while (number.find('\n') == std::string::npos) {
            if (poll(&pfd, 1, 10000) <= 0)
                break;
            char c[16];
            ssize_t n = read(fds[0], c, sizeof c);
            if (n <= 0)
                break;
            number.append(c, static_cast<size_t>(n));
        }
        close(fds[0]);
        if (number.empty() || number.find('\n') == std::string::npos) {
            Kill();
            throw std::runtime_error("Xvfb did not start (package xvfb)");
        }
        number.erase(number.find('\n'));
        display_ = ":" + number;
        Save("DISPLAY", display_.c_str());
        Save("WAYLAND_DISPLAY", nullptr);
        Save("PX_SCREEN_DIR", nullptr);
        Save("PX_HEADLESS", nullptr);
    }
    ~XServerT() {
        Kill();
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }
    XServerT(const XServerT&) = delete;
    XServerT& operator=(const XServerT&) = delete;

    const std::string& Display() const { return display_; }
    pid_t Pid() const { return pid_; }

    // A display number that no server holds now (no socket, no lock file).
    static int FreeDisplayNumber(int from = 200) {
        for (int n = from; n < from + 1000; ++n) {
            struct stat st;
            std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            if (stat(socket.c_str(), &st) != 0 && stat(lock.c_str(), &st) != 0)
                return n;
        }
        return -1;
    }

private:
    void Save(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    void Kill() {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        int st = 0;
        while (waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }

    pid_t pid_ = -1;
    std::string display_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Asks the window to close as a window manager's close button does
// (WM_DELETE_WINDOW); whether the request was sent.
inline bool CloseXWindow(std::uint64_t window) {
    int status = 0;
    RunXCommand(std::string("/usr/bin/python3 ") + PX_TESTSUPPORT_DIR + "/x11/close_window.py " +
                    std::to_string(window),
                &status);
    return status == 0;
}

// A window's pixels as xwd reads them from the server, 0x00RRGGBB row by row.
struct XWindowImageT {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;
    std::uint32_t At(int x, int y) const {
        return Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)];
    }
};

// Reads the window with xwd; nullopt when xwd fails or writes something
// other than a 24/32-bit true-colour image.
inline std::optional<XWindowImageT> ReadXWindow(std::uint64_t window) {
    int status = 0;
    std::string data = RunXCommand("xwd -silent -id " + std::to_string(window), &status);
    if (status != 0 || data.size() < 100)
        return std::nullopt;
    auto u32 = [&data](size_t at) {
        const auto* b = reinterpret_cast<const unsigned char*>(data.data() + at);
        return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) |
               (std::uint32_t(b[2]) << 8) | std::uint32_t(b[3]);
    };
    const std::uint32_t headerSize = u32(0);
    const std::uint32_t format = u32(8);
    const std::uint32_t width = u32(16);
    const std::uint32_t height = u32(20);
    const std::uint32_t byteOrder = u32(28);
    const std::uint32_t bitsPerPixel = u32(44);
    const std::uint32_t bytesPerLine = u32(48);
    const std::uint32_t redMask = u32(56);
    const std::uint32_t greenMask = u32(60);
    const std::uint32_t blueMask = u32(64);
    const std::uint32_t colours = u32(76);
    // ZPixmap, 32 bits a pixel; 24 (three bytes) when xwd composes the
    // window with another one lying over part of it.
    if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24))
        return std::nullopt;
    const size_t start = headerSize + static_cast<size_t>(colours) * 12;
    if (data.size() < start + static_cast<size_t>(bytesPerLine) * height)
        return std::nullopt;
    auto channel = [](std::uint32_t v, std::uint32_t mask) {
        if (mask == 0)
            return 0u;
        int shift = __builtin_ctz(mask);
        return (v & mask) >> shift;
    };
    const std::uint32_t step = bitsPerPixel / 8;
    XWindowImageT image;
    image.Width = static_cast<int>(width);
    image.Height = static_cast<int>(height);
    image.Pixels.resize(static_cast<size_t>(width) * height);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const auto* b = reinterpret_cast<const unsigned char*>(data.data() + start +
                                                                   y * bytesPerLine + x * step);
            std::uint32_t v = 0;
            for (std::uint32_t i = 0; i < step; ++i)
                v |= std::uint32_t(b[i]) << (8 * (byteOrder == 0 ? i : step - 1 - i));
            image.Pixels[static_cast<size_t>(y) * width + x] =
                (channel(v, redMask) << 16) | (channel(v, greenMask) << 8) | channel(v, blueMask);
        }
    return image;
}
