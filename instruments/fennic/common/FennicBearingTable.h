// The user's own bearings: the file "Bearings.db" in the configuration
// directory with one table "bearing" (five fault factors per bearing), and
// the one-time import of the older text file "MyBearings.txt".
//
// Every analyzer window holds its own connection to the same file. All
// statements bind their values; database errors arrive as EDatabaseError
// with SQLite's message.
#pragma once

#include "DBTreeList.h" // the database views (a utils header shares the name DataSets.h)
#include "UnicodeString.h"

#include <functional>
#include <memory>
#include <vector>

namespace bearingtable {

inline constexpr const char* FileName = "Bearings.db";
inline constexpr const char* LegacyFileName = "MyBearings.txt";
inline constexpr const char* Table = "bearing";
inline constexpr const char* Key = "b_id";
// The user version this program writes and accepts; a file above it comes
// from a newer program and is moved aside.
inline constexpr int SupportedVersion = 1;
inline constexpr int WrittenVersion = 1;
// Records read from the legacy file at most.
inline constexpr int MaxLegacyRecords = 100;
// Rows the table view reads at a time.
inline constexpr int PageRows = 200;

// Factor columns in the order of the fault-frequency rows (BPFI, BPFO, BSF,
// RPFB, FTF).
inline constexpr const char* FactorField[5] = {"bpfi", "bpfo", "bsf", "rpfb", "ftf"};

// One record of the legacy file.
struct LegacyBearing {
    UnicodeString Type;
    double Bpfi = 0.0;
    double Bpfo = 0.0;
    double Bsf = 0.0;
    double Ftf = 0.0;
};

// Reads the legacy file: false (and no records) when it cannot be opened or
// its start (byte order mark, "Version", 0.999 to 1.001) is wrong. Reading
// stops at the end, at the first incomplete record (dropped) or after
// MaxLegacyRecords.
bool ReadLegacyBearings(const UnicodeString& fileName, std::vector<LegacyBearing>& records);

} // namespace bearingtable

class UserBearingTableT {
public:
    UserBearingTableT();
    ~UserBearingTableT();
    UserBearingTableT(const UserBearingTableT&) = delete;
    UserBearingTableT& operator=(const UserBearingTableT&) = delete;

    // Connects to dir/"Bearings.db" (created when missing), creates the table
    // in an empty file or checks the version of an existing one, and makes
    // the table view, which reads no row until ShowView. Throws
    // EDatabaseError; the connection is closed then.
    void Open(const UnicodeString& configDir);
    void Close();
    bool IsOpen() const;
    UnicodeString GetFileName() const { return fileName; }

    // Creates table "bearing" and writes user version 1; connects first when
    // not connected.
    void CreateTable();
    // A file whose user version is above the supported one is closed, moved
    // to the next free numbered name (Bearings(1).db ...) and replaced by a
    // new, empty file.
    void CheckVersion();
    // The name the last too-new file was moved to (empty when none).
    UnicodeString GetMovedFileName() const { return movedFileName; }

    // Stores the legacy file's bearings (empty brand, year 0, RPFB twice
    // BSF, favourite mark kept); when at least one was stored the file is
    // renamed to the next free numbered name. Returns the number stored.
    int ImportLegacy(const UnicodeString& legacyFileName);

    // "b_id" of the record with exactly this brand, type and year, or -1.
    // An empty brand or type matches only an empty one, never NULL.
    int FindBearing(const UnicodeString& brand, const UnicodeString& type, int year);
    // Appends a record through the table view and posts it. Values not
    // given (empty type, year below 0, factor not above 0, fav below 0) keep
    // the table's defaults; the brand is always set.
    void InsertBearing(const UnicodeString& brand, const UnicodeString& type, int year, double bpfi,
                       double bpfo, double bsf, double ftf, double rpfb, int fav);
    // One update statement for the record b_id: only the given values (brand
    // and type when not empty) change; then the view is read again. Posts
    // nothing through the view, so no change notification.
    void UpdateBearing(const UnicodeString& brand, const UnicodeString& type, int year, double bpfi,
                       double bpfo, double bsf, double ftf, double rpfb, int fav, int b_id);
    // Updates the record of this brand, type and year, or inserts one.
    int StoreBearing(const UnicodeString& brand, const UnicodeString& type, int year, double bpfi,
                     double bpfo, double bsf, double ftf, double rpfb, int fav);

    // Before a post: when the record's brand, type and year belong to
    // another record, they are set back to their values before the edit and
    // the text of the notice is returned; else empty.
    // The notice is translated in the given text domain (null: the
    // analyzers' domain).
    UnicodeString RestoreDuplicate(const char* domain = nullptr);

    // Opens the table view when it is not open yet: it reads the first page
    // (PageRows rows in key order); the tree list bound to it reads on.
    // Null when the table is not open.
    TDbTable* ShowView();

    // Re-reads the table view (nothing while it is not shown).
    void Refresh();
    TDbTable* GetView() const { return view.get(); }
    TDbConnection* GetConnection() const { return connection.get(); }

private:
    void OpenView();

    std::unique_ptr<TDbConnection> connection;
    std::unique_ptr<TDbTable> view;
    UnicodeString fileName;
    UnicodeString movedFileName;
};
