// Display routines of an analyzer channel over its chart objects and tables.
#include "FennicDisplay.h"

#include "Axishelper.h"
#include "Chart.h"
#include "Clipboard.h"
#include "Formathelper.h"
#include "Inihelper.h"
#include "PxDataGrid.h"
#include "SysUtils.h"
#include "VAZInstrument.h"
#include "Vr.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <sstream>
#include <string>

void ApplyAxisSplit(double splitPercent, AxisNavigatorT* value, AxisNavigatorT* phase,
                    bool firstChannel, bool fineGrid) {
    if (!std::isfinite(splitPercent))
        return;
    const double p = std::trunc(splitPercent);
    if (value != nullptr) {
        const bool logarithmic = (value->constraints != nullptr && value->constraints->is_log()) ||
                                 (value->axis != nullptr && value->axis->Logarithmic());
        value->set_enabled(p < 90);
        value->set_zoom_enabled(p < 50 && (firstChannel || !logarithmic));
        if (value->axis != nullptr) {
            value->axis->Grid.Visible = p < 50;
            value->axis->MinorGrid.Visible = fineGrid && firstChannel && p <= 50;
        }
    }
    if (phase != nullptr) {
        phase->set_enabled(p > 10);
        phase->set_zoom_enabled(p > 50);
        if (phase->axis != nullptr) {
            phase->axis->Grid.Visible = p > 50;
            phase->axis->MinorGrid.Visible = fineGrid && firstChannel && p > 50;
        }
    }
}

namespace {

// The lines of a mark text, broken at CR, LF or CR LF.
std::vector<UnicodeString> MarkTextLines(const UnicodeString& text) {
    std::vector<UnicodeString> lines;
    const std::u16string& s = text.u16();
    std::u16string line;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'\r' || s[i] == u'\n') {
            lines.emplace_back(line);
            line.clear();
            if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n')
                ++i;
        } else {
            line.push_back(s[i]);
        }
    }
    lines.emplace_back(line);
    return lines;
}

bool Intersect(const TRect& a, const TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

} // namespace

TRect PeakMarkRect(TChartSeries* series, int point) {
    if (series == nullptr || series->ParentChart() == nullptr || point < 0 ||
        point >= series->Count())
        return TRect{};
    TSeriesMarks* marks = series->Marks();
    UnicodeString text = marks->DefaultText(point);
    if (series->OnGetMarkText)
        series->OnGetMarkText(series, point, text);
    if (text.IsEmpty())
        return TRect{};
    TChart* chart = series->ParentChart();
    chart->EnsureLayout();
    TCanvas* canvas = chart->Canvas();
    const TFont saved = canvas->Font;
    canvas->Font = marks->Font;
    const std::vector<UnicodeString> lines = MarkTextLines(text);
    const int lineHeight = canvas->TextHeight("0");
    int w = 0;
    for (const UnicodeString& line : lines)
        w = std::max(w, canvas->TextWidth(line));
    canvas->Font = saved;
    w += marks->MarginLeft + marks->MarginRight;
    const int h =
        lineHeight * static_cast<int>(lines.size()) + marks->MarginTop + marks->MarginBottom;
    const int px = series->CalcXPos(point);
    const int bottom = series->CalcYPos(point) - std::max(0, marks->ArrowLength);
    return marks->Placed(point, TRect{px - w / 2, bottom - h, px - w / 2 + w, bottom});
}

