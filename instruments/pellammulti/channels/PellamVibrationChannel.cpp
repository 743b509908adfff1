/*
 * Measures the vibration of one axis and shows its values and two spectra, for four window
 * families that differ only in a PellamChannelFamilyT record. BuildChain filters the input and
 * hangs interval modules under the chain head, and a separate FFT branch starts at the unfiltered
 * input. ProcessOutput stores what the endpoints deliver in ResultValues and in one buffer per
 * spectrum. PrepareSpectrum lays out a chart's x points and UpdateSpectrum fills in their heights,
 * so the first has to run again whenever the frequency axis changes. Parts gives both spectra the
 * same code by exposing their fields under common names.
 */
#include "PellamVibrationChannel.h"

#include "Pellam20283Channel.h"
#include "Pellam2631Channel.h"
#include "Pellam5349Channel.h"
#include "Pellam6954Channel.h"
#include "PellamMultiForm.h"

#include "Chart.h"
#include "ComCtrls.h"
#include "Formathelper.h"
#include "Grids.h"
#include "MultiText.h"
#include "PellamMultiTypes.h"
#include "Sensor.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "VAZEndpoint.h"
#include "VAZFactories.h"
#include "VAZInput.h"
#include "Vr.h"

#include <algorithm>
#include <cmath>

namespace {

// Spectrum values below this are shown as it, so a logarithmic axis never
// meets 0.
constexpr float SpectrumFloor = 1e-35f;

// The standards whose whole-body chain carries the interval evaluation.
bool HasIntervalValues(int standard) {
    return standard == 3 || standard == 4 || standard == 5 || standard == 7 || standard == 8;
}

// The vibration channel's bars repaint at once.
void SetPanel(TStatusBar* bar, int panel, const UnicodeString& text) {
    multi_channel::SetPanel(bar, panel, text);
    if (bar != nullptr)
        bar->Repaint();
}

using multi_channel::ConnectEndpoint;

// Precision counts significant digits, decimals the places after the point: Fixed(12.34, 3, 1)
// gives 12.3.
UnicodeString Fixed(double value, int precision, int decimals) {
    return FloatToStrF(value, ffFixed, precision, decimals);
}

// The peak grid as SpectrumPeaksT writes it.
class PeakGridOnStringGrid : public PeakGridT {
public:
    // Borrows the grid. A null grid is accepted, so the peak code can run without a table on the
    // window.
    explicit PeakGridOnStringGrid(TStringGrid* grid) : grid_(grid) {}
    void SetCell(int column, int row, const UnicodeString& text) override {
        if (grid_ != nullptr)
            grid_->Cells[column][row] = text;
    }

private:
    TStringGrid* grid_;
};

// The series itself must exist, which the callers check; one that is not yet in a chart is left
// alone.
void RepaintSeries(TChartSeries* series) {
    if (series->ParentChart() != nullptr)
        series->ParentChart()->Invalidate();
}

// The navigators take a plain function and a context pointer. The context has to be set as
// PellamVibrationChannel*, the type to which it is cast back here.
void NavigatorChanged1(void* context) {
    static_cast<PellamVibrationChannel*>(context)->OnUnweightedAxisChanged();
}
void NavigatorChanged2(void* context) {
    static_cast<PellamVibrationChannel*>(context)->OnWeightedAxisChanged();
}

} // namespace

// One spectrum's fields seen together (s = 1 or 2).
struct PellamVibrationChannel::SpectrumParts {
    // The pointers are copies made when Parts is called. The order of the fields must match the
    // two initializer lists in Parts, which fill them by position.
    TChart* chart;
    TFastLineSeries* series;
    TStringGrid* grid;
    TLabel* noData;
    TChartAxis* freqAxis;
    AxisNavigatorT* freqNavigator;
    // From here on, references lead to the channel's own members: an assignment such as p.scale =
    // x outlives this short-lived struct. The frequency range of the axis in whole spectrum lines.
    int& linesSpanned;
    double& hertzPerPixel;
    // Distance between two spectrum lines in Hz, as the FFT reports it; 0 or less keeps
    // PrepareSpectrum from laying out points.
    double& lineSpacing;
    // Spectrum lines per pixel of chart width. It decides whether a chart point stands for one
    // line or for a band of lines.
    double& linesPerPoint;
    // Spectrum line shown by the first chart point.
    int& firstLine;
    // Set by BuildChain and cleared once a spectrum has been drawn, so the automatic scaling does
    // not undo a later zoom.
    bool& autoScalePending;
    // Values as the endpoint delivered them; scale turns them into the SI values that are
    // displayed.
    std::unique_ptr<float[]>& data;
    int& length;
    double& scale;
    // Peaks of the whole spectrum, as listed in the table. The arrays run in parallel, and -1
    // marks an empty slot.
    PeakIntsT& bins;
    PeakFloatsT& values;
    PeakFloatsT& frequencies;
    PeakIntsT& rankByValue;
    PeakIntsT& rankByFrequency;
    PeakIntsT& widths;
    // Peaks found again among the chart points, which can be coarser than the spectrum lines; they
    // are matched with the table's peaks.
    PeakIntsT& chartPoints;
    PeakFloatsT& chartValues;
    PeakFloatsT& chartFrequencies;
    PeakIntsT& chartRankByValue;
    PeakIntsT& chartRankByFrequency;
    PeakFlagsT& neighbours;
};

