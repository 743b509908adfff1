// A program of the build started by a test as a process of its own, with the
// test's environment and a few more variables, its standard output and error
// going to one file, in the test's working directory or the one given;
// killed if the test leaves it running.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

class ChildProgramT {
public:
    ChildProgramT(const std::string& program, const std::vector<std::string>& extraEnv,
                  const std::string& output, const std::vector<std::string>& args = {},
                  const std::string& workingDir = {}) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> argStrings{program};
        argStrings.insert(argStrings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : argStrings)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            FILE* out = std::fopen(output.c_str(), "w");
            if (out) {
                dup2(fileno(out), 1);
                dup2(fileno(out), 2);
            }
            if (!workingDir.empty() && chdir(workingDir.c_str()) != 0)
                _exit(127);
            execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
    }
    ~ChildProgramT() {
        if (pid_ > 0 && Running()) {
            kill(pid_, SIGKILL);
            Wait(std::chrono::seconds(5));
        }
    }
    ChildProgramT(const ChildProgramT&) = delete;
    ChildProgramT& operator=(const ChildProgramT&) = delete;

    bool Started() const { return pid_ > 0; }
    bool Running() {
        if (exited_)
            return false;
        int st = 0;
        if (waitpid(pid_, &st, WNOHANG) == pid_) {
            exited_ = true;
            status_ = st;
            return false;
        }
        return true;
    }
    // Waits until the program ends (at most timeout); whether it did.
    bool Wait(std::chrono::steady_clock::duration timeout) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (Running()) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    // The wait status once it ended.
    int Status() const { return status_; }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
};
