/*
 * Implements a tree list: typed cell values, columns grouped in bands, nested rows, one in-place
 * editor, and the geometry, mouse handling and painting on top. The tree owns bands, columns and
 * rows, and rows keep their cells by column index. An edit runs from SetFocusedNode and
 * SetFocusedColumn through ShowEditor and EnterValue to HideEditor, which posts the value to the
 * row. Scrolling, hit testing and painting share the flat list from ShownNodes, with topRow_ as an
 * index into it. Event handlers may delete rows or move the focus, so pointers are checked again
 * after many of these calls.
 */
#include "TreeList.h"

#include "ImgList.h"
#include "SysUtils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <regex>

// ------------------------------------------------------------------ TcxValue

double TcxValue::AsFloat() const {
    // A text is trimmed and parsed; null and text that is no number give 0.
    if (const double* d = std::get_if<double>(&v_))
        return *d;
    if (const UnicodeString* s = std::get_if<UnicodeString>(&v_))
        return StrToFloatDef(s->Trim(), 0.0);
    return 0;
}

int TcxValue::AsInteger() const {
    const double d = AsFloat();
    // NaN and infinity give 0. Other values are rounded half away from zero and clamped before the
    // cast, since casting a double outside the range of int is undefined: 2.5 gives 3, and 3e9
    // gives INT_MAX.
    if (!std::isfinite(d))
        return 0;
    return static_cast<int>(std::clamp(std::round(d), static_cast<double>(INT_MIN),
                                       static_cast<double>(INT_MAX)));
}

UnicodeString TcxValue::AsString() const {
    if (const double* d = std::get_if<double>(&v_))
        return FloatToStr(*d);
    if (const UnicodeString* s = std::get_if<UnicodeString>(&v_))
        return *s;
    return UnicodeString();
}

// ---------------------------------------------------------------- X11 colours

namespace {

struct X11Entry {
    unsigned color; // 0x00BBGGRR
    const char* name;
};

// The named colours of the X11 colour database (one spelling each).
constexpr X11Entry kX11Colors[] = {
    {0xFFF8F0, "AliceBlue"},
    {0xD7EBFA, "AntiqueWhite"},
    {0xD4FF7F, "Aquamarine"},
    {0xFFFFF0, "Azure"},
    {0xDCF5F5, "Beige"},
    {0xC4E4FF, "Bisque"},
    {0x000000, "Black"},
    {0xCDEBFF, "BlanchedAlmond"},
    {0xFF0000, "Blue"},
    {0xE22B8A, "BlueViolet"},
    {0x2A2AA5, "Brown"},
    {0x87B8DE, "Burlywood"},
    {0xA09E5F, "CadetBlue"},
    {0x00FF7F, "Chartreuse"},
    {0x1E69D2, "Chocolate"},
    {0x507FFF, "Coral"},
    {0xED9564, "CornflowerBlue"},
    {0xDCF8FF, "Cornsilk"},
    {0xFFFF00, "Cyan"},
    {0x8B0000, "DarkBlue"},
    {0x8B8B00, "DarkCyan"},
    {0x0B86B8, "DarkGoldenrod"},
    {0xA9A9A9, "DarkGray"},
    {0x006400, "DarkGreen"},
    {0x6BB7BD, "DarkKhaki"},
    {0x8B008B, "DarkMagenta"},
    {0x2F6B55, "DarkOliveGreen"},
    {0x008CFF, "DarkOrange"},
    {0xCC3299, "DarkOrchid"},
    {0x00008B, "DarkRed"},
    {0x7A96E9, "DarkSalmon"},
    {0x8FBC8F, "DarkSeaGreen"},
    {0x8B3D48, "DarkSlateBlue"},
    {0x4F4F2F, "DarkSlateGray"},
    {0xD1CE00, "DarkTurquoise"},
    {0xD30094, "DarkViolet"},
    {0x9314FF, "DeepPink"},
    {0xFFBF00, "DeepSkyBlue"},
    {0x696969, "DimGray"},
    {0xFF901E, "DodgerBlue"},
    {0x2222B2, "Firebrick"},
    {0xF0FAFF, "FloralWhite"},
    {0x228B22, "ForestGreen"},
    {0xDCDCDC, "Gainsboro"},
    {0xFFF8F8, "GhostWhite"},
    {0x00D7FF, "Gold"},
    {0x20A5DA, "Goldenrod"},
    {0xBEBEBE, "Gray"},
    {0x00FF00, "Green"},
    {0x2FFFAD, "GreenYellow"},
    {0xF0FFF0, "Honeydew"},
    {0xB469FF, "HotPink"},
    {0x5C5CCD, "IndianRed"},
    {0xF0FFFF, "Ivory"},
    {0x8CE6F0, "Khaki"},
    {0xFAE6E6, "Lavender"},
    {0xF5F0FF, "LavenderBlush"},
    {0x00FC7C, "LawnGreen"},
    {0xCDFAFF, "LemonChiffon"},
    {0xE6D8AD, "LightBlue"},
    {0x8080F0, "LightCoral"},
    {0xFFFFE0, "LightCyan"},
    {0x82DDEE, "LightGoldenrod"},
    {0xD2FAFA, "LightGoldenrodYellow"},
    {0xD3D3D3, "LightGray"},
    {0x90EE90, "LightGreen"},
    {0xC1B6FF, "LightPink"},
    {0x7AA0FF, "LightSalmon"},
    {0xAAB220, "LightSeaGreen"},
    {0xFACE87, "LightSkyBlue"},
    {0xFF7084, "LightSlateBlue"},
    {0x998877, "LightSlateGray"},
    {0xDEC4B0, "LightSteelBlue"},
    {0xE0FFFF, "LightYellow"},
    {0x32CD32, "LimeGreen"},
    {0xE6F0FA, "Linen"},
    {0xFF00FF, "Magenta"},
    {0x6030B0, "Maroon"},
    {0xAACD66, "MediumAquamarine"},
    {0xCD0000, "MediumBlue"},
    {0xD355BA, "MediumOrchid"},
    {0xDB7093, "MediumPurple"},
    {0x71B33C, "MediumSeaGreen"},
    {0xEE687B, "MediumSlateBlue"},
    {0x9AFA00, "MediumSpringGreen"},
    {0xCCD148, "MediumTurquoise"},
    {0x8515C7, "MediumVioletRed"},
    {0x701919, "MidnightBlue"},
    {0xFAFFF5, "MintCream"},
    {0xE1E4FF, "MistyRose"},
    {0xB5E4FF, "Moccasin"},
    {0xADDEFF, "NavajoWhite"},
    {0x800000, "Navy"},
    {0x800000, "NavyBlue"},
    {0xE6F5FD, "OldLace"},
    {0x238E6B, "OliveDrab"},
    {0x00A5FF, "Orange"},
    {0x0045FF, "OrangeRed"},
    {0xD670DA, "Orchid"},
    {0xAAE8EE, "PaleGoldenrod"},
    {0x98FB98, "PaleGreen"},
    {0xEEEEAF, "PaleTurquoise"},
    {0x9370DB, "PaleVioletRed"},
    {0xD5EFFF, "PapayaWhip"},
    {0xB9DAFF, "PeachPuff"},
    {0x3F85CD, "Peru"},
    {0xCBC0FF, "Pink"},
    {0xDDA0DD, "Plum"},
    {0xE6E0B0, "PowderBlue"},
    {0xF020A0, "Purple"},
    {0x0000FF, "Red"},
    {0x8F8FBC, "RosyBrown"},
    {0xE16941, "RoyalBlue"},
    {0x13458B, "SaddleBrown"},
    {0x7280FA, "Salmon"},
    {0x60A4F4, "SandyBrown"},
    {0x578B2E, "SeaGreen"},
    {0xEEF5FF, "Seashell"},
    {0x2D52A0, "Sienna"},
    {0xEBCE87, "SkyBlue"},
    {0xCD5A6A, "SlateBlue"},
    {0x908070, "SlateGray"},
    {0xFAFAFF, "Snow"},
    {0x7FFF00, "SpringGreen"},
    {0xB48246, "SteelBlue"},
    {0x8CB4D2, "Tan"},
    {0xD8BFD8, "Thistle"},
    {0x4763FF, "Tomato"},
    {0xD0E040, "Turquoise"},
    {0xEE82EE, "Violet"},
    {0x9020D0, "VioletRed"},
    {0xB3DEF5, "Wheat"},
    {0xFFFFFF, "White"},
    {0xF5F5F5, "WhiteSmoke"},
    {0x00FFFF, "Yellow"},
    {0x32CD9A, "YellowGreen"},
};

} // namespace

