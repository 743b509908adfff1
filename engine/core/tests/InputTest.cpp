// The channel input: binding, texts, sensors, gain, levels, the start and stop
// of the device channel and its notifications to the manager window.
#include "InputTestSupport.h"

#include "Gettext.h"
#include "QuantityDB.h"
#include "Sensor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using Device = ScriptedDeviceT<ZDDevice>;
using Q7Device = ScriptedDeviceT<ZDQ7>;
namespace N = VAZInputNotify;

// Request bit for raw 16-bit samples. On the device that the connection fixture scripts, the input
// delivers these itself, so the bit also turns up in its output set when a child asks for float
// alone.
constexpr unsigned char kInt16Bit = VAZDataTypeBit(VAZ_DT_INT16);

// A sensor with its own catalogue, disconnected again before it dies.
struct TestSensor {
    // The overload level is given in volts, while the tests work out their counts in millivolts:
    // 0.5 V enters as 500 mV. The defaults match the dummy sensor of a new input, so swapping the
    // two leaves the overload count at 24903.
    explicit TestSensor(double overloadVolts = 8.0, double sensitivity = 1.0) {
        s.SetQuantityDB(&db);
        s.SetOverloadLevel(overloadVolts);
        s.SetSensitivity(sensitivity, true);
    }
    // The tests declare their input before this object, so the sensor dies first and the input it
    // unhooks from is still alive. A sensor that was never connected, or was already released, has
    // no input and is left as it is.
    ~TestSensor() {
        if (VAZInput* in = s.GetInput())
            in->DisconnectSensor();
    }
    // Declared before the sensor, which is handed its address: members are destroyed in reverse
    // order, so the catalogue outlives the sensor.
    QuantityDBT db;
    Sensor s;
};

// Without a device the getters answer fixed defaults, while the IEPE and TEDS setters return -105.
// The getter for IEPE says true here although nothing can be switched.
TEST(InputTest, NewInputWithoutDeviceAnswersTheDefaults) {
    VAZInput in;
    EXPECT_EQ(in.GetType(), 0u);
    EXPECT_TRUE(in.GetChannelID().IsEmpty());
    EXPECT_TRUE(in.GetDChannelID().IsEmpty());
    EXPECT_TRUE(in.GetDeviceDescr().IsEmpty());
    EXPECT_EQ(in.GetfHP(), -1.0f);
    EXPECT_EQ(in.GetfLP(), -1.0f);
    EXPECT_EQ(in.GetAATPCutOffFreqHz(), 0.0);
    EXPECT_TRUE(in.GetIEPEActive());
    EXPECT_FALSE(in.GetTEDSDetectionActive());
    EXPECT_EQ(in.SetIEPEActive(true), -105);
    EXPECT_EQ(in.SetTEDSDetectionActive(true), -105);
    // The dummy sensor: 8 V overload, sensitivity 1.
    ASSERT_NE(in.GetSensor(), nullptr);
    // The default range is 10000 mV over 32768 counts, or 0.30517578125 mV per count. 8 V is 8000
    // / 0.30517578125 = 26214.4 counts; 95 % of that is 24903.68, cut to 24903.
    EXPECT_EQ(in.GetOverloadCount(), 24903u);
    // One percent of full scale: 32768 * 0.01 = 327.68, cut to 327.
    EXPECT_EQ(in.GetUnderloadCount(), 327u);
    EXPECT_EQ(in.GetFullScaleCount(), 32768u);
    // With sensitivity 1 the multiplier is simply the millivolts per count.
    EXPECT_FLOAT_EQ(static_cast<float>(in.GetSIMultiplier()), 0.30517578125f);
    float f = 5.0f;
    // The call reports success but leaves the caller's variable alone, so a caller has to
    // initialise it first.
    EXPECT_EQ(in.GetChf_HP(0, f), 0);
    EXPECT_EQ(f, 5.0f);
    EXPECT_TRUE(in.IsValid());
    EXPECT_FALSE(in.IsActive());
    EXPECT_TRUE(in.IsACCoupled());
}

