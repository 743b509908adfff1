/*
 * Measures up to three frequency bands of one input, each with an interval RMS and a running
 * maximum and, in window types 171 and 173, raw samples and a spectrum. RegisterEndpoint has to
 * come first, because BuildChain hangs one filter chain per band onto the endpoints it sets and
 * then sizes the buffers from those chains. RMS and maximum values arrive in ResultValues through
 * consumers, while ProcessOutput notes new raw and spectrum data and ReadBandBuffer copies raw
 * samples into a ring. The display methods read ResultValues for the band named by the current
 * entry or, in combined modes, by the shared State.
 */
#include "Pellam3834Channel.h"

#include "Pellam3834WindowState.h"
#include "PellamMultiForm.h"

#include "ComCtrls.h"
#include "PellamMultiTypes.h"
#include "Sensor.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "VAZEndpoint.h"
#include "VAZFactories.h"
#include "VAZInput.h"

#include <algorithm>
#include <cmath>

namespace {

// Type texts of the partner firm's accelerometers whose own high-pass the
// low-frequency bands cancel, in the order they are looked for, with the
// order and corner frequency of that high-pass.
struct SensorHighPassT {
    const char* typeText;
    int order;
    double corner;
};
constexpr SensorHighPassT PartnerSensors[3] = {
    {"pva55", 1, 0.055},
    {"pva10", 1, 0.1},
    {"pva13", 1, 0.13},
};
// The input's own coupling high-pass.
constexpr int CouplingOrder = 1;
constexpr double CouplingCorner = 0.1;
// Spectrum values are never below this (a logarithmic axis never meets 0).
constexpr float SpectrumFloor = 1e-35f;
// The upper input frequency of an input that reports no low-pass corner.
constexpr double DefaultUpperFrequency = 5000.0;

using multi_channel::SetPanel;
using multi_channel::SetPanelWidth;

// A missing bar or panel gives an empty text, so the sensor search in ConnectBand simply finds no
// match.
UnicodeString PanelText(TStatusBar* bar, int panel) {
    if (bar == nullptr)
        return {};
    if (TStatusPanel* p = bar->Panels()->Items(panel))
        return p->Text();
    return {};
}

using multi_channel::ConnectEndpoint;

void Detach(VAZEndpoint* endpoint) {
    if (endpoint != nullptr)
        endpoint->DisconnectFromParent();
}

UnicodeString Fixed(double value, int precision, int decimals) {
    return FloatToStrF(value, ffFixed, precision, decimals);
}

// Decides whether raw and spectrum endpoints exist at all. For other window types RegisterEndpoint
// leaves them unset, so code that uses them tests for null first.
bool IsSpectrumType(const TForm_PellamMulti* window) {
    return window != nullptr && (window->TypeNumber == 171 || window->TypeNumber == 173);
}

// The band entries of an entry: its three band entries when combined, else
// itself.
int BandEntries(const MeasurementModeT* entry, const MeasurementModeT* out[3]) {
    out[0] = out[1] = out[2] = nullptr;
    if (entry == nullptr)
        return 0;
    // Every standard except 13 and 16 counts as combined here. The result is then 3 even if some
    // band entries are null, so callers test each pointer before using it.
    if (entry->standard != 13 && entry->standard != 16) {
        for (int i = 0; i < 3; ++i)
            out[i] = entry->bandEntry[i];
        return 3;
    }
    out[0] = entry;
    return 1;
}

} // namespace

// The state is borrowed: the destructor does not delete it, and the methods that use it also cope
// with null. The four navigators are owned and go with the channel.
Pellam3834Channel::Pellam3834Channel(TForm_PellamMulti* owner, Pellam3834WindowStateT* state)
    : PellamMultiChannel(owner), FreqNavigator(std::make_unique<AxisNavigatorT>()),
      AmplNavigator(std::make_unique<AxisNavigatorT>()),
      TimeNavigator(std::make_unique<AxisNavigatorT>()),
      TimeAmplNavigator(std::make_unique<AxisNavigatorT>()), State(state) {
    ClearPeakTables();
}

