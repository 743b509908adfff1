/*
 * Measures vibration after DIN 4150-2 or DIN 4150-3 for one axis and draws the charts of a stored
 * event. BuildChain filters the sensor signal and branches it to endpoints for the peak of each
 * cycle, the spectrum and, where configured, the filtered samples and the raw input. ProcessOutput
 * hands each endpoint's block to its handler, which fills the result values and per-cycle lists
 * that the live display reads. The peak must be handled before the filtered samples of the same
 * cycle, because the search for its time takes the newest list entry. The event charts use the
 * channel's own event arrays together with the time and frequency arrays of the window.
 */
#include "Pellam4150Channel.h"

#include "Frame_Config_Instrument.h"
#include "Frame_Config_MeasurementStorage.h"
#include "Pellam4150Form.h"

#include "Chart.h"
#include "ComCtrls.h"
#include "Formathelper.h"
#include "MultiText.h"
#include "PellamMultiTypes.h"
#include "Sensor.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "VAZChainBuilders.h"
#include "VAZEndpoint.h"
#include "VAZFactories.h"
#include "VAZInput.h"
#include "Vr.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// DIN 4150-2 measures up to 80 Hz; DIN 4150-3 up to 80 or, for blasting,
// 315 Hz.
constexpr double LowerUpperFrequency = 80.0;
constexpr double HigherUpperFrequency = 315.0;
// The KB weighting of DIN 4150-2: a first-order high-pass at f0 on the
// velocity, then the running RMS with tau.
constexpr double KbCornerFrequency = 5.6;
constexpr double KbTimeConstant = 0.125;
// The spectrum's line spacing (Hz).
constexpr double SpectrumResolution = 0.2;

using multi_channel::ConnectEndpoint;
using multi_channel::SetPanel;
using multi_channel::SetPanelWidth;

// The precision of 3 limits the text to three significant digits, so callers pick the decimals to
// match the size of the value: 45.67 with one decimal gives 45.7.
UnicodeString Fixed(double value, int decimals) {
    return FloatToStrF(value, ffFixed, 3, decimals);
}

void Invalidate(TChart* chart) {
    if (chart != nullptr)
        chart->Invalidate();
}

// A null series is skipped, so callers need no check of their own. Stairs and pointer exist only
// on line series, hence the cast; other series get just the common settings.
void PrepareSeries(TChartSeries* series, TColor colour, int width, bool stairs, bool dateTime) {
    if (series == nullptr)
        return;
    series->SetSeriesColor(colour);
    series->LinePen.Width = width;
    series->XValues()->DateTime = dateTime;
    series->Marks()->Visible = false;
    if (auto* line = dynamic_cast<TCustomLineSeries*>(series)) {
        line->Stairs = stairs;
        line->Pointer().Visible = false;
    }
}

// The navigators call back through a plain function pointer with a context. SetupDisplay stores
// the channel itself as that context, and it must be exactly this type, because a static_cast from
// void* checks nothing.
void TimeAxisChanged(void* context) {
    static_cast<Pellam4150Channel*>(context)->OnTimeAxisChanged();
}
void SpectrumAxisChanged(void* context) {
    static_cast<Pellam4150Channel*>(context)->OnSpectrumAxisChanged();
}
void LimitAxisChanged(void* context) {
    static_cast<Pellam4150Channel*>(context)->OnLimitAxisChanged();
}

} // namespace

Pellam4150Channel::Pellam4150Channel(TForm_PellamMulti* owner)
    : PellamMultiChannel(owner), TimeNavigator(std::make_unique<AxisNavigatorT>()),
      TimeValueNavigator(std::make_unique<AxisNavigatorT>()),
      SpectrumNavigator(std::make_unique<AxisNavigatorT>()),
      SpectrumValueNavigator(std::make_unique<AxisNavigatorT>()),
      GuideNavigator(std::make_unique<AxisNavigatorT>()),
      GuideValueNavigator(std::make_unique<AxisNavigatorT>()) {}

// The channel owns both event arrays as new[] allocations. Code that replaces one has to release
// the old one with delete[] first.
Pellam4150Channel::~Pellam4150Channel() {
    delete[] eventTimeValues;
    delete[] eventSpectrum;
}

TForm_Pellam4150* Pellam4150Channel::Din4150Window() const {
    // Gives null without a window and also when the window is of another class, so every caller
    // checks the result before using it.
    return dynamic_cast<TForm_Pellam4150*>(Window);
}

int Pellam4150Channel::Standard() const {
    // The fallback 0 matches none of the standards 10, 11 and 15, so without a mode the spectrum
    // search takes its lower limit of 160 Hz.
    return Window != nullptr && Window->currentMode != nullptr ? Window->currentMode->standard : 0;
}

// ---- Endpoints and chain ----

