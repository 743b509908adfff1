/*
 * Builds the settings page of the 3D waterfall and turns its controls into changes of the chart.
 * The constructor creates the controls and wires the handlers. Init then fetches the chart objects
 * from the window, and until it has run the handlers leave the chart alone. A handler reads its
 * control and writes the state to the chart, or asks the chart frame for a zoom or scroll step.
 * With Sync 2D checked, several of them also pass the change to the 2D side. WriteConfig stores
 * the control states under named keys, and ReadConfig sets them again and replays handlers so that
 * the chart follows.
 */
#include "Fennic3DFrameChartSettings.h"

#include "Chart.h"
#include "Chart3D.h"
#include "Fennic3DForm.h"
#include "Fennic3DFrameChart.h"
#include "Fennic3DFrameChartView.h"
#include "Fennic3DFrameCursor.h"
#include "Inihelper.h"
#include "Translate.h"

#include <algorithm>
#include <cmath>

namespace {

// Cuts toward zero, so 62.5 becomes 62. The value must fit an int, or the cast is undefined.
int Trunc(double v) {
    return static_cast<int>(std::trunc(v));
}

// Gives the text WriteConfig stores for a check box; ReadConfig reads the same keys back with a
// bool as the default.
UnicodeString Flag(const TCheckBox* box) {
    return box->Checked() ? "1" : "0";
}

} // namespace

// The cast gives null if the owner is not the analyzer form. The code below tests window_ before
// each use, so the frame then still works as a plain set of controls.
TChartSettings_Fyx3D::TChartSettings_Fyx3D(TComponent* AOwner) : TFrame(AOwner) {
    window_ = dynamic_cast<TForm_Fennic3D*>(AOwner);
    CreateParts();
}

