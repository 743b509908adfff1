#include "VAZAcousticLevels.h"

#include "VAZAutoConnect.h"
#include "VAZExpDetectors.h"
#include "VAZIvDetectors.h"
#include "VAZWeighting.h"

#include <cmath>
#include <cstddef>
#include <iterator>

namespace {

using L = VAZAcousticLevelT;

// Time constants of the exponential detectors, in s.
constexpr double kFastSeconds = 0.125;
constexpr double kSlowSeconds = 1.0;

template <std::size_t N> const char* NameOf(const char* const (&names)[N], int value) {
    if (value < 0 || static_cast<std::size_t>(value) >= N)
        return nullptr;
    return names[value];
}

} // namespace

std::span<const VAZAcousticLevelT> VAZWideBandLevels() {
    static const VAZAcousticLevelT levels[] = {
        {"LA peak", 1, L::kA, L::kPeak, L::kWhole},
        {"LC peak", 3, L::kC, L::kPeak, L::kWhole},
        {"LF", 15, L::kLin, L::kRms, L::kFast},
        {"LAF", 16, L::kA, L::kRms, L::kFast},
        {"LCF", 18, L::kC, L::kRms, L::kFast},
        {"LS", 20, L::kLin, L::kRms, L::kSlow},
        {"LAS", 21, L::kA, L::kRms, L::kSlow},
        {"LCS", 23, L::kC, L::kRms, L::kSlow},
        {"LAeq", 6, L::kA, L::kRms, L::kWhole},
        {"LCeq", 8, L::kC, L::kRms, L::kWhole},
        {"LEX,8h", L::kExposureId, L::kA, L::kRms, L::kWhole},
    };
    return levels;
}

std::span<const VAZAcousticLevelT> VAZNarrowBandLevels() {
    static const VAZAcousticLevelT levels[] = {
        {"L peak", 0, L::kLin, L::kPeak, L::kWhole},
        {"LF", 15, L::kLin, L::kRms, L::kFast},
        {"LS", 20, L::kLin, L::kRms, L::kSlow},
        {"Leq", 5, L::kLin, L::kRms, L::kWhole},
    };
    return levels;
}

unsigned char VAZWeightingFilterType(int weighting) {
    switch (weighting) {
    case L::kA:
        return TVRIIRWeight::kA;
    case L::kB:
        return TVRIIRWeight::kB;
    case L::kC:
        return TVRIIRWeight::kC;
    default:
        return 0;
    }
}

VAZModule* VAZConnectLevelDetector(VAZModule* parent, const VAZAcousticLevelT& level) {
    if (parent == nullptr)
        return nullptr;
    const bool peak = level.detector == L::kPeak;
    const bool rms = level.detector == L::kRms;
    switch (level.timeConstant) {
    case L::kWhole:
        if (peak)
            return VAZConnected<VAZIvPeakAbs>(parent);
        if (rms)
            return VAZConnected<VAZIvTRMS>(parent);
        return nullptr;
    case L::kFast:
    case L::kSlow: {
        const double tau = level.timeConstant == L::kFast ? kFastSeconds : kSlowSeconds;
        if (peak)
            return VAZConnected<VAZPeakExp>(parent, tau);
        if (rms)
            return VAZConnected<TVRTRMSExp>(parent, tau);
        return nullptr;
    }
    default:
        return nullptr;
    }
}

bool VAZExposureShift(double seconds, double& shift) {
    shift = 0.0;
    if (!(seconds > 0.0) || !std::isfinite(seconds))
        return false;
    shift = 10.0 * std::log10(seconds / VAZAcousticLevelT::kEightHours);
    return true;
}

const char* VAZWeightingName(int weighting) {
    static const char* const names[] = {"Lin", "A", "B", "C", "D"};
    return NameOf(names, weighting);
}

const char* VAZTimeConstantName(int timeConstant) {
    static const char* const names[] = {"Inf.", "FAST", "SLOW"};
    return NameOf(names, timeConstant);
}
