// A check that a user can reach every setting of a window's settings pages
// at the size the window has, each page brought to the front in turn.
//
// The layout check leaves a control wholly outside its parent alone (the
// part of a window that its compact view leaves off). On a settings page
// nothing is out of view by design, so here every showing control must lie
// whole within its parent's client area, level by level down from the page,
// unless that parent scrolls to it: a scroll box, or a frame or form whose
// scroll bars are on (ScrollBars.h). The bars scroll right and down from
// the unscrolled origin, so a control above or left of it stays out of
// reach even there. A folded category panel opens by its header: what it
// holds counts as in reach.
#pragma once

#include "LayoutCheck.h"

#include "CategoryPanels.h"
#include "ComCtrls.h"
#include "Controls.h"
#include "ScrollBars.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace reach_check {

// Whether parent's scroll bars bring the control into view.
inline bool ScrollsTo(const TWinControl* parent, const TControl* control) {
    const TControlScrollBars* bars = parent->ChildScrollBars();
    if (bars == nullptr || !bars->Enabled())
        return false;
    const TRect r = control->BoundsRect();
    return r.Left + bars->Position(false) >= 0 && r.Top + bars->Position(true) >= 0;
}

// The showing controls inside parent that a user cannot bring into view,
// keyed "unreachable Form.Page.Control", with their rectangles.
inline void CollectOutOfReach(TWinControl* parent, std::map<std::string, std::string>& found) {
    // A folded area's settings come into view when its header opens it.
    if (auto* area = dynamic_cast<const TCategoryPanel*>(parent); area && area->Collapsed())
        return;
    const TRect client = parent->ClientRect();
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (!layout_check::Shown(c))
            continue;
        const TRect r = c->BoundsRect();
        if (!layout_check::Contains(client, r) && !ScrollsTo(parent, c)) {
            found.emplace("unreachable " + layout_check::ControlPath(c),
                          layout_check::ControlPath(c) + " " + layout_check::RectText(r) +
                              " beyond " + layout_check::ControlPath(parent) + " client " +
                              layout_check::RectText(client));
            // What it holds is out of reach with it.
            continue;
        }
        if (auto* win = dynamic_cast<TWinControl*>(c))
            CollectOutOfReach(win, found);
    }
}

// What lies out of reach on each page of pages in turn, the pages of page
// controls on them included; the detail names the page it was found on.
// Each page control gets its front page back afterwards.
inline std::map<std::string, std::string> PagesOutOfReach(TPageControl* pages) {
    std::map<std::string, std::string> found;
    const auto look = [&found](TWinControl* page, const std::string& view) {
        std::map<std::string, std::string> here;
        CollectOutOfReach(page, here);
        for (const auto& [key, detail] : here)
            found.emplace(key, detail + " (" + view + ")");
    };
    TTabSheet* front = pages->ActivePage();
    for (int t = 0; t < pages->TabCount(); ++t) {
        TTabSheet* page = pages->TabPage(t);
        layout_check::ShowPage(pages, page);
        const std::string name = "page \"" + page->Caption().ToUtf8() + "\"";
        look(page, name);
        layout_check::ForEachPage(page, name, [&](const std::string& view) { look(page, view); });
    }
    if (front)
        layout_check::ShowPage(pages, front);
    return found;
}

// Fails for every control out of reach on the pages that is not in known;
// returns the keys found.
inline std::set<std::string> ExpectEverySettingInReach(TPageControl* pages,
                                                       const std::set<std::string>& known = {}) {
    SCOPED_TRACE("pages " + layout_check::ControlPath(pages));
    std::set<std::string> seen;
    for (const auto& [key, detail] : PagesOutOfReach(pages)) {
        seen.insert(key);
        if (!known.count(key))
            ADD_FAILURE() << key << ": " << detail;
    }
    return seen;
}

} // namespace reach_check
