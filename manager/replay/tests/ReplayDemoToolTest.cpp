// The generator of the demo recording, MakeReplayDemo, run as a process of
// its own in an empty folder for each command line: what it answers, its
// exit status, and what it leaves in the folder.
#include "ChildProgram.h"
#include "HVKCipher.h"
#include "HVKInStreamer.h"
#include "ReplayDemoRecording.h"
#include "StreamKeys.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The names in a folder, sorted, one line each.
std::string Listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string listed;
    for (const std::string& name : names)
        listed += name + "\n";
    return listed;
}

TEST(ReplayDemoTool, RefusesWhatItDoesNotKnowAndWritesOnlyTheNamedRecording) {
    TempDirT tmp("makereplaydemo");
    const std::string usage = "Usage: MakeReplayDemo FILE [SECONDS]\n";
    const std::string seconds = "SECONDS must be a whole number from 1 to 86400, not ";
    struct CaseT {
        std::vector<std::string> args;
        int status;
        std::string said;    // the start of what it prints
        std::string written; // the folder's listing afterwards
    };
    const std::vector<CaseT> cases = {
        {{"--help"}, 0, usage, ""},
        {{"demo.hvk", "--help"}, 0, usage, ""},
        {{"-v"}, 2, "MakeReplayDemo: unknown option \"-v\".\n\n" + usage, ""},
        {{"--force", "demo.hvk"}, 2, "MakeReplayDemo: unknown option \"--force\".\n\n" + usage, ""},
        {{"demo.hvk", "-5"}, 2, "MakeReplayDemo: unknown option \"-5\".\n\n" + usage, ""},
        {{}, 2, "MakeReplayDemo: no FILE given.\n\n" + usage, ""},
        {{"demo.hvk", "2", "3"}, 2, "MakeReplayDemo: unknown argument \"3\".\n\n" + usage, ""},
        {{"demo.hvk", "0"}, 2, "MakeReplayDemo: " + seconds + "\"0\".\n\n" + usage, ""},
        {{"demo.hvk", "2s"}, 2, "MakeReplayDemo: " + seconds + "\"2s\".\n\n" + usage, ""},
        {{"demo.hvk", ""}, 2, "MakeReplayDemo: " + seconds + "\"\".\n\n" + usage, ""},
        {{"demo.hvk", "86401"}, 2, "MakeReplayDemo: " + seconds + "\"86401\".\n\n" + usage, ""},
        {{"demo.hvk", "99999999999999999999"},
         2,
         "MakeReplayDemo: " + seconds + "\"99999999999999999999\".\n\n" + usage,
         ""},
        {{"demo.hvk", "2"}, 0, "", "demo.hvk\n"},
    };
    std::vector<std::unique_ptr<ChildProgramT>> runs;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string n = std::to_string(i);
        fs::create_directory(tmp.file("run" + n));
        runs.push_back(std::make_unique<ChildProgramT>(
            PX_MAKE_REPLAY_DEMO, std::vector<std::string>{}, tmp.file("out" + n + ".txt"),
            cases[i].args, tmp.file("run" + n)));
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const CaseT& c = cases[i];
        const std::string n = std::to_string(i);
        std::string called;
        for (const std::string& a : c.args)
            called += " [" + a + "]";
        SCOPED_TRACE("MakeReplayDemo" + called);
        ASSERT_TRUE(runs[i]->Started());
        ASSERT_TRUE(runs[i]->Wait(std::chrono::seconds(60))) << "still running";
        const std::string out = tmp.read("out" + n + ".txt");
        ASSERT_TRUE(WIFEXITED(runs[i]->Status())) << out;
        EXPECT_EQ(WEXITSTATUS(runs[i]->Status()), c.status) << out;
        if (c.said.empty())
            EXPECT_EQ(out, "");
        else
            EXPECT_EQ(out.rfind(c.said, 0), 0u) << out;
        EXPECT_EQ(Listing(tmp.file("run" + n)), c.written);
    }
    // What it wrote is a recording of that length, read back with the
    // replay build's reader under the shipped keys.
    BuildStreamKeys(ShippedStreamKeys());
    {
        HVKInStreamerT reader(tmp.ufile("run" + std::to_string(cases.size() - 1) + "/demo.hvk"));
        ASSERT_EQ(reader.status, 0);
        if (reader.LoadNavigation() != 0)
            reader.ScanNavigation();
        EXPECT_LT(reader.status, 4);
        EXPECT_EQ(reader.GetStartSeconds(), 0.0);
        // Whole cycles of 1/16 s: the last one starts 1/16 s before the end.
        EXPECT_NEAR(reader.GetEndSeconds(), 2.0, 1.0 / 16 + 1e-9);
    }
    FreeStreamKeys();
}

} // namespace