// The overload count is 95 % of the sensor's level in counts, limited by the input range. 0.5 V
// gives 1638.4 counts and so 1556; 12 V lies above the 10 V range and yields the same 31129 as 10
// V, which is 0.95 * 32768 cut to an integer.
TEST(InputTest, OverloadCountFollowsTheSensorAndTheInputRange) {
    struct Case {
        double volts;
        unsigned int count;
    } cases[] = {{0.5, 1556}, {8.0, 24903}, {10.0, 31129}, {12.0, 31129}};
    for (const Case& c : cases) {
        VAZInput in;
        TestSensor ts(c.volts);
        ASSERT_EQ(in.ConnectSensor(&ts.s), 0);
        EXPECT_EQ(in.GetOverloadCount(), c.count) << c.volts << " V";
        // The underload count hangs on full scale alone, so it stays the same for each sensor
        // level.
        EXPECT_EQ(in.GetUnderloadCount(), 327u);
    }
}

// Methods 0 and 1 count the gain into the level: 5000 mV / 0.30517578125 = 16384 counts, and 95 %
// of that is 15564.8, cut to 15564. Method 2 leaves the gain out, so the level is 50 /
// 0.30517578125 = 163.84.
TEST(InputTest, OverloadLevelCountsGainStepsOnlyForUnscaledTransfer) {
    // 50 mV at the sensor, gain 100: 5000 mV at the converter.
    for (int method : {0, 1, 2}) {
        SCOPED_TRACE(method);
        Device dev;
        dev.SetTransferMethod(method);
        VAZInput in;
        TestSensor ts(0.05);
        BindInput(in, dev, 0);
        in.ConnectSensor(&ts.s);
        ASSERT_EQ(in.SetGain(2), 0);
        ASSERT_EQ(in.GetGain(), 2);
        if (method == 2) {
            EXPECT_NEAR(in.GetOverloadLevel(), 50.0 / 0.30517578125, 1e-9);
            // Here the count is not derived from the 163.84 above; it equals 95 % of the full
            // 32768 counts.
            EXPECT_EQ(in.GetOverloadCount(), 31129u);
        } else {
            EXPECT_NEAR(in.GetOverloadLevel(), 16384.0, 1e-9);
            EXPECT_EQ(in.GetOverloadCount(), 15564u);
        }
    }
}

// A zero full scale, a zero multiplier or a NaN scale must not reach the divisions behind the
// counts. The input then falls back to 32768 counts over 10 V.
TEST(InputTest, UnusableDeviceRangesKeepTheDefaults) {
    Device dev;
    dev.Record(0)->fullScaleDigits = 0;
    dev.Record(0)->gainMultipliers.assign(4, 0.0f);
    VAZInput in;
    BindInput(in, dev, 0);
    EXPECT_EQ(in.GetFullScaleCount(), 32768u);
    EXPECT_EQ(in.GetOverloadCount(), 24903u);

    // The full scale is usable now but the scale is not. The range is taken over as a whole or not
    // at all, so 65536 does not show up yet.
    dev.Record(0)->fullScaleDigits = 65536;
    dev.Record(0)->scale = std::nanf("");
    // Editing the record tells the input nothing; the levels change only when they are determined
    // again.
    in.DetermineOverloadLevel();
    EXPECT_EQ(in.GetFullScaleCount(), 32768u);
    dev.Record(0)->scale = 1.0f;
    dev.Record(0)->gainMultipliers.assign(4, 0.5f);
    in.DetermineOverloadLevel();
    EXPECT_EQ(in.GetFullScaleCount(), 65536u);
    EXPECT_EQ(in.GetOverloadCount(), 15200u); // 0.95 * 8000 / 0.5
}

