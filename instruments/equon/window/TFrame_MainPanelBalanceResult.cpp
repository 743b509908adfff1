/*
 * Shows the result of a balance run: per plane a polar chart with numbers, and a side panel that
 * gives the verdict and asks whether balancing goes on. A new stage hands its run to both plane
 * views and sets up their charts; the result itself is drawn by a later refresh, either as values
 * or as an error. The run holds complex values by kind and plane, which a view turns into
 * magnitude and angle in the chosen units. A view needs its channel and its run before its chart
 * is set up, because grid, direction and labels depend on them.
 */
#include "TFrame_MainPanelBalanceResult.h"

#include "BalancerText.h"
#include "BalancerValues.h"
#include "Chart.h"
#include "ComCtrls.h"
#include "EquonChannel.h"
#include "ExtCtrls.h"
#include "Formathelper.h"
#include "Inihelper.h"
#include "RunManager.h"
#include "PolarChartSetup.h"
#include "PxPanels.h"
#include "Runs.h"
#include "StdCtrls.h"
#include "TForm_Equon.h"
#include "TFrame_Rotor.h"
#include "TFrame_Unit.h"
#include "Translate.h"
#include "Workflow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double RadToDeg = 180.0 / std::numbers::pi;

UnicodeString RowSymbol(const TFrame_Unit* units, int row) {
    return units ? units->GetSymbol(row) : UnicodeString();
}

UnicodeString RowUnit(const TFrame_Unit* units, int row) {
    return units ? units->GetUnitName(row) : UnicodeString();
}

// Without a unit frame the value passes through unchanged, so a view without a channel still shows
// numbers, though without symbol and unit.
double ToDisplay(const TFrame_Unit* units, int row, double value) {
    return units ? units->ToDisplayUnit(row, value) : value;
}

// The status bar and panel of each result kind 0 to 5: the left panel holds
// quality, unbalance and mass, the right one the three vibrations.
struct KindPlaceT {
    int Bar;
    int Panel;
};
// Indexed by kind. Bars count from 1 like the names of the status bars, panels from 0: kind 0 goes
// to the left panel of StatusBar3, kind 3 to the right panel of the same bar, kind 5 to the right
// panel of StatusBar1.
constexpr KindPlaceT KindPlaces[6] = {{3, 0}, {1, 0}, {2, 0}, {3, 1}, {2, 1}, {1, 1}};

TStatusBar* MakeStatusBar(TComponent* owner, TWinControl* parent, const char* name, int top) {
    auto* bar = PlaceControl<TStatusBar>(owner, parent, name, 0, top, 290, 19);
    bar->SizeGrip = false;
    // Two panels are needed, since KindPlaces addresses panels 0 and 1 of a bar.
    bar->Panels()->Add()->SetWidth(145);
    bar->Panels()->Add()->SetWidth(100);
    return bar;
}

} // namespace

// ===================================================================== view

