// One wind-turbine measurement: planning the bands before the start, the
// band time-data files after it, the per-cycle work of the running bands
// (waits, spectrum averaging, time data, the end of the short bands of a
// combined mode), the live rating against the zone limits, one stored
// result per measured band and the hand-over of the storage at the end.
#include "Pellam3834Form.h"

#include "Frame_Config_MeasurementStorage.h"
#include "Frame_Config_MemoChoice.h"
#include "MultiText.h"
#include "PellamModeWindowImpl.h"
#include "SysUtils.h"
#include "VAZEndpoint.h"
#include "VAZIvDetectors.h"
#include "VAZInput.h"
#include "VAZModule.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>

namespace wind_run {

// A band has run its planned duration once no more than this is missing.
constexpr double kDurationEpsilon = 0.001;

// Gives endpoints of different classes one common pointer type, so that the braced lists in
// EndReachedBands and FinishMeasurement can be looped over. A null endpoint stays null and is
// skipped there.
VAZModule* AsModule(VAZEndpoint* endpoint) {
    return endpoint;
}

UnicodeString Number(int n) {
    return UnicodeString(std::to_string(n).c_str());
}

} // namespace wind_run

// ------------------------------------------------------------ helpers

int TForm_Pellam3834::PlacePosition(const MeasurementModeT* mode, const UnicodeString& text) {
    // Positions count from 1 to 17, so 0 is free to mean "no such place" for a missing mode, an
    // empty text and a text that matches none of the mode's positions.
    if (!mode || text.IsEmpty())
        return 0;
    for (int position = 1; position <= 17; ++position) {
        const UnicodeString candidate = mode->GetTurbinePositionText(position);
        if (!candidate.IsEmpty() && candidate == text)
            return position;
    }
    return 0;
}

// Gives 0 without a mode. The callers turn the key into a band index and check that it is not
// negative before they use it to read channel data.
int TForm_Pellam3834::DisplayedBand() const {
    return currentMode ? currentMode->place : 0;
}

// WindState holds a copy of the wait times and second counters. It is only as fresh as the last
// call, so whatever changes BandWaitTime or BandSecondsCounter has to call this afterwards, as
// PrepareMeasurement and OnMeasuringCycle do.
void TForm_Pellam3834::SyncBandCounters() {
    for (int b = 0; b < 3; ++b) {
        WindState.bands[b].spectrumSeconds = static_cast<int>(BandWaitTime[b]);
        WindState.bands[b].spectrumTimeCounter = BandSecondsCounter[b];
    }
}

// ------------------------------------------------------------ start

