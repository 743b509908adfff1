/*
 * Exercises TDbTable and TDbQuery against a database file on disk, taking a table cursor through
 * browsing, appending, editing, posting, deleting and refreshing. Every test starts from the same
 * three rows, acts through one connection and checks stored values through a second, so those
 * assertions see the file and not the cursor's own copy. Event callbacks append to a shared list,
 * which shows which handlers ran and in what order. Expected failures arrive as EDatabaseError and
 * are compared by message text.
 */
#include "DbDataSets.h"

#include "TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ::testing::HasSubstr;

namespace {

// A user bearing table with the constraints the analyzer gives it, filled
// with three rows, and a second connection to the same file (another
// analyzer window).
struct DbTableTest : ::testing::Test {
    // Declared first so that it is destroyed last: the table and both connections go before the
    // directory that holds their file. For the same reason table follows db, on which it is built.
    TempDirT dir{"pxdb"};
    TDbConnection db;
    TDbConnection other;
    TDbTable table{db};
    std::vector<std::string> events;

    void SetUp() override {
        db.Open(dir.ufile("Bearings.db"));
        db.Execute("CREATE TABLE bearing (b_id INTEGER PRIMARY KEY, brand TEXT, type TEXT, "
                   "year INTEGER NOT NULL DEFAULT 0, bpfi REAL NOT NULL DEFAULT 1.0, "
                   "ftf REAL NOT NULL DEFAULT 1.0, fav BOOL DEFAULT 0, "
                   "CONSTRAINT uc_bearing UNIQUE (brand, type, year), "
                   "CONSTRAINT bpfi_gt0 CHECK (bpfi > 0.0))");
        // No year is given, so all three rows get year 0 and differ only in type under uc_bearing.
        // They receive b_id 1, 2 and 3. Inserting through db rather than table leaves events
        // empty.
        for (const char* type : {"6205", "6206", "NU 210"})
            db.Execute("INSERT INTO bearing (brand, type, bpfi) VALUES (?, ?, ?)",
                       {"Rolka", type, 5.0});
        other.Open(dir.ufile("Bearings.db"), dbOpenExisting);
        table.BeforePost = [this](TDbDataSet*) { events.push_back("before"); };
        table.AfterPost = [this](TDbDataSet*) { events.push_back("after"); };
        table.AfterDelete = [this](TDbDataSet*) { events.push_back("deleted"); };
        table.Open("bearing", "b_id");
    }