// Any s other than 2 gives the first spectrum, so callers that take s from outside check it first.
// The frequency axis falls back to the chart's bottom axis as long as SetupDisplay has not set
// one.
PellamVibrationChannel::SpectrumParts PellamVibrationChannel::Parts(int s) {
    if (s == 2)
        return {Chart2_Frequenz,
                Series_f2,
                PeakTable2,
                Label_NoChannelData2,
                FreqAxis2 != nullptr
                    ? FreqAxis2
                    : (Chart2_Frequenz != nullptr ? Chart2_Frequenz->BottomAxis() : nullptr),
                FreqNavigator2.get(),
                LinesSpanned2,
                HertzPerPixel2,
                LineSpacing2,
                LinesPerPoint2,
                FirstLine2,
                AutoScalePending2,
                Spectrum2,
                SpectrumLines2,
                SpectrumScale2,
                PeakBins2,
                PeakAmplitudes2,
                PeakFrequencies2,
                PeakAmplitudeRanks2,
                PeakFrequencyRanks2,
                PeakWidths2,
                ChartPoints2,
                ChartAmplitudes2,
                ChartFrequencies2,
                ChartAmplitudeRanks2,
                ChartFrequencyRanks2,
                ChartNeighbours2};
    return {Chart1_Frequenz,
            Series_f1,
            PeakTable1,
            Label_NoChannelData1,
            FreqAxis1 != nullptr
                ? FreqAxis1
                : (Chart1_Frequenz != nullptr ? Chart1_Frequenz->BottomAxis() : nullptr),
            FreqNavigator1.get(),
            LinesSpanned1,
            HertzPerPixel1,
            LineSpacing1,
            LinesPerPoint1,
            FirstLine1,
            AutoScalePending1,
            Spectrum1,
            SpectrumLines1,
            SpectrumScale1,
            PeakBins1,
            PeakAmplitudes1,
            PeakFrequencies1,
            PeakAmplitudeRanks1,
            PeakFrequencyRanks1,
            PeakWidths1,
            ChartPoints1,
            ChartAmplitudes1,
            ChartFrequencies1,
            ChartAmplitudeRanks1,
            ChartFrequencyRanks1,
            ChartNeighbours1};
}

PellamVibrationChannel::PellamVibrationChannel(TForm_PellamMulti* owner,
                                               const PellamChannelFamilyT& family)
    : PellamMultiChannel(owner), FreqNavigator1(std::make_unique<AxisNavigatorT>()),
      AmplNavigator1(std::make_unique<AxisNavigatorT>()),
      FreqNavigator2(std::make_unique<AxisNavigatorT>()),
      AmplNavigator2(std::make_unique<AxisNavigatorT>()), Family_(family) {
    // The navigators exist from here on but get their axes and buttons only in SetupDisplay.
    ClearPeakTables();
}

PellamVibrationChannel::~PellamVibrationChannel() = default;

// RegisterEndpoint and BuildChain both ask this, so slots 19 and 20 are filled just for the window
// type whose chain feeds them.
bool PellamVibrationChannel::HasSpectrumBranch() const {
    return Window != nullptr && Window->TypeNumber == Family_.spectrumType;
}

const MeasurementModeT* PellamVibrationChannel::Mode() const {
    if (Window == nullptr)
        return nullptr;
    // Null only without a window: a window that has no current mode supplies its fallback.
    return Window->currentMode != nullptr ? Window->currentMode : &Window->fallbackMode;
}

bool PellamVibrationChannel::HasValueModules() const {
    // A family with the single RMS value measures it under each standard; the full set depends on
    // the standard of the current mode.
    if (!Family_.fullValues)
        return true;
    const MeasurementModeT* mode = Mode();
    return mode != nullptr && HasIntervalValues(mode->standard);
}

// Fills both spectra's peak slots with -1, the mark for empty. AutoScaleSpectrum stops at the
// first negative frequency, so used slots have to stand in front.
void PellamVibrationChannel::ClearPeakTables() {
    for (int s = 1; s <= 2; ++s) {
        SpectrumParts p = Parts(s);
        for (int i = 0; i < PeakSlots; ++i) {
            p.bins[i] = p.rankByValue[i] = p.rankByFrequency[i] = p.widths[i] = -1;
            p.values[i] = p.frequencies[i] = -1.0f;
            p.chartPoints[i] = p.chartRankByValue[i] = p.chartRankByFrequency[i] = -1;
            p.chartValues[i] = p.chartFrequencies[i] = -1.0f;
            p.neighbours[i] = 0;
        }
    }
}

// ---- Endpoints and chain ----

int PellamVibrationChannel::RegisterEndpoint() {
    // Slots 1 to 4 carry RMS, peak, running RMS and VDV; the smaller families use only the first.
    // The later slots then stay null, and the code that walks them skips them.
    const int valueSlots = Family_.fullValues ? 4 : 1;
    for (int slot = 1; slot <= valueSlots; ++slot) {
        // Fills the slot by reference, so it has to come before the calls through the slot's
        // pointer.
        AddEndpoint(Slot(slot));
        Slot(slot)->SetInstrument(Window, VAZ_DT_FRAME_DOUBLE);
    }
    if (HasSpectrumBranch())
        for (int slot : {19, 20}) {
            // Slot 19 serves the unweighted spectrum, slot 20 the weighted one.
            AddEndpoint(Slot(slot));
            Slot(slot)->SetInstrument(Window, VAZ_DT_FLOAT);
            Slot(slot)->SetType(VAZModuleType::VAZEndpointFreq);
        }
    return 0;
}

void PellamVibrationChannel::BandLimits(double& lower, double& upper) const {
    auto w = static_cast<fWeightType>(Weighting);
    // An unweighted hand-arm channel still needs a band, so it borrows the limits of fwWh. Only
    // the local copy changes: the weighting filter that BuildChain picks follows Weighting itself.
    if (Family_.handArmBand && w == fwUnweighted)
        w = fwWh;
    lower = WeightingLowerFrequency(w);
    upper = WeightingUpperFrequency(w);
}