void TChartSettings_Fyx3D::CreateParts() {
    SetName("ChartSettings_Fyx3D");
    SetBounds(0, 0, 492, 162);
    Label_YHeader = PlaceControl<TLabel>(this, this, "Label_YHeader", 8, 4, 120, 15, " Y-Achse  ");
    CheckBox_yGrid_on =
        PlaceControl<TCheckBox>(this, this, "CheckBox_yGrid_on", 8, 24, 120, 17, "Gitter ein");
    // Set before the handlers are wired further down, so it cannot run CheckBox_yGrid_onClick
    // while later controls are still null.
    CheckBox_yGrid_on->SetChecked(true);
    CheckBox_YGridFine =
        PlaceControl<TCheckBox>(this, this, "CheckBox_YGridFine", 8, 44, 120, 17, "Gitter fein");
    CheckBox_YLockAutoscale = PlaceControl<TCheckBox>(this, this, "CheckBox_YLockAutoscale", 8, 64,
                                                      120, 17, "Autoskalierung");
    CheckBox_yLogAxis =
        PlaceControl<TCheckBox>(this, this, "CheckBox_yLogAxis", 8, 84, 120, 17, "Log Amplitude");
    BitBtn_YZoomIn =
        PlaceControl<TBitBtn>(this, this, "BitBtn_YZoomIn", 136, 24, 80, 24, "Spreizen");
    BitBtn_YZoomOut =
        PlaceControl<TBitBtn>(this, this, "BitBtn_YZoomOut", 136, 52, 80, 24, "Stauchen");
    VrSpinner_Y = PlaceControl<TVrSpinner>(this, this, "VrSpinner_Y", 222, 24, 20, 52);
    Label1 = PlaceControl<TLabel>(this, this, "Label1", 136, 88, 30, 15, "Höhe");
    VrNumEdit_yHeight = PlaceControl<VrNumEdit>(this, this, "VrNumEdit_yHeight", 170, 84, 44, 21);
    VrNumEdit_yHeight->SetupValues(100, 50, 20);
    Label2 = PlaceControl<TLabel>(this, this, "Label2", 218, 88, 16, 15, "%");
    Label_Time = PlaceControl<TLabel>(this, this, "Label_Time", 252, 4, 120, 15, " Frequenzachse ");
    BitBtn_fZoomOut =
        PlaceControl<TBitBtn>(this, this, "BitBtn_fZoomOut", 252, 24, 110, 24, "Kurve stauchen");
    BitBtn_fZoomIn =
        PlaceControl<TBitBtn>(this, this, "BitBtn_fZoomIn", 366, 24, 110, 24, "Kurve spreizen");
    VrSpinner_f = PlaceControl<TVrSpinner>(this, this, "VrSpinner_f", 252, 54, 110, 20);
    VrSpinner_f->Orientation = voHorizontal;
    GroupBox2 = PlaceControl<TGroupBox>(this, this, "GroupBox2", 252, 80, 232, 60, " Füllen ");
    // The four fill boxes have GroupBox2 as parent, so their positions count from the group box:
    // 116, 16 for the side wall lies near 368, 96 in the frame.
    CheckBox_Fill =
        PlaceControl<TCheckBox>(this, GroupBox2, "CheckBox_Fill", 8, 16, 100, 17, "Kurve");
    CheckBox_SideWall = PlaceControl<TCheckBox>(this, GroupBox2, "CheckBox_SideWall", 116, 16, 100,
                                                17, "Seitenwand");
    CheckBox_BottomWall =
        PlaceControl<TCheckBox>(this, GroupBox2, "CheckBox_BottomWall", 8, 36, 100, 17, "Boden");
    CheckBox_BackWall =
        PlaceControl<TCheckBox>(this, GroupBox2, "CheckBox_BackWall", 116, 36, 100, 17, "Rückwand");
    CheckBox_Sync2D =
        PlaceControl<TCheckBox>(this, this, "CheckBox_Sync2D", 8, 140, 120, 17, "Sync 2D");

    // Wired last, when every control pointer is set, because handlers read other controls than
    // their own, such as CheckBox_Sync2D. The lambdas hold a bare this, so the controls must not
    // outlive the frame.
    CheckBox_yGrid_on->OnClick = [this](TObject* s) { CheckBox_yGrid_onClick(s); };
    CheckBox_YGridFine->OnClick = [this](TObject* s) { CheckBox_YGridFineClick(s); };
    CheckBox_YLockAutoscale->OnClick = [this](TObject* s) { CheckBox_YLockAutoscaleClick(s); };
    CheckBox_yLogAxis->OnClick = [this](TObject* s) { CheckBox_yLogAxisClick(s); };
    BitBtn_YZoomIn->OnClick = [this](TObject* s) { BitBtn_YZoomInClick(s); };
    BitBtn_YZoomOut->OnClick = [this](TObject* s) { BitBtn_YZoomOutClick(s); };
    VrSpinner_Y->OnUpClick = [this](TObject* s) { VrSpinner_YUpClick(s); };
    VrSpinner_Y->OnDownClick = [this](TObject* s) { VrSpinner_YDownClick(s); };
    VrNumEdit_yHeight->OnExit = [this](TObject* s) { VrNumEdit_yHeightExit(s); };
    BitBtn_fZoomOut->OnClick = [this](TObject* s) { BitBtn_fZoomOutClick(s); };
    BitBtn_fZoomIn->OnClick = [this](TObject* s) { BitBtn_fZoomInClick(s); };
    VrSpinner_f->OnUpClick = [this](TObject* s) { VrSpinner_fUpClick(s); };
    VrSpinner_f->OnDownClick = [this](TObject* s) { VrSpinner_fDownClick(s); };
    CheckBox_Fill->OnClick = [this](TObject* s) { CheckBox_FillClick(s); };
    CheckBox_SideWall->OnClick = [this](TObject* s) { CheckBox_SideWallClick(s); };
    CheckBox_BottomWall->OnClick = [this](TObject* s) { CheckBox_BottomWallClick(s); };
    CheckBox_BackWall->OnClick = [this](TObject* s) { CheckBox_BackWallClick(s); };
    CheckBox_Sync2D->OnClick = [this](TObject* s) { CheckBox_Sync2DClick(s); };
}

