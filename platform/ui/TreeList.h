// A tree list as the analyzers use it: a table of nodes under column bands,
// with typed columns (text, float or integer spin, check box, colour,
// buttons, fixed text list), one value per column in each node, ascending
// sorting by one column, a focused node and column, and a cell editor.
// Nodes may have child nodes, shown below their parent and indented by its
// level in the first column while the parent is expanded; rows start
// expanded, so a list that never collapses a row shows every row.
// OnCanFocusNode may keep rows (e.g. group rows) from taking the focus.
// Rows are drawn from TopVisibleNode and the columns from LeftPos: scroll
// bars (ScrollBars.h) show while the rows are higher or the columns wider
// than the room below the headers, the wheel scrolls the rows, and a row
// that takes the focus or is made visible is scrolled into view.
//
// Values set from code are stored as given. A user's edit (UserEdit) goes
// through the editor: OnEditing may refuse it, spin columns clamp the value
// into their limits, the column's OnEditValueChanged and then the tree's
// OnEditValueChanged run, the value is posted and a sorted table re-sorts.
// A table with a sort column sorts at the outermost EndUpdate, on a user's
// edit and on Sort(); OnSorted runs after each sort.
#pragma once

#include "Classes.h"
#include "ControlCanvas.h"
#include "Controls.h"
#include "ScrollBars.h"
#include "StdCtrls.h"

#include <functional>
#include <memory>
#include <variant>
#include <vector>

class TCustomImageList;

class TcxTreeList;
class TcxTreeListNode;
class TcxTreeListColumn;

// A cell value: empty, a number or a text. Numbers read as text in their
// plain decimal form; texts read as numbers when they parse (else 0).
class TcxValue {
public:
    TcxValue() = default;
    TcxValue(double v) : v_(v) {}
    TcxValue(int v) : v_(static_cast<double>(v)) {}
    TcxValue(const UnicodeString& v) : v_(v) {}
    TcxValue(const char* v) : v_(UnicodeString(v)) {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool IsNumber() const { return std::holds_alternative<double>(v_); }
    double AsFloat() const;
    // Rounded to the nearest integer, clamped into the int range.
    int AsInteger() const;
    UnicodeString AsString() const;
    friend bool operator==(const TcxValue&, const TcxValue&) = default;

private:
    std::variant<std::monostate, double, UnicodeString> v_;
};

enum TcxColumnKind {
    ckText,      // free text
    ckSpinFloat, // number with limits and a display format
    ckSpinInt,   // whole number with limits
    ckCheckBox,  // integer 1 (ticked) or 0
    ckColor,     // integer colour, drawn as a swatch
    ckColorCombo, // integer colour picked from Colors, swatch and name
    ckComboText, // text out of Items
    ckButtons    // ButtonCount buttons, no value
};

enum TcxSortOrder { soNone, soAscending };

// A look shared by cells: the text colour of their content.
class TcxStyle {
public:
    TColor TextColor = clWindowText;
};

// Styles of a band's or a column's data cells (not owned); a column's own
// content style wins over its band's.
struct TcxTreeListStyles {
    TcxStyle* Content = nullptr;
};

class TcxTreeListBand {
public:
    UnicodeString Caption;
    // A hidden band hides its columns.
    bool Visible = true;
    TcxTreeListStyles Styles;
    int Index() const { return index_; }

private:
    friend class TcxTreeList;
    int index_ = 0;
};

// The editor of one cell: the column's own (after its Kind), a text
// editor or a combo box of texts.
enum TcxEditorKind { ekColumn, ekText, ekCombo };

// Editor properties of one cell, as the column's OnGetEditingProperties
// leaves them (starting from the column's own).
struct TcxEditProperties {
    bool ReadOnly = false;
    // A handler may give the cell an editor of its own; the value entered
    // is then stored as text.
    TcxEditorKind Editor = ekColumn;
    // Combo: the texts offered. A typed text outside them is taken when
    // EditMask is set and the whole text matches it.
    std::vector<UnicodeString> Items;
    // A regular expression (ECMAScript) the whole entered text must match:
    // text editors refuse a text that does not, combo boxes accept it only
    // when it is one of Items. Empty: no mask.
    UnicodeString EditMask;
    // Text editor: at most this many characters are taken (0: no limit).
    int MaxLength = 0;
    // Accepts an entered text for an editor of its own (Editor != ekColumn):
    // the text as stored, or false.
    bool AcceptText(const UnicodeString& text, UnicodeString& accepted) const;

