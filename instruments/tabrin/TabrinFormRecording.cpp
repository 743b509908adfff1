// The window's recording control: switch-on and -off, the per-cycle step,
// the progress bar, the status bar and the data rate and storage estimate.
// The records themselves are TabrinRecorderT's; the window answers its
// questions about channels, names and free space.
#include "TabrinForm.h"

#include "Dirhelper.h"
#include "ExportFile.h"
#include "Filehelper.h"
#include "Logger.h"
#include "ProcessInfo.h"
#include "SysUtils.h"
#include "TabrinChannel.h"
#include "TabrinOutputFrame.h"
#include "TabrinSignalFrame.h"
#include "VAZDecimator.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"

#include <algorithm>
#include <cfenv>
#include <climits>
#include <cmath>
#include <filesystem>
#include <locale>
#include <sstream>

using tabrin::T;

namespace {

constexpr int kLogInstrument = 2;
constexpr int kLogError = 2;

// Tacho channels deliver 16-bit words (the speed page of signals mode).
bool RecordsTacho(TabrinChannel* ch) { return ch->GetPage() == TabrinChannel::PageSpeed; }

class FormRecordHostT : public TabrinRecordHostT {
public:
    explicit FormRecordHostT(TForm_Tabrin& form) : f(form) {}

    TabrinChannel* Ch(int i) { return f.GetChannel(i); }
    int VisibleChannels() override { return std::clamp(f.GetNumChannels(), 0, TabrinChannelCount); }
    int InstrumentType() override { return f.TypeNumber; }
    double ChannelValue(int c) override { return Ch(c)->Value; }
    bool ChannelAlarmFired(int c) override { return Ch(c)->AlarmFired; }
    bool ChannelAlarmPending(int c) override { return Ch(c)->AlarmPending; }

    std::vector<double> ChannelPreValues(int c) override {
        // All rings are written in step; channel 1's position is where the
        // oldest value of every ring lies.
        TabrinChannel* ch = Ch(c);
        std::vector<double> out;
        const int length = ch->PreLength;
        if (!ch->PreValues || length <= 0)
            return out;
        const int start = ((Ch(0)->PreCount % length) + length) % length;
        out.reserve(static_cast<std::size_t>(length));
        for (int i = 0; i < length; ++i)
            out.push_back(ch->PreValues[(start + i) % length]);
        return out;
    }

    void WriteChannelHeaderKeys(int c, std::string& text, int& lines) override {
        std::ostringstream os;
        os.imbue(std::locale::classic());
        Ch(c)->WriteHeaderKeys(os, "\r\n", lines);
        text += os.str();
    }

    bool ChannelViolation(int c) override { return Ch(c)->Violation; }
    void ChannelScan(int c, int, int count) override {
        if (RecordsTacho(Ch(c)))
            Ch(c)->ScanTachoAlarm(count);
        else
            Ch(c)->ScanSignalAlarm(count);
    }
    int ChannelScanIndex(int c) override { return Ch(c)->ScanIndex; }

    TabrinSignalViewT Scaling(TabrinChannel* ch) {
        TabrinSignalViewT v;
        if (RecordsTacho(ch))
            return v;
        v.factor = (ch->SignalEndpoint ? ch->SignalEndpoint->GetSIMultiplier() : 1.0)
                   * (ch->SignalFrame ? ch->SignalFrame->GetValueFactor() : 1.0);
        v.dB = ch->DecibelDisplay();
        return v;
    }

    TabrinSignalViewT ChannelFrame(int c) override {
        TabrinChannel* ch = Ch(c);
        TabrinSignalViewT v = Scaling(ch);
        v.length = ch->FrameData ? std::max(0, ch->FrameCount) : 0;
        if (RecordsTacho(ch))
            v.tacho = static_cast<const std::int16_t*>(ch->FrameData);
        else
            v.samples = static_cast<const float*>(ch->FrameData);
        return v;
    }

    TabrinSignalViewT ChannelHistory(int c) override {
        TabrinChannel* ch = Ch(c);
        TabrinSignalViewT v = Scaling(ch);
        unsigned size = 0;
        if (RecordsTacho(ch)) {
            if (ch->TachoEndpoint)
                v.tacho = ch->TachoEndpoint->BuildLinearMemory_i(&size);
        } else if (ch->SignalEndpoint) {
            v.samples = ch->SignalEndpoint->BuildLinearMemory_f(&size);
        }
        v.length = (v.tacho || v.samples) ? static_cast<int>(std::min<unsigned>(size, INT_MAX)) : 0;
        return v;
    }