int Pellam4150Channel::RegisterEndpoint() {
    // The data type set here must be the one the matching handler asks for in GetOutBuffer: frame
    // doubles for the cycle peak, floats for the other three.
    AddEndpoint(Slot(1));
    Slot(1)->SetInstrument(Window, VAZ_DT_FRAME_DOUBLE);
    AddEndpoint(Slot(17));
    Slot(17)->SetInstrument(Window, VAZ_DT_FLOAT);
    Slot(17)->SetType(VAZModuleType::VAZEndpointFreq);
    AddEndpoint(Slot(18));
    Slot(18)->SetInstrument(Window, VAZ_DT_FLOAT);
    AddEndpoint(rawInputEndpoint);
    rawInputEndpoint->SetInstrument(Window, VAZ_DT_FLOAT);
    rawInputEndpoint->SetType(499);

    SetPanelWidth(StatusBar_ExtraValues, 2, 0);
    SetPanelWidth(StatusBar_ExtraValues, 1, 61);
    // Wide enough for "Max: 45.7mm/s @12Hz" in this font.
    SetPanelWidth(StatusBar_ExtraValues, 0, 140);
    SetPanel(StatusBar_ExtraValues, 0, "Max:");
    SetPanel(StatusBar_ExtraValues, 1, "f:__");
    // The last panel reaches to the bar's end whatever its width: it shows
    // nothing here.
    SetPanel(StatusBar_ExtraValues, 2, "");
    // Room for the velocity's short name ("Geschw") beside the kind of value,
    // and for ">95%" at the bar's end.
    SetPanelWidth(StatusBar_Settings, 0, 50);
    SetPanelWidth(StatusBar_Settings, 2, 42);
    const int type = Window != nullptr ? Window->TypeNumber : 0;
    if (type >= 131 && type <= 134)
        SetPanel(StatusBar_Settings, 1, MultiTr("Sp. abs"));
    else if (type == 129 || type == 130)
        SetPanel(StatusBar_Settings, 1, "KB_Fmax");
    return 0;
}

int Pellam4150Channel::ReleaseExtraModules() {
    if (rawInputEndpoint != nullptr)
        rawInputEndpoint->DisconnectFromParent();
    return 0;
}

// Builds the chain from the input to the endpoints for the current mode. It returns 0 also when it
// stops early because a needed module is absent, so the return value does not tell whether a chain
// exists. The raw input endpoint is detached first, so that it stays unconnected when stored
// results are not wanted this time.
int Pellam4150Channel::BuildChain() {
    if (rawInputEndpoint != nullptr)
        rawInputEndpoint->DisconnectFromParent();
    VAZInput* in = EngineInput();
    const MeasurementModeT* mode = Window != nullptr ? Window->currentMode : nullptr;
    const int S = mode != nullptr ? mode->standard : 0;
    // Only the three DIN 4150 standards are measurable in this window.
    if (in == nullptr || (S != 10 && S != 11 && S != 15))
        return 0;
    // Standards 11 and 15 are the measurements on structures, evaluated by absolute velocity
    // peaks; standard 10 takes the KB branch with its running RMS.
    const bool structures = S == 11 || S == 15;
    TFrame_Config_Instrument* frame = Window->Frame_Config_Instrument;

    // The filter limits below follow from fmax. With 80 Hz the decimation gets 200 and the
    // low-pass 100; with 315 Hz they get 787.5 and 393.75. The higher limit applies only to
    // structures and only when the second entry of the box is selected.
    double fmax = LowerUpperFrequency;
    if (structures && frame != nullptr && frame->ComboBox_LimitFrequency != nullptr &&
        frame->ComboBox_LimitFrequency->ItemIndex() == 1)
        fmax = HigherUpperFrequency;

    // From here m is the end of the chain built so far. A decimation that was not created is
    // simply left out and the low-pass then follows the input directly, whereas a missing low-pass
    // ends the build.
    VAZModule* m = in;
    if (S == 15) {
        TVRTPFIRd* decimation = nullptr;
        VAZAutoConnect(decimation, in, 2.5 * fmax);
        if (decimation != nullptr)
            m = decimation;
    } else if (S == 11) {
        TVRTPIIRd* decimation = nullptr;
        VAZAutoConnect(decimation, in, 2.5 * fmax, static_cast<unsigned char>(14));
        if (decimation != nullptr)
            m = decimation;
    }
    TVRTPIIR* lowPass = nullptr;
    VAZAutoConnect(lowPass, m, 1.25 * fmax, static_cast<unsigned char>(2));
    if (lowPass == nullptr)
        return 0;
    m = lowPass;

    // The weighting supplies the corner of the high-pass. The value typed in by the user replaces
    // it only for structures and only while its box is checked, so the KB measurement keeps the
    // corner of its weighting.
    double fHP = WeightingLowerFrequency(static_cast<fWeightType>(Weighting));
    if (structures && frame != nullptr && frame->CheckBox_HP != nullptr &&
        frame->CheckBox_HP->Checked() && frame->VrNumEdit_HP != nullptr)
        fHP = frame->VrNumEdit_HP->Value();

    const Sensor* sensor = in->GetSensor();
    // A sensor whose quantity ID is 2 needs no integration. Any other sensor, and also a missing
    // one, is integrated once, since the stages below work on velocity.
    const signed char integrations = sensor != nullptr && sensor->GetQuantityID() == 2 ? 0 : 1;

    m = VAZConnectHPInt(m, fHP, 2, integrations);
    if (m == nullptr)
        return 0;
    if (structures) {
        // Only the 2016 edition adds this filter. Category 9 selects type 2, category 10 type 3
        // and every other category type 1; if the module is not created, the signal goes on
        // unweighted.
        if (mode->weightType[0] == fwDin4150Part3Edition2016) {
            const unsigned char type = mode->category == 9 ? 2 : mode->category == 10 ? 3 : 1;
            TVRFIRWeight* weighting = nullptr;
            VAZAutoConnect(weighting, m, type);
            if (weighting != nullptr)
                m = weighting;
        }
        // ChainHead is the point where the spectrum branches off. For structures it is the same
        // signal that the peak detector gets.
        ChainHead = m;
        VAZPeakAbs* peak = nullptr;
        // The interval is one display cycle, so one peak arrives per cycle: at a frame rate of 4
        // that is a peak every 0.25 s. The absolute peak is needed because velocity swings to both
        // sides.
        VAZAutoConnect(peak, m, 1.0 / Window->FrameRate);
        ConnectEndpoint(peak, Slot(1));
    } else {
        TVRHPIIR* kb = nullptr;
        VAZAutoConnect(kb, m, KbCornerFrequency, static_cast<unsigned char>(1));
        if (kb == nullptr)
            return 0;
        // The spectrum is taken from the KB signal before the running RMS, because the RMS would
        // smooth away the oscillation whose frequency is sought.
        ChainHead = kb;
        TVRTRMSExp* running = nullptr;
        VAZAutoConnect(running, ChainHead, KbTimeConstant);
        if (running != nullptr)
            m = running;
        // A running RMS has no negative values, so the positive peak is enough here.
        VAZPeakPos* peak = nullptr;
        VAZAutoConnect(peak, m, 1.0 / Window->FrameRate);
        ConnectEndpoint(peak, Slot(1));
    }

    TVRFFT* fft = nullptr;
    VAZAutoConnect(fft, ChainHead, SpectrumResolution, VAZ_WIN_FLATTOP);
    if (fft != nullptr) {
        VAZMag* magnitude = nullptr;
        VAZAutoConnect(magnitude, fft);
        ConnectEndpoint(magnitude, Slot(17));
        frequencyResolution = fft->GetFreqAccuracy();
    }
    halfSpectrumCycles = frequencyResolution > 0
                             ? static_cast<int>(std::floor(0.49 * (1.0 / frequencyResolution) /
                                                           (1.0 / Window->FrameRate)))
                             : 0;

    // The lists grow by appending during a measurement, so they must be empty before a new one or
    // its entries would follow those of the previous run.
    peakValues.clear();
    peakTimes.clear();
    peakSigns.clear();
    disturbanceFlags.clear();

    TFrame_Config_MeasurementStorage* storage = Window->Frame_Config_MeasurementStorage;
    if (storage != nullptr && storage->ComboBox_AnalyseData != nullptr &&
        storage->ComboBox_AnalyseData->ItemIndex() > 0) {
        // This endpoint hangs on m, the very signal the peak detector sees, and not on ChainHead.
        // In the KB branch m is the running RMS, and only there can the sample that formed the
        // peak be found again.
        ConnectEndpoint(m, Slot(18));
        Slot(18)->SetRBUsage(RB_FLOAT);
        Slot(18)->SetRBProcessTime_sec(halfSpectrumCycles / Window->FrameRate + 3.0);
    }

    if (Window->reportStoredResults && rawInputEndpoint != nullptr) {
        // The interval belongs to the unfiltered input, whose rate may differ from that behind the
        // decimation. An unknown rate gives 0, and FindDisturbance then reports nothing.
        inputSampleInterval = in->GetSampleRate() > 0 ? 1.0 / in->GetSampleRate() : 0.0;
        ConnectEndpoint(in, rawInputEndpoint);
    }
    return 0;
}