TEST(InputTest, BindingReadsCouplingCornerAndTransferMethod) {
    Device dev;
    dev.SetDCCoupling(1, true);
    dev.Record(0)->hpSettingCount = 2;
    dev.Record(0)->hpSetting = 1;
    dev.SetTransferMethod(2);
    VAZInput in;
    // Bound by hand instead of through BindInput, so that the values of channel 0 can be checked
    // before another channel is chosen.
    in.SetDevice(&dev);
    EXPECT_TRUE(in.IsACCoupled());
    EXPECT_EQ(in.GetChf_HP_3db_Current(), 1u);
    EXPECT_EQ(in.GetNativeOutput(), VAZ_DT_FLOAT);
    EXPECT_EQ(in.GetTransferMethod(), 2);
    // Choosing a channel reads the settings again: channel 1 is the one set to DC coupling, and
    // the AC state of channel 0 must not linger.
    in.SetChannel(1);
    EXPECT_TRUE(in.IsDCCoupled());
    EXPECT_EQ(in.GetAATPCutOffFreqHz(), 20000.0);
    EXPECT_FLOAT_EQ(in.GetfLP(), 2000.0f);
}

// The multiplier turns a count into SI units: the millivolts per count of the current gain step
// divided by the sensor's sensitivity. Gain index 0 uses 0.25 and index 3 uses 2.0, so the result
// grows eightfold. The tolerance is relative, one part in a million.
TEST(InputTest, SIMultiplierIsMillivoltsPerCountOverSensitivity) {
    Device dev;
    dev.Record(1)->gainMultipliers = {0.25f, 0.5f, 1.0f, 2.0f};
    VAZInput in;
    TestSensor ts(8.0, 0.1); // 100 mV per SI unit
    BindInput(in, dev, 1);
    in.ConnectSensor(&ts.s);
    const double sensitivitySI = ts.s.GetSensitivitySI();
    EXPECT_NEAR(in.GetSIMultiplier(), 0.25 / sensitivitySI, 1e-6 * 0.25 / sensitivitySI);
    in.SetGain(3);
    EXPECT_NEAR(in.GetSIMultiplier(), 2.0 / sensitivitySI, 1e-6 * 2.0 / sensitivitySI);
}

TEST(InputTest, IdentificationTexts) {
    Device dev(2, 815);
    VAZInput in;
    // Channel indexes start at 0 but the texts count from 1, so index 1 reads as K2.
    BindInput(in, dev, 1);
    EXPECT_EQ(in.GetDeviceDescr(), UnicodeString("SCR #815"));
    EXPECT_EQ(in.GetChannelID(), UnicodeString("K2 - SCR #815"));
    EXPECT_EQ(in.GetDChannelID(), UnicodeString("Sys2 SCR #815"));
    UseLanguage("en");
    // The prefix is translated when the text is asked for, not when the input is bound. The name
    // that comes from the device is the same in both languages.
    EXPECT_EQ(in.GetChannelID(), UnicodeString("Ch2 - SCR #815"));
    EXPECT_EQ(in.GetDChannelID(), UnicodeString("Sys2 SCR #815"));
    // The language outlives the test, so it goes back to German for those that follow.
    UseLanguage("de");
    UnicodeString id = "Trig A";
    in.SetDChannelID(id);
    // A text set by hand takes precedence over the one derived from the device.
    EXPECT_EQ(in.GetDChannelID(), UnicodeString("Trig A"));
    UnicodeString descr = "Lager links";
    in.SetChannelDescr(descr);
    EXPECT_EQ(in.GetChannelDescr(), descr);
    int a = 0, b = 0;
    in.SetNodes(&a, &b);
    EXPECT_EQ(in.GetNodes()[0], &a);
    EXPECT_EQ(in.GetNodes()[1], &b);
}

