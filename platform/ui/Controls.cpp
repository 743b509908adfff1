#include "Controls.h"

#include "Dialogs.h"
#include "Menus.h"
#include "PaintWatch.h"
#include "ScreenWatch.h"
#include "ScrollBars.h"

#include <algorithm>

namespace {

// Posted by Release; the form deletes itself when it arrives.
constexpr UINT CM_RELEASE = 0xB000 + 33;

bool IsIdentifier(const UnicodeString& name) {
    for (int i = 1; i <= name.Length(); ++i) {
        char16_t c = name[i];
        bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        bool digit = c >= u'0' && c <= u'9';
        if (!letter && !(digit && i > 1))
            return false;
    }
    return true;
}

// True when control is ancestor or lies inside it.
bool IsWithin(const TControl* control, const TControl* ancestor) {
    for (const TControl* c = control; c; c = c->Parent())
        if (c == ancestor)
            return true;
    return false;
}

} // namespace

void (*PopupMenuHandler)(TPopupMenu* menu, int x, int y) = nullptr;
TFormDisplay* FormDisplay = nullptr;
void (*DisplayStartHandler)() = nullptr;

// ---------------------------------------------------------------- TObject

TObject::~TObject() = default;

bool TObject::ClassNameIs(const UnicodeString& name) const {
    return SameText(ClassName(), name);
}

// ------------------------------------------------------------- TComponent

TComponent::TComponent(TComponent* AOwner) {
    if (AOwner)
        AOwner->InsertComponent(this);
}

namespace {
TComponent::DestroyedHookT gDestroyedHook = nullptr;
}

void TComponent::SetDestroyedHook(DestroyedHookT hook) {
    gDestroyedHook = hook;
}

TComponent::~TComponent() {
    MarkDestroying();
    DestroyComponents();
    if (owner_)
        owner_->RemoveComponent(this);
    if (Application)
        Application->HintSourceGone(this);
    if (gDestroyedHook)
        gDestroyedHook(this);
}

void TComponent::SetName(const UnicodeString& name) {
    if (name == name_)
        return;
    if (!IsIdentifier(name))
        throw EComponentError("\"" + name + "\" is not a valid component name");
    if (owner_ && !name.IsEmpty()) {
        TComponent* other = owner_->FindComponent(name);
        if (other && other != this)
            throw EComponentError("A component named " + name + " already exists");
    }
    name_ = name;
}

void TComponent::SetUniqueName(const UnicodeString& name) {
    UnicodeString candidate = name;
    for (int n = 1; owner_ != nullptr; ++n) {
        TComponent* other = owner_->FindComponent(candidate);
        if (other == nullptr || other == this)
            break;
        candidate = name + "_" + IntToStr(n);
    }
    SetName(candidate);
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount())
        return nullptr;
    return components_[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const {
    if (!owner_)
        return -1;
    auto& list = owner_->components_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(const UnicodeString& name) const {
    if (name.IsEmpty())
        return nullptr;
    for (TComponent* c : components_)
        if (SameText(c->name_, name))
            return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
    if (!component || component->owner_ == this)
        return;
    if (!component->name_.IsEmpty() && FindComponent(component->name_))
        throw EComponentError("A component named " + component->name_ + " already exists");
    if (component->owner_)
        component->owner_->RemoveComponent(component);
    components_.push_back(component);
    component->owner_ = this;
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    auto it = std::find(components_.begin(), components_.end(), component);
    if (it == components_.end())
        return;
    components_.erase(it);
    component->owner_ = nullptr;
    Notification(component, opRemove);
}

void TComponent::DestroyComponents() {
    while (!components_.empty()) {
        TComponent* c = components_.back();
        RemoveComponent(c);
        c->Free();
    }
}

void TComponent::Free() {
    MarkDestroying();
    if (!beforeDestructionDone_) {
        beforeDestructionDone_ = true;
        BeforeDestruction();
    }
    delete this;
}

void TComponent::Notification(TComponent*, TOperation) {}

void TComponent::MarkDestroying() {
    if (state_.Contains(csDestroying))
        return;
    state_ << csDestroying;
    for (TComponent* c : components_)
        c->MarkDestroying();
    if (auto* w = dynamic_cast<TWinControl*>(this))
        for (int i = 0; i < w->ControlCount(); ++i)
            w->Controls(i)->MarkDestroying();
}

// --------------------------------------------------------------- TControl

TColor TControl::Color() const {
    return parentColor_ && parent_ ? parent_->Color() : color_;
}

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), color_(clBtnFace) {
    font_.Color = clWindowText;
}

TControl::~TControl() {
    MarkDestroying();
    if (FormDisplay)
        FormDisplay->ControlDestroyed(this);
    if (parent_)
        SetParent(nullptr);
    if (handle_)
        DeallocateHWnd(handle_);
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_)
        return;
    if (parent && IsWithin(parent, this))
        throw EInvalidOperation("A control cannot have itself or a child as its parent");
    if (TWinControl* old = parent_) {
        auto& list = old->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        parent_ = nullptr;
        old->ControlChanged(this, opRemove);
        if (align_ != alNone && !old->Destroying())
            old->Realign();
    }
    if (parent) {
        parent->controls_.push_back(this);
        parent_ = parent;
        anchorRight_ = parent->ClientWidth() - (left_ + width_);
        anchorBottom_ = parent->ClientHeight() - (top_ + height_);
        parent->ControlChanged(this, opInsert);
        if (align_ != alNone)
            parent->Realign();
    }
}

