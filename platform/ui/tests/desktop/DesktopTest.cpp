// The forms as windows on a real X server (Xvfb of the test's own), driven
// from outside with xdotool and read back with xwininfo and xwd.
#include "Buttons.h"
#include "Clock.h"
#include "DesktopFixture.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "TempDir.h"
#include "VrExtra.h"
#include "Windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <dlfcn.h>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The session-bus library that SDL loads keeps its connection's
// allocations until the process ends; nothing else is let through.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this function by its C name and matches the pattern against the module
    // and function names in a leak's stack.
    return "leak:libdbus-1.so\n";
}

namespace {

// The second string is the caption that the first test looks for in the server's answer. The usual
// course of a test is to place controls on form_, call ShowAndDraw to get a window, act on it from
// another process, and pump messages until the effect shows. Input arrives through the X server,
// so an expectation made without pumping first would test nothing.
class DesktopTest : public DesktopFormTestT {
protected:
    DesktopTest() : DesktopFormTestT("DesktopProbe", "Messplatz Probe") {}
};

TEST_F(DesktopTest, AShownFormIsAWindowWithItsCaptionSizeAndPicture) {
    auto* button = PlaceControl<TButton>(form_, form_, "OkButton", 20, 20, 120, 30, "Übernehmen");
    auto* edit = PlaceControl<TEdit>(form_, form_, "NameEdit", 20, 70, 200, 24);
    edit->SetText("Kanal 1");
    (void)button;
    // Colours whose channels differ, so a swapped channel order shows.
    auto* panel = PlaceControl<TPanel>(form_, form_, "Colour", 250, 150, 120, 100);
    panel->SetColor(RGB(200, 60, 10));
    form_->SetColor(RGB(30, 90, 160));
    ShowAndDraw();

    int status = 0;
    // The exit status is checked before the text is searched, so a failed command is reported as
    // such. xwininfo prints the title in quotes, and with the quotes in the search a longer
    // caption would not match.
    std::string info = RunXCommand("xwininfo -id " + Id(), &status);
    ASSERT_EQ(status, 0) << info;
    EXPECT_NE(info.find("\"Messplatz Probe\""), std::string::npos) << info;
    EXPECT_NE(info.find("Width: 400"), std::string::npos) << info;
    EXPECT_NE(info.find("Height: 300"), std::string::npos) << info;
    EXPECT_TRUE(WindowShowsPaintTo());

    // A change of the form shows in the window on a later pass.
    edit->SetText("Kanal 22");
    form_->SetCaption("Messplatz Probe 2");
    // The count is read after both changes, so a higher one means a draw made with the new text
    // and caption in place.
    const int before = TDesktop::DrawCount(form_);
    ASSERT_TRUE(PumpUntil([&] { return TDesktop::DrawCount(form_) > before; }));
    EXPECT_TRUE(WindowShowsPaintTo());
    EXPECT_NE(RunXCommand("xwininfo -id " + Id()).find("\"Messplatz Probe 2\""), std::string::npos);

    // Hiding the form closes its window.
    const std::string id = Id();
    form_->Hide();
    EXPECT_EQ(TDesktop::WindowId(form_), 0u);
    // The output is thrown away because only the exit status matters: xwininfo fails for an id the
    // server no longer knows.
    RunXCommand("xwininfo -id " + id + " >/dev/null 2>&1", &status);
    EXPECT_NE(status, 0) << "the window is still there after Hide";
}

TEST_F(DesktopTest, ManyInvalidationsAreDrawnAtMostAboutThirtyTimesASecond) {
    auto* edit = PlaceControl<TEdit>(form_, form_, "NameEdit", 20, 70, 200, 24);
    ShowAndDraw();
    const int before = TDesktop::DrawCount(form_);
    auto start = std::chrono::steady_clock::now();
    int i = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(500)) {
        // The counter makes each text different from the last, so each round gives the form
        // something new to draw.
        edit->SetText(UnicodeString("Wert ") + UnicodeString(std::to_string(++i)));
        ProcessMessages();
    }
    const int drawn = TDesktop::DrawCount(form_) - before;
    // Half a second at thirty draws a second is 15, and 18 leaves a little room. More than 100
    // rounds must have run, or the upper limit would hold simply because there was little to draw.
    // The lower limit of 5 shows that drawing goes on during the burst instead of waiting for its
    // end.
    EXPECT_GT(i, 100);
    EXPECT_GE(drawn, 5);
    EXPECT_LE(drawn, 18) << "drawn " << drawn << " times in half a second";
}

