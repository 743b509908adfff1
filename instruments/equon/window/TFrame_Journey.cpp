/*
 * Draws the run-by-run path of one plane's vector in a polar chart and builds the table that lists
 * the same runs. SetChannel ties a view to its channel, window and unit frame; Rebuild then reads
 * the window's run list, fills the result series and ends in Scale, which sets the radius axis
 * from the largest point, the tolerance and the zoom. Labels are painted over the finished chart
 * by ChartAfterDraw. The table's focus handler turns a run into its index in the run list and
 * passes it to both views, so point n must stay run n.
 */
#include "TFrame_Journey.h"

#include "BalancerText.h"
#include "BalancerValues.h"
#include "Buttons.h"
#include "Chart.h"
#include "EquonChannel.h"
#include "RunManager.h"
#include "PolarChartSetup.h"
#include "Runs.h"
#include "StdCtrls.h"
#include "TForm_Equon.h"
#include "TFrame_Rotor.h"
#include "TFrame_Unit.h"
#include "Translate.h"
#include "TreeList.h"
#include "Workflow.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounded up to an even number of pixels, so that the box centres on the
// point.
int Even(int n) {
    // 13 becomes 14 and 14 stays 14; halving 13 directly would give 6 and lose a pixel on one
    // side.
    return n + (n & 1);
}

} // namespace

// Both zoom buttons are created at the same provisional place; the closing ChartResize call moves
// them to the chart's lower corners.
TFrame_Journey::TFrame_Journey(TComponent* AOwner)
    : TFrame(AOwner), RadiusConstraints(5, grid_1_2_4_5_8, 0.0, 1e9, 1e-9, 1e9) {
    SetBounds(0, 0, 325, 322);
    GroupBox = PlaceControl<TGroupBox>(this, this, "GroupBox", 0, 0, 325, 322, " Ebene A ");
    GroupBox->SetAlign(alClient);
    GroupBox->Font().Style << fsBold;
    GroupBox->OnResize = [this](TObject* s) { GroupBoxAlign(s); };
    Chart = PlaceControl<TChart>(this, GroupBox, "Chart", 2, 16, 321, 304);
    SetUpPolarChart(Chart);
    Chart->OnAfterDraw = [this](TObject* s) { ChartAfterDraw(s); };
    Chart->OnResize = [this](TObject* s) { ChartResize(s); };
    AxisSeries = AddPolarAxisSeries(this, Chart, "AxisSeries");
    AxisSeries->OnGetCircleLabel = [this](TPolarSeries* s, double a, int i, UnicodeString& t) {
        AxisSeriesGetCircleLabel(s, a, i, t);
    };
    ToleranceSeries = AddPolarToleranceSeries(this, Chart, "ToleranceSeries", 1);
    // Shown only once it is known to belong to the quantity shown.
    ToleranceSeries->SetActive(false);
    ResultSeries = AddPolarSeries(this, Chart, "ResultSeries");
    ResultSeries->SetSeriesColor(clBlue);
    ResultSeries->LinePen.Color = clBlue;
    ResultSeries->LinePen.Width = 2;
    ResultSeries->Pointer().Visible = false;
    cxButton_ZoomIn = PlaceControl<TBitBtn>(this, GroupBox, "cxButton_ZoomIn", 10, 10, 40, 40, "+");
    cxButton_ZoomOut =
        PlaceControl<TBitBtn>(this, GroupBox, "cxButton_ZoomOut", 10, 10, 40, 40, "-");
    cxButton_ZoomIn->OnClick = [this](TObject* s) { cxButton_ZoomInClick(s); };
    cxButton_ZoomOut->OnClick = [this](TObject* s) { cxButton_ZoomOutClick(s); };
    TranslateComponent(this, "Balancer");
    ChartResize(Chart);
}

// Falls back to plane 0 while no channel is set.
int TFrame_Journey::Plane() const {
    return Channel ? Channel->GetPlane() : 0;
}

// Gives -1 without a window, which Rebuild's range check turns into an empty path.
int TFrame_Journey::Measurand() const {
    return Window ? Window->MainParams.HistoryMeasurand : -1;
}

// A null channel clears all three pointers and leaves colours and caption as they were. Nothing is
// plotted here; the points come from Rebuild.
void TFrame_Journey::SetChannel(EquonChannel* channel) {
    Channel = channel;
    Window = channel ? channel->Window : nullptr;
    Frame_Unit = channel ? channel->Frame_Unit : nullptr;
    if (channel == nullptr)
        return;
    const TColor color = channel->GetPlaneColor();
    ResultSeries->SetSeriesColor(color);
    ResultSeries->LinePen.Color = color;
    GroupBox->Font().Color = color;
    GroupBox->SetCaption(BalancerTr("Schwingungsvektoren in Ebene ") +
                         PlaneLetter(channel->GetPlane()));
}

