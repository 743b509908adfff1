// What a data logger channel does with the data at its endpoints: scaling
// to display units, the pretrigger ring, the alarm condition with its delay,
// the shown value and level bar, and the record-file header keys.
#include "TabrinAlarmFrame.h"
#include "TabrinChannel.h"
#include "TabrinForm.h"
#include "TabrinOutputFrame.h"
#include "TabrinSignalFrame.h"

#include "Formathelper.h"
#include "Sensor.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Level of a linear value; the floor of the record files for values at or
// below 1e-35.
constexpr double LevelFloorValue = 1e-35;
constexpr double LevelFloor = -700.0;

TColor AlarmColour(int state) {
    switch (state) {
    case TabrinChannel::AlarmFiredState:
        return clRed;
    case TabrinChannel::AlarmPendingState:
        return clYellow;
    default:
        return clLime;
    }
}

double EditValue(const VAzNumEdit* edit, double fallback) {
    return edit != nullptr ? edit->Value() : fallback;
}

} // namespace

double TabrinSoundLevel(double pressure, bool& invalid) {
    invalid = !(pressure >= 1e-100);
    if (invalid)
        return 0.0;
    return 20.0 * std::log10(pressure / 2e-5);
}

bool TabrinChannel::ConditionHolds(double value) const {
    const bool outside = value > LimitMax || value < LimitMin;
    const bool alarmOutside = AlarmFrame == nullptr || AlarmFrame->AlarmOutside();
    return outside == alarmOutside;
}

int TabrinChannel::GetAlarmState() const {
    if (AlarmFired)
        return AlarmFiredState;
    return AlarmPending ? AlarmPendingState : AlarmNone;
}

namespace {

// The first value of a slow-value endpoint; false when there is none.
bool FirstValue(VAZEndpoint* endpoint, double& v) {
    unsigned int n = 0;
    const auto* data = static_cast<const double*>(endpoint->GetOutBuffer(VAZ_DT_FRAME_DOUBLE, n));
    if (data == nullptr || n == 0)
        return false;
    v = data[0];
    return true;
}

} // namespace

// The raw value of a slow-value delivery, with the own measurand's offset on
// the speed page.
double TabrinChannel::RawFromEndpoint(double v, VAZEndpoint* endpoint) const {
    const double s = endpoint->GetSIMultiplier();
    if (GetPage() == PageSpeed && SignalFrame != nullptr &&
        SignalFrame->ComboBox_SpeedMeasurand != nullptr &&
        SignalFrame->ComboBox_SpeedMeasurand->ItemIndex() == 1) {
        const double m = SignalFrame->GetValueFactor();
        const double offset = EditValue(SignalFrame->VrNumEdit_Offset, 0.0);
        return (m != 0.0 ? offset / m + v : v) * s;
    }
    return v * s;
}

void TabrinChannel::AdvanceDelay(double seconds) {
    if (TimeOverLimit == 0.0)
        AlarmPending = true;
    TimeOverLimit += seconds;
    if (TimeOverLimit >= Delay)
        AlarmFired = true;
}

void TabrinChannel::ClearAlarm() {
    TimeOverLimit = 0.0;
    AlarmPending = false;
    AlarmFired = false;
}

bool TabrinChannel::TakeValue(VAZEndpoint* endpoint) {
    double v = 0.0;
    if (!FirstValue(endpoint, v))
        return false;
    RawValue = RawFromEndpoint(v, endpoint);
    ValueValid = true;
    ScaleValue();
    return true;
}

int TabrinChannel::ProcessValue(VAZEndpoint* endpoint) {
    if (endpoint == nullptr || endpoint != ValueEndpoint)
        return -100;
    if (!TakeValue(endpoint))
        return -105;

    StorePretrigger();
    ApplyValueAlarm();
    return 0;
}

void TabrinChannel::StorePretrigger() {
    if (PreValues == nullptr || PreLength <= 0) {
        PreFilling = false;
        return;
    }
    if (PreFilling) {
        PrePercent = PreLength > 1 ? PreCount * 100 / (PreLength - 1) : 100;
        PreValues[static_cast<std::size_t>(PreCount)] = Value;
        if (++PreCount >= PreLength) {
            PreFilling = false;
            PreCount = 0;
        }
        return;
    }
    PreValues[static_cast<std::size_t>(PreCount)] = Value;
    if (++PreCount >= PreLength)
        PreCount = 0;
}