// ---- Per-cycle values ----

int Pellam4150Channel::ProcessOutput(VAZModule* endpoint) {
    // Both a null endpoint and one that belongs to no handler return 0 and are ignored.
    if (endpoint == nullptr)
        return 0;
    if (endpoint == Slot(1))
        return ProcessValue(endpoint);
    if (endpoint == Slot(17))
        return ProcessSpectrum(endpoint);
    if (endpoint == Slot(18))
        return ProcessRawData(endpoint);
    if (endpoint == rawInputEndpoint)
        return ProcessRawInput(endpoint);
    return 0;
}

int Pellam4150Channel::ProcessValue(VAZModule* endpoint) {
    unsigned int count = 0;
    auto* values = static_cast<const double*>(endpoint->GetOutBuffer(VAZ_DT_FRAME_DOUBLE, count));
    if (values == nullptr || count == 0)
        return -110;
    // The buffer holds unscaled numbers; the SI multiplier and the channel's factor k turn them
    // into the shown value. ProcessRawData undoes exactly this product, so a change here must be
    // repeated there.
    const double v = endpoint->GetSIMultiplier() * values[0] * k;
    peakValues.push_back(v);
    // The list receives every cycle's peak, while the shown value is the largest since the last
    // refresh. When the counter is 0 a new period starts and the value is overwritten, even by a
    // smaller one.
    if (Window != nullptr && Window->refreshCounter == 0)
        ResultValues[0] = v;
    else if (v > ResultValues[0])
        ResultValues[0] = v;
    return 0;
}