int TForm_Pellam3834::PrepareMeasurement() {
    // The planned durations are set for every measurement type. Everything after the time-data
    // check (charts, waits, zeroed results, file names) is reset only for time-data runs, so the
    // other types return early with those members untouched.
    const MeasurementModeT* mode = currentMode;
    int longest = 0;
    for (int b = 0; b < 3; ++b) {
        const int planned = mode ? mode->GetMinimumDuration(14 + b) : -1;
        WindState.bands[b].minimumDuration = planned;
        // A second copy of the plan is needed because EndReachedBands sets minimumDuration to 0
        // when a band ends, while BuildPointResult still needs the planned time for the stored
        // duration.
        BandPlannedAtStart[b] = planned;
        // The longest band sets the length of the run: planned times of 60, 0 and 120 give 120.
        // Without a mode each band holds -1 and the result stays 0.
        if (planned > longest)
            longest = planned;
    }
    WindState.largestMinimumDuration = longest;
    plannedDurationOwn = longest;
    remainingTime = longest;
    if (!IsTimeDataType())
        return 0;

    ResetAnalyseCharts();
    ClearPeakTables();
    if (TabSheet_Analyze)
        TabSheet_Analyze->SetEnabled(false);
    PageControl1->Invalidate();

    for (int a = 0; a < 3; ++a) {
        Pellam3834Channel* channel = AxisChannels[a];
        if (!channel)
            continue;
        if (channel->TimeNavigator)
            channel->TimeNavigator->set_wall_clock(nullptr, nullptr);
        if (channel->TimeAxis) {
            channel->TimeAxis->Title().Caption = MultiTr("Millisekunden");
            channel->TimeAxis->SetMinMax(0, 3000);
            channel->TimeAxis->SetIncrement(600);
        }
        if (channel->LabelSeries_t)
            channel->LabelSeries_t->XValues()->DateTime = false;
        if (channel->VrPowerButton_TimeOrClock)
            channel->VrPowerButton_TimeOrClock->SetVisible(false);
        if (channel->TimeAmplAxis)
            channel->TimeAmplAxis->SetMinMax(-2000, 2000);
        if (channel->Chart_Time)
            channel->Chart_Time->Invalidate();
        channel->ClearBand(-1);
        AutoScaleTimeValues(a);
    }
    SaveAllBandTimeAxes();

    SetSpectrumFrequencyLimits();

    for (int b = 0; b < 3; ++b) {
        const int key = 14 + b;
        // A band counts as measured only with a planned duration above 0. For the others both
        // limits stay 0, which gives them the shortest wait further down.
        const bool measured = mode && mode->GetMinimumDuration(key) > 0;
        WindState.bands[b].lowerFrequency =
            measured ? static_cast<double>(mode->GetLowerBandLimit(key)) : 0.0;
        WindState.bands[b].upperFrequency =
            measured ? static_cast<double>(mode->GetUpperBandLimit(key)) : 0.0;
    }
    for (int key = 14; key <= 16; ++key) {
        ApplyBandFrequencyRange(true, key);
        SaveBandSpectrumAxes(key);
    }
    ApplyModeFrequencyRange(true);

    // The waits are counted in measuring cycles, and this many cycles make one second. The
    // fraction of the frame rate is dropped.
    const int cyclesPerSecond = static_cast<int>(std::trunc(FrameRate));
    for (int b = 0; b < 3; ++b) {
        BandSecondsCounter[b] = 0;
        const double lower = WindState.bands[b].lowerFrequency;
        // The wait lasts two periods of the band's lower limit, in whole seconds: 0.5 Hz gives 2 /
        // 0.5 = 4 s. At 10 Hz the 0.2 s are cut to 0, and the next check raises that to the
        // minimum of 1 s, which also serves bands without a lower limit.
        double wait = lower > 0 ? std::trunc(2.0 / lower) : 0.0;
        if (!(wait > 0))
            wait = 1.0;
        BandWaitTime[b] = wait;
        // Starts with a full second's worth of cycles, because AdvanceBandWait counts down and
        // moves the second counter on when this reaches 0.
        BandCycleCounter[b] = cyclesPerSecond;
    }
    SyncBandCounters();

    for (Pellam3834Channel* channel : AxisChannels) {
        if (!channel)
            continue;
        for (int b = 0; b < 3; ++b) {
            // RateTotalValue and BuildPointResult read these slots directly, so a value left from
            // the previous run would be rated or stored as one of this run.
            channel->ResultValues[Pellam3834Channel::RmsValueIndex[b]] = 0.0;
            channel->ResultValues[Pellam3834Channel::MaxValueIndex[b]] = 0.0;
        }
        if (channel->TabSheet_Signal)
            channel->TabSheet_Signal->SetTabVisible(false);
        if (channel->Label_NoFFTData)
            channel->Label_NoFFTData->SetVisible(false);
        std::fill(std::begin(channel->PeakBins), std::end(channel->PeakBins), -1);
    }

    if (PageControl_Analyze && TabSheet_Signal_1)
        PageControl_Analyze->SetActivePage(TabSheet_Signal_1);
    if (Label_Info_FileName)
        Label_Info_FileName->SetCaption("");
    PrepareSpectrumFileNames();
    // Has to be done before AfterSwitchOn, which opens the band files under these names.
    PrepareTimeFileNames();
    ShownTimeDataFile = UnicodeString();
    ShownSpectrumFile = UnicodeString();
    return 0;
}

