// A named item of one of the timeline window's pop-up menus, owned by the
// window, appended to parent.
#pragma once

#include "Menus.h"

#include <utility>

inline TMenuItem* AddTimelineMenuItem(TComponent* owner, TMenuItem* parent, const char* name,
                                      const UnicodeString& caption, TNotifyEvent onClick) {
    auto* item = new TMenuItem(owner);
    item->SetName(name);
    item->SetCaption(caption);
    item->OnClick = std::move(onClick);
    parent->Add(item);
    return item;
}