// Sets the starting state and pushes it to the chart by calling the handlers directly. That way
// the chart takes a state even where SetChecked finds the box already holding it and nothing
// changes.
void TChartSettings_Fyx3D::Init() {
    TranslateComponent(this, Analyzer3DDomain);
    if (window_) {
        viewFrame_ = window_->chartViewFrame;
        // If the window has another kind of chart frame, or none, chartFrame_, chart_ and series_
        // stay null and the handlers skip their chart work.
        chartFrame_ = dynamic_cast<TFrame_Chart*>(window_->chartFrame);
    }
    if (chartFrame_) {
        chart_ = chartFrame_->Chart;
        series_ = chartFrame_->Series;
    }
    // The frequency grid is switched on once here; ApplyGrid handles the two amplitude axes and
    // leaves this one alone.
    if (chart_)
        chart_->BottomAxis()->Grid.Visible = true;
    ApplyGrid();
    CheckBox_SideWall->SetChecked(false);
    CheckBox_BackWall->SetChecked(false);
    CheckBox_BottomWall->SetChecked(true);
    CheckBox_SideWallClick(CheckBox_SideWall);
    CheckBox_BottomWallClick(CheckBox_BottomWall);
    CheckBox_BackWallClick(CheckBox_BackWall);
    if (chart_)
        chart_->View3DWalls = true;
    // A height of 50 gives a start position of 50. As initialising_ is still true, the handler
    // passes its test for an unchanged value and sets the axes, walls and grid fields even if the
    // left axis already starts there.
    VrNumEdit_yHeight->SetValue(50);
    VrNumEdit_yHeightExit(VrNumEdit_yHeight);
    CheckBox_Fill->SetChecked(true);
    CheckBox_FillClick(CheckBox_Fill);
    CheckBox_Sync2D->SetChecked(true);
    // Cleared last: from now on VrNumEdit_yHeightExit skips a height that changes nothing.
    initialising_ = false;
}

// ---------------------------------------------------------------- grid, fill, walls

void TChartSettings_Fyx3D::ApplyGrid() {
    if (!chart_)
        return;
    const bool on = CheckBox_yGrid_on->Checked();
    // The fine grid needs the main grid. With "Gitter ein" off, the fine lines and minor ticks go
    // too, whatever the state of the fine box.
    const bool fine = on && CheckBox_YGridFine->Checked();
    // Both axes get the same pens although the view frame shows one of them at a time, depending
    // on the rotation. Turning the chart to the other side therefore keeps the grid as set.
    for (TChartAxis* axis : {chart_->LeftAxis(), chart_->RightAxis()}) {
        axis->Grid.Visible = on;
        axis->MinorGrid.Visible = fine;
        axis->MinorTicks.Visible = fine;
    }
    chart_->Changed();
}

void TChartSettings_Fyx3D::CheckBox_yGrid_onClick(TObject*) {
    // The fine box is greyed but keeps its check mark, so the fine grid comes back when the main
    // grid is switched on again.
    CheckBox_YGridFine->SetEnabled(CheckBox_yGrid_on->Checked());
    ApplyGrid();
}

void TChartSettings_Fyx3D::CheckBox_YGridFineClick(TObject*) {
    ApplyGrid();
}

void TChartSettings_Fyx3D::CheckBox_FillClick(TObject*) {
    // The box and the property have opposite senses: checked means filled, so WireFrame is false.
    if (series_)
        series_->WireFrame = !CheckBox_Fill->Checked();
}

void TChartSettings_Fyx3D::CheckBox_SideWallClick(TObject*) {
    if (!chart_)
        return;
    // One box drives both side walls, as the amplitude axis can stand on either side.
    chart_->LeftWall.Visible = CheckBox_SideWall->Checked();
    chart_->RightWall.Visible = CheckBox_SideWall->Checked();
}

void TChartSettings_Fyx3D::CheckBox_BottomWallClick(TObject*) {
    if (chart_)
        chart_->BottomWall.Visible = CheckBox_BottomWall->Checked();
}

void TChartSettings_Fyx3D::CheckBox_BackWallClick(TObject*) {
    if (chart_)
        chart_->BackWall.Visible = CheckBox_BackWall->Checked();
}

// ---------------------------------------------------------------- height

void TChartSettings_Fyx3D::VrNumEdit_yHeightExit(TObject*) {
    if (!chart_)
        return;
    const double h = VrNumEdit_yHeight->Value();
    // The axis gives up the part above its height: a height of 30 gives a start of 70, and 37.5
    // gives 62.5, cut to 62.
    const int a = Trunc(100 - h);
    // Leaving the field without a change must not trigger a new grid and fit. The left axis can
    // stand for the right one, since both are set together below.
    if (a == chart_->LeftAxis()->StartPosition() && !initialising_)
        return;
    chart_->LeftAxis()->SetStartPosition(a);
    chart_->RightAxis()->SetStartPosition(a);
    // The walls start where the axes start; otherwise they would reach past the end of a shortened
    // axis.
    chart_->LeftWall.StartPosition = a;
    chart_->RightWall.StartPosition = a;
    chart_->BackWall.StartPosition = a;
    // One grid field per ten percent of height: 50 gives 5 and 25 gives 2. The lower bound of 1
    // keeps a height under 10 from asking for no field.
    if (chartFrame_)
        chartFrame_->SetAmplitudeGridFields(std::max(1, Trunc(h * 0.1)));
    // The new height changes the box to be fitted, but with false the view frame acts only if its
    // AutoFit box is checked.
    if (viewFrame_)
        viewFrame_->FitToWindow(false);
}

