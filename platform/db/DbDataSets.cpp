#include "DbDataSets.h"

#include "DBTreeList.h"

#include <algorithm>

namespace {

bool SameValue(const TDbValue& a, const TDbValue& b) {
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && b.IsNull();
    if (!a.IsText() && !b.IsText())
        return a.AsFloat() == b.AsFloat();
    return a.AsString() == b.AsString();
}

} // namespace

// ---------------------------------------------------------------- TDbDataSet

TDbDataSet::~TDbDataSet() {
    for (TcxDBTreeList* tree : trees_)
        tree->DataSetGone();
}

void TDbDataSet::Attach(TcxDBTreeList* tree) {
    if (std::find(trees_.begin(), trees_.end(), tree) == trees_.end())
        trees_.push_back(tree);
}

void TDbDataSet::Detach(TcxDBTreeList* tree) {
    trees_.erase(std::remove(trees_.begin(), trees_.end(), tree), trees_.end());
}

void TDbDataSet::NotifyChanged() {
    // A tree list may detach itself while being told.
    const std::vector<TcxDBTreeList*> trees = trees_;
    for (TcxDBTreeList* tree : trees)
        if (std::find(trees_.begin(), trees_.end(), tree) != trees_.end())
            tree->DataChanged();
}

void TDbDataSet::NotifyMoved() {
    const std::vector<TcxDBTreeList*> trees = trees_;
    for (TcxDBTreeList* tree : trees)
        if (std::find(trees_.begin(), trees_.end(), tree) != trees_.end())
            tree->RecordMoved();
}

void TDbDataSet::Close() {
    fields_.clear();
    rows_.clear();
    buffer_.clear();
    recNo_ = -1;
    state_ = dsInactive;
    NotifyChanged();
}

UnicodeString TDbDataSet::FieldName(int index) const {
    return index >= 0 && index < FieldCount() ? fields_[index] : UnicodeString();
}

int TDbDataSet::FieldIndex(const UnicodeString& name) const {
    for (int i = 0; i < FieldCount(); ++i)
        if (SameText(fields_[i], name))
            return i;
    return -1;
}

int TDbDataSet::RequireField(const UnicodeString& field) const {
    const int i = FieldIndex(field);
    if (i < 0)
        throw EDatabaseError("no such field: " + field);
    return i;
}

bool TDbDataSet::SetRecNo(int index) {
    if (!Active() || index < 0 || index >= RecordCount())
        return false;
    if (index == recNo_ && state_ == dsBrowse)
        return true;
    CheckBrowseMode();
    // Posting re-reads the rows: the index still counts from the top.
    if (index >= RecordCount())
        return false;
    recNo_ = index;
    NotifyMoved();
    return true;
}

bool TDbDataSet::Locate(const UnicodeString& field, const TDbValue& value) {
    const int f = FieldIndex(field);
    if (f < 0)
        return false;
    for (int r = 0; r < RecordCount(); ++r)
        if (SameValue(rows_[r][f], value))
            return SetRecNo(r);
    return false;
}

TDbValue TDbDataSet::FieldValue(const UnicodeString& field) const {
    const int f = RequireField(field);
    if (state_ == dsEdit || state_ == dsInsert)
        return buffer_[f];
    if (recNo_ < 0)
        throw EDatabaseError("no current record");
    return rows_[recNo_][f];
}

TDbValue TDbDataSet::Value(int row, const UnicodeString& field) const {
    const int f = RequireField(field);
    if (row < 0 || row >= RecordCount())
        throw EDatabaseError("no such record: " + IntToStr(row));
    return rows_[row][f];
}

void TDbDataSet::SetRows(TDbResult result, int recNo) {
    fields_ = std::move(result.Columns);
    rows_ = std::move(result.Rows);
    buffer_.clear();
    recNo_ = rows_.empty() ? -1 : std::clamp(recNo, 0, RecordCount() - 1);
    state_ = dsBrowse;
    NotifyChanged();
}

// ------------------------------------------------------------------ TDbTable

UnicodeString TDbTable::Quoted(const UnicodeString& identifier) const {
    // Only names checked by IsIdentifier get here.
    return "\"" + identifier + "\"";
}

