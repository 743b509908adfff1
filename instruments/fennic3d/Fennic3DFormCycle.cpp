// The measuring cycle of the 3D analyzer window: start and stop, one
// acquisition cycle of the manager, the data handler of the endpoints, the
// limit state for the event reporters and the automatic storage, and the
// record for a remote controller.
#include "Fennic3DForm.h"
#include "FennicFrameBearing.h"

#include "Fennic3DChannel.h"
#include "Fennic3DFrameChart.h"
#include "Fennic3DFrameCursor.h"
#include "Fennic3DFrameSignal.h"
#include "FennicChainWrappers.h"
#include "Fennic3DFrameExport.h"
#include "FennicSignalFrames.h"
#include "OutputGeneric.h"
#include "RemoteDataArea.h"
#include "SysUtils.h"
#include "VAZEndpoint.h"
#include "WallClockMemory.h"

#include <cfenv>
#include <complex>
#include <cstdint>
#include <cstring>
#include <vector>

using fennic3d::T;

namespace {

// Output kind of the e-mail reporters.
constexpr int kMailOutput = 1;
// Output states sent: a limit curve is violated, or not.
constexpr int kStateViolated = 2;
constexpr int kStateClear = 0;

// Kind and sub-kind of the remote record: float columns of a spectrum.
constexpr std::int32_t kRecordKind = 4;
constexpr std::int32_t kRecordSubKind = 2;

TFrame_ExportFyx* ExportFrameOf(TFrame* frame) {
    return dynamic_cast<TFrame_ExportFyx*>(frame);
}

bool IsTicked(const TCheckBox* box) {
    return box && box->Checked();
}

// The speed vector writes (speed, 0) records; the zeros are not speeds.
double MeanOfSpeedRecords(const std::complex<double>* records, unsigned count) {
    double sum = 0.0;
    for (unsigned i = 0; i < count; ++i)
        sum += records[i].real();
    return sum / static_cast<double>(count);
}

} // namespace

// ---------------------------------------------------------------- start permission

bool TForm_Fennic3D::UpdateStartEnabled() {
    return UpdateStartAllowed();
}

bool TForm_Fennic3D::SignalPagesValid() const {
    return !Frame_Signals || Frame_Signals->SignalsValid();
}

bool TForm_Fennic3D::UpdateStartAllowed() {
    bool allowed = fftSettingsValid;
    allowed = allowed && SignalPagesValid();
    if (VrPowerButton1)
        VrPowerButton1->SetEnabled(allowed);
    return allowed;
}

// ---------------------------------------------------------------- start and stop

int TForm_Fennic3D::SwitchOn() {
    // Overflows and invalid operations in the chains give infinities and
    // NaNs, never traps.
    fedisableexcept(FE_ALL_EXCEPT);
    if (!UpdateStartAllowed()) {
        if (VrPowerButton1)
            VrPowerButton1->SetActive(SwitchedOn);
        return 0;
    }
    if (SwitchedOn)
        SwitchOff();
    UpdateDisplayResolution();
    startTime = wallClock ? static_cast<double>(wallClock->now()) : static_cast<double>(Now());
    spectrumTime = 0.0;
    ResetViews();
    BuildTriggerChain();
    InitMeasuringTime();
    Fennic3DChannel* channel = Channel();
    ApplyBearingBandToChannel(); // B: the chain is built with the frame's band
    if (!settling && channel) {
        channel->PrepareStart();
        if (chartFrame) // W
            chartFrame->ResetWaterfall();
    }
    UpdateSpeedChain();
    if (mode == 1 && bearingFrame) // B
        bearingFrame->TakeMeasuredSpeed();
    UpdateRectifierFactor();
    SwitchedOn = true;
    SendOnOffNotification();
    ShowRunning();
    currentLevel = 0.0;
    UpdateLevelDisplay();
    outputStateSent = false;
    SendOutputState();
    if (TFrame_ExportFyx* frame = ExportFrameOf(exportFrame))
        frame->UpdateStorageTimer();
    displayCycle = 0;
    if (channel)
        channel->History.ClearFresh();
    return 0;
}

