// The channel's part of the band chart: its bar series, limit line, vertical
// axis strip with title, zoom buttons and navigator, the limit line's
// editing with the mouse, and the texts it writes for the user.
#include "FennicBandChannel.h"

#include "FennicBandForm.h"
#include "FennicBandFrameCursor.h"
#include "FennicBandFrameLimit.h"
#include "FennicBandFrameLimitUser.h"
#include "FennicBandFrameSignal.h"

#include "SysUtils.h"

#include <algorithm>
#include <cmath>

namespace {

// Grid lines of the vertical axis.
constexpr TColor GridColour = static_cast<TColor>(14474460);
// The limit line.
constexpr TColor LimitColour = static_cast<TColor>(255);
// Closing frequency of a user limit curve (its last section ends there).
constexpr double ClosingFrequency = 40000.0;
// Kinds of the logarithmic axis constraints.
bool IsLogConstraints(const AxisConstraintsT* c) {
    return c != nullptr && c->is_log();
}

void NavigatorChanged(void* context) {
    static_cast<FennicBandChannelT*>(context)->OnNavigatorChange();
}

} // namespace

// ---- Set-up ----

void FennicBandChannelT::CreateSeries() {
    TChart* chart = Form->Chart1;
    if (chart == nullptr || RMSSeries != nullptr)
        return;
    // The peak bars first, so that the RMS bars are drawn over them.
    PeakSeries = new TBarSeries(Form);
    RMSSeries = new TBarSeries(Form);
    for (TBarSeries* series : {PeakSeries, RMSSeries}) {
        series->SetParentChart(chart);
        if (Axis != nullptr)
            series->SetCustomVertAxis(Axis);
        series->SetSeriesColor(series == RMSSeries ? Color : PeakColor);
        series->BarPen.Color = Color;
        series->BarPen.Width = 1;
        series->Tag = Number;
        TSeriesMarks* marks = series->Marks();
        marks->Visible = false;
        marks->Style = smsLabel;
        marks->Font.Color = Color;
        marks->Frame.Color = Color;
        marks->Arrow.Color = Color;
        marks->MarginTop = 0;
        marks->MarginLeft = marks->MarginRight = marks->MarginBottom = 1;
        // A peak label at the top or beside a cursor stays whole and legible.
        marks->InsidePlot = true;
        marks->BesideCursors = true;
        series->OnGetMarkText = [form = Form](TChartSeries* sender, int index, UnicodeString& text) {
            form->BandSeriesGetMarkText(sender, index, text);
        };
        series->OnBeforeDrawValues = [this, series](TObject*) {
            // The axis labels follow the series in every drawing: a new pass.
            if (series == RMSSeries)
                StartLabelPass();
            ClipBars();
        };
        series->OnAfterDrawValues = [this](TObject*) { UnclipSeries(); };
        series->SetActive(false);
    }
}

void FennicBandChannelT::CreateLimitLine() {
    TChart* chart = Form->Chart1;
    if (chart == nullptr || LimitLine != nullptr)
        return;
    LimitLine = new TLineSeries(RMSSeries != nullptr ? static_cast<TComponent*>(RMSSeries)
                                                     : static_cast<TComponent*>(Form));
    LimitLine->SetParentChart(chart);
    LimitLine->SetSeriesColor(LimitColour);
    LimitLine->LinePen.Width = 2;
    LimitLine->TreatNulls = tnDontPaint;
    LimitLine->Pointer().Visible = false;
    if (Axis != nullptr)
        LimitLine->SetCustomVertAxis(Axis);
    LimitLine->OnClick = [this](TChartSeries*, int index, TMouseButton, TShiftState, int, int) {
        OnLimitLineClick(index);
    };
    LimitLine->OnBeforeDrawValues = [this](TObject*) { ClipLimitLine(); };
    LimitLine->OnAfterDrawValues = [this](TObject*) { UnclipSeries(); };
    DragTool = new TDragPointTool(chart);
    DragTool->SetParentChart(chart);
    DragTool->SetSeries(LimitLine);
    DragTool->SetActive(false);
    DragTool->OnDrag = [this](TDragPointTool*, int index) { OnLimitPointDrag(index); };
    DragTool->OnSelect = [this](TDragPointTool*, int index) { OnLimitPointSelect(index); };
}

