// The instruments' requests to the instrument manager in the training build:
// the edition query, and a changed sensor, which has no raw-data writer to
// tell.
#include "TrainerFixture.h"

#include "OutStreamer.h"
#include "Sensor.h"

namespace trainer_test {
namespace {

// Counts the channel events a recording writer would store.
class EventCountingWriter : public NoopOutStreamerT {
public:
    void ChannelEvent(VAZInput*, int code) override { events.push_back(code); }
    std::vector<int> events;
};

class TrainerRequestTest : public TrainerTest {
protected:
    void TearDown() override {
        SetOutStreamer(nullptr);
        TrainerTest::TearDown();
    }
    LRESULT Request(WPARAM code, void* arg) {
        return SendMessage(Form_InsManager->Handle(), WM_INSTRUMENT_REQUEST, code,
                           reinterpret_cast<LPARAM>(arg));
    }
};

TEST_F(TrainerRequestTest, TheEditionQueryAnswersTraining) {
    Start();
    EXPECT_EQ(Request(11, nullptr), 1);
}

TEST_F(TrainerRequestTest, AChangedSensorIsSavedAndReconnectedWithoutARawDataEvent) {
    InstallTestPlugin();
    Start();
    ASSERT_EQ(Form_InsManager->ScanPlugins(), 0);
    ASSERT_NE(CreateTestInstrument(), nullptr);
    VAZInput* input = Form_InsManager->FindType(TestPluginTypes[0])->AnalogInputs.at(0);
    // Even a writer someone installed hears nothing in this build.
    EventCountingWriter writer;
    SetOutStreamer(&writer);
    TakeCommands();

    // A sensor that no input uses: only the database is written.
    Sensor unused;
    EXPECT_EQ(Request(0, &unused), 0);
    EXPECT_TRUE(fs::exists(TrainerConfigDir() + "/Sensors.ini"));
    EXPECT_FALSE(HasCommand(TakeCommands(), 304));

    Sensor sensor;
    sensor.SetInput(input);
    EXPECT_EQ(Request(0, &sensor), 0);
    EXPECT_EQ(input->GetSensor(), &sensor);
    EXPECT_TRUE(HasCommand(TakeCommands(), 304));
    EXPECT_TRUE(writer.events.empty());
    input->DisconnectSensor();
}

} // namespace
} // namespace trainer_test
