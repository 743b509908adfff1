// The plant frame of one wind-turbine evaluation band: the standard's zone
// limits beside the plant's own, the planned duration and the running-RMS
// time. Every change goes to the window that owns the mode-choice frame
// holding this one; the frame keeps no settings of its own.
#pragma once

#include "Controls.h"
#include "UnicodeString.h"

#include <cstdint>

class MeasurementModeT;
class TButton;
class TLabel;
class TMaskEdit;
class VAzNumEdit;

// What a plant frame hands to its window; band is the frame's tag (0, 1, 2).
class WindPlantBandTarget {
public:
    virtual void SetBandPlantLimits(int band, double upper, double lower) = 0;
    virtual void SetBandDuration(int band, int seconds) = 0;
    virtual void SetBandTimeConstant(int band, double seconds) = 0;

protected:
    ~WindPlantBandTarget() = default;
};

class TFrame_Config_WindEnergy : public TFrame {
public:
    explicit TFrame_Config_WindEnergy(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_Config_WindEnergy"; }

    TLabel* Label_VDIValue = nullptr;
    TLabel* Label_Area = nullptr;
    TLabel* Label_SpecificValue = nullptr;
    // The zones III, II, I from top to bottom.
    TLabel* Label_RedBox1 = nullptr;
    TLabel* Label_YellowBox1 = nullptr;
    TLabel* Label_GreenBox1 = nullptr;
    // The standard's limits (shown only) and the plant's: 2 the zone II/III
    // border, 1 the zone I/II border.
    VAzNumEdit* VrNumEdit_VDIValue2 = nullptr;
    VAzNumEdit* VrNumEdit_VDIValue1 = nullptr;
    VAzNumEdit* VrNumEdit_PlantValue2 = nullptr;
    VAzNumEdit* VrNumEdit_PlantValue1 = nullptr;
    TLabel* Label_AveragingTime = nullptr;
    TMaskEdit* MaskEdit_Duration = nullptr;
    TLabel* Label1 = nullptr;
    TButton* Button_ISO = nullptr;
    TLabel* Label_IntegrationTimeConstant = nullptr;
    VAzNumEdit* VrNumEdit_IntegrationTimeConstant = nullptr;
    TLabel* Label_Seconds = nullptr;

    // Shows a band entry; nothing for none. The window is not told.
    void ShowMode(const MeasurementModeT* mode);
    // The standard's duration of the band shown, in seconds.
    int StandardDuration() const { return standardDuration; }

    void VrNumEdit_Enter(TObject* Sender);
    void VrNumEdit_Exit(TObject* Sender);
    void VrNumEdit_PlantValue1Exit(TObject* Sender);
    void VrNumEdit_PlantValue2Exit(TObject* Sender);
    void MaskEdit_Enter(TObject* Sender);
    void MaskEdit_Exit(TObject* Sender);
    void MaskEdit_KeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
    // Without a sender the window is not told.
    void MaskEdit_DurationChange(TObject* Sender);
    void Button_ISOClick(TObject* Sender);
    void VrNumEdit_IntegrationTimeConstantChange(TObject* Sender);

private:
    // The window owning the mode-choice frame this frame sits in; null when
    // that is no wind-turbine window.
    WindPlantBandTarget* Target() const;
    int Band() const { return static_cast<int>(Tag); }
    // Puts the remembered value back when edit lost its limits or, with
    // plant value 1 above plant value 2, the order of the zones.
    void RestorePlantValue(VAzNumEdit* edit);
    void SendPlantLimits();

    double savedEditValue = 0;
    UnicodeString savedDurationText;
    int standardDuration = 0;
    // Set while the duration text is rewritten in its normal form.
    bool normalisingDuration = false;
};