int TForm_Pellam3834::AfterSwitchOn() {
    if (!IsTimeDataType())
        return 0;
    // The index into TimeFileNames is the band's place in the running sequence, not its band
    // index. A combined mode with assessment 31 puts keys 14, 15 and 16 in slots 0, 1 and 2; any
    // other combined mode leaves out 15, so key 16 moves up to slot 1. FinishMeasurement pairs
    // names and bands by the same slots.
    const MeasurementModeT* mode = currentMode;
    if (IsBandMode(mode)) {
        OpenBandTimeFile(TimeFileNames[0], mode->place);
    } else if (IsCombinedMode(mode)) {
        const bool gearbox = mode->assessment == 31;
        BandVelocityFlags[0][0] = BandVelocityFlags[0][1] = 0;
        OpenBandTimeFile(TimeFileNames[0], 14);
        if (gearbox) {
            BandVelocityFlags[1][0] = BandVelocityFlags[1][1] = 0;
            OpenBandTimeFile(TimeFileNames[1], 15);
        }
        // Key 16 is the one band with both velocity flags set. The flags belong to the band index
        // and the file name to the slot, so the two indexes differ here when key 15 is left out.
        BandVelocityFlags[2][0] = BandVelocityFlags[2][1] = 1;
        OpenBandTimeFile(TimeFileNames[gearbox ? 2 : 1], 16);
    }
    return 0;
}

// ------------------------------------------------------------ per cycle

bool TForm_Pellam3834::TimeDataGate() {
    // Holds the cycle back until each checked axis has new data for each band still running. A
    // band is waited for only in what it was set up to deliver: a spectrum if it has lines, raw
    // data if it has a ring buffer.
    bool ready = true;
    for (int a = 0; a < 3; ++a) {
        Pellam3834Channel* channel = AxisChannels[a];
        if (!channel || !IsAxisChecked(a))
            continue;
        for (int b = 0; b < 3; ++b) {
            // EndReachedBands sets this to 0 and disconnects the band's endpoints. Without the
            // skip, the gate would go on waiting for data from a band that has already ended.
            if (WindState.bands[b].minimumDuration <= 0)
                continue;
            const Pellam3834Channel::BandT& band = channel->Bands[b];
            if (band.lineCount != 0 && !band.spectrumTaken)
                ready = false;
            if (band.rawRing != nullptr && !band.rawReady)
                ready = false;
        }
    }
    // The flags are cleared on every call, for unchecked axes too and even when the answer is no.
    // The next call therefore counts only what has arrived since this one.
    for (Pellam3834Channel* channel : AxisChannels)
        if (channel)
            for (Pellam3834Channel::BandT& band : channel->Bands)
                band.spectrumTaken = band.rawReady = false;
    return ready;
}

void TForm_Pellam3834::ShowWaitLabels(bool visibleOnActive, const UnicodeString* caption) {
    for (int a = 0; a < 3; ++a) {
        Pellam3834Channel* channel = AxisChannels[a];
        if (!channel || !channel->Label_WaitComment1)
            continue;
        const bool active = IsAxisChecked(a);
        // Without a caption this switches the labels, and those of unchecked axes are always
        // hidden. With a caption it shows the text on the checked axes, ignores visibleOnActive
        // and leaves the other labels as they are.
        if (!caption) {
            channel->Label_WaitComment1->SetVisible(visibleOnActive && active);
        } else if (active) {
            channel->Label_WaitComment1->SetVisible(true);
            channel->Label_WaitComment1->SetCaption(*caption);
        }
    }
}