    // Spin editors: the limits of the value entered (the column's at
    // first). Limited says whether they apply, so that a handler may set
    // 0..0 as a real range.
    double MinValue = 0;
    double MaxValue = 0;
    bool Limited = false;
    // MinValue..MaxValue when Limited, else the value unchanged.
    double Clamp(double value) const;
};

// A named colour of a colour-combo column.
struct TcxColorItem {
    TColor Color = clBlack;
    UnicodeString Name;
};

// The X11 colour list (names and values as colour numbers, red in the
// lowest byte), in alphabetical order.
const std::vector<TcxColorItem>& X11Colors();

using TcxGetEditingPropertiesEvent = std::function<void(
    TcxTreeListColumn* Sender, TcxTreeListNode* ANode, TcxEditProperties& AProperties)>;
// The name shown for a colour of a colour-combo column; the handler may
// change it (an empty name shows the swatch alone).
using TcxColorNamingConventionEvent =
    std::function<void(TObject* Sender, TColor AColor, UnicodeString& AColorDescription)>;
using TcxGetDisplayTextEvent =
    std::function<void(TcxTreeListColumn* Sender, TcxTreeListNode* ANode, UnicodeString& Value)>;
using TcxButtonClickEvent = std::function<void(TObject* Sender, int AButtonIndex)>;

class TcxTreeListColumn : public TObject {
public:
    UnicodeString ClassName() const override { return "TcxTreeListColumn"; }

    TcxTreeList* TreeList() const { return tree_; }
    // The value index of the column in every node (its creation order).
    int ItemIndex() const { return index_; }
    TcxTreeListBand* Band() const { return band_; }

    UnicodeString Caption;
    TcxColumnKind Kind = ckText;
    int Width = 80;
    // Placement of the text in the data cells of text-like columns.
    TAlignment Alignment = taLeftJustify;
    bool Visible = true;
    // The user cannot edit the column (editors do not open).
    bool ReadOnly = false;
    // Background of the data cells (grey for computed columns).
    TColor ContentColor = clWindow;
    TcxTreeListStyles Styles;
    // Visible, and so is its band.
    bool IsShown() const;
    // Text colour of the data cells: the column's content style, else its
    // band's, else the table's font colour.
    TColor ContentTextColor() const;

    // Spin columns: limits of a user's edit (none when both are 0), the
    // display format of float values (FormatFloat; plain when empty), steps.
    double MinValue = 0;
    double MaxValue = 0;
    UnicodeString DisplayFormat;
    double Increment = 1;
    double LargeIncrement = 10;
    // Clamps a number into MinValue..MaxValue (unchanged without limits).
    double Clamp(double value) const;
    // Check box columns: a third, grayed state with the value -1 (any
    // negative value); a user's toggle leaves it checked.
    bool AllowGrayed = false;

    // Fixed text list and button count of the combo and button columns.
    TStringList Items;
    int ButtonCount = 0;

    // Colour-combo columns: the colours offered with their names. A user
    // picks one by name or enters any colour number (one outside the list
    // shows without a name).
    std::vector<TcxColorItem> Colors;
    // Fills Colors with the X11 colour list.
    void PrepareX11Colors() { Colors = X11Colors(); }
    // Name of a colour as shown: from Colors, then OnNamingConvention.
    UnicodeString ColorName(TColor color);
    TcxColorNamingConventionEvent OnNamingConvention;

    // Editor properties of a node's cell: a ReadOnly column is read-only in
    // every row; else OnGetEditingProperties decides (e.g. a read-only cell
    // in some rows only).
    TcxEditProperties EditingProperties(TcxTreeListNode* node);
    TcxGetEditingPropertiesEvent OnGetEditingProperties;

