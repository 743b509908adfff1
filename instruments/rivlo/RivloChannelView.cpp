// Recorder analog channel: screen elements, input notifications, colours
// and settings lines.
#include "RivloChannel.h"

#include "RivloForm.h"
#include "RivloSignalFrame.h"

#include "Chart.h"
#include "Classes.h"
#include "ColorTabPageControl.h"
#include "ComCtrls.h"
#include "Inihelper.h"
#include "ListCtrls.h"
#include "Sensor.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TreeList.h"
#include "VAZInput.h"
#include "Vr.h"

#include <cmath>

namespace {
// SelectDecibelUnit acts only for a sensor with this quantity ID. In mode 3, ReconfigureInput
// shows any other described sensor as no microphone.
constexpr int kQuantitySoundPressure = 6;
// Gain list entry of automatic ranging.
constexpr int kAutoRangeGainIndex = 3;
// The glyph pixel whose area takes the channel colour.
constexpr int kGlyphX = 9;
constexpr int kGlyphY = 4;

} // namespace

void RivloChannelT::FlashCallback(bool on) {
    FlashOn = on;
    if (StatusBar != nullptr)
        StatusBar->Invalidate();
}

// The blank is part of every key: index 2 turns "Color" into "Color 2". Reading and writing both
// build their keys here, so a change to the form would make stored lines unreadable.
UnicodeString RivloChannelT::KeySuffix(int index) const { return " " + IntToStr(index); }

// A null input never matches, not even when the selection itself has no current input.
bool RivloChannelT::OwnInput(VAZInput* input) const {
    return input != nullptr && SignalInput() != nullptr && SignalInput()->GetCurrentInput() == input;
}

int RivloChannelT::LowerButtonTop() const {
    if (Form == nullptr || Form->Chart1 == nullptr || ZoomOutButton == nullptr)
        return 0;
    // With a chart 400 high and a button 20 high the top is 348, so 32 pixels stay free below the
    // button for the unit label.
    return Form->Chart1->Height() - ZoomOutButton->Height() - 32;
}

void RivloChannelT::PlaceAxisButtons() {
    if (Form == nullptr || Form->Chart1 == nullptr || Axis == nullptr || ZoomInButton == nullptr ||
        ZoomOutButton == nullptr)
        return;
    TChart* chart = Form->Chart1;
    const double offset = Axis->PositionPercent();
    int left = 0;
    int labelOffset = 0;
    // Channels 0 and 1 have their axes at the left margin, the others at the right, where the
    // distances count back from the chart's right edge.
    if (GetIndex() < 2) {
        // The button ends 4 pixels left of the axis: margin 100, offset 0 and a button 16 wide
        // give 80.
        left = static_cast<int>(chart->MarginLeft + offset - ZoomInButton->Width() - 4);
        labelOffset = -8;
    } else {
        left = static_cast<int>(chart->Width() - chart->MarginRight - offset + 5);
        labelOffset = -2;
    }
    ZoomInButton->SetLeft(left);
    ZoomOutButton->SetLeft(left);
    // The lower button is placed before the label, because the label's top is read back from the
    // button.
    ZoomOutButton->SetTop(LowerButtonTop());
    if (ValueLabel != nullptr) {
        ValueLabel->SetLeft(left + labelOffset);
        ValueLabel->SetTop(ZoomOutButton->Top() + ZoomOutButton->Height() + 3);
    }
}

void RivloChannelT::AutoScaleY() {
    if (!HasHistory())
        return;
    // The range starts reversed so that nothing of the previous scaling survives. If neither the
    // trace nor a limit line makes it valid, the axis keeps its present range.
    DataRange.set_minmax(1.0, 0.0);
    IncludeInRange(DataRange);
    if (!DataRange.valid)
        return;
    // The margin comes after the zero adjustment, so it widens the range that is finally shown.
    HoldAtZeroWhenPositive(DataRange);
    DataRange.add_margin();
    if (Navigator != nullptr)
        Navigator->auto_scale(&DataRange);
}

