// Common set-up of the ui core tests: a manual clock, an empty dialog
// script, an empty clipboard and the application reset afterwards.
#pragma once

#include "Clipboard.h"
#include "Controls.h"
#include "Dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

class UiCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        DialogService().Reset();
        DialogService().OnUnanswered = [this](const UnicodeString& line) {
            unanswered.push_back(line);
        };
        Clipboard()->Reset();
    }
    void TearDown() override {
        ::ProcessMessages();
        // Consumes the quit request a Terminate left behind.
        if (Application->Terminated())
            RunMessageLoop();
        Application->ResetTerminated();
        DialogService().OnUnanswered = nullptr;
        DialogService().Reset();
        if (!tempDir.empty())
            std::filesystem::remove_all(tempDir);
    }
    // A fresh directory for this test, removed afterwards.
    std::filesystem::path TempDir() {
        if (tempDir.empty()) {
            tempDir = std::filesystem::temp_directory_path() /
                      ("uicore_" + std::to_string(getpid()) + "_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
            std::filesystem::create_directories(tempDir);
        }
        return tempDir;
    }

    ScopedManualClock clock;
    std::vector<UnicodeString> unanswered;
    std::filesystem::path tempDir;
};
