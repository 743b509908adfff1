// Headless windows and controls: the component core (ownership, names),
// controls with bounds, alignment and focus, forms, frames, the application
// and the screen.
//
// A control is a plain object. Properties are read with Name() and changed
// with SetName(); events are std::function members that run only when set.
// Programmatic changes run the handlers the class library runs for them and
// no others. Every visible control can be painted, so a form draws to PNG.
#pragma once

#include "Exceptions.h"
#include "Graphics.h"
#include "UnicodeString.h"
#include "Windows.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class TPopupMenu;
class TMainMenu;
class TForm;
class TWinControl;
class TControlScrollBars;

// A small set over an enumeration with at most 32 members.
template <class E> class TUiSet {
public:
    constexpr TUiSet() = default;
    constexpr TUiSet(std::initializer_list<E> items) {
        for (E e : items)
            bits_ |= Bit(e);
    }
    constexpr bool Contains(E e) const { return (bits_ & Bit(e)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    TUiSet& operator<<(E e) {
        bits_ |= Bit(e);
        return *this;
    }
    TUiSet& operator>>(E e) {
        bits_ &= ~Bit(e);
        return *this;
    }
    friend constexpr bool operator==(TUiSet a, TUiSet b) { return a.bits_ == b.bits_; }

private:
    static constexpr std::uint32_t Bit(E e) { return 1u << static_cast<unsigned>(e); }
    std::uint32_t bits_ = 0;
};

// Root of the class tree; event handlers receive the sender as a TObject*.
class TObject {
public:
    TObject() = default;
    virtual ~TObject();
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;

    // The class library's name of the class ("TForm", "TTreeView" ...).
    virtual UnicodeString ClassName() const { return "TObject"; }
    bool ClassNameIs(const UnicodeString& name) const;
};

// A name or owner rule broken (duplicate or invalid component name).
class EComponentError : public Exception {
    using Exception::Exception;
};
// An operation the object's state does not allow.
class EInvalidOperation : public Exception {
    using Exception::Exception;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TUiSet<TShiftStateItem>;
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
enum TDragMode { dmManual, dmAutomatic };

using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, std::uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char16_t& Key)>;
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;
using TMouseWheelEvent = std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta,
                                            TPoint MousePos, bool& Handled)>;
using TDragOverEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y,
                                          TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;

// Key codes the system handles.
constexpr std::uint16_t VK_BACK = 0x08;
constexpr std::uint16_t VK_TAB = 0x09;
constexpr std::uint16_t VK_RETURN = 0x0D;
constexpr std::uint16_t VK_ESCAPE = 0x1B;
constexpr std::uint16_t VK_SPACE = 0x20;
constexpr std::uint16_t VK_LEFT = 0x25;
constexpr std::uint16_t VK_UP = 0x26;
constexpr std::uint16_t VK_RIGHT = 0x27;
constexpr std::uint16_t VK_DOWN = 0x28;
constexpr std::uint16_t VK_DELETE = 0x2E;
constexpr std::uint16_t VK_F1 = 0x70;

enum TComponentStateItem { csLoading, csDestroying, csDesigning };
using TComponentState = TUiSet<TComponentStateItem>;
enum TOperation { opInsert, opRemove };

// Owns the components created with it as owner and deletes them (newest
// first) when it is deleted; a component deleted earlier leaves its owner's
// list. Names are unique among the components of one owner (case-insensitive,
// empty names excepted).
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    UnicodeString ClassName() const override { return "TComponent"; }

    TComponent* Owner() const { return owner_; }
    const UnicodeString& Name() const { return name_; }
    // EComponentError for a name that is not an identifier or that another
    // component of the same owner already has.
    virtual void SetName(const UnicodeString& name);
    // The name, or the first of name_1, name_2 ... that no other component of
    // the owner has: a window created a second time under the same owner
    // (a second instrument of one plug-in) gets a name of its own.
    void SetUniqueName(const UnicodeString& name);

    int ComponentCount() const { return static_cast<int>(components_.size()); }
    // nullptr for an index out of range.
    TComponent* Components(int index) const;
    int ComponentIndex() const;
    // The owned component of that name (case-insensitive); nullptr if none.
    TComponent* FindComponent(const UnicodeString& name) const;

    // Moves the component into this owner's list (out of its former one).
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    // Deletes every owned component now, newest first.
    void DestroyComponents();

    TComponentState ComponentState() const { return state_; }
    bool Destroying() const { return state_.Contains(csDestroying); }

    // Runs the last steps that need the complete object (a form's OnDestroy),
    // then deletes it. Owners free their components this way.
    void Free();

    std::intptr_t Tag = 0;

    // Told about every component as it is destroyed, so that tables keyed by
    // component address (remembered translations) never outlive it.
    using DestroyedHookT = void (*)(const TComponent*);
    static void SetDestroyedHook(DestroyedHookT hook);

protected:
    // Runs before the destructors while the object is still whole.
    virtual void BeforeDestruction() {}
    // Told when a component joins or leaves this owner.
    virtual void Notification(TComponent* component, TOperation operation);
    void MarkDestroying();

private:
    TComponent* owner_ = nullptr;
    UnicodeString name_;
    std::vector<TComponent*> components_;
    TComponentState state_;
    bool beforeDestructionDone_ = false;
};

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TUiSet<TAnchorKind>;