bool TControl::Showing() const {
    if (!visible_)
        return false;
    return parent_ ? parent_->Showing() : true;
}

void TControl::SetVisible(bool visible) {
    if (visible == visible_)
        return;
    visible_ = visible;
    if (!visible)
        Application->HintMouseLeave(this);
    if (parent_ && align_ != alNone) {
        if (parent_->aligning_)
            parent_->alignAgain_ = true;
        parent_->Realign();
    }
    if (parent_)
        parent_->ControlBoundsChanged(this);
    Invalidate();
}

void TControl::SetEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    Invalidate();
}

void TControl::SetBounds(int left, int top, int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (Constraints.MaxWidth > 0)
        width = std::min(width, Constraints.MaxWidth);
    if (Constraints.MaxHeight > 0)
        height = std::min(height, Constraints.MaxHeight);
    width = std::max(width, Constraints.MinWidth);
    height = std::max(height, Constraints.MinHeight);
    bool resized = width != width_ || height != height_;
    if (!resized && left == left_ && top == top_)
        return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (parent_ && !parent_->aligning_) {
        anchorRight_ = parent_->ClientWidth() - (left_ + width_);
        anchorBottom_ = parent_->ClientHeight() - (top_ + height_);
        if (align_ != alNone)
            parent_->Realign();
        if (parent_)
            parent_->ControlBoundsChanged(this);
    }
    if (resized)
        Resize();
    Invalidate();
}

void TControl::SetClientWidth(int w) {
    SetWidth(w + (width_ - ClientWidth()));
}

void TControl::SetClientHeight(int h) {
    SetHeight(h + (height_ - ClientHeight()));
}

TPoint TControl::ClientToScreen(TPoint p) const {
    for (const TControl* c = this; c; c = c->parent_) {
        p.X += c->left_;
        p.Y += c->top_;
    }
    return p;
}

TPoint TControl::ScreenToClient(TPoint p) const {
    TPoint origin = ClientToScreen(TPoint{0, 0});
    return TPoint{p.X - origin.X, p.Y - origin.Y};
}

void TControl::SetAlign(TAlign align) {
    if (align == align_)
        return;
    align_ = align;
    if (parent_) {
        if (parent_->aligning_)
            parent_->alignAgain_ = true;
        parent_->Realign();
    }
}

void TControl::SetAnchors(TAnchors anchors) {
    anchors_ = anchors;
    if (parent_) {
        anchorRight_ = parent_->ClientWidth() - (left_ + width_);
        anchorBottom_ = parent_->ClientHeight() - (top_ + height_);
        parent_->ControlBoundsChanged(this);
    }
}

