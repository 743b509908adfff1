/*
 * Controls how the 3D chart is seen: rotation, elevation, depth, zoom and shift, and a fit that
 * brings the plot with its labels into the chart's rectangle. Spinner steps and typed values take
 * the same route: the number goes through an edit field, is cut to an integer and written to the
 * chart's View3DOptions, after which an angle or depth change may refit. The fit resets the view,
 * projects the eight corners of the plot box and lets FitBox compute zoom and offsets. The view
 * set up by Init is remembered, so that it can follow the chart's size until someone changes it.
 */
#include "Fennic3DFrameChartView.h"

#include "ButtonGlyphs.h"
#include "Chart.h"
#include "Chart3D.h"
#include "Fennic3DForm.h"
#include "Fennic3DFrameChart.h"
#include "Inihelper.h"
#include "Translate.h"
#include "ZoomGlyphs.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fennic3d::view {

// The chart counts angles up to 360, the fields use signed ones. 340 becomes -20, while 180 and
// below stay as they are.
double AngleFromChart(double a) {
    return a > 180 ? a - 360 : a;
}

// The way back: -20 becomes 340 and positive angles stay. Zero becomes 360, which AngleFromChart
// turns into 0 again, so the round trip holds. Expects an angle above -360.
double AngleToChart(double e) {
    return e <= 0 ? e + 360 : e;
}

// Finds the zoom in percent and the offsets that centre the points' bounding box in the plot, with
// points counted from the plot's corner. Take a plot of 400 by 200 and a box from 50, 20 to 250,
// 100. The ratios are 0.5 and 0.4, so s is 0.5 and the zoom 200. The box centre is 150, 60 and the
// plot centre 200, 100, so the offsets are 100 and 80. On false, fit is left untouched.
bool FitBox(const TRect& plot, const TPoint* points, int count, ViewFitT& fit) {
    if (!points || count <= 0)
        return false;
    // Start values beyond any pixel position expected here, so that the first point replaces them.
    int minX = 1000000, maxX = -1000000, minY = 1000000, maxY = -1000000;
    for (int i = 0; i < count; ++i) {
        minX = std::min(minX, points[i].X);
        maxX = std::max(maxX, points[i].X);
        minY = std::min(minY, points[i].Y);
        maxY = std::max(maxY, points[i].Y);
    }
    const int plotWidth = plot.Right - plot.Left;
    const int plotHeight = plot.Bottom - plot.Top;
    const int width = maxX - minX;
    const int height = maxY - minY;
    // A flat rectangle or box has no scale: keep the view as it is.
    if (plotWidth <= 0 || plotHeight <= 0 || width <= 0 || height <= 0)
        return false;
    // The larger ratio decides, so that the box fits in the tighter direction and leaves room in
    // the other.
    const double s =
        std::max(static_cast<double>(width) / plotWidth, static_cast<double>(height) / plotHeight);
    const double zoom = 100.0 / s;
    // The distance between the centres is measured at 100 percent; dividing by s scales it to the
    // new zoom.
    const double horiz = (plotWidth / 2 - (minX + width / 2)) / s;
    const double vert = (plotHeight / 2 - (minY + height / 2)) / s;
    constexpr double intMax = std::numeric_limits<int>::max();
    // Written as a negated "less than" so that NaN, which fails every comparison, is refused too.
    // Casting such a value or one beyond the int range would be undefined.
    if (!(std::fabs(zoom) < intMax && std::fabs(horiz) < intMax && std::fabs(vert) < intMax))
        return false;
    // Cutting the fraction off rounds the zoom down, so rounding cannot make the box larger than
    // the plot.
    fit.zoom = static_cast<int>(zoom);
    fit.horizOffset = static_cast<int>(horiz);
    fit.vertOffset = static_cast<int>(vert);
    return true;
}

} // namespace fennic3d::view

