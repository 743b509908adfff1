// Menus and dropped-down lists on the desktop: each open level is a
// borderless pop-up window at its screen position. The pointer highlights a
// row, a click on a row chooses it and closes every level; a click outside
// or Escape closes them without choosing.
#include "Desktop.h"

#include "ListCtrls.h"
#include "Menus.h"

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <vector>

std::uint64_t DesktopNativeWindow(SDL_Window* window);

namespace {

constexpr int kMenuRow = 22;
constexpr int kLineRow = 8;
constexpr int kListRow = 18;
constexpr int kListRows = 8; // rows a dropped-down list shows at most

struct Popup {
    SDL_Window* window = nullptr;
    Uint32 id = 0;
    int left = 0, top = 0, width = 0, height = 0;
    // A menu level: the item whose sub-items are the rows; else a list.
    TMenuItem* parent = nullptr;
    TComboBox* combo = nullptr;
    std::vector<TMenuItem*> items; // the shown sub-items of parent
    std::vector<int> rowTop;       // each row's top, plus the bottom at the end
    int hot = -1;                  // highlighted row
    int first = 0;                 // the list's first shown item
};

class PopupsT {
public:
    bool Open() const { return !levels_.empty(); }

    void OpenMenu(TPopupMenu* menu, int x, int y) {
        CloseAll();
        TControl* from = dynamic_cast<TControl*>(menu->PopupComponent);
        owner_ = from ? GetParentForm(from) : nullptr;
        for (TComponent* c = menu->Owner(); !owner_ && c; c = c->Owner())
            owner_ = dynamic_cast<TForm*>(c);
        OpenLevel(menu->Items(), x, y);
    }

    // The sub-items of a main menu's top item, below its place in the bar.
    void OpenMain(TForm* form, TMenuItem* item) {
        CloseAll();
        owner_ = form;
        bar_ = form->Menu;
        bar_->OpenItem = item;
        form->Invalidate();
        const TRect r = MenuBarItemRect(form, item);
        const TPoint at = form->ClientToScreen(TPoint{r.Left, r.Bottom});
        OpenLevel(item, at.X, at.Y);
    }

    void DropDown(TComboBox* combo) {
        CloseAll();
        owner_ = GetParentForm(combo);
        auto p = std::make_unique<Popup>();
        p->combo = combo;
        const int count = combo->Items()->Count();
        const int rows = std::clamp(count, 1, kListRows);
        p->first = std::clamp(combo->ItemIndex() - rows + 1, 0, std::max(0, count - rows));
        p->hot = combo->ItemIndex();
        TPoint at = combo->ClientToScreen(TPoint{0, combo->Height()});
        Show(*p, at.X, at.Y, std::max(combo->Width(), 40), rows * kListRow + 2);
        levels_.push_back(std::move(p));
        Draw(*levels_.back());
    }

    // Closes every level, choosing nothing. lost: the display is gone, so
    // its windows are only forgotten.
    void CloseAll(bool lost = false) {
        while (!levels_.empty())
            CloseTop(lost);
        if (bar_) {
            bar_->OpenItem = nullptr;
            if (owner_ && !lost)
                owner_->Invalidate();
        }
        bar_ = nullptr;
        owner_ = nullptr;
    }

    void Forget(const TControl* control) {
        if (control != owner_ && !(Open() && levels_.front()->combo == control))
            return;
        // The form goes: its bar is not drawn again.
        if (control == owner_)
            owner_ = nullptr;
        CloseAll();
    }

    // A press on a form's menu bar: a top item with sub-items opens them,
    // one without runs. at in form coordinates; true when it was the bar's.
    bool BarPress(TForm* form, TPoint at) {
        if (at.Y < 0 || at.Y >= MenuBarHeight(form))
            return false;
        TMenuItem* item = MenuBarItemAt(form, at);
        if (!item || !item->Enabled)
            return true;
        if (item->Count() > 0)
            OpenMain(form, item);
        else
            item->Click();
        return true;
    }

