// The window size every instrument stores as "SizeW"/"SizeH".
#pragma once

class ConfigIOT;
class TForm;

// Applies the stored client size; a missing key keeps the current size, a
// size that is not positive is ignored, so bad settings never collapse the
// window, and a size larger than the desktop holds is cut to it.
void ReadStoredClientSize(TForm& form, ConfigIOT& config);
