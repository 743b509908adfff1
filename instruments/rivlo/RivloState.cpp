// The recorder's running and stopped look and its overall limit state: one
// alarm and one warning flag over the channels that report their limits,
// storage when those flags change, and the state handed to the recorder's
// event reporters.
#include "RivloForm.h"

#include "FrameOutputRvl.h"
#include "RivloAlarmFrame.h"
#include "RivloChannel.h"

#include <vector>

namespace {

using rivlo::T;

// The flag of one level over the channels reporting it.
bool CombineLevel(const std::vector<TForm_Rivlo::ChannelLimitsT>& channels, bool orLogic,
                  bool TForm_Rivlo::ChannelLimitsT::*reported,
                  bool TForm_Rivlo::ChannelLimitsT::*exceeded) {
    bool any = false;
    bool all = true;
    bool reporting = false;
    for (const auto& channel : channels) {
        if (!(channel.*reported))
            continue;
        reporting = true;
        any = any || channel.*exceeded;
        all = all && channel.*exceeded;
    }
    // "UND" over no reporting channel would be vacuously true and raise a
    // standing alarm nobody asked for.
    return orLogic ? any : reporting && all;
}

} // namespace

// ---------------------------------------------------------------- look

void TForm_Rivlo::ShowStarted() {
    if (VrPowerButton_Start) {
        VrPowerButton_Start->SetCaption(T("Stop"));
        VrPowerButton_Start->SetActive(true);
    }
    // Once started, the data may be exported, also after stopping.
    if (BitBtn_Copy)
        BitBtn_Copy->SetEnabled(true);
    if (Frame_Output)
        Frame_Output->ActivateOutputs(GetOverallState());
    for (auto& channel : AnalogChannels)
        if (channel && channel->IsShown())
            channel->ShowStarted();
}

void TForm_Rivlo::ShowStopped() {
    if (VrPowerButton_Start) {
        VrPowerButton_Start->SetCaption(T("Start"));
        VrPowerButton_Start->SetActive(SwitchedOn);
    }
    if (TimerPanel1)
        TimerPanel1->SetVisible(false);
    if (Frame_Output)
        Frame_Output->DeactivateOutputs();
    for (auto& channel : AnalogChannels)
        if (channel)
            channel->ShowStopped();
}

// ---------------------------------------------------------------- overall state

TForm_Rivlo::OverallFlagsT TForm_Rivlo::CombineLimits(const std::vector<ChannelLimitsT>& channels,
                                                      bool orLogic) {
    return {CombineLevel(channels, orLogic, &ChannelLimitsT::alarmReported,
                         &ChannelLimitsT::alarmExceeded),
            CombineLevel(channels, orLogic, &ChannelLimitsT::warningReported,
                         &ChannelLimitsT::warningExceeded)};
}

std::vector<TForm_Rivlo::ChannelLimitsT> TForm_Rivlo::ChannelLimits() const {
    std::vector<ChannelLimitsT> limits;
    for (const auto& channel : AnalogChannels) {
        if (!channel || !channel->IsShown() || !channel->AlarmFrame)
            continue;
        const TFrame_Alarm& frame = *channel->AlarmFrame;
        ChannelLimitsT l;
        l.alarmReported = frame.CheckBox_AlarmMessages && frame.CheckBox_AlarmMessages->Checked();
        l.warningReported =
            frame.CheckBox_WarningMessages && frame.CheckBox_WarningMessages->Checked();
        l.alarmExceeded = frame.Alarm.Exceeded;
        l.warningExceeded = frame.Warning.Exceeded;
        limits.push_back(l);
    }
    return limits;
}

bool TForm_Rivlo::OrLogic() const {
    return RadioButton_AlarmOr == nullptr || RadioButton_AlarmOr->Checked();
}

int TForm_Rivlo::GetOverallState() const {
    const OverallFlagsT flags = RememberedFlags();
    return flags.alarm ? 2 : flags.warning ? 1 : 0;
}

void TForm_Rivlo::UpdateOverallState() {
    const OverallFlagsT before = RememberedFlags();
    const OverallFlagsT after = CombineLimits(ChannelLimits(), OrLogic());
    AlarmMemory[kAlarmChanged] = after.alarm != before.alarm;
    AlarmMemory[kWarningChanged] = after.warning != before.warning;

    // While the blocking timer runs the panel refuses, and the edge is lost.
    StoreOnFlagChange(before.alarm, before.warning, after.alarm, after.warning);

    AlarmMemory[kRememberedAlarm] = after.alarm;
    AlarmMemory[kRememberedWarning] = after.warning;
}

void TForm_Rivlo::OverallState() {
    if (Frame_Output)
        Frame_Output->SendState(UnicodeString(), GetOverallState());
    UpdateStatistics();
}

// ---------------------------------------------------------------- reporters page

void TForm_Rivlo::SetupOutputs() {
    // The page and its frame are made once, with the window.
    if (!Frame_Output)
        CreateOutputPage();
}
