// A building-vibration window with a scripted store for the report tests:
// one overall result followed by its events, each with its span, total,
// ratio and rating, and the overview controls the reports read.
#pragma once

#include "Din4150Rig.h"

#include "Buttons.h"
#include "Chart.h"
#include "ComCtrls.h"
#include "DateUtils.h"
#include "WallClockMemory.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace din4150_report {

// The first catalogue entry of the standard that can be measured.
inline const MeasurementModeT& ModeOfStandard(int standard) {
    static std::vector<std::unique_ptr<MeasurementModeT>> modes;
    for (const auto& m : modes)
        if (m->standard == standard)
            return *m;
    for (unsigned id = 1; id <= MeasurementModeLastId; ++id) {
        auto mode = std::make_unique<MeasurementModeT>(id);
        if (mode->standard == standard && mode->level == 2) {
            modes.push_back(std::move(mode));
            return *modes.back();
        }
    }
    static const MeasurementModeT none(9);
    return none;
}

struct EventT {
    double start;
    double duration;
    double total;
    double ratio;
    std::uint32_t rating;
};

// 2024-03-05 08:00:00, the wall-clock time at second 0 of the measurement.
inline TDateTime MeasurementStart() {
    return TDateTime(EncodeDate(2024, 3, 5).Val + EncodeTime(8, 0, 0, 0).Val);
}

// Stores an overall result spanning [0, length] s with its events; the
// overall result's ratio and rating are those of its worst event.
inline ResultT* StoreMeasurement(TForm_Pellam4150& w, const MeasurementModeT& mode, double length,
                                 const std::vector<EventT>& events) {
    auto overall = std::make_unique<ResultT>();
    overall->mode = &mode;
    overall->timeSinceStart = 0;
    overall->duration = length;
    overall->wallClock = std::make_shared<WallClockMemoryT>(SecondsT(0.0), MeasurementStart());
    overall->time = MeasurementStart();
    overall->valueList = std::make_unique<ValueListT>(0.0, 30.0);
    overall->unitText = "mm/s";
    std::uint32_t worst = 0;
    for (const EventT& e : events) {
        if (e.ratio > overall->ratio) {
            overall->ratio = e.ratio;
            overall->total = e.total;
        }
        worst = std::max(worst, e.rating);
    }
    overall->flags = worst;
    for (int i = 0; i < 3; ++i) {
        overall->sensor[i] = UnicodeString("KS") + IntToStr(i + 1);
        overall->channel[i] = UnicodeString("K") + IntToStr(i + 1);
    }
    ResultT* stored = overall.get();
    w.AddToStorage(std::move(overall));
    for (const EventT& e : events) {
        auto event = std::make_unique<ResultT>();
        event->eventNumber = 1;
        event->timeSinceStart = e.start;
        event->duration = e.duration;
        event->total = e.total;
        event->ratio = e.ratio;
        event->flags = e.rating | resultEvent;
        event->time = TDateTime(MeasurementStart().Val + e.start / 86400.0);
        event->unitText = "mm/s";
        w.AddToStorage(std::move(event));
    }
    return stored;
}

// The overview's time axis, graphics page and "Nur Alarme anzeigen" button
// where the overview has not made them.
inline void EnsureOverviewControls(TForm_Pellam4150& w) {
    if (!w.overview_time_axis)
        w.overview_time_axis = (new TChart(&w))->BottomAxis();
    if (!w.TabSheet_Graphics) {
        w.TabSheet_Graphics = new TTabSheet(&w);
        w.TabSheet_Graphics->SetPageControl(w.PageControl1);
    }
    if (!w.SpeedButton_Overview_NoWarn) {
        w.SpeedButton_Overview_NoWarn = new TSpeedButton(&w);
        w.SpeedButton_Overview_NoWarn->SetGroupIndex(7);
        w.SpeedButton_Overview_NoWarn->SetAllowAllUp(true);
    }
}

// The visible range of the overview in seconds since the start.
inline void ShowRange(TForm_Pellam4150& w, double from, double to) {
    EnsureOverviewControls(w);
    w.overview_time_axis->SetMinMax(from / 86400.0, to / 86400.0);
}

} // namespace din4150_report