TFrame_Result::TFrame_Result(TComponent* AOwner)
    : TFrame(AOwner), RadiusConstraints(5, grid_1_2_5, 0.0, 1e9, 1e-9, 1e9) {
    RadiusConstraints.set_free_grid();
    SetBounds(0, 0, 300, 433);
    GroupBox = PlaceControl<TGroupBox>(this, this, "GroupBox", 0, 0, 300, 433, " Ebene A ");
    GroupBox->SetAlign(alClient);
    GroupBox->Font().Style << fsBold;
    GroupBox->Font().Color = clBlue;

    Panel_NumOutput = PlaceControl<TPanel>(this, GroupBox, "Panel_NumOutput", 2, 16, 296, 30);
    Panel_NumOutput->SetCaption("");
    Panel_NumOutput->SetAlign(alTop);
    Panel_NumOutput->BevelOuter = bvNone;
    Label_Sign = PlaceFixedLabel(this, Panel_NumOutput, "Label_Sign", 4, 6, 40, 18, "G=");
    Panel_Mag = PlaceControl<TPanel>(this, Panel_NumOutput, "Panel_Mag", 44, 3, 130, 24);
    Panel_Mag->SetCaption("0 mm/s");
    Panel_Mag->BevelOuter = bvLowered;
    Panel_Ang = PlaceControl<TPanel>(this, Panel_NumOutput, "Panel_Ang", 178, 3, 70, 24);
    Panel_Ang->SetCaption("0°");
    Panel_Ang->BevelOuter = bvLowered;
    Label_Angle = PlaceFixedLabel(this, Panel_NumOutput, "Label_Angle", 252, 6, 42, 18, "[ φU ]");

    Panel_Additional = PlaceControl<TPanel>(this, GroupBox, "Panel_Additional", 2, 355, 296, 76);
    Panel_Additional->SetCaption("");
    Panel_Additional->SetAlign(alBottom);
    Panel_Additional->BevelOuter = bvNone;
    Label1 = PlaceFixedLabel(this, Panel_Additional, "Label1", 4, 0, 288, 16,
                             "Betragswerte weiterer Messgrößen");
    StatusBar1 = MakeStatusBar(this, Panel_Additional, "StatusBar1", 17);
    StatusBar2 = MakeStatusBar(this, Panel_Additional, "StatusBar2", 36);
    StatusBar3 = MakeStatusBar(this, Panel_Additional, "StatusBar3", 55);

    Chart = PlaceControl<TChart>(this, GroupBox, "Chart", 2, 46, 296, 309);
    SetUpPolarChart(Chart);
    AxisSeries = AddPolarAxisSeries(this, Chart, "AxisSeries");
    AxisSeries->OnGetCircleLabel = [this](TPolarSeries* s, double a, int i, UnicodeString& t) {
        AxisSeriesGetCircleLabel(s, a, i, t);
    };
    ToleranceSeries = AddPolarToleranceSeries(this, Chart, "ToleranceSeries", 2);
    ResultSeries = AddPolarSeries(this, Chart, "ResultSeries");
    ResultSeries->SetSeriesColor(clBlue);
    ResultSeries->LinePen.Color = clBlue;
    ResultSeries->LinePen.Width = 4;
    ResultSeries->Pointer().Visible = true;
    ResultSeries->Pointer().Style = psCircle;
    ResultSeries->Pointer().HorizSize = 7;
    ResultSeries->Pointer().VertSize = 7;
    // The centre carries no marker; the result point is a circle.
    ResultSeries->OnGetPointerStyle = [](TChartSeries*, int index) {
        return index == 0 ? psNothing : psCircle;
    };
    // Point 0 is the centre and point 1 the result, so the series draws a line from the centre
    // outwards. ShowPlaneResult and ShowPlaneFailed set point 1 and ScaleChart reads it.
    ResultSeries->AddPolar(0, 0);
    ResultSeries->AddPolar(0, 0);
}

int TFrame_Result::Plane() const {
    // Without a channel the view counts as plane 0, which keeps the index into the run's values in
    // range.
    return Channel ? Channel->GetPlane() : 0;
}

int TFrame_Result::Aim() const {
    // Without a window the aim falls back to 1, which is also within the six kinds of the run's
    // values.
    return Window ? Window->MainParams.BalanceAim : 1;
}

// Window and unit frame are taken from the channel, so they change only together with it. A null
// channel clears all three but leaves colour and caption as they were. Nothing is redrawn here;
// grid and direction follow with InitChart.
void TFrame_Result::SetChannel(EquonChannel* channel) {
    Channel = channel;
    Window = channel ? channel->Window : nullptr;
    Frame_Unit = channel ? channel->Frame_Unit : nullptr;
    if (channel == nullptr)
        return;
    const TColor color = channel->GetPlaneColor();
    ResultSeries->SetSeriesColor(color);
    ResultSeries->LinePen.Color = color;
    GroupBox->Font().Color = color;
    GroupBox->SetCaption(BalancerTr("Ebene ") + PlaneLetter(channel->GetPlane()));
}