void TDbTable::Open(const UnicodeString& tableName, const UnicodeString& keyField) {
    if (!TDbConnection::IsIdentifier(tableName))
        throw EDatabaseError("not a table name: " + tableName);
    if (!TDbConnection::IsIdentifier(keyField))
        throw EDatabaseError("not a field name: " + keyField);
    Close();
    table_ = tableName;
    key_ = keyField;
    ReadRows(TDbValue(), 0);
    if (FieldIndex(key_) < 0) {
        Close();
        throw EDatabaseError("no such field: " + keyField);
    }
}

TDbValue TDbTable::LastKey() const {
    const int k = FieldIndex(key_);
    if (k < 0 || rows_.empty())
        return TDbValue();
    return rows_.back()[k];
}

void TDbTable::ReadRows(const TDbValue& keepKey, int fallbackRecNo) {
    const UnicodeString select = "SELECT * FROM " + Quoted(table_);
    const UnicodeString order = " ORDER BY " + Quoted(key_);
    TDbResult r;
    if (pageSize_ == 0) {
        r = connection_.Query(select + order);
    } else {
        // As far as was read, and through the kept record, but at least a page.
        TDbValue bound = Active() ? LastKey() : TDbValue();
        if (!keepKey.IsNull() && (bound.IsNull() || keepKey.AsFloat() > bound.AsFloat()))
            bound = keepKey;
        if (bound.IsNull())
            r = connection_.Query(select + order + " LIMIT ?", {TDbValue(pageSize_)});
        else
            r = connection_.Query(select + " WHERE " + Quoted(key_) + " <= ? OR " + Quoted(key_) +
                                      " IN (SELECT " + Quoted(key_) + " FROM " + Quoted(table_) +
                                      order + " LIMIT ?)" + order,
                                  {bound, TDbValue(pageSize_)});
    }
    int recNo = fallbackRecNo;
    const int k = r.ColumnIndex(key_);
    if (k >= 0 && !keepKey.IsNull())
        for (size_t i = 0; i < r.Rows.size(); ++i)
            if (SameValue(r.Rows[i][k], keepKey)) {
                recNo = static_cast<int>(i);
                break;
            }
    changed_.clear();
    SetRows(std::move(r), recNo);
}

void TDbTable::Refresh() {
    if (!Active())
        return;
    CheckBrowseMode();
    ReadRows(recNo_ >= 0 ? rows_[recNo_][RequireField(key_)] : TDbValue(), recNo_);
}

bool TDbTable::FetchNext() {
    if (!Active() || pageSize_ == 0)
        return false;
    CheckBrowseMode();
    const TDbValue last = LastKey();
    const UnicodeString order = " ORDER BY " + Quoted(key_) + " LIMIT ?";
    TDbResult r = last.IsNull() ? connection_.Query("SELECT * FROM " + Quoted(table_) + order,
                                                    {TDbValue(pageSize_)})
                                : connection_.Query("SELECT * FROM " + Quoted(table_) + " WHERE " +
                                                        Quoted(key_) + " > ?" + order,
                                                    {last, TDbValue(pageSize_)});
    if (r.Rows.empty())
        return false;
    if (rows_.empty()) {
        SetRows(std::move(r), 0);
        return true;
    }
    for (auto& row : r.Rows)
        rows_.push_back(std::move(row));
    NotifyChanged();
    return true;
}

bool TDbTable::HasMore() const {
    if (!Active())
        return false;
    const TDbValue last = LastKey();
    const UnicodeString sql =
        "SELECT 1 FROM " + Quoted(table_) +
        (last.IsNull() ? UnicodeString() : " WHERE " + Quoted(key_) + " > ?") + " LIMIT 1";
    const TDbParams params = last.IsNull() ? TDbParams{} : TDbParams{last};
    return !connection_.Query(sql, params).Rows.empty();
}

int TDbTable::TotalCount() const {
    if (table_.IsEmpty())
        return 0;
    const TDbResult r = connection_.Query("SELECT COUNT(*) FROM " + Quoted(table_));
    return r.Rows.empty() ? 0 : static_cast<int>(r.Rows[0][0].AsInteger());
}

