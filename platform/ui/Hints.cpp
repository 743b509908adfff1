// The hint window and the application's hint timing.
#include "Controls.h"

#include <algorithm>

namespace {

// Margin between the frame and the text.
constexpr int kHintMarginX = 3;
constexpr int kHintMarginY = 1;
// The hint sits this far below the pointer, clear of the arrow.
constexpr int kHintBelowPointer = 20;

std::vector<UnicodeString> HintLines(const UnicodeString& text) {
    std::vector<UnicodeString> lines;
    UnicodeString line;
    for (int i = 1; i <= text.Length(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.push_back(line);
            line = UnicodeString();
            if (c == u'\r' && i < text.Length() && text[i + 1] == u'\n')
                ++i;
        } else {
            line += c;
        }
    }
    lines.push_back(line);
    return lines;
}

// The topmost showing control at a screen point: forms from the one
// activated last, children from the one drawn last.
TControl* ControlAt(TPoint screenPos) {
    for (int i = Screen->FormCount() - 1; i >= 0; --i) {
        TForm* form = Screen->Forms(i);
        if (!form || !form->Visible() || !form->BoundsRect().Contains(screenPos))
            continue;
        TControl* found = form;
        for (bool deeper = true; deeper;) {
            deeper = false;
            auto* win = dynamic_cast<TWinControl*>(found);
            if (!win)
                break;
            const TPoint p = win->ScreenToClient(screenPos);
            for (int c = win->ControlCount() - 1; c >= 0; --c) {
                TControl* child = win->Controls(c);
                if (child->Visible() && child->BoundsRect().Contains(p)) {
                    found = child;
                    deeper = true;
                    break;
                }
            }
        }
        return found;
    }
    return nullptr;
}

bool Contains(const TComponent* outer, const TComponent* inner) {
    if (outer == inner)
        return true;
    auto* outerControl = dynamic_cast<const TWinControl*>(outer);
    auto* innerControl = dynamic_cast<const TControl*>(inner);
    return outerControl && innerControl && outerControl->ContainsControl(innerControl);
}

} // namespace

// ------------------------------------------------------------ THintWindow

THintWindow::THintWindow() {
    Font.Color = clInfoText;
}

TSize THintWindow::Extent(const UnicodeString& text) const {
    TextMeasurer& measure = TextMeasurer::Instance();
    const int lineHeight = measure.TextHeight(Font, "X");
    TSize size;
    for (const UnicodeString& line : HintLines(text)) {
        size.cx = std::max(size.cx, measure.TextWidth(Font, line));
        size.cy += lineHeight;
    }
    // A one-pixel frame on each side.
    size.cx += 2 * (kHintMarginX + 1);
    size.cy += 2 * (kHintMarginY + 1);
    return size;
}

void THintWindow::Paint(TCanvas& canvas) const {
    const TRect r{0, 0, bounds_.Width(), bounds_.Height()};
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = Color;
    canvas.FillRect(r);
    // FrameRect draws with the brush.
    canvas.Brush.Color = clBlack;
    canvas.FrameRect(r);
    canvas.Brush.Style = bsClear;
    canvas.Font = Font;
    const int lineHeight = canvas.TextHeight("X");
    int y = kHintMarginY + 1;
    for (const UnicodeString& line : HintLines(text_)) {
        if (!line.IsEmpty())
            canvas.TextOut(kHintMarginX + 1, y, line);
        y += lineHeight;
    }
}

// ------------------------------------------------------- TApplication hints

UnicodeString TApplication::CurrentHintText() const {
    if (!ShowHint || !hintSource_ || !hintTextOf_ || hintSource_->Destroying())
        return UnicodeString();
    return hintTextOf_();
}

void TApplication::HintMouseMove(TComponent* source, TForm* form, TPoint screenPos,
                                 std::function<UnicodeString()> textOf) {
    if (!source)
        return;
    hintPointer_ = screenPos;
    if (source != hintSource_) {
        DropHintSource();
        hintSource_ = source;
        hintForm_ = form;
        hintTextOf_ = std::move(textOf);
        hintPoint_ = screenPos;
        hintState_ = HintStateT::Waiting;
        RestartHintTimer(HintPause);
        return;
    }
    hintForm_ = form;
    hintTextOf_ = std::move(textOf);
    // A shown hint stays where it came up (a hint gone stays down) while
    // its text is the same; the text is checked here as well, for controls
    // that set it after their mouse handlers ran. Only a pointer at rest
    // shows a hint: each move starts the pause anew.
    HintTextCheck(source);
    if (hintState_ == HintStateT::Idle || hintState_ == HintStateT::Waiting) {
        hintState_ = HintStateT::Waiting;
        hintPoint_ = screenPos;
        RestartHintTimer(HintPause);
    }
}

