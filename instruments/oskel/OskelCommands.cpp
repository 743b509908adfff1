// The oscilloscope's answers to the manager: the one command it handles
// itself, type and variant, input and output lists, notifications, the
// per-cycle step, view expansion, the remote data record and the window
// messages it routes.
#include "OskelForm.h"

#include "InstrumentChannel.h"
#include "InstrumentFormParts.h"
#include "OskelChannel.h"
#include "OskelMemoryDepth.h"
#include "OskelPanels.h"
#include "OskelSignalFrame.h"
#include "OskelTiming.h"
#include "OskelTrigger.h"
#include "OutputGeneric.h"
#include "RemoteDataArea.h"
#include "RemoteInstrument.h"
#include "VAZEndpoint.h"
#include "VAZTrig.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

using oskel::T;

namespace {

// Hands an input notification to all four channels, shown or not.
int ForwardInput(std::array<std::unique_ptr<OskelChannel>, 4>& channels,
                 int (OskelChannel::*notify)(VAZInput*), VAZInput* input) {
    // The handler comes as a member pointer, so one loop serves all notifications. The result is 0
    // whatever the channels answer.
    for (auto& channel : channels)
        if (channel)
            ((*channel).*notify)(input);
    return 0;
}

void SetShown(TControl* control, bool shown) {
    if (control)
        control->SetVisible(shown);
}

void SetTabShown(TTabSheet* page, bool shown) {
    if (page)
        page->SetTabVisible(shown);
}

} // namespace

// ---------------------------------------------------------------- commands

int TForm_Oskel::VirtF(int code, void* arg) {
    // An analyzer this window opened asks whether it runs as spectrum (1) or
    // as transfer function (2).
    if (code == 209) {
        // arg must point to an int that receives the answer; without it the caller gets -100. The
        // answer is 2 only while the FRF button is down. All other codes go to the base class.
        if (!arg)
            return -100;
        *static_cast<int*>(arg) = SpeedButton_FRF && SpeedButton_FRF->Down() ? 2 : 1;
        return 0;
    }
    return TForm_VAZInstrument::VirtF(code, arg);
}

void TForm_Oskel::SetSettingsReadOnly(bool readOnly) {
    const bool enabled = !readOnly;
    // The pages are disabled one by one and the page control itself is left alone, so this does
    // not lock the tabs.
    if (PageControl_Signal)
        for (int i = 0; i < PageControl_Signal->PageCount(); ++i)
            PageControl_Signal->Pages(i)->SetEnabled(enabled);
    // The casts bring the different control classes to one type for the list. Controls that do not
    // exist are skipped.
    for (TControl* control :
         {static_cast<TControl*>(TabSheet_Display), static_cast<TControl*>(Chart1),
          static_cast<TControl*>(TabSheet_Trigger), static_cast<TControl*>(TabSheet_Cursor),
          static_cast<TControl*>(TabSheet_DataTransfer),
          static_cast<TControl*>(TabSheet_Evaluation),
          static_cast<TControl*>(TabSheet_AddedInstruments), static_cast<TControl*>(ReportTree1),
          static_cast<TControl*>(Button_PrinterSettings), static_cast<TControl*>(TabSheet_Output),
          static_cast<TControl*>(Panel_NumChannels)})
        if (control)
            control->SetEnabled(enabled);
}

// ---------------------------------------------------------------- type

int TForm_Oskel::ApplyTypeNumber(unsigned typeNumber) {
    return ActivateInputs(static_cast<int>(typeNumber));
}

int TForm_Oskel::ActivateInputs(int typeNumber) {
    TypeNumber = typeNumber;
    const int code = OskelVariantOf(typeNumber);
    // An unknown type falls back to variant 1 and reports -100 before any control is changed.
    if (code < 0) {
        variant = 1;
        return -100;
    }
    // Set before ApplyVariant, which reads it to decide what is shown.
    variant = code;
    ApplyVariant();
    if (memSizeFrameYt)
        memSizeFrameYt->PresetPosttrigger();
    for (auto& channel : channels)
        if (channel && channel->signalFrame)
            channel->signalFrame->ApplyVariant();
    // Must come before the report tree is filled, because the print job title is taken from the
    // finished caption.
    SetCaption();
    if (ReportTree1) {
        ReportTree1->InstrumentID = typeNumber;
        ReportTree1->PrintJobTitle = Caption();
    }
    // Only the first channel's input is activated here; further ones are activated in
    // Button_AddChannelClick.
    if (channels[0])
        ActivateInput(channels[0]->GetSelection(InputKind::In24));
    return 0;
}