void TFrame_Result::SetRun(BalanceRunT* run) {
    Run = run;
}

// Brings the chart to its empty state for the current run and channel, so SetRun and SetChannel
// come first. The tolerance series has to be reset before ShowTolerance is called, because that
// method only changes the radius of points already there.
void TFrame_Result::InitChart() {
    AxisSeries->Clear();
    AxisSeries->AddPolar(0, 0);
    Chart->LeftAxis()->SetMinMax(0, 1);
    ResetToleranceSeries(ToleranceSeries);
    SetAngleGrid();
    SetAngleConvention();
    // The vibration aims of the runs before the calculation are measured
    // values, which have no unbalance angle to name.
    const int aim = Aim();
    const int planes = Window ? Window->GetVibChannelCount() : 1;
    // With two channels and an aim from 3 to 5, runs 0 and 1 of group 1 hide the label, while run
    // 2 shows it again. Without a run the label stays visible.
    const bool measuredOnly = aim >= 3 && aim <= 5 && Run && Run->Group == 1 && Run->Index < planes;
    Label_Angle->SetVisible(!measuredOnly);
}

// The tolerance is converted with the unit row of the current aim, the same row as the result's
// magnitude, so circle and result point can share one axis. Without a channel it is 0.
double TFrame_Result::ToleranceRadius() const {
    const double t = Channel ? Channel->GetTolerance() : 0.0;
    return ToDisplay(Frame_Unit, AimUnitRow(Aim()), t);
}

void TFrame_Result::ShowTolerance() {
    const double r = ToleranceRadius();
    // One radius at all angles makes the circle; a tolerance of 0 draws it into the centre. The
    // series is switched on afterwards because ShowPlaneFailed switches it off.
    for (int i = 0; i < ToleranceSeries->Count(); ++i)
        ToleranceSeries->SetYValue(i, r);
    ToleranceSeries->SetActive(true);
    Chart->Repaint();
}

// Draws the result of the current aim into the chart and the number panels, then fills the status
// bars with the magnitudes of all six kinds. It expects SetAngleConvention to have run, since the
// sign of the chart angle depends on the direction kept in the series.
void TFrame_Result::ShowPlaneResult() {
    const int plane = Plane();
    const int aim = Aim();
    const int row = AimUnitRow(aim);
    double magnitude = 0.0;
    double angle = 0.0;
    // Without a run, or with an aim outside the six kinds, magnitude and angle stay 0 and the
    // point lies in the centre.
    if (Run && aim >= 0 && aim <= 5)
        ComplexToPolar(Run->UAim[aim][plane], magnitude, angle);
    magnitude = ToDisplay(Frame_Unit, row, magnitude);
    // The chart needs degrees whatever angle unit is chosen, while the text goes from radians to
    // the display unit. An angle of pi/2 is 90 for the chart.
    double chartAngle = angle * RadToDeg;
    const double textAngle = ToDisplay(Frame_Unit, AngleUnitRow, angle);
    // Clockwise labels change only the numbering, not the way the series lays out its points. The
    // angle is therefore mirrored: 30 is plotted at -30, where the label reads 30, and the text
    // keeps 30.
    if (ResultSeries->ClockWiseLabels)
        chartAngle = -chartAngle;

    ShowUncertainTitle(Chart, Run && Run->IsCalculationUncertain());
    ShowTolerance();
    int k = 1;
    // The point has to be in place before scaling, because ScaleChart reads the radius of point 1
    // back from the series.
    TChartSeries_AddPolarPoint(ResultSeries, k, chartAngle, magnitude);
    ScaleChart();
    Chart->Repaint();

    Label_Sign->SetCaption(RowSymbol(Frame_Unit, row) + "=");
    Panel_Mag->SetCaption(DoubleToAmp(magnitude) + " " + RowUnit(Frame_Unit, row));
    Panel_Ang->SetCaption(DoubleToDeg(textAngle) + " " + RowUnit(Frame_Unit, AngleUnitRow));

    // Slot 0 stays empty so that the bar numbers of KindPlaces, 1 to 3, can be used as they are.
    TStatusBar* bars[4] = {nullptr, StatusBar1, StatusBar2, StatusBar3};
    // Each kind is converted with its own unit row, whatever the aim is. The angle is computed
    // along with it but not shown.
    for (int kind = 0; kind < 6; ++kind) {
        const int kindRow = AimUnitRow(kind);
        double m = 0.0;
        double a = 0.0;
        if (Run)
            ComplexToPolar(Run->UAim[kind][plane], m, a);
        m = ToDisplay(Frame_Unit, kindRow, m);
        // A magnitude of exactly 0 stands for no value: the bar then shows the symbol with \"--\"
        // and no unit. This also covers a view without a run, where m keeps its 0.
        const bool none = m == 0.0;
        const UnicodeString text = " " + RowSymbol(Frame_Unit, kindRow) + " = " +
                                   (none ? UnicodeString("--") : DoubleToAmp(m)) + " " +
                                   (none ? UnicodeString() : RowUnit(Frame_Unit, kindRow));
        const KindPlaceT place = KindPlaces[kind];
        bars[place.Bar]->Panels()->Items(place.Panel)->SetText(text);
    }
}

