/*
 * Carries measured values from the endpoint into the channel's history and turns that history into
 * chart points, cursor read-outs, statistics and export columns. ProcessEndpointData leaves the
 * newest value in CurrentValue and marks it present; Synchronize stamps it with the form's axis
 * time, stores it, runs the limit check and takes the mark away. The history keeps values without
 * display factor or decibels, which are applied only on reading, so a change of unit leaves stored
 * samples untouched. NewHistory has to run first, since without a history Synchronize stores
 * nothing.
 */
#include "RivloHistory.h"

#include "RivloChannel.h"
#include "RivloForm.h"
#include "RivloFrames.h"
#include "RivloSignalFrame.h"

#include "Chart.h"
#include "ChartCursor.h"
#include "ComCtrls.h"
#include "FrameOutputRvl.h"
#include "Formathelper.h"
#include "StdCtrls.h"
#include "TreeList.h"
#include "VAZEndpoint.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

bool YDataSetT::NearestBin(double x, MinMaxSumValueT<double>& bin, double& start) const {
    const auto* bins = BinSet();
    if (bins == nullptr)
        return false;
    // The lookups pass over a bin that starts at x; shifted by two
    // millionths of a bin they take it, so a cursor on a bin start reads
    // that bin.
    const double shift = 2e-6 * bins->Width();
    MinMaxSumValueT<double> before, after;
    double tBefore = 0.0, tAfter = 0.0;
    const bool hasBefore = bins->GetLastBefore(x + shift, before, tBefore);
    const bool hasAfter = bins->GetFirstFrom(x - shift, after, tAfter);
    // A missing neighbour counts as infinitely far, so the one that exists wins. The outputs are
    // written only on success.
    const double dBefore = hasBefore ? std::abs(x - tBefore) : DBL_MAX;
    const double dAfter = hasAfter ? std::abs(x - tAfter) : DBL_MAX;
    if (!hasBefore && !hasAfter)
        return false;
    // The strict comparison gives a tie to the later bin: with starts at 2 and 3 and x at 2.5, the
    // bin at 3 is taken.
    if (dBefore < dAfter) {
        bin = before;
        start = tBefore;
    } else {
        bin = after;
        start = tAfter;
    }
    return true;
}

void DigiDataSetT::RebuildDisplayBins(double tmin, double tmax, double w) {
    RebuildBins(tmin, tmax, w);
    auto* set = BinSet();
    if (set == nullptr || !(w > 0))
        return;
    // A range that starts before the first bin carries from the first bin
    // on; otherwise a view that begins before the recording never carries.
    const double first = std::max(0.0, std::floor((tmin - set->Origin()) / w));
    // Compared as a double before the cast, because a start far behind the last bin might not fit
    // an index.
    if (!(first < static_cast<double>(set->Bins().size())))
        return;
    for (auto k = static_cast<std::size_t>(first);; ++k) {
        const auto* bin = set->BinAt(k);
        if (bin == nullptr)
            return;
        HeldBin = *bin;
        if (HeldBin.Count > 1) {
            // The state is written into bin k + 1 before the loop reads that bin, so the next
            // round already sees it filled.
            auto* next = set->BinAt(k + 1);
            if (next == nullptr)
                return;
            if (next->Count == 0)
                next->Add(HeldBin.Last);
        }
    }
}

void MessageHistoryT::ForgetBefore(double t) {
    const auto first = std::find_if(items_.begin(), items_.end(),
                                    [t](const YtValueT<UnicodeString>& m) { return m.Time >= t; });
    // Counts the texts before t, which relies on their time order. With texts at 1, 3 and 5 and t
    // at 4 the count is 2, so one is erased and 3 and 5 remain.
    const auto older = first - items_.begin();
    if (older > 1)
        items_.erase(items_.begin(), items_.begin() + (older - 1));
}

// The interval is open at its end, so a text exactly on a column border belongs to the right
// column alone. The pointer leads into the queue and is valid only until that text is dropped.
const UnicodeString* MessageHistoryT::FirstIn(double x, double w) const {
    for (const auto& m : items_)
        if (m.Time >= x && m.Time < x + w)
            return &m.Value;
    return nullptr;
}