bool TForm_Pellam3834::AdvanceBandWait(int bandKey) {
    // Runs one band through three phases, one step per call: counting the wait, one further second
    // that ends with connecting the averaging, then ready. With a wait of 4 s and 10 cycles per
    // second, the counter reaches 4 on call 40, the averaging is connected on call 50 and call 51
    // is the first to return true.
    const int b = WindBandIndex(bandKey);
    const bool shown = bandKey == DisplayedBand();
    const double wait = BandWaitTime[b];
    const int n = BandSecondsCounter[b];
    if (n < wait) {
        if (--BandCycleCounter[b] <= 0) {
            BandCycleCounter[b] = static_cast<int>(std::trunc(FrameRate));
            if (n == 0 && shown)
                ShowWaitLabels(true, nullptr);
            ++BandSecondsCounter[b];
            if (shown) {
                // Uses the count from before the increment, so a wait of 4 s shows 4, 3, 2, 1 and
                // never 0. The 1 stays on view during the extra second before the averaging is
                // connected.
                const int left = static_cast<int>(std::trunc(wait - n));
                const UnicodeString caption = MultiTr("Bitte warten Sie. Anzeige erfolgt in ") +
                                              wind_run::Number(left) + " " +
                                              MultiTr(left == 1 ? "Sekunde" : "Sekunden");
                ShowWaitLabels(true, &caption);
            }
        }
        return false;
    }
    if (n == wait) {
        if (--BandCycleCounter[b] <= 0) {
            BandCycleCounter[b] = static_cast<int>(std::trunc(FrameRate));
            // Done for all channels, and once per run, since the increment below moves the counter
            // past the wait and this branch is not entered again.
            for (Pellam3834Channel* channel : AxisChannels)
                if (channel)
                    channel->ConnectSpectrumAverage(bandKey);
            if (shown)
                ShowWaitLabels(false, nullptr);
            // From here on the counter is greater than the wait. BuildPointResult and
            // FinishMeasurement use exactly that comparison to tell whether the band had its
            // averaging connected and so has a spectrum to name or write.
            ++BandSecondsCounter[b];
        }
        return false;
    }
    return true;
}

void TForm_Pellam3834::EndReachedBands() {
    for (int b = 0; b < 3; ++b) {
        // A reference, so the 0 written below lands in WindState and takes the band out of the
        // gate, the buffer reading and the count of running bands. The tolerance ends a 60 s band
        // at 59.9995 s already, but not at 59.99 s.
        int& planned = WindState.bands[b].minimumDuration;
        if (planned <= 0 || measuredTime + wind_run::kDurationEpsilon < planned)
            continue;
        // Once only: from now on the band keeps the values it had at its end.
        planned = 0;
        const bool sequence = CheckBox_SequentialMeasurements->Checked();
        for (int a = 0; a < 3; ++a) {
            Pellam3834Channel* channel = AxisChannels[a];
            if (!channel)
                continue;
            Pellam3834Channel::BandT& band = channel->Bands[b];
            if (sequence && band.output) {
                // The follow-up measurement finds the band's filters settled.
                if (VAZModule*& kept = KeptBandModules[a][b]) {
                    kept->DisconnectFromParent();
                    delete kept;
                    kept = nullptr;
                }
                // Starts as null and is filled in by the connect call. If that fails, the slot
                // stays empty. The keeper is attached before the band's own endpoints are taken
                // off below.
                VAZIvTRMS* keeper = nullptr;
                if (VAZAutoConnect(keeper, band.output) >= 0 && keeper)
                    KeptBandModules[a][b] = keeper;
            }
            // Taking off the RMS and maximum endpoints is what freezes the band's result values
            // while longer bands run on. The endpoint pointers themselves are left set here.
            for (VAZModule* endpoint :
                 {wind_run::AsModule(band.rmsEndpoint), wind_run::AsModule(band.rawEndpoint),
                  wind_run::AsModule(band.maxEndpoint), wind_run::AsModule(band.spectrumEndpoint)})
                if (endpoint)
                    endpoint->DisconnectFromParent();
        }
    }
}