    // The desktop's events while a level is open; true when the event was
    // the pop-ups'.
    bool Event(const SDL_Event& e) {
        if (!Open())
            return false;
        // Where the pointer is on the screen decides, not the window SDL
        // names: it may name the window that had the pointer before.
        switch (e.type) {
        case SDL_MOUSEMOTION:
            if (Popup* p = LevelAt(e.motion.windowID, e.motion.x, e.motion.y)) {
                Hover(*p, e.motion.y + WindowTop(e.motion.windowID) - p->top);
                return true;
            }
            // Along the bar of an open main menu, the open top item follows.
            if (bar_ && owner_ && SDL_GetWindowFromID(e.motion.windowID) &&
                !FindId(e.motion.windowID)) {
                int wx = 0, wy = 0;
                SDL_GetWindowPosition(SDL_GetWindowFromID(e.motion.windowID), &wx, &wy);
                const TPoint at = owner_->ScreenToClient(TPoint{wx + e.motion.x, wy + e.motion.y});
                TMenuItem* item =
                    at.Y >= 0 && at.Y < MenuBarHeight(owner_) ? MenuBarItemAt(owner_, at) : nullptr;
                if (item && item != bar_->OpenItem && item->Enabled && item->Count() > 0)
                    OpenMain(owner_, item);
            }
            return FindId(e.motion.windowID) != nullptr;
        case SDL_MOUSEBUTTONDOWN:
            if (LevelAt(e.button.windowID, e.button.x, e.button.y))
                return true;
            // A press anywhere else closes the levels and is used up.
            CloseAll();
            return true;
        case SDL_MOUSEBUTTONUP:
            if (Popup* p = LevelAt(e.button.windowID, e.button.x, e.button.y)) {
                Choose(*p, RowAt(*p, e.button.y + WindowTop(e.button.windowID) - p->top));
                return true;
            }
            // The release of the press that opened the level.
            return true;
        case SDL_MOUSEWHEEL:
            if (Popup* p = FindId(e.wheel.windowID)) {
                if (p->combo)
                    Scroll(*p, e.wheel.y > 0 ? -1 : 1);
                return true;
            }
            return false;
        case SDL_KEYDOWN:
            Key(e.key.keysym.sym);
            return true;
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
            return true;
        case SDL_WINDOWEVENT:
            if (Popup* p = FindId(e.window.windowID)) {
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
                    Draw(*p);
                return true;
            }
            return false;
        default:
            return false;
        }
    }

    std::uint64_t WindowId(int level) const {
        if (level < 0 || level >= static_cast<int>(levels_.size()))
            return 0;
        return DesktopNativeWindow(levels_[static_cast<size_t>(level)]->window);
    }
    TRect Bounds(int level) const {
        if (level < 0 || level >= static_cast<int>(levels_.size()))
            return TRect{};
        const Popup& p = *levels_[static_cast<size_t>(level)];
        return TRect{p.left, p.top, p.left + p.width, p.top + p.height};
    }

private:
    void OpenLevel(TMenuItem* parent, int x, int y) {
        auto p = std::make_unique<Popup>();
        p->parent = parent;
        TCanvas measure;
        int width = 80;
        int top = 2;
        for (int i = 0; i < parent->Count(); ++i) {
            TMenuItem* item = parent->Items(i);
            if (!item || !item->Visible)
                continue;
            p->items.push_back(item);
            p->rowTop.push_back(top);
            top += item->IsLine() ? kLineRow : kMenuRow;
            width = std::max(width, measure.TextWidth(item->Caption()) + 48);
        }
        p->rowTop.push_back(top);
        if (p->items.empty())
            return;
        Show(*p, x, y, width, top + 2);
        levels_.push_back(std::move(p));
        Draw(*levels_.back());
    }

    void Show(Popup& p, int x, int y, int width, int height) {
        // Kept on the screen: to the left or above the point when needed.
        SDL_Rect screen{0, 0, 0, 0};
        if (SDL_GetDisplayBounds(0, &screen) == 0 && screen.w > 0) {
            if (x + width > screen.x + screen.w)
                x = std::max(screen.x, screen.x + screen.w - width);
            if (y + height > screen.y + screen.h)
                y = std::max(screen.y, screen.y + screen.h - height);
        }
        p.left = x;
        p.top = y;
        p.width = width;
        p.height = height;
        p.window =
            SDL_CreateWindow("", x, y, width, height,
                             SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_POPUP_MENU |
                                 SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR);
        p.id = p.window ? SDL_GetWindowID(p.window) : 0;
    }

    void CloseTop(bool lost) {
        std::unique_ptr<Popup> p = std::move(levels_.back());
        levels_.pop_back();
        if (p->window && !lost)
            SDL_DestroyWindow(p->window);
    }