const std::vector<TcxColorItem>& X11Colors() {
    static const std::vector<TcxColorItem> colors = [] {
        std::vector<TcxColorItem> list;
        for (const X11Entry& e : kX11Colors)
            list.push_back(TcxColorItem{static_cast<TColor>(e.color), e.name});
        return list;
    }();
    return colors;
}

// --------------------------------------------------------- TcxTreeListColumn

double TcxTreeListColumn::Clamp(double value) const {
    // A range of 0 to 0 means no limit. If MaxValue lies below MinValue, the inner max raises it,
    // so everything ends at MinValue: with 5 and 2, the value 9 gives 5.
    if (MinValue == 0 && MaxValue == 0)
        return value;
    return std::max(MinValue, std::min(value, std::max(MinValue, MaxValue)));
}

void TcxTreeListColumn::SetSortOrder(TcxSortOrder order) {
    // Clearing the columns first, this one included, keeps at most one ascending column, which
    // SortedColumn relies on. The rows do not move here; Sort, EndUpdate or an edit in the sorted
    // column does that.
    if (order == soAscending && tree_)
        for (auto& c : tree_->columns_)
            c->sortOrder_ = soNone;
    sortOrder_ = order;
}

UnicodeString TcxTreeListColumn::ColorName(TColor color) {
    UnicodeString name;
    // The first match wins where a colour has two names: from the X11 list, 0x800000 gives Navy
    // and not NavyBlue. The handler below runs even without a match, so it can name other colours.
    for (const TcxColorItem& item : Colors)
        if (item.Color == color) {
            name = item.Name;
            break;
        }
    if (OnNamingConvention)
        OnNamingConvention(this, color, name);
    return name;
}

// A plain text is first cut to MaxLength, a combo accepts its own items at once, and what is left
// must match EditMask as a whole. Without a mask, a combo refuses other texts and a text editor
// takes them. With a text editor, MaxLength 3 and mask [0-9]+, 1234 is accepted as 123 and 12a is
// refused. accepted is written on success alone.
bool TcxEditProperties::AcceptText(const UnicodeString& text, UnicodeString& accepted) const {
    UnicodeString t = text;
    if (Editor == ekText && MaxLength > 0 && t.Length() > MaxLength)
        t = t.SubString(1, MaxLength);
    if (Editor == ekCombo && std::find(Items.begin(), Items.end(), t) != Items.end()) {
        accepted = t;
        return true;
    }
    if (!EditMask.IsEmpty()) {
        try {
            const std::regex mask(EditMask.ToUtf8());
            if (!std::regex_match(t.ToUtf8(), mask))
                return false;
        } catch (const std::regex_error&) {
            // A mask that is no expression admits nothing.
            return false;
        }
    } else if (Editor == ekCombo) {
        return false;
    }
    accepted = t;
    return true;
}

double TcxEditProperties::Clamp(double value) const {
    // Goes by Limited and not by a 0 to 0 range, so a handler can confine one row to exactly 0.
    if (!Limited)
        return value;
    return std::max(MinValue, std::min(value, std::max(MinValue, MaxValue)));
}

TcxEditProperties TcxTreeListColumn::EditingProperties(TcxTreeListNode* node) {
    TcxEditProperties properties;
    properties.MinValue = MinValue;
    properties.MaxValue = MaxValue;
    properties.Limited = !(MinValue == 0 && MaxValue == 0);
    // A read-only column (settings locked) stays so in every row.
    properties.ReadOnly = ReadOnly;
    // Not asked when the column is read-only, so a handler cannot unlock a single row.
    if (OnGetEditingProperties && node && !ReadOnly)
        OnGetEditingProperties(this, node, properties);
    return properties;
}

UnicodeString TcxTreeListColumn::DisplayText(TcxTreeListNode* node) {
    UnicodeString text;
    // A null cell or a missing node leaves the text empty, yet OnGetDisplayText still runs and may
    // supply one; it must cope with a null node.
    if (node) {
        const TcxValue v = node->Values(index_);
        if (!v.IsNull()) {
            switch (Kind) {
            case ckSpinFloat:
                text = DisplayFormat.IsEmpty() ? FloatToStr(v.AsFloat())
                                               : FormatFloat(DisplayFormat, v.AsFloat());
                break;
            case ckSpinInt:
            case ckColor:
                text = IntToStr(v.AsInteger());
                break;
            case ckColorCombo:
                text = ColorName(static_cast<TColor>(v.AsInteger()));
                break;
            case ckCheckBox:
                // The grey state shows as -1 if AllowGrayed is set; without it a negative value
                // counts as checked and gives 1.
                text = AllowGrayed && v.AsInteger() < 0 ? "-1" : v.AsInteger() != 0 ? "1" : "0";
                break;
            case ckButtons:
                break;
            case ckText:
            case ckComboText:
                text = v.AsString();
                break;
            }
        }
    }
    if (OnGetDisplayText)
        OnGetDisplayText(this, node, text);
    return text;
}

// ----------------------------------------------------------- TcxTreeListNode

std::vector<std::unique_ptr<TcxTreeListNode>>& TcxTreeListNode::Siblings() const {
    // Top-level rows have no parent and live in the tree's nodes_; the sibling methods and Delete
    // leave that distinction to this place.
    return parent_ ? parent_->children_ : tree_->nodes_;
}

int TcxTreeListNode::Index() const {
    const auto& rows = Siblings();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].get() == this)
            return static_cast<int>(i);
    // Reached by a row already taken out of its list, as the deleted row is while OnDeletion runs.
    return -1;
}

int TcxTreeListNode::Level() const {
    int level = 0;
    for (const TcxTreeListNode* p = parent_; p; p = p->parent_)
        ++level;
    return level;
}

TcxTreeListNode* TcxTreeListNode::Items(int index) const {
    return index >= 0 && index < Count() ? children_[static_cast<std::size_t>(index)].get()
                                         : nullptr;
}

