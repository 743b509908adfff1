// Export files written without a check-then-open race: the data goes to a new
// temporary file beside the name, which is renamed onto the name only when it
// is complete. Whatever stands at the name by then (a file or a symbolic link
// planted after the name was checked) is replaced itself and never written
// through, and readers that take the file later never see half of it. The
// temporary file is created with mode 0666 less the umask, so the export gets
// the mode the user's umask gives.
#pragma once

#include "UnicodeString.h"

#include <cstddef>
#include <functional>
#include <string>

// One export in the making. Create, then write through Write or by the
// temporary name, then Commit; what is not committed is removed again.
class ExportFileT {
public:
    ExportFileT() = default;
    ExportFileT(const ExportFileT&) = delete;
    ExportFileT& operator=(const ExportFileT&) = delete;
    ~ExportFileT();

    // Creates the temporary file for fileName in its folder; it keeps the
    // extension, as writers may go by it. 0, -100 for an empty or
    // drive-letter name, -102 when it cannot be created.
    int Create(const UnicodeString& fileName);
    bool IsOpen() const { return fd_ >= 0; }
    const UnicodeString& TemporaryName() const { return temporary_; }
    // Appends bytes; false (and every later write refused) after a failure.
    bool Write(const void* data, std::size_t bytes);
    // Renames the file onto the name now and goes on writing it there, for
    // a file written over a long time that must hold its name from the
    // start. 0, or -102 when the rename failed (the temporary file is
    // removed).
    int Publish();
    // Closes the temporary file and renames it onto the name. 0, or -102
    // after a failed write, close or rename (the temporary file is removed,
    // the name is left as it was). After Publish it only closes, and keeps
    // the file as written.
    int Commit();
    // Closes and removes the temporary file; a published file is closed and
    // kept as written.
    void Discard();

private:
    int fd_ = -1;
    bool failed_ = false;
    bool closed_ = false;
    bool published_ = false;
    std::string path_, temp_;
    UnicodeString temporary_;
};

// Writes a file at its temporary name and returns true when it is complete.
using ResultFileWriter = std::function<bool(const UnicodeString& temporary)>;

// Creates fileName by way of a temporary file that write fills by its name.
// 0, -100 for an empty name or no writer, -102 when nothing complete was
// written (a throwing writer included); the name is then left as it was.
int WriteResultFile(const UnicodeString& fileName, const ResultFileWriter& write);
// A writer of text in text mode (each LF as CR LF) behind a UTF-8 byte-order
// mark; text must outlive the writer.
ResultFileWriter TextResultWriter(const std::string& text);
// A writer around a platform save that raises when the file cannot be
// written (pictures).
ResultFileWriter SavingResultWriter(std::function<void(const UnicodeString& path)> save);
// An export name as the settings give it, its placeholders expanded: a
// relative name goes below the data directory and stays inside it (a ".."
// never climbs above it), not below the current folder; rooted and drive
// names are used as given. Without a data directory the name stays.
UnicodeString ExportPathBelowData(const UnicodeString& name);
// Writes bytes as fileName, as WriteResultFile does.
int WriteResultBytes(const UnicodeString& fileName, const std::string& bytes);
