// A manager program started as a process of its own with a command line it
// cannot follow: it says why with the usage on standard error and ends with
// exit status 2 at once, before any window or file exists. A program that
// took such a command line would run on headless; it is told to close itself
// after a few seconds, in a home and run-time folder of its own.
#pragma once

#include "ChildProgram.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace program_refusal_test {

// program: the executable; name: how it names itself.
inline void ExpectRefusedCommandLines(const std::string& program, const std::string& name) {
    namespace fs = std::filesystem;
    TempDirT tmp("refused");
    fs::create_directories(tmp.file("home"));
    fs::create_directory(tmp.file("runtime"));
    fs::permissions(tmp.file("runtime"), fs::perms::owner_all, fs::perm_options::replace);
    ScopedEnvT home("HOME", tmp.file("home").c_str());
    ScopedEnvT runtime("XDG_RUNTIME_DIR", tmp.file("runtime").c_str());
    ScopedEnvT headless("PX_HEADLESS", "1");
    ScopedEnvT screens("PX_SCREEN_DIR", nullptr);
    ScopedEnvT exitAfter("PX_EXIT_AFTER", "3");

    const std::string needsWindow =
        "\"-RemoteHandle\" needs the window of the controlling program.";
    struct CaseT {
        std::vector<std::string> args;
        std::string reason;
    };
    const CaseT cases[] = {
        {{"--verbose"}, "unknown argument \"--verbose\"."},
        {{"-h"}, "unknown argument \"-h\"."},
        {{"workspace.pws"}, "unknown argument \"workspace.pws\"."},
        {{"-remotehandle", "77"}, "unknown argument \"-remotehandle\"."},
        {{"-RemoteHandle", "77", "extra"}, "unknown argument \"extra\"."},
        {{"-RemoteHandle"}, needsWindow},
        {{"-RemoteHandle", "77", "-RemoteHandle"}, needsWindow},
    };
    // Side by side: each sanitized start costs most of a second.
    std::vector<std::unique_ptr<ChildProgramT>> runs;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        runs.push_back(std::make_unique<ChildProgramT>(program, std::vector<std::string>{},
                                                       tmp.file("out" + std::to_string(i) + ".txt"),
                                                       cases[i].args));
    const std::string usage = "Usage: " + name + " [options]\n";
    const std::string lastOption = "  --version               show the version and exit\n";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::string called;
        for (const std::string& a : cases[i].args)
            called += " " + a;
        SCOPED_TRACE(name + called);
        ASSERT_TRUE(runs[i]->Started());
        ASSERT_TRUE(runs[i]->Wait(std::chrono::seconds(60))) << "still running";
        const std::string out = tmp.read("out" + std::to_string(i) + ".txt");
        ASSERT_TRUE(WIFEXITED(runs[i]->Status())) << out;
        EXPECT_EQ(WEXITSTATUS(runs[i]->Status()), 2) << out;
        // The reason, then the usage with its options, and nothing after it:
        // no word of windows or pictures, as a program that started would say.
        EXPECT_EQ(out.rfind(name + ": " + cases[i].reason + "\n\n" + usage, 0), 0u) << out;
        EXPECT_NE(out.find("\n  -RemoteHandle <window>"), std::string::npos) << out;
        EXPECT_TRUE(out.size() > lastOption.size() &&
                    out.compare(out.size() - lastOption.size(), lastOption.size(), lastOption) == 0)
            << out;
    }
    // Nothing was set up for a run.
    EXPECT_TRUE(fs::is_empty(tmp.file("home")));
}

} // namespace program_refusal_test