// Empties the path and shows a plain 0 to 1 axis until the next Scale. The zoom factor and the
// selected index are kept.
void TFrame_Journey::InitChart() {
    ResultSeries->Clear();
    MaxRadius = 0.0;
    ResetToleranceSeries(ToleranceSeries);
    Chart->LeftAxis()->SetMinMax(0, 1);
}

// An index without a point is ignored and the former selection stays. This happens for runs that
// are in the list but not yet on the path, because Rebuild stops at the first unfinished one. The
// repaint leads to ChartAfterDraw, which does the highlighting.
void TFrame_Journey::SelectPoint(int n) {
    if (n < 0 || n >= ResultSeries->Count())
        return;
    SelectedPoint = n;
    Chart->Repaint();
}

// Angles count clockwise unless the window asks for the mathematical direction, and also when
// there is no window. The points must be made again afterwards, since Rebuild stores each angle
// with a sign that depends on ClockWiseLabels.
void TFrame_Journey::SetAngleConvention() {
    const bool clockwise = !(Window && Window->MainParams.AngleDirMath);
    SetPolarAngleConvention(AxisSeries, {ToleranceSeries, ResultSeries},
                            Channel ? Channel->GetAxisRotation() : 0.0,
                            Channel ? Channel->GetDisplayRotation() : 0.0, clockwise);
    Rebuild();
}

// With fixed positions the grid has one line per position, so 8 positions give a step of 45
// degrees; otherwise it is 30 degrees.
void TFrame_Journey::SetAngleGrid() {
    if (Channel && Channel->FixedPositions)
        AxisSeries->AngleIncrement = 360.0 / Channel->GetFixedPositionCount();
    else
        AxisSeries->AngleIncrement = 30.0;
    Chart->Repaint();
}

// The tolerance is converted with the unit row of the balancing aim, not of the quantity shown.
// The two agree whenever the circle is visible, because ShowTolerance requires them to be equal.
double TFrame_Journey::ToleranceRadius() const {
    const int aim = Window ? Window->MainParams.BalanceAim : 1;
    const double t = Channel ? Channel->GetTolerance() : 0.0;
    return Frame_Unit ? Frame_Unit->ToDisplayUnit(AimUnitRow(aim), t) : t;
}

void TFrame_Journey::ShowTolerance() {
    const bool shown = Window && Measurand() == Window->MainParams.BalanceAim;
    ToleranceSeries->SetActive(shown);
    if (shown) {
        const double r = ToleranceRadius();
        // A circle is a constant radius, so only the radii change and the angles of the existing
        // points stay.
        for (int i = 0; i < ToleranceSeries->Count(); ++i)
            ToleranceSeries->SetYValue(i, r);
    }
    Scale();
}

// The tolerance counts only while its series is active. With a largest point of 3, an active
// tolerance of 8 and a zoom factor of 2, the range handed on is 8 / 2 = 4, so the circle then lies
// beyond it.
void TFrame_Journey::Scale() {
    Chart->LeftAxis()->SetLabels(true);
    double range = MaxRadius;
    if (ToleranceSeries->Active())
        range = std::max(range, ToleranceRadius());
    range /= ZoomFactor;
    RadiusConstraints.auto_scale(Chart->LeftAxis(), AxisDataRangeT(0.0, range), AxisPartT{});
    Chart->Repaint();
}