int Pellam4150Channel::ProcessSpectrum(VAZModule* endpoint) {
    unsigned int count = 0;
    auto* lines = static_cast<const float*>(endpoint->GetOutBuffer(VAZ_DT_FLOAT, count));
    if (lines == nullptr || count == 0 || frequencyResolution <= 0)
        return -105;
    const double df = frequencyResolution;
    const int n = static_cast<int>(count);
    const int i0 = static_cast<int>(1.0 / df);
    const int S = Standard();
    int iEnd = static_cast<int>((S == 11 || S == 15 ? 630.0 : 160.0) / df);
    if (iEnd >= n)
        iEnd = n - 1;
    if (iEnd <= i0)
        return -105;
    const float* largest = std::max_element(lines + i0, lines + iEnd);
    ResultValues[2] = static_cast<double>(largest - lines) * df;
    // The slice points into the endpoint's output buffer and is no copy, so it is valid only as
    // long as that buffer keeps this block. Its first element is the line at about 1 Hz, not at 0
    // Hz.
    spectrumSlice = lines + i0;
    spectrumSliceCount = iEnd - i0;
    return 0;
}

int Pellam4150Channel::ProcessRawData(VAZModule* endpoint) {
    unsigned int count = 0;
    auto* samples = static_cast<const float*>(endpoint->GetOutBuffer(VAZ_DT_FLOAT, count));
    if (samples == nullptr)
        return -110;
    // The block is remembered before the checks below, so it is available for every window type,
    // not only for those that look for the peak time.
    rawBlock = samples;
    rawBlockCount = count;
    const int type = Window != nullptr ? Window->TypeNumber : 0;
    if (type != 130 && type != 132 && type != 134)
        return 0;
    TFrame_Config_MeasurementStorage* storage = Window->Frame_Config_MeasurementStorage;
    if (storage == nullptr || storage->ComboBox_AnalyseData == nullptr ||
        storage->ComboBox_AnalyseData->ItemIndex() <= 0)
        return 0;
    // Without this cycle's peak (or with an axis that is not evaluated)
    // there is nothing to look for.
    const VAZEndpoint* value = Slot(1);
    if (peakValues.empty() || k <= 0 || value == nullptr || value->GetSIMultiplier() == 0)
        return 0;
    // Takes the scaling of ProcessValue back out, so that the peak can be compared with the
    // unscaled samples. With a multiplier of 0.001 and k = 1, a value of 0.002 becomes 2.
    const double peak = peakValues.back() / value->GetSIMultiplier() / k;
    const double rate = endpoint->GetSampleRate();
    UnicodeString sign;
    // The time counts from the start of this block. If no sample matches, -1 and an empty sign are
    // still appended, which keeps the two lists equally long.
    const double t = FindPeakTime(samples, count, 0.0, rate > 0 ? 1.0 / rate : 0.0, peak, sign);
    peakTimes.push_back(t);
    peakSigns.push_back(sign);
    return 0;
}

int Pellam4150Channel::ProcessRawInput(VAZModule* endpoint) {
    unsigned int count = 0;
    auto* samples = static_cast<const float*>(endpoint->GetOutBuffer(VAZ_DT_FLOAT, count));
    if (samples == nullptr || count == 0)
        return -105;
    const TForm_Pellam4150* window = Din4150Window();
    const double multiplier = endpoint->GetSIMultiplier();
    bool flag = false;
    if (window != nullptr && multiplier != 0) {
        // The limits are converted to the unscaled unit once instead of scaling each sample: a
        // limit of 0.5 with a multiplier of 0.001 becomes 500. A limit of zero or less switches
        // the search off, and the block is then recorded as undisturbed.
        const auto q = static_cast<float>(window->quiet_value_limit / multiplier);
        const auto s = static_cast<float>(window->spike_value_limit / multiplier);
        if (q > 0 && s > 0)
            flag = FindDisturbance(samples, count, inputSampleInterval, q, s);
    }
    disturbanceFlags.push_back(flag);
    return 0;
}

double Pellam4150Channel::FindPeakTime(const float* samples, unsigned count, double startTime,
                                       double sampleInterval, double peak, UnicodeString& sign) {
    // Returns the time of the first sample whose magnitude equals the peak, so peak has to be
    // given without a sign; the sign comes from the sample. Samples before time 0 are skipped,
    // which matters when startTime is negative. On -1 the caller's sign is left untouched.
    if (samples == nullptr)
        return -1;
    for (unsigned i = 0; i < count; ++i) {
        const double tau = startTime + i * sampleInterval;
        // The peak has been multiplied and divided in double precision while the samples are
        // floats, so an exact comparison could miss it.
        if (tau >= 0 && IsApproximatelyEqual(peak, std::fabs(samples[i]), 6)) {
            sign = samples[i] >= 0 ? "+" : "-";
            return tau;
        }
    }
    return -1;
}

bool Pellam4150Channel::IsApproximatelyEqual(long double a, long double b, int p) {
    // For p = 6 the tolerance is 0.000005, relative to both numbers: 100 and 100.0004 are equal,
    // 100 and 100.0006 are not. A p outside 0 to 16 falls back to 1e-10.
    const long double e = p >= 0 && p <= 16 ? 5.0L * std::pow(0.1L, p) : 1e-10L;
    const long double d = std::fabs(a - b);
    // A relative difference cannot be formed with zero, so here the absolute difference counts.
    if (a == 0 || b == 0)
        return d < e;
    return d / std::fabs(a) <= e && d / std::fabs(b) <= e;
}