// Code 304 goes out when the real sensor of an input changes. Refusing null, dropping the dummy
// and connecting the same sensor again change nothing and stay silent.
TEST(InputTest, SensorConnectionNotifiesWithThePair) {
    ManagerWindowT mgr;
    VAZInput in, other;
    in.SetManagerHandle(mgr.hwnd);
    other.SetManagerHandle(mgr.hwnd);
    // Kept to show later that an input which loses its sensor returns to this very object, not to
    // a null pointer.
    Sensor* dummy = in.GetSensor();
    TestSensor ts(0.5);

    EXPECT_EQ(in.ConnectSensor(nullptr), -100);
    EXPECT_EQ(in.DisconnectSensor(), 0); // only the dummy: nothing sent
    EXPECT_TRUE(mgr.notes.empty());

    ASSERT_EQ(in.ConnectSensor(&ts.s), 0);
    ASSERT_EQ(mgr.Codes(), std::vector<int>({N::SensorChanged}));
    EXPECT_EQ(ts.s.GetInput(), &in);
    EXPECT_EQ(in.GetOverloadCount(), 1556u);

    mgr.Clear();
    EXPECT_EQ(in.ConnectSensor(&ts.s), 0); // already connected: no 304
    EXPECT_TRUE(mgr.notes.empty());

    // Taken over by another input: 304 there first, then 304 here.
    std::vector<std::pair<VAZInput*, Sensor*>> seen;
    // The recording window keeps just the lParam pointer. This handler copies the pair while the
    // message is being handled, so input and sensor can be compared afterwards.
    HWND h = AllocateHWnd([&](HWND, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        if (msg == VAZ_WM_NOTIFY && static_cast<int>(w) == N::SensorChanged)
            seen.push_back(*reinterpret_cast<VAZInputSensorPairT*>(l));
        return 0;
    });
    in.SetManagerHandle(h);
    other.SetManagerHandle(h);
    ASSERT_EQ(other.ConnectSensor(&ts.s), 0);
    ASSERT_EQ(seen.size(), 2u);
    // The input that loses the sensor still names that sensor in its notice, although it is back
    // on its dummy when the call returns.
    EXPECT_EQ(seen[0], std::make_pair(&in, &ts.s));
    EXPECT_EQ(seen[1], std::make_pair(&other, &ts.s));
    EXPECT_EQ(in.GetSensor(), dummy);
    EXPECT_EQ(in.GetOverloadCount(), 24903u);
    EXPECT_EQ(ts.s.GetInput(), &other);

    seen.clear();
    EXPECT_EQ(other.DisconnectSensor(), 0);
    ASSERT_EQ(seen.size(), 1u);
    // As above, the pair holds the sensor that was released.
    EXPECT_EQ(seen[0], std::make_pair(&other, &ts.s));
    EXPECT_EQ(ts.s.GetInput(), nullptr);
    DeallocateHWnd(h);
}

// The input keeps values derived from its sensor, so the sensor's setters have to make it work
// them out again. Doubling the sensitivity doubles the millivolts per unit and therefore halves
// the SI multiplier.
TEST(InputTest, SensorChangesReachTheInput) {
    VAZInput in;
    TestSensor ts(8.0);
    in.ConnectSensor(&ts.s);
    ts.s.SetOverloadLevel(0.5);
    EXPECT_EQ(in.GetOverloadCount(), 1556u);
    const double before = in.GetSIMultiplier();
    ts.s.SetSensitivity(ts.s.GetSensitivity() * 2.0, true);
    EXPECT_NEAR(in.GetSIMultiplier(), before / 2.0, before * 1e-6);
}

// Index 4 asks for automatic ranging; 0 to 3 are fixed steps and 5 is refused. The gain is read
// back from the device, so a return value of 0 does not mean that the wanted step is set: ask
// GetGain.
TEST(InputTest, SetGainAndAutomaticRangingNotifications) {
    ManagerWindowT mgr;
    Device dev;
    VAZInput in;
    EXPECT_EQ(in.SetGain(1), -105); // no device: nothing happens
    EXPECT_EQ(in.ChangeGain(), -105);
    BindInput(in, dev, 0, 10000.0, 10.0, mgr.hwnd);
    EXPECT_EQ(in.SetGain(5), -100);

    EXPECT_EQ(in.SetGain(2), 0);
    EXPECT_EQ(in.GetGain(), 2);
    EXPECT_EQ(mgr.Codes(), std::vector<int>({N::GainChanged}));
    mgr.Clear();
    // Setting the step that is already active sends no notice.
    EXPECT_EQ(in.SetGain(2), 0);
    EXPECT_TRUE(mgr.notes.empty());

    // A four-step device refuses index 4 and keeps 2.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(in.SetGain(4), 0);
        EXPECT_TRUE(in.IsAutoRanged());
        EXPECT_EQ(in.GetGain(), 2);
        EXPECT_EQ(mgr.Codes(), std::vector<int>({N::AutoRangeOn, N::GainChanged}));
        mgr.Clear();
    }
    // A fixed step ends automatic ranging.
    EXPECT_EQ(in.SetGain(1), 0);
    EXPECT_FALSE(in.IsAutoRanged());
    EXPECT_EQ(in.GetGain(), 1);

    dev.SetCanChangeGain(false);
    mgr.Clear();
    EXPECT_EQ(in.SetGain(4), 0);
    // With switching disabled no AutoRangeOn is sent; two gain notices arrive instead.
    EXPECT_EQ(mgr.Codes(), std::vector<int>({N::GainChanged, N::GainChanged}));
    EXPECT_EQ(in.SetGain(3), 0);
    EXPECT_EQ(in.GetGain(), 1); // the device could not switch
}

