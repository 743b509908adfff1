// Opening and removal on the training edition's four simulated front ends:
// the maps, counts and inputs, the device list, the host's input lists, the
// loop's timers and the synchronisation groups left behind by a removal.
#include "DaqDevicesFixture.h"

#include "SysUtils.h"
#include "ZDQ7Demo.h"

#include <algorithm>
#include <vector>

namespace {

// Starts the manager in the training edition and compares its device map, type table, input list,
// timers and Devices.ini with what the recording host was told. The fixture owns both manager and
// host, so the host's settings go in before the manager is made and its records can be read after
// a call returns. Tests reach the manager's inner state through Access, for instance to plant
// group numbers or a busy loop before they open or remove a device. Tests that loop over cases
// destroy the manager at the end of each turn.
class DaqDevicesDemoTest : public DaqDevicesTest {
protected:
    // The display rate goes into the host before the manager exists, so construction and the first
    // opening both see it. The returned reference is to the fixture's own manager and ends with
    // manager.reset() or the next call.
    TForm_DAQManager& Started(int rate = 8) {
        host.DisplayRate = rate;
        TForm_DAQManager& m = MakeTraining();
        m.StartDevices();
        return m;
    }
    // Keys are the open names "1" to "4", not list sections such as "ZDQ7D #1". at() throws for a
    // removed device instead of inserting an empty entry that would spoil the counts.
    DeviceInfo& Entry(const char* name) { return Access::DeviceMap(*manager).at(name); }
};

TEST_F(DaqDevicesDemoTest, StartOpensFourSimulatedFrontEnds) {
    TForm_DAQManager& m = Started();
    EXPECT_TRUE(m.IsStarted());
    ASSERT_EQ(m.GetDeviceCount(), 4);
    std::vector<VAZInput*> expected;
    int sn = 1;
    // The walk must meet the names in the order "1" to "4", since sn counts along with it and the
    // expected input list is built in the same order.
    for (const auto& [name, info] : m.GetDevices()) {
        SCOPED_TRACE(sn);
        EXPECT_EQ(name, IntToStr(sn));
        ASSERT_NE(info.device, nullptr);
        EXPECT_NE(dynamic_cast<ZDQ7Demo*>(info.device.get()), nullptr);
        EXPECT_EQ(info.name, "ZDQ7D #" + IntToStr(sn));
        EXPECT_EQ(info.device->GetSN(), static_cast<std::uint32_t>(sn));
        EXPECT_EQ(info.syncGroup, 0);
        ASSERT_EQ(info.inputs.size(), 2u);
        for (int ch = 0; ch < 2; ++ch) {
            VAZInput* input = info.inputs[ch].get();
            EXPECT_EQ(input->GetDevice(), info.device.get());
            EXPECT_EQ(input->GetChannel(), ch);
            EXPECT_EQ(input->SyncMode, 0);
            EXPECT_EQ(input->GetManagerHandle(), m.Handle());
            EXPECT_DOUBLE_EQ(input->GetSampleRate(), 96000.0);
            expected.push_back(input);
        }
        ++sn;
    }
    // Device 1 channel 0, device 1 channel 1, device 2 channel 0 ...
    EXPECT_EQ(m.GetInputList(), expected);
    // In the type table type 3 sits in row 1: the row is the type less 2, which is why the family
    // type and the family row below differ.
    EXPECT_EQ(m.GetTypeTable()[1].OpenCount, 4);
    EXPECT_EQ(m.GetFamilyType(), 3);
    EXPECT_EQ(m.GetFamilyRow(), 1);
    EXPECT_TRUE(m.Timer1->Enabled());
    EXPECT_TRUE(m.Timer2->Enabled());
    EXPECT_EQ(InfoCount("DAQManager: Device successfully added."), 4);
    EXPECT_EQ(LogCount("ZDQ7D #3 added"), 1);

    // The instrument types learn every opening, with every input so far.
    ASSERT_EQ(host.InputsChanged.size(), 4u);
    // One record for each opening, holding 2, 4, 6 and then 8 inputs. A single call after the last
    // opening would fail the size check above.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(host.InputsChanged[i].Inputs.size(), 2 * (i + 1));
        EXPECT_TRUE(host.InputsChanged[i].Removed.empty());
    }