void TControl::SetText(const UnicodeString& text) {
    if (text == text_)
        return;
    text_ = text;
    TextChanged();
    Invalidate();
}

void TControl::BringToFront() {
    if (!parent_)
        return;
    auto& list = parent_->controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    list.push_back(this);
}

void TControl::SendToBack() {
    if (!parent_)
        return;
    auto& list = parent_->controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    list.insert(list.begin(), this);
}

HWND TControl::Handle() {
    if (!handle_) {
        handle_ = AllocateHWnd([this](HWND, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
            LRESULT result = 0;
            Dispatch(msg, w, l, result);
            return result;
        });
    }
    return handle_;
}

void TControl::Dispatch(UINT, WPARAM, LPARAM, LRESULT& result) {
    result = 0;
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    Dispatch(msg, wParam, lParam, result);
    return result;
}

void TControl::Paint(TCanvas& canvas) {
    PaintBox(canvas, color_, true, true);
}

void TControl::PaintBox(TCanvas& canvas, TColor face, bool frame, bool centred) {
    TRect r = ClientRect();
    canvas.Brush.Color = face;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(r);
    if (frame) {
        // FrameRect draws with the brush.
        canvas.Brush.Color = clGray;
        canvas.FrameRect(r);
    }
    if (text_.IsEmpty())
        return;
    canvas.Font = font_;
    if (!enabled_)
        canvas.Font.Color = clGrayText;
    canvas.Brush.Style = bsClear;
    TSize size = canvas.TextExtent(text_);
    int x = centred ? (r.Width() - size.cx) / 2 : 2;
    int y = (r.Height() - size.cy) / 2;
    canvas.TextRect(r, x, y, text_);
}

void TControl::Click() {
    Application->CancelHint();
    Fire(OnClick);
}

void TControl::DblClick() {
    Fire(OnDblClick);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    Application->CancelHint();
    if (OnMouseDown && !Destroying())
        OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp && !Destroying())
        OnMouseUp(this, button, shift, x, y);
    if (button == mbRight)
        ContextPopup(TPoint{x, y});
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
    // Before the handler, which may set the hint or show it at once.
    if (!Destroying())
        Application->HintMouseMove(this, GetParentForm(this), ClientToScreen(TPoint{x, y}), [this] {
            return Showing() && ShowHint ? Hint : UnicodeString();
        });
    if (OnMouseMove && !Destroying())
        OnMouseMove(this, shift, x, y);
    Application->HintTextCheck(this);
}

void TControl::MouseLeave() {
    Application->HintMouseLeave(this);
}

bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    bool handled = false;
    if (OnMouseWheel && !Destroying())
        OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
    if (!handled && parent_)
        return parent_->DoMouseWheel(shift, wheelDelta, mousePos);
    return handled;
}

void TControl::Invalidate() {
    if (FormDisplay)
        FormDisplay->ControlInvalidated(this);
}

void TControl::ContextPopup(TPoint mousePos) {
    bool handled = false;
    if (OnContextPopup)
        OnContextPopup(this, mousePos, handled);
    if (!handled && PopupMenu && PopupMenuHandler) {
        TPoint p = ClientToScreen(mousePos);
        PopupMenuHandler(PopupMenu, p.X, p.Y);
    }
}

bool TControl::DragTo(TControl* target, int x, int y) {
    Fire(OnStartDrag);
    bool accept = false;
    if (target && target->OnDragOver) {
        accept = true;
        target->OnDragOver(target, this, x, y, dsDragMove, accept);
    }
    if (accept && target->OnDragDrop)
        target->OnDragDrop(target, this, x, y);
    if (OnEndDrag)
        OnEndDrag(this, accept ? target : nullptr, x, y);
    return accept;
}

void TControl::Fire(const TNotifyEvent& handler) {
    if (handler && !Destroying())
        handler(this);
}

void TControl::Resize() {
    Fire(OnResize);
}

void TControl::RequestAlign() {
    if (parent_ && align_ != alNone)
        parent_->Realign();
}

