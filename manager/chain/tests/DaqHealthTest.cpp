// The device health monitor: failure lines per device, the processing state
// and its log lines, the instrument restart once per change of state, the
// driver reconnect and the synchronisation test of the USB front ends.
#include "DaqLoopFixture.h"

#include "ZDQ7.h"

#include <string>

namespace daqloop_test {
namespace {

// A front end whose stream read answers what the test says.
class HealthDevice : public ZDDevice {
public:
    explicit HealthDevice(std::uint32_t serial) {
        shortDescr = "ZDT";
        serialNumber = serial;
    }
    // Zero stands for a healthy read in these tests, and the negative codes are the failures the
    // monitor sorts by prefix.
    int AcquireData() override { return Status; }
    int Status = 0;
};

// A USB front end of a given type code with a settable synchronisation role
// and a driver reopen that only counts.
class HealthQ7 : public ZDQ7 {
public:
    // The type code decides the family in which the synchronisation test counts the device: 3 and
    // 6 are counted together, as are 5 and 7.
    HealthQ7(std::uint32_t type, std::uint32_t serial) : ZDQ7(type) { serialNumber = serial; }
    int AcquireData() override { return Status; }
    int DoOpenDevice(const AnsiString&) override {
        ++Reopens;
        return ReopenResult;
    }
    // Takes part in synchronisation with the role (0 master, 1 not
    // synchronised, 2 asynchronous slave, 3 synchronous slave).
    void SetRole(std::uint32_t role, bool changed = false) {
        // An inactive front end is left out of the synchronisation count, so giving a role also
        // switches the device on.
        deviceActive = true;
        // The role fills the low two bits and the change flag is bit 2: role 3 with a change gives
        // 3 | 4 = 7. A later call without the flag clears it.
        syncStatus = role | (changed ? 4u : 0u);
    }
    // Leaves syncStatus as it was; clearing deviceActive alone takes the device out of the count.
    void LeaveSync() { deviceActive = false; }
    int Status = 0;
    int Reopens = 0;
    int ReopenResult = 0;
};

class DaqHealthTest : public DaqManagerFixture {
protected:
    // Puts a device straight into the manager's map, without any inputs. The map owns it, so the
    // returned pointer is valid only until the fixture clears the map in FreeManager.
    template <class D, class... Args> D* Add(Args... args) {
        auto owned = std::make_unique<D>(args...);
        // The raw pointer has to be taken before the move further down leaves the owner empty.
        D* device = owned.get();
        auto& map = Access::DeviceMap(*manager);
        // The size is read before the new entry goes in, which gives dev0, dev1 and so on. The
        // keys stay unique because no test here removes a device.
        DeviceInfo& info = map["dev" + std::to_string(map.size())];
        info.device = std::move(owned);
        return device;
    }
    int State() const { return manager->GetHealthState(); }
};

// With no devices, none failing also equals all failing. The monitor must read this as state 0,
// not as state 2.
TEST_F(DaqHealthTest, NoFrontEndIsStateZeroAndSilent) {
    manager->CheckHealth();
    EXPECT_EQ(State(), 0);
    EXPECT_TRUE(Logged().empty());
}

TEST_F(DaqHealthTest, EachFailureIsLoggedWithItsPrefix) {
    struct Case {
        int status;
        const char* prefix;
        int state; // the only front end fails, except for a blocked mutex
    } cases[] = {
        {-202, "Data jump in ", 2},
        {-201, "Buffer overflow in ", 2},
        {-138, "Acquire data failed for ", 2},
        {-135, "Acquire data failed for ", 2},
        {-100, "Acquire data failed for ", 2},
        {-104, "Mutex blocked for ", 0},
        {-102, "Ringbuffer blocked for ", 2},
        {-7, "Communication failed with ", 2},
    };
    auto* device = Add<HealthDevice>(17u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // The previous case may have left state 2, in which a failing pass logs nothing and a
        // blocked mutex counts as failed. Each case therefore starts from 0.
        Access::HealthState(*manager) = 0;
        // FindLogged returns the first match and three cases share one prefix, so an old line
        // would be found in place of the new one.
        Logged().clear();
        device->Status = c.status;
        manager->CheckHealth();
        const LoggedLineT* line = FindLogged(c.prefix);
        ASSERT_NE(line, nullptr);
        // For the first case this is "Data jump in ZDT #17 (error code: -202)".
        EXPECT_EQ(line->text,
                  c.prefix + std::string("ZDT #17 (error code: ") + std::to_string(c.status) + ")");
        EXPECT_EQ(line->source, 0);
        EXPECT_EQ(line->level, 2);
        EXPECT_EQ(State(), c.state);
    }
}

TEST_F(DaqHealthTest, BlockedMutexCountsAsFailedOnlyInStateTwo) {
    auto* a = Add<HealthDevice>(1u);
    auto* b = Add<HealthDevice>(2u);
    a->Status = -104;
    manager->CheckHealth();
    EXPECT_EQ(State(), 0);

    // A blocked mutex does not hold state 1 either: with no other failure, the pass goes back to
    // 0.
    Access::HealthState(*manager) = 1;
    manager->CheckHealth();
    EXPECT_EQ(State(), 0);

    // In state 2 the blocked mutex of a and the overflow of b make two failures out of two, so the
    // state stays 2. If -104 did not count, one of two would give state 1 and log lines.
    b->Status = -201;
    Access::HealthState(*manager) = 2;
    Logged().clear();
    manager->CheckHealth();
    EXPECT_EQ(State(), 2);
    EXPECT_TRUE(Logged().empty());
}

TEST_F(DaqHealthTest, StateChangesAndTheirLogLines) {
    auto* a = Add<HealthDevice>(1u);
    auto* b = Add<HealthDevice>(2u);

    // One failure out of two front ends is state 1.
    a->Status = -201;
    manager->CheckHealth();
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(CountLogged("Kernel time: "), 1);
    ASSERT_NE(FindLogged("Processing stopped."), nullptr);
    EXPECT_EQ(FindLogged("Processing stopped.")->source, 3);
    EXPECT_EQ(FindLogged("Processing stopped.")->level, 2);

    // Staying in a state logs only the device line.
    Logged().clear();
    manager->CheckHealth();
    EXPECT_EQ(Logged().size(), 1u);

    Logged().clear();
    // The first front end still fails with -201, so this second failure makes two of two. Entering
    // state 2 logs the process times again but does not repeat that processing stopped.
    b->Status = -202;
    manager->CheckHealth();
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(CountLogged("Kernel time: "), 1);
    EXPECT_EQ(CountLogged("Processing stopped."), 0);

    // All front ends failing: quiet until one works again.
    Logged().clear();
    manager->CheckHealth();
    manager->CheckHealth();
    EXPECT_TRUE(Logged().empty());

    // Both recover in the same pass, so the state goes from 2 to 0 without passing through 1.
    a->Status = 0;
    b->Status = 0;
    manager->CheckHealth();
    EXPECT_EQ(State(), 0);
    const LoggedLineT* line = FindLogged("Processing recovered or instruments stopped.");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->source, 3);
    EXPECT_EQ(line->level, 0);
}

TEST_F(DaqHealthTest, InstrumentsRestartOncePerChangeOfState) {
    auto* a = Add<HealthDevice>(1u);
    auto* b = Add<HealthDevice>(2u);
    host.SystemRestart = true;
    // The restart counts are running totals. The changes 0 to 1, 1 to 2 and 2 to 0 add one each,
    // so recovery restarts the instruments too, while repeated steps add nothing.
    struct Step {
        int statusA, statusB, state, restarts;
    } steps[] = {
        {0, 0, 0, 0},       {-201, 0, 1, 1},    {-201, 0, 1, 1}, {-201, 0, 1, 1},
        {-201, -201, 2, 2}, {-201, -201, 2, 2}, {0, 0, 0, 3},    {0, 0, 0, 3},
    };
    for (const Step& s : steps) {
        a->Status = s.statusA;
        b->Status = s.statusB;
        manager->CheckHealth();
        EXPECT_EQ(State(), s.state);
        EXPECT_EQ(host.StopCount, s.restarts);
        EXPECT_EQ(host.RestartCount, s.restarts);
        EXPECT_EQ(CountLogged("All instruments restarted."), s.restarts);
    }
}

TEST_F(DaqHealthTest, WithoutSystemRestartNothingIsRestartedOrReopened) {
    auto* usb = Add<HealthQ7>(3u, 5u);
    // The only front end fails and then recovers, which gives two changes of state and one lost
    // driver, none of which may cause any action here.
    usb->Status = -7;
    manager->CheckHealth();
    usb->Status = 0;
    manager->CheckHealth();
    EXPECT_EQ(host.StopCount, 0);
    EXPECT_EQ(host.RestartCount, 0);
    EXPECT_EQ(usb->Reopens, 0);
    EXPECT_EQ(CountLogged("Driver reconnect"), 0);
}

TEST_F(DaqHealthTest, LostDriverIsReopenedOnEveryFailingPass) {
    host.SystemRestart = true;
    auto* usb = Add<HealthQ7>(3u, 5u);
    // The second front end keeps working, so one of two fails and the state settles at 1. The
    // repeated reopening thus depends on the failing pass, not on a change of state.
    Add<HealthDevice>(1u);
    usb->Status = -7;
    usb->ReopenResult = -5;
    manager->CheckHealth();
    manager->CheckHealth();
    EXPECT_EQ(usb->Reopens, 2);
    const LoggedLineT* line = FindLogged("Driver reconnect for ");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text,
              "Driver reconnect for " + usb->GetDeviceDescr().ToUtf8() + " returned with -5");
    EXPECT_EQ(line->source, 0);
    EXPECT_EQ(line->level, 2);

