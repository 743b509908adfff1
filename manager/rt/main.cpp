// The real-time manager program: the main window, its start timer and the
// message loop on the main thread.
#include "Dialogs.h"
#include "Exceptions.h"
#include "korvelmain.h"

#include <sys/resource.h>

#include <exception>
#include <vector>

int main(int argc, char** argv) {
    // The main thread runs acquisition, processing and display; it asks for
    // a high priority, which an ordinary user may be refused.
    (void)setpriority(PRIO_PROCESS, 0, -10);

    KorvelStartT start;
    for (int i = 1; i < argc; ++i)
        start.Args.push_back(UnicodeString(argv[i]));

    try {
        auto* form = new TForm_Korvel_RT(Application, start);
        Application->SetMainForm(form);
        form->DoCreate();
        if (!form->VrRunOnce1->Check(form->GetRemoteAddress())) {
            form->Free();
            return 0;
        }
        Application->OnExitAfter = [form](TObject*) { form->AutoExit(); };
        form->BeginStart();
        Application->Run();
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
