#include "EquonChannel.h"

double EquonChannel::GetPhaseShift(double) const {
    return PhaseShift;
}

double EquonChannel::GetAmplitudeResponse(double) const {
    return AmplitudeResponse;
}