void FennicBandChannelT::InitAxis() {
    TChart* chart = Form->Chart1;
    if (chart == nullptr || Axis == nullptr)
        return;
    // Values only: the bars' point labels belong to the frequency axis.
    Axis->SetLabelStyle(talValue);
    Axis->Grid.Visible = true;
    Axis->Grid.Color = GridColour;
    Axis->Title().Caption = "Ch" + IntToStr(Number);
    // The axis' own title does not show: the rotated label beside it does.
    Axis->Title().Font.Color = chart->Color();
    Axis->OnDrawLabel = [this](TChartAxis* sender, int&, int& y, int&, UnicodeString& text,
                               bool& draw) { ThinAxisLabels(sender, text, y, draw); };
    if (AxisTitle == nullptr) {
        AxisTitle = new TLabel(Form);
        AxisTitle->SetParent(chart);
        AxisTitle->Transparent = true;
        AxisTitle->Font().Orientation = 900;
    }
    DataRange.set_minmax(0.1, 100.0);
    const bool logarithmic =
        Form->CheckBox_yLogAxis != nullptr && Form->CheckBox_yLogAxis->Checked();
    AxisConstraintsT* constraints =
        logarithmic ? Form->LogYConstraints.get() : Form->LinearYConstraints.get();
    if (Navigator == nullptr) {
        Navigator = std::make_unique<AxisNavigatorT>(Axis, ArrowTool, AxisTitle, YZoomIn, YZoomOut,
                                                     constraints, chart, &DataRange);
        Navigator->activate_std_events();
        Navigator->after_change = &NavigatorChanged;
        Navigator->after_change_context = this;
    }
    const std::array<double, 2>& range = YRange[CurrentMode()];
    ApplyYRange(range[0], range[1]);
    ApplyColor();
}

void FennicBandChannelT::ApplyYRange(double yMin, double yMax) {
    if (Axis == nullptr)
        return;
    AxisParmsT p(yMin, yMax);
    AxisConstraintsT* constraints = Navigator != nullptr ? Navigator->constraints : nullptr;
    if (constraints != nullptr)
        constraints->bound_axis_parameters(p);
    p.set_axis(Axis);
    if (Navigator != nullptr)
        Navigator->update_visibility();
}

// ---- Colour and texts ----

void FennicBandChannelT::ApplyColor() {
    PeakColor = TForm_FennicBand::LightenColor(Color);
    if (RMSSeries != nullptr)
        RMSSeries->SetSeriesColor(Color);
    if (Axis != nullptr) {
        Axis->AxisPen.Color = Color;
        Axis->LabelsFont().Color = Color;
        Axis->Ticks.Color = Color;
        Axis->MinorTicks.Color = Color;
    }
    if (ArrowTool != nullptr)
        ArrowTool->Brush.Color = Color;
    if (AxisTitle != nullptr)
        AxisTitle->Font().Color = Color;
    if (StatusBar != nullptr && Form != nullptr && Form->IsRunning())
        StatusBar->Font().Color = Color;
    for (VAzBitmapButton* button : {YZoomIn, YZoomOut})
        if (button != nullptr)
            FillGlyphArea(button, 9, 4, Color);
    for (TFrame_CursorFyxB* panel : CursorPanels())
        if (panel != nullptr && panel->IsOn())
            panel->ShowActive();
    if (Form != nullptr && HasGridColumns)
        for (TPxDataGrid* grid : {Form->PxDataGrid_PeakList, Form->PxDataGrid_AllBands})
            if (grid != nullptr)
                grid->SetChannelColor(Number, Color);
    for (TBarSeries* series : {RMSSeries, PeakSeries}) {
        if (series == nullptr)
            continue;
        TSeriesMarks* marks = series->Marks();
        marks->Frame.Color = Color;
        marks->Font.Color = Color;
        marks->Arrow.Color = Color;
        for (int i = 0; i < series->Count(); ++i)
            marks->Item(i).FrameColor = Color;
        series->BarPen.Color = Color;
    }
    if (RMSSeries != nullptr)
        RMSSeries->SetSeriesColor(Color);
    if (PeakSeries != nullptr)
        PeakSeries->SetSeriesColor(PeakColor);
    RepaintStatusBar();
}

void FennicBandChannelT::SetUnitText(const UnicodeString& unit) {
    if (AxisTitle != nullptr) {
        AxisTitle->SetCaption(unit);
        LayoutAxis();
    }
    // The panels have one unit heading: the first channel's.
    if (Number == 0)
        for (TFrame_CursorFyxB* panel : CursorPanels())
            if (panel != nullptr)
                panel->SetUnitText(unit);
    if (Form == nullptr || !HasGridColumns)
        return;
    for (TPxDataGrid* grid : {Form->PxDataGrid_PeakList, Form->PxDataGrid_AllBands})
        if (grid != nullptr)
            grid->SetColumnCaption(Number, 1, unit);
}