// Lines up input, low-pass, high-pass and, if needed, the weighting filter; the last of them
// becomes ChainHead, from which the value modules read. RebuildChain has to have detached the
// endpoints first.
int PellamVibrationChannel::BuildChain() {
    VAZInput* in = EngineInput();
    if (in == nullptr || Window == nullptr) {
        // An earlier branch may have gone with its input: nothing to average.
        MagnitudeModule = AverageModule1 = AverageModule2 = nullptr;
        return -105;
    }
    const MeasurementModeT* mode = Mode();
    // Kept in the member because RestartIntervals builds the running RMS again with the same time
    // constant.
    TimeConstant = Window->VrNumEdit_IntegrationTimeConstant != nullptr
                       ? Window->VrNumEdit_IntegrationTimeConstant->Value()
                       : 1.0;
    double f1 = 0, f2 = 0;
    BandLimits(f1, f2);
    TVRTPIIR* lowPass = nullptr;
    VAZAutoConnect(lowPass, in, f2, static_cast<unsigned char>(2));
    TVRHPIIR* highPass = nullptr;
    VAZAutoConnect(highPass, lowPass, f1, static_cast<unsigned char>(2));
    VAZModule* head = highPass;
    const std::uint8_t filterType = WeightingFilterType(static_cast<fWeightType>(Weighting));
    // Type 0 stands for no weighting; the high-pass is then the head.
    if (filterType != 0) {
        TVRIIR8041* weighting = nullptr;
        VAZAutoConnect(weighting, head, filterType);
        head = weighting;
    }
    ChainHead = head;

    if (HasValueModules())
        ConnectValueModules();

    if (HasSpectrumBranch())
        BuildSpectrumBranch(in, mode);

    AutoScalePending1 = AutoScalePending2 = true;
    return 0;
}

// Hangs one evaluation after another under the head and gives each the endpoint from which
// ProcessOutput reads it: 1 RMS, 2 peak, 3 running RMS, 4 VDV.
void PellamVibrationChannel::ConnectValueModules() {
    VAZIvTRMS* rms = nullptr;
    VAZAutoConnect(rms, ChainHead);
    ConnectEndpoint(rms, Slot(1));
    if (!Family_.fullValues)
        return;
    VAZIvPeakAbs* peak = nullptr;
    VAZAutoConnect(peak, ChainHead);
    ConnectEndpoint(peak, Slot(2));
    TVRTRMS* running = nullptr;
    VAZAutoConnect(running, ChainHead, TimeConstant);
    ConnectEndpoint(running, Slot(3));
    VAZIvVDV* vdv = nullptr;
    VAZAutoConnect(vdv, ChainHead);
    ConnectEndpoint(vdv, Slot(4));
}

void PellamVibrationChannel::BuildSpectrumBranch(VAZInput* in, const MeasurementModeT* mode) {
    // RebuildChain does not detach these two slots, so the branch does it itself before it links
    // them anew.
    for (int slot : {19, 20})
        if (Slot(slot) != nullptr)
            Slot(slot)->DisconnectFromParent();
    MagnitudeModule = nullptr;
    AverageModule1 = AverageModule2 = nullptr;
    // Without settings the spectrum reaches to 400 Hz and needs 9 seconds of signal.
    const double fmax = SpectrumSettings != nullptr ? SpectrumSettings->upperFrequency : 400.0;
    const double T = SpectrumSettings != nullptr ? SpectrumSettings->waitSeconds : 9.0;
    VAZModule* source = in;
    // Decimates only when the input has bandwidth to spare. With fmax 400 the limit is a rate of
    // 1600: an input at 48000 is reduced first, one at 1000 goes to the FFT directly.
    if (in->GetSampleRate() / 2.0 >= 2.0 * fmax) {
        TVRTPIIRd* decimator = nullptr;
        VAZAutoConnect(decimator, in, 2.0 * fmax, static_cast<unsigned char>(14));
        if (decimator != nullptr)
            source = decimator;
    }
    TVRFFT* fft = nullptr;
    // The wanted resolution is the inverse of the measuring time: 9 seconds ask for about 0.11 Hz.
    VAZAutoConnect(fft, source, 1.0 / T, VAZ_WIN_FLATTOP);
    if (fft == nullptr)
        return;
    // The spacing the FFT really has is used from here on, not the requested 1 / T, since line
    // numbers are turned into frequencies with it.
    LineSpacing1 = LineSpacing2 = fft->GetFreqAccuracy();
    // An FFT of order 12 covers 4096 samples and gives 2048 lines; the buffers below get 2049
    // places to hold both end lines.
    LineCount1 = LineCount2 = 1 << (fft->GetOrder() - 1);
    SpectrumRate1 = SpectrumRate2 = fft->GetSampleRate();
    VAZModule* complexSpectrum = fft;
    // Only in this assessment do the families with velocity spectra integrate the acceleration in
    // the frequency domain.
    if (Family_.velocitySpectra && mode != nullptr && mode->assessment == 26) {
        VAZIntF* integration = nullptr;
        VAZAutoConnect(integration, fft);
        if (integration != nullptr)
            complexSpectrum = integration;
    }
    VAZMag* magnitude = nullptr;
    VAZAutoConnect(magnitude, complexSpectrum);
    MagnitudeModule = magnitude;
    // Both endpoints start at the same magnitude spectrum; ConnectWeightedAverage later moves them
    // below an average, and slot 20 below a weighting.
    ConnectEndpoint(MagnitudeModule, Slot(19));
    ConnectEndpoint(MagnitudeModule, Slot(20));
    const int length = LineCount1 + 1;
    for (int s = 1; s <= 2; ++s) {
        SpectrumParts p = Parts(s);
        p.data = std::make_unique<float[]>(static_cast<std::size_t>(length));
        // New buffers hold the floor instead of 0, so a drawing before the first data works on a
        // logarithmic axis.
        std::fill_n(p.data.get(), length, SpectrumFloor);
        p.length = length;
    }
    // Opens both buffers for the next spectrum, because ProcessOutput writes only while the flag
    // is false.
    SpectrumReady1 = SpectrumReady2 = false;
    // The highest line of the spectrum limits the charts' frequency range;
    // a lower limit the window set before the chain was built (the input's
    // low-pass corner) stays.
    const double highestLine = LineCount1 * LineSpacing1;
    // The negated test also catches a value that is not a number. With 2048 lines of 0.1 Hz the
    // limit is 204.8 Hz.
    if (!(UpperDisplayFrequency > 0) || UpperDisplayFrequency > highestLine)
        UpperDisplayFrequency = highestLine;
    // Lays out the chart points again, as line spacing and length may have changed.
    PrepareUnweightedSpectrum(0);
    PrepareWeightedSpectrum(0);
}

