#include "TreeList.h"

#include "SysUtils.h"

#include <algorithm>
#include <climits>
#include <cmath>

// ------------------------------------------------------------------ TcxValue

double TcxValue::AsFloat() const {
    if (const double* d = std::get_if<double>(&v_))
        return *d;
    if (const UnicodeString* s = std::get_if<UnicodeString>(&v_))
        return StrToFloatDef(s->Trim(), 0.0);
    return 0;
}

int TcxValue::AsInteger() const {
    const double d = AsFloat();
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

// --------------------------------------------------------- TcxTreeListColumn

double TcxTreeListColumn::Clamp(double value) const {
    if (MinValue == 0 && MaxValue == 0)
        return value;
    return std::max(MinValue, std::min(value, std::max(MinValue, MaxValue)));
}

void TcxTreeListColumn::SetSortOrder(TcxSortOrder order) {
    if (order == soAscending && tree_)
        for (auto& c : tree_->columns_)
            c->sortOrder_ = soNone;
    sortOrder_ = order;
}

UnicodeString TcxTreeListColumn::DisplayText(TcxTreeListNode* node) {
    UnicodeString text;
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
            case ckCheckBox:
                text = v.AsInteger() != 0 ? "1" : "0";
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

int TcxTreeListNode::Index() const {
    return tree_->IndexOf(this);
}

TcxValue TcxTreeListNode::Values(int index) const {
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
    if (focused)
        tree_->SetFocusedNode(this);
    else if (Focused())
        tree_->SetFocusedNode(nullptr);
}

TcxTreeListNode* TcxTreeListNode::GetPrevSibling() const {
    const int i = Index();
    return i > 0 ? tree_->Items(i - 1) : nullptr;
}

TcxTreeListNode* TcxTreeListNode::GetNextSibling() const {
    const int i = Index();
    return i >= 0 ? tree_->Items(i + 1) : nullptr;
}

void TcxTreeListNode::Delete() {
    tree_->Delete(this);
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

TcxTreeListNode* TcxTreeList::Add() {
    nodes_.push_back(std::unique_ptr<TcxTreeListNode>(new TcxTreeListNode(this)));
    Invalidate();
    return nodes_.back().get();
}

void TcxTreeList::Delete(TcxTreeListNode* node) {
    const int i = IndexOf(node);
    if (i < 0)
        return;
    if (focused_ == node) {
        CancelEdit();
        // The focus moves to the next row, or the previous at the end.
        TcxTreeListNode* next = Items(i + 1) ? Items(i + 1) : Items(i - 1);
        focused_ = next;
        Fire(OnFocusedNodeChanged);
    }
    nodes_.erase(nodes_.begin() + i);
    Invalidate();
}

void TcxTreeList::Clear() {
    CancelEdit();
    const bool hadFocus = focused_ != nullptr;
    focused_ = nullptr;
    nodes_.clear();
    if (hadFocus)
        Fire(OnFocusedNodeChanged);
    Invalidate();
}

void TcxTreeList::BeginUpdate() {
    ++updateCount_;
}

void TcxTreeList::EndUpdate() {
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
    const int index = column->index_;
    std::stable_sort(nodes_.begin(), nodes_.end(), [index](const auto& a, const auto& b) {
        const TcxValue va = a->Values(index);
        const TcxValue vb = b->Values(index);
        if (va.IsNull() || vb.IsNull())
            return va.IsNull() && !vb.IsNull();
        if (va.IsNumber() && vb.IsNumber())
            return va.AsFloat() < vb.AsFloat();
        return va.AsString() < vb.AsString();
    });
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

void TcxTreeList::SetFocusedNode(TcxTreeListNode* node) {
    if (node && IndexOf(node) < 0)
        return;
    if (node == focused_)
        return;
    HideEditor();
    focused_ = node;
    Fire(OnFocusedNodeChanged);
    Invalidate();
}

void TcxTreeList::SetFocusedColumn(TcxTreeListColumn* column) {
    if (column && column->tree_ != this)
        return;
    if (column != focusedColumn_)
        HideEditor();
    focusedColumn_ = column;
    Invalidate();
}

bool TcxTreeList::ShowEditor() {
    if (editing_)
        return true;
    if (!focused_ || !focusedColumn_ || focusedColumn_->ReadOnly || !Enabled() ||
        focusedColumn_->Kind == ckButtons || Destroying())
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
    editPosted_ = true;
    editChanged_ = false;
    editValue_ = focused_->Values(focusedColumn_->index_);
    return true;
}

void TcxTreeList::PostEditValue() {
    if (!editing_ || editPosted_ || !focused_ || !focusedColumn_)
        return;
    focused_->SetValues(focusedColumn_->index_, editValue_);
    editPosted_ = true;
}

void TcxTreeList::HideEditor() {
    if (!editing_)
        return;
    PostEditValue();
    const bool changed = editChanged_;
    const bool sortColumn = focusedColumn_ && focusedColumn_ == SortedColumn();
    editing_ = false;
    editChanged_ = false;
    if (changed && sortColumn)
        Sort();
}

void TcxTreeList::CancelEdit() {
    editing_ = false;
    editPosted_ = true;
    editChanged_ = false;
}

bool TcxTreeList::EnterValue(const TcxValue& value) {
    TcxValue v = value;
    switch (focusedColumn_->Kind) {
    case ckSpinFloat: {
        const double d = value.AsFloat();
        if (!std::isfinite(d))
            return false;
        v = focusedColumn_->Clamp(d);
        break;
    }
    case ckSpinInt: {
        const double d = value.AsFloat();
        if (!std::isfinite(d))
            return false;
        v = focusedColumn_->Clamp(std::round(d));
        break;
    }
    case ckCheckBox:
        v = value.AsInteger() != 0 ? 1 : 0;
        break;
    case ckColor:
        v = value.AsInteger();
        break;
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

bool TcxTreeList::UserEdit(TcxTreeListNode* node, TcxTreeListColumn* column,
                           const TcxValue& value) {
    if (!node || IndexOf(node) < 0 || !column || column->tree_ != this)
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
    if (OnEditValueChanged && editing_)
        OnEditValueChanged(this, column);
    HideEditor();
    return true;
}

bool TcxTreeList::UserToggle(TcxTreeListNode* node, TcxTreeListColumn* column) {
    if (!node || !column || column->Kind != ckCheckBox)
        return false;
    return UserEdit(node, column, node->Values(column->index_).AsInteger() != 0 ? 0 : 1);
}

bool TcxTreeList::UserClickButton(TcxTreeListNode* node, TcxTreeListColumn* column,
                                  int buttonIndex) {
    if (!node || IndexOf(node) < 0 || !column || column->tree_ != this ||
        column->Kind != ckButtons || buttonIndex < 0 || buttonIndex >= column->ButtonCount ||
        !Enabled())
        return false;
    SetFocusedNode(node);
    SetFocusedColumn(column);
    if (column->OnButtonClick)
        column->OnButtonClick(column, buttonIndex);
    return true;
}

int TcxTreeList::ColumnLeft(const TcxTreeListColumn* column) const {
    // Columns stand band by band, in creation order within a band.
    int x = 0;
    for (const auto& band : bands_)
        for (const auto& c : columns_) {
            if (c->band_ != band.get() || !c->Visible)
                continue;
            if (c.get() == column)
                return x;
            x += c->Width;
        }
    return -1;
}

TRect TcxTreeList::CellRect(TcxTreeListNode* node, TcxTreeListColumn* column) const {
    const int row = IndexOf(node);
    if (row < 0 || !column || column->tree_ != this || !column->Visible)
        return TRect{};
    const int left = ColumnLeft(column);
    const int top = 2 * HeaderHeight + row * RowHeight;
    return TRect{left, top, left + column->Width, top + RowHeight};
}

namespace {

void PaintHeader(TCanvas& canvas, const TRect& r, const UnicodeString& caption) {
    canvas.Brush.Color = clBtnFace;
    canvas.Rectangle(r);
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

    // Band headers, then column headers.
    for (const auto& band : bands_) {
        int left = INT_MAX, right = INT_MIN;
        for (const auto& c : columns_)
            if (c->band_ == band.get() && c->Visible) {
                left = std::min(left, ColumnLeft(c.get()));
                right = std::max(right, ColumnLeft(c.get()) + c->Width);
            }
        if (left > right)
            continue;
        PaintHeader(canvas, TRect{left, 0, right, HeaderHeight}, band->Caption);
    }
    for (const auto& c : columns_) {
        if (!c->Visible)
            continue;
        const int left = ColumnLeft(c.get());
        PaintHeader(canvas, TRect{left, HeaderHeight, left + c->Width, 2 * HeaderHeight},
                    c->Caption);
    }

    for (const auto& node : nodes_) {
        for (const auto& c : columns_) {
            if (!c->Visible)
                continue;
            const TRect r = CellRect(node.get(), c.get());
            const bool focusedCell = node.get() == focused_ && c.get() == focusedColumn_;
            canvas.Font = Font();
            canvas.Brush.Style = bsSolid;
            canvas.Brush.Color = focusedCell ? clHighlight : c->ContentColor;
            if (focusedCell)
                canvas.Font.Color = clHighlightText;
            bool done = false;
            if (OnCustomDrawDataCell)
                OnCustomDrawDataCell(this, canvas, node.get(), c.get(), r, done);
            if (done)
                continue;
            canvas.Pen.Color = clSilver;
            canvas.Rectangle(r);
            const int value = node->Values(c->index_).AsInteger();
            switch (c->Kind) {
            case ckCheckBox: {
                const int s = std::min(13, RowHeight - 4);
                const int x = (r.Left + r.Right - s) / 2, y = (r.Top + r.Bottom - s) / 2;
                canvas.Brush.Color = clWindow;
                canvas.Pen.Color = clGray;
                canvas.Rectangle(x, y, x + s, y + s);
                if (value != 0) {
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
            case ckButtons:
                for (int b = 0; b < c->ButtonCount; ++b) {
                    const int w = r.Width() / std::max(1, c->ButtonCount);
                    canvas.Brush.Color = clBtnFace;
                    canvas.Pen.Color = clGray;
                    canvas.Rectangle(r.Left + b * w + 1, r.Top + 1, r.Left + (b + 1) * w - 1,
                                     r.Bottom - 1);
                }
                break;
            default:
                canvas.Brush.Style = bsClear;
                canvas.TextRect(r, r.Left + 2, r.Top + 2, c->DisplayText(node.get()));
                break;
            }
        }
    }
}