// ---- Bars ----

void FennicBandChannelT::ResetSeries() {
    for (TBarSeries* series : {RMSSeries, PeakSeries})
        if (series != nullptr)
            series->Clear();
    if (Form == nullptr || RMSSeries == nullptr || PeakSeries == nullptr)
        return;
    if (Active) {
        const double* exact = nullptr;
        const double* nominal = nullptr;
        unsigned n = 0;
        unsigned nNominal = 0;
        Form->GetMidFrequencyArray(exact, n);
        Form->GetNominalFrequencyArray(nominal, nNominal);
        for (unsigned i = 0; exact != nullptr && i < n; ++i) {
            const UnicodeString label =
                nominal != nullptr && i < nNominal ? FloatToStr(nominal[i]) : UnicodeString();
            RMSSeries->AddXY(exact[i], 0.0, label, clTeeColor);
            PeakSeries->AddXY(exact[i], 0.0, label, clTeeColor);
        }
    }
    for (TBarSeries* series : {RMSSeries, PeakSeries})
        series->Marks()->ClearItems();
    Peaks.clear();
    if (HasGridColumns)
        for (TPxDataGrid* grid : {Form->PxDataGrid_PeakList, Form->PxDataGrid_AllBands})
            if (grid != nullptr) {
                grid->ClearData(Number);
                grid->Invalidate();
            }
    RMSSeries->SetActive(Active);
    PeakSeries->SetActive(Active && HasPeakDetector());
    if (Form->PeakFinderOn)
        ShowPeakMarks();
}

void FennicBandChannelT::ClearData() {
    std::fill(RMSValues.begin(), RMSValues.end(), 0.0);
    std::fill(PeakValues.begin(), PeakValues.end(), 0.0);
    RMSFresh = false;
    PeakFresh = false;
    for (TFrame_CursorFyxB* panel : CursorPanels())
        if (panel != nullptr)
            panel->ClearRow(Number);
    for (TBarSeries* series : {RMSSeries, PeakSeries}) {
        if (series == nullptr)
            continue;
        for (int i = 0; i < series->Count(); ++i) {
            series->SetYValue(i, 0.0);
            series->SetNull(i, false);
        }
        series->Marks()->ClearItems();
    }
    if (Form != nullptr && HasGridColumns)
        for (TPxDataGrid* grid : {Form->PxDataGrid_PeakList, Form->PxDataGrid_AllBands})
            if (grid != nullptr)
                grid->ClearData(Number);
}

void FennicBandChannelT::UpdateDisplay() {
    if (Form == nullptr || Form->ModeChanging || RMSSeries == nullptr || PeakSeries == nullptr)
        return;
    const double floor = Axis != nullptr ? Axis->Minimum() : 0.0;
    // "LEX,8h" shows no level until time has passed since the last reset.
    double shift = 0.0;
    const bool exposure = ShowsExposure();
    const bool exposureValid = !exposure || ExposureShift(shift);
    auto fill = [&](TBarSeries* series, const std::vector<double>& values, double offset,
                    bool valid) {
        const std::size_t n = std::min<std::size_t>(values.size(), series->Count());
        for (std::size_t i = 0; i < n; ++i) {
            const int k = static_cast<int>(i);
            const double v = DisplayValue(values[i]) + offset;
            series->SetYValue(k, valid ? v : 0.0);
            series->SetNull(k, !valid || v < floor);
        }
    };
    fill(RMSSeries, RMSValues, shift, exposureValid);
    if (HasPeakData())
        fill(PeakSeries, PeakValues, 0.0, true);
    LabelPeaks();
    if (Form->Chart1 != nullptr)
        Form->Chart1->Invalidate();
}

void FennicBandChannelT::GetBandValues(int band, double& rms, double& peak) const {
    rms = 0.0;
    peak = 0.0;
    if (RMSSeries != nullptr && band >= 0 && band < RMSSeries->Count())
        rms = RMSSeries->YValue(band);
    if (PeakSeries != nullptr && HasPeakData() && band >= 0 && band < PeakSeries->Count())
        peak = PeakSeries->YValue(band);
}

// ---- Limit line ----