    static int WindowTop(Uint32 id) {
        int x = 0, y = 0;
        if (SDL_Window* w = SDL_GetWindowFromID(id))
            SDL_GetWindowPosition(w, &x, &y);
        return y;
    }
    // The deepest open level that holds the point (x, y) of window id.
    Popup* LevelAt(Uint32 id, int x, int y) {
        SDL_Window* w = SDL_GetWindowFromID(id);
        if (!w)
            return nullptr;
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(w, &wx, &wy);
        x += wx;
        y += wy;
        for (auto it = levels_.rbegin(); it != levels_.rend(); ++it) {
            Popup& p = **it;
            if (x >= p.left && y >= p.top && x < p.left + p.width && y < p.top + p.height)
                return &p;
        }
        return nullptr;
    }
    Popup* FindId(Uint32 id) {
        for (auto& p : levels_)
            if (p->id == id)
                return p.get();
        return nullptr;
    }
    int Level(const Popup& p) const {
        for (size_t i = 0; i < levels_.size(); ++i)
            if (levels_[i].get() == &p)
                return static_cast<int>(i);
        return -1;
    }

    // The row at y of the pop-up's window; -1 on none (or a separator).
    int RowAt(const Popup& p, int y) const {
        if (p.combo) {
            if (y < 1 || y >= p.height - 1)
                return -1;
            int index = p.first + (y - 1) / kListRow;
            return index < p.combo->Items()->Count() ? index : -1;
        }
        for (size_t i = 0; i < p.items.size(); ++i)
            if (y >= p.rowTop[i] && y < p.rowTop[i + 1])
                return p.items[i]->IsLine() ? -1 : static_cast<int>(i);
        return -1;
    }

    void Hover(Popup& p, int y) {
        int row = RowAt(p, y);
        if (row < 0 || row == p.hot)
            return;
        SetHot(p, row);
    }

    void SetHot(Popup& p, int row) {
        p.hot = row;
        Draw(p);
        if (p.combo)
            return;
        // A menu level: the deeper levels follow the highlighted row.
        const int level = Level(p);
        while (static_cast<int>(levels_.size()) > level + 1)
            CloseTop(false);
        TMenuItem* item = p.items[static_cast<size_t>(row)];
        item->UserHover(TPoint{p.left + p.width / 2, p.top + p.rowTop[static_cast<size_t>(row)]});
        if (item->Count() > 0 && item->Enabled)
            OpenLevel(item, p.left + p.width - 2, p.top + p.rowTop[static_cast<size_t>(row)] - 2);
    }

    void Scroll(Popup& p, int by) {
        const int count = p.combo->Items()->Count();
        const int rows = std::clamp(count, 1, kListRows);
        p.first = std::clamp(p.first + by, 0, std::max(0, count - rows));
        Draw(p);
    }

    void Key(SDL_Keycode key) {
        Popup& p = *levels_.back();
        if (key == SDLK_ESCAPE) {
            // A list or a top menu level closes; a deeper level goes back.
            if (levels_.size() > 1)
                CloseTop(false);
            else
                CloseAll();
            return;
        }
        if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
            Choose(p, p.hot);
            return;
        }
        if (key != SDLK_DOWN && key != SDLK_UP)
            return;
        const int step = key == SDLK_DOWN ? 1 : -1;
        if (p.combo) {
            const int count = p.combo->Items()->Count();
            if (count == 0)
                return;
            p.hot = std::clamp(p.hot + step, 0, count - 1);
            const int rows = std::clamp(count, 1, kListRows);
            if (p.hot < p.first)
                p.first = p.hot;
            if (p.hot >= p.first + rows)
                p.first = p.hot - rows + 1;
            Draw(p);
            return;
        }
        const int n = static_cast<int>(p.items.size());
        for (int i = 1; i <= n; ++i) {
            int row = ((p.hot < 0 ? (step > 0 ? -1 : n) : p.hot) + step * i % n + n) % n;
            if (!p.items[static_cast<size_t>(row)]->IsLine()) {
                SetHot(p, row);
                return;
            }
        }
    }

    // The row is chosen: every level closes, then the choice runs.
    void Choose(Popup& p, int row) {
        if (row < 0)
            return;
        if (TComboBox* combo = p.combo) {
            CloseAll();
            combo->UserSelect(row);
            combo->Invalidate();
            return;
        }
        TMenuItem* item = p.items[static_cast<size_t>(row)];
        if (!item->Enabled)
            return;
        if (item->Count() > 0) {
            if (p.hot != row)
                SetHot(p, row);
            return;
        }
        CloseAll();
        item->Click();
    }

