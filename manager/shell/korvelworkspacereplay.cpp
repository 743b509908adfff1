// Workspace parts of the replay edition: the size of the open settings panel
// and the timeline's section with the recording.
#include "korvelmain.h"

#include "Formhelper.h"
#include "IniFiles.h"
#include "timelinereplay.h"

#include <algorithm>
#include <climits>
#include <cstdint>

void TForm_Korvel_RT::WriteExpandedSize(TMemIniFile* ini) {
    ini->WriteInteger("General", "ExpandedSizeW", PageControl_Settings->Width());
    ini->WriteInteger("General", "ExpandedSizeH", PageControl_Settings->Height());
}

void TForm_Korvel_RT::ReadExpandedSize(TMemIniFile* ini) {
    // 0 or less keeps the present size. The window grows with the panel,
    // cut to the desktop as every stored window size is, and the panel takes
    // what the window could grow.
    const int width = ini->ReadInteger("General", "ExpandedSizeW", 0);
    const int height = ini->ReadInteger("General", "ExpandedSizeH", 0);
    const int clientWidth = ClientWidth(), clientHeight = ClientHeight();
    const int panelWidth = PageControl_Settings->Width();
    const int panelHeight = PageControl_Settings->Height();
    // Summed wide: the stored value may be any int.
    const auto grown = [](int client, int stored, int panel) {
        if (stored <= 0)
            return 0;
        const std::int64_t wanted = std::int64_t{client} + stored - panel;
        return static_cast<int>(std::clamp<std::int64_t>(wanted, 1, INT_MAX));
    };
    SetStoredClientSize(this, grown(clientWidth, width, panelWidth),
                        grown(clientHeight, height, panelHeight));
    if (width > 0)
        PageControl_Settings->SetWidth(panelWidth + ClientWidth() - clientWidth);
    if (height > 0)
        PageControl_Settings->SetHeight(panelHeight + ClientHeight() - clientHeight);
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
