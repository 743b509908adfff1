// The 3D graph settings of the analyzer with 3D views: grid, scaling, zoom
// and scroll of the waterfall's amplitude and frequency axes, the height of
// the amplitude axis, the fill and walls, and the hand-over of the amplitude
// settings to the 2D chart ("Sync 2D").
#pragma once

#include "Buttons.h"
#include "Controls.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "Vr.h"
#include "VrExtra.h"

class ConfigIOT;
class TChart;
class TWaterFallSeries;
class TChartView_Fyx3D;
class TForm_Fennic3D;
class TFrame_Chart;
class TStringList;

class TChartSettings_Fyx3D : public TFrame {
public:
    explicit TChartSettings_Fyx3D(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TChartSettings_Fyx3D"; }

    // After the view frame's Init.
    void Init();
    // Grid pens of both amplitude axes from "Gitter ein" and "Gitter fein".
    void ApplyGrid();
    // The window's amplitude check boxes take this frame's states; with
    // withRanges the 2D chart also takes the waterfall's amplitude window.
    // Nothing while the window's syncGuard is set.
    void SyncSettingsTo2D(bool withRanges);

    void WriteConfig(TStringList* lines) const;
    void ReadConfig(ConfigIOT& reader);

    bool Initialising() const { return initialising_; }

    // handlers
    void CheckBox_yGrid_onClick(TObject* Sender);
    void CheckBox_YGridFineClick(TObject* Sender);
    void CheckBox_YLockAutoscaleClick(TObject* Sender);
    void CheckBox_yLogAxisClick(TObject* Sender);
    void BitBtn_YZoomInClick(TObject* Sender);
    void BitBtn_YZoomOutClick(TObject* Sender);
    void VrSpinner_YUpClick(TObject* Sender);
    void VrSpinner_YDownClick(TObject* Sender);
    void VrNumEdit_yHeightExit(TObject* Sender);
    void BitBtn_fZoomOutClick(TObject* Sender);
    void BitBtn_fZoomInClick(TObject* Sender);
    void VrSpinner_fUpClick(TObject* Sender);
    void VrSpinner_fDownClick(TObject* Sender);
    void CheckBox_FillClick(TObject* Sender);
    void CheckBox_SideWallClick(TObject* Sender);
    void CheckBox_BottomWallClick(TObject* Sender);
    void CheckBox_BackWallClick(TObject* Sender);
    void CheckBox_Sync2DClick(TObject* Sender);

    // components (owned by the frame)
    TLabel* Label_YHeader = nullptr;
    TCheckBox* CheckBox_yGrid_on = nullptr;
    TCheckBox* CheckBox_YGridFine = nullptr;
    TCheckBox* CheckBox_YLockAutoscale = nullptr;
    TCheckBox* CheckBox_yLogAxis = nullptr;
    TBitBtn* BitBtn_YZoomIn = nullptr;
    TBitBtn* BitBtn_YZoomOut = nullptr;
    TVrSpinner* VrSpinner_Y = nullptr;
    TLabel* Label1 = nullptr;
    VrNumEdit* VrNumEdit_yHeight = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label_Time = nullptr;
    TBitBtn* BitBtn_fZoomOut = nullptr;
    TBitBtn* BitBtn_fZoomIn = nullptr;
    TVrSpinner* VrSpinner_f = nullptr;
    TGroupBox* GroupBox2 = nullptr;
    TCheckBox* CheckBox_Fill = nullptr;
    TCheckBox* CheckBox_SideWall = nullptr;
    TCheckBox* CheckBox_BottomWall = nullptr;
    TCheckBox* CheckBox_BackWall = nullptr;
    TCheckBox* CheckBox_Sync2D = nullptr;

private:
    void CreateParts();
    // A frequency zoom or scroll step of the chart frame, with the cursor
    // frames' updating flags set around it and the 2D chart following.
    template <class Step> void FrequencyStep(Step step);

    TForm_Fennic3D* window_ = nullptr;      // not owned
    TFrame_Chart* chartFrame_ = nullptr;    // not owned
    TChartView_Fyx3D* viewFrame_ = nullptr; // not owned
    TChart* chart_ = nullptr;               // not owned
    TWaterFallSeries* series_ = nullptr;    // not owned
    bool initialising_ = true;
};