TcxTreeListNode* TcxTreeListNode::getFirstChild() const {
    return children_.empty() ? nullptr : children_.front().get();
}

TcxTreeListNode* TcxTreeListNode::getLastChild() const {
    return children_.empty() ? nullptr : children_.back().get();
}

TcxTreeListNode* TcxTreeListNode::AddChild() {
    return tree_->AddChild(this);
}

// Goes through collapsed and hidden rows as well: children first, then the next sibling, then the
// next sibling of the nearest ancestor that has one. For A with child A1, followed by B, the order
// is A, A1, B, null.
TcxTreeListNode* TcxTreeListNode::GetNext() const {
    if (TcxTreeListNode* child = getFirstChild())
        return child;
    for (const TcxTreeListNode* n = this; n; n = n->parent_)
        if (TcxTreeListNode* next = n->GetNextSibling())
            return next;
    return nullptr;
}

TcxValue TcxTreeListNode::Values(int index) const {
    // Rows store cells up to the last one set, so a column beyond that reads as an empty value.
    if (index < 0 || index >= static_cast<int>(values_.size()))
        return TcxValue();
    return values_[index];
}

void TcxTreeListNode::SetValues(int index, const TcxValue& value) {
    if (index < 0 || index >= tree_->ColumnCount())
        return;
    if (static_cast<int>(values_.size()) <= index)
        values_.resize(index + 1);
    values_[index] = value;
    tree_->Invalidate();
}

UnicodeString TcxTreeListNode::Texts(int index) {
    TcxTreeListColumn* column = tree_->Columns(index);
    return column ? column->DisplayText(this) : UnicodeString();
}

bool TcxTreeListNode::Focused() const {
    return tree_->FocusedNode() == this;
}

void TcxTreeListNode::SetFocused(bool focused) {
    // Taking the focus away works just for the row that has it, so another row's focus is left
    // alone.
    if (focused)
        tree_->SetFocusedNode(this);
    else if (Focused())
        tree_->SetFocusedNode(nullptr);
}

void TcxTreeListNode::SetExpanded(bool expanded) {
    if (expanded_ == expanded)
        return;
    expanded_ = expanded;
    tree_->Invalidate();
}

void TcxTreeListNode::MakeVisible() {
    // Ancestors are expanded first because ScrollIntoView searches the shown rows and does nothing
    // for a row under a collapsed one. An ancestor with Visible false still hides it.
    for (TcxTreeListNode* p = parent_; p; p = p->parent_)
        p->SetExpanded(true);
    tree_->ScrollIntoView(this);
}

TcxTreeListNode* TcxTreeListNode::GetPrevSibling() const {
    const int i = Index();
    return i > 0 ? Siblings()[static_cast<std::size_t>(i - 1)].get() : nullptr;
}

TcxTreeListNode* TcxTreeListNode::GetNextSibling() const {
    const auto& rows = Siblings();
    const int i = Index();
    return i >= 0 && i + 1 < static_cast<int>(rows.size())
               ? rows[static_cast<std::size_t>(i + 1)].get()
               : nullptr;
}

void TcxTreeListNode::Delete() {
    tree_->Delete(this);
}

void TcxTreeListNode::DeleteChildren() {
    // The last child is fetched anew each round, as handlers run by Delete may change the list.
    while (TcxTreeListNode* child = getLastChild())
        tree_->Delete(child);
}

// --------------------------------------------------------------- TcxTreeList

TcxTreeList::TcxTreeList(TComponent* AOwner) : TCustomControl(AOwner) {
    SetBounds(0, 0, 250, 150);
    color_ = clWindow;
    TabStop = true;
}

TcxTreeList::~TcxTreeList() = default;

TcxTreeListBand* TcxTreeList::CreateBand(const UnicodeString& caption) {
    bands_.push_back(std::make_unique<TcxTreeListBand>());
    bands_.back()->Caption = caption;
    bands_.back()->index_ = BandCount() - 1;
    Invalidate();
    return bands_.back().get();
}

TcxTreeListBand* TcxTreeList::Bands(int index) const {
    return index >= 0 && index < BandCount() ? bands_[index].get() : nullptr;
}

TcxTreeListColumn* TcxTreeList::CreateColumn(TcxTreeListBand* band) {
    // A null band or one of another tree is replaced by the first band, which is created if there
    // is none. RawColumnLeft finds columns through their band and would miss one without.
    if (!band || std::none_of(bands_.begin(), bands_.end(),
                              [band](const auto& b) { return b.get() == band; }))
        band = bands_.empty() ? CreateBand() : bands_.front().get();
    auto column = std::make_unique<TcxTreeListColumn>();
    column->tree_ = this;
    column->band_ = band;
    column->index_ = ColumnCount();
    columns_.push_back(std::move(column));
    Invalidate();
    return columns_.back().get();
}

TcxTreeListColumn* TcxTreeList::Columns(int index) const {
    return index >= 0 && index < ColumnCount() ? columns_[index].get() : nullptr;
}

TcxTreeListColumn* TcxTreeList::SortedColumn() const {
    for (const auto& c : columns_)
        if (c->sortOrder_ == soAscending)
            return c.get();
    return nullptr;
}

TcxTreeListNode* TcxTreeList::Items(int index) const {
    return index >= 0 && index < Count() ? nodes_[index].get() : nullptr;
}

int TcxTreeList::IndexOf(const TcxTreeListNode* node) const {
    for (int i = 0; i < Count(); ++i)
        if (nodes_[i].get() == node)
            return i;
    return -1;
}

// Compares addresses without following node, so it may be asked about a row that a handler has
// just deleted. Delete and SetFocusedNode rely on this.
bool TcxTreeList::RowsContain(const std::vector<std::unique_ptr<TcxTreeListNode>>& rows,
                              const TcxTreeListNode* node) {
    for (const auto& row : rows)
        if (row.get() == node || RowsContain(row->children_, node))
            return true;
    return false;
}

bool TcxTreeList::Contains(const TcxTreeListNode* node) const {
    return node && RowsContain(nodes_, node);
}

TcxTreeListNode* TcxTreeList::Add() {
    nodes_.push_back(std::unique_ptr<TcxTreeListNode>(new TcxTreeListNode(this, nullptr)));
    Invalidate();
    return nodes_.back().get();
}

TcxTreeListNode* TcxTreeList::AddChild(TcxTreeListNode* parent) {
    if (!parent)
        return Add();
    // A parent outside this tree gets no child and the caller gets null. Adding does not expand
    // the parent, so the new row stays unseen under a collapsed one.
    if (!Contains(parent))
        return nullptr;
    parent->children_.push_back(
        std::unique_ptr<TcxTreeListNode>(new TcxTreeListNode(this, parent)));
    Invalidate();
    return parent->children_.back().get();
}

// Children are reported before their parent, while all of them still exist. A tree being destroyed
// reports nothing.
void TcxTreeList::NotifyDeletion(TcxTreeListNode* node) {
    for (const auto& child : node->children_)
        NotifyDeletion(child.get());
    if (OnDeletion && !Destroying())
        OnDeletion(this, node);
}

