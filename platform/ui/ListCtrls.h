// List boxes and combo boxes: a list of texts with objects, one chosen item,
// owner drawing. Setting ItemIndex or Text from code runs no handler; only
// the user's choice (UserSelect / UserType) runs OnClick and OnChange.
#pragma once

#include "Classes.h"
#include "ControlCanvas.h"
#include "Controls.h"
#include "ScrollBars.h"

#include <functional>

class TCustomListControl;

// The items of a list or combo box. A string list that reports its changes
// to its control, so that the chosen item follows inserts and deletions as
// the window keeps it. Replacing the whole content clears the choice.
class TListItems : public TStringList {
public:
    explicit TListItems(TCustomListControl* control) : control_(control) {}
    TListItems(const TListItems&) = delete;
    TListItems& operator=(const TListItems&) = delete;

    int Add(const UnicodeString& s);
    int AddObject(const UnicodeString& s, void* object);
    void Insert(int index, const UnicodeString& s);
    void Delete(int index);
    void Clear();
    void Exchange(int index1, int index2);
    void SetText(const UnicodeString& text);
    void SetCommaText(const UnicodeString& text);
    void SetDelimitedText(const UnicodeString& text);
    void SetSorted(bool sorted);
    void Sort();
    void LoadFromFile(const UnicodeString& fileName);
    void Assign(const TStringList& source);
    void AddStrings(const TStringList& source);

private:
    void Reset();
    TCustomListControl* control_;
};

enum TOwnerDrawStateItem {
    odSelected,
    odGrayed,
    odDisabled,
    odChecked,
    odFocused,
    odDefault,
    odHotLight,
    odInactive,
    odNoAccel,
    odNoFocusRect,
    odReserved1,
    odReserved2,
    odComboBoxEdit
};
using TOwnerDrawState = TUiSet<TOwnerDrawStateItem>;

// The rectangle is the handler's to change (some handlers take it by
// non-const reference); the control passes a copy.
using TDrawItemEvent =
    std::function<void(TWinControl* Control, int Index, TRect& Rect, TOwnerDrawState State)>;

// What list and combo boxes share: items, the chosen item, sorting, owner
// drawing and the canvas for it.
class TCustomListControl : public TWinControl {
public:
    explicit TCustomListControl(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TCustomListControl"; }

    TListItems* Items() { return &items_; }
    const TListItems* Items() const { return &items_; }
    // Clears the items (and the choice).
    void Clear() { items_.Clear(); }
    void AddItem(const UnicodeString& item, void* object) { items_.AddObject(item, object); }

    // -1 when nothing is chosen.
    int ItemIndex() const { return itemIndex_; }
    // Chooses the item without running a handler; an index outside the
    // items clears the choice. Virtual so that a control class can add to it.
    virtual void SetItemIndex(int index);

    bool Sorted() const { return items_.Sorted(); }
    // Sorting keeps the chosen text chosen.
    void SetSorted(bool sorted);

    int ItemHeight = 16;

    // The canvas of the owner-draw handlers: the painted one during Paint.
    TCanvas& Canvas() { return canvas_.Get(); }

    TDrawItemEvent OnDrawItem;

protected:
    friend class TListItems;
    // The items changed: an insert at index, a deletion at index, or a
    // replaced content (index -1).
    enum class ItemsChange { Inserted, Deleted, Reset };
    virtual void ItemsChanged(ItemsChange change, int index);
    // The chosen index changed; keeps dependent state (a combo box's text).
    virtual void ChoiceChanged() {}
    void DrawItem(int index, TRect rect, TOwnerDrawState state);

    TListItems items_{this};
    int itemIndex_ = -1;
    TControlCanvas canvas_;
};

enum TListBoxStyle {
    lbStandard,
    lbOwnerDrawFixed,
    lbOwnerDrawVariable,
    lbVirtual,
    lbVirtualOwnerDraw
};

// Rows of ItemHeight pixels drawn from TopIndex. A vertical scroll bar
// shows while the items are higher than the client area (ScrollBars.h); the
// wheel scrolls them, and an item chosen from code or by the user is
// scrolled into view.
class TListBox : public TCustomListControl, public TInnerScrollBars {
public:
    explicit TListBox(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TListBox"; }

    TListBoxStyle Style = lbStandard;

    // The item on the first row; set, it is held so that the rows below are
    // filled as far as the items reach.
    int TopIndex() const;
    void SetTopIndex(int index);
    // Rows that fit wholly into the items' area (at least one).
    int PageRows() const;
    // The part of the client area the items are drawn in (left of the bar).
    TRect ItemsRect() const;

    // Also brings the chosen item into view.
    void SetItemIndex(int index) override;

    // The item at a point, counted from the top row; -1 (or, when existing
    // is false, the count) below the last item and on the bar.
    int ItemAtPos(TPoint pos, bool existing) const;
    // Where the item's row lies, counted from the top row (above the client
    // area for items scrolled out).
    TRect ItemRect(int index) const;

    // The user clicks an item: it becomes chosen, then OnClick runs.
    void UserSelect(int index);

    void Paint(TCanvas& canvas) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Click() override;
    void DblClick() override;
    // Unhandled by OnMouseWheel, the wheel scrolls the items.
    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;

protected:
    // Draws one item on the canvas, whose brush and font show its state.
    virtual void PaintItem(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state);

    TRect ScrollClientRect() const override { return ClientRect(); }
    bool ScrollBarShown(bool vertical) const override;
    TScrollAxis ScrollAxisOf(bool vertical) const override;
    void ScrollAxisTo(bool vertical, int position) override;

private:
    int topIndex_ = 0;
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// Text is the chosen item's text; with an edit field (csDropDown, csSimple)
// it may be any text.
class TComboBox : public TCustomListControl {
public:
    explicit TComboBox(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TComboBox"; }

    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle style);
    // Only drop-down lists without an edit field.
    bool HasEdit() const { return style_ == csDropDown || style_ == csSimple; }

    // Runs no handler. With an edit field: the text is taken as it stands
    // and the item with exactly this text (case-insensitive) becomes chosen,
    // else none. Without: an item with that text becomes chosen, any other
    // text is refused and nothing changes.
    void SetText(const UnicodeString& text) override;

    // The user picks an item from the list: it becomes chosen (even when it
    // already was), then OnClick and OnChange run. Virtual for controls whose
    // ItemIndex setter does not take the shown position.
    virtual void UserSelect(int index);
    // The user types into the edit field (styles with an edit field only):
    // the text changes, the item of that text becomes chosen (or none), then
    // OnChange runs.
    void UserType(const UnicodeString& text);

    TNotifyEvent OnChange;

    void Paint(TCanvas& canvas) override;

protected:
    void ItemsChanged(ItemsChange change, int index) override;
    void ChoiceChanged() override;

private:
    TComboBoxStyle style_ = csDropDown;
};