// Starts the interval values afresh without rebuilding the filters, by giving each endpoint a new
// module under the same head. ResetValues clears the stored results afterwards.
void PellamVibrationChannel::RestartIntervals() {
    if (ChainHead == nullptr || !HasValueModules())
        return;
    VAZIvTRMS* rms = nullptr;
    // The new module is linked before the endpoint leaves the old one. The head thus has a child
    // throughout and is not released together with the old module.
    VAZAutoConnect(rms, ChainHead);
    if (Slot(1) != nullptr) {
        Slot(1)->DisconnectFromParent();
        ConnectEndpoint(rms, Slot(1));
    }
    if (!Family_.fullValues)
        return;
    VAZIvPeakAbs* peak = nullptr;
    VAZAutoConnect(peak, ChainHead);
    if (Slot(2) != nullptr) {
        Slot(2)->DisconnectFromParent();
        ConnectEndpoint(peak, Slot(2));
    }
    // The factory hands back an equal running RMS under the head instead of
    // a new one: the endpoint leaves first, which frees its old module (the
    // new interval modules keep the head), so that the running RMS restarts.
    if (Slot(3) != nullptr) {
        Slot(3)->DisconnectFromParent();
        TVRTRMS* running = nullptr;
        VAZAutoConnect(running, ChainHead, TimeConstant);
        ConnectEndpoint(running, Slot(3));
    }
    VAZIvVDV* vdv = nullptr;
    VAZAutoConnect(vdv, ChainHead);
    if (Slot(4) != nullptr) {
        Slot(4)->DisconnectFromParent();
        ConnectEndpoint(vdv, Slot(4));
    }
}

// Puts averaging between the magnitude and both spectrum endpoints, the unweighted one included.
// Does nothing until BuildSpectrumBranch has made the magnitude module.
void PellamVibrationChannel::ConnectWeightedAverage() {
    if (MagnitudeModule == nullptr)
        return;
    if (Slot(19) != nullptr) {
        // The slots move one after the other: while this endpoint is detached, the other branch
        // still holds the magnitude module, and later the new average does.
        Slot(19)->DisconnectFromParent();
        VAZIvAvgMag* average = nullptr;
        VAZAutoConnect(average, MagnitudeModule);
        AverageModule1 = average;
        ConnectEndpoint(average, Slot(19));
    }
    if (Slot(20) != nullptr) {
        Slot(20)->DisconnectFromParent();
        VAZIvAvgMag* average = nullptr;
        VAZAutoConnect(average, MagnitudeModule);
        AverageModule2 = average;
        VAZModule* parent = average;
        const std::uint8_t type = SpectrumWeightingFilterType(static_cast<fWeightType>(Weighting));
        // The weighting is applied to the averaged spectrum. Type 0 means none, and the endpoint
        // then reads the average directly.
        if (type != 0) {
            VAZWeight8041* weighting = nullptr;
            VAZAutoConnect(weighting, average, static_cast<unsigned char>(type));
            parent = weighting;
        }
        ConnectEndpoint(parent, Slot(20));
    }
}

// ---- Values ----

int PellamVibrationChannel::ProcessOutput(VAZModule* endpoint) {
    // Has to be refused here, since a null endpoint would match the first unregistered slot below.
    if (endpoint == nullptr)
        return 0;
    for (int slot = 1; slot <= 4; ++slot) {
        if (endpoint != Slot(slot))
            continue;
        unsigned int count = 0;
        auto* values =
            static_cast<const double*>(endpoint->GetOutBuffer(VAZ_DT_FRAME_DOUBLE, count));
        if (values == nullptr || count == 0)
            return -110;
        const double x = values[0] * endpoint->GetSIMultiplier();
        switch (slot) {
        case 1:
            ResultValues[0] = k * x;
            break;
        case 2:
            // Crest factor. The stored RMS already contains k, so the peak is multiplied by it too
            // and k cancels out: with k 1.4, RMS 0.5 and peak 2 this is 2.8 / 0.7 = 4. For an RMS
            // near zero it stays at 1 instead of dividing.
            ResultValues[1] = ResultValues[0] > 1e-12 ? k * x / ResultValues[0] : 1.0;
            break;
        case 3:
            // Holds the highest running RMS since the last reset, the MTVV: readings of 0.3, 0.8
            // and 0.5 leave 0.8.
            ResultValues[2] = std::max(ResultValues[2], k * x);
            break;
        default:
            // Stored without k, unlike the other values; ExceedsCriterion multiplies by k in its
            // comparison.
            ResultValues[3] = x;
            break;
        }
        return 0;
    }
    for (int s = 1; s <= 2; ++s) {
        if (endpoint != Slot(18 + s))
            continue;
        unsigned int count = 0;
        auto* values = static_cast<const float*>(endpoint->GetOutBuffer(VAZ_DT_FLOAT, count));
        if (values == nullptr)
            return -105;
        bool& ready = s == 1 ? SpectrumReady1 : SpectrumReady2;
        SpectrumParts p = Parts(s);
        // One spectrum is taken per opening: once ready is set, later ones are dropped until the
        // flag is false again, and the display works on a steady copy.
        if (count > 0 && !ready && p.data != nullptr) {
            const int n = std::min(static_cast<int>(count), p.length);
            std::copy_n(values, n, p.data.get());
            // The multiplier is stored with the copy, because UpdateSpectrum scales the values
            // only when it draws.
            p.scale = endpoint->GetSIMultiplier();
            // Blanks the lowest lines, where a constant offset of the signal would appear and
            // outweigh the real peaks. UpdateSpectrum raises them to the floor.
            std::fill_n(p.data.get(), std::min(ZeroedLeadingLines, n), 0.0f);
            ready = true;
        }
        return 0;
    }
    return 0;
}

