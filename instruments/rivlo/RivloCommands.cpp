// The recorder's overrides of the base operations the manager drives it by:
// localisation, type and edition, input and output lists, notifications,
// start and stop, the per-cycle step, view expansion and the remote data
// block.
#include "RivloForm.h"

#include "DateUtils.h"
#include "InstrumentChannel.h"
#include "InstrumentFormParts.h"
#include "RemoteDataArea.h"
#include "RivloChannel.h"
#include "RivloDChannel.h"
#include "RivloFrames.h"
#include "FrameOutputRvl.h"
#include "RivloSignalFrame.h"
#include "TreeList.h"
#include "WallClockMemory.h"

#include <algorithm>
#include <array>
#include <fenv.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

using rivlo::T;

// Words of the remote column block before the columns.
constexpr std::size_t kRemoteHeaderBytes = 16;

// A channel's values on the times from + i * step, in its display unit; the
// count it could fill. A channel without that service fills none.
template <class Channel>
std::size_t ExportColumn(Channel& channel, double* column, std::size_t count, double from,
                         double step) {
    // The choice is made at compile time, so a channel type without the function still compiles.
    // Its count of 0 brings the row count of the whole block in ExportData down to 0.
    if constexpr (requires { channel.FillExportColumn(column, count, from, step); })
        return channel.FillExportColumn(column, count, from, step);
    else
        return 0;
}

// Runs the operation for every channel, or for every shown one.
template <class Operation>
void EachChannel(std::array<std::unique_ptr<RivloChannelT>, 4>& channels, Operation operation) {
    // Slots may be empty, so each is tested before use. Hidden channels are included here;
    // EachShown leaves them out.
    for (auto& channel : channels)
        if (channel)
            operation(*channel);
}
template <class Operation>
void EachShown(std::array<std::unique_ptr<RivloChannelT>, 4>& channels, Operation operation) {
    for (auto& channel : channels)
        if (channel && channel->IsShown())
            operation(*channel);
}

// Hands an input notification to every channel; the recorder answers 0.
int ForwardInput(std::array<std::unique_ptr<RivloChannelT>, 4>& channels,
                 void (RivloChannelT::*notify)(VAZInput*), VAZInput* input) {
    // Channels are not filtered here, because each one compares the input with its own selection
    // and ignores what does not concern it.
    EachChannel(channels, [notify, input](RivloChannelT& channel) { (channel.*notify)(input); });
    return 0;
}

} // namespace

// The wall-clock time of the manager, or the system's without one.
static TDateTime RecorderNow(TForm_Rivlo* form) {
    return form->CentralWallClock ? form->CentralWallClock->now() : Now();
}

// ---------------------------------------------------------------- texts

void TForm_Rivlo::Localize() {
    // The base switches to the instrument language when one is set.
    TForm_VAZInstrument::Localize();
    TranslateComponent(this, PlotterDomain);
    bool anyShown = false;
    for (auto& channel : AnalogChannels)
        anyShown = anyShown || (channel && channel->IsShown());
    // One shown channel is enough to have all existing ones translated, hidden ones included. With
    // none shown, no channel is touched.
    if (anyShown)
        for (auto& channel : AnalogChannels)
            if (channel)
                channel->Localize();

    static const char* const kWords[11] = {"Sensor",    "Signalquelle", "Tachoquelle",   "Hochpass",
                                           "Tiefpass",  "Ordnung",      "Alarmwert",     "Warnwert",
                                           "Messgröße", "Einheit",      "Kennwert Kanal"};
    for (int n = 1; n <= 4; ++n) {
        const UnicodeString k = T(" Kanal ") + IntToStr(n);
        // The names are grouped by word, four channels each: "Hochpass" (w = 3) for channel 2 goes
        // to 4 * 3 + 2 - 1 = 13. The eleven words fill entries 0 to 43, and the general names
        // follow from 44.
        for (int w = 0; w < 11; ++w)
            ReportVariableNames[4 * w + n - 1] = T(kWords[w]) + k;
    }
    static const char* const kTail[6] = {"Datum",      "Zeit",      "Programmversion",
                                         "Messgrafik", "Messdatum", "Messzeit"};
    for (int i = 0; i < 6; ++i)
        ReportVariableNames[44 + i] = T(kTail[i]);

    // The row captions of the statistics table are cell texts, which the
    // translation of the window's components does not reach.
    if (cxTreeList_Statistics) {
        static const char* const kRows[3] = {"Maximum", "Mittel (arithm.)", "Minimum"};
        // The loop is bounded by the table's own row count as well, so a shorter table simply gets
        // fewer captions.
        for (int r = 0; r < 3 && r < cxTreeList_Statistics->Count(); ++r)
            cxTreeList_Statistics->Items(r)->SetValues(0, TcxValue(T(kRows[r])));
    }

    if (ReportTree1)
        ReportTree1->Localize();
    if (Frame_Output)
        Frame_Output->Localize();
}