// The factor comes before the logarithm: 0.01 with factor 1000 is 10, shown as 20 dB. Zero and
// negative values have no logarithm and get kNoLevel.
double DisplayScaleT::operator()(double y) const {
    const double v = y * Factor;
    if (!Decibel)
        return v;
    return v > 0 ? 20.0 * std::log10(v) : kNoLevel;
}

// Parameters that are not scaled by the unit bypass both factor and decibels: in mode 0, parameter
// 7 turns 0.35 into 35 and parameter 10 turns 50 into 10. An unknown mode returns d as it is.
double RivloDisplayValue(int mode, int parameter, double d, double factor, bool decibel) {
    const DisplayScaleT scaled{factor, decibel};
    switch (mode) {
    case 0:
        if ((parameter >= 0 && parameter <= 6) || parameter == 9)
            return scaled(d);
        if (parameter == 7)
            return d * 100.0;
        if (parameter == 10)
            return d * 0.2;
        return d;
    case 1:
        if (parameter == 0 || parameter == 1)
            return scaled(d);
        if (parameter == 2)
            return d * factor;
        return d;
    case 2:
        return std::max(d, 0.0) * factor;
    case 3:
        // A level only in dB; a value without a level exceeds no limit.
        return scaled(std::max(d, 0.0));
    default:
        return d;
    }
}

// Reuses old points by index and appends once they run out. The null mark is taken off because a
// reused point may still carry it. Counting starts at zero with each object, so each pass needs a
// new one.
void SeriesRewriterT::Write(double x, double y, const UnicodeString& label, TColor colour) {
    if (n_ < series_.Count()) {
        series_.SetXValue(n_, x);
        series_.SetYValue(n_, y);
        series_.SetLabels(n_, label);
        series_.SetValueColor(n_, colour);
        series_.SetNull(n_, false);
    } else {
        series_.AddXY(x, y, label, colour);
    }
    lastX_ = x;
    lastY_ = y;
    lastColour_ = colour;
    ++n_;
}

void SeriesRewriterT::Finish() {
    if (n_ == 0) {
        series_.Clear();
        return;
    }
    // After 7 points over 10 old ones, points 7 to 9 are laid on point 6. Their labels are emptied
    // so that old texts do not pile up there.
    for (int i = n_; i < series_.Count(); ++i) {
        series_.SetXValue(i, lastX_);
        series_.SetYValue(i, lastY_);
        series_.SetLabels(i, "");
        series_.SetValueColor(i, lastColour_);
    }
}

namespace {
// Writes the points of one pass, scaled for display.
class PointWriterT {
public:
    PointWriterT(TChartSeries& series, const DisplayScaleT& scale) : out_(series), scale_(scale) {}
    void Write(double x, double y, const UnicodeString& label = "") {
        out_.Write(x, scale_(y), label);
    }
    void Finish() { out_.Finish(); }

private:
    SeriesRewriterT out_;
    // Held by reference, so the scale must outlive the writer.
    const DisplayScaleT& scale_;
};

// More strokes than this are no pixel columns but a broken range or width.
constexpr double kMaxBinsDrawn = 1e6;
} // namespace

void DrawBinnedLine(TChartSeries& series, const YDataSetT* data, const MessageHistoryT& texts,
                    double a, double b, double w, const DisplayScaleT& scale) {
    const auto* bins = data != nullptr ? data->BinSet() : nullptr;
    // These checks also bound the loop below: a width of zero or NaN, or an infinite limit, would
    // otherwise give it no usable end.
    if (bins == nullptr || data->Samples().empty() || !(w > 0) || !std::isfinite(a) ||
        !std::isfinite(b) || (b - a) / w > kMaxBinsDrawn) {
        series.Clear();
        return;
    }
    PointWriterT out(series, scale);
    MinMaxSumValueT<double> edge;
    double start = 0.0;
    // The neighbour's value is written at a, not at its own time, so the line begins at the edge
    // of the range.
    if (bins->GetLastBefore(a, edge, start))
        out.Write(a, edge.Maximum);
    // Columns lie on multiples of w and do not depend on a, so samples do not change columns while
    // the view scrolls at the same width. Multiplying k by w avoids the rounding error that
    // repeated addition would build up.
    const double k0 = std::floor(a / w);
    for (double k = k0; k * w <= b; ++k) {
        const double x = k * w;
        const auto q = bins->GetRange(x, w);
        if (q.Count == 0)
            continue;
        const UnicodeString* label = texts.FirstIn(x, w);
        out.Write(x, q.Maximum, label != nullptr ? *label : UnicodeString());
        // Samples 1, 4 and 2 in one column give the points 4 and 1 at the same x; a column with a
        // single value needs one point. The label goes with the maximum only, so it appears once.
        if (q.Maximum != q.Minimum)
            out.Write(x, q.Minimum);
    }
    if (bins->GetFirstFrom(b, edge, start))
        out.Write(b, edge.Maximum);
    // Needed even if nothing was written, or the points of the previous pass would stay in the
    // series.
    out.Finish();
}