// ------------------------------------------------------------ TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
    MarkDestroying();
    ++alignLock_;
    if (TForm* form = GetParentForm(this))
        if (form->activeControl_ && IsWithin(form->activeControl_, this))
            form->activeControl_ = nullptr;
    while (!controls_.empty()) {
        TControl* c = controls_.back();
        c->SetParent(nullptr);
        c->Free();
    }
}

TControl* TWinControl::Controls(int index) const {
    if (index < 0 || index >= ControlCount())
        return nullptr;
    return controls_[static_cast<size_t>(index)];
}

bool TWinControl::ContainsControl(const TControl* control) const {
    return control && control != this && IsWithin(control, this);
}

TControl* TWinControl::FindChildControl(const UnicodeString& name) const {
    for (TControl* c : controls_)
        if (!name.IsEmpty() && SameText(c->Name(), name))
            return c;
    return nullptr;
}

void TWinControl::Realign() {
    if (alignLock_ > 0 || aligning_)
        return;
    AlignControls();
}

void TWinControl::EnableAlign() {
    if (alignLock_ > 0 && --alignLock_ == 0)
        Realign();
}

void TWinControl::AlignControls() {
    aligning_ = true;
    TRect r = AlignRect();
    // Scrolled, the aligned controls lie from the scrolled origin.
    TControlScrollBars* bars = ChildScrollBars();
    if (bars) {
        const int dx = bars->Position(false), dy = bars->Position(true);
        r = TRect{r.Left - dx, r.Top - dy, r.Right - dx, r.Bottom - dy};
    }
    // Anchored controls follow the edges they hold on to.
    for (TControl* c : controls_) {
        if (c->align_ != alNone)
            continue;
        int left = c->left_, top = c->top_, width = c->width_, height = c->height_;
        if (c->anchors_.Contains(akRight)) {
            if (c->anchors_.Contains(akLeft))
                width = ClientWidth() - c->anchorRight_ - left;
            else
                left = ClientWidth() - c->anchorRight_ - width;
        }
        if (c->anchors_.Contains(akBottom)) {
            if (c->anchors_.Contains(akTop))
                height = ClientHeight() - c->anchorBottom_ - top;
            else
                top = ClientHeight() - c->anchorBottom_ - height;
        }
        c->SetBounds(left, top, width, height);
    }
    auto take = [&](TAlign align, auto before) {
        std::vector<TControl*> list;
        for (TControl* c : controls_)
            if (c->align_ == align && c->visible_)
                list.push_back(c);
        std::stable_sort(list.begin(), list.end(), before);
        return list;
    };
    for (TControl* c : take(alTop, [](TControl*a, TControl*b) { return a->top_ < b->top_; })) {
        c->SetBounds(r.Left, r.Top, r.Width(), c->height_);
        r.Top += c->height_;
    }
    for (TControl* c : take(alBottom, [](TControl*a, TControl*b) {
             return a->top_ + a->height_ > b->top_ + b->height_;
         })) {
        c->SetBounds(r.Left, r.Bottom - c->height_, r.Width(), c->height_);
        r.Bottom -= c->height_;
    }
    for (TControl* c : take(alLeft, [](TControl*a, TControl*b) { return a->left_ < b->left_; })) {
        c->SetBounds(r.Left, r.Top, c->width_, std::max(r.Height(), 0));
        r.Left += c->width_;
    }
    for (TControl* c : take(alRight, [](TControl*a, TControl*b) {
             return a->left_ + a->width_ > b->left_ + b->width_;
         })) {
        c->SetBounds(r.Right - c->width_, r.Top, c->width_, std::max(r.Height(), 0));
        r.Right -= c->width_;
    }
    for (TControl* c : take(alClient, [](TControl*, TControl*) { return false; }))
        c->SetBounds(r.Left, r.Top, std::max(r.Width(), 0), std::max(r.Height(), 0));
    aligning_ = false;
    if (bars)
        bars->Update();
    // Once more for what a resize handler showed, hid or aligned meanwhile
    // (only once, so that handlers that keep doing it cannot loop).
    if (alignAgain_ && !aligningAgain_) {
        alignAgain_ = false;
        aligningAgain_ = true;
        AlignControls();
        aligningAgain_ = false;
    }
    alignAgain_ = false;
}