int TForm_Fennic3D::SwitchOff() {
    if (!SwitchedOn)
        return 0;
    SwitchedOn = false;
    SendOnOffNotification();
    if (Fennic3DChannel* channel = Channel())
        channel->DetachEndpoints();
    DetachSpeedChain();
    DetachEndpoint(digitalLevelEndpoint);
    // The engine may free the trigger with the chains it ended.
    triggerModule = nullptr;
    settling = false;
    ShowStopped();
    UpdateLevelDisplay();
    if (TFrame_ExportFyx* frame = ExportFrameOf(exportFrame))
        frame->StopStorageTimer();
    displayCycle = 0;
    return 0;
}

void TForm_Fennic3D::ResetViews() {
    if (Fennic3DChannel* channel = Channel())
        channel->ClearResults();
    if (chartFrame) // W
        chartFrame->ClearWaterfall();
    // C: both cursor panels start afresh (the spectrum cursor first)
    if (cursor2DFrame)
        cursor2DFrame->Reset();
    if (cursor3DFrame)
        cursor3DFrame->Reset();
}

void TForm_Fennic3D::InitMeasuringTime() {
    MeasuringTime = 0.0;
    MaxMeasuringTime = measuringDuration;
    if (triggerMode != 0 && TimerPanel1)
        MaxMeasuringTime += TimerPanel1->RemainingTime;
}

void TForm_Fennic3D::UpdateRectifierFactor() {
    // A rectified envelope has 2/pi of the Hilbert envelope's amplitude.
    const Fennic3DChannel* channel = Channel();
    // B: the bearing frame's choice once it exists.
    const bool rectify = bearingFrame ? bearingFrame->IsRectifying()
                                      : channel && channel->EnvelopeRectify;
    rectifierFactor = mode == 1 && rectify ? 1.5707963267948966 : 1.0;
}

void TForm_Fennic3D::ShowRunning() {
    if (VrPowerButton1) {
        VrPowerButton1->SetCaption(T("Stop"));
        VrPowerButton1->SetActive(SwitchedOn);
    }
    if (Fennic3DChannel* channel = Channel())
        channel->ShowRunning();
    for (const OutputInfo& info : usedOutputs)
        if (info.Output)
            info.Output->Activate();
}

void TForm_Fennic3D::ShowStopped() {
    if (VrPowerButton1) {
        VrPowerButton1->SetCaption(T("Start"));
        VrPowerButton1->SetActive(SwitchedOn);
    }
    if (TimerPanel1)
        TimerPanel1->Hide();
    for (const OutputInfo& info : usedOutputs)
        if (info.Output)
            info.Output->Deactivate();
}

// ---------------------------------------------------------------- the acquisition cycle

bool TForm_Fennic3D::Synchronize() {
    return SynchronizeCycle() == 0;
}

