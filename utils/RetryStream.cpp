#include "RetryStream.h"

#include "PathRules.h"
#include "SysUtils.h"
#include "TextFile.h"

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

RetryOfstreamT::RetryOfstreamT() = default;

RetryOfstreamT::RetryOfstreamT(const RetryOfstreamT&) : RetryOfstreamT() {}

RetryOfstreamT::RetryOfstreamT(const AnsiString& fileName, std::ios_base::openmode mode) {
    init(fileName, mode);
}

RetryOfstreamT::~RetryOfstreamT() {
    close();
}

void RetryOfstreamT::init(const AnsiString& fileName, std::ios_base::openmode mode) {
    filename = fileName;
    pending_dir = AnsiString();
    flush_on_update = false;
    close_after_flush = false;
    close_requested = false;
    opened_once = false;
    retry_budget = 1000;
    open_mode = mode;
    const UnicodeString dir = ExtractFileDir(UnicodeString(fileName));
    if (dir.IsEmpty() || DirectoryExists(dir))
        return;
    pending_dir = AnsiString(PathRules::IsRootedPath(dir) ? dir : PathRules::ExpandPath(dir));
}

void RetryOfstreamT::do_open() {
    if (file.is_open())
        return;
    if (!pending_dir.IsEmpty()) {
        if (!ForceDirectories(UnicodeString(pending_dir)))
            return;
        pending_dir = AnsiString();
    }
    file.clear();
    // Only the first open takes the owner's mode; later ones append to what
    // is there already.
    file.open(UnicodeString(filename),
              (opened_once ? std::ios_base::app : open_mode) | std::ios_base::out);
    if (file.is_open())
        opened_once = true;
    else
        file.setstate(std::ios_base::failbit);
}

void RetryOfstreamT::do_close() {
    if (file.is_open())
        file.close();
}

void RetryOfstreamT::flush() {
    if (is_pending()) {
        do_open();
        if (file.is_open() && file.good()) {
            // The length before the write, so that a failed write leaves no
            // partial copy behind and the retry writes the text once.
            long long length = -1;
            struct stat st {};
            if (fstat(fileno(file.file), &st) == 0 && S_ISREG(st.st_mode))
                length = st.st_size;
            const std::string text = buffer.str();
            file.write(text.data(), static_cast<std::streamsize>(text.size()));
            file.flush();
            if (!file.good()) {
                do_close();
                if (length >= 0 &&
                    truncate(NativePath(UnicodeString(filename)).c_str(), length) != 0) {
                    // Nothing more to do: the whole text stays pending anyway.
                }
            } else {
                buffer.str(std::string());
                buffer.clear();
            }
        }
    }
    if (close_after_flush || close_requested)
        do_close();
}

void RetryOfstreamT::close() {
    close_requested = true;
    flush();
}

void RetryOfstreamT::reopen(std::ios_base::openmode mode) {
    if (!close_requested)
        return;
    close_requested = false;
    open_mode = mode;
    opened_once = false;
    do_close();
    if (mode & std::ios_base::trunc) {
        buffer.str(std::string());
        buffer.clear();
    }
}

void RetryOfstreamT::handle_updated_buffer() {
    if (flush_on_update)
        flush();
}

bool RetryOfstreamT::is_same_filename(const AnsiString& fileName) const {
    return PathRules::ExpandPath(UnicodeString(filename)) ==
           PathRules::ExpandPath(UnicodeString(fileName));
}

bool RetryOfstreamT::is_pending() const {
    // A failed buffer reports -1, which counts as pending.
    return const_cast<std::ostringstream&>(buffer).tellp() != std::streampos(0);
}

bool RetryOfstreamT::is_finished() const {
    if (!close_requested)
        return false;
    return retry_budget <= 0 || (!is_pending() && !file.is_open());
}

int RetryOfstreamT::current_state() const {
    if (is_pending())
        return 2;
    if (!file.good())
        return 1;
    if (file.is_open())
        return 0;
    return 3;
}

RetryOfstreamT* RetryOfstreamListT::get_new_stream(const AnsiString& fileName,
                                                   std::ios_base::openmode mode) {
    for (auto& stream : streams_) {
        if (stream.is_same_filename(fileName)) {
            stream.reopen(mode);
            return &stream;
        }
    }
    streams_.emplace_back();
    streams_.back().init(fileName, mode);
    return &streams_.back();
}

int RetryOfstreamListT::flush() {
    bool anyPending = false;
    bool dropped = false;
    for (auto it = streams_.begin(); it != streams_.end();) {
        it->flush();
        const bool pending = it->is_pending();
        anyPending = anyPending || pending;
        if (it->is_finished()) {
            dropped = dropped || pending;
            it = streams_.erase(it); // its destructor makes one last attempt
        } else {
            ++it;
        }
    }
    return dropped ? 2 : anyPending ? 1 : 0;
}

bool RetryOfstreamListT::is_pending() const {
    return std::any_of(streams_.begin(), streams_.end(),
                       [](const RetryOfstreamT& s) { return s.is_pending(); });
}