int ArrangePeakMarks(TChartSeries* series, std::span<const PeakMarkT> peaks, double lo, double hi) {
    if (series == nullptr)
        return 0;
    TSeriesMarks* marks = series->Marks();
    struct Shown {
        PeakMarkT peak;
        TRect rect;
    };
    std::vector<Shown> kept;
    for (const PeakMarkT& p : peaks) {
        if (!p.Labelled || p.LabelPoint < 0 || p.LabelPoint >= series->Count())
            continue;
        TMarksItem& item = marks->Item(p.LabelPoint);
        item.Visible = false;
        if (!(p.Frequency >= lo && p.Frequency <= hi))
            continue;
        item.Visible = true;
        item.Bold = false;
        kept.push_back({p, TRect{}});
    }
    int shown = static_cast<int>(kept.size());
    if (kept.size() < 2)
        return shown;
    // Strongest first (stable: equal amplitudes keep their order).
    std::stable_sort(kept.begin(), kept.end(), [](const Shown& a, const Shown& b) {
        return a.peak.Amplitude > b.peak.Amplitude;
    });
    for (Shown& s : kept)
        s.rect = PeakMarkRect(series, s.peak.LabelPoint);
    for (std::size_t first = 0; first + 1 < kept.size(); ++first) {
        const TRect& r = kept[first].rect;
        int hidden = 0;
        for (std::size_t k = first + 1; k < kept.size();) {
            if (!r.IsEmpty() && Intersect(r, kept[k].rect)) {
                marks->Item(kept[k].peak.LabelPoint).Visible = false;
                kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(k));
                ++hidden;
                --shown;
            } else {
                ++k;
            }
        }
        if (hidden > 0)
            marks->Item(kept[first].peak.LabelPoint).Bold = true;
    }
    return shown;
}

int NextPhaseRange(int range) {
    return range >= 0 && range < 2 ? range + 1 : 0;
}

void UpdatePeakList(TPxDataGrid* peakGrid, TPxDataGrid* halfValueGrid, unsigned channel, int mode,
                    std::span<const PeakRowT> peaks) {
    TPxDataGrid::RowListT rows;
    rows.reserve(peaks.size());
    if (mode == 1 && peakGrid != nullptr) {
        for (const PeakRowT& p : peaks)
            rows.push_back({DoubleToHz(p.Frequency), DoubleToAmp(p.Amplitude)});
        peakGrid->UpdateData(channel, rows);
    } else if (mode == 2 && halfValueGrid != nullptr) {
        for (const PeakRowT& p : peaks) {
            const double width = static_cast<double>(p.UpperEdge) - p.LowerEdge;
            rows.push_back({DoubleToHz(p.Frequency), DoubleToHz(width),
                            DoubleToAmp(2.0 * std::numbers::pi * width),
                            DoubleToAmp(std::numbers::pi * width)});
        }
        halfValueGrid->UpdateData(channel, rows);
    }
}

// ---------------------------------------------------------------- axis labels

double PhaseSizeSplitPercent(int item) {
    switch (item) {
    case 1:
        return 33.0;
    case 2:
        return 66.0;
    case 3:
        return 100.0;
    default:
        return item > 3 ? 100.0 : 0.0;
    }
}

bool AxisLabelValue(const UnicodeString& text, double& value) {
    return TryStrToFloat(text.Trim(), value) && std::isfinite(value);
}

namespace {

bool IsLabelBreak(char c) {
    return c == ' ' || c == '\r' || c == '\n' || c == '\t';
}

} // namespace

UnicodeString WithoutLastLabelBreak(const UnicodeString& text) {
    std::string s = text.ToUtf8();
    for (std::size_t i = s.size(); i-- > 0;)
        if (IsLabelBreak(s[i])) {
            s.erase(i, 1);
            break;
        }
    return UnicodeString::FromUtf8(s);
}

bool ZoomButtonCoversLabel(const VAzBitmapButton* button, int offset, int y) {
    if (!button || !button->Visible())
        return false;
    const int top = button->Top() + offset;
    return top > y + 8 && top < y + 23;
}

bool ZoomButtonBesideLabel(const VAzBitmapButton* button, int y, int labelHeight) {
    if (!button || !button->Visible())
        return false;
    const int labelTop = y - labelHeight / 2;
    return button->Top() < labelTop + labelHeight && labelTop < button->Top() + button->Height();
}

int LabelHeight(TChart* chart, TChartAxis* axis) {
    if (!chart || !axis)
        return 0;
    TCanvas* canvas = chart->Canvas();
    canvas->Font = axis->LabelsFont();
    return canvas->TextHeight("0");
}

void PlaceAxisLabel(TChart* chart, TChartAxis* axis, int& x, bool logAxis) {
    TCanvas* canvas = chart->Canvas();
    canvas->TextAlign = TA_RIGHT;
    if (x > 100)
        x += logAxis ? canvas->TextWidth("0.0001") : axis->MaxLabelsWidth();
}

