/*
 * Tests the SQLite connection on real files in a temporary directory, and at the end the
 * conversions of single values. Failures arrive as EDatabaseError; Message turns them into text
 * that the tests compare. Many tests record a file's bytes, its mode or the folder's names around
 * a call, to show that a refused or read-only access changed nothing on disk. Where python3 is
 * installed, its own sqlite3 module reads a written file back as an independent check.
 */
#include "Database.h"

#include "NonRegularFiles.h"
#include "TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using ::testing::HasSubstr;

namespace {

// The constraint names matter to the tests: SQLite reports a failed CHECK by its name (bpfi_gt0),
// but a failed UNIQUE by its columns.
const char* kBearingTable =
    "CREATE TABLE bearing (b_id INTEGER PRIMARY KEY, brand TEXT, type TEXT, "
    "year INTEGER NOT NULL DEFAULT 0, bpfi REAL NOT NULL DEFAULT 1.0, "
    "fav BOOL DEFAULT 0, CONSTRAINT uc_bearing UNIQUE (brand, type, year), "
    "CONSTRAINT bpfi_gt0 CHECK (bpfi > 0.0))";

// Permission bits only, without the file type. A failed stat gives 0, so a missing file looks like
// one with no permissions.
unsigned Mode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// Catches EDatabaseError alone; another exception passes through to the caller. Without an error
// the fixed text comes back, so a substring check fails with a readable message.
std::string Message(const std::function<void()>& f) {
    try {
        f();
    } catch (const EDatabaseError& e) {
        return e.Message.ToUtf8();
    }
    return "(no error)";
}

// Runs a python3 script with the database path as argv[1]; its output.
std::string Python(const std::string& script, const std::string& path) {
    // Script and path stand in single quotes for the shell, so neither may contain one. Error
    // output is merged in, so a Python traceback shows up in the comparison.
    const std::string cmd = "/usr/bin/python3 -c '" + script + "' '" + path + "' 2>&1";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[256];
        // Reads at most 255 characters at a time; a longer line arrives in pieces and is joined by
        // appending.
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        ::pclose(p);
    }
    return out;
}

// The umask belongs to the whole process, so it is put back on leaving the scope, also when a
// failed assertion returns early.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }

private:
    mode_t old_;
};

TEST(DbConnection, CreatesAMissingFileForItsOwnerOnlyAndKeepsWhatWasWritten) {
    TempDirT dir("pxdb");
    const std::string path = dir.file("Bearings.db");
    {
        // Even a permissive umask must not open the file to others.
        ScopedUmask mask(0);
        TDbConnection db;
        db.Open(path);
        EXPECT_TRUE(db.Connected());
        // With a umask of 0 nothing is masked out, so the 0600 comes from Open and not from the
        // environment.
        EXPECT_EQ(Mode(path), 0600u);
        EXPECT_TRUE(db.Tables().empty());
        EXPECT_EQ(db.UserVersion(), 0);
        db.Execute(kBearingTable);
        db.Execute("CREATE INDEX ix_type ON bearing (type)");
        db.SetUserVersion(1);
        // For an INSERT, Execute returns the number of rows written.
        EXPECT_EQ(db.Execute("INSERT INTO bearing (brand, type) VALUES (?, ?)",
                             {"Rolka", "6205"}),
                  1);
        EXPECT_EQ(db.LastInsertRowId(), 1);
    }
    EXPECT_EQ(Mode(path), 0600u);
    EXPECT_FALSE(std::filesystem::exists(path + "-journal"));

    TDbConnection again;
    again.Open(path, dbOpenExisting);
    EXPECT_EQ(again.Tables(), std::vector<UnicodeString>{"bearing"});
    EXPECT_EQ(again.UserVersion(), 1);

    // Skips only the cross-check; the expectations above have already run.
    if (!std::filesystem::exists("/usr/bin/python3"))
        GTEST_SKIP() << "no /usr/bin/python3";
    again.Close();
    // Three levels of quoting: the C++ literal yields \"x\" for Python, which hands "x" to SQLite,
    // where it counts as a text because no column has that name. The bpfi of 0 must then fail the
    // CHECK, which shows that the constraint is stored in the file.
    const std::string script =
        "import sqlite3,sys,os\n"
        "c=sqlite3.connect(sys.argv[1])\n"
        "print(c.execute(\"PRAGMA user_version\").fetchone()[0])\n"
        "print(c.execute(\"SELECT brand,type,year,bpfi,fav FROM bearing\").fetchall())\n"
        "print(oct(os.stat(sys.argv[1]).st_mode & 0o777))\n"
        "try:\n"
        "  c.execute(\"INSERT INTO bearing (type,bpfi) VALUES (\\\"x\\\",0)\")\n"
        "except sqlite3.IntegrityError as e: print(e)\n";
    EXPECT_EQ(Python(script, path),
              "1\n[('Rolka', '6205', 0, 1.0, 0)]\n0o600\nCHECK constraint failed: bpfi_gt0\n");
}

