/*
 * Shows the program's forms as SDL windows and turns SDL events into calls on forms and controls.
 * A single DesktopT, made by TDesktop::Start, is both the FormDisplay, told of invalidated, shown
 * and destroyed controls, and the event source, whose Pump drains the events and then repaints
 * dirty windows at a limited rate while Wait sleeps until something is due. Input passes Handle,
 * Refused, the popups and Dispatch before it reaches a control chosen by hit test, mouse capture
 * or focus. Handlers may destroy controls or run a nested loop, so gone_, capture_ and the window
 * map are looked at again after calling out. When the display's connection breaks, DisplayLost
 * drops the windows and the program goes on headless.
 */
#include "Desktop.h"

#include "StdCtrls.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <vector>

// The first match wins, so both headless settings beat a display that is set. With display ":0"
// and headless "0" the result is Desktop; with ":0" and a non-empty screenDir it is Headless.
TDisplayMode ChooseDisplayMode(const char* display, const char* waylandDisplay,
                               const char* screenDir, const char* headless) {
    // A variable that is set but empty counts as unset.
    auto set = [](const char* v) { return v && *v; };
    if (headless && std::string(headless) == "1")
        return TDisplayMode::Headless;
    if (set(screenDir))
        return TDisplayMode::Headless;
    if (set(display) || set(waylandDisplay))
        return TDisplayMode::Desktop;
    return TDisplayMode::Headless;
}

TDisplayMode DisplayModeFromEnvironment() {
    return ChooseDisplayMode(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                             std::getenv("PX_SCREEN_DIR"), std::getenv("PX_HEADLESS"));
}

// DesktopNative.cpp: apart, since the window system's headers clash with
// the class library's names.
std::uint64_t DesktopNativeWindow(SDL_Window* window);
bool DesktopWatchConnection(SDL_Window* window, void (*lost)());
bool DesktopSendMarker(SDL_Window* window, std::uint64_t number);
std::uint64_t DesktopMarkerNumber(const SDL_SysWMmsg* msg);
// DesktopPopups.cpp: menus and dropped-down lists.
bool DesktopPopupsEvent(const SDL_Event& e);
bool DesktopPopupsPress(TForm* form, TPoint at, TControl* control, int x, int y);
bool DesktopPopupsMenuKey(TForm* form, SDL_Keycode key, Uint16 mod);
void DesktopPopupsForget(const TControl* control);
void DesktopPopupsCloseAll(bool lost);
// DesktopModal.cpp: whether a modal window refuses the input of this
// window, and bringing the modal window to the front.
bool DesktopInputRefused(Uint32 windowId);
void DesktopRaiseModal();
// DesktopEdit.cpp: the caret, selection and clipboard of edits and memos.
void DesktopEditStart();
void DesktopEditStop();
void DesktopEditForget(const TControl* control);
std::int64_t DesktopEditBlink(bool toggle);
bool DesktopEditWantsKey(const TWinControl* target, std::uint16_t key);
bool DesktopEditKey(TWinControl* target, std::uint16_t key, TShiftState shift);
bool DesktopEditTyped(TWinControl* target, const UnicodeString& text);
void DesktopEditTabbedInto(TWinControl* control);
bool DesktopEditPress(TControl* target, int x, int y, TShiftState shift, int clicks);
void DesktopEditDrag(TControl* target, int x, int y);
// DesktopControls.cpp: what a press does inside trees, page controls and
// category panels.
void DesktopControlsPress(TControl* target, TMouseButton button, int x, int y, bool doubled);
void DesktopControlsFocus(TWinControl* control);
void DesktopControlsTyped(TWinControl* target, char16_t ch);
bool DesktopControlsKeepsPoint(const TControl* control, int x, int y);
bool DesktopControlsKey(TWinControl* target, std::uint16_t key, TShiftState shift);
// DesktopScreen.cpp: Screen tells the display's size while the desktop runs.
void DesktopScreenStart();
void DesktopScreenStop();

namespace {

// At most about 30 pictures a second per window.
constexpr Uint64 kFrameMs = 33;

// Set by the X library's handler when the display's connection broke.
bool g_connectionLost = false;

// Letters, digits and function keys lie in unbroken runs in SDL, so an offset is enough: SDLK_c
// gives 'A' + 2 = 'C'. The result 0 means that the key has no code here; KeyDown and KeyUp drop
// such keys, and what they type still arrives through TextInput.
std::uint16_t VirtualKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<std::uint16_t>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<std::uint16_t>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<std::uint16_t>(VK_F1 + (key - SDLK_F1));
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_DELETE:
        return VK_DELETE;
    case SDLK_INSERT:
        return 0x2D;
    case SDLK_HOME:
        return 0x24;
    case SDLK_END:
        return 0x23;
    case SDLK_PAGEUP:
        return 0x21;
    case SDLK_PAGEDOWN:
        return 0x22;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return 0x10;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return 0x11;
    case SDLK_LALT:
    case SDLK_RALT:
        return 0x12;
    default:
        return 0;
    }
}

// buttons is a mask of held buttons, as SDL_GetMouseState or a motion event's state gives it, not
// a button number. ssDouble is not set here; MouseButton adds it from the click count.
TShiftState ShiftOf(Uint16 mod, Uint32 buttons) {
    TShiftState s;
    if (mod & KMOD_SHIFT)
        s << ssShift;
    if (mod & KMOD_CTRL)
        s << ssCtrl;
    if (mod & KMOD_ALT)
        s << ssAlt;
    if (buttons & SDL_BUTTON_LMASK)
        s << ssLeft;
    if (buttons & SDL_BUTTON_RMASK)
        s << ssRight;
    if (buttons & SDL_BUTTON_MMASK)
        s << ssMiddle;
    return s;
}

// Takes the difference of two screen positions, so the form's own place cancels out: a control at
// screen (130, 250) in a form at (100, 200) gives (30, 50). Callers subtract this from a point in
// the window to get the control's own coordinates.
TPoint OriginInForm(const TControl* control, const TForm* form) {
    TPoint c = control->ClientToScreen(TPoint{0, 0});
    TPoint f = form->ClientToScreen(TPoint{0, 0});
    return TPoint{c.X - f.X, c.Y - f.Y};
}

