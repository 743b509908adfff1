// The channel's three cursor value labels (cursor 1, cursor 2, difference).
#include "Fennic3DChannel.h"
#include "Fennic3DForm.h"
#include "Fennic3DFrameCursor.h"
#include "Fennic3DWaterfallCursors.h"

#include "Chart.h"
#include "FennicKernels.h"
#include "FennicSignalFrames.h"
#include "StdCtrls.h"
#include "SysUtils.h"

#include <cmath>
#include <cstddef>

namespace {

bool ValidLabel(int i) { return i >= 0 && i <= 2; }

} // namespace

void Fennic3DChannel::EnableCursorLabel(int i) {
    if (!ValidLabel(i))
        return;
    if (TLabel* label = CursorLabels[static_cast<std::size_t>(i)])
        label->Font().Color = Color;
}

void Fennic3DChannel::ClearCursorLabel(int i) {
    if (!ValidLabel(i))
        return;
    const auto k = static_cast<std::size_t>(i);
    CursorValues[k] = 0.0;
    CursorPhases[k] = 0.0;
    if (TLabel* label = CursorLabels[k]) {
        const UnicodeString sign =
            SignalFrame != nullptr ? SignalFrame->GetMeasurandSign() : UnicodeString();
        label->SetCaption(sign + ": --");
        label->Font().Color = clGray;
    }
}

void Fennic3DChannel::UpdateCursorLabel(int i) {
    if (!ValidLabel(i))
        return;
    const auto slot = static_cast<std::size_t>(i);
    double amplitude = 0.0;
    double phase = 0.0;
    if (i < 2) {
        TFrame_Cursor_Fyx3D* panel = Window != nullptr ? Window->cursor2DFrame : nullptr;
        CursorDataT* cursor = panel != nullptr ? panel->cursor[slot] : nullptr;
        if (cursor != nullptr && SpectrumSeries != nullptr) {
            const int k = cursor->GetIndex();
            if (k >= 0 && k < SpectrumSeries->Count()) {
                CursorValues[slot] = SpectrumSeries->YValue(k);
                CursorPhases[slot] =
                    PhaseSeries != nullptr && k < PhaseSeries->Count() ? PhaseSeries->YValue(k) : 0.0;
            }
        }
        amplitude = CursorValues[slot];
        phase = CursorPhases[slot];
    } else {
        amplitude = CursorValues[1] - CursorValues[0];
        phase = CursorPhases[1] - CursorPhases[0];
    }
    TLabel* label = CursorLabels[slot];
    if (label == nullptr)
        return;
    const int split = ValueAxis != nullptr ? static_cast<int>(ValueAxis->StartPosition()) : 50;
    const bool showAmplitude = split < 90;
    const bool showPhase = split > 10;
    const UnicodeString sign =
        SignalFrame != nullptr ? SignalFrame->GetMeasurandSign() : UnicodeString();
    const UnicodeString unit =
        SignalFrame != nullptr ? SignalFrame->GetUnitTextSingleLine() : UnicodeString();
    const UnicodeString amplitudeText = ::FormatAxisValue(amplitude) + " " + unit;
    const double shownPhase = std::isfinite(phase) && std::fabs(phase) < 2e9 ? std::trunc(phase) : 0.0;
    const UnicodeString phaseText = IntToStr(static_cast<int>(shownPhase)) + "°";
    if (showAmplitude && showPhase)
        label->SetCaption(sign + ": " + amplitudeText + "   " + phaseText);
    else if (showAmplitude)
        label->SetCaption(sign + ": " + amplitudeText);
    else
        label->SetCaption(sign + ": " + phaseText);
}