TEST(DbConnection, OnlyTheCreatingModeMakesAFileAndReadOnlyWritesNothing) {
    TempDirT dir("pxdb");
    const std::string path = dir.file("Pexaro.db");
    for (TDbOpenMode mode : {dbOpenExisting, dbReadOnly}) {
        TDbConnection db;
        EXPECT_THAT(Message([&] { db.Open(path, mode); }), HasSubstr("unable to open"));
        EXPECT_FALSE(db.Connected());
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    {
        TDbConnection db;
        db.Open(path);
        db.Execute(kBearingTable);
    }
    // Taken after the writing connection has closed, so the comparison below covers the finished
    // file.
    const std::string before = dir.read("Pexaro.db");
    TDbConnection ro;
    ro.Open(path, dbReadOnly);
    EXPECT_EQ(ro.Tables().size(), 1u);
    EXPECT_THAT(Message([&] { ro.Execute("INSERT INTO bearing (type) VALUES ('x')"); }),
                HasSubstr("readonly"));
    EXPECT_THAT(ro.LastError().ToUtf8(), HasSubstr("readonly"));
    // The user version is stored in the database file, so setting it is a write and is refused
    // too.
    EXPECT_THAT(Message([&] { ro.SetUserVersion(3); }), HasSubstr("readonly"));
    ro.Close();
    EXPECT_EQ(dir.read("Pexaro.db"), before);
    EXPECT_THAT(Message([&] { ro.Query("SELECT 1"); }), HasSubstr("not open"));
}

// Names of everything in the folder.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DbConnection, ReadOnlyMakesNoFileBesideAWalModeDatabase) {
    TempDirT dir("pxdb");
    // Folder names that mean something in an SQLite URI.
    for (const char* folder : {"plain", "a%41b", "what?x=1", "hash#1", "sp ace"}) {
        SCOPED_TRACE(folder);
        std::filesystem::create_directories(dir.file(folder));
        const std::string path = dir.file(std::string(folder) + "/Pexaro.db");
        {
            TDbConnection db;
            db.Open(UnicodeString::FromUtf8(path));
            // WAL mode is recorded in the file and outlasts this connection, so the read-only open
            // below meets a WAL database. Such an open normally creates -wal and -shm files next
            // to it.
            ASSERT_EQ(db.Query("PRAGMA journal_mode=WAL").Rows.at(0)[0], TDbValue("wal"));
            db.Execute(kBearingTable);
            db.Execute("INSERT INTO bearing (brand, type) VALUES ('Rolka', '6205')");
        }
        const std::vector<std::string> names = Names(dir.file(folder));
        // The last connection to close folds the log back into the database and removes its side
        // files, so the folder starts with just the one file.
        ASSERT_EQ(names, std::vector<std::string>{"Pexaro.db"});
        const std::string before = dir.read(std::string(folder) + "/Pexaro.db");

        TDbConnection ro;
        ro.Open(UnicodeString::FromUtf8(path), dbReadOnly);
        EXPECT_EQ(ro.Path(), UnicodeString::FromUtf8(path));
        EXPECT_EQ(ro.Query("SELECT type FROM bearing").Rows.at(0)[0], TDbValue("6205"));
        EXPECT_THAT(Message([&] { ro.Execute("DELETE FROM bearing"); }), HasSubstr("readonly"));
        ro.Close();
        EXPECT_EQ(Names(dir.file(folder)), names);
        EXPECT_EQ(dir.read(std::string(folder) + "/Pexaro.db"), before);
    }
}