void RivloChannelT::IncludeInRange(AxisDataRangeT& range) {
    // An empty trace adds nothing, but the limit lines are still taken in.
    if (Series != nullptr && Series->Count() > 0)
        range.include(Series->YValues());
    IncludeLimitLines(range);
}

void RivloChannelT::ShowCursorLabel(int which) {
    if (which < 0 || which >= kNumCursorLabels || CursorLabels[which] == nullptr)
        return;
    // A stopped recording keeps its readouts, since ValuePresent is true after a stop. Only a
    // channel with neither a value nor a running recording falls back to the placeholder.
    if (ValuePresent || (Form != nullptr && Form->IsRunning()))
        CursorLabels[which]->Font().Color = Color;
    else
        ResetCursorLabel(which);
}

void RivloChannelT::ResetCursorLabel(int which) {
    if (which < 0 || which >= kNumCursorLabels || CursorLabels[which] == nullptr)
        return;
    // Channel index 0 reads "K1: --"; the shown number is one above the index.
    CursorLabels[which]->SetCaption(rivlo::T("K") + IntToStr(GetIndex() + 1) + ": --");
    CursorLabels[which]->Font().Color = clGray;
}

void RivloChannelT::UpdateBandCaption() {
    if (StatBand == nullptr || SignalFrame == nullptr)
        return;
    // In mode 2 the quantity comes from the speed input, so the caption is taken from that list
    // instead of the analog one.
    TComboBox* box = MeasMode() == 2 ? SignalFrame->ComboBox_SpeedInputs : SignalFrame->ComboBox_Inputs;
    if (box != nullptr)
        StatBand->Caption = box->Text();
}

void RivloChannelT::UpdateCorners() {
    if (Form == nullptr || SignalFrame == nullptr || SignalInput() == nullptr)
        return;
    Form->UpdateCorners(SignalFrame->GetCornerRange(), SignalInput()->GetCurrentInput());
}

void RivloChannelT::NotifyInputDescriptionChange(VAZInput* input) {
    if (SignalInput() == nullptr || SignalFrame == nullptr)
        return;
    // The list is refreshed for every input, since it also names inputs this channel has not
    // selected. Only the panel and the caption below depend on the channel's own input.
    SignalInput()->UpdateInputBox(SignalFrame->ComboBox_Inputs);
    if (!OwnInput(input) || MeasMode() == 2)
        return;
    if (SignalFrame->ComboBox_Inputs != nullptr)
        SetPanelText(kPanelInput, SignalFrame->ComboBox_Inputs->Text());
    UpdateBandCaption();
}

void RivloChannelT::NotifyChannelValidChange(VAZInput* input) {
    if (input == nullptr || !IsInputActive(input))
        return;
    // The setter stands first in the condition so that the state is stored even without a status
    // bar. Its result limits repainting to real changes.
    if (SetValid(input->IsValid()) && StatusBar != nullptr)
        StatusBar->Invalidate();
}

void RivloChannelT::NotifyOverload(VAZInput* input) {
    if (!OwnInput(input))
        return;
    // As with validity, the state is stored first and the bar is repainted only when the setter
    // reports a change.
    if (SignalInput()->SetOverload(input->IsOverload()) && StatusBar != nullptr)
        StatusBar->Invalidate();
}

void RivloChannelT::NotifyUnderload(VAZInput* input) {
    if (!OwnInput(input))
        return;
    if (SignalInput()->SetUnderload(input->IsUnderload()) && StatusBar != nullptr)
        StatusBar->Invalidate();
}

void RivloChannelT::NotifyGainChange(VAZInput* input) {
    if (!OwnInput(input) || SignalFrame == nullptr)
        return;
    // Under automatic ranging the box keeps its entry; taking over the momentary gain would make
    // it look like a fixed choice.
    if (!input->IsAutoRanged() && SignalFrame->ComboBox_Gain != nullptr)
        SignalFrame->ComboBox_Gain->SetItemIndex(input->GetGain());
    SignalFrame->ApplyGain(nullptr);
    // The flag stays set until a value is stored, so the change is recorded with that value and
    // not at the moment of the notification.
    GainChanged = 1;
}