TEST_F(DesktopTest, AClickOnAButtonRunsItsOnClickWithClientCoordinates) {
    auto* panel = PlaceControl<TPanel>(form_, form_, "Panel", 50, 40, 300, 200);
    auto* button = PlaceControl<TButton>(form_, panel, "OkButton", 30, 60, 120, 30, "OK");
    auto* disabled = PlaceControl<TButton>(form_, panel, "Off", 30, 120, 120, 30, "Aus");
    // A disabled button is placed over the panel so that a press on it can be seen to fall through
    // to its parent.
    disabled->SetEnabled(false);
    int clicks = 0;
    int downX = -1, downY = -1;
    button->OnClick = [&](TObject*) { ++clicks; };
    button->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
        downX = x;
        downY = y;
    };
    int panelDowns = 0;
    panel->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++panelDowns; };
    int disabledClicks = 0;
    disabled->OnClick = [&](TObject*) { ++disabledClicks; };
    ShowAndDraw();

    // The button sits at (80, 100) in the window.
    RunXCommand("xdotool mousemove --window " + Id() + " 90 107 click 1");
    ASSERT_TRUE(PumpUntil([&] { return clicks == 1; })) << "OnClick ran " << clicks << " times";
    // The pointer was at (90, 107) in the window; less the button's origin of (80, 100) that
    // leaves (10, 7). Coordinates counted from the panel would have been (40, 67).
    EXPECT_EQ(downX, 10);
    EXPECT_EQ(downY, 7);
    EXPECT_EQ(panelDowns, 0);
    EXPECT_TRUE(button->Focused()) << "a click focuses the button";

    // A click beside it reaches the panel, not the button; a click on the
    // disabled button goes to the panel under it.
    RunXCommand("xdotool mousemove --window " + Id() + " 300 60 click 1");
    RunXCommand("xdotool mousemove --window " + Id() + " 90 165 click 1");
    ASSERT_TRUE(PumpUntil([&] { return panelDowns == 2; })) << panelDowns;
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(disabledClicks, 0);

    // Pressed on the button and released outside: no click, but the
    // button keeps the mouse and hears the release.
    int ups = 0;
    int upX = 0;
    button->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int x, int) {
        ++ups;
        upX = x;
    };
    // Press, move and release are given to one xdotool call, so they reach the server in this
    // order with nothing between them.
    RunXCommand("xdotool mousemove --window " + Id() + " 90 107 mousedown 1 mousemove --window " +
                Id() + " 320 107 mouseup 1");
    ASSERT_TRUE(PumpUntil([&] { return ups == 1; }));
    // Window x 320 less the button's left edge at 80 is 240, twice the button's width of 120. The
    // release is therefore reported in the button's own coordinates even outside it.
    EXPECT_EQ(upX, 240);
    EXPECT_EQ(clicks, 1);
}

TEST_F(DesktopTest, ADoubleClickAndTheWheelReachTheControlUnderThePointer) {
    // The two panels split the 400 pixel wide form in half, so the pointer's x alone decides which
    // of them is meant.
    auto* left = PlaceControl<TPanel>(form_, form_, "Left", 0, 0, 200, 300);
    auto* right = PlaceControl<TPanel>(form_, form_, "Right", 200, 0, 200, 300);
    int clicks = 0, doubles = 0;
    left->OnClick = [&](TObject*) { ++clicks; };
    left->OnDblClick = [&](TObject*) { ++doubles; };
    std::vector<int> leftWheel, rightWheel;
    left->OnMouseWheel = [&](TObject*, TShiftState, int delta, TPoint, bool& handled) {
        leftWheel.push_back(delta);
        handled = true;
    };
    right->OnMouseWheel = [&](TObject*, TShiftState, int delta, TPoint, bool& handled) {
        rightWheel.push_back(delta);
        handled = true;
    };
    ShowAndDraw();
    // The presses come 40 ms apart at one spot, close enough to be taken as a double click. The
    // second press must run OnDblClick in place of a second OnClick, so the click count stays at
    // 1.
    RunXCommand("xdotool mousemove --window " + Id() + " 50 50 click --repeat 2 --delay 40 1");
    ASSERT_TRUE(PumpUntil([&] { return doubles == 1; })) << doubles;
    EXPECT_EQ(clicks, 1) << "the first click of the two is a click";
    // Wheel up (button 4) over the right panel, down (5) over the left.
    RunXCommand("xdotool mousemove --window " + Id() + " 300 50 click 4");
    RunXCommand("xdotool mousemove --window " + Id() + " 50 50 click 5");
    // Waiting for exactly one entry in each list also makes the indexing below valid.
    ASSERT_TRUE(PumpUntil([&] { return rightWheel.size() == 1 && leftWheel.size() == 1; }));
    // One notch of the wheel is a delta of 120, positive when turned up and negative when turned
    // down.
    EXPECT_EQ(rightWheel[0], 120);
    EXPECT_EQ(leftWheel[0], -120);
}