// The value kept is what the device reports after the call. With two corners the valid indexes are
// 0 and 1, so 7 still returns 0 and leaves index 1 in force.
TEST(InputTest, HighPassCornerIsReadBackFromTheDevice) {
    ManagerWindowT mgr;
    Device dev;
    dev.Record(0)->hpSettingCount = 2;
    VAZInput in;
    EXPECT_EQ(in.SetChf_HP_3db_Current(1), -105);
    BindInput(in, dev, 0, 10000.0, 10.0, mgr.hwnd);
    EXPECT_EQ(in.SetChf_HP_3db_Current(0), 0); // unchanged: nothing sent
    EXPECT_TRUE(mgr.notes.empty());
    EXPECT_EQ(in.SetChf_HP_3db_Current(1), 0);
    EXPECT_EQ(in.GetChf_HP_3db_Current(), 1u);
    EXPECT_EQ(in.GetfHP(), 0.0f);
    EXPECT_EQ(mgr.Codes(), std::vector<int>({N::HighPassChanged}));
    // A corner the device does not have: refused there, the read-back keeps 1.
    EXPECT_EQ(in.SetChf_HP_3db_Current(7), 0);
    EXPECT_EQ(in.GetChf_HP_3db_Current(), 1u);
    const float* corners = nullptr;
    unsigned int n = 0;
    // Pointer and count are output parameters: the caller receives the device's table of corners
    // and its length.
    EXPECT_EQ(in.GetChf_HP_3db_Data(corners, n), 0);
    EXPECT_EQ(n, 2u);
}

// With this device the flags live in the device for each channel, so the getter answers false
// where an input without a device says true. The error codes differ as well: -105 means no device,
// -100 a channel it does not have.
TEST(InputTest, IEPEAndTEDSGoToTheUSBFrontEnd) {
    Q7Device q7;
    VAZInput in;
    BindInput(in, q7, 1);
    EXPECT_FALSE(in.GetIEPEActive());
    EXPECT_EQ(in.SetIEPEActive(true), 0);
    EXPECT_TRUE(in.GetIEPEActive());
    EXPECT_TRUE(q7.GetIEPEActive(1));
    EXPECT_EQ(in.SetTEDSDetectionActive(true), 0);
    EXPECT_TRUE(in.GetTEDSDetectionActive());
    in.SetChannel(2); // not a channel of this device
    EXPECT_EQ(in.SetIEPEActive(true), -100);
    EXPECT_FALSE(in.GetIEPEActive());
}

// Gives each test an input bound to channel 0 whose notices go to a recording window. The input is
// declared last and so is destroyed first, while device and window still exist.
class InputConnectionTest : public ::testing::Test {
protected:
    void SetUp() override { BindInput(in, dev, 0, 10000.0, 10.0, mgr.hwnd); }
    // Deletes the children a test has left connected, so a connected child must come from new.
    // Sinks on the stack appear only where the connection is refused.
    void TearDown() override { in.DisconnectAllChildModules(); }

    ManagerWindowT mgr;
    Device dev;
    VAZInput in;
};

