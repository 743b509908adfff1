// Views of database rows: a table view that edits one table row by row, and
// a read-only query view. Both hold their rows in memory (a paged table view
// only the pages read so far) and have a current record; tree lists bound to
// them (TcxDBTreeList) follow them.
#pragma once

#include "Database.h"

#include <functional>
#include <vector>

class TDbDataSet;
class TcxDBTreeList;

using TDbDataSetNotifyEvent = std::function<void(TDbDataSet* DataSet)>;

enum TDbDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

class TDbDataSet {
public:
    explicit TDbDataSet(TDbConnection& connection) : connection_(connection) {}
    virtual ~TDbDataSet();
    TDbDataSet(const TDbDataSet&) = delete;
    TDbDataSet& operator=(const TDbDataSet&) = delete;

    TDbConnection& Connection() const { return connection_; }
    bool Active() const { return state_ != dsInactive; }
    TDbDataSetState State() const { return state_; }
    // Forgets the rows (a pending edit is dropped).
    void Close();

    int FieldCount() const { return static_cast<int>(fields_.size()); }
    UnicodeString FieldName(int index) const;
    // Index of a field by name (case-insensitive), -1 when absent.
    int FieldIndex(const UnicodeString& name) const;

    int RecordCount() const { return static_cast<int>(rows_.size()); }
    bool IsEmpty() const { return rows_.empty(); }
    // The current record (0-based), -1 when there is none. Moving to
    // another record posts a pending edit first.
    int RecNo() const { return recNo_; }
    bool SetRecNo(int index);
    // Makes the first record whose field equals the value current.
    bool Locate(const UnicodeString& field, const TDbValue& value);

    // The current record's cell; while editing, the edited value. Throws
    // EDatabaseError for an unknown field or without a current record.
    TDbValue FieldValue(const UnicodeString& field) const;
    // Cell of any record.
    TDbValue Value(int row, const UnicodeString& field) const;

protected:
    friend class TcxDBTreeList;
    // Replaces fields and rows, keeps the current record where it can.
    void SetRows(TDbResult result, int recNo);
    void SetState(TDbDataSetState state) { state_ = state; }
    int RequireField(const UnicodeString& field) const;
    // Tells bound tree lists that the rows or the current record changed.
    void NotifyChanged();
    void NotifyMoved();
    // Posts a pending edit or insert (the base has none).
    virtual void CheckBrowseMode() {}

    TDbConnection& connection_;
    std::vector<UnicodeString> fields_;
    std::vector<std::vector<TDbValue>> rows_;
    int recNo_ = -1;
    // The record being edited or inserted (dsEdit, dsInsert).
    std::vector<TDbValue> buffer_;

private:
    void Attach(TcxDBTreeList* tree);
    void Detach(TcxDBTreeList* tree);

    TDbDataSetState state_ = dsInactive;
    std::vector<TcxDBTreeList*> trees_;
};

// One table, row by row: Append or Edit starts an edit of a record (bound
// tree lists show an edited record's new values before it is posted),
// SetFieldValue changes its cells, Post writes it (BeforePost first, then
// AfterPost), Cancel drops it; Delete removes the current record (then
// AfterDelete). Refresh reads the table again.
class TDbTable : public TDbDataSet {
public:
    using TDbDataSet::TDbDataSet;

    // Reads all rows of the table; the key field identifies a row in
    // updates and deletions (an INTEGER PRIMARY KEY such as "b_id").
    void Open(const UnicodeString& tableName, const UnicodeString& keyField);
    UnicodeString TableName() const { return table_; }
    UnicodeString KeyField() const { return key_; }
    // Re-reads all rows (a pending edit is posted first); the current
    // record stays on its key when it is still there.
    void Refresh();

    // Rows read at a time (0, the default: all rows at once). With pages,
    // Open reads the first page, FetchNext the next one in key order, and
    // Refresh and Post read again as far as was read (and through the
    // record that stays current). Set before Open.
    void SetPageSize(int rows) { pageSize_ = rows > 0 ? rows : 0; }
    int PageSize() const { return pageSize_; }
    // Appends the next page (a pending edit is posted first); false when
    // there is none or the view is not paged.
    bool FetchNext();
    // Whether the table has rows after the last one read.
    bool HasMore() const;
    // Rows in the table (COUNT(*)), read or not.
    int TotalCount() const;

    // A new record after the last (a pending edit is posted first), all
    // cells NULL until set; fields left unset get the table's defaults.
    void Append();
    // Starts editing the current record (nothing while already editing).
    void Edit();
    // Sets a cell of the record being edited; starts an edit in browse state.
    void SetFieldValue(const UnicodeString& field, const TDbValue& value);
    // The cell as it was before the edit (NULL for a new record).
    TDbValue OldValue(const UnicodeString& field) const;
    // Writes the record. On an error of the database the edit stays open
    // (Cancel drops it) and the error is thrown.
    void Post();
    void Cancel();
    // Deletes the current record (nothing without one).
    void Delete();

    TDbDataSetNotifyEvent BeforePost;
    TDbDataSetNotifyEvent AfterPost;
    TDbDataSetNotifyEvent AfterDelete;

protected:
    void CheckBrowseMode() override { Post(); }

private:
    // Reads all rows; the record with the key becomes current, else the
    // one at the fallback position (clamped).
    void ReadRows(const TDbValue& keepKey, int fallbackRecNo);
    UnicodeString Quoted(const UnicodeString& identifier) const;

    // Key of the last row read (NULL: none read).
    TDbValue LastKey() const;

    UnicodeString table_;
    UnicodeString key_;
    std::vector<bool> changed_; // cells set since Append or Edit
    int pageSize_ = 0;
};

// The rows of one SELECT statement, read-only.
class TDbQuery : public TDbDataSet {
public:
    using TDbDataSet::TDbDataSet;

    // Runs the statement and reads its rows; the first record is current.
    void Open(const UnicodeString& sql, const TDbParams& params = {});
};