bool TWinControl::CanFocus() const {
    for (const TControl* c = this; c; c = c->Parent()) {
        if (dynamic_cast<const TForm*>(c))
            return c->Enabled();
        if (!c->Visible() || !c->Enabled())
            return false;
    }
    return true;
}

bool TWinControl::Focused() const {
    TForm* form = GetParentForm(this);
    return form && form->ActiveControl() == this;
}

void TWinControl::SetFocus() {
    TForm* form = GetParentForm(this);
    if (!form || form == this || !CanFocus())
        return;
    form->SetActiveControl(this);
}

void TWinControl::KeyDown(std::uint16_t& key, TShiftState shift) {
    Application->CancelHint();
    TForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview && form->OnKeyDown)
        form->OnKeyDown(form, key, shift);
    if (key != 0 && OnKeyDown && !Destroying())
        OnKeyDown(this, key, shift);
}

void TWinControl::KeyPress(char16_t& key) {
    TForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview && form->OnKeyPress)
        form->OnKeyPress(form, key);
    if (key != 0 && OnKeyPress && !Destroying())
        OnKeyPress(this, key);
}

void TWinControl::KeyUp(std::uint16_t& key, TShiftState shift) {
    TForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview && form->OnKeyUp)
        form->OnKeyUp(form, key, shift);
    if (key != 0 && OnKeyUp && !Destroying())
        OnKeyUp(this, key, shift);
}

void TWinControl::Resize() {
    Realign();
    if (TControlScrollBars* bars = ChildScrollBars())
        bars->Update();
    TControl::Resize();
}

void TWinControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (TControlScrollBars* bars = ChildScrollBars(); bars && bars->Press(button, x, y))
        return;
    TControl::MouseDown(button, shift, x, y);
}

void TWinControl::MouseMove(TShiftState shift, int x, int y) {
    if (TControlScrollBars* bars = ChildScrollBars(); bars && bars->Drag(x, y))
        return;
    TControl::MouseMove(shift, x, y);
}

void TWinControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (TControlScrollBars* bars = ChildScrollBars(); bars && bars->Release(x, y))
        return;
    TControl::MouseUp(button, shift, x, y);
}

void TWinControl::Click() {
    if (TControlScrollBars* bars = ChildScrollBars(); bars && bars->TakeClick())
        return;
    TControl::Click();
}

void TWinControl::DblClick() {
    if (TControlScrollBars* bars = ChildScrollBars(); bars && bars->TakeClick())
        return;
    TControl::DblClick();
}

bool TWinControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    TControlScrollBars* bars = ChildScrollBars();
    if (!bars)
        return TControl::DoMouseWheel(shift, wheelDelta, mousePos);
    if (MouseWheelEventHandled(*this, shift, wheelDelta, mousePos))
        return true;
    if (bars->Wheel(shift, wheelDelta))
        return true;
    return Parent() && Parent()->DoMouseWheel(shift, wheelDelta, mousePos);
}

void TWinControl::ControlBoundsChanged(TControl*) {
    if (TControlScrollBars* bars = ChildScrollBars())
        bars->Update();
}

void TWinControl::ControlChanged(TControl* control, TOperation operation) {
    if (TControlScrollBars* bars = ChildScrollBars(); bars && !Destroying())
        bars->Update();
    if (operation != opRemove)
        return;
    TForm* form = GetParentForm(this);
    if (form && form->activeControl_ && IsWithin(form->activeControl_, control))
        form->activeControl_ = nullptr;
}

TForm* GetParentForm(const TControl* control) {
    for (const TControl* c = control; c; c = c->Parent())
        if (auto* form = dynamic_cast<const TForm*>(c))
            return const_cast<TForm*>(form);
    return nullptr;
}

// ------------------------------------------------------------------ TForm

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
    visible_ = false;
    width_ = 320;
    height_ = 240;
    Screen->AddForm(this);
}

