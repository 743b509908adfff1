/*
 * Exercises component ownership, naming, parenting, layout, window handles, timers and drag and
 * drop through small trees that each test builds and then reads back. Ownership comes from the
 * constructor argument and parenting from SetParent; the two are separate, and tests often set
 * just one of them to show which relation deletes or places a control. Children are mostly
 * allocated with new, because their owner or parent deletes them. The layout tests compare edge
 * coordinates, right and bottom included, not widths and heights. The timer test runs on the
 * fixture's clock, which moves only when told to.
 */
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "UiCoreTestSupport.h"

#include <memory>

namespace {

using ComponentTest = UiCoreTest;

// Counts its own destruction.
class Probe : public TComponent {
public:
    // The counter belongs to the test and must outlive the probe, since the destructor writes
    // through this pointer. Several probes may share one counter.
    Probe(TComponent* owner, int* deaths) : TComponent(owner), deaths_(deaths) {}
    ~Probe() override { ++*deaths_; }

private:
    int* deaths_;
};

TEST_F(ComponentTest, OwnerDeletesItsComponentsAndEarlyDeletesLeaveTheList) {
    int deaths = 0;
    auto* owner = new TComponent(nullptr);
    auto* a = new Probe(owner, &deaths);
    auto* b = new Probe(owner, &deaths);
    // Owned by b, not by owner, so it is missing from the owner's count of 2 but still dies when b
    // does.
    auto* grandchild = new Probe(b, &deaths);
    (void)grandchild;
    ASSERT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(a->Owner(), owner);
    // Indexes start at 0 in the order of creation, so a has 0 and b has 1.
    EXPECT_EQ(b->ComponentIndex(), 1);

    a->Free();
    EXPECT_EQ(deaths, 1);
    ASSERT_EQ(owner->ComponentCount(), 1);
    EXPECT_EQ(owner->Components(0), b);
    // An index past the end gives null instead of throwing.
    EXPECT_EQ(owner->Components(5), nullptr);

    owner->Free();
    // One death from the early Free, then b and its grandchild: 1 + 2 = 3. A higher count would
    // mean that a was deleted twice.
    EXPECT_EQ(deaths, 3);
}

TEST_F(ComponentTest, NamesAreUniquePerOwnerAndFoundIgnoringCase) {
    TComponent owner(nullptr);
    auto* timer = new TTimer(&owner);
    timer->SetName("Timer1");
    auto* other = new TComponent(&owner);
    EXPECT_EQ(owner.FindComponent("timer1"), timer);
    // The other component still has an empty name here, yet a search for the empty string must not
    // find it.
    EXPECT_EQ(owner.FindComponent(""), nullptr);
    EXPECT_EQ(owner.FindComponent("Timer2"), nullptr);
    EXPECT_THROW(other->SetName("TIMER1"), EComponentError);
    // A digit may not come first and a blank may not appear at all; "Series_1" below shows that
    // digits and underscores are fine later in the name.
    EXPECT_THROW(other->SetName("1abc"), EComponentError);
    EXPECT_THROW(other->SetName("a b"), EComponentError);
    // A refused name changes nothing, so the component is still unnamed after three failed
    // attempts.
    EXPECT_TRUE(other->Name().IsEmpty());
    other->SetName("Series_1");
    EXPECT_EQ(owner.FindComponent("SERIES_1"), other);
    // Another owner may use the same name.
    TComponent second(nullptr);
    // Declared after its owner, so it is destroyed first and has left the owner's list before the
    // owner deletes what remains there. The other order would delete a stack object.
    TComponent same(&second);
    EXPECT_NO_THROW(same.SetName("Timer1"));
    EXPECT_EQ(timer->ClassName(), "TTimer");
    EXPECT_TRUE(timer->ClassNameIs("ttimer"));
}

TEST_F(ComponentTest, AUniqueNameTakesTheFirstFreeNumber) {
    auto owner = std::make_unique<TComponent>(nullptr);
    TComponent* first = new TComponent(owner.get());
    TComponent* second = new TComponent(owner.get());
    TComponent* third = new TComponent(owner.get());
    first->SetUniqueName("Form_Meter");
    second->SetUniqueName("Form_Meter");
    // The clash is found ignoring case, but the number is added to the spelling passed in. The
    // plain name and _1 are taken, which leaves "form_meter_2".
    third->SetUniqueName("form_meter");
    EXPECT_EQ(first->Name(), "Form_Meter");
    EXPECT_EQ(second->Name(), "Form_Meter_1");
    EXPECT_EQ(third->Name(), "form_meter_2");
    // Its own name is no clash; without an owner any name is free.
    first->SetUniqueName("Form_Meter");
    EXPECT_EQ(first->Name(), "Form_Meter");
    TComponent lone(nullptr);
    lone.SetUniqueName("Form_Meter");
    EXPECT_EQ(lone.Name(), "Form_Meter");
}

TEST_F(ComponentTest, InsertComponentMovesOwnership) {
    TComponent first(nullptr), second(nullptr);
    auto* c = new TComponent(&first);
    // The component must leave the first list as it enters the second. If it stayed in both, each
    // owner would delete it at the end of the test.
    second.InsertComponent(c);
    EXPECT_EQ(first.ComponentCount(), 0);
    EXPECT_EQ(second.ComponentCount(), 1);
    EXPECT_EQ(c->Owner(), &second);
    c->Tag = static_cast<std::intptr_t>(-1);
    EXPECT_EQ(c->Tag, -1);
}

TEST_F(ComponentTest, ParentDeletesChildControlsItDoesNotOwn) {
    int deaths = 0;
    TComponent owner(nullptr);
    auto* panel = new TPanel(&owner);
    auto* label = new TLabel(&owner);
    label->SetParent(panel);
    // Owned by the label, so its death proves that the label was really deleted and not merely
    // detached from the panel.
    auto* probe = new Probe(label, &deaths);
    (void)probe;
    ASSERT_EQ(panel->ControlCount(), 1);
    // One Free sets off a chain: the panel deletes its child label, and the label deletes the
    // probe it owns. Both controls also drop out of the owner's list, which goes from 2 to 0.
    panel->Free();
    // The label went with its parent and left its owner's list.
    EXPECT_EQ(owner.ComponentCount(), 0);
    EXPECT_EQ(deaths, 1);
}

TEST_F(ComponentTest, DeletedControlLeavesItsParentAndReparentingMovesIt) {
    TPanel a(nullptr), b(nullptr);
    auto* label = new TLabel(nullptr);
    label->SetParent(&a);
    label->SetParent(&b);
    EXPECT_EQ(a.ControlCount(), 0);
    ASSERT_EQ(b.ControlCount(), 1);
    EXPECT_TRUE(b.ContainsControl(label));
    // Without an owner the label can be deleted by hand, but it has to take itself out of b, or b
    // would later delete it again.
    delete label;
    EXPECT_EQ(b.ControlCount(), 0);
    // A control inside itself is refused.
    auto* inner = new TPanel(nullptr);
    inner->SetParent(&a);
    // Here inner already sits in a, so this would close a loop of parents; the next line tries the
    // shortest such loop.
    EXPECT_THROW(a.SetParent(inner), EInvalidOperation);
    EXPECT_THROW(a.SetParent(&a), EInvalidOperation);
}

TEST_F(ComponentTest, BringToFrontAndSendToBackChangeTheDrawingOrder) {
    TPanel parent(nullptr);
    auto* x = new TLabel(nullptr);
    auto* y = new TLabel(nullptr);
    x->SetParent(&parent);
    y->SetParent(&parent);
    // Index 0 is drawn first and lies at the back. The order x, y becomes y, x here, and
    // SendToBack turns it into x, y again.
    x->BringToFront();
    EXPECT_EQ(parent.Controls(1), x);
    x->SendToBack();
    EXPECT_EQ(parent.Controls(0), x);
}

struct AlignCase {
    TAlign align;
    TRect expected;
};

TEST_F(ComponentTest, AlignedChildrenShareTheParentsClientArea) {
    // Parent 200 x 100; children 20 wide / 10 high where their size counts.
    const AlignCase cases[] = {
        {alTop, {0, 0, 200, 10}},      {alBottom, {0, 90, 200, 100}}, {alLeft, {0, 0, 20, 100}},
        {alRight, {180, 0, 200, 100}}, {alClient, {0, 0, 200, 100}},  {alNone, {5, 5, 25, 15}},
    };
    for (const AlignCase& c : cases) {
        TPanel parent(nullptr);
        // With no outer bevel the children have the full 200 x 100 to share.
        parent.BevelOuter = bvNone;
        parent.SetBounds(0, 0, 200, 100);
        auto* child = new TPanel(nullptr);
        // An aligned child keeps only the size across its edge: alTop keeps the height 10,
        // alBottom starts at 100 - 10 = 90, and alRight starts at 200 - 20 = 180. With alNone the
        // bounds stay as set, giving the edges 5, 5, 25, 15.
        child->SetBounds(5, 5, 20, 10);
        child->SetParent(&parent);
        child->SetAlign(c.align);
        EXPECT_EQ(child->BoundsRect(), c.expected) << "align " << c.align;
    }
}

TEST_F(ComponentTest, AlignmentStacksAndFollowsResize) {
    TPanel parent(nullptr);
    parent.BevelOuter = bvNone;
    parent.SetBounds(0, 0, 200, 100);
    auto* top = new TPanel(nullptr);
    top->SetHeight(10);
    top->SetParent(&parent);
    top->SetAlign(alTop);
    auto* left = new TPanel(nullptr);
    left->SetWidth(30);
    left->SetParent(&parent);
    left->SetAlign(alLeft);
    auto* client = new TPanel(nullptr);
    client->SetParent(&parent);
    client->SetAlign(alClient);
    int resized = 0;
    // Attached after the first layout, so only the later change of the parent is counted. Width
    // and height change together there and must give one call, not two.
    client->OnResize = [&](TObject*) { ++resized; };

    // The top panel takes its 10 pixels across the full width first, so the left one starts at 10,
    // and the client gets what is left beside and below them.
    EXPECT_EQ(left->BoundsRect(), (TRect{0, 10, 30, 100}));
    EXPECT_EQ(client->BoundsRect(), (TRect{30, 10, 200, 100}));
    parent.SetBounds(0, 0, 300, 150);
    EXPECT_EQ(client->BoundsRect(), (TRect{30, 10, 300, 150}));
    EXPECT_EQ(resized, 1);
    // A hidden aligned control gives its room away.
    top->Hide();
    EXPECT_EQ(client->BoundsRect(), (TRect{30, 0, 300, 150}));
}

// A resize handler of an aligned control that shows or hides a sibling
// (a bar beside a chart) gets the room laid out again at once.
TEST_F(ComponentTest, ASiblingShownByAResizeHandlerTakesItsRoomAtOnce) {
    TPanel parent(nullptr);
    parent.BevelOuter = bvNone;
    parent.SetBounds(0, 0, 200, 100);
    auto* bar = new TPanel(nullptr);
    bar->SetWidth(17);
    // Hidden before it joins the parent, so at first the client has the full width of 200.
    bar->Hide();
    bar->SetParent(&parent);
    bar->SetAlign(alRight);
    auto* client = new TPanel(nullptr);
    client->SetParent(&parent);
    client->SetAlign(alClient);
    // Shown while the client is lower than 80 pixels.
    client->OnResize = [&](TObject*) { bar->SetVisible(client->Height() < 80); };

    // The client shrinks to 60, its handler shows the bar, and the room is shared anew: the bar
    // starts at 200 - 17 = 183. The client's height stays 60 in that second pass, so the handler's
    // answer does not change and the layout settles.
    parent.SetHeight(60);
    EXPECT_TRUE(bar->Visible());
    EXPECT_EQ(bar->BoundsRect(), (TRect{183, 0, 200, 60}));
    EXPECT_EQ(client->BoundsRect(), (TRect{0, 0, 183, 60}));
    parent.SetHeight(100);
    EXPECT_FALSE(bar->Visible());
    EXPECT_EQ(client->BoundsRect(), (TRect{0, 0, 200, 100}));
}

TEST_F(ComponentTest, AnchorsKeepTheDistanceToTheEdges) {
    TPanel parent(nullptr);
    parent.SetBounds(0, 0, 200, 100);
    auto* right = new TButton(nullptr);
    right->SetParent(&parent);
    right->SetBounds(150, 10, 40, 20);
    // Without akLeft the button keeps its width and moves. Its right edge at 190 is 10 from the
    // parent's edge, so at width 300 it ends at 290 and starts at 250.
    right->SetAnchors(TAnchors{akTop, akRight});
    auto* stretch = new TButton(nullptr);
    stretch->SetParent(&parent);
    stretch->SetBounds(10, 50, 180, 40);
    // With opposite edges anchored the button stretches instead: 10 pixels stay free at the right
    // and at the bottom, giving 290 and 140.
    stretch->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
    parent.SetBounds(0, 0, 300, 150);
    EXPECT_EQ(right->BoundsRect(), (TRect{250, 10, 290, 30}));
    EXPECT_EQ(stretch->BoundsRect(), (TRect{10, 50, 290, 140}));
}

TEST_F(ComponentTest, BoundsKeepConstraintsAndNeverGoNegative) {
    TPanel p(nullptr);
    p.SetBounds(1, 2, -5, -7);
    EXPECT_EQ(p.Width(), 0);
    EXPECT_EQ(p.Height(), 0);
    p.Constraints.MinWidth = 50;
    p.Constraints.MaxHeight = 20;
    // The limits win over the size asked for: 10 is raised to 50 and 100 is cut to 20.
    p.SetBounds(0, 0, 10, 100);
    EXPECT_EQ(p.Width(), 50);
    EXPECT_EQ(p.Height(), 20);
}

TEST_F(ComponentTest, HandleReachesDispatchAndDiesWithTheControl) {
    struct Recorder : TPanel {
        using TPanel::TPanel;
        // Answers one private message itself and must pass on the rest, or the base class would no
        // longer see the control's other messages.
        void Dispatch(UINT msg, WPARAM w, LPARAM l, LRESULT& result) override {
            if (msg == WM_USER + 1) {
                result = static_cast<LRESULT>(w) + l;
                return;
            }
            TPanel::Dispatch(msg, w, l, result);
        }
    };
    auto* r = new Recorder(nullptr);
    // Constructing a control makes no window. The first call of Handle does, and later calls
    // return the same one.
    EXPECT_FALSE(r->HandleAllocated());
    HWND h = r->Handle();
    EXPECT_NE(h, 0u);
    EXPECT_EQ(r->Handle(), h);
    // The sum 40 + 2 shows that both parameters arrive and that the result travels back to the
    // sender.
    EXPECT_EQ(SendMessage(h, WM_USER + 1, 40, 2), 42);
    EXPECT_EQ(SendMessage(h, WM_USER + 2, 40, 2), 0);
    delete r;
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(ComponentTest, TimerComponentTicksFromTheLoopWithItselfAsSender) {
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* timer = new TTimer(owner.get());
    timer->SetInterval(100);
    std::vector<TObject*> senders;
    timer->OnTimer = [&](TObject* sender) { senders.push_back(sender); };
    // Two intervals of 100 ms have passed by now, but the loop below delivers a single tick.
    clock->AdvanceMs(250);
    EXPECT_TRUE(senders.empty()); // only the loop runs ticks
    ::ProcessMessages();
    ASSERT_EQ(senders.size(), 1u); // no catch-up burst
    EXPECT_EQ(senders[0], timer);
    timer->SetEnabled(false);
    clock->AdvanceMs(500);
    ::ProcessMessages();
    EXPECT_EQ(senders.size(), 1u);
    // Switched on again so that the timer is running when its owner goes. A tick after that would
    // reach a deleted object.
    timer->SetEnabled(true);
    owner.reset(); // the owner frees the running timer
    clock->AdvanceMs(500);
    ::ProcessMessages();
    EXPECT_EQ(senders.size(), 1u);
}

TEST_F(ComponentTest, DragAndDropAsksTheTargetAndTellsTheSource) {
    TPanel source(nullptr), target(nullptr);
    TObject* dropped = nullptr;
    // Starts as something other than null, so that the null found after the refusal proves the
    // handler was called.
    TObject* endTarget = &source;
    source.OnEndDrag = [&](TObject*, TObject* t, int, int) { endTarget = t; };
    EXPECT_FALSE(source.DragTo(&target, 1, 1)); // no OnDragOver: refused
    EXPECT_EQ(endTarget, nullptr);
    // The target decides through the accept parameter. Only after a yes does OnDragDrop run, and
    // the source is then told the target instead of null.
    target.OnDragOver = [](TObject*, TObject* src, int, int, TDragState, bool& accept) {
        accept = static_cast<TControl*>(src)->ClassName() == "TPanel";
    };
    target.OnDragDrop = [&](TObject*, TObject* src, int, int) { dropped = src; };
    EXPECT_TRUE(source.DragTo(&target, 1, 1));
    EXPECT_EQ(dropped, &source);
    EXPECT_EQ(endTarget, &target);
}

} // namespace
