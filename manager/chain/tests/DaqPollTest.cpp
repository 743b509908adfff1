#include "DaqTreeFixture.h"

#include "TedsImage.h"
#include "ZDQ7.h"
#include "ZDUSB.h"
#include "ZondarQ7Control.h"
#include "sensormanager.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace daqtree_test;

namespace {

constexpr std::uint8_t kDeviceRequest = 0xE0;
constexpr std::uint16_t kTeds = 2;
constexpr std::uint16_t kSensorMonitor = 0x18;

// The USB front end's side of the sensor check: the bias of each channel's
// sensor supply, the TEDS read (always found, with the given memory), and
// success for every other request.
class SensorLinkT : public ZDUSBDriverLinkT {
public:
    bool DeviceIoControl(DWORD code, const void* in, DWORD inLength, void* out, DWORD outLength,
                         DWORD& returned) override {
        returned = 0;
        if (code != IOCTL_ZDUSB_VENDOR_REQUEST)
            return true;
        if (inLength != sizeof(_VENDOR_OR_CLASS_REQUEST_CONTROL))
            return false;
        _VENDOR_OR_CLASS_REQUEST_CONTROL c;
        std::memcpy(&c, in, sizeof c);
        ++requests;
        if (failing)
            return false;
        std::vector<std::uint8_t> reply;
        if (c.direction == 1 && c.request == kDeviceRequest) {
            if (c.value == kSensorMonitor && c.index < 2) {
                const std::uint32_t v = bias[c.index];
                reply.assign(reinterpret_cast<const std::uint8_t*>(&v),
                             reinterpret_cast<const std::uint8_t*>(&v) + 4);
            } else if (c.value == kTeds && c.index == 0) {
                reply = {2, 0, 0, 0}; // read, memory found
            } else if (c.value == kTeds && c.index == 3) {
                reply = memory;
            }
        }
        returned = static_cast<DWORD>(std::min<std::size_t>(reply.size(), outLength));
        if (returned)
            std::memcpy(out, reply.data(), returned);
        return true;
    }

    std::uint32_t bias[2] = {700, 700};
    std::vector<std::uint8_t> memory;
    bool failing = false;
    int requests = 0;
};

// The front end with its sensor check state open to the test.
class PlugQ7 : public TypedDevice<ZDQ7> {
public:
    PlugQ7() : TypedDevice<ZDQ7>(3, 11) {}
    using ZDQ7::rawChannels;
};

class DaqPollTest : public DaqTreeFixture {
protected:
    void SetUp() override {
        DaqTreeFixture::SetUp();
        SManagerHost = SManagerHostT();
        sensorManager = new TForm_SManager(nullptr);
        Form_SManager = sensorManager;

        ZDUSB::AttachDriverLink(kPath, link);
        auto device = std::make_unique<PlugQ7>();
        q7 = device.get();
        ASSERT_EQ(q7->DoOpenDriver(kPath), 0);
        info = &AddDevice("ZDQ7 #11", std::move(device));
        link->memory = teds_image::DS2431(teds_image::Template25(teds_image::Accelerometer{}));
    }
    void TearDown() override {
        q7->DoCloseDriver();
        ZDUSB::AttachDriverLink(kPath, nullptr);
        // The inputs let go of the database's sensors first.
        DaqTreeFixture::TearDown();
        delete sensorManager;
        Form_SManager = nullptr;
    }

    // The channel's state as the check last judged it, with the sensor
    // supply on or off.
    void SetPlug(int ch, int state, bool supply) {
        q7->rawChannels[ch].sensorState = state;
        q7->rawChannels[ch].iepeOn = supply;
    }
    unsigned DeviceGain(int ch) {
        unsigned char gain = 9;
        q7->GetGain(static_cast<unsigned char>(ch), gain);
        return gain;
    }
    void Poll() { manager->Timer2Timer(manager->Timer2); }

