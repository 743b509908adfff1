#include "TFrame_Target.h"

// Until the correction set-up frame lands: the column keeps its format.
void ApplySpinFormat(GUIParamT<double>* /*param*/, TcxTreeListColumn* /*column*/) {}
