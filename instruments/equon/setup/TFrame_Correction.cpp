/*
 * Leads the user through the correction of one plane, from taking back earlier measures over the
 * set-up to carrying out the proposed ones, and plots the remaining unbalance. ShowCorrection
 * binds the frame to a channel and comes first. BuildMeasures, FollowRunMeasures and ReadConfig
 * then fill Measures, which holds plain pointers to objects owned elsewhere; HandMeasuresToRun
 * passes a new build on to the correction run. The editors write into the current measure, after
 * which ShowRemaining refreshes percentages and chart. SetupFinished and ReversionFinished decide
 * which pages can be seen.
 */
#include "TFrame_Correction.h"

#include "BalancerText.h"
#include "BalancerValues.h"
#include "Classes.h"
#include "EquonChannel.h"
#include "Formathelper.h"
#include "ImgList.h"
#include "Inihelper.h"
#include "ParamsCorrectionSetup.h"
#include "RunManager.h"
#include "PolarChartSetup.h"
#include "Runs.h"
#include "SysUtils.h"
#include "TForm_Equon.h"
#include "TFrame_Rotor.h"
#include "Translate.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;
// Angles are kept in radians, while the polar chart takes degrees.
constexpr double RadToDeg = 180.0 / std::numbers::pi;

} // namespace

// BuildForm has to run first, as the translation walks the finished controls and the blocking
// panel copies the bounds of the edit panel.
TFrame_Correction::TFrame_Correction(TComponent* AOwner) : TFrame(AOwner), UsedFP(1) {
    BuildForm();
    TranslateComponent(this, "Balancer");
    Panel_Output->SetVisible(false);
    BlockingPanel_Execution->SetBounds(Panel_ExecutionEdit->Left(), Panel_ExecutionEdit->Top(),
                                       Panel_ExecutionEdit->Width(), Panel_ExecutionEdit->Height());
}

TFrame_Correction::~TFrame_Correction() {
    // The editors go with the frame base; their exits must not reach the
    // members that are already gone.
    VrNumEdit_UsedMag->OnExit = nullptr;
    VrNumEdit_UsedAng->OnExit = nullptr;
    VrNumEdit_FixedPosition->OnExit = nullptr;
    // ChartAfterDraw walks Measures and asks the channel for its rotation, so a late repaint must
    // not reach it during destruction.
    Chart->OnAfterDraw = nullptr;
    // The run owns the objects.
    Measures.clear();
}