    UnicodeString ResolveFileName(const UnicodeString& name) override { return f.ResolveFileName(name); }
    std::uint64_t FreeBytes() override { return f.freeBytes; }
    void UpdateEstimate() override { f.UpdateEstimate(); }
    long long CurrentFitCount() override { return f.FitCount; }

    void RecordStarted(int percent) override {
        f.settingsWereShown = f.PageControl_Settings && f.PageControl_Settings->Visible();
        if (f.Button_Settings)
            f.Button_Settings->SetEnabled(false);
        if (f.PageControl_Settings && f.settingsWereShown)
            f.PageControl_Settings->SetVisible(false);
        f.RecordGauge.SetState(3);
        f.RecordGauge.SetProgress(percent);
        f.UpdateProgressTimes(f.settleTime + f.pretriggerTime + f.posttriggerTime,
                              f.settleTime + f.pretriggerTime);
        Mirror();
    }
    void RecordProgress(int percent) override {
        f.RecordGauge.SetProgress(percent);
        Mirror();
    }
    void RecordFinished(const UnicodeString& file) override {
        f.RecordGauge.SetState(0);
        RestoreSettings();
        Mirror();
        if (f.Frame_Output)
            f.Frame_Output->SendFiles(file);
        f.UpdateEstimate();
        const double target = f.settleTime + f.pretriggerTime;
        f.UpdateProgressTimes(target, target);
        if (f.StatusBar_Record)
            f.StatusBar_Record->Invalidate();
    }
    void RecordAborted() override {
        f.RecordGauge.SetState(0);
        RestoreSettings();
        Mirror();
    }
    void LogError(const UnicodeString& text) override { MsgToLogger(kLogInstrument, kLogError, text); }

    void RestoreSettings() {
        if (f.settingsWereShown && f.PageControl_Settings)
            f.PageControl_Settings->SetVisible(true);
        f.settingsWereShown = false;
        if (f.Button_Settings)
            f.Button_Settings->SetEnabled(!f.IsReadOnly());
    }

    void Mirror() {
        const TabrinRecorderT& r = *f.recorder;
        f.RecordCount = r.RecordCount;
        f.PostTriggerCount = static_cast<int>(std::min<long long>(r.PostTriggerCount, INT_MAX));
        f.PostTriggerTarget = static_cast<int>(std::min<long long>(r.PostTriggerTarget, INT_MAX));
        f.recordFileName = r.currentName;
    }

private:
    TForm_Tabrin& f;
};

void EnsureRecorder(TForm_Tabrin& f) {
    if (!f.recordHost)
        f.recordHost = std::make_unique<FormRecordHostT>(f);
    if (!f.recorder)
        f.recorder = std::make_unique<TabrinRecorderT>(*f.recordHost);
}

// The recording settings as the controls hold them now.
void SyncRecordSettings(TForm_Tabrin& f) {
    TabrinRecordSettingsT& s = f.recorder->settings;
    s.signals = f.signalsMode == 1;
    s.overallLogic = f.overallLogic;
    s.pre = f.pretriggerTime;
    s.post = f.posttriggerTime;
    if (f.ComboBox_LogEvent && f.ComboBox_LogEvent->ItemIndex() >= 0)
        s.logEvent = f.ComboBox_LogEvent->ItemIndex();
    if (f.ComboBox_Format && f.ComboBox_Format->ItemIndex() >= 0)
        s.format = std::clamp(f.ComboBox_Format->ItemIndex(), 0, 2);
    auto ticked = [](TCheckBox* box) { return box && box->Checked(); };
    s.blockByFileCount = ticked(f.CheckBox_MaxFileCount);
    s.blockByLowMem = ticked(f.CheckBox_LowMem);
    s.blockByDeadTime = ticked(f.CheckBox_DeadTime);
    s.deleteIncomplete = ticked(f.CheckBox_DeleteIncomplete);
    s.lastValueOnly = !s.signals && ticked(f.CheckBox_LastValueOnly);
    if (f.VrNumEdit_MaxFileCount)
        s.maxFileCount = static_cast<int>(f.VrNumEdit_MaxFileCount->Value());
    if (f.VrNumEdit_LowMem)
        s.minFreeMegabytes = static_cast<int>(f.VrNumEdit_LowMem->Value());
    if (f.VrNumEdit_DeadTime)
        s.deadTime = f.VrNumEdit_DeadTime->Value();
    if (f.CheckBox_DefaultFilename)
        s.createDefaultFilenames = f.CheckBox_DefaultFilename->Checked();
    if (f.Edit_Filename)
        s.targetFilename = f.Edit_Filename->Text();
    const TFormatSettings& fs = UserFormatSettings();
    f.recorder->decimalSeparator = fs.DecimalSeparator == u',' ? ',' : '.';
    if (!s.blockByDeadTime)
        f.recorder->StopDeadTime();
}

FormRecordHostT& Host(TForm_Tabrin& f) { return static_cast<FormRecordHostT&>(*f.recordHost); }

} // namespace