using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crHandPoint = -21;

// Size limits; 0 means none.
struct TSizeConstraints {
    int MinWidth = 0;
    int MinHeight = 0;
    int MaxWidth = 0;
    int MaxHeight = 0;
};

// A control: bounds inside its parent, visibility, text, font, colour and
// the mouse events. Deleting a control removes it from its parent.
class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    UnicodeString ClassName() const override { return "TControl"; }

    TWinControl* Parent() const { return parent_; }
    // Moves the control to another parent (or none); it is drawn last there.
    virtual void SetParent(TWinControl* parent);

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible here and in every parent.
    bool Showing() const;

    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    // Negative sizes become 0, constraints apply; OnResize runs when the
    // size changed.
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return TRect{left_, top_, left_ + width_, top_ + height_}; }
    void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
    virtual int ClientWidth() const { return width_; }
    virtual int ClientHeight() const { return height_; }
    void SetClientWidth(int w);
    void SetClientHeight(int h);
    TRect ClientRect() const { return TRect{0, 0, ClientWidth(), ClientHeight()}; }
    // Control coordinates to screen ones and back (forms sit at their bounds).
    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;

    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);
    TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors anchors);
    TSizeConstraints Constraints;

    // Caption and Text are one text, as in the class library.
    const UnicodeString& Caption() const { return text_; }
    void SetCaption(const UnicodeString& caption) { SetText(caption); }
    const UnicodeString& Text() const { return text_; }
    virtual void SetText(const UnicodeString& text);

    UnicodeString Hint;
    bool ShowHint = false;
    TCursor Cursor = crDefault;
    TPopupMenu* PopupMenu = nullptr;
    TDragMode DragMode = dmManual;

    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    // With ParentColor the control shows its parent's colour; setting a
    // colour of its own turns ParentColor off, as in the class library.
    TColor Color() const;
    void SetColor(TColor color) {
        color_ = color;
        parentColor_ = false;
    }
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool parentColor) { parentColor_ = parentColor; }

    void BringToFront();
    void SendToBack();
    // Marks the control's form for drawing again (on a desktop, FormDisplay).
    virtual void Invalidate();
    void Repaint() { Invalidate(); }
    void Update() {}
    void Refresh() { Invalidate(); }

    // The window handle, allocated on first use; messages sent to it reach
    // Dispatch. The handle dies with the control.
    HWND Handle();
    bool HandleAllocated() const { return handle_ != 0; }
    // Handles a message; the default answers 0. Overrides call the base for
    // what they do not handle.
    virtual void Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
    LRESULT Perform(UINT msg, WPARAM wParam, LPARAM lParam);

    // Draws the control at (0, 0) of the canvas in its own size: a plain
    // box with its caption and state.
    virtual void Paint(TCanvas& canvas);
    // Renders the control with its visible children into a bitmap that
    // takes the control's size, as the control paints itself on screen.
    virtual void PaintTo(TBitmap& bitmap);
    // The same drawing at (0, 0) of any canvas, which keeps its size: what
    // records a control into a vector picture.
    void PaintOn(TCanvas& canvas);

    // What a user's click does: runs OnClick (controls with state change it
    // first).
    virtual void Click();
    virtual void DblClick();
    // Whether the second press of a double click is a click of its own, as
    // the class library's buttons and check boxes take it (two quick presses
    // on a button are two clicks); other controls take it as a double click.
    virtual bool ClicksOnEveryPress() const { return false; }
    // User mouse input in control coordinates; runs the events.
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    // The pointer leaves the control: its hint goes.
    virtual void MouseLeave();
    // The wheel turned over the control (WheelDelta 120 per notch, positive
    // away from the user; MousePos in screen coordinates): runs
    // OnMouseWheel; unhandled, the parent is asked. Whether one handled it.
    virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos);
    // A right click asks OnContextPopup first; unhandled, the PopupMenu
    // opens through PopupMenuHandler.
    void ContextPopup(TPoint mousePos);
    // Drag and drop between controls: asks target's OnDragOver, then runs
    // its OnDragDrop when accepted, and the source's OnEndDrag (target
    // nullptr when refused). Returns whether the drop was accepted.
    bool DragTo(TControl* target, int x, int y);

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TMouseWheelEvent OnMouseWheel;
    TContextPopupEvent OnContextPopup;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TEndDragEvent OnEndDrag;
    TNotifyEvent OnStartDrag;

