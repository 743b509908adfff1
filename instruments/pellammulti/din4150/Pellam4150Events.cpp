// Event detection of the building-vibration window: every finished interval
// becomes a result, is merged into the overall result of the run and into
// the running event or starts a new one; short runs between events are
// merged away again so that a short dip does not split an event.
#include "Pellam4150Form.h"

#include "Frame_Config_Instrument.h"
#include "Frame_Config_MeasurementStorage.h"
#include "Frame_Config_MemoChoice.h"
#include "Frame_Config_SiteName.h"
#include "VAZInput.h"

#include <algorithm>
#include <cmath>

namespace {

// Margin in seconds for comparing summed durations with the time constants. A duration equal to
// the constant, or short of it by less than a microsecond, counts as having reached it, so
// rounding in the sums can't shift the decision by one interval.
constexpr double kEps = 1e-6;

// A missing event rates 0, below every rating tested here (8 quiet, 16 warning, 32 exceedance).
// The values grow with severity, so callers compare them with < and need no extra null checks.
int RatingOf(const ResultT* r) {
    return r ? static_cast<int>(r->flags & resultRatingMask) : 0;
}

// The bars of the running measurement belong only into an overview that
// shows it; another shown measurement keeps its own bars.
bool OverviewShowsRunning(const TForm_Pellam4150& f) {
    // The first test is needed because, without a running measurement, two null pointers would
    // compare equal.
    return f.overall_result && f.overview_result == f.overall_result;
}

} // namespace

// 0 means no recording, and a missing frame or combo box gives the same. An ItemIndex of -1, when
// nothing is selected, is raised to 0 so that callers can test with > 0 or compare exact values.
int TForm_Pellam4150::RecordingSetting() const {
    const TFrame_Config_MeasurementStorage* frame = Frame_Config_MeasurementStorage;
    if (!frame || !frame->ComboBox_AnalyseData)
        return 0;
    return std::max(0, frame->ComboBox_AnalyseData->ItemIndex());
}

bool TForm_Pellam4150::IsClockControlled() const {
    // DIN 4150-2 assesses clocks: its archiving is always clock-controlled.
    if (IsDin4150Part2())
        return true;
    const TFrame_Config_MeasurementStorage* frame = Frame_Config_MeasurementStorage;
    return frame && frame->ComboBox_EventArchiving &&
           frame->ComboBox_EventArchiving->ItemIndex() == 1;
}

// Any index is allowed. With fewer than three results, count - 3 wraps round to a huge unsigned
// number, fails the bounds test and yields null.
ResultT* TForm_Pellam4150::StoredAt(std::size_t index) const {
    return index < measurementStorage.size() ? measurementStorage[index].get() : nullptr;
}

// Compares identity, not event numbers. A null event never matches, which matters because a file
// whose event was removed keeps running with a null result.
bool TForm_Pellam4150::CurrentFileBelongsTo(const ResultT* event) const {
    return event && current_time_file && current_time_file->result == event;
}

// Redraws the event's row after a merge. If this event's record has already been written, it is
// out of date now, so the rewrite is requested as well.
void TForm_Pellam4150::RefreshEventRow(ResultT* event) {
    if (!event)
        return;
    FillStorageRow(event);
    if (event->eventNumber == written_event)
        rewrite_last_record = true;
}

void TForm_Pellam4150::DiscardCurrentEventFiles() {
    DiscardTimeDataFile();
    if (IsSpectrumType() && RecordingSetting() > 0)
        DiscardSpectrumFile();
}