// Variant 2 shows evaluation, statistics and memory depth. The others hide these together with the
// mode page and the FRF button, and variant 0 also goes without report and output.
void TForm_Oskel::ApplyVariant() {
    if (variant == 2) {
        SetTabShown(TabSheet_Evaluation, true);
        SetShown(ComboBox_StatisticMode, true);
        SetShown(Label_Stat, true);
        SetTabShown(TabSheet_MemDepth, true);
        return;
    }
    SetTabShown(TabSheet_Evaluation, false);
    SetShown(ComboBox_StatisticMode, false);
    SetShown(Label_Stat, false);
    SetTabShown(TabSheet_MemDepth, false);
    SetTabShown(TabSheet_Mode, false);
    SetShown(SpeedButton_FRF, false);
    if (variant == 0) {
        SetTabShown(TabSheet_Report, false);
        SetTabShown(TabSheet_Output, false);
    }
}

// ---------------------------------------------------------------- lists

int TForm_Oskel::SetInputList24(const std::vector<VAZInput*>& inputs) {
    // The base class takes the new list first; then each channel is refreshed with the input it
    // already uses.
    TForm_VAZInstrument::SetInputList24(inputs);
    for (auto& channel : channels)
        if (channel)
            channel->InputChanged(channel->ActiveInput());
    return 0;
}

int TForm_Oskel::SetInputList1(const std::vector<VAZInput*>& inputs) {
    TForm_VAZInstrument::SetInputList1(inputs);
    // Of the channels, only the digital one uses this list, for its trigger source box.
    if (digitalChannel && ComboBox_dTriggerSource)
        if (InstrumentInputT* digital = digitalChannel->GetSelection(InputKind::In1))
            digital->UpdateInputBox(ComboBox_dTriggerSource);
    return 0;
}

int TForm_Oskel::SetOutputList(const std::vector<OutputGenericT*>& outputs) {
    // While the window is being destroyed the lists are left alone and -105 is returned.
    if (Destroying)
        return -105;
    TForm_VAZInstrument::SetOutputList(outputs);
    RefillAvailableOutputs(*this, TreeView_Outputs, availableOutputs, availableOutputsNode, 1, 1);
    return 0;
}

int TForm_Oskel::NotifyOutputLoss(const std::vector<OutputGenericT*>& lost) {
    if (Destroying)
        return -105;
    // Only a result of 1 from the base class leads on to the used outputs; any other ends here
    // with 0.
    if (TForm_VAZInstrument::NotifyOutputLoss(lost) != 1)
        return 0;
    // Only the used reporters that are gone are released; the ones still
    // offered stay in use.
    std::list<OutputInfo> gone;
    // Null entries are dropped, and the rest are wrapped because CheckUsedOutputs works on
    // OutputInfo lists.
    for (OutputGenericT* output : lost)
        if (output)
            gone.push_back(OutputInfo{output, nullptr});
    CheckUsedOutputs(gone, usedOutputs);
    return 0;
}

// ---------------------------------------------------------------- notifications

void TForm_Oskel::NotifyFrequencyRange() {
    for (auto& channel : channels)
        if (channel)
            channel->UpdateCorners();
}

int TForm_Oskel::NotifySensorChangeCh(VAZInput* input, int channel) {
    // A channel number outside 0 to 3 is ignored and still answered with 0.
    if (channel >= 0 && channel < 4 && channels[static_cast<std::size_t>(channel)])
        channels[static_cast<std::size_t>(channel)]->NotifySensorChange(input);
    return 0;
}

int TForm_Oskel::NotifyInputDescriptionChange(VAZInput* input) {
    return ForwardInput(channels, &OskelChannel::InputChanged, input);
}

int TForm_Oskel::NotifyOverload(VAZInput* input) {
    return ForwardInput(channels, &OskelChannel::NotifyOverload, input);
}

int TForm_Oskel::NotifyUnderload(VAZInput* input) {
    return ForwardInput(channels, &OskelChannel::NotifyUnderload, input);
}

int TForm_Oskel::NotifyGainChange(VAZInput* input) {
    return ForwardInput(channels, &OskelChannel::NotifyGainChange, input);
}