// Tells whether the value in the given panel is so high that the plain RMS may describe the
// vibration badly. Codes 1 and 2 mean crest factor and MTVV in the first bar, 6 the VDV in the
// second.
bool PellamVibrationChannel::ExceedsCriterion(int panelCode) {
    if (Slot(1) == nullptr)
        return false;
    const double a = ResultValues[0];
    switch (panelCode) {
    case 1:
        // Needs no test for the full set: where slot 2 is not registered, the ratio keeps its
        // reset value 1.
        return ResultValues[1] > 9.0;
    case 2:
        // With an RMS of 0.4 the mark appears once the MTVV is above 0.6. The lower bound keeps an
        // empty measurement from being marked.
        return Family_.fullValues && a > 1e-10 && 1.5 * a < ResultValues[2];
    case 6: {
        if (!Family_.fullValues)
            return false;
        const double T = Window != nullptr ? Window->measuredTime : 0.0;
        // The VDV grows with the fourth root of time, so the RMS is scaled likewise: 0.5 over 16
        // seconds gives 1.75 × 0.5 × 2 = 1.75 as the limit. Very short times are left out.
        return a > 1e-10 && T > 0.001 && 1.75 * a * std::pow(T, 0.25) < ResultValues[3] * k;
    }
    default:
        return false;
    }
}

UnicodeString PellamVibrationChannel::CrestFactorText(double value) {
    // Two digits have to do in the panel: 3.27 becomes 3.3, 12.6 becomes 13, and values above 99
    // show only the bound.
    if (value > 99)
        return ">99";
    if (value >= 10)
        return Fixed(value, 2, 0);
    return Fixed(value, 2, 1);
}

UnicodeString PellamVibrationChannel::MtvvText(double value) {
    // Shows about three digits by giving up decimals as the value grows: 0.456 gives 0.46, 12.34
    // gives 12.3 and 123.4 gives 123.
    if (value > 999)
        return ">999";
    if (value >= 100)
        return Fixed(value, 3, 0);
    if (value >= 10)
        return Fixed(value, 3, 1);
    if (value >= 0.01)
        return Fixed(value, 3, 2);
    // A small value must not look like no vibration, so only an exact 0 is shown as 0.00.
    if (value != 0)
        return "<0.01";
    return Fixed(0.0, 3, 2);
}

UnicodeString PellamVibrationChannel::VdvText(double value) {
    // Up to six integer digits are shown. The precision rises with the size of the value so that
    // it covers the whole integer part: 12345.6 needs 5 and gives 12346.
    if (value > 999999)
        return ">999999";
    if (value >= 100000)
        return Fixed(value, 6, 0);
    if (value >= 10000)
        return Fixed(value, 5, 0);
    if (value >= 1000)
        return Fixed(value, 4, 0);
    if (value >= 100)
        return Fixed(value, 3, 0);
    if (value >= 10)
        return Fixed(value, 3, 1);
    if (value >= 0.01)
        return Fixed(value, 3, 2);
    if (value != 0)
        return "<0.01";
    return Fixed(0.0, 3, 2);
}

void PellamVibrationChannel::ShowValue() {
    if (Label_Value != nullptr) {
        UnicodeString text;
        DoubleToEngineering(ResultValues[0], text);
        Label_Value->SetCaption(text);
    }
    // Stops here for the families with one value, whose extra panels would have nothing to show.
    if (!Family_.fullValues)
        return;
    ShowCrestFactor();
    ShowMtvvAndVdv();
}

void PellamVibrationChannel::ShowCrestFactor() {
    SetPanel(StatusBar_ExtraValues, 1, "Sf:" + CrestFactorText(ResultValues[1]));
}

void PellamVibrationChannel::ShowMtvvAndVdv() {
    SetPanel(StatusBar_ExtraValues, 2, "MTVV:" + MtvvText(ResultValues[2]) + "m/s²");
    SetPanel(StatusBar_ExtraValues2, 1, "VDV: " + VdvText(ResultValues[3]));
}

void PellamVibrationChannel::SetUnitText(Sensor* sensor, int& quantity, int& unit) {
    // Changes neither quantity nor unit, so UpdateSensorInfo takes its multiplier for the same
    // pair. A negative unit counts as 0, as it does there.
    if (Label_Unit != nullptr && sensor != nullptr)
        Label_Unit->SetCaption(
            sensor->GetQuantityUnit(quantity, static_cast<unsigned>(unit < 0 ? 0 : unit)));
}

int PellamVibrationChannel::ActivateDisplay() {
    return ShowActiveColours();
}

// ---- Spectrum display ----