// Creates all controls in code and connects their handlers. Colours, plane letters and units are
// still neutral here and are filled in by ShowCorrection and the display methods.
void TFrame_Correction::BuildForm() {
    SetBounds(0, 0, 640, 420);

    Panel_Input = PlaceControl<TPanel>(this, this, "Panel_Input", 0, 0, 300, 420);
    Panel_Input->SetCaption("");
    Panel_Input->SetAlign(alLeft);
    Panel_Header = PlaceControl<TPanel>(this, Panel_Input, "Panel_Header", 0, 0, 300, 24,
                                        "Ausgleich in Ebene A");
    Panel_Header->SetAlign(alTop);
    Panel_Header->Font().Style << fsBold;
    Panel_Header->Font().Color = clWhite;
    cxButton_NextPlane =
        PlaceControl<TBitBtn>(this, Panel_Header, "cxButton_NextPlane", 250, 1, 48, 22, "B>>");
    cxButton_NextPlane->OnClick = [this](TObject* s) { cxButton_NextPlaneClick(s); };

    PageControl_Correction =
        PlaceControl<TPageControl>(this, Panel_Input, "PageControl_Correction", 0, 24, 300, 396);
    PageControl_Correction->SetAlign(alClient);
    PageControl_Correction->OnResize = [this](TObject* s) { PageControl_CorrectionResize(s); };

    TabSheet_Revert = new TTabSheet(this);
    TabSheet_Revert->SetName("TabSheet_Revert");
    TabSheet_Revert->SetPageControl(PageControl_Correction);
    TabSheet_Revert->SetCaption("Rücknahme");
    cxButton_Revert = PlaceControl<TBitBtn>(this, TabSheet_Revert, "cxButton_Revert", 8, 330, 120,
                                            25, "Bestätigen");
    cxButton_Revert->OnClick = [this](TObject* s) { cxButton_RevertClick(s); };

    TabSheet_Setup = new TTabSheet(this);
    TabSheet_Setup->SetName("TabSheet_Setup");
    TabSheet_Setup->SetPageControl(PageControl_Correction);
    TabSheet_Setup->SetCaption("Einstellungen");
    Frame_Setup = new TFrame_CorrectionSetup(this);
    Frame_Setup->SetName("Frame_Setup");
    Frame_Setup->SetParent(TabSheet_Setup);
    Frame_Setup->SetBounds(0, 0, 292, 322);
    cxButton_CorrectionEdit = PlaceControl<TBitBtn>(this, TabSheet_Setup, "cxButton_CorrectionEdit",
                                                    8, 330, 120, 25, "Bestätigen");
    cxButton_CorrectionEdit->OnClick = [this](TObject* s) { cxButton_CorrectionEditClick(s); };
    // Created after Frame_Setup and with the same bounds, so that it lies on top and keeps a
    // confirmed set-up from being edited.
    BlockingPanel_Setup = new TBlockingPanel(this);
    BlockingPanel_Setup->SetName("BlockingPanel_Setup");
    BlockingPanel_Setup->SetParent(TabSheet_Setup);
    BlockingPanel_Setup->SetBounds(0, 0, 292, 322);

    TabSheet_Execution = new TTabSheet(this);
    TabSheet_Execution->SetName("TabSheet_Execution");
    TabSheet_Execution->SetPageControl(PageControl_Correction);
    TabSheet_Execution->SetCaption("Durchführung");
    Panel_Measure = PlaceControl<TPanel>(this, TabSheet_Execution, "Panel_Measure", 0, 0, 292, 26,
                                         "Maßnahme 1 von 1: durchführen");
    Button_PreviousMeasure =
        PlaceControl<TButton>(this, Panel_Measure, "Button_PreviousMeasure", 2, 2, 30, 22, "<<");
    Button_PreviousMeasure->OnClick = [this](TObject* s) { Button_PreviousMeasureClick(s); };
    Button_NextMeasure =
        PlaceControl<TButton>(this, Panel_Measure, "Button_NextMeasure", 260, 2, 30, 22, ">>");
    Button_NextMeasure->OnClick = [this](TObject* s) { Button_NextMeasureClick(s); };

    GroupBox_CorrectionAdvise =
        PlaceControl<TGroupBox>(this, TabSheet_Execution, "GroupBox_CorrectionAdvise", 0, 30, 292,
                                170, " Ausgleichvorschlag ");
    Label_Position = PlaceFixedLabel(this, GroupBox_CorrectionAdvise, "Label_Position", 8, 20, 70,
                                     16, "Position:");
    Label_PositionValue = PlaceFixedLabel(this, GroupBox_CorrectionAdvise, "Label_PositionValue",
                                          80, 20, 200, 16, "");
    Label_Radius =
        PlaceFixedLabel(this, GroupBox_CorrectionAdvise, "Label_Radius", 8, 40, 70, 16, "Radius:");
    Label_RadiusValue =
        PlaceFixedLabel(this, GroupBox_CorrectionAdvise, "Label_RadiusValue", 80, 40, 200, 16, "");
    Label_Measure = PlaceFixedLabel(this, GroupBox_CorrectionAdvise, "Label_Measure", 8, 60, 70, 16,
                                    "Maßnahme:");
    Memo_Measures =
        PlaceControl<TMemo>(this, GroupBox_CorrectionAdvise, "Memo_Measures", 8, 78, 276, 84);
    Memo_Measures->ReadOnly = true;

    Panel_ExecutionEdit =
        PlaceControl<TPanel>(this, TabSheet_Execution, "Panel_ExecutionEdit", 0, 204, 292, 110);
    Panel_ExecutionEdit->SetCaption("");
    Label_ActuallyChanged = PlaceFixedLabel(this, Panel_ExecutionEdit, "Label_ActuallyChanged", 8,
                                            4, 276, 16, "Tatsächlich angesetzt:");
    Label_Magnitude =
        PlaceFixedLabel(this, Panel_ExecutionEdit, "Label_Magnitude", 8, 28, 70, 16, "Betrag");
    VrNumEdit_UsedMag =
        PlaceControl<VAzNumEdit>(this, Panel_ExecutionEdit, "VrNumEdit_UsedMag", 80, 25, 90, 21);
    VrNumEdit_UsedMag->OnExit = [this](TObject* s) { VrNumEdit_UsedMagExit(s); };
    Label_UsedMagUnit =
        PlaceFixedLabel(this, Panel_ExecutionEdit, "Label_UsedMagUnit", 176, 28, 40, 16, "");
    Label_Angle =
        PlaceFixedLabel(this, Panel_ExecutionEdit, "Label_Angle", 8, 54, 70, 16, "Winkel");
    VrNumEdit_UsedAng =
        PlaceControl<VAzNumEdit>(this, Panel_ExecutionEdit, "VrNumEdit_UsedAng", 80, 51, 90, 21);
    VrNumEdit_UsedAng->OnExit = [this](TObject* s) { VrNumEdit_UsedAngExit(s); };
    Label_UserAngle =
        PlaceFixedLabel(this, Panel_ExecutionEdit, "Label_UserAngle", 176, 54, 20, 16, "°");
    // Shares its place with the angle editor. UseFixedPositions and UseFreeAngle decide how the
    // two divide the space.
    VrNumEdit_FixedPosition = PlaceControl<VAzNumEdit>(this, Panel_ExecutionEdit,
                                                       "VrNumEdit_FixedPosition", 80, 51, 56, 21);
    VrNumEdit_FixedPosition->OnExit = [this](TObject* s) { VrNumEdit_FixedPositionExit(s); };
    VrNumEdit_FixedPosition->SetVisible(false);
    cxButton_DefaultValues = PlaceControl<TBitBtn>(
        this, Panel_ExecutionEdit, "cxButton_DefaultValues", 8, 80, 120, 25, "Vorschlag");
    cxButton_DefaultValues->OnClick = [this](TObject* s) { cxButton_DefaultValuesClick(s); };
    // Covers the editors of a finished measure. Its bounds are set in the constructor, once
    // Panel_ExecutionEdit has its final place.
    BlockingPanel_Execution = new TBlockingPanel(this);
    BlockingPanel_Execution->SetName("BlockingPanel_Execution");
    BlockingPanel_Execution->SetParent(TabSheet_Execution);
    BlockingPanel_Execution->SetVisible(false);
    cxButton_EditMeasure = PlaceControl<TBitBtn>(this, TabSheet_Execution, "cxButton_EditMeasure",
                                                 8, 330, 120, 25, "Erledigt");
    cxButton_EditMeasure->OnClick = [this](TObject* s) { cxButton_EditMeasureClick(s); };

    Panel_Output = PlaceControl<TPanel>(this, this, "Panel_Output", 300, 0, 340, 420);
    Panel_Output->SetCaption("");
    Panel_Output->SetAlign(alClient);
    Chart = PlaceControl<TChart>(this, Panel_Output, "Chart", 0, 0, 340, 300);
    SetUpPolarChart(Chart);
    Chart->OnAfterDraw = [this](TObject* s) { ChartAfterDraw(s); };

    AxisSeries = AddPolarAxisSeries(this, Chart, "AxisSeries");
    AxisSeries->SetTitle("AxesSeries");
    AxisSeries->CircleLabelsFont.Style << fsBold;
    AxisSeries->CircleLabelsFont.SetHeight(13);
    AxisSeries->CircleLabelsMargin = 14;
    AxisSeries->OnGetCircleLabel = [this](TPolarSeries* s, double a, int i, UnicodeString& t) {
        AxisSeriesGetCircleLabel(s, a, i, t);
    };
    ToleranceSeries = AddPolarToleranceSeries(this, Chart, "ToleranceSeries", 2);
    ResultSeries = AddPolarSeries(this, Chart, "ResultSeries");
    ResultSeries->LinePen.Width = 4;
    ResultSeries->Pointer().Visible = true;
    ResultSeries->Pointer().Style = psCircle;
    ResultSeries->Pointer().HorizSize = 3;
    ResultSeries->Pointer().VertSize = 3;
    ResultSeries->OnGetPointerStyle = [this](TChartSeries* s, int i) {
        return ResultSeriesGetPointerStyle(s, i);
    };
    UnbalanceSeries = AddPolarSeries(this, Chart, "UnbalanceSeries");
    UnbalanceSeries->SetSeriesColor(clRed);
    UnbalanceSeries->LinePen.Color = clRed;

    GroupBox_Remaining =
        PlaceControl<TGroupBox>(this, Panel_Output, "GroupBox_Remaining", 0, 300, 340, 120,
                                " Durchgeführte Maßnahmen ergeben rechnerisch: ");
    GroupBox_Remaining->SetAlign(alBottom);
    Label_Unbalance =
        PlaceFixedLabel(this, GroupBox_Remaining, "Label_Unbalance", 30, 20, 120, 16, " Unwucht");
    Label_UnbalanceValue =
        PlaceFixedLabel(this, GroupBox_Remaining, "Label_UnbalanceValue", 160, 20, 80, 16, "100 %");
    Label_Correction = PlaceFixedLabel(this, GroupBox_Remaining, "Label_Correction", 30, 44, 120,
                                       16, "-  Ausgleich");
    // Wide enough for a share marked uncertain.
    Label_CorrectionValue =
        PlaceFixedLabel(this, GroupBox_Remaining, "Label_CorrectionValue", 160, 44, 170, 16, "0 %");
    Label_Remaining = PlaceFixedLabel(this, GroupBox_Remaining, "Label_Remaining", 30, 68, 120, 16,
                                      "= Restunwucht");
    Label_RemainingValue = PlaceFixedLabel(this, GroupBox_Remaining, "Label_RemainingValue", 160,
                                           68, 170, 16, "100 %");
    Image_LegendRemaining =
        PlaceControl<TImage>(this, GroupBox_Remaining, "Image_LegendRemaining", 12, 70, 12, 12);
}

