// The notification-area icon. There is no notification area here: the icon
// keeps its properties and runs its events when the program (or a test)
// plays the user's click, and draws nothing.
#pragma once

#include "Controls.h"

class TTrayIcon : public TComponent {
public:
    explicit TTrayIcon(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TTrayIcon"; }

    // Starts hidden.
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    UnicodeString Hint;

    // The user clicks or double-clicks the icon: the event runs while the
    // icon is shown.
    void Click();
    void DblClick();

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;

private:
    void Fire(const TNotifyEvent& handler);
    bool visible_ = false;
};