// A disabled form takes neither clicks nor keys; enabled again, it does.
TEST_F(DesktopTest, ADisabledFormTakesNoClicksOrKeys) {
    auto* button = PlaceControl<TButton>(form_, form_, "Start", 20, 20, 120, 30, "Start");
    auto* edit = PlaceControl<TEdit>(form_, form_, "Name", 20, 70, 200, 24);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    ShowAndDraw();
    form_->SetEnabled(false);
    ClickAt(button, 60, 15);
    ClickAt(edit, 20, 12);
    // Without a window argument xdotool types into whatever has the X focus, so the keys go the
    // way a user's would.
    RunXCommand("xdotool type --delay 20 abc");
    // That nothing happens cannot be waited for as a condition. Once the marker has been handled,
    // the clicks and keys sent before it have been handled too, so a count of zero means they were
    // refused and not that they are still on their way.
    ASSERT_TRUE(PumpUntilHandled());
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(edit->Focused());
    EXPECT_EQ(edit->Text(), "");

    form_->SetEnabled(true);
    // The same points and keys are used again with the form enabled. This shows that the earlier
    // silence came from the disabled form and not from a missed target.
    ClickAt(button, 60, 15);
    ASSERT_TRUE(PumpUntil([&] { return clicks == 1; }));
    ClickAt(edit, 20, 12);
    ASSERT_TRUE(PumpUntil([&] { return edit->Focused(); }));
    RunXCommand("xdotool type --delay 20 abc");
    EXPECT_TRUE(PumpUntil([&] { return edit->Text() == "abc"; })) << edit->Text().ToUtf8();
}

// Two quick presses on a button or a check box are two clicks, as the class
// library's take them: stop and start again, a channel added twice.
TEST_F(DesktopTest, TwoQuickPressesOnAButtonOrACheckBoxAreTwoClicks) {
    // Pairs a control with a check of the state two clicks must leave it in. Plain push buttons
    // keep no state, so their check is simply true.
    struct Case {
        TControl* control;
        std::function<bool()> stateAfterTwo;
    };
    auto* button = PlaceControl<TButton>(form_, form_, "Button", 10, 10, 100, 26, "Start");
    auto* bitBtn = PlaceControl<TBitBtn>(form_, form_, "BitBtn", 10, 50, 100, 26, "Kopie");
    auto* speed = PlaceControl<TSpeedButton>(form_, form_, "Speed", 10, 90, 40, 26);
    // Membership of a group lets the speed button stay down after a click, and AllowAllUp lets the
    // next click release it. Without the second setting a lone button of a group would remain
    // down, and its check after two clicks would fail.
    speed->SetGroupIndex(7);
    speed->SetAllowAllUp(true);
    auto* check = PlaceControl<TCheckBox>(form_, form_, "Check", 10, 130, 120, 20, "Filter");
    auto* power = PlaceControl<TVrPowerButton>(form_, form_, "Power", 10, 170, 80, 28, "Stop");
    const std::vector<Case> cases = {
        {button, [] { return true; }},
        {bitBtn, [] { return true; }},
        // Down and up again.
        {speed, [&] { return !speed->Down(); }},
        // Ticked and cleared again.
        {check, [&] { return !check->Checked(); }},
        {power, [] { return true; }},
    };
    std::map<TControl*, int> clicks;
    // The handler copies the control's pointer, because the loop variable is gone by the time a
    // click arrives. The map is captured by reference and outlives the loop.
    for (const Case& c : cases)
        c.control->OnClick = [&clicks, control = c.control](TObject*) { ++clicks[control]; };
    ShowAndDraw();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->Name().ToUtf8());
        // The point is 8 pixels in from the left edge at half height. For the first button, at
        // (10, 10) and 26 high, that is (18, 23) in the window.
        const TPoint p = InWindow(c.control, 8, c.control->Height() / 2);
        RunXCommand("xdotool mousemove --window " + Id() + " " + std::to_string(p.X) + " " +
                    std::to_string(p.Y) + " click --repeat 2 --delay 40 1");
        EXPECT_TRUE(PumpUntil([&] { return clicks[c.control] == 2; })) << clicks[c.control];
        // The count can reach 2 while events are still waiting. Handling the rest and counting
        // again would uncover a surplus click.
        ASSERT_TRUE(PumpUntilHandled());
        EXPECT_EQ(clicks[c.control], 2);
        EXPECT_TRUE(c.stateAfterTwo());
    }
}

