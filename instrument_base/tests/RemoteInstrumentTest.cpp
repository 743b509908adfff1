// Remote windows of an instrument and the placement of instrument windows.
#include "TestInstrumentWindow.h"

#include "Clock.h"

#include <gtest/gtest.h>

#include <vector>

using namespace fundel_window_test;

namespace {

class RemoteInstrumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = new TestManager;
        manager->factory = [this](unsigned type) { return Make(type); };
    }
    void TearDown() override { delete manager; }

    // A new instance of the type, numbered as the manager numbers them.
    TestInstrument* Make(unsigned type) {
        auto* instrument = new TestInstrument(manager);
        instrument->VirtF(102, &type);
        int n = 0;
        for (TComInstrument* i : manager->instruments)
            n += i->InternalF(201, nullptr) == static_cast<int>(type) ? 1 : 0;
        ++n;
        instrument->VirtF(106, &n);
        return instrument;
    }
    TestInstrument* Add(unsigned type) {
        TestInstrument* instrument = Make(type);
        manager->instruments.push_back(instrument);
        return instrument;
    }
    // Creates a remote window of the type for main, as an instrument does.
    TestInstrument* Remote(TestInstrument* main, unsigned type) {
        auto* window = static_cast<TestInstrument*>(main->RemoteInstruments->CreateRI(type));
        if (window) {
            main->RemoteInstruments->AddRI(type, window);
            window->SetMI(main);
        }
        return window;
    }

    ScopedManualClock clock;
    TestManager* manager = nullptr;
};

TEST_F(RemoteInstrumentTest, CreationHoldsTheAcquisitionTick) {
    TestInstrument* main = Add(300);
    manager->requests.clear();
    TestInstrument* window = Remote(main, 410);
    ASSERT_NE(window, nullptr);
    // Between the hold and the release the new window's constructor asks
    // its own two requests.
    ASSERT_EQ(manager->requests.size(), 3u + 2u);
    EXPECT_EQ(manager->requests[0].code, InstrumentRequest::HoldTick);
    EXPECT_EQ(manager->requests[0].arg, 1);
    EXPECT_EQ(manager->requests[1].code, InstrumentRequest::CreateOfType);
    EXPECT_EQ(manager->requests[1].arg, 410);
    EXPECT_EQ(manager->requests[4].code, InstrumentRequest::HoldTick);
    EXPECT_EQ(manager->requests[4].arg, 0);
    EXPECT_EQ(window->MainInstrument, main);
    EXPECT_EQ(window->SetMI(main), -105);
    EXPECT_EQ(window->Caption(), UnicodeString("Fennic® Pro 2.1 (1) <- RC:Oskel® 2.1 (1)"));

    manager->factory = nullptr;
    EXPECT_EQ(main->RemoteInstruments->CreateRI(410), nullptr);
}

TEST_F(RemoteInstrumentTest, WindowsAreListedPerTypeInOrder) {
    TestInstrument* main = Add(300);
    RemoteInstrumentManagerT& ri = *main->RemoteInstruments;
    EXPECT_EQ(ri.GetFirstRI(), nullptr);
    TestInstrument* a = Remote(main, 400);
    TestInstrument* b = Remote(main, 410);
    TestInstrument* c = Remote(main, 400);
    EXPECT_EQ(ri.GetNumRIsOfType(400), 2);
    EXPECT_EQ(ri.GetRI(400, 0), a);
    EXPECT_EQ(ri.GetRI(400, 1), c);
    EXPECT_EQ(ri.GetRI(400, 2), nullptr);
    EXPECT_EQ(ri.GetRI(400, -1), nullptr);
    EXPECT_EQ(ri.GetRI(500, 0), nullptr);
    EXPECT_EQ(ri.GetFirstRI(), a);

    // Commands reach every remote window, types ascending.
    for (TestInstrument* w : {a, b, c})
        w->log.clear();
    ri.SendMessageToRIs(410, nullptr);
    for (TestInstrument* w : {a, b, c})
        EXPECT_EQ(w->log, std::vector<std::string>{"Init"});

    ri.RemoveRI(400, a);
    ri.RemoveRI(400, a); // not there any more: nothing
    ri.RemoveRI(400, c);
    EXPECT_EQ(ri.GetNumRIsOfType(400), 0);
    EXPECT_EQ(ri.GetFirstRI(), b);
    // The windows stay the manager's; they just left the list.
    a->UnSetMI();
    c->UnSetMI();
}