int TForm_Fennic3D::SynchronizeCycle() {
    if (!SwitchedOn)
        return 0;
    Fennic3DChannel* channel = Channel();
    if (!TForm_VAZInstrument::Synchronize()) {
        if (channel)
            channel->History.ResetStatus();
        return 0;
    }

    // Settling of the analog trigger's level chain; a chain that needs no
    // time arms at the first cycle.
    const bool analog = !(RadioButton_digital && RadioButton_digital->Checked());
    if (triggerMode != 0 && analog && TimerPanel1 &&
        (TimerPanel1->RemainingTime > 0.0 || settling)) {
        if (TimerPanel1->RemainingTime > 0.0)
            TimerPanel1->Clock(FrameRate > 0.0f ? 1.0 / FrameRate : TimerPanel1->RemainingTime);
        if (TimerPanel1->RemainingTime > 0.0) {
            UpdateLevelDisplay();
            return 0;
        }
        settling = false;
        if (channel && triggerChannel == 0) {
            channel->BuildTriggerChain();
            channel->PrepareStart();
        }
        if (chartFrame) // W
            chartFrame->ResetWaterfall();
    }

    if (!channel || !channel->Initialised)
        return 0;
    if (++displayCycle >= FramesPerNumericUpdate)
        displayCycle = 0;
    if (displayCycle == 0)
        UpdateLevelDisplay();

    if (channel->NewData) {
        if (!Throttled)
            RedrawViews();
        // C: the cursor panels show the new values
        if (cursor2DFrame)
            cursor2DFrame->UpdateTexts();
        if (cursor3DFrame)
            cursor3DFrame->UpdateTexts();
        channel->UpdateAfterCycle();
        if (peakListActive && PxDataGrid_PeakList)
            PxDataGrid_PeakList->Invalidate();
        UpdateLevelDisplay();
        CheckLimitReporting();
        if (triggerMode != 0)
            if (TFrame_ExportFyx* frame = ExportFrameOf(exportFrame);
                frame && frame->GetStorageMethod() == StorageMethod::Trigger)
                frame->TriggerStorage();
        if (triggerMode == 2)
            SwitchOff();
    }
    channel->NewData = false;
    channel->History.ClearFresh();
    return 0;
}

void TForm_Fennic3D::AdvanceSpectrumTime() {
    spectrumTime += hopTime;
}

void TForm_Fennic3D::RedrawViews() {
    // The 2D spectrum is drawn whatever else exists; the waterfall, markers
    // and bearing marks come with the next stage.
    Fennic3DChannel* channel = Channel();
    if (!channel || !channel->Initialised)
        return;
    channel->UpdateSpectrumSeries();
    // The hidden waterfall is drawn when it is shown again.
    if (chartFrame && view3D) // W
        chartFrame->Redraw();
    if (IsTicked(CheckBox_YLockAutoscale) && channel->HasLastEntry())
        AutoScaleAmplitudeAxis();
    UpdateAllMarkers(true); // L
    if (bearingFrame) // B
        bearingFrame->UpdateAllMarkers(true);
}

// ---------------------------------------------------------------- endpoint data

int TForm_Fennic3D::ProcessEndpointData(VAZEndpoint* endpoint) {
    if (!endpoint)
        return -100;
    if (Fennic3DChannel* channel = Channel())
        channel->ProcessData(endpoint);
    if (endpoint == speedEndpoint) {
        unsigned count = 0;
        const auto* records = static_cast<const std::complex<double>*>(
            endpoint->GetOutBuffer(VAZ_DT_COMPLEX_DOUBLE, count));
        if (records && count > 0)
            speed = MeanOfSpeedRecords(records, count);
    }
    TakeMeasuredSpeed(); // L
    if (bearingFrame) // B
        bearingFrame->UpdateSpeed();
    if (endpoint != digitalLevelEndpoint)
        return 0;
    unsigned count = 0;
    const auto* words =
        static_cast<const std::uint16_t*>(endpoint->GetOutBuffer(VAZ_DT_DIGITAL, count));
    if (!words || count == 0)
        return -105;
    bool set = false;
    for (unsigned i = 0; i < count && !set; ++i)
        set = words[i] != 0;
    currentLevel = set ? 1.0 : 0.0;
    return 0;
}

// ---------------------------------------------------------------- limit reporting

