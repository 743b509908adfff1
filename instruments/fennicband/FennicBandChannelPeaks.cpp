// The channel's band peaks: the search for the bands that stand out in its
// spectrum, their labels on the bars and the channel's columns of the two
// band lists.
//
// The search works on the logarithms of the display values, which may be
// negative (values below 1), so the carpet and the tolerance may be negative
// too; that, and a flank running out of the range taking the peak out of the
// range as well, is why the spectrum search of the FFT analyzer (magnitudes,
// a sea level at or above zero) is not used here.
#include "FennicBandChannel.h"

#include "FennicBandForm.h"
#include "FennicBandFrameSignal.h"

#include "Formathelper.h"
#include "SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

using fennicband::T;

namespace {

// Floor of the band values; a value at or below it counts as this.
constexpr double MinValue = FennicBandChannelT::MinBandValue;

// Index of the largest value in a[lo..hi] (the first of equal ones) among
// the bands not levelled; -1 when all are.
std::ptrdiff_t MaxIndex(const std::vector<double>& a, const std::vector<bool>& levelled,
                        std::ptrdiff_t lo, std::ptrdiff_t hi) {
    std::ptrdiff_t best = -1;
    for (std::ptrdiff_t k = lo; k <= hi; ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (!levelled[i] && (best < 0 || a[i] > a[static_cast<std::size_t>(best)]))
            best = k;
    }
    return best;
}

} // namespace

bool FennicBandChannelT::PeaksDue() const {
    return Form != nullptr && Form->PeakFinderOn && Form->RemainingSettlingTime() <= 0.0;
}

void FennicBandChannelT::FindPeaks() {
    Peaks.clear();
    if (Form == nullptr || (!RMSFresh && !PeakFresh))
        return;
    const std::vector<double>& values = PeakFresh ? PeakValues : RMSValues;
    const double* f = nullptr;
    unsigned bands = 0;
    Form->GetMidFrequencyArray(f, bands);
    if (f == nullptr)
        return;
    const std::size_t n = std::min<std::size_t>(bands, values.size());
    const double low = Form->GetLowerFrequency();
    const double high = Form->GetUpperFrequency();
    std::size_t b0 = 0;
    while (b0 < n && !(f[b0] >= low))
        ++b0;
    if (b0 >= n)
        return;
    std::size_t b1 = b0;
    while (b1 < n && !(f[b1] >= high))
        ++b1;
    if (b1 >= n)
        b1 = n - 1;
    const std::size_t m = b1 - b0 + 1;

    const double scale = SIMultiplier * UnitMultiplier;
    const bool acoustic = Form->Mode == ModeAcoustic;
    // "LEX,8h" bars carry the exposure shift, so the levels of the peaks
    // found on them do too; without exposure time there is no level.
    double shift = 0.0;
    if (!PeakFresh && ShowsExposure() && !ExposureShift(shift))
        return;
    std::vector<double> a(m);
    for (std::size_t k = 0; k < m; ++k) {
        const double x = values[b0 + k] * scale;
        // A band at the floor counts as the floor's logarithm: taken as it
        // is (about 0), a silent band would rank above every real band
        // value below 1.
        a[k] = std::log10(x > MinValue ? x : MinValue);
    }
    auto at = [&a](std::ptrdiff_t k) -> double& { return a[static_cast<std::size_t>(k)]; };

    auto append = [&](std::ptrdiff_t p) {
        const std::size_t band = b0 + static_cast<std::size_t>(p);
        PeakDataT peak;
        peak.ExactFrequency = Form->GetMidFrequency(static_cast<unsigned>(band));
        peak.NominalFrequency = Form->GetNominalFrequency(static_cast<unsigned>(band));
        const double x = values[band] * scale;
        peak.Amplitude = acoustic ? (x > MinValue ? 20.0 * std::log10(x) + shift : 0.0) : x;
        peak.BandNumber = Form->GetBandNumber(static_cast<unsigned>(band));
        peak.BandIndex = static_cast<int>(band);
        Peaks.push_back(peak);
    };

    std::ptrdiff_t lo = 0;
    std::ptrdiff_t hi = static_cast<std::ptrdiff_t>(m) - 1;
    std::vector<bool> levelled(m, false);
    std::ptrdiff_t p = MaxIndex(a, levelled, lo, hi);
    double M = at(p);
    // Carpet, threshold and tolerance from the first maximum.
    const double carpet = M * Form->SeaLevel / 100.0;
    const double threshold = (M - carpet) * Form->ValleyLevel / 100.0;
    const double eps = M * 1e-6;
    // Bands levelled into the carpet are no candidates any more: where the
    // carpet is the top of what remains (largest value 1, or below 1 with
    // the carpet at the first peak) the peak just levelled would otherwise
    // be found again.
    auto level = [&](std::ptrdiff_t from, std::ptrdiff_t to) {
        for (std::ptrdiff_t k = from; k < to; ++k) {
            at(k) = carpet;
            levelled[static_cast<std::size_t>(k)] = true;
        }
    };
    for (;;) {
        append(p);
        if (M - carpet - eps < threshold) {
            if (Peaks.size() > 1)
                Peaks.pop_back();
            break;
        }
        const double top = M - threshold;
        // Left flank: the top of the hill, then down the slope and through
        // the carpet.
        std::ptrdiff_t k = p - 1;
        while (k >= lo && at(k) >= top)
            --k;
        while (k >= lo && (at(k) < carpet || at(k) <= at(k + 1) + eps))
            --k;
        if (k < lo)
            lo = p;
        else
            level(k + 1, p);
        // Right flank; the peak itself is levelled with it.
        std::ptrdiff_t l = p + 1;
        while (l <= hi && at(l) >= top)
            ++l;
        while (l <= hi && (at(l) < carpet || at(l) <= at(l - 1) + eps))
            ++l;
        if (l > hi)
            hi = p - 1;
        else
            level(p, l);
        if (hi < lo || Peaks.size() >= bands)
            break;
        p = MaxIndex(a, levelled, lo, hi);
        if (p < 0)
            break;
        M = at(p);
    }
}

