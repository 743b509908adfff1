// The main window built as the replay edition, on the shell's fixture: a
// program directory of its own, a manual clock and an empty dialog script.
#pragma once

#include "KorvelFixture.h"

#include "timelinereplay.h"

namespace replay_test {

namespace fs = std::filesystem;

class KorvelReplayTest : public korvel_test::KorvelTest {
protected:
    void SetUp() override {
        SetProgramEdition(2);
        KorvelTest::SetUp();
    }
    void TearDown() override {
        KorvelTest::TearDown();
        SetProgramEdition(0);
    }

    std::string ReplayConfigDir() const { return Base() + "/1.9.0/ConfigReplay"; }
    void WriteReplaySettings(const std::string& body) {
        fs::create_directories(ReplayConfigDir());
        tmp.write("prog/base/1.9.0/ConfigReplay/Pexaro.ini", body);
    }
    std::string ReplaySettingsText() const {
        return tmp.read("prog/base/1.9.0/ConfigReplay/Pexaro.ini");
    }
    static bool Has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
    static std::string ReplayValue(const std::string& workspace, const char* key) {
        TMemIniFile ini{UnicodeString(workspace)};
        return ini.ReadString("Replay", key, "<none>").ToUtf8();
    }
};

} // namespace replay_test
