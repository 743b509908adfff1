#include "ComCtrls.h"
#include "Quantity.h"
#include "TEDS.h"
#include "VAZInput.h"
#include "ZDQ7.h"
#include "sensormanager.h"
#include "sensorteds.h"

#include "SensorDatabaseTestSupport.h"
#include "TedsImage.h"

#include <gtest/gtest.h>

#include <string>

using namespace sensordbtest;
using namespace teds_image;

namespace {

// ---- TEDS memory images as a sensor's 1-Wire chip holds them

// A DS2431 memory image of an accelerometer's raw TEDS.
std::vector<std::uint8_t> Image(const Accelerometer& a = {}) {
    return DS2431(Template25(a));
}

// What the front end decodes from the image.
BasicTEDSDataT Decoded(const std::vector<std::uint8_t>& image) {
    auto chip = TEDS_MaximHardwareT::create(image.data(), static_cast<std::uint32_t>(image.size()));
    BasicTEDSDataT d;
    EXPECT_TRUE(d.assign(chip.get()));
    return d;
}

// The front end with its TEDS readings open to the test.
class FrontEnd : public ZDQ7 {
public:
    using ZDQ7::ZDQ7;
    void SetTeds(unsigned char ch, std::vector<std::uint8_t> image) {
        rawChannels[ch].tedsData = std::move(image);
    }
};

class SensorTedsTest : public SensorDatabaseFixture {
protected:
    void SetUp() override {
        SensorDatabaseFixture::SetUp();
        for (unsigned char ch = 0; ch < 2; ++ch) {
            inputs[ch] = std::make_unique<VAZInput>();
            inputs[ch]->SetChannel(ch);
            inputs[ch]->SetDevice(&frontEnd);
        }
    }
    void TearDown() override {
        // The inputs let go of their sensors before the database goes.
        for (auto& input : inputs)
            input.reset();
        SensorDatabaseFixture::TearDown();
    }

    // The sensor poll's part: import the channel's TEDS sensor and connect it.
    Sensor* Plug(unsigned char ch, const std::vector<std::uint8_t>& image) {
        frontEnd.SetTeds(ch, image);
        Sensor* s = form->ImportTEDSSensor(inputs[ch].get());
        if (s)
            inputs[ch]->ConnectSensor(s);
        return s;
    }

    // Saves are counted by the sensor lists they send to the instruments.
    size_t Saves() const { return sensorLists.size(); }