int TForm_Oskel::NotifyAutoRangeChange(VAZInput* input) {
    return ForwardInput(channels, &OskelChannel::NotifyAutoRangeChange, input);
}

int TForm_Oskel::ReconfigureInput(VAZInput* input) {
    // Shares the channels' handler for a sensor change, but goes to all four instead of one.
    return ForwardInput(channels, &OskelChannel::NotifySensorChange, input);
}

int TForm_Oskel::NotifyChannelValidChange(VAZInput* input) {
    return ForwardInput(channels, &OskelChannel::NotifyChannelValid, input);
}

int TForm_Oskel::NotifyRIClose(TForm_VAZInstrument* remote) {
    TForm_VAZInstrument::NotifyRIClose(remote);
    UpdateTriggerTimingOptions();
    // Asked only after the base class has handled the closing. The 2n option is cleared when no
    // remote instrument is left, while both analyzer buttons are released on every closing.
    const bool anyLeft = RemoteInstruments && RemoteInstruments->GetFirstRI() != nullptr;
    if (!anyLeft && CheckBox_2n)
        CheckBox_2n->SetChecked(false);
    if (SpeedButton_FFT)
        SpeedButton_FFT->SetDown(false);
    if (SpeedButton_FRF)
        SpeedButton_FRF->SetDown(false);
    for (auto& channel : channels)
        if (channel)
            channel->RestoreLabels();
    UpdateChannelButtons();
    return 0;
}

// ---------------------------------------------------------------- cycle

int TForm_Oskel::ProcessEndpointData(VAZEndpoint* endpoint) {
    if (!endpoint)
        return 0;
    // The spectrum is used up here and does not reach the channels. Missing values give -105 and
    // an empty block gives 0; both keep the last dominant frequency.
    if (endpoint == frequencyEndpoint) {
        unsigned count = 0;
        const auto* values = static_cast<const float*>(endpoint->GetOutBuffer(VAZ_DT_FLOAT, count));
        if (!values)
            return -105;
        if (count == 0)
            return 0;
        const auto peak = std::max_element(values, values + count) - values;
        dominantFrequency =
            static_cast<float>(static_cast<double>(peak) * endpoint->GetFreqAccuracy());
        return 0;
    }
    if (digitalChannel)
        digitalChannel->ProcessEndpointData(endpoint);
    // Index order matters: the last shown channel starts the redraw and evaluation shared by all,
    // so the others must have been offered the endpoint before it. The limit of 4 guards the
    // array.
    for (int i = 0; i < channelCount && i < 4; ++i)
        if (channels[static_cast<std::size_t>(i)])
            channels[static_cast<std::size_t>(i)]->ProcessEndpointData(endpoint);
    return 0;
}

bool TForm_Oskel::Synchronize() {
    if (!SwitchedOn)
        return false;
    // Nothing below runs unless the base class has synchronised in this cycle.
    if (!TForm_VAZInstrument::Synchronize())
        return false;
    synchronised = true;
    if (TimerPanel1) {
        // Advances the countdown by one frame, 0.04 s at 25 frames per second. The trigger is held
        // back until the remaining time is used up.
        TimerPanel1->Clock(1.0 / static_cast<double>(FrameRate));
        settled = TimerPanel1->RemainingTime <= 0.0;
    }

    // Runs once per start: as soon as the trigger channel is armed, later cycles skip it.
    if (triggerChannel && !triggerChannel->armed && synchronised && settled) {
        const bool onePerFrame =
            CheckBox_OneTriggerPerFrame && CheckBox_OneTriggerPerFrame->Checked();
        triggerChannel->Connect(
            oskel::TriggerDeadTime(posttriggerTime, onePerFrame, static_cast<double>(FrameRate)));
        // In trigger mode 2 the module gets a count of 1, in the others -1.
        if (triggerChannel->triggerModule)
            triggerChannel->triggerModule->SetTriggerCount(triggerMode == 2 ? 1 : -1);
        // The gates follow the trigger's own connection, and only shown channels get one.
        for (int i = 0; i < channelCount && i < 4; ++i)
            if (channels[static_cast<std::size_t>(i)])
                channels[static_cast<std::size_t>(i)]->ConnectGate();
    }

    // Comes before StartCycle below, while the channels' counts still describe the cycle that is
    // ending.
    UpdateDisplay();

    ++cycleCounter;
    // With 5 frames per update the counter returns to 0 on every fifth cycle, and the trigger
    // status is refreshed then. The lower bound of 1 turns zero or negative settings into a
    // refresh in every cycle.
    if (cycleCounter >= std::max(1, FramesPerNumericUpdate))
        cycleCounter = 0;
    if (cycleCounter == 0 && triggerChannel)
        triggerChannel->RefreshStatus();

    for (int i = 0; i < channelCount && i < 4; ++i)
        if (channels[static_cast<std::size_t>(i)])
            channels[static_cast<std::size_t>(i)]->StartCycle();
    return true;
}