bool TFrame_Correction::SwitchPanels() const {
    return MainWindow && MainWindow->MainParams.SwitchPanels;
}

void TFrame_Correction::SetGlyph(TBitBtn* button, int image) {
    // Before ShowCorrection has supplied the image list, the button simply keeps the glyph it has.
    if (button && ImageList_ButtonIcons)
        ImageList_ButtonIcons->GetBitmap(image, button->Glyph);
}

// The unbalance run decides this, not the correction run. The answer marks the position, the
// instruction text, the percentages and the chart title alike, so all of them have to ask here.
bool TFrame_Correction::IsProposalUncertain() const {
    return UnbalanceRun && UnbalanceRun->IsCalculationUncertain();
}

CorrectionT* TFrame_Correction::Current() const {
    // The index may be out of range, for instance with an empty list. Callers get null for that
    // and must check it before use.
    if (CurrentMeasure < 0 || CurrentMeasure >= static_cast<int>(Measures.size()))
        return nullptr;
    return Measures[static_cast<std::size_t>(CurrentMeasure)];
}

// ------------------------------------------------------------- binding

void TFrame_Correction::ShowCorrection(EquonChannel* channel) {
    if (!channel)
        return;
    TForm_Equon* window = channel->Window;
    // All pointers taken here are borrowed. The window's smart pointers keep the run manager and
    // the image list alive, so the frame must not delete them.
    Channel = channel;
    PlaneIndex = channel->GetPlane();
    MainWindow = window;
    UnitFrame = channel->Frame_Unit;
    RunManager = window ? window->Frame_RunManager.get() : nullptr;
    ImageList_ButtonIcons = window ? window->ImageList_ButtonIcons.get() : nullptr;
    UnitTable = UnitFrame;

    // Needs the window and the image list set above: it picks the button glyph and asks
    // SwitchPanels whether to change the page.
    ShowSetupState();
    Frame_Setup->SetChannel(channel);

    const TColor color = channel->GetPlaneColor();
    Panel_Header->SetColor(color);
    ResultSeries->SetSeriesColor(color);
    ResultSeries->LinePen.Color = color;

    // The legend dot is painted by hand. The square is first filled with the colour of the group
    // box, then the circle is drawn in the plane colour, so that it matches the result point in
    // the chart.
    TBitmap& box = Image_LegendRemaining->Picture.Bitmap();
    box.SetSize(12, 12);
    box.Canvas().Brush.Color = GroupBox_Remaining->Color();
    box.Canvas().Brush.Style = bsSolid;
    box.Canvas().FillRect(TRect{0, 0, 12, 12});
    box.Canvas().Pen.Color = color;
    box.Canvas().Brush.Color = color;
    box.Canvas().Ellipse(0, 0, 12, 12);

    Panel_Header->SetCaption(BalancerTr("Ausgleich in Ebene ") + PlaneLetter(PlaneIndex));
    // There are two planes, 0 and 1. From plane 0 this gives 1, and from plane 1 it wraps back to
    // 0.
    const int other = PlaneIndex + 1 == 2 ? 0 : PlaneIndex + 1;
    cxButton_NextPlane->SetCaption(PlaneLetter(other) + ">>");
    if (window && window->Channels[other])
        cxButton_NextPlane->Font().Color = window->Channels[other]->GetPlaneColor();

    // The three parameters serve as an editing buffer for whichever measure is current. Their
    // values here are only starting values, as ShowCurrentMeasure overwrites them from the
    // measure.
    UsedMag.Value = 0.0;
    UsedMag.Key = "UsedMag";
    // Mass is only the first choice. ShowActualValueEditors exchanges the unit when the current
    // measure is sized by another quantity.
    UsedMag.Unit = UnitFrame ? UnitFrame->FindQuantity(0) : nullptr;
    UsedMag.Lower = 0.0;
    UsedMag.Upper = 1e9;
    UsedAng.Value = 0.0;
    UsedAng.Key = "UsedAng";
    UsedAng.Unit = UnitFrame ? UnitFrame->FindQuantity(AngleUnitRow) : nullptr;
    UsedAng.Lower = 0.0;
    UsedAng.Upper = 2.0 * Pi;
    UsedFP.Value = 1;
    UsedFP.Key = "UsedFP";
    // A wide range for the time being. SetFixedPositionCount narrows it to the positions that
    // exist.
    UsedFP.Lower = 0;
    UsedFP.Upper = 360;
}