void TabrinChannel::ApplyValueAlarm() {
    if (ConditionHolds(Value)) {
        const double rate = Form != nullptr ? Form->NumericRate : 1.0f;
        AdvanceDelay(rate > 0.0 ? 1.0 / rate : 0.0);
    } else if (TimeOverLimit > 0.0) {
        ClearAlarm();
    }
}

void TabrinChannel::FillPretrigger(int received) {
    if (!PreFilling)
        return;
    PreCount += received;
    if (PreCount < PreLength) {
        PrePercent = static_cast<int>(static_cast<long long>(PreCount) * 100 / PreLength);
    } else {
        PrePercent = 100;
        PreFilling = false;
        PreCount = 0;
    }
}

bool TabrinChannel::DecibelDisplay() const {
    return SignalFrame != nullptr && SignalFrame->Decibel;
}

bool TabrinChannel::TakeFrame(VAZEndpoint* endpoint, int dataType) {
    unsigned int n = 0;
    const void* data = endpoint->GetOutBuffer(static_cast<VAZDataTypeT>(dataType), n);
    const bool any = data != nullptr && n > 0;
    FrameData = any ? data : nullptr;
    FrameCount = any ? static_cast<int>(n) : 0;
    // Every frame is scanned from its first sample.
    ScanIndex = 0;
    return any;
}

int TabrinChannel::ProcessSignal(VAZEndpoint* endpoint) {
    if (endpoint == nullptr || endpoint != SignalEndpoint)
        return -100;
    if (!TakeFrame(endpoint, VAZ_DT_FLOAT))
        return -105;
    const auto* samples = static_cast<const float*>(FrameData);
    const auto n = static_cast<std::size_t>(FrameCount);
    const double m = SignalFrame != nullptr ? SignalFrame->GetValueFactor() : 1.0;
    const float c = static_cast<float>(endpoint->GetSIMultiplier() * m);
    const auto [minIt, maxIt] = std::minmax_element(samples, samples + n);
    float hi = c * *maxIt;
    float lo = c * *minIt;
    if (hi < lo)
        std::swap(hi, lo);

    FillPretrigger(FrameCount);

    // Thresholds in raw sample units; in dB the limits are levels.
    float thresholdHigh;
    float thresholdLow;
    const bool decibel = DecibelDisplay();
    const float inf = std::numeric_limits<float>::infinity();
    if (c == 0.0f || !std::isfinite(c)) {
        thresholdHigh = inf;
        thresholdLow = -inf;
    } else if (decibel) {
        thresholdHigh = static_cast<float>(std::pow(10.0, LimitMax / 20.0) / c);
        thresholdLow = static_cast<float>(std::pow(10.0, LimitMin / 20.0) / c);
    } else {
        thresholdHigh = static_cast<float>(LimitMax / c);
        thresholdLow = static_cast<float>(LimitMin / c);
    }
    if (c < 0.0f)
        std::swap(thresholdHigh, thresholdLow);
    const float rawHi = std::max(*maxIt, *minIt);
    const float rawLo = std::min(*maxIt, *minIt);
    const bool alarmOutside = AlarmFrame == nullptr || AlarmFrame->AlarmOutside();
    bool holds;
    if (decibel) {
        holds = alarmOutside ? (rawHi > thresholdHigh || rawLo < thresholdLow)
                             : !(rawLo > thresholdHigh) && !(rawHi < thresholdLow);
    } else {
        holds = alarmOutside ? (hi > LimitMax || lo < LimitMin)
                             : !(lo > LimitMax) && !(hi < LimitMin);
    }
    if (holds) {
        ScanIndex = 0;
        Violation = true;
        ThresholdHigh = thresholdHigh;
        ThresholdLow = thresholdLow;
    } else {
        Violation = false;
        ClearAlarm();
    }
    const float extreme = std::fabs(hi) > std::fabs(lo) ? hi : lo;
    const double shown = decibel ? std::fabs(extreme) : extreme;
    RawValue = m != 0.0 ? shown / m : 0.0;
    ValueValid = true;
    return 0;
}

int TabrinChannel::ProcessTacho(VAZEndpoint* endpoint) {
    if (endpoint == nullptr)
        return -100;
    if (endpoint == ValueEndpoint) {
        if (!TakeValue(endpoint))
            return -105;
        if (ConditionHolds(Value)) {
            ScanIndex = 0;
            Violation = true;
        } else {
            Violation = false;
            ClearAlarm();
        }
        return 0;
    }
    if (endpoint == TachoEndpoint) {
        if (!TakeFrame(endpoint, VAZ_DT_DIGITAL))
            return -105;
        FillPretrigger(FrameCount);
        return 0;
    }
    return -100;
}