TForm::~TForm() {
    MarkDestroying();
    if (FormDisplay)
        FormDisplay->ControlDestroyed(this);
    Screen->RemoveForm(this);
    if (Application->mainForm_ == this)
        Application->mainForm_ = nullptr;
}

void TForm::DoCreate() {
    if (created_)
        return;
    created_ = true;
    Fire(OnCreate);
}

void TForm::BeforeDestruction() {
    if (destroyed_)
        return;
    destroyed_ = true;
    if (OnDestroy)
        OnDestroy(this);
}

void TForm::SetVisible(bool visible) {
    if (visible == visible_)
        return;
    if (visible) {
        visible_ = true;
        Fire(OnShow);
        if (visible_)
            Screen->Activate(this);
    } else {
        Fire(OnHide);
        visible_ = false;
        Application->HintMouseLeave(this);
        Screen->FormHidden(this);
    }
    if (FormDisplay)
        FormDisplay->FormVisibilityChanged(this);
}

void TForm::SetBounds(int left, int top, int width, int height) {
    if (OnCanResize && !destroyed_ && (width != Width() || height != Height())) {
        bool resize = true;
        OnCanResize(this, width, height, resize);
        if (!resize) {
            width = Width();
            height = Height();
        }
    }
    TWinControl::SetBounds(left, top, width, height);
}

void TForm::Show() {
    SetVisible(true);
    if (visible_)
        Screen->Activate(this);
}

void TForm::Close() {
    if (modal_) {
        modalResult_ = mrCancel;
        return;
    }
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    if (!canClose)
        return;
    TCloseAction action = FormStyle == fsMDIChild ? caMinimize : caHide;
    if (OnClose)
        OnClose(this, action);
    if (action == caNone)
        return;
    if (Application->MainForm() == this)
        Application->Terminate();
    else if (action == caHide)
        Hide();
    else if (action == caMinimize)
        SetWindowState(wsMinimized);
    else
        Release();
}

void TForm::SetModalResult(TModalResult result) {
    modalResult_ = result;
}

TModalResult TForm::ShowModal() {
    if (modal_ || visible_ || !enabled_)
        throw EInvalidOperation("Cannot make a visible window modal");
    modal_ = true;
    modalResult_ = mrNone;
    Show();
    // Each round lets the next scripted step act on the form; without one,
    // the form is cancelled as a user closing it would.
    bool defaulted = false;
    while (true) {
        if (modalResult_ == mrNone) {
            TDialogQuestion q;
            q.Kind = "ShowModal";
            q.Caption = Caption();
            q.Form = this;
            q.DefaultAnswer = mrCancel;
            TDialogAnswer a = DialogService().Ask(q);
            if (a.Step) {
                a.Step(*this);
                if (Application->Terminated() && modalResult_ == mrNone)
                    modalResult_ = mrCancel;
            } else if (defaulted) {
                break;
            } else {
                defaulted = true;
                modalResult_ = mrCancel;
            }
        }
        if (modalResult_ == mrNone)
            continue;
        CloseModal();
        if (modalResult_ != mrNone)
            break;
    }
    if (modalResult_ == mrNone)
        modalResult_ = mrCancel;
    modal_ = false;
    Hide();
    return modalResult_;
}

void TForm::CloseModal() {
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    TCloseAction action = caNone;
    if (canClose) {
        action = caHide;
        if (OnClose)
            OnClose(this, action);
    }
    if (action == caNone)
        modalResult_ = mrNone;
    else if (action == caFree)
        Release();
}

void TForm::Release() {
    if (releasing_ || Destroying())
        return;
    releasing_ = true;
    PostMessage(Handle(), CM_RELEASE, 0, 0);
}

void TForm::SetWindowState(TWindowState state) {
    if (state == windowState_)
        return;
    windowState_ = state;
    Resize();
}

