/*
 * Implements the settings, per-cycle control and rating of a vibration monitoring window for DIN
 * 4150 Part 2 and Part 3. The measuring cycle starts monitoring once the delay has passed, hands
 * each later cycle to the interval processing, and switches on again when the assessment period
 * changes or the storage grid is full. Totals and ratings are computed from the current channel
 * values, and the mode decides which axes and limits count. Choosing a mode also reconfigures
 * controls on two shared frames, so values overridden for Part 2 are kept in the form and put back
 * for Part 3. Settings are written as key=value lines and read back under the same keys, which
 * must therefore change together.
 */
#include "Pellam4150Form.h"

#include "Frame_Config_Instrument.h"
#include "Inihelper.h"
#include "Timehelper.h"
#include "Frame_Config_MeasurementStorage.h"
#include "Frame_Config_MemoChoice.h"
#include "MaskEdit.h"
#include "MultiText.h"
#include "OutputGeneric.h"
#include "StorageLayouts.h"
#include "Vr.h"
#include "WallClockMemory.h"

#include <algorithm>
#include <cmath>

namespace {

// An "OutputsFile" count beyond this is not believed.
constexpr int kMaxFileOutputs = 1000;

// The digits keep the stored form independent of the interface language; CursorIsFocus, for one,
// is read back as a bool.
UnicodeString Flag(bool on) {
    return on ? "1" : "0";
}

UnicodeString Number(double value) {
    return FloatToStr(value);
}

} // namespace

// Compares only the answers of IsDayTime, not the dates: two times on different days match as long
// as both are day or both are night.
bool TForm_Pellam4150::SameAssessmentPeriod(TDateTime a, TDateTime b) {
    return IsDayTime(a) == IsDayTime(b);
}

// A missing channel counts as 0.0, so it can raise neither the maximum nor the sum in
// ComputeTotalValue. The index itself is not checked; callers here pass 0 to 2.
double TForm_Pellam4150::AxisCurrentValue(int axis) const {
    return axis_channels[axis] ? axis_channels[axis]->Value() : 0.0;
}

// Decides whether an axis enters the total. The order of the tests matters: a frequency-dependent
// guide value settles it first, then the user's own limits, and only then the exception for
// category 10.
bool TForm_Pellam4150::IsAxisEvaluated(int axis) const {
    if (axis < 0 || axis > 2 || !ActiveBox(axis) || !ActiveBox(axis)->Checked())
        return false;
    if (!currentMode)
        return false;
    if (currentMode->HasFrequencyDependentGuideValue())
        return true;
    auto* memo = Frame_Config_MemoChoice;
    // With user limits switched on, the per-axis include box alone decides. In category 10, axis 2
    // is thus evaluated if its box is ticked, although the rule further down would leave it out.
    if (memo && memo->CheckBox_UserLimitValues && memo->CheckBox_UserLimitValues->Checked()) {
        TCheckBox* include = axis_channels[axis] ? axis_channels[axis]->CheckBox_Limit : nullptr;
        return include && include->Checked();
    }
    // Category 10 leaves out axis 2 and keeps axes 0 and 1.
    if (currentMode->category == 10 && axis == 2)
        return false;
    return true;
}

// Appends to the given text instead of replacing it, so a folder already in name is kept. Part 3
// has a history file of its own; every other mode shares the second one.
int TForm_Pellam4150::GetHistoryFileName(UnicodeString& name) {
    name += IsDin4150Part3() ? "History4150.ini" : "History4150_2.ini";
    return 0;
}

bool TForm_Pellam4150::BuildCsvLayout(CSVFormatT& layout, int variant) {
    return BuildDin4150CsvLayout(*this, layout, variant);
}

void TForm_Pellam4150::GetShortDurationWarning(UnicodeString& text) {
    text = MultiTr("Achtung: Kumulierte Messdauer ist zu kurz.");
}

// ------------------------------------------------------------------ settings

