/*
 * Keeps the tree of menu items behind main and pop-up menus, works out captions and accelerators,
 * and lays out and paints a form's menu bar. A parent-child link is held twice, in the parent's
 * list and in the child's parent pointer, and both sides change together. A menu's root item
 * points back to its menu, so an item finds its menu by climbing. Bar height, hit test and
 * painting share one walk over the visible top items, which keeps their rectangles in agreement.
 */
#include "Menus.h"

#include <algorithm>

void (*PopupMenuShowHandler)(TPopupMenu* menu, int x, int y) = nullptr;

namespace {

// Right clicks on controls open their pop-up menus through this unit.
const bool popupHandlerInstalled = [] {
    // Assigned once during static initialisation; the bool exists to make that happen. With
    // AutoPopup off this route does nothing, while a direct call of Popup still opens the menu.
    PopupMenuHandler = [](TPopupMenu* menu, int x, int y) {
        if (menu && menu->AutoPopup)
            menu->Popup(x, y);
    };
    return true;
}();

} // namespace

// --------------------------------------------------------------- menu item

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {
    (void)popupHandlerInstalled;
}

void TMenuItem::BeforeDestruction() {
    // Sub-items go with their item, whoever owns them.
    Clear();
    // Remove ends in Delete, which nulls parent_, so the same steps in the destructor then find
    // nothing left to do.
    if (parent_)
        parent_->Remove(this);
}

TMenuItem::~TMenuItem() {
    // Deleted without Free: the same steps, done here.
    Clear();
    if (parent_)
        parent_->Remove(this);
}

void TMenuItem::SetChecked(bool checked) {
    if (checked == checked_)
        return;
    checked_ = checked;
    if (checked && RadioItem && parent_) {
        for (TMenuItem* sibling : parent_->items_)
            if (sibling != this && sibling->RadioItem && sibling->GroupIndex == GroupIndex)
                sibling->checked_ = false;
    }
}

TMenuItem* TMenuItem::Items(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return items_[static_cast<size_t>(index)];
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int TMenuItem::MenuIndex() const {
    return parent_ ? parent_->IndexOf(this) : -1;
}

TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* item = this;
    while (item->parent_)
        item = item->parent_;
    return item->menu_;
}

void TMenuItem::Add(TMenuItem* item) {
    Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item)
        return;
    // Moving an item, even within the same parent, needs Remove first.
    if (item->parent_)
        throw EMenuError("Menu inserted twice");
    // An item placed below itself would close a ring, and the climb to the root in GetParentMenu
    // would never end.
    for (const TMenuItem* p = this; p; p = p->parent_)
        if (p == item)
            throw EMenuError("Menu item inserted into itself");
    // With three sub-items, -1 becomes 0 (in front) and 99 becomes 3 (at the end).
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
}

void TMenuItem::Delete(int index) {
    if (index < 0 || index >= Count())
        return;
    TMenuItem* item = items_[static_cast<size_t>(index)];
    items_.erase(items_.begin() + index);
    item->parent_ = nullptr;
}

void TMenuItem::Remove(TMenuItem* item) {
    const int index = IndexOf(item);
    if (index >= 0)
        Delete(index);
}

void TMenuItem::Clear() {
    while (!items_.empty()) {
        TMenuItem* item = items_.back();
        // Unlinked before Free, so the item's own destruction does not call back into Remove on
        // the list being emptied.
        items_.pop_back();
        item->parent_ = nullptr;
        item->Free();
    }
}

void TMenuItem::Click() {
    Application->CancelHint();
    if (!Enabled)
        return;
    // Toggled before OnClick, so the handler sees the new state. A checked radio item with
    // AutoCheck is unchecked by another click.
    if (AutoCheck)
        SetChecked(!checked_);
    if (OnClick && !Destroying())
        OnClick(this);
}

void TMenuItem::UserHover(TPoint screenPos) {
    // The form the menu belongs to: the first form among the owners of the
    // item, of its parents or of its menu.
    auto formOf = [](const TComponent* c) -> TForm* {
        for (; c; c = c->Owner())
            if (auto* form = dynamic_cast<const TForm*>(c))
                return const_cast<TForm*>(form);
        return nullptr;
    };
    TForm* form = nullptr;
    for (const TMenuItem* item = this; item && !form; item = item->parent_)
        form = formOf(item);
    if (!form)
        form = formOf(GetParentMenu());
    // The hint is handed over as a function, so Visible and Hint are read when it is called; it
    // holds a bare pointer to this item.
    Application->HintMouseMove(this, form, screenPos,
                               [this] { return Visible ? Hint : UnicodeString(); });
    Application->HintTextCheck(this);
}

// -------------------------------------------------------------------- menus

TMenu::TMenu(TComponent* AOwner)
    : TComponent(AOwner), items_(std::make_unique<TMenuItem>(nullptr)) {
    items_->menu_ = this;
}

TMenu::~TMenu() {
    items_->menu_ = nullptr;
    items_.reset();
}

void TPopupMenu::Popup(int x, int y) {
    Application->CancelHint();
    // Point and count are stored before OnPopup runs, so its handler already reads the values of
    // this opening.
    popupPoint_ = TPoint{x, y};
    ++popupCount_;
    if (OnPopup && !Destroying())
        OnPopup(this);
    if (PopupMenuShowHandler && !Destroying())
        PopupMenuShowHandler(this, x, y);
}

