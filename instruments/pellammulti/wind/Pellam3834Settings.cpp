// The wind-turbine window's settings lines and plant values: the working
// zone limits, durations and integration times of every band mode, which
// the plant frames edit and the measurements use.
#include "Pellam3834Form.h"

#include "ComCtrls.h"
#include "Frame_Config_MeasurementStorage.h"
#include "Frame_Config_MemoChoice.h"
#include "Frame_Config_WindEnergy.h"
#include "Inihelper.h"
#include "StdCtrls.h"
#include "Vr.h"

#include <cmath>

namespace {

// What the plant frames' edits accept: zone limits up to 999, an
// integration time of 1 to 30 s, a duration up to 99:59:59.
constexpr double kMaxZoneLimit = 999.0;
constexpr double kMinTimeConstant = 1.0;
constexpr double kMaxTimeConstant = 30.0;
constexpr int kMaxDuration = 99 * 3600 + 59 * 60 + 59;

UnicodeString IdKey(const char* stem, int id) {
    return UnicodeString(stem) + IntToStr(id);
}

bool ZoneLimitValid(double value) {
    return std::isfinite(value) && value >= 0.0 && value <= kMaxZoneLimit;
}

bool TimeConstantValid(double value) {
    return std::isfinite(value) && value >= kMinTimeConstant && value <= kMaxTimeConstant;
}

// A track bar position read back: missing or outside the bar's range gives
// the default.
void ReadTrackBar(ConfigIOT& config, const char* key, TTrackBar* bar, int def) {
    if (bar == nullptr)
        return;
    int position = config.Read(key, def);
    if (position < bar->Min() || position > bar->Max())
        position = def;
    bar->SetPosition(position);
}

} // namespace

int TForm_Pellam3834::WriteModeSettings(TStringList* list) {
    const bool remark = Frame_Config_MeasurementStorage &&
                        Frame_Config_MeasurementStorage->CheckBox_SetRemark &&
                        Frame_Config_MeasurementStorage->CheckBox_SetRemark->Checked();
    list->Add(UnicodeString("SetRemark=") + (remark ? "1" : "0"));
    TComboBox* place = Frame_Config_MemoChoice ? Frame_Config_MemoChoice->ComboBox_Place : nullptr;
    list->Add("Measurement_Place=" + IntToStr(place ? place->ItemIndex() : -1));
    list->Add(UnicodeString("SequentialMeasurements=") +
              (CheckBox_SequentialMeasurements->Checked() ? "1" : "0"));
    for (const MeasurementModeT* mode : TreeBandModes()) {
        list->Add(IdKey("LimitValue1_", mode->id) + "=" + FloatToStr(mode->limitValue1));
        list->Add(IdKey("LimitValue2_", mode->id) + "=" + FloatToStr(mode->limitValue2));
        list->Add(IdKey("Duration_", mode->id) + "=" + IntToStr(mode->duration));
        list->Add(IdKey("TRMS_TimeConstant_", mode->id) + "=" + FloatToStr(mode->timeConstant));
    }
    list->Add("PeakCutProz=" + IntToStr(TrackBar_PeakCutProz->Position()));
    list->Add("PeakLowLimit=" + IntToStr(TrackBar_PeakLowLimit->Position()));
    return 0;
}

void TForm_Pellam3834::ReadModeSettings(ConfigIOT* config, unsigned stage) {
    if (config == nullptr || stage != 1)
        return;
    if (Frame_Config_MeasurementStorage)
        Frame_Config_MeasurementStorage->SetConfiguration(*config);
    if (Frame_Config_MemoChoice)
        Frame_Config_MemoChoice->SetConfiguration(*config);

    // A value the frames could not have written keeps the one in force; so
    // does a pair of zone limits in the wrong order.
    for (MeasurementModeT* mode : TreeBandModes()) {
        const double first = config->Read(IdKey("LimitValue1_", mode->id), mode->limitValue1);
        const double second = config->Read(IdKey("LimitValue2_", mode->id), mode->limitValue2);
        const double constant =
            config->Read(IdKey("TRMS_TimeConstant_", mode->id), mode->timeConstant);
        const int duration = config->Read(IdKey("Duration_", mode->id), mode->duration);
        const double newFirst = ZoneLimitValid(first) ? first : mode->limitValue1;
        const double newSecond = ZoneLimitValid(second) ? second : mode->limitValue2;
        if (newFirst <= newSecond) {
            mode->limitValue1 = newFirst;
            mode->limitValue2 = newSecond;
        }
        if (TimeConstantValid(constant))
            mode->timeConstant = constant;
        if (duration >= 1 && duration <= kMaxDuration)
            mode->duration = duration;
    }

    TreeClick(nullptr);
    ChooseMeasurement(0);

    ReadTrackBar(*config, "PeakCutProz", TrackBar_PeakCutProz, 1);
    TrackBar_PeakCutProzChange(TrackBar_PeakCutProz);
    ReadTrackBar(*config, "PeakLowLimit", TrackBar_PeakLowLimit, 1);
    TrackBar_PeakLowLimitChange(TrackBar_PeakLowLimit);

    const int sequential =
        config->Read("SequentialMeasurements", CheckBox_SequentialMeasurements->Checked() ? 1 : 0);
    if (sequential == 0 || sequential == 1)
        CheckBox_SequentialMeasurements->SetChecked(sequential == 1);

    if (PageControl1->ActivePage() == TabSheet_Analyze)
        PageControl_Change(PageControl1);
}

// ------------------------------------------------------------ plant values

long double TForm_Pellam3834::GetLimitValue(int kind) {
    return GetBandLimitValue(currentMode ? currentMode->place : 0, kind);
}

long double TForm_Pellam3834::GetBandLimitValue(int bandKey, int kind) {
    TFrame_Config_WindEnergy* frame = BandFrame(bandKey);
    if (frame == nullptr)
        return 0;
    return kind == 2 ? frame->VrNumEdit_PlantValue1->Value()
                     : frame->VrNumEdit_PlantValue2->Value();
}

namespace {

// The band mode a plant frame's setter changes: the selected band mode, or
// the sub-mode of that band of a selected combined mode; none otherwise.
MeasurementModeT* SetterTarget(MeasurementModeT* selected, int index) {
    if (selected == nullptr || selected->level != 2 || index < 0 || index > 3)
        return nullptr;
    const int band = 14 + index;
    if (selected->standard == 14) {
        for (const MeasurementModeT* sub : selected->bandEntry)
            if (sub != nullptr && sub->place == band)
                // The sub-modes are the tree's own entries.
                return const_cast<MeasurementModeT*>(sub);
        return nullptr;
    }
    return selected->place == band ? selected : nullptr;
}

} // namespace

void TForm_Pellam3834::SetBandTimeConstant(int index, double seconds) {
    if (MeasurementModeT* target = SetterTarget(selectedMode, index))
        target->timeConstant = seconds;
    ForgetCurrentMode();
}

void TForm_Pellam3834::SetBandDuration(int index, int seconds) {
    if (MeasurementModeT* target = SetterTarget(selectedMode, index))
        target->duration = seconds;
    ForgetCurrentMode();
}

void TForm_Pellam3834::SetBandPlantLimits(int index, double upper, double lower) {
    SetBandPlantValues(index, lower, upper);
}

void TForm_Pellam3834::SetBandPlantValues(int index, double first, double second) {
    if (MeasurementModeT* target = SetterTarget(selectedMode, index)) {
        target->limitValue1 = first;
        target->limitValue2 = second;
    }
    ForgetCurrentMode();
}