// Sets up a run and evaluates its first interval. It returns 0 on success, but also when the
// channels have too little data, in which case overall_result is left untouched. -104 means that
// the overall result could not be stored, -102 that the event folder or event list failed; by then
// the overall result is already in the store.
int TForm_Pellam4150::StartMonitoring() {
    // 1. The channels must have delivered the interval to evaluate.
    int first = -1;
    // The first axis with k above 0 stands for all of them: its half spectrum length sets the lag
    // used to trim every channel.
    for (int a = 0; a < 3; ++a)
        if (axis_channels[a] && axis_channels[a]->k > 0) {
            first = a;
            break;
        }
    if (first < 0)
        return 0;
    // The interval evaluated lies half a spectrum behind the newest samples,
    // so that an event's spectrum is the one of its own interval.
    const std::size_t lag =
        static_cast<std::size_t>(std::max(0, axis_channels[first]->halfSpectrumCycles));
    // lag + 1 entries are needed, the interval itself and the ones after it. With a lag of 4, four
    // queued values are too few and five are enough.
    if (lag >= axis_channels[first]->peakValues.size())
        return 0;
    const int ad = RecordingSetting();
    const bool peaks = IsSpectrumType() && ad > 0;
    for (Pellam4150Channel* ch : axis_channels) {
        if (!ch)
            continue;
        // Trimming each queue to lag + 1 entries makes all fronts belong to the same interval.
        // With a lag of 4 and nine entries, the four oldest go and the front lies four behind the
        // newest. ProcessInterval then takes one entry per call, so a queue trimmed differently
        // would stay out of step.
        while (ch->peakValues.size() > lag + 1)
            ch->peakValues.pop_front();
        while (ch->disturbanceFlags.size() > lag + 1)
            ch->disturbanceFlags.pop_front();
        if (peaks) {
            while (ch->peakTimes.size() > lag + 1)
                ch->peakTimes.pop_front();
            while (ch->peakSigns.size() > lag + 1)
                ch->peakSigns.pop_front();
        }
    }

    // 2., 3. Time base and input state of the run.
    measuredTime = 0;
    // measuredTime and startTime belong together: later interval times are startTime plus the
    // seconds of the run.
    startTime = ClockNow();
    any_overload = false;
    // Starts as true because it is combined with && below: one input that is not underloaded
    // clears it, and without any input it stays true.
    all_underload = true;
    for (int a = 0; a < 3; ++a) {
        VAZInput* input = AxisInput(a);
        if (!input)
            continue;
        any_overload = any_overload || input->IsOverload();
        all_underload = all_underload && input->IsUnderload();
        if (channels[a])
            channels[a]->ResetValues();
    }

    // 4. The overall result.
    auto overall = std::make_unique<ResultT>();
    ResultT& o = *overall;
    o.mode = currentMode;
    // Bit a of the mask enables axis a; a mask of 5 takes axes 0 and 2. Without a mode the mask is
    // 0 and no sensor is entered.
    const std::uint8_t mask = currentMode ? currentMode->axisMask : 0;
    for (int a = 0; a < 3; ++a) {
        VAZInput* input = (mask & (1u << a)) ? AxisInput(a) : nullptr;
        if (input) {
            o.sensor[a] = input->GetSensorDescr();
            o.channel[a] = input->GetChannelID();
        }
    }
    o.flags = resultRunning | resultUnderload;
    // Compares each pair of evaluated axes once. Empty descriptions are left out, otherwise two
    // unnamed sensors would count as the same one.
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b)
            if (axis_channels[a] && axis_channels[a]->k > 0 && axis_channels[b] &&
                axis_channels[b]->k > 0 && !o.sensor[a].IsEmpty() && o.sensor[a] == o.sensor[b])
                o.flags |= resultSameSensor;
    o.duration = 0;
    o.timeSinceStart = 0;
    o.time = startTime;
    const bool clockControlled = IsClockControlled();
    o.eventSeparation = clockControlled ? 1 : 0;
    o.timeConstant = time_constant;
    o.clockConstant = interval_constant;
    const TFrame_Config_MeasurementStorage* store = Frame_Config_MeasurementStorage;
    // Entered in percent and kept as a fraction: 80 becomes 0.8. Without the edit field the
    // threshold is 0.
    o.warningThreshold =
        store && store->VrNumEdit_WarnPercent ? store->VrNumEdit_WarnPercent->Value() * 0.01 : 0;
    const int standard = currentMode ? currentMode->standard : 0;
    const TFrame_Config_Instrument* instrument = Frame_Config_Instrument;
    // Defaults that stay in force unless the standard is 11 or 15. The upper limit is 1.25 * 80 =
    // 100 Hz, or 1.25 * 315 = 393.75 Hz when the second entry is selected.
    o.highPass = 0.8;
    o.lowPass = 1.25 * 80;
    if (standard == 11 || standard == 15) {
        if (instrument && instrument->CheckBox_HP && instrument->CheckBox_HP->Checked() &&
            instrument->VrNumEdit_HP)
            o.highPass = instrument->VrNumEdit_HP->Value();
        if (instrument && instrument->ComboBox_LimitFrequency &&
            instrument->ComboBox_LimitFrequency->ItemIndex() == 1)
            o.lowPass = 1.25 * 315;
    }
    // ProcessInterval takes a row below 1 as "not yet stored" and returns after merging. This is
    // what keeps the first interval from creating an event.
    o.gridRow = -1;

    // 5. Assessment values of the standard.
    const TFrame_Config_MemoChoice* limits = Frame_Config_MemoChoice;
    if (standard == 10 && currentMode) {
        // Day or night is decided once, by the start of the run, and is not looked at again when a
        // run crosses from one into the other.
        o.exposureHours =
            IsDayTime(TDateTime(startTime)) ? currentMode->limitValue1 : currentMode->limitValue2;
        if (currentMode->assessment == 21 && limits && limits->VrNumEdit_Level_CivilWorksDay)
            o.constructionStage = static_cast<int>(limits->VrNumEdit_Level_CivilWorksDay->Value());
        if (currentMode->category == 18 && limits && limits->VrNumEdit_Day_2_To_6_Value)
            o.constructionDays = static_cast<int>(limits->VrNumEdit_Day_2_To_6_Value->Value());
    } else if (currentMode && !currentMode->HasFrequencyDependentGuideValue()) {
        // User limits replace the standard's guide values on all three axes at once; an axis whose
        // box is not ticked gets 0 rather than the standard's value. ProcessInterval copies these
        // values into every interval result.
        const bool user = limits && limits->CheckBox_UserLimitValues &&
                          limits->CheckBox_UserLimitValues->Checked();
        TCheckBox* checks[3] = {limits ? limits->CheckBox_LimitX : nullptr,
                                limits ? limits->CheckBox_LimitY : nullptr,
                                limits ? limits->CheckBox_LimitZ : nullptr};
        VAzNumEdit* edits[3] = {limits ? limits->VrNumEdit_LimitX : nullptr,
                                limits ? limits->VrNumEdit_LimitY : nullptr,
                                limits ? limits->VrNumEdit_LimitZ : nullptr};
        for (int a = 0; a < 3; ++a) {
            if (user)
                o.guideValue[a] =
                    checks[a] && checks[a]->Checked() && edits[a] ? edits[a]->Value() : 0;
            else
                o.guideValue[a] = static_cast<double>(currentMode->GetGuideValue(a, 9.0));
        }
    }

    // 6. The site header.
    if (const TFrame_Config_SiteName* site = Frame_Config_SiteName) {
        const std::pair<TEdit*, const char*> fields[4] = {
            {site->Edit_SiteName, "Baustelle"},
            {site->Edit_TestPointName, "Messtelle"},
            {site->Edit_TestPointNr, "Messtellennummer"},
            {site->Edit_TestPointID, "MesstellenID"}};
        for (const auto& [edit, label] : fields)
            if (edit && !edit->Text().IsEmpty())
                o.remarks += MultiTr(label) + ": " + edit->Text() + "\n";
    }
    if (o.highPass != 0.8)
        o.remarks += "\n" + MultiTr("Von DIN4150 abweichende Hochpassfrequenz") + ": " +
                     FloatToStr(o.highPass) + " Hz";

    // 7. The first interval only accumulates.
    overall_result = overall.get();
    // Works through overall_result, which therefore has to point at the still local object before
    // this call.
    ProcessInterval();

    // 8. Into the store at position 0.
    if (AddToStorage(std::move(overall)) != 0) {
        // The object was handed over to AddToStorage, so the pointer into it must not outlive a
        // failed call.
        overall_result = nullptr;
        return -104;
    }
    // From here the store owns the result and overall_result only refers to it.
    overall_result = measurementStorage.back().get();
    // Created after the first interval, which is why ProcessInterval has a second way to compute
    // the time of day.
    overall_result->wallClock =
        std::make_shared<WallClockMemoryT>(SecondsT(0.0), overall_result->time);
    // Rounded up to whole seconds, with 1 as the smallest step: 0.125 gives 1, 30 stays 30, and 0
    // gives 1.
    const double step = std::ceil(clockControlled ? interval_constant : time_constant);
    overall_result->valueList = std::make_unique<ValueListT>(0.0, step > 0 ? step : 1.0);
    StorageChanged(0);

    file_state = previous_file_state = 2;
    written_event = 0;
    rewrite_last_record = false;
    event_changed_flags.clear();

    // 9. Event folder and event list.
    if (!event_folder.IsEmpty()) {
        if (!ForceDirectories(event_folder))
            return -102;
        event_folder_created = true;
    }
    if (OpenAutosave() != 0)
        return -102;
    return 0;
}