TEST_F(DesktopTest, TypingIntoAnEditChangesItsText) {
    auto* edit = PlaceControl<TEdit>(form_, form_, "NameEdit", 20, 70, 200, 24);
    auto* other = PlaceControl<TEdit>(form_, form_, "OtherEdit", 20, 120, 200, 24);
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    ShowAndDraw();
    RunXCommand("xdotool mousemove --window " + Id() + " 60 80 click 1");
    // The keys must not be sent before the click has moved the focus, or they would go to another
    // control.
    ASSERT_TRUE(PumpUntil([&] { return edit->Focused(); }));
    // The single quotes keep the space inside one shell argument.
    RunXCommand("xdotool type --delay 10 'Ab 12'");
    ASSERT_TRUE(PumpUntil([&] { return edit->Text() == "Ab 12"; })) << edit->Text().ToUtf8();
    // Each of the five characters, the space included, is one change.
    EXPECT_EQ(changes, 5);
    RunXCommand("xdotool key BackSpace BackSpace");
    ASSERT_TRUE(PumpUntil([&] { return edit->Text() == "Ab "; })) << edit->Text().ToUtf8();
    EXPECT_EQ(other->Text(), "");
    // The window shows the typed text.
    const int before = TDesktop::DrawCount(form_);
    ASSERT_TRUE(PumpUntil([&] { return TDesktop::DrawCount(form_) > before; }) || before > 0);
    // Drawing is held to a limited rate, so the picture can lag behind the text. The pump gives it
    // time to catch up; its result is dropped because a difference that remains is reported with
    // its details by the expectation after it.
    PumpUntil([&] { return static_cast<bool>(WindowShowsPaintTo()); });
    EXPECT_TRUE(WindowShowsPaintTo());
}

// The tests' marker goes through the server: handled, it has every key of
// a quick burst typed before it handled too; a later marker's being handled
// includes the earlier ones. Without a window there is nothing to send it
// to.
TEST_F(DesktopTest, AMarkerIsHandledOnlyAfterTheEventsTheServerHadBeforeIt) {
    auto* edit = PlaceControl<TEdit>(form_, form_, "NameEdit", 20, 70, 200, 24);
    // The form has not been shown yet, so this checks the answer 0 for a marker that could not be
    // sent.
    EXPECT_EQ(TDesktop::SendMarker(), 0u);
    ShowAndDraw();
    edit->SetFocus();
    // With no delay between the keys the whole burst can be waiting at the server before the first
    // pass of the loop, which is the case the marker has to cover.
    RunXCommand("xdotool type --delay 0 'Kanal 12 Lager A'");
    ASSERT_TRUE(PumpUntilHandled());
    EXPECT_EQ(edit->Text(), "Kanal 12 Lager A");

    // The two declarations are evaluated from left to right, so first is sent before second and
    // must get the smaller number.
    const std::uint64_t first = TDesktop::SendMarker(), second = TDesktop::SendMarker();
    ASSERT_NE(first, 0u);
    EXPECT_GT(second, first);
    EXPECT_FALSE(TDesktop::MarkerHandled(second)) << "handled before the loop ran";
    ASSERT_TRUE(PumpUntil([&] { return TDesktop::MarkerHandled(second); }));
    EXPECT_TRUE(TDesktop::MarkerHandled(first));
}