// Only the plain arrays are released by hand. The filter and FFT modules that the bands point to
// belong to the processing chain and are not deleted here.
Pellam3834Channel::~Pellam3834Channel() {
    for (auto& b : Bands) {
        delete[] b.spectrum;
        delete[] b.rawRing;
    }
    delete[] HistoryValues;
}

int Pellam3834Channel::RawRingSize(double sampleRate) {
    // Whole samples of 51 s, plus 0.3 % of them counted in whole samples:
    // 51000 x 1.003 is 51153, which the floating product misses by a hair.
    const auto samples =
        static_cast<long long>(std::trunc(sampleRate + sampleRate * 50000 * 0.001));
    // The 64-bit product matters: at 48000 Hz it is 2448000 x 1003 = 2455344000, which a 32-bit
    // int cannot hold. The division drops the remainder, so 250 Hz gives 12750 samples and then
    // 12788, not 12788.25.
    return static_cast<int>(samples * 1003 / 1000);
}

const MeasurementModeT* Pellam3834Channel::CurrentEntry() const {
    return Window != nullptr ? Window->currentMode : nullptr;
}

// Gives the key (14 to 16 for the bands) whose values are on show. A combined entry, standard 14,
// takes it from the state because the user's view can differ from the entry; without a state, or
// for a single-band entry, it is the entry's own place. 0 means that no mode is set.
int Pellam3834Channel::CurrentBandKey() const {
    const MeasurementModeT* entry = CurrentEntry();
    if (entry == nullptr)
        return 0;
    if (entry->standard == 14)
        return State != nullptr ? State->shownBandKey : entry->place;
    return entry->place;
}

int Pellam3834Channel::BandOfEndpoint(const VAZModule* endpoint, bool spectrum) const {
    // Without this test a null argument would match the first band whose endpoint is not set.
    if (endpoint == nullptr)
        return -1;
    for (int i = 0; i < BandCount; ++i)
        if (endpoint == (spectrum ? Bands[i].spectrumEndpoint : Bands[i].rawEndpoint))
            return i;
    return -1;
}

// ---- Endpoints and chains ----

int Pellam3834Channel::RegisterEndpoint() {
    for (int i = 0; i < BandCount; ++i) {
        // Each slot is registered and given its data type before its pointer is kept in the band,
        // and the consumers further down are built from these pointers, so the endpoint loops must
        // stay ahead of them.
        AddEndpoint(Slot(RmsSlot[i]));
        Slot(RmsSlot[i])->SetInstrument(Window, VAZ_DT_FRAME_DOUBLE);
        Bands[i].rmsEndpoint = Slot(RmsSlot[i]);
    }
    for (int i = 0; i < BandCount; ++i) {
        AddEndpoint(Slot(MaxSlot[i]));
        Slot(MaxSlot[i])->SetInstrument(Window, VAZ_DT_FRAME_DOUBLE);
        Bands[i].maxEndpoint = Slot(MaxSlot[i]);
    }
    // A consumer writes its endpoint's value straight into one entry of ResultValues. The display
    // methods and ExceedsCriterion read those entries through the same index tables, so both sides
    // must use the same table.
    for (int i = 0; i < BandCount; ++i)
        Consumers.push_back(std::make_unique<VAZDataConsumerSingleRefValueT>(
            Bands[i].rmsEndpoint, ResultValues[RmsValueIndex[i]]));
    for (int i = 0; i < BandCount; ++i)
        Consumers.push_back(std::make_unique<VAZDataConsumerSingleRefValueT>(
            Bands[i].maxEndpoint, ResultValues[MaxValueIndex[i]]));

    SetPanelWidth(StatusBar_ExtraValues, 0, 81);
    SetPanelWidth(StatusBar_ExtraValues, 1, 102);
    SetPanelWidth(StatusBar_ExtraValues, 2, 0);
    SetPanelWidth(StatusBar_ExtraValues2, 0, 81);
    SetPanelWidth(StatusBar_ExtraValues2, 1, 102);
    SetPanel(StatusBar_ExtraValues2, 1, "");

    if (IsSpectrumType(Window)) {
        for (int i = 0; i < BandCount; ++i) {
            AddEndpoint(Slot(RawSlot[i]));
            Slot(RawSlot[i])->SetInstrument(Window, VAZ_DT_FLOAT);
            Bands[i].rawEndpoint = Slot(RawSlot[i]);
        }
        for (int i = 0; i < BandCount; ++i) {
            AddEndpoint(Slot(SpectrumSlot[i]));
            Slot(SpectrumSlot[i])->SetInstrument(Window, VAZ_DT_FLOAT);
            Slot(SpectrumSlot[i])->SetType(VAZModuleType::VAZEndpointFreq);
            Bands[i].spectrumEndpoint = Slot(SpectrumSlot[i]);
        }
    }
    return 0;
}

