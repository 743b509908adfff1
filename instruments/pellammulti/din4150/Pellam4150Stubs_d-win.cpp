// Operations of the overview and the channel that the window's set-up
// calls; their owners replace these.
#include "Pellam4150Form.h"

// The channel's max_frequency (the frequency of its latest maximum).
double TForm_Pellam4150::AxisMaxFrequency(int /*axis*/) const {
    return 0;
}