void BindChannelAxisLabels(TChart* chart, const AxisLabelHandlerT& value,
                           const AxisLabelHandlerT& phase) {
    if (!chart)
        return;
    for (int a = 0; a < 8; ++a) {
        TChartAxis* axis = chart->CustomAxes()->Items(a);
        if (axis && !axis->OnDrawLabel)
            axis->OnDrawLabel = a < 4 ? value : phase;
    }
}

bool AddPeakGridColumns(TPxDataGrid* peakGrid, TPxDataGrid* halfValueGrid, unsigned channel,
                        TColor color, const UnicodeString& source,
                        const UnicodeString& frequencyUnit, const UnicodeString& amplitudeUnit) {
    if (peakGrid == nullptr || halfValueGrid == nullptr)
        return false;
    const bool added = peakGrid->AddChannel(color, 2) != nullptr;
    peakGrid->SetChannelCaption(channel, source);
    peakGrid->SetColumnCaption(channel, 0, frequencyUnit);
    peakGrid->SetColumnCaption(channel, 1, amplitudeUnit);
    if (channel == 0) {
        peakGrid->SetSortColumn(1);
        peakGrid->SetSortDirAscending(false);
    }
    halfValueGrid->AddChannel(color, 4);
    halfValueGrid->SetChannelCaption(channel, source);
    halfValueGrid->SetColumnCaption(channel, 0, frequencyUnit);
    halfValueGrid->SetColumnCaption(channel, 1, "Δf");
    halfValueGrid->SetColumnCaption(channel, 2, "Δω");
    halfValueGrid->SetColumnCaption(channel, 3, "δ");
    return added;
}

void SetPeakGridChannelCaption(TPxDataGrid* peakGrid, TPxDataGrid* halfValueGrid, unsigned channel,
                               const UnicodeString& text) {
    for (TPxDataGrid* grid : {peakGrid, halfValueGrid})
        if (grid != nullptr)
            grid->SetChannelCaption(channel, text);
}

void StylePeakMarks(TChartSeries* series, TColor color) {
    if (series == nullptr)
        return;
    TSeriesMarks* marks = series->Marks();
    marks->Style = smsLabel;
    marks->Color = static_cast<TColor>(0xD0FFFF);
    marks->MarginTop = 0;
    marks->MarginBottom = 1;
    marks->MarginLeft = 2;
    marks->MarginRight = 2;
    marks->Frame.Color = color;
    marks->Frame.Width = 1;
    marks->Font.Color = color;
    marks->Arrow.Visible = false;
    marks->ArrowLength = 2;
    marks->Clip = true;
    marks->InsidePlot = true;
    marks->BesideCursors = true;
}

UnicodeString GridClipboardText(TPxDataGrid* grid) {
    std::ostringstream stream;
    if (grid != nullptr)
        grid->CopyDataToStream(stream);
    // The grid ends its text with a NUL, as a C string.
    std::string bytes = stream.str();
    if (const auto end = bytes.find('\0'); end != std::string::npos)
        bytes.resize(end);
    return UnicodeString::FromUtf8(bytes);
}

namespace {

// The points into series: those it holds overwritten in one write
// per value list (one notification each, not one per point), the rest
// appended.
void WriteSeriesPoints(TChartSeries* series, const std::vector<double>& x,
                       const std::vector<double>& y) {
    const std::size_t inPlace = std::min(x.size(), static_cast<std::size_t>(series->Count()));
    series->XValues()->SetValues(0, std::span(x).first(inPlace));
    series->YValues()->SetValues(0, std::span(y).first(inPlace));
    for (std::size_t k = inPlace; k < x.size(); ++k)
        series->AddXY(x[k], y[k]);
}

} // namespace

int WriteSpectrumTransfer(TChartSeries* amplitude, TChartSeries* phase,
                          const SpectrumTransferT& transfer, const TransferLabelT& label) {
    if (amplitude == nullptr || phase == nullptr)
        return 0;
    const std::size_t written = transfer.Points.size();
    const std::size_t total =
        std::max(written, static_cast<std::size_t>(std::max(amplitude->Count(), phase->Count())));
    thread_local std::vector<double> x, y, p;
    x.resize(total);
    y.resize(total);
    p.resize(total);
    for (std::size_t k = 0; k < written; ++k) {
        const SpectrumPointT& point = transfer.Points[k];
        x[k] = point.X;
        y[k] = point.Y;
        p[k] = point.Phase;
    }
    std::fill(x.begin() + written, x.end(), transfer.FillX);
    std::fill(y.begin() + written, y.end(), transfer.FillY);
    std::fill(p.begin() + written, p.end(), transfer.FillPhase);
    WriteSeriesPoints(amplitude, x, y);
    WriteSeriesPoints(phase, x, p);
    TSeriesMarks* marks = amplitude->Marks();
    for (std::size_t k = 0; k < total; ++k) {
        const int index = static_cast<int>(k);
        TMarksItem& item = marks->Item(index);
        const int peak = k < written ? transfer.Points[k].Peak : -1;
        item.Text = peak >= 0 && label ? label(peak, index) : UnicodeString();
        item.Bold = false;
    }
    return static_cast<int>(written);
}

