#include "Pellam4150Form.h"

void TForm_Pellam4150::BuildAnalysisControls() {}

void TForm_Pellam4150::ResetAnalysis() {}

void TForm_Pellam4150::SetTimeChartRange(int /*mode*/, int /*axis*/) {}

void TForm_Pellam4150::FitTimeChartValueAxis(int /*axis*/) {}

void TForm_Pellam4150::SetSpectrumRange(int /*mode*/, int /*axis*/) {}

void TForm_Pellam4150::FitSpectrumValueAxis(int /*axis*/) {}

void TForm_Pellam4150::SetGuideChartRange(int /*axis*/) {}

void TForm_Pellam4150::FitGuideChartValueAxis(int /*axis*/) {}
