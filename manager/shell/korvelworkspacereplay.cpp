// Workspace parts of the replay edition: the size of the open settings panel
// and the timeline's section with the recording.
#include "korvelmain.h"

#include "IniFiles.h"
#include "timelinereplay.h"

void TForm_Korvel_RT::WriteExpandedSize(TMemIniFile* ini) {
    ini->WriteInteger("General", "ExpandedSizeW", PageControl_Settings->Width());
    ini->WriteInteger("General", "ExpandedSizeH", PageControl_Settings->Height());
}

void TForm_Korvel_RT::ReadExpandedSize(TMemIniFile* ini) {
    // 0 or less keeps the present size; the window grows with the panel.
    const int width = ini->ReadInteger("General", "ExpandedSizeW", 0);
    if (width > 0) {
        SetWidth(Width() + width - PageControl_Settings->Width());
        PageControl_Settings->SetWidth(width);
    }
    const int height = ini->ReadInteger("General", "ExpandedSizeH", 0);
    if (height > 0) {
        SetHeight(Height() + height - PageControl_Settings->Height());
        PageControl_Settings->SetHeight(height);
    }
}

void TForm_Korvel_RT::SaveReplaySection(TMemIniFile* ini, const UnicodeString& fileName) {
    if (Form_TimeLine && !IsTemplateFile(fileName))
        Form_TimeLine->SaveWorkspace(ini, fileName);
}

bool TForm_Korvel_RT::LoadReplaySection(TMemIniFile* ini, const UnicodeString& fileName) {
    if (!Form_TimeLine)
        return false;
    Form_TimeLine->LoadWorkspace(ini, fileName);
    return Form_TimeLine->IsRecordingOpen();
}