    FrontEnd frontEnd{3};
    std::unique_ptr<VAZInput> inputs[2];
};

TEST_F(SensorTedsTest, FirstPlugInCreatesTheSensorInTheGroupTEDS) {
    WriteDb(Crlf({"[General]", "MajorVersion=2", "GroupCount=1", "[G0]", "Name=Halle"}));
    Open();
    const auto image = Image();
    const BasicTEDSDataT teds = Decoded(image);

    Sensor* s = Plug(0, image);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(GroupNames(), (std::vector<UnicodeString>{"Halle", "TEDS"}));
    EXPECT_EQ(SensorNames(Group(1)), std::vector<UnicodeString>{"352C4 1234-Y"});
    EXPECT_EQ(&Group(1).Sensors.front(), s);
    EXPECT_EQ(Group(1).Count, 1);
    EXPECT_EQ(s->GetType(), UnicodeString("352C4"));
    EXPECT_EQ(s->GetSerial(), UnicodeString("1234-Y"));
    EXPECT_TRUE(s->IsTEDS());
    EXPECT_EQ(s->GetQuantityID(), 1);
    EXPECT_NEAR(s->GetSensitivity(), teds.get_sensitivity(), teds.get_sensitivity() * 1e-12);
    EXPECT_DOUBLE_EQ(s->GetLastCalTime(), 35796.0 + 8000);
    EXPECT_DOUBLE_EQ(s->GetCalInterval(), 12.0);
    EXPECT_EQ(inputs[0]->GetSensor(), s);

    // The file holds the values (the TEDS mark is not part of the record).
    const std::string db = Db();
    EXPECT_NE(db.find("[G1]\r\nName=TEDS\r\nNote=\r\nCount=1\r\n"), std::string::npos);
    EXPECT_NE(db.find("Type=352C4\r\nSerial=1234-Y\r\n"), std::string::npos);
    EXPECT_NE(db.find("LastCalTime=43796\r\n"), std::string::npos);

    // Plugged in again with the same TEDS: the same object, nothing written.
    const size_t saves = Saves();
    const std::string written = Db();
    EXPECT_EQ(Plug(0, image), s);
    EXPECT_EQ(Saves(), saves);
    EXPECT_EQ(Db(), written);
}

TEST_F(SensorTedsTest, HandMadeSensorOfTheSameNameMovesIntoTEDS) {
    WriteDb(Crlf({"[General]", "MajorVersion=2", "GroupCount=2", "[G0]", "Name=Halle", "Count=3"}) +
            Crlf({"[G0_S0]", "Type=A", "Serial=", "Sensitivity=1", "Offset=0", "LastCalTime=0",
                  "CalInterval=12", "QuantityID=1"}) +
            Crlf({"[G0_S1]", "Type=352C4", "Serial=1234-Y", "Sensitivity=0.5", "Offset=0",
                  "LastCalTime=0", "CalInterval=6", "QuantityID=2"}) +
            Crlf({"[G0_S2]", "Type=C", "Serial=", "Sensitivity=1", "Offset=0", "LastCalTime=0",
                  "CalInterval=12", "QuantityID=1"}) +
            Crlf({"[G1]", "Name=TEDS", "Count=1"}) +
            Crlf({"[G1_S0]", "Type=T", "Serial=", "Sensitivity=1", "Offset=0", "LastCalTime=0",
                  "CalInterval=12", "QuantityID=1"}));
    TForm_SManager& f = Open();
    Sensor* handMade = f.FindSensor("352C4 1234-Y");
    ASSERT_NE(handMade, nullptr);
    auto* node = static_cast<TTreeNode*>(handMade->GetNode());
    ASSERT_NE(node, nullptr);
    // Still connected to the other channel's input.
    ASSERT_EQ(inputs[1]->ConnectSensor(handMade), 0);

    EXPECT_EQ(Plug(0, Image()), handMade);
    EXPECT_EQ(SensorNames(Group(0)), (std::vector<UnicodeString>{"A", "C"}));
    EXPECT_EQ(Group(0).Count, 2);
    EXPECT_EQ(SensorNames(Group(1)), (std::vector<UnicodeString>{"T", "352C4 1234-Y"}));
    EXPECT_EQ(Group(1).Count, 2);
    EXPECT_TRUE(handMade->IsTEDS());
    EXPECT_EQ(handMade->GetQuantityID(), 1);
    EXPECT_NEAR(handMade->GetSensitivity(), 100.0, 0.1);
    EXPECT_DOUBLE_EQ(handMade->GetCalInterval(), 12.0);
    EXPECT_EQ(handMade->GetInput(), inputs[0].get());
    EXPECT_TRUE(inputs[1]->GetSensorDescr().IsEmpty());

    // Written and shown in its new place.
    EXPECT_NE(Db().find("[G1_S1]\r\nType=352C4\r\n"), std::string::npos);
    ASSERT_NE(handMade->GetNode(), nullptr);
    EXPECT_EQ(static_cast<TTreeNode*>(handMade->GetNode())->Parent(), Group(1).Node);
}

TEST_F(SensorTedsTest, ValuesChangeOnlyBeyondTheirTolerance) {
    Open();
    Sensor* s = Plug(0, Image());
    ASSERT_NE(s, nullptr);
    const double teds = s->GetSensitivity();

    struct Case {
        const char* what;
        double sensitivityFactor;
        double calTimeShift;
        bool saved;
    };
    const Case cases[] = {
        {"sensitivity off in the 11th significant digit", 1 + 5e-11, 0, false},
        {"sensitivity off in the 9th significant digit", 1 + 5e-9, 0, true},
        {"calibration date off by a second", 1, 1.0 / 86400, true},
        {"calibration date off by less than a second", 1, 5e-6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(s->SetSensitivity(teds * c.sensitivityFactor, true), 0);
        ASSERT_EQ(s->SetLastCalTime(35796.0 + 8000 + c.calTimeShift), 0);
        const size_t saves = Saves();
        EXPECT_EQ(Plug(0, Image()), s);
        EXPECT_EQ(Saves() > saves, c.saved);
        if (c.saved) {
            EXPECT_NEAR(s->GetSensitivity(), teds, teds * 1e-12);
            EXPECT_DOUBLE_EQ(s->GetLastCalTime(), 35796.0 + 8000);
        }
    }
}

TEST_F(SensorTedsTest, ATEDSWithoutCalibrationDataKeepsTheSensorsOwn) {
    WriteDb(Crlf({"[General]", "MajorVersion=2", "GroupCount=1", "[G0]", "Name=Halle", "Count=1",
                  "[G0_S0]", "Type=352C4", "Serial=1234-Y", "Sensitivity=1", "Offset=0",
                  "LastCalTime=40000", "CalInterval=24", "QuantityID=1"}));
    TForm_SManager& f = Open();
    Accelerometer noCal;
    noCal.date = 0xFFFF;
    noCal.period = 4095;
    Sensor* s = Plug(0, Image(noCal));
    ASSERT_EQ(s, f.FindSensor("352C4 1234-Y"));
    EXPECT_TRUE(s->IsTEDS());
    EXPECT_DOUBLE_EQ(s->GetLastCalTime(), 40000.0);
    EXPECT_DOUBLE_EQ(s->GetCalInterval(), 24.0);

    // A new sensor of that kind has no calibration date.
    noCal.serial = 99;
    Sensor* fresh = Plug(1, Image(noCal));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetDescription(), UnicodeString("352C4 99-Y"));
    EXPECT_DOUBLE_EQ(fresh->GetLastCalTime(), 0.0);
    EXPECT_DOUBLE_EQ(fresh->GetCalInterval(), 12.0);
}

TEST_F(SensorTedsTest, AfterARestartTheSensorIsOrdinaryUntilItsTEDSIsSeenAgain) {
    TForm_SManager& f = Open();
    ASSERT_NE(Plug(0, Image()), nullptr);
    inputs[0]->DisconnectSensor();

    ASSERT_EQ(f.LoadSensorDatabase(), 0);
    Sensor* s = f.FindSensor("352C4 1234-Y");
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->IsTEDS());
    EXPECT_EQ(s->SetSensitivity(50.0, false), 0); // editable again