    TcxSortOrder SortOrder() const { return sortOrder_; }
    // Sorting by this column drops sorting by any other.
    void SetSortOrder(TcxSortOrder order);

    // The text shown for a node's cell: the display format, 1/0 for check
    // boxes, the colour name of colour combos, then OnGetDisplayText.
    UnicodeString DisplayText(TcxTreeListNode* node);

    // Properties.OnEditValueChanged: the user changed the cell's value
    // (runs before the tree's OnEditValueChanged).
    TNotifyEvent OnEditValueChanged;
    TcxGetDisplayTextEvent OnGetDisplayText;
    // Properties.OnButtonClick of a button column; Sender is the column.
    TcxButtonClickEvent OnButtonClick;

private:
    friend class TcxTreeList;
    TcxTreeList* tree_ = nullptr;
    TcxTreeListBand* band_ = nullptr;
    int index_ = 0;
    TcxSortOrder sortOrder_ = soNone;
};

// One row. Owned by the tree list (a top-level row) or by its parent row;
// Delete frees it with its child rows.
class TcxTreeListNode {
public:
    TcxTreeList* TreeList() const { return tree_; }
    // Position among its siblings (for a top-level row: in table order).
    int Index() const;
    // The parent row; nullptr for a top-level row (the list's Root()).
    TcxTreeListNode* Parent() const { return parent_; }
    // 0 for a top-level row, 1 for its children, and so on.
    int Level() const;
    // Child rows, in order.
    int Count() const { return static_cast<int>(children_.size()); }
    bool HasChildren() const { return !children_.empty(); }
    TcxTreeListNode* Items(int index) const;
    TcxTreeListNode* getFirstChild() const;
    TcxTreeListNode* getLastChild() const;
    // Appends a child row with empty values.
    TcxTreeListNode* AddChild();
    // The next row in display order: the first child, else the next
    // sibling of the row or of the nearest ancestor that has one.
    TcxTreeListNode* GetNext() const;

    // Value of the column with this value index (empty outside the columns).
    TcxValue Values(int index) const;
    // Stored as given; does not sort and runs no event.
    void SetValues(int index, const TcxValue& value);
    // Display text of the cell (TcxTreeListColumn::DisplayText).
    UnicodeString Texts(int index);

    bool Focused() const;
    void SetFocused(bool focused);
    // A collapsed row keeps its child rows out of the drawn grid (they keep
    // their values, their own Expanded and the focus). Rows start expanded.
    bool Expanded() const { return expanded_; }
    void SetExpanded(bool expanded);
    // Expands every parent row and scrolls the row into view (unless it or
    // a parent is hidden).
    void MakeVisible();
    TcxTreeListNode* GetPrevSibling() const;
    TcxTreeListNode* GetNextSibling() const;
    // Removes the row with its child rows from the table and frees them.
    void Delete();
    void DeleteChildren();