// ------------------------------------------------------------- states

void TFrame_Correction::UpdateReversionState() {
    // Image 0 stands for a confirmed step and image 1 for an open one. The set-up button and the
    // measure button use the same pair.
    SetGlyph(cxButton_Revert, ReversionFinished ? 0 : 1);
    // Only the reversion page until it is confirmed; execution and chart
    // also wait for a confirmed set-up.
    TabSheet_Setup->SetTabVisible(ReversionFinished);
    TabSheet_Execution->SetTabVisible(ReversionFinished && SetupFinished);
    Panel_Output->SetVisible(ReversionFinished && SetupFinished);
}

void TFrame_Correction::ShowSetupState() {
    // A confirmed set-up is covered rather than disabled, so its values remain readable.
    BlockingPanel_Setup->SetVisible(SetupFinished);
    TabSheet_Execution->SetTabVisible(SetupFinished && ReversionFinished);
    Panel_Output->SetVisible(SetupFinished && ReversionFinished);
    UpdateReversionTab();
    if (SetupFinished) {
        SetGlyph(cxButton_CorrectionEdit, 0);
        // The page is changed only if the user's settings ask for it. The tab's visibility has
        // been updated above, before it is made active.
        if (SwitchPanels())
            PageControl_Correction->SetActivePage(TabSheet_Execution);
    } else {
        SetGlyph(cxButton_CorrectionEdit, 1);
    }
}

void TFrame_Correction::UpdateReversionTab() {
    TabSheet_Revert->SetTabVisible(SetupFinished);
}

void TFrame_Correction::UpdateConfirmButtons() {
    // As soon as one measure is marked as done, neither the set-up nor the reversion can be
    // reopened, since the rotor has already been changed according to them. Call this after every
    // change to Measures or to a Finished flag.
    const bool anyDone = std::any_of(Measures.begin(), Measures.end(),
                                     [](const CorrectionT* c) { return c->Finished; });
    cxButton_CorrectionEdit->SetEnabled(!anyDone);
    cxButton_Revert->SetEnabled(!anyDone);
}

// ------------------------------------------------------------- chart

void TFrame_Correction::InitChart() {
    AxisSeries->Clear();
    AxisSeries->AddPolar(0, 0);
    Chart->LeftAxis()->SetMinMax(0, 1);
    ResetToleranceSeries(ToleranceSeries);
    ResultSeries->Clear();
    // Two points are needed: point 0 is the centre, and point 1 is the tip that ShowRemaining
    // moves. ScaleChart reads the radius from point 1.
    ResultSeries->AddPolar(0, 0);
    ResultSeries->AddPolar(0, 0);

    double magnitude = 0.0;
    double angle = 0.0;
    GetUnbalancePolar(magnitude, angle);
    double angleDeg = angle * RadToDeg;

    // The mode chosen here is kept in FixedPositionMode, which later decides on the position text,
    // the editors and the set-up given out by GetMeasureSetup.
    if (Channel && Channel->FixedPositions) {
        UseFixedPositions();
        SetFixedPositionCount(Channel->GetFixedPositionCount());
    } else {
        UseFreeAngle();
    }
    // Must come before the label direction is read below, because it passes the current direction
    // to the series.
    SetAngleConvention();

    // With clockwise labels the plotted angle changes its sign, so 30° is entered as −30°.
    // ShowRemaining does the same for the result point; both must agree or the two lines could not
    // be compared.
    if (UnbalanceSeries->ClockWiseLabels)
        angleDeg = -angleDeg;
    UnbalanceSeries->Clear();
    UnbalanceSeries->AddPolar(0, 0);
    UnbalanceSeries->AddPolar(angleDeg, magnitude);
}

void TFrame_Correction::SetAngleConvention() {
    const double axis = Channel ? Channel->GetAxisRotation() : 0.0;
    const double display = Channel ? Channel->GetDisplayRotation() : 0.0;
    // Without a window the mathematical, counterclockwise direction applies.
    const bool clockwise = MainWindow && !MainWindow->MainParams.AngleDirMath;
    SetPolarAngleConvention(AxisSeries, {ToleranceSeries, ResultSeries, UnbalanceSeries}, axis,
                            display, clockwise);
    // The result point is stored with a sign that depends on the direction, so it has to be
    // entered again after a change.
    ShowRemaining();
}

void TFrame_Correction::ShowTolerance() {
    // The circle is drawn only from run phase 2 on, and only when the correction run has measured
    // this plane. Before that the method leaves the chart as it is.
    if (!RunManager || RunManager->GetCurrentRunPhase() < 2 || !CorrectionRun ||
        !CorrectionRun->IsPlaneMeasured(PlaneIndex))
        return;
    const double t = Channel ? Channel->GetTolerance() : 0.0;
    const int aim = MainWindow ? MainWindow->MainParams.BalanceAim : 1;
    // Without an aim magnitude the tolerance has no place in the unbalance
    // scale: the circle is hidden.
    double r = 0.0;
    bool shown = false;
    // The aim serves as an array index, so a setting outside 0 to 5 must not get past this point.
    if (UnbalanceRun && aim >= 0 && aim <= 5) {
        const double a = std::abs(UnbalanceRun->UAim[aim][PlaneIndex]);
        const double b = std::abs(UnbalanceRun->UAim[1][PlaneIndex]);
        if (a != 0.0) {
            // Scales the tolerance from the chosen aim to aim 1. With t = 0.5, a magnitude of 4
            // for aim 1 and of 2 for the chosen aim, the radius is 4 × 0.5 / 2 = 1.
            r = b * t / a;
            shown = std::isfinite(r);
        }
    }
    ToleranceSeries->SetActive(shown);
    // A hidden circle counts as radius 0, so that it cannot stretch the scale in ScaleChart.
    toleranceRadius_ = shown ? r : 0.0;
    // The series is a closed ring of points, so giving all of them the same radius makes the
    // circle.
    for (int i = 0; i < ToleranceSeries->Count(); ++i)
        ToleranceSeries->SetYValue(i, toleranceRadius_);
    Chart->Repaint();
    ScaleChart();
}

