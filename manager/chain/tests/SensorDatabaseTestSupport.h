// The set-up the sensor database tests share: a sensor manager over a
// configuration folder of its own, the instruments' sensor lists and the log
// recorded, English number formats, and an empty dialog script.
#pragma once

#include "Dialogs.h"
#include "Gettext.h"
#include "LogCapture.h"
#include "MoCatalogue.h"
#include "Sensor.h"
#include "SysUtils.h"
#include "TempDir.h"
#include "Windows.h"
#include "sensormanager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sensordbtest {

// Lines joined with CR LF, each one ended.
inline std::string Crlf(std::initializer_list<const char*> lines) {
    std::string out;
    for (const char* line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

class SensorDatabaseFixture : public ::testing::Test {
protected:
    void SetUp() override {
        savedFormat_ = UserFormatSettings();
        SetUserFormatSettings(TFormatSettings::English());
        DialogService().Reset();
        DialogService().OnUnanswered = [](const UnicodeString&) {};
        log_.emplace();
        SManagerHost = SManagerHostT{};
        SManagerHost.ConfigDir = [this] { return dir.upath(); };
        SManagerHost.SendToAllInstruments = [this](int code, void* arg) {
            if (code == 110)
                sensorLists.push_back(*static_cast<std::vector<Sensor*>*>(arg));
            return 0;
        };
    }
    void TearDown() override {
        form.reset();
        ::ProcessMessages();
        log_.reset();
        SManagerHost = SManagerHostT{};
        DialogService().OnUnanswered = nullptr;
        DialogService().Reset();
        SetUserFormatSettings(savedFormat_);
    }

    // The window, which reads the database as it is built.
    TForm_SManager& Open() {
        form = std::make_unique<TForm_SManager>(nullptr);
        return *form;
    }

    std::string Db() const { return dir.read("Sensors.ini"); }
    void WriteDb(const std::string& bytes) const { dir.write("Sensors.ini", bytes); }

    std::vector<UnicodeString> GroupNames() const {
        std::vector<UnicodeString> names;
        for (const SensorGroup& g : form->Groups)
            names.push_back(g.Name);
        return names;
    }
    std::vector<UnicodeString> SensorNames(const SensorGroup& group) const {
        std::vector<UnicodeString> names;
        for (const Sensor& s : group.Sensors)
            names.push_back(s.GetDescription());
        return names;
    }
    SensorGroup& Group(int index) const {
        auto it = form->Groups.begin();
        std::advance(it, index);
        return *it;
    }
    // A line of the manager windows' log source.
    static bool LoggedAt(int level, const char* part) {
        for (const LoggedLineT& l : LogCaptureT::Lines())
            if (l.source == 3 && l.level == level && l.text.find(part) != std::string::npos)
                return true;
        return false;
    }
    static void ClearLog() { LogCaptureT::Lines().clear(); }

    TempDirT dir{"pxsdb"};
    std::unique_ptr<TForm_SManager> form;
    std::vector<std::vector<Sensor*>> sensorLists;

private:
    TFormatSettings savedFormat_;
    std::optional<LogCaptureT> log_;
};

} // namespace sensordbtest