// A request the server refuses is answered by an error event; Xlib's own
// handler would end the process on it (SDL's wake-up through a window just
// closed on the main thread is one such request). The handler is the
// process's, whichever connection made the request: here one of the test's.
TEST_F(DesktopTest, ARequestTheServerRefusesDoesNotEndTheProgram) {
    ShowAndDraw();
    // Xlib is loaded at run time and its functions are looked up by name, so the test needs no X11
    // headers. Display pointers therefore appear as void* and window ids as unsigned long.
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    ASSERT_NE(x11, nullptr);
    auto open = reinterpret_cast<void* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
    auto map = reinterpret_cast<int (*)(void*, unsigned long)>(dlsym(x11, "XMapWindow"));
    auto sync = reinterpret_cast<int (*)(void*, int)>(dlsym(x11, "XSync"));
    auto close = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XCloseDisplay"));
    ASSERT_TRUE(open && map && sync && close);
    // A null name makes Xlib take the display from DISPLAY. The connection is the test's own,
    // separate from the one that serves the form's window.
    void* display = open(nullptr);
    ASSERT_NE(display, nullptr);
    // Mapping only queues the request. XSync sends it and waits until the server has dealt with
    // it, so the error arrives, and the process's handler runs, inside that call.
    map(display, 0x1fffffffUL); // no client's window: BadWindow
    sync(display, 0);
    close(display);
    dlclose(x11);

    // Reaching this line shows that the process survived. A marker that is sent and handled shows
    // that the form's connection still works as well.
    const std::uint64_t marker = TDesktop::SendMarker();
    ASSERT_NE(marker, 0u);
    EXPECT_TRUE(PumpUntil([&] { return TDesktop::MarkerHandled(marker); }));
}

TEST_F(DesktopTest, TabAndShiftTabMoveTheFocusInTabOrder) {
    auto* a = PlaceControl<TEdit>(form_, form_, "A", 20, 20, 100, 24);
    auto* b = PlaceControl<TEdit>(form_, form_, "B", 20, 60, 100, 24);
    auto* c = PlaceControl<TButton>(form_, form_, "C", 20, 100, 100, 24, "C");
    auto* hidden = PlaceControl<TEdit>(form_, form_, "Hidden", 20, 140, 100, 24);
    // The hidden edit has the last place in the order. Both the step forward from A to B and the
    // step back from B to A must pass over it.
    hidden->Hide();
    // The tab order differs from the order of creation: B is 0, C is 1 and A is 2. Starting at B,
    // Tab must go to C, then A, then round to B again; following creation order, the first Tab
    // from B would also reach C, but the next would not reach A without passing the hidden edit.
    a->TabOrder = 2;
    b->TabOrder = 0;
    c->TabOrder = 1;
    hidden->TabOrder = 3;
    ShowAndDraw();
    b->SetFocus();
    std::vector<std::uint16_t> keyDowns;
    // With KeyPreview on, the form's OnKeyDown sees keys meant for the focused control, so the
    // list would also show a Tab that was passed on as an ordinary key.
    form_->KeyPreview = true;
    form_->OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState) { keyDowns.push_back(key); };
    RunXCommand("xdotool key Tab");
    ASSERT_TRUE(PumpUntil([&] { return c->Focused(); }));
    RunXCommand("xdotool key Tab");
    ASSERT_TRUE(PumpUntil([&] { return a->Focused(); }));
    RunXCommand("xdotool key Tab");
    ASSERT_TRUE(PumpUntil([&] { return b->Focused(); })) << "the hidden edit is skipped";
    RunXCommand("xdotool key shift+Tab");
    ASSERT_TRUE(PumpUntil([&] { return a->Focused(); }));
    EXPECT_EQ(std::count(keyDowns.begin(), keyDowns.end(), VK_TAB), 0)
        << "Tab moves the focus and is no key of the control";
    RunXCommand("xdotool key x");
    ASSERT_TRUE(PumpUntil([&] { return a->Text() == "x"; }));
    // Letter keys carry the code of the capital letter, so a typed lower-case x is recorded as
    // 'X'.
    EXPECT_EQ(std::count(keyDowns.begin(), keyDowns.end(), std::uint16_t('X')), 1)
        << "KeyPreview shows the form the keys";
}