protected:
    // Runs the handler if it is set and the control is not being destroyed.
    void Fire(const TNotifyEvent& handler);
    virtual void Resize();
    // Called after the text changed.
    virtual void TextChanged() {}
    // The default painting: face colour, a frame, the caption centred.
    void PaintBox(TCanvas& canvas, TColor face, bool frame, bool centred);
    void RequestAlign();

    UnicodeString text_;
    TColor color_;
    bool parentColor_ = false;

private:
    friend class TWinControl;
    friend class TForm;
    friend class TFrame;
    friend class TScreen;
    TWinControl* parent_ = nullptr;
    bool visible_ = true;
    bool enabled_ = true;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    TAlign align_ = alNone;
    TAnchors anchors_{akLeft, akTop};
    // Distances to the parent's right and bottom edges, kept for anchors.
    int anchorRight_ = 0;
    int anchorBottom_ = 0;
    TFont font_;
    HWND handle_ = 0;
};

// Opens a popup menu at screen coordinates; the menu unit sets it.
extern void (*PopupMenuHandler)(TPopupMenu* menu, int x, int y);

// What shows the forms on a screen (the desktop unit, Desktop.h). It is told
// when a control asks to be drawn again, when a form is shown or hidden and
// when a control goes; unset (headless), nobody is told.
class TFormDisplay {
public:
    virtual ~TFormDisplay() = default;
    virtual void ControlInvalidated(TControl* control) = 0;
    virtual void FormVisibilityChanged(TForm* form) = 0;
    // Runs in the control's destructor, while it is still a TControl.
    virtual void ControlDestroyed(TControl* control) = 0;
};
extern TFormDisplay* FormDisplay;

// Chooses between the desktop and headless when TApplication::Run starts;
// the desktop unit sets it.
extern void (*DisplayStartHandler)();

// A control that draws itself and takes no focus.
class TGraphicControl : public TControl {
public:
    using TControl::TControl;
    UnicodeString ClassName() const override { return "TGraphicControl"; }
};

// What a window is created with; CreateParams overrides add their styles.
struct TCreateParams {
    DWORD Style = 0;
    DWORD ExStyle = 0;
    HWND WndParent = 0;
};
constexpr DWORD WS_EX_TRANSPARENT = 0x20;