int TForm_Pellam4150::WriteModeSettings(TStringList* list) {
    auto* storage = Frame_Config_MeasurementStorage;
    auto* memo = Frame_Config_MemoChoice;
    if (storage) {
        list->Add("EventArchiving=" + IntToStr(storage->ComboBox_EventArchiving->ItemIndex()));
        list->Add("TimeConstant_4150=" + Number(storage->VrNumEdit_TimeConstant_4150->Value()));
        list->Add("IntervalConstant=" + Number(storage->VrNumEdit_IntervalConstant->Value()));
        list->Add("WarnLevel=" + Number(storage->VrNumEdit_WarnPercent->Value()));
    }
    auto* follows = FindNamed<TSpeedButton>("SpeedButton_OverviewFollowsFocus");
    list->Add("CursorIsFocus=" + Flag(follows && follows->Down()));
    auto* period = FindNamed<TMaskEdit>("MaskEdit_SavePeriod");
    list->Add("PeriodOfSave=" + (period ? period->Text() : UnicodeString("24:00:00")));
    if (IsDin4150Part3() && memo) {
        list->Add("UseUserLimits=" + Flag(memo->CheckBox_UserLimitValues->Checked()));
        list->Add("UserLimitIncludeX=" + Flag(memo->CheckBox_LimitX->Checked()));
        list->Add("UserLimitIncludeY=" + Flag(memo->CheckBox_LimitY->Checked()));
        list->Add("UserLimitIncludeZ=" + Flag(memo->CheckBox_LimitZ->Checked()));
        list->Add("UserLimitX=" + Number(memo->VrNumEdit_LimitX->Value()));
        list->Add("UserLimitY=" + Number(memo->VrNumEdit_LimitY->Value()));
        list->Add("UserLimitZ=" + Number(memo->VrNumEdit_LimitZ->Value()));
    }
    TChartAxis* value = overview_value_nav.axis;
    TChartAxis* time = overview_time_nav.axis;
    // A missing axis is stored as -1 for both ends, which ReadModeSettings rejects because it
    // accepts only a range starting at 0 or above.
    list->Add("y_axis_min=" + Number(value ? value->Minimum() : -1.0));
    list->Add("y_axis_max=" + Number(value ? value->Maximum() : -1.0));
    // Only the width of the time axis is stored, in days as TDateTime counts them. The fallback
    // 1.0 / 1440.0 is one minute.
    list->Add("time_axis_diff=" + Number(time ? time->Maximum() - time->Minimum() : 1.0 / 1440.0));
    if (storage)
        list->Add("SetRemark=" + Flag(storage->CheckBox_SetRemark->Checked()));
    // Outputs are stored by full name under numbered keys from 0, for example OutputsFile=2
    // followed by OutputFile_0 and OutputFile_1.
    list->Add("OutputsFile=" + IntToStr(static_cast<int>(file_outputs.size())));
    for (std::size_t n = 0; n < file_outputs.size(); ++n)
        list->Add("OutputFile_" + IntToStr(static_cast<int>(n)) + "=" +
                  file_outputs[n]->GetFullName());
    // The three value limits are written only when positive. A missing key reads back as 0, so
    // leaving it out preserves the unset state.
    if (spurious_value_limit > 0)
        list->Add("SpuriousValueLimit=" + Number(spurious_value_limit));
    if (quiet_value_limit > 0)
        list->Add("QuietValueLimit=" + Number(quiet_value_limit));
    if (spike_value_limit > 0)
        list->Add("SpikeValueLimit=" + Number(spike_value_limit));
    return 0;
}