TEST_F(RemoteInstrumentTest, RemoteWindowsAreSavedAndFoundAgain) {
    TestInstrument* main = Add(310);
    Remote(main, 300);
    Remote(main, 400);
    Remote(main, 300);
    TStringList list;
    main->GetConfiguration(&list);
    std::vector<UnicodeString> lines = Lines(list);
    lines.erase(lines.begin(), lines.begin() + 11);
    EXPECT_EQ(lines, (std::vector<UnicodeString>{"RI_Type_0=300", "RI_Index_0=1", "RI_Type_1=300",
                                                 "RI_Index_1=2", "RI_Type_2=400", "RI_Index_2=1",
                                                 "NumRI=3"}));

    // A restored main instrument finds the windows the manager already made;
    // pairs without a window, incomplete pairs and repeats are skipped.
    manager->instruments.erase(manager->instruments.begin());
    std::vector<TComInstrument*> existing = manager->instruments;
    for (TComInstrument* w : existing)
        static_cast<TestInstrument*>(w)->UnSetMI();
    TestInstrument* restored = Add(310);
    TStringList saved;
    for (const char* line : {"NumRI=6", "RI_Type_0=400", "RI_Index_0=1", "RI_Type_1=300",
                             "RI_Index_1=2", "RI_Type_2=300", "RI_Index_2=5", "RI_Type_3=300",
                             "RI_Type_4=400", "RI_Index_4=1", "RI_Type_5=300", "RI_Index_5=1"})
        saved.Add(line);
    ConfigIOT config(&saved);
    restored->SetConfiguration(&config, 1);
    EXPECT_EQ(restored->RemoteInstruments->GetFirstRI(), nullptr); // only pass 2 restores them
    restored->SetConfiguration(&config, 2);
    RemoteInstrumentManagerT& ri = *restored->RemoteInstruments;
    EXPECT_EQ(ri.GetNumRIsOfType(400), 1);
    ASSERT_EQ(ri.GetNumRIsOfType(300), 2);
    EXPECT_EQ(ri.GetRI(300, 0), manager->Instance(300, 2));
    EXPECT_EQ(ri.GetRI(300, 1), manager->Instance(300, 1));
    for (TComInstrument* w : existing)
        EXPECT_EQ(static_cast<TestInstrument*>(w)->MainInstrument, restored);

    // The old main still lists them, but they serve another main now: it
    // does not free them.
    delete main;
    EXPECT_EQ(ri.GetNumRIsOfType(300), 2);
    EXPECT_EQ(manager->Count(InstrumentRequest::Remove), 0);
}

TEST_F(RemoteInstrumentTest, ACountBeyondTheSavedPairsRestoresNoWindow) {
    Add(300);
    // The pair at index 2 is one a count of 3 would reach, but three pairs
    // cannot fit in the two lines that follow: the section is damaged
    // (2147483647 looped for ever).
    for (const char* count : {"NumRI=3", "NumRI=20000", "NumRI=-1"}) {
        TestInstrument* restored = Add(310);
        TStringList saved;
        for (const char* line : {count, "RI_Type_2=300", "RI_Index_2=1"})
            saved.Add(line);
        ConfigIOT config(&saved);
        restored->SetConfiguration(&config, 2);
        EXPECT_EQ(restored->RemoteInstruments->GetFirstRI(), nullptr) << count;
    }
    // The same pair under a count the lines can hold is restored.
    TestInstrument* restored = Add(310);
    TStringList saved;
    for (const char* line : {"NumRI=2", "RI_Type_1=300", "RI_Index_1=1"})
        saved.Add(line);
    ConfigIOT config(&saved);
    restored->SetConfiguration(&config, 2);
    EXPECT_EQ(restored->RemoteInstruments->GetFirstRI(), manager->Instance(300, 1));
}

TEST_F(RemoteInstrumentTest, DestroyingTheMainRemovesAndFreesItsWindowsEvenWhenRemoteControlled) {
    TestInstrument* main = Add(300);
    TestInstrument* a = Remote(main, 400);
    TestInstrument* b = Remote(main, 410);
    char memory[8] = {};
    for (TestInstrument* w : {main, a, b})
        w->VirtF(109, memory);
    // The user cannot close a remote window while remote-controlled.
    a->Close();
    ProcessMessages();
    EXPECT_EQ(manager->Count(InstrumentRequest::Remove), 0);

    manager->requests.clear();
    const int components = manager->ComponentCount();
    std::erase(manager->instruments, main);
    delete main;
    EXPECT_EQ(manager->Count(InstrumentRequest::Remove), 2);
    EXPECT_TRUE(manager->instruments.empty());
    EXPECT_EQ(manager->ComponentCount(), components - 3);
}

TEST_F(RemoteInstrumentTest, RemoteWindowClosedByTheUserLeavesItsMain) {
    TestInstrument* main = Add(300);
    TestInstrument* a = Remote(main, 400);
    Remote(main, 400);
    a->Close();
    EXPECT_EQ(manager->Count(InstrumentRequest::Remove), 1);
    ProcessMessages(); // the window frees itself
    EXPECT_EQ(main->RemoteInstruments->GetNumRIsOfType(400), 1);
    EXPECT_NE(main->RemoteInstruments->GetFirstRI(), a);

    // Closing them all goes through the same path.
    main->RemoteInstruments->CloseRIs();
    ProcessMessages();
    EXPECT_EQ(main->RemoteInstruments->GetFirstRI(), nullptr);
    EXPECT_EQ(manager->instruments, std::vector<TComInstrument*>{main});
}