TEST_F(DesktopTest, EnterPressesTheDefaultButtonAndEscapeTheCancelButton) {
    auto* edit = PlaceControl<TEdit>(form_, form_, "NameEdit", 20, 20, 200, 24);
    auto* ok = PlaceControl<TButton>(form_, form_, "Ok", 20, 100, 100, 30, "OK");
    auto* cancel = PlaceControl<TButton>(form_, form_, "Cancel", 140, 100, 100, 30, "Abbrechen");
    ok->Default = true;
    cancel->Cancel = true;
    int oks = 0, cancels = 0, editKeys = 0;
    ok->OnClick = [&](TObject*) { ++oks; };
    cancel->OnClick = [&](TObject*) { ++cancels; };
    edit->OnKeyDown = [&](TObject*, std::uint16_t&, TShiftState) { ++editKeys; };
    ShowAndDraw();
    // The focus is on the edit and not on either button, so the buttons can only be pressed
    // through their Default and Cancel settings.
    edit->SetFocus();
    RunXCommand("xdotool key Return");
    ASSERT_TRUE(PumpUntil([&] { return oks == 1; }));
    EXPECT_EQ(cancels, 0);
    RunXCommand("xdotool key Escape");
    ASSERT_TRUE(PumpUntil([&] { return cancels == 1; }));
    EXPECT_EQ(oks, 1);
    // Enter and Escape were used up by the buttons before the edit's OnKeyDown could see them. The
    // buttons were pressed without taking the focus, as the next expectation shows.
    EXPECT_EQ(editKeys, 0);
    EXPECT_TRUE(edit->Focused());
    // Without a default button, Enter is the edit's key.
    ok->Default = false;
    RunXCommand("xdotool key Return");
    ASSERT_TRUE(PumpUntil([&] { return editKeys == 1; }));
    EXPECT_EQ(oks, 1);
}

TEST_F(DesktopTest, ResizingTheWindowResizesTheFormAndMovesAnAnchoredControl) {
    auto* button = PlaceControl<TButton>(form_, form_, "Ok", 280, 250, 100, 30, "OK");
    // These anchors replace the left and top ones, so the button keeps its distance from the right
    // and bottom edges and moves without changing size.
    button->SetAnchors({akRight, akBottom});
    auto* panel = PlaceControl<TPanel>(form_, form_, "Top", 0, 0, 400, 40);
    panel->SetAlign(alTop);
    ShowAndDraw();
    // The --sync option waits until the window has changed at the server. The form itself learns
    // of the new size only when messages are pumped.
    RunXCommand("xdotool windowsize --sync " + Id() + " 500 360");
    ASSERT_TRUE(PumpUntil([&] { return form_->Width() == 500 && form_->Height() == 360; }))
        << form_->Width() << "x" << form_->Height();
    // The form grew by 100 in width and 60 in height, which takes the button from (280, 250) to
    // (380, 310). The panel is aligned to the top and so takes the full new width.
    EXPECT_EQ(button->Left(), 380);
    EXPECT_EQ(button->Top(), 310);
    EXPECT_EQ(panel->Width(), 500);
    const int before = TDesktop::DrawCount(form_);
    ASSERT_TRUE(PumpUntil([&] { return TDesktop::DrawCount(form_) > before; }) || before > 1);
    PumpUntil([&] { return static_cast<bool>(WindowShowsPaintTo()); });
    EXPECT_TRUE(WindowShowsPaintTo());
}

// A size the form refuses leaves the form as it was, and its window goes
// back to the form's size.
TEST_F(DesktopTest, ASizeTheFormRefusesPutsTheWindowBackToTheFormsSize) {
    int asked = 0;
    // The handler has two ways to answer: it can change the size it is offered and it can refuse
    // it. It holds the width at 400 and refuses heights under 300, so 500 x 200 is turned down,
    // while 500 x 360 is taken as 400 x 360.
    form_->OnCanResize = [&asked](TObject*, int& width, int& height, bool& resize) {
        ++asked;
        width = 400;
        resize = height >= 300;
    };
    ShowAndDraw();
    RunXCommand("xdotool windowsize --sync " + Id() + " 500 200");
    ASSERT_TRUE(PumpUntil([&] { return asked > 0; }));
    // The condition above is met as soon as the handler is first called. Handling the remaining
    // events lets the resize finish before the form's size is read.
    ASSERT_TRUE(PumpUntilHandled());
    EXPECT_EQ(form_->Width(), 400);
    EXPECT_EQ(form_->Height(), 300);
    // Asks the server for the window's real size and not the form for its idea of it. The line
    // break after each number keeps 400 from matching 4000.
    const auto windowIs = [this](int width, int height) {
        const std::string info = RunXCommand("xwininfo -id " + Id());
        return info.find("Width: " + std::to_string(width) + "\n") != std::string::npos &&
               info.find("Height: " + std::to_string(height) + "\n") != std::string::npos;
    };
    EXPECT_TRUE(PumpUntil([&] { return windowIs(400, 300); }))
        << RunXCommand("xwininfo -id " + Id());

    // A taller size is taken, with the width the form keeps.
    RunXCommand("xdotool windowsize --sync " + Id() + " 500 360");
    EXPECT_TRUE(PumpUntil([&] { return form_->Height() == 360; })) << form_->Height();
    EXPECT_EQ(form_->Width(), 400);
    EXPECT_TRUE(PumpUntil([&] { return windowIs(400, 360); }))
        << RunXCommand("xwininfo -id " + Id());
}