// A control that holds child controls, aligns them and takes the focus.
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    // Deletes the child controls, whoever owns them.
    ~TWinControl() override;

    UnicodeString ClassName() const override { return "TWinControl"; }

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    // In drawing order, back to front; nullptr out of range.
    TControl* Controls(int index) const;
    bool ContainsControl(const TControl* control) const;
    // The direct child of that name, nullptr if none.
    TControl* FindChildControl(const UnicodeString& name) const;

    // Lays out the aligned children again.
    void Realign();
    void DisableAlign() { ++alignLock_; }
    void EnableAlign();

    int TabOrder = -1;
    bool TabStop = false;

    // Visible and enabled up to the top.
    bool CanFocus() const;
    bool Focused() const;
    // Makes this the active control of its form (running OnExit of the old
    // one and OnEnter of this one); ignored when it cannot take the focus.
    virtual void SetFocus();

    // User key input; runs OnKeyDown / OnKeyPress / OnKeyUp (the form's
    // first when its KeyPreview is set).
    virtual void KeyDown(std::uint16_t& key, TShiftState shift);
    virtual void KeyPress(char16_t& key);
    virtual void KeyUp(std::uint16_t& key, TShiftState shift);

    // The window's creation parameters; nothing creates real windows here,
    // so only callers that ask see them.
    virtual void CreateParams(TCreateParams& /*params*/) {}

    // The scroll bars of a control whose child controls scroll (a scroll
    // box, a frame or form with AutoScroll, ScrollBars.h); nullptr for the
    // others. Such a control's bars take presses, drags and the wheel
    // before its own events, and the focus moving to a control inside it
    // scrolls that control into view.
    virtual TControlScrollBars* ChildScrollBars() const { return nullptr; }

    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void Click() override;
    void DblClick() override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

protected:
    void Resize() override;
    // Where aligned children go: the client area.
    virtual TRect AlignRect() const { return ClientRect(); }
    // Called when a child joins (opInsert) or leaves (opRemove).
    virtual void ControlChanged(TControl* control, TOperation operation);
    // Called when a child moved, changed its size or its visibility.
    virtual void ControlBoundsChanged(TControl* control);

private:
    friend class TControl;
    void AlignControls();
    std::vector<TControl*> controls_;
    int alignLock_ = 0;
    bool aligning_ = false;
    // A child shown, hidden or aligned anew while the children were being
    // aligned (by a handler of their resizing): the alignment runs again.
    bool alignAgain_ = false;
    bool aligningAgain_ = false;
};

// A window-like control that paints itself (grids and the like).
class TCustomControl : public TWinControl {
public:
    using TWinControl::TWinControl;
    UnicodeString ClassName() const override { return "TCustomControl"; }
};

// The first TForm among the control and its parents; nullptr if none.
TForm* GetParentForm(const TControl* control);

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;
constexpr TModalResult mrClose = 11;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TFormCanResizeEvent =
    std::function<void(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize)>;

// A top-level window. Forms start hidden. Closing asks OnCloseQuery, then
// OnClose with the action caHide; caFree releases the form: it is deleted
// from the message loop after the running handler has returned. Closing the
// main form ends the application.
class TForm : public TWinControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    UnicodeString ClassName() const override { return "TForm"; }

    // Runs OnCreate once. Form classes call it at the end of their
    // constructor; TApplication::CreateForm does it for them.
    void DoCreate();

    void SetVisible(bool visible) override;
    // Shows the form, runs OnShow and makes it the active form.
    void Show();
    void Close();
    // Shows the form and lets the dialog service answer it (a scripted
    // step that clicks or sets ModalResult); unanswered, it ends with
    // mrCancel and is logged. Hides the form again and returns ModalResult.
    TModalResult ShowModal();
    bool Modal() const { return modal_; }
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result);
    // Deletes the form from the message loop once the current handler is
    // done. Releasing twice is harmless.
    void Release();
    bool Releasing() const { return releasing_; }

    TFormStyle FormStyle = fsNormal;
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState state);
    TPosition Position = poDesigned;
    TFormBorderStyle BorderStyle = bsSizeable;
    bool KeyPreview = false;

    // The control that has (or gets, once shown) the focus.
    TWinControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* control);
    bool Active() const;

    // Renders the form with its visible children to a PNG of the form's
    // size; false when the file cannot be written.
    bool DrawToPng(const UnicodeString& file);
    // Renders into a bitmap that takes the form's size, with the hint that
    // lies over the form.
    void PaintTo(TBitmap& bitmap) override;

    void Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void Paint(TCanvas& canvas) override;

    // Every change of the form's size, from code or from the desktop's
    // window, asks OnCanResize first: it may change the new size or refuse
    // it. A refused change keeps the size; the position still moves.
    void SetBounds(int left, int top, int width, int height) override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TFormCanResizeEvent OnCanResize;

    // The form's main menu: a bar of its top items along the form's top
    // edge (Menus.h), above the aligned controls. nullptr: no bar.
    TMainMenu* Menu = nullptr;

    // With AutoScroll the form shows scroll bars while its controls reach
    // beyond it; off unless turned on.
    bool AutoScroll() const;
    void SetAutoScroll(bool autoScroll);
    TControlScrollBars* ChildScrollBars() const override { return scrollBars_.get(); }

