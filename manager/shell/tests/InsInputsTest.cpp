// The instrument types' input lists following the channel manager's front
// ends: refilled on every opening and removal, instruments on inputs that
// went away closed, the tree rebuilt only while the manager is ready.
#include "InsManagerFixture.h"

namespace insmanager_test {
namespace {

using Inputs = std::vector<VAZInput*>;

class InsInputsTest : public InsManagerTest {
protected:
    TComInstrument* CreateOn(std::uint32_t number, VAZInput* input) {
        TStringList settings;
        settings.Add("IDNr=" + IntToStr(static_cast<int>(number)));
        settings.Add("Input 0=" + input->GetChannelID());
        return Create(number, &settings);
    }
    int TreeCount() { return manager->TreeView_Ins->Items()->Count(); }
};

TEST_F(InsInputsTest, AnOpeningGivesEveryTypeEveryInputInTheChannelManagersOrder) {
    ScanTestPlugin();
    TComInstrument* window = Create(410);
    control->Events.clear();

    manager->OnChannelInputsChanged({A2(), A1()}, {});

    for (std::uint32_t number : {410u, 450u}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(Type(number).AnalogInputs, (Inputs{A2(), A1()}));
        EXPECT_EQ(Type(number).DigitalInputs, (Inputs{A2(), A1()}));
        EXPECT_TRUE(Type(number).RemovedInputs.empty());
    }
    EXPECT_EQ(Codes(window), (std::vector<int>{112, 114, 106}));
    EXPECT_EQ(Details(window, 112), (std::vector<std::string>{"2"}));
    EXPECT_EQ(Details(window, 114), (std::vector<std::string>{"2"}));
    // Both types are online now, so the default filter shows both.
    EXPECT_EQ(TreeCount(), 2);
}

TEST_F(InsInputsTest, ARemovalClosesTheInstrumentsOnItsInputsInEveryType) {
    ScanTestPlugin();
    manager->OnChannelInputsChanged({A1(), A2()}, {});
    TComInstrument* kept = CreateOn(410, A1());
    CreateOn(410, A2());
    TComInstrument* kept2 = CreateOn(410, A1());
    CreateOn(450, A2());
    ASSERT_EQ(control->Alive, 4);
    control->Events.clear();

    // A caller that still lists the removed input must not keep it offered.
    manager->OnChannelInputsChanged({A1(), A2()}, {A2()});

    EXPECT_EQ(Instances(410), (std::vector<TComInstrument*>{kept, kept2}));
    EXPECT_TRUE(Instances(450).empty());
    EXPECT_EQ(control->Alive, 2);
    for (std::uint32_t number : {410u, 450u}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(Type(number).AnalogInputs, Inputs{A1()});
        EXPECT_EQ(Type(number).DigitalInputs, Inputs{A1()});
        EXPECT_TRUE(Type(number).RemovedInputs.empty());
    }
    EXPECT_EQ(Details(kept, 112), (std::vector<std::string>{"1"}));
    EXPECT_EQ(Details(kept2, 106), (std::vector<std::string>{"2"}));

    // The last front end goes: nothing is left to measure on or to show.
    manager->OnChannelInputsChanged({}, {A1()});
    EXPECT_EQ(control->Alive, 0);
    EXPECT_TRUE(Type(410).AnalogInputs.empty());
    EXPECT_TRUE(Type(410).DigitalInputs.empty());
    EXPECT_EQ(TreeCount(), 0);
}

TEST_F(InsInputsTest, TheTreeIsRebuiltOnlyWhileTheManagerIsReady) {
    ScanTestPlugin();
    manager->OnChannelInputsChanged({A1(), A2()}, {});
    ASSERT_EQ(TreeCount(), 2);
    ASSERT_NE(Create(410), nullptr);

    // The channel manager's shut-down clears the ready flag first.
    manager->Scanned = false;
    manager->OnChannelInputsChanged({}, {A1(), A2()});
    EXPECT_EQ(TreeCount(), 2);
    EXPECT_TRUE(Type(410).AnalogInputs.empty());
    // The lists still follow, and the instruments still close.
    EXPECT_EQ(control->Alive, 0);
}

} // namespace
} // namespace insmanager_test
