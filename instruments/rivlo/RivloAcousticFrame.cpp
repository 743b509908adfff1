#include "RivloAcousticFrame.h"

#include "RivloChannel.h"
#include "RivloForm.h"

TFrame_Acoustic_Rvl::TFrame_Acoustic_Rvl(TComponent* owner) : TFrame(owner) {
}

void TFrame_Acoustic_Rvl::SetChannel(RivloChannelT* channel) {
    Channel = channel;
}

void TFrame_Acoustic_Rvl::FillParameters() {}

void TFrame_Acoustic_Rvl::ConnectWeighting() {
    if (Channel != nullptr)
        Channel->SettlingTime = 0.25;
}

void TFrame_Acoustic_Rvl::ConnectDetector() {}

void TFrame_Acoustic_Rvl::GetConfiguration(TStringList*, const UnicodeString&) {}

void TFrame_Acoustic_Rvl::SetConfiguration(ConfigIOT&, const UnicodeString&) {}