bool FennicBandChannelT::Editing() const {
    return DragTool != nullptr && DragTool->Active() && LimitLine != nullptr &&
           LimitLine->Pointer().Visible;
}

void FennicBandChannelT::DrawLimitLine() {
    if (LimitLine == nullptr)
        return;
    LimitLine->Clear();
    if (Form != nullptr && Form->Chart1 != nullptr)
        Form->Chart1->Invalidate();
    TFrame_LimitBase* frame = CurrentLimitFrame;
    if (frame == nullptr)
        return;
    const bool shown = frame->IsShown();
    LimitLine->SetActive(shown && Active);
    if (!shown)
        return;
    // Refilled in every mode, also while the drag tool is on: the tool
    // always works on the curve's points.
    std::vector<TFrame_LimitBase::LimitSectionT> sections;
    frame->GetSections(sections);
    for (const TFrame_LimitBase::LimitSectionT& s : sections) {
        if (s.On != 0) {
            LimitLine->AddXY(s.x1, s.y1, "", LimitColour);
            LimitLine->AddXY(s.x2, s.y2, "", LimitColour);
        } else {
            LimitLine->AddNullXY(s.x1, 0.0);
            LimitLine->AddNullXY(s.x2, 0.0);
        }
    }
}

void FennicBandChannelT::EndLimitEdit() {
    if (DragTool != nullptr)
        DragTool->SetActive(false);
    if (LimitLine != nullptr)
        LimitLine->Pointer().Visible = false;
    DrawLimitLine();
}

void FennicBandChannelT::HandleChartClick(int x, int y) {
    if (LimitLine == nullptr || LimitLine->Clicked(x, y) < 0)
        EndLimitEdit();
}

void FennicBandChannelT::OnLimitLineClick(int point) {
    TFrame_LimitBase* frame = GetUserLimitFrame();
    if (frame == nullptr || Form == nullptr || Form->PageControl_Settings == nullptr ||
        Form->PageControl_Settings->ActivePage() != Form->TabSheet_Limits)
        return;
    if (LimitLine != nullptr)
        LimitLine->Pointer().Visible = true;
    if (DragTool != nullptr)
        DragTool->SetActive(true);
    if (Form->PageControl_Limits != nullptr && LimitPage != nullptr)
        Form->PageControl_Limits->SetActivePage(LimitPage);
    OnLimitPointSelect(point);
}

void FennicBandChannelT::OnLimitPointSelect(int point) {
    // Points 2k and 2k + 1 belong to row k; a section's end selects the row
    // that starts there.
    if (auto* frame = dynamic_cast<TFrame_LimitFyxB*>(GetUserLimitFrame()))
        if (point >= 0 && (point + 1) / 2 < frame->RowCount())
            frame->FocusRow((point + 1) / 2);
}

void FennicBandChannelT::OnLimitPointDrag(int point) {
    TFrame_LimitBase* frame = GetUserLimitFrame();
    TLineSeries* line = LimitLine;
    const int n = line != nullptr ? line->Count() : 0;
    const int a = point;
    if (frame == nullptr || a < 0 || a >= n)
        return;
    const bool odd = a % 2 == 1;
    const bool last = a + 1 == n;
    // The pair of points that moves together (-1: none).
    const int before = odd ? a : a - 1;
    const int after = odd ? (last ? -1 : a + 1) : a;
    double x = std::max(line->XValue(a), 0.0);
    double y = std::max(line->YValue(a), 0.0);
    if (Navigator != nullptr && Navigator->constraints != nullptr)
        y = std::min(y, Navigator->constraints->max);
    // A point cannot pass the far ends of its sections.
    if (before > 0)
        x = std::max(x, line->XValue(before - 1));
    if (after >= 0 && after < n - 1)
        x = std::min(x, line->XValue(after + 1));
    auto* table = dynamic_cast<TFrame_LimitFyxB*>(frame);
    if (last) {
        for (int i = std::max(a - 2, 0); i <= a; ++i)
            line->SetYValue(i, y);
        line->SetXValue(a, ClosingFrequency);
        // The table follows the line: the last row stays level, and the row
        // before ends at its new level (else the next redraw undoes it).
        if (table != nullptr) {
            const int row = a / 2;
            const LimitRowT own = table->GetRow(row);
            table->SetRowStart(row, own.x1, y);
            table->SetRowEnd(row, own.x2, y);
            if (row > 0)
                table->SetRowEnd(row - 1, table->GetRow(row - 1).x2, y);
            table->FocusRow(row);
        }
        return;
    }
    for (int i : {before, after}) {
        if (i < 0)
            continue;
        line->SetXValue(i, x);
        line->SetYValue(i, y);
    }
    const bool lastLevel = after >= 0 && after + 2 == n;
    if (lastLevel)
        line->SetYValue(n - 1, y);
    if (table != nullptr) {
        // The row that starts at the moved boundary, and the row before it
        // that ends there.
        const int row = odd ? a / 2 + 1 : a / 2;
        table->SetRowStart(row, x, y);
        if (row > 0)
            table->SetRowEnd(row - 1, x, y);
        if (lastLevel)
            table->SetRowEnd(row, table->GetRow(row).x2, y);
        table->FocusRow(row);
    }
}