    // First run: four new sections.
    auto list = ListOnDisk();
    // The list is read from disk anew, so these checks prove that the openings wrote it and did
    // not just change the copy in memory.
    for (int n = 1; n <= 4; ++n) {
        const UnicodeString section = "ZDQ7D #" + IntToStr(n);
        EXPECT_EQ(list->ReadInteger(section, "SN", 0), n);
        EXPECT_EQ(list->ReadInteger(section, "Type", 0), 3);
        EXPECT_EQ(list->ReadInteger(section, "NumCh", 0), 2);
        EXPECT_TRUE(list->ValueExists(section, "Ch1_LastCal"));
        EXPECT_TRUE(list->ValueExists(section, "Ch2_LastCal"));
        // A channel without a description gets no key at all, not an empty one.
        EXPECT_FALSE(list->ValueExists(section, "Ch1_Descr"));
    }
}

TEST_F(DaqDevicesDemoTest, FirstOpeningSetsTheTickFromTheDisplayRate) {
    // The interval is 1000 ms divided by the rate, cut to whole milliseconds: 1000 / 16 = 62.5
    // gives 62, 1000 / 8 gives 125.
    const struct {
        int rate;
        unsigned interval;
    } cases[] = {{16, 62u}, {8, 125u}, {1, 1000u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        TForm_DAQManager& m = Started(c.rate);
        EXPECT_EQ(m.Timer1->Interval(), c.interval);
        for (VAZInput* input : m.GetInputList())
            EXPECT_DOUBLE_EQ(input->GetFrameRate(), c.rate);
        // Make() builds the new manager before it lets go of the old one, so without this reset
        // two managers would share the host and the list file for a moment.
        manager.reset();
    }
}

TEST_F(DaqDevicesDemoTest, FirstOpeningInsideATickKeepsTheTicksGuard) {
    TForm_DAQManager& m = MakeTraining();
    // Both flags are set by hand to look like an opening that happens in the middle of a tick. The
    // opening starts the timer but must leave the flags as the tick had them.
    Access::LoopBusy(m) = true;
    Access::LoopPaused(m) = true;
    ASSERT_EQ(m.OpenDevice("1", 0), 0);
    EXPECT_TRUE(m.LoopBusy());
    EXPECT_TRUE(m.LoopLocked());
    EXPECT_TRUE(m.Timer1->Enabled());
    // No real tick is running that would clear the flag, so the test clears it before TearDown
    // destroys the manager.
    Access::LoopBusy(m) = false;
}

TEST_F(DaqDevicesDemoTest, SecondOpeningOfANameOrADescriptionIsRefused) {
    TForm_DAQManager& m = Started();
    // Drops the four records of the start, so that the empty lists below speak of the refused
    // openings alone.
    host.ClearRecords();
    EXPECT_EQ(m.OpenDevice("1", 0), -100);
    // Another name, but the same front end (type and serial number).
    EXPECT_EQ(m.OpenDevice("01", 0), -100);
    EXPECT_EQ(m.GetDeviceCount(), 4);
    EXPECT_EQ(m.GetInputList().size(), 8u);
    EXPECT_EQ(m.GetTypeTable()[1].OpenCount, 4);
    EXPECT_TRUE(host.InputsChanged.empty());
    EXPECT_TRUE(host.Infos.empty());
}

TEST_F(DaqDevicesDemoTest, ListedFrontEndGetsItsDescriptionsBackAndKeepsItsKeys) {
    // NumCh=5 differs from the two real channels and Ch1_LastCal=1 from the device's own date, so
    // the checks at the end can tell a kept key from a rewritten one.
    WriteList("[General]\nMajorVersion=1\nMinorVersion=0\n"
              "[ZDQ7D #2]\nSN=2\nType=3\nNumCh=5\nCh1_Descr=Lager links\nCh2_Descr=Lager rechts\n"
              "Ch1_LastCal=1\n");
    // The constructor already reads the list: the front end counts as listed until its opening
    // moves it out of the known devices.
    TForm_DAQManager& m = MakeTraining();
    EXPECT_EQ(m.GetTypeTable()[1].ListedCount, 1);
    ASSERT_EQ(m.GetKnownDevices().count("ZDQ7D #2"), 1u);
    m.StartDevices();
    EXPECT_EQ(m.GetKnownDevices().count("ZDQ7D #2"), 0u);
    EXPECT_EQ(m.GetTypeTable()[1].ListedCount, 0);
    const DeviceInfo& two = Entry("2");
    EXPECT_EQ(two.inputs[0]->GetChannelDescr(), UnicodeString("Lager links"));
    EXPECT_EQ(two.inputs[1]->GetChannelDescr(), UnicodeString("Lager rechts"));
    EXPECT_TRUE(Entry("1").inputs[0]->GetChannelDescr().IsEmpty());

    auto list = ListOnDisk();
    // The listed keys stay; the calibration dates are written again.
    EXPECT_EQ(list->ReadInteger("ZDQ7D #2", "NumCh", 0), 5);
    double date = -5.0;
    m.GetDevices().at("2").device->GetChCalDate(0, date);
    // Written as 15-digit text.
    EXPECT_NEAR(list->ReadFloat("ZDQ7D #2", "Ch1_LastCal", -5.0), date, 1e-6);
}

TEST_F(DaqDevicesDemoTest, CompanyIndexReachesPresentAndLaterDevices) {
    TForm_DAQManager& m = MakeTraining();
    // Set while no device is open, the index has to be kept by the manager and handed to each
    // device as it opens. The second call, after the start, has to reach devices that are already
    // open.
    m.SetDemoDevicesCompany(2);
    EXPECT_EQ(m.GetDemoDevicesCompany(), 2);
    m.StartDevices();
    for (const auto& [name, info] : m.GetDevices())
        EXPECT_EQ(info.device->GetCompany(), 2) << name.ToUtf8();
    m.SetDemoDevicesCompany(1);
    for (const auto& [name, info] : m.GetDevices())
        EXPECT_EQ(info.device->GetCompany(), 1) << name.ToUtf8();
}

TEST_F(DaqDevicesDemoTest, RemovalTellsTheHostBeforeTheInputsGo) {
    TForm_DAQManager& m = Started();
    host.ClearRecords();
    ZDDevice* device = Entry("2").device.get();
    // The pointers are taken before the removal, because the map entry that owns the inputs is
    // gone afterwards.
    std::vector<VAZInput*> two = {Entry("2").inputs[0].get(), Entry("2").inputs[1].get()};
    int seen = 0;
    host.OnInputsChanged = [&](const std::vector<VAZInput*>& inputs,
                               const std::vector<VAZInput*>& removed) {
        // Counting the calls proves that the hook ran. A failed ASSERT inside the lambda leaves
        // only the lambda, not the test.
        ++seen;
        // Still whole and bound to their front end, and out of the list.
        ASSERT_EQ(removed, two);
        for (VAZInput* input : removed) {
            EXPECT_EQ(input->GetDevice(), device);
            EXPECT_EQ(std::count(inputs.begin(), inputs.end(), input), 0);
        }
        EXPECT_EQ(inputs, m.GetInputList());
    };

    EXPECT_EQ(m.OnDeviceRemoved("2"), 0);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(m.GetDeviceCount(), 3);
    EXPECT_EQ(m.GetInputList().size(), 6u);
    EXPECT_EQ(m.GetTypeTable()[1].OpenCount, 3);
    // It stays as an offline front end.
    EXPECT_EQ(m.GetTypeTable()[1].ListedCount, 1);
    ASSERT_EQ(m.GetKnownDevices().count("ZDQ7D #2"), 1u);
    EXPECT_EQ(m.GetKnownDevices().at("ZDQ7D #2").inputs.size(), 2u);
    EXPECT_EQ(LogCount("ZDQ7D #2 removed"), 1);
    EXPECT_TRUE(m.Timer1->Enabled());
    EXPECT_EQ(host.ResetLoadCount, 0);

    // The second removal finds no such name, returns -100 and must not call the hook again.
    EXPECT_EQ(m.OnDeviceRemoved("2"), -100);
    EXPECT_EQ(seen, 1);
}

TEST_F(DaqDevicesDemoTest, RemovingTheLastFrontEndStopsTheLoop) {
    TForm_DAQManager& m = Started();
    for (const char* name : {"1", "2", "3", "4"})
        EXPECT_EQ(m.OnDeviceRemoved(name), 0);
    EXPECT_FALSE(m.Timer1->Enabled());
    EXPECT_FALSE(m.Timer2->Enabled());
    // Four removals, one reset: it belongs to the last front end leaving, as the removal test
    // above sees none while three remain.
    EXPECT_EQ(host.ResetLoadCount, 1);
    EXPECT_TRUE(m.GetInputList().empty());
    EXPECT_EQ(m.GetTypeTable()[1].OpenCount, 0);
    EXPECT_EQ(m.GetTypeTable()[1].ListedCount, 4);

    // Opened again: the loop starts again.
    EXPECT_EQ(m.OpenDevice("3", 0), 0);
    EXPECT_TRUE(m.Timer1->Enabled());
    EXPECT_EQ(m.GetTypeTable()[1].ListedCount, 3);
    EXPECT_EQ(m.GetFamilyRow(), 1);
}

TEST_F(DaqDevicesDemoTest, RemovalDissolvesAGroupLeftWithOneMember) {
    // One removal: the group of each device and the group counter, before and after it.
    struct Case {
        const char* name;
        int groups[4]; // of devices "1" to "4" before
        int counter;
        const char* removed;
        int after[4]; // of the devices left, by name; the removed one ignored
        int counterAfter;
    };
    // In the first case removing "1" leaves "2" alone in group 1, so "2" goes to 0, group 2
    // becomes group 1 and the counter drops from 2 to 1. With three members two remain, so nothing
    // is renumbered.
    const Case cases[] = {
        {"pair dissolved, higher group moves down", {1, 1, 2, 2}, 2, "1", {0, 0, 1, 1}, 1},
        {"three members stay a group", {1, 1, 1, 2}, 2, "2", {1, 0, 1, 2}, 2},
        {"last group dissolved", {1, 1, 2, 2}, 2, "4", {1, 1, 0, 0}, 1},
        {"no group", {0, -1, 1, 1}, 1, "2", {0, 0, 1, 1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TForm_DAQManager& m = Started();
        for (int i = 0; i < 4; ++i)
            Entry(IntToStr(i + 1).ToUtf8().c_str()).syncGroup = c.groups[i];
        Access::SyncGroupCounter(m) = c.counter;
        ASSERT_EQ(m.OnDeviceRemoved(c.removed), 0);
        for (int i = 0; i < 4; ++i) {
            const UnicodeString name = IntToStr(i + 1);
            // The removed device has no map entry any more, and Entry would throw for it.
            if (name == UnicodeString(c.removed))
                continue;
            EXPECT_EQ(Entry(name.ToUtf8().c_str()).syncGroup, c.after[i]) << i + 1;
        }
        EXPECT_EQ(m.GetSyncGroupCounter(), c.counterAfter);
        manager.reset();
    }
}

TEST_F(DaqDevicesDemoTest, CollectShownInputsKeepsInputsOfTheFamily) {
    TForm_DAQManager& m = Started();
    // The null entry put in first shows that the call replaces the contents of the result instead
    // of adding to them. The second call, with an input bound to no front end, must leave it
    // empty.
    std::vector<VAZInput*> shown{nullptr};
    m.CollectShownInputs(m.GetInputList(), shown);
    EXPECT_EQ(shown, m.GetInputList());
    VAZInput loose;
    m.CollectShownInputs({&loose}, shown);
    EXPECT_TRUE(shown.empty());
}

} // namespace
