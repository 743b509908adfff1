// Output files whose text survives passing failures: the owner writes into a
// memory buffer, and every flush tries to bring all of the buffered text into
// the file, opening it (and creating its directory) when needed. A list hands
// out one stream per file name and drops the streams that are finished.
#pragma once

#include "UTFStreams.h"
#include "UnicodeString.h"

#include <ios>
#include <list>
#include <sstream>

class RetryOfstreamT {
public:
    RetryOfstreamT();
    // A copy is a new empty stream; nothing is taken from the source.
    RetryOfstreamT(const RetryOfstreamT&);
    RetryOfstreamT& operator=(const RetryOfstreamT&) = delete;
    RetryOfstreamT(const AnsiString& fileName, std::ios_base::openmode mode);
    // Closes, which makes one last attempt to write pending text.
    ~RetryOfstreamT();

    void init(const AnsiString& fileName, std::ios_base::openmode mode);
    void flush();
    void close();
    // Takes a closed stream back into use; a mode with trunc drops pending text.
    void reopen(std::ios_base::openmode mode);
    void handle_updated_buffer();
    bool is_same_filename(const AnsiString& fileName) const;
    // 2 text pending, 1 file stream failed, 0 file open, 3 closed and idle.
    int current_state() const;
    bool is_pending() const;
    bool is_finished() const;
    void do_open();
    void do_close();

    UTF::ofstream file;
    std::ostringstream buffer;
    AnsiString filename;
    AnsiString pending_dir;
    bool flush_on_update = false;
    bool close_after_flush = false;
    bool close_requested = false;
    bool opened_once = false;
    int retry_budget = 0;
    std::ios_base::openmode open_mode = std::ios_base::out;
};

class RetryOfstreamListT {
public:
    // The stream for fileName: an existing one (reopened with mode) or a new one.
    RetryOfstreamT* get_new_stream(const AnsiString& fileName, std::ios_base::openmode mode);
    // Flushes every stream and removes the finished ones. Returns 2 when a
    // removed stream still had text pending, else 1 when any stream has text
    // pending, else 0.
    int flush();
    bool is_pending() const;

private:
    std::list<RetryOfstreamT> streams_;
};