// Acts in stage 1 only. The list mail_outputs must already have been filled by RebuildOutputTrees,
// since stored output names are looked up there and names without a match are dropped.
void TForm_Pellam4150::ReadModeSettings(ConfigIOT* config, unsigned stage) {
    if (!config || stage != 1)
        return;
    // The storage frame has just read the two DIN 4150 constants into its
    // edits, which run no change handler when set: take them here.
    if (auto* storage = Frame_Config_MeasurementStorage) {
        storage->VrNumEdit_TimeConstant_4150Change(storage->VrNumEdit_TimeConstant_4150);
        storage->VrNumEdit_IntervalConstantChange(storage->VrNumEdit_IntervalConstant);
    }
    ReadSiteFrameKeys(*config);
    if (auto* follows = SpeedButton_OverviewFollowsFocus) {
        // A click would toggle the restored state again: the handler only.
        follows->SetDown(config->Read("CursorIsFocus", follows->Down()));
        SpeedButton_OverviewFollowsFocusClick(follows);
    }
    if (auto* period = FindNamed<TMaskEdit>("MaskEdit_SavePeriod")) {
        const UnicodeString text = config->Read("PeriodOfSave", period->Text());
        // Text that is not a valid duration leaves the edit at its present value.
        if (IsDurationText(text))
            period->SetText(text);
    }
    if (IsDin4150Part3() && Frame_Config_MemoChoice)
        Frame_Config_MemoChoice->SetConfiguration(*config);
    const double low = config->Read("y_axis_min", -1.0);
    const double high = config->Read("y_axis_max", -1.0);
    // Both ends must be 0 or more and in rising order. The stored pair -1/-1 fails here and the
    // axis keeps its current range; 0 to 5 is accepted.
    if (low >= 0 && high >= 0 && high > low && overview_value_nav.axis) {
        overview_value_nav.axis->SetMinMax(low, high);
        overview_value_nav.obey_constraints();
    }
    const double span = config->Read("time_axis_diff", 1.0 / 1440.0);
    if (std::isfinite(span) && span > 0 && overview_time_nav.axis) {
        TChartAxis* axis = overview_time_nav.axis;
        // The left edge stays where it is and only the width is restored, because an absolute time
        // from an earlier session would be out of place. A zero, negative or non-finite width is
        // ignored.
        axis->SetMinMax(axis->Minimum(), axis->Minimum() + span);
        overview_time_nav.obey_constraints();
    }
    // The clamp bounds the loop whatever the file says: -3 becomes 0 and 5000 becomes 1000.
    const int count = std::clamp(config->Read("OutputsFile", 0), 0, kMaxFileOutputs);
    for (int n = 0; n < count; ++n) {
        const UnicodeString name = config->Read("OutputFile_" + IntToStr(n), UnicodeString());
        // A gap in the numbering skips one entry and does not end the loop.
        if (name.IsEmpty())
            continue;
        for (OutputGenericT* output : mail_outputs)
            if (output->GetFullName() == name) {
                // A name listed twice selects its output once, so the output does not appear twice
                // in file_outputs.
                if (std::find(file_outputs.begin(), file_outputs.end(), output) ==
                    file_outputs.end())
                    file_outputs.push_back(output);
                break;
            }
    }
    // Turns a missing, negative, infinite or NaN entry into 0, the same value WriteModeSettings
    // treats as nothing to store.
    auto limit = [config](const char* key) {
        const double v = config->Read(key, 0.0);
        return std::isfinite(v) && v > 0 ? v : 0.0;
    };
    spurious_value_limit = limit("SpuriousValueLimit");
    quiet_value_limit = limit("QuietValueLimit");
    spike_value_limit = limit("SpikeValueLimit");
    // Has to come after the outputs are restored, because the timer depends on whether
    // file_outputs is empty.
    UpdatePeriodicSave();
}

// ------------------------------------------------------- per-interval display

void TForm_Pellam4150::OnMeasuringCycle() {
    // The overview's first paint is followed by its full drawing here.
    if (overview_painted) {
        // Cleared first, so the full drawing happens once per paint and not in every cycle.
        overview_painted = false;
        for (TAreaSeries* s :
             {overview_good_series, overview_warning_series, overview_alarm_series})
            if (s)
                s->SetActive(true);
        RedrawOverview();
        for (AxisNavigatorT* nav : {&overview_time_nav, &overview_value_nav}) {
            nav->arrange_elements();
            nav->update_visibility();
        }
    }
    if (SwitchedOn) {
        // a. The evaluated axes must have delivered as many intervals.
        int reference = -1;
        // The first channel with k above 0 supplies the reference count; channels with k at 0 are
        // left out of the comparison. If there is no such channel, reference stays -1 and nothing
        // is out of step.
        for (int a = 0; a < 3 && reference < 0; ++a)
            if (axis_channels[a] && axis_channels[a]->k > 0)
                reference = static_cast<int>(axis_channels[a]->peakValues.size());
        bool inStep = true;
        for (int a = 0; a < 3; ++a)
            if (axis_channels[a] && axis_channels[a]->k > 0 &&
                static_cast<int>(axis_channels[a]->peakValues.size()) != reference)
                inStep = false;
        if (!inStep) {
            // Setting measuredTime back to 0 makes a pending start wait for the whole delay again.
            // Emptying the lists gives all channels the same count, 0, so they can be in step in
            // the next cycle.
            measuredTime = 0;
            refreshCounter = 0;
            ResetRunningValues();
        }
        if (overall_result) {
            ProcessInterval();
            // The result is tested again because wallClock is reached through it after
            // ProcessInterval has run. The fmod term picks about one cycle in every five seconds
            // of measured time: with FrameRate 2, for example, 5.0 gives 0 and passes, while 5.5
            // gives 0.5 * 2 = 1 and does not.
            if (overall_result && overall_result->wallClock &&
                std::fmod(measuredTime, 5.0) * FrameRate < 0.5) {
                overall_result->wallClock->check(measuredTime, TDateTime(ClockNow()));
                ComputeOverviewRange();
            }
        } else if (measuredTime > VrNumEdit_DelayStart->Value()) {
            // A nonzero result means that monitoring did not start. The flag silent_stop is set
            // before SwitchOff so that it is already in place during the shutdown, and the return
            // skips the checks below.
            if (StartMonitoring() != 0) {
                silent_stop = true;
                SwitchOff();
                return;
            }
        }
        if (overall_result)
            Label_Command->SetCaption(MultiTr("Messung laeuft. Die Messwerte werden "
                                              "kontinuierlich in den Messwertspeicher "
                                              "uebertragen."));
    }
    // Day and night are assessed in measurements of their own.
    if (SwitchedOn && !measurementStorage.empty() && currentMode && currentMode->standard == 10 &&
        !SameAssessmentPeriod(measurementStorage.front()->time, TDateTime(ClockNow()))) {
        // The first stored result stands for the period of the whole measurement. The return keeps
        // the row count check from calling SwitchOn a second time in the same cycle.
        SwitchOn();
        return;
    }
    // Bounds the storage grid: at 100000 rows a running measurement is switched on anew.
    if (SwitchedOn && StringGrid_Storage->RowCount() >= 100000)
        SwitchOn();
}