// The counterpart of ShowPlaneResult for a calculation that failed. The point goes back to the
// centre, the axis to 0 to 1, and the tolerance circle is switched off until ShowTolerance
// switches it on again. The mark of uncertainty is taken away too, since there is no result it
// could belong to.
void TFrame_Result::ShowPlaneFailed() {
    const int row = AimUnitRow(Aim());
    Label_Sign->SetCaption(RowSymbol(Frame_Unit, row) + "=");
    Panel_Mag->SetCaption(BalancerTr("Fehler"));
    Panel_Ang->SetCaption("");
    ShowUncertainTitle(Chart, false);
    Chart->LeftAxis()->SetMinMax(0, 1);
    int k = 1;
    TChartSeries_AddPolarPoint(ResultSeries, k, 0.0, 0.0);
    ToleranceSeries->SetActive(false);
    Chart->Repaint();
}

void TFrame_Result::SetAngleGrid() {
    // The grid lines fall on the fixed positions: 8 positions give a line every 45 degrees.
    // Without fixed positions, or without a channel, the step is 30 degrees.
    if (Channel && Channel->FixedPositions)
        AxisSeries->AngleIncrement = 360.0 / Channel->GetFixedPositionCount();
    else
        AxisSeries->AngleIncrement = 30.0;
    Chart->Repaint();
}

void TFrame_Result::SetAngleConvention() {
    // Angles run clockwise unless the window asks for the mathematical direction, so a view
    // without a window is clockwise.
    const bool clockwise = !(Window && Window->MainParams.AngleDirMath);
    // Only the series' settings change here. The sign of a result already plotted is chosen in
    // ShowPlaneResult, so a caller that changes the direction has to show the result again.
    SetPolarAngleConvention(AxisSeries, {ToleranceSeries, ResultSeries},
                            Channel ? Channel->GetAxisRotation() : 0.0,
                            Channel ? Channel->GetDisplayRotation() : 0.0, clockwise);
    Chart->Repaint();
}

void TFrame_Result::ScaleChart() {
    // The larger of result and tolerance sets the range so that both fit: a result of 3.2 with a
    // tolerance of 5 scales for 0 to 5. The count is checked because point 1 may be absent.
    const double result = ResultSeries->Count() > 1 ? ResultSeries->YValue(1) : 0.0;
    const double top = std::max(result, ToleranceRadius());
    RadiusConstraints.auto_scale(Chart->LeftAxis(), AxisDataRangeT(0.0, top), AxisPartT{});
}