// ---------------------------------------------------------------- lists

void TForm_Rivlo::SetSettingsReadOnly(bool readOnly) {
    TForm_VAZInstrument::SetSettingsReadOnly(readOnly);
    const bool enabled = !readOnly;
    // The single pages are switched, not the page control, whose own enabled state stays as it is.
    for (TPageControl* pages : {static_cast<TPageControl*>(PageControl_Signal),
                                static_cast<TPageControl*>(PageControl_Alarm),
                                static_cast<TPageControl*>(PageControl_Output)})
        if (pages)
            for (int i = 0; i < pages->PageCount(); ++i)
                pages->Pages(i)->SetEnabled(enabled);
    for (TControl* control :
         {static_cast<TControl*>(RadioButton_AlarmAnd), static_cast<TControl*>(RadioButton_AlarmOr),
          static_cast<TControl*>(TabSheet_Display), static_cast<TControl*>(Chart1),
          static_cast<TControl*>(TabSheet_Cursor), static_cast<TControl*>(TabSheet_DataTransfer),
          static_cast<TControl*>(ReportTree1), static_cast<TControl*>(Button_PrinterSettings),
          static_cast<TControl*>(Panel_NumChannels)})
        if (control)
            control->SetEnabled(enabled);
}

int TForm_Rivlo::SetInputList24(const std::vector<VAZInput*>& inputs) {
    // The base takes the new list first, as the channels refresh their boxes from their input
    // selections afterwards.
    TForm_VAZInstrument::SetInputList24(inputs);
    for (auto& channel : AnalogChannels) {
        if (!channel)
            continue;
        // Passing the channel's own current input makes the notification pass its ownership test,
        // so the status panel and band caption are renewed along with the list.
        if (channel->SignalInput())
            channel->NotifyInputDescriptionChange(channel->SignalInput()->GetCurrentInput());
        if (channel->SignalFrame)
            channel->SignalFrame->ApplyInput(false);
    }
    return 0;
}

int TForm_Rivlo::SetInputList1(const std::vector<VAZInput*>& inputs) {
    TForm_VAZInstrument::SetInputList1(inputs);
    for (auto& channel : AnalogChannels)
        if (channel && channel->SpeedInput() && channel->SignalFrame)
            channel->SpeedInput()->UpdateInputBox(channel->SignalFrame->ComboBox_SpeedInputs);
    if (DigitalChannel && DigitalChannel->Frame)
        DigitalChannel->Frame->RefreshInputs();
    return 0;
}

int TForm_Rivlo::SetOutputList(const std::vector<OutputGenericT*>& outputs) {
    // During destruction neither the base nor the frames are touched any more.
    if (Destroying)
        return -105;
    TForm_VAZInstrument::SetOutputList(outputs);
    if (Frame_Output)
        Frame_Output->SetOutputList(outputs);
    for (auto& channel : AnalogChannels)
        if (channel && channel->OutputFrame)
            channel->OutputFrame->SetOutputList(outputs);
    return 0;
}

void TForm_Rivlo::NotifyFrequencyRange() {
    EachChannel(AnalogChannels, [](RivloChannelT& channel) { channel.UpdateCorners(); });
}

int TForm_Rivlo::NotifyFrameRateChange() {
    // One cycle as a fraction of a day: at 10 cycles per second it is 1 / 864000. It has to be
    // renewed before ApplyTimeRange, and it is the step by which Synchronize advances the axis
    // time.
    FramePeriodDays = 1.0 / (static_cast<double>(FrameRate) * 86400.0);
    ApplyTimeRange();
    return TForm_VAZInstrument::NotifyFrameRateChange();
}

int TForm_Rivlo::NotifyOutputLoss(const std::vector<OutputGenericT*>& lost) {
    if (Destroying)
        return -105;
    TForm_VAZInstrument::NotifyOutputLoss(lost);
    DropLostReporters(lost);
    return 0;
}