// All four lists of a channel are emptied together so that none keeps entries from before the
// reset.
void TForm_Pellam4150::ResetRunningValues() {
    for (Pellam4150Channel* c : axis_channels)
        if (c) {
            c->peakValues.clear();
            c->peakTimes.clear();
            c->peakSigns.clear();
            c->disturbanceFlags.clear();
        }
}

int TForm_Pellam4150::FinishMeasurement() {
    // Without an overall result monitoring never began or has already ended, so there is nothing
    // to finish; the analysis page is enabled either way.
    if (overall_result)
        FinishMonitoring();
    if (auto* analyze = FindNamed<TTabSheet>("TabSheet_Analyze"))
        analyze->SetEnabled(true);
    PageControl1->Invalidate();
    return 0;
}

int TForm_Pellam4150::RebuildOutputTrees(const std::vector<OutputGenericT*>& outputs) {
    // Only e-mail outputs can take the periodic storage file.
    mail_outputs.clear();
    for (OutputGenericT* output : outputs)
        if (output && output->GetType() == 1)
            mail_outputs.push_back(output);
    // Drops chosen outputs that are no longer offered. Only pointers are compared, so an output
    // that has since been deleted is not accessed here. This needs the new mail_outputs, hence the
    // rebuild above.
    std::erase_if(file_outputs, [this](OutputGenericT* chosen) {
        return std::find(mail_outputs.begin(), mail_outputs.end(), chosen) == mail_outputs.end();
    });
    UpdatePeriodicSave();
    return 0;
}

// The timer runs only while measuring and with at least one output chosen. It does not follow
// these two states by itself, so call this after changing either.
void TForm_Pellam4150::UpdatePeriodicSave() {
    if (auto* timer = FindNamed<TTimer>("Timer_SavePeriod"))
        timer->SetEnabled(SwitchedOn && !file_outputs.empty());
}

// ------------------------------------------------------ total value, rating

void TForm_Pellam4150::ComputeTotalValue() {
    if (!currentMode)
        return;
    totalValue = 0;
    double sum = 0;
    for (int a = 0; a < 3; ++a) {
        if (!IsAxisEvaluated(a))
            continue;
        const double v = AxisCurrentValue(a);
        totalValue = std::max(totalValue, v);
        sum += v * v;
    }
    if (currentMode->totalKind == 1)
        totalValue = std::sqrt(sum);
    else if (currentMode->totalKind != 0)
        totalValue = 0;
    // The first band total mirrors the overall total and must be updated with it.
    bandTotals[0] = totalValue;
}

