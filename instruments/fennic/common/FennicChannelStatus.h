// The input state of an analyzer channel behind its status bar: sensor text,
// amplitude parameter, overload, underload and validity. Every analyzer's
// channel implements the small host below; the routines keep the flags of
// the instrument base and repaint the bar only when a flag changed.
#pragma once

#include "UnicodeString.h"

class InstrumentChannelT;
class InstrumentInputT;
class TStatusBar;
class VAZInput;

// Quantity ID of sound pressure: a microphone.
inline constexpr int kSoundPressureQuantityID = 6;
// Analysis mode that needs a microphone ("Akustik (FFT mit Bewertungsfilter)").
inline constexpr int kWeightedAcousticsMode = 5;

// Status bar panels written here.
namespace StatusPanel {
inline constexpr int Sensor = 0;
inline constexpr int Input = 1;
inline constexpr int Parameter = 3;
// Data and trigger progress.
inline constexpr int Progress = 7;
} // namespace StatusPanel

// What the status routines need of a channel.
class FennicStatusHostT {
public:
    virtual ~FennicStatusHostT() = default;
    // The channel whose analog selection and valid flag are kept.
    virtual InstrumentChannelT* StatusChannel() = 0;
    // The channel's own status bar; may be null.
    virtual TStatusBar* StatusBarOfChannel() = 0;
    // The window's analysis mode (0 to 6).
    virtual int StatusAnalysisMode() const = 0;
    // Repaints the channel's status bar.
    virtual void RepaintStatus() = 0;
};

// Panel 0: the sensor description of the analog input's engine input,
// "<kein Sensor>" without one (outside mode 5) or "<kein Mikrofon>" in mode
// 5 when the sensor's quantity is not sound pressure; marks the sensor as
// connected or not. Nothing without an engine input. Returns the text shown
// (empty when nothing happened).
// Texts are translated in domain.
UnicodeString UpdateSensorStatus(FennicStatusHostT& host, const char* domain = "Analyzer");
// For the channel's own engine input: copies the input's overload
// (underload) state into the selection; repaints and returns true only when
// the flag changed.
bool UpdateOverload(FennicStatusHostT& host, VAZInput* input);
bool UpdateUnderload(FennicStatusHostT& host, VAZInput* input);
// For an input the channel uses: copies its validity into the channel;
// repaints and returns true only when the flag changed.
bool UpdateValidity(FennicStatusHostT& host, VAZInput* input);
// Parameter 0 peak ("Spitz.", sqrt 2), 1 RMS ("Eff.", 1), 2 peak-to-peak
// ("SpSp.", 2 sqrt 2): panel 3 shows the short text and factor receives the
// amplitude factor. Any other parameter changes nothing and returns false.
// Does not repaint.
bool SetAmplitudeMode(FennicStatusHostT& host, int parameter, double& factor,
                      const char* domain = "Analyzer");