int TForm_Rivlo::NotifydBChange(int quantity) {
    bool concerned = false;
    // The loop does not stop at the first hit, since each frame has to receive the change itself.
    // The result only tells whether a restart is due.
    for (auto& channel : AnalogChannels)
        if (channel && channel->SignalFrame && channel->SignalFrame->NotifydBChange(quantity) != 0)
            concerned = true;
    // SwitchOn ends the running recording itself, so a single call restarts it however many
    // channels are concerned.
    if (concerned && SwitchedOn)
        SwitchOn();
    return 0;
}

// ---------------------------------------------------------------- input notifications

int TForm_Rivlo::NotifyInputDescriptionChange(VAZInput* input) {
    return ForwardInput(AnalogChannels, &RivloChannelT::NotifyInputDescriptionChange, input);
}

int TForm_Rivlo::NotifyOverload(VAZInput* input) {
    return ForwardInput(AnalogChannels, &RivloChannelT::NotifyOverload, input);
}

int TForm_Rivlo::NotifyUnderload(VAZInput* input) {
    return ForwardInput(AnalogChannels, &RivloChannelT::NotifyUnderload, input);
}

int TForm_Rivlo::NotifyGainChange(VAZInput* input) {
    return ForwardInput(AnalogChannels, &RivloChannelT::NotifyGainChange, input);
}

int TForm_Rivlo::NotifyAutoRangeChange(VAZInput* input) {
    return ForwardInput(AnalogChannels, &RivloChannelT::NotifyAutoRangeChange, input);
}

int TForm_Rivlo::ReconfigureInput(VAZInput* input) {
    const bool usable = AllChannelsUsable();
    VrPowerButton_Start->SetEnabled(usable);
    // A recording that can no longer go on is ended before the channels change sensor texts,
    // measurands and units.
    if (!usable)
        SwitchOff();
    ForwardInput(AnalogChannels, &RivloChannelT::ReconfigureInput, input);
    return 0;
}

int TForm_Rivlo::NotifyChannelValidChange(VAZInput* input) {
    return ForwardInput(AnalogChannels, &RivloChannelT::NotifyChannelValidChange, input);
}

int TForm_Rivlo::ProcessEndpointData(VAZEndpoint* endpoint) {
    EachShown(AnalogChannels,
              [endpoint](RivloChannelT& channel) { channel.ProcessEndpointData(endpoint); });
    if (DigitalChannel)
        DigitalChannel->ProcessEndpointData(endpoint);
    return 0;
}

int TForm_Rivlo::ApplyCompany(int brand) {
    // Negative numbers leave the footer as it is. They must be turned away before the cast, which
    // would make a huge index out of -1.
    if (brand < 0)
        return 0;
    const auto b = static_cast<unsigned>(brand);
    if (Image_Brannok)
        GetCompanyLogo(b, Image_Brannok);
    if (Label_Copyright) {
        Label_Copyright->SetCaption(GetCompanyCopyright(b, 2004));
        Label_Copyright->Alignment = taRightJustify;
    }
    if (VrWebLabel1) {
        VrWebLabel1->SetAlign(alClient);
        VrWebLabel1->SetCaption(GetCompanyWebAddress(b));
        VrWebLabel1->URL = GetCompanyURL(b);
        const TColor colour = GetCompanyColor(b);
        VrWebLabel1->Font().Color = colour;
        VrWebLabel1->HotFont.Color = colour;
    }
    // The footer is laid out last, when the logo, captions and alignments it has to arrange are
    // set.
    LayOutBrandFooterOf(*this, Image_Brannok);
    return 0;
}

// ---------------------------------------------------------------- start and stop