// Rebuilds everything for the current mode in a fixed order: detach and reset all bands, connect
// the bands of the entry, then allocate what the new chains turned out to need. Bands that the
// mode leaves out keep the reset values and so get no buffers.
int Pellam3834Channel::BuildChain() {
    for (BandT& b : Bands)
        Detach(b.rawEndpoint);
    // ConnectBand sets a new size for each band it connects. A size left at 0 tells
    // AllocateRawBuffers to give that band no ring.
    if (State != nullptr)
        for (Pellam3834BandStateT& s : State->bands)
            s.rawRingSize = 0;
    for (BandT& b : Bands) {
        b.rawReady = b.spectrumTaken = false;
        // A band that the new mode leaves out must not keep its old chain
        // alive (and running) through its spectrum endpoint.
        Detach(b.spectrumEndpoint);
        b.output = nullptr;
        b.magnitude = nullptr;
    }
    const bool spectra = IsSpectrumType(Window);
    if (spectra)
        for (BandT& b : Bands) {
            // The length doubles as the mark for a band with a spectrum: ConnectBand sets it once
            // the FFT and magnitude exist, and only lengths above 0 are allocated below. Clearing
            // it after connecting would lose that result.
            b.spectrumLength = 0;
            delete[] b.spectrum;
            b.spectrum = nullptr;
        }

    const MeasurementModeT* entries[3];
    const int n = BandEntries(CurrentEntry(), entries);
    for (int i = 0; i < n; ++i)
        if (entries[i] != nullptr)
            ConnectBand(entries[i]);

    if (spectra) {
        for (BandT& b : Bands)
            if (b.spectrumLength > 0) {
                // One allocation per rebuild. The array starts at the floor value, so a chart
                // drawn before the first spectrum arrives has valid values for a logarithmic axis.
                b.spectrum = new float[static_cast<std::size_t>(b.spectrumLength)];
                std::fill_n(b.spectrum, b.spectrumLength, SpectrumFloor);
            }
        // The spectrum chart stops at the input's anti-aliasing corner; the
        // window has no input yet when it creates its channels.
        if (VAZInput* in = EngineInput()) {
            const float corner = in->GetfLP();
            UpperInputFrequency = corner > 0 ? corner : DefaultUpperFrequency;
        }
        // Has to follow ConnectBand, which works out the ring sizes from the sample rate at the
        // end of each chain.
        AllocateRawBuffers();
        RefreshTimeRange(true);
        for (int key = 14; key <= 16; ++key)
            ShowBand(0, key);
        // Each of these starts by clearing the one spectrum series, and a band
        // without a spectrum leaves it empty: lay it out again for the band
        // that the run shows.
        ShowBand(0, DisplayedBandKey(true));
    }
    for (BandT& b : Bands)
        b.timeAutoScalePending = b.spectrumAutoScalePending = true;
    return 0;
}