// ---- Strips ----

void FennicBandChannelT::LayoutAxis() {
    if (Form == nullptr || Form->Chart1 == nullptr || Axis == nullptr)
        return;
    TChart* chart = Form->Chart1;
    const int n = std::max(Form->NumChannels, 1);
    const int c = Number;
    Axis->SetStartPosition(100.0 * c / n);
    Axis->SetEndPosition(100.0 * (c + 1) / n);
    if (AxisTitle != nullptr) {
        // The label stands upright: as wide as a line is high.
        const TFont& font = AxisTitle->Font();
        TFont upright = font;
        upright.Orientation = 0;
        const UnicodeString text = AxisTitle->Caption();
        TCanvas* canvas = chart->Canvas();
        TFont saved = canvas->Font;
        canvas->Font = upright;
        const int length = canvas->TextWidth(text) + 2;
        const int thickness = canvas->TextHeight(text.IsEmpty() ? UnicodeString("X") : text) + 2;
        canvas->Font = saved;
        AxisTitle->SetAutoSize(false);
        AxisTitle->SetWidth(thickness);
        AxisTitle->SetHeight(length);
    }
    ArrangeStripElements();
}

void FennicBandChannelT::ArrangeStripElements() {
    if (Form == nullptr || Form->Chart1 == nullptr || Axis == nullptr)
        return;
    if (Form->DeferStripArrangement) {
        StripArrangementPending = true;
        return;
    }
    StripArrangementPending = false;
    TChart* chart = Form->Chart1;
    const int n = std::max(Form->NumChannels, 1);
    const int c = Number;
    if (Navigator != nullptr)
        Navigator->arrange_elements();
    // The navigator puts the buttons and the title along the whole plot;
    // each channel keeps them in its own strip of it: zoom-in at the top,
    // zoom-out at the bottom, the title centred between them in their column.
    chart->EnsureLayout();
    const TRect plot = chart->ChartRect();
    const int stripTop = plot.Top + plot.Height() * c / n;
    const int stripBottom = plot.Top + plot.Height() * (c + 1) / n;
    if (YZoomIn != nullptr)
        YZoomIn->SetTop(chart->Top() + stripTop + 5);
    if (YZoomOut != nullptr)
        YZoomOut->SetTop(chart->Top() + stripBottom - YZoomOut->Height() - 5);
    if (AxisTitle == nullptr || YZoomIn == nullptr || YZoomOut == nullptr)
        return;
    // The axis' own title, unseen, keeps its room in the buttons' column at
    // the middle of the strip: the label goes below the zoom-in button or
    // above the zoom-out button clear of it, and in a strip too short for
    // either, beside the title.
    const TChartAxisTitle& title = Axis->Title();
    const int titleLength = TextMeasurer::Instance().TextWidth(title.Font, title.Caption);
    const int titleThickness = TextMeasurer::Instance().TextHeight(title.Font, title.Caption);
    const int middle = (Axis->IStartPos() + Axis->IEndPos()) / 2;
    const int titleTop = middle - titleLength / 2 - 1;
    const int titleBottom = middle + titleLength / 2 + 1;
    const int below = YZoomIn->Top() - chart->Top() + YZoomIn->Height() + 2;
    const int above = YZoomOut->Top() - chart->Top() - 2 - AxisTitle->Height();
    int left = YZoomIn->Left() - chart->Left() + (YZoomIn->Width() - AxisTitle->Width()) / 2;
    int top = below;
    if (below + AxisTitle->Height() < titleTop)
        top = below;
    else if (above > titleBottom)
        top = above;
    else if (Axis->PosTitle() - AxisTitle->Width() - 1 >= 0)
        left = Axis->PosTitle() - AxisTitle->Width() - 1;
    else
        left = Axis->PosTitle() + titleThickness + 1;
    AxisTitle->SetLeft(left);
    AxisTitle->SetTop(top);
}