void TFrame_Correction::ScaleChart() {
    const double remaining = ResultSeries->Count() > 1 ? ResultSeries->YValue(1) : 0.0;
    // Leaves a tenth of space outside the larger radius. A remaining unbalance of 5 with a
    // tolerance of 2 gives an axis up to 5.5.
    const double top = 1.1 * std::max(remaining, toleranceRadius_);
    // A chart without any radius keeps the scale it has.
    if (top > 0.0 && std::isfinite(top))
        Chart->LeftAxis()->SetMinMax(0, top);
}

void TFrame_Correction::ShowRemaining() {
    // Has to run before anything is shown, as the percentages and the remaining unbalance used
    // below are members and would otherwise be out of date.
    ComputeRemaining();
    const bool uncertain = IsProposalUncertain();
    const auto percent = [uncertain](double p) {
        // Shown without decimals, so 12.3 becomes "12 %". An uncertain proposal gets its mark on
        // every share.
        const UnicodeString text = FloatToStrF(p, ffFixed, 4, 0) + " %";
        return uncertain ? MarkedUncertain(text) : text;
    };
    Label_CorrectionValue->SetCaption(percent(CorrectionPercent));
    Label_RemainingValue->SetCaption(percent(RemainingPercent));
    ShowUncertainTitle(Chart, uncertain);
    double magnitude = 0.0;
    double angle = 0.0;
    ComplexToPolarDeg(RemainingUnbalance, magnitude, angle);
    if (ResultSeries->ClockWiseLabels)
        angle = -angle;
    int k = 1;
    // Index 1 is the tip of the result line, and the centre at index 0 stays where it is. The
    // chart is rescaled afterwards, because the new radius can exceed the old axis.
    TChartSeries_AddPolarPoint(ResultSeries, k, angle, magnitude);
    Chart->Repaint();
    ScaleChart();
}

void TFrame_Correction::ChartAfterDraw(TObject*) {
    // The measures are painted on the canvas after the chart itself, so they lie on top and have
    // to be drawn again with every repaint.
    Chart->Canvas()->Font.Size = 10;
    const CorrectionT* current = Current();
    // The drawing takes a whole number, so the difference of the two rotations is rounded: 90 and
    // 30.4 give 59.6, which becomes 60.
    const int offset = Channel ? static_cast<int>(std::lround(Channel->GetAxisRotation() -
                                                              Channel->GetDisplayRotation()))
                               : 0;
    for (const CorrectionT* c : Measures)
        c->DrawPolar(Chart, current ? current->Index : 0, offset);
}

void TFrame_Correction::AxisSeriesGetCircleLabel(TPolarSeries* Sender, double, int Index,
                                                 UnicodeString& Text) {
    if (Channel)
        Channel->FixedPositionLabel(Sender, Index, Text);
}

TSeriesPointerStyle TFrame_Correction::ResultSeriesGetPointerStyle(TChartSeries*, int ValueIndex) {
    // The centre gets no marker, only the tip does.
    return ValueIndex == 0 ? psNothing : psCircle;
}

void TFrame_Correction::PageControl_CorrectionResize(TObject*) {
    // The cover has to follow the set-up frame whenever the page changes its size. An uncovered
    // strip would leave parts of a confirmed set-up editable.
    BlockingPanel_Setup->SetBounds(Frame_Setup->Left(), Frame_Setup->Top(), Frame_Setup->Width(),
                                   Frame_Setup->Height());
}

// ------------------------------------------------------------- positions

void TFrame_Correction::UseFixedPositions() {
    FixedPositionMode = true;
    VrNumEdit_FixedPosition->SetVisible(true);
    // Both editors now fit into the width of the magnitude editor. With the initial layout the
    // angle moves to 80 + 90 − 29 = 141 and is 29 wide, which leaves the position editor its place
    // from 80 to 136.
    VrNumEdit_UsedAng->SetBounds(VrNumEdit_UsedMag->Left() + VrNumEdit_UsedMag->Width() - 29,
                                 VrNumEdit_UsedAng->Top(), 29, VrNumEdit_UsedAng->Height());
    // The angle is only shown in this mode; it is derived from the position in
    // VrNumEdit_FixedPositionExit.
    VrNumEdit_UsedAng->SetEnabled(false);
    VrNumEdit_UsedAng->SetColor(clBtnFace);
    Label_Angle->SetCaption(BalancerTr("Festort"));
}

void TFrame_Correction::UseFreeAngle() {
    FixedPositionMode = false;
    VrNumEdit_FixedPosition->SetVisible(false);
    VrNumEdit_UsedAng->SetBounds(VrNumEdit_UsedMag->Left(), VrNumEdit_UsedAng->Top(),
                                 VrNumEdit_UsedMag->Width(), VrNumEdit_UsedAng->Height());
    VrNumEdit_UsedAng->SetEnabled(true);
    VrNumEdit_UsedAng->SetColor(clWindow);
    Label_Angle->SetCaption(BalancerTr("Winkel"));
    // The circle labels return to 30° steps, as SetFixedPositionCount may have set the spacing of
    // the positions.
    AxisSeries->AngleIncrement = 30.0;
}

// Caps the count at 360. The chart, the position editor and the calculation all go through this
// function, so that they work with the same number of positions. Zero and negative counts pass
// unchanged and are left to the caller.
int TFrame_Correction::UsableFixedPositionCount(int count) {
    return std::min(count, 360);
}

