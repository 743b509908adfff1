// Modal windows on the desktop: ShowModal and the message boxes.
//
// A form shown modally is a window of its own while the program's windows
// that were open when it came take no input (their clicks bring the modal
// window to the front); a loop of its own runs the messages, the timers and
// the desktop's events until the form has a ModalResult or its window is
// closed (mrCancel). MessageBox and MessageDlg show a small window of the
// platform's controls: the caption, the wrapped text and the buttons in the
// order the call gives them, Enter pressing the default button and Escape
// the cancel button.
//
// The order of answers stays the dialog service's: a queued answer that
// fits the question wins; else the desktop's window answers; headless, the
// default answer as before.
#pragma once

#include "Controls.h"

// Shows the form (if it is hidden) and runs it modally on the desktop until
// it has a ModalResult, which it returns. mrCancel when the form was hidden
// or its window closed; mrNone when the desktop is not running (nothing is
// shown then), the display went or the application ends. The form stays
// shown; the caller hides it.
TModalResult RunDesktopModal(TForm& form);

// Whether input for the form's window is refused now, as a modal window
// that came after it is up.
bool DesktopFormDisabled(const TForm& form);