namespace {

using fennic3d::view::AngleFromChart;
using fennic3d::view::AngleToChart;

// Cuts toward zero: 90.25 becomes 90 and -7.5 becomes -7.
int Trunc(double v) {
    return static_cast<int>(std::trunc(v));
}

// Room an axis takes beside the plot: its ticks and its widest label.
int AxisRoom(TChartAxis* axis) {
    // No axis takes no room.
    return axis ? axis->TickLength + axis->MaxLabelsWidth() : 0;
}

// The depth axis' room beside the plot: its labels and, beside them, its
// title ("t in s"), which a fit without it would push out of the chart.
int DepthAxisRoom(TChart* chart) {
    TChartAxis* axis = chart->DepthAxis();
    int room = AxisRoom(axis);
    const TChartAxisTitle& title = axis->Title();
    // A hidden or empty title takes no room, so the labels' room alone is returned.
    if (axis->Visible() && title.Visible && !title.Caption.IsEmpty()) {
        TCanvas& canvas = *chart->Canvas();
        // The text is measured with the title's font, set on the chart's own canvas for the
        // moment. The old font must be put back, or later text on that canvas would come out in
        // the title's font.
        const TFont saved = canvas.Font;
        canvas.Font = title.Font;
        // The leading space is measured along with the caption and gives a small gap to the
        // labels.
        room += canvas.TextWidth(" " + title.Caption);
        canvas.Font = saved;
    }
    return room;
}

} // namespace

// The chart objects are taken here and not in Init, so the window must have created its chart
// frame before this one. Otherwise chart_ stays null and the methods that need it return early.
TChartView_Fyx3D::TChartView_Fyx3D(TComponent* AOwner) : TFrame(AOwner) {
    window_ = dynamic_cast<TForm_Fennic3D*>(AOwner);
    if (window_)
        chartFrame_ = dynamic_cast<TFrame_Chart*>(window_->chartFrame);
    if (chartFrame_) {
        chart_ = chartFrame_->Chart;
        series_ = chartFrame_->Series;
    }
    CreateParts();
}

