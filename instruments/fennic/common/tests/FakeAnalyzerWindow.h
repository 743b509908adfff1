// An analyzer window for the tests of the shared frames: a form that answers
// the window host's required questions plainly (mode, feature level and
// running as set, one channel, none handed out, nothing to redraw). Tests
// derive from it and override what they watch.
#pragma once

#include "Controls.h"
#include "FennicHost.h"

class FakeAnalyzerWindow : public TForm, public FennicWindowHost {
public:
    FakeAnalyzerWindow() : TForm(nullptr) {}
    UnicodeString ClassName() const override { return "FakeAnalyzerWindow"; }

    int GetAnalysisMode() const override { return mode; }
    int GetFeatureLevel() const override { return featureLevel; }
    bool IsRunning() const override { return running; }
    FennicChannelHost* GetChannel(int) const override { return nullptr; }
    int GetNumChannels() const override { return 1; }
    TForm* GetForm() override { return this; }
    bool UpdateStartEnabled() override { return true; }
    int SwitchOn() override { return 0; }
    void RedrawAllChannels() override {}
    void UpdateTriggerLevelCaption() override {}

    int mode = 2;
    int featureLevel = 2;
    bool running = false;
};
