// The replay build's instrument manager: its answers to the instruments'
// requests and the digital input lists built from the replayed units'
// trigger inputs.
#include "InsManagerFixture.h"

#include "HVKCryptoBox.h"
#include "SRXReplay.h"
#include "Sensor.h"

#include <cstring>

namespace insmanager_test {
namespace {

constexpr unsigned char NoTrigger = 255;

// A unit's trigger input item for one channel, with its CRC-32.
std::vector<std::uint8_t> TriggerItem(unsigned char number) {
    std::vector<std::uint8_t> item(12, 0);
    item[0] = 0x1B;
    item[1] = 0x80;
    item[2] = 12;
    item[8] = number;
    // The checksum runs over bytes 0 to 3 and is then continued over bytes 8 to 11, leaving out
    // its own field at 4 to 7. The trigger number must therefore be in byte 8 before this line.
    const std::uint32_t crc = HVKCryptoBox::UpdateCRC32(item.data() + 8, 4,
                                                        HVKCryptoBox::CalculateCRC32(item.data(), 4));
    std::memcpy(item.data() + 4, &crc, 4);
    return item;
}

class InstrumentsReplayTest : public InsManagerTest {
protected:
    void SetUp() override {
        InsManagerTest::SetUp();
        host.edition = 2;
    }

    // An input on channel ch of the unit, assigned to the trigger input.
    VAZInput* UnitInput(SRXReplay& unit, unsigned char ch, unsigned char trigger) {
        // The assignment is made through the unit's configuration data rather than set directly,
        // and is read back to make sure that the unit accepted the item, checksum included.
        const std::vector<std::uint8_t> item = TriggerItem(trigger);
        EXPECT_EQ(unit.ApplyConfigData(ch, item.data(), item.size()), 0);
        EXPECT_EQ(unit.GetTriggerAssignment(ch), trigger);
        auto input = std::make_unique<VAZInput>();
        input->SetDevice(&unit);
        input->SetChannel(ch);
        unitInputs.push_back(std::move(input));
        // The vector owns the input through a unique_ptr, so this pointer stays valid when later
        // calls make the vector grow.
        return unitInputs.back().get();
    }

