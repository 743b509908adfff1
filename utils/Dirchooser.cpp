/*
 * Opens the folder browser on a given start folder, which travels through a static string to the
 * callback that sets the first selection.
 */
#include "Dirchooser.h"

#include "Dialogs.h"

namespace {

// Kept from one call to the next, as the chooser's callback reads it.
UnicodeString& BrowseStartFolder() {
    static UnicodeString folder;
    return folder;
}

} // namespace

int BrowseCallbackProc(UINT msg, UnicodeString& selection) {
    if (msg == BFFM_INITIALIZED)
        selection = BrowseStartFolder();
    return 0;
}

int SelectDirectory_HVK(TForm* owner, UnicodeString startFolder, UnicodeString& dir,
                        bool allowNewFolder, UnicodeString title) {
    // Has to be set before the browser opens: the lambda captures nothing and gets the folder only
    // through BrowseCallbackProc.
    BrowseStartFolder() = startFolder;
    const HWND ownerHandle = owner ? owner->Handle() : 0;
    UnicodeString chosen;
    const bool ok = BrowseForFolder(
        ownerHandle, title, allowNewFolder,
        [](UnicodeString& selection) { BrowseCallbackProc(BFFM_INITIALIZED, selection); }, chosen);
    if (!ok || chosen.IsEmpty())
        return -105;
    dir = chosen;
    return 0;
}