// Builds the chain of one band: optional decimator, low-pass at the upper limit, high-pass at the
// lower limit with integration where needed, then the result modules and, in spectrum windows, raw
// data and FFT. It returns early when a needed module cannot be made, and leaves b.output null if
// that happens before the filters are complete.
void Pellam3834Channel::ConnectBand(const MeasurementModeT* entry) {
    if (entry == nullptr)
        return;
    const int key = entry->place;
    const int band = WindBandIndex(key);
    VAZInput* in = EngineInput();
    if (band < 0 || in == nullptr)
        return;
    BandT& b = Bands[band];
    const double f1 = static_cast<double>(entry->GetLowerBandLimit(key));
    const double f2 = static_cast<double>(entry->GetUpperBandLimit(key));
    const double fs = in->GetSampleRate();

    VAZModule* parent = in;
    const double fD = DecimationFactor * f2;
    // Decimation is used only when its target frequency fits below half the input rate. If the
    // factory gives no decimator, the band filters run directly on the input.
    if (fs * 0.5 >= fD) {
        TVRTPIIRd* decimator = nullptr;
        VAZAutoConnect(decimator, parent, fD, static_cast<unsigned char>(14));
        if (decimator != nullptr)
            parent = decimator;
    }
    const unsigned char order = entry->standard == 16 ? 3 : 2;
    // A band edge at or above half the sample rate has no low-pass that
    // could be designed: the input's own anti-aliasing filter ends the band.
    VAZModule* lowPass = parent;
    if (f2 < 0.5 * fs) {
        TVRTPIIR* bandLowPass = nullptr;
        VAZAutoConnect(bandLowPass, parent, f2, order);
        lowPass = bandLowPass;
    }
    if (lowPass == nullptr)
        return;
    // The band with key 16 is integrated once, from acceleration to velocity. The units and
    // multipliers in SetUnitText and ShowCombinedValues rest on the same rule, so a change here
    // must be made there too.
    const signed char integrations = key == 16 ? 1 : 0;

    VAZModule* output = nullptr;
    // From this limit up, one module does both high-pass and integration. Below it the input's
    // coupling high-pass, first order at 0.1 Hz, would cut into the band, so a cancelling filter
    // takes its order and corner and puts the band's own edge f1 in their place.
    if (f1 >= CancelBelowHz) {
        output = VAZConnectHPInt(lowPass, f1, order, integrations);
    } else {
        const int couplingOrder = CouplingOrder;
        const double couplingCorner = CouplingCorner;
        TVRHPCancelIIR* cancel = nullptr;
        VAZAutoConnect(cancel, lowPass, f1, order, 0, 1, &couplingOrder, &couplingCorner);
        output = cancel;
        // The cancelling filter is connected without integration, so key 16 needs a further
        // module. Its corner lies well below the band edge: f1 = 0.1 Hz gives 0.03 Hz, which
        // leaves the edge itself to the filter before it.
        if (output != nullptr && integrations == 1) {
            TVRHPIIR* integrating = nullptr;
            VAZAutoConnect(integrating, output, 0.3 * f1, static_cast<unsigned char>(4),
                           static_cast<unsigned char>(1));
            output = integrating;
        }
        const UnicodeString description = PanelText(StatusBar_SignalSource, 0);
        for (const SensorHighPassT& sensor : PartnerSensors) {
            // Pos counts from 1, so 0 means that the type text does not occur in the signal source
            // panel. The first match gets one correction and ends the loop, so two corrections are
            // never stacked.
            if (output == nullptr || description.Pos(sensor.typeText) <= 0)
                continue;
            TVRHPCancelIIR* correction = nullptr;
            VAZAutoConnect(correction, output, 0.1 * f1, static_cast<unsigned char>(2), 0, 1,
                           &sensor.order, &sensor.corner);
            output = correction;
            break;
        }
    }
    if (output == nullptr)
        return;
    // In a combined mode this ends up as the output of the last band that could be connected.
    ChainHead = output;
    b.output = output;
    // Comes before the window type test because RMS and maximum are needed in every window, while
    // raw data and spectrum are not.
    ConnectBandResults(entry);

    if (!IsSpectrumType(Window))
        return;
    if (b.rawEndpoint != nullptr) {
        Detach(b.rawEndpoint);
        ConnectEndpoint(output, b.rawEndpoint);
        b.rawEndpoint->SetRBUsage(RB_FLOAT);
        b.rawEndpoint->SetRBProcessTime_sec(3.0);
        // The rate is read only after connecting, since a decimator can make it lower than the
        // input's. At 500 Hz a sample lasts 2 ms and the ring holds 25576 values.
        const double fr = b.rawEndpoint->GetSampleRate();
        if (State != nullptr && fr > 0) {
            Pellam3834BandStateT& s = State->bands[band];
            s.rawSampleRate = fr;
            s.msPerSample = 1000.0 / fr;
            s.rawRingSize = RawRingSize(fr);
        }
    }
    if (b.spectrumEndpoint != nullptr) {
        Detach(b.spectrumEndpoint);
        // The spectrum time sets the line spacing: 4 s asks for 0.25 Hz. The lower limit of 1
        // keeps a time of 0 from causing a division by zero.
        const int T = State != nullptr ? std::max(State->bands[band].spectrumSeconds, 1) : 1;
        TVRFFT* fft = nullptr;
        VAZAutoConnect(fft, output, 1.0 / T, VAZ_WIN_FLATTOP);
        if (fft == nullptr)
            return;
        VAZMag* magnitude = nullptr;
        VAZAutoConnect(magnitude, fft);
        if (magnitude == nullptr)
            return;
        ConnectEndpoint(magnitude, b.spectrumEndpoint);
        b.magnitude = magnitude;
        b.frequencyResolution = fft->GetFreqAccuracy();
        // An order of 10 gives 512 lines, and the spectrum array then holds 513 values, because
        // both the line at 0 Hz and the last one are kept.
        b.lineCount = 1 << (fft->GetOrder() - 1);
        b.spectrumRate = fft->GetSampleRate();
        b.spectrumLength = b.lineCount + 1;
    }
}