int TForm_Oskel::SwitchOnExt(int /*reason*/) {
    // Does nothing while the power button is disabled, so a request from outside cannot do more
    // than the user could. The result is 0 in both cases.
    if (VrPowerButton1 && VrPowerButton1->Enabled())
        SwitchOn();
    return 0;
}

// ---------------------------------------------------------------- remote data

std::size_t TForm_Oskel::TimeSignalRecordBytes(std::size_t n, std::size_t rows) {
    // Three rows of 1000 values need 12000 bytes after the header.
    return kRemoteHeaderBytes + sizeof(float) * n * rows;
}

// Writes one record into the shared memory: kind 0 holds the displayed time signals, kind 4 the
// orbit results. Other kinds write nothing and return 0. Without the memory the result is -105.
int TForm_Oskel::ExportData(int kind) {
    if (!RemoteControlMemory)
        return -105;
    auto* area = static_cast<unsigned char*>(RemoteControlMemory);
    if (kind == 0) {
        OskelChannel* first = channels[0].get();
        if (!first)
            return 0;
        // The first channel sets the row length for all rows; the smaller of its count and its
        // buffer size is used, so no read passes the end.
        const std::size_t n =
            std::min(static_cast<std::size_t>(std::max(0, first->displayCount)),
                     first->displayBuffer.size());
        const int shown = std::clamp(channelCount, 1, 4);
        // One row more than channels, because the first row holds the times.
        const std::size_t rows = static_cast<std::size_t>(shown) + 1;
        // A record that does not fit is not written at all, not even its header, and the result is
        // still 0.
        if (TimeSignalRecordBytes(n, rows) > RemoteDataAreaSize)
            return 0;

        const std::int32_t head[4] = {4, 2, static_cast<std::int32_t>(rows),
                                      static_cast<std::int32_t>(n)};
        // Written before the test for an empty display, so a record without values still has a
        // header with a count of 0.
        std::memcpy(area, head, sizeof head);
        std::vector<float> row(n, 0.0f);
        // Times accumulate in single precision, as the receiver reads them.
        float t = static_cast<float>(first->displayStartTime);
        const auto step = static_cast<float>(sampleIntervalMs);
        for (std::size_t i = 0; i < n; ++i) {
            row[i] = t;
            t += step;
        }
        if (n == 0)
            return 0;
        unsigned char* out = area + kRemoteHeaderBytes;
        std::memcpy(out, row.data(), sizeof(float) * n);
        for (int c = 0; c < shown; ++c) {
            out += sizeof(float) * n;
            // Cleared for each channel, because the row still holds the times or the channel
            // before. A missing channel gives a row of zeros, and one with 800 of 1000 values ends
            // in 200 zeros.
            std::fill(row.begin(), row.end(), 0.0f);
            if (OskelChannel* channel = channels[static_cast<std::size_t>(c)].get()) {
                // The display buffer is unscaled, so the export applies the same factor as the
                // drawing, including unit and inversion.
                const double scale = channel->DisplayScale();
                const std::size_t have =
                    std::min({n, channel->displayBuffer.size(),
                              static_cast<std::size_t>(std::max(0, channel->displayCount))});
                for (std::size_t i = 0; i < have; ++i)
                    row[i] = static_cast<float>(channel->displayBuffer[i] * scale);
            }
            std::memcpy(out, row.data(), sizeof(float) * n);
        }
        return 0;
    }
    if (kind == 4) {
        const std::size_t bytes = kRemoteHeaderBytes + sizeof(double) * kOrbitResults;
        if (bytes > RemoteDataAreaSize)
            return 0;
        // Starts as zeros, which are sent as they are when there is no orbit evaluation frame.
        double results[kOrbitResults] = {};
        if (evalOrbitFrame)
            evalOrbitFrame->GetResults(results, static_cast<int>(kOrbitResults));
        const std::int32_t head[4] = {5, 2, 1, static_cast<std::int32_t>(kOrbitResults)};
        std::memcpy(area, head, sizeof head);
        std::memcpy(area + kRemoteHeaderBytes, results, sizeof results);
        return 0;
    }
    return 0;
}

