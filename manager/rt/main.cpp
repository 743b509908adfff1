// The real-time manager program: the main window, its start timer and the
// message loop on the main thread.
#include "korvelmain.h"

#include "Desktop.h"

#include <sys/resource.h>

int main(int argc, char** argv) {
    // The main thread runs acquisition, processing and display; it asks for
    // a high priority, which an ordinary user may be refused.
    (void)setpriority(PRIO_PROCESS, 0, -10);

    KorvelStartT start;
    for (int i = 1; i < argc; ++i)
        start.Args.push_back(UnicodeString(argv[i]));
    // With a display (and no PX_SCREEN_DIR) the windows show on the desktop.
    start.StartDisplay = TDesktop::Start;
    return RunKorvelProgram(start);
}