// Makes the path anew from the run list, with one point per finished run. Quantities outside 0 to
// 5 leave it empty, but Scale still runs so that the axis fits.
void TFrame_Journey::Rebuild() {
    ResultSeries->Clear();
    MaxRadius = 0.0;
    const int quantity = Measurand();
    const int row = AimUnitRow(quantity);
    const int plane = Plane();
    TFrame_RunManager* manager = Window ? Window->Frame_RunManager.get() : nullptr;
    if (manager != nullptr && quantity >= 0 && quantity <= 5) {
        const int phase = manager->GetCurrentRunPhase();
        const int magnitudeKind = Window->MainParams.VibMagParameter;
        double magnitude = 0.0;
        double angle = 0.0;
        for (const auto& run : manager->Runs) {
            const RunStageT* measurement = run ? run->GetStage(1) : nullptr;
            // The path ends at the first run whose stage 1 is not done, even if later ones are.
            // Skipping it instead would shift the later points against their run indices.
            if (measurement == nullptr || measurement->State != ProcedureItemStateT::Done)
                break;
            if (IsVibrationRow(row)) {
                // A run without this plane repeats the point before it.
                double m = magnitude;
                double a = angle;
                // Unit conversion belongs inside this branch: a value carried over from the
                // previous point is already in display units and must not be converted again. If
                // the first run lacks the plane, its point lies at radius 0.
                if (run->IsPlaneMeasured(plane)) {
                    run->GetVectorPolarDeg(plane, magnitudeKind, row, m, a);
                    m = Frame_Unit ? Frame_Unit->ToDisplayUnit(row, m) : m;
                }
                magnitude = m;
                angle = a;
            } else if (phase > 1) {
                ComplexToPolarDeg(run->UAim[quantity][plane], magnitude, angle);
                magnitude = Frame_Unit ? Frame_Unit->ToDisplayUnit(row, magnitude) : magnitude;
            } else {
                // The phase is read once before the loop, so here every run is skipped and the
                // series stays empty; no gap can arise between points and runs.
                continue;
            }
            // Taken after conversion, so that it can be compared with ToleranceRadius in Scale.
            MaxRadius = std::max(MaxRadius, magnitude);
            // With clockwise labels the sign is turned, so 30 degrees is stored as -30.
            const double shown = ResultSeries->ClockWiseLabels ? -angle : angle;
            // A calculated point of a result whose planes cannot be told
            // apart says so in its label; measured vibration is no result.
            const bool uncertain = !IsVibrationRow(row) && run->IsCalculationUncertain();
            ResultSeries->AddPolar(shown, magnitude,
                                   uncertain ? MarkedUncertain(run->ShortCaption)
                                             : run->ShortCaption);
        }
    }
    Scale();
}

// Doubling the factor halves the radius range that Scale asks for. The factor outlasts Rebuild, so
// new points appear at the same zoom.
void TFrame_Journey::cxButton_ZoomInClick(TObject*) {
    ZoomFactor *= 2.0;
    Scale();
    Rebuild();
}

void TFrame_Journey::cxButton_ZoomOutClick(TObject*) {
    ZoomFactor /= 2.0;
    Scale();
    Rebuild();
}

void TFrame_Journey::GroupBoxAlign(TObject*) {
    cxButton_ZoomIn->SetBounds(10, 10, 40, 40);
    cxButton_ZoomOut->SetBounds(10, 10, 40, 40);
    ChartResize(Chart);
}

// Chart and buttons share the group box as parent, so their coordinates can be mixed. For a chart
// at 2, 16 of size 321 by 304, the buttons sit at y = 280, with zoom-out at x = 2 and zoom-in at x
// = 283.
void TFrame_Journey::ChartResize(TObject*) {
    const int bottom = Chart->Top() + Chart->Height() - cxButton_ZoomOut->Height();
    cxButton_ZoomOut->SetBounds(Chart->Left(), bottom, 40, 40);
    cxButton_ZoomIn->SetBounds(Chart->Left() + Chart->Width() - cxButton_ZoomIn->Width(), bottom,
                               40, 40);
}

// Paints a white box with the run's label centred on each point. Boxes are filled, so a later run
// covers an earlier one where they overlap.
void TFrame_Journey::ChartAfterDraw(TObject*) {
    TCanvas& canvas = *Chart->Canvas();
    const TColor color = Channel ? Channel->GetPlaneColor() : clBlue;
    canvas.Font.Size = 10;
    canvas.Font.Color = color;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clWhite;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Color = color;
    for (int n = 0; n < ResultSeries->Count(); ++n) {
        const bool selected = n == SelectedPoint;
        // The style must be set before the text is measured, as bold text needs a wider box. It is
        // also cleared for each other point, because the canvas keeps it from one label to the
        // next.
        if (selected)
            canvas.Font.Style << fsBold;
        else
            canvas.Font.Style >> fsBold;
        canvas.Pen.Width = selected ? 2 : 1;
        const UnicodeString text = ResultSeries->Labels(n);
        const TSize extent = canvas.TextExtent(text);
        const int w = Even(extent.cx);
        const int h = Even(extent.cy);
        const int x = ResultSeries->CalcXPos(n);
        const int y = ResultSeries->CalcYPos(n);
        // A text 13 wide at x = 100 counts as 14, so the box runs from 91 to 109, or to 111 when
        // selected, and the text starts at 93.
        const TRect box{x - w / 2 - 2, y - h / 2 - 2, x + w / 2 + 2 + (selected ? 2 : 0),
                        y + h / 2 + 2};
        canvas.Rectangle(box);
        canvas.TextOut(x - w / 2, y - h / 2, text);
    }
}

// Without a channel the text passed in stays unchanged.
void TFrame_Journey::AxisSeriesGetCircleLabel(TPolarSeries* Sender, double, int Index,
                                              UnicodeString& Text) {
    if (Channel)
        Channel->FixedPositionLabel(Sender, Index, Text);
}

// ================================================ the window's journey table

