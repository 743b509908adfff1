// Menus and dropped-down lists on the desktop: each open level is a
// borderless pop-up window at its screen position. The pointer highlights a
// row, a click on a row chooses it and closes every level; a click outside
// (also outside every window of the program: the levels hold the mouse) or
// Escape closes them without choosing. Alt and a caption's accelerator
// opens a menu of the form's bar; in an open menu the accelerator alone
// picks its item.
#include "Desktop.h"

#include "ListCtrls.h"
#include "Menus.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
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
        // Where the screen ends below the box the list drops above it, as
        // the system's does, never over the box (whose press opened it).
        const int height = rows * kListRow + 2;
        SDL_Rect screen{0, 0, 0, 0};
        if (SDL_GetDisplayBounds(0, &screen) == 0 && screen.h > 0 &&
            at.Y + height > screen.y + screen.h && at.Y - combo->Height() - height >= screen.y)
            at.Y -= combo->Height() + height;
        Show(*p, at.X, at.Y, std::max(combo->Width(), 40), height);
        levels_.push_back(std::move(p));
        Draw(*levels_.back());
    }

    // Closes every level, choosing nothing. lost: the display is gone, so
    // its windows are only forgotten.
    void CloseAll(bool lost = false) {
        while (!levels_.empty())
            CloseTop(lost);
        if (captured_ && !lost)
            SDL_CaptureMouse(SDL_FALSE);
        captured_ = false;
        // Without a window manager a level that shows takes the keyboard,
        // and none has it once the level goes: it goes back to the window
        // that had it.
        if (levelFocused_ && !lost)
            if (SDL_Window* before = SDL_GetWindowFromID(focusBefore_))
                SDL_SetWindowInputFocus(before);
        levelFocused_ = false;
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

    // Alt with a letter on a form with a menu bar: the top item whose
    // accelerator it is opens its menu with its first row highlighted, or
    // runs when it has none. True when the key was the bar's. Only the left
    // Alt: the right one is AltGr on German keyboards, and AltGr+Q types
    // "@".
    bool MenuKey(TForm* form, SDL_Keycode key, Uint16 mod) {
        if (!form || !form->Menu || !(mod & KMOD_LALT) || (mod & (KMOD_CTRL | KMOD_RALT)) ||
            key <= 32 || key > 0xFFFF)
            return false;
        TMenuItem* root = form->Menu->Items();
        for (int i = 0; i < root->Count(); ++i) {
            TMenuItem* item = root->Items(i);
            if (!item || !item->Visible ||
                !MenuAcceleratorMatches(MenuAccelerator(item->Caption()),
                                        static_cast<char16_t>(key)))
                continue;
            swallowText_ = true;
            if (!item->Enabled)
                return true;
            if (item->Count() == 0) {
                item->Click();
                return true;
            }
            OpenMain(form, item);
            if (Open())
                MoveHot(*levels_.back(), 1);
            return true;
        }
        return false;
    }

    // The desktop's events while a level is open; true when the event was
    // the pop-ups'.
    bool Event(const SDL_Event& e) {
        // The character of a key that an accelerator used is not typed.
        if (e.type == SDL_KEYDOWN)
            swallowText_ = false;
        if (e.type == SDL_TEXTINPUT && swallowText_) {
            swallowText_ = false;
            return true;
        }
        if (!Open())
            return false;
        // Where the pointer is on the screen decides, not the window SDL
        // names: it may name the window that had the pointer before.
        switch (e.type) {
        case SDL_MOUSEMOTION:
            if (SDL_Window* w = SDL_GetWindowFromID(e.motion.windowID)) {
                int wx = 0, wy = 0;
                SDL_GetWindowPosition(w, &wx, &wy);
                const TPoint at{wx + e.motion.x, wy + e.motion.y};
                if (at == pointer_)
                    return FindId(e.motion.windowID) != nullptr;
                pointer_ = at;
            }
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
            if (Popup* p = LevelAt(e.wheel.windowID, e.wheel.mouseX, e.wheel.mouseY)) {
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
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                    levelFocused_ = true;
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
            width = std::max(width, measure.TextWidth(MenuCaptionText(item->Caption())) + 48);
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
        // A level that replaces another finds the keyboard with none yet:
        // the window remembered before keeps it.
        if (levels_.empty())
            if (SDL_Window* focus = SDL_GetKeyboardFocus())
                focusBefore_ = SDL_GetWindowID(focus);
        p.window =
            SDL_CreateWindow("", x, y, width, height,
                             SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_POPUP_MENU |
                                 SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR);
        p.id = p.window ? SDL_GetWindowID(p.window) : 0;
        // The first level holds the mouse, so that a press outside every
        // window of the program reaches it too. The pointer resting where
        // it is picks no row.
        if (levels_.empty() && p.window) {
            if (!captured_)
                captured_ = SDL_CaptureMouse(SDL_TRUE) == 0;
            SDL_GetGlobalMouseState(&pointer_.X, &pointer_.Y);
        }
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

    // The level that the keys act on: the deepest one with a highlighted
    // row (a sub-menu that only opened beside its highlighted item is not
    // entered yet), else the deepest.
    Popup& KeyLevel() {
        for (auto it = levels_.rbegin(); it != levels_.rend(); ++it)
            if ((*it)->hot >= 0)
                return **it;
        return *levels_.back();
    }

    // The next row of a menu level that is no line, in the step's direction
    // from the highlighted one, round the ends.
    void MoveHot(Popup& p, int step) {
        const int n = static_cast<int>(p.items.size());
        for (int i = 1; i <= n; ++i) {
            int row = ((p.hot < 0 ? (step > 0 ? -1 : n) : p.hot) + step * i % n + n) % n;
            if (!p.items[static_cast<size_t>(row)]->IsLine()) {
                SetHot(p, row);
                return;
            }
        }
    }

    // The row chosen by a key: an item with sub-items opens them with their
    // first row highlighted; any other row is chosen as by a click.
    void KeyChoose(Popup& p, int row) {
        if (row >= 0 && !p.combo) {
            TMenuItem* item = p.items[static_cast<size_t>(row)];
            if (item->Count() > 0 && item->Enabled) {
                if (p.hot != row)
                    SetHot(p, row);
                if (levels_.back().get() != &p && levels_.back()->hot < 0)
                    MoveHot(*levels_.back(), 1);
                return;
            }
        }
        Choose(p, row);
    }

    void Key(SDL_Keycode key) {
        Popup& p = KeyLevel();
        if (key == SDLK_ESCAPE) {
            // A list or a top menu level closes; a deeper level goes back.
            if (levels_.size() > 1)
                CloseTop(false);
            else
                CloseAll();
            return;
        }
        if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
            KeyChoose(p, p.hot);
            return;
        }
        if (key != SDLK_DOWN && key != SDLK_UP) {
            if (!p.combo && key > 32 && key <= 0xFFFF)
                Accelerator(p, static_cast<char16_t>(key));
            return;
        }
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
        MoveHot(p, step);
    }

    // A typed character in a menu level: the one item whose accelerator it
    // is is chosen (its sub-menu opens with the first row highlighted); of
    // several, the next one after the highlighted row is highlighted.
    void Accelerator(Popup& p, char16_t typed) {
        std::vector<int> rows;
        for (size_t i = 0; i < p.items.size(); ++i)
            if (!p.items[i]->IsLine() &&
                MenuAcceleratorMatches(MenuAccelerator(p.items[i]->Caption()), typed))
                rows.push_back(static_cast<int>(i));
        if (rows.empty())
            return;
        swallowText_ = true;
        if (rows.size() == 1) {
            // Highlighted first: a disabled item shows, and does nothing.
            if (p.hot != rows[0])
                SetHot(p, rows[0]);
            KeyChoose(p, rows[0]);
            return;
        }
        auto next = std::find_if(rows.begin(), rows.end(), [&](int r) { return r > p.hot; });
        SetHot(p, next == rows.end() ? rows.front() : *next);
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
        auto row = [&](const TRect& r, const UnicodeString& text, bool hot, bool enabled, int x,
                       bool caption = false) {
            c.Brush.Color = hot ? clHighlight : (p.combo ? clWindow : clMenu);
            c.FillRect(r);
            c.Font.Color = !enabled ? clGrayText : hot ? clHighlightText : clWindowText;
            const int y = r.Top + std::max(0, (r.Height() - c.TextHeight(text)) / 2);
            if (caption)
                DrawMenuCaption(c, r, x, y, text);
            else
                c.TextRect(r, x, y, text);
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
                row(r, item->Caption(), hot, item->Enabled, 22, true);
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
    bool captured_ = false;
    bool swallowText_ = false;
    // The window that had the keyboard as the first level opened, and
    // whether a level took it since.
    Uint32 focusBefore_ = 0;
    bool levelFocused_ = false;
    TPoint pointer_{INT_MIN, INT_MIN}; // the pointer's last screen point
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

// Alt and a letter on a form: its menu bar's item with that accelerator
// opens; true when the key was the bar's.
bool DesktopPopupsMenuKey(TForm* form, SDL_Keycode key, Uint16 mod) {
    return g_popups.MenuKey(form, key, mod);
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
