// The analyzers' chain wrappers: one engine factory call each.
#include "FennicChainWrappers.h"

#include "VAZEndpoint.h"
#include "VAZFactories.h"

#include <limits>

namespace {

// An unknown window type falls back to the rectangular window.
VAZWindowTypeT Window(int window) {
    // The range is checked before the cast, so 5 stays Bartlett while -1 or 6 becomes rectangular.
    return window >= VAZ_WIN_RECTANGLE && window <= VAZ_WIN_BARTLETT
               ? static_cast<VAZWindowTypeT>(window)
               : VAZ_WIN_RECTANGLE;
}

// A number of spectra truncated to an int; NaN and values outside the int
// range give 0, which the statistics modules refuse.
int Count(double n) {
    // Written as a negated comparison because NaN fails every comparison and would slip through "n
    // < 0.0". The upper limit matters as well: converting a double beyond the int range is
    // undefined in C++. So 7.9 gives 7, while 0.4, -3 and 1e12 all give 0.
    if (!(n >= 0.0) || n > static_cast<double>(std::numeric_limits<int>::max()))
        return 0;
    return static_cast<int>(n);
}

} // namespace

// The template argument fixes the module class, and the arguments after the parent are the
// settings the factory receives. As equal modules are shared, the returned one may already serve
// another chain, so changing its settings later would affect that chain too.
TVRTPFIRd* ConnectTPFIRd(VAZModule* parent, double cutOff) {
    return VAZConnected<TVRTPFIRd>(parent, cutOff);
}

// The window number passes through Window here and in the two variants below, so a bad value never
// reaches the factory, and two different unknown numbers ask for the same rectangular window.
TVRFFT* ConnectFFT(VAZModule* parent, double spacing, int window) {
    return VAZConnected<TVRFFT>(parent, spacing, Window(window));
}

TVRFFTPro* ConnectFFTPro(VAZModule* parent, double spacing, double overlap, int window) {
    return VAZConnected<TVRFFTPro>(parent, spacing, overlap, Window(window));
}

TVRFFTPad* ConnectFFTPad(VAZModule* parent, double spacing, int numTimeValues, int window) {
    return VAZConnected<TVRFFTPad>(parent, spacing, numTimeValues, Window(window));
}

VAZMag* ConnectMag(VAZModule* parent) {
    return VAZConnected<VAZMag>(parent);
}

// The parent supplies the signal and speed the rotation; both are module pointers, so the compiler
// does not notice when they are swapped. The filter order is passed on as an int.
VAZTrackingTP* ConnectTrackingTP(VAZModule* parent, VAZModule* speed, double lowestRotation,
                                 double cutOffOrder, int filterOrder) {
    return VAZConnected<VAZTrackingTP>(parent, speed, lowestRotation, cutOffOrder, filterOrder);
}

VAZAngleResample* ConnectAngleResample(VAZModule* parent, VAZModule* speed, double lowestRotation,
                                       int samplesPerRevolution) {
    return VAZConnected<VAZAngleResample>(parent, speed, lowestRotation, samplesPerRevolution);
}

// Unlike in ConnectTrackingTP, the filter order goes through OrderByte before it reaches the
// factory; ConnectHPIIR does the same.
TVRTPIIR* ConnectTPIIR(VAZModule* parent, double cutOff, int filterOrder) {
    return VAZConnected<TVRTPIIR>(parent, cutOff, VAZFactory::OrderByte(filterOrder));
}

TVRHPIIR* ConnectHPIIR(VAZModule* parent, double cutOff, int filterOrder) {
    return VAZConnected<TVRHPIIR>(parent, cutOff, VAZFactory::OrderByte(filterOrder));
}

VAZRect* ConnectRect(VAZModule* parent) {
    return VAZConnected<VAZRect>(parent);
}

TVRIIRHilbert* ConnectIIRHilbert(VAZModule* parent) {
    return VAZConnected<TVRIIRHilbert>(parent);
}

VAZPeakRect* ConnectPeakRect(VAZModule* parent, double inrushTime, double decayTime) {
    return VAZConnected<VAZPeakRect>(parent, inrushTime, decayTime);
}