// Returns 8 for passed, 16 for the warning range, 32 for reached or exceeded, and 0 if no rating
// is possible.
int TForm_Pellam4150::RateTotalValue() {
    if (!overall_result || !currentMode)
        return 0;
    const int standard = currentMode->standard;
    // This standard has only a pass or fail verdict, already held in the overall result, so there
    // is no warning step.
    if (standard == 10)
        return overall_result->part2Passed ? 8 : 32;
    if (standard != 11 && standard != 15)
        return 0;
    auto* memo = Frame_Config_MemoChoice;
    // User limits are ignored for frequency-dependent modes; there the guide value is fetched for
    // the frequency of each axis.
    const bool ownLimits = !currentMode->HasFrequencyDependentGuideValue() && memo &&
                           memo->CheckBox_UserLimitValues->Checked();
    double ratio = 0;
    for (int a = 0; a < 3; ++a) {
        const double limit =
            ownLimits ? overall_result->guideValue[a]
                      : static_cast<double>(currentMode->GetGuideValue(a, AxisMaxFrequency(a)));
        // The axis closest to its limit decides. Skipping limits of 0 also avoids a division by
        // zero for axes without a guide value.
        if (limit > 0)
            ratio = std::max(ratio, AxisCurrentValue(a) / limit);
    }
    const double warn = Frame_Config_MeasurementStorage
                            ? Frame_Config_MeasurementStorage->VrNumEdit_WarnPercent->Value() * 0.01
                            : 0.5;
    // Checked from the top down, and reaching the limit already counts as exceeding it. With a
    // warning level of 80 %, a value of 4.5 against a limit of 5 gives 0.9 and returns 16; a value
    // of 5 gives 1 and returns 32.
    if (ratio >= 1)
        return 32;
    if (ratio >= warn)
        return 16;
    return 8;
}

// ------------------------------------------------------------- mode choice

void TForm_Pellam4150::SetAxisCaptions(MeasurementModeT* newMode, MeasurementModeT* previous) {
    auto* memo = Frame_Config_MemoChoice;
    auto* storage = Frame_Config_MeasurementStorage;
    auto* instrument = Frame_Config_Instrument;
    if (!memo || !storage)
        return;
    // These controls are hidden for every mode first; the Part 2 branch shows again the ones its
    // mode needs.
    for (TControl* c : {static_cast<TControl*>(memo->Label_Day_2_To_6_Value),
                        static_cast<TControl*>(memo->VrNumEdit_Day_2_To_6_Value),
                        static_cast<TControl*>(memo->Label_Day_2_To_6_Unit),
                        static_cast<TControl*>(memo->Label_Level_CivilWorksDay),
                        static_cast<TControl*>(memo->VrNumEdit_Level_CivilWorksDay)})
        if (c)
            c->SetVisible(false);
    TComboBox* limitFrequency = instrument ? instrument->ComboBox_LimitFrequency : nullptr;
    TControl* warnControls[] = {storage->Label_WarnPercent1, storage->VrNumEdit_WarnPercent,
                                storage->Label_WarnPercent2};
    const bool selectable = newMode && newMode->level == 2;
    if (IsDin4150Part2()) {
        // The value -1 marks that nothing is saved. Saving only then matters when one Part 2 mode
        // follows another: by that time the controls hold the forced values, and a second save
        // would overwrite the user's own.
        if (saved_archiving_mode == -1) {
            saved_archiving_mode = storage->ComboBox_EventArchiving->ItemIndex();
            saved_interval_constant = storage->VrNumEdit_IntervalConstant->Value();
            saved_limit_frequency = limitFrequency ? limitFrequency->ItemIndex() : 0;
        }
        storage->ComboBox_EventArchiving->SetItemIndex(1);
        storage->ComboBox_EventArchiving->SetEnabled(false);
        // The handler is called explicitly so that whatever depends on the archiving choice
        // follows the forced value; the same is done after restoring it for Part 3.
        storage->ComboBox_EventArchivingChange(storage->ComboBox_EventArchiving);
        storage->VrNumEdit_IntervalConstant->SetValue(30);
        storage->VrNumEdit_IntervalConstant->SetEnabled(false);
        // The form's own copy must match the edit, as setting the edit runs no change handler.
        interval_constant = 30;
        for (TControl* c : warnControls)
            c->SetVisible(false);
        auto* items = storage->ComboBox_AnalyseData->Items();
        items->Clear();
        items->Add(MultiTr("nie"));
        items->Add(MultiTr("immer"));
        // Index 1 is the second entry just added, so analysis is preset to the equivalent of
        // "always".
        storage->ComboBox_AnalyseData->SetItemIndex(1);
        if (newMode) {
            MaskEdit_Duration->SetText(SecondsToTimeString(newMode->duration));
            if (newMode->assessment == 21 && newMode->category != 0) {
                memo->Label_Level_CivilWorksDay->SetVisible(true);
                memo->VrNumEdit_Level_CivilWorksDay->SetVisible(true);
                if (newMode->category == 18)
                    for (TControl* c : {static_cast<TControl*>(memo->Label_Day_2_To_6_Value),
                                        static_cast<TControl*>(memo->VrNumEdit_Day_2_To_6_Value),
                                        static_cast<TControl*>(memo->Label_Day_2_To_6_Unit)})
                        c->SetVisible(true);
            }
        }
    } else if (IsDin4150Part3()) {
        // Restores only if a Part 2 mode had saved something. Moving between Part 3 modes
        // therefore leaves the user's present choices alone.
        if (saved_archiving_mode != -1) {
            storage->ComboBox_EventArchiving->SetItemIndex(saved_archiving_mode);
            storage->VrNumEdit_IntervalConstant->SetValue(saved_interval_constant);
            interval_constant = saved_interval_constant;
            if (limitFrequency)
                limitFrequency->SetItemIndex(saved_limit_frequency);
            saved_archiving_mode = -1;
            storage->ComboBox_EventArchiving->SetEnabled(true);
            storage->VrNumEdit_IntervalConstant->SetEnabled(true);
            if (limitFrequency)
                limitFrequency->SetEnabled(true);
            storage->ComboBox_EventArchivingChange(storage->ComboBox_EventArchiving);
        }
        for (TControl* c : warnControls)
            c->SetVisible(true);
        const bool frequencyDependent = newMode && newMode->HasFrequencyDependentGuideValue();
        memo->ShowUserLimits(selectable && !frequencyDependent);
        if (selectable) {
            if (frequencyDependent) {
                // A single fixed limit per axis cannot stand in for a value that varies with
                // frequency, so the option is hidden and unticked as well.
                memo->CheckBox_UserLimitValues->SetChecked(false);
            } else if (newMode != previous) {
                // Only a real change of mode presets the limits; choosing the same mode again
                // keeps what the user typed.
                memo->CheckBox_UserLimitValues->SetChecked(false);
                const double gx = static_cast<double>(newMode->GetGuideValue(0, 9));
                const double gy = static_cast<double>(newMode->GetGuideValue(1, 9));
                const double gz = static_cast<double>(newMode->GetGuideValue(2, 9));
                memo->CheckBox_LimitX->SetChecked(gx > 0);
                memo->VrNumEdit_LimitX->SetValue(gx);
                memo->CheckBox_LimitY->SetChecked(gy > 0);
                memo->VrNumEdit_LimitY->SetValue(gy);
                memo->CheckBox_LimitZ->SetChecked(gz > 0);
                // Without a guide value for Z the edit is prefilled with the Y value while its box
                // stays unticked. With gy = 5 and gz = 0 it shows 5, which counts only once the
                // user ticks Z.
                memo->VrNumEdit_LimitZ->SetValue(gz > 0 ? gz : gy);
            }
        }
    }
    if (selectable) {
        Button_ISO->SetVisible(false);
        SpeedButton_InfDuration->SetVisible(true);
        // Called directly so that the duration is evaluated even if its text has not changed.
        MaskEdit_DurationChange(MaskEdit_Duration);
    }
}

