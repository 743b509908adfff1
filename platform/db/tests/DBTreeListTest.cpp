/*
 * Tests tree lists bound to table and query views over a real SQLite file, checking the texts,
 * keys and focus a user would see. The fixture writes a table of two records and opens it in two
 * windows, each with its own connection. An edit goes from the tree's UserEdit through the table's
 * Post into the file; a hook on the first window's table then makes the second re-read, so a value
 * seen there has passed through the file. The hook works in one direction: what the second window
 * posts does not refresh the first.
 */
#include "DBTreeList.h"

#include "TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using ::testing::HasSubstr;

namespace {

// Two analyzer windows on one user bearing table: each with its own
// connection, table view and bound tree list (brand, type, bpfi, fav).
struct Window {
    // Members are destroyed in reverse order, so the owner goes before the table, and the table
    // before the connection it holds by reference.
    TDbConnection db;
    std::unique_ptr<TDbTable> table;
    TComponent owner{nullptr};
    TcxDBTreeList* tree = new TcxDBTreeList(&owner);
    TcxTreeListColumn* brand = tree->CreateColumn();
    TcxTreeListColumn* type = tree->CreateColumn();
    TcxTreeListColumn* bpfi = tree->CreateColumn();
    TcxTreeListColumn* fav = tree->CreateColumn();

    explicit Window(const UnicodeString& path) {
        // This mode creates nothing, so the database file has to exist before a Window is built.
        db.Open(path, dbOpenExisting);
        table = std::make_unique<TDbTable>(db);
        table->Open("bearing", "b_id");
        bpfi->Kind = ckSpinFloat;
        // At most three decimals are shown: 5.4321 reads "5.432" and 3.5 stays "3.5", while the
        // record keeps the full value.
        bpfi->DisplayFormat = "0.###";
        bpfi->MinValue = 0.001;
        bpfi->MaxValue = 9999;
        fav->Kind = ckCheckBox;
        tree->SetFieldName(brand, "brand");
        tree->SetFieldName(type, "type");
        tree->SetFieldName(bpfi, "bpfi");
        tree->SetFieldName(fav, "fav");
        tree->SetDataSet(table.get());
    }
    // One text per node in tree order. A NULL cell comes out as "", so telling NULL from an empty
    // text takes Values().IsNull().
    std::vector<std::string> Texts(TcxTreeListColumn* column) {
        std::vector<std::string> v;
        for (int i = 0; i < tree->Count(); ++i)
            v.push_back(tree->Items(i)->Texts(column->ItemIndex()).ToUtf8());
        return v;
    }
};

// The directory is declared first and so outlives both windows. The hook set in SetUp looks up b
// when it fires, so b must exist whenever a's table posts or deletes.
struct DBTreeListTest : ::testing::Test {
    TempDirT dir{"pxdb"};
    std::unique_ptr<Window> a, b;