// Follows one channel through its life: the first child starts it, a second with the same request
// changes nothing, and only the departure of the last one stops it.
TEST_F(InputConnectionTest, FirstChildStartsTheChannelAndClearsTheLevelStates) {
    in.SetThreadMode(true);
    auto* a = new SinkModule;
    ASSERT_EQ(in.ConnectChildModule(a, kFloatBit), 0);
    EXPECT_EQ(dev.Calls(0).startDAQ, 1);
    EXPECT_TRUE(dev.Calls(0).lastThreadMode);
    EXPECT_EQ(dev.Calls(0).setGain, 1);
    EXPECT_TRUE(in.IsSynced()); // sync mode 0
    // 16-bit device: the input adds samples and trigger words to the request.
    EXPECT_EQ(in.GetOBConfiguration(), kFloatBit | kInt16Bit | kTriggerBit);
    EXPECT_EQ(mgr.Codes(),
              std::vector<int>({N::Connection, N::UnderloadChanged, N::OverloadChanged}));
    // The two level notices report cleared states; neither flag is set after the start.
    EXPECT_FALSE(in.IsOverload());
    EXPECT_FALSE(in.IsUnderload());

    // The same data again: accepted without a restart or a notification.
    mgr.Clear();
    auto* b = new SinkModule;
    ASSERT_EQ(in.ConnectChildModule(b, kFloatBit), 0);
    EXPECT_EQ(dev.Calls(0).startDAQ, 1);
    EXPECT_TRUE(mgr.notes.empty());

    // One child leaves: the input still delivers trigger and analog data.
    ASSERT_EQ(in.DisconnectMe(b), 0);
    delete b;
    EXPECT_TRUE(mgr.notes.empty());
    EXPECT_EQ(dev.Calls(0).stopDAQ, 0);
    // The last leaves: the channel stops and the manager hears of it.
    ASSERT_EQ(in.DisconnectMe(a), 0);
    delete a;
    EXPECT_EQ(dev.Calls(0).stopDAQ, 1);
    EXPECT_EQ(mgr.Codes(), std::vector<int>({N::Connection}));
    EXPECT_FALSE(in.IsActive());
    EXPECT_EQ(in.DisconnectMe(a), -100);
}

TEST_F(InputConnectionTest, DeviceNameTravelsWithConnectionNotices) {
    std::vector<UnicodeString> names;
    HWND h = AllocateHWnd([&](HWND, UINT, WPARAM w, LPARAM l) -> LRESULT {
        if (static_cast<int>(w) == N::Connection) {
            auto* p = reinterpret_cast<VAZInputDevicePairT*>(l);
            EXPECT_EQ(p->first, &in);
            // The name is copied during the message, since the pair carries just a pointer to it.
            names.push_back(*p->second);
        }
        return 0;
    });
    in.SetManagerHandle(h);
    auto* a = new SinkModule;
    in.ConnectChildModule(a, kInt16Bit);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], UnicodeString("scripted-1234"));
    // Disconnected before the window goes, because stopping the channel sends another connection
    // notice to it.
    in.DisconnectAllChildModules();
    EXPECT_EQ(dev.Calls(0).stopDAQ, 1);
    DeallocateHWnd(h);
}

TEST_F(InputConnectionTest, WithoutDeviceEveryChildIsRefused) {
    VAZInput bare;
    SinkModule child;
    EXPECT_EQ(bare.ConnectChildModule(&child, kInt16Bit), -100);
    EXPECT_FALSE(bare.IsActive());
}