void TForm_Pellam3834::OnMeasuringCycle() {
    const MeasurementModeT* mode = currentMode;
    const bool combined = IsCombinedMode(mode);
    if (IsTimeDataType()) {
        // A closed gate ends the whole cycle, including the running count and the end-of-band
        // check further down. Types without time data do not pass through the gate.
        if (!TimeDataGate())
            return;
        for (int b = 0; b < 3; ++b) {
            const int planned = WindState.bands[b].minimumDuration;
            // A band is still read until measured time is more than the tolerance past its plan:
            // with 60 s planned, 60.0005 s is read and 60.05 s is not.
            if (planned <= 0 || planned < measuredTime - wind_run::kDurationEpsilon)
                continue;
            const int rate = static_cast<int>(std::trunc(WindState.bands[b].rawSampleRate));
            for (Pellam3834Channel* channel : AxisChannels)
                if (channel)
                    channel->ReadBandBuffer(rate, channel->Bands[b].rawNewCount, 14 + b);
        }
        // Comes after the loop above, so that all bands have taken in this cycle's samples before
        // the time data is appended.
        AppendTimeData();

        const bool analysing = PageControl1->ActivePage() == TabSheet_Analyze;
        const int shownKey = DisplayedBand();
        const int shown = WindBandIndex(shownKey);
        if (analysing && shown >= 0)
            for (Pellam3834Channel* channel : AxisChannels)
                if (channel)
                    channel->UpdateTimeChart(channel->Bands[shown].rawWritePosition, shownKey);

        // Every measured band is advanced, whichever is displayed, so the waits of hidden bands go
        // on and their averaging starts on time. Only the displayed band decides whether the
        // spectrum is drawn; the flag stays true if the displayed key is none of 14 to 16.
        bool shownReady = true;
        for (int key = 14; key <= 16; ++key) {
            const bool measured = combined || (mode && IsBandMode(mode) && mode->place == key);
            const bool ready = measured ? AdvanceBandWait(key) : true;
            if (key == shownKey)
                shownReady = ready;
        }
        SyncBandCounters();
        if (shownReady && analysing)
            for (Pellam3834Channel* channel : AxisChannels)
                if (channel)
                    channel->UpdateSpectrum();
    }
    // Only combined modes get past this point. The band of a single-band mode is not ended here
    // and keeps its minimumDuration.
    if (!combined)
        return;

    // This test is the exact opposite of the one in EndReachedBands, so a band that ends in this
    // cycle is already left out of the caption. With plans of 60, 60 and 120 s, the count at 60 s
    // is 1.
    int running = 0;
    for (const Pellam3834BandStateT& band : WindState.bands)
        if (band.minimumDuration > 0 &&
            band.minimumDuration > measuredTime + wind_run::kDurationEpsilon)
            ++running;
    const UnicodeString tail =
        MultiTr(" Nach dem Ablauf der Messdauer werden die Messwerte in den Messwertspeicher "
                "uebernommen.");
    if (running < 2)
        Label_Command->SetCaption(MultiTr("Es laeuft noch ") + wind_run::Number(running) +
                                  MultiTr(" Messung.") + tail);
    else
        Label_Command->SetCaption(MultiTr("Es laufen noch ") + wind_run::Number(running) +
                                  MultiTr(" Messungen.") + tail);
    EndReachedBands();
}

// ------------------------------------------------------------ rating

