// The analyzers' chain wrappers: one engine factory call each.
#include "FennicChainWrappers.h"

#include "VAZFactories.h"

#include <limits>

namespace {

// The module the factory finds or makes under parent; null when the parent
// is null or refuses it.
template <class M, class... Args> M* Connected(VAZModule* parent, Args... args) {
    M* module = nullptr;
    if (parent == nullptr || VAZAutoConnect(module, parent, args...) < 0)
        return nullptr;
    return module;
}

// An unknown window type falls back to the rectangular window.
VAZWindowTypeT Window(int window) {
    return window >= VAZ_WIN_RECTANGLE && window <= VAZ_WIN_BARTLETT
               ? static_cast<VAZWindowTypeT>(window)
               : VAZ_WIN_RECTANGLE;
}

// A number of spectra truncated to an int; NaN and values outside the int
// range give 0, which the statistics modules refuse.
int Count(double n) {
    if (!(n >= 0.0) || n > static_cast<double>(std::numeric_limits<int>::max()))
        return 0;
    return static_cast<int>(n);
}

} // namespace

TVRTPFIRd* ConnectTPFIRd(VAZModule* parent, double cutOff) {
    return Connected<TVRTPFIRd>(parent, cutOff);
}

TVRFFT* ConnectFFT(VAZModule* parent, double spacing, int window) {
    return Connected<TVRFFT>(parent, spacing, Window(window));
}

TVRFFTPro* ConnectFFTPro(VAZModule* parent, double spacing, double overlap, int window) {
    return Connected<TVRFFTPro>(parent, spacing, overlap, Window(window));
}

TVRFFTPad* ConnectFFTPad(VAZModule* parent, double spacing, int numTimeValues, int window) {
    return Connected<TVRFFTPad>(parent, spacing, numTimeValues, Window(window));
}

VAZMag* ConnectMag(VAZModule* parent) {
    return Connected<VAZMag>(parent);
}

VAZTrackingTP* ConnectTrackingTP(VAZModule* parent, VAZModule* speed, double lowestRotation,
                                 double cutOffOrder, int filterOrder) {
    return Connected<VAZTrackingTP>(parent, speed, lowestRotation, cutOffOrder, filterOrder);
}

VAZAngleResample* ConnectAngleResample(VAZModule* parent, VAZModule* speed,
                                       double lowestRotation, int samplesPerRevolution) {
    return Connected<VAZAngleResample>(parent, speed, lowestRotation, samplesPerRevolution);
}

TVRTPIIR* ConnectTPIIR(VAZModule* parent, double cutOff, int filterOrder) {
    return Connected<TVRTPIIR>(parent, cutOff, VAZFactory::OrderByte(filterOrder));
}

TVRHPIIR* ConnectHPIIR(VAZModule* parent, double cutOff, int filterOrder) {
    return Connected<TVRHPIIR>(parent, cutOff, VAZFactory::OrderByte(filterOrder));
}

VAZRect* ConnectRect(VAZModule* parent) {
    return Connected<VAZRect>(parent);
}

TVRIIRHilbert* ConnectIIRHilbert(VAZModule* parent) {
    return Connected<TVRIIRHilbert>(parent);
}

VAZPeakRect* ConnectPeakRect(VAZModule* parent, double inrushTime, double decayTime) {
    return Connected<VAZPeakRect>(parent, inrushTime, decayTime);
}

TVRPSD* ConnectPSD(VAZModule* parent) {
    return Connected<TVRPSD>(parent);
}

VAZAvgF* ConnectAvgF(VAZModule* parent, double numSpectra) {
    return Connected<VAZAvgF>(parent, Count(numSpectra));
}

VAZIvAvgF* ConnectIvAvgF(VAZModule* parent) {
    return Connected<VAZIvAvgF>(parent);
}

TVRTRMSF* ConnectTRMSF(VAZModule* parent, double numSpectra) {
    return Connected<TVRTRMSF>(parent, Count(numSpectra));
}

VAZIvTRMSF* ConnectIvTRMSF(VAZModule* parent) {
    return Connected<VAZIvTRMSF>(parent);
}

VAZPeakPosF* ConnectPeakPosF(VAZModule* parent, double numSpectra) {
    return Connected<VAZPeakPosF>(parent, Count(numSpectra));
}

VAZIvPeakPosF* ConnectIvPeakPosF(VAZModule* parent) {
    return Connected<VAZIvPeakPosF>(parent);
}

VAZDivF* ConnectDivF(VAZModule* parent, VAZModule* divisor) {
    return Connected<VAZDivF>(parent, divisor);
}

VAZMulF* ConnectMulF(VAZModule* parent, VAZModule* second) {
    return Connected<VAZMulF>(parent, second);
}

VAZNorm2F* ConnectNorm2F(VAZModule* parent) {
    return Connected<VAZNorm2F>(parent);
}

VAZEstTrans* ConnectEstTrans(VAZModule* parent, VAZModule* second) {
    return Connected<VAZEstTrans>(parent, second);
}

TVRIIRWeight* ConnectIIRWeight(VAZModule* parent, unsigned char type) {
    return Connected<TVRIIRWeight>(parent, type);
}

VAZGate* ConnectGateModule(VAZModule* parent, VAZModule* trigger, int numValuesToCopy,
                           double pretrigger) {
    return Connected<VAZGate>(parent, trigger, numValuesToCopy, pretrigger);
}

VAZPeakAbs* ConnectPeakAbs(VAZModule* parent, double interval) {
    return Connected<VAZPeakAbs>(parent, interval);
}

TVRATrig* ConnectATrig(VAZModule* parent, bool rising, double deadTime, double level) {
    return Connected<TVRATrig>(parent, rising, deadTime, level);
}

VAZDigitalDown* ConnectDigitalDown(VAZModule* parent, int factor) {
    return Connected<VAZDigitalDown>(parent, factor);
}
