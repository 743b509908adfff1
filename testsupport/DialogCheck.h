// How many message boxes the scripted dialog service was asked to show.
#pragma once

#include "Dialogs.h"

// Messages shown since the dialog service's last reset.
inline int MessagesShown() {
    int n = 0;
    for (const TDialogQuestion& q : DialogService().Asked())
        n += q.Kind == "MessageDlg" || q.Kind == "MessageBox";
    return n;
}
