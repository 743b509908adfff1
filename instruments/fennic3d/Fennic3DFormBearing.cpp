// The bearing diagnosis of the 3D window: the shared bearing frame in its
// reduced form (no bearing-condition method, no bearing label, no speed lock,
// no order display), the catalogue over the window, and what both ask of the
// window (chart, speed, analysed range, navigation, manager requests).
#include "Fennic3DChannel.h"
#include "Fennic3DForm.h"

#include "Chart.h"
#include "DBTreeList.h"
#include "FennicBearingRows.h"
#include "FennicFrameBearing.h"
#include "FennicFrameBearingDB.h"
#include "Numinputhelper.h"
#include "Vr.h"

void TForm_Fennic3D::CreateBearingFrames() {
    if (!bearingFrame) {
        BearingFrameProfileT profile;
        profile.OwnDomain = Analyzer3DDomain;
        profile.ConditionMethod = false;
        profile.BearingLabel = false;
        profile.SpeedLock = false;
        bearingFrame = new TFrame_Bearing(this, this, profile);
        bearingFrame->SetName("Frame_Bearing");
        bearingFrame->SetParent(TabSheet_BearingDiagnostics);
        bearingFrame->SetAlign(alClient);
        bearingFrame->InitTree();
        // This build draws every marker's label arrow solid.
        for (int kind = 0; kind < bearing::RowCount; ++kind)
            if (BearingDiagnosisIOT* row = bearingFrame->GetRow(kind))
                row->SetArrowSolid(true);
    }
    if (!bearingDBFrame) {
        // Over the whole client area, hidden until the user table's import
        // button shows it in place of the chart.
        bearingDBFrame = new TFrame_BearingDB(this, Analyzer3DDomain);
        bearingDBFrame->SetName("Frame_BearingDB");
        bearingDBFrame->SetParent(this);
        bearingDBFrame->SetAlign(alClient);
        bearingDBFrame->Hide();
    }
}

void TForm_Fennic3D::ApplyBearingBandToChannel() {
    Fennic3DChannel* channel = Channel();
    if (!channel || !bearingFrame)
        return;
    channel->EnvelopeLow = bearingFrame->GetEnvelopeMin();
    channel->EnvelopeHigh = bearingFrame->GetEnvelopeMax();
    channel->EnvelopeRectify = bearingFrame->IsRectifying();
}

void TForm_Fennic3D::RefreshBearingDB() {
    if (mode == 1 && bearingFrame)
        bearingFrame->RefreshUserTable();
}

TChart* TForm_Fennic3D::GetSpectrumChart() {
    return Chart1;
}

bool TForm_Fennic3D::LimitAnalysisRange(double maxHz) {
    if (!rangeInput || !(maxHz > 0.0))
        return false;
    RangeInputT& range = *rangeInput;
    const double lo = range.Lo();
    const double hi = range.Hi();
    const double hiMax = range.HiMax();
    range.ChangeHiMax(maxHz * hzToUnit);
    if (range.Lo() == lo && range.Hi() == hi && range.HiMax() == hiMax)
        return false;
    range.FillValues();
    ApplyFrequencyRange();
    return true;
}

void TForm_Fennic3D::GetFrequencyRange(double& viewLo, double& viewHi, double& resolution,
                                       double& analysedLo, double& analysedHi,
                                       double& factor) const {
    viewLo = frequencyAxis ? frequencyAxis->Minimum() * unitToHz : 0.0;
    viewHi = frequencyAxis ? frequencyAxis->Maximum() * unitToHz : 0.0;
    resolution = lineSpacing;
    analysedLo = analysedMin;
    analysedHi = analysedMax;
    factor = hzToUnit;
}

void TForm_Fennic3D::NavigateFrequency(double lo, double hi) {
    if (frequencyNavigator && hi > lo)
        frequencyNavigator->auto_scale(lo, hi);
}

long long TForm_Fennic3D::SendManagerRequest(unsigned code, long long arg) {
    return SendInstrumentRequest(ManagerWindow, code, static_cast<LPARAM>(arg));
}

void TForm_Fennic3D::ShowBearingImport() {
    // Without the catalogue frame the chart stays.
    if (!bearingDBFrame)
        return;
    if (Panel_ChartExt)
        Panel_ChartExt->Hide();
    if (Panel_Buttons)
        Panel_Buttons->Hide();
    bearingDBFrame->Show();
    bearingDBFrame->BringToFront();
    bearingDBFrame->Initialize();
    if (bearingDBFrame->cxDBTreeList_Bearings && bearingDBFrame->cxDBTreeList_Bearings->Visible())
        bearingDBFrame->cxDBTreeList_Bearings->SetFocus();
}

void TForm_Fennic3D::HideBearingImport() {
    if (Panel_ChartExt)
        Panel_ChartExt->Show();
    if (Panel_Buttons)
        Panel_Buttons->Show();
    if (bearingDBFrame)
        bearingDBFrame->Hide();
}