// Attaches new RMS and maximum modules to b.output, which ConnectBand must have set.
// RestartIntervals uses it alone to begin a new measurement, so the band filters before it are not
// rebuilt.
void Pellam3834Channel::ConnectBandResults(const MeasurementModeT* entry) {
    if (entry == nullptr)
        return;
    const int band = WindBandIndex(entry->place);
    if (band < 0)
        return;
    BandT& b = Bands[band];
    if (b.output == nullptr)
        return;
    // The new interval module comes first: the old one goes with its
    // endpoint, and the band output keeps a child throughout.
    VAZIvTRMS* rms = nullptr;
    VAZAutoConnect(rms, b.output);
    Detach(b.rmsEndpoint);
    ConnectEndpoint(rms, b.rmsEndpoint);
    // The running RMS restarts: its endpoint leaves first, which frees the
    // old maximum and running RMS, so the factory makes new ones.
    Detach(b.maxEndpoint);
    TVRTRMS* running = nullptr;
    VAZAutoConnect(running, b.output, entry->timeConstant);
    VAZSlowMax* maximum = nullptr;
    VAZAutoConnect(maximum, running, 0);
    ConnectEndpoint(maximum, b.maxEndpoint);
}

void Pellam3834Channel::RestartIntervals() {
    const MeasurementModeT* entries[3];
    const int n = BandEntries(CurrentEntry(), entries);
    for (int i = 0; i < n; ++i)
        if (entries[i] != nullptr)
            ConnectBandResults(entries[i]);
}

// Moves the spectrum endpoint from the plain magnitude to an interval average of it. ConnectBand
// keeps the magnitude in the band for this purpose. Nothing changes unless the band has a minimum
// duration of at least 1.
void Pellam3834Channel::ConnectSpectrumAverage(int bandKey) {
    const int band = WindBandIndex(bandKey);
    if (band < 0 || State == nullptr)
        return;
    BandT& b = Bands[band];
    if (b.spectrumEndpoint == nullptr || b.magnitude == nullptr ||
        State->bands[band].minimumDuration < 1)
        return;
    VAZIvAvgMag* average = nullptr;
    VAZAutoConnect(average, b.magnitude);
    if (average == nullptr)
        return;
    // The average is already attached to the magnitude at this point, so the magnitude still has a
    // child when the endpoint leaves it.
    Detach(b.spectrumEndpoint);
    ConnectEndpoint(average, b.spectrumEndpoint);
}

// ---- Endpoint data ----

