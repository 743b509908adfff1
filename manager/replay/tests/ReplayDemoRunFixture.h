// The replay program run on its demo as scripts/replay lays it out: the
// shipped replay settings and workspace, the demo recording beside the
// workspace, and the play button pressed through the screen watch once the
// workspace has opened the recording.
#pragma once

#include "HVKCipher.h"
#include "ProgramRunFixture.h"
#include "ReplayDemoRecording.h"
#include "TempDir.h"

namespace replay_demo_run {

class ReplayDemoRunFixtureT : public program_run_test::ProgramRunFixtureT {
protected:
    // tmpName names the run's temp directory.
    explicit ReplayDemoRunFixtureT(const char* tmpName)
        : ProgramRunFixtureT(tmpName, "ConfigReplay", PX_REPLAY_DEMO_DIR,
                             {"Pexaro.ini", "ReplayDemo.pws"}) {}
    void SetUp() override {
        ProgramRunFixtureT::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(WriteReplayDemoRecording(UnicodeString(Config() + "/ReplayDemo.hvk"), 10), 0);
        // The program finds the keys on its own, as a separate run does.
        FreeStreamKeys();
    }

    ScopedEnvT click{"PX_CLICK", "Form_TimeLine.VrMediaButton_Play"};
};

} // namespace replay_demo_run