TEST(DbConnection, RefusesFilesThatAreNoDatabaseAndLeavesThemUntouched) {
    TempDirT dir("pxdb");
    // Text, an encrypted-looking file (no SQLite header) and a header
    // followed by rubbish.
    std::string noise(4096, '\0');
    // A fixed seed gives the same bytes in each run. Unsigned arithmetic wraps by definition, and
    // the top byte is used because the low bits of such a generator repeat quickly.
    unsigned x = 12345;
    for (char& c : noise) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    // The length 16 takes in the literal's terminating NUL, which is part of SQLite's header: 15
    // characters plus NUL, then 4080 bytes of rubbish make 4096.
    std::string header = std::string("SQLite format 3", 16) + std::string(4080, '\x7f');
    const std::vector<std::pair<std::string, std::string>> files = {
        {"text", "Version 1.0\n6205 5.4 3.6 2.4 0.4\n"}, {"noise", noise}, {"header", header}};
    for (const auto& [name, bytes] : files)
        for (TDbOpenMode mode : {dbOpenOrCreate, dbOpenExisting, dbReadOnly}) {
            SCOPED_TRACE(name + " mode " + std::to_string(mode));
            // Written anew for each mode, so that one round cannot influence the next. The 0640
            // set next differs from the 0600 of files the connection creates, so a changed mode
            // would show.
            dir.write(name, bytes);
            ::chmod(dir.file(name).c_str(), 0640);
            TDbConnection db;
            const std::string message = Message([&] { db.Open(dir.ufile(name), mode); });
            EXPECT_THAT(message, ::testing::AnyOf(HasSubstr("not a database"),
                                                  HasSubstr("malformed")));
            EXPECT_THAT(message, HasSubstr(name));
            EXPECT_FALSE(db.Connected());
            EXPECT_EQ(dir.read(name), bytes);
            EXPECT_EQ(Mode(dir.file(name)), 0640u);
            EXPECT_FALSE(std::filesystem::exists(dir.file(name + "-journal")));
        }
}

// A FIFO named like the database would keep SQLite's open waiting for a
// writer: it, a device and a directory are refused in every mode, at once and
// untouched, with nothing made beside them.
TEST(DbConnection, RefusesWhatIsNoRegularFileBeforeOpeningIt) {
    TempDirT dir("pxdb");
    std::vector<NonRegularFileT> files = NonRegularFiles(dir, "Bearings.db");
    std::filesystem::create_directory(dir.file("Pexaro.db"));
    files.push_back({"a directory", dir.file("Pexaro.db")});
    for (const auto& f : files)
        for (TDbOpenMode mode : {dbOpenOrCreate, dbOpenExisting, dbReadOnly}) {
            SCOPED_TRACE(std::string(f.what) + " mode " + std::to_string(mode));
            TDbConnection db;
            // Opens on a second thread so that a hanging open can be timed out. Message catches
            // database errors there; another exception would be kept in the future and rethrown by
            // get().
            auto open = std::async(std::launch::async, [&] {
                return Message([&] { db.Open(UnicodeString::FromUtf8(f.path), mode); });
            });
            if (open.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
                // A writer that comes and goes lets a waiting open or read go
                // on (to the end of the file), so that the test ends.
                ADD_FAILURE() << "the open waited";
                // The future's destructor waits for the thread, so leaving without releasing it
                // would hang the test. With O_NONBLOCK this open does not wait itself: on a FIFO
                // without a reader it just fails, and the loop tries again.
                do {
                    ::close(::open(f.path.c_str(), O_WRONLY | O_NONBLOCK));
                } while (open.wait_for(std::chrono::milliseconds(100)) !=
                         std::future_status::ready);
                continue;
            }
            const std::string message = open.get();
            EXPECT_THAT(message, HasSubstr("unable to open database file: " + f.path));
            EXPECT_THAT(message, HasSubstr(f.path == dir.file("Pexaro.db") ? "Is a directory"
                                                                           : "not a regular file"));
            EXPECT_EQ(db.LastError().ToUtf8(), message);
            EXPECT_FALSE(db.Connected());
        }
    struct stat st {};
    // lstat does not follow links, so this looks at the entry itself: it must still be the FIFO
    // and not a file put in its place.
    ASSERT_EQ(::lstat(dir.file("Bearings.db").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("Pexaro.db")));
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"Bearings.db", "Pexaro.db"}));
}

