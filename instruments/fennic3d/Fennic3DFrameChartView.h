// The 3D view page of the analyzer with 3D views: rotation, elevation,
// translation, zoom and depth of the waterfall chart's view, and the fit of
// the whole waterfall into the chart. Every setting lives in the chart; the
// edits mirror it and keep typed or stored values within their limits.
#pragma once

#include "Buttons.h"
#include "Controls.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "Vr.h"
#include "VrExtra.h"

#include <array>
#include <optional>

class ConfigIOT;
class TChart;
class TWaterFallSeries;
class TForm_Fennic3D;
class TFrame_Chart;
class TStringList;

// Signed angles of the edits against the chart's whole degrees 0 to 360.
namespace fennic3d::view {
// The chart's angle as the edit shows it: above 180 counts backwards.
double AngleFromChart(double a);
// The edit's angle for the chart: 0 and below count from 360.
double AngleToChart(double e);

// Zoom and offsets that put a box of projected points into the plotting
// rectangle, centred; the points are taken at zoom 100 and offsets 0,
// relative to the rectangle's top-left corner.
struct ViewFitT {
    int zoom = 100;
    int horizOffset = 0;
    int vertOffset = 0;
};
// Over the points' bounding box: s = the larger of its width and height per
// the rectangle's; zoom = trunc(100 / s) and the offsets move the box centre
// to the rectangle centre (in units of s). False, and no fit, when the
// rectangle or the box has zero width or height, or nothing is finite.
bool FitBox(const TRect& plot, const TPoint* points, int count, ViewFitT& fit);
} // namespace fennic3d::view

class TChartView_Fyx3D : public TFrame {
public:
    // Takes the window from the owner and the window's chart frame, which
    // must exist by then.
    explicit TChartView_Fyx3D(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TChartView_Fyx3D"; }

    void Init();

    static double AngleFromChart(double a) { return fennic3d::view::AngleFromChart(a); }
    static double AngleToChart(double e) { return fennic3d::view::AngleToChart(e); }

    // Steps of the spinners and buttons.
    void RotateBy(double degrees);
    void ElevateBy(double degrees);
    void ChangeDepthBy(double percent);
    // Pixels at zoom 100; scaled with the zoom.
    void MoveHorizontal(double pixels);
    void MoveVertical(double pixels);

    // After a rotation with the mouse: the angles back within the edits'
    // limits.
    void TakeRotationFromChart();
    void ShowZoom();
    void ShowTranslation();
    // Amplitude axis on the left for angles up to 0, else on the right.
    void PlaceAmplitudeAxis();
    // Zoom and offsets that fit the waterfall into the chart; only with
    // force or "AutoFit" ticked.
    void FitToWindow(bool force);
    // The chart has a new size: a view still as the set-up's fit left it is
    // fitted again for the size the waterfall is shown at (the set-up runs
    // before the window has its size); a view the user zoomed or moved is
    // left alone.
    void FollowChartSize();
    // The data rectangle at depth z in screen pixels with room for the
    // labels (the front one also for the amplitude axis'), as four corners
    // projected with the current view.
    std::array<TPoint, 4> CornerPoints(int z) const;

    void WriteConfig(TStringList* lines) const;
    void ReadConfig(ConfigIOT& reader);

    // handlers
    void VrSpinner_RotHorDownClick(TObject* Sender);
    void VrSpinner_RotHorUpClick(TObject* Sender);
    void VrNumEdit_HorAngleExit(TObject* Sender);
    void VrSpinner_RotVertUpClick(TObject* Sender);
    void VrSpinner_RotVertDownClick(TObject* Sender);
    void VrNumEdit_VertAngleExit(TObject* Sender);
    void VrSpinner_MoveHorDownClick(TObject* Sender);
    void VrSpinner_MoveHorUpClick(TObject* Sender);
    void VrNumEdit_HorTransExit(TObject* Sender);
    void VrSpinner_MoveVertDownClick(TObject* Sender);
    void VrSpinner_MoveVertUpClick(TObject* Sender);
    void VrNumEdit_VertTransExit(TObject* Sender);
    void BitBtn_Less3DClick(TObject* Sender);
    void VrNumEdit_3DDepthExit(TObject* Sender);
    void BitBtn_More3DClick(TObject* Sender);
    void BitBtn_ZoomOutClick(TObject* Sender);
    void VrNumEdit_ZoomExit(TObject* Sender);
    void BitBtn_ZoomInClick(TObject* Sender);
    void Button_ZoomFitClick(TObject* Sender);
    void CheckBox_AutoFitClick(TObject* Sender);

    // components (owned by the frame)
    TGroupBox* GroupBox_Pos = nullptr;
    TPanel* Panel_RotHor = nullptr;
    TShape* Shape_RotHor = nullptr;
    TPanel* Panel_RotVert = nullptr;
    TShape* Shape_RotVert = nullptr;
    TVrSpinner* VrSpinner_RotHor = nullptr;
    VrNumEdit* VrNumEdit_HorAngle = nullptr;
    TVrSpinner* VrSpinner_RotVert = nullptr;
    VrNumEdit* VrNumEdit_VertAngle = nullptr;
    TPanel* Panel1 = nullptr;
    TVrSpinner* VrSpinner_MoveHor = nullptr;
    VrNumEdit* VrNumEdit_HorTrans = nullptr;
    TPanel* Panel2 = nullptr;
    TVrSpinner* VrSpinner_MoveVert = nullptr;
    VrNumEdit* VrNumEdit_VertTrans = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TBitBtn* BitBtn_Less3D = nullptr;
    VrNumEdit* VrNumEdit_3DDepth = nullptr;
    TBitBtn* BitBtn_More3D = nullptr;
    TGroupBox* GroupBox2 = nullptr;
    TBitBtn* BitBtn_ZoomOut = nullptr;
    VrNumEdit* VrNumEdit_Zoom = nullptr;
    TBitBtn* BitBtn_ZoomIn = nullptr;
    TButton* Button_ZoomFit = nullptr;
    TCheckBox* CheckBox_AutoFit = nullptr;

private:
    void CreateParts();
    // The set-up's fit: the waterfall fitted, then raised by 50 pixels.
    void FitSetUpView();

    // The view the set-up's fit gave, while the user has not changed it.
    struct FittedView {
        int zoom, horiz, vert;
    };
    std::optional<FittedView> setUpView_;
    TForm_Fennic3D* window_ = nullptr;   // not owned
    TFrame_Chart* chartFrame_ = nullptr; // not owned
    TChart* chart_ = nullptr;            // not owned
    TWaterFallSeries* series_ = nullptr; // not owned
};