// Moves the focus off the branch, takes the row out of its list, then reports and frees it.
// Handlers run in the first and last step, hence the repeated Contains checks. For rows A, B, C
// with the focus anywhere in B, deleting B tries C, then A, then B's parent if it has one, and
// leaves no focus if none accepts.
void TcxTreeList::Delete(TcxTreeListNode* node) {
    if (!Contains(node))
        return;
    bool focusInside = false;
    for (const TcxTreeListNode* f = focused_; f; f = f->parent_)
        focusInside = focusInside || f == node;
    if (focusInside) {
        // Discards the open edit without posting, since its row is about to go.
        CancelEdit();
        // The focus moves to the next sibling, the previous one, or the
        // parent, whichever may take it first.
        TcxTreeListNode* next = nullptr;
        for (TcxTreeListNode* candidate :
             {node->GetNextSibling(), node->GetPrevSibling(), node->parent_}) {
            // A handler may have freed a candidate or the row itself.
            if (!Contains(node))
                return;
            if (Contains(candidate) && CanFocusNode(candidate)) {
                next = candidate;
                break;
            }
        }
        if (!Contains(node))
            return;
        // The accepted candidate may have been deleted by its own OnCanFocusNode handler.
        if (!Contains(next))
            next = nullptr;
        // Set directly, because SetFocusedNode would ask OnCanFocusNode a second time.
        focused_ = next;
        FocusedNodeChanged();
        Fire(OnFocusedNodeChanged);
        if (!Contains(node))
            return;
    }
    // Out of the table before the handlers run, so that nothing reaches a
    // half-deleted row through the list.
    auto& rows = node->Siblings();
    // The search succeeds because Contains(node) has just held and no handler has run since.
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [node](const auto& row) { return row.get() == node; });
    std::unique_ptr<TcxTreeListNode> gone = std::move(*it);
    rows.erase(it);
    NotifyDeletion(gone.get());
    gone.reset();
    Invalidate();
}

void TcxTreeList::Clear() {
    CancelEdit();
    const bool hadFocus = focused_ != nullptr;
    focused_ = nullptr;
    std::vector<std::unique_ptr<TcxTreeListNode>> gone;
    // The rows leave the list before a handler runs, so handlers find an empty tree while the old
    // rows still exist in gone. Rows that a handler adds go to nodes_ and survive.
    gone.swap(nodes_);
    if (hadFocus) {
        FocusedNodeChanged();
        Fire(OnFocusedNodeChanged);
    }
    for (const auto& row : gone)
        NotifyDeletion(row.get());
    gone.clear();
    Invalidate();
}

void TcxTreeList::BeginUpdate() {
    ++updateCount_;
}

void TcxTreeList::EndUpdate() {
    // Calls nest, and the sort that Sort refuses meanwhile happens at the outermost EndUpdate. A
    // call without a BeginUpdate is ignored, so the counter does not go below 0.
    if (updateCount_ == 0)
        return;
    if (--updateCount_ == 0) {
        if (SortedColumn())
            Sort();
        Invalidate();
    }
}

void TcxTreeList::Sort() {
    TcxTreeListColumn* column = SortedColumn();
    // A handler that changes values while sorted runs does not sort again.
    if (!column || sorting_ || updateCount_ > 0)
        return;
    SortLevel(nodes_, column->index_);
    // Set around OnSorted and cleared when the handler throws as well; otherwise later sorts would
    // be skipped for good.
    sorting_ = true;
    try {
        Fire(OnSorted);
    } catch (...) {
        sorting_ = false;
        throw;
    }
    sorting_ = false;
    Invalidate();
}

void TcxTreeList::SortLevel(std::vector<std::unique_ptr<TcxTreeListNode>>& rows, int index) {
    // Child rows sort among their siblings.
    std::stable_sort(rows.begin(), rows.end(), [index](const auto& a, const auto& b) {
        const TcxValue va = a->Values(index);
        const TcxValue vb = b->Values(index);
        // Null cells come first, and two nulls are equal, as the strict ordering of stable_sort
        // requires. Two numbers compare by value, so 9 precedes 10; as texts, 10 would precede 9.
        // Rows with equal cells keep their order.
        if (va.IsNull() || vb.IsNull())
            return va.IsNull() && !vb.IsNull();
        if (va.IsNumber() && vb.IsNumber())
            return va.AsFloat() < vb.AsFloat();
        return va.AsString() < vb.AsString();
    });
    for (const auto& row : rows)
        SortLevel(row->children_, index);
}

bool TcxTreeList::CanFocusNode(TcxTreeListNode* node) {
    bool allow = true;
    if (OnCanFocusNode && !Destroying())
        OnCanFocusNode(this, node, allow);
    return allow;
}

void TcxTreeList::FullExpand() {
    // The lambda gets itself as an argument because it cannot name itself. Writing expanded_
    // directly avoids a repaint request per row.
    auto walk = [](auto& self, const std::vector<std::unique_ptr<TcxTreeListNode>>& rows) -> void {
        for (const auto& row : rows) {
            row->expanded_ = true;
            self(self, row->children_);
        }
    };
    walk(walk, nodes_);
    Invalidate();
}

void TcxTreeList::SetFocusedNode(TcxTreeListNode* node) {
    // A null node removes the focus without asking OnCanFocusNode; a row of another tree is
    // ignored.
    if (node && !Contains(node))
        return;
    if (node == focused_)
        return;
    // The handler may delete the row or move the focus itself.
    if (node && (!CanFocusNode(node) || !Contains(node) || node == focused_))
        return;
    // Must come before focused_ changes: closing posts the value into the focused row. If posting
    // throws, the new row does not get the focus.
    HideEditor();
    focused_ = node;
    ScrollIntoView(node);
    FocusedNodeChanged();
    Fire(OnFocusedNodeChanged);
    Invalidate();
}

void TcxTreeList::SetFocusedColumn(TcxTreeListColumn* column) {
    if (column && column->tree_ != this)
        return;
    // The editor closes while focusedColumn_ still names the edited column, because PostEditValue
    // and OnEdited use it.
    if (column != focusedColumn_)
        HideEditor();
    focusedColumn_ = column;
    Invalidate();
}

bool TcxTreeList::ShowEditor() {
    if (editing_)
        return true;
    if (!focused_ || !focusedColumn_ || !Enabled() || focusedColumn_->Kind == ckButtons ||
        Destroying())
        return false;
    // Fetched before OnEditing, so a read-only cell does not raise that event.
    TcxEditProperties properties = focusedColumn_->EditingProperties(focused_);
    if (properties.ReadOnly)
        return false;
    TcxTreeListNode* node = focused_;
    TcxTreeListColumn* column = focusedColumn_;
    bool allow = true;
    if (OnEditing)
        OnEditing(this, column, allow);
    // The handler may have moved the focus or deleted the row.
    if (!allow || focused_ != node || focusedColumn_ != column)
        return false;
    editing_ = true;
    // Nothing has been entered yet, so there is nothing to post; EnterValue clears the flag.
    editPosted_ = true;
    editChanged_ = false;
    editValue_ = focused_->Values(focusedColumn_->index_);
    if (OnInitEdit) {
        OnInitEdit(this, column, properties);
        if (focused_ != node || focusedColumn_ != column) {
            CancelEdit();
            return false;
        }
    }
    // Stored for EnterValue, once the row and column have proved unchanged.
    editProperties_ = properties;
    return true;
}