std::unique_ptr<TBitmap> TFrame_Result::GetChartBitmap(std::unique_ptr<TVectorPicture>* drawing) {
    // The pictures show the tolerance circle as a mere outline. The brush belongs to the series on
    // screen, so it is kept and put back once both pictures are made; otherwise the window's own
    // circle would lose its fill. The vector picture is made only when the caller passes a place
    // for it.
    const TBrush fill = ToleranceSeries->Brush;
    ToleranceSeries->Brush.Style = bsClear;
    auto bitmap = Chart->TeeCreateBitmap(clWhite, TRect{});
    if (drawing)
        *drawing = Chart->TeeCreateVectorPicture(clWhite, TRect{});
    ToleranceSeries->Brush = fill;
    return bitmap;
}

void TFrame_Result::AxisSeriesGetCircleLabel(TPolarSeries* Sender, double, int Index,
                                             UnicodeString& Text) {
    // Without a channel the text stays as the series passed it in.
    if (Channel)
        Channel->FixedPositionLabel(Sender, Index, Text);
}

// =============================================================== side panel

TFrame_SidePanelBalanceResult::TFrame_SidePanelBalanceResult(TComponent* AOwner,
                                                             TForm_Equon* window)
    : TFrame_SidePanel(AOwner, window), Window(window) {
    EditHelpContext = 4914;
    SetBounds(0, 0, 300, 215);
    Panel_Header =
        PlaceControl<TPanel>(this, Panel_Base, "Panel_Header", 0, 0, 300, 24, "Ergebnis");
    Panel_Header->SetAlign(alTop);
    Panel_Header->Font().Style << fsBold;
    Panel_Result = PlaceControl<TPanel>(this, Panel_Base, "Panel_Result", 8, 32, 280, 32,
                                        "Toleranzgrenze überschritten");
    Panel_Result->Font().Style << fsBold;
    Panel_Result->Font().Color = clWhite;
    Panel_Result->SetColor(clRed);
    Panel_Result->ParentBackground = false;
    Label_Revert = PlaceFixedLabel(this, Panel_Base, "Label_Revert", 8, 70, 280, 32,
                                   "Ergebnis enthält Rücknahme der letzten Masseänderung");
    Label_Revert->WordWrap = true;
    Label_Uncertain = PlaceFixedLabel(
        this, Panel_Base, "Label_Uncertain", 8, 156, 280, 48,
        "Die Ebenen lassen sich nicht unterscheiden: der Ausgleichsvorschlag ist unsicher.");
    Label_Uncertain->WordWrap = true;
    Label_Uncertain->SetVisible(false);
    Button_Continue = PlaceControl<TRadioButton>(this, Panel_Base, "Button_Continue", 8, 108, 200,
                                                 20, "Auswuchten fortsetzen");
    Button_Finish = PlaceControl<TRadioButton>(this, Panel_Base, "Button_Finish", 8, 132, 200, 20,
                                               "Auswuchten beenden");
    // The starting choice, which holds until ShowResult sets its recommendation or a stored choice
    // is read.
    Button_Continue->SetChecked(true);
    // A confirmed stage is closed: the blocking panel lies over the choice.
    BlockingPanel->BringToFront();
    // Comes last, when the controls with their German texts exist and can be translated together.
    TranslateComponent(this, "Balancer");
}

void TFrame_SidePanelBalanceResult::SetItem(ProcedureItemT* item) {
    TFrame_SidePanel::SetItem(item);
    // Run is null for an item of another kind of run; ShowResult then does nothing and the caption
    // names no run.
    Run = item ? dynamic_cast<BalanceRunT*>(item->GetRun()) : nullptr;
}

void TFrame_SidePanelBalanceResult::CaptionChanged() {
    Panel_Header->SetCaption(BalancerTr("Unwuchtergebnis für ") +
                             (Run ? Run->Caption : UnicodeString()));
}

