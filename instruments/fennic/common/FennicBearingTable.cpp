/*
 * Keeps a user's bearings in a SQLite file and imports them from an older text file. Open
 * connects, then creates the table or checks the file's version, and only then makes the view,
 * because a file that is too new is closed and replaced on the way. Single records go in through
 * the view, while changes to existing ones run as SQL on the shared connection and are followed by
 * a re-read of the view. StoreBearing chooses between the two by looking up brand, type and year,
 * and the import sends each legacy record through it. The view refers to the connection, so it has
 * to be released first.
 */
#include "FennicBearingTable.h"

#include "FennicHost.h"
#include "Filehelper.h"
#include "SysUtils.h"
#include "UTFStreams.h"

#include <cmath>
#include <locale>
#include <string>

namespace bearingtable {

// The records are cleared first, so a false return never leaves entries of an earlier call behind.
// Once the start of the file is accepted the result is true, even when no record follows.
bool ReadLegacyBearings(const UnicodeString& fileName, std::vector<LegacyBearing>& records) {
    records.clear();
    UTF::ifstream in(fileName, std::ios_base::in | std::ios_base::binary);
    if (!in.is_open())
        return false;
    // The classic locale fixes the decimal point: under a German locale "5.43" would not be read
    // as one number.
    in.imbue(std::locale::classic());

    char bom[3] = {};
    in.read(bom, 3);
    if (in.gcount() != 3 || bom[0] != '\xEF' || bom[1] != '\xBB' || bom[2] != '\xBF')
        return false;
    std::string word;
    if (!(in >> word) || word != "Version")
        return false;
    // The version is read as a floating-point number, so a narrow range is tested instead of
    // equality with 1.
    double version = 0.0;
    if (!(in >> version) || version < 0.999 || version > 1.001)
        return false;

    for (int i = 0; i < MaxLegacyRecords; ++i) {
        std::string type;
        LegacyBearing record;
        // A record is a type without blanks followed by four numbers in the order BPFI, BPFO, BSF,
        // FTF. A failed extraction ends the loop before push_back, so the records read up to then
        // are kept.
        if (!(in >> type >> record.Bpfi >> record.Bpfo >> record.Bsf >> record.Ftf))
            break;
        record.Type = UnicodeString::FromUtf8(type);
        records.push_back(record);
    }
    return true;
}

} // namespace bearingtable

namespace {

using namespace bearingtable;

// Table "bearing": factors above 0 by constraint, brand, type and year unique.
constexpr const char* kCreateTable = "CREATE TABLE bearing ("
                                     "b_id INTEGER PRIMARY KEY, "
                                     "brand TEXT, "
                                     "type TEXT, "
                                     "year INTEGER NOT NULL DEFAULT 0, "
                                     "bpfi REAL NOT NULL DEFAULT 1.0, "
                                     "bpfo REAL NOT NULL DEFAULT 1.0, "
                                     "bsf REAL NOT NULL DEFAULT 1.0, "
                                     "rpfb REAL NOT NULL DEFAULT 1.0, "
                                     "ftf REAL NOT NULL DEFAULT 1.0, "
                                     "fav BOOL DEFAULT 0, "
                                     "CONSTRAINT uc_bearing UNIQUE (brand, type, year), "
                                     "CONSTRAINT bpfi_gt0 CHECK (bpfi > 0.0), "
                                     "CONSTRAINT bpfo_gt0 CHECK (bpfo > 0.0), "
                                     "CONSTRAINT bsf_gt0 CHECK (bsf > 0.0), "
                                     "CONSTRAINT rpfb_gt0 CHECK (rpfb > 0.0), "
                                     "CONSTRAINT ftf_gt0 CHECK (ftf > 0.0))";

// A factor counts as given only when it is a finite number above 0.
bool FactorGiven(double factor) {
    // Infinity would pass both the comparison and the table's CHECK, so finiteness is tested
    // separately.
    return std::isfinite(factor) && factor > 0.0;
}

// An empty directory gives the bare name, which is then relative to the current directory.
UnicodeString JoinPath(const UnicodeString& dir, const char* name) {
    return dir.IsEmpty() ? UnicodeString(name) : IncludeTrailingPathDelimiter(dir) + name;
}

// Moves a file to the next free numbered name; returns that name.
UnicodeString MoveAside(const UnicodeString& fileName) {
    UnicodeString target = fileName;
    // A target equal to the source counts as a failure too: the old file would stay in place and
    // the caller would go on as if the name were free.
    if (GetUniqueFilename(target) != 0 || target == fileName || !RenameFile(fileName, target))
        throw EDatabaseError(fennic::T("Die Datei kann nicht umbenannt werden:") + " " + fileName);
    return target;
}

} // namespace