    void* Data = nullptr;
    // A hidden row keeps its values but takes no place in the drawn grid,
    // and neither do its child rows.
    bool Visible = true;
    // The state image of the row (-1: none); OnGetNodeImageIndex may change it.
    int StateIndex = -1;

private:
    friend class TcxTreeList;
    TcxTreeListNode(TcxTreeList* tree, TcxTreeListNode* parent) : tree_(tree), parent_(parent) {}
    std::vector<std::unique_ptr<TcxTreeListNode>>& Siblings() const;
    TcxTreeList* tree_;
    TcxTreeListNode* parent_;
    std::vector<std::unique_ptr<TcxTreeListNode>> children_;
    std::vector<TcxValue> values_;
    bool expanded_ = true;
};

// What lies under a point of the list (control coordinates).
struct TcxTreeListHitTest {
    // The row under the point, or nullptr (header, below the last row).
    TcxTreeListNode* HitNode = nullptr;
    // The column under the point, or nullptr (right of the last column).
    TcxTreeListColumn* HitColumn = nullptr;
    // On the row's state image.
    bool HitAtStateImage = false;
};

enum TcxTreeListImageIndexType { tlitImageIndex, tlitSelectedIndex, tlitStateIndex };

using TcxEditingEvent =
    std::function<void(TcxTreeList* Sender, TcxTreeListColumn* AColumn, bool& Allow)>;
// An editor opens on the focused cell: the handler may change its
// properties (e.g. the limits of a spin editor) for this edit only.
using TcxInitEditEvent = std::function<void(TcxTreeList* Sender, TcxTreeListColumn* AColumn,
                                            TcxEditProperties& AEdit)>;
using TcxEditValueChangedEvent =
    std::function<void(TcxTreeList* Sender, TcxTreeListColumn* AColumn)>;
// The editor of the focused cell closed after posting its value.
using TcxEditedEvent = std::function<void(TcxTreeList* Sender, TcxTreeListColumn* AColumn)>;
// A row is about to be freed (its data is still there).
using TcxTreeListDeletionEvent = std::function<void(TObject* Sender, TcxTreeListNode* ANode)>;
// A row is about to take the focus; the handler may refuse it.
using TcxTreeListCanFocusNodeEvent =
    std::function<void(TcxTreeList* Sender, TcxTreeListNode* ANode, bool& Allow)>;
// The image index of a row for one kind of image; the handler may change it.
using TcxGetNodeImageIndexEvent =
    std::function<void(TcxTreeList* Sender, TcxTreeListNode* ANode,
                       TcxTreeListImageIndexType AIndexType, int& AIndex)>;
// Before a data cell is drawn: the canvas carries the cell's font and brush,
// which the handler may change; Done skips the default drawing.
using TcxCustomDrawDataCellEvent =
    std::function<void(TcxTreeList* Sender, TCanvas& ACanvas, TcxTreeListNode* ANode,
                       TcxTreeListColumn* AColumn, const TRect& ARect, bool& Done)>;

class TcxTreeList : public TCustomControl, public TInnerScrollBars {
public:
    explicit TcxTreeList(TComponent* AOwner);
    ~TcxTreeList() override;
    UnicodeString ClassName() const override { return "TcxTreeList"; }

    // Bands and columns, owned by the table. A column without a band goes
    // into the first band (made when there is none).
    TcxTreeListBand* CreateBand(const UnicodeString& caption = UnicodeString());
    int BandCount() const { return static_cast<int>(bands_.size()); }
    TcxTreeListBand* Bands(int index) const;
    TcxTreeListColumn* CreateColumn(TcxTreeListBand* band = nullptr);
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    TcxTreeListColumn* Columns(int index) const;
    // The column sorted by, or nullptr.
    TcxTreeListColumn* SortedColumn() const;

    // Top-level rows in table order.
    int Count() const { return static_cast<int>(nodes_.size()); }
    TcxTreeListNode* Items(int index) const;
    TcxTreeListNode* Root() const { return nullptr; }
    TcxTreeListNode* LastNode() const { return nodes_.empty() ? nullptr : nodes_.back().get(); }
    // The first row in display order (the first top-level row).
    TcxTreeListNode* TopNode() const { return nodes_.empty() ? nullptr : nodes_.front().get(); }
    // The row drawn first; set, a shown row goes to the top as far as the
    // rows below it fill the view (others are ignored).
    TcxTreeListNode* TopVisibleNode() const;
    void SetTopVisibleNode(TcxTreeListNode* node);
    // Pixels the columns are scrolled to the left (within their width).
    int LeftPos() const;
    void SetLeftPos(int pixels);
    // Rows that fit wholly below the headers (at least one).
    int PageRows() const;
    // Where the rows are drawn: below the headers, left of and above the
    // bars.
    TRect RowsRect() const;
    // Appends a top-level row with empty values (sorted at the next sort).
    TcxTreeListNode* Add();
    // Appends a child row to a row of this list (a top-level row for
    // nullptr; nothing for a foreign node).
    TcxTreeListNode* AddChild(TcxTreeListNode* parent);
    // Whether the row is one of this list's rows at any level (the pointer
    // itself is not read, so a freed one may be asked about).
    bool Contains(const TcxTreeListNode* node) const;
    // Removes and frees the row with its child rows (nothing for nullptr or
    // a foreign node). OnDeletion runs for every row freed, child rows
    // first; a focused row among them passes the focus to the first of its
    // next sibling, its previous one and its parent that OnCanFocusNode
    // lets take it (no row is focused when none may).
    void Delete(TcxTreeListNode* node);
    // Frees every row (OnDeletion for each, as for Delete).
    void Clear();

