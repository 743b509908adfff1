#include "timelinereplay.h"

TForm_TimeLine* Form_TimeLine = nullptr;
