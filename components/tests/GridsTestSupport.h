// Common set-up of the grid, combo, tab and panel tests: a manual clock, an
// empty dialog script, the English format settings (restored afterwards).
#pragma once

#include "Clock.h"
#include "Dialogs.h"
#include "Gettext.h"
#include "MoCatalogue.h"
#include "SysUtils.h"
#include "TempDir.h"
#include "Windows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

class ComponentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedSettings_ = UserFormatSettings();
        SetUserFormatSettings(TFormatSettings::English());
        DialogService().Reset();
        DialogService().OnUnanswered = [this](const UnicodeString& line) {
            unanswered.push_back(line);
        };
    }
    void TearDown() override {
        ::ProcessMessages();
        DialogService().OnUnanswered = nullptr;
        DialogService().Reset();
        SetUserFormatSettings(savedSettings_);
    }

    ScopedManualClock clock;
    std::vector<UnicodeString> unanswered;

private:
    TFormatSettings savedSettings_;
};