    void Draw(Popup& p) {
        if (!p.window)
            return;
        TBitmap bitmap(p.width, p.height);
        TCanvas& c = bitmap.Canvas();
        c.Brush.Style = bsSolid;
        c.Brush.Color = p.combo ? clWindow : clMenu;
        c.FillRect(TRect{0, 0, p.width, p.height});
        c.Brush.Color = clGray;
        c.FrameRect(TRect{0, 0, p.width, p.height});
        auto row = [&](const TRect& r, const UnicodeString& text, bool hot, bool enabled, int x) {
            c.Brush.Color = hot ? clHighlight : (p.combo ? clWindow : clMenu);
            c.FillRect(r);
            c.Font.Color = !enabled ? clGrayText : hot ? clHighlightText : clWindowText;
            c.TextRect(r, x, r.Top + std::max(0, (r.Height() - c.TextHeight(text)) / 2), text);
        };
        if (p.combo) {
            const int count = p.combo->Items()->Count();
            for (int i = 0; i < kListRows && p.first + i < count; ++i) {
                const int index = p.first + i;
                TRect r{1, 1 + i * kListRow, p.width - 1, 1 + (i + 1) * kListRow};
                row(r, p.combo->Items()->Strings(index), index == p.hot, true, 4);
            }
        } else {
            for (size_t i = 0; i < p.items.size(); ++i) {
                TMenuItem* item = p.items[i];
                TRect r{2, p.rowTop[i], p.width - 2, p.rowTop[i + 1]};
                if (item->IsLine()) {
                    c.Pen.Color = clGray;
                    c.MoveTo(r.Left + 2, r.Top + kLineRow / 2);
                    c.LineTo(r.Right - 2, r.Top + kLineRow / 2);
                    continue;
                }
                const bool hot = static_cast<int>(i) == p.hot;
                row(r, item->Caption(), hot, item->Enabled, 22);
                const TColor mark = hot ? clHighlightText : clWindowText;
                const int cy = (r.Top + r.Bottom) / 2;
                if (item->Checked()) {
                    c.Brush.Color = mark;
                    c.Pen.Color = mark;
                    if (item->RadioItem)
                        c.Ellipse(8, cy - 3, 15, cy + 4);
                    else
                        c.Polyline({TPoint{7, cy}, TPoint{10, cy + 3}, TPoint{16, cy - 4}});
                }
                if (item->Count() > 0) {
                    c.Brush.Color = mark;
                    c.Pen.Color = mark;
                    const int x = r.Right - 10;
                    c.Polygon({TPoint{x, cy - 4}, TPoint{x + 4, cy}, TPoint{x, cy + 4}});
                }
            }
        }
        SDL_Surface* surface = SDL_GetWindowSurface(p.window);
        if (!surface)
            return;
        const std::vector<std::uint32_t>& data = bitmap.Data();
        if (SDL_MUSTLOCK(surface))
            SDL_LockSurface(surface);
        SDL_ConvertPixels(std::min(surface->w, p.width), std::min(surface->h, p.height),
                          SDL_PIXELFORMAT_RGB888, data.data(), p.width * 4, surface->format->format,
                          surface->pixels, surface->pitch);
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurface(p.window);
    }

    std::vector<std::unique_ptr<Popup>> levels_;
    TForm* owner_ = nullptr;
    TMainMenu* bar_ = nullptr; // the main menu whose item is open
};

PopupsT g_popups;

const bool g_menuHandler = [] {
    PopupMenuShowHandler = [](TPopupMenu* menu, int x, int y) {
        if (TDesktop::Running())
            g_popups.OpenMenu(menu, x, y);
    };
    return true;
}();

} // namespace

// The desktop's hooks (Desktop.cpp).
bool DesktopPopupsEvent(const SDL_Event& e) {
    (void)g_menuHandler;
    return g_popups.Event(e);
}

// A left press at a point of a form (at) on a control in it: the form's
// menu bar opens its menu; a combo box's button (or the whole box when it
// has no edit field) drops its list. x, y in the control's client
// coordinates; true when the list opened.
bool DesktopPopupsPress(TForm* form, TPoint at, TControl* control, int x, int /*y*/) {
    if (g_popups.BarPress(form, at))
        return true;
    auto* combo = dynamic_cast<TComboBox*>(control);
    if (!combo || combo->Style() == csSimple)
        return false;
    const int h = combo->ClientHeight();
    const int button = h > 4 ? h - 4 : 0;
    if (combo->HasEdit() && x < combo->ClientWidth() - button - 2)
        return false;
    if (combo->CanFocus())
        combo->SetFocus();
    g_popups.DropDown(combo);
    return true;
}

void DesktopPopupsForget(const TControl* control) {
    g_popups.Forget(control);
}

void DesktopPopupsCloseAll(bool lost) {
    g_popups.CloseAll(lost);
}

std::uint64_t TDesktop::PopupWindowId(int level) {
    return g_popups.WindowId(level);
}

TRect TDesktop::PopupBounds(int level) {
    return g_popups.Bounds(level);
}
