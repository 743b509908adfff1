// Writes the replay build's demo recording: MakeReplayDemo FILE [SECONDS].
#include "ReplayDemoRecording.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: MakeReplayDemo FILE [SECONDS]\n");
        return 2;
    }
    const int seconds = argc == 3 ? std::atoi(argv[2]) : 30;
    if (seconds < 1) {
        std::fprintf(stderr, "MakeReplayDemo: SECONDS must be above 0\n");
        return 2;
    }
    if (WriteReplayDemoRecording(UnicodeString(argv[1]), seconds) != 0) {
        std::fprintf(stderr, "MakeReplayDemo: the recording could not be written: %s\n", argv[1]);
        return 1;
    }
    return 0;
}