    void SetUp() override {
        TDbConnection db;
        db.Open(dir.ufile("Bearings.db"));
        db.Execute("CREATE TABLE bearing (b_id INTEGER PRIMARY KEY, brand TEXT, type TEXT, "
                   "year INTEGER NOT NULL DEFAULT 0, bpfi REAL NOT NULL DEFAULT 1.0, "
                   "fav BOOL DEFAULT 0, CONSTRAINT uc_bearing UNIQUE (brand, type, year), "
                   "CONSTRAINT bpfi_gt0 CHECK (bpfi > 0.0))");
        // Five parameters fill two rows: three for the first, two for the second, whose brand is a
        // literal NULL. In the new table the keys become 1 and 2; year and fav take their default
        // 0.
        db.Execute("INSERT INTO bearing (brand, type, bpfi) VALUES (?, ?, ?), (NULL, ?, ?)",
                   {"Rolka", "6205", 5.4321, "6206", 3.5});
        db.Close();
        a = std::make_unique<Window>(dir.ufile("Bearings.db"));
        b = std::make_unique<Window>(dir.ufile("Bearings.db"));
        // The change notification: the other window re-reads its table.
        a->table->AfterPost = a->table->AfterDelete = [this](TDbDataSet*) { b->table->Refresh(); };
    }
};

TEST_F(DBTreeListTest, ShowsOneNodePerRecordWithItsKeyAndFollowsTheCurrentRecord) {
    TcxDBTreeList* tree = a->tree;
    ASSERT_EQ(tree->Count(), 2);
    EXPECT_EQ(a->Texts(a->brand), (std::vector<std::string>{"Rolka", ""}));
    EXPECT_TRUE(tree->Items(1)->Values(a->brand->ItemIndex()).IsNull());
    EXPECT_EQ(a->Texts(a->bpfi), (std::vector<std::string>{"5.432", "3.5"}));
    EXPECT_EQ(a->Texts(a->fav), (std::vector<std::string>{"0", "0"}));
    // The key is the value of b_id, although no column of the tree shows that field.
    EXPECT_EQ(tree->NodeKey(tree->Items(1)), TDbValue(2));
    EXPECT_EQ(tree->FindNodeByKey(2), tree->Items(1));
    EXPECT_EQ(tree->FindNodeByKey(9), nullptr);
    EXPECT_EQ(tree->FocusedNode(), tree->Items(0));

    a->table->SetRecNo(1);
    EXPECT_EQ(tree->FocusedNode(), tree->Items(1));
    // The opposite direction: focusing a node moves the table's current record.
    tree->SetFocusedNode(tree->Items(0));
    EXPECT_EQ(a->table->RecNo(), 0);
    EXPECT_EQ(a->table->FieldValue("type"), TDbValue("6205"));

    // Without the key field in the view the position serves as key.
    tree->SetKeyField("id");
    // Positions count from 0, so the second node's key changes from 2, its b_id, to 1.
    EXPECT_EQ(tree->NodeKey(tree->Items(1)), TDbValue(1));
    tree->SetDataSet(nullptr);
    EXPECT_EQ(tree->Count(), 0);
}

TEST_F(DBTreeListTest, EditedCellsArePostedAtOnceAndReachTheOtherWindow) {
    TcxDBTreeList* tree = a->tree;
    // The column is a pointer to member, so one entry picks the matching column in either window.
    // The stored value is spelled with its kind (9999.0, not 9999), because values of different
    // kinds compare unequal.
    const struct {
        int row;
        TcxTreeListColumn* Window::*column;
        TcxValue value;
        const char* field;
        TDbValue stored;
    } edits[] = {
        {1, &Window::brand, "Kugelwerk", "brand", "Kugelwerk"},
        {0, &Window::bpfi, 4.75, "bpfi", 4.75},
        {0, &Window::bpfi, 20000.0, "bpfi", 9999.0}, // the column's limit
        {1, &Window::fav, 1, "fav", 1},
        {0, &Window::type, "6205-2RS", "type", "6205-2RS"},
    };
    int posts = 0;
    // Counts the posts: one for each of the five edits, including the one cut down to the limit.
    a->table->BeforePost = [&](TDbDataSet*) { ++posts; };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.field);
        TcxTreeListNode* node = tree->Items(e.row);
        ASSERT_TRUE(tree->UserEdit(node, (*a).*e.column, e.value));
        EXPECT_EQ(a->table->State(), dsBrowse);
        EXPECT_EQ(a->table->FieldValue(e.field), e.stored);
        // The other window re-read its rows and shows the value.
        EXPECT_EQ(b->table->Value(e.row, e.field), e.stored);
        EXPECT_EQ(b->tree->Items(e.row)->Values(((*b).*e.column)->ItemIndex()),
                  tree->Items(e.row)->Values(((*a).*e.column)->ItemIndex()));
    }
    EXPECT_EQ(posts, 5);
    EXPECT_FALSE(tree->IsEditing());

    // A record appended and posted in one window shows in both.
    a->table->Append();
    // Nothing was set, so the table's defaults apply and bpfi 1.0 shows as "1". Brand and type
    // stay NULL, which SQLite's UNIQUE treats as distinct, so the record clashes with no other.
    a->table->Post();
    EXPECT_EQ(tree->Count(), 3);
    EXPECT_EQ(tree->FocusedNode(), tree->Items(2));
    EXPECT_EQ(b->tree->Count(), 3);
    EXPECT_EQ(b->Texts(b->bpfi).back(), "1");
}

TEST_F(DBTreeListTest, ARefusedCellShowsTheStoredValueAgainAndTheErrorReachesTheCaller) {
    TcxDBTreeList* tree = a->tree;
    // Same brand, type and year as the first record.
    tree->UserEdit(tree->Items(1), a->brand, "Rolka");
    std::string message;
    try {
        // The brand edit passed because the type was still 6206. Now the record would become
        // (Rolka, 6205, 0), which the first record already holds.
        tree->UserEdit(tree->Items(1), a->type, "6205");
    } catch (const EDatabaseError& e) {
        message = e.Message.ToUtf8();
    }
    EXPECT_THAT(message, HasSubstr("UNIQUE constraint failed"));
    // A failed Post by itself leaves the edit open. After UserEdit the table is back in browse
    // state, so the refused value was dropped before the error got here.
    EXPECT_FALSE(tree->IsEditing());
    EXPECT_EQ(a->table->State(), dsBrowse);
    EXPECT_EQ(a->Texts(a->type), (std::vector<std::string>{"6205", "6206"}));
    // The tree goes on working.
    EXPECT_TRUE(tree->UserEdit(tree->Items(1), a->type, "6207"));
    EXPECT_EQ(b->Texts(b->type), (std::vector<std::string>{"6205", "6207"}));
}