void TForm::SetActiveControl(TWinControl* control) {
    if (control == activeControl_)
        return;
    if (control && (control == this || GetParentForm(control) != this))
        return;
    TWinControl* old = activeControl_;
    activeControl_ = control;
    // Every scrolling control around it brings it into view, the nearest
    // first.
    for (TWinControl* p = control ? control->Parent() : nullptr; p; p = p->Parent())
        if (TControlScrollBars* bars = p->ChildScrollBars())
            bars->ScrollInView(control);
    if (old)
        old->Fire(old->OnExit);
    if (control && activeControl_ == control)
        control->Fire(control->OnEnter);
}

bool TForm::Active() const {
    return Screen->ActiveForm() == this;
}

void TForm::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (msg == CM_RELEASE) {
        result = 0;
        Free();
        return;
    }
    if (msg == WM_CLOSE) {
        result = 0;
        Close();
        return;
    }
    TWinControl::Dispatch(msg, wParam, lParam, result);
}

void TForm::Paint(TCanvas& canvas) {
    canvas.Brush.Color = color_;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(ClientRect());
}

namespace {

// The drawing state a paint handler may change on the one canvas that the
// whole window is drawn on.
struct CanvasStateT {
    TFont font;
    TBrush brush;
    TPen pen;
    TPoint penPos;
    int textAlign;

    explicit CanvasStateT(const TCanvas& canvas)
        : font(canvas.Font), brush(canvas.Brush), pen(canvas.Pen), penPos(canvas.PenPos),
          textAlign(canvas.TextAlign) {}
    void RestoreTo(TCanvas& canvas) const {
        canvas.Font = font;
        canvas.Brush = brush;
        canvas.Pen = pen;
        canvas.PenPos = penPos;
        canvas.TextAlign = textAlign;
    }
};

// A windowed control paints on a device of its own, so it starts from a
// fresh state; a graphic control starts from its parent's. Either way what
// it leaves behind (a centred text alignment, a clear brush) reaches no
// sibling drawn after it.
void PaintTree(TControl& control, TCanvas& canvas) {
    const CanvasStateT before(canvas);
    if (dynamic_cast<TWinControl*>(&control)) {
        TFont font;
        font.PixelsPerInch = canvas.PixelsPerInch();
        canvas.Font = font;
        canvas.Brush = TBrush{};
        canvas.Pen = TPen{};
        canvas.PenPos = TPoint{0, 0};
        canvas.TextAlign = TA_LEFT;
    }
    auto* watch = dynamic_cast<TControlPaintWatch*>(CanvasWatch());
    if (watch)
        watch->ControlBegins(control);
    control.Paint(canvas);
    if (auto* win = dynamic_cast<TWinControl*>(&control))
        for (int i = 0; i < win->ControlCount(); ++i) {
            TControl* child = win->Controls(i);
            if (!child->Visible() || child->Width() <= 0 || child->Height() <= 0)
                continue;
            canvas.PushView(child->BoundsRect());
            PaintTree(*child, canvas);
            canvas.PopView();
        }
    if (auto* win = dynamic_cast<TWinControl*>(&control))
        if (const TControlScrollBars* bars = win->ChildScrollBars())
            bars->Paint(canvas);
    if (watch)
        watch->ControlEnds(control);
    before.RestoreTo(canvas);
}

} // namespace

void TControl::PaintTo(TBitmap& bitmap) {
    bitmap.SetSize(Width(), Height());
    PaintOn(bitmap.Canvas());
}

void TControl::PaintOn(TCanvas& canvas) {
    PaintTree(*this, canvas);
}

TRect TForm::AlignRect() const {
    TRect r = ClientRect();
    r.Top = std::min(r.Bottom, r.Top + MenuBarHeight(this));
    return r;
}

void TForm::PaintTo(TBitmap& bitmap) {
    TControl::PaintTo(bitmap);
    if (MenuBarHeight(this) > 0)
        PaintMenuBar(this, bitmap.Canvas());
    // The hint floats above its form: drawn where it lies over it.
    const THintWindow& hint = Application->hintWindow_;
    if (hint.Visible() && Application->hintForm_ == this) {
        const TPoint origin = ClientToScreen(TPoint{0, 0});
        const TRect r = hint.BoundsRect();
        bitmap.Canvas().PushView(
            TRect{r.Left - origin.X, r.Top - origin.Y, r.Right - origin.X, r.Bottom - origin.Y});
        hint.Paint(bitmap.Canvas());
        bitmap.Canvas().PopView();
    }
}