// ------------------------------------------------------------ accelerators

char16_t MenuAccelerator(const UnicodeString& caption) {
    int at = 0;
    const UnicodeString shown = MenuCaptionText(caption, &at);
    return at > 0 ? shown[at] : 0;
}

bool MenuAcceleratorMatches(char16_t accelerator, char16_t typed) {
    // Letters of ASCII and Latin-1 (the umlauts) in either case.
    auto upper = [](char16_t c) -> char16_t {
        if (c >= u'a' && c <= u'z')
            return static_cast<char16_t>(c - 32);
        // 0xF7 is the division sign; subtracting 32 would turn it into the multiplication sign
        // 0xD7. 0xDF and 0xFF lie outside the range and compare as they are.
        if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
            return static_cast<char16_t>(c - 32);
        return c;
    };
    return accelerator != 0 && upper(accelerator) == upper(typed);
}

UnicodeString MenuCaptionText(const UnicodeString& caption, int* accelerator) {
    if (accelerator)
        *accelerator = 0;
    UnicodeString shown;
    const int n = caption.Length();
    for (int i = 1; i <= n; ++i) {
        const char16_t c = caption[i];
        if (c == u'&' && i < n) {
            ++i;
            // Taken before the character is appended, hence the + 1. "Save && &Close" gives "Save
            // & Close" with 8; the pair "&&" is consumed whole and marks nothing.
            if (caption[i] != u'&' && accelerator && *accelerator == 0)
                *accelerator = shown.Length() + 1;
            shown += UnicodeString(caption[i], 1);
            continue;
        }
        // A lone "&" at the end marks nothing and is not shown.
        if (c != u'&')
            shown += UnicodeString(c, 1);
    }
    return shown;
}

void DrawMenuCaption(TCanvas& canvas, const TRect& r, int x, int y, const UnicodeString& caption) {
    int at = 0;
    const UnicodeString shown = MenuCaptionText(caption, &at);
    canvas.TextRect(r, x, y, shown);
    if (at == 0)
        return;
    const int left = x + canvas.TextWidth(shown.SubString(1, at - 1));
    const int width = canvas.TextWidth(shown.SubString(at, 1));
    // The underline sits on the text's last pixel row but stays inside r: with y 3, height 18 and
    // r.Bottom 20, row 20 is pulled up to 19.
    const int line = std::min(y + canvas.TextHeight(shown) - 1, r.Bottom - 1);
    canvas.Pen.Color = canvas.Font.Color;
    canvas.Pen.Width = 1;
    canvas.MoveTo(left, line);
    canvas.LineTo(left + width, line);
}

// ---------------------------------------------------------------- menu bar

namespace {

constexpr int kBarPadding = 8;

// Each visible top item with its rectangle, left to right.
template <class F> void ForEachBarItem(const TForm* form, F f) {
    if (!form || !form->Menu)
        return;
    TCanvas measure;
    int x = 2;
    const TMenuItem* root = form->Menu->Items();
    for (int i = 0; i < root->Count(); ++i) {
        TMenuItem* item = root->Items(i);
        if (!item || !item->Visible)
            continue;
        // A caption 30 pixels wide gives 30 + 16 = 46, so as first item it spans 2 to 48 and the
        // next one starts at 48.
        const int w = measure.TextWidth(MenuCaptionText(item->Caption())) + 2 * kBarPadding;
        if (f(item, TRect{x, 0, x + w, kMenuBarHeight}))
            return;
        x += w;
    }
}

} // namespace

int MenuBarHeight(const TForm* form) {
    bool any = false;
    ForEachBarItem(form, [&](TMenuItem*, const TRect&) {
        any = true;
        return true;
    });
    return any ? kMenuBarHeight : 0;
}

TRect MenuBarItemRect(const TForm* form, const TMenuItem* item) {
    TRect found;
    ForEachBarItem(form, [&](TMenuItem* i, const TRect& r) {
        if (i != item)
            return false;
        found = r;
        return true;
    });
    return found;
}

TMenuItem* MenuBarItemAt(const TForm* form, TPoint p) {
    TMenuItem* found = nullptr;
    ForEachBarItem(form, [&](TMenuItem* i, const TRect& r) {
        // Right and bottom edges lie outside, so a point on the border of two items belongs to the
        // right one.
        if (p.X < r.Left || p.X >= r.Right || p.Y < r.Top || p.Y >= r.Bottom)
            return false;
        found = i;
        return true;
    });
    return found;
}

void PaintMenuBar(const TForm* form, TCanvas& canvas) {
    canvas.Font = TFont();
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clMenu;
    canvas.FillRect(TRect{0, 0, form->Width(), kMenuBarHeight});
    ForEachBarItem(form, [&](TMenuItem* item, const TRect& r) {
        const bool open = form->Menu->OpenItem == item;
        canvas.Brush.Color = open ? clHighlight : clMenu;
        canvas.FillRect(r);
        // Disabled wins over open: such an item keeps grey text even on the highlighted
        // background.
        canvas.Font.Color = !item->Enabled ? clGrayText : open ? clHighlightText : clMenuText;
        const int y = std::max(0, (kMenuBarHeight - canvas.TextHeight(item->Caption())) / 2);
        DrawMenuCaption(canvas, r, r.Left + kBarPadding, y, item->Caption());
        return false;
    });
}