void WriteChannelDisplayKeys(TStringList* lines, const UnicodeString& suffix,
                             const ChannelDisplayKeysT& keys) {
    if (lines == nullptr)
        return;
    const AxisParmsT value =
        keys.ValueAxis != nullptr ? AxisParmsT(keys.ValueAxis) : AxisParmsT(0.0, 10.0);
    const AxisParmsT phase =
        keys.PhaseAxis != nullptr ? AxisParmsT(keys.PhaseAxis) : AxisParmsT(-180.0, 180.0);
    lines->Add("YMin" + suffix + "=" + FloatToStr(value.min));
    lines->Add("YMax" + suffix + "=" + FloatToStr(value.max));
    lines->Add("PhaseMin" + suffix + "=" + FloatToStr(phase.min));
    lines->Add("PhaseMax" + suffix + "=" + FloatToStr(phase.max));
    lines->Add("PhaseRange" + suffix + "=" + IntToStr(keys.PhaseRange ? *keys.PhaseRange : 0));
    lines->Add("Color" + suffix + "=" + IntToStr(keys.Color ? static_cast<int>(*keys.Color) : 0));
    lines->Add("Color2" + suffix + "=" +
               IntToStr(keys.Color2 ? static_cast<int>(*keys.Color2) : 0));
}

void ReadChannelDisplayKeys(ConfigIOT& reader, const UnicodeString& suffix,
                            const ChannelDisplayKeysT& keys) {
    if (keys.ValueAxis != nullptr) {
        AxisParmsT value(keys.ValueAxis);
        value.min = reader.Read("YMin" + suffix, value.min);
        value.max = reader.Read("YMax" + suffix, value.max);
        AxisConstraintsT* rules =
            keys.ValueNavigator != nullptr ? keys.ValueNavigator->constraints : nullptr;
        // The grid step follows the stored range; the one of the range
        // before would give thousands of labels.
        if (rules != nullptr)
            rules->bound_axis_parameters(value);
        value.set_axis(keys.ValueAxis);
        if (keys.ValueNavigator != nullptr)
            keys.ValueNavigator->update_visibility();
    }
    if (keys.PhaseAxis != nullptr) {
        AxisParmsT phase(keys.PhaseAxis);
        phase.min = reader.Read("PhaseMin" + suffix, phase.min);
        phase.max = reader.Read("PhaseMax" + suffix, phase.max);
        if (keys.PhaseConstraints != nullptr)
            keys.PhaseConstraints->bound_axis_parameters(phase);
        phase.set_axis(keys.PhaseAxis);
        if (keys.PhaseNavigator != nullptr)
            keys.PhaseNavigator->update_visibility();
    }
    if (keys.PhaseRange != nullptr) {
        const int range = reader.Read("PhaseRange" + suffix, *keys.PhaseRange);
        // Only the three known ranges; anything else keeps the current one.
        if (range >= 0 && range <= 2)
            *keys.PhaseRange = range;
    }
    if (keys.Color != nullptr)
        *keys.Color = reader.Read("Color" + suffix, static_cast<int>(*keys.Color));
    if (keys.Color2 != nullptr)
        *keys.Color2 = reader.Read("Color2" + suffix, static_cast<int>(*keys.Color2));
}

int CopyGridToClipboard(TForm_VAZInstrument& window, TPxDataGrid* grid) {
    const UnicodeString text = GridClipboardText(grid);
    const int result = window.GatherClipboard();
    if (result != 0)
        return result;
    Clipboard()->SetAsText(text);
    Clipboard()->Close();
    return 0;
}
