// What the bearing diagnosis page asks of the analyzer window.
#include "FennicForm.h"

#include "FennicFrameFFT.h"
#include "Numinputhelper.h"
#include "VAZInput.h"

namespace {
// Input kind of the analog selection.
constexpr int kAnalogKind = 0;
} // namespace

double TForm_Fennic::GetActiveInputCutOff() {
    const VAZInput* input = GetActiveInput(kAnalogKind, 0);
    return input ? input->GetAATPCutOffFreqHz() : 0.0;
}

// Returns true only if the range really changed. The negated comparison turns away a maxHz of NaN
// as well as zero and negative values.
bool TForm_Fennic::LimitAnalysisRange(double maxHz) {
    if (!FftFrame || !FftFrame->AnalysisRange || !(maxHz > 0.0))
        return false;
    RangeInputT& range = *FftFrame->AnalysisRange;
    const double lo = range.Lo();
    const double hi = range.Hi();
    const double hiMax = range.HiMax();
    range.ChangeHiMax(maxHz * HzToUnit);
    // Lowering the maximum may move the chosen limits too, so all three values are compared; an
    // unchanged range must not reach ApplyFrequencyRange, which would switch a running measurement
    // on again.
    if (range.Lo() == lo && range.Hi() == hi && range.HiMax() == hiMax)
        return false;
    range.FillValues();
    // The edits hold display units and the frame fields Hz. Both fields must be current before
    // ApplyFrequencyRange, whose axis update reads them.
    if (FftFrame->VrNumEdit_fAnalyzedMin)
        FftFrame->AnalysisFmin = FftFrame->VrNumEdit_fAnalyzedMin->Value() * UnitToHz;
    if (FftFrame->VrNumEdit_fAnalyzedMax)
        FftFrame->AnalysisFmax = FftFrame->VrNumEdit_fAnalyzedMax->Value() * UnitToHz;
    ApplyFrequencyRange();
    return true;
}

void TForm_Fennic::NavigateFrequency(double lo, double hi) {
    if (FreqNavigator && hi > lo)
        FreqNavigator->auto_scale(lo, hi);
}

long long TForm_Fennic::SendManagerRequest(unsigned code, long long arg) {
    return SendInstrumentRequest(ManagerWindow, code, static_cast<LPARAM>(arg));
}