void RivloChannelT::NotifyAutoRangeChange(VAZInput* input) {
    if (!OwnInput(input) || SignalFrame == nullptr || SignalFrame->ComboBox_Gain == nullptr)
        return;
    // Switching to automatic only moves the box. Switching back shows the input's present gain and
    // applies it through the frame.
    if (input->IsAutoRanged()) {
        SignalFrame->ComboBox_Gain->SetItemIndex(kAutoRangeGainIndex);
        return;
    }
    SignalFrame->ComboBox_Gain->SetItemIndex(input->GetGain());
    SignalFrame->ApplyGain(nullptr);
}

void RivloChannelT::ReconfigureInput(VAZInput* input) {
    if (!OwnInput(input) || SignalFrame == nullptr || MeasMode() == 2)
        return;
    InstrumentInput24T* selection = SignalInput();
    // The selection has to learn of the sensor first, because the measurand list and the active
    // index are read from it afterwards.
    selection->NotifySensorChange(Form == nullptr || Form->Edition != 2);
    if (SignalFrame->ComboBox_Measurand != nullptr)
        SignalFrame->ComboBox_Measurand->Items()->SetText(selection->GetMeasurandStrings());

    Sensor* sensor = input->GetSensor();
    UnicodeString text = sensor != nullptr ? sensor->GetDescription() : UnicodeString();
    // A sensor without a description counts as not connected. A non-empty text therefore also
    // proves that the sensor pointer is not null, which the microphone test relies on.
    selection->SetSensorConnected(!text.IsEmpty());
    if (text.IsEmpty())
        text = rivlo::T("<kein Sensor>");
    else if (MeasMode() == 3 && sensor->GetQuantityID() != kQuantitySoundPressure)
        text = rivlo::T("<kein Mikro>");
    SetPanelText(kPanelSensor, text);

    if (MeasMode() == 3)
        SelectDecibelUnit();
    // The index is set again after the list was refilled, and ApplyMeasurand comes last so that it
    // finds both the list and the selection up to date.
    if (SignalFrame->ComboBox_Measurand != nullptr)
        SignalFrame->ComboBox_Measurand->SetItemIndex(selection->GetActiveMeasurandIndex());
    SignalFrame->ApplyMeasurand();
}

void RivloChannelT::SelectDecibelUnit() {
    if (MeasMode() != 3 || SignalFrame == nullptr)
        return;
    Sensor* sensor = SignalSensor();
    if (sensor == nullptr || sensor->GetQuantityID() != kQuantitySoundPressure)
        return;
    // Time index 0 is made active before the unit is looked up and applied.
    if (SignalInput()->GetActiveTimeIndex() != 0)
        SignalInput()->SetActiveTimeIndex(0);
    TComboBox* units = SignalFrame->ComboBox_Unit;
    if (units == nullptr)
        return;
    // A list without a "dB" entry yields a negative index, and the present unit stays.
    const int dB = units->Items()->IndexOf("dB");
    if (dB < 0)
        return;
    units->SetItemIndex(dB);
    SignalFrame->ApplyUnit();
}