void TFrame_SidePanelBalanceResult::ApplyInputFinished() {
    TFrame_SidePanel::ApplyInputFinished();
    // The state is tested after the base class has handled the input, so this part runs only when
    // the stage really is done. Choosing to continue needs nothing more here.
    if (Item == nullptr || Item->State != ProcedureItemStateT::Done || !Button_Finish->Checked() ||
        Window == nullptr)
        return;
    Window->ShowFirstCorrectionSummary();
    TTabSheet* report = Window->TabSheet_Report;
    // The report page is brought to the front only if its tab is visible; otherwise the current
    // page stays.
    if (report && report->TabVisible() && report->PageControl())
        report->PageControl()->SetActivePage(report);
}

void TFrame_SidePanelBalanceResult::GetConfiguration(TStringList* lines,
                                                     const UnicodeString& prefix) {
    if (lines == nullptr)
        return;
    TFrame_SidePanel::GetConfiguration(lines, prefix);
    // One key is enough for both buttons, since they exclude each other: 1 means continue, 0 means
    // finish.
    lines->Add(prefix + "ContinueMeasurement=" + (Button_Continue->Checked() ? "1" : "0"));
}

void TFrame_SidePanelBalanceResult::SetConfiguration(ConfigIOT* config,
                                                     const UnicodeString& prefix) {
    if (config == nullptr)
        return;
    TFrame_SidePanel::SetConfiguration(config, prefix);
    // A result read keeps its mark of an uncertain calculation.
    if (Run)
        Run->CheckReadResult();
    // A run file is read before its stages take their stored state, so the
    // verdict comes first and the choice read overrides its recommendation.
    ShowResult();
    // The default is the button checked at this moment, so a file without the key keeps the choice
    // ShowResult has left.
    const bool continued = config->Read(prefix + "ContinueMeasurement", Button_Continue->Checked());
    // The button wanted is checked instead of the other being cleared, because clearing a radio
    // button doesn't check its neighbour.
    if (continued)
        Button_Continue->SetChecked(true);
    else
        Button_Finish->SetChecked(true);
}

void TFrame_SidePanelBalanceResult::SetEditButtonEnabled(bool enabled) {
    // The button is looked up by name and may be absent; the cast then gives null and the call has
    // no effect.
    if (auto* button = dynamic_cast<TControl*>(FindComponent("cxButton_RunEdit")))
        button->SetEnabled(enabled);
}

// Takes the first verdict that applies: calculation failed, result uncertain, all planes within
// tolerance, tolerance exceeded. The order matters, because an uncertain result must not be
// reported as within tolerance. Apart from failure, each verdict sets colour and text and
// recommends one of the two buttons.
void TFrame_SidePanelBalanceResult::ShowResult() {
    if (Run == nullptr)
        return;
    if (!Run->IsCalculationValid()) {
        Panel_Result->SetColor(clRed);
        Panel_Result->Font().Color = clWhite;
        Panel_Result->SetCaption(BalancerTr("Berechnung fehlgeschlagen"));
        // After a failure there is nothing to choose, so both buttons and the notes are hidden.
        // The early return leaves the checked button as it was.
        Button_Continue->SetVisible(false);
        Button_Finish->SetVisible(false);
        Label_Revert->SetVisible(false);
        Label_Uncertain->SetVisible(false);
        SetEditButtonEnabled(false);
        return;
    }
    // Shows again what an earlier failure has hidden, since the same panel may be given a valid
    // calculation later.
    Button_Continue->SetVisible(true);
    Button_Finish->SetVisible(true);
    SetEditButtonEnabled(true);
    bool reverted = false;
    if (Window)
        for (int i = 0; i < Window->GetVibChannelCount(); ++i) {
            const int p = Window->GetVibChannel(i)->GetPlane();
            // One plane with a reversed mass change is enough for the note. The range check
            // protects the index, as only planes 0 and 1 are looked up.
            reverted = reverted || (p >= 0 && p <= 1 && Run->MassChangeRev[p]);
        }
    Label_Revert->SetVisible(reverted);

    // Once the stage is done the user's choice stands: a new verdict still changes the colour, the
    // text and the bold button, but checks nothing. A panel without an item counts as open.
    const bool open = Item == nullptr || Item->State != ProcedureItemStateT::Done;
    TRadioButton* recommended = nullptr;
    TRadioButton* other = nullptr;
    const bool uncertain = Run->IsCalculationUncertain();
    Label_Uncertain->SetVisible(uncertain);
    if (uncertain) {
        // No verdict on the tolerance: the result itself is in doubt, and a
        // further run has to tell the planes apart.
        Panel_Result->SetColor(clYellow);
        Panel_Result->Font().Color = clBlack;
        Panel_Result->SetCaption(BalancerTr("Ergebnis unsicher"));
        recommended = Button_Continue;
        other = Button_Finish;
    } else if (Run->AllPlanesInTolerance()) {
        Panel_Result->SetColor(clLime);
        Panel_Result->Font().Color = clBlack;
        Panel_Result->SetCaption(BalancerTr("Toleranzgrenze eingehalten"));
        recommended = Button_Finish;
        other = Button_Continue;
    } else {
        Panel_Result->SetColor(clRed);
        Panel_Result->Font().Color = clWhite;
        Panel_Result->SetCaption(BalancerTr("Toleranzgrenze überschritten"));
        recommended = Button_Continue;
        other = Button_Finish;
    }
    // Bold is taken from the other button as well, because the recommendation may have changed
    // since the last call. Invalidate makes both draw with the new style.
    recommended->Font().Style << fsBold;
    other->Font().Style >> fsBold;
    recommended->Invalidate();
    other->Invalidate();
    if (open)
        recommended->SetChecked(true);
}

