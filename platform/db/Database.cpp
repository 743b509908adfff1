#include "Database.h"

#include "RegularFile.h"
#include "SysUtils.h"

#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// ------------------------------------------------------------------ TDbValue

long long TDbValue::AsInteger() const {
    if (const long long* i = std::get_if<long long>(&v_))
        return *i;
    const double d = AsFloat();
    if (!std::isfinite(d))
        return 0;
    // 2^63 is the first double above the range.
    if (d >= 9223372036854775807.0)
        return LLONG_MAX;
    if (d <= -9223372036854775807.0)
        return LLONG_MIN;
    return std::llround(d);
}

double TDbValue::AsFloat() const {
    if (const double* d = std::get_if<double>(&v_))
        return *d;
    if (const long long* i = std::get_if<long long>(&v_))
        return static_cast<double>(*i);
    if (const UnicodeString* s = std::get_if<UnicodeString>(&v_))
        return StrToFloatDef(s->Trim(), 0.0);
    return 0;
}

UnicodeString TDbValue::AsString() const {
    if (const UnicodeString* s = std::get_if<UnicodeString>(&v_))
        return *s;
    if (const long long* i = std::get_if<long long>(&v_))
        return IntToStr(*i);
    if (const double* d = std::get_if<double>(&v_))
        return FloatToStr(*d);
    return UnicodeString();
}

// ----------------------------------------------------------------- TDbResult

int TDbResult::ColumnIndex(const UnicodeString& name) const {
    for (size_t i = 0; i < Columns.size(); ++i)
        if (SameText(Columns[i], name))
            return static_cast<int>(i);
    return -1;
}

const TDbValue& TDbResult::Value(int row, const UnicodeString& column) const {
    const int c = ColumnIndex(column);
    if (c < 0)
        throw EDatabaseError("no such column: " + column);
    if (row < 0 || row >= static_cast<int>(Rows.size()))
        throw EDatabaseError("no such row: " + IntToStr(row));
    return Rows[row][c];
}

// ------------------------------------------------------------- TDbConnection