std::size_t FillExportColumn(const std::deque<YtValueT<double>>& history, double start,
                             double end, double step, double* column, std::size_t room,
                             const DisplayScaleT& scale) {
    if (history.empty() || column == nullptr || !(step > 0) || !std::isfinite(start))
        return 0;
    using ItT = std::deque<YtValueT<double>>::const_iterator;
    // Both searches are binary and need samples sorted by time.
    ItT lo = std::lower_bound(history.begin(), history.end(), start,
                              [](const YtValueT<double>& s, double t) { return s.Time < t; });
    if (lo == history.end())
        return 0;
    ItT hi = std::upper_bound(lo, history.end(), end,
                              [](double t, const YtValueT<double>& s) { return t < s.Time; });
    if (hi != history.end())
        ++hi;
    // Steps back to the sample in force at start, unless one lies exactly there. If there is no
    // earlier sample, the first one also fills the rows before its own time.
    if (lo->Time > start && lo != history.begin())
        --lo;
    double t = start;
    std::size_t k = 0;
    for (ItT s = lo; s != hi && k < room; ++s) {
        const ItT next = s + 1;
        double n = 1.0;
        // Samples 10, 20 and 30 at times 0, 2 and 5, with start 1 and step 1, give the rows 10,
        // 20, 20, 20, 30. The very last sample gets one row; a sample whose successor comes less
        // than a step after t gets none.
        if (next != history.end())
            n = std::max(0.0, std::floor((next->Time - t) / step));
        // Limited to the remaining room while still a double, so a huge gap neither overflows the
        // cast nor writes past the column.
        const auto rows = static_cast<std::size_t>(std::min(n, static_cast<double>(room - k)));
        std::fill(column + k, column + k + rows, scale(s->Value));
        k += rows;
        // Moves on by whole rows, which keeps t on the grid whatever the sample times are.
        t += static_cast<double>(rows) * step;
    }
    return k;
}

StatisticsTextsT BinStatistics(const YDataSetT& data, double from, double to,
                               const DisplayScaleT& scale) {
    const auto* bins = data.BinSet();
    const auto q = bins != nullptr ? bins->GetRange(from, to - from) : MinMaxSumValueT<double>{};
    if (q.Count == 0)
        return {"--", "--", "--"};
    StatisticsTextsT r;
    DoubleToEngineering(scale(q.Minimum), r.Minimum);
    // The mean is taken first and scaled afterwards. For 1 and 100 in dB this shows the level of
    // 50.5, about 34.1, and not 20, the mean of the two levels.
    DoubleToEngineering(scale(q.Mean()), r.Mean);
    DoubleToEngineering(scale(q.Maximum), r.Maximum);
    return r;
}

// ---- The channel's value path ----

namespace {
DisplayScaleT ScaleOf(const TSignalFrame_Rvl* frame) {
    if (frame == nullptr)
        return {};
    return {frame->GetDisplayFactor(), frame->IsUnitDB()};
}
} // namespace

// Texts are cleared together with the samples, because their times refer to the old recording.
void RivloChannelT::NewHistory(double cycleLength) {
    History = std::make_unique<YDataSetT>(cycleLength);
    Messages.Clear();
}

void RivloChannelT::FreeHistory() {
    History.reset();
    Messages.Clear();
}