TRect FennicBandChannelT::StripRect(bool bars) const {
    TChart* chart = Form != nullptr ? Form->Chart1 : nullptr;
    if (chart == nullptr)
        return {};
    const TRect plot = chart->ChartRect();
    const int n = std::max(Form->NumChannels, 1);
    const int h = (plot.Bottom - plot.Top) / n;
    const int c = Number;
    TRect r;
    r.Left = plot.Left;
    r.Right = plot.Right;
    if (bars) {
        // Bars may reach into the strips above, never below their own.
        r.Top = plot.Top;
        r.Bottom = plot.Top + h * (c + 1);
    } else {
        r.Top = plot.Top + h * c;
        r.Bottom = r.Top + h;
    }
    return r;
}

void FennicBandChannelT::ClipBars() {
    if (Form != nullptr && Form->Chart1 != nullptr)
        Form->Chart1->ClipCanvas(StripRect(true));
}

void FennicBandChannelT::ClipLimitLine() {
    if (Form != nullptr && Form->Chart1 != nullptr)
        Form->Chart1->ClipCanvas(StripRect(false));
}

void FennicBandChannelT::UnclipSeries() {
    if (Form != nullptr && Form->Chart1 != nullptr)
        Form->Chart1->UnClipCanvas();
}

void FennicBandChannelT::ThinAxisLabels(TChartAxis* axis, UnicodeString& text, int y, bool& draw) {
    if (axis == nullptr || axis != Axis || Form == nullptr || Form->Chart1 == nullptr)
        return;
    if (text == axis->Title().Caption) {
        StartLabelPass();
        return;
    }
    TCanvas* canvas = Form->Chart1->Canvas();
    const int s = canvas->TextHeight(text) / 2;
    // A label is drawn only when it keeps clear of the last one drawn, in
    // whichever order the axis hands them over (on both scales).
    draw = std::abs(y - LastLabelPos) > 2 * s;
    if (draw)
        LastLabelPos = y;
}

void FennicBandChannelT::StartLabelPass() {
    const bool logarithmic = Form != nullptr && Form->CheckBox_yLogAxis != nullptr &&
                             Form->CheckBox_yLogAxis->Checked();
    LastLabelPos = logarithmic ? 20000 : -100;
}

// ---- Scaling ----

void FennicBandChannelT::OnNavigatorChange() {
    UpdateDisplay();
    // Other labels may be wider: the buttons keep outside them.
    ArrangeStripElements();
}

void FennicBandChannelT::AutoScaleY() {
    if (!RMSFresh || Navigator == nullptr || RMSSeries == nullptr)
        return;
    DataRange = AxisDataRangeT();
    bool any = false;
    auto take = [&](TBarSeries* series) {
        for (int i = 0; i < series->Count(); ++i) {
            if (series->IsNull(i))
                continue;
            const double v = series->YValue(i);
            if (!DataRange.valid)
                DataRange.set_minmax(v, v);
            else
                DataRange.set_minmax(std::min(DataRange.min, v), std::max(DataRange.max, v));
            any = true;
        }
    };
    take(RMSSeries);
    if (PeakFresh && PeakSeries != nullptr)
        take(PeakSeries);
    if (!any)
        return;
    DataRange.add_margin();
    const bool peaks = Form != nullptr && Form->PeakFinderOn;
    if (peaks)
        DataRange.add_securezone(15.0);
    if (IsLogConstraints(Navigator->constraints)) {
        const int height = Form != nullptr && Form->Chart1 != nullptr ? Form->Chart1->Height() : 0;
        const double reserve = peaks && height > 0 ? 2500.0 / height : 0.0;
        const double kept = std::max(1.0 - reserve / 100.0, 1e-6);
        Navigator->center_data(DataRange, AxisPartT{0.0, kept});
    } else {
        Navigator->auto_scale(&DataRange);
    }
}

void FennicBandChannelT::UseLogConstraints() {
    if (Navigator != nullptr && Form != nullptr)
        Navigator->set_constraints(Form->LogYConstraints.get());
}

void FennicBandChannelT::UseLinearConstraints() {
    if (Navigator != nullptr && Form != nullptr)
        Navigator->set_constraints(Form->LinearYConstraints.get());
}

void FennicBandChannelT::SetFineGrid(bool on) {
    if (Axis != nullptr)
        Axis->MinorGrid.Visible = on;
}