TEST_F(DBTreeListTest, ValuesPutBackBeforeThePostShowInTheTree) {
    TDbTable& table = *a->table;
    // Runs while the edit is still open: FieldValue gives the new "6205", OldValue the "6206" from
    // before, and SetFieldValue changes the pending record that is about to be written.
    table.BeforePost = [&](TDbDataSet*) {
        if (table.FieldValue("type") == TDbValue("6205"))
            table.SetFieldValue("type", table.OldValue("type"));
    };
    table.SetRecNo(1);
    ASSERT_TRUE(a->tree->UserEdit(a->tree->Items(1), a->type, "6205"));
    EXPECT_EQ(a->Texts(a->type), (std::vector<std::string>{"6205", "6206"}));
}

TEST_F(DBTreeListTest, ARecordInEditingShowsItsNewValuesUntilCancelled) {
    // Factors set from code, then the user names the record in the tree:
    // one post writes both.
    TDbTable& table = *a->table;
    table.SetRecNo(1);
    table.Edit();
    table.SetFieldValue("bpfi", 2.25);
    EXPECT_EQ(a->Texts(a->bpfi), (std::vector<std::string>{"5.432", "2.25"}));
    // The other window reads the file, where nothing has been posted yet.
    EXPECT_EQ(b->Texts(b->bpfi), (std::vector<std::string>{"5.432", "3.5"}));
    table.Cancel();
    EXPECT_EQ(a->Texts(a->bpfi), (std::vector<std::string>{"5.432", "3.5"}));

    // Cancel left the table in browse state, so this call starts a new edit by itself.
    table.SetFieldValue("bpfi", 2.25);
    // The record is already being edited, so the brand joins the pending 2.25 and UserEdit's post
    // writes both.
    ASSERT_TRUE(a->tree->UserEdit(a->tree->Items(1), a->brand, "Kugelwerk"));
    EXPECT_EQ(table.State(), dsBrowse);
    EXPECT_EQ(b->Texts(b->bpfi), (std::vector<std::string>{"5.432", "2.25"}));
    EXPECT_EQ(b->Texts(b->brand), (std::vector<std::string>{"Rolka", "Kugelwerk"}));
}

TEST_F(DBTreeListTest, DeletionsAndReReadsRebuildTheNodes) {
    a->table->SetRecNo(0);
    a->table->Delete();
    EXPECT_EQ(a->Texts(a->type), std::vector<std::string>{"6206"});
    EXPECT_EQ(a->tree->FocusedNode(), a->tree->Items(0));
    EXPECT_EQ(b->Texts(b->type), std::vector<std::string>{"6206"});
    // The remaining record became current after the first deletion, so this one empties the table
    // and leaves no node to focus.
    a->table->Delete();
    EXPECT_EQ(a->tree->Count(), 0);
    EXPECT_EQ(a->tree->FocusedNode(), nullptr);
    EXPECT_EQ(b->tree->Count(), 0);
}

TEST_F(DBTreeListTest, AQueryViewFeedsATreeWhoseEditsGoNowhere) {
    TcxDBTreeList* tree = b->tree;
    TDbQuery query(b->db);
    // Fields are matched to columns by name: their order differs from the tree's, and brand is
    // absent.
    query.Open("SELECT type, bpfi, b_id FROM bearing WHERE type LIKE ?", {"%62%"});
    tree->SetDataSet(&query);
    EXPECT_EQ(b->Texts(b->type), (std::vector<std::string>{"6205", "6206"}));
    EXPECT_EQ(b->Texts(b->brand), (std::vector<std::string>{"", ""})); // no such field
    // UserEdit reports success even though a query view writes nothing; the old text stays.
    EXPECT_TRUE(tree->UserEdit(tree->Items(0), b->type, "x"));
    EXPECT_EQ(b->Texts(b->type), (std::vector<std::string>{"6205", "6206"}));
    // Reopening under a bound tree replaces its rows. Neither 6205 nor 6206 contains a 7, so none
    // are left.
    query.Open("SELECT type, b_id FROM bearing WHERE type LIKE ?", {"%7%"});
    EXPECT_EQ(tree->Count(), 0);
    EXPECT_EQ(tree->FocusedNode(), nullptr);
}

TEST_F(DBTreeListTest, EitherSideMayGoFirst) {
    // View first, then the tree; tree first, then the view.
    a->table.reset();
    EXPECT_EQ(a->tree->DataSet(), nullptr);
    auto query = std::make_unique<TDbQuery>(b->db);
    query->Open("SELECT * FROM bearing");
    b->tree->SetDataSet(query.get());
    delete b->tree;
    b->tree = nullptr;
    // The reopened view has rows to announce, but its tree is gone; it must no longer hold a
    // pointer to it.
    query->Open("SELECT * FROM bearing");
    a.reset();
    b.reset();
}

} // namespace