void TChartView_Fyx3D::CreateParts() {
    SetName("ChartView_Fyx3D");
    SetBounds(0, 0, 492, 162);
    GroupBox_Pos = PlaceControl<TGroupBox>(this, this, "GroupBox_Pos", 4, 0, 250, 158, " Lage ");
    // Each rotation spinner lies on its ellipse, which fills a panel of
    // their own as its background.
    Panel_RotHor = PlaceControl<TPanel>(this, GroupBox_Pos, "Panel_RotHor", 8, 16, 110, 40);
    Panel_RotHor->BevelOuter = bvNone;
    Shape_RotHor = PlaceControl<TShape>(this, Panel_RotHor, "Shape_RotHor", 0, 0, 110, 40);
    Shape_RotHor->SetAlign(alClient);
    Shape_RotHor->Shape = stEllipse;
    Shape_RotHor->Pen.Color = clNavy;
    Panel_RotVert = PlaceControl<TPanel>(this, GroupBox_Pos, "Panel_RotVert", 126, 16, 40, 110);
    Panel_RotVert->BevelOuter = bvNone;
    Shape_RotVert = PlaceControl<TShape>(this, Panel_RotVert, "Shape_RotVert", 0, 0, 40, 110);
    Shape_RotVert->SetAlign(alClient);
    Shape_RotVert->Shape = stEllipse;
    Shape_RotVert->Pen.Color = clNavy;
    VrSpinner_RotHor =
        PlaceControl<TVrSpinner>(this, Panel_RotHor, "VrSpinner_RotHor", 6, 10, 98, 20);
    VrSpinner_RotHor->Orientation = voHorizontal;
    VrNumEdit_HorAngle =
        PlaceControl<VrNumEdit>(this, GroupBox_Pos, "VrNumEdit_HorAngle", 38, 60, 50, 21);
    // The outer two arguments are the limits which Init sets again by name: 80 and -80 here, 0 and
    // -90 for the elevation.
    VrNumEdit_HorAngle->SetupValues(80, 0, -80);
    VrSpinner_RotVert =
        PlaceControl<TVrSpinner>(this, Panel_RotVert, "VrSpinner_RotVert", 10, 6, 20, 98);
    VrNumEdit_VertAngle =
        PlaceControl<VrNumEdit>(this, GroupBox_Pos, "VrNumEdit_VertAngle", 170, 60, 50, 21);
    VrNumEdit_VertAngle->SetupValues(0, 0, -90);
    Panel1 = PlaceControl<TPanel>(this, GroupBox_Pos, "Panel1", 8, 96, 110, 24);
    Panel1->BevelOuter = bvNone;
    VrSpinner_MoveHor = PlaceControl<TVrSpinner>(this, Panel1, "VrSpinner_MoveHor", 0, 0, 110, 24);
    VrSpinner_MoveHor->SetAlign(alClient);
    VrSpinner_MoveHor->Orientation = voHorizontal;
    // The field lies on the spinner that fills the panel. From 30 to 80 of 110 pixels, it leaves
    // 30 free at either end for clicks.
    VrNumEdit_HorTrans = PlaceControl<VrNumEdit>(this, Panel1, "VrNumEdit_HorTrans", 30, 2, 50, 20);
    VrNumEdit_HorTrans->SetupValues(9999, 0, -9999);
    Panel2 = PlaceControl<TPanel>(this, GroupBox_Pos, "Panel2", 190, 86, 50, 66);
    Panel2->BevelOuter = bvNone;
    VrSpinner_MoveVert = PlaceControl<TVrSpinner>(this, Panel2, "VrSpinner_MoveVert", 0, 0, 50, 66);
    VrSpinner_MoveVert->SetAlign(alClient);
    VrNumEdit_VertTrans =
        PlaceControl<VrNumEdit>(this, Panel2, "VrNumEdit_VertTrans", 2, 23, 46, 20);
    VrNumEdit_VertTrans->SetupValues(9999, 0, -9999);

    GroupBox1 = PlaceControl<TGroupBox>(this, this, "GroupBox1", 260, 0, 228, 48, " 3D-Tiefe ");
    BitBtn_Less3D = PlaceControl<TBitBtn>(this, GroupBox1, "BitBtn_Less3D", 8, 18, 30, 24);
    VrNumEdit_3DDepth =
        PlaceControl<VrNumEdit>(this, GroupBox1, "VrNumEdit_3DDepth", 44, 20, 60, 21);
    VrNumEdit_3DDepth->SetupValues(100, 35, 5);
    BitBtn_More3D = PlaceControl<TBitBtn>(this, GroupBox1, "BitBtn_More3D", 110, 18, 30, 24);

    GroupBox2 = PlaceControl<TGroupBox>(this, this, "GroupBox2", 260, 52, 228, 76, " Zoom ");
    BitBtn_ZoomOut = PlaceControl<TBitBtn>(this, GroupBox2, "BitBtn_ZoomOut", 8, 18, 30, 24);
    VrNumEdit_Zoom = PlaceControl<VrNumEdit>(this, GroupBox2, "VrNumEdit_Zoom", 44, 20, 60, 21);
    VrNumEdit_Zoom->SetupValues(2000, 100, 50);
    BitBtn_ZoomIn = PlaceControl<TBitBtn>(this, GroupBox2, "BitBtn_ZoomIn", 110, 18, 30, 24);
    Button_ZoomFit =
        PlaceControl<TButton>(this, GroupBox2, "Button_ZoomFit", 148, 18, 72, 24, "AutoZoom");
    CheckBox_AutoFit =
        PlaceControl<TCheckBox>(this, GroupBox2, "CheckBox_AutoFit", 8, 50, 120, 17, "AutoFit");
    // Hidden, yet its state still decides whether FitToWindow(false) does anything.
    CheckBox_AutoFit->SetVisible(false);

    // Wired once all controls exist, since a handler reaches several of them: a rotation step
    // writes the angle field and then reads CheckBox_AutoFit.
    VrSpinner_RotHor->OnDownClick = [this](TObject* s) { VrSpinner_RotHorDownClick(s); };
    VrSpinner_RotHor->OnUpClick = [this](TObject* s) { VrSpinner_RotHorUpClick(s); };
    VrNumEdit_HorAngle->OnExit = [this](TObject* s) { VrNumEdit_HorAngleExit(s); };
    VrSpinner_RotVert->OnUpClick = [this](TObject* s) { VrSpinner_RotVertUpClick(s); };
    VrSpinner_RotVert->OnDownClick = [this](TObject* s) { VrSpinner_RotVertDownClick(s); };
    VrNumEdit_VertAngle->OnExit = [this](TObject* s) { VrNumEdit_VertAngleExit(s); };
    VrSpinner_MoveHor->OnDownClick = [this](TObject* s) { VrSpinner_MoveHorDownClick(s); };
    VrSpinner_MoveHor->OnUpClick = [this](TObject* s) { VrSpinner_MoveHorUpClick(s); };
    VrNumEdit_HorTrans->OnExit = [this](TObject* s) { VrNumEdit_HorTransExit(s); };
    VrSpinner_MoveVert->OnDownClick = [this](TObject* s) { VrSpinner_MoveVertDownClick(s); };
    VrSpinner_MoveVert->OnUpClick = [this](TObject* s) { VrSpinner_MoveVertUpClick(s); };
    VrNumEdit_VertTrans->OnExit = [this](TObject* s) { VrNumEdit_VertTransExit(s); };
    BitBtn_Less3D->OnClick = [this](TObject* s) { BitBtn_Less3DClick(s); };
    VrNumEdit_3DDepth->OnExit = [this](TObject* s) { VrNumEdit_3DDepthExit(s); };
    BitBtn_More3D->OnClick = [this](TObject* s) { BitBtn_More3DClick(s); };
    BitBtn_ZoomOut->OnClick = [this](TObject* s) { BitBtn_ZoomOutClick(s); };
    VrNumEdit_Zoom->OnExit = [this](TObject* s) { VrNumEdit_ZoomExit(s); };
    BitBtn_ZoomIn->OnClick = [this](TObject* s) { BitBtn_ZoomInClick(s); };
    Button_ZoomFit->OnClick = [this](TObject* s) { Button_ZoomFitClick(s); };
    CheckBox_AutoFit->OnClick = [this](TObject* s) { CheckBox_AutoFitClick(s); };
    SetButtonGlyph(BitBtn_Less3D, bgLessDepth);
    SetButtonGlyph(BitBtn_More3D, bgMoreDepth);
    SetZoomGlyphs(BitBtn_ZoomIn, BitBtn_ZoomOut);
}