    const size_t saves = Saves();
    EXPECT_EQ(Plug(0, Image()), s);
    EXPECT_TRUE(s->IsTEDS());
    EXPECT_NEAR(s->GetSensitivity(), 100.0, 0.1);
    EXPECT_GT(Saves(), saves);
}

TEST_F(SensorTedsTest, NoSensorWhenTheTEDSCannotBeUsed) {
    TForm_SManager& f = Open();
    auto badChecksum = Image();
    badChecksum[8 + 32 + 5] ^= 0x10;
    Accelerometer unknownTemplate;
    unknownTemplate.templateId = 30;
    const auto full = Image();
    const std::vector<std::uint8_t> shortImage(full.begin(), full.begin() + 7);
    const size_t saves = Saves();

    struct Case {
        const char* what;
        std::vector<std::uint8_t> image;
    };
    const Case cases[] = {
        {"no memory read", {}},
        {"fewer than 8 bytes", shortImage},
        {"a page checksum is wrong", badChecksum},
        {"a template the front end does not know", Image(unknownTemplate)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frontEnd.SetTeds(0, c.image);
        EXPECT_EQ(f.ImportTEDSSensor(inputs[0].get()), nullptr);
    }
    EXPECT_EQ(f.ImportTEDSSensor(nullptr), nullptr);
    VAZInput unbound; // an input without front end
    EXPECT_EQ(f.ImportTEDSSensor(&unbound), nullptr);
    EXPECT_TRUE(f.Groups.empty());
    EXPECT_EQ(Saves(), saves);
    EXPECT_FALSE(std::filesystem::exists(dir.file("Sensors.ini")));
}

TEST_F(SensorTedsTest, WithAHundredGroupsAndNoneNamedTEDSNothingChanges) {
    std::string hundred =
        Crlf({"[General]", "MajorVersion=2", "GroupCount=100", "[G0]", "Name=Halle", "Count=1",
              "[G0_S0]", "Type=352C4", "Serial=1234-Y", "Sensitivity=1", "Offset=0",
              "LastCalTime=0", "CalInterval=12", "QuantityID=2"});
    for (int g = 1; g < 100; ++g)
        hundred += "[G" + std::to_string(g) + "]\r\n";
    WriteDb(hundred);
    TForm_SManager& f = Open();
    const std::string file = Db();
    Sensor* handMade = f.FindSensor("352C4 1234-Y");
    ASSERT_NE(handMade, nullptr);

    EXPECT_EQ(f.ImportTEDSSensor(inputs[0].get()), nullptr); // no memory yet
    frontEnd.SetTeds(0, Image());
    EXPECT_EQ(f.ImportTEDSSensor(inputs[0].get()), nullptr); // found, cannot move
    Accelerometer other;
    other.serial = 5;
    frontEnd.SetTeds(1, Image(other));
    EXPECT_EQ(f.ImportTEDSSensor(inputs[1].get()), nullptr); // new, cannot create
    EXPECT_EQ(f.Groups.size(), 100u);
    EXPECT_EQ(SensorNames(Group(0)), std::vector<UnicodeString>{"352C4 1234-Y"});
    EXPECT_FALSE(handMade->IsTEDS());
    EXPECT_EQ(handMade->GetQuantityID(), 2);
    EXPECT_EQ(Db(), file);
}

TEST_F(SensorTedsTest, ARefusedValueGivesNoSensorAndIsLogged) {
    WriteDb(Crlf({"[General]", "MajorVersion=2", "GroupCount=1", "[G0]", "Name=Halle", "Count=1",
                  "[G0_S0]", "Type=Known", "Serial=", "Sensitivity=0.5", "Offset=0",
                  "LastCalTime=0", "CalInterval=12", "QuantityID=2"}));
    TForm_SManager& f = Open();
    const std::string file = Db();

    TEDSSensorValuesT good;
    good.Model = "Known";
    good.Sensitivity = 10.0;
    good.CalDate = 40000;
    good.CalInterval = 12;
    good.QuantityID = 1;
    struct Case {
        const char* what;
        double sensitivity;
        int quantity;
        double interval;
    };
    const Case cases[] = {
        {"sensitivity below the smallest", 1e-15, 1, 12},
        {"sensitivity not a number", std::nan(""), 1, 12},
        {"unknown quantity", 10.0, 42, 12},
    };
    for (const char* model : {"Known", "New"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(model) + ": " + c.what);
            ClearLog();
            TEDSSensorValuesT v = good;
            v.Model = model;
            v.Sensitivity = c.sensitivity;
            v.QuantityID = c.quantity;
            v.CalInterval = c.interval;
            EXPECT_EQ(ImportTEDSValues(f, inputs[0].get(), v), nullptr);
            EXPECT_TRUE(LoggedAt(1, model));
        }
    }
    // Nothing was created, moved, marked or written.
    EXPECT_EQ(GroupNames(), std::vector<UnicodeString>{"Halle"});
    Sensor* known = f.FindSensor("Known");
    ASSERT_NE(known, nullptr);
    EXPECT_FALSE(known->IsTEDS());
    EXPECT_EQ(known->GetQuantityID(), 2);
    EXPECT_EQ(f.FindSensor("New"), nullptr);
    EXPECT_EQ(Db(), file);

    // The good values go through.
    Sensor* s = ImportTEDSValues(f, inputs[0].get(), good);
    ASSERT_EQ(s, known);
    EXPECT_TRUE(s->IsTEDS());
    EXPECT_DOUBLE_EQ(s->GetSensitivity(), 10.0);
}

} // namespace
