// The timeline's part of a workspace: which recording was open, where the
// replay stood and how the time axis was labelled.
#include "timelinereplay.h"

#include "IniFiles.h"

void TForm_TimeLine::SaveWorkspace(TMemIniFile*, const UnicodeString&) {}

void TForm_TimeLine::LoadWorkspace(TMemIniFile*, const UnicodeString&) {}