void FennicBandChannelT::ClearPeaks() {
    Peaks.clear();
    for (TBarSeries* series : {RMSSeries, PeakSeries})
        if (series != nullptr)
            series->Marks()->Visible = false;
}

void FennicBandChannelT::ShowPeakMarks() {
    TBarSeries* series = PeakSeries != nullptr && PeakSeries->Active() ? PeakSeries : RMSSeries;
    if (series != nullptr)
        series->Marks()->Visible = true;
    Peaks.clear();
}

UnicodeString FennicBandChannelT::PeakLabel(PeakDataT& peak) const {
    UnicodeString text;
    auto line = [&text](const UnicodeString& s) {
        if (!text.IsEmpty())
            text += "\r";
        text += s;
    };
    auto ticked = [](const TCheckBox* box) { return box != nullptr && box->Checked(); };
    if (ticked(Form->CheckBox_DrawPeakIndex))
        line(T("Nr: ") + IntToStr(peak.BandNumber));
    if (ticked(Form->CheckBox_DrawPeak_fnom))
        line(T("fn: ") + DoubleToHz(peak.NominalFrequency));
    if (ticked(Form->CheckBox_DrawPeak_f))
        line(T("f: ") + DoubleToHz(peak.ExactFrequency));
    if (ticked(Form->CheckBox_DrawPeak_Amplitude)) {
        // The list keeps the level then, so that "Max. Bänder" shows it too.
        if (Form->Mode == ModeFree && UsesDecibel())
            peak.Amplitude = peak.Amplitude > 0.0 ? 20.0 * std::log10(peak.Amplitude) : 0.0;
        line(T("A: ") + DoubleToAmp(peak.Amplitude));
    }
    return text;
}

void FennicBandChannelT::LabelPeaks() {
    if (!PeaksDue() || RMSSeries == nullptr || PeakSeries == nullptr)
        return;
    FindPeaks();
    TBarSeries* series = nullptr;
    if (PeakFresh && PeakSeries->Active() && PeakSeries->Marks()->Visible)
        series = PeakSeries;
    else if (RMSFresh && RMSSeries->Active() && RMSSeries->Marks()->Visible)
        series = RMSSeries;
    if (series == nullptr)
        return;
    TSeriesMarks* marks = series->Marks();
    marks->ClearItems();
    for (PeakDataT& peak : Peaks) {
        TMarksItem& item = marks->Item(peak.BandIndex);
        item.Text = PeakLabel(peak);
        item.Visible = true;
    }
}

void FennicBandChannelT::UpdateBandLists() {
    if (Form == nullptr || !HasGridColumns || (!RMSFresh && !PeakFresh))
        return;
    const double* nominal = nullptr;
    unsigned n = 0;
    Form->GetNominalFrequencyArray(nominal, n);
    const TBarSeries* series = PeakFresh ? PeakSeries : RMSSeries;
    if (Form->PxDataGrid_AllBands != nullptr && nominal != nullptr) {
        TPxDataGrid::RowListT rows;
        rows.reserve(n);
        for (unsigned i = 0; i < n; ++i) {
            const int k = static_cast<int>(i);
            const double y = series != nullptr && k < series->Count() ? series->YValue(k) : 0.0;
            rows.push_back({DoubleToHz(nominal[i]), DoubleToAmp(y)});
        }
        Form->PxDataGrid_AllBands->UpdateData(Number, rows);
    }
    if (!PeaksDue() || Form->PxDataGrid_PeakList == nullptr)
        return;
    TPxDataGrid::RowListT rows;
    rows.reserve(Peaks.size());
    for (const PeakDataT& peak : Peaks)
        rows.push_back({DoubleToHz(peak.NominalFrequency), DoubleToAmp(peak.Amplitude)});
    Form->PxDataGrid_PeakList->UpdateData(Number, rows);
}
