// Handlers of the buttons above the pages and of the mode list.
#include "Fennic3DChannel.h"
#include "Fennic3DForm.h"

void TForm_Fennic3D::FormClose(TObject* Sender, TCloseAction& Action) {
    if (SwitchedOn)
        SwitchOff();
    TForm_VAZInstrument::FormClose(Sender, Action);
}

void TForm_Fennic3D::VrPowerButton1Click(TObject* /*Sender*/) {
    if (!SwitchedOn) {
        SwitchOn();
        return;
    }
    SwitchOff();
    RedrawViews();
}

void TForm_Fennic3D::Button_SettingsClick(TObject* /*Sender*/) {
    if (Expanded)
        CompressView();
    else
        ExpandView();
}

void TForm_Fennic3D::Button_CloneClick(TObject* /*Sender*/) {
    Clone();
}

void TForm_Fennic3D::Button_3DClick(TObject* /*Sender*/) {
    if (view3D)
        Show2D();
    else
        Show3D();
}
