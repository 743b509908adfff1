// The window's own small chains: the speed chain (rotation frequency for the
// bearing diagnosis and the relative markers) and the digital trigger chain
// under the channel's digital input, the channel's trigger level chain and
// analog trigger, and the level display of the trigger page.
#include "Fennic3DForm.h"
#include "FennicFrameBearing.h"
#include "FennicFrameMarkers.h"

#include "Fennic3DChannel.h"
#include "FennicChainWrappers.h"
#include "FennicSignalFrames.h"
#include "Formathelper.h"
#include "VAZChainBuilders.h"
#include "VAZFactories.h"
#include "VAZDecimCascade.h"
#include "VAZDecimator.h"
#include "VAZEndpoint.h"
#include "VAZGate.h"
#include "VAZInput.h"
#include "VAZTrig.h"
#include "VAZVector.h"

#include <cmath>

using fennic3d::T;

namespace {

// Process time of the speed vector's ring buffer, seconds.
constexpr double kSpeedProcessTime = 10.0;

bool IsTicked(const TRadioButton* button) {
    return button && button->Checked();
}

} // namespace

// ---------------------------------------------------------------- trigger page

VAZInput* TForm_Fennic3D::DigitalInput() const {
    const auto* channel = Channel();
    if (!channel || !channel->GetInput1())
        return nullptr;
    return channel->GetInput1()->GetCurrentInput();
}

void TForm_Fennic3D::InitTrigger() {
    currentLevel = 0.0;
    triggerLevel = 1.0;
    if (VrNumEdit_TriggerLevel) {
        VrNumEdit_TriggerLevel->SetMinValue(0.0);
        VrNumEdit_TriggerLevel->SetMaxValue(10000.0);
        VrNumEdit_TriggerLevel->SetValue(1.0);
    }
    if (VrPowerMeter_TriggerLevel) {
        VrPowerMeter_TriggerLevel->UnitsText = UnicodeString();
        VrPowerMeter_TriggerLevel->SetValue(0.0);
        VrPowerMeter_TriggerLevel->SetMaxValue(1.1);
    }
    UpdateLevelDisplay();
    if (ComboBoxWithIndex_Trigger) {
        if (ComboBoxWithIndex_Trigger->ListCount() == 0)
            ComboBoxWithIndex_Trigger->AppendList();
        ComboBoxWithIndex_Trigger->InsertItem(0, 0, "In", 0, TColor(0xFFFFFF), clBlack, false);
        ComboBoxWithIndex_Trigger->SetVisibility(0, 1, true);
    }
    pretriggerTime = 0.0;
    if (VrNumEdit_Pretrigger) {
        VrNumEdit_Pretrigger->SetMinValue(0.0);
        VrNumEdit_Pretrigger->SetMaxValue(60.0);
        VrNumEdit_Pretrigger->SetValue(0.0);
    }
    if (ComboBoxWithIndex_Trigger)
        ComboBoxWithIndex_Trigger->SetItemIndex(1);
    triggerChannel = 0;
    // What the trigger-source change does at construction: the channel is
    // chosen and the level caption shows its unit.
    UpdateTriggerLevelCaption();
    triggerModule = nullptr;
}

void TForm_Fennic3D::UpdateTriggerLevelCaption() {
    if (!GroupBox_TriggerLevel)
        return;
    if (IsTicked(RadioButton_digital)) {
        GroupBox_TriggerLevel->SetCaption(T(" Pegel ") + T("<binär> "));
        return;
    }
    UnicodeString unit;
    if (FennicChannelHost* channel = GetChannel(triggerChannel))
        if (TFrame_SignalFyx* frame = channel->GetSignalFrame())
            unit = frame->GetUnitText();
    GroupBox_TriggerLevel->SetCaption(T(" Pegel ") + "[" + unit + "] ");
}