    Logged().clear();
    usb->ReopenResult = 0;
    // The read still answers -7, so this pass reopens a third time. A result of 0 is logged at
    // level 0, a failed one at level 2.
    manager->CheckHealth();
    ASSERT_NE(FindLogged("Driver reconnect for "), nullptr);
    EXPECT_EQ(FindLogged("Driver reconnect for ")->level, 0);

    // Other failures never reopen the driver.
    usb->Status = -201;
    manager->CheckHealth();
    EXPECT_EQ(usb->Reopens, 3);
}

// Each family has one master and one synchronous slave. Counted together, the four devices would
// show two masters, which is a failure.
TEST_F(DaqHealthTest, OneMasterPerFamilyIsInOrder) {
    auto* q = Add<HealthQ7>(3u, 1u);
    auto* qs = Add<HealthQ7>(6u, 2u);
    auto* k = Add<HealthQ7>(5u, 3u);
    auto* ks = Add<HealthQ7>(7u, 4u);
    q->SetRole(0);
    qs->SetRole(3);
    k->SetRole(0);
    ks->SetRole(3);
    manager->CheckHealth();
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(CountLogged("Synchronization failure"), 0);
}

TEST_F(DaqHealthTest, SynchronisationFailureIsLoggedOnceUntilTheStructureChanges) {
    auto* a = Add<HealthQ7>(3u, 1u);
    auto* b = Add<HealthQ7>(3u, 2u);
    a->SetRole(0);
    b->SetRole(0);
    // Two passes with the same fault must leave a single line.
    manager->CheckHealth();
    manager->CheckHealth();
    EXPECT_EQ(State(), 3);
    ASSERT_EQ(CountLogged("Synchronization failure"), 1);
    const LoggedLineT* line = FindLogged("Synchronization failure");
    // Roles with a count of zero are left out and each part ends with a comma and a space, hence
    // the trailing separator.
    EXPECT_EQ(line->text, "Synchronization failure (ZDQ): 2 master, ");
    EXPECT_EQ(line->source, 3);
    EXPECT_EQ(line->level, 2);

    Logged().clear();
    // Now no master is left and b carries the change flag. The failure is logged again although
    // the state was 3 already.
    b->SetRole(3, true);
    a->SetRole(2);
    manager->CheckHealth();
    EXPECT_EQ(CountLogged("Synchronization failure (ZDQ): 1 sync slaves, 1 async slaves, sync "
                          "structure changed"),
              1);
    EXPECT_EQ(State(), 3);

    // Both leave synchronisation: the flag is cleared, a new failure is
    // logged again.
    a->LeaveSync();
    b->LeaveSync();
    Logged().clear();
    manager->CheckHealth();
    EXPECT_EQ(CountLogged("Synchronization failure"), 0);
    // These calls also clear the change flag left on b. The new line can therefore only come from
    // the pass without synchronised devices, which made the monitor forget the earlier failure.
    a->SetRole(0);
    b->SetRole(0);
    manager->CheckHealth();
    EXPECT_EQ(CountLogged("Synchronization failure"), 1);
}

