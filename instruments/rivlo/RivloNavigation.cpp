// The window's event handlers: channel count, navigation of the time and
// value axes, zoom modes and their locks, cursors, status-bar colours and
// copying of settings between channels.
#include "RivloForm.h"

#include "RivloChannel.h"

void TForm_Rivlo::VrPowerButton_StartClick(TObject*) {}
void TForm_Rivlo::Button_SettingsClick(TObject*) {}
void TForm_Rivlo::Button_CloneClick(TObject*) {}
void TForm_Rivlo::BitBtn_CopyClick(TObject*) {}
void TForm_Rivlo::Button_AddChannelClick(TObject*) {}
void TForm_Rivlo::Button_RemoveChannelClick(TObject*) {}
void TForm_Rivlo::CheckBox_YGridFineClick(TObject*) {}
void TForm_Rivlo::CheckBox_tGridFineClick(TObject*) {}
void TForm_Rivlo::ComboBox_YDiffChange(TObject*) {}
void TForm_Rivlo::ComboBox_tDiffChange(TObject*) {}
void TForm_Rivlo::VrSpinner_YDownClick(TObject*) {}
void TForm_Rivlo::VrSpinner_YUpClick(TObject*) {}
void TForm_Rivlo::BitBtn_YZoomInClick(TObject*) {}
void TForm_Rivlo::BitBtn_YZoomOutClick(TObject*) {}
void TForm_Rivlo::VrSpinner_tDownClick(TObject*) {}
void TForm_Rivlo::VrSpinner_tUpClick(TObject*) {}
void TForm_Rivlo::VrBButton_tZoomInClick(TObject*) {}
void TForm_Rivlo::VrBButton_tZoomOutClick(TObject*) {}
void TForm_Rivlo::BitBtn_tZoomInClick(TObject*) {}
void TForm_Rivlo::BitBtn_tZoomOutClick(TObject*) {}
void TForm_Rivlo::Button_Scale_tClick(TObject*) {}
void TForm_Rivlo::SpeedButton_AutoScrollClick(TObject*) {}
void TForm_Rivlo::BitBtn_ZoomMaxClick(TObject*) {}
void TForm_Rivlo::BitBtn_ZoomOneScaleClick(TObject*) {}
void TForm_Rivlo::BitBtn_SplitZoomMaxClick(TObject*) {}
void TForm_Rivlo::BitBtn_SplitZoomOneScaleClick(TObject*) {}
void TForm_Rivlo::CheckBox_YLockAutoscaleClick(TObject*) {}
void TForm_Rivlo::CheckBox_tLockAutoscaleClick(TObject*) {}
void TForm_Rivlo::Chart1DblClick(TObject*) {}
void TForm_Rivlo::Chart1Zoom(TObject*) {}
void TForm_Rivlo::Chart1AllowScroll(TChartAxis*, double&, double&, bool&) {}
void TForm_Rivlo::Chart1Scroll(TObject*) {}
void TForm_Rivlo::Chart1Resize(TObject*) {}
void TForm_Rivlo::Chart1CustomAxesDrawLabel(TChartAxis*, int&, int&, int&, UnicodeString&, bool&) {}
void TForm_Rivlo::CheckBox_Cursor_ActiveClick(TObject*) {}
void TForm_Rivlo::ChartTool_CursorChange(TObject*) {}
void TForm_Rivlo::VrSpinner_CursorDownClick(TObject*) {}
void TForm_Rivlo::VrSpinner_CursorUpClick(TObject*) {}
void TForm_Rivlo::GroupBox_CursorClick(TObject*) {}
void TForm_Rivlo::StatusBar_DrawPanel(TStatusBar*, TStatusPanel*, const TRect&) {}
void TForm_Rivlo::PageControl_CopySettings(int) {}
void TForm_Rivlo::PageControl_UpdateTabColor(int) {}
bool TForm_Rivlo::ThinnedLabelDrawn(UnicodeString, double, double) { return true; }
void TForm_Rivlo::TimeAutoScale() {}
void TForm_Rivlo::ScrollTime(bool) {}
void TForm_Rivlo::ApplyZoomMode(int) {}
void TForm_Rivlo::StepCursor(int, bool) {}