int Pellam3834Channel::ProcessOutput(VAZModule* endpoint) {
    if (endpoint == nullptr)
        return 0;
    // For raw data only the count, the multiplier and a flag are noted. The samples stay in the
    // endpoint's ring until ReadBandBuffer fetches them. RMS and maximum endpoints match neither
    // search and return 0, since their consumers deal with them.
    if (const int band = BandOfEndpoint(endpoint, false); band >= 0) {
        BandT& b = Bands[band];
        unsigned int count = 0;
        const void* values = endpoint->GetOutBuffer(VAZ_DT_FLOAT, count);
        if (values == nullptr || count == 0)
            return -105;
        b.rawNewCount = static_cast<int>(count);
        b.rawMultiplier = endpoint->GetSIMultiplier();
        b.rawReady = true;
        return 0;
    }
    if (const int band = BandOfEndpoint(endpoint, true); band >= 0) {
        BandT& b = Bands[band];
        unsigned int count = 0;
        auto* values = static_cast<const float*>(endpoint->GetOutBuffer(VAZ_DT_FLOAT, count));
        if (values == nullptr || count == 0)
            return -105;
        // Later spectra are ignored until the flag is cleared, as BuildChain does. The
        // empty-buffer test comes first, so missing data is reported as -105 even then.
        if (b.spectrumTaken)
            return 0;
        const int minimum = State != nullptr ? State->bands[band].minimumDuration : 0;
        const double measured = Window != nullptr ? Window->measuredTime : 0.0;
        if (minimum > 0 && measured + 0.001 < minimum && b.spectrum != nullptr) {
            // Limited by both the delivered count and the allocated length, so neither buffer is
            // overrun if the FFT size and the array differ.
            const int n = std::min(static_cast<int>(count), b.spectrumLength);
            std::copy_n(values, n, b.spectrum);
            b.spectrumMultiplier = endpoint->GetSIMultiplier();
            std::fill_n(b.spectrum, std::min(b.zeroedLeadingLines, n), 0.0f);
        }
        b.spectrumTaken = true;
        return 0;
    }
    return 0;
}

bool Pellam3834Channel::ExceedsCriterion(int panelCode) {
    if (Bands[0].rmsEndpoint == nullptr || panelCode != 2)
        return false;
    const int band = WindBandIndex(CurrentBandKey());
    if (band < 0)
        return false;
    const double rms = ResultValues[RmsValueIndex[band]];
    const double maximum = ResultValues[MaxValueIndex[band]];
    // The RMS must be above practically zero, so a channel without a signal does not count. With
    // an RMS of 0.5 a maximum of 50 is still within the limit and 50.1 exceeds it.
    return rms > 1e-10 && 100.0 * rms < maximum;
}

// ---- Value texts ----

UnicodeString Pellam3834Channel::FormatRmsText(double value) {
    // The size of the value picks the decimals, so that about five digits are shown: 12.3456
    // becomes 12.346 and 12345.6 becomes 12346. The sign plays no part in the choice.
    const double a = std::fabs(value);
    if (a < 100)
        return Fixed(value, 5, 3);
    if (a < 1000)
        return Fixed(value, 5, 2);
    if (a < 10000)
        return Fixed(value, 5, 1);
    if (a < 100000)
        return Fixed(value, 5, 0);
    return ">99999";
}

UnicodeString Pellam3834Channel::FormatFineText(double value) {
    const double a = std::fabs(value);
    // Exactly 0 is kept out of both fine ranges and gets the RMS text with three decimals.
    if (a > 0 && a < 0.1)
        return Fixed(value, 6, 5);
    if (a > 0 && a < 10)
        return Fixed(value, 5, 4);
    // From 10 on the fine text is the RMS text.
    return FormatRmsText(value);
}

UnicodeString Pellam3834Channel::FormatMaxText(double value) {
    // The tests run from large to small, so each needs only its lower bound. 999 is still written
    // out, 999.4 becomes >999, 0.004 becomes <0.01, and only a true 0 reads 0.00.
    const double a = std::fabs(value);
    if (a > 999)
        return ">999";
    if (a >= 100)
        return Fixed(value, 3, 0);
    if (a >= 10)
        return Fixed(value, 3, 1);
    if (a >= 0.01)
        return Fixed(value, 3, 2);
    if (a != 0)
        return "<0.01";
    return "0.00";
}

void Pellam3834Channel::ShowValue() {
    const MeasurementModeT* entry = CurrentEntry();
    if (entry == nullptr)
        return;
    if (entry->standard == 14)
        ShowCombinedValues(Label_Value);
    else if (entry->standard == 13 || entry->standard == 16)
        ShowBandValues(Label_Value);
}

namespace {

UnicodeString UnitOf(VAZInput* input, int quantity, int unit) {
    Sensor* sensor = input != nullptr ? input->GetSensor() : nullptr;
    if (sensor == nullptr)
        return {};
    // A negative unit index stands for none and is replaced by 0, because the conversion to
    // unsigned would turn -1 into a huge index.
    return sensor->GetQuantityUnit(quantity, static_cast<unsigned>(unit < 0 ? 0 : unit));
}

} // namespace

