// SQLite database files: a connection, cell values and result rows.
//
// Statements take their values only as bound parameters ("?" in the text);
// identifiers come from code. Every connection runs in defensive mode, and
// a file the connection creates is readable by its owner only (0600).
// Errors of the database are thrown as EDatabaseError with SQLite's message.
#pragma once

#include "Exceptions.h"
#include "UnicodeString.h"

#include <variant>
#include <vector>

struct sqlite3;

class EDatabaseError : public Exception {
public:
    explicit EDatabaseError(const UnicodeString& message, int code = 0)
        : Exception(message), Code(code) {}
    // SQLite's (extended) result code, 0 for errors of this layer.
    int Code;
};

// A cell: NULL, a whole number, a real number or a text.
class TDbValue {
public:
    TDbValue() = default;
    TDbValue(long long v) : v_(v) {}
    TDbValue(int v) : v_(static_cast<long long>(v)) {}
    TDbValue(double v) : v_(v) {}
    TDbValue(bool v) : v_(static_cast<long long>(v ? 1 : 0)) {}
    TDbValue(const UnicodeString& v) : v_(v) {}
    TDbValue(const char* v) : v_(UnicodeString(v)) {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool IsInteger() const { return std::holds_alternative<long long>(v_); }
    bool IsFloat() const { return std::holds_alternative<double>(v_); }
    bool IsText() const { return std::holds_alternative<UnicodeString>(v_); }
    // Conversions: NULL reads as 0 or empty text, a text as the number it
    // parses to (else 0), a real as the nearest whole number (clamped).
    long long AsInteger() const;
    double AsFloat() const;
    UnicodeString AsString() const;
    bool AsBoolean() const { return AsInteger() != 0; }

    friend bool operator==(const TDbValue&, const TDbValue&) = default;

private:
    std::variant<std::monostate, long long, double, UnicodeString> v_;
};

using TDbParams = std::vector<TDbValue>;

// The rows of a query, each cell in the order of Columns.
struct TDbResult {
    std::vector<UnicodeString> Columns;
    std::vector<std::vector<TDbValue>> Rows;

    // Index of a column by name (case-insensitive), -1 when absent.
    int ColumnIndex(const UnicodeString& name) const;
    // Cell of a row by column name; throws EDatabaseError for an unknown
    // column or row.
    const TDbValue& Value(int row, const UnicodeString& column) const;
};

enum TDbOpenMode {
    dbOpenOrCreate, // a missing file is created (mode 0600)
    dbOpenExisting, // read and write, the file must exist
    dbReadOnly      // never written, nothing made beside it; the file must exist
};

class TDbConnection {
public:
    TDbConnection();
    ~TDbConnection();
    TDbConnection(const TDbConnection&) = delete;
    TDbConnection& operator=(const TDbConnection&) = delete;

    // Opens the file and checks that it is a database (a file that is not
    // one is refused and left as it is). What is no regular file (a FIFO, a
    // device, a directory) is refused before SQLite opens it, which would
    // wait on a FIFO. Closes an open connection first.
    void Open(const UnicodeString& path, TDbOpenMode mode = dbOpenOrCreate);
    void Close();
    bool Connected() const { return db_ != nullptr; }
    UnicodeString Path() const { return path_; }

    // Runs one statement; returns the number of rows it changed.
    int Execute(const UnicodeString& sql, const TDbParams& params = {});
    // Runs one statement and reads all its rows.
    TDbResult Query(const UnicodeString& sql, const TDbParams& params = {});
    // Row id of the last row inserted through this connection.
    long long LastInsertRowId() const;

    // Names of the tables of the file (without SQLite's own).
    std::vector<UnicodeString> Tables();
    // PRAGMA user_version.
    int UserVersion();
    void SetUserVersion(int version);

    // Message of the last failed operation (empty after a success).
    UnicodeString LastError() const { return lastError_; }

    // Whether a name may be used as a table or column name in a statement:
    // letters, digits and "_", not starting with a digit.
    static bool IsIdentifier(const UnicodeString& name);

private:
    [[noreturn]] void Fail(const UnicodeString& message, int code);
    sqlite3* Handle();

    sqlite3* db_ = nullptr;
    UnicodeString path_;
    UnicodeString lastError_;
};
