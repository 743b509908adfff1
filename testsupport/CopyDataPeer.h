// The tests' other process for WM_COPYDATA: PxCopyDataPeer started with
// pipes on its stdin and stdout. While a test waits for its lines, this
// process serves its own published windows, so both ends can talk back.
#pragma once

#include "CopyData.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

class CopyDataPeerT {
public:
    CopyDataPeerT() {
        // A peer that died must fail the test, not end it.
        signal(SIGPIPE, SIG_IGN);
        const std::string exe = (std::filesystem::read_symlink("/proc/self/exe").parent_path() /
                                 "test-tools" / "PxCopyDataPeer")
                                    .string();
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
        if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv, environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        toPeer_ = in[1];
        fromPeer_ = out[0];
        const std::string first = Line("window ");
        if (!first.empty())
            window_ = static_cast<HWND>(std::stoul(first.substr(7)));
    }
    ~CopyDataPeerT() {
        if (toPeer_ >= 0) {
            Write("quit\n");
            close(toPeer_);
        }
        if (fromPeer_ >= 0)
            close(fromPeer_);
        if (pid_ > 0) {
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    CopyDataPeerT(const CopyDataPeerT&) = delete;
    CopyDataPeerT& operator=(const CopyDataPeerT&) = delete;

    // The peer's published window; 0 when it did not start.
    HWND Window() const { return window_; }

    // The peer sends WM_COPYDATA (sender "self" or a number); the lines it
    // printed up to and with "result <n>".
    std::vector<std::string> Send(const std::string& sender, HWND target, std::uint32_t code,
                                  const std::string& hex) {
        Write("send " + sender + " " + std::to_string(target) + " " + std::to_string(code) + " " +
              (hex.empty() ? "-" : hex) + "\n");
        return LinesUntil("result ");
    }
    // The int32 words at the start of the mapping of that name, as the peer
    // reads them; empty when it cannot open it.
    std::vector<std::int32_t> Words(const std::string& name, int count) {
        Write("map " + name + " " + std::to_string(count) + "\n");
        std::vector<std::int32_t> words;
        const std::vector<std::string> lines = LinesUntil("words");
        if (lines.empty() || lines.back().rfind("words", 0) != 0)
            return words;
        std::string rest = lines.back().substr(5);
        std::size_t pos = 0;
        while (pos < rest.size()) {
            std::size_t used = 0;
            words.push_back(std::stoi(rest.substr(pos), &used));
            pos += used;
        }
        return words;
    }
    // Lines up to and with the first that starts with the prefix (or
    // "map-error").
    std::vector<std::string> LinesUntil(const std::string& prefix) {
        std::vector<std::string> lines;
        for (;;) {
            std::string line = Line("");
            if (line.empty())
                return lines;
            lines.push_back(line);
            if (line.rfind(prefix, 0) == 0 || line == "map-error")
                return lines;
        }
    }
    // The next line that starts with the prefix; empty when none came within
    // the time (a program that starts on a loaded machine may take long).
    std::string Line(const std::string& prefix,
                     std::chrono::steady_clock::duration within = std::chrono::seconds(30)) {
        const auto end = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < end) {
            std::size_t nl;
            while ((nl = buffer_.find('\n')) != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                if (line.rfind(prefix, 0) == 0)
                    return line;
            }
            ServeCopyData(0);
            pollfd p{fromPeer_, POLLIN, 0};
            if (poll(&p, 1, 2) > 0) {
                char chunk[4096];
                const ssize_t n = read(fromPeer_, chunk, sizeof(chunk));
                if (n <= 0)
                    break;
                buffer_.append(chunk, static_cast<std::size_t>(n));
            }
        }
        ADD_FAILURE() << "no line \"" << prefix << "\" from the peer";
        return std::string();
    }

private:
    void Write(const std::string& text) {
        if (toPeer_ >= 0 && write(toPeer_, text.data(), text.size()) < 0)
            ADD_FAILURE() << "the peer is gone";
    }

    pid_t pid_ = -1;
    int toPeer_ = -1;
    int fromPeer_ = -1;
    HWND window_ = 0;
    std::string buffer_;
};
