// The demo recording of the replay build: two simulated front ends (an R5
// with 16-bit samples and a Q7 with the same signals as 24-bit counts in
// 32-bit words, as the real ones send them),
// recorded sensors and channel names and a note, written by the stream
// writer under the shipped stream keys, and a blanked range written back as
// the replay build writes it.
#pragma once

#include "UnicodeString.h"

// The sine that channel 0 ("Lager") and channel 1 ("Gehäuse") of both front
// ends carry: peak mV at the input. The sensors give 100 mV per m/s².
struct ReplayDemoSineT {
    double peakMV;
    double hz;
};
inline constexpr ReplayDemoSineT ReplayDemoSines[2] = {{1800.0, 80.0}, {750.0, 50.0}};
inline constexpr double ReplayDemoSensitivity = 100.0;
// The bearing noise of the note in the middle of the recording: a second
// sine on channel 0 ("Lager") of both front ends from the note on for
// ReplayDemoNoiseSeconds, so that the timeline's amplitude rows show the
// level rise and fall there.
inline constexpr ReplayDemoSineT ReplayDemoNoise = {1800.0, 400.0};
inline constexpr int ReplayDemoNoiseSeconds = 3;

// Writes seconds of recording (at least 1) into fileName, replacing it:
// 0, or -1 when the writer failed.
int WriteReplayDemoRecording(const UnicodeString& fileName, int seconds);
