// What the desktop tests share: the suite's own X server (Xvfb, started
// once per suite, bare or with a window manager), the desktop started and
// stopped around each test, a probe form, the message loop pumped until a
// condition holds or every event caused so far is handled, and the X tools
// (xdotool, xwd) that drive and read the windows from outside.
#pragma once

#include "Desktop.h"
#include "TempDir.h"
#include "XServer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// SDL loads the X libraries itself and unloads them when it quits; kept
// loaded, what they keep is still theirs by name for the leak check.
inline void KeepXLibrariesLoaded() {
    for (const char* lib :
         {"libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXi.so.6", "libXrandr.so.2",
          "libXfixes.so.3", "libXss.so.1", "libxkbcommon.so.0", "libdbus-1.so.3"})
        dlopen(lib, RTLD_NOW | RTLD_NODELETE);
}

// A real window manager (Debian's openbox, its shipped settings) on the X
// server that DISPLAY names, running while the object lives: it frames,
// places, raises and focuses the windows as a person's desktop does. The
// constructor returns once it manages the screen; where it cannot start it
// throws with the reason (the missing package named).
class WindowManagerT {
public:
    WindowManagerT() {
        const std::string openbox = FindXTool("openbox");
        if (openbox.empty())
            throw std::runtime_error(
                "openbox is missing: install the Debian package openbox (scripts/bootstrap)");
        if (FindXTool("xprop").empty())
            throw std::runtime_error(
                "xprop is missing: install the Debian package x11-utils (scripts/bootstrap)");
        // Its settings from the system's folder only (no user's own), its
        // log in a folder of its own.
        dir_ = std::make_unique<TempDirT>("pxwm");
        const std::string home = dir_->path();
        pid_ = fork();
        if (pid_ == 0) {
            int devnull = open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                dup2(devnull, 0);
                dup2(devnull, 1);
                dup2(devnull, 2);
            }
            setenv("XDG_CONFIG_HOME", home.c_str(), 1);
            setenv("XDG_CACHE_HOME", home.c_str(), 1);
            execl(openbox.c_str(), "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid_ < 0)
            throw std::runtime_error("fork for openbox failed");
        // It manages the screen once it has named itself on the root window.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (RunXCommand("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") ==
               std::string::npos) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                throw std::runtime_error("openbox ended at its start");
            }
            if (std::chrono::steady_clock::now() > until) {
                Stop();
                throw std::runtime_error("openbox did not take the screen within 20 s");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Named on the root, it may still be starting: a window mapped then
        // can stay unmapped for good, and the program showing it waits for
        // its map without end. It takes windows once it frames a probe.
        if (FindXTool("xmessage").empty()) {
            Stop();
            throw std::runtime_error(
                "xmessage is missing: install the Debian package x11-utils (scripts/bootstrap)");
        }
        while (!FramesAProbe(std::chrono::seconds(3))) {
            if (std::chrono::steady_clock::now() > until) {
                Stop();
                throw std::runtime_error("openbox framed no window within 20 s of its start");
            }
        }
    }
    ~WindowManagerT() { Stop(); }
    WindowManagerT(const WindowManagerT&) = delete;
    WindowManagerT& operator=(const WindowManagerT&) = delete;

private:
    // Whether a probe window (xmessage) is framed within limit; it is gone,
    // and out of the client list, again on return.
    static bool FramesAProbe(std::chrono::seconds limit) {
        const auto managed = [] {
            return RunXCommand("xprop -root _NET_CLIENT_LIST 2>/dev/null").find("0x") !=
                   std::string::npos;
        };
        const pid_t probe = fork();
        if (probe == 0) {
            int devnull = open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                dup2(devnull, 1);
                dup2(devnull, 2);
            }
            execlp("xmessage", "xmessage", "-timeout", "30", "probe", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (probe < 0)
            return false;
        const auto until = std::chrono::steady_clock::now() + limit;
        bool framed = false;
        while (!(framed = managed()) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        kill(probe, SIGTERM);
        int status = 0;
        while (waitpid(probe, &status, 0) < 0 && errno == EINTR) {
        }
        const auto gone = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (managed() && std::chrono::steady_clock::now() < gone)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return framed && !managed();
    }
    void Stop() {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }

    pid_t pid_ = -1;
    std::unique_ptr<TempDirT> dir_;
};

// Whether the desktop tests of this run go under a window manager: set by
// the run that repeats the focus, raise and close tests under openbox
// (PX_DESKTOP_WINDOW_MANAGER=openbox); the others use the bare server.
inline bool DesktopTestsUnderWindowManager() {
    const char* v = std::getenv("PX_DESKTOP_WINDOW_MANAGER");
    return v && std::string(v) == "openbox";
}

// Runs the message loop's rounds until the condition holds (at most the
// limit in milliseconds, ten seconds unless told: CI may run on two
// loaded cores).
inline bool PumpUntil(const std::function<bool()>& done, int limitMs = 10000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (std::chrono::steady_clock::now() < until) {
        ProcessMessages();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ProcessMessages();
    return done();
}

// Runs the message loop until every event the server had for the program
// when called has been handled (call it once the X tool that caused them
// has ended): a marker the program sends itself through the server comes
// behind them, as the server keeps a connection's events in order. What a
// window manager does in answer is not ordered so: wait for its state.
inline bool PumpUntilHandled(int limitMs = 10000) {
    const std::uint64_t marker = TDesktop::SendMarker();
    return marker != 0 && PumpUntil([marker] { return TDesktop::MarkerHandled(marker); }, limitMs);
}

// A colour as the server's pixels hold it (0xRRGGBB).
inline std::uint32_t PixelOf(TColor c) {
    const auto v = static_cast<std::uint32_t>(ColorToRGB(c));
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

// The form's window id as the X tools take it.
inline std::string WindowIdOf(const TForm* form) {
    return std::to_string(TDesktop::WindowId(form));
}

// Where a control's client point lies in its form's window.
inline TPoint InWindow(const TForm* form, const TControl* control, int x, int y) {
    const TPoint c = control->ClientToScreen(TPoint{x, y});
    const TPoint f = form->ClientToScreen(TPoint{0, 0});
    return TPoint{c.X - f.X, c.Y - f.Y};
}

// Clicks (once or more, the given milliseconds apart) at a control's client
// point, from outside.
inline void ClickInWindow(const TForm* form, const TControl* control, int x, int y, int clicks = 1,
                          int delayMs = 60) {
    const TPoint p = InWindow(form, control, x, y);
    RunXCommand("xdotool mousemove --window " + WindowIdOf(form) + " " + std::to_string(p.X) + " " +
                std::to_string(p.Y) + " click --repeat " + std::to_string(clicks) + " --delay " +
                std::to_string(delayMs) + " 1");
}

// Whether the server's pixels of the form's window equal the picture; where
// they differ, the message says the first place.
inline ::testing::AssertionResult WindowShows(const TForm* form, const TBitmap& picture) {
    auto image = ReadXWindow(TDesktop::WindowId(form));
    if (!image)
        return ::testing::AssertionFailure() << "xwd read no image";
    if (image->Width != picture.Width() || image->Height != picture.Height())
        return ::testing::AssertionFailure()
               << "window " << image->Width << "x" << image->Height << ", picture "
               << picture.Width() << "x" << picture.Height();
    const auto& data = picture.Data();
    for (int y = 0; y < image->Height; ++y)
        for (int x = 0; x < image->Width; ++x)
            if (image->At(x, y) != (data[static_cast<size_t>(y) * picture.Width() + x] & 0xFFFFFF))
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " is " << std::hex << image->At(x, y)
                       << ", picture " << data[static_cast<size_t>(y) * picture.Width() + x];
    return ::testing::AssertionSuccess();
}

// A suite with its own X server, the desktop open on it during each test;
// the server has a window manager when the run asks for one
// (DesktopTestsUnderWindowManager). Where the server or the window manager
// cannot start, every test fails with the reason (the missing package
// named).
class DesktopSuiteT : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        KeepXLibrariesLoaded();
        try {
            server_ = new XServerT;
            if (DesktopTestsUnderWindowManager())
                manager_ = new WindowManagerT;
        } catch (const std::exception& e) {
            failure_ = e.what();
            delete server_;
            server_ = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete manager_;
        manager_ = nullptr;
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(server_) << failure_;
        ASSERT_TRUE(TDesktop::Start()) << "the desktop did not open on " << server_->Display();
    }
    void TearDown() override { TDesktop::Stop(); }

    inline static XServerT* server_ = nullptr;
    inline static WindowManagerT* manager_ = nullptr;
    inline static std::string failure_;
};

// The same with a probe form, made (not shown) before each test with its
// name (none when empty), caption and bounds, and destroyed after it.
class DesktopFormTestT : public DesktopSuiteT {
protected:
    DesktopFormTestT(const char* name, const char* caption, int left = 40, int top = 30,
                     int width = 400, int height = 300)
        : name_(name), caption_(caption), bounds_{left, top, width, height} {}

    void SetUp() override {
        DesktopSuiteT::SetUp();
        if (HasFatalFailure())
            return;
        form_ = new TForm(nullptr);
        if (*name_)
            form_->SetName(name_);
        form_->SetCaption(caption_);
        form_->SetBounds(bounds_.left, bounds_.top, bounds_.width, bounds_.height);
    }
    void TearDown() override {
        delete form_;
        form_ = nullptr;
        DesktopSuiteT::TearDown();
    }

    // Shows the form and waits until its window holds its first picture and
    // has the keyboard.
    void ShowAndDraw() {
        form_->Show();
        ASSERT_NE(TDesktop::WindowId(form_), 0u);
        ASSERT_TRUE(PumpUntil([this] { return TDesktop::DrawCount(form_) > 0; }));
        ASSERT_EQ(RunXCommand("xdotool windowfocus --sync " + Id() + " 2>&1"), "");
    }
    std::string Id() const { return WindowIdOf(form_); }
    TPoint InWindow(const TControl* control, int x, int y) const {
        return ::InWindow(form_, control, x, y);
    }
    void ClickAt(const TControl* control, int x, int y, int clicks = 1) {
        ClickInWindow(form_, control, x, y, clicks);
    }
    // The server's pixel at a control's client point.
    std::uint32_t PixelAt(const TControl* control, int x, int y) const {
        auto image = ReadXWindow(TDesktop::WindowId(form_));
        if (!image)
            return 0xFFFFFFFFu;
        const TPoint p = InWindow(control, x, y);
        return image->At(p.X, p.Y);
    }
    // Whether the server's pixels of the window equal the form's PaintTo.
    ::testing::AssertionResult WindowShowsPaintTo() {
        TBitmap picture;
        form_->PaintTo(picture);
        return WindowShows(form_, picture);
    }

    TForm* form_ = nullptr;

private:
    struct BoundsT {
        int left, top, width, height;
    };
    const char* name_;
    const char* caption_;
    BoundsT bounds_;
};