// Sets the starting view of -20 degrees both ways and 35 percent depth, then fits it. The settings
// frame's Init comes after this one, as it asks this frame for a fit.
void TChartView_Fyx3D::Init() {
    TranslateComponent(this, Analyzer3DDomain);
    VrNumEdit_HorAngle->SetMinValue(-80);
    VrNumEdit_HorAngle->SetMaxValue(80);
    VrNumEdit_HorAngle->SetValue(-20);
    VrNumEdit_VertAngle->SetMinValue(-90);
    VrNumEdit_VertAngle->SetMaxValue(0);
    VrNumEdit_VertAngle->SetValue(-20);
    VrNumEdit_3DDepth->SetValue(35);
    if (chart_) {
        // The angle of -20 reaches the chart as 340.
        chart_->View3DOptions.Rotation = Trunc(AngleToChart(VrNumEdit_HorAngle->Value()));
        chart_->View3DOptions.Elevation = Trunc(AngleToChart(VrNumEdit_VertAngle->Value()));
        chart_->Chart3DPercent = 35;
    }
    // Steps of zero change no angle or depth. They take the chart's values back through the
    // fields, and RotateBy also puts the amplitude axis on its side.
    RotateBy(0);
    ElevateBy(0);
    ChangeDepthBy(0);
    VrSpinner_RotHor->SetColor(clBtnFace);
    // Comes last because angles, depth and the side of the axis all change the box to be fitted.
    FitSetUpView();
}

void TChartView_Fyx3D::FitSetUpView() {
    FitToWindow(true);
    if (chart_) {
        // Replaces the vertical offset the fit has found; zoom and horizontal offset stay as
        // fitted.
        chart_->View3DOptions.VertOffset = -50;
        const auto& view = chart_->View3DOptions;
        // Recorded after the change above, because FollowChartSize compares these numbers with the
        // chart's. Recording the fitted offset instead would make the untouched view look moved.
        setUpView_ = {view.Zoom, view.HorizOffset, view.VertOffset};
    }
    // The fit showed its own vertical offset in the field, so the fields are filled again.
    ShowTranslation();
    ShowZoom();
}

