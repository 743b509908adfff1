// The system log: the callback, the pending list, the log file and its
// switching.
#include "KorvelFixture.h"

#include <sstream>

namespace korvel_test {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') // the file's lines end in CR LF
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

TEST_F(KorvelTest, EntriesBeforeAndAfterTheWindowWaitForTheGrid) {
    // Logged before any window: kept and handed on in arrival order.
    InitLogger(reinterpret_cast<void*>(&TForm_Korvel_RT::LogCallback));
    LogMaster(1, "früh 1");
    LogMaster(0, "früh 2");
    ASSERT_EQ(PendingLogEntries().size(), 2u);
    Start();
    EXPECT_TRUE(PendingLogEntries().empty());
    std::vector<std::string> expected = {"früh 1", "früh 2", "Programmstart"};
    EXPECT_EQ(GridTexts(), expected);
    EXPECT_EQ(window->LogGrid->Messages().back().Level, 1);

    Close();
    // The close is the last entry the grid saw; later ones wait.
    LogMaster(0, "danach");
    ASSERT_EQ(PendingLogEntries().size(), 1u);
    EXPECT_EQ(PendingLogEntries()[0].Text, "danach");
}

TEST_F(KorvelTest, LogFileFollowsTheSwitches) {
    WriteSettings("[General]\r\nMajorVersion=1\r\nLogToFile=1\r\nClearLog=1\r\n");
    fs::create_directories(DataDir());
    tmp.write("prog/base/Data/px_log.txt", "old line\n");
    Start();
    // At start the file is appended to, although ClearLog is set.
    std::vector<std::string> lines = Lines(tmp.read("prog/base/Data/px_log.txt"));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "old line");
    EXPECT_EQ(lines[1], "Logging started.");
    EXPECT_NE(lines.back().find("INFO: Master: Programmstart"), std::string::npos);
    EXPECT_TRUE(window->CheckBox_ClearSystemLog->Checked());

    LogMaster(2, "Fehler A");
    lines = Lines(tmp.read("prog/base/Data/px_log.txt"));
    EXPECT_NE(lines.back().find("ERR: Master: Fehler A"), std::string::npos);

    // Off: "Logging stopped." reaches the grid only.
    std::string before = tmp.read("prog/base/Data/px_log.txt");
    window->CheckBox_SystemLog->SetChecked(false);
    LogMaster(0, "nicht in der Datei");
    EXPECT_EQ(tmp.read("prog/base/Data/px_log.txt"), before);
    EXPECT_EQ(GridTexts().back(), "nicht in der Datei");

    // On by hand with ClearLog: the file starts anew with the info text and
    // the present entries.
    window->CheckBox_SystemLog->SetChecked(true);
    std::string text = tmp.read("prog/base/Data/px_log.txt");
    EXPECT_EQ(text.find("old line"), std::string::npos);
    EXPECT_EQ(text.rfind("Logging started.\r\n", 0), 0u);
    EXPECT_NE(text.find("Korvel - RT"), std::string::npos);
    EXPECT_NE(text.find("Fehler A"), std::string::npos);
    EXPECT_NE(text.find("Logging stopped."), std::string::npos);
}

TEST_F(KorvelTest, UnwritableLogFileLeavesTheGridWhole) {
    WriteSettings("[General]\r\nMajorVersion=1\r\nLogToFile=1\r\n");
    fs::create_directories(DataDir() + "/px_log.txt"); // a directory in its place
    Start();
    LogMaster(0, "nur im Gitter");
    EXPECT_EQ(GridTexts().back(), "nur im Gitter");
}

} // namespace
} // namespace korvel_test
