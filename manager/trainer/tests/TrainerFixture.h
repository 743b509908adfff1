// The main window built as the training edition, on the shell's fixture: a
// program directory of its own, a manual clock and an empty dialog script.
#pragma once

#include "KorvelFixture.h"

#include "daqmanager.h"

namespace trainer_test {

namespace fs = std::filesystem;

class TrainerTest : public korvel_test::KorvelTest {
protected:
    void SetUp() override {
        SetProgramEdition(1);
        KorvelTest::SetUp();
    }
    void TearDown() override {
        KorvelTest::TearDown();
        SetProgramEdition(0);
    }

    std::string TrainerConfigDir() const { return Base() + "/1.9.0/ConfigTrainer"; }
    void WriteTrainerSettings(const std::string& body) {
        fs::create_directories(TrainerConfigDir());
        tmp.write("prog/base/1.9.0/ConfigTrainer/Pexaro.ini", body);
    }
    std::string TrainerSettingsText() const {
        return tmp.read("prog/base/1.9.0/ConfigTrainer/Pexaro.ini");
    }
    static bool Has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
};

} // namespace trainer_test
