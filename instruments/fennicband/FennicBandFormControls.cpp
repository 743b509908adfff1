// The band analyzer window's controls: mode, band width, channel count,
// start button, axes, chart mouse, peak marking, band lists, cursors,
// status bars and the reporter tree.
#include "FennicBandForm.h"

void TForm_FennicBand::cxComboBox_ModeEnter(TObject*) {}
void TForm_FennicBand::ComboBox_ModeChange(TObject*) {}
void TForm_FennicBand::ComboBox_BWChange(TObject*) {}
void TForm_FennicBand::Button_AddChannelClick(TObject*) {}
void TForm_FennicBand::Button_RemoveChannelClick(TObject*) {}
void TForm_FennicBand::VrPowerButton1Click(TObject*) {}
void TForm_FennicBand::Button_SettingsClick(TObject*) {}
void TForm_FennicBand::Button_CloneClick(TObject*) {}
void TForm_FennicBand::BitBtn_CopyClick(TObject*) {}
void TForm_FennicBand::CheckBox_YGridFineClick(TObject*) {}
void TForm_FennicBand::BitBtn_YZoomInClick(TObject*) {}
void TForm_FennicBand::BitBtn_YZoomOutClick(TObject*) {}
void TForm_FennicBand::VrSpinner_YDownClick(TObject*) {}
void TForm_FennicBand::VrSpinner_YUpClick(TObject*) {}
void TForm_FennicBand::SpeedButton_SplitZoomMaxClick(TObject*) {}
void TForm_FennicBand::SpeedButton_SplitZoomOneScaleClick(TObject*) {}
void TForm_FennicBand::CheckBox_YLockAutoscaleClick(TObject*) {}
void TForm_FennicBand::CheckBox_yLogAxisClick(TObject*) {}
void TForm_FennicBand::VrBButton_fZoomInClick(TObject*) {}
void TForm_FennicBand::VrBButton_fZoomOutClick(TObject*) {}
void TForm_FennicBand::VrSpinner_fDownClick(TObject*) {}
void TForm_FennicBand::VrSpinner_fUpClick(TObject*) {}
void TForm_FennicBand::ComboBox_fDiffChange(TObject*) {}
void TForm_FennicBand::CheckBox_fLockAutoscaleClick(TObject*) {}
void TForm_FennicBand::SpeedButton_fScaleClick(TObject*) {}
void TForm_FennicBand::CheckBox_fGridDecadicClick(TObject*) {}
void TForm_FennicBand::OnFrequencyAxisLabel(TChartAxis*, int&, int&, int&, UnicodeString&, bool&) {}
void TForm_FennicBand::Chart1Resize(TObject*) {}
void TForm_FennicBand::Chart1AllowScroll(TChartAxis*, double&, double&, bool&) {}
void TForm_FennicBand::Chart1Scroll(TObject*) {}
void TForm_FennicBand::Chart1Zoom(TObject*) {}
void TForm_FennicBand::Chart1Click(TObject*) {}
void TForm_FennicBand::Chart1DblClick(TObject*) {}
void TForm_FennicBand::CheckBox_PeakFinderOnClick(TObject*) {}
void TForm_FennicBand::TrackBar_ValleyChange(TObject*) {}
void TForm_FennicBand::TrackBar_SeaLevelChange(TObject*) {}
void TForm_FennicBand::PxDataGrid_PeakListMouseDown(TObject*, TMouseButton, TShiftState, int, int) {}
void TForm_FennicBand::ChartTool_CursorChange(TCursorTool*, int, int, double, double, TChartSeries*, int) {}
void TForm_FennicBand::StatusBar_DrawPanel(TStatusBar*, TStatusPanel*, const TRect&) {}
void TForm_FennicBand::TreeView_OutputsMouseDown(TObject*, TMouseButton, TShiftState, int, int) {}
void TForm_FennicBand::TreeView_OutputsContextPopup(TObject*, TPoint, bool&) {}
void TForm_FennicBand::MenuItem_UseClick(TObject*) {}
void TForm_FennicBand::MenuItem_ReleaseClick(TObject*) {}
void TForm_FennicBand::ScaleChannelToBars(FennicBandChannelT*) {}
void TForm_FennicBand::AdjustBarWidth() {}
void TForm_FennicBand::ArrangeChannelAxes() {}