void TChartView_Fyx3D::FollowChartSize() {
    // Without a remembered view there is nothing to follow: either none was set up yet or it was
    // dropped below.
    if (!chart_ || !setUpView_)
        return;
    const auto& view = chart_->View3DOptions;
    // Zoom and offsets are compared, the angles are not, so a view that was only rotated is still
    // fitted again. A single horizontal step of 10 pixels at zoom 100 changes the offset by 10 and
    // ends the following.
    if (view.Zoom != setUpView_->zoom || view.HorizOffset != setUpView_->horiz ||
        view.VertOffset != setUpView_->vert) {
        // Zoomed or moved by the user: the view stays his from now on.
        setUpView_.reset();
        return;
    }
    FitSetUpView();
}

// ---------------------------------------------------------------- steps

void TChartView_Fyx3D::RotateBy(double degrees) {
    if (!chart_)
        return;
    // The chart gets the number the field holds, not the raw sum, so both agree. From 350 a step
    // of 10 gives 360, shown as 0 and stored as 360; the next gives 370, shown and stored as 10.
    VrNumEdit_HorAngle->SetValue(AngleFromChart(degrees + chart_->View3DOptions.Rotation));
    chart_->View3DOptions.Rotation = Trunc(AngleToChart(VrNumEdit_HorAngle->Value()));
    // Must come between the new angle and the fit: it reads the angle field, and the fit leaves
    // room for whichever amplitude axis is visible.
    PlaceAmplitudeAxis();
    FitToWindow(false);
}

void TChartView_Fyx3D::ElevateBy(double degrees) {
    if (!chart_)
        return;
    // Works like RotateBy: from 340 a step of 10 gives 350, shown as -10. The amplitude axis stays
    // put, as its side depends on the horizontal angle alone.
    VrNumEdit_VertAngle->SetValue(AngleFromChart(degrees + chart_->View3DOptions.Elevation));
    chart_->View3DOptions.Elevation = Trunc(AngleToChart(VrNumEdit_VertAngle->Value()));
    FitToWindow(false);
}

void TChartView_Fyx3D::ChangeDepthBy(double percent) {
    if (!chart_)
        return;
    // The field takes the sum and the chart the field's value, cut to whole percent. Depth moves
    // the back face, so a fit follows.
    VrNumEdit_3DDepth->SetValue(percent + chart_->Chart3DPercent);
    chart_->Chart3DPercent = Trunc(VrNumEdit_3DDepth->Value());
    FitToWindow(false);
}

void TChartView_Fyx3D::MoveHorizontal(double pixels) {
    if (!chart_)
        return;
    auto& view = chart_->View3DOptions;
    // The step is given for zoom 100 and grows with the zoom, so that the picture moves by the
    // same share of its size: 10 pixels at zoom 200 change an offset of 5 to 25. No fit follows,
    // because it would centre the picture again and undo the move.
    VrNumEdit_HorTrans->SetValue(pixels * view.Zoom * 0.01 + view.HorizOffset);
    view.HorizOffset = Trunc(VrNumEdit_HorTrans->Value());
}

void TChartView_Fyx3D::MoveVertical(double pixels) {
    if (!chart_)
        return;
    auto& view = chart_->View3DOptions;
    VrNumEdit_VertTrans->SetValue(pixels * view.Zoom * 0.01 + view.VertOffset);
    view.VertOffset = Trunc(VrNumEdit_VertTrans->Value());
}

// For a rotation that was changed on the chart itself: the fields take the angles, and the chart
// gets them back cut to integers and in its own range. Zoom and offsets stay as they are.
void TChartView_Fyx3D::TakeRotationFromChart() {
    if (!chart_)
        return;
    auto& view = chart_->View3DOptions;
    VrNumEdit_HorAngle->SetValue(AngleFromChart(view.Rotation));
    view.Rotation = Trunc(AngleToChart(VrNumEdit_HorAngle->Value()));
    // Needs the angle field filled just above, since the side is chosen from that field and not
    // from the chart.
    PlaceAmplitudeAxis();
    VrNumEdit_VertAngle->SetValue(AngleFromChart(view.Elevation));
    view.Elevation = Trunc(AngleToChart(VrNumEdit_VertAngle->Value()));
}