TcxTreeList* TForm_Equon::CreateJourneyTable() {
    // The table is returned, not stored here, whereas the column members are set here.
    // AddJourneyRow needs both.
    auto* table = new TcxTreeList(this);
    table->SetName("cxTreeList_Journey");
    TcxTreeListBand* runs = table->CreateBand(BalancerTr("Messlauf"));
    TcxTreeListBand* planes[2] = {table->CreateBand(BalancerTr("Ebene A")),
                                  table->CreateBand(BalancerTr("Ebene B"))};
    const auto column = [table](TcxTreeListBand* band, const UnicodeString& caption) {
        TcxTreeListColumn* c = table->CreateColumn(band);
        c->Caption = caption;
        return c;
    };
    cxCol_RunName = column(runs, BalancerTr("Messlauf"));
    cxCol_RunShort = column(runs, BalancerTr("Kürzel"));
    cxCol_Mass_1 = column(planes[0], BalancerTr("Δm"));
    cxCol_Vib_1 = column(planes[0], BalancerTr("Schwingung"));
    cxCol_Mass_2 = column(planes[1], BalancerTr("Δm"));
    cxCol_Vib_2 = column(planes[1], BalancerTr("Schwingung"));
    // A row's run, or null for a row without one.
    auto runOf = [](const TcxTreeListNode* node) -> const BalanceRunT* {
        // The cast to ProcedureItemT mirrors the one made in AddJourneyRow when the pointer is
        // stored. The dynamic cast then yields null for items of another kind.
        return node ? dynamic_cast<BalanceRunT*>(static_cast<ProcedureItemT*>(node->Data))
                    : nullptr;
    };
    // Only a run whose vibration was measured has a point to select.
    table->OnCanFocusNode = [runOf](TcxTreeList*, TcxTreeListNode* node, bool& allow) {
        const BalanceRunT* run = runOf(node);
        allow = run != nullptr && run->Stages[1] != nullptr &&
                run->Stages[1]->State == ProcedureItemStateT::Done;
    };
    // The focused run is the selected point of both planes' journeys: the
    // paths hold one point per run, in the order of the run list.
    table->OnFocusedNodeChanged = [this, table, runOf](TObject*) {
        const BalanceRunT* run = runOf(table->FocusedNode());
        if (run == nullptr || !Frame_RunManager)
            return;
        const auto& runs = Frame_RunManager->Runs;
        // Runs are matched by address, so two runs with equal captions are still told apart.
        const auto at =
            std::find_if(runs.begin(), runs.end(), [run](const auto& r) { return r.get() == run; });
        if (at == runs.end())
            return;
        const int n = static_cast<int>(at - runs.begin());
        for (TFrame_Journey* view : {Frame_Journey_1, Frame_Journey_2})
            if (view)
                view->SelectPoint(n);
    };
    return table;
}

TFrame_Journey* TForm_Equon::CreateJourneyView(const char* name) {
    auto* view = new TFrame_Journey(this);
    view->SetName(name);
    return view;
}

// Planes other than 0 and 1 have no column and give null, which callers must check.
TcxTreeListColumn* TForm_Equon::JourneyMassColumn(int plane) const {
    return plane == 0 ? cxCol_Mass_1 : (plane == 1 ? cxCol_Mass_2 : nullptr);
}

TcxTreeListColumn* TForm_Equon::JourneyVibColumn(int plane) const {
    return plane == 0 ? cxCol_Vib_1 : (plane == 1 ? cxCol_Vib_2 : nullptr);
}

// Adds a row for the run and returns it, or null if there is no table or no run. The cells of each
// plane with a vibration channel start as "--"; the others stay unset.
TcxTreeListNode* TForm_Equon::AddJourneyRow(BalanceRunT* run) {
    if (cxTreeList_Journey == nullptr || run == nullptr)
        return nullptr;
    TcxTreeListNode* node = cxTreeList_Journey->Add();
    node->SetValues(cxCol_RunName->ItemIndex(), TcxValue(run->Caption));
    node->SetValues(cxCol_RunShort->ItemIndex(), TcxValue(run->ShortCaption));
    for (int i = 0; i < 2; ++i) {
        const EquonChannel* channel = GetVibChannel(i);
        if (channel == nullptr)
            continue;
        // The columns follow the plane the channel reports, not the loop index i.
        for (TcxTreeListColumn* c :
             {JourneyMassColumn(channel->GetPlane()), JourneyVibColumn(channel->GetPlane())})
            if (c != nullptr)
                node->SetValues(c->ItemIndex(), TcxValue(UnicodeString("--")));
    }
    // This link is what lets the table's focus handlers find the run again. The row only refers to
    // the run; the handlers look it up in the run manager's list.
    node->Data = static_cast<ProcedureItemT*>(run);
    return node;
}
