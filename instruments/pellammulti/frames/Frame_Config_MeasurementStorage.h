// The storage settings page of the window: the storage file's name pattern,
// the remark option and, in the building-vibration window only, the event
// archiving (kind of event separation, separation time or clock length,
// warning threshold, time-signal recording). The storage and the
// building-vibration window and channel read its controls directly.
#pragma once

#include "Buttons.h"
#include "ExtCtrls.h"
#include "ListCtrls.h"
#include "StdCtrls.h"

#include <cstdint>

class ConfigIOT;
class TForm_PellamMulti;
class VAzNumEdit;
class VrStrEdit;

class TFrame_Config_MeasurementStorage : public TFrame {
public:
    explicit TFrame_Config_MeasurementStorage(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_Config_MeasurementStorage"; }

    TPanel* Panel_Config_MeasurementStorage = nullptr;
    TLabel* Label_Autosave_Name = nullptr;
    VrStrEdit* VrStrEdit_Autosave_File = nullptr;
    TBitBtn* Button_Autosave_ChoosePath = nullptr;
    TBevel* Bevel3 = nullptr;
    TLabel* Label_ArchiveMode = nullptr;
    // 0 level-controlled, 1 clock-controlled; empty until Localize.
    TComboBox* ComboBox_EventArchiving = nullptr;
    TLabel* Label_TimeConstant_4150 = nullptr;
    VAzNumEdit* VrNumEdit_TimeConstant_4150 = nullptr;
    TLabel* Label_IntervalConstant = nullptr;
    VAzNumEdit* VrNumEdit_IntervalConstant = nullptr;
    TLabel* Label_TimeUnit = nullptr;
    TLabel* Label_WarnPercent1 = nullptr;
    // Percent of the limit from which the display turns yellow.
    VAzNumEdit* VrNumEdit_WarnPercent = nullptr;
    TLabel* Label_WarnPercent2 = nullptr;
    TLabel* Label_AnalyseData = nullptr;
    // 0 never, 1 on limit exceedances, 2 on warnings and exceedances; empty
    // until Localize.
    TComboBox* ComboBox_AnalyseData = nullptr;
    TBevel* Bevel8 = nullptr;
    TCheckBox* CheckBox_SetRemark = nullptr;
    TLabel* Label_SetRemark = nullptr;

    TForm_PellamMulti* Window() const { return window; }

    // The building-vibration window's set-up: its captions and the two
    // lists (level-controlled, time signal on warnings and exceedances).
    void Localize();
    // Every other window: the event-archiving controls go, the remark
    // option moves up.
    void ArrangeControls();
    // The frame's keys, each with the control's value as default; a value
    // the control cannot hold keeps the control's.
    void SetConfiguration(ConfigIOT& config);

    // Published handlers.
    void VrStrEdit_Autosave_FileChange(TObject* Sender);
    void VrStrEdit_Autosave_FileEnter(TObject* Sender);
    void VrStrEdit_Autosave_FileExit(TObject* Sender);
    void VrStrEdit_Autosave_FileKeyUp(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
    void Button_Autosave_ChoosePathClick(TObject* Sender);
    // Item 0 shows the separation time, item 1 the clock length.
    void ComboBox_EventArchivingChange(TObject* Sender);
    void VrNumEdit_TimeConstant_4150Change(TObject* Sender);
    void VrNumEdit_IntervalConstantChange(TObject* Sender);
    void VrNumEdit_Enter(TObject* Sender);
    void VrNumEdit_Exit(TObject* Sender);

private:
    TForm_PellamMulti* window = nullptr;
};