void TDbTable::Append() {
    if (!Active())
        throw EDatabaseError("table is not open");
    CheckBrowseMode();
    buffer_.assign(fields_.size(), TDbValue());
    changed_.assign(fields_.size(), false);
    SetState(dsInsert);
}

void TDbTable::Edit() {
    if (State() == dsEdit || State() == dsInsert)
        return;
    if (!Active() || recNo_ < 0)
        throw EDatabaseError("no current record");
    buffer_ = rows_[recNo_];
    changed_.assign(fields_.size(), false);
    SetState(dsEdit);
}

void TDbTable::SetFieldValue(const UnicodeString& field, const TDbValue& value) {
    const int f = RequireField(field);
    Edit();
    buffer_[f] = value;
    changed_[f] = true;
    NotifyChanged();
}

TDbValue TDbTable::OldValue(const UnicodeString& field) const {
    const int f = RequireField(field);
    if (State() == dsInsert)
        return TDbValue();
    if (recNo_ < 0)
        throw EDatabaseError("no current record");
    return rows_[recNo_][f];
}

void TDbTable::Post() {
    if (State() != dsEdit && State() != dsInsert)
        return;
    if (BeforePost)
        BeforePost(this);
    std::vector<UnicodeString> names;
    TDbParams params;
    for (size_t i = 0; i < fields_.size(); ++i)
        if (changed_[i]) {
            names.push_back(Quoted(fields_[i]));
            params.push_back(buffer_[i]);
        }
    const int keyIndex = RequireField(key_);
    TDbValue key;
    if (State() == dsInsert) {
        UnicodeString sql = "INSERT INTO " + Quoted(table_);
        if (names.empty()) {
            sql += " DEFAULT VALUES";
        } else {
            UnicodeString columns, marks;
            for (size_t i = 0; i < names.size(); ++i) {
                columns += (i ? ", " : "") + names[i];
                marks += i ? ", ?" : "?";
            }
            sql += " (" + columns + ") VALUES (" + marks + ")";
        }
        connection_.Execute(sql, params);
        const TDbResult r = connection_.Query("SELECT " + Quoted(key_) + " FROM " + Quoted(table_) +
                                                  " WHERE rowid = ?",
                                              {TDbValue(connection_.LastInsertRowId())});
        if (!r.Rows.empty())
            key = r.Rows[0][0];
    } else {
        key = changed_[keyIndex] ? buffer_[keyIndex] : rows_[recNo_][keyIndex];
        if (!names.empty()) {
            UnicodeString sets;
            for (size_t i = 0; i < names.size(); ++i)
                sets += (i ? ", " : "") + names[i] + " = ?";
            params.push_back(rows_[recNo_][keyIndex]);
            connection_.Execute("UPDATE " + Quoted(table_) + " SET " + sets + " WHERE " +
                                    Quoted(key_) + " = ?",
                                params);
        }
    }
    ReadRows(key, recNo_);
    if (AfterPost)
        AfterPost(this);
}

void TDbTable::Cancel() {
    if (State() != dsEdit && State() != dsInsert)
        return;
    buffer_.clear();
    changed_.clear();
    SetState(dsBrowse);
    // Bound tree lists show the stored values again.
    NotifyChanged();
}

void TDbTable::Delete() {
    if (State() == dsInsert) {
        Cancel();
        return;
    }
    if (!Active() || recNo_ < 0)
        return;
    if (State() == dsEdit)
        Cancel();
    const int at = recNo_;
    connection_.Execute("DELETE FROM " + Quoted(table_) + " WHERE " + Quoted(key_) + " = ?",
                        {rows_[at][RequireField(key_)]});
    // The record that followed becomes current (the last one at the end).
    ReadRows(TDbValue(), at);
    if (AfterDelete)
        AfterDelete(this);
}

// ------------------------------------------------------------------ TDbQuery

void TDbQuery::Open(const UnicodeString& sql, const TDbParams& params) {
    Close();
    SetRows(connection_.Query(sql, params), 0);
}