UserBearingTableT::UserBearingTableT() : connection(std::make_unique<TDbConnection>()) {}

UserBearingTableT::~UserBearingTableT() {
    // The view refers to the connection.
    view.reset();
}

bool UserBearingTableT::IsOpen() const {
    return connection->Connected() && view;
}

// Opening again drops the previous connection and view first. On an exception both are closed
// before it is passed on, so IsOpen is false afterwards.
void UserBearingTableT::Open(const UnicodeString& configDir) {
    Close();
    fileName = JoinPath(configDir, FileName);
    movedFileName = UnicodeString();
    try {
        connection->Open(fileName, dbOpenOrCreate);
        // A file without any table counts as new; as soon as it holds one, only its version is
        // checked, not its columns.
        if (connection->Tables().empty())
            CreateTable();
        else
            CheckVersion();
        OpenView();
    } catch (...) {
        Close();
        throw;
    }
}

void UserBearingTableT::Close() {
    view.reset();
    connection->Close();
}

void UserBearingTableT::CreateTable() {
    // CheckVersion arrives here with the connection closed. Since the old file has been renamed by
    // then, opening the same name creates an empty one.
    if (!connection->Connected())
        connection->Open(fileName, dbOpenOrCreate);
    connection->Execute(kCreateTable);
    connection->SetUserVersion(WrittenVersion);
}

// With a supported version of 1, files marked 0 or 1 are used as they are and a file marked 2 is
// moved aside. Closing comes before the rename because Windows normally refuses to rename a file
// that is still open.
void UserBearingTableT::CheckVersion() {
    if (connection->UserVersion() <= SupportedVersion)
        return;
    // A newer program's file: kept under another name, never overwritten.
    Close();
    movedFileName = MoveAside(fileName);
    CreateTable();
}

void UserBearingTableT::OpenView() {
    // Reading waits until the table is shown, so the start does not depend on its size.
    view = std::make_unique<TDbTable>(*connection);
    view->SetPageSize(PageRows);
}

// Opens the view on the first call only; later calls return the same view without reading again.
// The pointer is valid until Close or the next Open.
TDbTable* UserBearingTableT::ShowView() {
    if (!IsOpen())
        return nullptr;
    if (!view->Active())
        view->Open(Table, Key);
    return view.get();
}

void UserBearingTableT::Refresh() {
    if (view && view->Active())
        view->Refresh();
}

int UserBearingTableT::FindBearing(const UnicodeString& brand, const UnicodeString& type,
                                   int year) {
    const TDbResult result = connection->Query(
        "SELECT b_id FROM bearing WHERE brand = ? AND type = ? AND year = ? ORDER BY b_id LIMIT 1",
        {brand, type, year});
    if (result.Rows.empty())
        return -1;
    return static_cast<int>(result.Rows.front().front().AsInteger());
}

// Also opens the view when it was not shown yet, since the record is appended through it. Mind the
// parameter order: ftf comes before rpfb here.
void UserBearingTableT::InsertBearing(const UnicodeString& brand, const UnicodeString& type,
                                      int year, double bpfi, double bpfo, double bsf, double ftf,
                                      double rpfb, int fav) {
    if (!ShowView())
        throw EDatabaseError(fennic::T("Die Lagertabelle ist nicht geöffnet."));
    // Arranged like FactorField, with rpfb before ftf, so that one index serves both arrays.
    const double factors[5] = {bpfi, bpfo, bsf, rpfb, ftf};
    view->Append();
    try {
        view->SetFieldValue("brand", brand);
        if (!type.IsEmpty())
            view->SetFieldValue("type", type);
        // Year 0 is a real value and is written; only a negative year means not given.
        if (year >= 0)
            view->SetFieldValue("year", year);
        for (int i = 0; i < 5; ++i)
            if (FactorGiven(factors[i]))
                view->SetFieldValue(FactorField[i], factors[i]);
        if (fav >= 0)
            view->SetFieldValue("fav", fav > 0);
        view->Post();
    } catch (...) {
        // Cancel takes the view out of insert state, so a record refused by a constraint does not
        // block the next edit.
        view->Cancel();
        throw;
    }
}

