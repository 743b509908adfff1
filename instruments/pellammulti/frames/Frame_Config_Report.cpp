#include "Frame_Config_Report.h"

#include "PellamMultiForm.h"

TFrame_Config_Report::TFrame_Config_Report(TComponent* AOwner) : TFrame(AOwner) {
    window = dynamic_cast<TForm_PellamMulti*>(AOwner);
    SetBounds(0, 0, 265, 385);
    Panel_Config_Report = PlaceControl<TPanel>(this, this, "Panel_Config_Report", 0, 0, 265, 385);
    Panel_Config_Report->SetCaption("");
    Panel_Config_Report->BevelOuter = bvLowered;
    Panel_Config_Report->SetAlign(alClient);
    Label_Printer = PlaceControl<TLabel>(this, Panel_Config_Report, "Label_Printer", 8, 340, 249,
                                         13, "Drucker");
    Label_Printer->Font().Color = clNavy;
}