// ---------------------------------------------------------------- view

int TForm_Oskel::ExpandView() {
    if (Expanded)
        return 0;
    // The window, its minimum height and the control panel all grow by this one amount, which
    // CompressView takes off again. Without the settings pages it is 0.
    const int grow = PageControl_Settings ? PageControl_Settings->Height() : 0;
    if (Button_Settings)
        Button_Settings->SetCaption(T("<< Nur Anzeige"));
    if (PageControl_Settings)
        PageControl_Settings->SetVisible(true);
    SetShown(Shape_CopyrightLine, false);
    SetClientHeight(ClientHeight() + grow);
    Constraints.MinHeight += grow;
    if (Panel_Controls)
        Panel_Controls->SetHeight(Panel_Controls->Height() + grow);
    if (PageControl_Settings) {
        // Top, then bottom: this re-runs the layout of the control panel.
        PageControl_Settings->SetAlign(alTop);
        PageControl_Settings->SetAlign(alBottom);
    }
    if (Chart1)
        Chart1->Invalidate();
    Invalidate();
    Expanded = true;
    return 0;
}

int TForm_Oskel::CompressView() {
    if (!Expanded)
        return 0;
    const int shrink = PageControl_Settings ? PageControl_Settings->Height() : 0;
    if (Button_Settings)
        Button_Settings->SetCaption(T("Erweitert >>"));
    if (PageControl_Settings)
        PageControl_Settings->SetVisible(false);
    SetShown(Shape_CopyrightLine, true);
    if (Panel_Controls)
        Panel_Controls->SetHeight(std::max(0, Panel_Controls->Height() - shrink));
    // The minimum height must drop before the client height, otherwise the old limit would stop
    // the window from shrinking. ExpandView goes the other way round.
    Constraints.MinHeight = std::max(0, Constraints.MinHeight - shrink);
    SetClientHeight(std::max(0, ClientHeight() - shrink));
    if (Shape_CopyrightLine && Panel_Copyright)
        Shape_CopyrightLine->SetTop(Panel_Copyright->Top() - Shape_CopyrightLine->Height());
    if (Chart1)
        Chart1->Invalidate();
    Invalidate();
    Expanded = false;
    return 0;
}

// ---------------------------------------------------------------- brand

int TForm_Oskel::ApplyCompany(int brand) {
    // A negative brand leaves the present logo, texts and colours in place.
    if (brand < 0)
        return 0;
    const auto b = static_cast<unsigned>(brand);
    if (Image_Brannok)
        GetCompanyLogo(b, Image_Brannok);
    const TColor colour = GetCompanyColor(b);
    if (Label_Copyright) {
        Label_Copyright->SetCaption(GetCompanyCopyright(b, 2004));
        Label_Copyright->Alignment = taRightJustify;
        Label_Copyright->Font().Color = colour;
    }
    if (VrWebLabel1) {
        VrWebLabel1->SetAlign(alClient);
        VrWebLabel1->SetCaption(GetCompanyWebAddress(b));
        VrWebLabel1->URL = GetCompanyURL(b);
        VrWebLabel1->Font().Color = colour;
        // Same colour as the normal font, so the link does not change colour under the mouse.
        VrWebLabel1->HotFont.Color = colour;
    }
    // Laid out last, when the logo and the texts have their new content.
    LayOutBrandFooterOf(*this, Image_Brannok);
    return 0;
}

// ---------------------------------------------------------------- messages

void TForm_Oskel::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (msg) {
    case WM_MOVE:
        // The first analyzer opened from here follows the window.
        if (Active() && RemoteInstruments)
            if (TForm_VAZInstrument* first = RemoteInstruments->GetFirstRI())
                first->AlignToInstrument(this);
        TForm_VAZInstrument::Dispatch(msg, wParam, lParam, result);
        return;
    case WM_COPYDATA:
    case WM_EXITSIZEMOVE: {
        // ProcessMessage works on this local copy, so its result has to be handed back by hand.
        // These two messages are not passed to the base class from here.
        TMessage message{msg, wParam, lParam, 0};
        ProcessMessage(message);
        result = message.Result;
        return;
    }
    default:
        TForm_VAZInstrument::Dispatch(msg, wParam, lParam, result);
    }
}