void UserBearingTableT::UpdateBearing(const UnicodeString& brand, const UnicodeString& type,
                                      int year, double bpfi, double bpfo, double bsf, double ftf,
                                      double rpfb, int fav, int b_id) {
    UnicodeString sets;
    TDbParams params;
    // Adds the column text and its value together, which keeps the question marks and the
    // parameters in the same order. Only fixed column names enter the SQL text.
    auto set = [&](const char* column, const TDbValue& value) {
        if (!sets.IsEmpty())
            sets += ", ";
        sets += UnicodeString(column) + " = ?";
        params.push_back(value);
    };
    if (!brand.IsEmpty())
        set("brand", brand);
    if (!type.IsEmpty())
        set("type", type);
    if (year >= 0)
        set("year", year);
    const double factors[5] = {bpfi, bpfo, bsf, rpfb, ftf};
    for (int i = 0; i < 5; ++i)
        if (FactorGiven(factors[i]))
            set(FactorField[i], factors[i]);
    if (fav >= 0)
        set("fav", fav > 0);
    // Without this return the statement would have an empty SET list, which is a syntax error.
    if (params.empty())
        return;
    // The id belongs to the last question mark. With only type and bpfi given, the text is "UPDATE
    // bearing SET type = ?, bpfi = ? WHERE b_id = ?" and the parameters are type, bpfi, b_id.
    params.emplace_back(b_id);
    connection->Execute("UPDATE bearing SET " + sets + " WHERE b_id = ?", params);
    Refresh();
}

int UserBearingTableT::StoreBearing(const UnicodeString& brand, const UnicodeString& type, int year,
                                    double bpfi, double bpfo, double bsf, double ftf, double rpfb,
                                    int fav) {
    const int id = FindBearing(brand, type, year);
    if (id < 0)
        InsertBearing(brand, type, year, bpfi, bpfo, bsf, ftf, rpfb, fav);
    else
        UpdateBearing(brand, type, year, bpfi, bpfo, bsf, ftf, rpfb, fav, id);
    // The result is 0 for an insert and an update alike; failures arrive as exceptions.
    return 0;
}

UnicodeString UserBearingTableT::RestoreDuplicate(const char* domain) {
    if (!view || (view->State() != dsEdit && view->State() != dsInsert))
        return UnicodeString();
    // Brand and type are copied before the reset because the notice names the values that were
    // refused.
    const UnicodeString brand = view->FieldValue("brand").AsString();
    const UnicodeString type = view->FieldValue("type").AsString();
    const int year = static_cast<int>(view->FieldValue("year").AsInteger());
    const int found = FindBearing(brand, type, year);
    const TDbValue key = view->FieldValue(Key);
    // Finding the record under edit itself is no conflict, for example when only a factor was
    // changed. A new record has no key yet, so any match counts as a duplicate.
    if (found < 0 || (!key.IsNull() && key.AsInteger() == found))
        return UnicodeString();
    view->SetFieldValue("brand", view->OldValue("brand"));
    view->SetFieldValue("type", view->OldValue("type"));
    // A new record has no year before the edit: it gets the table's default.
    const TDbValue oldYear = view->OldValue("year");
    view->SetFieldValue("year", oldYear.IsNull() ? TDbValue(0) : oldYear);
    // The tail after brand and type is fixed text.
    return UnicodeString(
               dgettext(domain ? domain : AnalyzerDomain, "Es gibt bereits einen Datensatz")) +
           " " + brand + " " + type +
           ". Die Änderungen für Marke und Typ wurden nicht durchgeführt.";
}

int UserBearingTableT::ImportLegacy(const UnicodeString& legacyFileName) {
    std::vector<LegacyBearing> records;
    if (!ReadLegacyBearings(legacyFileName, records))
        return 0;
    int stored = 0;
    // A type listed twice is counted twice but ends up as one row with the later factors. RPFB is
    // derived: a BSF of 2.5 gives 5.0.
    for (const LegacyBearing& record : records) {
        // fav -1: a type already in the table keeps its favourite mark.
        StoreBearing(UnicodeString(), record.Type, 0, record.Bpfi, record.Bpfo, record.Bsf,
                     record.Ftf, 2.0 * record.Bsf, -1);
        ++stored;
    }
    // The rename comes last, so an exception while storing leaves the legacy file under its name
    // for another import.
    if (stored > 0)
        MoveAside(legacyFileName);
    return stored;
}