int PellamVibrationChannel::SetupDisplay() {
    struct NavigatorSetup {
        AxisNavigatorT* navigator;
        TChart* chart;
        // A reference to the channel's axis member: filling it in below also supplies the axis to
        // Parts.
        TChartAxis*& axis;
        bool frequency;
        TAxisArrowTool* arrows;
        VAzBitmapButton* in;
        VAzBitmapButton* out;
        int chartIndex;
    } setups[] = {
        {FreqNavigator1.get(), Chart1_Frequenz, FreqAxis1, true, ChartTool_f1Arrows,
         VrBButton_f1ZoomIn, VrBButton_f1ZoomOut, 0},
        {AmplNavigator1.get(), Chart1_Frequenz, AmplAxis1, false, ChartTool_Y1Arrows,
         VrBButton_Y1ZoomIn, VrBButton_Y1ZoomOut, 0},
        {FreqNavigator2.get(), Chart2_Frequenz, FreqAxis2, true, ChartTool_f2Arrows,
         VrBButton_f2ZoomIn, VrBButton_f2ZoomOut, 1},
        {AmplNavigator2.get(), Chart2_Frequenz, AmplAxis2, false, ChartTool_Y2Arrows,
         VrBButton_Y2ZoomIn, VrBButton_Y2ZoomOut, 1},
    };
    for (NavigatorSetup& n : setups) {
        // An axis that the window has already handed over is kept; otherwise the bottom axis
        // serves for frequency and the first custom axis for amplitude.
        if (n.axis == nullptr && n.chart != nullptr)
            n.axis = n.frequency ? n.chart->BottomAxis() : n.chart->CustomAxes()->Items(0);
        AxisConstraintsT* constraints = nullptr;
        if (SpectrumSettings != nullptr)
            constraints = n.frequency ? SpectrumSettings->freqConstraints[n.chartIndex]
                                      : SpectrumSettings->amplConstraints[n.chartIndex];
        if (constraints != nullptr && n.frequency)
            constraints->set_free_grid();
        n.navigator->set_parameter(n.axis, n.arrows, nullptr, n.in, n.out, constraints, n.chart,
                                   nullptr);
        n.navigator->set_inout_buttons_fixed(true);
    }
    // Only the frequency navigators report back. A new amplitude range merely stretches the
    // picture, but a new frequency range needs other chart points.
    FreqNavigator1->after_change = NavigatorChanged1;
    FreqNavigator1->after_change_context = this;
    FreqNavigator2->after_change = NavigatorChanged2;
    FreqNavigator2->after_change_context = this;

    for (TFastLineSeries* series : {Series_f1, Series_f2}) {
        if (series == nullptr)
            continue;
        series->SetSeriesColor(SeriesColour);
        // The x values are frequencies, not points in time.
        series->XValues()->DateTime = false;
        series->Pointer().Visible = false;
        series->LinePen.Width = 1;
        series->Stairs = true;
    }

    ClearPeakTables();

    const UnicodeString unit = UnicodeString(" ") + Family_.spectrumUnit;
    for (TStringGrid* grid : {PeakTable1, PeakTable2}) {
        if (grid == nullptr)
            continue;
        // One heading row and 20 peaks; PrepareSpectrum empties rows 1 to 20 to match.
        grid->SetRowCount(21);
        grid->SetColCount(3);
        grid->ColWidths[0] = 19;
        grid->ColWidths[1] = 59;
        grid->ColWidths[2] = 59;
        grid->SetDefaultRowHeight(15);
        for (int row = 1; row <= 20; ++row)
            grid->Cells[0][row] =
                UnicodeString(row < 10 ? " " : "") + UnicodeString(std::to_string(row).c_str());
        grid->Cells[0][0] = "";
        grid->Cells[1][0] = "    Hz";
        grid->Cells[2][0] = unit;
    }
    if (Chart1_Frequenz != nullptr)
        Chart1_Frequenz->Title.Text = MultiTr("Frequenzbereich unbewertet");
    if (Chart2_Frequenz != nullptr)
        Chart2_Frequenz->Title.Text = MultiTr("Frequenzbereich bewertet");
    for (TLabel* label : {Label_Y1Axis, Label_Y2Axis})
        if (label != nullptr)
            label->SetCaption(Family_.spectrumUnit);
    for (TLabel* label : {Label_WaitComment1, Label_WaitComment2})
        if (label != nullptr)
            label->SetVisible(false);
    for (TLabel* label : {Label_NoChannelData1, Label_NoChannelData2})
        if (label != nullptr) {
            label->SetCaption(MultiTr("Dieser Kanal liefert keine Daten."));
            label->SetVisible(true);
        }
    if (Label_NoData != nullptr)
        Label_NoData->SetCaption(MultiTr("Bitte waehlen Sie ein Ereignis."));
    // The module belongs to the chain. Forgetting it here makes ConnectWeightedAverage wait for
    // the next BuildChain.
    MagnitudeModule = nullptr;
    // Column 0 sorts the table by amplitude, column 1 by frequency.
    PeakSortColumn = 0;
    PeakSortDirection = 1;
    return 0;
}

void PellamVibrationChannel::PrepareUnweightedSpectrum(int index) {
    PrepareSpectrum(1, index);
}

void PellamVibrationChannel::PrepareWeightedSpectrum(int index) {
    PrepareSpectrum(2, index);
}

// Lays out the x points of a chart for the visible frequency range, with height 0, and notes in
// the spectrum's fields how points and lines correspond. UpdateSpectrum depends on these fields. A
// negative index only empties the series.
void PellamVibrationChannel::PrepareSpectrum(int s, int index) {
    SpectrumParts p = Parts(s);
    if (p.series != nullptr)
        p.series->Clear();
    if (index < 0)
        return;
    // No active axis or no buffer yet: shows the notice, hides the signal page and empties the
    // peak table instead of leaving old figures.
    if (!IsAxisActive() || p.length == 0) {
        if (p.noData != nullptr)
            p.noData->SetVisible(true);
        if (TabSheet_Signal != nullptr)
            TabSheet_Signal->SetTabVisible(false);
        if (p.grid != nullptr)
            for (int row = 1; row <= 20; ++row) {
                p.grid->Cells[1][row] = "";
                p.grid->Cells[2][row] = "";
            }
        return;
    }
    if (p.noData != nullptr)
        p.noData->SetVisible(false);
    if (TabSheet_Signal != nullptr)
        TabSheet_Signal->SetTabVisible(true);
    if (p.chart == nullptr || p.series == nullptr || p.freqAxis == nullptr || p.lineSpacing <= 0)
        return;
    // A chart that has not been drawn may report no plot width; its outer width without the
    // margins then stands in.
    double width = p.chart->ChartWidth();
    if (width < 0.1)
        width = p.chart->Width() - p.chart->MarginLeft - p.chart->MarginRight;
    if (width < 0.1)
        return;
    double min = p.freqAxis->Minimum();
    double max = p.freqAxis->Maximum();
    const double df = p.lineSpacing;
    p.linesSpanned = static_cast<int>(std::trunc((max - min) / df));
    p.hertzPerPixel = std::fabs(max - min) / width;
    p.linesPerPoint = p.hertzPerPixel / df;
    min -= std::fmod(min, df);
    max += df;
    // Cut after the widening, which could otherwise place points beyond the highest line or below
    // the family's lower limit.
    if (max > UpperDisplayFrequency)
        max = UpperDisplayFrequency;
    if (min < Family_.lowestDisplayFrequency)
        min = Family_.lowestDisplayFrequency;
    // With more than three lines per pixel, a point per pixel is enough and steps would not be
    // visible. Otherwise each line gets its own point and is drawn as a step.
    if (p.linesPerPoint > 3) {
        p.series->Stairs = false;
        for (double x = min; x < max; x += p.hertzPerPixel)
            p.series->AddXY(x, 0);
    } else {
        p.series->Stairs = true;
        for (double x = min; x < max; x += df)
            p.series->AddXY(x, 0);
    }
    // A start on a line may divide to just below its index; the first point
    // has to show the line it is drawn at.
    p.firstLine = static_cast<int>(std::trunc(min / df + 1e-9));
    p.chart->Invalidate();
}

