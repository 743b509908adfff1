// Window operations whose full behaviour is not built yet: they answer
// neutrally. Each block is replaced by its owner's implementation.
#include "FennicSpeedChannel.h"
#include "FennicSpeedForm.h"

// ---- (X) ----
// Bare channels, numbered and listed, until the layout binds them.
void TForm_FennicSpeed::CreateChannels() {
    for (std::size_t i = 0; i < Channels.size(); ++i) {
        Channels[i] = std::make_unique<FennicSpeedChannel>(this);
        Channels[i]->Index = static_cast<std::uint8_t>(i);
        Channels[i]->Form = this;
        Channels[i]->SetIndex(static_cast<int>(i));
        AddChannel(Channels[i].get());
    }
}
void TForm_FennicSpeed::InitLayout() {}
void TForm_FennicSpeed::UpdatePixelStep() {}
void TForm_FennicSpeed::ApplySpeedRange() {}
void TForm_FennicSpeed::RedrawCurves() {}
void TForm_FennicSpeed::ComboBox_PhaseSizeChange(TObject* /*Sender*/) {}
void TForm_FennicSpeed::ShowRunState() {}

