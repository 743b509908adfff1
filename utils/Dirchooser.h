// The folder chooser of the windows: opens the dialog service's folder
// browser on a start folder.
#pragma once

#include "Controls.h"

// The notification the chooser sends once it is open.
constexpr UINT BFFM_INITIALIZED = 1;

// The chooser's browse callback: on BFFM_INITIALIZED the selection becomes
// the browse start folder of the last SelectDirectory_HVK call (an empty text
// when none). Other notifications change nothing. Always 0.
int BrowseCallbackProc(UINT msg, UnicodeString& selection);

// Lets the user choose a folder, opening on startFolder. 0 with the chosen
// folder in dir; -105 when cancelled (dir unchanged). A choice without a
// file-system path counts as cancelled.
int SelectDirectory_HVK(TForm* owner, UnicodeString startFolder, UnicodeString& dir,
                        bool allowNewFolder, UnicodeString title);