int TForm_Pellam3834::RateTotalValue() {
    // Rates the axes one by one; no sum is formed. With limits 2 and 5, the result is good only if
    // all three values are below 2, and bad if one is above 5. Values of exactly 2 or 5 are
    // acceptable. A missing channel counts as 0.
    const double first = static_cast<double>(GetLimitValue(2));
    const double second = static_cast<double>(GetLimitValue(3));
    const int b = WindBandIndex(DisplayedBand());
    double values[3] = {0, 0, 0};
    for (int a = 0; a < 3; ++a)
        if (AxisChannels[a] && b >= 0)
            values[a] = AxisChannels[a]->ResultValues[Pellam3834Channel::RmsValueIndex[b]];
    bool allGood = true;
    bool anyBad = false;
    for (double v : values) {
        allGood = allGood && v < first;
        anyBad = anyBad || v > second;
    }
    if (allGood)
        return ratingGood;
    if (anyBad)
        return ratingBad;
    return ratingAcceptable;
}

// ------------------------------------------------------------ results

bool TForm_Pellam3834::TransferResult() {
    const MeasurementModeT* mode = currentMode;
    if (!mode)
        return false;
    TransferStored = 0;
    TransferRefusal = UnicodeString();
    UnicodeString lastNote;
    bool storageFull = false;
    // BuildPointResult returns nothing, so its outcome is read from two members. A higher
    // TransferStored means the row was stored, and a text in TransferRefusal means it was refused
    // for a stated reason. Neither means the storage did not take it, which is treated as full and
    // skips the remaining bands.
    auto build = [&](const MeasurementModeT* entry, int index) {
        if (!entry || storageFull)
            return;
        // Each band starts from an empty record: nothing of the band before
        // may end up in its row.
        ResultT result;
        const int before = TransferStored;
        BuildPointResult(result, const_cast<MeasurementModeT*>(entry), index);
        if (TransferStored > before)
            lastNote = result.noteText;
        else if (TransferRefusal.IsEmpty())
            storageFull = true;
    };
    if (IsCombinedMode(mode)) {
        for (int i = 0; i < 3; ++i)
            build(mode->bandEntry[i], i);
    } else {
        build(mode, 0);
    }
    // One stored row is enough for success. The refusal text or the storage-full message appears
    // only when no band at all was stored.
    if (TransferStored == 0) {
        // Nothing was stored: say why, so that the old caption is not taken
        // for a stored measurement.
        Label_Command->SetCaption(
            !TransferRefusal.IsEmpty()
                ? TransferRefusal
                : MultiTr("Messwertspeicher ist voll. Die Messwerte koennen nicht uebertragen "
                          "werden."));
        return false;
    }
    UnicodeString caption = MultiTr("Die Messwerte wurden in den Messwertspeicher uebertragen.");
    if (!lastNote.IsEmpty())
        caption += UnicodeString(" ") + MultiTr("Achtung!") + lastNote;
    Label_Command->SetCaption(caption);
    SelectLastStorageRow();
    return true;
}