void TChartView_Fyx3D::ShowZoom() {
    if (chart_)
        VrNumEdit_Zoom->SetValue(chart_->View3DOptions.Zoom);
}

void TChartView_Fyx3D::ShowTranslation() {
    if (!chart_)
        return;
    // Fills the fields from the chart and writes nothing back, so they also show offsets set by a
    // fit.
    VrNumEdit_HorTrans->SetValue(chart_->View3DOptions.HorizOffset);
    VrNumEdit_VertTrans->SetValue(chart_->View3DOptions.VertOffset);
}

void TChartView_Fyx3D::PlaceAmplitudeAxis() {
    if (!chart_)
        return;
    // One amplitude axis is visible at a time: -20 and 0 give the left one, 10 the right one.
    const bool left = VrNumEdit_HorAngle->Value() <= 0;
    chart_->LeftAxis()->SetVisible(left);
    chart_->RightAxis()->SetVisible(!left);
    // The series must move with the axis, or it would be scaled by the hidden one.
    if (series_)
        series_->SetVertAxis(left ? aLeftAxis : aRightAxis);
    chart_->DepthAxis()->Ticks.Visible = left;
}

// ---------------------------------------------------------------- fit

std::array<TPoint, 4> TChartView_Fyx3D::CornerPoints(int z) const {
    // Projects the corners of the plot at depth z to screen points, widened by the room for
    // labels: left top, right top, right bottom, left bottom. Without a chart they are all zero.
    std::array<TPoint, 4> corners{};
    if (!chart_)
        return corners;
    TChartAxis* frequency = chart_->BottomAxis();
    TChartAxis* amplitude = chart_->LeftAxis();
    int left = frequency->CalcPosValue(frequency->Minimum());
    int right = frequency->CalcPosValue(frequency->Maximum());
    const int bottom = amplitude->CalcPosValue(amplitude->Minimum());
    const int top = amplitude->CalcPosValue(amplitude->Maximum());
    const double angle = VrNumEdit_HorAngle->Value();
    const int depthRoom = DepthAxisRoom(chart_);
    // The depth axis' room goes to the side away from the amplitude axis: right for angles up to
    // 0, left above.
    if (angle <= 0)
        right += depthRoom;
    else
        left -= depthRoom;
    // The amplitude labels widen the front face only; the back face gets just the depth axis'
    // room.
    if (z == 0) {
        TChartAxis* leftAxis = chart_->LeftAxis();
        TChartAxis* rightAxis = chart_->RightAxis();
        // A hidden axis or one without labels adds nothing. The right axis gets 10 pixels more
        // below 10 degrees: with ticks of 4 and labels of 30, the room is 44 at 5 degrees and 34
        // at 20.
        if (leftAxis->Visible() && leftAxis->Labels())
            left -= AxisRoom(leftAxis);
        else if (rightAxis->Visible() && rightAxis->Labels())
            right += AxisRoom(rightAxis) + (angle < 10 ? 10 : 0);
    }
    // The room is added before the projection, so it turns and tilts together with the plot.
    corners[0] = chart_->Calculate3DPosition(left, top, z);
    corners[1] = chart_->Calculate3DPosition(right, top, z);
    corners[2] = chart_->Calculate3DPosition(right, bottom, z);
    corners[3] = chart_->Calculate3DPosition(left, bottom, z);
    return corners;
}