void TcxTreeList::PostEditValue() {
    if (!editing_ || editPosted_ || !focused_ || !focusedColumn_)
        return;
    focused_->SetValues(focusedColumn_->index_, editValue_);
    // Set before EditValuePosted, so a further call from there returns at once instead of posting
    // twice.
    editPosted_ = true;
    EditValuePosted(focused_, focusedColumn_);
}

void TcxTreeList::HideEditor() {
    if (!editing_)
        return;
    try {
        PostEditValue();
    } catch (...) {
        // A bound table refused the value: the editor closes all the same.
        CancelEdit();
        throw;
    }
    // The state is copied and cleared before Sort and OnEdited run, so a handler that calls
    // HideEditor again gets an immediate return. Sorting is needed just when a value was entered
    // in the sorted column.
    const bool changed = editChanged_;
    TcxTreeListColumn* column = focusedColumn_;
    const bool sortColumn = column && column == SortedColumn();
    editing_ = false;
    editChanged_ = false;
    if (changed && sortColumn)
        Sort();
    if (OnEdited && !Destroying())
        OnEdited(this, column);
}

// Drops the entered value without calling OnEdited; what was posted before stays in the row.
void TcxTreeList::CancelEdit() {
    editing_ = false;
    editPosted_ = true;
    editChanged_ = false;
}

bool TcxTreeList::EnterValue(const TcxValue& value) {
    // Checks and converts an entry but leaves the row alone: the value waits in editValue_ until
    // PostEditValue. On false the earlier entry is untouched. It needs an open editor, as
    // focusedColumn_ is used without a test.
    TcxValue v = value;
    // A row given another editor is checked by that editor's rules and not by the column's kind.
    if (editProperties_.Editor != ekColumn) {
        UnicodeString text;
        if (!editProperties_.AcceptText(value.AsString(), text))
            return false;
        editValue_ = text;
        editPosted_ = false;
        editChanged_ = true;
        return true;
    }
    switch (focusedColumn_->Kind) {
    case ckSpinFloat: {
        const double d = value.AsFloat();
        if (!std::isfinite(d))
            return false;
        v = editProperties_.Clamp(d);
        break;
    }
    case ckSpinInt: {
        const double d = value.AsFloat();
        if (!std::isfinite(d))
            return false;
        // Rounded first and clamped afterwards: with a maximum of 10, both 10.4 and 12.6 give 10.
        v = editProperties_.Clamp(std::round(d));
        break;
    }
    case ckCheckBox:
        // Non-zero means checked, but a negative number means grey if the column allows it, so -5
        // becomes -1 there and 1 elsewhere.
        v = focusedColumn_->AllowGrayed && value.AsInteger() < 0 ? -1
            : value.AsInteger() != 0                             ? 1
                                                                 : 0;
        break;
    case ckColor:
        v = value.AsInteger();
        break;
    case ckColorCombo: {
        // A name of the list or any colour number (outside the list it
        // shows without a name).
        if (value.IsNull())
            return false;
        // Numbers go straight to the range test. A text is compared with the names first,
        // regardless of case, and read as a number if none matches; with the X11 list, red and 255
        // give the same colour.
        double d = value.AsFloat();
        if (!value.IsNumber()) {
            const UnicodeString text = value.AsString().Trim();
            const auto named = std::find_if(
                focusedColumn_->Colors.begin(), focusedColumn_->Colors.end(),
                [&text](const TcxColorItem& c) { return SameText(c.Name, text); });
            if (named != focusedColumn_->Colors.end())
                d = static_cast<double>(named->Color);
            else if (!TryStrToFloat(text, d))
                return false;
        }
        // Whole numbers from 0 to 0xFFFFFF pass; 1.5, -1 and NaN do not. This makes the cast to
        // int exact.
        if (!std::isfinite(d) || d < 0 || d > 0xFFFFFF || d != std::trunc(d))
            return false;
        v = static_cast<int>(d);
        break;
    }
    case ckComboText:
        if (focusedColumn_->Items.IndexOf(value.AsString()) < 0)
            return false;
        v = value.AsString();
        break;
    case ckText:
        v = value.AsString();
        break;
    case ckButtons:
        return false;
    }
    editValue_ = v;
    editPosted_ = false;
    editChanged_ = true;
    return true;
}

// Plays a whole user edit: focus the cell, open the editor, enter the value, run the change events
// and close, which posts it. False means a refused focus, a cell that cannot be edited or a
// rejected value. The focus setters return nothing, so their success is read from focused_ and
// focusedColumn_.
bool TcxTreeList::UserEdit(TcxTreeListNode* node, TcxTreeListColumn* column,
                           const TcxValue& value) {
    if (!Contains(node) || !column || column->tree_ != this)
        return false;
    SetFocusedNode(node);
    SetFocusedColumn(column);
    if (focused_ != node || focusedColumn_ != column || !ShowEditor())
        return false;
    if (!EnterValue(value)) {
        CancelEdit();
        return false;
    }
    if (column->OnEditValueChanged)
        column->OnEditValueChanged(column);
    // Tested again because the column's handler may have closed the editor; HideEditor then has
    // nothing to do and the result is still true.
    if (OnEditValueChanged && editing_)
        OnEditValueChanged(this, column);
    HideEditor();
    return true;
}

bool TcxTreeList::UserToggle(TcxTreeListNode* node, TcxTreeListColumn* column) {
    if (!node || !column || column->Kind != ckCheckBox)
        return false;
    // A grey cell holds a negative value, so with AllowGrayed it counts as unchecked and becomes
    // 1. Toggling gives 0 or 1 and does not lead back to grey.
    const int state = node->Values(column->index_).AsInteger();
    const bool checked = column->AllowGrayed ? state > 0 : state != 0;
    return UserEdit(node, column, checked ? 0 : 1);
}

bool TcxTreeList::UserClickButton(TcxTreeListNode* node, TcxTreeListColumn* column,
                                  int buttonIndex) {
    if (!Contains(node) || !column || column->tree_ != this ||
        column->Kind != ckButtons || buttonIndex < 0 || buttonIndex >= column->ButtonCount ||
        !Enabled())
        return false;
    // The outcome is not checked, so the button works even if OnCanFocusNode refuses the row.
    SetFocusedNode(node);
    SetFocusedColumn(column);
    if (column->OnButtonClick)
        column->OnButtonClick(column, buttonIndex);
    return true;
}

bool TcxTreeListColumn::IsShown() const { return Visible && (!band_ || band_->Visible); }

TColor TcxTreeListColumn::ContentTextColor() const {
    // Goes from the specific to the general: column style, band style, the tree's font, and the
    // system colour for a column without a tree.
    if (Styles.Content)
        return Styles.Content->TextColor;
    if (band_ && band_->Styles.Content)
        return band_->Styles.Content->TextColor;
    return tree_ ? tree_->Font().Color : clWindowText;
}

int TcxTreeList::ColumnLeft(const TcxTreeListColumn* column) const {
    // The -1 of a column that is not shown passes through unscaled, as callers test for a negative
    // result.
    const int raw = RawColumnLeft(column);
    return raw < 0 ? raw : StretchedX(raw);
}

