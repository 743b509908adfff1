// The channel's display settings (keys, limit lines, input and flash state).
#include "Fennic3DFrameDisplay.h"

#include "Fennic3DChannel.h"
#include "Fennic3DForm.h"

#include "Chart.h"
#include "ColorTabPageControl.h"
#include "ComCtrls.h"
#include "FennicChannelStatus.h"
#include "FennicDisplay.h"
#include "FennicSignalFrames.h"
#include "Inihelper.h"
#include "SysUtils.h"

#include <cmath>

std::vector<LimitSegmentT> LimitSegments(std::span<const LimitRowT> rows, bool dB, double scale) {
    std::vector<LimitSegmentT> segments;
    if (!(scale > 0) || !std::isfinite(scale))
        return segments;
    auto raw = [&](double y) {
        const double linear = dB ? std::pow(10.0, y / 20.0) : y;
        return static_cast<float>(linear / scale);
    };
    for (const LimitRowT& row : rows)
        if (row.on)
            segments.push_back({static_cast<float>(row.x1), raw(row.y1),
                                static_cast<float>(row.x2), raw(row.y2)});
    return segments;
}

void DrawLimitRows(TChartSeries* series, std::span<const LimitRowT> rows, bool limitsOn,
                   double hzToUnit) {
    if (series == nullptr)
        return;
    series->Clear();
    if (!limitsOn)
        return;
    for (const LimitRowT& row : rows) {
        const double x1 = row.x1 * hzToUnit;
        const double x2 = row.x2 * hzToUnit;
        if (row.on) {
            series->AddXY(x1, row.y1);
            series->AddXY(x2, row.y2);
        } else {
            series->AddNullXY(x1, 0.0);
            series->AddNullXY(x2, 0.0);
        }
    }
}

// ---- Channel: display settings ----

ChannelDisplayKeysT Fennic3DChannel::DisplayKeys() {
    ChannelDisplayKeysT keys;
    keys.ValueAxis = ValueAxis;
    keys.ValueNavigator = ValueNavigator.get();
    keys.PhaseAxis = PhaseAxis;
    keys.PhaseNavigator = PhaseNavigator.get();
    keys.PhaseConstraints = Window != nullptr ? Window->phaseConstraints.get() : nullptr;
    keys.PhaseRange = &PhaseRange;
    keys.Color = &Color;
    keys.Color2 = &Color2;
    return keys;
}

void Fennic3DChannel::WriteConfig(TStringList* lines, int index) {
    if (lines == nullptr)
        return;
    const UnicodeString suffix = " " + IntToStr(index < 0 ? GetIndex() : index);
    if (SignalFrame != nullptr)
        SignalFrame->WriteConfig(lines, suffix);
    if (Window != nullptr && Window->featureLevel == 2 && AcousticFrame != nullptr)
        AcousticFrame->WriteConfig(lines, suffix);
    WriteChannelDisplayKeys(lines, suffix, DisplayKeys());
}

void Fennic3DChannel::ReadConfig(ConfigIOT& reader) {
    const UnicodeString suffix = " " + IntToStr(GetIndex());
    if (SignalFrame != nullptr)
        SignalFrame->ReadConfig(reader, suffix);
    if (Window != nullptr && Window->featureLevel == 2 && AcousticFrame != nullptr)
        AcousticFrame->ReadConfig(reader, suffix);
    ReadChannelDisplayKeys(reader, suffix, DisplayKeys());
    if (SignalTab != nullptr) {
        SignalTab->TabColor = &Color;
        SignalTab->Invalidate();
    }
}

void Fennic3DChannel::CopySettingsFrom(Fennic3DChannel* source, Fennic3DChannel* target) {
    if (source == nullptr || target == nullptr || source == target)
        return;
    const TColor kept = target->Color;
    TStringList lines;
    source->WriteConfig(&lines, target->GetIndex());
    ConfigIOT reader(&lines);
    target->ReadConfig(reader);
    target->Color = kept;
    target->ApplyColor();
}

std::vector<LimitRowT> Fennic3DChannel::LimitTableRows() const {
    return Window != nullptr ? Window->LimitRows() : std::vector<LimitRowT>{};
}

void Fennic3DChannel::DrawLimitLines() {
    DrawLimitRows(LimitSeries, LimitTableRows(), Window != nullptr && Window->limitsOn,
                  Window != nullptr ? Window->hzToUnit : 1.0);
}

void Fennic3DChannel::FlashCallback(bool on) {
    FlashState = on;
    if (StatusBar != nullptr)
        StatusBar->Invalidate();
}

// ---- Window: the channel's display ----

void TForm_Fennic3D::ShowChannelAfterCreation() {
    Fennic3DChannel* channel = Channel();
    if (channel == nullptr)
        return;
    if (!phaseConstraints)
        phaseConstraints = std::make_unique<AxisConstraintsT>();
    channel->InitDisplay();
    channel->Hide();
    channel->ShowIdle();
    channel->ShowChannel();
}

void TForm_Fennic3D::ClearChannelDisplay() {
    if (Fennic3DChannel* channel = Channel())
        channel->ClearDisplay();
}

int TForm_Fennic3D::NotifyOverload(VAZInput* input) {
    if (Fennic3DChannel* channel = Channel())
        channel->UpdateOverload(input);
    return 0;
}

int TForm_Fennic3D::NotifyUnderload(VAZInput* input) {
    if (Fennic3DChannel* channel = Channel())
        channel->UpdateUnderload(input);
    return 0;
}

int TForm_Fennic3D::NotifyChannelValidChange(VAZInput* input) {
    if (Fennic3DChannel* channel = Channel())
        channel->UpdateValidity(input);
    return 0;
}