void TChartView_Fyx3D::FitToWindow(bool force) {
    // With force the fit runs in any case, as for the AutoZoom button and the starting view; other
    // callers depend on the AutoFit box.
    if (!chart_ || !(force || CheckBox_AutoFit->Checked()))
        return;
    auto& view = chart_->View3DOptions;
    // Kept to restore the view if no fit can be found.
    const int zoom = view.Zoom;
    const int horiz = view.HorizOffset;
    const int vert = view.VertOffset;
    // FitBox returns absolute values, so the corners must be measured at zoom 100 without offsets.
    // Measured in the present view, its zoom and shift would distort the result.
    view.Zoom = 100;
    view.HorizOffset = 0;
    view.VertOffset = 0;
    // The layout has to be brought up to date with the neutral view first, because the plot
    // rectangle and the axis positions are read right after.
    chart_->Changed();
    chart_->EnsureLayout();
    const TRect plot = chart_->ChartRect();
    std::array<TPoint, 8> points{};
    // The front face lies at 0 and the back face at the chart's 3D width; together they give the
    // eight corners of the box.
    const auto front = CornerPoints(0);
    const auto back = CornerPoints(chart_->Width3D());
    std::copy(front.begin(), front.end(), points.begin());
    std::copy(back.begin(), back.end(), points.begin() + 4);
    // Relative to the plot's corner: the view zooms about the plot's centre,
    // so the box's centre then goes to the plot's centre.
    for (TPoint& point : points) {
        point.X -= plot.Left;
        point.Y -= plot.Top;
    }
    fennic3d::view::ViewFitT fit;
    if (!fennic3d::view::FitBox(plot, points.data(), static_cast<int>(points.size()), fit)) {
        view.Zoom = zoom;
        view.HorizOffset = horiz;
        view.VertOffset = vert;
        return;
    }
    view.Zoom = fit.zoom;
    view.HorizOffset = fit.horizOffset;
    view.VertOffset = fit.vertOffset;
    // The chart was set directly, so the fields must be brought into line; WriteConfig stores
    // their texts.
    ShowZoom();
    ShowTranslation();
}

// ---------------------------------------------------------------- handlers

void TChartView_Fyx3D::VrSpinner_RotHorDownClick(TObject*) {
    // The down side of this spinner adds to the angle and the up side subtracts. The vertical
    // rotation spinner works the other way round.
    RotateBy(10);
}
void TChartView_Fyx3D::VrSpinner_RotHorUpClick(TObject*) {
    RotateBy(-10);
}
void TChartView_Fyx3D::VrSpinner_RotVertUpClick(TObject*) {
    ElevateBy(10);
}
void TChartView_Fyx3D::VrSpinner_RotVertDownClick(TObject*) {
    ElevateBy(-10);
}
void TChartView_Fyx3D::VrSpinner_MoveHorDownClick(TObject*) {
    MoveHorizontal(10);
}
void TChartView_Fyx3D::VrSpinner_MoveHorUpClick(TObject*) {
    MoveHorizontal(-10);
}
void TChartView_Fyx3D::VrSpinner_MoveVertDownClick(TObject*) {
    MoveVertical(10);
}
void TChartView_Fyx3D::VrSpinner_MoveVertUpClick(TObject*) {
    MoveVertical(-10);
}
void TChartView_Fyx3D::BitBtn_Less3DClick(TObject*) {
    ChangeDepthBy(-5);
}
void TChartView_Fyx3D::BitBtn_More3DClick(TObject*) {
    ChangeDepthBy(5);
}

void TChartView_Fyx3D::BitBtn_ZoomOutClick(TObject*) {
    if (!chart_)
        return;
    // Steps start from the chart's zoom and shrink with it: 100 goes to 95, then 90.25 is cut to
    // 90.
    VrNumEdit_Zoom->SetValue(chart_->View3DOptions.Zoom * 0.95);
    chart_->View3DOptions.Zoom = Trunc(VrNumEdit_Zoom->Value());
    if (chartFrame_)
        chartFrame_->Rebuild();
}

void TChartView_Fyx3D::BitBtn_ZoomInClick(TObject*) {
    if (!chart_)
        return;
    // A step in does not exactly undo a step out: 100 goes out to 95 and back in to 99.75, cut to
    // 99.
    VrNumEdit_Zoom->SetValue(chart_->View3DOptions.Zoom * 1.05);
    chart_->View3DOptions.Zoom = Trunc(VrNumEdit_Zoom->Value());
    if (chartFrame_)
        chartFrame_->Rebuild();
}

void TChartView_Fyx3D::Button_ZoomFitClick(TObject*) {
    FitToWindow(true);
}

void TChartView_Fyx3D::CheckBox_AutoFitClick(TObject*) {
    // Checking the box fits at once; unchecking it leaves the view as it stands.
    if (CheckBox_AutoFit->Checked())
        FitToWindow(false);
}

