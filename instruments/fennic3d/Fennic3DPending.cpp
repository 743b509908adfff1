// Build scaffolding while the window's parts land: each owner moves the
// bodies of their block into their own file and deletes them here. This file
// goes away once it is empty.
#include "Fennic3DChannel.h"
#include "Fennic3DForm.h"

// ---- Display modes and FFT settings; configuration (M) ----


// ---- Signal frames (Q); the forwarders move to X once the frames exist ----
TPageControl* TForm_Fennic3D::SignalPageControl() const {
    return nullptr;
}


// ---- Mode change steps: Q (signal pages), D (display) ----
void TForm_Fennic3D::LeaveAcousticPages() {}
void TForm_Fennic3D::EnterAcousticPages() {}