void TFrame_Correction::SetFixedPositionCount(int count) {
    count = UsableFixedPositionCount(count);
    // Guards the division. With 12 positions the labels are 30° apart, and with no positions the
    // previous spacing remains.
    if (count > 0)
        AxisSeries->AngleIncrement = 360.0 / count;
    const int first = MainWindow ? MainWindow->MainParams.FixPosStartIndex : 1;
    UsedFP.Lower = first;
    // Twelve positions run from 1 to 12, or from 0 to 11 if counting starts at 0. A count of 0 is
    // treated as one position, so the upper limit never falls below the lower one.
    UsedFP.Upper = first + std::max(count, 1) - 1;
    GUIParamT<int>::ToEdit(&UsedFP, VrNumEdit_FixedPosition);
}

// Collects everything the calculation needs into one value: the choices made on the set-up page,
// the parameters behind them and the geometry from the channel. Nothing in the frame is changed.
MeasureSetupT TFrame_Correction::GetMeasureSetup() {
    MeasureSetupT s;
    const int page = Frame_Setup->PageControl_Measures->ActivePageIndex();
    // The page index is turned into an enum value, so anything outside 0 to 7 falls back to adding
    // mass. This includes −1, which the page control reports when no page is active.
    s.ActivePage = page >= 0 && page <= 7 ? static_cast<SetupPageT>(page) : SetupPageT::AddMass;
    s.LimitAddMass = Frame_Setup->CheckBox_LimitAddMass->Checked();
    s.LimitRemMass = Frame_Setup->CheckBox_LimitRemMass->Checked();
    s.LimitDisplacementToCenter = Frame_Setup->CheckBox_LimitDisplacementToCenter->Checked();
    s.LimitDisplacementToBorder = Frame_Setup->CheckBox_LimitDisplacementToBorder->Checked();
    // Without parameters the limits keep the defaults of MeasureSetupT.
    if (const ParamsCorrectionSetupT* p = Frame_Setup->Params.get()) {
        s.MaxAddMass = p->MaxAddMass;
        s.MaxRemMass = p->MaxRemMass;
        s.MaxNumDrillings = p->MaxNumDrillings;
        s.MaxDrillDepth = p->MaxDrillDepth;
        s.DrillDia = p->DrillDia;
        s.DrillAngle = p->DrillAngle;
        s.Density = p->Density;
        s.MaxMillDepth = p->MaxMillDepth;
        s.MillDia = p->MillDia;
        s.ConcFM = p->ConcFM;
        s.RadialRemFM = p->RadialRemFM;
        s.MaxRadRemDisp = p->MaxRadRemDisp;
        s.RadialAddFM = p->RadialAddFM;
        s.MaxRadAddDisp = p->MaxRadAddDisp;
        s.MaxMountLength = p->MaxMountLength;
        s.MountMass = p->MountMass;
        s.Masses = p->CopyMassList();
    }
    s.RotorRadius = Channel ? Channel->GetCorrectionRadius() : 0.0;
    s.AllPositions = !FixedPositionMode;
    s.NumFixedPositions = Channel ? UsableFixedPositionCount(Channel->GetFixedPositionCount()) : 0;
    s.FixedStartAngle = Channel ? Channel->GetFixedStartAngle() : 0.0;
    s.FixPosStartIndex = MainWindow ? MainWindow->MainParams.FixPosStartIndex : 1;
    return s;
}

// ------------------------------------------------------------- measures

void TFrame_Correction::BuildMeasures() {
    // The new measures still belong to this frame. The flag below notes that the correction run
    // has yet to receive them through HandMeasuresToRun.
    BuildMeasureList();
    handOverPending_ = true;
    CurrentMeasure = 0;
    // Comes before ShowCurrentMeasure because it selects the unit of UsedMag, in which the value
    // is then written to the editor.
    ShowActualValueEditors();
    ShowCurrentMeasure();
    ShowRemaining();
    PageControl_Correction->SetActivePage(TabSheet_Execution);
}

void TFrame_Correction::HandMeasuresToRun() {
    // Without a waiting build nothing is handed over, so a second call cannot replace the run's
    // measures with an already emptied list.
    if (!CorrectionRun || !handOverPending_)
        return;
    // Only the ownership moves to the run. The pointers in Measures still refer to the same
    // objects.
    CorrectionRun->ClearCorrections(TakeBuiltMeasures(), PlaneIndex);
    handOverPending_ = false;
}

void TFrame_Correction::FollowRunMeasures(const CorrectionListT& list) {
    std::vector<CorrectionT*> shown;
    for (const auto& c : list)
        shown.push_back(c.get());
    // The same objects in the same order mean that nothing has to be redrawn, and the editors keep
    // what the user is typing.
    if (shown == Measures)
        return;
    // A build not handed over yet would replace the run's list later.
    handOverPending_ = false;
    // Exchanged before any display method runs, since those follow the pointers in Measures.
    Measures = std::move(shown);
    // The selection is kept while it exists in the new list. Index 3 with only two measures goes
    // back to 0.
    if (CurrentMeasure < 0 || CurrentMeasure >= static_cast<int>(Measures.size()))
        CurrentMeasure = 0;
    ShowRemaining();
    ShowActualValueEditors();
    ShowCurrentMeasure();
    UpdateConfirmButtons();
}

