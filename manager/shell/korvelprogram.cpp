// The program entry shared by the manager programs: the main window of the
// edition chosen beforehand, its start timer and the message loop.
#include "korvelmain.h"

#include "Dialogs.h"
#include "Exceptions.h"

#include <exception>

int RunKorvelProgram(const KorvelStartT& start) {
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