TEST_F(RemoteInstrumentTest, WindowClosingWhenItsMainGoesIsFreedOnceAndAnnouncedOnce) {
    TestInstrument* main = Add(300);
    TestInstrument* a = Remote(main, 400);
    a->Close(); // request 2 sent, the window waits for the loop to free it
    std::erase(manager->instruments, main);
    delete main;
    EXPECT_EQ(manager->Count(InstrumentRequest::Remove), 1);
    ProcessMessages(); // the pending release finds nothing left to free
    EXPECT_EQ(manager->ComponentCount(), 0);
}

TEST_F(RemoteInstrumentTest, MainInstrumentCannotBeItsOwnRemote) {
    TestInstrument* a = Add(300);
    TestInstrument* b = Add(400);
    EXPECT_EQ(a->SetMI(a), -100);
    ASSERT_EQ(b->SetMI(a), 0);
    EXPECT_EQ(a->SetMI(b), -100);
    EXPECT_EQ(a->SetMI(nullptr), -100);
    EXPECT_EQ(b->UnSetMI(), 0);
    EXPECT_EQ(b->MainInstrument, nullptr);
}

class DockingTest : public RemoteInstrumentTest {
protected:
    void SetUp() override {
        RemoteInstrumentTest::SetUp();
        Screen->SetSize(1920, 1080);
    }
};

TEST_F(DockingTest, MovedWindowSnapsToTheFirstNearWindow) {
    struct Case {
        const char* what;
        TRect other; // left, top, right, bottom
        TRect moved;
        int left, top; // expected
    } cases[] = {
        {"right of the other, tops near", {100, 100, 400, 300}, {430, 110, 730, 310}, 400, 100},
        {"60 pixels from everything", {100, 100, 400, 300}, {460, 360, 760, 560}, 460, 360},
        {"left of the other, bottoms near", {500, 100, 800, 300}, {180, 120, 480, 320}, 200, 100},
        {"right of, moved top near other bottom",
         {100, 100, 400, 300},
         {420, 280, 720, 480},
         400,
         300},
        {"below, lefts near", {100, 100, 400, 300}, {120, 320, 420, 520}, 100, 300},
        {"above, rights near", {100, 300, 400, 500}, {90, 60, 390, 260}, 100, 100},
        {"below-left corner", {400, 100, 700, 300}, {110, 330, 410, 530}, 100, 300},
        {"kept on the desktop", {10, 10, 310, 210}, {-280, 15, 20, 215}, 0, 10},
        {"49 pixels still near", {100, 100, 400, 300}, {449, 100, 749, 300}, 400, 100},
        {"50 pixels no longer", {100, 100, 400, 300}, {450, 100, 750, 300}, 450, 100},
    };
    for (const Case& c : cases) {
        TestInstrument* other = Add(300);
        TestInstrument* moved = Add(400);
        other->SetBoundsRect(c.other);
        moved->SetBoundsRect(c.moved);
        moved->SetForms({moved, other});
        EXPECT_EQ(moved->DockToInstrument(), 0);
        EXPECT_EQ(moved->Left(), c.left) << c.what;
        EXPECT_EQ(moved->Top(), c.top) << c.what;
        EXPECT_EQ(moved->Width(), 300) << c.what;
        std::erase(manager->instruments, other);
        std::erase(manager->instruments, moved);
        delete other;
        delete moved;
    }
}

TEST_F(DockingTest, AlignmentNextToAnotherWindow) {
    TestInstrument* self = Add(400);
    TestInstrument* other = Add(300);
    self->SetBounds(0, 0, 300, 200);

    other->SetBounds(100, 50, 200, 100);
    self->AlignToInstrument(other);
    EXPECT_EQ(self->Left(), 300);
    EXPECT_EQ(self->Top(), 50);
    // At the right edge of the desktop the window stays flush with it.
    other->SetBounds(1700, 70, 200, 100);
    self->AlignToInstrument(other);
    EXPECT_EQ(self->Left(), 1620);
    EXPECT_EQ(self->Top(), 70);

    // The remote side goes to the left when there is room.
    other->SetBounds(500, 40, 200, 100);
    self->AlignToRemoteInstrument(other);
    EXPECT_EQ(self->Left(), 200);
    EXPECT_EQ(self->Top(), 40);
    other->SetBounds(100, 90, 200, 100);
    self->AlignToRemoteInstrument(other);
    EXPECT_EQ(self->Left(), 200);
    EXPECT_EQ(self->Top(), 90);
    EXPECT_EQ(self->AlignToRemoteInstrument(nullptr), -100);
}

} // namespace
