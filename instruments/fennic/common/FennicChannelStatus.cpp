// The analyzers' channel status routines.
#include "FennicChannelStatus.h"

#include "ComCtrls.h"
#include "Gettext.h"
#include "InstrumentChannel.h"
#include "Sensor.h"
#include "VAZInput.h"

#include <cmath>

namespace {

UnicodeString T(const char* domain, const char* text) {
    return dgettext(domain, text);
}

// Null without a channel; the callers test the result before using it.
InstrumentInputT* AnalogSelection(FennicStatusHostT& host) {
    InstrumentChannelT* channel = host.StatusChannel();
    return channel != nullptr ? channel->GetInput24() : nullptr;
}

void SetPanel(FennicStatusHostT& host, int panel, const UnicodeString& text) {
    TStatusBar* bar = host.StatusBarOfChannel();
    // A missing bar or a bar with fewer panels is skipped silently, so hosts may leave panels out.
    if (bar == nullptr || panel >= bar->Panels()->Count())
        return;
    bar->Panels()->Items(panel)->SetText(text);
}

// The engine input of the channel's analog selection when it is input.
InstrumentInputT* OwnSelection(FennicStatusHostT& host, VAZInput* input) {
    InstrumentInputT* selection = AnalogSelection(host);
    // Messages from an input other than the one currently selected are dropped here, so they
    // cannot change the channel's flags.
    if (input == nullptr || selection == nullptr || selection->GetCurrentInput() != input)
        return nullptr;
    return selection;
}

} // namespace

UnicodeString UpdateSensorStatus(FennicStatusHostT& host, const char* domain) {
    InstrumentInputT* selection = AnalogSelection(host);
    VAZInput* input = selection != nullptr ? selection->GetCurrentInput() : nullptr;
    // Without an input the panel keeps its previous text.
    if (input == nullptr)
        return UnicodeString();
    const Sensor* sensor = input->GetSensor();
    UnicodeString text = sensor != nullptr ? sensor->GetDescription() : UnicodeString();
    // Has to run before the placeholders are filled in: afterwards the text is no longer empty and
    // a missing sensor would count as connected.
    selection->SetSensorConnected(!text.IsEmpty());
    const int mode = host.StatusAnalysisMode();
    if (mode != kWeightedAcousticsMode && !selection->IsSensorConnected())
        text = T(domain, "<kein Sensor>");
    // Weighted acoustics needs a sound pressure sensor. Another sensor with a description stays
    // marked as connected, yet the panel shows the microphone notice.
    if (mode == kWeightedAcousticsMode &&
        (sensor == nullptr || sensor->GetQuantityID() != kSoundPressureQuantityID))
        text = T(domain, "<kein Mikrofon>");
    SetPanel(host, StatusPanel::Sensor, text);
    return text;
}

bool UpdateOverload(FennicStatusHostT& host, VAZInput* input) {
    InstrumentInputT* selection = OwnSelection(host, input);
    // The setter's result decides about the repaint: on false the status is not redrawn.
    if (selection == nullptr || !selection->SetOverload(input->IsOverload()))
        return false;
    host.RepaintStatus();
    return true;
}

bool UpdateUnderload(FennicStatusHostT& host, VAZInput* input) {
    InstrumentInputT* selection = OwnSelection(host, input);
    if (selection == nullptr || !selection->SetUnderload(input->IsUnderload()))
        return false;
    host.RepaintStatus();
    return true;
}

bool UpdateValidity(FennicStatusHostT& host, VAZInput* input) {
    InstrumentChannelT* channel = host.StatusChannel();
    // Validity belongs to the channel and not to its analog selection, so the channel itself is
    // asked whether the input is active.
    if (input == nullptr || channel == nullptr || !channel->IsInputActive(input))
        return false;
    if (!channel->SetValid(input->IsValid()))
        return false;
    host.RepaintStatus();
    return true;
}

bool SetAmplitudeMode(FennicStatusHostT& host, int parameter, double& factor, const char* domain) {
    static const char* const texts[] = {"Spitz.", "Eff.", "SpSp."};
    // Factors from the RMS value of a sine to peak, RMS and peak-to-peak: an RMS of 1 gives about
    // 1.414, 1 and 2.828. The order must match the texts.
    static const double factors[] = {std::sqrt(2.0), 1.0, 2.0 * std::sqrt(2.0)};
    // An unknown parameter leaves both the caller's factor and the panel unchanged.
    if (parameter < 0 || parameter > 2)
        return false;
    factor = factors[parameter];
    SetPanel(host, StatusPanel::Parameter, T(domain, texts[parameter]));
    return true;
}