// The topmost visible, enabled control at p (the parent's client
// coordinates) among parent's descendants; nullptr when none.
TControl* ControlAt(const TWinControl* parent, TPoint p) {
    // A form's own scroll bars lie over its controls.
    if (dynamic_cast<const TForm*>(parent) && DesktopControlsKeepsPoint(parent, p.X, p.Y))
        return nullptr;
    // Later children lie above earlier ones, so the search runs from the last to the first. A
    // hidden or disabled control is passed over with all it contains, and the control beneath it
    // gets the point.
    for (int i = parent->ControlCount() - 1; i >= 0; --i) {
        TControl* c = parent->Controls(i);
        if (!c || !c->Visible() || !c->Enabled())
            continue;
        // The right and bottom edges are outside: Left 10 and Width 20 cover 10 to 29, so
        // neighbours that touch do not share a pixel.
        if (p.X < c->Left() || p.Y < c->Top() || p.X >= c->Left() + c->Width() ||
            p.Y >= c->Top() + c->Height())
            continue;
        // A control that keeps the point for itself hides its children there, so they are not
        // searched.
        if (DesktopControlsKeepsPoint(c, p.X - c->Left(), p.Y - c->Top()))
            return c;
        // The point is moved into the child's coordinates for the next level. When no descendant
        // takes it, it belongs to c itself.
        if (auto* w = dynamic_cast<TWinControl*>(c))
            if (TControl* inner = ControlAt(w, TPoint{p.X - c->Left(), p.Y - c->Top()}))
                return inner;
        return c;
    }
    // Callers take the form itself as the target in this case.
    return nullptr;
}

// The controls that Tab visits, in tab order: each parent's children by
// TabOrder (those without one after, in creation order), depth first.
void CollectTabStops(const TWinControl* parent, std::vector<TWinControl*>& out) {
    std::vector<TWinControl*> children;
    for (int i = 0; i < parent->ControlCount(); ++i)
        if (auto* w = dynamic_cast<TWinControl*>(parent->Controls(i)))
            children.push_back(w);
    // A negative TabOrder sorts as INT_MAX, behind the ordered ones: 2, -1, 0 become 0, 2, -1. The
    // sort must be stable, since equal keys would otherwise lose their creation order.
    std::stable_sort(children.begin(), children.end(), [](TWinControl* a, TWinControl* b) {
        int ka = a->TabOrder < 0 ? INT_MAX : a->TabOrder;
        int kb = b->TabOrder < 0 ? INT_MAX : b->TabOrder;
        return ka < kb;
    });
    for (TWinControl* w : children) {
        // A hidden or disabled parent takes its whole subtree out of the tab order.
        if (!w->Visible() || !w->Enabled())
            continue;
        // The parent is entered before its children, so Tab reaches a container ahead of its
        // contents.
        if (w->TabStop)
            out.push_back(w);
        CollectTabStops(w, out);
    }
}

// The visible, enabled button of the form with Default (or Cancel) set.
TButton* FindButton(const TWinControl* parent, bool cancel) {
    // Searches depth first in child order, so the first match wins when several buttons carry the
    // flag. Buttons inside a hidden or disabled parent are not found.
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (!c || !c->Visible() || !c->Enabled())
            continue;
        if (auto* b = dynamic_cast<TButton*>(c))
            if (cancel ? b->Cancel : b->Default)
                return b;
        if (auto* w = dynamic_cast<TWinControl*>(c))
            if (TButton* b = FindButton(w, cancel))
                return b;
    }
    return nullptr;
}

// Where a window that opens or grows at (x, y) keeps within the screen's
// work area with its frame (top, left, bottom, right): it moves up or left
// as far as needed, but never past the area's top or left edge.
TPoint KeptInWorkArea(int x, int y, int width, int height, const int frame[4]) {
    const TRect area = Screen->WorkAreaRect();
    // Without a usable work area there is nothing to keep within, and the place stays as asked.
    if (area.Width() <= 0 || area.Height() <= 0)
        return TPoint{x, y};
    // The right and bottom limits come first and the left and top limits last, so the latter win
    // for a window larger than the area. With an area from 0 to 1920, side frames of 4 and a width
    // of 800, x = 1500 becomes 1920 - 4 - 800 = 1116. With a width of 2000 it becomes -84 and is
    // then raised to 4.
    x = std::min(x, area.Right - frame[3] - width);
    y = std::min(y, area.Bottom - frame[2] - height);
    return TPoint{std::max(x, area.Left + frame[1]), std::max(y, area.Top + frame[0])};
}

// Owns the SDL windows but not the forms and controls it points to. ControlDestroyed must
// therefore hear of a control's end, so that capture_, hover_ and the window map let go of it.
class DesktopT final : public TFormDisplay, public TEventSource {
public:
    // Reserves an event number of our own, which Wake pushes to end a wait.
    DesktopT() { wakeEvent_ = SDL_RegisterEvents(1); }
    ~DesktopT() override {
        DesktopPopupsCloseAll(g_connectionLost);
        // DropWindow erases the entry it is given, so begin() is asked again on each pass and the
        // loop ends.
        while (!windows_.empty())
            DropWindow(windows_.begin()->first);
    }

    // Has no destructor that closes the SDL window: DropWindow does that. DisplayLost relies on
    // this when it clears the map without touching the dead connection.
    struct Win {
        TForm* form = nullptr;
        SDL_Window* window = nullptr;
        Uint32 id = 0;
        // Starts true so that the next Pump draws a new window without anyone invalidating it.
        bool dirty = true;
        // Counts the pictures that reached the window. While it is 0, Draw still checks a new
        // window's place against the work area.
        int draws = 0;
        // The last drawing failed (said once until it draws again).
        bool failed = false;
        // What the window was last known to be.
        int left = 0, top = 0, width = 0, height = 0;
        // A window manager's frame was seen around it.
        bool framed = false;
        // The caption last given to SDL; Draw compares with it and sets the title only on a
        // change.
        UnicodeString title;
    };

    // The pointer is only compared, not followed, so a control that is being destroyed can be
    // asked for too.
    Win* Find(const TControl* form) {
        auto it = windows_.find(form);
        return it == windows_.end() ? nullptr : it->second.get();
    }
    // Gives nullptr for an unknown id, as when an event was queued before its window closed. The
    // event handlers drop such events.
    Win* FindId(Uint32 id) {
        for (auto& [key, w] : windows_)
            if (w->id == id)
                return w.get();
        return nullptr;
    }

    // Forms may have become visible before the desktop started; they get their windows here. A
    // form that already has one is left alone.
    void ShowVisibleForms() {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (TForm* f = Screen->Forms(i); f && f->Visible())
                FormVisibilityChanged(f);
    }