// Takes one entry from each channel queue, builds and evaluates an interval result and merges it
// into the overall result. It then either merges the interval into a stored event or has
// NewEventStep create one. Both ways set file_state, which RecordFrames reads, so recording comes
// after the decision and the event list last.
void TForm_Pellam4150::ProcessInterval() {
    ResultT* o = overall_result;
    if (!o)
        return;
    const bool part2 = o->mode && o->mode->standard == 10;
    const int ad = RecordingSetting();
    const bool peaks = IsSpectrumType() && ad > 0;

    // 1.-3. The interval result.
    ResultT r;
    if (!part2 && o->mode && !o->mode->HasFrequencyDependentGuideValue())
        for (int a = 0; a < 3; ++a)
            r.guideValue[a] = o->guideValue[a];
    // Remembers which axes delivered a value, so that further down only their disturbance flags
    // are taken and the flag queues stay in step with the value queues.
    bool measured[3] = {false, false, false};
    for (int a = 0; a < 3; ++a) {
        Pellam4150Channel* ch = axis_channels[a];
        if (ch && !(ch->k > 0)) {
            // An axis that is not evaluated still queues every interval:
            // its entries go too, or the queues grow for as long as the run.
            for (auto* queue : {&ch->peakValues, &ch->peakTimes})
                if (!queue->empty())
                    queue->pop_front();
            if (!ch->peakSigns.empty())
                ch->peakSigns.pop_front();
            if (!ch->disturbanceFlags.empty())
                ch->disturbanceFlags.pop_front();
            continue;
        }
        if (!ch || ch->peakValues.empty())
            continue;
        measured[a] = true;
        r.value[a] = ch->peakValues.front();
        ch->peakValues.pop_front();
        r.crestFactor[a] = ch->ResultValues[2];
        // mtvv and vdv carry no quantities of their own here; they repeat the value and the crest
        // factor.
        r.mtvv[a] = r.value[a];
        r.vdv[a] = r.crestFactor[a];
        if (peaks) {
            if (!ch->peakTimes.empty()) {
                // o->duration is still the time before this interval and turns an offset within
                // the interval into seconds of the run: 0.05 at 12 s becomes 12.05.
                r.timeOfMax[a] = ch->peakTimes.front() + o->duration;
                ch->peakTimes.pop_front();
            }
            if (!ch->peakSigns.empty()) {
                r.signOfMax[a] = ch->peakSigns.front();
                ch->peakSigns.pop_front();
            }
        }
    }
    r.mode = o->mode;
    r.timeSinceStart = o->duration;
    // One interval lasts one frame: a FrameRate of 8 gives 0.125 s. A rate of 0 gives 0 instead of
    // a division by zero.
    r.duration = FrameRate > 0 ? 1.0 / FrameRate : 0;
    // Without the wall clock, the run's seconds are divided by 86400 because TDateTime counts in
    // days: 43200 s are 0.5.
    if (o->wallClock)
        r.time = o->wallClock->sec_to_date_time(SecondsT(r.timeSinceStart));
    else
        r.time = TDateTime(startTime + r.timeSinceStart / 86400.0);
    r.eventSeparation = o->eventSeparation;
    r.timeConstant = o->timeConstant;
    r.clockConstant = o->clockConstant;
    r.warningThreshold = o->warningThreshold;
    r.eventNumber = 1;
    // The evaluation of a single interval needs the sums of the whole run, so they are copied in
    // before EvaluateDin4150. Its verdict goes back into the overall result after the merge.
    if (part2) {
        r.kbfMax = o->kbfMax;
        r.clockSumOutside = o->clockSumOutside;
        r.clockSumRest = o->clockSumRest;
        r.clocksOutside = o->clocksOutside;
        r.clocksRest = o->clocksRest;
        r.exposureHours = o->exposureHours;
        r.constructionDays = o->constructionDays;
        r.constructionStage = o->constructionStage;
    }

    // 4. Evaluation.
    r.EvaluateDin4150();

    // 5. Disturbed intervals are hidden; a quiet one never is.
    bool spike = false;
    // Every measured axis gives up its flag, even when an earlier axis has already reported a
    // spike; leaving the loop early would put the queues out of step.
    for (int a = 0; a < 3; ++a) {
        Pellam4150Channel* ch = axis_channels[a];
        if (!measured[a] || ch->disturbanceFlags.empty())
            continue;
        spike = spike || ch->disturbanceFlags.front();
        ch->disturbanceFlags.pop_front();
    }
    r.hidden = spike && RatingOf(&r) != 8;
    // Checked after the disturbance flags and regardless of the rating. A limit of 0 or below
    // switches it off.
    if (spurious_value_limit > 0 && r.total > spurious_value_limit)
        r.hidden = true;

    // 6. The overall result takes every interval.
    o->UpdateUnderload(all_underload);
    o->UpdateOverload(any_overload);
    o->MergeInterval(r);
    // Set only now, because the interval's start time and peak times above rely on the old
    // duration. EventGap later measures against the new one.
    o->duration = measuredTime;
    if (part2) {
        o->part2Passed = r.part2Passed;
        o->allowedExposure = r.allowedExposure;
    }

    // 7. Not yet stored: the first interval only accumulates.
    if (o->gridRow < 1)
        return;
    if (refreshCounter == 0)
        FillStorageRow(o);

    // 8.-10. Decide how the interval joins the events.
    file_state = 2;
    // 2 is the starting assumption: this interval has not continued the event of the open file.
    // The branches below overwrite it when they merge, discard or start files.
    previous_file_state = 2;
    const int rating = RatingOf(&r);
    const bool clock = IsClockControlled();
    // Under clock control any recording setting records every clock. Otherwise setting 1 records
    // exceedances only, and setting 2 records warnings too: a rating of 16 starts files with 2 but
    // not with 1.
    const bool rec = clock ? ad > 0 : ((ad == 2 && rating >= 16) || (ad > 0 && rating == 32));
    const double T = time_constant;
    const double C = interval_constant;

    const std::size_t count = measurementStorage.size();
    // The last event. The test on the event number keeps the overall result at position 0 from
    // being taken for one.
    ResultT* L = count >= 2 && measurementStorage.back()->eventNumber >= 1
                     ? measurementStorage.back().get()
                     : nullptr;
    if (L && part2) {
        L->kbfMax = o->kbfMax;
        L->clockSumOutside = o->clockSumOutside;
        L->clockSumRest = o->clockSumRest;
        L->clocksOutside = o->clocksOutside;
        L->clocksRest = o->clocksRest;
    }
    ResultT* P = nullptr;
    ResultT* Q = nullptr;
    // P and Q, the events before L, are looked up only while L is shorter than T. Once L has
    // reached T both stay null and rate 0, so the merges that depend on them can no longer happen.
    if (!clock && L && L->eventNumber > 1 && L->duration + kEps < T) {
        P = StoredAt(count - 2);
        if (P && P->eventNumber > 1)
            Q = StoredAt(count - 3);
    }
    const int rL = RatingOf(L), rP = RatingOf(P), rQ = RatingOf(Q);
    bool newEvent = false;
    const bool marks = OverviewShowsRunning(*this);
    auto drop = [&](ResultT* e) {
        if (marks)
            RemoveResultFromOverview(e);
    };
    auto redraw = [&](ResultT* e) {
        if (marks)
            DrawResultInOverview(e);
    };

    if (clock) {
        // With C = 30 and intervals of 0.125 s, a clock at 29.875 s takes one more; at 30 s the
        // test fails and the next clock begins.
        if (L && L->duration + kEps <= C) {
            L->MergeInterval(r);
            RefreshEventRow(L);
            TakeSpectrumSnapshot(L);
            if (CurrentFileBelongsTo(L))
                file_state = 4;
        } else {
            newEvent = true;
        }
    } else {
        // True if L is still short and lower than its predecessor or the new interval. The test
        // for 0 comes first because a missing L rates 0 and its duration must then not be read.
        const bool first3 = rL != 0 && (rL < rP || rL < rating) && L->duration + kEps <= T;
        if (L && rL == rating) {
            // S1: the run goes on.
            L->MergeInterval(r);
            RefreshEventRow(L);
            TakeSpectrumSnapshot(L);
            if (CurrentFileBelongsTo(L))
                file_state = 4;
            // L was below T before this merge, otherwise P and Q would be null, so this can hold
            // only for the interval in which L reaches T. With T = 2 and steps of 0.125 s, that is
            // the step from 1.875 to 2.
            if (rL == 8 && T < L->duration + kEps && rP == 16 && rQ == 32 &&
                P->duration + kEps < T) {
                // A short warning between a limit event and a quiet run
                // that has now outgrown T belongs to the limit event.
                const bool pFiles = CurrentFileBelongsTo(P);
                Q->MergeInterval(*P);
                FillStorageRow(Q);
                // Both numbers count: Q has grown, and L takes over P's number when P is removed,
                // so a record written under either one is out of date.
                if (Q->eventNumber == written_event || P->eventNumber == written_event)
                    rewrite_last_record = true;
                drop(P);
                redraw(Q);
                RemoveSecondLastEvent();
                if (pFiles)
                    DiscardCurrentEventFiles();
                file_state = 3;
            }
        } else if (first3 && rating == rP && rL < rP) {
            // D1: a short dip inside a run.
            const bool lFiles = CurrentFileBelongsTo(L);
            // L first, then the new interval, in the order of time. With ratings 32, 16, 32 and a
            // 16 shorter than T, one event of rating 32 remains. Whether L owned the open file was
            // read beforehand, since RemoveLastEvent cuts that link.
            P->MergeInterval(*L);
            P->MergeInterval(r);
            RefreshEventRow(P);
            drop(L);
            RemoveLastEvent();
            TakeSpectrumSnapshot(P);
            if (lFiles)
                DiscardCurrentEventFiles();
            file_state = 4;
        } else if (first3 && rating == 32 && rL == 8 && rP == 16 && rQ == 32 &&
                   L->duration + P->duration + kEps < T) {
            // D2: a short warning and a short dip between two exceedances.
            const bool pFiles = CurrentFileBelongsTo(P);
            // Ratings 32, 16, 8, 32 become one event if the two middle ones together stay below T.
            // L rates 8 and so has no files of its own in this mode; only P's may have to be
            // discarded.
            Q->MergeInterval(*P);
            Q->MergeInterval(*L);
            Q->MergeInterval(r);
            RefreshEventRow(Q);
            drop(L);
            drop(P);
            redraw(Q);
            // Each call removes the last result, first L and then P. Neither pointer may be used
            // afterwards.
            RemoveLastEvent();
            RemoveLastEvent();
            TakeSpectrumSnapshot(Q);
            if (pFiles)
                DiscardCurrentEventFiles();
            file_state = 4;
        } else if (first3 && rating == 32 && rL == 8 && rP == 16 &&
                   L->duration + P->duration + kEps < T) {
            // D3: a short warning and a short dip before an exceedance.
            drop(L);
            drop(P);
            // Ratings 16, 8, 32 become one event that keeps the start of the warning.
            P->MergeInterval(*L);
            P->MergeInterval(r);
            RefreshEventRow(P);
            redraw(P);
            RemoveLastEvent();
            TakeSpectrumSnapshot(P);
            // With setting 2 the warning already has files and they continue. With setting 1 it
            // had none, and they are started now that the event has become an exceedance.
            if (CurrentFileBelongsTo(P))
                file_state = 4;
            else if (rec && StartEventFiles(P) == 0)
                file_state = 1;
        } else if (first3 && rL < rP && rating == 32) {
            // D4: the short dip joins the run before it; the exceedance is
            // an event of its own.
            const bool lFiles = CurrentFileBelongsTo(L);
            // P rates below 32 here, since D1 has already taken the case of equal ratings. So this
            // is 16, 8, 32 with L and P together at least as long as T.
            P->MergeInterval(*L);
            RefreshEventRow(P);
            drop(L);
            redraw(P);
            RemoveLastEvent();
            if (lFiles)
                DiscardCurrentEventFiles();
            // If NewEventStep starts files, StartEventFiles passes this 3 on as the state of the
            // file that moves back to previous.
            file_state = 3;
            newEvent = true;
        } else if (first3 && rL < rating) {
            // D5: a short event rises.
            drop(L);
            // A warning of 0.5 s followed by an exceedance stays one event with the warning's
            // start, provided T is longer than that.
            L->MergeInterval(r);
            RefreshEventRow(L);
            TakeSpectrumSnapshot(L);
            if (CurrentFileBelongsTo(L))
                file_state = 4;
            else if (rec && StartEventFiles(L) == 0)
                file_state = 1;
        } else {
            // Reached when there is no event yet, when L has lasted long enough, or when the
            // rating falls: a drop from 32 to 16 opens a new event, which a later interval may
            // merge away again.
            newEvent = true;
        }
    }

    if (newEvent)
        NewEventStep(r, rec);

    // 12. Chart.
    if (measurementStorage.size() > 1 && OverviewShowsRunning(*this)) {
        // Taken afresh from the store, because L may have been removed by one of the merges above.
        DrawResultInOverview(measurementStorage.back().get());
        if (Chart_Overview)
            Chart_Overview->Invalidate();
    }

    // 13. Recording.
    if (ad > 0 && (o->flags & resultRunning))
        RecordFrames();

    // 14. The event list.
    AutosaveEvents();
}

