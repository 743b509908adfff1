// Analyzer window: the frequency axis with its units, the value axes, the
// zoom modes, the chart split and the chart's mouse and label handlers.
#include "FennicForm.h"

void TForm_Fennic::ComboBox_fUnitChange(TObject*) {}
void TForm_Fennic::CheckBox_fGridFineClick(TObject*) {}
void TForm_Fennic::ComboBox_fDiffChange(TObject*) {}
void TForm_Fennic::VrSpinner_fDownClick(TObject*) {}
void TForm_Fennic::VrSpinner_fUpClick(TObject*) {}
void TForm_Fennic::ChartTool_Arrows_fClick(TAxisArrowTool*, bool) {}
void TForm_Fennic::VrBButton_fZoomOutClick(TObject*) {}
void TForm_Fennic::VrBButton_fZoomInClick(TObject*) {}
void TForm_Fennic::Button_Scale_fClick(TObject*) {}
void TForm_Fennic::CheckBox_fLockAutoscaleClick(TObject*) {}
void TForm_Fennic::Chart1AllowScroll(TChartAxis*, double&, double&, bool&) {}
void TForm_Fennic::Chart1Scroll(TObject*) {}
void TForm_Fennic::Chart1Zoom(TObject*) {}
void TForm_Fennic::CheckBox_YGridFineClick(TObject*) {}
void TForm_Fennic::CheckBox_yLogAxisClick(TObject*) {}
void TForm_Fennic::ComboBox_YDiffChange(TObject*) {}
void TForm_Fennic::BitBtn_YZoomInClick(TObject*) {}
void TForm_Fennic::BitBtn_YZoomOutClick(TObject*) {}
void TForm_Fennic::VrSpinner_YUpClick(TObject*) {}
void TForm_Fennic::VrSpinner_YDownClick(TObject*) {}
void TForm_Fennic::BitBtn_ZoomMaxClick(TObject*) {}
void TForm_Fennic::BitBtn_ZoomOneScaleClick(TObject*) {}
void TForm_Fennic::BitBtn_SplitZoomMaxClick(TObject*) {}
void TForm_Fennic::BitBtn_SplitZoomOneScaleClick(TObject*) {}
void TForm_Fennic::CheckBox_YLockAutoscaleClick(TObject*) {}
void TForm_Fennic::ComboBox_PhaseSizeChange(TObject*) {}
void TForm_Fennic::Chart1DblClick(TObject*) {}
void TForm_Fennic::Chart1PhaseAxisMouseDown(TMouseButton, int, int) {}
void TForm_Fennic::Chart1MouseUp(TObject*, TMouseButton, TShiftState, int, int) {}
void TForm_Fennic::Chart1Resize(TObject*) {}
void TForm_Fennic::Chart1YAxesDrawLabel(TChartAxis*, int&, int&, int&, UnicodeString&, bool&) {}
void TForm_Fennic::Chart1PhaseAxesDrawLabel(TChartAxis*, int&, int&, int&, UnicodeString&, bool&) {}
void TForm_Fennic::SeriesBeforeDrawValues(TObject*) {}
bool TForm_Fennic::PhaseSideActive() const { return false; }
void TForm_Fennic::FrequencyAxisChangedA() {}
void TForm_Fennic::FrequencyAxisChangedB() {}
void TForm_Fennic::BindAxisHandlers() {}
void TForm_Fennic::FindSignificantRange(const FFTDataT&, double, double&, double&) {}