    // TFormDisplay
    void ControlInvalidated(TControl* control) override {
        // Only marks the window; Pump draws later, so many changes between two frames cost one
        // drawing.
        if (Win* w = Find(GetParentForm(control)))
            w->dirty = true;
    }
    // Can be called repeatedly without harm, since a window is opened only when missing and
    // dropped only when present. A form being destroyed counts as hidden even if it is still
    // visible.
    void FormVisibilityChanged(TForm* form) override {
        Win* w = Find(form);
        if (form->Visible() && !form->Destroying()) {
            if (!w)
                OpenWindow(form);
        } else if (w) {
            DropWindow(form);
        }
    }
    void ControlDestroyed(TControl* control) override {
        // Noted first, so that an event handler further up the stack can ask Gone() before it
        // touches its target again.
        gone_.insert(control);
        DesktopPopupsForget(control);
        DesktopEditForget(control);
        if (capture_ == control)
            capture_ = nullptr;
        if (hover_ == control)
            hover_ = nullptr;
        // True just when the control is itself a form with a window, since the map's keys are
        // forms.
        if (Find(control))
            DropWindow(control);
    }

    // TEventSource
    void Pump() override {
        if (lost_)
            return;
        SDL_Event e;
        // The flag is asked before each poll because an event's handling can break the connection,
        // and polling again would use it.
        while (!g_connectionLost && SDL_PollEvent(&e)) {
            // Markers bypass Handle: they are no input and must count even while a modal window
            // refuses events.
            if (e.type == SDL_SYSWMEVENT)
                MarkerArrived(e.syswm.msg);
            else
                Handle(e);
        }
        if (g_connectionLost) {
            DisplayLost();
            return;
        }
        Uint64 now = SDL_GetTicks64();
        // Runs before AnyDirty, so that a control invalidated by the blink is drawn in this same
        // pass.
        if (now - lastFrame_ >= kFrameMs)
            DesktopEditBlink(true);
        if (AnyDirty() && now - lastFrame_ >= kFrameMs) {
            lastFrame_ = now;
            // Drawing runs the form's own painting, which may open or close windows and so upset a
            // walk through the map. The keys are copied, and each is looked up again before use.
            std::vector<const TControl*> keys;
            for (auto& [key, w] : windows_)
                keys.push_back(key);
            for (const TControl* key : keys) {
                if (Win* w = Find(key); w && w->dirty)
                    Draw(*w);
                if (g_connectionLost) {
                    DisplayLost();
                    return;
                }
            }
        }
    }
    // A negative time means no limit of the caller's own. A picture or a caret blink that is due
    // earlier shortens the wait, and the earliest of the three wins.
    void Wait(std::int64_t microseconds) override {
        if (lost_)
            return;
        // Rounds up, so 1500 microseconds wait 2 ms and 1 waits 1 ms. Rounding down would turn
        // short waits into 0 and keep the loop spinning.
        std::int64_t ms = microseconds < 0 ? -1 : (microseconds + 999) / 1000;
        if (AnyDirty()) {
            // Waits just until Pump may draw again: 10 ms after the last frame, 23 ms are left.
            Uint64 since = SDL_GetTicks64() - lastFrame_;
            std::int64_t left = since >= kFrameMs ? 0 : static_cast<std::int64_t>(kFrameMs - since);
            ms = ms < 0 ? left : std::min(ms, left);
        }
        if (std::int64_t blink = DesktopEditBlink(false); blink >= 0) {
            Uint64 since = SDL_GetTicks64() - lastFrame_;
            // Pump blinks only once a frame's time has passed. Waking earlier would do nothing and
            // lead straight back here with a wait of 0.
            if (since < kFrameMs)
                blink = std::max(blink, static_cast<std::int64_t>(kFrameMs - since));
            ms = ms < 0 ? blink : std::min(ms, blink);
        }
        if (ms == 0)
            return;
        // With a null pointer SDL leaves the event in its queue, where the next Pump finds it.
        if (ms < 0)
            SDL_WaitEvent(nullptr);
        else
            SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<std::int64_t>(ms, INT_MAX)));
        // The connection can break during the sleep itself.
        if (g_connectionLost)
            DisplayLost();
    }
    // SDL lets other threads push events, so a wait can be ended from outside the loop's thread.
    // The event carries nothing, and Dispatch has no case for it.
    void Wake() override {
        SDL_Event e{};
        e.type = wakeEvent_;
        SDL_PushEvent(&e);
    }

    // SDL hands on the window system's own events only while a marker is
    // on its way: the loop needs them for the marker alone.
    std::uint64_t SendMarker() {
        // The result 0 means that no marker is on its way; real numbers start at 1.
        if (windows_.empty() || g_connectionLost)
            return 0;
        // Must come before sending, or SDL could drop the marker when it arrives.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        // The number is used up only when sending succeeds. After a failure MarkerArrived(nullptr)
        // switches the system events off again, unless an earlier marker is still awaited.
        if (!DesktopSendMarker(windows_.begin()->second->window, markersSent_ + 1)) {
            MarkerArrived(nullptr);
            return 0;
        }
        return ++markersSent_;
    }
    // The highest number that came back counts, so once marker 3 is handled, 1 and 2 are as well.
    bool MarkerHandled(std::uint64_t marker) const { return marker <= markersHandled_; }

    // Draws at once, whatever the dirty flag and frame rate say, and leaves lastFrame_ alone. The
    // result tells that there was a window to draw, not that the painting succeeded.
    bool DrawNow(const TForm* form) {
        Win* w = Find(form);
        if (!w || g_connectionLost)
            return false;
        Draw(*w);
        return true;
    }

    // Keyed by the form's address, so the order of the entries means nothing. The code that takes
    // begin() can do with whichever window comes first.
    std::map<const TControl*, std::unique_ptr<Win>> windows_;
    // The display went away: no windows any more, the forms headless.
    bool Lost() const { return lost_; }

