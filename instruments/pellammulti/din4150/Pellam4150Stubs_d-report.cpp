// Stand-ins for operations of the overview that the reports call, until the
// overview's own bodies land.
#include "Pellam4150Form.h"

void TForm_Pellam4150::RedrawOverview() {}