bool TForm::DrawToPng(const UnicodeString& file) {
    if (Width() <= 0 || Height() <= 0)
        return false;
    TBitmap bitmap;
    PaintTo(bitmap);
    return SaveBitmapToPng(bitmap, file);
}

// ----------------------------------------------------------------- TFrame

TFrame::TFrame(TComponent* AOwner)
    : TWinControl(AOwner), scrollBars_(std::make_unique<TControlScrollBars>(*this)) {
    width_ = 320;
    height_ = 240;
}

TFrame::~TFrame() {
    // The children leave without asking the bars.
    MarkDestroying();
}

bool TFrame::AutoScroll() const {
    return scrollBars_->Enabled();
}

void TFrame::SetAutoScroll(bool autoScroll) {
    scrollBars_->SetEnabled(autoScroll);
}

// ------------------------------------------------------------------ TForm

bool TForm::AutoScroll() const {
    return scrollBars_ && scrollBars_->Enabled();
}

void TForm::SetAutoScroll(bool autoScroll) {
    if (!scrollBars_) {
        if (!autoScroll)
            return;
        scrollBars_ = std::make_unique<TControlScrollBars>(*this);
        scrollBars_->Update();
        return;
    }
    scrollBars_->SetEnabled(autoScroll);
}

// ----------------------------------------------------------- TApplication

TApplication::TApplication() : TComponent(nullptr) {}

void TApplication::Run() {
    if (DisplayStartHandler)
        DisplayStartHandler();
    TScreenWatch watch;
    if (mainForm_)
        mainForm_->Show();
    while (!terminated_) {
        if (RunMessageLoop() == -1)
            break;
    }
}

void TApplication::ProcessMessages() {
    ::ProcessMessages();
}

void TApplication::Terminate() {
    if (terminated_)
        return;
    terminated_ = true;
    PostQuitMessage(0);
}

int TApplication::MessageBox(const UnicodeString& text, const UnicodeString& caption, int flags) {
    return ::MessageBox(0, text, caption, static_cast<UINT>(flags));
}

void TApplication::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove && component == mainForm_)
        mainForm_ = nullptr;
}

// ---------------------------------------------------------------- TScreen

TScreen::TScreen() : TComponent(nullptr) {}

void TScreen::SetSize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
}

TForm* TScreen::Forms(int index) const {
    if (index < 0 || index >= FormCount())
        return nullptr;
    return forms_[static_cast<size_t>(index)];
}

TWinControl* TScreen::ActiveControl() const {
    return activeForm_ ? activeForm_->ActiveControl() : nullptr;
}

void TScreen::AddForm(TForm* form) {
    forms_.push_back(form);
}

void TScreen::RemoveForm(TForm* form) {
    forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
    if (activeForm_ == form) {
        activeForm_ = nullptr;
        for (auto it = forms_.rbegin(); it != forms_.rend(); ++it)
            if ((*it)->Visible()) {
                activeForm_ = *it;
                break;
            }
    }
}

void TScreen::Activate(TForm* form) {
    if (form == activeForm_)
        return;
    TForm* old = activeForm_;
    activeForm_ = form;
    // The list runs from the least to the most recently activated form.
    forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
    forms_.push_back(form);
    if (old)
        old->Fire(old->OnDeactivate);
    if (activeForm_ == form)
        form->Fire(form->OnActivate);
}

void TScreen::FormHidden(TForm* form) {
    if (form != activeForm_)
        return;
    TForm* next = nullptr;
    for (auto it = forms_.rbegin(); it != forms_.rend(); ++it)
        if (*it != form && (*it)->Visible()) {
            next = *it;
            break;
        }
    activeForm_ = nullptr;
    form->Fire(form->OnDeactivate);
    if (next && !activeForm_)
        Activate(next);
}

TApplication* const Application = new TApplication;
TScreen* const Screen = new TScreen;
