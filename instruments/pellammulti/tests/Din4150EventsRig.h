// A building-vibration run scripted interval by interval: the test fills
// the channels' peak queues and steps the measured time by hand, as the
// window's per-interval synchronisation does.
#pragma once

#include "Din4150Rig.h"
#include "Frame_Config_MeasurementStorage.h"

#include <memory>

namespace din4150_events {

// Time stands still until a test assigns `at`.
class ManualClock : public WallClockT {
public:
    TDateTime at;
    TDateTime now() override { return at; }
};

struct EventRun {
    din4150_rig::Rig rig;
    MeasurementModeT mode;
    ManualClock clock;

    EventRun(unsigned type, unsigned modeId) : rig(din4150_rig::Options(type)), mode(modeId) {
        TForm_Pellam4150* f = rig.form;
        f->currentMode = &mode;
        f->centralClock = &clock;
        // Eight intervals a second, matching the 1/8 s that Step adds.
        f->FrameRate = 8;
        f->time_constant = 1;
        f->interval_constant = 60;
        clock.at = EncodeDate(2024, 3, 5) + EncodeTime(10, 0, 0, 0);
    }
    // `clock` is destroyed before `rig`, so the form must drop its pointer first.
    ~EventRun() { rig.form->centralClock = nullptr; }
    TForm_Pellam4150* form() const { return rig.form; }

    // Only axis 0 carries x; the zeros keep all three queues equally long.
    void Push(double x) {
        for (int a = 0; a < 3; ++a)
            form()->axis_channels[a]->peakValues.push_back(a == 0 ? x : 0.0);
    }
    // A 0 result alone doesn't prove a start: StartMonitoring also returns 0 with too few
    // intervals queued, leaving overall_result null.
    int Start(double x) {
        Push(x);
        return form()->StartMonitoring();
    }
    // The interval must be queued before ProcessInterval runs; four steps add 0.5 s.
    void Step(double x) {
        Push(x);
        form()->measuredTime += 1.0 / 8;
        form()->ProcessInterval();
    }
    // Item 0 selects level-controlled events, 1 clock-controlled; padding makes both indices
    // exist.
    void SetArchiving(int item) {
        TComboBox* box = form()->Frame_Config_MeasurementStorage->ComboBox_EventArchiving;
        while (box->Items()->Count() < 2)
            box->Items()->Add("item");
        box->SetItemIndex(item);
    }
    // 50 gives a warningThreshold of 0.5.
    void SetWarnPercent(double percent) {
        form()->Frame_Config_MeasurementStorage->VrNumEdit_WarnPercent->SetValue(percent);
    }
};

} // namespace din4150_events