// Stores the interval as a new event and starts its files if rec is set. If storing fails, the
// interval counts in the overall result only.
void TForm_Pellam4150::NewEventStep(ResultT& r, bool rec) {
    ResultT* o = overall_result;
    const bool part2 = o->mode && o->mode->standard == 10;
    ResultT* last = measurementStorage.back().get();
    // Must run before AddToStorage, while back() is still the finished clock. The comparison with
    // o covers the first clock, when only the overall result is stored.
    if (part2 && last != o && last->eventNumber >= 1) {
        // The finished clock counts into the run's sums.
        last->GetClockSums(o->clockSumOutside, o->clockSumRest, o->clocksOutside, o->clocksRest);
        o->allowedExposure = last->allowedExposure;
    }
    r.flags &= ~static_cast<std::uint32_t>(resultRunning);
    if (AddToStorage(r) != 0)
        return;
    ResultT* e = measurementStorage.back().get();
    // Two results mean that this is the first event. Its values replace those of the overall
    // result, dropping what the first, merely accumulated interval had left there.
    if (!part2 && measurementStorage.size() == 2)
        for (int a = 0; a < 3; ++a) {
            o->value[a] = e->value[a];
            o->crestFactor[a] = e->crestFactor[a];
            o->mtvv[a] = e->mtvv[a];
            o->vdv[a] = e->vdv[a];
        }
    if (e->hidden)
        e->remarks += MultiTr(" STÖRUNG! ");
    e->ReplaceValueList(*o);
    FillStorageRow(e);
    TakeSpectrumSnapshot(e);
    if (rec && StartEventFiles(e) == 0)
        file_state = 1;
}