// ---------------------------------------------------------------- gauge

void RecordGaugeT::Reset() {
    position = 0;
    label = UnicodeString();
    whiteBackground = false;
}

void RecordGaugeT::SetState(int newState) {
    state = std::clamp(newState, 0, 3);
    Reset();
    if (state == 0) {
        Hide();
        return;
    }
    static const char* const labels[] = {"", "Einschwingen", "Vorlaufspeicher füllen", "Speichern"};
    label = T(labels[state]);
    Show();
}

void RecordGaugeT::StartCountdown(double seconds) {
    total = std::max(0.0, seconds);
    remaining = total;
    position = 0;
}

void RecordGaugeT::CountDown(double elapsed) {
    if (!(remaining > 0.0))
        return;
    remaining = std::max(0.0, remaining - elapsed);
    position = total > 0.0 ? static_cast<int>(std::trunc((1.0 - remaining / total) * 100.0)) : 100;
}

void RecordGaugeT::SetProgress(int percent) {
    position = std::clamp(percent, 0, 100);
    if (percent > 0)
        whiteBackground = true;
}

// ---------------------------------------------------------------- run

int TForm_Tabrin::SwitchOn() {
    fedisableexcept(FE_ALL_EXCEPT);
    if (SwitchedOn)
        SwitchOff();
    EnsureRecorder(*this);
    SyncRecordSettings(*this);
    if (signalsMode == 1 && !SignalFramesUniform()) {
        if (StatusBar_Record)
            StatusBar_Record->Invalidate();
        return -105;
    }
    prePending = pretriggerTime > 0.0;
    // The rate sizes the channels' pre-trigger rings.
    UpdateEstimate();
    recorder->valueRate = ValueRate;
    settleTime = 0.0;
    for (int i = 0; i < GetNumChannels(); ++i)
        if (TabrinChannel* ch = GetChannel(i)) {
            ch->SwitchOn();
            settleTime = std::max(settleTime, ch->SettleTime);
        }
    RecordGauge.StartCountdown(settleTime);
    settled = settleTime <= 0.0;
    UpdateProgressTimes(settleTime + pretriggerTime, 0.0);
    SwitchedOn = true;
    SendOnOffNotification();
    valueDecimator = 0;
    signalTime = 0.0;
    recorder->Start(prePending);
    Host(*this).Mirror();
    ShowStarted();
    SendOutputState();
    return 0;
}

int TForm_Tabrin::SwitchOff() {
    if (!SwitchedOn)
        return 0;
    SwitchedOn = false;
    SendOnOffNotification();
    for (int i = 0; i < GetNumChannels(); ++i)
        if (TabrinChannel* ch = GetChannel(i))
            ch->SwitchOff();
    CloseIncompleteRecord();
    if (Button_Settings)
        Button_Settings->SetEnabled(!IsReadOnly());
    RecordGauge.SetState(0);
    ShowStopped();
    return 0;
}

void TForm_Tabrin::ShowStarted() {
    RecordGauge.SetState(!settled ? 1 : (prePending ? 2 : 0));
    if (VrPowerButton_Start) {
        VrPowerButton_Start->SetCaption(T("Stop"));
        VrPowerButton_Start->SetActive(true);
    }
    if (StatusBar_Record) {
        StatusBar_Record->Font().Color = clBlack;
        if (StatusBar_Record->Panels()->Count() > 2)
            StatusBar_Record->Panels()->Items(2)->SetText(UnicodeString(std::to_string(RecordCount)));
        StatusBar_Record->Invalidate();
    }
    if (Frame_Output)
        Frame_Output->ActivateOutputs(GetOverallState());
    for (int i = 0; i < GetNumChannels(); ++i)
        if (TabrinChannel* ch = GetChannel(i))
            ch->OnRecordStart();
}