// =============================================================== main panel

TFrame_MainPanelBalanceResult::TFrame_MainPanelBalanceResult(TComponent* AOwner,
                                                             TForm_Equon* window)
    : TFrame_MainPanel(AOwner, window), Window(window) {
    SetBounds(0, 0, 620, 430);
    Frame_Result1 = new TFrame_Result(this);
    Frame_Result1->SetName("Frame_Result1");
    Frame_Result1->SetParent(this);
    Frame_Result1->SetBounds(0, 0, 300, 430);
    Frame_Result1->SetAlign(alLeft);
    Frame_Result2 = new TFrame_Result(this);
    Frame_Result2->SetName("Frame_Result2");
    Frame_Result2->SetParent(this);
    Frame_Result2->SetBounds(300, 0, 300, 430);
    Frame_Result2->SetAlign(alLeft);
    OnResize = [this](TObject*) { SplitPlaneViews(Frame_Result1, Frame_Result2, 300); };
    // Without a window the views stay without channels: they use aim 1, no unit names and plane 0.
    if (window == nullptr)
        return;
    for (int plane = 0; plane < 2; ++plane)
        ViewOfPlane(plane)->SetChannel(window->ChannelOfPlane(plane));
    for (const auto& channel : window->Channels)
        SetPlaneVisible(channel->GetPlane(), channel->IsMeasured());
}

// The methods that take a plane number go through here, so a number other than 0 or 1 leaves both
// views untouched.
TFrame_Result* TFrame_MainPanelBalanceResult::ViewOfPlane(int plane) const {
    if (plane == 0)
        return Frame_Result1;
    if (plane == 1)
        return Frame_Result2;
    return nullptr;
}

void TFrame_MainPanelBalanceResult::SetStage(RunStageT* stage) {
    TFrame_MainPanel::SetStage(stage);
    // A stage of another kind of run gives a null run, which the panel then treats like a failed
    // calculation.
    Run = stage ? dynamic_cast<BalanceRunT*>(stage->GetRun()) : nullptr;
    for (TFrame_Result* view : {Frame_Result1, Frame_Result2}) {
        // The run goes in first because InitChart decides by it whether the angle label is shown,
        // and ShowTolerance needs the circle that InitChart resets. The result isn't drawn yet;
        // RefreshPlanes does that.
        view->SetRun(Run);
        view->InitChart();
        view->ShowTolerance();
    }
}

