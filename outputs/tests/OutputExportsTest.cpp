// The library's device objects: made on first request, one each, and at
// unload only those that exist are destroyed; the settings exports refuse
// null and leave the e-mail sender alone for an empty list.
#include "OutputExports.h"

#include "ADAM4000.h"
#include "Classes.h"
#include "EmailSender.h"
#include "FHZ1000.h"

#include <gtest/gtest.h>

namespace {

class OutputExportsTest : public ::testing::Test {
protected:
    void SetUp() override { DestroyOutputDevices(); }
    void TearDown() override { DestroyOutputDevices(); }
};

TEST_F(OutputExportsTest, DevicesAreMadeOnFirstRequestAndShared) {
    for (int which : {OutputDevice::EmailSender, OutputDevice::Transmitter, OutputDevice::Bus})
        EXPECT_FALSE(OutputDeviceExists(which));
    FHZ1000T* a = nullptr;
    FHZ1000T* b = nullptr;
    EXPECT_EQ(GetFHZ(a), 0);
    EXPECT_EQ(GetFHZ(b), 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(OutputDeviceExists(OutputDevice::Transmitter));
    EXPECT_FALSE(OutputDeviceExists(OutputDevice::Bus));
    EXPECT_FALSE(OutputDeviceExists(OutputDevice::EmailSender));

    ADAM4000T* bus = nullptr;
    ADAM4000T* bus2 = nullptr;
    EXPECT_EQ(GetADAM(bus), 0);
    EXPECT_EQ(GetADAM(bus2), 0);
    EXPECT_NE(bus, nullptr);
    EXPECT_EQ(bus, bus2);

    DestroyOutputDevices();
    EXPECT_FALSE(OutputDeviceExists(OutputDevice::Transmitter));
    EXPECT_FALSE(OutputDeviceExists(OutputDevice::Bus));
    EXPECT_FALSE(OutputDeviceExists(OutputDevice::EmailSender)) << "never made, never destroyed";
    DestroyOutputDevices(); // nothing left: harmless
}

TEST_F(OutputExportsTest, SettingsExportsRefuseNullAndSkipEmptyLists) {
    EXPECT_EQ(GetOutputConfig(nullptr), -100);
    EXPECT_EQ(SetOutputConfig(nullptr), -100);
    TStringList empty;
    EXPECT_EQ(SetOutputConfig(&empty), 0);
    EXPECT_FALSE(OutputDeviceExists(OutputDevice::EmailSender));

    TStringList lines;
    lines.Add("Keep=me");
    EXPECT_EQ(GetOutputConfig(&lines), 0);
    EXPECT_TRUE(OutputDeviceExists(OutputDevice::EmailSender));
    ASSERT_GT(lines.Count(), 1);
    EXPECT_EQ(lines[0], "Keep=me") << "the lines are appended";

    // What was written reads back.
    TStringList again;
    EXPECT_EQ(SetOutputConfig(&lines), 0);
    EXPECT_EQ(GetOutputConfig(&again), 0);
    EXPECT_EQ(again.Count(), lines.Count() - 1);
}

} // namespace