void TForm_Tabrin::ShowStopped() {
    RecordGauge.SetState(0);
    if (VrPowerButton_Start) {
        VrPowerButton_Start->SetCaption(T("Start"));
        VrPowerButton_Start->SetActive(false);
    }
    if (StatusBar_Record) {
        StatusBar_Record->Font().Color = clGrayText;
        StatusBar_Record->Invalidate();
    }
    if (Frame_Output)
        Frame_Output->DeactivateOutputs();
    for (int i = 0; i < GetNumChannels(); ++i)
        if (TabrinChannel* ch = GetChannel(i))
            ch->OnRecordStop();
}

bool TForm_Tabrin::SignalFramesUniform() {
    double rate = -1.0;
    for (int i = 0; i < GetNumChannels(); ++i) {
        TabrinChannel* ch = GetChannel(i);
        if (!ch)
            return false;
        VAZInput* input = RecordsTacho(ch) ? ch->TachoInput() : ch->AnalogInput();
        if (!input)
            return false;
        const double r = input->GetSampleRate();
        if (rate < 0.0)
            rate = r;
        else if (std::fabs(r - rate) > 1e-6 * std::max(1.0, rate))
            return false;
    }
    return true;
}

int TForm_Tabrin::ProcessEndpointData(VAZEndpoint* endpoint) {
    if (!endpoint)
        return -105;
    if (endpoint == digitalEndpoint) {
        unsigned n = 0;
        const auto* words =
            static_cast<const std::uint16_t*>(endpoint->GetOutBuffer(VAZ_DT_DIGITAL, n));
        if (!words || n == 0)
            return -105;
        digitalState = DigitalInputLevel(words, n, digitalState);
        return 0;
    }
    if (!settled)
        return 0;
    for (int i = 0; i < GetNumChannels(); ++i) {
        TabrinChannel* ch = GetChannel(i);
        if (!ch)
            continue;
        int result = -100;
        if (signalsMode == 0) {
            if (valueDecimator == 0)
                result = ch->ProcessValue(endpoint);
        } else {
            result = RecordsTacho(ch) ? ch->ProcessTacho(endpoint) : ch->ProcessSignal(endpoint);
        }
        if (result != -100)
            return result == -105 ? -105 : 0;
    }
    return 0;
}

bool TForm_Tabrin::DigitalInputLevel(const std::uint16_t* words, unsigned n, bool previous) {
    if (!words || n == 0)
        return previous;
    unsigned long long sum = 0;
    for (unsigned i = 0; i < n; ++i)
        sum += words[i];
    // Mixed levels within a frame keep the last state.
    if (sum == 0)
        return false;
    if (sum == n)
        return true;
    return previous;
}

bool TForm_Tabrin::Synchronize() {
    const bool dInput = CheckBox_DInput && CheckBox_DInput->Checked();
    if (!SwitchedOn && !dInput)
        return true;
    if (dInput) {
        if (digitalState && !SwitchedOn) {
            SwitchOn();
            return true;
        }
        if (!digitalState) {
            if (SwitchedOn)
                SwitchOff();
            return true;
        }
    }
    if (!TForm_VAZInstrument::Synchronize())
        return true;
    EnsureRecorder(*this);
    const double frameTime = FrameRate > 0.0f ? 1.0 / FrameRate : 0.0;
    RecordGauge.CountDown(frameTime);
    if (!settled && RecordGauge.remaining <= 0.0) {
        for (int i = 0; i < GetNumChannels(); ++i)
            if (TabrinChannel* ch = GetChannel(i))
                ch->AttachDetectors();
        settled = true;
        RecordGauge.SetState(prePending ? 2 : 0);
    }
    if (!settled) {
        signalTime += frameTime;
        return true;
    }
    const bool alarmBefore = recorder->overallAlarm;
    const bool triggerBefore = recorder->overallTrigger;
    recorder->prePending = prePending;
    if (signalsMode == 0)
        ProcessValueTick();
    else
        ProcessSignalTick();
    const bool valueCycle = signalsMode == 0 || valueDecimator == 0;
    if (prePending && valueCycle) {
        int least = 100;
        for (int i = 0; i < GetNumChannels(); ++i)
            if (TabrinChannel* ch = GetChannel(i))
                least = std::min(least, ch->PrePercent);
        RecordGauge.SetProgress(least);
        if (least >= 100) {
            prePending = false;
            recorder->prePending = false;
            RecordGauge.SetState(0);
        }
    }
    if (valueCycle)
        for (int i = 0; i < GetNumChannels(); ++i)
            if (TabrinChannel* ch = GetChannel(i))
                ch->ShowValue();
    if ((alarmBefore != recorder->overallAlarm || triggerBefore != recorder->overallTrigger)
        && StatusBar_Record)
        StatusBar_Record->Invalidate();
    if (Frame_Output)
        Frame_Output->SendState(UnicodeString(), GetOverallState());
    if (++valueDecimator >= std::max(1, FramesPerNumericUpdate))
        valueDecimator = 0;
    signalTime += frameTime;
    return true;
}