// ---------------------------------------------------------------- amplitude axis

void TChartSettings_Fyx3D::BitBtn_YZoomInClick(TObject*) {
    if (chartFrame_)
        chartFrame_->ZoomAmplitudeIn();
}

void TChartSettings_Fyx3D::BitBtn_YZoomOutClick(TObject*) {
    if (chartFrame_)
        chartFrame_->ZoomAmplitudeOut();
}

void TChartSettings_Fyx3D::VrSpinner_YDownClick(TObject*) {
    if (!chartFrame_)
        return;
    chartFrame_->ScrollAmplitudeDown();
    // The argument is false for an amplitude change; FrequencyStep passes true for a frequency
    // change.
    if (CheckBox_Sync2D->Checked())
        chartFrame_->CopyRangesTo2D(false);
}

void TChartSettings_Fyx3D::VrSpinner_YUpClick(TObject*) {
    if (!chartFrame_)
        return;
    chartFrame_->ScrollAmplitudeUp();
    if (CheckBox_Sync2D->Checked())
        chartFrame_->CopyRangesTo2D(false);
}

void TChartSettings_Fyx3D::CheckBox_yLogAxisClick(TObject*) {
    if (chartFrame_)
        chartFrame_->SetLogAmplitude(CheckBox_yLogAxis->Checked());
    // Passes on the check box states without the ranges. The sync runs after the 3D chart has
    // taken the new scale.
    if (CheckBox_Sync2D->Checked())
        SyncSettingsTo2D(false);
}

void TChartSettings_Fyx3D::CheckBox_YLockAutoscaleClick(TObject*) {
    // Checking the box scales the axis once, now; unchecking it leaves the range as it stands. The
    // 2D side hears of both changes.
    if (CheckBox_YLockAutoscale->Checked() && chartFrame_)
        chartFrame_->AutoScaleAmplitude();
    if (CheckBox_Sync2D->Checked())
        SyncSettingsTo2D(false);
}

// ---------------------------------------------------------------- frequency axis

template <class Step> void TChartSettings_Fyx3D::FrequencyStep(Step step) {
    // Tested here for all four frequency handlers, so their lambdas use chartFrame_ without a test
    // of their own.
    if (!chartFrame_)
        return;
    // Cursor moves caused by the new range must not open the cursor page.
    auto setUpdating = [this](bool on) {
        if (!window_)
            return;
        if (window_->cursor2DFrame)
            window_->cursor2DFrame->updating = on;
        if (window_->cursor3DFrame)
            window_->cursor3DFrame->updating = on;
    };
    setUpdating(true);
    step();
    // Copied before the flags are cleared, so that cursor moves caused by the new 2D range are
    // covered as well.
    if (CheckBox_Sync2D->Checked())
        chartFrame_->CopyRangesTo2D(true);
    // The flags are cleared, not put back to an earlier value, so a step must not itself call
    // FrequencyStep: the inner call would end the cover for the outer one.
    setUpdating(false);
}

void TChartSettings_Fyx3D::BitBtn_fZoomOutClick(TObject*) {
    FrequencyStep([this] { chartFrame_->ZoomFrequencyOut(); });
}

void TChartSettings_Fyx3D::BitBtn_fZoomInClick(TObject*) {
    FrequencyStep([this] { chartFrame_->ZoomFrequencyIn(); });
}

void TChartSettings_Fyx3D::VrSpinner_fDownClick(TObject*) {
    FrequencyStep([this] { chartFrame_->ScrollFrequencyDown(); });
}

void TChartSettings_Fyx3D::VrSpinner_fUpClick(TObject*) {
    FrequencyStep([this] { chartFrame_->ScrollFrequencyUp(); });
}

// ---------------------------------------------------------------- 2D hand-over