void TForm_Pellam3834::BuildPointResult(ResultT& result, MeasurementModeT* mode, int index) {
    // Fills the record and adds it to the storage at the very end. Every earlier return leaves
    // TransferStored unchanged, and this is how TransferResult notices that no row was made.
    if (!mode)
        return;
    const int key = mode->place;
    const int b = WindBandIndex(key);
    result.mode = mode;
    result.place = Frame_Config_MemoChoice && Frame_Config_MemoChoice->ComboBox_Place
                       ? PlacePosition(mode, Frame_Config_MemoChoice->ComboBox_Place->Text())
                       : 0;
    result.zoneLimit1 = static_cast<double>(GetBandLimitValue(key, 2));
    result.zoneLimit2 = static_cast<double>(GetBandLimitValue(key, 3));
    result.highPass = static_cast<double>(mode->GetLowerBandLimit(key));
    result.lowPass = static_cast<double>(mode->GetUpperBandLimit(key));

    static const char* const axisNames[] = {"X", "Y", "Z"};
    for (int a = 0; a < 3; ++a) {
        Pellam3834Channel* channel = AxisChannels[a];
        if (channel && b >= 0) {
            result.value[a] = channel->ResultValues[Pellam3834Channel::RmsValueIndex[b]];
            result.mtvv[a] = channel->ResultValues[Pellam3834Channel::MaxValueIndex[b]];
        }
        // Bit 0 stands for X, bit 1 for Y and bit 2 for Z, so a mask of 5 requires inputs for X
        // and Z and leaves the sensor of Y blank. A required axis without an input drops the whole
        // record, so that no partly filled row is stored.
        if (mode->axisMask & (1u << a)) {
            VAZInput* input = channel ? channel->EngineInput() : nullptr;
            if (!input) {
                TransferRefusal =
                    Format(MultiTr("Die Messwerte wurden nicht uebertragen: die Achse %s hat "
                                   "keinen Eingang."),
                           UnicodeString(axisNames[a]));
                return;
            }
            result.sensor[a] = input->GetSensorDescr();
            result.channel[a] = input->GetChannelID();
        } else {
            result.sensor[a] = UnicodeString();
            result.channel[a] = UnicodeString();
        }
    }

    // A single-band mode keeps its total first, a combined one per band.
    result.total = IsCombinedMode(currentMode) ? (b >= 0 ? bandTotals[b] : 0.0) : bandTotals[0];
    // The band's own duration: a band of a combined mode that ended before
    // the others ran exactly its planned time.
    const int planned = b >= 0 ? BandPlannedAtStart[b] : -1;
    // With 120 s measured, a band planned for 60 s stores 60. If the run is stopped at 90 s, a
    // band planned for 120 s stores 90.
    result.duration = planned > 0 && planned < measuredTime ? planned : measuredTime;
    // The storage column, the stored-result detail and the report all read
    // the integration time of the band's running RMS from mtvvTime.
    result.mtvvTime = mode->timeConstant;
    result.timeConstant = mode->timeConstant;
    result.time = startTime;
    // Has to come before the remark, which copies noteText: nothing else in this method fills that
    // field.
    result.CheckPlausibility(weakSignal, overloadSeen);
    if (Frame_Config_MeasurementStorage && Frame_Config_MeasurementStorage->CheckBox_SetRemark &&
        Frame_Config_MeasurementStorage->CheckBox_SetRemark->Checked())
        result.remarks = UnicodeString("\n") + result.noteText;
    if (IsTimeDataType() && index >= 0 && index < 3) {
        result.timeDataFile = TimeFileNames[index];
        // A run stopped during the band's wait has no averaged spectrum, so its row names no file.
        // The name is entered without looking for the file; FinishMeasurement clears it from the
        // stored rows if the file does not come about.
        if (b >= 0 && BandSecondsCounter[b] > BandWaitTime[b])
            result.fftDataFile = SpectrumFileNames[index];
    }
    // Returns without setting a refusal text, which TransferResult takes as the sign of a full
    // storage.
    if (measurementStorage.size() >= MultiStorageCapacity)
        return;
    if (AddToStorage(result) == 0)
        ++TransferStored;
}

// ------------------------------------------------------------ end

void TForm_Pellam3834::ForgetStoredFileName(UnicodeString ResultT::*field,
                                            const UnicodeString& name) {
    if (name.IsEmpty())
        return;
    // Goes through the whole storage, so every row with this name loses it, not just those of the
    // last run. The member pointer lets one loop serve both the spectrum and the time-data names.
    for (const std::unique_ptr<ResultT>& result : measurementStorage)
        if (result && (*result).*field == name)
            (*result).*field = UnicodeString();
}