void TChartView_Fyx3D::VrNumEdit_HorAngleExit(TObject*) {
    if (!chart_)
        return;
    // A typed angle takes the same order as in RotateBy: chart, axis side, fit. The chart frame is
    // then rebuilt.
    chart_->View3DOptions.Rotation = Trunc(AngleToChart(VrNumEdit_HorAngle->Value()));
    PlaceAmplitudeAxis();
    FitToWindow(false);
    if (chartFrame_)
        chartFrame_->Rebuild();
}

void TChartView_Fyx3D::VrNumEdit_VertAngleExit(TObject*) {
    if (!chart_)
        return;
    chart_->View3DOptions.Elevation = Trunc(AngleToChart(VrNumEdit_VertAngle->Value()));
    FitToWindow(false);
}

void TChartView_Fyx3D::VrNumEdit_3DDepthExit(TObject*) {
    if (!chart_)
        return;
    chart_->Chart3DPercent = Trunc(VrNumEdit_3DDepth->Value());
    FitToWindow(false);
}

void TChartView_Fyx3D::VrNumEdit_ZoomExit(TObject*) {
    // Goes to the chart without a fit, which would replace the typed zoom at once.
    if (chart_)
        chart_->View3DOptions.Zoom = Trunc(VrNumEdit_Zoom->Value());
}

void TChartView_Fyx3D::VrNumEdit_HorTransExit(TObject*) {
    if (chart_)
        chart_->View3DOptions.HorizOffset = Trunc(VrNumEdit_HorTrans->Value());
}

void TChartView_Fyx3D::VrNumEdit_VertTransExit(TObject*) {
    if (chart_)
        chart_->View3DOptions.VertOffset = Trunc(VrNumEdit_VertTrans->Value());
}

// ---------------------------------------------------------------- keys

void TChartView_Fyx3D::WriteConfig(TStringList* lines) const {
    // Stores the texts of the fields, not the chart's numbers, so the fields must be up to date;
    // ShowZoom and ShowTranslation see to that after a fit.
    if (!lines)
        return;
    lines->Add("VertAngle=" + VrNumEdit_VertAngle->Text());
    lines->Add("VertTrans=" + VrNumEdit_VertTrans->Text());
    lines->Add("HorAngle=" + VrNumEdit_HorAngle->Text());
    lines->Add("HorTrans=" + VrNumEdit_HorTrans->Text());
    lines->Add("3DZoom=" + VrNumEdit_Zoom->Text());
    lines->Add("3DDepth=" + VrNumEdit_3DDepth->Text());
}

// Each key falls back to the field's present value, and the exit handler then carries the field to
// the chart as if it had been typed. With AutoFit checked, the angle and depth handlers fit again;
// as depth comes last, the fit then replaces the stored zoom and offsets.
void TChartView_Fyx3D::ReadConfig(ConfigIOT& reader) {
    VrNumEdit_VertAngle->SetValue(reader.Read("VertAngle", VrNumEdit_VertAngle->Value()));
    VrNumEdit_VertAngleExit(VrNumEdit_VertAngle);
    VrNumEdit_VertTrans->SetValue(reader.Read("VertTrans", VrNumEdit_VertTrans->Value()));
    VrNumEdit_VertTransExit(VrNumEdit_VertTrans);
    VrNumEdit_HorAngle->SetValue(reader.Read("HorAngle", VrNumEdit_HorAngle->Value()));
    // Also picks the side of the amplitude axis and rebuilds the chart frame, so a stored angle of
    // 30 brings up the right axis.
    VrNumEdit_HorAngleExit(VrNumEdit_HorAngle);
    VrNumEdit_HorTrans->SetValue(reader.Read("HorTrans", VrNumEdit_HorTrans->Value()));
    VrNumEdit_HorTransExit(VrNumEdit_HorTrans);
    VrNumEdit_Zoom->SetValue(reader.Read("3DZoom", VrNumEdit_Zoom->Value()));
    // A stored zoom that differs from the remembered starting view makes FollowChartSize leave the
    // view alone at its next call.
    VrNumEdit_ZoomExit(VrNumEdit_Zoom);
    VrNumEdit_3DDepth->SetValue(reader.Read("3DDepth", VrNumEdit_3DDepth->Value()));
    VrNumEdit_3DDepthExit(VrNumEdit_3DDepth);
}
