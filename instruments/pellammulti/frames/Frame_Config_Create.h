// The window's seven settings frames, created on its mode page.
#pragma once

class TForm_PellamMulti;

// Creates the frames as children of the mode page, owned by the window, and
// keeps them in its Frame_Config_ members; the mode description shows, the
// settings pages wait hidden until the mode tree shows one.
void CreateSettingsFrames(TForm_PellamMulti& window);
