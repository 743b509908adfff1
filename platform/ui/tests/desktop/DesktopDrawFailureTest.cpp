// A window whose drawing fails on the desktop: run in a child process of its
// own, since before the fix the failure ended the whole program (abort).
#include "DesktopFixture.h"
#include "Exceptions.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "TempDir.h"
#include "XServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// A panel whose drawing throws while fail is set, as a bitmap too large for
// its window does; counts every try.
class TBrokenPanel : public TPanel {
public:
    using TPanel::TPanel;
    void Paint(TCanvas& canvas) override {
        ++tries;
        if (fail)
            throw Exception("Zeichnen misslungen");
        TPanel::Paint(canvas);
    }
    bool fail = true;
    int tries = 0;
};

// The child's part: 0 when every step held, else the number of the step
// that did not.
int RunWindows() {
    if (!TDesktop::Start())
        return 10;
    auto broken = std::make_unique<TForm>(nullptr);
    broken->SetCaption("Messplatz kaputt");
    broken->SetBounds(20, 20, 300, 200);
    auto* panel = PlaceControl<TBrokenPanel>(broken.get(), broken.get(), "Broken", 10, 10, 100, 80);
    auto good = std::make_unique<TForm>(nullptr);
    good->SetCaption("Messplatz gut");
    good->SetBounds(400, 20, 300, 200);
    auto* edit = PlaceControl<TEdit>(good.get(), good.get(), "Value", 20, 20, 200, 24);
    broken->Show();
    good->Show();
    if (!PumpUntil([&] { return TDesktop::DrawCount(good.get()) > 0 && panel->tries > 0; }))
        return 11;

    // Every pass tries the broken window again; the good one is drawn each
    // time it changed.
    for (int round = 1; round <= 5; ++round) {
        const int drawn = TDesktop::DrawCount(good.get());
        const int tried = panel->tries;
        edit->SetText(UnicodeString("Wert ") + UnicodeString(std::to_string(round)));
        broken->Invalidate();
        if (!PumpUntil(
                [&] { return TDesktop::DrawCount(good.get()) > drawn && panel->tries > tried; }))
            return 12;
    }
    if (TDesktop::DrawCount(broken.get()) != 0)
        return 13;
    TBitmap picture;
    good->PaintTo(picture);
    if (!PumpUntil([&] { return static_cast<bool>(WindowShows(good.get(), picture)); }))
        return 14;

    // Drawn again once it can be; a later failure is said again.
    panel->fail = false;
    broken->Invalidate();
    if (!PumpUntil([&] { return TDesktop::DrawCount(broken.get()) > 0; }))
        return 15;
    panel->fail = true;
    const int tried = panel->tries;
    broken->Invalidate();
    if (!PumpUntil([&] { return panel->tries > tried; }))
        return 16;
    good.reset();
    broken.reset();
    TDesktop::Stop();
    return 0;
}

// The number of lines of text that hold part.
int LinesWith(const std::string& text, const std::string& part) {
    int n = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (text.substr(start, end - start).find(part) != std::string::npos)
            ++n;
        start = end + 1;
    }
    return n;
}

TEST(DesktopDrawFailureTest, AWindowThatCannotBeDrawnIsSaidOnceAndTheOthersKeepDrawing) {
    KeepXLibrariesLoaded();
    std::unique_ptr<XServerT> server;
    try {
        server = std::make_unique<XServerT>();
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    TempDirT tmp("desktopdrawfailure");
    const std::string output = tmp.file("child.txt");
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        const int result = RunWindows();
        std::fflush(nullptr);
        _exit(result);
    }
    int status = 0;
    bool ended = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    const std::string said = tmp.read("child.txt");
    ASSERT_TRUE(ended) << "the child hung\n" << said;
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status) << "\n"
                                   << said;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "step " << WEXITSTATUS(status) << " failed\n" << said;
    // Said once for the first run of failures and once for the one after
    // the window drew again; never for the good window.
    EXPECT_EQ(LinesWith(said, "nicht gezeichnet"), 2) << said;
    EXPECT_EQ(LinesWith(said, "\"Messplatz kaputt\" nicht gezeichnet: Zeichnen misslungen"), 2)
        << said;
    EXPECT_EQ(LinesWith(said, "Messplatz gut"), 0) << said;
}

} // namespace
