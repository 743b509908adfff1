#include "RivloDChannel.h"

#include "Inihelper.h"
#include "RivloForm.h"
#include "VAZEndpoint.h"

RivloDChannelT::RivloDChannelT(TForm_Rivlo* form) : InstrumentChannelT(form), Form(form) {}

RivloDChannelT::~RivloDChannelT() = default;

void RivloDChannelT::SetUp() {
    AddEndpoint(DataEndpoint);
    if (DataEndpoint != nullptr)
        DataEndpoint->SetInstrument(Form, VAZ_DT_DIGITAL);
    Series = Form->Series6;
    Colour = 0;
    if (Form->PageControl_Signal == nullptr)
        return;
    TabPage = Form->PageControl_Signal->AppendPage(&Colour, false, false);
    TabPage->SetCaption("D");
    // Nothing to set while the channel cannot be switched on.
    TabPage->SetTabVisible(false);
    Frame = new TDSignalFrame_Rvl(TabPage);
    Frame->SetName("Frame_DSignal");
    Frame->SetParent(TabPage);
    Frame->SetAlign(alClient);
    Frame->SetChannel(this);
    Frame->Init();
}

void RivloDChannelT::Enable() {
    Enabled = true;
    if (Frame != nullptr)
        Frame->UpdateVisibility();
}

void RivloDChannelT::Disable() {
    Enabled = false;
    if (Frame != nullptr)
        Frame->UpdateVisibility();
}

void RivloDChannelT::Start(double framePeriod) {
    if (!Enabled)
        return;
    DataSet = std::make_unique<DigiDataSetT>(framePeriod);
    FrameValue = 0;
}

void RivloDChannelT::Stop() {}

int RivloDChannelT::ProcessEndpointData(VAZEndpoint*) {
    return 0;
}

void RivloDChannelT::Synchronize() {}

void RivloDChannelT::RefreshSeries() {}

// ---- settings frame ----

TDSignalFrame_Rvl::TDSignalFrame_Rvl(TComponent* owner) : TFrame(owner) {}

void TDSignalFrame_Rvl::SetChannel(RivloDChannelT* channel) {
    Channel = channel;
}

void TDSignalFrame_Rvl::Init() {}

void TDSignalFrame_Rvl::UpdateVisibility() {}

void TDSignalFrame_Rvl::GetConfiguration(TStringList* list) {
    if (list == nullptr || Channel == nullptr)
        return;
    list->Add("DigitalChannel=" + IntToStr(Channel->IsEnabled() ? 1 : 0));
    InstrumentInputT* input = Channel->GetSelection(InputKind::In1);
    list->Add("DChInput=" + (input != nullptr ? input->GetActiveChannelID() : UnicodeString()));
}

void TDSignalFrame_Rvl::SetConfiguration(ConfigIOT& config, unsigned version) {
    if (Channel == nullptr)
        return;
    const int on = config.Read(version > 107 ? "DigitalChannel" : "DigiChannel", 0);
    if (on != 0)
        Channel->Enable();
    else
        Channel->Disable();
}