void Pellam3834Channel::ShowBandValues(TLabel* valueLabel) {
    const MeasurementModeT* entry = CurrentEntry();
    if (entry == nullptr)
        return;
    const int band = WindBandIndex(entry->place);
    if (band < 0)
        return;
    const double rms = ResultValues[RmsValueIndex[band]];
    const bool fine = Window != nullptr && Window->calibrationPrecision;
    if (valueLabel != nullptr)
        valueLabel->SetCaption(fine ? FormatFineText(rms) : FormatRmsText(rms));
    const UnicodeString unit = UnitOf(EngineInput(), entry->quantityIndex, entry->unitIndex);
    SetPanel(StatusBar_ExtraValues, 1,
             UnicodeString("MTVV:") + " " + FormatMaxText(ResultValues[MaxValueIndex[band]]) + " " +
                 unit);
    SetPanel(StatusBar_ExtraValues, 0, " ");
    // Repaint draws the bar at once instead of waiting for the next paint message.
    if (StatusBar_ExtraValues != nullptr)
        StatusBar_ExtraValues->Repaint();
}

// Puts the band on show into the main label and the RMS of the other bands into the status bars.
// It relies on ResultValues holding all the bands at once, so switching the view needs no new
// measurement.
void Pellam3834Channel::ShowCombinedValues(TLabel* valueLabel) {
    const MeasurementModeT* entry = CurrentEntry();
    if (entry == nullptr)
        return;
    const int key = CurrentBandKey();
    const int band = WindBandIndex(key);
    if (band < 0)
        return;
    const bool fine = Window != nullptr && Window->calibrationPrecision;
    const double rms = ResultValues[RmsValueIndex[band]];
    if (valueLabel != nullptr)
        valueLabel->SetCaption(fine ? FormatFineText(rms) : FormatRmsText(rms));

    VAZInput* in = EngineInput();
    const UnicodeString acceleration = UnitOf(in, 0, 0);
    const UnicodeString velocity = UnitOf(in, 1, 1);
    // Key minus 14 is the band index, so only 14, 15 and 16 may be passed. This is why a second
    // key of 0 is tested before use: it would index at -14.
    auto text = [&](int otherKey) {
        return FormatRmsText(ResultValues[RmsValueIndex[otherKey - 14]]) + " " +
               (otherKey == 16 ? velocity : acceleration);
    };
    const bool gearbox = entry->assessment == 31;
    int first = 0, second = 0;
    // With key 14 and assessment 31 the first bar shows band 15 and the second band 16. Without it
    // the first bar shows band 16, and the second bar is not written here.
    if (key == 14) {
        first = gearbox ? 15 : 16;
        second = gearbox ? 16 : 0;
    } else if (key == 15) {
        first = 14;
        second = gearbox ? 16 : 0;
    } else {
        first = 14;
        second = gearbox ? 15 : 0;
    }
    SetPanel(StatusBar_ExtraValues, 0, text(first));
    if (second != 0)
        SetPanel(StatusBar_ExtraValues2, 0, text(second));

    int maxKey = 16;
    if (key == 14 || (key == 15 && gearbox))
        maxKey = key;
    SetPanel(StatusBar_ExtraValues, 1,
             UnicodeString("MTVV:") + " " +
                 FormatMaxText(ResultValues[MaxValueIndex[maxKey - 14]]) + " " +
                 (maxKey == 16 ? velocity : acceleration));
    if (StatusBar_ExtraValues != nullptr)
        StatusBar_ExtraValues->Repaint();
    if (StatusBar_ExtraValues2 != nullptr)
        StatusBar_ExtraValues2->Repaint();
}

