// Peak search and labelling of the channel's 2D spectrum. The search and the
// min/max transfer are the analyzers' shared ones; this build labels, at each
// display step, the largest peak inside the bins the step combines.
#include "Fennic3DChannel.h"
#include "Fennic3DForm.h"

#include "Chart.h"
#include "FennicDisplay.h"
#include "FennicKernels.h"
#include "FennicPeaks.h"
#include "StdCtrls.h"

#include <algorithm>
#include <cstddef>

namespace {

// The search delivers at most as many peaks as the chart has bands.
constexpr unsigned kMaxPeaks = 20;

void FillSpectrumSeries(double fmin, double fmax, double step, TFastLineSeries* amplitude,
                        TFastLineSeries* phase, DataSetT<float>& data, bool phaseWrap,
                        std::vector<PeakDataT>& peaks, bool showFrequency, bool showAmplitude,
                        const UnicodeString& frequencyLabel, const UnicodeString& amplitudeLabel,
                        const double* hzToUnit, const double* amplitudeFactor, double* phaseState,
                        bool dB, bool unwrap) {
    std::stable_sort(peaks.begin(), peaks.end(), [](const PeakDataT& a, const PeakDataT& b) {
        return a.frequency < b.frequency;
    });
    std::vector<SpectrumPeakT> candidates;
    candidates.reserve(peaks.size());
    for (const PeakDataT& p : peaks)
        candidates.push_back({p.frequency, p.amplitude});

    SpectrumTransferOptionsT options;
    options.XScale = hzToUnit != nullptr ? *hzToUnit : 1.0;
    options.AmpScale = amplitudeFactor != nullptr ? *amplitudeFactor : 1.0;
    options.dB = dB;
    // Unwrapping starts from phases raised into 0 .. 360, as the wrap flag
    // of a continuous phase range gives them.
    options.PhaseRange = unwrap ? 2 : (phaseWrap ? 1 : 0);
    options.LabelPeaks = showFrequency || showAmplitude;
    options.LabelInCoveredBins = true;
    const SpectrumTransferT transfer =
        TransferSpectrumPoints(data, fmin, fmax, step, options, candidates);

    auto label = [&](int peak, int point) {
        if (peak < 0 || static_cast<std::size_t>(peak) >= peaks.size())
            return UnicodeString();
        PeakDataT& p = peaks[static_cast<std::size_t>(peak)];
        p.labelPoint = point;
        p.labelled = true;
        return PeakLabelText(p, showFrequency, showAmplitude, frequencyLabel, amplitudeLabel);
    };
    WriteSpectrumTransfer(amplitude, phase, transfer, label);
    if (unwrap && phaseState != nullptr)
        *phaseState = transfer.FillPhase;
}

} // namespace

bool Fennic3DChannel::SearchPeaks(const FFTDataT* entry) {
    Peaks.clear();
    if (Window == nullptr || !Window->peakListActive || Window->peakListMode == kPeakSearchOff ||
        entry == nullptr || !entry->data)
        return false;
    const DataSetT<float>& data = *entry->data;
    // Lines the spectrum did not deliver hold no result.
    const double upper = std::min(FMax, static_cast<double>(entry->StoredLines()) * data.Spacing());
    FindPeaks(data, FMin, upper, Window->valleyPercent, Window->seaLevelPercent, Peaks,
              Window->peakListMode, Window->interpolateWidth, kMaxPeaks);
    const double k = AmplitudeScale();
    for (PeakDataT& p : Peaks) {
        p.frequency = static_cast<float>(p.frequency * Window->hzToUnit);
        p.amplitude = static_cast<float>(DisplayAmplitude(p.amplitude, k, DBDisplay));
    }
    return true;
}

void Fennic3DChannel::FillSpectrumSeriesDbUnwrapped(
    double fmin, double fmax, double step, TFastLineSeries* amplitude, TFastLineSeries* phase,
    DataSetT<float>& data, bool phaseWrap, std::vector<PeakDataT>& peaks, bool showFrequency,
    bool showAmplitude, const UnicodeString& frequencyLabel, const UnicodeString& amplitudeLabel,
    double* hzToUnit, double* amplitudeFactor, double* phaseState) {
    FillSpectrumSeries(fmin, fmax, step, amplitude, phase, data, phaseWrap, peaks, showFrequency,
                       showAmplitude, frequencyLabel, amplitudeLabel, hzToUnit, amplitudeFactor,
                       phaseState, true, true);
}

void Fennic3DChannel::FillSpectrumSeriesDb(
    double fmin, double fmax, double step, TFastLineSeries* amplitude, TFastLineSeries* phase,
    DataSetT<float>& data, bool phaseWrap, std::vector<PeakDataT>& peaks, bool showFrequency,
    bool showAmplitude, const UnicodeString& frequencyLabel, const UnicodeString& amplitudeLabel,
    double* hzToUnit, double* amplitudeFactor, double* phaseState) {
    FillSpectrumSeries(fmin, fmax, step, amplitude, phase, data, phaseWrap, peaks, showFrequency,
                       showAmplitude, frequencyLabel, amplitudeLabel, hzToUnit, amplitudeFactor,
                       phaseState, true, false);
}

void Fennic3DChannel::FillSpectrumSeriesLinUnwrapped(
    double fmin, double fmax, double step, TFastLineSeries* amplitude, TFastLineSeries* phase,
    DataSetT<float>& data, bool phaseWrap, std::vector<PeakDataT>& peaks, bool showFrequency,
    bool showAmplitude, const UnicodeString& frequencyLabel, const UnicodeString& amplitudeLabel,
    double* hzToUnit, double* amplitudeFactor, double* phaseState) {
    FillSpectrumSeries(fmin, fmax, step, amplitude, phase, data, phaseWrap, peaks, showFrequency,
                       showAmplitude, frequencyLabel, amplitudeLabel, hzToUnit, amplitudeFactor,
                       phaseState, false, true);
}

void Fennic3DChannel::FillSpectrumSeriesLin(
    double fmin, double fmax, double step, TFastLineSeries* amplitude, TFastLineSeries* phase,
    DataSetT<float>& data, bool phaseWrap, std::vector<PeakDataT>& peaks, bool showFrequency,
    bool showAmplitude, const UnicodeString& frequencyLabel, const UnicodeString& amplitudeLabel,
    double* hzToUnit, double* amplitudeFactor, double* phaseState) {
    FillSpectrumSeries(fmin, fmax, step, amplitude, phase, data, phaseWrap, peaks, showFrequency,
                       showAmplitude, frequencyLabel, amplitudeLabel, hzToUnit, amplitudeFactor,
                       phaseState, false, false);
}
