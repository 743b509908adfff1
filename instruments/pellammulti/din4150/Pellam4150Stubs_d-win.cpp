// Operations of the overview and the channel that the window's set-up
// calls; their owners replace these.
#include "Pellam4150Form.h"

void TForm_Pellam4150::OnOverviewTimeAxisChanged() {}
void TForm_Pellam4150::ShowMeasurementInOverview(int /*what*/) {}
void TForm_Pellam4150::PlaceCursorOnResult(ResultT* /*result*/) {}
void TForm_Pellam4150::ComputeOverviewRange() {}

// The channel's max_frequency (the frequency of its latest maximum).
double TForm_Pellam4150::AxisMaxFrequency(int /*axis*/) const {
    return 0;
}
