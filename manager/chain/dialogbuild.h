// Building the controls of the chain management's windows and dialogs in
// code: a label at a place, a named control of any class with its bounds, a
// tree filter button and a popup menu entry.
#pragma once

#include "Buttons.h"
#include "Controls.h"
#include "Menus.h"
#include "StdCtrls.h"

#include <functional>

namespace dialogbuild {

inline TLabel* AddLabel(TComponent* owner, TWinControl* parent, const UnicodeString& caption, int x,
                        int y) {
    auto* label = new TLabel(owner);
    label->SetParent(parent);
    label->SetCaption(caption);
    label->SetLeft(x);
    label->SetTop(y);
    return label;
}

template <class C>
C* AddControl(TComponent* owner, TWinControl* parent, const char* name, int x, int y, int w,
              int h) {
    auto* control = new C(owner);
    control->SetName(name);
    control->SetParent(parent);
    control->SetBounds(x, y, w, h);
    return control;
}

// A flat filter button anchored to the bottom left of a manager window;
// buttons of one group index press each other up.
inline TSpeedButton* AddFilterButton(TWinControl* owner, const char* name, int x, int y, int w,
                                     int h, int group, const char* hint,
                                     std::function<void(TObject*)> onClick) {
    auto* button = new TSpeedButton(owner);
    button->SetName(name);
    button->SetParent(owner);
    button->SetBounds(x, y, w, h);
    button->SetAnchors({akLeft, akBottom});
    button->SetGroupIndex(group);
    button->Hint = hint;
    button->ShowHint = true;
    button->Flat = true;
    button->OnClick = std::move(onClick);
    return button;
}

inline TMenuItem* AddPopupItem(TComponent* owner, TPopupMenu* menu, const char* name,
                               const char* caption) {
    auto* item = new TMenuItem(owner);
    item->SetName(name);
    item->SetCaption(caption);
    menu->Items()->Add(item);
    return item;
}

} // namespace dialogbuild
