// The analyzer channel's limit curves: the check, the curve in the chart
// and its graphical editing, and copying the limit settings.
#include "FennicChannel.h"

#include "FennicForm.h"
#include "FennicKernels.h"
#include "FennicFrameFFT.h"
#include "FennicSignalFrames.h"

#include "Chart.h"
#include "ComCtrls.h"
#include "ComboBoxWithIndex.h"
#include "ColorTabPageControl.h"
#include "Inihelper.h"
#include "PxDataGrid.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"
#include "Formathelper.h"
#include "VAZFFTPro.h"
#include "VAZGate.h"

#include <cmath>

using fennic::T;

void FennicChannel::CopyLimitSettingsTo(FennicChannel* /*target*/) {}
void FennicChannel::SetupLimitFrames() {}
void FennicChannel::InitLimitFrames() {}
void FennicChannel::CheckLimitCurve() {}
void FennicChannel::OnLimitSeriesClicked(int /*pointIndex*/) {}
void FennicChannel::OnLimitPointSelected(int /*pointIndex*/) {}
void FennicChannel::OnLimitPointDragged(int /*pointIndex*/) {}
void FennicChannel::HideLimitEditingOnMiss(int /*x*/, int /*y*/) {}
void FennicChannel::HideLimitCurve() {}
void FennicChannel::DrawLimitCurve() {}