    // While updates are suspended nothing sorts; the outermost EndUpdate
    // sorts a table with a sort column.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return updateCount_ > 0; }
    // Sorts stably by the sort column (nothing without one) and runs OnSorted.
    void Sort();
    // Expands every row at every level.
    void FullExpand();

    TcxTreeListNode* FocusedNode() const { return focused_; }
    // A row takes the focus only when OnCanFocusNode allows it (asked for
    // every row about to take it, from code or by a user's click); a refused
    // row leaves the focus where it was. Dropping the focus (nullptr) is
    // never refused.
    void SetFocusedNode(TcxTreeListNode* node);
    TcxTreeListColumn* FocusedColumn() const { return focusedColumn_; }
    void SetFocusedColumn(TcxTreeListColumn* column);

    // The cell editor on the focused cell: ShowEditor asks OnEditing and
    // opens it (false when refused, the cell is read-only for its row, no
    // cell or disabled);
    // PostEditValue writes the editor's value into the node; HideEditor
    // posts and closes it (re-sorting a sorted table after a change).
    bool ShowEditor();
    bool IsEditing() const { return editing_; }
    // Properties of the open editor (after OnInitEdit).
    const TcxEditProperties& EditProperties() const { return editProperties_; }
    TcxValue EditValue() const { return editValue_; }
    void PostEditValue();
    void HideEditor();
    // Closes the editor without posting.
    void CancelEdit();

    // What a user does. UserEdit: focuses the cell, opens the editor, enters
    // the value (spin: rounded for integers and clamped; check box: 1/0;
    // combo: must be one of Items), runs the column's and the tree's
    // OnEditValueChanged, then closes the editor. False when the editor did
    // not open or the value is not acceptable.
    bool UserEdit(TcxTreeListNode* node, TcxTreeListColumn* column, const TcxValue& value);
    // The editor closes through HideEditor (not CancelEdit): OnEdited runs.
    // Ticks or clears a check box cell (UserEdit with the other state).
    bool UserToggle(TcxTreeListNode* node, TcxTreeListColumn* column);
    // Clicks a button of a button column: focuses the row and runs the
    // column's OnButtonClick. False when there is no such button.
    bool UserClickButton(TcxTreeListNode* node, TcxTreeListColumn* column, int buttonIndex);
    // A left click at a point: focuses the row and column there (when on a
    // row), then runs OnClick.
    void UserClickAt(int x, int y);
    // A user drags a row to a point of another control (automatic drag
    // mode only): the row is focused, then DragTo. False when the row is
    // hidden or foreign, the list disabled or not in automatic drag mode,
    // or the target refused.
    bool UserDragNode(TcxTreeListNode* node, TControl* target, int x, int y);
    // A mouse button (left or right) goes down on a row: the row and the
    // column under it are focused. A press on a scroll bar scrolls.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Click() override;
    void DblClick() override;
    // Unhandled by OnMouseWheel, the wheel scrolls the rows.
    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;

    int RowHeight = 18;
    int HeaderHeight = 18;
    // Width of one level of indentation in the first shown column.
    int Indent = 16;
    // State images: a row whose state index is 0 or more gets room of the
    // list's image width before its text in the first shown column (a
    // marker is drawn there).
    TCustomImageList* StateImages = nullptr;
    // The state index of a row: its StateIndex, then OnGetNodeImageIndex;
    // -1 without StateImages.
    int NodeStateIndex(TcxTreeListNode* node) const;
    // What lies under a point of the control.
    TcxTreeListHitTest HitTest(int x, int y) const;
    TcxTreeListNode* GetNodeAt(int x, int y) const { return HitTest(x, y).HitNode; }
    // The rows drawn, in display order (hidden rows, their children and the
    // children of collapsed rows left out).
    std::vector<TcxTreeListNode*> ShownNodes() const;
    // Columns share the client width (left of a vertical bar) in proportion
    // to their Width.
    bool ColumnAutoWidth = false;
    // Drawn width of a shown column (its Width, or its share of the client
    // width with ColumnAutoWidth); 0 for a hidden or foreign column.
    int ColumnWidth(const TcxTreeListColumn* column) const;
    // Layout of the drawn grid (control coordinates) from the scroll
    // position, past the rows' area for rows below it; empty when the row,
    // the column or its band is hidden and for rows scrolled out above.
    TRect CellRect(TcxTreeListNode* node, TcxTreeListColumn* column) const;

