// What the channel manager's window and device tests share: a configuration
// directory of their own, a recording host, the edition put back, the
// manager's log lines and the questions put to the user.
#pragma once

#include "DAQManagerTestAccess.h"
#include "FakeDAQHost.h"
#include "LogCapture.h"
#include "TempDir.h"

#include "Dialogs.h"
#include "IniFiles.h"
#include "VAZInput.h"
#include "Windows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class DaqDevicesTest : public ::testing::Test {
protected:
    using Access = DAQManagerTestAccess;

    void SetUp() override {
        SetProgramEdition(0);
        host.ConfigDir = tmp.upath();
        DialogService().Reset();
    }
    void TearDown() override {
        // The tests' hooks may hold their own locals.
        host.OnInputsChanged = nullptr;
        host.OnSendToAll = nullptr;
        manager.reset();
        ProcessMessages();
        SetProgramEdition(0);
        DialogService().Reset();
    }

    TForm_DAQManager& Make() {
        manager = std::make_unique<TForm_DAQManager>(nullptr, &host);
        return *manager;
    }
    TForm_DAQManager& MakeTraining() {
        SetProgramEdition(1);
        return Make();
    }

    std::string ListPath() const { return tmp.file("Devices.ini"); }
    // The device list as it is on disk now.
    std::unique_ptr<TMemIniFile> ListOnDisk() const {
        return std::make_unique<TMemIniFile>(UnicodeString(ListPath()));
    }
    void WriteList(const std::string& text) const {
        SaveTextFile(UnicodeString(ListPath()), UnicodeString(text), TextEncoding::Utf8, false);
    }
    // Log lines that contain the text.
    int LogCount(const std::string& part) const { return LogCaptureT::Count(part); }
    int InfoCount(const char* text) const {
        int n = 0;
        for (const auto& info : host.Infos)
            n += info.Text == UnicodeString(text);
        return n;
    }

    LogCaptureT log;
    TempDirT tmp{"daqdevices"};
    FakeDAQHostT host;
    std::unique_ptr<TForm_DAQManager> manager;
};