int TForm_Rivlo::SwitchOn() {
    // Chains may divide by zero on silent inputs; such values are only shown.
    fedisableexcept(FE_ALL_EXCEPT);
    // A restart goes through the full stop, so the channels, the digital channel and the export
    // storage are ended before they start again.
    if (SwitchedOn)
        SwitchOff();
    AlarmMemory.fill(false);
    CycleCounter = 0;
    AxisTimeNow = 0.0;

    double settling = 0.0;
    for (auto& channel : AnalogChannels) {
        if (!channel || !channel->IsShown())
            continue;
        channel->Start(FramePeriodDays);
        // The slowest shown channel decides for all. Its time is read after Start, so that a value
        // set during the start counts.
        settling = std::max(settling, channel->SettlingTime);
    }
    const TDateTime now = RecorderNow(this);
    StartTime = now - settling / 86400.0;
    // Axis times are in days, so 10 s of settling start the axis at about -0.000116. With no
    // settling time both values are already final; otherwise Synchronize sets them anew when
    // settling ends.
    AxisTimeNow = -settling / 86400.0;
    StartWallClock(StartTime);

    if (DigitalChannel)
        DigitalChannel->Start(FramePeriodDays);

    TimerPanel1->Set(settling);
    // The panel must have been set before its remaining time is asked for.
    Settled = TimerPanel1->RemainingTime <= 0.0;
    if (Settled) {
        // Settled at once: the detectors go on now, or no run would ever
        // record the value the chosen parameter names.
        EachShown(AnalogChannels, [](RivloChannelT& channel) { channel.AttachSecondStage(); });
    }

    MeasuringTime = 0.0;
    // The flag is set before the notification goes out, so that receivers asking for the state
    // find the recorder on.
    SwitchedOn = true;
    SendOnOffNotification();
    // Nothing is stored while the chains settle; in that case Synchronize starts the storage
    // later.
    if (Settled && ExportFrame)
        ExportFrame->StartStorage();

    ShowStarted();
    ApplyTimeRange();
    RefreshSeries();
    SendOutputState();
    // Both click handlers are run as if the boxes had been clicked, after the time range and the
    // series were brought up to date.
    CheckBox_Cursor_ActiveClick(CheckBox_Cursor1_Active);
    CheckBox_Cursor_ActiveClick(CheckBox_Cursor2_Active);
    return 0;
}

int TForm_Rivlo::SwitchOff() {
    // A second stop does nothing, so callers such as ReconfigureInput need not check the state,
    // and the off notification is sent once per recording.
    if (!SwitchedOn)
        return 0;
    SwitchedOn = false;
    SendOnOffNotification();
    EachShown(AnalogChannels, [](RivloChannelT& channel) { channel.Stop(); });
    if (DigitalChannel)
        DigitalChannel->Stop();
    if (ExportFrame)
        ExportFrame->StopStorage();
    ShowStopped();
    CycleCounter = 0;
    // Readouts and statistics come last, when channels and storage have ended.
    UpdateCursorReadouts();
    UpdateStatistics();
    return 0;
}

bool TForm_Rivlo::Synchronize() {
    // Both flags are cleared before the early returns, so a cycle without a recording does not
    // leave old change marks behind.
    CursorChanged = false;
    TimeViewChanged = false;
    if (!SwitchedOn)
        return false;
    if (!TForm_VAZInstrument::Synchronize())
        return false;
    // The countdown advances by one cycle, 0.05 s at a frame rate of 20.
    TimerPanel1->Clock(1.0 / static_cast<double>(FrameRate));

    // This runs once per recording. The second stages are attached, storage starts and the axis
    // restarts at zero; the same cycle then goes on to record the first value at axis time 0.
    if (!Settled && TimerPanel1->RemainingTime <= 0.0) {
        EachShown(AnalogChannels, [](RivloChannelT& channel) { channel.AttachSecondStage(); });
        Settled = true;
        if (ExportFrame)
            ExportFrame->StartStorage();
        StartTime = RecorderNow(this);
        AxisTimeNow = 0.0;
        StartWallClock(StartTime);
    }
    // While settling, the cycle counts as done but records nothing, and the axis time does not
    // advance.
    if (!Settled)
        return true;

    // The counter is 0 once in FramesPerNumericUpdate cycles: with 3 it runs 1, 2, 0. Values of 1
    // or less make it 0 in every cycle.
    CycleCounter = CycleCounter + 1 >= std::max(1, FramesPerNumericUpdate) ? 0 : CycleCounter + 1;
    EachShown(AnalogChannels, [](RivloChannelT& channel) { channel.Synchronize(); });
    if (DigitalChannel)
        DigitalChannel->Synchronize();
    ForgetOldData();
    // Throttling leaves out only the drawing; values are recorded and old ones dropped all the
    // same.
    if (!Throttled)
        UpdateDisplay(false);
    UpdateOverallState();
    // The slower outputs go out only on the counter's zero, and the overall state is worked out
    // before the channels send their values.
    if (CycleCounter == 0) {
        OverallState();
        EachShown(AnalogChannels, [](RivloChannelT& channel) { channel.SendValue(); });
    }
    // The time advances after all the work, so everything in one cycle shares the same axis time.
    AxisTimeNow += FramePeriodDays;
    CheckWallClock(RecorderNow(this));
    return true;
}

// ---------------------------------------------------------------- remote data