TEST_F(DaqHealthTest, FailureTextCountsEveryRole) {
    // One master, two synchronous slaves, one asynchronous slave and one unsynchronised device, so
    // each part of the text appears.
    const std::uint32_t roles[] = {0, 3, 3, 2, 1};
    std::uint32_t serial = 1;
    for (std::uint32_t role : roles)
        Add<HealthQ7>(7u, serial++)->SetRole(role);
    manager->CheckHealth();
    EXPECT_EQ(CountLogged("Synchronization failure (ZDK): 1 master, 2 sync slaves, "
                          "1 async slaves, 1 unsynced, "),
              1);
    // Entering state 3 logs nothing more.
    EXPECT_EQ(CountLogged("Processing"), 0);
}

TEST_F(DaqHealthTest, NoSynchronisationTestWhileAllFrontEndsFail) {
    auto* a = Add<HealthQ7>(3u, 1u);
    auto* b = Add<HealthQ7>(3u, 2u);
    a->SetRole(0);
    b->SetRole(0);
    a->Status = -201;
    b->Status = -201;
    // Starting in state 2 makes this a pass without a change of state. From state 0 the device
    // lines would be logged, and the empty log could not show that the test of the two masters was
    // skipped.
    Access::HealthState(*manager) = 2;
    manager->CheckHealth();
    EXPECT_EQ(State(), 2);
    EXPECT_TRUE(Logged().empty());
}

} // namespace
} // namespace daqloop_test