int TForm_Tabrin::GetOverallState() { return recorder ? recorder->GetOverallState() : 0; }

void TForm_Tabrin::ProcessValueTick() {
    if (valueDecimator != 0)
        return;
    EnsureRecorder(*this);
    recorder->ProcessValueTick();
    Host(*this).Mirror();
}

void TForm_Tabrin::ProcessSignalTick() {
    EnsureRecorder(*this);
    recorder->ProcessSignalTick();
    Host(*this).Mirror();
}

int TForm_Tabrin::WritePostTriggerSignals(int offset, int count) {
    EnsureRecorder(*this);
    const int result = recorder->WritePostTriggerSignals(offset, count);
    Host(*this).Mirror();
    return result;
}

void TForm_Tabrin::FinishRecord() {
    EnsureRecorder(*this);
    recorder->FinishRecord();
}

void TForm_Tabrin::CloseIncompleteRecord() {
    if (recorder)
        recorder->CloseIncompleteRecord();
}

int TForm_Tabrin::WriteRecordFile(int triggerOffset) {
    EnsureRecorder(*this);
    SyncRecordSettings(*this);
    recorder->valueRate = ValueRate;
    return recorder->WriteRecordFile(triggerOffset);
}

UnicodeString TForm_Tabrin::ResolveFileName(const UnicodeString& name) {
    UnicodeString resolved = name;
    if (ParseFilename(resolved) != 0)
        return UnicodeString();
    resolved = ExportPathBelowData(resolved);
    if (GetUniqueFilename(resolved, true) != 0)
        return UnicodeString();
    return resolved;
}

void TForm_Tabrin::UpdateProgressTimes(double target, double elapsed) {
    MaxMeasuringTime = target;
    MeasuringTime = elapsed;
}

UnicodeString TForm_Tabrin::RecordFolder() {
    EnsureRecorder(*this);
    UnicodeString name = recorder->BaseName(false);
    UnicodeString folder;
    if (ParseFilename(name) == 0)
        folder = ExtractFileDir(ExportPathBelowData(name));
    if (folder.IsEmpty())
        folder = GetDefaultDataDir();
    // A folder the record would create: ask the volume of its nearest parent.
    std::error_code error;
    std::filesystem::path path(folder.ToUtf8());
    while (!path.empty() && !std::filesystem::exists(path, error) && path.has_parent_path()
           && path.parent_path() != path)
        path = path.parent_path();
    return UnicodeString(path.string());
}

// ---------------------------------------------------------------- estimate