TVRPSD* ConnectPSD(VAZModule* parent) {
    return VAZConnected<TVRPSD>(parent);
}

// A count below 1 is truncated to 0, which the module refuses, so the caller has to be ready for a
// null result. The same holds for ConnectTRMSF and ConnectPeakPosF.
VAZAvgF* ConnectAvgF(VAZModule* parent, double numSpectra) {
    return VAZConnected<VAZAvgF>(parent, Count(numSpectra));
}

// The Iv variants take no number of spectra, so Count plays no part in them.
VAZIvAvgF* ConnectIvAvgF(VAZModule* parent) {
    return VAZConnected<VAZIvAvgF>(parent);
}

TVRTRMSF* ConnectTRMSF(VAZModule* parent, double numSpectra) {
    return VAZConnected<TVRTRMSF>(parent, Count(numSpectra));
}

VAZIvTRMSF* ConnectIvTRMSF(VAZModule* parent) {
    return VAZConnected<VAZIvTRMSF>(parent);
}

VAZPeakPosF* ConnectPeakPosF(VAZModule* parent, double numSpectra) {
    return VAZConnected<VAZPeakPosF>(parent, Count(numSpectra));
}

VAZIvPeakPosF* ConnectIvPeakPosF(VAZModule* parent) {
    return VAZConnected<VAZIvPeakPosF>(parent);
}

// The order of the operands matters here: the parent is divided by the second module.
VAZDivF* ConnectDivF(VAZModule* parent, VAZModule* divisor) {
    return VAZConnected<VAZDivF>(parent, divisor);
}

VAZMulF* ConnectMulF(VAZModule* parent, VAZModule* second) {
    return VAZConnected<VAZMulF>(parent, second);
}

VAZNorm2F* ConnectNorm2F(VAZModule* parent) {
    return VAZConnected<VAZNorm2F>(parent);
}

VAZEstTrans* ConnectEstTrans(VAZModule* parent, VAZModule* second) {
    return VAZConnected<VAZEstTrans>(parent, second);
}

// The weighting type is handed on unchanged; there is no fallback as there is for window types.
TVRIIRWeight* ConnectIIRWeight(VAZModule* parent, unsigned char type) {
    return VAZConnected<TVRIIRWeight>(parent, type);
}

// The trigger is a second module beside the signal parent; both have the same pointer type, so
// their order needs care.
VAZGate* ConnectGateModule(VAZModule* parent, VAZModule* trigger, int numValuesToCopy,
                           double pretrigger) {
    return VAZConnected<VAZGate>(parent, trigger, numValuesToCopy, pretrigger);
}

VAZPeakAbs* ConnectPeakAbs(VAZModule* parent, double interval) {
    return VAZConnected<VAZPeakAbs>(parent, interval);
}

TVRATrig* ConnectATrig(VAZModule* parent, bool rising, double deadTime, double level) {
    return VAZConnected<TVRATrig>(parent, rising, deadTime, level);
}

VAZDigitalDown* ConnectDigitalDown(VAZModule* parent, int factor) {
    return VAZConnected<VAZDigitalDown>(parent, factor);
}

// Since each call makes a new module, the caller should keep the returned pointer instead of
// calling again to look the module up.
VAZSubOctave* ConnectSubOctave(VAZModule* parent, double fLow, double fHigh, int divider,
                               int integrations, int detector, double detectorTime) {
    return VAZConnected<VAZSubOctave>(parent, fLow, fHigh, divider, integrations, detector,
                                      detectorTime);
}

// The endpoint is the caller's existing object, not one made by a factory. Its native input type,
// turned into a bit by VAZDataTypeBit, tells the parent which kind of data to connect. No result
// is returned.
void ConnectEndpoint(VAZModule* parent, VAZEndpoint* endpoint) {
    if (parent == nullptr || endpoint == nullptr)
        return;
    parent->ConnectChildModule(endpoint, VAZDataTypeBit(endpoint->GetNativeInput()));
}

void DetachEndpoint(VAZEndpoint* endpoint) {
    // The parent test makes the call harmless for an endpoint that was never connected.
    if (endpoint != nullptr && endpoint->GetParent() != nullptr)
        endpoint->DisconnectFromParent();
}