int TcxTreeList::ColumnWidth(const TcxTreeListColumn* column) const {
    const int raw = RawColumnLeft(column);
    if (raw < 0)
        return 0;
    // Taken as the difference of two stretched edges, so neighbours meet without gaps. Three
    // columns of 50 in 100 pixels get the edges 0, 33, 66 and 100, that is widths of 33, 33 and
    // 34.
    return StretchedX(raw + column->Width) - StretchedX(raw);
}

int TcxTreeList::StretchedX(int x) const {
    if (!ColumnAutoWidth)
        return x;
    long long total = 0;
    for (const auto& c : columns_)
        if (c->IsShown())
            total += std::max(c->Width, 0);
    if (total <= 0)
        return x;
    const int width = ClientWidth() - (ScrollBarShown(true) ? Size : 0);
    // The product is formed in long long, since two int factors can exceed int.
    return static_cast<int>(static_cast<long long>(x) * std::max(width, 0) / total);
}

int TcxTreeList::ColumnsWidth() const {
    int width = 0;
    for (const auto& c : columns_)
        if (c->IsShown())
            width += c->Width;
    return width;
}

// Must work from the raw widths: StretchedX asks for the vertical bar here, so going through
// ColumnWidth would recurse without end.
bool TcxTreeList::ScrollBarShown(bool vertical) const {
    const long long rows = static_cast<long long>(ShownNodes().size()) * std::max(RowHeight, 0);
    // Band and column headers take one HeaderHeight each. Ten rows of 20 fit a room of 205, but
    // beside a horizontal bar of 16 just 189 remain and the vertical bar appears too.
    const int room = ClientHeight() - 2 * HeaderHeight;
    bool vert = rows > room;
    const bool horz = !ColumnAutoWidth && ColumnsWidth() > ClientWidth() - (vert ? Size : 0);
    // The horizontal bar takes rows away and may call for the other.
    if (horz && !vert)
        vert = rows > room - Size;
    return vertical ? vert : horz;
}

TRect TcxTreeList::RowsRect() const {
    TRect r = ScrollContentRect();
    // Capped at Bottom, so a control lower than its two header lines gets an empty area and not a
    // negative height.
    r.Top = std::min(r.Bottom, 2 * HeaderHeight);
    return r;
}

int TcxTreeList::PageRows() const {
    // Counts whole rows and gives at least 1, even when a row is taller than the area.
    return RowHeight > 0 ? std::max(1, RowsRect().Height() / RowHeight) : 1;
}

int TcxTreeList::ClampedTopRow(int rows) const {
    // topRow_ can be out of date after rows were deleted or collapsed, so readers go through this
    // clamp. With 10 rows and a page of 4 the largest top is 6. The inner max keeps the upper
    // bound from falling below 0, which std::clamp needs.
    return std::clamp(topRow_, 0, std::max(0, rows - PageRows()));
}

TcxTreeListNode* TcxTreeList::TopVisibleNode() const {
    const auto shown = ShownNodes();
    if (shown.empty())
        return nullptr;
    return shown[static_cast<std::size_t>(ClampedTopRow(static_cast<int>(shown.size())))];
}

void TcxTreeList::SetTopVisibleNode(TcxTreeListNode* node) {
    const auto shown = ShownNodes();
    const auto it = std::find(shown.begin(), shown.end(), node);
    if (it == shown.end())
        return;
    topRow_ = static_cast<int>(it - shown.begin());
    // Near the end the row cannot reach the top: index 8 of 10 rows with a page of 4 gives 6.
    topRow_ = ClampedTopRow(static_cast<int>(shown.size()));
    Invalidate();
}

int TcxTreeList::LeftPos() const {
    // Stretched columns are fitted to the width, so they leave nothing to scroll.
    const int width = ColumnAutoWidth ? 0 : ColumnsWidth();
    return std::clamp(leftPos_, 0, std::max(0, width - ScrollContentRect().Width()));
}

void TcxTreeList::SetLeftPos(int pixels) {
    leftPos_ = std::max(0, pixels);
    // LeftPos reads leftPos_, so the value is stored first and then replaced by its clamped form.
    leftPos_ = LeftPos();
    Invalidate();
}

void TcxTreeList::ScrollIntoView(const TcxTreeListNode* node) {
    const auto shown = ShownNodes();
    const auto it = std::find(shown.begin(), shown.end(), node);
    if (it == shown.end())
        return;
    const int row = static_cast<int>(it - shown.begin());
    const int top = ClampedTopRow(static_cast<int>(shown.size()));
    // Moves as little as possible: a row above becomes the top one, a row below the last whole
    // one. With a page of 4 and top 0, row 6 sets the top to 3, which shows rows 3 to 6.
    if (row < top)
        topRow_ = row;
    else if (row >= top + PageRows())
        topRow_ = row - PageRows() + 1;
    else
        topRow_ = top;
    Invalidate();
}

TScrollAxis TcxTreeList::ScrollAxisOf(bool vertical) const {
    TScrollAxis axis;
    // The vertical axis counts rows and the horizontal one pixels. Max is the last position the
    // content can start at, not its size.
    if (vertical) {
        const int rows = static_cast<int>(ShownNodes().size());
        axis.Position = ClampedTopRow(rows);
        axis.Page = PageRows();
        axis.Max = std::max(0, rows - axis.Page);
    } else {
        const int width = ScrollContentRect().Width();
        axis.Position = LeftPos();
        axis.Page = std::max(1, width);
        axis.Max = std::max(0, (ColumnAutoWidth ? 0 : ColumnsWidth()) - width);
        axis.Line = std::max(1, Indent);
    }
    return axis;
}

void TcxTreeList::ScrollAxisTo(bool vertical, int position) {
    if (vertical) {
        topRow_ = std::max(0, position);
        topRow_ = ClampedTopRow(static_cast<int>(ShownNodes().size()));
        Invalidate();
    } else {
        SetLeftPos(position);
    }
}

int TcxTreeList::RawColumnLeft(const TcxTreeListColumn* column) const {
    // Columns stand band by band, in creation order within a band.
    int x = 0;
    // Gives the position before stretching and scrolling. With columns of 50 and 40 in the first
    // band, the second starts at 50 and the next band at 90, even if that band's column was
    // created earlier. Hidden columns take no room.
    for (const auto& band : bands_)
        for (const auto& c : columns_) {
            if (c->band_ != band.get() || !c->IsShown())
                continue;
            if (c.get() == column)
                return x;
            x += c->Width;
        }
    return -1;
}

std::vector<TcxTreeListNode*> TcxTreeList::ShownNodes() const {
    // The position in this list, in drawing order, is the unit of topRow_. It is built anew on
    // each call, so callers keep the result in a local.
    std::vector<TcxTreeListNode*> shown;
    // A hidden row hides the rows below it.
    auto walk = [&shown](auto& self, const std::vector<std::unique_ptr<TcxTreeListNode>>& rows)
        -> void {
        for (const auto& row : rows)
            if (row->Visible) {
                shown.push_back(row.get());
                if (row->expanded_)
                    self(self, row->children_);
            }
    };
    walk(walk, nodes_);
    return shown;
}

