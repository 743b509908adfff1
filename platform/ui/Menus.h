// Menus: items with captions, state and sub-items, built at design time or
// at run time; pop-up menus that record where they were opened.
#pragma once

#include "Controls.h"

#include <memory>
#include <vector>

class TMenu;

// A misuse of the menu tree (an item inserted twice or into itself).
class EMenuError : public Exception {
    using Exception::Exception;
};

// One menu item. An item holds its sub-items in order; deleting an item
// deletes its sub-items (whoever owns them) and takes it out of its parent.
class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;
    UnicodeString ClassName() const override { return "TMenuItem"; }

    const UnicodeString& Caption() const { return caption_; }
    void SetCaption(const UnicodeString& caption) { caption_ = caption; }
    // A separator line has the caption "-".
    bool IsLine() const { return caption_ == "-"; }

    // Shown as a hint while the pointer rests on the item (Application's
    // hint timing; menu items need no ShowHint).
    UnicodeString Hint;
    bool Visible = true;
    bool Enabled = true;
    bool RadioItem = false;
    bool AutoCheck = false;
    int GroupIndex = 0;
    int ImageIndex = -1;

    bool Checked() const { return checked_; }
    // Checking a radio item unchecks the radio items of its group among its
    // siblings.
    void SetChecked(bool checked);

    int Count() const { return static_cast<int>(items_.size()); }
    // Sub-item by position; nullptr out of range.
    TMenuItem* Items(int index) const;
    TMenuItem* operator[](int index) const { return Items(index); }
    int IndexOf(const TMenuItem* item) const;
    TMenuItem* Parent() const { return parent_; }
    // Position among the parent's sub-items; -1 without a parent.
    int MenuIndex() const;
    // The menu at the top of the item tree; nullptr when there is none.
    TMenu* GetParentMenu() const;

    // EMenuError for an item that already has a parent, or for the item
    // itself or one of its parents; nullptr is ignored.
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    // Takes the sub-item out without deleting it.
    void Delete(int index);
    void Remove(TMenuItem* item);
    // Deletes every sub-item.
    void Clear();

    // What choosing the item does: nothing while disabled; otherwise toggles
    // Checked when AutoCheck is set and runs OnClick.
    virtual void Click();
    // The pointer moves onto (or rests on) the item of an open menu, at a
    // screen point; the item's hint follows the application's timing and is
    // drawn over the form that owns the menu.
    void UserHover(TPoint screenPos);

    TNotifyEvent OnClick;

protected:
    void BeforeDestruction() override;

private:
    friend class TMenu;
    UnicodeString caption_;
    bool checked_ = false;
    TMenuItem* parent_ = nullptr;
    TMenu* menu_ = nullptr; // set on the root item of a menu
    std::vector<TMenuItem*> items_;
};

// A menu: the root item whose sub-items are the menu's entries.
class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* AOwner);
    ~TMenu() override;
    UnicodeString ClassName() const override { return "TMenu"; }

    TMenuItem* Items() const { return items_.get(); }

private:
    std::unique_ptr<TMenuItem> items_;
};

class TMainMenu : public TMenu {
public:
    using TMenu::TMenu;
    UnicodeString ClassName() const override { return "TMainMenu"; }

    // The top item whose sub-items are open on a desktop; the bar draws it
    // pressed.
    TMenuItem* OpenItem = nullptr;
};

// A form's menu bar (TForm::Menu): the visible top items side by side
// along the form's top edge, in form coordinates.
constexpr int kMenuBarHeight = 20;
// kMenuBarHeight with a main menu that has a visible item, else 0.
int MenuBarHeight(const TForm* form);
// The bar's rectangle of a visible top item; empty for any other item.
TRect MenuBarItemRect(const TForm* form, const TMenuItem* item);
// The visible top item at p; nullptr when none.
TMenuItem* MenuBarItemAt(const TForm* form, TPoint p);
void PaintMenuBar(const TForm* form, TCanvas& canvas);

// A caption's accelerator: the character after its first single "&" ("&&"
// stands for "&" itself); 0 when it has none.
char16_t MenuAccelerator(const UnicodeString& caption);
// Whether a typed character picks the accelerator (a letter in either case).
bool MenuAcceleratorMatches(char16_t accelerator, char16_t typed);
// The caption as shown, without its "&" marks; accelerator (when given) gets
// the shown text's 1-based position of the accelerator, 0 when none.
UnicodeString MenuCaptionText(const UnicodeString& caption, int* accelerator = nullptr);
// Draws the caption's shown text at (x, y) within r, its accelerator
// underlined, in the canvas' font.
void DrawMenuCaption(TCanvas& canvas, const TRect& r, int x, int y, const UnicodeString& caption);

class TPopupMenu;
// Shows an opened pop-up menu on a screen (the desktop unit sets it);
// unset (headless), an opened menu waits for a test's Click.
extern void (*PopupMenuShowHandler)(TPopupMenu* menu, int x, int y);

// Popup opens the menu: it remembers the screen point and the number of
// openings and runs OnPopup; a test then chooses an item with Click. A
// control's right click reaches Popup through its PopupMenu.
class TPopupMenu : public TMenu {
public:
    using TMenu::TMenu;
    UnicodeString ClassName() const override { return "TPopupMenu"; }

    virtual void Popup(int x, int y);

    // Where the menu was opened last.
    TPoint PopupPoint() const { return popupPoint_; }
    int PopupCount() const { return popupCount_; }

    bool AutoPopup = true;
    TComponent* PopupComponent = nullptr;

    TNotifyEvent OnPopup;

private:
    TPoint popupPoint_{-1, -1};
    int popupCount_ = 0;
};