TEST_F(DesktopTest, TheWindowManagersCloseAsksTheFormAndHidesIt) {
    bool allow = false;
    int queries = 0, closes = 0;
    // The answer is read from allow at each call, so the test can refuse the first close and grant
    // the second with the same handler.
    form_->OnCloseQuery = [&](TObject*, bool& canClose) {
        ++queries;
        canClose = allow;
    };
    form_->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
    ShowAndDraw();
    const std::uint64_t id = TDesktop::WindowId(form_);
    ASSERT_TRUE(CloseXWindow(id));
    ASSERT_TRUE(PumpUntil([&] { return queries == 1; }));
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(form_->Visible()) << "refused in OnCloseQuery, the form stays";
    // The same id shows that the window was kept, and not closed and opened anew.
    EXPECT_EQ(TDesktop::WindowId(form_), id);
    allow = true;
    ASSERT_TRUE(CloseXWindow(id));
    ASSERT_TRUE(PumpUntil([&] { return closes == 1; }));
    // The earlier refusal is not remembered: a new request asks the form again.
    EXPECT_EQ(queries, 2);
    EXPECT_FALSE(form_->Visible());
    EXPECT_EQ(TDesktop::WindowId(form_), 0u);
    EXPECT_FALSE(Application->Terminated()) << "only the main form ends the program";
}

TEST_F(DesktopTest, TheLoopKeepsItsTimersWhileEventsArriveAndWakesForOtherThreads) {
    auto* panel = PlaceControl<TPanel>(form_, form_, "Panel", 0, 0, 400, 300);
    int moves = 0;
    panel->OnMouseMove = [&](TObject*, TShiftState, int, int) { ++moves; };
    ShowAndDraw();
    // A 20 ms timer ticks while the pointer moves over the panel; the moves
    // go on until it has ticked a dozen times. Then the timer stops itself,
    // so that nothing but the quit posted from another thread can end the
    // loop's wait.
    std::atomic<int> ticks{0};
    std::atomic<int> ticksWhileMoving{0};
    std::atomic<bool> moved{false};
    std::mutex lock;
    std::condition_variable stopped;
    bool timerStopped = false;
    const std::int64_t set = GetClock().MonotonicMicroseconds();
    std::int64_t lastTick = set;
    TWindowTimer timer;
    timer.SetInterval(20);
    timer.OnTimer = [&](TWindowTimer* t) {
        lastTick = GetClock().MonotonicMicroseconds();
        ++ticks;
        if (!moved)
            return;
        t->SetEnabled(false);
        // The flag is set under the mutex, so the quitter cannot test it, find it false and then
        // miss the notification before it has begun to wait.
        std::lock_guard<std::mutex> held(lock);
        timerStopped = true;
        stopped.notify_one();
    };
    // Ends a loop that the quit did not wake, with another code.
    TWindowTimer backstop;
    backstop.SetInterval(60000);
    backstop.OnTimer = [](TWindowTimer* t) {
        t->SetEnabled(false);
        PostQuitMessage(9);
    };
    const std::string id = Id();
    // The id is read on the loop's thread and copied into the mover, which then needs nothing from
    // the desktop or the form.
    std::thread mover([&, id] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // At least ten moves are made, and more until twelve ticks are counted or a minute has
        // passed. The points run from (20, 20) to (290, 200) and start again, all inside the
        // panel, and each differs from the one before, so each is a real movement.
        for (int i = 0; (i < 10 || ticks < 12) && std::chrono::steady_clock::now() < until; ++i)
            RunXCommand("xdotool mousemove --window " + id + " " +
                        std::to_string(20 + 30 * (i % 10)) + " " +
                        std::to_string(20 + 20 * (i % 10)));
        // The count is saved before the flag is set, so ticks that come after the last move are
        // not included.
        ticksWhileMoving = ticks.load();
        moved = true;
    });
    std::thread quitter([&] {
        std::unique_lock<std::mutex> held(lock);
        // The predicate covers a timer that stopped before this wait began. After 120 seconds the
        // quit is posted in any case, so this thread can be joined.
        stopped.wait_for(held, std::chrono::seconds(120), [&] { return timerStopped; });
        PostQuitMessage(7);
    });
    const int code = RunMessageLoop();
    // Both threads use local variables of the test by reference and must have ended before those
    // go out of scope.
    mover.join();
    quitter.join();
    EXPECT_EQ(code, 7) << "the quit posted from another thread did not wake the loop";
    EXPECT_GE(ticksWhileMoving.load(), 12) << "the timer did not tick while the pointer moved";
    EXPECT_GT(moves, 0) << "the pointer's moves arrived while the loop waited";
    // Each tick is a full interval after the one before, however many
    // events came between.
    EXPECT_LE(ticks.load(), (lastTick - set) / 20000 + 1)
        << "ticks in " << (lastTick - set) << " µs";
}

