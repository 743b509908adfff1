// The demo recording of the replay build: two simulated front ends (an R5
// with 16-bit samples and a Q7 with the same signals as 32-bit words),
// recorded sensors and channel names and a note, written by the stream
// writer under the shipped stream keys, and a blanked range written back as
// the replay build writes it.
#pragma once

#include "UnicodeString.h"

// Writes seconds of recording (at least 1) into fileName, replacing it:
// 0, or -1 when the writer failed.
int WriteReplayDemoRecording(const UnicodeString& fileName, int seconds);
