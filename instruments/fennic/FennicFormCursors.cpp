// Analyzer window: the two measuring cursors and their cursor page.
#include "FennicForm.h"

void TForm_Fennic::CheckBox_Cursor_ActiveClick(TObject*) {}
void TForm_Fennic::GroupBox_CursorClick(TObject*) {}
void TForm_Fennic::ChartTool_CursorChange(TObject*) {}
void TForm_Fennic::ChartTool_CursorChange(TCursorTool*, int, int, double, double, TChartSeries*, int) {}
void TForm_Fennic::VrSpinner_CursorDownClick(TObject*) {}
void TForm_Fennic::VrSpinner_CursorUpClick(TObject*) {}
void TForm_Fennic::BindCursorHandlers() {}