private:
    // Says so once, forgets the windows without asking the display (the
    // connection is gone) and leaves the message loop and the forms to run
    // headless.
    void DisplayLost() {
        if (lost_)
            return;
        // Set before the rest, so that whatever is called from here on already sees the display as
        // lost.
        lost_ = true;
        DesktopPopupsCloseAll(true);
        const char* d = std::getenv("DISPLAY");
        std::fprintf(stderr,
                     "Die Verbindung zur Anzeige \"%s\" ist verloren; das Programm läuft ohne "
                     "Fenster weiter.\n",
                     d ? d : "");
        windows_.clear();
        capture_ = nullptr;
        hover_ = nullptr;
        // Forms and loop stop calling this object, but it is not deleted: Pump or Wait is still
        // running in it. g_desktop stays set too, which keeps Start from opening a second display.
        FormDisplay = nullptr;
        SetEventSource(nullptr);
        DesktopEditStop();
    }

    void MarkerArrived(const SDL_SysWMmsg* msg) {
        // The maximum keeps the count from falling if a lower number comes in late.
        if (msg)
            markersHandled_ = std::max(markersHandled_, DesktopMarkerNumber(msg));
        // Equal counts mean that no marker is outstanding.
        if (markersHandled_ == markersSent_)
            SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
    }

    bool AnyDirty() const {
        for (auto& [key, w] : windows_)
            if (w->dirty)
                return true;
        return false;
    }

    // Puts the window where Position says, then lets the form take over the place and size the
    // window really got. When no window can be made, the map stays without an entry, and a later
    // FormVisibilityChanged for the visible form tries again.
    void OpenWindow(TForm* form) {
        if (g_connectionLost)
            return;
        Uint32 flags = SDL_WINDOW_SHOWN;
        switch (form->BorderStyle) {
        case bsNone:
            flags |= SDL_WINDOW_BORDERLESS;
            break;
        case bsSizeable:
            flags |= SDL_WINDOW_RESIZABLE;
            break;
        // A tool window stays out of the taskbar but is stacked like any
        // other, as the class library's are: a window manager keeps a
        // utility window above every other window of the program, where it
        // would cover the settings of the windows behind it for good.
        case bsSizeToolWin:
            flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_SKIP_TASKBAR;
            break;
        case bsToolWindow:
            flags |= SDL_WINDOW_SKIP_TASKBAR;
            break;
        default:
            break;
        }
        if (form->WindowState() == wsMaximized)
            flags |= SDL_WINDOW_MAXIMIZED;
        else if (form->WindowState() == wsMinimized)
            flags |= SDL_WINDOW_MINIMIZED;
        int x = form->Left();
        int y = form->Top();
        switch (form->Position) {
        case poScreenCenter:
        case poDesktopCenter:
            x = y = static_cast<int>(SDL_WINDOWPOS_CENTERED);
            break;
        case poMainFormCenter:
        case poOwnerFormCenter:
            // Centres over the main form: with Left 100 and Width 800, a form 300 wide goes to 100
            // + 500 / 2 = 350. The main form itself, or one without a visible main form, is
            // centred on the screen.
            if (TForm* main = Application->MainForm(); main && main != form && main->Visible()) {
                x = main->Left() + (main->Width() - form->Width()) / 2;
                y = main->Top() + (main->Height() - form->Height()) / 2;
            } else {
                x = y = static_cast<int>(SDL_WINDOWPOS_CENTERED);
            }
            break;
        case poDefault:
        case poDefaultPosOnly:
            x = y = static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
            break;
        default:
            // Maximized and minimized windows keep the stored place unchecked, as it is not where
            // they appear now.
            if (form->WindowState() == wsNormal) {
                // The frame's size is not known before the window exists. Draw repeats the check
                // with the real frame at the first picture.
                const int noFrame[4] = {0, 0, 0, 0};
                const TPoint kept = KeptInWorkArea(x, y, form->Width(), form->Height(), noFrame);
                x = kept.X;
                y = kept.Y;
            }
            break;
        }
        // A form of width or height 0 still gets a window of at least one pixel.
        SDL_Window* window =
            SDL_CreateWindow(form->Caption().ToUtf8().c_str(), x, y, std::max(form->Width(), 1),
                             std::max(form->Height(), 1), flags);
        if (!window) {
            std::fprintf(stderr, "Desktop: Fenster \"%s\" nicht geöffnet: %s\n",
                         form->Caption().ToUtf8().c_str(), SDL_GetError());
            return;
        }
        auto w = std::make_unique<Win>();
        w->form = form;
        w->window = window;
        w->id = SDL_GetWindowID(window);
        w->title = form->Caption();
        SDL_GetWindowPosition(window, &w->left, &w->top);
        SDL_GetWindowSize(window, &w->width, &w->height);
        // Centred or system-chosen places are known only now, and the form must hold them, or Draw
        // would take the difference for a move by the program.
        if (w->left != form->Left() || w->top != form->Top() || w->width != form->Width() ||
            w->height != form->Height())
            form->SetBounds(w->left, w->top, w->width, w->height);
        // One watch is enough for the shared connection, so this is repeated only until it
        // succeeds. The callback captures nothing and can only set the global flag, which Pump and
        // Wait act on later.
        if (!watching_)
            watching_ = DesktopWatchConnection(window, [] { g_connectionLost = true; });
        // Stored last, so invalidations during SetBounds above find no window. Nothing is lost, as
        // dirty starts true.
        windows_[form] = std::move(w);
    }

    // The key is only compared here, so it may be a form in the middle of its destruction.
    void DropWindow(const TControl* key) {
        auto it = windows_.find(key);
        if (it == windows_.end())
            return;
        // Taken out of the map before anything else is called, so a nested call for the same form
        // finds nothing and cannot destroy the window twice.
        std::unique_ptr<Win> w = std::move(it->second);
        windows_.erase(it);
        // A control inside the closing window must not go on receiving the mouse.
        if (capture_ && GetParentForm(capture_) == w->form)
            capture_ = nullptr;
        if (hover_ && GetParentForm(hover_) == w->form)
            hover_ = nullptr;
        if (!g_connectionLost)
            SDL_DestroyWindow(w->window);
    }

    void Draw(Win& w) {
        // Cleared before painting, so an invalidation made while painting leads to another frame
        // instead of being lost.
        w.dirty = false;
        TForm* form = w.form;
        if (form->Caption() != w.title) {
            w.title = form->Caption();
            SDL_SetWindowTitle(w.window, w.title.ToUtf8().c_str());
        }
        // Worked out before the place is corrected below; that correction keeps the size.
        const bool resized = form->Width() != w.width || form->Height() != w.height;
        if ((resized || w.draws == 0) && form->WindowState() == wsNormal) {
            // Grown by the program (a settings page shown), the window moves
            // up or left to stay on the screen, its frame included; so does
            // a window just opened, once a window manager has framed it.
            int frame[4] = {0, 0, 0, 0};
            // Where no frame is known, SDL reports failure and the bare window is kept within the
            // area.
            if (SDL_GetWindowBordersSize(w.window, &frame[0], &frame[1], &frame[2], &frame[3]) != 0)
                frame[0] = frame[1] = frame[2] = frame[3] = 0;
            const TPoint kept =
                KeptInWorkArea(form->Left(), form->Top(), form->Width(), form->Height(), frame);
            if (kept.X != form->Left() || kept.Y != form->Top())
                form->SetBounds(kept.X, kept.Y, form->Width(), form->Height());
        }
        // Compared with the place last known, not the one asked from SDL, so only a move by the
        // program is sent on.
        if (form->Left() != w.left || form->Top() != w.top) {
            w.left = form->Left();
            w.top = form->Top();
            SDL_SetWindowPosition(w.window, w.left, w.top);
        }
        if (resized) {
            w.width = std::max(form->Width(), 1);
            w.height = std::max(form->Height(), 1);
            SDL_SetWindowSize(w.window, w.width, w.height);
        }
        // A window that cannot be drawn (a bitmap too large for its size)
        // keeps its last picture; the other windows and the program go on.
        TBitmap bitmap;
        try {
            form->PaintTo(bitmap);
        } catch (const std::exception& e) {
            if (!w.failed)
                std::fprintf(stderr, "Desktop: Fenster \"%s\" nicht gezeichnet: %s\n",
                             form->Caption().ToUtf8().c_str(), e.what());
            // dirty stays false, so the drawing is not tried again at every frame but at the next
            // invalidation.
            w.failed = true;
            return;
        }
        w.failed = false;
        // Asked for anew at each drawing, because SDL's window surface becomes invalid when the
        // window changes size.
        SDL_Surface* surface = SDL_GetWindowSurface(w.window);
        if (!surface || bitmap.Width() <= 0 || bitmap.Height() <= 0)
            return;
        const std::vector<std::uint32_t>& data = bitmap.Data();
        // Window and bitmap can differ in size while a resize is under way; the smaller measure
        // keeps the copy inside both.
        int width = std::min(surface->w, bitmap.Width());
        int height = std::min(surface->h, bitmap.Height());
        if (SDL_MUSTLOCK(surface))
            SDL_LockSurface(surface);
        // Bitmap rows follow each other without padding, 4 bytes a pixel: 100 pixels make a pitch
        // of 400. SDL converts to whatever format the surface has.
        SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGB888, data.data(), bitmap.Width() * 4,
                          surface->format->format, surface->pixels, surface->pitch);
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurface(w.window);
        ++w.draws;
    }

    // A button event without a window (after a menu held the mouse, some
    // window managers leave SDL without the pointer's window until the
    // next click) goes to the shown window under the pointer's true place.
    void FindButtonWindow(SDL_MouseButtonEvent& e) const {
        // Changes the event in place. If no window lies under the pointer, the id stays 0, which
        // no window has, and MouseButton drops the event.
        int x = 0, y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        for (const auto& [key, w] : windows_)
            if (x >= w->left && y >= w->top && x < w->left + w->width && y < w->top + w->height) {
                e.windowID = w->id;
                e.x = x - w->left;
                e.y = y - w->top;
                return;
            }
    }

    void Handle(const SDL_Event& event) {
        // A copy, because FindButtonWindow may fill in the window and position.
        SDL_Event e = event;
        if ((e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) &&
            e.button.windowID == 0)
            FindButtonWindow(e.button);
        if (Refused(e))
            return;
        // A handler may run a modal window's loop, which handles events in
        // turn: each event knows what went while it was handled, the outer
        // one also what went in the inner ones.
        struct NestT {
            DesktopT& d;
            std::set<const TControl*> outer;
            explicit NestT(DesktopT& desktop) : d(desktop) {
                // An inner event starts with an empty set, as a new control may sit at the address
                // of one that went earlier. If a click destroys A and then runs a modal loop in
                // which B goes, the inner event sees B; after it returns, the outer one sees A and
                // B.
                if (d.handling_++ > 0)
                    outer.swap(d.gone_);
                else
                    d.gone_.clear();
            }
            // As a destructor it also runs when a handler throws, so the depth stays right.
            ~NestT() {
                if (--d.handling_ > 0) {
                    outer.insert(d.gone_.begin(), d.gone_.end());
                    outer.swap(d.gone_);
                }
            }
        } nest(*this);
        // Comes before Dispatch, so an open menu or list can use up the event before a control
        // sees it.
        if (DesktopPopupsEvent(e))
            return;
        Dispatch(e);
    }

    // Input for a window that a modal window has disabled (a click there
    // brings the modal window to the front) or whose form is disabled.
    bool Refused(const SDL_Event& e) {
        Uint32 id = 0;
        switch (e.type) {
        case SDL_WINDOWEVENT:
            // Moves, sizes and exposures pass even under a modal window; without them the window's
            // known place would go stale and it would not be repainted.
            if (e.window.event != SDL_WINDOWEVENT_CLOSE &&
                e.window.event != SDL_WINDOWEVENT_FOCUS_GAINED)
                return false;
            id = e.window.windowID;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            id = e.button.windowID;
            break;
        case SDL_MOUSEMOTION:
            id = e.motion.windowID;
            break;
        case SDL_MOUSEWHEEL:
            id = e.wheel.windowID;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            id = e.key.windowID;
            break;
        case SDL_TEXTINPUT:
            id = e.text.windowID;
            break;
        default:
            return false;
        }
        if (DesktopInputRefused(id)) {
            if (e.type == SDL_MOUSEBUTTONDOWN)
                DesktopRaiseModal();
            return true;
        }
        // A form the program has disabled (while it starts, say) takes no
        // input, as a disabled window of the system takes none; what a press
        // or key began before still ends.
        const Win* w = FindId(id);
        // Releases still pass: a press made before the form was disabled holds capture_, and its
        // button-up must be able to end that. An unknown id is not refused here; the handlers drop
        // it.
        return w && !w->form->Enabled() && e.type != SDL_WINDOWEVENT &&
               e.type != SDL_MOUSEBUTTONUP && e.type != SDL_KEYUP;
    }

    void Dispatch(const SDL_Event& e) {
        switch (e.type) {
        case SDL_WINDOWEVENT:
            WindowEvent(e.window);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            MouseButton(e.button);
            break;
        case SDL_MOUSEMOTION:
            MouseMotion(e.motion);
            break;
        case SDL_MOUSEWHEEL:
            MouseWheel(e.wheel);
            break;
        case SDL_KEYDOWN:
            KeyDown(e.key);
            break;
        case SDL_KEYUP:
            KeyUp(e.key);
            break;
        case SDL_TEXTINPUT:
            TextInput(e.text);
            break;
        default:
            break;
        }
    }

    void WindowEvent(const SDL_WindowEvent& e) {
        Win* w = FindId(e.windowID);
        if (!w)
            return;
        TForm* form = w->form;
        switch (e.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Recorded before SetBounds, so Draw finds form and window equal and does not send the
            // size back.
            w->width = e.data1;
            w->height = e.data2;
            w->dirty = true;
            if (form->Width() != e.data1 || form->Height() != e.data2)
                form->SetBounds(form->Left(), form->Top(), e.data1, e.data2);
            break;
        case SDL_WINDOWEVENT_MOVED: {
            // Placed by the program since the window was last known (a
            // workspace restoring its windows), the form keeps its place and
            // the window goes there; a window manager that has just framed
            // the window put the frame's corner where the window was asked
            // for, and the window goes back there, so that a stored place
            // does not creep by a frame at each start.
            const bool placed = form->Left() != w->left || form->Top() != w->top;
            // Must be worked out before the new place overwrites the known one below.
            bool framedAtPlace = false;
            if (!w->framed) {
                int frame[4] = {0, 0, 0, 0};
                if (SDL_GetWindowBordersSize(w->window, &frame[0], &frame[1], &frame[2],
                                             &frame[3]) == 0 &&
                    (frame[0] > 0 || frame[1] > 0)) {
                    w->framed = true;
                    // Asked for at (100, 100), with a frame of 4 at the left and 24 at the top,
                    // the window reports (104, 124), which matches. The form stays at (100, 100),
                    // and the next Draw sees the difference and moves the window back.
                    framedAtPlace = e.data1 == w->left + frame[1] && e.data2 == w->top + frame[0];
                }
            }
            // The true place is recorded even when the form keeps its own; this very difference
            // makes Draw move the window.
            w->left = e.data1;
            w->top = e.data2;
            if (placed || framedAtPlace)
                w->dirty = true;
            else if (form->Left() != e.data1 || form->Top() != e.data2)
                form->SetBounds(e.data1, e.data2, form->Width(), form->Height());
            break;
        }
        case SDL_WINDOWEVENT_EXPOSED:
            w->dirty = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // The check for the active form keeps a focus event that the program itself caused
            // from showing the form again.
            if (Screen->ActiveForm() != form && form->Visible())
                form->Show();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            // Closing may destroy the form and with it w, so neither is used afterwards.
            form->Close();
            break;
        default:
            break;
        }
    }

    // Between press and release the control in capture_ gets the mouse. capture_ also serves as a
    // token: destroying the control, dropping its window or starting a modal window clears it, and
    // each later step checks it before touching the target.
    void MouseButton(const SDL_MouseButtonEvent& e) {
        Win* w = FindId(e.windowID);
        if (!w)
            return;
        TForm* form = w->form;
        TMouseButton button = e.button == SDL_BUTTON_RIGHT    ? mbRight
                              : e.button == SDL_BUTTON_MIDDLE ? mbMiddle
                                                              : mbLeft;
        if (e.button != SDL_BUTTON_LEFT && e.button != SDL_BUTTON_RIGHT &&
            e.button != SDL_BUTTON_MIDDLE)
            return;
        TShiftState shift =
            ShiftOf(static_cast<Uint16>(SDL_GetModState()), SDL_GetMouseState(nullptr, nullptr));
        const TPoint at{e.x, e.y};
        if (e.type == SDL_MOUSEBUTTONDOWN) {
            // A second button pressed while one is held goes to the control that has the first.
            TControl* target = capture_;
            if (!target) {
                target = ControlAt(form, at);
                if (!target)
                    target = form;
            }
            // Menus and lists get a left press first, before the focus or active form changes, but
            // not in the middle of another press.
            if (!capture_ && button == mbLeft) {
                TPoint o = OriginInForm(target, form);
                if (DesktopPopupsPress(form, at, target, at.X - o.X, at.Y - o.Y))
                    return;
            }
            // Set before the calls below, which can run handlers, so that capture_ != target
            // afterwards shows that one of them ended the press.
            capture_ = target;
            if (button == mbLeft) {
                if (Screen->ActiveForm() != form)
                    form->Show();
                if (capture_ != target)
                    return;
                // The nearest enclosing control with TabStop gets the focus, so a click on a label
                // focuses its panel. The search ends there even if that control cannot take the
                // focus.
                for (TControl* c = target; c && c != form; c = c->Parent())
                    if (auto* wc = dynamic_cast<TWinControl*>(c); wc && wc->TabStop) {
                        if (wc->CanFocus())
                            DesktopControlsFocus(wc);
                        break;
                    }
                if (capture_ != target)
                    return;
            }
            // Worked out again, since showing the form or moving the focus may have shifted the
            // control.
            TPoint o = OriginInForm(target, form);
            if (button == mbLeft)
                DesktopEditPress(target, at.X - o.X, at.Y - o.Y, shift, e.clicks);
            if (e.clicks >= 2)
                shift << ssDouble;
            // Kept for the release, which must not add a Click to the DblClick.
            doubled_ = e.clicks >= 2 && button == mbLeft;
            DesktopControlsPress(target, button, at.X - o.X, at.Y - o.Y, doubled_);
            if (Gone(target) || capture_ != target)
                return;
            target->MouseDown(button, shift, at.X - o.X, at.Y - o.Y);
            // A MouseDown handler that opened a modal window or destroyed the control has cleared
            // capture_, and no DblClick follows.
            if (capture_ == target && doubled_)
                target->DblClick();
            return;
        }
        TControl* target = capture_;
        if (!target)
            return;
        // The capture lasts until the last held button is up. It is cleared before MouseUp, so a
        // handler that runs a loop starts without it.
        if (!(SDL_GetMouseState(nullptr, nullptr) &
              (SDL_BUTTON_LMASK | SDL_BUTTON_RMASK | SDL_BUTTON_MMASK)))
            capture_ = nullptr;
        if (GetParentForm(target) != form)
            return;
        TPoint o = OriginInForm(target, form);
        const int x = at.X - o.X;
        const int y = at.Y - o.Y;
        target->MouseUp(button, shift, x, y);
        if (Gone(target))
            return;
        // A click needs the release inside the control: at width 80, x = 79 counts and x = 80 does
        // not. A double click gives Click for the first press and DblClick for the second, unless
        // the control wants a click for every press.
        if (button == mbLeft && (!doubled_ || target->ClicksOnEveryPress()) && x >= 0 && y >= 0 &&
            x < target->Width() && y < target->Height())
            target->Click();
    }

    void MouseMotion(const SDL_MouseMotionEvent& e) {
        Win* w = FindId(e.windowID);
        if (!w)
            return;
        TForm* form = w->form;
        const TPoint at{e.x, e.y};
        TControl* target = capture_;
        if (!target) {
            target = ControlAt(form, at);
            if (!target)
                target = form;
        }
        // While a button holds the mouse, hover_ stays, so dragging across other controls causes
        // no MouseLeave.
        if (!capture_ && hover_ != target) {
            TControl* old = hover_;
            // Set before MouseLeave, so that if the handler destroys the new target,
            // ControlDestroyed clears hover_ and the check below stops.
            hover_ = target;
            if (old)
                old->MouseLeave();
            if (hover_ != target)
                return;
        }
        TShiftState shift = ShiftOf(static_cast<Uint16>(SDL_GetModState()), e.state);
        TPoint o = OriginInForm(target, form);
        if (capture_ == target && (e.state & SDL_BUTTON_LMASK))
            DesktopEditDrag(target, at.X - o.X, at.Y - o.Y);
        target->MouseMove(shift, at.X - o.X, at.Y - o.Y);
    }

    void MouseWheel(const SDL_MouseWheelEvent& e) {
        Win* w = FindId(e.windowID);
        // A purely horizontal turn has y = 0 and is ignored.
        if (!w || e.y == 0)
            return;
        TForm* form = w->form;
        const TPoint at{e.mouseX, e.mouseY};
        // The wheel goes to the control under the pointer, not to the one with the focus or the
        // capture.
        TControl* target = ControlAt(form, at);
        if (!target)
            target = form;
        // One notch counts 120, so y = -2 gives -240. SDL marks reversed scrolling as flipped, and
        // the sign is turned back.
        int delta = e.y * 120;
        if (e.direction == SDL_MOUSEWHEEL_FLIPPED)
            delta = -delta;
        TShiftState shift =
            ShiftOf(static_cast<Uint16>(SDL_GetModState()), SDL_GetMouseState(nullptr, nullptr));
        target->DoMouseWheel(shift, delta, form->ClientToScreen(at));
    }

    // The control that takes the keys of the window: its focused control,
    // else the form itself.
    TWinControl* KeyTarget(Uint32 windowId, TForm*& form) {
        // form is set just when the result is not nullptr, so callers check the result first.
        Win* w = FindId(windowId);
        if (!w)
            return nullptr;
        form = w->form;
        TWinControl* c = form->ActiveControl();
        return c ? c : form;
    }

    void SelectNext(TForm* form, bool forward) {
        std::vector<TWinControl*> stops;
        CollectTabStops(form, stops);
        if (stops.empty())
            return;
        auto it = std::find(stops.begin(), stops.end(), form->ActiveControl());
        size_t n = stops.size();
        size_t next;
        // With no focus, or a focus outside the tab order, Tab starts at the first control and
        // Shift+Tab at the last.
        if (it == stops.end())
            next = forward ? 0 : n - 1;
        else {
            size_t i = static_cast<size_t>(it - stops.begin());
            // n is added before 1 is taken off because size_t cannot go below zero: from 0 of 4,
            // backward gives (0 + 3) % 4 = 3.
            next = forward ? (i + 1) % n : (i + n - 1) % n;
        }
        DesktopControlsFocus(stops[next]);
        // The control may refuse the focus, or a handler may move it on; the edit code is told
        // only if it arrived.
        if (form->ActiveControl() == stops[next])
            DesktopEditTabbedInto(stops[next]);
    }

    void KeyDown(const SDL_KeyboardEvent& e) {
        TForm* form = nullptr;
        TWinControl* target = KeyTarget(e.windowID, form);
        if (!target)
            return;
        // Menu keys come first and are given as SDL key and modifiers, so keys without a virtual
        // key code can open menus as well.
        if (DesktopPopupsMenuKey(form, e.keysym.sym, e.keysym.mod))
            return;
        std::uint16_t key = VirtualKey(e.keysym.sym);
        if (key == 0)
            return;
        TShiftState shift = ShiftOf(e.keysym.mod, SDL_GetMouseState(nullptr, nullptr));
        // Dialog keys: the form moves the focus and presses its buttons,
        // Enter and Escape only without Shift, Ctrl or Alt and when the
        // focused control does not take them itself.
        if (key == VK_TAB && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt)) {
            SelectNext(form, !shift.Contains(ssShift));
            return;
        }
        const bool plain =
            !shift.Contains(ssShift) && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt);
        if (key == VK_RETURN && plain && !DesktopEditWantsKey(target, key)) {
            auto* focusedButton = dynamic_cast<TButton*>(target);
            // A focused button takes Enter itself, ahead of the form's default button.
            TButton* b = focusedButton ? focusedButton : FindButton(form, false);
            if (b) {
                b->Click();
                return;
            }
        }
        if (key == VK_ESCAPE && plain && !DesktopEditWantsKey(target, key)) {
            if (TButton* b = FindButton(form, true)) {
                b->Click();
                return;
            }
        }
        target->KeyDown(key, shift);
        // A handler swallows the key by setting it to 0. Destroying the target or moving the focus
        // ends the key as well, or the rest would act on the wrong control. When the form itself
        // is the target, the expected active control is nullptr.
        if (key == 0 || Gone(target) || Gone(form) ||
            form->ActiveControl() != (target == form ? nullptr : target))
            return;
        if (DesktopControlsKey(target, key, shift))
            return;
        if (DesktopEditKey(target, key, shift))
            return;
        // SDL sends no text event for these three keys, so their characters are made here. The
        // others arrive through TextInput and would otherwise come twice.
        char16_t ch = key == VK_BACK     ? u'\b'
                      : key == VK_RETURN ? u'\r'
                      : key == VK_ESCAPE ? u'\x1b'
                                         : 0;
        if (ch) {
            target->KeyPress(ch);
            if (!Gone(target) && !Gone(form) && form->ActiveControl() == target)
                DesktopControlsTyped(target, ch);
        }
    }

    void KeyUp(const SDL_KeyboardEvent& e) {
        TForm* form = nullptr;
        TWinControl* target = KeyTarget(e.windowID, form);
        if (!target)
            return;
        std::uint16_t key = VirtualKey(e.keysym.sym);
        // Tab moves the focus on its press, so its release would reach a control that did not see
        // the press.
        if (key == 0 || key == VK_TAB)
            return;
        target->KeyUp(key, ShiftOf(e.keysym.mod, SDL_GetMouseState(nullptr, nullptr)));
    }

    void TextInput(const SDL_TextInputEvent& e) {
        TForm* form = nullptr;
        TWinControl* target = KeyTarget(e.windowID, form);
        if (!target)
            return;
        UnicodeString text = UnicodeString::FromUtf8(e.text);
        // An edit takes the whole text in one step; other targets get it character by character
        // below.
        if (DesktopEditTyped(target, text))
            return;
        // UnicodeString counts from 1. Its units are UTF-16, so a character beyond the basic plane
        // leads to two KeyPress calls.
        for (int i = 1; i <= text.Length(); ++i) {
            char16_t ch = text[i];
            target->KeyPress(ch);
            // The rest of the text is dropped once the focus moves, so it does not land in another
            // control.
            if (Gone(target) || Gone(form) ||
                form->ActiveControl() != (target == form ? nullptr : target))
                return;
            DesktopControlsTyped(target, ch);
        }
    }

    // Looks up the bare address, so it can be asked about a deleted control. The answer holds for
    // the event being handled; the next outermost event starts with an empty set.
    bool Gone(const TControl* c) const { return gone_.count(c) != 0; }