void TForm_Fennic3D::CheckLimitReporting() {
    if (!limitsOn)
        return;
    const bool report = IsTicked(CheckBox_CheckLimits);
    TFrame_ExportFyx* frame = ExportFrameOf(exportFrame);
    const int method = frame ? frame->GetStorageMethod() : StorageMethod::Manual;
    const bool autoExport = method == StorageMethod::LimitCrossing ||
                            method == StorageMethod::LimitExceeded ||
                            method == StorageMethod::Trigger;
    if (!report && !autoExport)
        return;
    Fennic3DChannel* channel = Channel();
    const bool old = limitViolated;
    limitViolated = channel && channel->CheckLimits();
    const bool changed = old != limitViolated;
    if (report) {
        if (limitViolated && IsOutputTypeUsed(kMailOutput))
            ExportAndMail();
        if (changed || !outputStateSent)
            SendLimitStateToOutputs();
    }
    if (autoExport && frame) {
        if (changed && method == StorageMethod::LimitCrossing)
            frame->TriggerStorage();
        else if (limitViolated && method == StorageMethod::LimitExceeded)
            frame->TriggerStorage();
    }
}

void TForm_Fennic3D::ExportAndMail() {
    // The export forgets its last file first and names one only when it
    // was written completely, so a failed write hands nothing over.
    TFrame_ExportFyx* frame = ExportFrameOf(exportFrame);
    if (!frame)
        return;
    frame->Export(3);
    SendFileToMailOutputs(frame->GetLastFileName());
}

void TForm_Fennic3D::SendFileToMailOutputs(const UnicodeString& fileName) {
    if (fileName.IsEmpty() || !FileExists(fileName))
        return;
    TStringList files;
    files.Add(fileName);
    for (const OutputInfo& info : usedOutputs)
        if (info.Output && info.Output->GetType() == kMailOutput)
            info.Output->OutputFiles(&files);
}

void TForm_Fennic3D::SendLimitStateToOutputs() {
    const int state = limitViolated ? kStateViolated : kStateClear;
    for (const OutputInfo& info : usedOutputs)
        if (info.Output)
            info.Output->OutputState(state);
    outputStateSent = true;
}

// ---------------------------------------------------------------- export

int TForm_Fennic3D::ExportData(int code) {
    if (code == 0)
        return WriteRemoteRecord();
    if (code == 1 || code == 2)
        if (TFrame_ExportFyx* frame = ExportFrameOf(exportFrame))
            frame->Export(code);
    return 0;
}

int TForm_Fennic3D::WriteRemoteRecord() {
    // Only the manager's area of command 109 is written.
    if (!RemoteControlMemory)
        return -105;
    Fennic3DChannel* channel = Channel();
    const bool phase = ComboBox_PhaseSize && ComboBox_PhaseSize->ItemIndex() > 0;
    const std::int32_t columns = phase ? 3 : 2;
    long long first = 0;
    const unsigned visible = channel ? channel->VisibleLines(channel->GetShownIndex(), first) : 0;
    std::vector<float> x(visible), amplitude(visible), phases(phase ? visible : 0);
    const unsigned rows =
        visible > 0 ? channel->GetShownSpectrum(x.data(), amplitude.data(),
                                                phase ? phases.data() : nullptr)
                    : 0;
    const std::size_t head = 4 * sizeof(std::int32_t);
    const std::size_t bytes = head + sizeof(float) * static_cast<std::size_t>(columns) * rows;
    if (rows > visible || bytes > RemoteDataAreaSize)
        return -105;

    auto* out = static_cast<char*>(RemoteControlMemory);
    if (rows == 0) {
        const std::int32_t empty[4] = {kRecordKind, kRecordSubKind, columns, 0};
        std::memcpy(out, empty, head);
        return 0;
    }
    const std::int32_t header[4] = {kRecordKind, kRecordSubKind, columns,
                                    static_cast<std::int32_t>(rows)};
    std::memcpy(out, header, head);
    out += head;
    std::memcpy(out, x.data(), sizeof(float) * rows);
    out += sizeof(float) * rows;
    std::memcpy(out, amplitude.data(), sizeof(float) * rows);
    if (phase) {
        out += sizeof(float) * rows;
        std::memcpy(out, phases.data(), sizeof(float) * rows);
    }
    return 0;
}
