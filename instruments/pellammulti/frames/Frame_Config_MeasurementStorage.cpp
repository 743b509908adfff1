#include "Frame_Config_MeasurementStorage.h"

#include "PellamMultiForm.h"

#include "Vr.h"

TFrame_Config_MeasurementStorage::TFrame_Config_MeasurementStorage(TComponent* AOwner)
    : TFrame(AOwner) {
    window = dynamic_cast<TForm_PellamMulti*>(AOwner);
    SetBounds(0, 0, 265, 292);
    Panel_Config_MeasurementStorage =
        PlaceControl<TPanel>(this, this, "Panel_Config_MeasurementStorage", 0, 0, 265, 292);
    Panel_Config_MeasurementStorage->SetCaption("");
    Panel_Config_MeasurementStorage->BevelOuter = bvLowered;
    Panel_Config_MeasurementStorage->SetAlign(alClient);
    VrStrEdit_Autosave_File = PlaceControl<VrStrEdit>(this, Panel_Config_MeasurementStorage,
                                                      "VrStrEdit_Autosave_File", 8, 24, 249, 21);
    VrStrEdit_Autosave_File->SetText("");
    VrNumEdit_TimeConstant_4150 = PlaceControl<VAzNumEdit>(
        this, Panel_Config_MeasurementStorage, "VrNumEdit_TimeConstant_4150", 180, 90, 60, 21);
    VrNumEdit_TimeConstant_4150->SetDecimals(2);
    VrNumEdit_TimeConstant_4150->SetupValues(10, 1, 0.01);
    VrNumEdit_IntervalConstant = PlaceControl<VAzNumEdit>(
        this, Panel_Config_MeasurementStorage, "VrNumEdit_IntervalConstant", 180, 118, 60, 21);
    VrNumEdit_IntervalConstant->SetupValues(99, 60, 3);
}