bool Pellam4150Channel::FindDisturbance(const float* samples, unsigned count, double sampleInterval,
                                        float quiet, float spike) {
    if (samples == nullptr || count == 0 || !(sampleInterval > 0))
        return false;
    const double ms = sampleInterval * 1000.0;
    // The samples are gathered into bins of one millisecond that keep the largest magnitude. The
    // extra bin is needed because rounding can put the last sample into bin M itself. At 0.5 ms
    // per sample, sample 3 lies at 1.5 ms and goes to bin 2.
    const auto M = static_cast<long>(std::floor(count * ms + 0.5));
    std::vector<float> envelope(static_cast<std::size_t>(M) + 1, 0.0f);
    for (unsigned i = 0; i < count; ++i) {
        const auto c = static_cast<std::size_t>(std::floor(i * ms + 0.5));
        envelope[c] = std::max(envelope[c], std::fabs(samples[i]));
    }
    // Largest bin from "from" to "to" inclusive, cut at 0 and at "below". A range that lies wholly
    // outside gives 0, so the surroundings of the block count as silence.
    auto largest = [&](long from, long to, long below) {
        float m = 0.0f;
        for (long j = std::max(from, 0L); j <= to && j < below; ++j)
            m = std::max(m, envelope[static_cast<std::size_t>(j)]);
        return m;
    };
    // Compares two milliseconds with the three before and the three after. With quiet 0.1 and
    // spike 1.0, levels of 0.20, 2.0 and 0.25 are a disturbance: the sides differ by 0.05 and the
    // middle stands out by 1.8. A lasting step from 0.2 to 2.0 is none, because its sides differ
    // too much. As the differences are absolute, a short drop counts like a short spike.
    for (long b = 0; b <= M; ++b) {
        const float m1 = largest(b - 4, b - 2, M + 1);
        const float m2 = largest(b - 1, b, M);
        const float m3 = largest(b + 1, b + 3, M);
        if (std::fabs(m1 - m3) < quiet && std::max(std::fabs(m2 - m3), std::fabs(m2 - m1)) > spike)
            return true;
    }
    return false;
}

bool Pellam4150Channel::ExceedsCriterion(int panelCode) {
    return Slot(1) != nullptr && panelCode == 1 && ResultValues[1] > 9.0;
}

// ---- Live values ----

UnicodeString Pellam4150Channel::MaxValueText(double v, double f, bool part2) {
    // The number of decimals falls as the value grows, so the text keeps its width in the status
    // bar. A value of 45.67 at 12.3 Hz gives "Max: 45.7mm/s @12Hz", and 0.05 is shown as "<0.1".
    // Part 2 omits the unit, because KB values are shown without one.
    UnicodeString text = "Max:";
    if (v > 999)
        text += ">999";
    else if (v >= 100)
        text += " " + Fixed(v, 0);
    else if (v >= 10)
        text += " " + Fixed(v, 1);
    else if (v >= 0.1)
        text += " " + Fixed(v, 2);
    else if (v != 0)
        text += "<0.1";
    else
        text += " 0.00";
    text += part2 ? " @" : "mm/s @";
    text += f > 999 ? UnicodeString(">999") : FloatToStrF(f, ffFixed, 15, 0);
    text += "Hz";
    return text;
}

void Pellam4150Channel::ShowValue() {
    if (Label_Value != nullptr) {
        UnicodeString text;
        DoubleToEngineering(ResultValues[0], text);
        Label_Value->SetCaption(text);
    }
    const TForm_Pellam4150* window = Din4150Window();
    const bool part2 =
        Window != nullptr && (Window->TypeNumber == 129 || Window->TypeNumber == 130);
    // The running measurement's overall result holds each axis' maximum
    // and its frequency.
    const ResultT* current = window != nullptr ? window->overall_result : nullptr;
    // The result arrays are indexed by axis and read only for indices 0 to 2; otherwise, or while
    // no result exists, just the bare label is shown.
    if (current != nullptr && AxisIndex < 3)
        SetPanel(StatusBar_ExtraValues, 0,
                 MaxValueText(current->mtvv[AxisIndex], current->vdv[AxisIndex], part2));
    else
        SetPanel(StatusBar_ExtraValues, 0, "Max:");
    // A frequency of 0 or less leaves only the "f:" label, so a value not yet determined does not
    // appear as 0 Hz.
    const double f = ResultValues[2];
    UnicodeString frequency = "f:";
    if (f > 999)
        frequency += ">999Hz";
    else if (f > 0)
        frequency += FloatToStrF(f, ffFixed, 15, 0) + "Hz";
    SetPanel(StatusBar_ExtraValues, 1, frequency);
    if (StatusBar_ExtraValues != nullptr)
        StatusBar_ExtraValues->Repaint();
}

void Pellam4150Channel::SetUnitText(Sensor* sensor, int& quantity, int& unit) {
    if (Label_Unit == nullptr)
        return;
    // KB values carry no unit, so the label is emptied for these two types. Otherwise a negative
    // unit index is taken as 0 before it becomes unsigned, where it would turn into a huge index.
    if (Window != nullptr && (Window->TypeNumber == 129 || Window->TypeNumber == 130))
        Label_Unit->SetCaption("");
    else if (sensor != nullptr)
        Label_Unit->SetCaption(
            sensor->GetQuantityUnit(quantity, static_cast<unsigned>(unit < 0 ? 0 : unit)));
}

