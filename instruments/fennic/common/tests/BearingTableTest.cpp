// The user bearing table "Bearings.db": the file as created (read back by
// python3's sqlite3), a file of a newer program moved aside, the import of
// the older text file, storing and updating records with bound values, the
// duplicate notice before a post, the page's buttons and two windows
// sharing one file through the manager's change notification.
#include "FennicBearingTable.h"
#include "FennicBearingRows.h"
#include "FennicFrameBearing.h"

#include "Buttons.h"
#include "Chart.h"
#include "ComCtrls.h"
#include "DBTreeList.h"
#include "Dialogs.h"
#include "Dirhelper.h"
#include "FakeAnalyzerWindow.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "NonRegularFiles.h"
#include "TempDir.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs a python3 script with the arguments; its standard output.
std::string Python(const std::string& script, const std::vector<std::string>& args) {
    TempDirT dir("bearingpy");
    const std::string file = dir.file("s.py");
    WriteFileBytes(file, script);
    std::string command = "/usr/bin/python3 " + file;
    for (const std::string& a : args)
        command += " '" + a + "'";
    std::string out;
    // The pipe carries standard output alone. A script that raises returns just what it printed
    // before the error, and a pipe that can't be opened gives an empty string, so a caller notices
    // a failure by comparing the result.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        std::size_t n;
        // fread does not terminate the buffer, so exactly n bytes are appended.
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// The rows of table "bearing" as python3 sees them, one line each.
std::string PythonRows(const std::string& db) {
    // repr keeps the storage class visible: NULL prints as None, an empty text as '', a REAL as
    // 1.0 and an INTEGER as 1. Rows come in b_id order, which the expected strings rely on. The
    // columns run bsf, rpfb, ftf, while StoreBearing takes ftf before rpfb, so the last two
    // factors appear swapped against the calls.
    return Python("import sqlite3, sys\n"
                  "c = sqlite3.connect(sys.argv[1])\n"
                  "for r in c.execute('SELECT brand, type, year, bpfi, bpfo, bsf, rpfb, ftf, fav "
                  "FROM bearing ORDER BY b_id'):\n"
                  "    print('|'.join(repr(v) for v in r))\n",
                  {db});
}

// A file of a newer program: the same table, user version 2, one record.
void MakeNewerFile(const std::string& db) {
    // The extra column makes the layout differ too, but the version 2, above the 1 that this
    // program writes, is what marks the file as newer. The commit is needed because python3 opens
    // a transaction for the INSERT and drops it when the connection closes without one.
    Python("import sqlite3, sys\n"
           "c = sqlite3.connect(sys.argv[1])\n"
           "c.execute('CREATE TABLE bearing (b_id INTEGER PRIMARY KEY, brand TEXT, type TEXT, "
           "year INTEGER, bpfi REAL, bpfo REAL, bsf REAL, rpfb REAL, ftf REAL, fav BOOL, "
           "extra TEXT)')\n"
           "c.execute(\"INSERT INTO bearing VALUES (1, 'Newer', 'N1', 2020, 1, 2, 3, 6, 0.4, 1, "
           "'x')\")\n"
           "c.execute('PRAGMA user_version = 2')\n"
           "c.commit()\n",
           {db});
}

// Each test gets its own directory and a table that is not open yet. Members are destroyed in
// reverse order, so the table goes before the directory that holds its file.
class UserBearingTableTest : public ::testing::Test {
protected:
    std::string Db() const { return dir.file("Bearings.db"); }
    // Open takes the directory, not the file; the name "Bearings.db" is added by the table itself.
    void Open() { table.Open(dir.upath()); }

    TempDirT dir{"bearingtable"};
    UserBearingTableT table;
};

TEST_F(UserBearingTableTest, FirstStartCreatesTheTableWithItsConstraintsOwnerOnly) {
    ASSERT_FALSE(fs::exists(Db()));
    Open();
    ASSERT_TRUE(table.IsOpen());
    // The file is closed first, so python3 examines what is on disk without a second connection in
    // use.
    table.Close();

    struct stat st {};
    ASSERT_EQ(stat(Db().c_str(), &st), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner,
    // nothing for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Every factor column is tried with 0.0 in an INSERT of its own, so each CHECK has to fail by
    // itself. The script never commits, so the one row it does insert is gone when it ends and the
    // reopening below meets an empty table.
    const std::string out = Python(
        "import sqlite3, sys\n"
        "c = sqlite3.connect(sys.argv[1])\n"
        "print(c.execute('PRAGMA user_version').fetchone()[0])\n"
        "print([r[0] for r in c.execute(\"SELECT name FROM sqlite_master WHERE type='table'\")])\n"
        "for r in c.execute('PRAGMA table_info(bearing)'):\n"
        "    print(r[1], r[2], r[3], r[4], r[5])\n"
        "for bad in ['bpfi', 'bpfo', 'bsf', 'rpfb', 'ftf']:\n"
        "    try:\n"
        "        c.execute('INSERT INTO bearing (type, %s) VALUES (?, 0.0)' % bad, (bad,))\n"
        "        print(bad, 'accepted')\n"
        "    except sqlite3.IntegrityError as e:\n"
        "        print(bad, e)\n"
        "c.execute(\"INSERT INTO bearing (brand, type, year) VALUES ('A', 'T', 1)\")\n"
        "try:\n"
        "    c.execute(\"INSERT INTO bearing (brand, type, year) VALUES ('A', 'T', 1)\")\n"
        "    print('duplicate accepted')\n"
        "except sqlite3.IntegrityError as e:\n"
        "    print('duplicate', e)\n"
        "print(c.execute(\"SELECT year, bpfi, bpfo, bsf, rpfb, ftf, fav FROM "
        "bearing\").fetchone())\n",
        {Db()});
    // A column line shows name, type, NOT NULL, default and primary key. Brand and type may be
    // NULL, while year and the factors may not. The constraint names are compared too, because
    // SQLite puts them in its messages. An AUTOINCREMENT key would add sqlite_sequence to the
    // table list.
    EXPECT_EQ(out, "1\n"
                   "['bearing']\n"
                   "b_id INTEGER 0 None 1\n"
                   "brand TEXT 0 None 0\n"
                   "type TEXT 0 None 0\n"
                   "year INTEGER 1 0 0\n"
                   "bpfi REAL 1 1.0 0\n"
                   "bpfo REAL 1 1.0 0\n"
                   "bsf REAL 1 1.0 0\n"
                   "rpfb REAL 1 1.0 0\n"
                   "ftf REAL 1 1.0 0\n"
                   "fav BOOL 0 0 0\n"
                   "bpfi CHECK constraint failed: bpfi_gt0\n"
                   "bpfo CHECK constraint failed: bpfo_gt0\n"
                   "bsf CHECK constraint failed: bsf_gt0\n"
                   "rpfb CHECK constraint failed: rpfb_gt0\n"
                   "ftf CHECK constraint failed: ftf_gt0\n"
                   "duplicate UNIQUE constraint failed: bearing.brand, bearing.type, bearing.year\n"
                   "(1, 1.0, 1.0, 1.0, 1.0, 1.0, 0)\n");

    // Opened again, the healthy file stays where it is.
    Open();
    // An empty moved name means that no file was put aside during this Open.
    EXPECT_TRUE(table.GetMovedFileName().IsEmpty());
    EXPECT_FALSE(fs::exists(dir.file("Bearings(1).db")));
}

TEST_F(UserBearingTableTest, NewerFileIsMovedAsideAndKept) {
    struct Case {
        std::vector<std::string> taken; // numbered names already there
        std::string expected;
    };
    // The number is the first free one: with "Bearings(1).db" taken, the newer file becomes
    // "Bearings(2).db" and the occupied name is not overwritten.
    const Case cases[] = {{{}, "Bearings(1).db"}, {{"Bearings(1).db"}, "Bearings(2).db"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        TempDirT d("bearingnewer");
        for (const std::string& t : c.taken)
            WriteFileBytes(d.file(t), "occupied");
        MakeNewerFile(d.file("Bearings.db"));
        // The bytes are read before Open, so the comparison below proves that the file was renamed
        // as it stood, neither converted nor written to on the way.
        const std::string before = ReadFileBytes(d.file("Bearings.db"));

        UserBearingTableT t;
        t.Open(d.upath());
        ASSERT_TRUE(t.IsOpen());
        EXPECT_EQ(t.GetMovedFileName().ToUtf8(), d.file(c.expected));
        EXPECT_EQ(ReadFileBytes(d.file(c.expected)), before);
        EXPECT_EQ(t.GetView()->RecordCount(), 0);
        // The connection now belongs to a fresh file under the old name, which carries this
        // program's version 1 instead of the 2 that was moved away.
        EXPECT_EQ(t.GetConnection()->UserVersion(), 1);
        for (const std::string& taken : c.taken)
            EXPECT_EQ(ReadFileBytes(d.file(taken)), "occupied");
    }
}

// Only the user version tells a newer program's file: SQLite's own schema
// counter grows with every change of the file's tables and says nothing
// about the program that wrote it.
TEST_F(UserBearingTableTest, OwnSchemaChangesAndOlderUserVersionsKeepTheFile) {
    struct Case {
        const char* name;
        const char* pragma; // run after the schema changes
    };
    const Case cases[] = {
        {"many schema changes, user version 1", "PRAGMA user_version = 1"},
        {"user version 0", "PRAGMA user_version = 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirT d("bearingschema");
        const std::string db = d.file("Bearings.db");
        {
            // The inner block destroys this table before python3 changes the file, so the second
            // Open below starts with a new object, as a program start would.
            UserBearingTableT t;
            t.Open(d.upath());
            t.StoreBearing("SKX", "6205", 2001, 5.4, 3.6, 2.4, 0.4, 4.8, 1);
        }
        // Creating and dropping an index each raise the schema counter by one. Six rounds give 12
        // changes on top of the table's own creation, hence more than 10. The printed True
        // confirms that the counter really is high before the test draws a conclusion from it.
        const std::string counter =
            Python("import sqlite3, sys\n"
                   "c = sqlite3.connect(sys.argv[1])\n"
                   "for i in range(6):\n"
                   "    c.execute('CREATE INDEX ix%d ON bearing (type)' % i)\n"
                   "    c.execute('DROP INDEX ix%d' % i)\n"
                   "c.execute(sys.argv[2])\n"
                   "c.commit()\n"
                   "print(c.execute('PRAGMA schema_version').fetchone()[0] > 10)\n",
                   {db, c.pragma});
        ASSERT_EQ(counter, "True\n");

        UserBearingTableT t;
        t.Open(d.upath());
        ASSERT_TRUE(t.IsOpen());
        EXPECT_TRUE(t.GetMovedFileName().IsEmpty());
        EXPECT_FALSE(fs::exists(d.file("Bearings(1).db")));
        // ShowView activates the view and reads records, while Open alone leaves it inactive. One
        // record proves that the stored data is still in the file that was kept.
        EXPECT_EQ(t.ShowView()->RecordCount(), 1);
        t.Close();
        EXPECT_EQ(PythonRows(db), "'SKX'|'6205'|2001|5.4|3.6|2.4|4.8|0.4|1\n");
    }
}

TEST_F(UserBearingTableTest, ForeignOrEncryptedFileIsRefusedAndLeftByteIdentical) {
    // The length is given explicitly and the two parts add up to 24 + 4072 = 4096 bytes. The start
    // is not the header text of a plain SQLite file, so SQLite reports an error as soon as it
    // reads the file.
    const std::string encrypted =
        std::string("\x8f\x12\xa0\x33 not a plain database", 24) + std::string(4072, '\x5a');
    WriteFileBytes(Db(), encrypted);
    try {
        // Open must throw here. FAIL leaves the test at once, so the checks after the handler run
        // only when the exception came.
        Open();
        FAIL() << "a foreign file was opened";
    } catch (const EDatabaseError& e) {
        EXPECT_FALSE(e.Message.IsEmpty());
    }
    EXPECT_FALSE(table.IsOpen());
    // A refused file is neither rewritten nor renamed. Moving aside is for files that can be read
    // and turn out to be newer; one that can't be read stays under its name.
    EXPECT_EQ(ReadFileBytes(Db()), encrypted);
    EXPECT_FALSE(fs::exists(dir.file("Bearings(1).db")));
}

TEST_F(UserBearingTableTest, StoreInsertsOrUpdatesOnlyTheGivenValuesWithBoundTexts) {
    Open();
    // Both kinds of quote and a complete statement are in the text. It can come back unchanged
    // only if it reaches SQLite as a bound value and not as part of the SQL.
    const UnicodeString brand = "O'Neil\"; DROP TABLE bearing; --";
    // The argument order is bpfi, bpfo, bsf, ftf, rpfb, fav: 0.4 ends up in ftf and 4.6 in rpfb.
    // The result 0 reports success.
    EXPECT_EQ(table.StoreBearing(brand, "6205", 2001, 5.4, 3.6, 2.3, 0.4, 4.6, 1), 0);
    // Not given: factor 0 or less, fav below 0, year below 0.
    table.StoreBearing("", "6306", -1, 0.0, -2.0, 2.0, 0.38, 4.0, -1);
    // The backslash comes from repr, which escapes the single quote because the text contains both
    // kinds; it is not stored. In the second row the values not given fall back to the table's
    // defaults: year 0, bpfi and bpfo 1.0, fav 0.
    EXPECT_EQ(PythonRows(Db()), "'O\\'Neil\"; DROP TABLE bearing; --'|'6205'|2001|5.4|3.6|2.3|4.6|"
                                "0.4|1\n"
                                "''|'6306'|0|1.0|1.0|2.0|4.0|0.38|0\n");
    EXPECT_EQ(table.ShowView()->RecordCount(), 2);

    // The same brand, type and year again: the record changes, fav -1 keeps
    // its mark, factors not given keep theirs.
    const int id = table.FindBearing(brand, "6205", 2001);
    ASSERT_GE(id, 0);
    // Of the factors, 6.0 replaces 5.4 in bpfi and 0.5 replaces 0.4 in ftf. The zeros leave bpfo
    // 3.6, bsf 2.3 and rpfb 4.6 alone, and fav stays 1.
    table.StoreBearing(brand, "6205", 2001, 6.0, 0.0, 0.0, 0.5, 0.0, -1);
    // The same id shows that the record was updated in place, not deleted and inserted again, so a
    // b_id held elsewhere stays valid.
    EXPECT_EQ(table.FindBearing(brand, "6205", 2001), id);
    EXPECT_EQ(PythonRows(Db()).substr(0, PythonRows(Db()).find('\n')),
              "'O\\'Neil\"; DROP TABLE bearing; --'|'6205'|2001|6.0|3.6|2.3|4.6|0.5|1");
    // The view was read again.
    ASSERT_TRUE(table.GetView()->Locate("b_id", id));
    EXPECT_DOUBLE_EQ(table.GetView()->FieldValue("bpfi").AsFloat(), 6.0);

    // An empty brand matches only an empty brand, never NULL; year counts.
    EXPECT_GE(table.FindBearing("", "6306", 0), 0);
    EXPECT_EQ(table.FindBearing("", "6306", 1), -1);
    // Brand is never set here, so it is stored as NULL. The lookup with an empty text must miss
    // this record and return -1, its value for "not found".
    table.GetView()->Append();
    table.GetView()->SetFieldValue("type", "6400");
    table.GetView()->Post();
    EXPECT_EQ(table.FindBearing("", "6400", 0), -1);
}

TEST_F(UserBearingTableTest, DuplicateBeforePostRestoresBrandTypeAndYear) {
    Open();
    table.InsertBearing("A", "T1", 0, 1, 1, 1, 1, 1, 0);
    table.InsertBearing("B", "T1", 0, 1, 1, 1, 1, 1, 0);
    TDbTable* view = table.GetView();
    std::vector<UnicodeString> notices;
    // RestoreDuplicate has to run before the post, while the changed fields can still be put back.
    // It returns the notice text, or an empty text when there was nothing to restore, so the list
    // also counts the posts.
    view->BeforePost = [&](TDbDataSet*) { notices.push_back(table.RestoreDuplicate()); };

    // Record B renamed to A (same type and year): refused, factor kept.
    ASSERT_TRUE(view->Locate("brand", "B"));
    view->Edit();
    view->SetFieldValue("brand", "A");
    view->SetFieldValue("bpfi", 7.5);
    // The post itself goes through: brand returns to B before the row is written, so the UNIQUE
    // constraint is not violated and the new bpfi of 7.5 is kept.
    view->Post();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].ToUtf8(),
              "Es gibt bereits einen Datensatz A T1. Die Änderungen für Marke und Typ wurden "
              "nicht durchgeführt.");
    EXPECT_EQ(PythonRows(Db()), "'A'|'T1'|0|1.0|1.0|1.0|1.0|1.0|0\n"
                                "'B'|'T1'|0|7.5|1.0|1.0|1.0|1.0|0\n");

    // Posting a record with its own brand, type and year is no duplicate,
    // and another year makes a different bearing.
    notices.clear();
    ASSERT_TRUE(view->Locate("brand", "A"));
    view->Edit();
    view->SetFieldValue("bsf", 2.5);
    view->Post();
    ASSERT_TRUE(view->Locate("brand", "B"));
    view->Edit();
    view->SetFieldValue("brand", "A");
    view->SetFieldValue("year", 1999);
    view->Post();
    // Two empty entries mean that the handler ran for both posts and objected to neither. The
    // first must not mistake the record for a duplicate of itself.
    EXPECT_EQ(notices, (std::vector<UnicodeString>{UnicodeString(), UnicodeString()}));
    EXPECT_EQ(table.FindBearing("A", "T1", 1999),
              static_cast<int>(view->FieldValue("b_id").AsInteger()));

    // A new record with an existing brand, type and year keeps the defaults.
    notices.clear();
    // A new record has no earlier brand and type to return to, so both go back to NULL and ftf
    // keeps its 0.4. SQLite treats NULLs as distinct in a UNIQUE constraint, so several such
    // unnamed records can exist side by side.
    view->Append();
    view->SetFieldValue("brand", "A");
    view->SetFieldValue("type", "T1");
    view->SetFieldValue("ftf", 0.4);
    view->Post();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_FALSE(notices[0].IsEmpty());
    EXPECT_EQ(PythonRows(Db()), "'A'|'T1'|0|1.0|1.0|2.5|1.0|1.0|0\n"
                                "'A'|'T1'|1999|7.5|1.0|1.0|1.0|1.0|0\n"
                                "None|None|0|1.0|1.0|1.0|1.0|0.4|0\n");
}

// ---------------------------------------------------------------------------
// The legacy file

const std::string kBom = "\xEF\xBB\xBF";

TEST_F(UserBearingTableTest, LegacyImport) {
    struct Case {
        const char* name;
        std::string content;
        int stored;
        const char* rows; // python3's view afterwards
    };
    // A line holds the type and then bpfi, bpfo, bsf and ftf, separated by spaces or tabs. The
    // file has no rpfb; it is stored as twice bsf, so 2.36 gives 4.72. Versions 0.999, 1 and 1.001
    // are read and 1.002 is not. Brand is stored as an empty text, not NULL, which lets a later
    // import find the record again.
    const Case cases[] = {
        {"two records, no line break at the end",
         kBom + "Version 1.0\n6205 5.43 3.57 2.36 0.4\n6306-2Z\t4.9 3.1 2.0 0.39", 2,
         "''|'6205'|0|5.43|3.57|2.36|4.72|0.4|0\n''|'6306-2Z'|0|4.9|3.1|2.0|4.0|0.39|0\n"},
        {"short third record dropped", kBom + "Version 1.001\nA 1 2 3 0.5\nB 2 3 4 0.5\nC 1 2 3\n",
         2, "''|'A'|0|1.0|2.0|3.0|6.0|0.5|0\n''|'B'|0|2.0|3.0|4.0|8.0|0.5|0\n"},
        {"UTF-8 type", kBom + "Version 0.999\nW\xC3\xA4lz 1 2 3 0.5\n", 1,
         "''|'Wälz'|0|1.0|2.0|3.0|6.0|0.5|0\n"},
        {"missing byte order mark", "Version 1.0\n6205 5.43 3.57 2.36 0.4\n", 0, ""},
        {"wrong word", kBom + "Versio 1.0\n6205 5.43 3.57 2.36 0.4\n", 0, ""},
        {"version too new", kBom + "Version 1.002\n6205 5.43 3.57 2.36 0.4\n", 0, ""},
        {"no version number", kBom + "Version x\n", 0, ""},
        {"no record", kBom + "Version 1\n", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirT d("bearinglegacy");
        const std::string legacy = d.file("MyBearings.txt");
        WriteFileBytes(legacy, c.content);
        UserBearingTableT t;
        t.Open(d.upath());
        // The import writes into the open table, so Open has to come first. The result is the
        // number of records stored, and 0 stands for a file that was not accepted as well as for
        // one without records.
        EXPECT_EQ(t.ImportLegacy(UnicodeString(legacy)), c.stored);
        EXPECT_EQ(PythonRows(d.file("Bearings.db")), c.rows);
        // Imported once: the file carries another name; else it stays.
        EXPECT_EQ(fs::exists(legacy), c.stored == 0);
        EXPECT_EQ(fs::exists(d.file("MyBearings(1).txt")), c.stored > 0);
        if (c.stored > 0)
            EXPECT_EQ(ReadFileBytes(d.file("MyBearings(1).txt")), c.content);
        else
            EXPECT_EQ(ReadFileBytes(legacy), c.content);
    }
}

TEST_F(UserBearingTableTest, LegacyImportUpdatesAKnownTypeAndKeepsItsFavourite) {
    Open();
    // This record has the same empty brand, type and year 0 that the import uses, so it is the one
    // to be updated. The SKX record shares just the type and must stay as it is.
    table.StoreBearing("", "6205", 0, 1, 1, 1, 1, 1, 1);
    table.StoreBearing("SKX", "6205", 0, 9, 9, 9, 9, 9, 0);
    WriteFileBytes(dir.file("MyBearings.txt"), kBom + "Version 1.0\n6205 5.5 3.5 2.5 0.4\n");
    WriteFileBytes(dir.file("MyBearings(1).txt"), "earlier import");
    EXPECT_EQ(table.ImportLegacy(dir.ufile("MyBearings.txt")), 1);
    // The factors are replaced, with rpfb 5.0 as twice 2.5, while the favourite mark 1 survives
    // because the legacy file says nothing about it.
    EXPECT_EQ(PythonRows(Db()), "''|'6205'|0|5.5|3.5|2.5|5.0|0.4|1\n"
                                "'SKX'|'6205'|0|9.0|9.0|9.0|9.0|9.0|0\n");
    EXPECT_EQ(ReadFileBytes(dir.file("MyBearings(1).txt")), "earlier import");
    // "MyBearings(1).txt" belongs to an earlier import and is not overwritten, so the imported
    // file takes the next free number.
    EXPECT_TRUE(fs::exists(dir.file("MyBearings(2).txt")));
}

TEST_F(UserBearingTableTest, LegacyImportOfALongFileStoresAHundredAndRunsOnce) {
    std::string content = kBom + "Version 1.0\n";
    for (int i = 0; i < 150; ++i)
        content += "T" + std::to_string(i) + " 1 2 3 0.5\n";
    const std::string legacy = dir.file("MyBearings.txt");
    WriteFileBytes(legacy, content);
    Open();
    // Of the records T0 to T149, the first hundred are stored, T0 to T99.
    EXPECT_EQ(table.ImportLegacy(UnicodeString(legacy)), 100);
    // max(type) compares texts, so 'T99' shows that the hundredth record arrived, and the count
    // shows that nothing was stored beyond it.
    const std::string count = Python(
        "import sqlite3, sys\n"
        "c = sqlite3.connect(sys.argv[1])\n"
        "print(c.execute('SELECT count(*), min(b_id), max(type) FROM bearing').fetchone())\n",
        {Db()});
    EXPECT_EQ(count, "(100, 1, 'T99')\n");
    EXPECT_FALSE(fs::exists(legacy));
    // The renamed file is still complete, including the 50 records that were not imported.
    EXPECT_EQ(ReadFileBytes(dir.file("MyBearings(1).txt")), content);

    // The next start finds no legacy file: nothing is imported twice.
    UserBearingTableT again;
    again.Open(dir.upath());
    // A missing legacy file is no error: the import returns 0 and neither changes the table nor
    // creates another numbered file.
    EXPECT_EQ(again.ImportLegacy(UnicodeString(legacy)), 0);
    EXPECT_EQ(again.ShowView()->RecordCount(), 100);
    EXPECT_FALSE(fs::exists(dir.file("MyBearings(2).txt")));
}

// The limit of a hundred sits in the reader itself, so it is checked here without a database: 105
// records are written and T99 is the last one returned.
TEST(LegacyBearingsTest, ReadsAtMostAHundredRecords) {
    TempDirT d("bearingmany");
    std::string content = kBom + "Version 1.0\n";
    for (int i = 0; i < 105; ++i)
        content += "T" + std::to_string(i) + " 1 2 3 0.5\n";
    WriteFileBytes(d.file("MyBearings.txt"), content);
    std::vector<bearingtable::LegacyBearing> records;
    ASSERT_TRUE(bearingtable::ReadLegacyBearings(d.ufile("MyBearings.txt"), records));
    ASSERT_EQ(records.size(), 100u);
    EXPECT_EQ(records.back().Type.ToUtf8(), "T99");
    // The vector still holds the hundred records of the previous call. A failed read must empty
    // it, otherwise a caller would go on with old records.
    EXPECT_FALSE(bearingtable::ReadLegacyBearings(d.ufile("missing.txt"), records));
    EXPECT_TRUE(records.empty());
}

// Opening a FIFO for reading normally blocks until a writer appears, so a reader that does not
// rule out such files first would hang instead of returning false.
TEST(LegacyBearingsTest, FifoAndDeviceAreNoBearingFile) {
    TempDirT d("bearingfifo");
    for (const auto& f : NonRegularFiles(d)) {
        SCOPED_TRACE(f.what);
        std::vector<bearingtable::LegacyBearing> records;
        EXPECT_FALSE(bearingtable::ReadLegacyBearings(UnicodeString(f.path), records));
    }
}

// ---------------------------------------------------------------------------
// The page in analyzer windows

class BearingWindows;

// One analyzer window: its requests go to the shared fake manager.
class UserTableWindow : public FakeAnalyzerWindow {
public:
    explicit UserTableWindow(BearingWindows* manager) : manager(manager) {}
    TChart* GetSpectrumChart() override { return chart; }
    TLabel* GetBearingLabel() override { return label; }
    // Defined after BearingWindows, because the body calls the manager and that class is merely
    // declared at this point.
    long long SendManagerRequest(unsigned code, long long arg) override;
    void ShowBearingImport() override { ++importShown; }
    void HideBearingImport() override { ++importHidden; }

    // None of these pointers is owned through this class: the manager is the test fixture, and
    // chart and label live in the fixture's WindowT beside the window.
    BearingWindows* manager;
    TChart* chart = nullptr;
    TLabel* label = nullptr;
    TFrame_Bearing* frame = nullptr;
    int importShown = 0;
    int importHidden = 0;
};

// Two analyzer windows and the manager between them: request 501 goes to
// every analyzer, the sender included, as the manager forwards it.
class BearingWindows : public ::testing::Test {
protected:
    void SetUp() override {
        // The base directory must be set before the frames exist and before the configuration path
        // is asked for; the user table is then created in the temporary directory instead of the
        // user's own.
        SetDefaultBaseDir(dir.upath());
        db = GetDefaultConfigDir().ToUtf8() + "/Bearings.db";
        // The dialog service is shared by the tests, so questions recorded earlier would otherwise
        // show up in Asked.
        DialogService().Reset();
        for (int i = 0; i < 2; ++i) {
            auto& w = windows[i];
            w.chart = std::make_unique<TChart>(nullptr);
            w.label = std::make_unique<TLabel>(nullptr);
            w.window = std::make_unique<UserTableWindow>(this);
            w.window->chart = w.chart.get();
            w.window->label = w.label.get();
            // No delete belongs to this new: the frame gets the window as its owner and goes with
            // it when TearDown resets the window.
            w.window->frame = new TFrame_Bearing(w.window.get(), w.window.get());
            w.window->frame->SetParent(w.window.get());
            w.window->frame->InitTree();
        }
    }
    void TearDown() override {
        // Both windows go while the fixture, their charts and their labels still exist, since the
        // windows hold plain pointers to all of these.
        for (auto& w : windows)
            w.window.reset();
        DialogService().Reset();
    }

    TFrame_Bearing* Frame(int i) const { return windows[i].window->frame; }
    TcxDBTreeList* Tree(int i) const { return Frame(i)->cxTreeList_BearingsDB; }
    // Returns the first node with this type, or nullptr. Records that differ in brand alone can't
    // be told apart here, and a node found earlier should be looked up again once the tree has
    // read its records anew.
    TcxTreeListNode* NodeOf(int i, const char* type) const {
        TcxDBTreeList* tree = Tree(i);
        for (int n = 0; n < tree->Count(); ++n)
            if (tree->Items(n)->Texts(Frame(i)->cxCol_DBType->ItemIndex()) == type)
                return tree->Items(n);
        return nullptr;
    }
    std::vector<std::string> Asked() const {
        std::vector<std::string> texts;
        for (const TDialogQuestion& q : DialogService().Asked())
            texts.push_back(q.Caption.ToUtf8() + ": " + q.Text.ToUtf8());
        return texts;
    }

public:
    // What the manager saw of each request 501: the sender's flag.
    std::vector<bool> senderFlags;
    // Runs once before the next forwarding (another program's change).
    std::function<void()> beforeForward;
    void Forward(UserTableWindow* sender) {
        // The flag is recorded before forwarding, while the sending frame has it set. It is how
        // the sender recognises its own request among those that come back to it and skips the
        // re-read.
        senderFlags.push_back(sender->frame->RefreshSender);
        // The hook is taken out before it is called, so it runs once even if it leads to another
        // request.
        if (beforeForward)
            std::exchange(beforeForward, nullptr)();
        // Forwarding is a direct call, so both frames have handled the change by the time a button
        // click returns to the test.
        for (auto& w : windows)
            w.window->frame->RefreshUserTable();
    }

protected:
    // The window is declared last and therefore destroyed first, before the chart and the label it
    // points to.
    struct WindowT {
        std::unique_ptr<TChart> chart;
        std::unique_ptr<TLabel> label;
        std::unique_ptr<UserTableWindow> window;
    };
    TempDirT dir{"bearingwindows"};
    std::string db;
    WindowT windows[2];
};

long long UserTableWindow::SendManagerRequest(unsigned code, long long arg) {
    // Any other code or argument is turned away with -107 and reaches no frame, so a wrong request
    // shows up as a missing entry in senderFlags.
    if (code != 501 || arg != 0)
        return -107;
    manager->Forward(this);
    return 1;
}

TEST_F(BearingWindows, ChangesOfOneWindowReachTheOtherThroughTheManager) {
    // Showing the markers is what opens the user table of a frame. Both windows now have their own
    // connection to the same file.
    Frame(0)->ShowMarkers();
    Frame(1)->ShowMarkers();
    ASSERT_TRUE(Frame(0)->UserTableOpened);
    ASSERT_TRUE(Frame(1)->UserTableOpened);
    // Both users look at "Meine Lager".
    Frame(0)->ShowUserTable();
    Frame(1)->ShowUserTable();

    // "Neu" in the first window: a record with the table's defaults, its
    // brand cell in editing; the second window re-read the file, the sender
    // did not (a record written meanwhile by another program shows there
    // only at its next re-read).
    beforeForward = [&] {
        Python("import sqlite3, sys\n"
               "c = sqlite3.connect(sys.argv[1])\n"
               "c.execute(\"INSERT INTO bearing (brand, type) VALUES ('X', 'Other')\")\n"
               "c.commit()\n",
               {db});
    };
    Frame(0)->BitBtn_NewBearing->Click();
    EXPECT_EQ(senderFlags, std::vector<bool>{true});
    EXPECT_FALSE(Frame(0)->RefreshSender);
    // The second window re-read the file after the hook and shows both records. The first shows
    // just its own new one, which proves that it skipped the re-read for its own request.
    EXPECT_EQ(Tree(1)->Count(), 2);
    EXPECT_EQ(Tree(0)->Count(), 1);
    // "Neu" has b_id order before the hook's record: the new row was already in the file when the
    // request went out.
    EXPECT_EQ(PythonRows(db), "None|None|0|1.0|1.0|1.0|1.0|1.0|0\n"
                              "'X'|'Other'|0|1.0|1.0|1.0|1.0|1.0|0\n");
    EXPECT_EQ(Tree(0)->FocusedColumn(), Frame(0)->cxCol_DBBrand);
    EXPECT_TRUE(Tree(0)->IsEditing());
    // Ends the editing that the button started, so the first tree is no longer in a cell when the
    // second window's change reaches it.
    Tree(0)->CancelEdit();

    // A cell typed in the second window is posted at once.
    ASSERT_TRUE(
        Tree(1)->UserEdit(Tree(1)->Items(0), Frame(1)->cxCol_DBType, UnicodeString("6205")));
    EXPECT_EQ(PythonRows(db), "None|'6205'|0|1.0|1.0|1.0|1.0|1.0|0\n"
                              "'X'|'Other'|0|1.0|1.0|1.0|1.0|1.0|0\n");
    EXPECT_EQ(senderFlags, (std::vector<bool>{true, true}));
    // This time the first window is not the sender, so it reads again and finds the other
    // program's record as well.
    EXPECT_EQ(Tree(0)->Count(), 2);
    ASSERT_NE(NodeOf(0, "6205"), nullptr);

    // A store that inserts posts through the view and notifies; one that
    // updates runs a statement only: the other window sees it at its next
    // re-read. An empty brand never matches the NULL brand of "Neu".
    Frame(1)->StoreBearing("", "6306", 0, 1, 1, 1, 1, 1, 0);
    EXPECT_EQ(senderFlags.size(), 3u);
    // The count of requests stays at 3 after this call. Only bpfi 2.5 and the mark 1 are given;
    // the zeros leave the other factors at 1.0.
    Frame(1)->StoreBearing("", "6306", 0, 2.5, 0, 0, 0, 0, 1);
    EXPECT_EQ(senderFlags.size(), 3u);
    TDbTable* otherView = Frame(0)->GetUserTable()->GetView();
    ASSERT_TRUE(otherView->Locate("type", "6306"));
    EXPECT_DOUBLE_EQ(otherView->FieldValue("bpfi").AsFloat(), 1.0);

    // "Löschen" of the focused record, without asking.
    Tree(0)->SetFocusedNode(NodeOf(0, "6205"));
    Frame(0)->BitBtn_DeleteClick(nullptr);
    // The four requests are "Neu", the typed cell, the inserting store and the deletion; the
    // updating store added none.
    EXPECT_EQ(senderFlags, (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(Tree(1)->Count(), 2);
    EXPECT_EQ(NodeOf(1, "6205"), nullptr);
    EXPECT_EQ(PythonRows(db), "'X'|'Other'|0|1.0|1.0|1.0|1.0|1.0|0\n"
                              "''|'6306'|0|2.5|1.0|1.0|1.0|1.0|1\n");
    // The first window sent this request itself, yet its view now shows 2.5 instead of 1.0, so the
    // earlier update has reached it by the end of the deletion.
    ASSERT_TRUE(otherView->Locate("type", "6306"));
    EXPECT_DOUBLE_EQ(otherView->FieldValue("bpfi").AsFloat(), 2.5);
    EXPECT_TRUE(Asked().empty());
}

TEST_F(BearingWindows, PostingAnotherRecordsBrandAndTypeShowsTheNoticeAndRestores) {
    TFrame_Bearing* frame = Frame(0);
    frame->OpenUserDatabase();
    frame->StoreBearing("SKX", "6205", 0, 5, 3, 2, 0.4, 4, 0);
    frame->StoreBearing("FAX", "6205", 0, 5, 3, 2, 0.4, 4, 0);
    // Both records have the type 6205, so the node is searched by brand; NodeOf would return
    // whichever comes first.
    TcxTreeListNode* fax = nullptr;
    for (int n = 0; n < Tree(0)->Count(); ++n)
        if (Tree(0)->Items(n)->Texts(frame->cxCol_DBBrand->ItemIndex()) == "FAX")
            fax = Tree(0)->Items(n);
    ASSERT_NE(fax, nullptr);

    Tree(0)->UserEdit(fax, frame->cxCol_DBBrand, UnicodeString("SKX"));
    EXPECT_EQ(Asked(), std::vector<std::string>{
                           "Hinweis: Es gibt bereits einen Datensatz SKX 6205. Die Änderungen für "
                           "Marke und Typ wurden nicht durchgeführt."});
    EXPECT_EQ(PythonRows(db), "'SKX'|'6205'|0|5.0|3.0|2.0|4.0|0.4|0\n"
                              "'FAX'|'6205'|0|5.0|3.0|2.0|4.0|0.4|0\n");
    // The tree is checked besides the file: the cell must show FAX again and not the SKX that was
    // typed. Each comparison adds 1 or 0 to the count.
    int brands = 0;
    for (int n = 0; n < Tree(0)->Count(); ++n)
        brands += Tree(0)->Items(n)->Texts(frame->cxCol_DBBrand->ItemIndex()) == "FAX";
    EXPECT_EQ(brands, 1);
}

TEST_F(BearingWindows, UseTakesTheFactorsAndNamesTheBearing) {
    TFrame_Bearing* frame = Frame(0);
    frame->ShowMarkers();
    // Nothing focused: nothing happens.
    frame->BitBtn_Use->Click();
    EXPECT_TRUE(frame->BearingName.IsEmpty());

    frame->StoreBearing("SKX", "6205", 2001, 5.43, 3.57, 2.36, 0.4, 4.72, 0);
    // Set by hand so that the check below can see "Verwenden" clear it: factors taken from a
    // stored bearing don't count as modified by the user.
    frame->FrequenciesModified = true;
    Tree(0)->SetFocusedNode(NodeOf(0, "6205"));
    frame->BitBtn_Use->Click();
    // The rows are numbered bpfi, bpfo, bsf, rpfb, ftf. The store above takes ftf first, so 0.4
    // and 4.72 change places here.
    const double expected[5] = {5.43, 3.57, 2.36, 4.72, 0.4};
    for (int kind = 0; kind < 5; ++kind) {
        EXPECT_DOUBLE_EQ(frame->GetRow(kind)->GetFactor(), expected[kind]) << kind;
        // The factor columns carry the rows' names and colours.
        EXPECT_EQ(frame->cxCol_DBFactor[kind]->Caption, bearing::ShortName(kind));
        EXPECT_EQ(frame->cxCol_DBFactor[kind]->ContentColor, bearing::DefaultBackground(kind));
    }
    // The label is made of brand and type; the stored year 2001 does not appear in it.
    EXPECT_EQ(windows[0].label->Caption().ToUtf8(), "Lager: SKX 6205");
    EXPECT_FALSE(frame->FrequenciesModified);
    EXPECT_EQ(frame->PageControl_BearingDiagnostics->ActivePage(),
              frame->TabSheet_BearingFreqSettings);
}

// The rolling-element rows space their sidebands by the cage factor, which
// is the last of the five: their markers, drawn by "Verwenden" itself, stand
// at the bearing's own cage spacing (fn 50 Hz).
TEST_F(BearingWindows, UseDrawsRollingElementSidebandsAtTheNewCageSpacing) {
    TFrame_Bearing* frame = Frame(0);
    frame->ShowMarkers();
    // Rows 2 and 3 are the ones with bsf and rpfb. Their labels are already on before the bearing
    // is used, so existing markers have to move to the new factors without another click.
    for (int kind : {2, 3}) {
        TcxTreeListNode* node = frame->GetRow(kind)->GetNode();
        node->SetValues(bearing::CellOn, 1);
        node->SetValues(bearing::CellSidebands, 1);
        frame->GetRow(kind)->ShowLabels();
    }
    frame->StoreBearing("SKX", "6205", 2001, 5.43, 3.57, 2.36, 0.4, 4.72, 0);
    Tree(0)->SetFocusedNode(NodeOf(0, "6205"));
    frame->BitBtn_Use->Click();
    const double fn = frame->VrNumEdit_Speed->Value();
    ASSERT_DOUBLE_EQ(fn, 50.0);
    // With fn 50 the row for 2.36 has its marker at 118 Hz and its sidebands at 138 and 98; the
    // row for 4.72 has 236, 256 and 216. The distance is 0.4 * 50 = 20. Sidebands drawn before row
    // 4 got its new factor would stand at the old distance.
    for (auto [kind, factor] : {std::pair{2, 2.36}, std::pair{3, 4.72}}) {
        SCOPED_TRACE(kind);
        const BearingDiagnosisIOT* row = frame->GetRow(kind);
        // An assertion, because the positions below are read by index and need three labels to
        // exist.
        ASSERT_GE(row->LabelCount(), 3);
        EXPECT_NEAR(row->LabelX(0), factor * fn, 1e-9);
        EXPECT_NEAR(row->LabelX(1), factor * fn + 0.4 * fn, 1e-9);
        EXPECT_NEAR(row->LabelX(2), factor * fn - 0.4 * fn, 1e-9);
    }
}

TEST_F(BearingWindows, CopyToMyBearingsStoresTheRowsFactorsAndOpensTheBrand) {
    TFrame_Bearing* frame = Frame(0);
    frame->ShowMarkers();
    // In the order of the rows. The 5.239 is not exactly twice 2.619, so the stored value shows
    // that rpfb is copied from its row and not calculated as in the legacy import.
    const double factors[5] = {5.922, 4.078, 2.619, 5.239, 0.408};
    for (int kind = 0; kind < 5; ++kind)
        frame->GetRow(kind)->SetFactorCell(factors[kind], {});
    frame->MenuItem_CopyToMyBearings->Click();

    EXPECT_EQ(frame->PageControl_BearingDiagnostics->ActivePage(), frame->TabSheet_BearingTable);
    // The record is in the file before the user has typed a name, with brand and type still NULL.
    EXPECT_EQ(PythonRows(db), "None|None|0|5.922|4.078|2.619|5.239|0.408|0\n");
    ASSERT_TRUE(Tree(0)->IsEditing());
    EXPECT_EQ(Tree(0)->FocusedColumn(), frame->cxCol_DBBrand);
    // The user names it; the record is posted with its name.
    Tree(0)->UserEdit(Tree(0)->FocusedNode(), frame->cxCol_DBBrand, UnicodeString("Eigen"));
    EXPECT_EQ(PythonRows(db), "'Eigen'|None|0|5.922|4.078|2.619|5.239|0.408|0\n");
    // A request from the first window must not open a table that the second has not opened.
    EXPECT_EQ(Tree(1)->Count(), 0); // the second window never opened its table
}

TEST_F(BearingWindows, ImportButtonShowsTheCatalogueUntilThePageIsLeft) {
    TFrame_Bearing* frame = Frame(0);
    UserTableWindow& window = *windows[0].window;
    frame->ShowMarkers();
    frame->PageControl_BearingDiagnostics->SetActivePage(frame->TabSheet_BearingTable);
    frame->SpeedButton_Import->Click();
    // The button toggles: the first click leaves it down and shows the catalogue, the second
    // releases it and hides the catalogue.
    EXPECT_TRUE(frame->SpeedButton_Import->Down());
    EXPECT_EQ(window.importShown, 1);
    frame->SpeedButton_Import->Click();
    EXPECT_FALSE(frame->SpeedButton_Import->Down());
    EXPECT_EQ(window.importHidden, 1);

    // Down again, then the user picks another tab.
    frame->SpeedButton_Import->Click();
    // Selects the tab as a user would, which is what has to release the button and hide the
    // catalogue.
    frame->PageControl_BearingDiagnostics->UserSelectTab(0);
    EXPECT_FALSE(frame->SpeedButton_Import->Down());
    EXPECT_EQ(window.importHidden, 2);
    // Leaving the bearing mode with the button down releases it too.
    frame->PageControl_BearingDiagnostics->SetActivePage(frame->TabSheet_BearingTable);
    frame->SpeedButton_Import->Click();
    // The frame leaves the mode without a change of tab by the user, so the release has to happen
    // on this path as well. The counter 3 shows that the catalogue is hidden once per case.
    frame->HideMarkers();
    EXPECT_FALSE(frame->SpeedButton_Import->Down());
    EXPECT_EQ(window.importHidden, 3);
}

TEST_F(BearingWindows, UnreadableFileShowsTheDatabaseMessageAndIsTriedAgain) {
    const std::string garbage = "\x01\x02 encrypted page " + std::string(4080, '\xA5');
    WriteFileBytes(db, garbage);
    // Taken before the first attempt, because a refused file must keep its permissions too,
    // although a file created by the program is restricted to its owner.
    const fs::perms before = fs::status(db).permissions();
    Frame(0)->ShowMarkers();
    EXPECT_FALSE(Frame(0)->UserTableOpened);
    // Exactly one message: the frame catches the database error, shows it and leaves the table
    // closed instead of passing the exception on.
    ASSERT_EQ(DialogService().Asked().size(), 1u);
    EXPECT_FALSE(DialogService().Asked()[0].Text.IsEmpty());
    EXPECT_EQ(ReadFileBytes(db), garbage);
    EXPECT_EQ(fs::status(db).permissions(), before);
    EXPECT_FALSE(fs::exists(GetDefaultConfigDir().ToUtf8() + "/Bearings(1).db"));
    // "Neu" does nothing more than try again.
    Frame(0)->BitBtn_NewBearing->Click();
    EXPECT_EQ(ReadFileBytes(db), garbage);

    // The file gone, the next entry creates it and imports the older file.
    fs::remove(db);
    WriteFileBytes(GetDefaultConfigDir().ToUtf8() + "/MyBearings.txt",
                   kBom + "Version 1.0\n6205 5.43 3.57 2.36 0.4\n");
    // A failed attempt is not remembered as final: showing the markers again opens the table, now
    // as a new file, and goes on to the legacy import within the same step.
    Frame(0)->ShowMarkers();
    EXPECT_TRUE(Frame(0)->UserTableOpened);
    EXPECT_EQ(PythonRows(db), "''|'6205'|0|5.43|3.57|2.36|4.72|0.4|0\n");
    EXPECT_EQ(Tree(0)->Count(), 1);
    EXPECT_TRUE(fs::exists(GetDefaultConfigDir().ToUtf8() + "/MyBearings(1).txt"));
}

TEST_F(BearingWindows, VersionCheckOfAnOpenTableMovesANewerFileAsideAndGoesOn) {
    TFrame_Bearing* frame = Frame(0);
    frame->OpenUserDatabase();
    frame->StoreBearing("SKX", "6205", 0, 5, 3, 2, 0.4, 4, 0);
    // A newer program wrote the file meanwhile.
    Python("import sqlite3, sys\n"
           "c = sqlite3.connect(sys.argv[1])\n"
           "c.execute('PRAGMA user_version = 2')\n"
           "c.commit()\n",
           {db});
    frame->CheckUserDatabaseVersion();
    ASSERT_TRUE(frame->UserTableOpened);
    // The frame is back on an open but empty table. The record is not lost; it is in the file that
    // was moved aside.
    EXPECT_EQ(Tree(0)->Count(), 0);
    EXPECT_EQ(PythonRows(GetDefaultConfigDir().ToUtf8() + "/Bearings(1).db"),
              "'SKX'|'6205'|0|5.0|3.0|2.0|4.0|0.4|0\n");
    // Proves that the frame, its view and its tree work on the new file and hold on to nothing of
    // the moved one.
    frame->BitBtn_NewBearing->Click();
    EXPECT_EQ(Tree(0)->Count(), 1);
    EXPECT_TRUE(Asked().empty());
}

TEST_F(BearingWindows, ARefusedCellShowsTheDatabaseMessageAndKeepsTheStoredValue) {
    TFrame_Bearing* frame = Frame(0);
    frame->OpenUserDatabase();
    frame->StoreBearing("SKX", "6205", 0, 5, 3, 2, 0.4, 4, 0);
    // The trigger is added after the record was stored and fires on updates. ABORT undoes the
    // statement and returns an error with the given text, so a valid value such as 7.5 is refused
    // by the database itself.
    Python("import sqlite3, sys\n"
           "c = sqlite3.connect(sys.argv[1])\n"
           "c.execute(\"CREATE TRIGGER refuse BEFORE UPDATE ON bearing "
           "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END\")\n"
           "c.commit()\n",
           {db});
    TcxTreeListNode* node = NodeOf(0, "6205");
    ASSERT_NE(node, nullptr);
    // The error must end in a dialog inside the frame; an exception leaving the cell's edit would
    // reach the user interface's event handling.
    EXPECT_NO_THROW(Tree(0)->UserEdit(node, frame->cxCol_DBFactor[0], 7.5));
    ASSERT_EQ(DialogService().Asked().size(), 1u);
    EXPECT_NE(DialogService().Asked()[0].Text.ToUtf8().find("refused by the test"),
              std::string::npos);
    EXPECT_EQ(PythonRows(db), "'SKX'|'6205'|0|5.0|3.0|2.0|4.0|0.4|0\n");
    // The node is looked up again because the refused edit may have caused the tree to be filled
    // anew. It must show the stored 5.0, not the typed 7.5.
    node = NodeOf(0, "6205");
    ASSERT_NE(node, nullptr);
    EXPECT_DOUBLE_EQ(node->Values(frame->cxCol_DBFactor[0]->ItemIndex()).AsFloat(), 5.0);
}

} // namespace

// A large table: opening reads no row, showing it one page, the tree list's
// last node the next; a lookup by name finds a row far beyond the pages read.
TEST_F(UserBearingTableTest, ALargeTableIsReadAPageAtATimeWhenShown) {
    constexpr int kRows = 100000;
    {
        // The block closes this connection before the table under test opens the file.
        TDbConnection db;
        db.Open(dir.ufile("Bearings.db"));
        db.Execute("CREATE TABLE bearing (b_id INTEGER PRIMARY KEY, brand TEXT, type TEXT, "
                   "year INTEGER NOT NULL DEFAULT 0, bpfi REAL NOT NULL DEFAULT 1.0, "
                   "bpfo REAL NOT NULL DEFAULT 1.0, bsf REAL NOT NULL DEFAULT 1.0, "
                   "rpfb REAL NOT NULL DEFAULT 1.0, ftf REAL NOT NULL DEFAULT 1.0, "
                   "fav BOOL DEFAULT 0, CONSTRAINT uc_bearing UNIQUE (brand, type, year))");
        // The recursive query counts i from 1 to 100000 in one statement, so the row with type 'T'
        // || i also has b_id i. The checks below use this.
        db.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                   "INSERT INTO bearing (brand, type) SELECT 'B', 'T' || i FROM n",
                   {kRows});
        // Version 1 is the program's own, so Open keeps the file in place.
        db.SetUserVersion(1);
    }
    Open();
    ASSERT_TRUE(table.IsOpen());
    // Open must not read records: the view is inactive and holds none until ShowView is called.
    EXPECT_FALSE(table.GetView()->Active());
    EXPECT_EQ(table.GetView()->RecordCount(), 0);

    TDbTable* view = table.ShowView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->RecordCount(), bearingtable::PageRows);
    // The total comes from the whole table, while RecordCount tells how many rows have been read
    // so far.
    EXPECT_EQ(view->TotalCount(), kRows);
    EXPECT_TRUE(view->HasMore());

    TcxDBTreeList tree(nullptr);
    TcxTreeListColumn* type = tree.CreateColumn();
    tree.SetFieldName(type, "type");
    tree.SetDataSet(view);
    ASSERT_EQ(tree.Count(), bearingtable::PageRows);
    // Focusing the last node loaded is what fetches the next page; the tree and the view grow
    // together.
    tree.SetFocusedNode(tree.Items(bearingtable::PageRows - 1));
    EXPECT_EQ(view->RecordCount(), 2 * bearingtable::PageRows);
    EXPECT_EQ(tree.Count(), 2 * bearingtable::PageRows);
    // Rows count from 0 and the types from T1, so row 2 * PageRows - 1 carries the number 2 *
    // PageRows.
    EXPECT_EQ(view->Value(2 * bearingtable::PageRows - 1, "type"),
              TDbValue("T" + std::to_string(2 * bearingtable::PageRows)));

    // Found by a query on the file, not in the pages read; the id equals the number in the type.
    const int id = table.FindBearing("B", "T99999", 0);
    EXPECT_EQ(id, 99999);
    // Updates a row that the view has not loaded. Only bpfi is given, since zero factors and -1
    // leave the stored values alone. Both pages must still be there afterwards, so the view does
    // not fall back to its first page.
    table.UpdateBearing("", "", -1, 7.0, 0, 0, 0, 0, -1, id);
    EXPECT_EQ(view->RecordCount(), 2 * bearingtable::PageRows);
    // The tree is local and the view belongs to the fixture's table, which outlives it, so the
    // link is cut before the tree goes.
    tree.SetDataSet(nullptr);
}