    static constexpr const char* kPath = "\\\\?\\usb#daqpoll#q7";
    std::shared_ptr<SensorLinkT> link = std::make_shared<SensorLinkT>();
    TForm_SManager* sensorManager = nullptr;
    PlugQ7* q7 = nullptr;
    DeviceInfo* info = nullptr;
};

TEST_F(DaqPollTest, PluggedTEDSSensorIsAttachedAndTheGainPutBack) {
    VAZInput* in = Input(*info, 0);
    ASSERT_EQ(in->SetGain(2), 0);
    ASSERT_EQ(DeviceGain(0), 2u);
    link->bias[0] = 300; // a sensor draws current
    SetPlug(0, 0, true);

    // The front end reads the memory at gain 0, over three checks.
    Poll();
    EXPECT_EQ(q7->GetSensorConnectionState(0), 4);
    EXPECT_EQ(DeviceGain(0), 0u);
    Poll();
    EXPECT_EQ(q7->GetSensorConnectionState(0), 5);
    EXPECT_FALSE(in->GetSensor()->IsTEDS());

    Poll();
    EXPECT_EQ(q7->GetSensorConnectionState(0), 7);
    Sensor* sensor = in->GetSensor();
    ASSERT_NE(sensor, nullptr);
    EXPECT_TRUE(sensor->IsTEDS());
    EXPECT_EQ(sensor->GetInput(), in);
    EXPECT_EQ(sensorManager->FindSensor(sensor->GetDescription()), sensor);
    EXPECT_EQ(DeviceGain(0), 2u);
    EXPECT_EQ(in->GetGain(), 2u);
    EXPECT_FALSE(Input(*info, 1)->GetSensor()->IsTEDS());
}

TEST_F(DaqPollTest, PulledSensorIsDetachedOnlyWhenItIsATEDSSensor) {
    struct Case {
        const char* name;
        int state; // what the check finds
        bool teds;
        bool detached;
    };
    const Case cases[] = {
        {"TEDS sensor, supply off", 0, true, true},
        {"TEDS sensor, open", 1, true, true},
        {"database sensor, supply off", 0, false, false},
        {"database sensor, open", 1, false, false},
    };
    VAZInput* in = Input(*info, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sensor& s = NewSensor("S", c.name, c.teds);
        in->ConnectSensor(&s);
        ASSERT_EQ(in->SetGain(1), 0);
        // The plug change left another gain in the front end.
        q7->SetGain(0, 3, true);
        if (c.state == 0) {
            SetPlug(0, 7, false);
        } else {
            SetPlug(0, 7, true);
            link->bias[0] = 1000; // open input, after the settling polls
            q7->rawChannels[0].sensorPolls = 20;
        }
        Poll();
        EXPECT_EQ(q7->GetSensorConnectionState(0), c.state);
        EXPECT_EQ(in->GetSensor() != &s, c.detached);
        EXPECT_EQ(DeviceGain(0), 1u);
        in->DisconnectSensor();
    }
}

TEST_F(DaqPollTest, OnlyReportedChannelsOfUSBFrontEndsAreHandled) {
    // Channel 0 changed nothing; channel 1 lost its sensor.
    Sensor& stale = NewSensor("T0", "1", true);
    Sensor& pulled = NewSensor("T1", "2", true);
    Input(*info, 0)->ConnectSensor(&stale);
    Input(*info, 1)->ConnectSensor(&pulled);
    SetPlug(0, 0, false);
    SetPlug(1, 7, false);
    // A second-family front end is never asked.
    DeviceInfo& r5 = AddPresent<ZDDevice>("ZDR5 #21", 2, 21);
    Sensor& other = NewSensor("T2", "3", true);
    Input(r5, 0)->ConnectSensor(&other);

    // A check that fails changes nothing.
    link->failing = true;
    Poll();
    EXPECT_EQ(Input(*info, 1)->GetSensor(), &pulled);

    // The training edition's timer does nothing at all.
    link->failing = false;
    // The failure closed the driver; the health monitor would open it again.
    ASSERT_EQ(q7->DoOpenDriver(kPath), 0);
    SetProgramEdition(1);
    link->requests = 0;
    Poll();
    EXPECT_EQ(link->requests, 0);
    EXPECT_EQ(Input(*info, 1)->GetSensor(), &pulled);
    SetProgramEdition(0);

    Poll();
    EXPECT_GT(link->requests, 0);
    EXPECT_EQ(Input(*info, 0)->GetSensor(), &stale);
    EXPECT_NE(Input(*info, 1)->GetSensor(), &pulled);
    EXPECT_EQ(Input(r5, 0)->GetSensor(), &other);
}

} // namespace