void TabrinChannel::ScanSignalAlarm(int count) {
    // Tacho frames hold 16-bit words, never read as floats.
    if (FrameData == nullptr || count <= 0 || GetPage() == PageSpeed)
        return;
    const auto* samples = static_cast<const float*>(FrameData);
    const double rate = Form != nullptr ? Form->ValueRate : 1.0;
    const double step = rate > 0.0 ? 1.0 / rate : 0.0;
    const bool alarmOutside = AlarmFrame == nullptr || AlarmFrame->AlarmOutside();
    // Never past the frame, whatever the caller asks for.
    const int end = std::min(ScanIndex + count, FrameCount);
    while (ScanIndex < end) {
        const float x = samples[ScanIndex];
        const bool outside = x > ThresholdHigh || x < ThresholdLow;
        if (outside == alarmOutside) {
            AlarmPending = true;
            TimeOverLimit += step;
            if (TimeOverLimit >= Delay) {
                AlarmFired = true;
                return;
            }
        } else {
            ClearAlarm();
        }
        ++ScanIndex;
    }
}

void TabrinChannel::ScanTachoAlarm(int count) {
    const double rate = Form != nullptr ? Form->ValueRate : 1.0;
    TimeOverLimit += rate > 0.0 ? count / rate : 0.0;
    if (Violation) {
        AlarmPending = true;
        if (TimeOverLimit >= Delay)
            AlarmFired = true;
    } else {
        ClearAlarm();
    }
}

void TabrinChannel::ScaleValue() {
    Value = RawValue;
    ValueError = false;
    if (SignalFrame == nullptr)
        return;
    const double m = SignalFrame->GetValueFactor();
    const bool decibel = SignalFrame->Decibel;
    const bool signals = Form != nullptr && Form->signalsMode == 1;
    auto toLevel = [&] {
        if (signals && decibel) {
            // Extremes of a signal frame: the file's floor below 1e-35.
            Value = Value > LevelFloorValue ? 20.0 * std::log10(Value) : LevelFloor;
        } else if (decibel) {
            if (Value > 0.0)
                Value = 20.0 * std::log10(Value);
            else
                ValueError = true;
        }
    };
    switch (GetPage()) {
    case PageOverall:
        switch (SignalFrame->ParameterCode) {
        case 7:
            Value *= 100.0;
            break;
        case 8:
            break;
        case 10:
            Value *= 0.2;
            break;
        default:
            Value *= m;
            toLevel();
            break;
        }
        break;
    case PageOrders:
        Value *= m;
        if (SignalFrame->FsParameterIndex != 2)
            toLevel();
        break;
    case PageSpeed:
        Value = std::max(Value, 0.0) * m;
        break;
    case PageAcoustic: {
        bool invalid = false;
        Value = AcousticHooks.level ? AcousticHooks.level(Value, invalid)
                                    : TabrinSoundLevel(Value, invalid);
        if (invalid) {
            Value = 0.0;
            ValueError = true;
        }
        break;
    }
    default:
        break;
    }
}

void TabrinChannel::ShowValue() {
    if (!ValueValid) {
        if (ValueLabel != nullptr)
            ValueLabel->SetCaption("--");
        return;
    }
    ScaleValue();
    const int state = GetAlarmState();
    if (LevelBar != nullptr) {
        LevelBar->SetValue(Value);
        if (LevelBar->FillColor != AlarmColour(state))
            LevelBar->FillColor = AlarmColour(state);
    }
    UnicodeString text;
    if (ValueError)
        text = tabrin::T("Fehler");
    else
        DoubleToEngineering(Value, text);
    if (ValueLabel != nullptr)
        ValueLabel->SetCaption(text);
    if (OutputFrame != nullptr)
        OutputFrame->SendState(text + "  " + (UnitLabel != nullptr ? UnitLabel->Caption() : ""),
                               state);
}

void TabrinChannel::ResetValue() {
    if (LevelBar != nullptr) {
        LevelBar->SetValue(0.0);
        LevelBar->FillColor = clLime;
    }
    Value = 0.0;
    RawValue = 0.0;
    ValueError = false;
    if (ValueLabel != nullptr)
        ValueLabel->Font().Color = clGrayText;
    if (UnitLabel != nullptr)
        UnitLabel->Font().Color = clGrayText;
    ValueValid = false;
    ShowValue();
}

