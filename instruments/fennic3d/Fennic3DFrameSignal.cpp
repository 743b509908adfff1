#include "Fennic3DFrameSignal.h"

#include "Fennic3DChannel.h"
#include "Fennic3DForm.h"
#include "Fennic3DFrameChart.h"

#include "Chart.h"
#include "ComCtrls.h"
#include "FennicChannelStatus.h"
#include "FennicDisplay.h"
#include "PxDataGrid.h"
#include "SysUtils.h"
#include "VAZInput.h"

SignalFramesProfileT Fennic3DSignalProfile() {
    SignalFramesProfileT profile;
    profile.Domain = Analyzer3DDomain;
    profile.TransferMode = -1;
    profile.DensityMode = -1;
    profile.AcousticsMode = Fennic3DChannel::ModeAcoustics;
    profile.AcousticsLFMode = -1;
    profile.MicrophoneDbAlways = true;
    profile.CopySettings = false;
    // The page is too low for the input and the measurement group one above
    // the other.
    profile.GroupsSideBySide = true;
    return profile;
}

TFrame_SignalsFyx3D::TFrame_SignalsFyx3D(TComponent* AOwner)
    : TFrame_SignalsFyx(AOwner, Fennic3DSignalProfile()) {}

// ---- The channel as the signal frames see it ----

FennicWindowHost* Fennic3DChannel::GetWindowHost() const {
    return Window;
}

void Fennic3DChannel::SetStatusText(int panel, const UnicodeString& text) {
    if (StatusBar == nullptr || panel < 0 || panel >= StatusBar->Panels()->Count())
        return;
    StatusBar->Panels()->Items(panel)->SetText(text);
}

void Fennic3DChannel::SetAnnotationText(const UnicodeString& text) {
    if (Annotation != nullptr)
        Annotation->SetText(text);
    // The box is as wide as its text.
    PlaceUnitBox();
    // The signal frame shows its unit here: the waterfall takes it too.
    if (Window != nullptr && Window->chartFrame != nullptr)
        Window->chartFrame->SetAxisTitle(1);
}

void Fennic3DChannel::SetPeakListUnitCaption(const UnicodeString& text) {
    if (Window == nullptr || !GridColumnsAdded || Window->PxDataGrid_PeakList == nullptr)
        return;
    Window->PxDataGrid_PeakList->SetColumnCaption(static_cast<unsigned>(GetIndex()), 1, text);
}

void Fennic3DChannel::Redraw() {
    ClearResults();
}

void Fennic3DChannel::UpdateInputStatus(VAZInput* input) {
    TComboBox* box = SignalFrame != nullptr ? SignalFrame->ComboBox_Inputs : nullptr;
    // The text shown before the refill names the input in the status bar.
    const UnicodeString text = box != nullptr ? box->Text() : UnicodeString();
    GetInput24()->UpdateInputBox(box);
    if (input == nullptr || input != GetInput24()->GetCurrentInput())
        return;
    SetStatusText(StatusPanel::Input, text);
    if (Window == nullptr)
        return;
    SetPeakGridChannelCaption(Window->PxDataGrid_PeakList, Window->PxDataGrid_HW,
                              static_cast<unsigned>(GetIndex()), text);
    // The trigger-source list names the input beside the channel number, and
    // its leading item the one channel's input.
    if (TComboBoxWithIndex* trigger = Window->ComboBoxWithIndex_Trigger) {
        trigger->SetString(0, GetIndex() + 1, IntToStr(GetIndex() + 1) + " - " + text);
        if (GetIndex() == 0)
            trigger->SetString(0, 0, "In: " + text);
    }
}

void Fennic3DChannel::SetSignalPage(TColorTabSheet* page, TFrame_SignalFyx* signal,
                                    TFrame_SignalAcousticsFyx* acoustics,
                                    TFrame_SignalAcousticsFyx* /*acousticsLF*/) {
    SignalTab = page;
    SignalFrame = signal;
    AcousticFrame = acoustics;
    if (SignalTab != nullptr)
        SignalTab->TabColor = &Color;
}