int Pellam4150Channel::ActivateDisplay() {
    if (!IsAxisActive())
        return -105;
    if (Window == nullptr || Window->currentMode == nullptr)
        return 0;
    const TForm_Pellam4150* window = Din4150Window();
    // An active axis that the standard does not evaluate still returns 0 but keeps its present
    // colours.
    if (window != nullptr && window->IsAxisEvaluated(AxisIndex))
        ShowActiveColours();
    return 0;
}

// ---- Event charts ----

int Pellam4150Channel::SetupDisplay() {
    TForm_Pellam4150* window = Din4150Window();
    if (window == nullptr)
        return 0;
    // One row for each of the six axes, x and y of three charts. The axis is held by reference, so
    // a default axis chosen in the loop is also stored in the channel's member. The constraints
    // belong to the window and are passed by address, so they have to outlive the navigators.
    struct NavigatorSetup {
        AxisNavigatorT* navigator;
        TChart* chart;
        TChartAxis*& axis;
        bool x;
        TAxisArrowTool* arrows;
        VAzBitmapButton* in;
        VAzBitmapButton* out;
        AxisConstraintsT* constraints;
    } setups[] = {
        {TimeNavigator.get(), Chart1_Time, TimeAxis, true, ChartTool_t1Arrows, VrBButton_t1ZoomIn,
         VrBButton_t1ZoomOut, &window->time_chart_constraints},
        {TimeValueNavigator.get(), Chart1_Time, TimeValueAxis, false, ChartTool_Y1Arrows,
         VrBButton_Y1ZoomIn, VrBButton_Y1ZoomOut, &window->time_value_constraints},
        {SpectrumNavigator.get(), Chart2_Frequenz, SpectrumAxis, true, ChartTool_f2Arrows,
         VrBButton_f2ZoomIn, VrBButton_f2ZoomOut, &window->spectrum_chart_constraints},
        {SpectrumValueNavigator.get(), Chart2_Frequenz, SpectrumValueAxis, false,
         ChartTool_Y2Arrows, VrBButton_Y2ZoomIn, VrBButton_Y2ZoomOut,
         &window->spectrum_value_constraints},
        {GuideNavigator.get(), Chart3_Frequenz, GuideAxis, true, ChartTool_f3Arrows,
         VrBButton_f3ZoomIn, VrBButton_f3ZoomOut, &window->guide_chart_constraints},
        {GuideValueNavigator.get(), Chart3_Frequenz, GuideValueAxis, false, ChartTool_Y3Arrows,
         VrBButton_Y3ZoomIn, VrBButton_Y3ZoomOut, &window->guide_value_constraints},
    };
    for (NavigatorSetup& n : setups) {
        // Without an assigned axis, x takes the bottom axis and y the first custom axis of the
        // chart.
        if (n.axis == nullptr && n.chart != nullptr)
            n.axis = n.x ? n.chart->BottomAxis() : n.chart->CustomAxes()->Items(0);
        if (n.x)
            n.constraints->set_free_grid();
        n.navigator->set_parameter(n.axis, n.arrows, nullptr, n.in, n.out, n.constraints, n.chart,
                                   nullptr);
        n.navigator->set_inout_buttons_fixed(true);
    }
    // Only the x axes trigger a redraw, because the points are condensed to the pixels of the
    // visible x range. A new y range merely scales the points already there.
    TimeNavigator->after_change = TimeAxisChanged;
    TimeNavigator->after_change_context = this;
    SpectrumNavigator->after_change = SpectrumAxisChanged;
    SpectrumNavigator->after_change_context = this;
    GuideNavigator->after_change = LimitAxisChanged;
    GuideNavigator->after_change_context = this;

    PrepareSeries(Series_t1, SeriesColour, 1, false, true);
    PrepareSeries(Series_BadAss_t1, clBlack, 5, false, false);
    PrepareSeries(Series_f2, SeriesColour, 1, true, false);
    PrepareSeries(Series_BadAss_f2, clBlack, 5, false, false);
    PrepareSeries(Series_BadAss_f3, clBlack, 5, false, false);
    // The window chooses the colours of the two limit lines.
    for (TChartSeries* series : {Series_WarnLevel_f3, Series_Critical_f3})
        if (series != nullptr)
            PrepareSeries(series, series->SeriesColor(), 2, false, false);
    if (LabelSeries_t1 != nullptr)
        LabelSeries_t1->Marks()->Visible = false;

    for (TLabel* label : {Label_Y1Axis, Label_Y2Axis, Label_Y3Axis})
        if (label != nullptr)
            label->SetCaption("mm/s");
    if (Chart1_Time != nullptr)
        Chart1_Time->Title.Text = MultiTr("Zeitbereich");
    if (Chart2_Frequenz != nullptr)
        Chart2_Frequenz->Title.Text = MultiTr("Frequenzbereich");
    if (Chart3_Frequenz != nullptr)
        Chart3_Frequenz->Title.Text = MultiTr("Grenzwerte");
    if (Label_NoData != nullptr)
        Label_NoData->SetCaption(MultiTr("Bitte waehlen Sie ein Ereignis."));
    if (Label_NoMaximum != nullptr)
        Label_NoMaximum->SetCaption(MultiTr("Dieser Kanal liefert nicht das Maximum."));
    return 0;
}

