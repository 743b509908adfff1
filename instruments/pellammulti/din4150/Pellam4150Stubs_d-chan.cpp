// Stand-ins for operations of the window that other files will hold.
#include "Pellam4150Form.h"

int TForm_Pellam4150::RequestTimeRange(double /*from*/, double /*to*/) {
    return 1;
}