void TFrame_MainPanelBalanceResult::SetPlaneVisible(int plane, bool visible) {
    if (TFrame_Result* view = ViewOfPlane(plane))
        view->SetVisible(visible);
}

void TFrame_MainPanelBalanceResult::AngleConventionChanged(int plane) {
    if (TFrame_Result* view = ViewOfPlane(plane)) {
        // The direction has to be set before the result is shown, because ShowPlaneResult mirrors
        // the angle by the setting it finds in the series.
        view->SetAngleConvention();
        // A failed calculation has no result to turn.
        if (Run && Run->IsCalculationValid())
            view->ShowPlaneResult();
        else
            view->ShowPlaneFailed();
    }
}

void TFrame_MainPanelBalanceResult::FixedPositionCountChanged(int plane, int count) {
    // A count of 0 is ignored, which also keeps it out of the division; 12 positions give a step
    // of 30 degrees.
    if (TFrame_Result* view = ViewOfPlane(plane); view && count > 0)
        view->AxisSeries->AngleIncrement = 360.0 / count;
}

void TFrame_MainPanelBalanceResult::FixedPositionsOff(int plane) {
    // The same 30 degree step that SetAngleGrid uses without fixed positions.
    if (TFrame_Result* view = ViewOfPlane(plane))
        view->AxisSeries->AngleIncrement = 30.0;
}

void TFrame_MainPanelBalanceResult::UnitsChanged() {
    // A failed calculation stays an error: only its symbol takes the unit.
    const bool valid = Run && Run->IsCalculationValid();
    // Goes over the two views directly, not over the channels as RefreshPlanes does, so it also
    // works without a window and reaches a hidden view.
    for (TFrame_Result* view : {Frame_Result1, Frame_Result2}) {
        if (valid) {
            view->ShowTolerance();
            view->ShowPlaneResult();
        } else {
            view->ShowPlaneFailed();
        }
    }
}

void TFrame_MainPanelBalanceResult::SetConfiguration(ConfigIOT*, const UnicodeString&) {
    // No key is read here: the values come from the run, and the views only have to show them.
    RefreshPlanes();
}

void TFrame_MainPanelBalanceResult::RefreshPlanes() {
    if (Window == nullptr)
        return;
    // Validity belongs to the run, not to a plane, so the views all show values or all show the
    // error.
    const bool valid = Run && Run->IsCalculationValid();
    for (const auto& channel : Window->Channels) {
        TFrame_Result* view = ViewOfPlane(channel->GetPlane());
        if (view == nullptr)
            continue;
        if (valid)
            view->ShowPlaneResult();
        else
            view->ShowPlaneFailed();
    }
}

void TFrame_MainPanelBalanceResult::RefreshTolerance(int plane) {
    // Only the circle takes the new radius; the axis keeps its range until ShowPlaneResult scales
    // it.
    if (TFrame_Result* view = ViewOfPlane(plane))
        view->ShowTolerance();
}

std::unique_ptr<TBitmap> TForm_Equon::GetPlaneChart(TFrame_MainPanel* resultPanel, int plane,
                                                    std::unique_ptr<TVectorPicture>* drawing) {
    // The cast gives null for a missing panel as well as for one of another kind, and the caller
    // then gets no picture.
    auto* panel = dynamic_cast<TFrame_MainPanelBalanceResult*>(resultPanel);
    if (panel == nullptr)
        return nullptr;
    // A panel made only for the picture has shown nothing yet.
    panel->RefreshPlanes();
    return panel->GetPlaneChart(plane, drawing);
}

std::unique_ptr<TBitmap>
TFrame_MainPanelBalanceResult::GetPlaneChart(int plane, std::unique_ptr<TVectorPicture>* drawing) {
    TFrame_Result* view = ViewOfPlane(plane);
    // For a plane without a view the result is null and the caller's drawing isn't touched.
    return view ? view->GetChartBitmap(drawing) : nullptr;
}