void TApplication::HintTextCheck(const TComponent* source) {
    if (!source || source != hintSource_)
        return;
    if (hintState_ != HintStateT::Shown && hintState_ != HintStateT::Done)
        return;
    if (CurrentHintText() == hintText_)
        return;
    hintWindow_.visible_ = false;
    hintState_ = HintStateT::Waiting;
    hintPoint_ = hintPointer_;
    RestartHintTimer(HintPause);
}

void TApplication::HintMouseLeave(const TComponent* source) {
    if (source && hintSource_ && Contains(source, hintSource_))
        DropHintSource();
}

void TApplication::HintSourceGone(const TComponent* component) {
    if (component && (component == hintSource_ || component == hintForm_))
        DropHintSource();
}

void TApplication::ActivateHint(TPoint screenPos) {
    TControl* control = ControlAt(screenPos);
    if (!control)
        return;
    if (control != hintSource_) {
        DropHintSource();
        hintSource_ = control;
        hintForm_ = GetParentForm(control);
        hintTextOf_ = [control] {
            return control->Showing() && control->ShowHint ? control->Hint : UnicodeString();
        };
    }
    hintPointer_ = screenPos;
    const UnicodeString text = CurrentHintText();
    if (text.IsEmpty())
        return;
    ShowHintAt(screenPos, text);
}

void TApplication::CancelHint() {
    if (hintState_ == HintStateT::Idle || !hintSource_)
        return;
    if (hintState_ != HintStateT::Shown)
        hintText_ = CurrentHintText();
    hintWindow_.visible_ = false;
    hintState_ = HintStateT::Done;
    if (hintTimer_)
        hintTimer_->SetEnabled(false);
}

void TApplication::ShowHintAt(TPoint screenPos, const UnicodeString& text) {
    hintPoint_ = screenPos;
    hintText_ = text;
    hintWindow_.text_ = text;
    TSize size = hintWindow_.Extent(text);
    const TRect desk = Screen->DesktopRect();
    size.cx = std::min(size.cx, desk.Width());
    int left = screenPos.X;
    int top = screenPos.Y + kHintBelowPointer;
    // Kept on the screen: moved left, or put above the pointer.
    if (left + size.cx > desk.Right)
        left = desk.Right - size.cx;
    if (top + size.cy > desk.Bottom)
        top = screenPos.Y - size.cy;
    left = std::max(left, desk.Left);
    top = std::max(top, desk.Top);
    hintWindow_.bounds_ = Bounds(left, top, size.cx, size.cy);
    hintWindow_.visible_ = true;
    hintState_ = HintStateT::Shown;
    if (HintHidePause > 0)
        RestartHintTimer(HintHidePause);
    else if (hintTimer_)
        hintTimer_->SetEnabled(false);
}

void TApplication::HintTimerFired() {
    if (hintTimer_)
        hintTimer_->SetEnabled(false);
    if (hintState_ == HintStateT::Waiting) {
        const UnicodeString text = CurrentHintText();
        if (text.IsEmpty()) {
            hintText_ = text;
            hintState_ = HintStateT::Done;
            return;
        }
        ShowHintAt(hintPoint_, text);
    } else if (hintState_ == HintStateT::Shown) {
        hintWindow_.visible_ = false;
        hintState_ = HintStateT::Done;
    }
}

void TApplication::RestartHintTimer(int ms) {
    if (ms <= 0) {
        if (hintTimer_)
            hintTimer_->SetEnabled(false);
        HintTimerFired();
        return;
    }
    if (!hintTimer_) {
        hintTimer_ = std::make_unique<TWindowTimer>();
        hintTimer_->SetEnabled(false);
        hintTimer_->OnTimer = [this](TWindowTimer*) { HintTimerFired(); };
    }
    hintTimer_->SetEnabled(false);
    hintTimer_->SetInterval(static_cast<unsigned>(ms));
    hintTimer_->SetEnabled(true);
}

void TApplication::DropHintSource() {
    hintWindow_.visible_ = false;
    hintState_ = HintStateT::Idle;
    hintSource_ = nullptr;
    hintForm_ = nullptr;
    hintTextOf_ = nullptr;
    hintText_ = UnicodeString();
    if (hintTimer_)
        hintTimer_->SetEnabled(false);
}
