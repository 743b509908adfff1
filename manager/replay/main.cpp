// KorvelReplay: the central manager playing recorded streams back.
#include "replayprogram.h"

#include "Desktop.h"

int main(int argc, char** argv) {
    KorvelStartT start;
    for (int i = 1; i < argc; ++i)
        start.Args.push_back(UnicodeString(argv[i]));
    // With a display (and no PX_SCREEN_DIR) the windows show on the desktop.
    start.StartDisplay = TDesktop::Start;
    return RunKorvelReplay(start);
}
