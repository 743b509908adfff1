// The engine chain behind a scope channel: decimation to the memory depth's
// rate, then band limits with integrations (or, for the orbit with order
// tracking, a tracking band-pass on the speed input), the stream endpoint at
// the end and, once triggered, the gate with the gated endpoint. Every module
// comes from the engine's factories, so channels on one input share their
// common stages and all gates hang on the one trigger module.
#include "FennicRemote.h"
#include "OskelChannel.h"
#include "OskelForm.h"
#include "OskelMemoryDepth.h"
#include "OskelPanels.h"
#include "OskelSignalFrame.h"

#include "RemoteInstrument.h"
#include "VAZChainBuilders.h"
#include "VAZDecimCascade.h"
#include "VAZDecimator.h"
#include "VAZEndpoint.h"
#include "VAZFactories.h"
#include "VAZGate.h"
#include "VAZInput.h"
#include "VAZIntDiff.h"
#include "VAZTracking.h"
#include "VAZTrig.h"

namespace {

// The time index of the analog choice; 0 without an input or out of range.
int TimeIndexOf(InstrumentInputT* input) {
    if (input == nullptr || input->GetCurrentInput() == nullptr)
        return 0;
    const int k = input->GetActiveTimeIndex();
    return k >= -2 && k <= 2 ? k : 0;
}

// Appends |k| integrators (k > 0) or differentiators (k < 0).
VAZModule* AppendIntDiff(VAZModule* chain, int k) {
    for (int i = 0; i < k && chain != nullptr; ++i)
        chain = VAZConnected<VAZInt>(chain);
    for (int i = 0; i < -k && chain != nullptr; ++i)
        chain = VAZConnected<VAZDiff>(chain);
    return chain;
}

} // namespace

void ConnectEndpointUnder(VAZModule* parent, VAZEndpoint* endpoint) {
    if (parent == nullptr || endpoint == nullptr)
        return;
    const auto mask = static_cast<unsigned char>(1u << endpoint->GetNativeInput());
    parent->ConnectChildModule(endpoint, mask, false);
}

void LeaveGraph(VAZEndpoint* endpoint) {
    if (endpoint != nullptr && endpoint->GetParent() != nullptr)
        endpoint->DisconnectFromParent();
}

void OskelChannel::BuildChain() {
    if (!shown) {
        Detach();
        ShowInactiveState();
        return;
    }
    // A rebuilt chain starts from detached endpoints, so that stages no
    // longer used leave the graph and are not handed back by the factories.
    LeaveGraph(streamEndpoint);
    LeaveGraph(gatedEndpoint);
    chainEnd = nullptr;
    gateModule = nullptr;

    const double fmin = signalFrame != nullptr ? signalFrame->Fmin() : 0.0;
    const double fmax = signalFrame != nullptr ? signalFrame->Fmax() : 0.0;
    const int timeIndex = TimeIndexOf(GetInput24());
    const int order = window != nullptr ? window->FilterOrder : 4;
    settleTime = SettleTime(fmin, order, timeIndex);

    VAZInput* input = ActiveInput();
    VAZModule* chain = input;
    if (chain != nullptr && window != nullptr) {
        const int decimation =
            window->memSizeFrame != nullptr ? window->memSizeFrame->GetDecimation() : 1;
        if (decimation > 1)
            chain = VAZConnected<TVRTPFIRd>(chain, window->memSizeFrame->GetMaxFrequency());

        const bool orderTracking = window->displayMode == 1 &&
                                   window->signalOrbitFrame != nullptr &&
                                   window->signalOrbitFrame->filterMode == 1;
        const SensorCorrectionParametersT* correction = GetSensorCorrection(input);
        const auto ti = static_cast<signed char>(timeIndex);
        const auto filterOrder = static_cast<unsigned char>(order);
        if (orderTracking) {
            VAZModule* speed =
                window->digitalChannel != nullptr ? window->digitalChannel->ActiveSource() : nullptr;
            if (speed != nullptr && decimation > 1)
                speed = VAZConnected<VAZDigitalDown>(speed, decimation);
            if (correction != nullptr && chain != nullptr)
                chain = VAZConnectBPIntDiff(chain, 0.1, 40000.0, 4, 0, correction);
            // No speed input: no tracking filter can follow it.
            if (speed == nullptr)
                chain = nullptr;
            if (chain != nullptr)
                chain = VAZConnected<VAZTrackingBP>(chain, speed, 0.1,
                                                    window->signalOrbitFrame->orderRatio,
                                                    window->signalOrbitFrame->Bandwidth(), order);
            chain = AppendIntDiff(chain, timeIndex);
        } else if (chain != nullptr) {
            chain = VAZConnectBPIntDiff(chain, fmin, fmax, filterOrder, ti, correction);
        }
    } else {
        chain = nullptr;
    }

    chainEnd = chain;
    ConnectEndpointUnder(chainEnd, streamEndpoint);

    AllocateRecords();
    if (window != nullptr && window->displayMode == 1)
        UpdateDisplayWindowXY();
    else
        UpdateDisplayWindow();
    StartCycle();
}

void OskelChannel::ConnectGate() {
    if (window == nullptr || chainEnd == nullptr || window->triggerChannel == nullptr)
        return;
    VAZModule* trigger = window->triggerChannel->triggerModule;
    if (trigger == nullptr)
        return;
    LeaveGraph(gatedEndpoint);
    gateModule = VAZConnected<VAZGate>(chainEnd, trigger, recordLength, window->pretriggerTime);
    if (gateModule == nullptr)
        return;
    if (window->RemoteInstruments != nullptr) {
        FennicChannelRecordT record;
        record.HostChannel = index;
        record.Object = gateModule;
        window->RemoteInstruments->SendMessageToRIs(kRemoteDataModule, &record);
    }
    ConnectEndpointUnder(gateModule, gatedEndpoint);
}