// At most two generations of files are open: the older pair is closed, the current one becomes
// previous so that it can still run on after its event, and new files are opened. It returns 0
// even if no time file came into being; current_time_file is null then.
int TForm_Pellam4150::StartEventFiles(ResultT* event) {
    const UnicodeString n = IntToStr(event->eventNumber);
    if (IsSpectrumType()) {
        if (previous_spectrum_file) {
            WriteSpectrumData(1);
            CloseSpectrumFile(1);
        }
        previous_spectrum_file = current_spectrum_file;
        previous_spectrum_name = current_spectrum_name;
        current_spectrum_file = nullptr;
        current_spectrum_name = event_folder + "Event_" + n + "_fft.dat";
        OpenSpectrumFile();
    }
    if (previous_time_file) {
        // Name and flags are copied before closing because the deletion needs them afterwards. A
        // file whose event was removed has no result and passes flags of 0.
        const UnicodeString name = previous_time_file->name;
        const unsigned flags = previous_time_file->result ? previous_time_file->result->flags : 0;
        CloseTimeDataFile(1);
        if (IsSpectrumType() && IsClockControlled() && !IsDin4150Part2())
            DeleteUnkeptEventFiles(name, flags);
    }
    previous_time_file = current_time_file;
    // file_state still describes the file that just moved back; the caller sets the state for the
    // new one afterwards.
    previous_file_state = file_state;
    current_time_file = nullptr;
    OpenTimeDataFile(event_folder + "Event_" + n + ".dat");
    if (current_time_file)
        current_time_file->result = event;
    return 0;
}