TEST_F(DesktopTest, RunShowsTheMainFormAndClosingItEndsTheProgram) {
    TDesktop::Stop(); // Run chooses the desktop itself
    Application->SetMainForm(form_);
    bool shownOnDesktop = false;
    TWindowTimer closer;
    closer.SetInterval(100);
    // Run does not return until the program ends, so the test has to act from a timer inside it.
    // The timer switches itself off first, so the close is sent once.
    closer.OnTimer = [&](TWindowTimer* t) {
        t->SetEnabled(false);
        // This must be noted while the program runs, because the window is gone when Run returns.
        shownOnDesktop = TDesktop::Running() && TDesktop::WindowId(form_) != 0;
        CloseXWindow(TDesktop::WindowId(form_));
    };
    bool guardFired = false;
    TWindowTimer guard; // a failing close must not hang the test
    guard.SetInterval(3000);
    guard.OnTimer = [&](TWindowTimer*) {
        guardFired = true;
        Application->Terminate();
    };
    Application->Run();
    // The result is saved before the reset. Application is shared by the whole process, so its
    // flag and main form are put back before the expectations, for the tests that follow.
    const bool terminated = Application->Terminated();
    Application->ResetTerminated();
    Application->SetMainForm(nullptr);
    EXPECT_TRUE(shownOnDesktop);
    EXPECT_TRUE(terminated);
    EXPECT_FALSE(guardFired) << "the window manager's close did not end the program";
}

TEST(DisplayModeTest, TheEnvironmentChoosesDesktopOrHeadless) {
    // Either kind of display is enough for Desktop, and an empty name counts as none. A folder in
    // the third place or "1" in the fourth forces Headless even when a display is named, while "0"
    // in the fourth does not.
    EXPECT_EQ(ChooseDisplayMode(":0", nullptr, nullptr, nullptr), TDisplayMode::Desktop);
    EXPECT_EQ(ChooseDisplayMode(nullptr, "wayland-0", nullptr, nullptr), TDisplayMode::Desktop);
    EXPECT_EQ(ChooseDisplayMode(nullptr, nullptr, nullptr, nullptr), TDisplayMode::Headless);
    EXPECT_EQ(ChooseDisplayMode("", "", nullptr, nullptr), TDisplayMode::Headless);
    EXPECT_EQ(ChooseDisplayMode(":0", nullptr, "/tmp/screens", nullptr), TDisplayMode::Headless);
    EXPECT_EQ(ChooseDisplayMode(":0", "wayland-0", nullptr, "1"), TDisplayMode::Headless);
    EXPECT_EQ(ChooseDisplayMode(":0", nullptr, nullptr, "0"), TDisplayMode::Desktop);
}

TEST(DisplayModeTest, ADisplayThatCannotBeOpenedIsSaidOnceAndTheFormsStayHeadless) {
    // The search for a display number without a server starts at 500, so that opening it has to
    // fail.
    const int n = XServerT::FreeDisplayNumber(500);
    ASSERT_GT(n, 0);
    const std::string display = ":" + std::to_string(n);
    ScopedEnvT d("DISPLAY", display.c_str());
    ScopedEnvT w("WAYLAND_DISPLAY", nullptr);
    ScopedEnvT s("PX_SCREEN_DIR", nullptr);
    ScopedEnvT h("PX_HEADLESS", nullptr);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(TDesktop::Start());
    // The second attempt must fail as well, but without repeating the message.
    EXPECT_FALSE(TDesktop::Start());
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(display), std::string::npos) << said;
    // The first and the last place where the display's name occurs are the same only if it was
    // printed once.
    EXPECT_EQ(said.find(display), said.rfind(display)) << "said more than once: " << said;
    EXPECT_FALSE(TDesktop::Running());
    TForm form(nullptr);
    form.Show();
    EXPECT_EQ(TDesktop::WindowId(&form), 0u);
}

} // namespace
