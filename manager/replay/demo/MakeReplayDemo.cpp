// Writes the replay build's demo recording: MakeReplayDemo FILE [SECONDS].
#include "ReplayDemoRecording.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A day of recording is some 2.5 GB; more is no demo.
constexpr int MaxSeconds = 86400;

const char* const Usage =
    "Usage: MakeReplayDemo FILE [SECONDS]\n"
    "\n"
    "Writes the demo recording of the replay build into FILE, replacing it: two\n"
    "simulated front ends with two channels each, their sensors and channel\n"
    "names, a note and a blanked range.\n"
    "\n"
    "  FILE     the recording to write\n"
    "  SECONDS  how long the recording lasts, a whole number from 1 to 86400\n"
    "           (default 30)\n"
    "  --help   show this text and exit\n";

int Refuse(const std::string& reason) {
    std::fprintf(stderr, "MakeReplayDemo: %s\n\n%s", reason.c_str(), Usage);
    return 2;
}

// Digits only, from 1 to MaxSeconds.
bool ParseSeconds(const char* text, int& seconds) {
    long value = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9')
            return false;
        value = value * 10 + (*c - '0');
        if (value > MaxSeconds)
            return false;
    }
    if (*text == '\0' || value < 1)
        return false;
    seconds = static_cast<int>(value);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(Usage, stdout);
            return 0;
        }
    }
    // A word with a leading dash is an option this tool does not know, not
    // the name of a recording to write.
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-')
            return Refuse(std::string("unknown option \"") + argv[i] + "\".");
    }
    if (argc < 2)
        return Refuse("no FILE given.");
    if (argc > 3)
        return Refuse(std::string("unknown argument \"") + argv[3] + "\".");
    int seconds = 30;
    if (argc == 3 && !ParseSeconds(argv[2], seconds))
        return Refuse("SECONDS must be a whole number from 1 to " + std::to_string(MaxSeconds) +
                      ", not \"" + argv[2] + "\".");
    if (WriteReplayDemoRecording(UnicodeString(argv[1]), seconds) != 0) {
        std::fprintf(stderr, "MakeReplayDemo: the recording could not be written: %s\n", argv[1]);
        return 1;
    }
    return 0;
}