// Seconds from the end of the event to the present end of the run: an event from 10 s lasting 2 s
// has a gap of 3 at 15 s. A null event gives 0, so its file is not closed for its gap. For any
// other event, overall_result must be set.
double TForm_Pellam4150::EventGap(const ResultT* event) const {
    if (!event)
        return 0;
    return overall_result->duration - (event->timeSinceStart + event->duration);
}

void TForm_Pellam4150::RecordFrames() {
    const double limit = IsClockControlled() ? interval_constant : time_constant;
    if (current_time_file) {
        // A new file is written twice in this pass: once with state 1, then with state 4 by the
        // common call below.
        if (file_state == 1) {
            AppendTimeData(0, 1);
            file_state = 4;
        } else if (file_state == 2 && EventGap(current_time_file->result) > limit) {
            if (IsSpectrumType()) {
                // The file runs on after its event until the gap exceeds the limit. Spectra are
                // written before their file closes, and state 0 then blocks the append below.
                WriteSpectrumData(0);
                CloseSpectrumFile(0);
            }
            CloseTimeDataFile(0);
            file_state = 0;
        }
        if (file_state != 0 && current_time_file)
            AppendTimeData(0, file_state);
    }
    const int ad = RecordingSetting();
    // Only in these two settings does the previous file run on beside the current one. Otherwise
    // it stays open, unwritten, until StartEventFiles or FinishMonitoring closes it.
    const bool both = (IsDin4150Part3() && ad == 2) || (IsDin4150Part2() && ad == 1);
    if (previous_time_file && both) {
        if (EventGap(previous_time_file->result) > limit) {
            if (IsSpectrumType()) {
                WriteSpectrumData(1);
                CloseSpectrumFile(1);
            }
            CloseTimeDataFile(1);
        } else {
            AppendTimeData(1, previous_file_state);
        }
    }
}

