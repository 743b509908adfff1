// The channel manager's answers to its inputs' requests: unknown codes,
// forwarding to the instruments, channel events for the raw-data writer,
// choosing synchronisation partners and the sensor notifications.
#include "DaqLoopFixture.h"

#include "Sensor.h"

#include <string>

namespace daqloop_test {
namespace {

namespace N = VAZInputNotify;

// The three Request overloads cover the three argument shapes sent through LPARAM: an input with a
// device name, an input with a sensor, and the bare input. The code is all that tells the manager
// which shape it got, so a test must pair each code with the matching overload.
class DaqRequestsTest : public DaqManagerFixture {
protected:
    // The record carries the address of the name, so a local copy is taken; copy and record both
    // live until HandleRequest has returned.
    LRESULT Request(int code, VAZInput* input, const UnicodeString& deviceName) {
        UnicodeString name = deviceName;
        VAZInputDevicePairT record{input, &name};
        return manager->HandleRequest(code, reinterpret_cast<LPARAM>(&record));
    }
    LRESULT Request(int code, VAZInput* input, Sensor* sensor) {
        VAZInputSensorPairT record{input, sensor};
        return manager->HandleRequest(code, reinterpret_cast<LPARAM>(&record));
    }
    LRESULT Request(int code, VAZInput* input) {
        return manager->HandleRequest(code, reinterpret_cast<LPARAM>(input));
    }
    static UnicodeString NameOf(ZDDevice* device) {
        return UnicodeString(device->GetInternalName());
    }
    // A running USB front end (map order follows the serial numbers).
    Q7Device* AddRunning(std::uint32_t serial, int syncGroup = 0) {
        Q7Device* device = AddDevice<Q7Device>(serial, 1, syncGroup);
        device->SetDeviceActive(true);
        return device;
    }
    std::vector<int> EventCodes() const {
        std::vector<int> codes;
        for (const auto& e : writer.Events)
            codes.push_back(e.second);
        return codes;
    }
};

TEST_F(DaqRequestsTest, UnknownCodesAndMissingArgumentsAreRefused) {
    VAZInput* input = InputOf(AddDevice(1), 0);
    for (int code : {0, 5, 315, 999})
        EXPECT_EQ(Request(code, input), -107) << code;
    // A known code with a null argument gives -100, while an unknown code gives -107 even with a
    // valid input.
    for (int code : {3, 4, 301, 302, 303, 304, 305, 312})
        EXPECT_EQ(manager->HandleRequest(code, 0), -100) << code;
    EXPECT_TRUE(writer.Events.empty());
    EXPECT_TRUE(host.SentToInput.empty());
}

TEST_F(DaqRequestsTest, LevelGainAndHighPassChangesGoToTheInstrumentsOfTheInput) {
    // All five codes are forwarded, but only 303 and 312 also leave a channel event for the
    // writer.
    struct Case {
        int code;
        bool channelEvent;
    } cases[] = {{301, false}, {302, false}, {303, true}, {305, false}, {312, true}};
    VAZInput* input = InputOf(AddDevice(1), 1);
    // An arbitrary value: getting it back shows that the host's answer becomes the result of the
    // request.
    host.SendToInputResult = 17;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Events are cleared per case so that their count belongs to this code. SentToInput keeps
        // growing, which is why the checks look at its last entry.
        writer.Events.clear();
        EXPECT_EQ(Request(c.code, input), 17);
        ASSERT_FALSE(host.SentToInput.empty());
        EXPECT_EQ(host.SentToInput.back().Code, c.code);
        EXPECT_EQ(host.SentToInput.back().Arg, input);
        EXPECT_EQ(host.SentToInput.back().Input, input);
        EXPECT_EQ(writer.Events.size(), c.channelEvent ? 1u : 0u);
        if (c.channelEvent) {
            EXPECT_EQ(writer.Events[0], std::make_pair(input, c.code));
        }
    }
}

// The writer gets an event with code 3 whether or not the front end is found. For an unknown name
// the request also returns -100 and takes the input's partner away.
TEST_F(DaqRequestsTest, ActivityChangeOfAnOpenOrRemovedFrontEnd) {
    Q7Device* device = AddRunning(1);
    VAZInput* input = InputOf(device, 0);
    EXPECT_EQ(Request(N::Connection, input, NameOf(device)), 0);

    VAZInput* partner = InputOf(device, 1);
    // Without a partner set beforehand, the null check below would hold even if the request did
    // nothing.
    ASSERT_EQ(input->SetSyncInput(partner, false), 0);
    EXPECT_EQ(Request(N::Connection, input, UnicodeString("removed")), -100);
    EXPECT_EQ(input->GetSyncInput(), nullptr);
    EXPECT_EQ(EventCodes(), (std::vector<int>{3, 3}));
    EXPECT_TRUE(host.SentToInput.empty());
}

// Unlike the activity change above, a refused start leaves no event, though it clears the partner
// too.
TEST_F(DaqRequestsTest, StartOnARemovedFrontEndIsRefused) {
    Q7Device* device = AddRunning(1);
    VAZInput* input = InputOf(device, 0);
    ASSERT_EQ(input->SetSyncInput(InputOf(device, 1), false), 0);
    EXPECT_EQ(Request(N::ChooseSyncInput, input, UnicodeString("removed")), -100);
    EXPECT_EQ(input->GetSyncInput(), nullptr);
    EXPECT_TRUE(writer.Events.empty());
}

// The active channel on serial 1 comes first in map order, so getting channel 1 of serial 2 shows
// that the input's own front end is searched before the others.
TEST_F(DaqRequestsTest, PartnerIsARunningChannelOfTheSameFrontEndFirst) {
    Q7Device* other = AddRunning(1);
    Activate(InputOf(other, 0));
    Q7Device* device = AddRunning(2);
    Activate(InputOf(device, 1));
    VAZInput* input = InputOf(device, 0);
    EXPECT_EQ(Request(N::ChooseSyncInput, input, NameOf(device)), 0);
    EXPECT_EQ(input->GetSyncInput(), InputOf(device, 1));
}

// The input's front end is in group 2. Serials 2 and 3 come earlier in the map but are ungrouped
// or in group 3, and serial 4 is in group 2 but stopped, so the choice falls on serial 5.
TEST_F(DaqRequestsTest, PartnerOfTheSameHostControllerGroupComesBeforeMapOrder) {
    Q7Device* device = AddRunning(1, 2);
    Q7Device* ungrouped = AddRunning(2);
    Activate(InputOf(ungrouped, 0));
    Q7Device* otherGroup = AddRunning(3, 3);
    Activate(InputOf(otherGroup, 0));
    Q7Device* stopped = AddRunning(4, 2);
    Activate(InputOf(stopped, 0));
    stopped->SetDeviceActive(false);
    Q7Device* grouped = AddRunning(5, 2);
    Activate(InputOf(grouped, 1));

    VAZInput* input = InputOf(device, 0);
    EXPECT_EQ(Request(N::ChooseSyncInput, input, NameOf(device)), 0);
    EXPECT_EQ(input->GetSyncInput(), InputOf(grouped, 1));
}

// No other front end is in group 4, so map order decides: serial 1 is stopped, serial 3 has no
// active channel, and serial 4 wins over serial 5.
TEST_F(DaqRequestsTest, WithoutGroupPartnerTheFirstRunningFrontEndInMapOrder) {
    Q7Device* stopped = AddRunning(1);
    Activate(InputOf(stopped, 0));
    stopped->SetDeviceActive(false);
    Q7Device* device = AddRunning(2, 4);
    AddRunning(3); // running, but no channel in use
    Q7Device* first = AddRunning(4);
    Activate(InputOf(first, 1));
    Q7Device* second = AddRunning(5);
    Activate(InputOf(second, 0));

    VAZInput* input = InputOf(device, 0);
    EXPECT_EQ(Request(N::ChooseSyncInput, input, NameOf(device)), 0);
    EXPECT_EQ(input->GetSyncInput(), InputOf(first, 1));
}

// With no other input running there is nobody to follow: the input counts as synced at once
// without a partner.
TEST_F(DaqRequestsTest, FirstInputToStartRunsAloneAndRestartsTheClock) {
    Q7Device* device = AddRunning(1);
    // Any value other than 0 will do; it makes the reset of the clock visible.
    Access::SampleClock(*manager) = 777;
    VAZInput* input = InputOf(device, 0);
    EXPECT_EQ(Request(N::ChooseSyncInput, input, NameOf(device)), 0);
    EXPECT_EQ(input->GetSyncInput(), nullptr);
    EXPECT_TRUE(input->IsSynced());
    EXPECT_EQ(manager->GetSampleClock(), 0);
}

TEST_F(DaqRequestsTest, FollowersOfAStoppedInputChooseANewPartner) {
    Q7Device* leader = AddRunning(1);
    Q7Device* device = AddRunning(2);
    Q7Device* third = AddRunning(3);
    RouteRequests();
    // The first to start runs alone; each later one follows the first
    // running input in map order.
    VAZInput* alone = InputOf(third, 0);
    Activate(alone);
    VAZInput* stopping = InputOf(leader, 0);
    CountingSinkT* consumer = Activate(stopping);
    EXPECT_EQ(stopping->GetSyncInput(), alone);
    // Two inputs run by now, on serials 1 and 3. The one on serial 1 is first in map order, so the
    // follower takes it and not the input that started first.
    VAZInput* follower = InputOf(device, 0);
    Activate(follower);
    ASSERT_EQ(follower->GetSyncInput(), stopping);
    ASSERT_FALSE(follower->IsSynced());

    // Its partner loses its consumer: the input's request 3 finds the
    // follower a new partner.
    consumer->DisconnectFromParent();
    delete consumer;
    ASSERT_FALSE(stopping->IsActive());
    EXPECT_EQ(follower->GetSyncInput(), alone);
}

// The manager answers 0, passes 304 on to the input's instruments and writes one event with the
// same code.
TEST_F(DaqRequestsTest, SensorChangeIsForwardedAndReported) {
    VAZInput* input = InputOf(AddDevice(1), 0);
    Sensor sensor;
    sensor.SetType("KS80");
    sensor.SetSerial("1");
    EXPECT_EQ(Request(N::SensorChanged, input, &sensor), 0);
    ASSERT_EQ(host.SentToInput.size(), 1u);
    EXPECT_EQ(host.SentToInput[0].Code, 304);
    EXPECT_EQ(host.SentToInput[0].Input, input);
    EXPECT_EQ(EventCodes(), std::vector<int>{304});
}

TEST_F(DaqRequestsTest, DroppingASensorOnAnOccupiedChannelForwardsOne304) {
    VAZInput* input = InputOf(AddDevice(1), 0);
    RouteRequests();
    Sensor oldSensor, newSensor;
    oldSensor.SetType("KS80");
    oldSensor.SetSerial("1");
    newSensor.SetType("KS95");
    newSensor.SetSerial("2");
    ASSERT_EQ(input->ConnectSensor(&oldSensor), 0);
    // Forget what connecting the first sensor sent, so that only the exchange below is counted.
    host.SentToInput.clear();

    // An exchange is a disconnect followed by a connect. While the input is marked as the drop
    // target, the two steps together must forward one 304, not two.
    Access::DroppingInput(*manager) = input;
    input->DisconnectSensor();
    input->ConnectSensor(&newSensor);
    Access::DroppingInput(*manager) = nullptr;
    EXPECT_EQ(host.SentToInput.size(), 1u);
    // The sensors are locals of this test and the input outlives them, so the last one is detached
    // before it goes out of scope.
    input->DisconnectSensor();
}

// In this edition a start is granted without choosing a partner or touching the clock, although
// channel 1 of the same front end is running and would otherwise be taken. Unknown codes are still
// refused and gain changes still return the host's answer, but the writer gets no events.
TEST_F(DaqRequestsTest, TrainingEditionGrantsStartsAndReportsNothing) {
    SetProgramEdition(1);
    Q7Device* device = AddRunning(1);
    Activate(InputOf(device, 1));
    VAZInput* input = InputOf(device, 0);
    Access::SampleClock(*manager) = 777;
    EXPECT_EQ(Request(N::ChooseSyncInput, input, NameOf(device)), 0);
    EXPECT_EQ(input->GetSyncInput(), nullptr);
    EXPECT_EQ(manager->GetSampleClock(), 777);

    EXPECT_EQ(Request(999, input), -107);
    host.SendToInputResult = 4;
    EXPECT_EQ(Request(N::GainChanged, input), 4);
    EXPECT_EQ(Request(N::Connection, input, NameOf(device)), 0);
    Sensor sensor;
    EXPECT_EQ(Request(N::SensorChanged, input, &sensor), 0);
    EXPECT_TRUE(writer.Events.empty());
}

} // namespace
} // namespace daqloop_test