protected:
    void BeforeDestruction() override;
    TRect AlignRect() const override;

private:
    friend class TWinControl;
    friend class TScreen;
    void CloseModal();

    TWinControl* activeControl_ = nullptr;
    std::unique_ptr<TControlScrollBars> scrollBars_;
    TWindowState windowState_ = wsNormal;
    TModalResult modalResult_ = mrNone;
    bool modal_ = false;
    bool created_ = false;
    bool destroyed_ = false;
    bool releasing_ = false;
};

// A reusable group of controls placed on forms.
// With AutoScroll (on unless turned off) it shows scroll bars while its
// controls reach beyond it.
class TFrame : public TWinControl {
public:
    explicit TFrame(TComponent* AOwner);
    ~TFrame() override;
    UnicodeString ClassName() const override { return "TFrame"; }

    bool AutoScroll() const;
    void SetAutoScroll(bool autoScroll);
    TControlScrollBars* ChildScrollBars() const override { return scrollBars_.get(); }

private:
    std::unique_ptr<TControlScrollBars> scrollBars_;
};

// The hint: a small framed text just below the pointer. The application
// keeps the one window; a form's picture shows it over the form it belongs
// to. Coordinates are the screen's.
class THintWindow {
public:
    THintWindow();
    bool Visible() const { return visible_; }
    const UnicodeString& Text() const { return text_; }
    TRect BoundsRect() const { return bounds_; }
    // Background, frame and text on the canvas at (0, 0) in the window's size.
    void Paint(TCanvas& canvas) const;
    // The size the text needs: its lines with a margin and the frame.
    TSize Extent(const UnicodeString& text) const;

    TColor Color = clInfoBk;
    TFont Font;

private:
    friend class TApplication;
    bool visible_ = false;
    UnicodeString text_;
    TRect bounds_;
};

// The running program: main form, message loop and termination.
class TApplication : public TComponent {
public:
    TApplication();
    UnicodeString ClassName() const override { return "TApplication"; }

    // Creates a form owned by the application, makes the first one the main
    // form and runs its OnCreate.
    template <class F, class... Args> F* CreateForm(Args&&... args) {
        F* form = new F(this, std::forward<Args>(args)...);
        if (!mainForm_)
            mainForm_ = form;
        form->DoCreate();
        return form;
    }
    TForm* MainForm() const { return mainForm_; }
    void SetMainForm(TForm* form) { mainForm_ = form; }

    // Shows the main form and runs the message loop until Terminate. The
    // display settings PX_SCREEN_DIR and PX_EXIT_AFTER apply while it runs
    // (ScreenWatch.h).
    void Run();
    void ProcessMessages();
    // Ends the message loop; Terminated stays true.
    void Terminate();
    bool Terminated() const { return terminated_; }
    // For tests: a fresh start after Terminate.
    void ResetTerminated() { terminated_ = false; }

    // A message box through the dialog service (MB_* flags); the answer is
    // the ID* code of the button.
    int MessageBox(const UnicodeString& text, const UnicodeString& caption, int flags = 0);

    void Restore() {}
    void Minimize() {}
    void BringToFront() {}