void TForm_Fennic3D::UpdateLevelDisplay() {
    if (!SwitchedOn) {
        if (Label_CurrentLevel)
            Label_CurrentLevel->SetCaption("--");
        if (VrPowerMeter_TriggerLevel)
            VrPowerMeter_TriggerLevel->SetValue(0.0);
        return;
    }
    if (IsTicked(RadioButton_digital)) {
        if (VrPowerMeter_TriggerLevel)
            VrPowerMeter_TriggerLevel->SetValue(currentLevel);
        if (Label_CurrentLevel)
            Label_CurrentLevel->SetCaption(currentLevel != 0.0 ? "High" : "Low");
        return;
    }
    // The bar is full at 1.1 times the threshold; a threshold of 0 leaves it
    // empty rather than infinite.
    if (VrPowerMeter_TriggerLevel)
        VrPowerMeter_TriggerLevel->SetValue(triggerLevel != 0.0 ? currentLevel / triggerLevel : 0.0);
    if (Label_CurrentLevel)
        Label_CurrentLevel->SetCaption(DoubleToAmp(currentLevel));
}

void TForm_Fennic3D::EnableTriggerOption() {
    if (CheckBox_TriggerOn)
        CheckBox_TriggerOn->SetEnabled(true);
}

void TForm_Fennic3D::SwitchTriggerOffAndHide() {
    if (CheckBox_TriggerOn) {
        CheckBox_TriggerOn->SetChecked(false);
        if (CheckBox_TriggerOn->OnClick)
            CheckBox_TriggerOn->OnClick(CheckBox_TriggerOn);
    }
    triggerMode = 0;
    if (TabSheet_Trigger)
        TabSheet_Trigger->SetTabVisible(false);
}

// ---------------------------------------------------------------- chains of the window

void TForm_Fennic3D::BuildTriggerChain() {
    settling = false;
    // A module of an earlier start may be gone with its chain.
    triggerModule = nullptr;
    if (triggerMode == 0)
        return;
    if (!IsTicked(RadioButton_digital)) {
        // The trigger module follows when the level has settled.
        if (triggerChannel == 0)
            if (auto* channel = Channel())
                channel->BuildLevelChain();
        return;
    }
    VAZInput* digital = DigitalInput();
    if (!digital)
        return;
    VAZModule* parent = digital;
    const double fs = digital->GetSampleRate();
    if (fs * 0.5 * 0.5 > analysedMax && analysedMax > 0.0) {
        const int d = TVRTPFIRd::GetDownFactor(fs, analysedMax);
        if (d > 1)
            if (VAZModule* down = ConnectDigitalDown(digital, d))
                parent = down;
    }
    TVRDTrig* trigger = nullptr;
    VAZAutoConnect(trigger, parent, true, blockTime);
    triggerModule = trigger;
    ConnectEndpoint(digital, digitalLevelEndpoint);
}

void TForm_Fennic3D::UpdateSpeedChain() {
    if (!speedEndpoint)
        return;
    // B: the bearing frame needs the speed in envelope mode when it takes fn
    // from the measurement.
    bool needed = mode == 1 && bearingFrame && bearingFrame->IsSpeedMeasured();
    needed = needed || MarkersNeedSpeed(); // L: a marker at a multiple of fn
    const bool connected = speedEndpoint->GetParent() != nullptr;
    if (needed && !connected) {
        speed = 0.0;
        VAZInput* digital = DigitalInput();
        if (!digital)
            return;
        VAZVector* vector = nullptr;
        VAZAutoConnect(vector, digital, kSpeedProcessTime, -1, 1, nullptr);
        ConnectEndpoint(vector, speedEndpoint);
    } else if (connected && !needed) {
        DetachSpeedChain();
    }
}

void TForm_Fennic3D::DetachSpeedChain() {
    DetachEndpoint(speedEndpoint);
}

