// Workspace files opened in the manager's main window: the main window's own
// settings, then the channel manager (sensor assignments, channel settings),
// the event reporters and the instrument manager (instruments of the test
// plug-in on the front end's channels, views), as opening one does.
//
// Input: byte 0 bit 0 picks a workspace (".pws") or a workspace template
// (".px_wst", applied in place); the rest is the file.
#include "KorvelHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    fuzz::KorvelHarness& harness = fuzz::KorvelHarness::Get();
    // Templates are applied where they are, never copied into a workspace.
    harness.Window()->CheckBox_Templates->SetChecked(true);
    const char* name = (data[0] & 1) ? "in.px_wst" : "in.pws";
    harness.Window()->LoadWorkspace(fuzz::WriteFile(name, data + 1, size - 1));
    harness.Settle();
    return 0;
}
