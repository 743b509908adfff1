// The oscilloscope window: its controls as the form stores them,
// construction and destruction.
#include "OskelForm.h"

#include "OskelChannel.h"
#include "OskelTrigger.h"

namespace {

using oskel::T;

[[maybe_unused]] UnicodeString Suffixed(const char* name, int i) {
    return UnicodeString(name) + "_" + IntToStr(i + 1);
}

} // namespace

int OskelVariantOf(int typeNumber) {
    switch (typeNumber) {
    case 301:
        return 0;
    case 300:
        return 1;
    case 310:
        return 2;
    default:
        return -1;
    }
}

TForm_Oskel::TForm_Oskel(TComponent* AOwner) : TForm_VAZInstrument(AOwner) {
    CreateControls();
    TypeNumber = 310;
}

TForm_Oskel::~TForm_Oskel() {
    Destroying = true;
    for (auto& channel : channels) {
        if (channel) {
            RemoveChannel(channel.get());
            channel.reset();
        }
    }
    if (digitalChannel) {
        RemoveChannel(digitalChannel.get());
        digitalChannel.reset();
    }
    timeNavigator.reset();
}

OskelChannel* TForm_Oskel::GetChannel(int index) const {
    if (index < 0 || index > 3)
        return nullptr;
    return channels[static_cast<std::size_t>(index)].get();
}

void TForm_Oskel::CreateControls() {
    SetCaption("Oskel");
}

void TForm_Oskel::CreateFrames() {}
void TForm_Oskel::CreateChannels() {}
void TForm_Oskel::InitCursorRecords() {}
void TForm_Oskel::InitPrinter() {}
void TForm_Oskel::InitDefaults() {}
void TForm_Oskel::BindHandlers() {}

bool TForm_Oskel::FileNameCharAllowed(char16_t c) {
    return c >= 32 && c <= 254 && c != u'*' && c != u'/' && c != u'?';
}

void TForm_Oskel::FormClose(TObject* Sender, TCloseAction& Action) {
    if (SwitchedOn)
        SwitchOff();
    TForm_VAZInstrument::FormClose(Sender, Action);
}

void TForm_Oskel::FormResize(TObject* /*Sender*/) {}

void TForm_Oskel::Button_SettingsClick(TObject* /*Sender*/) {
    if (Expanded)
        CompressView();
    else
        ExpandView();
}