void RivloChannelT::ApplyColour() {
    const TColor c = Color;
    if (Series != nullptr) {
        Series->SetSeriesColor(c);
        Series->LinePen.Color = c;
    }
    if (Axis != nullptr) {
        Axis->AxisPen.Color = c;
        Axis->LabelsFont().Color = c;
        // The grid lines run across the whole chart and keep their own
        // colour; only the marks on the axis are the channel's.
        Axis->Ticks.Color = c;
        Axis->MinorTicks.Color = c;
    }
    if (ArrowTool != nullptr)
        ArrowTool->Brush.Color = c;
    if (ValueLabel != nullptr)
        ValueLabel->Font.Color = c;
    // While stopped, the status bar keeps its font colour; ApplyColour touches it only during a
    // recording.
    if (StatusBar != nullptr && Form != nullptr && Form->IsRunning()) {
        StatusBar->Font().Color = c;
        StatusBar->Invalidate();
    }
    ColourStatistics();
    FillGlyphArea(ZoomInButton, kGlyphX, kGlyphY, c);
    FillGlyphArea(ZoomOutButton, kGlyphX, kGlyphY, c);
    // Readouts that are switched off keep the colour they have, such as the grey from
    // ResetCursorLabel.
    for (int which = 0; which < kNumCursorLabels; ++which)
        if (CursorLabels[which] != nullptr && ReadoutOn(which))
            CursorLabels[which]->Font().Color = c;
    for (TColorTabSheet* page : {SignalPage, AlarmPage, OutputPage})
        if (page != nullptr)
            page->Invalidate();
    ColourLimitLines();
}

void RivloChannelT::GetConfiguration(TStringList* lines, int index) {
    if (lines == nullptr)
        return;
    // The index only chooses the key names; the values are this channel's own. CopySettingsTo uses
    // this to write lines another channel can read.
    const int own = index < 0 ? GetIndex() : index;
    const UnicodeString suffix = KeySuffix(own);
    const int edition = Form != nullptr ? Form->Edition : 0;
    lines->Add("Color" + suffix + "=" + IntToStr(static_cast<int>(Color)));
    if (SignalFrame != nullptr)
        SignalFrame->GetConfiguration(lines, suffix + "=");
    if (edition == 2)
        GetLimitConfiguration(lines, own);
    if (Axis != nullptr) {
        lines->Add("YMin" + suffix + "=" + FloatToStr(Axis->Minimum()));
        lines->Add("YMax" + suffix + "=" + FloatToStr(Axis->Maximum()));
    }
    if (edition >= 1)
        GetOutputConfiguration(lines, own);
}

void RivloChannelT::SetConfiguration(ConfigIOT& config) {
    const UnicodeString suffix = KeySuffix(GetIndex());
    const int edition = Form != nullptr ? Form->Edition : 0;
    if (SignalFrame != nullptr)
        SignalFrame->SetConfiguration(config, suffix, 1);
    if (edition == 2)
        SetLimitConfiguration(config);
    Color = static_cast<TColor>(config.Read("Color" + suffix, static_cast<int>(Color)));
    ApplyColour();

    // These limits serve when the window has no constraints, and they are also the defaults for
    // missing YMin and YMax keys. A stored pair such as 5 and 5 fails the test below and leaves
    // them in force.
    double lo = -10000.0;
    double hi = 10000.0;
    if (Form != nullptr && Form->YConstraints != nullptr) {
        lo = Form->YConstraints->min;
        hi = Form->YConstraints->max;
    }
    const double min = config.Read("YMin" + suffix, lo);
    const double max = config.Read("YMax" + suffix, hi);
    // A range that is no range keeps the window's default.
    if (std::isfinite(min) && std::isfinite(max) && min < max) {
        lo = min;
        hi = max;
    }
    if (Navigator != nullptr)
        Navigator->auto_scale(lo, hi);
    if (edition >= 1)
        SetOutputConfiguration(config);
}

void RivloChannelT::CopySettingsTo(RivloChannelT* other) {
    if (other == nullptr || other == this)
        return;
    TStringList lines;
    // The lines carry the target's index, because SetConfiguration reads under its own: a copy
    // from channel 0 to channel 2 writes "Color 2", not "Color 0".
    GetConfiguration(&lines, other->GetIndex());
    ConfigIOT reader(&lines);
    const TColor own = other->Color;
    other->SetConfiguration(reader);
    // SetConfiguration has just applied the source's colour, so the saved one is put back and
    // every element is coloured again.
    other->Color = own;
    other->ApplyColour();
}