void TForm_Tabrin::UpdateEstimate() {
    EnsureRecorder(*this);
    SyncRecordSettings(*this);
    const double pre = pretriggerTime;
    const double post = posttriggerTime;
    EstimateDuration = TabrinRecord::DurationText(pre + post);
    const auto show = [this] {
        if (Label_Estimate)
            Label_Estimate->SetCaption(T("Gesamtdauer:") + " " + EstimateDuration + "\n" +
                                       T("Datenrate:") + " " + EstimateRate + "\n" +
                                       T("Dateigröße:") + " " + EstimateSize + "\n" +
                                       T("Freier Speicher:") + " " + EstimateFree);
    };
    if (signalsMode == 0) {
        ValueRate = NumericRate;
    } else {
        TabrinChannel* first = GetChannel(0);
        VAZInput* input = nullptr;
        if (first)
            input = RecordsTacho(first) ? first->TachoInput() : first->AnalogInput();
        if (!input) {
            // The duration is known all the same; the rest keeps its texts.
            show();
            return;
        }
        const double r = input->GetSampleRate();
        double rate = r;
        if (dataRateMode == 1 && first->SignalFrame && first->SignalFrame->VrNumEdit_fmax)
            rate = VAZDown::GetSampleRate(r, first->SignalFrame->VrNumEdit_fmax->Value(), FilterOrder);
        ValueRate = rate > 0.0 ? rate : r;
    }
    recorder->valueRate = ValueRate;
    BytesPerValue = recorder->BytesPerValue();
    EstimateRate = UnicodeString(std::to_string(static_cast<long long>(std::trunc(ValueRate))))
                   + T(" Werte/s");
    const int channels = std::clamp(GetNumChannels(), 1, TabrinChannelCount);
    const std::uint64_t size = TabrinRecord::RecordSize(pre, post, ValueRate, channels,
                                                        BytesPerValue, recorder->settings.format);
    const TFormatSettings& fs = UserFormatSettings();
    EstimateSize = TabrinRecord::SizeText(size, fs.DecimalSeparator);
    unsigned long long available = 0;
    if (!GetDiskFreeSpaceEx(RecordFolder(), &available, nullptr, nullptr))
        available = 0;
    freeBytes = available;
    const long long fit = TabrinRecord::FitCount(available, size);
    FitCount = static_cast<int>(std::min<long long>(fit, INT_MAX));
    EstimateFree = TabrinRecord::GroupedNumber(FitCount, fs.ThousandSeparator) + T(" Aufzeichnungen ");
    EstimateFreeColor = FitCount <= 0 ? clRed : (FitCount < 10 ? clYellow : clGreen);
    show();
}

// ---------------------------------------------------------------- status bar

void TForm_Tabrin::StatusBar_RecordDrawPanel(TStatusBar* bar, TStatusPanel* panel, const TRect& rect) {
    if (!bar || !panel)
        return;
    TCanvas& canvas = bar->Canvas();
    canvas.Font.Name = bar->Font().Name;
    canvas.Font.Size = bar->Font().Size;
    const int index = panel->Index();
    UnicodeString text;
    TColor back = clBtnFace;
    TColor fore = bar->Font().Color;
    if (index == 0) {
        canvas.Brush.Color = RecordGauge.whiteBackground ? clWhite : clBtnFace;
        canvas.FillRect(rect);
        if (!RecordGauge.visible)
            return;
        TRect filled = rect;
        filled.Right = rect.Left + (rect.Right - rect.Left) * RecordGauge.position / 100;
        canvas.Brush.Color = clTeal;
        canvas.FillRect(filled);
        canvas.TextAlign = TA_LEFT;
        canvas.Font.Color = clBlack;
        const int h = canvas.TextHeight(RecordGauge.label);
        canvas.TextOut(rect.Left + 4, rect.Top + std::max(0, (rect.Bottom - rect.Top - h) / 2),
                       RecordGauge.label);
        return;
    }
    if (index == 1) {
        if (!SwitchedOn) {
            text = "--";
        } else if (GetOverallState() == 2) {
            text = T("ALARM");
            back = clRed;
            fore = clWhite;
        } else if (GetOverallState() == 1) {
            text = T("TRIG");
            back = clYellow;
            fore = clBlack;
        } else {
            text = T("OK");
            back = clLime;
            fore = clBlack;
        }
    } else if (index == 2) {
        text = UnicodeString(std::to_string(RecordCount));
        if (recorder && recorder->settings.blockByFileCount
            && RecordCount >= recorder->settings.maxFileCount)
            back = clLime;
    } else {
        return;
    }
    canvas.Brush.Color = back;
    canvas.FillRect(rect);
    canvas.Font.Color = fore;
    canvas.TextAlign = TA_CENTER;
    const int h = canvas.TextHeight(text);
    canvas.TextOut((rect.Left + rect.Right) / 2, rect.Top + std::max(0, (rect.Bottom - rect.Top - h) / 2),
                   text);
}
