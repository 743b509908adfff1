#include "Frame_Config_Instrument.h"

#include "PellamMultiForm.h"

TFrame_Config_Instrument::TFrame_Config_Instrument(TComponent* AOwner) : TFrame(AOwner) {
    window = dynamic_cast<TForm_PellamMulti*>(AOwner);
    SetBounds(0, 0, 266, 284);
    Panel_Config_Instrument =
        PlaceControl<TPanel>(this, this, "Panel_Config_Instrument", 0, 0, 266, 284);
    Panel_Config_Instrument->SetCaption("");
    Panel_Config_Instrument->BevelOuter = bvLowered;
    Panel_Config_Instrument->SetAlign(alClient);
}
