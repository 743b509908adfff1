// The system log: the logger callback of the program, the pending list of
// entries made before the log grid exists, the log file and the about page.
#include "korvelmain.h"

#include "Dirhelper.h"
#include "Gettext.h"
#include "Logger.h"
#include "SysUtils.h"

#include <cstdio>
#include <string>

namespace {

// Appends the bytes to the file; false when it does not open.
bool WriteFileText(const UnicodeString& fileName, const std::string& bytes, const char* mode) {
    std::FILE* f = std::fopen(NativePath(fileName).c_str(), mode);
    if (!f)
        return false;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return true;
}

// What the program file tells about itself.
const char* const FileDescription = "Korvel - RT";
const char* const LegalCopyright = "";

} // namespace

// Lives for the whole process; entries still in it at the end are dropped.
std::vector<LogMessageT>& PendingLogEntries() {
    static std::vector<LogMessageT> pending;
    return pending;
}

void LogMaster(int level, const UnicodeString& text) {
    MsgToLogger(3, level, text);
}

UnicodeString TForm_Korvel_RT::GetLogFileName() const {
    return GetDefaultDataDir() + "/px_log.txt";
}

void TForm_Korvel_RT::LogCallback(int source, int level, wchar_t* text) {
    // The entry goes after those still waiting.
    PendingLogEntries().emplace_back(level, source, text);
    TForm_Korvel_RT* window = Form_Korvel_RT;
    if (!window || !window->LogGrid)
        return;
    std::vector<LogMessageT> waiting;
    waiting.swap(PendingLogEntries());
    for (const LogMessageT& e : waiting) {
        window->LogGrid->Append(e);
        if (window->CheckBox_SystemLog->Checked())
            window->WriteLogEntry(e);
    }
}

// The log was a text-mode file: every line ends in CR LF.
void TForm_Korvel_RT::WriteLogEntry(const LogMessageT& entry) {
    WriteFileText(GetLogFileName(), FormatLogMessage(entry).ToUtf8() + "\r\n", "ab");
}

void TForm_Korvel_RT::CheckBox_SystemLogClick(TObject*) {
    if (!CheckBox_SystemLog->Checked()) {
        LogMaster(0, "Logging stopped.");
        return;
    }
    std::string text = "Logging started.\r\n";
    text += Memo_SystemInfo->Text().ToUtf8() + "\r\n";
    text += LogGrid->GetMessages().ToUtf8() + "\r\n";
    WriteFileText(GetLogFileName(), text, CheckBox_ClearSystemLog->Checked() ? "wb" : "ab");
}

void DiscardLogCallback(int, int, wchar_t*) {}

void TForm_Korvel_RT::FillAboutText() {
    // Without a system log only "Info" is left of the system page.
    if (IsTraining()) {
        TabSheet_SystemSettings->SetTabVisible(false);
        TabSheet_Log->SetTabVisible(false);
    }
    PageControl_System->SetActivePage(TabSheet_Info);
    UnicodeString text = dgettext(MasterDomain, "Programm") + ":\t\t" +
                         (IsTraining() ? "Korvel - RT    Trainer" : "Korvel - RT") +
                         "\r\nVersion:\t\tPexaro   1.9.0.7788  \t(trunk)" +
                         "\r\n\t\t28.10.22   13:02:48  \t(Release)" + "\r\n" + FileDescription +
                         "\r\n" + LegalCopyright;
    Memo_SystemInfo->SetText(text);
    InitLogger(IsTraining() ? reinterpret_cast<void*>(&DiscardLogCallback)
                            : reinterpret_cast<void*>(&TForm_Korvel_RT::LogCallback));
    LogMaster(0, dgettext(MasterDomain, "Programmstart"));
}