int TForm_Pellam3834::FinishMeasurement() {
    const MeasurementModeT* mode = currentMode;
    // False if the run was stopped while the start delay was still counting. In that case the band
    // files are deleted again and the protocol and history steps are left out.
    const bool measured = startDelayCountdown == 0;
    const bool combined = IsCombinedMode(mode);
    const bool gearbox = combined && mode->assessment == 31;
    if (IsTimeDataType()) {
        // Here k is the file slot and b the band index. MeasuredBands has to list the keys in the
        // order in which AfterSwitchOn opened the files, or names and bands would be mixed up.
        const std::vector<int> bands = MeasuredBands(mode);
        for (std::size_t k = 0; k < bands.size() && k < 3; ++k) {
            const int key = bands[k];
            const int b = WindBandIndex(key);
            if (BandSecondsCounter[b] > BandWaitTime[b]) {
                // A file of that name that is already there is not this
                // run's: it is left alone and no result may name it.
                const UnicodeString& name = SpectrumFileNames[k];
                const bool foreign = !name.IsEmpty() && FileExists(name);
                if (!foreign)
                    WriteBandSpectrumFile(name, key);
                // Looking again after the write also catches a failed write, so no stored row
                // points to a spectrum file that is not there.
                if (foreign || !FileExists(name))
                    ForgetStoredFileName(&ResultT::fftDataFile, name);
            }
            // Only a time-data file the run created keeps its name.
            if (BandTimeFileName[b] != TimeFileNames[k])
                ForgetStoredFileName(&ResultT::timeDataFile, TimeFileNames[k]);
            // The file is closed before it may be deleted, since Windows normally refuses to
            // delete a file that is still open.
            CloseBandTimeFile(key);
            if (!measured)
                DeleteBandTimeFile(key);
        }
        // Blanks the slots the mode did not use: a single band fills only slot 0, a combined mode
        // without the middle band slots 0 and 1.
        if (IsBandMode(mode)) {
            SpectrumFileNames[1] = UnicodeString();
            SpectrumFileNames[2] = UnicodeString();
        } else if (combined && !gearbox) {
            SpectrumFileNames[2] = UnicodeString();
        }
        for (Pellam3834Channel* channel : AxisChannels) {
            if (!channel)
                continue;
            for (Pellam3834Channel::BandT& band : channel->Bands) {
                band.spectrumTaken = band.rawReady = true;
                // Only the raw-data and spectrum endpoints are taken off here; the RMS and maximum
                // endpoints are not touched. The channel is then connected to its active input
                // again.
                for (VAZModule* endpoint : {wind_run::AsModule(band.rawEndpoint),
                                            wind_run::AsModule(band.spectrumEndpoint)})
                    if (endpoint)
                        endpoint->DisconnectFromParent();
            }
            channel->ConnectToActiveInput();
            if (channel->VrPowerButton_TimeOrClock) {
                // Brings back what PrepareMeasurement changed for the run: the hidden button, the
                // axis title in milliseconds and, further down, the disabled analysis tab.
                channel->VrPowerButton_TimeOrClock->SetVisible(true);
                channel->VrPowerButton_TimeOrClock->SetCaption(
                    MultiTr("Zeit seit Start (hh:mm:ss)"));
            }
            if (channel->TimeAxis)
                channel->TimeAxis->Title().Caption = MultiTr("Zeit seit Start (hh:mm:ss)");
        }
        if (TabSheet_Analyze)
            TabSheet_Analyze->SetEnabled(true);
        PageControl1->Invalidate();
    } else {
        // Without files the names mark the band's place in the sequence.
        SpectrumFileNames[0] = "0";
        SpectrumFileNames[1] = gearbox ? "1" : "";
        SpectrumFileNames[2] = combined ? "2" : "";
    }
    if (!measured) {
        // Works only after the band loop above, because the folder cannot be empty until the
        // time-data files of the stopped run are deleted.
        mode_window::RemoveEmptyFolder(storageFolder);
        return 0;
    }
    if (IsTimeDataType())
        CopyEventFilesTo();
    Button_ProtocolClick(nullptr);
    if (!storageFilePath.IsEmpty())
        AddToHistory(storageFilePath, true);
    storageSaved = false;
    BitBtn_Save->SetEnabled(false);
    return 0;
}

// ------------------------------------------------------------ printing

void TForm_Pellam3834::PrintEvaluationReport() {
    PrintStorageReport();
}
