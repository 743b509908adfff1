// The replay build's channel tree, requests and device removal on the
// replay devices: trigger nodes per device kind with their captions and
// order, the state filter, the channel resources, and what happens to the
// selected type and the timers when devices go.
#include "DaqTreeFixture.h"
#include "HVKCryptoBox.h"
#include "SRXReplay.h"
#include "ZDQ7Replay.h"
#include "ZDR5Replay.h"

#include <cstring>
#include <tuple>

namespace daqtree_test {
namespace {

using TextsT = std::vector<std::string>;
using ChannelNodeT = TForm_DAQManager::ChannelNodeT;

// A recorded trigger-input item: input number, then the name.
std::vector<std::uint8_t> TriggerItem(std::uint8_t number, const char* name) {
    // Eight header bytes come first: identifier in 0 and 1, length in 2 and 3, checksum in 4 to 7.
    // They stay zero until the payload is complete, because length and checksum depend on it.
    std::vector<std::uint8_t> item(8);
    item.push_back(number);
    // The + 1 takes the terminating zero along. "Door" gives 8 + 1 + 5 = 14 bytes; an empty name
    // gives 8 + 1 + 1 = 10 and is padded to 12 below.
    item.insert(item.end(), name, name + std::strlen(name) + 1);
    while (item.size() < 12)
        item.push_back(0);
    // Taken after the padding, and it counts the header too, so an item with an empty name records
    // 12.
    const auto length = static_cast<std::uint16_t>(item.size());
    item[0] = static_cast<std::uint8_t>(SRXReplay::ciTriggerInput & 0xFF);
    item[1] = static_cast<std::uint8_t>(SRXReplay::ciTriggerInput >> 8);
    item[2] = static_cast<std::uint8_t>(length & 0xFF);
    item[3] = static_cast<std::uint8_t>(length >> 8);
    // The checksum covers bytes 0 to 3 and then everything from byte 8 on, leaving out its own
    // four bytes. Identifier and length must therefore be in place before this line.
    std::uint32_t crc = HVKCryptoBox::CalculateCRC32(item.data(), 4);
    crc = HVKCryptoBox::UpdateCRC32(item.data() + 8, length - 8u, crc);
    // Low byte first, like the two fields before it: 0x11223344 would be stored as 44 33 22 11.
    for (int i = 0; i < 4; ++i)
        item[4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    return item;
}

class DaqReplayTreeTest : public DaqTreeFixture {
protected:
    int Edition() const override { return 2; }

    // Makes a device of kind D and hands it to the manager. The raw pointer is taken before the
    // move and does not own the device, so it is good only until the device is removed.
    template <class D> D* Add(const char* name, std::uint32_t code, std::uint32_t serial) {
        auto device = std::make_unique<D>(code);
        D* raw = device.get();
        raw->SetSN(serial);
        AddDevice(UnicodeString("key-") + name, std::move(device)).name = name;
        return raw;
    }
    // The entry is found under "path-" plus the key that Add passes in. For a name that was never
    // added or is already removed, at() throws instead of making an empty entry.
    DeviceInfo& Info(const char* name) {
        return Access::DeviceMap(*manager).at(UnicodeString("path-key-") + name);
    }
    // The cast is unchecked, so the node must be a channel node. A null node gives a null record.
    static ChannelNodeT* Record(TTreeNode* node) {
        return node ? static_cast<ChannelNodeT*>(node->Data()) : nullptr;
    }
    // R5 (the selected type), Q7 and the eight-channel unit whose channels
    // 0 to 3 go to trigger inputs 1, 1, 0 and none.
    void AddThree() {
        r5 = Add<ZDR5Replay>("R5 #21", 2, 21);
        q7 = Add<ZDQ7Replay>("Q7 #11", 3, 11);
        srx = Add<SRXReplay>("SRX #5", 8, 5);
        // The numbers count from 0 while the captions count from 1, so input 1 appears as "Trig2".
        // Channels 0 and 1 share that input on purpose, under different names.
        const std::uint8_t numbers[] = {1, 1, 0, SRXReplay::NoTrigger};
        const char* names[] = {"Door", "Lid", "", "Other"};
        for (unsigned char ch = 0; ch < 4; ++ch) {
            const auto item = TriggerItem(numbers[ch], names[ch]);
            ASSERT_EQ(srx->ApplyConfigData(ch, item.data(), item.size()), 0);
        }
        ASSERT_EQ(srx->GetTriggerAssignment(2), 0);
    }

    ZDR5Replay* r5 = nullptr;
    ZDQ7Replay* q7 = nullptr;
    SRXReplay* srx = nullptr;
};

TEST_F(DaqReplayTreeTest, TriggerNodesByDeviceKindWithTheirCaptionsAndOrder) {
    AddThree();
    // An empty input slot is passed over.
    Info("SRX #5").inputs.push_back(nullptr);
    // This only sets the button's state; the tree is expected to show it after the press that
    // follows.
    manager->SpeedButton_DigChannel->SetDown(true);
    Press(manager->SpeedButton_OnlineOnly);
    // The R5 gets no trigger nodes and the Q7 one per channel. On the SRX the nodes go by trigger
    // input, not by channel: Trig1 comes from channel 2 and stands before Trig2 from channel 0.
    // Trig2 carries the name "Door" of its first channel, and "Lid" from channel 1 does not
    // appear.
    EXPECT_EQ(Lines(),
              (TextsT{"Zondar R5 [3]",     "  R5 #21 [3]",   "    K1 () [1]",
                      "    K2 () [1]",     "Zondar Q7 [4]",  "  Q7 #11 [4]",
                      "    Sys1 [1]",      "    Sys2 [1]",   "    K1 () [1]",
                      "    K2 () [1]",     "Sontrel X [4]",  "  SRX #5 [4]",
                      "    Trig1 [1]",     "    Trig2 (Door) [1]", "    K1 () [1]",
                      "    K2 () [1]",     "    K3 () [1]",  "    K4 () [1]",
                      "    K5 () [1]",     "    K6 () [1]",  "    K7 () [1]",
                      "    K8 () [1]"}));

    // Each trigger input once, at its first channel; none for "no input".
    DeviceInfo& unit = Info("SRX #5");
    EXPECT_NE(DigitalNode(unit.inputs[0].get()), nullptr);
    EXPECT_EQ(DigitalNode(unit.inputs[1].get()), nullptr);
    EXPECT_NE(DigitalNode(unit.inputs[2].get()), nullptr);
    EXPECT_EQ(DigitalNode(unit.inputs[3].get()), nullptr);
    // Analog nodes are primary only on devices without trigger nodes.
    EXPECT_TRUE(Record(AnalogNode(Input(Info("R5 #21"), 0)))->LastNode);
    EXPECT_FALSE(Record(AnalogNode(Input(Info("Q7 #11"), 0)))->LastNode);
    EXPECT_FALSE(Record(AnalogNode(unit.inputs[0].get()))->LastNode);
    EXPECT_EQ(DigitalNode(Input(Info("R5 #21"), 0)), nullptr);

    // A state change of an input keeps the tree as it is.
    const std::size_t count = manager->TreeView_Devs->Items()->Count();
    for (const auto& input : unit.inputs)
        EXPECT_EQ(manager->UpdateInputNodes(input.get()), 0);
    EXPECT_EQ(manager->TreeView_Devs->Items()->Count(), count);

    manager->SpeedButton_DigChannel->SetDown(false);
    // The handler is called directly after the state is changed, and the trigger nodes must be
    // gone from the rebuilt tree.
    manager->SpeedButton_Click(manager->SpeedButton_DigChannel);
    EXPECT_EQ(FindNode("Sys1"), nullptr);
    EXPECT_EQ(FindNode("Trig1"), nullptr);
}

TEST_F(DaqReplayTreeTest, TriggerCaptionNamesTheInputOnlyOnTheEightChannelUnit) {
    AddThree();
    struct CaptionCase {
        VAZInput* input;
        const char* caption;
    };
    DeviceInfo& unit = Info("SRX #5");
    // The R5 input answers "Sys1" although the tree gives that device no trigger node, so the
    // caption does not depend on a node being there. Channel 7 never got a trigger item and reads
    // "Kein", just like channel 3, which was given NoTrigger.
    const CaptionCase cases[] = {
        {Input(Info("Q7 #11"), 1), "Sys2"},
        {Input(Info("R5 #21"), 0), "Sys1"},
        {unit.inputs[0].get(), "Trig2 (Door)"},
        {unit.inputs[3].get(), "Kein"},
        {unit.inputs[7].get(), "Kein"},
    };
    for (const CaptionCase& c : cases) {
        // A record on the stack is enough: the caption comes from the input and the Analog flag,
        // with no tree node involved.
        ChannelNodeT record;
        record.Input = c.input;
        record.Analog = false;
        EXPECT_EQ(manager->ChannelCaption(&record).ToUtf8(), c.caption);
    }
    // A default record has no input set, and the caption must then be empty rather than a made-up
    // number.
    ChannelNodeT none;
    EXPECT_TRUE(manager->ChannelCaption(&none).IsEmpty());
}

TEST_F(DaqReplayTreeTest, ActiveOnlyLeavesOutDevicesWithoutActiveChannels) {
    AddThree();
    VAZInput* active = Input(Info("R5 #21"), 1);
    SetActive(active);
    Press(manager->SpeedButton_ActiveOnly);
    // The type rows stay even when nothing is left below them; only device and channel rows are
    // filtered. K1 of the R5 goes as well, since only K2 was set active.
    EXPECT_EQ(Lines(), (TextsT{"Zondar R5 [3]", "  R5 #21 [3]", "    K2 () [2]", "Zondar Q7 [4]",
                              "Sontrel X [4]"}));
    // A filtered device must hold no pointer to a node of the earlier tree; the lookups below ask
    // the same for its channels.
    EXPECT_EQ(Info("Q7 #11").treeNode, nullptr);
    for (const char* name : {"Q7 #11", "SRX #5"})
        for (const auto& input : Info(name).inputs) {
            EXPECT_EQ(AnalogNode(input.get()), nullptr);
            EXPECT_EQ(DigitalNode(input.get()), nullptr);
        }
}

TEST_F(DaqReplayTreeTest, ChannelResourcesFollowTypeSerialChannelAndKind) {
    // Added in the order 11, 21, 4 so that the order of adding cannot pass for the expected one.
    // The keys would not give it either: as text, "R5 #21" sorts before "R5 #4", while the list
    // must have serial 4 before 21.
    q7 = Add<ZDQ7Replay>("Q7 #11", 3, 11);
    r5 = Add<ZDR5Replay>("R5 #21", 2, 21);
    Add<ZDR5Replay>("R5 #4", 2, 4);
    // Empty slots give no entries.
    Info("Q7 #11").inputs.push_back(nullptr);
    ChannelRessourceListT list;
    manager->FillChannelResources(list);

    std::vector<std::tuple<int, int, int>> keys;
    std::vector<VAZInput*> inputs;
    for (const ChannelRessourceT& e : list) {
        keys.emplace_back(e.Serial, e.Channel, e.InputType);
        inputs.push_back(e.Input);
        // Each channel has two entries, type 0 named by its channel ID and type 2 by its trigger
        // ID.
        EXPECT_EQ(e.FullName, e.InputType == 0 ? e.Input->GetChannelID() : e.Input->GetDChannelID());
    }
    // Three devices with two channels and two entries each make 12; the empty slot adds none. The
    // R5 units come first because their type, 2, is below the Q7's 3.
    const std::vector<std::tuple<int, int, int>> expected = {
        {4, 0, 0},  {4, 0, 2},  {4, 1, 0},  {4, 1, 2},  {21, 0, 0}, {21, 0, 2},
        {21, 1, 0}, {21, 1, 2}, {11, 0, 0}, {11, 0, 2}, {11, 1, 0}, {11, 1, 2}};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(inputs.front(), Input(Info("R5 #4"), 0));
    EXPECT_EQ(inputs.back(), Input(Info("Q7 #11"), 1));
    // The device type is not part of the compared tuples, so its rising order is checked here.
    EXPECT_LT(list.front().DevType, list.back().DevType);
}

TEST_F(DaqReplayTreeTest, RequestsAnsweredByTheReplayWindow) {
    AddThree();
    VAZInput* input = Input(Info("Q7 #11"), 0);
    struct RequestCase {
        int code;
        LRESULT result;
        bool forwarded;
    };
    // A forwarded code reaches the input unchanged and answers 0. Other codes answer -107 and must
    // not be passed on.
    const RequestCase cases[] = {
        {301, 0, true}, {312, 0, true}, {315, 0, true}, {316, -107, false}, {5000, -107, false},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.code);
        // Emptied for each case, so the size checked below counts only what this code sent.
        host.SentToInput.clear();
        EXPECT_EQ(manager->HandleRequest(static_cast<WPARAM>(c.code),
                                         reinterpret_cast<LPARAM>(input)),
                  c.result);
        ASSERT_EQ(host.SentToInput.size(), c.forwarded ? 1u : 0u);
        if (c.forwarded) {
            EXPECT_EQ(host.SentToInput[0].Code, c.code);
            EXPECT_EQ(host.SentToInput[0].Input, input);
        }
    }
    // A sync request is answered without a partner.
    UnicodeString name = "key-Q7 #11";
    // Request 4 takes the address of a pair, not of an input as the codes above do. The pair is
    // given the address of the name, so both locals have to live through the call.
    VAZInputDevicePairT pair(input, &name);
    EXPECT_EQ(manager->HandleRequest(4, reinterpret_cast<LPARAM>(&pair)), 0);
    EXPECT_TRUE(input->IsSynced());
}

TEST_F(DaqReplayTreeTest, RemovingDevicesMovesTheSelectedTypeAndStopsTheTimers) {
    AddThree();
    ASSERT_EQ(manager->GetFamilyType(), 2);
    // Both timers are switched on by hand, so finding them off at the end can only come from the
    // removals.
    manager->Timer1->SetEnabled(true);
    manager->Timer2->SetEnabled(true);

    // The state expected after each removal. The rows build on each other and cannot be reordered:
    // without the R5 the selection moves to type 3, the first device left in key order, and
    // without the Q7 to type 8. After the last removal the type stays 8, as there is nothing to
    // move to, and only then do the timers stop.
    struct RemovalCase {
        const char* name;
        int familyType;
        int familyRow;
        bool timersOn;
    };
    // Keys in order: Q7, R5, SRX.
    const RemovalCase cases[] = {
        {"R5 #21", 3, 1, true},
        {"Q7 #11", 8, 6, true},
        {"SRX #5", 8, 6, false},
    };
    for (const RemovalCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(manager->OnDeviceRemoved(UnicodeString("path-key-") + c.name), 0);
        EXPECT_EQ(manager->GetFamilyType(), c.familyType);
        EXPECT_EQ(manager->GetFamilyRow(), c.familyRow);
        EXPECT_EQ(manager->Timer1->Enabled(), c.timersOn);
        EXPECT_EQ(manager->Timer2->Enabled(), c.timersOn);
    }
    // Three removals but one reset, so the load is not reset for each device that goes.
    EXPECT_EQ(host.ResetLoadCount, 1);
    EXPECT_TRUE(manager->GetInputList().empty());
    EXPECT_EQ(Lines(), TextsT{});
    // The key is already gone, so a second removal is refused with -100 and not silently accepted.
    EXPECT_EQ(manager->OnDeviceRemoved("path-key-R5 #21"), -100);
    // No device list: nothing went offline.
    EXPECT_TRUE(manager->GetKnownDevices().empty());
}

TEST_F(DaqReplayTreeTest, StartKeepsNoDeviceListAndOpensNothing) {
    EXPECT_EQ(manager->GetDeviceList(), nullptr);
    EXPECT_TRUE(manager->SpeedButton_DigChannel->Visible());
    // The started flag is cleared by hand to get the state before the start. Filling the tree is
    // then refused with -105 until StartDevices sets the flag, and afterwards it succeeds even
    // with no devices.
    Access::Started(*manager) = false;
    EXPECT_EQ(manager->FillDeviceTree(), -105);
    EXPECT_EQ(manager->StartDevices(), 0);
    EXPECT_TRUE(manager->IsStarted());
    EXPECT_EQ(manager->GetDeviceCount(), 0);
    EXPECT_EQ(manager->FillDeviceTree(), 0);
    EXPECT_EQ(Lines(), TextsT{});
}

} // namespace
} // namespace daqtree_test