namespace {

struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

UnicodeString Message(sqlite3* db) {
    return UnicodeString::FromUtf8(sqlite3_errmsg(db));
}

TDbValue ColumnValue(sqlite3_stmt* s, int i) {
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
        return TDbValue(static_cast<long long>(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT:
        return TDbValue(sqlite3_column_double(s, i));
    case SQLITE_NULL:
        return TDbValue();
    default: {
        // Texts and blobs alike are read as UTF-8 text.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
        const int bytes = sqlite3_column_bytes(s, i);
        return TDbValue(UnicodeString::FromUtf8(std::string_view(text ? text : "", text ? bytes : 0)));
    }
    }
}

} // namespace

TDbConnection::TDbConnection() = default;

TDbConnection::~TDbConnection() {
    Close();
}

void TDbConnection::Fail(const UnicodeString& message, int code) {
    lastError_ = message;
    throw EDatabaseError(message, code);
}

sqlite3* TDbConnection::Handle() {
    if (!db_)
        Fail("database is not open", 0);
    return db_;
}

bool TDbConnection::IsIdentifier(const UnicodeString& name) {
    const std::string s = name.ToUtf8();
    if (s.empty() || (s[0] >= '0' && s[0] <= '9'))
        return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_'))
            return false;
    return true;
}

namespace {

// Whether the header of the open file marks it as a database in WAL mode
// (read version 2).
bool InWalMode(int fd) {
    unsigned char header[20] = {};
    return ::pread(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
           std::memcmp(header, "SQLite format 3", 16) == 0 && header[19] == 2;
}

// The file as an SQLite URI that opens it immutable: read as it stands, with
// no lock and no file made beside it.
std::string ImmutableUri(const std::string& file) {
    std::string uri = file[0] == '/' ? "file://" : "file:";
    for (char c : file) {
        if (c == '%' || c == '?' || c == '#') {
            static const char hex[] = "0123456789abcdef";
            uri += '%';
            uri += hex[static_cast<unsigned char>(c) >> 4];
            uri += hex[static_cast<unsigned char>(c) & 15];
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

} // namespace

void TDbConnection::Open(const UnicodeString& path, TDbOpenMode mode) {
    Close();
    lastError_ = UnicodeString();
    const std::string file = path.ToUtf8();
    if (file.empty())
        Fail("no database file name", 0);

    if (mode == dbOpenOrCreate) {
        // SQLite would create the file readable by everybody: make it
        // empty, owner-only, first (an empty file is an empty database).
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            const bool ok = ::fchmod(fd, 0600) == 0;
            ::close(fd);
            if (!ok) {
                ::unlink(file.c_str());
                Fail("unable to create database file: " + path, SQLITE_CANTOPEN);
            }
        } else if (errno != EEXIST) {
            Fail("unable to create database file: " + path + " (" +
                     UnicodeString::FromUtf8(std::strerror(errno)) + ")",
                 SQLITE_CANTOPEN);
        }
    }

    // SQLite opens without O_NONBLOCK: a FIFO in the file's place would wait
    // for a writer, a device never end. Only a regular file goes on; a
    // missing one is SQLite's to report.
    bool wal = false;
    const int fd = OpenRegularFile(file);
    if (fd >= 0) {
        wal = InWalMode(fd);
        ::close(fd);
    } else if (const int err = errno; err == ENotRegularFile || err == EISDIR) {
        Fail("unable to open database file: " + path + " (" +
                 UnicodeString::FromUtf8(OpenErrorText(err)) + ")",
             SQLITE_CANTOPEN);
    }

    // Read-only, a file in WAL mode would get a "-wal" and a "-shm" file
    // beside it, left there at the close: it is read immutable instead (a
    // change while it is open then goes unnoticed).
    const bool immutable = mode == dbReadOnly && wal;
    const int flags = (mode == dbReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                      (immutable ? SQLITE_OPEN_URI : 0) | SQLITE_OPEN_NOMUTEX;
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(immutable ? ImmutableUri(file).c_str() : file.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const UnicodeString message = db ? Message(db) : UnicodeString("out of memory");
        sqlite3_close(db);
        Fail(message + ": " + path, rc);
    }
    sqlite3_extended_result_codes(db, 1);
    // No writing to the schema behind SQLite's back, no trusted-schema
    // functions from the file.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // Other windows may hold the same file; wait briefly for their locks.
    sqlite3_busy_timeout(db, 2000);

    // SQLite reads the header lazily: read the schema now, so that a file
    // that is no database (or an encrypted one) is refused here, untouched.
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const UnicodeString message = Message(db);
        sqlite3_close(db);
        Fail(message + ": " + path, rc);
    }
    db_ = db;
    path_ = path;
}

void TDbConnection::Close() {
    if (db_) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
    path_ = UnicodeString();
}

namespace {

// Prepares one statement and binds its parameters; throws with SQLite's
// message (the caller records it).
Statement Prepare(sqlite3* db, const UnicodeString& sql, const TDbParams& params,
                  UnicodeString& error, int& code) {
    const std::string text = sql.ToUtf8();
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    code = sqlite3_prepare_v2(db, text.c_str(), static_cast<int>(text.size()) + 1, &raw, &tail);
    Statement s(raw);
    if (code != SQLITE_OK) {
        error = Message(db);
        return nullptr;
    }
    if (!s) {
        error = "empty statement";
        code = SQLITE_MISUSE;
        return nullptr;
    }
    // One statement per call: a second one would be silently dropped.
    for (const char* p = tail; p && *p; ++p)
        if (!std::isspace(static_cast<unsigned char>(*p)) && *p != ';') {
            error = "more than one statement";
            code = SQLITE_MISUSE;
            return nullptr;
        }
    if (sqlite3_bind_parameter_count(raw) != static_cast<int>(params.size())) {
        error = "statement takes " + IntToStr(sqlite3_bind_parameter_count(raw)) +
                " parameters, " + IntToStr(static_cast<int>(params.size())) + " given";
        code = SQLITE_RANGE;
        return nullptr;
    }
    for (size_t i = 0; i < params.size(); ++i) {
        const int at = static_cast<int>(i) + 1;
        const TDbValue& v = params[i];
        if (v.IsNull())
            code = sqlite3_bind_null(raw, at);
        else if (v.IsInteger())
            code = sqlite3_bind_int64(raw, at, v.AsInteger());
        else if (v.IsFloat())
            code = sqlite3_bind_double(raw, at, v.AsFloat());
        else {
            const std::string t = v.AsString().ToUtf8();
            code = sqlite3_bind_text(raw, at, t.data(), static_cast<int>(t.size()),
                                     SQLITE_TRANSIENT);
        }
        if (code != SQLITE_OK) {
            error = Message(db);
            return nullptr;
        }
    }
    return s;
}

} // namespace

TDbResult TDbConnection::Query(const UnicodeString& sql, const TDbParams& params) {
    sqlite3* db = Handle();
    UnicodeString error;
    int code = SQLITE_OK;
    Statement s = Prepare(db, sql, params, error, code);
    if (!s)
        Fail(error, code);
    TDbResult result;
    const int columns = sqlite3_column_count(s.get());
    for (int i = 0; i < columns; ++i)
        result.Columns.push_back(UnicodeString::FromUtf8(sqlite3_column_name(s.get(), i)));
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        std::vector<TDbValue> row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.push_back(ColumnValue(s.get(), i));
        result.Rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        Fail(Message(db), rc);
    lastError_ = UnicodeString();
    return result;
}

int TDbConnection::Execute(const UnicodeString& sql, const TDbParams& params) {
    // Rows a statement may give (a pragma's) are read and dropped.
    Query(sql, params);
    return sqlite3_changes(db_);
}

long long TDbConnection::LastInsertRowId() const {
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

std::vector<UnicodeString> TDbConnection::Tables() {
    const TDbResult r = Query(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
        "ESCAPE '\\' ORDER BY name");
    std::vector<UnicodeString> names;
    for (const auto& row : r.Rows)
        names.push_back(row[0].AsString());
    return names;
}

int TDbConnection::UserVersion() {
    const TDbResult r = Query("PRAGMA user_version");
    return r.Rows.empty() ? 0 : static_cast<int>(r.Rows[0][0].AsInteger());
}

void TDbConnection::SetUserVersion(int version) {
    // A pragma takes no parameters; the number is formatted from an int.
    Execute("PRAGMA user_version = " + IntToStr(version));
}