public:
    // A modal window starts: no control keeps the mouse.
    void ReleaseCapture() {
        // A press being handled sees capture_ change and stops, and its later release finds no
        // target, so no Click follows.
        capture_ = nullptr;
        doubled_ = false;
    }

private:
    // Controls destroyed while the current event is handled.
    std::set<const TControl*> gone_;
    Uint32 wakeEvent_ = 0;
    // When Pump last drew, in SDL's ticks. DrawNow does not change it.
    Uint64 lastFrame_ = 0;
    TControl* capture_ = nullptr;
    TControl* hover_ = nullptr;
    bool doubled_ = false;
    // How many events are being handled inside one another; above 0 on entry means a nested loop.
    int handling_ = 0;
    bool watching_ = false;
    bool lost_ = false;
    // Not smaller than markersHandled_; the difference is what is still on its way.
    std::uint64_t markersSent_ = 0;
    std::uint64_t markersHandled_ = 0;
};

// Null before Start and after Stop. After a lost display it stays set with Lost() true, so code
// that needs the display asks for both.
DesktopT* g_desktop = nullptr;

// Runs during static initialization, so the handler is in place before main begins.
const bool g_registered = [] {
    DisplayStartHandler = [] { TDesktop::Start(); };
    return true;
}();

} // namespace