bool RivloChannelT::HasHistory() const { return History != nullptr; }

void RivloChannelT::ProcessEndpointData(VAZEndpoint* endpoint) {
    if (endpoint == nullptr || endpoint != ValueEndpoint)
        return;
    unsigned int count = 0;
    const auto* values = static_cast<const double*>(endpoint->GetOutBuffer(VAZ_DT_FRAME_DOUBLE, count));
    // Set anew for each frame, so an empty one withdraws the mark and Synchronize does not store
    // the old value again.
    ValuePresent = values != nullptr && count != 0;
    if (!ValuePresent)
        return;
    double v = values[0];
    if (SignalFrame != nullptr && SignalFrame->GetMode() == 2 && SignalFrame->HasOwnMeasurand()) {
        const double factor = SignalFrame->GetDisplayFactor();
        // The offset is divided by the factor that the display later multiplies in. With factor
        // 60, offset 30 and an SI multiplier of 1, v grows by 0.5 and the shown value by 30. A
        // factor of zero leaves the offset out.
        if (factor != 0.0)
            v += SignalFrame->GetOffset() / factor;
    }
    CurrentValue = endpoint->GetSIMultiplier() * v;
    // The acoustic frame gets the value after the SI multiplier and may replace it.
    if (SignalFrame != nullptr && SignalFrame->GetMode() == 3 && SignalFrame->Frame_Acoustic != nullptr)
        CurrentValue = SignalFrame->Frame_Acoustic->TakeValue(CurrentValue);
}

void RivloChannelT::Synchronize() {
    if (!ValuePresent || !History || Form == nullptr)
        return;
    const double v = CurrentValue;
    const double t = Form->AxisTimeNow;
    // Read before Append, which would make the new sample the last one.
    const double last = History->Samples().empty() ? 0.0 : History->Samples().back().Time;
    const double lo = Form->TimeAxis != nullptr ? Form->TimeAxis->Minimum() : 0.0;
    const double hi = Form->TimeAxis != nullptr ? Form->TimeAxis->Maximum() : 0.0;
    const double before = last - Form->FramePeriodDays;
    const bool visible = (lo <= t && t <= hi) || (lo <= before && before <= hi);
    History->Append(v, t);
    // A sample outside the visible range goes into the samples but not into the bins, so bins
    // alone do not cover the whole recording.
    if (visible)
        History->AddToBins(v, t);
    // The text gets the time of the sample just stored, so both fall into the same column.
    // Resetting the flag makes one gain change give one text.
    if (GainChanged == 1) {
        UnicodeString text;
        if (StatusBar != nullptr && kPanelGain < StatusBar->Panels()->Count())
            text = StatusBar->Panels()->Items(kPanelGain)->Text();
        Messages.Add(text, t);
        GainChanged = 0;
    }
    DisplayValue = SignalFrame != nullptr
                       ? RivloDisplayValue(SignalFrame->GetMode(),
                                           SignalFrame->GetMode() == 1
                                               ? SignalFrame->GetOrderParameter()
                                               : SignalFrame->GetParameter(),
                                           v, SignalFrame->GetDisplayFactor(),
                                           SignalFrame->IsUnitDB())
                       : v;
    // The limit check gets the converted value, so DisplayValue must be computed first and limits
    // are compared in shown units.
    if (AlarmFrame != nullptr)
        AlarmFrame->Evaluate(DisplayValue);
    // Uses up the value: another call before the next frame adds no second sample.
    ValuePresent = false;
}

void RivloChannelT::SendValue() {
    if (OutputFrame == nullptr)
        return;
    OutputFrame->SendState(ReporterValueText(), AlarmFrame != nullptr ? AlarmFrame->GetState() : 0);
}