TRect TcxTreeList::CellRect(TcxTreeListNode* node, TcxTreeListColumn* column) const {
    if (!node || !column || column->tree_ != this || !column->IsShown())
        return TRect{};
    // Hidden rows above take no place.
    const auto shown = ShownNodes();
    const auto it = std::find(shown.begin(), shown.end(), node);
    if (it == shown.end())
        return TRect{};
    const int row =
        static_cast<int>(it - shown.begin()) - ClampedTopRow(static_cast<int>(shown.size()));
    // Rows scrolled off the top have no rectangle, while those past the lower edge get one beyond
    // it.
    if (row < 0)
        return TRect{};
    const int left = ColumnLeft(column) - LeftPos();
    // With HeaderHeight 20 and RowHeight 18, the third row from the top starts at 40 + 36 = 76.
    const int top = 2 * HeaderHeight + row * RowHeight;
    return TRect{left, top, left + ColumnWidth(column), top + RowHeight};
}

const TcxTreeListColumn* TcxTreeList::FirstShownColumn() const {
    // Searches band by band like RawColumnLeft, so it finds the leftmost column even if that was
    // created late.
    for (const auto& band : bands_)
        for (const auto& c : columns_)
            if (c->band_ == band.get() && c->IsShown())
                return c.get();
    return nullptr;
}

int TcxTreeList::NodeStateIndex(TcxTreeListNode* node) const {
    // -1 stands for no image. The handler may replace the row's own StateIndex, and the const_cast
    // serves its sender argument.
    if (!StateImages || !Contains(node))
        return -1;
    int index = node->StateIndex;
    if (OnGetNodeImageIndex && !Destroying())
        OnGetNodeImageIndex(const_cast<TcxTreeList*>(this), node, tlitStateIndex, index);
    return index;
}

int TcxTreeList::ContentIndent(TcxTreeListNode* node, int stateIndex) const {
    // At level 2 with Indent 16 and an image 16 wide the content starts at 48. The caller passes
    // the index in, so NodeStateIndex need not raise its event again.
    int indent = node->Level() * std::max(Indent, 0);
    if (StateImages && stateIndex >= 0)
        indent += StateImages->Width;
    return indent;
}

TcxTreeListHitTest TcxTreeList::HitTest(int x, int y) const {
    TcxTreeListHitTest hit;
    const TRect rows = RowsRect();
    // The height test also guards the division below.
    if (!rows.Contains(TPoint{x, y}) || RowHeight <= 0)
        return hit;
    const auto shown = ShownNodes();
    const std::size_t row = static_cast<std::size_t>(ClampedTopRow(static_cast<int>(shown.size())) +
                                                     (y - rows.Top) / RowHeight);
    if (row >= shown.size())
        return hit;
    hit.HitNode = shown[row];
    // Changes x to unscrolled coordinates, the ones ColumnLeft answers in.
    x += LeftPos();
    for (const auto& c : columns_) {
        const int left = ColumnLeft(c.get());
        // left is negative for hidden columns. A point right of the last column keeps its row and
        // leaves HitColumn null.
        if (left >= 0 && x >= left && x < left + ColumnWidth(c.get())) {
            hit.HitColumn = c.get();
            break;
        }
    }
    if (hit.HitColumn && hit.HitColumn == FirstShownColumn()) {
        const int stateIndex = NodeStateIndex(hit.HitNode);
        if (stateIndex >= 0) {
            // The image takes the last part of the indent: with the content at 48 and an image 16
            // wide, x from 32 to 47 counts.
            const int right = ColumnLeft(hit.HitColumn) + ContentIndent(hit.HitNode, stateIndex);
            hit.HitAtStateImage = x >= right - StateImages->Width && x < right;
        }
    }
    return hit;
}

void TcxTreeList::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // The scroll bars get the press first; one they take neither moves the focus nor reaches the
    // base class.
    if (ScrollBarsPress(button, x, y))
        return;
    if ((button == mbLeft || button == mbRight) && Enabled() && !Destroying()) {
        const TcxTreeListHitTest hit = HitTest(x, y);
        if (hit.HitNode) {
            // The column follows just when the row took the focus, so a refused row leaves the
            // column alone too. The base class is called after the focus has moved.
            SetFocusedNode(hit.HitNode);
            if (hit.HitColumn && FocusedNode() == hit.HitNode)
                SetFocusedColumn(hit.HitColumn);
        }
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TcxTreeList::MouseMove(TShiftState shift, int x, int y) {
    if (ScrollBarsDrag(x, y))
        return;
    TCustomControl::MouseMove(shift, x, y);
}

void TcxTreeList::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (ScrollBarsRelease(x, y))
        return;
    TCustomControl::MouseUp(button, shift, x, y);
}

void TcxTreeList::Click() {
    if (!ScrollBarsTakeClick())
        TCustomControl::Click();
}

void TcxTreeList::DblClick() {
    if (!ScrollBarsTakeClick())
        TCustomControl::DblClick();
}

bool TcxTreeList::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    return ScrollBarsWheel(*this, shift, wheelDelta, mousePos);
}

void TcxTreeList::UserClickAt(int x, int y) {
    if (!Enabled() || Destroying())
        return;
    // Follows the order of a real click, so scroll bars and focus are dealt with before Click.
    MouseDown(mbLeft, TShiftState{}, x, y);
    MouseUp(mbLeft, TShiftState{}, x, y);
    Click();
}

bool TcxTreeList::UserDragNode(TcxTreeListNode* node, TControl* target, int x, int y) {
    if (DragMode != dmAutomatic || !Enabled() || Destroying())
        return false;
    // Looked up by address before use, so a hidden or foreign row ends here. Dragging then also
    // needs the row to accept the focus.
    const auto shown = ShownNodes();
    if (std::find(shown.begin(), shown.end(), node) == shown.end())
        return false;
    SetFocusedNode(node);
    if (FocusedNode() != node)
        return false;
    return DragTo(target, x, y);
}

namespace {

// Tree lines from the parent's level to the row, and the marker of a state
// image just before the content.
void TreeListPaintIndentLines(TCanvas& canvas, const TRect& cell, const TRect& content, int level,
                              int indent, int imageWidth) {
    // Pen and brush are put back after use because Paint goes on drawing the same cell.
    const TPen pen = canvas.Pen;
    canvas.Pen.Color = clGray;
    const int mid = (cell.Top + cell.Bottom) / 2;
    if (level > 0) {
        // The vertical stroke stands in the middle of the parent's step: at level 2 with indent 16
        // it is 24 from the cell's left edge, and the horizontal one ends at 32 or at the content.
        const int x = cell.Left + (level - 1) * indent + indent / 2;
        canvas.MoveTo(x, cell.Top);
        canvas.LineTo(x, mid);
        canvas.LineTo(std::min(cell.Left + level * indent, content.Left), mid);
    }
    if (imageWidth > 0) {
        const int right = content.Left - 2;
        // An image width of 16 in a cell 18 high gives a marker of 12; in a cell of 6 or less it
        // is left out.
        const int s = std::min(imageWidth - 4, cell.Height() - 6);
        if (s > 0) {
            const TBrush brush = canvas.Brush;
            canvas.Brush.Color = clYellow;
            canvas.Pen.Color = clMaroon;
            canvas.Rectangle(right - s, mid - s / 2, right, mid - s / 2 + s);
            canvas.Brush = brush;
        }
    }
    canvas.Pen = pen;
}

void PaintHeader(TCanvas& canvas, const TRect& r, const UnicodeString& caption) {
    canvas.Brush.Color = clBtnFace;
    canvas.Rectangle(r);
    // A clear brush keeps the text from covering the face; solid is restored for the fills that
    // follow.
    canvas.Brush.Style = bsClear;
    canvas.TextRect(r, r.Left + 2, r.Top + 2, caption);
    canvas.Brush.Style = bsSolid;
}

} // namespace