// In mode 1 the channel is started first and then the manager is asked. A negative answer undoes
// the start and refuses the child, and no connection notice is sent.
TEST_F(InputConnectionTest, SyncModeOneAsksTheManager) {
    in.SyncMode = 1;
    mgr.onChoose = [](VAZInput*) { return -1; };
    SinkModule refused;
    EXPECT_EQ(in.ConnectChildModule(&refused, kInt16Bit), -100);
    EXPECT_EQ(dev.Calls(0).startDAQ, 1);
    EXPECT_EQ(dev.Calls(0).stopDAQ, 1); // started for nothing: stopped again
    EXPECT_FALSE(in.IsActive());
    EXPECT_EQ(mgr.Codes(), std::vector<int>({N::ChooseSyncInput}));

    mgr.Clear();
    // The manager's answer is the result of SetSyncInput, called on the input from within the
    // message. The input must therefore cope with being called while its own connect is still
    // running.
    mgr.onChoose = [](VAZInput* input) { return input->SetSyncInput(nullptr, false); };
    auto* ok = new SinkModule;
    EXPECT_EQ(in.ConnectChildModule(ok, kInt16Bit), 0);
    EXPECT_TRUE(in.IsSynced());
    EXPECT_EQ(mgr.Codes(), std::vector<int>({N::ChooseSyncInput, N::Connection, N::UnderloadChanged,
                                             N::OverloadChanged}));
}

// With transfer method 1 a float request does not bring the trigger words along, so a second child
// can really extend the set. The running channel is not restarted and the level states are kept:
// only the connection notice goes out.
TEST_F(InputConnectionTest, ExtensionOfTheDeliveredDataSkipsTheLevelReset) {
    Device fdev;
    fdev.SetTransferMethod(1);
    VAZInput fin;
    BindInput(fin, fdev, 0, 10000.0, 10.0, mgr.hwnd);
    auto* analog = new SinkModule;
    ASSERT_EQ(fin.ConnectChildModule(analog, kFloatBit), 0);
    EXPECT_FALSE(fin.IsTriggerActive());
    mgr.Clear();
    auto* trigger = new SinkModule;
    ASSERT_EQ(fin.ConnectChildModule(trigger, kTriggerBit), 0);
    EXPECT_TRUE(fin.IsTriggerActive());
    EXPECT_EQ(fdev.Calls(0).startDAQ, 1);
    EXPECT_EQ(mgr.Codes(), std::vector<int>({N::Connection}));
    // The trigger child leaves: trigger and analog no longer both delivered.
    mgr.Clear();
    fin.DisconnectMe(trigger);
    delete trigger;
    EXPECT_EQ(mgr.Codes(), std::vector<int>({N::Connection}));
    // TearDown clears only the fixture's input, so this one empties its own list.
    fin.DisconnectAllChildModules();
    EXPECT_EQ(fdev.Calls(0).stopDAQ, 1);
}

// The end's departure leaves the filter without a reader, so the filter is dissolved too. The
// input above it survives, but having lost its last child it stops the channel.
TEST_F(InputConnectionTest, CascadeStopsAtTheInput) {
    auto* filter = new SinkModule(VAZModuleType::TVRHPIIR);
    auto* end = new SinkModule;
    ASSERT_EQ(in.ConnectChildModule(filter, kFloatBit), 0);
    ASSERT_EQ(filter->ConnectChildModule(end, kFloatBit), 0);
    EXPECT_EQ(end->DisconnectFromParent(), 0); // deletes the filter
    delete end;
    EXPECT_EQ(in.GetNumConnected(), 0u);
    EXPECT_FALSE(in.IsActive());
    EXPECT_EQ(dev.Calls(0).stopDAQ, 1);
}

// Odd rounds tear down from the input, even ones from the end, where the test deletes the end
// itself. Equal counts of 1000 show that each build starts the channel once and each teardown
// stops it once.
TEST_F(InputConnectionTest, BuildingAndTearingDownAThousandTimesLeavesNothing) {
    for (int i = 0; i < 1000; ++i) {
        auto* filter = new SinkModule(VAZModuleType::TVRHPIIR);
        auto* end = new SinkModule;
        ASSERT_EQ(in.ConnectChildModule(filter, kFloatBit), 0);
        ASSERT_EQ(filter->ConnectChildModule(end, kFloatBit), 0);
        if (i % 2)
            in.DisconnectAllChildModules();
        else {
            end->DisconnectFromParent();
            delete end;
        }
    }
    EXPECT_EQ(dev.Calls(0).startDAQ, 1000);
    EXPECT_EQ(dev.Calls(0).stopDAQ, 1000);
}

} // namespace
