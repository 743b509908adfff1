// The program entry shared by the manager programs: the main window of the
// edition chosen beforehand, its start timer and the message loop.
#include "korvelmain.h"

#include "Dialogs.h"
#include "Exceptions.h"

#include "daqmanager.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

struct ProgramTextT {
    const char* Name;
    const char* What;
};

ProgramTextT ProgramText() {
    switch (ProgramEdition()) {
    case 1:
        return {"KorvelTrainer", "The central manager of the measuring station on four simulated\n"
                                 "front ends, for training and demonstration."};
    case 2:
        return {"KorvelReplay", "The central manager of the measuring station, playing recorded\n"
                                "streams back into its instruments."};
    default:
        return {"KorvelRT", "The central manager of the measuring station: sensors, measuring\n"
                            "channels of the connected front ends, instruments and outputs."};
    }
}

// The usage line and the options: the part of the help that a refused
// command line is answered with.
std::string UsageText(const ProgramTextT& program) {
    return std::string("Usage: ") + program.Name +
           " [options]\n"
           "\n"
           "Options:\n"
           "  -RemoteHandle <window>  the window of a controlling program, which is told\n"
           "                          of the start and asked before the program closes\n"
           "  --help                  show this text and exit\n"
           "  --version               show the version and exit\n";
}

std::string HelpText(const ProgramTextT& program) {
    const std::string name = program.Name;
    return name + " " + KorvelVersionText() + "\n" + program.What + "\n\n" + UsageText(program) +
           "\n"
           "Environment:\n"
           "  DISPLAY, WAYLAND_DISPLAY  with a display the windows show on the desktop\n"
           "                 (unless PX_SCREEN_DIR is set)\n"
           "  PX_HEADLESS    1: no windows on a desktop, even with a display\n"
           "  PX_SCREEN_DIR  a folder: every visible window is drawn into it as a PNG\n"
           "                 once per second, named after its caption\n"
           "  PX_SCREEN_PAGES  picture names, separated by commas: those windows are\n"
           "                 drawn with each of their pages too (\"name-page.png\")\n"
           "  PX_EXIT_AFTER  seconds after which the program closes itself\n"
           "  PX_CLICK       \"form.control\" (component names): that control is clicked\n"
           "                 once, the first time it is showing and enabled\n";
}

// "--help" and "--version" answer on standard output and end the program;
// true when one did.
bool AnsweredOption(const KorvelStartT& start, const ProgramTextT& program) {
    for (const UnicodeString& arg : start.Args) {
        if (arg == "--help") {
            std::fputs(HelpText(program).c_str(), stdout);
        } else if (arg == "--version") {
            std::printf("%s %s\n", program.Name, KorvelVersionText());
        } else {
            continue;
        }
        std::fflush(stdout);
        return true;
    }
    return false;
}

// A command line the program cannot follow is said with the usage on
// standard error; true when it was refused. Started by a controller, or by
// hand, the program would otherwise run on unseen until killed.
bool RefusedCommandLine(const KorvelStartT& start, const ProgramTextT& program) {
    const std::string reason = RefusedProgramArgument(start.Args);
    if (reason.empty())
        return false;
    std::fprintf(stderr, "%s: %s\n\n%s", program.Name, reason.c_str(), UsageText(program).c_str());
    std::fflush(stderr);
    return true;
}

// Whoever started the program learns at once where to look at its windows:
// on the desktop, in the picture folder, or nowhere.
void SayWherePicturesGo(const ProgramTextT& program, bool desktop) {
    const char* dir = std::getenv("PX_SCREEN_DIR");
    if (desktop) {
        const char* x = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        std::fprintf(stderr, "%s: windows show on the desktop (%s)\n", program.Name,
                     x && *x   ? x
                     : wayland ? wayland
                               : "");
    } else if (dir && *dir)
        std::fprintf(stderr, "%s: window pictures go to %s\n", program.Name, dir);
    else
        std::fprintf(stderr,
                     "%s: runs without window pictures (set PX_SCREEN_DIR to a folder to "
                     "get them)\n",
                     program.Name);
}

} // namespace

std::string RefusedProgramArgument(const std::vector<UnicodeString>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const UnicodeString& arg = args[i];
        if (arg == "--help" || arg == "--version")
            continue;
        // Found anywhere in an argument, as the main window reads it.
        if (arg.Pos("-RemoteHandle") != 0) {
            if (i + 1 == args.size()) {
                std::string text = "\"";
                text += arg.ToUtf8();
                text += "\" needs the window of the controlling program.";
                return text;
            }
            ++i;
            continue;
        }
        std::string text = "unknown argument \"";
        text += arg.ToUtf8();
        text += "\".";
        return text;
    }
    return std::string();
}

int RunKorvelProgram(const KorvelStartT& start) {
    const ProgramTextT program = ProgramText();
    if (AnsweredOption(start, program))
        return 0;
    if (RefusedCommandLine(start, program))
        return 2;
    const bool desktop = start.StartDisplay && start.StartDisplay();
    SayWherePicturesGo(program, desktop);
    try {
        auto* form = new TForm_Korvel_RT(Application, start);
        Application->SetMainForm(form);
        form->DoCreate();
        if (!form->VrRunOnce1->Check(form->GetRemoteAddress())) {
            // Only an instance that runs is a reason not to start; a lock
            // that cannot be taken is said and the program runs without it.
            if (form->VrRunOnce1->Failure.IsEmpty()) {
                form->Free();
                return 0;
            }
            form->ReportNoSingleInstanceLock();
        }
        Application->OnExitAfter = [form](TObject*) { form->AutoExit(); };
        form->BeginStart();
        Application->Run();
        Application->OnExitAfter = nullptr;
        // Closing the main form ends the loop; the shut-down runs here.
        if (Application->MainForm() == form)
            form->Free();
    } catch (const Exception& e) {
        MessageBox(0, e.Message, "Korvel", MB_OK | MB_ICONERROR);
    } catch (const std::exception& e) {
        MessageBox(0, UnicodeString(e.what()), "Korvel", MB_OK | MB_ICONERROR);
    }
    return 0;
}