    // The column text is pasted into the statement, so an expression works too: Stored("count(*)")
    // yields a single value. Reading through other shows only what has been committed; an edit
    // still pending in table does not appear.
    std::vector<TDbValue> Stored(const char* column) {
        std::vector<TDbValue> v;
        for (const auto& row : other.Query(std::string("SELECT ") + column +
                                           " FROM bearing ORDER BY b_id")
                                   .Rows)
            v.push_back(row[0]);
        return v;
    }
    // Turns an expected failure into text that can be compared. A call that does not throw gives
    // "(no error)", which matches none of the expected messages, and an exception of another type
    // passes through and fails the test.
    std::string Error(const std::function<void()>& f) {
        try {
            f();
        } catch (const EDatabaseError& e) {
            return e.Message.ToUtf8();
        }
        return "(no error)";
    }
};

TEST_F(DbTableTest, OpensWithAllRowsInKeyOrderAndTheFirstCurrent) {
    EXPECT_EQ(table.State(), dsBrowse);
    EXPECT_EQ(table.RecordCount(), 3);
    EXPECT_EQ(table.FieldCount(), 7);
    // Field names are matched without regard to case: the column was created as fav.
    EXPECT_EQ(table.FieldIndex("FAV"), 6);
    EXPECT_EQ(table.RecNo(), 0);
    EXPECT_EQ(table.FieldValue("type"), TDbValue("6205"));
    EXPECT_EQ(table.Value(2, "b_id"), TDbValue(3));
    EXPECT_TRUE(table.Locate("type", "NU 210"));
    EXPECT_EQ(table.RecNo(), 2);
    // A Locate without a match and a record number out of range both report false and leave the
    // cursor where it was, here at 2. Record numbers count from 0, so 3 is already past the last
    // of three rows.
    EXPECT_FALSE(table.Locate("type", "6300"));
    EXPECT_FALSE(table.SetRecNo(3));
    EXPECT_EQ(table.RecNo(), 2);
    EXPECT_THAT(Error([&] { (void)table.FieldValue("nope"); }), HasSubstr("no such field: nope"));
    EXPECT_THAT(Error([&] { (void)table.Value(5, "type"); }), HasSubstr("no such record"));

    // Names are never pasted unchecked into a statement.
    TDbTable bad(db);
    EXPECT_THAT(Error([&] { bad.Open("bearing; DROP TABLE bearing", "b_id"); }),
                HasSubstr("not a table name"));
    EXPECT_THAT(Error([&] { bad.Open("bearing", "b_id\" OR 1"); }), HasSubstr("not a field name"));
    // This name and the next are well formed, so they pass the name check and fail because the
    // schema has nothing called that.
    EXPECT_THAT(Error([&] { bad.Open("nope", "b_id"); }), HasSubstr("no such table: nope"));
    EXPECT_THAT(Error([&] { bad.Open("bearing", "id"); }), HasSubstr("no such field: id"));
    EXPECT_FALSE(bad.Active());
    EXPECT_EQ(Stored("count(*)"), std::vector<TDbValue>{3});
}

TEST_F(DbTableTest, AppendedRecordTakesTheTableDefaultsForUnsetFields) {
    table.Append();
    EXPECT_EQ(table.State(), dsInsert);
    EXPECT_TRUE(table.FieldValue("brand").IsNull());
    table.Post();
    EXPECT_EQ(table.State(), dsBrowse);
    EXPECT_EQ(events, (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(table.RecordCount(), 4);
    EXPECT_EQ(table.RecNo(), 3);
    // The new record is current after the post and shows what the database filled in: the next
    // key, 4, and the column defaults, none of which was set on the cursor.
    EXPECT_EQ(table.FieldValue("b_id"), TDbValue(4));
    EXPECT_TRUE(table.FieldValue("brand").IsNull());
    EXPECT_EQ(table.FieldValue("year"), TDbValue(0));
    EXPECT_EQ(table.FieldValue("bpfi"), TDbValue(1.0));
    EXPECT_EQ(table.FieldValue("fav"), TDbValue(0));

    // Fields set go in as given, an empty brand stays empty (not NULL).
    table.Append();
    table.SetFieldValue("brand", "");
    table.SetFieldValue("type", "O'Neil \"7\"");
    table.SetFieldValue("ftf", 0.4);
    table.SetFieldValue("fav", true);
    table.Post();
    EXPECT_EQ(table.FieldValue("b_id"), TDbValue(5));
    EXPECT_EQ(Stored("brand").back(), TDbValue(""));
    EXPECT_EQ(Stored("type").back(), TDbValue("O'Neil \"7\""));
    EXPECT_EQ(Stored("ftf").back(), TDbValue(0.4));
    EXPECT_EQ(Stored("bpfi").back(), TDbValue(1.0));
    // true comes back as the integer 1, as SQLite has no separate boolean type.
    EXPECT_EQ(Stored("fav").back(), TDbValue(1));
}

TEST_F(DbTableTest, BeforePostSeesOldAndNewValuesAndMayPutOldOnesBack) {
    // The duplicate check of the user table: brand, type and year of another
    // record are refused, the other columns are still written.
    table.BeforePost = [this](TDbDataSet*) {
        // Inside the handler OldValue still gives the record as it was read, while FieldValue
        // gives the edited one.
        events.push_back("before " + table.OldValue("type").AsString().ToUtf8() + " -> " +
                         table.FieldValue("type").AsString().ToUtf8());
        const TDbResult found = db.Query(
            "SELECT b_id FROM bearing WHERE brand = ? AND type = ? AND year = ?",
            {table.FieldValue("brand"), table.FieldValue("type"), table.FieldValue("year")});
        // A match on the record's own key is not a duplicate. Here b_id 2 takes type 6205 and the
        // query finds b_id 1, so brand, type and year go back to Rolka, 6206 and 0, while bpfi 4.5
        // stays to be written.
        if (!found.Rows.empty() && found.Rows[0][0] != table.OldValue("b_id"))
            for (const char* f : {"brand", "type", "year"})
                table.SetFieldValue(f, table.OldValue(f));
    };
    table.SetRecNo(1);
    table.SetFieldValue("type", "6205");
    table.SetFieldValue("bpfi", 4.5);
    // Setting a field while browsing opens the edit by itself; no call to Edit is needed.
    EXPECT_EQ(table.State(), dsEdit);
    table.Post();
    // The single "before" entry also shows that SetFieldValue inside the handler does not start
    // the handler again.
    EXPECT_EQ(events, (std::vector<std::string>{"before 6206 -> 6205", "after"}));
    EXPECT_EQ(Stored("type"), (std::vector<TDbValue>{"6205", "6206", "NU 210"}));
    EXPECT_EQ(Stored("bpfi"), (std::vector<TDbValue>{5.0, 4.5, 5.0}));
    EXPECT_EQ(table.RecNo(), 1);
    EXPECT_EQ(table.FieldValue("bpfi"), TDbValue(4.5));

    // A new record has no old values.
    table.Append();
    EXPECT_TRUE(table.OldValue("b_id").IsNull());
    // brand is NULL in this record, and in SQL a comparison with NULL is not true, so the
    // duplicate query finds nothing and 6300 is kept.
    table.SetFieldValue("type", "6300");
    table.Post();
    EXPECT_EQ(Stored("type").back(), TDbValue("6300"));
}

TEST_F(DbTableTest, ARefusedPostKeepsTheEditOpenUntilCancelled) {
    const struct {
        const char* field;
        TDbValue value;
        const char* message;
    } cases[] = {
        {"bpfi", 0.0, "CHECK constraint failed: bpfi_gt0"},
        {"type", "6205", "UNIQUE constraint failed: bearing.brand, bearing.type, bearing.year"},
        {"year", TDbValue(), "NOT NULL constraint failed: bearing.year"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        events.clear();
        table.SetRecNo(1);
        table.SetFieldValue(c.field, c.value);
        EXPECT_EQ(Error([&] { table.Post(); }), c.message);
        EXPECT_EQ(table.State(), dsEdit);
        // The refused value stays in the cursor so that it can be corrected, and AfterPost does
        // not run for a row the database turned down.
        EXPECT_EQ(table.FieldValue(c.field), c.value);
        EXPECT_EQ(events, std::vector<std::string>{"before"});
        // Without Cancel the next case would start with the refused value still pending.
        table.Cancel();
        EXPECT_EQ(table.State(), dsBrowse);
        EXPECT_EQ(table.FieldValue("type"), TDbValue("6206"));
    }
    EXPECT_EQ(Stored("type"), (std::vector<TDbValue>{"6205", "6206", "NU 210"}));
    EXPECT_EQ(Stored("bpfi"), (std::vector<TDbValue>{5.0, 5.0, 5.0}));

    // A failing append stays an append.
    table.Append();
    table.SetFieldValue("bpfi", -1.0);
    EXPECT_THAT(Error([&] { table.Post(); }), HasSubstr("bpfi_gt0"));
    // Staying in dsInsert rather than dsEdit matters: a corrected retry must still insert a row,
    // not update one.
    EXPECT_EQ(table.State(), dsInsert);
    table.Cancel();
    EXPECT_EQ(table.RecordCount(), 3);
}

TEST_F(DbTableTest, DeleteRemovesTheCurrentRecordAndTheNextOneTakesItsPlace) {
    const struct {
        int at;
        const char* currentAfter; // nullptr: none left
    } steps[] = {{1, "NU 210"}, {1, "6205"}, {0, nullptr}};
    // Deleting 6206 at 1 moves NU 210 into position 1. Deleting that one, now the last, leaves no
    // record at 1, so the cursor steps back to 6205. After the third delete there is no current
    // record and RecNo is -1.
    for (const auto& s : steps) {
        table.SetRecNo(s.at);
        table.Delete();
        if (s.currentAfter)
            EXPECT_EQ(table.FieldValue("type"), TDbValue(s.currentAfter));
        else
            EXPECT_EQ(table.RecNo(), -1);
        EXPECT_EQ(Stored("count(*)"), std::vector<TDbValue>{table.RecordCount()});
    }
    EXPECT_EQ(events, (std::vector<std::string>{"deleted", "deleted", "deleted"}));
    table.Delete(); // nothing left: nothing happens
    EXPECT_EQ(events.size(), 3u);
    EXPECT_THAT(Error([&] { table.Edit(); }), HasSubstr("no current record"));

    // Deleting a record not yet posted only drops it.
    table.Append();
    table.Delete();
    EXPECT_EQ(table.State(), dsBrowse);
    // Still 3: AfterDelete is not called for a record that never reached the table.
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(DbTableTest, RefreshSeesAnotherWindowsChangesAndStaysOnItsRecord) {
    table.SetRecNo(1);
    other.Execute("DELETE FROM bearing WHERE type = ?", {"6205"});
    other.Execute("INSERT INTO bearing (type) VALUES (?)", {"6300"});
    EXPECT_EQ(table.RecordCount(), 3); // not before the re-read
    table.Refresh();
    // One row went and one came, so the count is 3 before and after. The position tells the
    // difference: 6206 was record 1 and, with 6205 gone, is record 0. The cursor follows the
    // record, not its number.
    EXPECT_EQ(table.RecordCount(), 3);
    EXPECT_EQ(table.FieldValue("type"), TDbValue("6206"));
    EXPECT_EQ(table.RecNo(), 0);
    EXPECT_EQ(table.Value(2, "type"), TDbValue("6300"));

    // The current record went away: the same position stays current.
    other.Execute("DELETE FROM bearing WHERE type = ?", {"6206"});
    table.Refresh();
    EXPECT_EQ(table.RecNo(), 0);
    EXPECT_EQ(table.FieldValue("type"), TDbValue("NU 210"));

    // A pending edit is posted, not lost.
    table.SetFieldValue("bpfi", 7.5);
    table.Refresh();
    EXPECT_EQ(table.State(), dsBrowse);
    EXPECT_EQ(Stored("bpfi").front(), TDbValue(7.5));
}

TEST_F(DbTableTest, MovingToAnotherRecordPostsThePendingEdit) {
    table.SetFieldValue("ftf", 0.6);
    EXPECT_TRUE(table.SetRecNo(2));
    EXPECT_EQ(Stored("ftf").front(), TDbValue(0.6));
    EXPECT_EQ(table.FieldValue("type"), TDbValue("NU 210"));
    // A refused post keeps the record and the edit.
    table.SetFieldValue("bpfi", 0.0);
    // The failure comes out of SetRecNo itself, so code that merely moves the cursor must expect
    // an exception as well as a false result.
    EXPECT_THAT(Error([&] { table.SetRecNo(0); }), HasSubstr("bpfi_gt0"));
    EXPECT_EQ(table.RecNo(), 2);
    EXPECT_EQ(table.State(), dsEdit);
}

TEST_F(DbTableTest, QueryViewReadsAJoinWithBoundFilters) {
    db.Execute("CREATE TABLE manufacturer (man_id INTEGER PRIMARY KEY, brand TEXT)");
    db.Execute("ALTER TABLE bearing ADD COLUMN man_id INTEGER");
    db.Execute("INSERT INTO manufacturer (brand) VALUES (?), (?)", {"Rolka", "Kugelwerk 'Süd'"});
    db.Execute("UPDATE bearing SET man_id = 1");
    db.Execute("INSERT INTO bearing (brand, type, man_id) VALUES (?, ?, ?), (?, ?, ?)",
               {"x", "62%05", 2, "x", "7062", 2});
    TDbQuery query(db);
    // A NULL brand switches the first filter off. That filter has two placeholders, which is why
    // c.brand is bound twice below. ESCAPE lets a backslash turn the wildcard after it into a
    // plain character.
    const UnicodeString sql =
        "SELECT m.brand, b.type, b.b_id FROM manufacturer m JOIN bearing b ON m.man_id = b.man_id "
        "WHERE (? IS NULL OR m.brand = ?) AND b.type LIKE ? ESCAPE '\\' ORDER BY b.b_id";
    // %62% also finds 7062, whereas %\%% asks for a real percent sign and finds 62%05 alone. The
    // last pattern stays plain text once bound, so its quote and OR have no effect and no type
    // matches.
    const struct {
        TDbValue brand;
        const char* pattern;
        std::vector<TDbValue> types;
    } cases[] = {
        {TDbValue(), "%62%", {"6205", "6206", "62%05", "7062"}},
        {"Kugelwerk 'Süd'", "%62%", {"62%05", "7062"}},
        {TDbValue(), "%\\%%", {"62%05"}},
        {"Rolka", "%' OR 1=1 --%", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        // The same query object is opened again on each pass without a Close in between.
        query.Open(sql, {c.brand, c.brand, c.pattern});
        std::vector<TDbValue> types;
        for (int r = 0; r < query.RecordCount(); ++r)
            types.push_back(query.Value(r, "type"));
        EXPECT_EQ(types, c.types);
        EXPECT_EQ(query.RecNo(), c.types.empty() ? -1 : 0);
    }
    EXPECT_EQ(query.FieldName(0), UnicodeString("brand"));
    query.Close();
    EXPECT_FALSE(query.Active());
    EXPECT_THAT(Error([&] { query.Open("SELECT * FROM nope"); }), HasSubstr("no such table"));
    EXPECT_FALSE(query.Active());
}

} // namespace