// A combined entry overrides the quantity and unit passed in, because they depend on the band on
// show. Both references come back as 1 in every case, so the caller cannot read from them which
// unit the label shows.
void Pellam3834Channel::SetUnitText(Sensor* sensor, int& quantity, int& unit) {
    const MeasurementModeT* entry = CurrentEntry();
    if (entry != nullptr && entry->standard == 14) {
        const bool velocity = CurrentBandKey() == 16;
        quantity = unit = velocity ? 1 : 0;
    }
    if (sensor != nullptr && Label_Unit != nullptr)
        Label_Unit->SetCaption(
            sensor->GetQuantityUnit(quantity, static_cast<unsigned>(unit < 0 ? 0 : unit)));
    if (sensor != nullptr) {
        const double accelerationMultiplier = sensor->GetQuantityMultiplier(0, 0);
        const double velocityMultiplier = sensor->GetQuantityMultiplier(1, 1);
        for (int i = 0; i < BandCount; ++i) {
            // The multiplier goes by band, not by the mode's unit: index 2 is the integrated band
            // and needs the velocity factor, even while an acceleration band is on show.
            const double m = i == 2 ? velocityMultiplier : accelerationMultiplier;
            for (VAZEndpoint* e : {Bands[i].rmsEndpoint, Bands[i].maxEndpoint, Bands[i].rawEndpoint,
                                   Bands[i].spectrumEndpoint})
                if (e != nullptr)
                    e->SetInstrumentMultiplier(m);
        }
    }
    quantity = 1;
    unit = 1;
}

int Pellam3834Channel::ActivateDisplay() {
    return ShowActiveColours();
}

// ---- Raw-data rings ----

int Pellam3834Channel::AllocateRawBuffers() {
    for (int i = 0; i < BandCount; ++i) {
        BandT& b = Bands[i];
        // The old ring is dropped even if the new size is 0, and the write position restarts with
        // it, so a position from a larger ring can never point past the end of a smaller one.
        delete[] b.rawRing;
        b.rawRing = nullptr;
        b.rawRingSize = 0;
        b.rawWritePosition = 0;
        const int size = State != nullptr ? State->bands[i].rawRingSize : 0;
        if (size > 0) {
            // The empty parentheses set all values to 0, so the part not yet written reads as
            // silence.
            b.rawRing = new float[static_cast<std::size_t>(size)]();
            b.rawRingSize = size;
        }
    }
    return 0;
}

// Appends the newest raw samples of a band to its ring, scaled with the multiplier that
// ProcessOutput noted. A band without a ring or endpoint is skipped, and the result is 0 either
// way.
int Pellam3834Channel::ReadBandBuffer(int sampleRate, int count, int bandKey) {
    const int band = WindBandIndex(bandKey);
    if (band < 0)
        return 0;
    BandT& b = Bands[band];
    if (b.rawRing == nullptr || b.rawRingSize <= 0 || b.rawEndpoint == nullptr || count <= 0)
        return 0;
    // The newest values of the endpoint's ring, at most two seconds of them.
    const unsigned limit = static_cast<unsigned>(std::max(2 * sampleRate, 0));
    const unsigned wanted = std::min(static_cast<unsigned>(count), limit);
    const float* first = nullptr;
    const float* second = nullptr;
    unsigned firstCount = 0;
    // The endpoint's own ring can wrap, so the values may come in two pieces, the older one first.
    // The second piece holds whatever the first does not cover.
    const unsigned taken = b.rawEndpoint->NewestRBValues_f(wanted, first, firstCount, second);
    const auto multiplier = static_cast<float>(b.rawMultiplier);
    auto copy = [&](const float* from, unsigned n) {
        while (n > 0) {
            // The write position is always below the ring size here, so there is room for at least
            // one value and the loop ends. With a ring of 100 and position 90, 25 values go to 90
            // to 99 and then to 0 to 14, leaving the position at 15.
            const unsigned room = static_cast<unsigned>(b.rawRingSize - b.rawWritePosition);
            const unsigned chunk = std::min(n, room);
            float* to = b.rawRing + b.rawWritePosition;
            for (unsigned i = 0; i < chunk; ++i)
                to[i] = from[i] * multiplier;
            from += chunk;
            n -= chunk;
            b.rawWritePosition += static_cast<int>(chunk);
            if (b.rawWritePosition >= b.rawRingSize)
                b.rawWritePosition = 0;
        }
    };
    if (first != nullptr)
        copy(first, std::min(firstCount, taken));
    if (second != nullptr && taken > firstCount)
        copy(second, taken - firstCount);
    return 0;
}