void TForm_Pellam4150::SelectModePictures() {
    // The sensor-placement pictures of the building modes are not part of
    // this window's resources; the common window keeps its own.
    TForm_PellamMulti::SelectModePictures();
}

// ------------------------------------------------------------ storage hooks

void TForm_Pellam4150::StorageChanged(int what) {
    ShowMeasurementInOverview(what);
    if (measurementStorage.empty())
        return;
    const ResultT& first = *measurementStorage.front();
    const bool part2 = first.mode && first.mode->standard == 10;
    const int item = part2 ? 0 : 1;
    // The index is checked against the item count because a report list may hold fewer entries.
    for (TComboBox* box : {ComboBox_ReportTree1, ComboBox_ReportTree2})
        if (box && item < box->Items()->Count())
            box->SetItemIndex(item);
    if (GroupBox_Report_Storage)
        GroupBox_Report_Storage->SetCaption(
            part2 ? MultiTr(" Berichtsdruck fuer Gesamtbeurteilung ")
                  : MultiTr(" Berichtsdruck fuer markiertes Ereignis "));
}

void TForm_Pellam4150::FocusStoredResult(ResultT* result) {
    PlaceCursorOnResult(result);
}

// Gives 0 for an invalid axis or a missing channel; RateTotalValue passes the result straight on
// as the frequency for the guide value.
double TForm_Pellam4150::AxisMaxFrequency(int axis) const {
    // The channel keeps the dominant frequency of its latest maximum.
    if (axis < 0 || axis > 2 || axis_channels[axis] == nullptr)
        return 0;
    return axis_channels[axis]->ResultValues[2];
}