// Copies the channels' present spectra into one of three shared slots, once per event: an
// eventSlot other than -1 ends the call, so later merges keep the first snapshot.
void TForm_Pellam4150::TakeSpectrumSnapshot(ResultT* event) {
    if (!event || !IsSpectrumType() || RecordingSetting() <= 0 || event->eventSlot != -1)
        return;
    bool used[3] = {false, false, false};
    const std::size_t count = measurementStorage.size();
    // Only the last three results hold on to their slots, matching the reach of L, P and Q. If
    // they use 0 and 2, the event gets 1; slots of older events are reused.
    for (std::size_t i = count >= 3 ? count - 3 : 0; i < count; ++i) {
        const int slot = measurementStorage[i]->eventSlot;
        if (slot >= 0 && slot < 3)
            used[slot] = true;
    }
    int slot = 0;
    while (slot < 3 && used[slot])
        ++slot;
    if (slot == 3)
        return;
    // Indexed by slot, then axis, then spectral line.
    if (spectrum_slots.size() < 3)
        spectrum_slots.resize(3, std::vector<std::vector<float>>(3));
    for (int a = 0; a < 3; ++a) {
        const Pellam4150Channel* ch = axis_channels[a];
        std::vector<float>& lines = spectrum_slots[slot][a];
        // A missing channel or slice leaves an empty list, which also clears what an earlier event
        // had left in the slot.
        const int n = ch && ch->spectrumSlice ? std::max(0, ch->spectrumSliceCount) : 0;
        lines.assign(static_cast<std::size_t>(n), 0.0f);
        for (int i = 0; i < n; ++i)
            lines[static_cast<std::size_t>(i)] = ch->spectrumSlice[i];
    }
    event->eventSlot = slot;
}

