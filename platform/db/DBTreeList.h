// A tree list bound to a table or query view: one flat node per record,
// columns bound to fields, the node of a record found by its key field.
// The focused node is the view's current record (focusing the last node of a
// paged table view reads its next page); a cell a user edits is
// written into the record and posted at once (table views only). When the
// view's rows change, the nodes are built again.
#pragma once

#include "DbDataSets.h"
#include "TreeList.h"

#include <utility>
#include <vector>

class TcxDBTreeList : public TcxTreeList {
public:
    explicit TcxDBTreeList(TComponent* AOwner);
    ~TcxDBTreeList() override;
    UnicodeString ClassName() const override { return "TcxDBTreeList"; }

    // The field that identifies a record ("b_id" unless set); without it in
    // the view the record's position serves.
    void SetKeyField(const UnicodeString& field);
    UnicodeString KeyField() const { return keyField_; }
    // The view shown (nullptr: none); the nodes are built at once.
    void SetDataSet(TDbDataSet* dataSet);
    TDbDataSet* DataSet() const { return dataSet_; }
    // The field a column shows and edits (empty: the column is unbound).
    void SetFieldName(TcxTreeListColumn* column, const UnicodeString& field);
    UnicodeString FieldName(TcxTreeListColumn* column) const;

    // Key of the node's record (NULL for a foreign node).
    TDbValue NodeKey(TcxTreeListNode* node) const;
    TcxTreeListNode* FindNodeByKey(const TDbValue& key) const;
    // Builds the nodes from the view's rows and focuses its current record.
    void Reload();

protected:
    void FocusedNodeChanged() override;
    void EditValuePosted(TcxTreeListNode* node, TcxTreeListColumn* column) override;

private:
    friend class TDbDataSet;
    // From the view: its rows changed, its current record moved, or it
    // went away.
    void DataChanged();
    void RecordMoved();
    void DataSetGone() { dataSet_ = nullptr; }
    void FillNode(TcxTreeListNode* node, int row);
    TDbValue RowKey(int row) const;

    TDbDataSet* dataSet_ = nullptr;
    UnicodeString keyField_ = "b_id";
    std::vector<std::pair<TcxTreeListColumn*, UnicodeString>> fields_;
    std::vector<std::pair<TcxTreeListNode*, TDbValue>> keys_;
    bool syncing_ = false;
};
