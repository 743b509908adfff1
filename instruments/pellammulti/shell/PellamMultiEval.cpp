// The evaluation page of the common window. Placeholder bodies that keep the
// window whole until the evaluation's own code takes this file over.
#include "PellamMultiForm.h"

void TForm_PellamMulti::AddToEvaluationTree(ResultT* /*result*/) {}

void TForm_PellamMulti::RemoveFromEvaluationTree(ResultT* /*result*/) {}