void TForm_Fennic3D::SelectSpeedInput(TComboBox* box, bool restart) {
    if (!box)
        return;
    const int index = box->ItemIndex();
    // The markers' and the bearing frame's lists come with the next stage.
    if (ComboBox_SpeedInputs && ComboBox_SpeedInputs != box)
        ComboBox_SpeedInputs->SetItemIndex(index);
    if (markersFrame && markersFrame->ComboBox_SpeedInputs != box) // L
        markersFrame->ComboBox_SpeedInputs->SetItemIndex(index);
    if (bearingFrame && bearingFrame->ComboBox_SpeedInputs != box) // B
        bearingFrame->ComboBox_SpeedInputs->SetItemIndex(index);
    if (auto* channel = Channel())
        if (InstrumentInputT* selection = channel->GetInput1(); selection && index >= 0)
            selection->ChangeInput(index);
    if (restart && SwitchedOn)
        SwitchOn();
}

// ---------------------------------------------------------------- the channel's trigger parts

namespace {

// Engine weighting type of "A"; "B" and "C" follow.
constexpr int kWeightingTypeA = 13;

} // namespace

void Fennic3DChannel::InsertGate(VAZModule*& module) {
    // Without a trigger module (no digital input for the digital trigger)
    // the channel measures untriggered rather than never.
    if (!Window || Window->triggerMode == 0 || !Window->triggerModule || !module)
        return;
    VAZGate* gate = ConnectGateModule(module, Window->triggerModule, 2 * Window->linesInternal,
                                      Window->pretriggerTime);
    if (gate)
        module = gate;
}

void Fennic3DChannel::BuildLevelChain() {
    if (!Window || !LevelEndpoint)
        return;
    VAZInput* input = AnalogInput();
    if (!input)
        return;
    const unsigned char order = Window->FilterOrder;
    const int timeIndex = GetInput24() ? GetInput24()->GetActiveTimeIndex() : 0;
    VAZModule* m = input;
    int factor = 1;
    double edge = 0.0;
    switch (AnalysisMode()) {
    case ModeEnvelope: {
        const double low = EnvelopeLow;
        const double high = EnvelopeHigh;
        m = DecimateTo(m, high, factor);
        m = m ? ConnectTPIIR(m, high, order) : nullptr;
        m = m ? ConnectHPIIR(m, low, order) : nullptr;
        edge = low;
        break;
    }
    case ModeAcoustics: {
        FMin = Window->analysedMin;
        FMax = Window->analysedMax;
        m = DecimateTo(m, FMax, factor);
        const int weighting = AcousticFrame ? AcousticFrame->GetWeighting() : 0;
        if (m && weighting >= 1 && weighting <= 3)
            m = ConnectIIRWeight(m, static_cast<unsigned char>(kWeightingTypeA + weighting - 1));
        edge = FMin;
        break;
    }
    default:
        FMin = Window->analysedMin;
        FMax = Window->analysedMax;
        m = VAZConnectBPIntDiff(m, FMin, FMax, order, static_cast<signed char>(timeIndex));
        edge = FMin;
        break;
    }
    m = m ? ConnectRect(m) : nullptr;
    const double interval = Window->NumericRate > 0.0f ? 1.0 / Window->NumericRate : 1.0;
    m = m ? ConnectPeakAbs(m, interval) : nullptr;
    ConnectEndpoint(m, LevelEndpoint);

    // A lower edge of 0 would never settle; such a chain arms at once.
    const double settlingTime =
        edge > 0.0 ? order * (std::max(timeIndex, 0) + 1) / edge : 0.0;
    if (Window->TimerPanel1)
        Window->TimerPanel1->Set(settlingTime);
    Window->settling = true;
}

void Fennic3DChannel::BuildTriggerChain() {
    if (!Window || !LevelEndpoint)
        return;
    VAZModule* peak = LevelEndpoint->GetParent();
    VAZModule* rect = peak ? peak->GetParent() : nullptr;
    if (!rect)
        return;
    Window->triggerModule = ConnectATrig(rect, true, Window->blockTime, GetTriggerLevelSI());
}

double Fennic3DChannel::GetTriggerLevelSI() const {
    double level = Window ? Window->triggerLevel : 0.0;
    if (DBDisplay)
        level = std::pow(10.0, level / 20.0);
    return LevelUnitFactor != 0.0 ? level / LevelUnitFactor : level;
}