bool Pellam4150Channel::PrepareDrawing(TChart* chart, TChartAxis* axis, double& xmin, double& xmax,
                                       double& width) const {
    const TForm_Pellam4150* window = Din4150Window();
    if (window == nullptr || window->Destroying || chart == nullptr)
        return false;
    // The layout has to be up to date before the width is read. If the chart still reports none,
    // the width without margins serves instead; below 0.1 pixel nothing is drawn, since the
    // callers divide by it.
    chart->EnsureLayout();
    width = chart->ChartWidth();
    if (width < 0.1)
        width = chart->Width() - chart->MarginLeft - chart->MarginRight;
    if (width < 0.1 || window->envelope_times == nullptr || window->spectrum_freqs == nullptr)
        return false;
    if (axis == nullptr)
        axis = chart->BottomAxis();
    xmin = axis->Minimum();
    xmax = axis->Maximum();
    return true;
}

void Pellam4150Channel::DrawTimeChart() {
    const TForm_Pellam4150* window = Din4150Window();
    if (window == nullptr || window->Destroying)
        return;
    // Clearing comes before the checks, so that a chart without data does not keep the curve of
    // the previous event.
    for (TChartSeries* series : {Series_t1, Series_BadAss_t1})
        if (series != nullptr)
            series->Clear();
    double xmin = 0, xmax = 0, W = 0;
    if (!PrepareDrawing(Chart1_Time, TimeAxis, xmin, xmax, W) || Series_t1 == nullptr ||
        eventTimeValues == nullptr)
        return;
    const double* times = window->envelope_times.get();
    const int count = window->envelope_count;
    // Half a pixel in axis units. The axis counts days while the stored times are seconds, hence
    // the division by 86400 below. A visible range of 86.4 s on 432 pixels gives 0.2 s per pixel
    // and h = 0.1 s.
    const double h = std::fabs(xmax - xmin) * 0.5 / W;
    constexpr double SecondsPerDay = 86400.0;
    // A visible range beside the data held shows nothing, neither the
    // maximum's mark nor a moved colour line.
    if (count <= 0 || !(h > 0) || times[count - 1] / SecondsPerDay < xmin ||
        times[0] / SecondsPerDay > xmax) {
        Invalidate(Chart1_Time);
        return;
    }
    // Each pixel column covers the samples from a up to, but not including, b, and the next column
    // starts at b. The stored times must therefore ascend; the indices only move forward, so one
    // pass over the data is enough.
    int a = 0;
    for (double u = xmin; u < xmax; u += 2 * h) {
        while (a < count - 1 && times[a] / SecondsPerDay <= u)
            ++a;
        int b = a;
        while (b < count - 1 && times[b] / SecondsPerDay <= u + 2 * h)
            ++b;
        if (b > a) {
            // The extremes in the order they occurred (first of equals).
            const float* first = eventTimeValues + a;
            const float* last = eventTimeValues + b;
            const float* low = std::min_element(first, last);
            const float* high = std::max_element(first, last);
            // The pointers are compared here, not the values: the lower address is the earlier
            // sample. Drawing both extremes in this order keeps short peaks visible however many
            // samples fall into one pixel.
            Series_t1->AddXY(u, *std::min(low, high));
            Series_t1->AddXY(u + h, *std::max(low, high));
        }
        a = b;
    }
    const int maxAxis = window->shown_critical_axis;
    if (maxAxis == AxisIndex && Series_BadAss_t1 != nullptr) {
        // The stored maximum is a magnitude, so the sign decides on which side of zero the mark
        // lies. The mark reaches one pixel to each side of the time.
        const double s = eventMaxSign == "-" ? -1.0 : 1.0;
        const double T = eventMaxTime / SecondsPerDay;
        if (xmin <= T && T <= xmax) {
            Series_BadAss_t1->AddXY(T - 2 * h, s * eventMaxValue);
            Series_BadAss_t1->AddXY(T + 2 * h, s * eventMaxValue);
        }
    }
    if (ChartTool_f1ColorLine != nullptr) {
        // The channel with the maximum shows its own mark; the others show a line at the time of
        // that maximum, taken from the critical channel. An index outside 0 to 2 means there is no
        // such channel, and the line is hidden.
        if (maxAxis == AxisIndex || maxAxis < 0 || maxAxis > 2 ||
            window->axis_channels[maxAxis] == nullptr) {
            ChartTool_f1ColorLine->SetActive(false);
        } else {
            ChartTool_f1ColorLine->Value =
                window->axis_channels[maxAxis]->eventMaxTime / SecondsPerDay;
            ChartTool_f1ColorLine->SetActive(true);
        }
    }
    Invalidate(Chart1_Time);
}