TEST(DbConnection, ValuesAreBoundAsGivenIncludingQuotesAndNull) {
    TempDirT dir("pxdb");
    TDbConnection db;
    db.Open(dir.ufile("b.db"));
    db.Execute(kBearingTable);
    // The index doubles as the year, which identifies each row later: NULL is year 2, the empty
    // text year 4.
    const std::vector<TDbValue> brands = {
        "O'Neil \"x\"); DROP TABLE bearing; --", UnicodeString("Wälzlager ÄÖÜß"), TDbValue(),
        "%_\\", ""};
    for (size_t i = 0; i < brands.size(); ++i)
        db.Execute("INSERT INTO bearing (brand, type, year, bpfi) VALUES (?, ?, ?, ?)",
                   {brands[i], "T", static_cast<int>(i), 1.5 + static_cast<double>(i)});
    EXPECT_EQ(db.Tables(), std::vector<UnicodeString>{"bearing"});
    for (size_t i = 0; i < brands.size(); ++i) {
        SCOPED_TRACE(i);
        // IS also matches NULL with NULL; with = the row whose brand is NULL would not be found.
        const TDbResult r =
            db.Query("SELECT brand, year, bpfi, fav FROM bearing WHERE brand IS ?", {brands[i]});
        ASSERT_EQ(r.Rows.size(), 1u);
        EXPECT_EQ(r.Value(0, "brand"), brands[i]);
        // The field was selected as year; the lookup by name ignores case.
        EXPECT_EQ(r.Value(0, "YEAR"), TDbValue(static_cast<long long>(i)));
        EXPECT_EQ(r.Value(0, "bpfi"), TDbValue(1.5 + static_cast<double>(i)));
        EXPECT_EQ(r.Value(0, "fav"), TDbValue(0));
    }
    // An empty brand is not NULL.
    EXPECT_EQ(db.Query("SELECT year FROM bearing WHERE brand = ?", {""}).Rows.size(), 1u);
    EXPECT_EQ(db.Query("SELECT year FROM bearing WHERE brand IS NULL").Rows.at(0)[0], TDbValue(2));

    // Statement shapes that would let values slip or statements get lost.
    EXPECT_THAT(Message([&] { db.Query("SELECT * FROM bearing WHERE year = ?"); }),
                HasSubstr("1 parameters, 0 given"));
    EXPECT_THAT(Message([&] {
                    db.Execute("DELETE FROM bearing; DELETE FROM bearing WHERE year = 1");
                }),
                HasSubstr("more than one statement"));
    EXPECT_THAT(Message([&] { db.Execute("  "); }), HasSubstr("empty statement"));
    EXPECT_THAT(Message([&] { db.Query("SELECT nope FROM bearing"); }),
                HasSubstr("no such column: nope"));
    // The five rows are still there, so the first DELETE of the refused pair did not run either.
    EXPECT_EQ(db.Query("SELECT count(*) FROM bearing").Rows[0][0], TDbValue(5));
    EXPECT_THAT(Message([&] { (void)db.Query("SELECT 1 AS a").Value(0, "b"); }),
                HasSubstr("no such column: b"));
}