void TcxTreeList::Paint(TCanvas& canvas) {
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = color_;
    canvas.FillRect(ClientRect());
    canvas.Font = Font();
    canvas.Pen.Color = clSilver;

    // Band headers, then column headers, scrolled with the columns.
    const int shift = LeftPos();
    for (const auto& band : bands_) {
        // Starts inverted, so a band without shown columns keeps left > right and is skipped.
        int left = INT_MAX, right = INT_MIN;
        for (const auto& c : columns_)
            if (c->band_ == band.get() && c->IsShown()) {
                left = std::min(left, ColumnLeft(c.get()) - shift);
                right = std::max(right, ColumnLeft(c.get()) - shift + ColumnWidth(c.get()));
            }
        if (left > right)
            continue;
        PaintHeader(canvas, TRect{left, 0, right, HeaderHeight}, band->Caption);
    }
    for (const auto& c : columns_) {
        if (!c->IsShown())
            continue;
        const int left = ColumnLeft(c.get()) - shift;
        PaintHeader(canvas,
                    TRect{left, HeaderHeight, left + ColumnWidth(c.get()), 2 * HeaderHeight},
                    c->Caption);
    }

    const TcxTreeListColumn* first = FirstShownColumn();
    const auto shown = ShownNodes();
    const TRect rows = RowsRect();
    const int topRow = ClampedTopRow(static_cast<int>(shown.size()));
    for (std::size_t rowIndex = static_cast<std::size_t>(topRow); rowIndex < shown.size();
         ++rowIndex) {
        const int cellTop = rows.Top + (static_cast<int>(rowIndex) - topRow) * RowHeight;
        // A row cut off by the lower edge is still drawn; the first one starting at or beyond it
        // ends the loop.
        if (cellTop >= rows.Bottom)
            break;
        TcxTreeListNode* const row = shown[rowIndex];
        // Asked once per row, outside the column loop, because it may raise an event.
        const int stateIndex = NodeStateIndex(row);
        for (const auto& c : columns_) {
            if (!c->IsShown())
                continue;
            const int cellLeft = ColumnLeft(c.get()) - shift;
            const TRect cell{cellLeft, cellTop, cellLeft + ColumnWidth(c.get()),
                             cellTop + RowHeight};
            const bool focusedCell = row == focused_ && c.get() == focusedColumn_;
            // Reset for each cell, since the previous one or its handler may have left another
            // font or brush.
            canvas.Font = Font();
            canvas.Font.Color = c->ContentTextColor();
            canvas.Brush.Style = bsSolid;
            canvas.Brush.Color = focusedCell ? clHighlight : c->ContentColor;
            if (focusedCell)
                canvas.Font.Color = clHighlightText;
            bool done = false;
            // Runs after the colours are set, so a handler may change just these and leave done
            // false for the standard drawing.
            if (OnCustomDrawDataCell)
                OnCustomDrawDataCell(this, canvas, row, c.get(), cell, done);
            if (done)
                continue;
            canvas.Pen.Color = clSilver;
            canvas.Rectangle(cell);
            // The first column holds the row's indentation and state image.
            TRect r = cell;
            if (c.get() == first) {
                // Capped at the right edge, so a deep row in a narrow column has an empty content
                // area.
                r.Left = std::min(r.Right, r.Left + ContentIndent(row, stateIndex));
                TreeListPaintIndentLines(canvas, cell, r, row->Level(), std::max(Indent, 0),
                                         StateImages && stateIndex >= 0 ? StateImages->Width : 0);
            }
            const int value = row->Values(c->index_).AsInteger();
            switch (c->Kind) {
            case ckCheckBox: {
                // RowHeight 18 gives the full 13, while RowHeight 14 gives 10 to keep a margin.
                const int s = std::min(13, RowHeight - 4);
                const int x = (r.Left + r.Right - s) / 2, y = (r.Top + r.Bottom - s) / 2;
                canvas.Brush.Color = clWindow;
                canvas.Pen.Color = clGray;
                canvas.Rectangle(x, y, x + s, y + s);
                if (c->AllowGrayed && value < 0) {
                    canvas.Brush.Color = clSilver;
                    canvas.Rectangle(x + 3, y + 3, x + s - 3, y + s - 3);
                } else if (value != 0) {
                    canvas.Pen.Color = clBlack;
                    canvas.MoveTo(x + 2, y + s / 2);
                    canvas.LineTo(x + s / 2 - 1, y + s - 3);
                    canvas.LineTo(x + s - 2, y + 2);
                }
                break;
            }
            case ckColor:
                canvas.Brush.Color = static_cast<TColor>(value);
                canvas.Pen.Color = clGray;
                canvas.Rectangle(r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3);
                break;
            case ckColorCombo: {
                // Swatch, then the name when there is one.
                const UnicodeString name = c->DisplayText(row);
                // Without a name the swatch fills the cell; with one it is at most a RowHeight
                // wide and leaves room for the text.
                const int right =
                    name.IsEmpty() ? r.Right - 3 : std::min(r.Right - 3, r.Left + 3 + RowHeight);
                canvas.Brush.Color = static_cast<TColor>(value);
                canvas.Pen.Color = clGray;
                canvas.Rectangle(r.Left + 3, r.Top + 3, right, r.Bottom - 3);
                if (!name.IsEmpty()) {
                    canvas.Brush.Style = bsClear;
                    canvas.TextRect(TRect{right + 2, r.Top, r.Right, r.Bottom}, right + 2,
                                    r.Top + 2, name);
                }
                break;
            }
            case ckButtons:
                for (int b = 0; b < c->ButtonCount; ++b) {
                    // Whole division: 50 pixels and 3 buttons give 16 each, and the last 2 pixels
                    // stay empty.
                    const int w = r.Width() / std::max(1, c->ButtonCount);
                    canvas.Brush.Color = clBtnFace;
                    canvas.Pen.Color = clGray;
                    canvas.Rectangle(r.Left + b * w + 1, r.Top + 1, r.Left + (b + 1) * w - 1,
                                     r.Bottom - 1);
                }
                break;
            default: {
                canvas.Brush.Style = bsClear;
                const UnicodeString text = c->DisplayText(row);
                int x = r.Left + 2;
                if (c->Alignment != taLeftJustify) {
                    // Turns negative for a text wider than the cell; the max below then starts it
                    // at the left margin. In a cell of 60 with a text of 30 it is 26, so centred
                    // text starts 15 from the left and right-aligned text 28.
                    const int free = r.Width() - 4 - canvas.TextWidth(text);
                    x += c->Alignment == taCenter ? free / 2 : free;
                }
                canvas.TextRect(r, std::max(x, r.Left + 2), r.Top + 2, text);
                break;
            }
            }
        }
    }
    // Drawn last: the bars cover what runs past the rows' area.
    PaintScrollBars(canvas);
}