void TChartSettings_Fyx3D::CheckBox_Sync2DClick(TObject*) {
    if (window_)
        window_->SetSync2D(CheckBox_Sync2D->Checked());
}

void TChartSettings_Fyx3D::SyncSettingsTo2D(bool withRanges) {
    // A set guard means a hand-over is already running, and this call would be a second round of
    // it.
    if (!window_ || window_->syncGuard)
        return;
    // Setting a window check box can raise that box's own click handler. The guard stays set until
    // the ranges are copied too, so a call coming back here returns at once. Every path after this
    // line must reach the reset, or later hand-overs would do nothing.
    window_->syncGuard = true;
    window_->CheckBox_YLockAutoscale->SetChecked(CheckBox_YLockAutoscale->Checked());
    window_->CheckBox_YGridFine->SetChecked(CheckBox_YGridFine->Checked());
    window_->CheckBox_yLogAxis->SetChecked(CheckBox_yLogAxis->Checked());
    if (withRanges && chartFrame_)
        chartFrame_->CopyRangesTo2D(false);
    window_->syncGuard = false;
}

// ---------------------------------------------------------------- keys

void TChartSettings_Fyx3D::WriteConfig(TStringList* lines) const {
    // The key names must match those in ReadConfig letter by letter, because a key that is not
    // found falls back to the current state there.
    if (!lines)
        return;
    lines->Add("3DYGridOn=" + Flag(CheckBox_yGrid_on));
    lines->Add("3DYGridFine=" + Flag(CheckBox_YGridFine));
    lines->Add("3DYAutoScale=" + Flag(CheckBox_YLockAutoscale));
    lines->Add("3DYLog=" + Flag(CheckBox_yLogAxis));
    // Stores the height as the field shows it, while ReadConfig takes it back as a number.
    lines->Add("3DYHeight=" + VrNumEdit_yHeight->Text());
    lines->Add("3DFillGraph=" + Flag(CheckBox_Fill));
    lines->Add("3DFillSide=" + Flag(CheckBox_SideWall));
    lines->Add("3DFillBottom=" + Flag(CheckBox_BottomWall));
    lines->Add("3DFillBack=" + Flag(CheckBox_BackWall));
    lines->Add("3DSync2D=" + Flag(CheckBox_Sync2D));
}

// Meant to run after Init: before it the chart pointers are null, and the controls would change
// without the chart. Each read has the control's present state as default, so a missing key keeps
// that state.
void TChartSettings_Fyx3D::ReadConfig(ConfigIOT& reader) {
    // Read before the main grid, so that the one handler call below enables the fine box and
    // applies both settings together.
    CheckBox_YGridFine->SetChecked(reader.Read("3DYGridFine", CheckBox_YGridFine->Checked()));
    CheckBox_yGrid_on->SetChecked(reader.Read("3DYGridOn", CheckBox_yGrid_on->Checked()));
    CheckBox_yGrid_onClick(CheckBox_yGrid_on);
    CheckBox_YLockAutoscale->SetChecked(
        reader.Read("3DYAutoScale", CheckBox_YLockAutoscale->Checked()));
    CheckBox_yLogAxis->SetChecked(reader.Read("3DYLog", CheckBox_yLogAxis->Checked()));
    CheckBox_yLogAxisClick(CheckBox_yLogAxis);
    CheckBox_Fill->SetChecked(reader.Read("3DFillGraph", CheckBox_Fill->Checked()));
    CheckBox_FillClick(CheckBox_Fill);
    CheckBox_SideWall->SetChecked(reader.Read("3DFillSide", CheckBox_SideWall->Checked()));
    CheckBox_SideWallClick(CheckBox_SideWall);
    CheckBox_BottomWall->SetChecked(reader.Read("3DFillBottom", CheckBox_BottomWall->Checked()));
    CheckBox_BottomWallClick(CheckBox_BottomWall);
    CheckBox_BackWall->SetChecked(reader.Read("3DFillBack", CheckBox_BackWall->Checked()));
    CheckBox_BackWallClick(CheckBox_BackWall);
    CheckBox_Sync2D->SetChecked(reader.Read("3DSync2D", CheckBox_Sync2D->Checked()));
    VrNumEdit_yHeight->SetValue(reader.Read("3DYHeight", VrNumEdit_yHeight->Value()));
    // Does nothing more if the stored height gives the start position the axis already has.
    VrNumEdit_yHeightExit(VrNumEdit_yHeight);
}
