// The outputs page of the common window. Placeholder bodies that keep the
// window whole until the outputs' own code takes this file over.
#include "PellamMultiForm.h"

void TForm_PellamMulti::UseLevelOutput(OutputGenericT* /*output*/) {}
