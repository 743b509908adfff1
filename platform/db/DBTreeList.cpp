/*
 * Shows the rows of a data set as nodes and keeps the two in step in both directions. keys_ pairs
 * each node with its row's key in row order, so an index in keys_ is also the record number;
 * Reload keeps that true. The data set reports changes through DataChanged and RecordMoved, while
 * the tree reports through FocusedNodeChanged and EditValuePosted. Each direction would set off
 * the other, so syncing_ is set while one side is being updated and calls coming back are dropped.
 */
#include "DBTreeList.h"

#include <cmath>

namespace {

// Null stays null and text stays text; any other value becomes a floating-point cell, which
// ToField turns back into an integer where it is whole.
TcxValue ToCell(const TDbValue& v) {
    if (v.IsNull())
        return TcxValue();
    if (v.IsText())
        return TcxValue(v.AsString());
    return TcxValue(v.AsFloat());
}

TDbValue ToField(const TcxValue& v) {
    if (v.IsNull())
        return TDbValue();
    if (!v.IsNumber())
        return TDbValue(v.AsString());
    const double d = v.AsFloat();
    // Whole numbers go in as integers (the column's affinity still makes
    // them real where it should).
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9007199254740992.0)
        return TDbValue(static_cast<long long>(d));
    return TDbValue(d);
}

} // namespace

TcxDBTreeList::TcxDBTreeList(TComponent* AOwner) : TcxTreeList(AOwner) {}

TcxDBTreeList::~TcxDBTreeList() {
    // Otherwise the data set would go on notifying a list that no longer exists.
    if (dataSet_)
        dataSet_->Detach(this);
}

void TcxDBTreeList::SetKeyField(const UnicodeString& field) {
    keyField_ = field;
    Reload();
}

// The data set is not owned. The old one is detached before the new one is attached, so
// notifications come from one at a time; null empties the tree.
void TcxDBTreeList::SetDataSet(TDbDataSet* dataSet) {
    if (dataSet_ == dataSet)
        return;
    if (dataSet_)
        dataSet_->Detach(this);
    dataSet_ = dataSet;
    if (dataSet_)
        dataSet_->Attach(this);
    Reload();
}

void TcxDBTreeList::SetFieldName(TcxTreeListColumn* column, const UnicodeString& field) {
    // A column of another tree is ignored, as its ItemIndex would point at a wrong cell here.
    if (!column || column->TreeList() != this)
        return;
    for (auto& f : fields_)
        if (f.first == column) {
            f.second = field;
            Reload();
            return;
        }
    // A column has one entry at most. An empty field name stays as an entry, but FillNode passes
    // over it.
    fields_.emplace_back(column, field);
    Reload();
}

UnicodeString TcxDBTreeList::FieldName(TcxTreeListColumn* column) const {
    for (const auto& f : fields_)
        if (f.first == column)
            return f.second;
    return UnicodeString();
}

// Without a usable key field the row number serves as key. Reload then sees the same records
// whenever the count is unchanged, and keeps the nodes while refilling their cells.
TDbValue TcxDBTreeList::RowKey(int row) const {
    if (dataSet_ && dataSet_->FieldIndex(keyField_) >= 0)
        return dataSet_->Value(row, keyField_);
    return TDbValue(row);
}

TDbValue TcxDBTreeList::NodeKey(TcxTreeListNode* node) const {
    for (const auto& k : keys_)
        if (k.first == node)
            return k.second;
    return TDbValue();
}

// A null key finds nothing, even if a row has one; among equal keys the first row wins.
TcxTreeListNode* TcxDBTreeList::FindNodeByKey(const TDbValue& key) const {
    if (key.IsNull())
        return nullptr;
    for (const auto& k : keys_)
        if (k.second == key)
            return k.first;
    return nullptr;
}

// Needs a data set: Reload calls it only for existing rows, and EditValuePosted checks first.
void TcxDBTreeList::FillNode(TcxTreeListNode* node, int row) {
    // The record being edited shows its edited values.
    const bool edited = dataSet_->State() == dsEdit && row == dataSet_->RecNo();
    for (const auto& f : fields_) {
        if (f.second.IsEmpty())
            continue;
        // Stays empty when the data set has no such field, so an old value is wiped rather than
        // left standing.
        TcxValue cell;
        if (dataSet_->FieldIndex(f.second) >= 0)
            cell = ToCell(edited ? dataSet_->FieldValue(f.second) : dataSet_->Value(row, f.second));
        node->SetValues(f.first->ItemIndex(), cell);
    }
}

