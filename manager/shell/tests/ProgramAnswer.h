// What a manager program's entry answers to "--help" and "--version": the
// text on standard output, nothing on standard error, and no window.
#pragma once

#include "Controls.h"
#include "korvelmain.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace program_answer_test {

struct ProgramAnswerT {
    int code = -1;
    std::string out;
    std::string err;
    int formsLeft = -1;
};

inline ProgramAnswerT AnswerOf(int (*run)(const KorvelStartT&), const std::string& programDir,
                               std::vector<UnicodeString> args) {
    KorvelStartT start;
    start.ProgramDir = UnicodeString(programDir);
    start.Args = std::move(args);
    ProgramAnswerT answer;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    answer.code = run(start);
    answer.out = testing::internal::GetCapturedStdout();
    answer.err = testing::internal::GetCapturedStderr();
    answer.formsLeft = Screen->FormCount();
    Application->SetMainForm(nullptr);
    Application->ResetTerminated();
    return answer;
}

// Each option alone and after other arguments; the help names the
// program, its options and the environment settings a headless run reads.
inline void ExpectHelpAndVersion(int (*run)(const KorvelStartT&), const std::string& programDir,
                                 const std::string& name) {
    const std::string version = name + " " + KorvelVersionText() + "\n";
    struct CaseT {
        std::vector<UnicodeString> args;
        bool help;
    };
    const CaseT cases[] = {
        {{"--version"}, false},
        {{"--help"}, true},
        {{"-RemoteHandle", "99", "--help"}, true},
        // Asked for, the help comes before any refusal.
        {{"--bogus", "--help"}, true},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.args.back().ToUtf8() + " after " + std::to_string(c.args.size() - 1));
        const ProgramAnswerT answer = AnswerOf(run, programDir, c.args);
        EXPECT_EQ(answer.code, 0);
        EXPECT_EQ(answer.err, "");
        EXPECT_EQ(answer.formsLeft, 0);
        if (!c.help) {
            EXPECT_EQ(answer.out, version);
            continue;
        }
        EXPECT_EQ(answer.out.rfind(version, 0), 0u) << answer.out;
        for (const std::string& said :
             {"Usage: " + name + " [options]", std::string("-RemoteHandle <window>"),
              std::string("--help"), std::string("--version"), std::string("PX_SCREEN_DIR"),
              std::string("PX_EXIT_AFTER"), std::string("PX_CLICK"),
              std::string("PX_SCREEN_PAGES")})
            EXPECT_NE(answer.out.find(said), std::string::npos) << said << " in\n" << answer.out;
    }
}

} // namespace program_answer_test