void TabrinChannel::UpdateLimits() {
    if (AlarmFrame != nullptr) {
        LimitMin = EditValue(AlarmFrame->VrNumEdit_LimitMin, LimitMin);
        LimitMax = EditValue(AlarmFrame->VrNumEdit_LimitMax, LimitMax);
        ExtendMin = EditValue(AlarmFrame->VrNumEdit_ExtendMin, ExtendMin);
        ExtendMax = EditValue(AlarmFrame->VrNumEdit_ExtendMax, ExtendMax);
    }
    if (LevelBar == nullptr)
        return;
    const double span = LimitMax - LimitMin;
    const double bottom = LimitMin - span * ExtendMin * 0.01;
    const double top = span * ExtendMax * 0.01 + LimitMax;
    LevelBarRange(bottom, top);
}

bool TabrinChannel::HasSuitableSensor() {
    if (GetPage() != PageAcoustic)
        return true;
    return AnalogSensorQuantity() == 6;
}

void TabrinChannel::WriteHeaderKeys(int& lineCount) {
    if (Form != nullptr && Form->recordStream != nullptr)
        WriteHeaderKeys(*Form->recordStream, "\r\n", lineCount);
}

void TabrinChannel::WriteHeaderKeys(std::ostream& out, const char* lineEnd, int& lineCount) {
    const std::string n = std::to_string(Index + 1);
    auto text = [&](const char* key, const UnicodeString& value) {
        out << key << n << '=' << value.ToUtf8() << lineEnd;
        ++lineCount;
    };
    auto integer = [&](const char* key, long long value) {
        out << key << n << '=' << value << lineEnd;
        ++lineCount;
    };
    auto number = [&](const char* key, double value) {
        out << key << n << '=' << value << lineEnd;
        ++lineCount;
    };
    auto listText = [](const TComboBox* box) {
        return box != nullptr ? box->Text() : UnicodeString();
    };
    auto listIndex = [](const TComboBox* box) { return box != nullptr ? box->ItemIndex() : -1; };

    TSignalFrame* f = SignalFrame;
    if (f != nullptr) {
        // The analog input and its measurand, for overall and order values.
        auto writeInput = [&] {
            text("InputID_", GetInput24()->GetActiveChannelID());
            text("InputName_", AnalogInputName());
        };
        auto writeMeasurand = [&] {
            integer("Measurand_", GetInput24()->GetActiveTimeIndex());
            text("MeasurandName_", listText(f->ComboBox_Measurand));
            integer("Unit_", listIndex(f->ComboBox_Unit));
        };
        switch (GetPage()) {
        case PageOverall:
            writeInput();
            text("Sensor_", AnalogSensorDescription());
            writeMeasurand();
            integer("Parameter_", f->ParameterCode);
            text("ParameterName_", listText(f->ComboBox_Parameter));
            integer("Stat_", f->StatIndex);
            text("StatName_", listText(f->ComboBox_Stat));
            number("fmin_", EditValue(f->VrNumEdit_fmin, 0.0));
            number("fmax_", EditValue(f->VrNumEdit_fmax, 0.0));
            break;
        case PageOrders:
            writeInput();
            text("DInputID_", GetInput1()->GetActiveChannelID());
            writeMeasurand();
            integer("Parameter_", f->FsParameterIndex);
            text("ParameterName_", listText(f->ComboBox_fsParameter));
            number("OrderN_", EditValue(f->VrNumEdit_OrderNom, 1.0));
            number("OrderD_", EditValue(f->VrNumEdit_OrderDenom, 1.0));
            break;
        case PageSpeed:
            text("DInputID_", GetInput1()->GetActiveChannelID());
            integer("Measurand_", listIndex(f->ComboBox_SpeedMeasurand));
            text("MeasurandName_", listText(f->ComboBox_SpeedMeasurand));
            integer("Unit_", f->SpeedUnitIndex);
            integer("Parameter_", f->SpeedParameterIndex);
            text("ParameterName_", listText(f->ComboBox_SpeedParameter));
            break;
        default:
            break;
        }
    }
    text("UnitName_", UnitLabel != nullptr ? UnitLabel->Caption() : UnicodeString());
    number("LimitMax_", LimitMax);
    number("LimitMin_", LimitMin);
    number("UpperAdd_", ExtendMax);
    number("LowerAdd_", ExtendMin);
}