TEST(DbConnection, ConstraintFailuresCarrySQLitesMessage) {
    TempDirT dir("pxdb");
    TDbConnection db;
    db.Open(dir.ufile("b.db"));
    db.Execute(kBearingTable);
    db.Execute("INSERT INTO bearing (brand, type, year) VALUES (?, ?, ?)", {"A", "6205", 0});
    // Each case breaks one constraint against the row above. In the last, a NULL given explicitly
    // does not fall back to the default 0, so NOT NULL fails.
    const struct {
        const char* sql;
        TDbParams params;
        const char* message;
    } cases[] = {
        {"INSERT INTO bearing (brand, type, year) VALUES (?, ?, ?)", {"A", "6205", 0},
         "UNIQUE constraint failed: bearing.brand, bearing.type, bearing.year"},
        {"UPDATE bearing SET bpfi = ? WHERE b_id = ?", {0.0, 1}, "CHECK constraint failed: bpfi_gt0"},
        {"INSERT INTO bearing (year) VALUES (?)", {TDbValue()}, "NOT NULL constraint failed: bearing.year"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            db.Execute(c.sql, c.params);
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message.ToUtf8(), c.message);
            // The code may be SQLite's extended one, whose low byte is the primary code: 2067 for
            // a UNIQUE failure is 8 * 256 + 19.
            EXPECT_EQ(e.Code & 0xff, 19); // SQLITE_CONSTRAINT
            EXPECT_EQ(db.LastError(), e.Message);
        }
    }
    // One row with the default bpfi 1.0: neither the inserts nor the update left anything behind.
    EXPECT_EQ(db.Query("SELECT count(*), max(bpfi) FROM bearing").Rows[0],
              (std::vector<TDbValue>{1, 1.0}));
    // A statement that succeeds clears the last error.
    db.Query("SELECT 1");
    EXPECT_TRUE(db.LastError().IsEmpty());
}

TEST(DbConnection, UserVersionRoundTripsWithoutTouchingTheSchemaCookie) {
    TempDirT dir("pxdb");
    TDbConnection db;
    db.Open(dir.ufile("b.db"));
    db.Execute(kBearingTable);
    const TDbValue schema = db.Query("PRAGMA schema_version").Rows[0][0];
    // The version is a signed 32-bit number, hence -1 and INT_MAX. Closing and reopening makes
    // sure that it is read from the file.
    for (int v : {1, 2, 0, -1, INT_MAX}) {
        db.SetUserVersion(v);
        db.Close();
        db.Open(dir.ufile("b.db"), dbOpenExisting);
        EXPECT_EQ(db.UserVersion(), v);
    }
    EXPECT_EQ(db.Query("PRAGMA schema_version").Rows[0][0], schema);
}

TEST(DbConnection, DefensiveModeKeepsTheSchemaOutOfReach) {
    TempDirT dir("pxdb");
    TDbConnection db;
    db.Open(dir.ufile("b.db"));
    db.Execute(kBearingTable);
    db.Execute("PRAGMA writable_schema = ON");
    EXPECT_THAT(Message([&] { db.Execute("UPDATE sqlite_master SET sql = ?", {"x"}); }),
                HasSubstr("may not be modified"));
    EXPECT_EQ(db.Tables(), std::vector<UnicodeString>{"bearing"});
}

TEST(DbValue, ConvertsBetweenKinds) {
    // Halves round away from zero (2.5 to 3, -2.5 to -3), and 1e300 is clamped to the largest
    // integer. Blanks around a number are ignored, but a text that is only partly a number gives
    // 0: "6205-2RS" is not 6205. A null text skips the string check.
    const struct {
        TDbValue v;
        long long i;
        double d;
        const char* s;
    } cases[] = {
        {TDbValue(), 0, 0.0, ""},
        {TDbValue(7), 7, 7.0, "7"},
        {TDbValue(2.5), 3, 2.5, "2.5"},
        {TDbValue(-2.5), -3, -2.5, "-2.5"},
        {TDbValue(" 42 "), 42, 42.0, " 42 "},
        {TDbValue("6205-2RS"), 0, 0.0, "6205-2RS"},
        {TDbValue(1e300), LLONG_MAX, 1e300, nullptr},
        {TDbValue(true), 1, 1.0, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v.AsString().ToUtf8());
        EXPECT_EQ(c.v.AsInteger(), c.i);
        EXPECT_DOUBLE_EQ(c.v.AsFloat(), c.d);
        if (c.s) {
            EXPECT_EQ(c.v.AsString(), UnicodeString(c.s));
        }
    }
    EXPECT_NE(TDbValue(1), TDbValue(1.0)); // kinds differ
    EXPECT_TRUE(TDbConnection::IsIdentifier("b_id"));
    // One reason for refusal each: empty, leading digit, blank, quote, semicolon and a letter
    // outside ASCII.
    for (const char* bad : {"", "1a", "a b", "a\"", "bearing;", "Wälz"})
        EXPECT_FALSE(TDbConnection::IsIdentifier(bad)) << bad;
}

} // namespace
