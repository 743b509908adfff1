// Handlers of the buttons above the pages and of the mode list.
#include "Fennic3DChannel.h"
#include "Fennic3DForm.h"
#include "FennicFrameBearing.h"
#include "Fennic3DFrameSignal.h"
#include "FennicSignalFrames.h"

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

// The analysis mode of the list's value; restarts when the window was on and
// the power button still allows it, else the display is emptied.
void TForm_Fennic3D::ComboBox_ModeChange(TObject* /*Sender*/) {
    const bool wasOn = SwitchedOn;
    if (wasOn)
        SwitchOff();

    const int chosen = cxComboBox_Mode->Value();
    // Nothing chosen (an empty list) keeps the mode.
    const int next = chosen >= 0 && chosen <= 2 ? chosen : mode;
    if (mode == 2 && next != 2 && Frame_Signals)
        Frame_Signals->ShowSignalPages();

    TFrame_SignalFyx* signal = Channel() ? Channel()->GetSignalFrame() : nullptr;
    const double overlapEdit = VrNumEdit_Overlapping->Value() * 0.01;
    switch (next) {
    case 0:
        mode = 0;
        VrPowerButton1->SetEnabled(true);
        EnableTriggerOption();
        if (bearingFrame) // B
            bearingFrame->HideMarkers();
        // L: the marker page is offered in this mode (level set, 2D view)
        if (featureLevel != 0 && !view3D)
            ShowFrequencyMarkers();
        else
            HideFrequencyMarkers();
        TabSheet_ExtendedFFT->SetCaption("FFT");
        overlap = overlapEdit;
        if (signal) {
            signal->EnableMeasurand();
            signal->EnableParameter();
            signal->EnableUnit();
        }
        ResetFrequencyLimit();
        ComboBox_Win->SetEnabled(true);
        ComboBox_fUnit->SetEnabled(true);
        ComboBox_PhaseSize->SetEnabled(true);
        break;
    case 1:
        mode = 1;
        VrPowerButton1->SetEnabled(true);
        EnableTriggerOption();
        TabSheet_ExtendedFFT->SetCaption("FFT");
        overlap = overlapEdit;
        if (signal) {
            signal->LockBaseMeasurand();
            signal->EnableParameter();
            signal->EnableUnit();
        }
        HideFrequencyMarkers(); // L
        if (bearingFrame) { // B
            bearingFrame->ShowMarkers();
            bearingFrame->ApplyEnvelopeBand();
        }
        ComboBox_Win->SetEnabled(true);
        FixFrequencyUnitToHz();
        FixAmplitudeOnly();
        break;
    default:
        mode = 2;
        EnableTriggerOption();
        if (bearingFrame) // B
            bearingFrame->HideMarkers();
        if (signal)
            signal->LockTrueRms();
        ResetFrequencyLimit();
        ComboBox_Win->SetEnabled(true);
        if (Frame_Signals)
            Frame_Signals->ShowAcousticPages();
        break;
    }

    UpdatePageVisibility();
    UpdateRectifierFactor();
    if (signal)
        signal->ApplyMeasurand();
    if (Channel())
        Channel()->UpdateSensorStatus();
    if (MainInstrument)
        SwitchTriggerOffAndHide();
    UpdateOverlapEnabled();

    analysedMin = VrNumEdit_fAnalyzedMin->Value() * unitToHz;
    analysedMax = VrNumEdit_fAnalyzedMax->Value() * unitToHz;
    UpdateFFTSettings();
    FitFrequencyAxis();
    UpdateStartAllowed();

    if (!VrPowerButton1->Enabled())
        return;
    if (wasOn)
        SwitchOn();
    else
        ClearChannelDisplay();
}