    SRXReplay unit{8};
    SRXReplay second{8};
    // Declared after the two units, so the inputs are destroyed before the devices they point to.
    std::vector<std::unique_ptr<VAZInput>> unitInputs;
};

TEST_F(InstrumentsReplayTest, DigitalInputsFollowTheUnitsTriggerInputs) {
    ScanTestPlugin();
    VAZInput* none0 = UnitInput(unit, 0, NoTrigger);
    VAZInput* none1 = UnitInput(unit, 1, NoTrigger);
    // Trigger number 32 counts like no trigger when the list is built: in the first case this
    // channel adds no entry of its own.
    VAZInput* beyond = UnitInput(unit, 2, 32);
    VAZInput* t3 = UnitInput(unit, 3, 3);
    VAZInput* t1 = UnitInput(unit, 4, 1);
    VAZInput* t1again = UnitInput(unit, 5, 1);
    VAZInput* t0 = UnitInput(unit, 6, 0);

    struct Case {
        const char* what;
        std::vector<VAZInput*> channels;
        std::vector<VAZInput*> digital;
    } cases[] = {
        {"no trigger inputs: the first channel", {none0, none1, beyond}, {none0}},
        {"one entry per trigger input", {t1, t1again}, {t1}},
        {"ordered by trigger number", {t3, t1}, {t1, t3}},
        {"ordered, with channels without trigger", {none0, t3, t0, t1again, t1}, {t0, t1again, t3}},
        {"other devices as they are", {A1(), t3, A2()}, {A1(), t3, A2()}},
        {"no channels, no entries", {}, {}},
    };
    // In the fourth case the channels have the triggers none, 3, 0, 1 and 1. The channel without
    // trigger drops out, the first channel met for trigger 1 stands for it, and sorting by number
    // gives t0, t1again, t3.
    for (const Case& c : cases) {
        InstrumentDataT& type = Type(410);
        type.AnalogInputs = c.channels;
        // The old content must be replaced, not added to; a leftover A2 would show in the
        // comparison.
        type.DigitalInputs = {A2()};
        manager->BuildDigitalInputList(type);
        EXPECT_EQ(type.DigitalInputs, c.digital) << c.what;
    }
    EXPECT_EQ(none0->GetDChannelID(), UnicodeString("Kein"));
}

// The two inputs sit on channel 0 of different units with the triggers 2 and 0. Reading both from
// one unit's table would give a wrong order or lose an entry.
TEST_F(InstrumentsReplayTest, RefreshSendsEveryTypeItsRebuiltList) {
    ScanTestPlugin();
    VAZInput* t2 = UnitInput(unit, 0, 2);
    VAZInput* t0 = UnitInput(second, 0, 0);
    Type(410).AnalogInputs = {t2, t0};
    Type(450).AnalogInputs = {A1()};
    TComInstrument* a = Create(410);
    TComInstrument* b = Create(450);
    // Creating an instrument already sends commands. The counts taken here let the test prove that
    // the refresh adds exactly one, code 114, to each instrument.
    const std::size_t before410 = Codes(a).size();
    const std::size_t before450 = Codes(b).size();

    EXPECT_EQ(manager->RefreshDigitalInputs(), 0);
    // The second unit's trigger 0 is looked up in its own table.
    EXPECT_EQ(Type(410).DigitalInputs, (std::vector<VAZInput*>{t0, t2}));
    EXPECT_EQ(Type(450).DigitalInputs, (std::vector<VAZInput*>{A1()}));
    ASSERT_EQ(Codes(a).size(), before410 + 1);
    EXPECT_EQ(Codes(a).back(), 114);
    ASSERT_EQ(Codes(b).size(), before450 + 1);
    EXPECT_EQ(Codes(b).back(), 114);
}

TEST_F(InstrumentsReplayTest, ChangedChannelInputsRebuildTheDigitalLists) {
    ScanTestPlugin();
    VAZInput* t5 = UnitInput(unit, 0, 5);
    VAZInput* t5again = UnitInput(unit, 1, 5);
    // The first list becomes the channel list as it is, both entries included, while the digital
    // list built from it keeps one entry for the shared trigger 5.
    manager->OnChannelInputsChanged({t5, t5again}, {});
    EXPECT_EQ(Type(410).AnalogInputs, (std::vector<VAZInput*>{t5, t5again}));
    EXPECT_EQ(Type(410).DigitalInputs, (std::vector<VAZInput*>{t5}));
}

TEST_F(InstrumentsReplayTest, RequestsAnsweredByTheReplayBuild) {
    ScanTestPlugin();
    host.fileVars = {"Var"};
    unsigned number410 = 410;
    unsigned number450 = 450;
    unsigned unknown = 999;
    // The requests hold pointers to the local type numbers and inputs, which must live until the
    // loop below has run. A2 is in the list of 450, A1 only in that of 410.
    TForm_InsManager::TypeListsRequestT inBoth{A2(), &number450};
    TForm_InsManager::TypeListsRequestT notInType{A1(), &number450};
    TForm_InsManager::TypeListsRequestT inFirst{A1(), &number410};
    TForm_InsManager::TypeListsRequestT noType{A1(), &unknown};
    TForm_InsManager::TypeListsRequestT noNumber{A1(), nullptr};
    Sensor sensor;

    struct Case {
        const char* what;
        WPARAM code;
        LPARAM arg;
        LRESULT result;
    } cases[] = {
        {"edition", 11, 0, 2},
        {"calibration refused", 15, P(&sensor), 1},
        {"calibration refused without sensor", 15, 0, 1},
        {"type list holds the input", 6, P(&inBoth), 1},
        {"type list holds the input (first type)", 6, P(&inFirst), 1},
        {"type list lacks the input", 6, P(&notInType), 0},
        {"unknown type", 6, P(&noType), 0},
        {"no software number", 6, P(&noNumber), 0},
        {"no request", 6, 0, 0},
        {"output use is not answered", 17, 0, -107},
        {"file variables without list", 24, 0, -100},
        {"password without text", 1011, 0, 0},
        {"unlisted code", 7, 0, -107},
        {"unlisted code", 999, 0, -107},
        {"instrument of an unknown type", 23, 4711, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Request(c.code, c.arg), c.result) << c.what;
    // The password request without text was among the cases. It is answered with 0 and the
    // password is empty afterwards, which has to be checked before a real text is sent.
    EXPECT_EQ(host.password, AnsiString());

    const char* text = "geheim";
    EXPECT_EQ(Request(1011, P(text)), 0);
    EXPECT_EQ(host.password, AnsiString("geheim"));
}

TEST_F(InstrumentsReplayTest, SensorRequestSavesConnectsAndTellsTheInputsInstruments) {
    ScanTestPlugin();
    // A failing save makes the difference visible: the request must still answer 0 and go on to
    // the instruments.
    host.saveResult = -5;
    TComInstrument* on410 = Create(410);
    TComInstrument* on450 = Create(450);

    // Without a sensor only the save runs; its result is not passed on.
    EXPECT_EQ(Request(0, 0), 0);
    EXPECT_EQ(host.saves, 1);

    Sensor sensor;
    A1()->ConnectSensor(&sensor);
    // Taken after both instruments exist, so that any command the request sends to 450 would
    // change the count.
    const std::size_t before450 = Codes(on450).size();
    EXPECT_EQ(Request(0, P(&sensor)), 0);
    EXPECT_EQ(host.saves, 2);
    EXPECT_EQ(A1()->GetSensor(), &sensor);
    // A1 is in the channel list of 410 only.
    const std::vector<int> codes = Codes(on410);
    EXPECT_NE(std::find(codes.begin(), codes.end(), 304), codes.end());
    EXPECT_EQ(Codes(on450).size(), before450);
    // The sensor is a local object, so the input has to let go of it before the test ends.
    A1()->DisconnectSensor();
}

} // namespace
} // namespace insmanager_test