bool TDesktop::Start() {
    (void)g_registered;
    // A second call opens nothing and tells whether the desktop still runs; once the display was
    // lost, the answer stays false.
    if (g_desktop)
        return !g_desktop->Lost();
    if (DisplayModeFromEnvironment() != TDisplayMode::Desktop)
        return false;
    // Hints must be set before SDL's video starts. These leave the signals to the program, let the
    // click that activates a window reach its control too, and keep SDL from asking to quit when
    // the last window closes.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The window's own pixel buffer, no OpenGL: the forms are drawn by Cairo.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Only the window systems the environment names; SDL would otherwise
    // fall back to others (a console or off-screen driver).
    if (!std::getenv("SDL_VIDEODRIVER")) {
        // SDL tries the list in order: with both displays set it is "x11,wayland", so X11 comes
        // first. A driver chosen through SDL's own variable is left alone.
        std::string drivers;
        if (const char* d = std::getenv("DISPLAY"); d && *d)
            drivers = "x11";
        if (const char* w = std::getenv("WAYLAND_DISPLAY"); w && *w)
            drivers += drivers.empty() ? "wayland" : ",wayland";
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // g_desktop stays null here, so later calls try again, but the message appears once.
        static bool said = false;
        if (!said) {
            said = true;
            const char* d = std::getenv("DISPLAY");
            std::fprintf(stderr,
                         "Die Anzeige \"%s\" lässt sich nicht öffnen (%s); das Programm läuft "
                         "ohne Fenster weiter.\n",
                         d ? d : "", SDL_GetError());
        }
        return false;
    }
    SDL_StartTextInput();
    DesktopScreenStart();
    DesktopEditStart();
    g_desktop = new DesktopT;
    // Display and event source are in place before the windows open, so changes that opening
    // causes are already heard.
    FormDisplay = g_desktop;
    SetEventSource(g_desktop);
    g_desktop->ShowVisibleForms();
    return true;
}