void Pellam4150Channel::DrawSpectrumChart() {
    const TForm_Pellam4150* window = Din4150Window();
    if (window == nullptr || window->Destroying)
        return;
    for (TChartSeries* series : {Series_f2, Series_BadAss_f2})
        if (series != nullptr)
            series->Clear();
    double xmin = 0, xmax = 0, W = 0;
    if (!PrepareDrawing(Chart2_Frequenz, SpectrumAxis, xmin, xmax, W) || Series_f2 == nullptr ||
        eventSpectrum == nullptr)
        return;
    const float* freqs = window->spectrum_freqs.get();
    // spectrum_count is the index of the last line; 0 stands for a file
    // without lines too, so a single line is not drawn either.
    const int count = window->spectrum_count + 1;
    const double w = std::fabs(xmax - xmin) / W;
    if (freqs == nullptr || count < 2 || !(w > 0) || freqs[count - 1] < xmin || freqs[0] > xmax) {
        Invalidate(Chart2_Frequenz);
        return;
    }
    int i = 0;
    while (i < count - 1 && freqs[i] <= xmin)
        ++i;
    // The curve starts exactly at the left edge with the first line above it, so the stairs leave
    // no gap there.
    Series_f2->AddXY(xmin, eventSpectrum[i]);
    double y = -100;
    // Each step is one pixel wide, w in Hz: 0 to 100 Hz on 500 pixels gives 0.2 Hz. A pixel with
    // several lines shows the largest. One without a line adds no point, and the stairs carry the
    // previous height on.
    for (double u = xmin; u < xmax; u += w) {
        int end = i;
        while (end < count && freqs[end] <= u + w)
            ++end;
        if (end > i) {
            const float C = *std::max_element(eventSpectrum + i, eventSpectrum + end);
            Series_f2->AddXY(u, C);
            // Follows the drawn height up to the dominant frequency, so the mark sits on the curve
            // as displayed.
            if (u <= eventDominantFrequency)
                y = C;
            // The index stays at the last line at most, because the closing point at the right
            // edge still reads the spectrum with it.
            i = std::min(end, count - 1);
            if (end >= count)
                break;
        }
    }
    Series_f2->AddXY(xmax, eventSpectrum[i]);
    if (window->shown_critical_axis == AxisIndex && Series_BadAss_f2 != nullptr &&
        xmin <= eventDominantFrequency && eventDominantFrequency <= xmax) {
        Series_BadAss_f2->AddXY(eventDominantFrequency - w, y);
        Series_BadAss_f2->AddXY(eventDominantFrequency + w, y);
    }
    Invalidate(Chart2_Frequenz);
}

void Pellam4150Channel::DrawGuideValueLine() {
    const TForm_Pellam4150* window = Din4150Window();
    if (window == nullptr || window->Destroying)
        return;
    for (TChartSeries* series : {Series_BadAss_f3, Series_WarnLevel_f3, Series_Critical_f3})
        if (series != nullptr)
            series->Clear();
    double xmin = 0, xmax = 0, W = 0;
    // Only the axis that produced the maximum is compared with the guide values; on the other axes
    // the chart stays cleared.
    if (!PrepareDrawing(Chart3_Frequenz, GuideAxis, xmin, xmax, W) ||
        window->shown_critical_axis != AxisIndex)
        return;
    const double w = std::fabs(xmax - xmin) / W;
    if (Series_BadAss_f3 != nullptr && xmin <= eventDominantFrequency &&
        eventDominantFrequency <= xmax) {
        Series_BadAss_f3->AddXY(eventDominantFrequency - w, eventMaxValue);
        Series_BadAss_f3->AddXY(eventDominantFrequency + w, eventMaxValue);
    }
    const MeasurementModeT* mode = window->shown_event_mode;
    if (eventGuideValue > 0 && mode != nullptr) {
        double frequencies[4] = {1, 10, 50, 100};
        double values[4] = {0, 0, 0, 0};
        // The mode fills in the corner points of the curve for this axis. If its guide value does
        // not depend on frequency, the one stored with the first measurement replaces all four,
        // which gives a horizontal line.
        mode->GetGuideValueCurve(frequencies, values, AxisIndex);
        if (!mode->HasFrequencyDependentGuideValue() && !window->measurementStorage.empty() &&
            window->measurementStorage.front() != nullptr)
            std::fill_n(values, 4, window->measurementStorage.front()->guideValue[AxisIndex]);
        for (int j = 0; j < 4; ++j) {
            // The warning line is the guide value times the warning factor: 5 mm/s with a factor
            // of 0.8 gives 4 mm/s.
            if (Series_WarnLevel_f3 != nullptr)
                Series_WarnLevel_f3->AddXY(frequencies[j], values[j] * window->shown_warn_level);
            if (Series_Critical_f3 != nullptr)
                Series_Critical_f3->AddXY(frequencies[j], values[j]);
        }
    }
    Invalidate(Chart3_Frequenz);
}

void Pellam4150Channel::OnTimeAxisChanged() {
    TForm_Pellam4150* window = Din4150Window();
    if (window == nullptr)
        return;
    TChartAxis* axis = TimeAxis != nullptr
                           ? TimeAxis
                           : (Chart1_Time != nullptr ? Chart1_Time->BottomAxis() : nullptr);
    // The window is told the new visible range, in days, before the drawing, so that the chart
    // uses whatever data the window holds after the request.
    if (axis != nullptr)
        window->RequestTimeRange(axis->Minimum(), axis->Maximum());
    DrawTimeChart();
}

void Pellam4150Channel::OnSpectrumAxisChanged() {
    DrawSpectrumChart();
}

void Pellam4150Channel::OnLimitAxisChanged() {
    DrawGuideValueLine();
}