void RivloChannelT::Refresh() {
    if (Series == nullptr || Form == nullptr)
        return;
    const double a = Form->TimeAxis != nullptr ? Form->TimeAxis->Minimum() : 0.0;
    const double b = Form->TimeAxis != nullptr ? Form->TimeAxis->Maximum() : 0.0;
    // A column is never narrower than one frame period; finer ones would mostly be empty when
    // zoomed in.
    const double w = std::max(Form->TimePerPixel(), Form->FramePeriodDays);
    DrawBinnedLine(*Series, History.get(), Messages, a, b, w, ScaleOf(SignalFrame));
    if (AlarmFrame != nullptr) {
        // The limits are extended to the present before they are drawn, so the drawing includes
        // the newest stretch.
        AlarmFrame->ExtendToNow();
        AlarmFrame->Draw();
    }
}

void RivloChannelT::UpdateStatistics(double from, double to) {
    if (!History || StatColumn == nullptr || StatColumn->TreeList() == nullptr)
        return;
    const StatisticsTextsT s = BinStatistics(*History, from, to, ScaleOf(SignalFrame));
    // Rows: "Maximum", "Mittel (arithm.)", "Minimum".
    const UnicodeString* rows[] = {&s.Maximum, &s.Mean, &s.Minimum};
    TcxTreeList* tree = StatColumn->TreeList();
    // The row order must match the texts array above; a tree with fewer rows is filled as far as
    // it goes.
    for (int r = 0; r < 3 && r < tree->Count(); ++r)
        tree->Items(r)->SetValues(StatColumn->ItemIndex(), *rows[r]);
}

void RivloChannelT::UpdateCursorReadout(int which) {
    if (!History || Form == nullptr || which < 0 || which > 2)
        return;
    if (which < 2) {
        const ChartCursorT* cursor = Form->Cursors[which].get();
        double start = 0.0;
        if (cursor == nullptr || !History->NearestBin(cursor->XValue(), History->CursorBin, start)) {
            CursorReadouts[which] = 0.0;
            return;
        }
        // The read-out stays unscaled here and takes the bin's maximum, the same value the line is
        // drawn from.
        CursorReadouts[which] = History->CursorBin.Maximum;
    } else {
        // Uses the two stored read-outs, so cursors 0 and 1 have to be updated before the
        // difference is.
        CursorReadouts[2] = CursorReadouts[1] - CursorReadouts[0];
    }
    TLabel* label = CursorLabels[which];
    if (label == nullptr)
        return;
    const double shown = ScaleOf(SignalFrame)(CursorReadouts[which]);
    label->SetCaption(rivlo::T("K") + IntToStr(GetIndex() + 1) + ": " + DoubleToAmp(shown) + " " +
                      (ValueLabel != nullptr ? ValueLabel->Text() : UnicodeString()));
}

void RivloChannelT::ForgetTextsBefore(double t) { Messages.ForgetBefore(t); }

std::size_t RivloChannelT::FillExportColumn(double* column, std::size_t count, double fromDays,
                                            double stepDays) {
    if (!History)
        return 0;
    const double end = fromDays + static_cast<double>(count) * stepDays;
    // The leading :: selects the free function; without it the member of the same name would hide
    // it.
    return ::FillExportColumn(History->Samples(), fromDays, end, stepDays, column, count,
                              ScaleOf(SignalFrame));
}

void TForm_Rivlo::SnapCursor(int c) {
    if (c < 0 || c > 1 || !Cursors[c])
        return;
    // Read once before the search, so each channel is measured against the same cursor position.
    const double x = Cursors[c]->XValue();
    bool found = false;
    double best = 0.0;
    for (int n = 1; n <= NumChannels; ++n) {
        RivloChannelT* ch = GetChannel(n);
        YDataSetT* history = ch != nullptr && ch->IsShown() ? ch->History.get() : nullptr;
        if (history == nullptr)
            continue;
        // Each shown channel with a history gets its own bin under the cursor, even if another
        // channel decides where the cursor lands. Clearing it first prevents an old hit from
        // surviving a failed search.
        history->CursorBin = {};
        double start = 0.0;
        if (!history->NearestBin(x, history->CursorBin, start) || history->CursorBin.Count == 0)
            continue;
        // Of equally near candidates the lowest channel's stays.
        if (!found || std::abs(start - x) < std::abs(best - x)) {
            best = start;
            found = true;
        }
    }
    // Without a hit the cursor stays where it is; best would still be 0 and send it to the start
    // of the axis.
    if (found)
        Cursors[c]->SetXValue(best);
}