void TFrame_Correction::ShowCurrentMeasure() {
    CorrectionT* c = Current();
    if (!c)
        return;
    // Without a unit table the angle is converted to degrees directly, so π/2 reads 90, and the
    // unit name stays empty.
    const UnicodeString angle =
        DoubleToDeg(UnitFrame ? UnitFrame->ToDisplayUnit(AngleUnitRow, c->AbsAngle)
                              : c->AbsAngle * RadToDeg) +
        " " + (UnitFrame ? UnitFrame->GetUnitName(AngleUnitRow) : UnicodeString());
    const bool uncertain = IsProposalUncertain();
    // With fixed positions the number comes first and its angle follows in brackets.
    const UnicodeString position =
        FixedPositionMode ? IntToStr(c->FPIndex) + " (" + angle + ")" : angle;
    Label_PositionValue->SetCaption(uncertain ? MarkedUncertain(position) : position);
    Label_RadiusValue->SetCaption(
        DoubleToAmp(UnitFrame ? UnitFrame->ToDisplayUnit(LengthUnitRow, c->Radius) : c->Radius) +
        " " + (UnitFrame ? UnitFrame->GetUnitName(LengthUnitRow) : UnicodeString()));
    Memo_Measures->Lines.Clear();
    c->CopyActionsTo(&Memo_Measures->Lines);
    // Said before the measure, so that nobody carries it out as a plain one.
    if (uncertain)
        Memo_Measures->Lines.Insert(0, BalancerTr("Die Ebenen lassen sich nicht unterscheiden: der "
                                                  "Ausgleichsvorschlag ist unsicher."));
    Memo_Measures->Changed();
    ShowMeasureState();
    // Some measures have no size to enter. UsedMag then keeps its value, and
    // ShowActualValueEditors hides its editor.
    if (c->HasUserValue()) {
        UsedMag.Value = c->GetUserValue();
        GUIParamT<double>::ToEdit(&UsedMag, VrNumEdit_UsedMag);
    }
    UsedAng.Value = c->UserAngle;
    GUIParamT<double>::ToEdit(&UsedAng, VrNumEdit_UsedAng);
    if (FixedPositionMode) {
        UsedFP.Value = c->UserFP;
        GUIParamT<int>::ToEdit(&UsedFP, VrNumEdit_FixedPosition);
    }
}

// Refreshes only what depends on the Finished flag. It leaves the editors alone, so it can be
// called without rewriting their contents.
void TFrame_Correction::ShowMeasureState() {
    const CorrectionT* c = Current();
    if (!c)
        return;
    SetGlyph(cxButton_EditMeasure, c->Finished ? 0 : 1);
    BlockingPanel_Execution->SetVisible(c->Finished);
    Panel_Measure->SetCaption(BalancerTr("Maßnahme ") + IntToStr(c->Index) + BalancerTr(" von ") +
                              IntToStr(static_cast<int>(Measures.size())) + ": " +
                              (c->Finished ? BalancerTr("erledigt") : BalancerTr("durchführen")));
}

void TFrame_Correction::ShowActualValueEditors() {
    const CorrectionT* c = Current();
    if (!c)
        return;
    // The question and the unit depend on the kind of measure, so the measure supplies both the
    // caption and the unit row.
    Label_ActuallyChanged->SetCaption(c->GetUserValueCaption() + "?");
    const bool sized = c->HasUserValue();
    VrNumEdit_UsedMag->SetVisible(sized);
    Label_Magnitude->SetVisible(sized);
    Label_UsedMagUnit->SetVisible(sized);
    if (sized) {
        const int row = c->GetUserValueRow();
        Label_UsedMagUnit->SetCaption(UnitFrame ? UnitFrame->GetUnitName(row) : UnicodeString());
        UsedMag.Unit = UnitFrame ? UnitFrame->FindQuantity(row) : nullptr;
    }
}

void TFrame_Correction::UnitsChanged() {
    // The actions are built again before ShowCurrentMeasure copies them into the memo, so that the
    // instructions appear in the new units.
    for (CorrectionT* c : Measures) {
        c->BuildActions();
        c->BuildReverseActions();
    }
    if (!Measures.empty())
        ShowCurrentMeasure();
    // The row comes from the quantity currently being edited, which need not be the mass. Row 0 is
    // used only when no quantity is set.
    if (UnitFrame)
        Label_UsedMagUnit->SetCaption(
            UnitFrame->GetUnitName(UsedMag.Unit ? UsedMag.Unit->RowIndex : 0));
    Frame_Setup->UnitsChanged();
}

// Looks for the next measure that is not done, first in this plane and then in the other one. If
// there is none, the selection and the visible frame stay as they are.
void TFrame_Correction::AdvanceToOpenMeasure() {
    const int n = static_cast<int>(Measures.size());
    for (int k = 0; k < n; ++k) {
        // Starts at the current measure and wraps around, so with four measures and index 2 the
        // order is 2, 3, 0, 1.
        const int i = (CurrentMeasure + k) % n;
        if (!Measures[static_cast<std::size_t>(i)]->Finished) {
            CurrentMeasure = i;
            return;
        }
    }
    if (!RunManager || RunManager->PlaneCount == 1 || !OtherPlaneFrame)
        return;
    TFrame_Correction* other = OtherPlaneFrame;
    for (std::size_t i = 0; i < other->Measures.size(); ++i) {
        if (!other->Measures[i]->Finished) {
            // The other frame is brought up to date while still hidden, then the two frames change
            // places.
            other->CurrentMeasure = static_cast<int>(i);
            other->ShowCurrentMeasure();
            SetVisible(false);
            other->SetVisible(true);
            return;
        }
    }
}

// ------------------------------------------------------------- handlers

void TFrame_Correction::VrNumEdit_UsedMagExit(TObject*) {
    CorrectionT* c = Current();
    if (!c)
        return;
    GUIParamT<double>::FromEdit(&UsedMag, VrNumEdit_UsedMag);
    // UsedMag is shared by all measures, so the input has to be stored in the measure at once. The
    // next ShowCurrentMeasure would overwrite it.
    c->SetUserValue(UsedMag.Value);
    ShowRemaining();
}

void TFrame_Correction::VrNumEdit_UsedAngExit(TObject*) {
    CorrectionT* c = Current();
    if (!c)
        return;
    GUIParamT<double>::FromEdit(&UsedAng, VrNumEdit_UsedAng);
    c->SetUserAngle(UsedAng.Value);
    ShowRemaining();
}

