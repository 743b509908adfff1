#include "timelinereplay.h"

void TForm_TimeLine::CreateCommentControls() {}
