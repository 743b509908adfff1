// A control that keeps and draws its own text, without being an edit of
// the class library (a number field), and takes typing on the desktop: the
// desktop tells it when the focus comes to it by a click or Tab, each
// character that its KeyPress let through (backspace as '\b'), and when the
// focus leaves it for another control, before that control's OnEnter and
// its own OnExit run. Headless nothing calls these.
#pragma once

class TDesktopTypingTarget {
public:
    virtual void DesktopFocusEntered() = 0;
    virtual void DesktopTyped(char16_t ch) = 0;
    virtual void DesktopFocusLeaving() = 0;

protected:
    ~TDesktopTypingTarget() = default;
};