    UnicodeString Title;
    UnicodeString HelpFile;
    // Runs when the time of PX_EXIT_AFTER has passed; unset, the main form
    // is closed.
    TNotifyEvent OnExitAfter;
    // Hints. The pointer resting HintPause ms over a control with ShowHint
    // and a Hint (or over a menu item with a Hint) shows that text; it goes
    // after HintHidePause ms (never when that is 0 or less), when the pointer
    // leaves or the text changes, and on a click or a key. A hint gone that
    // way comes back only for another text or after the pointer left.
    int HintHidePause = 2500;
    int HintPause = 500;
    bool ShowHint = true;
    // Shows the hint of the topmost showing control at screenPos at once,
    // below that point.
    void ActivateHint(TPoint screenPos);
    // Hides the hint; it comes back only for another text or place.
    void CancelHint();
    const THintWindow& HintWindow() const { return hintWindow_; }
    // The pointer is over source at screenPos (controls and menu items call
    // it): textOf gives the hint text now, empty when none is to show; form
    // is the window whose picture shows the hint.
    void HintMouseMove(TComponent* source, TForm* form, TPoint screenPos,
                       std::function<UnicodeString()> textOf);
    // After the mouse handlers of source ran: a hint text they changed hides
    // the hint and waits for its own pause.
    void HintTextCheck(const TComponent* source);
    // The pointer left source (or a control inside it).
    void HintMouseLeave(const TComponent* source);
    // A component going away: the hint lets go of it.
    void HintSourceGone(const TComponent* component);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TForm;
    enum class HintStateT { Idle, Waiting, Shown, Done };
    UnicodeString CurrentHintText() const;
    void ShowHintAt(TPoint screenPos, const UnicodeString& text);
    void HintTimerFired();
    void RestartHintTimer(int ms);
    void DropHintSource();

    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    THintWindow hintWindow_;
    HintStateT hintState_ = HintStateT::Idle;
    TComponent* hintSource_ = nullptr;
    TForm* hintForm_ = nullptr;
    std::function<UnicodeString()> hintTextOf_;
    TPoint hintPoint_;
    // Where the pointer was last over the source.
    TPoint hintPointer_;
    // The text shown, or the one that went and stays down.
    UnicodeString hintText_;
    std::unique_ptr<TWindowTimer> hintTimer_;
};

// The desktop and the forms on it. Sizes are injectable for tests.
class TScreen : public TComponent {
public:
    TScreen();
    UnicodeString ClassName() const override { return "TScreen"; }

    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetSize(int width, int height);
    TRect DesktopRect() const { return TRect{0, 0, width_, height_}; }
    TRect WorkAreaRect() const { return workArea_; }
    int WorkAreaWidth() const { return workArea_.Width(); }
    int WorkAreaHeight() const { return workArea_.Height(); }
    void SetWorkArea(const TRect& area) { workArea_ = area; }
    int PixelsPerInch() const { return 96; }

    int FormCount() const { return static_cast<int>(forms_.size()); }
    TForm* Forms(int index) const;
    // The form shown or activated last; nullptr when none is showing.
    TForm* ActiveForm() const { return activeForm_; }
    TWinControl* ActiveControl() const;

    TCursor Cursor = crDefault;

private:
    friend class TForm;
    void AddForm(TForm* form);
    void RemoveForm(TForm* form);
    void Activate(TForm* form);
    void FormHidden(TForm* form);

    int width_ = 1920;
    int height_ = 1080;
    TRect workArea_{0, 0, 1920, 1040};
    std::vector<TForm*> forms_;
    TForm* activeForm_ = nullptr;
};

// Created on first use and kept for the whole program.
extern TApplication* const Application;
extern TScreen* const Screen;

// A control of class C owned by owner and placed in parent with its bounds;
// the caption only when given. How forms built in code create their controls.
template <class C>
C* PlaceControl(TComponent* owner, TWinControl* parent, const UnicodeString& name, int left,
                int top, int width, int height, const char* caption = nullptr) {
    C* control = new C(owner);
    control->SetName(name);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    if (caption)
        control->SetCaption(caption);
    return control;
}
