// Reading the next file of a recording that continues in a further file:
// the open reader, its channels, comment rows, blanked ranges, chart rows
// and devices stay; only the new file is appended and indexed.
#include "timelinereplay.h"

void TForm_TimeLine::Button_ReadNextFileClick(TObject*) {
    const int before = state;
    SetState(stClosed);
    if (reader && !reader->followOnFileName.IsEmpty())
        OpenDialog_TimeLine->FileName = reader->followOnFileName;
    if (!OpenDialog_TimeLine->Execute()) {
        SetState(before);
        return;
    }
    const UnicodeString name = OpenDialog_TimeLine->FileName;
    const int code = AppendRecordingFile(name);
    bool endNoted = false;
    if (code >= 0 && code <= 3)
        endNoted = ReportOpened(name, code);
    else
        ReportFailed(name, code);
    suppressCursorEvents = false;
    if (CheckBox_ShowTimeLine->Checked())
        VrDisplay_ReplayControlClick(nullptr);
    if (endNoted)
        ShowEndNote();
}
