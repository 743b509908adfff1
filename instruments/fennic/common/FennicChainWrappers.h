// One small function per engine module class the analyzers' chains use: each
// finds or creates the module under its parent through the engine's
// factories (equal modules under one parent are shared) and returns it, or
// null when the parent is null or refuses the module. The parent comes first.
#pragma once

class VAZModule;
class VAZEndpoint;
class TVRTPFIRd;
class TVRFFT;
class TVRFFTPro;
class TVRFFTPad;
class VAZMag;
class VAZTrackingTP;
class VAZAngleResample;
class TVRTPIIR;
class TVRHPIIR;
class VAZRect;
class TVRIIRHilbert;
class VAZPeakRect;
class TVRPSD;
class VAZAvgF;
class VAZIvAvgF;
class TVRTRMSF;
class VAZIvTRMSF;
class VAZPeakPosF;
class VAZIvPeakPosF;
class VAZDivF;
class VAZMulF;
class VAZNorm2F;
class VAZEstTrans;
class TVRIIRWeight;
class VAZGate;
class VAZPeakAbs;
class TVRATrig;
class VAZDigitalDown;
class VAZSubOctave;

// Decimating low-pass with the cut-off in Hz.
TVRTPFIRd* ConnectTPFIRd(VAZModule* parent, double cutOff);
// FFTs; window is the engine's window type (0 rectangular ... 5 Bartlett).
TVRFFT* ConnectFFT(VAZModule* parent, double spacing, int window);
TVRFFTPro* ConnectFFTPro(VAZModule* parent, double spacing, double overlap, int window);
TVRFFTPad* ConnectFFTPad(VAZModule* parent, double spacing, int numTimeValues, int window);
VAZMag* ConnectMag(VAZModule* parent);
// Order tracking: speed is the digital speed module.
VAZTrackingTP* ConnectTrackingTP(VAZModule* parent, VAZModule* speed, double lowestRotation,
                                 double cutOffOrder, int filterOrder);
VAZAngleResample* ConnectAngleResample(VAZModule* parent, VAZModule* speed, double lowestRotation,
                                       int samplesPerRevolution);
TVRTPIIR* ConnectTPIIR(VAZModule* parent, double cutOff, int filterOrder);
TVRHPIIR* ConnectHPIIR(VAZModule* parent, double cutOff, int filterOrder);
VAZRect* ConnectRect(VAZModule* parent);
TVRIIRHilbert* ConnectIIRHilbert(VAZModule* parent);
VAZPeakRect* ConnectPeakRect(VAZModule* parent, double inrushTime, double decayTime);
TVRPSD* ConnectPSD(VAZModule* parent);
// Spectra statistics; the number of spectra is truncated to an int.
VAZAvgF* ConnectAvgF(VAZModule* parent, double numSpectra);
VAZIvAvgF* ConnectIvAvgF(VAZModule* parent);
TVRTRMSF* ConnectTRMSF(VAZModule* parent, double numSpectra);
VAZIvTRMSF* ConnectIvTRMSF(VAZModule* parent);
VAZPeakPosF* ConnectPeakPosF(VAZModule* parent, double numSpectra);
VAZIvPeakPosF* ConnectIvPeakPosF(VAZModule* parent);
// Two-input spectra modules: the parent and a second module.
VAZDivF* ConnectDivF(VAZModule* parent, VAZModule* divisor);
VAZMulF* ConnectMulF(VAZModule* parent, VAZModule* second);
VAZNorm2F* ConnectNorm2F(VAZModule* parent);
VAZEstTrans* ConnectEstTrans(VAZModule* parent, VAZModule* second);
// Sound-level weighting; type is the engine's weighting type (13 A, 14 B,
// 15 C).
TVRIIRWeight* ConnectIIRWeight(VAZModule* parent, unsigned char type);
VAZGate* ConnectGateModule(VAZModule* parent, VAZModule* trigger, int numValuesToCopy,
                           double pretrigger);
VAZPeakAbs* ConnectPeakAbs(VAZModule* parent, double interval);
TVRATrig* ConnectATrig(VAZModule* parent, bool rising, double deadTime, double level);
// Decimation of a digital (speed) signal by factor.
VAZDigitalDown* ConnectDigitalDown(VAZModule* parent, int factor);
// Fractional-octave bank over fLow to fHigh with `divider` bands per octave,
// n integrations (negative: differentiations) and the band detector number
// with its time; always a new module.
VAZSubOctave* ConnectSubOctave(VAZModule* parent, double fLow, double fHigh, int divider,
                               int integrations, int detector, double detectorTime);

// An endpoint as the child of parent on the endpoint's native input; nothing
// when either is null.
void ConnectEndpoint(VAZModule* parent, VAZEndpoint* endpoint);
// Takes the endpoint from its parent module, if it has one.
void DetachEndpoint(VAZEndpoint* endpoint);