void TForm_Pellam4150::RemoveLastGridRow() {
    TStringGrid* grid = StringGrid_Storage;
    const int rows = grid->RowCount();
    // At least one row stays below the header, even when there is nothing left to show in it.
    if (rows > StorageHeaderRows() + 1) {
        // The selection moves up before the grid shrinks, so that it never points at the row being
        // removed.
        if (grid->Row() >= rows - 1)
            grid->SetRow(rows - 2);
        grid->SetRowCount(rows - 1);
    }
    if (grid->Tag > 1)
        grid->Tag = grid->Tag - 1;
    AdjustStorageGridColumn();
}

// Destroys the newest event, so callers must have merged it and taken it off the overview before.
// The overall result at position 0 is never removed.
void TForm_Pellam4150::RemoveLastEvent() {
    if (measurementStorage.size() < 2)
        return;
    ResultT* gone = measurementStorage.back().get();
    // The file stays open without an event; a pointer left here would refer to a destroyed result.
    if (current_time_file && current_time_file->result == gone)
        current_time_file->result = nullptr;
    if (previous_time_file && previous_time_file->result == gone)
        previous_time_file->result = nullptr;
    measurementStorage.pop_back();
    RemoveLastGridRow();
    StringGrid_StorageClick(nullptr);
}

void TForm_Pellam4150::RemoveSecondLastEvent() {
    const std::size_t count = measurementStorage.size();
    // With two results the second last one is the overall result, which must stay.
    if (count < 3)
        return;
    ResultT* gone = measurementStorage[count - 2].get();
    if (current_time_file && current_time_file->result == gone)
        current_time_file->result = nullptr;
    if (previous_time_file && previous_time_file->result == gone)
        previous_time_file->result = nullptr;
    measurementStorage.erase(measurementStorage.begin() + static_cast<std::ptrdiff_t>(count - 2));
    ResultT* last = measurementStorage.back().get();
    // The last event closes the gap: if event 4 goes, event 5 becomes 4 and moves up one grid row.
    // Its row is filled again after the surplus last row is gone.
    last->eventNumber -= 1;
    last->gridRow -= 1;
    RemoveLastGridRow();
    FillStorageRow(last);
    StringGrid_StorageClick(nullptr);
}

// Ends the run: files are written out and closed, then the overall result is evaluated a last time
// and the event list finished. Without a run it does nothing.
void TForm_Pellam4150::FinishMonitoring() {
    ResultT* o = overall_result;
    if (!o)
        return;
    o->flags &= ~static_cast<std::uint32_t>(resultRunning);
    const bool spectra = IsSpectrumType() && RecordingSetting() >= 1;
    // Spectra are written while the time files are still open, since those decide here whether
    // there is anything to write.
    if (spectra) {
        if (previous_time_file)
            WriteSpectrumData(1);
        if (current_time_file)
            WriteSpectrumData(0);
        if (previous_spectrum_file)
            CloseSpectrumFile(1);
        if (current_spectrum_file)
            CloseSpectrumFile(0);
    }
    const bool deleteUnkept =
        IsSpectrumType() && RecordingSetting() > 0 && IsClockControlled() && !IsDin4150Part2();
    // 1 is the previous file and 0 the current one, so the older event is completed first.
    for (int which : {1, 0}) {
        RawDataFileStateT* file = which ? previous_time_file : current_time_file;
        if (!file)
            continue;
        const UnicodeString name = file->name;
        const unsigned flags = file->result ? file->result->flags : 0;
        CloseTimeDataFile(which);
        if (deleteUnkept)
            DeleteUnkeptEventFiles(name, flags);
    }
    o->EvaluateDin4150();
    const TFrame_Config_MeasurementStorage* store = Frame_Config_MeasurementStorage;
    if (store && store->CheckBox_SetRemark && store->CheckBox_SetRemark->Checked())
        o->remarks += "\n" + o->noteShort;
    FillStorageRow(o);
    if (!asd_file.IsEmpty())
        FinishAutosave();
    // The result itself stays in the store. Clearing the pointer comes last and makes
    // ProcessInterval, MarkEventChanged and a second call of this method return at once.
    overall_result = nullptr;
}

// Notes a later change to an event for the event list while the run lasts. With written_event at
// 5, event 6 is ignored, 5 has its record rewritten, and 3 collects flags.
void TForm_Pellam4150::MarkEventChanged(unsigned eventNumber, EventChangedFlagsT flags) {
    if (!overall_result || !(overall_result->flags & resultRunning))
        return;
    // Such events have no record yet that could be out of date. The clamp keeps a negative
    // written_event from turning into a huge unsigned number.
    if (eventNumber > static_cast<unsigned>(std::max(0, written_event)))
        return;
    if (eventNumber != 0 && eventNumber == static_cast<unsigned>(written_event)) {
        rewrite_last_record = true;
        return;
    }
    // Flags add up, so several changes to one event are all kept. Number 0 ends up here too, even
    // while no event has been written.
    event_changed_flags[eventNumber] |= flags;
}