    TNotifyEvent OnSorted;
    TcxEditingEvent OnEditing;
    TcxInitEditEvent OnInitEdit;
    TcxEditValueChangedEvent OnEditValueChanged;
    TcxEditedEvent OnEdited;
    TNotifyEvent OnFocusedNodeChanged;
    TcxTreeListCanFocusNodeEvent OnCanFocusNode;
    TcxCustomDrawDataCellEvent OnCustomDrawDataCell;
    // Not while the list itself is being destroyed: the rows' data belong
    // to their owners, which may already be gone then.
    TcxTreeListDeletionEvent OnDeletion;
    TcxGetNodeImageIndexEvent OnGetNodeImageIndex;

    void Paint(TCanvas& canvas) override;

protected:
    // For bound tree lists: the focused node changed (before
    // OnFocusedNodeChanged); an editor value was written into a node.
    virtual void FocusedNodeChanged() {}
    virtual void EditValuePosted(TcxTreeListNode* /*node*/, TcxTreeListColumn* /*column*/) {}

    TRect ScrollClientRect() const override { return ClientRect(); }
    bool ScrollBarShown(bool vertical) const override;
    TScrollAxis ScrollAxisOf(bool vertical) const override;
    void ScrollAxisTo(bool vertical, int position) override;

private:
    friend class TcxTreeListNode;
    friend class TcxTreeListColumn;
    int IndexOf(const TcxTreeListNode* node) const;
    static bool RowsContain(const std::vector<std::unique_ptr<TcxTreeListNode>>& rows,
                            const TcxTreeListNode* node);
    // Whether OnCanFocusNode lets the row take the focus.
    bool CanFocusNode(TcxTreeListNode* node);
    // Runs OnDeletion for the row's child rows, then for the row.
    void NotifyDeletion(TcxTreeListNode* node);
    // The first shown column, which holds the indentation.
    const TcxTreeListColumn* FirstShownColumn() const;
    // Left edge of the text in a cell of the first shown column.
    int ContentIndent(TcxTreeListNode* node, int stateIndex) const;
    void SortLevel(std::vector<std::unique_ptr<TcxTreeListNode>>& rows, int index);
    bool EnterValue(const TcxValue& value);
    void ResortAfterEdit();
    int ColumnLeft(const TcxTreeListColumn* column) const;
    // Left edge of a column before any stretching, -1 when not shown.
    int RawColumnLeft(const TcxTreeListColumn* column) const;
    // An unstretched x position on the stretched grid.
    int StretchedX(int x) const;
    // The shown columns' width side by side, unstretched.
    int ColumnsWidth() const;
    int ClampedTopRow(int rows) const;
    // Scrolls the least so that the shown row is in view.
    void ScrollIntoView(const TcxTreeListNode* node);

    std::vector<std::unique_ptr<TcxTreeListBand>> bands_;
    std::vector<std::unique_ptr<TcxTreeListColumn>> columns_;
    std::vector<std::unique_ptr<TcxTreeListNode>> nodes_;
    TcxTreeListNode* focused_ = nullptr;
    TcxTreeListColumn* focusedColumn_ = nullptr;
    int updateCount_ = 0;
    int topRow_ = 0;
    int leftPos_ = 0;
    bool sorting_ = false;
    bool editing_ = false;
    bool editPosted_ = true;
    bool editChanged_ = false;
    TcxValue editValue_;
    TcxEditProperties editProperties_;
};