void TDesktop::Stop() {
    // After a lost display SDL's video stays as it is: closing it would
    // talk to a server that is gone, and the program stays headless.
    if (!g_desktop || g_desktop->Lost())
        return;
    // Both are detached before the delete, so neither loop nor forms call a dead object. SDL's
    // video closes after it, because the destructor still destroys windows.
    SetEventSource(nullptr);
    FormDisplay = nullptr;
    DesktopEditStop();
    delete g_desktop;
    g_desktop = nullptr;
    DesktopScreenStop();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

bool TDesktop::Running() {
    return g_desktop != nullptr && !g_desktop->Lost();
}

std::uint64_t TDesktop::WindowId(const TForm* form) {
    if (!g_desktop)
        return 0;
    DesktopT::Win* w = g_desktop->Find(form);
    return w ? DesktopNativeWindow(w->window) : 0;
}

int TDesktop::DrawCount(const TForm* form) {
    // Lost() need not be asked: DisplayLost emptied the map, so Find gives nullptr and the count
    // is 0.
    if (!g_desktop)
        return 0;
    DesktopT::Win* w = g_desktop->Find(form);
    return w ? w->draws : 0;
}

// For DesktopModal.cpp.
SDL_Window* DesktopSdlWindow(const TForm* form) {
    if (!g_desktop || g_desktop->Lost())
        return nullptr;
    DesktopT::Win* w = g_desktop->Find(form);
    return w ? w->window : nullptr;
}

// Returns a copy, so the caller may open or close windows while going through it.
std::vector<Uint32> DesktopWindowIds() {
    std::vector<Uint32> ids;
    if (g_desktop && !g_desktop->Lost())
        for (auto& [key, w] : g_desktop->windows_)
            ids.push_back(w->id);
    return ids;
}

void DesktopReleaseCapture() {
    if (g_desktop)
        g_desktop->ReleaseCapture();
}

std::uint64_t TDesktop::SendMarker() {
    return g_desktop && !g_desktop->Lost() ? g_desktop->SendMarker() : 0;
}

bool TDesktop::MarkerHandled(std::uint64_t marker) {
    // 0 is what SendMarker returns when nothing was sent. Without the check it would pass as
    // handled, since 0 <= markersHandled_ holds.
    return g_desktop && marker != 0 && g_desktop->MarkerHandled(marker);
}

bool TDesktop::DrawNow(TForm* form) {
    return g_desktop && !g_desktop->Lost() && g_desktop->DrawNow(form);
}