int TForm_Rivlo::ExportData(int kind) {
    // Kinds 1 and 2 go to the export frame and any other kind but 0 is ignored. Only kind 0 fills
    // the shared memory, so only it can fail with -105.
    if (kind == 1 || kind == 2) {
        if (ExportFrame)
            ExportFrame->Export(kind == 1 ? 1 : 2);
        return 0;
    }
    if (kind != 0)
        return 0;
    if (!RemoteControlMemory)
        return -105;

    std::vector<RivloChannelT*> shown;
    for (auto& channel : AnalogChannels)
        if (channel && channel->IsShown())
            shown.push_back(channel.get());
    // The extra column is the time, which stands first.
    const std::int32_t columns = static_cast<std::int32_t>(shown.size()) + 1;

    const double tMin = TimeAxis->Minimum();
    const double tMax = TimeAxis->Maximum();
    double wanted = 0.0;
    // A started cycle counts as a whole row: a view of 2.5 cycles asks for 3.
    if (FramePeriodDays > 0.0 && tMax > tMin)
        wanted = std::ceil((tMax - tMin) / FramePeriodDays);
    // The rows that fit into the area behind the header.
    const double fitting =
        static_cast<double>((RemoteDataAreaSize - kRemoteHeaderBytes) /
                            (sizeof(double) * static_cast<std::size_t>(columns)));
    // The smaller count is chosen as a floating-point number and only then converted, since
    // converting an infinite value is undefined. An area of 1616 bytes with two columns holds
    // (1616 - 16) / 16 = 100 rows.
    const std::size_t rows =
        std::isfinite(wanted) ? static_cast<std::size_t>(std::min(wanted, fitting)) : 0;

    std::vector<std::vector<double>> data(static_cast<std::size_t>(columns),
                                          std::vector<double>(rows, 0.0));
    // The axis counts in days, the remote block in seconds.
    for (std::size_t i = 0; i < rows; ++i)
        data[0][i] = (static_cast<double>(i) * FramePeriodDays + tMin) * 86400.0;
    // The shortest column sets the row count, so no row holds a time without a value from every
    // shown channel. With no channel shown, the time column alone keeps all rows.
    std::size_t n = rows;
    for (std::size_t j = 0; j < shown.size(); ++j)
        n = std::min(n, ExportColumn(*shown[j], data[j + 1].data(), rows, tMin, FramePeriodDays));

    auto* area = static_cast<unsigned char*>(RemoteControlMemory);
    // Four 32-bit words make up the 16 header bytes; the last two are the column count and the
    // rows really filled, not those asked for.
    const std::int32_t head[4] = {5, 2, columns, static_cast<std::int32_t>(n)};
    std::memcpy(area, head, sizeof head);
    // Columns follow each other without gaps, each n values long: with 100 rows the second one
    // starts at 16 + 800 = 816. A reader therefore needs the row count from the header to find
    // them.
    for (std::size_t j = 0; j < data.size(); ++j)
        if (n > 0)
            std::memcpy(area + kRemoteHeaderBytes + sizeof(double) * n * j, data[j].data(),
                        sizeof(double) * n);
    return 0;
}

// ---------------------------------------------------------------- view

int TForm_Rivlo::ExpandView() {
    // A second call would add the settings' height to the window again.
    if (Expanded)
        return 0;
    const int grow = PageControl_Settings->Height();
    Button_Settings->SetCaption(T("<< Nur Anzeige"));
    PageControl_Settings->SetVisible(true);
    // The minimum grows by the same amount as the window, so the expanded view cannot be pulled
    // smaller than its settings need.
    Constraints.MinHeight += grow;
    SetClientHeight(ClientHeight() + grow);
    Panel_Controls->SetHeight(Panel_Controls->Height() + grow);
    // The page control is aligned only once the panel has grown to make room for it.
    PageControl_Settings->SetAlign(alBottom);
    Invalidate();
    Expanded = true;
    return 0;
}

int TForm_Rivlo::CompressView() {
    if (!Expanded)
        return 0;
    // The height is read before anything is changed, so that the same amount is taken from the
    // minimum, the panel and the window.
    const int shrink = PageControl_Settings->Height();
    Button_Settings->SetCaption(T("Erweitert >>"));
    PageControl_Settings->SetVisible(false);
    // The minimum first, or it would hold the window at its expanded height.
    Constraints.MinHeight = std::max(0, Constraints.MinHeight - shrink);
    Panel_Controls->SetHeight(std::max(0, Panel_Controls->Height() - shrink));
    SetClientHeight(std::max(0, ClientHeight() - shrink));
    Invalidate();
    Expanded = false;
    return 0;
}