// Finds the peaks of the stored spectrum, lists them in the table, sets the heights of the chart
// points and matches the chart's peaks with the listed ones. PrepareSpectrum must have laid out
// the points.
void PellamVibrationChannel::UpdateSpectrum(int s) {
    if (!IsAxisActive() || (s != 1 && s != 2))
        return;
    SpectrumParts p = Parts(s);
    const double T = SpectrumSettings != nullptr ? SpectrumSettings->waitSeconds : 9.0;
    const double seconds = SpectrumSettings != nullptr ? SpectrumSettings->secondsSinceStart : 0.0;
    // The first full spectrum needs T seconds, and one more is allowed for; with the default of 9
    // nothing is evaluated before second 10. Without settings the time counts as 0, so only a
    // repaint happens.
    if (p.data == nullptr || p.length == 0 || seconds < T + 1) {
        if (p.series != nullptr && p.series->Active())
            RepaintSeries(p.series);
        return;
    }
    if (p.series == nullptr)
        return;
    const double m = p.scale;
    const double w = p.linesPerPoint;
    const int b0 = p.firstLine;
    const int P = p.series->Count();
    const int N = p.length;
    const double df = p.lineSpacing;
    if (P == 0)
        return;
    // A scaled copy, because the peak search alters the array it is given.
    std::vector<float> work(p.data.get(), p.data.get() + N);
    for (float& v : work)
        v = std::max(static_cast<float>(v * m), SpectrumFloor);

    const int cut = SpectrumSettings != nullptr ? SpectrumSettings->peakCutPercent : 10;
    const int low = SpectrumSettings != nullptr ? SpectrumSettings->peakLowLimitPercent : 1;
    const int lo = std::min(0, N - 1);
    const int hi = std::min(static_cast<int>(std::trunc(Family_.peakSearchUpper / df)), N - 1);
    SpectrumPeaksT::FindPeaks(work.data(), lo, hi, cut, p.values, p.bins);
    SpectrumPeaksT::BinsToFrequencies(df, p.bins, p.frequencies);
    // Weak peaks leave before the ranking, so that they take no rank from the remaining ones.
    SpectrumPeaksT::DropLowPeaks(static_cast<float>(low), p.bins, p.values, p.frequencies);
    SpectrumPeaksT::RankPeaks(p.values, p.rankByValue, 1);
    SpectrumPeaksT::RankPeaks(p.frequencies, p.rankByFrequency, -1);
    // The first argument is the sort key. The other arrays go along, so that one index keeps
    // describing one peak.
    if (PeakSortColumn == 1)
        SpectrumPeaksT::SortPeaks(p.frequencies, p.values, p.bins, p.rankByValue, p.rankByFrequency,
                                  PeakSortDirection);
    else
        SpectrumPeaksT::SortPeaks(p.values, p.frequencies, p.bins, p.rankByValue, p.rankByFrequency,
                                  PeakSortDirection);
    PeakGridOnStringGrid grid(p.grid);
    SpectrumPeaksT::ShowInGrid(grid, Window != nullptr && Window->SwitchedOn,
                               Window != nullptr ? Window->refreshCounter : 0, p.bins, p.values,
                               p.frequencies);

    TChartValueList* ys = p.series->YValues();
    std::vector<float> points(static_cast<std::size_t>(P));
    // Starts from the heights now in the chart; a point that receives no line below keeps its
    // height.
    for (int i = 0; i < P; ++i)
        points[static_cast<std::size_t>(i)] = static_cast<float>(ys->Value(i));
    // Fine view: point i shows exactly line b0 + i, and points outside the buffer get the floor.
    if (w < 3) {
        for (int i = 0; i < P; ++i) {
            const int line = b0 + i;
            float y = line >= 0 && line < N
                          ? static_cast<float>(p.data[static_cast<std::size_t>(line)] * m)
                          : 0.0f;
            y = std::max(y, SpectrumFloor);
            points[static_cast<std::size_t>(i)] = y;
            ys->SetValue(i, y);
        }
        std::vector<float> search(points);
        SpectrumPeaksT::FindPeaks(search.data(), 0, P - 1, cut, p.chartValues, p.chartPoints);
        std::fill(std::begin(p.neighbours), std::end(p.neighbours), 0);
        // The chart's peaks are paired with those of the whole spectrum, whose ranks are passed
        // along with them.
        SpectrumPeaksT::MatchPeaks(b0, p.chartPoints, p.chartValues, p.chartFrequencies,
                                   p.chartRankByValue, p.chartRankByFrequency, p.bins, p.values,
                                   p.frequencies, p.rankByValue, p.rankByFrequency);
        SpectrumPeaksT::CompactPeaks(p.chartPoints, p.chartValues, p.chartFrequencies,
                                     p.chartRankByValue, p.chartRankByFrequency);
    } else {
        // Coarse view: each point shows a band of lines. This counts the lines already given to
        // earlier points.
        double used = 0;
        for (int i = 0; i < P; ++i) {
            // The fractional share carries over, so the bands do not drift from the axis: with 3.5
            // lines per point the first takes 3, the second trunc(7 - 3) = 4, and 7 are used after
            // two points.
            double lines = std::trunc((i + 1) * w - used);
            // Lines left in the buffer; the last band is cut to them, and later points get none.
            const double left = N - (b0 + used);
            if (lines > left)
                lines = left;
            if (lines <= 0)
                continue;
            float y = 0.0f;
            bool any = false;
            for (int l = 0; l < static_cast<int>(lines); ++l) {
                const int line = b0 + static_cast<int>(used) + l;
                if (line < 0 || line >= N)
                    continue;
                // The spectrum itself: the peak search blanked the work copy.
                const float v = std::max(
                    static_cast<float>(p.data[static_cast<std::size_t>(line)] * m), SpectrumFloor);
                // The highest line represents the band. A mean would flatten a narrow peak, and
                // skipping lines could lose it.
                y = any ? std::max(y, v) : v;
                any = true;
            }
            used += lines;
            if (any) {
                points[static_cast<std::size_t>(i)] = y;
                ys->SetValue(i, y);
            }
        }
        // Marks the chart frequencies as unset before the bands assign new ones.
        for (float& f : p.chartFrequencies)
            f = -1.0f;
        std::vector<float> search(points);
        SpectrumPeaksT::FindPeaks(search.data(), 0, P - 1, cut, p.chartValues, p.chartPoints);
        PeakIntsT assigned{};
        SpectrumPeaksT::AssignToBands(b0, P, w, N, p.chartPoints, p.chartValues, p.chartFrequencies,
                                      p.chartRankByValue, p.chartRankByFrequency, p.bins, p.values,
                                      p.frequencies, p.rankByValue, p.rankByFrequency, assigned,
                                      p.widths);
        SpectrumPeaksT::CompactPeaks(p.chartPoints, p.chartValues, p.chartFrequencies,
                                     p.chartRankByValue, p.chartRankByFrequency);
        // Uses the assignment and the widths just determined, so it has to follow AssignToBands.
        SpectrumPeaksT::MarkNeighbourPeaks(p.bins, p.widths, assigned, p.neighbours);
    }
    // Happens once per BuildChain and only after the peak search, since scaling needs peaks to fit
    // the range to. The flag is also cleared when no callback is set.
    if (p.autoScalePending) {
        if (SpectrumSettings != nullptr && SpectrumSettings->autoScaleChart != nullptr)
            SpectrumSettings->autoScaleChart(SpectrumSettings->autoScaleContext, s, AxisIndex);
        p.autoScalePending = false;
    }
    RepaintSeries(p.series);
}

