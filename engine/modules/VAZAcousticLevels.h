// The sound levels the instruments measure: each one a frequency weighting,
// a peak or RMS detector and the detector's time constant, with the engine
// modules that measure it.
#pragma once

#include "UnicodeString.h"

#include <span>

class VAZModule;

struct VAZAcousticLevelT {
    // Weightings.
    static constexpr int kLin = 0, kA = 1, kB = 2, kC = 3, kD = 4;
    // Detectors.
    static constexpr int kPeak = 1, kRms = 2;
    // Time constants: over the whole interval, FAST, SLOW.
    static constexpr int kWhole = 0, kFast = 1, kSlow = 2;
    // Identifier of the daily exposure level "LEX,8h".
    static constexpr int kExposureId = 11;
    // Settling of the weighting filter before the detector follows, in s.
    static constexpr double kSettlingTime = 0.25;
    // Reference duration of the daily exposure level, in s.
    static constexpr double kEightHours = 8.0 * 3600.0;

    // The level's symbol, shown as it is.
    UnicodeString name;
    // Stored in the settings.
    int id = 0;
    int weighting = kLin;
    int detector = kRms;
    int timeConstant = kWhole;
};

// The levels for an input that passes the whole audio band, in the order
// they are offered.
std::span<const VAZAcousticLevelT> VAZWideBandLevels();
// The levels for a narrower input: no frequency weighting.
std::span<const VAZAcousticLevelT> VAZNarrowBandLevels();

// The filter type of the engine's weighting filter for a weighting; 0 for
// none (Lin, and D, which has no filter).
unsigned char VAZWeightingFilterType(int weighting);

// The level's detector with its time constant, connected under the parent;
// null for a null parent, a detector or time constant it does not know, or
// when the engine gives no module.
VAZModule* VAZConnectLevelDetector(VAZModule* parent, const VAZAcousticLevelT& level);

// The daily exposure level's shift 10 lg(T / 8 h) for an equivalent level
// measured over `seconds` (LEX,8h = Leq,T + shift). False, and shift 0, while
// no time has passed (or for a time that is not a finite number): there is
// no level then.
bool VAZExposureShift(double seconds, double& shift);

// Column texts of a weighting and of a time constant, untranslated (the
// letters and the time weightings are the same in every language); null out
// of range.
const char* VAZWeightingName(int weighting);
const char* VAZTimeConstantName(int timeConstant);