void TcxDBTreeList::Reload() {
    if (syncing_)
        return;
    syncing_ = true;
    try {
        // No data set or an inactive one counts as 0 rows, which clears the tree below.
        const int rows = dataSet_ && dataSet_->Active() ? dataSet_->RecordCount() : 0;
        // The same records in the same order keep their nodes (and an open
        // editor's place); anything else builds the nodes anew.
        bool same = Count() == rows && static_cast<int>(keys_.size()) == rows;
        for (int r = 0; same && r < rows; ++r)
            same = keys_[r].first == Items(r) && keys_[r].second == RowKey(r);
        BeginUpdate();
        if (!same) {
            Clear();
            keys_.clear();
            for (int r = 0; r < rows; ++r)
                keys_.emplace_back(Add(), RowKey(r));
        }
        for (int r = 0; r < rows; ++r)
            FillNode(keys_[r].first, r);
        EndUpdate();
        const int current = dataSet_ ? dataSet_->RecNo() : -1;
        // With no current record, kept nodes also keep their focus; it is dropped only when the
        // nodes were rebuilt or there are none.
        if (current >= 0 && current < static_cast<int>(keys_.size()))
            SetFocusedNode(keys_[current].first);
        else if (!same || rows == 0)
            SetFocusedNode(nullptr);
    } catch (...) {
        syncing_ = false;
        throw;
    }
    syncing_ = false;
}

void TcxDBTreeList::DataChanged() {
    Reload();
}

// A record number outside keys_ is ignored and the focus stays where it is.
void TcxDBTreeList::RecordMoved() {
    if (syncing_ || !dataSet_)
        return;
    const int current = dataSet_->RecNo();
    if (current < 0 || current >= static_cast<int>(keys_.size()))
        return;
    syncing_ = true;
    try {
        SetFocusedNode(keys_[current].first);
    } catch (...) {
        syncing_ = false;
        throw;
    }
    syncing_ = false;
}

void TcxDBTreeList::FocusedNodeChanged() {
    if (syncing_ || !dataSet_ || !FocusedNode())
        return;
    for (size_t r = 0; r < keys_.size(); ++r)
        if (keys_[r].first == FocusedNode()) {
            // Moving the record makes the data set report back; with the flag set, RecordMoved and
            // Reload ignore that.
            syncing_ = true;
            try {
                dataSet_->SetRecNo(static_cast<int>(r));
            } catch (...) {
                syncing_ = false;
                throw;
            }
            // Cleared before the next page is read, so that a Reload caused by the new rows is not
            // dropped. The return afterwards matters too, as keys_ may have changed under the
            // loop.
            syncing_ = false;
            // Reaching the last node read scrolls on: a paged table reads
            // its next page.
            if (r + 1 == keys_.size())
                if (auto* table = dynamic_cast<TDbTable*>(dataSet_))
                    table->FetchNext();
            return;
        }
}

// Writes one edited cell to its record and posts it at once. A column without a field is left
// alone.
void TcxDBTreeList::EditValuePosted(TcxTreeListNode* node, TcxTreeListColumn* column) {
    const UnicodeString field = FieldName(column);
    if (!dataSet_ || field.IsEmpty())
        return;
    auto* table = dynamic_cast<TDbTable*>(dataSet_);
    int row = -1;
    for (size_t r = 0; r < keys_.size(); ++r)
        if (keys_[r].first == node)
            row = static_cast<int>(r);
    if (!table || row < 0) {
        // Nothing to write to: the cell shows the record's value again.
        if (row >= 0)
            FillNode(node, row);
        return;
    }
    // Keep the node: the table re-reads its rows while posting.
    const TcxValue value = node->Values(column->ItemIndex());
    try {
        // Moves only when needed: the record is another one, or the table is in the middle of an
        // insert, which this edit does not belong to.
        if (table->RecNo() != row || table->State() == dsInsert)
            table->SetRecNo(row);
        table->SetFieldValue(field, ToField(value));
        table->Post();
    } catch (...) {
        // The record keeps its stored values; the window shows the error.
        table->Cancel();
        throw;
    }
}