// Fits the frequency axis to the peaks in the table, with a margin of 20 percent: peaks at 10 and
// 50 Hz give 8 to 60 Hz.
void PellamVibrationChannel::AutoScaleSpectrum(int s) {
    if (s != 1 && s != 2)
        return;
    SpectrumParts p = Parts(s);
    if (p.freqAxis == nullptr)
        return;
    // Crossed start values: if no peak is found, the minimum stays above the maximum, which the
    // test below recognises.
    double fmax = 0, fmin = 1000;
    for (int i = 0; i < PeakSlots && p.frequencies[i] >= 0; ++i) {
        fmax = std::max(fmax, static_cast<double>(p.frequencies[i]));
        fmin = std::min(fmin, static_cast<double>(p.frequencies[i]));
    }
    const double lo = p.freqAxis->Minimum(), hi = p.freqAxis->Maximum();
    if (fmin > fmax)
        fmin = fmax = (lo + hi) / 2;
    double from = 0.8 * fmin, to = 1.2 * fmax;
    // A single frequency gives no range, so the axis keeps its width and is centred on it: a peak
    // at 80 on an axis from 0 to 100 gives 30 to 130. Without peaks the centre is the present one,
    // and the range stays.
    if (fmin == fmax) {
        const double half = (hi - lo) / 2;
        from = fmin - half;
        to = fmax + half;
    }
    AxisConstraintsT* constraints =
        SpectrumSettings != nullptr ? SpectrumSettings->freqConstraints[s - 1] : nullptr;
    AxisDataRangeT range;
    range.set_minmax(from, to);
    // With constraints, the range is a request that they fit to the axis; without them it is set
    // as it is.
    if (constraints != nullptr)
        constraints->auto_scale(p.freqAxis, range, AxisPartT{0, 1.0});
    else
        p.freqAxis->SetMinMax(from, to);
    if (p.freqNavigator != nullptr)
        p.freqNavigator->check_scrolled();
}

void PellamVibrationChannel::OnUnweightedAxisChanged() {
    // Points first, then heights: UpdateSpectrum reads the first line and the point count that
    // this call has just set.
    PrepareUnweightedSpectrum(0);
    UpdateSpectrum(1);
}

void PellamVibrationChannel::OnWeightedAxisChanged() {
    PrepareWeightedSpectrum(0);
    UpdateSpectrum(2);
}

// ---- The four families ----

const PellamChannelFamilyT& Pellam2631Channel::FamilyDescription() {
    // The only family with the full value set, so crest factor, MTVV and VDV exist just here.
    static const PellamChannelFamilyT family{161, false, true, false, 0.1, 400.0, "m/s²"};
    return family;
}

const PellamChannelFamilyT& Pellam5349Channel::FamilyDescription() {
    // Takes the hand-arm band when unweighted and searches peaks up to 1250 Hz, where the other
    // families stop at 400.
    static const PellamChannelFamilyT family{141, true, false, false, 0.5, 1250.0, "m/s²"};
    return family;
}

const PellamChannelFamilyT& Pellam20283Channel::FamilyDescription() {
    // Shares its settings with the family below except for the window type that has spectra; both
    // can show integrated spectra and start their charts no lower than 0.7 Hz.
    static const PellamChannelFamilyT family{154, false, false, true, 0.7, 400.0, "mm/s²"};
    return family;
}

const PellamChannelFamilyT& Pellam6954Channel::FamilyDescription() {
    static const PellamChannelFamilyT family{152, false, false, true, 0.7, 400.0, "mm/s²"};
    return family;
}

// FamilyDescription is static and can therefore be called before the object exists; the
// constructors differ only in the record they pass on.
Pellam2631Channel::Pellam2631Channel(TForm_PellamMulti* owner)
    : PellamVibrationChannel(owner, FamilyDescription()) {}
Pellam5349Channel::Pellam5349Channel(TForm_PellamMulti* owner)
    : PellamVibrationChannel(owner, FamilyDescription()) {}
Pellam20283Channel::Pellam20283Channel(TForm_PellamMulti* owner)
    : PellamVibrationChannel(owner, FamilyDescription()) {}
Pellam6954Channel::Pellam6954Channel(TForm_PellamMulti* owner)
    : PellamVibrationChannel(owner, FamilyDescription()) {}