void TFrame_Correction::VrNumEdit_FixedPositionExit(TObject*) {
    CorrectionT* c = Current();
    if (!c)
        return;
    GUIParamT<int>::FromEdit(&UsedFP, VrNumEdit_FixedPosition);
    // The position is stored along with the angle, because ShowCurrentMeasure refills the position
    // editor from it. An angle of 380° from the channel becomes 20°.
    c->UserFP = UsedFP.Value;
    // Within one turn like every angle: with a start angle near a full turn
    // the last positions lie beyond it.
    UsedAng.Value =
        NormalizeCorrectionAngle(Channel ? Channel->AngleFromFixedPosition(UsedFP.Value) : 0.0);
    GUIParamT<double>::ToEdit(&UsedAng, VrNumEdit_UsedAng);
    c->SetUserAngle(UsedAng.Value);
    ShowRemaining();
}

void TFrame_Correction::cxButton_DefaultValuesClick(TObject*) {
    CorrectionT* c = Current();
    if (!c)
        return;
    // The measure works out its proposal again, and the editors are then refilled from it.
    // ShowRemaining follows, as the percentages depend on the values used.
    c->Calculate();
    ShowCurrentMeasure();
    ShowRemaining();
}

void TFrame_Correction::cxButton_EditMeasureClick(TObject*) {
    CorrectionT* c = Current();
    if (!c)
        return;
    // The same button marks a measure as done and opens it again.
    c->Finished = !c->Finished;
    if (!c->Finished) {
        Chart->Repaint();
    } else {
        c->BuildReverseActions();
        ShowRemaining();
    }
    // Needed in both directions: the first finished measure locks the confirm buttons, and
    // reopening the last one releases them.
    UpdateConfirmButtons();
    // Moves on only after finishing a measure. A reopened one stays on display so that it can be
    // edited. The early return is possible because ShowCurrentMeasure also refreshes the state.
    if (SwitchPanels() && c->Finished) {
        AdvanceToOpenMeasure();
        ShowCurrentMeasure();
        Chart->Repaint();
        return;
    }
    ShowMeasureState();
}

void TFrame_Correction::Button_NextMeasureClick(TObject*) {
    const int n = static_cast<int>(Measures.size());
    // An empty list must not reach the remainder below, which would divide by zero.
    if (n == 0)
        return;
    CurrentMeasure = (CurrentMeasure + 1) % n;
    ShowCurrentMeasure();
    Chart->Repaint();
}

void TFrame_Correction::Button_PreviousMeasureClick(TObject*) {
    const int n = static_cast<int>(Measures.size());
    if (n == 0)
        return;
    // Adding n keeps the value from going negative: with three measures, index 0 leads to (0 + 3 −
    // 1) % 3 = 2.
    CurrentMeasure = (CurrentMeasure + n - 1) % n;
    ShowCurrentMeasure();
    Chart->Repaint();
}

void TFrame_Correction::cxButton_NextPlaneClick(TObject*) {
    // Without a linked frame for the other plane this one stays visible.
    if (!OtherPlaneFrame)
        return;
    SetVisible(false);
    OtherPlaneFrame->SetVisible(true);
}

void TFrame_Correction::cxButton_CorrectionEditClick(TObject*) {
    SetupFinished = !SetupFinished;
    if (SetupFinished && !Frame_Setup->IsSetupComplete())
        SetupFinished = false;
}

void TFrame_Correction::cxButton_RevertClick(TObject*) {
    ReversionFinished = !ReversionFinished;
    UpdateReversionState();
}

// ------------------------------------------------------------- settings

void TFrame_Correction::WriteConfig(TStringList* lines, const UnicodeString& suffix,
                                    const UnicodeString& prefix) {
    if (!lines)
        return;
    // The prefix is used only by the set-up frame. The two flags carry just the suffix, and
    // ReadConfig expects them in that form.
    Frame_Setup->WriteConfig(lines, prefix, suffix);
    lines->Add("SetupFinished" + suffix + "=" + (SetupFinished ? "1" : "0"));
    lines->Add("ReversionFinished" + suffix + "=" + (ReversionFinished ? "1" : "0"));
}

void TFrame_Correction::ReadConfig(ConfigIOT* config, const UnicodeString& suffix,
                                   const UnicodeString& prefix) {
    if (!config)
        return;
    Frame_Setup->ReadConfig(config, prefix, suffix);
    // Remembered so that the page is rebuilt only if the file changes the state. Entries that are
    // missing keep the present values.
    const bool setupWasFinished = SetupFinished;
    SetupFinished = config->Read("SetupFinished" + suffix, SetupFinished);
    ReversionFinished = config->Read("ReversionFinished" + suffix, ReversionFinished);
    // A set-up read as open must not stay covered (nor one read as confirmed
    // stay editable).
    if (SetupFinished != setupWasFinished)
        ShowSetupState();
    UpdateReversionState();

    // Measures are restored only while the run manager is loading a file and a correction run
    // exists. Otherwise just the settings above are taken over.
    TMemIniFile* file = RunManager ? RunManager->LoadingFile : nullptr;
    if (!file || !CorrectionRun)
        return;
    CorrectionListT list;
    // The key names the run by group and index, so group 2 and index 3 give "Run_2_3_".
    ReadCorrectionMeasures(config, file,
                           "Run_" + IntToStr(CorrectionRun->Group) + "_" +
                               IntToStr(CorrectionRun->Index) + "_",
                           suffix, list, UnitTable);
    // The pointers are collected while the list still holds the objects. Passing the list on below
    // moves the ownership and leaves the objects in place, so the pointers remain valid.
    Measures.clear();
    for (const auto& c : list)
        Measures.push_back(c.get());
    ShowRemaining();
    CurrentMeasure = 0;
    // Sets the unit of the magnitude before ShowCurrentMeasure fills the editor, as in
    // BuildMeasures.
    ShowActualValueEditors();
    ShowCurrentMeasure();
    Chart->Repaint();
    UpdateConfirmButtons();
    if (std::any_of(Measures.begin(), Measures.end(),
                    [](const CorrectionT* c) { return c->Finished; }))
        PageControl_Correction->SetActivePage(TabSheet_Execution);
    CorrectionRun->ClearCorrections(std::move(list), PlaneIndex);
    // The loaded measures now belong to the run. A build still waiting must not replace them
    // through HandMeasuresToRun.
    handOverPending_ = false;
}
