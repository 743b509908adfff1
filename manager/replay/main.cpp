// KorvelReplay: the central manager playing recorded streams back.
#include "replayprogram.h"

int main(int argc, char** argv) {
    KorvelStartT start;
    for (int i = 1; i < argc; ++i)
        start.Args.push_back(UnicodeString(argv[i]));
    return RunKorvelReplay(start);
}
